// A scanning host killed while it writes a page: a second process runs the
// control against SANE's test device, stops at a chosen step of a page's
// write (a write, a flush, the rename of the finished file, the naming of the
// page) and is ended there by SIGKILL or SIGTERM. Every name a person sees
// then holds a whole page that ImageMagick (and for TIFF tiffinfo) reads;
// SIGTERM leaves nothing hidden either. A next run in the same folder, once
// what the killed one left has lain there an hour, removes it and names its
// pages as it would have.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "acquire_host.h"
#include "acquire_test_support.h"
#include "output_name.h"
#include "plat/fault_injection.h"
#include "plat/testing/child_process.h"

namespace mirrask::test {
namespace {

using namespace plat;
using plat::acquire::test::UseSaneConfig;
using plat::testing::Step;

constexpr char kColorPattern[] = "test-picture \"Color pattern\"";
constexpr int32_t kPages = 3;

// What a run saves.
struct SaveKind {
  const char* name;
  int32_t media_format;
  int32_t compression;
  int32_t depth;
  bool is_book;  // every page appended to one multi-page TIFF
  const char* extension;
};
const SaveKind kKinds[] = {
    {"colour JPEG", qrvFileJPEG, qrvCompNone, qrvColorRGB, false, "jpg"},
    {"G4 TIFF", qrvFileTIFF, qrvCompMMR, qrvColorBitmap, false, "tif"},
    {"G4 multi-page TIFF", qrvFileTIFF, qrvCompMMR, qrvColorBitmap, true, "tif"},
};

// A feeder run of three small pages into `folder`, named scan001.<ext> on.
void SetUpRun(AcquireHost& host, const std::string& folder, const SaveKind& kind) {
  host.PutBool(kDispShowUI, false);
  host.PutBool(kDispTwainAutoFeeder, true);
  host.PutLong(kDispTwainPaperSize, qrvSizeUserDefined);
  host.PutLong(kDispSrcRectUnit, qrvUnitPixel);
  host.PutFloat(kDispSrcWidth, 90);
  host.PutFloat(kDispSrcHeight, 60);
  host.PutString(kDispSaveDataPath, folder);
  host.PutString(kDispFileNameFormat, "scan<number:3>.<ext>");
  host.PutLong(kDispInitialNumber, 1);
  host.PutLong(kDispMediaFormat, kind.media_format);
  host.PutLong(kDispCompression, kind.compression);
  host.PutLong(kDispColorDepth, kind.depth);
  host.PutBool(kDispMultiPage, kind.is_book);
  host.PutLong(kDispAcquireCount, kPages);
}

void StopHere() {
  plat::test::SignalReady();
  for (;;) ::pause();
}

// "<folder>|<kind>|<step>|<n>": the run, stopped at the nth step of its kind.
PLAT_TEST_CHILD_ROLE(scanning_host) {
  std::vector<std::string> parts;
  for (size_t start = 0;;) {
    const size_t bar = argument.find('|', start);
    parts.push_back(argument.substr(start, bar - start));
    if (bar == std::string::npos) break;
    start = bar + 1;
  }
  plat::test::UseHeadless();
  AcquireHost host;
  if (parts.size() != 4 || !host.Create()) return 2;
  SetUpRun(host, parts[0], kKinds[std::stoi(parts[1])]);
  plat::testing::AtNthStep(static_cast<Step>(std::stoi(parts[2])), std::stoi(parts[3]), StopHere);
  (void)host.AcquireImages();
  return 3;  // the step was never reached
}

class KilledRunTest : public AcquireTest {
 protected:
  void SetUp() override {
    AcquireTest::SetUp();
    UseSaneConfig({kColorPattern});
  }
};

TEST_F(KilledRunTest, AKilledHostLeavesOnlyWholePagesAndTheNextRunCleansUp) {
  struct Point {
    Step step;
    int n;
  };
  // Steps of the first and the second page: for one file a page, the
  // library's write and flush of its temporary, its rename and the naming of
  // the page; for the book, its making and the second page's append (its
  // bytes, their flush, the link and the last flush).
  const Point single[] = {{Step::kWrite, 1}, {Step::kFlush, 1}, {Step::kRename, 1}, {Step::kLink, 1},
                          {Step::kWrite, 2}, {Step::kFlush, 2}, {Step::kLink, 2}};
  const Point book[] = {{Step::kWrite, 1}, {Step::kFlush, 1}, {Step::kRename, 1},
                        {Step::kWrite, 2}, {Step::kFlush, 2}, {Step::kWrite, 3}, {Step::kFlush, 3}};
  int case_number = 0;
  for (size_t k = 0; k < std::size(kKinds); ++k) {
    const SaveKind& kind = kKinds[k];
    for (const Point& point : kind.is_book ? std::span<const Point>(book) : std::span<const Point>(single)) {
      for (const int signal_number : {SIGKILL, SIGTERM}) {
        SCOPED_TRACE(::testing::Message() << kind.name << ", step " << static_cast<int>(point.step) << " #" << point.n
                                        << (signal_number == SIGKILL ? ", SIGKILL" : ", SIGTERM"));
        const std::string folder = WorkPath("run" + std::to_string(++case_number));
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
        plat::test::ChildProcess child;
        ASSERT_TRUE(child.Start("scanning_host", folder + "|" + std::to_string(k) + "|" +
                                                     std::to_string(static_cast<int>(point.step)) + "|" +
                                                     std::to_string(point.n)));
        ASSERT_TRUE(child.WaitReady()) << "the step was never reached";
        EXPECT_EQ(child.Signal(signal_number), 128 + signal_number);

        // Every visible name holds whole pages; only hidden temporaries of
        // the writers may be left, and none after SIGTERM.
        std::set<std::string> pages_left;
        int book_pages = 0;
        for (const std::string& name : plat::test::ListFolder(folder)) {
          if (name.front() == '.') {
            EXPECT_EQ(signal_number, SIGKILL) << "left after SIGTERM: " << name;
            EXPECT_TRUE(IsReservedForTemporaries(name, kStagedPagePrefix)) << name;
            // Left alone for an hour before the sweep may take it.
            plat::test::LeaveUntouchedFor(folder + "/" + name, std::chrono::hours(2));
            continue;
          }
          const int pages = ReadablePages(folder + "/" + name);
          EXPECT_GE(pages, 1) << name << " is not a whole page";
          if (kind.is_book) book_pages = pages;
          pages_left.insert(name);
        }

        // The next run: nothing hidden left, and the names it would have
        // given in a folder of only the earlier whole pages.
        AcquireHost next;
        ASSERT_TRUE(next.Create());
        SetUpRun(next, folder, kind);
        EXPECT_TRUE(next.AcquireImages());
        std::vector<std::string> expected_names;
        for (int page = 1; page <= kPages; ++page) {
          char name[32];
          std::snprintf(name, sizeof name, "scan%03d.%s", kind.is_book ? 1 : page, kind.extension);
          std::string wanted = name;
          if (!kind.is_book && pages_left.count(wanted) != 0) {
            wanted.insert(wanted.size() - 4, "_2");
          }
          expected_names.push_back(folder + "/" + wanted);
        }
        std::vector<std::string> saved_names;
        for (const Fired& fired : next.fired) {
          if (fired.id == kEventFileSaveNotify) {
            EXPECT_TRUE(fired.success);
            saved_names.push_back(fired.file_name);
          }
        }
        EXPECT_EQ(saved_names, expected_names);
        for (const std::string& name : plat::test::ListFolder(folder)) {
          EXPECT_NE(name.front(), '.') << "left after the next run: " << name;
          EXPECT_GE(ReadablePages(folder + "/" + name), 1) << name;
        }
        if (kind.is_book) {
          EXPECT_EQ(ReadablePages(folder + "/scan001.tif"), book_pages + kPages);
        }
      }
    }
  }
}

}  // namespace
}  // namespace mirrask::test
