// The EDIT control: single-line and multi-line text with a selection, one
// level of undo, a byte limit, the clipboard, password and number styles,
// and a formatting rectangle inside margins. Positions are byte offsets of
// the UTF-8 text, always on character boundaries.
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "comctl/control_base.h"
#include "plat/clipboard.h"
#include "plat/font.h"
#include "plat/utf8.h"

namespace plat::comctl {

namespace {

// Keeps an edit control's text and selection in an Edit record and turns window messages into
// edits, caret moves, scrolling and painting. Handle dispatches each message. Typing, editing
// keys, the clipboard and EM_REPLACESEL all go through ReplaceSelection, which applies the byte
// limit, takes the undo snapshot and calls Changed. Pure caret moves go through MoveCaret or
// SetSelection into SelectionMoved. Both paths scroll the caret into view, repaint and place the
// system caret, so anchor and caret must already hold their new values. Nothing is cached:
// LineStarts rescans the text on every call, and MeasureDc measures rendered strings with the
// control's font.
constexpr size_t kDefaultLimitBytes = 30000;
// Used when EM_LIMITTEXT passes 0, and as the upper cap for any limit it sets.
constexpr size_t kNoLimitBytes = 0x7FFFFFFE;
// Pixels on each side of the default format rectangle. EM_SETMARGINS with EC_USEFONTINFO stores
// this plus two, which is 3.
constexpr int kDefaultMargin = 1;

// Per-window state. The text holds CR LF pairs in multi-line controls. The anchor is the end of
// the selection that stays put and the caret is the end that moves, so either may be the larger
// offset. Scroll positions are a pixel offset (scroll_x) and a line index (first_line). undo_* is
// a full copy of text and selection taken before the last undoable change. is_typing_run lets
// consecutive typed characters share that one snapshot.
struct Edit {
  std::string text;
  size_t anchor = 0;
  size_t caret = 0;
  size_t limit = kDefaultLimitBytes;
  bool is_modified = false;
  bool can_undo = false;
  std::string undo_text;
  size_t undo_anchor = 0;
  size_t undo_caret = 0;
  bool is_typing_run = false;
  HFONT font = nullptr;
  bool has_format_rect = false;
  RECT format{};
  int left_margin = kDefaultMargin;
  int right_margin = kDefaultMargin;
  int scroll_x = 0;
  int first_line = 0;
  char32_t password_char = U'*';
  bool has_focus = false;
  bool is_tracking = false;
};

using EditPtr = std::shared_ptr<Edit>;

// The style is read on each call, so a style change takes effect without resetting any state.
bool IsMultiLine(HWND hwnd) { return (StyleOf(hwnd) & ES_MULTILINE) != 0; }

size_t SelStart(const Edit& edit) { return std::min(edit.anchor, edit.caret); }
size_t SelEnd(const Edit& edit) { return std::max(edit.anchor, edit.caret); }

// Line starts: 0 and the offset after each line feed (multi-line only).
std::vector<size_t> LineStarts(const Edit& edit, bool is_multi_line) {
  std::vector<size_t> starts{0};
  // A single-line control treats any line feed in its text as ordinary content on its only line.
  if (!is_multi_line) return starts;
  for (size_t i = 0; i < edit.text.size(); ++i) {
    if (edit.text[i] == '\n') starts.push_back(i + 1);
  }
  return starts;
}

// The end of line `index`'s text (before its CR LF or LF).
size_t LineEnd(const Edit& edit, const std::vector<size_t>& starts, size_t index) {
  size_t end = index + 1 < starts.size() ? starts[index + 1] - 1 : edit.text.size();
  // The end > starts[index] check keeps a line that is only a lone LF from stepping back past its
  // own start.
  if (index + 1 < starts.size() && end > starts[index] && edit.text[end - 1] == '\r') --end;
  return end;
}

size_t LineOf(const std::vector<size_t>& starts, size_t offset) {
  return static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), offset) - starts.begin()) - 1;
}

// A DC with the control's font, for measuring.
class MeasureDc {
 public:
  // Uses a memory DC compatible with the screen so text can be measured outside WM_PAINT. The
  // default control font is used when none was set.
  explicit MeasureDc(HFONT font) : dc_(CreateCompatibleDC(nullptr)) {
    previous_ = SelectObject(dc_, font != nullptr ? font : DefaultControlFont());
  }
  // Restores the DC's original font before deleting the DC, so the control's font object is left
  // selected nowhere.
  ~MeasureDc() {
    SelectObject(dc_, previous_);
    DeleteDC(dc_);
  }
  HDC get() const { return dc_; }

 private:
  HDC dc_;
  HFONT previous_;
};

bool IsPassword(HWND hwnd, const Edit& edit) {
  // Password masking applies only to single-line controls, and a password character of 0 turns
  // masking off even when ES_PASSWORD is set.
  return !IsMultiLine(hwnd) && (StyleOf(hwnd) & ES_PASSWORD) != 0 && edit.password_char != 0;
}

// What a line shows: the text, or one password character per character.
std::string Shown(HWND hwnd, const Edit& edit, size_t from, size_t to) {
  // from and to must be character boundaries inside the text, since the view is built from them
  // unchecked.
  std::string_view part(edit.text.data() + from, to - from);
  if (!IsPassword(hwnd, edit)) return std::string(part);
  std::string out;
  const std::string mark = ToUtf8(edit.password_char);
  // Emits one mark per code point, so a three-byte character and an ASCII letter both show as a
  // single mark. Measurements of a masked line therefore depend on the character count, not on the
  // real text.
  for (size_t i = 0; i < part.size(); i = NextCharOffset(part, i)) out += mark;
  return out;
}

int TextWidth(HDC dc, const std::string& text) {
  // Skips the measuring call for empty strings, which is the common case at line starts.
  if (text.empty()) return 0;
  SIZE size;
  GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
  return size.cx;
}

RECT DefaultFormatRect(HWND hwnd, const Edit& edit) {
  RECT client{};
  GetClientRect(hwnd, &client);
  client.left += edit.left_margin;
  client.right -= edit.right_margin;
  // Multi-line controls start their text one pixel below the client top.
  if (IsMultiLine(hwnd)) client.top += 1;
  // Keeps the rectangle from inverting when the margins are wider than the client area.
  if (client.right < client.left) client.right = client.left;
  return client;
}

// EM_SETRECT or EM_SETRECTNP stores a rectangle that replaces the margin-derived default until a
// null rectangle is set.
RECT FormatRect(HWND hwnd, const Edit& edit) { return edit.has_format_rect ? edit.format : DefaultFormatRect(hwnd, edit); }

