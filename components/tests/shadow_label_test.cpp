// The shadow label: the gradient fills by the pixel, the character colours
// of the two- and three-colour gradients with the double-width split, the
// vertical placement, and what a transparent or disabled label draws.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/shadow_label.h"
#include "components_fixture.h"
#include "plat/forms/bitmap.h"
#include "plat/testing/pixels.h"

namespace components::test {
namespace {

using namespace plat;
using namespace plat::test;

using ShadowLabelTest = ComponentsTest;

// Pixel (x, y) of a 24-bit bitmap as 0xRRGGBB.
uint32_t BitmapPixel(TBitmap& bitmap, int x, int y) {
  const uint8_t* pixel = bitmap.ScanLine(y) + x * 3;
  return uint32_t{pixel[2]} << 16 | uint32_t{pixel[1]} << 8 | pixel[0];
}

TEST_F(ShadowLabelTest, GradBitmapRunsFromTheFirstColourToTheSecond) {
  // From RGB(0, 100, 255) to RGB(255, 0, 5); components truncated.
  const TColor from = 0xFF6400;
  const TColor to = 0x0500FF;
  struct Sample {
    int along;
    uint32_t rgb;
  };
  struct Case {
    int length;
    std::vector<Sample> samples;
  };
  const Case kCases[] = {
      {1, {{0, 0x0064FF}}},
      {2, {{0, 0x0064FF}, {1, 0xFF0005}}},
      // 255 steps: i, 100 - 100 i / 255, 255 - 250 i / 255, all truncated.
      {256, {{0, 0x0064FF}, {1, 0x0163FE}, {128, 0x803181}, {254, 0xFE0005}, {255, 0xFF0005}}},
  };
  for (const bool is_vertical : {false, true}) {
    for (const Case& c : kCases) {
      SCOPED_TRACE(std::to_string(c.length) + (is_vertical ? " down" : " across"));
      TBitmap bitmap;
      bitmap.SetPixelFormat(pf24bit);
      if (is_vertical) {
        bitmap.SetSize(3, c.length);
      } else {
        bitmap.SetSize(c.length, 3);
      }
      GradBitmap(&bitmap, from, to, is_vertical);
      for (const Sample& s : c.samples) {
        for (int across = 0; across < 3; ++across) {
          const int x = is_vertical ? across : s.along;
          const int y = is_vertical ? s.along : across;
          EXPECT_EQ(BitmapPixel(bitmap, x, y), s.rgb) << x << "," << y;
        }
      }
    }
  }
  TBitmap empty;
  GradBitmap(&empty, from, to, true);  // nothing to fill
  EXPECT_TRUE(empty.Empty());
}

// A label for character colours: no copies, black text on white, the
// built-in face at 13 pixels a line, narrow characters 6 wide, wide ones 13.
TShadowLabel* MakeGradientLabel(TForm* form, const std::string& caption, TTextGradation gradation) {
  auto* label = new TShadowLabel(form);
  label->SetParent(form);
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 120, 41);
  label->SetColor(clWhite);
  label->Font()->SetColor(clBlack);
  label->SetCaption(caption);
  label->Shadow()->SetVisible(false);
  label->Highlight()->SetVisible(false);
  label->SetTextGradation(gradation);
  label->SetTextMidColor(0x0000C8);        // RGB(200, 0, 0)
  label->SetTextGradationColor(0x00C8C8);  // RGB(200, 200, 0)
  return label;
}

TEST_F(ShadowLabelTest, CharactersTakeTheirGradientColoursAndWideOnesStayWhole) {
  constexpr uint32_t kBlack = 0x000000;
  constexpr uint32_t kMid = 0xC80000;
  constexpr uint32_t kEnd = 0xC8C800;
  struct Cell {
    int width;
    uint32_t colour;
  };
  struct Case {
    const char* caption;
    TTextGradation gradation;
    std::vector<Cell> cells;
  };
  const Case kCases[] = {
      // Five narrow: two to the middle colour, three on to the end.
      {"ABCDE", tg3Colors, {{6, kBlack}, {6, kMid}, {6, kMid}, {6, 0xC86400}, {6, kEnd}}},
      // Three wide (six cells): the middle falls on the second's first half,
      // so the second goes with the first; the last alone is all end colour.
      {"ＡＢＣ", tg3Colors, {{13, kBlack}, {13, kMid}, {13, kEnd}}},
      {"ｽｷｬﾝ", tg3Colors, {{6, kBlack}, {6, kMid}, {6, kMid}, {6, kEnd}}},
      {"AあB", tg3Colors, {{6, kBlack}, {13, kMid}, {6, kEnd}}},
      {"AB", tg3Colors, {{6, kBlack}, {6, kEnd}}},       // two characters: one run
      {"ABC", tg2Colors, {{6, kBlack}, {6, 0x646400}, {6, kEnd}}},
      {"A", tg2Colors, {{6, kBlack}}},                    // one character: the text colour
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.caption);
    TShadowLabel* label = MakeGradientLabel(form_, c.caption, c.gradation);
    const Image shot = Shot();
    int left = 10;
    for (const Cell& cell : c.cells) {
      std::set<uint32_t> ink = ColoursIn(shot, RECT{left, 10, left + cell.width, 51});
      ink.erase(0xFFFFFF);
      EXPECT_EQ(ink, std::set<uint32_t>{cell.colour}) << "cell at " << left;
      left += cell.width;
    }
    EXPECT_EQ(ColoursIn(shot, RECT{left, 10, 130, 51}), std::set<uint32_t>{0xFFFFFF});
    delete label;
  }
}

