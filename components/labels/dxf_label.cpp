// TdxfLabel's painting: the caption turned about the label's centre, its 3D
// copies, its face and texture drawn on the shared surface, then carried
// onto the label (transparently when the label is transparent).
#include "components/dxf_label.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>
#include <string>

#include "common/color_mix.h"
#include "common/plat_types.h"
#include "plat/dialog.h"
#include "plat/font.h"
#include "plat/forms/forms.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/text.h"
#include "plat/user.h"

namespace components {

using plat::TBitmap;
using plat::TCanvas;
using plat::TColor;

namespace {

// Fonts above this many points get the raised face's lower shadow.
constexpr int kRaisedShadowPoints = 11;

// Takes a colour whose top byte is exactly 0x80 as a system colour; any other top byte counts as
// an explicit colour.
bool IsSystemColor(TColor color) { return (static_cast<uint32_t>(color) & 0xFF000000u) == 0x80000000u; }

// True only when the font selected into `dc` is TrueType. Rotation, outlining and texturing all
// depend on this, because the path calls below are used only for such fonts.
bool IsScalable(HDC dc) {
  plat::TEXTMETRIC metrics;
  return plat::GetTextMetrics(dc, &metrics) != FALSE && (metrics.tmPitchAndFamily & plat::TMPF_TRUETYPE) != 0;
}

// The 3D offset of `orientation` at `depth` pixels.
POINT EffectOffset(TdxfOrientation orientation, int depth) {
  // Each direction moves by `depth` on the axes it names. For example, dxfLeftTop at depth 3 gives
  // (-3, -3).
  switch (orientation) {
    case dxfLeft: return POINT{-depth, 0};
    case dxfRight: return POINT{depth, 0};
    case dxfTop: return POINT{0, -depth};
    case dxfBottom: return POINT{0, depth};
    case dxfLeftTop: return POINT{-depth, -depth};
    case dxfLeftBottom: return POINT{-depth, depth};
    case dxfRightTop: return POINT{depth, -depth};
    case dxfRightBottom: return POINT{depth, depth};
  }
  // Reached only for a value outside the eight listed cases, which then gets no offset.
  return POINT{0, 0};
}

// Returns -1, 0 or 1. The 3D loop uses it to step one pixel at a time towards the offset.
int Sign(int value) { return (value > 0) - (value < 0); }

// Rounds to the nearest whole pixel, halves to even.
int RoundPixel(double value) { return static_cast<int>(std::nearbyint(value)); }

// Shows a message the way the class library shows one: through the
// application when there is one.
void ShowMessage(const std::string& text) {
  // Without an application object, the message falls back to an ownerless message box with an
  // empty title.
  if (plat::Application != nullptr) {
    plat::Application->MessageBox(text, plat::Application->Title(), plat::MB_OK);
  } else {
    plat::MessageBox(nullptr, text.c_str(), "", plat::MB_OK);
  }
}

}  // namespace

// ---- Tdxf3DEffect ---------------------------------------------------------------------------

void Tdxf3DEffect::Changed() {
  // Every setter below skips unchanged values, so only a real change repaints the owning label. No
  // label means nothing is repainted.
  if (label_ != nullptr) label_->Invalidate();
}

void Tdxf3DEffect::SetStyle(TdxfEffectStyle style) {
  if (style == style_) return;
  style_ = style;
  Changed();
}

void Tdxf3DEffect::SetOrientation(TdxfOrientation orientation) {
  if (orientation == orientation_) return;
  orientation_ = orientation;
  Changed();
}

void Tdxf3DEffect::SetDepth(uint16_t depth) {
  if (depth == depth_) return;
  depth_ = depth;
  Changed();
}

void Tdxf3DEffect::SetShadowedColor(TColor color) {
  if (color == shadowed_color_) return;
  shadowed_color_ = color;
  Changed();
}

// ---- TdxfLabel ------------------------------------------------------------------------------

TdxfLabel::TdxfLabel(plat::TComponent* owner)
    : TLabel(owner), effect_(std::make_unique<Tdxf3DEffect>(this)), glyph_(std::make_unique<TBitmap>()) {
  // The size stays fixed, because Paint centres the caption in the label's bounds.
  SetAutoSize(false);
  SetParentFont(false);
  glyph_->OnChange = [this](plat::TObject*) { Invalidate(); };
}

// Cleared first, so the glyph being torn down cannot call Invalidate on a label that is being
// destroyed.
TdxfLabel::~TdxfLabel() { glyph_->OnChange = nullptr; }

void TdxfLabel::SetStyle(TdxfLabelStyle style) {
  style_ = style;
  // The lowered face takes its parent's colour; set here so that painting changes nothing.
  if (style == dxfLowered && !ParentColor()) SetParentColor(true);
  Invalidate();
}

// Measures with a screen DC, so the answer does not depend on the shared surface.
bool TdxfLabel::HasScalableFont() {
  HDC dc = plat::GetDC(nullptr);
  HFONT old_font = plat::SelectObject(dc, Font()->Handle());
  const bool is_scalable = IsScalable(dc);
  plat::SelectObject(dc, old_font);
  plat::ReleaseDC(nullptr, dc);
  return is_scalable;
}

void TdxfLabel::SetAngle(int angle) {
  // The TrueType check comes before the range check. Any nonzero angle with a non-TrueType font
  // beeps and shows a message, even 400; an out-of-range angle with TrueType is dropped silently.
  if (angle != 0 && !HasScalableFont()) {
    plat::MessageBeep(plat::MB_ICONHAND);
    ShowMessage(kAngleNeedsTrueType);
    return;
  }
  if (angle == angle_ || angle < 0 || angle > 360) return;
  angle_ = angle;
  Invalidate();
}

// Copies through the setters, so each differing value invalidates once. Null, or this label's own
// effect, does nothing.
void TdxfLabel::SetEffect3D(const Tdxf3DEffect* effect) {
  if (effect == nullptr || effect == effect_.get()) return;
  effect_->SetStyle(effect->Style());
  effect_->SetOrientation(effect->Orientation());
  effect_->SetDepth(effect->Depth());
  effect_->SetShadowedColor(effect->ShadowedColor());
}

void TdxfLabel::SetPenWidth(int width) {
  if (width == pen_width_) return;
  pen_width_ = width;
  // The pen width is used only by the outline style, so other styles skip the repaint.
  if (style_ == dxfOutLine) Invalidate();
}

void TdxfLabel::DrawCaption(TCanvas* canvas, int x, int y, TColor color) {
  canvas->Font()->SetColor(color);
  canvas->TextOut(x, y, Caption());
}

void TdxfLabel::Paint() {
  TBitmap* surface = Dxfres::DrawBmp();
  const int width = Width();
  const int height = Height();
  if (surface == nullptr || width <= 0 || height <= 0) return;  // the library is not started, or nothing to show
  // The shared surface only ever grows. One label's size never shrinks it for another.
  if (surface->Width() < width || surface->Height() < height) {
    surface->SetSize(std::max(surface->Width(), width), std::max(surface->Height(), height));
  }
  TCanvas* canvas = surface->Canvas();
  canvas->SetFont(Font());
  canvas->TextExtent({});  // selects the font
  HDC dc = canvas->Handle();
  const bool is_scalable = IsScalable(dc);
  // The texture clips to the caption's path, and the path is built only for a TrueType font.
  // Without TrueType the glyph is ignored and the face is drawn plainly.
  const bool is_textured = !glyph_->Empty() && is_scalable;

  const int cx = width / 2;
  const int cy = height / 2;
  // System colours become silver here, since the fun style mixes colour values directly.
  const TColor background = IsSystemColor(Color()) ? plat::clSilver : Color();
  const std::string caption = Caption();
  const int text_width = canvas->TextWidth(caption);
  const int text_height = canvas->TextHeight(caption);

  plat::LOGFONT rotated = canvas->Font()->Logfont();
  // Escapement is in tenths of a degree, normalised into 0..359. For example, 360 becomes 0 and
  // -90 becomes 2700.
  rotated.lfEscapement = ((angle_ % 360 + 360) % 360) * 10;
  rotated.lfOrientation = rotated.lfEscapement;
  HFONT rotated_font = plat::CreateFontIndirect(&rotated);
  canvas->Font()->SetHandle(rotated_font);
  plat::DeleteObject(rotated_font);

  // The rotated caption's centre on the label's centre.
  const double radians = angle_ * std::numbers::pi / 180.0;
  // Moves the text's origin back by half its width along the baseline and half its height across
  // it. For example, at 90° with width 100, height 20 and centre (50,50): x = 50-0-10 = 40 and y =
  // 50+50-0 = 100, so the text rises from (40,100) and covers x 40..60, y 0..100.
  const int x = cx - RoundPixel(std::cos(radians) * text_width / 2) - RoundPixel(std::sin(radians) * text_height / 2);
  const int y = cy + RoundPixel(std::sin(radians) * text_width / 2) - RoundPixel(std::cos(radians) * text_height / 2);

  canvas->Brush()->SetColor(Color());
  canvas->Brush()->SetStyle(plat::bsSolid);
  // Fills the whole surface, not only the label's area, because the surface may be larger from an
  // earlier label.
  canvas->FillRect(RECT{0, 0, surface->Width(), surface->Height()});
  canvas->Brush()->SetStyle(plat::bsClear);

  const int depth = effect_->Depth();
  if (depth > 0) {
    const POINT offset = EffectOffset(effect_->Orientation(), depth);
    // The cool style draws a single copy at the full offset.
    if (effect_->Style() == dxfCool) {
      DrawCaption(canvas, x + offset.x, y + offset.y, effect_->ShadowedColor());
    } else {
      // From the far end in, so the nearest copy lies on top.
      const int steps = std::max(std::abs(offset.x), std::abs(offset.y));
      // For example, dxfRightBottom at depth 3 draws copies at (3,3), (2,2) and (1,1). In fun
      // style the mix weight runs from steps-1 down to 0.
      for (int k = steps; k >= 1; --k) {
        const TColor color = effect_->Style() == dxfFun ? MixColors(effect_->ShadowedColor(), background, k - 1, steps)
                                                        : effect_->ShadowedColor();
        DrawCaption(canvas, x + Sign(offset.x) * k, y + Sign(offset.y) * k, color);
      }
    }
  }

  switch (style_) {
    case dxfNormal:
      // A textured normal face comes from the texture pass instead.
      if (!is_textured) DrawCaption(canvas, x, y, Font()->Color());
      break;
    case dxfRaised:
      DrawCaption(canvas, x, y, plat::clBtnHighlight);
      // Only fonts of 12 points and up get the lower shadow.
      if (Font()->Size() > kRaisedShadowPoints) DrawCaption(canvas, x + 2, y + 2, plat::clBtnShadow);
      if (!is_textured) DrawCaption(canvas, x + 1, y + 1, Font()->Color());
      break;
    case dxfLowered:
      DrawCaption(canvas, x + 2, y + 2, plat::clBtnHighlight);
      if (!is_textured) {
        // A system colour has no mixable value, so the button shadow colour is used instead.
        DrawCaption(canvas, x + 1, y + 1, IsSystemColor(Color()) ? plat::clBtnShadow : MixColors(Color(), plat::clBlack, 1, 3));
      }
      break;
    case dxfOutLine:
      // The caption becomes a path, which is then stroked with a pen `pen_width_` wide. A
      // non-TrueType font just gets plain text.
      if (is_scalable) {
        plat::BeginPath(dc);
        DrawCaption(canvas, x, y, Font()->Color());
        plat::EndPath(dc);
        HPEN pen = plat::CreatePen(plat::PS_SOLID, pen_width_, static_cast<COLORREF>(plat::ColorToRGB(Font()->Color())));
        HPEN old_pen = plat::SelectObject(dc, pen);
        plat::StrokePath(dc);
        plat::SelectObject(dc, old_pen);
        plat::DeleteObject(pen);
      } else {
        DrawCaption(canvas, x, y, Font()->Color());
      }
      break;
  }

  if (is_textured) {
    // The shift matches the face offset of the raised and lowered styles, which sits one pixel
    // down and right.
    const int shift = style_ == dxfNormal ? 0 : 1;
    plat::BeginPath(dc);
    DrawCaption(canvas, x + shift, y + shift, Font()->Color());
    plat::EndPath(dc);
    // Everything drawn until the clip is cleared lands only inside the caption's letters.
    plat::SelectClipPath(dc, plat::RGN_COPY);
    // Tiles the glyph from the top-left until it covers the label.
    for (int top = 0; top < height; top += glyph_->Height()) {
      for (int left = 0; left < width; left += glyph_->Width()) canvas->Draw(left, top, glyph_.get());
    }
    // Cleared so the next label painted on this shared surface is not clipped.
    plat::SelectClipRgn(dc, nullptr);
  }

  const RECT client{0, 0, width, height};
  if (Transparent()) {
    // The label's colour is the key: what was not drawn on leaves the parent showing.
    surface->SetTransparentMode(plat::tmFixed);
    surface->SetTransparentColor(plat::ColorToRGB(Color()));
    surface->SetTransparent(true);
    Canvas()->Draw(0, 0, surface);
    // The surface is switched back to opaque, so later copies from it are not keyed.
    surface->SetTransparent(false);
  } else {
    // Copies only the label-sized corner of the possibly larger surface.
    Canvas()->CopyRect(client, canvas, client);
  }
}

}  // namespace components
