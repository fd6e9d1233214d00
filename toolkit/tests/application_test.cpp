// The application object: timer slots, the log writer's lines and size
// limit, exception handling, the checker bitmap, the stopwatch, paths, the
// one-instance helpers and the previous-instance flag seen by a second process.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "plat/forms/forms.h"
#include "plat/forms/stdctrls.h"
#include "plat/forms/sysutils.h"
#include "plat/system.h"
#include "plat/testing/child_process.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/application.h"
#include "zlk/runtime.h"
#include "zlk/timer_pool.h"

namespace zlk {
namespace {

using plat::test::ReadFileBytes;
using plat::test::WriteFileBytes;

// A second process started by the previous-instance test: exit code 0 when
// it sees the flag.
PLAT_TEST_CHILD_ROLE(prev_instance) {
  // The child role sets up headless mode before starting the toolkit, reads the flag, and shuts
  // down again before it returns its exit code.
  plat::test::UseHeadless();
  zlk::Init();
  const bool is_prev_running = ZLKApplication->IsPrevRunning();
  zlk::Shutdown();
  return is_prev_running ? 0 : 1;
}

// This fixture gives each test the application object, a log in the test's work folder, and the
// title "LogTest" that the expected header text names.
class ApplicationTest : public test::ToolkitTest {
 protected:
  // ZLKApplication is replaced whenever a test shuts the toolkit down and starts it again, so this
  // helper reads it each time instead of caching it.
  TZLKApplication& app() { return *ZLKApplication; }
  // Points the log at a file of the test's work folder.
  std::string UseLog(const std::string& name) {
    // With the fixed prefix, the full path from WorkPath is kept as given; the method then returns
    // the name the application resolved.
    app().SetLogPrefix(ppFixed);
    app().SetLogName(WorkPath(name));
    return app().LogName();
  }
  // The expected header matches only while a ScopedVirtualClock is active, because it carries that
  // clock's date and time, and the title set in SetUp.
  std::string Header() const {
    return "\nLogFile started: 2026-01-01 00:00:00\nApplication    : LogTest\nPath/ExeName   : " + ZLKProgramPath() +
           "\n" + std::string(80, '*') + "\n\nEntries:\n";
  }
  void SetUp() override {
    ToolkitTest::SetUp();
    plat::Application->SetTitle("LogTest");
  }
};

// The slots run from 0xFD01 to 0xFDFA, which is 0xFDFA - 0xFD01 + 1 = 250 identifiers; once every
// slot is taken, AddTimer returns 0 and adds nothing to the pool.
TEST_F(ApplicationTest, TimerSlotsRunFromFD01ToFDFA) {
  std::vector<uint16_t> idents;
  for (int i = 0; i < TZLKApplication::kTimerSlots; ++i) idents.push_back(app().AddTimer(100, nullptr));
  EXPECT_EQ(idents.front(), 0xFD01);
  EXPECT_EQ(idents.back(), 0xFDFA);
  EXPECT_EQ(app().AddTimer(100, nullptr), 0);  // the 251st
  EXPECT_EQ(app().TimerPool()->GetCount(), 250);

  // Identifiers outside the slot range, including 0, are ignored: the pool still holds all 250
  // timers.
  for (uint16_t outside : {0xFD00, 0xFDFB, 0xFFFF, 0}) app().RemoveTimer(outside);
  EXPECT_EQ(app().TimerPool()->GetCount(), 250);

  app().RemoveTimer(0xFD05);
  EXPECT_EQ(app().GetTimer(0xFD05), nullptr);
  EXPECT_EQ(app().AddTimer(50, nullptr), 0xFD05);  // the lowest free slot again
}

TEST_F(ApplicationTest, TimerIntervalsPastSixteenBitsAreCutNotWrapped) {
  const uint16_t ident = app().AddTimer(65535 + 200, nullptr);
  ASSERT_NE(ident, 0);
  // An interval of 65535 + 200 = 65735 becomes 65500 and does not wrap to 65735 mod 65536 = 199.
  EXPECT_EQ(app().GetTimer(ident)->Interval(), 65500);
  // The pool's own refusal passes through and takes no slot.
  EXPECT_THROW(app().AddTimer(75, nullptr), plat::Exception);
  // The refused call took no slot, so the next timer gets the identifier right after the first
  // one; the false argument leaves it disabled.
  EXPECT_EQ(app().AddTimerExt(100, 2, false, nullptr), ident + 1);
  EXPECT_FALSE(app().GetTimer(ident + 1)->Enabled());
}

TEST_F(ApplicationTest, LogLinesFollowOptionsAndMask) {
  plat::test::ScopedVirtualClock clock;  // 2026-01-01 00:00:00 UTC
  struct Case {
    const char* name;
    TZLKApplicationOptions options;
    const char* mask;
    std::vector<std::string> texts;
    std::string expected;  // after the header, when the options ask for one
  };
  const std::string rule(80, '*');
  // In these cases the mask's letters order the fields: with "l?d" the date comes after the text;
  // "#CR" and "#Line" write a blank line and a rule of 80 stars without taking a number.
  const Case kCases[] = {
      {"numbers", {aoLogNr}, "#tdl", {"a", "b"}, "00001: a\n00002: b\n"},
      {"time and date", {aoLogNr, aoLogTime, aoLogDate}, "#tdl", {"x"}, "00001:  [00:00:00] [2026-01-01]x\n"},
      {"text only", {}, "#tdl", {"x"}, "x\n"},
      {"date after text", {aoLogDate}, "l?d", {"x"}, "x [2026-01-01]\n"},
      {"commands are not counted", {aoLogNr}, "#l", {"#CR", "#Line", "y"}, "\n" + rule + "\n00001: y\n"},
      {"header", {aoLogHeader, aoLogNr}, "#l", {"z"}, "HEADER00001: z\n"},
  };
  // Each case writes to its own numbered file, so no case reads what an earlier one wrote.
  int file = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    zlk::Shutdown();  // a fresh application: nothing written in this run yet
    zlk::Init();
    plat::Application->SetTitle("LogTest");
    const std::string log = UseLog("log" + std::to_string(++file) + ".log");
    app().SetOptions(c.options);
    app().SetMask(c.mask);
    for (const std::string& text : c.texts) app().LogWrite(text);
    std::string expected = c.expected;
    // A leading "HEADER" (6 characters) in a case stands for the whole header text, since that
    // text holds the run-time program path.
    if (expected.rfind("HEADER", 0) == 0) expected = Header() + expected.substr(6);
    EXPECT_EQ(ReadFileBytes(log), expected);
  }
}

TEST_F(ApplicationTest, HeaderCarriesVersionAndCallerLines) {
  plat::test::ScopedVirtualClock clock;  // 2026-01-01 00:00:00 UTC
  const std::string log = UseLog("app.log");
  app().SetVersion("1.2");
  app().OnHeaderWrite = [](plat::TObject*, std::vector<std::string>& lines) { lines.push_back("Extra: yes"); };
  app().LogWrite("#Header");
  const std::string text = ReadFileBytes(log);
  EXPECT_NE(text.find("Path/ExeName   : " + ZLKProgramPath() + "\nVersion        : 1.2\nExtra: yes\n" +
                      std::string(80, '*') + "\n\nEntries:\n"),
            std::string::npos)
      << text;
}

// Without aoLogAlwaysClear the old contents stay and the new line is appended; with it, only the
// first write after Init empties the file, and the second write appends.
TEST_F(ApplicationTest, AlwaysClearTruncatesOnlyTheFirstWriteOfARun) {
  const std::string log = UseLog("app.log");
  app().SetOptions({aoLogNr});
  WriteFileBytes(log, "old\n");
  app().LogWrite("a");
  EXPECT_EQ(ReadFileBytes(log), "old\n00001: a\n");

  // Restarting begins a new run, so the numbering starts again at 00001.
  zlk::Shutdown();
  zlk::Init();
  UseLog("app.log");
  app().SetOptions({aoLogNr, aoLogAlwaysClear});
  app().LogWrite("b");
  app().LogWrite("c");
  EXPECT_EQ(ReadFileBytes(log), "00001: b\n00002: c\n");
}

TEST_F(ApplicationTest, SizeLimitActions) {
  plat::test::ScopedVirtualClock clock;  // 2026-01-01 00:00:00 UTC
  const std::string old_log(1001, 'o');
  struct Case {
    const char* name;
    int32_t max_size;
    TZLKLogAction action;
    bool has_l0;
    bool is_cancelled;
    std::string log;  // "OLD" stands for the 1001 old bytes
    std::string l0;
    std::string l1;
  };
  const Case kCases[] = {
      {"limit of 100 is no limit", 100, laClearLog, false, false, "OLD00001: n\n", "", ""},
      {"append", 1000, laNone, false, false, "OLD00001: n\n", "", ""},
      {"clear", 1000, laClearLog, false, false, "HEADER00001: n\n", "", ""},
      {"backup to .l0", 1000, laBackupLog, false, false, "HEADER00001: n\n", "OLD", ""},
      {"backup to .l1", 1000, laBackupLog, true, false, "HEADER00001: n\n", "l0", "OLD"},
      {"cancelled", 1000, laClearLog, false, true, "OLD", "", ""},
  };
  int folder = 0;
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const std::string dir = "run" + std::to_string(++folder);
    plat::ForceDirectories(WorkPath(dir));
    const std::string log = UseLog(dir + "/app.log");
    WriteFileBytes(log, old_log);
    if (c.has_l0) WriteFileBytes(WorkPath(dir + "/app.l0"), "l0");
    app().SetOptions({aoLogNr});
    app().SetLogMaxSize(c.max_size);
    app().SetLogAction(c.action);
    std::vector<std::string> asked;
    app().OnMaxLogSize = [&](plat::TObject* sender, const std::string& name, bool& cancel) {
      EXPECT_EQ(sender, ZLKApplication);
      asked.push_back(name);
      cancel = c.is_cancelled;
    };
    // The counter is read before the write; in a case that writes a numbered line, that line gets
    // this value + 1.
    const int32_t counter = app().Counter();
    app().LogWrite("n");
    const auto expand = [&](const std::string& text) {
      if (text.rfind("OLD", 0) == 0) return old_log + text.substr(3);
      if (text.rfind("HEADER", 0) == 0) return Header() + text.substr(6);
      return text;
    };
    // The counter runs on over the whole test; this run's lines start at its value + 1.
    std::string expected = expand(c.log);
    // For example, a counter of 3 gives "%.5d" of 4, which is "00004"; only the first "00001" in
    // the expected text is replaced, and the cancelled case has none.
    const std::string number = plat::Format("%.5d", {counter + 1});
    const size_t at = expected.find("00001");
    if (at != std::string::npos) expected.replace(at, 5, number);
    EXPECT_EQ(ReadFileBytes(log), expected);
    EXPECT_EQ(ReadFileBytes(WorkPath(dir + "/app.l0")), expand(c.l0));
    EXPECT_EQ(ReadFileBytes(WorkPath(dir + "/app.l1")), expand(c.l1));
    // The size handler is asked once only when the limit is above 100; in the first case a limit
    // of 100 acts as no limit and is never checked.
    EXPECT_EQ(asked.size(), c.max_size > 100 ? 1u : 0u);
    app().OnMaxLogSize = nullptr;
  }
}

