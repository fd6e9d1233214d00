// The region description of a shaped window: regions built for each shape
// compared with regions of their hand-computed outlines, the shadow in the
// region and in paint, the user region by points and its stored form.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/forms.h"
#include "plat/forms/streams.h"
#include "plat/gdi.h"
#include "plat/testing/design_mode.h"
#include "plat/user.h"
#include "owned_region.h"
#include "toolkit_fixture.h"
#include "zlk/region.h"

namespace zlk::test {
namespace {

using plat::HRGN;
using plat::POINT;
using plat::RECT;

HRGN Union(HRGN a, HRGN b) {
  HRGN sum = plat::CreateRectRgn(0, 0, 0, 0);
  plat::CombineRgn(sum, a, b, plat::RGN_OR);
  return sum;
}

// Points as comparable pairs.
std::vector<std::pair<int, int>> Pairs(const std::vector<POINT>& points) {
  std::vector<std::pair<int, int>> pairs;
  for (const POINT& p : points) pairs.emplace_back(p.x, p.y);
  return pairs;
}

// A 60 x 60 true-colour bitmap, white all over, its brush solid white.
void WhiteCanvas(plat::TBitmap& bitmap) {
  bitmap.SetPixelFormat(plat::pf24bit);
  bitmap.SetSize(60, 60);
  bitmap.Canvas()->Brush()->SetStyle(plat::bsSolid);
  bitmap.Canvas()->Brush()->SetColor(plat::clWhite);
  bitmap.Canvas()->FillRect(RECT{0, 0, 60, 60});
}

class RegionTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new plat::TForm(plat::Application);
    form->SetBounds(50, 50, 200, 150);
    form->Show();
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  plat::TForm* form = nullptr;
};

TEST_F(RegionTest, BorderDefaultsSettersAndAssignNotify) {
  TZLKRegionBorder border;
  EXPECT_EQ(border.Style(), TZLKRegionBorderStyle::rbSingle);
  EXPECT_EQ(border.LightColor(), static_cast<plat::TColor>(0x80000014));
  EXPECT_EQ(border.ShadowColor(), static_cast<plat::TColor>(0x80000010));
  EXPECT_EQ(border.SingleColor(), static_cast<plat::TColor>(0));
  int changes = 0;
  border.OnChange = [&](plat::TObject*) { ++changes; };
  border.SetColor(TZLKRegionBorder::kSingleColor, 0x0000FF);
  border.SetColor(TZLKRegionBorder::kSingleColor, 0x0000FF);  // the same value: no change
  border.SetColor(7, 0x00FF00);                               // no such colour
  border.SetStyle(TZLKRegionBorderStyle::rbRaised);
  EXPECT_EQ(changes, 2);
  TZLKRegionBorder copy;
  copy.Assign(&border);
  EXPECT_EQ(copy.Style(), TZLKRegionBorderStyle::rbRaised);
  EXPECT_EQ(copy.SingleColor(), static_cast<plat::TColor>(0x0000FF));
  EXPECT_EQ(copy.LightColor(), border.LightColor());

  // The region hears of its border's changes.
  TZLKRegion region(nullptr);
  int region_changes = 0;
  region.OnChange = [&](plat::TObject*) { ++region_changes; };
  region.Border()->SetStyle(TZLKRegionBorderStyle::rbLowered);
  region.Shadow()->SetDepth(3);
  region.SetInteger(TZLKRegion::kRoundY, 8);
  EXPECT_EQ(region_changes, 3);
}

TEST_F(RegionTest, EachShapeBuildsItsOutline) {
  const RECT rect{0, 10, 100, 30};
  struct Case {
    const char* name;
    TZLKRegionShape shape;
    HRGN expected;
  };
  const Case cases[] = {
      {"rectangle", rsRect, plat::CreateRectRgn(0, 10, 100, 30)},
      {"round rectangle 20 x 20", rsRoundRect, plat::CreateRoundRectRgn(0, 10, 100, 30, 20, 20)},
      {"ellipse", rsElliptic, plat::CreateEllipticRgn(0, 10, 100, 30)},
      {"half round: the lower half", rsHalfRound, plat::CreateEllipticRgn(0, -10, 100, 30)},
      {"diamond", rsDiamond, ZLKCreateDiamondRgn(rect)},
      {"star", rsStar, ZLKCreateStarRgn(rect)},
      {"nose, size w/10", rsNoseRect, ZLKCreateNoseRectRgn(rect, 10, epLeftTop)},
      {"round nose", rsRoundNoseRect, ZLKCreateRoundNoseRectRgn(rect, 10, 20, epLeftTop, 20)},
      {"bubbles, size w/6", rsThinkBubble, ZLKCreateThinkBubbleRgn(rect, 16, 4, epLeftTop)},
      {"elliptic bubbles", rsEllipticThinkBubble, ZLKCreateEllipticThinkBubbleRgn(rect, 16, 4, epLeftTop)},
  };
  TZLKRegion region(form);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Region expected(c.expected);
    region.SetRegionShape(c.shape);
    region.CreateRegion(rect);
    EXPECT_TRUE(SameRegion(region.BuiltRegion(), expected.handle));
  }
  // The half round's lower part: the rectangle's bottom corners are out, the
  // middle of its bottom edge in.
  region.SetRegionShape(rsHalfRound);
  region.CreateRegion(rect);
  EXPECT_TRUE(plat::PtInRegion(region.BuiltRegion(), 50, 28));
  EXPECT_FALSE(plat::PtInRegion(region.BuiltRegion(), 2, 28));
  EXPECT_FALSE(plat::PtInRegion(region.BuiltRegion(), 98, 28));
  EXPECT_TRUE(plat::PtInRegion(region.BuiltRegion(), 2, 11));
}

