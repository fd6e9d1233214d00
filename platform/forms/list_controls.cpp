// TListBox and TComboBox: Items() talks to the window's list while there is
// a window and to a saved list otherwise; every index is checked before the
// list is touched, so a bad one changes nothing.
#include "plat/forms/listctrls.h"

#include <algorithm>

#include "plat/controls.h"
#include "plat/forms/exceptions.h"
#include "plat/gdi.h"

namespace plat {
namespace {

const TListMessages kListBoxMessages{LB_ADDSTRING,  LB_INSERTSTRING, LB_DELETESTRING, LB_RESETCONTENT,
                                     LB_GETCOUNT,   LB_GETTEXT,      LB_GETTEXTLEN,   LB_GETITEMDATA,
                                     LB_SETITEMDATA, LB_SETCURSEL,   LB_GETCURSEL};
const TListMessages kComboBoxMessages{CB_ADDSTRING,  CB_INSERTSTRING, CB_DELETESTRING, CB_RESETCONTENT,
                                      CB_GETCOUNT,   CB_GETLBTEXT,    CB_GETLBTEXTLEN, CB_GETITEMDATA,
                                      CB_SETITEMDATA, CB_SETCURSEL,   CB_GETCURSEL};

// The text of item `index` of a list window.
std::string ReadItemText(HWND hwnd, const TListMessages& messages, int index) {
  // An index outside the list makes the window return a negative error value, which is clamped to
  // 0 so the result is an empty string. The buffer has one extra byte for the NUL the window
  // writes after the text, and resize drops it again: for "abc" the length is 3, the buffer is 4
  // bytes and the result is 3 characters.
  const LRESULT length = std::max<LRESULT>(SendMessage(hwnd, messages.get_text_length, static_cast<WPARAM>(index), 0), 0);
  std::string text(static_cast<size_t>(length) + 1, '\0');
  SendMessage(hwnd, messages.get_text, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  return text;
}

// Tells a combo box window the rows its dropped list shows (at least one).
void SendDropDownCount(HWND hwnd, int count) {
  // A count of zero or less is sent as 1, so the dropped list always shows at least one row.
  SendMessage(hwnd, CB_SETMINVISIBLE, static_cast<WPARAM>(std::max(count, 1)), 0);
}

}  // namespace

// ---- TListControlItems ----------------------------------------------------------------------

void TListControlItems::CheckIndex(int index) const {
  // The valid range is 0..Count()-1, so on an empty list every index fails, and -1 is rejected
  // here.
  if (index < 0 || index >= Count()) Error(SListIndexError, index);
}

// The count comes from the saved list until a window exists, and from the window after that.
int TListControlItems::Count() const {
  TCustomListControl& c = *control_;
  if (!c.HandleAllocated()) return c.saved_.Count();
  return static_cast<int>(SendMessage(c.WindowHandle(), c.messages_.count, 0, 0));
}

std::string TListControlItems::Get(int index) const {
  CheckIndex(index);
  TCustomListControl& c = *control_;
  if (!c.HandleAllocated()) return c.saved_.Get(index);
  return ReadItemText(c.WindowHandle(), c.messages_, index);
}

// The text is replaced by deleting the item and inserting a new one, with its object carried over.
// The selection is read first because Delete clears it when the deleted item was the selected one.
// It is put back only if the replaced item was the selected one.
void TListControlItems::Put(int index, const std::string& text) {
  CheckIndex(index);
  const int selected = control_->HandleAllocated() ? control_->ItemIndex() : control_->saved_index_;
  // The object is fetched before Delete, because the object goes away with the item.
  TObject* object = GetObject(index);
  Delete(index);
  InsertObject(index, text, object);
  if (selected == index) control_->SetItemIndex(index);
}

TObject* TListControlItems::GetObject(int index) const {
  CheckIndex(index);
  TCustomListControl& c = *control_;
  if (!c.HandleAllocated()) return c.saved_.GetObject(index);
  // The window keeps the item data as a pointer-sized integer, and here it is turned back into the
  // TObject that PutObject stored.
  return reinterpret_cast<TObject*>(SendMessage(c.WindowHandle(), c.messages_.get_item_data, static_cast<WPARAM>(index), 0));
}

void TListControlItems::PutObject(int index, TObject* object) {
  CheckIndex(index);
  TCustomListControl& c = *control_;
  if (!c.HandleAllocated()) {
    c.saved_.PutObject(index, object);
    return;
  }
  SendMessage(c.WindowHandle(), c.messages_.set_item_data, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(object));
}

void TListControlItems::Insert(int index, const std::string& text) {
  // Unlike CheckIndex, index == Count() is allowed and means "append at the end": with 3 items,
  // index 3 is valid and 4 is not.
  if (index < 0 || index > Count()) Error(SListIndexError, index);
  TCustomListControl& c = *control_;
  if (!c.HandleAllocated()) {
    // A sorted saved list ignores the requested position, and Add puts the text where the sort
    // order says.
    if (c.saved_.Sorted()) {
      c.saved_.Add(text);
    } else {
      c.saved_.Insert(index, text);
    }
    return;
  }
  const LRESULT at = SendMessage(c.WindowHandle(), c.messages_.insert, static_cast<WPARAM>(index),
                                 reinterpret_cast<LPARAM>(text.c_str()));
  // A negative result means the window could not store the item, and nothing was inserted.
  if (at < 0) throw EOutOfResources("Cannot insert a list item");
}

// The return value is where the item landed, which in a sorted list need not be the last position.
int TListControlItems::Add(const std::string& text) {
  TCustomListControl& c = *control_;
  if (!c.HandleAllocated()) return c.saved_.Add(text);
  const LRESULT at = SendMessage(c.WindowHandle(), c.messages_.add, 0, reinterpret_cast<LPARAM>(text.c_str()));
  if (at < 0) throw EOutOfResources("Cannot add a list item");
  return static_cast<int>(at);
}

void TListControlItems::Delete(int index) {
  CheckIndex(index);
  TCustomListControl& c = *control_;
  if (!c.HandleAllocated()) {
    c.saved_.Delete(index);
    // The saved selection follows the deletion. If the selected item is removed the selection
    // becomes -1; if a lower item is removed the selection moves down one. For example, with item
    // 5 selected, deleting item 2 leaves item 4 selected.
    if (c.saved_index_ == index) c.saved_index_ = -1;
    else if (c.saved_index_ > index) --c.saved_index_;
    return;
  }
  SendMessage(c.WindowHandle(), c.messages_.remove, static_cast<WPARAM>(index), 0);
}

// The saved list and saved selection are cleared whether or not there is a window, so nothing
// stale is copied into a window made later.
void TListControlItems::Clear() {
  TCustomListControl& c = *control_;
  c.saved_.Clear();
  c.saved_index_ = -1;
  if (c.HandleAllocated()) SendMessage(c.WindowHandle(), c.messages_.reset, 0, 0);
}

void TListControlItems::SetUpdateState(bool updating) {
  if (control_->HandleAllocated()) {
    // Redrawing is turned off while an update runs. When the update ends it is turned back on and
    // the whole control is invalidated, so the changes made while it was off get painted. Without
    // a window there is nothing to suppress.
    SendMessage(control_->WindowHandle(), WM_SETREDRAW, updating ? FALSE : TRUE, 0);
    if (!updating) control_->Invalidate();
  }
}

// ---- TCustomListControl ---------------------------------------------------------------------

TCustomListControl::TCustomListControl(TComponent* owner, const TListMessages& messages)
    : TWinControl(owner),
      canvas_(std::make_unique<TControlCanvas>(this)),
      messages_(messages),
      items_(std::make_unique<TListControlItems>(this)) {
  // Clicks come from the list's selection notifications, not from the mouse.
  control_style_ = {csSetCaption, csDoubleClicks};
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
}

TCustomListControl::~TCustomListControl() {
  // The window goes while the saved list that takes its items and the
  // canvas its items are drawn on still exist.
  DestroyHandle();
}

// The value -1 means no item is selected.
int TCustomListControl::ItemIndex() {
  if (!HandleAllocated()) return saved_index_;
  return static_cast<int>(SendMessage(WindowHandle(), messages_.get_current, 0, 0));
}

void TCustomListControl::SetItemIndex(int index) {
  // -1 is accepted here to clear the selection; the valid range is -1..Count()-1.
  if (index < -1 || index >= items_->Count()) RaiseRes<EListError>(SListIndexError, {index});
  if (!HandleAllocated()) {
    saved_index_ = index;
    return;
  }
  SendMessage(WindowHandle(), messages_.set_current, static_cast<WPARAM>(index), 0);
}

void TCustomListControl::SetSorted(bool is_sorted) {
  if (is_sorted == is_sorted_) return;
  is_sorted_ = is_sorted;
  // Without a window, only the saved list is re-sorted. With a window, the sort style is only read
  // by CreateParams when the window is made, so the window is made again.
  if (!HandleAllocated()) {
    saved_.SetSorted(is_sorted);
    return;
  }
  RecreateWnd();
}

void TCustomListControl::CreateWnd() {
  TWinControl::CreateWnd();
  HWND hwnd = WindowHandle();
  // Each saved item is added with the add message, so a sorted window puts it in its own order.
  // Its object is attached at the index that add returned, and items whose object is null are
  // skipped.
  for (int i = 0; i < saved_.Count(); ++i) {
    const LRESULT at = SendMessage(hwnd, messages_.add, 0, reinterpret_cast<LPARAM>(saved_.Get(i).c_str()));
    if (at >= 0 && saved_.GetObject(i) != nullptr) {
      SendMessage(hwnd, messages_.set_item_data, static_cast<WPARAM>(at), reinterpret_cast<LPARAM>(saved_.GetObject(i)));
    }
  }
  if (saved_index_ >= 0) SendMessage(hwnd, messages_.set_current, static_cast<WPARAM>(saved_index_), 0);
  // From here on Items() reads the window, so the saved copy is emptied to keep the two from
  // diverging.
  saved_.Clear();
  saved_index_ = -1;
}

void TCustomListControl::SaveWindowState() {
  HWND hwnd = WindowHandle();
  saved_.Clear();
  // Sorting is off while the copy is made, so AddObject appends and the saved order matches the
  // window's order. The sort flag is put back afterwards.
  saved_.SetSorted(false);
  const int count = static_cast<int>(SendMessage(hwnd, messages_.count, 0, 0));
  for (int i = 0; i < count; ++i) {
    const std::string text = ReadItemText(hwnd, messages_, i);
    auto* object = reinterpret_cast<TObject*>(SendMessage(hwnd, messages_.get_item_data, static_cast<WPARAM>(i), 0));
    saved_.AddObject(text, object);
  }
  saved_.SetSorted(is_sorted_);
  saved_index_ = static_cast<int>(SendMessage(hwnd, messages_.get_current, 0, 0));
}

void TCustomListControl::DrawItem(int index, const RECT& rect, TOwnerDrawState state) {
  // A user handler takes over all drawing. Otherwise the item rectangle is filled with the canvas
  // brush and the text is drawn 2 pixels in; an index below 0 gets only the fill.
  if (OnDrawItem) {
    OnDrawItem(this, index, rect, state);
    return;
  }
  canvas_->FillRect(rect);
  if (index >= 0) canvas_->TextOut(rect.left + 2, rect.top, Items()->Get(index));
}

void TCustomListControl::MeasureItem(int index, int& height) {
  // The height comes in as the default and is left unchanged when no handler is set.
  if (OnMeasureItem) OnMeasureItem(this, index, height);
}

void TCustomListControl::DrawItemMessage(const DRAWITEMSTRUCT& draw) {
  // The low bits of itemState are the set's bits, ODS_COMBOBOXEDIT included.
  const TOwnerDrawState state = TOwnerDrawState::FromBits(draw.itemState & 0x1FFF);
  const int index = static_cast<int>(draw.itemID);
  // Any DC the canvas obtained for itself is released before the DC lent by the draw message is
  // attached. The Release guard below detaches it and unlocks the canvas even if drawing throws.
  canvas_->FreeHandle();
  canvas_->Lock();
  canvas_->SetHandle(draw.hDC);
  struct Release {
    TControlCanvas* canvas;
    ~Release() {
      canvas->SetHandle(nullptr);
      canvas->Unlock();
    }
  } release{canvas_.get()};
  // Font and brush are reset from the control on every draw, because the highlight colours set for
  // the previous item stay on the canvas objects.
  canvas_->SetFont(Font());
  canvas_->SetBrush(Brush());
  if (index >= 0 && state.Contains(odSelected)) {
    canvas_->Brush()->SetColor(clHighlight);
    canvas_->Font()->SetColor(clHighlightText);
  } else if (state.Contains(odDisabled)) {
    canvas_->Font()->SetColor(clGrayText);  // a disabled field's text is grey, as every other field's
  }
  if (index >= 0) {
    DrawItem(index, draw.rcItem, state);
  } else {
    // A negative index, such as an empty combo field, has no item to draw, so only the background
    // is filled.
    canvas_->FillRect(draw.rcItem);
  }
  // The focus rectangle is drawn last so it sits on top of whatever the item painted.
  if (state.Contains(odFocused)) DrawFocusRect(draw.hDC, &draw.rcItem);
}

void TCustomListControl::MeasureItemMessage(MEASUREITEMSTRUCT& measure) {
  int height = DefaultItemHeight();
  MeasureItem(static_cast<int>(measure.itemID), height);
  // A negative height from a handler is stored as 0 rather than wrapping around in the unsigned
  // field.
  measure.itemHeight = static_cast<UINT>(std::max(height, 0));
}

void TCustomListControl::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case CN_DRAWITEM:
      // These are handled only when the structure pointer is present and the control is
      // owner-drawn; otherwise they fall through to TWinControl. A Result of TRUE tells the sender
      // that the message was handled.
      if (msg.LParam == 0 || !IsOwnerDrawn()) break;
      DrawItemMessage(*reinterpret_cast<const DRAWITEMSTRUCT*>(msg.LParam));
      msg.Result = TRUE;
      return;
    case CN_MEASUREITEM:
      if (msg.LParam == 0 || !IsOwnerDrawn()) break;
      MeasureItemMessage(*reinterpret_cast<MEASUREITEMSTRUCT*>(msg.LParam));
      msg.Result = TRUE;
      return;
    default:
      break;
  }
  TWinControl::Dispatch(msg);
}

