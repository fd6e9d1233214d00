// The size of the processor's last-level cache, for loops that choose
// between ordinary stores and stores past the caches: what fits in the cache
// is cheaper to write through it, where the next reader finds it; only what
// cannot fit is better written around it.
#ifndef PELRITH_CORE_CACHE_SIZE_H_
#define PELRITH_CORE_CACHE_SIZE_H_

#include <unistd.h>

#include <cstdint>
#include <initializer_list>

namespace cache_size_internal {
inline thread_local int64_t bytes_for_testing = 0;

// What is assumed when the C runtime cannot say.
constexpr int64_t kUnknownCacheBytes = int64_t{8} << 20;
}  // namespace cache_size_internal

// The last-level cache in bytes: the third level where there is one, else
// the second, as the C runtime reads it from the processor once.
[[nodiscard]] inline int64_t IpiLastLevelCacheBytes() {
  static const int64_t bytes = [] {
    for (const int level : {_SC_LEVEL3_CACHE_SIZE, _SC_LEVEL2_CACHE_SIZE}) {
      const long size = sysconf(level);
      if (size > 0) return static_cast<int64_t>(size);
    }
    return cache_size_internal::kUnknownCacheBytes;
  }();
  const int64_t override_bytes = cache_size_internal::bytes_for_testing;
  return override_bytes > 0 ? override_bytes : bytes;
}

// Test aid: on this thread, while it lives, the cache is taken to hold
// `bytes`, so that a test can reach the paths for data larger than the cache
// with small images.
class ScopedLastLevelCacheBytesForTesting {
 public:
  explicit ScopedLastLevelCacheBytesForTesting(int64_t bytes) : saved_(cache_size_internal::bytes_for_testing) {
    cache_size_internal::bytes_for_testing = bytes;
  }
  ~ScopedLastLevelCacheBytesForTesting() { cache_size_internal::bytes_for_testing = saved_; }
  ScopedLastLevelCacheBytesForTesting(const ScopedLastLevelCacheBytesForTesting&) = delete;
  ScopedLastLevelCacheBytesForTesting& operator=(const ScopedLastLevelCacheBytesForTesting&) = delete;

 private:
  int64_t saved_;
};

#endif  // PELRITH_CORE_CACHE_SIZE_H_
