// Window sums in 16-bit lanes; see short_sums.h.
#include "core/operators/neighbourhood/short_sums.h"

#include <immintrin.h>

#include <algorithm>

namespace {

constexpr int64_t kLanes = 16;  // 16-bit lanes of a 256-bit vector
constexpr int64_t kLargestDivisor = 32768;
constexpr uint32_t kMagnitudeLimit = 256;
constexpr int32_t kLargestByte = 255;

// Pieces of one vector loop: 16 quotients at a time, as in ShortQuotients.
struct WideQuotients {
  __m256i half;
  __m256i multiplier;
  __m128i shift;
  bool divides;
};

[[gnu::target("avx2")]] inline WideQuotients Widen(const ShortQuotients& q) {
  return {_mm256_set1_epi16(static_cast<int16_t>(q.half)), _mm256_set1_epi16(static_cast<int16_t>(q.multiplier)),
          _mm_cvtsi32_si128(q.shift), q.divides};
}

// floor((|s| + d/2) / d) in every lane.
[[gnu::target("avx2")]] inline __m256i WideMagnitudes(__m256i sums, const WideQuotients& q) {
  const __m256i n = _mm256_add_epi16(_mm256_abs_epi16(sums), q.half);
  return q.divides ? _mm256_srl_epi16(_mm256_mulhi_epu16(n, q.multiplier), q.shift) : n;
}

[[gnu::target("avx2")]] inline __m256i LoadShorts(const int16_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// Two vectors of 16-bit values below 32768 as 32 bytes, each clipped to
// 0..255, in element order (the pack works within 128-bit halves).
[[gnu::target("avx2")]] inline void StoreClippedBytes(__m256i low, __m256i high, uint8_t* out) {
  const __m256i packed = _mm256_permute4x64_epi64(_mm256_packus_epi16(low, high), 0xD8);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
}

[[gnu::target("avx2")]] inline void StoreInt32(__m256i values, int32_t* out) {
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_cvtepi16_epi32(_mm256_castsi256_si128(values)));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 8), _mm256_cvtepi16_epi32(_mm256_extracti128_si256(values, 1)));
}

// 16 samples from `at` in 16-bit lanes.
[[gnu::target("avx2")]] inline __m256i SamplesInLanes(const uint8_t* at) {
  return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}
[[gnu::target("avx2")]] inline __m256i SamplesInLanes(const int16_t* at) { return LoadShorts(at); }

// Two vectors of 16 sums a step, every tap added into both.
template <typename Sample>
[[gnu::target("avx2")]] void SumTapsInLanes(const Sample* const* sources, const int16_t* weights, int taps,
                                            int64_t length, int16_t* out) {
  int64_t j = 0;
  for (; j + 2 * kLanes <= length; j += 2 * kLanes) {
    __m256i low = _mm256_setzero_si256();
    __m256i high = _mm256_setzero_si256();
    for (int t = 0; t < taps; ++t) {
      const __m256i w = _mm256_set1_epi16(weights[t]);
      low = _mm256_add_epi16(low, _mm256_mullo_epi16(SamplesInLanes(sources[t] + j), w));
      high = _mm256_add_epi16(high, _mm256_mullo_epi16(SamplesInLanes(sources[t] + j + kLanes), w));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), low);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j + kLanes), high);
  }
  for (; j < length; ++j) {
    int32_t sum = 0;
    for (int t = 0; t < taps; ++t) sum += weights[t] * sources[t][j];
    out[j] = static_cast<int16_t>(sum);
  }
}

// Both magnitudes held to 256, so their sum stays below 32768 for the pack.
[[gnu::target("avx2")]] inline __m256i AddMagnitudes(const int16_t* a, const WideQuotients& qa, const int16_t* b,
                                                     const WideQuotients& qb, __m256i limit) {
  return _mm256_add_epi16(_mm256_min_epu16(WideMagnitudes(LoadShorts(a), qa), limit),
                          _mm256_min_epu16(WideMagnitudes(LoadShorts(b), qb), limit));
}

}  // namespace

