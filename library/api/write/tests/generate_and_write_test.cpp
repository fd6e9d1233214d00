// Writing packed bitmaps to files through the entry point, checked by
// programs that are not ours: libtiff's tools, netpbm, djpeg, pngcheck and
// ImageMagick decode what we wrote; failed writes keep an earlier file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "Pelrith.h"
#include "plat/fault_injection.h"
#include "packed_dib.h"
#include "tests/support/test_support.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace generate_and_write_test_cases {
namespace {

using api_testing::DibImage;
using api_testing::DibSpec;
using api_testing::MakeDib;
using api_testing::ParsePnm;
using api_testing::ReadDib;
using api_testing::Rgb;
using api_testing::ScopedHandle;
using testing_support::ReadFileBytes;
using testing_support::RunCommand;
using testing_support::ScopedTempDir;

// Bilevel palettes in both orders: index 0 black here and white in kWhiteBlack, so the fax tests
// can check that coding depends on the picture and not on which palette entry is dark.
const std::vector<Rgb> kBlackWhite = {{0, 0, 0}, {255, 255, 255}};
const std::vector<Rgb> kWhiteBlack = {{255, 255, 255}, {0, 0, 0}};
// Near black and white: fax pages must still come out the right way round.
const std::vector<Rgb> kNearBlackWhite = {{10, 10, 10}, {254, 254, 254}};

// Builds a palette of distinct colours; each channel wraps modulo 256 in the uint8_t cast, so i =
// 3 gives (111, 222, 15) and i = 200 gives (232, 103, 232).
std::vector<Rgb> ColourPalette(int32_t entries) {
  std::vector<Rgb> palette;
  for (int32_t i = 0; i < entries; ++i) {
    palette.push_back({static_cast<uint8_t>(i * 37), static_cast<uint8_t>(255 - i * 11), static_cast<uint8_t>(i * 5)});
  }
  return palette;
}

// The grey kinds hand MakeDib an empty palette; the TIFF cases expect those bitmaps to be written
// min-is-black, and the JPEG cases expect a one-component file.
enum class Kind { kBilevel, kGrey4, kColour4, kGrey8, kColour8, kRgb24, kSmoothRgb24 };

// Fills a packed bitmap of the requested kind from one shared pattern, so each kind has varied
// pixels. For x = 2, y = 1 the pattern is 14 + 13 + 2 = 29: bilevel bit 0 (29 % 3 is 2), grey-4
// index 13.
HGLOBAL MakeImage(Kind kind, int32_t width, int32_t height, const std::vector<Rgb>& bilevel = kBlackWhite) {
  auto pattern = [](int32_t x, int32_t y) { return static_cast<uint32_t>(x * 7 + y * 13 + x * y); };
  switch (kind) {
    case Kind::kBilevel:
      return MakeDib({1, width, height, bilevel}, [&](int32_t x, int32_t y) { return pattern(x, y) % 3 == 0; });
    case Kind::kGrey4:
      return MakeDib({4, width, height, {}}, [&](int32_t x, int32_t y) { return pattern(x, y) % 16; });
    case Kind::kColour4:
      return MakeDib({4, width, height, ColourPalette(16)}, [&](int32_t x, int32_t y) { return pattern(x, y) % 16; });
    case Kind::kGrey8:
      return MakeDib({8, width, height, {}}, [&](int32_t x, int32_t y) { return pattern(x, y) % 256; });
    case Kind::kColour8:
      return MakeDib({8, width, height, ColourPalette(200)}, [&](int32_t x, int32_t y) { return pattern(x, y) % 200; });
    case Kind::kRgb24:
      return MakeDib({24, width, height, {}},
                     [&](int32_t x, int32_t y) { return pattern(x, y) * 0x010305u & 0xFFFFFF; });
    // Each channel changes by a few steps per pixel: x = 2, y = 1 gives red 8, green 6, blue 123.
    case Kind::kSmoothRgb24:
      // Lossy coding is compared with a tolerance: smooth colours.
      return MakeDib({24, width, height, {}}, [&](int32_t x, int32_t y) {
        return static_cast<uint32_t>((x * 4) << 16 | (y * 6) << 8 | (120 + x + y));
      });
  }
  // Reached only for a value outside the listed kinds, giving a null handle.
  return 0;
}

// Calls the entry point with the vectors' data and sizes. It also checks that the returned value
// and the status written through the pointer agree.
int32_t Write(const std::vector<HGLOBAL>& images, const std::string& path, int32_t format,
              const std::vector<IpiAttributePair>& options) {
  // Preset to a value no case expects, so a status the entry point never wrote shows up as a
  // failure.
  int32_t status = 12345;
  const int32_t result = CmiGenerateAndWrite(images.data(), static_cast<int32_t>(images.size()), path.c_str(), format,
                                             options.data(), static_cast<int32_t>(options.size()), &status);
  EXPECT_EQ(result, status);
  return status;
}

// Runs a shell command and returns its standard output; a nonzero exit is a test failure naming
// the command, but the output is still returned.
std::string Tool(const std::string& command) {
  std::string out;
  EXPECT_EQ(RunCommand(command, &out), 0) << command;
  return out;
}

// Pixels a decoder printed as PNM, against the bitmap's colours.
void ExpectPixels(const DibImage& expected, const std::string& pnm, int tolerance = 0) {
  // The decoder's image must match the bitmap's size before any pixel is read, so the row-major
  // index below stays inside got.pixels.
  const api_testing::PnmImage got = ParsePnm(pnm);
  ASSERT_EQ(got.width, expected.width);
  ASSERT_EQ(got.height, expected.height);
  int worst = 0;
  // Tracks the largest difference in any channel of any pixel. With tolerance 0 the first
  // differing pixel ends the check with its coordinates, so a wrong image gives one failure
  // instead of one per pixel.
  for (int32_t y = 0; y < expected.height; ++y) {
    for (int32_t x = 0; x < expected.width; ++x) {
      const Rgb want = expected.Colour(x, y);
      const Rgb have = got.pixels[static_cast<size_t>(y) * got.width + x];
      for (int c = 0; c < 3; ++c) worst = std::max(worst, std::abs(int{want[c]} - int{have[c]}));
      if (tolerance == 0 && want != have) {
        ADD_FAILURE() << "pixel " << x << "," << y;
        return;
      }
    }
  }
  EXPECT_LE(worst, tolerance);
}

// Every decoder's output at 8 bits a sample, as ParsePnm reads it.
std::string Decode(int32_t format, const std::string& path) {
  // pamdepth rescales any maxval to 255, so ParsePnm always sees 8-bit samples; djpeg already
  // prints 8-bit samples and is not piped through it.
  const std::string to8 = " | pamdepth 255 2>/dev/null";
  switch (format) {
    case kCmiFormatTiff: return Tool("tifftopnm -quiet '" + path + "' 2>/dev/null" + to8);
    case kCmiFormatBmp: return Tool("bmptopnm -quiet '" + path + "' 2>/dev/null" + to8);
    case kCmiFormatPcx: return Tool("pcxtoppm -quiet '" + path + "' 2>/dev/null" + to8);
    // pngcheck must accept the file's structure (exit 0) before the pixels are decoded; its own
    // output is discarded.
    case kCmiFormatPng:
      Tool("pngcheck -q '" + path + "'");
      return Tool("pngtopam '" + path + "' 2>/dev/null | pamtopnm" + to8);
    case kCmiFormatJpeg: return Tool("djpeg -pnm '" + path + "'");
    // Formats with no decoder here give empty text.
    default: return {};
  }
}

// One round-trip case; the defaulted members let short cases leave out the bilevel palette, the
// TIFF expectations and the tolerance.
struct RoundTrip {
  const char* name;
  int32_t format;
  Kind kind;
  std::vector<IpiAttributePair> options;
  std::vector<Rgb> bilevel = kBlackWhite;
  // Null for non-TIFF cases, which skips the tiffinfo checks; otherwise matched after "Compression
  // Scheme: ".
  const char* tiff_compression = nullptr;   // as tiffinfo names it
  const char* tiff_photometric = nullptr;
  // Largest allowed channel difference; nonzero only for the lossy JPEG cases.
  int tolerance = 0;
};

TEST(CmiGenerateAndWrite, EveryFormatAndCompressionReadsBackInOtherPrograms) {
  const RoundTrip cases[] = {
      {"bmp 1 bit", kCmiFormatBmp, Kind::kBilevel, {}},
      {"bmp 4 bit", kCmiFormatBmp, Kind::kColour4, {}},
      {"bmp 8 bit", kCmiFormatBmp, Kind::kColour8, {}},
      {"bmp 24 bit", kCmiFormatBmp, Kind::kRgb24, {}},
      {"bmp rle 8", kCmiFormatBmp, Kind::kColour8, {{"compression", 31}}},
      {"bmp rle 4", kCmiFormatBmp, Kind::kColour4, {{"compression", 31}}},
      // Bitmaps keep their two colours as a colour map.
      {"tiff none 1 bit", kCmiFormatTiff, Kind::kBilevel, {}, kBlackWhite, "None", "palette"},
      {"tiff none 1 bit white first", kCmiFormatTiff, Kind::kBilevel, {}, kWhiteBlack, "None", "palette"},
      {"tiff packbits 1 bit", kCmiFormatTiff, Kind::kBilevel, {{"compression", 30}}, kBlackWhite, "PackBits",
       "palette"},
      {"tiff none 1 bit colour", kCmiFormatTiff, Kind::kBilevel, {}, {{200, 30, 40}, {10, 90, 250}}, "None",
       "palette"},
      {"tiff none grey 8", kCmiFormatTiff, Kind::kGrey8, {}, kBlackWhite, "None", "min-is-black"},
      {"tiff none grey 4", kCmiFormatTiff, Kind::kGrey4, {}, kBlackWhite, "None", "min-is-black"},
      {"tiff packbits palette 8", kCmiFormatTiff, Kind::kColour8, {{"compression", 30}}, kBlackWhite, "PackBits",
       "palette"},
      {"tiff none palette 4", kCmiFormatTiff, Kind::kColour4, {}, kBlackWhite, "None", "palette"},
      {"tiff none rgb", kCmiFormatTiff, Kind::kRgb24, {}, kBlackWhite, "None", "RGB"},
      {"tiff packbits rgb", kCmiFormatTiff, Kind::kRgb24, {{"compression", 30}}, kBlackWhite, "PackBits", "RGB"},
      {"pcx 1 bit", kCmiFormatPcx, Kind::kBilevel, {}},
      {"pcx 4 bit", kCmiFormatPcx, Kind::kColour4, {}},
      {"pcx 8 bit", kCmiFormatPcx, Kind::kColour8, {}},
      {"pcx 24 bit", kCmiFormatPcx, Kind::kRgb24, {}},
      {"png 1 bit", kCmiFormatPng, Kind::kBilevel, {}},
      {"png 4 bit", kCmiFormatPng, Kind::kColour4, {}},
      {"png 8 bit interlaced", kCmiFormatPng, Kind::kColour8, {{"interlaced", 5}}},
      {"png 24 bit", kCmiFormatPng, Kind::kRgb24, {}},
      {"png 24 bit interlaced", kCmiFormatPng, Kind::kRgb24, {{"interlaced", 1}}},
      {"jpeg rgb best", kCmiFormatJpeg, Kind::kSmoothRgb24, {{"quarityFactor", 10}, {"samplingFactor", 37}},
       kBlackWhite, nullptr, nullptr, 12},
      {"jpeg rgb progressive", kCmiFormatJpeg, Kind::kSmoothRgb24, {{"progressive", 1}, {"quarityFactor", 9}},
       kBlackWhite, nullptr, nullptr, 16},
      {"jpeg grey palette", kCmiFormatJpeg, Kind::kGrey8, {{"quarityFactor", 10}}, kBlackWhite, nullptr, nullptr, 40},
  };
  ScopedTempDir dir;
  for (const RoundTrip& c : cases) {
    // Widths 1, 13 and 33 end rows at different places within a byte and within the 4-byte row
    // alignment of a packed bitmap.
    for (int32_t width : {1, 13, 33}) {
      SCOPED_TRACE(testing::Message() << c.name << ", width " << width);
      ScopedHandle image(MakeImage(c.kind, width, 7, c.bilevel));
      // Every case writes the same name, so each write replaces the file the previous case left
      // there.
      const std::string path = dir.File("out");
      ASSERT_EQ(Write({image.get()}, path, c.format, c.options), 0);
      ExpectPixels(ReadDib(image.get()), Decode(c.format, path), c.tolerance);
      if (c.tiff_compression != nullptr) {
        const std::string info = Tool("tiffinfo '" + path + "' 2>/dev/null");
        EXPECT_NE(info.find(std::string("Compression Scheme: ") + c.tiff_compression), std::string::npos) << info;
        EXPECT_NE(info.find(std::string("Photometric Interpretation: ") + c.tiff_photometric), std::string::npos)
            << info;
      }
    }
  }
  // After all the replacements only "out" may be left in the folder, and the library may leave no
  // temporary files behind.
  EXPECT_EQ(dir.List(), std::vector<std::string>{"out"});
  EXPECT_TRUE(testing_support::LibraryTempFiles().empty());
}

TEST(CmiGenerateAndWrite, FaxPagesComeOutTheRightWayRoundWhateverThePaletteOrder) {
  struct Fax {
    int32_t compression;
    const char* scheme;
    std::vector<IpiAttributePair> extra;
  };
  // Compressions 26 to 29 with the scheme name tiffinfo prints for each; 28 is written with an
  // extra k of 2 and is still reported as Group 3.
  const Fax codings[] = {{26, "CCITT RLE", {}},
                         {27, "CCITT Group 3", {}},
                         {28, "CCITT Group 3", {{"k", 2}}},
                         {29, "CCITT Group 4", {}}};
  ScopedTempDir dir;
  for (const Fax& fax : codings) {
    // Each coding runs with black first, white first, and near black and white, where the dark
    // entry is 10 rather than 0.
    for (const auto* palette : {&kBlackWhite, &kWhiteBlack, &kNearBlackWhite}) {
      for (int32_t width : {1, 13, 40}) {
        SCOPED_TRACE(testing::Message() << fax.compression << ", palette entry 0 " << int{(*palette)[0][0]}
                                        << ", width " << width);
        ScopedHandle image(MakeImage(Kind::kBilevel, width, 9, *palette));
        std::vector<IpiAttributePair> options = fax.extra;
        options.push_back({"compression", fax.compression});
        const std::string path = dir.File("fax.tif");
        ASSERT_EQ(Write({image.get()}, path, kCmiFormatTiff, options), 0);
        const std::string info = Tool("tiffinfo '" + path + "' 2>/dev/null");
        EXPECT_NE(info.find(std::string("Compression Scheme: ") + fax.scheme), std::string::npos) << info;
        // Every fax page must be min-is-white whichever palette entry holds the dark colour.
        EXPECT_NE(info.find("min-is-white"), std::string::npos) << info;
        // The decoded page is black where the bitmap shows its darker colour.
        const DibImage source = ReadDib(image.get());
        const api_testing::PnmImage got = ParsePnm(Decode(kCmiFormatTiff, path));
        ASSERT_EQ(got.width, width);
        for (int32_t y = 0; y < source.height; ++y) {
          for (int32_t x = 0; x < width; ++x) {
            // A pixel counts as dark when its red channel is below 128, so the near-black entry of
            // 10 is dark; the decoded pixel must then be 0.
            const bool dark = source.Colour(x, y)[0] < 128;
            ASSERT_EQ(got.pixels[static_cast<size_t>(y) * width + x][0] == 0, dark) << x << "," << y;
          }
        }
      }
    }
  }
}

TEST(CmiGenerateAndWrite, SeveralBitmapsBecomeTiffPagesAndOtherFormatsTakeTheFirst) {
  ScopedTempDir dir;
  ScopedHandle page1(MakeImage(Kind::kBilevel, 20, 10));
  ScopedHandle page2(MakeImage(Kind::kRgb24, 9, 4));
  ScopedHandle page3(MakeImage(Kind::kColour8, 5, 6));
  const std::vector<HGLOBAL> pages = {page1.get(), page2.get(), page3.get()};
  const std::string tiff = dir.File("pages.tif");
  // Three pages of different kinds and sizes in one TIFF, written with newSubfileType 36 and
  // compression 30.
  ASSERT_EQ(Write(pages, tiff, kCmiFormatTiff, {{"newSubfileType", 36}, {"compression", 30}}), 0);
  const std::string info = Tool("tiffinfo '" + tiff + "' 2>/dev/null");
  size_t directories = 0;
  // Counts the directory headers tiffinfo prints; searching again from at + 1 moves past the
  // header just found, so each header is counted once.
  for (size_t at = info.find("TIFF Directory"); at != std::string::npos; at = info.find("TIFF Directory", at + 1)) {
    ++directories;
  }
  EXPECT_EQ(directories, 3u);
  EXPECT_NE(info.find("multi-page document"), std::string::npos) << info;
  for (size_t i = 0; i < pages.size(); ++i) {
    SCOPED_TRACE(i);
    // ImageMagick's [i] suffix picks page i, checking each page's pixels in writing order.
    ExpectPixels(ReadDib(pages[i]), Tool("convert-im6.q16 '" + tiff + "[" + std::to_string(i) + "]' -depth 8 ppm:-"));
  }
  const std::string png = dir.File("first.png");
  // A PNG gets only the first page; the BMP call lists page2 first and must get page2, so the
  // first handle wins whatever the pages' kinds or sizes.
  ASSERT_EQ(Write(pages, png, kCmiFormatPng, {}), 0);
  ExpectPixels(ReadDib(page1.get()), Decode(kCmiFormatPng, png));
  const std::string bmp = dir.File("first.bmp");
  ASSERT_EQ(Write({page2.get(), page1.get()}, bmp, kCmiFormatBmp, {}), 0);
  ExpectPixels(ReadDib(page2.get()), Decode(kCmiFormatBmp, bmp));
}

// Reads a little-endian 32-bit value. The top byte is widened to uint32_t first because a byte of
// 0x80 or more shifted left by 24 as an int would overflow; the other shifts stay within int.
uint32_t U32At(const std::vector<uint8_t>& bytes, size_t at) {
  return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | uint32_t{bytes[at + 3]} << 24;
}

TEST(CmiGenerateAndWrite, ResolutionsReachTheFile) {
  // Eight-bit palette image so the BMP case with compression 31 has a run-length road to take.
  ScopedTempDir dir;
  ScopedHandle image(MakeImage(Kind::kColour8, 10, 4));
  const std::vector<IpiAttributePair> dpi = {{"xResolution", 300}, {"yResolution", 150}};

  const std::string tiff = dir.File("r.tif");
  ASSERT_EQ(Write({image.get()}, tiff, kCmiFormatTiff, dpi), 0);
  const std::string info = Tool("tiffinfo '" + tiff + "' 2>/dev/null");
  EXPECT_NE(info.find("Resolution: 300, 150 pixels/inch"), std::string::npos) << info;

  // BMP in pixels per metre, on both roads (plain and run-length).
  for (int32_t compression : {0, 31}) {
    SCOPED_TRACE(compression);
    std::vector<IpiAttributePair> options = dpi;
    options.push_back({"compression", compression});
    const std::string bmp = dir.File("r.bmp");
    ASSERT_EQ(Write({image.get()}, bmp, kCmiFormatBmp, options), 0);
    // In a BMP file the 14-byte file header is followed by the info header, whose horizontal and
    // vertical pixels-per-metre fields sit at file offsets 38 and 42.
    const std::vector<uint8_t> bytes = ReadFileBytes(bmp);
    ASSERT_GE(bytes.size(), 54u);
    EXPECT_EQ(U32At(bytes, 38), 11811u);  // trunc(300 x 39.37...)
    // 150 dpi times 39.37... is 5905.5, truncated to 5905.
    EXPECT_EQ(U32At(bytes, 42), 5905u);
    ExpectPixels(ReadDib(image.get()), Decode(kCmiFormatBmp, bmp));
  }
  // Without resolutions the plain road writes 0 whatever the bitmap held.
  const std::string bmp = dir.File("zero.bmp");
  ASSERT_EQ(Write({image.get()}, bmp, kCmiFormatBmp, {}), 0);
  EXPECT_EQ(U32At(ReadFileBytes(bmp), 38), 0u);

  const std::string pcx = dir.File("r.pcx");
  ASSERT_EQ(Write({image.get()}, pcx, kCmiFormatPcx, dpi), 0);
  // The PCX header is 128 bytes; its horizontal and vertical resolutions are 16-bit little-endian
  // values at offsets 12 and 14.
  const std::vector<uint8_t> header = ReadFileBytes(pcx);
  ASSERT_GE(header.size(), 128u);
  EXPECT_EQ(header[12] | header[13] << 8, 300);
  EXPECT_EQ(header[14] | header[15] << 8, 150);
}

TEST(CmiGenerateAndWrite, ResolutionsAbove65535AreWrittenAsEachHeaderCan) {
  ScopedTempDir dir;
  ScopedHandle image(MakeImage(Kind::kColour8, 10, 4));
  // 70000 exceeds the PCX field's 16 bits; 100000000 also overflows the BMP field once converted
  // to pixels per metre.
  const std::vector<IpiAttributePair> dpi = {{"xResolution", 70000}, {"yResolution", 100000000}};
  // TIFF keeps the value as it is.
  const std::string tiff = dir.File("r.tif");
  ASSERT_EQ(Write({image.get()}, tiff, kCmiFormatTiff, dpi), 0);
  const std::string info = Tool("tiffinfo '" + tiff + "' 2>/dev/null");
  EXPECT_NE(info.find("Resolution: 70000, 1e+08 pixels/inch"), std::string::npos) << info;  // printed with %g
  // A bitmap header holds pixels per metre up to its 32-bit field's largest value.
  for (int32_t compression : {0, 31}) {
    std::vector<IpiAttributePair> options = dpi;
    options.push_back({"compression", compression});
    const std::string bmp = dir.File("r.bmp");
    ASSERT_EQ(Write({image.get()}, bmp, kCmiFormatBmp, options), 0);
    const std::vector<uint8_t> bytes = ReadFileBytes(bmp);
    EXPECT_EQ(U32At(bytes, 38), 2755905u);  // trunc(70000 x 39.37...)
    // 100000000 x 39.37... is about 3.94 thousand million, past 2147483647, so the field holds
    // 2147483647.
    EXPECT_EQ(U32At(bytes, 42), 2147483647u);
  }
  // A PCX header's 16-bit fields take their largest value.
  const std::string pcx = dir.File("r.pcx");
  ASSERT_EQ(Write({image.get()}, pcx, kCmiFormatPcx, dpi), 0);
  const std::vector<uint8_t> header = ReadFileBytes(pcx);
  EXPECT_EQ(header[12] | header[13] << 8, 65535);
  EXPECT_EQ(header[14] | header[15] << 8, 65535);
  // The clamped header must still decode to the bitmap's pixels.
  ExpectPixels(ReadDib(image.get()), Decode(kCmiFormatPcx, pcx));
}

TEST(CmiGenerateAndWrite, ColourPalettesStayColourInJpeg) {
  ScopedTempDir dir;
  // Flat areas of one palette colour, so the coding loss stays small.
  ScopedHandle image(MakeDib({8, 32, 16, ColourPalette(16)}, [](int32_t x, int32_t y) {
    return static_cast<uint32_t>((x / 16) + 2 * (y / 8) + 3);
  }));
  const std::string colour = dir.File("c.jpg");
  ASSERT_EQ(Write({image.get()}, colour, kCmiFormatJpeg, {{"quarityFactor", 10}}), 0);
  const std::string pnm = Decode(kCmiFormatJpeg, colour);
  // P6 is a three-channel PNM and P5 a one-channel one, so the magic number tells whether the JPEG
  // had colour or grey components.
  ASSERT_EQ(pnm.substr(0, 2), "P6");  // three components, not grey
  ExpectPixels(ReadDib(image.get()), pnm, 24);
  // A grey palette gives a one-component file.
  ScopedHandle grey(MakeImage(Kind::kGrey8, 16, 16));
  const std::string path = dir.File("g.jpg");
  ASSERT_EQ(Write({grey.get()}, path, kCmiFormatJpeg, {}), 0);
  EXPECT_EQ(Decode(kCmiFormatJpeg, path).substr(0, 2), "P5");
}

TEST(CmiGenerateAndWrite, QualityStepsChangeTheFile) {
  // quarityFactor 1 codes coarser than 10; 0 and 11 are ignored (87).
  ScopedTempDir dir;
  ScopedHandle image(MakeImage(Kind::kRgb24, 64, 64));
  // Writes the same 64 x 64 image with the given options to one path and returns the file's size.
  auto size_for = [&](std::vector<IpiAttributePair> options) {
    const std::string path = dir.File("q.jpg");
    EXPECT_EQ(Write({image.get()}, path, kCmiFormatJpeg, options), 0);
    return ReadFileBytes(path).size();
  };
  const size_t coarse = size_for({{"quarityFactor", 1}});
  const size_t fine = size_for({{"quarityFactor", 10}});
  const size_t fallback = size_for({});
  // Finer steps give larger files: step 1 below the default, step 10 above it.
  EXPECT_LT(coarse, fallback);
  EXPECT_LT(fallback, fine);
  // An out-of-range step gives exactly the default's size, so it is ignored, not clamped.
  EXPECT_EQ(size_for({{"quarityFactor", 11}}), fallback);
  // When the key repeats, the later out-of-range 0 is ignored and the earlier step 1 stands, so
  // the size matches the coarse file.
  EXPECT_EQ(size_for({{"quarityFactor", 1}, {"quarityFactor", 0}}), coarse);
}

// JPEG files are byte for byte what cjpeg writes from the same pixels with
// the same settings: colour bitmaps, palette bitmaps expanded to colour, and
// grey ones, at every row padding, and pages whose coded bytes fill the
// writer's output buffer several times over.
TEST(CmiGenerateAndWrite, JpegFilesAreTheBytesCjpegWrites) {
  // One JPEG setting and the cjpeg arguments that must produce the same bytes; the cases show the
  // default step as -quality 87, step 1 as 34 and step 10 as 94.
  struct Case {
    Kind kind;
    std::vector<IpiAttributePair> options;
    const char* cjpeg;
  };
  const Case cases[] = {
      {Kind::kRgb24, {}, "-quality 87 -sample 2x2"},
      {Kind::kRgb24, {{"quarityFactor", 1}, {"samplingFactor", 37}}, "-quality 34 -sample 1x1"},
      {Kind::kRgb24, {{"samplingFactor", 38}, {"progressive", 1}}, "-quality 87 -sample 2x1 -progressive"},
      {Kind::kColour8, {{"quarityFactor", 10}}, "-quality 94 -sample 2x2"},
      // The grey component carries the luminance sampling factors.
      {Kind::kGrey8, {}, "-quality 87 -grayscale -sample 2x2"},
  };
  ScopedTempDir dir;
  for (const Case& c : cases) {
    // Widths 1, 13 and 33 vary the row padding; 641 x 451 makes a large page.
    for (const auto& [width, height] : {std::pair{1, 11}, {13, 11}, {33, 11}, {641, 451}}) {
      SCOPED_TRACE(testing::Message() << c.cjpeg << ", kind " << static_cast<int>(c.kind) << ", " << width << " x "
                                      << height);
      ScopedHandle image(MakeImage(c.kind, width, height));
      const std::string ours = dir.File("ours.jpg");
      ASSERT_EQ(Write({image.get()}, ours, kCmiFormatJpeg, c.options), 0);
      // The immediately called lambda turns the bitmap into a PPM for cjpeg; palette bitmaps reach
      // it as their expanded colours.
      testing_support::WriteFileBytes(dir.File("in.ppm"), [&] {
        const std::string ppm = api_testing::ToPpm(ReadDib(image.get()));
        return std::vector<uint8_t>(ppm.begin(), ppm.end());
      }());
      const std::string peer = dir.File("peer.jpg");
      Tool(std::string("cjpeg ") + c.cjpeg + " -outfile '" + peer + "' '" + dir.File("in.ppm") + "'");
      const std::vector<uint8_t> ours_bytes = ReadFileBytes(ours);
      EXPECT_EQ(ours_bytes, ReadFileBytes(peer));
      // Only the large page is checked for length: 2 << 16 is 131072 bytes.
      if (width > 100) {
        EXPECT_GT(ours_bytes.size(), size_t{2} << 16) << "not past two output buffers";
      }
    }
  }
}

// A fax page whose palette puts black first is the same file as the page of
// the complementary bits with white first: both are coded white-is-zero.
TEST(CmiGenerateAndWrite, FaxPagesOfEitherPaletteOrderCodeTheSamePicture) {
  ScopedTempDir dir;
  // The picture is black wherever this returns true.
  auto pattern = [](int32_t x, int32_t y) { return (x * 7 + y * 13 + x * y) % 3 == 0 || (x + y) % 11 == 0; };
  for (int32_t compression : {26, 27, 28, 29}) {
    for (int32_t width : {1, 13, 40, 71}) {
      SCOPED_TRACE(testing::Message() << compression << ", width " << width);
      // Bits 1 = black in both: the black-first bitmap stores the complement.
      ScopedHandle black_first(MakeDib({1, width, 9, kBlackWhite}, [&](int32_t x, int32_t y) { return !pattern(x, y); }));
      ScopedHandle white_first(MakeDib({1, width, 9, kWhiteBlack}, [&](int32_t x, int32_t y) { return pattern(x, y); }));
      const std::string a = dir.File("a.tif"), b = dir.File("b.tif");
      const std::vector<IpiAttributePair> options = {{"compression", compression}};
      // Pages of both orders in one file, too.
      ASSERT_EQ(Write({black_first.get(), white_first.get(), black_first.get()}, a, kCmiFormatTiff, options), 0);
      ASSERT_EQ(Write({white_first.get(), white_first.get(), white_first.get()}, b, kCmiFormatTiff, options), 0);
      EXPECT_EQ(ReadFileBytes(a), ReadFileBytes(b));
    }
  }
}

// Each test starts with a file already at the target, so every failed call can be checked for
// leaving it unchanged.
class EarlierFile : public ::testing::Test {
 protected:
  void SetUp() override {
    target_ = dir_.File("kept.out");
    // The earlier content includes a zero byte, so a comparison that stopped at text would still
    // catch a changed file.
    testing_support::WriteFileBytes(target_, earlier_);
  }
  // Faults are cleared even when a test ends early on an ASSERT, so none carry into later tests.
  void TearDown() override { plat::testing::ResetFaults(); }
  // The earlier bytes must be intact, the folder must hold nothing else, and the library may leave
  // no temporary file.
  void ExpectKept() {
    EXPECT_EQ(ReadFileBytes(target_), earlier_);
    EXPECT_EQ(dir_.List(), std::vector<std::string>{"kept.out"});
    EXPECT_TRUE(testing_support::LibraryTempFiles().empty());
  }

