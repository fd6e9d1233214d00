// The painted controls: TControlCanvas, TGraphicControl (painted into its
// parent's DC, moved and clipped to its bounds), TCustomControl (its own
// window's DC) and TScrollingWinControl (children scrolled by the window's
// scroll bars).
#include <algorithm>

#include "control_internal.h"
#include "plat/forms/forms.h"
#include "plat/gdi.h"

namespace plat {

// ---- TControlCanvas -------------------------------------------------------------------------

TControlCanvas::~TControlCanvas() { FreeHandle(); }

// Starting at the control, the code walks up through non-windowed parents, adding each one's Left
// and Top, until it reaches a windowed ancestor. It throws if there is none or that ancestor has
// no window yet. For example, a control at (10,5) inside a window gets a clip of 10..10+Width by
// 5..5+Height, with the origin moved so the canvas's (0,0) is the control's corner.
void TControlCanvas::CreateHandle() {
  // Outside WM_PAINT: a DC of the nearest window, moved to the control.
  TControl* control = control_;
  POINT offset{0, 0};
  while (control != nullptr && dynamic_cast<TWinControl*>(control) == nullptr) {
    offset.x += control->Left();
    offset.y += control->Top();
    control = control->Parent();
  }
  auto* window = static_cast<TWinControl*>(control);
  if (window == nullptr || !window->HandleAllocated()) throw EInvalidOperation("Control has no window to draw into");
  own_window_ = window->Handle();
  own_dc_ = GetDC(own_window_);
  // The DC state is saved so FreeHandle can undo the clip and origin before the DC goes back to
  // its window.
  saved_dc_ = SaveDC(own_dc_);
  if (offset.x != 0 || offset.y != 0) {
    IntersectClipRect(own_dc_, offset.x, offset.y, offset.x + control_->Width(), offset.y + control_->Height());
    OffsetViewportOrgEx(own_dc_, offset.x, offset.y, nullptr);
  }
  SetHandle(own_dc_);
}

void TControlCanvas::FreeHandle() {
  // Only a DC this canvas obtained for itself is released; DCs lent for a paint are left alone.
  // The canvas is detached and the DC's state restored before the DC is released.
  if (own_dc_ == nullptr) return;
  HDC dc = own_dc_;
  own_dc_ = nullptr;
  SetHandle(nullptr);
  RestoreDC(dc, saved_dc_);
  ReleaseDC(own_window_, dc);
  own_window_ = nullptr;
}

namespace {

// Lends a DC to a canvas for one paint; the canvas lets go on every path.
class CanvasPaint {
 public:
  // Any DC the canvas holds itself is released first, so it is not lost when the lent DC replaces
  // it.
  CanvasPaint(TControlCanvas* canvas, HDC dc) : canvas_(canvas) {
    canvas_->FreeHandle();
    canvas_->Lock();
    canvas_->SetHandle(dc);
  }
  // The lent DC ends with the paint, so the canvas is detached from it before it is unlocked.
  ~CanvasPaint() {
    canvas_->SetHandle(nullptr);
    canvas_->Unlock();
  }
  // Copying is disabled so only one object ever detaches and unlocks the canvas.
  CanvasPaint(const CanvasPaint&) = delete;
  CanvasPaint& operator=(const CanvasPaint&) = delete;

 private:
  TControlCanvas* canvas_;
};

}  // namespace

// ---- TGraphicControl ------------------------------------------------------------------------

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), canvas_(std::make_unique<TControlCanvas>(this)) {}

TGraphicControl::~TGraphicControl() = default;

void TGraphicControl::Dispatch(TMessage& msg) {
  // The DC arrives in WParam from the parent's paint. A paint message without one goes to the base
  // class.
  if (msg.Msg == WM_PAINT && msg.WParam != 0) {
    CanvasPaint paint(canvas_.get(), reinterpret_cast<HDC>(msg.WParam));
    Paint();
    return;
  }
  TControl::Dispatch(msg);
}

// ---- TCustomControl -------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner)
    : TWinControl(owner), canvas_(std::make_unique<TControlCanvas>(this)) {}

TCustomControl::~TCustomControl() {
  // The window goes first, so no paint reaches a canvas being freed.
  DestroyHandle();
}