// The x of `offset` from the start of its line, in text coordinates.
int XOfOffset(HWND hwnd, const Edit& edit, HDC dc, size_t line_start, size_t offset) {
  // Measures the whole prefix rather than adding up character widths, so kerning between
  // characters is included.
  return TextWidth(dc, Shown(hwnd, edit, line_start, offset));
}

// The horizontal start of a line's text inside the format rectangle.
int LineOriginX(HWND hwnd, const Edit& edit, HDC dc, size_t line_start, size_t line_end) {
  const RECT format = FormatRect(hwnd, edit);
  const DWORD align = StyleOf(hwnd) & (ES_CENTER | ES_RIGHT);
  // Only left-aligned text is shifted by scroll_x in a way the scroll code tracks. ScrollToCaret
  // adjusts scroll_x only in this case.
  if (align == ES_LEFT) return format.left - edit.scroll_x;
  const int width = TextWidth(dc, Shown(hwnd, edit, line_start, line_end));
  const int room = format.right - format.left;
  // Right alignment puts the remaining room before the text and centring puts half of it there.
  // With a 100-pixel room and a 40-pixel line, the line starts 60 or 30 pixels in. A line wider
  // than the room gets a negative offset.
  return format.left + (align == ES_RIGHT ? room - width : (room - width) / 2) - edit.scroll_x;
}

POINT PosOfOffset(HWND hwnd, const Edit& edit, size_t offset) {
  MeasureDc dc(edit.font);
  const auto starts = LineStarts(edit, IsMultiLine(hwnd));
  const size_t line = LineOf(starts, offset);
  const RECT format = FormatRect(hwnd, edit);
  const int height = LineHeight(edit.font);
  const int x = LineOriginX(hwnd, edit, dc.get(), starts[line], LineEnd(edit, starts, line)) +
                XOfOffset(hwnd, edit, dc.get(), starts[line], offset);
  // Lines above first_line give a y above the format rectangle. Callers such as the caret
  // placement accept such points.
  return POINT{x, format.top + (static_cast<int>(line) - edit.first_line) * height};
}

size_t OffsetAtPoint(HWND hwnd, const Edit& edit, POINT point) {
  MeasureDc dc(edit.font);
  const auto starts = LineStarts(edit, IsMultiLine(hwnd));
  const RECT format = FormatRect(hwnd, edit);
  const int height = LineHeight(edit.font);
  // Integer division truncates toward zero, so a y a few pixels above the top would still map to
  // first_line.
  int line = edit.first_line + (point.y - format.top) / height;
  // Handles that case by mapping any point above the rectangle to the line before first_line. The
  // clamp then keeps the line inside the text.
  if (point.y < format.top) line = edit.first_line - 1;
  line = std::clamp(line, 0, static_cast<int>(starts.size()) - 1);
  const size_t start = starts[static_cast<size_t>(line)];
  const size_t end = LineEnd(edit, starts, static_cast<size_t>(line));
  const int origin = LineOriginX(hwnd, edit, dc.get(), start, end);
  int previous_x = 0;
  for (size_t at = start; at < end;) {
    const size_t next = NextCharOffset(edit.text, at);
    const int next_x = XOfOffset(hwnd, edit, dc.get(), start, next);
    // Picks the boundary nearest the point by comparing it with the midpoint of each character.
    // With widths 6 and 8, x=2 lies before midpoint 3 and gives offset 0. x=5 moves on to the next
    // midpoint, (6+14)/2 = 10, and gives the second character's start.
    if (point.x - origin < (previous_x + next_x) / 2) return at;
    previous_x = next_x;
    at = next;
  }
  // Points past the last character's midpoint land at the line end, before its CR LF.
  return end;
}

int VisibleLines(HWND hwnd, const Edit& edit) {
  const RECT format = FormatRect(hwnd, edit);
  // Reports at least one line, so page arithmetic never works with a zero-height page.
  return std::max(1, static_cast<int>((format.bottom - format.top) / LineHeight(edit.font)));
}

int WidestLine(HWND hwnd, const Edit& edit) {
  MeasureDc dc(edit.font);
  const auto starts = LineStarts(edit, IsMultiLine(hwnd));
  int widest = 0;
  for (size_t line = 0; line < starts.size(); ++line) {
    // Measures every line of the text, not just the visible ones, so this cost grows with the
    // whole document.
    widest = std::max(widest, XOfOffset(hwnd, edit, dc.get(), starts[line], LineEnd(edit, starts, line)));
  }
  return widest;
}

// The window's own scroll bars follow the first line and the horizontal offset.
void UpdateScrollBars(HWND hwnd, const Edit& edit) {
  const DWORD style = StyleOf(hwnd);
  if ((style & WS_VSCROLL) != 0) {
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    // The vertical range is in line indexes and the horizontal range is in pixels, matching the
    // units of first_line and scroll_x.
    info.nMax = static_cast<int>(LineStarts(edit, IsMultiLine(hwnd)).size()) - 1;
    info.nPage = static_cast<UINT>(VisibleLines(hwnd, edit));
    info.nPos = edit.first_line;
    SetScrollInfo(hwnd, SB_VERT, &info, TRUE);
  }
  if ((style & WS_HSCROLL) != 0) {
    const RECT format = FormatRect(hwnd, edit);
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMax = WidestLine(hwnd, edit);
    info.nPage = static_cast<UINT>(std::max<LONG>(1, format.right - format.left));
    info.nPos = edit.scroll_x;
    SetScrollInfo(hwnd, SB_HORZ, &info, TRUE);
  }
}

// Without focus there is no system caret to move, so placement is skipped. WM_SETFOCUS places it
// on arrival.
void PlaceCaret(HWND hwnd, const Edit& edit) {
  if (!edit.has_focus) return;
  const POINT pos = PosOfOffset(hwnd, edit, edit.caret);
  SetCaretPos(pos.x, pos.y);
}

