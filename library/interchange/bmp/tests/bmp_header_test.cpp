/*
 * Tests the BMP header parser on files made by BuildBmp. Each test builds a spec, usually
 * SmallSpec with one field changed or a few bytes patched. It parses the result with
 * ParseBmpHeader as a file or as a packed bitmap, then checks the returned status and the offsets,
 * counts and sizes left in BmpHeader. Later tests also pass a parsed header to BmpHighestIndex and
 * BmpFileIsPackedBitmap, so each of those needs a successful parse first.
 */
#include "interchange/bmp/bmp_header.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/status.h"
#include "interchange/bmp/tests/bmp_test_support.h"

namespace {

using bmp_test::BmpSpec;
using bmp_test::BuildBmp;

// A 3 x 2 8-bit file with a 4-entry palette.
BmpSpec SmallSpec() {
  // Laid out as a file, SmallSpec is 14 file-header bytes and 40 info-header bytes, then 16
  // palette bytes (4 entries of 4) from 54, then rows from 70. Each row's 3 bytes are padded to 4,
  // so the body is 2 × 4 = 8 bytes and the file is 78 bytes long.
  BmpSpec s;
  s.width = 3;
  s.height = 2;
  s.bits = 8;
  s.colours_used = 4;
  s.palette = {1, 2, 3, 0, 4, 5, 6, 0, 7, 8, 9, 0, 10, 11, 12, 0};
  s.body = {0, 1, 2, 0, 3, 2, 1, 0};
  return s;
}

// Passes a throwaway header when the caller gives none, so tests that only check the status need
// not declare one.
int Parse(const std::vector<uint8_t>& bytes, BmpContainer container, BmpHeader* header = nullptr) {
  BmpHeader local;
  return ParseBmpHeader(bytes, container, header != nullptr ? header : &local);
}

TEST(BmpHeader, ReadsEveryInfoHeaderSizeWithThePaletteRightAfterIt) {
  for (uint32_t size : {40u, 52u, 56u, 108u, 124u}) {
    SCOPED_TRACE(size);
    for (bool file : {true, false}) {
      BmpSpec s = SmallSpec();
      s.info_header_bytes = size;
      s.has_file_header = file;
      BmpHeader h;
      ASSERT_EQ(Parse(BuildBmp(s), file ? BmpContainer::kFile : BmpContainer::kPacked, &h), 0);
      // With a file header and a 40-byte info header, the palette starts at 14 + 40 = 54 and the
      // rows at 54 + 16 = 70; table_entries is 2^8 at 8 bits whatever colours_used says.
      const uint64_t front = (file ? 14 : 0) + size;
      EXPECT_EQ(h.palette_offset, front);
      EXPECT_EQ(h.palette_entries, 4u);
      EXPECT_EQ(h.table_entries, 256u);
      EXPECT_EQ(h.pixel_offset, front + 16);
      EXPECT_EQ(h.row_bytes, 4);
      EXPECT_EQ(h.data_bytes, 8u);
    }
  }
}

TEST(BmpHeader, PackedBitmapPixelsFollowAColourTableAboveEightBits) {
  BmpSpec s;
  s.has_file_header = false;
  s.width = 1;
  s.bits = 24;
  s.colours_used = 2;
  s.palette.assign(8, 0xEE);
  s.body = {1, 2, 3, 0};
  BmpHeader h;
  ASSERT_EQ(Parse(BuildBmp(s), BmpContainer::kPacked, &h), 0);
  // A packed bitmap has no bfOffBits, so the declared count places the rows even at 24 bits: 40
  // header bytes + 2 × 4 = 48, though no entry is read.
  EXPECT_EQ(h.pixel_offset, 48u);
  EXPECT_EQ(h.palette_entries, 0u);
}

// Above 8 bits the colour table is optional and never read: its count is
// not judged, however large, and in a file bfOffBits alone places the rows.
// Such a file is no packed bitmap as it stands, whose count would place them.
TEST(BmpHeader, AboveEightBitsTheColourCountIsNotJudged) {
  for (const uint16_t bits : {uint16_t{16}, uint16_t{24}, uint16_t{32}}) {
    for (const uint32_t colours : {257u, 300u, 0xFFFFFFFFu}) {
      SCOPED_TRACE(testing::Message() << bits << " bits, " << colours << " colours");
      BmpSpec s;
      s.width = 3;
      s.height = 2;
      s.bits = bits;
      s.colours_used = colours;
      // BmpRowBytes pads each row to 4 bytes: 3 pixels give 6 → 8 bytes at 16 bits, 9 → 12 at 24,
      // and 12 at 32.
      s.body.assign(static_cast<size_t>(2 * BmpRowBytes(3, bits)), 0x5C);
      BmpHeader h;
      ASSERT_EQ(Parse(BuildBmp(s), BmpContainer::kFile, &h), 0);
      // The spec holds no palette bytes, so the rows start right after the headers at 14 + 40 =
      // 54, whatever colours_used claims.
      EXPECT_EQ(h.pixel_offset, 54u);
      EXPECT_EQ(h.palette_entries, 0u);
      EXPECT_EQ(h.available_data_bytes, s.body.size());
      EXPECT_FALSE(BmpFileIsPackedBitmap(h));
    }
  }
}

TEST(BmpHeader, RefusesHostileAndUnsupportedHeaders) {
  struct Case {
    const char* name;
    void (*damage)(BmpSpec&);
    int expected;
  };
  // OS/2 sizes 12 and 64 count as unsupported options, while the unknown size 44 is a syntax
  // error. With SmallSpec's 16 palette bytes, 200 colours would need 800 bytes and run past the
  // file's end. The oversized widths and pixel counts, up to 0x7FFFFFFF squared, must report
  // exceeding the implementation.
  const Case cases[] = {
      {"os2 core header", [](BmpSpec& s) { s.info_header_bytes = 12; }, kIpiNonPermissibleOption},
      {"os2 v2 header", [](BmpSpec& s) { s.info_header_bytes = 64; }, kIpiNonPermissibleOption},
      {"unknown header size", [](BmpSpec& s) { s.info_header_bytes = 44; }, kIpiSyntaxError},
      {"zero width", [](BmpSpec& s) { s.width = 0; }, kIpiSyntaxError},
      {"zero height", [](BmpSpec& s) { s.height = 0; }, kIpiSyntaxError},
      {"top-down", [](BmpSpec& s) { s.height = -2; }, kIpiSyntaxError},
      {"negative width", [](BmpSpec& s) { s.width = -3; }, kIpiSyntaxError},
      {"2 bits", [](BmpSpec& s) { s.bits = 2; }, kIpiSyntaxError},
      {"bit fields", [](BmpSpec& s) { s.compression = 3; }, kIpiSyntaxError},
      {"rle4 at 8 bits", [](BmpSpec& s) { s.compression = 2; }, kIpiSyntaxError},
      {"jpeg body", [](BmpSpec& s) { s.compression = 4; }, kIpiSyntaxError},
      {"257 colours", [](BmpSpec& s) { s.colours_used = 257; }, kIpiSyntaxError},
      {"2^32-1 colours", [](BmpSpec& s) { s.colours_used = 0xFFFFFFFF; }, kIpiSyntaxError},
      {"palette past the end", [](BmpSpec& s) { s.colours_used = 200; }, kIpiSyntaxError},
      {"wide beyond the limit", [](BmpSpec& s) { s.width = (1 << 24) + 1; }, kIpiExceedImplementation},
      {"too many pixels", [](BmpSpec& s) { s.width = 1 << 15; s.height = 1 << 14; }, kIpiExceedImplementation},
      {"widest int", [](BmpSpec& s) { s.width = 0x7FFFFFFF; s.height = 0x7FFFFFFF; }, kIpiExceedImplementation},
  };
  // Each case starts from a fresh SmallSpec, so only the named field differs from a file that
  // parses.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpSpec s = SmallSpec();
    c.damage(s);
    EXPECT_EQ(Parse(BuildBmp(s), BmpContainer::kFile), c.expected);
  }
}

