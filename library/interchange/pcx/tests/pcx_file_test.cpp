// PCX files both ways with netpbm and ImageMagick: our files of 1, 4, 8 and
// 24 bits decoded by pcxtoppm (and the byte kinds by convert), their files read by us, pixels
// compared exactly; damaged and cut files refused cleanly; rows decoded into
// packed-bitmap views.
#include "interchange/pcx/pcx_codec.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "core/codes.h"
#include "core/objects/attributes.h"
#include "core/status.h"
#include "core/streams/stream.h"
#include "interchange/common/interchange_codes.h"
#include "interchange/dispatch/read_dispatch.h"
#include "interchange/dispatch/read_front.h"
#include "interchange/dispatch/write_front.h"
#include "tests/support/jpeg_test_support.h"
#include "tests/support/test_support.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace pcx_file_test_cases {
namespace {

using jpeg_test::Raster;
using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;
using Bytes = std::vector<uint8_t>;

// Runs a shell command whose own redirections send its output to a file;
// its messages (stderr) come back in `messages`.
int Shell(const std::string& command, std::string* messages = nullptr) {
  // The parentheses group the whole command so that 2>&1 also covers pipelines and inner
  // redirections. The command sends its own stdout to a file, so what comes back in `messages` is
  // its stderr.
  return testing_support::RunCommand("(" + command + ") 2>&1", messages);
}

// A picture of one PCX kind: 1 (values 0 and 1), 2 (0 to 15), 3 (bytes) as
// one value per pixel, 4 as three planar bands; with an optional palette.
struct Picture {
  // Defaults to the byte kind. A default-constructed Picture, as ReadBack fills it, starts as kind
  // 3 until its attributes say otherwise.
  int kind = 3;
  int width = 0;
  int height = 0;
  // Row-major, one byte per value even for kinds 1 and 2. Kind 4 stores three whole planes of
  // width*height bytes one after another, band 0 first.
  Bytes values;
  Bytes palette;  // R, G, B triples; empty: none

  int bands() const { return kind == 4 ? 3 : 1; }
};

// The same seed always gives the same picture, so failures reproduce. palette_entries of 0 leaves
// the palette empty.
Picture MakePicture(int kind, int width, int height, int palette_entries, uint32_t seed) {
  Picture p{kind, width, height, {}, {}};
  std::mt19937 random(seed);
  // Caps each value below the kind's number of levels, so it is always a valid palette index when
  // a full palette is present.
  const int levels = kind == 1 ? 2 : kind == 2 ? 16 : 256;
  // Kind 4 needs three planes, so the buffer is width*height*3 bytes. Every other kind needs
  // width*height bytes.
  p.values.resize(static_cast<size_t>(width) * height * p.bands());
  for (size_t i = 0; i < p.values.size(); ++i) {
    // Runs of equal values and noise, so both kinds of code appear.
    p.values[i] = static_cast<uint8_t>(((i / 5) % 3 == 0 ? (i / 7) : random()) % levels);
  }
  // Each entry takes three random bytes in R, G, B order.
  for (int i = 0; i < palette_entries * 3; ++i) p.palette.push_back(static_cast<uint8_t>(random()));
  return p;
}

// What a viewer shows: the palette's colour of each value (black and white
// without one for 1 bit, grey for 8 bits), or the three bands.
Raster Colours(const Picture& p) {
  // Always three bands, whatever the kind, so it compares directly with the PPM that pcxtoppm or
  // convert writes.
  Raster r{p.width, p.height, 3, Bytes(static_cast<size_t>(p.width) * p.height * 3)};
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      const size_t i = static_cast<size_t>(y) * p.width + x;
      for (int b = 0; b < 3; ++b) {
        uint8_t v = 0;
        if (p.kind == 4) {
          // Band b of pixel i sits at offset b*width*height + i in the planar layout.
          v = p.values[b * static_cast<size_t>(p.width) * p.height + i];
        } else if (!p.palette.empty()) {
          // Assumes the value is below the entry count. For example, value 5 with band 1 reads
          // palette[16].
          v = p.palette[3 * p.values[i] + b];
        } else {
          // Without a palette, 1-bit values map to 0 or 255. Other kinds use the value itself as a
          // grey level.
          v = p.kind == 1 ? (p.values[i] ? 255 : 0) : p.values[i];
        }
        r.at(b, y, x) = v;
      }
    }
  }
  return r;
}

