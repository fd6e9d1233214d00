// TFileView: a report list of the entries of one folder, with the shell's
// small icons and type names, the size in kilobytes and the time last
// written, filtered by a wildcard mask and by attributes. Links show as
// "ショートカット" with the shell's overlay. Each row owns a copy of its
// entry's find data, reachable as the row's Data.
#ifndef COMPONENTS_FILE_VIEW_H_
#define COMPONENTS_FILE_VIEW_H_

#include <string>

#include "plat/file_system.h"
#include "plat/forms/comctrls.h"

namespace components {

enum class TFileAttr { ftReadOnly, ftHidden, ftSystem, ftVolumeID, ftDirectory, ftArchive, ftNormal };
using enum TFileAttr;
using TFileType = plat::TSet<TFileAttr>;

// A row of the view: the entry's find data, owned by the row.
class TFileItem : public plat::TListItem {
 public:
  explicit TFileItem(plat::TListItems* owner);
  const plat::WIN32_FIND_DATA& FindData() const { return find_data_; }
  void SetFindData(const plat::WIN32_FIND_DATA& data) { find_data_ = data; }
  bool IsFolder() const { return (find_data_.dwFileAttributes & plat::FILE_ATTRIBUTE_DIRECTORY) != 0; }

 private:
  plat::WIN32_FIND_DATA find_data_;
};

class TFileView : public plat::TCustomListView {
 public:
  explicit TFileView(plat::TComponent* owner);
  ~TFileView() override;

  // The folder shown, an absolute path ("/" alone is the root); anything
  // else shows nothing. Setting it lists the folder again.
  virtual std::string FileName() const { return file_name_; }
  virtual void SetFileName(const std::string& folder);
  // A wildcard of the names shown ('*' any run, '?' one character, ASCII
  // case ignored); empty shows every name.
  const std::string& Mask() const { return mask_; }
  void SetMask(const std::string& mask);
  // The attributes admitted: an entry that is read-only, hidden or a folder
  // shows only while the matching member is in the set.
  TFileType FileType() const { return file_type_; }
  void SetFileType(TFileType type);

  // Lists the folder again: clears the rows, then adds one per entry.
  void UpdateFiles();
  // The selected row's full path; empty without a selection or a folder.
  std::string GetFilePath();
  // Shows the folder of `path` (when it names one) and selects and focuses
  // the row of its last part.
  void FindFilePath(const std::string& path);
  // The target of a link (a symbolic link or a ".desktop" file); empty for
  // anything else, or when it names nothing.
  static std::string GetLinkTargetPath(const std::string& path);
  // `path` split at its last "/": the folder with that "/", and the name.
  static void SplitFilePath(const std::string& path, std::string& folder, std::string& name);
  // Sorts by column code / 2 (name, size, type, time), descending when the
  // code is odd: folders above files ascending, below them descending,
  // texts by the locale's comparison. Codes outside 0..7 change nothing.
  void FileListNameSort(int code);
  // The folder as listed: FileName with a trailing "/"; empty when unusable.
  std::string FolderPath() const;

 protected:
  void CreateWnd() override;
  void Loaded() override;
  plat::TListItem* CreateListItem() override;

 private:
  void InitiateImageList();
  void AddEntry(const std::string& folder, const plat::WIN32_FIND_DATA& data);

  std::string file_name_;
  std::string mask_;
  TFileType file_type_{ftReadOnly, ftDirectory, ftArchive, ftNormal};
  plat::TImageList* small_images_ = nullptr;  // the shell's lists, shared
  plat::TImageList* large_images_ = nullptr;
};

}  // namespace components

#endif  // COMPONENTS_FILE_VIEW_H_