// ---- TCustomListBox -------------------------------------------------------------------------

TCustomListBox::TCustomListBox(TComponent* owner) : TCustomListControl(owner, kListBoxMessages) {
  // Default size: 121 by 97 pixels.
  SetBounds(0, 0, 121, 97);
}

DWORD TCustomListBox::SortStyle() const { return LBS_SORT; }

void TCustomListBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "LISTBOX");
  // LBS_NOTIFY makes the window send the selection-change and double-click notifications that
  // Dispatch turns into Click and DblClick. LBS_HASSTRINGS keeps the text in the window even when
  // it is owner-drawn, so Get can read it back.
  params.Style |= WS_VSCROLL | LBS_NOTIFY | LBS_HASSTRINGS;
  if (!is_integral_height_) params.Style |= LBS_NOINTEGRALHEIGHT;
  if (columns_ > 0) params.Style |= LBS_MULTICOLUMN | WS_HSCROLL;
  if (Sorted()) params.Style |= LBS_SORT;
  if (style_ == lbOwnerDrawFixed) params.Style |= LBS_OWNERDRAWFIXED;
  if (style_ == lbOwnerDrawVariable) params.Style |= LBS_OWNERDRAWVARIABLE;
  if (border_style_ == bsSingle) params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListBox::CreateWnd() {
  TCustomListControl::CreateWnd();
  HWND hwnd = WindowHandle();
  // Each column is the control's width split evenly, at least 1 pixel: a width of 121 with 4
  // columns gives columns 30 pixels wide.
  if (columns_ > 0) SendMessage(hwnd, LB_SETCOLUMNWIDTH, static_cast<WPARAM>(std::max(Width() / columns_, 1)), 0);
  if (!IsOwnerDrawn()) return;
  // The window asked its parent for the height while it was being made,
  // before this control took its messages: it is told it now.
  int height = item_height_;
  // Item 0 is measured starting from item_height_, and only a positive result is sent to the
  // window.
  MeasureItem(0, height);
  if (height > 0) SendMessage(hwnd, LB_SETITEMHEIGHT, 0, height);
}