class PcxFile : public ::testing::Test {
 protected:
  // Each test gets its own system. Objects created during a test are released by closing it in
  // TearDown.
  void SetUp() override { sys_ = IpiOpenSystem(nullptr); }
  void TearDown() override {
    if (sys_ != nullptr) IpiCloseSystem(sys_);
  }

  // Converts interleaved triples to the planar band order the lookup-table object holds. For
  // example, {r0,g0,b0,r1,g1,b1} becomes {r0,r1,g0,g1,b0,b1}. The entry count is rgb.size()/3, and
  // any spare bytes are ignored.
  IpiObject* MakeLut(const Bytes& rgb) {
    const auto entries = static_cast<intptr_t>(rgb.size() / 3);
    const IpiAttribute shape[] = {{"xDimension", entries}, {"bDimension", 3}};
    IpiObject* lut = IpiCreateObject(sys_, nullptr, &kLookupTableClass, nullptr, shape, 2);
    EXPECT_NE(lut, nullptr);
    Bytes planar(rgb.size());
    for (intptr_t i = 0; i < entries; ++i) {
      for (int b = 0; b < 3; ++b) planar[b * entries + i] = rgb[3 * i + b];
    }
    WriteData(lut, planar);
    return lut;
  }

  // The ASSERTs only end this helper early, not the calling test. An empty buffer skips the write
  // but still opens and closes the stream.
  void WriteData(IpiObject* obj, const Bytes& bytes) {
    IpiStream* stream = IpiOpenStream(sys_, obj, "w", 0);
    ASSERT_NE(stream, nullptr);
    const auto n = static_cast<int64_t>(bytes.size());
    if (n > 0) {
      ASSERT_EQ(IpiWriteBytes(sys_, stream, 0, bytes.data(), n), n);
    }
    ASSERT_EQ(IpiCloseStream(sys_, stream), 0);
  }

  // The buffer is sized from the object's byte count. If the stream cannot be opened, a
  // zero-filled buffer of that size is returned.
  Bytes ReadData(IpiObject* obj) {
    int64_t elements = 0, bytes = 0;
    int32_t bits = 0;
    EXPECT_EQ(IpiObjectDataSize(sys_, *obj, &elements, &bytes, &bits), 0);
    Bytes out(static_cast<size_t>(bytes));
    IpiStream* stream = IpiOpenStream(sys_, obj, "r", 0);
    EXPECT_NE(stream, nullptr);
    if (stream == nullptr) return out;
    EXPECT_EQ(IpiReadBytes(sys_, stream, 0, out.data(), bytes), bytes);
    EXPECT_EQ(IpiCloseStream(sys_, stream), 0);
    return out;
  }

  // Kind 1 becomes a boolean image and kind 2 an image of 4-bit precision. Kind 4 uses the colour
  // class; the rest use the monochrome class.
  IpiObject* MakeImage(const Picture& p) {
    std::vector<IpiAttribute> shape = {{"xDimension", p.width}, {"yDimension", p.height}, {"bDimension", p.bands()},
                                       {"repository", kRepositoryGlobalBlock}};
    if (p.kind == 1) shape.push_back({"dataType", kDataTypeBoolean});
    if (p.kind == 2) shape.push_back({"dataPrecision", 4});
    const IpiObjectClass* cls = p.kind == 4 ? &kColourImageClass : &kMonochromeImageClass;
    IpiObject* image = IpiCreateObject(sys_, nullptr, cls, nullptr, shape.data(), static_cast<int>(shape.size()));
    EXPECT_NE(image, nullptr);
    if (p.kind == 1) {
      // Bits are packed most significant first and run on across rows with no padding per row. For
      // example, 101x9 gives 909 values in 114 bytes.
      Bytes bits((p.values.size() + 7) / 8, 0);
      for (size_t i = 0; i < p.values.size(); ++i) {
        if (p.values[i]) bits[i / 8] |= static_cast<uint8_t>(0x80 >> (i % 8));
      }
      WriteData(image, bits);
    } else {
      WriteData(image, p.values);
    }
    if (!p.palette.empty()) {
      // The palette becomes a lookup table attached through the "lut" attribute.
      EXPECT_EQ(IpiSetAttribute(sys_, image, "lut", IpiObjectId(MakeLut(p.palette))), 0);
    }
    return image;
  }

