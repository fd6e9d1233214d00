// Frames and triangles, pixel for pixel on small bitmaps: bevel frames of
// width 1 and 2 and the frame styles, the frame with a drop shadow, the
// insets of the standard border styles, one-pixel borders, triangles.
#include <gtest/gtest.h>

#include "pixel_rows.h"
#include "plat/forms/forms.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/frames.h"

namespace zlk::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace frames_test_cases {
namespace {

constexpr plat::COLORREF kBack = 0xFFFFFF;
constexpr plat::COLORREF kOne = 0x0000FF;  // color1
constexpr plat::COLORREF kTwo = 0xFF0000;  // color2
const Legend kInks{{'.', kBack}, {'1', kOne}, {'2', kTwo}, {'#', 0x000000}};

using FramesTest = ToolkitTest;

bool SameRect(const plat::RECT& a, const plat::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

TEST_F(FramesTest, BevelFramesOfWidthOne) {
  struct Case {
    const char* name;
    TZLKBevelStyle style;
    Rows expected;
    plat::RECT inside;
  };
  // color2 runs along the left and top, color1 along the right and bottom
  // (and owns both far corners); the lowered styles swap them, bvNormal is
  // black. The frame styles draw a frame in color2 and the same frame one
  // pixel right and down in color1, and give up one pixel more.
  const Case kCases[] = {
      {"raised", bvRaised, {"222221", "2....1", "2....1", "2....1", "111111"}, {1, 1, 5, 4}},
      {"lowered", bvLowered, {"111112", "1....2", "1....2", "1....2", "222222"}, {1, 1, 5, 4}},
      {"normal", bvNormal, {"######", "#....#", "#....#", "#....#", "######"}, {1, 1, 5, 4}},
      {"frame raised", bvFrameRaised, {"22222.", "211111", "21..21", "212221", ".11111"}, {2, 2, 4, 3}},
      {"frame lowered", bvFrameLowered, {"11111.", "122222", "12..12", "121112", ".22222"}, {2, 2, 4, 3}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto bitmap = Solid(6, 5, kBack);
    plat::RECT rect{0, 0, 6, 5};
    EXPECT_TRUE(ZLKDrawFrame3D(bitmap->Canvas(), rect, c.style, kOne, kTwo, 1));
    EXPECT_EQ(Render(*bitmap, kInks), c.expected);
    EXPECT_TRUE(SameRect(rect, c.inside));
  }
}

TEST_F(FramesTest, NothingIsDrawnWithoutAWidthOrAStyle) {
  const struct {
    TZLKBevelStyle style;
    int width;
  } kCases[] = {{bvNone, 2}, {bvShadow, 2}, {bvRaised, 0}};
  for (const auto& c : kCases) {
    auto bitmap = Solid(6, 5, kBack);
    plat::RECT rect{0, 0, 6, 5};
    EXPECT_FALSE(ZLKDrawFrame3D(bitmap->Canvas(), rect, c.style, kOne, kTwo, c.width));
    EXPECT_EQ(Render(*bitmap, kInks), Rows(5, "......"));
    EXPECT_TRUE(SameRect(rect, plat::RECT{0, 0, 6, 5}));
  }
}

TEST_F(FramesTest, WideBevelsCoverTheirBandAndLeaveTheInside) {
  auto bitmap = Solid(9, 7, kBack);
  plat::RECT rect{0, 0, 9, 7};
  ZLKDrawFrame3D(bitmap->Canvas(), rect, bvRaised, kOne, kTwo, 2);
  EXPECT_TRUE(SameRect(rect, plat::RECT{2, 2, 7, 5}));
  const Rows rows = Render(*bitmap, kInks);
  for (int y = 0; y < 7; ++y) {
    for (int x = 0; x < 9; ++x) {
      SCOPED_TRACE(testing::Message() << "(" << x << ", " << y << ")");
      const char pixel = rows[y][x];
      const bool is_band = x < 2 || y < 2 || x >= 7 || y >= 5;
      const bool is_top_left = x < 2 || y < 2;
      const bool is_bottom_right = x >= 7 || y >= 5;
      if (!is_band) {
        EXPECT_EQ(pixel, '.');
      } else if (is_top_left && !is_bottom_right) {
        EXPECT_EQ(pixel, '2');
      } else if (is_bottom_right && !is_top_left) {
        EXPECT_EQ(pixel, '1');
      } else {
        // The two far corners are split along their diagonal.
        EXPECT_TRUE(pixel == '1' || pixel == '2');
      }
    }
  }
}

TEST_F(FramesTest, ShadowFrameLeavesTheInsideOfItsFrames) {
  constexpr plat::COLORREF kFrame = 0x00FF00, kShadow = 0x808080, kBackColor = 0x00FFFF;
  const Legend inks{{'.', kBack}, {'f', kFrame}, {'s', kShadow}, {'b', kBackColor}};
  for (bool is_transparent : {false, true}) {
    SCOPED_TRACE(is_transparent);
    auto bitmap = Solid(50, 30, kBack);
    plat::RECT rect{0, 0, 50, 30};
    EXPECT_TRUE(ZLKDrawFrameShadow(bitmap->Canvas(), rect, kFrame, kShadow, kBackColor, 4, 2, is_transparent));
    EXPECT_TRUE(SameRect(rect, plat::RECT{2, 2, 44, 24}));
    const Rows rows = Render(*bitmap, inks);
    // The frames stand on (0, 0, 46, 26); the shadow takes the 4 pixels
    // right and below it, the free corners take the back colour.
    EXPECT_EQ(rows[0].substr(44), is_transparent ? "ff...." : "ffbbbb");
    EXPECT_EQ(rows[10].substr(44), "ffssss");
    EXPECT_EQ(rows[27].substr(0, 6), is_transparent ? "....ss" : "bbbbss");
    EXPECT_EQ(rows[1].substr(0, 3), "fff");
    EXPECT_EQ(rows[2].substr(0, 3), "ff.");
    EXPECT_EQ(rows[25], std::string(46, 'f') + std::string(4, 's'));
    EXPECT_EQ(rows[29], std::string(4, is_transparent ? '.' : 'b') + std::string(46, 's'));
  }
}

TEST_F(FramesTest, StandardBordersGiveUpTheirWidthOnEachSide) {
  struct Case {
    TZLKBorderStyle style;
    plat::RECT inset;  // taken from left, top, right, bottom
  };
  const Case kCases[] = {
      {lsNone, {0, 0, 0, 0}},          {lsSingle, {1, 1, 1, 1}},       {lsLowered, {2, 2, 2, 2}},
      {lsRaised, {2, 2, 2, 2}},        {lsRaisedspb, {1, 1, 2, 2}},    {lsLoweredspb, {2, 2, 1, 1}},
      {lsRaisedExt, {2, 2, 2, 2}},     {lsLoweredExt, {2, 2, 2, 2}},   {lsFrameInset, {2, 2, 2, 2}},
      {lsFrameOffset, {2, 2, 2, 2}},   {lsWindowBorder, {2, 2, 2, 2}}, {lsSingleRaised, {1, 1, 1, 1}},
      {lsSingleLowered, {1, 1, 1, 1}}, {lsDoubleRaised, {2, 2, 2, 2}}, {lsDoubleLowered, {2, 2, 2, 2}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    auto bitmap = Solid(20, 20, kBack);
    plat::RECT rect{0, 0, 20, 20};
    ZLKDrawStdFrame(bitmap->Canvas(), rect, c.style, 0);
    EXPECT_TRUE(SameRect(rect, plat::RECT{c.inset.left, c.inset.top, 20 - c.inset.right, 20 - c.inset.bottom}));
    if (c.inset.left == c.inset.right) {
      EXPECT_EQ(ZLKDrawStdFrameExt(c.style), c.inset.left);
    }
    // The inside is untouched.
    EXPECT_EQ(Render(bitmap->Canvas()->Handle(), rect, kInks),
              Rows(static_cast<size_t>(rect.bottom - rect.top),
                   std::string(static_cast<size_t>(rect.right - rect.left), '.')));
  }
}

TEST_F(FramesTest, BorderAndControlBorderWidth) {
  auto bitmap = Solid(6, 5, kBack);
  ZLKDrawBorder(bitmap->Canvas(), plat::RECT{1, 1, 5, 4}, kOne, kTwo);
  EXPECT_EQ(Render(*bitmap, kInks), (Rows{"......", ".1112.", ".1..2.", ".1222.", "......"}));

  EXPECT_EQ(ZLKGetCtrlBorderWidth(true, plat::bsSingle), 2);
  EXPECT_EQ(ZLKGetCtrlBorderWidth(false, plat::bsSingle), 1);
  for (plat::TFormBorderStyle style : {plat::bsNone, plat::bsSizeable, plat::bsDialog, plat::bsToolWindow}) {
    EXPECT_EQ(ZLKGetCtrlBorderWidth(true, style), 0);
    EXPECT_EQ(ZLKGetCtrlBorderWidth(false, style), 0);
  }
}

TEST_F(FramesTest, TrianglesRowByRow) {
  struct Case {
    const char* name;
    int size;
    bool is_down;
    Rows expected;
  };
  const Case kCases[] = {
      {"up 3", 3, false, {".......", "..#....", ".###...", "#####..", "......."}},
      {"down 3", 3, true, {".......", ".#####.", "..###..", "...#...", "......."}},
      {"size 1", 1, false, Rows(5, ".......")},
      {"size 16", 16, true, Rows(5, ".......")},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    auto bitmap = Solid(7, 5, kBack);
    ZLKDrawTriangle(bitmap->Canvas(), 1, 1, c.size, 0x000000, c.is_down, true);
    EXPECT_EQ(Render(*bitmap, kInks), c.expected);
  }
}

TEST_F(FramesTest, DisabledTriangleIsEmbossed) {
  const plat::COLORREF light = plat::GetSysColor(plat::COLOR_HIGHLIGHTTEXT);
  const plat::COLORREF grey = plat::GetSysColor(plat::COLOR_GRAYTEXT);
  ASSERT_NE(light, grey);
  auto bitmap = Solid(7, 6, 0x0000FF);
  ZLKDrawTriangle(bitmap->Canvas(), 1, 1, 3, 0x000000, false, false);
  const Rows rows = Render(*bitmap, {{'.', 0x0000FF}, {'h', light}, {'g', grey}});
  EXPECT_EQ(rows, (Rows{".......", "..g....", ".ggg...", "ggggg..", ".hhhhh.", "......."}));
}

}  // namespace
}  // namespace frames_test_cases
}  // namespace zlk::test
