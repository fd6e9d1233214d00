// The graphic button's state machine. Every change of look goes through
// StateChange; a click handler may free the button, so nothing of it is
// touched after a click without checking its alive token.
#include "zlk/graphic_button.h"

#include "common/app_timers.h"
#include "plat/forms/extctrls.h"
#include "plat/forms/forms.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "zlk/custom_control.h"

namespace zlk {
namespace {

constexpr uint16_t kMouseOverCheckMs = 100;

}  // namespace

TZLKBaseGraphicButton::TZLKBaseGraphicButton(plat::TComponent* owner)
    : TZLKBaseControl(owner),
      glyph_(std::make_unique<TZLKGlyph>()),
      layout_(std::make_unique<TZLKButtonLayout>()),
      font_fx_(std::make_unique<TZLKFxCaption>()) {
  control_style_ = {plat::csCaptureMouse, plat::csDoubleClicks, plat::csOpaque};
  const plat::TNotifyEvent repaint = [this](plat::TObject*) { Invalidate(); };
  glyph_->OnChange = repaint;
  layout_->OnChange = repaint;
  font_fx_->OnChange = repaint;
  SetBounds(Left(), Top(), 25, 25);
}

TZLKBaseGraphicButton::~TZLKBaseGraphicButton() {
  glyph_->OnChange = nullptr;
  layout_->OnChange = nullptr;
  font_fx_->OnChange = nullptr;
  DropTimer(kMouseOverTimer);
  DropTimer(kRepeatTimer);
}

bool TZLKBaseGraphicButton::LooksSame(TZLKButtonState from, TZLKButtonState to) const {
  const auto is_pair = [&](TZLKButtonState a, TZLKButtonState b) {
    return (from == a && to == b) || (from == b && to == a);
  };
  if (is_pair(bsUp, bsMouseOver)) return NumGlyphs() <= 2 && !IsFlatLook() && !is_enter_color_change_;
  if (is_pair(bsMouseOver, bsOptionSet)) return NumGlyphs() < 3;
  return false;
}

void TZLKBaseGraphicButton::PrepareFont(plat::TCanvas* canvas) {
  canvas->Font()->Assign(Font());
  if (is_enter_color_change_ && (state_ == bsMouseOver || ZLKIsDownState(state_))) canvas->Font()->SetColor(enter_color_);
  if (!Enabled()) canvas->Font()->SetColor(plat::clGrayText);
}

void TZLKBaseGraphicButton::DropTimer(int index) {
  ZLKDropTimer(timer_idents_[index]);
  timer_idents_[index] = 0;
}

bool TZLKBaseGraphicButton::IsIgnoredByToolWindow() const {
  // Tool windows of an application in the background keep their look.
  plat::TCustomForm* form = const_cast<TZLKBaseGraphicButton*>(this)->GetParentForm();
  if (form == nullptr || plat::Application == nullptr) return false;
  const plat::TFormBorderStyle style = form->BorderStyle();
  return (style == plat::TFormBorderStyle::bsToolWindow || style == plat::TFormBorderStyle::bsSizeToolWin) &&
         !plat::Application->Active();
}

void TZLKBaseGraphicButton::StateChange(TZLKButtonState state) {
  if (IsIgnoredByToolWindow()) {
    if (!(is_releasing_ && state == bsMouseOver)) return;
    state = bsUp;
  }
  if (state == state_) return;
  const bool is_same_look = LooksSame(state_, state);
  old_state_ = state == bsMouseOver && state_ != bsOptionSet ? bsUp : state_;
  const TZLKButtonState left = state_;
  state_ = state;
  if (!is_same_look && Visible()) {
    if (ControlStyle().Contains(plat::csOpaque) || CheckOptimized()) {
      Repaint();
    } else {
      Invalidate();
    }
  }
  if (!is_allow_mouse_over_) return;
  if (left == bsMouseOver) DropTimer(kMouseOverTimer);
  if (state_ == bsMouseOver && !is_pressed_ && timer_idents_[kMouseOverTimer] == 0) {
    timer_idents_[kMouseOverTimer] = ZLKTakeTimer(kMouseOverCheckMs, [this](plat::TObject*) { VerifyMouseOver(); });
    ZLKSetTimer(timer_idents_[kMouseOverTimer], kMouseOverCheckMs, true);
  }
}

bool TZLKBaseGraphicButton::IsOverNow() {
  if (Parent() == nullptr || !Parent()->HandleAllocated()) return false;
  plat::POINT point{};
  plat::GetCursorPos(&point);
  const plat::POINT client = Parent()->ScreenToClient(point);
  return VerifyTransparency(client.x - Left(), client.y - Top());
}

void TZLKBaseGraphicButton::VerifyMouseOver() {
  // Also when the leave message was lost.
  if (state_ == bsMouseOver && !IsOverNow()) StateChange(bsUp);
}

bool TZLKBaseGraphicButton::VerifyTransparency(int x, int y) { return x >= 0 && y >= 0 && x < Width() && y < Height(); }

void TZLKBaseGraphicButton::SetPressed(bool is_pressed) {
  if (is_pressed == is_pressed_ || group_index_ == 0) return;
  if (!is_pressed && !is_allow_all_up_) return;
  is_pressed_ = is_pressed;
  if (is_pressed_) {
    StateChange(Enabled() ? bsOptionSet : bsDisabledDown);
    Invalidate();
    BroadcastPressed();
  } else {
    StateChange(Enabled() ? bsUp : bsDisabledUp);
  }
}

void TZLKBaseGraphicButton::SetGroupIndex(int index) {
  if (index == group_index_) return;
  group_index_ = index;
  BroadcastPressed();
}

void TZLKBaseGraphicButton::SetAllowAllUp(bool is_allowed) {
  if (is_allowed == is_allow_all_up_) return;
  is_allow_all_up_ = is_allowed;
  BroadcastPressed();
}

void TZLKBaseGraphicButton::BroadcastPressed() { plat::BroadcastButtonPressed(*this, group_index_); }

void TZLKBaseGraphicButton::SetTransparent(bool is_transparent) {
  if (is_transparent == is_transparent_) return;
  is_transparent_ = is_transparent;
  ZLKSetOpaqueStyle(control_style_, !is_transparent_);
  Invalidate();
}

void TZLKBaseGraphicButton::SetDropDownMenu(plat::TPopupMenu* menu) {
  if (menu == drop_down_menu_) return;
  drop_down_menu_ = menu;
  if (menu != nullptr) menu->FreeNotification(this);
}

void TZLKBaseGraphicButton::SetDropDownCombo(bool is_combo) {
  if (is_combo == is_drop_down_combo_) return;
  is_drop_down_combo_ = is_combo;
  SetWidth(Width() + (is_combo ? drop_down_combo_width_ : -drop_down_combo_width_));
}

void TZLKBaseGraphicButton::Notification(plat::TComponent* component, plat::TOperation operation) {
  TZLKBaseControl::Notification(component, operation);
  if (operation == plat::opRemove && component == drop_down_menu_) drop_down_menu_ = nullptr;
}

bool TZLKBaseGraphicButton::IsInDropDownPart(int x) const {
  return !is_drop_down_combo_ || x >= Width() - drop_down_combo_width_;
}

void TZLKBaseGraphicButton::DropDown() {
  if (drop_down_menu_ == nullptr) return;
  const std::weak_ptr<void> alive = AliveToken();
  StateChange(bsDropDownOpen);
  if (OnDropDown) OnDropDown(this);
  if (alive.expired() || drop_down_menu_ == nullptr || Parent() == nullptr) return;
  const plat::POINT place = is_drop_down_right_ ? plat::POINT{Left() + Width(), Top() + drop_down_indent_}
                                                : plat::POINT{Left() + drop_down_indent_, Top() + Height()};
  const plat::POINT screen = Parent()->ClientToScreen(place);
  drop_down_menu_->Popup(screen.x, screen.y);
  if (alive.expired()) return;
  // The clicks that closed the menu are not this button's.
  plat::MSG pending{};
  while (plat::PeekMessage(&pending, nullptr, plat::WM_MOUSEFIRST, plat::WM_MOUSEWHEEL, plat::PM_REMOVE)) {
  }
  if (const plat::HWND capture = plat::GetCapture()) plat::SendMessage(capture, plat::WM_CANCELMODE, 0, 0);
  is_tracking_ = false;
  StateChange(bsMouseOver);
}

void TZLKBaseGraphicButton::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x, int y) {
  TZLKBaseControl::MouseDown(button, shift, x, y);
  if (button != plat::mbLeft || !Enabled() || !VerifyTransparency(x, y)) return;
  if (drop_down_menu_ != nullptr) {
    if (state_ == bsDropDownOpen) {
      StateChange(bsMouseOver);
      return;
    }
    if (IsInDropDownPart(x)) {
      DropDown();
      return;
    }
  }
  is_tracking_ = true;
  if (!(is_pressed_ && group_index_ != 0)) StateChange(bsDown);
  if (!is_repeated_click_) return;
  const std::weak_ptr<void> alive = AliveToken();
  Click();
  if (alive.expired()) return;
  if (timer_idents_[kRepeatTimer] == 0) {
    timer_idents_[kRepeatTimer] = ZLKTakeTimer(repeating_delay_, [this](plat::TObject*) { RepeatTick(); });
  }
  ZLKSetTimer(timer_idents_[kRepeatTimer], repeating_delay_, true);
}