  // A target with a lookup table attached, to see the palette.
  IpiObject* NewTarget(const IpiObjectClass* cls = &kGenericImageClass) {
    const IpiAttribute shape[] = {{"repository", kRepositoryGlobalBlock}};
    IpiObject* target = IpiCreateObject(sys_, nullptr, cls, nullptr, shape, 1);
    EXPECT_EQ(IpiSetAttribute(sys_, target, "lut", IpiObjectId(MakeLut(Bytes(3, 0)))), 0);
    return target;
  }

  // The target read back as a picture of the kind its attributes say.
  Picture ReadBack(IpiObject* target) {
    const IpiObjectFields& f = target->fields;
    Picture p;
    p.width = f.dimension[kDimX];
    p.height = f.dimension[kDimY];
    p.kind = f.dimension[kDimB] == 3 ? 4 : f.data_type == kDataTypeBoolean ? 1 : f.data_precision == 4 ? 2 : 3;
    const Bytes data = ReadData(target);
    if (p.kind == 1) {
      for (int i = 0; i < p.width * p.height; ++i) p.values.push_back((data[i / 8] >> (7 - i % 8)) & 1);
    } else {
      p.values = data;
    }
    IpiObject* lut = IpiObjectFromId(sys_, f.lut);
    // A missing table, or one with no entries, leaves the palette empty. An 8-bit grey file is
    // expected to read back that way.
    if (lut != nullptr && lut->fields.dimension[kDimX] > 0) {
      const int entries = lut->fields.dimension[kDimX];
      const Bytes planar = ReadData(lut);
      for (int i = 0; i < entries; ++i) {
        for (int b = 0; b < 3; ++b) p.palette.push_back(planar[b * entries + i]);
      }
    }
    return p;
  }

  // The picture is filled only when the read returns status 0. The status is returned either way
  // so tests can check error codes.
  int ReadOurs(const std::string& path, Picture* out = nullptr, const IpiObjectClass* cls = &kGenericImageClass) {
    IpiObject* target = NewTarget(cls);
    const int status = IpiReadFile(sys_, path.c_str(), target, kFormatPcx, nullptr, 0);
    if (status == 0 && out != nullptr) *out = ReadBack(target);
    return status;
  }

  // Reads the same format from a memory buffer instead of a path, which lets tests feed damaged or
  // cut byte strings.
  int ImportOurs(const Bytes& bytes) {
    IpiObject* target = NewTarget();
    return IpiImportImage(sys_, bytes.data(), target, kFormatPcx, static_cast<int64_t>(bytes.size()), nullptr, 0);
  }

  // Builds a fresh image object for each call. Any extra attribute pairs go to the writer as
  // options.
  int WriteOurs(const Picture& p, const std::string& path, std::vector<IpiAttribute> pairs = {}) {
    return IpiWriteFile(sys_, MakeImage(p), path.c_str(), kFormatPcx, pairs.data(), static_cast<int>(pairs.size()));
  }

  // Every call overwrites the same oracle.ppm in the temporary directory, so each result is read
  // before the next call.
  Raster Decode(const std::string& command) {
    const std::string out = dir_.File("oracle.ppm");
    std::string messages;
    EXPECT_EQ(Shell(command + " > " + out, &messages), 0) << messages;
    return jpeg_test::ReadPnm(out);
  }

  // A failed ASSERT only returns from this helper, so the caller goes on to its next check.
  static void ExpectSameColours(const Raster& got, const Raster& expected) {
    ASSERT_EQ(got.width, expected.width);
    ASSERT_EQ(got.height, expected.height);
    ASSERT_EQ(got.bands, expected.bands);
    EXPECT_TRUE(got.samples == expected.samples) << "max difference " << jpeg_test::Compare(got, expected).max;
  }

  // Set in SetUp and closed in TearDown only if the open succeeded.
  IpiSystem* sys_ = nullptr;
  testing_support::ScopedTempDir dir_;
};

// Little-endian 16-bit field. For example, bytes 0x64, 0x00 give 100.
uint16_t U16At(const Bytes& file, size_t offset) { return static_cast<uint16_t>(file[offset] | file[offset + 1] << 8); }

// bits, planes, bytes_per_line and palette_information are the expected header values at offsets
// 3, 65, 66 and 68.
struct OwnCase {
  const char* name;
  int kind;
  int width;
  int height;
  int palette_entries;
  int bits;
  int planes;
  int bytes_per_line;
  int palette_information;
};

