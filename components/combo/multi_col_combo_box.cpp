// TMultiColComboBox: the native list messages intercepted so that the
// window's list holds target fields while the full lines stay beside it,
// and the items drawn column by column. An index is checked before either
// list changes, so the two never fall out of step.
#include "components/multi_col_combo_box.h"

#include <algorithm>
#include <cstring>

#include "combo/comma_fields.h"
#include "common/plat_types.h"
#include "plat/controls.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace components {

using plat::TColor;
using plat::TMessage;

// ---- TCBColumn ------------------------------------------------------------------------------

TCBColumn::TCBColumn(plat::TCollection* collection)
    : TCollectionItem(collection), font_(std::make_unique<plat::TFont>()) {
  // A column made inside a combo's collection starts with the combo's colour and font; one with no
  // combo keeps its defaults until a TakeParentColor or TakeParentFont call finds one.
  if (TMultiColComboBox* combo = Combo(); combo != nullptr) {
    color_ = combo->Color();
    font_->Assign(combo->Font());
  }
  // The handler runs on every font change, including the Assign in TakeParentFont;
  // is_taking_parent_font_ tells the two apart, so following the combo's font does not clear
  // is_parent_font_.
  font_->OnChange = [this](plat::TObject*) {
    // A change from outside makes the font the column's own.
    if (!is_taking_parent_font_) is_parent_font_ = false;
    Changed(false);
  };
}

// The handler captures this column, so it is cleared before font_ is destroyed after this body.
TCBColumn::~TCBColumn() { font_->OnChange = nullptr; }

// Null when the column sits in no TCBColumns collection or that collection has no combo; the
// callers here check for it.
TMultiColComboBox* TCBColumn::Combo() const {
  const auto* columns = dynamic_cast<const TCBColumns*>(Collection());
  return columns != nullptr ? columns->Combo() : nullptr;
}

// The parent flags are copied last because SetColor and SetFont make the colour and font the
// column's own; a source that follows the combo then takes this column's combo's values.
void TCBColumn::Assign(const plat::TPersistent* source) {
  if (const auto* column = dynamic_cast<const TCBColumn*>(source)) {
    SetWidth(column->Width());
    SetColor(column->Color());
    SetAlignment(column->Alignment());
    SetFont(column->Font());
    SetParentColor(column->ParentColor());
    SetParentFont(column->ParentFont());
    return;
  }
  TCollectionItem::Assign(source);
}

void TCBColumn::SetWidth(int width) {
  if (width == width_) return;
  width_ = width;
  Changed(false);
}

void TCBColumn::SetColor(TColor color) {
  if (color == color_) return;
  color_ = color;
  // An explicit colour stops following the combo, so a later CM_COLORCHANGED leaves this column
  // alone.
  is_parent_color_ = false;
  Changed(false);
}

void TCBColumn::SetAlignment(plat::TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  Changed(false);
}

// True takes the combo's colour at once; false keeps whatever colour the column has now.
void TCBColumn::SetParentColor(bool is_parent_color) {
  is_parent_color_ = is_parent_color;
  if (is_parent_color) TakeParentColor();
}

void TCBColumn::SetParentFont(bool is_parent_font) {
  is_parent_font_ = is_parent_font;
  if (is_parent_font) TakeParentFont();
}

// Nothing repaints when the colour already matches the combo's.
void TCBColumn::TakeParentColor() {
  TMultiColComboBox* combo = Combo();
  if (combo == nullptr || color_ == combo->Color()) return;
  color_ = combo->Color();
  Changed(false);
}

void TCBColumn::TakeParentFont() {
  TMultiColComboBox* combo = Combo();
  if (combo == nullptr) return;
  // The flag is up only during Assign; the Reset guard lowers it even if Assign throws.
  is_taking_parent_font_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{is_taking_parent_font_};
  font_->Assign(combo->Font());
}

void TCBColumn::DrawColumn(TMultiColComboBox* combo, RECT cell, bool is_selected, const std::string& text) {
  plat::TCanvas* canvas = combo->Canvas();
  // The brush is left as the caller set it, and the canvas's current text colour is kept over the
  // column font's colour.
  if (is_selected) {
    // The selection colours stay; only the face and size are the column's.
    const TColor text_color = canvas->Font()->Color();
    canvas->SetFont(font_.get());
    canvas->Font()->SetColor(text_color);
  } else {
    canvas->Brush()->SetColor(color_);
    canvas->SetFont(font_.get());
  }
  canvas->FillRect(cell);
  // The inset goes on the aligned side: for a cell from 0 to 80 with Indent 3, left or centred
  // text starts at 3, right-justified text ends at 77.
  if (alignment_ == plat::taRightJustify) {
    cell.right -= combo->Indent();
  } else {
    cell.left += combo->Indent();
  }
  UINT format = plat::DT_SINGLELINE | plat::DT_VCENTER;
  if (alignment_ == plat::taRightJustify) format |= plat::DT_RIGHT;
  if (alignment_ == plat::taCenter) format |= plat::DT_CENTER;
  canvas->TextExtent({});  // selects the font
  HDC dc = canvas->Handle();
  // Transparent so the filled cell shows behind the text; ColorToRGB turns a system colour into
  // its current value for the device context.
  plat::SetBkMode(dc, plat::TRANSPARENT);
  plat::SetTextColor(dc, static_cast<COLORREF>(plat::ColorToRGB(canvas->Font()->Color())));
  plat::DrawText(dc, text.c_str(), static_cast<int>(text.size()), &cell, format);
}

