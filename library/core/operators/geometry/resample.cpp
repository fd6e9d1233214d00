// The resampling front, nearest neighbour and area average. Source columns
// are tabulated once per call and trimmed to those inside the source;
// destination rows and planes whose source lies outside are skipped without
// being read or written.
#include "core/operators/geometry/resample.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <vector>

#include "core/codes.h"
#include "core/objects/tuple.h"
#include "core/operators/geometry/geometry_codes.h"
#include "core/operators/geometry/geometry_support.h"
#include "core/operators/geometry/interpolating_kernels.h"
#include "core/operators/geometry/resample_mapping.h"
#include "core/operators/geometry/resample_rows.h"
#include "core/operators/operator_frame.h"
#include "core/status.h"
#include "core/streams/accessor.h"
#include "core/streams/stream.h"

namespace {

using geometry::AxisMapping;
using geometry::MakeNearestColumns;
using geometry::NearestColumns;
using geometry::ResamplePlan;

// An area average within this much below a half level still rounds up: the
// coverage products are not exact in floating point, and a flat area must
// come out at its own level.
constexpr double kRoundingSlack = 1e-7;
// Area averages over covers of whole elements with at most this area take
// the integer road: sums stay below 2^30, and the levels' distance from a
// rounding step, a multiple of 1 / (2 area), stays above the slack.
constexpr double kMaxWholeArea = 1 << 20;

// --- nearest neighbour ------------------------------------------------------------

int NearestPlanes(IpiSystem* sys, const IpiAccessor& in, const IpiAccessor& out, const IpiResampleWindows& w) {
  const ResamplePlan plan(w, in, out);
  const AxisMapping& my = plan.axis[kDimY];
  const NearestColumns columns = MakeNearestColumns(plan.axis[kDimX]);
  if (columns.source.empty() || my.empty()) return kIpiNoError;
  const int64_t sx = in.dimension[kDimX];
  const int64_t dx = out.dimension[kDimX];
  const bool is_bits = in.data_type == kDataTypeBoolean;
  const int32_t* source_column = columns.source.data();
  const int64_t count = static_cast<int64_t>(columns.source.size());

  // Enlarging, neighbouring destination rows repeat one source row: byte
  // rows are then copied from the last one made.
  const bool repeats_rows = !is_bits && my.ratio() < 1.0;
  std::vector<uint8_t> made(repeats_rows ? static_cast<size_t>(count) : 0);

  return geometry::ForEachMappedPlane(plan, in, out, [&](int64_t from, int64_t to) -> int {
    const uint8_t* s = nullptr;
    int64_t s_bit = 0;
    int64_t held_row = -1;  // the source row `s` holds; its buffer stays valid until the next source fetch
    int64_t made_row = -1;  // the source row `made` was made from, in this plane
    for (int64_t y = my.first(); y <= my.last(); ++y) {
      const int64_t sy = my.Nearest(y);
      if (!my.Inside(sy)) continue;
      if (sy == made_row) {
        const int64_t destination_element = to + y * dx;
        uint8_t* d = IpiGetOutputRow(sys, out.stream, destination_element);
        if (d == nullptr) return IpiGetLastError(sys);
        std::memcpy(d + columns.first, made.data(), static_cast<size_t>(count));
        IPI_RETURN_IF_ERROR(IpiPutOutputRow(sys, out.stream, destination_element));
        continue;
      }
      if (sy != held_row) {
        const int64_t element = from + sy * sx;
        s = IpiGetInputRow(sys, in.stream, element);
        if (s == nullptr) return IpiGetLastError(sys);
        s_bit = is_bits ? geometry::BitInByte(element) : 0;
        held_row = sy;
      }
      const int64_t destination_element = to + y * dx;
      uint8_t* d = IpiGetOutputRow(sys, out.stream, destination_element);
      if (d == nullptr) return IpiGetLastError(sys);
      if (!is_bits) {
        uint8_t* target = d + columns.first;
        geometry::NearestRow(s, columns, 1, target);
        if (repeats_rows) {
          std::memcpy(made.data(), target, static_cast<size_t>(count));
          made_row = sy;
        }
      } else {
        // Only the window's bits change; the bits around it in the same
        // bytes (neighbouring rows included) keep their values.
        const int64_t d_bit = geometry::BitInByte(destination_element) + columns.first;
        for (int64_t k = 0; k < count; ++k) IpiSetBit(out, d, d_bit + k, IpiTestBit(in, s, s_bit + source_column[k]));
      }
      IPI_RETURN_IF_ERROR(IpiPutOutputRow(sys, out.stream, destination_element));
    }
    return kIpiNoError;
  });
}

// --- area average ------------------------------------------------------------------

// The source elements one destination element covers along one axis, with
// the length of the cover on each (elements past the last read the last).
struct Cover {
  int64_t first_entry = 0;  // into the shared entry arrays
  int64_t entries = 0;
};
struct AxisCovers {
  int64_t first = 0;  // destination index of covers[0]
  std::vector<Cover> covers;
  std::vector<int32_t> index;
  std::vector<double> weight;
};

// Edges e(d) = (d - o_d) r + o_s of the destination elements first..last + 1.
// Elements whose left edge lies below 0 or past the end of the source are
// dropped from the ends; an element that starts inside the last source
// element is kept (an enlargement's last rows and columns start there).
AxisCovers MakeCovers(const AxisMapping& m, int64_t destination_offset, int64_t source_offset) {
  AxisCovers axis;
  if (m.empty() || m.source_extent() == 0) return axis;
  const double r = m.ratio();
  const double last_source = static_cast<double>(m.source_extent() - 1);
  auto edge = [&](int64_t d) { return static_cast<double>(d - destination_offset) * r + static_cast<double>(source_offset); };
  int64_t d = m.first();
  while (d <= m.last() && edge(d) < 0.0) ++d;
  int64_t last = m.last();
  while (last >= d && !(edge(last) < static_cast<double>(m.source_extent()))) --last;
  axis.first = d;
  const int64_t final_source = m.source_extent() - 1;
  for (; d <= last; ++d) {
    const double left = edge(d);    // in [0, last source]: safe to truncate
    const double right = edge(d + 1);
    Cover cover;
    cover.first_entry = static_cast<int64_t>(axis.index.size());
    const int64_t g = static_cast<int64_t>(left);
    const int64_t h = right < last_source ? static_cast<int64_t>(right) : final_source;
    for (int64_t k = g; k <= h; ++k) {
      // The last element also stands for every element past it.
      const double length = (k < final_source ? std::min(right, static_cast<double>(k + 1)) : right) -
                            std::max(left, static_cast<double>(k));
      if (length <= 0.0) continue;
      axis.index.push_back(static_cast<int32_t>(k));
      axis.weight.push_back(length);
      ++cover.entries;
    }
    axis.covers.push_back(cover);
  }
  return axis;
}

// Whether every cover takes whole source elements: whole ratios and whole
// offsets, as in halving or thirding a page.
bool HasWholeCovers(const ResamplePlan& plan, const AxisCovers& cx, const AxisCovers& cy) {
  auto whole = [](double v) { return v == std::floor(v); };
  const double area = plan.axis[kDimX].ratio() * plan.axis[kDimY].ratio();
  return whole(plan.axis[kDimX].ratio()) && whole(plan.axis[kDimY].ratio()) && area <= kMaxWholeArea &&
         std::all_of(cx.weight.begin(), cx.weight.end(), whole) &&
         std::all_of(cy.weight.begin(), cy.weight.end(), whole);
}

// Division by a divisor fixed for a whole call, as a multiply and a shift:
// exact for every numerator below 2^32 (the multiplier rounds 2^(32 + l) / d
// up, with 2^l >= d).
class FixedDivisor {
 public:
  explicit FixedDivisor(uint64_t divisor) {
    int l = 0;
    while ((uint64_t{1} << l) < divisor) ++l;
    shift_ = 32 + l;
    multiplier_ = ((uint64_t{1} << shift_) + divisor - 1) / divisor;
  }
  // The multiplier is below 2^33: a numerator below 2^31 keeps the product within 64 bits.
  uint64_t Divide(uint64_t numerator) const { return (numerator * multiplier_) >> shift_; }

