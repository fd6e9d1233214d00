// Item buffers: the stack's capacity rules, its stream form byte for byte,
// and loads that are all or nothing over another signature, damaged records
// and more records than a buffer holds.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "plat/fault_injection.h"
#include "plat/forms/exceptions.h"
#include "plat/testing/fixture.h"
#include "stream_bytes.h"
#include "zlk/buffer.h"

namespace zlk {
namespace {

using test::Bytes;

class Buffers : public plat::test::PlatformTest {
 protected:
  void TearDown() override {
    plat::testing::ResetFaults();
    PlatformTest::TearDown();
  }
};

// A malloc'ed item holding `text` (without its zero).
void* Item(const std::string& text) {
  void* block = std::malloc(text.empty() ? 1 : text.size());
  std::memcpy(block, text.data(), text.size());
  return block;
}

void PutText(TZLKBuffer& buffer, const std::string& text) {
  buffer.Put(Item(text), static_cast<int32_t>(text.size()));
}

// The items' texts, oldest first.
std::vector<std::string> Contents(TZLKBuffer& buffer) {
  std::vector<std::string> texts;
  TZLKBufferNode* node = nullptr;
  for (buffer.FirstNode(node); !buffer.EOFBuffer(node); buffer.NextNode(node)) {
    texts.emplace_back(static_cast<const char*>(buffer.GetItem(node)), static_cast<size_t>(node->size));
  }
  return texts;
}

Bytes Signature() {
  Bytes bytes = {23, 0, 0, 0};
  bytes.insert(bytes.end(), kZLKBufferSignature, kZLKBufferSignature + 23);
  return bytes;
}

Bytes WithRecords(Bytes bytes, const std::vector<std::string>& records) {
  for (const std::string& record : records) {
    const uint32_t size = static_cast<uint32_t>(record.size());
    for (int i = 0; i < 4; ++i) bytes.push_back(static_cast<uint8_t>(size >> (8 * i)));
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

TEST_F(Buffers, CapacityAndCircleModeDecideWhatIsKept) {
  struct Case {
    const char* name;
    int32_t max_entries;
    bool circle_mode;
    std::vector<bool> kept;
    std::vector<std::string> contents;
    std::vector<std::string> discarded;
  };
  const Case kCases[] = {
      {"3 in a circle", 3, true, {true, true, true, true}, {"B", "C", "D"}, {"A"}},
      {"3 without circle", 3, false, {true, true, true, false}, {"A", "B", "C"}, {"D"}},
      {"1 in a circle", 1, true, {true, true, true, true}, {"D"}, {"A", "B", "C"}},
      {"unlimited", -1, false, {true, true, true, true}, {"A", "B", "C", "D"}, {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    std::vector<std::string> discarded;  // outlives the buffer, whose end discards the rest
    TZLKDynLIFOBuffer buffer;
    buffer.SetMaxEntries(c.max_entries);
    buffer.SetCircleMode(c.circle_mode);
    buffer.OnDestroyItem = [&](plat::TObject* sender, void* item) {
      EXPECT_EQ(sender, &buffer);
      discarded.emplace_back(static_cast<const char*>(item), 1);
      std::free(item);
    };
    std::vector<bool> kept;
    for (const char* text : {"A", "B", "C", "D"}) kept.push_back(buffer.Put(Item(text), 1));
    EXPECT_EQ(kept, c.kept);
    EXPECT_EQ(Contents(buffer), c.contents);
    EXPECT_EQ(discarded, c.discarded);
    buffer.OnDestroyItem = nullptr;
    EXPECT_EQ(buffer.Count(), static_cast<int32_t>(c.contents.size()));
    void* newest = buffer.Get();
    ASSERT_NE(newest, nullptr);
    EXPECT_EQ(*static_cast<const char*>(newest), c.contents.back()[0]);
    std::free(newest);
    EXPECT_EQ(buffer.Count(), static_cast<int32_t>(c.contents.size()) - 1);
  }
}

TEST_F(Buffers, GetOnAnEmptyBufferGivesNothingAndCapacitiesBelowOneAreRefused) {
  TZLKDynLIFOBuffer buffer;
  EXPECT_TRUE(buffer.isEmpty());
  EXPECT_FALSE(buffer.isFull());
  EXPECT_EQ(buffer.Get(), nullptr);
  for (int32_t bad : {0, -2, INT32_MIN}) {
    SCOPED_TRACE(bad);
    EXPECT_THROW(buffer.SetMaxEntries(bad), plat::EListError);
    EXPECT_EQ(buffer.MaxEntries(), -1);
  }
  buffer.SetMaxEntries(1);
  PutText(buffer, "x");
  EXPECT_TRUE(buffer.isFull());
}

TEST_F(Buffers, TheUpdateCounterNestsStopsAtZeroAndNeverNotifies) {
  TZLKDynLIFOBuffer buffer;
  int changes = 0;
  buffer.OnChange = [&](plat::TObject*) { ++changes; };
  buffer.EndUpdate();
  EXPECT_EQ(buffer.UpdateCount(), 0);
  buffer.BeginUpdate();
  buffer.BeginUpdate();
  EXPECT_TRUE(buffer.Updating());
  buffer.EndUpdate();
  EXPECT_EQ(buffer.UpdateCount(), 1);
  buffer.EndUpdate();
  EXPECT_FALSE(buffer.Updating());
  EXPECT_EQ(changes, 0);
}

TEST_F(Buffers, TheBaseImplementsNoBufferOperation) {
  TZLKBuffer base;
  TZLKBufferNode* node = nullptr;
  EXPECT_THROW(base.FirstNode(node), plat::EAbstractError);
  EXPECT_THROW(base.Put(nullptr), plat::EAbstractError);
  EXPECT_THROW(base.Clear(), plat::EAbstractError);
  plat::TMemoryStream stream;
  EXPECT_THROW(base.SaveToStream(stream), plat::EAbstractError);
}

TEST_F(Buffers, TheStreamFormIsTheSignatureThenSizedRecordsOldestFirst) {
  TZLKDynLIFOBuffer empty;
  plat::TMemoryStream stream;
  empty.SaveToStream(stream);
  EXPECT_EQ(test::BytesOf(stream), Signature());
  EXPECT_EQ(stream.Size(), 27);

  TZLKDynLIFOBuffer buffer;
  for (const char* text : {"first", "", "third item"}) PutText(buffer, text);
  plat::TMemoryStream saved;
  buffer.SaveToStream(saved);
  const Bytes expected = WithRecords(Signature(), {"first", "", "third item"});
  EXPECT_EQ(test::BytesOf(saved), expected);

  // Loaded items keep their sizes: saving again without a size handler
  // gives the same bytes.
  saved.SetPosition(0);
  TZLKDynLIFOBuffer loaded;
  loaded.LoadFromStream(saved);
  EXPECT_EQ(Contents(loaded), (std::vector<std::string>{"first", "", "third item"}));
  plat::TMemoryStream again;
  loaded.SaveToStream(again);
  EXPECT_EQ(test::BytesOf(again), expected);
}

TEST_F(Buffers, ASizeHandlerMayShrinkAnItemButNotGrowIt) {
  TZLKDynLIFOBuffer buffer;
  PutText(buffer, "abcdef");
  buffer.OnGetItemSize = [](plat::TObject*, void*, int32_t& size) { size = 2; };
  plat::TMemoryStream stream;
  buffer.SaveToStream(stream);
  EXPECT_EQ(test::BytesOf(stream), WithRecords(Signature(), {"ab"}));
  for (int32_t claim : {7, -1}) {
    SCOPED_TRACE(claim);
    buffer.OnGetItemSize = [claim](plat::TObject*, void*, int32_t& size) { size = claim; };
    plat::TMemoryStream refused;
    EXPECT_THROW(buffer.SaveToStream(refused), plat::EWriteError);
    EXPECT_EQ(refused.Size(), 0);
  }
}

TEST_F(Buffers, AnotherSignatureLeavesBufferAndPositionAlone) {
  Bytes other_text = Signature();
  other_text[4 + 19] = '2';  // "V0.2"
  Bytes no_zero = Signature();
  no_zero[4 + 22] = 'x';
  Bytes shorter = {22, 0, 0, 0};
  shorter.insert(shorter.end(), kZLKBufferSignature, kZLKBufferSignature + 22);
  Bytes cut = Signature();
  cut.resize(20);
  Bytes huge = {0xFF, 0xFF, 0xFF, 0x7F};
  huge.insert(huge.end(), kZLKBufferSignature, kZLKBufferSignature + 23);
  struct Case {
    const char* name;
    Bytes bytes;
  };
  const Case kCases[] = {
      {"another version", WithRecords(other_text, {"z"})},
      {"no zero byte", no_zero},
      {"length 22", shorter},
      {"length 0x7FFFFFFF", huge},
      {"cut inside the signature", cut},
      {"nothing", {}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TZLKDynLIFOBuffer buffer;
    PutText(buffer, "kept");
    plat::TMemoryStream stream;
    test::Fill(stream, {1, 2, 3});
    stream.SetPosition(3);
    stream.WriteBuffer(c.bytes.data(), static_cast<int64_t>(c.bytes.size()));
    stream.SetPosition(3);
    buffer.LoadFromStream(stream);
    EXPECT_EQ(stream.Position(), 3);
    EXPECT_EQ(Contents(buffer), std::vector<std::string>{"kept"});
  }
}

TEST_F(Buffers, DamagedRecordsAndRefusedLoadsChangeNothing) {
  const Bytes good = WithRecords(Signature(), {"A", "B", "C", "D"});
  auto with_tail = [&](const Bytes& tail) {
    Bytes bytes = good;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
  };
  struct Case {
    const char* name;
    Bytes bytes;
    int32_t max_entries;
  };
  const Case kCases[] = {
      {"size -1", with_tail({0xFF, 0xFF, 0xFF, 0xFF, 'x'}), -1},
      {"size 2^31 - 1", with_tail({0xFF, 0xFF, 0xFF, 0x7F, 'x'}), -1},
      {"record cut short", with_tail({5, 0, 0, 0, 'x', 'y'}), -1},
      {"size cut short", with_tail({5, 0}), -1},
      {"four records for three places", good, 3},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    int destroyed = 0;
    TZLKDynLIFOBuffer buffer;
    buffer.SetCircleMode(false);
    buffer.SetMaxEntries(c.max_entries);
    PutText(buffer, "kept");
    buffer.OnDestroyItem = [&](plat::TObject*, void* item) {
      ++destroyed;
      std::free(item);
    };
    plat::TMemoryStream stream;
    test::Fill(stream, c.bytes);
    EXPECT_THROW(buffer.LoadFromStream(stream), plat::EReadError);
    EXPECT_EQ(Contents(buffer), std::vector<std::string>{"kept"});
    EXPECT_EQ(destroyed, 0);
    buffer.OnDestroyItem = nullptr;
  }
  // In circle mode the newest records stay, the rest go through the handler.
  std::vector<std::string> discarded;
  TZLKDynLIFOBuffer circle;
  circle.SetMaxEntries(3);
  PutText(circle, "old");
  circle.OnDestroyItem = [&](plat::TObject*, void* item) {
    discarded.emplace_back(static_cast<const char*>(item), 1);
    std::free(item);
  };
  plat::TMemoryStream stream;
  test::Fill(stream, good);
  circle.LoadFromStream(stream);
  EXPECT_EQ(Contents(circle), (std::vector<std::string>{"B", "C", "D"}));
  EXPECT_EQ(discarded, (std::vector<std::string>{"o", "A"}));
  circle.OnDestroyItem = nullptr;
}

TEST_F(Buffers, FilesAreReplacedWholeOrNotAtAll) {
  TZLKDynLIFOBuffer buffer;
  PutText(buffer, "file item");
  const std::string path = WorkPath("undo.buf");
  buffer.SaveToFile(path);
  TZLKDynLIFOBuffer loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(Contents(loaded), std::vector<std::string>{"file item"});

  const std::string earlier = plat::test::ReadFileBytes(path);
  PutText(buffer, "second");
  plat::testing::FailNthWrite(1);
  EXPECT_ANY_THROW(buffer.SaveToFile(path));
  plat::testing::ResetFaults();
  EXPECT_EQ(plat::test::ReadFileBytes(path), earlier);
  EXPECT_THROW(loaded.LoadFromFile(WorkPath("missing.buf")), plat::EFOpenError);
}

}  // namespace
}  // namespace zlk
