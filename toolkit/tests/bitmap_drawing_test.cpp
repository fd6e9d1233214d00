// Bitmap drawing, pixel for pixel: the placements and transparency modes of
// the general copy, the masks made from a key colour, the grey and disabled
// images, drawing through a mask bitmap, pattern and texture fills, icons.
#include <gtest/gtest.h>

#include <functional>

#include "common/gdi_scope.h"
#include "drawing/palette_policy.h"
#include "pixel_rows.h"
#include "plat/forms/bitmap.h"
#include "plat/testing.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/application.h"
#include "zlk/bitmap_drawing.h"

namespace zlk::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace bitmap_drawing_test_cases {
namespace {

constexpr plat::COLORREF kA = 0x0000C0, kB = 0xC00000, kKey = 0x00FF00;
constexpr plat::COLORREF kX = 0xFFFFFF, kY = 0xE0E0E0, kBrush = 0x00FFFF;
const Legend kInks{{'a', kA}, {'b', kB}, {'t', kKey}, {'x', kX}, {'y', kY}, {'r', kBrush}, {'#', 0x000000}};

// The 4 x 4 source; its bottom-left pixel is the key colour.
const Rows kSource{"aabt", "abtt", "btta", "ttab"};

using BitmapDrawingTest = ToolkitTest;

// A 10 x 10 target in a checker of x and y.
std::unique_ptr<plat::TBitmap> Checker() {
  Rows rows;
  for (int y = 0; y < 10; ++y) {
    std::string row;
    for (int x = 0; x < 10; ++x) row += (x + y) % 2 ? 'x' : 'y';
    rows.push_back(row);
  }
  return Paint(rows, kInks);
}

enum class Key { kOpaque, kTransparent, kBrush };

// The checker with the source laid over `dest` at an integer scale (or
// tiled from its corner); key pixels by `key`.
Rows Expected(const plat::RECT& dest, int scale, bool is_tiled, Key key) {
  Rows rows = Render(*Checker(), kInks);
  for (int y = dest.top; y < dest.bottom; ++y) {
    for (int x = dest.left; x < dest.right; ++x) {
      const int sx = is_tiled ? (x - dest.left) % 4 : (x - dest.left) / scale;
      const int sy = is_tiled ? (y - dest.top) % 4 : (y - dest.top) / scale;
      const char pixel = kSource[sy][sx];
      if (pixel == 't' && key == Key::kTransparent) continue;
      rows[y][x] = pixel == 't' && key == Key::kBrush ? 'r' : pixel;
    }
  }
  return rows;
}

bool SameRect(const plat::RECT& a, const plat::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(BitmapDrawingTest, DrawExtPlacesByItsFlags) {
  struct Case {
    const char* name;
    uint16_t flags;
    plat::RECT rect;
    plat::RECT dest;  // where the copy lands (and what is reported drawn)
    int scale;
    Key key;
  };
  const Case kCases[] = {
      {"plain", 0, {1, 1, 9, 9}, {1, 1, 5, 5}, 1, Key::kOpaque},
      {"centre", kZLKBmpCenter, {1, 1, 9, 9}, {3, 3, 7, 7}, 1, Key::kOpaque},
      {"centre, halves truncated", kZLKBmpCenter, {1, 1, 8, 8}, {2, 2, 6, 6}, 1, Key::kOpaque},
      {"stretch", kZLKBmpStretch, {1, 1, 9, 9}, {1, 1, 9, 9}, 2, Key::kOpaque},
      {"stretch keeping the aspect", kZLKBmpStretch | kZLKBmpKeepAspect, {1, 1, 9, 10}, {1, 1, 9, 9}, 2, Key::kOpaque},
      {"stretch keeping the aspect, height first",
       kZLKBmpStretch | kZLKBmpKeepAspect,
       {1, 1, 10, 9},
       {1, 1, 9, 9},
       2,
       Key::kOpaque},
      {"stretch keeping the width", kZLKBmpStretch | kZLKBmpKeepWidth, {1, 1, 9, 5}, {1, 1, 9, 9}, 2, Key::kOpaque},
      {"stretch keeping the height", kZLKBmpStretch | kZLKBmpKeepHeight, {1, 1, 3, 9}, {1, 1, 9, 9}, 2, Key::kOpaque},
      {"transparent", kZLKBmpTransparent, {1, 1, 9, 9}, {1, 1, 5, 5}, 1, Key::kTransparent},
      {"transparent, centred", kZLKBmpTransparent | kZLKBmpCenter, {1, 1, 9, 9}, {3, 3, 7, 7}, 1, Key::kTransparent},
      {"transparent, stretched", kZLKBmpTransparent | kZLKBmpStretch, {1, 1, 9, 9}, {1, 1, 9, 9}, 2, Key::kTransparent},
      {"brush copy", kZLKBmpBrushCopy, {1, 1, 9, 9}, {1, 1, 5, 5}, 1, Key::kBrush},
  };
  auto source = Paint(kSource, kInks);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto target = Checker();
    target->Canvas()->Brush()->SetColor(static_cast<plat::TColor>(kBrush));
    plat::RECT drawn{};
    ZLKBmpDrawExt(target->Canvas(), c.rect, source->Canvas(), drawn, source.get(), nullptr,
                  static_cast<plat::TColor>(kKey), c.flags, plat::RECT{0, 0, 4, 4});
    EXPECT_EQ(Render(*target, kInks), Expected(c.dest, c.scale, false, c.key));
    EXPECT_TRUE(SameRect(drawn, c.dest));
  }
}

TEST_F(BitmapDrawingTest, TilesFillTheRectangleAndStopAtItsEdge) {
  auto source = Paint(kSource, kInks);
  for (uint16_t flags : {kZLKBmpTile, static_cast<uint16_t>(kZLKBmpTile | kZLKBmpTransparent)}) {
    auto target = Checker();
    plat::RECT drawn{};
    const plat::RECT rect{1, 2, 8, 9};
    ZLKBmpDrawExt(target->Canvas(), rect, source->Canvas(), drawn, nullptr, nullptr, static_cast<plat::TColor>(kKey),
                  flags, plat::RECT{0, 0, 4, 4});
    const Key key = (flags & kZLKBmpTransparent) ? Key::kTransparent : Key::kOpaque;
    EXPECT_EQ(Render(*target, kInks), Expected(rect, 1, true, key));
    EXPECT_TRUE(SameRect(drawn, rect));
  }
}

TEST_F(BitmapDrawingTest, DrawingThroughAGivenMask) {
  // The image is black where its mask is white, as masks come.
  auto image = Paint({"aa##", "ab##", "bb##", "####"}, kInks);
  auto mask = ZLKNewMonoBitmap(4, 4);
  plat::PatBlt(mask->Canvas()->Handle(), 2, 0, 2, 4, plat::WHITENESS);
  plat::PatBlt(mask->Canvas()->Handle(), 0, 3, 4, 1, plat::WHITENESS);
  auto target = Checker();
  plat::RECT drawn{};
  ZLKBmpDrawExt(target->Canvas(), plat::RECT{2, 2, 9, 9}, image->Canvas(), drawn, mask.get(), nullptr, kZLKNoColor,
                kZLKBmpMasked, plat::RECT{0, 0, 4, 4});
  Rows expected = Render(*Checker(), kInks);
  expected[2].replace(2, 2, "aa");
  expected[3].replace(2, 2, "ab");
  expected[4].replace(2, 2, "bb");
  EXPECT_EQ(Render(*target, kInks), expected);
}

TEST_F(BitmapDrawingTest, ClipDrawStaysInsideTheRectangleMovedByTheOffset) {
  auto source = Paint(kSource, kInks);
  auto target = Checker();
  // A plain copy to (1, 1, 5, 5) clipped to that rectangle moved by (2, 1):
  // only (3, 2, 5, 5) is drawn.
  ZLKBmpClipDrawExt(target->Canvas(), plat::RECT{1, 1, 5, 5}, source->Canvas(), plat::RECT{0, 0, 4, 4}, kZLKBmpClip,
                    0x00010002, kZLKNoColor, nullptr);
  Rows expected = Render(*Checker(), kInks);
  for (int y = 2; y < 5; ++y) {
    for (int x = 3; x < 5; ++x) expected[y][x] = kSource[y - 1][x - 1];
  }
  EXPECT_EQ(Render(*target, kInks), expected);
  // The clip is gone afterwards.
  plat::HRGN region = plat::CreateRectRgn(0, 0, 1, 1);
  EXPECT_EQ(plat::GetClipRgn(target->Canvas()->Handle(), region), 0);
  plat::DeleteObject(region);
}

TEST_F(BitmapDrawingTest, ClipDrawSkipsABitmapWhosePenStandsAtMinusOne) {
  auto source = Paint(kSource, kInks);
  source->Canvas()->MoveTo(-1, 0);
  auto target = Checker();
  ZLKBmpClipDraw(target->Canvas(), plat::RECT{1, 1, 9, 9}, source.get(), 0, 0, kZLKNoColor);
  EXPECT_EQ(Render(*target, kInks), Render(*Checker(), kInks));
  source->Canvas()->MoveTo(0, 0);
  ZLKBmpClipDraw(target->Canvas(), plat::RECT{1, 1, 9, 9}, source.get(), kZLKBmpClip | kZLKBmpPalette, 0, kZLKNoColor);
  EXPECT_EQ(Render(*target, kInks), Expected(plat::RECT{1, 1, 5, 5}, 1, false, Key::kOpaque));
}

TEST_F(BitmapDrawingTest, PaletteIsLeftOutForAutomaticRealisingOnPaletteDisplays) {
  EXPECT_FALSE(ZLKSkipsBitmapPalette());
  ZLKApplication->SetOptions({aoAutoRealizePalette});
  EXPECT_FALSE(ZLKSkipsBitmapPalette());  // a 32-bit display
  plat::test::SetReportedDepth(8);
  EXPECT_TRUE(ZLKSkipsBitmapPalette());
  plat::test::SetReportedDepth(32);
}

TEST_F(BitmapDrawingTest, MasksAreWhiteExactlyWhereTheKeyColourWas) {
  // The key and three colours one step away from it in one channel each.
  const plat::COLORREF key = 0x563412;
  const Legend inks{{'k', key}, {'r', key + 1}, {'g', key + 0x100}, {'b', key - 0x10000}, {'#', 0}, {'w', 0xFFFFFF}};
  auto source = Paint({"krgb", "kkrr", "gbkk"}, inks, plat::pf32bit);
  plat::TBitmap mask, image;
  ZLKBmpCreateMasks(source.get(), &mask, &image, static_cast<plat::TColor>(key));
  EXPECT_TRUE(ZLKIsDeviceMono(mask));
  EXPECT_EQ(Render(mask, inks), (Rows{"w###", "ww##", "##ww"}));
  EXPECT_EQ(Render(image, inks), (Rows{"#rgb", "##rr", "gb##"}));
  // Nothing without both targets.
  ZLKBmpCreateMasks(source.get(), nullptr, &image, static_cast<plat::TColor>(key));
  ZLKBmpCreateMasks(source.get(), &mask, nullptr, static_cast<plat::TColor>(key));
}

TEST_F(BitmapDrawingTest, TheSourceMayBeItsOwnMask) {
  auto bitmap = Paint({"ka", "ak"}, {{'k', kKey}, {'a', kA}});
  plat::TBitmap image;
  ZLKBmpCreateMasks(bitmap.get(), bitmap.get(), &image, static_cast<plat::TColor>(kKey));
  EXPECT_TRUE(ZLKIsDeviceMono(*bitmap));
  EXPECT_EQ(Render(*bitmap, {{'w', 0xFFFFFF}, {'#', 0}}), (Rows{"w#", "#w"}));
  EXPECT_EQ(Render(image, {{'a', kA}, {'#', 0}}), (Rows{"#a", "a#"}));
}

TEST_F(BitmapDrawingTest, GreyImageHasFourLevels) {
  const plat::COLORREF highlight = ZLKRgb(plat::clBtnHighlight), shadow = ZLKRgb(plat::clBtnShadow);
  constexpr plat::COLORREF kOlive = 0x008080;
  const Legend colors{{'o', kOlive}, {'W', 0xFFFFFF}, {'L', 0xC8C8C8}, {'M', 0x646464}, {'#', 0}};
  // The platform's button highlight is white itself.
  const Legend levels{{'o', kOlive}, {'h', highlight}, {'s', shadow}, {'#', 0}};
  // Brightness 765, 600, 300 and 0 around the olive key: mean 416.25, base
  // 216, so white above 766, highlight above 466, shadow above 266.
  auto source = Paint({"oWL", "oM#", "ooo"}, colors);
  plat::TBitmap grey;
  ZLKBmpCreateGrayscale(&grey, source.get());
  EXPECT_EQ(Render(grey, levels), (Rows{"ohh", "os#", "ooo"}));
  // Brightness 262, 261, 765, 765, 0: mean 410.6, base 211, so shadow
  // above 261 (262 is shadow, 261 black) and white above 761.
  auto edges =
      Paint({"oab", "WWd"}, {{'o', kOlive}, {'a', 0x585757}, {'b', 0x575757}, {'W', 0xFFFFFF}, {'d', 0x000000}});
  ZLKBmpCreateGrayscale(&grey, edges.get());
  EXPECT_EQ(Render(grey, levels), (Rows{"os#", "hh#"}));

  // Nothing but the key colour: a plain copy, no division by zero.
  auto plain = Solid(3, 2, kOlive);
  ZLKBmpCreateGrayscale(&grey, plain.get());
  EXPECT_EQ(Render(grey, levels), (Rows{"ooo", "ooo"}));
}

TEST_F(BitmapDrawingTest, DisabledImageEmbossesTheDarkPixels) {
  const plat::COLORREF highlight = ZLKRgb(plat::clBtnHighlight), shadow = ZLKRgb(plat::clBtnShadow);
  ASSERT_NE(highlight, 0xFFFFFFu + 1);
  constexpr plat::COLORREF kOlive = 0x008080;
  const Legend inks{{'o', kOlive}, {'h', highlight}, {'s', shadow}, {'w', 0xFFFFFF}, {'a', kA}};
  // The white pixel and the olive background (the transparent colour) stay
  // out; the two coloured pixels are embossed.
  auto source = Paint({"oooo", "oaao", "owoo", "oooo"}, inks);
  plat::TBitmap disabled;
  ZLKBmpDrawDisabledState(&disabled, source.get(), 0, 0);
  EXPECT_EQ(Render(disabled, inks), (Rows{"oooo", "osso", "oohh", "oooo"}));
}

TEST_F(BitmapDrawingTest, MaskBitmapLimitsWhereThePictureShows) {
  constexpr plat::COLORREF kMagenta = 0xFF00FF;
  const Legend inks{{'w', 0xFFFFFF}, {'m', kMagenta}, {'a', kA}, {'b', kB}, {'x', kX}, {'y', kY}, {'#', 0}};
  // White (the mask colour) marks where the picture may show; the
  // picture's own magenta pixels stay out as well.
  auto mask = Paint({"mwwm", "mwwm", "mmmm"}, inks);
  auto picture = Paint({"abab", "bmba", "abab"}, inks);
  auto target = Checker();
  ZLKMaskBmpDraw(target->Canvas(), plat::RECT{1, 1, 9, 9}, mask.get(), picture.get(), plat::clWhite,
                 static_cast<plat::TColor>(kMagenta));
  Rows expected = Render(*Checker(), inks);
  expected[1][2] = 'b';
  expected[1][3] = 'a';
  expected[2][3] = 'b';
  EXPECT_EQ(Render(*target, inks), expected);
  // Missing bitmaps: nothing.
  auto untouched = Checker();
  ZLKMaskBmpDraw(untouched->Canvas(), plat::RECT{1, 1, 9, 9}, nullptr, picture.get(), plat::clWhite, 0);
  ZLKMaskBmpDraw(untouched->Canvas(), plat::RECT{1, 1, 9, 9}, mask.get(), nullptr, plat::clWhite, 0);
  EXPECT_EQ(Render(*untouched, inks), Render(*Checker(), inks));
}

TEST_F(BitmapDrawingTest, TextureStartsAtItsOrigin) {
  // Columns 0-3 of the texture are a, b, x, y; its rows all alike but the
  // last, which is black.
  const Rows texture{"abxy", "abxy", "abxy", "####"};
  auto bitmap = Paint(texture, kInks);
  struct Case {
    const char* name;
    plat::POINT origin;
    const char* first_row;  // row 1, columns 1..8 of the canvas
    const char* second_row;
  };
  const Case kCases[] = {
      {"origin 0", {0, 0}, "abxyabxy", "abxyabxy"},
      {"origin 2", {2, 0}, "xyabxyab", "xyabxyab"},
      {"origin 6 is 2 again", {6, 0}, "xyabxyab", "xyabxyab"},
      {"origin 4: an empty first piece", {4, 0}, "abxyabxy", "abxyabxy"},
      {"row origin 3", {0, 3}, "########", "abxyabxy"},
      {"negative origin draws nothing", {-1, 0}, "rrrrrrrr", "rrrrrrrr"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto target = Solid(10, 4, kBrush);
    ZLKFillTexture(target->Canvas()->Handle(), plat::RECT{1, 1, 9, 3}, bitmap.get(), c.origin);
    const Rows rows = Render(*target, kInks);
    EXPECT_EQ(rows[1].substr(1, 8), c.first_row);
    EXPECT_EQ(rows[2].substr(1, 8), c.second_row);
    EXPECT_EQ(rows[0], "rrrrrrrrrr");
    EXPECT_EQ(rows[3], "rrrrrrrrrr");
  }
}

TEST_F(BitmapDrawingTest, PatternIsAndedIntoTheRectangle) {
  auto pattern = Paint({"ab", "ba"}, kInks);
  auto target = Solid(4, 3, 0x00FFFF);
  ZLKFillPattern(target->Canvas()->Handle(), plat::RECT{0, 0, 3, 2}, pattern.get());
  // 0x00FFFF AND 0x0000C0 = 0x0000C0 (a); AND 0xC00000 = 0 (black).
  EXPECT_EQ(Render(*target, {{'a', kA}, {'#', 0}, {'c', 0x00FFFF}}), (Rows{"a#ac", "#a#c", "cccc"}));
}

TEST_F(BitmapDrawingTest, IconOnItsBackground) {
  // A 4 x 4 icon: opaque blue in its left half, transparent on the right.
  auto color = Solid(4, 4, 0xFF0000, plat::pf32bit);
  auto mask = ZLKNewMonoBitmap(4, 4);
  plat::PatBlt(mask->Canvas()->Handle(), 2, 0, 2, 4, plat::WHITENESS);
  plat::PatBlt(color->Canvas()->Handle(), 2, 0, 2, 4, plat::BLACKNESS);
  plat::ICONINFO info;
  info.hbmMask = mask->Handle();
  info.hbmColor = color->Handle();
  plat::TIcon icon;
  icon.SetHandle(plat::CreateIconIndirect(&info));
  ASSERT_FALSE(icon.Empty());
  plat::TBitmap bitmap;
  ZLKIcon2Bitmap(&bitmap, &icon, static_cast<plat::TColor>(kBrush));
  EXPECT_EQ(Render(bitmap, {{'B', 0xFF0000}, {'r', kBrush}}), (Rows(4, "BBrr")));
  // Without an icon nothing happens.
  ZLKIcon2Bitmap(&bitmap, nullptr, 0);
  EXPECT_EQ(bitmap.Width(), 4);
}

TEST_F(BitmapDrawingTest, ScreenCopyTakesTheRectangleSize) {
  plat::TBitmap bitmap;
  ZLKBmpFromDesktop(&bitmap, plat::RECT{5, 5, 5, 9});
  EXPECT_TRUE(bitmap.Empty());
  ZLKBmpFromDesktop(&bitmap, plat::RECT{5, 5, 8, 7});
  ASSERT_EQ(bitmap.Width(), 3);
  ASSERT_EQ(bitmap.Height(), 2);
  // The platform's screen DC reads black.
  EXPECT_EQ(Render(bitmap, {{'#', 0}}), (Rows{"###", "###"}));
}

}  // namespace
}  // namespace bitmap_drawing_test_cases
}  // namespace zlk::test