 private:
  uint64_t multiplier_ = 0;
  int shift_ = 0;
};

// The leading covers of an axis that each take `ratio` columns of weight 1,
// each cover starting where the one before ended: all but the last few of a
// whole reduction.
int64_t CountRegularCovers(const AxisCovers& axis, int64_t ratio) {
  const int64_t start = axis.index.empty() ? 0 : axis.index[0];
  int64_t i = 0;
  for (; i < static_cast<int64_t>(axis.covers.size()); ++i) {
    const Cover& c = axis.covers[static_cast<size_t>(i)];
    if (c.entries != ratio) break;
    for (int64_t t = 0; t < ratio; ++t) {
      const auto e = static_cast<size_t>(c.first_entry + t);
      if (axis.index[e] != start + i * ratio + t || axis.weight[e] != 1.0) return i;
    }
  }
  return i;
}

// Levels of `count` regular covers of `ratio` columns from the sums at `sums`.
template <typename Level>
void AverageRegularCovers(const uint32_t* sums, int64_t ratio, int64_t count, uint8_t* target, const Level& level) {
  if (ratio == 2) {
    for (int64_t i = 0; i < count; ++i) target[i] = level(sums[2 * i] + sums[2 * i + 1]);
    return;
  }
  for (int64_t i = 0; i < count; ++i) {
    uint32_t sum = 0;
    for (int64_t t = 0; t < ratio; ++t) sum += sums[i * ratio + t];
    target[i] = level(sum);
  }
}

// The area average when every weight is whole: the same levels in integers.
// A level is floor(S / P + 1/2) for the weighted sum S and the cover area P;
// it never lies within the rounding slack of a step, as S / P + 1/2 is a
// multiple of 1 / (2 P), so floating point and integers agree.
int AreaAverageWholePlanes(IpiSystem* sys, const IpiAccessor& in, const IpiAccessor& out, const ResamplePlan& plan,
                           const AxisCovers& cx, const AxisCovers& cy) {
  const int64_t sx = in.dimension[kDimX];
  const int64_t dx = out.dimension[kDimX];
  const auto area = static_cast<uint64_t>(plan.axis[kDimX].ratio() * plan.axis[kDimY].ratio());
  const int64_t low = *std::min_element(cx.index.begin(), cx.index.end());
  const int64_t high = *std::max_element(cx.index.begin(), cx.index.end());
  const int64_t width = high - low + 1;
  std::vector<uint32_t> row_sum(static_cast<size_t>(width));
  std::vector<int32_t> column(cx.index.size());
  std::vector<uint32_t> column_weight(cx.weight.size());
  for (size_t e = 0; e < cx.index.size(); ++e) {
    column[e] = static_cast<int32_t>(cx.index[e] - low);
    column_weight[e] = static_cast<uint32_t>(cx.weight[e]);
  }
  const int64_t count = static_cast<int64_t>(cx.covers.size());
  const auto ratio = static_cast<int64_t>(plan.axis[kDimX].ratio());
  const int64_t regular = CountRegularCovers(cx, ratio);
  const FixedDivisor twice_area(2 * area);
  // Levels of regular covers: a shift when the area is a power of two.
  const int area_shift = std::has_single_bit(area) ? std::countr_zero(2 * area) : 0;
  auto average_regular = [&](const uint32_t* sums, uint8_t* target) {
    if (area_shift != 0) {
      const auto half = static_cast<uint32_t>(area);
      AverageRegularCovers(sums, ratio, regular, target,
                           [=](uint32_t sum) { return static_cast<uint8_t>((2 * sum + half) >> area_shift); });
    } else {
      AverageRegularCovers(sums, ratio, regular, target, [&](uint32_t sum) {
        return static_cast<uint8_t>(twice_area.Divide(2 * uint64_t{sum} + area));
      });
    }
  };

  // Halving: a regular cover is (S + 2) >> 2 of its 2 x 2 elements, what the
  // bilinear halving's row average computes, formed from the two rows directly.
  const bool halves = ratio == 2 && area == 4 && !IpiStreamsShareBytes(*in.stream, *out.stream);
  std::vector<uint8_t> held_top(halves && !IpiRowsStayInPlace(*in.stream) ? static_cast<size_t>(sx) : 0);
  // The destination row of a row pair: its two source rows are read before it
  // is fetched, and kept apart from it (a destination sharing the source's
  // bytes takes the summing road below, which reads before it writes).
  auto halve_row = [&](int64_t from, const Cover& rows, int64_t destination_element) -> int {
    const auto e = static_cast<size_t>(rows.first_entry);
    const uint8_t* top = IpiGetInputRow(sys, in.stream, from + cy.index[e] * sx);
    if (top == nullptr) return IpiGetLastError(sys);
    if (!held_top.empty()) top = static_cast<const uint8_t*>(std::memcpy(held_top.data(), top, held_top.size()));
    const uint8_t* bottom = IpiGetInputRow(sys, in.stream, from + cy.index[e + 1] * sx);
    if (bottom == nullptr) return IpiGetLastError(sys);
    uint8_t* d = IpiGetOutputRow(sys, out.stream, destination_element);
    if (d == nullptr) return IpiGetLastError(sys);
    uint8_t* target = d + cx.first;
    const int64_t start = cx.index.front();
    geometry::AveragePairsRow(top + start, bottom + start, regular, 1, target);
    for (int64_t i = regular; i < count; ++i) {
      const Cover& c = cx.covers[static_cast<size_t>(i)];
      uint64_t sum = 0;
      for (int64_t k = c.first_entry; k < c.first_entry + c.entries; ++k) {
        const auto at = static_cast<size_t>(cx.index[static_cast<size_t>(k)]);
        sum += (uint64_t{top[at]} + bottom[at]) * column_weight[static_cast<size_t>(k)];
      }
      target[i] = static_cast<uint8_t>(std::min<uint64_t>(twice_area.Divide(2 * sum + area), 255));
    }
    return IpiPutOutputRow(sys, out.stream, destination_element);
  };
  // Two rows of weight 1 one after the other.
  auto is_row_pair = [&](const Cover& rows) {
    const auto e = static_cast<size_t>(rows.first_entry);
    return rows.entries == 2 && cy.index[e + 1] == cy.index[e] + 1 && cy.weight[e] == 1.0 && cy.weight[e + 1] == 1.0;
  };

  return geometry::ForEachMappedPlane(plan, in, out, [&](int64_t from, int64_t to) -> int {
    for (size_t j = 0; j < cy.covers.size(); ++j) {
      const Cover& rows = cy.covers[j];
      if (halves && is_row_pair(rows)) {
        IPI_RETURN_IF_ERROR(halve_row(from, rows, to + (cy.first + static_cast<int64_t>(j)) * dx));
        continue;
      }
      if (rows.entries == 0) std::fill(row_sum.begin(), row_sum.end(), 0u);
      for (int64_t e = rows.first_entry; e < rows.first_entry + rows.entries; ++e) {
        const uint8_t* s = IpiGetInputRow(sys, in.stream, from + cy.index[static_cast<size_t>(e)] * sx);
        if (s == nullptr) return IpiGetLastError(sys);
        s += low;
        const auto q = static_cast<uint32_t>(cy.weight[static_cast<size_t>(e)]);
        uint32_t* sum = row_sum.data();
        if (e == rows.first_entry) {
          for (int64_t k = 0; k < width; ++k) sum[k] = s[k] * q;
        } else {
          for (int64_t k = 0; k < width; ++k) sum[k] += s[k] * q;
        }
      }
      const int64_t destination_element = to + (cy.first + static_cast<int64_t>(j)) * dx;
      uint8_t* d = IpiGetOutputRow(sys, out.stream, destination_element);
      if (d == nullptr) return IpiGetLastError(sys);
      uint8_t* target = d + cx.first;
      average_regular(row_sum.data() + (cx.index.front() - low), target);
      for (int64_t i = regular; i < count; ++i) {
        const Cover& c = cx.covers[static_cast<size_t>(i)];
        uint64_t sum = 0;
        for (int64_t e = c.first_entry; e < c.first_entry + c.entries; ++e) {
          sum += uint64_t{row_sum[static_cast<size_t>(column[static_cast<size_t>(e)])]} *
                 column_weight[static_cast<size_t>(e)];
        }
        target[i] = static_cast<uint8_t>(std::min<uint64_t>(twice_area.Divide(2 * sum + area), 255));
      }
      IPI_RETURN_IF_ERROR(IpiPutOutputRow(sys, out.stream, destination_element));
    }
    return kIpiNoError;
  });
}

int AreaAveragePlanes(IpiSystem* sys, const IpiAccessor& in, const IpiAccessor& out, const IpiResampleWindows& w) {
  const ResamplePlan plan(w, in, out);
  const AxisCovers cx = MakeCovers(plan.axis[kDimX], w.destination_offset[kDimX], w.source_offset[kDimX]);
  const AxisCovers cy = MakeCovers(plan.axis[kDimY], w.destination_offset[kDimY], w.source_offset[kDimY]);
  if (cx.covers.empty() || cy.covers.empty()) return kIpiNoError;
  if (HasWholeCovers(plan, cx, cy)) return AreaAverageWholePlanes(sys, in, out, plan, cx, cy);
  const int64_t sx = in.dimension[kDimX];
  const int64_t dx = out.dimension[kDimX];
  const double scale = 1.0 / (plan.axis[kDimX].ratio() * plan.axis[kDimY].ratio());
  // Source columns any cover reads.
  const int64_t low = *std::min_element(cx.index.begin(), cx.index.end());
  const int64_t high = *std::max_element(cx.index.begin(), cx.index.end());
  // The weighted sum of the covered source rows, by source column.
  std::vector<double> row_sum(static_cast<size_t>(high - low + 1));
  const int64_t count = static_cast<int64_t>(cx.covers.size());

  return geometry::ForEachMappedPlane(plan, in, out, [&](int64_t from, int64_t to) -> int {
    for (size_t j = 0; j < cy.covers.size(); ++j) {
      const Cover& rows = cy.covers[j];
      std::fill(row_sum.begin(), row_sum.end(), 0.0);
      for (int64_t e = rows.first_entry; e < rows.first_entry + rows.entries; ++e) {
        const uint8_t* s = IpiGetInputRow(sys, in.stream, from + cy.index[static_cast<size_t>(e)] * sx);
        if (s == nullptr) return IpiGetLastError(sys);
        const double q = cy.weight[static_cast<size_t>(e)];
        for (int64_t k = low; k <= high; ++k) row_sum[static_cast<size_t>(k - low)] += s[k] * q;
      }
      const int64_t destination_element = to + (cy.first + static_cast<int64_t>(j)) * dx;
      uint8_t* d = IpiGetOutputRow(sys, out.stream, destination_element);
      if (d == nullptr) return IpiGetLastError(sys);
      uint8_t* target = d + cx.first;
      for (int64_t i = 0; i < count; ++i) {
        const Cover& c = cx.covers[static_cast<size_t>(i)];
        double sum = 0.0;
        for (int64_t e = c.first_entry; e < c.first_entry + c.entries; ++e) {
          sum += row_sum[static_cast<size_t>(cx.index[static_cast<size_t>(e)] - low)] * cx.weight[static_cast<size_t>(e)];
        }
        const double level = std::floor(sum * scale + 0.5 + kRoundingSlack);
        target[i] = static_cast<uint8_t>(std::clamp(level, 0.0, 255.0));
      }
      IPI_RETURN_IF_ERROR(IpiPutOutputRow(sys, out.stream, destination_element));
    }
    return kIpiNoError;
  });
}

using ResampleKernel = int (*)(IpiSystem*, IpiObject*, IpiObject*, const IpiResampleWindows&);

ResampleKernel KernelFor(int32_t interpolation) {
  switch (interpolation) {
    case kInterpolationNearest: return IpiResampleNearest;
    case kInterpolationBilinear: return IpiResampleBilinear;
    case kInterpolationBSpline: return IpiResampleBSpline;
    case kInterpolationCubicConvolution: return IpiResampleCubicConvolution;
    case kInterpolationAreaAverage: return IpiResampleAreaAverage;
    default: return nullptr;
  }
}

}  // namespace

