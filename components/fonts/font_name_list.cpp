// The font-name lists: filtering the master list into the items (each
// item's object is its family's flag word), the visible and invisible name
// lists kept apart, Value and ChangeControl, drawing an item with its kind
// icon, and the combo box's sizing by its font and its height.
#include "components/font_name_combo_box.h"

#include <algorithm>
#include <cstdint>
#include <utility>

#include "fonts/font_family_list.h"
#include "plat/font.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace components {

namespace {

using plat::TCanvas;

constexpr int kIconLeftPx = 2;
constexpr int kTextWithIconPx = 20;
constexpr int kTextWithoutIconPx = 2;
constexpr int kDefaultItemHeight = 16;
constexpr int kSmallestShrunkFontPx = 12;
constexpr int kComboFramePx = 6;  // a combo box's height less its item height

uint32_t FlagsOfItem(plat::TObject* object) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(object)); }
plat::TObject* ItemOfFlags(uint32_t flags) { return reinterpret_cast<plat::TObject*>(static_cast<uintptr_t>(flags)); }

// The kind icon of a family, by the priority asked; null when none applies.
plat::TBitmap* KindIcon(uint32_t flags, TFontNameFilters collect, TFontIconPriority priority) {
  const bool is_true_type = (flags & plat::TRUETYPE_FONTTYPE) != 0 && collect.Contains(fnfTrueType);
  const bool is_printer = (flags & kFontPrinterFlag) != 0 && collect.Contains(fnfPrinter);
  if (priority == fipTrueType) {
    if (is_true_type) return TrueTypeIcon();
    if (is_printer) return DeviceTypeIcon();
  } else {
    if (is_printer) return DeviceTypeIcon();
    if (is_true_type) return TrueTypeIcon();
  }
  return nullptr;
}

// The cell height of `font` in pixels.
int FontPixelHeight(plat::TFont* font) {
  plat::HDC dc = plat::CreateCompatibleDC(nullptr);
  plat::HGDIOBJ previous = plat::SelectObject(dc, reinterpret_cast<plat::HGDIOBJ>(font->Handle()));
  plat::TEXTMETRIC metrics;
  plat::GetTextMetrics(dc, &metrics);
  plat::SelectObject(dc, previous);
  plat::DeleteDC(dc);
  return metrics.tmHeight;
}

}  // namespace

// ---- TFontNameList ------------------------------------------------------------------------------

template <class Base>
TFontNameList<Base>::TFontNameList(plat::TComponent* owner)
    : Base(owner), visible_(std::make_unique<plat::TStringList>()), invisible_(std::make_unique<plat::TStringList>()) {
  visible_->OnChange = [this](plat::TObject*) { NamesChanged(visible_.get(), invisible_.get()); };
  invisible_->OnChange = [this](plat::TObject*) { NamesChanged(invisible_.get(), visible_.get()); };
}

template <class Base>
TFontNameList<Base>::~TFontNameList() {
  visible_->OnChange = nullptr;
  invisible_->OnChange = nullptr;
}

template <class Base>
void TFontNameList<Base>::SetCollectFilters(TFontNameFilters filters) {
  if (filters == collect_) return;
  collect_ = filters;
  Listup();
}

template <class Base>
void TFontNameList<Base>::SetExclusiveFilters(TFontNameFilters filters) {
  for (TFontNameFilter kind : {fnfDevice, fnfVector, fnfRaster, fnfTrueType}) {
    if (filters.Contains(kind) && !exclusive_.Contains(kind)) {
      filters = filters - TFontNameFilters{fnfDevice, fnfVector, fnfRaster, fnfTrueType};
      filters.Include(kind);
      break;
    }
  }
  exclusive_ = filters;
  Listup();
}

template <class Base>
void TFontNameList<Base>::SetVisibleFontNames(const plat::TStrings* names) {
  if (names != nullptr && visible_->Equals(*names)) return;
  visible_->Assign(names);
}

template <class Base>
void TFontNameList<Base>::SetInvisibleFontNames(const plat::TStrings* names) {
  if (names != nullptr && invisible_->Equals(*names)) return;
  invisible_->Assign(names);
}

