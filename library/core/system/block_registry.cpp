// The registered allocator: at most 16384 live blocks per context, each zeroed
// and rounded up to a multiple of 4 bytes. Blocks are found by address in the
// context's block table, so a foreign or already freed address is ignored
// instead of reaching free(), and every block still registered is released
// with the context. Small freed blocks wait in their context, by size class,
// for the next request of their class; built with the address sanitizer every
// block goes back to the C runtime at once, so a use after its free is caught.
#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <mutex>
#include <new>
#include <unordered_set>
#include <vector>

#include <emmintrin.h>

#include "core/status.h"
#include "core/system/system.h"

#if defined(__SANITIZE_ADDRESS__)
#define IPI_KEEPS_SPARE_BLOCKS 0
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define IPI_KEEPS_SPARE_BLOCKS 0
#endif
#endif
#ifndef IPI_KEEPS_SPARE_BLOCKS
#define IPI_KEEPS_SPARE_BLOCKS 1
#endif

namespace {

// Larger requests fail with -1 before malloc.
constexpr size_t kMaxBlockBytes = size_t{1} << 32;
constexpr size_t kSizeClassBytes = 16;
constexpr size_t kSpareMaxBlockBytes = kSpareSizeClasses * kSizeClassBytes;
// What a context keeps of freed blocks at most; the rest is freed at once.
constexpr size_t kSpareMaxTotalBytes = size_t{1} << 20;
constexpr uint32_t kNoSizeClass = UINT32_MAX;

std::mutex g_open_systems_mutex;
auto* g_open_systems = new std::unordered_set<const IpiSystem*>;  // never destroyed
std::atomic<size_t> g_blocks_released_at_close{0};
// Closes so far: a context this thread found open is still open while no
// close has happened since, so its later frees skip the lock.
std::atomic<uint64_t> g_system_closes{0};
thread_local const IpiSystem* t_found_open = nullptr;
thread_local uint64_t t_found_open_at_closes = 0;

// The class of a rounded size, or kNoSizeClass for blocks that are not kept.
uint32_t SizeClassOf(size_t rounded_bytes) {
  if (!IPI_KEEPS_SPARE_BLOCKS || rounded_bytes > kSpareMaxBlockBytes) return kNoSizeClass;
  return static_cast<uint32_t>((rounded_bytes - 1) / kSizeClassBytes);
}

size_t BytesOfClass(uint32_t size_class) { return (size_t{size_class} + 1) * kSizeClassBytes; }

// The first `bytes` (at most a size class's) of a kept block zeroed 16 bytes
// a step (never past the end of their class); for a few dozen bytes these
// stores cost less than the string instruction a memset of unknown size
// becomes.
void ZeroSmallBlock(void* block, size_t bytes) {
  auto* p = static_cast<unsigned char*>(block);
  const __m128i zero = _mm_setzero_si128();
  for (size_t i = 0; i < bytes; i += kSizeClassBytes) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + i), zero);
}

// The failure of IpiAlloc: -1 with ENOMEM; kept out of its usual path.
[[gnu::noinline]] void* RefuseBlock(IpiSystem* sys) {
  errno = ENOMEM;
  IpiReportError(sys, kIpiSystemFailure);
  return nullptr;
}

// A kept block of the class with its first `rounded_bytes` zeroed, or a new
// zeroed one (of the class's whole size when it has one).
void* TakeBlock(IpiSystem* sys, size_t rounded_bytes, uint32_t size_class) {
  if (size_class == kNoSizeClass) return std::calloc(rounded_bytes, 1);
  std::vector<void*>& spares = sys->spare_blocks[size_class];
  if (spares.empty()) return std::calloc(BytesOfClass(size_class), 1);
  void* block = spares.back();
  spares.pop_back();
  sys->spare_bytes -= BytesOfClass(size_class);
  ZeroSmallBlock(block, rounded_bytes);
  return block;
}

