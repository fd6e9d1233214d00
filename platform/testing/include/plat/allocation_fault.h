// A test-only switch for memory running out in C++ code: the Nth allocation
// through operator new on the thread that set the switch throws
// std::bad_alloc, as an exhausted heap would. Linking the harness's
// plat_testing_allocation replaces the program's operator new and delete
// (over malloc and free), so only the test programs that need the switch
// link it; the shipped libraries hold nothing for it.
#ifndef PLAT_ALLOCATION_FAULT_H_
#define PLAT_ALLOCATION_FAULT_H_

#include <cstdint>
#include <vector>

#include "plat/oleaut/dispatch.h"

namespace plat::testing {

// From now on this thread's allocations are counted, and the `n`-th (1 =
// the next) throws std::bad_alloc; 0 only counts.
void FailNthAllocation(int64_t n);
// Stops counting and failing.
void StopFailingAllocations();
// This thread's allocations since FailNthAllocation.
int64_t CountedAllocations();
// Whether the armed failure has happened.
bool HasFailedAllocation();

// Where a sweep makes memory run out in a call that allocates `count`
// times: every allocation when they are at most `max_points`, else that
// many spread evenly from the first to the last.
std::vector<int64_t> SweepPoints(int64_t count, int64_t max_points);

// One method call through dispatch with the `n`-th allocation inside it
// failing (0: none): its result, whether the failure happened, and how
// many allocations the call made. The arguments are made by the caller,
// outside the count.
struct FailingCall {
  HRESULT hr = S_OK;
  Variant result;
  bool has_failed = false;
  int64_t allocations = 0;
};
FailingCall InvokeFailingAllocation(IDispatch* control, DISPID id, std::vector<Variant> args, int64_t n);

}  // namespace plat::testing

#endif  // PLAT_ALLOCATION_FAULT_H_