template <class Base>
void TFontNameList<Base>::NamesChanged(plat::TStrings* changed, plat::TStrings* other) {
  // The list just changed wins: its names leave the other list, whose own
  // change does not travel back.
  if (is_syncing_names_) return;
  is_syncing_names_ = true;
  struct Done {
    bool& flag;
    ~Done() { flag = false; }
  } done{is_syncing_names_};
  for (int i = 0; i < changed->Count(); ++i) {
    for (int at = other->IndexOf(changed->Get(i)); at >= 0; at = other->IndexOf(changed->Get(i))) other->Delete(at);
  }
  Listup();
}

template <class Base>
void TFontNameList<Base>::SetIconVisible(bool is_visible) {
  if (is_visible == is_icon_visible_) return;
  is_icon_visible_ = is_visible;
  this->Invalidate();
}

template <class Base>
void TFontNameList<Base>::SetIconPriority(TFontIconPriority priority) {
  if (priority == icon_priority_) return;
  icon_priority_ = priority;
  this->Invalidate();
}

template <class Base>
void TFontNameList<Base>::SetTextFontFace(bool is_own_face) {
  if (is_own_face == is_text_font_face_) return;
  is_text_font_face_ = is_own_face;
  this->Invalidate();
}

template <class Base>
void TFontNameList<Base>::SetChangeControl(plat::TControl* control) {
  if (control == change_control_) return;
  if (change_control_ != nullptr) change_control_->RemoveFreeNotification(this);
  change_control_ = control;
  if (control != nullptr) control->FreeNotification(this);
}

template <class Base>
void TFontNameList<Base>::Notification(plat::TComponent* component, plat::TOperation operation) {
  Base::Notification(component, operation);
  if (operation == plat::opRemove && component == change_control_) change_control_ = nullptr;
}

template <class Base>
std::string TFontNameList<Base>::Value() {
  const int index = this->ItemIndex();
  return index >= 0 && index < this->Items()->Count() ? this->Items()->Get(index) : std::string();
}

template <class Base>
void TFontNameList<Base>::SetValue(const std::string& name) {
  if (this->ComponentState().Contains(plat::csLoading)) {
    pending_value_ = name;
    has_pending_value_ = true;
    return;
  }
  const int before = this->ItemIndex();
  const int found = this->Items()->IndexOf(name);
  const int index = found >= 0 ? found : (this->Items()->Count() > 0 ? 0 : -1);
  this->SetItemIndex(index);
  if (index != before) Announce();
}

template <class Base>
void TFontNameList<Base>::Listup() {
  const std::string value = Value();
  plat::TStrings* items = this->Items();
  items->BeginUpdate();
  struct End {
    plat::TStrings* items;
    ~End() { items->EndUpdate(); }
  } end{items};
  items->Clear();
  for (const TFontFamily& family : FontFamilyMasterList()) {
    if (IsFontFamilyListed(family, collect_, exclusive_, *visible_, *invisible_)) {
      items->AddObject(family.name, ItemOfFlags(family.flags));
    }
  }
  if (!value.empty()) this->SetItemIndex(items->IndexOf(value));
}

template <class Base>
void TFontNameList<Base>::CreateWnd() {
  Base::CreateWnd();
  if (this->Items()->Count() == 0) Listup();
}

template <class Base>
void TFontNameList<Base>::Loaded() {
  Base::Loaded();
  Listup();
  if (has_pending_value_) {
    has_pending_value_ = false;
    SetValue(pending_value_);
  }
}

template <class Base>
void TFontNameList<Base>::Dispatch(plat::TMessage& msg) {
  Base::Dispatch(msg);
  if (msg.Msg == plat::CM_ENABLEDCHANGED) this->Invalidate();
}

template <class Base>
void TFontNameList<Base>::Click() {
  const std::weak_ptr<void> alive = this->AliveToken();
  Base::Click();
  if (!alive.expired()) Announce();
}

template <class Base>
void TFontNameList<Base>::Announce() {
  if (change_control_ != nullptr) change_control_->Font()->SetName(Value());
}

