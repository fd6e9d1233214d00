// Files locked for a read-modify-write: a second holder waits, gives up with
// "busy" when the bound passes (turned at once by the harness here), and a
// file put in place of the name while it waited is the one it gets.
#include "plat/locked_file.h"

#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "plat/fault_injection.h"
#include "plat/testing/child_process.h"
#include "tests/support/test_support.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace locked_file_test_cases {
namespace {

using plat::File;
using plat::FileMode;
using plat::LockStatus;
using testing_support::ReadFileText;
using testing_support::ScopedTempDir;
using testing_support::WriteFileBytes;

std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }

// Holds the file `argument` (or, with a trailing "/", its folder) locked
// until it is killed.
PLAT_TEST_CHILD_ROLE(lock_holder) {
  File held;
  const LockStatus status = argument.back() == '/' ? plat::LockFolderOf(argument + "name", held)
                                                   : plat::OpenLockedFile(argument, FileMode::kReadExisting, held);
  if (status != LockStatus::kLocked) return 2;
  plat::test::SignalReady();
  for (;;) ::pause();
}

TEST(LockedFileTest, ASecondHolderIsBusyUntilTheFirstEnds) {
  ScopedTempDir dir;
  const std::string path = dir.File("book.tif");
  WriteFileBytes(path, Bytes("pages"));
  for (const bool is_folder : {false, true}) {
    SCOPED_TRACE(is_folder ? "folder" : "file");
    plat::test::ChildProcess holder;
    ASSERT_TRUE(holder.Start("lock_holder", is_folder ? dir.path() + "/" : path));
    ASSERT_TRUE(holder.WaitReady());
    File second;
    plat::testing::FailLockWait(true);
    errno = 0;
    EXPECT_EQ(is_folder ? plat::LockFolderOf(path, second) : plat::OpenLockedFile(path, FileMode::kReadWriteExisting, second),
              LockStatus::kBusy);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_FALSE(second.is_open());
    holder.Kill();
    EXPECT_EQ(is_folder ? plat::LockFolderOf(path, second) : plat::OpenLockedFile(path, FileMode::kReadWriteExisting, second),
              LockStatus::kLocked);
    plat::testing::ResetFaults();
  }
  File none;
  EXPECT_EQ(plat::OpenLockedFile(dir.File("missing.tif"), FileMode::kReadWriteExisting, none), LockStatus::kNotFound);
  EXPECT_EQ(plat::LockFolderOf(dir.File("missing/book.tif"), none), LockStatus::kNotFound);
}

// The holder, when the waiter first finds the lock taken, puts a new file in
// place of the name (as an atomic replacement does) and lets go.
std::string g_path;
File g_holder;
void ReplaceAndLetGo() {
  const std::string fresh = g_path + ".new";
  WriteFileBytes(fresh, Bytes("new pages"));
  ASSERT_EQ(std::rename(fresh.c_str(), g_path.c_str()), 0);
  (void)g_holder.Close();
}

TEST(LockedFileTest, AFileRenamedOverTheNameWhileWaitingIsTheOneLocked) {
  ScopedTempDir dir;
  g_path = dir.File("book.tif");
  WriteFileBytes(g_path, Bytes("old pages"));
  ASSERT_EQ(plat::OpenLockedFile(g_path, FileMode::kReadWriteExisting, g_holder), LockStatus::kLocked);
  plat::testing::AtNthStep(plat::testing::Step::kLockWait, 1, ReplaceAndLetGo);
  File waiter;
  EXPECT_EQ(plat::OpenLockedFile(g_path, FileMode::kReadWriteExisting, waiter), LockStatus::kLocked);
  plat::testing::ResetFaults();
  char bytes[16] = {};
  ASSERT_EQ(waiter.ReadAt(0, bytes, sizeof bytes), 9);
  EXPECT_EQ(std::string(bytes), "new pages");
  EXPECT_FALSE(g_holder.is_open());
}

}  // namespace
}  // namespace locked_file_test_cases
