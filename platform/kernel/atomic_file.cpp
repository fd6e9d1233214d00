// Temporary-beside-target replacement and staged files; see atomic_file.h.
#include "plat/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <utility>

#include "fault_hook.h"
#include "file_lock.h"
#include "pending_removal.h"

namespace plat {
namespace {

// A hidden temporary beside the target: 10 bytes.
constexpr char kTempNamePrefix[] = ".ipi";
constexpr char kTempNamePattern[] = ".ipiXXXXXX";
constexpr size_t kUniqueChars = 6;
// mkstemp's and our own letters of a unique part.
constexpr char kUniqueAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// A temporary removed as an abandoned one before its writer locked it is made again.
constexpr int kMaxCreateAttempts = 8;
// What the reserved names of acquired pages were made with (less the umask).
constexpr mode_t kStagedFileMode = 0644;
constexpr int kMaxStagedNameTries = 256;

// The mode the replacement gets: the existing target's, else what a plain
// create would give under the process's umask.
mode_t ModeForTarget(const std::string& target) {
  struct stat info;
  if (::stat(target.c_str(), &info) == 0) return info.st_mode & 07777;
  mode_t mask = ::umask(0);
  ::umask(mask);
  return 0666 & ~mask;
}

OpenStatus StatusOfCreateError(int error) {
  return (error == ENOENT || error == ENOTDIR) ? OpenStatus::kNotFound : OpenStatus::kCannotOpen;
}

// Locks a temporary just made, which the sweep of leftovers then leaves
// alone. False when the sweep took it first (it is removed, or about to be).
// A file system without locks keeps the temporary unlocked: the sweep, which
// removes only what it could lock, leaves it alone as well.
bool LockFreshTemporary(int fd) {
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return errno != EWOULDBLOCK;
  struct stat info;
  return ::fstat(fd, &info) == 0 && info.st_nlink > 0;
}

bool IsUniquePart(std::string_view text) {
  if (text.size() != kUniqueChars) return false;
  for (const char c : text) {
    if (std::string_view(kUniqueAlphabet).find(c) == std::string_view::npos) return false;
  }
  return true;
}

bool IsAtomicTempName(std::string_view name) {
  return name.size() == sizeof kTempNamePattern - 1 && name.substr(0, sizeof kTempNamePrefix - 1) == kTempNamePrefix &&
         IsUniquePart(name.substr(sizeof kTempNamePrefix - 1));
}

// "<prefix><process id>-<unique part>": the process id, or 0 for another name.
pid_t StagedNameOwner(std::string_view name, std::string_view prefix) {
  if (prefix.empty() || name.substr(0, prefix.size()) != prefix) return 0;
  std::string_view rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 9 || !IsUniquePart(rest.substr(dash + 1))) return 0;
  pid_t owner = 0;
  for (const char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return 0;
    owner = owner * 10 + (c - '0');
  }
  return owner;
}

bool IsProcessAlive(pid_t pid) { return pid == ::getpid() || ::kill(pid, 0) == 0 || errno == EPERM; }

std::string UniquePart() {
  unsigned char random[kUniqueChars];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // No entropy to be had: the time and an address still tell two tries apart.
    const uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          reinterpret_cast<uintptr_t>(&random);
    for (size_t i = 0; i < kUniqueChars; ++i) random[i] = static_cast<unsigned char>(seed >> (8 * i));
  }
  std::string part(kUniqueChars, 'A');
  for (size_t i = 0; i < kUniqueChars; ++i) part[i] = kUniqueAlphabet[random[i] % (sizeof kUniqueAlphabet - 1)];
  return part;
}

}  // namespace

// ---- AtomicFile --------------------------------------------------------------------------

AtomicFile::~AtomicFile() { Discard(); }

AtomicFile::AtomicFile(AtomicFile&& other) noexcept
    : file_(std::move(other.file_)),
      target_(std::move(other.target_)),
      temp_path_(std::exchange(other.temp_path_, std::string())),
      removal_slot_(std::exchange(other.removal_slot_, -1)) {}

AtomicFile& AtomicFile::operator=(AtomicFile&& other) noexcept {
  if (this != &other) {
    Discard();
    file_ = std::move(other.file_);
    target_ = std::move(other.target_);
    temp_path_ = std::exchange(other.temp_path_, std::string());
    removal_slot_ = std::exchange(other.removal_slot_, -1);
  }
  return *this;
}

OpenStatus AtomicFile::Create(const std::string& target, AtomicFile& out) {
  if (target.empty() || target.back() == '/') {
    errno = ENOENT;
    return OpenStatus::kNotFound;
  }
  // A short name of fixed length, whatever the target's: every name the
  // folder takes can be written, the longest included. Every name is made
  // before the temporary file exists: memory running out afterwards could
  // leave the file behind with no one to remove it.
  AtomicFile created;
  created.target_ = target;
  const std::string pattern = internal::FolderOf(target) + "/" + kTempNamePattern;
  for (int attempt = 0; attempt < kMaxCreateAttempts; ++attempt) {
    std::string name = pattern;
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return StatusOfCreateError(errno);
    if (!LockFreshTemporary(fd)) {
      ::close(fd);
      continue;
    }
    created.temp_path_ = std::move(name);
    created.removal_slot_ = internal::ArmRemovalOnTerm(created.temp_path_);
    created.file_ = File::FromDescriptor(fd);
    out = std::move(created);
    return OpenStatus::kOk;
  }
  errno = EAGAIN;
  return OpenStatus::kCannotOpen;
}

