// Boundary rule, window checks, cell reading and padded rows; see
// neighbourhood_window.h.
#include "core/operators/neighbourhood/neighbourhood_window.h"

#include <algorithm>
#include <cstring>

#include "core/codes.h"
#include "core/status.h"
#include "core/streams/stream.h"

namespace {

constexpr int32_t kByteBits = 8;
constexpr int32_t kIntegerCellBits = 16;
constexpr int32_t kRealCellBits = 32;

// Copies the first plane's cells, `bytes_per_cell` each, row by row, into `out`.
int ReadCells(IpiSystem* sys, IpiObject* array, const WindowShape& shape, int32_t data_type, int32_t bits,
              void* out) {
  // The type and the stored bits are both checked before any copy, so that `bits / kByteBits`
  // bytes per cell matches the element size of the vector the caller sized.
  IPI_RETURN_IF_ERROR(RequireDataType(sys, array, data_type));
  IPI_RETURN_IF_ERROR(RequireStoredBits(sys, array, bits));
  ScopedAccessor accessor;
  IPI_RETURN_IF_ERROR(OpenAuxiliaryAccessor(sys, array, AccessMode::kRead, 1, accessor));
  // For example, a 5-wide window of 16-bit cells gives 10 bytes a row.
  const size_t row_bytes = static_cast<size_t>(shape.width) * static_cast<size_t>(bits / kByteBits);
  auto* to = static_cast<uint8_t*>(out);
  for (int64_t y = 0; y < shape.height; ++y) {
    // Element y * width starts row y of the first plane; since y stays below the height, later
    // planes are never read.
    const uint8_t* row = IpiGetInputRow(sys, accessor.stream(), y * shape.width);
    // The rows copied before the failure stay in `out`, and the rest keep the caller's zeros.
    if (row == nullptr) return IpiGetLastError(sys);
    std::memcpy(to + static_cast<size_t>(y) * row_bytes, row, row_bytes);
  }
  // The status of closing is returned, so a failure there is reported even after every row was
  // read.
  return accessor.Close();
}

}  // namespace

Boundary BoundaryFromCode(int32_t code) {
  if (code == kBoundaryMirror) return Boundary::kMirror;
  if (code == kBoundaryClip) return Boundary::kClip;
  // Any code other than the mirror and clip codes, including unset values, selects the zero-window
  // rule.
  return Boundary::kZeroWindow;
}

Boundary SystemBoundary(const IpiSystem* sys) {
  return BoundaryFromCode(IpiSystemValue(sys, IpiSystemAttribute::kBoundaryCondition));
}

int CheckWindowShape(IpiSystem* sys, IpiObject* array, WindowLimit limit, WindowShape* shape) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  if (IpiCheckObject(sys, array) == nullptr) return IpiGetLastError(sys);
  const int32_t width = array->fields.dimension[kDimX];
  const int32_t height = array->fields.dimension[kDimY];
  // Sides must be positive and odd, so a 4x3 array is refused before any limit is looked at.
  if (width < 1 || height < 1 || width % 2 == 0 || height % 2 == 0) return IpiRefuse(sys, kIpiNotPositiveOdd);
  // A filter is refused when either side exceeds 15, a kernel only when both sides reach 16: a
  // 17x3 array passes as a kernel but fails as a filter window.
  const bool too_large = limit == WindowLimit::kFilter
                             ? (width > kMaxFilterWindow || height > kMaxFilterWindow)
                             : (width >= kLargeKernelSide && height >= kLargeKernelSide);
  if (too_large) return IpiRefuse(sys, kIpiExceedImplementation);
  // `shape` is written only on success.
  shape->width = width;
  shape->height = height;
  return kIpiNoError;
}

int ReadIntegerCells(IpiSystem* sys, IpiObject* array, const WindowShape& shape, std::vector<int16_t>& cells) {
  // Sizing and zeroing the vector first lets ReadCells copy straight into its storage.
  cells.assign(static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height), 0);
  return ReadCells(sys, array, shape, kDataTypeSigned, kIntegerCellBits, cells.data());
}

int ReadRealCells(IpiSystem* sys, IpiObject* array, const WindowShape& shape, std::vector<float>& cells) {
  cells.assign(static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height), 0.0f);
  return ReadCells(sys, array, shape, kDataTypeReal, kRealCellBits, cells.data());
}

int ReadByteCells(IpiSystem* sys, IpiObject* array, const WindowShape& shape, std::vector<uint8_t>& cells) {
  cells.assign(static_cast<size_t>(shape.width) * static_cast<size_t>(shape.height), 0);
  return ReadCells(sys, array, shape, kDataTypeNonnegative, kByteBits, cells.data());
}

