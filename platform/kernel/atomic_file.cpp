// Temporary-beside-target replacement and staged files; see atomic_file.h.
// Every temporary is made locked, marked and armed for SIGTERM before it has
// a name (a file made without one and then linked in), and keeps its lock
// until it is named or removed; the sweep removes only what carries the mark,
// has a temporary's name, was left alone for an hour and is not locked.
#include "plat/atomic_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "fault_hook.h"
#include "file_lock.h"
#include "pending_removal.h"
#include "unnamed_file.h"

namespace plat {
namespace {

// A hidden temporary beside the target: the prefix, six random characters
// and two that check them, 13 bytes whatever the target's name.
constexpr char kAtomicTempPrefix[] = ".~ipi";
constexpr size_t kRandomChars = 6;
constexpr size_t kCheckChars = 2;
constexpr size_t kTailChars = kRandomChars + kCheckChars;
constexpr char kTailAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
constexpr size_t kAlphabetSize = sizeof kTailAlphabet - 1;
// Mixed into the check characters: a name picked by hand or made by a pattern
// has a temporary's shape only by a chance of 1 in 3844.
constexpr char kCheckSalt[] = "plat temporary";
// The extended attribute a temporary carries while it is one, on every file
// system that keeps such attributes; the sweep removes nothing without it.
constexpr char kTemporaryMarkName[] = "user.plat.temporary";
constexpr char kTemporaryMarkValue[] = "1";
// A temporary changed this recently is never taken for abandoned: its writer
// may be in another PID namespace or on another machine, where neither its
// process id nor (on some network file systems) its lock can be seen.
constexpr auto kAbandonedAfter = std::chrono::hours(1);
constexpr int kMaxNameTries = 256;
constexpr mode_t kAtomicTempMode = 0600;
// What the reserved names of acquired pages were made with (less the umask).
constexpr mode_t kStagedFileMode = 0644;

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

std::string CheckOf(std::string_view random) {
  uint32_t hash = 2166136261u;  // FNV-1a
  for (std::string_view part : {std::string_view(kCheckSalt), random}) {
    for (const char c : part) hash = (hash ^ static_cast<unsigned char>(c)) * 16777619u;
  }
  return {kTailAlphabet[hash % kAlphabetSize], kTailAlphabet[hash / kAlphabetSize % kAlphabetSize]};
}

// Six random characters and their check.
std::string TemporaryTail() {
  unsigned char random[kRandomChars];
  if (::getrandom(random, sizeof random, 0) != static_cast<ssize_t>(sizeof random)) {
    // No entropy to be had: the time and an address still tell two tries apart.
    const uint64_t seed = static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count()) ^
                          reinterpret_cast<uintptr_t>(&random);
    for (size_t i = 0; i < kRandomChars; ++i) random[i] = static_cast<unsigned char>(seed >> (8 * i));
  }
  std::string tail(kRandomChars, 'A');
  for (size_t i = 0; i < kRandomChars; ++i) tail[i] = kTailAlphabet[random[i] % kAlphabetSize];
  return tail + CheckOf(tail);
}

bool IsTemporaryTail(std::string_view text) {
  if (text.size() != kTailChars) return false;
  for (const char c : text) {
    if (std::string_view(kTailAlphabet).find(c) == std::string_view::npos) return false;
  }
  return text.substr(kRandomChars) == CheckOf(text.substr(0, kRandomChars));
}

bool IsAtomicTempName(std::string_view name) {
  return name.starts_with(kAtomicTempPrefix) && IsTemporaryTail(name.substr(sizeof kAtomicTempPrefix - 1));
}

// "<prefix><process id>-<tail>"; the process id is only told, never trusted.
bool IsStagedName(std::string_view name, std::string_view prefix) {
  if (prefix.empty() || !name.starts_with(prefix)) return false;
  const std::string_view rest = name.substr(prefix.size());
  const size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash > 10) return false;
  for (const char c : rest.substr(0, dash)) {
    if (c < '0' || c > '9') return false;
  }
  return IsTemporaryTail(rest.substr(dash + 1));
}

