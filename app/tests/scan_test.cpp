// Scanning from the main window with the real control reading a photo disc
// (and with a recording stand-in where the exact automation values matter):
// what the scan and the preview send, the checks made before anything is
// sent, each failure's one message, every format with every number of
// colours, a page that cannot be written, and a close asked for while the
// control acquires.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "common/messages.h"
#include "main_window/acquire_failure.h"
#include "plat/acquire/acquire_constants.h"
#include "main_window/option_lists.h"
#include "plat/forms/sysutils.h"
#include "plat/messages.h"
#include "plat/utf8.h"
#include "program_fixture.h"
#include "recording_acquire.h"

namespace quorvel_k::test {
namespace {

namespace fs = std::filesystem;
using plat::test::CommandOutput;
using plat::test::ListFolder;

std::string Repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

// The numbered names of a given fixed text, the start number at `first`.
void UseNumberedNames(TMainForm1* form, const std::string& text, int first) {
  Choose(form->C0_03, kNumberedNames);
  form->C0_04->SetText(text);
  form->C0_05->SetValue(first);
}

// The recording stand-in takes Mirrask's class: registered before the
// program's modules, it is the one the windows make.
class ScanMapping : public ProgramTest {
 protected:
  void SetUp() override {
    recorder_ = std::make_unique<RecordingAcquire>();
    ProgramTest::SetUp();
  }
  void TearDown() override {
    ProgramTest::TearDown();
    recorder_.reset();
  }

