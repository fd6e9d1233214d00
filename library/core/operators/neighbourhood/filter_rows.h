// The row kernels of the neighbourhood filters: each turns the padded rows of
// one row position (PaddedWindow) into `count` result bytes, the boundary's
// zeroed windows included. The operators run them on the frame
// (RunFilterRows); the library's entry points run the same kernels on a
// caller's rows, so both roads give the same bytes.
#ifndef PELRITH_CORE_OPERATORS_NEIGHBOURHOOD_FILTER_ROWS_H_
#define PELRITH_CORE_OPERATORS_NEIGHBOURHOOD_FILTER_ROWS_H_

#include <cstdint>
#include <vector>

#include "core/operators/neighbourhood/kernel_rows.h"
#include "core/operators/neighbourhood/neighbourhood_window.h"
#include "core/operators/neighbourhood/rank_selection.h"
#include "core/operators/operator_frame.h"

// The window sums clipped to bytes (IpiConvolve).
class ConvolutionRows {
 public:
  ConvolutionRows(const WindowShape& shape, const std::vector<int16_t>& weights, int64_t divisor)
      : sums_(shape, weights, divisor) {}
  ConvolutionRows(const WindowShape& shape, const std::vector<float>& weights) : sums_(shape, weights) {}
  const WindowShape& shape() const { return sums_.shape(); }
  void Filter(const PaddedWindow& window, int64_t count, uint8_t* out) const {
    sums_.ClippedBytes(window.Rows(), count, out);
    window.ZeroOutside(out, count);
  }

 private:
  KernelRows sums_;
};

// a x p + b x W + c, W the rounded window sum (IpiWeightedFilter).
class WeightedRows {
 public:
  WeightedRows(const WindowShape& shape, const std::vector<int16_t>& weights, int64_t divisor, double a, double b,
               double c)
      : sums_(shape, weights, divisor), a_(a), b_(b), c_(c) {}
  const WindowShape& shape() const { return sums_.shape(); }
  void Filter(const PaddedWindow& window, int64_t count, uint8_t* out) const;

 private:
  KernelRows sums_;
  double a_, b_, c_;
  mutable std::vector<int32_t> window_sums_;
};

// The magnitude of two window sums (IpiGradientFilter); both kernels share
// one shape and kernel 1's divisor.
class GradientRows {
 public:
  GradientRows(const WindowShape& shape, const std::vector<int16_t>& weights1, const std::vector<int16_t>& weights2,
               int64_t divisor, int32_t mode)
      : sums1_(shape, weights1, divisor), sums2_(shape, weights2, divisor), mode_(mode) {}
  const WindowShape& shape() const { return sums1_.shape(); }
  void Filter(const PaddedWindow& window, int64_t count, uint8_t* out) const;

 private:
  KernelRows sums1_;
  KernelRows sums2_;
  int32_t mode_;
  mutable std::vector<int32_t> g1_;
  mutable std::vector<int32_t> g2_;
};

// The rank-th value under a mask (IpiRankOrderFilter).
class RankRows {
 public:
  RankRows(const WindowShape& shape, const std::vector<uint8_t>& mask, int64_t rank)
      : shape_(shape), selector_(shape, mask, rank) {}
  const WindowShape& shape() const { return shape_; }
  // The 3 x 3 median reads the rows' lines wherever its windows lie inside
  // them, so only the rows' ends are padded.
  Padding padding() const { return selector_.is_median3x3() ? Padding::kEdgesOnly : Padding::kWholeRows; }
  void Filter(const PaddedWindow& window, int64_t count, uint8_t* out) const {
    if (!window.pads_edges_only()) {
      selector_.Select(window.Rows(), count, out, window.continues());
    } else {
      const int64_t first = window.lines_first();
      const int64_t last = window.lines_last();
      SelectFrom(window, 0, first, out, [&](int32_t k) { return window.Row(k); });
      SelectFrom(window, first, last, out, [&](int32_t k) { return window.LineRow(k, first); });
      SelectFrom(window, last, count, out, [&](int32_t k) { return window.Row(k) + last; });
    }
    window.ZeroOutside(out, count);
  }

 private:
  // Elements [from, to) from the rows row_at(k) gives, their column 0 being
  // padded column `from`.
  template <typename RowAt>
  void SelectFrom(const PaddedWindow& window, int64_t from, int64_t to, uint8_t* out, RowAt row_at) const {
    if (to <= from) return;
    const uint8_t* rows[kMaxFilterWindow];
    for (int32_t k = 0; k < shape_.height; ++k) rows[k] = row_at(k);
    selector_.Select(rows, to - from, out + from, window.continues());
  }

  WindowShape shape_;
  RankSelector selector_;
};

// Rows that read their lines inside the image say so by padding(); the
// others read whole padded rows.
template <typename Rows>
Padding PaddingOf(const Rows& rows) {
  if constexpr (requires { rows.padding(); }) {
    return rows.padding();
  } else {
    return Padding::kWholeRows;
  }
}

// Runs `rows` (one of the above) from a windowed 8-bit source into the
// destination on the frame, under the system's boundary, gated by region.
template <typename Rows>
[[nodiscard]] int RunFilterRows(IpiSystem* sys, IpiObject* source, IpiObject* destination, const Rows& rows) {
  NeighbourhoodRows window(rows.shape(), SystemBoundary(sys), PaddingOf(rows));
  return RunFrame(sys, BandWalk::kWalk, {FrameImage{source, 1, rows.shape().height}},
                  {FrameImage{.object = destination, .writes_whole_rows = true}},
                  [&](const FrameRow& row) {
                    const PaddedWindow& padded = window.Load(row.source(0));
                    // With no gate every result is stored: straight into the
                    // row (the window reads copies or rows it cannot reach).
                    if (row.gate.none()) return rows.Filter(padded, row.count, row.destination(0).data);
                    uint8_t* result = window.Result();
                    rows.Filter(padded, row.count, result);
                    window.Store(result, row.destination(0), row.gate);
                  });
}

#endif  // PELRITH_CORE_OPERATORS_NEIGHBOURHOOD_FILTER_ROWS_H_
