// The auto-acquire control against SANE's test device, driven as the
// scanning program drives it: properties put by dispatch id with the
// program's automation types, AcquireImages invoked, both events received.
// Every file written is read back by an independent tool (file, tiffinfo,
// ImageMagick).
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "acquire_host.h"
#include "acquire_test_support.h"
#include "plat/packed_dib.h"
#include "plat/user.h"

namespace mirrask::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace acquire_sane_test_cases {
namespace {

using namespace plat;
namespace fs = std::filesystem;
using plat::acquire::test::SaneShim;
using plat::acquire::test::UseSaneConfig;
using plat::test::ModalContext;
using plat::test::SetModalResponder;

constexpr char kColorPattern[] = "test-picture \"Color pattern\"";

using plat::test::CommandOutput;

// What the independent tools say of a written file.
struct FileFacts {
  std::string format;       // "BMP", "TIFF", "JPEG", "PCX", "PNG"
  int width = 0;
  int height = 0;
  int bits_per_pixel = 0;
  std::string compression;  // as the tool names it; "" for none
  int x_dpi = 0;
  int y_dpi = 0;
  int pages = 0;
  bool interlaced = false;
};

int Number(const std::smatch& m, int i) { return std::stoi(m[i].str()); }

FileFacts Inspect(const std::string& path) {
  FileFacts f;
  const std::string what = CommandOutput("file -b '" + path + "'");
  std::smatch m;
  if (what.rfind("TIFF", 0) == 0) {
    f.format = "TIFF";
    const std::string info = CommandOutput("tiffinfo -D '" + path + "' 2>&1");
    for (auto it = info.find("TIFF Directory at offset"); it != std::string::npos;
         it = info.find("TIFF Directory at offset", it + 1)) {
      ++f.pages;
    }
    if (std::regex_search(info, m, std::regex("Image Width: (\\d+) Image Length: (\\d+)"))) {
      f.width = Number(m, 1);
      f.height = Number(m, 2);
    }
    int bits = 0;
    int samples = 1;
    if (std::regex_search(info, m, std::regex("Bits/Sample: (\\d+)"))) bits = Number(m, 1);
    if (std::regex_search(info, m, std::regex("Samples/Pixel: (\\d+)"))) samples = Number(m, 1);
    f.bits_per_pixel = bits * samples;
    if (std::regex_search(info, m, std::regex("Compression Scheme: ([^\\n]+)"))) {
      f.compression = m[1].str() == "None" ? "" : m[1].str();
    }
    if (std::regex_search(info, m, std::regex("Resolution: (\\d+), (\\d+) pixels/inch"))) {
      f.x_dpi = Number(m, 1);
      f.y_dpi = Number(m, 2);
    }
  } else if (what.rfind("PC bitmap", 0) == 0) {
    f.format = "BMP";
    if (std::regex_search(what, m, std::regex("(\\d+) x (\\d+) x (\\d+)"))) {
      f.width = Number(m, 1);
      f.height = Number(m, 2);
      f.bits_per_pixel = Number(m, 3);
    }
    if (std::regex_search(what, m, std::regex(", (\\d) compression"))) f.compression = "RLE" + m[1].str();
    if (std::regex_search(what, m, std::regex("resolution (\\d+) x (\\d+) px/m"))) {
      f.x_dpi = static_cast<int>(std::lround(Number(m, 1) * 0.0254));
      f.y_dpi = static_cast<int>(std::lround(Number(m, 2) * 0.0254));
    }
  } else if (what.rfind("PCX", 0) == 0) {
    f.format = "PCX";
    if (std::regex_search(what, m, std::regex("\\[0, 0\\] - \\[(\\d+), (\\d+)\\]"))) {
      f.width = Number(m, 1) + 1;
      f.height = Number(m, 2) + 1;
    }
    if (std::regex_search(what, m, std::regex("(\\d+) planes each of (\\d+)-bit"))) {
      f.bits_per_pixel = Number(m, 1) * Number(m, 2);
    } else if (std::regex_search(what, m, std::regex("(\\d+)-bit"))) {
      f.bits_per_pixel = Number(m, 1);
    }
    if (std::regex_search(what, m, std::regex("(\\d+) x (\\d+) dpi"))) {
      f.x_dpi = Number(m, 1);
      f.y_dpi = Number(m, 2);
    }
  } else if (what.rfind("PNG", 0) == 0) {
    f.format = "PNG";
    if (std::regex_search(what, m, std::regex("(\\d+) x (\\d+), (\\d+)-bit(/color)? (\\w+)"))) {
      f.width = Number(m, 1);
      f.height = Number(m, 2);
      f.bits_per_pixel = Number(m, 3) * (m[5].str() == "RGB" ? 3 : m[5].str() == "RGBA" ? 4 : 1);
    }
    f.interlaced = what.find(", interlaced") != std::string::npos;
  } else if (what.rfind("JPEG", 0) == 0) {
    f.format = "JPEG";
    if (std::regex_search(what, m, std::regex("(\\d+)x(\\d+), components (\\d)"))) {
      f.width = Number(m, 1);
      f.height = Number(m, 2);
      f.bits_per_pixel = 8 * Number(m, 3);
    }
    f.interlaced = what.find("progressive") != std::string::npos;
  }
  return f;
}

// One item of the program's save-format list.
// One save format of the program and, for each depth of kDepths, the bits
// per pixel of the file written from the device's 8-bit grey page, or
// kRefused: the control's table of allowed pairs and its choice of depth for
// "as the page", written out.
constexpr int kRefused = -1;
struct SaveItem {
  const char* name;
  int32_t media_format;
  int32_t compression;
  int32_t interlaced;  // 0: not set
  const char* extension;
  const char* tool_format;
  const char* tool_compression;  // for 8-bit pages where it depends on depth
  int bits[6];
};

// Depths 0 (as the page), 1, 4, 8, 9 (grey) and 12 (full colour).
const int16_t kDepths[] = {0, 1, 4, 8, 9, 12};
const SaveItem kSaveItems[] = {
    {"BMP", 101, 1, 0, "bmp", "BMP", "", {8, 1, 4, 8, 8, 24}},
    {"BMP-RLE", 101, 101, 0, "bmp", "BMP", "RLE", {8, kRefused, 4, 8, 8, kRefused}},
    {"TIFF", 102, 1, 0, "tif", "TIFF", "", {8, 1, 4, 8, 8, 24}},
    {"TIFF-PackBits", 102, 202, 0, "tif", "TIFF", "PackBits", {8, 1, 4, 8, 8, 24}},
    {"TIFF-Huffman", 102, 203, 0, "tif", "TIFF", "CCITT RLE", {1, 1, kRefused, kRefused, kRefused, kRefused}},
    {"TIFF-MH", 102, 204, 0, "tif", "TIFF", "CCITT Group 3", {1, 1, kRefused, kRefused, kRefused, kRefused}},
    {"TIFF-MR", 102, 205, 0, "tif", "TIFF", "CCITT Group 3", {1, 1, kRefused, kRefused, kRefused, kRefused}},
    {"TIFF-MMR", 102, 206, 0, "tif", "TIFF", "CCITT Group 4", {1, 1, kRefused, kRefused, kRefused, kRefused}},
    {"JPEG", 103, 1, 1, "jpg", "JPEG", "", {24, kRefused, kRefused, kRefused, 8, 24}},
    {"JPEG-progressive", 103, 1, 2, "jpg", "JPEG", "", {24, kRefused, kRefused, kRefused, 8, 24}},
    {"PCX", 104, 1, 0, "pcx", "PCX", "", {8, 1, kRefused, 8, 8, 24}},
    {"PNG", 106, 1, 1, "png", "PNG", "", {8, 1, 4, 8, 8, 24}},
    {"PNG-interlaced", 106, 1, 2, "png", "PNG", "", {8, 1, 4, 8, 8, 24}},
};

// Records the size of every announced page, read from a copy the host
// takes with GetDIB inside AcquireNotify (and frees again).
void RecordPageSizes(AcquireHost& host, std::vector<SIZE>& sizes) {
  host.on_acquire = [&host, &sizes](const Fired&) {
    const HGLOBAL copy = host.GetDIB();
    const auto view = ValidatePackedDib(copy);
    sizes.push_back(view ? SIZE{view->width, view->height} : SIZE{0, 0});
    GlobalFree(copy);
  };
}

class SaneAcquireTest : public AcquireTest {
 protected:
  void SetUp() override {
    AcquireTest::SetUp();
    UseSaneConfig({kColorPattern});
  }
  void TearDown() override {
    SetModalResponder(nullptr);
    AcquireTest::TearDown();
  }

