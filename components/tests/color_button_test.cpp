// The round colour button: a sphere lighter inside than at its rim, clicks
// and hits only inside the ellipse and none while hidden, tiny sizes
// without a sphere, the embossed disabled caption, and group latching.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "components/color_button.h"
#include "components_fixture.h"
#include "plat/testing/design_mode.h"
#include "plat/testing/pixels.h"

namespace components::test {
namespace {

using namespace plat;
using namespace plat::test;

using ColorButtonTest = ComponentsTest;

int Brightness(uint32_t rgb) { return static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)); }

TdxfColorButton* MakeButton(TForm* form, int left, int top) {
  auto* button = new TdxfColorButton(form);
  button->SetParent(form);
  button->SetBounds(left, top, 100, 40);
  return button;
}

TEST_F(ColorButtonTest, TheFaceIsASphereLighterInsideThanAtItsRim) {
  TdxfColorButton* button = MakeButton(form_, 10, 10);
  button->SetColor(clBlue);
  const Image shot = Shot();
  const uint32_t centre = shot.At(10 + 50, 10 + 20);
  const uint32_t rim = shot.At(10 + 3, 10 + 20);
  EXPECT_GT(Brightness(centre), Brightness(rim));
  // Blue lightened towards white: blue stays the strongest component.
  EXPECT_GT(rim & 0xFF, rim >> 16 & 0xFF) << std::hex << rim;
  EXPECT_GT(centre & 0xFF, centre >> 16 & 0xFF) << std::hex << centre;
  // The corner lies outside the ellipse: the form shows.
  EXPECT_EQ(shot.At(10, 10), 0xFFFFFFu);
}

TEST_F(ColorButtonTest, OnlyTheEllipseTakesClicksAndAHiddenButtonNone) {
  TdxfColorButton* button = MakeButton(form_, 10, 10);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  form_->Show();
  HWND form = form_->Handle();
  const auto hit = [&](POINT form_point) {
    POINT screen = form_point;
    ClientToScreen(form, &screen);
    return WindowFromPoint(screen);
  };
  EXPECT_EQ(hit(POINT{60, 30}), button->Handle());
  EXPECT_EQ(hit(POINT{11, 11}), form);  // the corner, outside the ellipse
  Click(form, POINT{60, 30});
  Click(form, POINT{11, 11});
  EXPECT_EQ(clicks, 1);

  button->SetVisible(false);
  EXPECT_FALSE(button->Visible());
  EXPECT_TRUE(IsWindowVisible(button->Handle()));  // in place, cut to nothing
  EXPECT_EQ(hit(POINT{60, 30}), form);
  Click(form, POINT{60, 30});
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(Shot().At(60, 30), 0xFFFFFFu);

  // Designing, a hidden button still shows.
  DesignMode::Set(*button, true);
  button->SetVisible(false);
  EXPECT_EQ(hit(POINT{60, 30}), button->Handle());
  DesignMode::Set(*button, false);
}

TEST_F(ColorButtonTest, TinyButtonsHaveNoSphereButTheirBackground) {
  TdxfColorButton* button = MakeButton(form_, 10, 10);
  button->Caption()->Add("x");
  form_->Show();
  for (const int size : {0, 1, 2, 3}) {
    SCOPED_TRACE(size);
    button->SetBounds(10, 10, size, size);
    Shot();
  }
  // One pixel: the white face at 60 percent, nothing else.
  button->Caption()->Clear();
  button->SetBounds(10, 10, 1, 1);
  EXPECT_EQ(Shot().At(10, 10), 0x999999u);
}

TEST_F(ColorButtonTest, ADisabledCaptionIsEmbossed) {
  TdxfColorButton* button = MakeButton(form_, 10, 10);
  button->SetColor(clBlack);  // a black face, so only the caption is light
  button->Caption()->Add("WWW");
  button->Font()->SetColor(clRed);
  const std::set<uint32_t> enabled = ColoursIn(Shot(), RECT{10, 10, 110, 50});
  EXPECT_TRUE(enabled.count(0xFF0000));
  button->SetEnabled(false);
  const std::set<uint32_t> disabled = ColoursIn(Shot(), RECT{10, 10, 110, 50});
  EXPECT_FALSE(disabled.count(0xFF0000));
  EXPECT_TRUE(disabled.count(ImagePixel(GetSysColor(COLOR_BTNHIGHLIGHT))));
  EXPECT_TRUE(disabled.count(ImagePixel(GetSysColor(COLOR_BTNSHADOW))));
}

TEST_F(ColorButtonTest, GroupButtonsLatchOneAtATime) {
  std::vector<TdxfColorButton*> buttons;
  for (int i = 0; i < 3; ++i) {
    buttons.push_back(MakeButton(form_, 10 + 110 * i, 10));
    buttons.back()->SetGroupIndex(1);
  }
  TdxfColorButton* plain = MakeButton(form_, 10, 100);
  form_->Show();
  struct Step {
    const char* name;
    int button;       // clicked; -1: sets AllowAllUp on the second
    std::vector<bool> down;
  };
  const Step kSteps[] = {
      {"first latches", 0, {true, false, false}},
      {"second takes over", 1, {false, true, false}},
      {"again: stays down", 1, {false, true, false}},
      {"allow all up", -1, {false, true, false}},
      {"again: comes up", 1, {false, false, false}},
      {"third", 2, {false, false, true}},
  };
  for (const Step& step : kSteps) {
    SCOPED_TRACE(step.name);
    if (step.button < 0) {
      buttons[1]->SetAllowAllUp(true);
    } else {
      Click(buttons[static_cast<size_t>(step.button)]->Handle(), POINT{50, 20});
    }
    for (size_t i = 0; i < buttons.size(); ++i) EXPECT_EQ(buttons[i]->Down(), step.down[i]) << i;
  }
  // Down set in code tells the group too; a plain button is never down.
  buttons[0]->SetDown(true);
  EXPECT_TRUE(buttons[0]->Down());
  EXPECT_FALSE(buttons[2]->Down());
  plain->SetDown(true);
  EXPECT_FALSE(plain->Down());
  Click(plain->Handle(), POINT{50, 20});
  EXPECT_FALSE(plain->Down());
}

}  // namespace
}  // namespace components::test
