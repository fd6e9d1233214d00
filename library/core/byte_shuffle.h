// Whether the processor has a byte shuffle (SSSE3). The baseline x86-64
// vector unit has none, so loops over three-byte pixels take a shuffle path
// only where this says so and keep their plain twin for the rest.
//
// Every loop written for the vector unit is chosen through these
// questions, and each has a plain twin that computes the same bytes. While a
// ScopedPlainLoopsForTesting lives on a thread, all answer "no" there, so a
// test can run any operator both ways and hold the results equal.
#ifndef PELRITH_CORE_BYTE_SHUFFLE_H_
#define PELRITH_CORE_BYTE_SHUFFLE_H_

namespace byte_shuffle_internal {
inline thread_local int plain_loop_scopes = 0;
}  // namespace byte_shuffle_internal

[[nodiscard]] inline bool IpiHasByteShuffle() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has && byte_shuffle_internal::plain_loop_scopes == 0;
}

// Whether the byte shuffle also works on 256-bit vectors (AVX2), each
// 128-bit half shuffled on its own.
[[nodiscard]] inline bool IpiHasWideByteShuffle() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
  }();
  return has && byte_shuffle_internal::plain_loop_scopes == 0;
}

// Whether the processor permutes bytes across a whole 512-bit vector, from
// two 64-byte tables at once (AVX-512 with VBMI): a 256-entry byte table is
// then looked up 64 bytes at a time.
[[nodiscard]] inline bool IpiHasWideByteTable() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512bw") != 0 && __builtin_cpu_supports("avx512vbmi") != 0;
  }();
  return has && byte_shuffle_internal::plain_loop_scopes == 0;
}

// Test aid: the plain twins on this thread while it lives. Scopes nest.
class ScopedPlainLoopsForTesting {
 public:
  ScopedPlainLoopsForTesting() { ++byte_shuffle_internal::plain_loop_scopes; }
  ~ScopedPlainLoopsForTesting() { --byte_shuffle_internal::plain_loop_scopes; }
  ScopedPlainLoopsForTesting(const ScopedPlainLoopsForTesting&) = delete;
  ScopedPlainLoopsForTesting& operator=(const ScopedPlainLoopsForTesting&) = delete;
};

#endif  // PELRITH_CORE_BYTE_SHUFFLE_H_
