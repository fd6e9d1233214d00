// Typed items: fixed-width integers, short strings, string lists and
// bitmaps, and the BMP file image checked byte by byte and through
// ImageMagick.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/graphics.h"
#include "plat/forms/lists.h"
#include "plat/gdi.h"
#include "plat/testing/fixture.h"
#include "plat/testing/pixels.h"
#include "stream_bytes.h"
#include "zlk/stream_utils.h"

namespace zlk {
namespace {

using test::Bytes;

// Uses the platform fixture only; these stream routines need no toolkit start-up.
class TypedItems : public plat::test::PlatformTest {};

TEST_F(TypedItems, IntegersAreLittleEndian) {
  plat::TMemoryStream stream;
  // -3 is written as four two's-complement bytes, lowest first.
  stWriteInteger(stream, -3);
  stWriteByte(stream, 0xAB);
  // The word takes two bytes, low byte first: 0x34, then 0x12.
  stWriteWord(stream, 0x1234);
  EXPECT_EQ(test::BytesOf(stream), (Bytes{0xFD, 0xFF, 0xFF, 0xFF, 0xAB, 0x34, 0x12}));
  stream.SetPosition(0);
  EXPECT_EQ(stReadInteger(stream), -3);
  EXPECT_EQ(stReadByte(stream), 0xAB);
  EXPECT_EQ(stReadWord(stream), 0x1234);
  // All 7 bytes are consumed, so one more read fails.
  EXPECT_THROW(stReadByte(stream), plat::EReadError);
}

// Each character is 3 UTF-8 bytes, so 85 characters make 255 bytes and 86 make 258.
std::string Japanese(int characters) {
  std::string text;
  for (int i = 0; i < characters; ++i) text += "あ";  // three bytes each
  return text;
}

// The limit counts bytes, not characters, so 85 Japanese characters fit but 86 do not.
TEST_F(TypedItems, ShortStringsHoldUpTo255BytesAndRefuseMore) {
  for (const std::string& text : {std::string(), std::string(255, 'z'), Japanese(85), std::string("mixed ひらがな")}) {
    SCOPED_TRACE(text.size());
    plat::TMemoryStream stream;
    stWriteString(stream, text);
    ASSERT_EQ(stream.Size(), static_cast<int64_t>(1 + text.size()));
    // A single leading byte holds the length, which is why 255 is the most it can hold.
    EXPECT_EQ(stream.Memory()[0], text.size());
    stream.SetPosition(0);
    EXPECT_EQ(stReadString(stream), text);
  }
  for (const std::string& text : {std::string(300, 'z'), std::string(256, 'z'), Japanese(86)}) {
    SCOPED_TRACE(text.size());
    plat::TMemoryStream stream;
    try {
      stWriteString(stream, text);
      ADD_FAILURE() << "no write error";
    } catch (const plat::EWriteError& error) {
      // The message quotes the byte count, such as 258 for 86 Japanese characters.
      EXPECT_EQ(error.Message(), "A text of " + std::to_string(text.size()) +
                                     " bytes does not fit a short string of at most 255 bytes");
    }
    // A refused write leaves the stream empty.
    EXPECT_EQ(stream.Size(), 0);
  }
  plat::TMemoryStream cut;
  // The length byte says 5, but only 2 bytes follow.
  test::Fill(cut, {5, 'a', 'b'});
  EXPECT_THROW(stReadString(cut), plat::EReadError);
}

// The plain form is a 4-byte little-endian length of the lines joined with CRLF after each one,
// then that text. For {"one"} the bytes are 5 0 0 0 o n e CR LF, and an empty list is four zero
// bytes.
TEST_F(TypedItems, StringListsRoundTripPlainAndCompressed) {
  const std::vector<std::vector<std::string>> lists = {
      {}, {"one"}, {"", "between empty lines", ""}, {"日本語の行", "second", std::string(40000, 'q')}};
  for (const auto& lines : lists) {
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(std::to_string(lines.size()) + (compressed ? " compressed" : " plain"));
      plat::TStringList written;
      written.SetStrings(lines);
      plat::TMemoryStream stream;
      stWriteStringList(stream, written, compressed);
      if (!compressed) {
        std::string text;
        for (const std::string& line : lines) text += line + "\r\n";
        Bytes expected = {static_cast<uint8_t>(text.size()), static_cast<uint8_t>(text.size() >> 8),
                          static_cast<uint8_t>(text.size() >> 16), 0};
        expected.insert(expected.end(), text.begin(), text.end());
        EXPECT_EQ(test::BytesOf(stream), expected);
      }
      stream.SetPosition(0);
      plat::TStringList read;
      // The stale line shows that a read replaces the list instead of appending to it, since the
      // count must equal the written lines.
      read.Add("old line");
      stReadStringList(stream, read, compressed);
      EXPECT_EQ(read.Count(), static_cast<int>(lines.size()));
      for (int i = 0; i < read.Count() && i < static_cast<int>(lines.size()); ++i) EXPECT_EQ(read[i], lines[i]);
      // A read consumes exactly what was written.
      EXPECT_EQ(stream.Position(), stream.Size());
    }
  }
}

TEST_F(TypedItems, DamagedListLengthsAreReadErrors) {
  // The first two lengths claim far more bytes than follow, and the third claims 5 where 3 follow.
  for (const Bytes& bytes : {Bytes{0xFF, 0xFF, 0xFF, 0xFF, 'a'}, Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'a'},
                             Bytes{5, 0, 0, 0, 'a', '\r', '\n'}}) {
    plat::TMemoryStream stream;
    test::Fill(stream, bytes);
    plat::TStringList read;
    read.Add("kept");
    EXPECT_THROW(stReadStringList(stream, read, false), plat::EReadError);
    // After a failed read the list keeps its earlier content.
    EXPECT_EQ(read.Text(), "kept\r\n");
  }
}

