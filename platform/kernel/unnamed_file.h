// Files made without a name (O_TMPFILE), shared by the temporaries of the
// kernel: a file that has no name cannot be left behind, whatever ends the
// process. Where the file system makes none, callers make the file under a
// name with SIGTERM held back until it is armed or unlinked.
#ifndef PLAT_KERNEL_UNNAMED_FILE_H_
#define PLAT_KERNEL_UNNAMED_FILE_H_

#include <signal.h>
#include <sys/types.h>

#include <string>

namespace plat::internal {

// A new file without a name in `folder`, open for reading and writing (close
// on exec), with `mode` less the umask; -1 with errno, EOPNOTSUPP when the
// file system (or the kernel) makes no such files.
[[nodiscard]] int OpenUnnamedFile(const std::string& folder, mode_t mode);

// Holds SIGTERM back from the calling thread for its lifetime, so that a
// file made under a name is armed (or unlinked) before a SIGTERM can end the
// process; a SIGTERM that came meanwhile is delivered when it ends.
class TermHeldBack {
 public:
  TermHeldBack();
  ~TermHeldBack();
  TermHeldBack(const TermHeldBack&) = delete;
  TermHeldBack& operator=(const TermHeldBack&) = delete;

 private:
  sigset_t saved_;
};

}  // namespace plat::internal

#endif  // PLAT_KERNEL_UNNAMED_FILE_H_
