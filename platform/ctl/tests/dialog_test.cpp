// CDialog and dialog data exchange, headless: values in and out of
// controls, refusals that keep the focus, and dialogs from resources.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/ctl/dialog.h"
#include "plat/ctl/resource_entries.h"
#include "plat/ctl/slider_spin_tab.h"
#include "plat/modules.h"
#include "plat/resources.h"
#include "plat/testing.h"

namespace plat::test {
namespace {

// Control ids of the Form template. DoDataExchange binds each member to one of them, and the
// refusal cases expect the focus to end on the same id.
constexpr int kCountId = 101;
constexpr int kRatioId = 102;
constexpr int kNameId = 103;
constexpr int kCheckId = 104;
constexpr int kListId = 105;

// Builds the template once as a function-local static, so every OptionsDialog points at the same
// object for the whole run. The resource tests also pass this function's address to find the
// program's own module.
const DialogTemplate& Form() {
  static const DialogTemplate form{
      .cx = 200,
      .cy = 120,
      .title = "Options",
      .items = {
          {kEditClass, "", kCountId, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 7, 7, 80, 12},
          {kEditClass, "", kRatioId, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 7, 22, 80, 12},
          {kEditClass, "", kNameId, WS_VISIBLE | WS_TABSTOP | WS_BORDER, 0, 7, 37, 80, 12},
          {kButtonClass, "Tick", kCheckId, WS_VISIBLE | WS_TABSTOP | BS_AUTOCHECKBOX, 0, 7, 52, 80, 12},
          {kComboBoxClass, "", kListId, WS_VISIBLE | WS_TABSTOP | CBS_DROPDOWNLIST, 0, 7, 67, 80, 60},
          {kButtonClass, "OK", IDOK, WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, 0, 140, 7, 50, 14},
          {kButtonClass, "Cancel", IDCANCEL, WS_VISIBLE | WS_TABSTOP, 0, 140, 25, 50, 14},
      }};
  return form;
}

// Dialog over Form whose members start as count 3, ratio 0.5, name "scan", checked 1 and size 2.
// The first test expects these values in the controls when the dialog opens. The members change
// only when OK passes every check.
class OptionsDialog : public CDialog {
 public:
  OptionsDialog() : CDialog(&Form()) {}
  // The three items are added before the base call, and the first test then finds index 2, the
  // third item, selected in the combo box.
  BOOL OnInitDialog() override {
    for (const char* item : {"small", "medium", "large"}) {
      SendDlgItemMessage(m_hWnd, kListId, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
    }
    return CDialog::OnInitDialog();
  }
  // Each DDV check comes right after the DDX of its control, and a refused value leaves the focus
  // on that control. For example, "12" in the count box fails DDV_MinMaxInt with 1 to 10.
  void DoDataExchange(CDataExchange* dx) override {
    DDX_Text(dx, kCountId, count);
    DDV_MinMaxInt(dx, count, 1, 10);
    DDX_Text(dx, kRatioId, ratio);
    DDX_Text(dx, kNameId, name);
    DDV_MaxChars(dx, name, 8);
    DDX_Check(dx, kCheckId, checked);
    DDX_CBIndex(dx, kListId, size);
  }
  int count = 3;
  double ratio = 0.5;
  std::string name = "scan";
  int checked = 1;
  int size = 2;
};

// Reads a control's text into a zeroed 256-byte buffer, so the result is always terminated and
// longer text would be cut.
std::string TextOf(HWND dialog, int id) {
  char text[256] = {};
  GetDlgItemText(dialog, id, text, sizeof(text));
  return text;
}

using DialogTest = GuiTest;

TEST_F(DialogTest, ValuesGoInAndComeBackOut) {
  OptionsDialog dialog;
  // The responder runs while the modal dialog is up. It first checks that the members went into
  // the controls and that the handle maps to this very object. Then it types new values and
  // presses the default button, OK.
  SetModalResponder([&](ModalContext& context) {
    HWND hwnd = context.modal();
    EXPECT_EQ(CWnd::FromHandlePermanent(hwnd), &dialog);
    EXPECT_EQ(TextOf(hwnd, kCountId), "3");
    EXPECT_EQ(TextOf(hwnd, kRatioId), "0.5");
    EXPECT_EQ(TextOf(hwnd, kNameId), "scan");
    EXPECT_EQ(IsDlgButtonChecked(hwnd, kCheckId), 1u);
    EXPECT_EQ(SendDlgItemMessage(hwnd, kListId, CB_GETCURSEL, 0, 0), 2);
    // The new text exercises parsing: the spaces around " 7 " are accepted, "1.25e1" reads as
    // 12.5, and the two-character name stays under the limit of 8.
    SetDlgItemText(hwnd, kCountId, " 7 ");
    SetDlgItemText(hwnd, kRatioId, "1.25e1");
    SetDlgItemText(hwnd, kNameId, "書類");
    CheckDlgButton(hwnd, kCheckId, 0);
    // Selecting index 0 must come back as size 0. Unticking the box must come back as checked 0.
    SendDlgItemMessage(hwnd, kListId, CB_SETCURSEL, 0, 0);
    context.PressDefault();
  });
  // After OK the window is gone, so GetSafeHwnd gives nullptr, and every member holds the parsed
  // value.
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(dialog.GetSafeHwnd(), nullptr);
  EXPECT_EQ(dialog.count, 7);
  EXPECT_EQ(dialog.ratio, 12.5);
  EXPECT_EQ(dialog.name, "書類");
  EXPECT_EQ(dialog.checked, 0);
  EXPECT_EQ(dialog.size, 0);

  // Cancel leaves the members as they were.
  OptionsDialog cancelled;
  // The second dialog gets a new responder that types "9" and cancels. Cancel does not exchange
  // values back out, so count keeps its starting 3.
  SetModalResponder([&](ModalContext& context) {
    SetDlgItemText(context.modal(), kCountId, "9");
    context.Cancel();
  });
  EXPECT_EQ(cancelled.DoModal(), IDCANCEL);
  EXPECT_EQ(cancelled.count, 3);
}

TEST_F(DialogTest, RefusedValuesKeepTheDialogAndTheFocus) {
  struct Case {
    const char* name;
    int id;
    const char* text;
    const char* message;
  };
  // One case per refusal: outside 1 to 10, trailing letters, an empty field, a number too large
  // for an int, text where a double is wanted, and a nine-character name against the limit of 8.
  const Case cases[] = {
      {"out of range", kCountId, "12", "Please enter an integer between 1 and 10."},
      {"not an integer", kCountId, "7x", "Please enter an integer."},
      {"empty integer", kCountId, "", "Please enter an integer."},
      {"too large for int", kCountId, "99999999999", "Please enter an integer."},
      {"not a number", kRatioId, "half", "Please enter a number."},
      {"too long", kNameId, "ninechars", "Please enter no more than 8 characters."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OptionsDialog dialog;
    int rounds = 0;
    int focus_id = 0;
    // The responder runs for every modal window. The refusal's message box, titled "Error", is
    // dismissed. The first dialog round types the bad value and presses OK. A second round only
    // happens because the dialog stayed open, and it records the focused control and cancels.
    SetModalResponder([&](ModalContext& context) {
      if (context.Title() == "Error") {  // the message box of the refusal
        context.PressDefault();
        return;
      }
      ++rounds;
      if (rounds == 1) {
        SetDlgItemText(context.modal(), c.id, c.text);
        context.Press(IDOK);
        return;
      }
      focus_id = GetDlgCtrlID(GetFocus());
      context.Cancel();
    });
    // The journal is emptied before each case, so the check below sees only this case's message
    // box.
    ClearJournal();
    EXPECT_EQ(dialog.DoModal(), IDCANCEL);
    EXPECT_EQ(rounds, 2);  // OK did not close the dialog
    // The message box is journalled as its title, a colon and a space, then the refusal text.
    EXPECT_TRUE(IsJournalled(JournalEntry{"message-box", std::string("Error: ") + c.message}));
    EXPECT_EQ(focus_id, c.id);
  }
}

TEST_F(DialogTest, TemplatesComeFromTheModulesResources) {
  // The program's own module holds the about box, as a control module would.
  HMODULE program = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&Form));
  ASSERT_NE(program, nullptr);
  // A one-button template registered under RT_DIALOG id 1 in the program's module, standing in for
  // the about box of a control module.
  static const DialogTemplate about{.cx = 120, .cy = 60, .title = "About Scan",
                                    .items = {{kButtonClass, "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 35, 40, 50, 14}}};
  // A single entry pointing at the static template, with its size given as sizeof(DialogTemplate).
  const ResourceEntry entries[] = {{RT_DIALOG, 1, nullptr, &about, sizeof(DialogTemplate)}};
  ASSERT_TRUE(RegisterModuleResources(program, entries, 1));
  std::string title;
  SetModalResponder([&](ModalContext& context) {
    title = context.Title();
    context.PressDefault();
  });
  // ShowAboutBox is given the module explicitly, and the responder records the caption it found
  // there.
  EXPECT_EQ(ShowAboutBox(program), IDOK);
  EXPECT_EQ(title, "About Scan");
  // A class of this program finds the same resource without being told the module.
  class AboutDialog : public CDialog {
   public:
    // Only the resource id is given. The test expects DoModal to find id 1 among the resources
    // registered above for the program's module.
    AboutDialog() : CDialog(1u) {}
  } derived;
  EXPECT_EQ(derived.DoModal(), IDOK);
  // Id 77 was never registered, so DoModal returns -1 even with the module named.
  CDialog missing(77);
  missing.m_hResource = program;
  EXPECT_EQ(missing.DoModal(), -1);
  // The registration is removed so the next test can register the same module afresh.
  UnregisterModuleResources(program);
}

TEST_F(DialogTest, DialogsAndStringsFromRowsEnterEachIdOnce) {
  HMODULE program = GetModuleHandleFromAddress(reinterpret_cast<const void*>(&Form));
  ASSERT_NE(program, nullptr);
  static const DialogTemplate page{.cx = 120, .cy = 60, .title = "Page",
                                   .items = {{kButtonClass, "OK", IDOK, WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 35, 40, 50, 14}}};
  const DialogResourceRow dialogs[] = {{100, &page}};
  // A dialog and its caption share an id; one text named by two tables comes twice.
  const StringResourceRow strings[] = {{100, "Caption"}, {7, "Centre"}, {7, "Middle"}};
  // One dialog row and three string rows give 3 entries. The dialog and the string share id 100
  // but are of different types, so both stay. The second text with id 7 is dropped, and only
  // "Centre" is entered.
  const std::vector<ResourceEntry> entries = DialogAndStringResources(dialogs, strings);
  ASSERT_EQ(entries.size(), 3u);
  ASSERT_TRUE(RegisterModuleResources(program, entries.data(), entries.size()));
  char text[32] = {};
  // LoadString returns the number of characters copied: 7 for "Caption" and 6 for "Centre".
  EXPECT_EQ(LoadString(program, 100, text, sizeof text), 7);
  EXPECT_STREQ(text, "Caption");
  EXPECT_EQ(LoadString(program, 7, text, sizeof text), 6);
  EXPECT_STREQ(text, "Centre");
  std::string title;
  SetModalResponder([&](ModalContext& context) {
    title = context.Title();
    context.PressDefault();
  });
  // Id 100 as a dialog loads the template, whose title "Page" wins over the string "Caption" with
  // the same id.
  CDialog dialog(100u);
  dialog.m_hResource = program;
  EXPECT_EQ(dialog.DoModal(), IDOK);
  EXPECT_EQ(title, "Page");
  UnregisterModuleResources(program);
}

TEST_F(DialogTest, ControlObjectsWrapTheCommonControls) {
  static const DialogTemplate empty{.style = WS_POPUP | WS_CAPTION, .cx = 200, .cy = 100, .title = "Controls", .items = {}};
  CDialog host(&empty);
  ASSERT_TRUE(host.CreateIndirect(&empty));
  CSliderCtrl slider;
  ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, RECT{0, 0, 150, 30}, &host, 1));
  // The range given backwards is read back ordered, 10 to 50. The position of 100 is clamped to
  // the top, 50.
  slider.SetRange(50, 10);  // the wrong way round
  slider.SetPos(100);
  int min = 0;
  int max = 0;
  slider.GetRange(min, max);
  EXPECT_EQ(min, 10);
  EXPECT_EQ(max, 50);
  EXPECT_EQ(slider.GetPos(), 50);
  // SetPageSize returns the previous page size, which on a new slider is 20.
  EXPECT_EQ(slider.SetPageSize(7), 20);
  EXPECT_EQ(slider.GetPageSize(), 7);

  CSpinButtonCtrl spin;
  ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE, RECT{0, 40, 16, 60}, &host, 2));
  // As with the slider, the reversed range comes back ordered 0 to 10, and -3 clamps to 0. No
  // buddy was ever set.
  spin.SetRange32(10, 0);
  spin.GetRange32(min, max);
  EXPECT_EQ(min, 0);
  EXPECT_EQ(max, 10);
  spin.SetPos32(-3);
  EXPECT_EQ(spin.GetPos32(), 0);
  EXPECT_EQ(spin.GetBuddy(), nullptr);

  CTabCtrl tabs;
  ASSERT_TRUE(tabs.Create(WS_CHILD | WS_VISIBLE, RECT{0, 70, 190, 150}, &host, 3));
  // InsertItem returns the new tab's index. SetCurSel returns the previous selection: 0, because
  // the first tab was selected. An index of 5 is past the two tabs and gives -1.
  EXPECT_EQ(tabs.InsertItem(0, "一般"), 0);
  EXPECT_EQ(tabs.InsertItem(1, "Color", 42), 1);
  EXPECT_EQ(tabs.GetItemCount(), 2);
  EXPECT_EQ(tabs.SetCurSel(1), 0);
  EXPECT_EQ(tabs.GetCurSel(), 1);
  EXPECT_EQ(tabs.SetCurSel(5), -1);
  EXPECT_TRUE(tabs.DeleteAllItems());
  // After DeleteAllItems no tab is selected, so GetCurSel gives -1.
  EXPECT_EQ(tabs.GetCurSel(), -1);
  host.DestroyWindow();
}

}  // namespace
}  // namespace plat::test