// Scrolls so that the caret is inside the format rectangle.
void ScrollToCaret(HWND hwnd, Edit& edit) {
  const RECT format = FormatRect(hwnd, edit);
  const bool is_multi_line = IsMultiLine(hwnd);
  bool has_scrolled = false;
  if (is_multi_line) {
    const auto starts = LineStarts(edit, true);
    const int line = static_cast<int>(LineOf(starts, edit.caret));
    const int visible = std::max(1, static_cast<int>((format.bottom - format.top) / LineHeight(edit.font)));
    const int first = std::clamp(edit.first_line, line - visible + 1, line);
    has_scrolled = first != edit.first_line;
    edit.first_line = first;
  }
  if ((StyleOf(hwnd) & (ES_CENTER | ES_RIGHT)) == ES_LEFT) {
    MeasureDc dc(edit.font);
    const auto starts = LineStarts(edit, is_multi_line);
    const size_t line = LineOf(starts, edit.caret);
    const int x = XOfOffset(hwnd, edit, dc.get(), starts[line], edit.caret);
    // Keeps one pixel at the right edge free, so a caret drawn at x = width stays inside the
    // rectangle.
    const int width = std::max<int>(1, format.right - format.left - 1);
    int scroll = edit.scroll_x;
    // Jumps past the edge by a quarter of the width so typing does not scroll on every character.
    // With width 100, x 250 and scroll 0, the new scroll is 175 and the caret sits at 75.
    if (x - scroll > width) scroll = x - width + width / 4;
    // Scrolling left also leaves a quarter width of context before the caret, never going below 0.
    if (x < scroll) scroll = std::max(0, x - width / 4);
    has_scrolled = has_scrolled || scroll != edit.scroll_x;
    edit.scroll_x = scroll;
  }
  // A scroll moves every line, so the whole client area is repainted.
  if (has_scrolled) InvalidateRect(hwnd, nullptr, TRUE);
  UpdateScrollBars(hwnd, edit);
}

// The order matters: scroll first so the repaint and caret placement use the new position.
// EN_UPDATE goes out before the repaint and EN_CHANGE after the caret is placed. SetText and Undo
// send both notifications too.
void Changed(HWND hwnd, Edit& edit, bool notify) {
  ScrollToCaret(hwnd, edit);
  if (notify) NotifyParent(hwnd, EN_UPDATE);
  InvalidateRect(hwnd, nullptr, TRUE);
  PlaceCaret(hwnd, edit);
  if (notify) NotifyParent(hwnd, EN_CHANGE);
}

void SelectionMoved(HWND hwnd, Edit& edit) {
  // Any caret move ends the typing run, so the next typed character starts a new undo snapshot.
  edit.is_typing_run = false;
  ScrollToCaret(hwnd, edit);
  InvalidateRect(hwnd, nullptr, TRUE);
  PlaceCaret(hwnd, edit);
}

// WM_VSCROLL and WM_HSCROLL from the window's scroll bars, and the wheel.
void OnScroll(HWND hwnd, Edit& edit, UINT message, WORD request, int thumb) {
  // Single-line controls ignore scroll bar and wheel requests.
  if (!IsMultiLine(hwnd)) return;
  const bool is_vertical = message == WM_VSCROLL;
  // A vertical line step is one text line. A horizontal step is half a line height in pixels, the
  // same unit EM_LINESCROLL uses.
  const int line = is_vertical ? 1 : std::max(1, LineHeight(edit.font) / 2);
  const RECT format = FormatRect(hwnd, edit);
  const int page = is_vertical ? VisibleLines(hwnd, edit) : std::max<int>(1, format.right - format.left);
  const int last = is_vertical ? static_cast<int>(LineStarts(edit, true).size()) - 1 : WidestLine(hwnd, edit);
  // Aliases the field being scrolled so both directions share the switch below.
  int& position = is_vertical ? edit.first_line : edit.scroll_x;
  int to = position;
  switch (request) {
    case SB_LINEUP: to -= line; break;
    case SB_LINEDOWN: to += line; break;
    case SB_PAGEUP: to -= page; break;
    case SB_PAGEDOWN: to += page; break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = last; break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = thumb; break;
    // Unknown requests, such as SB_ENDSCROLL, change nothing and send no notification.
    default: return;
  }
  // Vertically the last line may become the first visible one. Horizontally the stop is one page
  // short of the widest line: widest 500 with page 200 allows 0 to 301.
  to = std::clamp(to, 0, std::max(0, is_vertical ? last : last - page + 1));
  // EN_VSCROLL and EN_HSCROLL go out only when the position actually changed.
  if (to == position) return;
  position = to;
  NotifyParent(hwnd, is_vertical ? EN_VSCROLL : EN_HSCROLL);
  UpdateScrollBars(hwnd, edit);
  InvalidateRect(hwnd, nullptr, TRUE);
  PlaceCaret(hwnd, edit);
}

void SaveUndo(Edit& edit) {
  // Copies the whole text, so an undo snapshot costs as much memory as the document.
  edit.undo_text = edit.text;
  edit.undo_anchor = edit.anchor;
  edit.undo_caret = edit.caret;
  edit.can_undo = true;
}

// kTyped marks typing runs and kPasted marks clipboard input. kProgram covers deletions and
// EM_REPLACESEL, which skip the single-line line and control-character filtering.
enum class Origin { kTyped, kPasted, kProgram };

// Replaces the selection with `insert`, cut to the limit at a character
// boundary (EN_MAXTEXT when cut). False when nothing changed. A one-line
// edit takes the first line of a paste, without the control characters
// (tabs, DEL, C1) that typing never inserts either.
bool ReplaceSelection(HWND hwnd, const EditPtr& state, std::string insert, Origin origin, bool is_undoable) {
  Edit& edit = *state;
  // Filtering happens before the limit check, so the room is measured against what will really be
  // inserted.
  if (!IsMultiLine(hwnd) && origin != Origin::kProgram) {
    const size_t line_break = insert.find_first_of("\r\n");
    if (line_break != std::string::npos) insert.resize(line_break);
    insert = WithoutControlCharacters(insert);
  }
  const size_t start = SelStart(edit);
  const size_t end = SelEnd(edit);
  // kept is the byte count left once the selection is removed. With limit 10, 8 bytes of text and
  // a 2-byte selection, kept is 6 and room is 4, so "hello" is cut to "hell".
  const size_t kept = edit.text.size() - (end - start);
  const size_t room = edit.limit > kept ? edit.limit - kept : 0;
  bool is_cut = false;
  if (insert.size() > room) {
    // Cuts at a code point boundary, so a multi-byte character that does not fit is dropped whole
    // and the result may be shorter than room.
    insert = std::string(CutAtCodePoint(insert, room));
    is_cut = true;
  }
  // An empty insert over an empty selection changes nothing. It still reports EN_MAXTEXT when the
  // cut emptied it, so a full control signals that typing was refused.
  if (insert.empty() && start == end) {
    if (is_cut) NotifyParent(hwnd, EN_MAXTEXT);
    return false;
  }
  // Typed characters inserted at a bare caret right after other typed characters reuse the
  // snapshot taken before the first of them, so one undo removes the whole run.
  const bool continues_run = origin == Origin::kTyped && edit.is_typing_run && start == end;
  if (is_undoable && !continues_run) SaveUndo(edit);
  // A non-undoable change makes the stored snapshot stale, so undo is turned off instead of
  // restoring unrelated text.
  if (!is_undoable) edit.can_undo = false;
  edit.text.replace(start, end - start, insert);
  // The caret ends after the inserted text with no selection.
  edit.anchor = edit.caret = start + insert.size();
  edit.is_modified = true;
  edit.is_typing_run = origin == Origin::kTyped;
  Changed(hwnd, edit, true);
  // EN_MAXTEXT follows the change notifications. The window is checked again because handlers of
  // those notifications run in between.
  if (is_cut && IsWindow(hwnd)) NotifyParent(hwnd, EN_MAXTEXT);
  return true;
}

