// The spin edit on a headless form: reading the value as a table of
// suffixes and texts, clamping and its exceptions, the button's halves and
// its repeats on the virtual clock, keys, focus exit and the read-only beep.
#include <gtest/gtest.h>

#include <climits>
#include <string>
#include <vector>

#include "plat/forms/clipbrd.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/forms.h"
#include "plat/messages.h"
#include "toolkit_fixture.h"
#include "zlk/spin_edit.h"

namespace zlk::test {
namespace {

using plat::POINT;

// Each test gets a new form holding one spin edit. The form is shown and pumped before the test
// starts, so the edit and its button host already have windows when the test sends mouse or key
// input to them.
class SpinEditTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new plat::TForm(plat::Application);
    form->SetBounds(100, 100, 300, 200);
    // The edit is created with the form as its owner and is never deleted on its own. TearDown's
    // delete of the form is the only cleanup here.
    edit = new TZLKSpinEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 80, 24);
    // Showing and pumping first gives the button's parent a handle. ButtonWindow depends on that
    // handle for every mouse message in these tests.
    form->Show();
    plat::test::Pump();
  }
  void TearDown() override {
    // The form goes before the base TearDown, so it is destroyed while the toolkit environment set
    // up by ToolkitTest still exists.
    delete form;
    ToolkitTest::TearDown();
  }
  // Mouse messages go to the handle of the button's parent, the host that the button sits in, not
  // to the button itself.
  plat::HWND ButtonWindow() const { return edit->Button()->Parent()->Handle(); }
  // A point of the button's upper-left or lower-right half.
  POINT UpperPoint() const { return POINT{3, 3}; }
  // Three pixels in from the bottom-right corner. On a 20 x 20 button that is (17, 17), well below
  // the dividing line that HalfAt uses.
  POINT LowerPoint() const { return POINT{edit->Button()->Width() - 3, edit->Button()->Height() - 3}; }

  plat::TForm* form = nullptr;
  TZLKSpinEdit* edit = nullptr;
};

// The host is placed at the edit's width minus its height. For bounds (10, 10, 130, 34) that is
// 120 - 24 = 96, with a host height of 24 - 4 = 20. For (10, 10, 60, 40) it is 50 - 30 = 20, with
// a height of 26. In both cases the button is as wide as the host is high.
TEST_F(SpinEditTest, ButtonFollowsEveryResizeOfTheShownEdit) {
  for (const plat::RECT bounds : {plat::RECT{10, 10, 130, 34}, plat::RECT{10, 10, 60, 40}}) {
    // The edit is already shown, so this checks repositioning on a later resize, not only at
    // creation.
    edit->SetBoundsRect(bounds);
    const int height = bounds.bottom - bounds.top;
    plat::TControl* host = edit->Button()->Parent();
    EXPECT_EQ(host->Left(), bounds.right - bounds.left - height) << "the host stands at width - height";
    EXPECT_EQ(host->Height(), height - 4) << "inside the 3D border";
    EXPECT_EQ(edit->Button()->Width(), host->Height());
  }
}

TEST_F(SpinEditTest, ValueIsReadFromTheTextAndTheTextRewritten) {
  // MinValue is set to -5 so that the fallback shows up in the text. Empty, non-numeric,
  // overflowing and "1-2" texts all read as -5.
  edit->SetMinValue(-5);
  struct Case {
    const char* suffix;
    const char* text;
    int value;
    const char* rewritten;
  };
  const Case cases[] = {
      {"", "12", 12, "12"},
      {"", "", -5, "-5"},
      {"", "x", -5, "-5"},
      {"", "99999999999", -5, "-5"},
      {" mm", "12 mm", 12, "12 mm"},
      {" mm", "abc", -5, "-5 mm"},
      {" mm", "1-2", -5, "-5 mm"},
      {" mm", "+7", 7, "+7 mm"},
      {" m2", "12 m2", 12, "12 m2"},  // the suffix's own digit does not count
      {" m2", "3", 3, "3 m2"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.suffix) + "|" + c.text);
    // The suffix is set before the text. In the " m2" rows the text is read against that suffix,
    // so its digit 2 is not taken as part of the number.
    edit->SetSuffix(c.suffix);
    edit->SetText(c.text);
    EXPECT_EQ(edit->GetValue(), c.value);
    // Text is checked after GetValue because reading the value also rewrites the text. An empty
    // text becomes "-5", and "+7" keeps its plus sign with the suffix added.
    EXPECT_EQ(edit->Text(), c.rewritten);
  }
}

