// The TIFF reader on files laid out in code: both byte orders, the header
// description, the cases the reader refuses and with which code, hostile
// files made by patching a good one, a truncation sweep, directory chains
// and pages, and a file large enough to be read through the file itself.
#include "interchange/tiff/tiff_reader.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/objects/attributes.h"
#include "core/objects/composite_array.h"
#include "core/status.h"
#include "interchange/common/interchange_codes.h"
#include "interchange/dispatch/read_dispatch.h"
#include "interchange/dispatch/read_front.h"
#include "interchange/identify/image_count.h"
#include "interchange/tiff/tiff_tags.h"
#include "tests/support/test_support.h"
#include "tests/support/tiff_test_support.h"

namespace {

using tiff_test::BuildTiff;
using tiff_test::BuiltTiff;
using tiff_test::Bytes;
using tiff_test::Page;
using tiff_test::PatchU16;
using tiff_test::PatchU32;

// Short names for the two byte orders, after the two-letter marks a TIFF header opens with; most
// tests run once in each order.
constexpr ByteOrder kII = ByteOrder::kLittleEndian;
constexpr ByteOrder kMM = ByteOrder::kBigEndian;

// Byte i is i * step + i / 5, cut to 8 bits, so neighbouring bytes differ and a misplaced byte
// shows; with step 7 the first bytes are 0, 7, 14, 21, 28, 36, 43.
Bytes Ramp(size_t count, int step = 7) {
  Bytes out(count);
  for (size_t i = 0; i < count; ++i) out[i] = static_cast<uint8_t>(i * step + i / 5);
  return out;
}

// Every object a test makes is created in sys_, which is opened before each test and closed after
// it, so objects are not deleted one by one here.
class TiffReaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    sys_ = IpiOpenSystem(nullptr);
    // An assertion in SetUp ends the test before its body runs, so no test body sees a null
    // system.
    ASSERT_NE(sys_, nullptr);
  }
  void TearDown() override { IpiCloseSystem(sys_); }

  // A lookup table object is made first and its id passed as "lut", so every image owns a table
  // the palette test can read back; 2 is the number of attribute pairs in shape.
  IpiObject* NewImage(const IpiObjectClass* cls = &kGenericImageClass) {
    IpiObject* lut = IpiCreateObject(sys_, nullptr, &kLookupTableClass, nullptr, nullptr, 0);
    const IpiAttribute shape[] = {{"repository", kRepositoryGlobalBlock},
                                  {"lut", static_cast<intptr_t>(IpiObjectId(lut))}};
    return IpiCreateObject(sys_, nullptr, cls, nullptr, shape, 2);
  }
  // Header pass and data pass (or decode) through the memory read front.
  int Import(const Bytes& file, IpiObject* image) {
    // The file is read straight from the vector's memory; its size goes as a 64-bit count and no
    // extra attributes follow.
    return IpiImportImage(sys_, file.data(), image, kFormatTiff, static_cast<int64_t>(file.size()), nullptr, 0);
  }
  int ReadPass(const Bytes& file, IpiObject* target, int mode) {
    // The memory read front finds the file through these two pairs: its address in this process
    // and its length in bytes.
    const IpiAttribute pairs[] = {{"applicationAddressSpace", reinterpret_cast<intptr_t>(file.data())},
                                  {"size", static_cast<intptr_t>(file.size())}};
    // mode picks the header pass or both passes; any other value, such as 5, is refused with
    // kIpiOutOfRange, as ClassMustHoldTheImage checks.
    return IpiReadImageFile(sys_, nullptr, target, kFormatTiff, mode, pairs, 2);
  }
  // Plain attributes come back as their value; table attributes such as strip offsets or rationals
  // come back as a pointer packed into the same intptr_t.
  intptr_t Get(IpiObject* obj, const char* name) { return IpiInquireAttribute(sys_, obj, name); }
  std::vector<uint32_t> Words(IpiObject* obj, const char* name, size_t count) {
    // The caller must not ask for more words than the attribute holds; a null pointer gives an
    // empty vector, so a dropped rational never equals {300, 1}.
    const auto* p = reinterpret_cast<const uint32_t*>(Get(obj, name));
    return p == nullptr ? std::vector<uint32_t>{} : std::vector<uint32_t>(p, p + count);
  }
  // The image's elements as one byte each, band after band; see ImageElements in the test support.
  Bytes Elements(IpiObject* image) { return tiff_test::ImageElements(sys_, image); }

  IpiSystem* sys_ = nullptr;
};

// The position of an out-of-line table of page 0 of a little-endian file.
size_t Table(const BuiltTiff& t, const Bytes& b, uint16_t tag) {
  // The value field of a table's entry holds the table's file offset, put together here low byte
  // first, so this helper is right only for little-endian files.
  const size_t field = t.ValueField(0, tag);
  // The top byte is widened to size_t before the shift, so a byte of 0x80 or more cannot run into
  // the sign bit of an int.
  return b[field] | (b[field + 1] << 8) | (b[field + 2] << 16) | (size_t{b[field + 3]} << 24);
}

// A 6 x 4 grey page in two strips: the base of the hostile files.
BuiltTiff BaseGrey(ByteOrder order) { return BuildTiff({tiff_test::GreyPage(6, 4, 2, Ramp(24))}, order); }

