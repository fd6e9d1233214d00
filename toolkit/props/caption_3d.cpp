// The 3D caption and the effects caption: setters, copies and summaries.
#include "zlk/caption_3d.h"

#include <algorithm>
#include <string>

#include "common/prop_setter.h"

namespace zlk {
namespace {

// SetAngle folds every angle into 0..359 with this modulus.
constexpr int kFullTurn = 360;

// The summary word of each style from tdNone on; tdPColorRaised has none.
constexpr const char* kStyleWords[] = {
    "Disabled", "sunken", "raised",  "sunken shadow", "raised shadow", "PColor sunken",
    "",         "shadow", "outline", "extrude",       "extrude enh",
};

}  // namespace

// A TZLKFxCaption source also matches here and gives only its 3D fields.
void TZLK3DCaption::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLK3DCaption*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  CopyCaption(*other);
  Change();
}

// Shared by both Assigns. It notifies nobody, so each caller ends with Change.
void TZLK3DCaption::CopyCaption(const TZLK3DCaption& other) {
  disabled_style_ = other.disabled_style_;
  light_depth_ = other.light_depth_;
  shadow_depth_ = other.shadow_depth_;
  light_color_ = other.light_color_;
  shadow_color_ = other.shadow_color_;
  orientation_ = other.orientation_;
  style_ = other.style_;
  tracing_ = other.tracing_;
}

// The style's ordinal indexes kStyleWords: tdRaised gives "{raised}", and tdPColorRaised gives
// "{}".
std::string TZLK3DCaption::GetSetStr() const { return std::string("{") + kStyleWords[static_cast<int>(style_)] + "}"; }

void TZLK3DCaption::SetDisabledStyle(TZLKDisabledStyle style) { ZLKSetProp(*this, disabled_style_, style); }
// Depths below zero are stored as 0.
void TZLK3DCaption::SetLightDepth(int depth) { ZLKSetProp(*this, light_depth_, std::max(depth, 0)); }
void TZLK3DCaption::SetShadowDepth(int depth) { ZLKSetProp(*this, shadow_depth_, std::max(depth, 0)); }
void TZLK3DCaption::SetLightColor(plat::TColor color) { ZLKSetProp(*this, light_color_, color); }
void TZLK3DCaption::SetShadowColor(plat::TColor color) { ZLKSetProp(*this, shadow_color_, color); }
void TZLK3DCaption::SetOrientation(TZLKThreeDOrientation orientation) { ZLKSetProp(*this, orientation_, orientation); }
void TZLK3DCaption::SetStyle(TZLKThreeDStyle style) { ZLKSetProp(*this, style_, style); }
void TZLK3DCaption::SetTracing(int tracing) { ZLKSetProp(*this, tracing_, tracing); }

// How far the effect reaches. Plain sunken or raised use light depth alone. The shadowed and
// PColor styles use both depths, so tdRaisedShadow with light 1 and shadow 2 gives 3. The
// remaining styles use shadow depth alone.
int ZLKCaptionDepth(const TZLK3DCaption& caption) {
  switch (caption.Style()) {
    case tdNone: return 0;
    case tdSunken:
    case tdRaised: return caption.LightDepth();
    case tdSunkenShadow:
    case tdRaisedShadow:
    case tdPColorSunken:
    case tdPColorRaised: return caption.LightDepth() + caption.ShadowDepth();
    default: return caption.ShadowDepth();
  }
}

// A plain 3D caption as source copies its shared fields and leaves angle and position as they
// were.
void TZLKFxCaption::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKFxCaption*>(source);
  if (other == nullptr) {
    TZLK3DCaption::Assign(source);
    return;
  }
  CopyCaption(*other);
  angle_ = other->angle_;
  pos_x_ = other->pos_x_;
  pos_y_ = other->pos_y_;
  Change();
}

// With an angle, tdRaised at 45 gives "{raised, rot: 45°}", while tdNone at 90 gives "{ rot:
// 90°}".
std::string TZLKFxCaption::GetSetStr() const {
  std::string text = TZLK3DCaption::GetSetStr();
  if (angle_ == 0) return text;
  // "{Disabled}" opens alone; any other summary loses its closing brace.
  text = Style() == tdNone ? std::string("{") : text.substr(0, text.size() - 1) + ",";
  return text + " rot: " + std::to_string(angle_) + "\u00B0}";
}

// Negative inputs are folded into 0..359 too: -90 becomes 270, and 720 becomes 0.
void TZLKFxCaption::SetAngle(int angle) { ZLKSetProp(*this, angle_, ((angle % kFullTurn) + kFullTurn) % kFullTurn); }

void TZLKFxCaption::SetPosX(int32_t x) { ZLKSetProp(*this, pos_x_, x); }
void TZLKFxCaption::SetPosY(int32_t y) { ZLKSetProp(*this, pos_y_, y); }

// Setting both coordinates at once raises a single Change instead of two.
void TZLKFxCaption::SetPosXY(int32_t x, int32_t y) {
  if (x == pos_x_ && y == pos_y_) return;
  pos_x_ = x;
  pos_y_ = y;
  Change();
}

}  // namespace zlk
