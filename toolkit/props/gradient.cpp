// The gradient object: its colour list follows every change.
#include "zlk/gradient.h"

#include <algorithm>

#include "common/checked_reads.h"
#include "common/prop_setter.h"
#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "plat/gdi.h"

namespace zlk {
namespace {

// GetSetStr indexes this table by the style's ordinal with no range check, so its order must
// follow TZLKGradientStyle.
constexpr const char* kStyleWords[] = {
    "horizontal", "vertical",    "square",       "elliptic",      "top left",
    "top right",  "bottom left", "bottom right", "top left diag", "top right diag",
};
constexpr int kColorBytes = 4;

}  // namespace

// Builds the colour list, and the palette if asked for, right away, so list_ and palette_ match
// the initial settings before any change.
TZLKGradient::TZLKGradient() { Rebuild(); }

// The palette handle is created in Rebuild() and owned here, so it is deleted with the gradient.
TZLKGradient::~TZLKGradient() {
  if (palette_ != nullptr) plat::DeleteObject(palette_);
}

// The settings and the colour list are copied, and Change() then rebuilds list_ and palette_ from
// them. Each gradient therefore creates its own palette handle instead of sharing the source's.
void TZLKGradient::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKGradient*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  color_ = other->color_;
  end_color_ = other->end_color_;
  color_count_ = other->color_count_;
  style_ = other->style_;
  is_palette_realized_ = other->is_palette_realized_;
  is_two_colors_ = other->is_two_colors_;
  colors_ = other->colors_;
  Change();
}

std::string TZLKGradient::GetSetStr() const {
  return std::string(kStyleWords[static_cast<int>(style_)]) + ", Col: " + std::to_string(color_count_) +
         (is_two_colors_ ? ", 2 col mode" : ", mult. col mode");
}

// Rebuilds before notifying, so listeners always read a list and palette that match the new
// settings.
void TZLKGradient::Change() {
  Rebuild();
  TZLKObject::Change();
}

// There are three cases: two-colour mode, several colours split into segments, and fewer than two
// colours, which become the list as they are (possibly empty). For example, 64 colours over 4
// listed colours gives 16 steps for each of the 3 segments.
void TZLKGradient::Rebuild() {
  if (is_two_colors_) {
    ZLKGradientCreateColorList(color_, end_color_, color_count_, true, list_);
  } else if (colors_.size() >= 2) {
    // One segment per neighbouring pair; the first starts the list, the
    // others append without repeating their joint.
    const int steps = color_count_ / static_cast<int>(colors_.size());
    for (size_t i = 0; i + 1 < colors_.size(); ++i) {
      ZLKGradientCreateColorList(colors_[i], colors_[i + 1], steps, i == 0, list_);
    }
  } else {
    list_.assign(colors_.begin(), colors_.end());
  }
  // The old palette is deleted before being replaced. A palette exists only while realizing is on.
  if (palette_ != nullptr) plat::DeleteObject(palette_);
  palette_ = is_palette_realized_ ? ZLKGradientCreatePalette(list_) : nullptr;
}

void TZLKGradient::SetColor(plat::TColor color) { ZLKSetProp(*this, color_, color); }
void TZLKGradient::SetEndColor(plat::TColor color) { ZLKSetProp(*this, end_color_, color); }
// The count is clamped into [kMinColorCount, kMaxColorCount] before it is stored.
void TZLKGradient::SetColorCount(int count) {
  ZLKSetProp(*this, color_count_, std::clamp(count, kMinColorCount, kMaxColorCount));
}
void TZLKGradient::SetStyle(TZLKGradientStyle style) { ZLKSetProp(*this, style_, style); }
void TZLKGradient::SetPaletteRealize(bool realize) { ZLKSetProp(*this, is_palette_realized_, realize); }
void TZLKGradient::SetTwoColors(bool two_colors) { ZLKSetProp(*this, is_two_colors_, two_colors); }

// An equal list returns early, so no rebuild or change happens.
void TZLKGradient::SetColors(std::vector<plat::TColor> colors) {
  if (colors == colors_) return;
  colors_ = std::move(colors);
  Change();
}

void TZLKGradient::PaintGradient(plat::TCanvas* canvas, const plat::RECT& rect) const {
  ZLKGradientPaintExt(canvas, rect, style_, list_, palette_, is_palette_realized_ ? kZLKGradientPalette : 0);
}

// Does nothing without a canvas, with realizing off, or with no palette. Otherwise the palette is
// selected into the canvas handle and realized there.
void TZLKGradient::SetRealPalette(plat::TCanvas* canvas) const {
  if (canvas == nullptr || !is_palette_realized_ || palette_ == nullptr) return;
  plat::SelectPalette(canvas->Handle(), palette_, FALSE);
  plat::RealizePalette(canvas->Handle());
}

// The layout is a 32-bit count followed by one 32-bit value per colour, which ReadColorList
// expects.
void TZLKGradient::WriteColorList(plat::TStream& stream) const {
  WriteInt32(stream, static_cast<int32_t>(colors_.size()));
  for (plat::TColor color : colors_) WriteInt32(stream, color);
}

// The count is checked against the bytes left before anything is allocated. A negative or
// oversized count raises EReadError: 10 colours need 40 bytes, so 36 remaining fails. Storing goes
// through SetColors, which rebuilds the list.
void TZLKGradient::ReadColorList(plat::TStream& stream) {
  const int32_t count = ReadInt32(stream);
  const int64_t remaining = BytesRemaining(stream);
  if (count < 0 || int64_t{count} * kColorBytes > remaining) {
    ZLKRaise<plat::EReadError>(SLengthOutOfRange, {count, static_cast<long long>(remaining)});
  }
  std::vector<plat::TColor> colors(static_cast<size_t>(count));
  for (plat::TColor& color : colors) color = ReadInt32(stream);
  SetColors(std::move(colors));
}

}  // namespace zlk