TEST_F(TiffReaderTest, ReadsGreyAndRgbInBothByteOrders) {
  for (const ByteOrder order : {kII, kMM}) {
    // Labels every failure in this round with the byte order being tested.
    SCOPED_TRACE(order == kII ? "II" : "MM");
    const Bytes grey = Ramp(35);
    const BuiltTiff g = BuildTiff({tiff_test::GreyPage(7, 5, 2, grey)}, order);
    IpiObject* image = NewImage();
    ASSERT_EQ(Import(g.bytes, image), 0);
    EXPECT_EQ(Elements(image), grey);
    // One band: a grey page gives a single-band image of unsigned 8-bit samples.
    EXPECT_EQ(Get(image, "bDimension"), 1);
    EXPECT_EQ(Get(image, "dataType"), kDataTypeNonnegative);
    EXPECT_EQ(Get(image, "dataPrecision"), 8);
    EXPECT_EQ(Get(image, "byteOrder"), order == kII ? kOrderLsbFirst : kOrderMsbFirst);
    EXPECT_EQ(Get(image, "compression"), kCompressionNone);
    EXPECT_EQ(Get(image, "photometricInterpretation"), kPhotometricCodeBlackIsZero);
    EXPECT_EQ(Get(image, "resolutionUnit"), kResolutionUnitCodeInch);
    EXPECT_EQ(Get(image, "rowsPerStrip"), 2);
    EXPECT_EQ(Get(image, "stripsPerImage"), 3);
    // 5 rows in strips of 2 rows make 3 strips; a full strip is 7 x 2 = 14 bytes and the last
    // holds the one row left, 7 bytes.
    EXPECT_EQ(Words(image, "stripByteCounts", 3), (std::vector<uint32_t>{14, 14, 7}));
    // The builder puts the strips right after the 8-byte header, so they start at 8, 8 + 14 = 22
    // and 22 + 14 = 36.
    EXPECT_EQ(Words(image, "stripOffsets", 3), (std::vector<uint32_t>{8, 22, 36}));
    // The builder's grey page carries these resolutions; each rational is read as numerator then
    // denominator.
    EXPECT_EQ(Words(image, "xResolution", 2), (std::vector<uint32_t>{300, 1}));
    EXPECT_EQ(Words(image, "yResolution", 2), (std::vector<uint32_t>{150, 1}));

    // Red, green, blue samples become three bands of a colour image.
    const Bytes rgb = Ramp(36, 11);
    // 4 x 3 pixels of three interleaved samples each, one row per strip: 36 bytes in all.
    const BuiltTiff c = BuildTiff({tiff_test::RgbPage(4, 3, 1, rgb)}, order);
    IpiObject* colour = NewImage(&kColourImageClass);
    ASSERT_EQ(Import(c.bytes, colour), 0);
    Bytes bands;
    for (int b = 0; b < 3; ++b) {
      // The expected elements are band-sequential: band b takes sample b of each of the 12 pixels,
      // so band 1, element 2 is rgb[7].
      for (int i = 0; i < 12; ++i) bands.push_back(rgb[static_cast<size_t>(3 * i + b)]);
    }
    EXPECT_EQ(Elements(colour), bands);
    EXPECT_EQ(Get(colour, "colourSpace"), kColourSpaceRgb);
    EXPECT_EQ(Get(colour, "photometricInterpretation"), kPhotometricCodeRgb);
  }
}

TEST_F(TiffReaderTest, DescribesWhatTheDirectorySays) {
  // A bilevel page coded with T4Options 5: two-dimensional coding with fill
  // bits; the coded strip is carried as it is.
  Page fax = tiff_test::GreyPage(16, 2, 2, Bytes(32, 0));
  // One bit a sample makes the page bilevel, so "dataType" becomes Boolean.
  fax.Set(kTiffTagBitsPerSample, kTiffTypeShort, {1});
  fax.Set(kTiffTagCompression, kTiffTypeShort, {kTiffCompressionCcittT4});
  fax.Set(kTiffTagT4Options, kTiffTypeLong, {5});
  fax.Set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {kTiffPhotometricWhiteIsZero});
  fax.Set(kTiffTagOrientation, kTiffTypeShort, {3});
  fax.Set(kTiffTagFillOrder, kTiffTypeShort, {2});
  fax.Set(kTiffTagNewSubfileType, kTiffTypeLong, {2});
  fax.Set(kTiffTagPageNumber, kTiffTypeShort, {1, 3});
  fax.Set(kTiffTagResolutionUnit, kTiffTypeShort, {kTiffResolutionUnitCentimetre});
  // The 32 zero bytes of the builder are replaced by a single 3-byte coded strip; the reader keeps
  // it coded, so "size" below is those 3 bytes.
  fax.strips = {{0x12, 0x34, 0x56}};
  const BuiltTiff f = BuildTiff({fax}, kII);
  IpiObject* image = NewImage();
  ASSERT_EQ(ReadPass(f.bytes, image, kReadModeHeader), 0);
  EXPECT_EQ(Get(image, "compression"), kCompressionCcittMr);
  // Bit 2 of T4Options (fill bits) sets eolState, while bit 0 (two-dimensional) picks the MR
  // coding checked above.
  EXPECT_EQ(Get(image, "eolState"), 1);
  EXPECT_EQ(Get(image, "dataType"), kDataTypeBoolean);
  EXPECT_EQ(Get(image, "bitOrder"), kOrderLsbFirst);
  EXPECT_EQ(Get(image, "orientation"), kOrientationCodeBottomRight);
  EXPECT_EQ(Get(image, "newSubfileType"), kSubfileCodePage);
  // PageNumber {1, 3} is packed with the first value in the high 16 bits: 1 x 65536 + 3.
  EXPECT_EQ(Get(image, "pageNumber"), 65536 + 3);
  EXPECT_EQ(Get(image, "resolutionUnit"), kResolutionUnitCodeCentimetre);
  EXPECT_EQ(Get(image, "photometricInterpretation"), kPhotometricCodeWhiteIsZero);
  EXPECT_EQ(Get(image, "size"), 3);
  // The data pass into an object of that coding copies the strip.
  const IpiAttribute shape[] = {{"repository", kRepositoryGlobalBlock}};
  // The header-pass image is passed in creating the holder, and after the data pass the holder's
  // size is again the 3 bytes of the coded strip.
  IpiObject* holder = IpiCreateObject(sys_, nullptr, &kGenericImageClass, image, shape, 1);
  ASSERT_EQ(ReadPass(f.bytes, holder, kReadModeBoth), 0);
  EXPECT_EQ(Get(holder, "size"), 3);

  // One StripOffsets value and no StripByteCounts: one plain strip, here
  // behind the directory.
  Page bare = tiff_test::GreyPage(3, 2, 2, Ramp(6));
  bare.strips.clear();
  bare.Set(kTiffTagStripOffsets, kTiffTypeLong, {0});
  BuiltTiff g = BuildTiff({bare}, kMM);
  const Bytes pixels = Ramp(6);
  // PatchU32 is given the old value 0 it expects to find, and the new offset is the file's length
  // before the append.
  PatchU32(g.bytes, g.ValueField(0, kTiffTagStripOffsets), kMM, 0, static_cast<uint32_t>(g.bytes.size()));
  g.bytes.insert(g.bytes.end(), pixels.begin(), pixels.end());
  IpiObject* one = NewImage();
  ASSERT_EQ(Import(g.bytes, one), 0);
  EXPECT_EQ(Elements(one), pixels);
  // The missing byte count is derived as one full strip: 3 columns x 2 rows = 6 bytes.
  EXPECT_EQ(Words(one, "stripByteCounts", 1), (std::vector<uint32_t>{6}));
}