void TCustomListBox::SetStyle(TListBoxStyle style) {
  // An unchanged value returns early. Any change makes the window again, because these styles are
  // only read by CreateParams.
  if (style == style_) return;
  style_ = style;
  RecreateWnd();
}

void TCustomListBox::SetColumns(int columns) {
  // A negative column count is treated as 0, which means a single column.
  columns = std::max(columns, 0);
  if (columns == columns_) return;
  columns_ = columns;
  RecreateWnd();
}

void TCustomListBox::SetIntegralHeight(bool is_integral_height) {
  if (is_integral_height == is_integral_height_) return;
  is_integral_height_ = is_integral_height;
  RecreateWnd();
}

void TCustomListBox::SetBorderStyle(TBorderStyle style) {
  if (style == border_style_) return;
  border_style_ = style;
  RecreateWnd();
}

bool TCustomListBox::IsOwnerDrawn() {
  // Before the window exists the answer comes from style_; after that it comes from the window's
  // actual style bits.
  if (!HandleAllocated()) return style_ != lbStandard;
  const auto style = static_cast<DWORD>(GetWindowLongPtr(WindowHandle(), GWL_STYLE));
  return (style & (LBS_OWNERDRAWFIXED | LBS_OWNERDRAWVARIABLE)) != 0;
}

