// The coder of compression 264 on its own: the encoder's options, its
// stream checked by zlib and by pngtopam (wrapped into a PNG file here),
// and the decoder on streams that are short, long, broken or interlaced,
// with progressive display by passes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/codes.h"
#include "core/objects/attributes.h"
#include "core/status.h"
#include "core/streams/stream.h"
#include "interchange/common/interchange_codes.h"
#include "interchange/dispatch/read_front.h"
#include "interchange/png/png_codec.h"
#include "interchange/png/tests/png_test_support.h"
#include "tests/support/test_support.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace png_deflate_codec_test_cases {
namespace {

using png_test::Picture;

// The rows of a picture in the PNG layout, each behind a filter byte 0.
std::vector<uint8_t> PngRows(const Picture& p) {
  // Builds the raw scanlines of a picture, so that a stream can be compared byte for byte after
  // inflating, or built by deflating them.
  std::vector<uint8_t> rows;
  for (int y = 0; y < p.height; ++y) {
    // Every row opens with filter type 0, so the row bytes that follow are the samples themselves.
    rows.push_back(0);
    // At 8 bits the samples of one pixel sit side by side, pixel after pixel; for RGB that is r,
    // g, b for each x.
    if (p.depth == 8) {
      for (int x = 0; x < p.width; ++x) {
        for (int c = 0; c < p.channels; ++c) rows.push_back(p.at(y, x, c));
      }
      continue;
    }
    // Below 8 bits only channel 0 is packed, several samples to a byte: depth 4 gives 2 and depth
    // 1 gives 8. So a 13-wide row at depth 4 takes 7 bytes.
    const int per_byte = 8 / p.depth;
    for (int x = 0; x < p.width; x += per_byte) {
      uint8_t byte = 0;
      for (int k = 0; k < per_byte; ++k) {
        // Slots past the row's end are padded with 0, for example the low nibble of the seventh
        // byte in a 13-wide 4-bit row.
        const int v = x + k < p.width ? p.at(y, x + k, 0) : 0;
        // The first sample takes the highest bits. At depth 4, k = 0 shifts by 4 and k = 1 by 0;
        // at depth 1 the shifts run from 7 down to 0.
        byte = static_cast<uint8_t>(byte | v << (8 - p.depth * (k + 1)));
      }
      rows.push_back(byte);
    }
  }
  return rows;
}

class DeflateCoder : public ::testing::Test {
 protected:
  // Each test opens its own system before it runs and closes it afterwards, so every test starts
  // from a fresh system.
  void SetUp() override { sys_ = IpiOpenSystem(nullptr); }
  void TearDown() override { IpiCloseSystem(sys_); }

  // Makes an empty coded object shaped like the picture. Depth 1 is described as boolean data and
  // every other depth as nonnegative. The extra pairs are appended after the shape, so a repeated
  // name such as repository appears twice, with the caller's value last.
  IpiObject* NewCoded(const Picture& p, std::vector<IpiAttribute> extra = {}) {
    std::vector<IpiAttribute> shape = {{"xDimension", p.width},
                                       {"yDimension", p.height},
                                       {"bDimension", p.channels},
                                       {"dataType", p.depth == 1 ? kDataTypeBoolean : kDataTypeNonnegative},
                                       {"dataPrecision", p.depth},
                                       {"compression", kCompressionDeflatePng},
                                       {"repository", kRepositoryFile}};
    shape.insert(shape.end(), extra.begin(), extra.end());
    return IpiCreateObject(sys_, nullptr, &kGenericImageClass, nullptr, shape.data(), static_cast<int>(shape.size()));
  }
  // Builds the decoder's target, shaped like the picture but with every sample 0, so rows the
  // decoder never writes stay zero.
  IpiObject* NewPlain(const Picture& p) {
    Picture empty = p;
    std::fill(empty.samples.begin(), empty.samples.end(), 0);
    return png_test::MakeImage(sys_, empty);
  }
  // Reads the whole coded stream, as many bytes as the object's size states. It uses EXPECT rather
  // than ASSERT because gtest's ASSERT macros cannot be used in a function that returns a value.
  std::vector<uint8_t> CodedBytes(IpiObject* coded) {
    std::vector<uint8_t> bytes(static_cast<size_t>(coded->fields.size));
    IpiStream* stream = IpiOpenStream(sys_, coded, "r", 0);
    EXPECT_NE(stream, nullptr);
    EXPECT_EQ(IpiReadBytes(sys_, stream, 0, bytes.data(), coded->fields.size), coded->fields.size);
    EXPECT_EQ(IpiCloseStream(sys_, stream), 0);
    return bytes;
  }
  // A coded object in memory holding `bytes`, with `size` as its stated size.
  IpiObject* CodedFrom(const Picture& p, std::vector<uint8_t>& bytes, int64_t size, bool interlaced = false) {
    // The object points straight at the caller's buffer, which is why `bytes` is taken by
    // reference and must outlive the object.
    std::vector<IpiAttribute> extra = {{"repository", kRepositoryCallerMemory},
                                       {"applicationAddressSpace", reinterpret_cast<intptr_t>(bytes.data())},
                                       {"size", static_cast<intptr_t>(size)}};
    // An interlaced stream also gets the PNG format and the interlace flag, so the decoder reads
    // the bytes as passes rather than as plain rows.
    if (interlaced) {
      extra.push_back({"fileFormat", kFormatPng});
      extra.push_back({"interlacedImage", 1});
    }
    return NewCoded(p, extra);
  }

