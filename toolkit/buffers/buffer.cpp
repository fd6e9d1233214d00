// The abstract item buffer and its stream form. Loading parses every record
// into blocks of its own before the buffer is touched, so a damaged or
// oversized stream changes nothing; each record's size is checked against
// the bytes left before its block is allocated.
#include "zlk/buffer.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "common/checked_reads.h"
#include "common/texts.h"
#include "plat/forms/exceptions.h"

namespace zlk {
namespace {

constexpr int32_t kSignatureBytes = sizeof(kZLKBufferSignature);  // with its zero byte
static_assert(kSignatureBytes == 23);

struct FreeDeleter {
  void operator()(void* block) const { std::free(block); }
};
using Block = std::unique_ptr<void, FreeDeleter>;

struct Record {
  Block block;
  int32_t size = 0;
};

[[noreturn]] void RaiseAbstract() { plat::RaiseRes<plat::EAbstractError>(plat::SAbstractError); }

// Reads the signature record. Anything but the 23 expected bytes is another
// signature: the position goes back and nothing more is read.
bool ReadSignature(plat::TStream& stream) {
  const int64_t start = stream.Position();
  uint8_t record[4 + kSignatureBytes];
  const bool is_ours = stream.Read(record, sizeof record) == static_cast<int64_t>(sizeof record) &&
                       DecodeInt32Le(record) == kSignatureBytes &&
                       std::memcmp(record + 4, kZLKBufferSignature, kSignatureBytes) == 0;
  if (!is_ours) stream.SetPosition(start);
  return is_ours;
}

std::vector<Record> ReadRecords(plat::TStream& stream) {
  std::vector<Record> records;
  while (stream.Position() < stream.Size()) {
    const int32_t size = ReadCheckedLength(stream);
    Block block(std::malloc(size > 0 ? static_cast<size_t>(size) : 1));
    if (!block) plat::RaiseRes<plat::EOutOfMemory>(plat::SOutOfMemory);
    if (size > 0) stream.ReadBuffer(block.get(), size);
    records.push_back({std::move(block), size});
  }
  return records;
}

}  // namespace

void TZLKBuffer::SetMaxEntries(int32_t max_entries) {
  if (max_entries != -1 && max_entries < 1) ZLKRaise<plat::EListError>(SBadMaxEntries, {max_entries});
  max_entries_ = max_entries;
}

void TZLKBuffer::FirstNode(TZLKBufferNode*&) { RaiseAbstract(); }
void TZLKBuffer::NextNode(TZLKBufferNode*&) { RaiseAbstract(); }
void* TZLKBuffer::GetItem(TZLKBufferNode*) { RaiseAbstract(); }
bool TZLKBuffer::EOFBuffer(TZLKBufferNode*) { RaiseAbstract(); }
bool TZLKBuffer::isEmpty() { RaiseAbstract(); }
bool TZLKBuffer::isFull() { RaiseAbstract(); }
bool TZLKBuffer::Put(void*, int32_t) { RaiseAbstract(); }
void* TZLKBuffer::Get() { RaiseAbstract(); }
void TZLKBuffer::Clear() { RaiseAbstract(); }

bool TZLKBuffer::AcceptsLoadOf(int64_t records) { return max_entries_ == -1 || records <= max_entries_; }

void TZLKBuffer::DiscardItem(void* item) {
  if (OnDestroyItem) {
    OnDestroyItem(this, item);
  } else {
    std::free(item);
  }
}

// A handler that claims more than the node holds would copy memory beyond
// the item into the stream; it is refused.
int32_t TZLKBuffer::GetItemSize(TZLKBufferNode* node) {
  int32_t size = node->size;
  if (OnGetItemSize) OnGetItemSize(this, node->item, size);
  if (size < 0 || size > node->size) ZLKRaise<plat::EWriteError>(SItemSizeTooLarge, {size, node->size});
  return size;
}

void TZLKBuffer::SaveToStream(plat::TStream& stream) {
  std::vector<std::pair<TZLKBufferNode*, int32_t>> items;
  TZLKBufferNode* node = nullptr;
  for (FirstNode(node); !EOFBuffer(node); NextNode(node)) items.emplace_back(node, GetItemSize(node));
  WriteInt32(stream, kSignatureBytes);
  stream.WriteBuffer(kZLKBufferSignature, kSignatureBytes);
  for (const auto& [item_node, size] : items) {
    WriteLengthPrefixed(stream, std::span<const uint8_t>(static_cast<const uint8_t*>(item_node->item),
                                                         static_cast<size_t>(size)));
  }
}

void TZLKBuffer::LoadFromStream(plat::TStream& stream) {
  if (!ReadSignature(stream)) return;
  std::vector<Record> records = ReadRecords(stream);
  if (!AcceptsLoadOf(static_cast<int64_t>(records.size()))) ZLKRaise<plat::EReadError>(SBufferFull);
  Clear();
  for (Record& record : records) Put(record.block.release(), record.size);
}

void TZLKBuffer::SaveToFile(const std::string& file_name) {
  plat::TFileStream file(file_name, plat::fmCreate);
  SaveToStream(file);
  file.Close();
}

void TZLKBuffer::LoadFromFile(const std::string& file_name) {
  plat::TFileStream file(file_name, plat::fmOpenRead);
  LoadFromStream(file);
}

}  // namespace zlk
