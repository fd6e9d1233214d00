// Rounding to the nearest whole number with halves to the even one, for
// the toolkit's shape outlines.
#ifndef ZLK_COMMON_ROUNDING_H_
#define ZLK_COMMON_ROUNDING_H_

#include <cmath>

namespace zlk {

inline int RoundHalfEven(double value) { return static_cast<int>(std::nearbyint(value)); }

// value × hundredths / 100, rounded halves to even without a binary fraction
// in between (65 % of 10 is exactly 6.5).
inline int RoundPercentOf(int value, int hundredths) {
  const long long scaled = static_cast<long long>(value) * hundredths;
  long long quotient = scaled / 100;
  long long remainder = scaled % 100;
  if (remainder < 0) {
    remainder += 100;
    --quotient;
  }
  if (remainder > 50 || (remainder == 50 && quotient % 2 != 0)) ++quotient;
  return static_cast<int>(quotient);
}

}  // namespace zlk

#endif  // ZLK_COMMON_ROUNDING_H_
