// Large blocks kept across calls: the bytes of a page-sized buffer that one
// call frees serve the next page's buffer, instead of a fresh mapping whose
// every 4 KiB faults at first touch (which for a scanned page costs more
// than the work done on it). Process-wide; global-memory blocks come from
// here too. Only a few blocks are kept; a sanitizer build keeps them
// poisoned, so a use after the block was given back is still reported.
#ifndef PLAT_KEPT_BLOCKS_H_
#define PLAT_KEPT_BLOCKS_H_

#include <cstddef>
#include <cstdint>
#include <new>
#include <vector>

namespace plat {

// Blocks from this size on are kept when given back; smaller ones are freed.
inline constexpr size_t kKeptBlockMinBytes = size_t{1} << 20;

enum class KeptContents { kAny, kZeroed };

// At least `bytes` bytes: a kept block of that size up to twice it when there
// is one, the last given back first, else a fresh one from malloc (calloc for
// kZeroed); the first `bytes` are zero with kZeroed. Null when memory runs
// out. `*capacity_bytes` gets the size to give back with.
[[nodiscard]] void* TakeKeptBlock(size_t bytes, size_t* capacity_bytes,
                                  KeptContents contents = KeptContents::kAny) noexcept;
// Keeps a block that TakeKeptBlock (or malloc) made for a later take, or frees
// it; `capacity_bytes` is at most its size. The oldest kept blocks make room.
void GiveKeptBlock(void* block, size_t capacity_bytes) noexcept;

// A standard allocator over kept blocks, for buffers that may hold a page.
template <class T>
struct KeptAllocator {
  using value_type = T;
  KeptAllocator() = default;
  template <class U>
  KeptAllocator(const KeptAllocator<U>&) noexcept {}

  T* allocate(size_t count) {
    if (count > SIZE_MAX / sizeof(T)) throw std::bad_alloc();
    size_t capacity = 0;
    void* block = TakeKeptBlock(count * sizeof(T), &capacity);
    if (block == nullptr) throw std::bad_alloc();
    return static_cast<T*>(block);
  }
  void deallocate(T* block, size_t count) noexcept { GiveKeptBlock(block, count * sizeof(T)); }

  template <class U>
  bool operator==(const KeptAllocator<U>&) const noexcept {
    return true;
  }
};

// A byte buffer whose storage is kept across calls.
using KeptBytes = std::vector<uint8_t, KeptAllocator<uint8_t>>;

}  // namespace plat

#endif  // PLAT_KEPT_BLOCKS_H_
