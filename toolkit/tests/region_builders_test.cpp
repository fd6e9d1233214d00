// Region builders: polygons compared with regions of their hand-computed
// vertices, curved shapes by samples inside and outside, never edge pixels.
#include <gtest/gtest.h>

#include <limits>
#include <vector>

#include "owned_region.h"
#include "plat/gdi.h"
#include "toolkit_fixture.h"
#include "zlk/region_builders.h"

namespace zlk::test {
namespace {

using plat::HRGN;
using plat::POINT;

using RegionBuildersTest = ToolkitTest;

bool SameAsPolygon(HRGN built, const std::vector<POINT>& vertices) {
  Region expected(plat::CreatePolygonRgn(vertices.data(), static_cast<int>(vertices.size()), plat::ALTERNATE));
  Region got(built);
  return plat::EqualRgn(got.handle, expected.handle) != 0;
}

TEST_F(RegionBuildersTest, PolygonsHaveTheirVertices) {
  EXPECT_TRUE(SameAsPolygon(ZLKCreateDiamondRgn({0, 0, 100, 100}), {{50, 0}, {0, 50}, {50, 100}, {100, 50}}));
  EXPECT_TRUE(SameAsPolygon(ZLKCreateDiamondRgn({10, 20, 111, 121}), {{60, 20}, {10, 70}, {60, 121}, {111, 70}}));
  // w = 10: 6.5 → 6, 3.5 → 4, 8.5 → 8, 1.5 → 2 (halves to even); the middle is w/2.
  EXPECT_TRUE(
      SameAsPolygon(ZLKCreateStarRgn({0, 0, 10, 100}),
                    {{5, 0}, {6, 38}, {10, 38}, {7, 60}, {8, 100}, {5, 75}, {2, 100}, {3, 60}, {0, 38}, {4, 38}}));
  // w/3 = 33, h/3 = 20.
  EXPECT_TRUE(SameAsPolygon(ZLKCreateOctagonRgn({0, 0, 100, 60}),
                            {{66, 0}, {33, 0}, {0, 20}, {0, 40}, {33, 60}, {66, 60}, {100, 40}, {100, 20}}));
  // w/2 = 50, h/4 = 15 (h/4*3 = 45).
  EXPECT_TRUE(
      SameAsPolygon(ZLKCreateCombRgn({0, 0, 100, 62}), {{50, 0}, {0, 15}, {0, 45}, {50, 62}, {100, 45}, {100, 15}}));
}

TEST_F(RegionBuildersTest, ShieldsSitAtTheirRectangleAndNothingLiesAboveIt) {
  struct Sample {
    int x, y;
    bool round, sharp;
  };
  // 80 × 100: the round shield is the ellipse (0, -80, 80, 100) less two bites of
  // radius 40 × 20 at (0, 0) and (80, 0); the sharp one the lens of the ellipses
  // centred at (0, 0) and (80, 0) with radii 80 × 114.
  const Sample samples[] = {
      {40, 30, true, true},  {40, 95, true, true},   {20, 80, true, false},   {5, 5, false, false},
      {75, 5, false, false}, {40, -1, false, false}, {40, 112, false, false},
  };
  for (const auto& [dx, dy] : {std::pair{0, 0}, std::pair{30, 40}}) {
    Region round(ZLKCreateRoundShieldRgn({dx, dy, dx + 80, dy + 100}));
    Region sharp(ZLKCreateSharpShieldRgn({dx, dy, dx + 80, dy + 100}));
    for (const Sample& s : samples) {
      EXPECT_EQ(round.Has(dx + s.x, dy + s.y), s.round) << "round at " << dx << ": " << s.x << "," << s.y;
      EXPECT_EQ(sharp.Has(dx + s.x, dy + s.y), s.sharp) << "sharp at " << dx << ": " << s.x << "," << s.y;
    }
  }
}

TEST_F(RegionBuildersTest, NosesStickOutOfTheNamedCorner) {
  // Size 10 on 100 × 100: √2·10 rounds to 14. epLeftTop: body (10, 10, 100, 100),
  // tip (0, 10), base on x = 10 from y = 15 to 29. epBottomRight: body
  // (0, 0, 90, 90), tip (90, 100), base on y = 90 from x = 85 to 71.
  Region left_top(ZLKCreateNoseRectRgn({0, 0, 100, 100}, 10, epLeftTop));
  EXPECT_TRUE(left_top.Has(6, 18));
  EXPECT_TRUE(left_top.Has(50, 50));
  EXPECT_FALSE(left_top.Has(1, 1));
  EXPECT_FALSE(left_top.Has(5, 50));
  EXPECT_FALSE(left_top.Has(50, 5));
  Region bottom_right(ZLKCreateNoseRectRgn({0, 0, 100, 100}, 10, epBottomRight));
  EXPECT_TRUE(bottom_right.Has(82, 93));
  EXPECT_FALSE(bottom_right.Has(95, 95));
  EXPECT_FALSE(bottom_right.Has(50, 95));
  EXPECT_TRUE(bottom_right.Has(5, 5));
  // The rounded one starts its base at round_y on a side: tip (100, 10),
  // base on x = 90 from y = 30 to 44.
  Region round_right_top(ZLKCreateRoundNoseRectRgn({0, 0, 100, 100}, 10, 6, epRightTop, 20));
  EXPECT_TRUE(round_right_top.Has(93, 28));
  EXPECT_FALSE(round_right_top.Has(93, 14));
}

TEST_F(RegionBuildersTest, ABubbleCountBelowOneGivesTheBodyAlone) {
  for (const int count : {0, -3}) {
    Region bubble(ZLKCreateThinkBubbleRgn({0, 0, 100, 100}, 10, count, epLeftTop));
    Region body(plat::CreateRectRgn(10, 10, 100, 100));
    EXPECT_TRUE(plat::EqualRgn(bubble.handle, body.handle)) << count;
  }
  // A huge count makes circles too small to show, without counting to it.
  EXPECT_TRUE(ZLKThinkBubbleTrail({0, 0, 100, 100}, 10, std::numeric_limits<int>::max(), epLeftTop).empty());
  Region huge(ZLKCreateThinkBubbleRgn({0, 0, 100, 100}, 10, std::numeric_limits<int>::max(), epLeftTop));
  Region body(plat::CreateRectRgn(10, 10, 100, 100));
  EXPECT_TRUE(plat::EqualRgn(huge.handle, body.handle));
  // Four bubbles: circle 4 of diameter round(4 × 0.98) = 4 centred at
  // (10 − 10 cos 72°, 10 − 10 sin 72°) = (7, 0).
  Region trail(ZLKCreateThinkBubbleRgn({0, 0, 100, 100}, 10, 4, epLeftTop));
  EXPECT_TRUE(trail.Has(7, 0));
  Region elliptic(ZLKCreateEllipticThinkBubbleRgn({0, 0, 100, 100}, 10, 4, epLeftTop));
  EXPECT_TRUE(elliptic.Has(7, 0));
  EXPECT_FALSE(elliptic.Has(12, 12));  // outside the body's ellipse
  EXPECT_TRUE(elliptic.Has(55, 55));
}

}  // namespace
}  // namespace zlk::test
