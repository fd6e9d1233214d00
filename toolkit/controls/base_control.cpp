// The windowless control bases.
#include "zlk/base_control.h"

#include "zlk/custom_control.h"

namespace zlk {

TZLKControl::TZLKControl(plat::TComponent* owner) : plat::TGraphicControl(owner) {}

void TZLKControl::SetBounds(int left, int top, int width, int height) {
  int changes = 0;
  if (left != Left() || top != Top()) changes |= kZLKBoundsMoved;
  if (width != Width() || height != Height()) changes |= kZLKBoundsResized;
  plat::TGraphicControl::SetBounds(left, top, width, height);
  if (changes != 0 && OnBoundsChange && !ComponentState().Contains(plat::csLoading)) OnBoundsChange(this, changes);
}

void TZLKControl::MouseEnter() {
  if (Enabled() && OnMouseEnter) OnMouseEnter(this);
}

void TZLKControl::MouseExit() {
  if (Enabled() && OnMouseExit) OnMouseExit(this);
}

void TZLKControl::Dispatch(plat::TMessage& msg) {
  switch (msg.Msg) {
    case plat::CM_MOUSEENTER:
      plat::TGraphicControl::Dispatch(msg);
      MouseEnter();
      return;
    case plat::CM_MOUSELEAVE:
      plat::TGraphicControl::Dispatch(msg);
      MouseExit();
      return;
    default:
      plat::TGraphicControl::Dispatch(msg);
  }
}

TZLKBaseControl::TZLKBaseControl(plat::TComponent* owner)
    : TZLKControl(owner),
      TZLKImageListLink(this, [this] { ImageListChanged(); }),
      back_fx_(std::make_unique<TZLKBitmapEffectObject>()) {
  back_fx_->OnChange = [this](plat::TObject*) { Invalidate(); };
}

TZLKBaseControl::~TZLKBaseControl() { back_fx_->OnChange = nullptr; }

void TZLKBaseControl::Notification(plat::TComponent* component, plat::TOperation operation) {
  TZLKControl::Notification(component, operation);
  ForgetRemoved(component, operation);
}

bool TZLKBaseControl::CheckOptimized() {
  TZLKBackgroundSource* source = ZLKBackgroundSourceOf(Parent());
  return source != nullptr && source->BackBitmapCheck();
}

bool TZLKBaseControl::BackDrawArea(plat::TCanvas* canvas, const plat::RECT& rect) {
  return ZLKCopyBackground(canvas, rect, ZLKBackgroundSourceOf(Parent()), plat::POINT{Left() + rect.left, Top() + rect.top},
                           back_fx_.get());
}

void TZLKBaseControl::Dispatch(plat::TMessage& msg) {
  if (msg.Msg == CM_ZLKBACKCHANGED) {
    back_fx_->Change();  // the buffered result is of the old background
    if (CheckOptimized()) Invalidate();
    return;
  }
  TZLKControl::Dispatch(msg);
}

}  // namespace zlk