// Bytes per line are the packed row length rounded up to an even count. 101 one-bit pixels need 13
// bytes, giving 14. 21 pixels at 1 bit per plane need 3, giving 4. 101 bytes give 102, and one
// 24-bit pixel gives 2. Palette information is 2 for grey and 1 otherwise.
const OwnCase kOwnCases[] = {
    {"1 bit, black and white", 1, 101, 9, 0, 1, 1, 14, 1},
    {"1 bit, two colours", 1, 16, 4, 2, 1, 1, 2, 1},
    {"4 bits", 2, 21, 7, 16, 1, 4, 4, 1},
    {"8 bits grey", 3, 101, 5, 0, 8, 1, 102, 2},
    {"8 bits indexed", 3, 33, 6, 256, 8, 1, 34, 1},
    {"24 bits", 4, 33, 7, 0, 8, 3, 34, 1},
    {"24 bits, one pixel", 4, 1, 1, 0, 8, 3, 2, 1},
};

TEST_F(PcxFile, OurFilesDecodeInPcxtoppmAndConvert) {
  for (const OwnCase& c : kOwnCases) {
    SCOPED_TRACE(c.name);
    const Picture picture = MakePicture(c.kind, c.width, c.height, c.palette_entries, 3);
    const std::string path = dir_.File("ours.pcx");
    ASSERT_EQ(WriteOurs(picture, path), 0);
    const Bytes file = ReadFileBytes(path);
    // Every file needs at least its fixed 128-byte header before the fields below can be read.
    ASSERT_GE(file.size(), 128u);
    EXPECT_EQ(file[3], c.bits);
    EXPECT_EQ(file[65], c.planes);
    // Offset 8 holds x max, so a file starting at column 0 stores width - 1.
    EXPECT_EQ(U16At(file, 8), c.width - 1);
    EXPECT_EQ(U16At(file, 66), c.bytes_per_line);
    EXPECT_EQ(U16At(file, 68), c.palette_information);
    const Raster expected = Colours(picture);
    ExpectSameColours(Decode("pcxtoppm " + path), expected);
    // ImageMagick 6 reads bit-plane files unlike netpbm, even the files
    // ppmtopcx writes, so it checks the byte kinds only.
    if (c.kind >= 3) ExpectSameColours(Decode("convert-im6.q16 " + path + " ppm:-"), expected);
    // And back through our reader and decoder.
    Picture back;
    ASSERT_EQ(ReadOurs(path, &back), 0);
    EXPECT_EQ(back.kind, c.kind);
    EXPECT_EQ(back.values, picture.values);
    // A 1-bit file written without a palette must read back as black then white. The palette is
    // not checked for 24-bit files.
    if (c.kind == 1 && c.palette_entries == 0) {
      EXPECT_EQ(back.palette, (Bytes{0, 0, 0, 255, 255, 255}));
    } else if (c.kind == 2) {
      EXPECT_EQ(back.palette, picture.palette);
    } else if (c.kind != 4) {
      EXPECT_EQ(back.palette, picture.palette);  // 8-bit grey: no entries
    }
  }
}