 private:
  std::unique_ptr<RecordingAcquire> recorder_;
};

TEST_F(ScanMapping, TheScanSendsEveryOptionInOrderWithItsAutomationType) {
  WriteSettings("[SET0]\nC0_01=test:0\n");
  StartProgram();
  TMainForm1* form = MainForm1;
  EXPECT_EQ(RecordingAcquire::TakeLog(), (std::vector<std::string>{"put 6 VT_BSTR \"\"", "put 6 VT_BSTR \"test:0\""}));

  // The reset values.
  ClickOn(form->CButton10);
  EXPECT_EQ(RecordingAcquire::TakeLog(),
            (std::vector<std::string>{
                "put 4 VT_BOOL 0", "put 5 VT_BOOL 0", "put 30 VT_I2 0", "put 25 VT_I4 0",
                "put 3 VT_BSTR \"" + Home() + "\"",
                "put 8 VT_BSTR \"<year><month><day>_<hour><minute><second>.<ext>\"", "put 15 VT_I4 101",
                "put 11 VT_I4 1", "put 16 VT_I2 4", "put 10 VT_I4 12", "put 37 VT_I2 0", "put 38 VT_I2 0",
                "put 37 VT_I2 75", "put 38 VT_I2 75", "put 17 VT_I4 0", "call 33"}));

  // Every list away from its first item; the scanner's dialog last, as it disables the three before it.
  Choose(form->C1_07, 1);
  Choose(form->C1_08, 4);
  Choose(form->C1_09, 3);
  Choose(form->C1_01, 9);
  Choose(form->C1_02, 6);
  Choose(form->C1_03, 4);
  Choose(form->C1_05, 2);
  Choose(form->C1_06, 1);
  UseNumberedNames(form, "a<b", 7);
  const std::string folder = WorkPath("new/folder");
  form->C0_02->SetPath(folder);
  ClickOn(form->CButton10);
  EXPECT_TRUE(fs::is_directory(folder)) << "the folder is made with its parents";
  EXPECT_EQ(RecordingAcquire::TakeLog(),
            (std::vector<std::string>{
                "put 4 VT_BOOL -1", "put 5 VT_BOOL -1", "put 30 VT_I2 300", "put 25 VT_I4 4",
                "put 3 VT_BSTR \"" + folder + "\"", "put 8 VT_BSTR \"a<<b<number:4>.<ext>\"", "put 26 VT_I4 7",
                "put 15 VT_I4 103", "put 11 VT_I4 1", "put 18 VT_I4 2", "put 16 VT_I2 7", "put 10 VT_I4 9",
                "put 37 VT_I2 0", "put 38 VT_I2 0", "put 37 VT_I2 300", "put 38 VT_I2 300", "put 17 VT_I4 2",
                "call 33"}));
  EXPECT_TRUE(Messages().empty());

  // The preview differs in four: no feeder, its own folder and file name, no
  // start number, no save resolution.
  ClickOn(form->CButton5);
  EXPECT_EQ(RecordingAcquire::TakeLog(),
            (std::vector<std::string>{
                "put 4 VT_BOOL -1", "put 5 VT_BOOL 0", "put 30 VT_I2 300", "put 25 VT_I4 4",
                "put 3 VT_BSTR \"" + form->PreviewFolderPath() + "\"", "put 8 VT_BSTR \"_tmp000.tmp\"",
                "put 15 VT_I4 103", "put 11 VT_I4 1", "put 18 VT_I4 2", "put 16 VT_I2 7", "put 10 VT_I4 9",
                "put 37 VT_I2 0", "put 38 VT_I2 0", "put 17 VT_I4 2", "call 33"}));
  // The stand-in saved nothing: nothing to show.
  EXPECT_EQ(Messages(), std::vector<std::string>{messages::kPreviewFailed});
  EXPECT_FALSE(PreviewForm1->Visible());
}

TEST_F(ScanMapping, FolderAndFixedTextAreCheckedBeforeAnythingIsSent) {
  WriteSettings("[SET0]\nC0_01=test:0\n");
  StartProgram();
  TMainForm1* form = MainForm1;
  plat::test::WriteFileBytes(WorkPath("a file"), "x");
  struct Case {
    const char* name;
    std::string folder;
    std::string fixed_text;  // with numbered names; "-": time-stamp names
    const char* message;     // null: the scan runs
  };
  const Case cases[] = {
      {"no folder", "", "-", messages::kNoFolder},
      {"a folder below a regular file", WorkPath("a file/scans"), "-", messages::kFolderUnusable},
      {"the root stays the root", "/", "-", nullptr},
      {"a slash in the text", Home(), "x/y", messages::kBadFixedText},
      {"dot dot", Home(), "..", messages::kBadFixedText},
      {"dot", Home(), ".", messages::kBadFixedText},
      {"an empty text", Home(), "", messages::kBadFixedText},
      {"angle brackets are characters", Home(), "a<b>c", nullptr},
      {"a relative folder", "quorvel-k-relative/out", "-", messages::kRelativeFolder},
      {"a text of 260 characters", Home(), std::string(260, 'a'), messages::kFixedTextTooLong},
      // With "0001_9999.tif" a name of 255 bytes, the longest a file name may
      // be: a name already taken still finds a variant.
      {"the longest text", Home(), std::string(242, 'a'), nullptr},
      {"a text that leaves no room for a variant", Home(), std::string(243, 'a'), messages::kFixedTextTooLong},
      {"a name of 255 bytes", Home(), std::string(247, 'a'), messages::kFixedTextTooLong},
      {"83 characters of 3 bytes", Home(), Repeat("字", 83), messages::kFixedTextTooLong},
      // Control characters (C0, DEL, C1) name no folder and no file.
      {"a line end after the folder", Home() + "/scans\n", "-", messages::kFolderControlCharacters},
      {"a tab in the folder", Home() + "/a\tb", "-", messages::kFolderControlCharacters},
      {"DEL in the folder", Home() + "/nl\x7F" "del", "-", messages::kFolderControlCharacters},
      {"NEL (C1) in the folder", Home() + "/nel\xC2\x85", "-", messages::kFolderControlCharacters},
      {"a tab in the text", Home(), "tx\tt", messages::kFixedTextControlCharacters},
      {"a line feed in the text", Home(), "a\nb", messages::kFixedTextControlCharacters},
      {"CSI (C1) in the text", Home(), "csi\xC2\x9B", messages::kFixedTextControlCharacters},
      {"a no-break space is no control character", Home(), "a\xC2\xA0" "b", nullptr},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    plat::test::ClearJournal();
    RecordingAcquire::TakeLog();
    if (test_case.fixed_text == "-") {
      Choose(form->C0_03, 0);
    } else {
      UseNumberedNames(form, test_case.fixed_text, 1);
    }
    form->C0_02->SetPath(test_case.folder);
    ClickOn(form->CButton10);
    const std::vector<std::string> log = RecordingAcquire::TakeLog();
    if (test_case.message != nullptr) {
      EXPECT_EQ(Messages(), std::vector<std::string>{test_case.message});
      EXPECT_TRUE(plat::test::IsJournalled(plat::test::JournalEntry{"beep", "0"}));
      EXPECT_TRUE(log.empty());
    } else {
      EXPECT_TRUE(Messages().empty());
      ASSERT_FALSE(log.empty());
      EXPECT_EQ(log.back(), "call 33");
    }
  }
  EXPECT_FALSE(fs::exists("quorvel-k-relative")) << "a relative folder is never made";
  for (const auto& entry : fs::recursive_directory_iterator(Home())) {
    EXPECT_FALSE(plat::HasControlCharacter(entry.path().string())) << "made " << entry.path();
  }
}

// A folder from the settings file holding a control character (the file
// takes tabs and C1 characters; no field does) is refused like a typed one.
TEST_F(ScanMapping, AFolderFromTheSettingsFileWithAControlCharacterIsRefused) {
  const std::string folder = WorkPath("from\tsettings");
  WriteSettings("[SET0]\nC0_01=test:0\nC0_02=" + folder + "\n");
  StartProgram();
  ASSERT_EQ(MainForm1->C0_02->Path(), folder);
  RecordingAcquire::TakeLog();
  ClickOn(MainForm1->CButton10);
  EXPECT_EQ(Messages(), std::vector<std::string>{messages::kFolderControlCharacters});
  EXPECT_TRUE(RecordingAcquire::TakeLog().empty());
  EXPECT_FALSE(fs::exists(folder));
}

// A folder typed into the field is the folder the scan uses: the text stays
// as typed while the field has the focus, a "/" included (the caret does
// not move, so End and Backspace act on the end); the hint and the scan drop
// a trailing "/", and so does the field when it is left.
TEST_F(ScanMapping, ATypedFolderIsTheFolderTheScanUses) {
  WriteSettings("[SET0]\nC0_01=test:0\nC0_02=\nC0_03=2\n");
  StartProgram();
  TMainForm1* form = MainForm1;
  const std::string folder = WorkPath("typed/a b/out");
  ClickOn(form->C0_02);
  plat::test::Type(folder + "/jpeg/");
  EXPECT_EQ(form->C0_02->Path(), folder + "/jpeg/");
  EXPECT_EQ(form->C0_02->Hint(), folder + "/jpeg");
  for (int i = 0; i < 6; ++i) plat::test::Key(plat::VK_BACK);
  plat::test::Type("/");
  EXPECT_EQ(form->C0_02->Path(), folder + "/");
  plat::test::Key(plat::VK_HOME);
  plat::test::Key(plat::VK_END);
  plat::test::Key(plat::VK_BACK);
  EXPECT_EQ(form->C0_02->Path(), folder);
  plat::test::Type("/");
  RecordingAcquire::TakeLog();
  ClickOn(form->CButton10);
  const std::vector<std::string> log = RecordingAcquire::TakeLog();
  EXPECT_NE(std::find(log.begin(), log.end(), "put 3 VT_BSTR \"" + folder + "\""), log.end());
  EXPECT_TRUE(fs::is_directory(folder));
  ClickOn(form->C0_04);
  EXPECT_EQ(form->C0_02->Path(), folder) << "the field left";
}

// ---- The real control on a photo disc ------------------------------------------------------

using Scanning = ProgramTest;

// What identify says of a file: its format and its pixels' kind.
struct FileKind {
  std::string format;  // "BMP", "TIFF", "JPEG", "PCX", "PNG"
  int bits = 0;        // per pixel: 1, 4, 8 or 24
  bool is_grey = false;
  bool operator==(const FileKind&) const = default;
};

// The stored kind from identify: the class (a palette or direct colours),
// the colour space, the depth per sample, and for PNG the stored bit depth
// (ImageMagick reports palettes of PNG files at 8 bits).
FileKind Identify(const std::string& path) {
  const std::string text =
      CommandOutput("identify-im6.q16 -format '%m %z %r %[png:IHDR.bit-depth-orig]' '" + path + "' 2>/dev/null");
  std::smatch m;
  FileKind kind;
  if (!std::regex_search(text, m, std::regex("^(\\w+) (\\d+) (\\w+) (\\w+)\\s*(\\d*)"))) return kind;
  kind.format = m[1].str() == "BMP3" ? "BMP" : m[1].str();
  const int depth = std::stoi(m[2].str());
  const bool is_gray_space = m[4].str() == "Gray";
  if (m[3].str() == "DirectClass") {
    kind.bits = is_gray_space ? depth : 3 * depth;
  } else {
    kind.bits = m[5].length() > 0 ? std::stoi(m[5].str()) : depth;
  }
  kind.is_grey = is_gray_space && kind.bits == 8;
  return kind;
}

TEST_F(Scanning, EveryFormatWithEveryNumberOfColours) {
  WriteSettings("[SET0]\nC0_01=PhotoCD\n");
  StartProgram();
  UsePhotoDisc(1);
  TMainForm1* form = MainForm1;
  const std::string folder = WorkPath("formats");
  form->C0_02->SetPath(folder);
  // The refusals of the control's rule: run length takes no 2 colours and no
  // full colour; the fax codings take 2 colours only; JPEG no palette; PCX no 16 colours.
  const auto is_refused = [](int format, int colours) {
    const int depth = ColourItems()[static_cast<size_t>(colours)].value;
    switch (format) {
      case 1: return depth == 1 || depth == 12;
      case 4: case 5: case 6: case 7: return depth != 0 && depth != 1;
      case 8: case 9: return depth == 1 || depth == 4 || depth == 8;
      case 10: return depth == 4;
      default: return false;
    }
  };
  const char* kFormats[] = {"BMP", "BMP", "TIFF", "TIFF", "TIFF", "TIFF", "TIFF", "TIFF",
                            "JPEG", "JPEG", "PCX", "PNG", "PNG"};
  for (int format = 0; format < 13; ++format) {
    for (int colours = 0; colours < 6; ++colours) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", colours " << colours);
      plat::test::ClearJournal();
      Choose(form->C1_01, format);
      Choose(form->C1_03, colours);
      const std::string text = "f" + std::to_string(format) + "c" + std::to_string(colours) + "_";
      UseNumberedNames(form, text, 1);
      const size_t before = fs::exists(folder) ? ListFolder(folder).size() : 0;
      ClickOn(form->CButton10);
      const std::vector<std::string> files = ListFolder(folder);
      if (is_refused(format, colours)) {
        EXPECT_EQ(Messages(), std::vector<std::string>{messages::kFormatAndColours});
        EXPECT_EQ(files.size(), before);
        continue;
      }
      EXPECT_TRUE(Messages().empty());
      ASSERT_EQ(files.size(), before + 1);
      std::string written;
      for (const std::string& name : files) {
        if (name.rfind(text, 0) == 0) written = name;
      }
      ASSERT_FALSE(written.empty());
      const FileKind kind = Identify(folder + "/" + written);
      EXPECT_EQ(kind.format, kFormats[format]) << written;
      const int depth = ColourItems()[static_cast<size_t>(colours)].value;
      // The photo disc delivers full colour; the default keeps it where the format can.
      const std::map<int, FileKind> by_depth = {{1, {kFormats[format], 1, false}},
                                                {4, {kFormats[format], 4, false}},
                                                {8, {kFormats[format], 8, false}},
                                                {9, {kFormats[format], 8, true}},
                                                {12, {kFormats[format], 24, false}}};
      FileKind expected;
      if (depth != 0) {
        expected = by_depth.at(depth);
      } else if (format == 1) {
        expected = by_depth.at(8);
      } else if (format >= 4 && format <= 7) {
        expected = by_depth.at(1);
      } else {
        expected = by_depth.at(12);
      }
      EXPECT_EQ(kind.bits, expected.bits) << written;
      EXPECT_EQ(kind.is_grey, expected.is_grey) << written;
    }
  }
}