bool AtomicFile::Commit() {
  if (!file_.is_open()) {
    errno = EBADF;
    return false;
  }
  bool ok = ::fchmod(file_.descriptor(), ModeForTarget(target_)) == 0 && file_.Flush();
  if (ok && internal::ShouldFailRename()) {
    errno = EIO;
    ok = false;
  }
  // Renamed while still open, so the temporary stays locked to the end; the
  // data is on the disk, so the close that follows cannot lose it.
  if (ok) ok = ::rename(temp_path_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    int saved = errno;
    Discard();
    errno = saved;
    return false;
  }
  (void)file_.Close();
  internal::DisarmRemovalOnTerm(std::exchange(removal_slot_, -1));
  temp_path_.clear();
  return true;
}

void AtomicFile::Discard() {
  if (!temp_path_.empty()) {
    int saved = errno;
    ::unlink(temp_path_.c_str());
    errno = saved;
    temp_path_.clear();
  }
  if (file_.is_open()) (void)file_.Close();
  internal::DisarmRemovalOnTerm(std::exchange(removal_slot_, -1));
}

bool ReplaceFileContents(const std::string& target, std::string_view bytes) {
  AtomicFile file;
  if (AtomicFile::Create(target, file) != OpenStatus::kOk) return false;
  if (!bytes.empty() && !file.file().WriteAt(0, bytes.data(), bytes.size())) return false;
  return file.Commit();
}

// ---- StagedFile --------------------------------------------------------------------------

StagedFile::~StagedFile() { Discard(); }

StagedFile::StagedFile(StagedFile&& other) noexcept
    : path_(std::exchange(other.path_, std::string())), removal_slot_(std::exchange(other.removal_slot_, -1)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::exchange(other.path_, std::string());
    removal_slot_ = std::exchange(other.removal_slot_, -1);
  }
  return *this;
}

OpenStatus StagedFile::Create(const std::string& folder, std::string_view prefix, StagedFile& out) {
  std::string stem = folder;
  if (!stem.empty() && stem.back() != '/') stem += '/';
  stem += prefix;
  stem += std::to_string(::getpid());
  stem += '-';
  for (int tries = 0; tries < kMaxStagedNameTries; ++tries) {
    std::string name = stem + UniquePart();
    const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, kStagedFileMode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return StatusOfCreateError(errno);
    }
    ::close(fd);
    StagedFile created;
    created.path_ = std::move(name);
    created.removal_slot_ = internal::ArmRemovalOnTerm(created.path_);
    out = std::move(created);
    return OpenStatus::kOk;
  }
  errno = EEXIST;
  return OpenStatus::kCannotOpen;
}

NameCommit StagedFile::CommitAs(const std::string& name) {
  if (path_.empty()) {
    errno = EBADF;
    return NameCommit::kFailed;
  }
  if (internal::ShouldFailLink()) {
    errno = EIO;
    return NameCommit::kFailed;
  }
  bool has_no_replace_rename = !internal::ShouldFailRenameNoReplace();
  if (has_no_replace_rename) {
    if (::renameat2(AT_FDCWD, path_.c_str(), AT_FDCWD, name.c_str(), RENAME_NOREPLACE) == 0) {
      internal::DisarmRemovalOnTerm(std::exchange(removal_slot_, -1));
      path_.clear();
      return NameCommit::kCommitted;
    }
    if (errno == EEXIST) return NameCommit::kNameTaken;
    has_no_replace_rename = !(errno == EINVAL || errno == ENOSYS || errno == ENOTSUP);
    if (has_no_replace_rename) return NameCommit::kFailed;
  }
  // The same step as a hard link, which fails on any existing entry too;
  // the staged name then goes (a failure there leaves a hidden second name
  // of the whole file for the sweep).
  if (::link(path_.c_str(), name.c_str()) != 0) {
    return errno == EEXIST ? NameCommit::kNameTaken : NameCommit::kFailed;
  }
  Discard();
  return NameCommit::kCommitted;
}

void StagedFile::Discard() {
  if (!path_.empty()) {
    const int saved = errno;
    ::unlink(path_.c_str());
    errno = saved;
    path_.clear();
  }
  internal::DisarmRemovalOnTerm(std::exchange(removal_slot_, -1));
}

// ---- The sweep of leftovers ---------------------------------------------------------------

int RemoveLeftoverTemporaries(const std::string& folder, std::string_view staged_prefix,
                              std::chrono::system_clock::time_point older_than) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return 0;
  const int saved = errno;
  const int dir_fd = ::dirfd(dir);
  const auto limit_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(older_than.time_since_epoch()).count();
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    const pid_t owner = StagedNameOwner(name, staged_prefix);
    if (!IsAtomicTempName(name) && (owner <= 0 || IsProcessAlive(owner))) continue;
    // Opened without following a link; a writer at work holds it locked.
    const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    struct stat named;
    const bool is_leftover =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec < limit_ns &&
        ::flock(fd, LOCK_EX | LOCK_NB) == 0 && ::fstatat(dir_fd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
        named.st_dev == info.st_dev && named.st_ino == info.st_ino;
    if (is_leftover && ::unlinkat(dir_fd, entry->d_name, 0) == 0) ++removed;
    ::close(fd);
  }
  ::closedir(dir);
  errno = saved;
  return removed;
}

}  // namespace plat
