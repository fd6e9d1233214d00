// The floor every loader stands on: length prefixes are refused with a read
// error unless they fit what the stream still holds, and the text table
// gives its texts by id.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "common/checked_reads.h"
#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/streams.h"
#include "plat/testing/fixture.h"
#include "stream_bytes.h"

namespace zlk {
namespace {

class CheckedReads : public plat::test::PlatformTest {};

TEST_F(CheckedReads, LengthPrefixesMustFitTheRestOfTheStream) {
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    bool is_refused;
    std::vector<uint8_t> payload;
  };
  const Case kCases[] = {
      {"zero length", {0, 0, 0, 0}, false, {}},
      {"exactly the rest", {3, 0, 0, 0, 7, 8, 9}, false, {7, 8, 9}},
      {"less than the rest", {1, 0, 0, 0, 7, 8}, false, {7}},
      {"one more than the rest", {3, 0, 0, 0, 7, 8}, true, {}},
      {"minus one", {0xFF, 0xFF, 0xFF, 0xFF, 1, 2}, true, {}},
      {"most negative", {0, 0, 0, 0x80}, true, {}},
      {"two to the 31 minus one", {0xFF, 0xFF, 0xFF, 0x7F, 1}, true, {}},
      {"prefix cut short", {5, 0, 0}, true, {}},
      {"nothing at all", {}, true, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    plat::TMemoryStream stream;
    test::Fill(stream, c.bytes);
    if (c.is_refused) {
      EXPECT_THROW(ReadLengthPrefixed(stream), plat::EReadError);
    } else {
      EXPECT_EQ(ReadLengthPrefixed(stream), c.payload);
      EXPECT_EQ(stream.Position(), static_cast<int64_t>(4 + c.payload.size()));
    }
  }
}

TEST_F(CheckedReads, RefusalNamesTheLengthAndWhatRemains) {
  plat::TMemoryStream stream;
  test::Fill(stream, {0xFF, 0xFF, 0xFF, 0x7F, 1, 2});
  try {
    ReadCheckedLength(stream);
    FAIL() << "no read error";
  } catch (const plat::EReadError& error) {
    EXPECT_EQ(error.Message(), "The stream gives a length of 2147483647 bytes where 2 bytes remain");
  }
}

TEST_F(CheckedReads, Int32IsLittleEndianTwosComplement) {
  plat::TMemoryStream stream;
  WriteInt32(stream, -2);
  WriteInt32(stream, 0x12345678);
  ASSERT_EQ(stream.Size(), 8);
  EXPECT_EQ(test::BytesOf(stream), (test::Bytes{0xFE, 0xFF, 0xFF, 0xFF, 0x78, 0x56, 0x34, 0x12}));
  stream.SetPosition(0);
  EXPECT_EQ(ReadInt32(stream), -2);
  EXPECT_EQ(ReadInt32(stream), 0x12345678);
  EXPECT_THROW(ReadInt32(stream), plat::EReadError);
}

TEST_F(CheckedReads, TextTableGivesTextsByIdAndNothingForUnknownIds) {
  EXPECT_EQ(ZLKLoadStr(SLZRWError), "LZRW Error!");
  EXPECT_EQ(ZLKLoadStr(1), "");
  try {
    ZLKRaise<plat::Exception>(SWrongPixelFormat, {"Target"});
  } catch (const plat::Exception& error) {
    EXPECT_EQ(error.Message(), "Wrong PixelFormat in Target bitmap!");
  }
}

}  // namespace
}  // namespace zlk
