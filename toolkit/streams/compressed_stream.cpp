// The compressed stream: an int32 total, then blocks of one int32 length and
// one coded chunk of at most 32781 source bytes each. The reader trusts none
// of the lengths: the total must fit the stream, every block length must lie
// in 1..32782 and inside the total, and the stream must end exactly at 0.
// The blocks are decoded once to learn what they decode to, which may not
// pass what the data can hold nor the load's budget, and only then decoded
// again into memory allocated once at that size.
#include <algorithm>
#include <vector>

#include "common/checked_reads.h"
#include "common/destination_guard.h"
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

// Reused by both walks over the blocks: one coded block and what it decodes to.
struct BlockBuffers {
  std::vector<uint8_t> block = std::vector<uint8_t>(kZLKLZRWBlockBytes);
  std::vector<uint8_t> decoded = std::vector<uint8_t>(kZLKLZRWBlockBytes);
};

// Reads the blocks of a stream whose total was just read, handing what each
// decodes to to `take`; every length is checked before it is used.
template <class Take>
void WalkBlocks(plat::TStream& source, int32_t total, BlockBuffers& buffers, Take take) {
  while (total > 0) {
    if (total <= kBlockHeaderBytes) RaiseDamaged();
    const int32_t length = ReadInt32(source);
    if (length < 1 || length > static_cast<int32_t>(kZLKLZRWBlockBytes) || length > total - kBlockHeaderBytes) {
      RaiseDamaged();
    }
    source.ReadBuffer(buffers.block.data(), length);
    const uint16_t produced =
        ZLKLZRWDecompress(std::span<const uint8_t>(buffers.block.data(), static_cast<size_t>(length)), buffers.decoded);
    take(std::span<const uint8_t>(buffers.decoded.data(), produced));
    total -= length + kBlockHeaderBytes;
  }
}

// What the stream decodes to, learnt by decoding it without keeping a byte:
// past what `limit` and the coded bytes allow it is refused, and the budget
// takes it, all before the caller allocates anything for it.
int64_t MeasureDecoded(plat::TStream& source, int32_t total, const TZLKDecodedLimit& limit, TZLKLoadBudget* budget,
                       BlockBuffers& buffers) {
  int64_t max_bytes = ZLKDecodedBytesFor(total);
  bool is_head = true;
  int64_t decoded_bytes = 0;
  WalkBlocks(source, total, buffers, [&](std::span<const uint8_t> decoded) {
    if (is_head && limit.declared) max_bytes = std::min(max_bytes, limit.declared(decoded));
    is_head = false;
    decoded_bytes += static_cast<int64_t>(decoded.size());
    if (decoded_bytes > max_bytes) {
      ZLKRaise<plat::EReadError>(SCompressedStreamTooLarge, {static_cast<long long>(max_bytes)});
    }
    // Refused as soon as the load has less left than is decoded so far.
    if (budget != nullptr && decoded_bytes > budget->Left()) budget->Take(decoded_bytes);
  });
  if (budget != nullptr) budget->Take(decoded_bytes);
  return decoded_bytes;
}

// Decodes the stream at the source's position twice: once to measure it,
// then into the memory `reserve` allocates for the measured size, handing
// each block to `put`. The second walk must give what the first measured.
template <class Reserve, class Put>
void DecodeMeasured(plat::TStream& source, const TZLKDecodedLimit& limit, TZLKLoadBudget* budget, Reserve reserve,
                    Put put) {
  const int32_t total = ReadCheckedLength(source);
  const int64_t blocks_at = source.Position();
  BlockBuffers buffers;
  const int64_t decoded_bytes = MeasureDecoded(source, total, limit, budget, buffers);
  reserve(decoded_bytes);
  source.SetPosition(blocks_at);
  int64_t put_bytes = 0;
  WalkBlocks(source, total, buffers, [&](std::span<const uint8_t> decoded) {
    put_bytes += static_cast<int64_t>(decoded.size());
    if (put_bytes > decoded_bytes) RaiseDamaged();
    put(decoded);
  });
  if (put_bytes != decoded_bytes) RaiseDamaged();
}

}  // namespace

int64_t ZLKDecodedBytesFor(int64_t stored_bytes) {
  const int64_t expanded = stored_bytes > kZLKMaxDecodedBytes / kZLKDecodedExpansion
                               ? kZLKMaxDecodedBytes
                               : kZLKDecodedExpansion * stored_bytes;
  return std::min(kZLKMaxDecodedBytes, std::max(kZLKDecodedFloorBytes, expanded));
}

TZLKLoadBudget::TZLKLoadBudget(int64_t source_bytes)
    : source_bytes_(source_bytes), limit_(ZLKDecodedBytesFor(source_bytes)) {}

void TZLKLoadBudget::Take(int64_t bytes) {
  if (bytes > Left()) {
    ZLKRaise<plat::EReadError>(SLoadTooLarge, {static_cast<long long>(limit_), static_cast<long long>(source_bytes_)});
  }
  taken_ += bytes;
}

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
  const int64_t max_bytes = std::min(declared_bytes, ZLKDecodedBytesFor(total));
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

void LoadCompressedStream(plat::TStream& source, plat::TStream& dest, const TZLKDecodedLimit& limit,
                          TZLKLoadBudget* budget) {
  DestinationGuard guard(dest);
  DecodeMeasured(
      source, limit, budget,
      [&dest](int64_t decoded_bytes) {
        const int64_t end = dest.Size();
        dest.SetSize(end + decoded_bytes);
        dest.SetPosition(end);
      },
      [&dest](std::span<const uint8_t> decoded) {
        dest.WriteBuffer(decoded.data(), static_cast<int64_t>(decoded.size()));
      });
  guard.Dismiss();
}

std::vector<uint8_t> ZLKLoadCompressedBytes(plat::TStream& source, const TZLKDecodedLimit& limit,
                                            TZLKLoadBudget* budget) {
  std::vector<uint8_t> bytes;
  DecodeMeasured(
      source, limit, budget, [&bytes](int64_t decoded_bytes) { bytes.reserve(static_cast<size_t>(decoded_bytes)); },
      [&bytes](std::span<const uint8_t> decoded) { bytes.insert(bytes.end(), decoded.begin(), decoded.end()); });
  return bytes;
}

}  // namespace zlk
