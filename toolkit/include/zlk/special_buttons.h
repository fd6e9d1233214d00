// The special-button collection: the extra buttons an edit or a button
// panel carries, each item owning one speed button on the collection's
// owner control. A click runs the item's OnClick, then the owner's button
// click; a change of the list tells the owner to lay its buttons out again.
#ifndef ZLK_SPECIAL_BUTTONS_H_
#define ZLK_SPECIAL_BUTTONS_H_

#include <functional>
#include <memory>
#include <string>

#include "plat/forms/collection.h"
#include "zlk/speed_button.h"

namespace zlk {

class TZLKSpecialButton;
using TZLKOnCustomBtnClick = std::function<void(plat::TObject* sender, int index)>;

// Implemented by a control that shows a special-button collection, to hear
// when the buttons need placing again and when one of them is clicked.
class TZLKSpecialButtonHost {
 public:
  virtual ~TZLKSpecialButtonHost() = default;
  // The list or an item changed (only while the collection's update flag is on).
  virtual void SpecialButtonsChanged() {}
  // The button of item `index` was clicked, after the item's OnClick.
  virtual void SpecialButtonClick(TZLKSpeedButton* button, int index) {}
};

class TZLKSpecialButton : public plat::TCollectionItem {
 public:
  explicit TZLKSpecialButton(plat::TCollection* collection);
  ~TZLKSpecialButton() override;

  // Index 0 the caption, 1 the hint; both are passed on to the button.
  void SetString(int index, const std::string& text);
  std::string Caption() const { return caption_; }
  void SetCaption(const std::string& text) { SetString(0, text); }
  std::string Hint() const { return hint_; }
  void SetHint(const std::string& text) { SetString(1, text); }
  plat::TBitmap* Glyph() const { return button_->Glyph()->Glyph(); }
  void SetGlyph(const plat::TBitmap* glyph);
  bool Enabled() const { return button_->Enabled(); }
  void SetEnabled(bool is_enabled);
  plat::TCursor Cursor() const { return button_->Cursor(); }
  void SetCursor(plat::TCursor cursor);
  int GroupIndex() const { return button_->GroupIndex(); }
  void SetGroupIndex(int index);
  bool ParentFont() const { return button_->ParentFont(); }
  void SetParentFont(bool is_parent_font);
  plat::TFont* Font() const { return button_->Font(); }
  void SetFont(const plat::TFont* font);
  TZLKButtonLayout* Layout() const { return button_->ButtonLayout(); }
  void SetLayout(const TZLKButtonLayout* layout);
  TZLKFxCaption* FontFX() const { return button_->FontFX(); }
  void SetFontFX(const TZLKFxCaption* caption);
  TZLKSpeedButton* Button() const { return button_.get(); }
  std::string DisplayName() const override;
  void Assign(const plat::TPersistent* source) override;

  TZLKOnCustomBtnClick OnClick;

 private:
  void ButtonClick();

  std::string caption_;
  std::string hint_;
  std::unique_ptr<TZLKSpeedButton> button_;
};

class TZLKSpecialButtons : public plat::TCollection {
 public:
  // `owner` (a control) owns and parents the buttons; `is_update` lets
  // changes reach it.
  TZLKSpecialButtons(plat::TControl* owner, bool is_update);
  TZLKSpecialButton* Add() { return static_cast<TZLKSpecialButton*>(plat::TCollection::Add()); }
  TZLKSpecialButton* Items(int index) const { return static_cast<TZLKSpecialButton*>(plat::TCollection::Items(index)); }
  plat::TControl* Owner() const { return owner_; }
  bool IsUpdate() const { return is_update_; }
  void SetUpdate(bool is_update) { is_update_ = is_update; }

 protected:
  void Update(plat::TCollectionItem* item) override;

 private:
  plat::TControl* owner_;
  bool is_update_;
};

}  // namespace zlk

#endif  // ZLK_SPECIAL_BUTTONS_H_