// A file system that keeps no such attributes keeps the file unmarked; the
// sweep then goes by the checked name alone.
void MarkTemporary(int fd) {
  (void)::fsetxattr(fd, kTemporaryMarkName, kTemporaryMarkValue, sizeof kTemporaryMarkValue - 1, 0);
}

void UnmarkTemporary(int fd) {
  const int saved = errno;
  (void)::fremovexattr(fd, kTemporaryMarkName);
  errno = saved;
}

bool IsMarkedTemporary(int fd) {
  char value[sizeof kTemporaryMarkValue] = {};
  const ssize_t got = ::fgetxattr(fd, kTemporaryMarkName, value, sizeof value);
  if (got < 0) return errno == ENOTSUP;
  return static_cast<size_t>(got) == sizeof kTemporaryMarkValue - 1 &&
         std::string_view(value, static_cast<size_t>(got)) == kTemporaryMarkValue;
}

// Gives the file without a name open as `fd` the name `path`: false with
// errno (EEXIST when the name is taken).
bool LinkUnnamed(int fd, const std::string& path) {
  char proc_path[64];
  std::snprintf(proc_path, sizeof proc_path, "/proc/self/fd/%d", fd);
  if (::linkat(AT_FDCWD, proc_path, AT_FDCWD, path.c_str(), AT_SYMLINK_FOLLOW) == 0) return true;
  if (errno != ENOENT) return false;
  // No /proc: the descriptor itself, where the process may link it so.
  return ::linkat(fd, "", AT_FDCWD, path.c_str(), AT_EMPTY_PATH) == 0;
}

// A temporary just made: open (and locked) as `fd`, named `path`, armed in `slot`.
struct MadeTemporary {
  int fd = -1;
  std::string path;
  int slot = -1;
};

// Makes a temporary in `folder` under the first free name `name_for` gives:
// locked, marked and armed for SIGTERM before it has its name, so that no
// step leaves a name for a signal or the sweep to find unguarded.
template <class NameFor>
OpenStatus MakeTemporary(const std::string& folder, NameFor name_for, mode_t mode, MadeTemporary* out) {
  const int unnamed = internal::OpenUnnamedFile(folder, mode);
  if (unnamed < 0 && errno != EOPNOTSUPP) return StatusOfCreateError(errno);
  if (unnamed >= 0) {
    (void)::flock(unnamed, LOCK_EX | LOCK_NB);
    MarkTemporary(unnamed);
    for (int tries = 0; tries < kMaxNameTries; ++tries) {
      std::string path = name_for();
      const int slot = internal::ArmRemovalOnTerm(path, unnamed);
      if (LinkUnnamed(unnamed, path)) {
        *out = {unnamed, std::move(path), slot};
        return OpenStatus::kOk;
      }
      const int error = errno;
      internal::DisarmRemovalOnTerm(slot);
      // Any other failure is left to the named road, which tells it.
      if (error != EEXIST) break;
    }
    ::close(unnamed);
  }
  for (int tries = 0; tries < kMaxNameTries; ++tries) {
    std::string path = name_for();
    const internal::TermHeldBack held;
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return StatusOfCreateError(errno);
    }
    const int slot = internal::ArmRemovalOnTerm(path, fd);
    (void)::flock(fd, LOCK_EX | LOCK_NB);
    MarkTemporary(fd);
    *out = {fd, std::move(path), slot};
    return OpenStatus::kOk;
  }
  errno = EEXIST;
  return OpenStatus::kCannotOpen;
}

// ---- Staged files held by this process -------------------------------------------------

// A staged file's descriptor holds its lock until the file is named. An
// atomic replacement of a staged file hands the replacement's descriptor (and
// lock) over, so that the lock never lapses between the write and the naming.
struct StagedHold {
  uint64_t id = 0;
  int fd = -1;
  int removal_slot = -1;
};

