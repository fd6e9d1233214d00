// The LISTBOX control, also the list of every combo box: items with text
// and data, sorted or in order, single, multiple or extended selection,
// fixed-height owner drawing, a vertical scroll bar and type-ahead. A bad
// index or a null buffer gives LB_ERR and changes nothing.
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "comctl/control_base.h"
#include "plat/utf8.h"

namespace plat::comctl {

namespace {

// One entry in the list: its text (left empty for owner-draw lists without LBS_HASSTRINGS) and its
// data value, which for those lists is the value given to the add or insert message; is_selected
// is used only by the multiple and extended selection styles.
struct Item {
  std::string text;
  ULONG_PTR data = 0;
  bool is_selected = false;
};

// Per-window state. Every index field uses -1 for "none", and Insert, Delete and Reset shift or
// clear the three indices so that they keep naming the same items.
struct ListBox {
  std::vector<Item> items;
  // Used by single-selection lists; the multiple styles keep their selection in Item::is_selected
  // instead.
  int cur_sel = -1;  // single selection
  int caret = -1;    // the focus item
  // The fixed end of a shift-extended range in LBS_EXTENDEDSEL lists; a shift click or drag
  // selects from here to the clicked item.
  int anchor = -1;
  // Index of the first item drawn at the client top; SetTop keeps it between 0 and the count minus
  // the visible lines.
  int top = 0;
  // Pixel height of every item; a fixed height, since variable owner draw is treated like fixed.
  int item_height = 0;
  HFONT font = nullptr;
  bool has_focus = false;
  bool is_tracking = false;
  HWND combo = nullptr;  // the combo box this list belongs to
  LCID locale = 0;
  int horizontal_extent = 0;
  bool has_vertical_bar = false;  // made with WS_VSCROLL: the bar shows while the items need it
  std::string type_ahead;
  // Message time of the last type-ahead character, compared with the next one to decide whether
  // the prefix restarts.
  DWORD type_ahead_time = 0;
};

using ListPtr = std::shared_ptr<ListBox>;

// LBS_OWNERDRAWVARIABLE is accepted but drawn with the single fixed item_height.
bool IsOwnerDraw(HWND hwnd) { return (StyleOf(hwnd) & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0; }
// A list that is not owner drawn always keeps strings; an owner-draw list keeps them only with
// LBS_HASSTRINGS, otherwise lparam is stored as item data.
bool HasStrings(HWND hwnd) { return !IsOwnerDraw(hwnd) || (StyleOf(hwnd) & LBS_HASSTRINGS) != 0; }
bool IsMultiSel(HWND hwnd) { return (StyleOf(hwnd) & (LBS_MULTIPLESEL | LBS_EXTENDEDSEL)) != 0; }
int Count(const ListBox& list) { return static_cast<int>(list.items.size()); }
// WPARAM is unsigned, so a -1 index becomes a huge value and fails this test, as does any index at
// or past the count.
bool IsValid(const ListBox& list, WPARAM index) { return index < list.items.size(); }

// Owner-draw messages name the combo box for a combo's list.
HWND OwnerWindow(HWND hwnd, const ListBox& list) { return list.combo != nullptr ? GetParent(list.combo) : GetParent(hwnd); }
// The window named in owner-draw structures: the combo box when the list belongs to one, so the
// parent sees its own control ID.
HWND ItemWindow(HWND hwnd, const ListBox& list) { return list.combo != nullptr ? list.combo : hwnd; }
UINT ControlType(const ListBox& list) { return list.combo != nullptr ? ODT_COMBOBOX : ODT_LISTBOX; }

// A combo's list always reports to its combo box through WM_COMMAND with the list window as
// lparam, whatever its styles; a standalone list reports to its parent only with LBS_NOTIFY,
// except that LBN_ERRSPACE is always sent.
void Notify(HWND hwnd, const ListBox& list, WORD code) {
  if (list.combo != nullptr) {
    SendMessage(list.combo, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(GetDlgCtrlID(hwnd)), code),
                reinterpret_cast<LPARAM>(hwnd));
    return;
  }
  if ((StyleOf(hwnd) & LBS_NOTIFY) != 0 || code == LBN_ERRSPACE) NotifyParent(hwnd, code);
}

// Whole lines that fit in the client area, never less than 1; for example a 100-pixel client with
// 16-pixel items gives 6, and a zero item height is treated as 1 to avoid dividing by zero.
int VisibleCount(HWND hwnd, const ListBox& list) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return std::max(1, static_cast<int>(client.bottom - client.top) / std::max(1, list.item_height));
}

// The vertical bar shows only while there are more items than lines (always
// with LBS_DISABLENOSCROLL), so that a short list keeps its whole width.
void UpdateScrollBar(HWND hwnd, const ListBox& list) {
  // Lists created without WS_VSCROLL never show or update a bar.
  if (!list.has_vertical_bar) return;
  const bool keeps_bar = (StyleOf(hwnd) & LBS_DISABLENOSCROLL) != 0;
  if (!keeps_bar && Count(list) <= VisibleCount(hwnd, list)) {
    ShowScrollBar(hwnd, SB_VERT, FALSE);
    return;
  }
  ShowScrollBar(hwnd, SB_VERT, TRUE);
  // Passes the last item index as the range end, the visible line count as the page and top as the
  // position; with 10 items and 4 lines that is range 0..9, page 4.
  SetScrollBar(hwnd, SB_VERT, Count(list) - 1, VisibleCount(hwnd, list), list.top,
               keeps_bar ? SIF_DISABLENOSCROLL : 0);
}

// Clamps to the last full page: with 10 items and 4 visible lines, top stays in 0..6, so SB_BOTTOM
// or a large wheel step lands on 6. Nothing is redrawn when the clamped value is unchanged.
void SetTop(HWND hwnd, ListBox& list, int top) {
  top = std::clamp(top, 0, std::max(0, Count(list) - VisibleCount(hwnd, list)));
  if (top == list.top) return;
  list.top = top;
  UpdateScrollBar(hwnd, list);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Scrolls by the least amount: an item above the view becomes the top line, and one below becomes
// the bottom line. With top 0, 4 lines and index 9, top becomes 6. A negative index (no selection)
// leaves the view alone.
void EnsureVisible(HWND hwnd, ListBox& list, int index) {
  if (index < 0) return;
  const int visible = VisibleCount(hwnd, list);
  if (index < list.top) SetTop(hwnd, list, index);
  if (index >= list.top + visible) SetTop(hwnd, list, index - visible + 1);
}

// Called after every change to the item set or item height. Top is only pulled back to the last
// item here, not to a full last page, and LBS_NOREDRAW suppresses the repaint but not the scroll
// bar update.
void Changed(HWND hwnd, ListBox& list) {
  if (list.top > std::max(0, Count(list) - 1)) list.top = std::max(0, Count(list) - 1);
  UpdateScrollBar(hwnd, list);
  if ((StyleOf(hwnd) & LBS_NOREDRAW) == 0) InvalidateRect(hwnd, nullptr, TRUE);
}

// Where a new item goes in a sorted list: after every item that does not
// sort after it.
int SortedPosition(HWND hwnd, const ListBox& list, const Item& item) {
  // Case-insensitive scan that stops at the first item comparing greater, so an equal text goes
  // after its duplicates; for "b" among "a", "b", "c" the result is 2.
  if (HasStrings(hwnd)) {
    int at = 0;
    while (at < Count(list) && lstrcmpi(list.items[static_cast<size_t>(at)].text.c_str(), item.text.c_str()) <= 0) ++at;
    return at;
  }
  // Without strings, the owner decides through WM_COMPAREITEM: the existing item is item 1 and the
  // new one item 2 with ID -1, and a positive answer means the existing item sorts after the new
  // one, which ends the scan.
  int at = 0;
  for (; at < Count(list); ++at) {
    COMPAREITEMSTRUCT compare;
    compare.CtlType = ControlType(list);
    compare.CtlID = static_cast<UINT>(GetDlgCtrlID(ItemWindow(hwnd, list)));
    compare.hwndItem = ItemWindow(hwnd, list);
    compare.itemID1 = static_cast<UINT>(at);
    compare.itemData1 = list.items[static_cast<size_t>(at)].data;
    compare.itemID2 = static_cast<UINT>(-1);
    compare.itemData2 = item.data;
    compare.dwLocaleId = list.locale;
    // The owner is the combo's parent for a combo's list, and CtlID is the combo's ID in that
    // case.
    const LRESULT order = SendMessage(OwnerWindow(hwnd, list), WM_COMPAREITEM, compare.CtlID,
                                      reinterpret_cast<LPARAM>(&compare));
    if (order > 0) break;
  }
  return at;
}

// Shared by LB_ADDSTRING (is_sorted_add, index_param ignored) and LB_INSERTSTRING. Returns the new
// item's index or LB_ERR; a string list needs a non-null text pointer.
LRESULT Insert(HWND hwnd, ListBox& list, WPARAM index_param, LPARAM lparam, bool is_sorted_add) {
  const bool has_strings = HasStrings(hwnd);
  if (has_strings && lparam == 0) return LB_ERR;
  Item item;
  if (has_strings) {
    item.text = std::string(TextParam(lparam));
  } else {
    item.data = static_cast<ULONG_PTR>(lparam);
  }
  int index;
  if (is_sorted_add) {
    // An add goes to its sorted place only with LBS_SORT; otherwise it is appended.
    index = (StyleOf(hwnd) & LBS_SORT) != 0 ? SortedPosition(hwnd, list, item) : Count(list);
  } else {
    const auto asked = static_cast<intptr_t>(index_param);
    // For an insert, -1 appends and any index from 0 to the count inclusive is accepted; index
    // equal to the count also appends.
    if (asked == -1) {
      index = Count(list);
    } else if (asked < 0 || asked > Count(list)) {
      return LB_ERR;
    } else {
      index = static_cast<int>(asked);
    }
  }
  list.items.insert(list.items.begin() + index, std::move(item));
  // Indices at or after the insertion point move down one so they keep naming the same items; with
  // cur_sel 2 and an insert at 1, cur_sel becomes 3.
  if (list.cur_sel >= index) ++list.cur_sel;
  if (list.caret >= index) ++list.caret;
  if (list.anchor >= index) ++list.anchor;
  Changed(hwnd, list);
  return index;
}

// Owner-draw lists tell the owner before an item is removed, passing its index and data value so
// the owner can release what the data names; other lists send nothing.
void SendDeleteItem(HWND hwnd, const ListBox& list, int index) {
  if (!IsOwnerDraw(hwnd)) return;
  DELETEITEMSTRUCT gone;
  gone.CtlType = ControlType(list);
  gone.CtlID = static_cast<UINT>(GetDlgCtrlID(ItemWindow(hwnd, list)));
  gone.itemID = static_cast<UINT>(index);
  gone.hwndItem = ItemWindow(hwnd, list);
  gone.itemData = list.items[static_cast<size_t>(index)].data;
  SendMessage(OwnerWindow(hwnd, list), WM_DELETEITEM, gone.CtlID, reinterpret_cast<LPARAM>(&gone));
}

// Returns the number of items left, or LB_ERR for a bad index.
LRESULT Delete(HWND hwnd, ListBox& list, WPARAM index_param) {
  if (!IsValid(list, index_param)) return LB_ERR;
  const int index = static_cast<int>(index_param);
  // Sent before the erase so the item's data is still available to the structure.
  SendDeleteItem(hwnd, list, index);
  list.items.erase(list.items.begin() + index);
  // An index naming the removed item becomes -1; indices after it move up one, so deleting item 2
  // turns cur_sel 5 into 4 and cur_sel 2 into -1.
  const auto shift = [index](int& value) {
    if (value == index) {
      value = -1;
    } else if (value > index) {
      --value;
    }
  };
  shift(list.cur_sel);
  shift(list.caret);
  shift(list.anchor);
  Changed(hwnd, list);
  return Count(list);
}

void Reset(HWND hwnd, ListBox& list) {
  // Each owner-draw item gets WM_DELETEITEM, from the last index down to 0, before the items are
  // cleared.
  for (int i = Count(list) - 1; i >= 0; --i) SendDeleteItem(hwnd, list, i);
  list.items.clear();
  list.cur_sel = list.caret = list.anchor = -1;
  list.top = 0;
  Changed(hwnd, list);
}

// Text compare for the find messages: a prefix or the whole text, ignoring case.
bool Matches(const Item& item, std::string_view wanted, bool is_exact) {
  // Both sides are lower-cased first; the prefix form compares only want.size() characters, so an
  // empty wanted text matches every item.
  const std::string have = AnsiLowerCase(item.text);
  const std::string want = AnsiLowerCase(wanted);
  return is_exact ? have == want : have.compare(0, want.size(), want) == 0;
}

// Searches from the item after start_param, wrapping once round the list, and returns the first
// match or LB_ERR. Without strings, lparam is compared with each item's data value.
LRESULT Find(HWND hwnd, const ListBox& list, WPARAM start_param, LPARAM lparam, bool is_exact) {
  const int count = Count(list);
  if (count == 0) return LB_ERR;
  const bool has_strings = HasStrings(hwnd);
  if (has_strings && lparam == 0) return LB_ERR;
  const auto start = static_cast<intptr_t>(start_param);
  // -1 or any out-of-range start searches from item 0. With 5 items and start 2 the order is 3, 4,
  // 0, 1, 2; start 4 wraps to 0 and ends on 4.
  const int first = (start < -1 || start >= count) ? 0 : static_cast<int>(start + 1) % count;
  for (int step = 0; step < count; ++step) {
    const int at = (first + step) % count;
    const Item& item = list.items[static_cast<size_t>(at)];
    const bool found = has_strings ? Matches(item, TextParam(lparam), is_exact) : item.data == static_cast<ULONG_PTR>(lparam);
    if (found) return at;
  }
  return LB_ERR;
}

// Single selection: selects `index` (-1: none). Multiple: the caret only.
void SelectSingle(HWND hwnd, ListBox& list, int index) {
  // Nothing is redrawn when both the selection and the caret already name this index.
  if (list.cur_sel == index && list.caret == index) return;
  list.cur_sel = index;
  list.caret = index;
  // The anchor follows so a later shift extension in the list starts from here.
  list.anchor = index;
  EnsureVisible(hwnd, list, index);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// Sets or clears every item in first..last after ordering the ends and clipping them to the list;
// an empty list gives last -1, so nothing is touched.
void SetRange(HWND hwnd, ListBox& list, int first, int last, bool select) {
  if (first > last) std::swap(first, last);
  first = std::max(first, 0);
  last = std::min(last, Count(list) - 1);
  for (int i = first; i <= last; ++i) list.items[static_cast<size_t>(i)].is_selected = select;
  InvalidateRect(hwnd, nullptr, TRUE);
}

// The caller must pass a valid index in multiple-selection lists, since items are indexed directly
// there.
bool IsSelected(HWND hwnd, const ListBox& list, int index) {
  if (IsMultiSel(hwnd)) return list.items[static_cast<size_t>(index)].is_selected;
  return index == list.cur_sel;
}

// Position from the top line, not clipped to the client area: items above top get a negative y.
// With top 3, height 16 and index 5, the rectangle spans y 32 to 48.
RECT ItemRect(HWND hwnd, const ListBox& list, int index) {
  RECT client{};
  GetClientRect(hwnd, &client);
  const int top = (index - list.top) * list.item_height;
  return RECT{0, top, client.right, top + list.item_height};
}

// Owner-draw lists hand the whole item to the owner with ODA_DRAWENTIRE and the current selected,
// focus and disabled states; other lists paint the highlight, text and focus frame here.
void DrawItem(HWND hwnd, const ListBox& list, HDC dc, int index, HBRUSH background) {
  const RECT rect = ItemRect(hwnd, list, index);
  const Item& item = list.items[static_cast<size_t>(index)];
  const bool is_selected = IsSelected(hwnd, list, index);
  const bool is_focus = list.has_focus && index == list.caret;
  if (IsOwnerDraw(hwnd)) {
    DRAWITEMSTRUCT draw;
    draw.CtlType = ControlType(list);
    draw.CtlID = static_cast<UINT>(GetDlgCtrlID(ItemWindow(hwnd, list)));
    draw.itemID = static_cast<UINT>(index);
    draw.itemAction = ODA_DRAWENTIRE;
    draw.itemState = (is_selected ? ODS_SELECTED : 0) | (is_focus ? ODS_FOCUS : 0) |
                     (IsWindowEnabled(hwnd) ? 0 : ODS_DISABLED);
    draw.hwndItem = ItemWindow(hwnd, list);
    draw.hDC = dc;
    draw.rcItem = rect;
    draw.itemData = item.data;
    SendMessage(OwnerWindow(hwnd, list), WM_DRAWITEM, draw.CtlID, reinterpret_cast<LPARAM>(&draw));
    return;
  }
  // A selected item gets the highlight brush; others get the control background so the row is
  // repainted in full.
  FillRect(dc, &rect, is_selected ? GetSysColorBrush(COLOR_HIGHLIGHT) : background);
  SetTextColor(dc, GetSysColor(!IsWindowEnabled(hwnd) ? COLOR_GRAYTEXT
                               : is_selected        ? COLOR_HIGHLIGHTTEXT
                                                    : COLOR_WINDOWTEXT));
  RECT text_rect = rect;
  text_rect.left += 2;
  // DT_NOPREFIX keeps an ampersand in an item as a literal character; tabs are expanded only with
  // LBS_USETABSTOPS.
  const UINT format = DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX |
                      ((StyleOf(hwnd) & LBS_USETABSTOPS) != 0 ? DT_EXPANDTABS : 0);
  DrawText(dc, item.text.data(), static_cast<int>(item.text.size()), &text_rect, format);
  if (is_focus) DrawFocusFrame(dc, rect);
}

// Fills the whole client area first (WM_ERASEBKGND is skipped), then draws from top. One line more
// than VisibleCount is drawn so a partly shown last line is painted too.
void Paint(HWND hwnd, const ListBox& list) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  // The background brush is asked for with WM_CTLCOLORLISTBOX, for the combo box when the list
  // belongs to one.
  HBRUSH background = ControlBrush(list.combo != nullptr ? list.combo : hwnd, dc, WM_CTLCOLORLISTBOX);
  RECT client{};
  GetClientRect(hwnd, &client);
  FillRect(dc, &client, background);
  HFONT previous = SelectObject(dc, list.font != nullptr ? list.font : DefaultControlFont());
  SetBkMode(dc, TRANSPARENT);
  const int visible = VisibleCount(hwnd, list) + 1;
  for (int i = list.top; i < Count(list) && i < list.top + visible; ++i) DrawItem(hwnd, list, dc, i, background);
  SelectObject(dc, previous);
  EndPaint(hwnd, &paint);
}

// Maps a client point to an item and sets is_outside when the point is off the client area or
// below the last item. A point below the items gives the last item, and one above the client at
// top 0 gives item 0; -1 only for an empty list.
int ItemAtPoint(HWND hwnd, const ListBox& list, POINT point, bool* is_outside) {
  RECT client{};
  GetClientRect(hwnd, &client);
  *is_outside = point.x < 0 || point.y < 0 || point.x >= client.right || point.y >= client.bottom;
  if (Count(list) == 0) return -1;
  // Example: item height 16, top 3, y 40 gives 3 + 2 = 5.
  const int index = list.top + (point.y < 0 ? -1 : point.y / std::max(1, list.item_height));
  if (index < 0) return 0;
  if (index >= Count(list)) {
    *is_outside = true;
    return Count(list) - 1;
  }
  return index;
}

// A click or drag on item `index` with the modifier keys of `flags`.
void ClickItem(HWND hwnd, ListBox& list, int index, WPARAM flags, bool is_press) {
  // Applies one click, drag step or key move in the style's own way, moves the caret, scrolls it
  // into view and sends LBN_SELCHANGE; is_press is false for drag steps, which never toggle or
  // move the anchor.
  const DWORD style = StyleOf(hwnd);
  if ((style & LBS_NOSEL) != 0) return;
  if ((style & LBS_EXTENDEDSEL) != 0) {
    // Shift with an anchor selects anchor..index; without control the rest is cleared first, with
    // control the range is added to the existing selection.
    if ((flags & MK_SHIFT) != 0 && list.anchor >= 0) {
      if ((flags & MK_CONTROL) == 0) SetRange(hwnd, list, 0, Count(list) - 1, false);
      SetRange(hwnd, list, list.anchor, index, true);
    } else if ((flags & MK_CONTROL) != 0) {
      // Control alone toggles only on the press, so dragging with control held does not flip every
      // item passed over.
      if (is_press) {
        list.items[static_cast<size_t>(index)].is_selected = !list.items[static_cast<size_t>(index)].is_selected;
        list.anchor = index;
      }
    } else {
      SetRange(hwnd, list, 0, Count(list) - 1, false);
      SetRange(hwnd, list, index, index, true);
      if (is_press) list.anchor = index;
    }
    list.caret = index;
  } else if ((style & LBS_MULTIPLESEL) != 0) {
    // LBS_MULTIPLESEL toggles each pressed item and ignores drag steps.
    if (!is_press) return;
    list.items[static_cast<size_t>(index)].is_selected = !list.items[static_cast<size_t>(index)].is_selected;
    list.caret = index;
  } else {
    // Clicking the item that is already selected sends no LBN_SELCHANGE.
    if (list.cur_sel == index) return;
    SelectSingle(hwnd, list, index);
  }
  EnsureVisible(hwnd, list, index);
  InvalidateRect(hwnd, nullptr, TRUE);
  Notify(hwnd, list, LBN_SELCHANGE);
}

void OnMouse(HWND hwnd, const ListPtr& state, UINT message, WPARAM wparam, LPARAM lparam) {
  ListBox& list = *state;
  const POINT point{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)};
  bool is_outside = false;
  const int index = ItemAtPoint(hwnd, list, point, &is_outside);
  // A combo's list that is not a child window is the combo's pop-up.
  const bool is_drop_list = list.combo != nullptr && (StyleOf(hwnd) & WS_CHILD) == 0;
  if (is_drop_list) {
    // The pop-up list of a combo box: it follows the pointer and reports a
    // choice or a dismissal to its combo box. It holds the capture, so a
    // press on its own scroll bar comes as a press outside its items: that
    // one scrolls it (tracked until the button is let go, which takes the
    // capture), and the capture comes back while the list is still down.
    if (message == WM_MOUSEMOVE && !is_outside && index >= 0 && index != list.cur_sel) SelectSingle(hwnd, list, index);
    if ((message == WM_LBUTTONDOWN || message == WM_LBUTTONDBLCLK) && is_outside) {
      POINT screen = point;
      ClientToScreen(hwnd, &screen);
      const LPARAM at = MAKELPARAM(static_cast<WORD>(screen.x), static_cast<WORD>(screen.y));
      // A press outside the items that is not on the scroll bar dismisses the pop-up.
      if (SendMessage(hwnd, WM_NCHITTEST, 0, at) != HTVSCROLL) {
        SendMessage(list.combo, kComboListDismissed, 0, 0);
        return;
      }
      // Runs the standard scroll bar press handling with the hit-test code, then takes the capture
      // back if the list still exists, lost it, and the combo still reports itself dropped.
      DefWindowProc(hwnd, WM_NCLBUTTONDOWN, HTVSCROLL, at);
      if (IsWindow(hwnd) && GetCapture() != hwnd && SendMessage(list.combo, CB_GETDROPPEDSTATE, 0, 0) != 0) {
        SetCapture(hwnd);
      }
      return;
    }
    // Letting go over an item selects it and reports the chosen index to the combo box.
    if (message == WM_LBUTTONUP && !is_outside && index >= 0) {
      SelectSingle(hwnd, list, index);
      SendMessage(list.combo, kComboListChosen, static_cast<WPARAM>(index), 0);
    }
    return;
  }
  switch (message) {
    case WM_LBUTTONDOWN:
      // A combo's list leaves the focus where it is.
      if (GetFocus() != hwnd && list.combo == nullptr) SetFocus(hwnd);
      if (index < 0 || is_outside) return;
      // Capture keeps the drag tracking when the pointer leaves the list; WM_LBUTTONUP or
      // WM_CAPTURECHANGED ends it.
      list.is_tracking = true;
      SetCapture(hwnd);
      ClickItem(hwnd, list, index, wparam, true);
      return;
    case WM_MOUSEMOVE:
      if (list.is_tracking && index >= 0 && (StyleOf(hwnd) & LBS_MULTIPLESEL) == 0) {
        // In extended selection a drag behaves as a shift click, extending from the anchor set by
        // the press; LBS_MULTIPLESEL lists ignore drags.
        ClickItem(hwnd, list, index, wparam | (IsMultiSel(hwnd) ? MK_SHIFT : 0), false);
      }
      return;
    case WM_LBUTTONUP:
      if (list.is_tracking) {
        list.is_tracking = false;
        if (GetCapture() == hwnd) ReleaseCapture();
      }
      return;
    case WM_LBUTTONDBLCLK:
      if (index >= 0 && !is_outside) Notify(hwnd, list, LBN_DBLCLK);
      return;
    default: return;
  }
}

// Moves the caret by arrow, page, home or end keys and selects through ClickItem, so the same
// notifications are sent as for clicks.
void OnKey(HWND hwnd, const ListPtr& state, WPARAM key) {
  ListBox& list = *state;
  const int count = Count(list);
  if (count == 0) return;
  const int from = list.caret < 0 ? 0 : list.caret;
  // A page is one line less than the visible count, at least 1: 6 visible lines move 5 items.
  const int page = std::max(1, VisibleCount(hwnd, list) - 1);
  int to;
  switch (key) {
    case VK_UP: to = from - 1; break;
    // With no caret, the down key goes to item 0 rather than item 1.
    case VK_DOWN: to = list.caret < 0 ? 0 : from + 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = count - 1; break;
    case VK_SPACE:
      // In LBS_MULTIPLESEL lists the space bar toggles the caret item.
      if ((StyleOf(hwnd) & LBS_MULTIPLESEL) != 0 && list.caret >= 0) ClickItem(hwnd, list, list.caret, 0, true);
      return;
    default: return;
  }
  to = std::clamp(to, 0, count - 1);
  // LBS_MULTIPLESEL lists only move the caret; the selection changes through the space bar.
  if ((StyleOf(hwnd) & LBS_MULTIPLESEL) != 0) {
    list.caret = to;
    EnsureVisible(hwnd, list, to);
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  // Only the shift key is passed, so in extended selection a plain arrow selects just the target
  // and a shift arrow extends from the anchor.
  const WPARAM flags = GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0;
  ClickItem(hwnd, list, to, flags, true);
}

// Type-ahead: characters typed within a second form a prefix to find.
void OnChar(HWND hwnd, const ListPtr& state, char32_t code) {
  ListBox& list = *state;
  // Control characters are ignored, as are lists without strings and empty lists.
  if (code < 0x20 || !HasStrings(hwnd) || Count(list) == 0) return;
  const DWORD now = GetMessageTime();
  // Unsigned DWORD subtraction keeps the gap correct when the message clock wraps; a gap over 1000
  // ms starts a new prefix.
  if (now - list.type_ahead_time > 1000) list.type_ahead.clear();
  list.type_ahead_time = now;
  list.type_ahead += ToUtf8(code);
  // The first character searches after the caret, so typing the same letter again steps to the
  // next match; later characters start at the caret itself so it stays selected while it still
  // matches the longer prefix. With caret 3, the first key searches from 4 and the next from 3;
  // with no caret, -1 searches from 0.
  const WPARAM start = list.type_ahead.size() == ToUtf8(code).size() ? static_cast<WPARAM>(list.caret)
                                                                       : static_cast<WPARAM>(list.caret - 1);
  const LRESULT found = Find(hwnd, list, start, reinterpret_cast<LPARAM>(list.type_ahead.c_str()), false);
  if (found >= 0) ClickItem(hwnd, list, static_cast<int>(found), 0, true);
}

// Copies the text and its terminating zero into the caller's buffer, which must hold LB_GETTEXTLEN
// plus one bytes, and returns the length without the zero. Lists without strings copy the data
// value instead.
LRESULT GetText(HWND hwnd, const ListBox& list, WPARAM index, LPARAM lparam) {
  if (!IsValid(list, index) || lparam == 0) return LB_ERR;
  const Item& item = list.items[index];
  if (!HasStrings(hwnd)) {
    std::memcpy(reinterpret_cast<void*>(lparam), &item.data, sizeof(item.data));
    return sizeof(item.data);
  }
  auto* out = reinterpret_cast<char*>(lparam);
  std::memcpy(out, item.text.c_str(), item.text.size() + 1);
  return static_cast<LRESULT>(item.text.size());
}

// Selection messages, split by single or multiple selection style.
LRESULT HandleSelection(HWND hwnd, ListBox& list, UINT message, WPARAM wparam, LPARAM lparam) {
  const bool is_multi = IsMultiSel(hwnd);
  switch (message) {
    case LB_SETCURSEL: {
      if (is_multi) return LB_ERR;
      const auto index = static_cast<intptr_t>(wparam);
      // -1 clears the selection and still returns LB_ERR.
      if (index == -1) {
        SelectSingle(hwnd, list, -1);
        return LB_ERR;
      }
      if (!IsValid(list, wparam)) return LB_ERR;
      SelectSingle(hwnd, list, static_cast<int>(index));
      return index;
    }
    // Multiple-selection lists report the caret item here.
    case LB_GETCURSEL: return is_multi ? list.caret : list.cur_sel;
    case LB_SETSEL: {
      if (!is_multi) return LB_ERR;
      const auto index = static_cast<intptr_t>(lparam);
      // An index of -1 sets or clears every item.
      if (index == -1) {
        SetRange(hwnd, list, 0, Count(list) - 1, wparam != 0);
        return LB_OKAY;
      }
      if (index < 0 || index >= Count(list)) return LB_ERR;
      list.items[static_cast<size_t>(index)].is_selected = wparam != 0;
      list.caret = static_cast<int>(index);
      InvalidateRect(hwnd, nullptr, TRUE);
      return LB_OKAY;
    }
    case LB_GETSEL:
      if (!IsValid(list, wparam)) return LB_ERR;
      return IsSelected(hwnd, list, static_cast<int>(wparam)) ? 1 : 0;
    case LB_GETSELCOUNT:
      if (!is_multi) return LB_ERR;
      return std::count_if(list.items.begin(), list.items.end(), [](const Item& item) { return item.is_selected; });
    case LB_GETSELITEMS: {
      if (!is_multi || lparam == 0) return LB_ERR;
      auto* out = reinterpret_cast<int*>(lparam);
      int written = 0;
      // Writes at most wparam indices in ascending order and returns how many were written.
      for (int i = 0; i < Count(list) && static_cast<WPARAM>(written) < wparam; ++i) {
        if (list.items[static_cast<size_t>(i)].is_selected) out[written++] = i;
      }
      return written;
    }
    case LB_SELITEMRANGE:
      if (!is_multi) return LB_ERR;
      // The first index is the low word of lparam and the last the high word; wparam selects or
      // clears.
      SetRange(hwnd, list, LOWORD(static_cast<uintptr_t>(lparam)), HIWORD(static_cast<uintptr_t>(lparam)), wparam != 0);
      return LB_OKAY;
    case LB_SELITEMRANGEEX: {
      if (!is_multi) return LB_ERR;
      const auto first = static_cast<int>(static_cast<intptr_t>(wparam));
      const auto last = static_cast<int>(lparam);
      // Ends given in order select the range; reversed ends clear it, since SetRange orders them.
      SetRange(hwnd, list, first, last, first <= last);
      return LB_OKAY;
    }
    case LB_SELECTSTRING: {
      const LRESULT found = Find(hwnd, list, wparam, lparam, false);
      if (found == LB_ERR) return LB_ERR;
      // Multiple-selection lists add the found item without clearing the others.
      if (is_multi) {
        list.caret = static_cast<int>(found);
        list.items[static_cast<size_t>(found)].is_selected = true;
        EnsureVisible(hwnd, list, static_cast<int>(found));
        InvalidateRect(hwnd, nullptr, TRUE);
      } else {
        SelectSingle(hwnd, list, static_cast<int>(found));
      }
      return found;
    }
    case LB_SETCARETINDEX:
      if (!IsValid(list, wparam)) return LB_ERR;
      list.caret = static_cast<int>(wparam);
      // In single selection the caret and selection move together.
      if (!is_multi) list.cur_sel = list.caret;
      EnsureVisible(hwnd, list, list.caret);
      InvalidateRect(hwnd, nullptr, TRUE);
      return LB_OKAY;
    case LB_GETCARETINDEX: return list.caret;
    case LB_SETANCHORINDEX:
      if (!IsValid(list, wparam)) return LB_ERR;
      // Only records the anchor; nothing is redrawn since the anchor is not drawn.
      list.anchor = static_cast<int>(wparam);
      return LB_OKAY;
    case LB_GETANCHORINDEX: return list.anchor;
    default: return LB_ERR;
  }
}

// Dispatches each message to the helpers above.
LRESULT Handle(HWND hwnd, const ListPtr& state, UINT message, WPARAM wparam, LPARAM lparam) {
  ListBox& list = *state;
  switch (message) {
    case WM_CREATE: {
      const auto* create = reinterpret_cast<const CREATESTRUCT*>(lparam);
      // A combo's list receives its combo box window in lpCreateParams.
      if (HasClass(hwnd, kComboListClass)) list.combo = static_cast<HWND>(create->lpCreateParams);
      list.has_vertical_bar = (static_cast<DWORD>(create->style) & WS_VSCROLL) != 0;
      // The default height comes from the default font; WM_SETFONT may replace it later.
      list.item_height = LineHeight(nullptr);
      // A standalone owner-draw list asks its parent once, here, for the fixed item height; a zero
      // answer keeps the default.
      if (IsOwnerDraw(hwnd) && list.combo == nullptr) {
        MEASUREITEMSTRUCT measure;
        measure.CtlType = ODT_LISTBOX;
        measure.CtlID = static_cast<UINT>(GetDlgCtrlID(hwnd));
        measure.itemHeight = static_cast<UINT>(list.item_height);
        measure.itemWidth = static_cast<UINT>(create->cx);
        SendMessage(GetParent(hwnd), WM_MEASUREITEM, measure.CtlID, reinterpret_cast<LPARAM>(&measure));
        if (measure.itemHeight > 0) list.item_height = static_cast<int>(measure.itemHeight);
      }
      UpdateScrollBar(hwnd, list);
      return 0;
    }
    case WM_PAINT: Paint(hwnd, list); return 0;
    // Nothing is erased here because Paint fills the whole client area.
    case WM_ERASEBKGND: return 1;
    case WM_SIZE: UpdateScrollBar(hwnd, list); InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_SETFONT:
      list.font = reinterpret_cast<HFONT>(wparam);
      // An owner-draw list keeps the height its owner gave.
      if (!IsOwnerDraw(hwnd)) list.item_height = LineHeight(list.font);
      UpdateScrollBar(hwnd, list);
      // The low word of lparam asks for a repaint.
      if (LOWORD(static_cast<uintptr_t>(lparam)) != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(list.font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS | DLGC_WANTCHARS;
    case WM_SETFOCUS:
      list.has_focus = true;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, list, LBN_SETFOCUS);
      return 0;
    case WM_KILLFOCUS:
      list.has_focus = false;
      InvalidateRect(hwnd, nullptr, TRUE);
      Notify(hwnd, list, LBN_KILLFOCUS);
      return 0;
    case WM_MOUSEACTIVATE:
      // The pop-up list never takes activation, so the combo's window keeps it.
      if (list.combo != nullptr && (StyleOf(hwnd) & WS_CHILD) == 0) return MA_NOACTIVATE;
      return DefWindowProc(hwnd, message, wparam, lparam);
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_MOUSEMOVE: OnMouse(hwnd, state, message, wparam, lparam); return 0;
    case WM_CAPTURECHANGED:
      // Losing the capture for any reason ends a drag.
      list.is_tracking = false;
      return 0;
    case WM_KEYDOWN: OnKey(hwnd, state, wparam); return 0;
    case WM_CHAR: OnChar(hwnd, state, static_cast<char32_t>(wparam)); return 0;
    case WM_VSCROLL: {
      const int visible = VisibleCount(hwnd, list);
      switch (LOWORD(wparam)) {
        case SB_LINEUP: SetTop(hwnd, list, list.top - 1); break;
        case SB_LINEDOWN: SetTop(hwnd, list, list.top + 1); break;
        case SB_PAGEUP: SetTop(hwnd, list, list.top - visible); break;
        case SB_PAGEDOWN: SetTop(hwnd, list, list.top + visible); break;
        case SB_TOP: SetTop(hwnd, list, 0); break;
        case SB_BOTTOM: SetTop(hwnd, list, Count(list)); break;
        case SB_THUMBTRACK:
        // The thumb position arrives in the high word, so positions are limited to 16 bits.
        case SB_THUMBPOSITION: SetTop(hwnd, list, HIWORD(wparam)); break;
        default: break;
      }
      return 0;
    }
    case WM_MOUSEWHEEL:
      // Each wheel notch scrolls three lines, a forward turn moving toward the top.
      SetTop(hwnd, list, list.top - TakeWheelNotches(hwnd, GET_Y_LPARAM(static_cast<LPARAM>(wparam))) * 3);
      return 0;
    case LB_ADDSTRING: return Insert(hwnd, list, 0, lparam, true);
    case LB_INSERTSTRING: return Insert(hwnd, list, wparam, lparam, false);
    case LB_DELETESTRING: return Delete(hwnd, list, wparam);
    case LB_RESETCONTENT: Reset(hwnd, list); return TRUE;
    case LB_GETCOUNT: return Count(list);
    case LB_GETTEXT: return GetText(hwnd, list, wparam, lparam);
    case LB_GETTEXTLEN:
      if (!IsValid(list, wparam)) return LB_ERR;
      return HasStrings(hwnd) ? static_cast<LRESULT>(list.items[wparam].text.size()) : sizeof(ULONG_PTR);
    case LB_GETITEMDATA:
      if (!IsValid(list, wparam)) return LB_ERR;
      return static_cast<LRESULT>(list.items[wparam].data);
    case LB_SETITEMDATA:
      if (!IsValid(list, wparam)) return LB_ERR;
      list.items[wparam].data = static_cast<ULONG_PTR>(lparam);
      return TRUE;
    case LB_FINDSTRING: return Find(hwnd, list, wparam, lparam, false);
    case LB_FINDSTRINGEXACT: return Find(hwnd, list, wparam, lparam, true);
    case LB_GETTOPINDEX: return list.top;
    case LB_SETTOPINDEX:
      // Index 0 is also accepted on an empty list.
      if (!IsValid(list, wparam) && !(wparam == 0 && list.items.empty())) return LB_ERR;
      SetTop(hwnd, list, static_cast<int>(wparam));
      return LB_OKAY;
    case LB_GETITEMRECT:
      // Index 0 is accepted even on an empty list, giving the first line's rectangle.
      if (lparam == 0 || (!IsValid(list, wparam) && wparam != 0)) return LB_ERR;
      *reinterpret_cast<RECT*>(lparam) = ItemRect(hwnd, list, static_cast<int>(wparam));
      return LB_OKAY;
    case LB_GETITEMHEIGHT: return list.item_height;
    case LB_SETITEMHEIGHT:
      // Heights from 1 to 255 are accepted.
      if (lparam <= 0 || lparam > 255) return LB_ERR;
      list.item_height = static_cast<int>(lparam);
      Changed(hwnd, list);
      return LB_OKAY;
    case LB_ITEMFROMPOINT: {
      bool is_outside = false;
      const int index = ItemAtPoint(hwnd, list, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}, &is_outside);
      // The low word holds the item (0 for an empty list) and the high word is 1 when the point
      // lies outside the items.
      return MAKELRESULT(static_cast<WORD>(index < 0 ? 0 : index), is_outside ? 1 : 0);
    }
    // Tab stops are accepted but not stored; drawing uses DT_EXPANDTABS with its default stops.
    case LB_SETTABSTOPS: return TRUE;
    case LB_SETCOLUMNWIDTH: return 0;
    case LB_GETHORIZONTALEXTENT: return list.horizontal_extent;
    case LB_SETHORIZONTALEXTENT: list.horizontal_extent = static_cast<int>(wparam); return 0;
    case LB_SETLOCALE: {
      const LCID previous = list.locale;
      list.locale = static_cast<LCID>(wparam);
      return previous;
    }
    case LB_GETLOCALE: return list.locale;
    case LB_INITSTORAGE:
      // Only reserves space for wparam more items; the result is the current count plus wparam.
      list.items.reserve(list.items.size() + wparam);
      return static_cast<LRESULT>(list.items.size() + wparam);
    case LB_SETCURSEL:
    case LB_GETCURSEL:
    case LB_SETSEL:
    case LB_GETSEL:
    case LB_GETSELCOUNT:
    case LB_GETSELITEMS:
    case LB_SELITEMRANGE:
    case LB_SELITEMRANGEEX:
    case LB_SELECTSTRING:
    case LB_SETCARETINDEX:
    case LB_GETCARETINDEX:
    case LB_SETANCHORINDEX:
    case LB_GETANCHORINDEX: return HandleSelection(hwnd, list, message, wparam, lparam);
    default: return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

// Window procedure for the list box class, instantiating RunControl with the ListBox state type
// and Handle.
LRESULT CALLBACK ListBoxProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<ListBox, &Handle>(hwnd, message, wparam, lparam);
}

}  // namespace plat::comctl
