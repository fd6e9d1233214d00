// The glyph-and-text layout and the button layout with its arrow.
#include "zlk/glyph_text_layout.h"

#include <algorithm>

#include "common/prop_setter.h"

namespace zlk {

// A layout source is copied field by field and then announced with a single Change(). Any other
// source goes to the base Assign.
void TZLKGlyphTextLayout::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKGlyphTextLayout*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  CopyLayout(*other);
  Change();
}

// Shared with TZLKButtonLayout::Assign, so a new layout field copied here reaches both Assigns.
void TZLKGlyphTextLayout::CopyLayout(const TZLKGlyphTextLayout& other) {
  alignment_ = other.alignment_;
  align_text_to_glyph_ = other.align_text_to_glyph_;
  offset_x_ = other.offset_x_;
  offset_y_ = other.offset_y_;
  spacing_ = other.spacing_;
}

void TZLKGlyphTextLayout::SetAlignment(TZLKAlignment alignment) { ZLKSetProp(*this, alignment_, alignment); }
void TZLKGlyphTextLayout::SetAlignText2Glyph(TZLKTextArrange arrange) {
  ZLKSetProp(*this, align_text_to_glyph_, arrange);
}
void TZLKGlyphTextLayout::SetOffsetX(int offset) { ZLKSetProp(*this, offset_x_, offset); }
void TZLKGlyphTextLayout::SetOffsetY(int offset) { ZLKSetProp(*this, offset_y_, offset); }
void TZLKGlyphTextLayout::SetSpacing(int spacing) { ZLKSetProp(*this, spacing_, spacing); }

// A plain glyph-and-text layout source goes to the base Assign, which copies only the layout and
// leaves the arrow settings unchanged.
void TZLKButtonLayout::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKButtonLayout*>(source);
  if (other == nullptr) {
    TZLKGlyphTextLayout::Assign(source);
    return;
  }
  CopyLayout(*other);
  has_arrow_ = other->has_arrow_;
  arrow_color_ = other->arrow_color_;
  arrow_indent_ = other->arrow_indent_;
  arrow_position_ = other->arrow_position_;
  arrow_size_ = other->arrow_size_;
  Change();
}

void TZLKButtonLayout::SetArrow(bool has_arrow) { ZLKSetProp(*this, has_arrow_, has_arrow); }
void TZLKButtonLayout::SetArrowColor(plat::TColor color) { ZLKSetProp(*this, arrow_color_, color); }
void TZLKButtonLayout::SetArrowIndent(int indent) { ZLKSetProp(*this, arrow_indent_, indent); }
void TZLKButtonLayout::SetArrowPosition(TZLKArrowPosition position) { ZLKSetProp(*this, arrow_position_, position); }
// The size is clamped before it is stored. A value below kMinArrowSize is stored as kMinArrowSize,
// and one above kMaxArrowSize as kMaxArrowSize.
void TZLKButtonLayout::SetArrowSize(int size) {
  ZLKSetProp(*this, arrow_size_, std::clamp(size, kMinArrowSize, kMaxArrowSize));
}

}  // namespace zlk
