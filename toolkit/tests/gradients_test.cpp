// Gradients: colour lists (counts 0 to 3, cleared or appended), colours
// between two, palettes, the bands of each painting style, and the super
// gradient over an array of colours.
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "pixel_rows.h"
#include "toolkit_fixture.h"
#include "zlk/gradients.h"

namespace zlk::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace gradients_test_cases {
namespace {

using GradientsTest = ToolkitTest;
using Colors = std::vector<plat::TColor>;

constexpr plat::TColor kBlack = 0x000000, kWhite = 0xFFFFFF;
constexpr plat::TColor kRed = 0x0000FF, kGreen = 0x00FF00, kBlue = 0xFF0000;

TEST_F(GradientsTest, ColourListsByCountAndClearing) {
  struct Case {
    const char* name;
    int count;
    bool clear;
    Colors expected;
  };
  // MulDiv rounds halves away from zero: 255 / 2 gives 128 in the middle.
  const Case kCases[] = {
      {"none", 0, true, {}},
      {"one colour is the first alone", 1, true, {kBlack}},
      {"one colour appended adds nothing", 1, false, {}},
      {"two", 2, true, {kBlack, kWhite}},
      {"three cleared", 3, true, {kBlack, 0x808080, kWhite}},
      {"three appended leave out the first", 3, false, {0x808080, kWhite}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TZLKColorList list{0x123456};
    ZLKGradientCreateColorList(kBlack, kWhite, c.count, c.clear, list);
    Colors expected = c.expected;
    if (!c.clear) expected.insert(expected.begin(), 0x123456);
    EXPECT_EQ(list, expected);
  }
  // Going down rounds away from zero as well: 255 - 128 = 127.
  TZLKColorList down;
  ZLKGradientCreateColorList(kWhite, kBlack, 3, true, down);
  EXPECT_EQ(down, (Colors{kWhite, 0x7F7F7F, kBlack}));
  // System colours are resolved first.
  TZLKColorList system;
  ZLKGradientCreateColorList(plat::clBtnFace, plat::clBtnFace, 2, true, system);
  EXPECT_EQ(system[0], plat::ColorToRGB(plat::clBtnFace));
}

TEST_F(GradientsTest, ColourBetweenTwo) {
  EXPECT_EQ(ZLKGradientGetColor(kRed, kBlue, 0, 4), kRed);
  EXPECT_EQ(ZLKGradientGetColor(kRed, kBlue, 4, 4), kBlue);
  EXPECT_EQ(ZLKGradientGetColor(kRed, kBlue, 1, 4), 0x4000BF);  // 255 * 1 / 4 = 63.75: 64 and 191
  EXPECT_EQ(ZLKGradientGetColor(kRed, kBlue, 3, 0), kRed);
}

TEST_F(GradientsTest, PaletteEntriesDoNotCollapse) {
  const TZLKColorList list{kRed, kGreen, kBlue};
  plat::HPALETTE palette = ZLKGradientCreatePalette(list);
  ASSERT_NE(palette, nullptr);
  std::array<plat::PALETTEENTRY, 3> entries{};
  ASSERT_EQ(plat::GetPaletteEntries(palette, 0, 3, entries.data()), 3u);
  EXPECT_EQ(entries[0].peRed, 255);
  EXPECT_EQ(entries[1].peGreen, 255);
  EXPECT_EQ(entries[2].peBlue, 255);
  for (const plat::PALETTEENTRY& entry : entries) EXPECT_EQ(entry.peFlags, plat::PC_NOCOLLAPSE);
  plat::DeleteObject(palette);
  EXPECT_EQ(ZLKGradientCreatePalette({}), nullptr);
}

const Legend kInks{{'r', kRed}, {'g', kGreen}, {'b', kBlue}, {'.', 0x808080}};

TEST_F(GradientsTest, BandsSplitTheRectangleByMulDiv) {
  const TZLKColorList list{kRed, kGreen, kBlue};
  // 10 pixels over 3 colours: MulDiv(1, 10, 3) = 3, MulDiv(2, 10, 3) = 7.
  struct Case {
    TZLKGradientStyle style;
    Rows expected;
  };
  const Case kCases[] = {
      {gstHorizontal, {"...........", ".rrrggggbbb", ".rrrggggbbb"}},
      {gstVertical, {"...........", ".rrrrrrrrrr", ".rrrrrrrrrr"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    auto target = Solid(11, 12, 0x808080);
    ZLKGradientPaintExt(target->Canvas(), plat::RECT{1, 1, 11, 11}, c.style, list, nullptr, 0);
    const Rows rows = Render(*target, kInks);
    EXPECT_EQ((Rows{rows[0], rows[1], rows[2]}), c.expected);
    if (c.style == gstVertical) {
      // Rows 1-3 red, 4-7 green, 8-10 blue; row 11 untouched.
      EXPECT_EQ(rows[3], ".rrrrrrrrrr");
      EXPECT_EQ(rows[4], ".gggggggggg");
      EXPECT_EQ(rows[7], ".gggggggggg");
      EXPECT_EQ(rows[8], ".bbbbbbbbbb");
      EXPECT_EQ(rows[10], ".bbbbbbbbbb");
      EXPECT_EQ(rows[11], "...........");
    }
  }
}

TEST_F(GradientsTest, ShapedStylesStayInsideTheRectangle) {
  const TZLKColorList list{kRed, kGreen, kBlue};
  struct Case {
    TZLKGradientStyle style;
    char top_left;      // pixel (1, 1), the rectangle's corner
    char centre;        // pixel (6, 6)
    char bottom_right;  // pixel (10, 10)
  };
  const Case kCases[] = {
      {gstSquare, 'r', 'b', 'r'},      {gstElliptic, 'r', 'b', 'r'},        {gstTopLeft, 'r', 'g', 'b'},
      {gstBottomRight, 'b', 'g', 'r'}, {gstTopLeftDiagonal, 'r', 'g', 'b'}, {gstTopRightDiagonal, 'g', 'g', 'g'},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    auto target = Solid(12, 12, 0x808080);
    ZLKGradientPaintExt(target->Canvas(), plat::RECT{1, 1, 11, 11}, c.style, list, nullptr, kZLKGradientUseBitmap);
    const Rows rows = Render(*target, kInks);
    EXPECT_EQ(rows[1][1], c.top_left);
    EXPECT_EQ(rows[6][6], c.centre);
    EXPECT_EQ(rows[10][10], c.bottom_right);
    EXPECT_EQ(rows[0], std::string(12, '.'));
    EXPECT_EQ(rows[11], std::string(12, '.'));
    for (const std::string& row : rows) EXPECT_EQ(row.find('?'), std::string::npos) << row;
  }
}

TEST_F(GradientsTest, SuperGradientOverAnArrayOfColours) {
  // Two pairs of 4 steps each: red, then 3 steps to green, then 3 to blue.
  auto target = Solid(7, 1, 0x808080);
  const std::array<plat::TColor, 3> colors{kRed, kGreen, kBlue};
  ZLKSuperGradientPaint(target->Canvas(), plat::RECT{0, 0, 7, 1}, colors, 8, gstHorizontal, 0);
  const Rows rows = Render(*target, {{'r', kRed}, {'g', kGreen}, {'b', kBlue}});
  EXPECT_EQ(rows[0][0], 'r');
  EXPECT_EQ(rows[0][3], 'g');
  EXPECT_EQ(rows[0][6], 'b');

  // One colour fills the rectangle with it; none draws nothing.
  auto one = Solid(3, 2, 0x808080);
  ZLKSuperGradientPaint(one->Canvas(), plat::RECT{0, 0, 3, 2}, std::array<plat::TColor, 1>{kGreen}, 16, gstVertical, 0);
  EXPECT_EQ(Render(*one, kInks), (Rows{"ggg", "ggg"}));
  ZLKSuperGradientPaint(one->Canvas(), plat::RECT{0, 0, 3, 2}, std::span<const plat::TColor>(), 16, gstVertical, 0);
  EXPECT_EQ(Render(*one, kInks), (Rows{"ggg", "ggg"}));
  // Fewer steps than pairs: the first colour alone, no division by zero.
  ZLKSuperGradientPaint(one->Canvas(), plat::RECT{0, 0, 3, 2}, colors, 1, gstVertical, 0);
  EXPECT_EQ(Render(*one, kInks), (Rows{"rrr", "rrr"}));
}

TEST_F(GradientsTest, PaintWithItsOwnPaletteLeavesNothingBehind) {
  auto target = Solid(4, 4, 0x808080);
  ZLKGradientPaint(target->Canvas(), plat::RECT{0, 0, 4, 4}, kRed, kBlue, 2, gstHorizontal, kZLKGradientPalette);
  EXPECT_EQ(Render(*target, kInks), (Rows(4, "rrbb")));
}

}  // namespace
}  // namespace gradients_test_cases
}  // namespace zlk::test