bool CopySelection(HWND hwnd, const Edit& edit) {
  const size_t start = SelStart(edit);
  const size_t end = SelEnd(edit);
  // Password controls refuse to copy, and through WM_CUT this also blocks cutting.
  if (start == end || IsPassword(hwnd, edit)) return false;
  const std::string part = edit.text.substr(start, end - start);
  // One extra byte holds the terminator, which CF_TEXT requires.
  const HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, part.size() + 1);
  if (block == 0) return false;
  auto* bytes = static_cast<char*>(GlobalLock(block));
  std::memcpy(bytes, part.c_str(), part.size() + 1);
  GlobalUnlock(block);
  if (!OpenClipboard(hwnd)) {
    GlobalFree(block);
    return false;
  }
  EmptyClipboard();
  const bool is_set = SetClipboardData(CF_TEXT, block) != 0;
  CloseClipboard();
  // After a successful SetClipboardData the clipboard owns the block, so it is freed here only
  // when handing it over failed.
  if (!is_set) GlobalFree(block);
  return is_set;
}

bool ClipboardText(HWND hwnd, std::string& out) {
  if (!OpenClipboard(hwnd)) return false;
  const HGLOBAL block = GetClipboardData(CF_TEXT);
  bool has_text = false;
  if (block != 0) {
    const auto* bytes = static_cast<const char*>(GlobalLock(block));
    if (bytes != nullptr) {
      const size_t size = GlobalSize(block);
      // strnlen is bounded by the block size, so a clipboard block without a terminator is not
      // read past its end.
      out.assign(bytes, strnlen(bytes, size));
      has_text = true;
      GlobalUnlock(block);
    }
  }
  CloseClipboard();
  return has_text;
}

bool IsReadOnly(HWND hwnd) { return (StyleOf(hwnd) & ES_READONLY) != 0; }

void Paste(HWND hwnd, const EditPtr& state) {
  // Read-only controls ignore paste before touching the clipboard.
  if (IsReadOnly(hwnd)) return;
  std::string text;
  if (ClipboardText(hwnd, text)) ReplaceSelection(hwnd, state, text, Origin::kPasted, true);
}

void Undo(HWND hwnd, Edit& edit) {
  // Swapping, not copying, keeps the replaced state as the new snapshot, so a second undo redoes
  // the change. can_undo stays true.
  std::swap(edit.text, edit.undo_text);
  std::swap(edit.anchor, edit.undo_anchor);
  std::swap(edit.caret, edit.undo_caret);
  // Snaps the restored ends back to character starts in the restored text.
  edit.anchor = SnapBack(edit.text, edit.anchor);
  edit.caret = SnapBack(edit.text, edit.caret);
  edit.is_modified = true;
  edit.is_typing_run = false;
  Changed(hwnd, edit, true);
}

// EM_SETSEL: clamps both ends into the text, snaps them to characters (the
// lower end back, the upper end on) and keeps the caret at the end asked
// for last; start -1 only drops the selection.
void SetSelection(HWND hwnd, Edit& edit, intptr_t start, intptr_t end) {
  const auto length = static_cast<intptr_t>(edit.text.size());
  if (start == -1) {
    edit.anchor = edit.caret;
  } else {
    // Negative starts become 0 and ends past the text are cut to its length. A negative end means
    // the text's end, so (0, -1) selects everything.
    start = start < 0 ? 0 : std::min(start, length);
    end = end < 0 ? length : std::min(end, length);
    const size_t low = static_cast<size_t>(std::min(start, end));
    const size_t high = static_cast<size_t>(std::max(start, end));
    const size_t snapped_low = SnapBack(edit.text, low);
    // An empty range snaps both ends to the same point, so a caret in the middle of a character is
    // not widened into a one-character selection.
    const size_t snapped_high = low == high ? snapped_low : SnapForward(edit.text, high);
    // When end < start the selection runs backwards. For (5, 2) the anchor is 5 and the caret is
    // 2, so shift-moves then extend from offset 2.
    edit.anchor = end >= start ? snapped_low : snapped_high;
    edit.caret = end >= start ? snapped_high : snapped_low;
  }
  SelectionMoved(hwnd, edit);
}

bool IsWordChar(char byte) {
  const auto c = static_cast<unsigned char>(byte);
  // Every byte at 0x80 or above counts, so all non-ASCII characters, whatever their kind, join
  // words. Testing the byte just before a position works for multi-byte characters because their
  // trailing bytes are also 0x80 or above.
  return c >= 0x80 || std::isalnum(c) != 0 || c == '_';
}

// Skips separators backward, then the word before them, landing on that word's first character.
size_t WordLeft(const Edit& edit, size_t at) {
  while (at > 0 && !IsWordChar(edit.text[at - 1])) at = PrevCharOffset(edit.text, at);
  while (at > 0 && IsWordChar(edit.text[at - 1])) at = PrevCharOffset(edit.text, at);
  return at;
}

// Skips the rest of the current word and then the separators, landing on the next word's start.
size_t WordRight(const Edit& edit, size_t at) {
  while (at < edit.text.size() && IsWordChar(edit.text[at])) at = NextCharOffset(edit.text, at);
  while (at < edit.text.size() && !IsWordChar(edit.text[at])) at = NextCharOffset(edit.text, at);
  return at;
}

void MoveCaret(HWND hwnd, Edit& edit, size_t to, bool extend) {
  edit.caret = to;
  // Without extend, the anchor follows the caret and any selection collapses.
  if (!extend) edit.anchor = to;
  SelectionMoved(hwnd, edit);
}

