// The filters over the caller's rows; see streamed_filter.h. The row kernels
// are the operators' own (filter_rows.h) fed through the same padded window,
// so every result row is computed from the same padded rows as on the road
// through image objects.
#include "api/filters/streamed_filter.h"

#include <cstring>
#include <optional>
#include <vector>

#include "api/filters/filter_kernels.h"
#include "api/frame/packed_result.h"
#include "api/frame/prefetch.h"
#include "core/operators/neighbourhood/filter_rows.h"
#include "core/operators/neighbourhood/gradient_filter.h"
#include "interchange/rows/bmp_rows.h"

namespace {

constexpr int kMaxByte = 255;

const WindowShape kShape3x3{kFilterKernelSide, kFilterKernelSide};

std::vector<int16_t> Weights(const Kernel3x3& kernel) { return {std::begin(kernel.weights), std::end(kernel.weights)}; }

// Find edges: the gradient's edges dark on a light ground, over pixels of
// `pixel_bytes` samples.
class InvertedGradientRows {
 public:
  explicit InvertedGradientRows(int32_t pixel_bytes)
      : rows_(SpreadShape(pixel_bytes), Spread(kEdgeKernelHorizontal, pixel_bytes),
              Spread(kEdgeKernelVertical, pixel_bytes),
              EdgeKernelScale(kEdgeKernelHorizontal, kFilterKernelSide, kFilterKernelSide), kGradientSumOfMagnitudes) {}
  const WindowShape& shape() const { return rows_.shape(); }
  void Filter(const PaddedWindow& window, int64_t count, uint8_t* out) const {
    rows_.Filter(window, count, out);
    for (int64_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(kMaxByte - out[i]);
  }

 private:
  static std::vector<int16_t> Spread(int32_t code, int32_t pixel_bytes) {
    WindowShape shape;
    return SpreadWindow(kShape3x3, EdgeKernelWeights(code, kFilterKernelSide, kFilterKernelSide), pixel_bytes, &shape);
  }
  static WindowShape SpreadShape(int32_t pixel_bytes) { return {(kFilterKernelSide - 1) * pixel_bytes + 1, kFilterKernelSide}; }

  GradientRows rows_;
};

// Rows are stored bottom-up, so going down the picture walks memory
// backwards, which the processor's own prefetching follows poorly: the row
// that enters the window this many rows on is asked for ahead.
constexpr int64_t kRowsAskedAhead = 2;

// The caller's bitmap as rows of the picture.
class SourceRows {
 public:
  explicit SourceRows(const CmiSource& source)
      : rows_(source.bytes + source.info.pixel_offset),
        height_px_(source.info.height_px),
        row_bytes_(static_cast<uint64_t>(source.info.row_bytes)) {}
  // Row y of the picture (0 the top row): rows are stored bottom-up.
  const uint8_t* Row(int64_t y) const { return rows_ + static_cast<uint64_t>(height_px_ - 1 - y) * row_bytes_; }

 private:
  const uint8_t* rows_;
  int64_t height_px_;
  uint64_t row_bytes_;
};

// The three sample lines (red, green, blue) of the 24-bit rows the windows
// hold, split once per row as it enters: a ring of one slot per window row,
// keyed by source row. The rows one result row reads lie fewer than the
// window's height apart, so no two of them share a slot.
class SplitRows {
 public:
  SplitRows(int64_t width_px, int32_t slots)
      : width_px_(width_px),
        lines_(kBands * static_cast<size_t>(width_px) * static_cast<size_t>(slots)),
        slot_rows_(static_cast<size_t>(slots), -1) {}

  // Band `band` of source row `row`, whose stored pixels start at `pixels`.
  const uint8_t* Line(const uint8_t* pixels, int64_t row, int band) {
    const size_t slot = static_cast<size_t>(row) % slot_rows_.size();
    uint8_t* lines = lines_.data() + slot * kBands * static_cast<size_t>(width_px_);
    const auto line_bytes = static_cast<size_t>(width_px_);
    if (slot_rows_[slot] != row) {
      SplitPixels(pixels, width_px_, kBands, lines, lines + line_bytes, lines + 2 * line_bytes);
      slot_rows_[slot] = row;
    }
    return lines + static_cast<size_t>(band) * line_bytes;
  }

  static constexpr int kBands = 3;