int WriteCellsToEveryPlane(IpiSystem* sys, IpiObject* array, const void* cells, int32_t cell_bytes) {
  int32_t bits = 0;
  IPI_RETURN_IF_ERROR(GetStoredBits(sys, array, &bits));
  // For example, `cell_bytes` 2 needs 16 stored bits, else the type mismatch is refused.
  if (bits != cell_bytes * kByteBits) return IpiRefuse(sys, kIpiMismatchDataType);
  // The planes the array's class stores: a window array holds one, an image
  // class every z, t and b.
  int64_t elements = 0;
  int64_t bytes = 0;
  IPI_RETURN_IF_ERROR(IpiObjectDataSize(sys, *array, &elements, &bytes, &bits));
  const int32_t* n = array->fields.dimension;
  const int64_t plane_elements = int64_t{n[kDimX]} * n[kDimY];
  // Total elements divided by one plane's: a 5x5 array of 75 elements has 3 planes; an empty plane
  // gives 0 planes rather than a division by zero.
  const int64_t planes = plane_elements > 0 ? elements / plane_elements : 0;
  const size_t row_bytes = static_cast<size_t>(n[kDimX]) * static_cast<size_t>(cell_bytes);
  ScopedAccessor accessor;
  IPI_RETURN_IF_ERROR(OpenAuxiliaryAccessor(sys, array, AccessMode::kWrite, 1, accessor));
  const auto* from = static_cast<const uint8_t*>(cells);
  for (int64_t plane = 0; plane < planes; ++plane) {
    for (int64_t y = 0; y < n[kDimY]; ++y) {
      // Element offset of row y in a plane: plane 1, row 2 of a 5x5 array gives (5 + 2) * 5 = 35.
      const int64_t element = (plane * n[kDimY] + y) * n[kDimX];
      uint8_t* row = IpiGetOutputRow(sys, accessor.stream(), element);
      if (row == nullptr) return IpiGetLastError(sys);
      // Every plane receives the same rows of `cells`.
      std::memcpy(row, from + static_cast<size_t>(y) * row_bytes, row_bytes);
      IPI_RETURN_IF_ERROR(IpiPutOutputRow(sys, accessor.stream(), element));
    }
  }
  return accessor.Close();
}

int RequireByteImages(IpiSystem* sys, IpiObject* source, IpiObject* destination) {
  IPI_RETURN_IF_ERROR(RequireDataType(sys, source, kDataTypeNonnegative));
  IPI_RETURN_IF_ERROR(RequireDataType(sys, destination, kDataTypeNonnegative));
  IPI_RETURN_IF_ERROR(RequireStoredBits(sys, source, kByteBits));
  return RequireStoredBits(sys, destination, kByteBits);
}

// With count 10 and a 5-wide window, padded_width_ is 14; when no padded column falls outside the
// image, no slots are made and rows point straight into the lines.
PaddedWindow::PaddedWindow(const WindowShape& shape, Boundary boundary, int64_t source_width,
                           int64_t source_height, int64_t x0, int64_t count, int32_t pixel_bytes, Padding padding)
    : shape_(shape),
      boundary_(boundary),
      pixel_bytes_(pixel_bytes),
      width_(source_width),
      height_(source_height),
      x0_(x0),
      count_(count),
      padded_width_(count + shape.width - 1),
      needs_copy_(x0 - shape.half_width() < 0 || x0 + count - 1 + shape.half_width() >= source_width),
      zero_row_(static_cast<size_t>(padded_width_), 0),
      rows_(static_cast<size_t>(shape.height), nullptr),
      lines_(static_cast<size_t>(shape.height), nullptr) {
  // Both ends at padded_width_ means the head covers the whole row and the tail is empty.
  head_end_ = padded_width_;
  tail_start_ = padded_width_;
  if (!needs_copy_) return;
  slots_.resize(static_cast<size_t>(padded_width_) * static_cast<size_t>(shape.height));
  slot_rows_.assign(static_cast<size_t>(shape.height), -1);
  if (padding != Padding::kEdgesOnly) return;
  // Element j's window covers padded columns j .. j + width - 1: it reads the
  // lines when all of them lie in the image, padded columns [inside_from,
  // inside_to).
  const int64_t first_column = x0 - shape.half_width();
  // Example: x0 0, width 5, count 10, source width 10 gives first_column -2, inside columns [2,
  // 12), lines span [2, 8), head [0, 6) and tail [8, 14); element 8 reads 8 .. 12, within the
  // tail.
  const int64_t inside_from = std::clamp<int64_t>(-first_column, 0, padded_width_);
  const int64_t inside_to = std::clamp<int64_t>(source_width - first_column, inside_from, padded_width_);
  const int64_t reach = shape.width - 1;
  lines_first_ = std::min(inside_from, count);
  lines_last_ = std::clamp<int64_t>(inside_to - reach, lines_first_, count);
  if (lines_last_ == lines_first_) return;  // no element reads the lines: whole rows
  pads_edges_only_ = true;
  head_end_ = lines_first_ + reach;
  tail_start_ = lines_last_;
}

