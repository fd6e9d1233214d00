// The COMBOBOX control: a selection field (an EDIT for the drop-down and
// simple styles) over a list. The list is a LISTBOX: a child for the simple
// style, a hidden top-level pop-up ("ComboLBox") for the drop-down styles
// that shows below the field while dropped. Item messages are passed on to
// the list with SendMessage; the field is owner-drawn with ODS_COMBOBOXEDIT.
#include <algorithm>
#include <string>

#include "comctl/control_base.h"
#include "plat/dialog.h"

namespace plat::comctl {

namespace {

// The child id of a simple combo's list; the drop-down pop-up list is created without an id.
constexpr int kListId = 1000;
// The child id of the field's edit.
constexpr int kEditId = 1001;
// DropHeight shows at least this many rows, even for an empty list.
constexpr int kMinDropItems = 1;
// F4 opens or closes the list, from the combo and from its edit.
constexpr UINT kVkF4 = 0x73;

// One per combo window; Handle and the helpers share it through ComboPtr.
struct Combo {
  HWND edit = nullptr;
  HWND list = nullptr;
  HFONT font = nullptr;
  int field_item_height = 0;  // the height of the field's item
  int drop_height = 0;        // the list's height when dropped: the window's made height less the field's
  int min_visible = 0;        // CB_SETMINVISIBLE's rows; 0: drop_height decides
  // CB_SETDROPPEDWIDTH's width; the dropped list takes the larger of it and the window's width.
  int dropped_width = 0;
  // True between Drop and CloseUp; the edit's hook reads it through CB_GETDROPPEDSTATE.
  bool is_dropped = false;
  // With CB_SETEXTENDEDUI on, Down opens a closed list instead of moving the selection.
  bool is_extended_ui = false;
  // True while the combo or its edit has the focus, so focus moving between the two sends no
  // CBN_SETFOCUS or CBN_KILLFOCUS.
  bool has_focus = false;
  DWORD list_scroll_bars = 0;  // WS_HSCROLL of the combo's own style, given to the list
  // The list's selection when it was dropped; cancelling restores it.
  int sel_before_drop = -1;
  int announced_sel = -1;  // the selection CBN_SELCHANGE last told of while dropped
  bool is_showing_selection = false;  // the edit's text changes for a selection, not the user
};

using ComboPtr = std::shared_ptr<Combo>;

// The low two style bits tell the kind apart: CBS_SIMPLE, CBS_DROPDOWN or CBS_DROPDOWNLIST.
DWORD Kind(HWND hwnd) { return StyleOf(hwnd) & 0x3; }
bool IsDropDownList(HWND hwnd) { return Kind(hwnd) == CBS_DROPDOWNLIST; }
bool IsSimple(HWND hwnd) { return Kind(hwnd) == CBS_SIMPLE; }
bool IsOwnerDraw(HWND hwnd) { return (StyleOf(hwnd) & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0; }

// The item plus a 3-pixel inset above and below, as ItemRect uses: an item height of 18 gives a
// field of 24.
int FieldHeight(const Combo& combo) { return combo.field_item_height + 6; }

// The button is a scroll bar's width at the right, inset 2 pixels; a simple combo gets an empty
// rect at the right edge, so ItemRect's item still ends there.
RECT ButtonRect(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  if (IsSimple(hwnd)) return RECT{client.right, 0, client.right, 0};
  const int width = GetSystemMetrics(SM_CXVSCROLL);
  return RECT{client.right - 2 - width, 2, client.right - 2, client.bottom - 2};
}

// The item's place in the field: the field's inset, centred in a window
// given more height than the field needs.
RECT ItemRect(HWND hwnd, const Combo& combo) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const RECT button = ButtonRect(hwnd);
  // For a drop-down, a 30-pixel client and an 18-pixel item give top max(3, 6) = 6 and bottom
  // min(27, 24) = 24.
  const LONG top = IsSimple(hwnd) ? 3 : std::max<LONG>(3, (client.bottom - combo.field_item_height) / 2);
  const LONG field_bottom = IsSimple(hwnd) ? FieldHeight(combo) : client.bottom;
  return RECT{3, top, std::max<LONG>(3, button.left - 1), std::min<LONG>(field_bottom - 3, top + combo.field_item_height)};
}

// Without a list every item message answers CB_ERR.
LRESULT ToList(const Combo& combo, UINT message, WPARAM wparam, LPARAM lparam) {
  return combo.list != nullptr ? SendMessage(combo.list, message, wparam, lparam) : CB_ERR;
}

int CurSel(const Combo& combo) { return static_cast<int>(ToList(combo, LB_GETCURSEL, 0, 0)); }

// A negative length (an index the list refuses) gives an empty text; the buffer has room for the
// terminator and is cut to the count written.
std::string ItemText(const Combo& combo, int index) {
  const LRESULT length = ToList(combo, LB_GETTEXTLEN, static_cast<WPARAM>(index), 0);
  if (length < 0) return {};
  std::string text(static_cast<size_t>(length) + 1, '\0');
  const LRESULT written = ToList(combo, LB_GETTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(written < 0 ? 0 : static_cast<size_t>(written));
  return text;
}

// Shows the current item in the field: the edit's text, or a repaint.
void ShowSelection(HWND hwnd, Combo& combo) {
  // is_showing_selection brackets SetWindowText so the edit's EN_CHANGE and EN_UPDATE are not
  // passed on as CBN_EDITCHANGE or CBN_EDITUPDATE.
  if (combo.edit != nullptr) {
    const int sel = CurSel(combo);
    combo.is_showing_selection = true;
    SetWindowText(combo.edit, sel >= 0 ? ItemText(combo, sel).c_str() : "");
    combo.is_showing_selection = false;
    if (combo.has_focus) SendMessage(combo.edit, EM_SETSEL, 0, -1);
  }
  // Repaints in every case, since a field without an edit draws the item itself.
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Does nothing when the index is already selected, so no repeated CBN_SELCHANGE; recording
// announced_sel stops CloseUp from sending it again.
void SelectAndNotify(HWND hwnd, Combo& combo, int index) {
  if (index == CurSel(combo)) return;
  ToList(combo, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
  combo.announced_sel = index;
  ShowSelection(hwnd, combo);
  NotifyParent(hwnd, CBN_SELCHANGE);
}

// The dropped list's height: every item while they fit in CB_SETMINVISIBLE's
// rows (else in the height the window was made with), the list's border
// included; at least one row.
int DropHeight(const Combo& combo) {
  // With 3 items 16 high and no minimum: min(50, drop_height) when drop_height is at least 18; 10
  // items and drop_height 100 give 100; min_visible 5 with 10 items gives 5 * 16 + 2 = 82.
  const int count = static_cast<int>(ToList(combo, LB_GETCOUNT, 0, 0));
  const int item_height = std::max(1, static_cast<int>(ToList(combo, LB_GETITEMHEIGHT, 0, 0)));
  const int rows = std::max(count, kMinDropItems);
  if (combo.min_visible > 0) return std::min(rows, combo.min_visible) * item_height + 2;
  return std::max(item_height + 2, std::min(rows * item_height + 2, combo.drop_height));
}

// Below the field when the list fits there, else above it when it fits
// there; else on the side with more room, cut to the whole rows that fit.
void PlaceList(const Combo& combo, const RECT& field, int width, int height) {
  // With a 768-pixel screen and a field spanning 670 to 700, a 162-high list does not fit in the
  // 68 below, fits in the 670 above, and is placed at y 508.
  const int screen_height = GetSystemMetrics(SM_CYSCREEN);
  const int below = screen_height - field.bottom;
  const int above = field.top;
  int y = field.bottom;
  if (height > below) {
    const int room = std::max(below, above);
    if (height > room) {
      const int item_height = std::max(1, static_cast<int>(ToList(combo, LB_GETITEMHEIGHT, 0, 0)));
      // Cut to whole rows plus the 2-pixel border: room 100 with 16-high rows gives 6 rows, 98
      // pixels.
      height = std::max(1, (room - 2) / item_height) * item_height + 2;
    }
    if (height > below && above >= below) y = field.top - height;
  }
  // HWND_TOPMOST and SWP_NOACTIVATE put the list over everything without taking activation from
  // the combo's window.
  SetWindowPos(combo.list, HWND_TOPMOST, field.left, y, width, height, SWP_NOACTIVATE | SWP_SHOWWINDOW);
}

void Drop(HWND hwnd, const ComboPtr& state) {
  Combo& combo = *state;
  // Already dropped, simple (its list is always shown) or without a list: nothing to do.
  if (combo.is_dropped || IsSimple(hwnd) || combo.list == nullptr) return;
  // CBN_DROPDOWN goes out first; if the parent destroys the combo while handling it, Drop stops.
  NotifyParent(hwnd, CBN_DROPDOWN);
  if (!IsWindow(hwnd)) return;
  // Recorded after the notification, so a selection the parent makes there counts as the one to
  // restore.
  combo.sel_before_drop = CurSel(combo);
  combo.announced_sel = combo.sel_before_drop;
  RECT window{};
  GetWindowRect(hwnd, &window);
  // The list is placed against the combo's screen rect, at least as wide as the combo.
  PlaceList(combo, window, std::max<int>(window.right - window.left, combo.dropped_width), DropHeight(combo));
  const int sel = CurSel(combo);
  // Scrolls the selected item into view.
  if (sel >= 0) ToList(combo, LB_SETTOPINDEX, static_cast<WPARAM>(sel), 0);
  combo.is_dropped = true;
  // The list takes the mouse capture while dropped; CloseUp releases it only if the list still
  // holds it.
  SetCapture(combo.list);
  InvalidateRect(hwnd, nullptr, TRUE);
}

enum class Close { kChosen, kCancelled };

// is_dropped is cleared first, so a CloseUp reached again from a notification returns at once.
void CloseUp(HWND hwnd, const ComboPtr& state, Close how) {
  Combo& combo = *state;
  if (!combo.is_dropped) return;
  combo.is_dropped = false;
  if (GetCapture() == combo.list) ReleaseCapture();
  ShowWindow(combo.list, SW_HIDE);
  if (how == Close::kChosen) {
    const int sel = CurSel(combo);
    ShowSelection(hwnd, combo);
    // CBN_SELCHANGE only when the selection differs from the last one announced, e.g. an item
    // chosen in the list without a key move.
    if (sel != combo.announced_sel) NotifyParent(hwnd, CBN_SELCHANGE);
    // Each notification after the first checks IsWindow, as the parent may destroy the combo in a
    // handler.
    if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_SELENDOK);
  } else {
    // Restores the selection from before the drop; -1 there leaves no item selected.
    ToList(combo, LB_SETCURSEL, static_cast<WPARAM>(combo.sel_before_drop), 0);
    ShowSelection(hwnd, combo);
    NotifyParent(hwnd, CBN_SELENDCANCEL);
  }
  if (IsWindow(hwnd)) NotifyParent(hwnd, CBN_CLOSEUP);
  if (IsWindow(hwnd)) InvalidateRect(hwnd, nullptr, TRUE);
}

// Four rows 7, 5, 3 and 1 pixels wide, centred on the button, one pixel above its middle.
void DrawArrow(HDC dc, RECT rect, bool is_enabled) {
  const int cx = (rect.left + rect.right) / 2;
  const int cy = (rect.top + rect.bottom) / 2 - 1;
  HBRUSH brush = GetSysColorBrush(is_enabled ? COLOR_BTNTEXT : COLOR_GRAYTEXT);
  for (int row = 0; row < 4; ++row) {
    const RECT line{cx - 3 + row, cy + row, cx + 4 - row, cy + row + 1};
    FillRect(dc, &line, brush);
  }
}

// The field shows as selected and focused only while the combo has the focus and the list is
// closed.
void DrawField(HWND hwnd, const Combo& combo, HDC dc) {
  const RECT item = ItemRect(hwnd, combo);
  const int sel = CurSel(combo);
  const bool is_focus = combo.has_focus && !combo.is_dropped;
  if (IsOwnerDraw(hwnd)) {
    // Owner-draw hands the field to the parent as a WM_DRAWITEM with ODS_COMBOBOXEDIT; with no
    // selection itemID is -1 cast to UINT and itemData 0.
    DRAWITEMSTRUCT draw;
    draw.CtlType = ODT_COMBOBOX;
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
    draw.itemID = static_cast<UINT>(sel);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = ODS_COMBOBOXEDIT | (is_focus ? ODS_SELECTED | ODS_FOCUS : 0) |
                     (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    draw.hwndItem = hwnd;
    draw.hDC = dc;
    draw.rcItem = item;
    draw.itemData = sel >= 0 ? static_cast<ULONG_PTR>(ToList(combo, LB_GETITEMDATA, static_cast<WPARAM>(sel), 0)) : 0;
    SendMessage(GetParent(hwnd), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    return;
  }
  if (is_focus) FillRect(dc, &item, GetSysColorBrush(COLOR_HIGHLIGHT));
  SetTextColor(dc, GetSysColor(!IsWindowEnabled(hwnd) ? COLOR_GRAYTEXT
                               : is_focus             ? COLOR_HIGHLIGHTTEXT
                                                      : COLOR_WINDOWTEXT));
  if (sel >= 0) {
    const std::string text = ItemText(combo, sel);
    RECT text_rect = item;
    text_rect.left += 2;
    DrawText(dc, text.data(), static_cast<int>(text.size()), &text_rect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
  }
  if (is_focus) DrawFocusFrame(dc, item);
}

void Paint(HWND hwnd, const Combo& combo) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  RECT client{};
  GetClientRect(hwnd, &client);
  // A drop-down list asks for the list-box colour, the other kinds for the edit colour; the answer
  // fills the field.
  HBRUSH field = ControlBrush(hwnd, dc, IsDropDownList(hwnd) ? WM_CTLCOLORLISTBOX : WM_CTLCOLOREDIT);
  if (IsSimple(hwnd)) {
    // A simple combo only fills its face; its edit and list are children that paint themselves.
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNFACE));
    EndPaint(hwnd, &paint);
    return;
  }
  // The field takes the whole window, however tall it was made.
  const RECT well = client;
  FillRect(dc, &well, field);
  DrawSunkenFrame(dc, well);
  const RECT button = ButtonRect(hwnd);
  FillRect(dc, &button, GetSysColorBrush(COLOR_BTNFACE));
  DrawRaisedFrame(dc, button, combo.is_dropped);
  DrawArrow(dc, button, IsWindowEnabled(hwnd) != FALSE);
  // When an edit exists it shows the text, so only a drop-down list draws its field here.
  if (combo.edit == nullptr) {
    HFONT previous = SelectObject(dc, combo.font != nullptr ? combo.font : DefaultControlFont());
    SetBkMode(dc, TRANSPARENT);
    DrawField(hwnd, combo, dc);
    SelectObject(dc, previous);
  }
  EndPaint(hwnd, &paint);
}

// The edit of a drop-down or simple combo box passes the list keys to it.
LRESULT CALLBACK EditHook(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam, UINT_PTR, DWORD_PTR combo_ref) {
  // `combo_ref` is the combo's window, given when the hook was set in Create.
  const auto combo = reinterpret_cast<HWND>(combo_ref);
  if (message == WM_KEYDOWN || message == WM_SYSKEYDOWN) {
    // Movement keys and F4 always go to the combo; Enter and Esc only while the list is down, else
    // they stay with the edit and the dialog.
    const bool is_list_key = wparam == VK_UP || wparam == VK_DOWN || wparam == VK_PRIOR || wparam == VK_NEXT ||
                             wparam == kVkF4 || ((wparam == VK_RETURN || wparam == VK_ESCAPE) &&
                                                 SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0);
    if (is_list_key) return SendMessage(combo, message, wparam, lparam);
  }
  // The WM_CHAR of Enter ('\r') or Esc (0x1B) is swallowed only while the list is still reported
  // down.
  if (message == WM_CHAR && (wparam == '\r' || wparam == 0x1B) && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0) {
    return 0;
  }
  if (message == WM_GETDLGCODE) {
    // While the list is down, Enter and Esc close it instead of the dialog.
    const LRESULT code = DefSubclassProc(hwnd, message, wparam, lparam);
    const auto* msg = reinterpret_cast<const MSG*>(lparam);
    const bool is_closing_key = msg != nullptr && msg->message == WM_KEYDOWN &&
                                (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE);
    return is_closing_key && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0 ? code | DLGC_WANTMESSAGE : code;
  }
  if (message == WM_MOUSEWHEEL && SendMessage(combo, CB_GETDROPPEDSTATE, 0, 0) != 0) {
    return SendMessage(combo, message, wparam, lparam);  // the wheel scrolls the dropped list
  }
  // The edit handles its focus change first; the combo then hears of it, so has_focus and
  // CBN_SETFOCUS/CBN_KILLFOCUS follow the edit.
  if (message == WM_SETFOCUS || message == WM_KILLFOCUS) {
    const LRESULT result = DefSubclassProc(hwnd, message, wparam, lparam);
    SendMessage(combo, message, wparam, lparam);
    return result;
  }
  // The hook removes itself, with the id 1 it was set with, as the edit is finally destroyed.
  if (message == WM_NCDESTROY) RemoveWindowSubclass(hwnd, &EditHook, 1);
  return DefSubclassProc(hwnd, message, wparam, lparam);
}

void Create(HWND hwnd, const ComboPtr& state, const CREATESTRUCT& create) {
  Combo& combo = *state;
  const DWORD style = static_cast<DWORD>(create.style);
  // The field's item is two pixels taller than a line; the list's rows are a line high until the
  // parent says otherwise.
  combo.field_item_height = LineHeight(nullptr) + 2;
  int list_item_height = LineHeight(nullptr);
  if (IsOwnerDraw(hwnd)) {
    // Owner-draw asks the parent twice: itemID -1 for the field, 0 for the list's rows; a height
    // of 0 keeps the default.
    for (UINT item : {static_cast<UINT>(-1), 0U}) {
      MEASUREITEMSTRUCT measure;
      measure.CtlType = ODT_COMBOBOX;
      measure.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
      measure.itemID = item;
      measure.itemWidth = static_cast<UINT>(create.cx);
      measure.itemHeight = static_cast<UINT>(item == static_cast<UINT>(-1) ? combo.field_item_height : list_item_height);
      SendMessage(GetParent(hwnd), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
      if (measure.itemHeight == 0) continue;
      if (item == 0) {
        list_item_height = static_cast<int>(measure.itemHeight);
      } else {
        combo.field_item_height = static_cast<int>(measure.itemHeight);
      }
    }
  }
  // The list's style follows the combo's styles; list_scroll_bars carries a WS_HSCROLL taken off
  // the combo at WM_NCCREATE.
  DWORD list_style = LBS_NOTIFY | WS_VSCROLL | WS_BORDER | combo.list_scroll_bars;
  if ((style & CBS_SORT) != 0) list_style |= LBS_SORT;
  if ((style & CBS_HASSTRINGS) != 0) list_style |= LBS_HASSTRINGS;
  if ((style & CBS_OWNERDRAWFIXED) != 0) list_style |= LBS_OWNERDRAWFIXED;
  if ((style & CBS_OWNERDRAWVARIABLE) != 0) list_style |= LBS_OWNERDRAWVARIABLE;
  if ((style & CBS_DISABLENOSCROLL) != 0) list_style |= LBS_DISABLENOSCROLL;
  const auto instance = reinterpret_cast<HINSTANCE>(GetWindowLongPtr(hwnd, GWLP_HINSTANCE));
  const int width = create.cx;
  // A simple combo's list is a child below the field: created 120 high with a 24-pixel field, it
  // sits at y 24 and is 96 high.
  if (IsSimple(hwnd)) {
    combo.list = CreateWindowEx(0, kComboListClass, "", WS_CHILD | WS_VISIBLE | LBS_COMBOBOX | list_style, 0,
                                FieldHeight(combo), width, std::max(0, create.cy - FieldHeight(combo)), hwnd,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kListId)), instance, hwnd);
  } else {
    // A drop-down keeps the height it was made with, less the field, as its list's height (200 and
    // 24 give 176, at least a row and border); the window itself then shrinks to the field.
    combo.drop_height = std::max(create.cy - FieldHeight(combo), list_item_height + 2);
    // The pop-up belongs to the combo's root window and gets the combo as its creation parameter.
    combo.list = CreateWindowEx(WS_EX_TOOLWINDOW | WS_EX_TOPMOST | WS_EX_NOACTIVATE, kComboListClass, "",
                                WS_POPUP | LBS_COMBOBOX | list_style, 0, 0, width, combo.drop_height,
                                GetAncestor(hwnd, GA_ROOT), nullptr, instance, hwnd);
    SetWindowPos(hwnd, nullptr, 0, 0, width, FieldHeight(combo), SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // The list's rows take the measured height.
  if (combo.list != nullptr) SendMessage(combo.list, LB_SETITEMHEIGHT, 0, list_item_height);
  // Simple and drop-down combos get an edit at ItemRect, starting with the window's name as its
  // text.
  if (!IsDropDownList(hwnd)) {
    DWORD edit_style = WS_CHILD | WS_VISIBLE;
    if ((style & CBS_AUTOHSCROLL) != 0) edit_style |= ES_AUTOHSCROLL;
    if ((style & CBS_UPPERCASE) != 0) edit_style |= ES_UPPERCASE;
    if ((style & CBS_LOWERCASE) != 0) edit_style |= ES_LOWERCASE;
    const RECT item = ItemRect(hwnd, combo);
    combo.edit = CreateWindowEx(0, kEditClass, create.lpszName != nullptr ? create.lpszName : "", edit_style,
                                item.left, item.top, item.right - item.left, item.bottom - item.top, hwnd,
                                reinterpret_cast<HMENU>(static_cast<intptr_t>(kEditId)), instance, nullptr);
    if (combo.edit != nullptr) SetWindowSubclass(combo.edit, &EditHook, 1, reinterpret_cast<DWORD_PTR>(hwnd));
  }
}

// Fits the edit to ItemRect and a simple combo's list to the rest of the client area, after a size
// or font change.
void Layout(HWND hwnd, const Combo& combo) {
  if (combo.edit != nullptr) {
    const RECT item = ItemRect(hwnd, combo);
    MoveWindow(combo.edit, item.left, item.top, item.right - item.left, item.bottom - item.top, TRUE);
  }
  if (IsSimple(hwnd) && combo.list != nullptr) {
    RECT client{};
    GetClientRect(hwnd, &client);
    MoveWindow(combo.list, 0, FieldHeight(combo), client.right, std::max<LONG>(0, client.bottom - FieldHeight(combo)),
               TRUE);
  }
}

void OnKey(HWND hwnd, const ComboPtr& state, UINT message, WPARAM key) {
  Combo& combo = *state;
  // Alt counts when the message is WM_SYSKEYDOWN or the Alt key is held.
  const bool alt = message == WM_SYSKEYDOWN || GetKeyState(VK_MENU) < 0;
  if (key == kVkF4 || (alt && (key == VK_DOWN || key == VK_UP))) {
    if (combo.is_dropped) {
      CloseUp(hwnd, state, Close::kChosen);
    } else {
      Drop(hwnd, state);
    }
    return;
  }
  if (combo.is_dropped && key == VK_RETURN) return CloseUp(hwnd, state, Close::kChosen);
  if (combo.is_dropped && key == VK_ESCAPE) return CloseUp(hwnd, state, Close::kCancelled);
  // Only plain key-downs move the selection; other system keys stop after the toggle and close
  // checks.
  if (message != WM_KEYDOWN) return;
  const int count = static_cast<int>(ToList(combo, LB_GETCOUNT, 0, 0));
  if (count == 0) return;
  const int sel = CurSel(combo);
  // Page keys move 8 rows and the result is clamped: selection 3 of 5 with PageDown gives 11,
  // clamped to 4; with no selection Down gives 0.
  int to;
  switch (key) {
    case VK_UP: to = sel - 1; break;
    case VK_DOWN: to = sel + 1; break;
    case VK_PRIOR: to = sel - 8; break;
    case VK_NEXT: to = sel + 8; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    default: return;
  }
  // With an edit, Home and End leave the selection alone.
  if (combo.edit != nullptr && (key == VK_HOME || key == VK_END)) return;
  // Extended UI turns Down on a closed list into opening it.
  if (!combo.is_dropped && combo.is_extended_ui && key == VK_DOWN) return Drop(hwnd, state);
  SelectAndNotify(hwnd, combo, std::clamp(to, 0, count - 1));
}

// An index the list refuses answers CB_ERR and leaves the field; -1 clears the selection and still
// refreshes the field, returning the list's answer.
LRESULT SetCurSel(HWND hwnd, Combo& combo, WPARAM index) {
  const LRESULT result = ToList(combo, LB_SETCURSEL, index, 0);
  if (result == CB_ERR && static_cast<intptr_t>(index) != -1) return CB_ERR;
  ShowSelection(hwnd, combo);
  return result;
}

LRESULT Handle(HWND hwnd, const ComboPtr& state, UINT message, WPARAM wparam, LPARAM lparam) {
  Combo& combo = *state;
  switch (message) {
    case WM_NCCREATE: {
      // The scroll-bar styles a combo is created with are its list's: the
      // box itself, open or closed, never draws a bar of its own.
      const DWORD style = StyleOf(hwnd);
      // The horizontal bar is kept for the list before both scroll-bar styles are taken off the
      // combo, ahead of DefWindowProc.
      combo.list_scroll_bars = style & WS_HSCROLL;
      if ((style & (WS_VSCROLL | WS_HSCROLL)) != 0) {
        SetWindowLongPtr(hwnd, GWL_STYLE, static_cast<LONG_PTR>(style & ~(WS_VSCROLL | WS_HSCROLL)));
      }
      return DefWindowProc(hwnd, message, wparam, lparam);
    }
    case WM_CREATE:
      Create(hwnd, state, *reinterpret_cast<const CREATESTRUCT*>(lparam));
      // Answering -1 fails the creation when no list could be made.
      return combo.list != nullptr ? 0 : -1;
    case WM_DESTROY:
      // Only the pop-up list is destroyed here; a simple combo's child list goes with the combo.
      if (combo.list != nullptr && (StyleOf(combo.list) & WS_CHILD) == 0) DestroyWindow(combo.list);
      combo.list = nullptr;
      return 0;
    case WM_PAINT: Paint(hwnd, combo); return 0;
    // Paint fills the whole client area, so erasing is skipped.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: Layout(hwnd, combo); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_ENABLE:
      if (combo.edit != nullptr) EnableWindow(combo.edit, static_cast<BOOL>(wparam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      // The font is kept and passed to both children; unless owner-draw, the field's height
      // follows the new font and a drop-down window shrinks or grows to it.
      combo.font = reinterpret_cast<HFONT>(wparam);
      if (combo.edit != nullptr) SendMessage(combo.edit, WM_SETFONT, wparam, lparam);
      if (combo.list != nullptr) SendMessage(combo.list, WM_SETFONT, wparam, lparam);
      if (!IsOwnerDraw(hwnd)) {
        combo.field_item_height = LineHeight(combo.font) + 2;
        RECT window{};
        GetWindowRect(hwnd, &window);
        if (!IsSimple(hwnd)) {
          SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, FieldHeight(combo),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Layout(hwnd, combo);
      }
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(combo.font);
    case WM_GETDLGCODE: {
      // While the list is down the combo also asks for Enter and Esc, so the dialog does not take
      // them as its default or cancel.
      LRESULT code = DLGC_WANTARROWS | DLGC_WANTCHARS;
      const auto* msg = reinterpret_cast<const MSG*>(lparam);
      if (combo.is_dropped && msg != nullptr && msg->message == WM_KEYDOWN &&
          (msg->wParam == VK_RETURN || msg->wParam == VK_ESCAPE)) {
        code |= DLGC_WANTMESSAGE;
      }
      return code;
    }
    case WM_SETFOCUS:
      // The focus is passed to the edit; the edit's forwarded WM_SETFOCUS then passes this test
      // because the focus is on the edit by then.
      if (combo.edit != nullptr && reinterpret_cast<HWND>(wparam) != combo.edit && GetFocus() != combo.edit) {
        SetFocus(combo.edit);  // the edit holds the focus; its hook tells us
        return 0;
      }
      // Repeated WM_SETFOCUS while already focused sends no second CBN_SETFOCUS.
      if (combo.has_focus) return 0;
      combo.has_focus = true;
      if (combo.edit != nullptr) SendMessage(combo.edit, EM_SETSEL, 0, -1);
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, CBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS: {
      const auto next = reinterpret_cast<HWND>(wparam);
      // Focus moving to the combo's own edit, or to the combo, is not a loss.
      if (next != nullptr && (next == combo.edit || next == hwnd)) return 0;
      if (!combo.has_focus) return 0;
      // Losing the focus cancels an open list before CBN_KILLFOCUS.
      CloseUp(hwnd, state, Close::kCancelled);
      combo.has_focus = false;
      // Start -1 takes away the edit's selection.
      if (combo.edit != nullptr) SendMessage(combo.edit, EM_SETSEL, static_cast<WPARAM>(-1), 0);
      InvalidateRect(hwnd, nullptr, TRUE);
      NotifyParent(hwnd, CBN_KILLFOCUS);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK: {
      // A press takes the keyboard, also when no window had it (a combo
      // without an edit must not mistake "no focus" for its own edit's).
      const HWND focus = GetFocus();
      if (focus == nullptr || (focus != hwnd && focus != combo.edit)) SetFocus(hwnd);
      // A press while the list is down closes it keeping the current item.
      if (combo.is_dropped) {
        CloseUp(hwnd, state, Close::kChosen);
        return 0;
      }
      const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
      const RECT button = ButtonRect(hwnd);
      // A drop-down list opens on a press anywhere in the field; the other kinds only on the
      // button.
      if (IsDropDownList(hwnd) || PtInRect(&button, point)) Drop(hwnd, state);
      return 0;
    }
    case WM_MOUSEWHEEL:
      // While dropped the wheel scrolls the list; else it goes to the parent.
      if (combo.is_dropped) return SendMessage(combo.list, message, wparam, lparam);
      return DefWindowProc(hwnd, message, wparam, lparam);
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
      OnKey(hwnd, state, message, wparam);
      // WM_SYSKEYDOWN still goes on to DefWindowProc after OnKey; WM_KEYDOWN stops here.
      return message == WM_SYSKEYDOWN ? DefWindowProc(hwnd, message, wparam, lparam) : 0;
    case WM_CHAR:
      // Type-ahead for drop-down lists only, and only for characters from 0x20 up; a change is
      // found by comparing the selection before and after.
      if (IsDropDownList(hwnd) && combo.list != nullptr && wparam >= 0x20) {
        const int before = CurSel(combo);
        SendMessage(combo.list, WM_CHAR, wparam, lparam);  // type-ahead in the list
        const int after = CurSel(combo);
        if (after != before) {
          ShowSelection(hwnd, combo);
          NotifyParent(hwnd, CBN_SELCHANGE);
        }
      }
      return 0;
    case WM_COMMAND: {
      const auto from = reinterpret_cast<HWND>(lparam);
      const WORD code = HIWORD(wparam);
      if (from == combo.edit && combo.edit != nullptr) {
        // Edit notifications caused by ShowSelection are not passed on.
        if (combo.is_showing_selection) return 0;
        if (code == EN_CHANGE) NotifyParent(hwnd, CBN_EDITCHANGE);
        if (code == EN_UPDATE) NotifyParent(hwnd, CBN_EDITUPDATE);
        return 0;
      }
      // Only a simple combo's list has its LBN_SELCHANGE and LBN_DBLCLK turned into CBN_
      // notifications here.
      if (from == combo.list && combo.list != nullptr && IsSimple(hwnd)) {
        if (code == LBN_SELCHANGE) {
          ShowSelection(hwnd, combo);
          NotifyParent(hwnd, CBN_SELCHANGE);
        }
        if (code == LBN_DBLCLK) NotifyParent(hwnd, CBN_DBLCLK);
      }
      return 0;
    }
    // Choosing in the pop-up list keeps the item; being dismissed restores the old one.
    case kComboListChosen:
      CloseUp(hwnd, state, Close::kChosen);
      return 0;
    case kComboListDismissed: {
      // A press outside the list: on the field it only closes the list.
      CloseUp(hwnd, state, Close::kCancelled);
      return 0;
    }
    case WM_SETTEXT: {
      // Without an edit the text must match an item exactly, searched from the start (-1); the
      // match is selected, else CB_ERR.
      if (combo.edit != nullptr) return SendMessage(combo.edit, WM_SETTEXT, wparam, lparam);
      const LRESULT found = ToList(combo, LB_FINDSTRINGEXACT, static_cast<WPARAM>(-1), lparam);
      if (found < 0) return CB_ERR;
      SetCurSel(hwnd, combo, static_cast<WPARAM>(found));
      return TRUE;
    }
    case WM_GETTEXT:
      if (combo.edit != nullptr) return SendMessage(combo.edit, WM_GETTEXT, wparam, lparam);
      // Without an edit the current item's text is copied into the caller's buffer of `wparam`
      // characters, or an empty text when nothing is selected.
      return CopyTextOut(CurSel(combo) >= 0 ? ItemText(combo, CurSel(combo)) : std::string(),
                         reinterpret_cast<char*>(lparam), static_cast<int>(wparam));
    case WM_GETTEXTLENGTH:
      if (combo.edit != nullptr) return SendMessage(combo.edit, WM_GETTEXTLENGTH, 0, 0);
      return CurSel(combo) >= 0 ? static_cast<LRESULT>(ItemText(combo, CurSel(combo)).size()) : 0;
    case CB_ADDSTRING: return ToList(combo, LB_ADDSTRING, wparam, lparam);
    case CB_INSERTSTRING: return ToList(combo, LB_INSERTSTRING, wparam, lparam);
    case CB_DELETESTRING: {
      const LRESULT result = ToList(combo, LB_DELETESTRING, wparam, lparam);
      // Repaints after a deletion, since the field may show the deleted item.
      if (result != CB_ERR) InvalidateRect(hwnd, nullptr, TRUE);
      return result;
    }
    case CB_RESETCONTENT:
      ToList(combo, LB_RESETCONTENT, 0, 0);
      // After a reset nothing is selected, so the edit is emptied.
      ShowSelection(hwnd, combo);
      InvalidateRect(hwnd, nullptr, TRUE);
      return CB_OKAY;
    case CB_GETCOUNT: return ToList(combo, LB_GETCOUNT, 0, 0);
    case CB_GETCURSEL: return ToList(combo, LB_GETCURSEL, 0, 0);
    case CB_SETCURSEL: return SetCurSel(hwnd, combo, wparam);
    case CB_GETLBTEXT: return ToList(combo, LB_GETTEXT, wparam, lparam);
    case CB_GETLBTEXTLEN: return ToList(combo, LB_GETTEXTLEN, wparam, lparam);
    case CB_GETITEMDATA: return ToList(combo, LB_GETITEMDATA, wparam, lparam);
    case CB_SETITEMDATA: return ToList(combo, LB_SETITEMDATA, wparam, lparam);
    case CB_FINDSTRING: return ToList(combo, LB_FINDSTRING, wparam, lparam);
    case CB_FINDSTRINGEXACT: return ToList(combo, LB_FINDSTRINGEXACT, wparam, lparam);
    case CB_SELECTSTRING: {
      // A prefix search (LB_FINDSTRING) starting after `wparam`; the match is selected and its
      // index returned.
      const LRESULT found = ToList(combo, LB_FINDSTRING, wparam, lparam);
      if (found < 0) return CB_ERR;
      SetCurSel(hwnd, combo, static_cast<WPARAM>(found));
      return found;
    }
    case CB_GETTOPINDEX: return ToList(combo, LB_GETTOPINDEX, 0, 0);
    // Success answers 0 and LB_ERR becomes CB_ERR.
    case CB_SETTOPINDEX: return ToList(combo, LB_SETTOPINDEX, wparam, 0) == LB_ERR ? CB_ERR : 0;
    case CB_SETLOCALE: return ToList(combo, LB_SETLOCALE, wparam, 0);
    case CB_GETLOCALE: return ToList(combo, LB_GETLOCALE, 0, 0);
    case CB_INITSTORAGE: return ToList(combo, LB_INITSTORAGE, wparam, lparam);
    case CB_GETHORIZONTALEXTENT: return ToList(combo, LB_GETHORIZONTALEXTENT, 0, 0);
    case CB_SETHORIZONTALEXTENT: return ToList(combo, LB_SETHORIZONTALEXTENT, wparam, 0);
    case CB_SETITEMHEIGHT: {
      // Heights from 1 to 255 are accepted; `wparam` -1 sets the field's item and resizes a
      // drop-down window to it.
      if (lparam <= 0 || lparam > 255) return CB_ERR;
      if (static_cast<intptr_t>(wparam) == -1) {
        combo.field_item_height = static_cast<int>(lparam);
        if (!IsSimple(hwnd)) {
          RECT window{};
          GetWindowRect(hwnd, &window);
          SetWindowPos(hwnd, nullptr, 0, 0, window.right - window.left, FieldHeight(combo),
                       SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        Layout(hwnd, combo);
        return CB_OKAY;
      }
      // Any other `wparam` sets the height of the list's rows.
      return ToList(combo, LB_SETITEMHEIGHT, 0, lparam) == LB_ERR ? CB_ERR : CB_OKAY;
    }
    case CB_GETITEMHEIGHT:
      if (static_cast<intptr_t>(wparam) == -1) return combo.field_item_height;
      return ToList(combo, LB_GETITEMHEIGHT, 0, 0);
    case CB_SHOWDROPDOWN:
      if (wparam != 0) {
        Drop(hwnd, state);
      } else {
        CloseUp(hwnd, state, Close::kCancelled);
      }
      // Answers TRUE whether or not the list changed state.
      return TRUE;
    case CB_GETDROPPEDSTATE: return combo.is_dropped ? TRUE : FALSE;
    case CB_GETDROPPEDCONTROLRECT: {
      if (lparam == 0) return CB_ERR;
      RECT window{};
      GetWindowRect(hwnd, &window);
      *reinterpret_cast<RECT*>(lparam) =
          RECT{window.left, window.top, window.left + std::max<LONG>(window.right - window.left, combo.dropped_width),
               window.bottom + DropHeight(combo)};
      return TRUE;
    }
    case CB_SETMINVISIBLE:
      // Zero or negative counts are refused and the previous value kept.
      if (static_cast<intptr_t>(wparam) <= 0) return FALSE;
      combo.min_visible = static_cast<int>(wparam);
      return TRUE;
    case CB_GETMINVISIBLE: return combo.min_visible;
    case CB_SETEXTENDEDUI: combo.is_extended_ui = wparam != 0; return CB_OKAY;
    case CB_GETEXTENDEDUI: return combo.is_extended_ui ? TRUE : FALSE;
    case CB_SETDROPPEDWIDTH:
      combo.dropped_width = static_cast<int>(wparam);
      // The width is stored as given and answered back.
      return combo.dropped_width;
    case CB_GETDROPPEDWIDTH: {
      RECT window{};
      GetWindowRect(hwnd, &window);
      return std::max<LRESULT>(window.right - window.left, combo.dropped_width);
    }
    case CB_LIMITTEXT:
      // Answers TRUE even for a drop-down list, which has no edit to limit.
      if (combo.edit == nullptr) return TRUE;
      SendMessage(combo.edit, EM_LIMITTEXT, wparam, 0);
      return TRUE;
    case CB_GETEDITSEL:
      if (combo.edit == nullptr) return CB_ERR;
      return SendMessage(combo.edit, EM_GETSEL, wparam, lparam);
    case CB_SETEDITSEL:
      if (combo.edit == nullptr) return CB_ERR;
      // Start and end are the low and high words as signed 16-bit values, so 0xFFFF becomes -1:
      // MAKELPARAM(0, -1) selects all the text.
      SendMessage(combo.edit, EM_SETSEL, static_cast<WPARAM>(static_cast<SHORT>(LOWORD(static_cast<uintptr_t>(lparam)))),
                  static_cast<SHORT>(HIWORD(static_cast<uintptr_t>(lparam))));
      return TRUE;
    case CB_GETCOMBOBOXINFO: {
      auto* info = reinterpret_cast<COMBOBOXINFO*>(lparam);
      // cbSize must equal sizeof(COMBOBOXINFO), else nothing is filled.
      if (info == nullptr || info->cbSize != sizeof(COMBOBOXINFO)) return FALSE;
      info->rcItem = ItemRect(hwnd, combo);
      info->rcButton = ButtonRect(hwnd);
      // 0x8 while the list is down, 0 otherwise.
      info->stateButton = combo.is_dropped ? 0x8 : 0;
      info->hwndCombo = hwnd;
      // A drop-down list names the combo itself as its item window.
      info->hwndItem = combo.edit != nullptr ? combo.edit : hwnd;
      info->hwndList = combo.list;
      return TRUE;
    }
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

// Every message goes to RunControl with Combo as the state type and Handle as the handler.
LRESULT CALLBACK ComboBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<Combo, &Handle>(hwnd, message, wparam, lparam);
}

}  // namespace plat::comctl

namespace plat {

// A null info answers FALSE without sending a message; otherwise CB_GETCOMBOBOXINFO fills it.
BOOL GetComboBoxInfo(HWND combo, COMBOBOXINFO* info) {
  if (info == nullptr) return FALSE;
  return SendMessage(combo, CB_GETCOMBOBOXINFO, 0, reinterpret_cast<LPARAM>(info)) != 0 ? TRUE : FALSE;
}

}  // namespace plat
