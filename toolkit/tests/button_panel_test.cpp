// The button panel on a headless form: the grid table (sizes worked out by
// hand from the layout rule), when it lays out again, the busy flag, the
// click routed with the button's place, and the button style.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/forms/extctrls.h"
#include "plat/forms/forms.h"
#include "plat/testing.h"
#include "toolkit_fixture.h"
#include "zlk/button_panel.h"

namespace zlk::test {
namespace {

using plat::POINT;
using plat::RECT;

class ButtonPanelTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new plat::TForm(plat::Application);
    form->SetBounds(100, 100, 400, 300);
    form->Show();
    plat::test::Pump();
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  template <class Panel = TZLKButtonPanel>
  Panel* MakePanel(int width, int height) {
    auto* panel = new Panel(form);
    panel->SetParent(form);
    panel->SetBounds(10, 10, width, height);
    return panel;
  }
  static RECT ButtonRect(const TZLKButtonPanel& panel, int index) {
    return panel.Buttons()->Items(index)->Button()->BoundsRect();
  }
  // The panel's size as it is, then the bounds of every button.
  static std::vector<int> Layout(const TZLKButtonPanel& panel) {
    std::vector<int> layout{panel.Width(), panel.Height()};
    for (int i = 0; i < panel.Buttons()->Count(); ++i) {
      const RECT r = ButtonRect(panel, i);
      layout.insert(layout.end(), {r.left, r.top, r.right - r.left, r.bottom - r.top});
    }
    return layout;
  }

