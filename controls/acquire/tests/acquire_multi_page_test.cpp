// Two writers of one multi-page TIFF: two host processes, and two controls
// of one host (the second run from the first's events), each append ten
// photo-disc pages to one book. The book then holds all twenty, each page as
// its writer's GetDIB showed it when the page was reported saved, as
// tiffinfo counts them and ImageMagick decodes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "acquire_host.h"
#include "acquire_test_support.h"
#include "plat/testing/child_process.h"

namespace mirrask::test {
namespace {

using namespace plat;
namespace fs = std::filesystem;
using plat::acquire::test::DecodePackedBitmap;
using plat::acquire::test::Picture;
using plat::acquire::test::ReadPnm;

constexpr int kPagesPerWriter = 10;

// A writer's run: `pages` pages of `disc` appended to "<folder>/book.tif",
// turned half round for the second writer so its pages differ.
void SetUpBookRun(AcquireHost& host, const std::string& disc, const std::string& folder, int writer, int pages) {
  host.PutLong(kDispInputSource, qrvSrcPhotoCD);
  host.PutString(kDispPcdPath, disc);
  host.PutLong(kDispPcdDataSize, qrvPcdResBaseOver64);
  host.PutString(kDispSaveDataPath, folder);
  host.PutString(kDispFileNameFormat, "book.<ext>");
  host.PutLong(kDispMediaFormat, qrvFileTIFF);
  host.PutBool(kDispMultiPage, true);
  host.PutLong(kDispAcquireCount, pages);
  host.PutLong(kDispRotation, writer == 0 ? qrvRotate0 : qrvRotate180);
}

// The pages a host reported saved: the page GetDIB gave inside AcquireNotify,
// kept once FileSaveNotify said TRUE.
class SavedPages {
 public:
  explicit SavedPages(AcquireHost& host) {
    host.on_acquire = [this, &host](const Fired&) {
      const HGLOBAL page = host.GetDIB();
      announced_ = DecodePackedBitmap(page);
      GlobalFree(page);
    };
    host.on_save = [this](const Fired& fired) {
      if (fired.success) saved.push_back(announced_);
    };
  }
  std::vector<Picture> saved;

 private:
  Picture announced_;
};

// Each page of the book as ImageMagick decodes it; tiffinfo must count as many.
std::vector<Picture> BookPages(const std::string& book, const std::string& scratch) {
  const std::string info = plat::test::CommandOutput("tiffinfo '" + book + "' 2>&1");
  int directories = 0;
  for (size_t at = info.find("TIFF Directory"); at != std::string::npos; at = info.find("TIFF Directory", at + 1)) {
    ++directories;
  }
  EXPECT_EQ(info.find("rror"), std::string::npos) << info;
  std::vector<Picture> pages;
  for (int i = 0; i < directories; ++i) {
    const std::string ppm = scratch + "/page" + std::to_string(i) + ".ppm";
    EXPECT_EQ(std::system(("convert-im6.q16 '" + book + "[" + std::to_string(i) + "]' '" + ppm + "'").c_str()), 0);
    pages.push_back(ReadPnm(ppm));
  }
  return pages;
}

// The book's pages split by writer (the first writer's are not turned, so
// they equal its first saved page) must be each writer's saved pages.
void ExpectBookOf(const std::vector<Picture>& book, const std::vector<Picture> (&saved)[2]) {
  ASSERT_EQ(saved[0].size(), static_cast<size_t>(kPagesPerWriter));
  ASSERT_EQ(saved[1].size(), static_cast<size_t>(kPagesPerWriter));
  ASSERT_FALSE(saved[0].front() == saved[1].front());
  EXPECT_EQ(book.size(), static_cast<size_t>(2 * kPagesPerWriter));
  std::vector<Picture> of_writer[2];
  for (const Picture& page : book) of_writer[page == saved[0].front() ? 0 : 1].push_back(page);
  EXPECT_EQ(of_writer[0], saved[0]);
  EXPECT_EQ(of_writer[1], saved[1]);
}

class MultiPageWriters : public AcquireTest {
 protected:
  static void SetUpTestSuite() {
    pack_ = MakePhotoDiscPack("pcd-book");
    ASSERT_FALSE(pack_.empty());
  }
  std::string Disc() {
    const std::string disc = WorkPath("disc");
    FillDisc(pack_, disc, kPagesPerWriter);
    return disc;
  }
  static std::string pack_;
};
std::string MultiPageWriters::pack_;

TEST_F(MultiPageWriters, TwoControlsOfOneHostTakeTurnsInOneBook) {
  const std::string disc = Disc();
  AcquireHost first;
  AcquireHost second;
  ASSERT_TRUE(first.Create());
  ASSERT_TRUE(second.Create());
  SetUpBookRun(first, disc, SaveFolder(), 0, kPagesPerWriter);
  SetUpBookRun(second, disc, SaveFolder(), 1, 1);
  SavedPages first_saved(first);
  SavedPages second_saved(second);
  // After each page of the first control, the second appends one of its own.
  const auto record_first = first.on_save;
  first.on_save = [&](const Fired& fired) {
    record_first(fired);
    second.PutLong(kDispAcquireStartNo, fired.data_no);
    EXPECT_TRUE(second.AcquireImages());
  };
  EXPECT_TRUE(first.AcquireImages());
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"book.tif"});
  fs::create_directories(WorkPath("pages"));
  ExpectBookOf(BookPages(SaveFolder() + "/book.tif", WorkPath("pages")), {first_saved.saved, second_saved.saved});
}

