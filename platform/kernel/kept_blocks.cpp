// The kept blocks of plat/kept_blocks.h: at most a few, holding at most a
// bounded total, taken smallest fitting first.
#include "plat/kept_blocks.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#if defined(__SANITIZE_ADDRESS__)
#define PLAT_POISON_KEPT_BLOCKS 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAT_POISON_KEPT_BLOCKS 1
#endif
#endif
#ifndef PLAT_POISON_KEPT_BLOCKS
#define PLAT_POISON_KEPT_BLOCKS 0
#endif

#if PLAT_POISON_KEPT_BLOCKS
#include <sanitizer/asan_interface.h>
#endif

namespace plat {
namespace {

constexpr size_t kKeptMaxBlocks = 4;
constexpr size_t kKeptMaxTotalBytes = size_t{256} << 20;

void Poison(void* block, size_t bytes) {
#if PLAT_POISON_KEPT_BLOCKS
  ASAN_POISON_MEMORY_REGION(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

void Unpoison(void* block, size_t bytes) {
#if PLAT_POISON_KEPT_BLOCKS
  ASAN_UNPOISON_MEMORY_REGION(block, bytes);
#else
  (void)block;
  (void)bytes;
#endif
}

struct KeptBlock {
  void* bytes;
  size_t capacity_bytes;
};

class KeptBlocks {
 public:
  // The smallest kept block that fits and is at most twice the request; of
  // equal ones the last given back, whose bytes are the likeliest to be in
  // the cache still. (Taking the oldest made a call that frees its result
  // before the next one alternate between two page-sized blocks, and every
  // call missed the cache on the result.)
  void* Take(size_t bytes, size_t* capacity_bytes) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t best = count_;
    for (size_t i = 0; i < count_; ++i) {
      const size_t capacity = kept_[i].capacity_bytes;
      if (capacity < bytes || capacity / 2 > bytes) continue;
      if (best == count_ || capacity <= kept_[best].capacity_bytes) best = i;
    }
    if (best == count_) return nullptr;
    const KeptBlock taken = kept_[best];
    for (size_t i = best; i + 1 < count_; ++i) kept_[i] = kept_[i + 1];
    --count_;
    total_bytes_ -= taken.capacity_bytes;
    *capacity_bytes = taken.capacity_bytes;
    Unpoison(taken.bytes, taken.capacity_bytes);
    return taken.bytes;
  }

  // Keeps the block; the oldest make room and are handed back to be freed.
  size_t Give(KeptBlock block, KeptBlock* released) {
    size_t released_count = 0;
    std::lock_guard<std::mutex> lock(mutex_);
    while (count_ > 0 && (count_ >= kKeptMaxBlocks || total_bytes_ + block.capacity_bytes > kKeptMaxTotalBytes)) {
      released[released_count++] = kept_[0];
      total_bytes_ -= kept_[0].capacity_bytes;
      for (size_t i = 0; i + 1 < count_; ++i) kept_[i] = kept_[i + 1];
      --count_;
    }
    Poison(block.bytes, block.capacity_bytes);
    kept_[count_++] = block;
    total_bytes_ += block.capacity_bytes;
    return released_count;
  }

 private:
  std::mutex mutex_;
  KeptBlock kept_[kKeptMaxBlocks] = {};
  size_t count_ = 0;
  size_t total_bytes_ = 0;
};

KeptBlocks& Kept() {
  // Never destroyed: blocks may be given back by other static destructors.
  static KeptBlocks* kept = new KeptBlocks;
  return *kept;
}

void Free(KeptBlock block) {
  Unpoison(block.bytes, block.capacity_bytes);
  std::free(block.bytes);
}

}  // namespace

void* TakeKeptBlock(size_t bytes, size_t* capacity_bytes, KeptContents contents) noexcept {
  const bool is_zeroed = contents == KeptContents::kZeroed;
  if (bytes >= kKeptBlockMinBytes) {
    if (void* kept = Kept().Take(bytes, capacity_bytes)) {
      if (is_zeroed) std::memset(kept, 0, bytes);
      return kept;
    }
  }
  *capacity_bytes = bytes;
  const size_t fresh_bytes = bytes == 0 ? 1 : bytes;
  return is_zeroed ? std::calloc(fresh_bytes, 1) : std::malloc(fresh_bytes);
}

void GiveKeptBlock(void* block, size_t capacity_bytes) noexcept {
  if (block == nullptr) return;
  if (capacity_bytes < kKeptBlockMinBytes || capacity_bytes > kKeptMaxTotalBytes) {
    std::free(block);
    return;
  }
  KeptBlock released[kKeptMaxBlocks];
  const size_t count = Kept().Give({block, capacity_bytes}, released);
  for (size_t i = 0; i < count; ++i) Free(released[i]);
}

}  // namespace plat