TEST_F(ApplicationTest, FailedBackupKeepsTheOldLogAndAppends) {
  // A log name of 255 bytes with a one-letter extension: its backup name
  // ".l0" is one byte longer than a file name may be, so the move fails.
  const std::string stem(253, 'g');
  // The name is 253 + 2 = 255 bytes; the backup name, 253 + ".l0", is 256.
  const std::string log = UseLog(stem + ".x");
  const std::string old_log(1001, 'o');
  WriteFileBytes(log, old_log);
  app().SetOptions({aoLogNr});
  app().SetLogMaxSize(1000);
  app().SetLogAction(laBackupLog);
  app().LogWrite("n");
  EXPECT_EQ(ReadFileBytes(log), old_log + "00001: n\n");
}

TEST_F(ApplicationTest, UnopenableLogWritesNothingAndRaisesNothing) {
  UseLog("missing/folder/app.log");
  app().SetOptions({aoLogNr, aoLogHeader});
  EXPECT_NO_THROW(app().LogWrite("a"));
  // A log that cannot be opened does not advance the counter or mark the log as updated, and it
  // creates neither the file nor the missing folders.
  EXPECT_EQ(app().Counter(), 0);
  EXPECT_FALSE(app().LogUpdated());
  EXPECT_TRUE(plat::test::ListFolder(WorkPath("")).empty());
}

