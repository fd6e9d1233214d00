// The glyph treatments of the shine speed button, pixel by pixel on a copy
// of the glyph. The glyph's transparent colour is its bottom-left pixel's;
// pixels of that colour are the background and stay as they are, except
// where a glow is drawn over them.
#ifndef COMPONENTS_BUTTONS_SHINE_GLYPH_H_
#define COMPONENTS_BUTTONS_SHINE_GLYPH_H_

#include <memory>

#include "components/shine_speed_button.h"
#include "plat/forms/bitmap.h"

namespace components {

// The transparent colour of a non-empty glyph (its bottom-left pixel), as 0xRRGGBB.
uint32_t GlyphKeyColor(plat::TBitmap& glyph);
// A 32-bit copy of `glyph` treated for the down and active states.
std::unique_ptr<plat::TBitmap> ShineGlyph(plat::TBitmap& glyph, TActiveImageType type, plat::TColor shine);
// A 32-bit copy treated for the disabled state (not diDefault).
std::unique_ptr<plat::TBitmap> FadedGlyph(plat::TBitmap& glyph, TDisabledImageType type, plat::TColor face);
// diDefault's 1-bit mask: white where a pixel differs from its lower-right
// neighbour; black elsewhere, and where there is no such neighbour.
std::unique_ptr<plat::TBitmap> EmbossMask(plat::TBitmap& glyph);

}  // namespace components

#endif  // COMPONENTS_BUTTONS_SHINE_GLYPH_H_
