// Where the auto-acquire control may write: names its pattern makes are
// checked before the first page is fed (they never leave the save folder,
// never exceed what the file system takes, never lie in a missing
// subfolder), and a full disk is told as such and keeps the pages saved
// before it (a fault switch, and a small tmpfs where one can be mounted).
// Pages come from photo-disc packs written by ImageMagick.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "acquire_host.h"
#include "plat/fault_injection.h"

namespace mirrask::test {
namespace {

using namespace plat;
namespace fs = std::filesystem;

class SavePathTest : public AcquireTest {
 protected:
  static void SetUpTestSuite() {
    pack_ = MakePhotoDiscPack("pcd-save-path");
    ASSERT_FALSE(pack_.empty());
  }
  void TearDown() override {
    plat::testing::ResetFaults();
    AcquireTest::TearDown();
  }
  // A disc of `count` packs read at the smallest size into `folder` under
  // `pattern`, one BMP file a page.
  void UseDisc(AcquireHost& host, int count, const std::string& folder, const std::string& pattern) {
    const std::string disc = WorkPath("disc");
    FillDisc(pack_, disc, count);
    host.PutLong(kDispInputSource, qrvSrcPhotoCD);
    host.PutString(kDispPcdPath, disc);
    host.PutLong(kDispPcdDataSize, qrvPcdResBaseOver64);
    host.PutString(kDispSaveDataPath, folder);
    host.PutString(kDispFileNameFormat, pattern);
  }
  static std::string pack_;
};
std::string SavePathTest::pack_;

// A name of `bytes` bytes in all, ".bmp" included.
std::string NameOfLength(size_t bytes) { return std::string(bytes - 4, 'n') + ".bmp"; }

TEST_F(SavePathTest, PatternsAreCheckedBeforeTheFirstPageIsFed) {
  const std::string japanese_folder = SaveFolder() + "/\xE5\x8F\x96\xE3\x82\x8A\xE8\xBE\xBC\xE3\x81\xBF";  // 取り込み
  const std::string japanese_name = "\xE3\x82\xB9\xE3\x82\xAD\xE3\x83\xA3\xE3\x83\xB3";                  // スキャン
  fs::create_directories(japanese_folder);
  fs::create_directories(SaveFolder() + "/sub");
  struct Case {
    const char* name;
    std::string folder;
    std::string pattern;
    int16_t error;     // 0: the page is saved as `saved`
    std::string saved;  // relative to `folder`
  };
  const Case cases[] = {
      {"parent folder", SaveFolder(), "../escape<number>.<ext>", qrvErrInvalidParam, ""},
      {"parent folder inside", SaveFolder(), "sub/../../escape.<ext>", qrvErrInvalidParam, ""},
      {"absolute", SaveFolder(), "/tmp/absolute<number>.<ext>", qrvErrInvalidParam, ""},
      {"absolute without a folder", "", "/tmp/absolute.<ext>", qrvErrInvalidParam, ""},
      {"only a folder", SaveFolder(), "sub/", qrvErrInvalidParam, ""},
      {"missing subfolder", SaveFolder(), "none/page.<ext>", qrvErrPathNotFound, ""},
      {"subfolder", SaveFolder(), "sub/page<number:2>.<ext>", 0, "sub/page01.bmp"},
      {"244 bytes", SaveFolder(), NameOfLength(244), 0, NameOfLength(244)},
      {"245 bytes", SaveFolder(), NameOfLength(245), 0, NameOfLength(245)},
      {"255 bytes", SaveFolder(), NameOfLength(255), 0, NameOfLength(255)},
      {"256 bytes", SaveFolder(), NameOfLength(256), qrvErrInvalidParam, ""},
      {"Japanese folder and name", japanese_folder, japanese_name + "<number:3>.<ext>", 0,
       japanese_name + "001.bmp"},
      // Names that begin as a write's hidden temporaries do: no page may be
      // taken for one.
      {"a temporary's name", SaveFolder(), ".~ipi<number:8>", qrvErrInvalidParam, ""},
      {"a staged page's name", SaveFolder(), ".~Qrv4000001-ABCDEFGH", qrvErrInvalidParam, ""},
      {"a staged page's name in a subfolder", SaveFolder(), "sub/.~Qrv<number>-page.<ext>", qrvErrInvalidParam, ""},
      {"a hidden name of a shape temporaries no longer have", SaveFolder(), ".ipi<number:6>", 0, ".ipi000001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    AcquireHost host;
    ASSERT_TRUE(host.Create());
    UseDisc(host, 1, c.folder, c.pattern);
    EXPECT_EQ(host.AcquireImages(), c.error == 0);
    EXPECT_EQ(host.GetErrorCode(), c.error);
    if (c.error != 0) {
      EXPECT_TRUE(host.fired.empty()) << "no page is fed";
      continue;
    }
    const std::string path = c.folder + "/" + c.saved;
    EXPECT_EQ(host.fired, (std::vector<Fired>{Acquired(1), Saved(1, path)}));
    EXPECT_EQ(plat::test::CommandOutput("identify-im6.q16 -format '%wx%h' '" + path + "' 2>/dev/null"), "96x64");
    fs::remove(path);
  }
  // Nothing was written anywhere but the save folder's own files and folders.
  EXPECT_FALSE(fs::exists(WorkPath("escape1.bmp")));
  EXPECT_FALSE(fs::exists(WorkPath("escape.bmp")));
  EXPECT_FALSE(fs::exists("/tmp/absolute1.bmp"));
  EXPECT_FALSE(fs::exists("/tmp/absolute.bmp"));
  EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"sub", "\xE5\x8F\x96\xE3\x82\x8A\xE8\xBE\xBC\xE3\x81\xBF"}));
}

