// Captions with 3D styles, their measure, and the glyph-and-text layout.
// Every copy of a styled caption is drawn with a clear background at an
// offset from the rectangle; the text itself comes last, on top.
#include "zlk/text_drawing.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <vector>

#include "common/gdi_scope.h"
#include "plat/font.h"
#include "plat/text.h"
#include "plat/user.h"
#include "zlk/bitmap_drawing.h"
#include "zlk/frames.h"
#include "zlk/geometry.h"
#include "zlk/gradients.h"

namespace zlk {
namespace {

// Every layout of a caption with a glyph wraps words and expands tabs.
constexpr plat::UINT kLayoutFormat = plat::DT_WORDBREAK | plat::DT_EXPANDTABS;

int WidthOf(const plat::RECT& r) { return r.right - r.left; }
int HeightOf(const plat::RECT& r) { return r.bottom - r.top; }

plat::RECT Offset(plat::RECT r, int dx, int dy) {
  plat::OffsetRect(&r, dx, dy);
  return r;
}

// The canvas's DC with its font selected (and the font colour as text colour).
plat::HDC FontReadyDc(plat::TCanvas* canvas) {
  // The measured size is thrown away; the call is made only for its effect on the DC before the
  // handle is used directly.
  canvas->TextExtent(std::string());
  return canvas->Handle();
}

// rect is both read and written: with DT_CALCRECT it comes back holding the measured text, and
// nothing is drawn.
int DrawTextIn(plat::HDC dc, const std::string& text, plat::RECT& rect, plat::UINT format) {
  return plat::DrawTextEx(dc, text.data(), static_cast<int>(text.size()), &rect, format, nullptr);
}

// The character spacing of a caption, put back at the end of the scope.
class ScopedTracing {
 public:
  // A tracing of zero changes nothing, so the destructor restores the old spacing only when a new
  // one was set.
  ScopedTracing(plat::HDC dc, int tracing) : dc_(dc), is_set_(tracing != 0) {
    if (is_set_) old_ = plat::SetTextCharacterExtra(dc, tracing);
  }
  ~ScopedTracing() {
    if (is_set_) plat::SetTextCharacterExtra(dc_, old_);
  }
  ScopedTracing(const ScopedTracing&) = delete;
  ScopedTracing& operator=(const ScopedTracing&) = delete;

 private:
  plat::HDC dc_;
  bool is_set_;
  int old_ = 0;
};

class ScopedBkMode {
 public:
  // Saves the DC's background mode and puts it back when the scope ends.
  ScopedBkMode(plat::HDC dc, int mode) : dc_(dc), old_(plat::SetBkMode(dc, mode)) {}
  ~ScopedBkMode() { plat::SetBkMode(dc_, old_); }
  ScopedBkMode(const ScopedBkMode&) = delete;
  ScopedBkMode& operator=(const ScopedBkMode&) = delete;

 private:
  plat::HDC dc_;
  int old_;
};

// The step of an extrusion away from the text, per orientation.
plat::POINT ExtrusionStep(TZLKThreeDOrientation orientation) {
  switch (orientation) {
    case toBottomLeft: return {-1, 1};
    case toBottomRight: return {1, 1};
    case toTopLeft: return {-1, -1};
    case toTopRight: return {1, -1};
  }
  // Reached only for values outside the four orientations, and it extrudes down and right.
  return {1, 1};
}

// Draws copies of one caption: plain text into a rectangle, or turned text
// from a start point.
class CaptionPainter {
 public:
  CaptionPainter(plat::HDC dc, const std::string& text, const plat::RECT& rect, plat::UINT format,
                 const plat::POINT* turned_start)
      : dc_(dc), text_(text), rect_(rect), format_(format), turned_start_(turned_start) {}

