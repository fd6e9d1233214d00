// The editing model of the toolkit's self-painted edits, without any window:
// the text as code points, the caret, the selection, undo and redo stacks of
// change records, word and paragraph moves, search and replace, and the
// answers to the edit messages that need no drawing.
//
// Positions are 1-based code points; the caret may stand at length + 1.
// Every change goes through SetSelText, which records exactly the range it
// replaced and the text it inserted, so Undo restores the text it found.
// The model tells its host of everything a window must show or announce;
// a host callback may free the model's owner, so nothing of the model is
// touched after a callback that can run the owner's events.
#ifndef ZLK_EDIT_MODEL_H_
#define ZLK_EDIT_MODEL_H_

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "plat/types.h"
#include "zlk/buffer.h"

namespace zlk {

enum class TZLKSearchStart { stTop, stBottom, stCursor };
using enum TZLKSearchStart;
enum class TZLKSearchDirection { sdUp, sdDown };
using enum TZLKSearchDirection;
enum class TZLKCharCase { ecNormal, ecUpperCase, ecLowerCase };
using enum TZLKCharCase;
// The answers to the replace confirmation.
enum class TZLKReplaceAnswer { raYes, raNo, raCancel, raAll };
using enum TZLKReplaceAnswer;

// One change: where it happened, the caret before it, and both texts.
struct TZLKChangeRecord {
  int32_t sel_start = 1;
  int32_t caret = 1;
  int32_t replaced_length = 0;
  int32_t inserted_length = 0;
  std::u32string replaced;
  std::u32string inserted;
};

// What the model asks of, and tells to, the control it serves. The
// defaults suit a model without a window.
class TZLKEditModelHost {
 public:
  virtual ~TZLKEditModelHost() = default;
  // Typing replaces the character at the caret (the edit mode's insert bit is off).
  virtual bool IsOverwrite() const { return false; }
  // A caret move extends the selection (Shift held, or the mouse selecting).
  virtual bool IsExtending() const { return false; }
  virtual void BeforeChangeText() {}
  virtual void HandleReplaceText(int start, int length) {}
  virtual void HandleInsertText(int start, const std::u32string& text) {}
  // The text changed from `at` (the selection start before the change):
  // redraw, then the change events. May free the model's owner.
  virtual void TextChanged(int at) {}
  // The caret moved or the selection changed: place the caret, redraw.
  virtual void CaretMoved() {}
  virtual void SelectionChanged() {}
  // The modified flag changed. May free the model's owner.
  virtual void ModifiedChanged() {}
  // The search reached the end of the text going `direction`: start again
  // from the other end?
  virtual bool AskRestartSearch(TZLKSearchDirection direction) { return false; }
  // Replace the selected match? `offer_all`: the All answer may be given.
  virtual TZLKReplaceAnswer ConfirmReplace(bool offer_all) { return raYes; }
};

class TZLKEditModel {
 public:
  explicit TZLKEditModel(TZLKEditModelHost* host = nullptr);
  ~TZLKEditModel();
  TZLKEditModel(const TZLKEditModel&) = delete;
  TZLKEditModel& operator=(const TZLKEditModel&) = delete;

  // ---- State ----
  std::string Text() const;
  const std::u32string& Chars() const { return text_; }
  int Length() const { return static_cast<int>(text_.size()); }
  // When different: the text cut to MaxLength, caret 1, no selection, and
  // TextChanged(1). Does not touch the undo stacks.
  void SetText(const std::string& text);
  int CaretPos() const { return caret_; }
  int PrevCaretPos() const { return prev_caret_; }
  // Limited to 1 .. length + 1; the selection follows (extends with
  // IsExtending, else collapses to the caret).
  void SetCaretPos(int position);
  int SelStart() const { return sel_start_; }
  int SelLength() const { return sel_length_; }
  // Stored as given (clamped into the text).
  void SetSelStart(int start);
  void SetSelLength(int length);
  // Selection and caret in one step, no extension: the caret at the end.
  void Select(int start, int length);
  int32_t MaxLength() const { return max_length_; }
  void SetMaxLength(int32_t max_length) { max_length_ = max_length < 0 ? 0 : max_length; }
  bool ReadOnly() const { return is_read_only_; }
  void SetReadOnly(bool is_read_only) { is_read_only_ = is_read_only; }
  bool Modified() const { return is_modified_; }
  void SetModified(bool is_modified);
  TZLKCharCase CharCase() const { return char_case_; }
  void SetCharCase(TZLKCharCase char_case) { char_case_ = char_case; }
  // Characters that separate words; a space alone at first.
  bool IsDelimiter(char32_t c) const;
  void SetDelimiters(std::u32string_view delimiters) { delimiters_ = delimiters; }
  bool AskRestart() const { return ask_restart_; }
  void SetAskRestart(bool ask) { ask_restart_ = ask; }

