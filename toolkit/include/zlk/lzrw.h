// The toolkit's block coder: one block of at most 32781 source bytes becomes
// a flag byte and either LZ items under 16-bit control words or the bytes
// unchanged. Lengths are 16-bit; the coded layout is fixed by stored files.
#ifndef ZLK_LZRW_H_
#define ZLK_LZRW_H_

#include <cstddef>
#include <cstdint>
#include <span>

namespace zlk {

// The block size both routines were built around: a decoded block never
// exceeds it, and a source chunk of kZLKLZRWMaxSource bytes still fits in it
// when stored unchanged behind its flag.
constexpr size_t kZLKLZRWBlockBytes = 32782;
constexpr size_t kZLKLZRWMaxSource = kZLKLZRWBlockBytes - 1;

constexpr uint8_t kZLKLZRWFlagCompressed = 0x40;
constexpr uint8_t kZLKLZRWFlagStored = 0x80;

// Compresses `source` (at most 65534 bytes) into `dest`, which must hold at
// least source.size() + 1 bytes; returns the bytes written, 1 to
// source.size() + 1. Nothing is read outside `source` and nothing written
// outside `dest`. Raises plat::EInvalidPointer "LZRW Error!" when the hash
// table cannot be had or the arguments break those bounds.
uint16_t ZLKLZRWCompress(std::span<const uint8_t> source, std::span<uint8_t> dest);

// Decodes one block of source.size() bytes into `dest` (normally
// kZLKLZRWBlockBytes long); returns the bytes produced. A block that breaks
// the format (empty, an item or control word cut off, a copy from before the
// start, output beyond `dest`) raises plat::EReadError; `dest` may then hold
// partial output, which the caller drops.
uint16_t ZLKLZRWDecompress(std::span<const uint8_t> source, std::span<uint8_t> dest);

}  // namespace zlk

#endif  // ZLK_LZRW_H_
