// The frame reader against a scripted device: the bytes of a frame arrive in
// pieces of any size, long lines are read straight into their rows and short
// ones through pieces, with the same rows either way, and a frame that ends
// early or runs long is refused.
#include "acquire/sane/sane_frame_reader.h"

#include "acquire/sane/line_to_row.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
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
// Once this many bytes were sent, every read gives g_fail_status.
size_t g_fail_at = std::numeric_limits<size_t>::max();
SANE_Status g_fail_status = SANE_STATUS_GOOD;
// Where each read that gave bytes put them.
std::vector<const SANE_Byte*> g_destinations;

SANE_Status ScriptedRead(SANE_Handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length) {
  ++g_calls;
  if (g_sent >= g_fail_at) {
    *length = 0;
    return g_fail_status;
  }
  const size_t left = std::min(g_frame.size(), g_fail_at) - g_sent;
  if (left == 0) {
    *length = 0;
    return SANE_STATUS_EOF;
  }
  const size_t count = std::min({left, g_piece, static_cast<size_t>(max_length)});
  std::memcpy(data, g_frame.data() + g_sent, count);
  g_destinations.push_back(data);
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
    return ReadFrameOf(GreyLayout(expected_rows), frame, piece, page, expected_rows, rows);
  }
  int ReadFrameOf(const FrameLayout& layout, const std::vector<uint8_t>& frame, size_t piece, PackedPage& page,
                  int expected_rows, int* rows) {
    g_frame = frame;
    g_sent = 0;
    g_piece = piece;
    g_calls = 0;
    g_destinations.clear();
    api_.read = &ScriptedRead;
    FrameReader reader(api_);
    return reader.Read(reinterpret_cast<SANE_Handle>(1), layout, page, expected_rows, rows);
  }
  void TearDown() override {
    g_fail_at = std::numeric_limits<size_t>::max();
    g_fail_status = SANE_STATUS_GOOD;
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

// One frame format of the tables below: its lines, the page they fill, and
// the rows they must become, worked out here byte by byte.
struct FrameShape {
  const char* name;
  SANE_Frame format;
  int depth;
  int width_px;
  int device_padding_bytes;  // after each line's samples
  int lines;
  bool is_straight;  // long lines that fit their rows are read straight into them

  SANE_Parameters Parameters() const {
    SANE_Parameters p{};
    p.format = format;
    p.last_frame = SANE_TRUE;
    const int samples = width_px * (format == SANE_FRAME_RGB ? 3 : 1);
    p.bytes_per_line = (samples * depth + 7) / 8 + device_padding_bytes;
    p.pixels_per_line = width_px;
    p.lines = lines;
    p.depth = depth;
    return p;
  }
  FrameLayout Layout() const { return LayoutOfFrame(Parameters(), false); }
  size_t SampleBytes() const { return static_cast<size_t>(Parameters().bytes_per_line - device_padding_bytes); }
  // Samples a pattern of line and byte, the device's padding 0xEE.
  std::vector<uint8_t> Frame() const {
    std::vector<uint8_t> bytes;
    for (int y = 0; y < lines; ++y) {
      for (size_t i = 0; i < SampleBytes(); ++i) bytes.push_back(static_cast<uint8_t>(y * 31 + i * 7 + 1));
      bytes.insert(bytes.end(), static_cast<size_t>(device_padding_bytes), 0xEE);
    }
    return bytes;
  }
  // Row `y` of the page: grey as read, colour blue green red, 1-bit grey
  // inverted (the palette's 1 is white) with the bits past the width 0, and
  // 0 up to the row's 4-byte end.
  std::vector<uint8_t> Row(int y, size_t row_bytes) const {
    const std::vector<uint8_t> frame = Frame();
    const uint8_t* line = frame.data() + static_cast<size_t>(y) * static_cast<size_t>(Parameters().bytes_per_line);
    std::vector<uint8_t> row(row_bytes, 0);
    const size_t n = SampleBytes();
    if (format == SANE_FRAME_RGB) {
      for (size_t x = 0; x < n; x += 3) {
        row[x] = line[x + 2];
        row[x + 1] = line[x + 1];
        row[x + 2] = line[x];
      }
    } else if (depth == 1) {
      for (size_t i = 0; i < n; ++i) row[i] = static_cast<uint8_t>(~line[i]);
      if (width_px % 8 != 0) row[n - 1] &= static_cast<uint8_t>(0xFF00 >> (width_px % 8));
    } else {
      std::copy(line, line + n, row.begin());
    }
    return row;
  }
  int Create(PackedPage& page) const { return page.Create(width_px, lines, Layout().kind, 300, 300); }
};

// Each odd width pads its row; the device's padding may fit the row or not.
// Lines of at least 64 KiB are read straight into their rows.
const FrameShape kShapes[] = {
    {"grey, 65537 px", SANE_FRAME_GRAY, 8, 65537, 0, 3, true},
    {"grey, 65541 px and a padding byte within the row", SANE_FRAME_GRAY, 8, 65541, 1, 3, true},
    {"grey, 65536 px and padding past the row", SANE_FRAME_GRAY, 8, 65536, 8, 3, false},
    {"grey, 5 px", SANE_FRAME_GRAY, 8, 5, 1, 3, false},
    {"colour, 21847 px", SANE_FRAME_RGB, 8, 21847, 0, 3, true},
    {"colour, 3 px", SANE_FRAME_RGB, 8, 3, 0, 3, false},
    {"1-bit, 524297 px", SANE_FRAME_GRAY, 1, 524297, 0, 3, true},
    {"1-bit, 13 px", SANE_FRAME_GRAY, 1, 13, 0, 3, false},
    {"grey, 4097 px: shorter than a piece", SANE_FRAME_GRAY, 8, 4097, 0, 3, false},
    {"grey, 65537 px, one line", SANE_FRAME_GRAY, 8, 65537, 0, 1, true},
    {"1-bit, 524297 px, one line", SANE_FRAME_GRAY, 1, 524297, 0, 1, true},
    {"colour, 3 px, one line", SANE_FRAME_RGB, 8, 3, 0, 1, false},
    // Lines that straddle the device's 64 KiB pieces, and the shortest ones.
    {"colour, 2551 px and a padding byte", SANE_FRAME_RGB, 8, 2551, 1, 12, false},
    {"colour, 7 px and padding past the row", SANE_FRAME_RGB, 8, 7, 5, 4, false},
    {"colour, 1 px", SANE_FRAME_RGB, 8, 1, 0, 3, false},
    {"1-bit, 20001 px", SANE_FRAME_GRAY, 1, 20001, 0, 30, false},
};

TEST_F(FrameReaderTest, LongLinesGoStraightIntoTheirRowsShortOnesThroughPiecesToTheSameRows) {
  for (const FrameShape& shape : kShapes) {
    for (const size_t piece : {size_t{1} << 20, size_t{65539}, size_t{1000}, size_t{1}}) {
      SCOPED_TRACE(testing::Message() << shape.name << ", pieces of " << piece);
      PackedPage page;
      ASSERT_EQ(shape.Create(page), qrvSuccess);
      // Every byte of the page's rows starts out wrong.
      for (int y = 0; y < shape.lines; ++y) std::memset(page.TopRow(y), 0x5A, page.row_bytes());
      int rows = 0;
      ASSERT_EQ(ReadFrameOf(shape.Layout(), shape.Frame(), piece, page, shape.lines, &rows), qrvSuccess);
      EXPECT_EQ(rows, shape.lines);
      for (int y = 0; y < shape.lines; ++y) {
        const std::vector<uint8_t> row(page.TopRow(y), page.TopRow(y) + page.row_bytes());
        EXPECT_EQ(row, shape.Row(y, page.row_bytes())) << "row " << y;
      }
      // Straight reads land in the page's block; pieces land in the reader's own.
      const uint8_t* low = page.TopRow(shape.lines - 1);
      const uint8_t* high = page.TopRow(0) + page.row_bytes();
      const auto in_page = std::count_if(g_destinations.begin(), g_destinations.end(),
                                         [&](const SANE_Byte* to) { return to >= low && to < high; });
      EXPECT_EQ(static_cast<size_t>(in_page), shape.is_straight ? g_destinations.size() : 0u);
    }
  }
}

// On both paths: a frame that ends early or runs long is a device error, and
// the feeder running out is "no documents" before the frame's first byte and
// a page cut short after it.
TEST_F(FrameReaderTest, AFrameCutOrOverlongIsRefusedOnBothPaths) {
  struct Case {
    const char* name;
    long size_change;           // bytes added to (or taken from) the whole frame
    long fail_at;               // -1: none; else the status comes after this many bytes
    SANE_Status status;
    int error;
  };
  for (const FrameShape* shape : {&kShapes[0], &kShapes[3], &kShapes[6], &kShapes[7]}) {
    const long line = shape->Parameters().bytes_per_line;
    const long frame = line * shape->lines;
    const Case cases[] = {
        {"a line short", -line, -1, SANE_STATUS_GOOD, qrvErrDeviceError},
        {"half a line short", -line / 2, -1, SANE_STATUS_GOOD, qrvErrDeviceError},
        {"a byte long", 1, -1, SANE_STATUS_GOOD, qrvErrDeviceError},
        {"a line long", line, -1, SANE_STATUS_GOOD, qrvErrDeviceError},
        {"no documents before the first byte", 0, 0, SANE_STATUS_NO_DOCS, qrvErrUnsetMediaData},
        {"no documents after the first byte", 0, 1, SANE_STATUS_NO_DOCS, qrvErrAcquireNotComplete},
        {"no documents before the last byte", 0, frame - 1, SANE_STATUS_NO_DOCS, qrvErrAcquireNotComplete},
        {"jammed after a line", 0, line, SANE_STATUS_JAMMED, qrvErrDeviceError},
        {"cancelled inside a line", 0, line + 1, SANE_STATUS_CANCELLED, qrvErrUserAbort},
    };
    for (const Case& c : cases) {
      for (const size_t piece : {size_t{1} << 20, size_t{7}}) {
        SCOPED_TRACE(testing::Message() << shape->name << ", " << c.name << ", pieces of " << piece);
        std::vector<uint8_t> bytes = shape->Frame();
        bytes.resize(static_cast<size_t>(frame + c.size_change), 0x11);
        g_fail_at = c.fail_at < 0 ? std::numeric_limits<size_t>::max() : static_cast<size_t>(c.fail_at);
        g_fail_status = c.status;
        PackedPage page;
        ASSERT_EQ(shape->Create(page), qrvSuccess);
        int rows = 0;
        EXPECT_EQ(ReadFrameOf(shape->Layout(), bytes, piece, page, shape->lines, &rows), c.error);
      }
    }
  }
}

// The shuffled copy (where the processor has one) and the plain one give the
// bytes worked out here, for every width up to a few steps past the
// shuffle's and one of a scanned page.
TEST(LineToRowTest, ColourLinesAreCopiedWithRedAndBlueSwappedByBothCopies) {
  std::vector<size_t> widths;
  for (size_t w = 1; w <= 40; ++w) widths.push_back(w);
  widths.push_back(2551);
  for (const size_t width : widths) {
    SCOPED_TRACE(width);
    std::vector<uint8_t> line(width * 3);
    for (size_t i = 0; i < line.size(); ++i) line[i] = static_cast<uint8_t>(i * 13 + 5);
    // One guard byte past the row must stay as it is.
    std::vector<uint8_t> expected(width * 3 + 1, 0xA5);
    for (size_t x = 0; x < width; ++x) {
      expected[x * 3] = line[x * 3 + 2];
      expected[x * 3 + 1] = line[x * 3 + 1];
      expected[x * 3 + 2] = line[x * 3];
    }
    std::vector<uint8_t> row(width * 3 + 1, 0xA5);
    CopySwappingRedBlue(line.data(), width, row.data());
    EXPECT_EQ(row, expected);
    std::vector<uint8_t> plain_row(width * 3 + 1, 0xA5);
    CopySwappingRedBluePlain(line.data(), width, plain_row.data());
    EXPECT_EQ(plain_row, expected);
  }
}

}  // namespace
}  // namespace plat::acquire
