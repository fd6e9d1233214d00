// Affine and polynomial warps. The column-only parts of both polynomials are
// tabulated once per call, the row-only parts and the y factors of the mixed
// terms once per row; each source plane is read whole with one fetch. A
// position is tested against the source in doubles before it is converted,
// so huge or not-a-number positions are simply outside.
//
// Bilinear sampling of bytes with nothing gating, from planes that lie in
// memory apart from the destination, goes row by row: the positions and
// weights of a row are found once for every plane (four at a time in vector
// registers where the processor has them, with the same double arithmetic),
// and the elements whose 2 x 2 neighbourhood lies inside the source are
// blended in a loop without tests; the rest take the element-wise road.
#include "core/operators/geometry/warps.h"

#include <immintrin.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>
#include <vector>

#include "core/byte_shuffle.h"
#include "core/codes.h"
#include "core/operators/geometry/geometry_codes.h"
#include "core/operators/geometry/geometry_support.h"
#include "core/operators/operator_frame.h"
#include "core/status.h"
#include "core/streams/accessor.h"
#include "core/streams/stream.h"

namespace {

constexpr int32_t kWeightScale = 256;     // one axis's full weight
constexpr int32_t kHalfProduct = 32768;   // half of a full weight product
constexpr int kProductShift = 16;
constexpr double kSnapToZero = 1e-15;     // sine or cosine this close to 0 is 0

enum class Sampling { kNearest, kBilinear };

bool AnySet(const double a[kWarpTerms], const double b[kWarpTerms], int first, int last) {
  for (int i = first; i <= last; ++i) {
    if (a[i] != 0.0 || b[i] != 0.0) return true;
  }
  return false;
}

// One polynomial evaluated over a row: value = column[x] + row + x k1 + x^2 k2 + x^3 k3.
struct RowPolynomial {
  double row = 0.0;
  double k1 = 0.0, k2 = 0.0, k3 = 0.0;  // y factors of the mixed terms

