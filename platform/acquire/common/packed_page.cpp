// Packed bitmaps of delivered pages; sizes are checked in 64 bits before
// every allocation.
#include "acquire/common/packed_page.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "plat/acquire/acquire_constants.h"
#include "plat/packed_dib.h"

namespace plat::acquire {

namespace {

// Limits for one side, for width times height, and for image bytes. Allocate tests all three, and
// Grow takes its row ceiling from them.
constexpr uint64_t kMaxSidePx = uint64_t{1} << 24;
constexpr uint64_t kMaxPixels = uint64_t{1} << 28;
constexpr uint64_t kMaxBytes = uint64_t{1} << 30;

int BitsPerPixel(PageKind kind) {
  switch (kind) {
    case PageKind::kBilevel: return 1;
    case PageKind::kGray8: return 8;
    case PageKind::kRgb24: return 24;
  }
  return 24;
}

int PaletteEntries(PageKind kind) {
  switch (kind) {
    case PageKind::kBilevel: return 2;
    case PageKind::kGray8: return 256;
    case PageKind::kRgb24: return 0;
  }
  return 0;
}

}  // namespace

int16_t DepthCode(PageKind kind) {
  switch (kind) {
    case PageKind::kBilevel: return qrvColorBitmap;
    case PageKind::kGray8: return qrvColorGrayscale;
    case PageKind::kRgb24: return qrvColorRGB;
  }
  return qrvColorRGB;
}

// One inch is 0.0254 m, and the result is rounded to the nearest integer: 300 dpi gives 11811.02,
// so 11811, and 0 dpi gives 0.
int32_t PixelsPerMetre(int dpi) { return static_cast<int32_t>(std::lround(dpi / 0.0254)); }

// The bits of a row are rounded up to a multiple of 32 and turned into bytes. For example, 10
// RGB24 pixels are 240 bits, and (240 + 31) / 32 * 4 = 32 bytes; 10 bilevel pixels give 41 / 32 *
// 4 = 4 bytes.
size_t PackedRowBytes(int width_px, PageKind kind) {
  return static_cast<size_t>((static_cast<uint64_t>(width_px) * static_cast<uint64_t>(BitsPerPixel(kind)) + 31) /
                             32 * 4);
}

PackedPage::~PackedPage() { Reset(); }

// The block stays locked from Allocate until here or Release, so it is unlocked before it is
// freed.
void PackedPage::Reset() {
  if (block_ != 0) {
    GlobalUnlock(block_);
    GlobalFree(block_);
  }
  block_ = 0;
  bits_ = nullptr;
  is_growing_ = false;
}

// Layout is header, then palette, then rows. For example, a 100 by 50 grey page has 5000 image
// bytes, 1024 palette bytes and a 40-byte header, 6064 bytes in all. On success the block stays
// locked.
int PackedPage::Allocate(int height_px, HGLOBAL reuse) {
  const uint64_t width = static_cast<uint64_t>(width_px_);
  const uint64_t height = static_cast<uint64_t>(height_px);
  const uint64_t image_bytes = static_cast<uint64_t>(row_bytes_) * height;  // both factors checked below first
  // The reused block is freed on this path too, so the caller never frees it.
  if (height_px <= 0 || height > kMaxSidePx || width * height > kMaxPixels || image_bytes > kMaxBytes) {
    if (reuse != 0) GlobalFree(reuse);
    return qrvErrOutofMemory;
  }
  const uint64_t palette_bytes = static_cast<uint64_t>(PaletteEntries(kind_)) * sizeof(RGBQUAD);
  const auto total = static_cast<size_t>(sizeof(BITMAPINFOHEADER) + palette_bytes + image_bytes);
  // A block handed back by the host is gone (GlobalSize 0) or still the size it had.
  if (reuse != 0 && GlobalSize(reuse) != total) {
    GlobalFree(reuse);
    reuse = 0;
  }
  // A reused block keeps its old pixels, because only the header and palette are rewritten below,
  // so kUnwritten rows hold the previous page's bytes.
  block_ = reuse != 0 ? reuse : GlobalAlloc(GMEM_MOVEABLE, total);
  if (block_ == 0) return qrvErrOutofMemory;
  auto* base = static_cast<uint8_t*>(GlobalLock(block_));
  if (base == nullptr) {
    GlobalFree(block_);
    block_ = 0;
    return qrvErrOutofMemory;
  }
  BITMAPINFOHEADER header{};
  header.biSize = sizeof(BITMAPINFOHEADER);
  header.biWidth = width_px_;
  header.biHeight = height_px;  // positive: bottom-up
  header.biPlanes = 1;
  header.biBitCount = static_cast<WORD>(BitsPerPixel(kind_));
  header.biCompression = BI_RGB;
  header.biSizeImage = static_cast<DWORD>(image_bytes);
  header.biXPelsPerMeter = PixelsPerMetre(dpi_x_);
  header.biYPelsPerMeter = PixelsPerMetre(dpi_y_);
  header.biClrUsed = static_cast<DWORD>(PaletteEntries(kind_));
  header.biClrImportant = 0;
  std::memcpy(base, &header, sizeof(header));
  uint8_t* palette = base + sizeof(header);
  const int entries = PaletteEntries(kind_);
  for (int i = 0; i < entries; ++i) {
    // Bilevel entries are 0 and 255, black then white. Grey entry i is i on all three channels.
    const auto level = static_cast<uint8_t>(kind_ == PageKind::kBilevel ? i * 255 : i);
    const RGBQUAD entry{level, level, level, 0};
    std::memcpy(palette + static_cast<size_t>(i) * sizeof(RGBQUAD), &entry, sizeof(entry));
  }
  bits_ = palette + palette_bytes;
  height_px_ = height_px;
  return qrvSuccess;
}

int PackedPage::Create(int width_px, int height_px, PageKind kind, int dpi_x, int dpi_y, RowStart rows,
                       HGLOBAL reuse) {
  // Reset runs first, so a failed Create leaves an empty page rather than the previous one.
  Reset();
  if (width_px <= 0 || height_px <= 0) {
    if (reuse != 0) GlobalFree(reuse);
    return qrvErrDeviceError;
  }
  if (static_cast<uint64_t>(width_px) > kMaxSidePx) {
    if (reuse != 0) GlobalFree(reuse);
    return qrvErrOutofMemory;
  }
  width_px_ = width_px;
  kind_ = kind;
  dpi_x_ = dpi_x;
  dpi_y_ = dpi_y;
  row_bytes_ = PackedRowBytes(width_px, kind);
  const int error = Allocate(height_px, reuse);
  if (error != qrvSuccess) return error;
  // Zeroing also covers the padding, which lets writers OR single bits into rows.
  if (rows == RowStart::kZeroed) std::memset(bits_, 0, row_bytes_ * static_cast<size_t>(height_px));
  return qrvSuccess;
}

int PackedPage::CreateGrowing(int width_px, int rows, PageKind kind, int dpi_x, int dpi_y) {
  const int error = Create(width_px, rows, kind, dpi_x, dpi_y, RowStart::kUnwritten);
  // This is set after Create because Create's Reset clears the flag.
  is_growing_ = error == qrvSuccess;
  return error;
}

int PackedPage::Grow(int rows) {
  if (rows <= height_px_) return qrvSuccess;
  // For example, a 4096-wide RGB24 page has 12288-byte rows, so its ceiling is min(2^24, 65536,
  // 87381) = 65536 rows. A room of 100 asked for 150 grows to 200.
  const uint64_t doubled = static_cast<uint64_t>(height_px_) * 2;
  const uint64_t most = std::min<uint64_t>({kMaxSidePx, kMaxPixels / static_cast<uint64_t>(width_px_),
                                            kMaxBytes / row_bytes_});
  if (static_cast<uint64_t>(rows) > most) return qrvErrOutofMemory;
  const int room = static_cast<int>(std::min(std::max<uint64_t>(doubled, static_cast<uint64_t>(rows)), most));
  return MoveRows(room, height_px_, RowOrder::kSame);
}

int PackedPage::Finish(int height_px) {
  if (!is_growing_) return qrvSuccess;
  if (height_px <= 0 || height_px > height_px_) return qrvErrDeviceError;
  // Growing rows are stored top-down. Reversing them into a block of the exact size gives
  // bottom-up order: in a 3-row page, top row 0 lands in stored row 2.
  const int error = MoveRows(height_px, height_px, RowOrder::kReversed);
  is_growing_ = false;
  return error;
}

int PackedPage::MoveRows(int room, int rows, RowOrder order) {
  // block_ and bits_ are cleared first, so a failing Allocate leaves the page empty. The old block
  // is freed below in either case.
  const HGLOBAL old_block = block_;
  const uint8_t* old_bits = bits_;
  block_ = 0;
  bits_ = nullptr;
  const int error = Allocate(room, 0);
  if (error == qrvSuccess) {
    for (int row = 0; row < rows; ++row) {
      const int to = order == RowOrder::kSame ? row : rows - 1 - row;
      std::memcpy(bits_ + row_bytes_ * static_cast<size_t>(to), old_bits + row_bytes_ * static_cast<size_t>(row),
                  row_bytes_);
    }
  }
  GlobalUnlock(old_block);
  GlobalFree(old_block);
  return error;
}

uint8_t* PackedPage::TopRow(int row) const {
  // A finished page is bottom-up, so top row 0 of a 4-row page is stored row 3.
  const int stored = is_growing_ ? row : height_px_ - 1 - row;
  return bits_ + row_bytes_ * static_cast<size_t>(stored);
}

// The block is unlocked but not freed. The caller owns it, and the destructor then finds nothing
// to free.
HGLOBAL PackedPage::Release() {
  const HGLOBAL block = block_;
  if (block != 0) GlobalUnlock(block);
  block_ = 0;
  bits_ = nullptr;
  is_growing_ = false;
  return block;
}

}  // namespace plat::acquire
