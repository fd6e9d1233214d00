// Temporary files: created with mkstemp in $TMPDIR (else /tmp), the prefix
// "ipi" and mode 0600, and removed on every path unless ownership of the name
// is handed on with Release(). A temporary that no one needs to reach by name
// is made without one, so that nothing of it can outlive the process.
#ifndef PLAT_TEMP_FILE_H_
#define PLAT_TEMP_FILE_H_

#include <string>

#include "plat/files.h"

namespace plat {

// The folder for temporary files: $TMPDIR when set and non-empty, else /tmp.
std::string TempFolder();

// Opens a new, empty temporary file in TempFolder() that has no name
// (O_TMPFILE, mode 0600), for reading and writing: it is gone when its last
// descriptor closes, however the process ends. Where the file system makes
// no such files it is made as "ipiXXXXXX" and unlinked at once, SIGTERM held
// back in between. False (with errno) when none can be made.
[[nodiscard]] bool OpenUnnamedTempFile(File& out);
// A second descriptor of the file open as `file` (the same file and data),
// for another user of a file that has no name to open it by; false with errno.
[[nodiscard]] bool ShareOpenFile(const File& file, File& out);

class TempFile {
 public:
  TempFile() = default;
  ~TempFile();
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&& other) noexcept;
  TempFile(const TempFile&) = delete;
  TempFile& operator=(const TempFile&) = delete;

  // Creates an empty temporary file; false (with errno) when none can be made.
  [[nodiscard]] static bool Create(TempFile& out);

  const std::string& path() const { return path_; }
  // Hands the file to the caller, who must remove it; this object forgets it.
  std::string Release();
  // Removes the file now.
  void Remove();

 private:
  std::string path_;
};

}  // namespace plat

#endif  // PLAT_TEMP_FILE_H_
