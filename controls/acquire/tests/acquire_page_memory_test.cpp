// What a scanning run allocates for its pages, measured process-wide by the
// harness's allocation recorder: after the first page (the first append, for
// a multi-page file) the control's post-processing and the library's write
// take no fresh page-sized block, whatever the job; a page beyond the limits
// is refused without one.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "acquire_host.h"
#include "acquire_test_support.h"
#include "plat/allocation_sizes.h"
#include "plat/kept_blocks.h"

namespace mirrask::test {
namespace {

using namespace plat;

class PageMemoryTest : public AcquireTest {
 protected:
  void SetUp() override {
    AcquireTest::SetUp();
    plat::acquire::test::UseSaneConfig({"test-picture \"Color pattern\""});
  }
};

// A4 at 150 dpi: 1240 x 1754 pixels, 6.5 MB a page in colour, 2.2 MB in grey,
// so every page-sized buffer is far above the recorder's threshold.
TEST_F(PageMemoryTest, PagesAfterTheFirstTakeNoFreshPageSizedBlock) {
  struct Job {
    const char* name;
    int16_t format;
    int16_t compression;
    int16_t depth;
    int16_t rotation;
    int32_t width;   // 0: as scanned
    int32_t height;  // with width: a box with filled bands
    bool is_multi_page;
  };
  const Job jobs[] = {
      {"colour to JPEG", qrvFileJPEG, qrvCompNone, qrvColorRGB, qrvRotate0, 0, 0, false},
      {"grey to JPEG", qrvFileJPEG, qrvCompNone, qrvColorGrayscale, qrvRotate0, 0, 0, false},
      {"line art to G4", qrvFileTIFF, qrvCompMMR, qrvColorBitmap, qrvRotate0, 0, 0, false},
      {"line art to one G4 file", qrvFileTIFF, qrvCompMMR, qrvColorBitmap, qrvRotate0, 0, 0, true},
      {"colour to one PackBits file", qrvFileTIFF, qrvCompPackbits, qrvColorRGB, qrvRotate0, 0, 0, true},
      {"colour as scanned to G4", qrvFileTIFF, qrvCompMMR, qrvColorDefault, qrvRotate0, 0, 0, false},
      {"colour turned to JPEG", qrvFileJPEG, qrvCompNone, qrvColorRGB, qrvRotate90, 0, 0, false},
      {"colour resized to JPEG", qrvFileJPEG, qrvCompNone, qrvColorRGB, qrvRotate0, 600, 0, false},
      {"colour boxed to JPEG", qrvFileJPEG, qrvCompNone, qrvColorRGB, qrvRotate0, 600, 600, false},
      {"colour to run-length BMP", qrvFileBMP, qrvCompRLE, qrvColorDefault, qrvRotate0, 0, 0, false},
      {"colour to 16 colours", qrvFileBMP, qrvCompNone, qrvColor16, qrvRotate0, 0, 0, false},
      {"colour to PCX", qrvFilePCX, qrvCompNone, qrvColorRGB, qrvRotate0, 0, 0, false},
      {"colour to PNG", qrvFilePNG, qrvCompNone, qrvColorRGB, qrvRotate0, 0, 0, false},
  };
  constexpr int kPages = 4;
  for (const Job& job : jobs) {
    SCOPED_TRACE(job.name);
    AcquireHost host;
    ASSERT_TRUE(host.Create());
    host.PutBool(kDispShowUI, false);
    host.PutBool(kDispTwainAutoFeeder, true);
    host.PutLong(kDispAcquireCount, kPages);
    host.PutString(kDispSaveDataPath, SaveFolder());
    host.PutString(kDispFileNameFormat, std::string(job.name) + "<number>.<ext>");
    host.PutLong(kDispMediaFormat, job.format);
    host.PutLong(kDispCompression, job.compression);
    host.PutLong(kDispColorDepth, job.depth);
    host.PutLong(kDispRotation, job.rotation);
    host.PutLong(kDispImageWidth, job.width);
    host.PutLong(kDispImageHeight, job.height);
    host.PutBool(kDispMultiPage, job.is_multi_page);
    host.PutShort(kDispTwainResolution, 150);
    host.PutLong(kDispTwainPaperSize, qrvSizePortA4);
    // Large blocks counted by the end of each page's save.
    std::vector<int64_t> large_blocks;
    host.on_save = [&](const Fired& fired) {
      EXPECT_TRUE(fired.success);
      large_blocks.push_back(plat::testing::RecordedAllocations().large_count);
    };
    plat::testing::StartRecordingAllocations(kKeptBlockMinBytes);
    const bool result = host.AcquireImages();
    plat::testing::StopRecordingAllocations();
    EXPECT_TRUE(result);
    EXPECT_EQ(host.GetErrorCode(), 0);
    ASSERT_EQ(large_blocks.size(), size_t{kPages});
    // A multi-page file is created by the first page and appended to from
    // the second on: its steady state starts there.
    const size_t steady = job.is_multi_page ? 1 : 0;
    for (size_t page = steady + 1; page < large_blocks.size(); ++page) {
      EXPECT_EQ(large_blocks[page], large_blocks[steady]) << "page " << page + 1 << " took a fresh block";
    }
  }
  EXPECT_EQ(SavedFiles().size(), size_t{11 * kPages + 2});
}

// An A3 page at 1200 dpi in colour (14032 x 19843 pixels, 835 MB) is beyond
// the pixel limit: the run is refused from the page's parameters with "out of
// memory", before a byte of it is read or a block for it is made.
TEST_F(PageMemoryTest, AnA3PageAt1200DpiInColourIsRefusedWithoutAPageSizedBlock) {
  plat::acquire::test::UseSaneConfig({"test-picture \"Color pattern\"", "resolution_max 1200.0"});
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  host.PutBool(kDispShowUI, false);
  host.PutString(kDispSaveDataPath, SaveFolder());
  host.PutString(kDispFileNameFormat, "a3<number>.<ext>");
  host.PutLong(kDispMediaFormat, qrvFileJPEG);
  host.PutLong(kDispColorDepth, qrvColorRGB);
  host.PutShort(kDispTwainResolution, 1200);
  host.PutLong(kDispTwainPaperSize, qrvSizePortA3);
  constexpr size_t kMaxBlockBytes = size_t{64} << 20;
  const auto started = std::chrono::steady_clock::now();
  plat::testing::StartRecordingAllocations(kMaxBlockBytes);
  const bool result = host.AcquireImages();
  const plat::testing::AllocationSizes sizes = plat::testing::StopRecordingAllocations();
  const auto elapsed = std::chrono::steady_clock::now() - started;
  EXPECT_FALSE(result);
  EXPECT_EQ(host.GetErrorCode(), qrvErrOutofMemory);
  EXPECT_EQ(host.fired, std::vector<Fired>{Acquired(1, qrvAcquireAbort)});
  EXPECT_TRUE(SavedFiles().empty());
  EXPECT_LT(sizes.largest_bytes, kMaxBlockBytes);
  EXPECT_EQ(sizes.large_count, 0);
  // Reported, never asserted: how long the refusal took.
  RecordProperty("refusal_ms", static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count()));
  RecordProperty("largest_block_bytes", static_cast<int>(sizes.largest_bytes));
}

}  // namespace
}  // namespace mirrask::test
