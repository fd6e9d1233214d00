// Files that never replace anything and the temporaries writers leave: a
// staged file takes a free name in one step and refuses any existing entry;
// a process ended by SIGTERM removes its temporaries as it dies, one killed
// leaves them to the sweep, which removes only what no live writer holds.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "plat/atomic_file.h"
#include "plat/fault_injection.h"
#include "plat/testing/child_process.h"
#include "plat/testing/fixture.h"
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

constexpr std::chrono::seconds kTwoHours(2 * 3600);

// What "<folder>|<1: no files without a name>" asks of a writer.
std::string FolderOfArgument(const std::string& argument) { return argument.substr(0, argument.find('|')); }
void TakeFileSystemOf(const std::string& argument) {
  plat::testing::FailUnnamedFiles(argument.ends_with("|1"));
}

// Makes an atomic replacement's temporary and a staged file in the folder of
// `argument`, then waits to be ended.
PLAT_TEST_CHILD_ROLE(writer_in_the_middle) {
  TakeFileSystemOf(argument);
  AtomicFile replacement;
  StagedFile staged;
  if (AtomicFile::Create(FolderOfArgument(argument) + "/book.tif", replacement) != OpenStatus::kOk ||
      StagedFile::Create(FolderOfArgument(argument), kPrefix, staged) != OpenStatus::kOk) {
    return 2;
  }
  WaitToBeEnded();
  return 0;
}

// The same in a host that ends itself on SIGTERM in its own way.
PLAT_TEST_CHILD_ROLE(writer_with_own_handler) {
  ::signal(SIGTERM, [](int) { ::_exit(3); });
  AtomicFile replacement;
  if (AtomicFile::Create(FolderOfArgument(argument) + "/book.tif", replacement) != OpenStatus::kOk) return 2;
  WaitToBeEnded();
  return 0;
}

// A host that wants no handler of ours: SIGTERM keeps the action the host
// left it, the default (exit code 4 when it was changed).
PLAT_TEST_CHILD_ROLE(writer_opted_out) {
  AtomicFile replacement;
  if (AtomicFile::Create(FolderOfArgument(argument) + "/book.tif", replacement) != OpenStatus::kOk) return 2;
  struct sigaction action {};
  if (::sigaction(SIGTERM, nullptr, &action) != 0 || action.sa_handler != SIG_DFL) return 4;
  WaitToBeEnded();
  return 0;
}

TEST(LeftoverTemporariesTest, SigtermRemovesThemAsTheProcessEndsAndAKillLeavesThemToTheSweep) {
  struct Case {
    const char* role;
    bool has_unnamed_files;
    const char* opt_out;  // PLAT_NO_TERM_HANDLER of the child, or none
    int signal_number;
    int exit_code;
    size_t left;
  };
  const Case cases[] = {
      {"writer_in_the_middle", true, nullptr, SIGTERM, 128 + SIGTERM, 0},
      {"writer_in_the_middle", true, nullptr, SIGKILL, 128 + SIGKILL, 2},
      {"writer_in_the_middle", false, nullptr, SIGTERM, 128 + SIGTERM, 0},
      {"writer_in_the_middle", false, nullptr, SIGKILL, 128 + SIGKILL, 2},
      {"writer_with_own_handler", true, nullptr, SIGTERM, 3, 1},  // the host's own handler is left alone
      {"writer_opted_out", true, "1", SIGTERM, 128 + SIGTERM, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.role << (c.has_unnamed_files ? "" : " (named)") << " "
                                    << c.signal_number);
    ScopedTempDir dir;
    plat::test::ChildProcess child;
    if (c.opt_out != nullptr) ::setenv("PLAT_NO_TERM_HANDLER", c.opt_out, 1);
    const bool started = child.Start(c.role, dir.path() + (c.has_unnamed_files ? "|0" : "|1"));
    ::unsetenv("PLAT_NO_TERM_HANDLER");
    ASSERT_TRUE(started);
    ASSERT_TRUE(child.WaitReady());
    EXPECT_EQ(child.Signal(c.signal_number), c.exit_code);
    EXPECT_EQ(Hidden(dir).size(), c.left);
    EXPECT_EQ(dir.List().size(), c.left) << "only hidden temporaries";
    // The writer is gone, but what it left is spared for an hour: its writer
    // might still be at work where this process cannot see it.
    const auto later = std::chrono::system_clock::now() + std::chrono::minutes(1);
    EXPECT_EQ(plat::RemoveLeftoverTemporaries(dir.path(), kPrefix, later), 0);
    EXPECT_EQ(dir.List().size(), c.left);
    for (const std::string& name : dir.List()) plat::test::LeaveUntouchedFor(dir.File(name), kTwoHours);
    EXPECT_EQ(plat::RemoveLeftoverTemporaries(dir.path(), kPrefix, later), static_cast<int>(c.left));
    EXPECT_TRUE(dir.List().empty());
  }
}