template <class Base>
void TFontNameList<Base>::DrawItem(int index, const plat::RECT& rect, plat::TOwnerDrawState state) {
  TCanvas* canvas = this->Canvas();
  canvas->FillRect(rect);
  if (index < 0 || index >= this->Items()->Count()) return;
  const std::string name = this->Items()->Get(index);
  if (is_text_font_face_) {
    canvas->Font()->SetName(name);
    canvas->Font()->SetCharset(plat::DEFAULT_CHARSET);
  }
  int text_left = rect.left + kTextWithoutIconPx;
  if (is_icon_visible_) {
    if (plat::TBitmap* icon = KindIcon(FlagsOfItem(this->Items()->GetObject(index)), collect_, icon_priority_)) {
      const plat::TCopyMode mode = canvas->CopyMode();
      canvas->SetCopyMode(plat::cmSrcInvert);
      canvas->Draw(rect.left + kIconLeftPx, (rect.top + rect.bottom - icon->Height()) / 2, icon);
      canvas->SetCopyMode(mode);
    }
    text_left = rect.left + kTextWithIconPx;
  }
  if (!this->Enabled()) canvas->Font()->SetColor(plat::clGrayText);
  canvas->Brush()->SetStyle(plat::bsClear);
  const int text_top = (rect.top + rect.bottom - canvas->TextHeight(name)) / 2;
  canvas->TextRect(rect, text_left, text_top, name);
  canvas->Brush()->SetStyle(plat::bsSolid);
}

template class TFontNameList<plat::TCustomComboBox>;
template class TFontNameList<plat::TCustomListBox>;

// ---- TFontNameComboBox -------------------------------------------------------------------------

TFontNameComboBox::TFontNameComboBox(plat::TComponent* owner) : TFontNameList(owner) {
  SetStyle(plat::csOwnerDrawFixed);
  TCustomComboBox::SetItemHeight(kDefaultItemHeight);
}

void TFontNameComboBox::SetItemHeight(int height) {
  if (height <= 0 || height == ItemHeight()) return;
  const std::string value = Value();
  TCustomComboBox::SetItemHeight(height);
  // A new window takes the new height for its field and its list.
  RecreateWnd();
  if (!value.empty()) SetItemIndex(Items()->IndexOf(value));
  if (FontPixelHeight(Font()) <= height) return;
  // The font shrinks to the items; its change does not grow them back.
  const bool was_sizing = std::exchange(is_sizing_, true);
  Font()->SetHeight(std::max(height, kSmallestShrunkFontPx));
  is_sizing_ = was_sizing;
}

void TFontNameComboBox::SetBounds(int left, int top, int width, int height) {
  const bool is_new_height = height != Height();
  TFontNameList::SetBounds(left, top, width, height);
  if (!is_new_height || is_sizing_ || height <= kComboFramePx) return;
  const bool was_sizing = std::exchange(is_sizing_, true);
  SetItemHeight(height - kComboFramePx);
  is_sizing_ = was_sizing;
}

void TFontNameComboBox::MeasureItem(int, int& height) { height = ItemHeight(); }

void TFontNameComboBox::Dispatch(plat::TMessage& msg) {
  TFontNameList::Dispatch(msg);
  if (msg.Msg != plat::CM_FONTCHANGED || is_sizing_) return;
  const int font_height = FontPixelHeight(Font());
  if (font_height <= ItemHeight()) return;
  is_sizing_ = true;
  SetItemHeight(font_height);
  is_sizing_ = false;
}

void TFontNameComboBox::Announce() {
  const std::weak_ptr<void> alive = AliveToken();
  TFontNameList::Announce();
  if (!alive.expired()) Change();
}

// ---- TFontNameListBox --------------------------------------------------------------------------

TFontNameListBox::TFontNameListBox(plat::TComponent* owner) : TFontNameList(owner) {
  SetStyle(plat::lbOwnerDrawFixed);
  SetItemHeight(kDefaultItemHeight);
}

void TFontNameListBox::Announce() {
  const std::weak_ptr<void> alive = AliveToken();
  TFontNameList::Announce();
  if (!alive.expired() && OnChange) OnChange(this);
}

}  // namespace components
