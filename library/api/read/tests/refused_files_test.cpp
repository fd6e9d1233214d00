// TIFF pages through the read entry point against the table of refused files
// in the public header and the README: pages of every combination of depth,
// sample count, colour model and compression (and tiles, separate planes,
// sample formats, predictors, page numbers) get the status of the first row
// of the table that they fit, or are read.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "Pelrith.h"
#include "interchange/io/bit_writer.h"
#include "interchange/tiff/tiff_tags.h"
#include "packed_dib.h"
#include "tests/support/tiff_test_support.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace refused_files_test_cases {
namespace {

using api_testing::ScopedHandle;
using tiff_test::Bytes;
using tiff_test::Page;

constexpr int32_t kSyntax = 22;
constexpr int32_t kOption = 12;
constexpr int32_t kSemantic = 19;

// One page of the grid: the fields the rows of the table speak of.
struct PageForm {
  std::vector<uint32_t> bits;  // BitsPerSample values
  uint32_t samples = 1;
  uint32_t photometric = kTiffPhotometricBlackIsZero;
  uint32_t compression = kTiffCompressionNone;
  bool has_tiles = false;
  uint32_t planar = kTiffPlanarContiguous;
  uint32_t sample_format = kTiffSampleFormatUnsigned;
  uint32_t predictor = kTiffPredictorNone;
  size_t page_number_values = 2;

