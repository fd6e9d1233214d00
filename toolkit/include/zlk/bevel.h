// The bevel property object: the border of a panel-like control, drawn as
// custom 3D frames (or a frame with a drop shadow), as a standard border
// style, as system edges on chosen sides, or as the window's own border.
// Ext, the border's extent, follows every change.
#ifndef ZLK_BEVEL_H_
#define ZLK_BEVEL_H_

#include <string>

#include "plat/forms/canvas.h"
#include "zlk/graphic_types.h"
#include "zlk/object.h"

namespace zlk {

enum class TZLKBevelMode { bmCustom, bmStandard, bmEdge, bmWindows };
using enum TZLKBevelMode;
enum class TZLKEdgeStyle {
  etRaisedInner,
  etRaisedOuter,
  etSunkenInner,
  etSunkenOuter,
  etBump,
  etEtched,
  etRaised,
  etSunken,
};
using enum TZLKEdgeStyle;
enum class TZLKFrameSide { fsBottom, fsLeft, fsRight, fsTop };
using enum TZLKFrameSide;
using TZLKFrameSides = plat::TSet<TZLKFrameSide>;

class TZLKBevel : public TZLKObject {
 public:
  static constexpr int kMaxBevelWidth = 50;
  static constexpr int kMaxBorderWidth = 255;

  TZLKBevel();
  void Assign(const plat::TPersistent* source) override;
  // "{Custom style}", "{Standard style}", "{Etged style}", "{Windows style}".
  std::string GetSetStr() const override;
  // Recomputes Ext and Extr, then notifies.
  void Change() override;

  // Setting either to bvShadow sets the other to bvShadow too; leaving
  // bvShadow on one sets the other to bvNone.
  TZLKBevelStyle StyleInner() const { return style_inner_; }
  void SetStyleInner(TZLKBevelStyle style);
  TZLKBevelStyle StyleOuter() const { return style_outer_; }
  void SetStyleOuter(TZLKBevelStyle style);
  // 0..50.
  int WidthInner() const { return width_inner_; }
  void SetWidthInner(int width);
  int WidthOuter() const { return width_outer_; }
  void SetWidthOuter(int width);
  plat::TColor BorderColor() const { return border_color_; }
  void SetBorderColor(plat::TColor color);
  TZLKFrameSides BorderSides() const { return border_sides_; }
  void SetBorderSides(TZLKFrameSides sides);
  // 0..255.
  int BorderWidth() const { return border_width_; }
  void SetBorderWidth(int width);
  int BorderInnerWidth() const { return border_inner_width_; }
  void SetBorderInnerWidth(int width);
  TZLKEdgeStyle EdgeStyle() const { return edge_style_; }
  void SetEdgeStyle(TZLKEdgeStyle style);
  plat::TColor LightColor() const { return light_color_; }
  void SetLightColor(plat::TColor color);
  plat::TColor ShadowColor() const { return shadow_color_; }
  void SetShadowColor(plat::TColor color);
  // Changing into or out of bmWindows while Support is set marks that the
  // owning window must be made again.
  TZLKBevelMode Mode() const { return mode_; }
  void SetMode(TZLKBevelMode mode);
  // Stored always; notifies only in bmStandard.
  TZLKBorderStyle StandardStyle() const { return standard_style_; }
  void SetStandardStyle(TZLKBorderStyle style);

  // The owning control draws the window border itself.
  bool Support() const { return is_supported_; }
  void SetSupport(bool is_supported) { is_supported_ = is_supported; }
  // True once after a mark (the mark is cleared), and always in bmWindows
  // with Support.
  bool GetRecreateWnd();

  // The border's width on every side, and for a custom shadow bevel its
  // width with the shadow.
  int Ext() const { return ext_; }
  int Extr() const { return extr_; }
  int GetBevelExtend() const;
  // The rectangle inside the border.
  plat::RECT ClientRect(const plat::RECT& rect) const;
  // Draws the border (only when Ext is not 0); `inner` receives what lies
  // inside it. Transparent bevels leave their border colour frames out.
  void PaintBevel(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& inner, bool is_transparent) const;

 private:
  bool IsCustomShadow() const { return mode_ == bmCustom && style_inner_ == bvShadow; }

  TZLKBevelStyle style_inner_ = bvNone;
  TZLKBevelStyle style_outer_ = bvNone;
  int width_inner_ = 1;
  int width_outer_ = 1;
  plat::TColor border_color_ = plat::clBtnFace;
  TZLKFrameSides border_sides_{fsBottom, fsLeft, fsRight, fsTop};
  int border_width_ = 0;
  int border_inner_width_ = 0;
  TZLKEdgeStyle edge_style_ = etEtched;
  plat::TColor light_color_ = plat::clBtnHighlight;
  plat::TColor shadow_color_ = plat::clBtnShadow;
  TZLKBevelMode mode_ = bmCustom;
  TZLKBorderStyle standard_style_ = lsSingleLowered;
  bool is_supported_ = false;
  bool is_recreate_marked_ = false;
  int ext_ = 0;
  int extr_ = 0;
};

}  // namespace zlk

#endif  // ZLK_BEVEL_H_
