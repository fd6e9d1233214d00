// List files: golden bytes, the round-trip matrix over kinds, compression,
// pixel formats and item counts, reading one item by the table, the kind of
// a file, descriptions cut to 255 bytes, bitmap blocks read by ImageMagick,
// and every damaged file of the table refused with the container unchanged.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "common/checked_reads.h"
#include "pixel_rows.h"
#include "plat/forms/exceptions.h"
#include "plat/testing/pixels.h"
#include "stream_bytes.h"
#include "toolkit_fixture.h"
#include "zlk/containers.h"
#include "zlk/image_list_item.h"
#include "zlk/list_file_items.h"
#include "zlk/wave.h"

namespace zlk::test {
namespace {

using ListFileTest = ToolkitTest;

const Legend kInks{{'r', 0x0000FF}, {'g', 0x00FF00}, {'b', 0xFF0000}, {'w', 0xFFFFFF}, {'#', 0x000000}};

Bytes FileBytes(const std::string& path) {
  const std::string text = plat::test::ReadFileBytes(path);
  return Bytes(text.begin(), text.end());
}

void WriteFile(const std::string& path, const Bytes& bytes) {
  plat::test::WriteFileBytes(path, std::string(bytes.begin(), bytes.end()));
}

Bytes Int32(int32_t value) {
  Bytes out(4);
  EncodeInt32Le(value, out.data());
  return out;
}

void Append(Bytes& out, const Bytes& more) { out.insert(out.end(), more.begin(), more.end()); }

// Puts `value` at `offset` after checking what was there, so a changed
// fixture cannot move the damage silently.
void PatchInt32(Bytes& bytes, size_t offset, int32_t expected_old, int32_t value) {
  ASSERT_LE(offset + 4, bytes.size());
  ASSERT_EQ(DecodeInt32Le(bytes.data() + offset), expected_old) << "at " << offset;
  EncodeInt32Le(value, bytes.data() + offset);
}

// The bytes a bitmap writes of itself.
Bytes OwnForm(plat::TBitmap& bitmap) {
  plat::TMemoryStream stream;
  bitmap.SaveToStream(stream);
  return BytesOf(stream);
}

// A 44-byte RIFF WAVE header and `samples` bytes of 8-bit mono samples.
Bytes WaveBytes(int samples) {
  Bytes out{'R', 'I', 'F', 'F'};
  Append(out, Int32(36 + samples));
  for (char c : std::string("WAVEfmt ")) out.push_back(static_cast<uint8_t>(c));
  Append(out, Int32(16));
  for (uint8_t b : {1, 0, 1, 0}) out.push_back(b);  // PCM, mono
  Append(out, Int32(8000));
  Append(out, Int32(8000));
  for (uint8_t b : {1, 0, 8, 0}) out.push_back(b);  // block align 1, 8 bits
  for (char c : std::string("data")) out.push_back(static_cast<uint8_t>(c));
  Append(out, Int32(samples));
  for (int i = 0; i < samples; ++i) out.push_back(static_cast<uint8_t>(i * 29));
  return out;
}

TEST_F(ListFileTest, EmptyBitmapListIsThirteenBytes) {
  TZLKBitmapList list(nullptr);
  const std::string path = WorkPath("empty.bml");
  list.SaveToFile(path);
  const Bytes expected{8, 'Z', 'L', 'K', 'B', 'M', 'L', '3', '0', 0, 0, 0, 0};
  EXPECT_EQ(FileBytes(path), expected);
  list.Add();
  list.LoadFromFile(path);
  EXPECT_EQ(list.GetCount(), 0);
}

TEST_F(ListFileTest, GoldenBytesOfTwoBitmapItems) {
  TZLKBitmapList list(nullptr);
  auto a = Paint({"rg", "bw"}, kInks);
  auto b = Paint({"#r"}, kInks);
  list.Add();
  list.Bitmaps(0)->SetDescription("x");
  list.Bitmaps(0)->SetBitmap(a.get());
  list.Add();
  list.Bitmaps(1)->SetIdent(7);
  list.Bitmaps(1)->SetBitmap(b.get());
  const std::string path = WorkPath("two.bml");
  list.SaveToFile(path);

  const Bytes a_image = OwnForm(*a), b_image = OwnForm(*b);
  Bytes record_a{0x0A, 1, 'x'};  // description and payload
  Append(record_a, Int32(static_cast<int32_t>(a_image.size())));
  Append(record_a, a_image);
  Bytes record_b{0x0C};  // identifier and payload
  Append(record_b, Int32(7));
  Append(record_b, Int32(static_cast<int32_t>(b_image.size())));
  Append(record_b, b_image);
  Bytes expected{8, 'Z', 'L', 'K', 'B', 'M', 'L', '3', '0'};
  Append(expected, Int32(2));
  Append(expected, Int32(21));  // 13 + 4 x Count
  Append(expected, Int32(static_cast<int32_t>(21 + record_a.size())));
  Append(expected, record_a);
  Append(expected, record_b);
  EXPECT_EQ(FileBytes(path), expected);
}

TEST_F(ListFileTest, SingleImageListItemFile) {
  TZLKImageListItem item(nullptr);
  item.SetWidth(2);
  item.SetHeight(1);
  item.Add(Paint({"rg"}, kInks).get(), nullptr);
  const std::string path = WorkPath("one.iml");
  item.SaveToFile(path);
  const Bytes bytes = FileBytes(path);
  ASSERT_GE(bytes.size(), 17u);
  const Bytes head(bytes.begin(), bytes.begin() + 17);
  Bytes expected{8, 'Z', 'L', 'K', 'I', 'M', 'L', '3', '0'};
  Append(expected, Int32(1));
  Append(expected, Int32(17));
  EXPECT_EQ(head, expected);
  // The record: flags 0, then Height, Width, AllocBy, Masked, count.
  EXPECT_EQ(bytes[17], 0);
  EXPECT_EQ(DecodeInt32Le(&bytes[18]), 1);
  EXPECT_EQ(DecodeInt32Le(&bytes[22]), 2);
  EXPECT_EQ(DecodeInt32Le(&bytes[26]), 4);
  EXPECT_EQ(bytes[30], 0);
  EXPECT_EQ(DecodeInt32Le(&bytes[31]), 1);
  TZLKImageListItem loaded(nullptr);
  loaded.LoadFromFile(path);
  EXPECT_EQ(loaded.Count(), 1);
  EXPECT_EQ(loaded.GetColorAtPoint({1, 0}, 0), 0x00FF00);
}

// A container of `kind` with `count` items that differ from one another.
std::unique_ptr<TZLKCustomContainer> Filled(TZLKListItemClassType kind, int count, bool compressed,
                                            TZLKSavePixelFormat format) {
  std::unique_ptr<TZLKCustomContainer> list;
  switch (kind) {
    case icBitmap: list = std::make_unique<TZLKBitmapList>(nullptr); break;
    case icImageList: list = std::make_unique<TZLKImageList>(nullptr); break;
    case icStringList: list = std::make_unique<TZLKStringList>(nullptr); break;
    case icGeneric: list = std::make_unique<TZLKGenericList>(nullptr); break;
    default: list = std::make_unique<TZLKWaveList>(nullptr); break;
  }
  for (int i = 0; i < count; ++i) {
    list->Add();
    TZLKListItem* item = list->GetItem(i);
    item->SetCompressed(compressed);
    item->SetDescription(i == 1 ? "" : "item " + std::to_string(i));
    item->SetIdent(static_cast<uint16_t>(i * 3));
    if (auto* bitmap = dynamic_cast<TZLKBitmapListItem*>(item)) {
      bitmap->SetPixelFormat(format);
      if (i != 1) bitmap->SetBitmap(Paint({"rgb#", "wrgb", "##rg"}, kInks).get());
    } else if (auto* images = dynamic_cast<TZLKImageListItem*>(item)) {
      images->SetPixelFormat(format);
      images->SetWidth(3);
      images->SetHeight(2);
      images->SetMasked(i % 2 == 0);
      for (int k = 0; k < i + 1; ++k) {
        images->AddMasked(Paint({"rgb", "w#" + std::string(1, "rgb"[k % 3])}, kInks).get(), 0xFFFFFF);
      }
    } else if (auto* strings = dynamic_cast<TZLKStringListItem*>(item)) {
      if (i != 1) strings->Items()->SetText("first line\nsecond " + std::to_string(i) + "\n");
    } else if (auto* generic = dynamic_cast<TZLKGenericListItem*>(item)) {
      if (i != 1) generic->SetData(Bytes(static_cast<size_t>(100 + i), static_cast<uint8_t>(i)));
      generic->SetFileName("stored" + std::to_string(i) + ".dat");
    } else if (auto* wave = dynamic_cast<TZLKWaveListItem*>(item)) {
      if (i != 1) {
        plat::TMemoryStream riff;
        Fill(riff, WaveBytes(10 + i));
        wave->Wave()->LoadFromStream(riff);
      }
    }
  }
  return list;
}

TEST_F(ListFileTest, RoundTripMatrix) {
  const TZLKListItemClassType kKinds[] = {icBitmap, icImageList, icStringList, icGeneric, icWave};
  for (TZLKListItemClassType kind : kKinds) {
    const bool has_pixels = kind == icBitmap || kind == icImageList;
    for (TZLKSavePixelFormat format : {spfDefault, spfMono, spf4bit, spf8bit}) {
      if (!has_pixels && format != spfDefault) continue;
      for (bool compressed : {false, true}) {
        for (int count : {0, 1, 3}) {
          SCOPED_TRACE(testing::Message() << "kind " << static_cast<int>(kind) << " format " << static_cast<int>(format)
                                          << " compressed " << compressed << " count " << count);
          auto original = Filled(kind, count, compressed, format);
          const std::string path = WorkPath("matrix.lst");
          original->SaveToFile(path);
          auto loaded = Filled(kind, 0, false, spfDefault);
          loaded->LoadFromFile(path);
          ASSERT_EQ(loaded->GetCount(), count);
          // Written again, the loaded items give the same records.
          EXPECT_TRUE(loaded->Records() == original->Records());
          // The stream form too.
          plat::TMemoryStream stream;
          original->SaveToStream(stream);
          stream.SetPosition(0);
          auto from_stream = Filled(kind, 0, false, spfDefault);
          from_stream->LoadFromStream(stream);
          EXPECT_TRUE(from_stream->Records() == original->Records());
          EXPECT_EQ(stream.Position(), stream.Size());
        }
      }
    }
  }
}

TEST_F(ListFileTest, PixelsSurviveInEveryFormat) {
  for (TZLKSavePixelFormat format : {spfDefault, spfMono, spf4bit, spf8bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    TZLKBitmapList list(nullptr);
    list.Add();
    // Black and white only, so that every depth keeps them.
    list.Bitmaps(0)->SetBitmap(Paint({"w#w", "##w"}, kInks).get());
    list.Bitmaps(0)->SetPixelFormat(format);
    list.Bitmaps(0)->SetCompressed(true);
    const std::string path = WorkPath("pixels.bml");
    list.SaveToFile(path);
    TZLKBitmapList loaded(nullptr);
    loaded.LoadFromFile(path);
    EXPECT_EQ(Render(*loaded.Bitmaps(0)->Bitmap(), kInks), (Rows{"w#w", "##w"}));
  }
}

TEST_F(ListFileTest, ItemByIndexEqualsTheSameItemOfAFullLoad) {
  auto list = Filled(icBitmap, 3, true, spf8bit);
  const std::string path = WorkPath("three.bml");
  list->SaveToFile(path);
  TZLKBitmapList full(nullptr);
  full.LoadFromFile(path);
  TZLKBitmapListItem single(nullptr);
  ZLKListGetItemFromFile(path, icBitmap, nullptr, single, 2);
  TZLKListRecord from_index, from_full;
  single.ToRecord(from_index);
  full.Bitmaps(2)->ToRecord(from_full);
  EXPECT_TRUE(from_index == from_full);
  // Through a table read first, and the short form.
  int32_t count = -1;
  std::vector<int32_t> offsets;
  ASSERT_EQ(ZLKListGetFileType(path, count, &offsets), icBitmap);
  EXPECT_EQ(count, 3);
  EXPECT_EQ(offsets[0], 13 + 4 * 3);
  plat::TFileStream stream(path, plat::fmOpenRead);
  TZLKBitmapListItem by_stream(nullptr);
  EXPECT_TRUE(ZLKListGetItemFromStream(stream, &offsets, 2, by_stream));
  EXPECT_FALSE(ZLKListGetItemFromStream(stream, nullptr, 2, by_stream));
  EXPECT_THROW(ZLKListGetItemFromStream(stream, &offsets, 3, by_stream), plat::EReadError);
  plat::TBitmap bitmap;
  ZLKBMLGetItem(path, 0, &bitmap);
  EXPECT_EQ(bitmap.Width(), 4);
  // A file of another kind is refused by name.
  try {
    ZLKListGetItemFromFile(path, icImageList, nullptr, by_stream, 0);
    ADD_FAILURE();
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.Message(), plat::LoadStr(plat::SFOpenError) + ": " + path);
  }
}

TEST_F(ListFileTest, FileTypeByMagic) {
  const struct {
    const char* magic;
    TZLKListItemClassType kind;
  } kMagics[] = {{"ZLKIML30", icImageList}, {"ZLKBML30", icBitmap}, {"ZLKWVL30", icWave},    {"ZLKSLL30", icStringList},
                 {"ZLKGLL50", icGeneric},   {"ZLKRTL50", icRTF},    {"ZLKBML31", icInvalid}, {"zlkbml30", icInvalid}};
  for (const auto& m : kMagics) {
    SCOPED_TRACE(m.magic);
    // An unknown kind's Count is read as it stands: no table follows it here.
    const int32_t stored_count = m.kind == icInvalid ? 7 : 0;
    Bytes bytes{8};
    bytes.insert(bytes.end(), m.magic, m.magic + 8);
    Append(bytes, Int32(stored_count));
    const std::string path = WorkPath("kind.lst");
    WriteFile(path, bytes);
    int32_t count = 99;
    EXPECT_EQ(ZLKListGetFileType(path, count, nullptr), m.kind);
    EXPECT_EQ(count, stored_count) << "Count is given for any magic";
  }
  const std::string short_path = WorkPath("short.lst");
  WriteFile(short_path, Bytes{8, 'Z', 'L', 'K'});
  int32_t count = 99;
  EXPECT_EQ(ZLKListGetFileType(short_path, count, nullptr), icInvalid);
  EXPECT_EQ(count, -1);
  EXPECT_EQ(ZLKICGetSuffix(icWave, true), ".wvl");
  EXPECT_EQ(ZLKICGetItemSuffix(icBitmap, false), "bmp");
  EXPECT_EQ(ZLKICGetItemSuffix(icGeneric, true), ".*");
  EXPECT_EQ(ZLKICGetSuffix(icInvalid, true), "");
}

TEST_F(ListFileTest, WrongKindIsRefusedAndTheContainerKept) {
  auto images = Filled(icImageList, 1, false, spfDefault);
  const std::string path = WorkPath("images.iml");
  images->SaveToFile(path);
  auto list = Filled(icBitmap, 2, false, spfDefault);
  const auto before = list->Records();
  try {
    list->LoadFromFile(path);
    ADD_FAILURE();
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.Message(), plat::LoadStr(plat::SFOpenError) + ": TZLKBitmapList");
  }
  EXPECT_TRUE(list->Records() == before);
}

TEST_F(ListFileTest, DescriptionsAreCutToTwoHundredFiftyFiveBytes) {
  TZLKStringList list(nullptr);
  list.Add();
  // 150 two-byte characters: 300 bytes, cut to 254 at a character boundary.
  std::string long_text;
  for (int i = 0; i < 150; ++i) long_text += "\u00E9";
  list.Strings(0)->SetDescription(long_text);
  list.Add();
  const std::string exact(255, 'd');
  list.Strings(1)->SetDescription(exact);
  plat::TMemoryStream stream;
  list.SaveToStream(stream);
  stream.SetPosition(0);
  TZLKStringList loaded(nullptr);
  loaded.LoadFromStream(stream);
  EXPECT_EQ(loaded.Strings(0)->Description(), long_text.substr(0, 254));
  EXPECT_EQ(loaded.Strings(1)->Description(), exact);
}

TEST_F(ListFileTest, BitmapBlocksAreBmpFilesImageMagickReads) {
  for (TZLKSavePixelFormat format : {spfDefault, spfMono, spf4bit, spf8bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    TZLKBitmapList list(nullptr);
    list.Add();
    auto bitmap = format == spfMono ? Paint({"w#ww", "#w##"}, kInks) : Paint({"rgbw", "#rgb"}, kInks);
    list.Bitmaps(0)->SetBitmap(bitmap.get());
    list.Bitmaps(0)->SetPixelFormat(format);
    const std::string path = WorkPath("block.bml");
    list.SaveToFile(path);
    // Flags byte at 17, then the block's size and the BMP file.
    const Bytes bytes = FileBytes(path);
    const int32_t size = DecodeInt32Le(&bytes[18]);
    ASSERT_EQ(static_cast<size_t>(22 + size), bytes.size());
    const std::string bmp = WorkPath("block.bmp");
    WriteFile(bmp, Bytes(bytes.begin() + 22, bytes.end()));
    const plat::test::Image decoded = plat::test::DecodeWithImageMagick(bmp);
    ASSERT_EQ(decoded.width_px, 4);
    ASSERT_EQ(decoded.height_px, 2);
    for (int y = 0; y < 2; ++y) {
      for (int x = 0; x < 4; ++x) {
        EXPECT_EQ(decoded.At(x, y), plat::test::ImagePixel(plat::GetPixel(bitmap->Canvas()->Handle(), x, y)))
            << x << "," << y;
      }
    }
  }
}

// A three-item bitmap list file: items of 2 x 1 pixels, the middle one
// compressed, and where its fields lie.
struct Fixture {
  Bytes bytes;
  size_t item1_at = 0;  // the record of item 1
};

Fixture ThreeItems() {
  TZLKBitmapList list(nullptr);
  for (int i = 0; i < 3; ++i) {
    list.Add();
    list.Bitmaps(i)->SetBitmap(Paint({"rg"}, kInks).get());
    list.Bitmaps(i)->SetCompressed(i == 1);
  }
  plat::TMemoryStream stream;
  ZLKWriteListFile(stream, icBitmap, list.Records());
  Fixture fixture;
  fixture.bytes = BytesOf(stream);
  fixture.item1_at = static_cast<size_t>(DecodeInt32Le(&fixture.bytes[17]));
  return fixture;
}

TEST_F(ListFileTest, DamagedFilesRaiseAndLeaveTheContainerAsItWas) {
  const Fixture good = ThreeItems();
  const size_t item0 = 25;  // 13 + 4 x 3
  struct Damage {
    const char* name;
    std::function<void(Bytes&)> apply;
  };
  const std::vector<Damage> kDamages = {
      {"Count 0x7FFFFFFF", [](Bytes& b) { PatchInt32(b, 9, 3, 0x7FFFFFFF); }},
      {"Count -5", [](Bytes& b) { PatchInt32(b, 9, 3, -5); }},
      {"an offset past the end",
       [&](Bytes& b) { PatchInt32(b, 17, static_cast<int32_t>(good.item1_at), static_cast<int32_t>(b.size() + 10)); }},
      {"an offset inside the table", [&](Bytes& b) { PatchInt32(b, 13, static_cast<int32_t>(item0), 14); }},
      {"a bitmap size of 0x7FFFFFF0",
       [&](Bytes& b) { PatchInt32(b, item0 + 1, DecodeInt32Le(&b[item0 + 1]), 0x7FFFFFF0); }},
      {"a negative bitmap size", [&](Bytes& b) { PatchInt32(b, item0 + 1, DecodeInt32Le(&b[item0 + 1]), -1); }},
      // Item 1 is compressed: its flag byte, the stream's total, the first chunk's length.
      {"chunk length 0", [&](Bytes& b) { PatchInt32(b, good.item1_at + 5, DecodeInt32Le(&b[good.item1_at + 5]), 0); }},
      {"chunk length 40000",
       [&](Bytes& b) { PatchInt32(b, good.item1_at + 5, DecodeInt32Le(&b[good.item1_at + 5]), 40000); }},
      {"chunk length -1",
       [&](Bytes& b) { PatchInt32(b, good.item1_at + 5, DecodeInt32Le(&b[good.item1_at + 5]), -1); }},
      {"a broken bitmap", [&](Bytes& b) { b[item0 + 5] = 'X'; }},
  };
  auto list = Filled(icBitmap, 2, false, spfDefault);
  const auto before = list->Records();
  const std::string path = WorkPath("damaged.bml");
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    Bytes bytes = good.bytes;
    d.apply(bytes);
    WriteFile(path, bytes);
    EXPECT_THROW(list->LoadFromFile(path), plat::Exception);
    EXPECT_TRUE(list->Records() == before);
  }
  // Every truncation of the file.
  for (size_t length = 0; length < good.bytes.size(); ++length) {
    SCOPED_TRACE(length);
    WriteFile(path, Bytes(good.bytes.begin(), good.bytes.begin() + static_cast<std::ptrdiff_t>(length)));
    EXPECT_THROW(list->LoadFromFile(path), plat::Exception);
    EXPECT_TRUE(list->Records() == before);
  }
  // The whole file loads.
  WriteFile(path, good.bytes);
  list->LoadFromFile(path);
  EXPECT_EQ(list->GetCount(), 3);
}

TEST_F(ListFileTest, DamagedImageListSizesAreRefused) {
  TZLKImageList list(nullptr);
  list.Add();
  list.ImageLists(0)->SetWidth(2);
  list.ImageLists(0)->SetHeight(1);
  list.ImageLists(0)->Add(Paint({"rg"}, kInks).get(), nullptr);
  plat::TMemoryStream stream;
  ZLKWriteListFile(stream, icImageList, list.Records());
  const Bytes good = BytesOf(stream);
  // The record at 17: flags, Height 18, Width 22, AllocBy 26, Masked 30, count 31.
  struct Damage {
    const char* name;
    size_t offset;
    int32_t old_value, value;
  };
  const Damage kDamages[] = {
      {"Width 0", 22, 2, 0},    {"Height 0", 18, 1, 0},
      {"Height -1", 18, 1, -1}, {"count x Width > 32768", 31, 1, 16385},
      {"count -1", 31, 1, -1},  {"Width 3: the strip is too narrow", 22, 2, 3},
  };
  TZLKImageList target(nullptr);
  target.Add();
  const std::string path = WorkPath("damaged.iml");
  for (const Damage& d : kDamages) {
    SCOPED_TRACE(d.name);
    Bytes bytes = good;
    PatchInt32(bytes, d.offset, d.old_value, d.value);
    WriteFile(path, bytes);
    EXPECT_THROW(target.LoadFromFile(path), plat::Exception);
    EXPECT_EQ(target.GetCount(), 1);
    EXPECT_EQ(target.ImageLists(0)->Count(), 0);
    // The single item reads the first record of the file the same way.
    EXPECT_THROW(target.ImageLists(0)->LoadFromFile(path), plat::Exception);
  }
  // A single item's file with Count 0 holds no record to read.
  const std::string empty = WorkPath("empty.iml");
  TZLKImageList(nullptr).SaveToFile(empty);
  EXPECT_THROW(target.ImageLists(0)->LoadFromFile(empty), plat::EReadError);
}

}  // namespace
}  // namespace zlk::test
