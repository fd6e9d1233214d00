// The gradient box: where its 256 bands land for a short and a tall box in
// every direction, what gsNone leaves, the caption wrapped at the box's own
// width, the outline while designing, and OnPaint.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/grad_box.h"
#include "components_fixture.h"
#include "plat/testing/design_mode.h"

namespace components::test {
namespace {

using namespace plat;
using namespace plat::test;

using GradBoxTest = ComponentsTest;

TGradBox* MakeBox(TForm* form) {
  auto* box = new TGradBox(form);
  box->SetParent(form);
  return box;
}

TEST_F(GradBoxTest, TheBandsLandWhereTheStepsPutThem) {
  form_->SetBounds(0, 0, 600, 600);
  TGradBox* box = MakeBox(form_);
  // Red 255 to 0: entry i of the table is red 255 - i (reversed: i).
  box->SetTopColor(clRed);
  box->SetLastColor(clBlack);
  struct Sample {
    int at;    // row (or column) from the box's start
    int red;
  };
  struct Case {
    TGradStyle style;
    int length;  // height, or width across
    std::vector<Sample> samples;
  };
  // Band j starts at trunc((j - 1) * length / 255) and is trunc(length / 255 + 1)
  // long: 20 pixels take 1-pixel bands, 510 take 3-pixel bands; each pixel
  // shows the last band over it (the first pixel of a 20-pixel box: band 13).
  const Case kCases[] = {
      {gsTopBottom, 20, {{0, 242}, {1, 229}, {19, 0}}},
      {gsBottomTop, 20, {{0, 13}, {1, 26}, {19, 255}}},
      {gsLeftRight, 20, {{0, 242}, {19, 0}}},
      {gsRightLeft, 20, {{0, 13}, {19, 255}}},
      {gsTopBottom, 510, {{0, 254}, {1, 254}, {2, 253}, {3, 253}, {4, 252}, {508, 0}, {509, 0}}},
      {gsLeftRight, 510, {{0, 254}, {2, 253}, {509, 0}}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::to_string(static_cast<int>(c.style)) + " " + std::to_string(c.length));
    const bool is_vertical = c.style == gsTopBottom || c.style == gsBottomTop;
    box->SetGradStyle(c.style);
    box->SetBounds(10, 10, is_vertical ? 40 : c.length, is_vertical ? c.length : 40);
    const Image shot = Shot();
    for (const Sample& s : c.samples) {
      const int x = 10 + (is_vertical ? 20 : s.at);
      const int y = 10 + (is_vertical ? s.at : 20);
      EXPECT_EQ(shot.At(x, y), static_cast<uint32_t>(s.red) << 16) << "at " << s.at;
    }
  }
}

TEST_F(GradBoxTest, WithoutAGradientTheParentShowsUnderOutlineAndCaption) {
  form_->SetColor(clBlue);
  TGradBox* box = MakeBox(form_);
  box->SetBounds(10, 10, 100, 60);
  box->SetGradStyle(gsNone);
  box->SetDrawOutLine(true);
  box->SetOutLineColor(clRed);
  box->SetCaption("W");
  box->Font()->SetColor(clYellow);
  int paints = 0;
  box->OnPaint = [&](TObject* sender) {
    EXPECT_EQ(sender, box);
    ++paints;
  };
  const Image shot = Shot();
  EXPECT_EQ(shot.At(60, 50), 0x0000FFu);
  EXPECT_EQ(shot.At(10, 40), 0xFF0000u);   // the outline's left edge
  EXPECT_EQ(shot.At(109, 40), 0xFF0000u);  // and its right one
  EXPECT_TRUE(ColoursIn(shot, RECT{20, 20, 40, 40}).count(0xFFFF00)) << "the caption at (10, 10)";
  EXPECT_GT(paints, 0);
}

TEST_F(GradBoxTest, TheCaptionWrapsAtTheBoxsOwnWidth) {
  // Away from the form's origin: the caption's box still ends at the box's right edge.
  TGradBox* box = MakeBox(form_);
  box->SetBounds(200, 10, 60, 60);
  box->SetGradStyle(gsNone);
  box->SetCaptionLeft(0);
  box->SetCaptionTop(0);
  box->Font()->SetColor(clBlack);
  box->SetCaption("AAAA BBBB CCCC");  // 54 pixels to "BBBB", 84 in all
  const RECT ink = InkBox(Shot(), RECT{200, 10, 260, 70}, [](uint32_t c) { return c == 0; });
  EXPECT_GE(ink.bottom - 10, 14) << "a second line";
  EXPECT_LT(ink.bottom - 10, 27) << "no third";
}

TEST_F(GradBoxTest, ThreeDimensionalCaptionsLayTheirBackLayersFirst) {
  TGradBox* box = MakeBox(form_);
  box->SetBounds(10, 10, 100, 60);
  box->SetGradStyle(gsNone);
  box->SetCaption("W");
  box->Font()->SetColor(clBlack);
  box->SetFont3D(true);
  box->SetBackFont(clRed);
  const auto is_black = [](uint32_t c) { return c == 0; };
  const auto is_red = [](uint32_t c) { return c == 0xFF0000; };
  const RECT area{10, 10, 110, 70};
  struct Case {
    TFontStyle3D style;
    int depth;
    int reach;  // how far the red reaches past the face (negative: up and left)
  };
  const Case kCases[] = {{fsRaise3D, 3, -3}, {fsLow3D, 2, 2}, {fsLowShadow, 4, 4}, {fsRaiseShadow, 1, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    box->SetStyle3D(c.style);
    box->SetFontDepth(static_cast<uint8_t>(c.depth));
    const Image shot = Shot();
    const RECT face = InkBox(shot, area, is_black);
    const RECT back = InkBox(shot, area, is_red);
    if (c.reach < 0) {
      EXPECT_EQ(back.left - face.left, c.reach);
      EXPECT_EQ(back.top - face.top, c.reach);
    } else {
      EXPECT_EQ(back.right - face.right, c.reach);
      EXPECT_EQ(back.bottom - face.bottom, c.reach);
    }
  }
}

TEST_F(GradBoxTest, WhileDesigningTheOutlineIsAlwaysDrawn) {
  TGradBox* box = MakeBox(form_);
  box->SetBounds(10, 10, 100, 60);
  box->SetGradStyle(gsNone);
  box->SetOutLineColor(clRed);
  EXPECT_FALSE(ColoursIn(Shot(), RECT{10, 10, 110, 70}).count(0xFF0000));
  DesignMode::Set(*box, true);
  EXPECT_TRUE(ColoursIn(Shot(), RECT{10, 10, 110, 70}).count(0xFF0000));
}

}  // namespace
}  // namespace components::test