// Pixel (x, y) of the painted bitmaps: colours[(x + 2y) % n].
void Paint(plat::TBitmap& bitmap, const std::vector<plat::TColor>& colours) {
  // For example, with 8 colours pixel (1, 1) takes colours[3].
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      bitmap.Canvas()->SetPixel(x, y, colours[static_cast<size_t>(x + 2 * y) % colours.size()]);
    }
  }
}

// Builds the same pattern as an image, for comparison with ImageMagick's decoding of a written
// file.
plat::test::Image Painted(int width, int height, const std::vector<plat::TColor>& colours) {
  plat::test::Image image{width, height, {}};
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      image.pixels.push_back(plat::test::ImagePixel(colours[static_cast<size_t>(x + 2 * y) % colours.size()]));
    }
  }
  return image;
}

const std::vector<plat::TColor> kVgaColours = {plat::clBlack, plat::clWhite, plat::clRed,  plat::clNavy,
                                               plat::clLime,  plat::clYellow, plat::clTeal, plat::clSilver};

TEST_F(TypedItems, BitmapsInTheirOwnFormRoundTripAtEveryDepth) {
  for (plat::TPixelFormat format : {plat::pf1bit, plat::pf4bit, plat::pf8bit, plat::pf24bit}) {
    for (bool compressed : {false, true}) {
      SCOPED_TRACE(std::to_string(static_cast<int>(format)) + (compressed ? " compressed" : " plain"));
      plat::TBitmap bitmap;
      bitmap.SetPixelFormat(format);
      bitmap.SetSize(13, 5);
      // 1-bit bitmaps hold only black and white, so the VGA colours would not survive the round
      // trip.
      const auto colours = format == plat::pf1bit ? std::vector<plat::TColor>{plat::clBlack, plat::clWhite}
                                                  : kVgaColours;
      Paint(bitmap, colours);
      plat::TMemoryStream stream;
      stWriteBitmap(stream, bitmap, compressed, kZLKDepthOwnStream);
      stream.SetPosition(0);
      plat::TBitmap loaded;
      stReadBitmap(stream, loaded, compressed);
      EXPECT_EQ(loaded.PixelFormat(), format);
      ASSERT_EQ(loaded.Width(), 13);
      ASSERT_EQ(loaded.Height(), 5);
      for (int y = 0; y < 5; ++y) {
        for (int x = 0; x < 13; ++x) {
          EXPECT_EQ(loaded.Canvas()->Pixels(x, y), colours[static_cast<size_t>(x + 2 * y) % colours.size()]);
        }
      }
      // The reader stops exactly at the end of what the writer produced.
      EXPECT_EQ(stream.Position(), stream.Size());
    }
  }
}

TEST_F(TypedItems, AnEmptyBitmapInItsOwnFormReadsBackEmpty) {
  for (bool compressed : {false, true}) {
    SCOPED_TRACE(compressed);
    plat::TBitmap empty;
    plat::TMemoryStream stream;
    stWriteBitmap(stream, empty, compressed, kZLKDepthOwnStream);
    // An empty bitmap writes four zero bytes.
    EXPECT_EQ(test::BytesOf(stream), Bytes(4, 0));
    stream.SetPosition(0);
    plat::TBitmap loaded;
    // A 2 x 2 bitmap is loaded first, to show the read empties it.
    loaded.SetPixelFormat(plat::pf24bit);
    loaded.SetSize(2, 2);
    stReadBitmap(stream, loaded, compressed);
    EXPECT_TRUE(loaded.Empty());
  }
}

