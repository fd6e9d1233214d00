// Small helpers of the toolkit's data tests: streams filled from byte lists
// and the bytes a memory stream holds.
#ifndef ZLK_TESTS_STREAM_BYTES_H_
#define ZLK_TESTS_STREAM_BYTES_H_

#include <cstdint>
#include <vector>

#include "plat/forms/streams.h"

namespace zlk::test {

using Bytes = std::vector<uint8_t>;

// Replaces the stream's content by `bytes`, positioned at 0.
inline void Fill(plat::TMemoryStream& stream, const Bytes& bytes) {
  stream.Clear();
  if (!bytes.empty()) stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  stream.SetPosition(0);
}

inline Bytes BytesOf(const plat::TMemoryStream& stream) {
  return Bytes(stream.Memory(), stream.Memory() + stream.Length());
}

}  // namespace zlk::test

#endif  // ZLK_TESTS_STREAM_BYTES_H_
