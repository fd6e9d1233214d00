// The rotated 3D label: the caption turned about the label's centre at the
// four quarter turns, the angles it refuses (and the message a raster font
// gets), the 3D copies, the texture, the lowered style, and two labels
// sharing the one off-screen surface.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/dxf_label.h"
#include "components_fixture.h"
#include "plat/testing/pixels.h"

namespace components::test {
namespace {

using namespace plat;
using namespace plat::test;

using DxfLabelTest = ComponentsTest;

bool IsBlack(uint32_t rgb) { return rgb == 0x000000; }

TdxfLabel* MakeLabel(TForm* form, const RECT& bounds, const std::string& caption) {
  auto* label = new TdxfLabel(form);
  label->SetParent(form);
  label->SetBounds(bounds.left, bounds.top, bounds.right - bounds.left, bounds.bottom - bounds.top);
  label->SetColor(clWhite);
  label->Font()->SetColor(clBlack);
  label->SetCaption(caption);
  return label;
}

// `box` relative to `centre`, turned `quarters` quarter circles counter-clockwise.
RECT Turn(const RECT& box, POINT centre, int quarters) {
  RECT r{box.left - centre.x, box.top - centre.y, box.right - centre.x, box.bottom - centre.y};
  for (int i = 0; i < quarters; ++i) r = RECT{r.top, -r.right, r.bottom, -r.left};  // (x, y) -> (y, -x)
  return RECT{r.left + centre.x, r.top + centre.y, r.right + centre.x, r.bottom + centre.y};
}

void ExpectNear(const RECT& actual, const RECT& expected) {
  EXPECT_NEAR(actual.left, expected.left, 1);
  EXPECT_NEAR(actual.top, expected.top, 1);
  EXPECT_NEAR(actual.right, expected.right, 1);
  EXPECT_NEAR(actual.bottom, expected.bottom, 1);
}

TEST_F(DxfLabelTest, TheCaptionTurnsAboutTheLabelsCentre) {
  // A leading ideographic space makes the caption lopsided, so a turn the
  // wrong way would show.
  const RECT area{10, 10, 92, 92};
  TdxfLabel* label = MakeLabel(form_, area, "\u3000スキャナ");
  const POINT centre{51, 51};
  const RECT level = InkBox(Shot(), area, IsBlack);
  ASSERT_LT(level.left, level.right);
  EXPECT_GT(level.left - area.left, area.right - level.right) << "the blank comes first";
  for (const int quarters : {1, 2, 3}) {
    SCOPED_TRACE(quarters * 90);
    label->SetAngle(quarters * 90);
    ExpectNear(InkBox(Shot(), area, IsBlack), Turn(level, centre, quarters));
  }
  // The same at 90 in a narrow label: upwards, on the label's own centre.
  const RECT narrow_area{150, 10, 170, 92};
  TdxfLabel* narrow = MakeLabel(form_, narrow_area, "\u3000スキャナ");
  narrow->SetAngle(90);
  const RECT turned = Turn(level, centre, 1);
  ExpectNear(InkBox(Shot(), narrow_area, IsBlack), RECT{turned.left + 109, turned.top, turned.right + 109, turned.bottom});
}

TEST_F(DxfLabelTest, AnglesOutsideTheRangeAndRasterFontsAreRefused) {
  TdxfLabel* label = MakeLabel(form_, RECT{10, 10, 60, 60}, "A");
  label->SetAngle(45);
  for (const int angle : {400, -10, 361}) {
    label->SetAngle(angle);
    EXPECT_EQ(label->Angle(), 45) << angle;
  }
  label->SetAngle(360);
  EXPECT_EQ(label->Angle(), 360);
  label->SetAngle(0);
  label->Font()->SetName("PlatTest Raster");
  ClearJournal();
  label->SetAngle(90);
  EXPECT_EQ(label->Angle(), 0);
  EXPECT_TRUE(IsJournalled(JournalEntry{"beep", "16"}));
  const std::vector<std::string> boxes = JournalOf("message-box");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].find(kAngleNeedsTrueType), std::string::npos) << boxes[0];
}

