// Common controls of the class library: TTrackBar on the trackbar window
// class, and TCustomListView on the report list view. Their settings and
// items are kept in the control as well as in the window, so they survive
// RecreateWnd and can be set before the window exists.
#ifndef PLAT_FORMS_COMCTRLS_H_
#define PLAT_FORMS_COMCTRLS_H_

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "plat/forms/collection.h"
#include "plat/forms/controls.h"
#include "plat/forms/imglist.h"
#include "plat/forms/stdctrls.h"
#include "plat/forms/strings.h"

namespace plat {

enum class TTrackBarOrientation { trHorizontal, trVertical };
using enum TTrackBarOrientation;
enum class TTickMark { tmBottomRight, tmTopLeft, tmBoth };
using enum TTickMark;
enum class TTickStyle { tsNone, tsAuto, tsManual };
using enum TTickStyle;

class TTrackBar : public TWinControl {
 public:
  explicit TTrackBar(TComponent* owner);

  // Min never exceeds Max: a value that would cross the other end raises
  // EInvalidOperation and changes nothing. Position is clamped to the range,
  // also when the range moves under it.
  int Min() const { return min_; }
  void SetMin(int min) { SetParams(position_, min, max_); }
  int Max() const { return max_; }
  void SetMax(int max) { SetParams(position_, min_, max); }
  int Position();
  void SetPosition(int position) { SetParams(position, min_, max_); }
  // A tick every Frequency positions (TickStyle tsAuto); at least 1.
  int Frequency() const { return frequency_; }
  void SetFrequency(int frequency);
  // The step of Page Up/Down and of a click on the channel; at least 1.
  int PageSize() const { return page_size_; }
  void SetPageSize(int size);
  // The step of the arrow keys; at least 1.
  int LineSize() const { return line_size_; }
  void SetLineSize(int size);
  // Changing it swaps Width and Height (outside loading).
  TTrackBarOrientation Orientation() const { return orientation_; }
  void SetOrientation(TTrackBarOrientation orientation);
  TTickMark TickMarks() const { return tick_marks_; }
  void SetTickMarks(TTickMark marks);
  TTickStyle TickStyle() const { return tick_style_; }
  void SetTickStyle(TTickStyle style);
  // A tick at `value` (TickStyle tsManual); a value outside the range is ignored.
  void SetTick(int value);

  // Fires whenever Position changes, from code or from the user.
  TNotifyEvent OnChange;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& msg) override;
  void SaveWindowState() override;
  virtual void Changed();

 private:
  void SendRange(BOOL redraw);
  void SetParams(int position, int min, int max);

  int min_ = 0;
  int max_ = 10;
  int position_ = 0;
  int frequency_ = 1;
  int page_size_ = 2;
  int line_size_ = 1;
  TTrackBarOrientation orientation_ = trHorizontal;
  TTickMark tick_marks_ = tmBottomRight;
  TTickStyle tick_style_ = tsAuto;
};

// ---- The list view ------------------------------------------------------------------------------

class TCustomListView;
class TListItems;

// One column: its caption, width in pixels and the alignment of its sub-item texts.
class TListColumn : public TCollectionItem {
 public:
  explicit TListColumn(TCollection* collection);
  void Assign(const TPersistent* source) override;
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  int Width() const { return width_; }
  void SetWidth(int width);
  TAlignment Alignment() const { return alignment_; }
  void SetAlignment(TAlignment alignment);

 private:
  std::string caption_;
  int width_ = 50;
  TAlignment alignment_ = taLeftJustify;
};

class TListColumns : public TCollection {
 public:
  explicit TListColumns(TCustomListView* owner);
  TCustomListView* Owner() const { return owner_; }
  TListColumn* Add() { return static_cast<TListColumn*>(TCollection::Add()); }
  // Raises EListError for an index out of range.
  TListColumn* Items(int index) const { return static_cast<TListColumn*>(TCollection::Items(index)); }

 protected:
  void Update(TCollectionItem* item) override;

 private:
  TCustomListView* owner_;
};

// One row: the caption, the sub-item texts under the second column on, the
// image indexes (-1 or 0 for none as the window has it) and the caller's
// data. Selected and Focused are the window's, kept here while there is none.
class TListItem : public TPersistent {
 public:
  explicit TListItem(TListItems* owner);
  ~TListItem() override;
  TListItems* Owner() const { return owner_; }
  TCustomListView* ListView() const;
  // The row's place in the list.
  int Index() const;

  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  TStrings* SubItems() const { return sub_items_.get(); }
  void SetSubItems(const TStrings* sub_items) { sub_items_->Assign(sub_items); }
  // In the small (and large) image list; -1 none.
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  // The overlay's 1-based index (0 none), kept in the window's state.
  int OverlayIndex() const { return overlay_index_; }
  void SetOverlayIndex(int index);
  // In the state image list; -1 none.
  int StateIndex() const { return state_index_; }
  void SetStateIndex(int index);
  void* Data() const { return data_; }
  void SetData(void* data) { data_ = data; }
  bool Selected() const;
  void SetSelected(bool is_selected);
  bool Focused() const;
  void SetFocused(bool is_focused);
  // Removes the row (OnDeletion first) and frees this item.
  void Delete();

 private:
  friend class TCustomListView;
  friend class TListItems;
  // The window's state bits of the image indexes and the kept states.
  UINT StateBits() const;
  // Tells the window of this item's caption, images and states / texts.
  void PushItem();
  void PushSubItems();
  // A state bit of the window's item; `kept` while there is no window.
  bool WindowState(UINT bit, bool kept) const;
  void SetWindowState(UINT bit, bool is_set);