void OnKeyDown(HWND hwnd, const EditPtr& state, WPARAM key) {
  Edit& edit = *state;
  // GetKeyState is negative while the key is down, as of when the current message was queued.
  const bool shift = GetKeyState(VK_SHIFT) < 0;
  const bool control = GetKeyState(VK_CONTROL) < 0;
  const bool is_multi_line = IsMultiLine(hwnd);
  const auto starts = LineStarts(edit, is_multi_line);
  const size_t line = LineOf(starts, edit.caret);
  const bool has_selection = edit.anchor != edit.caret;
  switch (key) {
    case VK_LEFT:
      // A plain Left on a selection collapses it to its lower end instead of moving one character.
      if (has_selection && !shift && !control) return MoveCaret(hwnd, edit, SelStart(edit), false);
      return MoveCaret(hwnd, edit, control ? WordLeft(edit, edit.caret) : PrevCharOffset(edit.text, edit.caret), shift);
    case VK_RIGHT:
      if (has_selection && !shift && !control) return MoveCaret(hwnd, edit, SelEnd(edit), false);
      return MoveCaret(hwnd, edit, control ? WordRight(edit, edit.caret) : NextCharOffset(edit.text, edit.caret),
                       shift);
    // Control+Home and Control+End go to the ends of the whole text. Without Control the target is
    // the current line's start or end.
    case VK_HOME: return MoveCaret(hwnd, edit, control ? 0 : starts[line], shift);
    case VK_END: return MoveCaret(hwnd, edit, control ? edit.text.size() : LineEnd(edit, starts, line), shift);
    case VK_UP:
    case VK_DOWN: {
      if (!is_multi_line) return;
      if ((key == VK_UP && line == 0) || (key == VK_DOWN && line + 1 >= starts.size())) return;
      POINT pos = PosOfOffset(hwnd, edit, edit.caret);
      // Moves the point one line height up or down, plus one pixel into the target line, so the
      // truncating division in OffsetAtPoint picks that line and keeps the caret's x.
      pos.y += (key == VK_UP ? -1 : 1) * LineHeight(edit.font) + 1;
      const int first = edit.first_line;
      // When the target line is above the visible ones, the view is shifted up by one line just
      // for the lookup.
      if (pos.y < FormatRect(hwnd, edit).top) {
        edit.first_line = std::max(0, edit.first_line - 1);
        pos.y += LineHeight(edit.font);
      }
      const size_t to = OffsetAtPoint(hwnd, edit, pos);
      // Restores first_line before MoveCaret, so ScrollToCaret, not the lookup, decides the final
      // scroll.
      edit.first_line = first;
      return MoveCaret(hwnd, edit, to, shift);
    }
    case VK_DELETE:
      if (shift) {
        // Shift+Delete is a cut and goes through WM_CUT, which checks read-only and password
        // styles itself.
        SendMessage(hwnd, WM_CUT, 0, 0);
        return;
      }
      if (IsReadOnly(hwnd)) return;
      if (!has_selection) {
        if (edit.caret >= edit.text.size()) return;
        size_t next = NextCharOffset(edit.text, edit.caret);
        // Deletes CR LF as a unit so a line break never loses only half of itself.
        if (edit.text[edit.caret] == '\r' && next < edit.text.size() && edit.text[next] == '\n') ++next;
        // Turning the next character into the selection lets the plain selection-replacing path do
        // the delete.
        edit.anchor = next;
      }
      ReplaceSelection(hwnd, state, "", Origin::kProgram, true);
      return;
    case VK_INSERT:
      // Shift+Insert pastes and Control+Insert copies. Both modifiers send both messages.
      if (shift) SendMessage(hwnd, WM_PASTE, 0, 0);
      if (control) SendMessage(hwnd, WM_COPY, 0, 0);
      return;
    default: return;
  }
}

void OnChar(HWND hwnd, const EditPtr& state, char32_t code) {
  Edit& edit = *state;
  const DWORD style = StyleOf(hwnd);
  switch (code) {
    // These control codes are handled before the read-only check, so select-all and copy work in
    // read-only controls. Paste, cut and undo are refused later by their own handlers.
    case 0x01: SetSelection(hwnd, edit, 0, -1); return;
    case 0x03: SendMessage(hwnd, WM_COPY, 0, 0); return;
    case 0x16: SendMessage(hwnd, WM_PASTE, 0, 0); return;
    case 0x18: SendMessage(hwnd, WM_CUT, 0, 0); return;
    case 0x1A: SendMessage(hwnd, EM_UNDO, 0, 0); return;
    default: break;
  }
  if ((style & ES_READONLY) != 0) return;
  if (code == 0x08) {
    if (edit.anchor == edit.caret) {
      if (edit.caret == 0) return;
      size_t previous = PrevCharOffset(edit.text, edit.caret);
      // Backspace after CR LF removes both bytes.
      if (edit.text[previous] == '\n' && previous > 0 && edit.text[previous - 1] == '\r') --previous;
      edit.anchor = previous;
    }
    ReplaceSelection(hwnd, state, "", Origin::kProgram, true);
    return;
  }
  std::string insert;
  if (code == '\r' || code == '\n') {
    if ((style & ES_MULTILINE) == 0) return;
    // Enter always inserts CR LF, which the line functions split on.
    insert = "\r\n";
  } else if (code == '\t') {
    if ((style & ES_MULTILINE) == 0) return;
    insert = "\t";
  } else if (code < 0x20 || code == 0x7F) {
    return;
  } else {
    // ES_NUMBER accepts only ASCII digits from the keyboard. Pasted or programmatic text is not
    // checked.
    if ((style & ES_NUMBER) != 0 && (code < '0' || code > '9')) {
      MessageBeep(0);
      return;
    }
    insert = ToUtf8(code);
    // When both case styles are set, lowering runs last and wins.
    if ((style & ES_UPPERCASE) != 0) insert = AnsiUpperCase(insert);
    if ((style & ES_LOWERCASE) != 0) insert = AnsiLowerCase(insert);
  }
  ReplaceSelection(hwnd, state, insert, Origin::kTyped, true);
}

void DrawSegment(HDC dc, int x, int y, const std::string& text, COLORREF text_colour, COLORREF back_colour,
                 const RECT* opaque) {
  SetTextColor(dc, text_colour);
  SetBkColor(dc, back_colour);
  // Drawn transparently unless an opaque rectangle is given, in which case the rectangle is first
  // filled with the background colour.
  ExtTextOut(dc, x, y, opaque != nullptr ? ETO_OPAQUE : 0, opaque, text.data(), static_cast<int>(text.size()),
             nullptr);
}