std::mutex& StagedHoldsMutex() {
  static auto* mutex = new std::mutex;  // used until the process ends
  return *mutex;
}

std::vector<StagedHold>& StagedHolds() {
  static auto* holds = new std::vector<StagedHold>;
  return *holds;
}

// The hold of the file `named` names, or null; the mutex is held.
StagedHold* FindHoldOf(const struct stat& named) {
  for (StagedHold& hold : StagedHolds()) {
    struct stat held;
    if (::fstat(hold.fd, &held) == 0 && held.st_dev == named.st_dev && held.st_ino == named.st_ino) return &hold;
  }
  return nullptr;
}

// Takes the hold `id` out: its descriptor closed (the mark taken off first
// when the file was named), its name disarmed.
void ReleaseHold(uint64_t id, bool is_named) {
  StagedHold hold;
  {
    const std::lock_guard<std::mutex> lock(StagedHoldsMutex());
    auto& holds = StagedHolds();
    const auto found = std::find_if(holds.begin(), holds.end(), [&](const StagedHold& h) { return h.id == id; });
    if (found == holds.end()) return;
    hold = *found;
    holds.erase(found);
  }
  const int saved = errno;
  if (is_named) UnmarkTemporary(hold.fd);
  ::close(hold.fd);
  internal::DisarmRemovalOnTerm(hold.removal_slot);
  errno = saved;
}

}  // namespace

bool IsReservedForTemporaries(std::string_view name, std::string_view staged_prefix) {
  return name.starts_with(kAtomicTempPrefix) || (!staged_prefix.empty() && name.starts_with(staged_prefix));
}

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
  // before the temporary is linked in: memory running out afterwards could
  // leave the file behind with no one to remove it.
  AtomicFile created;
  created.target_ = target;
  const std::string stem = internal::FolderOf(target) + "/" + kAtomicTempPrefix;
  MadeTemporary made;
  const OpenStatus status =
      MakeTemporary(internal::FolderOf(target), [&] { return stem + TemporaryTail(); }, kAtomicTempMode, &made);
  if (status != OpenStatus::kOk) return status;
  created.temp_path_ = std::move(made.path);
  created.removal_slot_ = made.slot;
  created.file_ = File::FromDescriptor(made.fd);
  out = std::move(created);
  return OpenStatus::kOk;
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
  // A staged file of this process being replaced takes over the
  // replacement's descriptor, and with it the lock and the SIGTERM removal,
  // before the rename: its name is never without either.
  std::unique_lock<std::mutex> holds_lock(StagedHoldsMutex());
  struct stat target_info;
  StagedHold* hold = ok && ::stat(target_.c_str(), &target_info) == 0 ? FindHoldOf(target_info) : nullptr;
  const int handed = hold != nullptr ? ::fcntl(file_.descriptor(), F_DUPFD_CLOEXEC, 0) : -1;
  if (handed >= 0) internal::AlsoRemoveOnTerm(hold->removal_slot, handed);
  // Renamed while still open, so the temporary stays locked to the end; the
  // data is on the disk, so the close that follows cannot lose it.
  if (ok) ok = ::rename(temp_path_.c_str(), target_.c_str()) == 0;
  if (!ok) {
    const int saved = errno;
    if (handed >= 0) {
      internal::AlsoRemoveOnTerm(hold->removal_slot, -1);
      ::close(handed);
    }
    holds_lock.unlock();
    Discard();
    errno = saved;
    return false;
  }
  if (handed >= 0) {
    internal::MoveRemovalOnTerm(hold->removal_slot, handed);
    ::close(std::exchange(hold->fd, handed));
  } else if (hold == nullptr) {
    UnmarkTemporary(file_.descriptor());  // a file of its own now, no temporary
  }
  holds_lock.unlock();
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
    : path_(std::exchange(other.path_, std::string())), hold_id_(std::exchange(other.hold_id_, 0)) {}