bool ShortQuotients::Prepare(int64_t divisor, int64_t largest_magnitude) {
  if (divisor < 1 || divisor > kLargestDivisor || largest_magnitude < 0 || largest_magnitude > INT16_MAX) return false;
  half = static_cast<uint16_t>(divisor / 2);
  divides = divisor > 1;
  if (!divides) return true;
  const uint32_t largest = static_cast<uint32_t>(largest_magnitude) + half;
  const auto d = static_cast<uint32_t>(divisor);
  for (int s = 15; s >= 0; --s) {
    const uint64_t m = ((uint64_t{1} << (16 + s)) + d - 1) / d;
    if (m > UINT16_MAX) continue;
    bool exact = true;
    for (uint32_t n = 0; n <= largest && exact; ++n) exact = ((n * static_cast<uint32_t>(m)) >> (16 + s)) == n / d;
    if (exact) {
      multiplier = static_cast<uint16_t>(m);
      shift = s;
      return true;
    }
  }
  return false;
}

void SumByteTaps(const uint8_t* const* sources, const int16_t* weights, int taps, int64_t length, int16_t* out) {
  SumTapsInLanes(sources, weights, taps, length, out);
}

void SumShortTaps(const int16_t* const* sources, const int16_t* weights, int taps, int64_t length, int16_t* out) {
  SumTapsInLanes(sources, weights, taps, length, out);
}

// Quotients below 32768 (d/2 added to at most 32767, then divided, or a
// divisor of 1 with nothing added), so the signed pack clips them right.
[[gnu::target("avx2")]] void ClippedShortQuotients(const int16_t* sums, int64_t length, const ShortQuotients& q,
                                                   uint8_t* out) {
  const WideQuotients wide = Widen(q);
  int64_t j = 0;
  for (; j + 2 * kLanes <= length; j += 2 * kLanes) {
    const __m256i low = LoadShorts(sums + j);
    const __m256i high = LoadShorts(sums + j + kLanes);
    StoreClippedBytes(_mm256_sign_epi16(WideMagnitudes(low, wide), low),
                      _mm256_sign_epi16(WideMagnitudes(high, wide), high), out + j);
  }
  for (; j < length; ++j) out[j] = static_cast<uint8_t>(std::clamp<int32_t>(q.Quotient(sums[j]), 0, kLargestByte));
}

[[gnu::target("avx2")]] void ShortQuotientsToInt32(const int16_t* sums, int64_t length, const ShortQuotients& q,
                                                   int32_t* out) {
  const WideQuotients wide = Widen(q);
  int64_t j = 0;
  for (; j + kLanes <= length; j += kLanes) {
    const __m256i s = LoadShorts(sums + j);
    StoreInt32(_mm256_sign_epi16(WideMagnitudes(s, wide), s), out + j);
  }
  for (; j < length; ++j) out[j] = q.Quotient(sums[j]);
}

[[gnu::target("avx2")]] void ShortMagnitudes(const int16_t* sums, int64_t length, const ShortQuotients& q,
                                             int32_t* out) {
  const WideQuotients wide = Widen(q);
  const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(kMagnitudeLimit));
  int64_t j = 0;
  for (; j + kLanes <= length; j += kLanes) {
    StoreInt32(_mm256_min_epu16(WideMagnitudes(LoadShorts(sums + j), wide), limit), out + j);
  }
  for (; j < length; ++j) out[j] = static_cast<int32_t>(std::min<uint32_t>(q.Magnitude(sums[j]), kMagnitudeLimit));
}

[[gnu::target("avx2")]] void SumOfShortMagnitudes(const int16_t* a, const ShortQuotients& qa, const int16_t* b,
                                                  const ShortQuotients& qb, int64_t length, uint8_t* out) {
  const WideQuotients wide_a = Widen(qa);
  const WideQuotients wide_b = Widen(qb);
  const __m256i limit = _mm256_set1_epi16(static_cast<int16_t>(kMagnitudeLimit));
  int64_t j = 0;
  for (; j + 2 * kLanes <= length; j += 2 * kLanes) {
    StoreClippedBytes(AddMagnitudes(a + j, wide_a, b + j, wide_b, limit),
                      AddMagnitudes(a + j + kLanes, wide_a, b + j + kLanes, wide_b, limit), out + j);
  }
  for (; j < length; ++j) {
    const uint32_t sum = std::min<uint32_t>(qa.Magnitude(a[j]), kMagnitudeLimit) +
                         std::min<uint32_t>(qb.Magnitude(b[j]), kMagnitudeLimit);
    out[j] = static_cast<uint8_t>(std::min<uint32_t>(sum, kLargestByte));
  }
}
