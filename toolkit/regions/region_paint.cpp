// Painting a shaped region: its shadow (solid, or the application's checker
// masked onto what lies below) and the frame of its shape.
#include "common/gdi_scope.h"
#include "zlk/application.h"
#include "zlk/region.h"

namespace zlk {

// Paints only the part of the shadow that sticks out from under the shape. It does this by moving
// a copy of the shape region down and right by the depth and cutting the shape out of that copy.
// Nothing is painted when the depth is 0, when the shadow is switched off, or when the shape
// region cannot be made.
void TZLKRegion::DrawShadow(plat::TCanvas* canvas, plat::RECT rect) {
  const int depth = ShadowDepth();
  if (depth == 0 || is_shadow_off_) return;
  // The shape is built from the rectangle with the shadow margin removed. This is the same
  // rectangle the frame is drawn in afterwards, so shadow and frame line up.
  ScopedObject<plat::HRGN> shape(MakeShapeRegion(WithoutShadow(rect)));
  if (shape.get() == nullptr) return;
  ScopedObject<plat::HRGN> area(ZLKCopyRegion(shape.get()));
  // With depth 4, the copy moves 4 right and 4 down. Subtracting the unmoved shape then leaves an
  // L-shaped band along the right and bottom edges.
  plat::OffsetRgn(area.get(), depth, depth);
  plat::CombineRgn(area.get(), area.get(), shape.get(), plat::RGN_DIFF);

  canvas->Pen()->SetStyle(plat::psClear);
  // The tracing style needs the application object for its checker bitmap. Without it, the shadow
  // falls back to a solid fill in the shadow colour.
  if (shadow_->Style() == hssTracing && ZLKApplication != nullptr) {
    canvas->Brush()->SetBitmap(ZLKApplication->GetBrushBitmap(shadow_->Color()));
    canvas->Pen()->SetMode(plat::pmMask);
  } else {
    canvas->Brush()->SetStyle(plat::bsSolid);
    canvas->Brush()->SetColor(shadow_->Color());
  }
  {
    // The brush selection and the raster-operation change are held only for this block, around the
    // one PaintRgn call.
    const plat::HDC dc = canvas->Handle();
    ScopedSelect brush(dc, canvas->Brush()->Handle());
    // The old mix mode is kept so that it can be put back straight after painting.
    const int old_mode = plat::SetROP2(dc, canvas->Pen()->Mode() == plat::pmMask ? plat::R2_MASKPEN : plat::R2_COPYPEN);
    plat::PaintRgn(dc, area.get());
    plat::SetROP2(dc, old_mode);
  }
  // Puts the brush and pen back to a clear brush, copy mode and solid pen. Without this, the frame
  // drawn next would inherit the checker bitmap or the mask mode.
  canvas->Brush()->SetBitmap(nullptr);
  canvas->Brush()->SetStyle(plat::bsClear);
  canvas->Pen()->SetMode(plat::pmCopy);
  canvas->Pen()->SetStyle(plat::psSolid);
}

void TZLKRegion::PaintRegionShape(plat::TCanvas* canvas, plat::RECT rect) {
  // Only left and top move, so the rectangle also shrinks. For example, offset (3,2) turns
  // 0,0,100,50 into 3,2,100,50.
  rect.left += region_offset_.x;
  rect.top += region_offset_.y;
  canvas->Brush()->SetStyle(plat::bsClear);
  // The clear brush and 2-pixel pen are set before the shadow is drawn, and they remain for the
  // frame calls below.
  canvas->Pen()->SetWidth(2);
  DrawShadow(canvas, rect);
  // The frame follows the region, which leaves the shadow out.
  rect = WithoutShadow(rect);
  // The nose and bubble sizes come from this width. A frame 120 wide gives a nose of 12 and
  // bubbles of 20.
  const int w = rect.right - rect.left;
  const plat::TColor light = border_->LightColor();
  const plat::TColor single = border_->SingleColor();
  const plat::TColor shadow = border_->ShadowColor();
  const TZLKRegionBorderStyle style = border_->Style();
  switch (shape_) {
    case rsRect: ZLKFrameRectRgn(canvas, rect, light, style, single, shadow); break;
    case rsRoundRect: ZLKFrameRoundRectRgn(canvas, rect, light, style, single, shadow, round_x_, round_y_); break;
    case rsBitmap:
    case rsUserRegion: break;  // no outline is known
    case rsNoseRect: ZLKFrameNoseRectRgn(canvas, rect, light, style, single, shadow, w / 10, ext_pos_); break;
    case rsRoundNoseRect:
      ZLKFrameRoundNoseRectRgn(canvas, rect, light, style, single, shadow, w / 10, round_x_, ext_pos_, round_y_);
      break;
    case rsElliptic: ZLKFrameEllipticRgn(canvas, rect, light, style, single, shadow); break;
    case rsStar: ZLKFrameStarRgn(canvas, rect, light, style, single, shadow); break;
    case rsRoundShield: ZLKFrameRoundShieldRgn(canvas, rect, light, style, single, shadow); break;
    case rsSharpShield: ZLKFrameSharpShieldRgn(canvas, rect, light, style, single, shadow); break;
    case rsDiamond: ZLKFrameDiamondRgn(canvas, rect, light, style, single, shadow); break;
    case rsOctagon: ZLKFrameOctagonRgn(canvas, rect, light, style, single, shadow); break;
    case rsComb: ZLKFrameCombRgn(canvas, rect, light, style, single, shadow); break;
    case rsHalfRound: ZLKFrameHalfRoundRgn(canvas, rect, light, style, single, shadow); break;
    case rsThinkBubble:
      ZLKFrameThinkBubbleRgn(canvas, rect, light, style, single, shadow, w / 6, bubble_count_, ext_pos_);
      break;
    case rsRoundThinkBubble:
      ZLKFrameRoundThinkBubbleRgn(canvas, rect, light, style, single, shadow, w / 6, bubble_count_, ext_pos_,
                                  round_x_, round_y_);
      break;
    case rsEllipticThinkBubble:
      ZLKFrameEllipticThinkBubbleRgn(canvas, rect, light, style, single, shadow, w / 6, bubble_count_, ext_pos_);
      break;
    // For this shape, points_ is dereferenced without a check, so it must be set.
    case rsPointList: ZLKFramePointListRgn(canvas, rect, light, style, single, shadow, *points_); break;
  }
}

}  // namespace zlk