TEST_F(PcxFile, NetpbmAndImageMagickFilesReadAsTheirPictures) {
  struct Case {
    const char* name;
    int colours;
    int width;
    std::string command;  // {in} and {out}
    int kind;
  };
  // The colour count drives which layout ppmtopcx chooses and so which kind we must read: 2
  // colours give 1 bit, 16 give 4 bits, and 300 force 24 bits.
  const Case cases[] = {
      {"ppmtopcx, two colours", 2, 29, "ppmtopcx {in} > {out}", 1},
      {"ppmtopcx, 16 colours", 16, 13, "ppmtopcx {in} > {out}", 2},
      {"ppmtopcx -8bit, odd bytes per line", 40, 13, "ppmtopcx -8bit {in} > {out}", 3},
      {"ppmtopcx -24bit", 300, 14, "ppmtopcx -24bit {in} > {out}", 4},
      {"ppmtopcx away from the origin", 40, 9, "ppmtopcx -8bit -xpos 5 -ypos 7 {in} > {out}", 3},
      {"convert, full colour", 300, 13, "convert-im6.q16 {in} {out}", 4},
      {"convert, palette", 40, 15, "convert-im6.q16 {in} -type Palette {out}", 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // A picture of `colours` colours in runs.
    std::mt19937 random(5);
    Bytes palette;
    for (int i = 0; i < c.colours * 3; ++i) palette.push_back(static_cast<uint8_t>(random()));
    // Two colours are forced to black and white, matching how a 1-bit file reads without a
    // palette.
    if (c.colours == 2) palette = {0, 0, 0, 255, 255, 255};
    Raster ppm{c.width, 11, 3, Bytes(static_cast<size_t>(c.width) * 11 * 3)};
    for (int y = 0; y < ppm.height; ++y) {
      for (int x = 0; x < ppm.width; ++x) {
        // Columns go in groups of three. The third column of each group adds noise, so runs of two
        // equal pixels alternate with varied ones. For example, x=0 and x=1 on row 0 both give
        // index 0.
        const int index = static_cast<int>(((x / 3 + y * 7) * 13 + (x % 3 == 2 ? random() : 0)) % c.colours);
        for (int b = 0; b < 3; ++b) ppm.at(b, y, x) = palette[3 * index + b];
      }
    }
    const std::string in = dir_.File("in.ppm");
    const std::string out = dir_.File("theirs.pcx");
    jpeg_test::WritePnm(in, ppm);
    std::string command = c.command;
    // Each placeholder appears once in every command, so a single replace per placeholder is
    // enough.
    command.replace(command.find("{in}"), 4, in);
    command.replace(command.find("{out}"), 5, out);
    std::string messages;
    ASSERT_EQ(Shell(command, &messages), 0) << messages;
    Picture back;
    ASSERT_EQ(ReadOurs(out, &back), 0);
    EXPECT_EQ(back.kind, c.kind);
    // Compares what a viewer would show, so a layout differing from our writer's still passes if
    // the colours match exactly.
    ExpectSameColours(Colours(back), ppm);
  }
}

TEST_F(PcxFile, OtherPlaneLayoutsAreRefused) {
  // Three colours.
  Raster ppm{10, 4, 3, Bytes(120)};
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 10; ++x) {
      const int k = (x + y) % 3;
      ppm.at(0, y, x) = static_cast<uint8_t>(k * 100);
      ppm.at(1, y, x) = 50;
      ppm.at(2, y, x) = static_cast<uint8_t>(200 - k * 80);
    }
  }
  const std::string in = dir_.File("in.ppm");
  jpeg_test::WritePnm(in, ppm);
  struct Case {
    const char* options;
    int status;
  };
  // Three colours: two bit planes; packed pixels of 2 and 4 bits.
  for (const Case& c : {Case{"", kIpiSyntaxError}, Case{"-packed", kIpiSyntaxError}}) {
    SCOPED_TRACE(c.options);
    const std::string out = dir_.File("theirs.pcx");
    std::string messages;
    ASSERT_EQ(Shell(std::string("ppmtopcx ") + c.options + " " + in + " > " + out, &messages), 0);
    EXPECT_EQ(ReadOurs(out), c.status);
    // The error kept by the system must equal the returned status.
    EXPECT_EQ(IpiGetLastError(sys_), c.status);
  }
}

TEST_F(PcxFile, HeaderPassSetsTheGroupAndTheEqualMonoPaletteReadsBlackAndWhite) {
  const std::string path = dir_.File("mono.pcx");
  ASSERT_EQ(WriteOurs(MakePicture(1, 20, 3, 0, 1), path,
                      {{"horizontalResolution", 300}, {"verticalResolution", 150}, {"versionNumber", 3}}),
            0);
  Bytes file = ReadFileBytes(path);
  // Offsets 16 to 21 are the first two RGB entries of the header palette. Zeroing them makes both
  // colours equal.
  std::fill(file.begin() + 16, file.begin() + 22, 0);  // an all-zero two-colour palette
  IpiObject* target = NewTarget();
  // The header pass reads from caller memory, given by address and size, instead of a path.
  const IpiAttribute pairs[] = {{"applicationAddressSpace", reinterpret_cast<intptr_t>(file.data())},
                                {"size", static_cast<intptr_t>(file.size())}};
  ASSERT_EQ(IpiReadImageFile(sys_, nullptr, target, kFormatPcx, kReadModeHeader, pairs, 2), 0);
  EXPECT_EQ(target->fields.dimension[kDimX], 20);
  EXPECT_EQ(target->fields.data_type, kDataTypeBoolean);
  EXPECT_EQ(target->fields.compression, kCompressionPcxRunLength);
  EXPECT_EQ(IpiInquireAttribute(sys_, target, "horizontalResolution"), 300);
  EXPECT_EQ(IpiInquireAttribute(sys_, target, "verticalResolution"), 150);
  EXPECT_EQ(IpiInquireAttribute(sys_, target, "versionNumber"), 3);
  // 20 one-bit pixels need 3 bytes, rounded up to an even 4.
  EXPECT_EQ(IpiInquireAttribute(sys_, target, "bytePerLine"), 4);
  // Two equal palette entries are read as plain black and white rather than as an all-black
  // picture.
  EXPECT_EQ(ReadBack(target).palette, (Bytes{0, 0, 0, 255, 255, 255}));
}

