// The single-line self-painted edit on a headless form: the character under
// a mouse x and the caret's place for the three alignments (widths measured
// by the platform's text layer), scrolling that keeps the caret in view,
// the automatic size with a button row, the password character and its
// messages, the caret's blink time, and the edit messages of the control.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "plat/controls.h"
#include "plat/forms/clipbrd.h"
#include "plat/forms/forms.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "plat/testing/pixels.h"
#include "zlk/containers.h"
#include "zlk/custom_edit.h"

namespace zlk::test {
namespace {

// Sets up each test with a fresh form at 100,100 and 300 by 200, holding one toolkit edit at 10,10
// and 120 by 22, shown and pumped before the test body runs. TearDown deletes only the form, which
// is the owner passed to the edit and to every control a test creates. The tests drive the edit
// through its own methods, through edit messages sent with Perform, and through keys, clicks and
// modal responders from the testing layer. They then read back text, caret, scroll, geometry,
// clipboard or pixels. Expected x positions come from Width, so they follow the platform's text
// layer rather than fixed numbers.
class CustomEditTest : public ToolkitTest {
 protected:
  void SetUp() override {
    ToolkitTest::SetUp();
    form = new plat::TForm(plat::Application);
    form->SetBounds(100, 100, 300, 200);
    edit = new TZLKCustomEdit(form);
    edit->SetParent(form);
    edit->SetBounds(10, 10, 120, 22);
    form->Show();
    // Pumping lets the show and its messages run, so geometry and focus are settled before a test
    // reads them.
    plat::test::Pump();
  }
  void TearDown() override {
    delete form;
    ToolkitTest::TearDown();
  }
  // The width of `text` in the edit's font, measured apart from the edit.
  int Width(const std::string& text) {
    // A separate 1 by 1 bitmap shares only the font, so the width ignores the edit's scroll,
    // alignment and 3D offsets.
    plat::TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas()->Font()->Assign(edit->Font());
    return probe.Canvas()->TextWidth(text);
  }
  plat::TForm* form = nullptr;
  TZLKCustomEdit* edit = nullptr;
};

TEST_F(CustomEditTest, MouseXGivesTheCharacterWhoseMiddleItReaches) {
  edit->SetText("abc");
  const plat::RECT text = edit->TextRect();
  struct Case {
    plat::TAlignment alignment;
    int origin;  // one pixel left of where the text starts
  };
  const int width = Width("abc");
  // Each origin is one pixel left of the text's start. For a rectangle from 3 to 113 and a text
  // width of 20, centre gives 3 + (110 - 20) / 2 - 1 = 47.
  const Case cases[] = {
      {plat::taLeftJustify, static_cast<int>(text.left) - 1},
      {plat::taRightJustify, static_cast<int>(text.right) - width - 1},
      {plat::taCenter, static_cast<int>(text.left) + (text.right - text.left - width) / 2 - 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.alignment));
    edit->SetAlignment(c.alignment);
    const int a = Width("a");
    const int ab = Width("ab");
    EXPECT_EQ(edit->Perform(plat::EM_CHARFROMPOS, 0, plat::MAKELONG(c.origin, 0)), 0) << "before the first half";
    // Each x lies one pixel past a character's middle, so the edit must round at the middle. With
    // widths of 7 for "a" and 14 for "ab", origin + 4 gives 1 and origin + 11 gives 2.
    EXPECT_EQ(edit->Perform(plat::EM_CHARFROMPOS, 0, plat::MAKELONG(c.origin + a / 2 + 1, 0)), 1);
    EXPECT_EQ(edit->Perform(plat::EM_CHARFROMPOS, 0, plat::MAKELONG(c.origin + a + (ab - a) / 2 + 1, 0)), 2);
    // An x far past the text is clamped to the text's length.
    EXPECT_EQ(edit->Perform(plat::EM_CHARFROMPOS, 0, plat::MAKELONG(c.origin + width + 20, 0)), 3) << "past the end";
    // Index 2 is the left edge of "c", which is the origin plus the width of "ab". LOWORD takes
    // the x from the packed result.
    EXPECT_EQ(plat::LOWORD(edit->Perform(plat::EM_POSFROMCHAR, 2, 0)), c.origin + ab);
  }
}

TEST_F(CustomEditTest, ThreeDStylesMoveTheTextByTheirDepth) {
  edit->SetText("abc");
  const int left = edit->TextRect().left;
  struct Case {
    TZLKThreeDStyle style;
    int shift;
  };
  edit->Font3D()->SetShadowDepth(3);
  edit->Font3D()->SetLightDepth(2);
  // Sunken styles shift by the shadow depth of 3, raised ones by the light depth of 2, with or
  // without the shadow variant. tdNone shifts nothing.
  const Case cases[] = {{tdNone, 0}, {tdSunken, 3}, {tdSunkenShadow, 3}, {tdRaised, 2}, {tdRaisedShadow, 2}};
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    edit->Font3D()->SetStyle(c.style);
    EXPECT_EQ(plat::LOWORD(edit->Perform(plat::EM_POSFROMCHAR, 0, 0)), left - 1 + c.shift);
  }
}

