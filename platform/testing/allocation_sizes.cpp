// The recorder of plat/allocation_sizes.h. Without a sanitizer the program's
// malloc, calloc, realloc and aligned forms stand in front of the C
// library's own (its __libc_ entry points), which every module of the process
// calls through them; free stays the C library's. With AddressSanitizer its
// allocation hook sees every block instead, since its runtime owns malloc.
#include "plat/allocation_sizes.h"

#include <atomic>
#include <cerrno>
#include <cstdlib>

#if defined(__SANITIZE_ADDRESS__)
#define PLAT_RECORD_BY_HOOK 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLAT_RECORD_BY_HOOK 1
#endif
#endif
#ifndef PLAT_RECORD_BY_HOOK
#define PLAT_RECORD_BY_HOOK 0
#endif

#if PLAT_RECORD_BY_HOOK
#include <sanitizer/allocator_interface.h>
#endif

namespace {

std::atomic<bool> g_is_recording{false};
std::atomic<size_t> g_threshold_bytes{0};
std::atomic<size_t> g_largest_bytes{0};
std::atomic<int64_t> g_large_count{0};

void Record(size_t bytes) {
  if (!g_is_recording.load(std::memory_order_relaxed)) return;
  size_t largest = g_largest_bytes.load(std::memory_order_relaxed);
  while (bytes > largest && !g_largest_bytes.compare_exchange_weak(largest, bytes)) {
  }
  if (bytes >= g_threshold_bytes.load(std::memory_order_relaxed)) ++g_large_count;
}

#if PLAT_RECORD_BY_HOOK
void OnMalloc(const volatile void*, size_t bytes) { Record(bytes); }
void OnFree(const volatile void*) {}
#endif

}  // namespace

namespace plat::testing {

void StartRecordingAllocations(size_t threshold_bytes) {
#if PLAT_RECORD_BY_HOOK
  static const bool is_installed = __sanitizer_install_malloc_and_free_hooks(OnMalloc, OnFree) != 0;
  (void)is_installed;
#endif
  g_is_recording = false;
  g_threshold_bytes = threshold_bytes;
  g_largest_bytes = 0;
  g_large_count = 0;
  g_is_recording = true;
}

AllocationSizes RecordedAllocations() { return {g_largest_bytes.load(), g_large_count.load()}; }

AllocationSizes StopRecordingAllocations() {
  g_is_recording = false;
  return RecordedAllocations();
}

}  // namespace plat::testing

#if !PLAT_RECORD_BY_HOOK
extern "C" {
void* __libc_malloc(size_t bytes);
void* __libc_calloc(size_t count, size_t bytes);
void* __libc_realloc(void* block, size_t bytes);
void* __libc_memalign(size_t alignment, size_t bytes);

void* malloc(size_t bytes) {
  Record(bytes);
  return __libc_malloc(bytes);
}

void* calloc(size_t count, size_t bytes) {
  size_t total = 0;
  if (!__builtin_mul_overflow(count, bytes, &total)) Record(total);
  return __libc_calloc(count, bytes);
}

void* realloc(void* block, size_t bytes) {
  Record(bytes);
  return __libc_realloc(block, bytes);
}

void* memalign(size_t alignment, size_t bytes) {
  Record(bytes);
  return __libc_memalign(alignment, bytes);
}

void* aligned_alloc(size_t alignment, size_t bytes) { return memalign(alignment, bytes); }

int posix_memalign(void** out, size_t alignment, size_t bytes) {
  if (alignment < sizeof(void*) || (alignment & (alignment - 1)) != 0) return EINVAL;
  void* block = memalign(alignment, bytes);
  if (block == nullptr) return ENOMEM;
  *out = block;
  return 0;
}
}
#endif
