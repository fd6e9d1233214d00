// The folder browse dialog component over the shell's folder browser, and
// the small routines it rests on: the rectangle a dialog is placed in, the
// placement itself, and a path shortened to a length.
#ifndef ZLK_BROWSE_DLG_H_
#define ZLK_BROWSE_DLG_H_

#include <cstdint>
#include <functional>
#include <string>

#include "plat/forms/forms.h"
#include "plat/shell.h"
#include "zlk/custom_component.h"

namespace zlk {

enum class TZLKBrowseDlgOption {
  doBrowseForComputer,
  doBrowseForPrinter,
  doDontGoBelowDomain,
  doReturnFileSysAncestors,
  doReturnFileSysDirs,
  doStatusText,
  doShowFiles,
  doAllowEdit,
  doShowPath,
  doEnableOK,
};
using enum TZLKBrowseDlgOption;
using TZLKBrowseDlgOptions = plat::TSet<TZLKBrowseDlgOption>;
// doReturnFileSysDirs and doShowPath (272).
constexpr TZLKBrowseDlgOptions kZLKDefaultBrowseOptions = TZLKBrowseDlgOptions::FromBits(272);

enum class TZLKSystemFolders {
  bfoDesktop,
  bfoDesktopExpanded,
  bfoPrograms,
  bfoControlPanel,
  bfoPrinters,
  bfoPersonal,
  bfoFavorites,
  bfoStartup,
  bfoRecent,
  bfoSendto,
  bfoRecycleBin,
  bfoStartMenu,
  bfoDesktopDirectory,
  bfoMyComputer,
  bfoNetwork,
  bfoNetworkNeighborhood,
  bfoInternet,
  bfoFonts,
  bfoTemplates,
  bfoCommonStartMenu,
  bfoCommonPrograms,
  bfoCommonStartup,
  bfoCommonDesktopDirectory,
  bfoAppData,
  bfoPrintHood,
  bfoAltStartup,
  bfoCommonAltstartup,
  bfoCommonFavorites,
  bfoInternetChache,
  bfoCookies,
  bfoHistory,
};
using enum TZLKSystemFolders;
// The shell's special-folder id of a member; 65278 names no folder.
int ZLKSystemFolderId(TZLKSystemFolders folder);

enum class TZLKDlgPosition {
  bpCustom,
  bpTopLeft,
  bpTopCenter,
  bpTopRight,
  bpCenterLeft,
  bpCenter,
  bpCenterRight,
  bpBottomLeft,
  bpBottomCenter,
  bpBottomRight,
};
using enum TZLKDlgPosition;
enum class TZLKDlgPosRel { brScreen, brScreenWorkArea, brMainForm, brActiveWindow };
using enum TZLKDlgPosRel;

// The rectangle `relate` names: the work area, the main form's or the
// active form's bounds, else (or when that form does not exist) the screen.
plat::RECT ZLKDlgGetTargetRect(TZLKDlgPosRel relate);
// Moves the window to `position` in `target`, keeping its size, then into
// the screen; negative coordinates become 0.
void ZLKPositionWindow(plat::HWND window, const plat::RECT& target, TZLKDlgPosition position, bool unused = false);
// `name` shortened towards `max_length` by replacing leading folders with
// ".../" (a leading drive goes last); may stay longer when nothing more
// can go. "/" separates folders; "\" is accepted as well.
std::string ZLKShrunkFileName(const std::string& name, int max_length);

class TZLKBrowseDlg;
using TZLKSelectionChangedEvent =
    std::function<void(plat::TObject* sender, plat::HWND dialog, const std::string& path, plat::PCIDLIST_ABSOLUTE item)>;
using TZLKValidateEvent = std::function<void(plat::TObject* sender, const std::string& path, bool& cancel)>;

class TZLKBrowseDlg : public TZLKCustomComponent {
 public:
  explicit TZLKBrowseDlg(plat::TComponent* owner);

  std::string CaptionTitle;
  std::string Caption;
  TZLKSystemFolders StartFolder = bfoDesktopExpanded;
  TZLKBrowseDlgOptions Options = kZLKDefaultBrowseOptions;
  TZLKDlgPosition Position = bpCenter;
  TZLKDlgPosRel RelatePos = brActiveWindow;

  const std::string& SelectedFolder() const { return selected_folder_; }
  // While open, also selects it in the browser.
  void SetSelectedFolder(const std::string& path);
  const std::string& StatusText() const { return status_text_; }
  void SetStatusText(const std::string& text);
  const std::string& DisplayName() const { return display_name_; }
  plat::HWND DialogHandle() const { return dialog_; }
  void SetSelected(plat::PCIDLIST_ABSOLUTE item);
  void EnableOKButton(bool is_enabled);
  // The item list of an existing directory; false otherwise.
  bool ConvertPathToItemIDList(const std::string& path, plat::PIDLIST_ABSOLUTE& item);

  // Over the owner form, or the main form without an owner.
  bool Execute();
  // The form Execute shows the browser over for a dialog owned by `owner`.
  static plat::TCustomForm* FormFor(plat::TComponent* owner);
  // Shows the browser modally over `form`; true when a folder was chosen.
  bool ExecuteEnh(plat::TCustomForm* form);

  plat::TNotifyEvent OnInit;
  TZLKSelectionChangedEvent OnSelectionChanged;
  TZLKValidateEvent OnValidate;

 protected:
  void DoInit();
  void DoSelectionChange(plat::PCIDLIST_ABSOLUTE item);

 private:
  static int Callback(plat::HWND dialog, plat::UINT message, plat::LPARAM lparam, plat::LPARAM data);

  std::string selected_folder_;
  std::string status_text_;
  std::string display_name_;
  plat::HWND dialog_ = nullptr;
};

}  // namespace zlk

#endif  // ZLK_BROWSE_DLG_H_
