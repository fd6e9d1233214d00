// Special buttons. An item's OnClick may free the item, its collection's
// owner or both: the owner's button click runs only when both still live.
#include "zlk/special_buttons.h"

namespace zlk {

TZLKSpecialButton::TZLKSpecialButton(plat::TCollection* collection) : plat::TCollectionItem(nullptr) {
  auto* buttons = dynamic_cast<TZLKSpecialButtons*>(collection);
  plat::TControl* owner = buttons != nullptr ? buttons->Owner() : nullptr;
  button_ = std::make_unique<TZLKSpeedButton>(nullptr);
  button_->SetColor(plat::clBtnFace);
  button_->SetCursor(plat::crArrow);
  button_->OnClick = [this](plat::TObject*) { ButtonClick(); };
  if (auto* parent = dynamic_cast<plat::TWinControl*>(owner)) button_->SetParent(parent);
  SetCollection(collection);
}

TZLKSpecialButton::~TZLKSpecialButton() {
  button_->OnClick = nullptr;
  button_.reset();
}

void TZLKSpecialButton::SetString(int index, const std::string& text) {
  if (index == 0) {
    caption_ = text;
    button_->SetCaption(text);
  } else {
    hint_ = text;
    button_->SetHint(text);
  }
  Changed(false);
}

void TZLKSpecialButton::SetGlyph(const plat::TBitmap* glyph) {
  button_->SetGlyph(glyph);
  Changed(false);
}

void TZLKSpecialButton::SetEnabled(bool is_enabled) {
  button_->SetEnabled(is_enabled);
  Changed(false);
}

void TZLKSpecialButton::SetCursor(plat::TCursor cursor) {
  button_->SetCursor(cursor);
  Changed(false);
}

void TZLKSpecialButton::SetGroupIndex(int index) {
  button_->SetGroupIndex(index);
  Changed(false);
}

void TZLKSpecialButton::SetParentFont(bool is_parent_font) {
  button_->SetParentFont(is_parent_font);
  Changed(false);
}

void TZLKSpecialButton::SetFont(const plat::TFont* font) {
  button_->SetFont(font);
  Changed(false);
}

void TZLKSpecialButton::SetLayout(const TZLKButtonLayout* layout) {
  button_->ButtonLayout()->Assign(layout);
  Changed(false);
}

void TZLKSpecialButton::SetFontFX(const TZLKFxCaption* caption) {
  button_->FontFX()->Assign(caption);
  Changed(false);
}

std::string TZLKSpecialButton::DisplayName() const {
  return caption_.empty() ? plat::TCollectionItem::DisplayName() : caption_;
}

void TZLKSpecialButton::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKSpecialButton*>(source);
  if (other == nullptr) {
    plat::TCollectionItem::Assign(source);
    return;
  }
  caption_ = other->caption_;
  hint_ = other->hint_;
  button_->SetCaption(caption_);
  button_->SetHint(hint_);
  button_->SetGlyph(other->Glyph());
  button_->SetEnabled(other->Enabled());
  button_->SetCursor(other->Cursor());
  button_->SetGroupIndex(other->GroupIndex());
  button_->SetFont(other->Font());
  button_->SetParentFont(other->ParentFont());
  button_->ButtonLayout()->Assign(other->Layout());
  button_->FontFX()->Assign(other->FontFX());
  OnClick = other->OnClick;
  Changed(false);
}

void TZLKSpecialButton::ButtonClick() {
  auto* buttons = dynamic_cast<TZLKSpecialButtons*>(Collection());
  plat::TControl* owner = buttons != nullptr ? buttons->Owner() : nullptr;
  const std::weak_ptr<void> item_alive = button_->AliveToken();
  const std::weak_ptr<void> owner_alive = owner != nullptr ? owner->AliveToken() : std::weak_ptr<void>();
  const int index = Index();
  if (OnClick) OnClick(this, index);
  if (item_alive.expired() || owner == nullptr || owner_alive.expired()) return;
  if (auto* host = dynamic_cast<TZLKSpecialButtonHost*>(owner)) host->SpecialButtonClick(button_.get(), index);
}

TZLKSpecialButtons::TZLKSpecialButtons(plat::TControl* owner, bool is_update)
    : plat::TCollection(plat::CollectionItemClass<TZLKSpecialButton>(), owner), owner_(owner), is_update_(is_update) {}

void TZLKSpecialButtons::Update(plat::TCollectionItem*) {
  // The tags follow the items' places after every insert and delete.
  for (int i = 0; i < Count(); ++i) Items(i)->Button()->SetTag(i);
  if (!is_update_) return;
  if (auto* host = dynamic_cast<TZLKSpecialButtonHost*>(owner_)) host->SpecialButtonsChanged();
}

}  // namespace zlk