  IpiSystem* sys_ = nullptr;
  // Holds the files handed to pngtopam, ImageMagick and pngcheck.
  testing_support::ScopedTempDir dir_;
};

// One 8-bit grey image is encoded into coded objects whose shape or options the encoder must
// reject. Only the coded side changes from case to case.
TEST_F(DeflateCoder, EncoderRefusesOptionsItCannotCode) {
  const Picture grey = png_test::MakePicture(8, 4, 1, 8, 1);
  struct Case {
    const char* name;
    Picture coded_shape;
    std::vector<IpiAttribute> extra;
    int expected;
  };
  // Each variant differs from the accepted grey shape in one respect: four bands, 16 bits, 2 bits
  // or 1 bit.
  Picture four_bands = png_test::MakePicture(8, 4, 4, 8, 1);
  Picture sixteen = grey;
  sixteen.depth = 16;
  Picture two_bits = grey;
  two_bits.depth = 2;
  Picture one_bit = grey;
  one_bit.depth = 1;
  // Levels 0 and 10 lie just outside levels 1 and 9, which succeed in the tests below. A 1-bit
  // coded shape over 8-bit samples counts as a type mismatch, not as a bad option.
  const Case cases[] = {
      {"level 0", grey, {{"compressionLevel", 0}}, kIpiNonPermissibleOption},
      {"level 10", grey, {{"compressionLevel", 10}}, kIpiNonPermissibleOption},
      {"filter 5", grey, {{"filter", 5}}, kIpiNonPermissibleOption},
      {"four bands", four_bands, {}, kIpiNonPermissibleOption},
      {"16 bits", sixteen, {}, kIpiNonPermissibleOption},
      {"2 bits", two_bits, {}, kIpiNonPermissibleOption},
      {"two planes", grey, {{"zDimension", 2}}, kIpiNonPermissibleOption},
      {"8-bit image into 1-bit rows", one_bit, {}, kIpiMismatchDataType},
  };
  IpiObject* image = png_test::MakeImage(sys_, grey);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IpiObject* coded = NewCoded(c.coded_shape, c.extra);
    EXPECT_EQ(EncodeDeflatePng(sys_, image, coded), c.expected);
    // A refused encode must leave the coded size at 0.
    EXPECT_EQ(coded->fields.size, 0) << "size set on failure";
  }
}

// With filtering off, inflating the stream must give exactly PngRows. Width 13 fits neither 8
// one-bit samples nor 2 four-bit samples per byte, so the padded last byte of each packed row is
// checked too.
TEST_F(DeflateCoder, FilterNoneStreamHoldsThePlainRows) {
  for (const Picture& p : {png_test::MakePicture(13, 7, 1, 1, 2), png_test::MakePicture(13, 7, 1, 4, 2),
                           png_test::MakePicture(13, 7, 1, 8, 2), png_test::MakePicture(13, 7, 3, 8, 2)}) {
    SCOPED_TRACE(testing::Message() << p.channels << " x " << p.depth << " bits");
    IpiObject* coded = NewCoded(p, {{"filter", kPngFilterOptionNone}, {"compressionLevel", 9}});
    ASSERT_EQ(EncodeDeflatePng(sys_, png_test::MakeImage(sys_, p), coded), 0);
    const std::vector<uint8_t> expected = PngRows(p);
    // Inflate is told the expected length. At depth 1 that is 7 rows of 1 + 2 bytes, or 21 bytes.
    EXPECT_TRUE(png_test::Inflate(CodedBytes(coded), expected.size()) == expected);
  }
}