StagedFile& StagedFile::operator=(StagedFile&& other) noexcept {
  if (this != &other) {
    Discard();
    path_ = std::exchange(other.path_, std::string());
    hold_id_ = std::exchange(other.hold_id_, 0);
  }
  return *this;
}

OpenStatus StagedFile::Create(const std::string& folder, std::string_view prefix, StagedFile& out) {
  std::string stem = folder;
  if (!stem.empty() && stem.back() != '/') stem += '/';
  stem += prefix;
  stem += std::to_string(::getpid());
  stem += '-';
  StagedFile created;
  {
    // Room for the hold before the file exists.
    const std::lock_guard<std::mutex> lock(StagedHoldsMutex());
    StagedHolds().reserve(StagedHolds().size() + 1);
  }
  MadeTemporary made;
  const OpenStatus status = MakeTemporary(folder, [&] { return stem + TemporaryTail(); }, kStagedFileMode, &made);
  if (status != OpenStatus::kOk) return status;
  {
    static uint64_t next_id = 0;
    const std::lock_guard<std::mutex> lock(StagedHoldsMutex());
    created.hold_id_ = ++next_id;
    StagedHolds().push_back({created.hold_id_, made.fd, made.slot});
  }
  created.path_ = std::move(made.path);
  out = std::move(created);
  return OpenStatus::kOk;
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
      path_.clear();
      ReleaseHold(std::exchange(hold_id_, 0), true);
      return NameCommit::kCommitted;
    }
    if (errno == EEXIST) return NameCommit::kNameTaken;
    has_no_replace_rename = !(errno == EINVAL || errno == ENOSYS || errno == ENOTSUP);
    if (has_no_replace_rename) return NameCommit::kFailed;
  }
  // The same step as a hard link, which fails on any existing entry too;
  // the staged name then goes (a failure there leaves a hidden second name
  // of the whole file, marked, for the sweep).
  if (::link(path_.c_str(), name.c_str()) != 0) {
    return errno == EEXIST ? NameCommit::kNameTaken : NameCommit::kFailed;
  }
  const int saved = errno;
  const bool is_unlinked = ::unlink(path_.c_str()) == 0;
  path_.clear();
  ReleaseHold(std::exchange(hold_id_, 0), is_unlinked);
  errno = saved;
  return NameCommit::kCommitted;
}

void StagedFile::Discard() {
  if (!path_.empty()) {
    const int saved = errno;
    ::unlink(path_.c_str());
    errno = saved;
    path_.clear();
  }
  if (hold_id_ != 0) ReleaseHold(std::exchange(hold_id_, 0), false);
}

// ---- The sweep of leftovers ---------------------------------------------------------------

int RemoveLeftoverTemporaries(const std::string& folder, std::string_view staged_prefix,
                              std::chrono::system_clock::time_point older_than) {
  DIR* dir = ::opendir(folder.empty() ? "." : folder.c_str());
  if (dir == nullptr) return 0;
  const int saved = errno;
  const int dir_fd = ::dirfd(dir);
  const auto limit = std::min(older_than, std::chrono::system_clock::now() - kAbandonedAfter);
  const auto limit_ns = std::chrono::duration_cast<std::chrono::nanoseconds>(limit.time_since_epoch()).count();
  int removed = 0;
  while (const dirent* entry = ::readdir(dir)) {
    const std::string_view name(entry->d_name);
    if (!IsAtomicTempName(name) && !IsStagedName(name, staged_prefix)) continue;
    // Opened without following a link; a writer at work holds it locked.
    const int fd = ::openat(dir_fd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat info;
    struct stat named;
    const bool is_leftover =
        ::fstat(fd, &info) == 0 && S_ISREG(info.st_mode) &&
        int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec < limit_ns && IsMarkedTemporary(fd) &&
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
