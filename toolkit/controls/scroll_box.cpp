// The toolkit's scroll box and the background it passes on.
#include "zlk/scroll_box.h"

#include "plat/forms/canvas.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/user.h"

namespace zlk {
namespace {

constexpr plat::WORD kEndScroll = plat::SB_ENDSCROLL;

}  // namespace

TZLKCustomScrollBox::TZLKCustomScrollBox(plat::TComponent* owner)
    : plat::TScrollBox(owner), bevel_(std::make_unique<TZLKScrollBoxBevel>()) {
  bevel_->OnChange = [this](plat::TObject*) {
    if (bevel_->GetRecreateWnd() && HandleAllocated()) RecreateWnd();
    if (HandleAllocated()) plat::SetWindowPos(Handle(), nullptr, 0, 0, 0, 0, plat::SWP_NOMOVE | plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_FRAMECHANGED);
  };
  control_style_ = plat::TControlStyle::FromBits(2187);
  SetBorderStyle(plat::bsNone);
  SetCtl3D(true);
  SetBounds(Left(), Top(), 185, 41);
  if (HandleAllocated()) RecreateWnd();
}

TZLKCustomScrollBox::~TZLKCustomScrollBox() { bevel_->OnChange = nullptr; }

void TZLKCustomScrollBox::SetBevel(const TZLKBevel* bevel) {
  bevel_->Assign(bevel);
  Perform(CM_ZLKBEVELCHANGED, 0, 0);
}

void TZLKCustomScrollBox::CreateParams(plat::TCreateParams& params) {
  plat::TScrollBox::CreateParams(params);
  // In Windows mode the window's own border is the bevel: a client edge
  // with the 3D look.
  params.Style |= plat::WS_CLIPCHILDREN;
  if (bevel_->Mode() != bmWindows) return;
  if (Ctl3D()) {
    params.ExStyle |= plat::WS_EX_CLIENTEDGE;
  } else {
    params.Style |= plat::WS_BORDER;
  }
}

void TZLKCustomScrollBox::SetTransparent(bool is_transparent) {
  if (is_transparent == is_transparent_) return;
  is_transparent_ = is_transparent;
  ZLKSetOpaqueStyle(control_style_, !is_transparent_);
  if (HandleAllocated()) RecreateWnd();
}

void TZLKCustomScrollBox::SetDelta(uint8_t delta) {
  if (delta == 0 || delta == delta_) return;
  delta_ = delta;
  steps_ = 0;
}

bool TZLKCustomScrollBox::BackBitmapCheck() {
  TZLKBackgroundSource* source = ZLKBackgroundSourceOf(Parent());
  return source != nullptr && source->BackBitmapCheck();
}

plat::TBitmap* TZLKCustomScrollBox::BackBitmap() {
  TZLKBackgroundSource* source = ZLKBackgroundSourceOf(Parent());
  return source != nullptr ? source->BackBitmap() : nullptr;
}

bool TZLKCustomScrollBox::CheckOptimized() { return is_transparent_ && BackBitmapCheck(); }

plat::POINT TZLKCustomScrollBox::BackMapPoint(plat::POINT point) {
  // The box's place in its parent, and the border: half of what the
  // non-client area takes beyond the scroll bars on each axis.
  const plat::RECT client = ClientRect();
  const auto style = static_cast<plat::DWORD>(plat::GetWindowLongPtr(Handle(), plat::GWL_STYLE));
  const int bar_width = (style & plat::WS_VSCROLL) != 0 ? plat::GetSystemMetrics(plat::SM_CXVSCROLL) : 0;
  const int bar_height = (style & plat::WS_HSCROLL) != 0 ? plat::GetSystemMetrics(plat::SM_CYHSCROLL) : 0;
  point.x += Left() + (Width() - client.right - bar_width) / 2;
  point.y += Top() + (Height() - client.bottom - bar_height) / 2;
  TZLKBackgroundSource* source = ZLKBackgroundSourceOf(Parent());
  return source != nullptr ? source->BackMapPoint(point) : point;
}

bool TZLKCustomScrollBox::BackDrawArea(plat::TCanvas* canvas, const plat::RECT& rect) {
  return CheckOptimized() && ZLKCopyBackground(canvas, rect, this, plat::POINT{rect.left, rect.top});
}

void TZLKCustomScrollBox::CalcNonClient(plat::RECT& window) {
  // The outer width on the left and top, the extra (shadow) width on the right and bottom.
  window.left += bevel_->Ext();
  window.top += bevel_->Ext();
  window.right -= bevel_->Extr();
  window.bottom -= bevel_->Extr();
}

void TZLKCustomScrollBox::PaintBevel() {
  const plat::HDC dc = plat::GetWindowDC(Handle());
  plat::TCanvas canvas;
  canvas.SetHandle(dc);
  plat::RECT inner{};
  bevel_->PaintBevel(&canvas, plat::RECT{0, 0, Width(), Height()}, inner, is_transparent_);
  canvas.SetHandle(nullptr);
  plat::ReleaseDC(Handle(), dc);
}

bool TZLKCustomScrollBox::ShowsBothBars() {
  const auto style = static_cast<plat::DWORD>(plat::GetWindowLongPtr(Handle(), plat::GWL_STYLE));
  return (style & plat::WS_HSCROLL) != 0 && (style & plat::WS_VSCROLL) != 0;
}

void TZLKCustomScrollBox::Scrolled(plat::WORD code) {
  if (!CheckOptimized()) return;
  if (is_counting_) ++steps_;
  if (steps_ < delta_ && code != kEndScroll) return;
  steps_ = 0;
  Invalidate();
  NotifyControls(CM_ZLKSCROLLBOXSCROLLED);
}

void TZLKCustomScrollBox::PaintFromBackground(plat::HDC dc) {
  plat::TCanvas canvas;
  canvas.SetHandle(dc);
  BackDrawArea(&canvas, ClientRect());
  canvas.SetHandle(nullptr);
}

void TZLKCustomScrollBox::PaintCorner() {
  if (!ShowsBothBars()) return;
  // The box between the bars, inside the border (in Windows mode 2 pixels
  // with the 3D look, 1 without; else the bevel's width).
  const int border = bevel_->Mode() == bmWindows ? (Ctl3D() ? 2 : 1) : bevel_->Ext();
  const plat::RECT client = ClientRect();
  const plat::RECT corner{border + client.right, border + client.bottom,
                          border + client.right + plat::GetSystemMetrics(plat::SM_CXVSCROLL),
                          border + client.bottom + plat::GetSystemMetrics(plat::SM_CYHSCROLL)};
  const plat::HDC dc = plat::GetWindowDC(Handle());
  plat::TCanvas canvas;
  canvas.SetHandle(dc);
  const bool is_painted =
      CheckOptimized() && ZLKCopyBackground(&canvas, corner, this, plat::POINT{client.right, client.bottom});
  if (!is_painted) {
    canvas.Brush()->SetColor(Color());
    canvas.FillRect(corner);
  }
  canvas.SetHandle(nullptr);
  plat::ReleaseDC(Handle(), dc);
}

void TZLKCustomScrollBox::Dispatch(plat::TMessage& msg) {
  switch (msg.Msg) {
    case plat::WM_HSCROLL:
    case plat::WM_VSCROLL:
      plat::TScrollBox::Dispatch(msg);
      Scrolled(plat::LOWORD(msg.WParam));
      return;
    case plat::WM_NCCALCSIZE:
      plat::TScrollBox::Dispatch(msg);
      if (bevel_->Mode() != bmWindows && msg.LParam != 0) CalcNonClient(*reinterpret_cast<plat::RECT*>(msg.LParam));
      return;
    case plat::WM_NCPAINT:
      plat::TScrollBox::Dispatch(msg);
      if (bevel_->Mode() != bmWindows) PaintBevel();
      PaintCorner();
      return;
    case CM_ZLKBEVELCHANGED:
      if (HandleAllocated()) RecreateWnd();
      return;
    case plat::WM_ERASEBKGND:
      if (!CheckOptimized()) break;
      // With fewer than two children the box shows the background itself.
      if (ControlCount() < 2) PaintFromBackground(reinterpret_cast<plat::HDC>(msg.WParam));
      msg.Result = 1;
      return;
    case plat::WM_PAINT:
      plat::TScrollBox::Dispatch(msg);
      if (OnPaint) OnPaint(this);
      return;
    case plat::WM_MOVE:
      plat::TScrollBox::Dispatch(msg);
      if (CheckOptimized()) {
        Repaint();
        NotifyControls(CM_ZLKBACKCHANGED);
      }
      return;
    case CM_ZLKBACKCHANGED:
      if (CheckOptimized()) {
        Invalidate();
        NotifyControls(CM_ZLKBACKCHANGED);
      }
      return;
    case plat::CM_COLORCHANGED:
      plat::TScrollBox::Dispatch(msg);
      if (ShowsBothBars()) PaintCorner();
      return;
    default:
      break;
  }
  plat::TScrollBox::Dispatch(msg);
}

}  // namespace zlk