TEST_F(RegionTest, OffsetMovesTheTopLeftAndTheShadowComesOffTheBottomRight) {
  TZLKRegion region(form);
  region.SetRegionShape(rsRect);
  region.SetRegionOffset(POINT{4, 6});
  region.CreateRegion(RECT{0, 0, 100, 80});
  Region moved = RectRegion(4, 6, 100, 80);
  EXPECT_TRUE(SameRegion(region.BuiltRegion(), moved.handle));

  region.SetRegionOffset(POINT{0, 0});
  region.Shadow()->SetStyle(hssSolid);
  region.Shadow()->SetDepth(5);
  region.CreateRegion(RECT{0, 0, 100, 80});
  Region body = RectRegion(0, 0, 95, 75);
  EXPECT_TRUE(SameRegion(region.BuiltRegion(), body.handle)) << "5 pixels smaller on the right and bottom";

  // The window gets the body and its copy moved by the depth.
  region.SetRegion();
  Region shadow = RectRegion(5, 5, 100, 80);
  Region both(Union(body.handle, shadow.handle));
  EXPECT_TRUE(SameRegion(region.RegionInUse(), both.handle));
  Region window(WindowRegionOf(form->Handle()));
  EXPECT_TRUE(SameRegion(window.handle, both.handle));
  EXPECT_NE(window.handle, region.RegionInUse()) << "the window has its own copy";

  // Switched off, the shadow stays out of the window region.
  region.SetShadowOff(true);
  region.SetRegion();
  EXPECT_TRUE(SameRegion(region.RegionInUse(), body.handle));

  region.FreeRegion();
  EXPECT_EQ(region.RegionInUse(), nullptr);
  EXPECT_EQ(Region(WindowRegionOf(form->Handle())).handle, nullptr) << "the window's region is gone";
}

TEST_F(RegionTest, UserRegionByPointsAndItsDesignTimeStandIn) {
  TZLKRegion region(form);
  region.SetRegionShape(rsUserRegion);
  region.CreateRegion(RECT{0, 0, 50, 50});
  EXPECT_EQ(region.BuiltRegion(), nullptr) << "no user region yet";

  // A triangle with a negative corner.
  const std::vector<POINT> triangle{{-10, 0}, {40, 0}, {15, 40}};
  region.SetUserPolygonRgn(triangle);
  EXPECT_EQ(region.Points()->Count(), 3);
  region.CreateRegion(RECT{0, 0, 50, 50});
  Region expected(plat::CreatePolygonRgn(triangle.data(), 3, plat::ALTERNATE));
  EXPECT_TRUE(SameRegion(region.BuiltRegion(), expected.handle));
  EXPECT_TRUE(plat::PtInRegion(region.BuiltRegion(), -5, 1));
  EXPECT_TRUE(plat::PtInRegion(region.BuiltRegion(), 15, 30));
  EXPECT_FALSE(plat::PtInRegion(region.BuiltRegion(), 35, 30));

  region.SetRegionShape(rsPointList);
  region.CreateRegion(RECT{0, 0, 50, 50});
  EXPECT_TRUE(SameRegion(region.BuiltRegion(), expected.handle));

  // While designing a user region stands in as the plain rectangle.
  plat::test::DesignMode::Set(*form, true);
  region.SetRegionShape(rsUserRegion);
  region.CreateRegion(RECT{0, 0, 50, 50});
  Region plain = RectRegion(0, 0, 50, 50);
  EXPECT_TRUE(SameRegion(region.BuiltRegion(), plain.handle));
  plat::test::DesignMode::Set(*form, false);
}

