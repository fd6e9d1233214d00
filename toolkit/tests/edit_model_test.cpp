// The editing model without a window: the primitive as a table of
// selections, modes and limits, each row undone exactly; typing, undo and
// redo; the edit messages; the selected text into a small buffer; words;
// search and replace with scripted answers.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "plat/controls.h"
#include "plat/messages.h"
#include "zlk/edit_model.h"

namespace zlk {
namespace {

using plat::DWORD;
using plat::MAKELONG;
using plat::WORD;

// A host that counts what it is told and answers from scripts.
class RecordingHost : public TZLKEditModelHost {
 public:
  // The model asks the host for the mode on every edit, so a test can flip this field between
  // edits without telling the model.
  bool IsOverwrite() const override { return is_overwrite; }
  bool IsExtending() const override { return is_extending; }
  void TextChanged(int at) override { changes.push_back(at); }
  void ModifiedChanged() override { ++modified_changes; }
  bool AskRestartSearch(TZLKSearchDirection) override {
    ++restart_questions;
    return restart_answer;
  }
  // Each call records whether All was offered, then pops the next scripted answer; once the script
  // runs dry it answers raCancel, so a model that asks more often than a row expects stops instead
  // of looping.
  TZLKReplaceAnswer ConfirmReplace(bool offer_all) override {
    offered_all.push_back(offer_all);
    if (answers.empty()) return raCancel;
    const TZLKReplaceAnswer answer = answers.front();
    answers.erase(answers.begin());
    return answer;
  }

