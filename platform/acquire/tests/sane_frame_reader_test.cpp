// The frame reader against a scripted device: the bytes of a frame arrive in
// pieces of any size, and a frame that ends early or runs long is refused.
#include "acquire/sane/sane_frame_reader.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "plat/acquire/acquire_constants.h"

namespace plat::acquire {
namespace {

// What the scripted device sends for the frame being read, and at most how
// much of it one call hands out.
std::vector<uint8_t> g_frame;
size_t g_sent = 0;
size_t g_piece = 1;
int g_calls = 0;

SANE_Status ScriptedRead(SANE_Handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length) {
  ++g_calls;
  const size_t left = g_frame.size() - g_sent;
  if (left == 0) {
    *length = 0;
    return SANE_STATUS_EOF;
  }
  const size_t count = std::min({left, g_piece, static_cast<size_t>(max_length)});
  std::memcpy(data, g_frame.data() + g_sent, count);
  g_sent += count;
  *length = static_cast<SANE_Int>(count);
  return SANE_STATUS_GOOD;
}

class FrameReaderTest : public ::testing::Test {
 protected:
  // A grey frame of `lines` lines of 5 pixels (6 bytes a line with the
  // device's own padding byte), pixel value line * 10 + x.
  static std::vector<uint8_t> GreyLines(int lines) {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < lines; ++y) {
      for (int x = 0; x < 5; ++x) bytes.push_back(static_cast<uint8_t>(y * 10 + x));
      bytes.push_back(0xEE);
    }
    return bytes;
  }

  static FrameLayout GreyLayout(int lines) {
    SANE_Parameters parameters{};
    parameters.format = SANE_FRAME_GRAY;
    parameters.last_frame = SANE_TRUE;
    parameters.bytes_per_line = 6;
    parameters.pixels_per_line = 5;
    parameters.lines = lines;
    parameters.depth = 8;
    return LayoutOfFrame(parameters, false);
  }

  int ReadFrame(const std::vector<uint8_t>& frame, size_t piece, PackedPage& page, int expected_rows, int* rows) {
    g_frame = frame;
    g_sent = 0;
    g_piece = piece;
    g_calls = 0;
    api_.read = &ScriptedRead;
    FrameReader reader(api_);
    return reader.Read(reinterpret_cast<SANE_Handle>(1), GreyLayout(expected_rows), page, expected_rows, rows);
  }

  SaneApi api_;
};

TEST_F(FrameReaderTest, LinesArrivingInPiecesOfAnySizeFillTheirRows) {
  for (const size_t piece : {size_t{1}, size_t{4}, size_t{6}, size_t{7}, size_t{1} << 20}) {
    SCOPED_TRACE(piece);
    PackedPage page;
    ASSERT_EQ(page.Create(5, 4, PageKind::kGray8, 300, 300), qrvSuccess);
    int rows = 0;
    ASSERT_EQ(ReadFrame(GreyLines(4), piece, page, 4, &rows), qrvSuccess);
    EXPECT_EQ(rows, 4);
    for (int y = 0; y < 4; ++y) {
      const uint8_t* row = page.TopRow(y);
      for (int x = 0; x < 5; ++x) EXPECT_EQ(row[x], y * 10 + x) << "row " << y << ", pixel " << x;
    }
  }
}

TEST_F(FrameReaderTest, AFrameThatEndsEarlyOrRunsLongIsRefused) {
  struct Case {
    const char* name;
    std::vector<uint8_t> frame;
  };
  std::vector<uint8_t> long_frame = GreyLines(4);
  long_frame.push_back(1);
  std::vector<uint8_t> half_line = GreyLines(3);
  half_line.resize(half_line.size() + 3, 7);
  const Case cases[] = {
      {"a line short", GreyLines(3)},
      {"half a line short", half_line},
      {"a byte long", long_frame},
      {"a line long", GreyLines(5)},
  };
  for (const Case& c : cases) {
    for (const size_t piece : {size_t{5}, size_t{1} << 20}) {
      SCOPED_TRACE(testing::Message() << c.name << ", pieces of " << piece);
      PackedPage page;
      ASSERT_EQ(page.Create(5, 4, PageKind::kGray8, 300, 300), qrvSuccess);
      int rows = 0;
      EXPECT_EQ(ReadFrame(c.frame, piece, page, 4, &rows), qrvErrDeviceError);
    }
  }
}

TEST_F(FrameReaderTest, AHandScannerPageEndsWhereItsFrameEndsAndItsBytesComeInFewCalls) {
  PackedPage page;
  ASSERT_EQ(page.CreateGrowing(5, 2, PageKind::kGray8, 300, 300), qrvSuccess);
  int rows = 0;
  ASSERT_EQ(ReadFrame(GreyLines(9), size_t{1} << 20, page, 0, &rows), qrvSuccess);
  EXPECT_EQ(rows, 9);
  EXPECT_EQ(page.TopRow(8)[4], 84);
  // The whole frame fits one request: one call for the bytes, one for the end.
  EXPECT_LE(g_calls, 3);
}

}  // namespace
}  // namespace plat::acquire