// MinValue stays at its starting value here, which SetValue(-3) shows to be 0. Values are clamped
// into [0, 9999] until both bounds become 0. After that no clamping happens at all.
TEST_F(SpinEditTest, SetValueClampsUnlessTheBoundsAreEqual) {
  edit->SetMaxValue(9999);
  edit->SetValue(12345);
  EXPECT_EQ(edit->Text(), "9999");
  edit->SetValue(-3);
  EXPECT_EQ(edit->Text(), "0");
  edit->SetMaxValue(0);  // at or below MinValue at run time: ignored
  EXPECT_EQ(edit->MaxValue(), 9999);
  // Between BeginLoading and EndLoading the bound check is skipped, so a MaxValue equal to
  // MinValue is accepted.
  edit->BeginLoading();
  edit->SetMaxValue(0);  // taken while loading
  edit->EndLoading();
  EXPECT_EQ(edit->MaxValue(), 0);
  edit->SetValue(-777);
  EXPECT_EQ(edit->GetValue(), -777) << "equal bounds clamp nothing";
}

TEST_F(SpinEditTest, SuffixChangeKeepsTheValue) {
  edit->SetSuffix(" mm");
  edit->SetValue(42);
  EXPECT_EQ(edit->Text(), "42 mm");
  edit->SetSuffix("");
  EXPECT_EQ(edit->Text(), "42");
  edit->SetSuffix(" m2");
  EXPECT_EQ(edit->Text(), "42 m2");
}

// With both sizes at INT_MAX, every step would overflow int. The result saturates at the bound
// instead.
TEST_F(SpinEditTest, StepsSaturateAtTheLimits) {
  edit->SetMaxValue(INT_MAX);
  edit->SetMinValue(INT_MIN);
  edit->SetLineSize(INT_MAX);
  edit->SetPageSize(INT_MAX);
  edit->SetValue(INT_MAX - 1);
  edit->UpClick(edit);
  EXPECT_EQ(edit->GetValue(), INT_MAX);
  edit->SetValue(INT_MIN + 1);
  edit->DownClick(edit);
  EXPECT_EQ(edit->GetValue(), INT_MIN);
  // Keys are delivered to the focused window, so the edit takes the focus first.
  edit->SetFocus();
  plat::test::Key(plat::VK_NEXT);
  EXPECT_EQ(edit->GetValue(), INT_MIN);
  // Page up from INT_MIN by INT_MAX lands exactly on INT_MIN + INT_MAX = -1, so no saturation
  // happens here.
  plat::test::Key(plat::VK_PRIOR);
  EXPECT_EQ(edit->GetValue(), -1);
}

TEST_F(SpinEditTest, ButtonHalvesSplitAtTheAntiDiagonal) {
  TZLKSpinButton* button = edit->Button();
  struct Case {
    int width, height, x, y;
    uint8_t half;
  };
  const Case cases[] = {
      {20, 20, 5, 14, TZLKSpinButton::kUpper},  // y == H - x: on the line
      {20, 20, 5, 16, TZLKSpinButton::kLower},
      {20, 20, 0, 0, TZLKSpinButton::kUpper},
      {20, 20, 19, 19, TZLKSpinButton::kLower},
      {30, 20, 10, 5, TZLKSpinButton::kUpper},   // 20 - 10 * 30 / 20 = 5
      {30, 20, 10, 6, TZLKSpinButton::kLower},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height) + " at " + std::to_string(c.x) + "," +
                 std::to_string(c.y));
    // HalfAt depends on the button's current size, so the button is resized before each query.
    button->SetBounds(0, 0, c.width, c.height);
    // A point lying on the dividing line itself belongs to the upper half.
    EXPECT_EQ(button->HalfAt(c.x, c.y), c.half);
  }
}

// With the default interval, the press steps once at once. The first repeat comes 300 ms after the
// press, then one every 100 ms. Within 550 ms that gives four steps, so the value goes from 0 to
// 4.
TEST_F(SpinEditTest, HoldingTheUpHalfRepeatsAfterIntervalPlus200ThenEveryInterval) {
  edit->SetMaxValue(9999);
  edit->SetValue(0);
  std::vector<uint64_t> at;  // the virtual time of each step, from the press
  const uint64_t start = plat::test::GuiClock().MonotonicMs();
  // Every change records its time relative to the press. The leading 0 shows that the press itself
  // steps before any timer fires.
  edit->OnChange = [&](plat::TObject*) { at.push_back(plat::test::GuiClock().MonotonicMs() - start); };
  plat::test::MouseDown(ButtonWindow(), UpperPoint());
  plat::test::AdvanceTime(550);
  EXPECT_EQ(at, (std::vector<uint64_t>{0, 300, 400, 500}));
  EXPECT_EQ(edit->GetValue(), 4);
  plat::test::MouseUp(ButtonWindow(), UpperPoint());
  // After the release, 500 more ms leave the value at 4, so no timer remains to step it.
  EXPECT_EQ(edit->Button()->TimerIdent(), 0) << "a release inside frees the timer";
  plat::test::AdvanceTime(500);
  EXPECT_EQ(edit->GetValue(), 4);
}

