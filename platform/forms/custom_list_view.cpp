// TCustomListView over the report list view: the rows are TListItem objects
// in the control's own list, in the order the window shows them; each
// window item carries its TListItem as lParam, so a sort done by the window
// is read back from it. Item settings go to the window as they change and
// come back whole when the window is made again.
#include <algorithm>
#include <string>
#include <utility>

#include "plat/forms/comctrls.h"
#include "plat/forms/exceptions.h"
#include "plat/list_view.h"

namespace plat {

namespace {

int FormatOf(TAlignment alignment) {
  switch (alignment) {
    case taRightJustify: return LVCFMT_RIGHT;
    case taCenter: return LVCFMT_CENTER;
    default: return LVCFMT_LEFT;
  }
}

// An image index as the window's state bits hold it: 1-based, 0 for none,
// at most 15.
UINT StateImageNumber(int index) { return index < 0 || index > 14 ? 0u : static_cast<UINT>(index + 1); }

}  // namespace

// ---- TListColumn -----------------------------------------------------------------------------------

TListColumn::TListColumn(TCollection* collection) : TCollectionItem(collection) {}

void TListColumn::Assign(const TPersistent* source) {
  const auto* other = dynamic_cast<const TListColumn*>(source);
  if (other == nullptr) {
    TCollectionItem::Assign(source);
    return;
  }
  caption_ = other->caption_;
  width_ = other->width_;
  alignment_ = other->alignment_;
  Changed(false);
}

void TListColumn::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  Changed(false);
}

void TListColumn::SetWidth(int width) {
  width = std::max(width, 0);
  if (width == width_) return;
  width_ = width;
  Changed(false);
}

void TListColumn::SetAlignment(TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Changed(false);
}

TListColumns::TListColumns(TCustomListView* owner)
    : TCollection(CollectionItemClass<TListColumn>(), owner), owner_(owner) {}

void TListColumns::Update(TCollectionItem*) { owner_->UpdateColumns(); }

// ---- TListItem ---------------------------------------------------------------------------------

TListItem::TListItem(TListItems* owner) : owner_(owner), sub_items_(std::make_unique<TStringList>()) {
  sub_items_->OnChange = [this](TObject*) { PushSubItems(); };
}

TListItem::~TListItem() { sub_items_->OnChange = nullptr; }

TCustomListView* TListItem::ListView() const { return owner_->Owner(); }

int TListItem::Index() const { return owner_->IndexOf(this); }

UINT TListItem::StateBits() const {
  return INDEXTOOVERLAYMASK(static_cast<UINT>(std::clamp(overlay_index_, 0, 15))) |
         INDEXTOSTATEIMAGEMASK(StateImageNumber(state_index_)) | (is_selected_ ? LVIS_SELECTED : 0) |
         (is_focused_ ? LVIS_FOCUSED : 0);
}

void TListItem::PushItem() {
  TCustomListView* view = ListView();
  const int index = Index();
  if (!view->HandleAllocated() || index < 0) return;
  LVITEM item;
  item.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_STATE;
  item.iItem = index;
  item.pszText = const_cast<char*>(caption_.c_str());
  item.iImage = image_index_;
  item.state = StateBits() & (LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK);
  item.stateMask = LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK;
  SendMessage(view->WindowHandle(), LVM_SETITEM, 0, reinterpret_cast<LPARAM>(&item));
}