void Paint(HWND hwnd, const Edit& edit) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  const bool is_enabled = IsWindowEnabled(hwnd) != FALSE;
  const bool is_read_only = IsReadOnly(hwnd);
  // Disabled or read-only controls request their brush as static controls, so parents colour them
  // differently.
  HBRUSH brush = ControlBrush(hwnd, dc, is_enabled && !is_read_only ? WM_CTLCOLOREDIT : WM_CTLCOLORSTATIC);
  const COLORREF text_colour = is_enabled ? GetTextColor(dc) : GetSysColor(COLOR_GRAYTEXT);
  const COLORREF back_colour = GetBkColor(dc);
  RECT client{};
  GetClientRect(hwnd, &client);
  // Fills the whole client area here, which is why WM_ERASEBKGND does nothing.
  FillRect(dc, &client, brush);
  HFONT previous = SelectObject(dc, edit.font != nullptr ? edit.font : DefaultControlFont());
  SetBkMode(dc, TRANSPARENT);
  const RECT format = FormatRect(hwnd, edit);
  // Clips to the format rectangle so scrolled or aligned text does not spill into the margins.
  IntersectClipRect(dc, format.left, format.top, format.right, format.bottom);
  const bool is_multi_line = IsMultiLine(hwnd);
  const auto starts = LineStarts(edit, is_multi_line);
  const int height = LineHeight(edit.font);
  // Without focus the selection is hidden unless ES_NOHIDESEL is set.
  const bool shows_selection = edit.has_focus || (StyleOf(hwnd) & ES_NOHIDESEL) != 0;
  const size_t sel_start = SelStart(edit);
  const size_t sel_end = SelEnd(edit);
  for (size_t line = static_cast<size_t>(std::max(0, edit.first_line)); line < starts.size(); ++line) {
    const int y = format.top + (static_cast<int>(line) - edit.first_line) * height;
    // Stops at the first line that starts below the rectangle. A partly visible last line is still
    // drawn and clipped.
    if (y >= format.bottom) break;
    const size_t start = starts[line];
    const size_t end = LineEnd(edit, starts, line);
    const int origin = LineOriginX(hwnd, edit, dc, start, end);
    DrawSegment(dc, origin, y, Shown(hwnd, edit, start, end), text_colour, back_colour, nullptr);
    if (!shows_selection || sel_start == sel_end || sel_end < start || sel_start > end) continue;
    const size_t from = std::max(sel_start, start);
    const size_t to = std::min(sel_end, end);
    if (from >= to) continue;
    const int x0 = origin + XOfOffset(hwnd, edit, dc, start, from);
    const int x1 = origin + XOfOffset(hwnd, edit, dc, start, to);
    const RECT band{x0, y, x1, y + height};
    // Redraws the selected part over the normal text with an opaque highlight band. Its x comes
    // from prefix widths, so it lines up with the first pass.
    DrawSegment(dc, x0, y, Shown(hwnd, edit, from, to), GetSysColor(COLOR_HIGHLIGHTTEXT),
                GetSysColor(COLOR_HIGHLIGHT), &band);
  }
  SelectObject(dc, previous);
  EndPaint(hwnd, &paint);
}

LRESULT GetLine(HWND hwnd, const Edit& edit, WPARAM line_index, LPARAM lparam) {
  auto* buffer = reinterpret_cast<char*>(lparam);
  if (buffer == nullptr) return 0;
  WORD capacity = 0;
  // EM_GETLINE passes the buffer's capacity in its first WORD, which the copied text then
  // overwrites.
  std::memcpy(&capacity, buffer, sizeof(capacity));
  const auto starts = LineStarts(edit, IsMultiLine(hwnd));
  // An out-of-range line index returns 0 without writing to the buffer.
  if (line_index >= starts.size()) return 0;
  const size_t start = starts[line_index];
  const size_t end = LineEnd(edit, starts, line_index);
  return CopyTextOut(std::string_view(edit.text).substr(start, end - start), buffer, capacity);
}

LRESULT LineFromChar(HWND hwnd, const Edit& edit, WPARAM wparam) {
  const auto starts = LineStarts(edit, IsMultiLine(hwnd));
  const auto index = static_cast<intptr_t>(wparam);
  // A negative index asks for the line holding the selection start. Offsets past the end count as
  // the last line.
  const size_t offset = index < 0 ? SelStart(edit) : std::min(static_cast<size_t>(index), edit.text.size());
  return static_cast<LRESULT>(LineOf(starts, offset));
}

LRESULT LineIndex(HWND hwnd, const Edit& edit, WPARAM wparam) {
  const auto starts = LineStarts(edit, IsMultiLine(hwnd));
  const auto index = static_cast<intptr_t>(wparam);
  // A negative index means the caret's line. An index past the last line returns -1.
  const size_t line = index < 0 ? LineOf(starts, edit.caret) : static_cast<size_t>(index);
  return line < starts.size() ? static_cast<LRESULT>(starts[line]) : -1;
}

LRESULT LineLength(HWND hwnd, const Edit& edit, WPARAM wparam) {
  const auto starts = LineStarts(edit, IsMultiLine(hwnd));
  const auto index = static_cast<intptr_t>(wparam);
  if (index < 0) {
    // The characters not selected on the lines the selection touches.
    const size_t first = LineOf(starts, SelStart(edit));
    const size_t last = LineOf(starts, SelEnd(edit));
    // Counts the unselected characters on the lines the selection touches. In "abc\r\ndef" with
    // selection 1..6, this is (1 - 0) + (8 - 6) = 3.
    return static_cast<LRESULT>((SelStart(edit) - starts[first]) + (LineEnd(edit, starts, last) - SelEnd(edit)));
  }
  // Offsets past the end give 0. Otherwise the index is a character offset, and the length is that
  // of the line holding it, without its CR LF.
  if (static_cast<size_t>(index) > edit.text.size()) return 0;
  const size_t line = LineOf(starts, static_cast<size_t>(index));
  return static_cast<LRESULT>(LineEnd(edit, starts, line) - starts[line]);
}

void SetText(HWND hwnd, Edit& edit, std::string_view text) {
  // The byte limit is not applied here, so WM_SETTEXT can store more than EM_LIMITTEXT allows.
  edit.text.assign(text);
  edit.anchor = edit.caret = 0;
  edit.scroll_x = 0;
  edit.first_line = 0;
  edit.is_modified = false;
  // New text clears modification and undo, so undo cannot bring back the previous document.
  edit.can_undo = false;
  edit.is_typing_run = false;
  Changed(hwnd, edit, true);
}

