// The list view, report style: columns under a header row, items with
// sub-item texts, images and states, selection by mouse and keys, scrolling
// by rows and pixels, and sorting by the caller's comparison. Every index
// is checked before it is used; a comparison that contradicts itself can
// misorder the items but never reaches outside the list.
#include <algorithm>
#include <string>
#include <vector>

#include "comctl/control_base.h"
#include "plat/image_list.h"
#include "plat/list_view.h"
#include "plat/utf8.h"

namespace plat::comctl {

namespace {

constexpr int kCellPaddingPx = 4;   // text inset from each side of a cell
constexpr int kImageGapPx = 2;      // between the row's edge, its images and its text
constexpr int kHeaderExtraPx = 6;   // header height beyond a line of text
constexpr int kRowExtraPx = 2;      // row height beyond its text or small image
constexpr UINT kStateBits = LVIS_FOCUSED | LVIS_SELECTED | LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK;

struct Column {
  std::string text;
  int width = kListViewDefaultColumnWidth;
  int format = LVCFMT_LEFT;
};

struct Item {
  std::vector<std::string> texts;  // [0] the caption, [n] sub-item n
  int image = -1;
  UINT state = 0;
  LPARAM param = 0;
};

struct ListView {
  std::vector<Column> columns;
  std::vector<Item> items;
  HIMAGELIST images[3] = {nullptr, nullptr, nullptr};  // normal, small, state
  HFONT font = nullptr;
  int top = 0;       // the first row shown
  int scroll_x = 0;  // pixels the columns are scrolled left
  int anchor = -1;   // where a shift-click range starts
  int pressed_column = -1;
  bool has_focus = false;
};

using ViewPtr = std::shared_ptr<ListView>;

int Count(const ListView& view) { return static_cast<int>(view.items.size()); }
bool IsItem(const ListView& view, WPARAM index) { return index < view.items.size(); }
bool IsSingleSelect(HWND hwnd) { return (StyleOf(hwnd) & LVS_SINGLESEL) != 0; }
bool HasHeader(HWND hwnd) { return (StyleOf(hwnd) & LVS_NOCOLUMNHEADER) == 0; }
HFONT FontOf(const ListView& view) { return view.font != nullptr ? view.font : DefaultControlFont(); }

const std::string& TextOf(const Item& item, size_t sub_item) {
  static const std::string kEmpty;
  return sub_item < item.texts.size() ? item.texts[sub_item] : kEmpty;
}

void SetText(Item& item, size_t sub_item, std::string text) {
  if (item.texts.size() <= sub_item) item.texts.resize(sub_item + 1);
  item.texts[sub_item] = std::move(text);
}

SIZE ImageSize(HIMAGELIST list) {
  int width = 0;
  int height = 0;
  if (list == nullptr || !ImageList_GetIconSize(list, &width, &height)) return SIZE{0, 0};
  return SIZE{width, height};
}

// ---- Geometry -------------------------------------------------------------------------------

int HeaderHeight(HWND hwnd, const ListView& view) { return HasHeader(hwnd) ? LineHeight(FontOf(view)) + kHeaderExtraPx : 0; }

int RowHeight(const ListView& view) {
  return std::max<int>(LineHeight(FontOf(view)), ImageSize(view.images[LVSIL_SMALL]).cy) + kRowExtraPx;
}

RECT ClientOf(HWND hwnd) {
  RECT client{};
  GetClientRect(hwnd, &client);
  return client;
}

int VisibleRows(HWND hwnd, const ListView& view) {
  const RECT client = ClientOf(hwnd);
  return std::max(1, static_cast<int>(client.bottom - HeaderHeight(hwnd, view)) / RowHeight(view));
}

int TotalWidth(const ListView& view) {
  int total = 0;
  for (const Column& column : view.columns) total += column.width;
  return total;
}

// The left edge of column `index` in client coordinates.
int ColumnLeft(const ListView& view, size_t index) {
  int left = -view.scroll_x;
  for (size_t i = 0; i < index && i < view.columns.size(); ++i) left += view.columns[i].width;
  return left;
}

RECT RowRect(HWND hwnd, const ListView& view, int index) {
  const int top = HeaderHeight(hwnd, view) + (index - view.top) * RowHeight(view);
  const int right = std::max<int>(ColumnLeft(view, view.columns.size()), ClientOf(hwnd).right);
  return RECT{-view.scroll_x, top, right, top + RowHeight(view)};
}

RECT CellRect(HWND hwnd, const ListView& view, int index, size_t column) {
  RECT row = RowRect(hwnd, view, index);
  const int left = ColumnLeft(view, column);
  const int width = column < view.columns.size() ? view.columns[column].width : 0;
  return RECT{left, row.top, left + width, row.bottom};
}

// The state image, then the small image, at the start of the first cell.
RECT StateImageRect(HWND hwnd, const ListView& view, int index) {
  const RECT cell = CellRect(hwnd, view, index, 0);
  const SIZE size = ImageSize(view.images[LVSIL_STATE]);
  const int top = (cell.top + cell.bottom - size.cy) / 2;
  return RECT{cell.left + kImageGapPx, top, cell.left + kImageGapPx + size.cx, top + size.cy};
}

RECT IconRect(HWND hwnd, const ListView& view, int index) {
  const RECT state = StateImageRect(hwnd, view, index);
  const int left = state.right > state.left ? state.right + kImageGapPx : state.left;
  const SIZE size = ImageSize(view.images[LVSIL_SMALL]);
  const RECT cell = CellRect(hwnd, view, index, 0);
  const int top = (cell.top + cell.bottom - size.cy) / 2;
  return RECT{left, top, left + size.cx, top + size.cy};
}

RECT LabelRect(HWND hwnd, const ListView& view, int index) {
  const RECT icon = IconRect(hwnd, view, index);
  const RECT cell = CellRect(hwnd, view, index, 0);
  const int left = icon.right > icon.left ? icon.right + kImageGapPx : icon.left;
  return RECT{std::min<int>(left, cell.right), cell.top, cell.right, cell.bottom};
}

void UpdateScrollBars(HWND hwnd, const ListView& view) {
  SetScrollBar(hwnd, SB_VERT, Count(view) - 1, VisibleRows(hwnd, view), view.top);
  SetScrollBar(hwnd, SB_HORZ, TotalWidth(view) - 1, static_cast<int>(ClientOf(hwnd).right), view.scroll_x);
}

void SetTop(HWND hwnd, ListView& view, int top) {
  top = std::clamp(top, 0, std::max(0, Count(view) - VisibleRows(hwnd, view)));
  if (top == view.top) return;
  view.top = top;
  UpdateScrollBars(hwnd, view);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void SetScrollX(HWND hwnd, ListView& view, int x) {
  x = std::clamp(x, 0, std::max(0, TotalWidth(view) - static_cast<int>(ClientOf(hwnd).right)));
  if (x == view.scroll_x) return;
  view.scroll_x = x;
  UpdateScrollBars(hwnd, view);
  InvalidateRect(hwnd, nullptr, TRUE);
}

void EnsureVisible(HWND hwnd, ListView& view, int index) {
  if (index < 0 || index >= Count(view)) return;
  const int visible = VisibleRows(hwnd, view);
  if (index < view.top) SetTop(hwnd, view, index);
  if (index >= view.top + visible) SetTop(hwnd, view, index - visible + 1);
}

void Changed(HWND hwnd, ListView& view) {
  view.top = std::clamp(view.top, 0, std::max(0, Count(view) - 1));
  UpdateScrollBars(hwnd, view);
  InvalidateRect(hwnd, nullptr, TRUE);
}

// ---- Notifications and states -------------------------------------------------------------------

LRESULT NotifyItem(HWND hwnd, UINT code, int index, LPARAM param) {
  NMLISTVIEW notice;
  notice.iItem = index;
  notice.lParam = param;
  return NotifyParentOf(hwnd, &notice.hdr, code);
}

// Sets the bits of `mask` of item `index` to those of `state`; one item
// focused and, with LVS_SINGLESEL, one selected at most. The parent hears
// of each item whose state changed.
void SetState(HWND hwnd, ListView& view, int index, UINT state, UINT mask) {
  if (index < 0 || index >= Count(view)) return;
  mask &= kStateBits;
  const UINT old_state = view.items[static_cast<size_t>(index)].state;
  const UINT new_state = (old_state & ~mask) | (state & mask);
  if (new_state == old_state) return;
  const auto clear_others = [&](UINT bit) {
    for (int i = 0; i < Count(view); ++i) {
      if (i != index && (view.items[static_cast<size_t>(i)].state & bit) != 0) SetState(hwnd, view, i, 0, bit);
    }
  };
  if ((new_state & ~old_state & LVIS_FOCUSED) != 0) clear_others(LVIS_FOCUSED);
  if ((new_state & ~old_state & LVIS_SELECTED) != 0 && IsSingleSelect(hwnd)) clear_others(LVIS_SELECTED);
  // The parent heard of the others' changes and may have changed the list.
  if (index >= Count(view)) return;
  Item& item = view.items[static_cast<size_t>(index)];
  item.state = new_state;
  InvalidateRect(hwnd, nullptr, TRUE);
  NMLISTVIEW notice;
  notice.iItem = index;
  notice.uChanged = LVIF_STATE;
  notice.uOldState = old_state;
  notice.uNewState = new_state;
  notice.lParam = item.param;
  NotifyParentOf(hwnd, &notice.hdr, LVN_ITEMCHANGED);
}

// ---- Items and columns -----------------------------------------------------------------------

void ApplyItem(HWND hwnd, ListView& view, int index, const LVITEM& in) {
  Item& item = view.items[static_cast<size_t>(index)];
  const auto sub_item = static_cast<size_t>(in.iSubItem);
  if ((in.mask & LVIF_TEXT) != 0) SetText(item, sub_item, in.pszText != nullptr ? in.pszText : "");
  if (in.iSubItem != 0) return;
  if ((in.mask & LVIF_IMAGE) != 0) item.image = in.iImage;
  if ((in.mask & LVIF_PARAM) != 0) item.param = in.lParam;
  if ((in.mask & LVIF_STATE) != 0) SetState(hwnd, view, index, in.state, in.stateMask);
}

LRESULT InsertItem(HWND hwnd, ListView& view, const LVITEM* in) {
  if (in == nullptr || in->iSubItem != 0 || in->iItem < 0) return -1;
  const int index = std::min(in->iItem, Count(view));
  view.items.insert(view.items.begin() + index, Item{});
  if (view.anchor >= index) ++view.anchor;
  LVITEM first = *in;
  first.mask &= ~LVIF_STATE;
  ApplyItem(hwnd, view, index, first);
  if ((in->mask & LVIF_STATE) != 0) SetState(hwnd, view, index, in->state, in->stateMask);
  Changed(hwnd, view);
  return index;
}

void EraseItem(ListView& view, int index) {
  view.items.erase(view.items.begin() + index);
  if (view.anchor == index) view.anchor = -1;
  else if (view.anchor > index) --view.anchor;
}

LRESULT DeleteItem(HWND hwnd, const ViewPtr& state, WPARAM index) {
  if (!IsItem(*state, index)) return FALSE;
  NotifyItem(hwnd, LVN_DELETEITEM, static_cast<int>(index), state->items[index].param);
  // The parent may have changed the list meanwhile: the index is checked again.
  if (!IsItem(*state, index)) return FALSE;
  EraseItem(*state, static_cast<int>(index));
  Changed(hwnd, *state);
  return TRUE;
}

LRESULT DeleteAllItems(HWND hwnd, const ViewPtr& state) {
  // TRUE from the parent spares it the notice of each item.
  const bool is_told_each = NotifyItem(hwnd, LVN_DELETEALLITEMS, -1, 0) == 0;
  while (!state->items.empty()) {
    const int last = Count(*state) - 1;
    if (is_told_each) NotifyItem(hwnd, LVN_DELETEITEM, last, state->items.back().param);
    if (!state->items.empty()) EraseItem(*state, Count(*state) - 1);
  }
  state->top = 0;
  Changed(hwnd, *state);
  return TRUE;
}

LRESULT GetItem(const ListView& view, LVITEM* out) {
  if (out == nullptr || !IsItem(view, static_cast<WPARAM>(out->iItem)) || out->iSubItem < 0) return FALSE;
  const Item& item = view.items[static_cast<size_t>(out->iItem)];
  if ((out->mask & LVIF_TEXT) != 0) {
    CopyTextOut(TextOf(item, static_cast<size_t>(out->iSubItem)), out->pszText, out->cchTextMax);
  }
  if ((out->mask & LVIF_IMAGE) != 0) out->iImage = item.image;
  if ((out->mask & LVIF_PARAM) != 0) out->lParam = item.param;
  if ((out->mask & LVIF_STATE) != 0) out->state = item.state & out->stateMask;
  return TRUE;
}

LRESULT InsertColumn(HWND hwnd, ListView& view, WPARAM index_param, const LVCOLUMN* in) {
  if (in == nullptr) return -1;
  const size_t index = std::min(static_cast<size_t>(index_param), view.columns.size());
  Column column;
  if ((in->mask & LVCF_TEXT) != 0 && in->pszText != nullptr) column.text = in->pszText;
  if ((in->mask & LVCF_WIDTH) != 0) column.width = std::max(in->cx, 0);
  if ((in->mask & LVCF_FMT) != 0) column.format = in->fmt;
  view.columns.insert(view.columns.begin() + static_cast<std::ptrdiff_t>(index), column);
  // Sub-item n stays under column n: the texts from here on move one along.
  for (Item& item : view.items) {
    if (index > 0 && index < item.texts.size()) item.texts.insert(item.texts.begin() + static_cast<std::ptrdiff_t>(index), "");
  }
  Changed(hwnd, view);
  return static_cast<LRESULT>(index);
}

LRESULT DeleteColumn(HWND hwnd, ListView& view, WPARAM index) {
  if (index >= view.columns.size()) return FALSE;
  view.columns.erase(view.columns.begin() + static_cast<std::ptrdiff_t>(index));
  // The captions stay with the items; sub-item n goes with column n.
  for (Item& item : view.items) {
    if (index > 0 && index < item.texts.size()) item.texts.erase(item.texts.begin() + static_cast<std::ptrdiff_t>(index));
  }
  Changed(hwnd, view);
  return TRUE;
}

// The width that shows every text of column `index` (and its caption).
int FittingWidth(HWND hwnd, const ListView& view, size_t index, bool with_caption) {
  HDC dc = CreateCompatibleDC(nullptr);
  HFONT previous = SelectObject(dc, FontOf(view));
  const auto width_of = [dc](const std::string& text) {
    SIZE extent{};
    GetTextExtentPoint32(dc, text.c_str(), static_cast<int>(text.size()), &extent);
    return static_cast<int>(extent.cx) + 2 * kCellPaddingPx;
  };
  int widest = with_caption ? width_of(view.columns[index].text) : 0;
  for (int i = 0; i < Count(view); ++i) {
    int width = width_of(TextOf(view.items[static_cast<size_t>(i)], index));
    if (index == 0) width += LabelRect(hwnd, view, i).left - CellRect(hwnd, view, i, 0).left;
    widest = std::max(widest, width);
  }
  SelectObject(dc, previous);
  DeleteDC(dc);
  return widest;
}

LRESULT SetColumnWidth(HWND hwnd, ListView& view, WPARAM index, LPARAM width) {
  if (index >= view.columns.size()) return FALSE;
  if (width == LVSCW_AUTOSIZE || width == LVSCW_AUTOSIZE_USEHEADER) {
    width = FittingWidth(hwnd, view, index, width == LVSCW_AUTOSIZE_USEHEADER);
  }
  view.columns[index].width = static_cast<int>(std::clamp<LPARAM>(width, 0, 0x7FFF));
  Changed(hwnd, view);
  return TRUE;
}

LRESULT SetColumn(HWND hwnd, ListView& view, WPARAM index, const LVCOLUMN* in) {
  if (in == nullptr || index >= view.columns.size()) return FALSE;
  Column& column = view.columns[index];
  if ((in->mask & LVCF_TEXT) != 0) column.text = in->pszText != nullptr ? in->pszText : "";
  if ((in->mask & LVCF_FMT) != 0) column.format = in->fmt;
  if ((in->mask & LVCF_WIDTH) != 0) return SetColumnWidth(hwnd, view, index, in->cx);
  Changed(hwnd, view);
  return TRUE;
}

LRESULT GetColumn(const ListView& view, WPARAM index, LVCOLUMN* out) {
  if (out == nullptr || index >= view.columns.size()) return FALSE;
  const Column& column = view.columns[index];
  if ((out->mask & LVCF_TEXT) != 0) CopyTextOut(column.text, out->pszText, out->cchTextMax);
  if ((out->mask & LVCF_WIDTH) != 0) out->cx = column.width;
  if ((out->mask & LVCF_FMT) != 0) out->fmt = column.format;
  return TRUE;
}

LRESULT GetNextItem(const ListView& view, WPARAM start_param, UINT flags) {
  const auto start = static_cast<intptr_t>(start_param);
  const UINT wanted = flags & (LVNI_SELECTED | LVNI_FOCUSED);
  for (intptr_t i = std::max<intptr_t>(start + 1, 0); i < Count(view); ++i) {
    if ((view.items[static_cast<size_t>(i)].state & wanted) == wanted) return i;
  }
  return -1;
}

LRESULT FindItem(const ListView& view, WPARAM start_param, const LVFINDINFO* find) {
  if (find == nullptr) return -1;
  const auto start = static_cast<intptr_t>(start_param);
  for (intptr_t i = std::max<intptr_t>(start + 1, 0); i < Count(view); ++i) {
    const Item& item = view.items[static_cast<size_t>(i)];
    if ((find->flags & LVFI_PARAM) != 0 && item.param == find->lParam) return i;
    if ((find->flags & LVFI_STRING) != 0 && find->psz != nullptr && lstrcmpi(TextOf(item, 0).c_str(), find->psz) == 0) {
      return i;
    }
  }
  return -1;
}

// A stable merge sort that only ever indexes inside `order`, whatever the
// comparison answers.
void SortItems(ListView& view, PFNLVCOMPARE compare, LPARAM sort) {
  std::vector<Item> items = std::move(view.items);
  std::vector<size_t> order(items.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::vector<size_t> merged(order.size());
  for (size_t width = 1; width < order.size(); width *= 2) {
    for (size_t left = 0; left < order.size(); left += 2 * width) {
      const size_t middle = std::min(left + width, order.size());
      const size_t right = std::min(left + 2 * width, order.size());
      size_t a = left;
      size_t b = middle;
      size_t out = left;
      while (a < middle && b < right) {
        const bool takes_right = compare(items[order[b]].param, items[order[a]].param, sort) < 0;
        merged[out++] = takes_right ? order[b++] : order[a++];
      }
      while (a < middle) merged[out++] = order[a++];
      while (b < right) merged[out++] = order[b++];
    }
    order.swap(merged);
  }
  const int anchor = view.anchor;
  view.anchor = -1;
  view.items.clear();
  view.items.reserve(items.size());
  for (size_t i = 0; i < order.size(); ++i) {
    if (static_cast<int>(order[i]) == anchor) view.anchor = static_cast<int>(i);
    view.items.push_back(std::move(items[order[i]]));
  }
}

// ---- Painting ----------------------------------------------------------------------------------

UINT AlignmentOf(int format) {
  switch (format & (LVCFMT_RIGHT | LVCFMT_CENTER)) {
    case LVCFMT_RIGHT: return DT_RIGHT;
    case LVCFMT_CENTER: return DT_CENTER;
    default: return DT_LEFT;
  }
}

void DrawCellText(HDC dc, const std::string& text, RECT rect, UINT alignment) {
  rect.left += kCellPaddingPx;
  rect.right -= kCellPaddingPx;
  if (rect.right <= rect.left || text.empty()) return;
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect,
           DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS | alignment);
}

void PaintHeader(HWND hwnd, const ListView& view, HDC dc) {
  const RECT client = ClientOf(hwnd);
  const int height = HeaderHeight(hwnd, view);
  const RECT bar{0, 0, client.right, height};
  FillRect(dc, &bar, GetSysColorBrush(COLOR_BTNFACE));
  SetTextColor(dc, GetSysColor(COLOR_BTNTEXT));
  for (size_t i = 0; i < view.columns.size(); ++i) {
    const int left = ColumnLeft(view, i);
    const RECT cell{left, 0, left + view.columns[i].width, height};
    if (cell.right <= 0 || cell.left >= client.right) continue;
    DrawRaisedFrame(dc, cell, static_cast<int>(i) == view.pressed_column);
    DrawCellText(dc, view.columns[i].text, cell, AlignmentOf(view.columns[i].format));
  }
  const int end = ColumnLeft(view, view.columns.size());
  if (end < client.right) DrawRaisedFrame(dc, RECT{end, 0, client.right + 2, height}, false);
}

void PaintRow(HWND hwnd, const ListView& view, HDC dc, int index) {
  const Item& item = view.items[static_cast<size_t>(index)];
  const bool is_selected = (item.state & LVIS_SELECTED) != 0;
  const bool shows_selection = is_selected && (view.has_focus || (StyleOf(hwnd) & LVS_SHOWSELALWAYS) != 0);
  const RECT row = RowRect(hwnd, view, index);
  if (shows_selection) {
    const RECT label{LabelRect(hwnd, view, index).left, row.top, row.right, row.bottom};
    FillRect(dc, &label, GetSysColorBrush(view.has_focus ? COLOR_HIGHLIGHT : COLOR_BTNFACE));
  }
  const bool is_enabled = IsWindowEnabled(hwnd) != FALSE;
  SetTextColor(dc, GetSysColor(!is_enabled                        ? COLOR_GRAYTEXT
                               : shows_selection && view.has_focus ? COLOR_HIGHLIGHTTEXT
                                                                   : COLOR_WINDOWTEXT));
  const UINT state_image = (item.state & LVIS_STATEIMAGEMASK) >> 12;
  if (state_image > 0 && view.images[LVSIL_STATE] != nullptr) {
    const RECT at = StateImageRect(hwnd, view, index);
    ImageList_Draw(view.images[LVSIL_STATE], static_cast<int>(state_image) - 1, dc, at.left, at.top, ILD_TRANSPARENT);
  }
  if (item.image >= 0 && view.images[LVSIL_SMALL] != nullptr) {
    const RECT at = IconRect(hwnd, view, index);
    ImageList_Draw(view.images[LVSIL_SMALL], item.image, dc, at.left, at.top,
                   ILD_TRANSPARENT | (shows_selection && view.has_focus ? ILD_SELECTED : 0));
  }
  for (size_t i = 0; i < view.columns.size(); ++i) {
    RECT cell = CellRect(hwnd, view, index, i);
    if (i == 0) cell.left = LabelRect(hwnd, view, index).left - kCellPaddingPx / 2;
    DrawCellText(dc, TextOf(item, i), cell, i == 0 ? DT_LEFT : AlignmentOf(view.columns[i].format));
  }
  if ((item.state & LVIS_FOCUSED) != 0 && view.has_focus) {
    DrawFocusFrame(dc, RECT{LabelRect(hwnd, view, index).left, row.top, row.right, row.bottom});
  }
}

void Paint(HWND hwnd, const ListView& view) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(hwnd, &paint);
  const RECT client = ClientOf(hwnd);
  FillRect(dc, &client, ControlBrush(hwnd, dc, WM_CTLCOLORLISTBOX));
  HFONT previous = SelectObject(dc, FontOf(view));
  SetBkMode(dc, TRANSPARENT);
  const int last = std::min(Count(view), view.top + VisibleRows(hwnd, view) + 1);
  for (int i = view.top; i < last; ++i) PaintRow(hwnd, view, dc, i);
  if (HasHeader(hwnd)) PaintHeader(hwnd, view, dc);
  SelectObject(dc, previous);
  EndPaint(hwnd, &paint);
}

// ---- Input -------------------------------------------------------------------------------------

int ColumnAt(const ListView& view, int x) {
  for (size_t i = 0; i < view.columns.size(); ++i) {
    const int left = ColumnLeft(view, i);
    if (x >= left && x < left + view.columns[i].width) return static_cast<int>(i);
  }
  return -1;
}

LRESULT HitTest(HWND hwnd, const ListView& view, LVHITTESTINFO* info) {
  if (info == nullptr) return -1;
  info->iItem = -1;
  info->iSubItem = 0;
  info->flags = LVHT_NOWHERE;
  const POINT point = info->pt;
  const int header = HeaderHeight(hwnd, view);
  if (point.y < header || point.x < 0 || point.y < 0) return -1;
  const int index = view.top + (point.y - header) / RowHeight(view);
  if (index >= Count(view) || point.x >= ColumnLeft(view, view.columns.size())) return -1;
  const RECT icon = IconRect(hwnd, view, index);
  info->iItem = index;
  info->iSubItem = std::max(ColumnAt(view, point.x), 0);
  info->flags = point.x >= icon.left && point.x < icon.right ? LVHT_ONITEMICON : LVHT_ONITEMLABEL;
  return index;
}

void SelectOnly(HWND hwnd, ListView& view, int index) {
  for (int i = 0; i < Count(view); ++i) {
    if (i != index) SetState(hwnd, view, i, 0, LVIS_SELECTED);
  }
  if (index >= 0 && index < Count(view)) SetState(hwnd, view, index, LVIS_SELECTED | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
}

// A click or an arrow key on item `index` with the modifier keys of `flags`.
void ChooseItem(HWND hwnd, ListView& view, int index, WPARAM flags) {
  const bool is_multi = !IsSingleSelect(hwnd);
  if (is_multi && (flags & MK_SHIFT) != 0 && view.anchor >= 0 && view.anchor < Count(view)) {
    const int first = std::min(view.anchor, index);
    const int last = std::max(view.anchor, index);
    for (int i = 0; i < Count(view); ++i) {
      const bool is_in = i >= first && i <= last;
      if (is_in || (flags & MK_CONTROL) == 0) SetState(hwnd, view, i, is_in ? LVIS_SELECTED : 0, LVIS_SELECTED);
    }
    SetState(hwnd, view, index, LVIS_FOCUSED, LVIS_FOCUSED);
  } else if (is_multi && (flags & MK_CONTROL) != 0) {
    const UINT selected = view.items[static_cast<size_t>(index)].state & LVIS_SELECTED;
    SetState(hwnd, view, index, (selected ^ LVIS_SELECTED) | LVIS_FOCUSED, LVIS_SELECTED | LVIS_FOCUSED);
    view.anchor = index;
  } else {
    SelectOnly(hwnd, view, index);
    view.anchor = index;
  }
  EnsureVisible(hwnd, view, index);
}

void OnButtonDown(HWND hwnd, const ViewPtr& state, WPARAM flags, POINT point, bool is_double) {
  ListView& view = *state;
  if (GetFocus() != hwnd) SetFocus(hwnd);
  if (point.y < HeaderHeight(hwnd, view)) {
    if ((StyleOf(hwnd) & LVS_NOSORTHEADER) != 0) return;
    view.pressed_column = ColumnAt(view, point.x);
    if (view.pressed_column >= 0) SetCapture(hwnd);
    InvalidateRect(hwnd, nullptr, TRUE);
    return;
  }
  LVHITTESTINFO hit;
  hit.pt = point;
  const int index = static_cast<int>(HitTest(hwnd, view, &hit));
  if (index < 0) {
    if ((flags & (MK_SHIFT | MK_CONTROL)) == 0) SelectOnly(hwnd, view, -1);
  } else {
    ChooseItem(hwnd, view, index, flags);
  }
  NMHDR notice;
  NotifyParentOf(hwnd, &notice, is_double ? NM_DBLCLK : NM_CLICK);
}

void OnButtonUp(HWND hwnd, const ViewPtr& state, POINT point) {
  ListView& view = *state;
  const int pressed = view.pressed_column;
  if (pressed < 0) return;
  view.pressed_column = -1;
  if (GetCapture() == hwnd) ReleaseCapture();
  InvalidateRect(hwnd, nullptr, TRUE);
  if (point.y >= 0 && point.y < HeaderHeight(hwnd, view) && ColumnAt(view, point.x) == pressed) {
    NMLISTVIEW notice;
    notice.iSubItem = pressed;
    NotifyParentOf(hwnd, &notice.hdr, LVN_COLUMNCLICK);
  }
}

void OnKey(HWND hwnd, ListView& view, WPARAM key) {
  if (view.items.empty()) return;
  const int focused = static_cast<int>(GetNextItem(view, static_cast<WPARAM>(-1), LVNI_FOCUSED));
  const int from = focused < 0 ? 0 : focused;
  const int page = std::max(1, VisibleRows(hwnd, view) - 1);
  int to;
  switch (key) {
    case VK_UP: to = from - 1; break;
    case VK_DOWN: to = focused < 0 ? 0 : from + 1; break;
    case VK_PRIOR: to = from - page; break;
    case VK_NEXT: to = from + page; break;
    case VK_HOME: to = 0; break;
    case VK_END: to = Count(view) - 1; break;
    default: return;
  }
  to = std::clamp(to, 0, Count(view) - 1);
  ChooseItem(hwnd, view, to, GetKeyState(VK_SHIFT) < 0 ? MK_SHIFT : 0);
}

void OnScroll(HWND hwnd, ListView& view, int bar, WPARAM wparam) {
  const bool is_rows = bar == SB_VERT;
  const int position = is_rows ? view.top : view.scroll_x;
  const int line = is_rows ? 1 : RowHeight(view);
  const int page = is_rows ? VisibleRows(hwnd, view) : std::max<int>(ClientOf(hwnd).right, 1);
  int to = position;
  switch (LOWORD(wparam)) {
    case SB_LINEUP: to = position - line; break;
    case SB_LINEDOWN: to = position + line; break;
    case SB_PAGEUP: to = position - page; break;
    case SB_PAGEDOWN: to = position + page; break;
    case SB_TOP: to = 0; break;
    case SB_BOTTOM: to = is_rows ? Count(view) : TotalWidth(view); break;
    case SB_THUMBTRACK:
    case SB_THUMBPOSITION: to = HIWORD(wparam); break;
    default: break;
  }
  if (is_rows) {
    SetTop(hwnd, view, to);
  } else {
    SetScrollX(hwnd, view, to);
  }
}

LRESULT SetImageList(HWND hwnd, ListView& view, WPARAM which, LPARAM list) {
  if (which > LVSIL_STATE) return 0;
  HIMAGELIST previous = view.images[which];
  view.images[which] = reinterpret_cast<HIMAGELIST>(list);
  Changed(hwnd, view);
  return reinterpret_cast<LRESULT>(previous);
}

LRESULT HandleItems(HWND hwnd, const ViewPtr& state, UINT message, WPARAM wparam, LPARAM lparam) {
  ListView& view = *state;
  switch (message) {
    case LVM_GETITEMCOUNT: return Count(view);
    case LVM_INSERTITEM: return InsertItem(hwnd, view, reinterpret_cast<const LVITEM*>(lparam));
    case LVM_SETITEM: {
      const auto* in = reinterpret_cast<const LVITEM*>(lparam);
      if (in == nullptr || !IsItem(view, static_cast<WPARAM>(in->iItem)) || in->iSubItem < 0) return FALSE;
      ApplyItem(hwnd, view, in->iItem, *in);
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETITEM: return GetItem(view, reinterpret_cast<LVITEM*>(lparam));
    case LVM_DELETEITEM: return DeleteItem(hwnd, state, wparam);
    case LVM_DELETEALLITEMS: return DeleteAllItems(hwnd, state);
    case LVM_GETNEXTITEM: return GetNextItem(view, wparam, static_cast<UINT>(lparam));
    case LVM_FINDITEM: return FindItem(view, wparam, reinterpret_cast<const LVFINDINFO*>(lparam));
    case LVM_SETITEMSTATE: {
      const auto* in = reinterpret_cast<const LVITEM*>(lparam);
      if (in == nullptr) return FALSE;
      if (static_cast<intptr_t>(wparam) == -1) {
        for (int i = 0; i < Count(view); ++i) SetState(hwnd, view, i, in->state, in->stateMask);
        return TRUE;
      }
      if (!IsItem(view, wparam)) return FALSE;
      SetState(hwnd, view, static_cast<int>(wparam), in->state, in->stateMask);
      return TRUE;
    }
    case LVM_GETITEMSTATE:
      if (!IsItem(view, wparam)) return 0;
      return view.items[wparam].state & static_cast<UINT>(lparam);
    case LVM_GETITEMTEXT: {
      auto* out = reinterpret_cast<LVITEM*>(lparam);
      if (out == nullptr || !IsItem(view, wparam) || out->iSubItem < 0) return 0;
      return CopyTextOut(TextOf(view.items[wparam], static_cast<size_t>(out->iSubItem)), out->pszText, out->cchTextMax);
    }
    case LVM_SETITEMTEXT: {
      const auto* in = reinterpret_cast<const LVITEM*>(lparam);
      if (in == nullptr || !IsItem(view, wparam) || in->iSubItem < 0) return FALSE;
      SetText(view.items[wparam], static_cast<size_t>(in->iSubItem), in->pszText != nullptr ? in->pszText : "");
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_SORTITEMS: {
      auto compare = reinterpret_cast<PFNLVCOMPARE>(lparam);
      if (compare == nullptr) return FALSE;
      SortItems(view, compare, static_cast<LPARAM>(wparam));
      InvalidateRect(hwnd, nullptr, TRUE);
      return TRUE;
    }
    case LVM_GETSELECTEDCOUNT:
      return std::count_if(view.items.begin(), view.items.end(),
                           [](const Item& item) { return (item.state & LVIS_SELECTED) != 0; });
    case LVM_GETITEMRECT: {
      auto* out = reinterpret_cast<RECT*>(lparam);
      if (out == nullptr || !IsItem(view, wparam)) return FALSE;
      const int index = static_cast<int>(wparam);
      switch (out->left) {
        case LVIR_ICON: *out = IconRect(hwnd, view, index); break;
        case LVIR_LABEL: *out = LabelRect(hwnd, view, index); break;
        default: *out = RowRect(hwnd, view, index); break;
      }
      return TRUE;
    }
    case LVM_HITTEST: return HitTest(hwnd, view, reinterpret_cast<LVHITTESTINFO*>(lparam));
    case LVM_ENSUREVISIBLE:
      if (!IsItem(view, wparam)) return FALSE;
      EnsureVisible(hwnd, view, static_cast<int>(wparam));
      return TRUE;
    case LVM_GETTOPINDEX: return view.top;
    case LVM_GETCOUNTPERPAGE: return VisibleRows(hwnd, view);
    default: return 0;
  }
}

LRESULT HandleColumns(HWND hwnd, ListView& view, UINT message, WPARAM wparam, LPARAM lparam) {
  switch (message) {
    case LVM_INSERTCOLUMN: return InsertColumn(hwnd, view, wparam, reinterpret_cast<const LVCOLUMN*>(lparam));
    case LVM_SETCOLUMN: return SetColumn(hwnd, view, wparam, reinterpret_cast<const LVCOLUMN*>(lparam));
    case LVM_GETCOLUMN: return GetColumn(view, wparam, reinterpret_cast<LVCOLUMN*>(lparam));
    case LVM_DELETECOLUMN: return DeleteColumn(hwnd, view, wparam);
    case LVM_GETCOLUMNWIDTH: return wparam < view.columns.size() ? view.columns[wparam].width : 0;
    case LVM_SETCOLUMNWIDTH: return SetColumnWidth(hwnd, view, wparam, lparam);
    default: return 0;
  }
}

LRESULT Handle(HWND hwnd, const ViewPtr& state, UINT message, WPARAM wparam, LPARAM lparam) {
  ListView& view = *state;
  switch (message) {
    case WM_CREATE: UpdateScrollBars(hwnd, view); return 0;
    case WM_PAINT: Paint(hwnd, view); return 0;
    case WM_ERASEBKGND: return 1;
    case WM_SIZE:
      SetScrollX(hwnd, view, view.scroll_x);
      UpdateScrollBars(hwnd, view);
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_SETFONT:
      view.font = reinterpret_cast<HFONT>(wparam);
      UpdateScrollBars(hwnd, view);
      if (LOWORD(static_cast<uintptr_t>(lparam)) != 0) InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_GETFONT: return reinterpret_cast<LRESULT>(view.font);
    case WM_GETDLGCODE: return DLGC_WANTARROWS;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
      view.has_focus = message == WM_SETFOCUS;
      InvalidateRect(hwnd, nullptr, TRUE);
      return 0;
    case WM_ENABLE: InvalidateRect(hwnd, nullptr, TRUE); return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONDBLCLK:
      OnButtonDown(hwnd, state, wparam, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)},
                   message == WM_LBUTTONDBLCLK);
      return 0;
    case WM_LBUTTONUP: OnButtonUp(hwnd, state, POINT{GET_X_LPARAM(lparam), GET_Y_LPARAM(lparam)}); return 0;
    case WM_CAPTURECHANGED:
      if (view.pressed_column >= 0) {
        view.pressed_column = -1;
        InvalidateRect(hwnd, nullptr, TRUE);
      }
      return 0;
    case WM_KEYDOWN: OnKey(hwnd, view, wparam); return 0;
    case WM_VSCROLL: OnScroll(hwnd, view, SB_VERT, wparam); return 0;
    case WM_HSCROLL: OnScroll(hwnd, view, SB_HORZ, wparam); return 0;
    case WM_MOUSEWHEEL:
      SetTop(hwnd, view, view.top - TakeWheelNotches(hwnd, GET_Y_LPARAM(static_cast<LPARAM>(wparam))) * 3);
      return 0;
    case LVM_GETIMAGELIST: return wparam <= LVSIL_STATE ? reinterpret_cast<LRESULT>(view.images[wparam]) : 0;
    case LVM_SETIMAGELIST: return SetImageList(hwnd, view, wparam, lparam);
    case LVM_INSERTCOLUMN:
    case LVM_SETCOLUMN:
    case LVM_GETCOLUMN:
    case LVM_DELETECOLUMN:
    case LVM_GETCOLUMNWIDTH:
    case LVM_SETCOLUMNWIDTH: return HandleColumns(hwnd, view, message, wparam, lparam);
    default:
      if (message >= LVM_FIRST && message <= LVM_GETSELECTEDCOUNT) return HandleItems(hwnd, state, message, wparam, lparam);
      return DefWindowProc(hwnd, message, wparam, lparam);
  }
}

}  // namespace

LRESULT CALLBACK ListViewProc(HWND hwnd, UINT message, WPARAM wparam, LPARAM lparam) {
  return RunControl<ListView, &Handle>(hwnd, message, wparam, lparam);
}

}  // namespace plat::comctl