  template <int kTerms>
  void Prepare(const double c[kWarpTerms], double y) {
    const double y2 = y * y;
    const double y3 = y2 * y;
    row = c[0] + c[2] * y;
    if constexpr (kTerms >= 10) {
      row += c[5] * y2 + c[9] * y3;
      k1 = c[4] * y + c[8] * y2;
      k2 = c[7] * y;
    }
    if constexpr (kTerms == 16) {
      k1 += c[12] * y3;
      k2 += c[11] * y2 + c[13] * y3;
      k3 = c[10] * y + c[14] * y2 + c[15] * y3;
    }
  }
  template <int kTerms>
  double At(double column_part, double x) const {
    if constexpr (kTerms == 3) {
      return column_part + row;
    } else {
      return column_part + row + x * (k1 + x * (k2 + x * k3));
    }
  }
};

// The bilinear blend of the 2 x 2 bytes from `at` (rows `down` apart,
// columns `right` apart), weights of the second column and row in 1/256.
inline uint8_t Blend(const uint8_t* at, int64_t right, int64_t down, int32_t wx1, int32_t wy1) {
  const int32_t wx0 = kWeightScale - wx1;
  const int32_t wy0 = kWeightScale - wy1;
  const int32_t top = at[0] * wx0 + at[right] * wx1;
  const int32_t bottom = at[down] * wx0 + at[down + right] * wx1;
  return static_cast<uint8_t>((top * wy0 + bottom * wy1 + kHalfProduct) >> kProductShift);
}

// Weights in 1/256: w1 = round(f x 256) for the fraction f of a position
// above 0, so a flat area stays flat.
inline int32_t SecondWeight(double position, int64_t first) {
  return position > 0.0 ? static_cast<int32_t>((position - static_cast<double>(first)) * kWeightScale + 0.5) : 0;
}

// The positions of one destination row: which columns have their whole
// 2 x 2 neighbourhood inside the source (position above 0 and below the last
// column and row), and for those the neighbourhood's first column and row and
// the weights of its second column and row.
struct RowPositions {
  std::vector<int32_t> column;
  std::vector<int32_t> row;
  std::vector<int32_t> wx;
  std::vector<int32_t> wy;
  std::vector<uint8_t> inside;
  std::vector<std::pair<int64_t, int64_t>> runs;  // [from, to) of inside columns
};

struct SourceShape {
  int64_t width;  // elements of a row
  int64_t height;
  double last_column;
  double last_row;
};

// Columns [from, count) of a row, one at a time.
template <int kTerms>
void FindPositions(const double* column_a, const double* column_b, const RowPolynomial& pa, const RowPolynomial& pb,
                   int64_t from, int64_t count, const SourceShape& shape, RowPositions& out) {
  for (int64_t x = from; x < count; ++x) {
    const double xd = static_cast<double>(x);
    const double c = pa.At<kTerms>(column_a[x], xd);
    const double r = pb.At<kTerms>(column_b[x], xd);
    const bool inside = c > 0.0 && r > 0.0 && c < shape.last_column && r < shape.last_row;
    out.inside[static_cast<size_t>(x)] = inside ? 1 : 0;
    if (!inside) continue;
    const auto col0 = static_cast<int32_t>(c);
    const auto row0 = static_cast<int32_t>(r);
    out.column[static_cast<size_t>(x)] = col0;
    out.row[static_cast<size_t>(x)] = row0;
    out.wx[static_cast<size_t>(x)] = SecondWeight(c, col0);
    out.wy[static_cast<size_t>(x)] = SecondWeight(r, row0);
  }
}

// The same for an affine row, four columns a step in 256-bit vectors: the
// same sums, tests, truncations and products of doubles (a lane outside
// holds what its conversion gave, unused). Returns the columns done.
[[gnu::target("avx2")]] int64_t FindAffinePositionsWide(const double* column_a, const double* column_b,
                                                        double row_a, double row_b, int64_t count,
                                                        const SourceShape& shape, RowPositions& out) {
  constexpr int64_t kLanes = 4;
  const __m256d add_a = _mm256_set1_pd(row_a);
  const __m256d add_b = _mm256_set1_pd(row_b);
  const __m256d zero = _mm256_setzero_pd();
  const __m256d last_column = _mm256_set1_pd(shape.last_column);
  const __m256d last_row = _mm256_set1_pd(shape.last_row);
  const __m256d scale = _mm256_set1_pd(kWeightScale);
  const __m256d half = _mm256_set1_pd(0.5);
  int64_t x = 0;
  for (; x + kLanes <= count; x += kLanes) {
    const __m256d c = _mm256_add_pd(_mm256_loadu_pd(column_a + x), add_a);
    const __m256d r = _mm256_add_pd(_mm256_loadu_pd(column_b + x), add_b);
    const __m256d inside =
        _mm256_and_pd(_mm256_and_pd(_mm256_cmp_pd(c, zero, _CMP_GT_OQ), _mm256_cmp_pd(r, zero, _CMP_GT_OQ)),
                      _mm256_and_pd(_mm256_cmp_pd(c, last_column, _CMP_LT_OQ), _mm256_cmp_pd(r, last_row, _CMP_LT_OQ)));
    const int mask = _mm256_movemask_pd(inside);
    const __m128i col0 = _mm256_cvttpd_epi32(c);
    const __m128i row0 = _mm256_cvttpd_epi32(r);
    const __m256d fx = _mm256_sub_pd(c, _mm256_cvtepi32_pd(col0));
    const __m256d fy = _mm256_sub_pd(r, _mm256_cvtepi32_pd(row0));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.column.data() + x), col0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.row.data() + x), row0);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.wx.data() + x),
                     _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(fx, scale), half)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out.wy.data() + x),
                     _mm256_cvttpd_epi32(_mm256_add_pd(_mm256_mul_pd(fy, scale), half)));
    // The four lanes' flags as four bytes, lane 0 first.
    uint8_t flags[kLanes];
    for (int64_t k = 0; k < kLanes; ++k) flags[k] = static_cast<uint8_t>((mask >> k) & 1);
    std::memcpy(out.inside.data() + x, flags, sizeof(flags));
  }
  return x;
}

