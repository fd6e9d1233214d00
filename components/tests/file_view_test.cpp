// The file view over a folder made for the test: a dot-file, a file of
// 1025 bytes, a folder, a symbolic link and a dangling one, and a sparse
// 5 GiB file. Rows, sizes, type names, times (against the C library's
// local time), the shell's icons and overlays, the attribute and mask
// filters, folders kept together by every sort, paths in and out, and
// refreshes that leave no drawing object behind.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "components/file_view.h"
#include "components_fixture.h"
#include "plat/shell.h"
#include "plat/testing.h"

namespace components::test {
namespace {

using namespace plat;

constexpr uint64_t kFiveGiB = uint64_t{5} << 30;

class FileViewTest : public ComponentsTest {
 protected:
  void SetUp() override {
    ComponentsTest::SetUp();
    folder_ = WorkPath("files");
    ASSERT_EQ(::mkdir(folder_.c_str(), 0755), 0);
    plat::test::WriteFileBytes(folder_ + "/.hidden", "x");
    plat::test::WriteFileBytes(folder_ + "/small.txt", std::string(1025, 'a'));
    ASSERT_EQ(::mkdir((folder_ + "/sub").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("small.txt", (folder_ + "/link").c_str()), 0);
    ASSERT_EQ(::symlink("nowhere", (folder_ + "/dangling").c_str()), 0);
    const int big = ::open((folder_ + "/big.bin").c_str(), O_CREAT | O_WRONLY, 0644);
    ASSERT_GE(big, 0);
    ASSERT_EQ(::ftruncate(big, static_cast<off_t>(kFiveGiB)), 0);
    ::close(big);
  }
  TFileView* MakeView() {
    auto* view = new TFileView(form_);
    view->SetParent(form_);
    view->SetBounds(0, 0, 400, 300);
    return view;
  }
  static std::vector<std::string> Captions(TFileView* view) {
    std::vector<std::string> captions;
    for (int i = 0; i < view->Items()->Count(); ++i) captions.push_back(view->Items()->Item(i)->Caption());
    return captions;
  }
  static TListItem* Row(TFileView* view, const std::string& caption) {
    for (int i = 0; i < view->Items()->Count(); ++i) {
      if (view->Items()->Item(i)->Caption() == caption) return view->Items()->Item(i);
    }
    return nullptr;
  }
  // The local time of a file's last write, as the C library gives it.
  static std::string LocalTimeOf(const std::string& path, bool follow_link = true) {
    struct stat info {};
    (follow_link ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info));
    std::tm local{};
    ::localtime_r(&info.st_mtime, &local);
    char text[32];
    std::snprintf(text, sizeof text, "%04d/%02d/%02d %d:%02d", local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                  local.tm_hour, local.tm_min);
    return text;
  }
  std::string folder_;
};

TEST_F(FileViewTest, AFolderShowsItsEntriesWithSizesTypesAndTimes) {
  TFileView* view = MakeView();
  form_->Show();
  EXPECT_EQ(view->Columns()->Count(), 4);
  EXPECT_EQ(view->Columns()->Items(0)->Caption(), "名前");
  EXPECT_EQ(view->Columns()->Items(1)->Width(), 84);
  EXPECT_EQ(view->Columns()->Items(3)->Caption(), "更新日時");
  view->SetFileName(folder_);
  // The hidden dot-file is left out by the default attributes.
  std::vector<std::string> captions = Captions(view);
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"big.bin", "dangling", "link", "small.txt", "sub"}));

  struct Expected {
    const char* caption;
    std::string size;
    std::string type;
  };
  const Expected rows[] = {
      {"small.txt", "         2 KB", "テキスト ドキュメント"},
      {"big.bin", " 5,242,880 KB", "BIN ファイル"},
      {"sub", "", "ファイル フォルダ"},
      {"link", "         2 KB", "ショートカット"},
  };
  for (const Expected& row : rows) {
    SCOPED_TRACE(row.caption);
    TListItem* item = Row(view, row.caption);
    ASSERT_NE(item, nullptr);
    ASSERT_EQ(item->SubItems()->Count(), 3);
    EXPECT_EQ(item->SubItems()->Get(0), row.size);
    EXPECT_EQ(item->SubItems()->Get(1), row.type);
    EXPECT_EQ(item->SubItems()->Get(2), LocalTimeOf(folder_ + "/" + row.caption));
    // The icon the shell gives the entry, and the item's own find data.
    SHFILEINFO info;
    SHGetFileInfo((folder_ + "/" + row.caption).c_str(), 0, &info, SHGFI_SYSICONINDEX | SHGFI_SMALLICON);
    EXPECT_EQ(item->ImageIndex(), info.iIcon);
    auto* data = static_cast<const WIN32_FIND_DATA*>(item->Data());
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->cFileName, row.caption);
    EXPECT_EQ(&static_cast<TFileItem*>(item)->FindData(), data);
  }
  EXPECT_EQ(static_cast<TFileItem*>(Row(view, "big.bin"))->FindData().FileSize(), kFiveGiB);
  // A link carries the shell's overlay; its target resolves, a dangling one's does not.
  SHFILEINFO overlay;
  SHGetFileInfo((folder_ + "/link").c_str(), 0, &overlay, SHGFI_ICON | SHGFI_LINKOVERLAY);
  if (overlay.hIcon != nullptr) DestroyIcon(overlay.hIcon);
  EXPECT_EQ(Row(view, "link")->OverlayIndex(), overlay.iIcon);
  EXPECT_EQ(Row(view, "small.txt")->OverlayIndex(), 0);
  EXPECT_EQ(Row(view, "dangling")->SubItems()->Get(1), "ショートカット");
  EXPECT_EQ(TFileView::GetLinkTargetPath(folder_ + "/link"), folder_ + "/small.txt");
  EXPECT_EQ(TFileView::GetLinkTargetPath(folder_ + "/dangling"), "");
  EXPECT_EQ(TFileView::GetLinkTargetPath(folder_ + "/small.txt"), "");
  // The rows draw from the shell's own small list.
  SHFILEINFO ignored;
  EXPECT_EQ(reinterpret_cast<DWORD_PTR>(view->SmallImages()->Handle()),
            SHGetFileInfo("/", 0, &ignored, SHGFI_SYSICONINDEX | SHGFI_SMALLICON));
}