// "<folder>|<disc>|<writer>": the writer's run into the book, once the file
// "<folder>.go" exists; each page it reported saved is written as
// "<folder>.<writer>.<n>.ppm".
PLAT_TEST_CHILD_ROLE(book_host) {
  const size_t first_bar = argument.find('|');
  const size_t second_bar = argument.find('|', first_bar + 1);
  const std::string folder = argument.substr(0, first_bar);
  const std::string disc = argument.substr(first_bar + 1, second_bar - first_bar - 1);
  const int writer = std::stoi(argument.substr(second_bar + 1));
  plat::test::UseHeadless();
  AcquireHost host;
  if (!host.Create()) return 2;
  SetUpBookRun(host, disc, folder, writer, kPagesPerWriter);
  SavedPages saved(host);
  plat::test::SignalReady();
  while (!fs::exists(folder + ".go")) std::this_thread::yield();
  if (!host.AcquireImages()) return 3;
  for (size_t n = 0; n < saved.saved.size(); ++n) {
    const Picture& page = saved.saved[n];
    std::string ppm = "P6\n" + std::to_string(page.width) + " " + std::to_string(page.height) + "\n255\n";
    for (const uint32_t pixel : page.pixels) {
      ppm += static_cast<char>(pixel >> 16 & 0xFF);
      ppm += static_cast<char>(pixel >> 8 & 0xFF);
      ppm += static_cast<char>(pixel & 0xFF);
    }
    plat::test::WriteFileBytes(folder + "." + std::to_string(writer) + "." + std::to_string(n) + ".ppm", ppm);
  }
  return 0;
}

TEST_F(MultiPageWriters, TwoHostProcessesTakeTurnsInOneBook) {
  const std::string disc = Disc();
  plat::test::ChildProcess hosts[2];
  for (int w = 0; w < 2; ++w) {
    ASSERT_TRUE(hosts[w].Start("book_host", SaveFolder() + "|" + disc + "|" + std::to_string(w)));
    ASSERT_TRUE(hosts[w].WaitReady());
  }
  plat::test::WriteFileBytes(SaveFolder() + ".go", "");
  for (plat::test::ChildProcess& host : hosts) EXPECT_EQ(host.Wait(), 0);
  std::vector<Picture> saved[2];
  for (int w = 0; w < 2; ++w) {
    for (int n = 0; fs::exists(SaveFolder() + "." + std::to_string(w) + "." + std::to_string(n) + ".ppm"); ++n) {
      saved[w].push_back(ReadPnm(SaveFolder() + "." + std::to_string(w) + "." + std::to_string(n) + ".ppm"));
    }
  }
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"book.tif"});
  fs::create_directories(WorkPath("pages"));
  ExpectBookOf(BookPages(SaveFolder() + "/book.tif", WorkPath("pages")), saved);
}

}  // namespace
}  // namespace mirrask::test
