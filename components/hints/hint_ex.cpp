// THintEx: the hint window cut to the current TAppHint's shape and painted
// with its settings. Without a current instance it is a plain hint window.
#include <array>
#include <string>

#include "common/plat_types.h"
#include "components/app_hint.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/text.h"
#include "plat/user.h"

namespace components {

using plat::TColor;

namespace {

constexpr UINT kHintFormat = plat::DT_NOPREFIX | plat::DT_WORDBREAK;
constexpr int kCorner = 8;              // the rounded rectangle's corner ellipse
constexpr int kTailHeight = 9;          // the balloon's tail above the box
constexpr int kLeaderWidth = 21;        // room for the leader line at the left
constexpr int kLeaderHeight = 12;

}  // namespace

THintEx::THintEx(plat::TComponent* owner) : THintWindow(owner) {
  // Measured and drawn in the instance's font; plain defaults without one.
  if (const TAppHint* hint = TAppHint::Current(); hint != nullptr) Font()->Assign(hint->Font());
}

THintEx::~THintEx() { DestroyHandle(); }

void THintEx::CreateParams(plat::TCreateParams& params) {
  THintWindow::CreateParams(params);
  params.Style = plat::WS_POPUP | plat::WS_DISABLED;  // no border: the shape is the frame
}

void THintEx::DropRegion() {
  if (region_ == nullptr) return;
  if (HandleAllocated()) plat::SetWindowRgn(WindowHandle(), nullptr, FALSE);
  region_ = nullptr;
}

void THintEx::DestroyWnd() {
  DropRegion();
  THintWindow::DestroyWnd();
}

void THintEx::ActivateHint(RECT rect, const std::string& text) {
  DropRegion();
  HandleNeeded();
  const TAppHint* hint = TAppHint::Current();
  if (hint != nullptr) {
    const auto size = [&rect] { return POINT{rect.right - rect.left, rect.bottom - rect.top}; };
    switch (hint->HintStyle()) {
      case hsFukidashi: {
        rect.bottom += kTailHeight;
        const auto [w, h] = size();
        // A box with a pointed tail rising from its top edge near the left.
        const POINT shape[] = {{14, 0}, {8, 9}, {0, 9}, {0, h}, {w, h}, {w, 9}, {14, 9}};
        region_ = plat::CreatePolygonRgn(shape, 7, plat::WINDING);
        outline_ = {POINT{14, 0}, {9, 9}, {0, 9}, {0, h - 1}, {w - 1, h - 1}, {w - 1, 9}, {13, 9}, {13, 0}};
        break;
      }
      case hsRoundRect: {
        const auto [w, h] = size();
        region_ = plat::CreateRoundRectRgn(0, 0, w + 1, h + 1, kCorner, kCorner);
        break;
      }
      case hsLineString: {
        // The window fills nothing and starts from what lies beneath it when
        // shown: moved while showing, it is shown anew at its new place.
        if (plat::IsWindowVisible(Handle())) plat::ShowWindow(Handle(), plat::SW_HIDE);
        rect.right += kLeaderWidth;
        rect.bottom += kLeaderHeight;
        const auto [w, h] = size();
        region_ = plat::CreateRectRgn(1, 1, w - 1, h - 1);
        break;
      }
      case hsOwnerDraw:
        break;
    }
  }
  rect_ = rect;
  if (region_ != nullptr && plat::SetWindowRgn(Handle(), region_, TRUE) == 0) {
    plat::DeleteObject(region_);
    region_ = nullptr;
  }
  THintWindow::ActivateHint(rect, text);
}

void THintEx::Dispatch(plat::TMessage& msg) {
  if (msg.Msg == plat::WM_ERASEBKGND) {
    const TAppHint* hint = TAppHint::Current();
    if (hint != nullptr && hint->HintStyle() == hsLineString) {
      msg.Result = 1;  // the leader-line style leaves what lies behind
      return;
    }
  }
  THintWindow::Dispatch(msg);
}

void THintEx::Paint() {
  const TAppHint* hint = TAppHint::Current();
  if (hint == nullptr) {
    THintWindow::Paint();
    return;
  }
  plat::TCanvas* canvas = Canvas();
  canvas->SetFont(hint->Font());
  canvas->SetBrush(hint->Brush());
  canvas->SetPen(hint->Pen());
  const std::string text = Caption();
  if (hint->HintStyle() == hsOwnerDraw) {
    if (hint->OnPaint) hint->OnPaint(text, canvas, Width(), Height());
    return;
  }
  const bool is_solid = hint->Brush()->Style() == plat::bsSolid;
  const TColor text_background = is_solid ? hint->Brush()->Color() : hint->BGColor();
  canvas->TextExtent({});  // selects the font
  HDC dc = canvas->Handle();
  const auto draw_text = [&](int dx, int dy, TColor color) {
    // A solid brush is the text's opaque background; otherwise the text is transparent.
    plat::SetBkColor(dc, static_cast<COLORREF>(plat::ColorToRGB(text_background)));
    plat::SetBkMode(dc, is_solid ? plat::OPAQUE : plat::TRANSPARENT);
    plat::SetTextColor(dc, static_cast<COLORREF>(plat::ColorToRGB(color)));
    RECT rect = ClientRect();
    plat::OffsetRect(&rect, dx, dy);
    plat::DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect, kHintFormat);
  };
  const auto draw_shadow = [&](int dx, int dy) {
    if (hint->ShadowVisible()) draw_text(dx, dy, hint->ShadowColor());
  };
  const int width = rect_.right - rect_.left;
  const int height = rect_.bottom - rect_.top;
  const TColor text_color = hint->Font()->Color();
  switch (hint->HintStyle()) {
    case hsFukidashi:
      canvas->FillRect(canvas->ClipRect());
      canvas->Brush()->SetStyle(plat::bsClear);
      draw_shadow(4, 10);
      draw_text(3, 9, text_color);
      canvas->Polygon(outline_);
      break;
    case hsRoundRect:
      canvas->FillRect(canvas->ClipRect());
      canvas->Brush()->SetStyle(plat::bsClear);
      draw_shadow(2, 2);
      draw_text(1, 1, text_color);
      canvas->RoundRect(0, 0, width, height, kCorner, kCorner);
      break;
    case hsLineString:
      canvas->Brush()->SetStyle(plat::bsClear);
      for (const POINT at : {POINT{19, 10}, POINT{19, 12}, POINT{18, 11}, POINT{20, 11}}) draw_shadow(at.x, at.y);
      draw_text(19, 11, text_color);
      canvas->MoveTo(1, 1);
      canvas->LineTo(17, height - 2);
      canvas->LineTo(width, height - 2);
      break;
    case hsOwnerDraw:
      break;
  }
}

}  // namespace components
