// The spin edit's two-way button: the anti-diagonal splits it into an up and
// a down half; a press fires once and arms the repeat timer, which fires the
// half under the pointer while it stays pressed.
#include <cmath>

#include "common/app_timers.h"
#include "plat/forms/graphics.h"
#include "plat/messages.h"
#include "zlk/frames.h"
#include "zlk/spin_edit.h"

namespace zlk {
namespace {

// x rounded to the nearest integer, halves to the even one.
int RoundEven(double x) { return static_cast<int>(std::nearbyint(x)); }

void Line(plat::TCanvas* canvas, std::initializer_list<plat::POINT> points) {
  auto it = points.begin();
  canvas->MoveTo(it->x, it->y);
  for (++it; it != points.end(); ++it) canvas->LineTo(it->x, it->y);
}

}  // namespace

TZLKSpinButton::TZLKSpinButton(plat::TComponent* owner) : plat::TGraphicControl(owner) {
  control_style_.Include(plat::csCaptureMouse);
  control_style_.Include(plat::csOpaque);
  SetBounds(0, 0, 20, 20);
}

TZLKSpinButton::~TZLKSpinButton() { ReleaseTimer(); }

uint8_t TZLKSpinButton::HalfAt(int x, int y) const {
  const double width = Width();
  const double height = Height() > 0 ? Height() : 1;
  return y > height - x * width / height ? kLower : kUpper;
}

void TZLKSpinButton::FireState(uint8_t state) {
  const plat::TNotifyEvent& event = state == kLower ? OnBottomClick : OnTopClick;
  if (event) event(this);
}

void TZLKSpinButton::SetState(uint8_t state) {
  if (state == state_) return;
  state_ = state;
  Repaint();
}

void TZLKSpinButton::ReleaseTimer() {
  ZLKDropTimer(timer_ident_);
  timer_ident_ = 0;
}

void TZLKSpinButton::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x, int y) {
  plat::TGraphicControl::MouseDown(button, shift, x, y);
  if (button != plat::mbLeft || !Enabled()) return;
  if (state_ == kNormal) {
    pressed_half_ = kNormal;
    const uint8_t half = HalfAt(x, y);
    state_ = half;
    const std::weak_ptr<void> alive = AliveToken();
    FireState(half);
    if (alive.expired()) return;
    pressed_half_ = half;
    Repaint();
  }
  if (timer_ident_ == 0) timer_ident_ = ZLKTakeTimer(int64_t{interval_} + 200, [this](plat::TObject* sender) { Tick(sender); });
  ZLKSetTimer(timer_ident_, int64_t{interval_} + 200, true);
  is_tracking_ = true;
}

void TZLKSpinButton::Tick(plat::TObject*) {
  if (timer_ident_ != 0) ZLKSetTimer(timer_ident_, interval_, true);
  if (state_ == kNormal || !MouseCapture()) return;
  try {
    FireState(state_);
  } catch (...) {
    // A raising handler ends the repeats; the error goes on to the pool.
    ReleaseTimer();
    throw;
  }
}

void TZLKSpinButton::MouseMove(plat::TShiftState shift, int x, int y) {
  plat::TGraphicControl::MouseMove(shift, x, y);
  if (!is_tracking_) return;
  if (IsInside(x, y)) {
    const uint8_t half = HalfAt(x, y);
    if (state_ != half) SetState(half == pressed_half_ ? half : kNormal);
  } else if (state_ != kNormal) {
    SetState(kNormal);
  }
}

void TZLKSpinButton::MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) {
  plat::TGraphicControl::MouseUp(button, shift, x, y);
  if (!is_tracking_) return;
  is_tracking_ = false;
  if (!IsInside(x, y)) {
    // The timer stays idle until the next press; the button looks up again
    // also when no move outside came before the release.
    SetState(kNormal);
    return;
  }
  pressed_half_ = kNormal;
  ReleaseTimer();
  state_ = kNormal;
  Repaint();
}

void TZLKSpinButton::Dispatch(plat::TMessage& msg) {
  if (msg.Msg == plat::CM_ENABLEDCHANGED) {
    state_ = Enabled() ? kNormal : kDisabled;
    Repaint();
    return;
  }
  plat::TGraphicControl::Dispatch(msg);
}

void TZLKSpinButton::Paint() {
  if (!Enabled()) is_tracking_ = false;
  if (Width() <= 0 || Height() <= 0) return;
  if (frames_ == nullptr || frames_->Height() != Height() || frames_->Width() / 4 != Width()) DrawFrames();
  const plat::RECT source{state_ * Width(), 0, (state_ + 1) * Width(), Height()};
  Canvas()->CopyRect(plat::RECT{0, 0, Width(), Height()}, frames_->Canvas(), source);
}

void TZLKSpinButton::DrawFrames() {
  const int width = Width();
  const int height = Height();
  frames_ = std::make_unique<plat::TBitmap>();
  frames_->SetSize(width * 4, height);
  plat::TBitmap frame;
  frame.SetSize(width, height);
  for (int k = 0; k < 4; ++k) {
    DrawFrame(frame.Canvas(), k, width, height);
    frames_->Canvas()->CopyRect(plat::RECT{k * width, 0, (k + 1) * width, height}, frame.Canvas(),
                                plat::RECT{0, 0, width, height});
  }
}

void TZLKSpinButton::DrawFrame(plat::TCanvas* canvas, int k, int w, int h) {
  using plat::clBtnHighlight;
  using plat::clBtnShadow;
  canvas->Brush()->SetColor(plat::clBtnFace);
  canvas->Pen()->SetColor(plat::clWindowFrame);
  canvas->Pen()->SetWidth(1);
  canvas->Rectangle(0, 0, w, h);
  Line(canvas, {{-1, h}, {w, -1}});
  // Upper half.
  canvas->Pen()->SetColor(k == kUpper ? clBtnShadow : clBtnHighlight);
  Line(canvas, {{1, h - 4}, {1, 1}, {w - 3, 1}});
  if (k != kUpper) {
    canvas->Pen()->SetColor(clBtnShadow);
    Line(canvas, {{1, h - 3}, {w - 2, 0}});
  }
  // Lower half.
  canvas->Pen()->SetColor(k == kLower ? clBtnHighlight : clBtnShadow);
  Line(canvas, {{2, h - 2}, {w - 2, h - 2}, {w - 2, 1}});
  canvas->Pen()->SetColor(k == kLower ? clBtnShadow : clBtnHighlight);
  Line(canvas, {{2, h - 2}, {w - 1, 1}});
  if (k == kLower) {
    canvas->Pen()->SetColor(clBtnShadow);
    Line(canvas, {{3, h - 2}, {w - 1, 2}});
  }
  // The arrows; a pressed one moves one pixel right and down.
  const bool is_enabled = k != kDisabled;
  const int up_shift = k == kUpper ? 1 : 0;
  const int down_shift = k == kLower ? 1 : 0;
  ZLKDrawTriangle(canvas, RoundEven(w / 4.0 - 2) + 1 + up_shift, RoundEven(h / 4.0 - 2) + 1 + up_shift, 3,
                  plat::clBlack, false, is_enabled);
  ZLKDrawTriangle(canvas, RoundEven(3 * w / 4.0 - 2) - 1 + down_shift, RoundEven(3 * h / 4.0 - 2) - 1 + down_shift, 3,
                  plat::clBlack, true, is_enabled);
}

}  // namespace zlk
