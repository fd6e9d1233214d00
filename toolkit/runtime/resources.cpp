// The toolkit's resource table, registered for the toolkit's own module:
// the hand cursor the application object installs as screen cursor -255,
// and the strip of the browse buttons' standard glyphs.
// Every resource of the toolkit is a row of this one table, because a
// module's next registration replaces its whole table.
#include "runtime/resources.h"

#include <array>
#include <cstdint>

#include "glyphs/glyph_kind_strip.h"
#include "plat/modules.h"
#include "plat/resources.h"
#include "zlk/application.h"
#include "zlk/button_face.h"

namespace zlk {

namespace {

constexpr int kCursorSize = 32;
constexpr uint32_t kOpaqueBlack = 0xFF000000;
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFF;

// A pointing hand: '#' outline, '.' fill, anything else transparent; the
// tip of the finger is the hot spot.
// clang-format off
constexpr const char* kHandRows[] = {
    "     ##         ",
    "    #..#        ",
    "    #..#        ",
    "    #..#        ",
    "    #..###      ",
    "    #..#..###   ",
    "    #..#..#..## ",
    " ## #..#..#..#.#",
    "#..##........#.#",
    "#...#..........#",
    " #..#..........#",
    "  #............#",
    "  #...........# ",
    "   #..........# ",
    "   #.........#  ",
    "    #........#  ",
    "    #........#  ",
    "    ##########  ",
};
// clang-format on
constexpr int kHotX = 5;
constexpr int kHotY = 0;

using CursorPixels = std::array<uint32_t, kCursorSize * kCursorSize>;

constexpr CursorPixels DrawHand() {
  CursorPixels pixels{};
  for (size_t y = 0; y < std::size(kHandRows); ++y) {
    for (size_t x = 0; kHandRows[y][x] != '\0'; ++x) {
      const char c = kHandRows[y][x];
      if (c == '#') pixels[y * kCursorSize + x] = kOpaqueBlack;
      if (c == '.') pixels[y * kCursorSize + x] = kOpaqueWhite;
    }
  }
  return pixels;
}

constexpr CursorPixels kHandPixels = DrawHand();
const plat::CursorResource kHandCursor{kHotX, kHotY, kCursorSize, kCursorSize, kHandPixels.data()};

const plat::ResourceEntry kToolkitResources[] = {
    {plat::RT_CURSOR, TZLKApplication::kCursorResourceId, nullptr, &kHandCursor, sizeof kHandCursor},
    {plat::RT_BITMAP, kZLKGlyphKindStripId, nullptr, ZLKGlyphKindStripData(), ZLKGlyphKindStripSize()},
};

}  // namespace

void RegisterToolkitResources() {
  plat::RegisterModuleResources(plat::ThisModule(), kToolkitResources, std::size(kToolkitResources));
}

void UnregisterToolkitResources() { plat::UnregisterModuleResources(plat::ThisModule()); }

}  // namespace zlk
