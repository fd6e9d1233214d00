// Length prefixes come from files that may be damaged: each one is compared
// with what the stream still holds before it sizes an allocation or a loop.
#include "common/checked_reads.h"

#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "zlk/stream_utils.h"

namespace zlk {

int32_t DecodeInt32Le(const uint8_t* bytes) {
  // Byte 0 is the least significant. For example, bytes 01 00 00 80 build 0x80000001, which the
  // cast turns into -2147483647.
  const uint32_t value = static_cast<uint32_t>(bytes[0]) | (static_cast<uint32_t>(bytes[1]) << 8) |
                         (static_cast<uint32_t>(bytes[2]) << 16) |
                         (static_cast<uint32_t>(bytes[3]) << 24);
  return static_cast<int32_t>(value);
}

void EncodeInt32Le(int32_t value, uint8_t* bytes) {
  // Working on the uint32_t bits keeps the shifts defined for negative values; -1 writes four 0xFF
  // bytes.
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) bytes[i] = static_cast<uint8_t>(bits >> (8 * i));
}

int64_t BytesRemaining(plat::TStream& stream) {
  const int64_t position = stream.Position();
  const int64_t size = stream.Size();
  // Clamped so that a position past the end gives 0, never a negative count.
  return size > position ? size - position : 0;
}

int32_t ReadInt32(plat::TStream& stream) {
  uint8_t bytes[4];
  stream.ReadBuffer(bytes, 4);
  return DecodeInt32Le(bytes);
}

void WriteInt32(plat::TStream& stream, int32_t value) {
  uint8_t bytes[4];
  EncodeInt32Le(value, bytes);
  stream.WriteBuffer(bytes, 4);
}

int32_t ReadCheckedLength(plat::TStream& stream) {
  const int32_t length = ReadInt32(stream);
  const int64_t remaining = BytesRemaining(stream);
  // Negative lengths and lengths beyond what is left are refused. With 10 bytes remaining, a
  // prefix of 10 passes and a prefix of 11 raises.
  if (length < 0 || length > remaining) {
    ZLKRaise<plat::EReadError>(SLengthOutOfRange, {length, static_cast<long long>(remaining)});
  }
  return length;
}

std::vector<uint8_t> ReadLengthPrefixed(plat::TStream& stream, TZLKLoadBudget* budget) {
  const int32_t length = ReadCheckedLength(stream);
  // The budget is charged before the vector is sized, so a refused load allocates nothing.
  if (budget != nullptr) budget->Take(length);
  std::vector<uint8_t> bytes(static_cast<size_t>(length));
  // A zero length reads nothing and leaves the vector empty.
  if (length > 0) stream.ReadBuffer(bytes.data(), length);
  return bytes;
}

void WriteLengthPrefixed(plat::TStream& stream, std::span<const uint8_t> bytes) {
  // More than INT32_MAX bytes would not fit the int32 prefix, so the call is refused before any
  // byte is written.
  if (bytes.size() > static_cast<size_t>(INT32_MAX)) {
    ZLKRaise<plat::EWriteError>(SItemTooLong, {static_cast<long long>(bytes.size())});
  }
  WriteInt32(stream, static_cast<int32_t>(bytes.size()));
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
}

}  // namespace zlk
