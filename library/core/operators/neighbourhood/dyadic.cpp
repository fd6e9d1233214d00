// IpiCalculate: one row kernel per operation code, chosen once per call, so
// the inner loop holds no switch. Every operation maps two bytes to a byte
// (the saturating ones clamp in int), so no result leaves 0..255.
#include "core/operators/neighbourhood/dyadic.h"

#include <immintrin.h>

#include <algorithm>

#include "core/byte_shuffle.h"
#include "core/codes.h"
#include "core/operators/neighbourhood/neighbourhood_window.h"
#include "core/operators/operator_frame.h"
#include "core/status.h"

namespace {

constexpr int32_t kByteBits = 8;
constexpr int kMaxByte = 255;

template <int32_t Operation>
inline uint8_t Combine(int a, int b) {
  if constexpr (Operation == kCalculateAbsoluteDifference) return static_cast<uint8_t>(a >= b ? a - b : b - a);
  if constexpr (Operation == kCalculateAdd) return static_cast<uint8_t>(std::min(a + b, kMaxByte));
  if constexpr (Operation == kCalculateAverage) return static_cast<uint8_t>((a + b) >> 1);
  if constexpr (Operation == kCalculateDivide) return static_cast<uint8_t>(a / b);  // b != 0: checked by the caller
  if constexpr (Operation == kCalculateAnd) return static_cast<uint8_t>(a & b);
  if constexpr (Operation == kCalculateNand) return static_cast<uint8_t>(~(a & b));
  if constexpr (Operation == kCalculateNor) return static_cast<uint8_t>(~(a | b));
  if constexpr (Operation == kCalculateOr) return static_cast<uint8_t>(a | b);
  if constexpr (Operation == kCalculateXor) return static_cast<uint8_t>(a ^ b);
  if constexpr (Operation == kCalculateMaximum) return static_cast<uint8_t>(std::max(a, b));
  if constexpr (Operation == kCalculateMinimum) return static_cast<uint8_t>(std::min(a, b));
  if constexpr (Operation == kCalculateMultiply) return static_cast<uint8_t>(std::min(a * b, kMaxByte));
  if constexpr (Operation == kCalculateSubtract) return static_cast<uint8_t>(std::max(a - b, 0));
  if constexpr (Operation == kCalculateHalfDifference) return static_cast<uint8_t>(std::max((a - b) >> 1, 0));
}

// Outputs at least this large leave the cache before anyone reads them back:
// they are written around it, which spares the processor reading each line in
// before it is overwritten.
constexpr int64_t kWriteAroundCacheBytes = int64_t{1} << 22;

// |a - b| of 32 bytes, as the larger of the two saturating differences (the
// other is 0).
[[gnu::target("avx2")]] inline __m256i AbsoluteDifference32(const uint8_t* a, const uint8_t* b) {
  const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(a));
  const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(b));
  return _mm256_or_si256(_mm256_subs_epu8(x, y), _mm256_subs_epu8(y, x));
}

// Elements from `i` on, 32 a step, stored around the cache; the elements
// before the first aligned output go one at a time. Returns the elements done.
[[gnu::target("avx2")]] int64_t AbsoluteDifferencesAroundCache(const uint8_t* a, const uint8_t* b, uint8_t* out,
                                                               int64_t i, int64_t count) {
  constexpr int64_t kBytes = 32;
  for (; i < count && reinterpret_cast<uintptr_t>(out + i) % kBytes != 0; ++i) {
    out[i] = Combine<kCalculateAbsoluteDifference>(a[i], b[i]);
  }
  for (; i + kBytes <= count; i += kBytes) {
    _mm256_stream_si256(reinterpret_cast<__m256i*>(out + i), AbsoluteDifference32(a + i, b + i));
  }
  _mm_sfence();  // the stores are seen before anyone reads the result
  return i;
}

