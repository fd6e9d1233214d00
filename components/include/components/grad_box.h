// TGradBox: a windowless panel filled with a 256-step two-colour gradient
// in one of four directions (or not filled), with an optional outline and a
// word-wrapped caption at a free position, flat or with raised or sunken
// back layers.
#ifndef COMPONENTS_GRAD_BOX_H_
#define COMPONENTS_GRAD_BOX_H_

#include <array>
#include <cstdint>

#include "plat/forms/controls.h"

namespace components {

enum class TGradStyle { gsTopBottom, gsBottomTop, gsLeftRight, gsRightLeft, gsNone };
using enum TGradStyle;
enum class TFontStyle3D { fsLowShadow, fsRaiseShadow, fsLow3D, fsRaise3D };
using enum TFontStyle3D;

class TGradBox : public plat::TGraphicControl {
 public:
  explicit TGradBox(plat::TComponent* owner);

  // The caption's top left in the box.
  int CaptionLeft() const { return caption_left_; }
  void SetCaptionLeft(int left);
  int CaptionTop() const { return caption_top_; }
  void SetCaptionTop(int top);
  // The gradient runs from TopColor to LastColor in the direction GradStyle names.
  plat::TColor TopColor() const { return top_color_; }
  void SetTopColor(plat::TColor color);
  plat::TColor LastColor() const { return last_color_; }
  void SetLastColor(plat::TColor color);
  plat::TColor OutLineColor() const { return outline_color_; }
  void SetOutLineColor(plat::TColor color);
  bool DrawOutLine() const { return is_draw_outline_; }
  void SetDrawOutLine(bool is_drawn);
  TGradStyle GradStyle() const { return grad_style_; }
  void SetGradStyle(TGradStyle style);
  bool Font3D() const { return is_font_3d_; }
  void SetFont3D(bool is_3d);
  uint8_t FontDepth() const { return font_depth_; }
  void SetFontDepth(uint8_t depth);
  TFontStyle3D Style3D() const { return style_3d_; }
  void SetStyle3D(TFontStyle3D style);
  // The colour of the 3D caption's back layers.
  plat::TColor BackFont() const { return back_font_; }
  void SetBackFont(plat::TColor color);

  // Fired after every paint, with the box as sender.
  plat::TNotifyEvent OnPaint;

 protected:
  void Paint() override;

 private:
  // The 256 colours of the gradient, from the start colour to the end one.
  void SetColarray();
  void DrawCaptionText();

  int caption_left_ = 10;
  int caption_top_ = 10;
  plat::TColor top_color_ = plat::clGreen;
  plat::TColor last_color_ = plat::clLime;
  plat::TColor outline_color_ = plat::clBlack;
  bool is_draw_outline_ = false;
  TGradStyle grad_style_ = gsTopBottom;
  bool is_font_3d_ = false;
  uint8_t font_depth_ = 1;
  TFontStyle3D style_3d_ = fsRaise3D;
  plat::TColor back_font_ = plat::clYellow;
  std::array<plat::TColor, 256> colors_{};
};

}  // namespace components

#endif  // COMPONENTS_GRAD_BOX_H_