  std::string Describe() const {
    std::ostringstream out;
    out << "bits";
    for (uint32_t b : bits) out << ' ' << b;
    out << ", samples " << samples << ", photometric " << photometric << ", compression " << compression
        << (has_tiles ? ", tiles" : "") << ", planar " << planar << ", sample format " << sample_format
        << ", predictor " << predictor << ", page number of " << page_number_values;
    return out.str();
  }
};

// The status the table gives a page: its TIFF rows in the order they stand,
// the first that fits deciding; 0 when none does.
int32_t TableStatus(const PageForm& f) {
  const uint32_t b = f.bits.front();
  const bool values_differ = std::any_of(f.bits.begin(), f.bits.end(), [b](uint32_t v) { return v != b; });
  const bool one_sample = f.samples <= 1;
  const bool is_colour = f.samples == 3 || (one_sample && b == 16);
  const bool is_fax = f.compression == kTiffCompressionCcittRle || f.compression == kTiffCompressionCcittT4 ||
                      f.compression == kTiffCompressionCcittT6;
  const bool is_lzw = f.compression == kTiffCompressionLzw;
  const struct {
    bool fits;
    int32_t status;
  } rows[] = {
      // a PageNumber field of other than two values
      {f.page_number_values != 2, kSyntax},
      // BitsPerSample of more than four values
      {f.bits.size() > 4, kSyntax},
      // tiles
      {f.has_tiles, kOption},
      // two BitsPerSample values (grey with an extra sample)
      {f.bits.size() == 2, kSyntax},
      // BitsPerSample values that differ (8, 8, 8, 1 for RGB)
      {values_differ, kSyntax},
      // samples of 2, 3, 5 to 7, 9 to 15 or more than 16 bits
      {b != 1 && b != 4 && b != 8 && b != 16, kSyntax},
      // three or four BitsPerSample values of other than 8 bits
      {f.bits.size() >= 3 && b != 8, kSyntax},
      // signed or floating-point samples
      {f.sample_format != kTiffSampleFormatUnsigned, kOption},
      // compressions but none, PackBits, fax and LZW (Deflate, JPEG)
      {f.compression != kTiffCompressionNone && f.compression != kTiffCompressionPackBits && !is_lzw && !is_fax,
       kSyntax},
      // LZW of 16-bit samples
      {is_lzw && b == 16, kSyntax},
      // LZW with a floating-point or unknown predictor
      {is_lzw && f.predictor != kTiffPredictorNone && f.predictor != kTiffPredictorHorizontal, kSyntax},
      // YCbCr colour
      {f.photometric == kTiffPhotometricYCbCr, kOption},
      // CIELab colour
      {f.photometric == kTiffPhotometricCieLab, kOption},
      // CMYK (separated) colour
      {f.photometric == kTiffPhotometricSeparated, kSyntax},
      // any other colour model but grey, RGB, palette and mask
      {f.photometric > kTiffPhotometricTransparencyMask, kSyntax},
      // colour in separate planes
      {f.planar != kTiffPlanarContiguous && !one_sample, kSyntax},
      // grey or palette samples of 16 bits
      {one_sample && b == 16 && f.photometric != kTiffPhotometricRgb, kOption},
      // packed 16-bit RGB pixels compressed with PackBits
      {one_sample && b == 16 && f.compression == kTiffCompressionPackBits, kSyntax},
      // three samples of one BitsPerSample value other than 8
      {f.samples == 3 && b != 8, kSyntax},
      // sample counts other than 1 and 3 (RGB with an extra sample)
      {!one_sample && f.samples != 3, kSemantic},
      // a colour model that does not fit the sample count
      {is_colour != (f.photometric == kTiffPhotometricRgb), kSyntax},
      // fax compression of more than 1 bit a sample
      {is_fax && !(one_sample && b == 1), kSyntax},
      // LZW compression
      {is_lzw, kOption},
  };
  for (const auto& row : rows) {
    if (row.fits) return row.status;
  }
  return 0;
}

constexpr int kWidth = 6;
constexpr int kHeight = 4;

// The page's strip: plain rows of zeros, coded as the compression asks
// (PackBits one literal byte at a time; fax as white rows of EOL and the
// white code for 6, "1110", then the RTC); other codings get bytes that
// are never decoded.
Bytes Strip(const PageForm& f) {
  const uint64_t row_bytes = (uint64_t{kWidth} * f.bits.front() * std::max<uint32_t>(f.samples, 1) + 7) / 8;
  const Bytes rows(static_cast<size_t>(row_bytes * kHeight), 0);
  switch (f.compression) {
    case kTiffCompressionNone: return rows;
    case kTiffCompressionPackBits: {
      Bytes coded;
      for (uint8_t byte : rows) coded.insert(coded.end(), {0, byte});
      return coded;
    }
    case kTiffCompressionCcittT4: {
      Bytes coded;
      BitWriter writer(coded, FillOrder::kMsbFirst);
      for (int y = 0; y < kHeight; ++y) {
        writer.Write(0b000000000001, 12);
        writer.Write(0b1110, 4);
      }
      for (int i = 0; i < 6; ++i) writer.Write(0b000000000001, 12);
      EXPECT_TRUE(writer.Flush());
      return coded;
    }
    default: return Bytes(16, 0x5A);
  }
}

Bytes BuildPage(const PageForm& f) {
  Page page;
  page.Set(kTiffTagImageWidth, kTiffTypeShort, {kWidth});
  page.Set(kTiffTagImageLength, kTiffTypeShort, {kHeight});
  page.Set(kTiffTagBitsPerSample, kTiffTypeShort, f.bits);
  page.Set(kTiffTagSamplesPerPixel, kTiffTypeShort, {f.samples});
  page.Set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {f.photometric});
  page.Set(kTiffTagCompression, kTiffTypeShort, {f.compression});
  page.Set(kTiffTagRowsPerStrip, kTiffTypeShort, {kHeight});
  if (f.has_tiles) page.Set(kTiffTagTileWidth, kTiffTypeShort, {16});
  if (f.planar != kTiffPlanarContiguous) page.Set(kTiffTagPlanarConfiguration, kTiffTypeShort, {f.planar});
  if (f.sample_format != kTiffSampleFormatUnsigned) {
    page.Set(kTiffTagSampleFormat, kTiffTypeShort, std::vector<uint32_t>(f.bits.size(), f.sample_format));
  }
  if (f.predictor != kTiffPredictorNone) page.Set(kTiffTagPredictor, kTiffTypeShort, {f.predictor});
  page.Set(kTiffTagPageNumber, kTiffTypeShort, std::vector<uint32_t>(f.page_number_values, 0));
  if (f.photometric == kTiffPhotometricPalette) {
    const uint32_t entries = 1u << std::min<uint32_t>(f.bits.front(), 8);
    std::vector<uint32_t> map(3 * entries);
    for (size_t i = 0; i < map.size(); ++i) map[i] = static_cast<uint32_t>(i * 997 % 65536);
    page.Set(kTiffTagColorMap, kTiffTypeShort, map);
  }
  page.strips = {Strip(f)};
  return tiff_test::BuildTiff({page}, ByteOrder::kLittleEndian).bytes;
}

