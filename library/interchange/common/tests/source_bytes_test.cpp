// A reader's source bytes: caller memory viewed in place, files copied whole
// up to a cap, and every refusal with its code (a named pipe's too).
#include "interchange/common/source_bytes.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "core/codes.h"
#include "core/status.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ScopedTempDir;

// Checks SourceBytes, which turns a source object into a byte span. Load picks by the object's
// repository: it views caller memory in place or copies a named file whole, and returns a status
// that is also recorded as the system's last error. SetUp opens a system and makes three entries
// in a scoped folder (a six-byte file, an empty file and a named pipe) so each case can name one.
// TearDown expects the system to close with status 0. Source builds a generic image object from
// the attribute pairs that each case supplies.
class SourceBytesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys_ = IpiOpenSystem(nullptr);
    ASSERT_NE(sys_, nullptr);
    testing_support::WriteFileBytes(dir_.File("six"), {'F', 'I', 'L', 'E', 'x', 'y'});
    testing_support::WriteFileBytes(dir_.File("empty"), {});
    // Mode 0600 gives the owner read and write only; the named-pipe case then opens it while no
    // writer holds it.
    ASSERT_EQ(::mkfifo(dir_.File("pipe").c_str(), 0600), 0);
  }
  void TearDown() override { EXPECT_EQ(IpiCloseSystem(sys_), 0); }

  // The pairs are taken by value, so their storage lives until the create call returns; a null
  // result stops the loop at its ASSERT, with the last error printed.
  IpiObject* Source(std::vector<IpiAttribute> pairs) {
    return IpiCreateObject(sys_, nullptr, &kGenericImageClass, nullptr, pairs.data(), static_cast<int>(pairs.size()));
  }

  ScopedTempDir dir_;
  IpiSystem* sys_ = nullptr;
};

TEST_F(SourceBytesTest, ObjectsOfEachRepository) {
  const char memory[] = "MEMORY";
  const auto address = reinterpret_cast<intptr_t>(memory);
  const std::string six = dir_.File("six");
  const std::string empty = dir_.File("empty");
  const std::string missing = dir_.File("missing");
  const std::string folder = dir_.path();
  const std::string pipe = dir_.File("pipe");
  struct Case {
    const char* name;
    std::vector<IpiAttribute> pairs;
    int status;
    std::string bytes;
  };
  // Each row gives pairs, the expected status and the bytes expected after Load, and a refused row
  // expects none. With caller memory, size 4 of "MEMORY" gives "MEMO". Size 0 is accepted with or
  // without an address, but a nonzero size with no address is kIpiInsufficientSize.
  const Case cases[] = {
      {"memory", {{"repository", kRepositoryCallerMemory}, {"applicationAddressSpace", address}, {"size", 4}},
       0, "MEMO"},
      {"memory of size 0 is empty",
       {{"repository", kRepositoryCallerMemory}, {"applicationAddressSpace", address}, {"size", 0}}, 0, ""},
      {"size 0 needs no address", {{"repository", kRepositoryCallerMemory}, {"size", 0}}, 0, ""},
      {"bytes without an address", {{"repository", kRepositoryCallerMemory}, {"size", 4}}, kIpiInsufficientSize,
       ""},
      {"file", {{"repository", kRepositoryFile}, {"fileName", reinterpret_cast<intptr_t>(six.c_str())}}, 0,
       "FILExy"},
      {"empty file", {{"repository", kRepositoryFile}, {"fileName", reinterpret_cast<intptr_t>(empty.c_str())}},
       0, ""},
      {"missing file",
       {{"repository", kRepositoryFile}, {"fileName", reinterpret_cast<intptr_t>(missing.c_str())}},
       kIpiFileOpenFailure, ""},
      {"a folder", {{"repository", kRepositoryFile}, {"fileName", reinterpret_cast<intptr_t>(folder.c_str())}},
       kIpiFileOpenFailure, ""},
      // No writer: refused at once, not waited on.
      {"a named pipe", {{"repository", kRepositoryFile}, {"fileName", reinterpret_cast<intptr_t>(pipe.c_str())}},
       kIpiFileOpenFailure, ""},
      {"global block", {{"repository", kRepositoryGlobalBlock}}, kIpiNonPermissibleOption, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IpiObject* source = Source(c.pairs);
    ASSERT_NE(source, nullptr) << IpiGetLastError(sys_);
    SourceBytes bytes;
    EXPECT_EQ(bytes.Load(sys_, *source), c.status);
    if (c.status != 0) {
      EXPECT_EQ(IpiGetLastError(sys_), c.status);  // reported
    }
    // The span is compared as a string, so a refused load must leave it empty.
    EXPECT_EQ(std::string(bytes.bytes().begin(), bytes.bytes().end()), c.bytes);
    EXPECT_EQ(IpiDeleteObject(sys_, source), 0);
  }
}

TEST_F(SourceBytesTest, TheCapAndNegativeSizes) {
  SourceBytes bytes;
  // The second argument caps the copy in bytes. The six-byte file over cap 5 is refused and
  // nothing is kept, while cap 6 equals its size and succeeds, so the cap is inclusive.
  EXPECT_EQ(bytes.CopyFile(dir_.File("six").c_str(), 5), kIpiExceedImplementation);
  EXPECT_TRUE(bytes.empty());
  EXPECT_EQ(bytes.CopyFile(dir_.File("six").c_str(), 6), 0);
  EXPECT_EQ(bytes.size(), 6u);
  // A null name counts as an open failure rather than a crash or an empty copy.
  EXPECT_EQ(bytes.CopyFile(nullptr), kIpiFileOpenFailure);
  const char memory[] = "AB";
  // A negative size is refused the same way a nonzero size without an address is.
  EXPECT_EQ(bytes.ViewMemory(memory, -1), kIpiInsufficientSize);
  EXPECT_EQ(bytes.ViewMemory(memory, 2), 0);
  // The span points at the caller's array itself, so that array must outlive any use of bytes().
  EXPECT_EQ(bytes.bytes().data(), reinterpret_cast<const uint8_t*>(memory));  // in place, no copy
}

}  // namespace