TEST_F(PcxFile, DamagedHeadersAreRefused) {
  const std::string path = dir_.File("good.pcx");
  // A 30-pixel-wide 8-bit file has 30 bytes per line. The 32 and 28 patches are two bytes off
  // that, and the x max of 35 makes a width of 36, wider than the lines.
  ASSERT_EQ(WriteOurs(MakePicture(3, 30, 4, 256, 2), path), 0);
  const Bytes good = ReadFileBytes(path);
  struct Patch {
    size_t offset;
    uint8_t value;
  };
  struct Case {
    const char* name;
    std::vector<Patch> patches;
    int status;
  };
  const std::vector<Case> cases = {
      {"manufacturer", {{0, 11}}, kIpiSyntaxError},
      {"version 4", {{1, 4}}, kIpiSyntaxError},
      {"encoding", {{2, 0}}, kIpiSyntaxError},
      {"4 bits in one plane", {{3, 4}}, kIpiSemanticError},
      {"2 bits", {{3, 2}}, kIpiSyntaxError},
      {"8 bits in 4 planes", {{65, 4}}, kIpiSyntaxError},
      {"1 bit in 3 planes", {{3, 1}, {65, 3}}, kIpiSyntaxError},
      {"x max below x min", {{4, 40}}, kIpiSyntaxError},
      {"y max below y min", {{6, 9}}, kIpiSyntaxError},
      {"no bytes per line", {{66, 0}}, kIpiSyntaxError},
      {"two bytes more per line", {{66, 32}}, kIpiSyntaxError},
      {"two bytes fewer per line", {{66, 28}}, kIpiSyntaxError},
      {"wider than the lines", {{8, 35}}, kIpiSyntaxError},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes bytes = good;
    for (const Patch& p : c.patches) {
      // Each patch must actually change a byte, so no case can pass against an unchanged header.
      ASSERT_NE(bytes[p.offset], p.value);
      bytes[p.offset] = p.value;
    }
    EXPECT_EQ(ImportOurs(bytes), c.status);
    EXPECT_EQ(IpiGetLastError(sys_), c.status);
  }
  // 127 bytes is one short of the header, so even the header cannot be read.
  EXPECT_EQ(ImportOurs(Bytes(good.begin(), good.begin() + 127)), kIpiSyntaxError);
}

// Every cut of a file gives an error, except the cut at the end of the rows
// of an 8-bit file: such a file has no palette, and it reads without one.
TEST_F(PcxFile, CutFilesAreRefused) {
  for (const OwnCase& c : kOwnCases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File("whole.pcx");
    ASSERT_EQ(WriteOurs(MakePicture(c.kind, c.width, c.height, c.palette_entries, 4), path), 0);
    const Bytes whole = ReadFileBytes(path);
    // For kind 3 the last 769 bytes are the trailer: one marker byte and 256 triples of 768 bytes.
    // A cut exactly before the trailer must still read.
    const size_t rows_end = c.kind == 3 ? whole.size() - 769 : whole.size();
    // Every length from 1 byte to one short of the whole file is tried.
    for (size_t length = 1; length < whole.size(); ++length) {
      SCOPED_TRACE(length);
      const int status = ImportOurs(Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(length)));
      if (length == rows_end) {
        EXPECT_EQ(status, 0);
      } else {
        // ASSERT stops at the first failing length instead of reporting hundreds.
        ASSERT_EQ(status, kIpiSyntaxError);
        ASSERT_EQ(IpiGetLastError(sys_), kIpiSyntaxError);
      }
    }
  }
}