TEST_F(TiffReaderTest, ASpareStripWithNoBytesIsAccepted) {
  // 8 rows in strips of 1 row listed as 9 strips, the last of 0 bytes.
  Page page = tiff_test::GreyPage(2, 8, 1, Ramp(16));
  // GreyPage(2, 8, 1) already lists 8 strips of 2 bytes; this empty ninth one is the spare.
  page.strips.push_back({});
  IpiObject* image = NewImage();
  ASSERT_EQ(Import(BuildTiff({page}, kII).bytes, image), 0);
  // The spare strip is dropped, so the image reports the 8 strips its rows need.
  EXPECT_EQ(Get(image, "stripsPerImage"), 8);
  EXPECT_EQ(Elements(image), Ramp(16));
  // Not when the spare strip holds bytes, nor with fewer than 4 strips.
  page.strips.back() = {1};
  EXPECT_EQ(Import(BuildTiff({page}, kII).bytes, NewImage()), kIpiSyntaxError);
  Page small = tiff_test::GreyPage(2, 2, 1, Ramp(4));
  // 2 rows give 2 strips, and with the spare that is 3, under the 4 strips the reader needs before
  // it lets a spare pass.
  small.strips.push_back({});
  EXPECT_EQ(Import(BuildTiff({small}, kII).bytes, NewImage()), kIpiSyntaxError);
}

TEST_F(TiffReaderTest, AShortStripYieldsItsBytesAndZerosForTheRest) {
  // A 6 x 4 grey page in strips of 2 rows whose second strip holds `kept`
  // bytes of its 12: what is there is read, the rest of the page is zero.
  const Bytes grey = Ramp(24);
  for (const size_t kept : {size_t{0}, size_t{1}, size_t{5}, size_t{6}, size_t{11}}) {
    SCOPED_TRACE(kept);
    Page page = tiff_test::GreyPage(6, 4, 2, grey);
    page.strips[1].resize(kept);
    // The first strip's 12 bytes plus the kept bytes of the second are real data, the rest zero;
    // with kept 5 that is 17 bytes of the ramp and 7 zeros.
    Bytes expected(grey.begin(), grey.begin() + 12 + static_cast<std::ptrdiff_t>(kept));
    expected.resize(24, 0);
    // Twice, so that the second image may get the memory of the first.
    for (int round = 0; round < 2; ++round) {
      IpiObject* image = NewImage();
      ASSERT_EQ(Import(BuildTiff({page}, kII).bytes, image), 0);
      EXPECT_EQ(Elements(image), expected);
      // Deleting the image frees it, so the next round's image may reuse that memory and would
      // show any stale bytes it left behind.
      ASSERT_EQ(IpiDeleteObject(sys_, image), 0);
    }
  }
}

