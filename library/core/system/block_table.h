// The live blocks of a context by address: an open-addressing table with
// linear probing, at most a quarter full, that finds a block's registry slot
// and size class without a node per block. A foreign or already freed
// address is simply not found, and nothing behind an address is ever read.
#ifndef PELRITH_CORE_SYSTEM_BLOCK_TABLE_H_
#define PELRITH_CORE_SYSTEM_BLOCK_TABLE_H_

#include <bit>
#include <cstddef>
#include <cstdint>
#include <vector>

class BlockTable {
 public:
  struct Entry {
    const void* block = nullptr;  // null: an empty place
    uint32_t slot = 0;
    uint32_t size_class = 0;
  };

  // The entry of `block`, or null when it is not in the table.
  [[nodiscard]] const Entry* Find(const void* block) const {
    if (entries_.empty() || block == nullptr) return nullptr;
    for (size_t i = HomeOf(block);; i = (i + 1) & mask_) {
      if (entries_[i].block == block) return &entries_[i];
      if (entries_[i].block == nullptr) return nullptr;
    }
  }

  // Adds a block that is not in the table.
  void Insert(const void* block, uint32_t slot, uint32_t size_class) {
    if (4 * (count_ + 1) > entries_.size()) Grow();
    size_t i = HomeOf(block);
    while (entries_[i].block != nullptr) i = (i + 1) & mask_;
    entries_[i] = {block, slot, size_class};
    ++count_;
  }

  // Removes the entry Find returned, moving back the entries after it that
  // would otherwise be cut off from their home place.
  void Erase(const Entry* entry) {
    size_t hole = static_cast<size_t>(entry - entries_.data());
    for (size_t i = (hole + 1) & mask_; entries_[i].block != nullptr; i = (i + 1) & mask_) {
      const size_t home = HomeOf(entries_[i].block);
      // The entry may fill the hole when its home does not lie in (hole, i].
      if (((i - home) & mask_) >= ((i - hole) & mask_)) {
        entries_[hole] = entries_[i];
        hole = i;
      }
    }
    entries_[hole] = Entry{};
    --count_;
  }

  [[nodiscard]] size_t size() const { return count_; }
  [[nodiscard]] bool empty() const { return count_ == 0; }
  [[nodiscard]] size_t count(const void* block) const { return Find(block) != nullptr ? 1 : 0; }

  void clear() {
    entries_.clear();
    entries_.shrink_to_fit();
    mask_ = 0;
    shift_ = 64;
    count_ = 0;
  }

 private:
  static constexpr size_t kFirstCapacity = 64;

  [[nodiscard]] size_t HomeOf(const void* block) const {
    // Blocks are at least 16-byte aligned: the low bits say nothing.
    const uint64_t key = reinterpret_cast<uintptr_t>(block) >> 4;
    return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> shift_);
  }

  [[gnu::noinline]] void Grow() {
    std::vector<Entry> old;
    old.swap(entries_);
    entries_.assign(old.empty() ? kFirstCapacity : 2 * old.size(), Entry{});
    mask_ = entries_.size() - 1;
    shift_ = 64 - std::countr_zero(entries_.size());
    count_ = 0;
    for (const Entry& e : old) {
      if (e.block != nullptr) Insert(e.block, e.slot, e.size_class);
    }
  }

  std::vector<Entry> entries_;
  size_t mask_ = 0;
  int shift_ = 64;  // keeps the top bits of the hash, as many as the capacity needs
  size_t count_ = 0;
};

#endif  // PELRITH_CORE_SYSTEM_BLOCK_TABLE_H_
