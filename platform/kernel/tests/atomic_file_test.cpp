/*
 * Tests AtomicFile, which Create opens as a temporary beside the target, is written through
 * file(), and is put in place by Commit. Each test checks the target's content and, through
 * dir.List(), that no temporary is left. The fault hooks fail a chosen write, the flush, the
 * rename or the making of unnamed files, and ResetFaults clears them. The checks cover
 * replacement, every failure keeping the old content, a fixed 13-byte temporary name whatever the
 * target's length, the lock, mark and 0600 mode the temporary carries until the rename, and
 * kNotFound for a missing folder or an empty path.
 */
#include "plat/atomic_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/xattr.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cerrno>

#include "plat/fault_injection.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ReadFileText;
using testing_support::ScopedTempDir;
using testing_support::WriteFileBytes;

// Writes in two halves so that every commit makes exactly two WriteAt calls, which FailNthWrite(1)
// and FailNthWrite(2) can target one by one; "new content" is 11 bytes, split 5 and 6.
bool WriteAndCommit(const std::string& target, const std::string& text) {
  plat::AtomicFile file;
  if (plat::AtomicFile::Create(target, file) != plat::OpenStatus::kOk) return false;
  if (!file.file().WriteAt(0, text.data(), text.size() / 2)) return false;
  if (!file.file().WriteAt(text.size() / 2, text.data() + text.size() / 2, text.size() - text.size() / 2)) return false;
  return file.Commit();
}

TEST(AtomicFileTest, CommitReplacesTheTarget) {
  ScopedTempDir dir;
  const std::string target = dir.File("page.tif");
  ASSERT_TRUE(WriteAndCommit(target, "first"));
  ASSERT_TRUE(WriteAndCommit(target, "second version"));
  EXPECT_EQ(ReadFileText(target), "second version");
  // A listing with only the target shows that the rename left no temporary name behind.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"page.tif"});
}

TEST(AtomicFileTest, EveryFailureKeepsTheEarlierFileAndLeavesNoTemporary) {
  enum class Fault { kFirstWrite, kSecondWrite, kFlush, kRename, kNoCommit };
  // kNoCommit lets the AtomicFile go out of scope at the end of its block without Commit, so the
  // destructor alone must drop the temporary.
  for (Fault fault : {Fault::kFirstWrite, Fault::kSecondWrite, Fault::kFlush, Fault::kRename, Fault::kNoCommit}) {
    SCOPED_TRACE(static_cast<int>(fault));
    ScopedTempDir dir;
    const std::string target = dir.File("page.tif");
    WriteFileBytes(target, {'o', 'l', 'd'});
    switch (fault) {
      case Fault::kFirstWrite: plat::testing::FailNthWrite(1); break;
      case Fault::kSecondWrite: plat::testing::FailNthWrite(2); break;
      case Fault::kFlush: plat::testing::FailFlush(true); break;
      case Fault::kRename: plat::testing::FailRename(true); break;
      case Fault::kNoCommit: break;
    }
    if (fault == Fault::kNoCommit) {
      plat::AtomicFile file;
      ASSERT_EQ(plat::AtomicFile::Create(target, file), plat::OpenStatus::kOk);
      ASSERT_TRUE(file.file().WriteAt(0, "new", 3));
    } else {
      EXPECT_FALSE(WriteAndCommit(target, "new content"));
    }
    // Cleared before the checks so the next iteration starts with no fault armed.
    plat::testing::ResetFaults();
    EXPECT_EQ(ReadFileText(target), "old");
    EXPECT_EQ(dir.List(), std::vector<std::string>{"page.tif"});
  }
}

