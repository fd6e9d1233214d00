// The form fill's hook: the form's erase is answered by PaintClientArea
// whenever it painted, and every size, scroll or palette change of the form
// invalidates its client area, so the background is always painted whole.
#include "zlk/form_fill.h"

#include "plat/forms/controls.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "zlk/container.h"

namespace zlk {

TZLKCustomFormFill::TZLKCustomFormFill(plat::TComponent* owner)
    : TZLKWndProcComponent(owner), TZLKImageListLink(this, [this] { GetIMLChange(); }) {}

TZLKCustomFormFill::~TZLKCustomFormFill() {
  Destroying();
  Restore();
}

void TZLKCustomFormFill::SetPaintMode(TZLKPaintMode mode) {
  if (mode == paint_mode_) return;
  paint_mode_ = mode;
  if (Enabled()) InvalidateOwner(true);
}

void TZLKCustomFormFill::Init() {
  const bool was_hooked = Hooked();
  TZLKWndProcComponent::Init();
  if (!was_hooked && Hooked()) InvalidateOwner(true);
}

// Also when this component is freed on its own: the form must not keep
// showing a background nobody paints any more. A form on its way out is
// left alone (InvalidateOwner checks).
void TZLKCustomFormFill::RestoreState() { InvalidateOwner(true); }

bool TZLKCustomFormFill::HasInternal() const { return ZLKIsGlobalIdent(ImageList()); }

void TZLKCustomFormFill::WriteInternal(plat::TStream& stream) const { ZLKWriteGlobalIdent(stream, ImageList()); }

void TZLKCustomFormFill::ReadInternal(plat::TStream& stream) { SetImageList(ZLKReadGlobalIdent(stream)); }

plat::TWinControl* TZLKCustomFormFill::OwnerControl() const { return dynamic_cast<plat::TWinControl*>(Owner()); }

void TZLKCustomFormFill::InvalidateOwner(bool erase) const {
  plat::TWinControl* owner = OwnerControl();
  if (owner == nullptr || !owner->HandleAllocated() || owner->ComponentState().Contains(plat::csDestroying)) return;
  plat::InvalidateRect(owner->Handle(), nullptr, erase ? TRUE : FALSE);
}

void TZLKCustomFormFill::GetIMLChange() {
  if (ComponentState().Contains(plat::csDesigning) || !Enabled()) return;
  InvalidateOwner(true);
}

void TZLKCustomFormFill::Notification(plat::TComponent* component, plat::TOperation operation) {
  TZLKWndProcComponent::Notification(component, operation);
  ForgetRemoved(component, operation);
}

bool TZLKCustomFormFill::HookProc(plat::TMessage& msg) {
  if (!Enabled()) return false;
  switch (msg.Msg) {
    case plat::WM_SIZE:
      is_resized_ = true;
      InvalidateOwner(is_erase_back_);
      return false;
    case plat::WM_ERASEBKGND:
      if (!PaintClientArea(reinterpret_cast<plat::HDC>(msg.WParam))) return false;
      msg.Result = 1;
      return true;
    case plat::WM_HSCROLL:
    case plat::WM_VSCROLL:
      InvalidateOwner(false);
      return false;
    case plat::WM_PALETTECHANGED:
      InvalidateOwner(true);
      return false;
    default:
      return false;
  }
}

bool TZLKCustomFormFill::PaintClientArea(plat::HDC dc) {
  if (ComponentState().Contains(plat::csLoading)) return false;
  if (paint_mode_ != pcOwnerDraw || !OnPaint) return false;
  plat::TWinControl* owner = OwnerControl();
  if (owner == nullptr || dc == nullptr) return false;
  const plat::RECT client = owner->ClientRect();
  plat::TCanvas canvas;
  canvas.SetHandle(dc);
  if (is_default_fill_) {
    canvas.Brush()->SetColor(owner->Color());
    canvas.Brush()->SetStyle(plat::bsSolid);
    canvas.FillRect(client);
  }
  OnPaint(this, &canvas, client);
  canvas.SetHandle(nullptr);
  return true;
}

}  // namespace zlk