TEST_F(PcxFile, FileKindMustFitTheTargetClass) {
  const std::string colour = dir_.File("colour.pcx");
  const std::string grey = dir_.File("grey.pcx");
  ASSERT_EQ(WriteOurs(MakePicture(4, 5, 5, 0, 1), colour), 0);
  ASSERT_EQ(WriteOurs(MakePicture(3, 5, 5, 0, 1), grey), 0);
  // A three-plane file cannot go into a monochrome target, nor a one-plane file into a colour
  // target. The matching pairs below must read.
  EXPECT_EQ(ReadOurs(colour, nullptr, &kMonochromeImageClass), kIpiMismatchObjectClass);
  EXPECT_EQ(ReadOurs(grey, nullptr, &kColourImageClass), kIpiMismatchObjectClass);
  EXPECT_EQ(ReadOurs(colour, nullptr, &kColourImageClass), 0);
  EXPECT_EQ(ReadOurs(grey, nullptr, &kMonochromeImageClass), 0);
}

TEST_F(PcxFile, WriterRefusesWhatTheFileCannotHold) {
  const std::string path = dir_.File("refused.pcx");
  // The file's existing two bytes are checked at the end. Every refused write, including the
  // four-band one, must leave them untouched.
  WriteFileBytes(path, {9, 9});
  struct Case {
    const char* name;
    Picture picture;
    std::vector<IpiAttribute> pairs;
    int status;
  };
  Picture four_bands = MakePicture(3, 4, 2, 0, 1);
  four_bands.values.resize(4 * 4 * 2);
  // A 1-bit picture with a one-entry palette, which the writer must refuse.
  Picture one_entry = MakePicture(1, 8, 2, 1, 1);
  const std::vector<Case> cases = {
      {"8 bits 65535 wide", MakePicture(3, 65535, 1, 0, 1), {}, kIpiNonPermissibleOption},
      {"version 4", MakePicture(3, 4, 2, 0, 1), {{"versionNumber", 4}}, kIpiNonPermissibleOption},
      {"resolution past 16 bits", MakePicture(4, 4, 2, 0, 1), {{"horizontalResolution", 70000}},
       kIpiNonPermissibleOption},
      {"one palette entry", one_entry, {}, kIpiNonPermissibleOption},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(WriteOurs(c.picture, path, c.pairs), c.status);
    EXPECT_EQ(IpiGetLastError(sys_), c.status);
  }
  // Four 8-bit bands in a generic image.
  const IpiAttribute shape[] = {{"xDimension", 4}, {"yDimension", 2}, {"bDimension", 4},
                                {"repository", kRepositoryGlobalBlock}};
  // A generic image with four bands has no PCX layout, so the writer must refuse it even though no
  // picture kind describes it.
  IpiObject* image = IpiCreateObject(sys_, nullptr, &kGenericImageClass, nullptr, shape, 4);
  WriteData(image, Bytes(32, 7));
  EXPECT_EQ(IpiWriteFile(sys_, image, path.c_str(), kFormatPcx, nullptr, 0), kIpiNonPermissibleOption);
  EXPECT_EQ(ReadFileBytes(path), (Bytes{9, 9}));
}

