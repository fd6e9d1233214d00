// The files the readers refuse, as the manual states them: the README's table
// and the list under REFUSED FILES in Pelrith.h hold the same rows, and for
// each row files made here by the oracle programs (or patched from their good
// files) are refused by CmiReadAndParse and CmiImportAndParse with the status
// the row gives. A row whose status the readers do not return, a row no file
// is made for, and a file made for no row all fail.
#include <gtest/gtest.h>
#include <zlib.h>

#include <functional>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "Pelrith.h"
#include "tests/support/patch_byte.h"
#include "tests/support/test_support.h"

namespace {

using testing_support::ReadFileBytes;
using testing_support::WriteFileBytes;

using Bytes = std::vector<uint8_t>;
// A row: format name and what is refused, and its status.
using RowKey = std::pair<std::string, std::string>;
using Rows = std::map<RowKey, int32_t>;

// Rows of lines that `pattern` matches wholly: format, text, status.
Rows RowsOf(const std::string& text, const std::regex& pattern, std::vector<std::string>* repeated) {
  Rows rows;
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    std::smatch m;
    if (!std::regex_match(line, m, pattern)) continue;
    if (!rows.emplace(RowKey{m[1], m[2]}, std::stoi(m[3])).second) repeated->push_back(line);
  }
  return rows;
}

// "| TIFF | tiles | 12 |" under the README's heading of refused files.
Rows ReadmeRows(std::vector<std::string>* repeated) {
  const std::string text = testing_support::ReadFileText(PELRITH_SOURCE_DIR "/README.md");
  const size_t at = text.find("### Files the readers refuse");
  EXPECT_NE(at, std::string::npos) << "the README has no table of refused files";
  if (at == std::string::npos) return {};
  static const std::regex kRow(R"(\| (TIFF|BMP|PNG|PCX|JPEG|GIF|Zoltra) \| (.+?) \| (-?[0-9]+) \|)");
  return RowsOf(text.substr(at), kRow, repeated);
}

// " *   TIFF  tiles      12" in the header's comment.
Rows HeaderRows(std::vector<std::string>* repeated) {
  const std::string text = testing_support::ReadFileText(PELRITH_SOURCE_DIR "/library/api/include/Pelrith.h");
  EXPECT_NE(text.find("REFUSED FILES."), std::string::npos) << "Pelrith.h lists no refused files";
  static const std::regex kRow(R"( \*   (TIFF|BMP|PNG|PCX|JPEG|GIF|Zoltra) +(\S.*?\S) +(-?[0-9]+))");
  return RowsOf(text, kRow, repeated);
}

int32_t FormatCode(const std::string& name) {
  static const std::map<std::string, int32_t> kCodes = {
      {"TIFF", kCmiFormatTiff}, {"JPEG", kCmiFormatJpeg}, {"GIF", kCmiFormatGif},      {"BMP", kCmiFormatBmp},
      {"PCX", kCmiFormatPcx},   {"PNG", kCmiFormatPng},   {"Zoltra", kCmiFormatZoltra}};
  return kCodes.at(name);
}

class RefusalTable : public testing::Test {
 protected:
  void SetUp() override { MakeGoodFiles(); }

  std::string File(const std::string& name) const { return dir_.File(name); }
  void Run(const std::string& command) {
    ASSERT_EQ(testing_support::RunCommand("cd '" + dir_.path() + "' && " + command + " 2>/dev/null"), 0) << command;
  }
  void WriteText(const std::string& name, const std::string& bytes) {
    WriteFileBytes(File(name), Bytes(bytes.begin(), bytes.end()));
  }

