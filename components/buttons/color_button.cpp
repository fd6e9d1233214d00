// TdxfColorButton: the two sphere faces (rebuilt with the size and the
// colour), the caption block, the elliptic window region and the mouse and
// group protocol. A button smaller than 2 x 2 has no sphere to shade: its
// faces are the background colour alone.
#include "components/color_button.h"

#include <algorithm>
#include <cstdint>

#include "common/color_mix.h"
#include "common/plat_types.h"
#include "plat/gdi.h"
#include "plat/user.h"

namespace components {

using plat::TCanvas;
using plat::TColor;
using plat::TMessage;

namespace {

// The whole part of the square root of `value` (>= 0).
int IntegerSqrt(int64_t value) {
  int64_t root = 0;
  while ((root + 1) * (root + 1) <= value) ++root;
  return static_cast<int>(root);
}

// Truncation of 1.2 n, exactly.
int SixFifths(int n) { return n * 12 / 10; }

// The number of shading steps of a face w x h: the half-diagonal.
int ShadingSteps(int width, int height) {
  const int64_t half_width = width / 2;
  const int64_t half_height = height / 2;
  return IntegerSqrt(half_width * half_width + half_height * half_height);
}

// trunc(whole - step (whole - inset) / steps) for 0 <= step <= steps, exactly.
int Shrink(int whole, int inset, int step, int steps) {
  return static_cast<int>((int64_t{whole} * steps - int64_t{step} * (whole - inset)) / steps);
}

void ShadeEllipse(TCanvas* canvas, TColor color, int left, int top, int right, int bottom) {
  canvas->Pen()->SetColor(color);
  canvas->Brush()->SetColor(color);
  canvas->Ellipse(left, top, right, bottom);
}

}  // namespace

TdxfColorButton::TdxfColorButton(plat::TComponent* owner)
    : TCustomControl(owner),
      caption_(std::make_unique<plat::TStringList>()),
      glyph_(std::make_unique<plat::TBitmap>()),
      up_face_(std::make_unique<plat::TBitmap>()),
      down_face_(std::make_unique<plat::TBitmap>()) {
  caption_->OnChange = [this](plat::TObject*) { Invalidate(); };
  glyph_->SetTransparent(true);
  glyph_->OnChange = [this](plat::TObject*) { Invalidate(); };
  SetColor(plat::clWhite);
  SetBounds(Left(), Top(), 100, 40);  // rebuilds the faces
}

TdxfColorButton::~TdxfColorButton() {
  // The window goes while the faces it paints still exist.
  DestroyHandle();
  caption_->OnChange = nullptr;
  glyph_->OnChange = nullptr;
}

void TdxfColorButton::SetLayout(TdxfButtonLayout layout) {
  if (layout == layout_) return;
  layout_ = layout;
  Invalidate();
}

void TdxfColorButton::SetVisible(bool is_visible) {
  is_shown_ = is_visible;
  SetRegion();
  Invalidate();
}

void TdxfColorButton::SetRegion() {
  if (!HandleAllocated()) return;
  const bool is_designing = ComponentState().Contains(plat::csDesigning);
  HRGN region = is_shown_ || is_designing ? plat::CreateEllipticRgn(-1, -1, Width() + 1, Height() + 1)
                                          : plat::CreateRectRgn(-1, -1, -1, -1);
  if (plat::SetWindowRgn(Handle(), region, TRUE) == 0) plat::DeleteObject(region);
}

void TdxfColorButton::CreateWnd() {
  TCustomControl::CreateWnd();
  SetRegion();
}

void TdxfColorButton::Resize() {
  TCustomControl::Resize();
  RebuildFaces();
  SetRegion();
  Invalidate();
}

void TdxfColorButton::RebuildFaces() {
  const int width = std::max(Width(), 0);
  const int height = std::max(Height(), 0);
  for (const auto& [face, is_down] : {std::pair{up_face_.get(), false}, std::pair{down_face_.get(), true}}) {
    face->SetSize(width, height);
    if (width > 0 && height > 0) PaintToBmp(face->Canvas(), is_down);
  }
}

void TdxfColorButton::PaintToBmp(TCanvas* canvas, bool is_down) {
  const int width = Width();
  const int height = Height();
  const TColor background = MixColors(Color(), plat::clBlack, 2, 5);
  canvas->Pen()->SetStyle(plat::psSolid);
  canvas->Brush()->SetStyle(plat::bsSolid);
  canvas->Brush()->SetColor(background);
  canvas->FillRect(RECT{0, 0, width, height});
  const int w10 = width / 10;
  const int h10 = height / 10;
  const int w5 = width / 5;
  const int h5 = height / 5;
  // Ellipses from the whole face to the point (w5, h5), lighter each step:
  // a highlight at the upper left.
  const int steps = ShadingSteps(width, height);
  if (steps == 0) return;
  const int lightest = SixFifths(steps);
  for (int f = 0; f <= steps; ++f) {
    const int left = f * w5 / steps;
    const int top = f * h5 / steps;
    ShadeEllipse(canvas, MixColors(background, plat::clWhite, f, lightest), left, top,
                 Shrink(width, w5, f, steps), Shrink(height, h5, f, steps));
    if (is_down && left > 3 * w10 && top > 3 * h10) break;
  }
  if (!is_down) return;
  // Pressed in: a second highlight inside the rim, shrinking to the lower right.
  const int d = width - 2 * w10;
  const int e = height - 2 * h10;
  const int dw = d / 5;
  const int dh = e / 5;
  const int inner_steps = ShadingSteps(d, e);
  if (inner_steps == 0) return;
  const int inner_lightest = SixFifths(inner_steps);
  for (int g = 0; g <= inner_steps; ++g) {
    ShadeEllipse(canvas, MixColors(background, plat::clWhite, g, inner_lightest), g * (d - dw) / inner_steps + w10,
                 g * (e - dh) / inner_steps + h10, w10 + d - g * dw / inner_steps, h10 + e - g * dh / inner_steps);
  }
}

void TdxfColorButton::Paint() {
  plat::TBitmap* face = is_shown_down_ ? down_face_.get() : up_face_.get();
  if (!face->Empty()) Canvas()->Draw(0, 0, face);
  DrawCaption();
}

void TdxfColorButton::DrawCaption() {
  TCanvas* canvas = Canvas();
  canvas->Brush()->SetStyle(plat::bsClear);
  canvas->SetFont(Font());
  const int line_height = canvas->TextHeight("Wg");
  const int line_count = caption_->Count();
  const int block_height = line_count * line_height;
  int block_width = 0;
  for (int i = 0; i < line_count; ++i) block_width = std::max(block_width, canvas->TextWidth(caption_->Get(i)));
  const int glyph_width = glyph_->Empty() ? 0 : glyph_->Width();
  const int glyph_height = glyph_->Empty() ? 0 : glyph_->Height();
  const int gap = glyph_width > 0 && block_width > 0 ? 4 : 0;
  const int width = Width();
  const int height = Height();
  POINT glyph{};
  POINT text{};
  switch (layout_) {
    case dxfGlyphLeft:
      glyph = POINT{(width - glyph_width - gap - block_width) / 2, (height - glyph_height) / 2};
      text = POINT{glyph.x + glyph_width + gap, (height - block_height) / 2};
      break;
    case dxfGlyphRight:
      text = POINT{(width - glyph_width - gap - block_width) / 2, (height - block_height) / 2};
      glyph = POINT{text.x + block_width + gap, (height - glyph_height) / 2};
      break;
    case dxfGlyphTop:
      glyph = POINT{(width - glyph_width) / 2, (height - glyph_height - block_height - gap) / 2};
      text = POINT{(width - block_width) / 2, glyph.y + glyph_height + gap};
      break;
    case dxfGlyphBottom:
      text = POINT{(width - block_width) / 2, (height - glyph_height - block_height - gap) / 2};
      glyph = POINT{(width - glyph_width) / 2, text.y + block_height + gap};
      break;
  }
  if (is_shown_down_) {
    glyph = POINT{glyph.x + 1, glyph.y + 1};
    text = POINT{text.x + 1, text.y + 1};
  }
  if (!glyph_->Empty()) canvas->Draw(glyph.x, glyph.y, glyph_.get());
  for (int k = 0; k < line_count; ++k) {
    const std::string line = caption_->Get(k);
    const int room = block_width - canvas->TextWidth(line);
    const int offset = layout_ == dxfGlyphLeft ? 0 : layout_ == dxfGlyphRight ? room : room / 2;
    const int x = text.x + offset;
    const int y = text.y + k * line_height;
    if (Enabled()) {
      canvas->Font()->SetColor(Font()->Color());
      canvas->TextOut(x, y, line);
    } else {
      // Embossed: the highlight one pixel down and right, the shadow on top.
      canvas->Font()->SetColor(plat::clBtnHighlight);
      canvas->TextOut(x + 1, y + 1, line);
      canvas->Font()->SetColor(plat::clBtnShadow);
      canvas->TextOut(x, y, line);
    }
  }
}

void TdxfColorButton::ShowDown(bool is_shown_down) {
  if (is_shown_down == is_shown_down_) return;
  is_shown_down_ = is_shown_down;
  Invalidate();
}

void TdxfColorButton::TellGroup() {
  if (group_index_ == 0 || Parent() == nullptr) return;
  TMessage msg{plat::CM_BUTTONPRESSED, static_cast<WPARAM>(group_index_), reinterpret_cast<LPARAM>(this), 0};
  Parent()->Broadcast(msg);
}

void TdxfColorButton::SetDown(bool is_down) {
  if (group_index_ == 0) is_down = false;
  if (is_down == is_down_) return;
  is_down_ = is_down;
  is_shown_down_ = is_down;
  Invalidate();
  if (is_down) TellGroup();
}

void TdxfColorButton::Click() {
  if (Enabled()) TCustomControl::Click();
}

void TdxfColorButton::LeftButtonDown() {
  if (!Enabled() || is_down_) return;
  is_pressed_ = true;
  ShowDown(true);
}

void TdxfColorButton::LeftButtonUp() {
  if (group_index_ != 0 && is_mouse_inside_) {
    if (Enabled() && !is_down_) {
      is_down_ = true;
      is_pressed_ = true;
      ShowDown(true);
      TellGroup();
      return;
    }
    if (!(is_down_ && is_allow_all_up_ && Enabled())) return;
  }
  is_down_ = false;
  is_pressed_ = false;
  ShowDown(false);
}

void TdxfColorButton::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case plat::WM_ERASEBKGND:
      msg.Result = 1;  // the face covers everything
      return;
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
    case plat::WM_LBUTTONUP: {
      const std::weak_ptr<void> alive = AliveToken();
      TCustomControl::Dispatch(msg);
      if (alive.expired()) return;
      if (msg.Msg == plat::WM_LBUTTONUP) {
        LeftButtonUp();
      } else {
        LeftButtonDown();
      }
      return;
    }
    case plat::CM_MOUSEENTER:
      TCustomControl::Dispatch(msg);
      is_mouse_inside_ = true;
      ShowDown(is_down_ || is_pressed_);
      return;
    case plat::CM_MOUSELEAVE:
      TCustomControl::Dispatch(msg);
      is_mouse_inside_ = false;
      ShowDown(group_index_ != 0 && is_down_);
      return;
    case plat::CM_ENABLEDCHANGED:
      TCustomControl::Dispatch(msg);
      Invalidate();
      return;
    case plat::CM_COLORCHANGED:
      TCustomControl::Dispatch(msg);
      RebuildFaces();
      Invalidate();
      return;
    case plat::CM_BUTTONPRESSED:
      if (static_cast<int>(msg.WParam) == group_index_ && reinterpret_cast<TdxfColorButton*>(msg.LParam) != this &&
          is_shown_down_) {
        is_down_ = false;
        is_pressed_ = false;
        ShowDown(false);
      }
      return;
    default:
      TCustomControl::Dispatch(msg);
  }
}

}  // namespace components