// The status of the memory read entry point, which frees what it hands back.
int32_t ReadStatus(const Bytes& file, int32_t format) {
  HGLOBAL image = 0;
  int32_t status = 99;
  const int32_t count =
      CmiImportAndParse(file.data(), &image, 1, format, 0, static_cast<int32_t>(file.size()), nullptr, 0, &status);
  EXPECT_EQ(count == 0, status != 0);
  ScopedHandle owned(image);
  return status;
}

std::vector<std::vector<uint32_t>> BitsValues(std::initializer_list<uint32_t> single) {
  std::vector<std::vector<uint32_t>> out;
  for (uint32_t b : single) out.push_back({b});
  return out;
}

TEST(RefusedFiles, EveryTiffPageGetsTheStatusOfTheFirstRowItFits) {
  // Depth, samples, colour model and compression, each with each.
  std::vector<std::vector<uint32_t>> all_bits = BitsValues({1, 2, 3, 4, 5, 6, 7, 8, 10, 12, 14, 16, 24, 32});
  for (const std::vector<uint32_t>& several : std::vector<std::vector<uint32_t>>{
           {8, 8}, {4, 4, 4}, {8, 8, 8}, {16, 16, 16}, {8, 8, 8, 8}, {8, 8, 8, 1}, {8, 8, 4}, {8, 8, 8, 8, 8}}) {
    all_bits.push_back(several);
  }
  const uint32_t photometrics[] = {
      kTiffPhotometricWhiteIsZero, kTiffPhotometricBlackIsZero, kTiffPhotometricRgb,    kTiffPhotometricPalette,
      kTiffPhotometricSeparated,   kTiffPhotometricYCbCr,       kTiffPhotometricCieLab, 32844};
  const uint32_t compressions[] = {kTiffCompressionNone, kTiffCompressionPackBits, kTiffCompressionLzw,
                                   kTiffCompressionJpeg, kTiffCompressionCcittT4,  8};  // 8: Deflate
  std::vector<PageForm> forms;
  for (const auto& bits : all_bits) {
    for (uint32_t samples : {1u, 2u, 3u, 4u}) {
      for (uint32_t photometric : photometrics) {
        for (uint32_t compression : compressions) {
          PageForm f;
          f.bits = bits;
          f.samples = samples;
          f.photometric = photometric;
          f.compression = compression;
          forms.push_back(f);
        }
      }
    }
  }
  // Each of the other fields the table speaks of, on pages of the common forms.
  const std::function<void(PageForm&)> changes[] = {
      [](PageForm& f) { f.has_tiles = true; },
      [](PageForm& f) { f.planar = kTiffPlanarSeparate; },
      [](PageForm& f) { f.sample_format = kTiffSampleFormatSigned; },
      [](PageForm& f) { f.sample_format = kTiffSampleFormatFloat; },
      [](PageForm& f) { f.predictor = 3; },  // floating point
      [](PageForm& f) { f.page_number_values = 1; },
  };
  for (const auto& change : changes) {
    for (const auto& bits : std::vector<std::vector<uint32_t>>{{1}, {3}, {8}, {16}, {8, 8, 8}, {16, 16, 16}}) {
      for (uint32_t samples : {1u, 3u}) {
        for (uint32_t photometric : {kTiffPhotometricBlackIsZero, kTiffPhotometricRgb, kTiffPhotometricPalette}) {
          for (uint32_t compression :
               {uint32_t{kTiffCompressionNone}, uint32_t{kTiffCompressionLzw}, uint32_t{kTiffCompressionJpeg}}) {
            PageForm f;
            f.bits = bits;
            f.samples = samples;
            f.photometric = photometric;
            f.compression = compression;
            change(f);
            forms.push_back(f);
          }
        }
      }
    }
  }
  for (const PageForm& f : forms) {
    EXPECT_EQ(ReadStatus(BuildPage(f), kCmiFormatTiff), TableStatus(f)) << f.Describe();
  }
}

}  // namespace
}  // namespace refused_files_test_cases
