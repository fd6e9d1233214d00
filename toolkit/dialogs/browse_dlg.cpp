// The folder browse dialog component: the shell's browser run modally with a
// callback that places it, sets its texts and selection, reports selection
// changes and asks the owner about typed names.
#include "zlk/browse_dlg.h"

#include "plat/forms/sysutils.h"
#include "plat/messages.h"
#include "plat/user.h"

namespace zlk {
namespace {

// The shell's special-folder ids in member order.
constexpr int kSystemFolderIds[] = {0,  65278, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 16, 17, 18, 19,
                                    1,  20,    21, 22, 23, 24, 25, 26, 27, 29, 30, 31, 32, 33, 34};
static_assert(std::size(kSystemFolderIds) == static_cast<size_t>(bfoHistory) + 1);
constexpr int kNoSpecialFolder = 65278;

// The browser's flag of each option, in member order (doShowPath and doEnableOK have none).
constexpr plat::UINT kOptionFlags[] = {plat::BIF_BROWSEFORCOMPUTER, plat::BIF_BROWSEFORPRINTER, plat::BIF_DONTGOBELOWDOMAIN,
                                       plat::BIF_RETURNFSANCESTORS, plat::BIF_RETURNONLYFSDIRS, plat::BIF_STATUSTEXT,
                                       plat::BIF_BROWSEINCLUDEFILES, plat::BIF_EDITBOX,         0,
                                       0};
static_assert(std::size(kOptionFlags) == static_cast<size_t>(doEnableOK) + 1);
constexpr int kStatusPathLength = 40;

struct ItemListFree {
  void operator()(plat::ITEMIDLIST* item) const { plat::ILFree(item); }
};
using ItemList = std::unique_ptr<plat::ITEMIDLIST, ItemListFree>;

}  // namespace

int ZLKSystemFolderId(TZLKSystemFolders folder) { return kSystemFolderIds[static_cast<size_t>(folder)]; }

TZLKBrowseDlg::TZLKBrowseDlg(plat::TComponent* owner) : TZLKCustomComponent(owner) {}

void TZLKBrowseDlg::SetSelectedFolder(const std::string& path) {
  if (path == selected_folder_) return;
  selected_folder_ = path;
  if (dialog_ != nullptr) {
    plat::SendMessage(dialog_, plat::BFFM_SETSELECTION, TRUE, reinterpret_cast<plat::LPARAM>(path.c_str()));
  }
}

void TZLKBrowseDlg::SetStatusText(const std::string& text) {
  if (text == status_text_) return;
  status_text_ = text;
  if (dialog_ != nullptr) {
    plat::SendMessage(dialog_, plat::BFFM_SETSTATUSTEXT, 0, reinterpret_cast<plat::LPARAM>(status_text_.c_str()));
  }
}

void TZLKBrowseDlg::SetSelected(plat::PCIDLIST_ABSOLUTE item) {
  if (dialog_ != nullptr) plat::SendMessage(dialog_, plat::BFFM_SETSELECTION, FALSE, reinterpret_cast<plat::LPARAM>(item));
}

void TZLKBrowseDlg::EnableOKButton(bool is_enabled) {
  if (dialog_ != nullptr) plat::SendMessage(dialog_, plat::BFFM_ENABLEOK, 0, is_enabled ? 1 : 0);
}

bool TZLKBrowseDlg::ConvertPathToItemIDList(const std::string& path, plat::PIDLIST_ABSOLUTE& item) {
  if (!plat::DirectoryExists(path)) return false;
  return plat::SHParseDisplayName(path.c_str(), nullptr, &item, 0, nullptr) == plat::S_OK;
}

plat::TCustomForm* TZLKBrowseDlg::FormFor(plat::TComponent* owner) {
  if (owner == nullptr) return plat::Application != nullptr ? plat::Application->MainForm() : nullptr;
  return dynamic_cast<plat::TCustomForm*>(owner);
}

bool TZLKBrowseDlg::Execute() { return ExecuteEnh(FormFor(Owner())); }

bool TZLKBrowseDlg::ExecuteEnh(plat::TCustomForm* form) {
  plat::BROWSEINFO info;
  info.hwndOwner = form != nullptr ? form->Handle() : nullptr;
  plat::PIDLIST_ABSOLUTE root = nullptr;
  const int folder_id = ZLKSystemFolderId(StartFolder);
  // The id that names no folder leaves the root empty: the whole tree from "/".
  if (folder_id != kNoSpecialFolder) plat::SHGetSpecialFolderLocation(info.hwndOwner, folder_id, &root);
  const ItemList root_list(root);
  info.pidlRoot = root;
  std::string display_name;
  info.displayName = &display_name;
  info.title = Caption.c_str();
  info.cb = &Callback;
  info.data = reinterpret_cast<plat::LPARAM>(static_cast<plat::TObject*>(this));
  for (size_t i = 0; i < std::size(kOptionFlags); ++i) {
    if (Options.Contains(static_cast<TZLKBrowseDlgOption>(i))) info.flags |= kOptionFlags[i];
  }
  if (Options.Contains(doAllowEdit)) info.flags |= plat::BIF_VALIDATE;
  const ItemList chosen(plat::SHBrowseForFolder(&info));
  dialog_ = nullptr;
  if (chosen == nullptr) return false;
  std::string path;
  // An item without a folder on disk chooses nothing: the caller keeps its path.
  if (!plat::SHGetPathFromIDList(chosen.get(), path) || path.empty()) return false;
  selected_folder_ = path;
  display_name_ = display_name;
  return true;
}

int TZLKBrowseDlg::Callback(plat::HWND dialog, plat::UINT message, plat::LPARAM lparam, plat::LPARAM data) {
  auto* self = dynamic_cast<TZLKBrowseDlg*>(reinterpret_cast<plat::TObject*>(data));
  if (self == nullptr) return 0;
  switch (message) {
    case plat::BFFM_INITIALIZED:
      self->dialog_ = dialog;
      self->DoInit();
      return 0;
    case plat::BFFM_SELCHANGED:
      self->DoSelectionChange(reinterpret_cast<plat::PCIDLIST_ABSOLUTE>(lparam));
      return 0;
    case plat::BFFM_VALIDATEFAILED: {
      bool cancel = false;
      const std::string typed = lparam != 0 ? reinterpret_cast<const char*>(lparam) : "";
      if (self->OnValidate) self->OnValidate(self, typed, cancel);
      return cancel ? 1 : 0;
    }
    default:
      return 0;
  }
}

void TZLKBrowseDlg::DoInit() {
  const bool is_designing = ComponentState().Contains(plat::csDesigning);
  ZLKPositionWindow(dialog_, ZLKDlgGetTargetRect(is_designing ? brScreenWorkArea : RelatePos), Position);
  if (!CaptionTitle.empty()) plat::SendMessage(dialog_, plat::WM_SETTEXT, 0, reinterpret_cast<plat::LPARAM>(CaptionTitle.c_str()));
  if (!status_text_.empty()) {
    plat::SendMessage(dialog_, plat::BFFM_SETSTATUSTEXT, 0, reinterpret_cast<plat::LPARAM>(status_text_.c_str()));
  }
  if (!selected_folder_.empty()) {
    plat::SendMessage(dialog_, plat::BFFM_SETSELECTION, TRUE, reinterpret_cast<plat::LPARAM>(selected_folder_.c_str()));
  }
  plat::SendMessage(dialog_, plat::BFFM_ENABLEOK, 0, Options.Contains(doEnableOK) ? 1 : 0);
  if (OnInit) OnInit(this);
}

void TZLKBrowseDlg::DoSelectionChange(plat::PCIDLIST_ABSOLUTE item) {
  const bool is_showing_path = Options.Contains(doShowPath);
  if (!is_showing_path && !OnSelectionChanged) return;
  std::string path;
  if (item == nullptr || !plat::SHGetPathFromIDList(item, path)) path.clear();
  if (is_showing_path) SetStatusText(ZLKShrunkFileName(path, kStatusPathLength));
  if (OnSelectionChanged) OnSelectionChanged(this, dialog_, path, item);
}

}  // namespace zlk
