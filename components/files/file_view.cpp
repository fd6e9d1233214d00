// TFileView: the folder search, one row per admitted entry with the shell's
// icon index and type name, the size in kilobytes from the 64-bit size
// (rounded up) and the local time last written, the shell's system image
// lists shared as they are, and the sort that keeps folders together.
#include "components/file_view.h"

#include <memory>

#include "plat/clock.h"
#include "plat/forms/forms.h"
#include "plat/forms/format.h"
#include "plat/list_view.h"
#include "plat/shell.h"
#include "plat/user.h"
#include "plat/utf8.h"

namespace components {

namespace {

using plat::TListItem;
using plat::WIN32_FIND_DATA;

constexpr const char* kShortcutTypeName = "ショートカット";
constexpr const char* kEveryName = "*";
constexpr int kSortCodes = 8;
// The shell's facts of an entry: small icon index, attributes, type name.
constexpr plat::UINT kEntryInfoFlags = plat::SHGFI_SYSICONINDEX | plat::SHGFI_ATTRIBUTES | plat::SHGFI_TYPENAME |
                                       plat::SHGFI_SMALLICON;
// A link's icon with the link overlay.
constexpr plat::UINT kLinkInfoFlags = plat::SHGFI_ICON | plat::SHGFI_LINKOVERLAY;

struct Column {
  const char* caption;
  int width;
};
constexpr Column kColumns[] = {
    {"名前", 96},
    {"サイズ", 84},
    {"種類", plat::kListViewDefaultColumnWidth},
    {"更新日時", 96},
};

// The attribute bits an entry is tested for, with the member that admits each.
struct AttributeRule {
  plat::DWORD attribute;
  TFileAttr admitted_by;
};
constexpr AttributeRule kAttributeRules[] = {
    {plat::FILE_ATTRIBUTE_READONLY, ftReadOnly},   {plat::FILE_ATTRIBUTE_HIDDEN, ftHidden},
    {plat::FILE_ATTRIBUTE_SYSTEM, ftSystem},       {plat::FILE_ATTRIBUTE_DIRECTORY, ftDirectory},
    {plat::FILE_ATTRIBUTE_ARCHIVE, ftArchive},
};

bool IsAdmitted(plat::DWORD attributes, TFileType admitted) {
  for (const AttributeRule& rule : kAttributeRules) {
    if ((attributes & rule.attribute) != 0 && !admitted.Contains(rule.admitted_by)) return false;
  }
  return true;
}

// Kilobytes rounded up, grouped by thousands, right-aligned in ten characters.
std::string SizeText(uint64_t bytes) {
  const uint64_t kilobytes = bytes / 1024 + (bytes % 1024 != 0 ? 1 : 0);
  return plat::Format("%10.0n KB", {static_cast<double>(kilobytes)});
}

std::string TimeText(const plat::FILETIME& written) {
  plat::FILETIME local{};
  plat::SYSTEMTIME time{};
  if (!plat::FileTimeToLocalFileTime(&written, &local) || !plat::FileTimeToSystemTime(&local, &time)) return {};
  return plat::Format("%4.4d/%2.2d/%2.2d %d:%2.2d", {static_cast<int>(time.wYear), static_cast<int>(time.wMonth),
                                                     static_cast<int>(time.wDay), static_cast<int>(time.wHour),
                                                     static_cast<int>(time.wMinute)});
}

// The text a sort column compares: the caption, or a sub-item.
std::string SortText(TListItem* item, int column) {
  if (column == 0) return item->Caption();
  const int sub_item = column - 1;
  return sub_item < item->SubItems()->Count() ? item->SubItems()->Get(sub_item) : std::string();
}

int CompareRows(plat::LPARAM first, plat::LPARAM second, plat::LPARAM code) {
  if (code < 0 || code >= kSortCodes) return 0;
  auto* a = static_cast<TFileItem*>(reinterpret_cast<TListItem*>(first));
  auto* b = static_cast<TFileItem*>(reinterpret_cast<TListItem*>(second));
  const bool is_descending = (code & 1) != 0;
  const int column = static_cast<int>(code / 2);
  if (a->IsFolder() != b->IsFolder()) {
    // Folders above files ascending, below them descending.
    const int folders_first = a->IsFolder() ? -1 : 1;
    return is_descending ? -folders_first : folders_first;
  }
  const std::string left = SortText(a, column);
  const std::string right = SortText(b, column);
  const int order = plat::CompareStringLocale(left, right, false);
  return is_descending ? -order : order;
}

// Puts the screen's hourglass up for as long as it lives.
class HourGlass {
 public:
  HourGlass() : saved_(plat::Screen != nullptr ? plat::Screen->Cursor() : plat::crDefault) {
    if (plat::Screen != nullptr) plat::Screen->SetCursor(plat::crHourGlass);
  }
  ~HourGlass() {
    if (plat::Screen != nullptr) plat::Screen->SetCursor(saved_);
  }
  HourGlass(const HourGlass&) = delete;
  HourGlass& operator=(const HourGlass&) = delete;

