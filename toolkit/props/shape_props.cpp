// Shadow, simple bevel, teeth and shape: setters, copies and summaries.
#include "zlk/shape_props.h"

#include <algorithm>

#include "common/prop_setter.h"

namespace zlk {

// The three settings are copied and then announced by a single Change().
void TZLKShadow::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKShadow*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  color_ = other->color_;
  depth_ = other->depth_;
  style_ = other->style_;
  Change();
}

// For example, hssSolid with depth 4 gives "{solid, 4}". Any other style except hssNone reads
// "tracing".
std::string TZLKShadow::GetSetStr() const {
  if (style_ == hssNone) return "{Disabled}";
  return std::string("{") + (style_ == hssSolid ? "solid" : "tracing") + ", " + std::to_string(depth_) + "}";
}

void TZLKShadow::SetColor(plat::TColor color) { ZLKSetProp(*this, color_, color); }
// The depth is clamped into [0, kMaxDepth], so -2 is stored as 0.
void TZLKShadow::SetDepth(int depth) { ZLKSetProp(*this, depth_, std::clamp(depth, 0, kMaxDepth)); }
void TZLKShadow::SetStyle(TZLKShadowStyle style) { ZLKSetProp(*this, style_, style); }

void TZLKSimpleBevel::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKSimpleBevel*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  color_ = other->color_;
  width_ = other->width_;
  style_ = other->style_;
  light_color_ = other->light_color_;
  shadow_color_ = other->shadow_color_;
  Change();
}

std::string TZLKSimpleBevel::GetSetStr() const {
  // The style's ordinal indexes this table with no range check, so the order must follow
  // TZLKSimpleBevelStyle.
  constexpr const char* kWords[] = {"{Normal}", "{Inset}", "{Offset}"};
  return kWords[static_cast<int>(style_)];
}

void TZLKSimpleBevel::SetColor(plat::TColor color) { ZLKSetProp(*this, color_, color); }
// The width is clamped into [0, kMaxWidth] before it is stored.
void TZLKSimpleBevel::SetWidth(int width) { ZLKSetProp(*this, width_, std::clamp(width, 0, kMaxWidth)); }
void TZLKSimpleBevel::SetStyle(TZLKSimpleBevelStyle style) { ZLKSetProp(*this, style_, style); }
void TZLKSimpleBevel::SetLightColor(plat::TColor color) { ZLKSetProp(*this, light_color_, color); }
void TZLKSimpleBevel::SetShadowColor(plat::TColor color) { ZLKSetProp(*this, shadow_color_, color); }

// All six teeth settings are copied and then announced by a single Change().
void TZLKTeeth::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKTeeth*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  count_ = other->count_;
  direction_ = other->direction_;
  height_ = other->height_;
  is_offset_ = other->is_offset_;
  is_set_per_count_ = other->is_set_per_count_;
  width_ = other->width_;
  Change();
}

// Only the count is clamped; height and width are stored as given.
void TZLKTeeth::SetCount(int count) { ZLKSetProp(*this, count_, std::clamp(count, 0, kMaxCount)); }
void TZLKTeeth::SetDirection(TZLKDirection direction) { ZLKSetProp(*this, direction_, direction); }
void TZLKTeeth::SetHeight(int height) { ZLKSetProp(*this, height_, height); }
void TZLKTeeth::SetOffset(bool is_offset) { ZLKSetProp(*this, is_offset_, is_offset); }
void TZLKTeeth::SetSetPerCount(bool per_count) { ZLKSetProp(*this, is_set_per_count_, per_count); }
void TZLKTeeth::SetWidth(int width) { ZLKSetProp(*this, width_, width); }

// Changes of the bevel, brush and shadow report through this shape's handler.
TZLKShape::TZLKShape()
    : bevel_(std::make_unique<TZLKSimpleBevel>()),
      brush_(std::make_unique<plat::TBrush>()),
      shadow_(std::make_unique<TZLKShadow>()) {
  bevel_->OnChange = ChangeHandler();
  brush_->OnChange = ChangeHandler();
  shadow_->OnChange = ChangeHandler();
}

// Unhooks the sub-objects so their changes no longer reach this shape once its destruction has
// begun.
TZLKShape::~TZLKShape() {
  bevel_->OnChange = nullptr;
  brush_->OnChange = nullptr;
  shadow_->OnChange = nullptr;
}

// The sub-object copies each fire a change. The bracket gathers them until EndUpdate(true) closes
// it.
void TZLKShape::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKShape*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  BeginUpdate();
  bevel_->Assign(other->bevel_.get());
  brush_->Assign(other->brush_.get());
  shadow_->Assign(other->shadow_.get());
  round_percent_ = other->round_percent_;
  shape_ = other->shape_;
  is_square_ = other->is_square_;
  EndUpdate(true);
}

// The percentage is clamped into 0 to 100, so 150 is stored as 100.
void TZLKShape::SetRoundPercent(int percent) { ZLKSetProp(*this, round_percent_, std::clamp(percent, 0, 100)); }
void TZLKShape::SetShape(TZLKShapeType shape) { ZLKSetProp(*this, shape_, shape); }
void TZLKShape::SetSquare(bool is_square) { ZLKSetProp(*this, is_square_, is_square); }

}  // namespace zlk