TEST(BmpHeader, RefusesOffsetsOutsideTheFile) {
  std::vector<uint8_t> good = BuildBmp(SmallSpec());
  ASSERT_EQ(Parse(good, BmpContainer::kFile), 0);
  struct Case {
    const char* name;
    size_t offset;
    uint32_t value;
  };
  // Offset 10 holds bfOffBits, which is 70 in the good file. The value 30 falls inside the info
  // header (bytes 14 to 53) and 66 inside the colour table (54 to 69); these are refused like any
  // start past the 78 bytes.
  const Case cases[] = {
      {"pixels past the end", 10, 1000},
      {"pixels at 2^32-1", 10, 0xFFFFFFFF},
      {"pixels inside the info header", 10, 30},
      {"pixels inside the colour table", 10, 66},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = good;
    bmp_test::PatchU32(bytes, c.offset, 70, c.value);
    EXPECT_EQ(Parse(bytes, BmpContainer::kFile), kIpiSyntaxError);
  }
  std::vector<uint8_t> bad_magic = good;
  // Lowering the first signature byte must fail the file check even though every other byte is
  // intact.
  bmp_test::PatchByte(bad_magic, 0, 'B', 'b');
  EXPECT_EQ(Parse(bad_magic, BmpContainer::kFile), kIpiSyntaxError);
}

