// Asking the processor ahead for bytes a loop will read soon, where its own
// prefetching does not follow the walk (rows taken backwards through memory,
// or two rows at once).
#ifndef PELRITH_API_FRAME_PREFETCH_H_
#define PELRITH_API_FRAME_PREFETCH_H_

#include <cstddef>
#include <cstdint>

inline void PrefetchBytes(const uint8_t* bytes, size_t count) {
  constexpr size_t kCacheLineBytes = 64;
  for (size_t at = 0; at < count; at += kCacheLineBytes) __builtin_prefetch(bytes + at, 0, 3);
}

#endif  // PELRITH_API_FRAME_PREFETCH_H_
