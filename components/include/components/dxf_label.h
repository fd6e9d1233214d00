// TdxfLabel: a one-line label whose caption turns about the label's centre
// (scalable fonts only), with a 3D offset copy (Tdxf3DEffect), a raised,
// lowered or outlined face and a bitmap tiled into the letters. Every such
// label paints through one shared off-screen bitmap, held with the
// resource pictures by Dxfres between components::Init and Shutdown.
#ifndef COMPONENTS_DXF_LABEL_H_
#define COMPONENTS_DXF_LABEL_H_

#include <cstdint>
#include <memory>

#include "plat/forms/bitmap.h"
#include "plat/forms/imglist.h"
#include "plat/forms/stdctrls.h"

namespace components {

// dxfFun: an extrusion shading into the background; dxfExtrude: a solid
// extrusion; dxfCool: one drop shadow.
enum class TdxfEffectStyle { dxfFun, dxfExtrude, dxfCool };
using enum TdxfEffectStyle;
enum class TdxfOrientation {
  dxfLeft,
  dxfRight,
  dxfTop,
  dxfBottom,
  dxfLeftTop,
  dxfLeftBottom,
  dxfRightTop,
  dxfRightBottom,
};
using enum TdxfOrientation;
enum class TdxfLabelStyle { dxfNormal, dxfRaised, dxfLowered, dxfOutLine };
using enum TdxfLabelStyle;

// The message a non-scalable font gets when Angle is set.
inline constexpr char kAngleNeedsTrueType[] = "The Angle property is applicable for the TrueType fonts only";

class TdxfLabel;

// The 3D offset copy of a label's caption; every real change repaints it.
class Tdxf3DEffect : public plat::TPersistent {
 public:
  explicit Tdxf3DEffect(TdxfLabel* label) : label_(label) {}

  TdxfEffectStyle Style() const { return style_; }
  void SetStyle(TdxfEffectStyle style);
  TdxfOrientation Orientation() const { return orientation_; }
  void SetOrientation(TdxfOrientation orientation);
  // Pixels; 0 draws no copy.
  uint16_t Depth() const { return depth_; }
  void SetDepth(uint16_t depth);
  plat::TColor ShadowedColor() const { return shadowed_color_; }
  void SetShadowedColor(plat::TColor color);

 private:
  void Changed();

  TdxfLabel* label_;
  TdxfEffectStyle style_ = dxfCool;
  TdxfOrientation orientation_ = dxfRightBottom;
  uint16_t depth_ = 0;
  plat::TColor shadowed_color_ = plat::clGray;
};

class TdxfLabel : public plat::TLabel {
 public:
  explicit TdxfLabel(plat::TComponent* owner);
  ~TdxfLabel() override;

  TdxfLabelStyle Style() const { return style_; }
  // dxfLowered makes the label follow its parent's colour.
  void SetStyle(TdxfLabelStyle style);
  // Degrees counter-clockwise, 0 to 360; other values are ignored. A
  // non-zero angle with a font that is not scalable beeps, shows
  // kAngleNeedsTrueType and keeps the old angle.
  int Angle() const { return angle_; }
  void SetAngle(int angle);
  Tdxf3DEffect* Effect3D() const { return effect_.get(); }
  // Copies the values of `effect` into the label's own.
  void SetEffect3D(const Tdxf3DEffect* effect);
  // The texture tiled into the letters (scalable fonts only).
  plat::TBitmap* Glyph() const { return glyph_.get(); }
  void SetGlyph(const plat::TBitmap* glyph) { glyph_->Assign(glyph); }
  // The outline pen of dxfOutLine.
  int PenWidth() const { return pen_width_; }
  void SetPenWidth(int width);

 protected:
  void Paint() override;
  void Resize() override { Invalidate(); }

 private:
  bool HasScalableFont();
  void DrawCaption(plat::TCanvas* canvas, int x, int y, plat::TColor color);

  TdxfLabelStyle style_ = dxfNormal;
  int angle_ = 0;
  std::unique_ptr<Tdxf3DEffect> effect_;
  std::unique_ptr<plat::TBitmap> glyph_;
  int pen_width_ = 1;
};

// What the rotated labels share, made by components::Init and freed by the
// outermost Shutdown; null while the library is not started.
namespace Dxfres {
// The off-screen surface: it grows to the largest label painted and never shrinks.
plat::TBitmap* DrawBmp();
// The bitmap "CHECKBOX": three check boxes (clear, ticked, greyed).
plat::TBitmap* CBBmp();
// "TTFONT" and "DEVICEFONT", icons of scalable and device fonts.
plat::TImageList* ImageList();
}  // namespace Dxfres

}  // namespace components

#endif  // COMPONENTS_DXF_LABEL_H_
