// Temporaries removed by SIGTERM; see pending_removal.h. The table is fixed,
// so the handler touches nothing but its slots and async-signal-safe calls
// (fstat, fstatat, unlink, signal, raise).
#include "pending_removal.h"

#include <fcntl.h>
#include <limits.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace plat::internal {
namespace {

enum SlotState : int { kFree = 0, kFilling = 1, kArmed = 2 };

struct Slot {
  std::atomic<int> state{kFree};
  // The file the name stands for, and a second one while a file is renamed
  // over it (-1: none).
  std::atomic<int> fd{-1};
  std::atomic<int> other_fd{-1};
  char path[PATH_MAX];
};

constexpr int kSlotCount = 32;
Slot g_slots[kSlotCount];

bool NamesFileOf(const struct stat& named, int fd) {
  struct stat open_file;
  return fd >= 0 && ::fstat(fd, &open_file) == 0 && open_file.st_dev == named.st_dev &&
         open_file.st_ino == named.st_ino;
}

void RemoveArmedAndEnd(int signal_number) {
  const int saved = errno;
  for (Slot& slot : g_slots) {
    if (slot.state.load(std::memory_order_acquire) != kArmed) continue;
    struct stat named;
    if (::fstatat(AT_FDCWD, slot.path, &named, AT_SYMLINK_NOFOLLOW) != 0) continue;
    if (NamesFileOf(named, slot.fd.load()) || NamesFileOf(named, slot.other_fd.load())) ::unlink(slot.path);
  }
  errno = saved;
  // The default action ends the process with the signal, as without us.
  ::signal(signal_number, SIG_DFL);
  ::raise(signal_number);
}

bool IsHandlerRefused() {
  static const bool is_refused = [] {
    const char* value = ::getenv(kNoTermHandlerVariable);
    return value != nullptr && value[0] != '\0' && std::strcmp(value, "0") != 0;
  }();
  return is_refused;
}

void InstallHandler() {
  if (IsHandlerRefused()) return;
  struct sigaction current {};
  if (::sigaction(SIGTERM, nullptr, &current) != 0) return;
  const bool is_default = (current.sa_flags & SA_SIGINFO) == 0 && current.sa_handler == SIG_DFL;
  if (!is_default) return;  // the host handles (or ignores) SIGTERM itself
  struct sigaction ours {};
  ours.sa_handler = RemoveArmedAndEnd;
  sigemptyset(&ours.sa_mask);
  ours.sa_flags = SA_RESTART;
  (void)::sigaction(SIGTERM, &ours, nullptr);
}

bool IsSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

}  // namespace

int ArmRemovalOnTerm(const std::string& path, int fd) {
  // Put back with every name: another library of the process (a scanner
  // backend, say) may have set SIGTERM back to its default since.
  InstallHandler();
  if (path.size() >= PATH_MAX) return -1;
  for (int i = 0; i < kSlotCount; ++i) {
    int expected = kFree;
    if (!g_slots[i].state.compare_exchange_strong(expected, kFilling, std::memory_order_acquire)) continue;
    std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
    g_slots[i].fd.store(fd);
    g_slots[i].other_fd.store(-1);
    g_slots[i].state.store(kArmed, std::memory_order_release);
    return i;
  }
  return -1;
}

void AlsoRemoveOnTerm(int slot, int fd) {
  if (IsSlot(slot)) g_slots[slot].other_fd.store(fd);
}

void MoveRemovalOnTerm(int slot, int fd) {
  if (!IsSlot(slot)) return;
  g_slots[slot].fd.store(fd);
  g_slots[slot].other_fd.store(-1);
}

void DisarmRemovalOnTerm(int slot) {
  if (IsSlot(slot)) g_slots[slot].state.store(kFree, std::memory_order_release);
}

}  // namespace plat::internal
