// The base dialog through a concrete dialog made as the toolkit's dialogs
// are: its own form with an extra button, a title-bar styler and a
// background, shown modally and ended from the test's idle script.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/forms/forms.h"
#include "plat/forms/stdctrls.h"
#include "plat/testing.h"
#include "plat/testing/design_mode.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/application.h"
#include "zlk/base_dialog.h"
#include "zlk/container.h"
#include "zlk/containers.h"
#include "zlk/form_fill.h"
#include "zlk/form_styler.h"
#include "zlk/runtime.h"

namespace zlk::test {
namespace {

// This dialog builds its own form on each Execute and hands the form's parts to BaseExecute, the
// way the toolkit's dialogs do.
class SampleDialog : public TZLKBaseDialog {
 public:
  using TZLKBaseDialog::TZLKBaseDialog;

  // Run in turn while the form is shown; the form ends with the result the last sets.
  std::vector<std::function<void()>> while_shown;
  // This is the form to place the dialog against; it is passed through to BaseExecute.
  plat::TCustomForm* relative = nullptr;
  std::unique_ptr<plat::TForm> form;
  plat::TButton* extra = nullptr;
  TZLKFormStyler* styler = nullptr;
  TZLKBack* back = nullptr;

  // The form is kept after the run for the checks.
  bool Execute() override {
    // Each run makes a new form, which replaces and destroys the form of the run before.
    form = std::make_unique<plat::TForm>(nullptr);
    form->SetBounds(0, 0, 200, 100);
    extra = new plat::TButton(form.get());
    extra->SetParent(form.get());
    extra->SetBounds(10, 10, 80, 24);
    styler = new TZLKFormStyler(form.get());
    styler->SetOptions({fsUseFormCaption});
    back = new TZLKBack(form.get());
    // The background starts disabled, so the tests can see whether BaseExecute enables it.
    back->SetEnabled(false);
    // The scripted steps run from idle processing while the form is modal; the last step must set
    // a modal result, or the run does not end.
    plat::test::SetIdleScript(while_shown);
    // "Sample" is the caption used when the dialog has none of its own; only mrOk gives true.
    return BaseExecute(*form, relative, extra, styler, back, "Sample") == plat::mrOk;
  }
};

class BaseDialogTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    // An 800 x 600 screen makes the placement numbers below come out exactly; TearDown sets the
    // size back to 1024 x 768.
    plat::test::SetScreenSize(800, 600);
  }
  void TearDown() override {
    plat::test::SetScreenSize(1024, 768);
    ToolkitTest::TearDown();
  }
};

TEST_F(BaseDialogTest, CaptionAndExtraButtonAreSetBeforeTheCustomisingAndTheResultComesBack) {
  SampleDialog dialog(nullptr);
  dialog.CustomButtonCaption = "Options";
  int button_clicks = 0;
  dialog.OnCustomButtonClick = [&](plat::TObject*) { ++button_clicks; };
  std::vector<std::string> seen;
  dialog.OnCustomize = [&](plat::TObject* sender, plat::TCustomForm* form) {
    EXPECT_EQ(sender, &dialog);
    EXPECT_EQ(form, dialog.form.get());
    // Customising happens with the caption and the extra button already set and the form still
    // hidden.
    EXPECT_FALSE(form->Visible()) << "customised before it is shown";
    seen.push_back(form->Caption());
    seen.push_back(dialog.extra->Caption());
    seen.push_back(dialog.extra->Visible() ? "shown" : "hidden");
  };
  dialog.while_shown = {
      [&] {
        EXPECT_TRUE(dialog.form->Visible());
        // A click inside the extra button's bounds calls OnCustomButtonClick once.
        plat::test::Click(dialog.extra->Handle(), plat::POINT{5, 5});
      },
      [&] { dialog.form->SetModalResult(plat::mrOk); },
  };
  EXPECT_TRUE(dialog.Execute());
  EXPECT_EQ(seen, (std::vector<std::string>{"Sample", "Options", "shown"}));
  EXPECT_EQ(button_clicks, 1);

  // The dialog's own caption wins; without a button caption the button hides.
  dialog.Caption = "Own caption";
  dialog.CustomButtonCaption.clear();
  seen.clear();
  dialog.while_shown = {[&] { dialog.form->SetModalResult(plat::mrCancel); }};
  EXPECT_FALSE(dialog.Execute());
  EXPECT_EQ(seen, (std::vector<std::string>{"Own caption", "", "hidden"}));

  // The base class's own Execute returns false.
  TZLKBaseDialog base(nullptr);
  EXPECT_FALSE(base.Execute());
}