void TListItem::PushSubItems() {
  TCustomListView* view = ListView();
  const int index = Index();
  if (!view->HandleAllocated() || index < 0) return;
  const int count = sub_items_->Count();
  // Texts past the new count are emptied in the window.
  for (int i = 0; i < std::max(count, pushed_sub_items_); ++i) {
    const std::string text = i < count ? sub_items_->Get(i) : std::string();
    LVITEM item;
    item.iSubItem = i + 1;
    item.pszText = const_cast<char*>(text.c_str());
    SendMessage(view->WindowHandle(), LVM_SETITEMTEXT, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
  }
  pushed_sub_items_ = count;
}

void TListItem::SetCaption(const std::string& caption) {
  caption_ = caption;
  PushItem();
}

void TListItem::SetImageIndex(int index) {
  image_index_ = index;
  PushItem();
}

void TListItem::SetOverlayIndex(int index) {
  overlay_index_ = index;
  PushItem();
}

void TListItem::SetStateIndex(int index) {
  state_index_ = index;
  PushItem();
}

bool TListItem::WindowState(UINT bit, bool kept) const {
  TCustomListView* view = ListView();
  const int index = Index();
  if (!view->HandleAllocated() || index < 0) return kept;
  return SendMessage(view->WindowHandle(), LVM_GETITEMSTATE, static_cast<WPARAM>(index), bit) != 0;
}

void TListItem::SetWindowState(UINT bit, bool is_set) {
  TCustomListView* view = ListView();
  const int index = Index();
  if (!view->HandleAllocated() || index < 0) return;
  LVITEM item;
  item.state = is_set ? bit : 0;
  item.stateMask = bit;
  SendMessage(view->WindowHandle(), LVM_SETITEMSTATE, static_cast<WPARAM>(index), reinterpret_cast<LPARAM>(&item));
}

bool TListItem::Selected() const { return WindowState(LVIS_SELECTED, is_selected_); }

bool TListItem::Focused() const { return WindowState(LVIS_FOCUSED, is_focused_); }

void TListItem::SetSelected(bool is_selected) {
  is_selected_ = is_selected;
  SetWindowState(LVIS_SELECTED, is_selected);
}

void TListItem::SetFocused(bool is_focused) {
  is_focused_ = is_focused;
  SetWindowState(LVIS_FOCUSED, is_focused);
}

void TListItem::Delete() { owner_->Delete(Index()); }

// ---- TListItems --------------------------------------------------------------------------------

TListItems::TListItems(TCustomListView* owner) : owner_(owner) {}

TListItems::~TListItems() = default;

void TListItems::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) RaiseRes<EListError>(SListIndexError, {index});
}

TListItem* TListItems::Item(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)].get();
}

int TListItems::IndexOf(const TListItem* item) const {
  for (size_t i = 0; i < items_.size(); ++i) {
    if (items_[i].get() == item) return static_cast<int>(i);
  }
  return -1;
}

TListItem* TListItems::Insert(int index) {
  if (index < 0 || index > Count()) RaiseRes<EListError>(SListIndexError, {index});
  std::unique_ptr<TListItem> item(owner_->CreateListItem());
  TListItem* made = item.get();
  items_.insert(items_.begin() + index, std::move(item));
  if (owner_->HandleAllocated()) owner_->InsertItemInWindow(index, made);
  return made;
}

void TListItems::Delete(int index) {
  CheckIndex(index);
  TListItem* item = items_[static_cast<size_t>(index)].get();
  owner_->Delete(item);
  // OnDeletion may have changed the list: the item is looked up again.
  index = IndexOf(item);
  if (index < 0) return;
  if (owner_->HandleAllocated()) SendMessage(owner_->WindowHandle(), LVM_DELETEITEM, static_cast<WPARAM>(index), 0);
  items_.erase(items_.begin() + index);
}

void TListItems::Clear() {
  BeginUpdate();
  while (!items_.empty()) Delete(Count() - 1);
  EndUpdate();
}

void TListItems::BeginUpdate() {
  if (update_count_++ == 0 && owner_->HandleAllocated()) SendMessage(owner_->WindowHandle(), WM_SETREDRAW, FALSE, 0);
}

void TListItems::EndUpdate() {
  if (update_count_ == 0 || --update_count_ > 0 || !owner_->HandleAllocated()) return;
  SendMessage(owner_->WindowHandle(), WM_SETREDRAW, TRUE, 0);
  owner_->Invalidate();
}

// ---- TCustomListView ---------------------------------------------------------------------------

