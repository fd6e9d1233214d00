// The main window and its settings file: the first start, a round trip,
// damaged settings, a settings file that cannot be written, the change
// rules, the reset, the title buttons and dragging.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "common/messages.h"
#include "main_window/option_lists.h"
#include "plat/fault_injection.h"
#include "plat/forms/sysutils.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "program_fixture.h"

namespace quorvel_k::test {
namespace {

using plat::test::ReadFileBytes;

// The file's lines "KEY=value" and "[SECTION]", in order.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  while (start < text.size()) {
    const size_t end = text.find('\n', start);
    lines.push_back(text.substr(start, end == std::string::npos ? std::string::npos : end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// The value of `key` in the file's text ("" when absent).
std::string ValueOf(const std::string& text, const std::string& key) {
  for (const std::string& line : Lines(text)) {
    if (line.rfind(key + "=", 0) == 0) return line.substr(key.size() + 1);
  }
  return {};
}

std::vector<std::string> KeysInOrder(const std::string& text) {
  std::vector<std::string> keys;
  for (const std::string& line : Lines(text)) keys.push_back(line.substr(0, line.find('=')));
  return keys;
}

bool IsInsideWorkArea(plat::TForm* form) {
  const plat::RECT area = plat::Screen->WorkAreaRect();
  return form->Left() >= area.left && form->Top() >= area.top && form->Left() + form->Width() <= area.right &&
         form->Top() + form->Height() <= area.bottom;
}

// Presses the mouse at `from` of the window (client coordinates), moves to
// `to` and lets go, the moves given to the window system's own move loop.
void DragWindow(plat::TForm* form, plat::POINT from, plat::POINT to) {
  const plat::POINT origin = form->ClientOrigin();
  const auto event = [&](plat::backend::EventKind kind, plat::POINT at) {
    plat::backend::InputEvent input;
    input.kind = kind;
    input.screen = plat::POINT{origin.x + at.x, origin.y + at.y};
    return input;
  };
  plat::test::SetIdleScript({[=] { plat::test::Inject(event(plat::backend::EventKind::kMouseMove, to)); },
                             [=] { plat::test::Inject(event(plat::backend::EventKind::kMouseUp, to)); }});
  plat::test::Inject(event(plat::backend::EventKind::kMouseMove, from));
  plat::test::Inject(event(plat::backend::EventKind::kMouseDown, from));
  plat::test::Pump();
}

using MainWindow = ProgramTest;

TEST_F(MainWindow, FirstStartHasTheResetValuesAndTheCloseWritesEveryKeyInOrder) {
  StartProgram();
  TMainForm1* form = MainForm1;
  EXPECT_EQ(form->ClientWidth(), 514);
  EXPECT_EQ(form->ClientHeight(), 246);
  EXPECT_EQ(form->Color(), plat::clBlack);
  EXPECT_EQ(form->ShadowLabel1->Caption(), "使用するスキャナ機器を選択してください。");
  EXPECT_FALSE(form->CButton10->Enabled());
  EXPECT_FALSE(form->CButton5->Enabled());
  EXPECT_EQ(form->C0_01->Text(), "");
  EXPECT_EQ(form->C0_02->Path(), Home());
  EXPECT_EQ(form->C0_04->Text(), "ScanImage");
  EXPECT_EQ(form->C0_05->Value(), 1);
  EXPECT_EQ(form->C0_03->ItemIndex(), 0);
  const std::vector<int> lists = {form->C1_01->ItemIndex(), form->C1_02->ItemIndex(), form->C1_03->ItemIndex(),
                                  form->C1_04->ItemIndex(), form->C1_05->ItemIndex(), form->C1_06->ItemIndex(),
                                  form->C1_07->ItemIndex(), form->C1_08->ItemIndex(), form->C1_09->ItemIndex()};
  EXPECT_EQ(lists, (std::vector<int>{0, 3, 5, 0, 0, 0, 0, 0, 0}));
  // The rules of the reset values: no fixed text, no JPEG quality, the dialog's lists usable.
  EXPECT_FALSE(form->C0_04->Enabled());
  EXPECT_FALSE(form->C0_05->Enabled());
  EXPECT_FALSE(form->C1_02->Enabled());
  EXPECT_TRUE(form->C1_04->Enabled());
  EXPECT_TRUE(form->C1_09->Enabled());
  EXPECT_EQ(form->C1_09->Items()->Count(), 14);
  EXPECT_EQ(form->C1_01->Items()->Get(12), "PNG-ｲﾝﾀｰﾚｰｽ,2色/16色/256色/ｸﾞﾚｰｽｹｰﾙ/ﾌﾙｶﾗｰ");

  CloseProgram();
  EXPECT_TRUE(ProgramHasEnded());
  const std::string text = ReadFileBytes(SettingsPath());
  EXPECT_EQ(KeysInOrder(text),
            (std::vector<std::string>{"[SET]", "M_TOP", "M_LEFT", "P_TOP", "P_LEFT", "[SET0]", "C0_01", "C0_02",
                                      "C0_03", "C0_04", "C0_05", "[SET1]", "C1_01", "C1_02", "C1_03", "C1_04",
                                      "C1_05", "C1_06", "C1_07", "C1_08", "C1_09"}));
  EXPECT_EQ(ValueOf(text, "M_TOP"), std::to_string(MainForm1->Top()));
  EXPECT_EQ(ValueOf(text, "P_LEFT"), std::to_string(PreviewForm1->Left()));
  EXPECT_EQ(ValueOf(text, "C0_02"), Home());
  EXPECT_EQ(ValueOf(text, "C0_04"), "ScanImage");
  EXPECT_EQ(ValueOf(text, "C0_05"), "1");
  EXPECT_EQ(ValueOf(text, "C1_02"), "3");
  EXPECT_EQ(ValueOf(text, "C1_03"), "5");
  EXPECT_TRUE(Messages().empty());
}

TEST_F(MainWindow, TheDefaultFolderIsTheDesktopsDocumentsFolder) {
  plat::test::WriteFileBytes(ConfigHome() + "/user-dirs.dirs", "XDG_DOCUMENTS_DIR=\"$HOME/書類\"\n");
  std::filesystem::create_directories(Home() + "/書類");
  StartProgram();
  EXPECT_EQ(MainForm1->C0_02->Path(), Home() + "/書類");
}

TEST_F(MainWindow, SettingsMakeARoundTrip) {
  const std::string folder = WorkPath("my scans/今日");
  WriteSettings("[SET0]\nC0_01=テスト スキャナ:0\nC0_02=" + folder + "\nC0_03=2\nC0_04=頁\nC0_05=42\n");
  StartProgram();
  TMainForm1* form = MainForm1;
  EXPECT_EQ(form->C0_01->Text(), "テスト スキャナ:0");
  EXPECT_EQ(form->ShadowLabel1->Caption(), "テスト スキャナ:0 からスキャニングします。");
  EXPECT_TRUE(form->CButton10->Enabled());
  EXPECT_TRUE(form->CButton5->Enabled());
  EXPECT_EQ(form->ImageAcquire1->TwainSourceName(), "テスト スキャナ:0");
  EXPECT_EQ(form->C0_02->Path(), folder);
  EXPECT_EQ(form->C0_02->Hint(), folder);
  EXPECT_TRUE(form->C0_04->Enabled());
  EXPECT_EQ(form->C0_05->Value(), 42);

  // The scan resolution sets the save resolution, which the user then changes: both are kept.
  Choose(form->C1_08, 4);
  EXPECT_EQ(form->C1_04->ItemIndex(), 3);
  Choose(form->C1_04, 1);
  Choose(form->C1_01, 9);
  Choose(form->C1_02, 7);
  CloseProgram();
  const std::string saved = ReadFileBytes(SettingsPath());
  FreeWindows();

  StartProgram();
  form = MainForm1;
  EXPECT_EQ(form->C1_08->ItemIndex(), 4);
  EXPECT_EQ(form->C1_04->ItemIndex(), 1) << "the load does not run the scan resolution's rule";
  EXPECT_EQ(form->C1_01->ItemIndex(), 9);
  EXPECT_EQ(form->C1_02->ItemIndex(), 7);
  EXPECT_TRUE(form->C1_02->Enabled());
  EXPECT_FALSE(form->C1_04->Enabled());
  EXPECT_EQ(form->C0_04->Text(), "頁");
  CloseProgram();
  EXPECT_EQ(ReadFileBytes(SettingsPath()), saved);
}

// Texts with blanks and quotes at either end or inside come back byte for
// byte; the file itself holds them where other readers of ini files expect
// them (quoted when a reader would trim or unquote them).
TEST_F(MainWindow, TextsComeBackAsTheyWereWritten) {
  struct Case {
    const char* name;
    std::string fixed_text;
    std::string folder_end;  // after the work folder
  };
  const Case cases[] = {
      {"blanks at both ends", "  Scan  ", "/ my scans "},
      {"a tab and blanks inside", "\tScan  Image", "/a\tb "},
      {"double quotes around", "\"Scan\"", "/\"quoted\""},
      {"single quotes around", "'Scan'", "/'quoted'"},
      {"a quote at one end", "Scan\"", "/end'"},
      {"quotes inside", "a \"b\" 'c'", "/a \"b\" 'c'"},
      {"a blank alone", " ", "/ "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = WorkPath("round") + c.folder_end;
    WriteSettings("[SET0]\nC0_03=2\n");
    StartProgram();
    MainForm1->C0_04->SetText(c.fixed_text);
    MainForm1->C0_02->SetPath(folder);
    CloseProgram();
    FreeWindows();
    StartProgram();
    EXPECT_EQ(MainForm1->C0_04->Text(), c.fixed_text);
    EXPECT_EQ(MainForm1->C0_02->Path(), folder);
    FreeWindows();
  }
  // Files written before, with their texts bare, read as they always did.
  WriteSettings("[SET0]\nC0_02=" + WorkPath("old") + "\nC0_04=  Old Text  \n");
  StartProgram();
  EXPECT_EQ(MainForm1->C0_04->Text(), "Old Text");
  EXPECT_EQ(MainForm1->C0_02->Path(), WorkPath("old"));
}

// Texts longer than any usable folder or name are refused on load like an
// index outside its list, and cost little: the load of a file with a 10 MB
// text is recorded (load_ms_<key>) in the test's report.
TEST_F(MainWindow, HostileTextsAreRefusedOnLoad) {
  const std::string huge(10 << 20, 'x');
  for (const char* key : {"C0_01", "C0_02", "C0_04"}) {
    SCOPED_TRACE(key);
    WriteSettings(std::string("[SET0]\nC0_03=2\n") + key + "=" + huge + "\n[SET1]\nC1_01=2\n");
    const auto start = std::chrono::steady_clock::now();
    StartProgram();
    const auto load_ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
    RecordProperty(std::string("load_ms_") + key, std::to_string(load_ms));
    TMainForm1* form = MainForm1;
    EXPECT_EQ(form->C0_01->Text(), "");
    EXPECT_FALSE(form->CButton10->Enabled());
    EXPECT_EQ(form->C0_02->Path(), Home());
    EXPECT_EQ(form->C0_04->Text(), "ScanImage");
    EXPECT_EQ(form->C0_03->ItemIndex(), 2) << "the other keys are read";
    EXPECT_EQ(form->C1_01->ItemIndex(), 2);
    CloseProgram();
    EXPECT_LT(ReadFileBytes(SettingsPath()).size(), 4096u);
    FreeWindows();
  }

  // The longest text a path may be is kept; one byte more is refused.
  const std::string longest(4095, 'd');
  WriteSettings("[SET0]\nC0_02=/" + longest.substr(1) + "\nC0_04=" + longest + "d\n");
  StartProgram();
  EXPECT_EQ(MainForm1->C0_02->Path(), "/" + longest.substr(1));
  EXPECT_EQ(MainForm1->C0_04->Text(), "ScanImage");
}

TEST_F(MainWindow, DamagedSettingsGiveAUsableWindow) {
  struct Case {
    const char* name;
    std::string text;
    std::string folder;  // expected C0_02; empty: the default
    int format;          // expected C1_01
    int quality;         // expected C1_02
    int start_number;    // expected C0_05
  };
  const std::string junk("\x00\xff[SET1\n\x01=\x02\nC1_01=\xfe\n", 21);
  const Case cases[] = {
      {"list index out of range", "[SET1]\nC1_01=99\nC1_02=-1\nC1_09=14\n", "", 0, 3, 1},
      {"not a number", "[SET0]\nC0_05=abc\nC0_03=x\n[SET1]\nC1_02=4x\n", "", 0, 3, 1},
      {"start number past the limit", "[SET0]\nC0_05=10000\n", "", 0, 3, 1},
      {"a window far off the screen", "[SET]\nM_TOP=-32000\nM_LEFT=99999\nP_TOP=40000\nP_LEFT=-5\n", "", 0, 3, 1},
      {"the root as folder", "[SET0]\nC0_02=/\n", "/", 0, 3, 1},
      {"an empty file", "", "", 0, 3, 1},
      {"binary junk", junk, "", 0, 3, 1},
      {"a line of a megabyte", "[SET1]\nC1_01=" + std::string(1 << 20, '7') + "\nC1_02=5\n", "", 0, 5, 1},
      {"duplicate keys: the first wins", "[SET1]\nC1_01=4\nC1_01=6\n[SET1]\nC1_01=8\n", "", 4, 3, 1},
  };
  for (const Case& test_case : cases) {
    SCOPED_TRACE(test_case.name);
    WriteSettings(test_case.text);
    StartProgram();
    TMainForm1* form = MainForm1;
    EXPECT_EQ(form->C0_02->Path(), test_case.folder.empty() ? Home() : test_case.folder);
    EXPECT_EQ(form->C1_01->ItemIndex(), test_case.format);
    EXPECT_EQ(form->C1_02->ItemIndex(), test_case.quality);
    EXPECT_EQ(form->C0_05->Value(), test_case.start_number);
    EXPECT_EQ(form->C0_03->ItemIndex(), 0);
    EXPECT_EQ(form->C1_09->ItemIndex(), 0);
    EXPECT_TRUE(IsInsideWorkArea(form));
    EXPECT_TRUE(IsInsideWorkArea(PreviewForm1));
    CloseProgram();
    EXPECT_EQ(ValueOf(ReadFileBytes(SettingsPath()), "C1_01"), std::to_string(test_case.format));
    FreeWindows();
  }
}

TEST_F(MainWindow, ASettingsFileThatCannotBeReplacedIsToldOnceAndKeptAsItWas) {
  const std::string before = "[SET1]\nC1_01=2\n";
  WriteSettings(before);
  StartProgram();
  Choose(MainForm1->C1_01, 5);
  plat::testing::FailRename(true);
  CloseProgram();
  plat::testing::FailRename(false);
  EXPECT_TRUE(ProgramHasEnded());
  EXPECT_EQ(Messages(), std::vector<std::string>{messages::kSettingsNotSaved});
  EXPECT_EQ(ReadFileBytes(SettingsPath()), before);
  EXPECT_EQ(plat::test::ListFolder(ConfigHome() + "/quorvel_k"), std::vector<std::string>{"Quorvel_K.ini"});
}

// A value stands on one line of the file: a folder or a fixed text with a
// line break (the folder browser may give such a folder, a program may set
// one) is left out, and the close says so rather than dropping it unseen.
TEST_F(MainWindow, AFolderOrTextTheFileCannotHoldIsToldAtTheClose) {
  struct Case {
    const char* name;
    std::string folder_end;  // after the work folder
    std::string fixed_text;
    std::vector<std::string> messages;
  };
  const Case cases[] = {
      {"a line feed in the folder", "/a\nb", "ScanImage", {messages::kFolderNotKept}},
      {"a carriage return in the text", "/scans", "a\rb", {messages::kFixedTextNotKept}},
      {"both", "/scans\r\n", "x\ny", {messages::kFolderNotKept, messages::kFixedTextNotKept}},
      {"a tab stands on a line", "/a\tb", "tx\tt", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings("[SET0]\nC0_03=2\n");
    StartProgram();
    const std::string folder = WorkPath("kept") + c.folder_end;
    MainForm1->C0_02->SetPath(folder);
    MainForm1->C0_04->SetText(c.fixed_text);
    plat::test::ClearJournal();
    CloseProgram();
    EXPECT_TRUE(ProgramHasEnded());
    EXPECT_EQ(Messages(), c.messages);
    const std::string file = ReadFileBytes(SettingsPath());
    EXPECT_EQ(ValueOf(file, "C0_03"), "2") << "the other keys are written";
    FreeWindows();
    StartProgram();
    const bool is_folder_kept = c.folder_end.find_first_of("\r\n") == std::string::npos;
    EXPECT_EQ(MainForm1->C0_02->Path(), is_folder_kept ? folder : Home());
    FreeWindows();
  }
}

TEST_F(MainWindow, ChangeRules) {
  StartProgram();
  TMainForm1* form = MainForm1;
  // Save format: JPEG quality for the two JPEG items, the save resolution for all but JPEG and PNG.
  for (int index = 0; index < 13; ++index) {
    SCOPED_TRACE(index);
    Choose(form->C1_01, index);
    const bool is_jpeg = index == 8 || index == 9;
    const bool is_png = index == 11 || index == 12;
    EXPECT_EQ(form->C1_02->Enabled(), is_jpeg);
    EXPECT_EQ(form->L1_02->Enabled(), is_jpeg);
    EXPECT_EQ(form->C1_04->Enabled(), !is_jpeg && !is_png);
    EXPECT_EQ(form->L1_04->Enabled(), !is_jpeg && !is_png);
  }
  Choose(form->C1_01, 0);
  // File-name form: the fixed text and the start number for numbered names only.
  for (int index : {2, 1, 2, 0}) {
    Choose(form->C0_03, index);
    for (plat::TControl* control : std::initializer_list<plat::TControl*>{form->L0_04, form->C0_04, form->L0_05, form->C0_05}) {
      EXPECT_EQ(control->Enabled(), index == 2) << index;
    }
  }
  // The scanner's own dialog takes feeder, resolution and size over.
  Choose(form->C1_06, 1);
  for (plat::TControl* control : std::initializer_list<plat::TControl*>{form->L1_07, form->C1_07, form->L1_08, form->C1_08, form->L1_09, form->C1_09}) {
    EXPECT_FALSE(control->Enabled());
  }
  Choose(form->C1_06, 0);
  EXPECT_TRUE(form->C1_09->Enabled());
  // The save resolution follows a chosen scan resolution, not the scanner's own.
  Choose(form->C1_04, 5);
  Choose(form->C1_08, 0);
  EXPECT_EQ(form->C1_04->ItemIndex(), 5);
  Choose(form->C1_08, 4);
  EXPECT_EQ(form->C1_04->ItemIndex(), 3);
  EXPECT_EQ(form->C1_04->Text(), "300x300dpi");
  Choose(form->C1_08, 7);
  EXPECT_EQ(form->C1_04->Text(), "600x600dpi");
  // A folder loses its trailing "/" (the root keeps its own); the hint shows it.
  struct Folder {
    const char* typed;
    const char* kept;
  };
  for (const Folder& folder : {Folder{"/srv/scans/", "/srv/scans"}, Folder{"/srv/a b//", "/srv/a b"}, Folder{"/", "/"}}) {
    form->C0_02->SetPath(folder.typed);
    EXPECT_EQ(form->C0_02->Path(), folder.kept);
    EXPECT_EQ(form->C0_02->Hint(), folder.kept);
  }
}

TEST_F(MainWindow, ResetPutsEveryOptionBack) {
  WriteSettings("[SET0]\nC0_01=test:1\nC0_03=2\nC0_04=x\nC0_05=17\n[SET1]\nC1_01=8\nC1_02=0\nC1_06=1\nC1_09=3\n");
  StartProgram();
  TMainForm1* form = MainForm1;
  ASSERT_TRUE(form->CButton10->Enabled());
  ClickOn(form->CButton11);
  EXPECT_EQ(form->C0_01->Text(), "");
  EXPECT_EQ(form->ImageAcquire1->TwainSourceName(), "");
  EXPECT_FALSE(form->CButton10->Enabled());
  EXPECT_FALSE(form->CButton5->Enabled());
  EXPECT_EQ(form->ShadowLabel1->Caption(), "使用するスキャナ機器を選択してください。");
  EXPECT_EQ(form->C0_03->ItemIndex(), 0);
  EXPECT_FALSE(form->C0_04->Enabled());
  EXPECT_EQ(form->C0_04->Text(), "ScanImage");
  EXPECT_EQ(form->C0_05->Value(), 1);
  EXPECT_EQ(form->C1_01->ItemIndex(), 0);
  EXPECT_EQ(form->C1_02->ItemIndex(), 3);
  EXPECT_EQ(form->C1_06->ItemIndex(), 0);
  EXPECT_TRUE(form->C1_09->Enabled());
  EXPECT_EQ(form->C1_09->ItemIndex(), 0);
}

TEST_F(MainWindow, TitleButtonsAndDragging) {
  StartProgram();
  TMainForm1* form = MainForm1;
  // Dragging the frame's gradient (no window of its own) moves the window.
  const int left = form->Left();
  const int top = form->Top();
  DragWindow(form, plat::POINT{100, 230}, plat::POINT{140, 250});
  EXPECT_EQ(form->Left(), left + 40);
  EXPECT_EQ(form->Top(), top + 20);

  // The user's guide beside the program.
  ClickOn(form->CButton3);
  EXPECT_TRUE(plat::test::IsJournalled(plat::test::JournalEntry{"shell", "open " + form->ProgramDirectory() + "/Readme.txt"}));

  // The information window, modal, and its two addresses.
  std::vector<std::string> seen;
  plat::test::SetIdleScript({[&] {
    if (InfoForm1->Visible() && !plat::IsWindowEnabled(form->Handle())) seen.push_back(InfoForm1->Caption());
    ClickOn(InfoForm1->SpeedButton1);
    ClickOn(InfoForm1->SpeedButton3);
    ClickOn(InfoForm1->SpeedButton2);
  }});
  ClickOn(form->CButton4);
  EXPECT_EQ(seen, std::vector<std::string>{"Quorvel! Tandry Ver.1.2"});
  EXPECT_FALSE(InfoForm1->Visible());
  EXPECT_EQ(InfoForm1->ClientWidth(), 248);
  EXPECT_EQ(InfoForm1->ClientHeight(), 128);
  EXPECT_TRUE(plat::test::IsJournalled(plat::test::JournalEntry{"shell", std::string("open ") + kWebAddress}));
  EXPECT_TRUE(plat::test::IsJournalled(plat::test::JournalEntry{"shell", std::string("open ") + kMailAddress}));

  // Minimised: off the screen until the system gives it back.
  ClickOn(form->CButton2);
  EXPECT_EQ(form->WindowState(), plat::wsMinimized);
  EXPECT_TRUE(plat::IsIconic(form->Handle()));
  const plat::test::Image screen = plat::test::SnapshotScreen();
  EXPECT_NE(screen.At(form->Left() + 257, form->Top() + 123), 0u) << "the desktop shows where the window was";
  plat::backend::InputEvent restored;
  restored.kind = plat::backend::EventKind::kRestored;
  restored.window = form->Handle();
  plat::test::Inject(restored);
  plat::test::Pump();
  EXPECT_EQ(form->WindowState(), plat::wsNormal);
  EXPECT_EQ(form->Left(), left + 40);

  // A window manager's close goes through the same close: the settings are written.
  plat::backend::InputEvent close;
  close.kind = plat::backend::EventKind::kCloseRequested;
  close.window = form->Handle();
  plat::test::Inject(close);
  plat::test::Pump();
  EXPECT_TRUE(ProgramHasEnded());
  EXPECT_EQ(ValueOf(ReadFileBytes(SettingsPath()), "M_LEFT"), std::to_string(left + 40));
}

// The start routine without a display: one line naming the scripted
// session, status 1, and no window system left to the tests' backend.
TEST(ProgramStart, WithoutADisplayItPointsToTheScriptedSession) {
  const std::string output = plat::test::CommandOutput(
      std::string("env -u DISPLAY -u WAYLAND_DISPLAY -u PLAT_BACKEND '") + QUORVEL_K_PROGRAM + "' 2>&1; echo \"status $?\"");
  EXPECT_EQ(output,
            "quorvel_k: no display can be opened; to scan without one, run scripts/run.sh --scripted\nstatus 1\n");
}

}  // namespace
}  // namespace quorvel_k::test
