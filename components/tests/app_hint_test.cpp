// The application hint: hint timing through the application's pauses, the
// window's shape for each style, the relayed events, what a second
// instance does, and hints after the component is gone.
#include <gtest/gtest.h>

#include <string>
#include <typeinfo>
#include <vector>

#include "components/app_hint.h"
#include "components_fixture.h"
#include "plat/forms/stdctrls.h"
#include "plat/gdi.h"
#include "plat/testing/design_mode.h"
#include "plat/testing/pixels.h"

namespace components::test {
namespace {

using namespace plat;
using namespace plat::test;

class AppHintTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    for (int i = 0; i < 2; ++i) {
      auto* button = new TButton(form_);
      button->SetParent(form_);
      button->SetBounds(10 + 100 * i, 10, 80, 30);
      button->SetHint(i == 0 ? " 使用するスキャナ機器" : " 取込時の解像度(dpi)");
      button->SetShowHint(true);
      buttons_[i] = button;
    }
    form_->Show();
  }
  // Rests the pointer on button `i` until its hint shows.
  THintWindow* Hover(int i) {
    MoveMouse(form_->Handle(), POINT{200, 200});
    MoveMouse(buttons_[i]->Handle(), POINT{20, 15});
    AdvanceTime(static_cast<uint64_t>(Application->HintPause()));
    return Showing();
  }
  static THintWindow* Showing() {
    THintWindow* window = Application->HintWindow();
    return window != nullptr && window->IsShowing() ? window : nullptr;
  }
  TButton* buttons_[2] = {};
};

TEST_F(AppHintTest, HintsShowAfterThePauseAndGoAfterTheHidePause) {
  auto* hint = new TAppHint(form_);
  hint->SetHintPause(500);
  hint->SetHintHidePause(2500);
  EXPECT_EQ(Application->HintPause(), 500);
  EXPECT_EQ(Application->HintHidePause(), 2500);
  Application->SetHintShortPause(70);
  EXPECT_EQ(hint->HintShortPause(), 70);
  MoveMouse(buttons_[0]->Handle(), POINT{20, 15});
  AdvanceTime(499);
  EXPECT_EQ(Showing(), nullptr);
  AdvanceTime(1);
  ASSERT_NE(Showing(), nullptr);
  EXPECT_NE(dynamic_cast<THintEx*>(Showing()), nullptr);
  EXPECT_EQ(Showing()->Caption(), " 使用するスキャナ機器");  // the leading blank stays
  AdvanceTime(2499);
  EXPECT_NE(Showing(), nullptr);
  AdvanceTime(1);
  EXPECT_EQ(Showing(), nullptr);
}

TEST_F(AppHintTest, EachStyleCutsTheWindowToItsShape) {
  auto* hint = new TAppHint(form_);
  struct Case {
    THintStyle style;
    SIZE growth;  // over the rounded rectangle's window
    std::vector<POINT> inside;
    std::vector<POINT> outside;  // negative: from the right or bottom edge
  };
  const Case kCases[] = {
      // Cut one pixel beyond the window: three corners round, the lower right barely.
      {hsRoundRect, {0, 0}, {{4, 4}, {-1, -1}}, {{0, 0}, {-1, 0}, {0, -1}}},
      // The tail rises from the top edge near the left.
      {hsFukidashi, {0, 9}, {{13, 4}, {1, 10}, {-2, -2}}, {{2, 2}, {30, 2}}},
      {hsLineString, {21, 12}, {{1, 1}, {-2, -2}}, {{0, 0}, {-1, -1}}},
  };
  SIZE plain{};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    hint->SetHintStyle(c.style);
    THintWindow* window = Hover(0);
    ASSERT_NE(window, nullptr);
    const SIZE size{window->Width(), window->Height()};
    if (c.style == hsRoundRect) plain = size;
    EXPECT_EQ(size.cx - plain.cx, c.growth.cx);
    EXPECT_EQ(size.cy - plain.cy, c.growth.cy);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(window->Handle(), region), ERROR);
    const auto at = [&](POINT p) { return POINT{p.x < 0 ? size.cx + p.x : p.x, p.y < 0 ? size.cy + p.y : p.y}; };
    for (const POINT p : c.inside) EXPECT_TRUE(PtInRegion(region, at(p).x, at(p).y)) << p.x << "," << p.y;
    for (const POINT p : c.outside) EXPECT_FALSE(PtInRegion(region, at(p).x, at(p).y)) << p.x << "," << p.y;
    DeleteObject(region);
  }
  // Owner drawn: no shape, and only OnPaint draws.
  hint->SetHintStyle(hsOwnerDraw);
  std::string painted;
  hint->OnPaint = [&](const std::string& text, TCanvas* canvas, int width, int height) {
    painted = text;
    canvas->Brush()->SetColor(clRed);
    canvas->FillRect(RECT{0, 0, width, height});
  };
  THintWindow* window = Hover(1);
  ASSERT_NE(window, nullptr);
  HRGN region = CreateRectRgn(0, 0, 0, 0);
  EXPECT_EQ(GetWindowRgn(window->Handle(), region), ERROR);
  DeleteObject(region);
  EXPECT_EQ(painted, " 取込時の解像度(dpi)");
  const Image shot = Snapshot(window->Handle());
  EXPECT_EQ(shot.At(shot.width_px / 2, shot.height_px / 2), 0xFF0000u);
}

