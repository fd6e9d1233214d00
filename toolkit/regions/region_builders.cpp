// The region builders: polygons from the rectangle's fractions, shields
// from ellipses, and bodies united with a nose triangle or a bubble trail.
#include "zlk/region_builders.h"

#include <cmath>
#include <numbers>

#include "common/rounding.h"
#include "regions/shield_parts.h"

namespace zlk {
namespace {

using plat::HRGN;
using plat::POINT;
using plat::RECT;

// A plain nose's base starts this far from the corner.
constexpr int kNoseBase = 5;

// Builds a region from all N points with alternate filling; the caller owns the handle returned.
template <size_t N>
HRGN Polygon(const std::array<POINT, N>& points) {
  return plat::CreatePolygonRgn(points.data(), static_cast<int>(N), plat::ALTERNATE);
}

// dest := dest op other; `other` is deleted.
void Combine(HRGN dest, HRGN other, int mode) {
  plat::CombineRgn(dest, dest, other, mode);
  plat::DeleteObject(other);
}

// The shield's parts combined at the origin, then moved to the rectangle.
HRGN Shield(const regions::ShieldParts& parts, const RECT& rect) {
  // Needs at least one body ellipse, since body[0] is read unchecked. Later ellipses are
  // intersected, bites subtracted and the box clips the result, all before the move to the
  // rectangle's corner.
  HRGN shield = plat::CreateEllipticRgnIndirect(&parts.body[0]);
  for (size_t i = 1; i < parts.body.size(); ++i)
    Combine(shield, plat::CreateEllipticRgnIndirect(&parts.body[i]), plat::RGN_AND);
  for (const RECT& bite : parts.bites) Combine(shield, plat::CreateEllipticRgnIndirect(&bite), plat::RGN_DIFF);
  Combine(shield, plat::CreateRectRgnIndirect(&parts.box), plat::RGN_AND);
  plat::OffsetRgn(shield, rect.left, rect.top);
  return shield;
}

// Depends on the enum's order: each position up to epRightTop counts as a top one, the rest as
// bottom ones.
bool OnTop(TZLKExtPos pos) { return pos <= epRightTop; }
bool OnLeft(TZLKExtPos pos) {
  return pos == epLeftTop || pos == epTopLeft || pos == epBottomLeft || pos == epLeftBottom;
}
// The nose's tip lies beside a side (left or right) rather than above or below.
bool OnSide(TZLKExtPos pos) {
  return pos == epLeftTop || pos == epRightTop || pos == epRightBottom || pos == epLeftBottom;
}

// The corner of the shrunk rectangle that `pos` names.
POINT Corner(const RECT& body, TZLKExtPos pos) {
  return POINT{OnLeft(pos) ? body.left : body.right, OnTop(pos) ? body.top : body.bottom};
}

// The nose on the shrunk `body`, its base `base` from the corner.
std::array<POINT, 3> NoseTriangle(const RECT& body, int size, int base, TZLKExtPos pos) {
  const POINT c = Corner(body, pos);
  const int out_x = OnLeft(pos) ? -1 : 1;  // away from the body, sideways
  const int out_y = OnTop(pos) ? -1 : 1;   // away from the body, up or down
  // The base's length along the body's edge is size times √2, rounded: size 10 gives 14.14, so 14.
  const int reach = RoundHalfEven(std::sqrt(2.0 * size * size));
  // For a right-top nose on a shrunk body with right 90 and top 20, size 10 gives tip (100,20) and
  // a base from (90,25) to (90,39) down the right edge.
  if (OnSide(pos))
    return {POINT{c.x + out_x * size, c.y}, POINT{c.x, c.y - out_y * base}, POINT{c.x, c.y - out_y * (base + reach)}};
  // A top or bottom nose has its tip straight above or below the corner, with its base running
  // inward along the horizontal edge.
  return {POINT{c.x, c.y + out_y * size}, POINT{c.x - out_x * base, c.y}, POINT{c.x - out_x * (base + reach), c.y}};
}

enum class Body { kRect, kRound, kEllipse };

HRGN MakeBody(const RECT& r, Body body, int round_x, int round_y) {
  switch (body) {
    case Body::kRound: return plat::CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, round_x, round_y);
    case Body::kEllipse: return plat::CreateEllipticRgn(r.left, r.top, r.right, r.bottom);
    case Body::kRect: break;
  }
  return plat::CreateRectRgn(r.left, r.top, r.right, r.bottom);
}

HRGN ThinkBubble(const RECT& rect, int size, int count, TZLKExtPos pos, Body body, int round_x, int round_y) {
  // The body leaves room at the nose's corner, and each trail circle is united with it.
  HRGN region = MakeBody(ZLKShrinkForNose(rect, size, pos), body, round_x, round_y);
  for (const RECT& c : ZLKThinkBubbleTrail(rect, size, count, pos))
    Combine(region, plat::CreateEllipticRgn(c.left, c.top, c.right, c.bottom), plat::RGN_OR);
  return region;
}

}  // namespace

