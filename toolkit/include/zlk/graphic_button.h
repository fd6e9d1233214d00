// The toolkit's windowless button: a state machine over the eight visual
// states, option groups over CM_BUTTONPRESSED, a drop-down menu, mouse-over
// tracking and a click that repeats while the button is held.
#ifndef ZLK_GRAPHIC_BUTTON_H_
#define ZLK_GRAPHIC_BUTTON_H_

#include <cstdint>
#include <memory>

#include "plat/forms/menus.h"
#include "zlk/base_control.h"
#include "zlk/button_state.h"
#include "zlk/caption_3d.h"
#include "zlk/glyph.h"
#include "zlk/glyph_text_layout.h"

namespace zlk {

class TZLKBaseGraphicButton : public TZLKBaseControl, public plat::TGroupButton {
 public:
  explicit TZLKBaseGraphicButton(plat::TComponent* owner);
  ~TZLKBaseGraphicButton() override;

  TZLKButtonState State() const { return state_; }
  TZLKButtonState OldState() const { return old_state_; }
  // The centre of the class: every visual change goes through it.
  void StateChange(TZLKButtonState state);

  bool Pressed() const { return is_pressed_; }
  void SetPressed(bool is_pressed);
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int index);
  bool AllowAllUp() const { return is_allow_all_up_; }
  void SetAllowAllUp(bool is_allowed);
  bool GroupButtonDown() const override { return is_pressed_; }
  bool GroupButtonAllowAllUp() const override { return is_allow_all_up_; }
  bool AllowMouseOver() const { return is_allow_mouse_over_; }
  void SetAllowMouseOver(bool is_allowed) { is_allow_mouse_over_ = is_allowed; }
  bool RepeatedClick() const { return is_repeated_click_; }
  void SetRepeatedClick(bool is_repeated) { is_repeated_click_ = is_repeated; }
  uint16_t RepeatingDelay() const { return repeating_delay_; }
  void SetRepeatingDelay(uint16_t delay_ms) { repeating_delay_ = delay_ms; }
  uint16_t RepeatingInterval() const { return repeating_interval_; }
  void SetRepeatingInterval(uint16_t interval_ms) { repeating_interval_ = interval_ms; }
  plat::TPopupMenu* DropDownMenu() const { return drop_down_menu_; }
  void SetDropDownMenu(plat::TPopupMenu* menu);
  bool DropDownCombo() const { return is_drop_down_combo_; }
  // Switching the arrow part on widens the button by its width, off narrows it.
  void SetDropDownCombo(bool is_combo);
  int DropDownComboWidth() const { return drop_down_combo_width_; }
  void SetDropDownComboWidth(int width) { drop_down_combo_width_ = width; }
  int DropDownIndent() const { return drop_down_indent_; }
  void SetDropDownIndent(int indent) { drop_down_indent_ = indent; }
  bool DropDownRight() const { return is_drop_down_right_; }
  void SetDropDownRight(bool is_right) { is_drop_down_right_ = is_right; }
  bool Transparent() const { return is_transparent_; }
  void SetTransparent(bool is_transparent);
  bool HideHint() const { return is_hide_hint_; }
  void SetHideHint(bool is_hide) { is_hide_hint_ = is_hide; }
  // The glyph (one to five cells, one per state) and its cell count.
  TZLKGlyph* Glyph() const { return glyph_.get(); }
  void SetGlyph(const plat::TBitmap* bitmap) { glyph_->SetGlyph(bitmap); }
  int NumGlyphs() const { return glyph_->NumGlyphs(); }
  void SetNumGlyphs(int count) { glyph_->SetNumGlyphs(count); }
  TZLKButtonLayout* ButtonLayout() const { return layout_.get(); }
  TZLKFxCaption* FontFX() const { return font_fx_.get(); }
  // The font colour while over or down.
  plat::TColor EnterColor() const { return enter_color_; }
  void SetEnterColor(plat::TColor color) { enter_color_ = color; }
  bool EnterColorChange() const { return is_enter_color_change_; }
  void SetEnterColorChange(bool is_change) { is_enter_color_change_ = is_change; }
  bool UseCaption() const { return is_use_caption_; }
  void SetUseCaption(bool is_use) { is_use_caption_ = is_use; }
  // The timers held now: [0] the mouse-over check, [1] the repeats; 0 = none.
  uint16_t TimerIdent(int index) const { return timer_idents_[index]; }

  // Whether a client point hits the button.
  virtual bool VerifyTransparency(int x, int y);
  // Opens the drop-down menu and waits for it to close.
  void DropDown();

  plat::TNotifyEvent OnDropDown;

 protected:
  // Transitions that look the same need no repaint: up and over with at
  // most two glyph images, no flat look and no enter colour; over and
  // option set with fewer than three.
  virtual bool LooksSame(TZLKButtonState from, TZLKButtonState to) const;
  // The face is drawn flat (it changes when the pointer comes over it).
  virtual bool IsFlatLook() const { return false; }
  // The font for the state: EnterColor while over or down when asked for.
  void PrepareFont(plat::TCanvas* canvas);
  bool IsOverNow();
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;
  void MouseMove(plat::TShiftState shift, int x, int y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;
  void MouseEnter() override;
  void MouseExit() override;
  void Dispatch(plat::TMessage& msg) override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

 private:
  static constexpr int kMouseOverTimer = 0;
  static constexpr int kRepeatTimer = 1;
  bool IsIgnoredByToolWindow() const;
  void BroadcastPressed();
  void RepeatTick();
  void VerifyMouseOver();
  void DropTimer(int index);
  void Accelerator();
  bool IsInDropDownPart(int x) const;

  TZLKButtonState state_ = bsUp;
  TZLKButtonState old_state_ = bsUp;
  bool is_pressed_ = false;
  int group_index_ = 0;
  bool is_allow_all_up_ = false;
  bool is_allow_mouse_over_ = false;
  bool is_repeated_click_ = false;
  uint16_t repeating_delay_ = 500;
  uint16_t repeating_interval_ = 100;
  plat::TPopupMenu* drop_down_menu_ = nullptr;
  bool is_drop_down_combo_ = false;
  int drop_down_combo_width_ = 12;
  int drop_down_indent_ = 0;
  bool is_drop_down_right_ = false;
  bool is_transparent_ = false;
  bool is_hide_hint_ = true;
  bool is_tracking_ = false;
  bool is_mouse_over_ = false;
  bool is_releasing_ = false;
  uint16_t timer_idents_[2] = {0, 0};
  std::unique_ptr<TZLKGlyph> glyph_;
  std::unique_ptr<TZLKButtonLayout> layout_;
  std::unique_ptr<TZLKFxCaption> font_fx_;
  plat::TColor enter_color_ = plat::clCaptionText;
  bool is_enter_color_change_ = false;
  bool is_use_caption_ = true;
};

}  // namespace zlk

#endif  // ZLK_GRAPHIC_BUTTON_H_