TEST_F(AppHintTest, TheRoundedWindowIsPaintedWithTheComponentsSettings) {
  auto* hint = new TAppHint(form_);
  hint->SetHintStyle(hsRoundRect);
  hint->Font()->SetColor(clLime);
  hint->Brush()->SetColor(clNavy);
  THintWindow* window = Hover(0);
  ASSERT_NE(window, nullptr);
  const Image shot = Snapshot(window->Handle());
  const std::set<uint32_t> colours = ColoursIn(shot, RECT{0, 0, shot.width_px, shot.height_px});
  EXPECT_TRUE(colours.count(0x000080)) << "the navy brush";
  EXPECT_TRUE(colours.count(0x00FF00)) << "the lime text";
  EXPECT_TRUE(colours.count(0x000000)) << "the outline";
}

// The leader-line style fills nothing: what lies beneath the window shows
// through, and the black leader line runs along its bottom over it.
TEST_F(AppHintTest, TheLeaderLineHintShowsWhatLiesBeneathAndItsLine) {
  auto* hint = new TAppHint(form_);
  hint->SetHintStyle(hsLineString);
  hint->SetShadowVisible(false);
  Pump();
  const Image beneath = SnapshotScreen();
  THintWindow* window = Hover(0);
  ASSERT_NE(window, nullptr);
  RECT rect{};
  GetWindowRect(window->Handle(), &rect);
  const Image shot = Snapshot(window->Handle());
  const int width = shot.width_px, height = shot.height_px;
  // Above the text and right of the line's slope: nothing drawn.
  for (const POINT p : {POINT{width - 3, 3}, POINT{width / 2, 4}}) {
    EXPECT_EQ(shot.At(p.x, p.y), beneath.At(rect.left + p.x, rect.top + p.y)) << p.x << "," << p.y;
  }
  // The line's bottom run, from (17, h - 2) to the right edge, over a lighter ground.
  for (const int x : {18, width / 2, width - 3}) {
    EXPECT_EQ(shot.At(x, height - 2), 0x000000u) << x;
    EXPECT_NE(beneath.At(rect.left + x, rect.top + height - 2), 0x000000u) << x;
  }
}

TEST_F(AppHintTest, EventsAreRelayedUntilTheComponentGoes) {
  auto* hint = new TAppHint(form_);
  hint->BeginLoading();
  hint->EndLoading();  // Loaded binds the application's events
  std::vector<std::string> hints;
  int max_width = 0;
  hint->OnHint = [&](TObject* sender) {
    EXPECT_EQ(sender, Application);
    hints.push_back(Application->Hint());
  };
  hint->OnShowHint = [&](std::string&, bool&, THintInfo& info) { max_width = info.HintMaxWidth; };
  ASSERT_NE(Hover(0), nullptr);
  EXPECT_FALSE(hints.empty());
  EXPECT_EQ(max_width, Screen->Width() - 8);

  // Another handler bound since stays; the component's own go with it.
  int others = 0;
  Application->OnShowHint = [&](std::string&, bool&, THintInfo&) { ++others; };
  delete hint;
  EXPECT_FALSE(Application->OnHint);
  ASSERT_TRUE(Application->OnShowHint);
  // With no instance to read, the window made before and a new one alike
  // (of THintEx still) are plain hint windows.
  for (const bool is_new_window : {false, true}) {
    SCOPED_TRACE(is_new_window ? "a new window" : "the window made before");
    if (is_new_window) {
      Application->SetShowHint(false);
      Application->SetShowHint(true);
    }
    THintWindow* window = Hover(is_new_window ? 0 : 1);
    ASSERT_NE(window, nullptr);
    EXPECT_NE(dynamic_cast<THintEx*>(window), nullptr);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    EXPECT_EQ(GetWindowRgn(window->Handle(), region), ERROR);
    DeleteObject(region);
    const Image shot = Snapshot(window->Handle());
    EXPECT_EQ(shot.At(shot.width_px - 2, shot.height_px - 2), ImagePixel(GetSysColor(COLOR_INFOBK)));
  }
  EXPECT_EQ(others, 2);
}

TEST_F(AppHintTest, OneInstanceIsCurrentAndDesignTimeRefusesASecond) {
  auto* first = new TAppHint(form_);
  EXPECT_EQ(TAppHint::Current(), first);
  auto* second = new TAppHint(form_);  // at run time the newest is current
  EXPECT_EQ(TAppHint::Current(), second);
  delete second;
  EXPECT_EQ(TAppHint::Current(), nullptr);
  delete first;

  auto* owner = new TComponent(nullptr);
  DesignMode::Set(*owner, true);
  auto* placed = new TAppHint(owner);
  ClearJournal();
  try {
    new TAppHint(owner);
    ADD_FAILURE() << "no exception";
  } catch (const EComponentError& e) {
    EXPECT_STREQ(e.what(), kOnlyOneAppHint);
  }
  EXPECT_TRUE(IsJournalled(JournalEntry{"beep", "48"}));
  EXPECT_EQ(TAppHint::Current(), placed);
  EXPECT_EQ(owner->ComponentCount(), 1);
  delete owner;
  EXPECT_EQ(TAppHint::Current(), nullptr);
}

}  // namespace
}  // namespace components::test
