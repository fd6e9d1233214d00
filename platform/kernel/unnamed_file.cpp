// Files made without a name, and SIGTERM held back; see unnamed_file.h.
#include "unnamed_file.h"

#include <fcntl.h>
#include <pthread.h>

#include <cerrno>

#include "fault_hook.h"

namespace plat::internal {

int OpenUnnamedFile(const std::string& folder, mode_t mode) {
  if (ShouldFailUnnamedFile()) {
    errno = EOPNOTSUPP;
    return -1;
  }
  const int fd = ::open(folder.empty() ? "." : folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, mode);
  // Kernels without O_TMPFILE take it for O_DIRECTORY and say EISDIR (or EINVAL).
  if (fd < 0 && (errno == EISDIR || errno == EINVAL)) errno = EOPNOTSUPP;
  return fd;
}

TermHeldBack::TermHeldBack() {
  sigset_t term;
  sigemptyset(&term);
  sigaddset(&term, SIGTERM);
  ::pthread_sigmask(SIG_BLOCK, &term, &saved_);
}

TermHeldBack::~TermHeldBack() { ::pthread_sigmask(SIG_SETMASK, &saved_, nullptr); }

}  // namespace plat::internal