TEST_F(FileViewTest, AttributesAndTheMaskFilterAndRelativeFoldersShowNothing) {
  TFileView* view = MakeView();
  form_->Show();
  view->SetFileName(folder_ + "/");
  EXPECT_EQ(Row(view, ".hidden"), nullptr);
  view->SetFileType({ftReadOnly, ftHidden, ftDirectory, ftArchive, ftNormal});
  EXPECT_NE(Row(view, ".hidden"), nullptr);
  view->SetFileType({ftNormal});
  std::vector<std::string> captions = Captions(view);
  std::sort(captions.begin(), captions.end());
  EXPECT_EQ(captions, (std::vector<std::string>{"big.bin", "dangling", "link", "small.txt"}));
  view->SetFileType({ftReadOnly, ftDirectory, ftArchive, ftNormal});
  view->SetMask("*.TXT");
  EXPECT_EQ(Captions(view), (std::vector<std::string>{"small.txt"}));
  view->SetMask("");
  EXPECT_EQ(view->Items()->Count(), 5);
  for (const char* folder : {"abc", "", "files"}) {
    SCOPED_TRACE(folder);
    view->SetFileName(folder);
    EXPECT_EQ(view->Items()->Count(), 0);
    EXPECT_EQ(view->FolderPath(), "");
  }
  view->SetFileName(folder_ + "/missing");
  EXPECT_EQ(view->Items()->Count(), 0);
  view->SetFileName("/");
  EXPECT_GT(view->Items()->Count(), 0);
}

TEST_F(FileViewTest, EverySortKeepsTheFoldersTogether) {
  TFileView* view = MakeView();
  ASSERT_EQ(::mkdir((folder_ + "/another").c_str(), 0755), 0);
  form_->Show();
  view->SetFileName(folder_);
  struct Case {
    int code;
    std::vector<std::string> expected;
  };
  const Case cases[] = {
      {0, {"another", "sub", "big.bin", "dangling", "link", "small.txt"}},
      {1, {"small.txt", "link", "dangling", "big.bin", "sub", "another"}},
      // By size text, right-aligned: 1 KB (the dangling link itself), 2 KB
      // (equal: they keep their order), then 5 GiB.
      {2, {"another", "sub", "dangling", "link", "small.txt", "big.bin"}},
      {3, {"big.bin", "link", "small.txt", "dangling", "another", "sub"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    view->FileListNameSort(0);
    view->FileListNameSort(c.code);
    EXPECT_EQ(Captions(view), c.expected);
  }
  // Codes outside the table change nothing.
  const std::vector<std::string> before = Captions(view);
  view->FileListNameSort(8);
  view->FileListNameSort(-1);
  EXPECT_EQ(Captions(view), before);
}

TEST_F(FileViewTest, PathsGoInAndComeOut) {
  TFileView* view = MakeView();
  form_->Show();
  std::string folder;
  std::string name;
  TFileView::SplitFilePath("/a/b/ショートカット.txt", folder, name);
  EXPECT_EQ(folder, "/a/b/");
  EXPECT_EQ(name, "ショートカット.txt");
  TFileView::SplitFilePath("plain", folder, name);
  EXPECT_EQ(folder, "");
  EXPECT_EQ(name, "plain");

  EXPECT_EQ(view->GetFilePath(), "");
  view->FindFilePath(folder_ + "/big.bin");
  EXPECT_EQ(view->FileName(), folder_ + "/");
  ASSERT_NE(view->Selected(), nullptr);
  EXPECT_EQ(view->Selected()->Caption(), "big.bin");
  EXPECT_EQ(view->ItemFocused(), view->Selected());
  EXPECT_EQ(view->GetFilePath(), folder_ + "/big.bin");
  // A bare name is looked for in the folder shown.
  view->FindFilePath("small.txt");
  EXPECT_EQ(view->GetFilePath(), folder_ + "/small.txt");
}

TEST_F(FileViewTest, LoadingMakesItReadOnlyAndRefreshingLeavesNothingBehind) {
  TFileView* view = MakeView();
  form_->BeginLoading();
  view->SetFileName(folder_);
  form_->EndLoading();
  EXPECT_TRUE(view->ReadOnly());
  EXPECT_EQ(view->Items()->Count(), 5);
  form_->Show();
  Shot();
  view->UpdateFiles();
  Shot();
  const size_t gdi_objects = plat::test::LiveGdiObjects();
  const size_t global_blocks = plat::test::LiveGlobalBlocks();
  for (int i = 0; i < 3; ++i) {
    view->UpdateFiles();
    Shot();
  }
  EXPECT_EQ(plat::test::LiveGdiObjects(), gdi_objects);
  EXPECT_EQ(plat::test::LiveGlobalBlocks(), global_blocks);
  EXPECT_EQ(view->Items()->Count(), 5);
}

}  // namespace
}  // namespace components::test
