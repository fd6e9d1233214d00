// The program's three windows on a real screen (the Qt backend under Xvfb
// with system fonts, run by scripts/screen-tests.sh), photographed into the
// build tree's artifacts and checked by their pixels: the main window's
// black ground, a round button lighter inside than at its corner, a status
// line that shows text, a preview of SANE's colour test picture, and the
// information window.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "acquire_test_support.h"
#include "components/runtime.h"
#include "plat/backend.h"
#include "plat/clipboard.h"
#include "plat/global_memory.h"
#include "zlk/runtime.h"
#include "plat/testing/fixture.h"
#include "plat/testing.h"
#include "plat/testing/pixels.h"
#include "program/program_windows.h"
#include "program_fixture.h"

namespace quorvel_k::test {
namespace {

using plat::test::Image;

std::string ScreenFile(const std::string& name) {
  const std::string folder = QUORVEL_K_SCREEN_DIR;
  std::system(("mkdir -p '" + folder + "'").c_str());
  return folder + "/" + name;
}

int Brightness(uint32_t rgb) { return static_cast<int>((rgb >> 16 & 0xFF) + (rgb >> 8 & 0xFF) + (rgb & 0xFF)); }

bool IsUniform(const Image& image, const plat::RECT& area) {
  for (int y = area.top; y < area.bottom; ++y) {
    for (int x = area.left; x < area.right; ++x) {
      if (image.At(x, y) != image.At(area.left, area.top)) return false;
    }
  }
  return true;
}

// Strongly coloured pixels of `area`, by their dominant channel: red, green, blue.
std::set<int> DominantHues(const Image& image, const plat::RECT& area) {
  std::set<int> hues;
  for (int y = area.top; y < area.bottom; y += 2) {
    for (int x = area.left; x < area.right; x += 2) {
      const uint32_t p = image.At(x, y);
      const int c[3] = {static_cast<int>(p >> 16 & 0xFF), static_cast<int>(p >> 8 & 0xFF), static_cast<int>(p & 0xFF)};
      for (int i = 0; i < 3; ++i) {
        if (c[i] > 160 && c[(i + 1) % 3] < 90 && c[(i + 2) % 3] < 90) hues.insert(i);
      }
    }
  }
  return hues;
}

// Runs the message loop (and with it the display's own events) for about
// `ms` milliseconds; a thread timer keeps waking the wait.
void ServeFor(int ms) {
  const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  const plat::UINT_PTR timer = plat::SetTimer(nullptr, 0, 10, nullptr);
  while (std::chrono::steady_clock::now() < until) {
    plat::WaitMessage();
    plat::Application->ProcessMessages();
  }
  plat::KillTimer(nullptr, timer);
}

// Runs a shell command in the background while this thread keeps answering
// the X server (a reader of the clipboard asks this program for the data);
// its exit status, -1 when it took longer than 10 s.
int RunWhileServing(const std::string& command) {
  const std::string status_file = ScreenFile("quorvel_k_command.status");
  std::remove(status_file.c_str());
  std::system(("(" + command + "; echo $? > '" + status_file + ".part'; mv '" + status_file + ".part' '" +
               status_file + "') &").c_str());
  for (int round = 0; round < 500; ++round) {
    ServeFor(20);
    const std::string status = plat::test::ReadFileBytes(status_file);
    if (!status.empty()) {
      std::remove(status_file.c_str());
      return std::atoi(status.c_str());
    }
  }
  return -1;
}

// The bitmap on the program's clipboard as pixels; empty when there is none.
Image ClipboardImage() {
  Image image;
  if (!plat::OpenClipboard(nullptr)) return image;
  if (HGLOBAL dib = plat::GetClipboardData(plat::CF_DIB)) {
    if (const auto* bytes = static_cast<const uint8_t*>(GlobalLock(dib))) {
      plat::BITMAPINFOHEADER header;
      std::memcpy(&header, bytes, sizeof header);
      if (header.biBitCount == 24 && header.biCompression == plat::BI_RGB) {
        image.width_px = header.biWidth;
        image.height_px = header.biHeight < 0 ? -header.biHeight : header.biHeight;
        const size_t stride = (static_cast<size_t>(image.width_px) * 3 + 3) & ~size_t{3};
        for (int y = 0; y < image.height_px; ++y) {
          const int row = header.biHeight > 0 ? image.height_px - 1 - y : y;
          const uint8_t* p = bytes + header.biSize + stride * static_cast<size_t>(row);
          for (int x = 0; x < image.width_px; ++x, p += 3) {
            image.pixels.push_back(uint32_t{p[2]} << 16 | uint32_t{p[1]} << 8 | p[0]);
          }
        }
      }
      GlobalUnlock(dib);
    }
  }
  plat::CloseClipboard();
  return image;
}

class ProgramOnScreen : public plat::test::PlatformTest {
 protected:
  void SetUp() override {
    PlatformTest::SetUp();
    plat::acquire::test::UseSaneConfig({"mode Color", "test-picture \"Color pattern\""});
    plat::backend::CurrentBackend();  // the display first, before anything measures text
    zlk::Init();
    components::Init();
    modules_ = std::make_unique<ControlModules>(BuildModuleFolder());
  }
  void TearDown() override {
    delete PreviewForm1;
    delete InfoForm1;
    delete MainForm1;
    modules_.reset();
    components::Shutdown();
    zlk::Shutdown();
    PlatformTest::TearDown();
  }