// A run of columns whose neighbourhoods lie inside, from its first column.
struct InsideRun {
  const int32_t* column;
  const int32_t* row;
  const int32_t* wx;
  const int32_t* wy;
};

// Blends `count` columns of a run, with no test.
void BlendInside(const uint8_t* plane, int64_t sx, const InsideRun& run, int64_t count, uint8_t* d) {
  for (int64_t i = 0; i < count; ++i) {
    d[i] = Blend(plane + int64_t{run.row[i]} * sx + run.column[i], 1, sx, run.wx[i], run.wy[i]);
  }
}

[[gnu::target("avx2")]] inline __m256i LoadToBothHalves(const uint8_t* at) {
  return _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)));
}

// The same eight columns a step. A step's neighbourhoods mostly lie within
// 16 columns of two or three neighbouring rows: those 16 bytes of each row
// are loaded once and each neighbourhood's pairs picked out with byte
// shuffles. Otherwise (or where the three rows would reach past the plane's
// end) each neighbourhood's top pair is gathered as the four bytes from its
// first element and its bottom pair as the four bytes ending one past the
// element below; neither reaches outside the plane, as the neighbourhood's
// column and row are below the last, and a source with an inside column is
// at least two wide. Pairs go to 16-bit lanes for a multiply-add with the
// column weights, the two rows are weighed in 32-bit products. Returns the
// columns done.
[[gnu::target("avx2")]] int64_t BlendInsideWide(const uint8_t* plane, const SourceShape& shape, const InsideRun& run,
                                                int64_t count, uint8_t* d) {
  constexpr int64_t kLanes = 8;
  constexpr int32_t kSpan = 14;  // largest column offset within the 16 bytes loaded
  const int64_t sx = shape.width;
  const int64_t plane_bytes = sx * shape.height;
  const __m256i top_pair = _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1,  //
                                            0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1);
  const __m256i bottom_pair = _mm256_setr_epi8(2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1,  //
                                               2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1);
  // Byte offset o to the shuffle picking bytes o and o + 1 into 16-bit lanes.
  const __m256i pick = _mm256_set1_epi32(0x80018000);
  const __m256i span = _mm256_set1_epi32(kSpan);
  const __m256i scale = _mm256_set1_epi32(kWeightScale);
  const __m256i half = _mm256_set1_epi32(kHalfProduct);
  const __m256i width = _mm256_set1_epi32(static_cast<int32_t>(sx));
  const __m256i below = _mm256_set1_epi32(static_cast<int32_t>(sx - 2));
  const auto* words = reinterpret_cast<const int*>(plane);
  int64_t i = 0;
  for (; i + kLanes <= count; i += kLanes) {
    const __m256i column = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.column + i));
    const __m256i row = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.row + i));
    const __m256i x1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.wx + i));
    const __m256i y1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(run.wy + i));
    const __m256i x_weights = _mm256_or_si256(_mm256_sub_epi32(scale, x1), _mm256_slli_epi32(x1, 16));
    // The step's first row and column, from its ends.
    const int32_t r = std::min(run.row[i], run.row[i + kLanes - 1]);
    const int32_t c = std::min(run.column[i], run.column[i + kLanes - 1]);
    const __m256i offset = _mm256_sub_epi32(column, _mm256_set1_epi32(c));
    const __m256i second_row = _mm256_cmpeq_epi32(row, _mm256_set1_epi32(r + 1));
    const __m256i near = _mm256_and_si256(_mm256_or_si256(_mm256_cmpeq_epi32(row, _mm256_set1_epi32(r)), second_row),
                                          _mm256_cmpeq_epi32(_mm256_min_epu32(offset, span), offset));
    __m256i top;
    __m256i bottom;
    if (_mm256_movemask_epi8(near) == -1 && (int64_t{r} + 2) * sx + c + 16 <= plane_bytes) {
      const uint8_t* at = plane + int64_t{r} * sx + c;
      const __m256i picks = _mm256_add_epi32(_mm256_add_epi32(offset, _mm256_slli_epi32(offset, 16)), pick);
      const __m256i row0 = _mm256_shuffle_epi8(LoadToBothHalves(at), picks);
      const __m256i row1 = _mm256_shuffle_epi8(LoadToBothHalves(at + sx), picks);
      const __m256i row2 = _mm256_shuffle_epi8(LoadToBothHalves(at + 2 * sx), picks);
      top = _mm256_blendv_epi8(row0, row1, second_row);
      bottom = _mm256_blendv_epi8(row1, row2, second_row);
    } else {
      const __m256i first = _mm256_add_epi32(_mm256_mullo_epi32(row, width), column);
      top = _mm256_shuffle_epi8(_mm256_i32gather_epi32(words, first, 1), top_pair);
      bottom = _mm256_shuffle_epi8(_mm256_i32gather_epi32(words, _mm256_add_epi32(first, below), 1), bottom_pair);
    }
    const __m256i upper = _mm256_madd_epi16(top, x_weights);
    const __m256i lower = _mm256_madd_epi16(bottom, x_weights);
    const __m256i sum = _mm256_add_epi32(_mm256_mullo_epi32(upper, _mm256_sub_epi32(scale, y1)),
                                         _mm256_mullo_epi32(lower, y1));
    const __m256i values = _mm256_srli_epi32(_mm256_add_epi32(sum, half), kProductShift);
    // Eight values below 256 to eight bytes: 32 to 16 bits, then 16 to 8.
    const __m128i packed = _mm_packus_epi32(_mm256_castsi256_si128(values), _mm256_extracti128_si256(values, 1));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(packed, packed));
  }
  return i;
}