  // Pictures with many levels (so that no oracle program narrows their
  // depth) and the good files of each format made from them.
  void MakeGoodFiles() {
    std::string ppm = "P6\n24 16\n255\n", pgm = "P5\n24 16\n255\n", pgm3 = "P5\n24 16\n3\n";
    std::string pgm16 = "P5\n24 16\n65535\n", ppm16 = "P6\n24 16\n65535\n";
    for (int i = 0; i < 24 * 16; ++i) {
      for (int c = 0; c < 3; ++c) ppm += static_cast<char>(i * (c + 3) + i / 24 * 40);
      pgm += static_cast<char>(i * 7);
      pgm3 += static_cast<char>(i % 4);
      pgm16 += static_cast<char>(i), pgm16 += static_cast<char>(i * 5);
      for (int c = 0; c < 3; ++c) ppm16 += static_cast<char>(i * (c + 1)), ppm16 += static_cast<char>(i * 3 + c);
    }
    WriteText("a.ppm", ppm);
    WriteText("a.pgm", pgm);
    WriteText("a3.pgm", pgm3);
    WriteText("a16.pgm", pgm16);
    WriteText("a16.ppm", ppm16);
    // Four, eight and sixteen colours for the PCX plane layouts.
    auto colours = [&](const std::string& name, int count) {
      std::string p = "P6\n16 2\n255\n";
      for (int i = 0; i < 32; ++i) {
        const int k = i % count;
        p += static_cast<char>(k & 1 ? 255 : 0), p += static_cast<char>(k & 2 ? 255 : 0);
        p += static_cast<char>(k & 4 ? 255 : 0);
        if (count == 16) p.back() = static_cast<char>(k & 8 ? 128 : 0);
      }
      WriteText(name, p);
    };
    colours("four.ppm", 4);
    colours("eight.ppm", 8);
    colours("sixteen.ppm", 16);
    Run("pnmtotiff -truecolor a.ppm > rgb.tif && pnmtotiff a.pgm > grey.tif && "
        "convert-im6.q16 a.pgm -depth 16 -compress none grey16.tif && "
        "cp grey.tif paged.tif && tiffset -s 297 0 1 paged.tif && tiffcp -c packbits rgb.tif packbits.tif");
    Run("ppmtobmp -bpp 24 a.ppm > rgb.bmp && pamthreshold a.pgm | ppmtobmp -bpp 1 > bw.bmp");
    Run("pnmtopng a.ppm > rgb.png && ppmtopcx -8bit eight.ppm > eight.pcx && cjpeg a.ppm > rgb.jpg");
    for (const auto& [name, format] : {std::pair{"rgb.tif", kCmiFormatTiff},
                                       {"grey.tif", kCmiFormatTiff},
                                       {"paged.tif", kCmiFormatTiff},
                                       {"packbits.tif", kCmiFormatTiff},
                                       {"rgb.bmp", kCmiFormatBmp},
                                       {"bw.bmp", kCmiFormatBmp},
                                       {"rgb.png", kCmiFormatPng},
                                       {"eight.pcx", kCmiFormatPcx},
                                       {"rgb.jpg", kCmiFormatJpeg}}) {
      SCOPED_TRACE(name);
      HGLOBAL image = 0;
      int32_t status = 99;
      EXPECT_EQ(CmiReadAndParse(File(name).c_str(), &image, 1, format, 0, nullptr, 0, &status), 1);
      EXPECT_EQ(status, 0) << "a good file is refused";
      if (image != 0) GlobalFree(image);
    }
  }

  // A good BMP file with a 32-bit little-endian field changed from
  // `expected` to `value`, as `name`.
  void PatchBmp(const std::string& base, size_t offset, uint32_t expected, uint32_t value, const std::string& name) {
    Bytes bytes = ReadFileBytes(File(base));
    for (int i = 0; i < 4; ++i) {
      testing_support::PatchByte(bytes, offset + i, static_cast<uint8_t>(expected >> (8 * i)),
                                 static_cast<uint8_t>(value >> (8 * i)));
    }
    WriteFileBytes(File(name), bytes);
  }

