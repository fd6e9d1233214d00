// The browse edit on a headless form beside a spin edit: the browse button
// through the folder browser (chosen, cancelled, preselected, the dialog
// prepared by OnExecute), the dialog's callbacks, placement and the
// shortened path; the special-button collection under it.
#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "plat/dialog.h"
#include "plat/forms/forms.h"
#include "plat/forms/sysutils.h"
#include "plat/messages.h"
#include "plat/shell.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/browse_edit.h"
#include "zlk/spin_edit.h"

namespace zlk::test {
namespace {

using plat::POINT;

class BrowseEditTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    MakeForm();
    for (const char* folder : {"root/Scans", "root/Scans/2026", "root/Photos"}) {
      ASSERT_TRUE(plat::ForceDirectories(WorkPath(folder)));
    }
  }
  void MakeForm() {
    form = new plat::TForm(plat::Application);
    form->SetBounds(100, 100, 320, 200);
    spin = new TZLKSpinEdit(form);
    spin->SetParent(form);
    spin->SetBounds(10, 60, 70, 22);
    spin->SetMaxValue(9999);
    spin->SetInterval(100);
    edit = new TZLKBrowseEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 200, 22);
    edit->OnChange = [this](plat::TObject*) { ++changes; };
    form->Show();
    plat::test::Pump();
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  // The centre of the browse button, in the edit's client coordinates.
  POINT ButtonPoint() const {
    TZLKSpeedButton* button = edit->CustomButtons()->Items(0)->Button();
    return POINT{button->Left() + button->Width() / 2, button->Top() + button->Height() / 2};
  }

  plat::TForm* form = nullptr;
  TZLKSpinEdit* spin = nullptr;
  TZLKBrowseEdit* edit = nullptr;
  int changes = 0;
};

TEST_F(BrowseEditTest, ChosenFolderBecomesThePathAndFiresOneChange) {
  std::string preselected;
  plat::test::SetModalResponder([&](plat::test::ModalContext& context) {
    plat::test::ChooseFolder(context, WorkPath("root/Scans/2026"));
  });
  ASSERT_EQ(edit->CustomButtons()->Count(), 1);
  EXPECT_EQ(edit->CustomButtons()->Items(0)->Button()->Width(), 18);
  plat::test::Click(edit->Handle(), ButtonPoint());
  EXPECT_EQ(edit->Path(), WorkPath("root/Scans/2026"));
  EXPECT_EQ(changes, 1);
}

TEST_F(BrowseEditTest, CancelKeepsThePath) {
  edit->SetPath(WorkPath("root/Photos"));
  changes = 0;
  plat::test::SetModalResponder([](plat::test::ModalContext& context) { context.Cancel(); });
  plat::test::Click(edit->Handle(), ButtonPoint());
  EXPECT_EQ(edit->Path(), WorkPath("root/Photos"));
  EXPECT_EQ(changes, 0);
}

TEST_F(BrowseEditTest, StartWithLastPreselectsTheTextAndOnExecuteSeesTheDialog) {
  edit->SetPath(WorkPath("root/Photos"));
  edit->SetStartWithLast(true);
  edit->Options.Include(doAllowEdit).Include(doStatusText);
  std::string seen_folder;
  edit->OnExecute = [&](plat::TObject* sender, TZLKBrowseDlg* dialog) {
    EXPECT_EQ(sender, edit);
    seen_folder = dialog->SelectedFolder();
    dialog->CaptionTitle = "保存先";
  };
  std::string title;
  std::string edit_line;
  std::string status;
  plat::test::SetModalResponder([&](plat::test::ModalContext& context) {
    title = context.Title();
    char text[512] = {};
    plat::GetDlgItemText(context.modal(), plat::kBrowseEditId, text, sizeof(text));
    edit_line = text;
    plat::GetDlgItemText(context.modal(), plat::kBrowseStatusId, text, sizeof(text));
    status = text;
    context.Cancel();
  });
  plat::test::Click(edit->Handle(), ButtonPoint());
  EXPECT_EQ(seen_folder, WorkPath("root/Photos"));
  EXPECT_EQ(title, "保存先");
  EXPECT_EQ(edit_line, WorkPath("root/Photos")) << "the browser starts at the field's folder";
  EXPECT_EQ(status, ZLKShrunkFileName(WorkPath("root/Photos"), 40)) << "doShowPath writes the status line";
}

