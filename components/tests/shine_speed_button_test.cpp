// The shine speed button: its visual state after sequences of mouse,
// timer and enable events; the glyph treatments on a 4 x 4 glyph that
// touches every edge (values worked out by hand); the emboss drawn through
// its mask; background, gradient, frame and caption pixels; a group shared
// with the class library's speed buttons; the accelerator.
#include <gtest/gtest.h>

#include <cstdlib>
#include <functional>
#include <string>
#include <vector>

#include "components/color_button.h"
#include "components/shine_speed_button.h"
#include "components_fixture.h"
#include "plat/forms/extctrls.h"
#include "plat/testing/pixels.h"

namespace components::test {
namespace {

using namespace plat;
using plat::test::ImagePixel;

constexpr uint32_t kKey = 0x00FF00;    // the glyph's background (its bottom-left pixel)
constexpr uint32_t kInk = 0x204060;    // its drawn pixels
constexpr uint32_t kShine = 0xFFFF00;  // yellow, the default shine colour
constexpr uint32_t kFace = 0x808080;   // Colors.Color in the disabled cases

TColor ColorOf(uint32_t rgb) { return static_cast<TColor>((rgb & 0xFF) << 16 | (rgb & 0xFF00) | (rgb >> 16 & 0xFF)); }

// X . . .
// . X . .
// . . . X
// . . . X
std::unique_ptr<TBitmap> TestGlyph() {
  auto glyph = std::make_unique<TBitmap>();
  glyph->SetPixelFormat(pf32bit);
  glyph->SetSize(4, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 4; ++x) glyph->Canvas()->SetPixels(x, y, ColorOf(kKey));
  }
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{3, 2}, std::pair{3, 3}}) {
    glyph->Canvas()->SetPixels(x, y, ColorOf(kInk));
  }
  return glyph;
}

std::vector<uint32_t> PixelsOf(TBitmap* bitmap) {
  std::vector<uint32_t> pixels;
  for (int y = 0; y < bitmap->Height(); ++y) {
    for (int x = 0; x < bitmap->Width(); ++x) {
      const auto ref = static_cast<uint32_t>(ColorToRGB(bitmap->Canvas()->Pixels(x, y)));
      pixels.push_back(ImagePixel(ref));
    }
  }
  return pixels;
}

class ShineSpeedButtonTest : public ComponentsTest {
 protected:
  TShineSpeedButton* MakeButton(int left, int top, int group = 0) {
    auto* button = new TShineSpeedButton(form_);
    button->SetParent(form_);
    button->SetBounds(left, top, 40, 30);
    button->SetGroupIndex(group);
    return button;
  }
  void MoveTo(POINT form_point) { plat::test::MoveMouse(form_->Handle(), form_point); }
  void Press(POINT form_point) { plat::test::MouseDown(form_->Handle(), form_point); }
  void Release(POINT form_point) { plat::test::MouseUp(form_->Handle(), form_point); }
};

TEST_F(ShineSpeedButtonTest, TheStateFollowsTheMouseTheTimerAndEnabled) {
  const POINT inside{30, 25};
  const POINT outside{200, 200};
  struct Step {
    const char* name;
    std::function<void()> act;
    TShineState plain;    // a button without a group
    TShineState grouped;  // a button of group 1
  };
  using S = TShineState;
  TShineSpeedButton* plain = nullptr;
  TShineSpeedButton* grouped = nullptr;
  const std::vector<Step> steps{
      {"start", [] {}, S::kUp, S::kUp},
      {"hover", [&] { MoveTo(inside); }, S::kActive, S::kActive},
      {"press", [&] { Press(inside); }, S::kDown, S::kDown},
      {"drag out", [&] { MoveTo(outside); }, S::kUp, S::kUp},
      {"drag back", [&] { MoveTo(inside); }, S::kDown, S::kDown},
      {"release inside", [&] { Release(inside); }, S::kUp, S::kLatched},
      {"leave", [&] { MoveTo(outside); }, S::kUp, S::kLatched},
      {"enter again", [&] { MoveTo(inside); }, S::kActive, S::kDown},
      {"press again", [&] { Press(inside); }, S::kDown, S::kDown},
      {"release outside", [&] { MoveTo(outside); Release(outside); }, S::kUp, S::kLatched},
      {"disabled", [&] { plain->SetEnabled(false); grouped->SetEnabled(false); }, S::kDisabled, S::kDisabled},
      {"enabled", [&] { plain->SetEnabled(true); grouped->SetEnabled(true); }, S::kUp, S::kUp},
  };
  for (const bool is_grouped : {false, true}) {
    SCOPED_TRACE(is_grouped ? "grouped" : "plain");
    plain = MakeButton(10, 10);
    grouped = MakeButton(200, 10, 1);
    plain->SetBounds(10, 10, 40, 30);
    TShineSpeedButton* button = is_grouped ? grouped : plain;
    button->SetBounds(10, 10, 40, 30);
    (is_grouped ? plain : grouped)->SetBounds(300, 200, 40, 30);
    Shot();
    for (const Step& step : steps) {
      SCOPED_TRACE(step.name);
      step.act();
      Shot();
      EXPECT_EQ(button->State(), is_grouped ? step.grouped : step.plain);
    }
    EXPECT_EQ(grouped->Down(), false);  // enabling again puts it up
    delete plain;
    delete grouped;
  }
}