 private:
  std::unique_ptr<ControlModules> modules_;
};

TEST_F(ProgramOnScreen, TheThreeWindows) {
  std::system(("mkdir -p '" + ConfigHome() + "/quorvel_k'").c_str());
  plat::test::WriteFileBytes(ConfigHome() + "/quorvel_k/Quorvel_K.ini",
                             "[SET]\nM_TOP=40\nM_LEFT=40\nP_TOP=40\nP_LEFT=300\n[SET0]\nC0_01=test:0\nC0_02=" +
                                 WorkPath("scans") + "\n");
  CreateProgramWindows();
  MainForm1->Show();
  const Image main = plat::test::PhotographWhenShown(MainForm1->Handle(), ScreenFile("quorvel_k_main_window.png"),
                                                     [](const Image& image) {
                                                       return image.width_px == 514 && !IsUniform(image, {8, 4, 408, 20});
                                                     });
  ASSERT_EQ(main.width_px, 514);
  ASSERT_EQ(main.height_px, 246);
  EXPECT_EQ(main.At(1, 120), 0u) << "black ground";
  EXPECT_EQ(main.At(512, 244), 0u) << "black ground";
  const plat::RECT reset = MainForm1->CButton11->BoundsRect();
  EXPECT_GT(Brightness(main.At((reset.left + reset.right) / 2, (reset.top + reset.bottom) / 2)),
            Brightness(main.At(reset.left, reset.top)))
      << "the round button's centre and its corner";
  EXPECT_FALSE(IsUniform(main, {8, 4, 408, 20})) << "the status line";
  EXPECT_FALSE(IsUniform(main, {30, 74, 246, 92})) << "a label and its list";

  // A preview of the colour pattern, in the window's view.
  MainForm1->CButton5Click(nullptr);
  ASSERT_TRUE(PreviewForm1->Visible());
  ASSERT_GT(PreviewForm1->ImageEdit1->ImageWidth(), 0);
  const Image preview = plat::test::PhotographWhenShown(
      PreviewForm1->Handle(), ScreenFile("quorvel_k_preview_window.png"), [](const Image& image) {
        return image.width_px == 656 && DominantHues(image, {8, 24, 648, 504}).size() == 3;
      });
  ASSERT_EQ(preview.width_px, 656);
  ASSERT_EQ(preview.height_px, 530);
  EXPECT_EQ(DominantHues(preview, {8, 24, 648, 504}), (std::set<int>{0, 1, 2})) << "red, green and blue of the pattern";
  EXPECT_FALSE(IsUniform(preview, {272, 508, 320, 526})) << "the zoom's text";

  // A rectangle dragged on the view and copied: other programs read the same
  // pixels from the system clipboard as the program's own clipboard holds.
  const plat::HWND view = plat::GetWindow(PreviewForm1->ImageEdit1->Handle(), plat::GW_CHILD);
  ASSERT_NE(view, nullptr);
  bool is_dragged = false;
  const TNotifyRectEvent program = PreviewForm1->ImageEdit1->OnNotifyDraggedRect;
  PreviewForm1->ImageEdit1->OnNotifyDraggedRect = [&](plat::TObject* sender, int32_t l, int32_t t, int32_t r, int32_t b) {
    is_dragged = true;
    program(sender, l, t, r, b);
  };
  plat::test::Drag(view, plat::POINT{10, 12}, plat::POINT{70, 52});
  for (int i = 0; i < 50 && !is_dragged; ++i) ServeFor(20);
  ASSERT_TRUE(is_dragged);
  PreviewForm1->CButton5Click(nullptr);
  const Image ours = ClipboardImage();
  EXPECT_EQ(ours.width_px, 60);
  EXPECT_EQ(ours.height_px, 40);
  const std::string png = ScreenFile("quorvel_k_clipboard.png");
  ASSERT_EQ(RunWhileServing("xclip -selection clipboard -t image/png -o > '" + png + "'"), 0);
  EXPECT_TRUE(plat::test::SameImage(plat::test::DecodeWithImageMagick(png), ours, "quorvel_k_clipboard"));

  // The information window (shown without its modal loop for the photograph).
  InfoForm1->Show();
  const Image info = plat::test::PhotographWhenShown(InfoForm1->Handle(), ScreenFile("quorvel_k_info_window.png"),
                                                     [](const Image& image) { return image.width_px > 248; });
  EXPECT_GT(info.width_px, 248) << "a tool window's frame around 248 by 128";
  EXPECT_GT(info.height_px, 128);
  InfoForm1->Hide();
}

}  // namespace
}  // namespace quorvel_k::test
