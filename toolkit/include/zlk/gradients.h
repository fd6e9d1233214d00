// Colour gradients: colour lists from one colour to another, palettes made
// from them, and painting a list into a rectangle in one of ten styles, one
// band per colour.
#ifndef ZLK_GRADIENTS_H_
#define ZLK_GRADIENTS_H_

#include <cstdint>
#include <span>
#include <vector>

#include "plat/forms/canvas.h"
#include "zlk/graphic_types.h"

namespace zlk {

using TZLKColorList = std::vector<plat::TColor>;

// Flags of the painting routines.
constexpr uint16_t kZLKGradientUseBitmap = 0x0004;  // painted into a bitmap first, then copied
constexpr uint16_t kZLKGradientPalette = 0x1000;    // with a palette made from the list

// The colour `step` of `steps` from color1 to color2, per channel
// color1 + MulDiv(step, color2 - color1, steps); color1 for steps <= 0.
plat::TColor ZLKGradientGetColor(plat::TColor color1, plat::TColor color2, int step, int steps);

// Appends count colours from color1 to color2 (system colours resolved):
// colour i is color1 + MulDiv(i, color2 - color1, count - 1) per channel,
// rounded half away from zero. A cleared list gets i = 0 .. count - 1, an
// appended one i = 1 .. count - 1 (so segments share their joint). A count
// of 1 gives color1 alone; 0 does nothing.
void ZLKGradientCreateColorList(plat::TColor color1, plat::TColor color2, int count, bool clear_list,
                                TZLKColorList& list);

// A logical palette (version 0x300) of the list's colours, each flagged
// PC_NOCOLLAPSE; null for an empty list. The caller deletes it.
plat::HPALETTE ZLKGradientCreatePalette(const TZLKColorList& list);

// Paints the list into the rectangle, band i of n from MulDiv(i, size, n) to
// MulDiv(i + 1, size, n): horizontal bands run left to right, vertical ones
// top to bottom; square and elliptic ones close in on the centre (the
// ellipses start with radii of the size divided by 1.4, past the corners);
// the corner styles grow from their corner; the diagonal ones cross the
// rectangle from a corner. The palette is selected when given. Nothing for
// an empty list or rectangle.
void ZLKGradientPaintExt(plat::TCanvas* canvas, const plat::RECT& rect, TZLKGradientStyle style,
                         const TZLKColorList& list, plat::HPALETTE palette, uint16_t flags);

// A cleared list of count colours from color1 to color2 painted (with its
// own palette for kZLKGradientPalette).
void ZLKGradientPaint(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color1, plat::TColor color2,
                      int count, TZLKGradientStyle style, uint16_t flags);

// One list over all the colours, the first colour opening it and each
// neighbouring pair adding count / (pairs) steps without its first colour.
// One colour fills the rectangle with it; none draws nothing.
void ZLKSuperGradientPaint(plat::TCanvas* canvas, const plat::RECT& rect, std::span<const plat::TColor> colors,
                           int count, TZLKGradientStyle style, uint16_t flags);

}  // namespace zlk

#endif  // ZLK_GRADIENTS_H_
