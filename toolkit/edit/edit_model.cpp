// The editing model: one primitive (SetSelText) that every change goes
// through and that records exactly what it replaced, undo and redo by
// replaying those records, and the moves, searches and message answers
// built on it. Positions are 1-based code points.
#include "zlk/edit_model.h"

#include <algorithm>
#include <cstring>

#include "plat/controls.h"
#include "plat/messages.h"
#include "plat/utf8.h"

namespace zlk {
namespace {

constexpr char32_t kCarriageReturn = U'\r';
constexpr char32_t kLineFeed = U'\n';

TZLKEditModelHost& DefaultHost() {
  static TZLKEditModelHost host;
  return host;
}

char32_t UpperChar(char32_t c) {
  const std::u32string upper = plat::ToUtf32(plat::AnsiUpperCase(plat::ToUtf8(c)));
  return upper.size() == 1 ? upper[0] : c;
}

char32_t LowerChar(char32_t c) {
  const std::u32string lower = plat::ToUtf32(plat::AnsiLowerCase(plat::ToUtf8(c)));
  return lower.size() == 1 ? lower[0] : c;
}

// Copies whole characters of `text` into `buffer` within `capacity` bytes;
// the bytes written.
int CopyWholeCharacters(const std::string& text, char* buffer, size_t capacity) {
  const std::string_view part = plat::CutAtCodePoint(text, capacity);
  std::memcpy(buffer, part.data(), part.size());
  return static_cast<int>(part.size());
}

}  // namespace

TZLKEditModel::TZLKEditModel(TZLKEditModelHost* host) : host_(host != nullptr ? host : &DefaultHost()) {
  const TZLKDestroyItemEvent free_record = [](plat::TObject*, void* item) {
    delete static_cast<TZLKChangeRecord*>(item);
  };
  undo_stack_.OnDestroyItem = free_record;
  redo_stack_.OnDestroyItem = free_record;
}

TZLKEditModel::~TZLKEditModel() = default;

// ---- State ----------------------------------------------------------------------------------

std::string TZLKEditModel::Text() const { return plat::ToUtf8(text_); }

void TZLKEditModel::SetText(const std::string& text) {
  std::u32string chars = plat::ToUtf32(text);
  if (max_length_ > 0 && chars.size() > static_cast<size_t>(max_length_)) chars.resize(static_cast<size_t>(max_length_));
  if (chars == text_) return;
  text_ = std::move(chars);
  // Records of the old text would replay into the new one at wrong places.
  ClearUndo();
  prev_caret_ = caret_;
  caret_ = 1;
  sel_start_ = 1;
  sel_length_ = 0;
  host_->TextChanged(1);
}

void TZLKEditModel::SetCaretPos(int position) {
  prev_caret_ = caret_;
  caret_ = std::clamp(position, 1, Length() + 1);
  const int old_start = sel_start_;
  const int old_length = sel_length_;
  if (host_->IsExtending()) {
    // The end the caret left moves with it; the other end is the anchor.
    int anchor = prev_caret_;
    if (sel_length_ > 0) anchor = prev_caret_ == sel_start_ ? sel_start_ + sel_length_ : sel_start_;
    sel_start_ = std::min(anchor, caret_);
    sel_length_ = std::abs(caret_ - anchor);
  } else {
    sel_start_ = caret_;
    sel_length_ = 0;
  }
  if (sel_start_ != old_start || sel_length_ != old_length) host_->SelectionChanged();
  host_->CaretMoved();
}

void TZLKEditModel::SetSelStart(int start) { sel_start_ = std::clamp(start, 1, Length() + 1); }

void TZLKEditModel::SetSelLength(int length) {
  const int clamped = std::clamp(length, 0, Length() + 1 - sel_start_);
  if (clamped == sel_length_) return;
  sel_length_ = clamped;
  host_->SelectionChanged();
}

void TZLKEditModel::Select(int start, int length) {
  sel_start_ = std::clamp(start, 1, Length() + 1);
  sel_length_ = std::clamp(length, 0, Length() + 1 - sel_start_);
  prev_caret_ = caret_;
  caret_ = sel_start_ + sel_length_;
  host_->SelectionChanged();
  host_->CaretMoved();
}

void TZLKEditModel::SetModified(bool is_modified) {
  if (is_modified == is_modified_) return;
  is_modified_ = is_modified;
  host_->ModifiedChanged();
}

bool TZLKEditModel::IsDelimiter(char32_t c) const { return delimiters_.find(c) != std::u32string::npos; }

// ---- The primitive --------------------------------------------------------------------------

TZLKEditModel::Range TZLKEditModel::AdjustedRange() const {
  const int length = Length();
  Range range{std::clamp(sel_start_, 1, length + 1), 0};
  range.length = std::clamp(sel_length_, 0, length + 1 - range.start);
  // A replayed record names its range exactly.
  if (is_undoing_ || is_redoing_) return range;
  const auto is_pair_at = [&](int position) {  // CR at position, LF after it
    return position >= 1 && position < length && At(position) == kCarriageReturn && At(position + 1) == kLineFeed;
  };
  if (range.length > 0) {
    if (is_pair_at(range.start + range.length - 1)) ++range.length;
    if (is_pair_at(range.start - 1)) {
      --range.start;
      ++range.length;
    }
    return range;
  }
  if (is_pair_at(range.start - 1)) --range.start;
  if (host_->IsOverwrite() && range.start <= length) range.length = is_pair_at(range.start) ? 2 : 1;
  return range;
}

std::u32string TZLKEditModel::FittingText(const std::u32string& text, int replaced_length) const {
  if (max_length_ == 0 || is_undoing_ || is_redoing_) return text;
  const int64_t kept = int64_t{Length()} - replaced_length;
  const int64_t room = std::max<int64_t>(0, int64_t{max_length_} - kept);
  return text.size() > static_cast<size_t>(room) ? text.substr(0, static_cast<size_t>(room)) : text;
}

void TZLKEditModel::PushRecord(const Range& range, const std::u32string& inserted) {
  auto* record = new TZLKChangeRecord;
  record->sel_start = range.start;
  record->caret = caret_;
  record->replaced_length = range.length;
  record->inserted_length = static_cast<int32_t>(inserted.size());
  record->replaced = text_.substr(static_cast<size_t>(range.start - 1), static_cast<size_t>(range.length));
  record->inserted = inserted;
  const int32_t record_bytes = static_cast<int32_t>(sizeof(TZLKChangeRecord));
  if (is_undoing_) {
    redo_stack_.Put(record, record_bytes);
    can_redo_ = true;
    return;
  }
  undo_stack_.Put(record, record_bytes);
  can_undo_ = true;
  if (!is_redoing_) {
    redo_stack_.Clear();
    can_redo_ = false;
  }
}

void TZLKEditModel::SetSelText(const std::string& text) { SetSelText(plat::ToUtf32(text)); }

void TZLKEditModel::SetSelText(const std::u32string& text) {
  if (is_read_only_) return;
  const Range range = AdjustedRange();
  const std::u32string inserted = FittingText(text, range.length);
  if (range.length == 0 && inserted.empty()) {
    // Nothing to replace and nothing that fits: no change, no record.
    if (sel_length_ != 0) SetSelLength(0);
    return;
  }
  host_->BeforeChangeText();
  const int old_sel_start = sel_start_;
  PushRecord(range, inserted);
  host_->HandleReplaceText(range.start, range.length);
  text_.erase(static_cast<size_t>(range.start - 1), static_cast<size_t>(range.length));
  sel_length_ = 0;
  host_->HandleInsertText(range.start, inserted);
  text_.insert(static_cast<size_t>(range.start - 1), inserted);
  prev_caret_ = caret_;
  caret_ = std::min(range.start + static_cast<int>(inserted.size()), Length() + 1);
  sel_start_ = caret_;
  const std::weak_ptr<int> alive = alive_;
  SetModified(true);
  if (alive.expired()) return;
  host_->CaretMoved();
  host_->TextChanged(old_sel_start);
}

std::string TZLKEditModel::GetSelText() const { return plat::ToUtf8(SelChars()); }

std::u32string TZLKEditModel::SelChars() const {
  const int start = std::clamp(sel_start_, 1, Length() + 1);
  const int length = std::clamp(sel_length_, 0, Length() + 1 - start);
  return text_.substr(static_cast<size_t>(start - 1), static_cast<size_t>(length));
}

void TZLKEditModel::SelectAll() { Select(1, Length()); }

void TZLKEditModel::Clear() {
  SelectAll();
  ClearSelection();
}

void TZLKEditModel::Replace(int start, int length, const std::string& text) {
  const int saved_start = sel_start_;
  const int saved_length = sel_length_;
  Select(start, length);
  const std::weak_ptr<int> alive = alive_;
  SetSelText(text);
  if (alive.expired()) return;
  sel_start_ = std::clamp(saved_start, 1, Length() + 1);
  sel_length_ = std::clamp(saved_length, 0, Length() + 1 - sel_start_);
}

void TZLKEditModel::ChangeCase(int start, int length, bool upper) {
  std::u32string part = plat::ToUtf32(Copy(start, length));
  for (char32_t& c : part) c = upper ? UpperChar(c) : LowerChar(c);
  Replace(start, length, plat::ToUtf8(part));
}

void TZLKEditModel::Upper(int start, int length) { ChangeCase(start, length, true); }
void TZLKEditModel::Lower(int start, int length) { ChangeCase(start, length, false); }

std::string TZLKEditModel::Copy(int start, int length) const {
  const int from = std::clamp(start, 1, Length() + 1);
  const int count = std::clamp(length, 0, Length() + 1 - from);
  return plat::ToUtf8(text_.substr(static_cast<size_t>(from - 1), static_cast<size_t>(count)));
}

std::string TZLKEditModel::Cut(int start, int length) {
  Select(start, length);
  std::string part = GetSelText();
  ClearSelection();
  return part;
}

void TZLKEditModel::Add(const std::string& text) { SetText(text + Text()); }

void TZLKEditModel::Insert(int position, const std::string& text) {
  Select(position, 0);
  SetSelText(text);
}

int TZLKEditModel::GetSelTextBuf(char* buffer, int size) const {
  if (buffer == nullptr || size <= 0) return 0;
  const int written = CopyWholeCharacters(GetSelText(), buffer, static_cast<size_t>(size - 1));
  buffer[written] = '\0';
  return written;
}

void TZLKEditModel::TypeChar(char32_t c) {
  // Control characters are never typed into the text: C0, DEL (which the
  // Delete key may bring as a character) and C1.
  if (plat::IsControlCharacter(c)) return;
  if (char_case_ == ecUpperCase) c = UpperChar(c);
  if (char_case_ == ecLowerCase) c = LowerChar(c);
  SetSelText(std::u32string(1, c));
}

bool TZLKEditModel::MoveSelection(int target) {
  const int start = sel_start_;
  const int length = sel_length_;
  if (length == 0 || is_read_only_ || (target >= start && target <= start + length)) {
    Select(std::clamp(target, 1, Length() + 1), 0);
    return false;
  }
  const std::u32string moved = SelChars();
  const std::weak_ptr<int> alive = alive_;
  ClearSelection();
  if (alive.expired()) return true;
  if (target > start) target -= length;
  // Never between the two characters of a line break.
  if (target > 1 && target <= Length() && At(target) == kLineFeed && At(target - 1) == kCarriageReturn) --target;
  Select(target, 0);
  SetSelText(moved);
  return true;
}

// ---- Undo -----------------------------------------------------------------------------------

void TZLKEditModel::Replay(TZLKDynLIFOBuffer& stack, bool is_undo) {
  if (is_read_only_) return;
  std::unique_ptr<TZLKChangeRecord> record(static_cast<TZLKChangeRecord*>(stack.Get()));
  if (record == nullptr) return;
  sel_start_ = std::clamp(record->sel_start, 1, Length() + 1);
  sel_length_ = std::clamp(record->inserted_length, 0, Length() + 1 - sel_start_);
  bool& flag = is_undo ? is_undoing_ : is_redoing_;
  const std::weak_ptr<int> alive = alive_;
  flag = true;
  struct Clear {
    bool& flag;
    const std::weak_ptr<int>& alive;
    ~Clear() {
      if (!alive.expired()) flag = false;
    }
  } clear{flag, alive};
  SetSelText(record->replaced);
  if (alive.expired()) return;
  prev_caret_ = caret_;
  caret_ = std::clamp(record->caret, 1, Length() + 1);
  sel_start_ = std::clamp(record->sel_start, 1, Length() + 1);
  sel_length_ = std::clamp(record->replaced_length, 0, Length() + 1 - sel_start_);
  host_->SelectionChanged();
  host_->CaretMoved();
}

void TZLKEditModel::Undo() {
  if (!CanUndo()) return;
  const std::weak_ptr<int> alive = alive_;
  Replay(undo_stack_, true);
  if (!alive.expired() && undo_stack_.Count() == 0) can_undo_ = false;
}

void TZLKEditModel::Redo() {
  if (!CanRedo()) return;
  const std::weak_ptr<int> alive = alive_;
  Replay(redo_stack_, false);
  if (!alive.expired() && redo_stack_.Count() == 0) can_redo_ = false;
}

void TZLKEditModel::ClearUndo() {
  undo_stack_.Clear();
  redo_stack_.Clear();
  can_redo_ = false;
}

void TZLKEditModel::EmptyUndoBuffer() {
  undo_stack_.Clear();
  can_undo_ = false;
}

// ---- Words, lines and keys ------------------------------------------------------------------

int TZLKEditModel::CountWords() const {
  int count = 0;
  for (int position = 2; position <= Length(); ++position) count += IsDelimiter(At(position)) ? 1 : 0;
  return count;
}

int TZLKEditModel::WordStartBefore(int position) const {
  while (position > 1 && !IsDelimiter(At(position - 1))) --position;
  return position;
}

int TZLKEditModel::WordEndFrom(int position) const {
  while (position <= Length() && !IsDelimiter(At(position))) ++position;
  return position;
}

std::string TZLKEditModel::GetCurrentWord() const {
  const int start = WordStartBefore(caret_);
  return Copy(start, WordEndFrom(caret_) - start);
}

void TZLKEditModel::SelectCurrentWord() {
  const int start = WordStartBefore(caret_);
  Select(start, WordEndFrom(caret_) - start);
}

void TZLKEditModel::SelectLeftWord() {
  int end = caret_;
  while (end > 1 && IsDelimiter(At(end - 1))) --end;
  const int start = WordStartBefore(end);
  Select(start, end - start);
}

void TZLKEditModel::SelectRightWord() {
  int start = caret_;
  while (start <= Length() && IsDelimiter(At(start))) ++start;
  Select(start, WordEndFrom(start) - start);
}

void TZLKEditModel::GotoNextWord() {
  const int delimiter = WordEndFrom(caret_);
  SetCaretPos(delimiter <= Length() ? delimiter + 1 : Length() + 1);
}

void TZLKEditModel::GotoPrevWord() {
  int position = caret_;
  while (position > 1 && IsDelimiter(At(position - 1))) --position;
  SetCaretPos(WordStartBefore(position));
}

void TZLKEditModel::GotoParaStart() {
  int position = std::min(caret_, Length() + 1);
  while (position > 1 && At(position - 1) != kLineFeed) --position;
  SetCaretPos(position);
}

void TZLKEditModel::GotoParaEnd() {
  int position = caret_;
  while (position <= Length() && At(position) != kCarriageReturn) ++position;
  SetCaretPos(position);
}

void TZLKEditModel::MoveLeft() {
  int position = caret_ - 1;
  if (position > 1 && position <= Length() && At(position) == kLineFeed) --position;
  SetCaretPos(position);
}

void TZLKEditModel::MoveRight() {
  int position = caret_ + 1;
  if (position <= Length() && At(position) == kLineFeed) ++position;
  SetCaretPos(position);
}

void TZLKEditModel::DeleteBack() {
  if (is_read_only_) return;
  if (sel_length_ == 0) {
    if (caret_ <= 1) return;
    int start = caret_ - 1;
    if (start > 1 && At(start) == kLineFeed && At(start - 1) == kCarriageReturn) --start;
    sel_start_ = start;
    sel_length_ = caret_ - start;
  }
  ClearSelection();
}

void TZLKEditModel::DeleteForward() {
  if (is_read_only_ || text_.empty()) return;
  if (sel_length_ == 0) {
    if (caret_ > Length()) return;
    sel_start_ = caret_;
    sel_length_ = 1;
  }
  ClearSelection();
}

// ---- Search ---------------------------------------------------------------------------------

bool TZLKEditModel::MatchesAt(const std::u32string& pattern, int position, bool match_case, bool whole_word) const {
  const int count = static_cast<int>(pattern.size());
  if (position < 1 || position + count - 1 > Length()) return false;
  for (int i = 0; i < count; ++i) {
    const char32_t have = At(position + i);
    const char32_t want = pattern[static_cast<size_t>(i)];
    if (match_case ? have != want : UpperChar(have) != UpperChar(want)) return false;
  }
  if (!whole_word) return true;
  const bool bounded_before = position == 1 || IsDelimiter(At(position - 1));
  const bool bounded_after = position + count > Length() || IsDelimiter(At(position + count));
  return bounded_before && bounded_after;
}

int TZLKEditModel::FindFrom(const std::u32string& pattern, int from, bool match_case, bool whole_word,
                            TZLKSearchDirection direction) const {
  const int last = Length() - static_cast<int>(pattern.size()) + 1;
  if (direction == sdDown) {
    for (int position = std::max(from, 1); position <= last; ++position) {
      if (MatchesAt(pattern, position, match_case, whole_word)) return position;
    }
    return 0;
  }
  for (int position = std::min(from, last); position >= 1; --position) {
    if (MatchesAt(pattern, position, match_case, whole_word)) return position;
  }
  return 0;
}

bool TZLKEditModel::Search(const std::string& pattern_text, TZLKSearchStart start, bool match_case, bool whole_word,
                           TZLKSearchDirection direction, bool allow_restart) {
  const std::u32string pattern = plat::ToUtf32(pattern_text);
  if (text_.empty() || pattern.empty()) return false;
  // Downwards a match starts at the start point or later; upwards it ends
  // before the selection (or the caret), so a match already selected is passed.
  const int count = static_cast<int>(pattern.size());
  int from = 1;
  if (direction == sdDown) {
    from = start == stTop ? 1 : start == stBottom ? Length() + 1 : caret_;
  } else {
    const int anchor = start == stTop ? 1 : start == stBottom ? Length() + 1 : sel_length_ > 0 ? sel_start_ : caret_;
    from = anchor - count;
  }
  int found = FindFrom(pattern, from, match_case, whole_word, direction);
  if (found == 0 && allow_restart && ask_restart_) {
    const std::weak_ptr<int> alive = alive_;
    const bool restart = host_->AskRestartSearch(direction);
    if (alive.expired() || !restart) return false;
    found = FindFrom(pattern, direction == sdDown ? 1 : Length(), match_case, whole_word, direction);
  }
  if (found == 0) return false;
  Select(found, count);
  return true;
}

bool TZLKEditModel::SearchAndReplace(const std::string& pattern, const std::string& replacement,
                                     TZLKSearchStart start, bool match_case, bool whole_word,
                                     TZLKSearchDirection direction, bool confirm, bool replace_all) {
  const std::weak_ptr<int> alive = alive_;
  const int replacement_length = static_cast<int>(plat::ToUtf32(replacement).size());
  bool is_all = replace_all;
  bool replaced = false;
  TZLKSearchStart from = start;
  while (Search(pattern, from, match_case, whole_word, direction, !is_all)) {
    if (alive.expired()) return replaced;
    const int match_start = sel_start_;
    const int match_end = sel_start_ + sel_length_;
    bool replace = true;
    if (confirm && !is_all) {
      const TZLKReplaceAnswer answer = host_->ConfirmReplace(!replace_all);
      if (alive.expired()) return false;
      if (answer == raCancel) return false;
      if (answer == raAll) is_all = true;
      replace = answer != raNo;
    }
    replaced = false;
    int next = direction == sdDown ? match_end : match_start;
    if (replace) {
      SetSelText(replacement);
      if (alive.expired()) return true;
      replaced = true;
      next = direction == sdDown ? match_start + replacement_length : match_start;
    }
    // The next search starts past this match in the search direction.
    Select(next, 0);
    if (!is_all && !confirm) break;
    from = stCursor;
  }
  return replaced;
}

// ---- Edit messages --------------------------------------------------------------------------

bool TZLKEditModel::AnswerMessage(plat::UINT msg, plat::WPARAM wparam, plat::LPARAM lparam, plat::LRESULT& result) {
  using namespace plat;
  result = 0;
  switch (msg) {
    case WM_GETTEXTLENGTH:
      // Callers size WM_GETTEXT's buffer from it: bytes of the UTF-8 text.
      result = static_cast<LRESULT>(Text().size());
      return true;
    case WM_CLEAR:
      ClearSelection();
      return true;
    case EM_GETSEL: {
      const DWORD first = static_cast<DWORD>(sel_start_ - 1);
      const DWORD last = static_cast<DWORD>(sel_start_ - 1 + sel_length_);
      if (wparam != 0) *reinterpret_cast<DWORD*>(wparam) = first;
      if (lparam != 0) *reinterpret_cast<DWORD*>(lparam) = last;
      result = static_cast<LRESULT>(MAKELONG(static_cast<WORD>(first), static_cast<WORD>(last)));
      return true;
    }
    case EM_SETSEL: {
      const auto first = static_cast<int64_t>(static_cast<intptr_t>(wparam));
      const auto last = static_cast<int64_t>(lparam);
      if (first == -1) {
        SetSelLength(0);
      } else if (first == 0 && last == -1) {
        SelectAll();
      } else {
        // Reversed ranges are turned round; both ends stay inside the text.
        int64_t from = first;
        int64_t to = last < 0 ? Length() : last;
        if (to < from) std::swap(from, to);
        from = std::clamp<int64_t>(from, 0, Length());
        to = std::clamp<int64_t>(to, from, Length());
        sel_start_ = static_cast<int>(from) + 1;
        sel_length_ = static_cast<int>(to - from);
        prev_caret_ = caret_;
        caret_ = sel_start_;
        host_->SelectionChanged();
        host_->CaretMoved();
      }
      return true;
    }
    case EM_GETMODIFY:
      result = is_modified_ ? 1 : 0;
      return true;
    case EM_SETMODIFY:
      SetModified(wparam != 0);
      return true;
    case EM_CANUNDO:
      result = CanUndo() ? 1 : 0;
      return true;
    case EM_UNDO:
      Undo();
      result = CanUndo() ? 1 : 0;
      return true;
    case EM_EMPTYUNDOBUFFER:
      EmptyUndoBuffer();
      return true;
    case EM_REPLACESEL: {
      const std::string text = lparam != 0 ? reinterpret_cast<const char*>(lparam) : "";
      const std::weak_ptr<int> alive = alive_;
      SetSelText(text);
      // A change the caller marks as not undoable leaves nothing to undo or redo.
      if (!alive.expired() && wparam == 0) ClearUndo();
      return true;
    }
    case EM_GETLINE: {
      // The first WORD of the buffer is its size in bytes; no NUL is added.
      if (lparam == 0) return true;
      char* buffer = reinterpret_cast<char*>(lparam);
      WORD capacity = 0;
      std::memcpy(&capacity, buffer, sizeof(capacity));
      result = CopyWholeCharacters(Text(), buffer, capacity);
      return true;
    }
    case EM_LINELENGTH:
      result = Length();
      return true;
    case EM_GETLINECOUNT:
      result = 1;
      return true;
    case EM_LIMITTEXT:
      SetMaxLength(static_cast<int32_t>(wparam));
      return true;
    case EM_GETLIMITTEXT:
      result = max_length_;
      return true;
    case EM_SETREADONLY:
      is_read_only_ = wparam != 0;
      result = 1;
      return true;
    case EM_GETFIRSTVISIBLELINE:
    case EM_GETHANDLE:
    case EM_GETMARGINS:
    case EM_GETTHUMB:
    case EM_GETWORDBREAKPROC:
    case EM_LINEFROMCHAR:
    case EM_LINEINDEX:
    case EM_FMTLINES:
    case EM_LINESCROLL:
    case EM_SCROLL:
    case EM_SCROLLCARET:
    case EM_SETHANDLE:
    case EM_SETMARGINS:
    case EM_SETRECT:
    case EM_SETRECTNP:
    case EM_SETTABSTOPS:
    case EM_SETWORDBREAKPROC:
      return true;
    default:
      return false;
  }
}

}  // namespace zlk
