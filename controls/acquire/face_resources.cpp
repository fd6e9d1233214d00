// The module's resources, drawn in code: a scanner with a sheet on its glass
// for the face strip and, twice as large, for the icon; and the about box.
#include "face_resources.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <vector>

#include "plat/ctl/resource_entries.h"
#include "plat/dialog.h"
#include "plat/packed_dib.h"
#include "prop_page_resources.h"

namespace mirrask {
namespace {

using namespace plat;

// '.' is the strip's mask colour (transparent in the icon).
constexpr std::array<const char*, 16> kGlyph = {
    "................",  //
    "...wwwwwwwwww...",  //
    "...wbbbbbbbbw...",  //
    "...wbbbbbbbbw...",  //
    "...wbbbbbbbbw...",  //
    "...wbbbbbbbbw...",  //
    "...wbbbbbbbbw...",  //
    "...wbbbbbbbbw...",  //
    "...wbbbbbbbbw...",  //
    "kkkkkkkkkkkkkkkk",  //
    "kddddddddddddddk",  //
    "kddddddddddgdddk",  //
    "kddddddddddddddk",  //
    "kkkkkkkkkkkkkkkk",  //
    "................",  //
    "................",  //
};

// 0x00RRGGBB of a glyph character.
uint32_t GlyphColour(char c) {
  // Each glyph letter maps to its colour here; any other character, '.' included, falls to the
  // default grey 0xC0C0C0, which is what makes that grey the strip's mask colour.
  switch (c) {
    case 'w': return 0xFFFFFF;
    case 'b': return 0x0000FF;
    case 'k': return 0x000000;
    case 'd': return 0x808080;
    case 'g': return 0x00FF00;
    default: return 0xC0C0C0;
  }
}

// A 16 x 16 packed bitmap of 24 bits, rows bottom-up.
std::vector<uint8_t> MakeStrip() {
  // A packed bitmap's rows are padded to 4 bytes; 16 pixels of 3 bytes give 48, so rows lie back
  // to back with no padding.
  constexpr int kSide = 16;
  constexpr size_t kStride = kSide * 3;  // 48, a multiple of 4
  // The header is followed at once by the pixels, with no colour table for 24 bits.
  std::vector<uint8_t> bytes(sizeof(BITMAPINFOHEADER) + kStride * kSide);
  // Value-initialised, so every field not set below, such as resolution and colours used, is zero.
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = kSide;
  // A positive height makes the stored rows run bottom-up.
  header.biHeight = kSide;
  header.biPlanes = 1;
  header.biBitCount = 24;
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(kStride * kSide);
  std::memcpy(bytes.data(), &header, sizeof header);
  for (int row = 0; row < kSide; ++row) {
    // Glyph row 0, the top, goes to the last stored row: its bytes start at 40 + 48 * 15 = 760.
    uint8_t* out = bytes.data() + sizeof(BITMAPINFOHEADER) + kStride * static_cast<size_t>(kSide - 1 - row);
    for (int col = 0; col < kSide; ++col) {
      const uint32_t rgb = GlyphColour(kGlyph[row][col]);
      // Pixels are stored blue, green, red: 'b' (0x0000FF) becomes the bytes FF, 00, 00.
      out[col * 3] = static_cast<uint8_t>(rgb);
      out[col * 3 + 1] = static_cast<uint8_t>(rgb >> 8);
      out[col * 3 + 2] = static_cast<uint8_t>(rgb >> 16);
    }
  }
  return bytes;
}

// The glyph at twice its size, as 32-bit ARGB pixels, top-down.
std::vector<uint32_t> MakeIconPixels() {
  // 32 * 32 = 1024 pixels, all zero to begin with.
  std::vector<uint32_t> argb(32 * 32);
  for (int y = 0; y < 32; ++y) {
    for (int x = 0; x < 32; ++x) {
      // Each glyph cell fills a 2 x 2 block: pixel x = 3, y = 5 reads kGlyph[2][1].
      const char c = kGlyph[y / 2][x / 2];
      // '.' becomes 0, fully transparent; every other letter gets full alpha over its colour.
      argb[static_cast<size_t>(y) * 32 + x] = c == '.' ? 0 : 0xFF000000u | GlyphColour(c);
    }
  }
  return argb;
}

// Built once on first call; the returned reference stays valid for the program's life.
const DialogTemplate& AboutTemplate() {
  static const DialogTemplate dialog{
      .style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_CENTER,
      .cx = 236,
      .cy = 96,
      .title = "Mirrask ImageAcquire のバージョン情報",
      .items = {
          {kStaticClass, "", kAboutIconItem, WS_VISIBLE | SS_ICON, 0, 10, 10, 20, 20},
          {kStaticClass, "Mirrask Imaging Components", -1, WS_VISIBLE | SS_LEFT, 0, 40, 10, 186, 8},
          {kStaticClass, "Mirrask ImageAcquire Control Version 2.0.0.1", kAboutVersionItem, WS_VISIBLE | SS_LEFT, 0,
           40, 22, 186, 8},
          {kStaticClass, "Copyright (C) The Mirrask developers.", -1, WS_VISIBLE | SS_LEFT, 0, 40, 38, 186, 8},
          {kStaticClass, "Photo disc portion: Copyright (C) The Seftrel developers.", -1, WS_VISIBLE | SS_LEFT, 0,
           40, 50, 186, 8},
          {kButtonClass, "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 176, 72, 50, 14},
      }};
  return dialog;
}

}  // namespace

// Everything is built on the first call only, through function statics, and later calls return the
// same table.
const ResourceEntry* ModuleResources(size_t* count) {
  static const std::vector<uint8_t> strip = MakeStrip();
  static const std::vector<uint32_t> icon_pixels = MakeIconPixels();
  // Holds a pointer into icon_pixels, so it must be declared after it; statics initialise in
  // declaration order.
  static const CursorResource icon{0, 0, 32, 32, icon_pixels.data()};
  // The entries point into strip and icon, both declared earlier and never changed, so those
  // pointers stay valid.
  static const std::vector<ResourceEntry> entries = [] {
    std::vector<ResourceEntry> all{
        {RT_BITMAP, kFaceStripResource, nullptr, strip.data(), strip.size()},
        {RT_ICON, kIconResource, nullptr, &icon, sizeof icon},
        DialogResource(kAboutBoxResource, AboutTemplate()),
    };
    // The property pages' dialogs and strings follow the module's own three entries.
    const std::span<const ResourceEntry> pages = PropertyPageResources();
    all.insert(all.end(), pages.begin(), pages.end());
    return all;
  }();
  *count = entries.size();
  // The vector is static and never resized, so the pointer and count stay valid for the program's
  // life.
  return entries.data();
}

}  // namespace mirrask