void TZLKBaseGraphicButton::RepeatTick() {
  ZLKSetTimer(timer_idents_[kRepeatTimer], repeating_interval_, true);
  if (!is_tracking_ || !IsOverNow()) return;
  try {
    Click();
  } catch (...) {
    // A raising handler ends the repeats; the timer does not outlive it.
    DropTimer(kRepeatTimer);
    throw;
  }
}

void TZLKBaseGraphicButton::MouseMove(plat::TShiftState shift, int x, int y) {
  TZLKBaseControl::MouseMove(shift, x, y);
  const bool is_over = VerifyTransparency(x, y);
  if (is_tracking_) {
    if (is_over) {
      StateChange(is_pressed_ && group_index_ != 0 ? bsOptionSet : bsDown);
    } else {
      StateChange(is_pressed_ && group_index_ != 0 ? bsOptionSet : bsUp);
    }
    return;
  }
  if (is_allow_mouse_over_ && Enabled() && is_over && state_ == bsUp) StateChange(bsMouseOver);
}

void TZLKBaseGraphicButton::MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) {
  TZLKBaseControl::MouseUp(button, shift, x, y);
  if (!is_tracking_ || button != plat::mbLeft) return;
  is_tracking_ = false;
  DropTimer(kRepeatTimer);
  const bool is_over = VerifyTransparency(x, y);
  is_releasing_ = true;
  if (group_index_ != 0) {
    if (is_over && !(is_pressed_ && !is_allow_all_up_)) {
      SetPressed(!is_pressed_);
    } else {
      StateChange(is_pressed_ ? bsOptionSet : bsUp);
    }
  } else {
    StateChange(is_over && is_allow_mouse_over_ ? bsMouseOver : bsUp);
  }
  is_releasing_ = false;
  if (is_over && !is_repeated_click_) Click();
}