// The highest index the rows use, padding bits left out, and whether the
// file less its file header is a packed bitmap as it stands.
TEST(BmpHeader, HighestIndexAndPackedForm) {
  struct Case {
    const char* name;
    uint16_t bits;
    uint32_t colours_used;
    std::vector<uint8_t> body;  // 3 x 2 pixels, bottom row first
    int32_t highest;
  };
  // At 4 bits a row holds 2 data bytes padded to 4: 0x12 0x0F gives 1, 2, 0 and 0x30 0x5F gives 3,
  // 0, 5, so 5 is highest and the padding nibble F is skipped. At 1 bit, 0x5F is 0101 1111, giving
  // pixels 0, 1, 0. The 8-bit case shows the highest index can exceed colours_used: 200 against 4.
  const Case cases[] = {
      // The fourth nibble and the bits past the third are padding, set here.
      {"4 bits", 4, 16, {0x12, 0x0F, 0xFF, 0xFF, 0x30, 0x5F, 0xFF, 0xFF}, 5},
      {"1 bit", 1, 2, {0x1F, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}, 0},
      {"1 bit, set", 1, 2, {0x5F, 0xFF, 0xFF, 0xFF, 0x00, 0xFF, 0xFF, 0xFF}, 1},
      {"8 bits", 8, 4, {0, 1, 200, 0xFF, 3, 2, 1, 0xFF}, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    BmpSpec s = SmallSpec();
    s.bits = c.bits;
    s.colours_used = c.colours_used;
    s.palette.assign(4 * c.colours_used, 0x40);
    s.body = c.body;
    const std::vector<uint8_t> file = BuildBmp(s);
    BmpHeader h;
    ASSERT_EQ(Parse(file, BmpContainer::kFile, &h), 0);
    EXPECT_EQ(BmpHighestIndex(file, h), c.highest);
    // Every case keeps the 40-byte header with the rows right after the palette, which is the
    // packed-bitmap layout once the 14 file-header bytes are dropped.
    EXPECT_TRUE(BmpFileIsPackedBitmap(h));
  }
  // A gap before the rows, or a larger info header: not a packed bitmap.
  BmpSpec larger = SmallSpec();
  larger.info_header_bytes = 124;
  BmpHeader h;
  ASSERT_EQ(Parse(BuildBmp(larger), BmpContainer::kFile, &h), 0);
  EXPECT_FALSE(BmpFileIsPackedBitmap(h));
  std::vector<uint8_t> gap = BuildBmp(SmallSpec());
  // Moving bfOffBits from 70 to 72 and inserting two bytes at 70 keeps the rows intact but leaves
  // a gap after the palette.
  bmp_test::PatchU32(gap, 10, 70, 72);
  gap.insert(gap.begin() + 70, {0, 0});
  ASSERT_EQ(Parse(gap, BmpContainer::kFile, &h), 0);
  EXPECT_FALSE(BmpFileIsPackedBitmap(h));
}

TEST(BmpHeader, EveryCutIntoTheHeadersOrPaletteIsRefused) {
  const std::vector<uint8_t> good = BuildBmp(SmallSpec());
  // Lengths 0 through 69 cut into the 54 header bytes or the 16 palette bytes.
  for (size_t length = 0; length < 70; ++length) {
    SCOPED_TRACE(length);
    const std::vector<uint8_t> cut(good.begin(), good.begin() + length);
    EXPECT_EQ(Parse(cut, BmpContainer::kFile), kIpiSyntaxError);
  }
  // Rows that are missing are the data pass's to report.
  BmpHeader h;
  // At exactly 70 bytes the headers and palette are whole, so parsing succeeds with no row bytes
  // available.
  const std::vector<uint8_t> no_rows(good.begin(), good.begin() + 70);
  ASSERT_EQ(Parse(no_rows, BmpContainer::kFile, &h), 0);
  EXPECT_EQ(h.available_data_bytes, 0u);
}

TEST(BmpHeader, RunLengthSizesAreBoundedByTheBytesPresent) {
  BmpSpec s = SmallSpec();
  s.compression = 1;
  // An 8-bit body with compression 1 (RLE8); image_size gives its coded length.
  s.body = {3, 7, 0, 0, 3, 8, 0, 1};
  struct Case {
    const char* name;
    uint32_t image_size;
    int expected;
    uint64_t data_bytes;
  };
  // A size of 0 or one past the end is bounded to the 8 bytes present, and a smaller size is kept
  // as given. 0x80000000 read as signed is negative, and a single byte is refused.
  const Case cases[] = {
      {"exact", 8, 0, 8},
      {"none given: to the end", 0, 0, 8},
      {"past the end: cut", 5000, 0, 8},
      {"shorter", 4, 0, 4},
      {"negative", 0x80000000u, kIpiSyntaxError, 0},
      {"one byte", 1, kIpiSyntaxError, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    s.image_size = c.image_size;
    BmpHeader h;
    ASSERT_EQ(Parse(BuildBmp(s), BmpContainer::kFile, &h), c.expected);
    if (c.expected == 0) {
      EXPECT_EQ(h.data_bytes, c.data_bytes);
    }
  }
}

}  // namespace
