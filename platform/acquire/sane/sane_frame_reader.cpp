// Frames into rows; see sane_frame_reader.h. The parameters were checked by
// the session before the first byte: bytes_per_line holds at least the
// line's samples, the depth is 1, 8 or 16, the page has room for the rows.
#include "acquire/sane/sane_frame_reader.h"

#include <algorithm>
#include <climits>
#include <cstring>
#include <utility>

#include "acquire/sane/line_to_row.h"
#include "plat/acquire/acquire_constants.h"

namespace plat::acquire {

namespace {

// The device's bytes are asked for in pieces of at least this size when they
// are not read straight into their rows.
constexpr size_t kPieceBytes = 64 * 1024;

// How a line becomes its row.
enum class RowForm {
  kAsRead,        // 8-bit grey: the line is the row
  kSwapRedBlue,   // 8-bit colour: red and blue change places in the row
  kInvertBits,    // 1-bit grey: SANE's 1 is black, the palette's index 1 white
  kThroughLine,   // anything else: converted from the one-line buffer
};

RowForm FormOf(const FrameLayout& layout) {
  const SANE_Parameters& p = layout.parameters;
  if (layout.plane >= 0 || layout.is_thresholded) return RowForm::kThroughLine;
  if (p.format == SANE_FRAME_GRAY && p.depth == 8) return RowForm::kAsRead;
  if (p.format == SANE_FRAME_GRAY && p.depth == 1) return RowForm::kInvertBits;
  if (p.format == SANE_FRAME_RGB && p.depth == 8) return RowForm::kSwapRedBlue;
  return RowForm::kThroughLine;
}

// The bytes of a row that hold pixels; the rest up to the row's end is padding.
size_t PixelBytes(PageKind kind, size_t width_px) {
  switch (kind) {
    case PageKind::kBilevel: return (width_px + 7) / 8;
    case PageKind::kGray8: return width_px;
    case PageKind::kRgb24: return width_px * 3;
  }
  return width_px * 3;
}

uint8_t Sample8(const uint8_t* line, size_t index, int depth) {
  if (depth == 8) return line[index];
  if (depth == 16) {
    uint16_t value;  // host byte order, as SANE delivers 16-bit samples
    std::memcpy(&value, line + index * 2, sizeof(value));
    return static_cast<uint8_t>(value >> 8);
  }
  return (line[index / 8] & (0x80 >> (index % 8))) != 0 ? 255 : 0;  // 1-bit colour: a set bit is full intensity
}

// 1-bit grey: SANE's 1 is black, the palette's index 1 white. Byte by byte,
// so `line` may be `row` itself; bits past the width stay 0.
void CopyInvertingBits(const uint8_t* line, size_t width_px, uint8_t* row) {
  const size_t whole = width_px / 8;
  for (size_t i = 0; i < whole; ++i) row[i] = static_cast<uint8_t>(~line[i]);
  if (width_px % 8 != 0) row[whole] = static_cast<uint8_t>(~line[whole] & (0xFF00 >> (width_px % 8)));
}

// A line read into its own row, made the row's form in place.
void FinishRowInPlace(RowForm form, size_t width_px, uint8_t* row) {
  if (form == RowForm::kSwapRedBlue) {
    for (size_t x = 0; x < width_px; ++x) std::swap(row[x * 3], row[x * 3 + 2]);
  } else if (form == RowForm::kInvertBits) {
    CopyInvertingBits(row, width_px, row);
  }
}

// A whole line from the piece buffer into its row, made the row's form as it
// is copied: each byte is moved once.
void CopyLineToRow(RowForm form, size_t width_px, size_t pixel_bytes, const uint8_t* line, uint8_t* row) {
  if (form == RowForm::kSwapRedBlue) {
    CopySwappingRedBlue(line, width_px, row);
  } else if (form == RowForm::kInvertBits) {
    CopyInvertingBits(line, width_px, row);
  } else {
    std::memcpy(row, line, pixel_bytes);
  }
}

// A line from the one-line buffer into its row (a three-pass plane into its
// channel only).
void ConvertLine(const FrameLayout& layout, const uint8_t* line, uint8_t* row) {
  const size_t width_px = static_cast<size_t>(layout.parameters.pixels_per_line);
  const int depth = layout.parameters.depth;
  if (layout.plane >= 0) {
    const size_t channel = static_cast<size_t>(2 - layout.plane);  // blue green red
    for (size_t x = 0; x < width_px; ++x) row[x * 3 + channel] = Sample8(line, x, depth);
    return;
  }
  switch (layout.kind) {
    case PageKind::kBilevel:
      std::memset(row, 0, PixelBytes(PageKind::kBilevel, width_px));
      for (size_t x = 0; x < width_px; ++x) {
        if (Sample8(line, x, depth) >= 128) row[x / 8] |= static_cast<uint8_t>(0x80 >> (x % 8));
      }
      return;
    case PageKind::kGray8:
      for (size_t x = 0; x < width_px; ++x) row[x] = Sample8(line, x, depth);
      return;
    case PageKind::kRgb24:
      for (size_t x = 0; x < width_px; ++x) {
        row[x * 3] = Sample8(line, x * 3 + 2, depth);
        row[x * 3 + 1] = Sample8(line, x * 3 + 1, depth);
        row[x * 3 + 2] = Sample8(line, x * 3, depth);
      }
      return;
  }
}

// Whether each line is read straight into its row: it must be in the row's
// form as read, fit the row and be at least a piece long, so that the device
// is asked no more often than through pieces. Shorter lines come in pieces:
// a call a line wakes a backend's reader once a line, which costs more than
// the copy it saves (SANE's test device at 600 dpi in colour: four times the
// thread switches, more CPU time in all).
bool IsReadStraight(RowForm form, size_t line_bytes, size_t row_bytes) {
  return form != RowForm::kThroughLine && line_bytes <= row_bytes && line_bytes >= kPieceBytes;
}

}  // namespace

int ErrorOfSaneStatus(SANE_Status status) {
  switch (status) {
    case SANE_STATUS_GOOD: return qrvSuccess;
    case SANE_STATUS_DEVICE_BUSY: return qrvErrDeviceBusy;
    case SANE_STATUS_NO_MEM: return qrvErrOutofMemory;
    case SANE_STATUS_INVAL: return qrvErrInvalidParam;
    case SANE_STATUS_NO_DOCS: return qrvErrUnsetMediaData;
    case SANE_STATUS_CANCELLED: return qrvErrUserAbort;
    default: return qrvErrDeviceError;  // JAMMED, COVER_OPEN, IO_ERROR, ACCESS_DENIED, UNSUPPORTED, ...
  }
}

FrameLayout LayoutOfFrame(const SANE_Parameters& parameters, bool is_bilevel_by_threshold) {
  FrameLayout layout;
  layout.parameters = parameters;
  if (parameters.format == SANE_FRAME_GRAY) {
    layout.kind = parameters.depth == 1 || is_bilevel_by_threshold ? PageKind::kBilevel : PageKind::kGray8;
    layout.is_thresholded = layout.kind == PageKind::kBilevel && parameters.depth != 1;
  } else if (parameters.format != SANE_FRAME_RGB) {
    layout.plane = parameters.format - SANE_FRAME_RED;
  }
  return layout;
}

int FrameReader::Read(SANE_Handle handle, const FrameLayout& layout, PackedPage& page, int expected_rows,
                      int* rows) {
  handle_ = handle;
  chunk_at_ = chunk_end_ = 0;
  is_frame_ended_ = false;
  frame_bytes_ = 0;
  const size_t line_bytes = static_cast<size_t>(layout.parameters.bytes_per_line);
  const size_t width_px = static_cast<size_t>(layout.parameters.pixels_per_line);
  const RowForm form = FormOf(layout);
  const size_t row_bytes = page.row_bytes();
  const size_t pixel_bytes = PixelBytes(layout.kind, width_px);
  const bool is_straight = IsReadStraight(form, line_bytes, row_bytes);
  // Lines that need no conversion buffer are handed out whole from the
  // pieces and copied once, into their rows.
  const bool is_from_piece = !is_straight && form != RowForm::kThroughLine;
  if (is_from_piece) chunk_.resize(std::max({chunk_.size(), kPieceBytes, line_bytes}));
  line_.resize(form == RowForm::kThroughLine ? line_bytes : 0);
  int done = 0;
  while (expected_rows == 0 || done < expected_rows) {
    if (done == page.height_px()) {
      // Only a growing page (a hand scanner) reaches its room.
      const int grow_error = page.is_growing() ? page.Grow(done + 1) : qrvErrDeviceError;
      if (grow_error != qrvSuccess) return grow_error;
    }
    uint8_t* row = page.TopRow(done);
    bool at_end = false;
    const uint8_t* line = nullptr;
    const int error = is_straight     ? ReadStraight(row, line_bytes, &at_end)
                      : is_from_piece ? NextLine(line_bytes, &line, &at_end)
                                      : ReadBytes(line_.data(), line_.size(), &at_end);
    if (error != qrvSuccess) return error;
    if (at_end) {
      // A short frame is never delivered as a page.
      if (expected_rows > 0 || done == 0) return qrvErrDeviceError;
      *rows = done;
      return qrvSuccess;
    }
    if (form == RowForm::kThroughLine) {
      ConvertLine(layout, line_.data(), row);
    } else if (is_from_piece) {
      CopyLineToRow(form, width_px, pixel_bytes, line, row);
    } else {
      FinishRowInPlace(form, width_px, row);
    }
    std::memset(row + pixel_bytes, 0, row_bytes - pixel_bytes);
    ++done;
  }
  *rows = done;
  return ReadEnd();
}

int FrameReader::ReadStraight(uint8_t* row, size_t count, bool* at_end) {
  size_t done = 0;
  while (done < count) {
    if (is_frame_ended_) {
      if (done != 0) return qrvErrDeviceError;  // the frame ended inside a line
      *at_end = true;
      return qrvSuccess;
    }
    size_t length = 0;
    const int error = ReadDevice(row + done, count - done, &length);
    if (error != qrvSuccess) return error;
    done += length;
  }
  return qrvSuccess;
}

int FrameReader::ReadBytes(uint8_t* to, size_t count, bool* at_end) {
  size_t done = 0;
  while (done < count) {
    if (chunk_at_ == chunk_end_) {
      if (is_frame_ended_) {
        if (done != 0) return qrvErrDeviceError;  // the frame ended inside a line
        *at_end = true;
        return qrvSuccess;
      }
      const int error = FillChunk();
      if (error != qrvSuccess) return error;
      continue;
    }
    const size_t length = std::min(count - done, chunk_end_ - chunk_at_);
    std::memcpy(to + done, chunk_.data() + chunk_at_, length);
    chunk_at_ += length;
    done += length;
  }
  return qrvSuccess;
}

int FrameReader::NextLine(size_t count, const uint8_t** line, bool* at_end) {
  if (chunk_end_ - chunk_at_ < count) {
    // The line's first bytes move to the front of the piece buffer and the
    // rest is asked for behind them.
    std::memmove(chunk_.data(), chunk_.data() + chunk_at_, chunk_end_ - chunk_at_);
    chunk_end_ -= chunk_at_;
    chunk_at_ = 0;
    while (chunk_end_ < count) {
      if (is_frame_ended_) {
        if (chunk_end_ != 0) return qrvErrDeviceError;  // the frame ended inside a line
        *at_end = true;
        return qrvSuccess;
      }
      size_t length = 0;
      const int error = ReadDevice(chunk_.data() + chunk_end_, chunk_.size() - chunk_end_, &length);
      if (error != qrvSuccess) return error;
      chunk_end_ += length;
    }
  }
  *line = chunk_.data() + chunk_at_;
  chunk_at_ += count;
  return qrvSuccess;
}

int FrameReader::FillChunk() {
  if (chunk_.empty()) chunk_.resize(kPieceBytes);
  chunk_at_ = chunk_end_ = 0;
  return ReadDevice(chunk_.data(), chunk_.size(), &chunk_end_);
}

int FrameReader::ReadDevice(uint8_t* to, size_t count, size_t* length) {
  *length = 0;
  if (is_cancel_requested_ != nullptr && is_cancel_requested_->load()) return qrvErrUserAbort;
  SANE_Int got = 0;
  const SANE_Status status = api_.read(handle_, to, static_cast<SANE_Int>(count), &got);
  if (status == SANE_STATUS_EOF) {
    is_frame_ended_ = true;
    return qrvSuccess;
  }
  if (status != SANE_STATUS_GOOD) {
    // A feeder that runs out once the page has begun has cut the page short.
    if (status == SANE_STATUS_NO_DOCS && frame_bytes_ > 0) return qrvErrAcquireNotComplete;
    return ErrorOfSaneStatus(status);
  }
  if (got < 0 || static_cast<size_t>(got) > count) return qrvErrDeviceError;
  *length = static_cast<size_t>(got);
  frame_bytes_ += *length;
  return qrvSuccess;
}

int FrameReader::ReadEnd() {
  const bool is_overlong = chunk_at_ != chunk_end_;
  chunk_at_ = chunk_end_ = 0;
  if (is_overlong) return qrvErrDeviceError;  // more than the device announced
  uint8_t probe[64];
  while (!is_frame_ended_) {
    size_t length = 0;
    const int error = ReadDevice(probe, sizeof probe, &length);
    if (error != qrvSuccess) return error;
    if (length != 0) return qrvErrDeviceError;  // more than the device announced
  }
  return qrvSuccess;
}

}  // namespace plat::acquire