void TZLKBaseGraphicButton::MouseEnter() {
  is_mouse_over_ = true;
  if (is_allow_mouse_over_ && Enabled() && !is_tracking_ && state_ == bsUp) StateChange(bsMouseOver);
  TZLKBaseControl::MouseEnter();
}

void TZLKBaseGraphicButton::MouseExit() {
  is_mouse_over_ = false;
  if (!is_tracking_ && state_ == bsMouseOver) StateChange(bsUp);
  if (is_hide_hint_ && plat::Application != nullptr) plat::Application->HideHint();
  TZLKBaseControl::MouseExit();
}

void TZLKBaseGraphicButton::Accelerator() {
  if (drop_down_menu_ != nullptr) {
    DropDown();
    return;
  }
  if (group_index_ != 0) {
    if (!(is_pressed_ && !is_allow_all_up_)) SetPressed(!is_pressed_);
    Click();
    return;
  }
  const std::weak_ptr<void> alive = AliveToken();
  StateChange(bsMouseOver);
  StateChange(bsDown);
  Click();
  if (alive.expired()) return;
  StateChange(IsOverNow() ? bsMouseOver : bsUp);
}

void TZLKBaseGraphicButton::Dispatch(plat::TMessage& msg) {
  switch (msg.Msg) {
    case plat::CM_BUTTONPRESSED: {
      // The group may hold buttons of other classes: the sender is read as a group button.
      const plat::TGroupButton* sender = plat::GroupButtonSender(msg);
      if (sender == nullptr || sender == this || static_cast<int>(msg.WParam) != group_index_ || group_index_ == 0) {
        return;
      }
      if (sender->GroupButtonDown() && is_pressed_) {
        is_pressed_ = false;
        StateChange(bsUp);
      }
      is_allow_all_up_ = sender->GroupButtonAllowAllUp();
      return;
    }
    case plat::CM_ENABLEDCHANGED:
      if (Enabled()) {
        StateChange(is_pressed_ ? bsOptionSet : bsUp);
      } else {
        StateChange(is_pressed_ ? bsDisabledDown : bsDisabledUp);
      }
      Invalidate();
      return;
    case plat::CM_DIALOGCHAR:
      if (plat::IsAccel(static_cast<char32_t>(msg.WParam), Caption()) && Enabled() && Visible() &&
          Parent() != nullptr && Parent()->Enabled()) {
        Accelerator();
        msg.Result = 1;
        return;
      }
      break;
    default:
      break;
  }
  TZLKBaseControl::Dispatch(msg);
}

}  // namespace zlk