void TCustomListBox::SetItemHeight(int height) {
  // Heights of zero or less are ignored. The height is always stored, but sent only to an
  // owner-drawn window.
  if (height <= 0 || height == item_height_) return;
  item_height_ = height;
  if (HandleAllocated() && IsOwnerDrawn()) SendMessage(WindowHandle(), LB_SETITEMHEIGHT, 0, height);
}

int TCustomListBox::TopIndex() { return static_cast<int>(SendMessage(Handle(), LB_GETTOPINDEX, 0, 0)); }

void TCustomListBox::SetTopIndex(int index) { SendMessage(Handle(), LB_SETTOPINDEX, static_cast<WPARAM>(index), 0); }

RECT TCustomListBox::ItemRect(int index) {
  RECT rect{};
  // The index is checked against the item count before the window is asked for the rectangle.
  if (index < 0 || index >= Items()->Count()) RaiseRes<EListError>(SListIndexError, {index});
  SendMessage(Handle(), LB_GETITEMRECT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&rect));
  return rect;
}

int TCustomListBox::ItemAtPos(POINT point, bool exists) {
  const int count = Items()->Count();
  // The scan starts at the top visible item. It returns the first item whose rectangle contains
  // the point, and stops at the first item that starts below the point. When nothing matches,
  // exists=true gives -1 and exists=false gives the count: with 3 items and a point below the last
  // one, the result is 3.
  for (int i = TopIndex(); i < count; ++i) {
    RECT rect = ItemRect(i);
    if (point.y >= rect.top && point.y < rect.bottom && point.x >= rect.left && point.x < rect.right) return i;
    if (rect.top > point.y) break;
  }
  return exists ? -1 : count;
}