 private:
  plat::TCursor saved_;
};

}  // namespace

TFileItem::TFileItem(plat::TListItems* owner) : TListItem(owner) { SetData(&find_data_); }

TFileView::TFileView(plat::TComponent* owner) : TCustomListView(owner) {}

TFileView::~TFileView() = default;

TListItem* TFileView::CreateListItem() { return new TFileItem(Items()); }

void TFileView::SetFileName(const std::string& folder) {
  file_name_ = folder;
  UpdateFiles();
}

void TFileView::SetMask(const std::string& mask) {
  mask_ = mask;
  UpdateFiles();
}

void TFileView::SetFileType(TFileType type) {
  file_type_ = type;
  UpdateFiles();
}

std::string TFileView::FolderPath() const {
  const std::string folder = FileName();
  // Absolute paths only: a relative one names no folder of this view.
  if (folder.empty() || folder.front() != '/') return {};
  return folder.back() == '/' ? folder : folder + "/";
}

void TFileView::CreateWnd() {
  TCustomListView::CreateWnd();
  if (Columns()->Count() > 0) return;
  Columns()->BeginUpdate();
  for (const Column& column : kColumns) {
    plat::TListColumn* made = Columns()->Add();
    made->SetCaption(column.caption);
    made->SetWidth(column.width);
  }
  Columns()->EndUpdate();
}

void TFileView::Loaded() {
  TCustomListView::Loaded();
  SetReadOnly(true);
  UpdateFiles();
}

void TFileView::InitiateImageList() {
  if (small_images_ != nullptr) return;
  // The shell's system lists, as any path's answer gives them.
  plat::SHFILEINFO info;
  const auto small = reinterpret_cast<plat::HIMAGELIST>(
      plat::SHGetFileInfo("/", 0, &info, plat::SHGFI_SYSICONINDEX | plat::SHGFI_SMALLICON));
  const auto large = reinterpret_cast<plat::HIMAGELIST>(plat::SHGetFileInfo("/", 0, &info, plat::SHGFI_SYSICONINDEX));
  small_images_ = new plat::TImageList(this);
  large_images_ = new plat::TImageList(this);
  for (const auto& [list, handle] : {std::pair{small_images_, small}, std::pair{large_images_, large}}) {
    list->SetShareImages(true);
    if (handle != nullptr) list->SetHandle(handle);
  }
  SetSmallImages(small_images_);
  SetLargeImages(large_images_);
}

void TFileView::UpdateFiles() {
  InitiateImageList();
  Items()->BeginUpdate();
  struct End {
    plat::TListItems* items;
    ~End() { items->EndUpdate(); }
  } end{Items()};
  Items()->Clear();
  const std::string folder = FolderPath();
  if (folder.empty()) return;
  const std::string pattern = folder + (mask_.empty() ? kEveryName : mask_);
  HourGlass hour_glass;
  WIN32_FIND_DATA data;
  plat::HANDLE search = plat::FindFirstFile(pattern.c_str(), &data);
  if (search == plat::INVALID_HANDLE_VALUE) return;
  struct Close {
    plat::HANDLE search;
    ~Close() { plat::FindClose(search); }
  } close{search};
  do {
    AddEntry(folder, data);
  } while (plat::FindNextFile(search, &data));
}

void TFileView::AddEntry(const std::string& folder, const WIN32_FIND_DATA& data) {
  const std::string path = folder + data.cFileName;
  plat::SHFILEINFO info;
  if (plat::SHGetFileInfo(path.c_str(), 0, &info, kEntryInfoFlags) == 0) return;
  if (!IsAdmitted(data.dwFileAttributes, file_type_)) return;
  auto* item = static_cast<TFileItem*>(Items()->Add());
  item->SetFindData(data);
  item->SetCaption(data.cFileName);
  item->SetImageIndex(info.iIcon);
  item->SetStateIndex(-1);
  const bool is_folder = (data.dwFileAttributes & plat::FILE_ATTRIBUTE_DIRECTORY) != 0;
  std::string type_name = info.szTypeName;
  if ((info.dwAttributes & plat::SFGAO_LINK) != 0) {
    plat::SHFILEINFO link;
    plat::SHGetFileInfo(path.c_str(), 0, &link, kLinkInfoFlags);
    item->SetOverlayIndex(link.iIcon);
    // The icon made for the answer is not used: it goes at once.
    if (link.hIcon != nullptr) plat::DestroyIcon(link.hIcon);
    type_name = kShortcutTypeName;
  }
  plat::TStrings* subs = item->SubItems();
  subs->BeginUpdate();
  subs->Add(is_folder ? std::string() : SizeText(data.FileSize()));
  subs->Add(type_name);
  subs->Add(TimeText(data.ftLastWriteTime));
  subs->EndUpdate();
}

std::string TFileView::GetFilePath() {
  const std::string folder = FolderPath();
  TListItem* selected = Selected();
  if (folder.empty() || selected == nullptr) return {};
  return folder + selected->Caption();
}

void TFileView::SplitFilePath(const std::string& path, std::string& folder, std::string& name) {
  // A "/" byte is never part of another character in UTF-8: the last one splits.
  const size_t slash = path.rfind('/');
  folder = slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
  name = slash == std::string::npos ? path : path.substr(slash + 1);
}

void TFileView::FindFilePath(const std::string& path) {
  std::string folder;
  std::string name;
  SplitFilePath(path, folder, name);
  if (!folder.empty()) SetFileName(folder);
  for (int i = 0; i < Items()->Count(); ++i) {
    TListItem* item = Items()->Item(i);
    if (item->Caption() != name) continue;
    SetSelected(item);
    SetItemFocused(item);
    return;
  }
}

std::string TFileView::GetLinkTargetPath(const std::string& path) {
  return plat::ResolveShortcut(path.c_str()).value_or(std::string());
}

void TFileView::FileListNameSort(int code) {
  if (code < 0 || code >= kSortCodes) return;
  CustomSort(&CompareRows, code);
}

}  // namespace components