// |a - b| of 32 bytes a step (then 16). Returns the elements done.
[[gnu::target("avx2")]] int64_t AbsoluteDifferencesWide(const uint8_t* a, const uint8_t* b, uint8_t* out,
                                                        int64_t count) {
  constexpr int64_t kBytes = 32;
  constexpr int64_t kHalf = 16;
  int64_t i = count >= kWriteAroundCacheBytes ? AbsoluteDifferencesAroundCache(a, b, out, 0, count) : 0;
  for (; i + kBytes <= count; i += kBytes) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + i), AbsoluteDifference32(a + i, b + i));
  }
  if (i + kHalf <= count) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + i));
    const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i), _mm_or_si128(_mm_subs_epu8(x, y), _mm_subs_epu8(y, x)));
    i += kHalf;
  }
  return i;
}

template <int32_t Operation>
int Run(IpiSystem* sys, IpiObject* first, IpiObject* second, IpiObject* destination) {
  // Division by 0 leaves its element as it was: every other operation sets them all.
  const FrameImage result{.object = destination, .writes_whole_rows = Operation != kCalculateDivide};
  return RunFrame(sys, BandWalk::kWalk, {FrameImage{first}, FrameImage{second}}, {result},
                  [](const FrameRow& row) {
                    const uint8_t* __restrict a = row.source(0).data;
                    const uint8_t* __restrict b = row.source(1).data;
                    uint8_t* __restrict out = row.destination(0).data;
                    const int64_t count = row.count;
                    if constexpr (Operation == kCalculateDivide) {
                      // Division by 0 is no error: that element keeps its value.
                      for (int64_t i = 0; i < count; ++i) {
                        if (b[i] != 0 && row.gate.open(i)) out[i] = Combine<Operation>(a[i], b[i]);
                      }
                    } else if (row.gate.none()) {
                      int64_t i = 0;
                      if constexpr (Operation == kCalculateAbsoluteDifference) {
                        if (IpiHasWideByteShuffle()) i = AbsoluteDifferencesWide(a, b, out, count);
                      }
                      for (; i < count; ++i) out[i] = Combine<Operation>(a[i], b[i]);
                    } else {
                      const uint8_t* open = row.gate.flags();
                      for (int64_t i = 0; i < count; ++i) {
                        if (open[i] != 0) out[i] = Combine<Operation>(a[i], b[i]);
                      }
                    }
                  },
                  RowJoining::kElementwise);
}

}  // namespace

int IpiCalculate(IpiSystem* sys, IpiObject* first, IpiObject* second, IpiObject* destination, int32_t operation) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  // The second source is read as bytes like the first, so it must hold bytes:
  // narrower or wider data would be misread or read past.
  IPI_RETURN_IF_ERROR(RequireByteImages(sys, first, destination));
  IPI_RETURN_IF_ERROR(RequireDataType(sys, second, kDataTypeNonnegative));
  IPI_RETURN_IF_ERROR(RequireStoredBits(sys, second, kByteBits));
  switch (operation) {
    case kCalculateAbsoluteDifference: return Run<kCalculateAbsoluteDifference>(sys, first, second, destination);
    case kCalculateAdd: return Run<kCalculateAdd>(sys, first, second, destination);
    case kCalculateAverage: return Run<kCalculateAverage>(sys, first, second, destination);
    case kCalculateDivide: return Run<kCalculateDivide>(sys, first, second, destination);
    case kCalculateAnd: return Run<kCalculateAnd>(sys, first, second, destination);
    case kCalculateNand: return Run<kCalculateNand>(sys, first, second, destination);
    case kCalculateNor: return Run<kCalculateNor>(sys, first, second, destination);
    case kCalculateOr: return Run<kCalculateOr>(sys, first, second, destination);
    case kCalculateXor: return Run<kCalculateXor>(sys, first, second, destination);
    case kCalculateMaximum: return Run<kCalculateMaximum>(sys, first, second, destination);
    case kCalculateMinimum: return Run<kCalculateMinimum>(sys, first, second, destination);
    case kCalculateMultiply: return Run<kCalculateMultiply>(sys, first, second, destination);
    case kCalculateSubtract: return Run<kCalculateSubtract>(sys, first, second, destination);
    case kCalculateHalfDifference: return Run<kCalculateHalfDifference>(sys, first, second, destination);
    default: return kIpiNoError;  // an unknown operation leaves the destination as it was
  }
}
