// Temporaries removed by SIGTERM; see pending_removal.h. The table is fixed,
// so the handler touches nothing but its slots, unlink and the signal calls.
#include "pending_removal.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cstring>

namespace plat::internal {
namespace {

enum SlotState : int { kFree = 0, kFilling = 1, kArmed = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  char path[PATH_MAX];
};

constexpr int kSlotCount = 32;
Slot g_slots[kSlotCount];

void RemoveArmedAndEnd(int signal_number) {
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) == kArmed) ::unlink(slot.path);
  }
  // The default action ends the process with the signal, as without us.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

void InstallHandler() {
  struct sigaction current {};
  if (::sigaction(SIGTERM, nullptr, &current) != 0) return;
  const bool is_default = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
  if (!is_default) return;  // the host handles SIGTERM itself
  struct sigaction ours {};
  ours.sa_handler = RemoveArmedAndEnd;
  sigemptyset(&ours.sa_mask);
  ours.sa_flags = SA_RESTART;
  (void)::sigaction(SIGTERM, &ours, nullptr);
}

}  // namespace

int ArmRemovalOnTerm(const std::string& path) {
  // Put back with every name: another library of the process (a scanner
  // backend, say) may have set SIGTERM back to its default since.
  InstallHandler();
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].state.store(kArmed, std::memory_order_release);
    return i;
  }
  return -1;
}

void DisarmRemovalOnTerm(int slot) {
  if (slot >= 0 && slot < kSlotCount) g_slots[slot].state.store(kFree, std::memory_order_release);
}

}  // namespace plat::internal
