// A test-only record of heap allocation sizes, process-wide (every thread):
// the largest block asked of malloc, calloc, realloc or the aligned forms
// (operator new included) and how many blocks reached a size. Linking the
// harness's plat_testing_allocation_sizes puts the recorder in front of the
// C library's allocator (in a sanitizer build, the sanitizer's allocation
// hook), so only the test programs that measure link it.
#ifndef PLAT_ALLOCATION_SIZES_H_
#define PLAT_ALLOCATION_SIZES_H_

#include <cstddef>
#include <cstdint>

namespace plat::testing {

struct AllocationSizes {
  size_t largest_bytes = 0;  // the largest single block asked for
  int64_t large_count = 0;   // blocks of at least the threshold
};

// Starts a new record: from now on every allocation on any thread counts,
// and those of at least `threshold_bytes` are counted apart.
void StartRecordingAllocations(size_t threshold_bytes);
// What was recorded since the start; recording goes on.
AllocationSizes RecordedAllocations();
// Stops recording and returns the record.
AllocationSizes StopRecordingAllocations();

}  // namespace plat::testing

#endif  // PLAT_ALLOCATION_SIZES_H_