TEST_F(SpinEditTest, IntervalOffTheStepIsRoundedUpAndNeverRaises) {
  edit->SetInterval(75);
  edit->SetValue(50);
  plat::test::MouseDown(ButtonWindow(), LowerPoint());
  // A press on the lower half steps down once, immediately: 50 becomes 49.
  EXPECT_EQ(edit->GetValue(), 49);
  plat::test::AdvanceTime(300);
  EXPECT_EQ(edit->GetValue(), 48) << "75 + 200 waits 300 ms";
  plat::test::AdvanceTime(100);
  EXPECT_EQ(edit->GetValue(), 47) << "75 repeats every 100 ms";
  // Sliding off the pressed half pauses the steps; back on, they go on.
  plat::test::MoveMouse(ButtonWindow(), UpperPoint());
  plat::test::AdvanceTime(300);
  // While the pointer rests on the upper half, the held lower press neither steps nor switches
  // direction.
  EXPECT_EQ(edit->GetValue(), 47);
  plat::test::MoveMouse(ButtonWindow(), LowerPoint());
  plat::test::AdvanceTime(100);
  // Back on the lower half, the next step comes within one 100 ms repeat period.
  EXPECT_EQ(edit->GetValue(), 46);
  plat::test::MouseUp(ButtonWindow(), LowerPoint());
}

TEST_F(SpinEditTest, RaisingStepReleasesTheRepeatTimer) {
  int steps = 0;
  // The first call, made by the press, passes. The second call, made by the repeat at 300 ms,
  // throws.
  edit->Button()->OnTopClick = [&](plat::TObject*) {
    if (++steps == 2) throw plat::Exception("refused");
  };
  // Any modal box opened while the test runs is answered with its default button, so a report of
  // the raise cannot stall the pumping.
  plat::test::SetModalResponder([](plat::test::ModalContext& context) { context.PressDefault(); });
  plat::test::MouseDown(ButtonWindow(), UpperPoint());
  EXPECT_NE(edit->Button()->TimerIdent(), 0);
  plat::test::AdvanceTime(300);  // the first repeat raises
  EXPECT_EQ(steps, 2);
  EXPECT_EQ(edit->Button()->TimerIdent(), 0) << "the timer went with the raising step";
  // A further 500 ms with no new calls shows that no timer went on stepping after the raise.
  plat::test::AdvanceTime(500);
  EXPECT_EQ(steps, 2);
  plat::test::MouseUp(ButtonWindow(), UpperPoint());
}

TEST_F(SpinEditTest, ReleaseOutsideWithoutAMoveLeavesTheButtonUpForTheNextClick) {
  edit->SetValue(1);
  plat::test::MouseDown(ButtonWindow(), UpperPoint());
  // The press alone steps 1 to 2.
  EXPECT_EQ(edit->GetValue(), 2);
  // Released beyond the button's right end, with no move reported before.
  const POINT outside{edit->Button()->Width() + 10, 3};
  // No move is sent before this release, so the button learns that the pointer is outside only
  // from the release point itself.
  plat::test::MouseUp(ButtonWindow(), outside);
  EXPECT_EQ(edit->Button()->State(), TZLKSpinButton::kNormal);
  plat::test::AdvanceTime(1000);
  EXPECT_EQ(edit->GetValue(), 2) << "no repeats after the release";
  // A full click after that still steps, from 2 to 3.
  plat::test::Click(ButtonWindow(), UpperPoint());
  EXPECT_EQ(edit->GetValue(), 3);
}

TEST_F(SpinEditTest, ReadOnlyClickBeepsOnceAndChangesNothing) {
  edit->SetReadOnly(true);
  edit->SetValue(5);
  // The journal is cleared first, so that only beeps from this click are counted.
  plat::test::ClearJournal();
  plat::test::Click(ButtonWindow(), UpperPoint());
  EXPECT_EQ(edit->GetValue(), 5);
  // Exactly one "beep" entry is recorded, and the value keeps 5.
  EXPECT_EQ(JournalOf("beep"), std::vector<std::string>{"0"});
}

