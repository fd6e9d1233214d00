/* Preloaded into the default tree's build by scripts/test.sh: every
 * anonymous mapping of 2 MiB or more is marked for transparent huge pages.
 * Where the kernel leaves huge pages to the program (THP "madvise"), GCC's
 * own page allocator maps its memory in such blocks and never asks for them:
 * a compile then takes one page fault per 2 MiB instead of one per 4 KiB.
 * glibc's malloc is asked the same through GLIBC_TUNABLES. The mapping itself
 * is unchanged; where the kernel refuses, the advice is simply not taken.
 * Never for a sanitized program: its runtime must come first in the list of
 * libraries. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>

typedef void* (*MmapFunction)(void*, size_t, int, int, int, off_t);

static const size_t kHugePageBytes = (size_t)2 << 20;

void* mmap(void* address, size_t length, int protection, int flags, int fd, off_t offset) {
  static MmapFunction next_mmap;
  if (next_mmap == NULL) next_mmap = (MmapFunction)dlsym(RTLD_NEXT, "mmap");
  void* mapped = next_mmap(address, length, protection, flags, fd, offset);
  if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS) != 0 && length >= kHugePageBytes) {
    (void)madvise(mapped, length, MADV_HUGEPAGE);
  }
  return mapped;
}

void* mmap64(void* address, size_t length, int protection, int flags, int fd, off_t offset)
    __attribute__((alias("mmap")));