const uint8_t* PaddedWindow::LineRow(int32_t k, int64_t column) const {
  const uint8_t* line = lines_[static_cast<size_t>(k)];
  if (line == nullptr) return zero_row_.data() + column;
  // Padded column `column` is source column x0 - width/2 + column of the line.
  return line + (x0_ - shape_.half_width() + column);
}

void PaddedWindow::Load(const RowRef& middle) {
  // The offset of the row's plane start; a new plane resets last_y_ to -2, which no row y of 0 or
  // more follows, so LoadLines clears the slots.
  const int64_t plane = middle.row_element - middle.y * width_;
  if (plane != plane_) last_y_ = -2;  // rows of another plane: nothing carries over
  plane_ = plane;
  // A window of one row is the frame's plain row, whose data starts at x0.
  LoadLines(middle.y, [&](int64_t row) {
    return shape_.height == 1 ? middle.data - middle.x  // source column 0
                              : middle.WindowRow(static_cast<int>(row - middle.y)).window_middle;
  });
}

int64_t PaddedWindow::SourceRowOf(int64_t y, int32_t k) const {
  // Example: y 0, height 5, k 0 gives row -2; under mirror with height 10, FoldIndex(-2, 10) gives
  // 1, and any other rule gives the zero row.
  const int64_t row = y - shape_.half_height() + k;
  if (row >= 0 && row < height_) return row;
  return boundary_ == Boundary::kMirror ? FoldIndex(row, height_) : -1;
}

void PaddedWindow::FindInside(int64_t y) {
  // Elements whose window stays inside the image horizontally and vertically.
  const int32_t h = shape_.half_height();
  const int64_t w = shape_.half_width();
  if (y - h < 0 || y + h >= height_) {
    inside_first_ = inside_last_ = 0;
    return;
  }
  // With half width 2, x0 0, count 10 and source width 10, elements [2, 8) are inside.
  inside_first_ = std::clamp<int64_t>(w - x0_, 0, count_);
  inside_last_ = std::clamp<int64_t>(width_ - w - x0_, inside_first_, count_);
}

const uint8_t* PaddedWindow::Prepare(const uint8_t* line, int64_t source_row) {
  // A folded row lies no farther from the middle row than the row it stands
  // for, so it is always inside the source's window.
  const int64_t first_column = x0_ - shape_.half_width();
  // Without copying, first_column is never negative, so the pointer stays in the line.
  if (!needs_copy_) return line + first_column;

  // Rows that enter the window are padded once; source rows within one window
  // are fewer than its height apart, so row mod height names a unique slot.
  const size_t index = static_cast<size_t>(source_row % shape_.height);
  uint8_t* out = slots_.data() + index * static_cast<size_t>(padded_width_);
  // A row already padded is reused; this holds only because LoadLines clears slot_rows_ whenever
  // the load does not continue the previous one.
  if (slot_rows_[index] == source_row) return out;
  slot_rows_[index] = source_row;

  const int64_t inside_from = std::clamp<int64_t>(-first_column, 0, padded_width_);
  const int64_t inside_to = std::clamp<int64_t>(width_ - first_column, inside_from, padded_width_);
  // Under kEdgesOnly the columns between the two ends are read from the line.
  auto copy_inside = [&](int64_t from, int64_t to) {
    from = std::max(from, inside_from);
    to = std::min(to, inside_to);
    // Copies are clipped to the columns that lie in the image; the rest are filled below.
    if (to > from) std::memcpy(out + from, line + first_column + from, static_cast<size_t>(to - from));
  };
  if (pads_edges_only_) {
    copy_inside(0, head_end_);
    copy_inside(tail_start_, padded_width_);
  } else {
    copy_inside(0, padded_width_);
  }
  if (boundary_ == Boundary::kMirror) {
    for (int64_t i = 0; i < inside_from; ++i) out[i] = line[FoldedByte(first_column + i)];
    for (int64_t i = inside_to; i < padded_width_; ++i) out[i] = line[FoldedByte(first_column + i)];
  } else {
    // Clip and zero-window both pad with zeros, so elements near the edge read 0 outside.
    std::memset(out, 0, static_cast<size_t>(inside_from));
    std::memset(out + inside_to, 0, static_cast<size_t>(padded_width_ - inside_to));
  }
  return out;
}

int64_t PaddedWindow::FoldedByte(int64_t position) const {
  if (pixel_bytes_ == 1) return FoldIndex(position, width_);
  const int64_t p = pixel_bytes_;
  // Division rounded toward minus infinity: with 3 bytes a pixel, position -1 is pixel -1 and -4
  // is pixel -2.
  const int64_t pixel = position >= 0 ? position / p : -((-position + p - 1) / p);  // rounded down
  // Example: 12 bytes (4 pixels of 3), position -1: pixel -1 folds to 0, offset 2, so byte 2, the
  // same sample of pixel 0.
  return FoldIndex(pixel, width_ / p) * p + (position - pixel * p);
}
