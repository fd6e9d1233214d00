// Hue, saturation and lightness. The constants are computed once per change;
// the per-pixel work is a fixed sequence of floating-point steps: the hue
// turns the chroma vector by a rotation whose sine and cosine are computed
// once (no angle per pixel), and the power function runs only when the
// saturation changes. The pixel function depends
// on the colour alone, so results are kept in a small direct-mapped cache
// keyed by the colour: photographs repeat colours a lot, and a hit returns
// exactly what the computation would. The cache lives as long as the change,
// so a caller running one change over many images shares it among them.
#include "core/operators/colour/hue_saturation.h"

#include <immintrin.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <vector>

#include "core/byte_shuffle.h"

#include "core/operators/operator_frame.h"
#include "core/operators/point/point_common.h"
#include "core/status.h"

namespace {

constexpr double kOneOver255 = 0.00392156862745098;
constexpr double kDegreesToRadians = 0.017453292519943295;
constexpr double kPercent = 0.01;
constexpr int kCacheBits = 16;
constexpr uint64_t kCacheValid = uint64_t{1} << 63;
constexpr int kLengthBits = 16;

class HueSaturationChange {
 public:
  HueSaturationChange(int32_t hue, int32_t saturation, int32_t lightness)
      : has_hue_(hue != 0), has_lightness_(lightness != 0) {
    const double theta = hue * kDegreesToRadians;
    cos_theta_ = std::cos(theta);
    sin_theta_ = std::sin(theta);
    s_ = saturation * kPercent;
    l_ = lightness * kPercent;
    e_up_ = 1.0 - s_ * 2.0 / 3.0;
    if (s_ > -1.0) e_down_ = 1.0 / (s_ + 1.0);
    sqrt6_ = std::sqrt(6.0);
    s_max_ = 2.0 / sqrt6_;
    if (s_ != 0.0) saturated_.resize(size_t{1} << kLengthBits);
  }

  // The three output bytes packed as r | g << 8 | b << 16.
  uint32_t Apply(uint8_t r, uint8_t g, uint8_t b) const {
    const double c0 = r * kOneOver255;
    const double c1 = g * kOneOver255;
    const double c2 = b * kOneOver255;
    double i = (c0 + c1 + c2) / 3.0;
    double x = (2.0 * c2 - c0 - c1) / sqrt6_;
    double y = (c0 - c1) / sqrt6_;
    if (has_lightness_) i += l_;
    // The saturation scales the chroma vector from its length S, measured
    // before the turn, to S'.
    double factor = 1.0;
    if (s_ != 0.0) {
      const double s = std::sqrt(x * x + y * y);
      factor = s != 0.0 ? Saturated(s) / s : 0.0;
    }
    if (has_hue_) {
      const double turned_x = x * cos_theta_ - y * sin_theta_;
      y = x * sin_theta_ + y * cos_theta_;
      x = turned_x;
    }
    x *= factor;
    y *= factor;
    const double out0 = i - x / sqrt6_ + y * sqrt6_ / 2.0;
    const double out1 = i - x / sqrt6_ - y * sqrt6_ / 2.0;
    const double out2 = i + x * sqrt6_ / 3.0;
    return ToByte(out0) | ToByte(out1) << 8 | ToByte(out2) << 16;
  }

