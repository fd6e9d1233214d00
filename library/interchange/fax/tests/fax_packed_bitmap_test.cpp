// Decoding fax data into the rows of a packed bitmap: picture rows go
// bottom-up, black stays 1, the bits past the width in a row's last byte are
// set, the pixels after a row's damage stay set, and nothing past a row's
// decoded bytes is written.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/codes.h"
#include "core/objects/attributes.h"
#include "core/status.h"
#include "interchange/common/interchange_codes.h"
#include "interchange/fax/fax.h"
#include "interchange/fax/fax_coder.h"
#include "interchange/fax/fax_tables.h"
#include "interchange/io/bit_writer.h"

namespace {

using Bytes = std::vector<uint8_t>;

// `coded` (of `width` x `height` pixels in `compression`) decoded into the
// rows of a packed bitmap of `row_bytes` bytes a row, whose bytes start as
// 0xEE; the decoder's status goes to `status`.
Bytes DecodeIntoPackedBitmap(IpiSystem* sys, const Bytes& coded, int width, int height, int32_t compression,
                             int row_bytes, int64_t coded_size, int* status) {
  const IpiAttribute coded_shape[] = {{"dataType", kDataTypeBoolean},
                                      {"xDimension", width},
                                      {"yDimension", height},
                                      {"repository", kRepositoryCallerMemory},
                                      {"applicationAddressSpace", reinterpret_cast<intptr_t>(coded.data())},
                                      {"size", static_cast<intptr_t>(coded_size)},
                                      {"compression", compression}};
  IpiObject* source = IpiCreateObject(sys, nullptr, &kGenericImageClass, nullptr, coded_shape, 7);
  EXPECT_NE(source, nullptr);
  Bytes rows(static_cast<size_t>(row_bytes * height), 0xEE);
  const IpiAttribute view[] = {{"dataType", kDataTypeNonnegative},
                               {"dataPrecision", 8},
                               {"xDimension", row_bytes},
                               {"yDimension", height},
                               {"pixelInterpretation", kPixelInterpretationPackedBitmap},
                               {"repository", kRepositoryCallerMemory},
                               {"applicationAddressSpace", reinterpret_cast<intptr_t>(rows.data())},
                               {"size", static_cast<intptr_t>(rows.size())}};
  IpiObject* bitmap = IpiCreateObject(sys, nullptr, &kGenericImageClass, nullptr, view, 8);
  EXPECT_NE(bitmap, nullptr);
  *status = source != nullptr && bitmap != nullptr ? DecodeCcitt(sys, source, bitmap) : -1;
  return rows;
}

TEST(FaxPackedBitmap, RowsGoBottomUpWithinTheirLength) {
  constexpr int kWidth = 21;
  constexpr int kHeight = 5;
  constexpr int kCodedRowBytes = 3;
  constexpr int kStoredRowBytes = 4;
  // Picture rows of 21 pixels (the last 3 bits of each row's third byte are padding).
  const Bytes picture = {0x80, 0x00, 0x00, 0xFF, 0x0F, 0xF8, 0x00, 0x00, 0x08,
                         0xAA, 0x55, 0xA8, 0x12, 0x34, 0x50};
  Bytes coded;
  BitWriter writer(coded, FillOrder::kMsbFirst);
  FaxEncoder encoder(writer, kWidth, FaxCoding::kMmr, 0, false);
  encoder.BeginPlane();
  for (int y = 0; y < kHeight; ++y) encoder.AddRow(picture.data() + y * kCodedRowBytes);
  encoder.EndPlane();
  ASSERT_TRUE(writer.Flush());

  IpiSystem* sys = IpiOpenSystem(nullptr);
  ASSERT_NE(sys, nullptr);
  int status = -1;
  Bytes rows = DecodeIntoPackedBitmap(sys, coded, kWidth, kHeight, kCompressionCcittMmr, kStoredRowBytes,
                                      static_cast<int64_t>(coded.size()), &status);
  EXPECT_EQ(status, 0);
  Bytes expected;
  for (int y = kHeight - 1; y >= 0; --y) {
    const uint8_t* row = picture.data() + y * kCodedRowBytes;
    expected.insert(expected.end(), {row[0], row[1], static_cast<uint8_t>(row[2] | 0x07), 0xEE});
  }
  EXPECT_EQ(rows, expected);

  // Data cut short: the rows it reaches are kept, the others white, and 22.
  rows = DecodeIntoPackedBitmap(sys, coded, kWidth, kHeight, kCompressionCcittMmr, kStoredRowBytes, 2, &status);
  EXPECT_EQ(status, kIpiSyntaxError);
  EXPECT_EQ(Bytes(rows.begin(), rows.begin() + 4), (Bytes{0x00, 0x00, 0x07, 0xEE}));
  IpiCloseSystem(sys);
}

// Packed-bitmap rows are built from set bits with the white runs decoded
// cleared: the pixels after a row's damage stay set.
TEST(FaxPackedBitmap, PixelsAfterADamageStaySet) {
  // MH with EOLs, 12 pixels a row: white 4 and an EOL where the black run
  // should come; white 2, black 3 and an EOL where a white run should come;
  // white 12; then the RTC.
  Bytes coded;
  BitWriter writer(coded, FillOrder::kMsbFirst);
  auto write = [&](FaxCode code) { writer.Write(code.bits, code.length); };
  write(kFaxEol);
  write(FaxWhiteCodes().terminating[4]);
  write(kFaxEol);
  write(FaxWhiteCodes().terminating[2]);
  write(FaxBlackCodes().terminating[3]);
  write(kFaxEol);
  write(FaxWhiteCodes().terminating[12]);
  for (int i = 0; i < 6; ++i) write(kFaxEol);
  ASSERT_TRUE(writer.Flush());
  IpiSystem* sys = IpiOpenSystem(nullptr);
  ASSERT_NE(sys, nullptr);
  int status = -1;
  const Bytes rows = DecodeIntoPackedBitmap(sys, coded, 12, 3, kCompressionCcittHuffman, 4,
                                            static_cast<int64_t>(coded.size()), &status);
  EXPECT_EQ(status, 0);
  // Bottom-up; the last 4 bits of each row's second byte lie past the width.
  EXPECT_EQ(rows, (Bytes{0x00, 0x0F, 0xEE, 0xEE, 0x3F, 0xFF, 0xEE, 0xEE, 0x0F, 0xFF, 0xEE, 0xEE}));
  IpiCloseSystem(sys);
}

}  // namespace