TEST_F(BrowseEditTest, ValidateAnsweredWithCancelKeepsTheDialogOpen) {
  TZLKBrowseDlg dialog(form);
  dialog.Options.Include(doAllowEdit);
  std::vector<std::string> typed;
  dialog.OnValidate = [&](plat::TObject*, const std::string& path, bool& cancel) {
    typed.push_back(path);
    cancel = true;
  };
  int calls = 0;
  plat::test::SetModalResponder([&](plat::test::ModalContext& context) {
    if (++calls == 1) {
      plat::SetDlgItemText(context.modal(), plat::kBrowseEditId, "/no/such/folder");
      context.Press(plat::IDOK);
    } else {
      context.Cancel();  // still open after the refused name
    }
  });
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(typed, std::vector<std::string>{"/no/such/folder"});
  EXPECT_GE(calls, 2);
}

TEST_F(BrowseEditTest, RaisingOnExecuteStillFreesTheDialog) {
  const int before = form->ComponentCount();
  edit->OnExecute = [](plat::TObject*, TZLKBrowseDlg*) { throw plat::Exception("refused"); };
  EXPECT_THROW(edit->DoOnBrowseClick(edit, 0), plat::Exception);
  EXPECT_EQ(form->ComponentCount(), before);
}

TEST_F(BrowseEditTest, AFormFreedWhileTheDialogIsUsedFreesNothingTwice) {
  struct Case {
    const char* name;
    bool is_freed_by_on_execute;  // else from inside the open browser
  };
  const Case kCases[] = {{"by OnExecute", true}, {"inside the browser", false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (form == nullptr) MakeForm();
    bool was_browser_shown = false;
    if (c.is_freed_by_on_execute) {
      edit->OnExecute = [this](plat::TObject*, TZLKBrowseDlg*) { delete std::exchange(form, nullptr); };
    } else {
      plat::test::SetModalResponder([&](plat::test::ModalContext& context) {
        was_browser_shown = true;
        delete std::exchange(form, nullptr);
        context.Cancel();
      });
    }
    plat::test::Click(edit->Handle(), ButtonPoint());
    EXPECT_EQ(form, nullptr);
    EXPECT_EQ(was_browser_shown, !c.is_freed_by_on_execute);
    plat::test::SetModalResponder(nullptr);
  }
}

TEST_F(BrowseEditTest, TypingEditsThePathAndUndoRestoresIt) {
  edit->SetPath("/tmp");
  edit->SetFocus();
  plat::test::Pump();
  plat::test::Key(plat::VK_END);
  plat::test::Type("/x");
  EXPECT_EQ(edit->Path(), "/tmp/x");
  edit->Undo();
  edit->Undo();
  EXPECT_EQ(edit->Path(), "/tmp");
}

TEST(ShrunkFileName, DropsLeadingFoldersThenTheDrive) {
  struct Case {
    const char* name;
    int max_length;
    const char* expected;
  };
  const Case cases[] = {
      {"C:\\Documents\\Scans\\2024\\page.tif", 20, "C:\\...\\2024\\page.tif"},
      {"C:\\Documents\\Scans\\2024\\page.tif", 10, "page.tif"},
      {"/home/u/Documents/Scans/page.tif", 25, "/.../Scans/page.tif"},
      {"/home/u/Documents/Scans/page.tif", 100, "/home/u/Documents/Scans/page.tif"},
      {"/home/u/.config", 15, "/home/u/.config"},
      {".config/scans/page.tif", 20, ".../scans/page.tif"},  // a dot folder is no marker
      {"page.tif", 3, "page.tif"},
      {"/page.tif", 3, "page.tif"},
      {"/", 0, ""},
      {"", 0, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " to " + std::to_string(c.max_length));
    EXPECT_EQ(ZLKShrunkFileName(c.name, c.max_length), c.expected);
  }
}

TEST_F(BrowseEditTest, PositionWindowPlacesInTheTargetAndKeepsOnScreen) {
  auto* probe = new plat::TForm(plat::Application);
  probe->SetBounds(0, 0, 100, 50);
  probe->Show();
  const plat::RECT target{100, 100, 500, 300};
  struct Case {
    TZLKDlgPosition position;
    int x, y;
  };
  const Case cases[] = {
      {bpCustom, 100, 100},     {bpTopLeft, 100, 100},     {bpTopCenter, 250, 100},
      {bpTopRight, 400, 100},   {bpCenterLeft, 100, 175},  {bpCenter, 250, 175},
      {bpCenterRight, 400, 175}, {bpBottomLeft, 100, 250}, {bpBottomCenter, 250, 250},
      {bpBottomRight, 400, 250},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.position));
    ZLKPositionWindow(probe->Handle(), target, c.position);
    plat::RECT placed{};
    plat::GetWindowRect(probe->Handle(), &placed);
    EXPECT_EQ(placed.left, c.x);
    EXPECT_EQ(placed.top, c.y);
    EXPECT_EQ(placed.right - placed.left, 100);
  }
  ZLKPositionWindow(probe->Handle(), plat::RECT{-300, -300, -200, -200}, bpTopLeft);
  plat::RECT placed{};
  plat::GetWindowRect(probe->Handle(), &placed);
  EXPECT_EQ(placed.left, 0);
  EXPECT_EQ(placed.top, 0);
  delete probe;
}

