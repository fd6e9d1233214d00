// The shared floor of the standard controls and the registration of their
// classes on first need.
#include "comctl/control_base.h"

#include <algorithm>

#include "plat/control_bars.h"
#include "plat/dialog.h"
#include "plat/font.h"
#include "plat/list_view.h"
#include "plat/tab_control.h"
#include "plat/trackbar.h"
#include "plat/updown.h"
#include "plat/utf8.h"
#include "user/text_util.h"
#include "user/window_system.h"

namespace plat::comctl {

namespace {

bool IsContinuation(char byte) { return (static_cast<unsigned char>(byte) & 0xC0) == 0x80; }

void RegisterStandardClasses() {
  RegisterControlClass(kButtonClass, &ButtonProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW);
  RegisterControlClass(kEditClass, &EditProc, CS_DBLCLKS, IDC_IBEAM);
  RegisterControlClass(kStaticClass, &StaticProc, CS_PARENTDC, IDC_ARROW);
  RegisterControlClass(kListBoxClass, &ListBoxProc, CS_DBLCLKS, IDC_ARROW);
  RegisterControlClass(kComboListClass, &ListBoxProc, CS_DBLCLKS | CS_SAVEBITS, IDC_ARROW);
  RegisterControlClass(kComboBoxClass, &ComboBoxProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW);
  RegisterControlClass(kScrollBarClass, &ScrollBarProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW);
  RegisterControlClass(kTrackbarClass, &TrackbarProc, CS_DBLCLKS, IDC_ARROW);
  RegisterControlClass(kUpDownClass, &UpDownProc, CS_DBLCLKS, IDC_ARROW);
  RegisterControlClass(kTabControlClass, &TabControlProc, CS_DBLCLKS | CS_PARENTDC, IDC_ARROW);
  RegisterControlClass(PROGRESS_CLASS, &ProgressBarProc, 0, IDC_ARROW);
  RegisterControlClass(STATUSCLASSNAME, &StatusBarProc, CS_DBLCLKS, IDC_ARROW);
  RegisterControlClass(TOOLBARCLASSNAME, &ToolbarProc, CS_DBLCLKS, IDC_ARROW);
  RegisterControlClass(TOOLTIPS_CLASS, &TooltipProc, CS_SAVEBITS, IDC_ARROW);
  RegisterControlClass(WC_LISTVIEW, &ListViewProc, CS_DBLCLKS, IDC_ARROW);
  // The dialog class is registered directly rather than through RegisterControlClass because its
  // extra bytes must reach past the DWLP_USER slot that DefDlgProc and its callers index, instead
  // of holding only the state pointer; its background is the button-face brush.
  WNDCLASSEX dialog;
  dialog.style = CS_DBLCLKS | CS_SAVEBITS | CS_GLOBALCLASS;
  dialog.lpfnWndProc = &DefDlgProc;
  dialog.cbWndExtra = DWLP_USER + static_cast<int>(sizeof(LONG_PTR));
  dialog.hCursor = LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW));
  dialog.hbrBackground = GetSysColorBrush(COLOR_BTNFACE);
  dialog.lpszClassName = kDialogClass;
  RegisterClassEx(&dialog);
}

// The comma expression installs RegisterStandardClasses as the window system's class provider
// during static initialization; the constant itself only records that the install ran.
const bool kProviderInstalled = (user::SetSystemClassProvider(&RegisterStandardClasses), true);

}  // namespace

// Every class of the set is made global, as CS_GLOBALCLASS is always added, and gets kStateBytes
// extra bytes, the slot StateOf and AttachState use at offset 0; the function also names
// kProviderInstalled, so the constant and its install are referenced from here.
void RegisterControlClass(const char* name, WNDPROC proc, UINT class_style, int cursor_id) {
  (void)kProviderInstalled;
  WNDCLASSEX wc;
  wc.style = class_style | CS_GLOBALCLASS;
  wc.lpfnWndProc = proc;
  wc.cbWndExtra = kStateBytes;
  wc.hCursor = LoadCursor(nullptr, MAKEINTRESOURCE(cursor_id));
  wc.lpszClassName = name;
  RegisterClassEx(&wc);
}