// Directories the reader refuses, built in code: each changes a good grey
// or colour page.
TEST_F(TiffReaderTest, RefusesWhatItDoesNotHoldWithTheRightCode) {
  using Change = std::function<void(Page&)>;
  // The lambda captures tag, type and values by value, so each case keeps its own copy of its
  // values after this call returns.
  const auto set = [](uint16_t tag, uint16_t type, std::vector<uint32_t> values) -> Change {
    return [=](Page& p) { p.Set(tag, type, values); };
  };
  // Each case names a change to a good page, whether that page is RGB, and the status both the
  // header pass and the last-error query must give.
  const struct {
    const char* name;
    bool rgb;
    Change change;
    int expected;
  } cases[] = {
      {"tiles", false, set(kTiffTagTileWidth, kTiffTypeShort, {16}), kIpiNonPermissibleOption},
      {"separated", true, set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {5}), kIpiSyntaxError},
      {"YCbCr", true, set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {6}), kIpiNonPermissibleOption},
      {"CIELab", true, set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {8}), kIpiNonPermissibleOption},
      {"16-bit grey", false, set(kTiffTagBitsPerSample, kTiffTypeShort, {16}), kIpiNonPermissibleOption},
      {"signed samples", false, set(kTiffTagSampleFormat, kTiffTypeShort, {2}), kIpiNonPermissibleOption},
      {"float samples", true, set(kTiffTagSampleFormat, kTiffTypeShort, {3, 3, 3}), kIpiNonPermissibleOption},
      {"separate planes", true, set(kTiffTagPlanarConfiguration, kTiffTypeShort, {2}), kIpiSyntaxError},
      {"JPEG compression", false, set(kTiffTagCompression, kTiffTypeShort, {7}), kIpiSyntaxError},
      {"two samples", false, set(kTiffTagSamplesPerPixel, kTiffTypeShort, {2}), kIpiSemanticError},
      {"three bits values, no sample count", true,
       [](Page& p) { p.Remove(kTiffTagSamplesPerPixel); }, kIpiSyntaxError},
      {"bits 16,16,16", true, set(kTiffTagBitsPerSample, kTiffTypeShort, {16, 16, 16}), kIpiSyntaxError},
      {"bits 2", false, set(kTiffTagBitsPerSample, kTiffTypeShort, {2}), kIpiSyntaxError},
      {"mixed bits", true, set(kTiffTagBitsPerSample, kTiffTypeShort, {8, 8, 4}), kIpiSyntaxError},
      {"RGB of one sample", false, set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {2}), kIpiSyntaxError},
      {"grey of three samples", true, set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {1}), kIpiSyntaxError},
      {"palette without map", false, set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {3}), kIpiSyntaxError},
      {"palette map of no whole entry", false,
       [](Page& p) {
         p.Set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {3});
         p.Set(kTiffTagColorMap, kTiffTypeShort, {0xFFFF, 0xFFFF});
       },
       kIpiSyntaxError},
      {"page number of one value", false, set(kTiffTagPageNumber, kTiffTypeShort, {1}), kIpiSyntaxError},
      {"bits of no value", false, set(kTiffTagBitsPerSample, kTiffTypeShort, {}), kIpiSyntaxError},
      {"bits 8,8,8 of four RGB samples", true, set(kTiffTagSamplesPerPixel, kTiffTypeShort, {4}), kIpiSemanticError},
      {"fill order 3", false, set(kTiffTagFillOrder, kTiffTypeShort, {3}), kIpiSyntaxError},
      {"sample limits as LONG", false, set(kTiffTagMaxSampleValue, kTiffTypeLong, {255}), kIpiSyntaxError},
      {"orientation 9", false, set(kTiffTagOrientation, kTiffTypeShort, {9}), kIpiSyntaxError},
      {"resolution unit 4", false, set(kTiffTagResolutionUnit, kTiffTypeShort, {4}), kIpiSyntaxError},
      {"mask subfile", false, set(kTiffTagNewSubfileType, kTiffTypeLong, {4}), kIpiSyntaxError},
      {"LZW predictor 3", false,
       [](Page& p) {
         p.Set(kTiffTagCompression, kTiffTypeShort, {5});
         p.Set(kTiffTagPredictor, kTiffTypeShort, {3});
       },
       kIpiSyntaxError},
      {"fax of 8 bits", false, set(kTiffTagCompression, kTiffTypeShort, {4}), kIpiSyntaxError},
      {"width as a rational", false, set(kTiffTagImageWidth, kTiffTypeRational, {6, 1}), kIpiSyntaxError},
      {"two widths", false, set(kTiffTagImageWidth, kTiffTypeShort, {6, 6}), kIpiSyntaxError},
      {"no strips", false, [](Page& p) { p.strips.clear(); }, kIpiSyntaxError},
      {"too wide", false, set(kTiffTagImageWidth, kTiffTypeLong, {(1u << 24) + 1}), kIpiExceedImplementation},
      {"too many pixels", false,
       [](Page& p) {
         p.Set(kTiffTagImageWidth, kTiffTypeLong, {1u << 15});
         p.Set(kTiffTagImageLength, kTiffTypeLong, {1u << 14});
         p.Set(kTiffTagRowsPerStrip, kTiffTypeLong, {1u << 14});
       },
       kIpiExceedImplementation},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Both base pages are 6 x 4 in a single strip of 4 rows, so each case differs from a readable
    // file only by its change.
    Page page = c.rgb ? tiff_test::RgbPage(6, 4, 4, Ramp(72)) : tiff_test::GreyPage(6, 4, 4, Ramp(24));
    c.change(page);
    const BuiltTiff built = BuildTiff({page}, kII);
    IpiObject* image = NewImage();
    EXPECT_EQ(ReadPass(built.bytes, image, kReadModeHeader), c.expected);
    // The failure is also left as the system's last error, with the same code.
    EXPECT_EQ(IpiGetLastError(sys_), c.expected);
  }
  // Sample limits of any count and value are checked as SHORT and not used.
  Page limits = tiff_test::GreyPage(6, 4, 4, Ramp(24));
  // Three minimum values on a one-sample page, and a maximum of 9 under samples that reach 165:
  // the elements still match, so the limits neither fail the read nor clip the data.
  limits.Set(kTiffTagMinSampleValue, kTiffTypeShort, {7, 7, 7});
  limits.Set(kTiffTagMaxSampleValue, kTiffTypeShort, {9});
  IpiObject* limited = NewImage();
  ASSERT_EQ(Import(BuildTiff({limits}, kII).bytes, limited), 0);
  EXPECT_EQ(Elements(limited), Ramp(24));
  // Separate planes of a single sample lie like contiguous ones.
  Page single = tiff_test::GreyPage(6, 4, 4, Ramp(24));
  // Unlike the RGB "separate planes" case, which is refused, PlanarConfiguration 2 with one sample
  // per pixel reads the same bytes as contiguous ones.
  single.Set(kTiffTagPlanarConfiguration, kTiffTypeShort, {2});
  IpiObject* image = NewImage();
  ASSERT_EQ(Import(BuildTiff({single}, kMM).bytes, image), 0);
  EXPECT_EQ(Elements(image), Ramp(24));
}

TEST_F(TiffReaderTest, PackedColourWordsFollowTheFileByteOrder) {
  // Words 0x7FFF, 0x0000, 0x03E0 (bits 9-5) and 0x001F (bits 4-0).
  const uint16_t words[] = {0x7FFF, 0x0000, 0x03E0, 0x001F};
  for (const ByteOrder order : {kII, kMM}) {
    SCOPED_TRACE(order == kII ? "II" : "MM");
    Bytes strip;
    for (uint16_t w : words) {
      // Each 16-bit word is written low byte first for II and high byte first for MM, so both
      // orders must give the same elements.
      if (order == kII) strip.insert(strip.end(), {uint8_t(w), uint8_t(w >> 8)});
      else strip.insert(strip.end(), {uint8_t(w >> 8), uint8_t(w)});
    }
    Page page = tiff_test::GreyPage(2, 2, 2, Bytes(4, 0));
    // Sixteen bits and RGB photometric on one sample per pixel is read as packed colour words,
    // giving three bands.
    page.Set(kTiffTagBitsPerSample, kTiffTypeShort, {16});
    page.Set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {kTiffPhotometricRgb});
    page.strips = {strip};
    IpiObject* image = NewImage(&kColourImageClass);
    ASSERT_EQ(Import(BuildTiff({page}, order).bytes, image), 0);
    EXPECT_EQ(Get(image, "bDimension"), 3);
    EXPECT_EQ(Get(image, "dataPrecision"), 8);
    // A five-bit field of all ones reads as 255 and of zeros as 0; the all-ones word 0x7FFF is 255
    // in each of the three bands.
    EXPECT_EQ(Elements(image), (Bytes{255, 0, 255, 0, 255, 0, 0, 0, 255, 0, 0, 255}));
  }
}