TEST_F(BaseDialogTest, PlacementTable) {
  plat::TForm relative(nullptr);
  relative.SetBounds(100, 50, 300, 200);
  plat::RECT work{};
  ASSERT_TRUE(plat::SystemParametersInfo(plat::SPI_GETWORKAREA, 0, &work, 0));
  struct Case {
    const char* name;
    bool is_designing;
    bool has_relative;
    TZLKDlgPosRel relate;
    TZLKDlgPosition position;
    plat::POINT top_left;  // of the 200 x 100 form on the 800 x 600 screen
  };
  // The relative form's bounds are (100, 50, 300 x 200), so a 200 x 100 form centred on it sits at
  // (100 + 50, 50 + 50) = (150, 100); a relative form wins over brScreen; centred on the screen it
  // is ((800 - 200) / 2, (600 - 100) / 2) = (300, 250).
  const Case cases[] = {
      {"the screen, bottom right", false, false, brScreen, bpBottomRight, {600, 500}},
      {"the screen, centred", false, false, brScreen, bpCenter, {300, 250}},
      {"the relative form's bounds, centred", false, true, brScreen, bpCenter, {150, 100}},
      {"the relative form's bounds, top right", false, true, brScreen, bpTopRight, {200, 50}},
      {"designing: the work area, whatever is given", true, true, brScreen, bpCenter,
       {(work.left + work.right - 200) / 2, (work.top + work.bottom - 100) / 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SampleDialog dialog(nullptr);
    plat::test::DesignMode::Set(dialog, c.is_designing);
    dialog.relative = c.has_relative ? &relative : nullptr;
    dialog.RelatePos = c.relate;
    dialog.Position = c.position;
    // The values -1 stay in place only if the script never ran.
    plat::POINT shown_at{-1, -1};
    dialog.while_shown = {[&] {
      shown_at = plat::POINT{dialog.form->Left(), dialog.form->Top()};
      dialog.form->SetModalResult(plat::mrOk);
    }};
    dialog.Execute();
    EXPECT_EQ(shown_at.x, c.top_left.x);
    EXPECT_EQ(shown_at.y, c.top_left.y);
  }
}

TEST_F(BaseDialogTest, EffectsTakeTheirAnimationTimeBeforeTheFormShows) {
  ZLKApplication->SetEffectDelay(5);
  struct Case {
    TZLKDlgEffect effect;
    uint64_t slept_ms;  // 40 steps per animation, the effect delay each
  };
  for (const Case& c : {Case{deNone, 0}, Case{deExplode, 40 * 5}, Case{deExplode2, 2 * 40 * 5}}) {
    SCOPED_TRACE(static_cast<int>(c.effect));
    SampleDialog dialog(nullptr);
    dialog.Effect = c.effect;
    uint64_t before = 0;
    uint64_t at_show = 0;
    // The sleep count is read when the form is customised, before the effect plays, and read again
    // once the form shows; the difference is the animation's time.
    dialog.OnCustomize = [&](plat::TObject*, plat::TCustomForm*) { before = plat::test::GuiClock().slept_ms(); };
    dialog.while_shown = {[&] {
      at_show = plat::test::GuiClock().slept_ms();
      dialog.form->SetModalResult(plat::mrOk);
    }};
    dialog.Execute();
    EXPECT_EQ(at_show - before, c.slept_ms);
  }
}

TEST_F(BaseDialogTest, StylerAndBackgroundFollowTheDialog) {
  TZLKCustomImageList* list = ZLKContainer->ImageList();
  SampleDialog dialog(nullptr);
  dialog.while_shown = {[&] { dialog.form->SetModalResult(plat::mrOk); }};
  dialog.Execute();
  // By default the styler stays off; its options always gain fsCheckSystemGradient on top of the
  // fsUseFormCaption that Execute set.
  EXPECT_FALSE(dialog.styler->Enabled());
  EXPECT_EQ(dialog.styler->Options(), (TZLKFormStyleOptions{fsUseFormCaption, fsCheckSystemGradient}));
  EXPECT_FALSE(dialog.back->Enabled()) << "no list: the background is left alone";
  EXPECT_EQ(dialog.back->ImageList(), nullptr);

  // The dialog's styler settings and image list link are copied onto the styler and background
  // during the run.
  dialog.StylerEnabled = true;
  dialog.StylerColors = 64;
  dialog.SetImageList(list);
  dialog.SetIndex(TZLKImageListLink::kListIndex, 1);
  dialog.SetIndex(TZLKImageListLink::kImageIndex, 2);
  bool is_styled_while_shown = false;
  dialog.while_shown = {[&] {
    is_styled_while_shown = dialog.styler->Enabled();
    dialog.form->SetModalResult(plat::mrOk);
  }};
  dialog.Execute();
  EXPECT_TRUE(is_styled_while_shown);
  EXPECT_EQ(dialog.styler->Colors(), 64);
  EXPECT_EQ(dialog.styler->Options(), (TZLKFormStyleOptions{fsUseFormCaption, fsCheckSystemGradient}));
  EXPECT_TRUE(dialog.back->Enabled());
  EXPECT_EQ(dialog.back->ImageList(), list);
  EXPECT_EQ(dialog.back->ListIndex(), 1);
  EXPECT_EQ(dialog.back->ImageIndex(), 2);
}

}  // namespace
}  // namespace zlk::test