  // A good TIFF file whose field `tag` (an entry of its first directory) is
  // made to hold the SHORT `values`, as `name`: values that do not fit the
  // entry are put at the end of the file.
  void PatchTiffShorts(const std::string& base, uint16_t tag, const std::vector<uint16_t>& values,
                       const std::string& name) {
    Bytes bytes = ReadFileBytes(File(base));
    ASSERT_GE(bytes.size(), 8u);
    const bool little = bytes[0] == 'I';
    auto put16 = [&](size_t at, uint32_t v) {
      bytes[at + (little ? 0 : 1)] = static_cast<uint8_t>(v);
      bytes[at + (little ? 1 : 0)] = static_cast<uint8_t>(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
      for (int i = 0; i < 4; ++i) bytes[at + (little ? i : 3 - i)] = static_cast<uint8_t>(v >> (8 * i));
    };
    auto get = [&](size_t at, int size) {
      uint32_t v = 0;
      for (int i = 0; i < size; ++i) v |= uint32_t{bytes[at + (little ? i : size - 1 - i)]} << (8 * i);
      return v;
    };
    const size_t directory = get(4, 4);
    const uint32_t count = get(directory, 2);
    for (uint32_t i = 0; i < count; ++i) {
      const size_t entry = directory + 2 + 12 * i;
      if (get(entry, 2) != tag) continue;
      put16(entry + 2, 3);  // SHORT
      put32(entry + 4, static_cast<uint32_t>(values.size()));
      size_t at = entry + 8;
      put32(at, 0);
      if (values.size() > 2) {
        if (bytes.size() % 2 != 0) bytes.push_back(0);
        put32(at, static_cast<uint32_t>(bytes.size()));
        at = bytes.size();
        bytes.resize(bytes.size() + 2 * values.size());
      }
      for (size_t k = 0; k < values.size(); ++k) put16(at + 2 * k, values[k]);
      WriteFileBytes(File(name), bytes);
      return;
    }
    ADD_FAILURE() << base << " has no field " << tag;
  }

  // A good PNG file with an IDAT chunk holding `data` put before its IEND.
  void AddPngData(const std::string& base, const Bytes& data, const std::string& name) {
    Bytes bytes = ReadFileBytes(File(base));
    ASSERT_GE(bytes.size(), 12u);
    Bytes chunk;
    for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<uint8_t>(data.size() >> shift));
    chunk.insert(chunk.end(), {'I', 'D', 'A', 'T'});
    chunk.insert(chunk.end(), data.begin(), data.end());
    const uLong crc = crc32(crc32(0, nullptr, 0), chunk.data() + 4, static_cast<uInt>(chunk.size() - 4));
    for (int shift : {24, 16, 8, 0}) chunk.push_back(static_cast<uint8_t>(crc >> shift));
    bytes.insert(bytes.end() - 12, chunk.begin(), chunk.end());  // IEND is the last 12 bytes
    WriteFileBytes(File(name), bytes);
  }

  // Reads `name` through both reading entry points: the status each gave.
  std::pair<int32_t, int32_t> ReadStatuses(const std::string& name, int32_t format) {
    HGLOBAL image = 0;
    int32_t from_file = 99;
    const int32_t count = CmiReadAndParse(File(name).c_str(), &image, 1, format, 0, nullptr, 0, &from_file);
    EXPECT_EQ(count, 0);
    EXPECT_EQ(image, HGLOBAL{0});
    if (image != 0) GlobalFree(image);
    const Bytes bytes = ReadFileBytes(File(name));
    image = 0;
    int32_t from_memory = 99;
    EXPECT_EQ(CmiImportAndParse(bytes.data(), &image, 1, format, 0, static_cast<int32_t>(bytes.size()), nullptr, 0,
                                &from_memory),
              0);
    EXPECT_EQ(image, HGLOBAL{0});
    if (image != 0) GlobalFree(image);
    return {from_file, from_memory};
  }

  testing_support::ScopedTempDir dir_;
};