void GiveBackBlock(IpiSystem* sys, void* block, uint32_t size_class) {
  if (size_class == kNoSizeClass || sys->spare_bytes + BytesOfClass(size_class) > kSpareMaxTotalBytes) {
    std::free(block);
    return;
  }
  try {
    sys->spare_blocks[size_class].push_back(block);
  } catch (const std::bad_alloc&) {
    std::free(block);  // no room to keep it: it goes back at once
    return;
  }
  sys->spare_bytes += BytesOfClass(size_class);
}

void FreeSpareBlocks(IpiSystem* sys) {
  for (std::vector<void*>& spares : sys->spare_blocks) {
    for (void* block : spares) std::free(block);
    spares.clear();
    spares.shrink_to_fit();
  }
  sys->spare_bytes = 0;
}

// Whether `sys` is in the set of open contexts; remembers it for this
// thread when it is.
bool LooksUpOpenSystem(const IpiSystem* sys, uint64_t closes) {
  std::lock_guard<std::mutex> lock(g_open_systems_mutex);
  const bool is_open = g_open_systems->count(sys) != 0;
  if (is_open) {
    t_found_open = sys;
    t_found_open_at_closes = closes;
  }
  return is_open;
}

// IpiIsOpenSystemAddress, here where IpiFree can have it inline: the context
// this thread last found open, while no context has been closed since, or
// else a look in the set.
inline bool IsOpenSystem(const IpiSystem* sys) {
  const uint64_t closes = g_system_closes.load(std::memory_order_acquire);
  if (sys != nullptr && sys == t_found_open && closes == t_found_open_at_closes) return true;
  return LooksUpOpenSystem(sys, closes);
}

}  // namespace

void IpiRegisterOpenSystem(const IpiSystem* sys) {
  std::lock_guard<std::mutex> lock(g_open_systems_mutex);
  g_open_systems->insert(sys);
}

void IpiUnregisterOpenSystem(const IpiSystem* sys) {
  std::lock_guard<std::mutex> lock(g_open_systems_mutex);
  g_open_systems->erase(sys);
  g_system_closes.fetch_add(1, std::memory_order_release);
}

bool IpiIsOpenSystemAddress(const IpiSystem* sys) { return IsOpenSystem(sys); }

void* IpiAlloc(IpiSystem* sys, size_t size_bytes) {
  if (IpiCheckSystem(sys) != 0) return nullptr;
  size_t slot = sys->registry_lowest_free;
  while (slot < sys->registry.size() && sys->registry[slot] != nullptr) ++slot;
  sys->registry_lowest_free = slot;
  if (slot >= kRegistrySlots || size_bytes > kMaxBlockBytes) return RefuseBlock(sys);
  size_t rounded = (size_bytes + 3) & ~size_t{3};
  if (rounded == 0) rounded = 4;
  const uint32_t size_class = SizeClassOf(rounded);
  void* block = TakeBlock(sys, rounded, size_class);
  if (block == nullptr) return RefuseBlock(sys);
  if (slot == sys->registry.size()) {
    sys->registry.push_back(block);
  } else {
    sys->registry[slot] = block;
  }
  sys->block_slots.Insert(block, static_cast<uint32_t>(slot), size_class);
  sys->registry_lowest_free = slot + 1;
  return block;
}

void IpiFree(IpiSystem* sys, void* block) {
  if (block == nullptr || !IsOpenSystem(sys)) return;
  const BlockTable::Entry* entry = sys->block_slots.Find(block);
  if (entry == nullptr) return;
  const size_t slot = entry->slot;
  const uint32_t size_class = entry->size_class;
  sys->block_slots.Erase(entry);
  sys->registry[slot] = nullptr;
  if (slot < sys->registry_lowest_free) sys->registry_lowest_free = slot;
  GiveBackBlock(sys, block, size_class);
}

void IpiReleaseAllBlocks(IpiSystem* sys) {
  for (size_t i = 0; i < sys->registry.size(); ++i) {
    if (sys->registry[i] != nullptr) {
      std::free(sys->registry[i]);
      sys->registry[i] = nullptr;
      ++g_blocks_released_at_close;
    }
  }
  FreeSpareBlocks(sys);
  sys->block_slots.clear();
  sys->registry.clear();
  sys->registry.shrink_to_fit();
}

size_t IpiBlocksReleasedAtClose() { return g_blocks_released_at_close.load(); }
