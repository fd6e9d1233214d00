// Atomic replacement of a file: the data goes to a temporary file in the
// target's folder, which is flushed and renamed over the target only by
// Commit(). An uncommitted file removes its temporary and leaves the target
// exactly as it was.
//
// Beside it, files that must never replace anything: a staged file is
// filled by name under a hidden name of its own and then given its final
// name in one step that fails when that name exists. Either way no name a
// person sees ever holds a file that is not whole: a process killed midway
// leaves at most a hidden temporary, which SIGTERM removes as the process
// ends and RemoveLeftoverTemporaries removes later.
//
// Every temporary is made without a name, locked, marked (the extended
// attribute "user.plat.temporary", where the file system keeps such
// attributes) and armed for SIGTERM, and only then linked in under a hidden
// name whose last two characters check the six before them. It stays locked
// until it is renamed or removed; a staged file replaced by an AtomicFile of
// the same process takes over the replacement's lock.
#ifndef PLAT_ATOMIC_FILE_H_
#define PLAT_ATOMIC_FILE_H_

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "plat/files.h"

namespace plat {

class AtomicFile {
 public:
  AtomicFile() = default;
  ~AtomicFile();
  AtomicFile(AtomicFile&& other) noexcept;
  AtomicFile& operator=(AtomicFile&& other) noexcept;
  AtomicFile(const AtomicFile&) = delete;
  AtomicFile& operator=(const AtomicFile&) = delete;

  // Makes the temporary file beside `target`. kNotFound when the folder does
  // not exist, kCannotOpen when it cannot hold a new file.
  [[nodiscard]] static OpenStatus Create(const std::string& target, AtomicFile& out);

  bool is_open() const { return file_.is_open(); }
  const std::string& target() const { return target_; }
  const std::string& temp_path() const { return temp_path_; }
  File& file() { return file_; }

  // Flushes, closes and renames the temporary over the target. On failure the
  // temporary is removed and the target is untouched.
  [[nodiscard]] bool Commit();
  // Removes the temporary now; the target is untouched.
  void Discard();

 private:
  File file_;  // holds an exclusive lock on the temporary while it is in use
  std::string target_;
  std::string temp_path_;
  int removal_slot_ = -1;
};

// Replaces the whole of `target` with `bytes` through an AtomicFile; false
// (with errno) when any step fails, the earlier file then as it was.
[[nodiscard]] bool ReplaceFileContents(const std::string& target, std::string_view bytes);

// How giving a file a name that must be free ended.
enum class NameCommit {
  kCommitted,  // the file has the name; its staged name is gone
  kNameTaken,  // a directory entry of that name exists: nothing changed
  kFailed,     // errno tells why: nothing changed
};

// A file written by name (through an AtomicFile, which replaces only this
// file) under a hidden name "<prefix><process id>-XXXXXXCC" in the folder of
// its final name, then given that name by CommitAs, which never replaces an
// existing entry. An uncommitted staged file is removed by its destructor.
// The process holds it locked from its making to its naming.
class StagedFile {
 public:
  StagedFile() = default;
  ~StagedFile();
  StagedFile(StagedFile&& other) noexcept;
  StagedFile& operator=(StagedFile&& other) noexcept;
  StagedFile(const StagedFile&) = delete;
  StagedFile& operator=(const StagedFile&) = delete;

  // Makes the staged file, empty and exclusively, in `folder` ("" is the
  // working folder; a trailing "/" is allowed). kNotFound when the folder does
  // not exist, kCannotOpen when it cannot hold a new file.
  [[nodiscard]] static OpenStatus Create(const std::string& folder, std::string_view prefix, StagedFile& out);

  const std::string& path() const { return path_; }

  // Gives the staged file the name `name` (in the same folder) in one step:
  // a rename that refuses to replace, or where the file system has none, a
  // hard link followed by the removal of the staged name.
  [[nodiscard]] NameCommit CommitAs(const std::string& name);
  // Removes the staged file now.
  void Discard();

 private:
  std::string path_;
  uint64_t hold_id_ = 0;  // the descriptor that holds its lock, kept by the kernel
};

// Removes from `folder` the hidden temporaries that writers left there and
// that are provably abandoned: a regular file (no link) with the name of an
// atomic writer's temporary or of a staged file of `staged_prefix`, its check
// characters right, carrying the temporary's mark (on a file system that
// keeps extended attributes), last changed before `older_than` and more than
// an hour ago, and not locked by anyone. Process ids in names are not
// trusted: a writer in another PID namespace or on another machine looks
// dead from here. Anything else is left alone. The number removed.
int RemoveLeftoverTemporaries(const std::string& folder, std::string_view staged_prefix,
                              std::chrono::system_clock::time_point older_than);

// True when a file named `name` (a bare name) would begin as the hidden
// temporaries of the atomic writer or the staged files of `staged_prefix` do:
// names a writer must not give its files, so that no file is ever taken for
// a temporary.
bool IsReservedForTemporaries(std::string_view name, std::string_view staged_prefix);

}  // namespace plat

#endif  // PLAT_ATOMIC_FILE_H_