TEST_F(ApplicationTest, LogNamesFollowThePrefix) {
  // These expectations hold under the prefix the application starts with: a bare name gets ".LOG",
  // a folder in the name is dropped, and the extension given is kept.
  const std::string program_folder = plat::GetProgramFolder() + "/";
  const std::string program = plat::ChangeFileExt(plat::ExtractFileName(ZLKProgramPath()), ".LOG");
  EXPECT_EQ(app().LogName(), program_folder + program);  // as constructed
  app().SetLogName("trace");
  EXPECT_EQ(app().LogName(), program_folder + "trace.LOG");
  app().SetLogName("sub/trace.txt");
  EXPECT_EQ(app().LogName(), program_folder + "trace.txt");
  // The ppWindows prefix moves the same file name under the user's configuration folder.
  app().SetLogPrefix(ppWindows);
  EXPECT_EQ(app().LogName(), ConfigHome() + "/quorvel_k/trace.txt");
  app().SetLogPrefix(ppFixed);
  // Under ppFixed an absolute path is kept exactly as given.
  app().SetLogName("/var/x/y.txt");
  EXPECT_EQ(app().LogName(), "/var/x/y.txt");
}

TEST_F(ApplicationTest, ExceptionsAreLoggedAndShownUnlessCancelled) {
  const std::string log = UseLog("app.log");
  app().SetOptions({aoLogException});
  plat::TForm form(nullptr);
  form.SetName("Form1");
  // On the first pass the handler cancels, so nothing reaches the log and no message box appears.
  bool cancel = true;
  int events = 0;
  app().OnException = [&](plat::TObject* sender, const std::exception& e, bool& c) {
    EXPECT_EQ(sender, &form);
    EXPECT_STREQ(e.what(), "boom");
    ++events;
    c = cancel;
  };
  plat::test::ClearJournal();
  try {
    throw plat::Exception("boom");
  } catch (const plat::Exception& e) {
    app().HandleException(&form, e);
  }
  EXPECT_EQ(events, 1);
  EXPECT_EQ(ReadFileBytes(log), "");
  EXPECT_TRUE(JournalOf("message-box").empty());

  cancel = false;
  // The responder presses the default button, so the message box does not block the test.
  plat::test::SetModalResponder([](plat::test::ModalContext& modal) { modal.PressDefault(); });
  try {
    throw plat::Exception("boom");
  } catch (const plat::Exception& e) {
    app().HandleException(&form, e);
  }
  EXPECT_EQ(ReadFileBytes(log).rfind("TForm (Name: Form1): boom, Address: ", 0), 0u) << ReadFileBytes(log);
  EXPECT_EQ(JournalOf("message-box").size(), 1u);
  plat::test::SetModalResponder(nullptr);

  // LogException outside a handler writes nothing; inside one it names the class alone.
  app().OnException = nullptr;
  const std::string before = ReadFileBytes(log);
  // Called with no exception in flight, LogException leaves the log as it was.
  app().LogException(nullptr);
  EXPECT_EQ(ReadFileBytes(log), before);
  try {
    throw plat::EConvertError("bad");
  } catch (...) {
    // Inside the handler, a sender adds its class and name to the line, and a null sender gives
    // the exception class alone, e.g. "EConvertError: bad".
    app().LogException(&form);
    app().LogException(nullptr);
  }
  const std::string after = ReadFileBytes(log).substr(before.size());
  EXPECT_NE(after.find("TForm (Name: Form1): bad, Address: "), std::string::npos) << after;
  EXPECT_NE(after.find("\nEConvertError: bad, Address: "), std::string::npos) << after;
}

