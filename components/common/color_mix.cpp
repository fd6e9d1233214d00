// Colour splitting and the exact truncated mix, in 64-bit integers.
#include "common/color_mix.h"

#include <cstdint>

namespace components {

namespace {

// from + a (to - from) / b, truncated; the value lies between from and to,
// so with both non-negative the quotient below is a floor of a non-negative number.
int MixComponent(int from, int to, int a, int b) {
  const int64_t numerator = int64_t{from} * b + int64_t{a} * (to - from);
  return static_cast<int>(numerator / b);
}

}  // namespace

Rgb SplitColor(plat::TColor color) {
  const auto rgb = static_cast<uint32_t>(plat::ColorToRGB(color));
  return Rgb{static_cast<int>(rgb & 0xFF), static_cast<int>((rgb >> 8) & 0xFF), static_cast<int>((rgb >> 16) & 0xFF)};
}

plat::TColor JoinColor(const Rgb& rgb) {
  return static_cast<plat::TColor>(static_cast<uint32_t>(rgb.red) | static_cast<uint32_t>(rgb.green) << 8 |
                                   static_cast<uint32_t>(rgb.blue) << 16);
}

plat::TColor MixColors(plat::TColor from, plat::TColor to, int a, int b) {
  const Rgb start = SplitColor(from);
  if (b <= 0) return JoinColor(start);
  const Rgb end = SplitColor(to);
  return JoinColor(Rgb{MixComponent(start.red, end.red, a, b), MixComponent(start.green, end.green, a, b),
                       MixComponent(start.blue, end.blue, a, b)});
}

}  // namespace components