// A fixed text scanned twice with the start number set back: the second
// page takes "_2" of its name; a text whose names leave no room for that is
// refused before the scan as too long, never given a name outside the
// pattern.
TEST_F(Scanning, ATextScannedTwiceWithTheNumberSetBackGetsAVariantOfItsName) {
  struct Case {
    const char* name;
    size_t text_bytes;
    const char* message;  // null: both pages are saved
  };
  const Case cases[] = {
      {"the longest text", 242, nullptr},
      {"a text whose names have no room for a variant", 247, messages::kFixedTextTooLong},
  };
  WriteSettings("[SET0]\nC0_01=PhotoCD\n");
  StartProgram();
  UsePhotoDisc(1);
  TMainForm1* form = MainForm1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    plat::test::ClearJournal();
    const std::string folder = WorkPath(std::string("text-") + std::to_string(c.text_bytes));
    form->C0_02->SetPath(folder);
    const std::string text(c.text_bytes, 'n');
    for (int scan = 0; scan < 2; ++scan) {
      UseNumberedNames(form, text, 1);
      ClickOn(form->CButton10);
    }
    if (c.message == nullptr) {
      EXPECT_TRUE(Messages().empty());
      EXPECT_EQ(ListFolder(folder), (std::vector<std::string>{text + "0001.bmp", text + "0001_2.bmp"}));
    } else {
      EXPECT_EQ(Messages(), (std::vector<std::string>{c.message, c.message}));
      EXPECT_FALSE(fs::exists(folder) && !ListFolder(folder).empty());
    }
  }
}