// ---- TCBColumns -----------------------------------------------------------------------------

TCBColumns::TCBColumns(TMultiColComboBox* combo)
    : TCollection(plat::CollectionItemClass<TCBColumn>(), combo), combo_(combo) {}

// Any column change repaints the whole combo; the changed item is not looked at.
void TCBColumns::Update(plat::TCollectionItem*) {
  if (combo_ != nullptr) combo_->Invalidate();
}

// ---- TMultiColComboBox ----------------------------------------------------------------------

namespace {

constexpr int kItemHeight = 15;
constexpr int kEditTextInset = 2;

}  // namespace

TMultiColComboBox::TMultiColComboBox(plat::TComponent* owner)
    : TCustomComboBox(owner), columns_(std::make_unique<TCBColumns>(this)) {
  // A new combo starts with one column.
  columns_->Add();
  SetItemHeight(kItemHeight);
}

TMultiColComboBox::~TMultiColComboBox() {
  // The window's items are kept (full lines) while this class still answers for them.
  DestroyHandle();
}

// Lines already added keep the field that was stored for them; only later additions and the drawn
// edit text use the new column.
void TMultiColComboBox::SetTargetColumn(uint8_t column) {
  if (column == target_column_) return;
  target_column_ = column;
  Invalidate();
}

void TMultiColComboBox::SetIndent(int indent) {
  if (indent == indent_) return;
  indent_ = indent;
  Invalidate();
}

// The owner-drawn style makes the window ask DrawItem for every item.
void TMultiColComboBox::CreateParams(plat::TCreateParams& params) {
  TCustomComboBox::CreateParams(params);
  params.Style |= plat::CBS_OWNERDRAWFIXED;
}

void TMultiColComboBox::CreateWnd() {
  // A new window starts with an empty list; the saved items come back through CB_ADDSTRING.
  lines_.clear();
  TCustomComboBox::CreateWnd();
}

// With a window, the line comes from lines_ by index, and an index past lines_ gives empty text
// rather than a read past the end.
std::string TMultiColComboBox::FullLine(int index) {
  if (index < 0 || index >= Items()->Count()) return {};
  if (!HandleAllocated()) return Items()->Get(index);
  return static_cast<size_t>(index) < lines_.size() ? lines_[static_cast<size_t>(index)] : std::string();
}

// For the line a, "b,c", d column 1 gives b,c; column 5 or a line out of range gives empty text.
std::string TMultiColComboBox::GetColumnText(int line, int column) {
  if (line < 0 || line >= Items()->Count() || column < 0) return {};
  const std::vector<std::string> fields = SplitCommaFields(FullLine(line));
  return static_cast<size_t>(column) < fields.size() ? fields[static_cast<size_t>(column)] : std::string();
}

std::string TMultiColComboBox::GetSelectedText() {
  // In an editable combo, text the user has typed (the edit control's modify flag is set) is shown
  // instead of the selected item's field; with no selection the index is -1 and the result is
  // empty.
  if (CanEdit() && HandleAllocated()) {
    plat::COMBOBOXINFO info;
    info.cbSize = sizeof(info);
    if (plat::GetComboBoxInfo(WindowHandle(), &info) && info.hwndItem != nullptr && info.hwndItem != WindowHandle() &&
        plat::SendMessage(info.hwndItem, plat::EM_GETMODIFY, 0, 0) != 0) {
      return Text();
    }
  }
  return GetColumnText(ItemIndex(), target_column_);
}

// Recomputed on each drop-down: columns 100 and 60 wide give a list 160 wide.
void TMultiColComboBox::DropDown() {
  TCustomComboBox::DropDown();
  int width = 0;
  for (int i = 0; i < columns_->Count(); ++i) width += columns_->Items(i)->Width();
  SetDroppedWidth(width);
}

// WPARAM is read as signed so -1 fails; an index must lie inside lines_ and the native list must
// also have it, which CB_GETLBTEXTLEN answers with CB_ERR when it does not.
bool TMultiColComboBox::IsLine(WPARAM index) {
  const auto line = static_cast<intptr_t>(index);
  if (line < 0 || static_cast<size_t>(line) >= lines_.size()) return false;
  TMessage length{plat::CB_GETLBTEXTLEN, index, 0, 0};
  TCustomComboBox::Dispatch(length);
  return length.Result >= 0;
}

