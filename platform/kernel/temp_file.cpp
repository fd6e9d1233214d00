// Temporary files of the suite; see temp_file.h.
#include "plat/temp_file.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <utility>
#include <vector>

#include "unnamed_file.h"

namespace plat {
namespace {

// mkostemp requires the pattern to end in exactly six X's, which it replaces in place.
constexpr char kTempPrefixPattern[] = "ipiXXXXXX";
constexpr mode_t kTempFileMode = 0600;  // what mkstemp gives

// "<folder>/ipiXXXXXX" as mkstemp wants it.
std::vector<char> TempPattern() {
  std::string pattern = TempFolder();
  // TempFolder never returns an empty string, so back() is valid; "/tmp" and "/tmp/" both give
  // "/tmp/ipiXXXXXX".
  if (pattern.back() != '/') pattern += '/';
  pattern += kTempPrefixPattern;
  std::vector<char> name(pattern.begin(), pattern.end());
  // mkostemp rewrites the name in place, so it needs a writable, NUL-terminated buffer.
  name.push_back('\0');
  return name;
}

}  // namespace

std::string TempFolder() {
  const char* folder = ::getenv("TMPDIR");
  // An empty TMPDIR counts as unset.
  if (folder != nullptr && folder[0] != '\0') return folder;
  return "/tmp";
}

bool OpenUnnamedTempFile(File& out) {
  int fd = internal::OpenUnnamedFile(TempFolder(), kTempFileMode);
  // Only EOPNOTSUPP falls back to a named file; any other failure returns false with errno as set.
  if (fd < 0 && errno == EOPNOTSUPP) {
    // Made under a name and unlinked at once, SIGTERM held back meanwhile.
    std::vector<char> name = TempPattern();
    const internal::TermHeldBack held;
    fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd >= 0) ::unlink(name.data());
  }
  if (fd < 0) return false;
  out = File::FromDescriptor(fd);
  return true;
}

bool ShareOpenFile(const File& file, File& out) {
  // F_DUPFD_CLOEXEC gives a second descriptor on the same open file, sharing its offset, with
  // close-on-exec set.
  const int fd = file.is_open() ? ::fcntl(file.descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
  if (fd < 0) {
    // A closed file reports EBADF; a failed fcntl keeps its own errno.
    if (!file.is_open()) errno = EBADF;
    return false;
  }
  out = File::FromDescriptor(fd);
  return true;
}

TempFile::~TempFile() { Remove(); }

TempFile::TempFile(TempFile&& other) noexcept : path_(std::exchange(other.path_, std::string())) {}

TempFile& TempFile::operator=(TempFile&& other) noexcept {
  if (this != &other) {
    // Unlinks the path this object held before taking the other's, so it is not left on disk.
    Remove();
    path_ = std::exchange(other.path_, std::string());
  }
  return *this;
}

bool TempFile::Create(TempFile& out) {
  std::vector<char> name = TempPattern();
  int fd = ::mkostemp(name.data(), O_CLOEXEC);  // mkstemp creates with mode 0600
  if (fd < 0) return false;
  ::close(fd);
  TempFile created;
  created.path_ = name.data();
  out = std::move(created);
  return true;
}

// After Release the destructor no longer unlinks the file; the caller owns the path.
std::string TempFile::Release() { return std::exchange(path_, std::string()); }

void TempFile::Remove() {
  if (path_.empty()) return;
  // Saved so that Remove, run by the destructor and move assignment, leaves errno as it found it.
  int saved = errno;
  ::unlink(path_.c_str());
  errno = saved;
  path_.clear();
}

}  // namespace plat
