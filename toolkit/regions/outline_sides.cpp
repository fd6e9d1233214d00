// Outlines as signed distances: exact for polygons, first-order (value over
// gradient) for ellipses, which is close enough one or two pixels from the
// curve, where frames are drawn.
#include "regions/outline_sides.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>
#include <utility>
#include <vector>

namespace zlk::regions {
namespace {

using plat::POINT;
using plat::RECT;

// Distance reported by an empty outline, so that any real outline is nearer.
constexpr double kFar = std::numeric_limits<double>::max();
// Distances within this margin count as equally near.
constexpr double kTie = 1e-9;

// Answer for a shape with no outline: infinitely far outside, with direction (0, -1).
Side Nowhere() { return Side{kFar, 0, -1}; }

// Swaps inside and outside and reverses the direction. Subtract uses it so that b's inside counts
// as outside.
Side Flipped(Side side) { return Side{-side.distance, -side.nx, -side.ny}; }

// The ellipse with centre (cx, cy) and half-axes a, b.
Side EllipseSide(double x, double y, double cx, double cy, double a, double b) {
  const double dx = x - cx;
  const double dy = y - cy;
  // The implicit ellipse value is 0 on the curve and negative inside. Dividing it by the
  // gradient's length gives the distance estimate. For a circle of radius 10 and the point (12,
  // 0), this gives 0.44 / 0.24 ≈ 1.83 against an exact 2, with direction (1, 0).
  const double value = dx * dx / (a * a) + dy * dy / (b * b) - 1;
  const double gx = 2 * dx / (a * a);
  const double gy = 2 * dy / (b * b);
  const double length = std::hypot(gx, gy);
  if (length < 1e-12) return Side{-std::min(a, b), 0, -1};  // the centre: any way out is as far
  return Side{value / length, gx / length, gy / length};
}

// A polygon edge: the segment's endpoints plus its unit outward direction.
struct Edge {
  double ax, ay, bx, by;
  double nx, ny;  // outward
};

class PolygonSides {
 public:
  // The points are copied, so the span may go away afterwards. Zero-length edges are skipped. The
  // first guess at the normal, (ey, -ex)/length, is (0, -1) for an edge from (0,0) to (10,0).
  explicit PolygonSides(std::span<const POINT> points) : points_(points.begin(), points.end()) {
    const size_t n = points_.size();
    for (size_t i = 0; i < n; ++i) {
      const POINT a = points_[i];
      const POINT b = points_[(i + 1) % n];
      const double ex = b.x - a.x;
      const double ey = b.y - a.y;
      const double length = std::hypot(ex, ey);
      if (length == 0) continue;
      Edge edge{double(a.x), double(a.y), double(b.x), double(b.y), ey / length, -ex / length};
      // Whichever side of the edge's middle lies outside is its outward side.
      const double mx = (a.x + b.x) / 2.0 + edge.nx * 0.01;
      const double my = (a.y + b.y) / 2.0 + edge.ny * 0.01;
      if (Inside(mx, my)) {
        edge.nx = -edge.nx;
        edge.ny = -edge.ny;
      }
      edges_.push_back(edge);
    }
  }

  // The nearest edge; between edges as near, one in shadow wins, as a
  // rectangle's top-right and bottom-left pixels belong to its shadow.
  Side operator()(double x, double y) const {
    // No edges remain when every point coincides.
    if (edges_.empty()) return Nowhere();
    double best = kFar;
    const Edge* nearest = nullptr;
    // An edge wins when it is nearer by more than kTie, or when it is as near and faces away from
    // the light while the current best faces it. In a (0,0)-(10,10) square, the pixel centre (9.5,
    // 0.5) lies 0.5 from both the top edge and the right edge, and the right edge wins.
    for (const Edge& e : edges_) {
      const double d = DistanceToEdge(e, x, y);
      const bool nearer = d < best - kTie;
      const bool as_near_in_shadow =
          d <= best + kTie && nearest && FacesLight(Normal(*nearest)) && !FacesLight(Normal(e));
      if (nearer || as_near_in_shadow) {
        // The minimum keeps a tie winner from raising the best distance.
        best = std::min(best, d);
        nearest = &e;
      }
    }
    // The sign comes from the inside test, not from the edge, because for a concave polygon the
    // nearest edge alone cannot tell the two apart.
    return Side{Inside(x, y) ? -best : best, nearest->nx, nearest->ny};
  }

 private:
  static Side Normal(const Edge& e) { return Side{0, e.nx, e.ny}; }