template <Sampling S, int kTerms>
class WarpRun {
 public:
  WarpRun(IpiSystem* sys, const IpiAccessor& in, const IpiAccessor& out, const double* a, const double* b)
      : sys_(sys), in_(in), out_(out), a_(a), b_(b) {}

  int Run() {
    sx_ = in_.dimension[kDimX];
    sy_ = in_.dimension[kDimY];
    dx_ = out_.dimension[kDimX];
    dy_ = out_.dimension[kDimY];
    if (sx_ == 0 || sy_ == 0 || dx_ == 0) return kIpiNoError;
    is_bits_ = in_.data_type == kDataTypeBoolean;
    column_a_.resize(static_cast<size_t>(dx_));
    column_b_.resize(static_cast<size_t>(dx_));
    for (int64_t x = 0; x < dx_; ++x) {
      const double xd = static_cast<double>(x);
      double pa = xd * a_[1];
      double pb = xd * b_[1];
      if constexpr (kTerms >= 10) {
        pa += xd * xd * a_[3] + xd * xd * xd * a_[6];
        pb += xd * xd * b_[3] + xd * xd * xd * b_[6];
      }
      column_a_[static_cast<size_t>(x)] = pa;
      column_b_[static_cast<size_t>(x)] = pb;
    }
    if (in_.has_roi()) source_flags_.resize(static_cast<size_t>(sx_ * sy_));
    if (out_.has_roi()) destination_flags_.resize(static_cast<size_t>(dx_));
    if (SharesPositions()) return RowsOfAllPlanes();
    return geometry::ForEachSharedPlane(in_, out_, [this](int64_t from, int64_t to) { return Plane(from, to); });
  }

