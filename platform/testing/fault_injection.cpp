// State of the test-only fault switches, and the hook the kernel consults.
// All of it is off unless a test sets it.
#include "plat/fault_injection.h"

#include <atomic>

#include "kernel/fault_hook.h"

namespace {
// Countdowns: 0 is off; n makes the nth write or flush after arming fail, once.
std::atomic<int> g_writes_until_failure{0};
std::atomic<int> g_flushes_until_failure{0};
// On/off switches: while on, every call at that point fails.
std::atomic<bool> g_fail_flush{false};
std::atomic<bool> g_fail_rename{false};
// One-shot: cleared by the first global allocation that sees it.
std::atomic<bool> g_fail_next_global_alloc{false};
std::atomic<bool> g_fail_link{false};
std::atomic<bool> g_fail_rename_no_replace{false};
std::atomic<bool> g_fail_lock_wait{false};
std::atomic<bool> g_fail_unnamed_file{false};
// The step is stored as its integer value, to be compared with the point the hook receives.
std::atomic<int> g_stop_step{0};
std::atomic<int> g_steps_until_stop{0};
std::atomic<void (*)()> g_stop_action{nullptr};

// True when this step is the one `steps_until_failure` counts down to.
bool CountDown(std::atomic<int>& steps_until_failure) {
  // The compare-exchange loop decrements only a positive count, and exactly one caller sees it go
  // from 1 to 0: with n = 3 the third call returns true and every later one false until rearmed.
  int remaining = steps_until_failure.load();
  while (remaining > 0) {
    if (steps_until_failure.compare_exchange_weak(remaining, remaining - 1)) {
      return remaining == 1;
    }
  }
  return false;
}
}  // namespace

namespace plat::testing {

// A negative n is stored as 0, which disarms.
void FailNthWrite(int n) { g_writes_until_failure.store(n > 0 ? n : 0); }
void FailFlush(bool on) { g_fail_flush.store(on); }
void FailNthFlush(int n) { g_flushes_until_failure.store(n > 0 ? n : 0); }
void FailRename(bool on) { g_fail_rename.store(on); }
void FailNextGlobalAlloc() { g_fail_next_global_alloc.store(true); }
void FailLink(bool on) { g_fail_link.store(on); }
void FailRenameNoReplace(bool on) { g_fail_rename_no_replace.store(on); }
void FailLockWait(bool on) { g_fail_lock_wait.store(on); }
void FailUnnamedFiles(bool on) { g_fail_unnamed_file.store(on); }

void AtNthStep(Step step, int n, void (*action)()) {
  // Zeroing the countdown first and storing it last keeps a hook running meanwhile from counting
  // down against a mix of old and new step and action.
  g_steps_until_stop.store(0);
  g_stop_action.store(action);
  g_stop_step.store(static_cast<int>(step));
  // A null action or an n of zero or less leaves the stop disarmed.
  g_steps_until_stop.store(n > 0 && action != nullptr ? n : 0);
}

void ResetFaults() {
  AtNthStep(Step::kWrite, 0, nullptr);
  FailLink(false);
  FailRenameNoReplace(false);
  FailLockWait(false);
  FailUnnamedFiles(false);
  FailNthWrite(0);
  g_fail_next_global_alloc.store(false);
  FailFlush(false);
  FailNthFlush(0);
  FailRename(false);
}

}  // namespace plat::testing

extern "C" int plat_testing_fault(int point) {
  // The stop action runs before this call returns its decision for the point.
  if (point == g_stop_step.load() && CountDown(g_steps_until_stop)) {
    if (void (*action)() = g_stop_action.load(); action != nullptr) action();
  }
  switch (static_cast<plat::internal::FaultPoint>(point)) {
    case plat::internal::FaultPoint::kWrite: return CountDown(g_writes_until_failure) ? 1 : 0;
    case plat::internal::FaultPoint::kFlush:
      // With the switch on, the flush countdown is not consumed, since the || stops before it.
      return g_fail_flush.load() || CountDown(g_flushes_until_failure) ? 1 : 0;
    case plat::internal::FaultPoint::kRename: return g_fail_rename.load() ? 1 : 0;
    // exchange reads and clears in one step, so only one allocation fails even with several
    // threads.
    case plat::internal::FaultPoint::kGlobalAlloc: return g_fail_next_global_alloc.exchange(false) ? 1 : 0;
    case plat::internal::FaultPoint::kLink: return g_fail_link.load() ? 1 : 0;
    case plat::internal::FaultPoint::kLockWait: return g_fail_lock_wait.load() ? 1 : 0;
    case plat::internal::FaultPoint::kRenameNoReplace: return g_fail_rename_no_replace.load() ? 1 : 0;
    case plat::internal::FaultPoint::kUnnamedFile: return g_fail_unnamed_file.load() ? 1 : 0;
  }
  // Points with no case here never fail.
  return 0;
}
