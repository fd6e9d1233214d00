// The bevel: the coupling of the shadow styles, the extent of each mode and
// the drawing of the border.
#include "zlk/bevel.h"

#include <algorithm>

#include "common/gdi_scope.h"
#include "common/prop_setter.h"
#include "plat/user.h"
#include "zlk/frames.h"

namespace zlk {
namespace {

// Width in pixels of the border DrawEdge paints. It is counted in the bmEdge extent and taken off
// the inner rectangle after drawing.
constexpr int kEdgeWidth = 2;

// The table follows the style's ordinal, so the enumerators must stay in this order.
plat::UINT EdgeOf(TZLKEdgeStyle style) {
  constexpr plat::UINT kEdges[] = {
      plat::BDR_RAISEDINNER, plat::BDR_RAISEDOUTER, plat::BDR_SUNKENINNER, plat::BDR_SUNKENOUTER,
      plat::EDGE_BUMP,       plat::EDGE_ETCHED,     plat::EDGE_RAISED,     plat::EDGE_SUNKEN,
  };
  return kEdges[static_cast<int>(style)];
}

// An empty set yields 0, meaning no sides.
plat::UINT SidesOf(TZLKFrameSides sides) {
  plat::UINT flags = 0;
  if (sides.Contains(fsLeft)) flags |= plat::BF_LEFT;
  if (sides.Contains(fsTop)) flags |= plat::BF_TOP;
  if (sides.Contains(fsRight)) flags |= plat::BF_RIGHT;
  if (sides.Contains(fsBottom)) flags |= plat::BF_BOTTOM;
  return flags;
}

// The two frame styles take one pixel beyond their width: bvFrameRaised at width 2 takes 3.
int FrameExtent(TZLKBevelStyle style, int width) {
  if (style == bvNone) return 0;
  return width + (style == bvFrameLowered || style == bvFrameRaised ? 1 : 0);
}

// `count` one-pixel frames in the colour (or, transparent, only the shrink).
void BorderFrames(plat::TCanvas* canvas, plat::RECT& rect, int count, plat::TColor color, bool is_transparent) {
  // The rectangle shrinks by one pixel per frame even when transparent, so the space taken is the
  // same whether or not anything is painted.
  for (int i = 0; i < count; ++i) {
    if (!is_transparent) {
      canvas->Brush()->SetStyle(plat::bsSolid);
      canvas->Brush()->SetColor(color);
      canvas->FrameRect(rect);
    }
    plat::InflateRect(&rect, -1, -1);
  }
}

}  // namespace

TZLKBevel::TZLKBevel() {
  ext_ = GetBevelExtend();
  extr_ = ext_;
}

// Fields are copied directly, so the shadow coupling and the setters' clamps are not reapplied.
// is_supported_ and the recreate mark are left as they were. Change then recomputes both extents.
void TZLKBevel::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKBevel*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  style_inner_ = other->style_inner_;
  style_outer_ = other->style_outer_;
  width_inner_ = other->width_inner_;
  width_outer_ = other->width_outer_;
  border_color_ = other->border_color_;
  border_sides_ = other->border_sides_;
  border_width_ = other->border_width_;
  border_inner_width_ = other->border_inner_width_;
  edge_style_ = other->edge_style_;
  light_color_ = other->light_color_;
  shadow_color_ = other->shadow_color_;
  mode_ = other->mode_;
  standard_style_ = other->standard_style_;
  Change();
}

// Indexed by the mode's ordinal, so the four words must follow the enumerators' order.
std::string TZLKBevel::GetSetStr() const {
  constexpr const char* kWords[] = {"{Custom style}", "{Standard style}", "{Etged style}", "{Windows style}"};
  return kWords[static_cast<int>(mode_)];
}

// Both extents are recomputed before the base Change runs. When IsCustomShadow() holds, extr_ also
// counts the outer width: inner 3, outer 2 and inner border 1 give 6.
void TZLKBevel::Change() {
  ext_ = GetBevelExtend();
  extr_ = IsCustomShadow() ? width_inner_ + width_outer_ + border_inner_width_ : ext_;
  TZLKObject::Change();
}

// A shadow is either on both styles or on neither. Choosing bvShadow inside also sets the outside
// to it, and leaving bvShadow sets the outside to bvNone.
void TZLKBevel::SetStyleInner(TZLKBevelStyle style) {
  if (style == style_inner_) return;
  const bool was_shadow = style_inner_ == bvShadow;
  style_inner_ = style;
  if (style == bvShadow) {
    style_outer_ = bvShadow;
  } else if (was_shadow) {
    style_outer_ = bvNone;
  }
  Change();
}

// Mirrors SetStyleInner, with inner and outer swapped.
void TZLKBevel::SetStyleOuter(TZLKBevelStyle style) {
  if (style == style_outer_) return;
  const bool was_shadow = style_outer_ == bvShadow;
  style_outer_ = style;
  if (style == bvShadow) {
    style_inner_ = bvShadow;
  } else if (was_shadow) {
    style_inner_ = bvNone;
  }
  Change();
}