TEST_F(BrowseEditTest, TargetRectFallsBackToTheScreenWithoutTheForm) {
  const plat::RECT screen{0, 0, plat::GetSystemMetrics(plat::SM_CXSCREEN), plat::GetSystemMetrics(plat::SM_CYSCREEN)};
  form->Hide();
  plat::test::Pump();
  if (plat::Screen->ActiveForm() == nullptr) {
    const plat::RECT active = ZLKDlgGetTargetRect(brActiveWindow);
    EXPECT_EQ(active.right, screen.right);
    EXPECT_EQ(active.bottom, screen.bottom);
  }
  const plat::RECT main = ZLKDlgGetTargetRect(brMainForm);
  const plat::RECT expected = plat::Application->MainForm() != nullptr ? plat::Application->MainForm()->BoundsRect() : screen;
  EXPECT_EQ(main.left, expected.left);
  EXPECT_EQ(main.right, expected.right);
}

TEST_F(BrowseEditTest, SecondSpecialButtonReportsItsIndexThenTheEditsClick) {
  std::vector<std::string> log;
  TZLKSpecialButton* second = edit->CustomButtons()->Add();
  second->OnClick = [&](plat::TObject* sender, int index) {
    EXPECT_EQ(sender, second);
    log.push_back("item " + std::to_string(index));
  };
  edit->OnCustomBtnClick = [&](plat::TObject*, int index) { log.push_back("edit " + std::to_string(index)); };
  plat::test::Pump();  // the posted resize lays the buttons out
  TZLKSpeedButton* button = second->Button();
  plat::test::Click(edit->Handle(), POINT{button->Left() + 2, button->Top() + 2});
  EXPECT_EQ(log, (std::vector<std::string>{"item 1", "edit 1"}));
  edit->BtnClick(-1);
  edit->BtnClick(2);
  EXPECT_EQ(log.size(), 2u);
}

TEST_F(BrowseEditTest, TagsFollowTheItemsPlaces) {
  TZLKSpecialButtons* buttons = edit->CustomButtons();
  buttons->Add();
  plat::TCollectionItem* inserted = buttons->Insert(0);
  for (int i = 0; i < buttons->Count(); ++i) EXPECT_EQ(buttons->Items(i)->Button()->Tag(), i);
  delete inserted;
  for (int i = 0; i < buttons->Count(); ++i) EXPECT_EQ(buttons->Items(i)->Button()->Tag(), i);
}

TEST_F(BrowseEditTest, FreeingTheEditInsideTheButtonsClickIsSafe) {
  TZLKSpecialButton* second = edit->CustomButtons()->Add();
  plat::test::Pump();
  bool is_edit_clicked = false;
  edit->OnCustomBtnClick = [&](plat::TObject*, int) { is_edit_clicked = true; };
  second->OnClick = [&](plat::TObject*, int) {
    delete edit;
    edit = nullptr;
  };
  TZLKSpeedButton* button = second->Button();
  const plat::HWND window = edit->Handle();
  plat::test::Click(window, POINT{button->Left() + 2, button->Top() + 2});
  EXPECT_EQ(edit, nullptr);
  EXPECT_FALSE(is_edit_clicked);
}

TEST_F(BrowseEditTest, SpinEditBesideItStillSteps) {
  spin->SetValue(9999);
  spin->UpClick(spin);
  EXPECT_EQ(spin->GetValue(), 9999);
}

}  // namespace
}  // namespace zlk::test