// The sweep at the start of a run takes only a write's own abandoned
// temporaries: a person's hidden files of any shape a temporary ever had,
// made hours before, and a page a pattern named so, stay as they were.
TEST_F(SavePathTest, APersonsHiddenFilesSurviveAScanRun) {
  fs::create_directories(SaveFolder());
  {
    AcquireHost host;
    ASSERT_TRUE(host.Create());
    UseDisc(host, 1, SaveFolder(), ".ipi<number:6>");
    ASSERT_TRUE(host.AcquireImages());
  }
  const std::string page = plat::test::ReadFileBytes(SaveFolder() + "/.ipi000001");
  const std::vector<std::string> persons = {".ipictures", ".ipi123456", ".~Qrv4000001-ABCDEF"};
  for (const std::string& name : persons) plat::test::WriteFileBytes(SaveFolder() + "/" + name, "mine: " + name);
  for (const std::string& name : SavedFiles()) plat::test::LeaveUntouchedFor(SaveFolder() + "/" + name, std::chrono::hours(2));

  AcquireHost host;
  ASSERT_TRUE(host.Create());
  UseDisc(host, 1, SaveFolder(), "page<number:2>.<ext>");
  ASSERT_TRUE(host.AcquireImages());
  EXPECT_EQ(SavedFiles(),
            (std::vector<std::string>{".ipi000001", ".ipi123456", ".ipictures", ".~Qrv4000001-ABCDEF", "page01.bmp"}));
  for (const std::string& name : persons) {
    EXPECT_EQ(plat::test::ReadFileBytes(SaveFolder() + "/" + name), "mine: " + name);
  }
  EXPECT_TRUE(plat::test::ReadFileBytes(SaveFolder() + "/.ipi000001") == page);
}

// A name that is taken gets "_2" (and on) before its extension; a name of
// the longest length, which has no room for it, is refused as too long
// (1001) and the page is not saved: never a name outside the pattern.
TEST_F(SavePathTest, ATakenNameGetsAVariantOfItsPatternOrIsRefused) {
  struct Case {
    const char* name;
    size_t text_bytes;      // the pattern's fixed text, before "<number:4>.<ext>"
    const char* second;     // what the second page with the same number is saved as; "" refused
  };
  const Case cases[] = {
      {"room for the variants", 242, "0001_2.bmp"},
      {"the longest name", 247, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SaveFolder());
    fs::create_directories(SaveFolder());
    const std::string text(c.text_bytes, 'n');
    for (int run = 1; run <= 2; ++run) {
      SCOPED_TRACE(run);
      AcquireHost host;
      ASSERT_TRUE(host.Create());
      UseDisc(host, 1, SaveFolder(), text + "<number:4>.<ext>");
      host.PutLong(kDispInitialNumber, 1);
      const bool is_refused = run == 2 && c.second[0] == '\0';
      EXPECT_EQ(host.AcquireImages(), !is_refused);
      const std::string saved = SaveFolder() + "/" + text + (run == 1 ? "0001.bmp" : c.second);
      if (is_refused) {
        EXPECT_EQ(host.GetErrorCode(), qrvErrInvalidParam);
        EXPECT_EQ(host.fired, (std::vector<Fired>{Acquired(1), Saved(1, "", false)}));
      } else {
        EXPECT_EQ(host.fired, (std::vector<Fired>{Acquired(1), Saved(1, saved)}));
      }
    }
    std::vector<std::string> expected = {text + "0001.bmp"};
    if (c.second[0] != '\0') expected.push_back(text + c.second);
    EXPECT_EQ(SavedFiles(), expected);
  }
}

// The disk fills while page 3 is written, and what stays of the run.
struct FullDiskCase {
  const char* name;
  bool is_multi_page;
  std::vector<std::string> kept;
};
const FullDiskCase kFullDiskCases[] = {
    {"a file a page", false, {"page01.bmp", "page02.bmp"}},
    {"multi-page TIFF", true, {"page01.tif"}},
};