// Returns at once for a window without a parent, a non-child, a CCS_NORESIZE bar, or a call made
// while a placement is already running, since the SetWindowPos below sends WM_SIZE that can lead
// back here.
void PlaceBarInParent(HWND bar, int height, bool is_bottom, bool& is_placing) {
  const DWORD style = StyleOf(bar);
  HWND parent = GetParent(bar);
  if (parent == nullptr || (style & WS_CHILD) == 0 || (style & CCS_NORESIZE) != 0 || is_placing) return;
  is_placing = true;
  if ((style & CCS_NOPARENTALIGN) != 0) {
    RECT own{};
    GetClientRect(bar, &own);
    // Only the height changes; the bar keeps its own client width and its position.
    SetWindowPos(bar, nullptr, 0, 0, own.right, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  } else {
    RECT area{};
    GetClientRect(parent, &area);
    // With parent alignment the bar spans the parent's client width at its top or bottom edge; a
    // 640 by 480 client and a 22-pixel bottom bar give y 458, width 640, height 22.
    SetWindowPos(bar, nullptr, 0, is_bottom ? area.bottom - height : 0, area.right, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  is_placing = false;
}

void SetScrollBar(HWND hwnd, int bar, int last, int page, int position, UINT extra_mask) {
  SCROLLINFO info;
  info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS | extra_mask;
  info.nMin = 0;
  // A negative last index collapses the range to 0..0, and the page is at least 1, so last -5 and
  // page 0 give the range 0..0 with page 1.
  info.nMax = std::max(0, last);
  info.nPage = static_cast<UINT>(std::max(page, 1));
  info.nPos = position;
  SetScrollInfo(hwnd, bar, &info, TRUE);
}

LRESULT NotifyParent(HWND control, WORD code) {
  HWND parent = GetParent(control);
  // Only child controls report to their parent; for a control without the WS_CHILD style nothing
  // is sent and 0 comes back.
  if (parent == nullptr || (GetWindowLongPtr(control, GWL_STYLE) & WS_CHILD) == 0) return 0;
  // The id is cut to 16 bits because WM_COMMAND carries it in the low word of wparam, beside the
  // notification code.
  const auto id = static_cast<WORD>(GetDlgCtrlID(control));
  return SendMessage(parent, WM_COMMAND, MAKEWPARAM(id, code), reinterpret_cast<LPARAM>(control));
}

LRESULT NotifyParentOf(HWND control, NMHDR* header, UINT code) {
  // The header is filled before the parent check, so the caller finds the control, id and code in
  // it even when 0 comes back for a control without a parent.
  header->hwndFrom = control;
  header->idFrom = static_cast<UINT_PTR>(GetDlgCtrlID(control));
  header->code = code;
  HWND parent = GetParent(control);
  if (parent == nullptr) return 0;
  return SendMessage(parent, WM_NOTIFY, header->idFrom, reinterpret_cast<LPARAM>(header));
}

HBRUSH ControlBrush(HWND control, HDC dc, UINT ctlcolor_message) {
  HWND parent = GetParent(control);
  const bool is_child = (GetWindowLongPtr(control, GWL_STYLE) & WS_CHILD) != 0;
  LRESULT brush = 0;
  // The parent is asked first, and only for a child control; a zero answer or no parent falls back
  // to DefWindowProc's answer to the same WM_CTLCOLOR message.
  if (parent != nullptr && is_child) {
    brush = SendMessage(parent, ctlcolor_message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  }
  if (brush == 0) {
    brush = DefWindowProc(control, ctlcolor_message, reinterpret_cast<WPARAM>(dc), reinterpret_cast<LPARAM>(control));
  }
  return reinterpret_cast<HBRUSH>(brush);
}

HFONT DefaultControlFont() { return reinterpret_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)); }

int LineHeight(HFONT font) {
  // Measures with a memory DC compatible with the screen, using the default font for null, and
  // puts the DC's previous font back before deleting it; the result is at least 1.
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT previous = SelectObject(dc, font != nullptr ? font : DefaultControlFont());
  TEXTMETRIC metrics;
  GetTextMetrics(dc, &metrics);
  SelectObject(dc, previous);
  DeleteDC(dc);
  return std::max<int>(1, metrics.tmHeight);
}

int CopyTextOut(std::string_view text, char* out, int max_bytes) { return user::CopyTextOut(text, out, max_bytes); }

size_t SnapBack(std::string_view text, size_t offset) {
  // An offset past the end is clamped to the end, and offsets at 0 or at the end are already
  // boundaries; in "aé" (61 C3 A9) offset 2 falls on A9 and steps back to 1.
  offset = std::min(offset, text.size());
  while (offset > 0 && offset < text.size() && IsContinuation(text[offset])) --offset;
  return offset;
}

size_t SnapForward(std::string_view text, size_t offset) {
  // Walks forward past continuation bytes, so in "aé" offset 2 moves on to 3, the end.
  offset = std::min(offset, text.size());
  while (offset < text.size() && IsContinuation(text[offset])) ++offset;
  return offset;
}

size_t NextCharOffset(std::string_view text, size_t offset) {
  if (offset >= text.size()) return text.size();
  // Steps one byte and snaps forward, so in "aé" offset 0 gives 1 and offset 1 gives 3; at or past
  // the end the result is the size.
  return SnapForward(text, offset + 1);
}

size_t PrevCharOffset(std::string_view text, size_t offset) {
  if (offset == 0) return 0;
  // Clamps first, so an offset beyond the end steps back from the end; in "aé" offset 3 snaps back
  // from 2 to 1.
  return SnapBack(text, std::min(offset, text.size()) - 1);
}

char32_t MnemonicOf(std::string_view text) {
  // The loop stops one byte short of the end, so a trailing "&" marks nothing; "&&" is skipped as
  // a literal ampersand, so "A&&B" gives 0.
  for (size_t i = 0; i + 1 < text.size(); ++i) {
    if (text[i] != '&') continue;
    if (text[i + 1] == '&') {
      ++i;
      continue;
    }
    // Up to four bytes, the longest UTF-8 sequence, are decoded and only the first code point is
    // kept, with ASCII capitals lowered, so "Save &As" gives 'a'; an empty decoding ends the
    // search with 0 instead of moving on.
    const std::u32string rest = ToUtf32(text.substr(i + 1, 4));
    if (rest.empty()) return 0;
    char32_t code = rest[0];
    if (code >= 'A' && code <= 'Z') code = code - 'A' + 'a';
    return code;
  }
  return 0;
}

void DrawFrameLines(HDC dc, RECT rect, int top_left_colour, int bottom_right_colour) {
  // The top and left lines stop one pixel short, so the bottom and right lines own the top-right
  // and bottom-left corners in the second colour.
  const RECT top{rect.left, rect.top, rect.right - 1, rect.top + 1};
  const RECT left{rect.left, rect.top, rect.left + 1, rect.bottom - 1};
  const RECT bottom{rect.left, rect.bottom - 1, rect.right, rect.bottom};
  const RECT right{rect.right - 1, rect.top, rect.right, rect.bottom};
  FillRect(dc, &top, GetSysColorBrush(top_left_colour));
  FillRect(dc, &left, GetSysColorBrush(top_left_colour));
  FillRect(dc, &bottom, GetSysColorBrush(bottom_right_colour));
  FillRect(dc, &right, GetSysColorBrush(bottom_right_colour));
}

void DrawSunkenFrame(HDC dc, RECT rect) { DrawEdge(dc, &rect, EDGE_SUNKEN, BF_RECT); }

void DrawRaisedFrame(HDC dc, RECT rect, bool is_pressed) {
  // A pressed button is drawn flat: an outer dark-shadow frame and, one pixel in, a shadow frame;
  // unpressed it gets the soft raised edge.
  if (is_pressed) {
    DrawFrameLines(dc, rect, COLOR_3DDKSHADOW, COLOR_3DDKSHADOW);
    InflateRect(&rect, -1, -1);
    DrawFrameLines(dc, rect, COLOR_BTNSHADOW, COLOR_BTNSHADOW);
    return;
  }
  DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT | BF_SOFT);
}

void DrawFocusFrame(HDC dc, RECT rect) { DrawFocusRect(dc, &rect); }

void DrawBitmapIn(HDC dc, HBITMAP bitmap, RECT area, BitmapPlacement placement) {
  BITMAP info;
  // A null bitmap, or one GetObject cannot describe, draws nothing.
  if (bitmap == nullptr || GetObject(bitmap, sizeof(info), &info) == 0) return;
  HDC source = CreateCompatibleDC(dc);
  HBITMAP previous = SelectObject(source, bitmap);
  int x = area.left;
  int y = area.top;
  if (placement == BitmapPlacement::kCentred) {
    // Nothing is scaled or clipped here, and centring gives a negative origin when the bitmap is
    // larger than the area; a 40-pixel bitmap in a 0..100 area starts at 30.
    x = (area.left + area.right - info.bmWidth) / 2;
    y = (area.top + area.bottom - info.bmHeight) / 2;
  }
  BitBlt(dc, x, y, info.bmWidth, info.bmHeight, source, 0, 0, SRCCOPY);
  SelectObject(source, previous);
  DeleteDC(source);
}

bool HasClass(HWND hwnd, const char* name) {
  // Class names longer than 63 characters are cut by the buffer before the case-folded comparison.
  char actual[64] = {};
  GetClassName(hwnd, actual, sizeof(actual));
  return user::EqualsFolded(actual, name);
}

}  // namespace plat::comctl