// Widths are clamped to 0..kMaxBevelWidth, so -4 is stored as 0.
void TZLKBevel::SetWidthInner(int width) { ZLKSetProp(*this, width_inner_, std::clamp(width, 0, kMaxBevelWidth)); }
void TZLKBevel::SetWidthOuter(int width) { ZLKSetProp(*this, width_outer_, std::clamp(width, 0, kMaxBevelWidth)); }
void TZLKBevel::SetBorderColor(plat::TColor color) { ZLKSetProp(*this, border_color_, color); }
void TZLKBevel::SetBorderSides(TZLKFrameSides sides) { ZLKSetProp(*this, border_sides_, sides); }
void TZLKBevel::SetBorderWidth(int width) { ZLKSetProp(*this, border_width_, std::clamp(width, 0, kMaxBorderWidth)); }
void TZLKBevel::SetBorderInnerWidth(int width) {
  ZLKSetProp(*this, border_inner_width_, std::clamp(width, 0, kMaxBorderWidth));
}
void TZLKBevel::SetEdgeStyle(TZLKEdgeStyle style) { ZLKSetProp(*this, edge_style_, style); }
void TZLKBevel::SetLightColor(plat::TColor color) { ZLKSetProp(*this, light_color_, color); }
void TZLKBevel::SetShadowColor(plat::TColor color) { ZLKSetProp(*this, shadow_color_, color); }

// Entering or leaving bmWindows while it is supported marks the window for recreation. The mark
// stays until GetRecreateWnd reads it.
void TZLKBevel::SetMode(TZLKBevelMode mode) {
  if (mode == mode_) return;
  if (is_supported_ && (mode == bmWindows || mode_ == bmWindows)) is_recreate_marked_ = true;
  mode_ = mode;
  Change();
}

void TZLKBevel::SetStandardStyle(TZLKBorderStyle style) {
  if (style == standard_style_) return;
  standard_style_ = style;
  // The extent depends on the standard style in bmStandard only.
  if (mode_ == bmStandard) Change();
}

// Reading clears the mark, but bmWindows with support keeps answering true on every call.
bool TZLKBevel::GetRecreateWnd() {
  const bool result = is_recreate_marked_ || (mode_ == bmWindows && is_supported_);
  is_recreate_marked_ = false;
  return result;
}

// A custom shadow counts only the inner width and inner border here; ClientRect and extr_ add its
// outer width. Otherwise, border 1 with bvRaised outer width 1 and bvFrameLowered inner width 2
// gives 1 + 1 + 3 = 5.
int TZLKBevel::GetBevelExtend() const {
  switch (mode_) {
    case bmCustom:
      if (style_inner_ == bvShadow) return width_inner_ + border_inner_width_;
      return border_width_ + border_inner_width_ + FrameExtent(style_outer_, width_outer_) +
             FrameExtent(style_inner_, width_inner_);
    case bmStandard: return ZLKDrawStdFrameExt(standard_style_) + border_inner_width_;
    case bmEdge: return (border_sides_.Empty() ? 0 : kEdgeWidth) + border_inner_width_;
    // Supported bmWindows takes no extent. Unsupported, it reserves kEdgeWidth plus the inner
    // border.
    case bmWindows: return is_supported_ ? 0 : border_inner_width_ + kEdgeWidth;
  }
  // Reached only for a mode outside the four cases.
  return 0;
}

// The shadow sits to the right and bottom, so those sides lose the outer width too. Rect
// 0,0,100,50 with inner 2, outer 3 and inner border 1 gives 3,3,94,44.
plat::RECT TZLKBevel::ClientRect(const plat::RECT& rect) const {
  plat::RECT inner = rect;
  if (mode_ == bmCustom && style_outer_ == bvShadow) {
    inner.left += width_inner_ + border_inner_width_;
    inner.top += width_inner_ + border_inner_width_;
    inner.right -= width_inner_ + width_outer_ + border_inner_width_;
    inner.bottom -= width_inner_ + width_outer_ + border_inner_width_;
    return inner;
  }
  // Every other case insets each side by the cached ext_, which Change and the constructor keep up
  // to date.
  plat::InflateRect(&inner, -ext_, -ext_);
  return inner;
}

// inner starts as rect and is narrowed as each layer is drawn, ending as the area inside the
// bevel. With no canvas or a zero extent it is returned unchanged.
void TZLKBevel::PaintBevel(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& inner,
                           bool is_transparent) const {
  inner = rect;
  if (canvas == nullptr || ext_ == 0) return;
  switch (mode_) {
    case bmCustom:
      if (style_inner_ == bvShadow) {
        ZLKDrawFrameShadow(canvas, inner, light_color_, shadow_color_, border_color_, width_outer_, width_inner_,
                           is_transparent);
      } else {
        // Custom layers go from the outside in: outer 3D frame, then border frames, then inner 3D
        // frame.
        ZLKDrawFrame3D(canvas, inner, style_outer_, shadow_color_, light_color_, width_outer_);
        BorderFrames(canvas, inner, border_width_, border_color_, is_transparent);
        ZLKDrawFrame3D(canvas, inner, style_inner_, shadow_color_, light_color_, width_inner_);
      }
      break;
    case bmStandard: ZLKDrawStdFrame(canvas, inner, standard_style_, 0); break;
    case bmEdge:
      if (!border_sides_.Empty()) {
        plat::RECT edge = inner;
        // DrawEdge gets a copy, so inner is narrowed by kEdgeWidth by hand.
        plat::DrawEdge(canvas->Handle(), &edge, EdgeOf(edge_style_), SidesOf(border_sides_));
        plat::InflateRect(&inner, -kEdgeWidth, -kEdgeWidth);
      }
      break;
    case bmWindows: ZLKDrawStdFrame(canvas, inner, lsLoweredExt, 0); break;
  }
  // The inner border is drawn in every mode, inside whatever the mode drew.
  BorderFrames(canvas, inner, border_inner_width_, border_color_, is_transparent);
}

}  // namespace zlk