TEST_F(CustomEditTest, CaretStaysInViewAndScrollingBackStopsAtZero) {
  edit->SetFocus();
  plat::test::Pump();
  // Sixty wide letters can't fit in 120 pixels. Caret positions here count from 1, so 61 is after
  // the last letter and forces a scroll.
  edit->SetText(std::string(60, 'w'));
  edit->Model().SetCaretPos(61);
  const plat::RECT text = edit->TextRect();
  EXPECT_GT(edit->ScrollOffset(), 0);
  plat::POINT caret{};
  plat::GetCaretPos(&caret);
  EXPECT_LE(caret.x, text.right + 1) << "the caret stays in the text rectangle";
  EXPECT_GE(caret.x, text.left);
  edit->Model().SetCaretPos(1);
  EXPECT_EQ(edit->ScrollOffset(), 0) << "back at the start, the scroll never goes below 0";
  plat::GetCaretPos(&caret);
  EXPECT_EQ(caret.x, text.left);  // origin left - 1, plus 1
}

TEST_F(CustomEditTest, AutoSizeKeepsRoomForTheButtons) {
  for (int i = 0; i < 3; ++i) edit->CustomButtons()->Add();
  // Forty pixels is less than the button row needs, so autosize must widen the edit.
  edit->SetWidth(40);
  edit->SetAutoSize(true);
  EXPECT_GE(edit->Width(), 78) << "3 buttons of 16 and 30 for the text";
  // The height of "Qp" times 5/4 in integer arithmetic, plus 5. For example, a row of 16 gives 20
  // + 5 = 25.
  EXPECT_EQ(edit->Height(), [&] {
    plat::TBitmap probe;
    probe.SetSize(1, 1);
    probe.Canvas()->Font()->Assign(edit->Font());
    return probe.Canvas()->TextHeight("Qp") * 5 / 4 + 5;
  }());
  plat::test::Pump();
  const plat::RECT text = edit->TextRect();
  for (int i = 0; i < 3; ++i) {
    TZLKSpeedButton* button = edit->CustomButtons()->Items(i)->Button();
    // Buttons sit edge to edge from one pixel right of the text rectangle. With text.right at 50,
    // their lefts are 51, 67 and 83.
    EXPECT_EQ(button->Left(), text.right + 1 + 16 * i);
    EXPECT_EQ(button->Width(), 16);
  }
  EXPECT_EQ(edit->ClientRect().right - text.right, 3 * 16 + 1 + 1) << "the row and the text's inset";
}