// The temporary name does not grow with the target's: every name the file
// system takes can be written, up to its 255 bytes; a longer one fails
// without leaving a temporary.
TEST(AtomicFileTest, EveryNameTheFolderTakesCanBeWritten) {
  ScopedTempDir dir;
  std::string japanese;
  while (japanese.size() + 3 <= 255) japanese += "\xE9\xA0\x81";  // U+9801, three bytes
  // Lengths run from 1 to the 255-byte limit; the Japanese name is 85 three-byte characters, the
  // most that fit in 255 bytes.
  for (const std::string& name : {std::string("a"), std::string(244, 'p'), std::string(245, 'p'),
                                  std::string(255, 'p'), japanese}) {
    SCOPED_TRACE(name.size());
    plat::AtomicFile file;
    ASSERT_EQ(plat::AtomicFile::Create(dir.File(name), file), plat::OpenStatus::kOk);
    const std::string temp = file.temp_path().substr(file.temp_path().rfind('/') + 1);
    // The temporary's own name is 13 bytes, starting with ".~ipi", for every target length, so it
    // stays within the limit even when the target is at 255.
    EXPECT_EQ(temp.size(), 13u);
    EXPECT_EQ(temp.rfind(".~ipi", 0), 0u);
    ASSERT_TRUE(file.file().WriteAt(0, "page", 4));
    EXPECT_TRUE(file.Commit());
    EXPECT_EQ(ReadFileText(dir.File(name)), "page");
  }
  EXPECT_FALSE(WriteAndCommit(dir.File(std::string(256, 'q')), "page"));
  // Five names were committed; a sixth entry would be a temporary left by the 256-byte attempt.
  EXPECT_EQ(dir.List().size(), 5u);
}

// A temporary is locked and marked from before it has a name until it is
// renamed; the file it becomes keeps neither. Made without a name first, or
// under its name where the file system makes no files without one.
TEST(AtomicFileTest, TheTemporaryIsLockedAndMarkedAndTheTargetIsNeither) {
  for (const bool has_unnamed_files : {true, false}) {
    SCOPED_TRACE(has_unnamed_files ? "made without a name" : "made under its name");
    // Forcing unnamed files to fail makes Create take its second route, naming the temporary as it
    // is made.
    plat::testing::FailUnnamedFiles(!has_unnamed_files);
    ScopedTempDir dir;
    plat::AtomicFile file;
    ASSERT_EQ(plat::AtomicFile::Create(dir.File("page.tif"), file), plat::OpenStatus::kOk);
    // Faults are cleared once Create has succeeded so the checks and the commit below run
    // normally.
    plat::testing::ResetFaults();
    const int other = ::open(file.temp_path().c_str(), O_RDONLY | O_CLOEXEC);
    ASSERT_GE(other, 0);
    // A separate open of the same file must fail a non-blocking exclusive flock, which shows the
    // AtomicFile holds a lock on it.
    EXPECT_NE(::flock(other, LOCK_EX | LOCK_NB), 0) << "the temporary is not locked";
    char mark[8] = {};
    // fgetxattr returns the attribute's size, so 1 means the mark is present with a one-byte
    // value.
    EXPECT_EQ(::fgetxattr(other, "user.plat.temporary", mark, sizeof mark), 1);
    ::close(other);
    struct stat info;
    ASSERT_EQ(::stat(file.temp_path().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
    ASSERT_TRUE(file.file().WriteAt(0, "page", 4));
    ASSERT_TRUE(file.Commit());
    // After the rename the target must lack the mark: getxattr fails and sets ENODATA.
    EXPECT_LT(::getxattr(dir.File("page.tif").c_str(), "user.plat.temporary", mark, sizeof mark), 0);
    EXPECT_EQ(errno, ENODATA);
    EXPECT_EQ(dir.List(), std::vector<std::string>{"page.tif"});
  }
}

TEST(AtomicFileTest, AMissingFolderIsNotFound) {
  ScopedTempDir dir;
  plat::AtomicFile file;
  EXPECT_EQ(plat::AtomicFile::Create(dir.File("none/page.tif"), file), plat::OpenStatus::kNotFound);
  // An empty path is reported as kNotFound, like a missing folder.
  EXPECT_EQ(plat::AtomicFile::Create("", file), plat::OpenStatus::kNotFound);
}

}  // namespace
