// The standard glyphs of the browse buttons as a bitmap resource of the
// toolkit's module: eight 13 x 14 cells side by side (ellipsis, file, folder,
// calculator, calendar, search, colour, font) on an olive background, which
// the bottom-left pixel gives as the transparent colour. Drawn here, as rows
// of characters, and packed into a 24-bit DIB when the program is built.
#include "glyphs/glyph_kind_strip.h"

#include <array>
#include <cstddef>
#include <cstdint>

#include "zlk/button_face.h"

namespace zlk {
namespace {

constexpr int kCells = 8;
// One row per line, the cells of a row side by side.
constexpr const char* kRows[kZLKGlyphKindHeight] = {
    "...............######....................#########......................................................",
    "...............#wwww##...................#ggggggg#...###########....####.......#####.#####.....##.......",
    "...............#wwww#w#.....####.........#gwwwwwg#...#rrrrrrrrr#...#wwww#......#rrr#.#GGG#.....##.......",
    "...............#wwww####...#yyyy#........#ggggggg#...#rrrrrrrrr#..#wwwwww#.....#rrr#.#GGG#....#..#......",
    "...............#wwwwwww#...#yyyyy#####...#########...###########..#wwwwww#.....#rrr#.#GGG#....#..#......",
    "...............#w#####w#...#yyyyyyyyy#...#w#w#w#w#...#wwwwwwwww#..#wwwwww#.....#####.#####...#....#.....",
    "...............#wwwwwww#...#yyyyyyyyy#...#########...#w#w#w#w#w#..#wwwwww#...................######.....",
    "...............#w#####w#...#yyyyyyyyy#...#w#w#w#w#...#wwwwwwwww#...#wwww#......#####.#####..#......#....",
    "...............#wwwwwww#...#yyyyyyyyy#...#########...#w#w#w#w#w#....####g#.....#BBB#.#yyy#..#......#.##.",
    ".##..##..##....#w#####w#...#yyyyyyyyy#...#w#w#w#r#...#wwwwwwwww#........#g#....#BBB#.#yyy#.##......###.#",
    ".##..##..##....#wwwwwww#...#yyyyyyyyy#...#########...#w#w#w#www#.........#g#...#BBB#.#yyy#...........###",
    "...............#wwwwwww#...###########...#w#w#w#r#...#wwwwwwwww#..........#g#..#####.#####..........#..#",
    "...............#########.................#########...###########...........##........................##.",
    "........................................................................................................",
};

constexpr int kStripWidth = kCells * kZLKGlyphKindWidth;
constexpr int kInfoBytes = 40;
constexpr int kRowBytes = (kStripWidth * 3 + 3) / 4 * 4;
constexpr size_t kDibBytes = kInfoBytes + static_cast<size_t>(kRowBytes) * kZLKGlyphKindHeight;

struct Rgb {
  uint8_t red, green, blue;
};

constexpr Rgb ColorOf(char c) {
  switch (c) {
    case '#': return {0, 0, 0};
    case 'w': return {255, 255, 255};
    case 'g': return {128, 128, 128};
    case 'y': return {255, 255, 0};
    case 'r': return {255, 0, 0};
    case 'G': return {0, 128, 0};
    case 'B': return {0, 0, 255};
    default: return {128, 128, 0};  // the olive background
  }
}

constexpr void PutU32(std::array<uint8_t, kDibBytes>& out, size_t at, uint32_t value) {
  for (size_t i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// A packed DIB: the 40-byte header, then bottom-up rows of blue, green, red.
constexpr std::array<uint8_t, kDibBytes> PackStrip() {
  std::array<uint8_t, kDibBytes> out{};
  PutU32(out, 0, kInfoBytes);
  PutU32(out, 4, kStripWidth);
  PutU32(out, 8, kZLKGlyphKindHeight);
  out[12] = 1;   // planes
  out[14] = 24;  // bits per pixel
  PutU32(out, 20, static_cast<uint32_t>(kRowBytes) * kZLKGlyphKindHeight);
  for (int y = 0; y < kZLKGlyphKindHeight; ++y) {
    const size_t row = kInfoBytes + static_cast<size_t>(kZLKGlyphKindHeight - 1 - y) * kRowBytes;
    for (int x = 0; x < kStripWidth; ++x) {
      const Rgb c = ColorOf(kRows[y][x]);
      out[row + 3 * static_cast<size_t>(x)] = c.blue;
      out[row + 3 * static_cast<size_t>(x) + 1] = c.green;
      out[row + 3 * static_cast<size_t>(x) + 2] = c.red;
    }
  }
  return out;
}

constexpr std::array<uint8_t, kDibBytes> kStrip = PackStrip();

}  // namespace

const uint8_t* ZLKGlyphKindStripData() { return kStrip.data(); }
size_t ZLKGlyphKindStripSize() { return kStrip.size(); }

}  // namespace zlk