LRESULT Handle(HWND hwnd, const EditPtr& state, UINT message, WPARAM wparam, LPARAM lparam) {
  Edit& edit = *state;
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCT*>(lparam);
      // The window name becomes the initial text. No notification is sent because the parent is
      // still creating the control.
      edit.text = create->lpszName != nullptr ? create->lpszName : "";
      return 0;
    }
    case WM_SETTEXT:
      // Lets the default procedure store the window text as well, then replaces the control's own
      // copy.
      DefWindowProc(hwnd, message, wparam, lparam);
      SetText(hwnd, edit, TextParam(lparam));
      return TRUE;
    case WM_GETTEXT: return CopyTextOut(edit.text, reinterpret_cast<char*>(lparam), static_cast<int>(wparam));
    case WM_GETTEXTLENGTH: return static_cast<LRESULT>(edit.text.size());
    case WM_SETFONT:
      edit.font = reinterpret_cast<HFONT>(wparam);
      // The low word of lparam is the redraw flag.
      if (LOWORD(static_cast<uintptr_t>(lparam)) != 0) InvalidateRect(hwnd, nullptr, TRUE);
      if (edit.has_focus) {
        // Recreates the caret so its height matches the new font's line height.
        CreateCaret(hwnd, nullptr, 1, LineHeight(edit.font));
        PlaceCaret(hwnd, edit);
        ShowCaret(hwnd);
      }
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(edit.font);
    case WM_GETDLGCODE: {
      LRESULT code = DLGC_WANTCHARS | DLGC_HASSETSEL | DLGC_WANTARROWS;
      if (!IsMultiLine(hwnd)) return code;
      const auto* msg = reinterpret_cast<const MSG*>(lparam);
      // Multi-line controls leave Escape, Tab, and Return (without ES_WANTRETURN) to the dialog,
      // so those keys still close the dialog or move the focus.
      if (msg != nullptr && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_ESCAPE || msg->wParam == VK_TAB ||
           (msg->wParam == VK_RETURN && (StyleOf(hwnd) & ES_WANTRETURN) == 0))) {
        return code;
      }
      return code | DLGC_WANTALLKEYS;
    }
    case WM_PAINT: Paint(hwnd, edit); return 0;
    // Returning nonzero reports the background as erased. Paint fills it, which avoids flicker.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      UpdateScrollBars(hwnd, edit);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFOCUS:
      edit.has_focus = true;
      CreateCaret(hwnd, nullptr, 1, LineHeight(edit.font));
      PlaceCaret(hwnd, edit);
      ShowCaret(hwnd);
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      edit.has_focus = false;
      edit.is_typing_run = false;
      DestroyCaret();
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, EN_KILLFOCUS);
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // Takes the focus first so the caret exists before the selection moves.
      if (GetFocus() != hwnd) SetFocus(hwnd);
      const size_t at = OffsetAtPoint(hwnd, edit, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)});
      if (message == WM_LBUTTONDBLCLK) {
        size_t start = at;
        while (start > 0 && IsWordChar(edit.text[start - 1])) start = PrevCharOffset(edit.text, start);
        size_t end = at;
        while (end < edit.text.size() && IsWordChar(edit.text[end])) end = NextCharOffset(edit.text, end);
        edit.anchor = start;
        edit.caret = end;
        SelectionMoved(hwnd, edit);
        return 0;
      }
      MoveCaret(hwnd, edit, at, (wparam & MK_SHIFT) != 0);
      // Captures the mouse so drags outside the window keep extending the selection until the
      // button is released.
      edit.is_tracking = true;
      SetCapture(hwnd);
      return 0;
    }
    case WM_MOUSEMOVE:
      if (edit.is_tracking) {
        MoveCaret(hwnd, edit, OffsetAtPoint(hwnd, edit, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}), true);
      }
      return 0;
    case WM_LBUTTONUP:
    // Losing the capture to another window also ends tracking, so a later WM_MOUSEMOVE does not
    // extend the selection.
    case WM_CAPTURECHANGED:
      if (edit.is_tracking) {
        edit.is_tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return 0;
    case WM_KEYDOWN: OnKeyDown(hwnd, state, wparam); return 0;
    case WM_CHAR: OnChar(hwnd, state, static_cast<char32_t>(wparam)); return 0;
    case WM_COPY: CopySelection(hwnd, edit); return 0;
    case WM_CUT:
      if (!IsReadOnly(hwnd) && CopySelection(hwnd, edit)) ReplaceSelection(hwnd, state, "", Origin::kProgram, true);
      return 0;
    case WM_CLEAR:
      if (!IsReadOnly(hwnd) && edit.anchor != edit.caret) ReplaceSelection(hwnd, state, "", Origin::kProgram, true);
      return 0;
    case WM_PASTE: Paste(hwnd, state); return 0;
    case EM_GETSEL: {
      const auto start = static_cast<DWORD>(SelStart(edit));
      const auto end = static_cast<DWORD>(SelEnd(edit));
      if (wparam != 0) *reinterpret_cast<DWORD*>(wparam) = start;
      if (lparam != 0) *reinterpret_cast<DWORD*>(lparam) = end;
      // The out-parameters always receive full offsets. The packed result has only 16 bits per
      // end, so larger offsets return -1 instead.
      if (start > 0xFFFF || end > 0xFFFF) return -1;
      return MAKELRESULT(static_cast<WORD>(start), static_cast<WORD>(end));
    }
    case EM_SETSEL: SetSelection(hwnd, edit, static_cast<intptr_t>(wparam), lparam); return 0;
    case EM_REPLACESEL:
      if (lparam == 0) return 0;
      // wparam decides whether this replacement can be undone.
      ReplaceSelection(hwnd, state, std::string(TextParam(lparam)), Origin::kProgram, wparam != 0);
      return 0;
    case EM_GETMODIFY: return edit.is_modified ? TRUE : FALSE;
    case EM_SETMODIFY: edit.is_modified = wparam != 0; return 0;
    case EM_CANUNDO: return edit.can_undo ? TRUE : FALSE;
    case EM_UNDO:
    case WM_UNDO:
      if (!edit.can_undo || IsReadOnly(hwnd)) return FALSE;
      Undo(hwnd, edit);
      return TRUE;
    case EM_EMPTYUNDOBUFFER:
      edit.can_undo = false;
      edit.undo_text.clear();
      return 0;
    // A limit of 0 means the largest limit. Lowering the limit does not shorten existing text; it
    // only reduces room for later inserts.
    case EM_LIMITTEXT: edit.limit = wparam == 0 ? kNoLimitBytes : std::min<size_t>(wparam, kNoLimitBytes); return 0;
    case EM_GETLIMITTEXT: return static_cast<LRESULT>(edit.limit);
    case EM_GETLINECOUNT: return static_cast<LRESULT>(LineStarts(edit, IsMultiLine(hwnd)).size());
    case EM_LINEINDEX: return LineIndex(hwnd, edit, wparam);
    case EM_LINELENGTH: return LineLength(hwnd, edit, wparam);
    case EM_LINEFROMCHAR: return LineFromChar(hwnd, edit, wparam);
    case EM_GETLINE: return GetLine(hwnd, edit, wparam, lparam);
    case EM_GETFIRSTVISIBLELINE:
      if (IsMultiLine(hwnd)) return edit.first_line;
      // A single-line control answers with the character offset at the left edge of the format
      // rectangle, not a line index.
      return static_cast<LRESULT>(OffsetAtPoint(hwnd, edit, POINT{FormatRect(hwnd, edit).left, 0}));
    case EM_LINESCROLL:
      if (!IsMultiLine(hwnd)) return FALSE;
      // lparam scrolls by lines and wparam by horizontal steps of half a line height. The clamp
      // keeps first_line on an existing line, while scroll_x is only kept from going below 0.
      edit.first_line = std::clamp(edit.first_line + static_cast<int>(lparam), 0,
                                   static_cast<int>(LineStarts(edit, true).size()) - 1);
      edit.scroll_x = std::max(0, edit.scroll_x + static_cast<int>(static_cast<intptr_t>(wparam)) *
                                                      std::max(1, LineHeight(edit.font) / 2));
      UpdateScrollBars(hwnd, edit);
      InvalidateRect(hwnd, nullptr, TRUE);
      PlaceCaret(hwnd, edit);
      return TRUE;
    case WM_VSCROLL:
    case WM_HSCROLL:
      OnScroll(hwnd, edit, message, LOWORD(wparam), HIWORD(wparam));
      return 0;
    case WM_MOUSEWHEEL: {
      const int notches = TakeWheelNotches(hwnd, GET_Y_LPARAM(static_cast<LPARAM>(wparam)));
      // Each wheel notch scrolls three lines, and a positive count moves toward the top.
      for (int i = 0; i < std::abs(notches) * 3; ++i) OnScroll(hwnd, edit, WM_VSCROLL, notches > 0 ? SB_LINEUP : SB_LINEDOWN, 0);
      return 0;
    }
    case EM_SCROLL: {
      const int before = edit.first_line;
      OnScroll(hwnd, edit, WM_VSCROLL, static_cast<WORD>(wparam), 0);
      // Returns the number of lines actually scrolled in the low word, which is 0 when OnScroll
      // clamped or ignored the request.
      return MAKELRESULT(static_cast<WORD>(edit.first_line - before), TRUE);
    }
    case EM_SCROLLCARET: ScrollToCaret(hwnd, edit); PlaceCaret(hwnd, edit); return TRUE;
    case EM_SETREADONLY: {
      const DWORD style = StyleOf(hwnd);
      // Changes only the style bit. Edits check the style on every call, so no state needs
      // updating.
      SetWindowLongPtr(hwnd, GWL_STYLE, wparam != 0 ? (style | ES_READONLY) : (style & ~ES_READONLY));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case EM_SETPASSWORDCHAR: {
      const DWORD style = StyleOf(hwnd);
      edit.password_char = static_cast<char32_t>(wparam);
      // A nonzero character also sets ES_PASSWORD, and 0 clears it. That makes EM_GETPASSWORDCHAR
      // return 0 afterwards.
      SetWindowLongPtr(hwnd, GWL_STYLE, wparam != 0 ? (style | ES_PASSWORD) : (style & ~ES_PASSWORD));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case EM_GETPASSWORDCHAR: return (StyleOf(hwnd) & ES_PASSWORD) != 0 ? static_cast<LRESULT>(edit.password_char) : 0;
    case EM_SETMARGINS: {
      const int left = LOWORD(static_cast<uintptr_t>(lparam));
      const int right = HIWORD(static_cast<uintptr_t>(lparam));
      // Sets only the margins named in wparam. Margins apply only while no explicit format
      // rectangle is set.
      if ((wparam & EC_LEFTMARGIN) != 0) edit.left_margin = left == EC_USEFONTINFO ? kDefaultMargin + 2 : left;
      if ((wparam & EC_RIGHTMARGIN) != 0) edit.right_margin = right == EC_USEFONTINFO ? kDefaultMargin + 2 : right;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    }
    case EM_GETMARGINS:
      return MAKELRESULT(static_cast<WORD>(edit.left_margin), static_cast<WORD>(edit.right_margin));
    case EM_GETRECT:
      if (lparam == 0) return 0;
      *reinterpret_cast<RECT*>(lparam) = FormatRect(hwnd, edit);
      return 0;
    case EM_SETRECT:
    case EM_SETRECTNP:
      // A null rectangle goes back to the default derived from the client area and the margins.
      edit.has_format_rect = lparam != 0;
      if (lparam != 0) edit.format = *reinterpret_cast<const RECT*>(lparam);
      // EM_SETRECTNP skips the repaint but still moves the caret.
      if (message == EM_SETRECT) InvalidateRect(hwnd, nullptr, TRUE);
      PlaceCaret(hwnd, edit);
      return 0;
    case EM_POSFROMCHAR: {
      if (wparam > edit.text.size()) return -1;
      // Offsets inside a multi-byte character report the position of that character's start.
      const POINT pos = PosOfOffset(hwnd, edit, SnapBack(edit.text, wparam));
      return MAKELRESULT(static_cast<WORD>(pos.x), static_cast<WORD>(pos.y));
    }
    case EM_CHARFROMPOS: {
      const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      const size_t at = OffsetAtPoint(hwnd, edit, point);
      const size_t line = LineOf(LineStarts(edit, IsMultiLine(hwnd)), at);
      // Offsets above 0xFFFF are reported as 0xFFFF. The high word carries the line number.
      return MAKELRESULT(static_cast<WORD>(std::min<size_t>(at, 0xFFFF)), static_cast<WORD>(line));
    }
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

// Hands every message to RunControl, instantiated with Edit as the state type and Handle as the
// handler.
LRESULT CALLBACK EditProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<Edit, &Handle>(hwnd, message, wparam, lparam);
}

}  // namespace plat::comctl
