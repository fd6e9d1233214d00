// One item record: the flag byte, the optional description and identifier,
// then the kind's data. Blocks of bytes (bitmap images, texts, blobs,
// waves) are stored as an int32 size and the bytes, or compressed as a
// compressed stream; sizes are checked against the bytes that remain, and
// taken from the load's budget, before anything is allocated.
#include <algorithm>
#include <span>

#include "common/checked_reads.h"
#include "common/destination_guard.h"
#include "common/texts.h"
#include "listfile/record_load.h"
#include "plat/forms/exceptions.h"
#include "plat/utf8.h"
#include "zlk/list_file.h"
#include "zlk/stream_utils.h"

namespace zlk {
namespace {

// Bit 0x01 compresses every block of the record, 0x02 and 0x04 mark the description and identifier
// that follow the flag byte, 0x08 marks a payload block, and 0x10 to 0x40 carry the pixel format.
constexpr uint8_t kFlagCompressed = 0x01;
constexpr uint8_t kFlagDescription = 0x02;
constexpr uint8_t kFlagIdent = 0x04;
constexpr uint8_t kFlagPayload = 0x08;
constexpr uint8_t kFlagMono = 0x10;
constexpr uint8_t kFlag16Colors = 0x20;
constexpr uint8_t kFlag256Colors = 0x40;

// Offsets into a BMP file image of the info header's size, width and height.
constexpr size_t kInfoSizeAt = 14;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr uint32_t kCoreHeaderBytes = 12;

// A format other than these three gives no bit, which PixelFormatOf reads back as spfDefault.
uint8_t PixelFormatFlag(TZLKSavePixelFormat format) {
  switch (format) {
    case spfMono: return kFlagMono;
    case spf4bit: return kFlag16Colors;
    case spf8bit: return kFlag256Colors;
    default: return 0;
  }
}

// When more than one format bit is set, mono wins, then 16 colours: flags 0x30 read as spfMono.
TZLKSavePixelFormat PixelFormatOf(uint8_t flags) {
  if (flags & kFlagMono) return spfMono;
  if (flags & kFlag16Colors) return spf4bit;
  if (flags & kFlag256Colors) return spf8bit;
  return spfDefault;
}

// An image list's data always follows its flag byte, so the payload bit is neither set nor read
// for that kind.
bool HasPayloadFlag(TZLKListItemClassType kind) { return kind != icImageList; }

// What a compressed payload may decode to: bitmaps and waves what their
// headers declare, texts and stored files what the stream's length allows.
TZLKDecodedLimit PayloadLimit(TZLKListItemClassType kind) {
  switch (kind) {
    case icBitmap: return ZLKBitmapImageLimit();
    case icWave: return ZLKWaveLimit();
    default: return {};
  }
}

// The cut text is what a reader gets back, not the record's full description or file name.
void WriteShortString(plat::TStream& stream, const std::string& text) {
  stWriteString(stream, std::string(plat::CutAtCodePoint(text, kZLKMaxShortString)));
}

// Uncompressed, a block is an int32 size and its bytes; compressed, it is copied into a memory
// stream that is rewound so SaveCompressedStream takes all Size bytes. An empty block still writes
// a compressed stream.
void WriteBlock(plat::TStream& stream, const std::vector<uint8_t>& bytes, bool compressed,
                const TZLKDecodedLimit& limit) {
  if (!compressed) {
    WriteLengthPrefixed(stream, bytes);
    return;
  }
  plat::TMemoryStream source;
  if (!bytes.empty()) source.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
  source.SetPosition(0);
  SaveCompressedStream(source, stream, source.Size(), limit);
}

// The block's bytes, allocated once at their size after the budget took it.
std::vector<uint8_t> ReadBlock(plat::TStream& stream, bool compressed, const TZLKDecodedLimit& limit,
                               TZLKLoadBudget& budget) {
  // Both forms take the block's size from the same budget as the rest of the load.
  if (compressed) return ZLKLoadCompressedBytes(stream, limit, &budget);
  return ReadLengthPrefixed(stream, &budget);
}

// The lines a string list makes of a text: each ends at CR LF, CR or LF,
// or where the text ends.
int64_t TextLineCount(std::span<const uint8_t> text) {
  // For example, "a\r\nb" gives 2 lines and "a\n" gives 1, since a trailing terminator starts no
  // new line; an empty text gives 0.
  int64_t lines = 0;
  size_t at = 0;
  while (at < text.size()) {
    ++lines;
    const auto end = std::find_if(text.begin() + static_cast<std::ptrdiff_t>(at), text.end(),
                                  [](uint8_t c) { return c == '\r' || c == '\n'; });
    if (end == text.end()) break;
    at = static_cast<size_t>(end - text.begin());
    // CR LF counts as one terminator only when the LF directly follows, so "\r\r" is 2 lines.
    at += *end == '\r' && at + 1 < text.size() && text[at + 1] == '\n' ? 2 : 1;
  }
  return lines;
}

// The charge per line that both the writer's check and the reader's budget use, so the two agree.
int64_t TextLineBytes(std::span<const uint8_t> text) { return TextLineCount(text) * kZLKTextLineBytes; }

[[noreturn]] void RaiseDamaged() { ZLKRaise<plat::EReadError>(SListRecordDamaged); }

// Reads the little-endian int32 at `at`, raising SListRecordDamaged when the image is too short to
// hold it.
int32_t ReadInt32At(std::span<const uint8_t> bytes, size_t at) {
  if (bytes.size() < at + 4) RaiseDamaged();
  return DecodeInt32Le(bytes.data() + at);
}

// The width and height a BMP file image declares (a top-down height as its
// magnitude), read from its header alone.
void BitmapSize(std::span<const uint8_t> image, int64_t& width, int64_t& height) {
  // An info header of 12 bytes holds 16-bit width and height at offsets 18 and 20; any other holds
  // 32-bit values at 18 and 22.
  const uint32_t info_bytes = static_cast<uint32_t>(ReadInt32At(image, kInfoSizeAt));
  if (info_bytes == kCoreHeaderBytes) {
    // A size below 22 means the four bytes 18 to 21 are not all there.
    if (image.size() < kHeightAt) RaiseDamaged();
    width = image[kWidthAt] | (image[kWidthAt + 1] << 8);
    height = image[kWidthAt + 2] | (image[kWidthAt + 3] << 8);
    return;
  }
  width = ReadInt32At(image, kWidthAt);
  height = ReadInt32At(image, kHeightAt);
  if (height < 0) height = -height;
}

// Raises SStripSizeMismatch with the declared and the expected sizes, so a strip that does not cut
// into image_count images of width by height is refused.
void RequireStripSize(std::span<const uint8_t> image, int64_t width, int64_t height) {
  int64_t actual_width = 0, actual_height = 0;
  BitmapSize(image, actual_width, actual_height);
  if (actual_width != width || actual_height != height) {
    ZLKRaise<plat::EReadError>(SStripSizeMismatch,
                               {static_cast<long long>(actual_width), static_cast<long long>(actual_height),
                                static_cast<long long>(width), static_cast<long long>(height)});
  }
}

// The field order here must match ReadImageListData. Strips follow only for a positive
// image_count, the mask strip only when masked.
void WriteImageListData(plat::TStream& stream, const TZLKListRecord& record) {
  WriteInt32(stream, record.height);
  WriteInt32(stream, record.width);
  WriteInt32(stream, record.alloc_by);
  stWriteByte(stream, record.masked ? 1 : 0);
  WriteInt32(stream, record.image_count);
  if (record.image_count <= 0) return;
  WriteBlock(stream, record.strip, record.compressed, ZLKBitmapImageLimit());
  if (record.masked) WriteBlock(stream, record.mask_strip, record.compressed, ZLKBitmapImageLimit());
}

void ReadImageListData(plat::TStream& stream, TZLKListRecord& record, TZLKLoadBudget& budget) {
  record.height = ReadInt32(stream);
  record.width = ReadInt32(stream);
  record.alloc_by = ReadInt32(stream);
  record.masked = stReadByte(stream) != 0;
  record.image_count = ReadInt32(stream);
  // The product is formed in int64 so a large count times a width cannot overflow before it is
  // compared with kZLKMaxStripWidth.
  if (record.height <= 0 || record.width <= 0 || record.image_count < 0 ||
      int64_t{record.image_count} * record.width > kZLKMaxStripWidth) {
    ZLKRaise<plat::EReadError>(SImageListSizeDamaged,
                               {record.width, record.height, record.image_count, kZLKMaxStripWidth});
  }
  // No strips were written for a zero count, matching the writer.
  if (record.image_count == 0) return;
  const int64_t strip_width = int64_t{record.image_count} * record.width;
  // A strip of another size is refused from its header, before the rest of
  // it is decoded.
  const TZLKDecodedLimit strip_limit{[&](std::span<const uint8_t> head) {
    // A compressed strip is checked from its decoded head, and what its header declares bounds the
    // decoding.
    RequireStripSize(head, strip_width, record.height);
    return ZLKBmpDeclaredBytes(head);
  }};
  record.strip = ReadBlock(stream, record.compressed, strip_limit, budget);
  // An uncompressed strip gets no head check, so every strip is checked again once read.
  RequireStripSize(record.strip, strip_width, record.height);
  if (record.masked) {
    record.mask_strip = ReadBlock(stream, record.compressed, strip_limit, budget);
    RequireStripSize(record.mask_strip, strip_width, record.height);
  }
}

}  // namespace

// The description and identifier are written only when non-empty or non-zero, so an empty or zero
// one reads back the same. An unknown kind raises after the flag byte is written; callers cut the
// stream back through their guard.
void WriteRecordUnchecked(plat::TStream& stream, TZLKListItemClassType kind, const TZLKListRecord& record) {
  uint8_t flags = PixelFormatFlag(record.pixel_format);
  if (record.compressed) flags |= kFlagCompressed;
  if (!record.description.empty()) flags |= kFlagDescription;
  if (record.ident != 0) flags |= kFlagIdent;
  if (HasPayloadFlag(kind) && record.has_payload) flags |= kFlagPayload;
  stWriteByte(stream, flags);
  if (flags & kFlagDescription) WriteShortString(stream, record.description);
  if (flags & kFlagIdent) WriteInt32(stream, record.ident);
  switch (kind) {
    case icImageList: WriteImageListData(stream, record); break;
    case icBitmap:
    case icStringList:
    case icWave:
      if (flags & kFlagPayload) WriteBlock(stream, record.payload, record.compressed, PayloadLimit(kind));
      break;
    case icGeneric:
      if (flags & kFlagPayload) WriteBlock(stream, record.payload, record.compressed, PayloadLimit(kind));
      // A stored file's name is written even without a payload.
      WriteShortString(stream, record.file_name);
      break;
    default: ZLKRaise<plat::EWriteError>(SListKindUnknown, {static_cast<int>(kind)});
  }
}

// The bytes the reader will take from its budget for this record beyond the item itself. For
// example, a string list payload "a\nb" gives 3 + 2 * kZLKTextLineBytes.
int64_t RecordLoadBytes(TZLKListItemClassType kind, const TZLKListRecord& record) {
  if (kind == icImageList) {
    if (record.image_count <= 0) return 0;
    const auto strip_bytes = static_cast<int64_t>(record.strip.size());
    return record.masked ? strip_bytes + static_cast<int64_t>(record.mask_strip.size()) : strip_bytes;
  }
  if (!HasPayloadFlag(kind) || !record.has_payload) return 0;
  const auto payload_bytes = static_cast<int64_t>(record.payload.size());
  return kind == icStringList ? payload_bytes + TextLineBytes(record.payload) : payload_bytes;
}

// ZLKDecodedBytesFor gives the most a load of `written_bytes` may take, so a record that decodes
// to more than that is refused at write time.
void RequireLoadable(int64_t load_bytes, int64_t written_bytes) {
  const int64_t most = ZLKDecodedBytesFor(written_bytes);
  if (load_bytes > most) {
    ZLKRaise<plat::EWriteError>(
        SListTooLargeToStore,
        {static_cast<long long>(load_bytes), static_cast<long long>(written_bytes), static_cast<long long>(most)});
  }
}

void ZLKWriteListRecord(plat::TStream& stream, TZLKListItemClassType kind, const TZLKListRecord& record) {
  // The guard is dismissed only after the load check, so a refused or failed write leaves the
  // stream as it was before the call.
  DestinationGuard guard(stream);
  const int64_t start = stream.Position();
  WriteRecordUnchecked(stream, kind, record);
  RequireLoadable(RecordLoadBytes(kind, record), stream.Position() - start);
  guard.Dismiss();
}

TZLKListRecord ZLKReadListRecord(plat::TStream& stream, TZLKListItemClassType kind) {
  // A single record read on its own gets a budget of the whole stream's size.
  TZLKLoadBudget budget(stream.Size());
  return ZLKReadListRecord(stream, kind, budget);
}

TZLKListRecord ZLKReadListRecord(plat::TStream& stream, TZLKListItemClassType kind, TZLKLoadBudget& budget) {
  TZLKListRecord record;
  // Fields are read in the order WriteRecordUnchecked writes them.
  const uint8_t flags = stReadByte(stream);
  record.compressed = (flags & kFlagCompressed) != 0;
  record.pixel_format = PixelFormatOf(flags);
  if (flags & kFlagDescription) record.description = stReadString(stream);
  if (flags & kFlagIdent) record.ident = ReadInt32(stream);
  // For an image list a set payload bit is ignored.
  record.has_payload = HasPayloadFlag(kind) && (flags & kFlagPayload) != 0;
  switch (kind) {
    case icImageList: ReadImageListData(stream, record, budget); break;
    case icBitmap:
    case icWave:
      if (record.has_payload) record.payload = ReadBlock(stream, record.compressed, PayloadLimit(kind), budget);
      break;
    case icStringList:
      if (record.has_payload) {
        record.payload = ReadBlock(stream, record.compressed, PayloadLimit(kind), budget);
        // Each line becomes a string of its own once the item holds the text.
        budget.Take(TextLineBytes(record.payload));
      }
      break;
    case icGeneric:
      if (record.has_payload) record.payload = ReadBlock(stream, record.compressed, PayloadLimit(kind), budget);
      // The file name is read even when there is no payload.
      record.file_name = stReadString(stream);
      break;
    // An unknown kind raises after the flag byte, description and identifier have been consumed.
    default: ZLKRaise<plat::EReadError>(SListKindUnknown, {static_cast<int>(kind)});
  }
  return record;
}

}  // namespace zlk
