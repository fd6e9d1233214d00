// The caption style objects: the 3D look of a text (raised, sunken,
// shadowed, outlined, extruded; how it looks disabled; extra spacing
// between characters) and, for captions that can turn, the angle and the
// offset at which the turned text is drawn.
#ifndef ZLK_CAPTION_3D_H_
#define ZLK_CAPTION_3D_H_

#include <cstdint>
#include <string>

#include "zlk/graphic_types.h"
#include "zlk/object.h"

namespace zlk {

class TZLK3DCaption : public TZLKObject {
 public:
  TZLK3DCaption() = default;
  // Another caption: every value, with one notification.
  void Assign(const plat::TPersistent* source) override;
  // "{sunken}", "{Disabled}" for tdNone, "{}" for tdPColorRaised.
  std::string GetSetStr() const override;

  TZLKDisabledStyle DisabledStyle() const { return disabled_style_; }
  void SetDisabledStyle(TZLKDisabledStyle style);
  int LightDepth() const { return light_depth_; }
  void SetLightDepth(int depth);
  int ShadowDepth() const { return shadow_depth_; }
  void SetShadowDepth(int depth);
  plat::TColor LightColor() const { return light_color_; }
  void SetLightColor(plat::TColor color);
  plat::TColor ShadowColor() const { return shadow_color_; }
  void SetShadowColor(plat::TColor color);
  TZLKThreeDOrientation Orientation() const { return orientation_; }
  void SetOrientation(TZLKThreeDOrientation orientation);
  TZLKThreeDStyle Style() const { return style_; }
  void SetStyle(TZLKThreeDStyle style);
  // Extra pixels after each character.
  int Tracing() const { return tracing_; }
  void SetTracing(int tracing);

 protected:
  // Every value of the other caption, without a notification.
  void CopyCaption(const TZLK3DCaption& other);

 private:
  TZLKDisabledStyle disabled_style_ = dsAuto;
  int light_depth_ = 1;
  int shadow_depth_ = 1;
  plat::TColor light_color_ = plat::clBtnHighlight;
  plat::TColor shadow_color_ = plat::clBtnShadow;
  TZLKThreeDOrientation orientation_ = toTopLeft;
  TZLKThreeDStyle style_ = tdNone;
  int tracing_ = 0;
};

// The pixels a caption style adds to a measured text: styles 1-2 the light
// depth, 3-6 light and shadow depth, 7-10 the shadow depth, tdNone nothing.
int ZLKCaptionDepth(const TZLK3DCaption& caption);

class TZLKFxCaption : public TZLK3DCaption {
 public:
  TZLKFxCaption() = default;
  void Assign(const plat::TPersistent* source) override;
  // The 3D caption's text; a turned caption adds " rot: <angle>°".
  std::string GetSetStr() const override;

  // Degrees counter-clockwise, 0..359 (360 is stored as 0, others taken
  // modulo 360).
  int Angle() const { return angle_; }
  void SetAngle(int angle);
  // Where turned text starts inside its bounding rectangle; signed, so a
  // text wider than its box may start left of or above it.
  int32_t PosX() const { return pos_x_; }
  void SetPosX(int32_t x);
  int32_t PosY() const { return pos_y_; }
  void SetPosY(int32_t y);
  // Both in one notification.
  void SetPosXY(int32_t x, int32_t y);
  // Both without a notification: the text measure stores where it placed
  // the text, which changes nothing the owner shows.
  void StorePlacement(int32_t x, int32_t y) {
    pos_x_ = x;
    pos_y_ = y;
  }

 private:
  int angle_ = 0;
  int32_t pos_x_ = 0;
  int32_t pos_y_ = 0;
};

}  // namespace zlk

#endif  // ZLK_CAPTION_3D_H_
