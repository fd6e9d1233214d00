// Pixel effects over a rectangle of a 24-bit bitmap, written to a destination
// bitmap at a point (the same bitmap may be both). Rectangles are left, top,
// right, bottom with right and bottom exclusive.
//
// Every routine first checks that its bitmaps are 24-bit (EZLKWrongPixelFormat
// naming the bitmap's role), then clips: the rectangle keeps only the part
// that lies inside the source and whose image at the point lies inside the
// destination (and, for the blend, inside the second source); the routine
// then acts on that part as if it had been given. An empty part does nothing.
#ifndef ZLK_BITMAP_EFFECTS_H_
#define ZLK_BITMAP_EFFECTS_H_

#include <cstdint>

#include "plat/forms/bitmap.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/graphics.h"
#include "plat/types.h"

namespace zlk {

// "Wrong PixelFormat in <role> bitmap!"; the role is "Source", "Target",
// "Source 1" or "Source 2".
class EZLKWrongPixelFormat : public plat::Exception {
 public:
  using plat::Exception::Exception;
};

// Rows in reverse order: an upside-down copy. (The names are the toolkit's
// own, spelling included.)
void ZLKBMPFlipHorizonzal(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::POINT at);
// Columns in reverse order within each row: a mirror image.
void ZLKBMPFlipVertical(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::POINT at);
// grey = round(0.3 red) + round(0.59 green) + round(0.11 blue), halves away
// from zero, in all three components.
void ZLKBMPGrayScale(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::POINT at);
// Each component 255 minus it.
void ZLKBMPInvert(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::POINT at);
// Each component plus delta, clamped to 0..255.
void ZLKBMPBrightness(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, int16_t delta,
                      plat::POINT at);
// As ZLKBMPBrightness, for the pixels whose blue, green and red each differ
// from those of `excepted` (system colours resolved); other pixels are not
// written.
void ZLKBmpBrightnessEC(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::TColor excepted,
                        int16_t delta, plat::POINT at);
// target = s2 + round((s1 - s2) × alpha), alpha clamped to 0..1: 1 gives
// source 1, 0 gives source 2. `rect` lies in source 1; `target_at` and
// `source2_at` place it in the target and in source 2.
void ZLKBMPAlphaBlend(plat::TBitmap& source1, plat::TBitmap& source2, const plat::RECT& rect, plat::POINT target_at,
                      plat::TBitmap& target, float alpha, plat::POINT source2_at);

}  // namespace zlk

#endif  // ZLK_BITMAP_EFFECTS_H_