// A colour map of any length: the table takes the first 16 entries of each
// colour's run (a third of the map), each value's high byte; entries past a
// shorter map are 0.
TEST_F(TiffReaderTest, PaletteGoesToTheLookupTable) {
  for (const uint32_t run : {16u, 8u, 32u}) {
    SCOPED_TRACE(run);
    Page page = tiff_test::GreyPage(4, 2, 2, Bytes(8, 0));
    page.Set(kTiffTagBitsPerSample, kTiffTypeShort, {4});
    page.Set(kTiffTagPhotometricInterpretation, kTiffTypeShort, {kTiffPhotometricPalette});
    std::vector<uint32_t> map;
    for (uint32_t c = 0; c < 3; ++c) {
      // Entry i of colour c has a high byte of 1 + 7i + 50c and a low byte of 0x7F that the table
      // must drop; colour c's run starts at c x run in the map.
      for (uint32_t i = 0; i < run; ++i) map.push_back(((1 + i * 7 + c * 50) << 8) | 0x7F);
    }
    page.Set(kTiffTagColorMap, kTiffTypeShort, map);
    // At 4 bits a sample the high nibble comes first: 0x01, 0x23, 0xEF, 0xA5 give indices 0, 1, 2,
    // 3, 14, 15, 10, 5 over the 4 x 2 page.
    page.strips = {{0x01, 0x23, 0xEF, 0xA5}};
    IpiObject* image = NewImage(&kMonochromeImageClass);
    ASSERT_EQ(Import(BuildTiff({page}, kMM).bytes, image), 0);
    EXPECT_EQ(Elements(image), (Bytes{0, 1, 2, 3, 14, 15, 10, 5}));
    Bytes expected;
    for (uint32_t c = 0; c < 3; ++c) {
      // For run 8 the entries 8 to 15 of each colour are 0; for colour 2, entry 3 is 1 + 21 + 100
      // = 122.
      for (uint32_t i = 0; i < 16; ++i) expected.push_back(i < run ? static_cast<uint8_t>(1 + i * 7 + c * 50) : 0);
    }
    EXPECT_EQ(tiff_test::LookupTableEntries(sys_, image), expected);
  }
  // A grey image leaves a one-entry table.
  IpiObject* grey = NewImage();
  ASSERT_EQ(Import(BaseGrey(kII).bytes, grey), 0);
  // The table's x dimension is its entry count; a grey page fills in only one entry.
  EXPECT_EQ(IpiObjectFromId(sys_, grey->fields.lut)->fields.dimension[kDimX], 1);
  // A grey page with a map of three entries reads its grey samples.
  Page mapped = tiff_test::GreyPage(6, 4, 4, Ramp(24));
  // 9 values are 3 entries per colour; on a page whose photometric is not palette the map is read
  // past and the samples stay grey values.
  mapped.Set(kTiffTagColorMap, kTiffTypeShort, std::vector<uint32_t>(9, 0x8000));
  IpiObject* image = NewImage();
  ASSERT_EQ(Import(BuildTiff({mapped}, kMM).bytes, image), 0);
  EXPECT_EQ(Elements(image), Ramp(24));
}