void TCustomListBox::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case CN_COMMAND:
      // Other list notifications are swallowed here and not passed to the base class.
      if (HIWORD(msg.WParam) == LBN_SELCHANGE) Click();
      else if (HIWORD(msg.WParam) == LBN_DBLCLK) DblClick();
      return;
    case CN_CTLCOLORLISTBOX:
      msg.Result = ControlColor(reinterpret_cast<HDC>(msg.WParam));
      return;
    default:
      break;
  }
  TCustomListControl::Dispatch(msg);
}

// ---- TCustomComboBox ------------------------------------------------------------------------

TCustomComboBox::TCustomComboBox(TComponent* owner) : TCustomListControl(owner, kComboBoxMessages) {
  // Default size: 145 by 24 pixels.
  SetBounds(0, 0, 145, 24);
}

TCustomComboBox::~TCustomComboBox() = default;

DWORD TCustomComboBox::SortStyle() const { return CBS_SORT; }

void TCustomComboBox::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, "COMBOBOX");
  params.Style |= WS_VSCROLL | CBS_HASSTRINGS | CBS_AUTOHSCROLL;
  switch (style_) {
    case csDropDown: params.Style |= CBS_DROPDOWN; break;
    case csSimple: params.Style |= CBS_SIMPLE; break;
    case csDropDownList: params.Style |= CBS_DROPDOWNLIST; break;
    // The owner-drawn styles are always drop-down lists, so they have no edit field.
    case csOwnerDrawFixed: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWFIXED; break;
    case csOwnerDrawVariable: params.Style |= CBS_DROPDOWNLIST | CBS_OWNERDRAWVARIABLE; break;
  }
  if (Sorted()) params.Style |= CBS_SORT;
  // The height of the window includes the dropped list.
  params.Height = Height() + item_height_ * std::max(drop_down_count_, 1) + 2;
}

void TCustomComboBox::CreateWnd() {
  TCustomListControl::CreateWnd();
  HWND hwnd = WindowHandle();
  // The dropped list's rows are told as rows: the field the window makes
  // for itself need not be as high as this control was placed.
  SendDropDownCount(hwnd, drop_down_count_);
  // A zero maximum length is not sent at all.
  if (max_length_ > 0) SendMessage(hwnd, CB_LIMITTEXT, static_cast<WPARAM>(max_length_), 0);
  if (dropped_width_ > 0) SendMessage(hwnd, CB_SETDROPPEDWIDTH, static_cast<WPARAM>(dropped_width_), 0);
  if (IsOwnerDrawn()) {
    // The window asked its parent for the heights while it was being made,
    // before this control took its messages: it is told them now.
    for (const int index : {-1, 0}) {
      int height = item_height_;
      MeasureItem(index, height);
      if (height > 0) SendMessage(hwnd, CB_SETITEMHEIGHT, static_cast<WPARAM>(index), height);
    }
  }
}