// The 54 header bytes of a 3 x 2 image of `bits` per pixel.
Bytes HeaderOf3x2(int bits) {
  // Four bytes per palette entry: 8 bytes at 1 bit, 64 at 4 bits and 1024 at 8 bits, and none
  // above 8.
  const uint32_t palette = bits <= 8 ? 4u << bits : 0;
  const uint32_t offset = 54 + palette;
  // Each 3-pixel row fits in 4 bytes once padded to a 4-byte boundary, at 1, 4 or 8 bits per
  // pixel.
  const uint32_t size = offset + 8;  // two rows of four bytes at 1, 4 and 8 bits
  Bytes header = {'B', 'M'};
  for (uint32_t v : {size}) for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(v >> (8 * i)));
  // The two reserved 16-bit fields of the BMP file header.
  header.insert(header.end(), {0, 0, 0, 0});
  for (int i = 0; i < 4; ++i) header.push_back(static_cast<uint8_t>(offset >> (8 * i)));
  // A 40-byte info header: width 3, height 2, one plane, the bit count, no compression and an
  // image size of 8.
  const Bytes info = {40, 0, 0, 0, 3, 0, 0, 0, 2, 0, 0, 0, 1, 0, static_cast<uint8_t>(bits), 0,
                      0,  0, 0, 0, 8, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  header.insert(header.end(), info.begin(), info.end());
  return header;
}

TEST_F(TypedItems, FileImagesHaveTheirHeaderBytesAndImageMagicksPixels) {
  struct Case {
    int depth_code;
    int bits;
    std::vector<plat::TColor> colours;  // each one in the depth's default table
  };
  const Case kCases[] = {
      {kZLKDepth2, 1, {plat::clBlack, plat::clWhite, plat::clWhite}},
      {kZLKDepth16, 4, {plat::clRed, plat::clNavy, plat::clLime, plat::clYellow, plat::clSilver}},
      {kZLKDepth256, 8, {plat::clRed, plat::TColor(0x996633), plat::TColor(0x3A3A3A), plat::clTeal, plat::clWhite}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.depth_code);
    plat::TBitmap bitmap;
    bitmap.SetPixelFormat(plat::pf24bit);
    bitmap.SetSize(3, 2);
    Paint(bitmap, c.colours);
    plat::TMemoryStream stream;
    ZLKBmpSaveDIBStream(stream, bitmap, c.depth_code);
    const Bytes image = test::BytesOf(stream);
    const Bytes header = HeaderOf3x2(c.bits);
    // The file is header, then palette, then 8 pixel bytes, and nothing else.
    ASSERT_EQ(image.size(), header.size() + (4u << c.bits) + 8);
    EXPECT_TRUE(std::equal(header.begin(), header.end(), image.begin()));
    EXPECT_EQ(stream.Position(), stream.Size());
    const std::string path = WorkPath("image.bmp");
    plat::test::WriteFileBytes(path, std::string(image.begin(), image.end()));
    // Every colour is in the depth's default table, so the decoded pixels must equal the painted
    // pattern exactly.
    EXPECT_TRUE(plat::test::SameImage(plat::test::DecodeWithImageMagick(path), Painted(3, 2, c.colours),
                                      "file_image"));
  }
}

TEST_F(TypedItems, FileImagesKeepEarlierBytesAndTakeTheDefaultTableAtAnotherDepth) {
  // A 4-bit bitmap with a palette of its own, written with 8 bits: the file
  // gets the 8-bit default table, whose first 16 entries are the VGA colours.
  plat::TBitmap bitmap;
  bitmap.SetPixelFormat(plat::pf4bit);
  bitmap.SetSize(3, 2);
  Paint(bitmap, {plat::clRed, plat::clLime});
  plat::TMemoryStream stream;
  // Ten filler bytes with the position left at 10, so the image starts there and the filler must
  // survive.
  test::Fill(stream, Bytes(10, 0x77));
  stream.SetPosition(10);
  ZLKBmpSaveDIBStream(stream, bitmap, kZLKDepth256);
  const Bytes bytes = test::BytesOf(stream);
  // 10 filler bytes, 54 header bytes, a 1024-byte 8-bit palette and 8 pixel bytes.
  ASSERT_EQ(bytes.size(), 10u + 54 + 1024 + 8);
  EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 10), Bytes(10, 0x77));
  EXPECT_EQ(bytes[10], 'B');
  EXPECT_EQ(stream.Position(), stream.Size());
  // Entry 9 of the default table is red (B, G, R, 0), entry 16 the cube's black.
  EXPECT_EQ(Bytes(bytes.begin() + 64 + 9 * 4, bytes.begin() + 64 + 10 * 4), (Bytes{0, 0, 255, 0}));
  EXPECT_EQ(Bytes(bytes.begin() + 64 + 17 * 4, bytes.begin() + 64 + 18 * 4), (Bytes{51, 0, 0, 0}));
}