TEST_F(RefusalTable, EveryRowIsRefusedWithTheStatusTheManualGives) {
  std::vector<std::string> repeated;
  const std::map<std::string, Rows> manuals = {{"README.md", ReadmeRows(&repeated)},
                                               {"Pelrith.h", HeaderRows(&repeated)}};
  EXPECT_TRUE(repeated.empty()) << "a row listed twice: " << repeated.front();
  // Every row of either manual, with the status each gives.
  std::map<RowKey, std::map<std::string, int32_t>> claims;
  for (const auto& [manual, rows] : manuals) {
    for (const auto& [key, status] : rows) claims[key][manual] = status;
  }

  // Each row's files: a shell command making `f` with the file's extension,
  // or a patch of a good file.
  using Make = std::function<void(const std::string& file)>;
  auto shell = [this](const std::string& command) -> Make {
    return [this, command](const std::string& file) { Run("rm -f " + file + " && " + command + " > " + file); };
  };
  auto tool = [this](const std::string& command) -> Make {  // a command that names its output `OUT`
    return [this, command](const std::string& file) {
      Run("rm -f " + file + " && " + std::regex_replace(command, std::regex("OUT"), file));
    };
  };
  auto patch = [this](const char* base, size_t offset, uint32_t expected, uint32_t value) -> Make {
    return [=, this](const std::string& file) { PatchBmp(base, offset, expected, value, file); };
  };
  auto shorts = [this](const char* base, uint16_t tag, std::vector<uint16_t> values) -> Make {
    return [=, this](const std::string& file) { PatchTiffShorts(base, tag, values, file); };
  };
  // TIFF fields: BitsPerSample, Compression, SamplesPerPixel, PageNumber.
  constexpr uint16_t kBitsPerSample = 258, kCompression = 259, kSamplesPerPixel = 277, kPageNumber = 297;
  // Fields of the headers: info header size, height, planes with the bit
  // count above them, compression.
  constexpr size_t kBmpInfoSize = 14, kBmpHeight = 22, kBmpPlanesAndBits = 26, kBmpCompression = 30;
  const std::map<RowKey, std::vector<Make>> makers = {
      {{"TIFF", "BigTIFF"}, {tool("tiffcp -8 rgb.tif OUT")}},
      {{"TIFF", "a PageNumber field of other than two values"},
       {shorts("paged.tif", kPageNumber, {0}), shorts("paged.tif", kPageNumber, {0, 1, 2})}},
      {{"TIFF", "BitsPerSample of more than four values"}, {shorts("rgb.tif", kBitsPerSample, {8, 8, 8, 8, 8})}},
      {{"TIFF", "tiles"}, {tool("tiffcp -t -w 16 -l 16 rgb.tif OUT")}},
      {{"TIFF", "two BitsPerSample values (grey with an extra sample)"},
       {tool("convert-im6.q16 a.pgm -alpha set -compress none OUT")}},
      {{"TIFF", "BitsPerSample values that differ (8, 8, 8, 1 for RGB)"},
       {shorts("rgb.tif", kBitsPerSample, {8, 8, 8, 1}), shorts("rgb.tif", kBitsPerSample, {8, 8, 4})}},
      {{"TIFF", "samples of 2, 3, 5 to 7, 9 to 15 or more than 16 bits"},
       {tool("convert-im6.q16 a.pgm -depth 2 -compress none OUT"),
        tool("convert-im6.q16 a.pgm -depth 3 -compress none OUT"),
        tool("convert-im6.q16 a.pgm -depth 5 -compress none OUT"),
        tool("convert-im6.q16 a.pgm -depth 6 -compress none OUT"),
        tool("convert-im6.q16 a.pgm -depth 7 -compress none OUT"),
        tool("convert-im6.q16 a.pgm -depth 10 -compress none OUT"),
        tool("convert-im6.q16 a.pgm -depth 12 -compress none OUT"),
        tool("convert-im6.q16 a.pgm -depth 14 -compress none OUT"),
        tool("convert-im6.q16 a.ppm -depth 24 -compress none OUT"),
        tool("convert-im6.q16 a.ppm -depth 32 -compress none OUT")}},
      {{"TIFF", "three or four BitsPerSample values of other than 8 bits"},
       {tool("convert-im6.q16 a.ppm -depth 4 -compress none OUT"), shell("pnmtotiff -truecolor a16.ppm")}},
      {{"TIFF", "signed or floating-point samples"},
       {tool("convert-im6.q16 a.ppm -define quantum:format=signed -compress none OUT"),
        // ImageMagick warns of the predictor tag it writes here, and exits 1.
        tool("convert-im6.q16 a.pgm -define quantum:format=floating-point -depth 16 -compress none OUT || "
             "test -s OUT")}},
      {{"TIFF", "compressions but none, PackBits, fax and LZW (Deflate, JPEG)"},
       {tool("tiffcp -c zip rgb.tif OUT"), tool("tiffcp -c jpeg:r rgb.tif OUT"),
        // JPEG in YCbCr colour: judged by its compression first.
        tool("tiffcp -c jpeg rgb.tif OUT")}},
      // 16-bit grey: judged by its compression before its depth.
      {{"TIFF", "LZW of 16-bit samples"}, {tool("tiffcp -c lzw grey16.tif OUT")}},
      {{"TIFF", "LZW with a floating-point or unknown predictor"},
       {tool("tiffcp -c lzw:2 grey.tif OUT && tiffset -s 317 3 OUT"),
        tool("tiffcp -c lzw:2 grey.tif OUT && tiffset -s 317 7 OUT")}},
      {{"TIFF", "YCbCr colour"}, {tool("cp rgb.tif OUT && tiffset -s 262 6 OUT")}},
      {{"TIFF", "CIELab colour"}, {tool("convert-im6.q16 a.ppm -colorspace Lab -compress none OUT")}},
      {{"TIFF", "CMYK (separated) colour"}, {tool("convert-im6.q16 a.ppm -colorspace CMYK -compress none OUT")}},
      {{"TIFF", "any other colour model but grey, RGB, palette and mask"},
       {tool("cp grey.tif OUT && tiffset -s 262 32844 OUT"), tool("cp rgb.tif OUT && tiffset -s 262 9 OUT")}},
      {{"TIFF", "colour in separate planes"}, {tool("tiffcp -p separate rgb.tif OUT")}},
      {{"TIFF", "grey or palette samples of 16 bits"},
       {tool("cp grey16.tif OUT"), tool("cp grey16.tif OUT && tiffset -s 262 3 OUT")}},
      {{"TIFF", "packed 16-bit RGB pixels compressed with PackBits"},
       {[this](const std::string& file) {
         PatchTiffShorts("packbits.tif", kBitsPerSample, {16}, file);
         PatchTiffShorts(file, kSamplesPerPixel, {1}, file);
       }}},
      {{"TIFF", "three samples of one BitsPerSample value other than 8"},
       {shorts("rgb.tif", kBitsPerSample, {16}), shorts("rgb.tif", kBitsPerSample, {4})}},
      {{"TIFF", "sample counts other than 1 and 3 (RGB with an extra sample)"},
       {tool("convert-im6.q16 a.ppm -alpha set -compress none OUT")}},
      {{"TIFF", "a colour model that does not fit the sample count"},
       {tool("cp grey.tif OUT && tiffset -s 262 2 OUT"), tool("cp rgb.tif OUT && tiffset -s 262 1 OUT")}},
      {{"TIFF", "fax compression of more than 1 bit a sample"}, {shorts("grey.tif", kCompression, {3})}},
      {{"TIFF", "LZW compression"}, {tool("tiffcp -c lzw rgb.tif OUT")}},
      {{"BMP", "OS/2 info headers (12 or 64 bytes)"},
       {shell("ppmtobmp -os2 a.ppm"), patch("rgb.bmp", kBmpInfoSize, 40, 64)}},
      {{"BMP", "info headers of other sizes than 40, 52, 56, 108 and 124 bytes"},
       {patch("rgb.bmp", kBmpInfoSize, 40, 66), patch("rgb.bmp", kBmpInfoSize, 40, 44)}},
      {{"BMP", "top-down rows (a negative height)"}, {patch("rgb.bmp", kBmpHeight, 16, static_cast<uint32_t>(-16))}},
      {{"BMP", "2 bits a pixel"}, {patch("bw.bmp", kBmpPlanesAndBits, 0x00010001, 0x00020001)}},
      {{"BMP", "bit fields (compression 3)"}, {tool("convert-im6.q16 a.ppm -define bmp:subtype=RGB565 OUT")}},
      {{"BMP", "JPEG or PNG inside (compression 4 or 5)"},
       {patch("rgb.bmp", kBmpCompression, 0, 4), patch("rgb.bmp", kBmpCompression, 0, 5)}},
      {{"PNG", "bit depth 2 or 16"}, {shell("pnmtopng a3.pgm"), shell("pnmtopng a16.pgm"), shell("pnmtopng a16.ppm")}},
      {{"PNG", "grey with alpha (colour type 4)"},
       {tool("convert-im6.q16 a.pgm -alpha set -define png:color-type=4 OUT")}},
      // libpng reads it, with a warning.
      {{"PNG", "IDAT data after the end of the compressed image"}, {[this](const std::string& file) {
         AddPngData("rgb.png", {0x78, 0x9C, 0x03, 0x00, 0x00, 0x00, 0x00, 0x01}, file);
       }}},
      {{"PCX", "2 bits a pixel in one plane (CGA)"}, {shell("ppmtopcx -packed four.ppm")}},
      {{"PCX", "2 or 3 planes of 1 bit"},
       {shell("ppmtopcx -planes 2 four.ppm"), shell("ppmtopcx -planes 3 eight.ppm")}},
      {{"PCX", "4 bits a pixel in one plane"}, {shell("ppmtopcx -packed sixteen.ppm")}},
      {{"JPEG", "CMYK"}, {tool("convert-im6.q16 a.ppm -colorspace CMYK OUT")}},
      {{"GIF", "pixel data"}, {shell("pamtogif eight.ppm")}},
  };

  static const std::map<std::string, std::string> kExtensions = {{"TIFF", "tif"}, {"BMP", "bmp"},  {"PNG", "png"},
                                                                 {"PCX", "pcx"},  {"JPEG", "jpg"}, {"GIF", "gif"}};
  for (const auto& [key, statuses] : claims) {
    SCOPED_TRACE(key.first + ": " + key.second);
    for (const auto& [manual, rows] : manuals) {
      if (rows.count(key) == 0) ADD_FAILURE() << manual << " lacks this row";
    }
    const auto found = makers.find(key);
    if (found == makers.end()) {
      ADD_FAILURE() << "no file is made for this row";
      continue;
    }
    int made = 0;
    for (const Make& make : found->second) {
      SCOPED_TRACE(made);
      const std::string file = "f" + std::to_string(made++) + "." + kExtensions.at(key.first);
      make(file);
      const auto [from_file, from_memory] = ReadStatuses(file, FormatCode(key.first));
      for (const auto& [manual, status] : statuses) {
        EXPECT_EQ(from_file, status) << "CmiReadAndParse against " << manual;
        EXPECT_EQ(from_memory, status) << "CmiImportAndParse against " << manual;
      }
    }
  }
  for (const auto& [key, make] : makers) {
    EXPECT_EQ(claims.count(key), 1u) << "files are made for a row no manual lists: " << key.first << ": " << key.second;
  }
}

}  // namespace