  // The program's scan action: the 13 properties in the order its main
  // window sets them, for the test device.
  static void SetAsTheProgram(AcquireHost& host, const std::string& folder, bool feeder, int16_t paper_size,
                              const std::string& pattern, int32_t initial_number, const SaveItem& item,
                              int16_t quality, int32_t depth, int16_t dpi, int32_t rotation) {
    host.PutBool(kDispShowUI, false);
    host.PutBool(kDispTwainAutoFeeder, feeder);
    host.PutShort(kDispTwainResolution, 0);
    host.PutLong(kDispTwainPaperSize, paper_size);
    host.PutString(kDispSaveDataPath, folder);
    host.PutString(kDispFileNameFormat, pattern);
    if (initial_number >= 0) host.PutLong(kDispInitialNumber, initial_number);
    host.PutLong(kDispMediaFormat, item.media_format);
    host.PutLong(kDispCompression, item.compression);
    if (item.interlaced != 0) host.PutLong(kDispInterlacedImage, item.interlaced);
    host.PutShort(kDispQuality, quality);
    host.PutLong(kDispColorDepth, depth);
    host.PutShort(kDispXResolution, 0);
    host.PutShort(kDispYResolution, 0);
    host.PutShort(kDispXResolution, dpi);
    host.PutShort(kDispYResolution, dpi);
    host.PutLong(kDispRotation, rotation);
  }
  // A small area of the device, in pixels.
  static void UseArea(AcquireHost& host, float width_px, float height_px) {
    host.PutLong(kDispTwainPaperSize, qrvSizeUserDefined);
    host.PutLong(kDispSrcRectUnit, qrvUnitPixel);
    host.PutFloat(kDispSrcWidth, width_px);
    host.PutFloat(kDispSrcHeight, height_px);
  }
};

TEST_F(SaneAcquireTest, FeederRunOfTheProgramWritesTenFilesWithEventsInOrder) {
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  SetAsTheProgram(host, SaveFolder(), true, qrvSizePortPostcard, "ScanImage<number:4>.<ext>", 1, kSaveItems[2], 4,
                  qrvColorRGB, 200, qrvRotate0);
  std::vector<SIZE> sizes;
  RecordPageSizes(host, sizes);
  EXPECT_TRUE(host.AcquireImages());
  EXPECT_EQ(host.GetErrorCode(), 0);
  std::vector<Fired> expected;
  std::vector<std::string> names;
  for (int page = 1; page <= 10; ++page) {
    char name[32];
    std::snprintf(name, sizeof name, "ScanImage%04d.tif", page);
    names.push_back(name);
    expected.push_back(Acquired(page));
    expected.push_back(Saved(page, SaveFolder() + "/" + name));
  }
  EXPECT_EQ(host.fired, expected);
  EXPECT_EQ(SavedFiles(), names);
  EXPECT_EQ(host.Get(kDispAcquiredCount), Variant(int32_t{10}));
  // Postcards (100 x 148 mm) at the device's 50 dpi, full colour, 200 dpi
  // written.
  ASSERT_EQ(sizes.size(), 10u);
  EXPECT_NEAR(sizes[9].cx, 197, 1);
  EXPECT_NEAR(sizes[9].cy, 291, 1);
  const FileFacts facts = Inspect(SaveFolder() + "/ScanImage0010.tif");
  EXPECT_EQ(facts.format, "TIFF");
  EXPECT_EQ(facts.bits_per_pixel, 24);
  EXPECT_EQ(facts.width, sizes[9].cx);
  EXPECT_EQ(facts.height, sizes[9].cy);
  EXPECT_EQ(facts.x_dpi, 200);
  EXPECT_EQ(facts.pages, 1);
}

TEST_F(SaneAcquireTest, EverySaveFormatOfTheProgramAtEveryDepthIsWrittenOrRefused) {
  for (const SaveItem& item : kSaveItems) {
    for (size_t d = 0; d < std::size(kDepths); ++d) {
      const int16_t depth = kDepths[d];
      const int bits = item.bits[d];
      SCOPED_TRACE(::testing::Message() << item.name << " at depth " << depth);
      const std::string folder = WorkPath(std::string("t_") + item.name + "_" + std::to_string(depth));
      fs::create_directories(folder);
      AcquireHost host;
      ASSERT_TRUE(host.Create());
      SetAsTheProgram(host, folder, false, qrvSizeDefault, "page.<ext>", -1, item, 6, depth, 200, qrvRotate0);
      UseArea(host, 40, 30);
      std::vector<SIZE> sizes;
      RecordPageSizes(host, sizes);
      const bool result = host.AcquireImages();
      if (bits == kRefused) {
        EXPECT_FALSE(result);
        EXPECT_EQ(host.GetErrorCode(), qrvErrInvalidSaveFormat);
        EXPECT_TRUE(plat::test::ListFolder(folder).empty());
        EXPECT_TRUE(host.fired.empty());
        continue;
      }
      EXPECT_TRUE(result);
      EXPECT_EQ(host.GetErrorCode(), 0);
      const std::string name = std::string("page.") + item.extension;
      ASSERT_EQ(plat::test::ListFolder(folder), std::vector<std::string>{name});
      const FileFacts f = Inspect(folder + "/" + name);
      EXPECT_EQ(f.format, item.tool_format);
      ASSERT_EQ(sizes.size(), 1u);
      EXPECT_EQ(f.width, sizes[0].cx);
      EXPECT_EQ(f.height, sizes[0].cy);
      EXPECT_EQ(f.bits_per_pixel, bits);
      std::string compression = item.tool_compression;
      if (compression == "RLE") compression = bits == 4 ? "RLE2" : "RLE1";
      EXPECT_EQ(f.compression, compression);
      if (item.media_format != qrvFileJPEG && item.media_format != qrvFilePNG) {
        EXPECT_EQ(f.x_dpi, 200);
        EXPECT_EQ(f.y_dpi, 200);
      }
      if (item.media_format == qrvFilePNG) {
        EXPECT_EQ(f.interlaced, item.interlaced == qrvInterlaced);
      }
      if (item.media_format == qrvFileJPEG) {
        EXPECT_FALSE(f.interlaced);
      }
      // ImageMagick reads every file back as well.
      EXPECT_EQ(std::system(("convert-im6.q16 '" + folder + "/" + name + "' null: 2>/dev/null").c_str()), 0);
    }
  }
}

TEST_F(SaneAcquireTest, MultiPageTiffKeepsThreePagesInOneFile) {
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  SetAsTheProgram(host, SaveFolder(), true, qrvSizeDefault, "book<number:3>.<ext>", 1, kSaveItems[3], 4,
                  qrvColorGrayscale, 200, qrvRotate0);
  UseArea(host, 40, 30);
  host.PutLong(kDispAcquireCount, 3);
  host.PutBool(kDispMultiPage, true);
  EXPECT_TRUE(host.AcquireImages());
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"book001.tif"});
  const std::vector<Fired> expected = {Acquired(1), Saved(1, SaveFolder() + "/book001.tif"),
                                       Acquired(2), Saved(2, SaveFolder() + "/book001.tif"),
                                       Acquired(3), Saved(3, SaveFolder() + "/book001.tif")};
  EXPECT_EQ(host.fired, expected);
  EXPECT_EQ(Inspect(SaveFolder() + "/book001.tif").pages, 3);
  // BMP with MultiPage writes one file per page.
  host.fired.clear();
  host.PutLong(kDispMediaFormat, qrvFileBMP);
  host.PutLong(kDispCompression, qrvCompNone);
  EXPECT_TRUE(host.AcquireImages());
  EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"book001.bmp", "book001.tif", "book002.bmp", "book003.bmp"}));
}

