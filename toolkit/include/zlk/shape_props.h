// The property objects of shaped controls: the drop shadow, the simple
// bevel around a shape, the teeth of a toothed edge, and the shape itself
// with its own bevel, brush and shadow.
#ifndef ZLK_SHAPE_PROPS_H_
#define ZLK_SHAPE_PROPS_H_

#include <memory>
#include <string>

#include "plat/forms/graphics.h"
#include "zlk/graphic_types.h"
#include "zlk/object.h"

namespace zlk {

// hssNone draws no shadow and its GetSetStr text is "{Disabled}"; the two other styles are named
// solid and tracing in that text.
enum class TZLKShadowStyle { hssNone, hssSolid, hssTracing };
using enum TZLKShadowStyle;
// ZLKShapeDraw adds its two-colour bevel lines only for sbInset and sbOffset; a missing bevel is
// drawn as sbNormal.
enum class TZLKSimpleBevelStyle { sbNormal, sbInset, sbOffset };
using enum TZLKSimpleBevelStyle;
enum class TZLKDirection { tdRight, tdDown, tdLeft, tdUp };
using enum TZLKDirection;
enum class TZLKShapeType {
  stEllipse,
  stRectangle,
  stRoundRect,
  stDirectUp,
  stDirectRight,
  stDirectDown,
  stDirectLeft,
  stDiamond,
  stComb,
  stOctagon,
  stStar,
};
using enum TZLKShapeType;

class TZLKShadow : public TZLKObject {
 public:
  // Upper end of the range Depth is held to.
  static constexpr int kMaxDepth = 40;

  void Assign(const plat::TPersistent* source) override;
  // "{Disabled}", or "{solid, 6}" / "{tracing, 6}".
  std::string GetSetStr() const override;

  plat::TColor Color() const { return color_; }
  void SetColor(plat::TColor color);
  // 0..40 (other values are brought into range).
  int Depth() const { return depth_; }
  void SetDepth(int depth);
  TZLKShadowStyle Style() const { return style_; }
  void SetStyle(TZLKShadowStyle style);

 private:
  // The defaults give a solid shadow of depth 6 in the button shadow colour; TZLKRgnShadow turns
  // the style to hssNone.
  plat::TColor color_ = plat::clBtnShadow;
  int depth_ = 6;
  TZLKShadowStyle style_ = hssSolid;
};

class TZLKSimpleBevel : public TZLKObject {
 public:
  // Upper end of the range Width is held to.
  static constexpr int kMaxWidth = 50;

  void Assign(const plat::TPersistent* source) override;
  // "{Normal}", "{Inset}" or "{Offset}".
  std::string GetSetStr() const override;

  plat::TColor Color() const { return color_; }
  void SetColor(plat::TColor color);
  // 0..50.
  int Width() const { return width_; }
  void SetWidth(int width);
  TZLKSimpleBevelStyle Style() const { return style_; }
  void SetStyle(TZLKSimpleBevelStyle style);
  plat::TColor LightColor() const { return light_color_; }
  void SetLightColor(plat::TColor color);
  plat::TColor ShadowColor() const { return shadow_color_; }
  void SetShadowColor(plat::TColor color);

 private:
  // Without a bevel object, ZLKShapeDraw draws the outline as black with width 1, as if these
  // defaults had width 1.
  plat::TColor color_ = plat::clBlack;
  int width_ = 2;
  TZLKSimpleBevelStyle style_ = sbNormal;
  plat::TColor light_color_ = plat::clBtnHighlight;
  plat::TColor shadow_color_ = plat::clBtnShadow;
};

class TZLKTeeth : public TZLKObject {
 public:
  // Upper end of the range Count is held to.
  static constexpr int kMaxCount = 50;

  void Assign(const plat::TPersistent* source) override;

  // 0..50.
  int Count() const { return count_; }
  void SetCount(int count);
  TZLKDirection Direction() const { return direction_; }
  void SetDirection(TZLKDirection direction);
  int Height() const { return height_; }
  void SetHeight(int height);
  bool Offset() const { return is_offset_; }
  void SetOffset(bool is_offset);
  // While this is true, ZLKShapeCalc stores the teeth's Width or Height into this object without
  // telling its owner.
  bool SetPerCount() const { return is_set_per_count_; }
  void SetSetPerCount(bool per_count);
  int Width() const { return width_; }
  void SetWidth(int width);

 private:
  // Teeth with a count of 0 give the plain rectangle, so SetCount(0) turns the teeth off.
  int count_ = 10;
  TZLKDirection direction_ = tdRight;
  int height_ = 0;
  bool is_offset_ = true;
  // On by default, so a ZLKShapeCalc call with teeth may overwrite width_ or height_.
  bool is_set_per_count_ = true;
  int width_ = 10;
};

// A shape with its bevel, brush and shadow; a change of any of them is the
// shape's change.
class TZLKShape : public TZLKObject {
 public:
  TZLKShape();
  ~TZLKShape() override;
  void Assign(const plat::TPersistent* source) override;

  TZLKSimpleBevel* Bevel() const { return bevel_.get(); }
  plat::TBrush* Brush() const { return brush_.get(); }
  TZLKShadow* Shadow() const { return shadow_.get(); }
  // 0..100.
  int RoundPercent() const { return round_percent_; }
  void SetRoundPercent(int percent);
  TZLKShapeType Shape() const { return shape_; }
  void SetShape(TZLKShapeType shape);
  bool Square() const { return is_square_; }
  void SetSquare(bool is_square);

 private:
  // Owned by the shape; the accessors hand out pointers that the shape keeps owning, so callers
  // must not delete them.
  std::unique_ptr<TZLKSimpleBevel> bevel_;
  std::unique_ptr<plat::TBrush> brush_;
  std::unique_ptr<TZLKShadow> shadow_;
  // In 0..100; ZLKShapeCalc ignores it when teeth are given.
  int round_percent_ = 33;
  TZLKShapeType shape_ = stRectangle;
  bool is_square_ = false;
};

}  // namespace zlk

#endif  // ZLK_SHAPE_PROPS_H_