 private:
  int64_t width_px_;
  std::vector<uint8_t> lines_;
  std::vector<int64_t> slot_rows_;
};

// How the samples of 24-bit rows reach a filter: as the interleaved row
// itself, with a window spread over the pixels' bytes (filters that weigh
// each cell, whose sums do not care where a cell lies), or split into three
// sample lines filtered one by one (the rank filters, whose windows slide
// along a line).
enum class ColourRows { kInterleaved, kSplit };

// Runs `rows` over the rectangle, row by row from the top. An 8-bit line, and
// an interleaved 24-bit one, is the caller's row itself; split lines are
// made as rows enter the window. Each window copies a line once as it
// enters (with the mirrored columns) and keeps it while it holds it.
template <typename Rows>
HGLOBAL StreamRows(CmiCall& call, const CmiSource& source, const CmiRectangle& rect, const Rows& rows,
                   ColourRows colour_rows) {
  PackedResult result;
  if (!result.Create(call, source)) return 0;
  const int bands = source.info.bits_per_pixel == 24 ? SplitRows::kBands : 1;
  const auto payload = static_cast<size_t>(source.info.width_px * bands);
  const auto left = static_cast<size_t>(rect.x * bands);
  const auto middle = static_cast<size_t>(rect.width * bands);
  const SourceRows in(source);
  const bool whole_pixels = bands == 1 || colour_rows == ColourRows::kInterleaved;

  std::vector<PaddedWindow> windows;
  const int window_count = whole_pixels ? 1 : bands;
  windows.reserve(static_cast<size_t>(window_count));
  for (int b = 0; b < window_count; ++b) {
    const int32_t pixel_bytes = whole_pixels ? bands : 1;
    const int64_t row_bytes = rect.width * pixel_bytes;
    windows.emplace_back(rows.shape(), Boundary::kMirror, row_bytes, rect.height, 0, row_bytes, pixel_bytes);
  }
  std::optional<SplitRows> split;
  std::vector<uint8_t> filtered;
  // A band's kernel of its own: a kernel may carry counts from one row of
  // its window to the next.
  std::vector<Rows> band_rows;
  if (!whole_pixels) {
    split.emplace(rect.width, rows.shape().height);
    filtered.resize(static_cast<size_t>(bands * rect.width));
    band_rows.assign(static_cast<size_t>(bands), rows);
  }
  const auto band_line = [&](int b) { return filtered.data() + static_cast<size_t>(b * rect.width); };
  const int64_t entering_ahead = rows.shape().height / 2 + kRowsAskedAhead;
  for (int64_t y = 0; y < source.info.height_px; ++y) {
    const uint8_t* from = in.Row(y);
    uint8_t* to = result.Row(y);
    std::memset(to + payload, 0, result.row_bytes() - payload);
    const int64_t ry = y - rect.y;
    if (ry < 0 || ry >= rect.height) {
      std::memcpy(to, from, payload);
      continue;
    }
    if (ry + entering_ahead < rect.height) PrefetchBytes(in.Row(rect.y + ry + entering_ahead) + left, middle);
    std::memcpy(to, from, left);
    std::memcpy(to + left + middle, from + left + middle, payload - left - middle);
    if (whole_pixels) {
      windows[0].LoadLines(ry, [&](int64_t r) { return in.Row(rect.y + r) + left; });
      rows.Filter(windows[0], static_cast<int64_t>(middle), to + left);
      continue;
    }
    for (int b = 0; b < bands; ++b) {
      PaddedWindow& window = windows[static_cast<size_t>(b)];
      window.LoadLines(ry, [&](int64_t r) { return split->Line(in.Row(rect.y + r) + left, r, b); });
      band_rows[static_cast<size_t>(b)].Filter(window, rect.width, band_line(b));
    }
    MergePixels(band_line(0), band_line(1), band_line(2), rect.width, SplitRows::kBands, to + left);
  }
  return result.Finish(call);
}

}  // namespace

bool CanStreamFilter(const PackedBitmapInfo& info) {
  return !info.is_run_length && (info.bits_per_pixel == 8 || info.bits_per_pixel == 24);
}

HGLOBAL StreamNeighbourhoodFilter(CmiCall& call, const CmiSource& source, const CmiRectangle& rect,
                                  const FilterRequest& request) {
  // The 3 x 3 kernels spread over the bytes of a pixel row.
  const int32_t pixel_bytes = source.info.bits_per_pixel / 8;
  WindowShape shape;
  const auto spread = [&](const std::vector<int16_t>& weights) {
    return SpreadWindow(kShape3x3, weights, pixel_bytes, &shape);
  };
  const auto run = [&](const auto& rows) { return StreamRows(call, source, rect, rows, ColourRows::kInterleaved); };
  switch (request.filter) {
    case NeighbourhoodFilter::kEmboss:
    case NeighbourhoodFilter::kSharpen: {
      const WeightedKernel3x3& fixed = WeightedKernelFor(request);
      const std::vector<int16_t> weights = spread(Weights(fixed.kernel));
      return run(WeightedRows(shape, weights, fixed.kernel.scale_factor, fixed.a, fixed.b, fixed.c));
    }
    case NeighbourhoodFilter::kBlur:
    case NeighbourhoodFilter::kEdgeEnhance:
    case NeighbourhoodFilter::kEdgeDetection: {
      const Kernel3x3& kernel = ConvolutionKernelFor(request);
      const std::vector<int16_t> weights = spread(Weights(kernel));
      return run(ConvolutionRows(shape, weights, kernel.scale_factor));
    }
    case NeighbourhoodFilter::kFindEdges: return run(InvertedGradientRows(pixel_bytes));
    case NeighbourhoodFilter::kMedian:
    case NeighbourhoodFilter::kRankOrder: {
      const int32_t side = 2 * request.radius + 1;
      const std::vector<uint8_t> mask(static_cast<size_t>(side) * static_cast<size_t>(side), 1);
      return StreamRows(call, source, rect, RankRows({side, side}, mask, RankFor(request)), ColourRows::kSplit);
    }
  }
  return call.Fail(kCmiStatusBadArgument);
}