void TCustomControl::PaintWindow(HDC dc) {
  CanvasPaint paint(canvas_.get(), dc);
  Paint();
}

// ---- TScrollingWinControl -------------------------------------------------------------------

TScrollingWinControl::TScrollingWinControl(TComponent* owner) : TWinControl(owner) {}

void TScrollingWinControl::CreateParams(TCreateParams& params) {
  TWinControl::CreateParams(params);
  // The class redraw styles are removed, so a resize does not repaint the whole window; WM_SIZE
  // recomputes the scroll bars instead.
  params.WindowClassStyle &= ~static_cast<UINT>(CS_HREDRAW | CS_VREDRAW);
}

void TScrollingWinControl::SetAutoScroll(bool is_auto_scroll) {
  if (is_auto_scroll == is_auto_scroll_) return;
  is_auto_scroll_ = is_auto_scroll;
  if (is_auto_scroll) {
    UpdateScrollBars();
  } else {
    // Scrolling back by the current position returns the children to their unscrolled places
    // before the bars are hidden. With scroll_pos_ of (0,40), ScrollBy(0,40) moves every child
    // down 40 and sets the position to 0.
    ScrollBy(scroll_pos_.x, scroll_pos_.y);
    range_ = SIZE{0, 0};
    if (HandleAllocated()) ShowScrollBar(Handle(), SB_BOTH, FALSE);
  }
}

// dx and dy are how far the children move; scroll_pos_ changes by the opposite amount. Aligning is
// disabled while the children move, and the guard turns it back on even if SetBounds throws.
void TScrollingWinControl::ScrollBy(int dx, int dy) {
  if (dx == 0 && dy == 0) return;
  DisableAlign();
  struct Enable {
    TScrollingWinControl* self;
    ~Enable() { self->EnableAlign(); }
  } enable{this};
  scroll_pos_.x -= dx;
  scroll_pos_.y -= dy;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    child->SetBounds(child->Left() + dx, child->Top() + dy, child->Width(), child->Height());
  }
  if (HandleAllocated()) InvalidateRect(Handle(), nullptr, TRUE);
}

void TScrollingWinControl::ScrollInView(TControl* control) {
  // Only direct children are scrolled into view.
  if (control == nullptr || !ContainsControl(control) || control->Parent() != this) return;
  const RECT client = ClientRect();
  int dx = 0;
  int dy = 0;
  if (control->Left() < 0) dx = -control->Left();
  else if (control->Left() + control->Width() > client.right)
    dx = -std::min(control->Left(), control->Left() + control->Width() - static_cast<int>(client.right));
  if (control->Top() < 0) dy = -control->Top();
  else if (control->Top() + control->Height() > client.bottom)
    dy = -std::min(control->Top(), control->Top() + control->Height() - static_cast<int>(client.bottom));
  ScrollBy(dx, dy);
  UpdateScrollBars();
}

void TScrollingWinControl::AlignControls(TControl* changed, RECT& rect) {
  TWinControl::AlignControls(changed, rect);
  UpdateScrollBars();
}

void TScrollingWinControl::UpdateScrollBars() {
  // The flag stops reentry: ShowScrollBar and ScrollBy can resize or realign the control, and that
  // handling calls back here. The Clear guard resets the flag on every exit.
  if (!is_auto_scroll_ || !HandleAllocated() || is_updating_bars_) return;
  is_updating_bars_ = true;
  struct Clear {
    bool& flag;
    ~Clear() { flag = false; }
  } clear{is_updating_bars_};
  // The extent of the children in unscrolled coordinates.
  int right = 0;
  int bottom = 0;
  for (int i = 0; i < ControlCount(); ++i) {
    TControl* child = Controls(i);
    // Hidden children and aligned children are left out; the aligned ones follow the client area,
    // so they add nothing to the range.
    if (!child->Visible() || child->Align() != alNone) continue;
    // Adding the scroll position gives unscrolled coordinates: a child at Top 20 with
    // scroll_pos_.y of 100 ends at 120 plus its height.
    right = std::max(right, child->Left() + scroll_pos_.x + child->Width());
    bottom = std::max(bottom, child->Top() + scroll_pos_.y + child->Height());
  }
  range_ = SIZE{right, bottom};
  ShowNeededScrollBars(right, bottom);
  const RECT client = ClientRect();
  for (int bar : {SB_HORZ, SB_VERT}) {
    const int range = bar == SB_HORZ ? right : bottom;
    const int page = bar == SB_HORZ ? client.right : client.bottom;
    SCROLLINFO info;
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    info.nMin = 0;
    // Content that fits gets a range of 0..0 and a page of 0. With content 500 high and a
    // 200-pixel page, nMax is 499, nPage is 200 and the largest position is 300.
    info.nMax = range > page ? range - 1 : 0;
    info.nPage = range > page ? static_cast<UINT>(page) : 0;
    int& pos = bar == SB_HORZ ? scroll_pos_.x : scroll_pos_.y;
    const int max_pos = std::max(0, range - page);
    // If the client grew or the content shrank, the position may lie past the new maximum; the
    // view is scrolled back by the excess.
    if (pos > max_pos) {
      const int delta = pos - max_pos;
      if (bar == SB_HORZ) ScrollBy(delta, 0);
      else ScrollBy(0, delta);
    }
    info.nPos = pos;
    SetScrollInfo(Handle(), bar, &info, TRUE);
  }
}