  // Fields the test sets before an edit (the two modes and the restart answer) or reads afterwards
  // (every counter and log).
  bool is_overwrite = false;
  bool is_extending = false;
  std::vector<int> changes;
  int modified_changes = 0;
  int restart_questions = 0;
  bool restart_answer = false;
  std::vector<TZLKReplaceAnswer> answers;
  std::vector<bool> offered_all;
};

// Each row sets up one selection, mode and limit, replaces the selection once, and checks the
// text, caret and change report; then it undoes and redoes the change. Positions are one-based:
// for example, "ab\r\ncd" with (2, 2) covers b and CR, the LF joins them, and all three become X,
// giving "aXcd" with the caret at 3.
TEST(EditModel, PrimitiveReplacesExactlyWhatItRecordsAndUndoRestoresIt) {
  struct Case {
    const char* name;
    const char* text;
    int sel_start, sel_length;
    bool overwrite;
    int max_length;
    bool read_only;
    const char* insert;
    const char* expected;
    int caret;  // after the change
  };
  // The MaxLength rows count room after removal: "abcde" with a limit of 5, minus the two selected
  // characters, leaves 2 free, so only "WX" of "WXYZ" goes in and the caret ends at 4.
  const Case cases[] = {
      {"insert at the caret", "abc", 2, 0, false, 0, false, "X", "aXbc", 3},
      {"replace a selection", "abcdef", 2, 3, false, 0, false, "X", "aXef", 3},
      {"empty text deletes the selection", "abc", 2, 1, false, 0, false, "", "ac", 2},
      {"a selection ending on CR takes its LF", "ab\r\ncd", 2, 2, false, 0, false, "X", "aXcd", 3},
      {"a selection starting on LF takes its CR", "ab\r\ncd", 4, 2, false, 0, false, "X", "abXd", 4},
      {"a caret between CR and LF inserts before the pair", "ab\r\ncd", 4, 0, false, 0, false, "X", "abX\r\ncd", 4},
      {"overwrite replaces one character", "abc", 2, 0, true, 0, false, "X", "aXc", 3},
      {"overwrite over CR replaces the pair", "ab\r\ncd", 3, 0, true, 0, false, "X", "abXcd", 4},
      {"overwrite at the end inserts", "ab", 3, 0, true, 0, false, "X", "abX", 4},
      {"overwrite with a selection replaces the selection", "abcd", 2, 2, true, 0, false, "X", "aXd", 3},
      {"past MaxLength the part that fits goes in", "abc", 4, 0, false, 5, false, "XYZ", "abcXY", 6},
      {"MaxLength counts the removed selection", "abcde", 2, 2, false, 5, false, "WXYZ", "aWXde", 4},
      {"a full field deletes the selection and inserts nothing", "abcde", 2, 2, false, 3, false, "XY", "ade", 2},
      {"ReadOnly refuses", "abc", 1, 3, false, 0, true, "X", "abc", 0},
      {"characters beyond one byte", "a\xC3\xB1" "b", 2, 1, false, 0, false, "\xE6\x97\xA5\xE6\x9C\xAC",
       "a\xE6\x97\xA5\xE6\x9C\xAC" "b", 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    TZLKEditModel model(&host);
    model.SetText(c.text);
    // SetText may report a change of its own; clearing the log here leaves only the change made by
    // SetSelText.
    host.changes.clear();
    host.is_overwrite = c.overwrite;
    model.SetMaxLength(c.max_length);
    model.SetReadOnly(c.read_only);
    model.Select(c.sel_start, c.sel_length);
    model.SetSelText(std::string(c.insert));
    EXPECT_EQ(model.Text(), c.expected);
    // A row counts as changed when its expected text differs from its starting text; in this table
    // only the ReadOnly row stays the same.
    const bool changed = std::string(c.text) != c.expected;
    EXPECT_EQ(model.Modified(), changed);
    EXPECT_EQ(host.changes.size(), changed ? 1u : 0u);
    if (!changed) {
      EXPECT_EQ(model.SelLength(), c.sel_length) << "a refused change leaves the selection";
      continue;
    }
    EXPECT_EQ(model.CaretPos(), c.caret);
    EXPECT_EQ(model.SelStart(), model.CaretPos());
    EXPECT_EQ(model.SelLength(), 0);
    // For "insert at the caret" this is 2, the start before the edit, not the caret at 3 after it.
    EXPECT_EQ(host.changes[0], c.sel_start) << "the change is reported at the old selection start";
    // Undo gives the text back byte for byte, whatever the mode and limit.
    host.is_overwrite = false;
    model.Undo();
    EXPECT_EQ(model.Text(), c.text);
    // A single Undo empties the stack, so each SetSelText, even one that both deletes and inserts,
    // is recorded as one step.
    EXPECT_FALSE(model.CanUndo());
    model.Redo();
    EXPECT_EQ(model.Text(), c.expected);
  }
}

// Each TypeChar is its own undo record, so two characters need two Undo calls, and Redo replays
// them one at a time.
TEST(EditModel, TypingUndoRedoOneCharacterAStep) {
  RecordingHost host;
  TZLKEditModel model(&host);
  model.TypeChar(U'a');
  model.TypeChar(U'b');
  EXPECT_EQ(model.Text(), "ab");
  model.Undo();
  EXPECT_EQ(model.Text(), "a");
  model.Undo();
  EXPECT_EQ(model.Text(), "");
  EXPECT_FALSE(model.CanUndo());
  model.Undo();  // nothing left: nothing happens
  EXPECT_EQ(model.Text(), "");
  model.Redo();
  EXPECT_EQ(model.Text(), "a");
  EXPECT_EQ(model.GetSelText(), "a") << "the restored text is selected";
  model.Redo();
  EXPECT_EQ(model.Text(), "ab");
  EXPECT_FALSE(model.CanRedo());
  // An edit after an undo empties the redo stack.
  model.Undo();
  EXPECT_TRUE(model.CanRedo());
  // Select(2, 0) puts the caret after the "a" left by the Undo, so the new "c" lands at the end
  // and discards the redo record for "b".
  model.Select(2, 0);
  model.TypeChar(U'c');
  EXPECT_EQ(model.Text(), "ac");
  EXPECT_FALSE(model.CanRedo());
  EXPECT_EQ(model.RedoCount(), 0);
  // Control characters are not typed; the case follows CharCase.
  model.TypeChar(U'\t');
  model.SetCharCase(ecUpperCase);
  model.TypeChar(U'd');
  EXPECT_EQ(model.Text(), "acD");
}

TEST(EditModel, UndoAfterReplacingARangeSelectsTheRestoredText) {
  TZLKEditModel model;
  model.SetText("hello world");
  // Position 7 is the 'w' of "world", so the five characters from there are replaced; Undo then
  // selects those same five at 7.
  model.Replace(7, 5, "there");
  EXPECT_EQ(model.Text(), "hello there");
  model.Undo();
  EXPECT_EQ(model.Text(), "hello world");
  EXPECT_EQ(model.SelStart(), 7);
  EXPECT_EQ(model.SelLength(), 5);
  // Setting a new text drops records that belong to the old one.
  model.SetText("other");
  EXPECT_FALSE(model.CanUndo());
  // After SetText the caret is at 1, the one-based start of the new text.
  EXPECT_EQ(model.CaretPos(), 1);
}

// In "ab\r\ncd" the positions are a 1, b 2, CR 3, LF 4, c 5, d 6, and the end is 7. The caret
// never rests on 4, between CR and LF.
TEST(EditModel, KeysAndMovesKeepLineBreaksWhole) {
  TZLKEditModel model;
  model.SetText("ab\r\ncd");
  model.SetCaretPos(5);
  model.MoveLeft();
  EXPECT_EQ(model.CaretPos(), 3) << "back over the LF onto the CR";
  model.MoveRight();
  EXPECT_EQ(model.CaretPos(), 5) << "on over the following LF";
  model.GotoParaStart();
  EXPECT_EQ(model.CaretPos(), 5);
  model.GotoParaEnd();
  EXPECT_EQ(model.CaretPos(), 7);
  model.SetCaretPos(2);
  // From 2 the paragraph ends at 3, on the CR, not after the LF.
  model.GotoParaEnd();
  EXPECT_EQ(model.CaretPos(), 3);
  model.SetCaretPos(5);
  model.DeleteBack();
  EXPECT_EQ(model.Text(), "abcd") << "Backspace after a line break takes both characters";
  model.SetCaretPos(1);
  // At position 1 there is nothing before the caret, so Backspace leaves "abcd"; DeleteForward
  // then removes the 'a'.
  model.DeleteBack();
  EXPECT_EQ(model.Text(), "abcd");
  model.DeleteForward();
  EXPECT_EQ(model.Text(), "bcd");
  model.SetCaretPos(99);
  EXPECT_EQ(model.CaretPos(), 4) << "the caret stops at length + 1";
}

// While the host reports extending, the caret position given at the last collapse stays the
// anchor. Moving to 5 from the anchor 3 selects (3, 2), and moving to 2 selects (2, 1), because
// the selection always runs from the lower of anchor and caret.
TEST(EditModel, ExtendingMovesTheEndTheCaretLeft) {
  RecordingHost host;
  TZLKEditModel model(&host);
  model.SetText("abcdef");
  model.SetCaretPos(3);
  host.is_extending = true;
  model.SetCaretPos(5);
  EXPECT_EQ(model.SelStart(), 3);
  EXPECT_EQ(model.SelLength(), 2);
  model.SetCaretPos(2);  // past the anchor: the selection turns round
  EXPECT_EQ(model.SelStart(), 2);
  EXPECT_EQ(model.SelLength(), 1);
  // With extending off, the next move collapses the selection at the caret.
  host.is_extending = false;
  model.SetCaretPos(4);
  EXPECT_EQ(model.SelStart(), 4);
  EXPECT_EQ(model.SelLength(), 0);
}

TEST(EditModel, WordsAreSeparatedByDelimitersOnly) {
  TZLKEditModel model;
  model.SetText("one two three");
  EXPECT_EQ(model.CountWords(), 2);
  model.SetText(" lead");
  EXPECT_EQ(model.CountWords(), 0) << "counting starts at the second character";
  model.SetText("one two three");
  // Caret 6 is the 'w' of "two" (t 5, w 6, o 7), so the current word is "two".
  model.SetCaretPos(6);
  EXPECT_EQ(model.GetCurrentWord(), "two");
  model.SelectCurrentWord();
  EXPECT_EQ(model.GetSelText(), "two");
  model.SetCaretPos(6);
  // From inside "two" the next word starts at 9, the 't' of "three", and the previous word from
  // there starts at 5.
  model.GotoNextWord();
  EXPECT_EQ(model.CaretPos(), 9);
  model.GotoPrevWord();
  EXPECT_EQ(model.CaretPos(), 5);
  model.SetCaretPos(9);
  model.SelectLeftWord();
  EXPECT_EQ(model.GetSelText(), "two");
  // Caret 4 is the space after "one"; selecting right skips it and takes "two" only.
  model.SetCaretPos(4);
  model.SelectRightWord();
  EXPECT_EQ(model.GetSelText(), "two");
  model.Upper(1, 3);
  EXPECT_EQ(model.Text(), "ONE two three");
  model.Lower(1, 3);
  EXPECT_EQ(model.Text(), "one two three");
  // Cut returns the removed text: position 4 for 4 characters is the space and "two".
  EXPECT_EQ(model.Cut(4, 4), " two");
  EXPECT_EQ(model.Text(), "one three");
}

// What EM_GETSEL answers: zero-based start and end.
std::pair<DWORD, DWORD> GetSel(TZLKEditModel& model) {
  // The 99s show whether the message really wrote both values.
  DWORD start = 99;
  DWORD end = 99;
  plat::LRESULT result = 0;
  EXPECT_TRUE(model.AnswerMessage(plat::EM_GETSEL, reinterpret_cast<plat::WPARAM>(&start),
                                  reinterpret_cast<plat::LPARAM>(&end), result));
  // The return value packs the start into the low word and the end into the high word, so it must
  // agree with what was written through the pointers.
  EXPECT_EQ(result, static_cast<plat::LRESULT>(MAKELONG(start, end)));
  return {start, end};
}

// Messages use zero-based offsets while the model is one-based: Select(3, 2) selects "cd", which
// EM_GETSEL reports as 2 and 4. A start of -1 leaves the caret at that old start, 2, with nothing
// selected.
TEST(EditModel, EditMessagesClampAndNormaliseSelections) {
  struct Case {
    const char* name;
    intptr_t start, end;
    DWORD want_start, want_end;
  };
  // The text is "abcdefgh" with "cd" selected before each message.
  const Case cases[] = {
      {"0, -1 selects everything", 0, -1, 0, 8},
      {"-1 drops the selection", -1, 5, 2, 2},
      {"a reversed range turns round", 5, 2, 2, 5},
      {"a range past the end is cut to it", 100, 200, 8, 8},
      {"an end past the text stops there", 3, 200, 3, 8},
      {"a start below -1 counts as 0", -7, 3, 0, 3},
      {"an ordinary range", 1, 4, 1, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TZLKEditModel model;
    model.SetText("abcdefgh");
    model.Select(3, 2);
    plat::LRESULT result = 0;
    // Passing the signed start through the cast lets -1 and -7 reach the model as negative values.
    ASSERT_TRUE(model.AnswerMessage(plat::EM_SETSEL, static_cast<plat::WPARAM>(c.start), c.end, result));
    EXPECT_EQ(GetSel(model), std::make_pair(c.want_start, c.want_end));
    // Whatever was asked, the selection lies inside the text.
    EXPECT_GE(model.SelStart(), 1);
    EXPECT_LE(model.SelStart() + model.SelLength(), model.Length() + 1);
    // Typing over whatever the message selected can add at most one character, so "abcdefgh" never
    // grows past 9.
    model.SetSelText(std::string("Z"));
    EXPECT_LE(model.Length(), 9);
  }
}

TEST(EditModel, EditMessagesAnswerFromTheModel) {
  TZLKEditModel model;
  model.SetText("h\xC3\xA9llo");  // five characters, six bytes
  plat::LRESULT result = 0;
  const auto answer = [&](plat::UINT msg, plat::WPARAM wparam = 0, plat::LPARAM lparam = 0) {
    EXPECT_TRUE(model.AnswerMessage(msg, wparam, lparam, result)) << msg;
    return result;
  };
  EXPECT_EQ(answer(plat::WM_GETTEXTLENGTH), 6) << "buffers are sized in bytes";
  // The line length counts characters, 5, while WM_GETTEXTLENGTH counts the 6 bytes.
  EXPECT_EQ(answer(plat::EM_LINELENGTH), 5);
  EXPECT_EQ(answer(plat::EM_GETLINECOUNT), 1);
  answer(plat::EM_LIMITTEXT, 7);
  EXPECT_EQ(answer(plat::EM_GETLIMITTEXT), 7);
  EXPECT_EQ(answer(plat::EM_SETREADONLY, 1), 1);
  EXPECT_TRUE(model.ReadOnly());
  answer(plat::EM_SETREADONLY, 0);
  EXPECT_EQ(answer(plat::EM_GETMODIFY), 0);
  answer(plat::EM_SETMODIFY, 1);
  EXPECT_EQ(answer(plat::EM_GETMODIFY), 1);
  // EM_GETLINE: the buffer's first word is its size; whole characters only.
  char line[8] = {};
  // A size of 2 leaves room for "h" and one more byte, but the next character takes two bytes, so
  // only 1 is copied.
  const WORD size = 2;
  std::memcpy(line, &size, sizeof(size));
  EXPECT_EQ(answer(plat::EM_GETLINE, 0, reinterpret_cast<plat::LPARAM>(line)), 1) << "\xC3\xA9 does not fit in 2";
  EXPECT_EQ(line[0], 'h');
  // Replacing: undoable with wParam 1, wipes both stacks with 0.
  model.Select(1, 1);
  answer(plat::EM_REPLACESEL, 1, reinterpret_cast<plat::LPARAM>("H"));
  EXPECT_EQ(answer(plat::EM_CANUNDO), 1);
  model.Undo();
  EXPECT_TRUE(model.CanRedo());
  // Undo selected the restored "h" at 1, so "J" replaces it, and wParam 0 leaves nothing to undo
  // or redo.
  answer(plat::EM_REPLACESEL, 0, reinterpret_cast<plat::LPARAM>("J"));
  EXPECT_EQ(model.Text(), "J\xC3\xA9llo");
  EXPECT_EQ(answer(plat::EM_CANUNDO), 0);
  EXPECT_FALSE(model.CanRedo());
  // EM_UNDO answers whether more can be undone; EM_EMPTYUNDOBUFFER ends it.
  model.Select(2, 0);
  // Typing x and then y at 2 makes two records; EM_UNDO removes "y" and answers 1 because "x" can
  // still be undone.
  model.TypeChar(U'x');
  model.TypeChar(U'y');
  EXPECT_EQ(answer(plat::EM_UNDO), 1);
  EXPECT_EQ(model.Text(), "Jx\xC3\xA9llo");
  answer(plat::EM_EMPTYUNDOBUFFER);
  EXPECT_EQ(answer(plat::EM_CANUNDO), 0);
  // Answered with 0 and ignored.
  for (plat::UINT msg : {plat::EM_GETHANDLE, plat::EM_SETHANDLE, plat::EM_GETWORDBREAKPROC, plat::EM_SETWORDBREAKPROC,
                         plat::EM_LINEINDEX, plat::EM_SETRECTNP, plat::EM_SCROLLCARET}) {
    // Non-zero parameters must not change the text either, as the check after the loop shows.
    EXPECT_EQ(answer(msg, 1, 1), 0) << msg;
  }
  EXPECT_EQ(model.Text(), "Jx\xC3\xA9llo");
  // A false return leaves the message to the caller's default handling.
  EXPECT_FALSE(model.AnswerMessage(plat::WM_PAINT, 0, 0, result)) << "not the model's to answer";
}

TEST(EditModel, SelectedTextIntoASmallBuffer) {
  TZLKEditModel model;
  model.SetText("abcdef");
  // Select(2, 4) is "bcde". A 3-byte buffer takes two of those characters and the NUL, and the
  // return counts the two characters.
  model.Select(2, 4);
  char buffer[3] = {'#', '#', '#'};
  EXPECT_EQ(model.GetSelTextBuf(buffer, 3), 2);
  EXPECT_EQ(std::string(buffer), "bc") << "size - 1 characters and the NUL";
  char one[1] = {'#'};
  // A one-byte buffer holds only the NUL, and a null buffer of size 0 returns 0.
  EXPECT_EQ(model.GetSelTextBuf(one, 1), 0);
  EXPECT_EQ(one[0], '\0');
  EXPECT_EQ(model.GetSelTextBuf(nullptr, 0), 0);
  model.SetText("\xE6\x97\xA5\xE6\x9C\xAC");
  model.SelectAll();
  char wide[5] = {};
  // Each of the two characters here takes three bytes; a 5-byte buffer leaves 4 bytes for text,
  // enough for one character, so 3 bytes are copied.
  EXPECT_EQ(model.GetSelTextBuf(wide, 5), 3) << "only whole characters";
  EXPECT_EQ(std::string(wide), "\xE6\x97\xA5");
}

// In the text, "cat" also occurs inside "scattered" at 10. From caret 6 a plain search finds 10,
// while a whole-word search skips it and also rejects "Cats". So it reaches the end, asks once
// and, on a no, finds nothing.
TEST(EditModel, SearchFindsInBothDirectionsAndAsksToRestart) {
  struct Case {
    const char* name;
    const char* pattern;
    TZLKSearchStart start;
    int caret;
    bool match_case, whole_word;
    TZLKSearchDirection direction;
    bool restart_answer;
    int found_at;  // 0: not found
    int questions;
  };
  // "the cat scattered the Cats": "cat" at 5, "scattered" at 9, "the" at 1
  // and 19, "Cats" at 23.
  const Case cases[] = {
      {"down from the top", "cat", stTop, 20, false, false, sdDown, false, 5, 0},
      {"down from the caret", "cat", stCursor, 6, false, false, sdDown, false, 10, 0},
      {"match case skips Cats", "Cat", stCursor, 11, true, false, sdDown, false, 23, 0},
      {"whole word skips scattered", "cat", stCursor, 6, false, true, sdDown, false, 0, 1},
      {"up from the caret", "the", stCursor, 20, false, false, sdUp, false, 1, 0},
      {"up from the bottom", "cat", stBottom, 1, false, false, sdUp, false, 23, 0},
      {"at the end a yes restarts from the top", "the", stCursor, 22, false, false, sdDown, true, 1, 1},
      {"at the end a no ends the search", "the", stCursor, 22, false, false, sdDown, false, 0, 1},
      {"an empty pattern finds nothing", "", stTop, 1, false, false, sdDown, true, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.restart_answer = c.restart_answer;
    TZLKEditModel model(&host);
    model.SetText("the cat scattered the Cats");
    model.SetCaretPos(c.caret);
    const bool found = model.Search(c.pattern, c.start, c.match_case, c.whole_word, c.direction);
    EXPECT_EQ(found, c.found_at != 0);
    EXPECT_EQ(host.restart_questions, c.questions);
    if (c.found_at == 0) continue;
    EXPECT_EQ(model.SelStart(), c.found_at);
    EXPECT_EQ(model.SelLength(), static_cast<int>(std::string(c.pattern).size()));
    // For example, a match at 10 of length 3 leaves the caret at 13.
    EXPECT_EQ(model.CaretPos(), c.found_at + model.SelLength()) << "the caret at the match's end";
  }
  TZLKEditModel empty;
  // With no text there is nothing to match, so Search returns false without any host.
  EXPECT_FALSE(empty.Search("a", stTop, false, false, sdDown));
}

TEST(EditModel, ReplaceAllEndsAtTheEndOfTheText) {
  struct Case {
    const char* name;
    const char* text;
    const char* pattern;
    const char* replacement;
    TZLKSearchDirection direction;
    const char* expected;
    bool last_replaced;
  };
  const Case cases[] = {
      {"every match", "a-a-a", "a", "b", sdDown, "b-b-b", true},
      {"a replacement holding the pattern", "aXa", "a", "aa", sdDown, "aaXaa", true},
      {"upwards with a replacement holding the pattern", "aXa", "a", "aa", sdUp, "aaXaa", true},
      {"an empty pattern", "abc", "", "x", sdDown, "abc", false},
      {"no match", "abc", "z", "x", sdDown, "abc", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    // With yes as the answer, any wrap question would still be counted, and the check after the
    // call requires that none is asked.
    host.restart_answer = true;  // replace-all never asks to wrap
    TZLKEditModel model(&host);
    model.SetText(c.text);
    // The sixth argument is match case, the seventh is direction, the eighth asks for confirmation
    // and the ninth replaces all. The start goes with the direction, so each pass covers the whole
    // text.
    const TZLKSearchStart start = c.direction == sdDown ? stTop : stBottom;
    // In "aXa", replacing "a" with "aa" must not find the inserted "a" again: each original match
    // is replaced once, giving "aaXaa" in both directions.
    EXPECT_EQ(model.SearchAndReplace(c.pattern, c.replacement, start, true, false, c.direction, false, true),
              c.last_replaced);
    EXPECT_EQ(model.Text(), c.expected);
    EXPECT_EQ(host.restart_questions, 0);
  }
}

// Each row scripts the host's answers for "a-a-a". A No skips one match, All replaces every
// remaining match without asking again, and Cancel stops at once but keeps earlier replacements
// and returns false.
TEST(EditModel, ConfirmedReplaceFollowsTheAnswers) {
  struct Case {
    const char* name;
    std::vector<TZLKReplaceAnswer> answers;
    const char* expected;
    bool result;
    size_t questions;
  };
  const Case cases[] = {
      {"yes, no, yes", {raYes, raNo, raYes}, "b-a-b", true, 3},
      {"cancel stops at once", {raCancel}, "a-a-a", false, 1},
      {"yes then cancel keeps the first", {raYes, raCancel}, "b-a-a", false, 2},
      {"all replaces the rest without asking", {raNo, raAll}, "a-b-b", true, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RecordingHost host;
    host.answers = c.answers;
    TZLKEditModel model(&host);
    model.SetText("a-a-a");
    EXPECT_EQ(model.SearchAndReplace("a", "b", stTop, true, false, sdDown, true, false), c.result);
    EXPECT_EQ(model.Text(), c.expected);
    EXPECT_EQ(host.offered_all.size(), c.questions);
    ASSERT_FALSE(host.offered_all.empty());
    // The first question always offers All, since replace-all is off in this call.
    EXPECT_TRUE(host.offered_all[0]) << "All is offered until replace-all is on";
  }
  // Without confirmation and without replace-all: the first match only.
  TZLKEditModel model;
  model.SetText("a-a");
  // Without confirmation or replace-all, only the first "a" changes, and the call still returns
  // true.
  EXPECT_TRUE(model.SearchAndReplace("a", "b", stTop, true, false, sdDown, false, false));
  EXPECT_EQ(model.Text(), "b-a");
}

TEST(EditModel, MovingTheSelectionByDrop) {
  TZLKEditModel model;
  model.SetText("abcdef");
  model.Select(2, 2);  // "bc"
  // A drop at 3 falls inside "bc" (2 and 3), so nothing moves and the selection collapses.
  EXPECT_FALSE(model.MoveSelection(3)) << "inside the selection: it only collapses";
  EXPECT_EQ(model.Text(), "abcdef");
  EXPECT_EQ(model.SelLength(), 0);
  model.Select(2, 2);
  // Dropping "bc" at 6, before 'f', gives "adebcf"; the drop point refers to the text before the
  // selection is removed.
  EXPECT_TRUE(model.MoveSelection(6));
  EXPECT_EQ(model.Text(), "adebcf");
  model.SetText("ab\r\ncd");
  model.Select(1, 1);
  // Position 4 is the LF, so the 'a' lands at 3, before the CR, giving "ba\r\ncd".
  EXPECT_TRUE(model.MoveSelection(4)) << "between CR and LF it lands before the pair";
  EXPECT_EQ(model.Text(), "ba\r\ncd");
}

}  // namespace
}  // namespace zlk