// A write that failed because another program holds the file (a lock not
// given up in time) says so: the file-write failure's message names it.
TEST(AcquireFailure, AFileWriteFailureSaysAnotherProgramMayHoldTheFile) {
  const std::string message = AcquireFailureMessage(plat::qrvErrFileIOError);
  EXPECT_NE(message.find("ほかのプログラムがファイルを使用中"), std::string::npos) << message;
}

TEST_F(Scanning, APageThatCannotBeWrittenIsToldOnce) {
  WriteSettings("[SET0]\nC0_01=PhotoCD\nC0_03=2\n");
  StartProgram();
  UsePhotoDisc(3);
  TMainForm1* form = MainForm1;
  const std::string folder = WorkPath("pages");
  form->C0_02->SetPath(folder);
  // A handler before the program's moves the folder away after the first page.
  const TFileSaveNotifyEvent program = form->ImageAcquire1->OnFileSaveNotify;
  form->ImageAcquire1->OnFileSaveNotify = [&](plat::TObject* sender, int32_t data_no, const std::string& name, bool success) {
    if (data_no == 1) fs::rename(folder, WorkPath("moved"));
    program(sender, data_no, name, success);
  };
  ClickOn(form->CButton10);
  EXPECT_EQ(Messages(), std::vector<std::string>{messages::kNotSaved});
  EXPECT_EQ(ListFolder(WorkPath("moved")), std::vector<std::string>{"ScanImage0001.bmp"});
  EXPECT_EQ(form->C0_05->Value(), 3) << "both pages the control reported count";
  EXPECT_TRUE(form->CButton10->Enabled());
}

