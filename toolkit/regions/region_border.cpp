// The border settings of a shaped region's frame.
#include "common/prop_setter.h"
#include "zlk/region.h"

namespace zlk {

void TZLKRegionBorder::SetStyle(TZLKRegionBorderStyle style) { ZLKSetProp(*this, style_, style); }

// The index picks one of the three colours by the k-constants; any other index changes nothing.
void TZLKRegionBorder::SetColor(int index, plat::TColor color) {
  switch (index) {
    case kLightColor: ZLKSetProp(*this, light_color_, color); break;
    case kShadowColor: ZLKSetProp(*this, shadow_color_, color); break;
    case kSingleColor: ZLKSetProp(*this, single_color_, color); break;
    default: break;
  }
}

// A source of another type goes to the base class. A border source has its four fields copied
// directly, past the setters, and Change is called once after all of them.
void TZLKRegionBorder::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKRegionBorder*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  style_ = other->style_;
  light_color_ = other->light_color_;
  shadow_color_ = other->shadow_color_;
  single_color_ = other->single_color_;
  Change();
}

}  // namespace zlk
