// TMultiColComboBox: a combo box whose items are comma-text lines drawn as
// side-by-side columns (TCBColumn: width, colour, font, alignment). The
// target column's field is what the native list holds and the edit part
// shows; the full lines are kept beside the native list, in step with it,
// and reading an item gives its full line back.
#ifndef COMPONENTS_MULTI_COL_COMBO_BOX_H_
#define COMPONENTS_MULTI_COL_COMBO_BOX_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/forms/collection.h"
#include "plat/forms/listctrls.h"
#include "plat/forms/stdctrls.h"

namespace components {

class TMultiColComboBox;

// One column. Its colour and font follow the combo box's while ParentColor
// and ParentFont are set; setting either of its own clears the flag.
class TCBColumn : public plat::TCollectionItem {
 public:
  explicit TCBColumn(plat::TCollection* collection);
  ~TCBColumn() override;
  // From another column: every property through its setter.
  void Assign(const plat::TPersistent* source) override;

  // Pixels.
  int Width() const { return width_; }
  void SetWidth(int width);
  plat::TColor Color() const { return color_; }
  void SetColor(plat::TColor color);
  plat::TAlignment Alignment() const { return alignment_; }
  void SetAlignment(plat::TAlignment alignment);
  plat::TFont* Font() const { return font_.get(); }
  void SetFont(const plat::TFont* font) { font_->Assign(font); }
  bool ParentColor() const { return is_parent_color_; }
  // True takes the combo box's colour at once.
  void SetParentColor(bool is_parent_color);
  bool ParentFont() const { return is_parent_font_; }
  // True takes the combo box's font at once.
  void SetParentFont(bool is_parent_font);

  // Draws `text` in `cell` of the combo box's canvas: in the selection
  // colours when selected, else on the column's colour.
  void DrawColumn(TMultiColComboBox* combo, plat::RECT cell, bool is_selected, const std::string& text);

 private:
  friend class TMultiColComboBox;
  TMultiColComboBox* Combo() const;
  // The combo box's colour or font, when the column follows it.
  void TakeParentColor();
  void TakeParentFont();

  int width_ = 60;
  plat::TColor color_ = plat::clWindow;
  plat::TAlignment alignment_ = plat::taLeftJustify;
  std::unique_ptr<plat::TFont> font_;
  bool is_parent_color_ = true;
  bool is_parent_font_ = true;
  bool is_taking_parent_font_ = false;
};

class TCBColumns : public plat::TCollection {
 public:
  explicit TCBColumns(TMultiColComboBox* combo);
  TMultiColComboBox* Combo() const { return combo_; }
  TCBColumn* Add() { return static_cast<TCBColumn*>(TCollection::Add()); }
  // Raises EListError for an index out of range.
  TCBColumn* Items(int index) const { return static_cast<TCBColumn*>(TCollection::Items(index)); }
  void SetItems(int index, const TCBColumn* column) { Items(index)->Assign(column); }

 protected:
  void Update(plat::TCollectionItem* item) override;

 private:
  TMultiColComboBox* combo_;
};

class TMultiColComboBox : public plat::TCustomComboBox {
 public:
  explicit TMultiColComboBox(plat::TComponent* owner);
  ~TMultiColComboBox() override;

  // True: the editable drop-down style; false: the drop-down list.
  bool CanEdit() const { return Style() == plat::csDropDown; }
  void SetCanEdit(bool can_edit) { SetStyle(can_edit ? plat::csDropDown : plat::csDropDownList); }
  TCBColumns* Columns() const { return columns_.get(); }
  void SetColumns(const TCBColumns* columns) { columns_->Assign(columns); }
  // The field shown in the edit part and kept in the native list (from 0).
  uint8_t TargetColumn() const { return target_column_; }
  void SetTargetColumn(uint8_t column);
  // Text inset from the aligned side of every cell, in pixels.
  int Indent() const { return indent_; }
  void SetIndent(int indent);

  // Field `column` of full line `line`; empty for a line or field that does not exist.
  std::string GetColumnText(int line, int column);
  // The edit part's text when it can be edited and was, else the target
  // field of the current item.
  std::string GetSelectedText();

 protected:
  void CreateParams(plat::TCreateParams& params) override;
  void CreateWnd() override;
  void Dispatch(plat::TMessage& msg) override;
  // Opens the list as wide as all the columns together.
  void DropDown() override;
  void DrawItem(int index, const plat::RECT& rect, plat::TOwnerDrawState state) override;

 private:
  // The full line of an item (the saved items while there is no window).
  std::string FullLine(int index);
  // Whether `index` names a line, by the native list and the full lines both.
  bool IsLine(plat::WPARAM index);
  void AddLine(plat::TMessage& msg);
  void DeleteLine(plat::TMessage& msg);
  void CopyLine(plat::TMessage& msg);

  std::unique_ptr<TCBColumns> columns_;
  uint8_t target_column_ = 0;
  int indent_ = 2;
  std::vector<std::string> lines_;  // the full lines, in step with the window's list
};

}  // namespace components

#endif  // COMPONENTS_MULTI_COL_COMBO_BOX_H_
