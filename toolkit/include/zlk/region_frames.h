// Frames of the shaped regions: each routine draws the outline of the
// region its builder makes, one pixel wide inside the region, in one of the
// 3D border styles. Edges facing up or left take the light colour, edges
// facing down or right the shadow colour; a routine leaves the canvas's
// clipping region as it found it.
#ifndef ZLK_REGION_FRAMES_H_
#define ZLK_REGION_FRAMES_H_

#include "plat/forms/canvas.h"
#include "plat/forms/graphics.h"
#include "plat/types.h"
#include "zlk/point_list.h"
#include "zlk/region_builders.h"

namespace zlk {

// How an outline is drawn:
//   rbNone             nothing;
//   rbRaised           upper-left part light, lower-right part shadow;
//   rbLowered          the same with light and shadow exchanged;
//   rbSingle           the whole outline in the single colour;
//   rbSingleRaised/rbSingleLowered
//                      the outline in the single colour, one pixel inside
//                      it the raised or lowered outline;
//   rbRaisedpsb/rbLoweredpsb
//                      upper-left part light, lower-right part single, one
//                      pixel inside it the lower-right part in the shadow
//                      colour (lowered: light and shadow exchanged first).
enum class TZLKRegionBorderStyle {
  rbNone,
  rbLowered,
  rbRaised,
  rbSingle,
  rbSingleRaised,
  rbSingleLowered,
  rbRaisedpsb,
  rbLoweredpsb,
};
using enum TZLKRegionBorderStyle;

// Every routine takes the canvas, the shape's rectangle, the light colour,
// the style, the single colour and the shadow colour, then the shape's own
// parameters as its builder does.
void ZLKFrameRectRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light, TZLKRegionBorderStyle style,
                     plat::TColor single, plat::TColor shadow);
void ZLKFrameEllipticRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light, TZLKRegionBorderStyle style,
                         plat::TColor single, plat::TColor shadow);
void ZLKFrameRoundRectRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light,
                          TZLKRegionBorderStyle style, plat::TColor single, plat::TColor shadow, int round_x,
                          int round_y);
void ZLKFrameStarRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light, TZLKRegionBorderStyle style,
                     plat::TColor single, plat::TColor shadow);
void ZLKFrameRoundShieldRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light,
                            TZLKRegionBorderStyle style, plat::TColor single, plat::TColor shadow);
void ZLKFrameSharpShieldRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light,
                            TZLKRegionBorderStyle style, plat::TColor single, plat::TColor shadow);
void ZLKFrameDiamondRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light, TZLKRegionBorderStyle style,
                        plat::TColor single, plat::TColor shadow);
void ZLKFrameOctagonRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light, TZLKRegionBorderStyle style,
                        plat::TColor single, plat::TColor shadow);
void ZLKFrameCombRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light, TZLKRegionBorderStyle style,
                     plat::TColor single, plat::TColor shadow);
// The ellipse (l, 2t - b, r, b), whose lower half a half-round window shows.
void ZLKFrameHalfRoundRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light,
                          TZLKRegionBorderStyle style, plat::TColor single, plat::TColor shadow);
// The body's frame opens where the nose joins it; the nose's two sides are
// drawn in the same style.
void ZLKFrameNoseRectRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light, TZLKRegionBorderStyle style,
                         plat::TColor single, plat::TColor shadow, int size, TZLKExtPos pos);
void ZLKFrameRoundNoseRectRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light,
                              TZLKRegionBorderStyle style, plat::TColor single, plat::TColor shadow, int size,
                              int round_x, TZLKExtPos pos, int round_y);
// Each circle of the trail framed, the smallest in front, then the body
// behind them; a count below 1 frames the body alone.
void ZLKFrameThinkBubbleRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light,
                            TZLKRegionBorderStyle style, plat::TColor single, plat::TColor shadow, int size, int count,
                            TZLKExtPos pos);
void ZLKFrameRoundThinkBubbleRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light,
                                 TZLKRegionBorderStyle style, plat::TColor single, plat::TColor shadow, int size,
                                 int count, TZLKExtPos pos, int round_x, int round_y);
void ZLKFrameEllipticThinkBubbleRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light,
                                    TZLKRegionBorderStyle style, plat::TColor single, plat::TColor shadow, int size,
                                    int count, TZLKExtPos pos);
// The polygon of the points (alternate filling), as the point-list region
// is built; fewer than three points draw nothing. The rectangle is not used.
void ZLKFramePointListRgn(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor light,
                          TZLKRegionBorderStyle style, plat::TColor single, plat::TColor shadow,
                          const TZLKPointList& points);

}  // namespace zlk

#endif  // ZLK_REGION_FRAMES_H_
