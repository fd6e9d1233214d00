// Builders of non-rectangular window regions: star, diamond, octagon, comb,
// two shields, rectangles with a callout "nose" and think bubbles. Each takes
// a rectangle and returns a new region that belongs to the caller. Polygons
// fill alternately; "/" below is integer division.
#ifndef ZLK_REGION_BUILDERS_H_
#define ZLK_REGION_BUILDERS_H_

#include <array>
#include <vector>

#include "plat/gdi.h"
#include "plat/types.h"

namespace zlk {

// Where the nose or the bubble trail sits: the corner, then the edge.
enum class TZLKExtPos {
  epLeftTop,
  epTopLeft,
  epTopRight,
  epRightTop,
  epRightBottom,
  epBottomRight,
  epBottomLeft,
  epLeftBottom,
};
using enum TZLKExtPos;

// (l + w/2, t), (l, t + h/2), (l + w/2, b), (r, t + h/2).
plat::HRGN ZLKCreateDiamondRgn(const plat::RECT& rect);
// Ten points at fractions of the size, rounded halves to even.
plat::HRGN ZLKCreateStarRgn(const plat::RECT& rect);
// Eight points on the thirds of the edges.
plat::HRGN ZLKCreateOctagonRgn(const plat::RECT& rect);
// Six points: the middles of top and bottom, the quarters of the sides.
plat::HRGN ZLKCreateCombRgn(const plat::RECT& rect);
// A shield with a round or a pointed bottom and two bites out of its top
// edge, built at the rectangle's top-left; nothing above its top.
plat::HRGN ZLKCreateRoundShieldRgn(const plat::RECT& rect);
plat::HRGN ZLKCreateSharpShieldRgn(const plat::RECT& rect);
// The rectangle shrunk by `size` on the nose's side, plus the nose
// triangle: its tip `size` outside the corner named by `pos`, its base on
// the shrunk edge from `base` to `base` + round(√2·size) away from the corner.
plat::HRGN ZLKCreateNoseRectRgn(const plat::RECT& rect, int size, TZLKExtPos pos);
// The same on a rounded rectangle; the base starts at round_y on a side,
// at round_x on the top or bottom.
plat::HRGN ZLKCreateRoundNoseRectRgn(const plat::RECT& rect, int size, int round_x, TZLKExtPos pos, int round_y);
// The shrunk rectangle (rounded, or its ellipse) plus a trail of count + 3
// circles on a quarter circle of radius `size` around the shrunk corner;
// a count below 1 gives the body alone.
plat::HRGN ZLKCreateThinkBubbleRgn(const plat::RECT& rect, int size, int count, TZLKExtPos pos);
plat::HRGN ZLKCreateRoundThinkBubbleRgn(const plat::RECT& rect, int size, int count, TZLKExtPos pos, int round_x,
                                        int round_y);
plat::HRGN ZLKCreateEllipticThinkBubbleRgn(const plat::RECT& rect, int size, int count, TZLKExtPos pos);

// The vertices of the polygon shapes above, in the order their regions
// take them.
std::array<plat::POINT, 4> ZLKDiamondPoints(const plat::RECT& rect);
std::array<plat::POINT, 10> ZLKStarPoints(const plat::RECT& rect);
std::array<plat::POINT, 8> ZLKOctagonPoints(const plat::RECT& rect);
std::array<plat::POINT, 6> ZLKCombPoints(const plat::RECT& rect);

// The rectangle a nose or trail at `pos` leaves for the body.
plat::RECT ZLKShrinkForNose(const plat::RECT& rect, int size, TZLKExtPos pos);
// The nose triangles of the two nose shapes on `rect`: the tip, then the
// base point nearer the corner, then the one round(√2·size) farther.
std::array<plat::POINT, 3> ZLKNoseRectTriangle(const plat::RECT& rect, int size, TZLKExtPos pos);
std::array<plat::POINT, 3> ZLKRoundNoseRectTriangle(const plat::RECT& rect, int size, int round_x, TZLKExtPos pos,
                                                    int round_y);
// The boxes of the trail's circles on the unshrunk `rect`, smallest first;
// circles of diameter 0 are left out, a count below 1 gives none.
std::vector<plat::RECT> ZLKThinkBubbleTrail(const plat::RECT& rect, int size, int count, TZLKExtPos pos);

}  // namespace zlk

#endif  // ZLK_REGION_BUILDERS_H_
