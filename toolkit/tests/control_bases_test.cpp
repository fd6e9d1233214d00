// The control bases and the small components on a headless form: the
// events after a focus change, hook components taken off in any order, the
// graphic button's state, group, repeat and drop-down tables, the office
// button preset, and the region mask's stored properties.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "plat/backend.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/extctrls.h"
#include "plat/forms/forms.h"
#include "plat/forms/menus.h"
#include "plat/forms/streams.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/testing/pixels.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/custom_control.h"
#include "zlk/graphic_button.h"
#include "zlk/region_mask.h"
#include "zlk/speed_button.h"
#include "zlk/wndproc_component.h"

namespace zlk::test {
namespace {

using plat::POINT;

class ControlBasesTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new plat::TForm(plat::Application);
    form->SetBounds(100, 100, 300, 200);
    form->Show();
    plat::test::Pump();
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  TZLKSpeedButton* AddButton(int left) {
    auto* button = new TZLKSpeedButton(form);
    button->SetParent(form);
    button->SetBounds(left, 10, 25, 25);
    return button;
  }
  plat::TForm* form = nullptr;
};

// ---- Control bases --------------------------------------------------------------------------

TEST_F(ControlBasesTest, AfterEnterComesOnceTheFocusChangeIsDone) {
  auto* panel = new TZLKCustomBevelPanel(form);
  panel->SetParent(form);
  panel->SetTabStop(true);
  std::vector<std::string> log;
  panel->OnEnter = [&](plat::TObject*) { log.push_back("enter"); };
  panel->OnAfterEnter = [&](plat::TObject*) { log.push_back(panel->Focused() ? "after enter, focused" : "after enter"); };
  panel->OnAfterExit = [&](plat::TObject*) { log.push_back("after exit"); };
  panel->SetFocus();
  log.push_back("SetFocus returned");
  plat::test::Pump();
  auto* other = new TZLKCustomBevelPanel(form);
  other->SetParent(form);
  other->SetLeft(150);
  other->SetTabStop(true);
  other->SetFocus();
  plat::test::Pump();
  EXPECT_EQ(log, (std::vector<std::string>{"enter", "SetFocus returned", "after enter, focused", "after exit"}));
}

TEST_F(ControlBasesTest, TransparentClearsTheOpaqueStyleAndOffersTheParentsBackground) {
  auto* panel = new TZLKCustomPanel(form);
  panel->SetParent(form);
  EXPECT_TRUE(panel->ControlStyle().Contains(plat::csOpaque));
  EXPECT_EQ(panel->ControlStyle().bits(), 2251u);
  panel->SetTransparent(true);
  EXPECT_FALSE(panel->ControlStyle().Contains(plat::csOpaque));
  EXPECT_FALSE(panel->BackBitmapCheck()) << "a plain form offers no background";
}

TEST_F(ControlBasesTest, ResourceControlDropsItsWindowOnRequest) {
  auto* control = new TZLKResWinControl(form);
  control->SetParent(form);
  control->SetText("kept");
  const plat::HWND first = control->Handle();
  control->FreeResources();
  EXPECT_FALSE(control->HandleAllocated());
  EXPECT_FALSE(plat::IsWindow(first));
  EXPECT_EQ(control->Text(), "kept");
  EXPECT_TRUE(plat::IsWindow(control->Handle())) << "made again when asked for";
}

TEST_F(ControlBasesTest, FlatBorderLightsWhileFocusedOrUnderTheMouse) {
  auto* panel = new TZLKCustomBevelPanel(form);
  panel->Bevel()->SetMode(bmWindows);  // the window's own border
  panel->SetParent(form);
  panel->SetBounds(20, 20, 80, 40);
  panel->SetTabStop(true);
  panel->SetFlat(true);
  plat::test::Pump();
  const plat::HWND window = panel->Handle();
  const uint32_t face = plat::test::ImagePixel(static_cast<plat::COLORREF>(plat::ColorToRGB(plat::clBtnFace)));
  const auto corner = [&] { return plat::test::Snapshot(window).At(0, 0); };
  struct Step {
    const char* name;
    std::function<void()> act;
    bool is_lit;
  };
  auto* other = new TZLKCustomBevelPanel(form);
  other->SetParent(form);
  other->SetBounds(150, 20, 40, 40);
  other->SetTabStop(true);
  const Step steps[] = {
      {"flat at rest", [] {}, false},
      {"mouse over", [&] { plat::test::MoveMouse(form->Handle(), POINT{40, 30}); }, true},
      {"mouse away", [&] { plat::test::MoveMouse(form->Handle(), POINT{250, 150}); }, false},
      {"focused", [&] { panel->SetFocus(); }, true},
      {"mouse over and away while focused", [&] {
         plat::test::MoveMouse(form->Handle(), POINT{40, 30});
         plat::test::MoveMouse(form->Handle(), POINT{250, 150});
       }, true},
      {"focus gone", [&] { other->SetFocus(); }, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.act();
    plat::test::Pump();
    EXPECT_EQ(corner() != face, step.is_lit);
  }
}

TEST_F(ControlBasesTest, BoundsChangeTellsWhatChanged) {
  auto* control = new TZLKControl(form);
  control->SetParent(form);
  control->SetBounds(0, 0, 10, 10);
  std::vector<int> changes;
  control->OnBoundsChange = [&](plat::TObject*, int what) { changes.push_back(what); };
  control->SetBounds(5, 0, 10, 10);
  control->SetBounds(5, 0, 20, 10);
  control->SetBounds(1, 1, 30, 30);
  control->SetBounds(1, 1, 30, 30);
  control->BeginLoading();
  control->SetBounds(2, 2, 30, 30);
  control->EndLoading();
  EXPECT_EQ(changes, (std::vector<int>{kZLKBoundsMoved, kZLKBoundsResized, kZLKBoundsMoved | kZLKBoundsResized}));
}

TEST_F(ControlBasesTest, AcceleratorClicksAPlainButtonAndTogglesAGroupButton) {
  TZLKSpeedButton* plain = AddButton(10);
  plain->SetCaption("&Scan");
  TZLKSpeedButton* option = AddButton(40);
  option->SetCaption("&Grid");
  option->SetGroupIndex(2);
  option->SetAllowAllUp(true);
  int clicks = 0;
  plain->OnClick = [&](plat::TObject*) { ++clicks; };
  // The pointer away from the buttons, wherever an earlier test left it.
  plat::test::MoveMouse(form->Handle(), POINT{250, 150});
  EXPECT_EQ(plain->Perform(plat::CM_DIALOGCHAR, 's', 0), 1);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(plain->State(), bsUp) << "released, the pointer is elsewhere";
  EXPECT_EQ(plain->Perform(plat::CM_DIALOGCHAR, 'x', 0), 0) << "not its accelerator";
  option->Perform(plat::CM_DIALOGCHAR, 'g', 0);
  EXPECT_TRUE(option->Pressed());
  option->Perform(plat::CM_DIALOGCHAR, 'g', 0);
  EXPECT_FALSE(option->Pressed());
  plain->SetEnabled(false);
  EXPECT_EQ(plain->Perform(plat::CM_DIALOGCHAR, 's', 0), 0) << "a disabled button ignores it";
}

// ---- Hook components ------------------------------------------------------------------------

class CountingHook : public TZLKWndProcComponent {
 public:
  using TZLKWndProcComponent::TZLKWndProcComponent;
  int seen = 0;

 protected:
  bool HookProc(plat::TMessage& msg) override {
    if (msg.Msg == plat::WM_USER + 7) ++seen;
    return msg.Msg == plat::WM_USER + 8;  // swallowed while the window lives
  }
};

TEST_F(ControlBasesTest, HookComponentsComeOffInEitherOrderAndTheFormKeepsWorking) {
  for (bool is_first_removed_first : {true, false}) {
    SCOPED_TRACE(is_first_removed_first ? "first removed first" : "second removed first");
    auto* first = new CountingHook(form);
    auto* second = new CountingHook(form);
    first->Init();
    second->Init();
    plat::SendMessage(form->Handle(), plat::WM_USER + 7, 0, 0);
    EXPECT_EQ(first->seen, 1);
    EXPECT_EQ(second->seen, 1);
    CountingHook* gone = is_first_removed_first ? first : second;
    CountingHook* kept = is_first_removed_first ? second : first;
    delete gone;
    plat::SendMessage(form->Handle(), plat::WM_USER + 7, 0, 0);
    EXPECT_EQ(kept->seen, 2) << "the other hook stays";
    delete kept;
    plat::SendMessage(form->Handle(), plat::WM_USER + 7, 0, 0);
    form->SetCaption("still answers");
    EXPECT_EQ(form->Caption(), "still answers");
  }
}

TEST_F(ControlBasesTest, AfterDestroyEveryMessageReachesTheForm) {
  class DestroyWatch : public plat::TForm {
   public:
    using plat::TForm::TForm;
    std::vector<plat::UINT>* seen = nullptr;
    void WndProc(plat::TMessage& msg) override {
      const bool is_end = msg.Msg == plat::WM_DESTROY || msg.Msg == plat::WM_NCDESTROY || msg.Msg == plat::WM_USER + 8;
      if (seen != nullptr && is_end) seen->push_back(msg.Msg);
      plat::TForm::WndProc(msg);
      // A message sent while the window goes reaches the form.
      if (msg.Msg == plat::WM_DESTROY) plat::SendMessage(Handle(), plat::WM_USER + 8, 0, 0);
    }
  };
  // The messages of the window's end as the form sees them, without and
  // with a hook component: the same.
  std::vector<std::vector<plat::UINT>> runs;
  for (bool is_hooked : {false, true}) {
    std::vector<plat::UINT> seen;
    auto* watched = new DestroyWatch(plat::Application);
    watched->seen = &seen;
    watched->Show();
    auto* hook = new CountingHook(watched);
    if (is_hooked) hook->Init();
    EXPECT_EQ(hook->Hooked(), is_hooked);
    plat::DestroyWindow(watched->Handle());
    runs.push_back(seen);
    delete watched;  // the hook component goes with its form
  }
  EXPECT_EQ(runs[1], runs[0]);
  ASSERT_GE(runs[0].size(), 2u);
  EXPECT_EQ(runs[0][1], plat::WM_USER + 8);
}

TEST_F(ControlBasesTest, AfterItsWindowIsDestroyedTheFormsNextWindowIsHookedAgain) {
  auto* hook = new CountingHook(form);
  hook->Init();
  plat::DestroyWindow(form->Handle());
  form->Show();  // a new window
  plat::SendMessage(form->Handle(), plat::WM_USER + 7, 0, 0);
  EXPECT_EQ(hook->seen, 1);
  EXPECT_TRUE(hook->Hooked());
  delete hook;
  plat::SendMessage(form->Handle(), plat::WM_USER + 7, 0, 0);
  form->SetCaption("still answers");
  EXPECT_EQ(form->Caption(), "still answers");
}

// ---- Graphic buttons ------------------------------------------------------------------------

TEST_F(ControlBasesTest, ButtonStateFollowsPressMoveAndRelease) {
  TZLKSpeedButton* button = AddButton(10);
  button->SetAllowMouseOver(true);
  const plat::HWND window = form->Handle();
  struct Step {
    const char* name;
    int kind;  // 0 move, 1 down, 2 up
    POINT at;
    TZLKButtonState state;
  };
  const Step steps[] = {
      {"over", 0, {20, 20}, bsMouseOver},      {"press", 1, {20, 20}, bsDown},
      {"drag off", 0, {200, 150}, bsUp},       {"drag back", 0, {20, 20}, bsDown},
      {"release inside", 2, {20, 20}, bsMouseOver}, {"press again", 1, {20, 20}, bsDown},
      {"release outside", 2, {200, 150}, bsUp},
  };
  int clicks = 0;
  button->OnClick = [&](plat::TObject*) { ++clicks; };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    if (step.kind == 0) plat::test::MoveMouse(window, step.at);
    if (step.kind == 1) plat::test::MouseDown(window, step.at);
    if (step.kind == 2) plat::test::MouseUp(window, step.at);
    EXPECT_EQ(button->State(), step.state);
  }
  EXPECT_EQ(clicks, 1) << "only the release inside clicks";
  button->SetEnabled(false);
  EXPECT_EQ(button->State(), bsDisabledUp);
  button->SetEnabled(true);
  EXPECT_EQ(button->State(), bsUp);
}

TEST_F(ControlBasesTest, ToolWindowOfAnInactiveApplicationKeepsItsLook) {
  form->SetBorderStyle(plat::TFormBorderStyle::bsToolWindow);
  plat::test::Pump();
  TZLKSpeedButton* button = AddButton(10);
  button->SetAllowMouseOver(true);
  plat::backend::InputEvent event;
  event.kind = plat::backend::EventKind::kDeactivated;
  plat::test::Inject(event);
  plat::test::Pump();
  ASSERT_FALSE(plat::Application->Active());
  button->StateChange(bsMouseOver);
  EXPECT_EQ(button->State(), bsUp) << "ignored while the application is inactive";
  button->StateChange(bsDown);
  EXPECT_EQ(button->State(), bsUp);
  event.kind = plat::backend::EventKind::kActivated;
  event.window = form->Handle();
  plat::test::Inject(event);
  plat::test::Pump();
  button->StateChange(bsMouseOver);
  EXPECT_EQ(button->State(), bsMouseOver);
}

TEST_F(ControlBasesTest, GroupButtonsReleaseEachOther) {
  TZLKSpeedButton* a = AddButton(10);
  TZLKSpeedButton* b = AddButton(40);
  a->SetGroupIndex(1);
  b->SetGroupIndex(1);
  a->SetPressed(true);
  EXPECT_TRUE(a->Pressed());
  EXPECT_EQ(a->State(), bsOptionSet);
  plat::test::Click(form->Handle(), POINT{50, 20});
  EXPECT_TRUE(b->Pressed());
  EXPECT_FALSE(a->Pressed()) << "pressing one releases the other";
  plat::test::Click(form->Handle(), POINT{50, 20});
  EXPECT_TRUE(b->Pressed()) << "without AllowAllUp the pressed one stays";
  b->SetAllowAllUp(true);
  EXPECT_TRUE(a->AllowAllUp()) << "the group takes the sender's AllowAllUp";
  plat::test::Click(form->Handle(), POINT{50, 20});
  EXPECT_FALSE(b->Pressed());
  TZLKSpeedButton* plain = AddButton(70);
  plain->SetPressed(true);
  EXPECT_FALSE(plain->Pressed()) << "no group index, no pressed state";
}

TEST_F(ControlBasesTest, AGroupWithTheClassLibrarysSpeedButtonsIsOneGroup) {
  TZLKSpeedButton* ours = AddButton(10);
  ours->SetGroupIndex(1);
  auto* theirs = new plat::TSpeedButton(form);
  theirs->SetParent(form);
  theirs->SetBounds(40, 10, 25, 25);
  theirs->SetGroupIndex(1);
  TZLKSpeedButton* other = AddButton(70);
  other->SetGroupIndex(1);
  struct Step {
    const char* name;
    POINT at;
    bool ours, theirs, other;
  };
  const Step steps[] = {
      {"ours", {20, 20}, true, false, false},
      {"theirs", {50, 20}, false, true, false},
      {"the other of ours", {80, 20}, false, false, true},
      {"theirs again", {50, 20}, false, true, false},
      {"ours again", {20, 20}, true, false, false},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    plat::test::Click(form->Handle(), step.at);
    plat::test::MoveMouse(form->Handle(), POINT{250, 150});
    EXPECT_EQ(ours->Pressed(), step.ours);
    EXPECT_EQ(theirs->Down(), step.theirs);
    EXPECT_EQ(other->Pressed(), step.other);
  }
  EXPECT_EQ(ours->State(), bsOptionSet);
  EXPECT_EQ(other->State(), bsUp);
  theirs->SetAllowAllUp(true);
  EXPECT_TRUE(ours->AllowAllUp()) << "the group takes the sender's AllowAllUp";
  ours->SetAllowAllUp(false);
  EXPECT_FALSE(theirs->AllowAllUp());
}

TEST_F(ControlBasesTest, RepeatedClickFiresAtOnceThenAfterTheDelayThenEveryInterval) {
  TZLKSpeedButton* button = AddButton(10);
  button->SetRepeatedClick(true);
  std::vector<uint64_t> at;
  const uint64_t start = plat::test::GuiClock().MonotonicMs();
  button->OnClick = [&](plat::TObject*) { at.push_back(plat::test::GuiClock().MonotonicMs() - start); };
  plat::test::MouseDown(form->Handle(), POINT{20, 20});
  plat::test::AdvanceTime(650);
  EXPECT_EQ(at, (std::vector<uint64_t>{0, 500, 600}));
  plat::test::MoveMouse(form->Handle(), POINT{200, 150});
  plat::test::AdvanceTime(300);
  EXPECT_EQ(at.size(), 3u) << "none while the pointer is off";
  plat::test::MoveMouse(form->Handle(), POINT{20, 20});
  plat::test::MouseUp(form->Handle(), POINT{20, 20});
  const size_t count = at.size();
  plat::test::AdvanceTime(500);
  EXPECT_EQ(at.size(), count) << "no click on release, no repeat after it";
  EXPECT_EQ(button->TimerIdent(1), 0);
}

TEST_F(ControlBasesTest, RepeatDelayOffTheStepIsRounded) {
  TZLKSpeedButton* button = AddButton(10);
  button->SetRepeatedClick(true);
  button->SetRepeatingDelay(275);
  button->SetRepeatingInterval(75);
  int clicks = 0;
  button->OnClick = [&](plat::TObject*) { ++clicks; };
  plat::test::MouseDown(form->Handle(), POINT{20, 20});
  plat::test::AdvanceTime(300);
  EXPECT_EQ(clicks, 2);
  plat::test::AdvanceTime(100);
  EXPECT_EQ(clicks, 3);
  plat::test::MouseUp(form->Handle(), POINT{20, 20});
}

TEST_F(ControlBasesTest, DropDownOpensTheMenuFromTheArrowPartAndEndsOver) {
  TZLKSpeedButton* button = AddButton(10);
  auto* menu = new plat::TPopupMenu(form);
  auto* item = new plat::TMenuItem(menu);
  item->SetCaption("Scan");
  int chosen = 0;
  item->OnClick = [&](plat::TObject*) { ++chosen; };
  menu->Items()->Add(item);
  button->SetDropDownMenu(menu);
  button->SetDropDownCombo(true);
  EXPECT_EQ(button->Width(), 37) << "the arrow part widens the button";
  int clicks = 0;
  int drop_downs = 0;
  button->OnClick = [&](plat::TObject*) { ++clicks; };
  button->OnDropDown = [&](plat::TObject*) {
    ++drop_downs;
    EXPECT_EQ(button->State(), bsDropDownOpen);
  };
  plat::test::SetModalResponder([&](plat::test::ModalContext& context) { context.ChooseMenu(1); /* the first clickable item */ });
  plat::test::Click(form->Handle(), POINT{15, 20});
  EXPECT_EQ(clicks, 1) << "the face clicks";
  EXPECT_EQ(drop_downs, 0);
  plat::test::MouseDown(form->Handle(), POINT{42, 20});
  EXPECT_EQ(drop_downs, 1);
  EXPECT_EQ(chosen, 1);
  EXPECT_EQ(button->State(), bsMouseOver);
  plat::MSG pending{};
  EXPECT_FALSE(plat::PeekMessage(&pending, nullptr, plat::WM_MOUSEFIRST, plat::WM_MOUSEWHEEL, plat::PM_NOREMOVE));
  delete menu;
  EXPECT_EQ(button->DropDownMenu(), nullptr) << "a freed menu is forgotten";
}

TEST_F(ControlBasesTest, OfficeButtonPreset) {
  auto* button = new TZLKOfficeButton(form);
  EXPECT_EQ(button->Width(), 23);
  EXPECT_EQ(button->Height(), 22);
  EXPECT_EQ(button->Style(), 5);
  EXPECT_TRUE(button->AllowMouseOver());
  EXPECT_EQ(button->ControlStyle().bits(), 2178u);
}

// ---- Region mask ----------------------------------------------------------------------------

std::vector<uint8_t> DataOf(plat::HRGN region) {
  const plat::DWORD size = plat::GetRegionData(region, 0, nullptr);
  std::vector<uint8_t> data(size);
  plat::GetRegionData(region, size, reinterpret_cast<plat::RGNDATA*>(data.data()));
  return data;
}

TEST_F(ControlBasesTest, RegionDataRoundTripsAndShortOrBadBlocksAreRefused) {
  TZLKRegionMask mask;
  plat::HRGN region = plat::CreateRectRgn(0, 0, 10, 10);
  ASSERT_TRUE(mask.GetRegionData(region));
  EXPECT_EQ(mask.RegionData(), DataOf(region));
  EXPECT_EQ(mask.RegionDataSize(), 32 + 16);
  plat::TMemoryStream stream;
  mask.WriteRegionData(stream);
  TZLKRegionMask copy;
  stream.SetPosition(0);
  copy.ReadRegionData(stream, stream.Size());
  EXPECT_EQ(copy.RegionData(), mask.RegionData());
  // A claimed length past the stream's end, a block shorter than its header,
  // and a header whose count lies: refused, nothing read past the block.
  struct Case {
    const char* name;
    int64_t length;
    size_t patch_at;
    uint8_t patch;
  };
  const Case cases[] = {
      {"length past the end", 49, 0, 0},
      {"shorter than the header", 20, 0, 0},
      {"count claims two rectangles", 48, 8, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = mask.RegionData();
    if (c.patch != 0) bytes[c.patch_at] = c.patch;
    plat::TMemoryStream damaged;
    damaged.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    damaged.SetPosition(0);
    TZLKRegionMask target;
    EXPECT_THROW(target.ReadRegionData(damaged, c.length), plat::EReadError);
    EXPECT_EQ(target.RegionDataSize(), 0);
  }
  // A larger region grows the block.
  plat::HRGN larger = plat::CreateRectRgn(0, 0, 10, 10);
  plat::HRGN other = plat::CreateRectRgn(20, 20, 30, 40);
  plat::CombineRgn(larger, larger, other, plat::RGN_OR);
  ASSERT_TRUE(mask.GetRegionData(larger));
  EXPECT_EQ(mask.RegionData(), DataOf(larger));
  EXPECT_GT(mask.RegionDataSize(), 48);
  for (plat::HRGN r : {region, larger, other}) plat::DeleteObject(r);
}

TEST_F(ControlBasesTest, BorderBitmapsRoundTripAndAssignFromAnEmptyMaskClears) {
  TZLKRegionMask mask;
  plat::TBitmap bitmap;
  bitmap.SetSize(4, 3);
  bitmap.SetPixelFormat(plat::TPixelFormat::pf24bit);
  bitmap.Canvas()->SetPixels(1, 1, 0x0000FF);
  mask.SetBorderBmp(TZLKRegionMask::kBorderUpBmp, &bitmap);
  for (uint8_t compressed : {0, 1}) {
    SCOPED_TRACE(compressed);
    mask.SetCompressed(compressed);
    plat::TMemoryStream stream;
    mask.WriteBorderBmp(TZLKRegionMask::kBorderUpBmp, stream);
    stream.SetPosition(0);
    TZLKRegionMask copy;
    copy.ReadBorderBmp(TZLKRegionMask::kBorderDnBmp, stream);
    EXPECT_EQ(copy.Compressed(), compressed);
    const plat::TBitmap* read = copy.BorderBmp(TZLKRegionMask::kBorderDnBmp);
    ASSERT_EQ(read->Width(), 4);
    EXPECT_EQ(const_cast<plat::TBitmap*>(read)->Canvas()->Pixels(1, 1), 0x0000FF);
  }
  EXPECT_FALSE(mask.HasRegionData()) << "no data, no \"RegionData\" property";
  TZLKRegionMask empty;
  mask.Assign(&empty);
  EXPECT_FALSE(mask.HasBorderBmp(TZLKRegionMask::kBorderUpBmp));
  EXPECT_EQ(mask.Compressed(), 0);
}

}  // namespace
}  // namespace zlk::test
