// Frames and small figures on a canvas: bevel frames, frames with a drop
// shadow, the system edges of the toolkit's border styles, one-pixel borders
// and the small triangles of spin and drop-down buttons. Routines that take
// the rectangle by reference leave in it what lies inside the frame.
#ifndef ZLK_FRAMES_H_
#define ZLK_FRAMES_H_

#include <cstdint>

#include "plat/forms/canvas.h"
#include "plat/forms/forms.h"
#include "zlk/graphic_types.h"

namespace zlk {

// A bevel frame `width` pixels wide; the rectangle shrinks by the width (by
// width + 1 for the two frame styles). Width 0, bvNone and bvShadow draw
// nothing and answer false. bvLowered and bvFrameLowered swap the colours,
// bvNormal draws both in black. Before a swap, `color2` runs along the left
// and top and `color1` along the right and bottom (a bevel passes its shadow
// colour first and its light colour second, so bvRaised looks raised).
bool ZLKDrawFrame3D(plat::TCanvas* canvas, plat::RECT& rect, TZLKBevelStyle style, plat::TColor color1,
                    plat::TColor color2, int width);

// A frame with a drop shadow `depth` pixels to the right and below:
// the shadow strips in `shadow_color`, unless transparent the two free
// corner squares in `back_color`, then `frame_count` one-pixel frames in
// `frame_color` around the rectangle without the shadow; the rectangle
// becomes what lies inside them. Leaves the pen 1 wide and answers true.
bool ZLKDrawFrameShadow(plat::TCanvas* canvas, plat::RECT& rect, plat::TColor frame_color, plat::TColor shadow_color,
                        plat::TColor back_color, int depth, int frame_count, bool is_transparent);

// The system edges of a border style, with the caller's extra BF_* flags.
void ZLKDrawStdFrame(plat::TCanvas* canvas, plat::RECT& rect, TZLKBorderStyle style, plat::UINT extra_flags);
// The frame width of a border style: 0, 1 for the single styles, else 2.
int ZLKDrawStdFrameExt(TZLKBorderStyle style);

// A one-pixel frame: left and top in `color1`, right and bottom in `color2`.
void ZLKDrawBorder(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color1, plat::TColor color2);

// The border width of a control: 2 for a single border with the 3D look, 1
// without it, 0 for every other border style.
int ZLKGetCtrlBorderWidth(bool is_3d, plat::TFormBorderStyle border_style);

// A solid triangle of `size` (2..15; other sizes draw nothing) at (x, y):
// pointing up, `size` rows with row k spanning 2k + 1 pixels around
// x + size / 2; pointing down, size - 1 rows from (x + k) to
// (x + 2 size - k - 2) and the tip at (x + size - 1, y + size - 1). A
// disabled one is embossed: highlight text one pixel right and down, then
// grey text.
void ZLKDrawTriangle(plat::TCanvas* canvas, int x, int y, int size, plat::TColor color, bool is_down, bool is_enabled);

}  // namespace zlk

#endif  // ZLK_FRAMES_H_
