// The compressed stream: an int32 total, then blocks of one int32 length and
// one coded chunk of at most 32781 source bytes each. The reader trusts none
// of the lengths: the total must fit the stream, every block length must lie
// in 1..32782 and inside the total, and the stream must end exactly at 0.
// Each block is decoded onto the destination's end as it comes, and the
// decoded bytes may not pass what the data can hold.
#include <algorithm>
#include <vector>

#include "common/checked_reads.h"
#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "zlk/lzrw.h"
#include "zlk/stream_utils.h"

namespace zlk {
namespace {

constexpr int32_t kBlockHeaderBytes = 4;

// Offsets into a BMP file image: the file header is 14 bytes, the info
// header's size comes first in what follows.
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kCoreHeaderBytes = 12;
constexpr size_t kInfoHeaderMinBytes = 40;
constexpr int64_t kPaletteAndMasksBytes = 256 * 4 + 16;
// A RIFF wave: "RIFF", then the size of what follows it.
constexpr size_t kRiffHeaderBytes = 8;

[[noreturn]] void RaiseDamaged() { ZLKRaise<plat::EReadError>(SCompressedStreamDamaged); }

uint32_t U16At(std::span<const uint8_t> bytes, size_t at) { return bytes[at] | (bytes[at + 1] << 8); }
uint32_t U32At(std::span<const uint8_t> bytes, size_t at) {
  return static_cast<uint32_t>(DecodeInt32Le(bytes.data() + at));
}

int64_t UndeclaredLimit(int64_t coded_bytes) {
  return std::min(kZLKMaxDecodedBytes, std::max(kZLKUndeclaredFloorBytes, kZLKUndeclaredExpansion * coded_bytes));
}

// Restores a destination's size and position unless dismissed.
class DestinationGuard {
 public:
  explicit DestinationGuard(plat::TStream& dest) : dest_(dest), size_(dest.Size()), position_(dest.Position()) {}
  ~DestinationGuard() {
    if (is_dismissed_) return;
    try {
      dest_.SetSize(size_);
      dest_.SetPosition(position_);
    } catch (...) {
      // The refusal on its way out says what went wrong; a file that cannot
      // be cut back is left to its own stream's clean-up.
    }
  }
  void Dismiss() { is_dismissed_ = true; }