TEST_F(SaneAcquireTest, AspectRatioBoxGetsRedSideBandsAndTurnsSwapTheSize) {
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  SetAsTheProgram(host, SaveFolder(), false, qrvSizeDefault, "box.<ext>", -1, kSaveItems[0], 4, qrvColorRGB, 0,
                  qrvRotate0);
  UseArea(host, 40, 40);
  host.PutLong(kDispImageWidth, 200);
  host.PutLong(kDispImageHeight, 100);
  host.PutBool(kDispAspectRatio, true);
  host.PutLong(kDispFillingColor, 0x0000FF);  // red as an automation colour
  EXPECT_TRUE(host.AcquireImages());
  const std::string ppm = WorkPath("box.ppm");
  ASSERT_EQ(std::system(("convert-im6.q16 '" + SaveFolder() + "/box.bmp' -depth 8 'ppm:" + ppm + "'").c_str()), 0);
  const auto picture = plat::acquire::test::ReadPnm(ppm);
  ASSERT_EQ(picture.width, 200);
  ASSERT_EQ(picture.height, 100);
  for (int y : {0, 50, 99}) {
    for (int x : {0, 25, 49, 150, 175, 199}) {
      EXPECT_EQ(picture.pixels[static_cast<size_t>(y) * 200 + x], 0xFF0000u) << x << "," << y;
    }
  }
  EXPECT_NE(picture.pixels[50 * 200 + 100], 0xFF0000u);

  // A quarter turn of a 40 x 30 page gives 30 x 40.
  host.PutLong(kDispImageWidth, 0);
  host.PutLong(kDispImageHeight, 0);
  host.PutString(kDispFileNameFormat, "turned.<ext>");
  host.PutLong(kDispRotation, qrvRotate90);
  UseArea(host, 40, 30);
  std::vector<SIZE> sizes;
  RecordPageSizes(host, sizes);
  EXPECT_TRUE(host.AcquireImages());
  ASSERT_EQ(sizes.size(), 1u);
  EXPECT_LT(sizes[0].cx, sizes[0].cy) << "the page is announced turned";
  const FileFacts f = Inspect(SaveFolder() + "/turned.bmp");
  EXPECT_EQ(f.width, sizes[0].cx);
  EXPECT_EQ(f.height, sizes[0].cy);
}