 private:
  // Row by row for every plane: bilinear bytes with no gate, every source
  // plane in memory (so all stay valid at once) and none of it in reach of
  // the destination.
  bool SharesPositions() const {
    if (S != Sampling::kBilinear || is_bits_ || in_.has_roi() || out_.has_roi()) return false;
    if (IpiStreamsShareBytes(*in_.stream, *out_.stream)) return false;
    const int64_t plane_elements = sx_ * sy_;
    return IpiRowsLieInPlace(*in_.stream, 0, static_cast<int64_t>(in_.stream->total_elements / plane_elements));
  }

  int RowsOfAllPlanes() {
    std::vector<std::pair<const uint8_t*, int64_t>> planes;  // source plane, destination plane element
    IPI_RETURN_IF_ERROR(geometry::ForEachSharedPlane(in_, out_, [&](int64_t from, int64_t to) -> int {
      const uint8_t* plane = IpiGetInputRow(sys_, in_.stream, from);
      if (plane == nullptr) return IpiGetLastError(sys_);
      planes.emplace_back(plane, to);
      return kIpiNoError;
    }));
    if (planes.empty()) return kIpiNoError;
    const size_t n = static_cast<size_t>(dx_);
    positions_.column.resize(n);
    positions_.row.resize(n);
    positions_.wx.resize(n);
    positions_.wy.resize(n);
    positions_.inside.resize(n);
    const SourceShape shape{sx_, sy_, static_cast<double>(sx_ - 1), static_cast<double>(sy_ - 1)};
    for (int64_t y = 0; y < dy_; ++y) {
      RowPolynomial pa, pb;
      pa.Prepare<kTerms>(a_, static_cast<double>(y));
      pb.Prepare<kTerms>(b_, static_cast<double>(y));
      FindRowPositions(pa, pb, shape);
      for (const auto& [plane, to] : planes) {
        const int64_t destination_element = to + y * dx_;
        uint8_t* d = IpiGetOutputRow(sys_, out_.stream, destination_element);
        if (d == nullptr) return IpiGetLastError(sys_);
        SampleSharedRow(plane, shape, pa, pb, d);
        IPI_RETURN_IF_ERROR(IpiPutOutputRow(sys_, out_.stream, destination_element));
      }
    }
    return kIpiNoError;
  }

  void FindRowPositions(const RowPolynomial& pa, const RowPolynomial& pb, const SourceShape& shape) {
    int64_t done = 0;
    if constexpr (kTerms == 3) {
      if (IpiHasWideByteShuffle()) {
        done = FindAffinePositionsWide(column_a_.data(), column_b_.data(), pa.row, pb.row, dx_, shape, positions_);
      }
    }
    FindPositions<kTerms>(column_a_.data(), column_b_.data(), pa, pb, done, dx_, shape, positions_);
    positions_.runs.clear();
    const uint8_t* inside = positions_.inside.data();
    const uint8_t* end = inside + dx_;
    for (const uint8_t* at = inside; at < end;) {
      const auto* from = static_cast<const uint8_t*>(std::memchr(at, 1, static_cast<size_t>(end - at)));
      if (from == nullptr) break;
      const auto* to = static_cast<const uint8_t*>(std::memchr(from, 0, static_cast<size_t>(end - from)));
      if (to == nullptr) to = end;
      positions_.runs.emplace_back(from - inside, to - inside);
      at = to;
    }
  }

  // One destination row of one plane: the inside runs blended, the columns
  // between them one by one as SampleRow takes them.
  void SampleSharedRow(const uint8_t* plane, const SourceShape& shape, const RowPolynomial& pa,
                       const RowPolynomial& pb, uint8_t* d) const {
    int64_t x = 0;
    const bool wide = IpiHasWideByteShuffle();
    for (const auto& [from, to] : positions_.runs) {
      SampleColumns(plane, pa, pb, x, from, d);
      const auto at = static_cast<size_t>(from);
      InsideRun run{&positions_.column[at], &positions_.row[at], &positions_.wx[at], &positions_.wy[at]};
      const int64_t done = wide ? BlendInsideWide(plane, shape, run, to - from, d + from) : 0;
      run = {run.column + done, run.row + done, run.wx + done, run.wy + done};
      BlendInside(plane, sx_, run, to - from - done, d + from + done);
      x = to;
    }
    SampleColumns(plane, pa, pb, x, dx_, d);
  }