// The depth comes from BitsPerSample's values and the samples of a pixel
// from SamplesPerPixel, so the two counts may differ: libtiff reads such
// pages the same way. Fields of any count may hold no value.
TEST_F(TiffReaderTest, CountsOfBitsAndSamplesMayDiffer) {
  testing_support::ScopedTempDir dir;
  const struct {
    const char* name;
    bool rgb;
    std::function<void(Page&)> change;
  } cases[] = {
      {"grey with bits 8,8,8", false, [](Page& p) { p.Set(kTiffTagBitsPerSample, kTiffTypeShort, {8, 8, 8}); }},
      {"grey with bits 8,8,8 and no sample count", false,
       [](Page& p) {
         p.Set(kTiffTagBitsPerSample, kTiffTypeShort, {8, 8, 8});
         p.Remove(kTiffTagSamplesPerPixel);
       }},
      {"RGB with bits 8,8,8,8", true, [](Page& p) { p.Set(kTiffTagBitsPerSample, kTiffTypeShort, {8, 8, 8, 8}); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Page page = c.rgb ? tiff_test::RgbPage(6, 4, 2, Ramp(72)) : tiff_test::GreyPage(6, 4, 2, Ramp(24));
    c.change(page);
    // The file goes to disk because the command reads a path; the same bytes are read back for our
    // import.
    const std::string path = dir.File("page.tif");
    testing_support::WriteFileBytes(path, BuildTiff({page}, kII).bytes);
    IpiObject* image = NewImage();
    ASSERT_EQ(Import(testing_support::ReadFileBytes(path), image), 0);
    std::string pnm;
    // tifftopnm must be run and succeed for the test to pass; its error output is discarded and
    // its PNM output kept as the reference.
    ASSERT_EQ(testing_support::RunCommand("tifftopnm '" + path + "' 2>/dev/null", &pnm), 0);
    tiff_test::Picture theirs;
    ASSERT_TRUE(tiff_test::ParsePnm(Bytes(pnm.begin(), pnm.end()), &theirs));
    // '5' and '6' are the PNM kinds for grey and colour pictures, matching the kind the command
    // writes for each case.
    const tiff_test::Picture ours = tiff_test::ImageAsPicture(sys_, image, c.rgb ? '6' : '5');
    EXPECT_EQ(ours.width, theirs.width);
    EXPECT_EQ(ours.height, theirs.height);
    EXPECT_EQ(ours.samples, theirs.samples);
  }
  // Sample limits, a colour map and JPEG tables of no value are read past.
  Page empty = tiff_test::GreyPage(6, 4, 4, Ramp(24));
  for (const uint16_t tag : {kTiffTagMinSampleValue, kTiffTagMaxSampleValue, kTiffTagColorMap}) {
    // Count-0 fields: the SHORT limits and colour map, and on the next line a LONG JPEG table,
    // each with no value.
    empty.Set(tag, kTiffTypeShort, {});
  }
  empty.Set(kTiffTagJpegQTables, kTiffTypeLong, {});
  IpiObject* image = NewImage();
  ASSERT_EQ(Import(BuildTiff({empty}, kII).bytes, image), 0);
  EXPECT_EQ(Elements(image), Ramp(24));
}

TEST_F(TiffReaderTest, BilevelRowsWithFillOrderAndByteBoundary) {
  // 10 pixels a row in fill order 2; with "byteBoundary" the rows are widened
  // to 16 columns, the extra columns 0.
  Page page = tiff_test::GreyPage(10, 2, 2, Bytes(20, 0));
  page.Set(kTiffTagBitsPerSample, kTiffTypeShort, {1});
  page.Set(kTiffTagFillOrder, kTiffTypeShort, {2});
  // 10 one-bit pixels take 2 bytes a row, so the 4 bytes are the two rows.
  page.strips = {{0xA5, 0x03, 0x3C, 0x02}};
  const BuiltTiff built = BuildTiff({page}, kII);
  IpiObject* image = NewImage(&kMonochromeImageClass);
  ASSERT_EQ(Import(built.bytes, image), 0);
  EXPECT_EQ(Get(image, "bitOrder"), kOrderLsbFirst);
  // In fill order 2 pixel x of a row is bit x % 8 (from the least
  // significant) of its byte x / 8.
  Bytes mirrored_expected;
  for (int r = 0; r < 2; ++r) {
    // Row 0 from 0xA5, 0x03 reads 1, 0, 1, 0, 0, 1, 0, 1, then 1, 1 from the second byte's two low
    // bits.
    for (int x = 0; x < 10; ++x) mirrored_expected.push_back((page.strips[0][r * 2 + x / 8] >> (x % 8)) & 1);
  }
  EXPECT_EQ(Elements(image), mirrored_expected);

  const IpiAttribute on[] = {{"byteBoundary", 1}};
  // The setting is on the system, so it holds for every import after it in this test.
  ASSERT_EQ(IpiSetSystemAttributes(sys_, on, 1), 0);
  IpiObject* wide = NewImage();
  ASSERT_EQ(Import(built.bytes, wide), 0);
  // The width grows to the bits of a row's two bytes, 16, and the true width 10 is kept in
  // "widthByteBoundary".
  EXPECT_EQ(Get(wide, "xDimension"), 16);
  EXPECT_EQ(Get(wide, "widthByteBoundary"), 10);
  const Bytes got = Elements(wide);
  for (int r = 0; r < 2; ++r) {
    for (int x = 0; x < 16; ++x) {
      EXPECT_EQ(got[static_cast<size_t>(r * 16 + x)], x < 10 ? mirrored_expected[static_cast<size_t>(r * 10 + x)] : 0);
    }
  }
}

TEST_F(TiffReaderTest, ClassMustHoldTheImage) {
  // Three-band data cannot go into a monochrome image, nor one grey band into a colour image.
  EXPECT_EQ(Import(BuildTiff({tiff_test::RgbPage(2, 2, 2, Ramp(12))}, kII).bytes, NewImage(&kMonochromeImageClass)),
            kIpiMismatchObjectClass);
  EXPECT_EQ(Import(BaseGrey(kII).bytes, NewImage(&kColourImageClass)), kIpiMismatchObjectClass);
  EXPECT_EQ(ReadPass(BaseGrey(kII).bytes, NewImage(), 5), kIpiOutOfRange);
}

// Hostile files: a good file with a few bytes changed, each change checked
// against the bytes it replaces.
TEST_F(TiffReaderTest, HostileFilesGiveCleanErrors) {
  using tiff_test::PatchByte;
  const struct {
    const char* name;
    // Each patch is given the good file as built and edits a copy of its bytes in place.
    std::function<void(const BuiltTiff&, Bytes&)> patch;
    int expected;
  } cases[] = {
      {"RowsPerStrip 0 over two strips",
       [](const BuiltTiff& t, Bytes& b) { PatchU32(b, t.ValueField(0, kTiffTagRowsPerStrip), kII, 2, 0); },
       kIpiSyntaxError},
      {"width 0", [](const BuiltTiff& t, Bytes& b) { PatchU32(b, t.ValueField(0, kTiffTagImageWidth), kII, 6, 0); },
       kIpiSyntaxError},
      {"length 0", [](const BuiltTiff& t, Bytes& b) { PatchU32(b, t.ValueField(0, kTiffTagImageLength), kII, 4, 0); },
       kIpiSyntaxError},
      {"huge strip count",
       [](const BuiltTiff& t, Bytes& b) {
         // 0xFFFFFFFF entries of 4 bytes each far exceed the file and overflow a 32-bit byte
         // count.
         PatchU32(b, t.CountField(0, kTiffTagStripOffsets), kII, 2, 0xFFFFFFFF);
         PatchU32(b, t.CountField(0, kTiffTagStripByteCounts), kII, 2, 0xFFFFFFFF);
       },
       kIpiSyntaxError},
      {"huge bits count",
       [](const BuiltTiff& t, Bytes& b) { PatchU32(b, t.CountField(0, kTiffTagBitsPerSample), kII, 1, 0x40000000); },
       kIpiSyntaxError},
      {"huge entry count",
       [](const BuiltTiff& t, Bytes& b) { PatchU16(b, t.directories[0], kII, 12, 0xFFFF); }, kIpiSyntaxError},
      {"strip past the end",
       [](const BuiltTiff& t, Bytes& b) { PatchU32(b, Table(t, b, kTiffTagStripByteCounts) + 4, kII, 12, 0x10000); },
       kIpiSyntaxError},
      {"strip offset past the end",
       [](const BuiltTiff& t, Bytes& b) { PatchU32(b, Table(t, b, kTiffTagStripOffsets), kII, 8, 0x7FFFFFF0); },
       kIpiSyntaxError},
      {"rational past the end",
       [](const BuiltTiff& t, Bytes& b) {
         const size_t field = t.ValueField(0, kTiffTagXResolution);
         const uint32_t old = b[field] | (b[field + 1] << 8) | (b[field + 2] << 16) | (b[field + 3] << 24);
         // The old offset is read back so the patch can check it, and the 8-byte rational then
         // starts 4 bytes before the end and runs past it.
         PatchU32(b, field, kII, old, static_cast<uint32_t>(b.size() - 4));
       },
       kIpiSyntaxError},
      {"first directory past the end",
       [](const BuiltTiff& t, Bytes& b) { PatchU32(b, 4, kII, static_cast<uint32_t>(t.directories[0]), 0xFFFFFFF0); },
       kIpiSyntaxError},
      {"no directory", [](const BuiltTiff& t, Bytes& b) { PatchU32(b, 4, kII, static_cast<uint32_t>(t.directories[0]), 0); },
       kIpiSyntaxError},
      {"version 43", [](const BuiltTiff&, Bytes& b) { PatchByte(b, 2, 42, 43); }, kIpiSyntaxError},
      {"byte order IM", [](const BuiltTiff&, Bytes& b) { PatchByte(b, 1, 'I', 'M'); }, kIpiSyntaxError},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const BuiltTiff base = BaseGrey(kII);
    Bytes bytes = base.bytes;
    c.patch(base, bytes);
    // A patch whose old bytes did not match fails fatally; the loop stops then rather than import
    // a file that was not patched as named.
    if (testing::Test::HasFatalFailure()) return;
    EXPECT_EQ(Import(bytes, NewImage()), c.expected);
  }
}

TEST_F(TiffReaderTest, ZeroDenominatorsAndRowsPerStripZeroAreReadSafely) {
  // One strip: RowsPerStrip 0 counts as all rows.
  const BuiltTiff one = BuildTiff({tiff_test::GreyPage(6, 4, 4, Ramp(24))}, kMM);
  Bytes bytes = one.bytes;
  // RowsPerStrip 4 becomes 0 on a page of one strip; this file is read at the end of the test.
  PatchU32(bytes, one.ValueField(0, kTiffTagRowsPerStrip), kMM, 4, 0);
  // XResolution 300/0: the rational is dropped rather than divided by later.
  Page page = tiff_test::GreyPage(6, 4, 4, Ramp(24));
  page.Set(kTiffTagXResolution, kTiffTypeRational, {300, 0});
  page.Set(kTiffTagRowsPerStrip, kTiffTypeLong, {0});
  IpiObject* image = NewImage();
  ASSERT_EQ(Import(BuildTiff({page}, kMM).bytes, image), 0);
  EXPECT_EQ(Elements(image), Ramp(24));
  // The dropped rational reads as a null pointer, while the good YResolution beside it stays.
  EXPECT_EQ(Get(image, "xResolution"), 0);
  EXPECT_EQ(Words(image, "yResolution", 2), (std::vector<uint32_t>{150, 1}));
  // RowsPerStrip 0 is reported as the page's 4 rows.
  EXPECT_EQ(Get(image, "rowsPerStrip"), 4);
  IpiObject* patched = NewImage();
  ASSERT_EQ(Import(bytes, patched), 0);
  EXPECT_EQ(Elements(patched), Ramp(24));
}

TEST_F(TiffReaderTest, EveryCutFileIsRefused) {
  for (const ByteOrder order : {kII, kMM}) {
    const Bytes whole = BuildTiff({tiff_test::RgbPage(3, 4, 3, Ramp(36))}, order).bytes;
    // The whole file is shown to be readable first, so each failure below comes from the cut
    // alone.
    ASSERT_EQ(Import(whole, NewImage()), 0);
    for (size_t cut = 0; cut < whole.size(); ++cut) {
      SCOPED_TRACE(cut);
      const Bytes part(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(cut));
      // For cut 0 the whole file's pointer is passed with size 0, since an empty vector's data()
      // need not point anywhere.
      const int status = cut == 0 ? IpiImportImage(sys_, whole.data(), NewImage(), kFormatTiff, 0, nullptr, 0)
                                  : Import(part, NewImage());
      EXPECT_NE(status, 0);
      // A cut file must give a format error, never a system failure.
      EXPECT_NE(status, kIpiSystemFailure);
    }
  }
}

TEST_F(TiffReaderTest, ChainsThatLoopEndAtTheLoop) {
  // One page whose link points back at itself, and two that point at each
  // other: the pages before the loop are the file's pages.
  const BuiltTiff one = BaseGrey(kII);
  Bytes self = one.bytes;
  // The link of page 0, 0 for the end of the chain, is set to page 0's own directory.
  PatchU32(self, one.LinkField(0), kII, 0, static_cast<uint32_t>(one.directories[0]));
  const Bytes p0 = Ramp(24), p1 = Ramp(4, 7);
  const BuiltTiff two = BuildTiff({tiff_test::GreyPage(6, 4, 2, p0), tiff_test::GreyPage(2, 2, 2, p1)}, kII);
  Bytes pair = two.bytes;
  // Page 1's link goes back to page 0, so the two pages form a loop.
  PatchU32(pair, two.LinkField(1), kII, 0, static_cast<uint32_t>(two.directories[0]));
  struct Case {
    const char* name;
    const Bytes* file;
    std::vector<Bytes> pages;
  };
  const Case cases[] = {{"self", &self, {Ramp(24)}}, {"pair", &pair, {p0, p1}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Bytes& file = *c.file;
    const auto pages = static_cast<intptr_t>(c.pages.size());
    // The count is the pages met before the walk comes back to a directory it has seen.
    EXPECT_EQ(IpiCountAddressSpaceImages(sys_, file.data(), kFormatTiff, static_cast<int64_t>(file.size())), pages);
    // Every page, and five asked for: the walk stops where it comes back.
    for (intptr_t asked : {0, 5}) {
      SCOPED_TRACE(asked);
      // "entries" 0 asks for every page and 5 asks for more than the file holds; either way it
      // ends as the page count.
      const IpiAttribute entries[] = {{"entries", asked}};
      IpiObject* all = IpiCreateObject(sys_, nullptr, &kCompositeIdArrayClass, nullptr, entries, 1);
      ASSERT_EQ(Import(file, all), 0);
      ASSERT_EQ(Get(all, "entries"), pages);
      for (intptr_t k = 0; k < pages; ++k) {
        EXPECT_EQ(Elements(IpiGetCompositeElement(sys_, all, k)), c.pages[static_cast<size_t>(k)]);
      }
    }
    // A first page past the loop does not exist.
    const IpiAttribute past[] = {{"entries", 1}, {"xMatchPoint", pages}};
    IpiObject* beyond = IpiCreateObject(sys_, nullptr, &kCompositeIdArrayClass, nullptr, past, 2);
    EXPECT_EQ(ReadPass(file, beyond, kReadModeHeader), kIpiNonPermissibleOption);
    IpiObject* image = NewImage();
    ASSERT_EQ(Import(file, image), 0);
    // A single image takes page 0 of a looping file.
    EXPECT_EQ(Elements(image), c.pages[0]);
  }
}

TEST_F(TiffReaderTest, PagesFromTheFirstAskedFor) {
  const Bytes p0 = Ramp(6, 3), p1 = Ramp(12, 5), p2 = Ramp(20, 9);
  const BuiltTiff t = BuildTiff(
      {tiff_test::GreyPage(3, 2, 1, p0), tiff_test::GreyPage(4, 3, 2, p1), tiff_test::GreyPage(5, 4, 4, p2)}, kMM);
  // Three directories in the chain, each a page of a different size and strip layout.
  EXPECT_EQ(IpiCountAddressSpaceImages(sys_, t.bytes.data(), kFormatTiff, static_cast<int64_t>(t.bytes.size())), 3);

  // Every page, into an array of no entries.
  const IpiAttribute none[] = {{"entries", 0}};
  IpiObject* all = IpiCreateObject(sys_, nullptr, &kCompositeIdArrayClass, nullptr, none, 1);
  ASSERT_EQ(IpiImportImage(sys_, t.bytes.data(), all, kFormatTiff, static_cast<int64_t>(t.bytes.size()), nullptr, 0), 0);
  ASSERT_EQ(Get(all, "entries"), 3);
  const Bytes expected[] = {p0, p1, p2};
  for (int i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    IpiObject* page = IpiGetCompositeElement(sys_, all, i);
    ASSERT_NE(page, nullptr);
    EXPECT_EQ(Elements(page), expected[i]);
    // Each page read is marked as coming from a TIFF file.
    EXPECT_EQ(Get(page, "fileFormat"), kFormatTiff);
  }

  // From page 2, at most 5: only the third page, and "entries" becomes 1.
  const IpiAttribute from_two[] = {{"entries", 5}, {"xMatchPoint", 2}};
  IpiObject* tail = IpiCreateObject(sys_, nullptr, &kCompositeIdArrayClass, nullptr, from_two, 2);
  // Only the header pass is run here; "entries" shrinks from 5 to the one page left from page 2.
  ASSERT_EQ(ReadPass(t.bytes, tail, kReadModeHeader), 0);
  EXPECT_EQ(Get(tail, "entries"), 1);
  IpiObject* third = IpiGetCompositeElement(sys_, tail, 0);
  ASSERT_NE(third, nullptr);
  // The third page is the 5-pixel-wide one.
  EXPECT_EQ(Get(third, "xDimension"), 5);

  // Callers' pages are used as they are: page 1 alone, into a page given.
  const IpiAttribute from_one[] = {{"entries", 1}, {"xMatchPoint", 1}};
  IpiObject* middle = IpiCreateObject(sys_, nullptr, &kCompositeIdArrayClass, nullptr, from_one, 2);
  IpiObject* given = NewImage();
  // The given image is put in slot 0 before the import, so the read fills that object, and the
  // elements are checked through it.
  ASSERT_EQ(IpiPutCompositeElement(sys_, given, middle, 0), 0);
  ASSERT_EQ(IpiImportImage(sys_, t.bytes.data(), middle, kFormatTiff, static_cast<int64_t>(t.bytes.size()), nullptr, 0), 0);
  EXPECT_EQ(Elements(given), p1);

  // A first page beyond the chain, or before its start.
  const IpiAttribute beyond[] = {{"entries", 1}, {"xMatchPoint", 3}};
  // Page 3 is one past the last of three pages.
  EXPECT_EQ(ReadPass(t.bytes, IpiCreateObject(sys_, nullptr, &kCompositeIdArrayClass, nullptr, beyond, 2),
                     kReadModeHeader),
            kIpiNonPermissibleOption);
  const IpiAttribute before[] = {{"entries", 1}, {"xMatchPoint", -1}};
  EXPECT_EQ(ReadPass(t.bytes, IpiCreateObject(sys_, nullptr, &kCompositeIdArrayClass, nullptr, before, 2),
                     kReadModeHeader),
            kIpiNonPermissibleOption);
}

TEST_F(TiffReaderTest, LargeFilesAreReadThroughTheFile) {
  // Above the size read into memory: the reader reads the file range by range.
  const int width = 1400;
  const int height = 1300;
  // 1400 x 1300 x 3 = 5,460,000 random bytes, from the support's generator with seed 5.
  const Bytes rgb = tiff_test::RandomBytes(static_cast<size_t>(3 * width * height), 5);
  const BuiltTiff t = BuildTiff({tiff_test::RgbPage(width, height, 16, rgb)}, kII);
  // This check makes sure the file is large enough for the reader to read it range by range from
  // the file.
  ASSERT_GT(t.bytes.size(), kTiffFileReadInMemoryMaxBytes);
  testing_support::ScopedTempDir dir;
  testing_support::WriteFileBytes(dir.File("large.tif"), t.bytes);
  IpiObject* from_file = NewImage(&kColourImageClass);
  ASSERT_EQ(IpiReadFile(sys_, dir.File("large.tif").c_str(), from_file, kFormatTiff, nullptr, 0), 0);
  IpiObject* from_memory = NewImage(&kColourImageClass);
  ASSERT_EQ(Import(t.bytes, from_memory), 0);
  const Bytes got = Elements(from_file);
  // EXPECT_TRUE is used here so that a mismatch does not print two buffers of several megabytes.
  EXPECT_TRUE(got == Elements(from_memory));
  const size_t plane = static_cast<size_t>(width) * height;
  for (size_t i : {size_t{0}, plane / 2, plane - 1}) {
    // The first, middle and last pixel are checked in each band: band b of pixel i is sample b of
    // the interleaved input, and the index goes into any failure message.
    for (int b = 0; b < 3; ++b) EXPECT_EQ(got[b * plane + i], rgb[3 * i + b]) << i;
  }
  // Counting the pages also works on the file itself, and it finds the one page.
  EXPECT_EQ(IpiCountFileImages(sys_, dir.File("large.tif").c_str(), kFormatTiff), 1);
}

}  // namespace