TEST_F(CustomEditTest, PasswordCharacterHidesTheTextAndRefusesTheClipboard) {
  edit->SetText("secret");
  EXPECT_EQ(edit->Perform(plat::EM_SETPASSWORDCHAR, '*', 0), 0);
  EXPECT_EQ(edit->Perform(plat::EM_GETPASSWORDCHAR, 0, 0), '*');
  // Each of the six characters is shown as the password character, while Text keeps the real
  // value.
  EXPECT_EQ(edit->DisplayText(), "******");
  // A known clipboard value reveals whether the copy below wrote anything.
  plat::Clipboard()->SetAsText("outside");
  edit->SelectAll();
  edit->CopyToClipboard();
  EXPECT_EQ(plat::Clipboard()->AsText(), "outside") << "copy refused";
  // The paste must leave the text alone, even though the whole text is selected.
  edit->PasteFromClipboard();
  EXPECT_EQ(edit->Text(), "secret") << "paste refused";
  // A password character of 0 allows copying again, and the SelectAll selection is still in place.
  edit->SetPasswordChar(0);
  edit->CopyToClipboard();
  EXPECT_EQ(plat::Clipboard()->AsText(), "secret");
  plat::Clipboard()->Clear();
}

TEST_F(CustomEditTest, CaretRestoresTheBlinkTimeItFound) {
  plat::SetCaretBlinkTime(300);
  // The edit is created after the time is set, so 300 is the time it finds.
  auto* other = new TZLKCustomEdit(form);
  other->SetParent(form);
  other->SetBounds(10, 50, 120, 22);
  other->Caret()->SetBlinkRate(800);
  // Focus shows the caret, and the edit's rate of 800 becomes the system blink time.
  other->SetFocus();
  plat::test::Pump();
  EXPECT_EQ(plat::GetCaretBlinkTime(), 800u);
  auto* plain = new plat::TEdit(form);
  plain->SetParent(form);
  plain->SetBounds(10, 90, 120, 22);
  // The caret goes when a plain platform edit takes the focus, and the edit must put back the
  // blink time it found.
  plain->SetFocus();  // the toolkit edit's caret goes
  plat::test::Pump();
  EXPECT_EQ(plat::GetCaretBlinkTime(), 300u) << "the time found at creation, not a default";
}

TEST_F(CustomEditTest, EditMessagesOfTheControl) {
  edit->SetText("hello world");
  // Selection bounds past the end are clamped to the length, 11.
  edit->Perform(plat::EM_SETSEL, 100, 200);
  plat::DWORD start = 0;
  plat::DWORD end = 0;
  edit->Perform(plat::EM_GETSEL, reinterpret_cast<plat::WPARAM>(&start), reinterpret_cast<plat::LPARAM>(&end));
  EXPECT_EQ(start, 11u);
  EXPECT_EQ(end, 11u);
  // A reversed range, 5 then 2, is ordered to 2..5. These message offsets count from 0, giving
  // "llo".
  edit->Perform(plat::EM_SETSEL, 5, 2);
  EXPECT_EQ(edit->SelText(), "llo");
  EXPECT_EQ(edit->Perform(plat::WM_GETTEXTLENGTH, 0, 0), 11);
  char buffer[6] = {};
  // Six bytes hold five characters and the terminator. The result counts the copied characters
  // without the terminator.
  EXPECT_EQ(edit->Perform(plat::WM_GETTEXT, sizeof(buffer), reinterpret_cast<plat::LPARAM>(buffer)), 5);
  EXPECT_STREQ(buffer, "hello");
  int changes = 0;
  // OnChange is set after the earlier SetText, so only WM_SETTEXT is counted.
  edit->OnChange = [&](plat::TObject*) { ++changes; };
  edit->Perform(plat::WM_SETTEXT, 0, reinterpret_cast<plat::LPARAM>("new"));
  EXPECT_EQ(edit->Text(), "new");
  EXPECT_EQ(changes, 1);
  plat::RECT rect{};
  edit->Perform(plat::EM_GETRECT, 0, reinterpret_cast<plat::LPARAM>(&rect));
  EXPECT_EQ(rect.right, edit->TextRect().right);
  EXPECT_EQ(edit->Perform(plat::WM_GETDLGCODE, 0, 0) & 0x81, 0x81);
}