TEST_F(RegionTest, PointListShapeWithNoPointsKeepsTheUserRegion) {
  TZLKRegion region(form);
  Region square = RectRegion(5, 5, 25, 25);
  region.SetUserRgn(square.handle);
  ASSERT_FALSE(region.UserRegionData().empty());
  const std::vector<uint8_t> before = region.UserRegionData();
  region.SetRegionShape(rsPointList);
  EXPECT_EQ(region.UserRegionData(), before);
  region.CreateRegion(RECT{0, 0, 50, 50});
  EXPECT_TRUE(SameRegion(region.BuiltRegion(), square.handle));
}

TEST_F(RegionTest, StoredPointListReadsAgainWithoutDuplicatesAndKeepsNegativePoints) {
  TZLKRegion source(nullptr);
  const std::vector<POINT> points{{-70000, -3}, {100, -200}, {40000, 90}, {5, 70000}};
  source.SetUserPolygonRgn(points);
  ASSERT_TRUE(source.HasPointList());
  plat::TMemoryStream stream;
  source.WritePointList(stream);
  EXPECT_EQ(stream.Size(), 4 + 8 * 4) << "a count, then x and y of each point";

  TZLKRegion target(nullptr);
  for (int round = 0; round < 2; ++round) {
    stream.SetPosition(0);
    target.ReadPointList(stream);
  }
  EXPECT_EQ(Pairs(target.Points()->Points()), Pairs(points)) << "read twice, still four points, whole 32-bit values";
  EXPECT_EQ(target.UserRegionData(), source.UserRegionData());

  TZLKRegion empty(nullptr);
  EXPECT_FALSE(empty.HasPointList());
}