TCustomListView::TCustomListView(TComponent* owner)
    : TWinControl(owner),
      columns_(std::make_unique<TListColumns>(this)),
      items_(std::make_unique<TListItems>(this)) {
  control_style_ = {csClickEvents, csDoubleClicks};
  SetBounds(0, 0, 250, 150);
  SetTabStop(true);
  SetParentColor(false);
  SetColor(clWindow);
  for (TChangeLink* link : {&small_link_, &large_link_, &state_link_}) {
    link->OnChange = [this](TObject* sender) { ImagesChanged(static_cast<TCustomImageList*>(sender)); };
  }
}

TCustomListView::~TCustomListView() {
  // The window goes while the items its lParams name still exist.
  DestroyHandle();
}

TListItem* TCustomListView::CreateListItem() { return new TListItem(items_.get()); }

void TCustomListView::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  CreateSubClass(params, WC_LISTVIEW);
  params.Style |= LVS_REPORT | LVS_SHAREIMAGELISTS | WS_VSCROLL | WS_HSCROLL;
  if (!is_multi_select_) params.Style |= LVS_SINGLESEL;
  if (!is_column_click_) params.Style |= LVS_NOSORTHEADER;
  if (!is_show_column_headers_) params.Style |= LVS_NOCOLUMNHEADER;
  params.ExStyle |= WS_EX_CLIENTEDGE;
}

void TCustomListView::CreateWnd() {
  TWinControl::CreateWnd();
  HWND hwnd = WindowHandle();
  const std::pair<TCustomImageList*, WPARAM> lists[] = {
      {small_images_, LVSIL_SMALL}, {large_images_, LVSIL_NORMAL}, {state_images_, LVSIL_STATE}};
  for (const auto& [images, which] : lists) {
    if (images != nullptr) SendMessage(hwnd, LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images->Handle()));
  }
  UpdateColumns();
  for (int i = 0; i < items_->Count(); ++i) InsertItemInWindow(i, items_->Item(i));
}

void TCustomListView::SaveWindowState() {
  HWND hwnd = WindowHandle();
  for (int i = 0; i < items_->Count(); ++i) {
    TListItem* item = items_->Item(i);
    const auto state = static_cast<UINT>(SendMessage(hwnd, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED | LVIS_FOCUSED));
    item->is_selected_ = (state & LVIS_SELECTED) != 0;
    item->is_focused_ = (state & LVIS_FOCUSED) != 0;
  }
}

void TCustomListView::InsertItemInWindow(int index, TListItem* item) {
  LVITEM row;
  row.mask = LVIF_TEXT | LVIF_IMAGE | LVIF_PARAM | LVIF_STATE;
  row.iItem = index;
  row.pszText = const_cast<char*>(item->caption_.c_str());
  row.iImage = item->image_index_;
  row.lParam = reinterpret_cast<LPARAM>(item);
  row.state = item->StateBits();
  row.stateMask = LVIS_OVERLAYMASK | LVIS_STATEIMAGEMASK | LVIS_SELECTED | LVIS_FOCUSED;
  if (SendMessage(WindowHandle(), LVM_INSERTITEM, 0, reinterpret_cast<LPARAM>(&row)) < 0) {
    throw EOutOfResources("Cannot insert a list view item");
  }
  item->pushed_sub_items_ = 0;
  item->PushSubItems();
}

void TCustomListView::UpdateColumns() {
  if (!HandleAllocated()) return;
  HWND hwnd = WindowHandle();
  // The last first, so the captions stay and no sub-item text moves.
  LVCOLUMN probe;
  int count = 0;
  while (SendMessage(hwnd, LVM_GETCOLUMN, static_cast<WPARAM>(count), reinterpret_cast<LPARAM>(&probe)) != FALSE) ++count;
  while (count > 0) SendMessage(hwnd, LVM_DELETECOLUMN, static_cast<WPARAM>(--count), 0);
  for (int i = 0; i < columns_->Count(); ++i) {
    const TListColumn* column = columns_->Items(i);
    LVCOLUMN made;
    made.mask = LVCF_TEXT | LVCF_WIDTH | LVCF_FMT;
    made.pszText = const_cast<char*>(column->Caption().c_str());
    made.cx = column->Width();
    made.fmt = FormatOf(column->Alignment());
    SendMessage(hwnd, LVM_INSERTCOLUMN, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(&made));
  }
  // The window dropped the sub-item texts with the columns.
  for (int i = 0; i < items_->Count(); ++i) {
    TListItem* item = items_->Item(i);
    item->pushed_sub_items_ = 0;
    item->PushSubItems();
  }
}