TEST_F(CustomEditTest, NoControlCharacterIsTyped) {
  edit->SetText("abc");
  edit->SetFocus();
  plat::test::Pump();
  // Counting from 1, position 2 lies after "a", so Delete removes "b".
  edit->SetCaretPos(2);
  // The Delete key as some keyboards give it: the key and a DEL character.
  plat::test::Key(plat::VK_DELETE, "\x7f");
  // The DEL character that arrives with the key must not be inserted, so exactly one character
  // goes.
  EXPECT_EQ(edit->Text(), "ac");
  for (const char* control : {"\x7f", "\xc2\x80", "\xc2\x85", "\xc2\x9f", "\x01", "\x1f"}) {
    SCOPED_TRACE(static_cast<int>(static_cast<unsigned char>(control[1])));
    // Each of these typed strings must be dropped, leaving the text unchanged.
    plat::test::Type(control);
    EXPECT_EQ(edit->Text(), "ac");
  }
  plat::test::Type("\xc2\xa0\xc3\xa9");  // no-break space and e acute: ordinary characters
  EXPECT_EQ(edit->Text(), "a\xc2\xa0\xc3\xa9" "c");
}

TEST_F(CustomEditTest, ABevelOtherThanTheWindowsBorderIsPaintedAndSizesTheEdit) {
  constexpr plat::TColor kBorder = 0x0000FF;
  edit->Bevel()->SetMode(bmCustom);
  edit->Bevel()->SetBorderColor(kBorder);
  edit->Bevel()->SetBorderWidth(3);  // no 3D frames: the border is all there is
  plat::test::Pump();
  // The snapshot is in the edit's own coordinates, so 0,0 is its outer corner.
  const plat::test::Image shot = plat::test::Snapshot(edit->Handle());
  const uint32_t border = plat::test::ImagePixel(static_cast<plat::COLORREF>(kBorder));
  const uint32_t white = plat::test::ImagePixel(0xFFFFFF);
  // These points cover the top-left corner, the inner edge of the band at 2, the far corner, and
  // the right band at width - 3.
  for (const plat::POINT at : {plat::POINT{0, 0}, plat::POINT{2, 2},
                               plat::POINT{shot.width_px - 1, shot.height_px - 1},
                               plat::POINT{shot.width_px - 3, shot.height_px / 2}}) {
    SCOPED_TRACE(std::to_string(at.x) + "," + std::to_string(at.y));
    EXPECT_EQ(shot.At(at.x, at.y), border);
  }
  EXPECT_EQ(shot.At(3, 3), white) << "the border is three pixels wide";

  // The automatic height: the row of "Qp" and a quarter, plus the border on
  // both sides (plus 5 with the window's border).
  plat::TBitmap probe;
  probe.SetSize(1, 1);
  probe.Canvas()->Font()->Assign(edit->Font());
  // For a row of 20, the custom border gives 26 and the windows border 25.
  const int row = probe.Canvas()->TextHeight("Qp") * 5 / 4;
  edit->SetAutoSize(true);
  EXPECT_EQ(edit->Height(), row + 2 * 3);
  edit->Bevel()->SetMode(bmWindows);
  plat::test::Pump();
  // With the windows border back, the height drops to the row plus 5.
  EXPECT_EQ(edit->Height(), row + 5);
}