// Moves the two edges at the nose's corner inward by size: rect {0,0,100,80} with size 10 and
// epRightTop gives {0,10,90,80}.
RECT ZLKShrinkForNose(const RECT& rect, int size, TZLKExtPos pos) {
  RECT r = rect;
  if (OnTop(pos))
    r.top += size;
  else
    r.bottom -= size;
  if (OnLeft(pos))
    r.left += size;
  else
    r.right -= size;
  return r;
}

std::array<POINT, 3> ZLKNoseRectTriangle(const RECT& rect, int size, TZLKExtPos pos) {
  return NoseTriangle(ZLKShrinkForNose(rect, size, pos), size, kNoseBase, pos);
}

std::array<POINT, 3> ZLKRoundNoseRectTriangle(const RECT& rect, int size, int round_x, TZLKExtPos pos, int round_y) {
  // The base starts past the rounded corner: a side nose uses round_y as its offset along the
  // vertical edge, a top or bottom one uses round_x.
  return NoseTriangle(ZLKShrinkForNose(rect, size, pos), size, OnSide(pos) ? round_y : round_x, pos);
}

std::vector<RECT> ZLKThinkBubbleTrail(const RECT& rect, int size, int count, TZLKExtPos pos) {
  std::vector<RECT> circles;
  if (count < 1) return circles;
  const POINT c = Corner(ZLKShrinkForNose(rect, size, pos), pos);
  // The diameter step e is size·π/(2·count²): size 20 with count 2 gives 7.854, so the diameters
  // are 8, 16, 24 and 31 for k 1 to 4.
  const double e = (size * 2.0 * std::numbers::pi / 4 / count) / count;
  // Diameters grow with k; when even the last one rounds to 0 there is no
  // circle, which also keeps a huge count from looping for nothing.
  if ((count + 2.0) * e <= 0.5) return circles;
  const int out_x = OnLeft(pos) ? -1 : 1;
  const int out_y = OnTop(pos) ? -1 : 1;
  // k runs from 0 to count+2. At k 0 the diameter is always 0 and is skipped, so there are at most
  // count+2 circles. Each step turns 90/(count+1) degrees: count 2 gives 30° per step, with k 4 at
  // 120°.
  for (long long k = 0; k <= count + 2LL; ++k) {
    const int diameter = RoundHalfEven(k * e);
    if (diameter <= 0) continue;
    const double angle = 90.0 / (count + 1.0) * k * std::numbers::pi / 180;
    // Around the shrunk corner, outside the body: the smallest circle beside
    // the nose's edge, the largest beyond the other one.
    const double first = size * std::cos(angle);
    const double second = size * std::sin(angle);
    // For a side position the cosine part goes sideways and the sine part up or down; for top or
    // bottom positions they swap. Either way, small k lies in the direction of the nose's tip.
    const int cx = c.x + RoundHalfEven(out_x * (OnSide(pos) ? first : second));
    const int cy = c.y + RoundHalfEven(out_y * (OnSide(pos) ? second : first));
    // Integer halving of an odd diameter puts the extra pixel right and below: diameter 7 spans
    // cx−3 to cx+4.
    const int left = cx - diameter / 2;
    const int top = cy - diameter / 2;
    circles.push_back(RECT{left, top, left + diameter, top + diameter});
  }
  return circles;
}

std::array<POINT, 4> ZLKDiamondPoints(const RECT& rect) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  // Vertices sit at the edge midpoints in the order top, left, bottom, right, and odd sizes halve
  // down.
  return {POINT{rect.left + w / 2, rect.top}, POINT{rect.left, rect.top + h / 2}, POINT{rect.left + w / 2, rect.bottom},
          POINT{rect.right, rect.top + h / 2}};
}

