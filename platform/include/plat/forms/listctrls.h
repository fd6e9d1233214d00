// List controls of the class library on the window system's LISTBOX and
// COMBOBOX classes. Items() is a TStrings over the window's own list (a
// saved list while there is no window); an index outside the list raises
// EStringListError (items) or EListError (ItemIndex) and changes nothing.
#ifndef PLAT_FORMS_LISTCTRLS_H_
#define PLAT_FORMS_LISTCTRLS_H_

#include <functional>
#include <memory>
#include <string>

#include "plat/forms/controls.h"
#include "plat/forms/forms.h"
#include "plat/forms/strings.h"

namespace plat {

class TCustomListControl;
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;

// The messages one kind of list window answers.
struct TListMessages {
  UINT add;
  UINT insert;
  UINT remove;
  UINT reset;
  UINT count;
  UINT get_text;
  UINT get_text_length;
  UINT get_item_data;
  UINT set_item_data;
  UINT set_current;
  UINT get_current;
};

// The state of an owner-drawn item: value n is bit n of DRAWITEMSTRUCT's
// itemState (ODS_*), so odComboBoxEdit is ODS_COMBOBOXEDIT.
enum class TOwnerDrawStateItem {
  odSelected,
  odGrayed,
  odDisabled,
  odChecked,
  odFocused,
  odDefault,
  odHotLight,
  odInactive,
  odNoAccel,
  odNoFocusRect,
  odReserved1,
  odReserved2,
  odComboBoxEdit,
};
using enum TOwnerDrawStateItem;
using TOwnerDrawState = TSet<TOwnerDrawStateItem>;

using TDrawItemEvent = std::function<void(TObject* control, int index, const RECT& rect, TOwnerDrawState state)>;
using TMeasureItemEvent = std::function<void(TObject* control, int index, int& height)>;

class TListControlItems : public TStrings {
 public:
  explicit TListControlItems(TCustomListControl* control) : control_(control) {}
  int Count() const override;
  std::string Get(int index) const override;
  void Put(int index, const std::string& text) override;
  TObject* GetObject(int index) const override;
  void PutObject(int index, TObject* object) override;
  void Insert(int index, const std::string& text) override;
  void Delete(int index) override;
  void Clear() override;
  int Add(const std::string& text) override;

 protected:
  void SetUpdateState(bool updating) override;

 private:
  void CheckIndex(int index) const;
  TCustomListControl* control_;
};

class TCustomListControl : public TWinControl {
 public:
  ~TCustomListControl() override;
  TStrings* Items() const { return items_.get(); }
  void SetItems(const TStrings* items) { items_->Assign(items); }
  // -1 for no selection. Raises EListError outside -1..Count-1.
  int ItemIndex();
  void SetItemIndex(int index);
  bool Sorted() const { return is_sorted_; }
  void SetSorted(bool is_sorted);
  void Clear() { items_->Clear(); }
  // The canvas owner-drawn items are painted on, valid inside DrawItem.
  TCanvas* Canvas() const { return canvas_.get(); }

  // Owner draw: what DrawItem and MeasureItem do unless a subclass overrides them.
  TDrawItemEvent OnDrawItem;
  TMeasureItemEvent OnMeasureItem;

 protected:
  TCustomListControl(TComponent* owner, const TListMessages& messages);
  void CreateWnd() override;
  void Dispatch(TMessage& msg) override;
  void SaveWindowState() override;
  // The sort style bit of the window class.
  virtual DWORD SortStyle() const = 0;
  // Owner draw, for a window with an owner-draw style (the owner-draw
  // styles, or a subclass's CreateParams): item `index` (-1 for an empty
  // field) into `rect` on Canvas(), which holds Font and Color, or the
  // highlight colours for a selected item. The base fires OnDrawItem, else
  // fills the rectangle and writes the item's text.
  virtual void DrawItem(int index, const RECT& rect, TOwnerDrawState state);
  // The height of item `index` (-1: a combo box's selection field),
  // ItemHeight when asked; the base fires OnMeasureItem.
  virtual void MeasureItem(int index, int& height);
  // Whether the window draws its items through DrawItem.
  virtual bool IsOwnerDrawn() = 0;
  // The height an item has unless MeasureItem says otherwise.
  virtual int DefaultItemHeight() const = 0;

