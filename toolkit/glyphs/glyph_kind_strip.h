// The packed DIB of the standard glyph strip, registered as the toolkit's
// bitmap resource kZLKGlyphKindStripId.
#ifndef ZLK_GLYPHS_GLYPH_KIND_STRIP_H_
#define ZLK_GLYPHS_GLYPH_KIND_STRIP_H_

#include <cstddef>
#include <cstdint>

namespace zlk {

const uint8_t* ZLKGlyphKindStripData();
size_t ZLKGlyphKindStripSize();

}  // namespace zlk

#endif  // ZLK_GLYPHS_GLYPH_KIND_STRIP_H_