  TListItems* owner_;
  std::string caption_;
  std::unique_ptr<TStringList> sub_items_;
  int image_index_ = -1;
  int overlay_index_ = 0;
  int state_index_ = -1;
  void* data_ = nullptr;
  bool is_selected_ = false;
  bool is_focused_ = false;
  int pushed_sub_items_ = 0;  // sub-item texts the window holds
};

// The rows, in the order the view shows them. An index outside the list
// raises EListError and changes nothing.
class TListItems : public TPersistent {
 public:
  explicit TListItems(TCustomListView* owner);
  ~TListItems() override;
  TCustomListView* Owner() const { return owner_; }
  int Count() const { return static_cast<int>(items_.size()); }
  TListItem* Item(int index) const;
  // A new row at the end / before `index` (Count appends).
  TListItem* Add() { return Insert(Count()); }
  TListItem* Insert(int index);
  // OnDeletion, then the row goes and its item is freed.
  void Delete(int index);
  void Clear();
  // -1 when the item is not in this list.
  int IndexOf(const TListItem* item) const;
  // Brackets many changes into one repaint.
  void BeginUpdate();
  void EndUpdate();

 private:
  friend class TCustomListView;
  void CheckIndex(int index) const;

  TCustomListView* owner_;
  std::vector<std::unique_ptr<TListItem>> items_;
  int update_count_ = 0;
};

using TLVDeletedEvent = std::function<void(TObject* sender, TListItem* item)>;
using TLVColumnClickEvent = std::function<void(TObject* sender, TListColumn* column)>;
// Orders two items: `compare` < 0, 0 or > 0; `data` is CustomSort's.
using TLVCompareEvent = std::function<void(TObject* sender, TListItem* item1, TListItem* item2, LPARAM data, int& compare)>;
// A sort function of CustomSort: the first two values are TListItem pointers.
using TLVCompare = int (*)(LPARAM item1, LPARAM item2, LPARAM data);

// The report list view. Every view style is shown as a report; label
// editing is never offered (ReadOnly is kept for the callers that set it).
class TCustomListView : public TWinControl {
 public:
  explicit TCustomListView(TComponent* owner);
  ~TCustomListView() override;

  TListColumns* Columns() const { return columns_.get(); }
  void SetColumns(const TListColumns* columns) { columns_->Assign(columns); }
  TListItems* Items() const { return items_.get(); }
  bool ReadOnly() const { return is_read_only_; }
  void SetReadOnly(bool is_read_only) { is_read_only_ = is_read_only; }
  // More than one row may be selected.
  bool MultiSelect() const { return is_multi_select_; }
  void SetMultiSelect(bool is_multi_select);
  // Clicks on the column captions are reported (OnColumnClick).
  bool ColumnClick() const { return is_column_click_; }
  void SetColumnClick(bool is_column_click);
  bool ShowColumnHeaders() const { return is_show_column_headers_; }
  void SetShowColumnHeaders(bool is_shown);
  // The image lists (not owned; cleared when freed). The rows show the
  // small images; the large ones are kept for the callers.
  TCustomImageList* SmallImages() const { return small_images_; }
  void SetSmallImages(TCustomImageList* images);
  TCustomImageList* LargeImages() const { return large_images_; }
  void SetLargeImages(TCustomImageList* images);
  TCustomImageList* StateImages() const { return state_images_; }
  void SetStateImages(TCustomImageList* images);

  // The first selected row / the focused row; null when none.
  TListItem* Selected() const;
  void SetSelected(TListItem* item);
  TListItem* ItemFocused() const;
  void SetItemFocused(TListItem* item);
  int SelCount() const;
  // The row at a client point; null when none.
  TListItem* GetItemAt(int x, int y);
  // Orders the rows by `compare`, or by OnCompare when it is null; false
  // (nothing done) without a window or a comparison. Rows that compare
  // equal keep their order.
  bool CustomSort(TLVCompare compare, LPARAM data);

  TLVColumnClickEvent OnColumnClick;
  TLVCompareEvent OnCompare;
  TLVDeletedEvent OnDeletion;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& msg) override;
  void SaveWindowState() override;
  void Notification(TComponent* component, TOperation operation) override;
  // Makes the item of a new row; a subclass gives its own item class.
  virtual TListItem* CreateListItem();
  virtual void ColClick(TListColumn* column);
  // Before a row goes: OnDeletion.
  virtual void Delete(TListItem* item);

 private:
  friend class TListColumns;
  friend class TListItem;
  friend class TListItems;
  // The window's columns rebuilt from Columns.
  void UpdateColumns();
  void InsertItemInWindow(int index, TListItem* item);
  void SetImages(TCustomImageList*& field, TCustomImageList* images, WPARAM which);
  void ImagesChanged(TCustomImageList* images);
  // The window's order of the items taken as the list's.
  void TakeWindowOrder();
  static int CompareWithEvent(LPARAM item1, LPARAM item2, LPARAM view);

  std::unique_ptr<TListColumns> columns_;
  std::unique_ptr<TListItems> items_;
  TCustomImageList* small_images_ = nullptr;
  TCustomImageList* large_images_ = nullptr;
  TCustomImageList* state_images_ = nullptr;
  TChangeLink small_link_;
  TChangeLink large_link_;
  TChangeLink state_link_;
  bool is_read_only_ = false;
  bool is_multi_select_ = false;
  bool is_column_click_ = true;
  bool is_show_column_headers_ = true;
  LPARAM sort_data_ = 0;  // CustomSort's value while OnCompare orders the rows
};

class TListView : public TCustomListView {
 public:
  using TCustomListView::TCustomListView;
};

}  // namespace plat

#endif  // PLAT_FORMS_COMCTRLS_H_