namespace geometry {

int CheckResampleWindows(IpiSystem* sys, const IpiResampleWindows& w) {
  for (int k = 0; k < 5; ++k) {
    if (w.source_size[k] < 1 || w.destination_size[k] < 1) return IpiRefuse(sys, kIpiOutOfRange);
  }
  return kIpiNoError;
}

int OpenResampleImages(IpiSystem* sys, IpiObject* source, IpiObject* destination, const IpiResampleWindows& w,
                       const ResampleAcceptance& accepts, int source_rows, ScopedAccessor& in, ScopedAccessor& out) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  IPI_RETURN_IF_ERROR(CheckResampleWindows(sys, w));
  IPI_RETURN_IF_ERROR(RequireGeometryTypes(sys, source, destination));
  const bool is_bits = source->fields.data_type == kDataTypeBoolean;
  const bool gated = RegionMode(sys, *source, *destination) != kRegionNone;
  const bool accepted = is_bits ? accepts.bits && (!gated || accepts.bits_gated) : !gated || accepts.bytes_gated;
  if (!accepted) return IpiRefuse(sys, kIpiMismatchDataType);
  IPI_RETURN_IF_ERROR(OpenGeometryAccessor(sys, source, AccessMode::kRead, source_rows, in));
  return OpenGeometryAccessor(sys, destination, AccessMode::kWrite, 1, out);
}

}  // namespace geometry