// A stream using all filters at level 1 is checked by an outside decoder and then by ours.
TEST_F(DeflateCoder, FilteredStreamDecodesInPngtopam) {
  for (const Picture& p : {png_test::MakePicture(57, 31, 1, 8, 3), png_test::MakePicture(57, 31, 3, 8, 3)}) {
    SCOPED_TRACE(p.channels);
    IpiObject* coded = NewCoded(p, {{"filter", kPngFilterOptionAll}, {"compressionLevel", 1}});
    ASSERT_EQ(EncodeDeflatePng(sys_, png_test::MakeImage(sys_, p), coded), 0);
    // The stream becomes a PNG with one IDAT. Its header says 8 bits and colour type 0 for grey or
    // 2 for RGB, matching the picture's bands.
    const std::vector<uint8_t> file = png_test::PngBuilder()
                                          .Header(p.width, p.height, 8, p.channels == 1 ? 0 : 2)
                                          .Chunk("IDAT", CodedBytes(coded))
                                          .End()
                                          .bytes();
    const std::string path = dir_.File("wrapped.png");
    testing_support::WriteFileBytes(path, file);
    std::string pam_text;
    // pngtopam must exit with status 0. Its PAM output is then parsed and compared sample for
    // sample.
    ASSERT_EQ(testing_support::RunCommand("pngtopam " + path, &pam_text), 0);
    png_test::Pam pam;
    ASSERT_TRUE(png_test::ParsePam(std::vector<uint8_t>(pam_text.begin(), pam_text.end()), &pam));
    EXPECT_TRUE(pam.samples == p.samples);
    // And back through our own decoder.
    IpiObject* plain = NewPlain(p);
    // The same coded object then goes back through DecodeInflatePng into a zeroed target.
    ASSERT_EQ(DecodeInflatePng(sys_, coded, plain), 0);
    EXPECT_TRUE(png_test::ReadPicture(sys_, plain, 8).samples == p.samples);
  }
}

// Every broken stream must give a syntax error, both as the result and as the system's last error.
// The rows before the fault must still be written.
TEST_F(DeflateCoder, DecoderRefusesBrokenStreamsAndKeepsTheRowsBeforeTheFault) {
  const Picture p = png_test::MakePicture(16, 10, 1, 8, 4);
  const std::vector<uint8_t> rows = PngRows(p);
  // Each row is 17 bytes, a filter byte plus 16 samples. Level 0 keeps them uncompressed, so a
  // byte count into the stream lands inside a known row.
  const std::vector<uint8_t> good = png_test::Deflate(rows, 0);  // stored blocks: row bytes sit in the stream
  std::vector<uint8_t> bad_filter_rows = rows;
  // Offset 17 * 6 = 102 is the filter byte of row 6 in the raw rows. The value 5 lies past filter
  // types 0 to 4, so rows 0 to 5 decode and row 6 fails.
  bad_filter_rows[17 * 6] = 5;  // row 6's filter type
  std::vector<uint8_t> long_rows = rows;
  // Appending the first 17 bytes again adds an eleventh row to a 10-row picture.
  long_rows.insert(long_rows.end(), rows.begin(), rows.begin() + 17);
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    int64_t stated;   // "size"; -1: the bytes' count
    int rows_kept;    // rows that must equal the picture
  };
  // Three zero bytes follow the end of the stream, after its checksum.
  const std::vector<uint8_t> trailing = [&] {
    std::vector<uint8_t> b = good;
    b.insert(b.end(), {0, 0, 0});
    return b;
  }();
  // rows_kept counts the whole rows before each fault: 5 when the cut falls inside row 5, 10 when
  // only the checksum, the length or the trailing bytes are wrong, 6 for the bad filter, and 0
  // when the bytes are not zlib at all.
  const Case cases[] = {
      {"cut in row 5", {good.begin(), good.begin() + 11 + 17 * 5 + 9}, -1, 5},
      {"without its checksum", {good.begin(), good.end() - 4}, -1, 10},
      {"bytes after the end", trailing, -1, 10},
      {"last byte missing", good, static_cast<int64_t>(good.size()) - 1, 10},
      {"filter type 5", png_test::Deflate(bad_filter_rows), -1, 6},
      {"a row too many", png_test::Deflate(long_rows), -1, 10},
      {"not zlib", std::vector<uint8_t>(40, 0x55), -1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<uint8_t> bytes = c.bytes;
    // A stated size below the byte count shrinks the buffer, so the memory object's size and
    // contents agree. For "last byte missing" that leaves the good stream one byte short.
    if (c.stated >= 0 && c.stated < static_cast<int64_t>(bytes.size())) bytes.resize(static_cast<size_t>(c.stated));
    IpiObject* coded = CodedFrom(p, bytes, static_cast<int64_t>(bytes.size()));
    IpiObject* plain = NewPlain(p);
    EXPECT_EQ(DecodeInflatePng(sys_, coded, plain), kIpiSyntaxError);
    EXPECT_EQ(IpiGetLastError(sys_), kIpiSyntaxError);
    const Picture got = png_test::ReadPicture(sys_, plain, 8);
    // With one 8-bit band a row is `width` samples, so rows_kept 5 compares the first 5 * 16 = 80
    // samples.
    const size_t kept = static_cast<size_t>(c.rows_kept) * p.width;
    EXPECT_TRUE(std::equal(got.samples.begin(), got.samples.begin() + static_cast<std::ptrdiff_t>(kept), p.samples.begin()));
  }
}