  void SampleColumns(const uint8_t* plane, const RowPolynomial& pa, const RowPolynomial& pb, int64_t from,
                     int64_t to, uint8_t* d) const {
    const double width = static_cast<double>(sx_);
    const double height = static_cast<double>(sy_);
    for (int64_t x = from; x < to; ++x) {
      const double xd = static_cast<double>(x);
      const double c = pa.At<kTerms>(column_a_[static_cast<size_t>(x)], xd);
      const double r = pb.At<kTerms>(column_b_[static_cast<size_t>(x)], xd);
      if (!(c > -1.0 && c < width && r > -1.0 && r < height)) continue;
      d[x] = BlendAt(plane, c, r);
    }
  }

  // The bilinear byte at a position inside the source (-1 < c < width, -1 < r
  // < height): the last column and row stand in for the ones past them.
  uint8_t BlendAt(const uint8_t* plane, double c, double r) const {
    const auto col0 = static_cast<int64_t>(c);
    const auto row0 = static_cast<int64_t>(r);
    const int64_t right = col0 < sx_ - 1 ? 1 : 0;
    const int64_t down = row0 < sy_ - 1 ? sx_ : 0;
    return Blend(plane + row0 * sx_ + col0, right, down, SecondWeight(c, col0), SecondWeight(r, row0));
  }

  int Plane(int64_t from, int64_t to) {
    // The source stream spans a whole plane per row: one read.
    const uint8_t* plane = IpiGetInputRow(sys_, in_.stream, from);
    if (plane == nullptr) return IpiGetLastError(sys_);
    const int64_t plane_bit = is_bits_ ? geometry::BitInByte(from) : 0;
    if (in_.has_roi()) {
      for (int64_t r = 0; r < sy_; ++r) {
        IPI_RETURN_IF_ERROR(ReadRegionFlags(sys_, in_, from + r * sx_, sx_, source_flags_.data() + r * sx_));
      }
    }
    for (int64_t y = 0; y < dy_; ++y) {
      RowPolynomial pa, pb;
      pa.Prepare<kTerms>(a_, static_cast<double>(y));
      pb.Prepare<kTerms>(b_, static_cast<double>(y));
      const int64_t destination_element = to + y * dx_;
      uint8_t* d = IpiGetOutputRow(sys_, out_.stream, destination_element);
      if (d == nullptr) return IpiGetLastError(sys_);
      if (out_.has_roi()) {
        IPI_RETURN_IF_ERROR(ReadRegionFlags(sys_, out_, destination_element, dx_, destination_flags_.data()));
      }
      const int64_t d_bit = is_bits_ ? geometry::BitInByte(destination_element) : 0;
      const bool gated = in_.has_roi() || out_.has_roi();
      if (is_bits_) {
        gated ? SampleRow<true, true>(plane, plane_bit, d, d_bit, pa, pb)
              : SampleRow<true, false>(plane, plane_bit, d, d_bit, pa, pb);
      } else {
        gated ? SampleRow<false, true>(plane, 0, d, 0, pa, pb) : SampleRow<false, false>(plane, 0, d, 0, pa, pb);
      }
      IPI_RETURN_IF_ERROR(IpiPutOutputRow(sys_, out_.stream, destination_element));
    }
    return kIpiNoError;
  }