TEST_F(SaneAcquireTest, TimeStampNamesWithinOneSecondNeverOverwrite) {
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  SetAsTheProgram(host, SaveFolder(), true, qrvSizeDefault, "<year><month><day>_<hour><minute><second>.<ext>", -1,
                  kSaveItems[0], 4, qrvColorGrayscale, 0, qrvRotate0);
  UseArea(host, 20, 10);
  host.PutLong(kDispAcquireCount, 3);
  std::set<std::string> reported;
  for (int run = 0; run < 3; ++run) {
    host.fired.clear();
    EXPECT_TRUE(host.AcquireImages());
    for (const Fired& f : host.fired) {
      if (f.id == kEventFileSaveNotify) {
        EXPECT_TRUE(f.success);
        reported.insert(f.file_name);
      }
    }
  }
  EXPECT_EQ(reported.size(), 9u);
  EXPECT_EQ(SavedFiles().size(), 9u);
  // The names met: the clock stood within one second.
  EXPECT_EQ(std::count_if(reported.begin(), reported.end(),
                          [](const std::string& name) { return name.find("_2.bmp") != std::string::npos; }),
            1);
  for (const std::string& name : reported) EXPECT_TRUE(fs::exists(name)) << name;
}

TEST_F(SaneAcquireTest, NumberedNamesWrapWithoutReplacingAnEarlierScanOrFollowingALink) {
  const std::string old_file = SaveFolder() + "/ScanImage0000.tif";
  plat::test::WriteFileBytes(old_file, "an earlier scan");
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  SetAsTheProgram(host, SaveFolder(), true, qrvSizeDefault, "ScanImage<number:4>.<ext>", 9998, kSaveItems[2], 4,
                  qrvColorGrayscale, 0, qrvRotate0);
  UseArea(host, 20, 10);
  host.PutLong(kDispAcquireCount, 4);
  EXPECT_TRUE(host.AcquireImages());
  const std::vector<std::string> written = {"ScanImage9998.tif", "ScanImage9999.tif", "ScanImage0000_2.tif",
                                            "ScanImage0001.tif"};
  std::vector<std::string> reported;
  for (const Fired& f : host.fired) {
    if (f.id == kEventFileSaveNotify) reported.push_back(f.file_name);
  }
  ASSERT_EQ(reported.size(), 4u);
  for (size_t i = 0; i < 4; ++i) EXPECT_EQ(reported[i], SaveFolder() + "/" + written[i]);
  EXPECT_EQ(plat::test::ReadFileBytes(old_file), "an earlier scan");
  for (const std::string& name : written) EXPECT_EQ(Inspect(SaveFolder() + "/" + name).format, "TIFF") << name;

  // A dangling link named like the next output stays as it is.
  const std::string link = SaveFolder() + "/ScanImage0002.tif";
  ASSERT_EQ(::symlink("nowhere.tif", link.c_str()), 0);
  host.fired.clear();
  host.PutLong(kDispInitialNumber, 2);
  host.PutLong(kDispAcquireCount, 1);
  EXPECT_TRUE(host.AcquireImages());
  ASSERT_EQ(host.fired.size(), 2u);
  EXPECT_EQ(host.fired[1].file_name, SaveFolder() + "/ScanImage0002_2.tif");
  struct stat info;
  ASSERT_EQ(::lstat(link.c_str(), &info), 0);
  EXPECT_TRUE(S_ISLNK(info.st_mode));
  EXPECT_FALSE(fs::exists(SaveFolder() + "/nowhere.tif"));
}

TEST_F(SaneAcquireTest, LargeInitialNumberAndAOnePixelWidthAreHandled) {
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  SetAsTheProgram(host, SaveFolder(), true, qrvSizeDefault, "n<number>.<ext>", 2147483647, kSaveItems[0], 4,
                  qrvColorGrayscale, 0, qrvRotate0);
  UseArea(host, 20, 10);
  host.PutLong(kDispAcquireCount, 2);
  EXPECT_TRUE(host.AcquireImages());
  EXPECT_EQ(SavedFiles(), (std::vector<std::string>{"n2147483647.bmp", "n2147483648.bmp"}));

  // A 1000 x 1 page scaled to width 1 keeps one pixel of height.
  host.PutString(kDispFileNameFormat, "thin.<ext>");
  host.PutLong(kDispAcquireCount, 1);
  host.PutShort(kDispTwainResolution, 100);
  UseArea(host, 1000, 1);
  host.PutLong(kDispImageWidth, 1);
  EXPECT_TRUE(host.AcquireImages());
  const FileFacts f = Inspect(SaveFolder() + "/thin.bmp");
  EXPECT_EQ(f.width, 1);
  EXPECT_EQ(f.height, 1);
}