 private:
  plat::TStream& dest_;
  int64_t size_;
  int64_t position_;
  bool is_dismissed_ = false;
};

}  // namespace

int64_t ZLKBmpDeclaredBytes(std::span<const uint8_t> head) {
  const auto none = static_cast<int64_t>(head.size());
  if (head.size() < kFileHeaderBytes + kCoreHeaderBytes || head[0] != 'B' || head[1] != 'M') return none;
  const uint32_t info_bytes = U32At(head, kFileHeaderBytes);
  int64_t width = 0, height = 0, bits = 0;
  if (info_bytes == kCoreHeaderBytes) {
    width = U16At(head, 18);
    height = U16At(head, 20);
    bits = U16At(head, 24);
  } else {
    if (info_bytes < kInfoHeaderMinBytes || head.size() < kFileHeaderBytes + 16) return none;
    width = static_cast<int32_t>(U32At(head, 18));
    height = static_cast<int32_t>(U32At(head, 22));
    bits = U16At(head, 28);
  }
  if (height < 0) height = -height;  // a top-down image
  if (width <= 0 || height <= 0 || bits <= 0 || bits > 32 || info_bytes > kZLKMaxDecodedBytes) return none;
  // Rows at no fewer than 8 bits a pixel, twice over: room for run-length
  // coded rows, which may run longer than plain ones, and their row ends.
  const int64_t row_bytes = (width * std::max<int64_t>(bits, 8) + 31) / 32 * 4;
  const int64_t rows_bytes = height * (2 * row_bytes + 2) + 2;
  return std::min(kZLKMaxDecodedBytes, int64_t{kFileHeaderBytes} + info_bytes + kPaletteAndMasksBytes + rows_bytes);
}

TZLKDecodedLimit ZLKBitmapImageLimit() { return {ZLKBmpDeclaredBytes}; }

TZLKDecodedLimit ZLKWaveLimit() {
  return {[](std::span<const uint8_t> head) -> int64_t {
    if (head.size() < kRiffHeaderBytes || !std::equal(head.begin(), head.begin() + 4, "RIFF")) {
      return static_cast<int64_t>(head.size());
    }
    return std::min<int64_t>(kZLKMaxDecodedBytes, int64_t{U32At(head, 4)} + kRiffHeaderBytes);
  }};
}

void SaveCompressedStream(plat::TStream& source, plat::TStream& dest, int64_t count, const TZLKDecodedLimit& limit) {
  DestinationGuard guard(dest);
  const int64_t total_at = dest.Position();
  WriteInt32(dest, 0);  // reserved; the total is known once every block is out
  std::vector<uint8_t> chunk(kZLKLZRWMaxSource);
  std::vector<uint8_t> block(kZLKLZRWBlockBytes);
  int64_t total = 0;
  int64_t plain_bytes = 0;
  int64_t declared_bytes = kZLKMaxDecodedBytes;
  while (count > 0) {
    const int64_t wanted = std::min<int64_t>(count, static_cast<int64_t>(chunk.size()));
    const int64_t got = source.Read(chunk.data(), wanted);
    if (got <= 0) break;
    if (plain_bytes == 0 && limit.declared) {
      declared_bytes = limit.declared(std::span<const uint8_t>(chunk.data(), static_cast<size_t>(got)));
    }
    const uint16_t length =
        ZLKLZRWCompress(std::span<const uint8_t>(chunk.data(), static_cast<size_t>(got)), block);
    WriteInt32(dest, length);
    dest.WriteBuffer(block.data(), length);
    total += length + kBlockHeaderBytes;
    if (total > INT32_MAX) ZLKRaise<plat::EWriteError>(SItemTooLong, {static_cast<long long>(total)});
    plain_bytes += got;
    count -= got;
  }
  // What a reader would refuse is not written: it could never be read back.
  const int64_t max_bytes = std::min(declared_bytes, limit.declared ? kZLKMaxDecodedBytes : UndeclaredLimit(total));
  if (plain_bytes > max_bytes) {
    ZLKRaise<plat::EWriteError>(SCompressedDataTooLarge,
                                {static_cast<long long>(plain_bytes), static_cast<long long>(max_bytes)});
  }
  const int64_t end = dest.Position();
  dest.SetPosition(total_at);
  WriteInt32(dest, static_cast<int32_t>(total));
  dest.SetPosition(end);
  guard.Dismiss();
}

void LoadCompressedStream(plat::TStream& source, plat::TStream& dest, const TZLKDecodedLimit& limit) {
  int32_t total = ReadCheckedLength(source);
  DestinationGuard guard(dest);
  dest.SetPosition(dest.Size());
  int64_t max_bytes = limit.declared ? kZLKMaxDecodedBytes : UndeclaredLimit(total);
  bool is_head = true;
  int64_t decoded_bytes = 0;
  std::vector<uint8_t> block(kZLKLZRWBlockBytes);
  std::vector<uint8_t> decoded(kZLKLZRWBlockBytes);
  while (total > 0) {
    if (total <= kBlockHeaderBytes) RaiseDamaged();
    const int32_t length = ReadInt32(source);
    if (length < 1 || length > static_cast<int32_t>(kZLKLZRWBlockBytes) || length > total - kBlockHeaderBytes) {
      RaiseDamaged();
    }
    source.ReadBuffer(block.data(), length);
    const uint16_t produced =
        ZLKLZRWDecompress(std::span<const uint8_t>(block.data(), static_cast<size_t>(length)), decoded);
    if (is_head && limit.declared) {
      max_bytes = std::min(max_bytes, limit.declared(std::span<const uint8_t>(decoded.data(), produced)));
    }
    is_head = false;
    decoded_bytes += produced;
    if (decoded_bytes > max_bytes) {
      ZLKRaise<plat::EReadError>(SCompressedStreamTooLarge, {static_cast<long long>(max_bytes)});
    }
    dest.WriteBuffer(decoded.data(), produced);
    total -= length + kBlockHeaderBytes;
  }
  guard.Dismiss();
}

}  // namespace zlk