  // The projection onto the segment is clamped to [0, 1], so beyond an end the distance is
  // measured to that endpoint.
  static double DistanceToEdge(const Edge& e, double x, double y) {
    const double ex = e.bx - e.ax;
    const double ey = e.by - e.ay;
    double t = ((x - e.ax) * ex + (y - e.ay) * ey) / (ex * ex + ey * ey);
    t = std::clamp(t, 0.0, 1.0);
    return std::hypot(x - (e.ax + t * ex), y - (e.ay + t * ey));
  }

  // Alternate filling: inside when a ray to the right crosses the outline an
  // odd number of times.
  bool Inside(double x, double y) const {
    bool inside = false;
    const size_t n = points_.size();
    // j trails i, so each pass tests the edge from point j to point i. The division only runs when
    // the edge spans y, so yj - yi is never zero there.
    for (size_t i = 0, j = n - 1; i < n; j = i++) {
      const double xi = points_[i].x, yi = points_[i].y;
      const double xj = points_[j].x, yj = points_[j].y;
      if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi) inside = !inside;
    }
    return inside;
  }

  std::vector<POINT> points_;
  std::vector<Edge> edges_;
};

}  // namespace

Outline PolygonOutline(std::span<const POINT> points) {
  // With fewer than three points there is no area, so every point is reported as having no
  // outline.
  if (points.size() < 3) return [](double, double) { return Nowhere(); };
  // The built polygon is shared, so copies of the returned function reuse one set of edges.
  auto sides = std::make_shared<const PolygonSides>(points);
  return [sides](double x, double y) { return (*sides)(x, y); };
}

Outline RectOutline(const RECT& rect) {
  // Corners in order around the rectangle; the outward directions are fixed by the inside test
  // either way.
  const POINT corners[4] = {
      {rect.left, rect.top}, {rect.right, rect.top}, {rect.right, rect.bottom}, {rect.left, rect.bottom}};
  return PolygonOutline(corners);
}

Outline EllipseOutline(const RECT& box) {
  const double a = (box.right - box.left) / 2.0;
  const double b = (box.bottom - box.top) / 2.0;
  // An empty or inverted box has no outline.
  if (a <= 0 || b <= 0) return [](double, double) { return Nowhere(); };
  const double cx = box.left + a;
  const double cy = box.top + b;
  return [=](double x, double y) { return EllipseSide(x, y, cx, cy, a, b); };
}

Outline RoundCorners(Outline straight, const RECT& rect, int round_x, int round_y) {
  // a and b are half the corner ellipse's width and height, capped by the rectangle. Rounding 20
  // by 10 in a 100 by 50 rectangle gives a = 10 and b = 5.
  const double a = std::min(round_x, rect.right - rect.left) / 2.0;
  const double b = std::min(round_y, rect.bottom - rect.top) / 2.0;
  if (a <= 0 || b <= 0) return straight;
  const RECT r = rect;
  const double left = r.left + a, right = r.right - a;
  const double top = r.top + b, bottom = r.bottom - b;
  return [=, straight = std::move(straight)](double x, double y) {
    // Clamping the point into the inner rectangle gives the nearest corner ellipse's centre. Only
    // when both coordinates were moved is the point in a corner. With rect (0,0)-(100,50), a = 10
    // and b = 5: the point (2,1) gets centre (10,5), while (50,1) keeps x and falls to the
    // straight outline.
    const double cx = std::clamp(x, left, right);
    const double cy = std::clamp(y, top, bottom);
    const bool in_rect = r.left <= x && x <= r.right && r.top <= y && y <= r.bottom;
    if (in_rect && cx != x && cy != y) return EllipseSide(x, y, cx, cy, a, b);
    return straight(x, y);
  };
}

Outline RoundRectOutline(const RECT& rect, int round_x, int round_y) {
  return RoundCorners(RectOutline(rect), rect, round_x, round_y);
}

// The larger signed distance wins, so a point is inside the result only when it is inside both
// shapes.
Outline Intersect(Outline a, Outline b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) {
    const Side sa = a(x, y);
    const Side sb = b(x, y);
    return sb.distance > sa.distance ? sb : sa;
  };
}

// a minus b is a intersected with the outside of b.
Outline Subtract(Outline a, Outline b) {
  return [a = std::move(a), b = std::move(b)](double x, double y) {
    const Side sa = a(x, y);
    const Side sb = Flipped(b(x, y));
    return sb.distance > sa.distance ? sb : sa;
  };
}

}  // namespace zlk::regions