// The gradient's characters sit on their shadow copy wherever the caption
// is aligned: the label draws one caption, in the place of its plain text.
TEST_F(ShadowLabelTest, GradientCharactersFollowTheAlignment) {
  for (const TAlignment alignment : {taLeftJustify, taCenter, taRightJustify}) {
    SCOPED_TRACE(static_cast<int>(alignment));
    TShadowLabel* label = MakeGradientLabel(form_, "ABCD", tgNone);
    label->SetAlignment(alignment);
    label->Shadow()->SetVisible(true);
    const auto ink = [](uint32_t rgb) { return rgb != 0xFFFFFF; };
    const RECT plain = InkBox(Shot(), RECT{10, 10, 130, 51}, ink);
    for (const TTextGradation gradation : {tg2Colors, tg3Colors}) {
      label->SetTextGradation(gradation);
      const RECT box = InkBox(Shot(), RECT{10, 10, 130, 51}, ink);
      EXPECT_EQ(box.left, plain.left);
      EXPECT_EQ(box.right, plain.right);
    }
    delete label;
  }
}

TEST_F(ShadowLabelTest, LayoutPlacesTheTextInTheLabelsHeight) {
  auto* label = new TShadowLabel(form_);
  label->SetParent(form_);
  label->SetAutoSize(false);
  label->SetCaption("Wg");
  label->Shadow()->SetVisible(false);
  label->Highlight()->SetVisible(false);
  const auto is_ink = [](uint32_t c) { return c != 0xFFFFFF; };
  struct Case {
    TTextLayout layout;
    int height;
    int shift;  // of the text's last row from tlTop's
  };
  const Case kCases[] = {{tlCenter, 41, 14}, {tlBottom, 41, 28}, {tlCenter, 10, -1}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.layout) * 100 + c.height);
    label->SetBounds(10, 10, 60, c.height);
    const RECT area{10, 10, 70, 10 + c.height};
    label->SetLayout(tlTop);
    const RECT top = InkBox(Shot(), area, is_ink);
    label->SetLayout(c.layout);
    const RECT moved = InkBox(Shot(), area, is_ink);
    EXPECT_EQ(moved.bottom - top.bottom, c.shift);
  }
}

TEST_F(ShadowLabelTest, TransparentLabelsDrawNoBackgroundAndDisabledOnesGreyCopies) {
  form_->SetColor(clRed);
  auto* label = new TShadowLabel(form_);
  label->SetParent(form_);
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 100, 30);
  label->SetCaption("Wg");
  label->SetTransparent(true);
  label->SetGradation(true);
  label->Font()->SetColor(clBlue);
  label->Shadow()->SetColor(clYellow);
  label->Highlight()->SetColor(clLime);
  label->Shadow()->SetOffsetLeft(3);
  label->Shadow()->SetOffsetTop(3);
  Image shot = Shot();
  EXPECT_EQ(shot.At(90, 25), 0xFF0000u);  // the form's red, no gradient
  std::set<uint32_t> enabled = ColoursIn(shot, RECT{10, 10, 110, 40});
  EXPECT_TRUE(enabled.count(0x0000FF) && enabled.count(0x00FF00) && enabled.count(0xFFFF00)) << enabled.size();

  label->SetEnabled(false);
  shot = Shot();
  const std::set<uint32_t> disabled = ColoursIn(shot, RECT{10, 10, 110, 40});
  EXPECT_TRUE(disabled.count(0x808080)) << "the grey shadow";
  EXPECT_TRUE(disabled.count(ImagePixel(GetSysColor(COLOR_BTNHIGHLIGHT))));
  EXPECT_TRUE(disabled.count(ImagePixel(GetSysColor(COLOR_BTNSHADOW))));
  for (const uint32_t own : {0x0000FFu, 0x00FF00u, 0xFFFF00u}) EXPECT_EQ(disabled.count(own), 0u) << std::hex << own;
}

TEST_F(ShadowLabelTest, AnOpaqueLabelFillsItsGradient) {
  auto* label = new TShadowLabel(form_);
  label->SetParent(form_);
  label->SetAutoSize(false);
  label->SetBounds(10, 10, 256, 20);
  label->SetCaption("");
  label->SetGradation(true);
  label->SetGradationColor(clBlack);
  label->SetColor(clWhite);
  for (const bool is_flickerless : {true, false}) {
    SCOPED_TRACE(is_flickerless);
    label->SetFlickerless(is_flickerless);
    const Image shot = Shot();
    // Left to right from black to white: column i is grey i.
    EXPECT_EQ(shot.At(10, 15), 0x000000u);
    EXPECT_EQ(shot.At(10 + 128, 15), 0x808080u);
    EXPECT_EQ(shot.At(10 + 255, 15), 0xFFFFFFu);
  }
}

}  // namespace
}  // namespace components::test
