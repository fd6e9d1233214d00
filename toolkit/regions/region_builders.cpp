// The region builders: polygons from the rectangle's fractions, shields
// from ellipses, and bodies united with a nose triangle or a bubble trail.
#include "zlk/region_builders.h"

#include <cmath>
#include <numbers>

#include "common/rounding.h"

namespace zlk {
namespace {

using plat::HRGN;
using plat::POINT;
using plat::RECT;

template <size_t N>
HRGN Polygon(const POINT (&points)[N]) {
  return plat::CreatePolygonRgn(points, static_cast<int>(N), plat::ALTERNATE);
}

// dest := dest op other; `other` is deleted.
void Combine(HRGN dest, HRGN other, int mode) {
  plat::CombineRgn(dest, dest, other, mode);
  plat::DeleteObject(other);
}

// The shield's two bites out of its top edge, and nothing above y = 0;
// then the whole moved to the rectangle's top-left.
HRGN FinishShield(HRGN shield, const RECT& rect) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  Combine(shield, plat::CreateEllipticRgn(-w / 2, -h / 5, w / 2, h / 5), plat::RGN_DIFF);
  Combine(shield, plat::CreateEllipticRgn(w / 2, -h / 5, w + w / 2, h / 5), plat::RGN_DIFF);
  Combine(shield, plat::CreateRectRgn(0, 0, w, h), plat::RGN_AND);
  plat::OffsetRgn(shield, rect.left, rect.top);
  return shield;
}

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

HRGN NoseTriangle(const RECT& body, int size, int base, TZLKExtPos pos) {
  const POINT c = Corner(body, pos);
  const int out_x = OnLeft(pos) ? -1 : 1;  // away from the body, sideways
  const int out_y = OnTop(pos) ? -1 : 1;   // away from the body, up or down
  const int reach = RoundHalfEven(std::sqrt(2.0 * size * size));
  if (OnSide(pos)) {
    const POINT tri[3] = {{c.x + out_x * size, c.y}, {c.x, c.y - out_y * base}, {c.x, c.y - out_y * (base + reach)}};
    return Polygon(tri);
  }
  const POINT tri[3] = {{c.x, c.y + out_y * size}, {c.x - out_x * base, c.y}, {c.x - out_x * (base + reach), c.y}};
  return Polygon(tri);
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
  const RECT shrunk = ZLKShrinkForNose(rect, size, pos);
  HRGN region = MakeBody(shrunk, body, round_x, round_y);
  if (count < 1) return region;
  const POINT c = Corner(shrunk, pos);
  const double e = (size * 2 * std::numbers::pi / 4 / count) / count;
  const int out_x = OnLeft(pos) ? -1 : 1;
  const int out_y = OnTop(pos) ? -1 : 1;
  for (int k = 0; k <= count + 2; ++k) {
    const int diameter = RoundHalfEven(k * e);
    if (diameter <= 0) continue;
    const double angle = 90.0 / (count + 1) * k * std::numbers::pi / 180;
    // Around the shrunk corner, outside the body: the smallest circle beside
    // the nose's edge, the largest beyond the other one.
    const double first = size * std::cos(angle);
    const double second = size * std::sin(angle);
    const int cx = c.x + RoundHalfEven(out_x * (OnSide(pos) ? first : second));
    const int cy = c.y + RoundHalfEven(out_y * (OnSide(pos) ? second : first));
    const int left = cx - diameter / 2;
    const int top = cy - diameter / 2;
    Combine(region, plat::CreateEllipticRgn(left, top, left + diameter, top + diameter), plat::RGN_OR);
  }
  return region;
}

}  // namespace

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

HRGN ZLKCreateDiamondRgn(const RECT& rect) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  const POINT points[4] = {{rect.left + w / 2, rect.top},
                           {rect.left, rect.top + h / 2},
                           {rect.left + w / 2, rect.bottom},
                           {rect.right, rect.top + h / 2}};
  return Polygon(points);
}

HRGN ZLKCreateStarRgn(const RECT& rect) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  const auto x = [&](int hundredths) { return rect.left + RoundPercentOf(w, hundredths); };
  const auto y = [&](int hundredths) { return rect.top + RoundPercentOf(h, hundredths); };
  const int mid = rect.left + w / 2;
  const POINT points[10] = {{mid, y(0)},  {x(65), y(38)},  {x(100), y(38)}, {x(70), y(60)}, {x(85), y(100)},
                            {mid, y(75)}, {x(15), y(100)}, {x(30), y(60)},  {x(0), y(38)},  {x(35), y(38)}};
  return Polygon(points);
}

HRGN ZLKCreateOctagonRgn(const RECT& rect) {
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  const int w3 = (r - l) / 3;
  const int h3 = (b - t) / 3;
  const POINT points[8] = {{l + w3 * 2, t}, {l + w3, t},     {l, t + h3},     {l, t + h3 * 2},
                           {l + w3, b},     {l + w3 * 2, b}, {r, t + h3 * 2}, {r, t + h3}};
  return Polygon(points);
}

HRGN ZLKCreateCombRgn(const RECT& rect) {
  const int l = rect.left, t = rect.top, r = rect.right, b = rect.bottom;
  const int w2 = (r - l) / 2;
  const int h4 = (b - t) / 4;
  const POINT points[6] = {{l + w2, t}, {l, t + h4}, {l, t + h4 * 3}, {l + w2, b}, {r, t + h4 * 3}, {r, t + h4}};
  return Polygon(points);
}

HRGN ZLKCreateRoundShieldRgn(const RECT& rect) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  return FinishShield(plat::CreateEllipticRgn(0, h / 5 - h, w, h), rect);
}

HRGN ZLKCreateSharpShieldRgn(const RECT& rect) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  const int reach = (8 * h) / 7;
  HRGN shield = plat::CreateEllipticRgn(-w, -reach, w, reach);
  Combine(shield, plat::CreateEllipticRgn(0, -reach, 2 * w, reach), plat::RGN_AND);
  return FinishShield(shield, rect);
}

HRGN ZLKCreateNoseRectRgn(const RECT& rect, int size, TZLKExtPos pos) {
  const RECT body = ZLKShrinkForNose(rect, size, pos);
  HRGN region = MakeBody(body, Body::kRect, 0, 0);
  Combine(region, NoseTriangle(body, size, 5, pos), plat::RGN_OR);
  return region;
}

HRGN ZLKCreateRoundNoseRectRgn(const RECT& rect, int size, int round_x, TZLKExtPos pos, int round_y) {
  const RECT body = ZLKShrinkForNose(rect, size, pos);
  HRGN region = MakeBody(body, Body::kRound, round_x, round_y);
  Combine(region, NoseTriangle(body, size, OnSide(pos) ? round_y : round_x, pos), plat::RGN_OR);
  return region;
}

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
