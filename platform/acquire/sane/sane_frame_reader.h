// Reading a started SANE frame into the rows of the packed bitmap that is
// delivered: each line goes into its row (bottom-up, padded) in the page's
// form (8-bit grey as it is, colour to blue green red, 1-bit grey inverted),
// or passes a one-line buffer where the form differs (16-bit samples, grey
// made 1-bit, three-pass planes, which are interleaved into their rows). A
// line of at least a piece (64 KiB) is read straight into its row and turned
// there; shorter lines come in pieces and are turned as they are copied into
// their rows, so that each byte is moved once. A frame is never buffered
// whole, and a frame that ends early or runs past what the device announced
// is a device error.
#ifndef PLATFORM_ACQUIRE_SANE_SANE_FRAME_READER_H_
#define PLATFORM_ACQUIRE_SANE_SANE_FRAME_READER_H_

#include <atomic>
#include <cstdint>
#include <vector>

#include "acquire/common/packed_page.h"
#include "acquire/sane/sane_api.h"

namespace plat::acquire {

// What a SANE status means for a run: 0, or an ErrorConstants value
// (NO_DOCS 1101, NO_MEM 9000, DEVICE_BUSY 8010, CANCELLED 1110, INVAL 1001,
// every other failure 8000).
int ErrorOfSaneStatus(SANE_Status status);

// How one frame's lines become rows of the page.
struct FrameLayout {
  SANE_Parameters parameters{};
  PageKind kind = PageKind::kRgb24;  // of the page
  int plane = -1;                    // 0 red, 1 green, 2 blue of a three-pass page; -1 every sample
  bool is_thresholded = false;       // grey samples made 1-bit (threshold 128)
};

// The page a frame starts: its kind and, for a three-pass frame, its plane.
FrameLayout LayoutOfFrame(const SANE_Parameters& parameters, bool is_bilevel_by_threshold);

class FrameReader {
 public:
  // Once `is_cancel_requested` is set no more is read: the frame ends with
  // 1110 at its next read.
  explicit FrameReader(const SaneApi& api, const std::atomic<bool>* is_cancel_requested = nullptr)
      : api_(api), is_cancel_requested_(is_cancel_requested) {}

  // Reads the frame's lines into `page`'s rows from the top. `expected_rows`
  // above 0: exactly that many, then the end of the frame; 0 (a hand
  // scanner): lines until the end, the growing page made room for as they
  // come (9000 past the limits). `rows` is set to the lines read. 0, or the
  // error: the SANE status's, 8000 for a short or overlong frame, 1111 when
  // the feeder runs out (NO_DOCS) after the frame's first byte.
  [[nodiscard]] int Read(SANE_Handle handle, const FrameLayout& layout, PackedPage& page, int expected_rows,
                         int* rows);

 private:
  // Reads the frame's next `count` bytes straight into `row`. `at_end` is set
  // when the frame ended before the first of them (only then).
  int ReadStraight(uint8_t* row, size_t count, bool* at_end);
  // Fills `to` with the frame's next `count` bytes through the piece buffer;
  // `at_end` as above.
  int ReadBytes(uint8_t* to, size_t count, bool* at_end);
  // Points `line` at the frame's next `count` bytes, whole in the piece
  // buffer (which holds at least `count`) until the next call; `at_end` as
  // above.
  int NextLine(size_t count, const uint8_t** line, bool* at_end);
  // Asks the device for the frame's next piece.
  int FillChunk();
  // One sane_read of at most `count` bytes into `to`; `length` is set to the
  // bytes it gave (0 also at the frame's end, which is noted).
  int ReadDevice(uint8_t* to, size_t count, size_t* length);
  // The frame must end now.
  int ReadEnd();

  const SaneApi& api_;
  const std::atomic<bool>* is_cancel_requested_;
  SANE_Handle handle_ = nullptr;  // while a frame is read
  std::vector<uint8_t> line_;     // a line that is converted into its row; kept for the next frames
  // Lines shorter than a piece are asked for in pieces (one line a call costs
  // a hand-off with the backend each time) and handed out line by line.
  std::vector<uint8_t> chunk_;
  size_t chunk_at_ = 0;
  size_t chunk_end_ = 0;
  uint64_t frame_bytes_ = 0;     // the device gave this many bytes of the frame so far
  bool is_frame_ended_ = false;  // the device said the frame ended; what the chunk holds is still to come
};

}  // namespace plat::acquire

#endif  // PLATFORM_ACQUIRE_SANE_SANE_FRAME_READER_H_
