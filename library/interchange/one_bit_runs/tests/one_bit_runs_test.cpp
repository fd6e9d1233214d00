// Compression 217 on objects through the encode and decode dispatch: rows of
// any bit order and any start inside a byte, several planes, match points,
// coded objects in memory that are too small, and the refusals.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "core/codes.h"
#include "core/objects/attributes.h"
#include "core/objects/scoped_object.h"
#include "core/status.h"
#include "core/streams/accessor.h"
#include "core/streams/stream.h"
#include "interchange/common/interchange_codes.h"
#include "interchange/dispatch/coder_dispatch.h"
#include "interchange/io/bit_writer.h"
#include "interchange/one_bit_runs/one_bit_run_stream.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace one_bit_runs_test_cases {
namespace {

// Each test opens its own system in SetUp and closes it in TearDown, and every helper creates or
// reads objects through that system.
class OneBitRunsTest : public testing::Test {
 protected:
  void SetUp() override { sys_ = IpiOpenSystem(nullptr); }
  void TearDown() override { IpiCloseSystem(sys_); }

  // The attribute count passed to IpiCreateObject, 6, must match the array's length. `planes` sets
  // zDimension, and the image is always boolean, so every pixel is one bit.
  IpiObject* Image(int32_t width, int32_t height, int32_t planes = 1, int32_t bit_order = kOrderMsbFirst,
                   int32_t repository = kRepositoryGlobalBlock) {
    const IpiAttribute shape[] = {{"dataType", kDataTypeBoolean}, {"xDimension", width},
                                  {"yDimension", height},         {"zDimension", planes},
                                  {"repository", repository},     {"bitOrder", bit_order}};
    return IpiCreateObject(sys_, nullptr, &kGenericImageClass, nullptr, shape, 6);
  }
  // The image is passed as the template, so the coded object takes the image's class and shape.
  // Only repository (a file unless given) and compression are overridden, and the count 2 matches
  // the array.
  IpiObject* Coded(IpiObject* image, int32_t repository = kRepositoryFile) {
    const IpiAttribute shape[] = {{"repository", repository}, {"compression", kCompressionOneBitRun}};
    return IpiCreateObject(sys_, nullptr, image->object_class, image, shape, 2);
  }

  // Pixel (x, y, z) of a boolean image through an accessor.
  void SetPixels(IpiObject* image, bool (*pixel)(int64_t x, int64_t y, int64_t z)) {
    IpiAccessor* a = IpiOpenAccessor(sys_, image, "w", 1, nullptr, 0);
    ASSERT_NE(a, nullptr);
    const int64_t w = a->dimension[kDimX], h = a->dimension[kDimY], d = a->dimension[kDimZ];
    for (int64_t z = 0; z < d; ++z) {
      for (int64_t y = 0; y < h; ++y) {
        // `e` numbers the row's first element across the whole image, planes included. `e & 7` is
        // where that element starts inside the row's first byte. For example, with width 13, y 1
        // and z 0, `e` is 13 and pixel 0 lands on bit 5, which is how rows starting mid-byte are
        // produced.
        const int64_t e = w * (y + h * z);
        uint8_t* row = IpiGetOutputRow(sys_, a->stream, e);
        ASSERT_NE(row, nullptr);
        for (int64_t x = 0; x < w; ++x) IpiSetBit(*a, row, (e & 7) + x, pixel(x, y, z));
        // Each row is handed back with IpiPutOutputRow right after it is filled, and its status is
        // checked before the next row is fetched.
        ASSERT_EQ(IpiPutOutputRow(sys_, a->stream, e), 0);
      }
    }
    ASSERT_EQ(IpiCloseAccessor(sys_, a), 0);
  }
  // Pixels flattens the image to index x + w*r, where r counts rows across all planes. This
  // matches the element numbering SetPixels uses. A failed open returns an empty vector, so later
  // comparisons fail instead of reading a null accessor.
  std::vector<bool> Pixels(IpiObject* image) {
    IpiAccessor* a = IpiOpenAccessor(sys_, image, "r", 1, nullptr, 0);
    EXPECT_NE(a, nullptr);
    std::vector<bool> out;
    if (a == nullptr) return out;
    const int64_t w = a->dimension[kDimX], h = a->dimension[kDimY], d = a->dimension[kDimZ];
    for (int64_t r = 0; r < h * d; ++r) {
      const uint8_t* row = IpiGetInputRow(sys_, a->stream, w * r);
      for (int64_t x = 0; x < w; ++x) out.push_back(IpiTestBit(*a, row, (w * r & 7) + x));
    }
    EXPECT_EQ(IpiCloseAccessor(sys_, a), 0);
    return out;
  }
  // Bytes reads the first `count` bytes of the object's stream. The expectation fails if fewer
  // come back.
  std::vector<uint8_t> Bytes(IpiObject* obj, int64_t count) {
    std::vector<uint8_t> out(static_cast<size_t>(count));
    IpiStream* s = IpiOpenStream(sys_, obj, "r", 0);
    EXPECT_EQ(IpiReadBytes(sys_, s, 0, out.data(), count), count);
    IpiCloseStream(sys_, s);
    return out;
  }