TEST_F(ApplicationTest, QuitWindowsRefusesAndSaysSo) {
  const std::string log = UseLog("app.log");
  // Each exit code is refused; a line naming QuitWindows goes to the log, and the application is
  // not terminated.
  EXPECT_FALSE(app().QuitWindows(ecQuit));
  EXPECT_FALSE(app().QuitWindows(ecReboot));
  EXPECT_FALSE(app().QuitWindows(ecRestart));
  EXPECT_NE(ReadFileBytes(log).find("QuitWindows"), std::string::npos);
  EXPECT_FALSE(plat::Application->Terminated());
}

TEST_F(ApplicationTest, CheckerBitmapIsCachedPerColour) {
  // Repeated calls with the same colour return the same bitmap.
  plat::TBitmap* red = app().GetBrushBitmap(plat::clRed);
  EXPECT_EQ(app().GetBrushBitmap(plat::clRed), red);
  ASSERT_EQ(red->Width(), 8);
  ASSERT_EQ(red->Height(), 8);
  const auto expect_checker = [](plat::TBitmap* bitmap, plat::TColor colour) {
    for (int y = 0; y < 8; ++y) {
      for (int x = 0; x < 8; ++x) {
        SCOPED_TRACE(testing::Message() << x << "," << y);
        // Pixels whose x + y is even are white and the rest take the colour; for example (0,0) is
        // white and (1,0) is coloured.
        EXPECT_EQ(bitmap->Canvas()->Pixels(x, y), (x + y) % 2 == 0 ? plat::clWhite : colour);
      }
    }
  };
  expect_checker(red, plat::clRed);
  plat::TBitmap* blue = app().GetBrushBitmap(plat::clBlue);
  // All brush colours share one cached bitmap, which is repainted when the colour changes, so the
  // earlier red pointer now shows blue.
  EXPECT_EQ(blue, red);  // the one cached bitmap, repainted
  expect_checker(blue, plat::clBlue);
  // GetBitmap keeps its own bitmap with black squares, apart from the brush bitmap.
  plat::TBitmap* mono = app().GetBitmap();
  EXPECT_NE(mono, blue);
  EXPECT_EQ(app().GetBitmap(), mono);
  expect_checker(mono, plat::clBlack);
  expect_checker(app().GetBrushBitmap(plat::clBlue), plat::clBlue);  // untouched by GetBitmap
}