  // One destination row. Everything the loop reads is held in locals: the
  // row is written through a byte pointer, which may alias any member.
  template <bool kBits, bool kGated>
  void SampleRow(const uint8_t* plane, int64_t plane_bit, uint8_t* d, int64_t d_bit, const RowPolynomial& pa,
                 const RowPolynomial& pb) const {
    const IpiAccessor& in = in_;
    const IpiAccessor& out = out_;
    const int64_t sx = sx_;
    const int64_t dx = dx_;
    const int64_t last_column = sx_ - 1;
    const int64_t last_row = sy_ - 1;
    const double width = static_cast<double>(sx_);
    const double height = static_cast<double>(sy_);
    const double* column_a = column_a_.data();
    const double* column_b = column_b_.data();
    const uint8_t* source_flags = source_flags_.data();
    const uint8_t* destination_flags = destination_flags_.data();
    const bool source_gates = in_.has_roi();
    const bool destination_gates = out_.has_roi();
    for (int64_t x = 0; x < dx; ++x) {
      const double xd = static_cast<double>(x);
      const double c = pa.At<kTerms>(column_a[x], xd);
      const double r = pb.At<kTerms>(column_b[x], xd);
      // trunc lands inside 0..extent - 1 exactly when -1 < value < extent;
      // NaN fails both tests.
      if (!(c > -1.0 && c < width && r > -1.0 && r < height)) continue;
      const int64_t col0 = static_cast<int64_t>(c);
      const int64_t row0 = static_cast<int64_t>(r);
      if constexpr (kGated) {
        if (source_gates && source_flags[row0 * sx + col0] == 0) continue;
        if (destination_gates && destination_flags[x] == 0) continue;
      }
      if constexpr (S == Sampling::kNearest) {
        const int64_t e = row0 * sx + col0;
        if constexpr (kBits) {
          IpiSetBit(out, d, d_bit + x, IpiTestBit(in, plane, plane_bit + e));
        } else {
          d[x] = plane[e];
        }
      } else {
        const int32_t wx1 = SecondWeight(c, col0);
        const int32_t wy1 = SecondWeight(r, row0);
        const int32_t wx0 = kWeightScale - wx1;
        const int32_t wy0 = kWeightScale - wy1;
        const int64_t e00 = row0 * sx + col0;
        const int64_t right = col0 < last_column ? 1 : 0;
        const int64_t down = row0 < last_row ? sx : 0;
        const int64_t e01 = e00 + right;
        const int64_t e10 = e00 + down, e11 = e01 + down;
        if constexpr (!kBits) {
          d[x] = Blend(plane + e00, right, down, wx1, wy1);
        } else {
          int32_t ones = 0;
          if (IpiTestBit(in, plane, plane_bit + e00)) ones += wx0 * wy0;
          if (IpiTestBit(in, plane, plane_bit + e10)) ones += wx0 * wy1;
          if (IpiTestBit(in, plane, plane_bit + e01)) ones += wx1 * wy0;
          if (IpiTestBit(in, plane, plane_bit + e11)) ones += wx1 * wy1;
          IpiSetBit(out, d, d_bit + x, ones >= kHalfProduct);
        }
      }
    }
  }

  IpiSystem* sys_;
  const IpiAccessor& in_;
  const IpiAccessor& out_;
  const double* a_;
  const double* b_;
  int64_t sx_ = 0, sy_ = 0, dx_ = 0, dy_ = 0;
  bool is_bits_ = false;
  std::vector<double> column_a_, column_b_;
  std::vector<uint8_t> source_flags_, destination_flags_;
  RowPositions positions_;
};

template <Sampling S, int kTerms>
int RunWarp(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double* a, const double* b) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  IPI_RETURN_IF_ERROR(geometry::RequireGeometryTypes(sys, source, destination));
  const int32_t sy = source->fields.dimension[kDimY];
  if (sy == 0) return kIpiNoError;  // no source row: nothing to take
  ScopedAccessor in;
  ScopedAccessor out;
  int status = OpenGeometryAccessor(sys, source, AccessMode::kRead, -sy, in);
  if (status == 0) status = OpenGeometryAccessor(sys, destination, AccessMode::kWrite, 1, out);
  if (status == 0) status = WarpRun<S, kTerms>(sys, *in, *out, a, b).Run();
  return geometry::CloseImages(sys, status, out, in);
}

}  // namespace