// The sweep removes what carries a temporary's name and mark, was left alone
// for an hour and before the run, and is not locked; nothing else of the
// folder, whatever its name looks like.
TEST(LeftoverTemporariesTest, TheSweepTakesOnlyMarkedTemporariesLeftAloneForAnHour) {
  ScopedTempDir dir;
  const auto run_start = std::chrono::system_clock::now();
  const auto old_file = [&](const std::string& name) {
    WriteFileBytes(dir.File(name), Bytes("x"));
    plat::test::LeaveUntouchedFor(dir.File(name), kTwoHours);
  };
  // Two temporaries of a killed writer, old enough.
  {
    plat::test::ChildProcess child;
    ASSERT_TRUE(child.Start("writer_in_the_middle", dir.path() + "|0"));
    ASSERT_TRUE(child.WaitReady());
    child.Kill();
  }
  std::vector<std::string> abandoned = dir.List();
  ASSERT_EQ(abandoned.size(), 2u);
  for (const std::string& name : abandoned) plat::test::LeaveUntouchedFor(dir.File(name), kTwoHours);
  // Two more of another killed writer, changed half an hour ago.
  {
    ScopedTempDir other;
    plat::test::ChildProcess child;
    ASSERT_TRUE(child.Start("writer_in_the_middle", other.path() + "|0"));
    ASSERT_TRUE(child.WaitReady());
    child.Kill();
    for (const std::string& name : other.List()) {
      fs::rename(other.File(name), dir.File(name));
      plat::test::LeaveUntouchedFor(dir.File(name), std::chrono::minutes(30));
    }
  }
  // A person's files of every shape a temporary had or has, and names the
  // killed writer's files had, made by hand: no mark, so never a temporary.
  old_file(".ipictures");
  old_file(".ipi123456");
  old_file(".ipiAbC123");
  old_file(std::string(kPrefix) + "4000001-ABCDEF");
  old_file(".~Qrv4000001-ABCDEF");
  old_file("page.tif");
  for (const std::string& name : abandoned) old_file(name + "x");
  // A copy of a real temporary's name, by hand, in a folder of its own (a
  // person's file that happens to have the very name).
  ScopedTempDir copies;
  for (const std::string& name : abandoned) {
    WriteFileBytes(copies.File(name), Bytes("a person's"));
    plat::test::LeaveUntouchedFor(copies.File(name), kTwoHours);
  }
  // A writer at work holds its temporaries locked, however old they look.
  AtomicFile at_work;
  ASSERT_EQ(AtomicFile::Create(dir.File("book.tif"), at_work), OpenStatus::kOk);
  StagedFile staged_at_work;
  ASSERT_EQ(StagedFile::Create(dir.path(), kPrefix, staged_at_work), OpenStatus::kOk);
  plat::test::LeaveUntouchedFor(at_work.temp_path(), kTwoHours);
  plat::test::LeaveUntouchedFor(staged_at_work.path(), kTwoHours);

  std::vector<std::string> kept = dir.List();
  for (const std::string& name : abandoned) std::erase(kept, name);
  EXPECT_EQ(plat::RemoveLeftoverTemporaries(dir.path(), kPrefix, run_start), 2);
  EXPECT_EQ(dir.List(), kept);
  EXPECT_EQ(plat::RemoveLeftoverTemporaries(copies.path(), kPrefix, run_start), 0);
  EXPECT_EQ(copies.List(), abandoned);
  EXPECT_EQ(ReadFileText(dir.File("page.tif")), "x");
  ASSERT_TRUE(at_work.file().WriteAt(0, "book", 4));
  EXPECT_TRUE(at_work.Commit());
  EXPECT_EQ(ReadFileText(dir.File("book.tif")), "book");
  EXPECT_EQ(staged_at_work.CommitAs(dir.File("page2.tif")), NameCommit::kCommitted);
}

// A staged file is locked from its making to its naming, also after a write
// through an atomic replacement has put a new file under its name.
TEST(LeftoverTemporariesTest, AStagedFileStaysLockedUntilItIsNamed) {
  for (const bool has_unnamed_files : {true, false}) {
    SCOPED_TRACE(has_unnamed_files ? "made without a name" : "made under its name");
    plat::testing::FailUnnamedFiles(!has_unnamed_files);
    ScopedTempDir dir;
    StagedFile staged;
    ASSERT_EQ(StagedFile::Create(dir.path(), kPrefix, staged), OpenStatus::kOk);
    const auto is_locked = [&] {
      const int fd = ::open(staged.path().c_str(), O_RDONLY | O_CLOEXEC);
      const bool locked = fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) != 0;
      if (fd >= 0) ::close(fd);
      return locked;
    };
    EXPECT_TRUE(is_locked()) << "made";
    ASSERT_TRUE(plat::ReplaceFileContents(staged.path(), "whole page"));
    plat::testing::ResetFaults();
    EXPECT_TRUE(is_locked()) << "written";
    plat::test::LeaveUntouchedFor(staged.path(), kTwoHours);
    EXPECT_EQ(plat::RemoveLeftoverTemporaries(dir.path(), kPrefix, std::chrono::system_clock::now()), 0);
    EXPECT_EQ(staged.CommitAs(dir.File("scan.tif")), NameCommit::kCommitted);
    EXPECT_EQ(ReadFileText(dir.File("scan.tif")), "whole page");
    char mark[8];
    EXPECT_LT(::getxattr(dir.File("scan.tif").c_str(), "user.plat.temporary", mark, sizeof mark), 0);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"scan.tif"});
  }
}

}  // namespace
