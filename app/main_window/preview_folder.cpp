// The private preview folder.
#include "main_window/preview_folder.h"

#include <dirent.h>
#include <stdlib.h>
#include <unistd.h>

#include <vector>

#include "plat/temp_file.h"

namespace quorvel_k {
namespace {

constexpr char kFolderPattern[] = "/quorvel_k-preview-XXXXXX";

// Removes the plain entries of `folder` (the folder only ever holds files)
// and then the folder.
void RemoveFolder(const std::string& folder) {
  std::vector<std::string> names;
  if (DIR* listing = ::opendir(folder.c_str())) {
    while (const dirent* entry = ::readdir(listing)) {
      const std::string name = entry->d_name;
      if (name != "." && name != "..") names.push_back(name);
    }
    ::closedir(listing);
  }
  for (const std::string& name : names) ::unlink((folder + "/" + name).c_str());
  ::rmdir(folder.c_str());
}

}  // namespace

PreviewFolder::~PreviewFolder() {
  if (!path_.empty()) RemoveFolder(path_);
}

const std::string& PreviewFolder::Path() {
  if (path_.empty()) {
    std::string pattern = plat::TempFolder() + kFolderPattern;
    if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
  }
  return path_;
}

}  // namespace quorvel_k
