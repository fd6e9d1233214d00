// The toolkit's windowless button: a state machine over the eight visual
// states, option groups over CM_BUTTONPRESSED, a drop-down menu, mouse-over
// tracking and a click that repeats while the button is held.
#ifndef ZLK_GRAPHIC_BUTTON_H_
#define ZLK_GRAPHIC_BUTTON_H_

#include <cstdint>

#include "plat/forms/menus.h"
#include "zlk/base_control.h"
#include "zlk/button_state.h"

namespace zlk {

class TZLKBaseGraphicButton : public TZLKBaseControl {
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
  // The timers held now: [0] the mouse-over check, [1] the repeats; 0 = none.
  uint16_t TimerIdent(int index) const { return timer_idents_[index]; }

  // Whether a client point hits the button.
  virtual bool VerifyTransparency(int x, int y);
  // Opens the drop-down menu and waits for it to close.
  void DropDown();

  plat::TNotifyEvent OnDropDown;

 protected:
  // Transitions that look the same need no repaint.
  virtual bool LooksSame(TZLKButtonState from, TZLKButtonState to) const { return false; }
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
};

}  // namespace zlk

#endif  // ZLK_GRAPHIC_BUTTON_H_
