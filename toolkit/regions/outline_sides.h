// Which way the outline of a shaped region faces at a point, for colouring
// its frame: a shape is described by the same ellipses, rounded rectangles
// and polygons its region is built from, combined as the builder combines
// them, and answers the signed distance of a point to its outline (negative
// inside) with the outward direction of the stretch nearest to it.
#ifndef ZLK_REGIONS_OUTLINE_SIDES_H_
#define ZLK_REGIONS_OUTLINE_SIDES_H_

#include <functional>
#include <span>

#include "plat/types.h"

namespace zlk::regions {

struct Side {
  double distance;  // negative inside
  double nx, ny;    // outward direction
};

// Where a point lies against an outline; points are in pixel units (a
// pixel's centre is at x + 0.5, y + 0.5).
using Outline = std::function<Side(double x, double y)>;

Outline RectOutline(const plat::RECT& rect);
Outline EllipseOutline(const plat::RECT& box);
// Corner ellipses `round_x` wide and `round_y` high, at most the rectangle.
Outline RoundRectOutline(const plat::RECT& rect, int round_x, int round_y);
// Inside by alternate filling; points taken as they are.
Outline PolygonOutline(std::span<const plat::POINT> points);

// `straight` with the rectangle's corners rounded by ellipses `round_x`
// wide and `round_y` high (at most the rectangle): inside the rectangle and
// beyond its straight stretches on both axes, the corner's ellipse holds.
Outline RoundCorners(Outline straight, const plat::RECT& rect, int round_x, int round_y);

Outline Intersect(Outline a, Outline b);
Outline Subtract(Outline a, Outline b);

// A stretch facing down or right (its direction pointing more that way than
// up or left) is in shadow; all others are lit, those facing exactly up-right
// or down-left included.
inline bool FacesLight(const Side& side) { return side.nx + side.ny <= 1e-9; }

}  // namespace zlk::regions

#endif  // ZLK_REGIONS_OUTLINE_SIDES_H_