// Adds a way to get an interlaced PNG from an outside encoder and read it through the read front.
class InterlacedFile : public DeflateCoder {
 protected:
  // A picture written interlaced by ImageMagick, read through the front.
  int ReadInterlaced(const Picture& p, IpiObject** image) {
    const std::string ppm = dir_.File("in.ppm");
    std::vector<uint8_t> bytes;
    // A binary PPM header with maxval 255, so the picture given must have three 8-bit bands.
    const std::string head = "P6\n" + std::to_string(p.width) + " " + std::to_string(p.height) + "\n255\n";
    bytes.assign(head.begin(), head.end());
    bytes.insert(bytes.end(), p.samples.begin(), p.samples.end());
    testing_support::WriteFileBytes(ppm, bytes);
    const std::string png = dir_.File("interlaced.png");
    // ImageMagick writes the PNG interlaced as RGB. pngcheck's report must then contain
    // "interlaced", which confirms the file really is interlaced.
    EXPECT_EQ(png_test::Run("convert-im6.q16 " + ppm + " -interlace PNG -define png:color-type=2 " + png), 0);
    std::string report;
    EXPECT_EQ(png_test::Run("pngcheck " + png, &report), 0);
    EXPECT_NE(report.find("interlaced"), std::string::npos);
    // Each call makes a new global-block image and overwrites the caller's pointer. The file paths
    // are reused, so the last call's file stays on disk for later reading.
    const IpiAttribute shape[] = {{"repository", kRepositoryGlobalBlock}};
    *image = IpiCreateObject(sys_, nullptr, &kGenericImageClass, nullptr, shape, 1);
    // The read result is returned rather than asserted, so callers can expect errors such as out
    // of range.
    return IpiReadFile(sys_, png.c_str(), *image, kFormatPng, nullptr, 0);
  }
};