void TScrollingWinControl::ShowNeededScrollBars(int right, int bottom) {
  // A bar that appears narrows the client area, which may call for the
  // other one; the area only shrinks while bars appear, so a few passes settle it.
  for (int pass = 0; pass < 3; ++pass) {
    const RECT client = ClientRect();
    const DWORD style = static_cast<DWORD>(GetWindowLongPtr(Handle(), GWL_STYLE));
    bool is_changed = false;
    for (int bar : {SB_HORZ, SB_VERT}) {
      const bool is_needed = bar == SB_HORZ ? right > client.right : bottom > client.bottom;
      const bool is_shown = (style & (bar == SB_HORZ ? WS_HSCROLL : WS_VSCROLL)) != 0;
      if (is_needed == is_shown) continue;
      ShowScrollBar(Handle(), bar, is_needed ? TRUE : FALSE);
      is_changed = true;
    }
    if (!is_changed) return;
  }
}

// One line is a tenth of a page, at least 1 pixel. The largest position is nMax minus (page - 1):
// with nMax 499 and page 200 that is 300. Codes not listed, such as end-of-scroll, change nothing.
void TScrollingWinControl::Scroll(int bar, WORD code) {
  SCROLLINFO info;
  info.fMask = SIF_ALL;
  GetScrollInfo(Handle(), bar, &info);
  int pos = bar == SB_HORZ ? scroll_pos_.x : scroll_pos_.y;
  const int page = static_cast<int>(info.nPage);
  const int line = std::max(1, page / 10);
  const int max_pos = std::max(0, info.nMax - std::max(page - 1, 0));
  switch (code) {
    case SB_LINEUP: pos -= line; break;
    case SB_LINEDOWN: pos += line; break;
    case SB_PAGEUP: pos -= page; break;
    case SB_PAGEDOWN: pos += page; break;
    case SB_THUMBPOSITION:
    case SB_THUMBTRACK: pos = info.nTrackPos; break;
    case SB_TOP: pos = 0; break;
    case SB_BOTTOM: pos = max_pos; break;
    default: return;
  }
  pos = std::clamp(pos, 0, max_pos);
  const int current = bar == SB_HORZ ? scroll_pos_.x : scroll_pos_.y;
  // Moving the position down by 30 means ScrollBy(-30), which moves the children up 30.
  if (bar == SB_HORZ) ScrollBy(current - pos, 0);
  else ScrollBy(0, current - pos);
  SetScrollPos(Handle(), bar, pos, TRUE);
}

void TScrollingWinControl::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case WM_HSCROLL:
    case WM_VSCROLL:
      // An LParam of 0 means the message comes from the window's own bars. Messages from separate
      // scroll-bar controls are passed on unhandled.
      if (msg.LParam == 0) {
        Scroll(msg.Msg == WM_HSCROLL ? SB_HORZ : SB_VERT, LOWORD(msg.WParam));
        return;
      }
      break;
    case WM_SIZE:
      // The base class runs first, so the client rectangle is current before the bars are
      // recomputed.
      TWinControl::Dispatch(msg);
      UpdateScrollBars();
      return;
    default:
      break;
  }
  TWinControl::Dispatch(msg);
}

}  // namespace plat