  ScopedTempDir dir_;
  std::string target_;
  const std::vector<uint8_t> earlier_ = {'e', 'a', 'r', 'l', 'i', 'e', 'r', 0, 1, 2};
};

TEST_F(EarlierFile, FailedWritesKeepItByteForByte) {
  ScopedHandle bilevel(MakeImage(Kind::kBilevel, 30, 20));
  ScopedHandle colour(MakeImage(Kind::kRgb24, 30, 20));
  ScopedHandle colour4(MakeImage(Kind::kColour4, 30, 20));
  struct Failure {
    const char* name;
    HGLOBAL image;
    int32_t format;
    std::vector<IpiAttributePair> options;
    int32_t status;
    // Arms one fault in the platform layer before the write; null for cases that fail on their
    // arguments or pixel data alone.
    void (*fault)();
  };
  const Failure cases[] = {
      {"gif pixel data", bilevel.get(), kCmiFormatGif, {}, 12, nullptr},
      {"gif of three bands", colour.get(), kCmiFormatGif, {}, 10, nullptr},
      {"tiff lzw", colour.get(), kCmiFormatTiff, {{"compression", 25}}, 12, nullptr},
      {"fax of a colour page", colour.get(), kCmiFormatTiff, {{"compression", 29}}, -100, nullptr},
      // k reaches the fax coder as given, which has no rule for MR with k 7.
      {"mr with k 7", bilevel.get(), kCmiFormatTiff, {{"compression", 28}, {"k", 7}}, 12, nullptr},
      // JPEG takes no palette image of fewer than 8 bits.
      {"jpeg of a 1-bit palette", bilevel.get(), kCmiFormatJpeg, {}, -100, nullptr},
      {"jpeg of a 4-bit palette", colour4.get(), kCmiFormatJpeg, {}, -100, nullptr},
      {"write fails", colour.get(), kCmiFormatTiff, {}, -1, [] { plat::testing::FailNthWrite(1); }},
      // Bytes the file stream held back fail when they are handed over.
      {"jpeg write fails", colour.get(), kCmiFormatJpeg, {}, -1, [] { plat::testing::FailNthWrite(1); }},
      {"png write fails", colour.get(), kCmiFormatPng, {}, -1, [] { plat::testing::FailNthWrite(1); }},
      {"rename fails", colour.get(), kCmiFormatPng, {}, -1, [] { plat::testing::FailRename(true); }},
      {"flush fails", colour.get(), kCmiFormatJpeg, {}, -1, [] { plat::testing::FailFlush(true); }},
      {"bmp write fails", colour.get(), kCmiFormatBmp, {}, -1, [] { plat::testing::FailNthWrite(2); }},
      {"bmp rename fails", colour.get(), kCmiFormatBmp, {}, -1, [] { plat::testing::FailRename(true); }},
  };
  // Each case runs against the same target, so any damage a case leaves fails every later case
  // too.
  for (const Failure& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.fault != nullptr) c.fault();
    const int32_t status = Write({c.image}, target_, c.format, c.options);
    // Cleared right after the call so one case's fault cannot affect the next write.
    plat::testing::ResetFaults();
    // Faulted cases check only for a nonzero status; the others must give their exact status.
    if (c.fault != nullptr) {
      EXPECT_NE(status, 0);
    } else {
      EXPECT_EQ(status, c.status);
    }
    ExpectKept();
  }
  // A folder that does not exist cannot take the file.
  EXPECT_EQ(Write({colour.get()}, dir_.File("missing/x.tif"), kCmiFormatTiff, {}), 25);
  EXPECT_EQ(Write({colour.get()}, dir_.File("missing/x.bmp"), kCmiFormatBmp, {}), 25);
  ExpectKept();
}

