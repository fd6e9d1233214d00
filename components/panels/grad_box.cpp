// TGradBox: the colour table, the bands, the outline and the caption. Band j
// starts where band j - 1 started, one step lower, and is one step plus one
// pixel tall, so every row or column is covered and the last band ends on
// the far edge.
#include "components/grad_box.h"

#include <string>

#include "common/color_mix.h"
#include "common/plat_types.h"
#include "common/store_property.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace components {

using plat::TColor;

namespace {

constexpr int kSteps = 256;
constexpr UINT kCaptionFormat = plat::DT_WORDBREAK | plat::DT_EXPANDTABS;

}  // namespace

TGradBox::TGradBox(plat::TComponent* owner) : TGraphicControl(owner) {
  control_style_.Include(plat::csReplicatable);
  SetBounds(Left(), Top(), 200, 100);
}

void TGradBox::SetCaptionLeft(int left) { StoreProperty(caption_left_, left, this); }
void TGradBox::SetCaptionTop(int top) { StoreProperty(caption_top_, top, this); }
void TGradBox::SetTopColor(TColor color) { StoreProperty(top_color_, color, this); }
void TGradBox::SetLastColor(TColor color) { StoreProperty(last_color_, color, this); }
void TGradBox::SetOutLineColor(TColor color) { StoreProperty(outline_color_, color, this, is_draw_outline_); }
void TGradBox::SetDrawOutLine(bool is_drawn) { StoreProperty(is_draw_outline_, is_drawn, this); }
void TGradBox::SetGradStyle(TGradStyle style) { StoreProperty(grad_style_, style, this); }
void TGradBox::SetFont3D(bool is_3d) { StoreProperty(is_font_3d_, is_3d, this); }
void TGradBox::SetFontDepth(uint8_t depth) { StoreProperty(font_depth_, depth, this, is_font_3d_); }
void TGradBox::SetStyle3D(TFontStyle3D style) { StoreProperty(style_3d_, style, this); }
void TGradBox::SetBackFont(TColor color) { StoreProperty(back_font_, color, this, is_font_3d_); }

void TGradBox::SetColarray() {
  if (grad_style_ == gsNone) return;
  const bool is_forward = grad_style_ == gsTopBottom || grad_style_ == gsLeftRight;
  // System colours take their current value at every paint.
  const Rgb start = SplitColor(is_forward ? top_color_ : last_color_);
  const Rgb end = SplitColor(is_forward ? last_color_ : top_color_);
  const double delta_red = (start.red - end.red) / 255.0;
  const double delta_green = (start.green - end.green) / 255.0;
  const double delta_blue = (start.blue - end.blue) / 255.0;
  double red = start.red;
  double green = start.green;
  double blue = start.blue;
  colors_[0] = JoinColor(start);
  for (int i = 1; i < kSteps - 1; ++i) {
    red -= delta_red;
    green -= delta_green;
    blue -= delta_blue;
    colors_[static_cast<size_t>(i)] = JoinColor(Rgb{static_cast<int>(red), static_cast<int>(green), static_cast<int>(blue)});
  }
  colors_[kSteps - 1] = JoinColor(end);
}

void TGradBox::Paint() {
  plat::TCanvas* canvas = Canvas();
  const int width = Width();
  const int height = Height();
  SetColarray();
  if (grad_style_ != gsNone) {
    const bool is_vertical = grad_style_ == gsTopBottom || grad_style_ == gsBottomTop;
    const double step = (is_vertical ? height : width) / 255.0;
    const int band = static_cast<int>(step + 1);
    int start = 0;
    canvas->Brush()->SetStyle(plat::bsSolid);
    for (int j = 0; j < kSteps; ++j) {
      canvas->Brush()->SetColor(colors_[static_cast<size_t>(j)]);
      canvas->FillRect(is_vertical ? RECT{0, start, width, start + band} : RECT{start, 0, start + band, height});
      start = static_cast<int>(j * step);
    }
  }
  const bool is_designing = ComponentState().Contains(plat::csDesigning);
  canvas->SetFont(Font());
  canvas->Brush()->SetStyle(plat::bsClear);
  canvas->Pen()->SetColor(outline_color_);
  canvas->Pen()->SetStyle(is_designing ? plat::psDash : plat::psSolid);
  if (is_designing || is_draw_outline_) canvas->Rectangle(0, 0, width, height);
  DrawCaptionText();
  if (OnPaint) OnPaint(this);
}

void TGradBox::DrawCaptionText() {
  plat::TCanvas* canvas = Canvas();
  const std::string caption = Caption();
  canvas->TextExtent({});  // selects the font
  HDC dc = canvas->Handle();
  plat::SetBkMode(dc, plat::TRANSPARENT);
  const auto draw = [&](int dx, int dy, TColor color) {
    // The caption's box ends at the box's own right and bottom edges.
    RECT rect{caption_left_ + dx, caption_top_ + dy, Width() + dx, Height() + dy};
    plat::SetTextColor(dc, static_cast<COLORREF>(plat::ColorToRGB(color)));
    plat::DrawText(dc, caption.c_str(), static_cast<int>(caption.size()), &rect, kCaptionFormat);
  };
  if (!Enabled()) {
    draw(1, 1, plat::clWhite);
    draw(0, 0, plat::clGray);
    return;
  }
  if (is_font_3d_) {
    const int depth = font_depth_;
    switch (style_3d_) {
      case fsLowShadow: draw(depth, depth, back_font_); break;
      case fsRaiseShadow: draw(-depth, -depth, back_font_); break;
      case fsLow3D:
        for (int d = 1; d <= depth; ++d) draw(d, d, back_font_);
        break;
      case fsRaise3D:
        for (int d = 1; d <= depth; ++d) draw(-d, -d, back_font_);
        break;
    }
  }
  draw(0, 0, Font()->Color());
}

}  // namespace components