TEST_F(ApplicationTest, StopwatchMeasuresTheProcessClock) {
  // Stopping before any start gives 0; a second stop gives 0 again, so each stop ends the
  // measurement.
  EXPECT_EQ(app().STWStop(), 0u);
  app().STWStart();
  // The stopwatch reads the GUI test clock, so advancing it by 1234 gives exactly 1234.
  plat::test::GuiClock().Advance(1234);
  EXPECT_EQ(app().STWStop(), 1234u);
  EXPECT_EQ(app().STWStop(), 0u);
  EXPECT_EQ(app().GetTimerFrequency(), 1e6);
}

TEST_F(ApplicationTest, EditModeChangeFiresOnce) {
  int changes = 0;
  app().OnEditModeChange = [&](plat::TObject* sender) {
    EXPECT_EQ(sender, ZLKApplication);
    ++changes;
  };
  EXPECT_EQ(app().EditMode(), TZLKEditModes{emInsert});
  // Setting the mode it already has fires no event; only the change to caps and num fires one.
  app().SetEditMode({emInsert});
  app().SetEditMode({emCaps, emNum});
  EXPECT_EQ(changes, 1);
}

TEST_F(ApplicationTest, DefaultRegistryPath) {
  struct Case {
    const char* company;
    const char* title;
    const char* version;
    std::string expected;
  };
  // Company and version are left out when empty, and a trailing backslash is not doubled; an empty
  // title falls back to the program path.
  const Case kCases[] = {
      {"", "LogTest", "", "Software\\LogTest\\"},
      {"Acme", "LogTest", "2.0", "Software\\Acme\\LogTest\\2.0\\"},
      {"Acme\\", "LogTest\\", "2.0\\", "Software\\Acme\\LogTest\\2.0\\"},
      {"", "", "", "Software\\" + ZLKProgramPath() + "\\"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.expected);
    app().SetCompany(c.company);
    app().SetVersion(c.version);
    plat::Application->SetTitle(c.title);
    EXPECT_EQ(app().GetDefaultRegPath(), c.expected);
  }
}

