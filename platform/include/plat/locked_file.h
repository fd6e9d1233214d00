// Files held under an exclusive advisory lock for a whole read-modify-write,
// so that two writers (two processes, or two callers of one process) never
// interleave their changes of one file. The lock is flock's, held by the open
// file: it goes with the File's descriptor, when the File is closed or its
// process ends. A writer that waits longer than the bound gives up.
#ifndef PLAT_LOCKED_FILE_H_
#define PLAT_LOCKED_FILE_H_

#include <string>

#include "plat/files.h"

namespace plat {

enum class LockStatus {
  kLocked,
  kNotFound,  // no file (or folder) of that name
  kBusy,      // another holder kept the lock past the bound (errno EWOULDBLOCK)
  kFailed,    // errno tells why
};

// How long a lock held elsewhere is waited for.
inline constexpr int kLockWaitMs = 30000;

// Opens the existing file `path` (kReadExisting or kReadWriteExisting) and
// locks it. A file renamed over `path` while the lock was waited for (an
// atomic replacement) is the one opened and locked; a file removed meanwhile
// is not found.
[[nodiscard]] LockStatus OpenLockedFile(const std::string& path, FileMode mode, File& out);
// Locks the folder that holds `path`, for making a file there that another
// writer may be making too; `out` holds the folder's descriptor.
[[nodiscard]] LockStatus LockFolderOf(const std::string& path, File& out);

}  // namespace plat

#endif  // PLAT_LOCKED_FILE_H_