TEST_F(RegionTest, ADamagedPointListIsRefusedAndChangesNothing) {
  TZLKRegion region(nullptr);
  region.SetUserPolygonRgn({{0, 0}, {10, 0}, {0, 10}});
  const auto kept = Pairs(region.Points()->Points());
  struct Case {
    const char* name;
    std::vector<int32_t> integers;
  };
  const Case cases[] = {
      {"an odd count", {3, 1, 2, 3}},
      {"a negative count", {-2}},
      {"more than the stream holds", {6, 1, 2, 3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::TMemoryStream stream;
    stream.WriteBuffer(c.integers.data(), static_cast<int64_t>(c.integers.size() * 4));
    stream.SetPosition(0);
    EXPECT_THROW(region.ReadPointList(stream), plat::EReadError);
    EXPECT_EQ(Pairs(region.Points()->Points()), kept);
  }
}

TEST_F(RegionTest, AssignCopiesEverySettingAndTheUserRegion) {
  TZLKRegion source(nullptr);
  source.SetRegionShape(rsComb);
  source.SetInteger(TZLKRegion::kRoundX, 7);
  source.SetNosePos(epBottomRight);
  source.SetBubbleCount(0);
  EXPECT_EQ(source.BubbleCount(), 1) << "a trail has one bubble at least";
  source.Shadow()->SetStyle(hssTracing);
  source.Border()->SetStyle(TZLKRegionBorderStyle::rbRaisedpsb);
  source.SetUserPolygonRgn({{0, 0}, {30, 0}, {0, 30}});
  TZLKRegion copy(nullptr);
  int changes = 0;
  copy.OnChange = [&](plat::TObject*) { ++changes; };
  copy.Assign(&source);
  EXPECT_EQ(changes, 1);
  EXPECT_EQ(copy.Shape(), rsComb);
  EXPECT_EQ(copy.RoundX(), 7);
  EXPECT_EQ(copy.ExtPos(), epBottomRight);
  EXPECT_EQ(copy.BubbleCount(), 1);
  EXPECT_EQ(copy.Shadow()->Style(), hssTracing);
  EXPECT_EQ(copy.Border()->Style(), TZLKRegionBorderStyle::rbRaisedpsb);
  EXPECT_EQ(copy.Points()->Count(), 3);
  EXPECT_EQ(copy.UserRegionData(), source.UserRegionData());
}

TEST_F(RegionTest, ShadowPaintsBesideTheShapeOnly) {
  plat::TBitmap bitmap;
  WhiteCanvas(bitmap);
  TZLKRegion region(nullptr);
  region.SetRegionShape(rsRect);
  region.Shadow()->SetStyle(hssSolid);
  region.Shadow()->SetColor(0x0000FF);
  region.Shadow()->SetDepth(5);
  region.DrawShadow(bitmap.Canvas(), RECT{10, 10, 50, 50});
  // The body (10, 10, 45, 45), its shadow to (50, 50).
  EXPECT_EQ(bitmap.Canvas()->Pixels(47, 30), static_cast<plat::TColor>(0x0000FF)) << "right of the body";
  EXPECT_EQ(bitmap.Canvas()->Pixels(30, 47), static_cast<plat::TColor>(0x0000FF)) << "below the body";
  EXPECT_EQ(bitmap.Canvas()->Pixels(30, 30), plat::clWhite) << "the body itself";
  EXPECT_EQ(bitmap.Canvas()->Pixels(12, 47), plat::clWhite) << "left of the shadow";
  EXPECT_EQ(bitmap.Canvas()->Pixels(47, 12), plat::clWhite) << "above the shadow";
  EXPECT_EQ(bitmap.Canvas()->Pen()->Mode(), plat::pmCopy);
  EXPECT_EQ(bitmap.Canvas()->Brush()->Style(), plat::bsClear);

  // The tracing shadow masks the checker onto what lies below: on white the
  // checker's own two colours, on black black.
  region.Shadow()->SetStyle(hssTracing);
  WhiteCanvas(bitmap);
  bitmap.Canvas()->Brush()->SetColor(plat::clBlack);
  bitmap.Canvas()->FillRect(RECT{45, 0, 60, 60});
  region.DrawShadow(bitmap.Canvas(), RECT{10, 10, 50, 50});
  const plat::TColor a = bitmap.Canvas()->Pixels(30, 46);
  const plat::TColor b = bitmap.Canvas()->Pixels(31, 46);
  EXPECT_NE(a, b) << "a checker";
  EXPECT_TRUE((a == plat::clWhite && b == 0x0000FF) || (a == 0x0000FF && b == plat::clWhite));
  EXPECT_EQ(bitmap.Canvas()->Pixels(47, 30), plat::clBlack);
  EXPECT_EQ(bitmap.Canvas()->Pixels(48, 30), plat::clBlack);
}

TEST_F(RegionTest, PaintingFramesTheBodyBesideItsShadow) {
  plat::TBitmap bitmap;
  WhiteCanvas(bitmap);
  TZLKRegion region(nullptr);
  region.SetRegionShape(rsRect);
  region.Border()->SetColor(TZLKRegionBorder::kSingleColor, 0x0000FF);
  region.Shadow()->SetStyle(hssSolid);
  region.Shadow()->SetColor(0x00FF00);
  region.Shadow()->SetDepth(5);
  region.PaintRegionShape(bitmap.Canvas(), RECT{10, 10, 50, 50});
  // The body (10, 10, 45, 45) framed inside its edge; its shadow to (50, 50).
  EXPECT_EQ(bitmap.Canvas()->Pixels(10, 30), static_cast<plat::TColor>(0x0000FF)) << "left edge";
  EXPECT_EQ(bitmap.Canvas()->Pixels(44, 30), static_cast<plat::TColor>(0x0000FF)) << "right edge";
  EXPECT_EQ(bitmap.Canvas()->Pixels(30, 44), static_cast<plat::TColor>(0x0000FF)) << "bottom edge";
  EXPECT_EQ(bitmap.Canvas()->Pixels(47, 30), static_cast<plat::TColor>(0x00FF00)) << "the shadow";
  EXPECT_EQ(bitmap.Canvas()->Pixels(30, 30), plat::clWhite) << "inside, nothing";

  // Shapes without an outline of their own draw no frame.
  WhiteCanvas(bitmap);  // painting left the brush clear
  region.Shadow()->SetStyle(hssNone);
  region.SetUserRgn(Region(plat::CreateRectRgn(10, 10, 50, 50)).handle);
  region.SetRegionShape(rsUserRegion);
  region.PaintRegionShape(bitmap.Canvas(), RECT{10, 10, 50, 50});
  EXPECT_EQ(bitmap.Canvas()->Pixels(10, 30), plat::clWhite);
}

}  // namespace
}  // namespace zlk::test
