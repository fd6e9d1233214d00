// The compressed stream: its layout written at any position, exact round
// trips, and a table of damaged streams that must be refused with the
// destination untouched.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "plat/forms/exceptions.h"
#include "plat/testing/fixture.h"
#include "stream_bytes.h"
#include "zlk/lzrw.h"
#include "zlk/stream_utils.h"

namespace zlk {
namespace {

using test::Bytes;

class CompressedStream : public plat::test::PlatformTest {};

int32_t Int32At(const Bytes& bytes, size_t at) {
  return static_cast<int32_t>(bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 |
                              static_cast<uint32_t>(bytes[at + 3]) << 24);
}

void PutInt32(Bytes& bytes, int32_t value) {
  for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i)));
}

// Half random, half a repeated pattern: neither every block stored nor every
// block tiny.
Bytes MixedBytes(size_t count) {
  std::mt19937 generator(11);
  Bytes bytes(count);
  for (size_t i = 0; i < count; ++i) {
    bytes[i] = (i / 1000) % 2 == 0 ? static_cast<uint8_t>(generator()) : static_cast<uint8_t>("pattern!"[i % 8]);
  }
  return bytes;
}

TEST_F(CompressedStream, TwoFullChunksAndARestGiveThreeBlocksBehindTheirTotal) {
  const Bytes source_bytes = MixedBytes(2 * 32781 + 1000);
  plat::TMemoryStream source;
  test::Fill(source, source_bytes);
  plat::TMemoryStream dest;
  const Bytes earlier = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  test::Fill(dest, earlier);
  dest.SetPosition(10);

  SaveCompressedStream(source, dest, source.Size());

  const Bytes written = test::BytesOf(dest);
  EXPECT_EQ(dest.Position(), dest.Size());
  EXPECT_TRUE(std::equal(earlier.begin(), earlier.end(), written.begin()));
  // Walk the blocks: each decodes to one chunk, and the total covers them.
  const size_t chunk_sizes[] = {32781, 32781, 1000};
  size_t at = 14;
  size_t offset_in_source = 0;
  int64_t sum = 0;
  for (size_t chunk : chunk_sizes) {
    SCOPED_TRACE(chunk);
    ASSERT_LE(at + 4, written.size());
    const int32_t length = Int32At(written, at);
    ASSERT_GE(length, 1);
    ASSERT_LE(static_cast<size_t>(length), chunk + 1);
    Bytes decoded(kZLKLZRWBlockBytes);
    decoded.resize(ZLKLZRWDecompress(std::span(written).subspan(at + 4, static_cast<size_t>(length)), decoded));
    EXPECT_TRUE(decoded == Bytes(source_bytes.begin() + static_cast<ptrdiff_t>(offset_in_source),
                                 source_bytes.begin() + static_cast<ptrdiff_t>(offset_in_source + chunk)));
    offset_in_source += chunk;
    sum += length + 4;
    at += 4 + static_cast<size_t>(length);
  }
  EXPECT_EQ(at, written.size());
  EXPECT_EQ(Int32At(written, 10), sum);

  dest.SetPosition(10);
  plat::TMemoryStream loaded;
  LoadCompressedStream(dest, loaded);
  EXPECT_EQ(test::BytesOf(loaded), source_bytes);
  EXPECT_EQ(dest.Position(), dest.Size());
}

TEST_F(CompressedStream, CountLimitsTheSourceAndAnEmptySourceGivesATotalOfZero) {
  plat::TMemoryStream source;
  test::Fill(source, Bytes(100, 'x'));
  source.SetPosition(20);
  plat::TMemoryStream dest;
  SaveCompressedStream(source, dest, 50);
  EXPECT_EQ(source.Position(), 70);
  dest.SetPosition(0);
  plat::TMemoryStream loaded;
  LoadCompressedStream(dest, loaded);
  EXPECT_EQ(test::BytesOf(loaded), Bytes(50, 'x'));

  plat::TMemoryStream empty;
  plat::TMemoryStream none;
  SaveCompressedStream(empty, none, 0);
  EXPECT_EQ(test::BytesOf(none), Bytes(4, 0));
}

TEST_F(CompressedStream, DamagedStreamsAreRefusedAndTheDestinationKept) {
  // One good block holding "abc" (stored), and a coded block whose copy
  // reaches before the start.
  const Bytes good_block = {0x80, 'a', 'b', 'c'};
  const Bytes bad_block = {0x40, 0x80, 0x00, 0x00, 0x10};
  auto stream_of = [](int32_t total, std::vector<std::pair<int32_t, Bytes>> blocks, size_t extra = 0) {
    Bytes bytes;
    PutInt32(bytes, total);
    for (const auto& [length, data] : blocks) {
      PutInt32(bytes, length);
      bytes.insert(bytes.end(), data.begin(), data.end());
    }
    bytes.resize(bytes.size() + extra, 0);
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case kCases[] = {
      {"total cut short", {8, 0}},
      {"total -1", stream_of(-1, {{4, good_block}})},
      {"total 2^31 - 1", stream_of(0x7FFFFFFF, {{4, good_block}})},
      {"total beyond the stream", stream_of(9, {{4, good_block}})},
      {"block length 0", stream_of(8, {{0, {}}}, 4)},
      {"block length -1", stream_of(8, {{-1, {}}}, 4)},
      {"block length 32783", stream_of(40000, {{32783, Bytes(32783, 0x80)}}, 7213)},
      {"block beyond the total", stream_of(7, {{4, good_block}}, 1)},
      {"total leaves a stray byte", stream_of(9, {{4, good_block}}, 1)},
      {"good block then a damaged one", stream_of(17, {{4, good_block}, {5, bad_block}})},
      {"good block then a cut one", stream_of(14, {{4, good_block}, {2, {0x40, 0x80}}})},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    plat::TMemoryStream source;
    test::Fill(source, c.bytes);
    plat::TMemoryStream dest;
    test::Fill(dest, {9, 9, 9});
    dest.SetPosition(1);
    EXPECT_THROW(LoadCompressedStream(source, dest), plat::EReadError);
    EXPECT_EQ(test::BytesOf(dest), (Bytes{9, 9, 9}));
    EXPECT_EQ(dest.Position(), 1);
  }
  // The good stream of the table's shape loads.
  plat::TMemoryStream source;
  test::Fill(source, stream_of(8, {{4, good_block}}));
  plat::TMemoryStream dest;
  LoadCompressedStream(source, dest);
  EXPECT_EQ(test::BytesOf(dest), (Bytes{'a', 'b', 'c'}));
}

}  // namespace
}  // namespace zlk