  // Apply on four colours (r | g << 8 | b << 16) at once, every step the
  // same operation in the same order, so the results are Apply's bit for bit.
  [[gnu::target("avx2")]] void ApplyFour(const uint32_t* colours, uint32_t* results) const {
    const __m256i packed = _mm256_castsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(colours)));
    const __m128i low_byte = _mm_set1_epi32(0xFF);
    const __m128i words = _mm256_castsi256_si128(packed);
    const __m256d one_over_255 = _mm256_set1_pd(kOneOver255);
    const __m256d c0 = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_and_si128(words, low_byte)), one_over_255);
    const __m256d c1 = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_and_si128(_mm_srli_epi32(words, 8), low_byte)), one_over_255);
    const __m256d c2 = _mm256_mul_pd(_mm256_cvtepi32_pd(_mm_srli_epi32(words, 16)), one_over_255);
    const __m256d sqrt6 = _mm256_set1_pd(sqrt6_);
    __m256d i = _mm256_div_pd(_mm256_add_pd(_mm256_add_pd(c0, c1), c2), _mm256_set1_pd(3.0));
    __m256d x = _mm256_div_pd(_mm256_sub_pd(_mm256_sub_pd(_mm256_mul_pd(_mm256_set1_pd(2.0), c2), c0), c1), sqrt6);
    __m256d y = _mm256_div_pd(_mm256_sub_pd(c0, c1), sqrt6);
    if (has_lightness_) i = _mm256_add_pd(i, _mm256_set1_pd(l_));
    __m256d factor = _mm256_set1_pd(1.0);
    if (s_ != 0.0) {
      const __m256d s = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(x, x), _mm256_mul_pd(y, y)));
      alignas(32) double lengths[4];
      _mm256_store_pd(lengths, s);
      for (double& length : lengths) length = Saturated(length);
      const __m256d zero = _mm256_setzero_pd();
      factor = _mm256_blendv_pd(zero, _mm256_div_pd(_mm256_load_pd(lengths), s), _mm256_cmp_pd(s, zero, _CMP_NEQ_UQ));
    }
    if (has_hue_) {
      const __m256d cos_theta = _mm256_set1_pd(cos_theta_), sin_theta = _mm256_set1_pd(sin_theta_);
      const __m256d turned_x = _mm256_sub_pd(_mm256_mul_pd(x, cos_theta), _mm256_mul_pd(y, sin_theta));
      y = _mm256_add_pd(_mm256_mul_pd(x, sin_theta), _mm256_mul_pd(y, cos_theta));
      x = turned_x;
    }
    x = _mm256_mul_pd(x, factor);
    y = _mm256_mul_pd(y, factor);
    const __m256d i_less_x = _mm256_sub_pd(i, _mm256_div_pd(x, sqrt6));
    const __m256d y_part = _mm256_div_pd(_mm256_mul_pd(y, sqrt6), _mm256_set1_pd(2.0));
    const __m128i out0 = ToBytes(_mm256_add_pd(i_less_x, y_part));
    const __m128i out1 = ToBytes(_mm256_sub_pd(i_less_x, y_part));
    const __m128i out2 = ToBytes(_mm256_add_pd(i, _mm256_div_pd(_mm256_mul_pd(x, sqrt6), _mm256_set1_pd(3.0))));
    const __m128i result = _mm_or_si128(out0, _mm_or_si128(_mm_slli_epi32(out1, 8), _mm_slli_epi32(out2, 16)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(results), result);
  }

 private:
  // The chroma length s after the saturation change. Far fewer lengths than
  // colours occur, so the power is kept per length, keyed by its bits. An
  // empty slot reads as length 0 -> 0, which is right.
  double Saturated(double s) const {
    const uint64_t bits = std::bit_cast<uint64_t>(s);
    LengthSlot& slot = saturated_[(bits * 0x9E3779B97F4A7C15u) >> (64 - kLengthBits)];
    if (slot.bits != bits) slot = {bits, SaturatedNow(s)};
    return slot.value;
  }

  double SaturatedNow(double s) const {
    if (s_ > 0.0) return s != 0.0 && s != s_max_ ? std::min(s_max_ * std::pow(s, e_up_), s_max_) : s;
    return s == 0.0 || s_ <= -1.0 ? 0.0 : std::pow(s, e_down_);
  }

  // ToByte on four values.
  [[gnu::target("avx2")]] static __m128i ToBytes(__m256d value) {
    __m256d scaled = _mm256_mul_pd(value, _mm256_set1_pd(255.0));
    const __m256d top = _mm256_set1_pd(255.0);
    scaled = _mm256_blendv_pd(scaled, top, _mm256_cmp_pd(scaled, top, _CMP_GT_OQ));
    scaled = _mm256_and_pd(scaled, _mm256_cmp_pd(scaled, _mm256_setzero_pd(), _CMP_GE_OQ));
    return _mm256_cvttpd_epi32(_mm256_add_pd(scaled, _mm256_set1_pd(0.5)));
  }

  static uint32_t ToByte(double value) {
    const double scaled = value * 255.0;
    if (scaled > 255.0) return 255;
    if (!(scaled >= 0.0)) return 0;
    return static_cast<uint32_t>(scaled + 0.5);
  }

  bool has_hue_;
  bool has_lightness_;
  double cos_theta_ = 1;
  double sin_theta_ = 0;
  double s_ = 0;
  double l_ = 0;
  double e_up_ = 0;
  double e_down_ = 0;
  double sqrt6_ = 0;
  double s_max_ = 0;
  struct LengthSlot {
    uint64_t bits = 0;
    double value = 0;
  };
  mutable std::vector<LengthSlot> saturated_;  // empty unless the saturation changes
};

// Colour -> packed result, direct-mapped; an entry holds its colour as key.
class ColourCache {
 public:
  explicit ColourCache(const HueSaturationChange& change) : change_(change), slots_(size_t{1} << kCacheBits, 0) {}

  const HueSaturationChange& change() const { return change_; }

  // The result kept for `colour`, or false when none is.
  bool Find(uint32_t colour, uint32_t* result) const {
    const uint64_t slot = slots_[SlotOf(colour)];
    if ((slot & kCacheValid) == 0 || static_cast<uint32_t>(slot >> 32 & 0xFFFFFF) != colour) return false;
    *result = static_cast<uint32_t>(slot);
    return true;
  }