// The scan button takes no focus, so a number typed into 振番 may be used
// before the field is left: it is used, and kept, as leaving the field
// holds it (0 to 9999; a text that is no number reads as 0).
TEST_F(Scanning, AStartNumberTypedAndUsedAtOnceIsHeldToItsRange) {
  struct Case {
    const char* typed;
    const char* file;
    std::vector<std::string> messages;
    int kept;  // after the page counted up
  };
  const Case cases[] = {
      {"12345", "ScanImage9999.bmp", {messages::kNumberLimit}, 9999},
      {"-3", "ScanImage0000.bmp", {}, 1},
      {"+17", "ScanImage0017.bmp", {}, 18},
      {"99999999999", "ScanImage0000.bmp", {}, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::string folder = WorkPath(std::string("typed") + c.typed);
    WriteSettings("[SET0]\nC0_01=PhotoCD\nC0_03=2\nC0_02=" + folder + "\n");
    StartProgram();
    UsePhotoDisc(1);
    ClickOn(MainForm1->C0_05);
    plat::test::KeyDown(plat::VK_CONTROL);
    plat::test::Key('A', "\x01");
    plat::test::KeyUp(plat::VK_CONTROL);
    plat::test::Type(c.typed);
    plat::test::ClearJournal();
    ClickOn(MainForm1->CButton10);
    EXPECT_EQ(ListFolder(folder), std::vector<std::string>{c.file});
    EXPECT_EQ(Messages(), c.messages);
    EXPECT_EQ(MainForm1->C0_05->Text(), std::to_string(c.kept));
    CloseProgram();
    FreeWindows();
    StartProgram();
    EXPECT_EQ(MainForm1->C0_05->Value(), c.kept) << "after a restart";
    FreeWindows();
  }
  // Closed straight from the field, the number kept is the one held.
  WriteSettings("[SET0]\nC0_03=2\n");
  StartProgram();
  ClickOn(MainForm1->C0_05);
  plat::test::Type("00000");  // after the 1 the field held: 100000
  ClickOn(MainForm1->CButton1);
  EXPECT_TRUE(ProgramHasEnded());
  FreeWindows();
  StartProgram();
  EXPECT_EQ(MainForm1->C0_05->Value(), 9999);
}

TEST_F(Scanning, ACloseDuringTheScanWaitsForTheControlWithTheWindowDisabled) {
  WriteSettings("[SET0]\nC0_01=PhotoCD\n");
  StartProgram();
  UsePhotoDisc(2);
  TMainForm1* form = MainForm1;
  form->C0_02->SetPath(WorkPath("closing"));
  std::vector<bool> enabled_during;
  const TFileSaveNotifyEvent program = form->ImageAcquire1->OnFileSaveNotify;
  form->ImageAcquire1->OnFileSaveNotify = [&](plat::TObject* sender, int32_t data_no, const std::string& name, bool success) {
    enabled_during.push_back(form->CButton10->Enabled() || form->CButton1->Enabled() || form->C1_01->Enabled());
    EXPECT_TRUE(form->IsAcquiring());
    if (data_no == 1) form->Close();  // a window manager's close, or a signal
    program(sender, data_no, name, success);
  };
  ClickOn(form->CButton10);
  EXPECT_EQ(enabled_during, (std::vector<bool>{false, false}));
  EXPECT_EQ(ListFolder(WorkPath("closing")).size(), 2u) << "the scan ran to its end";
  EXPECT_TRUE(ProgramHasEnded());
  EXPECT_TRUE(fs::exists(SettingsPath()));
  EXPECT_TRUE(Messages().empty());
}

}  // namespace
}  // namespace quorvel_k::test
