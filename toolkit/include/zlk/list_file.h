// The list file of the toolkit's containers: a length byte 8 and an
// 8-character magic naming the item kind, an int32 Count, a table of Count
// absolute record offsets, then the records in list order (little-endian).
// The stream form of a container (what it keeps in a form) is Count and the
// records without magic and table; an item's own form is one record.
//
// Records are plain values here: the codec moves them between bytes and
// TZLKListRecord and knows nothing of containers. Every length and count
// from a file is checked before it is used: Count must leave room for its
// table, offsets must lie inside the file, sizes and strings must fit in the
// bytes that remain, image-list sizes must be positive with count x Width at
// most 32768, and each strip must be exactly count x Width by Height. A
// breach raises plat::EReadError.
//
// A load's memory is bounded by what it reads from: one TZLKLoadBudget of
// the stream's size serves the whole load (a file, a stream form, one
// record), and takes kZLKListItemBytes for each of Count items before the
// first is read, every payload and strip at its decoded size before it is
// allocated, and kZLKTextLineBytes for each line of a text. What passes the
// budget is refused with EReadError. The writers refuse with EWriteError,
// the stream cut back to where they began, what a reader of the bytes they
// wrote would refuse.
#ifndef ZLK_LIST_FILE_H_
#define ZLK_LIST_FILE_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/forms/streams.h"
#include "zlk/stream_utils.h"

namespace zlk {

enum class TZLKListItemClassType { icImageList, icBitmap, icWave, icStringList, icGeneric, icRTF, icInvalid };
using enum TZLKListItemClassType;

// What an item takes in memory besides its payload (its object, its
// record), as a load's budget counts it.
constexpr int64_t kZLKListItemBytes = 512;
// What a line of a text takes once a string list holds it, besides its
// characters: a string of its own, and half as much again while the list
// grows.
constexpr int64_t kZLKTextLineBytes = 64;

// The colour depth a bitmap is stored with: its own, 1, 4 or 8 bits.
enum class TZLKSavePixelFormat { spfDefault, spfMono, spf4bit, spf8bit };
using enum TZLKSavePixelFormat;

// Image-list strips never grow wider than this many pixels.
constexpr int32_t kZLKMaxStripWidth = 32768;
// A description or file name keeps at most this many bytes (cut on a
// character boundary).
constexpr size_t kZLKMaxShortString = 255;

// The magic of a kind, 8 characters ("ZLKBML30"); empty for icInvalid.
std::string ZLKListMagic(TZLKListItemClassType kind);
// The file extension of a kind ("bml"), and the suffix of its items' own
// files ("bmp"; "*" for generic items): with a dot in front when asked,
// empty for kinds without one.
std::string ZLKICGetSuffix(TZLKListItemClassType kind, bool with_dot);
std::string ZLKICGetItemSuffix(TZLKListItemClassType kind, bool with_dot);

// One item record as a plain value. Which fields count depends on the kind.
struct TZLKListRecord {
  bool compressed = false;
  std::string description;  // at most 255 bytes are stored
  int32_t ident = 0;
  TZLKSavePixelFormat pixel_format = spfDefault;

  // Bitmap, string-list, generic and wave items: the payload is present
  // (flag bit 3) and its bytes: a BMP file image, the text with CR LF after
  // each line, the stored file's bytes, or the RIFF bytes of the wave.
  bool has_payload = false;
  std::vector<uint8_t> payload;
  // Generic items: the stored file's name, without folder.
  std::string file_name;

  // Image-list items: the cell size, growth step, masking and image count,
  // and the strips as BMP file images of image_count x width by height
  // pixels (the mask strip only when masked).
  int32_t height = 16;
  int32_t width = 16;
  int32_t alloc_by = 4;
  bool masked = false;
  int32_t image_count = 0;
  std::vector<uint8_t> strip;
  std::vector<uint8_t> mask_strip;

  bool operator==(const TZLKListRecord&) const = default;
};

// One record at the stream's position; the reader leaves the stream after
// it. The writer cuts the description and file name to 255 bytes. The reader
// without a budget has one of the stream's own.
void ZLKWriteListRecord(plat::TStream& stream, TZLKListItemClassType kind, const TZLKListRecord& record);
TZLKListRecord ZLKReadListRecord(plat::TStream& stream, TZLKListItemClassType kind);
TZLKListRecord ZLKReadListRecord(plat::TStream& stream, TZLKListItemClassType kind, TZLKLoadBudget& budget);

// Called with the checked Count before the first record, then with each
// record as it is read, so that a reader keeps one record at a time.
struct TZLKRecordSink {
  std::function<void(int32_t count)> OnCount;
  std::function<void(TZLKListRecord& record)> OnRecord;
};

// Indexed data: Count, the offset table (when Count > 0) and the records;
// the table is filled in after the records and the stream left at the end.
void ZLKWriteIndexedData(plat::TStream& stream, TZLKListItemClassType kind, const std::vector<TZLKListRecord>& records);
std::vector<TZLKListRecord> ZLKReadIndexedData(plat::TStream& stream, TZLKListItemClassType kind);
void ZLKReadIndexedData(plat::TStream& stream, TZLKListItemClassType kind, const TZLKRecordSink& sink);

// The stream form: Count and the records.
void ZLKWriteStreamData(plat::TStream& stream, TZLKListItemClassType kind, const std::vector<TZLKListRecord>& records);
std::vector<TZLKListRecord> ZLKReadStreamData(plat::TStream& stream, TZLKListItemClassType kind);
void ZLKReadStreamData(plat::TStream& stream, TZLKListItemClassType kind, const TZLKRecordSink& sink);

// The whole file: the magic of `kind` and the indexed data.
void ZLKWriteListFile(plat::TStream& stream, TZLKListItemClassType kind, const std::vector<TZLKListRecord>& records);

// Count and the offset table after the magic, checked: 0 <= Count, room
// for the table, every offset past the table and inside the stream.
std::vector<int32_t> ZLKReadOffsetTable(plat::TStream& stream);

// The kind named by the nine bytes at the stream's position (icInvalid for
// none, also for a stream too short to hold them).
TZLKListItemClassType ZLKReadListMagic(plat::TStream& stream);

// The kind of a list file (icInvalid for no known magic) and its Count (-1
// until it is read; after an unknown magic the int32 there as it stands,
// unchecked); for a known kind with `offsets` given, the offsets
// list receives the table. A Count or table that breaks the checks raises
// EReadError; a file that cannot be opened raises EFOpenError.
TZLKListItemClassType ZLKListGetFileType(const std::string& file_name, int32_t& count, std::vector<int32_t>* offsets);
// Record `index` by the offset table: false without a table; an index
// outside the table or an offset outside the stream raises EReadError.
bool ZLKListReadRecordAt(plat::TStream& stream, const std::vector<int32_t>* offsets, int index,
                         TZLKListItemClassType kind, TZLKListRecord& record);

}  // namespace zlk

#endif  // ZLK_LIST_FILE_H_
