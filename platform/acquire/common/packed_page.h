// One delivered page as a packed bitmap in global memory: a 40-byte header,
// a palette for 1 and 8 bits, bottom-up rows padded to 4 bytes. Writers fill
// rows top-down; the block is freed unless it is released. A page whose
// height is known only at its end (a hand scanner) grows its block
// geometrically, its rows kept top-down until Finish puts them in place.
#ifndef PLATFORM_ACQUIRE_COMMON_PACKED_PAGE_H_
#define PLATFORM_ACQUIRE_COMMON_PACKED_PAGE_H_

#include <cstddef>
#include <cstdint>

#include "plat/global_memory.h"

namespace plat::acquire {

enum class PageKind {
  kBilevel,  // 1 bit, palette 0 black, 1 white
  kGray8,    // 8 bits, grey palette
  kRgb24,    // 24 bits, blue green red
};

// What a new page's rows hold: zeros, or whatever the block held (the
// writer then writes every byte of every row, padding included).
enum class RowStart { kZeroed, kUnwritten };

// The colour depth code a page of this kind is delivered as (1, 9 or 12).
int16_t DepthCode(PageKind kind);
// Pixels per metre of a resolution in dots per inch.
int32_t PixelsPerMetre(int dpi);
// Bytes of one padded row.
size_t PackedRowBytes(int width_px, PageKind kind);

class PackedPage {
 public:
  PackedPage() = default;
  ~PackedPage();
  PackedPage(const PackedPage&) = delete;
  PackedPage& operator=(const PackedPage&) = delete;

  // 0, or 9000 when the size is beyond the limits (at most 2^24 on a side,
  // 2^28 pixels, 1 GiB) or memory runs out; checked before anything is
  // allocated. `reuse` (taken over in every case) is a block of an earlier
  // page: used again when its size is the new page's, else freed.
  [[nodiscard]] int Create(int width_px, int height_px, PageKind kind, int dpi_x, int dpi_y,
                           RowStart rows = RowStart::kZeroed, HGLOBAL reuse = 0);
  // A page of unknown height, room for `rows` rows at first. Rows are
  // written top-down with TopRow and Grow.
  [[nodiscard]] int CreateGrowing(int width_px, int rows, PageKind kind, int dpi_x, int dpi_y);
  // Room for at least `rows` rows of a growing page, the written ones kept:
  // the block at least doubles. 9000 beyond the limits or memory.
  [[nodiscard]] int Grow(int rows);
  // Ends a growing page at `height_px` rows (at most its room): its rows
  // bottom-up in a block of the page's exact size.
  [[nodiscard]] int Finish(int height_px);

  // Row `row` counted from the top of the picture, `row_bytes()` long.
  uint8_t* TopRow(int row) const;
  size_t row_bytes() const { return row_bytes_; }
  int width_px() const { return width_px_; }
  int height_px() const { return height_px_; }
  bool is_growing() const { return is_growing_; }
  // Hands the block over (unlocked); the page is empty afterwards.
  HGLOBAL Release();

 private:
  enum class RowOrder { kSame, kReversed };

  void Reset();
  // The block for `height_px` rows with its header and palette: `reuse` when
  // it has the size, else a new one.
  int Allocate(int height_px, HGLOBAL reuse);
  // Moves the first `rows` rows into a new block of `room` rows (which
  // replaces the old one, also on failure), in the same or reversed order.
  int MoveRows(int room, int rows, RowOrder order);

  HGLOBAL block_ = 0;
  uint8_t* bits_ = nullptr;
  size_t row_bytes_ = 0;
  PageKind kind_ = PageKind::kRgb24;
  int dpi_x_ = 0;
  int dpi_y_ = 0;
  int width_px_ = 0;
  int height_px_ = 0;  // the rows the block holds (its room, while growing)
  bool is_growing_ = false;
};

}  // namespace plat::acquire

#endif  // PLATFORM_ACQUIRE_COMMON_PACKED_PAGE_H_
