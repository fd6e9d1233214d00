// Files that never replace anything and the temporaries writers leave: a
// staged file takes a free name in one step and refuses any existing entry;
// a process ended by SIGTERM removes its temporaries as it dies, one killed
// leaves them to the sweep, which removes only what no live writer holds.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/atomic_file.h"
#include "plat/fault_injection.h"
#include "plat/testing/child_process.h"
#include "tests/support/test_support.h"

namespace {

namespace fs = std::filesystem;
using plat::AtomicFile;
using plat::NameCommit;
using plat::OpenStatus;
using plat::StagedFile;
using testing_support::ReadFileText;
using testing_support::ScopedTempDir;
using testing_support::WriteFileBytes;

constexpr char kPrefix[] = ".~Tst";

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// A staged file of `folder` holding `text`.
StagedFile Stage(const std::string& folder, const std::string& text) {
  StagedFile staged;
  EXPECT_EQ(StagedFile::Create(folder, kPrefix, staged), OpenStatus::kOk);
  WriteFileBytes(staged.path(), Bytes(text));
  return staged;
}

// The hidden names of a folder.
std::vector<std::string> Hidden(const ScopedTempDir& dir) {
  std::vector<std::string> hidden;
  for (const std::string& name : dir.List()) {
    if (name.front() == '.') hidden.push_back(name);
  }
  return hidden;
}

TEST(StagedFileTest, TakesAFreeNameAndNeverAnExistingEntry) {
  enum class Existing { kNone, kFile, kDanglingLink, kFolder };
  struct Case {
    const char* name;
    Existing existing;
    bool has_no_replace_rename;  // else a hard link gives the name
  };
  const Case cases[] = {
      {"free name", Existing::kNone, true},        {"file", Existing::kFile, true},
      {"dangling link", Existing::kDanglingLink, true}, {"folder", Existing::kFolder, true},
      {"free name, by link", Existing::kNone, false}, {"file, by link", Existing::kFile, false},
      {"dangling link, by link", Existing::kDanglingLink, false}, {"folder, by link", Existing::kFolder, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ScopedTempDir dir;
    const std::string target = dir.File("scan.jpg");
    switch (c.existing) {
      case Existing::kNone: break;
      case Existing::kFile: WriteFileBytes(target, Bytes("earlier scan")); break;
      case Existing::kDanglingLink: ASSERT_EQ(::symlink("nowhere", target.c_str()), 0); break;
      case Existing::kFolder: fs::create_directory(target); break;
    }
    plat::testing::FailRenameNoReplace(!c.has_no_replace_rename);
    StagedFile staged = Stage(dir.path() + "/", "whole page");
    ASSERT_EQ(staged.path().rfind(dir.path() + "/" + kPrefix + std::to_string(::getpid()) + "-", 0), 0u)
        << staged.path();
    const NameCommit result = staged.CommitAs(target);
    plat::testing::ResetFaults();
    if (c.existing == Existing::kNone) {
      EXPECT_EQ(result, NameCommit::kCommitted);
      EXPECT_EQ(ReadFileText(target), "whole page");
      EXPECT_EQ(dir.List(), std::vector<std::string>{"scan.jpg"});
      continue;
    }
    EXPECT_EQ(result, NameCommit::kNameTaken);
    EXPECT_EQ(ReadFileText(staged.path()), "whole page");
    switch (c.existing) {
      case Existing::kFile: EXPECT_EQ(ReadFileText(target), "earlier scan"); break;
      case Existing::kDanglingLink: EXPECT_EQ(fs::read_symlink(target), "nowhere"); break;
      case Existing::kFolder: EXPECT_TRUE(fs::is_directory(target)); break;
      case Existing::kNone: break;
    }
    EXPECT_FALSE(fs::exists(dir.File("nowhere")));
    // The next free name takes it; an uncommitted one is removed.
    EXPECT_EQ(staged.CommitAs(dir.File("scan_2.jpg")), NameCommit::kCommitted);
    EXPECT_EQ(ReadFileText(dir.File("scan_2.jpg")), "whole page");
    { StagedFile dropped = Stage(dir.path(), "dropped"); }
    EXPECT_EQ(dir.List(), (std::vector<std::string>{"scan.jpg", "scan_2.jpg"}));
  }
}

TEST(StagedFileTest, AFailedNamingKeepsTheStagedFileAndAMissingFolderIsNotFound) {
  ScopedTempDir dir;
  StagedFile staged = Stage(dir.path(), "page");
  plat::testing::FailLink(true);
  EXPECT_EQ(staged.CommitAs(dir.File("scan.png")), NameCommit::kFailed);
  plat::testing::ResetFaults();
  EXPECT_EQ(ReadFileText(staged.path()), "page");
  EXPECT_FALSE(fs::exists(dir.File("scan.png")));
  StagedFile none;
  EXPECT_EQ(StagedFile::Create(dir.File("missing"), kPrefix, none), OpenStatus::kNotFound);
  EXPECT_TRUE(none.path().empty());
}

// ---- Temporaries of a process that ends midway ----------------------------------------

void WaitToBeEnded() {
  plat::test::SignalReady();
  for (;;) ::pause();
}

// Makes an atomic replacement's temporary and a staged file in the folder
// `argument`, then waits to be ended.
PLAT_TEST_CHILD_ROLE(writer_in_the_middle) {
  AtomicFile replacement;
  StagedFile staged;
  if (AtomicFile::Create(argument + "/book.tif", replacement) != OpenStatus::kOk ||
      StagedFile::Create(argument, kPrefix, staged) != OpenStatus::kOk) {
    return 2;
  }
  WaitToBeEnded();
  return 0;
}

// The same in a host that ends itself on SIGTERM in its own way.
PLAT_TEST_CHILD_ROLE(writer_with_own_handler) {
  ::signal(SIGTERM, [](int) { ::_exit(3); });
  AtomicFile replacement;
  if (AtomicFile::Create(argument + "/book.tif", replacement) != OpenStatus::kOk) return 2;
  WaitToBeEnded();
  return 0;
}

TEST(LeftoverTemporariesTest, SigtermRemovesThemAsTheProcessEndsAndAKillLeavesThemToTheSweep) {
  struct Case {
    const char* role;
    int signal_number;
    int exit_code;
    size_t left;
  };
  const Case cases[] = {
      {"writer_in_the_middle", SIGTERM, 128 + SIGTERM, 0},
      {"writer_in_the_middle", SIGKILL, 128 + SIGKILL, 2},
      {"writer_with_own_handler", SIGTERM, 3, 1},  // the host's own handler is left alone
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.role << " " << c.signal_number);
    ScopedTempDir dir;
    plat::test::ChildProcess child;
    ASSERT_TRUE(child.Start(c.role, dir.path()));
    ASSERT_TRUE(child.WaitReady());
    EXPECT_EQ(child.Signal(c.signal_number), c.exit_code);
    EXPECT_EQ(Hidden(dir).size(), c.left);
    EXPECT_EQ(dir.List().size(), c.left) << "only hidden temporaries";
    // The writer is gone: whatever it left goes with the sweep.
    EXPECT_EQ(plat::RemoveLeftoverTemporaries(dir.path(), kPrefix, std::chrono::system_clock::now() +
                                                                       std::chrono::minutes(1)),
              static_cast<int>(c.left));
    EXPECT_TRUE(dir.List().empty());
  }
}

// The sweep removes what no live writer holds and what is older than the
// run; nothing else of the folder.
TEST(LeftoverTemporariesTest, TheSweepTakesOnlyAbandonedTemporariesOlderThanTheRun) {
  ScopedTempDir dir;
  const auto run_start = std::chrono::system_clock::now();
  const auto set_time = [&](const std::string& name, std::chrono::seconds from_run_start) {
    const auto when = std::chrono::duration_cast<std::chrono::nanoseconds>(
        (run_start + from_run_start).time_since_epoch());
    const timespec times[2] = {{when.count() / 1000000000, when.count() % 1000000000},
                               {when.count() / 1000000000, when.count() % 1000000000}};
    ASSERT_EQ(::utimensat(AT_FDCWD, dir.File(name).c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << name;
  };
  const auto old_file = [&](const std::string& name) {
    WriteFileBytes(dir.File(name), Bytes("x"));
    set_time(name, std::chrono::seconds(-60));
  };
  // A process that has ended, for the names of its staged files.
  const pid_t ended = ::fork();
  if (ended == 0) ::_exit(0);
  ASSERT_GT(ended, 0);
  ASSERT_EQ(::waitpid(ended, nullptr, 0), ended);
  const std::string of_ended = std::string(kPrefix) + std::to_string(ended) + "-";

  old_file(".ipiAbC123");                                  // abandoned: removed
  old_file(of_ended + "Xy9Zq0");                           // its process ended: removed
  old_file(std::string(kPrefix) + std::to_string(::getpid()) + "-Xy9Zq0");  // ours: alive
  old_file(std::string(kPrefix) + "1-Xy9Zq0");             // a process that lives
  old_file(".~Oth" + std::to_string(ended) + "-Xy9Zq0");   // another prefix
  old_file(".ipiAbC12");                                   // not a temporary's name
  old_file("page.tif");
  WriteFileBytes(dir.File(".ipiNew123"), Bytes("x"));      // newer than the run
  set_time(".ipiNew123", std::chrono::seconds(60));
  fs::create_directory(dir.File(".ipiFolder"));
  set_time(".ipiFolder", std::chrono::seconds(-60));
  ASSERT_EQ(::symlink("page.tif", dir.File(".ipiLink01").c_str()), 0);
  set_time(".ipiLink01", std::chrono::seconds(-60));
  AtomicFile at_work;  // a writer at work holds its temporary
  ASSERT_EQ(AtomicFile::Create(dir.File("book.tif"), at_work), OpenStatus::kOk);
  const std::string at_work_name = fs::path(at_work.temp_path()).filename();
  set_time(at_work_name, std::chrono::seconds(-60));

  std::vector<std::string> kept = dir.List();
  std::erase(kept, ".ipiAbC123");
  std::erase(kept, of_ended + "Xy9Zq0");
  EXPECT_EQ(plat::RemoveLeftoverTemporaries(dir.path(), kPrefix, run_start), 2);
  EXPECT_EQ(dir.List(), kept);
  EXPECT_EQ(ReadFileText(dir.File("page.tif")), "x");
  ASSERT_TRUE(at_work.file().WriteAt(0, "book", 4));
  EXPECT_TRUE(at_work.Commit());
  EXPECT_EQ(ReadFileText(dir.File("book.tif")), "book");
}

}  // namespace