// Every way a source library ends a run on a failure reaches the host with
// the library's own reason, read inside the status-2 notification: the SANE
// statuses of the test device's reads, a source that is not there, no
// device at all, and a damaged photo-disc pack.
TEST_F(SaneAcquireTest, AFailedRunReportsTheSourceLibrarysReason) {
  const std::string pack = MakePhotoDiscPack("pcd-damaged");
  ASSERT_FALSE(pack.empty());
  const std::string disc = WorkPath("damaged-disc");
  FillDisc(pack, disc, 1);
  // Cut inside the image data of the smallest size.
  const std::string cut = plat::test::ReadFileBytes(pack).substr(0, 0x1000);
  plat::test::WriteFileBytes(disc + "/IMG0001.PCD", cut);

  struct Case {
    const char* name;
    std::vector<std::string> sane_config;  // after the colour pattern
    bool has_test_backend;
    const char* source_name;
    int32_t input_source;
    int16_t error;
    int16_t event_status;
  };
  const auto read_status = [](const char* status) {
    return std::string("read-status-code \"") + status + "\"";
  };
  const Case cases[] = {
      {"jammed", {read_status("SANE_STATUS_JAMMED")}, true, "test:0", qrvSrcTwain, qrvErrDeviceError,
       qrvAcquireAbort},
      {"no memory", {read_status("SANE_STATUS_NO_MEM")}, true, "test:0", qrvSrcTwain, qrvErrOutofMemory,
       qrvAcquireAbort},
      {"device busy", {read_status("SANE_STATUS_DEVICE_BUSY")}, true, "test:0", qrvSrcTwain, qrvErrDeviceBusy,
       qrvAcquireAbort},
      {"no documents", {read_status("SANE_STATUS_NO_DOCS")}, true, "test:0", qrvSrcTwain, qrvErrUnsetMediaData,
       qrvAcquireAbort},
      {"input/output error", {read_status("SANE_STATUS_IO_ERROR")}, true, "test:0", qrvSrcTwain, qrvErrDeviceError,
       qrvAcquireAbort},
      {"cancelled by the device", {read_status("SANE_STATUS_CANCELLED")}, true, "test:0", qrvSrcTwain,
       qrvErrUserAbort, qrvAcquireCancel},
      {"unknown source", {}, true, "nosuch:0", qrvSrcTwain, qrvErrDeviceNotFound, qrvAcquireAbort},
      {"no device", {}, false, "test:0", qrvSrcTwain, qrvErrDeviceNotInstall, qrvAcquireAbort},
      {"damaged photo-disc pack", {}, true, "", qrvSrcPhotoCD, qrvErrInvalidFileFormat, qrvAcquireAbort},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> config = {kColorPattern};
    config.insert(config.end(), c.sane_config.begin(), c.sane_config.end());
    UseSaneConfig(config, c.has_test_backend);
    AcquireHost host;
    ASSERT_TRUE(host.Create());
    SetAsTheProgram(host, SaveFolder(), false, qrvSizeDefault, "f.<ext>", -1, kSaveItems[0], 4, 0, 0, qrvRotate0);
    UseArea(host, 20, 10);
    host.PutString(kDispTwainSourceName, c.source_name);
    host.PutLong(kDispInputSource, c.input_source);
    host.PutString(kDispPcdPath, disc);
    host.PutLong(kDispPcdDataSize, qrvPcdResBaseOver64);
    EXPECT_FALSE(host.AcquireImages());
    EXPECT_EQ(host.GetErrorCode(), c.error);
    EXPECT_EQ(host.fired, std::vector<Fired>{Acquired(1, c.event_status)});
    EXPECT_TRUE(SavedFiles().empty());
  }
}

TEST_F(SaneAcquireTest, CancelFromAnEventStopsSavingAndReentryIsRefused) {
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  SetAsTheProgram(host, SaveFolder(), true, qrvSizeDefault, "c<number:2>.<ext>", 1, kSaveItems[0], 4,
                  qrvColorGrayscale, 0, qrvRotate0);
  UseArea(host, 20, 10);
  bool reentry = true;
  host.on_acquire = [&](const Fired& fired) {
    if (fired.data_no == 2) host.Cancel();
  };
  host.on_save = [&](const Fired&) {
    reentry = host.AcquireImages();
    EXPECT_EQ(host.GetErrorCode(), qrvErrDeviceBusy);
  };
  EXPECT_TRUE(host.AcquireImages());
  EXPECT_FALSE(reentry);
  EXPECT_EQ(SavedFiles(), std::vector<std::string>{"c01.bmp"});
  ASSERT_GE(host.fired.size(), 3u);
  EXPECT_EQ(host.fired[2], Acquired(2));
  EXPECT_EQ(host.Get(kDispAcquiredCount), Variant(int32_t{1}));
}

// A feeder batch of grey pages of about 800 x 300 pixels (some 240,000
// bytes: several pieces of the device's reads), one BMP file a page named
// p01.bmp, ...
class DeviceScriptTest : public SaneAcquireTest {
 protected:
  static constexpr float kWidthPx = 800;
  static constexpr float kHeightPx = 300;

  void SetUp() override {
    SaneAcquireTest::SetUp();
    ASSERT_TRUE(shim_.Loaded());
  }