  // ---- The editing primitive and what stands on it ----
  // Replaces the selection by `text` (the primitive): refused while
  // ReadOnly; a CR LF pair at either edge of the range is kept together;
  // without a selection in overwrite mode the character at the caret (both
  // of a CR LF pair) is replaced; past MaxLength only the part of `text`
  // that fits is inserted. The record holds the range really replaced.
  void SetSelText(const std::string& text);
  void SetSelText(const std::u32string& text);
  std::string GetSelText() const;
  std::u32string SelChars() const;
  void SelectAll();
  void ClearSelection() { SetSelText(std::u32string()); }
  void Clear();
  void Replace(int start, int length, const std::string& text);
  void Upper(int start, int length);
  void Lower(int start, int length);
  // The range as text, then deleted.
  std::string Cut(int start, int length);
  std::string Copy(int start, int length) const;
  // SetText of text + the current text.
  void Add(const std::string& text);
  void Insert(int position, const std::string& text);
  // The selected text into `buffer` of `size` bytes: at most size - 1
  // bytes of whole characters and a NUL; answers the bytes written before
  // the NUL (0 and nothing written for size 0).
  int GetSelTextBuf(char* buffer, int size) const;
  // A typed character: no control character (below 32, 127, 128-159), any
  // other cased by CharCase and inserted.
  void TypeChar(char32_t c);
  // The selection moved to `target` (a drop point): false when the target
  // lies inside the selection (the selection then only collapses there).
  bool MoveSelection(int target);

  // ---- Undo ----
  bool CanUndo() const { return can_undo_ && undo_stack_.Count() > 0; }
  bool CanRedo() const { return can_redo_ && redo_stack_.Count() > 0; }
  void Undo();
  void Redo();
  void ClearUndo();
  // Empties the undo stack alone.
  void EmptyUndoBuffer();
  int UndoCount() const { return undo_stack_.Count(); }
  int RedoCount() const { return redo_stack_.Count(); }

  // ---- Words, lines and keys ----
  // The delimiter characters from the second character on.
  int CountWords() const;
  std::string GetCurrentWord() const;
  void SelectCurrentWord();
  void SelectLeftWord();
  void SelectRightWord();
  void GotoNextWord();
  void GotoPrevWord();
  void GotoParaStart();
  void GotoParaEnd();
  // One character back (two over CR LF) / on (and over a following LF).
  void MoveLeft();
  void MoveRight();
  // Backspace and Delete as the keys do them.
  void DeleteBack();
  void DeleteForward();

  // ---- Search ----
  // The match becomes the selection, the caret at its end. An empty text
  // or pattern finds nothing. `allow_restart`: at the end of the text the
  // host may be asked to go on from the other end (once).
  bool Search(const std::string& pattern, TZLKSearchStart start, bool match_case, bool whole_word,
              TZLKSearchDirection direction, bool allow_restart = true);
  // Whether the last match was replaced. Replace-all goes on from the end of
  // each replacement in the search direction and ends at the text's end.
  bool SearchAndReplace(const std::string& pattern, const std::string& replacement, TZLKSearchStart start,
                        bool match_case, bool whole_word, TZLKSearchDirection direction, bool confirm,
                        bool replace_all);

  // ---- Edit messages ----
  // Answers the EM_* and WM_* messages that need no drawing: true with the
  // answer in `result`, false for a message it does not answer.
  bool AnswerMessage(plat::UINT msg, plat::WPARAM wparam, plat::LPARAM lparam, plat::LRESULT& result);

 private:
  struct Range {
    int start;
    int length;
  };
  // The range the primitive really replaces, and the text that fits.
  Range AdjustedRange() const;
  std::u32string FittingText(const std::u32string& text, int replaced_length) const;
  void PushRecord(const Range& range, const std::u32string& inserted);
  void Replay(TZLKDynLIFOBuffer& stack, bool is_undo);
  char32_t At(int position) const { return text_[static_cast<size_t>(position - 1)]; }
  bool MatchesAt(const std::u32string& pattern, int position, bool match_case, bool whole_word) const;
  int FindFrom(const std::u32string& pattern, int from, bool match_case, bool whole_word,
               TZLKSearchDirection direction) const;
  int WordStartBefore(int position) const;
  int WordEndFrom(int position) const;
  void ChangeCase(int start, int length, bool upper);

  TZLKEditModelHost* host_;
  std::u32string text_;
  int caret_ = 1;
  int prev_caret_ = 1;
  int sel_start_ = 1;
  int sel_length_ = 0;
  int32_t max_length_ = 0;
  bool is_read_only_ = false;
  bool is_modified_ = false;
  TZLKCharCase char_case_ = ecNormal;
  std::u32string delimiters_ = U" ";
  bool ask_restart_ = true;
  TZLKDynLIFOBuffer undo_stack_;
  TZLKDynLIFOBuffer redo_stack_;
  bool can_undo_ = true;
  bool can_redo_ = false;
  bool is_undoing_ = false;
  bool is_redoing_ = false;
  std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};

}  // namespace zlk

#endif  // ZLK_EDIT_MODEL_H_
