// The keys and values of a registry hive in memory; see registry_hive.h. Each
// key's subkeys and values form one list in the order they were made, and
// every name is found through its key's hash index, so no lookup walks a list.
#include "registry_hive.h"

#include <sys/mman.h>

#include <algorithm>
#include <cassert>
#include <cstdlib>
#include <new>
#include <utility>

#include "ascii.h"
#include "plat/utf8.h"

namespace plat::internal {
namespace {

// Ids stay below what a NameIndex slot holds: a 64 MiB text names fewer.
constexpr uint32_t kMostRecords = (uint32_t{1} << 26) - 3;
constexpr size_t kHugePageBytes = size_t{2} << 20;
constexpr size_t kSmallPageBytes = 4096;

}  // namespace

ZeroedBlock::ZeroedBlock(size_t bytes) {
  if (bytes >= kHugePageBytes) {
    // One huge page more than needed, so the block can start on a huge
    // page's edge; the rest is given back at once.
    const size_t mapped = bytes + kHugePageBytes;
    void* region = ::mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (region != MAP_FAILED) {
      const uintptr_t start = reinterpret_cast<uintptr_t>(region);
      // Rounds the start up to the next huge-page edge, e.g. a mapping at 0x7f0000123000 gives
      // 0x7f0000200000; the skipped head is always less than one huge page, so the kept range fits
      // in what was mapped.
      const uintptr_t aligned = (start + kHugePageBytes - 1) & ~uintptr_t{kHugePageBytes - 1};
      // Length rounded up to whole small pages, e.g. 3,000,000 bytes keeps 733 pages, 3,002,368
      // bytes; munmap later needs this same length.
      const size_t kept = (bytes + kSmallPageBytes - 1) & ~(kSmallPageBytes - 1);
      // Head and tail are unmapped only when not empty. A failed madvise is ignored: the block
      // works with or without huge pages.
      if (aligned > start) ::munmap(region, aligned - start);
      if (start + mapped > aligned + kept) {
        ::munmap(reinterpret_cast<void*>(aligned + kept), start + mapped - aligned - kept);
      }
      (void)::madvise(reinterpret_cast<void*>(aligned), kept, MADV_HUGEPAGE);
      data_ = reinterpret_cast<void*>(aligned);
      mapped_bytes_ = kept;
      return;
    }
  }
  // Smaller blocks, or a failed mapping, come from calloc, which also zeroes; asking for at least
  // one byte keeps a zero-byte request from returning null and throwing.
  data_ = std::calloc(std::max<size_t>(bytes, 1), 1);
  if (data_ == nullptr) throw std::bad_alloc();
}

// Releases its own block before taking the other's; a self-move is skipped so the block is not
// freed under itself. The move constructor runs this on an empty block, whose Release does
// nothing.
ZeroedBlock& ZeroedBlock::operator=(ZeroedBlock&& other) noexcept {
  if (this != &other) {
    Release();
    data_ = std::exchange(other.data_, nullptr);
    mapped_bytes_ = std::exchange(other.mapped_bytes_, 0);
  }
  return *this;
}

void ZeroedBlock::Release() {
  // A nonzero mapped_bytes_ is the exact length that was kept after trimming, so munmap gives back
  // the whole block.
  if (mapped_bytes_ != 0) {
    ::munmap(data_, mapped_bytes_);
  } else {
    std::free(data_);
  }
  data_ = nullptr;
  mapped_bytes_ = 0;
}

// Linear probing from hash & mask, which needs a power-of-two table (16, doubled). Erased slots
// are reused. The stored id is offset by kFirstId so it never reads as kEmpty or kErased; the tag
// takes the bits above it. Counts are left to Insert.
void NameIndex::Place(uint64_t hash, uint32_t id) {
  const size_t mask = slots_.size() - 1;
  size_t at = hash & mask;
  while (slots_[at] != kEmpty && slots_[at] != kErased) at = (at + 1) & mask;
  slots_[at] = (Tag(hash) << kIdBits) | (id + kFirstId);
}

void NameIndex::Reserve(size_t count) {
  // Only an index with no live ids is laid out again here, because Assign drops the old slots.
  if (live_ != 0) return;
  size_t room = 16;
  while (room * 7 < (count + 1) * 8) room *= 2;
  if (room > slots_.size()) slots_.Assign(room);
}

void NameIndex::Erase(uint64_t hash, uint32_t id) {
  if (slots_.empty()) return;
  const size_t mask = slots_.size() - 1;
  // Matches on the stored id alone; the probe runs until an empty slot, and an id not present
  // changes nothing.
  for (size_t at = hash & mask; slots_[at] != kEmpty; at = (at + 1) & mask) {
    if (slots_[at] != kErased && (slots_[at] & kIdMask) == id + kFirstId) {
      // Marked erased rather than emptied so probes for later ids still go past it; filled_ keeps
      // counting it until the next layout.
      slots_[at] = kErased;
      --live_;
      return;
    }
  }
}

// Id 0 is kHiveRoot; its owner stays kNoHiveKey, so the index never holds it.
Hive::Hive() { keys_.Append(KeyRecord()); }  // the root, without a name

std::string_view Hive::NameOf(uint32_t kind, uint32_t id, uint32_t name_at, uint16_t name_bytes) const {
  // kind | id keeps a key and a value with the same id apart in long_names_, since value kinds
  // carry bit 31.
  const size_t bytes = name_bytes == kLongName ? long_names_.at(kind | id) : name_bytes;
  if ((name_at & kInNames) != 0) return std::string_view(names_).substr(name_at & ~kInNames, bytes);
  return std::string_view(reinterpret_cast<const char*>(text_.data()) + name_at, bytes);
}

uint16_t Hive::NameLength(uint32_t kind, uint32_t id, size_t bytes) {
  // A name of exactly kLongName bytes also goes to the map, e.g. 70,000 bytes records 65535 and
  // stores 70,000 under kind | id.
  if (bytes < kLongName) return static_cast<uint16_t>(bytes);
  long_names_[kind | id] = bytes;
  return kLongName;
}

uint32_t Hive::KeepName(std::string_view name) {
  const size_t at = names_.size();
  names_.append(name);
  // names_ only grows, so earlier offsets stay valid; the tag bit tells NameOf to read names_
  // rather than text_.
  return static_cast<uint32_t>(at) | kInNames;
}

// FNV-1a over the lower-cased name, started from the owner's id, then mixed
// so that the slot (low bits) and the tag (top bits) both hang on every byte.
uint64_t Hive::HashOf(uint32_t owner, std::string_view name) {
  // Seeding with the owner gives the same name under two keys different hashes.
  uint64_t hash = 0xCBF29CE484222325ull ^ (uint64_t{owner} * 0x9E3779B97F4A7C15ull);
  for (char c : name) {
    // Lower-casing here lets a hash match the case-insensitive comparison the finders make.
    hash ^= static_cast<uint8_t>(ToLowerAscii(c));
    hash *= 0x100000001B3ull;
  }
  hash ^= hash >> 29;
  hash *= 0xBF58476D1CE4E5B9ull;
  hash ^= hash >> 32;
  return hash;
}

HiveValueView Hive::ViewOf(uint32_t value) const {
  const ValueRecord& record = values_[value];
  return HiveValueView{ValueName(value), record.type, std::span<const uint8_t>(data_).subspan(record.data_at, record.data_bytes)};
}

void Hive::Link(HiveKeyId owner, uint32_t item, Place place) {
  const uint32_t first = keys_[owner].first_item;
  // Placing first costs one step; placing last walks the whole list, so the parser uses kFirst and
  // reverses once.
  if (place == Place::kFirst || first == kNoItem) {
    SetNext(item, first);
    keys_[owner].first_item = item;
    return;
  }
  uint32_t last = first;
  while (NextOf(last) != kNoItem) last = NextOf(last);
  SetNext(last, item);
}

void Hive::Unlink(HiveKeyId owner, uint32_t item) {
  const uint32_t first = keys_[owner].first_item;
  // An item not in the list leaves it unchanged; the item's own next link is not cleared.
  if (first == item) {
    keys_[owner].first_item = NextOf(item);
    return;
  }
  for (uint32_t at = first; at != kNoItem; at = NextOf(at)) {
    if (NextOf(at) == item) {
      SetNext(at, NextOf(item));
      return;
    }
  }
}

template <class Record>
uint32_t Hive::NewItem(ChunkedRecords<Record>& records, NameIndex& index, uint32_t kind, HiveKeyId owner,
                       uint32_t name_at, size_t name_bytes, uint64_t hash, Place place) {
  // Keeps each id plus kFirstId within the index's 26 id bits and below kValueItem.
  assert(records.size() < kMostRecords);
  Record record;
  record.name_at = name_at;
  record.owner = owner;
  const uint32_t id = records.Append(record);
  // Set after Append because a long name is stored under the new id.
  records[id].name_bytes = NameLength(kind, id, name_bytes);
  Link(owner, id | kind, place);
  // The root and the records removed are not in the index.
  index.Insert(hash, id, [&](uint32_t other) -> std::optional<uint64_t> {
    const Record& at = records[other];
    if (at.owner == kNoHiveKey) return std::nullopt;
    return HashOf(at.owner, NameOf(kind, other, at.name_at, at.name_bytes));
  });
  // A cursor could otherwise stand on a list that just changed.
  ForgetCursors();
  return id;
}

// Both kinds of item are also made by the text's parser, in another file.
template uint32_t Hive::NewItem(ChunkedRecords<Hive::KeyRecord>&, NameIndex&, uint32_t, HiveKeyId, uint32_t, size_t,
                                uint64_t, Hive::Place);
template uint32_t Hive::NewItem(ChunkedRecords<Hive::ValueRecord>&, NameIndex&, uint32_t, HiveKeyId, uint32_t, size_t,
                                uint64_t, Hive::Place);

void Hive::ReverseItemLists() {
  for (HiveKeyId key = 0; key < keys_.size(); ++key) {
    uint32_t reversed = kNoItem;
    // Reverses each list in place, e.g. C→B→A becomes A→B→C; removed keys are reversed too.
    for (uint32_t item = keys_[key].first_item; item != kNoItem;) {
      const uint32_t next = NextOf(item);
      SetNext(item, reversed);
      reversed = item;
      item = next;
    }
    keys_[key].first_item = reversed;
  }
  ForgetCursors();
}

HiveKeyId Hive::FindSubkey(HiveKeyId parent, std::string_view name, uint64_t hash) const {
  return key_index_.Find(hash, [&](uint32_t key) {
    // The owner check is needed because different parents' names can share a slot and tag.
    return keys_[key].owner == parent && EqualsIgnoreCase(KeyName(key), name);
  });
}

HiveKeyId Hive::FindSubkey(HiveKeyId parent, std::string_view name) const {
  return FindSubkey(parent, name, HashOf(parent, name));
}

HiveKeyId Hive::AddSubkey(HiveKeyId parent, std::string_view name, bool* is_new) {
  const uint64_t hash = HashOf(parent, name);
  HiveKeyId key = FindSubkey(parent, name, hash);
  if (is_new != nullptr) *is_new = key == kNoHiveKey;
  // The caller's name is copied into names_, since the record keeps only an offset.
  if (key == kNoHiveKey) key = NewKey(parent, KeepName(name), name.size(), hash, Place::kLast);
  return key;
}

bool Hive::RemoveSubkey(HiveKeyId parent, std::string_view name) {
  const HiveKeyId key = FindSubkey(parent, name);
  if (key == kNoHiveKey) return false;
  Unlink(parent, key);
  // The key and everything below it leave the indexes; their records stay
  // unused until the hive is read again.
  std::vector<HiveKeyId> pending = {key};
  while (!pending.empty()) {
    const HiveKeyId at = pending.back();
    pending.pop_back();
    for (uint32_t item = keys_[at].first_item; item != kNoItem; item = NextOf(item)) {
      if ((item & kValueItem) != 0) {
        const uint32_t value = item & ~kValueItem;
        // The hash is taken before owner is cleared: ValueHash uses the owner, and a cleared one
        // would probe the wrong slot.
        value_index_.Erase(ValueHash(value), value);
        values_[value].owner = kNoHiveKey;
      } else {
        pending.push_back(item);
      }
    }
    // Same order for the key; its item list stays linked for the walk but unreachable.
    key_index_.Erase(KeyHash(at), at);
    keys_[at].owner = kNoHiveKey;
  }
  ForgetCursors();
  return true;
}

uint32_t Hive::ItemAt(Cursor& cursor, uint32_t kind, HiveKeyId key, size_t index) const {
  auto is_other = [kind](uint32_t item) { return item != kNoItem && (item & kValueItem) != kind; };
  // Starts again from the head for another key, after running past the end, or for an index behind
  // the cursor. Asking 0, 1, 2 in turn advances one matching item each; asking 1 after 2 restarts.
  if (cursor.key != key || cursor.item == kNoItem || cursor.index > index) {
    cursor = Cursor{key, 0, keys_[key].first_item};
    while (is_other(cursor.item)) cursor.item = NextOf(cursor.item);
  }
  while (cursor.item != kNoItem && cursor.index < index) {
    do {
      cursor.item = NextOf(cursor.item);
    } while (is_other(cursor.item));
    ++cursor.index;
  }
  return cursor.item;
}

HiveKeyId Hive::SubkeyAt(HiveKeyId key, size_t index) const {
  // Subkeys and values keep separate cursors, so walking both at once does not reset either.
  const uint32_t item = ItemAt(subkey_cursor_, kKeyItem, key, index);
  return item == kNoItem ? kNoHiveKey : item;
}

bool Hive::HasSubkeys(HiveKeyId key) const {
  for (uint32_t item = keys_[key].first_item; item != kNoItem; item = NextOf(item)) {
    // Stops at the first subkey, walking past values before it.
    if ((item & kValueItem) == 0) return true;
  }
  return false;
}

HiveKeyInfo Hive::Info(HiveKeyId key) const {
  HiveKeyInfo info;
  for (uint32_t item = keys_[key].first_item; item != kNoItem; item = NextOf(item)) {
    if ((item & kValueItem) == 0) {
      ++info.subkeys;
      // Lengths are in bytes of the stored name.
      info.longest_subkey_name = std::max(info.longest_subkey_name, KeyName(item).size());
      continue;
    }
    const uint32_t value = item & ~kValueItem;
    ++info.values;
    info.longest_value_name = std::max(info.longest_value_name, ValueName(value).size());
    info.longest_data = std::max(info.longest_data, size_t{values_[value].data_bytes});
  }
  return info;
}

uint32_t Hive::FindValueId(HiveKeyId key, std::string_view name, uint64_t hash) const {
  return value_index_.Find(hash, [&](uint32_t value) {
    return values_[value].owner == key && EqualsIgnoreCase(ValueName(value), name);
  });
}

std::optional<HiveValueView> Hive::FindValue(HiveKeyId key, std::string_view name) const {
  const uint32_t value = FindValueId(key, name, HashOf(key, name));
  // FindValueId gives kNoHiveKey, not kNoItem, for a missing name.
  if (value == kNoHiveKey) return std::nullopt;
  return ViewOf(value);
}

std::optional<HiveValueView> Hive::ValueAt(HiveKeyId key, size_t index) const {
  const uint32_t item = ItemAt(value_cursor_, kValueItem, key, index);
  if (item == kNoItem) return std::nullopt;
  return ViewOf(item & ~kValueItem);
}

void Hive::SetValue(HiveKeyId key, std::string_view name, uint32_t type, std::span<const uint8_t> data) {
  const uint64_t hash = HashOf(key, name);
  uint32_t value = FindValueId(key, name, hash);
  // An existing value keeps its record, place and name's case; a new one goes last.
  if (value == kNoHiveKey) value = NewValue(key, KeepName(name), name.size(), hash, Place::kLast);
  // The data goes after all the rest; what the value held before stays
  // unused until the hive is read again.
  values_[value].type = type;
  // E.g. with 100 bytes in data_, 4 new bytes get data_at 100 and data_bytes 4. Growing data_ can
  // move it, so earlier views no longer hold.
  values_[value].data_at = static_cast<uint32_t>(data_.size());
  values_[value].data_bytes = static_cast<uint32_t>(data.size());
  data_.insert(data_.end(), data.begin(), data.end());
}

bool Hive::RemoveValue(HiveKeyId key, std::string_view name) {
  const uint32_t value = FindValueId(key, name, HashOf(key, name));
  if (value == kNoHiveKey) return false;
  // Unlinked and erased while owner still holds the key, which ValueHash needs.
  Unlink(key, value | kValueItem);
  value_index_.Erase(ValueHash(value), value);
  values_[value].owner = kNoHiveKey;
  ForgetCursors();
  return true;
}

bool IsValidValueName(std::string_view name) {
  for (char c : name) {
    // Bytes of 0x80 and above pass because the comparison is unsigned; an empty name passes, as
    // the default value's.
    if (static_cast<unsigned char>(c) < 0x20) return false;
  }
  return true;
}

bool IsValidKeyName(std::string_view name) {
  return !name.empty() && name.find('\\') == std::string_view::npos && IsValidValueName(name);
}

// The limit applies to the length of ToUtf32's result, not to bytes.
bool IsNewKeyName(std::string_view name) { return IsValidKeyName(name) && ToUtf32(name).size() <= kMaxKeyNameChars; }

}  // namespace plat::internal
