// The preview window with the real controls on a photo disc: the page
// scanned into the private folder and shown, nothing left behind, an old
// file in the way, a failed preview, zoom, copy and close.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "common/messages.h"
#include "plat/clipboard.h"
#include "plat/global_memory.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "program_fixture.h"

namespace quorvel_k::test {
namespace {

namespace fs = std::filesystem;
using plat::test::ListFolder;

// The size of the bitmap on the clipboard; (0, 0) when there is none.
plat::SIZE ClipboardBitmapSize() {
  plat::SIZE size{0, 0};
  if (!plat::OpenClipboard(nullptr)) return size;
  if (HGLOBAL dib = plat::GetClipboardData(plat::CF_DIB)) {
    if (const void* bytes = GlobalLock(dib)) {
      plat::BITMAPINFOHEADER header;
      std::memcpy(&header, bytes, sizeof(header));
      size = plat::SIZE{header.biWidth, header.biHeight < 0 ? -header.biHeight : header.biHeight};
      GlobalUnlock(dib);
    }
  }
  plat::CloseClipboard();
  return size;
}

class Preview : public ProgramTest {
 protected:
  void SetUp() override {
    ProgramTest::SetUp();
    WriteSettings("[SET0]\nC0_01=PhotoCD\nC0_03=2\nC0_05=5\n[SET1]\nC1_07=1\n");
    StartProgram();
    UsePhotoDisc(1);
    MainForm1->C0_02->SetPath(WorkPath("scans"));
  }
  // The page's size as a scan writes it, read by identify.
  std::pair<int, int> ScannedPageSize() {
    ClickOn(MainForm1->CButton10);
    const std::vector<std::string> files = ListFolder(WorkPath("scans"));
    EXPECT_EQ(files.size(), 1u);
    int width = 0;
    int height = 0;
    std::sscanf(plat::test::CommandOutput("identify-im6.q16 -format '%w %h' '" + WorkPath("scans/" + files.at(0)) + "'").c_str(),
                "%d %d", &width, &height);
    return {width, height};
  }
};

TEST_F(Preview, ShowsTheScannedPageAndLeavesNoFileOrNumberBehind) {
  const auto [width, height] = ScannedPageSize();
  ASSERT_GT(width, 0);
  const int number = MainForm1->C0_05->Value();
  ClickOn(MainForm1->CButton5);
  ASSERT_TRUE(PreviewForm1->Visible());
  EXPECT_EQ(PreviewForm1->ClientWidth(), 656);
  EXPECT_EQ(PreviewForm1->ClientHeight(), 530);
  EXPECT_EQ(PreviewForm1->ImageEdit1->ImageWidth(), width);
  EXPECT_EQ(PreviewForm1->ImageEdit1->ImageHeight(), height);
  EXPECT_TRUE(Messages().empty());
  EXPECT_EQ(MainForm1->C0_05->Value(), number) << "a preview uses no number";
  const std::string folder = MainForm1->PreviewFolderPath();
  EXPECT_EQ(fs::path(folder).parent_path(), fs::path(TempDir()));
  EXPECT_TRUE(ListFolder(folder).empty());
  EXPECT_EQ(ListFolder(WorkPath("scans")).size(), 1u) << "nothing goes to the save folder";

  // Previewing again from the preview window replaces the image and leaves nothing either.
  ClickOn(PreviewForm1->CButton2);
  EXPECT_TRUE(PreviewForm1->Visible());
  EXPECT_EQ(PreviewForm1->ImageEdit1->ImageWidth(), width);
  EXPECT_TRUE(ListFolder(folder).empty());

  // The folder goes with the program.
  FreeWindows();
  EXPECT_FALSE(fs::exists(folder));
}

TEST_F(Preview, AnOldFileOfTheSameNameIsNeitherShownNorTouched) {
  const std::string folder = MainForm1->PreviewFolderPath();
  plat::test::WriteFileBytes(folder + "/_tmp000.tmp", "not a picture");
  ClickOn(MainForm1->CButton5);
  EXPECT_TRUE(Messages().empty());
  EXPECT_GT(PreviewForm1->ImageEdit1->ImageWidth(), 0);
  EXPECT_EQ(ListFolder(folder), std::vector<std::string>{"_tmp000.tmp"});
  EXPECT_EQ(plat::test::ReadFileBytes(folder + "/_tmp000.tmp"), "not a picture");
}

TEST_F(Preview, AFailedPreviewSaysSoDropsTheOldImageAndCloses) {
  ClickOn(MainForm1->CButton5);
  ASSERT_GT(PreviewForm1->ImageEdit1->ImageWidth(), 0);
  // The format refuses the colours: the control saves nothing.
  Choose(MainForm1->C1_01, 8);
  Choose(MainForm1->C1_03, 1);
  ClickOn(PreviewForm1->CButton2);
  EXPECT_EQ(Messages(), std::vector<std::string>{messages::kFormatAndColours});
  EXPECT_FALSE(PreviewForm1->Visible());
  EXPECT_EQ(PreviewForm1->ImageEdit1->ImageWidth(), 0) << "the old preview is not shown again";

  // A disc without pages: the source fails.
  plat::test::ClearJournal();
  Choose(MainForm1->C1_01, 0);
  MainForm1->ImageAcquire1->SetPcdPath(WorkPath("empty disc"));
  ClickOn(MainForm1->CButton5);
  EXPECT_EQ(Messages(), std::vector<std::string>{messages::kScannerError});
  EXPECT_FALSE(PreviewForm1->Visible());
  EXPECT_TRUE(ListFolder(MainForm1->PreviewFolderPath()).empty());
}

TEST_F(Preview, ZoomCopyAndClose) {
  ClickOn(MainForm1->CButton5);
  TPreviewForm1* preview = PreviewForm1;
  const int width = preview->ImageEdit1->ImageWidth();
  const int height = preview->ImageEdit1->ImageHeight();
  ASSERT_GT(width, 40);
  ASSERT_GT(height, 30);

  // Zoom at both ends of the track bar.
  plat::SetFocus(preview->TrackBar1->Handle());
  plat::test::Key(plat::VK_HOME);
  EXPECT_EQ(preview->Label2->Caption(), "1%");
  EXPECT_EQ(preview->ImageEdit1->Zoom(), 1);
  plat::test::Key(plat::VK_END);
  EXPECT_EQ(preview->Label2->Caption(), "200%");
  EXPECT_EQ(preview->ImageEdit1->Zoom(), 200);
  plat::test::Key(plat::VK_HOME);
  for (int i = 0; i < 99; ++i) plat::test::Key(plat::VK_RIGHT);
  EXPECT_EQ(preview->Label2->Caption(), "100%");

  // Copy without a rectangle: the whole image.
  ClickOn(preview->CButton5);
  EXPECT_EQ(ClipboardBitmapSize().cx, width);
  EXPECT_EQ(ClipboardBitmapSize().cy, height);

  // A rectangle dragged on the view: its own size.
  int32_t rect[4] = {};
  const TNotifyRectEvent program = preview->ImageEdit1->OnNotifyDraggedRect;
  preview->ImageEdit1->OnNotifyDraggedRect = [&](plat::TObject* sender, int32_t l, int32_t t, int32_t r, int32_t b) {
    rect[0] = l, rect[1] = t, rect[2] = r, rect[3] = b;
    program(sender, l, t, r, b);
  };
  const plat::HWND view = plat::GetWindow(preview->ImageEdit1->Handle(), plat::GW_CHILD);
  ASSERT_NE(view, nullptr);
  plat::test::Drag(view, plat::POINT{5, 6}, plat::POINT{35, 26});
  plat::test::Pump();
  ASSERT_GT(rect[2] - rect[0], 0);
  ClickOn(preview->CButton5);
  EXPECT_EQ(ClipboardBitmapSize().cx, rect[2] - rect[0]);
  EXPECT_EQ(ClipboardBitmapSize().cy, rect[3] - rect[1]);

  // Close: hidden, and the image is gone.
  ClickOn(preview->CButton1);
  EXPECT_FALSE(preview->Visible());
  EXPECT_EQ(preview->ImageEdit1->ImageWidth(), 0);
  ASSERT_TRUE(plat::OpenClipboard(nullptr));
  plat::EmptyClipboard();
  plat::CloseClipboard();
}

// Without a stored position the preview stands beside the main window (both
// windows would be centred, and the preview would hide the main one whole):
// right of it where it fits. Where nothing fits beside it, never over its
// title bar (the 26 rows above its option frames) when a place can keep
// that clear, covering as little of it as can be: in the screen's lower
// right corner, over the main window's lower right corner only; on a
// smaller screen at least its title buttons ？＿× stay uncovered (at 418 to
// 510 of its 514 columns, 4 to 18 of its rows): at the screen's left edge.
using PreviewPlace = ProgramTest;

TEST_F(PreviewPlace, TheFirstPreviewStandsBesideTheMainWindow) {
  struct Case {
    int screen_width;
    int screen_height;
    plat::POINT main;     // centred: (screen - 514 by 246) / 2
    plat::POINT preview;  // 656 by 530
  };
  const Case cases[] = {
      {1920, 1080, {703, 417}, {1217, 417}},
      {1600, 1000, {543, 377}, {1600 - 656, 1000 - 530}},
      {1024, 768, {255, 261}, {0, 768 - 530}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen_width);
    plat::test::SetScreenSize(c.screen_width, c.screen_height);
    StartProgram();
    EXPECT_EQ(MainForm1->Left(), c.main.x);
    EXPECT_EQ(MainForm1->Top(), c.main.y);
    EXPECT_EQ(PreviewForm1->Left(), c.preview.x);
    EXPECT_EQ(PreviewForm1->Top(), c.preview.y);
    // A click on × reaches the main window, not the preview.
    PreviewForm1->Show();
    const plat::RECT close = MainForm1->CButton1->BoundsRect();
    const plat::POINT on_close{MainForm1->Left() + (close.left + close.right) / 2,
                               MainForm1->Top() + (close.top + close.bottom) / 2};
    EXPECT_EQ(plat::WindowFromPoint(on_close), MainForm1->CButton1->Handle());
    PreviewForm1->Close();
    CloseProgram();
    FreeWindows();
    // Kept where it stood.
    StartProgram();
    EXPECT_EQ(PreviewForm1->Left(), c.preview.x);
    EXPECT_EQ(PreviewForm1->Top(), c.preview.y);
    FreeWindows();
    std::filesystem::remove(SettingsPath());
  }
  plat::test::SetScreenSize(1024, 768);
}

}  // namespace
}  // namespace quorvel_k::test
