// Window sums of integer kernels in 16-bit lanes of 256-bit vectors (AVX2),
// for kernels whose sum of |weight| x 255 stays within a signed 16-bit
// value: every partial sum is then exact, whatever the order of the
// additions, and so equals the sum of the float and 64-bit roads. The
// rounded quotient by the kernel's divisor is formed with a 16-bit
// multiply-high checked, when the kernel is made, against plain division for
// every sum the kernel can give. Each loop does its whole count, the elements
// past the last full vector one at a time; callers ask IpiHasWideByteShuffle.
#ifndef PELRITH_CORE_OPERATORS_NEIGHBOURHOOD_SHORT_SUMS_H_
#define PELRITH_CORE_OPERATORS_NEIGHBOURHOOD_SHORT_SUMS_H_

#include <cstdint>

// The largest sum of |weight| whose window sums of bytes fit 16-bit lanes.
inline constexpr int64_t kMaxShortWeightSum = INT16_MAX / 255;

// Quotients of 16-bit sums s by a divisor d of 1 .. 32768, halves away from
// zero: sign(s) x floor((|s| + d/2) / d), with floor(n / d) as
// (n x multiplier) >> (16 + shift).
class ShortQuotients {
 public:
  // False when no 16-bit multiplier gives floor(n / d) for every n up to
  // `largest_magnitude` + d/2 (the road through floats is taken then).
  [[nodiscard]] bool Prepare(int64_t divisor, int64_t largest_magnitude);
  // floor((|sum| + d/2) / d).
  uint16_t Magnitude(int16_t sum) const {
    const auto n = static_cast<uint32_t>((sum < 0 ? -sum : sum) + half);
    return static_cast<uint16_t>(divides ? ((n * multiplier) >> 16) >> shift : n);
  }
  int16_t Quotient(int16_t sum) const {
    const auto q = static_cast<int16_t>(Magnitude(sum));
    return sum < 0 ? static_cast<int16_t>(-q) : q;
  }

  uint16_t half = 0;
  uint16_t multiplier = 0;
  int shift = 0;
  bool divides = false;  // false for a divisor of 1
};

// out[j] = the sum over taps t of weights[t] x sources[t][j], for j below
// `length`: bytes, or 16-bit sums (a second pass of a product kernel).
void SumByteTaps(const uint8_t* const* sources, const int16_t* weights, int taps, int64_t length, int16_t* out);
void SumShortTaps(const int16_t* const* sources, const int16_t* weights, int taps, int64_t length, int16_t* out);

// The quotients of `length` sums: clipped to 0..255; as int32; their
// magnitudes held to at most 256.
void ClippedShortQuotients(const int16_t* sums, int64_t length, const ShortQuotients& q, uint8_t* out);
void ShortQuotientsToInt32(const int16_t* sums, int64_t length, const ShortQuotients& q, int32_t* out);
void ShortMagnitudes(const int16_t* sums, int64_t length, const ShortQuotients& q, int32_t* out);
// min(|q(a)| + |q(b)|, 255), magnitudes held to 256 first: a gradient's sum
// of magnitudes.
void SumOfShortMagnitudes(const int16_t* a, const ShortQuotients& qa, const int16_t* b, const ShortQuotients& qb,
                          int64_t length, uint8_t* out);

#endif  // PELRITH_CORE_OPERATORS_NEIGHBOURHOOD_SHORT_SUMS_H_
