// The program's operator new and delete over malloc and free, with the
// switch of plat/allocation_fault.h. Every plain, array and nothrow form is
// replaced together (the aligned forms stay the library's, which pair with
// each other), so a sanitizer's runtime sees matching malloc and free.
#include "plat/allocation_fault.h"

#include <cstdlib>
#include <new>
#include <string>

namespace {

// Each counter is thread_local, so only allocations made on the thread that armed the failure are
// counted or failed.
thread_local bool t_is_counting = false;
thread_local int64_t t_fail_at = 0;  // 0: none
thread_local int64_t t_counted = 0;
thread_local bool t_has_failed = false;

// False when the armed failure is this allocation.
bool CountAllocation() {
  // When not counting, every allocation passes. Otherwise each call bumps the count, and only the
  // call whose count equals t_fail_at fails: with n = 3, calls 1 and 2 pass, call 3 fails, and
  // calls from 4 on pass again because the count has gone past it.
  if (!t_is_counting) return true;
  ++t_counted;
  if (t_fail_at == 0 || t_counted != t_fail_at) return true;
  // The flag stays set until the next FailNthAllocation, so a caller can tell whether the run
  // reached the armed allocation.
  t_has_failed = true;
  return false;
}

void* Allocate(std::size_t bytes) {
  if (!CountAllocation()) throw std::bad_alloc();
  // A zero-size request asks malloc for one byte, so a zero-size new gets a non-null pointer
  // instead of malloc(0)'s possible null, which would be taken as failure below.
  void* block = std::malloc(bytes == 0 ? 1 : bytes);
  if (block == nullptr) throw std::bad_alloc();
  return block;
}

void* AllocateOrNull(std::size_t bytes) noexcept {
  // The nothrow forms report an injected failure the same way as a real one, by returning null.
  if (!CountAllocation()) return nullptr;
  return std::malloc(bytes == 0 ? 1 : bytes);
}

}  // namespace

namespace plat::testing {

void FailNthAllocation(int64_t n) {
  // Resetting the count and the flag here makes counting start at this call; an n of zero or less
  // counts allocations without failing any.
  t_counted = 0;
  t_has_failed = false;
  t_fail_at = n > 0 ? n : 0;
  t_is_counting = true;
}

void StopFailingAllocations() {
  // The count and failure flag are left as they were, so they can still be read after stopping.
  t_is_counting = false;
  t_fail_at = 0;
}

int64_t CountedAllocations() { return t_counted; }
bool HasFailedAllocation() { return t_has_failed; }

std::vector<int64_t> SweepPoints(int64_t count, int64_t max_points) {
  std::vector<int64_t> points;
  // An empty list when either argument is not positive.
  if (count <= 0 || max_points <= 0) return points;
  // Few enough allocations to try every one: count 3 gives 1, 2, 3.
  if (count <= max_points) {
    for (int64_t n = 1; n <= count; ++n) points.push_back(n);
    return points;
  }
  for (int64_t i = 0; i < max_points; ++i) {
    // Spreads max_points points evenly from 1 to count, both ends included: count 10 with
    // max_points 4 gives 1, 4, 7, 10; the check below skips a point equal to the last one added.
    const int64_t n = 1 + i * (count - 1) / (max_points > 1 ? max_points - 1 : 1);
    if (points.empty() || points.back() != n) points.push_back(n);
  }
  return points;
}

FailingCall InvokeFailingAllocation(IDispatch* control, DISPID id, std::vector<Variant> args, int64_t n) {
  FailingCall call;
  EXCEPINFO excep;
  // Arming resets the count, so call.allocations holds only what Invoke allocates on this thread.
  FailNthAllocation(n);
  call.hr = control->Invoke(id, InvokeKind::kMethod, args, &call.result, &excep, nullptr);
  call.allocations = CountedAllocations();
  call.has_failed = HasFailedAllocation();
  StopFailingAllocations();
  return call;
}

}  // namespace plat::testing

// Every form goes through Allocate or AllocateOrNull, so plain, array and nothrow allocations all
// count toward the armed failure.
void* operator new(std::size_t bytes) { return Allocate(bytes); }
void* operator new[](std::size_t bytes) { return Allocate(bytes); }
void* operator new(std::size_t bytes, const std::nothrow_t&) noexcept { return AllocateOrNull(bytes); }
void* operator new[](std::size_t bytes, const std::nothrow_t&) noexcept { return AllocateOrNull(bytes); }
void operator delete(void* block) noexcept { std::free(block); }
void operator delete[](void* block) noexcept { std::free(block); }
// Sized and nothrow deletes ignore their extra argument and free like the plain ones.
void operator delete(void* block, std::size_t) noexcept { std::free(block); }
void operator delete[](void* block, std::size_t) noexcept { std::free(block); }
void operator delete(void* block, const std::nothrow_t&) noexcept { std::free(block); }
void operator delete[](void* block, const std::nothrow_t&) noexcept { std::free(block); }