 private:
  friend class TListControlItems;
  void DrawItemMessage(const DRAWITEMSTRUCT& draw);
  void MeasureItemMessage(MEASUREITEMSTRUCT& measure);

  std::unique_ptr<TControlCanvas> canvas_;
  const TListMessages& messages_;
  std::unique_ptr<TListControlItems> items_;
  TStringList saved_;     // the items while there is no window
  int saved_index_ = -1;
  bool is_sorted_ = false;
};

enum class TListBoxStyle { lbStandard, lbOwnerDrawFixed, lbOwnerDrawVariable };
using enum TListBoxStyle;

class TCustomListBox : public TCustomListControl {
 public:
  explicit TCustomListBox(TComponent* owner);
  TListBoxStyle Style() const { return style_; }
  void SetStyle(TListBoxStyle style);
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  // Columns of a multi-column list (LBS_MULTICOLUMN); 0 for one column.
  // The window keeps the style; it lays its items out in one column.
  int Columns() const { return columns_; }
  void SetColumns(int columns);
  // Whether the window's height is cut to whole items (without
  // LBS_NOINTEGRALHEIGHT).
  bool IntegralHeight() const { return is_integral_height_; }
  void SetIntegralHeight(bool is_integral_height);
  // bsSingle: a sunken client edge; bsNone: none.
  TBorderStyle BorderStyle() const { return border_style_; }
  void SetBorderStyle(TBorderStyle style);
  int TopIndex();
  void SetTopIndex(int index);
  // The item at a client point, -1 when none (or past the last with `exists`).
  int ItemAtPos(POINT point, bool exists);
  RECT ItemRect(int index);

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& msg) override;
  DWORD SortStyle() const override;
  bool IsOwnerDrawn() override;
  int DefaultItemHeight() const override { return item_height_; }

 private:
  TListBoxStyle style_ = lbStandard;
  int item_height_ = 16;
  int columns_ = 0;
  bool is_integral_height_ = false;
  TBorderStyle border_style_ = bsSingle;
};

class TListBox : public TCustomListBox {
 public:
  using TCustomListBox::TCustomListBox;
};

enum class TComboBoxStyle { csDropDown, csSimple, csDropDownList, csOwnerDrawFixed, csOwnerDrawVariable };
using enum TComboBoxStyle;

class TCustomComboBox : public TCustomListControl {
 public:
  explicit TCustomComboBox(TComponent* owner);
  ~TCustomComboBox() override;
  TComboBoxStyle Style() const { return style_; }
  void SetStyle(TComboBoxStyle style);
  bool DroppedDown();
  void SetDroppedDown(bool is_dropped);
  // The rows the dropped list shows before it needs a scroll bar: a list of
  // fewer items drops as high as its items.
  int DropDownCount() const { return drop_down_count_; }
  void SetDropDownCount(int count);
  int DroppedWidth();
  void SetDroppedWidth(int width);
  int ItemHeight() const { return item_height_; }
  void SetItemHeight(int height);
  int MaxLength() const { return max_length_; }
  void SetMaxLength(int length);

  TNotifyEvent OnChange;
  TNotifyEvent OnDropDown;
  TNotifyEvent OnCloseUp;
  TNotifyEvent OnSelect;

 protected:
  void CreateParams(TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(TMessage& msg) override;
  DWORD SortStyle() const override;
  virtual void Change();
  virtual void DropDown();
  virtual void Select();
  // CBS_OWNERDRAWFIXED or CBS_OWNERDRAWVARIABLE.
  bool IsOwnerDrawn() override;
  int DefaultItemHeight() const override { return item_height_; }

 private:
  TComboBoxStyle style_ = csDropDown;
  int drop_down_count_ = 8;
  int item_height_ = 16;
  int max_length_ = 0;
  int dropped_width_ = 0;
};

class TComboBox : public TCustomComboBox {
 public:
  using TCustomComboBox::TCustomComboBox;
};

}  // namespace plat

#endif  // PLAT_FORMS_LISTCTRLS_H_