  // Sets `host` up for a batch of `pages` into `folder`.
  static void SetBatch(AcquireHost& host, const std::string& folder, int32_t pages) {
    SetAsTheProgram(host, folder, true, qrvSizeDefault, "p<number:2>.<ext>", 1, kSaveItems[0], 4,
                    qrvColorGrayscale, 0, qrvRotate0);
    UseArea(host, kWidthPx, kHeightPx);
    host.PutLong(kDispAcquireCount, pages);
  }
  // The file of page n: p01.bmp, p02.bmp, ...
  static std::string PageFile(int n) { return (n < 10 ? "p0" : "p") + std::to_string(n) + ".bmp"; }
  // The events of pages 1 to `pages` saved in `folder`.
  static std::vector<Fired> SavedPages(const std::string& folder, int pages) {
    std::vector<Fired> fired;
    for (int n = 1; n <= pages; ++n) {
      fired.push_back(Acquired(n));
      fired.push_back(Saved(n, folder + "/" + PageFile(n)));
    }
    return fired;
  }
  static std::vector<std::string> PageFiles(int pages) {
    std::vector<std::string> names;
    for (int n = 1; n <= pages; ++n) names.push_back(PageFile(n));
    return names;
  }
  // What a batch with nothing scripted gave: the bytes of a page as the
  // device's parameters announce it (its sides rounded from millimetres at
  // its resolution) and the first page's pixels.
  struct CleanBatch {
    long page_bytes = 0;
    std::string first_page;
  };
  // Creates the host and scans a batch of three pages with nothing scripted.
  void ScanCleanBatch(AcquireHost& host, CleanBatch& batch) {
    ASSERT_TRUE(host.Create());
    const std::string clean = WorkPath("clean");
    fs::create_directories(clean);
    SetBatch(host, clean, 3);
    ASSERT_TRUE(host.AcquireImages());
    ASSERT_EQ(plat::test::ListFolder(clean), PageFiles(3));
    batch.page_bytes = shim_.FrameBytes();
    ASSERT_GT(batch.page_bytes, 200'000);
    batch.first_page = GreyPixels(clean + "/p01.bmp");
    ASSERT_EQ(batch.first_page.size(), static_cast<size_t>(batch.page_bytes));
  }
  // A file's pixels as ImageMagick reads them, 8-bit grey.
  static std::string GreyPixels(const std::string& path) {
    return CommandOutput("convert-im6.q16 '" + path + "' -depth 8 gray:- 2>/dev/null");
  }

  SaneShim shim_;
};

// A status the device gives inside a page ends the run with that status's
// reason: the page is announced as aborted (cancelled, for the device's own
// cancel), nothing of it is written, and the pages before it stay as they
// were saved. "No documents" once a page has begun is such a failure; before
// a page's first byte it is the feeder's normal end.
TEST_F(DeviceScriptTest, AStatusInsideAPageEndsTheRunWithItsReasonAndKeepsTheEarlierPages) {
  AcquireHost host;
  CleanBatch clean;
  ASSERT_NO_FATAL_FAILURE(ScanCleanBatch(host, clean));
  const long page_bytes = clean.page_bytes;

  const long half = page_bytes / 2;
  constexpr long kAtStart = -1;  // sane_start gives the status
  struct Case {
    const char* name;
    int page;    // the page the device cuts
    long bytes;  // of it handed out before the status
    int status;
    int16_t error;  // 0: the batch ends there normally
    int16_t event;  // AcquireNotify's status for the cut page
  };
  using namespace plat::acquire::test;
  const Case cases[] = {
      {"UNSUPPORTED", 2, half, kSaneUnsupported, qrvErrDeviceError, qrvAcquireAbort},
      {"CANCELLED", 2, half, kSaneCancelled, qrvErrUserAbort, qrvAcquireCancel},
      {"DEVICE_BUSY", 2, half, kSaneDeviceBusy, qrvErrDeviceBusy, qrvAcquireAbort},
      {"INVAL", 2, half, kSaneInval, qrvErrInvalidParam, qrvAcquireAbort},
      {"EOF", 2, half, kSaneEof, qrvErrDeviceError, qrvAcquireAbort},
      {"JAMMED", 2, half, kSaneJammed, qrvErrDeviceError, qrvAcquireAbort},
      {"NO_DOCS", 2, half, kSaneNoDocs, qrvErrAcquireNotComplete, qrvAcquireAbort},
      {"COVER_OPEN", 2, half, kSaneCoverOpen, qrvErrDeviceError, qrvAcquireAbort},
      {"IO_ERROR", 2, half, kSaneIoError, qrvErrDeviceError, qrvAcquireAbort},
      {"NO_MEM", 2, half, kSaneNoMem, qrvErrOutofMemory, qrvAcquireAbort},
      {"ACCESS_DENIED", 2, half, kSaneAccessDenied, qrvErrDeviceError, qrvAcquireAbort},
      {"WARMING_UP", 2, half, kSaneWarmingUp, qrvErrDeviceError, qrvAcquireAbort},
      {"HW_LOCKED", 2, half, kSaneHwLocked, qrvErrDeviceError, qrvAcquireAbort},
      {"NO_DOCS after the first byte", 2, 1, kSaneNoDocs, qrvErrAcquireNotComplete, qrvAcquireAbort},
      {"NO_DOCS before the last byte", 2, page_bytes - 1, kSaneNoDocs, qrvErrAcquireNotComplete,
       qrvAcquireAbort},
      {"NO_DOCS inside the first page", 1, half, kSaneNoDocs, qrvErrAcquireNotComplete, qrvAcquireAbort},
      {"NO_DOCS before the first byte", 2, 0, kSaneNoDocs, 0, 0},
      {"NO_DOCS from sane_start", 2, kAtStart, kSaneNoDocs, 0, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string folder = WorkPath(std::string("cut ") + c.name);
    fs::create_directories(folder);
    SetBatch(host, folder, 3);
    host.fired.clear();
    shim_.Clear();
    if (c.bytes == kAtStart) {
      shim_.FailStart(c.page, c.status);
    } else {
      shim_.FailRead(c.page, c.bytes, c.status);
    }
    const bool result = host.AcquireImages();
    const int saved = c.page - 1;
    std::vector<Fired> expected = SavedPages(folder, saved);
    if (c.error != 0) expected.push_back(Acquired(c.page, c.event));
    EXPECT_EQ(result, c.error == 0);
    EXPECT_EQ(host.GetErrorCode(), c.error);
    EXPECT_EQ(host.fired, expected);
    EXPECT_EQ(host.Get(kDispAcquiredCount), Variant(int32_t{saved}));
    EXPECT_EQ(plat::test::ListFolder(folder), PageFiles(saved)) << "a partial file or a temporary is left";
    if (saved > 0) {
      EXPECT_EQ(GreyPixels(folder + "/p01.bmp"), clean.first_page);
    }
  }
}

// An area that starts past the device's bed (432 mm wide and long here) and
// an output size that no page can have (more than 2^24 pixels on a side, or
// 2^28 in all) are refused before anything is scanned, each with the code of
// what is wrong: 1002 for the area, 1001 for the size.
TEST_F(DeviceScriptTest, AnAreaOffTheBedOrASizeNoPageCanHaveIsRefusedBeforeScanning) {
  struct Case {
    const char* name;
    int32_t unit;
    float left, top, width, height;
    int32_t image_width, image_height;
    int16_t error;
  };
  const Case cases[] = {
      {"left 5000 px, 10 px wide", qrvUnitPixel, 5000, 0, 10, 10, 0, 0, qrvErrInvalidRectValue},
      {"top 5000 px", qrvUnitPixel, 0, 5000, 10, 10, 0, 0, qrvErrInvalidRectValue},
      {"left 44 cm, to the bed's edge", qrvUnitCentimeter, 44, 0, 0, 0, 0, 0, qrvErrInvalidRectValue},
      {"top 18 inches", qrvUnitInch, 0, 18, 1, 1, 0, 0, qrvErrInvalidRectValue},
      {"ImageWidth 2^31 - 1", qrvUnitPixel, 0, 0, 20, 10, 2147483647, 0, qrvErrInvalidParam},
      {"ImageHeight 2^31 - 1", qrvUnitPixel, 0, 0, 20, 10, 0, 2147483647, qrvErrInvalidParam},
      {"ImageWidth 2^24 + 1", qrvUnitPixel, 0, 0, 20, 10, (1 << 24) + 1, 100, qrvErrInvalidParam},
      {"30000 x 30000", qrvUnitPixel, 0, 0, 20, 10, 30000, 30000, qrvErrInvalidParam},
  };
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    SetBatch(host, SaveFolder(), 1);
    host.PutLong(kDispSrcRectUnit, c.unit);
    host.PutFloat(kDispSrcLeft, c.left);
    host.PutFloat(kDispSrcTop, c.top);
    host.PutFloat(kDispSrcWidth, c.width);
    host.PutFloat(kDispSrcHeight, c.height);
    host.PutLong(kDispImageWidth, c.image_width);
    host.PutLong(kDispImageHeight, c.image_height);
    host.fired.clear();
    shim_.Clear();
    EXPECT_FALSE(host.AcquireImages());
    EXPECT_EQ(host.GetErrorCode(), c.error);
    EXPECT_TRUE(host.fired.empty());
    EXPECT_TRUE(SavedFiles().empty());
    EXPECT_EQ(shim_.Log().find("sane_start"), std::string::npos) << "a page was started";
  }
  // An area on the bed and a size a page can have are scanned as ever.
  SetBatch(host, SaveFolder(), 1);
  UseArea(host, 20, 10);
  host.PutLong(kDispImageWidth, 16384);
  host.PutLong(kDispImageHeight, 2);
  host.fired.clear();
  EXPECT_TRUE(host.AcquireImages());
  EXPECT_EQ(host.fired, SavedPages(SaveFolder(), 1));
  const FileFacts f = Inspect(SaveFolder() + "/p01.bmp");
  EXPECT_EQ(f.width, 16384);
  EXPECT_EQ(f.height, 2);
}

// A host's timer that cancels the run when it fires. The stand-in SANE
// library stops the scanner's thread at a chosen point of the device's work
// and lets the host's clock reach the timer; the device's call goes on once
// the cancel was made.
class TimedCancel {
 public:
  static constexpr UINT kDelayMs = 60'000;