TEST_F(ShineSpeedButtonTest, TheHoverTimerNoticesALeaveNoOneReported) {
  TShineSpeedButton* button = MakeButton(10, 10);
  std::vector<std::string> events;
  button->OnMouseEnter = [&](TObject*, TShiftState, int, int) { events.push_back("enter"); };
  button->OnMouseLeave = [&](TObject*, TShiftState, int, int) { events.push_back("leave"); };
  Shot();
  MoveTo(POINT{30, 25});
  ASSERT_EQ(button->State(), TShineState::kActive);
  ASSERT_FALSE(events.empty());
  EXPECT_EQ(events.front(), "enter");
  events.clear();
  // The pointer goes without a message to anyone.
  POINT away{300, 250};
  ClientToScreen(form_->Handle(), &away);
  SetCursorPos(away.x, away.y);
  plat::test::AdvanceTime(150);
  EXPECT_EQ(button->State(), TShineState::kActive);
  plat::test::AdvanceTime(60);
  EXPECT_EQ(button->State(), TShineState::kUp);
  EXPECT_FALSE(button->MouseInControl());
  EXPECT_EQ(events, (std::vector<std::string>{"leave"}));
}

TEST_F(ShineSpeedButtonTest, GlyphTreatmentsOnAGlyphTouchingItsEdges) {
  TShineSpeedButton* button = MakeButton(10, 10);
  std::unique_ptr<TBitmap> glyph = TestGlyph();
  button->SetGlyph(glyph.get());
  button->Colors()->SetColor(ColorOf(kFace));
  const uint32_t K = kKey;
  const uint32_t X = kInk;
  const uint32_t S = kShine;
  // The glyph with its ink replaced by `ink`, and pixels of `extra` set to `colour`.
  const auto image = [&](uint32_t ink, std::vector<int> extra = {}, uint32_t colour = 0) {
    std::vector<uint32_t> pixels{X, K, K, K, K, X, K, K, K, K, K, X, K, K, K, X};
    for (uint32_t& p : pixels) {
      if (p == X) p = ink;
    }
    for (int at : extra) pixels[static_cast<size_t>(at)] = colour;
    return pixels;
  };
  struct Case {
    const char* name;
    TActiveImageType active;
    TDisabledImageType disabled;
    TShineState state;
    std::vector<uint32_t> expected;
  };
  const std::vector<Case> cases{
      {"up: the glyph", aiXorLight, diGrayscale, TShineState::kUp, image(X)},
      {"latched: the glyph", aiXorLight, diGrayscale, TShineState::kLatched, image(X)},
      {"normal", aiNormal, diGrayscale, TShineState::kActive, image(X)},
      {"xor", aiXorLight, diGrayscale, TShineState::kDown, image(0xDFBF60)},
      {"half", aiHalfLight, diGrayscale, TShineState::kActive, image(0x8F9F30)},
      {"quarter", aiQuaterLight, diGrayscale, TShineState::kActive, image(0xC7CF18)},
      {"add", aiAddLight, diGrayscale, TShineState::kActive, image(0xFFFF60)},
      {"mask: x + y odd", aiMaskLight, diGrayscale, TShineState::kActive, image(X, {11}, S)},
      // Glow: the transparent 4-neighbours of the ink, none beyond the edges.
      {"frame", aiFrameLight, diGrayscale, TShineState::kActive, image(X, {1, 4, 6, 7, 9, 10, 14}, S)},
      // Two pixels: all but the bottom-left corner, two steps from any ink.
      {"frame 2", aiFrameLight2, diGrayscale, TShineState::kActive, image(X, {1, 2, 3, 4, 6, 7, 8, 9, 10, 13, 14}, S)},
      {"grey", aiNormal, diGrayscale, TShineState::kDisabled, image(0x404040)},  // (0x20 + 0x40 + 0x60) / 3
      {"half face", aiNormal, diAlphaHalfTrans, TShineState::kDisabled, image(0x506070)},
      {"quarter face", aiNormal, diAlphaQuaterTrans, TShineState::kDisabled, image(0x687078)},
      {"mask out", aiNormal, diMaskTrans, TShineState::kDisabled, image(X, {11}, K)},
      // Emboss mask: white where a pixel differs from its lower-right
      // neighbour; the last row and column have none and stay black.
      {"emboss", aiNormal, diDefault, TShineState::kDisabled,
       {0, 0, 0, 0, 0, 0xFFFFFF, 0xFFFFFF, 0, 0, 0, 0xFFFFFF, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    button->SetActiveImage(c.active);
    button->SetDisabledImage(c.disabled);
    std::unique_ptr<TBitmap> treated = button->StateGlyph(c.state);
    ASSERT_NE(treated, nullptr);
    EXPECT_EQ(treated->Monochrome(), c.disabled == diDefault && c.state == TShineState::kDisabled);
    EXPECT_EQ(PixelsOf(treated.get()), c.expected);
  }
  button->SetGlyph(nullptr);
  EXPECT_TRUE(button->Glyph()->Empty());
  EXPECT_EQ(button->StateGlyph(TShineState::kActive), nullptr);
}

TEST_F(ShineSpeedButtonTest, TheGlyphIsDrawnTransparentlyAndShiftedWhenPressed) {
  TShineSpeedButton* button = MakeButton(10, 10);
  std::unique_ptr<TBitmap> glyph = TestGlyph();
  button->SetGlyph(glyph.get());
  button->SetMargin(0);
  button->SetActiveImage(aiNormal);
  const TColor face = clSilver;
  button->Colors()->SetColor(face);
  button->PressedColors()->SetColor(face);
  POINT at{};
  RECT text{};
  button->CalcDrawPosition(at, text);
  EXPECT_EQ(at.x, 0);  // the left edge, vertically centred
  EXPECT_EQ(at.y, (30 - 4) / 2);
  const uint32_t face_pixel = ImagePixel(static_cast<COLORREF>(ColorToRGB(face)));
  const auto glyph_at = [&](const Image& shot, int dx, int x, int y) { return shot.At(10 + at.x + dx + x, 10 + at.y + dx + y); };
  for (const auto& [down, dx] : {std::pair{false, 0}, std::pair{true, 1}}) {
    SCOPED_TRACE(dx);
    button->SetGroupIndex(down ? 1 : 0);
    button->SetDown(down);
    button->SetFrameType(ftFlatFrame);
    button->SetUpFrame(false);
    button->SetDownFrame(false);
    const Image shot = Shot();
    EXPECT_EQ(glyph_at(shot, dx, 1, 1), kInk);
    EXPECT_EQ(glyph_at(shot, dx, 3, 3), kInk);
    EXPECT_EQ(glyph_at(shot, dx, 1, 0), face_pixel);  // the key colour shows the face
    EXPECT_EQ(glyph_at(shot, dx, 0, 3), face_pixel);
  }
}

TEST_F(ShineSpeedButtonTest, TheDisabledGlyphIsEmbossedThroughItsMask) {
  TShineSpeedButton* button = MakeButton(10, 10);
  std::unique_ptr<TBitmap> glyph = TestGlyph();
  button->SetGlyph(glyph.get());
  button->SetMargin(0);
  button->Colors()->SetColor(clSilver);
  button->SetDisabledHighlight(clWhite);
  button->SetDisabledShadow(clNavy);
  button->SetUpFrame(false);
  button->SetEnabled(false);
  const Image shot = Shot();
  POINT at{};
  RECT text{};
  button->CalcDrawPosition(at, text);
  const auto pixel = [&](int x, int y) { return shot.At(10 + at.x + x, 10 + at.y + y); };
  const uint32_t navy = 0x000080;
  const uint32_t white = 0xFFFFFF;
  const uint32_t silver = 0xC0C0C0;
  // The mask is white at (1, 1), (2, 1) and (2, 2): the shadow there, the
  // highlight one pixel right and down, the face elsewhere.
  EXPECT_EQ(pixel(1, 1), navy);
  EXPECT_EQ(pixel(2, 1), navy);
  EXPECT_EQ(pixel(2, 2), navy);
  EXPECT_EQ(pixel(3, 2), white);
  EXPECT_EQ(pixel(3, 3), white);
  EXPECT_EQ(pixel(0, 0), silver);
  EXPECT_EQ(pixel(3, 0), silver);
  EXPECT_EQ(pixel(0, 3), silver);
}

TEST_F(ShineSpeedButtonTest, BackgroundGradientFrameAndCaption) {
  TShineSpeedButton* button = MakeButton(10, 10);
  button->SetBounds(10, 10, 256, 30);
  button->Colors()->SetColor(ColorOf(0x102030));
  button->Colors()->SetGradColor(ColorOf(0xF0E0D0));
  button->Colors()->SetGradation(true);
  button->SetFrameType(ftFlatFrame);
  button->SetUpFrame(false);
  Image shot = Shot();
  EXPECT_EQ(shot.At(10, 20), 0x102030u);
  EXPECT_EQ(shot.At(10 + 255, 20), 0xF0E0D0u);
  // Step 128 of 255: 0x10 + (0xF0 - 0x10) 128 / 255 = 0x80, and so on.
  EXPECT_EQ(shot.At(10 + 128, 20), (0x10u + 0xE0u * 128 / 255) << 16 | (0x20u + 0xC0u * 128 / 255) << 8 | (0x30u + 0xA0u * 128 / 255));

  // The flat frame: highlight on top and left, shadow below and right.
  button->Colors()->SetGradation(false);
  button->Colors()->SetHighlight(clRed);
  button->Colors()->SetShadow(clBlue);
  button->SetUpFrame(true);
  shot = Shot();
  EXPECT_EQ(shot.At(10 + 5, 10), 0xFF0000u);
  EXPECT_EQ(shot.At(10, 10 + 5), 0xFF0000u);
  EXPECT_EQ(shot.At(10 + 5, 10 + 29), 0x0000FFu);
  EXPECT_EQ(shot.At(10 + 255, 10 + 5), 0x0000FFu);
  // The enclosed frame adds a rectangle in DarkShadow around everything.
  button->SetFrameType(ftEnclosedFrame);
  button->Colors()->SetDarkShadow(clLime);
  shot = Shot();
  EXPECT_EQ(shot.At(10 + 5, 10), 0x00FF00u);
  EXPECT_EQ(shot.At(10 + 5, 11), 0xFF0000u);
  EXPECT_EQ(shot.At(10 + 5, 10 + 28), 0x0000FFu);

  // A highlight without a shadow colour is still drawn.
  button->SetFrameType(ftFlatFrame);
  button->SetUpFrame(false);
  button->SetCaption("WWW");
  button->Font()->SetColor(clBlack);
  button->SetFontHighlight(clRed);
  const std::set<uint32_t> colours = ColoursIn(Shot(), RECT{10, 10, 266, 40});
  EXPECT_TRUE(colours.count(0x000000));
  EXPECT_TRUE(colours.count(0xFF0000));
}

// A button shorter than the gradient's 256 steps picks steps: every colour
// component runs one way from the first colour to the last, across or down.
TEST_F(ShineSpeedButtonTest, AGradientOnFortyPixelsRunsOneWay) {
  struct Case {
    const char* name;
    bool is_vertical;
    uint32_t from, to;
  };
  const Case kCases[] = {
      {"across, rising", false, 0x102030, 0xF0E0D0},
      {"down, rising", true, 0x102030, 0xF0E0D0},
      {"down, falling", true, 0xFFC080, 0x000080},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TShineSpeedButton* button = MakeButton(10, 10);
    button->SetBounds(10, 10, 40, 40);
    button->SetFrameType(ftFlatFrame);
    button->SetUpFrame(false);
    button->Colors()->SetColor(ColorOf(c.from));
    button->Colors()->SetGradColor(ColorOf(c.to));
    button->Colors()->SetGradVertical(c.is_vertical);
    button->Colors()->SetGradation(true);
    const Image shot = Shot();
    const auto along = [&](int i) { return c.is_vertical ? shot.At(30, 10 + i) : shot.At(10 + i, 30); };
    for (int shift : {0, 8, 16}) {
      const auto component = [&](uint32_t rgb) { return static_cast<int>(rgb >> shift & 0xFF); };
      const int direction = component(c.to) - component(c.from);
      for (int i = 1; i < 40; ++i) {
        EXPECT_GE((component(along(i)) - component(along(i - 1))) * direction, 0) << "component " << shift << " at " << i;
      }
      // From near the first colour to near the last.
      EXPECT_LE(std::abs(component(along(0)) - component(c.from)), std::abs(direction) / 10 + 1) << shift;
      EXPECT_LE(std::abs(component(along(39)) - component(c.to)), std::abs(direction) / 10 + 1) << shift;
    }
    delete button;
  }
}

TEST_F(ShineSpeedButtonTest, AGroupWithASpeedButtonLatchesOneAtATime) {
  TShineSpeedButton* first = MakeButton(10, 10, 1);
  TShineSpeedButton* second = MakeButton(60, 10, 1);
  auto* speed = new TSpeedButton(form_);
  speed->SetParent(form_);
  speed->SetBounds(110, 10, 40, 30);
  speed->SetGroupIndex(1);
  Shot();
  const auto click = [&](POINT point) {
    MoveTo(point);
    Press(point);
    Release(point);
    MoveTo(POINT{300, 250});
  };
  struct Step {
    const char* name;
    POINT at;
    bool first;
    bool second;
    bool speed;
  };
  const Step steps[] = {
      {"first", {30, 25}, true, false, false},
      {"the speed button", {130, 25}, false, false, true},
      {"second", {80, 25}, false, true, false},
      {"first again", {30, 25}, true, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    click(step.at);
    EXPECT_EQ(first->Down(), step.first);
    EXPECT_EQ(second->Down(), step.second);
    EXPECT_EQ(speed->Down(), step.speed);
  }
  EXPECT_EQ(first->State(), TShineState::kLatched);
  EXPECT_EQ(second->State(), TShineState::kUp);
  // Down set in code tells the group as well; AllowAllUp travels with it.
  second->SetAllowAllUp(true);
  EXPECT_TRUE(speed->AllowAllUp());
  EXPECT_TRUE(first->AllowAllUp());
  second->SetDown(true);
  EXPECT_FALSE(first->Down());
  second->SetDown(false);
  EXPECT_FALSE(second->Down());
  // No temporary button is left behind.
  EXPECT_EQ(form_->ControlCount(), 3);
}

TEST_F(ShineSpeedButtonTest, AGroupWithAColourButtonAndASpeedButtonIsOneGroup) {
  TShineSpeedButton* shine = MakeButton(10, 10, 1);
  auto* speed = new TSpeedButton(form_);
  speed->SetParent(form_);
  speed->SetBounds(60, 10, 40, 30);
  speed->SetGroupIndex(1);
  auto* colour = new TdxfColorButton(form_);
  colour->SetParent(form_);
  colour->SetBounds(110, 10, 100, 40);
  colour->SetGroupIndex(1);
  Shot();
  struct Step {
    const char* name;
    std::function<void()> click;
    bool shine, speed, colour;
  };
  const auto click_form = [&](POINT point) {
    MoveTo(point);
    Press(point);
    Release(point);
    MoveTo(POINT{300, 250});
  };
  const Step steps[] = {
      {"the shine button", [&] { click_form(POINT{30, 25}); }, true, false, false},
      {"the colour button", [&] { plat::test::Click(colour->Handle(), POINT{50, 20}); }, false, false, true},
      {"the speed button", [&] { click_form(POINT{80, 25}); }, false, true, false},
      {"the colour button again", [&] { plat::test::Click(colour->Handle(), POINT{50, 20}); }, false, false, true},
      {"the shine button again", [&] { click_form(POINT{30, 25}); }, true, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.click();
    EXPECT_EQ(shine->Down(), step.shine);
    EXPECT_EQ(speed->Down(), step.speed);
    EXPECT_EQ(colour->Down(), step.colour);
  }
}

TEST_F(ShineSpeedButtonTest, TheAcceleratorClicksAndTogglesDown) {
  TShineSpeedButton* button = MakeButton(10, 10, 1);
  button->SetCaption("&Go");
  button->SetAllowAllUp(true);
  int clicks = 0;
  button->OnClick = [&](TObject*) { ++clicks; };
  Shot();
  TMessage msg{CM_DIALOGCHAR, 'g', 0, 0};
  form_->Broadcast(msg);
  EXPECT_EQ(clicks, 1);
  EXPECT_FALSE(button->Down());
  button->SetAccelCharDown(true);
  msg.Result = 0;
  form_->Broadcast(msg);
  EXPECT_EQ(clicks, 2);
  EXPECT_TRUE(button->Down());
  EXPECT_EQ(msg.Result, 1);
  // Another key, or a disabled button: nothing.
  TMessage other{CM_DIALOGCHAR, 'x', 0, 0};
  form_->Broadcast(other);
  button->SetEnabled(false);
  form_->Broadcast(msg);
  EXPECT_EQ(clicks, 2);

  // The down look while OnClick runs.
  button->SetEnabled(true);
  button->SetClickDownHook(true);
  TShineState during = TShineState::kUp;
  button->OnClick = [&](TObject*) { during = button->State(); };
  button->Click();
  EXPECT_EQ(during, TShineState::kDown);
  EXPECT_NE(button->State(), TShineState::kDown);
}

}  // namespace
}  // namespace components::test
