// Typed reads and writes on the class library's streams, the block-compressed
// stream format, and the device-independent bitmap file image. Integers are
// little-endian. Every reader checks the lengths it meets against the bytes
// the stream still holds and raises plat::EReadError on a breach.
#ifndef ZLK_STREAM_UTILS_H_
#define ZLK_STREAM_UTILS_H_

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/streams.h"
#include "plat/forms/strings.h"

namespace zlk {

class TZLKWave;

// Colour depth codes of the bitmap writers.
constexpr int kZLKDepthOwnStream = -1;  // the bitmap's own stream form
constexpr int kZLKDepthOwn = 0;         // the bitmap's own depth (16 and 32 bits: 24)
constexpr int kZLKDepth2 = 2;           // 1 bit
constexpr int kZLKDepth16 = 16;         // 4 bits
constexpr int kZLKDepth256 = 256;       // 8 bits

// How many bytes one compressed stream may decode to. A few coded bytes can
// stand for thousands of decoded ones, so a reader takes no more than its
// data can hold: no stream decodes to more than ZLKDecodedBytesFor its coded
// bytes (kZLKDecodedExpansion times them, never less than
// kZLKDecodedFloorBytes, never more than kZLKMaxDecodedBytes), however large
// a size its data declare. Data that declare their own size (a bitmap file
// image, a wave) are held to what their header declares as well, through
// `declared`, which is asked once with the first decoded block and answers
// the most bytes the data may have (the bytes it was given when they hold no
// such header).
struct TZLKDecodedLimit {
  std::function<int64_t(std::span<const uint8_t> head)> declared;
};
constexpr int64_t kZLKDecodedExpansion = 64;
constexpr int64_t kZLKDecodedFloorBytes = int64_t{16} << 20;
constexpr int64_t kZLKMaxDecodedBytes = int64_t{1} << 30;
int64_t ZLKDecodedBytesFor(int64_t stored_bytes);

// What one load may keep in memory in all, shared by everything it reads
// (every item of a list file, not each stream alone): ZLKDecodedBytesFor the
// bytes of the stream it reads from. A reader takes from it what it is about
// to allocate before it allocates it; a take that would pass the budget is
// refused with EReadError and takes nothing.
class TZLKLoadBudget {
 public:
  explicit TZLKLoadBudget(int64_t source_bytes);
  int64_t Limit() const { return limit_; }
  int64_t Left() const { return limit_ - taken_; }
  void Take(int64_t bytes);

 private:
  int64_t source_bytes_;
  int64_t limit_;
  int64_t taken_ = 0;
};

// The limits of data that declare their size: a BMP file image (by its
// header's width, height and bit count) and a RIFF wave (by its RIFF size).
TZLKDecodedLimit ZLKBitmapImageLimit();
TZLKDecodedLimit ZLKWaveLimit();
// The most bytes of a bitmap file image whose first bytes are `head`.
int64_t ZLKBmpDeclaredBytes(std::span<const uint8_t> head);

// Compressed stream, written at the destination's position: an int32 total
// of the bytes that follow, then per chunk of at most 32781 source bytes an
// int32 block length and the coded block. Reads up to `count` bytes from the
// source's position and leaves the destination after the last block. Data
// that would pass what a reader takes back from the stream written (by
// `limit`, as LoadCompressedStream applies it) are refused with EWriteError,
// the destination cut back to where it began.
void SaveCompressedStream(plat::TStream& source, plat::TStream& dest, int64_t count,
                          const TZLKDecodedLimit& limit = {});
// Decodes one compressed stream from the source's position onto the end of
// the destination. The blocks are decoded once to learn their size, which
// `limit` and the budget (when given: it takes that size) must allow before
// the destination grows by exactly that much, then again into it. All or
// nothing: on a damaged stream (total or block length out of range, a
// damaged block) or one that decodes to more than `limit` or the budget
// allows, EReadError, and the destination is cut back to the size and
// position it had.
void LoadCompressedStream(plat::TStream& source, plat::TStream& dest, const TZLKDecodedLimit& limit = {},
                          TZLKLoadBudget* budget = nullptr);
// The same, into bytes of their own allocated once at the decoded size.
std::vector<uint8_t> ZLKLoadCompressedBytes(plat::TStream& source, const TZLKDecodedLimit& limit,
                                            TZLKLoadBudget* budget);

void stWriteInteger(plat::TStream& stream, int32_t value);
int32_t stReadInteger(plat::TStream& stream);
void stWriteByte(plat::TStream& stream, uint8_t value);
uint8_t stReadByte(plat::TStream& stream);
void stWriteWord(plat::TStream& stream, uint16_t value);
uint16_t stReadWord(plat::TStream& stream);

// Short string: a length byte and the text's bytes (UTF-8). A text of more
// than 255 bytes is refused with EWriteError, nothing written.
void stWriteString(plat::TStream& stream, const std::string& text);
std::string stReadString(plat::TStream& stream);

// The list's text (each line followed by CR LF): compressed as a compressed
// stream, otherwise as an int32 length and the bytes.
void stWriteStringList(plat::TStream& stream, const plat::TStrings& strings, bool compressed);
void stReadStringList(plat::TStream& stream, plat::TStrings& strings, bool compressed);

// Depth code kZLKDepthOwnStream: the bitmap's own stream form; otherwise the
// file image of ZLKBmpSaveDIBStream. Compressed: the image as a compressed
// stream; otherwise an int32 size and the image. Other codes: EWriteError.
// In the bitmap's own form an empty bitmap is an empty image, and an empty
// image reads back as an empty bitmap.
void stWriteBitmap(plat::TStream& stream, plat::TBitmap& bitmap, bool compressed, int depth_code);
void stReadBitmap(plat::TStream& stream, plat::TBitmap& bitmap, bool compressed);

// The wave's compressed form, or its size-prefixed form.
void stWriteWave(plat::TStream& stream, const TZLKWave& wave, bool compressed);
void stReadWave(plat::TStream& stream, TZLKWave& wave, bool compressed);

// Writes the bitmap as a BMP file image (file header, 40-byte info header,
// palette, bottom-up rows) at the depth of `depth_code` (0, 2, 16 or 256; a
// monochrome bitmap always 1 bit) and leaves the stream after it; what the
// stream held before its position stays as it was. Depth reduction is the
// platform's: the same depth keeps indices and palette, another takes the
// default table. A bitmap without an image: EInvalidGraphic; another code:
// EWriteError; nothing is written then.
void ZLKBmpSaveDIBStream(plat::TStream& stream, plat::TBitmap& bitmap, int depth_code);

}  // namespace zlk

#endif  // ZLK_STREAM_UTILS_H_