TEST_F(InterlacedFile, ProgressivePassesFillTheirBlocks) {
  const Picture p = png_test::MakePicture(21, 19, 3, 8, 9);
  IpiObject* image = nullptr;
  ASSERT_EQ(ReadInterlaced(p, &image), 0);
  EXPECT_TRUE(png_test::ReadPicture(sys_, image, 8).samples == p.samples);

  // Progressive reading with pass 1 shows only the first pass, each of its samples filling an 8 x
  // 8 block. For example, pixel (13, 10) must equal pixel (8, 8).
  const IpiAttribute first_pass[] = {{"progressive", 1}, {"interlacePass", 1}};
  ASSERT_EQ(IpiSetSystemAttributes(sys_, first_pass, 2), 0);
  ASSERT_EQ(ReadInterlaced(p, &image), 0);
  const Picture blocks = png_test::ReadPicture(sys_, image, 8);
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      for (int c = 0; c < 3; ++c) ASSERT_EQ(blocks.at(y, x, c), p.at(y / 8 * 8, x / 8 * 8, c)) << x << ", " << y;
    }
  }
  // Progressive stays set from the earlier call, since nothing clears it. Pass 7 is the last, so
  // the full picture comes back.
  const IpiAttribute all_passes[] = {{"interlacePass", 7}};
  ASSERT_EQ(IpiSetSystemAttributes(sys_, all_passes, 1), 0);
  ASSERT_EQ(ReadInterlaced(p, &image), 0);
  EXPECT_TRUE(png_test::ReadPicture(sys_, image, 8).samples == p.samples);
  // Values 0 and 8 lie outside passes 1 to 7. The system accepts the value, but the read then
  // reports out of range.
  for (intptr_t pass : {0, 8}) {
    const IpiAttribute bad[] = {{"interlacePass", pass}};
    ASSERT_EQ(IpiSetSystemAttributes(sys_, bad, 1), 0);
    EXPECT_EQ(ReadInterlaced(p, &image), kIpiOutOfRange);
  }
}

// Widths 1 to 5 and heights up to 9 leave some interlace passes without pixels. Width 1, for
// instance, has no column 4, 2 or 1, so three passes are empty. Each size must still decode
// exactly.
TEST_F(InterlacedFile, NarrowAndShortImagesSkipEmptyPasses) {
  for (int width = 1; width <= 5; ++width) {
    for (int height : {1, 2, 3, 5, 9}) {
      SCOPED_TRACE(testing::Message() << width << " x " << height);
      // The seed differs for each size; 3 x 5 uses 35.
      const Picture p = png_test::MakePicture(width, height, 3, 8, static_cast<uint32_t>(width * 10 + height));
      IpiObject* image = nullptr;
      ASSERT_EQ(ReadInterlaced(p, &image), 0);
      EXPECT_TRUE(png_test::ReadPicture(sys_, image, 8).samples == p.samples);
    }
  }
}

TEST_F(InterlacedFile, ACutStreamKeepsThePassesDecoded) {
  const Picture p = png_test::MakePicture(32, 32, 3, 8, 12);
  IpiObject* image = nullptr;
  ASSERT_EQ(ReadInterlaced(p, &image), 0);
  // The same stream cut near its end: pass 6 (the odd rows) is incomplete.
  const std::vector<uint8_t> file = testing_support::ReadFileBytes(dir_.File("interlaced.png"));
  // The chunk offset points at its length field, and the data starts 8 bytes later, after length
  // and type. The first IDAT is taken as the whole stream.
  const size_t idat = png_test::FindChunk(file, "IDAT");
  std::vector<uint8_t> stream(file.begin() + static_cast<std::ptrdiff_t>(idat + 8),
                              file.begin() + static_cast<std::ptrdiff_t>(idat + 8 + png_test::ReadU32Be(file, idat)));
  // The cap of 65536 bytes is more than the raw passes of a 32 x 32 RGB picture need.
  const std::vector<uint8_t> raw = png_test::Inflate(stream, 1 << 16);
  // The last pass holds the 16 odd rows of 1 + 96 bytes each, 1552 bytes in all. Dropping the last
  // 200 raw bytes therefore cuts only that pass. Recompressing gives a well-formed zlib stream
  // that is simply short.
  std::vector<uint8_t> cut = png_test::Deflate({raw.begin(), raw.end() - 200}, 6);
  IpiObject* coded = CodedFrom(p, cut, static_cast<int64_t>(cut.size()), true);
  IpiObject* plain = NewPlain(p);
  // The short stream must be refused, yet every even row, filled by the earlier passes, must
  // already hold the picture's values. Band 0 is checked.
  EXPECT_EQ(DecodeInflatePng(sys_, coded, plain), kIpiSyntaxError);
  const Picture got = png_test::ReadPicture(sys_, plain, 8);
  for (int y = 0; y < 32; y += 2) {
    for (int x = 0; x < 32; ++x) ASSERT_EQ(got.at(y, x, 0), p.at(y, x, 0)) << x << ", " << y;
  }
}

}  // namespace
}  // namespace png_deflate_codec_test_cases