int IpiResample(IpiSystem* sys, IpiObject* source, IpiObject* destination, IpiObject* source_offset,
                IpiObject* source_size, IpiObject* destination_offset, IpiObject* destination_size) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  IpiResampleWindows w;
  IpiObject* tuples[4] = {source_offset, source_size, destination_offset, destination_size};
  int32_t* entries[4] = {w.source_offset, w.source_size, w.destination_offset, w.destination_size};
  for (int k = 0; k < 4; ++k) {
    if (tuples[k] != nullptr) IPI_RETURN_IF_ERROR(IpiGetTuple5(sys, tuples[k], entries[k]));
  }
  if (IpiCheckObject(sys, source) == nullptr || IpiCheckObject(sys, destination) == nullptr) {
    return IpiGetLastError(sys);
  }
  for (int k = 0; k < 5; ++k) {
    if (w.source_size[k] == 0) w.source_size[k] = source->fields.dimension[k];
    if (w.destination_size[k] == 0) w.destination_size[k] = destination->fields.dimension[k];
  }
  IPI_RETURN_IF_ERROR(geometry::CheckResampleWindows(sys, w));
  const ResampleKernel kernel = KernelFor(IpiSystemValue(sys, IpiSystemAttribute::kInterpolation));
  if (kernel == nullptr) return IpiRefuse(sys, kIpiNonPermissibleOption);
  return kernel(sys, source, destination, w);
}

