// Whether a bitmap's own palette is left out when it is drawn: the
// application asks for palettes to be realised automatically and the
// display has at most 8 bits per pixel.
#ifndef ZLK_DRAWING_PALETTE_POLICY_H_
#define ZLK_DRAWING_PALETTE_POLICY_H_

namespace zlk {

bool ZLKSkipsBitmapPalette();
// The screen has at most 8 bits per pixel (a palette display).
bool ZLKScreenIsPaletteDisplay();

}  // namespace zlk

#endif  // ZLK_DRAWING_PALETTE_POLICY_H_
