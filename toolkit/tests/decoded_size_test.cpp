// Decoded sizes of compressed streams: blocks that each stand for thousands
// of bytes are refused once they pass what their data can hold, with no
// large block of memory taken on the way; data that declare their size (a
// bitmap) decode as far as their header says, within what their coded bytes
// allow; data a reader would refuse are not written.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "common/checked_reads.h"
#include "plat/allocation_sizes.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/strings.h"
#include "plat/testing/pixels.h"
#include "stream_bytes.h"
#include "toolkit_fixture.h"
#include "zlk/containers.h"
#include "zlk/stream_utils.h"

namespace zlk::test {
namespace {

using DecodedSizeTest = ToolkitTest;

constexpr size_t kLargeBlockBytes = size_t{64} << 20;

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

Bytes Int32(int32_t value) {
  Bytes out(4);
  EncodeInt32Le(value, out.data());
  return out;
}

// The largest block the coder's format allows a 35-byte block to stand for:
// a coded block (flag 0x40), a control word with eight items marked as
// copies or runs, then eight runs of 4095 letters A (0, count - 16 = 4079
// big-endian, the byte): 32760 bytes.
Bytes MaximalBlock() {
  Bytes block{0x40, 0xFF, 0x00};
  for (int i = 0; i < 8; ++i) Append(block, {0x00, 0x0F, 0xEF, 'A'});
  return block;
}

// A compressed stream of the given blocks: their total, then each block's
// length and bytes.
Bytes CompressedStreamOf(const std::vector<Bytes>& blocks) {
  Bytes body;
  for (const Bytes& block : blocks) {
    Append(body, Int32(static_cast<int32_t>(block.size())));
    Append(body, block);
  }
  Bytes out = Int32(static_cast<int32_t>(body.size()));
  Append(out, body);
  return out;
}

// A list file of one compressed item whose payload is `stream`, of 234 KB
// when `stream` holds 6000 maximal blocks.
Bytes ListFileOf(const char* magic, const Bytes& stream, const Bytes& after_payload = {}) {
  Bytes out{8};
  for (int i = 0; i < 8; ++i) out.push_back(static_cast<uint8_t>(magic[i]));
  Append(out, Int32(1));
  Append(out, Int32(17));
  out.push_back(0x09);  // compressed, payload present
  Append(out, stream);
  Append(out, after_payload);
  return out;
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  plat::test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

TEST_F(DecodedSizeTest, MaximalBlocksAreRefusedBeforeTheyTakeMuchMemory) {
  const Bytes maximal = CompressedStreamOf(std::vector<Bytes>(6000, MaximalBlock()));
  const std::string path = WorkPath("maximal.lst");
  struct Case {
    const char* name;
    std::function<void()> load;
  };
  const Case kCases[] = {
      {"the bare stream",
       [&] {
         plat::TMemoryStream source;
         Fill(source, maximal);
         plat::TMemoryStream dest;
         try {
           LoadCompressedStream(source, dest);
         } catch (...) {
           EXPECT_EQ(dest.Size(), 0) << "nothing kept";
           throw;
         }
       }},
      {"a string list file",
       [&] {
         WriteFile(path, ListFileOf("ZLKSLL30", maximal));
         TZLKStringList list(nullptr);
         list.Add();
         try {
           list.LoadFromFile(path);
         } catch (...) {
           EXPECT_EQ(list.GetCount(), 1) << "the container as it was";
           throw;
         }
       }},
      {"a bitmap list file",
       [&] {
         WriteFile(path, ListFileOf("ZLKBML30", maximal));
         TZLKBitmapList list(nullptr);
         list.LoadFromFile(path);
       }},
      {"a generic list file",
       [&] {
         WriteFile(path, ListFileOf("ZLKGLL50", maximal, {0}));
         TZLKGenericList list(nullptr);
         list.LoadFromFile(path);
       }},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    plat::testing::StartRecordingAllocations(kLargeBlockBytes);
    EXPECT_THROW(c.load(), plat::EReadError);
    const plat::testing::AllocationSizes sizes = plat::testing::StopRecordingAllocations();
    EXPECT_LT(sizes.largest_bytes, kLargeBlockBytes);
    EXPECT_EQ(sizes.large_count, 0);
  }
}

TEST_F(DecodedSizeTest, ABitmapDecodesAsFarAsItsHeaderDeclares) {
  // 3000 x 1000 white pixels at 24 bits: 9 MB that compress about a
  // thousandfold, within the 16 MiB any stream may decode to.
  plat::TBitmap white;
  white.SetPixelFormat(plat::TPixelFormat::pf24bit);
  white.SetSize(3000, 1000);
  white.Canvas()->Brush()->SetColor(plat::clWhite);
  white.Canvas()->FillRect(plat::RECT{0, 0, 3000, 1000});
  plat::TMemoryStream stream;
  stWriteBitmap(stream, white, true, kZLKDepthOwn);
  EXPECT_LT(stream.Size(), 9'000'000 / 500);
  stream.SetPosition(0);
  plat::TBitmap loaded;
  stReadBitmap(stream, loaded, true);
  EXPECT_EQ(loaded.Width(), 3000);
  EXPECT_EQ(loaded.Height(), 1000);
  EXPECT_EQ(loaded.Canvas()->Pixels(2999, 999), plat::clWhite);

  // A 2 x 2 bitmap file image stored in the first block, followed by ten
  // maximal blocks its header leaves no room for.
  plat::TBitmap tiny;
  tiny.SetPixelFormat(plat::TPixelFormat::pf24bit);
  tiny.SetSize(2, 2);
  plat::TMemoryStream image;
  tiny.SaveToStream(image);
  Bytes stored{0x80};
  Append(stored, BytesOf(image));
  std::vector<Bytes> blocks{stored};
  blocks.insert(blocks.end(), 10, MaximalBlock());
  plat::TMemoryStream padded;
  Fill(padded, CompressedStreamOf(blocks));
  plat::TBitmap refused;
  EXPECT_THROW(stReadBitmap(padded, refused, true), plat::EReadError);
}

TEST_F(DecodedSizeTest, TextAReaderWouldRefuseIsNotWritten) {
  struct Case {
    size_t letters;
    bool is_written;
  };
  // 16 MiB of one letter codes to about 16 KB, a thousandfold: more than a
  // text may decode to from so few bytes. A megabyte is within the floor.
  const Case kCases[] = {{size_t{1} << 20, true}, {size_t{20} << 20, false}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.letters);
    plat::TStringList lines;
    lines.Add(std::string(c.letters, 'z'));
    plat::TMemoryStream stream;
    Fill(stream, {1, 2, 3});
    stream.SetPosition(3);
    if (!c.is_written) {
      EXPECT_THROW(stWriteStringList(stream, lines, true), plat::EWriteError);
      EXPECT_EQ(BytesOf(stream), (Bytes{1, 2, 3})) << "nothing written";
      continue;
    }
    stWriteStringList(stream, lines, true);
    stream.SetPosition(3);
    plat::TStringList read;
    stReadStringList(stream, read, true);
    EXPECT_EQ(read.Text(), lines.Text());
  }
}

}  // namespace
}  // namespace zlk::test
