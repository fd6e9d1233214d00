// The BMP file image of a bitmap at a chosen depth. The image is built whole
// in memory and written in one piece, so the caller's stream keeps what it
// held before its position and ends up right after the image; on any failure
// nothing is written.
#include <memory>
#include <type_traits>
#include <vector>

#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "plat/gdi.h"
#include "plat/packed_dib.h"
#include "zlk/stream_utils.h"

namespace zlk {
namespace {

constexpr int kFileHeaderBytes = 14;
constexpr int kInfoHeaderBytes = 40;
constexpr uint16_t kBmpMagic = 0x4D42;  // "BM"

// Bytes appended in little-endian order.
class LittleEndianBytes {
 public:
  void U16(uint32_t value) { Put(value, 2); }
  void U32(uint32_t value) { Put(value, 4); }
  void Raw(const uint8_t* bytes, size_t count) { out_.insert(out_.end(), bytes, bytes + count); }
  std::vector<uint8_t>& bytes() { return out_; }

 private:
  void Put(uint32_t value, int count) {
    for (int i = 0; i < count; ++i) out_.push_back(static_cast<uint8_t>(value >> (8 * i)));
  }
  std::vector<uint8_t> out_;
};

struct DcDeleter {
  void operator()(plat::HDC dc) const { plat::DeleteDC(dc); }
};
using ScopedDc = std::unique_ptr<std::remove_pointer_t<plat::HDC>, DcDeleter>;

int BitCountOf(int depth_code, int own_bits, bool is_monochrome) {
  if (is_monochrome) return 1;
  switch (depth_code) {
    case kZLKDepth2: return 1;
    case kZLKDepth16: return 4;
    case kZLKDepth256: return 8;
    default: return own_bits == 16 || own_bits == 32 ? 24 : own_bits;
  }
}

}  // namespace

void ZLKBmpSaveDIBStream(plat::TStream& stream, plat::TBitmap& bitmap, int depth_code) {
  if (depth_code != kZLKDepthOwn && depth_code != kZLKDepth2 && depth_code != kZLKDepth16 &&
      depth_code != kZLKDepth256) {
    ZLKRaise<plat::EWriteError>(SBadDepthCode, {depth_code});
  }
  plat::HBITMAP handle = bitmap.Handle();
  if (handle == nullptr) ZLKRaise<plat::EInvalidGraphic>(SBitmapHasNoImage);
  ScopedDc dc(plat::CreateCompatibleDC(nullptr));

  // Room for the header and a 256-entry colour table, aligned for the header.
  std::vector<uint32_t> info_words((kInfoHeaderBytes + 256 * sizeof(plat::RGBQUAD)) / 4, 0);
  auto* info = reinterpret_cast<plat::BITMAPINFO*>(info_words.data());
  info->bmiHeader.biSize = kInfoHeaderBytes;
  if (!dc || plat::GetDIBits(dc.get(), handle, 0, 0, nullptr, info, plat::DIB_RGB_COLORS) == 0) {
    ZLKRaise<plat::EInvalidGraphic>(SBitmapHasNoImage);
  }
  const int width = info->bmiHeader.biWidth;
  const int height = info->bmiHeader.biHeight;
  const int bits = BitCountOf(depth_code, info->bmiHeader.biBitCount, bitmap.Monochrome());

  plat::BITMAPINFOHEADER& header = info->bmiHeader;
  header = {};
  header.biSize = kInfoHeaderBytes;
  header.biWidth = width;
  header.biHeight = height;  // positive: bottom-up rows
  header.biPlanes = 1;
  header.biBitCount = static_cast<plat::WORD>(bits);
  header.biCompression = plat::BI_RGB;
  const uint64_t stride = (static_cast<uint64_t>(width) * bits + 31) / 32 * 4;
  const uint64_t image_bytes = stride * static_cast<uint64_t>(height);
  const uint64_t palette_entries = bits <= 8 ? uint64_t{1} << bits : 0;
  const uint64_t pixel_offset = kFileHeaderBytes + kInfoHeaderBytes + palette_entries * 4;
  if (pixel_offset + image_bytes > INT32_MAX) {
    ZLKRaise<plat::EWriteError>(SItemTooLong, {static_cast<long long>(pixel_offset + image_bytes)});
  }
  std::vector<uint8_t> pixels(static_cast<size_t>(image_bytes));
  if (plat::GetDIBits(dc.get(), handle, 0, static_cast<plat::UINT>(height), pixels.data(), info,
                      plat::DIB_RGB_COLORS) != height) {
    ZLKRaise<plat::EInvalidGraphic>(SBitmapHasNoImage);
  }

  LittleEndianBytes out;
  out.U16(kBmpMagic);
  out.U32(static_cast<uint32_t>(pixel_offset + image_bytes));
  out.U16(0);
  out.U16(0);
  out.U32(static_cast<uint32_t>(pixel_offset));
  out.U32(kInfoHeaderBytes);
  out.U32(static_cast<uint32_t>(width));
  out.U32(static_cast<uint32_t>(height));
  out.U16(1);
  out.U16(static_cast<uint32_t>(bits));
  out.U32(plat::BI_RGB);
  out.U32(static_cast<uint32_t>(image_bytes));
  for (int i = 0; i < 4; ++i) out.U32(0);  // resolution and colour counts
  const auto* colours = reinterpret_cast<const plat::RGBQUAD*>(
      reinterpret_cast<const uint8_t*>(info_words.data()) + kInfoHeaderBytes);
  for (uint64_t i = 0; i < palette_entries; ++i) {
    const plat::RGBQUAD& entry = colours[i];
    const uint8_t quad[4] = {entry.rgbBlue, entry.rgbGreen, entry.rgbRed, 0};
    out.Raw(quad, 4);
  }
  out.Raw(pixels.data(), pixels.size());
  stream.WriteBuffer(out.bytes().data(), static_cast<int64_t>(out.bytes().size()));
}

}  // namespace zlk
