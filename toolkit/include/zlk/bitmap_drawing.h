// Bitmap drawing on a canvas: copies placed plain, centred, stretched or
// tiled; transparency through masks made from a key colour, through a given
// mask or by the brush copy; masks, grey and disabled images; pattern and
// texture fills. Masks are device-monochrome bitmaps, white (1) where the
// image is transparent; the images that go with them are black there.
#ifndef ZLK_BITMAP_DRAWING_H_
#define ZLK_BITMAP_DRAWING_H_

#include <cstdint>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "zlk/graphic_types.h"

namespace zlk {

// Flags of ZLKBmpDrawExt and its wrappers. Without a placement flag the
// copy goes plain to the rectangle's top-left.
constexpr uint16_t kZLKBmpClip = 0x0001;  // wrappers: clip to the target rectangle
constexpr uint16_t kZLKBmpCenter = 0x0008;
constexpr uint16_t kZLKBmpStretch = 0x0010;
constexpr uint16_t kZLKBmpTile = 0x0020;
constexpr uint16_t kZLKBmpTransparent = 0x0040;  // through masks made from the transparent colour
constexpr uint16_t kZLKBmpBrushCopy = 0x0080;    // the brush where the bitmap has its transparent colour
constexpr uint16_t kZLKBmpMasked = 0x0100;       // through the given mask
constexpr uint16_t kZLKBmpKeepHeight = 0x0200;   // stretch: the rectangle's height, the width by aspect
constexpr uint16_t kZLKBmpKeepWidth = 0x0400;    // stretch: the rectangle's width, the height by aspect
constexpr uint16_t kZLKBmpKeepAspect = 0x0600;   // stretch: as large as fits, aspect kept
constexpr uint16_t kZLKBmpPalette = 0x1000;      // wrappers: the bitmap's palette selected first

// A bitmap of the rectangle's size filled with the colour.
void ZLKBmpCreateFromRect(plat::TBitmap* bitmap, const plat::RECT& rect, plat::TColor color);

// The target becomes a four-level copy of the source in button colours:
// pixels of the top-left pixel's colour stay; the others become white,
// button highlight, button shadow or black by their brightness R + G + B
// against the mean brightness m of those pixels (thresholds m - 200 plus
// 550, 250 and 50). A source with nothing but that colour is copied as it is.
void ZLKBmpCreateGrayscale(plat::TBitmap* target, plat::TBitmap* source);

// Nothing unless both are given. `image` becomes a copy of `rect` of the
// canvas with the pixels of `transparent` black; `mask` a device-monochrome
// bitmap of that size, white exactly where the copy had `transparent`. The
// source may be `mask` itself: the copy is taken first.
void ZLKBmpCreateMasksExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* mask, plat::TBitmap* image,
                          plat::TColor transparent);
// The same for the whole of the source bitmap.
void ZLKBmpCreateMasks(plat::TBitmap* source, plat::TBitmap* mask, plat::TBitmap* image, plat::TColor transparent);

// Copies `source_rect` of the source canvas into `rect` of the canvas by the
// flags and sets `drawn` to the area covered. kZLKBmpBrushCopy takes
// `bitmap` (the source's bitmap) for its brush copy; kZLKBmpMasked takes it
// as the mask (its pixels at `source_rect`). The palette, when given, is
// selected and realised in the target for the drawing. Masked copies lay the
// mask with SRCAND, then the image with SRCPAINT. An empty source rectangle
// draws nothing and leaves `drawn` empty.
void ZLKBmpDrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::TCanvas* source, plat::RECT& drawn,
                   plat::TBitmap* bitmap, plat::HPALETTE palette, plat::TColor transparent, uint16_t flags,
                   const plat::RECT& source_rect);

// ZLKBmpDrawExt; with kZLKBmpClip the drawing is clipped to `rect`, moved by
// `offset` (x in its low 16 bits, y in its high 16 bits, unsigned) when it
// is not 0; the clip is removed afterwards, also when drawing raises.
void ZLKBmpClipDrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::TCanvas* source,
                       const plat::RECT& source_rect, uint16_t flags, uint32_t offset, plat::TColor transparent,
                       plat::TBitmap* bitmap);

// The whole bitmap (nothing for none or an empty one); kZLKBmpPalette
// selects its palette first unless the application asks for palettes to be
// realised automatically on a display of at most 8 bits.
void ZLKBmpDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* bitmap, plat::RECT& drawn,
                plat::TColor transparent, uint16_t flags);
// The same through ZLKBmpClipDrawExt; nothing for a bitmap whose canvas pen
// stands at x = -1.
void ZLKBmpClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* bitmap, uint16_t flags,
                    uint32_t offset, plat::TColor transparent);
// ZLKBmpDraw stretched, with the palette.
void ZLKBmpStretchDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* bitmap);
// The target takes the source's width and height.
void ZLKCopyBmpSize(plat::TBitmap* source, plat::TBitmap* target);

// The embossed disabled image of the source into the target (sized to the
// source when empty): the target filled with the source's transparent
// colour, then, where the source is neither that colour nor white, button
// highlight at (x + 1, y + 1) and button shadow at (x, y).
void ZLKBmpDrawDisabledState(plat::TBitmap* target, plat::TBitmap* source, int x, int y);

// Draws `picture` at the rectangle's top-left where `mask` has `mask_color`
// and `picture` has not `transparent`; `mask` becomes a monochrome mask and
// `picture` takes the mask's colours outside that area. Nothing unless all
// three are given.
void ZLKMaskBmpDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* mask, plat::TBitmap* picture,
                    plat::TColor mask_color, plat::TColor transparent);

// The rectangle ANDed with the bitmap as a brush pattern (0xA000C9).
void ZLKFillPattern(plat::HDC dc, const plat::RECT& rect, plat::TBitmap* bitmap);
// The bitmap tiled over the rectangle so that its pixel (ox, oy) lands on
// the rectangle's top-left; an origin beyond the bitmap is taken modulo its
// size. Nothing for an empty bitmap or rectangle or a negative origin.
void ZLKFillTexture(plat::HDC dc, const plat::RECT& rect, plat::TBitmap* bitmap, plat::POINT origin);

// The bitmap takes the icon's size, the background colour and the icon at (0, 0).
void ZLKIcon2Bitmap(plat::TBitmap* bitmap, plat::TIcon* icon, plat::TColor background);
// The bitmap takes the rectangle's size and that area of the screen (which
// the platform reads as black). Nothing for an empty rectangle.
void ZLKBmpFromDesktop(plat::TBitmap* bitmap, const plat::RECT& rect);

}  // namespace zlk

#endif  // ZLK_BITMAP_DRAWING_H_