void TCustomComboBox::SetStyle(TComboBoxStyle style) {
  if (style == style_) return;
  style_ = style;
  RecreateWnd();
}

void TCustomComboBox::SetDropDownCount(int count) {
  // The count is stored as given. It is raised to at least 1 only when it is sent to the window.
  drop_down_count_ = count;
  if (HandleAllocated()) SendDropDownCount(WindowHandle(), count);
}

bool TCustomComboBox::DroppedDown() {
  // Without a window the list cannot be dropped, so this is false.
  return HandleAllocated() && SendMessage(WindowHandle(), CB_GETDROPPEDSTATE, 0, 0) != 0;
}

void TCustomComboBox::SetDroppedDown(bool is_dropped) {
  SendMessage(Handle(), CB_SHOWDROPDOWN, is_dropped ? TRUE : FALSE, 0);
}

int TCustomComboBox::DroppedWidth() {
  // Before a window exists, a width that was never set falls back to the control's own width.
  if (!HandleAllocated()) return dropped_width_ > 0 ? dropped_width_ : Width();
  return static_cast<int>(SendMessage(WindowHandle(), CB_GETDROPPEDWIDTH, 0, 0));
}

void TCustomComboBox::SetDroppedWidth(int width) {
  // A negative width is stored and sent as 0.
  dropped_width_ = std::max(width, 0);
  if (HandleAllocated()) SendMessage(WindowHandle(), CB_SETDROPPEDWIDTH, static_cast<WPARAM>(dropped_width_), 0);
}

void TCustomComboBox::SetItemHeight(int height) {
  // Heights of zero or less are ignored; the height is sent only to an owner-drawn window.
  if (height <= 0 || height == item_height_) return;
  item_height_ = height;
  if (HandleAllocated() && IsOwnerDrawn()) SendMessage(WindowHandle(), CB_SETITEMHEIGHT, 0, height);
}

bool TCustomComboBox::IsOwnerDrawn() {
  // Before the window exists the answer comes from style_; after that it comes from the window's
  // style bits.
  if (!HandleAllocated()) return style_ == csOwnerDrawFixed || style_ == csOwnerDrawVariable;
  const auto style = static_cast<DWORD>(GetWindowLongPtr(WindowHandle(), GWL_STYLE));
  return (style & (CBS_OWNERDRAWFIXED | CBS_OWNERDRAWVARIABLE)) != 0;
}

void TCustomComboBox::SetMaxLength(int length) {
  // A negative length is stored and sent as 0.
  max_length_ = std::max(length, 0);
  if (HandleAllocated()) SendMessage(WindowHandle(), CB_LIMITTEXT, static_cast<WPARAM>(max_length_), 0);
}

void TCustomComboBox::Change() {
  if (OnChange) OnChange(this);
}

void TCustomComboBox::DropDown() {
  if (OnDropDown) OnDropDown(this);
}

void TCustomComboBox::Select() {
  // With no OnSelect handler, a selection from the list is reported as a change, so an OnChange
  // handler sees it too.
  if (OnSelect) {
    OnSelect(this);
  } else {
    Change();
  }
}

void TCustomComboBox::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case CN_COMMAND:
      switch (HIWORD(msg.WParam)) {
        case CBN_SELCHANGE: {
          // A Click handler may destroy this control, so Select runs only while the alive token
          // has not expired. The selected item's text is copied to the window text first, so
          // handlers read the new text.
          const std::weak_ptr<void> alive = AliveToken();
          const int index = ItemIndex();
          if (index >= 0) SetWindowText(WindowHandle(), Items()->Get(index).c_str());
          Click();
          if (!alive.expired()) Select();
          return;
        }
        case CBN_EDITCHANGE:
          Change();
          return;
        case CBN_DROPDOWN:
          DropDown();
          return;
        case CBN_CLOSEUP:
          if (OnCloseUp) OnCloseUp(this);
          return;
        // Other combo notifications are swallowed.
        default:
          return;
      }
    case CN_CTLCOLOREDIT:
    case CN_CTLCOLORLISTBOX:
    case CN_CTLCOLORSTATIC:
      // The edit field, the dropped list and the static field all get their colours from the
      // control.
      msg.Result = ControlColor(reinterpret_cast<HDC>(msg.WParam));
      return;
    default:
      break;
  }
  TCustomListControl::Dispatch(msg);
}

}  // namespace plat