int IpiWarpNearestAffine(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double a[kWarpTerms],
                         const double b[kWarpTerms]) {
  return RunWarp<Sampling::kNearest, 3>(sys, source, destination, a, b);
}
int IpiWarpNearestCubic(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double a[kWarpTerms],
                        const double b[kWarpTerms]) {
  return RunWarp<Sampling::kNearest, 10>(sys, source, destination, a, b);
}
int IpiWarpNearestBicubic(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double a[kWarpTerms],
                          const double b[kWarpTerms]) {
  return RunWarp<Sampling::kNearest, 16>(sys, source, destination, a, b);
}
int IpiWarpBilinearAffine(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double a[kWarpTerms],
                          const double b[kWarpTerms]) {
  return RunWarp<Sampling::kBilinear, 3>(sys, source, destination, a, b);
}
int IpiWarpBilinearCubic(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double a[kWarpTerms],
                         const double b[kWarpTerms]) {
  return RunWarp<Sampling::kBilinear, 10>(sys, source, destination, a, b);
}
int IpiWarpBilinearBicubic(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double a[kWarpTerms],
                           const double b[kWarpTerms]) {
  return RunWarp<Sampling::kBilinear, 16>(sys, source, destination, a, b);
}

int IpiWarpNearest(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double a[kWarpTerms],
                   const double b[kWarpTerms]) {
  if (AnySet(a, b, 10, 15)) return IpiWarpNearestBicubic(sys, source, destination, a, b);
  // Terms 3-5 (x^2, xy, y^2) need the 10-term evaluation as much as 6-9.
  if (AnySet(a, b, 3, 9)) return IpiWarpNearestCubic(sys, source, destination, a, b);
  return IpiWarpNearestAffine(sys, source, destination, a, b);
}

int IpiWarpBilinear(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double a[kWarpTerms],
                    const double b[kWarpTerms]) {
  if (AnySet(a, b, 10, 15)) return IpiWarpBilinearBicubic(sys, source, destination, a, b);
  if (AnySet(a, b, 3, 9)) return IpiWarpBilinearCubic(sys, source, destination, a, b);
  return IpiWarpBilinearAffine(sys, source, destination, a, b);
}

int IpiWarpAffine(IpiSystem* sys, IpiObject* source, IpiObject* destination, const double a[kWarpTerms],
                  const double b[kWarpTerms]) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  if (a == nullptr || b == nullptr) return IpiRefuse(sys, kIpiOutOfRange);
  switch (IpiSystemValue(sys, IpiSystemAttribute::kInterpolation)) {
    case kInterpolationNearest: return IpiWarpNearest(sys, source, destination, a, b);
    case kInterpolationBilinear: return IpiWarpBilinear(sys, source, destination, a, b);
    default: return IpiRefuse(sys, kIpiNonPermissibleOption);
  }
}

int IpiRotateByAngle(IpiSystem* sys, IpiObject* source, IpiObject* destination, int32_t cx, int32_t cy,
                     double angle) {
  double c = std::cos(angle);
  double s = std::sin(angle);
  // cos(pi / 2) comes out near 6e-17, not 0: left so, it would move columns
  // that land exactly on an element across its edge.
  if (std::fabs(c) < kSnapToZero) {
    c = 0.0;
    s = std::copysign(1.0, s);
  } else if (std::fabs(s) < kSnapToZero) {
    s = 0.0;
    c = std::copysign(1.0, c);
  }
  const double x0 = cx;
  const double y0 = cy;
  double a[kWarpTerms] = {};
  double b[kWarpTerms] = {};
  a[0] = x0 - x0 * c + y0 * s;
  a[1] = c;
  a[2] = -s;
  b[0] = y0 - x0 * s - y0 * c;
  b[1] = s;
  b[2] = c;
  return IpiWarpAffine(sys, source, destination, a, b);
}