void TMultiColComboBox::AddLine(TMessage& msg) {
  const char* text = reinterpret_cast<const char*>(msg.LParam);
  const std::string line = text != nullptr ? text : "";
  if (msg.Msg == plat::CB_INSERTSTRING) {
    // -1 appends; any other index outside the list changes neither list.
    const auto at = static_cast<intptr_t>(msg.WParam);
    if (at < -1 || at > static_cast<intptr_t>(lines_.size())) {
      msg.Result = plat::CB_ERR;
      return;
    }
  }
  const std::vector<std::string> fields = SplitCommaFields(line);
  const std::string target = target_column_ < fields.size() ? fields[target_column_] : std::string();
  TMessage native{msg.Msg, msg.WParam, reinterpret_cast<LPARAM>(target.c_str()), 0};
  TCustomComboBox::Dispatch(native);
  msg.Result = native.Result;
  // The full line goes where the native list put its field (the end for an append, its place when sorted).
  if (native.Result >= 0 && static_cast<size_t>(native.Result) <= lines_.size()) {
    lines_.insert(lines_.begin() + native.Result, line);
  }
}

// Neither list changes unless the index is valid and the native delete succeeds.
void TMultiColComboBox::DeleteLine(TMessage& msg) {
  if (!IsLine(msg.WParam)) {
    msg.Result = plat::CB_ERR;
    return;
  }
  TCustomComboBox::Dispatch(msg);
  if (msg.Result != plat::CB_ERR) lines_.erase(lines_.begin() + static_cast<intptr_t>(msg.WParam));
}

void TMultiColComboBox::CopyLine(TMessage& msg) {
  if (!IsLine(msg.WParam)) {
    msg.Result = plat::CB_ERR;
    return;
  }
  // The full line's length, and the full line: a caller sizes its buffer from the first.
  const std::string& line = lines_[msg.WParam];
  if (msg.Msg == plat::CB_GETLBTEXTLEN) {
    msg.Result = static_cast<LRESULT>(line.size());
    return;
  }
  auto* buffer = reinterpret_cast<char*>(msg.LParam);
  if (buffer == nullptr) {
    msg.Result = plat::CB_ERR;
    return;
  }
  // The buffer must hold size() + 1 bytes, as the CB_GETLBTEXTLEN answer sizes it; the terminating
  // null is copied too.
  std::memcpy(buffer, line.c_str(), line.size() + 1);
  msg.Result = static_cast<LRESULT>(line.size());
}

// Every message that reads or changes items goes through the handlers above so lines_ stays in
// step with the native list; others pass to the base.
void TMultiColComboBox::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case plat::CB_ADDSTRING:
    case plat::CB_INSERTSTRING:
      AddLine(msg);
      return;
    case plat::CB_DELETESTRING:
      DeleteLine(msg);
      return;
    case plat::CB_RESETCONTENT:
      lines_.clear();
      TCustomComboBox::Dispatch(msg);
      return;
    case plat::CB_GETLBTEXT:
    case plat::CB_GETLBTEXTLEN:
      CopyLine(msg);
      return;
    // The base answers first, then MeasureItem may change the height for that index, and its value
    // replaces the native answer.
    case plat::CB_GETITEMHEIGHT: {
      TCustomComboBox::Dispatch(msg);
      int height = ItemHeight();
      MeasureItem(static_cast<int>(static_cast<intptr_t>(msg.WParam)), height);
      msg.Result = height;
      return;
    }
    // After the combo's own handling, columns that follow it take the new colour or font; columns
    // with their own keep them.
    case plat::CM_COLORCHANGED:
    case plat::CM_FONTCHANGED: {
      TCustomComboBox::Dispatch(msg);
      for (int i = 0; i < columns_->Count(); ++i) {
        TCBColumn* column = columns_->Items(i);
        if (msg.Msg == plat::CM_COLORCHANGED && column->ParentColor()) column->TakeParentColor();
        if (msg.Msg == plat::CM_FONTCHANGED && column->ParentFont()) column->TakeParentFont();
      }
      return;
    }
    default:
      TCustomComboBox::Dispatch(msg);
  }
}

void TMultiColComboBox::DrawItem(int index, const RECT& rect, plat::TOwnerDrawState state) {
  plat::TCanvas* canvas = Canvas();
  if (state.Contains(plat::odComboBoxEdit)) {
    canvas->FillRect(rect);
    // The edit part shows GetSelectedText at a 2-pixel inset, not the columns.
    canvas->TextOut(rect.left + kEditTextInset, rect.top + kEditTextInset, GetSelectedText());
    return;
  }
  const std::vector<std::string> fields = SplitCommaFields(FullLine(index));
  int x = rect.left;
  for (int i = 0; i < columns_->Count(); ++i) {
    TCBColumn* column = columns_->Items(i);
    // Each cell is cut at the item's right edge.
    const RECT cell{x, rect.top, std::max(x, std::min<int>(x + column->Width(), rect.right)), rect.bottom};
    const size_t field = static_cast<size_t>(i);
    // A line with fewer fields than columns draws the rest empty.
    column->DrawColumn(this, cell, state.Contains(plat::odSelected), field < fields.size() ? fields[field] : std::string());
    x += column->Width();
  }
  // Space right of the last column, such as 120 to 150 when the widths add to 120, is filled with
  // the brush the last cell left on the canvas.
  if (x < rect.right) canvas->FillRect(RECT{x, rect.top, rect.right, rect.bottom});
}

}  // namespace components
