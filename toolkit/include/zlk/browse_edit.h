// The path field: a single-line self-painted edit with one browse button at
// its right end that opens the folder browser; the chosen folder replaces
// the text.
#ifndef ZLK_BROWSE_EDIT_H_
#define ZLK_BROWSE_EDIT_H_

#include <functional>
#include <string>

#include "zlk/browse_dlg.h"
#include "zlk/custom_edit.h"

namespace zlk {

// A custom edit with one special button 18 pixels wide whose click runs
// DoOnBrowseClick.
class TZLKCustomBrowseEdit : public TZLKCustomEdit {
 public:
  static constexpr int kBrowseButtonWidth = 18;
  explicit TZLKCustomBrowseEdit(plat::TComponent* owner);

 protected:
  virtual void DoOnBrowseClick(plat::TObject* sender, int index) {}
};

using TZLKBrowseExecuteEvent = std::function<void(plat::TObject* sender, TZLKBrowseDlg* dialog)>;

class TZLKBrowseEdit : public TZLKCustomBrowseEdit {
 public:
  // The browse button's glyph: the folder of the built-in glyphs.
  static constexpr int kFolderGlyphKind = 3;
  explicit TZLKBrowseEdit(plat::TComponent* owner);

  std::string Path() { return Text(); }
  // Through the text setter, so the change event runs.
  void SetPath(const std::string& path) { SetText(path); }
  TZLKBrowseDlgOptions Options = kZLKDefaultBrowseOptions;
  TZLKSystemFolders StartFolder = bfoDesktopExpanded;
  bool StartWithLast() const { return is_start_with_last_; }
  void SetStartWithLast(bool is_start_with_last) { is_start_with_last_ = is_start_with_last; }

  // Called with the prepared dialog just before it shows.
  TZLKBrowseExecuteEvent OnExecute;

  // Runs the folder browser; a chosen folder becomes the text.
  void DoOnBrowseClick(plat::TObject* sender, int index) override;

 private:
  bool is_start_with_last_ = false;
};

}  // namespace zlk

#endif  // ZLK_BROWSE_EDIT_H_
