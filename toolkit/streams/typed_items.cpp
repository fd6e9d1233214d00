// Typed items on streams: integers, short strings, string lists and bitmaps,
// each either plain or through the compressed stream. Readers take their
// bytes through the checked length reads, so a damaged length is a read
// error before anything is allocated.
#include <vector>

#include "common/checked_reads.h"
#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "zlk/stream_utils.h"

namespace zlk {
namespace {

constexpr size_t kShortStringMax = 255;

bool IsDepthCode(int code) {
  return code == kZLKDepthOwnStream || code == kZLKDepthOwn || code == kZLKDepth2 || code == kZLKDepth16 ||
         code == kZLKDepth256;
}

// The whole content of a memory stream as a compressed stream or as an
// int32 length and the bytes.
void WriteImage(plat::TStream& stream, plat::TMemoryStream& image, bool compressed, const TZLKDecodedLimit& limit) {
  if (compressed) {
    image.SetPosition(0);
    SaveCompressedStream(image, stream, image.Size(), limit);
  } else {
    WriteLengthPrefixed(stream, std::span<const uint8_t>(image.Memory(), image.Length()));
  }
}

// The reverse of WriteImage, into a fresh memory stream at position 0.
void ReadImage(plat::TStream& stream, plat::TMemoryStream& image, bool compressed, const TZLKDecodedLimit& limit) {
  if (compressed) {
    LoadCompressedStream(stream, image, limit);
  } else {
    const std::vector<uint8_t> bytes = ReadLengthPrefixed(stream);
    if (!bytes.empty()) image.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  }
  image.SetPosition(0);
}

}  // namespace

void stWriteInteger(plat::TStream& stream, int32_t value) { WriteInt32(stream, value); }
int32_t stReadInteger(plat::TStream& stream) { return ReadInt32(stream); }

void stWriteByte(plat::TStream& stream, uint8_t value) { stream.WriteBuffer(&value, 1); }

uint8_t stReadByte(plat::TStream& stream) {
  uint8_t value = 0;
  stream.ReadBuffer(&value, 1);
  return value;
}

void stWriteWord(plat::TStream& stream, uint16_t value) {
  const uint8_t bytes[2] = {static_cast<uint8_t>(value), static_cast<uint8_t>(value >> 8)};
  stream.WriteBuffer(bytes, 2);
}

uint16_t stReadWord(plat::TStream& stream) {
  uint8_t bytes[2];
  stream.ReadBuffer(bytes, 2);
  return static_cast<uint16_t>(bytes[0] | (bytes[1] << 8));
}

// A longer text would keep only its length modulo 256, losing the rest
// silently; it is refused instead.
void stWriteString(plat::TStream& stream, const std::string& text) {
  if (text.size() > kShortStringMax) {
    ZLKRaise<plat::EWriteError>(SShortStringTooLong, {static_cast<long long>(text.size())});
  }
  stWriteByte(stream, static_cast<uint8_t>(text.size()));
  if (!text.empty()) stream.WriteBuffer(text.data(), static_cast<int64_t>(text.size()));
}

std::string stReadString(plat::TStream& stream) {
  const uint8_t length = stReadByte(stream);
  std::string text(length, '\0');
  if (length > 0) stream.ReadBuffer(text.data(), length);
  return text;
}

void stWriteStringList(plat::TStream& stream, const plat::TStrings& strings, bool compressed) {
  plat::TStringStream text(strings.Text());
  WriteImage(stream, text, compressed, {});
}

void stReadStringList(plat::TStream& stream, plat::TStrings& strings, bool compressed) {
  plat::TStringStream text;
  ReadImage(stream, text, compressed, {});
  strings.SetText(text.DataString());
}

void stWriteBitmap(plat::TStream& stream, plat::TBitmap& bitmap, bool compressed, int depth_code) {
  if (!IsDepthCode(depth_code)) ZLKRaise<plat::EWriteError>(SBadDepthCode, {depth_code});
  plat::TMemoryStream image;
  if (depth_code == kZLKDepthOwnStream) {
    // An empty bitmap is an empty image, which reads back as an empty
    // bitmap; a header of 0 x 0 pixels would not read back at all.
    if (!bitmap.Empty()) bitmap.SaveToStream(image);
  } else {
    ZLKBmpSaveDIBStream(image, bitmap, depth_code);
  }
  WriteImage(stream, image, compressed, ZLKBitmapImageLimit());
}

void stReadBitmap(plat::TStream& stream, plat::TBitmap& bitmap, bool compressed) {
  plat::TMemoryStream image;
  ReadImage(stream, image, compressed, ZLKBitmapImageLimit());
  if (image.Size() == 0) {
    bitmap.SetSize(0, 0);
  } else {
    bitmap.LoadFromStream(image);
  }
}

}  // namespace zlk