std::array<POINT, 10> ZLKStarPoints(const RECT& rect) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  const auto x = [&](int hundredths) { return rect.left + RoundPercentOf(w, hundredths); };
  const auto y = [&](int hundredths) { return rect.top + RoundPercentOf(h, hundredths); };
  const int mid = rect.left + w / 2;
  // Ten points run clockwise on screen from the top tip, alternating outer tips with inner
  // corners. The two middle points use the halved width rather than a percentage.
  return {POINT{mid, y(0)},  POINT{x(65), y(38)},  POINT{x(100), y(38)}, POINT{x(70), y(60)}, POINT{x(85), y(100)},
          POINT{mid, y(75)}, POINT{x(15), y(100)}, POINT{x(30), y(60)},  POINT{x(0), y(38)},  POINT{x(35), y(38)}};
}

std::array<POINT, 8> ZLKOctagonPoints(const RECT& rect) {
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // Thirds by integer division put the remainder in the last third: width 100 cuts at 33 and 66,
  // leaving 34 on the right.
  const int w3 = (r - l) / 3;
  const int h3 = (b - t) / 3;
  return {POINT{l + w3 * 2, t}, POINT{l + w3, t},     POINT{l, t + h3},     POINT{l, t + h3 * 2},
          POINT{l + w3, b},     POINT{l + w3 * 2, b}, POINT{r, t + h3 * 2}, POINT{r, t + h3}};
}

std::array<POINT, 6> ZLKCombPoints(const RECT& rect) {
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  // This gives a hexagon with points at the top and bottom middle, its sides cut at a quarter and
  // three quarters of the height.
  const int w2 = (r - l) / 2;
  const int h4 = (b - t) / 4;
  return {POINT{l + w2, t}, POINT{l, t + h4},     POINT{l, t + h4 * 3},
          POINT{l + w2, b}, POINT{r, t + h4 * 3}, POINT{r, t + h4}};
}

HRGN ZLKCreateDiamondRgn(const RECT& rect) { return Polygon(ZLKDiamondPoints(rect)); }
HRGN ZLKCreateStarRgn(const RECT& rect) { return Polygon(ZLKStarPoints(rect)); }
HRGN ZLKCreateOctagonRgn(const RECT& rect) { return Polygon(ZLKOctagonPoints(rect)); }
HRGN ZLKCreateCombRgn(const RECT& rect) { return Polygon(ZLKCombPoints(rect)); }

HRGN ZLKCreateRoundShieldRgn(const RECT& rect) { return Shield(regions::RoundShieldParts(rect), rect); }

HRGN ZLKCreateSharpShieldRgn(const RECT& rect) { return Shield(regions::SharpShieldParts(rect), rect); }

// The triangle's handle is deleted by Combine, and the result belongs to the caller.
HRGN ZLKCreateNoseRectRgn(const RECT& rect, int size, TZLKExtPos pos) {
  const RECT body = ZLKShrinkForNose(rect, size, pos);
  HRGN region = MakeBody(body, Body::kRect, 0, 0);
  Combine(region, Polygon(ZLKNoseRectTriangle(rect, size, pos)), plat::RGN_OR);
  return region;
}

HRGN ZLKCreateRoundNoseRectRgn(const RECT& rect, int size, int round_x, TZLKExtPos pos, int round_y) {
  const RECT body = ZLKShrinkForNose(rect, size, pos);
  HRGN region = MakeBody(body, Body::kRound, round_x, round_y);
  Combine(region, Polygon(ZLKRoundNoseRectTriangle(rect, size, round_x, pos, round_y)), plat::RGN_OR);
  return region;
}

// The three think-bubble builders differ only in body shape; only the rounded one uses the round
// sizes.
HRGN ZLKCreateThinkBubbleRgn(const RECT& rect, int size, int count, TZLKExtPos pos) {
  return ThinkBubble(rect, size, count, pos, Body::kRect, 0, 0);
}

HRGN ZLKCreateRoundThinkBubbleRgn(const RECT& rect, int size, int count, TZLKExtPos pos, int round_x, int round_y) {
  return ThinkBubble(rect, size, count, pos, Body::kRound, round_x, round_y);
}

HRGN ZLKCreateEllipticThinkBubbleRgn(const RECT& rect, int size, int count, TZLKExtPos pos) {
  return ThinkBubble(rect, size, count, pos, Body::kEllipse, 0, 0);
}

}  // namespace zlk