TEST_F(TypedItems, DepthCodeZeroWritesTheBitmapsOwnDepthWith16And32BitsAs24) {
  struct Case {
    plat::TPixelFormat format;
    int bits;
  };
  const Case kCases[] = {{plat::pf16bit, 24}, {plat::pf32bit, 24}, {plat::pf24bit, 24}, {plat::pf8bit, 8}, {plat::pf1bit, 1}};
  const std::vector<plat::TColor> colours = {plat::clRed, plat::clLime, plat::clBlue, plat::clWhite, plat::clBlack};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.format));
    plat::TBitmap bitmap;
    bitmap.SetPixelFormat(c.format);
    bitmap.SetSize(5, 3);
    const auto painted = c.format == plat::pf1bit ? std::vector<plat::TColor>{plat::clBlack, plat::clWhite} : colours;
    Paint(bitmap, painted);
    plat::TMemoryStream stream;
    ZLKBmpSaveDIBStream(stream, bitmap, kZLKDepthOwn);
    ASSERT_GT(stream.Size(), 54);
    // Byte 28 is the low byte of the info header's bit count: 14 file-header bytes plus offset 14
    // in the info header.
    EXPECT_EQ(stream.Memory()[28], c.bits);
    const std::string path = WorkPath("own.bmp");
    stream.SaveToFile(path);
    EXPECT_TRUE(plat::test::SameImage(plat::test::DecodeWithImageMagick(path), Painted(5, 3, painted), "own_depth"));
  }
}

TEST_F(TypedItems, MonochromeBitmapsAreAlwaysWrittenWithOneBit) {
  plat::TBitmap bitmap;
  bitmap.SetMonochrome(true);
  bitmap.SetSize(3, 2);
  plat::TMemoryStream stream;
  ZLKBmpSaveDIBStream(stream, bitmap, kZLKDepth256);
  // 54 header bytes, an 8-byte two-entry palette and 8 pixel bytes: 1 bit, even though
  // kZLKDepth256 was asked.
  EXPECT_EQ(test::BytesOf(stream).size(), 70u);
  EXPECT_EQ(stream.Memory()[28], 1);
}

// An empty bitmap is refused with EInvalidGraphic, and each listed depth code with EWriteError.
// kZLKDepthOwnStream is accepted by stWriteBitmap above but refused by ZLKBmpSaveDIBStream.
TEST_F(TypedItems, RefusedBitmapWritesLeaveTheStreamAsItWas) {
  plat::TBitmap empty;
  plat::TBitmap bitmap;
  bitmap.SetPixelFormat(plat::pf24bit);
  bitmap.SetSize(2, 2);
  plat::TMemoryStream stream;
  test::Fill(stream, {1, 2, 3});
  EXPECT_THROW(ZLKBmpSaveDIBStream(stream, empty, kZLKDepthOwn), plat::EInvalidGraphic);
  for (int code : {-2, 1, 4, 8, 24, 255, 257}) {
    SCOPED_TRACE(code);
    EXPECT_THROW(ZLKBmpSaveDIBStream(stream, bitmap, code), plat::EWriteError);
    EXPECT_THROW(stWriteBitmap(stream, bitmap, false, code), plat::EWriteError);
  }
  EXPECT_THROW(ZLKBmpSaveDIBStream(stream, bitmap, kZLKDepthOwnStream), plat::EWriteError);
  // Neither the bytes nor the position change after any of the refused writes.
  EXPECT_EQ(test::BytesOf(stream), (Bytes{1, 2, 3}));
  EXPECT_EQ(stream.Position(), 0);
}

TEST_F(TypedItems, DamagedBitmapLengthsAreReadErrors) {
  // Each length claims more bytes than the stream holds.
  for (const Bytes& bytes : {Bytes{0xFF, 0xFF, 0xFF, 0xFF}, Bytes{0xFF, 0xFF, 0xFF, 0x7F, 'B', 'M'}}) {
    plat::TMemoryStream stream;
    test::Fill(stream, bytes);
    plat::TBitmap bitmap;
    EXPECT_THROW(stReadBitmap(stream, bitmap, false), plat::EReadError);
    // A failed read leaves the bitmap empty.
    EXPECT_TRUE(bitmap.Empty());
  }
}

}  // namespace
}  // namespace zlk