TEST_F(CustomEditTest, TextAndSelectionBuffersHoldWholeCharacters) {
  edit->SetText("\xe3\x81\x82\xe3\x81\x84");  // two characters of three bytes
  struct Case {
    size_t buffer_bytes;
    const char* text;
  };
  // No character is cut. Seven bytes hold both characters and the terminator, 6 and 4 hold one,
  // and 3 or 1 hold none, since a character needs three bytes plus the terminator.
  const Case kCases[] = {{7, "\xe3\x81\x82\xe3\x81\x84"}, {6, "\xe3\x81\x82"}, {4, "\xe3\x81\x82"},
                         {3, ""}, {1, ""}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.buffer_bytes);
    // The buffer is filled with "x" so that a missing terminator would show in the comparison.
    std::vector<char> buffer(c.buffer_bytes, 'x');
    EXPECT_EQ(edit->Perform(plat::WM_GETTEXT, c.buffer_bytes, reinterpret_cast<plat::LPARAM>(buffer.data())),
              static_cast<plat::LRESULT>(std::strlen(c.text)));
    EXPECT_STREQ(buffer.data(), c.text);
  }
  edit->SetText("hello");
  edit->SetSelStart(2);
  edit->SetSelLength(3);
  // Unlike the message offsets, SelStart counts from 1. Start 2 and length 3 cover "ell", which
  // "EY" replaces.
  edit->SetSelTextBuf("EY");
  EXPECT_EQ(edit->Text(), "hEYo");
  edit->SetSelStart(1);
  edit->SetSelLength(1);
  // A null buffer deletes the selection, here the "h" at start 1.
  edit->SetSelTextBuf(nullptr);
  EXPECT_EQ(edit->Text(), "EYo");
}

TEST_F(CustomEditTest, CaretBitmapComesFromAnImageList) {
  auto* list = new TZLKBitmapList(form);
  for (const plat::TColor colour : {plat::clRed, plat::clBlue}) {
    auto* item = static_cast<TZLKBitmapListItem*>(list->GetItem(list->Add()));
    plat::TBitmap bitmap;
    // The count after each Add is 1 and then 2, so the bitmaps are 4 by 9 and 5 by 9.
    bitmap.SetSize(3 + list->GetCount(), 9);
    bitmap.Canvas()->Brush()->SetColor(colour);
    bitmap.Canvas()->FillRect(plat::RECT{0, 0, bitmap.Width(), bitmap.Height()});
    item->SetBitmap(&bitmap);
  }
  TZLKCaret* caret = edit->Caret();
  caret->SetStyle(TZLKCaretStyles::csBitmap);
  caret->SetImageList(list);
  // Index 0 is used first, so the shape has the red bitmap's width.
  EXPECT_EQ(caret->Shape().cx, 4);
  EXPECT_EQ(caret->Bitmap()->Canvas()->Pixels(0, 0), plat::clRed);
  caret->SetListIndex(1);
  EXPECT_EQ(caret->Shape().cx, 5);
  EXPECT_EQ(caret->Shape().cy, 9);
  EXPECT_EQ(caret->Bitmap()->Canvas()->Pixels(4, 8), plat::clBlue);
  edit->SetFocus();  // built from the list's image
  plat::test::Pump();
  delete list;
  // The caret drops its pointer once the list it used is deleted.
  EXPECT_EQ(caret->ImageList(), nullptr);
  EXPECT_EQ(caret->Shape().cx, 5) << "the bitmap taken stays";
}

TEST_F(CustomEditTest, ReplaceAsksThroughItsDialogAndSearchAsksToRestart) {
  edit->SetText("a a a");
  // Answers are used in order: yes, no, then All. So the first and third "a" become "b".
  std::vector<int> answers = {plat::IDYES, plat::IDNO, 100};  // 100: the All button
  std::vector<std::string> titles;
  plat::test::SetModalResponder([&](plat::test::ModalContext& context) {
    titles.push_back(context.Title());
    const int answer = answers.front();
    answers.erase(answers.begin());
    context.Press(answer);
  });
  EXPECT_TRUE(edit->SearchAndReplace("a", "b", stTop, false, false, sdDown, true, false));
  EXPECT_EQ(edit->Text(), "b a b");
  // Every match asks once, including the one answered with All.
  EXPECT_EQ(titles, (std::vector<std::string>{"Replace?", "Replace?", "Replace?"}));
  // At the end going down the message box asks to start again from the top.
  plat::test::ClearJournal();
  plat::test::SetModalResponder([](plat::test::ModalContext& context) { context.Press(plat::IDNO); });
  // Position 6 is after the end of the five-character text, so a downward search finds nothing
  // more.
  edit->Model().SetCaretPos(6);
  EXPECT_FALSE(edit->Search("b", stCursor, false, false, sdDown));
  EXPECT_EQ(JournalOf("message-box"), std::vector<std::string>{"Search: At bottom ... restart from top?"});
}

