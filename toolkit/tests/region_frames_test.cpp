// Frames of the shaped regions on small bitmaps: which colour lies on the
// edges facing up or left, on those facing down or right and one pixel
// inside them for every border style; composite shapes against a picture
// built pixel by pixel from their regions; the caller's clip kept.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "owned_region.h"
#include "pixel_rows.h"
#include "plat/forms/bitmap.h"
#include "plat/gdi.h"
#include "toolkit_fixture.h"
#include "zlk/point_list.h"
#include "zlk/region_builders.h"
#include "zlk/region_frames.h"

namespace zlk::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace region_frames_test_cases {
namespace {

using plat::HRGN;
using plat::POINT;
using plat::RECT;

constexpr plat::TColor kBack = 0x808080;
constexpr plat::TColor kLight = 0x00FFFF;   // yellow
constexpr plat::TColor kShadow = 0x800000;  // navy
constexpr plat::TColor kSingle = 0x0000FF;  // red
const Legend kInks = {{'.', kBack}, {'L', kLight}, {'D', kShadow}, {'S', kSingle}};

using RegionFramesTest = ToolkitTest;

std::unique_ptr<plat::TBitmap> Blank(int width, int height) { return Solid(width, height, kBack); }

char At(plat::TBitmap& bitmap, int x, int y) {
  return Render(bitmap.Canvas()->Handle(), RECT{x, y, x + 1, y + 1}, kInks)[0][0];
}

// The first pixel off the background met walking from (x, y) by (dx, dy).
char FirstInk(plat::TBitmap& bitmap, int x, int y, int dx, int dy) {
  for (; x >= 0 && y >= 0 && x < bitmap.Width() && y < bitmap.Height(); x += dx, y += dy) {
    const char c = At(bitmap, x, y);
    if (c != '.') return c;
  }
  return '.';
}

using FrameCall = std::function<void(plat::TCanvas*, zlk::TZLKRegionBorderStyle)>;

// An edge pixel and the pixel one step further inside, on an edge facing
// up or left (lit) or down or right.
struct Probe {
  int outer_x, outer_y, inner_x, inner_y;
  bool lit;
};

struct StyleRow {
  TZLKRegionBorderStyle style;
  const char* name;
  char lit_outer, lit_inner, shaded_outer, shaded_inner;
};

TEST_F(RegionFramesTest, EveryStylePutsItsColoursOnTheLitAndShadedEdges) {
  // The border-style table: the outline, then what lies one pixel inside it.
  const StyleRow styles[] = {
      {rbNone, "none", '.', '.', '.', '.'},
      {rbRaised, "raised", 'L', '.', 'D', '.'},
      {rbLowered, "lowered", 'D', '.', 'L', '.'},
      {rbSingle, "single", 'S', '.', 'S', '.'},
      {rbSingleRaised, "single raised", 'S', 'L', 'S', 'D'},
      {rbSingleLowered, "single lowered", 'S', 'D', 'S', 'L'},
      {rbRaisedpsb, "raised psb", 'L', '.', 'S', 'D'},
      {rbLoweredpsb, "lowered psb", 'D', '.', 'S', 'L'},
  };
  const RECT box{10, 10, 70, 50};
  // Top, left, bottom and right middles of the 60 × 40 box, where rectangle,
  // rounded rectangle, ellipse and octagon (thirds: 20, 13) run straight.
  const std::vector<Probe> sides = {
      {40, 10, 40, 11, true}, {10, 30, 11, 30, true}, {40, 49, 40, 48, false}, {69, 30, 68, 30, false}};
  // The diamond's upper-left edge y = 30 − 2(x − 10)/3 crosses the centres
  // of row 20 at x = 24.25 (edge pixels 24 and 25 there, as (25, 19) is
  // outside); its lower-right edge y = 50 − 2(x − 40)/3 the centres of row
  // 40 at x = 54.25.
  const std::vector<Probe> diamond = {{24, 20, 26, 20, true}, {53, 40, 52, 40, false}};
  struct Shape {
    const char* name;
    FrameCall frame;
    std::vector<Probe> probes;
  };
  const Shape shapes[] = {
      {"rect", [&](auto* c, auto s) { ZLKFrameRectRgn(c, box, kLight, s, kSingle, kShadow); }, sides},
      {"round rect", [&](auto* c, auto s) { ZLKFrameRoundRectRgn(c, box, kLight, s, kSingle, kShadow, 20, 20); },
       sides},
      {"ellipse", [&](auto* c, auto s) { ZLKFrameEllipticRgn(c, box, kLight, s, kSingle, kShadow); }, sides},
      {"octagon", [&](auto* c, auto s) { ZLKFrameOctagonRgn(c, box, kLight, s, kSingle, kShadow); }, sides},
      {"diamond", [&](auto* c, auto s) { ZLKFrameDiamondRgn(c, box, kLight, s, kSingle, kShadow); }, diamond},
  };
  for (const Shape& shape : shapes) {
    for (const StyleRow& row : styles) {
      SCOPED_TRACE(std::string(shape.name) + ", " + row.name);
      auto bitmap = Blank(80, 60);
      shape.frame(bitmap->Canvas(), row.style);
      for (const Probe& p : shape.probes) {
        EXPECT_EQ(At(*bitmap, p.outer_x, p.outer_y), p.lit ? row.lit_outer : row.shaded_outer)
            << p.outer_x << "," << p.outer_y;
        EXPECT_EQ(At(*bitmap, p.inner_x, p.inner_y), p.lit ? row.lit_inner : row.shaded_inner)
            << p.inner_x << "," << p.inner_y;
      }
      EXPECT_EQ(At(*bitmap, 40, 30), '.');  // inside
      EXPECT_EQ(At(*bitmap, 5, 5), '.');    // outside
      EXPECT_EQ(At(*bitmap, 40, 9), '.');   // just above
    }
  }
}

TEST_F(RegionFramesTest, ConcaveAndCurvedOutlinesTakeTheColourOfTheWayTheyFace) {
  struct Walk {
    const char* name;
    FrameCall frame;
    int x, y, dx, dy;
    char first;
  };
  const RECT square{0, 0, 100, 100};
  const auto star = [&](auto* c, auto s) { ZLKFrameStarRgn(c, square, kLight, s, kSingle, kShadow); };
  // 80 × 100 at (10, 0): bites of 40 × 20 half-axes centred on the top corners.
  const RECT shield_box{10, 0, 90, 100};
  const auto round_shield = [&](auto* c, auto s) {
    ZLKFrameRoundShieldRgn(c, shield_box, kLight, s, kSingle, kShadow);
  };
  const auto sharp_shield = [&](auto* c, auto s) {
    ZLKFrameSharpShieldRgn(c, shield_box, kLight, s, kSingle, kShadow);
  };
  // The ellipse (10, 10, 70, 90) whose lower half shows below y = 50.
  const auto half_round = [&](auto* c, auto s) {
    ZLKFrameHalfRoundRgn(c, RECT{10, 50, 70, 90}, kLight, s, kSingle, kShadow);
  };
  const auto comb = [&](auto* c, auto s) { ZLKFrameCombRgn(c, square, kLight, s, kSingle, kShadow); };
  const Walk walks[] = {
      {"star, top of the left arm", star, 15, 0, 0, 1, 'L'},
      {"star, upper-left side of the top spike", star, 0, 20, 1, 0, 'L'},
      {"star, right side of the right leg", star, 99, 80, -1, 0, 'D'},
      {"star, between the legs (facing down)", star, 60, 99, 0, -1, 'D'},
      {"round shield, under the left bite (facing up)", round_shield, 30, 1, 0, 1, 'L'},
      {"round shield, under the right bite (facing up)", round_shield, 70, 1, 0, 1, 'L'},
      {"round shield, round bottom", round_shield, 50, 99, 0, -1, 'D'},
      {"sharp shield, left flank", sharp_shield, 10, 60, 1, 0, 'L'},
      {"sharp shield, right flank", sharp_shield, 89, 60, -1, 0, 'D'},
      {"half round, bottom", half_round, 40, 99, 0, -1, 'D'},
      {"half round, left", half_round, 0, 55, 1, 0, 'L'},
      {"comb, upper-left slope", comb, 20, 0, 0, 1, 'L'},
      {"comb, lower-right slope", comb, 80, 99, 0, -1, 'D'},
  };
  for (const Walk& walk : walks) {
    SCOPED_TRACE(walk.name);
    auto bitmap = Blank(100, 100);
    walk.frame(bitmap->Canvas(), rbRaised);
    EXPECT_EQ(FirstInk(*bitmap, walk.x, walk.y, walk.dx, walk.dy), walk.first);
    auto lowered = Blank(100, 100);
    walk.frame(lowered->Canvas(), rbLowered);
    EXPECT_EQ(FirstInk(*lowered, walk.x, walk.y, walk.dx, walk.dy), walk.first == 'L' ? 'D' : 'L');
  }
}

TEST_F(RegionFramesTest, APointListFramesItsPolygonAndFewerThanThreePointsNothing) {
  // An L: its inner corner's edges face down and right.
  TZLKPointList points;
  for (const POINT p : {POINT{10, 10}, POINT{50, 10}, POINT{50, 30}, POINT{30, 30}, POINT{30, 50}, POINT{10, 50}})
    points.AddPoint(p);
  auto bitmap = Blank(60, 60);
  ZLKFramePointListRgn(bitmap->Canvas(), RECT{0, 0, 60, 60}, kLight, rbRaised, kSingle, kShadow, points);
  EXPECT_EQ(At(*bitmap, 30, 10), 'L');  // top
  EXPECT_EQ(At(*bitmap, 10, 40), 'L');  // left
  EXPECT_EQ(At(*bitmap, 49, 20), 'D');  // right of the upper arm
  EXPECT_EQ(At(*bitmap, 40, 29), 'D');  // under the upper arm
  EXPECT_EQ(At(*bitmap, 29, 40), 'D');  // right of the lower arm
  EXPECT_EQ(At(*bitmap, 20, 49), 'D');  // bottom
  EXPECT_EQ(At(*bitmap, 40, 40), '.');  // outside, in the corner
  EXPECT_EQ(At(*bitmap, 20, 20), '.');  // inside

  TZLKPointList two;
  two.AddPoint({10, 10});
  two.AddPoint({50, 50});
  auto empty = Blank(60, 60);
  ZLKFramePointListRgn(empty->Canvas(), RECT{0, 0, 60, 60}, kLight, rbSingle, kSingle, kShadow, two);
  EXPECT_EQ(Render(*empty, kInks), Render(*Blank(60, 60), kInks));
}

// The single-colour picture of a region's edge pixels, pixel by pixel.
Rows EdgeOf(const Region& region, int width, int height) {
  Rows rows;
  for (int y = 0; y < height; ++y) {
    std::string row;
    for (int x = 0; x < width; ++x) row += region.OnEdge(x, y) ? 'S' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST_F(RegionFramesTest, ANoseIsFramedAsOneOutlineWithItsBody) {
  // The body's frame opens where the nose joins it and the nose's sides are
  // drawn: together the edge of the nose shape's region.
  const RECT rect{4, 4, 60, 60};
  const TZLKExtPos positions[] = {epLeftTop,     epTopLeft,     epTopRight,   epRightTop,
                                  epRightBottom, epBottomRight, epBottomLeft, epLeftBottom};
  for (const TZLKExtPos pos : positions) {
    SCOPED_TRACE(static_cast<int>(pos));
    auto plain = Blank(64, 64);
    ZLKFrameNoseRectRgn(plain->Canvas(), rect, kLight, rbSingle, kSingle, kShadow, 8, pos);
    EXPECT_EQ(Render(*plain, kInks), EdgeOf(Region(ZLKCreateNoseRectRgn(rect, 8, pos)), 64, 64));
    auto round = Blank(64, 64);
    ZLKFrameRoundNoseRectRgn(round->Canvas(), rect, kLight, rbSingle, kSingle, kShadow, 8, 10, pos, 12);
    EXPECT_EQ(Render(*round, kInks), EdgeOf(Region(ZLKCreateRoundNoseRectRgn(rect, 8, 10, pos, 12)), 64, 64));
  }
}

TEST_F(RegionFramesTest, NoseSidesTakeTheColourOfTheWayTheyFace) {
  // Size 10 on (0, 0, 60, 60). epLeftTop: tip (0, 10), base on x = 10 from
  // y = 15 to 29; both sides face up or left. epBottomRight: tip (50, 60),
  // base on y = 50 from x = 45 to 31; both sides face down or right.
  const RECT rect{0, 0, 60, 60};
  auto left_top = Blank(60, 60);
  ZLKFrameNoseRectRgn(left_top->Canvas(), rect, kLight, rbRaised, kSingle, kShadow, 10, epLeftTop);
  EXPECT_EQ(FirstInk(*left_top, 4, 0, 0, 1), 'L');
  EXPECT_EQ(FirstInk(*left_top, 4, 59, 0, -1), 'L');
  EXPECT_EQ(At(*left_top, 10, 22), '.');  // the body's left edge is open at the joint
  // One pixel inside, the nose and the joint show only the lit colour: the
  // line where nose and body meet is no edge.
  auto inner = Blank(60, 60);
  ZLKFrameNoseRectRgn(inner->Canvas(), rect, kLight, rbSingleRaised, kSingle, kShadow, 10, epLeftTop);
  const Rows nose = Render(inner->Canvas()->Handle(), RECT{0, 8, 13, 34}, kInks);
  for (const std::string& row : nose) EXPECT_EQ(row.find('D'), std::string::npos) << row;
  EXPECT_NE(nose[8].find('L'), std::string::npos) << nose[8];
  auto bottom_right = Blank(60, 60);
  ZLKFrameNoseRectRgn(bottom_right->Canvas(), rect, kLight, rbRaised, kSingle, kShadow, 10, epBottomRight);
  EXPECT_EQ(FirstInk(*bottom_right, 59, 55, -1, 0), 'D');
  EXPECT_EQ(FirstInk(*bottom_right, 40, 59, 0, -1), 'D');
  EXPECT_EQ(At(*bottom_right, 38, 49), '.');
}

TEST_F(RegionFramesTest, ThinkBubblesFrameEachCircleInFrontOfTheLargerOnesAndTheBody) {
  // Expected: a circle's edge where no smaller circle covers it, then the
  // body's edge where no circle covers it.
  const RECT rect{2, 2, 70, 70};
  const int size = 16;
  struct Variant {
    const char* name;
    FrameCall frame;
    std::function<HRGN(const RECT&)> body;
  };
  for (const TZLKExtPos pos : {epLeftTop, epRightBottom, epTopRight}) {
    for (const int count : {0, 2, 4}) {
      const Variant variants[] = {
          {"rect",
           [&](auto* c, auto s) { ZLKFrameThinkBubbleRgn(c, rect, kLight, s, kSingle, kShadow, size, count, pos); },
           [](const RECT& r) { return plat::CreateRectRgnIndirect(&r); }},
          {"round",
           [&](auto* c, auto s) {
             ZLKFrameRoundThinkBubbleRgn(c, rect, kLight, s, kSingle, kShadow, size, count, pos, 14, 10);
           },
           [](const RECT& r) { return plat::CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, 14, 10); }},
          {"elliptic",
           [&](auto* c, auto s) {
             ZLKFrameEllipticThinkBubbleRgn(c, rect, kLight, s, kSingle, kShadow, size, count, pos);
           },
           [](const RECT& r) { return plat::CreateEllipticRgnIndirect(&r); }},
      };
      for (const Variant& v : variants) {
        SCOPED_TRACE(std::string(v.name) + " at " + std::to_string(static_cast<int>(pos)) + ", count " +
                     std::to_string(count));
        std::vector<std::unique_ptr<Region>> circles;
        for (const RECT& c : ZLKThinkBubbleTrail(rect, size, count, pos))
          circles.push_back(std::make_unique<Region>(plat::CreateEllipticRgnIndirect(&c)));
        EXPECT_EQ(circles.size(), count < 1 ? 0u : static_cast<size_t>(count) + 2);  // the first has diameter 0
        const Region body(v.body(ZLKShrinkForNose(rect, size, pos)));
        Rows expected;
        for (int y = 0; y < 72; ++y) {
          std::string row;
          for (int x = 0; x < 72; ++x) {
            char c = '.';
            bool covered = false;
            for (const auto& circle : circles) {
              if (circle->OnEdge(x, y) && !covered) c = 'S';
              covered = covered || circle->Has(x, y);
            }
            if (!covered && body.OnEdge(x, y)) c = 'S';
            row += c;
          }
          expected.push_back(row);
        }
        auto bitmap = Blank(72, 72);
        v.frame(bitmap->Canvas(), rbSingle);
        EXPECT_EQ(Render(*bitmap, kInks), expected);
      }
    }
  }
}

TEST_F(RegionFramesTest, EveryFrameLeavesTheClipAsItFoundItDrawsOnlyInsideItAndNothingWithoutACanvas) {
  const RECT rect{4, 4, 60, 60};
  TZLKPointList points;
  for (const POINT p : {POINT{4, 4}, POINT{60, 10}, POINT{30, 60}}) points.AddPoint(p);
  const FrameCall frames[] = {
      [&](auto* c, auto s) { ZLKFrameRectRgn(c, rect, kLight, s, kSingle, kShadow); },
      [&](auto* c, auto s) { ZLKFrameEllipticRgn(c, rect, kLight, s, kSingle, kShadow); },
      [&](auto* c, auto s) { ZLKFrameRoundRectRgn(c, rect, kLight, s, kSingle, kShadow, 10, 10); },
      [&](auto* c, auto s) { ZLKFrameStarRgn(c, rect, kLight, s, kSingle, kShadow); },
      [&](auto* c, auto s) { ZLKFrameRoundShieldRgn(c, rect, kLight, s, kSingle, kShadow); },
      [&](auto* c, auto s) { ZLKFrameSharpShieldRgn(c, rect, kLight, s, kSingle, kShadow); },
      [&](auto* c, auto s) { ZLKFrameDiamondRgn(c, rect, kLight, s, kSingle, kShadow); },
      [&](auto* c, auto s) { ZLKFrameOctagonRgn(c, rect, kLight, s, kSingle, kShadow); },
      [&](auto* c, auto s) { ZLKFrameCombRgn(c, rect, kLight, s, kSingle, kShadow); },
      [&](auto* c, auto s) { ZLKFrameHalfRoundRgn(c, rect, kLight, s, kSingle, kShadow); },
      [&](auto* c, auto s) { ZLKFrameNoseRectRgn(c, rect, kLight, s, kSingle, kShadow, 6, epLeftBottom); },
      [&](auto* c, auto s) { ZLKFrameRoundNoseRectRgn(c, rect, kLight, s, kSingle, kShadow, 6, 8, epTopRight, 8); },
      [&](auto* c, auto s) { ZLKFrameThinkBubbleRgn(c, rect, kLight, s, kSingle, kShadow, 9, 3, epLeftTop); },
      [&](auto* c, auto s) {
        ZLKFrameRoundThinkBubbleRgn(c, rect, kLight, s, kSingle, kShadow, 9, 3, epLeftTop, 8, 8);
      },
      [&](auto* c, auto s) { ZLKFrameEllipticThinkBubbleRgn(c, rect, kLight, s, kSingle, kShadow, 9, 3, epLeftTop); },
      [&](auto* c, auto s) { ZLKFramePointListRgn(c, rect, kLight, s, kSingle, kShadow, points); },
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(i);
    // Without a clip: none afterwards.
    auto open = Blank(64, 64);
    plat::HDC dc = open->Canvas()->Handle();
    frames[i](open->Canvas(), rbSingleRaised);
    Region after(plat::CreateRectRgn(0, 0, 0, 0));
    EXPECT_EQ(plat::GetClipRgn(dc, after.handle), 0);
    EXPECT_NE(Render(*open, kInks), Render(*Blank(64, 64), kInks));  // it drew

    // With a clip: the same one afterwards, and nothing drawn outside it.
    auto clipped = Blank(64, 64);
    dc = clipped->Canvas()->Handle();
    Region clip(plat::CreateRectRgn(0, 0, 32, 64));
    plat::SelectClipRgn(dc, clip.handle);
    frames[i](clipped->Canvas(), rbSingleRaised);
    EXPECT_EQ(plat::GetClipRgn(dc, after.handle), 1);
    EXPECT_TRUE(plat::EqualRgn(after.handle, clip.handle));
    plat::SelectClipRgn(dc, nullptr);
    EXPECT_EQ(Render(dc, RECT{32, 0, 64, 64}, kInks), Render(*Blank(32, 64), kInks));

    frames[i](nullptr, rbSingleRaised);  // no canvas: nothing happens
  }
}

TEST_F(RegionFramesTest, AFrameThroughAMovedOriginLandsShifted) {
  // The clip is kept in device coordinates, shapes are given in logical ones.
  const RECT rect{2, 2, 50, 50};
  const FrameCall frames[] = {
      [&](auto* c, auto s) { ZLKFrameNoseRectRgn(c, rect, kLight, s, kSingle, kShadow, 6, epRightBottom); },
      [&](auto* c, auto s) { ZLKFrameEllipticThinkBubbleRgn(c, rect, kLight, s, kSingle, kShadow, 10, 3, epLeftTop); },
  };
  for (size_t i = 0; i < std::size(frames); ++i) {
    SCOPED_TRACE(i);
    auto plain = Blank(64, 64);
    frames[i](plain->Canvas(), rbSingleLowered);
    auto moved = Blank(64, 64);
    plat::HDC dc = moved->Canvas()->Handle();
    plat::SetViewportOrgEx(dc, 9, 5, nullptr);
    frames[i](moved->Canvas(), rbSingleLowered);
    plat::SetViewportOrgEx(dc, 0, 0, nullptr);
    EXPECT_EQ(Render(dc, RECT{9, 5, 64, 64}, kInks), Render(plain->Canvas()->Handle(), RECT{0, 0, 55, 59}, kInks));
  }
}

}  // namespace
}  // namespace region_frames_test_cases
}  // namespace zlk::test
