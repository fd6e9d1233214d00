// The compressed stream: an int32 total, then blocks of one int32 length and
// one coded chunk of at most 32781 source bytes each. The reader trusts none
// of the lengths: the total must fit the stream, every block length must lie
// in 1..32782 and inside the total, and the stream must end exactly at 0.
#include <vector>

#include "common/checked_reads.h"
#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "zlk/lzrw.h"
#include "zlk/stream_utils.h"

namespace zlk {
namespace {

constexpr int32_t kBlockHeaderBytes = 4;

[[noreturn]] void RaiseDamaged() { ZLKRaise<plat::EReadError>(SCompressedStreamDamaged); }

}  // namespace

void SaveCompressedStream(plat::TStream& source, plat::TStream& dest, int64_t count) {
  const int64_t total_at = dest.Position();
  WriteInt32(dest, 0);  // reserved; the total is known once every block is out
  std::vector<uint8_t> chunk(kZLKLZRWMaxSource);
  std::vector<uint8_t> block(kZLKLZRWBlockBytes);
  int64_t total = 0;
  while (count > 0) {
    const int64_t wanted = std::min<int64_t>(count, static_cast<int64_t>(chunk.size()));
    const int64_t got = source.Read(chunk.data(), wanted);
    if (got <= 0) break;
    const uint16_t length =
        ZLKLZRWCompress(std::span<const uint8_t>(chunk.data(), static_cast<size_t>(got)), block);
    WriteInt32(dest, length);
    dest.WriteBuffer(block.data(), length);
    total += length + kBlockHeaderBytes;
    if (total > INT32_MAX) ZLKRaise<plat::EWriteError>(SItemTooLong, {static_cast<long long>(total)});
    count -= got;
  }
  const int64_t end = dest.Position();
  dest.SetPosition(total_at);
  WriteInt32(dest, static_cast<int32_t>(total));
  dest.SetPosition(end);
}

void LoadCompressedStream(plat::TStream& source, plat::TStream& dest) {
  int32_t total = ReadCheckedLength(source);
  std::vector<uint8_t> block(kZLKLZRWBlockBytes);
  std::vector<uint8_t> decoded(kZLKLZRWBlockBytes);
  std::vector<uint8_t> result;
  while (total > 0) {
    if (total <= kBlockHeaderBytes) RaiseDamaged();
    const int32_t length = ReadInt32(source);
    if (length < 1 || length > static_cast<int32_t>(kZLKLZRWBlockBytes) || length > total - kBlockHeaderBytes) {
      RaiseDamaged();
    }
    source.ReadBuffer(block.data(), length);
    const uint16_t produced =
        ZLKLZRWDecompress(std::span<const uint8_t>(block.data(), static_cast<size_t>(length)), decoded);
    result.insert(result.end(), decoded.begin(), decoded.begin() + produced);
    total -= length + kBlockHeaderBytes;
  }
  // Only a stream read whole reaches the destination.
  if (!result.empty()) dest.WriteBuffer(result.data(), static_cast<int64_t>(result.size()));
}

}  // namespace zlk
