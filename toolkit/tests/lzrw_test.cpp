// The block coder against hand-checked vectors, round trips over a table of
// shapes (runs, periods, the sizes around 32768), the layout rules a stored
// file relies on, and a table of damaged blocks the decoder must refuse.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "plat/forms/exceptions.h"
#include "plat/testing/fixture.h"
#include "stream_bytes.h"
#include "zlk/lzrw.h"

namespace zlk {
namespace {

using test::Bytes;

class Lzrw : public plat::test::PlatformTest {};

Bytes Text(const std::string& text) { return Bytes(text.begin(), text.end()); }

Bytes Repeat(const std::string& unit, size_t times) {
  std::string text;
  for (size_t i = 0; i < times; ++i) text += unit;
  return Text(text);
}

Bytes RandomBytes(size_t count, uint32_t seed) {
  std::mt19937 generator(seed);
  Bytes bytes(count);
  for (uint8_t& b : bytes) b = static_cast<uint8_t>(generator());
  return bytes;
}

// Compressed into a destination of exactly N + 1 bytes, so the sanitizer
// tree sees any write past it.
Bytes Compress(const Bytes& source) {
  Bytes dest(source.size() + 1);
  const uint16_t length = ZLKLZRWCompress(source, dest);
  dest.resize(length);
  return dest;
}

Bytes Decompress(const Bytes& block) {
  Bytes dest(kZLKLZRWBlockBytes);
  dest.resize(ZLKLZRWDecompress(block, dest));
  return dest;
}

Bytes Concat(const std::vector<Bytes>& parts) {
  Bytes out;
  for (const Bytes& part : parts) out.insert(out.end(), part.begin(), part.end());
  return out;
}

// A..Q, sixteen of each.
Bytes SeventeenRuns() {
  Bytes out;
  for (char c = 'A'; c <= 'Q'; ++c) out.insert(out.end(), 16, static_cast<uint8_t>(c));
  return out;
}

// Flag, control word 0xFFFF, sixteen run items (0, count - 16 = 0, the
// letter), a second control word 0x8000 (one item, shifted to bit 15), the
// seventeenth run item.
Bytes SeventeenRunsBlock() {
  Bytes out{0x40, 0xFF, 0xFF};
  for (char c = 'A'; c <= 'P'; ++c) out.insert(out.end(), {0x00, 0x00, 0x00, static_cast<uint8_t>(c)});
  out.insert(out.end(), {0x80, 0x00, 0x00, 0x00, 0x00, 'Q'});
  return out;
}

TEST_F(Lzrw, GoldenVectors) {
  struct Case {
    const char* name;
    Bytes source;
    Bytes block;
  };
  const Case kCases[] = {
      {"empty", {}, {0x80}},
      {"abc", Text("abc"), {0x80, 0x61, 0x62, 0x63}},
      {"100 A", Repeat("A", 100), {0x40, 0x80, 0x00, 0x00, 0x00, 0x54, 0x41}},
      {"abcd x4", Repeat("abcd", 4), {0x40, 0x08, 0x00, 0x61, 0x62, 0x63, 0x64, 0x00, 0x49}},
      {"ab x20", Repeat("ab", 20), {0x40, 0x30, 0x00, 0x61, 0x62, 0x00, 0x2f, 0x01, 0x2f, 0x61, 0x62}},
      // Worked out by hand from the coder's steps. A run of 20, three
      // literals (no earlier three bytes to copy), and a run of 16 that ends
      // the block: items run, lit, lit, lit, run; control 10001 shifted to
      // 0x8800.
      {"run, literals, run at the end", Concat({Repeat("A", 20), Text("xyz"), Repeat("B", 16)}),
       {0x40, 0x88, 0x00, 0x00, 0x00, 0x04, 0x41, 0x78, 0x79, 0x7A, 0x00, 0x00, 0x00, 0x42}},
      // A run stops at 4095 (0x0FEF + 16); of the five bytes after it the
      // first is a literal (a run leaves the hash table alone), the next
      // four copy it from distance 1 (16 + 4 - 3 = 0x0011), then q.
      {"a run longer than 4095", Concat({Repeat("Z", 4100), Text("q")}),
       {0x40, 0xA0, 0x00, 0x00, 0x0F, 0xEF, 0x5A, 0x5A, 0x00, 0x11, 0x71}},
      // Period 3: three literals, a copy of 18 from distance 3
      // (3 x 16 + 15 = 0x003F), then the last 9 bytes from distance 18,
      // where the latest "abc" stood (18 x 16 + 6 = 0x0126). The three
      // triples hash to 2749, 896 and 20: no collision.
      {"period 3, ten times", Repeat("abc", 10), {0x40, 0x18, 0x00, 0x61, 0x62, 0x63, 0x00, 0x3F, 0x01, 0x26}},
      // Seventeen runs of 16: the 17th item starts a second control word.
      {"seventeen runs", SeventeenRuns(), SeventeenRunsBlock()},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Compress(c.source), c.block);
    EXPECT_EQ(Decompress(c.block), c.source);
  }
}

// A run of 16 equal bytes at the very end of a block: the run scan stops at
// the block's last byte and the item is written before the fallback.
Bytes EndingInRun(size_t count, uint32_t seed) {
  Bytes bytes = RandomBytes(count, seed);
  std::fill(bytes.end() - 16, bytes.end(), 0x5A);
  return bytes;
}

TEST_F(Lzrw, RoundTripsAreExactAndNeverGrowByMoreThanTheFlag) {
  std::vector<std::pair<std::string, Bytes>> cases = {
      {"empty", {}},
      {"one byte", {7}},
      {"two bytes", {7, 7}},
      {"three equal bytes", {7, 7, 7}},
      {"text", Text("The quick brown fox jumps over the lazy dog; the lazy dog sleeps.")},
      {"zeros", Bytes(1000, 0)},
      {"run 15", Repeat("x", 15)},
      {"run 16", Repeat("x", 16)},
      {"run 4095", Repeat("x", 4095)},
      {"run 4096", Repeat("x", 4096)},
      {"run 4111", Repeat("x", 4111)},
      {"random", RandomBytes(5000, 1)},
      {"32768 random ending in a run", EndingInRun(32768, 2)},
      {"32769 random ending in a run", EndingInRun(32769, 3)},
      {"32781 random ending in a run", EndingInRun(32781, 4)},
      {"32781 repetitive", Repeat("abcdefghij0123456789", 1640)},
  };
  cases.back().second.resize(32781);
  for (int period = 1; period <= 15; ++period) {
    std::string unit;
    for (int i = 0; i < period; ++i) unit += static_cast<char>('a' + i);
    cases.push_back({"period " + std::to_string(period), Repeat(unit, 200 / period + 3)});
  }
  for (const auto& [name, source] : cases) {
    SCOPED_TRACE(name);
    const Bytes block = Compress(source);
    EXPECT_GE(block.size(), 1u);
    EXPECT_LE(block.size(), source.size() + 1);
    EXPECT_EQ(Decompress(block), source);
  }
}

TEST_F(Lzrw, IncompressibleBlocksAreStoredBehindTheFlag) {
  const Bytes source = EndingInRun(32781, 5);
  const Bytes block = Compress(source);
  ASSERT_EQ(block.size(), source.size() + 1);
  EXPECT_EQ(block[0], kZLKLZRWFlagStored);
  EXPECT_TRUE(std::equal(source.begin(), source.end(), block.begin() + 1));
}

TEST_F(Lzrw, TheDestinationSizeDoesNotChangeTheBytes) {
  const Bytes source = Repeat("0123456789abcdefghijklmnopq", 300);
  Bytes roomy(source.size() + 64, 0xEE);
  roomy.resize(ZLKLZRWCompress(source, roomy));
  EXPECT_EQ(roomy, Compress(source));
}

TEST_F(Lzrw, OutOfBoundArgumentsAreRefused) {
  Bytes source(100, 1);
  Bytes small(100);
  EXPECT_THROW(ZLKLZRWCompress(source, small), plat::EInvalidPointer);
  Bytes huge(65535);
  Bytes dest(65536);
  try {
    ZLKLZRWCompress(huge, dest);
    FAIL() << "no exception";
  } catch (const plat::EInvalidPointer& error) {
    EXPECT_EQ(error.Message(), "LZRW Error!");
  }
}

// Walks the items of a coded block and gives the output position each copy
// reads from.
std::vector<size_t> CopySources(const Bytes& block) {
  std::vector<size_t> sources;
  size_t x = 1;
  size_t y = 0;
  uint16_t control = 0;
  int bits = 0;
  while (x < block.size()) {
    if (bits == 0) {
      control = static_cast<uint16_t>(block[x] << 8 | block[x + 1]);
      x += 2;
      bits = 16;
    }
    if (control & 0x8000) {
      const size_t distance = static_cast<size_t>(block[x]) << 4 | block[x + 1] >> 4;
      if (distance == 0) {
        y += (static_cast<size_t>(block[x + 1]) << 8 | block[x + 2]) + 16;
        x += 4;
      } else {
        sources.push_back(y - distance);
        y += (block[x + 1] & 15u) + 3;
        x += 2;
      }
    } else {
      ++y;
      ++x;
    }
    control = static_cast<uint16_t>(control << 1);
    --bits;
  }
  return sources;
}

TEST_F(Lzrw, PositionsFrom32768OnAreNeverCopySources) {
  // A 1000-byte random pattern repeated: copies everywhere, yet the last
  // 4013 bytes can only copy from below 32768.
  const Bytes unit = RandomBytes(1000, 6);
  Bytes source;
  while (source.size() < 32781) source.insert(source.end(), unit.begin(), unit.end());
  source.resize(32781);
  const Bytes block = Compress(source);
  ASSERT_EQ(block[0], kZLKLZRWFlagCompressed);
  const std::vector<size_t> sources = CopySources(block);
  ASSERT_FALSE(sources.empty());
  for (size_t position : sources) EXPECT_LT(position, 32768u);
  EXPECT_EQ(Decompress(block), source);
}

TEST_F(Lzrw, DamagedBlocksAreRefused) {
  // 17 literals need a second control word at offset 19.
  Bytes second_word_cut = {0x40, 0x00, 0x00};
  for (int i = 0; i < 16; ++i) second_word_cut.push_back(static_cast<uint8_t>('a' + i));
  second_word_cut.push_back(0x00);
  struct Case {
    const char* name;
    Bytes block;
  };
  const Case kCases[] = {
      {"empty block", {}},
      {"coded flag only", {0x40}},
      {"control word cut", {0x40, 0x00}},
      {"distance beyond the output", {0x40, 0x40, 0x00, 0x61, 0x00, 0x20}},
      {"copy from before the start", {0x40, 0x80, 0x00, 0x00, 0x10}},
      {"copy item cut", {0x40, 0x80, 0x00, 0x01}},
      {"run item cut", {0x40, 0x80, 0x00, 0x00, 0x00, 0x10}},
      {"run past the block", {0x40, 0xC0, 0x00, 0x00, 0x7F, 0xF0, 0x41, 0x00, 0x7F, 0xF0, 0x42}},
      {"second control word cut", second_word_cut},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    Bytes dest(kZLKLZRWBlockBytes, 0xEE);
    EXPECT_THROW(ZLKLZRWDecompress(c.block, dest), plat::EReadError);
  }
}

TEST_F(Lzrw, StoredBlocksLongerThanTheDestinationAreRefused) {
  Bytes block(102, 0x33);
  block[0] = kZLKLZRWFlagStored;
  Bytes dest(100);
  EXPECT_THROW(ZLKLZRWDecompress(block, dest), plat::EReadError);
  Bytes flag_only = {kZLKLZRWFlagStored};
  EXPECT_EQ(ZLKLZRWDecompress(flag_only, dest), 0);
}

}  // namespace
}  // namespace zlk