TEST_F(SpinEditTest, FocusExitCorrectsATypedNumberAboveTheMaximum) {
  edit->SetMaxValue(9999);
  edit->SetFocus();
  plat::test::Pump();
  edit->SelectAll();
  // 12345 is above MaxValue 9999 but stays as typed. Correction waits until the focus leaves the
  // edit.
  plat::test::Type("12345");
  EXPECT_EQ(edit->Text(), "12345") << "not corrected while typing";
  // The second edit is owned by the form, so TearDown frees it too.
  auto* other = new plat::TEdit(form);
  other->SetParent(form);
  other->SetBounds(10, 60, 80, 24);
  other->SetFocus();
  plat::test::Pump();
  EXPECT_EQ(edit->Text(), "9999");
}

TEST_F(SpinEditTest, CharacterFilterFollowsEditorEnabled) {
  // Keys 8, 13 and 27 are Backspace, Enter and Escape. With the editor enabled, Backspace, Enter,
  // Escape, '+' and '7' pass. With it disabled, only Enter and Escape pass. Space, '.' and 'a' are
  // refused in both cases.
  const std::vector<char32_t> keys = {8, 13, 27, 32, '.', '+', 'a', '7'};
  const std::vector<bool> enabled = {true, true, true, false, false, true, false, true};
  const std::vector<bool> disabled = {false, true, true, false, false, false, false, false};
  for (size_t i = 0; i < keys.size(); ++i) {
    SCOPED_TRACE(static_cast<int>(keys[i]));
    edit->SetEditorEnabled(true);
    EXPECT_EQ(edit->IsValidChar(keys[i]), enabled[i]);
    edit->SetEditorEnabled(false);
    EXPECT_EQ(edit->IsValidChar(keys[i]), disabled[i]);
  }
}

// A key as a person presses it, with the modifier held around it.
void Chord(plat::UINT modifier, plat::UINT key, const std::string& text = {}) {
  // A modifier of 0 means a plain key. Otherwise the modifier is held down around the key, so the
  // edit sees it as pressed.
  if (modifier != 0) plat::test::KeyDown(modifier);
  plat::test::Key(key, text);
  if (modifier != 0) plat::test::KeyUp(modifier);
}

TEST_F(SpinEditTest, NoKeyEditsTheFieldWhileTheEditorIsDisabled) {
  edit->SetMaxValue(9999);
  edit->SetFocus();
  plat::test::Pump();
  edit->SelectAll();
  plat::test::Type("45");  // undoable typing, so that Ctrl+Z would have something to undo
  ASSERT_EQ(edit->Text(), "45");
  // The editor is disabled only after typing, so the field holds text and an undo step that the
  // keys below could act on.
  edit->SetEditorEnabled(false);
  // The clipboard holds "9" so that both a paste and a cut would show: a paste would change the
  // text, and a cut would replace the clipboard.
  plat::Clipboard()->SetAsText("9");
  struct Case {
    const char* name;
    plat::UINT modifier;
    plat::UINT key;
    const char* text;
    bool is_selected;
  };
  const Case kCases[] = {
      {"Ctrl+Z", plat::VK_CONTROL, 'Z', "\x1a", false},
      {"Delete", 0, plat::VK_DELETE, "", false},
      {"Delete with its DEL character", 0, plat::VK_DELETE, "\x7f", false},
      {"Delete over a selection", 0, plat::VK_DELETE, "", true},
      {"Backspace", 0, plat::VK_BACK, "\b", false},
      {"Backspace over a selection", 0, plat::VK_BACK, "\b", true},
      {"Shift+Delete", plat::VK_SHIFT, plat::VK_DELETE, "", true},
      {"Ctrl+X", plat::VK_CONTROL, 'X', "\x18", true},
      {"Ctrl+V", plat::VK_CONTROL, 'V', "\x16", true},
      {"Shift+Insert", plat::VK_SHIFT, plat::VK_INSERT, "", true},
      {"a digit", 0, '7', "7", true},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    if (c.is_selected) {
      edit->SelectAll();
    } else {
      // The caret is placed between the two digits, so both Delete and Backspace have a character
      // they could remove.
      edit->SetSelStart(1);
      edit->SetSelLength(0);
    }
    Chord(c.modifier, c.key, c.text);
    EXPECT_EQ(edit->Text(), "45");
    if (edit->Text() != "45") edit->SetText("45");  // each case from the same field
  }
  // The clipboard still holds "9", so none of the cutting chords replaced it.
  EXPECT_EQ(plat::Clipboard()->AsText(), "9") << "nothing was cut";
  plat::Clipboard()->Clear();
}

