// Scanning with SANE's test device ("test:0", "test:1"; grey pages, ten in
// the feeder): choosing the source, numbered names and their limit, feeder
// batches, time-stamp names within one second, the scanner's own dialog
// cancelled, a first source choice cancelled, damaged settings that still
// scan, and a preview that ignores the feeder. Files are read by
// identify-im6.q16 and tiffinfo.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "acquire_test_support.h"
#include "common/messages.h"
#include "plat/fault_injection.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "program_fixture.h"

namespace quorvel_k::test {
namespace {

namespace fs = std::filesystem;
using plat::test::CommandOutput;
using plat::test::ListFolder;
using plat::test::ModalContext;

class SaneScanning : public ProgramTest {
 protected:
  // SANE's test device from a configuration folder of this program's own,
  // which a test may rewrite (SANE keeps the first folder it was shown).
  static void SetUpTestSuite() { plat::acquire::test::UseSaneConfig({}); }

  // Starts with the source "test:0", the save folder, TIFF and (unless the
  // extra lines of [SET0] say otherwise) numbered names; `set1` holds more of [SET1].
  void StartScanning(const std::string& set0 = {}, const std::string& set1 = {}) {
    WriteSettings("[SET0]\n" + set0 + "C0_01=test:0\nC0_02=" + Folder() + "\nC0_03=2\n[SET1]\n" + set1 + "C1_01=2\n");
    StartProgram();
  }
  std::string Folder() const { return WorkPath("scans"); }
  void Scan() { ClickOn(MainForm1->CButton10); }
};

// The test device's page: its default area of 80 by 100 mm at 50 dpi.
constexpr int kPageWidth = 157;
constexpr int kPageHeight = 196;

// The list box of a dialog.
plat::HWND ListOf(plat::HWND dialog) {
  for (plat::HWND child = plat::GetWindow(dialog, plat::GW_CHILD); child != nullptr;
       child = plat::GetWindow(child, plat::GW_HWNDNEXT)) {
    char name[32] = {};
    plat::GetClassName(child, name, sizeof name);
    if (std::string(name) == "ListBox") return child;
  }
  return nullptr;
}

std::vector<std::string> Numbered(const std::string& text, int first, int last, const std::string& suffix = "") {
  std::vector<std::string> names;
  for (int n = first; n <= last; ++n) {
    char number[8];
    std::snprintf(number, sizeof number, "%04d", n);
    names.push_back(text + number + suffix + ".tif");
  }
  return names;
}

TEST_F(SaneScanning, ChoosesTheSourceAndScansThreeNumberedPages) {
  WriteSettings("[SET0]\nC0_02=" + Folder() + "\nC0_03=2\n[SET1]\nC1_01=2\n");
  StartProgram();
  TMainForm1* form = MainForm1;
  std::vector<std::string> titles;
  plat::test::SetModalResponder([&](ModalContext& context) {
    titles.push_back(context.Title());
    context.PressDefault();
  });
  ClickOn(form->CButton12);
  EXPECT_EQ(titles, std::vector<std::string>{"スキャナの選択"});
  EXPECT_EQ(form->C0_01->Text(), "test:0");
  EXPECT_EQ(form->ShadowLabel1->Caption(), "test:0 からスキャニングします。");
  EXPECT_TRUE(form->CButton10->Enabled());
  EXPECT_TRUE(form->CButton5->Enabled());

  for (int i = 0; i < 3; ++i) Scan();
  EXPECT_EQ(ListFolder(Folder()), Numbered("ScanImage", 1, 3));
  EXPECT_EQ(form->C0_05->Value(), 4);
  EXPECT_TRUE(Messages().empty());
  // Full colour (the reset) from the grey device; the device's own area of
  // 80 by 100 mm at 50 dpi.
  const std::string info = CommandOutput("tiffinfo '" + Folder() + "/ScanImage0002.tif' 2>&1");
  EXPECT_NE(info.find("Samples/Pixel: 3"), std::string::npos) << info;
  EXPECT_EQ(CommandOutput("identify-im6.q16 -format '%m %w %h' '" + Folder() + "/ScanImage0003.tif'"),
            "TIFF " + std::to_string(kPageWidth) + " " + std::to_string(kPageHeight));

  // The second device is one key away in the list.
  plat::test::SetModalResponder([](ModalContext& context) {
    plat::SendMessage(ListOf(context.modal()), plat::WM_KEYDOWN, plat::VK_DOWN, 0);
    context.PressDefault();
  });
  ClickOn(form->CButton12);
  EXPECT_EQ(form->C0_01->Text(), "test:1");
}

TEST_F(SaneScanning, NumbersStopAtTheirLimitAndNoFileIsReplaced) {
  StartScanning("C0_05=9998\n");
  for (int i = 0; i < 3; ++i) Scan();
  EXPECT_EQ(ListFolder(Folder()), (std::vector<std::string>{"ScanImage9998.tif", "ScanImage9999.tif", "ScanImage9999_2.tif"}));
  EXPECT_EQ(MainForm1->C0_05->Value(), 9999);
  EXPECT_EQ(Messages(), (std::vector<std::string>{messages::kNumberLimit, messages::kNumberLimit}));
}

TEST_F(SaneScanning, FeederBatchesKeepTheStartNumberAndEveryPage) {
  StartScanning({}, "C1_07=1\n");
  Scan();
  const std::vector<std::string> first = ListFolder(Folder());
  EXPECT_EQ(first, Numbered("ScanImage", 1, 10));
  Scan();
  std::vector<std::string> expected = Numbered("ScanImage", 1, 10);
  for (const std::string& name : Numbered("ScanImage", 1, 10, "_2")) expected.push_back(name);
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(ListFolder(Folder()), expected);
  EXPECT_EQ(MainForm1->C0_05->Value(), 1);
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SaneScanning, TimeStampNamesWithinOneSecondAreAllKept) {
  StartScanning("C0_03=0\n", "C1_07=1\n");
  Scan();
  const std::vector<std::string> files = ListFolder(Folder());
  ASSERT_EQ(files.size(), 10u);
  const std::regex stamp("\\d{8}_\\d{6}(_\\d+)?\\.tif");
  for (const std::string& name : files) EXPECT_TRUE(std::regex_match(name, stamp)) << name;
  EXPECT_EQ(MainForm1->C0_05->Value(), 1);
}

TEST_F(SaneScanning, CancelsSayNothing) {
  // The scanner's own dialog, cancelled.
  StartScanning({}, "C1_06=1\n");
  std::vector<std::string> titles;
  plat::test::SetModalResponder([&](ModalContext& context) {
    titles.push_back(context.Title());
    context.Cancel();
  });
  Scan();
  EXPECT_EQ(titles.size(), 1u);
  EXPECT_FALSE(fs::exists(Folder()) && !ListFolder(Folder()).empty());
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(MainForm1->CButton10->Enabled());
  FreeWindows();

  // A first source choice, cancelled: still nothing to scan from.
  fs::remove(SettingsPath());
  StartProgram();
  ClickOn(MainForm1->CButton12);
  EXPECT_EQ(MainForm1->C0_01->Text(), "");
  EXPECT_FALSE(MainForm1->CButton10->Enabled());
  EXPECT_FALSE(MainForm1->CButton5->Enabled());
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SaneScanning, DamagedSettingsStillScan) {
  WriteSettings("[SET0]\nC0_01=test:0\nC0_02=" + Folder() + "\nC0_03=2\nC0_05=abc\n" +
                "[SET1]\nC1_01=99\nC1_02=-1\nC1_06=7\nC1_07=-1\nC1_09=40\n");
  StartProgram();
  Scan();
  EXPECT_EQ(ListFolder(Folder()), std::vector<std::string>{"ScanImage0001.bmp"});
  EXPECT_TRUE(Messages().empty());
}

TEST_F(SaneScanning, APreviewScansOnePageWhateverTheFeeder) {
  StartScanning("C0_05=3\n", "C1_07=1\nC1_03=4\n");
  ClickOn(MainForm1->CButton5);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(PreviewForm1->Visible());
  EXPECT_EQ(PreviewForm1->ImageEdit1->ImageWidth(), kPageWidth);
  EXPECT_EQ(PreviewForm1->ImageEdit1->ImageHeight(), kPageHeight);
  EXPECT_TRUE(ListFolder(MainForm1->PreviewFolderPath()).empty());
  EXPECT_FALSE(fs::exists(Folder()));
  EXPECT_EQ(MainForm1->C0_05->Value(), 3);
}

// A click that reaches the window while the source list is open is not
// acted on while it is open: no scan, no preview, no second list, and no
// message (the window system may hand a click on after the list has closed,
// where it acts as any click does).
TEST_F(SaneScanning, ClicksWhileTheSourceListIsOpenAreNotActedOn) {
  StartScanning();
  TMainForm1* form = MainForm1;
  int lists = 0;
  plat::test::SetModalResponder([&](ModalContext& context) {
    ++lists;
    for (plat::TControl* button : {static_cast<plat::TControl*>(form->CButton10), static_cast<plat::TControl*>(form->CButton5),
                                   static_cast<plat::TControl*>(form->CButton12)}) {
      EXPECT_FALSE(button->Enabled());
      ClickOn(button);
    }
    EXPECT_FALSE(fs::exists(Folder()) && !ListFolder(Folder()).empty());
    EXPECT_FALSE(PreviewForm1->Visible());
    context.PressDefault();
  });
  ClickOn(form->CButton12);
  EXPECT_EQ(lists, 1);
  EXPECT_TRUE(Messages().empty());
  EXPECT_TRUE(form->CButton10->Enabled());
  const size_t before = fs::exists(Folder()) ? ListFolder(Folder()).size() : 0;
  Scan();
  EXPECT_EQ(ListFolder(Folder()).size(), before + 1);
  EXPECT_TRUE(Messages().empty());
}

// Every way a scan is refused or ends before a page is saved, made as the
// control's own tests make them, is told by the message of its cause; the
// scanner's message is kept for the device's own failures.
class SaneFailures : public SaneScanning {
 protected:
  void TearDown() override {
    plat::testing::ResetFaults();
    SaneScanning::TearDown();
    plat::acquire::test::UseSaneConfig({});
  }
};

TEST_F(SaneFailures, EachIsToldByItsCause) {
  // A folder so deep that a name of 240 bytes in it makes a path longer than a path may be.
  std::string deep = WorkPath("deep");
  while (deep.size() < 3900) deep += "/" + std::string(180, 'd');
  const auto read_status = [](const char* status) { return std::string("read-status-code \"") + status + "\""; };
  struct Case {
    const char* name;
    std::vector<std::string> sane_config;
    bool has_test_backend;
    std::string source;
    std::string folder;  // "": the usual one
    std::string fixed_text;
    std::string set1;      // more of [SET1]
    bool fills_the_disk;   // the page's write meets a full disk
    std::vector<std::string> messages;
    size_t files;
  };
  const Case cases[] = {
      {"a path longer than a path may be", {}, true, "test:0", deep, std::string(240, 'n'), "", false,
       {messages::kBadFileName}, 0},
      {"the longest fixed text", {}, true, "test:0", "", std::string(242, 'n'), "", false, {}, 1},
      {"a folder that takes no file", {}, true, "test:0", "/proc", "ScanImage", "", false, {messages::kFolderUnusable}, 0},
      {"a format that cannot hold the colours", {}, true, "test:0", "", "ScanImage", "C1_01=4\nC1_03=5\n", false,
       {messages::kFormatAndColours}, 0},
      {"a full disk", {}, true, "test:0", "", "ScanImage", "", true, {messages::kNotSaved, messages::kDiskFull}, 0},
      {"memory runs out", {read_status("SANE_STATUS_NO_MEM")}, true, "test:0", "", "ScanImage", "", false,
       {messages::kOutOfMemory}, 0},
      {"the device is busy", {read_status("SANE_STATUS_DEVICE_BUSY")}, true, "test:0", "", "ScanImage", "", false,
       {messages::kScannerBusy}, 0},
      {"no documents", {read_status("SANE_STATUS_NO_DOCS")}, true, "test:0", "", "ScanImage", "", false,
       {messages::kNoDocuments}, 0},
      {"jammed", {read_status("SANE_STATUS_JAMMED")}, true, "test:0", "", "ScanImage", "", false,
       {messages::kScannerError}, 0},
      {"an unknown source", {}, true, "nosuch:0", "", "ScanImage", "", false, {messages::kScannerError}, 0},
      {"no device at all", {}, false, "test:0", "", "ScanImage", "", false, {messages::kScannerError}, 0},
      {"cancelled by the device", {read_status("SANE_STATUS_CANCELLED")}, true, "test:0", "", "ScanImage", "", false,
       {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::acquire::test::UseSaneConfig(c.sane_config, c.has_test_backend);
    const std::string folder = c.folder.empty() ? Folder() : c.folder;
    fs::remove_all(Folder());
    WriteSettings("[SET0]\nC0_01=" + c.source + "\nC0_02=" + folder + "\nC0_03=2\nC0_04=" + c.fixed_text +
                  "\n[SET1]\n" + c.set1 + "C1_01=2\n");
    StartProgram();
    plat::test::ClearJournal();
    if (c.fills_the_disk) plat::testing::FailNthWrite(1);
    Scan();
    plat::testing::ResetFaults();
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(fs::exists(folder) && folder != "/proc" ? ListFolder(folder).size() : 0u, c.files);
    EXPECT_TRUE(MainForm1->CButton10->Enabled());
    FreeWindows();
  }
  // The other tests start without these folders.
  fs::remove_all(Folder());
  fs::remove_all(WorkPath("deep"));
}

}  // namespace
}  // namespace quorvel_k::test