  plat::TForm* form = nullptr;
};

TEST_F(ButtonPanelTest, GridTable) {
  struct Case {
    const char* name;
    int border_width;  // a custom bevel of that width
    int width, height, button_width, button_height, count;
    std::vector<int> layout;  // panel width, height, then per button left, top, width, height
  };
  const Case cases[] = {
      {"five 20-px buttons in 100 px: one row, still 100 wide", 0, 100, 50, 20, 20, 5,
       {100, 20, 0, 0, 20, 20, 20, 0, 20, 20, 40, 0, 20, 20, 60, 0, 20, 20, 80, 0, 20, 20}},
      {"seven buttons in 60 x 60: three by three", 0, 60, 60, 20, 20, 7,
       {60, 60, 0, 0, 20, 20, 20, 0, 20, 20, 40, 0, 20, 20, 0, 20, 20, 20, 20, 20, 20, 20, 40, 20, 20, 20,
        0, 40, 20, 20}},
      {"rows from the height are brought down to what the buttons fill", 0, 40, 100, 20, 20, 5,
       {40, 60, 0, 0, 20, 20, 20, 0, 20, 20, 0, 20, 20, 20, 20, 20, 20, 20, 0, 40, 20, 20}},
      {"rows too few for the buttons are raised", 0, 60, 10, 20, 20, 4,
       {60, 40, 0, 0, 20, 20, 20, 0, 20, 20, 40, 0, 20, 20, 0, 20, 20, 20}},
      {"one button in a large panel", 0, 200, 200, 20, 20, 1, {20, 20, 0, 0, 20, 20}},
      {"narrower than a button: one column of every button", 0, 10, 100, 20, 20, 3,
       {20, 60, 0, 0, 20, 20, 0, 20, 20, 20, 0, 40, 20, 20}},
      {"non-square cells", 0, 100, 100, 30, 10, 4,
       {90, 20, 0, 0, 30, 10, 30, 0, 30, 10, 60, 0, 30, 10, 0, 10, 30, 10}},
      {"a bevel insets the buttons and is added around them", 3, 66, 66, 20, 20, 7,
       {66, 66, 3, 3, 20, 20, 23, 3, 20, 20, 43, 3, 20, 20, 3, 23, 20, 20, 23, 23, 20, 20, 43, 23, 20, 20,
        3, 43, 20, 20}},
      {"width 0 counts as 1", 0, 10, 40, 0, 20, 3, {3, 20, 0, 0, 1, 20, 1, 0, 1, 20, 2, 0, 1, 20}},
      {"height 0 counts as 1", 0, 40, 40, 20, 0, 3, {40, 2, 0, 0, 20, 1, 20, 0, 20, 1, 0, 1, 20, 1}},
      {"negative sizes count as 1", 0, 2, 40, -5, -5, 3, {2, 2, 0, 0, 1, 1, 1, 0, 1, 1, 0, 1, 1, 1}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // As a form file gives it: everything set while loading, laid out at the end.
    auto* panel = new TZLKButtonPanel(form);
    panel->BeginLoading();
    panel->SetParent(form);
    panel->SetBounds(10, 10, c.width, c.height);
    panel->Bevel()->SetBorderWidth(c.border_width);
    panel->SetButtonWidth(c.button_width);
    panel->SetButtonHeight(c.button_height);
    for (int i = 0; i < c.count; ++i) panel->Buttons()->Add();
    panel->EndLoading();
    EXPECT_EQ(Layout(*panel), c.layout);
    delete panel;
  }
}

TEST_F(ButtonPanelTest, LaysOutAgainOnResizeAddBevelAndAfterLoading) {
  auto* panel = MakePanel(80, 20);
  EXPECT_TRUE(panel->GetEmpty());
  EXPECT_EQ(Layout(*panel), (std::vector<int>{20, 20})) << "no buttons: one empty cell";
  for (int i = 0; i < 4; ++i) EXPECT_EQ(panel->AddButton(), i);
  EXPECT_FALSE(panel->GetEmpty());
  EXPECT_EQ(panel->Width(), 80) << "each added button laid out in the size the panel was given";
  EXPECT_EQ(panel->Height(), 20);

  panel->SetBounds(10, 10, 80, 20);
  EXPECT_EQ(Layout(*panel), (std::vector<int>{80, 20, 0, 0, 20, 20, 20, 0, 20, 20, 40, 0, 20, 20, 60, 0, 20, 20}));
  panel->SetBounds(10, 10, 40, 100);  // two columns
  EXPECT_EQ(Layout(*panel), (std::vector<int>{40, 40, 0, 0, 20, 20, 20, 0, 20, 20, 0, 20, 20, 20, 20, 20, 20, 20}));

  EXPECT_EQ(panel->InsertButton(0), 0);
  EXPECT_EQ(panel->Height(), 60);  // five buttons in two columns
  EXPECT_EQ(ButtonRect(*panel, 4).top, 40);

  // The bevel's change: the inset 36 x 56 holds one column.
  panel->Bevel()->SetBorderWidth(2);
  EXPECT_EQ(panel->Width(), 24);
  EXPECT_EQ(panel->Height(), 104);
  EXPECT_EQ(ButtonRect(*panel, 0).left, 2);
  EXPECT_EQ(ButtonRect(*panel, 4).top, 82);

  // While loading nothing is placed; the end of loading places everything.
  auto* loaded = new TZLKButtonPanel(form);
  loaded->BeginLoading();
  loaded->SetParent(form);
  loaded->SetBounds(0, 100, 100, 100);
  loaded->Buttons()->Add();
  loaded->Buttons()->Add();
  loaded->SetButtonWidth(30);
  EXPECT_EQ(loaded->Width(), 100);
  EXPECT_EQ(loaded->Height(), 100);
  loaded->EndLoading();
  EXPECT_EQ(Layout(*loaded), (std::vector<int>{60, 20, 0, 0, 30, 20, 30, 0, 30, 20}));
}

TEST_F(ButtonPanelTest, ASizeLaysOutAgainOnlyWhenItChanged) {
  auto* panel = MakePanel(100, 20);
  panel->AddButton();
  panel->AddButton();
  panel->SetBounds(10, 10, 100, 20);
  TZLKSpeedButton* moved = panel->Buttons()->Items(1)->Button();
  moved->SetBounds(70, 5, 7, 7);
  panel->SetBtnSize(TZLKButtonPanel::kButtonWidth, 20);
  panel->SetBtnSize(TZLKButtonPanel::kButtonHeight, 20);
  EXPECT_EQ(moved->BoundsRect().left, 70) << "same sizes: no layout";
  panel->SetBtnSize(TZLKButtonPanel::kButtonHeight, 25);
  EXPECT_EQ(panel->ButtonHeight(), 25);
  EXPECT_EQ(Layout(*panel), (std::vector<int>{40, 25, 0, 0, 20, 25, 20, 0, 20, 25}));
  panel->SetBtnSize(TZLKButtonPanel::kButtonWidth, 30);  // the 100 px given hold three 30-px columns
  EXPECT_EQ(panel->ButtonWidth(), 30);
  EXPECT_EQ(Layout(*panel), (std::vector<int>{60, 25, 0, 0, 30, 25, 30, 0, 30, 25}));
  panel->SetBtnSize(TZLKButtonPanel::kButtonWidth, 60);  // and one of 60
  EXPECT_EQ(Layout(*panel), (std::vector<int>{60, 50, 0, 0, 60, 25, 0, 25, 60, 25}));
}

TEST_F(ButtonPanelTest, ButtonsAddedOneByOneAreLaidOutInTheSizeThePanelWasGiven) {
  struct Case {
    const char* name;
    int width, height, count;
    std::vector<int> layout;  // panel width, height, then per button left, top, width, height
  };
  // The same results as the grid table's, where every button was there at once.
  const Case cases[] = {
      {"five 20-px buttons in 100 x 40: one row, 100 wide", 100, 40, 5,
       {100, 20, 0, 0, 20, 20, 20, 0, 20, 20, 40, 0, 20, 20, 60, 0, 20, 20, 80, 0, 20, 20}},
      {"seven in 60 x 60: three by three", 60, 60, 7,
       {60, 60, 0, 0, 20, 20, 20, 0, 20, 20, 40, 0, 20, 20, 0, 20, 20, 20, 20, 20, 20, 20, 40, 20, 20, 20,
        0, 40, 20, 20}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto* panel = MakePanel(c.width, c.height);
    panel->Bevel()->SetBorderWidth(0);
    auto* below = new plat::TPanel(form);
    below->SetParent(form);
    below->SetBounds(10, 10 + c.height, 100, 20);
    for (int i = 0; i < c.count; ++i) panel->AddButton();
    EXPECT_EQ(Layout(*panel), c.layout);
    EXPECT_LE(panel->BoundsRect().bottom, below->Top()) << "the panel stays above the control below it";
    delete panel;
    delete below;
  }
}

class BusyWatchingPanel : public TZLKButtonPanel {
 public:
  using TZLKButtonPanel::TZLKButtonPanel;
  std::vector<bool> busy_at_resize;

 protected:
  void Resize() override {
    busy_at_resize.push_back(Busy());
    TZLKButtonPanel::Resize();
  }
};

TEST_F(ButtonPanelTest, TheLayoutIsBusyWhileItSizesThePanel) {
  auto* panel = MakePanel<BusyWatchingPanel>(100, 100);
  panel->Buttons()->Add();
  panel->busy_at_resize.clear();
  panel->SetBounds(10, 10, 50, 50);  // the resize lays out, which sizes the panel again
  EXPECT_EQ(panel->busy_at_resize, (std::vector<bool>{false, true}));
  EXPECT_FALSE(panel->Busy());
  EXPECT_EQ(panel->Width(), 20);
}

TEST_F(ButtonPanelTest, AClickReachesTheItemThenThePanelWithTheButtonsPlace) {
  auto* panel = MakePanel(100, 20);
  TZLKSpecialButton* first = panel->Buttons()->Add();
  panel->Buttons()->Add();
  std::vector<std::string> log;
  first->OnClick = [&](plat::TObject*, int index) { log.push_back("item " + std::to_string(index)); };
  const auto click = [&](int index) {
    const RECT r = ButtonRect(*panel, index);
    plat::test::Click(panel->Handle(), POINT{r.left + 5, r.top + 5});
  };
  click(0);
  EXPECT_EQ(log, (std::vector<std::string>{"item 0"})) << "no panel event assigned";
  panel->OnButtonClick = [&](plat::TObject* sender, TZLKSpeedButton* button, int tag) {
    EXPECT_EQ(sender, panel);
    EXPECT_EQ(button, panel->Buttons()->Items(tag)->Button());
    log.push_back("panel " + std::to_string(tag));
  };
  log.clear();
  click(1);
  panel->InsertButton(0);  // the first item moves to place 1
  click(1);
  EXPECT_EQ(log, (std::vector<std::string>{"panel 1", "item 1", "panel 1"}));
}

TEST_F(ButtonPanelTest, StyleReachesEveryButtonAndCopiesKeepIt) {
  auto* panel = MakePanel(100, 20);
  panel->AddButton();
  panel->Buttons()->Add();
  EXPECT_EQ(panel->ButtonStyle(), ubsAutoDetect);
  panel->SetBtnStyle(ubsFlat);
  for (int i = 0; i < 2; ++i) EXPECT_EQ(panel->Buttons()->Items(i)->Button()->Style(), static_cast<int>(ubsFlat));
  panel->AddButton();
  EXPECT_EQ(panel->Buttons()->Items(2)->Button()->Style(), static_cast<int>(ubsFlat));

  auto* other = MakePanel(100, 20);
  other->Buttons()->Add()->SetCaption("A");
  other->Buttons()->Add()->SetCaption("B");
  panel->SetButtons(other->Buttons());
  ASSERT_EQ(panel->Buttons()->Count(), 2);
  EXPECT_EQ(panel->Buttons()->Items(1)->Caption(), "B");
  EXPECT_EQ(panel->Buttons()->Items(1)->Button()->Style(), static_cast<int>(ubsFlat));
  EXPECT_EQ(panel->Width(), 40) << "laid out again for two buttons, in one row of the 100 px given";
  EXPECT_EQ(panel->Height(), 20);
}

}  // namespace
}  // namespace zlk::test