// Coded rows decoded straight into packed-bitmap views: bottom-up rows, cut
// at the view's row length, colour as blue, green, red.
TEST_F(PcxFile, DecodesIntoPackedBitmapViews) {
  struct Case {
    const char* name;
    int kind;
    int width;
    int row_bytes;
  };
  // row_bytes is the view's row length. 21 bits need 3 bytes of 4, and 7 bytes fit in 8. Five
  // 24-bit pixels need 15 of 16, but the short case of 12 holds only four pixels.
  for (const Case& c : {Case{"1 bit", 1, 21, 4}, Case{"8 bits", 3, 7, 8}, Case{"24 bits", 4, 5, 16},
                        Case{"24 bits, short rows", 4, 5, 12}}) {
    SCOPED_TRACE(c.name);
    const Picture picture = MakePicture(c.kind, c.width, 3, 0, 6);
    IpiObject* image = MakeImage(picture);
    const IpiAttribute coded_shape[] = {{"fileFormat", kFormatPcx},
                                        {"compression", kCompressionPcxRunLength},
                                        {"repository", kRepositoryFile}};
    IpiObject* coded = IpiCreateObject(sys_, nullptr, image->object_class, image, coded_shape, 3);
    ASSERT_EQ(EncodePcxRle(sys_, image, coded), 0);
    // One extra 0xA5 byte lies past the size given to the view. It must survive the decode,
    // showing nothing was written beyond the view.
    std::vector<uint8_t> memory(static_cast<size_t>(c.row_bytes) * 3 + 1, 0xA5);
    const IpiAttribute view_shape[] = {{"xDimension", c.row_bytes},
                                       {"yDimension", 3},
                                       {"pixelInterpretation", kPixelInterpretationPackedBitmap},
                                       {"repository", kRepositoryCallerMemory},
                                       {"applicationAddressSpace", reinterpret_cast<intptr_t>(memory.data())},
                                       {"size", static_cast<intptr_t>(memory.size() - 1)}};
    IpiObject* view = IpiCreateObject(sys_, nullptr, &kGenericImageClass, nullptr, view_shape, 6);
    ASSERT_EQ(DecodePcxRle(sys_, coded, view), 0);
    EXPECT_EQ(memory.back(), 0xA5);
    for (int y = 0; y < 3; ++y) {
      // Rows are stored bottom-up, so picture row y sits at memory row 2 - y.
      const uint8_t* row = memory.data() + static_cast<size_t>(2 - y) * c.row_bytes;
      for (int x = 0; x < c.width; ++x) {
        const size_t i = static_cast<size_t>(y) * c.width + x;
        if (c.kind == 1) {
          ASSERT_EQ((row[x / 8] >> (7 - x % 8)) & 1, picture.values[i]) << y << " " << x;
        } else if (c.kind == 3) {
          ASSERT_EQ(row[x], picture.values[i]) << y << " " << x;
        } else if (3 * x + 2 < c.row_bytes) {
          const size_t plane = static_cast<size_t>(c.width) * 3;
          // Bytes are blue, green, red, so byte 0 holds plane 2 and byte 2 holds plane 0.
          ASSERT_EQ(row[3 * x], picture.values[2 * plane + i]);
          ASSERT_EQ(row[3 * x + 1], picture.values[plane + i]);
          ASSERT_EQ(row[3 * x + 2], picture.values[i]);
        }
      }
    }
  }
  // 4-bit data has no packed-bitmap form here.
  IpiObject* image = MakeImage(MakePicture(2, 8, 2, 16, 1));
  const IpiAttribute coded_shape[] = {{"fileFormat", kFormatPcx},
                                      {"compression", kCompressionPcxRunLength},
                                      {"repository", kRepositoryFile}};
  IpiObject* coded = IpiCreateObject(sys_, nullptr, image->object_class, image, coded_shape, 3);
  ASSERT_EQ(EncodePcxRle(sys_, image, coded), 0);
  const IpiAttribute view_shape[] = {{"xDimension", 4}, {"yDimension", 2},
                                     {"pixelInterpretation", kPixelInterpretationPackedBitmap},
                                     {"repository", kRepositoryGlobalBlock}};
  IpiObject* view = IpiCreateObject(sys_, nullptr, &kGenericImageClass, nullptr, view_shape, 4);
  EXPECT_EQ(DecodePcxRle(sys_, coded, view), kIpiSemanticError);
}

// A last run that goes past the final row decodes; the surplus is dropped.
TEST_F(PcxFile, SurplusOfTheLastRunIsDropped) {
  const IpiAttribute shape[] = {{"xDimension", 3},
                                {"yDimension", 2},
                                {"fileFormat", kFormatPcx},
                                {"compression", kCompressionPcxRunLength},
                                {"repository", kRepositoryGlobalBlock}};
  IpiObject* coded = IpiCreateObject(sys_, nullptr, &kMonochromeImageClass, nullptr, shape, 5);
  const Bytes codes = {0x01, 0x02, 0x03, 0x00, 0xCA, 0x44};  // lines of 4 bytes; a run of 10 at the end
  WriteData(coded, codes);
  // The size attribute tells the decoder how many coded bytes there are.
  ASSERT_EQ(IpiSetAttribute(sys_, coded, "size", static_cast<intptr_t>(codes.size())), 0);
  const IpiAttribute plain[] = {{"compression", kCompressionNone}};
  // An uncompressed image is made from the coded object to receive the decoded rows.
  IpiObject* image = IpiCreateObject(sys_, nullptr, &kMonochromeImageClass, coded, plain, 1);
  ASSERT_EQ(DecodePcxRle(sys_, coded, image), 0);
  // Only the 3 pixels of each line are kept. The pad byte 0 and the six surplus run bytes are
  // dropped.
  EXPECT_EQ(ReadData(image), (Bytes{1, 2, 3, 0x44, 0x44, 0x44}));
}

}  // namespace
}  // namespace pcx_file_test_cases