// The disk fills while page 3 is written: 2130, pages 1 and 2 as they were
// saved, and no temporary file left, one file a page and one multi-page file.
TEST_F(SavePathTest, AFullDiskEndsTheRunWithDiskFullAndKeepsTheEarlierPages) {
  for (const FullDiskCase& c : kFullDiskCases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(SaveFolder());
    fs::create_directories(SaveFolder());
    AcquireHost host;
    ASSERT_TRUE(host.Create());
    UseDisc(host, 3, SaveFolder(), "page<number:2>.<ext>");
    if (c.is_multi_page) {
      host.PutLong(kDispMediaFormat, qrvFileTIFF);
      host.PutBool(kDispMultiPage, true);
    }
    host.on_acquire = [](const Fired& fired) {
      if (fired.data_no == 3) plat::testing::FailNthWrite(1);  // the next write meets a full disk
    };
    EXPECT_FALSE(host.AcquireImages());
    plat::testing::ResetFaults();
    EXPECT_EQ(host.GetErrorCode(), qrvErrDiskFull);
    ASSERT_EQ(host.fired.size(), 6u);
    EXPECT_EQ(host.fired[5], Saved(3, "", false));
    EXPECT_EQ(SavedFiles(), c.kept);
    for (const std::string& name : c.kept) {
      const std::string pages =
          plat::test::CommandOutput("identify-im6.q16 -format '%wx%h\\n' '" + SaveFolder() + "/" + name + "'");
      EXPECT_EQ(pages, c.is_multi_page ? "96x64\n96x64\n" : "96x64\n") << name;
    }
  }
}

// A small tmpfs mounted on `folder`, seen by this thread only: the thread
// takes a mount namespace of its own first, made private so nothing of it
// reaches the system's. "" when mounted, else why it could not be.
std::string MountSmallTmpfs(const std::string& folder, const char* size) {
  const auto failed = [](const char* what) { return std::string(what) + ": " + std::strerror(errno); };
  if (::unshare(CLONE_NEWNS) != 0) return failed("a mount namespace of the test's own (unshare)");
  if (::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0) return failed("making its mounts private");
  const std::string options = std::string("size=") + size + ",mode=0755";
  if (::mount("tmpfs", folder.c_str(), "tmpfs", 0, options.c_str()) != 0) return failed("mounting a tmpfs");
  return {};
}

// The same as the full disk above, on a real file system that fills: a
// 3 MB tmpfs takes two pages of 1.1 MB and not the third. The write of page
// 3 meets ENOSPC: 2130, the earlier pages byte for byte as they were saved,
// and no temporary file left.
TEST_F(SavePathTest, AFullTmpfsEndsTheRunWithDiskFullAndKeepsTheEarlierPages) {
  for (const FullDiskCase& c : kFullDiskCases) {
    SCOPED_TRACE(c.name);
    const std::string folder = WorkPath(std::string("tmpfs-") + (c.is_multi_page ? "multi" : "pages"));
    fs::create_directories(folder);
    if (const std::string why = MountSmallTmpfs(folder, "3m"); !why.empty()) {
      GTEST_SKIP() << "no tmpfs can be mounted here (" << why
                   << "); the fault switch of the test above still shows a full disk";
    }
    struct Unmount {
      std::string folder;
      ~Unmount() { ::umount2(folder.c_str(), MNT_DETACH); }
    } unmount{folder};
    AcquireHost host;
    ASSERT_TRUE(host.Create());
    UseDisc(host, 4, folder, "page<number:2>.<ext>");
    host.PutLong(kDispPcdDataSize, qrvPcdResBase);  // 768 x 512, 1.1 MB a page in 24 bits
    host.PutLong(kDispColorDepth, qrvColorRGB);
    if (c.is_multi_page) {
      host.PutLong(kDispMediaFormat, qrvFileTIFF);
      host.PutBool(kDispMultiPage, true);
    }
    // Each file as it stood when its page was reported saved.
    std::map<std::string, std::string> saved;
    host.on_save = [&](const Fired& fired) {
      if (fired.success) saved[fired.file_name] = plat::test::ReadFileBytes(fired.file_name);
    };
    EXPECT_FALSE(host.AcquireImages());
    EXPECT_EQ(host.GetErrorCode(), qrvErrDiskFull);
    ASSERT_EQ(host.fired.size(), 6u);
    EXPECT_EQ(host.fired[5], Saved(3, "", false));
    // Every name in the folder, hidden temporaries included.
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, c.kept);
    for (const std::string& name : c.kept) {
      const std::string path = folder + "/" + name;
      ASSERT_EQ(saved.count(path), 1u) << name;
      EXPECT_TRUE(plat::test::ReadFileBytes(path) == saved[path]) << name << " changed after it was saved";
      const std::string pages = plat::test::CommandOutput("identify-im6.q16 -format '%wx%h\\n' '" + path + "'");
      EXPECT_EQ(pages, c.is_multi_page ? "768x512\n768x512\n" : "768x512\n") << name;
    }
  }
}

}  // namespace
}  // namespace mirrask::test