int IpiResampleWindow(IpiSystem* sys, IpiObject* source, IpiObject* destination, IpiObject* source_offset,
                      IpiObject* source_size) {
  return IpiResample(sys, source, destination, source_offset, source_size, nullptr, nullptr);
}

int IpiResampleImage(IpiSystem* sys, IpiObject* source, IpiObject* destination) {
  return IpiResample(sys, source, destination, nullptr, nullptr, nullptr, nullptr);
}

int IpiResampleNearest(IpiSystem* sys, IpiObject* source, IpiObject* destination, const IpiResampleWindows& w) {
  ScopedAccessor in;
  ScopedAccessor out;
  int status = geometry::OpenResampleImages(sys, source, destination, w, {.bits = true}, 1, in, out);
  if (status == 0) status = NearestPlanes(sys, *in, *out, w);
  return in || out ? geometry::CloseImages(sys, status, out, in) : status;
}

int IpiResampleAreaAverage(IpiSystem* sys, IpiObject* source, IpiObject* destination, const IpiResampleWindows& w) {
  ScopedAccessor in;
  ScopedAccessor out;
  int status = geometry::OpenResampleImages(sys, source, destination, w, {.bits = false}, 1, in, out);
  if (status == 0) status = AreaAveragePlanes(sys, *in, *out, w);
  return in || out ? geometry::CloseImages(sys, status, out, in) : status;
}
