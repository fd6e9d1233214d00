// Painting shapes on small bitmaps: the given outline comes back unchanged,
// a shape away from the origin gives the same pixels shifted, the shadow,
// the bevel's colours and the picture land where the shape says.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "toolkit_fixture.h"
#include "zlk/point_list.h"
#include "zlk/shape_geometry.h"

namespace zlk::test {
namespace {

constexpr plat::TColor kBack = 0x808080;
constexpr plat::TColor kFill = 0xFFFFFF;
constexpr plat::TColor kShadow = 0x0000FF;  // red
constexpr plat::TColor kLight = 0x00FFFF;   // yellow
constexpr plat::TColor kDark = 0x800000;    // navy
constexpr plat::TColor kPicture = 0x00FF00;

using ShapeDrawTest = ToolkitTest;

std::unique_ptr<plat::TBitmap> Canvas(int width, int height) {
  auto bitmap = std::make_unique<plat::TBitmap>();
  bitmap->SetPixelFormat(plat::TPixelFormat::pf24bit);
  bitmap->SetSize(width, height);
  bitmap->Canvas()->Brush()->SetColor(kBack);
  bitmap->Canvas()->FillRect(plat::RECT{0, 0, width, height});
  return bitmap;
}

struct ShapeArgs {
  TZLKShapeType shape = stRectangle;
  TZLKSimpleBevel bevel;
  TZLKShadow shadow;
  plat::TBrush brush;
  TZLKTeeth* teeth = nullptr;
  plat::TBitmap* picture = nullptr;
  bool with_bevel = true;
  ShapeArgs() {
    shadow.SetStyle(hssNone);
    brush.SetColor(kFill);
    bevel.SetLightColor(kLight);
    bevel.SetShadowColor(kDark);
  }
  void Draw(plat::TCanvas* canvas, const plat::RECT& rect, TZLKPointList* list = nullptr) {
    ZLKShapeDraw(rect, canvas, shape, teeth, list, false, &brush, 33, with_bevel ? &bevel : nullptr, &shadow, picture,
                 0xFF00FF, 0x000000);
  }
};

std::unique_ptr<plat::TBitmap> Picture(int width, int height) {
  auto picture = Canvas(width, height);
  picture->Canvas()->Brush()->SetColor(kPicture);
  picture->Canvas()->FillRect(plat::RECT{0, 0, width, height});
  return picture;
}

// Draws at the origin and at (dx, dy) and compares every pixel.
std::string FirstShiftedDifference(ShapeArgs& setup, int width, int height, int dx, int dy) {
  auto at_origin = Canvas(width + dx, height + dy);
  auto elsewhere = Canvas(width + dx, height + dy);
  setup.Draw(at_origin->Canvas(), plat::RECT{0, 0, width, height});
  setup.Draw(elsewhere->Canvas(), plat::RECT{dx, dy, dx + width, dy + height});
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      if (at_origin->Canvas()->Pixels(x, y) != elsewhere->Canvas()->Pixels(x + dx, y + dy))
        return "(" + std::to_string(x) + "," + std::to_string(y) + ")";
  return "";
}

TEST_F(ShapeDrawTest, AShapeAwayFromTheOriginGivesTheSamePixelsShifted) {
  TZLKTeeth teeth;
  auto picture = Picture(40, 30);
  const struct Case {
    const char* name;
    TZLKShapeType shape;
    TZLKSimpleBevelStyle style;
    bool teeth;
    bool picture;
  } cases[] = {
      {"diamond inset", stDiamond, sbInset, false, false},   {"round rect offset", stRoundRect, sbOffset, false, false},
      {"star normal", stStar, sbNormal, false, false},       {"teeth", stRectangle, sbNormal, true, false},
      {"ellipse picture", stEllipse, sbNormal, false, true}, {"octagon inset", stOctagon, sbInset, false, false},
  };
  for (const Case& c : cases) {
    ShapeArgs setup;
    setup.shape = c.shape;
    setup.bevel.SetStyle(c.style);
    setup.shadow.SetStyle(hssSolid);
    setup.shadow.SetColor(kShadow);
    setup.shadow.SetDepth(3);
    if (c.teeth) setup.teeth = &teeth;
    if (c.picture) setup.picture = picture.get();
    EXPECT_EQ(FirstShiftedDifference(setup, 40, 30, 17, 11), "") << c.name;
  }
}

TEST_F(ShapeDrawTest, AGivenOutlineHoldsItsEntriesAgainAfterDrawing) {
  for (const TZLKShapeType shape : {stRoundRect, stStar, stEllipse}) {
    ShapeArgs setup;
    setup.shape = shape;
    setup.shadow.SetStyle(hssSolid);
    setup.shadow.SetDepth(4);
    TZLKPointList list;
    const plat::RECT rect{5, 7, 45, 37};
    ZLKShapeCalc(rect, shape, nullptr, false, &setup.brush, 33, &setup.bevel, &setup.shadow, &list);
    const std::vector<plat::POINT> before = list.Points();
    auto bitmap = Canvas(50, 40);
    setup.Draw(bitmap->Canvas(), rect, &list);
    ASSERT_EQ(list.Count(), static_cast<int>(before.size()));
    for (size_t k = 0; k < before.size(); ++k) {
      EXPECT_EQ(list.GetPoint(static_cast<int>(k)).x, before[k].x) << k;
      EXPECT_EQ(list.GetPoint(static_cast<int>(k)).y, before[k].y) << k;
    }
  }
}

TEST_F(ShapeDrawTest, ASolidShadowLiesBelowAndRightOfTheShape) {
  ShapeArgs setup;
  setup.shadow.SetStyle(hssSolid);
  setup.shadow.SetColor(kShadow);
  setup.shadow.SetDepth(6);
  setup.bevel.SetWidth(1);
  auto bitmap = Canvas(100, 60);
  setup.Draw(bitmap->Canvas(), plat::RECT{0, 0, 100, 60});
  plat::TCanvas* canvas = bitmap->Canvas();
  // The shape at (0, 0, 94, 54), its shadow at (6, 6, 100, 60).
  EXPECT_EQ(canvas->Pixels(0, 0), 0x000000);  // outline
  EXPECT_EQ(canvas->Pixels(50, 30), kFill);
  EXPECT_EQ(canvas->Pixels(97, 57), kShadow);
  EXPECT_EQ(canvas->Pixels(97, 3), kBack);
  EXPECT_EQ(canvas->Pixels(3, 57), kBack);
}

TEST_F(ShapeDrawTest, InsetAndOffsetBevelsShadeTheTopLeftEdgeOppositely) {
  for (const auto& [style, expected] : {std::pair{sbInset, kDark}, std::pair{sbOffset, kLight}}) {
    ShapeArgs setup;
    setup.bevel.SetWidth(2);
    setup.bevel.SetStyle(style);
    auto bitmap = Canvas(60, 40);
    setup.Draw(bitmap->Canvas(), plat::RECT{0, 0, 60, 40});
    EXPECT_EQ(bitmap->Canvas()->Pixels(1, 20), expected);
    EXPECT_EQ(bitmap->Canvas()->Pixels(30, 1), expected);
    EXPECT_EQ(bitmap->Canvas()->Pixels(30, 20), kFill);
  }
}

TEST_F(ShapeDrawTest, WithoutABevelTheOutlineIsOneBlackPixelAndWidthZeroDrawsNone) {
  ShapeArgs explicit_bevel;
  explicit_bevel.bevel.SetWidth(1);
  explicit_bevel.bevel.SetColor(0x000000);
  ShapeArgs no_bevel;
  no_bevel.with_bevel = false;
  auto a = Canvas(50, 30);
  auto b = Canvas(50, 30);
  explicit_bevel.Draw(a->Canvas(), plat::RECT{0, 0, 50, 30});
  no_bevel.Draw(b->Canvas(), plat::RECT{0, 0, 50, 30});
  for (int y = 0; y < 30; ++y)
    for (int x = 0; x < 50; ++x) ASSERT_EQ(a->Canvas()->Pixels(x, y), b->Canvas()->Pixels(x, y)) << x << "," << y;
  EXPECT_EQ(b->Canvas()->Pixels(0, 0), 0x000000);

  ShapeArgs no_width;
  no_width.bevel.SetWidth(0);
  no_width.bevel.SetStyle(sbInset);
  auto c = Canvas(50, 30);
  no_width.Draw(c->Canvas(), plat::RECT{0, 0, 50, 30});
  EXPECT_EQ(c->Canvas()->Pixels(0, 0), kFill);
  EXPECT_EQ(c->Canvas()->Pixels(0, 15), kFill);
}

// Two outline entries are not inset like their neighbours: the star's left
// tip sits at L + j (every other left entry at L + i) and the round
// rectangle's inner corner at (R, B). A pen wider than one pixel is centred
// on the outline (an even width on the corner below right of the point), so
// each shows in one pixel at the shape's edge.
TEST_F(ShapeDrawTest, TheStarsLeftTipAndTheRoundRectsFarCornerAreNotInset) {
  constexpr plat::TColor kPen = 0x000000;
  struct Sample {
    int x, y;
    plat::TColor color;
  };
  const struct Case {
    const char* name;
    TZLKShapeType shape;
    int bevel_width;
    plat::RECT rect;
    std::vector<Sample> samples;
  } cases[] = {
      // Star, bevel 2: i = 1, j = 0, Y(0.38) = 10 + 15. Left tip (10 + 0, 25):
      // the 2-pixel pen round (11, 26) covers (10, 25); inset by i it would
      // lie round (12, 26), 1.58 away. The top tip (30, 10 + 1) lies round
      // (31, 12), which leaves (30, 10) bare.
      {"star", stStar, 2, {10, 10, 50, 50}, {{10, 25, kPen}, {9, 25, kBack}, {30, 10, kBack}, {30, 11, kPen}}},
      // Round rectangle, bevel 3: i = j = 1, so the inner figure is
      // (11, 11, 50, 40); the 3-pixel pen reaches one pixel beyond it on
      // every side: columns 10-12 and 48-50, rows 10-12 and 38-40. Inset by
      // j the right ring would be 47-49.
      {"round rect", stRoundRect, 3, {10, 10, 50, 40},
       {{10, 25, kPen}, {9, 25, kBack}, {47, 25, kFill}, {50, 25, kPen}, {51, 25, kBack}, {30, 40, kPen},
        {30, 41, kBack}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ShapeArgs setup;
    setup.shape = c.shape;
    setup.bevel.SetWidth(c.bevel_width);
    setup.bevel.SetColor(kPen);
    auto bitmap = Canvas(60, 60);
    setup.Draw(bitmap->Canvas(), c.rect);
    for (const Sample& s : c.samples) EXPECT_EQ(bitmap->Canvas()->Pixels(s.x, s.y), s.color) << s.x << "," << s.y;
  }
}

TEST_F(ShapeDrawTest, APictureShowsOnlyInsideTheShape) {
  auto picture = Picture(40, 40);
  ShapeArgs setup;
  setup.shape = stEllipse;
  setup.picture = picture.get();
  auto bitmap = Canvas(40, 40);
  setup.Draw(bitmap->Canvas(), plat::RECT{0, 0, 40, 40});
  EXPECT_EQ(bitmap->Canvas()->Pixels(20, 20), kPicture);
  EXPECT_EQ(bitmap->Canvas()->Pixels(1, 1), kBack);
  EXPECT_EQ(bitmap->Canvas()->Pixels(38, 38), kBack);
}

}  // namespace
}  // namespace zlk::test
