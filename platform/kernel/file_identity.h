// What the kernel's caches of whole files (ini files, registry hives) compare
// to tell whether a file is still the one they read: the file a name stands
// for, its type, its size and its two change times.
#ifndef PLAT_KERNEL_FILE_IDENTITY_H_
#define PLAT_KERNEL_FILE_IDENTITY_H_

#include <sys/stat.h>
#include <time.h>

#include <cstdint>
#include <string>

namespace plat::internal {

struct FileIdentity {
  bool exists = false;
  bool is_regular = false;  // not a folder, a named pipe, a device or a socket
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t mtime_ns = 0;
  int64_t ctime_ns = 0;  // changes on every write too, and cannot be set back
  bool operator==(const FileIdentity&) const = default;
};

inline int64_t Nanoseconds(const timespec& time) { return int64_t{time.tv_sec} * 1'000'000'000 + time.tv_nsec; }

// The identity of what `path` names now; `exists` false when it names nothing.
inline FileIdentity IdentityOf(const std::string& path) {
  struct stat info;
  FileIdentity identity;
  if (::stat(path.c_str(), &info) != 0) return identity;
  identity.exists = true;
  identity.is_regular = S_ISREG(info.st_mode);
  identity.device = info.st_dev;
  identity.inode = info.st_ino;
  identity.size = info.st_size;
  identity.mtime_ns = Nanoseconds(info.st_mtim);
  identity.ctime_ns = Nanoseconds(info.st_ctim);
  return identity;
}

// The clock that stamps file times (the kernel's coarse real-time clock),
// in nanoseconds.
inline int64_t FileClockNs() {
  timespec now{};
  ::clock_gettime(CLOCK_REALTIME_COARSE, &now);
  return Nanoseconds(now);
}

// Whether every later write of the file must change its identity: both its
// times lie before `clock_ns`, a FileClockNs() taken before the file was
// read, so a later write stamps a later time. A file written within the
// clock's current tick could be written again in that tick, at the same
// size, without a new time: such a file is not known to be unchanged.
inline bool IsSettledBefore(const FileIdentity& identity, int64_t clock_ns) {
  return identity.exists && identity.mtime_ns < clock_ns && identity.ctime_ns < clock_ns;
}

}  // namespace plat::internal

#endif  // PLAT_KERNEL_FILE_IDENTITY_H_
