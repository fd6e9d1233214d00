// The windowed control bases: flat borders in the non-client area, mouse
// enter and exit, the events posted after a focus change, and the
// background taken from a transparent control's parent.
#include "zlk/custom_control.h"

#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/user.h"

namespace zlk {

TZLKBackgroundSource* ZLKBackgroundSourceOf(plat::TWinControl* parent) {
  if (parent == nullptr) return nullptr;
  if (auto* source = dynamic_cast<TZLKBackgroundSource*>(parent)) return source;
  auto* form = dynamic_cast<plat::TCustomForm*>(parent);
  if (form == nullptr) return nullptr;
  // A non-visual component of the form (its shape); controls on the form
  // take their background from their own parent, never through it.
  for (int i = 0; i < form->ComponentCount(); ++i) {
    plat::TComponent* component = form->Components(i);
    if (dynamic_cast<plat::TControl*>(component) != nullptr) continue;
    if (auto* source = dynamic_cast<TZLKBackgroundSource*>(component)) return source;
  }
  return nullptr;
}

bool ZLKCopyBackground(plat::TCanvas* canvas, const plat::RECT& rect, TZLKBackgroundSource* source,
                       plat::POINT point, TZLKBitmapEffectObject* effects) {
  if (source == nullptr || !source->BackBitmapCheck()) return false;
  plat::TBitmap* back = source->BackBitmap();
  if (back == nullptr || back->Empty()) return false;
  const plat::POINT origin = source->BackMapPoint(point);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (effects == nullptr || !effects->HasEffect()) {
    canvas->CopyRect(rect, back->Canvas(), plat::RECT{origin.x, origin.y, origin.x + width, origin.y + height});
    return true;
  }
  // The effects work on a 24-bit copy one pixel larger on every side, so
  // that neighbourhood effects see the pixels around the area.
  plat::TBitmap cut;
  effects->DrawCutRect(back, plat::RECT{origin.x - 1, origin.y - 1, origin.x + width + 1, origin.y + height + 1},
                       plat::RECT{1, 1, width + 1, height + 1}, &cut);
  canvas->CopyRect(rect, cut.Canvas(), plat::RECT{1, 1, width + 1, height + 1});
  return true;
}

void ZLKSetOpaqueStyle(plat::TControlStyle& style, bool is_opaque) {
  if (is_opaque) {
    style.Include(plat::csOpaque);
  } else {
    style.Exclude(plat::csOpaque);
  }
}

// ---- TZLKCustomControl ----------------------------------------------------------------------

TZLKCustomControl::TZLKCustomControl(plat::TComponent* owner)
    : plat::TCustomControl(owner),
      TZLKImageListLink(this, [this] { ImageListChanged(); }),
      back_fx_(std::make_unique<TZLKBitmapEffectObject>()) {
  back_fx_->OnChange = [this](plat::TObject*) { BackFXChanged(); };
  SetBounds(Left(), Top(), 100, 40);
  SetTabStop(false);
}

TZLKCustomControl::~TZLKCustomControl() { back_fx_->OnChange = nullptr; }

void TZLKCustomControl::ImageListChanged() {
  if (is_need_invalidate_) Invalidate();
}

void TZLKCustomControl::BackFXChanged() {
  if (IsOptimized()) {
    Repaint();
    NotifyChildrenBackChanged();
  } else {
    Invalidate();
  }
}

void TZLKCustomControl::Notification(plat::TComponent* component, plat::TOperation operation) {
  plat::TCustomControl::Notification(component, operation);
  ForgetRemoved(component, operation);
}

void TZLKCustomControl::CreateParams(plat::TCreateParams& params) {
  plat::TCustomControl::CreateParams(params);
  params.Style |= plat::WS_CLIPCHILDREN;
  params.WindowClassStyle &= ~(plat::CS_HREDRAW | plat::CS_VREDRAW);
  if (IsRealTransparent()) params.ExStyle |= plat::WS_EX_TRANSPARENT;
}

void TZLKCustomControl::SetFlat(bool is_flat) {
  if (is_flat == is_flat_) return;
  is_flat_ = is_flat;
  if (is_flat_) {
    DrawBackBorder();
  } else {
    DrawFrontBorder();
  }
}

void TZLKCustomControl::SetTransparent(bool is_transparent) {
  if (is_transparent == is_transparent_) return;
  is_transparent_ = is_transparent;
  ZLKSetOpaqueStyle(control_style_, !is_transparent_);
  if (HandleAllocated()) RecreateWnd();
}

void TZLKCustomControl::SetTransparencyMode(TZLKTransparencyMode mode) {
  if (mode == transparency_mode_) return;
  transparency_mode_ = mode;
  if (is_transparent_ && HandleAllocated()) RecreateWnd();
}

bool TZLKCustomControl::BackBitmapCheck() {
  if (!is_transparent_) return false;
  TZLKBackgroundSource* source = ZLKBackgroundSourceOf(Parent());
  return source != nullptr && source->BackBitmapCheck();
}

plat::TBitmap* TZLKCustomControl::BackBitmap() {
  TZLKBackgroundSource* source = ZLKBackgroundSourceOf(Parent());
  return source != nullptr ? source->BackBitmap() : nullptr;
}

plat::POINT TZLKCustomControl::BackMapPoint(plat::POINT point) {
  // The point in the parent: this control's place plus its border.
  const plat::RECT client = ClientRect();
  point.x += Left() + (Width() - client.right) / 2;
  point.y += Top() + (Height() - client.bottom) / 2;
  TZLKBackgroundSource* source = ZLKBackgroundSourceOf(Parent());
  return source != nullptr ? source->BackMapPoint(point) : point;
}

bool TZLKCustomControl::IsOptimized() { return BackBitmapCheck(); }

bool TZLKCustomControl::BackDrawArea(plat::TCanvas* canvas, const plat::RECT& rect) {
  return IsOptimized() && ZLKCopyBackground(canvas, rect, this, plat::POINT{rect.left, rect.top}, back_fx_.get());
}

plat::RECT TZLKCustomControl::GetScreenRect(const plat::RECT& rect) {
  const plat::POINT origin = ClientOrigin();
  return plat::RECT{rect.left + origin.x, rect.top + origin.y, rect.right + origin.x, rect.bottom + origin.y};
}

void TZLKCustomControl::InvalidateFrame() {
  if (Parent() == nullptr || !Parent()->HandleAllocated()) return;
  const plat::RECT bounds = BoundsRect();
  plat::InvalidateRect(Parent()->Handle(), &bounds, TRUE);
}

void TZLKCustomControl::RepBack(const plat::RECT& rect) {
  if (BackDrawArea(Canvas(), rect)) return;
  Canvas()->Brush()->SetColor(Color());
  Canvas()->FillRect(rect);
}

void TZLKCustomControl::FillControl() {
  if (IsRealTransparent()) return;  // the parent painted what lies under the window
  RepBack(ClientRect());
}

void TZLKCustomControl::Paint() {
  FillControl();
  DrawBackBorder();
}

void TZLKCustomControl::DrawFrontBorder() {
  if (!HandleAllocated()) return;
  const auto style = static_cast<plat::DWORD>(plat::GetWindowLongPtr(Handle(), plat::GWL_EXSTYLE));
  const bool has_edge = (style & plat::WS_EX_CLIENTEDGE) != 0;
  const bool has_border = (plat::GetWindowLongPtr(Handle(), plat::GWL_STYLE) & plat::WS_BORDER) != 0;
  if (!has_edge && !has_border) return;
  const plat::HDC dc = plat::GetWindowDC(Handle());
  plat::RECT rect{0, 0, Width(), Height()};
  if (has_edge && Ctl3D()) {
    plat::DrawEdge(dc, &rect, plat::EDGE_SUNKEN, plat::BF_RECT);
  } else {
    const plat::HBRUSH frame = plat::CreateSolidBrush(plat::ColorToRGB(plat::clWindowFrame));
    plat::FrameRect(dc, &rect, frame);
    plat::DeleteObject(frame);
  }
  plat::ReleaseDC(Handle(), dc);
}

void TZLKCustomControl::DrawBackBorder() {
  if (!HandleAllocated() || Focused() || !is_flat_ || is_mouse_above_) return;
  const auto style = static_cast<plat::DWORD>(plat::GetWindowLongPtr(Handle(), plat::GWL_EXSTYLE));
  const bool has_edge = (style & plat::WS_EX_CLIENTEDGE) != 0;
  const bool has_border = (plat::GetWindowLongPtr(Handle(), plat::GWL_STYLE) & plat::WS_BORDER) != 0;
  if (!has_edge && !has_border) return;
  const plat::HDC dc = plat::GetWindowDC(Handle());
  const plat::HBRUSH face = plat::CreateSolidBrush(plat::ColorToRGB(plat::clBtnFace));
  plat::RECT rect{0, 0, Width(), Height()};
  plat::FrameRect(dc, &rect, face);
  if (has_edge) {
    plat::InflateRect(&rect, -1, -1);
    plat::FrameRect(dc, &rect, face);
  }
  plat::DeleteObject(face);
  plat::ReleaseDC(Handle(), dc);
}

void TZLKCustomControl::MouseEnter() {
  if (!Enabled()) return;
  if (OnMouseEnter) OnMouseEnter(this);
}

void TZLKCustomControl::MouseExit() {
  if (!is_entered_) DrawBackBorder();
  if (Enabled() && OnMouseExit) OnMouseExit(this);
}

void TZLKCustomControl::PostToSelf(plat::UINT message) {
  if (HandleAllocated()) plat::PostMessage(Handle(), message, 0, 0);
}

void TZLKCustomControl::NotifyChildrenBackChanged() {
  for (int i = 0; i < ControlCount(); ++i) Controls(i)->Perform(CM_ZLKBACKCHANGED, 0, 0);
}

void TZLKCustomControl::Dispatch(plat::TMessage& msg) {
  const bool is_gone = ComponentState().Contains(plat::csLoading) || ComponentState().Contains(plat::csDestroying);
  switch (msg.Msg) {
    case plat::WM_SETFOCUS:
      plat::TCustomControl::Dispatch(msg);
      is_entered_ = true;
      if (is_flat_) DrawFrontBorder();
      PostToSelf(CM_ZLKAFTERENTER);
      return;
    case plat::WM_KILLFOCUS:
      plat::TCustomControl::Dispatch(msg);
      is_entered_ = false;
      DrawBackBorder();
      PostToSelf(CM_ZLKAFTEREXIT);
      return;
    case CM_ZLKAFTERENTER:
      if (OnAfterEnter) OnAfterEnter(this);
      return;
    case CM_ZLKAFTEREXIT:
      if (OnAfterExit) OnAfterExit(this);
      return;
    case plat::WM_SIZE:
      plat::TCustomControl::Dispatch(msg);
      if (IsRealTransparent() || IsOptimized()) {
        Repaint();
        NotifyChildrenBackChanged();
      } else {
        Invalidate();
      }
      return;
    case plat::WM_MOVE:
      plat::TCustomControl::Dispatch(msg);
      if (IsRealTransparent() || IsOptimized()) {
        Repaint();
        NotifyChildrenBackChanged();
      }
      return;
    case plat::WM_ERASEBKGND:
      if (IsRealTransparent() || IsOptimized()) {
        msg.Result = 1;
        return;
      }
      break;
    case plat::CM_SYSCOLORCHANGE:
      plat::TCustomControl::Dispatch(msg);
      if (!is_transparent_) Invalidate();
      return;
    case plat::CM_MOUSEENTER:
      plat::TCustomControl::Dispatch(msg);
      is_mouse_above_ = true;
      MouseEnter();
      return;
    case plat::CM_MOUSELEAVE:
      plat::TCustomControl::Dispatch(msg);
      is_mouse_above_ = false;
      MouseExit();
      return;
    case CM_ZLKBACKCHANGED:
      if (is_gone) return;
      if (IsOptimized()) {
        Repaint();
        NotifyChildrenBackChanged();
      } else {
        Invalidate();
      }
      return;
    case CM_ZLKSCROLLBOXSCROLLED:
      if (IsOptimized()) NotifyChildrenBackChanged();
      return;
    default:
      break;
  }
  plat::TCustomControl::Dispatch(msg);
}

// ---- Panels ---------------------------------------------------------------------------------

TZLKCustomPanel::TZLKCustomPanel(plat::TComponent* owner) : TZLKCustomControl(owner) {
  control_style_ = plat::TControlStyle::FromBits(2251);
  SetParentColor(false);
  SetColor(plat::clBtnFace);
}

TZLKCustomBevelPanel::TZLKCustomBevelPanel(plat::TComponent* owner)
    : TZLKCustomPanel(owner), bevel_(std::make_unique<TZLKBevel>()) {
  bevel_->SetSupport(true);
  bevel_->OnChange = [this](plat::TObject*) { BevelChanged(); };
}

TZLKCustomBevelPanel::~TZLKCustomBevelPanel() { bevel_->OnChange = nullptr; }

void TZLKCustomBevelPanel::SetBevel(const TZLKBevel* bevel) {
  bevel_->Assign(bevel);
  Perform(CM_ZLKBEVELCHANGED, 0, 0);
}

void TZLKCustomBevelPanel::BevelChanged() {
  if (bevel_->GetRecreateWnd() && HandleAllocated()) RecreateWnd();
  Realign();
  Invalidate();
}

void TZLKCustomBevelPanel::CreateParams(plat::TCreateParams& params) {
  TZLKCustomPanel::CreateParams(params);
  if (bevel_->Mode() != bmWindows) return;
  if (Ctl3D()) {
    params.ExStyle |= plat::WS_EX_CLIENTEDGE;
  } else {
    params.Style |= plat::WS_BORDER;
  }
}

plat::RECT TZLKCustomBevelPanel::AlignRect() { return bevel_->ClientRect(ClientRect()); }

void TZLKCustomBevelPanel::MouseEnter() {
  if (!Focused() && Flat() && !Entered()) DrawFrontBorder();
  TZLKCustomPanel::MouseEnter();
}

void TZLKCustomBevelPanel::DrawFrontBorder() {
  if (bevel_->Mode() == bmWindows) {
    TZLKCustomPanel::DrawFrontBorder();
    return;
  }
  plat::RECT inner{};
  bevel_->PaintBevel(Canvas(), ClientRect(), inner, Transparent());
}

void TZLKCustomBevelPanel::Paint() {
  FillControl();
  if (Focused() || !Flat()) {
    plat::RECT inner{};
    if (bevel_->Mode() != bmWindows) bevel_->PaintBevel(Canvas(), ClientRect(), inner, Transparent());
  } else {
    DrawBackBorder();
  }
}

}  // namespace zlk