// A paste inserts what typing could have typed: no C0 character (a line
// end, a tab), no DEL and no C1 character, whichever way it is asked for.
TEST_F(CustomEditTest, APasteTakesNoControlCharacters) {
  struct Case {
    const char* pasted;
    const char* after;
  };
  const Case cases[] = {
      {"/home/user/scans\n", "/home/user/scans"},
      {"pa\tste\nnl\x7F" "del\xC2\x85x\r\n", "pastenldelx"},
      {"\xE4\xBF\x9D\xE5\xAD\x98\xC2\x9B\x01", "\xE4\xBF\x9D\xE5\xAD\x98"},  // 保存, CSI, SOH
  };
  // Three ways to paste: Ctrl+V with the key's character, Shift+Insert, and WM_PASTE. Each must
  // filter the text in the same way.
  const std::function<void()> pastes[] = {
      [] {
        plat::test::KeyDown(plat::VK_CONTROL);
        plat::test::Key('V', "\x16");
        plat::test::KeyUp(plat::VK_CONTROL);
      },
      [] {
        plat::test::KeyDown(plat::VK_SHIFT);
        plat::test::Key(plat::VK_INSERT);
        plat::test::KeyUp(plat::VK_SHIFT);
      },
      [this] { edit->Perform(plat::WM_PASTE, 0, 0); },
  };
  edit->SetFocus();
  plat::test::Pump();
  for (const Case& c : cases) {
    for (size_t way = 0; way < std::size(pastes); ++way) {
      SCOPED_TRACE(testing::Message() << testing::PrintToString(std::string(c.pasted)) << ", way " << way);
      // Each way starts from "old" fully selected, so the result is only the filtered clipboard
      // text.
      edit->SetText("old");
      edit->SelectAll();
      plat::Clipboard()->SetAsText(c.pasted);
      pastes[way]();
      EXPECT_EQ(edit->Text(), c.after);
    }
  }
  plat::Clipboard()->Clear();
}

TEST_F(CustomEditTest, ContextMenuCopiesAndSelectsAll) {
  // The menu's ids follow its items: Undo 1, Cut 2, Copy 3, Insert 4,
  // Delete 5, Select all 6 (separators have none); greyed ones refuse.
  edit->SetText("abc");
  // This selects "ab", as the copy below shows.
  edit->Model().Select(1, 2);
  const auto right_click_choosing = [&](plat::UINT id) {
    plat::test::SetModalResponder([id](plat::test::ModalContext& context) {
      context.ChooseMenu(id);
      // Cancelling after the choice ends the menu's modal loop, so the click returns.
      context.Cancel();
    });
    plat::test::Click(edit->Handle(), plat::POINT{5, 5}, plat::backend::MouseButton::kRight);
    plat::test::Pump();
  };
  right_click_choosing(3);
  EXPECT_EQ(plat::Clipboard()->AsText(), "ab");
  // A selection of length zero leaves nothing to cut.
  edit->Model().Select(1, 0);
  right_click_choosing(2);  // Cut is greyed without a selection
  EXPECT_EQ(edit->Text(), "abc");
  // Select all, id 6, selects all three characters.
  right_click_choosing(6);
  EXPECT_EQ(edit->SelLength(), 3);
  plat::Clipboard()->Clear();
}

}  // namespace
}  // namespace zlk::test