  // Each copy sets its own text colour, and that colour stays on the DC until ZLKDrawTextExt
  // restores the old one. A turned caption is drawn with ExtTextOut from the start point and
  // ignores rect and format; otherwise DrawTextEx lays the text out in the shifted rectangle.
  void Copy(plat::COLORREF color, int dx, int dy) {
    plat::SetTextColor(dc_, color);
    if (turned_start_ != nullptr) {
      plat::ExtTextOut(dc_, turned_start_->x + dx, turned_start_->y + dy, 0, nullptr, text_.data(),
                       static_cast<int>(text_.size()), nullptr);
      return;
    }
    plat::RECT r = Offset(rect_, dx, dy);
    DrawTextIn(dc_, text_, r, format_);
  }

  // The outline of the text as a path, stroked with a pen `width` wide.
  void Outline(plat::COLORREF color, int width, int dx, int dy) {
    plat::BeginPath(dc_);
    Copy(color, dx, dy);
    plat::EndPath(dc_);
    ScopedObject<plat::HPEN> pen(plat::CreatePen(plat::PS_SOLID, std::max(width, 1), color));
    ScopedSelect selected(dc_, pen.get());
    plat::StrokePath(dc_);
  }

 private:
  plat::HDC dc_;
  // Held by reference, so the painter must not outlive the caller's string.
  const std::string& text_;
  plat::RECT rect_;
  plat::UINT format_;
  // Not null only for a turned caption, where it points at the start point of the text.
  const plat::POINT* turned_start_;
};

// Copies are drawn back to front and the text comes last. tdNone, tdSunken and tdShadow break to
// the text copy at (0, 0); every other style draws its own text copy at an offset and returns. For
// tdRaisedShadow with light depth 1 and shadow depth 2, the shadow is at (3, 3), the light at (0,
// 0) and the text at (1, 1).
void PaintStyled(CaptionPainter& paint, TZLKThreeDStyle style, const TZLK3DCaption& caption,
                 plat::COLORREF text_color) {
  const int l = caption.LightDepth(), s = caption.ShadowDepth();
  const plat::COLORREF light = ZLKRgb(caption.LightColor()), shadow = ZLKRgb(caption.ShadowColor());
  switch (style) {
    case tdNone: break;
    case tdSunken: paint.Copy(light, l, l); break;
    case tdRaised:
      paint.Copy(light, 0, 0);
      paint.Copy(text_color, l, l);
      return;
    case tdSunkenShadow:
    case tdPColorSunken:
      paint.Copy(shadow, 0, 0);
      paint.Copy(light, l + s, l + s);
      paint.Copy(text_color, s, s);
      return;
    case tdRaisedShadow:
    case tdPColorRaised:
      paint.Copy(shadow, l + s, l + s);
      paint.Copy(light, 0, 0);
      paint.Copy(text_color, l, l);
      return;
    case tdShadow: paint.Copy(shadow, s, s); break;
    // The outline is stroked in the text colour, shadow depth wide, shifted by half that depth.
    case tdOutline: paint.Outline(text_color, s, s / 2, s / 2); return;
    case tdExtrude:
    case tdExtrudeEnh: {
      // Copies from the farthest (s steps away) to the nearest, then the
      // text where the extrusion leaves room for it.
      const plat::POINT step = ExtrusionStep(caption.Orientation());
      // start moves the text by s on each axis that steps back, so no copy lands at a negative
      // offset. For toBottomLeft and s = 3, start is (3, 0), the copies are at (0, 3), (1, 2) and
      // (2, 1), and the text is at (3, 0).
      const plat::POINT start{step.x < 0 ? s : 0, step.y < 0 ? s : 0};
      for (int j = s; j >= 1; --j) {
        // tdExtrudeEnh shades from the shadow colour at the far copy toward the light colour: with
        // s = 3 the copies take steps 0, 1 and 2 of 3. With s = 0 no copy is drawn and only the
        // text remains.
        const plat::COLORREF color =
            style == tdExtrude ? shadow
                               : ZLKRgb(ZLKGradientGetColor(caption.ShadowColor(), caption.LightColor(), s - j, s));
        paint.Copy(color, start.x + j * step.x, start.y + j * step.y);
      }
      paint.Copy(text_color, start.x, start.y);
      return;
    }
  }
  paint.Copy(text_color, 0, 0);
}

// The g of a turned caption's placement: about half the style's depth.
int TurnedDepthShift(const TZLK3DCaption& caption) {
  // Half the depth the style draws, minus one, and never below zero: light depth 4 with tdRaised
  // gives 1, and styles without depth give 0.
  const int l = caption.LightDepth(), s = caption.ShadowDepth();
  int g = 0;
  switch (caption.Style()) {
    case tdSunken:
    case tdRaised: g = l / 2 - 1; break;
    case tdSunkenShadow:
    case tdRaisedShadow:
    case tdPColorSunken:
    case tdPColorRaised: g = (l + s) / 2 - 1; break;
    case tdShadow:
    case tdExtrude:
    case tdExtrudeEnh: g = s / 2 - 1; break;
    default: break;
  }
  return std::max(g, 0);
}

const TZLKFxCaption* TurnedCaption(const TZLK3DCaption* caption) {
  // Only a TZLKFxCaption with a non-zero angle is treated as turned; anything else takes the
  // rectangle path.
  const auto* fx = dynamic_cast<const TZLKFxCaption*>(caption);
  return fx != nullptr && fx->Angle() != 0 ? fx : nullptr;
}

// A font like the DC's current one, turned by the angle.
plat::HFONT TurnedFont(plat::TCanvas* canvas, int angle) {
  plat::LOGFONT font = canvas->Font()->Logfont();
  // LOGFONT angles are in tenths of a degree, so the angle in degrees is multiplied by 10. The
  // caller owns the returned font.
  font.lfEscapement = angle * 10;
  font.lfOrientation = angle * 10;
  return plat::CreateFontIndirect(&font);
}

}  // namespace

// The alignment value picks a cell of a 3 by 3 grid: value % 3 is the column (left, centre, right)
// and value / 3 the row (top, middle, bottom), and inner keeps its size. For outer (0, 0, 100,
// 50), inner 20 by 10 and value 4, left is 40 and top is 20, giving (40, 20, 60, 30).
plat::RECT ZLKAlignRect(TZLKAlignment alignment, const plat::RECT& inner, const plat::RECT& outer) {
  const int w = WidthOf(inner), h = HeightOf(inner);
  const int column = static_cast<int>(alignment) % 3, row = static_cast<int>(alignment) / 3;
  int left = outer.left, top = outer.top;
  if (column == 1) left = outer.left + (WidthOf(outer) - w) / 2;
  if (column == 2) left = outer.right - w;
  if (row == 1) top = outer.top + (HeightOf(outer) - h) / 2;
  if (row == 2) top = outer.bottom - h;
  return plat::RECT{left, top, left + w, top + h};
}

void ZLKDrawTextExt(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption, const plat::RECT& rect,
                    plat::UINT format, TZLKDrawTextStyle style, plat::RECT* result) {
  // result is emptied first, so every early return reports an empty rectangle.
  if (result != nullptr) *result = plat::RECT{};
  if (canvas == nullptr || text.empty() || plat::IsRectEmpty(&rect)) return;
  plat::HDC dc = FontReadyDc(canvas);
  // Without a caption the text is drawn or measured once with DrawTextEx and no styling.
  if (caption == nullptr) {
    plat::RECT r = rect;
    if (style.Contains(dtCalculate)) {
      DrawTextIn(dc, text, r, format | plat::DT_CALCRECT);
      if (result != nullptr) *result = r;
      return;
    }
    std::unique_ptr<ScopedClipRect> clip;
    // The clip is held until the function returns.
    if (style.Contains(dtClip)) clip = std::make_unique<ScopedClipRect>(dc, rect);
    DrawTextIn(dc, text, r, format);
    if (result != nullptr) *result = r;
    return;
  }

  TZLKThreeDStyle look = caption->Style();
  plat::COLORREF text_color = 0;
  // Enabled text, or a caption without a disabled style, uses the brush colour for the two PColor
  // styles and the font colour for the rest. Disabled text is grey, and it turns sunken for ds3d,
  // or for dsAuto when dt3DDisabled is asked for.
  if (style.Contains(dtEnabled) || caption->DisabledStyle() == dsNone) {
    const bool is_brush_colored = look == tdPColorSunken || look == tdPColorRaised;
    text_color = ZLKRgb(is_brush_colored ? canvas->Brush()->Color() : canvas->Font()->Color());
  } else {
    text_color = ZLKRgb(plat::clGrayText);
    if (caption->DisabledStyle() == ds3d || (caption->DisabledStyle() == dsAuto && style.Contains(dt3DDisabled))) {
      look = tdSunken;
    }
  }
  // Without dtAccelChar an ampersand is shown as written instead of underlining the next
  // character.
  if (!style.Contains(dtAccelChar)) format |= plat::DT_NOPREFIX;

  // Set before measuring, so the measured size includes the extra character spacing.
  ScopedTracing tracing(dc, caption->Tracing());
  const TZLKFxCaption* turned = TurnedCaption(caption);
  // A turned caption reports the whole rectangle; otherwise the measured text grows by the caption
  // depth to the right and bottom so that the offset copies fit.
  if (result != nullptr) {
    if (turned != nullptr) {
      *result = rect;
    } else {
      plat::RECT measured = rect;
      DrawTextIn(dc, text, measured, format | plat::DT_CALCRECT);
      const int depth = ZLKCaptionDepth(*caption);
      measured.right += depth;
      measured.bottom += depth;
      *result = measured;
    }
  }
  // dtCalculate stops after the measure, and nothing is drawn.
  if (style.Contains(dtCalculate)) return;

  std::unique_ptr<ScopedClipRect> clip;
  if (style.Contains(dtClip)) clip = std::make_unique<ScopedClipRect>(dc, rect);
  // A clear background lets the offset copies overlap without their boxes painting over each
  // other.
  ScopedBkMode clear(dc, plat::TRANSPARENT);
  // The text colour is saved because every copy sets its own, and it is put back at the end.
  const plat::COLORREF old_color = plat::GetTextColor(dc);
  // The turned font is created outside the inner block and selected inside it, so the selection
  // ends before the font is released.
  ScopedObject<plat::HFONT> turned_font(turned != nullptr ? TurnedFont(canvas, turned->Angle()) : nullptr);
  {
    std::unique_ptr<ScopedSelect> font_selected;
    if (turned_font.get() != nullptr) font_selected = std::make_unique<ScopedSelect>(dc, turned_font.get());
    // A turned caption starts at rect's corner plus the placement that ZLKDrawTextCalcExt stored.
    const plat::POINT start{rect.left + (turned ? turned->PosX() : 0), rect.top + (turned ? turned->PosY() : 0)};
    CaptionPainter paint(dc, text, rect, format, turned != nullptr ? &start : nullptr);
    PaintStyled(paint, look, *caption, text_color);
  }
  plat::SetTextColor(dc, old_color);
}

void ZLKDrawText(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption, const plat::RECT& rect,
                 plat::UINT format) {
  // Always drawn as enabled, with no result rectangle.
  ZLKDrawTextExt(canvas, text, caption, rect, format, TZLKDrawTextStyle{dtEnabled}, nullptr);
}

// Measures on the screen DC. rect comes back holding the text plus the caption depth plus a
// margin, and for turned text an FxCaption's placement is stored.
void ZLKDrawTextCalcExt(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption, plat::RECT& rect,
                        plat::TFont* font, bool word_break, bool accelerators, int margin, plat::UINT format) {
  if (canvas == nullptr) return;
  // Releases the screen DC and unhooks the canvas on every return. It is declared before tracing,
  // so tracing is undone first, while the DC is still attached.
  struct ScreenBinding {
    plat::TCanvas* canvas;
    plat::HDC dc = plat::GetDC(nullptr);
    ~ScreenBinding() {
      canvas->SetHandle(nullptr);
      if (dc != nullptr) plat::ReleaseDC(nullptr, dc);
    }
  } screen{canvas};
  canvas->SetHandle(screen.dc);
  if (font != nullptr) canvas->SetFont(font);
  plat::HDC dc = FontReadyDc(canvas);
  auto* fx = dynamic_cast<TZLKFxCaption*>(caption);
  const int depth = caption != nullptr ? ZLKCaptionDepth(*caption) : 0;
  ScopedTracing tracing(dc, caption != nullptr ? caption->Tracing() : 0);

  // For turned text, the unturned size plus depth is turned with ZLKCalcRotRect. The start point
  // is the centre of that bounding box, moved back by half the text's width and height turned by
  // the angle, less g.
  if (fx != nullptr && fx->Angle() != 0) {
    plat::SIZE size{};
    plat::GetTextExtentPoint32(dc, text.data(), static_cast<int>(text.size()), &size);
    const int w = size.cx, h = size.cy;
    const plat::RECT turned = ZLKCalcRotRect(plat::RECT{0, 0, w + depth, h + depth}, fx->Angle());
    const double radians = fx->Angle() * std::numbers::pi / 180.0;
    const double s = std::sin(radians), co = std::cos(radians);
    const int cx = (turned.left + turned.right) / 2, cy = (turned.top + turned.bottom) / 2;
    const int g = TurnedDepthShift(*fx);
    // Round to nearest with halves to even, as the placement was defined.
    const auto x = static_cast<int32_t>(std::nearbyint(cx - co * (w / 2) - s * (h / 2))) - g;
    const auto y = static_cast<int32_t>(std::nearbyint(cy + s * (w / 2) - co * (h / 2))) - g;
    fx->StorePlacement(x, y);
    // rect becomes the turned box moved to rect's old top-left corner.
    rect = Offset(turned, rect.left, rect.top);
  } else {
    // An FxCaption without an angle gets a zero placement, so no earlier placement remains.
    if (fx != nullptr) fx->StorePlacement(0, 0);
    format |= plat::DT_CALCRECT | plat::DT_EXPANDTABS;
    if (word_break) format |= plat::DT_WORDBREAK;
    if (!accelerators) format |= plat::DT_NOPREFIX;
    // Empty text, or a lone ampersand that prefix handling would hide, is measured as a space so
    // the result keeps the height of one line.
    const std::string measured = text.empty() || (accelerators && text == "&") ? std::string(" ") : text;
    DrawTextIn(dc, measured, rect, format);
    rect.right += depth;
    rect.bottom += depth;
  }
  // margin + 1 pixels are added on each side, so margin 2 adds 6 to both width and height.
  rect.right += (margin + 1) * 2;
  rect.bottom += (margin + 1) * 2;
}

void ZLKDrawTextCalc(const std::string& text, TZLK3DCaption* caption, plat::RECT& rect, plat::TFont* font,
                     bool word_break, bool accelerators, int margin, plat::UINT format) {
  // A temporary canvas, bound to the screen only while measuring.
  plat::TCanvas canvas;
  ZLKDrawTextCalcExt(&canvas, text, caption, rect, font, word_break, accelerators, margin, format);
}

plat::RECT ZLKAlignTextRect(TZLKAlignment alignment, const std::string& text, TZLK3DCaption* caption,
                            const plat::RECT& rect, plat::TFont* font, bool word_break, bool accelerators,
                            plat::UINT format) {
  // Measured from a rectangle one pixel narrower with margin 0, which adds 2 pixels to each
  // dimension, and then placed inside rect by the alignment.
  plat::RECT measured{rect.left, rect.top, rect.right - 1, rect.bottom};
  ZLKDrawTextCalc(text, caption, measured, font, word_break, accelerators, 0, format);
  return ZLKAlignRect(alignment, measured, rect);
}

// Lays out the text, the glyph and an optional arrow as one box aligned in rect. It fills in the
// text, glyph, bounds and focus rectangles, and it draws the parts unless dtCalculate is set.
TZLKGlyphTextRects ZLKDrawTextAndGlyphExt(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption,
                                          const plat::RECT& rect, plat::TCanvas* glyph, const plat::RECT& glyph_rect,
                                          plat::TColor transparent, plat::TBitmap* mask,
                                          const TZLKGlyphTextLayout& layout, plat::UINT format,
                                          TZLKDrawTextStyle style) {
  TZLKGlyphTextRects rects;
  if (canvas == nullptr) return rects;
  format |= kLayoutFormat;
  const bool has_glyph = glyph != nullptr && !plat::IsRectEmpty(&glyph_rect);
  const int gw = has_glyph ? WidthOf(glyph_rect) : 0, gh = has_glyph ? HeightOf(glyph_rect) : 0;
  plat::RECT measured{};
  // The text is measured with the caption's styling and depth; with no text its size stays 0.
  if (!text.empty())
    ZLKDrawTextExt(canvas, text, caption, rect, format, style + TZLKDrawTextStyle{dtCalculate}, &measured);
  const int tw = WidthOf(measured), th = HeightOf(measured);

  // The arrow widens the part it stands beside.
  const auto* button = dynamic_cast<const TZLKButtonLayout*>(&layout);
  const bool has_arrow = button != nullptr && button->Arrow();
  // An arrow beside the text widens the text part by the arrow extent and makes it at least arrow
  // size tall; otherwise the glyph part grows the same way.
  const bool arrow_by_text =
      has_arrow && (button->ArrowPosition() == apRightText || button->ArrowPosition() == apLeftText);
  const bool arrow_left =
      has_arrow && (button->ArrowPosition() == apLeftText || button->ArrowPosition() == apLeftGlyph);
  const int arrow_extent = has_arrow ? button->ArrowExtent() : 0;
  const int arrow_size = has_arrow ? button->ArrowSize() : 0;
  const int text_w = tw + (arrow_by_text ? arrow_extent : 0);
  const int text_h = std::max(th, arrow_by_text ? arrow_size : 0);
  const int glyph_w = gw + (has_arrow && !arrow_by_text ? arrow_extent : 0);
  const int glyph_h = std::max(gh, has_arrow && !arrow_by_text ? arrow_size : 0);
  // Spacing is used only when both parts have width.
  const int spacing = text_w > 0 && glyph_w > 0 ? layout.Spacing() : 0;

  // Positions of the two parts inside their box.
  const TZLKTextArrange arrange = layout.AlignText2Glyph();
  int box_w = 0, box_h = 0;
  plat::POINT text_at{}, glyph_at{};
  // The four left and right arrangements put the parts side by side, centred in height unless a
  // Top variant pins the glyph to the top. The rest stack the parts, centred in width unless
  // TopLeft or BottomLeft pins the glyph to the left. For taLeft with text 40, glyph 16 and
  // spacing 4, the box is 60 wide, the text at 0 and the glyph at 44.
  if (arrange == taLeft || arrange == taLeftTop || arrange == taRight || arrange == taRightTop) {
    box_w = text_w + spacing + glyph_w;
    box_h = std::max(text_h, glyph_h);
    const bool text_first = arrange == taLeft || arrange == taLeftTop;
    text_at.x = text_first ? 0 : glyph_w + spacing;
    glyph_at.x = text_first ? text_w + spacing : 0;
    text_at.y = (box_h - text_h) / 2;
    glyph_at.y = arrange == taLeftTop || arrange == taRightTop ? 0 : (box_h - glyph_h) / 2;
  } else {
    box_w = std::max(text_w, glyph_w);
    box_h = text_h + spacing + glyph_h;
    const bool text_first = arrange == taTop || arrange == taTopLeft;
    text_at.y = text_first ? 0 : glyph_h + spacing;
    glyph_at.y = text_first ? text_h + spacing : 0;
    text_at.x = (box_w - text_w) / 2;
    glyph_at.x = arrange == taTopLeft || arrange == taBottomLeft ? 0 : (box_w - glyph_w) / 2;
  }
  const bool is_calculating = style.Contains(dtCalculate);
  plat::RECT box{rect.left, rect.top, rect.left + box_w, rect.top + box_h};
  // While measuring, the box stays at rect's top-left corner; otherwise it is aligned in rect. The
  // layout offsets apply in both cases.
  if (!is_calculating) box = ZLKAlignRect(layout.Alignment(), box, rect);
  plat::OffsetRect(&box, layout.OffsetX(), layout.OffsetY());

  // The text part sits one pixel right and down of its place in the box.
  const plat::RECT text_part{box.left + text_at.x + 1, box.top + text_at.y + 1, box.left + text_at.x + 1 + text_w,
                             box.top + text_at.y + 1 + text_h};
  const plat::RECT glyph_part{box.left + glyph_at.x, box.top + glyph_at.y, box.left + glyph_at.x + glyph_w,
                              box.top + glyph_at.y + glyph_h};
  // An arrow on the left pushes the content right by the arrow extent within its part.
  const int text_shift = arrow_by_text && arrow_left ? arrow_extent : 0;
  const int glyph_shift = has_arrow && !arrow_by_text && arrow_left ? arrow_extent : 0;
  if (text_w > 0) {
    // The measured text is centred in height within its part, which may be taller because of the
    // arrow.
    rects.text = plat::RECT{text_part.left + text_shift, text_part.top + (text_h - th) / 2,
                            text_part.left + text_shift + tw, text_part.top + (text_h - th) / 2 + th};
  }
  if (has_glyph) {
    rects.glyph = plat::RECT{glyph_part.left + glyph_shift, glyph_part.top + (glyph_h - gh) / 2,
                             glyph_part.left + glyph_shift + gw, glyph_part.top + (glyph_h - gh) / 2 + gh};
  }
  // bounds covers both parts, arrow room included. dtRectGlyphText wins over dtRectGlyph, and
  // dtRectGlyph over dtRectText; with none of them, focus is not set here.
  plat::UnionRect(&rects.bounds, &text_part, &glyph_part);
  if (style.Contains(dtRectGlyphText)) {
    rects.focus = rects.bounds;
  } else if (style.Contains(dtRectGlyph)) {
    rects.focus = rects.glyph;
  } else if (style.Contains(dtRectText)) {
    rects.focus = rects.text;
  }
  if (is_calculating) return rects;

  // Drawn into the rectangle found above, with the caller's style.
  if (!text.empty()) ZLKDrawTextExt(canvas, text, caption, rects.text, format, style, nullptr);
  if (has_glyph) {
    plat::RECT drawn{};
    uint16_t flags = 0;
    // A non-empty mask takes precedence over a transparent colour; with neither, flags stay 0.
    if (mask != nullptr && !mask->Empty()) {
      flags = kZLKBmpMasked;
    } else if (transparent != kZLKNoColor) {
      flags = kZLKBmpTransparent;
    }
    ZLKBmpDrawExt(canvas, rects.glyph, glyph, drawn, mask, nullptr, transparent, flags, glyph_rect);
  }
  if (has_arrow) {
    const plat::RECT& part = arrow_by_text ? text_part : glyph_part;
    const int part_content = arrow_by_text ? tw : gw;
    // The arrow points down. It sits at the left edge of its part, or after the part's content
    // plus the arrow indent, and is centred in the part's height.
    const int x = arrow_left ? part.left : part.left + part_content + button->ArrowIndent();
    const int y = part.top + (HeightOf(part) - arrow_size) / 2;
    ZLKDrawTriangle(canvas, x, y, arrow_size, button->ArrowColor(), true, style.Contains(dtEnabled));
  }
  return rects;
}

TZLKGlyphTextRects ZLKDrawTextAndGlyph(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption,
                                       const plat::RECT& rect, plat::TBitmap* glyph, plat::TBitmap* mask,
                                       const TZLKGlyphTextLayout& layout, plat::UINT format, TZLKDrawTextStyle style) {
  // A missing or empty bitmap lays out the text alone; otherwise the whole bitmap is the glyph,
  // with its own transparent colour.
  if (glyph == nullptr || glyph->Empty()) {
    return ZLKDrawTextAndGlyphExt(canvas, text, caption, rect, nullptr, plat::RECT{}, kZLKNoColor, mask, layout, format,
                                  style);
  }
  return ZLKDrawTextAndGlyphExt(canvas, text, caption, rect, glyph->Canvas(),
                                plat::RECT{0, 0, glyph->Width(), glyph->Height()}, glyph->TransparentColor(), mask,
                                layout, format, style);
}

}  // namespace zlk
