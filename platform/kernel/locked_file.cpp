// Files under an exclusive lock; see locked_file.h. The wait polls flock
// without blocking, so that it can end at its bound.
#include "plat/locked_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <thread>

#include "fault_hook.h"
#include "file_lock.h"

namespace plat {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kFirstPause = std::chrono::microseconds(500);
constexpr auto kLongestPause = std::chrono::milliseconds(20);
// A name given to another file again and again while we wait is given up on.
constexpr int kMaxReopens = 64;

// Takes the lock on `fd` before `deadline`: kLocked, kBusy or kFailed.
LockStatus LockBefore(int fd, Clock::time_point deadline) {
  auto pause = std::chrono::duration_cast<std::chrono::microseconds>(kFirstPause);
  for (;;) {
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return LockStatus::kLocked;
    if (errno == EINTR) continue;
    if (errno != EWOULDBLOCK) return LockStatus::kFailed;
    const auto now = Clock::now();
    if (internal::ShouldStopLockWait() || now >= deadline) {
      errno = EWOULDBLOCK;
      return LockStatus::kBusy;
    }
    std::this_thread::sleep_for(std::min<Clock::duration>(pause, deadline - now));
    pause = std::min<std::chrono::microseconds>(pause * 2, kLongestPause);
  }
}

LockStatus StatusOfOpenError(int error) {
  return error == ENOENT || error == ENOTDIR ? LockStatus::kNotFound : LockStatus::kFailed;
}

}  // namespace

LockStatus OpenLockedFile(const std::string& path, FileMode mode, File& out) {
  if (path.empty()) {
    errno = ENOENT;
    return LockStatus::kNotFound;
  }
  if (mode == FileMode::kWriteCreate) {
    errno = EINVAL;
    return LockStatus::kFailed;
  }
  const auto deadline = Clock::now() + std::chrono::milliseconds(kLockWaitMs);
  for (int reopen = 0; reopen < kMaxReopens; ++reopen) {
    File file;
    switch (File::Open(path, mode, file)) {
      case OpenStatus::kOk: break;
      case OpenStatus::kNotFound: return LockStatus::kNotFound;
      case OpenStatus::kCannotOpen: return LockStatus::kFailed;
    }
    if (const LockStatus status = LockBefore(file.descriptor(), deadline); status != LockStatus::kLocked) {
      return status;
    }
    // The lock is the file's: while we waited, the name may have been given
    // to a new file (whose writer held the old one locked) or removed.
    struct stat locked;
    struct stat named;
    if (::fstat(file.descriptor(), &locked) != 0) return LockStatus::kFailed;
    if (::stat(path.c_str(), &named) != 0) {
      if (errno == ENOENT) continue;  // opened again: not found
      return StatusOfOpenError(errno);
    }
    if (named.st_dev == locked.st_dev && named.st_ino == locked.st_ino) {
      out = std::move(file);
      return LockStatus::kLocked;
    }
  }
  errno = EWOULDBLOCK;
  return LockStatus::kBusy;
}

LockStatus LockFolderOf(const std::string& path, File& out) {
  const int fd = ::open(internal::FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return StatusOfOpenError(errno);
  File folder = File::FromDescriptor(fd);
  const LockStatus status = LockBefore(fd, Clock::now() + std::chrono::milliseconds(kLockWaitMs));
  if (status == LockStatus::kLocked) out = std::move(folder);
  return status;
}

}  // namespace plat
