// One registry hive in memory and its text form: a "[Key\Path]" line per key,
// then its values ("name"="text", "n"=dword:0000000a, "b"=hex:01,02, typed
// hex(N): lists, @= for the default value); ';' starts a comment. Names match
// case-insensitively (ASCII) and keep the case they were created with.
//
// A hive of millions of keys costs a few times its text: keys and values are
// small records in chunks that name their text by offset into the bytes the
// hive was read from, and one hash index per kind finds a name below its key.
#ifndef PLAT_KERNEL_REGISTRY_HIVE_H_
#define PLAT_KERNEL_REGISTRY_HIVE_H_

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace plat::internal {

// Deeper key paths are refused, so no walk over a hostile hive runs deep.
constexpr size_t kMaxKeyDepth = 512;
// Larger hive files are refused rather than read whole into memory.
constexpr uint64_t kMaxHiveBytes = uint64_t{64} << 20;
// Keys made from now on have names of at most this many characters; longer
// names in a hive written earlier are still read.
constexpr size_t kMaxKeyNameChars = 255;

using HiveKeyId = uint32_t;
constexpr HiveKeyId kHiveRoot = 0;
constexpr HiveKeyId kNoHiveKey = UINT32_MAX;

// A value as the hive holds it; valid until the hive next changes.
struct HiveValueView {
  std::string_view name;  // "" is the key's default value
  uint32_t type = 0;
  std::span<const uint8_t> data;
};

// What RegQueryInfoKey tells of a key: counts and the longest names and data.
struct HiveKeyInfo {
  size_t subkeys = 0;
  size_t longest_subkey_name = 0;
  size_t values = 0;
  size_t longest_value_name = 0;
  size_t longest_data = 0;
};

// Zeroed memory. A large block is mapped from the system in whole pages
// that the kernel is asked to back with huge pages: a walk that jumps about
// a block of many megabytes then seldom waits for an address translation.
class ZeroedBlock {
 public:
  ZeroedBlock() = default;
  explicit ZeroedBlock(size_t bytes);  // throws std::bad_alloc when none is left
  ~ZeroedBlock() { Release(); }
  ZeroedBlock(ZeroedBlock&& other) noexcept { *this = std::move(other); }
  ZeroedBlock& operator=(ZeroedBlock&& other) noexcept;
  ZeroedBlock(const ZeroedBlock&) = delete;
  ZeroedBlock& operator=(const ZeroedBlock&) = delete;

  void* data() const { return data_; }

 private:
  void Release();
  void* data_ = nullptr;
  size_t mapped_bytes_ = 0;  // 0 when the block came from the heap
};

// Records in chunks of a fixed count: growing copies at most the first
// chunk, which grows as a vector does (so a small hive takes little), and no
// more than one chunk stands part empty.
template <class Record>
class ChunkedRecords {
 public:
  uint32_t size() const { return size_; }
  Record& operator[](uint32_t index) { return chunks_[index >> kShift][index & kMask]; }
  const Record& operator[](uint32_t index) const { return chunks_[index >> kShift][index & kMask]; }
  uint32_t Append(const Record& record) {
    if (size_ <= kMask) {
      first_.push_back(record);
      if (chunks_.empty()) chunks_.push_back(nullptr);
      chunks_[0] = first_.data();
    } else {
      if ((size_ & kMask) == 0) {
        blocks_.emplace_back((size_t{kMask} + 1) * sizeof(Record));
        chunks_.push_back(static_cast<Record*>(blocks_.back().data()));
      }
      chunks_.back()[size_ & kMask] = record;
    }
    return size_++;
  }

 private:
  static constexpr uint32_t kShift = 17;  // a chunk of records is a few megabytes
  static constexpr uint32_t kMask = (uint32_t{1} << kShift) - 1;
  std::vector<Record> first_;
  std::vector<ZeroedBlock> blocks_;  // the chunks after the first
  std::vector<Record*> chunks_;
  uint32_t size_ = 0;
};

// A table of zeroed 32-bit slots.
class ZeroedSlots {
 public:
  bool empty() const { return count_ == 0; }
  size_t size() const { return count_; }
  uint32_t& operator[](size_t index) { return slots()[index]; }
  uint32_t operator[](size_t index) const { return slots()[index]; }
  const uint32_t* data() const { return slots(); }
  // `count` zeroed slots in place of the earlier ones, which go first.
  void Assign(size_t count) {
    block_ = ZeroedBlock();
    block_ = ZeroedBlock(count * sizeof(uint32_t));
    count_ = count;
  }

 private:
  uint32_t* slots() const { return static_cast<uint32_t*>(block_.data()); }
  ZeroedBlock block_;
  size_t count_ = 0;
};

// Ids found by a 64-bit hash of (owner, name): open addressing in a table of
// 32-bit slots, each an id and a few bits of its hash, filled to at most 7/8.
class NameIndex {
 public:
  // The id whose hash is `hash` and for which `is_match(id)` holds, or
  // kNoHiveKey.
  template <class IsMatch>
  uint32_t Find(uint64_t hash, IsMatch&& is_match) const {
    if (slots_.empty()) return kNoHiveKey;
    const size_t mask = slots_.size() - 1;
    for (size_t at = hash & mask;; at = (at + 1) & mask) {
      const uint32_t slot = slots_[at];
      if (slot == kEmpty) return kNoHiveKey;
      if (slot != kErased && (slot >> kIdBits) == Tag(hash) && is_match((slot & kIdMask) - kFirstId)) {
        return (slot & kIdMask) - kFirstId;
      }
    }
  }
  // Adds `id` under `hash`. When the table must grow it is laid out anew
  // from the ids below `id`: `hash_of(id)` gives each one's hash, or nothing
  // for an id that is not in the table.
  template <class HashOf>
  void Insert(uint64_t hash, uint32_t id, HashOf&& hash_of) {
    if ((filled_ + 1) * 8 > slots_.size() * 7) {
      // Twice the room when at least half of what is filled is live; else
      // the same room, cleared of erased slots. The old table goes first.
      const size_t room = slots_.empty() ? 16 : (live_ * 2 >= slots_.size() / 2 ? slots_.size() * 2 : slots_.size());
      slots_.Assign(room);
      // The slot of an id some ids ahead is asked for before this one is
      // placed, so the places do not wait for memory one after another.
      constexpr uint32_t kAhead = 16;
      std::optional<uint64_t> ahead[kAhead];
      for (uint32_t at = 0; at < id + kAhead; ++at) {
        if (at >= kAhead && ahead[at % kAhead]) Place(*ahead[at % kAhead], at - kAhead);
        if (at < id) {
          ahead[at % kAhead] = hash_of(at);
          if (ahead[at % kAhead]) Prefetch(*ahead[at % kAhead]);
        }
      }
      filled_ = live_;
    }
    Place(hash, id);
    ++filled_;
    ++live_;
  }
  void Place(uint64_t hash, uint32_t id);
  void Erase(uint64_t hash, uint32_t id);
  // Room for `count` ids without laying the table out again; only while it
  // is empty.
  void Reserve(size_t count);
  // Asks for the slot where a search for `hash` starts to be brought into the
  // cache, so a search soon after does not wait for memory.
  void Prefetch(uint64_t hash) const {
    if (!slots_.empty()) __builtin_prefetch(slots_.data() + (hash & (slots_.size() - 1)));
  }

 private:
  static constexpr uint32_t kEmpty = 0;
  static constexpr uint32_t kErased = 1;
  static constexpr uint32_t kFirstId = 2;  // an id is kept as id + 2
  static constexpr int kIdBits = 26;       // up to 2^26 - 3 ids: more than a 64 MiB text can name
  static constexpr uint32_t kIdMask = (uint32_t{1} << kIdBits) - 1;
  static uint32_t Tag(uint64_t hash) { return static_cast<uint32_t>(hash >> 58); }

  ZeroedSlots slots_;  // kEmpty is 0
  size_t filled_ = 0;  // live and erased slots
  size_t live_ = 0;
};

class Hive {
 public:
  Hive();
  Hive(const Hive&) = delete;
  Hive& operator=(const Hive&) = delete;

  std::string_view KeyName(HiveKeyId key) const {
    return NameOf(kKeyItem, key, keys_[key].name_at, keys_[key].name_bytes);
  }
  HiveKeyId FindSubkey(HiveKeyId parent, std::string_view name) const;
  // The subkey of that name, made after the others when missing.
  HiveKeyId AddSubkey(HiveKeyId parent, std::string_view name, bool* is_new);
  // Removes the subkey and everything below it; false when there is none.
  bool RemoveSubkey(HiveKeyId parent, std::string_view name);
  // The index-th subkey in the order they were made, or kNoHiveKey. Asking
  // for the subkeys of one key in turn costs one step each.
  HiveKeyId SubkeyAt(HiveKeyId key, size_t index) const;
  bool HasSubkeys(HiveKeyId key) const;
  HiveKeyInfo Info(HiveKeyId key) const;

  std::optional<HiveValueView> FindValue(HiveKeyId key, std::string_view name) const;
  // The index-th value in the order they were made; in turn, one step each.
  std::optional<HiveValueView> ValueAt(HiveKeyId key, size_t index) const;
  // Sets a value, keeping its place (and its name's case) when it exists.
  void SetValue(HiveKeyId key, std::string_view name, uint32_t type, std::span<const uint8_t> data);
  bool RemoveValue(HiveKeyId key, std::string_view name);

 private:
  friend class HiveParser;
  friend class HiveWriter;

  // A key's and a value's place in their key's list of items: a key's id, or
  // a value's id with kValueItem set.
  static constexpr uint32_t kValueItem = uint32_t{1} << 31;
  static constexpr uint32_t kKeyItem = 0;
  static constexpr uint32_t kNoItem = UINT32_MAX;
  // A name offset with this bit is in names_, else in text_.
  static constexpr uint32_t kInNames = uint32_t{1} << 31;
  // A name of this many bytes or more keeps its length in long_names_.
  static constexpr uint16_t kLongName = UINT16_MAX;

  // Packed to 18 and 26 bytes; their fields are read and set by value, never
  // bound to references.
  // A record's owner is a key's parent or a value's key: kNoHiveKey for the
  // root and for a record removed.
  struct __attribute__((packed)) KeyRecord {
    uint32_t name_at = 0;
    uint32_t owner = kNoHiveKey;
    uint32_t first_item = kNoItem;  // subkeys and values, in the order made
    uint32_t next_item = kNoItem;   // the next item of the parent
    uint16_t name_bytes = 0;
  };
  struct __attribute__((packed)) ValueRecord {
    uint32_t name_at = 0;
    uint32_t owner = kNoHiveKey;
    uint32_t next_item = kNoItem;
    uint32_t type = 0;
    uint32_t data_at = 0;  // in data_
    uint32_t data_bytes = 0;
    uint16_t name_bytes = 0;
  };
  // Where a walk through one key's items stopped: asking for the next index
  // goes on from there.
  struct Cursor {
    HiveKeyId key = kNoHiveKey;
    size_t index = 0;
    uint32_t item = kNoItem;
  };

  std::string_view NameOf(uint32_t kind, uint32_t id, uint32_t name_at, uint16_t name_bytes) const;
  std::string_view ValueName(uint32_t value) const {
    return NameOf(kValueItem, value, values_[value].name_at, values_[value].name_bytes);
  }
  HiveValueView ViewOf(uint32_t value) const;
  // Keeps a name given by a caller; the offset and length to record.
  uint32_t KeepName(std::string_view name);
  // The length to record for a name, kept apart when it is long.
  uint16_t NameLength(uint32_t kind, uint32_t id, size_t bytes);
  // The hash a name has below its owner (a key's parent, a value's key).
  static uint64_t HashOf(uint32_t owner, std::string_view name);
  uint64_t KeyHash(HiveKeyId key) const { return HashOf(keys_[key].owner, KeyName(key)); }
  uint64_t ValueHash(uint32_t value) const { return HashOf(values_[value].owner, ValueName(value)); }
  HiveKeyId FindSubkey(HiveKeyId parent, std::string_view name, uint64_t hash) const;
  uint32_t FindValueId(HiveKeyId key, std::string_view name, uint64_t hash) const;
  // A new key or value under the hash of its name, placed first (while
  // parsing; the lists are turned round at the end) or last among its key's
  // items.
  enum class Place { kFirst, kLast };
  HiveKeyId NewKey(HiveKeyId parent, uint32_t name_at, size_t name_bytes, uint64_t hash, Place place) {
    return NewItem(keys_, key_index_, kKeyItem, parent, name_at, name_bytes, hash, place);
  }
  uint32_t NewValue(HiveKeyId key, uint32_t name_at, size_t name_bytes, uint64_t hash, Place place) {
    return NewItem(values_, value_index_, kValueItem, key, name_at, name_bytes, hash, place);
  }
  template <class Record>
  uint32_t NewItem(ChunkedRecords<Record>& records, NameIndex& index, uint32_t kind, HiveKeyId owner,
                   uint32_t name_at, size_t name_bytes, uint64_t hash, Place place);
  // The index-th subkey (kind kKeyItem) or value (kValueItem) of a key, from
  // where `cursor` stopped when it can; kNoItem past the last.
  uint32_t ItemAt(Cursor& cursor, uint32_t kind, HiveKeyId key, size_t index) const;
  void Link(HiveKeyId owner, uint32_t item, Place place);
  void Unlink(HiveKeyId owner, uint32_t item);
  uint32_t NextOf(uint32_t item) const {
    return (item & kValueItem) != 0 ? values_[item & ~kValueItem].next_item : keys_[item].next_item;
  }
  void SetNext(uint32_t item, uint32_t next) {
    if ((item & kValueItem) != 0) {
      values_[item & ~kValueItem].next_item = next;
    } else {
      keys_[item].next_item = next;
    }
  }
  // Puts every key's items back in the order they were made, after a parse
  // placed each first.
  void ReverseItemLists();
  void ForgetCursors() const {
    subkey_cursor_ = Cursor();
    value_cursor_ = Cursor();
  }

  std::vector<uint8_t> text_;  // the text the hive was read from
  std::string names_;          // names that are not in text_ as they are
  std::vector<uint8_t> data_;  // the values' data
  ChunkedRecords<KeyRecord> keys_;
  ChunkedRecords<ValueRecord> values_;
  NameIndex key_index_;    // by parent and name
  NameIndex value_index_;  // by key and name
  std::unordered_map<uint32_t, size_t> long_names_;  // by item
  mutable Cursor subkey_cursor_;
  mutable Cursor value_cursor_;
};

// What a parse skipped: the lines that do not parse, and the values that
// have no key to hold them (before the first section line, or below one that
// was skipped). `first_line` is the 1-based number of the first.
struct HiveDamage {
  size_t lines = 0;
  size_t first_line = 0;
};

// Reads a hive's text into `hive`, which must be new: every key and value
// that parses, the rest skipped and counted in `damage`. The hive keeps the
// text. False, with nothing read, only for a text longer than kMaxHiveBytes.
[[nodiscard]] bool ParseHive(std::vector<uint8_t> text, Hive& hive, HiveDamage* damage);

// Where the text of a hive goes, piece by piece.
class HiveTextSink {
 public:
  virtual ~HiveTextSink() = default;
  // False ends the text there.
  [[nodiscard]] virtual bool Write(std::string_view bytes) = 0;
};

// Writes the text of a hive; ParseHive gives back the same keys and values.
// A key that holds no values is written only when no key below it is, so the
// text is never much longer than any text the hive was parsed from; a hive
// may still be too large to read (kMaxHiveBytes), which the caller checks.
// False when the sink refused a piece.
[[nodiscard]] bool WriteHive(const Hive& hive, HiveTextSink& sink);
// The whole text at once.
std::string SerializeHive(const Hive& hive);

// A name that the text form can hold: no byte below 0x20. Key names also may
// not hold '\' (the path separator) and may not be empty.
bool IsValidValueName(std::string_view name);
bool IsValidKeyName(std::string_view name);
// A key name a new key may have: valid, and of at most kMaxKeyNameChars
// characters.
bool IsNewKeyName(std::string_view name);

}  // namespace plat::internal

#endif  // PLAT_KERNEL_REGISTRY_HIVE_H_