  void Keep(uint32_t colour, uint32_t result) { slots_[SlotOf(colour)] = kCacheValid | uint64_t{colour} << 32 | result; }

 private:
  static size_t SlotOf(uint32_t colour) { return (colour * 2654435761u) >> (32 - kCacheBits); }

  const HueSaturationChange& change_;
  std::vector<uint64_t> slots_;
};

// The colours of one row that the cache did not hold, with their places.
struct Misses {
  std::vector<uint32_t> colours;
  std::vector<uint32_t> results;
  std::vector<int64_t> places;
  size_t count = 0;

  void Reserve(int64_t n) {
    const auto size = static_cast<size_t>(n);
    if (colours.size() >= size) return;
    colours.resize(size);
    results.resize(size);
    places.resize(size);
  }
};

void ApplyPlain(const HueSaturationChange& change, const uint32_t* colours, uint32_t* results, size_t count) {
  for (size_t k = 0; k < count; ++k) {
    results[k] = change.Apply(static_cast<uint8_t>(colours[k]), static_cast<uint8_t>(colours[k] >> 8),
                              static_cast<uint8_t>(colours[k] >> 16));
  }
}

// ApplyPlain on the whole fours at the front; returns how many colours it did.
[[gnu::target("avx2")]] size_t ApplyFourAtATime(const HueSaturationChange& change, const uint32_t* colours,
                                                uint32_t* results, size_t count) {
  size_t k = 0;
  for (; k + 4 <= count; k += 4) change.ApplyFour(colours + k, results + k);
  return k;
}

void ApplyAll(const HueSaturationChange& change, const uint32_t* colours, uint32_t* results, size_t count) {
  if (IpiHasWideByteShuffle()) {
    const size_t done = ApplyFourAtATime(change, colours, results, count);
    colours += done;
    results += done;
    count -= done;
  }
  ApplyPlain(change, colours, results, count);
}

// One row: colours the cache holds are written at once; the others are
// worked out together afterwards, kept, and written.
void HueSaturationRow(ColourCache& cache, Misses& misses, const FrameRow& row) {
  const uint8_t* red = row.source(0, 0).data;
  const uint8_t* green = row.source(0, 1).data;
  const uint8_t* blue = row.source(0, 2).data;
  uint8_t* out[kColourBands] = {row.destination(0, 0).data, row.destination(0, 1).data, row.destination(0, 2).data};
  const auto put = [&out](int64_t i, uint32_t packed) {
    out[0][i] = static_cast<uint8_t>(packed);
    out[1][i] = static_cast<uint8_t>(packed >> 8);
    out[2][i] = static_cast<uint8_t>(packed >> 16);
  };
  misses.Reserve(row.count);
  size_t missed = 0;
  for (int64_t i = 0; i < row.count; ++i) {
    if (!row.gate.open(i)) continue;
    const uint32_t colour = uint32_t{red[i]} | uint32_t{green[i]} << 8 | uint32_t{blue[i]} << 16;
    uint32_t packed = 0;
    if (cache.Find(colour, &packed)) {
      put(i, packed);
    } else {
      misses.colours[missed] = colour;
      misses.places[missed] = i;
      ++missed;
    }
  }
  ApplyAll(cache.change(), misses.colours.data(), misses.results.data(), missed);
  for (size_t k = 0; k < missed; ++k) {
    cache.Keep(misses.colours[k], misses.results[k]);
    put(misses.places[k], misses.results[k]);
  }
}

}  // namespace

struct HueSaturationMemo::Results {
  Results(int32_t hue, int32_t saturation, int32_t lightness) : change(hue, saturation, lightness), cache(change) {}

  const HueSaturationChange change;
  ColourCache cache;  // refers to `change`
};

HueSaturationMemo::HueSaturationMemo(int32_t hue, int32_t saturation, int32_t lightness)
    : results_(std::make_unique<Results>(hue, saturation, lightness)) {}

HueSaturationMemo::~HueSaturationMemo() = default;

int IpiHueSaturation(IpiSystem* sys, IpiObject* source, IpiObject* destination, int32_t hue, int32_t saturation,
                     int32_t lightness) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  HueSaturationMemo memo(hue, saturation, lightness);
  return IpiHueSaturation(sys, source, destination, memo);
}

int IpiHueSaturation(IpiSystem* sys, IpiObject* source, IpiObject* destination, HueSaturationMemo& memo) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  IPI_RETURN_IF_ERROR(RequireByteImage(sys, source));
  IPI_RETURN_IF_ERROR(RequireByteImage(sys, destination));
  ColourCache& cache = memo.results().cache;
  Misses misses;
  // Images of fewer than three bands are refused by the frame with 8.
  return RunFrame(sys, BandWalk::kFixed, {FrameImage{source, kColourBands}},
                  {FrameImage{destination, kColourBands}},
                  [&cache, &misses](const FrameRow& row) { HueSaturationRow(cache, misses, row); });
}
