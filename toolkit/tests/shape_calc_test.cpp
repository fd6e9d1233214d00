// Outlines of the toolkit's shapes: each entry computed by hand from the
// shape's definition (rectangle S, bevel insets i/j, corner size, rounding
// halves to even).
#include <gtest/gtest.h>

#include <vector>

#include "zlk/point_list.h"
#include "zlk/shape_geometry.h"

namespace zlk {
namespace {

using Points = std::vector<plat::POINT>;

Points Calc(const plat::RECT& rect, TZLKShapeType shape, int bevel_width, bool square = false, int round_percent = 33,
            const TZLKShadow* shadow = nullptr, TZLKTeeth* teeth = nullptr, bool with_bevel = true) {
  TZLKSimpleBevel bevel;
  bevel.SetWidth(bevel_width);
  TZLKPointList list;
  list.AddPoint({7, 7});  // left over from an earlier call: must go
  ZLKShapeCalc(rect, shape, teeth, square, nullptr, round_percent, with_bevel ? &bevel : nullptr, shadow, &list);
  return list.Points();
}

std::string Show(const Points& points) {
  std::string text;
  for (const plat::POINT& p : points) text += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
  return text;
}

struct Row {
  const char* name;
  plat::RECT rect;
  TZLKShapeType shape;
  int bevel;
  bool square;
  int round_percent;
  Points expected;
};

TEST(ShapeCalc, OutlinesOfEveryShapeType) {
  const std::vector<Row> rows = {
      {"rectangle, bevel 2", {0, 0, 100, 60}, stRectangle, 2, false, 33, {{0, 0}, {100, 60}, {1, 1}, {100, 60}}},
      {"rectangle square", {0, 0, 100, 60}, stRectangle, 2, true, 33, {{20, 0}, {80, 60}, {21, 1}, {80, 60}}},
      {"ellipse, bevel 5", {0, 0, 100, 60}, stEllipse, 5, false, 33, {{0, 0}, {100, 60}, {2, 2}, {98, 58}}},
      {"ellipse tall square", {0, 0, 40, 100}, stEllipse, 1, true, 33, {{0, 30}, {40, 70}, {0, 30}, {40, 70}}},
      // c = min(100, 60) × 33 / 100 = 19; the inner lower-right entry is not inset.
      {"round rect",
       {0, 0, 100, 60},
       stRoundRect,
       4,
       false,
       33,
       {{0, 0}, {100, 60}, {19, 19}, {2, 2}, {100, 60}, {19, 19}}},
      // i = 1, j = 1 for width 3; mx = 40, my = 25 on 80 × 50.
      {"direct up", {0, 0, 80, 50}, stDirectUp, 3, false, 33, {{40, 0}, {80, 50}, {0, 50}, {40, 1}, {79, 49}, {2, 50}}},
      {"direct right",
       {0, 0, 80, 50},
       stDirectRight,
       3,
       false,
       33,
       {{0, 0}, {80, 25}, {0, 50}, {1, 1}, {79, 25}, {1, 49}}},
      {"direct down",
       {0, 0, 80, 50},
       stDirectDown,
       3,
       false,
       33,
       {{0, 0}, {80, 0}, {40, 50}, {1, 1}, {79, 1}, {40, 50}}},
      {"direct left",
       {0, 0, 80, 50},
       stDirectLeft,
       3,
       false,
       33,
       {{80, 0}, {0, 25}, {80, 50}, {79, 1}, {1, 25}, {79, 49}}},
      {"diamond",
       {0, 0, 80, 50},
       stDiamond,
       3,
       false,
       33,
       {{40, 0}, {80, 25}, {40, 50}, {0, 25}, {40, 1}, {79, 25}, {40, 49}, {1, 25}}},
      // SH = 60: k = 12, side vertices at 12 and 48.
      {"comb",
       {0, 0, 100, 60},
       stComb,
       1,
       false,
       33,
       {{50, 0},
        {100, 12},
        {100, 48},
        {50, 60},
        {0, 48},
        {0, 12},
        {50, 0},
        {100, 12},
        {100, 48},
        {50, 60},
        {0, 48},
        {0, 12}}},
      // 50 × 35 at SH = 35: k = Round(7) = 7.
      {"comb non-square",
       {0, 0, 50, 35},
       stComb,
       2,
       false,
       33,
       {{25, 0}, {50, 7}, {50, 28}, {25, 35}, {0, 28}, {0, 7}, {25, 1}, {50, 8}, {50, 29}, {25, 35}, {1, 29}, {1, 8}}},
      // a = Round(100 / 3.414) = 29, a2 = Round(41.01) = 41.
      {"octagon",
       {0, 0, 100, 100},
       stOctagon,
       1,
       false,
       33,
       {{29, 0},
        {70, 0},
        {100, 29},
        {100, 70},
        {70, 100},
        {29, 100},
        {0, 70},
        {0, 29},
        {29, 0},
        {70, 0},
        {100, 29},
        {100, 70},
        {70, 100},
        {29, 100},
        {0, 70},
        {0, 29}}},
      // 120 × 60: a = Round(35.15) = 35, a2 = Round(49.50) = 49 (49.497); b = Round(17.57) = 18, b2 = Round(25.46)
      // = 25.
      {"octagon non-square, bevel 2",
       {0, 0, 120, 60},
       stOctagon,
       2,
       false,
       33,
       {{35, 0},
        {84, 0},
        {120, 18},
        {120, 43},
        {84, 60},
        {35, 60},
        {0, 43},
        {0, 18},
        {36, 1},
        {85, 1},
        {120, 19},
        {120, 44},
        {85, 60},
        {36, 60},
        {1, 44},
        {1, 19}}},
      {"star", {0, 0, 100, 100}, stStar, 1, false, 33, {{50, 0},  {65, 38},  {100, 38}, {70, 60}, {85, 100},
                                                        {50, 75}, {15, 100}, {30, 60},  {0, 38},  {35, 38},
                                                        {50, 0},  {65, 38},  {100, 38}, {70, 60}, {85, 100},
                                                        {50, 75}, {15, 100}, {30, 60},  {0, 38},  {35, 38}}},
      // 10 × 50 with bevel 4 (i = 2, j = 1): 6.5 → 6, 3.5 → 4, 8.5 → 8, 1.5 → 2; 19 → 19, 37.5 → 38.
      // The left tip of the inner outline is inset by j, as it always was.
      {"star, ties to even", {0, 0, 10, 50}, stStar, 4, false, 33, {{5, 0},  {6, 19}, {10, 19}, {7, 30}, {8, 50},
                                                                    {5, 38}, {2, 50}, {3, 30},  {0, 19}, {4, 19},
                                                                    {5, 2},  {6, 19}, {9, 19},  {7, 30}, {8, 49},
                                                                    {5, 38}, {2, 49}, {3, 30},  {1, 19}, {4, 19}}},
  };
  for (const Row& row : rows) {
    const Points got = Calc(row.rect, row.shape, row.bevel, row.square, row.round_percent);
    EXPECT_EQ(Show(got), Show(row.expected)) << row.name;
  }
}

TEST(ShapeCalc, ShadowDepthShiftsTheShapeAndCarriesIntoTheInnerCorner) {
  TZLKShadow shadow;
  shadow.SetStyle(hssSolid);
  shadow.SetDepth(6);
  EXPECT_EQ(Show(Calc({0, 0, 100, 60}, stRectangle, 1, false, 33, &shadow)),
            Show(Points{{6, 6}, {100, 60}, {6, 6}, {100, 60}}));
  // c = min(94, 54) × 50 / 100 = 27; the inner corner adds the depth.
  EXPECT_EQ(Show(Calc({0, 0, 100, 60}, stRoundRect, 1, false, 50, &shadow)),
            Show(Points{{6, 6}, {100, 60}, {27, 27}, {6, 6}, {100, 60}, {33, 33}}));
  shadow.SetStyle(hssNone);
  EXPECT_EQ(Show(Calc({0, 0, 100, 60}, stRectangle, 1, false, 33, &shadow)),
            Show(Points{{0, 0}, {100, 60}, {0, 0}, {100, 60}}));
}

TEST(ShapeCalc, NoBevelCountsAsWidthOneAndARectangleElsewhereGivesTheSameOutline) {
  EXPECT_EQ(Show(Calc({0, 0, 80, 50}, stDirectUp, 9, false, 33, nullptr, nullptr, /*with_bevel=*/false)),
            Show(Points{{40, 0}, {80, 50}, {0, 50}, {40, 0}, {80, 50}, {0, 50}}));
  // The outline is relative to the rectangle's top-left.
  EXPECT_EQ(Show(Calc({300, 200, 400, 260}, stRectangle, 2)), Show(Points{{0, 0}, {100, 60}, {1, 1}, {100, 60}}));
  // A round percent above a byte is read as a byte: 289 → 33.
  EXPECT_EQ(Calc({0, 0, 100, 60}, stRoundRect, 1, false, 289)[2].x, 19);
}

TEST(ShapeCalc, DefaultTeethSetTheirHeightSilentlyAndGiveTwentySixEntries) {
  TZLKTeeth teeth;  // Count 10, tdRight, Offset, SetPerCount, Width 10
  int notified = 0;
  teeth.OnChange = [&notified](plat::TObject*) { ++notified; };
  const Points got = Calc({0, 0, 100, 60}, stEllipse, 0, false, 33, nullptr, &teeth);
  EXPECT_EQ(teeth.Height(), 3);
  EXPECT_EQ(notified, 0);
  ASSERT_EQ(got.size(), 26u) << Show(got);
  EXPECT_EQ(Show(Points(got.begin(), got.begin() + 7)),
            Show(Points{{99, 59}, {0, 59}, {0, 0}, {99, 0}, {99, 0}, {89, 3}, {99, 6}}));
  EXPECT_EQ(Show(Points(got.end() - 3, got.end())), Show(Points{{89, 57}, {99, 60}, {99, 60}}));
}

TEST(ShapeCalc, TeethAlongTheBottomWithoutOffsetOrPerCount) {
  TZLKTeeth teeth;
  teeth.SetDirection(tdDown);
  teeth.SetOffset(false);
  teeth.SetSetPerCount(false);
  teeth.SetWidth(25);
  teeth.SetHeight(4);
  // n = 2 × Round(100 / 25) = 8; depth f = Height = 4; e = (k + 1) mod 2.
  const Points got = Calc({0, 0, 100, 60}, stEllipse, 0, false, 33, nullptr, &teeth);
  ASSERT_EQ(got.size(), 4u + 9u + 1u) << Show(got);
  EXPECT_EQ(Show(Points(got.begin(), got.begin() + 6)),
            Show(Points{{99, 56}, {99, 0}, {0, 0}, {0, 56}, {0, 56}, {25, 60}}));
  // k = 7, 8 capped at R: (100, 60), then (100, 56); closing (100, 56).
  EXPECT_EQ(Show(Points(got.end() - 3, got.end())), Show(Points{{100, 60}, {100, 56}, {100, 56}}));
}

TEST(ShapeCalc, DegenerateTeethGiveThePlainOutline) {
  TZLKTeeth no_count;
  no_count.SetCount(0);
  TZLKTeeth no_width;
  no_width.SetDirection(tdUp);
  no_width.SetSetPerCount(false);
  no_width.SetWidth(0);
  TZLKTeeth tiny;  // 10 teeth on a 10-pixel side: tooth height Round(0.5) = 0
  struct Case {
    const char* name;
    TZLKTeeth* teeth;
    plat::RECT rect;
    Points expected;
  } cases[] = {
      {"count 0", &no_count, {0, 0, 100, 60}, {{99, 59}, {0, 59}, {0, 0}, {99, 0}, {99, 0}, {99, 60}}},
      {"width 0", &no_width, {0, 0, 100, 60}, {{99, 0}, {99, 59}, {0, 59}, {0, 0}, {0, 0}, {100, 0}}},
      {"tooth size 0", &tiny, {0, 0, 100, 10}, {{99, 9}, {0, 9}, {0, 0}, {99, 0}, {99, 0}, {99, 10}}},
  };
  for (const Case& c : cases) {
    const Points got = Calc(c.rect, stRectangle, 1, false, 33, nullptr, c.teeth);
    EXPECT_EQ(Show(got), Show(c.expected)) << c.name;
  }
}

}  // namespace
}  // namespace zlk