TEST_F(SpinEditTest, PasteIsTakenOnlyByAnEditableField) {
  struct Case {
    const char* name;
    bool is_editor_enabled;
    bool is_read_only;
    const char* pasted;
    const char* after;
  };
  const Case kCases[] = {
      {"editable", true, false, "77", "77"},
      {"editor disabled", false, false, "77", "12"},
      {"read-only", true, true, "77", "12"},
      // One line, without what typing never inserts: a number copied from
      // a terminal with its line end, tabs, DEL and C1 characters.
      {"control characters", true, false, "\t7\x7F" "7\xC2\x85\r\n", "77"},
  };
  edit->SetFocus();
  plat::test::Pump();
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Each case first makes the field editable and sets "12", then applies its own flags. That way
    // no case starts from what the previous one left behind.
    edit->SetEditorEnabled(true);
    edit->SetReadOnly(false);
    edit->SetText("12");
    edit->SetEditorEnabled(c.is_editor_enabled);
    edit->SetReadOnly(c.is_read_only);
    plat::Clipboard()->SetAsText(c.pasted);
    edit->SelectAll();
    Chord(plat::VK_CONTROL, 'V', "\x16");
    EXPECT_EQ(edit->Text(), c.after) << "Ctrl+V";
    // The text is selected again, so Shift+Insert replaces the whole field just as Ctrl+V did.
    // Both chords must give the same result.
    edit->SelectAll();
    Chord(plat::VK_SHIFT, plat::VK_INSERT);
    EXPECT_EQ(edit->Text(), c.after) << "Shift+Insert";
  }
  plat::Clipboard()->Clear();
}

TEST_F(SpinEditTest, ArrowAndPageKeysStepTheValue) {
  // With a line size of 3 and a page size of 20, the run goes 50, 53, 50, 47, 67, 87. Page up from
  // 87 would reach 107, so it clamps to 100. Page down from 100 gives 80, and up gives 83.
  edit->SetMaxValue(100);
  edit->SetLineSize(3);
  edit->SetPageSize(20);
  edit->SetValue(50);
  edit->SetFocus();
  plat::test::Pump();
  struct Case {
    plat::UINT key;
    int value;
  };
  // The value clamps at the bounds; every key steps from what the field shows.
  const Case kCases[] = {{plat::VK_UP, 53},   {plat::VK_DOWN, 50}, {plat::VK_DOWN, 47}, {plat::VK_PRIOR, 67},
                         {plat::VK_PRIOR, 87}, {plat::VK_PRIOR, 100}, {plat::VK_NEXT, 80}, {plat::VK_UP, 83}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.value);
    plat::test::Key(c.key);
    EXPECT_EQ(edit->GetValue(), c.value);
  }
  edit->SetEditorEnabled(false);
  // Up from 83 gives 86 even with the editor disabled.
  plat::test::Key(plat::VK_UP);
  EXPECT_EQ(edit->GetValue(), 86) << "a disabled editor still steps";
}

TEST_F(SpinEditTest, EnterTellsTheFormAndIsSwallowedEscapePasses) {
  // The form collects here the WParam of each CM_DIALOGKEY it handles.
  std::vector<plat::WPARAM> dialog_keys;
  // The form's CM_DIALOGKEY is performed, not posted: watch it through WndProc.
  class KeyForm : public plat::TForm {
   public:
    using plat::TForm::TForm;
    std::vector<plat::WPARAM>* keys = nullptr;
    // The key is recorded and then handed on, so the form still handles it as usual.
    void WndProc(plat::TMessage& msg) override {
      if (msg.Msg == plat::CM_DIALOGKEY && keys != nullptr) keys->push_back(msg.WParam);
      plat::TForm::WndProc(msg);
    }
  };
  // This form is separate from the fixture's, so the spin edit on it reports to a form that
  // records its dialog keys. Deleting key_form at the end also removes the spin edit it owns.
  auto* key_form = new KeyForm(plat::Application);
  key_form->keys = &dialog_keys;
  key_form->SetBounds(0, 0, 200, 100);
  auto* spin = new TZLKSpinEdit(key_form);
  spin->SetParent(key_form);
  key_form->Show();
  spin->SetFocus();
  plat::test::Pump();
  spin->SetText("5");
  plat::test::Key(plat::VK_RETURN, "\r");
  plat::test::Key(plat::VK_ESCAPE, "\x1b");
  // Both Enter (13) and Escape (27) reach the form as dialog keys, in the order they were pressed.
  EXPECT_EQ(dialog_keys, (std::vector<plat::WPARAM>{13, 27}));
  EXPECT_EQ(spin->Text(), "5") << "Enter added no line";
  delete key_form;
}

}  // namespace
}  // namespace zlk::test
