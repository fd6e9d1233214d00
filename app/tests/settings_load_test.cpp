// The settings file as the program loads it when a person's file is not what
// the program wrote: 60 MB large, read once for the two windows that load
// it; a named pipe in its place, refused at once with the reset values kept.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>

#include "plat/testing/fixture.h"
#include "program_fixture.h"

namespace quorvel_k::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace settings_load_test_cases {
namespace {

constexpr size_t kLargeFileBytes = size_t{60} << 20;

using SettingsLoad = ProgramTest;

// The main window and the preview load the file when they are made: each load
// reads it at most once, whatever its size, and takes the keys it holds.
TEST_F(SettingsLoad, ASixtyMegabyteFileIsReadOncePerLoad) {
  const std::string keys = "[SET0]\nC0_03=2\nC0_04=Large\n[SET1]\nC1_09=7\n";
  struct Case {
    const char* name;
    std::string text;
  };
  const std::string other_section = "[OTHER]\nkey=" + std::string(40, 'o') + "\n";
  std::string sections;
  while (sections.size() < kLargeFileBytes) sections += other_section;
  const Case cases[] = {
      {"other sections before the program's", sections + keys},
      {"one value of 60 MB", "[SET0]\nC0_02=" + std::string(kLargeFileBytes, 'v') + "\n" + keys.substr(7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    WriteSettings(c.text);
    const uint64_t before = plat::test::ProcessBytesRead();
    StartProgram();
    const uint64_t read = plat::test::ProcessBytesRead() - before;
    EXPECT_LT(read, 3 * c.text.size()) << "two loads read " << read << " bytes of a file of " << c.text.size();
    EXPECT_EQ(MainForm1->C0_04->Text(), "Large");
    EXPECT_EQ(MainForm1->C0_03->ItemIndex(), 2);
    EXPECT_EQ(MainForm1->C1_09->ItemIndex(), 7);
    FreeWindows();
  }
}

// A named pipe as the settings file: the windows are made at once with every
// option at its reset value; nothing waits for a writer of the pipe. The load
// runs in a child process, ended by the test should it wait.
TEST_F(SettingsLoad, ANamedPipeAsTheSettingsFileIsRefusedAtOnce) {
  WriteSettings("");
  ASSERT_EQ(::unlink(SettingsPath().c_str()), 0);
  ASSERT_EQ(::mkfifo(SettingsPath().c_str(), 0600), 0);
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // The child's status: 0 when the windows came up with the reset values,
    // else the number of the check that failed.
    StartProgram();
    int failed = 0;
    if (MainForm1->C0_04->Text() != "ScanImage") failed = 1;
    else if (MainForm1->C0_05->Value() != 1) failed = 2;
    else if (MainForm1->C1_09->ItemIndex() != 0) failed = 3;
    else if (MainForm1->CButton10->Enabled()) failed = 4;
    ::_exit(failed);
  }
  // A generous guard against a load that waits: far beyond the moment a refusal takes.
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  int status = 0;
  pid_t ended = 0;
  while ((ended = ::waitpid(child, &status, WNOHANG)) == 0 && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  if (ended == 0) {
    ::kill(child, SIGKILL);
    ::waitpid(child, &status, 0);
    FAIL() << "the program waited on the named pipe";
  }
  ASSERT_TRUE(WIFEXITED(status)) << "the child ended with signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0) << "check " << WEXITSTATUS(status) << " failed";
  struct stat info;
  ASSERT_EQ(::stat(SettingsPath().c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode)) << "the pipe was replaced at start";
}

}  // namespace
}  // namespace settings_load_test_cases
}  // namespace quorvel_k::test