void TCustomListView::SetMultiSelect(bool is_multi_select) {
  if (is_multi_select == is_multi_select_) return;
  is_multi_select_ = is_multi_select;
  RecreateWnd();
}

void TCustomListView::SetColumnClick(bool is_column_click) {
  if (is_column_click == is_column_click_) return;
  is_column_click_ = is_column_click;
  RecreateWnd();
}

void TCustomListView::SetShowColumnHeaders(bool is_shown) {
  if (is_shown == is_show_column_headers_) return;
  is_show_column_headers_ = is_shown;
  RecreateWnd();
}

void TCustomListView::SetImages(TCustomImageList*& field, TCustomImageList* images, WPARAM which) {
  if (images == field) return;
  TChangeLink& link = which == LVSIL_SMALL ? small_link_ : which == LVSIL_NORMAL ? large_link_ : state_link_;
  if (field != nullptr) {
    field->UnRegisterChanges(&link);
    field->RemoveFreeNotification(this);
  }
  field = images;
  if (images != nullptr) {
    images->RegisterChanges(&link);
    images->FreeNotification(this);
  }
  if (HandleAllocated()) {
    SendMessage(WindowHandle(), LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images != nullptr ? images->Handle() : nullptr));
  }
}

void TCustomListView::SetSmallImages(TCustomImageList* images) { SetImages(small_images_, images, LVSIL_SMALL); }
void TCustomListView::SetLargeImages(TCustomImageList* images) { SetImages(large_images_, images, LVSIL_NORMAL); }
void TCustomListView::SetStateImages(TCustomImageList* images) { SetImages(state_images_, images, LVSIL_STATE); }

void TCustomListView::ImagesChanged(TCustomImageList* images) {
  // A list may have taken another handle: the window is told it again.
  if (!HandleAllocated() || images == nullptr) return;
  const WPARAM which = images == small_images_ ? LVSIL_SMALL : images == large_images_ ? LVSIL_NORMAL : LVSIL_STATE;
  SendMessage(WindowHandle(), LVM_SETIMAGELIST, which, reinterpret_cast<LPARAM>(images->Handle()));
  Invalidate();
}

void TCustomListView::Notification(TComponent* component, TOperation operation) {
  TWinControl::Notification(component, operation);
  if (operation != opRemove) return;
  const std::pair<TCustomImageList**, WPARAM> lists[] = {
      {&small_images_, LVSIL_SMALL}, {&large_images_, LVSIL_NORMAL}, {&state_images_, LVSIL_STATE}};
  for (const auto& [field, which] : lists) {
    if (component != *field) continue;
    *field = nullptr;
    if (HandleAllocated()) SendMessage(WindowHandle(), LVM_SETIMAGELIST, which, 0);
  }
}

TListItem* TCustomListView::Selected() const {
  for (int i = 0; i < items_->Count(); ++i) {
    if (items_->Item(i)->Selected()) return items_->Item(i);
  }
  return nullptr;
}

void TCustomListView::SetSelected(TListItem* item) {
  for (int i = 0; i < items_->Count(); ++i) {
    if (items_->Item(i) != item) items_->Item(i)->SetSelected(false);
  }
  if (item != nullptr) item->SetSelected(true);
}

TListItem* TCustomListView::ItemFocused() const {
  for (int i = 0; i < items_->Count(); ++i) {
    if (items_->Item(i)->Focused()) return items_->Item(i);
  }
  return nullptr;
}

void TCustomListView::SetItemFocused(TListItem* item) {
  if (item != nullptr) {
    item->SetFocused(true);
    return;
  }
  if (TListItem* focused = ItemFocused()) focused->SetFocused(false);
}