TEST_F(ApplicationTest, OneInstanceChecks) {
  plat::TComponent not_a_form(nullptr);
  // A component that is not a form yields true here.
  EXPECT_TRUE(ZLKCheckForSameClass<plat::TButton>(&not_a_form, true));  // data modules do not exist here
  plat::TForm form(nullptr);
  // The check returns true only once a second component of the class is on the form: it is false
  // with one button, true with two, and false for a class the form does not hold.
  EXPECT_FALSE(ZLKCheckForSameClass(&form, nullptr, false));
  new plat::TButton(&form);
  EXPECT_FALSE(ZLKCheckForSameClass<plat::TButton>(&form, false));
  new plat::TButton(&form);
  EXPECT_TRUE(ZLKCheckForSameClass<plat::TButton>(&form, false));
  EXPECT_FALSE(ZLKCheckForSameClass<TZLKTimerPool>(&form, false));

  // In these messages "\r" separates the lines.
  EXPECT_EQ(ZLKEOneInstError("Dock", ZLKEOneInstError::kInvalidOwner).Message(),
            "Dock:\rInvalid owner (<>TForm) or second instance on a form");
  EXPECT_EQ(ZLKEOneInstError("Dock", ZLKEOneInstError::kSecondInstance).Message(),
            "Dock:\rAlready one Dock control in this project!");
  plat::TComponent a(nullptr);
  plat::TComponent b(nullptr);
  a.SetName("Edit1");
  b.SetName("Label1");
  try {
    ZLKRaiseDockError(a, b);
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.Message(),
              "Component Edit1:\rA TZLKDockLabel- or Button component was already attached to the component: "
              "Label1\rOnly one ZLKDockXXXX per control is allowed.");
  }
}

TEST_F(ApplicationTest, AnotherProcessSeesThePreviousInstance) {
  EXPECT_FALSE(app().IsPrevRunning());
  // While this process holds its application, the child sees the previous instance and exits with
  // 0; after Shutdown it exits with 1.
  EXPECT_EQ(plat::test::RunChild("prev_instance"), 0);
  zlk::Shutdown();  // the lock goes with this run's application object
  EXPECT_EQ(plat::test::RunChild("prev_instance"), 1);
  // The toolkit is started again so that the fixture's teardown finds an application.
  zlk::Init();
}

TEST_F(ApplicationTest, StartNestsAndInstallsTheHandCursor) {
  TZLKApplication* first = ZLKApplication;
  // A second Init nests: it keeps the same object, and one Shutdown leaves the toolkit running.
  zlk::Init();
  EXPECT_EQ(ZLKApplication, first);
  zlk::Shutdown();
  EXPECT_TRUE(zlk::IsRunning());
  EXPECT_EQ(ZLKApplication, first);
  // The hand cursor is installed at kCursorIndex, so that slot differs from the default cursor in
  // slot 0.
  EXPECT_NE(plat::Screen->Cursors(TZLKApplication::kCursorIndex), plat::Screen->Cursors(0));
}

}  // namespace
}  // namespace zlk
