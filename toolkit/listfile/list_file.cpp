// List files: the magics and suffixes of the kinds, indexed data with its
// offset table, the stream form, and reading one record through the table.
// Count and every offset are checked against the file before they are used;
// each load has one budget of the stream's size for all its items.
#include "zlk/list_file.h"

#include <array>

#include "common/checked_reads.h"
#include "common/destination_guard.h"
#include "common/texts.h"
#include "listfile/record_load.h"
#include "plat/forms/exceptions.h"

namespace zlk {
namespace {

constexpr uint8_t kMagicLength = 8;
constexpr int64_t kOffsetBytes = 4;
constexpr int64_t kHeaderBytes = 1 + kMagicLength + 4;  // length byte, magic, Count

struct KindRow {
  TZLKListItemClassType kind;
  const char* extension;
  const char* magic;
  const char* item_suffix;
};

// The kinds in their order (kinds 0-5), which is also the order magics are
// tried in.
constexpr std::array<KindRow, 6> kKinds{{
    {icImageList, "iml", "ZLKIML30", "iml"},
    {icBitmap, "bml", "ZLKBML30", "bmp"},
    {icWave, "wvl", "ZLKWVL30", "wav"},
    {icStringList, "sll", "ZLKSLL30", "txt"},
    {icGeneric, "gll", "ZLKGLL50", "*"},
    {icRTF, "rtl", "ZLKRTL50", "rtf"},
}};

const KindRow* RowOf(TZLKListItemClassType kind) {
  for (const KindRow& row : kKinds) {
    if (row.kind == kind) return &row;
  }
  return nullptr;
}

std::string WithDot(const char* text, bool with_dot) { return with_dot ? std::string(".") + text : text; }

// Count with 0 <= Count and room for `bytes_each` bytes per item after it.
int32_t ReadCount(plat::TStream& stream, int64_t bytes_each) {
  const int32_t count = ReadInt32(stream);
  const int64_t remaining = BytesRemaining(stream);
  if (count < 0 || int64_t{count} * bytes_each > remaining) {
    ZLKRaise<plat::EReadError>(SListCountDamaged, {count, static_cast<long long>(remaining)});
  }
  return count;
}

// The table after Count; each offset must point past the table and inside
// the stream.
std::vector<int32_t> ReadOffsets(plat::TStream& stream, int32_t count) {
  const int64_t first_record = stream.Position() + int64_t{count} * kOffsetBytes;
  const int64_t size = stream.Size();
  std::vector<int32_t> offsets(static_cast<size_t>(count));
  for (int32_t& offset : offsets) {
    offset = ReadInt32(stream);
    if (offset < first_record || offset >= size) {
      ZLKRaise<plat::EReadError>(SListOffsetDamaged, {offset, static_cast<long long>(size)});
    }
  }
  return offsets;
}

// Every item is taken from the budget before the first is made, so that a
// file of more items than it may hold is refused before any of them.
void ReadRecords(plat::TStream& stream, TZLKListItemClassType kind, int32_t count, TZLKLoadBudget& budget,
                 const TZLKRecordSink& sink) {
  budget.Take(int64_t{count} * kZLKListItemBytes);
  if (sink.OnCount) sink.OnCount(count);
  for (int32_t i = 0; i < count; ++i) {
    TZLKListRecord record = ZLKReadListRecord(stream, kind, budget);
    sink.OnRecord(record);
  }
}

// Writes records and refuses, with the stream cut back to where the writer
// began, what a reader of the bytes written would refuse: the items and what
// reading each record back takes, against the budget of those bytes.
class LoadableWrite {
 public:
  explicit LoadableWrite(plat::TStream& stream) : stream_(stream), guard_(stream), start_(stream.Position()) {}
  void Write(TZLKListItemClassType kind, const TZLKListRecord& record) {
    WriteRecordUnchecked(stream_, kind, record);
    load_bytes_ += kZLKListItemBytes + RecordLoadBytes(kind, record);
  }
  // With the stream at the end of what was written.
  void Finish() {
    RequireLoadable(load_bytes_, stream_.Position() - start_);
    guard_.Dismiss();
  }