int TCustomListView::SelCount() const {
  int count = 0;
  for (int i = 0; i < items_->Count(); ++i) count += items_->Item(i)->Selected() ? 1 : 0;
  return count;
}

TListItem* TCustomListView::GetItemAt(int x, int y) {
  if (!HandleAllocated()) return nullptr;
  LVHITTESTINFO hit;
  hit.pt = POINT{x, y};
  const LRESULT index = SendMessage(WindowHandle(), LVM_HITTEST, 0, reinterpret_cast<LPARAM>(&hit));
  return index >= 0 && index < items_->Count() ? items_->Item(static_cast<int>(index)) : nullptr;
}

int TCustomListView::CompareWithEvent(LPARAM item1, LPARAM item2, LPARAM view_param) {
  auto* view = reinterpret_cast<TCustomListView*>(view_param);
  int compare = 0;
  if (view->OnCompare) {
    view->OnCompare(view, reinterpret_cast<TListItem*>(item1), reinterpret_cast<TListItem*>(item2), view->sort_data_,
                    compare);
  }
  return compare;
}

bool TCustomListView::CustomSort(TLVCompare compare, LPARAM data) {
  if (!HandleAllocated() || (compare == nullptr && !OnCompare)) return false;
  HWND hwnd = WindowHandle();
  if (compare != nullptr) {
    SendMessage(hwnd, LVM_SORTITEMS, static_cast<WPARAM>(data), reinterpret_cast<LPARAM>(compare));
  } else {
    const LPARAM saved = std::exchange(sort_data_, data);
    struct Restore {
      LPARAM& field;
      LPARAM value;
      ~Restore() { field = value; }
    } restore{sort_data_, saved};
    // The view itself travels as the sort value; CompareWithEvent hands OnCompare CustomSort's.
    SendMessage(hwnd, LVM_SORTITEMS, reinterpret_cast<WPARAM>(this), reinterpret_cast<LPARAM>(&CompareWithEvent));
  }
  TakeWindowOrder();
  return true;
}

void TCustomListView::TakeWindowOrder() {
  HWND hwnd = WindowHandle();
  std::vector<std::unique_ptr<TListItem>>& owned = items_->items_;
  std::vector<std::unique_ptr<TListItem>> ordered;
  const int count = static_cast<int>(owned.size());
  ordered.reserve(owned.size());
  for (int i = 0; i < count; ++i) {
    LVITEM row;
    row.mask = LVIF_PARAM;
    row.iItem = i;
    if (!SendMessage(hwnd, LVM_GETITEM, 0, reinterpret_cast<LPARAM>(&row))) break;
    auto* wanted = reinterpret_cast<TListItem*>(row.lParam);
    const auto found = std::find_if(owned.begin(), owned.end(), [wanted](const auto& item) { return item.get() == wanted; });
    if (found == owned.end()) break;
    ordered.push_back(std::move(*found));
    owned.erase(found);
  }
  // Anything the window did not name keeps its place after the rest.
  for (auto& rest : owned) ordered.push_back(std::move(rest));
  owned = std::move(ordered);
}

void TCustomListView::ColClick(TListColumn* column) {
  if (OnColumnClick) OnColumnClick(this, column);
}

void TCustomListView::Delete(TListItem* item) {
  if (OnDeletion) OnDeletion(this, item);
}

void TCustomListView::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case CN_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(msg.LParam);
      if (header != nullptr && header->code == LVN_COLUMNCLICK) {
        const int column = reinterpret_cast<const NMLISTVIEW*>(msg.LParam)->iSubItem;
        if (column >= 0 && column < columns_->Count()) ColClick(columns_->Items(column));
      }
      msg.Result = 0;
      return;
    }
    case CN_CTLCOLORLISTBOX:
      msg.Result = ControlColor(reinterpret_cast<HDC>(msg.WParam));
      return;
    default:
      break;
  }
  TWinControl::Dispatch(msg);
}

}  // namespace plat