  IpiSystem* sys_ = nullptr;
};

// Pattern mixes a diagonal stripe of period 11 with a block that widens by one pixel a row, so
// runs of many lengths occur. For example, (2,0,0) gives 14 % 11 = 3 < 4, so the pixel is set.
// (1,0,0) gives 7 and x is not above 20, so the pixel is unset.
bool Pattern(int64_t x, int64_t y, int64_t z) { return ((x * 7 + y * 3 + z) % 11) < 4 || (x > 20 && x < 30 + y); }

// Widths 13 and 77 are not multiples of 8, so every row after the first starts inside a byte.
// Width 64 keeps rows byte-aligned. Two planes check that each plane is coded and decoded.
TEST_F(OneBitRunsTest, RoundTripsRowsOfAnyStartAndBitOrderOverEveryPlane) {
  for (int32_t bit_order : {kOrderMsbFirst, kOrderLsbFirst}) {
    for (int32_t width : {13, 64, 77}) {
      SCOPED_TRACE(testing::Message() << "order " << bit_order << " width " << width);
      ScopedObject image(sys_, Image(width, 9, 2, bit_order));
      SetPixels(image.get(), Pattern);
      ScopedObject coded(sys_, Coded(image.get()));
      ASSERT_EQ(IpiEncodeImageData(sys_, image.get(), coded.get()), 0);
      EXPECT_EQ(IpiInquireAttribute(sys_, coded.get(), "compression"), kCompressionOneBitRun);
      ScopedObject back(sys_, Image(width, 9, 2, bit_order));
      ASSERT_EQ(IpiDecodeImageData(sys_, coded.get(), back.get()), 0);
      EXPECT_EQ(Pixels(back.get()), Pixels(image.get()));
    }
  }
}

TEST_F(OneBitRunsTest, CodesTheSameBytesAsTheStreamCoder) {
  ScopedObject image(sys_, Image(16, 3));
  SetPixels(image.get(), [](int64_t x, int64_t y, int64_t) { return y == 1 && x >= 4 && x < 8; });
  ScopedObject coded(sys_, Coded(image.get()));
  ASSERT_EQ(IpiEncodeImageData(sys_, image.get(), coded.get()), 0);

  std::vector<uint8_t> expected;
  BitWriter writer(expected, FillOrder::kMsbFirst);
  OneBitRunEncoder encoder(writer, 16);
  // The same pixels as the lambda, packed most significant bit first. Each 16-pixel row is two
  // bytes, and 0x0F in row 1's first byte sets x 4 to 7.
  const uint8_t rows[3][2] = {{0, 0}, {0x0F, 0}, {0, 0}};
  for (const auto& row : rows) encoder.AddRow(row);
  // The encoder is finished and the writer flushed before `expected` is used, so the vector holds
  // the whole code.
  encoder.Finish();
  ASSERT_TRUE(writer.Flush());
  ASSERT_EQ(IpiInquireAttribute(sys_, coded.get(), "size"), static_cast<intptr_t>(expected.size()));
  EXPECT_EQ(Bytes(coded.get(), static_cast<int64_t>(expected.size())), expected);
}

TEST_F(OneBitRunsTest, WorksOverTheRegionTheMatchPointsShare) {
  const IpiAttribute on[] = {{"matchPointState", 1}};
  // Match points are switched on for the system before any object is made.
  ASSERT_EQ(IpiSetSystemAttributes(sys_, on, 1), 0);
  ScopedObject image(sys_, Image(20, 6));
  SetPixels(image.get(), [](int64_t x, int64_t y, int64_t) { return (x + y) % 3 == 0; });
  ScopedObject coded(sys_, Coded(image.get()));
  ASSERT_EQ(IpiEncodeImageData(sys_, image.get(), coded.get()), 0);

  // The target's match point (2, 1) against the coded (0, 0): rows land two
  // columns right and one row down; what lies outside is not touched.
  ScopedObject back(sys_, Image(24, 8));
  ASSERT_EQ(IpiSetAttribute(sys_, back.get(), "xMatchPoint", 2), 0);
  ASSERT_EQ(IpiSetAttribute(sys_, back.get(), "yMatchPoint", 1), 0);
  // The target is filled with set pixels first, so any pixel the decoder leaves alone reads back
  // true.
  SetPixels(back.get(), [](int64_t, int64_t, int64_t) { return true; });
  ASSERT_EQ(IpiDecodeImageData(sys_, coded.get(), back.get()), 0);
  const std::vector<bool> pixels = Pixels(back.get());
  for (int64_t y = 0; y < 8; ++y) {
    for (int64_t x = 0; x < 24; ++x) {
      // The 20x6 coded image covers target columns 2 to 21 and rows 1 to 6. For example, target
      // (5,3) maps to coded (3,2), and (3+2) % 3 is 2, so that pixel is unset.
      const bool inside = x >= 2 && x < 22 && y >= 1 && y < 7;
      const bool expected = inside ? ((x - 2) + (y - 1)) % 3 == 0 : true;
      EXPECT_EQ(pixels[static_cast<size_t>(y * 24 + x)], expected) << x << "," << y;
    }
  }
}

TEST_F(OneBitRunsTest, RefusesWrongTypesSmallMemoryAndDamagedCode) {
  ScopedObject image(sys_, Image(64, 4));
  SetPixels(image.get(), Pattern);
  // `grey` copies the boolean image's shape and then becomes non-negative. The two calls that
  // follow put the differing type on the plain side and then on the coded side.
  ScopedObject grey(sys_, IpiCreateObject(sys_, nullptr, &kGenericImageClass, image.get(), nullptr, 0));
  ASSERT_EQ(IpiSetAttribute(sys_, grey.get(), "dataType", kDataTypeNonnegative), 0);
  ScopedObject coded(sys_, Coded(image.get()));
  EXPECT_EQ(IpiEncodeImageData(sys_, grey.get(), coded.get()), kIpiMismatchDataType);
  ScopedObject grey_coded(sys_, Coded(grey.get()));
  EXPECT_EQ(IpiEncodeImageData(sys_, image.get(), grey_coded.get()), kIpiMismatchDataType);

  // 256 pixels of workspace cannot hold four raw-ish rows and their flags.
  ScopedObject small(sys_, Coded(image.get(), kRepositoryGlobalBlock));
  EXPECT_EQ(IpiEncodeImageData(sys_, image.get(), small.get()), kIpiInsufficientSize);

  // Damaged code: the rows before the damage stay, 22 comes back.
  ASSERT_EQ(IpiEncodeImageData(sys_, image.get(), coded.get()), 0);
  std::vector<uint8_t> bytes = Bytes(coded.get(), IpiInquireAttribute(sys_, coded.get(), "size"));
  const uint8_t damaged[] = {0x7F, 0xFF, 0xFF, 0xFF};  // a raw row whose data break the stuffing
  ScopedObject broken(sys_, Coded(image.get()));
  // The four bytes are written straight into the coded object's stream, and its size is set to 4
  // so the decoder sees only those.
  IpiStream* s = IpiOpenStream(sys_, broken.get(), "w", 0);
  ASSERT_EQ(IpiWriteBytes(sys_, s, 0, damaged, 4), 4);
  ASSERT_EQ(IpiCloseStream(sys_, s), 0);
  ASSERT_EQ(IpiSetAttribute(sys_, broken.get(), "size", 4), 0);
  ScopedObject back(sys_, Image(64, 4));
  EXPECT_EQ(IpiDecodeImageData(sys_, broken.get(), back.get()), kIpiSyntaxError);
  // The refusal is also recorded as the system's last error.
  EXPECT_EQ(IpiGetLastError(sys_), kIpiSyntaxError);

  // An empty region (no columns) is refused rather than coded.
  ScopedObject empty(sys_, Image(0, 4));
  ScopedObject empty_coded(sys_, Coded(empty.get()));
  EXPECT_EQ(IpiEncodeImageData(sys_, empty.get(), empty_coded.get()), kIpiOutOfRange);
}

TEST_F(OneBitRunsTest, FillsTheRowsAfterTheEndOfTheCodeWithUnsetPixels) {
  ScopedObject image(sys_, Image(16, 1));
  SetPixels(image.get(), [](int64_t x, int64_t, int64_t) { return x % 2 == 0; });
  ScopedObject coded(sys_, Coded(image.get()));
  ASSERT_EQ(IpiEncodeImageData(sys_, image.get(), coded.get()), 0);

  // The one-row code decoded into a taller image: rows 1 to 3 become unset.
  ScopedObject tall(sys_, Image(16, 4));
  SetPixels(tall.get(), [](int64_t, int64_t, int64_t) { return true; });
  // Raising the coded object's yDimension to 4 makes the decoder expect four rows from code that
  // holds one.
  ASSERT_EQ(IpiSetAttribute(sys_, coded.get(), "yDimension", 4), 0);
  ASSERT_EQ(IpiDecodeImageData(sys_, coded.get(), tall.get()), 0);
  const std::vector<bool> pixels = Pixels(tall.get());
  // Only indices below 16 (row 0) may be set, and only the even ones. Every later pixel must come
  // back unset even though the target started all set.
  for (size_t i = 0; i < pixels.size(); ++i) EXPECT_EQ(pixels[i], i < 16 && i % 2 == 0) << i;
}

}  // namespace
}  // namespace one_bit_runs_test_cases