  explicit TimedCancel(AcquireHost& host) : host_(host) {
    current_ = this;
    timer_ = SetTimer(nullptr, 0, kDelayMs, &TimedCancel::OnTimer);
  }
  ~TimedCancel() {
    if (timer_ != 0) KillTimer(nullptr, timer_);
    current_ = nullptr;
  }
  bool is_cancelled() {
    std::lock_guard<std::mutex> lock(mutex_);
    return is_cancelled_;
  }
  // Runs on the scanner's thread at the scripted point.
  static void AtPoint(void* context) {
    auto* self = static_cast<TimedCancel*>(context);
    plat::test::GuiClock().Advance(kDelayMs);
    PostThreadMessage(0, WM_NULL, 0, 0);  // the host's thread waits for the scanner's: wake it
    std::unique_lock<std::mutex> lock(self->mutex_);
    // Bounded only so that a run whose cancel never comes fails instead of hanging.
    self->changed_.wait_for(lock, std::chrono::seconds(30), [&] { return self->is_cancelled_; });
  }

 private:
  static void OnTimer(HWND, UINT, UINT_PTR id, DWORD) {
    TimedCancel* self = current_;
    KillTimer(nullptr, id);
    if (self == nullptr) return;
    self->timer_ = 0;
    self->host_.Cancel();
    {
      std::lock_guard<std::mutex> lock(self->mutex_);
      self->is_cancelled_ = true;
    }
    self->changed_.notify_all();
  }