TEST_F(DxfLabelTest, TheEffectDrawsItsCopiesBehindTheFace) {
  const RECT area{10, 10, 110, 60};
  TdxfLabel* label = MakeLabel(form_, area, "AB");
  label->Effect3D()->SetShadowedColor(clRed);
  const RECT face = InkBox(Shot(), area, IsBlack);
  const auto is_red = [](uint32_t c) { return c == 0xFF0000; };
  struct Case {
    TdxfEffectStyle style;
    TdxfOrientation orientation;
    int depth;
    POINT reach;  // how far the red reaches past the face, right and down
  };
  const Case kCases[] = {
      {dxfExtrude, dxfRightBottom, 3, {3, 3}},
      {dxfCool, dxfRight, 2, {2, 0}},
      {dxfExtrude, dxfRightBottom, 0, {0, 0}},  // no depth, no copy
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.depth);
    label->Effect3D()->SetStyle(c.style);
    label->Effect3D()->SetOrientation(c.orientation);
    label->Effect3D()->SetDepth(static_cast<uint16_t>(c.depth));
    const Image shot = Shot();
    const RECT red = InkBox(shot, area, is_red);
    if (c.depth == 0) {
      EXPECT_EQ(red.right, 0);
      continue;
    }
    EXPECT_EQ(red.right - face.right, c.reach.x);
    EXPECT_EQ(red.bottom - face.bottom, c.reach.y);
    EXPECT_EQ(InkBox(shot, area, IsBlack).left, face.left) << "the face stays on top";
  }
  // The shaded extrusion fades from the shadow colour towards the background.
  label->Effect3D()->SetStyle(dxfFun);
  label->Effect3D()->SetDepth(3);
  const std::set<uint32_t> colours = ColoursIn(Shot(), area);
  EXPECT_TRUE(colours.count(0xFF0000));  // the nearest copy
  EXPECT_TRUE(colours.count(0xFFAAAA));  // the farthest: red two thirds of the way to white
}

TEST_F(DxfLabelTest, AGlyphFillsTheLettersOfAScalableFontOnly) {
  const RECT area{10, 10, 110, 60};
  TdxfLabel* label = MakeLabel(form_, area, "ABC");
  TBitmap texture;
  texture.SetSize(4, 4);
  texture.Canvas()->Brush()->SetColor(clBlue);
  texture.Canvas()->FillRect(RECT{0, 0, 4, 4});
  label->SetGlyph(&texture);
  std::set<uint32_t> colours = ColoursIn(Shot(), area);
  EXPECT_TRUE(colours.count(0x0000FF));
  EXPECT_FALSE(colours.count(0x000000));
  label->Font()->SetName("PlatTest Raster");
  colours = ColoursIn(Shot(), area);
  EXPECT_FALSE(colours.count(0x0000FF));
  EXPECT_TRUE(colours.count(0x000000));
}

TEST_F(DxfLabelTest, TheLoweredStyleFollowsTheParentsColourFromTheMomentItIsSet) {
  form_->SetColor(clYellow);
  TdxfLabel* label = MakeLabel(form_, RECT{10, 10, 110, 60}, "AB");
  label->SetStyle(dxfLowered);
  EXPECT_TRUE(label->ParentColor());
  EXPECT_EQ(label->Color(), clYellow);
  // Painting changes no property.
  label->SetParentColor(false);
  label->SetColor(clWhite);
  Shot();
  EXPECT_FALSE(label->ParentColor());
  EXPECT_EQ(label->Color(), clWhite);
}

TEST_F(DxfLabelTest, LabelsOfDifferentSizesShareTheSurface) {
  TdxfLabel* large = MakeLabel(form_, RECT{10, 10, 210, 70}, "Large");
  large->SetColor(clRed);
  TdxfLabel* small = MakeLabel(form_, RECT{10, 100, 50, 120}, "");
  small->SetColor(clYellow);
  const Image shot = Shot();
  EXPECT_EQ(ColoursIn(shot, RECT{10, 100, 50, 120}), std::set<uint32_t>{0xFFFF00});
  EXPECT_EQ(shot.At(200, 65), 0xFF0000u);
  EXPECT_GE(Dxfres::DrawBmp()->Width(), 200);
  EXPECT_GE(Dxfres::DrawBmp()->Height(), 60);
  // A transparent label leaves the form showing where it draws nothing.
  small->SetTransparent(true);
  EXPECT_EQ(ColoursIn(Shot(), RECT{10, 100, 50, 120}), std::set<uint32_t>{0xFFFFFF});
}

TEST_F(DxfLabelTest, TheResourcesAreHeldWhileTheLibraryRuns) {
  ASSERT_NE(Dxfres::ImageList(), nullptr);
  EXPECT_EQ(Dxfres::ImageList()->Count(), 2);
  EXPECT_FALSE(Dxfres::CBBmp()->Empty());
  components::Init();  // nested: the same objects
  TBitmap* surface = Dxfres::DrawBmp();
  components::Shutdown();
  EXPECT_EQ(Dxfres::DrawBmp(), surface);
}

}  // namespace
}  // namespace components::test