 private:
  plat::TStream& stream_;
  DestinationGuard guard_;
  int64_t start_;
  int64_t load_bytes_ = 0;
};

// A sink that keeps every record.
TZLKRecordSink Collect(std::vector<TZLKListRecord>& records) {
  return {[&records](int32_t count) { records.reserve(static_cast<size_t>(count)); },
          [&records](TZLKListRecord& record) { records.push_back(std::move(record)); }};
}

}  // namespace

std::string ZLKListMagic(TZLKListItemClassType kind) {
  const KindRow* row = RowOf(kind);
  return row != nullptr ? row->magic : std::string();
}

std::string ZLKICGetSuffix(TZLKListItemClassType kind, bool with_dot) {
  const KindRow* row = RowOf(kind);
  return row != nullptr ? WithDot(row->extension, with_dot) : std::string();
}

std::string ZLKICGetItemSuffix(TZLKListItemClassType kind, bool with_dot) {
  const KindRow* row = RowOf(kind);
  return row != nullptr ? WithDot(row->item_suffix, with_dot) : std::string();
}

void ZLKWriteIndexedData(plat::TStream& stream, TZLKListItemClassType kind,
                         const std::vector<TZLKListRecord>& records) {
  const auto count = static_cast<int32_t>(records.size());
  LoadableWrite write(stream);
  WriteInt32(stream, count);
  if (count == 0) {
    write.Finish();
    return;
  }
  // The table is reserved, the records written, then the table filled in.
  const int64_t table_at = stream.Position();
  const std::vector<uint8_t> reserved(static_cast<size_t>(count) * kOffsetBytes, 0);
  stream.WriteBuffer(reserved.data(), static_cast<int64_t>(reserved.size()));
  std::vector<int64_t> positions;
  positions.reserve(records.size());
  for (const TZLKListRecord& record : records) {
    positions.push_back(stream.Position());
    write.Write(kind, record);
  }
  const int64_t end = stream.Position();
  if (end > INT32_MAX) ZLKRaise<plat::EWriteError>(SItemTooLong, {static_cast<long long>(end)});
  stream.SetPosition(table_at);
  for (int64_t position : positions) WriteInt32(stream, static_cast<int32_t>(position));
  stream.SetPosition(end);
  write.Finish();
}

void ZLKReadIndexedData(plat::TStream& stream, TZLKListItemClassType kind, const TZLKRecordSink& sink) {
  TZLKLoadBudget budget(stream.Size());
  const int32_t count = ReadCount(stream, kOffsetBytes);
  if (count > 0) ReadOffsets(stream, count);
  ReadRecords(stream, kind, count, budget, sink);
}

std::vector<TZLKListRecord> ZLKReadIndexedData(plat::TStream& stream, TZLKListItemClassType kind) {
  std::vector<TZLKListRecord> records;
  ZLKReadIndexedData(stream, kind, Collect(records));
  return records;
}

void ZLKWriteStreamData(plat::TStream& stream, TZLKListItemClassType kind, const std::vector<TZLKListRecord>& records) {
  LoadableWrite write(stream);
  WriteInt32(stream, static_cast<int32_t>(records.size()));
  for (const TZLKListRecord& record : records) write.Write(kind, record);
  write.Finish();
}

void ZLKReadStreamData(plat::TStream& stream, TZLKListItemClassType kind, const TZLKRecordSink& sink) {
  TZLKLoadBudget budget(stream.Size());
  // Every record holds at least its flag byte.
  const int32_t count = ReadCount(stream, 1);
  ReadRecords(stream, kind, count, budget, sink);
}

std::vector<TZLKListRecord> ZLKReadStreamData(plat::TStream& stream, TZLKListItemClassType kind) {
  std::vector<TZLKListRecord> records;
  ZLKReadStreamData(stream, kind, Collect(records));
  return records;
}

void ZLKWriteListFile(plat::TStream& stream, TZLKListItemClassType kind, const std::vector<TZLKListRecord>& records) {
  const std::string magic = ZLKListMagic(kind);
  if (magic.empty()) ZLKRaise<plat::EWriteError>(SListKindUnknown, {static_cast<int>(kind)});
  const uint8_t length = kMagicLength;
  stream.WriteBuffer(&length, 1);
  stream.WriteBuffer(magic.data(), kMagicLength);
  ZLKWriteIndexedData(stream, kind, records);
}

std::vector<int32_t> ZLKReadOffsetTable(plat::TStream& stream) {
  const int32_t count = ReadCount(stream, kOffsetBytes);
  return ReadOffsets(stream, count);
}

TZLKListItemClassType ZLKReadListMagic(plat::TStream& stream) {
  uint8_t bytes[1 + kMagicLength];
  if (stream.Read(bytes, sizeof bytes) != static_cast<int64_t>(sizeof bytes)) return icInvalid;
  if (bytes[0] != kMagicLength) return icInvalid;
  const std::string magic(reinterpret_cast<const char*>(bytes + 1), kMagicLength);
  for (const KindRow& row : kKinds) {
    if (magic == row.magic) return row.kind;
  }
  return icInvalid;
}

TZLKListItemClassType ZLKListGetFileType(const std::string& file_name, int32_t& count, std::vector<int32_t>* offsets) {
  count = -1;
  plat::TFileStream stream(file_name, plat::fmOpenRead | plat::fmShareDenyWrite);
  const TZLKListItemClassType kind = ZLKReadListMagic(stream);
  if (kind == icInvalid) {
    // Count is given for any magic, as it stands; only a known kind's is
    // checked against its table. A file too short to hold one leaves -1.
    uint8_t bytes[4];
    if (stream.Position() == kHeaderBytes - 4 && stream.Read(bytes, 4) == 4) count = DecodeInt32Le(bytes);
    return kind;
  }
  std::vector<int32_t> table = ZLKReadOffsetTable(stream);
  count = static_cast<int32_t>(table.size());
  if (offsets != nullptr) *offsets = std::move(table);
  return kind;
}

bool ZLKListReadRecordAt(plat::TStream& stream, const std::vector<int32_t>* offsets, int index,
                         TZLKListItemClassType kind, TZLKListRecord& record) {
  if (offsets == nullptr) return false;
  if (index < 0 || static_cast<size_t>(index) >= offsets->size()) {
    ZLKRaise<plat::EReadError>(SListIndexOutOfRange, {index, static_cast<long long>(offsets->size())});
  }
  const int32_t offset = (*offsets)[static_cast<size_t>(index)];
  if (offset < kHeaderBytes || offset >= stream.Size()) {
    ZLKRaise<plat::EReadError>(SListOffsetDamaged, {offset, static_cast<long long>(stream.Size())});
  }
  stream.SetPosition(offset);
  TZLKLoadBudget budget(stream.Size());
  budget.Take(kZLKListItemBytes);
  record = ZLKReadListRecord(stream, kind, budget);
  return true;
}

}  // namespace zlk