TEST_F(EarlierFile, BadArgumentsAreRefusedBeforeAnythingIsTouched) {
  ScopedHandle good(MakeImage(Kind::kBilevel, 8, 8));
  // A zeroed 10-byte handle, too short to hold a bitmap header.
  ScopedHandle short_handle(GlobalAlloc(GHND, 10));
  // The handle is freed at once, so the "freed handle" case passes a handle that is no longer
  // allocated.
  const HGLOBAL freed = MakeImage(Kind::kBilevel, 8, 8);
  GlobalFree(freed);
  const HGLOBAL one[] = {good.get()};
  // with_short + 1 points at the short handle alone, for the single-image BMP case.
  const HGLOBAL with_short[] = {good.get(), short_handle.get()};
  const IpiAttributePair* no_pairs = nullptr;
  struct Bad {
    const char* name;
    const HGLOBAL* images;
    int32_t count;
    const char* file;
    int32_t format;
    std::vector<IpiAttributePair> options;
    bool null_pairs;
    int32_t status;
  };
  const std::string file = target_;
  // Each case expects the same status from the return value and the status pointer, and the
  // earlier file untouched.
  const Bad cases[] = {
      {"no images", nullptr, 1, file.c_str(), kCmiFormatTiff, {}, false, -100},
      {"count 0", one, 0, file.c_str(), kCmiFormatTiff, {}, false, -100},
      {"no file name", one, 1, nullptr, kCmiFormatTiff, {}, false, -100},
      {"format not writable", one, 1, file.c_str(), kCmiFormatZoltra, {}, false, -100},
      {"pairs missing", one, 1, file.c_str(), kCmiFormatTiff, {}, true, -100},
      {"tiff compression 31", one, 1, file.c_str(), kCmiFormatTiff, {{"compression", 31}}, false, -100},
      {"bmp compression 30", one, 1, file.c_str(), kCmiFormatBmp, {{"compression", 30}}, false, -100},
      {"newSubfileType 35", one, 1, file.c_str(), kCmiFormatTiff, {{"newSubfileType", 35}}, false, -100},
      {"samplingFactor 40", one, 1, file.c_str(), kCmiFormatJpeg, {{"samplingFactor", 40}}, false, -100},
      {"negative resolution", one, 1, file.c_str(), kCmiFormatTiff, {{"xResolution", -300}}, false, -100},
      {"huge resolution", one, 1, file.c_str(), kCmiFormatBmp, {{"yResolution", intptr_t{1} << 40}}, false, -100},
      {"damaged handle", with_short, 2, file.c_str(), kCmiFormatTiff, {}, false, -100},
      {"damaged handle, bmp", with_short + 1, 1, file.c_str(), kCmiFormatBmp, {}, false, -100},
      {"freed handle", &freed, 1, file.c_str(), kCmiFormatPng, {}, false, -1},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.name);
    int32_t status = 0;
    // With null_pairs set the pair pointer is null while the count says 2.
    const int32_t result =
        CmiGenerateAndWrite(c.images, c.count, c.file, c.format, c.null_pairs ? no_pairs : c.options.data(),
                            c.null_pairs ? 2 : static_cast<int32_t>(c.options.size()), &status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(result, c.status);
    ExpectKept();
  }
  // A null status is tolerated.
  EXPECT_EQ(CmiGenerateAndWrite(one, 0, file.c_str(), kCmiFormatTiff, nullptr, 0, nullptr), -100);
  ExpectKept();
}

}  // namespace
}  // namespace generate_and_write_test_cases