  static TimedCancel* current_;
  AcquireHost& host_;
  UINT_PTR timer_ = 0;
  std::mutex mutex_;
  std::condition_variable changed_;
  bool is_cancelled_ = false;
};
TimedCancel* TimedCancel::current_ = nullptr;

// A cancel from the host's timer at twenty points from the end of page 1 to
// the start of page 3 always ends as a cancel, however the device answers it
// (a cancelled status, an early end of the frame, an I/O error): TRUE and no
// error, the pages finished before it saved, nothing of the page it met
// announced or written.
TEST_F(DeviceScriptTest, ACancelFromATimerAtAnyPointAroundAPageStartEndsAsACancel) {
  AcquireHost host;
  CleanBatch clean;
  ASSERT_NO_FATAL_FAILURE(ScanCleanBatch(host, clean));
  const long page_bytes = clean.page_bytes;

  using namespace plat::acquire::test;
  constexpr long kAllOut = -1;
  constexpr int kDevicesOwn = kSaneGood;
  struct Point {
    const char* call;
    int frame;
    long at_bytes;
    bool is_after;
    int answer;  // what the device's reads give once cancelled
    int saved;   // pages finished before the cancel
  };
  const Point points[] = {
      {"sane_read", 1, page_bytes / 2, false, kSaneEof, 0},
      {"sane_read", 1, kAllOut, false, kDevicesOwn, 0},
      {"sane_read", 1, kAllOut, true, kDevicesOwn, 0},
      {"sane_start", 2, 0, false, kSaneIoError, 1},
      {"sane_start", 2, 0, true, kSaneEof, 1},
      {"sane_get_parameters", 2, 0, false, kDevicesOwn, 1},
      {"sane_get_parameters", 2, 0, true, kSaneIoError, 1},
      {"sane_read", 2, 0, false, kSaneEof, 1},
      {"sane_read", 2, 1, true, kSaneIoError, 1},
      {"sane_read", 2, page_bytes / 4, false, kDevicesOwn, 1},
      {"sane_read", 2, page_bytes / 4, true, kSaneEof, 1},
      {"sane_read", 2, page_bytes / 2, false, kSaneIoError, 1},
      {"sane_read", 2, page_bytes / 2, true, kDevicesOwn, 1},
      {"sane_read", 2, page_bytes * 3 / 4, false, kSaneEof, 1},
      {"sane_read", 2, page_bytes * 3 / 4, true, kSaneIoError, 1},
      {"sane_read", 2, page_bytes, true, kSaneEof, 1},
      {"sane_read", 2, kAllOut, false, kSaneIoError, 1},
      {"sane_read", 2, kAllOut, true, kDevicesOwn, 1},
      {"sane_start", 3, 0, false, kSaneEof, 2},
      {"sane_get_parameters", 3, 0, true, kSaneIoError, 2},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(::testing::Message() << (p.is_after ? "after " : "before ") << p.call << " of frame " << p.frame
                                    << " at byte " << p.at_bytes << ", the cancel answered with " << p.answer);
    const std::string folder = WorkPath("cancel " + std::to_string(&p - points));
    fs::create_directories(folder);
    SetBatch(host, folder, 4);
    host.fired.clear();
    shim_.Clear();
    TimedCancel cancel(host);
    shim_.AnswerCancelWith(p.answer);
    shim_.PauseAt(p.call, p.frame, p.at_bytes, p.is_after, &TimedCancel::AtPoint, &cancel);
    EXPECT_TRUE(host.AcquireImages());
    EXPECT_TRUE(cancel.is_cancelled()) << "the point was never reached";
    EXPECT_EQ(host.GetErrorCode(), 0);
    EXPECT_EQ(host.fired, SavedPages(folder, p.saved));
    EXPECT_EQ(host.Get(kDispAcquiredCount), Variant(int32_t{p.saved}));
    EXPECT_EQ(plat::test::ListFolder(folder), PageFiles(p.saved));
  }
}

// A cancel made while a thread of the backend runs (as its reader does until
// the pipe it fills is full) is not passed to the device from the host's
// thread: backends end such threads asynchronously, and one ended inside an
// allocation leaves the allocator locked for the whole process. The run still
// ends as a cancel, and the device is cancelled once its threads wait.
TEST_F(DeviceScriptTest, ACancelWhileTheBackendsThreadRunsReachesTheDeviceOnlyOnceItWaits) {
  AcquireHost host;
  CleanBatch clean;
  ASSERT_NO_FATAL_FAILURE(ScanCleanBatch(host, clean));
  const long page_bytes = clean.page_bytes;

  struct Point {
    const char* call;
    long at_bytes;
    bool is_after;
  };
  const Point points[] = {
      {"sane_start", 0, true},
      {"sane_read", 0, false},
      {"sane_read", page_bytes / 2, false},
  };
  for (const Point& p : points) {
    SCOPED_TRACE(::testing::Message() << (p.is_after ? "after " : "before ") << p.call << " of frame 2 at byte "
                                    << p.at_bytes);
    const std::string folder = WorkPath("busy " + std::to_string(&p - points));
    fs::create_directories(folder);
    SetBatch(host, folder, 4);
    host.fired.clear();
    shim_.Clear();
    TimedCancel cancel(host);
    shim_.BusyThreadAt(2);
    shim_.PauseAt(p.call, 2, p.at_bytes, p.is_after, &TimedCancel::AtPoint, &cancel);
    EXPECT_TRUE(host.AcquireImages());
    EXPECT_TRUE(cancel.is_cancelled()) << "the point was never reached";
    EXPECT_EQ(host.GetErrorCode(), 0);
    EXPECT_EQ(host.fired, SavedPages(folder, 1));
    EXPECT_EQ(plat::test::ListFolder(folder), PageFiles(1));
    EXPECT_GE(shim_.Cancels(), 1) << "the device was never cancelled";
    EXPECT_EQ(shim_.CancelsWhileBusy(), 0) << "the device was cancelled while the backend's thread ran";
  }
}

TEST_F(SaneAcquireTest, SourceSelectionReportsAMissingDeviceAndKeepsTheNameOnCancel) {
  AcquireHost host;
  ASSERT_TRUE(host.Create());
  host.PutString(kDispTwainSourceName, "test:0");
  int shown = 0;
  SetModalResponder([&](ModalContext& modal) {
    ++shown;
    modal.Cancel();
  });
  EXPECT_TRUE(host.SelectTwainSource());
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(host.GetErrorCode(), 0);
  EXPECT_EQ(host.Get(kDispTwainSourceName), Variant("test:0"));

  // A host that changes InputSource inside an event still gets the
  // scanner's session closed: SANE is started afresh and reads the new
  // configuration, which has no device.
  SetAsTheProgram(host, SaveFolder(), false, qrvSizeDefault, "s.<ext>", -1, kSaveItems[0], 4, 0, 0, qrvRotate0);
  UseArea(host, 20, 10);
  host.on_acquire = [&](const Fired&) { host.PutLong(kDispInputSource, qrvSrcPhotoCD); };
  EXPECT_TRUE(host.AcquireImages());
  host.PutLong(kDispInputSource, qrvSrcTwain);
  UseSaneConfig({}, false);
  EXPECT_FALSE(host.SelectTwainSource());
  EXPECT_EQ(host.GetErrorCode(), qrvErrDeviceNotInstall);
  EXPECT_EQ(shown, 1);
  EXPECT_EQ(host.Get(kDispTwainSourceName), Variant("test:0"));
}

}  // namespace
}  // namespace acquire_sane_test_cases
}  // namespace mirrask::test
