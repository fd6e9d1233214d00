// Colour arithmetic the components share: a colour split into its red,
// green and blue (system colours resolved first), and the truncated mix of
// two colours that every gradient, sphere face and shadow is made of.
#ifndef COMPONENTS_COMMON_COLOR_MIX_H_
#define COMPONENTS_COMMON_COLOR_MIX_H_

#include "plat/forms/graphics.h"

namespace components {

struct Rgb {
  int red = 0;
  int green = 0;
  int blue = 0;
};

// The components of `color`; a system colour gives its current value.
Rgb SplitColor(plat::TColor color);
plat::TColor JoinColor(const Rgb& rgb);

// from + a (to - from) / b for each component, truncated, with 0 <= a <= b
// and b > 0 (b == 0 gives `from`). Exact: no rounding of the fraction on
// the way, so a step that lands on a whole value keeps it.
plat::TColor MixColors(plat::TColor from, plat::TColor to, int a, int b);

}  // namespace components

#endif  // COMPONENTS_COMMON_COLOR_MIX_H_
