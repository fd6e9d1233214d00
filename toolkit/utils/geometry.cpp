// Rectangles, points, numbers and bits.
#include "zlk/geometry.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <utility>

#include "plat/forms/exceptions.h"
#include "plat/forms/format.h"

namespace zlk {

namespace {

constexpr int kBitsPerByte = 8;

double Radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// std::lround rounds halves away from zero, so 2.5 gives 3 and -2.5 gives -3.
int RoundToInt(double value) { return static_cast<int>(std::lround(value)); }

// Valid bits are 0 to 7. Callers treat any other value as a no-op or as false.
bool IsBit(int bit) { return bit >= 0 && bit < kBitsPerByte; }

template <class T>
void RequireValues(std::span<const T> values) {
  // An empty span throws EListError built from the list-index message with index 0.
  if (values.empty()) throw plat::EListError(plat::Format(plat::LoadStr(plat::SListIndexError), {0}));
}

// The offset that moves the turned text's box to start at (0, 0): minus the
// smallest coordinate of its four corners. The text runs along (cos, -sin)
// and its height along (sin, cos) in screen coordinates (y grows down).
plat::POINT RotatedStart(double angle_degrees, int width, int height) {
  // For example, an angle of 90 with width 100 and height 20 gives run (0, -100) and down (20, 0).
  // The minimums are 0 and -100, so the start is (0, 100): the text begins at the bottom left and
  // runs upward.
  const double a = Radians(angle_degrees);
  const double run_x = width * std::cos(a);
  const double run_y = -width * std::sin(a);
  const double down_x = height * std::sin(a);
  const double down_y = height * std::cos(a);
  const double min_x = std::min({0.0, run_x, down_x, run_x + down_x});
  const double min_y = std::min({0.0, run_y, down_y, run_y + down_y});
  return plat::POINT{RoundToInt(-min_x), RoundToInt(-min_y)};
}

}  // namespace

// A negative n shrinks the rectangle on all four sides.
plat::RECT ZLKExpandRect(const plat::RECT& rect, int n) {
  return plat::RECT{rect.left - n, rect.top - n, rect.right + n, rect.bottom + n};
}

// Only the right and bottom edges move, so dx and dy change the width and height while the
// top-left corner stays fixed.
plat::RECT ZLKAdjustRect(const plat::RECT& rect, int dx, int dy) {
  return plat::RECT{rect.left, rect.top, rect.right + dx, rect.bottom + dy};
}

// Each edge gets its own offset. To shrink, pass a positive left or top and a negative right or
// bottom.
plat::RECT ZLKAdjustRectExt(const plat::RECT& rect, int left, int top, int right, int bottom) {
  return plat::RECT{rect.left + left, rect.top + top, rect.right + right, rect.bottom + bottom};
}

// The source's aspect ratio is fitted into the target, anchored at the target's top-left corner.
// For example, a 200×100 source and a 50×50 target give ratios 0.25 and 0.5; the smaller one,
// 0.25, gives 50×25.
plat::RECT ZLKAffineRect(const plat::RECT& source, const plat::RECT& target) {
  const plat::SIZE from = ZLKGetRectWH(source);
  if (from.cx <= 0 || from.cy <= 0) return source;  // nothing to scale, and no ratio to take
  const plat::SIZE to = ZLKGetRectWH(target);
  const double ratio = std::min(static_cast<double>(to.cx) / from.cx, static_cast<double>(to.cy) / from.cy);
  return plat::RECT{target.left, target.top, target.left + RoundToInt(from.cx * ratio),
                    target.top + RoundToInt(from.cy * ratio)};
}

// An inverted rectangle gives a negative width or height.
plat::SIZE ZLKGetRectWH(const plat::RECT& rect) { return plat::SIZE{rect.right - rect.left, rect.bottom - rect.top}; }

// The edges count as inside, so a rectangle equal to `outer` is inside it. Only the top-left and
// bottom-right corners are tested.
bool ZLKRectinRect(const plat::RECT& inner, const plat::RECT& outer) {
  const auto inside = [&](int x, int y) {
    return x >= outer.left && x <= outer.right && y >= outer.top && y <= outer.bottom;
  };
  return inside(inner.left, inner.top) && inside(inner.right, inner.bottom);
}

// An angle of 0 returns the rectangle as it is, at its own position. Any other angle returns the
// rotated bounding box at (0, 0). For example, 100×20 at 90° gives 20×100, and at 45° each side is
// 100·0.7071 + 20·0.7071 ≈ 85.
plat::RECT ZLKCalcRotRect(const plat::RECT& rect, double angle_degrees) {
  if (angle_degrees == 0) return rect;
  const plat::SIZE size = ZLKGetRectWH(rect);
  const double a = Radians(angle_degrees);
  const double c = std::abs(std::cos(a));
  const double s = std::abs(std::sin(a));
  return plat::RECT{0, 0, RoundToInt(size.cx * c + size.cy * s), RoundToInt(size.cx * s + size.cy * c)};
}

// Each of the two calls works out the full start point and keeps one coordinate of it.
int ZLKRotatedXPos(double angle_degrees, int width, int height) { return RotatedStart(angle_degrees, width, height).x; }

int ZLKRotatedYPos(double angle_degrees, int width, int height) { return RotatedStart(angle_degrees, width, height).y; }

// An empty span gives (0, 0). The sums are 64-bit so many large coordinates do not overflow, and
// the division truncates: (0,0), (1,0), (2,1) give (1, 0).
plat::POINT ZLKMidpoint(std::span<const plat::POINT> points) {
  if (points.empty()) return plat::POINT{};
  int64_t x = 0;
  int64_t y = 0;
  for (const plat::POINT& p : points) {
    x += p.x;
    y += p.y;
  }
  const auto count = static_cast<int64_t>(points.size());
  return plat::POINT{static_cast<plat::LONG>(x / count), static_cast<plat::LONG>(y / count)};
}

// The points are moved in place.
void ZLKOffsetPoints(std::span<plat::POINT> points, int dx, int dy) {
  for (plat::POINT& p : points) {
    p.x += dx;
    p.y += dy;
  }
}

void ZLKNullPoints(std::span<plat::POINT> points) { std::fill(points.begin(), points.end(), plat::POINT{}); }

// Like the three functions below, this throws on an empty span instead of returning a value.
int ZLKMax(std::span<const int> values) {
  RequireValues(values);
  return *std::max_element(values.begin(), values.end());
}

int ZLKMin(std::span<const int> values) {
  RequireValues(values);
  return *std::min_element(values.begin(), values.end());
}

double ZLKMaxR(std::span<const double> values) {
  RequireValues(values);
  return *std::max_element(values.begin(), values.end());
}

double ZLKMinR(std::span<const double> values) {
  RequireValues(values);
  return *std::min_element(values.begin(), values.end());
}

// The sum is taken in 64 bits so two large ints do not overflow, and the division truncates toward
// zero: (-3, 0) gives -1 and (3, 0) gives 1.
int ZLKMidI(int a, int b) { return static_cast<int>((int64_t{a} + b) / 2); }

void ZLKSwapInt(int& a, int& b) { std::swap(a, b); }

void ZLKSwapString(std::string& a, std::string& b) { std::swap(a, b); }

// A bit outside 0 to 7 leaves the byte unchanged.
void ZLKSetBit(uint8_t& byte, int bit, bool value) {
  if (!IsBit(bit)) return;
  const auto mask = static_cast<uint8_t>(1u << bit);
  byte = value ? static_cast<uint8_t>(byte | mask) : static_cast<uint8_t>(byte & ~mask);
}

// This sets bits 0 through `bit` inclusive: bit 2 ORs in (2<<2)-1 = 7, and bit 7 ORs in 255.
void ZLKSetBitUpTo(uint8_t& byte, int bit) {
  if (!IsBit(bit)) return;
  byte = static_cast<uint8_t>(byte | ((2u << bit) - 1));
}

// A bit outside 0 to 7 reads as false.
bool ZLKGetBit(uint8_t byte, int bit) { return IsBit(bit) && (byte >> bit & 1u) != 0; }

// This is n multiplications, so n of 0 or less gives 1. For example, (2, 3) gives 8.
double ZLKExp(double a, int n) {
  double result = 1;
  for (int i = 0; i < n; ++i) result *= a;
  return result;
}

}  // namespace zlk
