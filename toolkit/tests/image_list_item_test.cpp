// The image-list item: strip growth up to 32768 pixels, index checks, the
// cells after Delete, Insert, Move and the bulk operations, size checks,
// masks, the drawing styles and loading from a bitmap.
#include <gtest/gtest.h>

#include <climits>
#include <memory>
#include <vector>

#include "common/gdi_scope.h"
#include "pixel_rows.h"
#include "plat/forms/exceptions.h"
#include "plat/testing/fixture.h"
#include "toolkit_fixture.h"
#include "zlk/image_list_item.h"

namespace zlk::test {
namespace {

using ImageListItemTest = ToolkitTest;

// A cell of one colour (the cell's identity in these tests).
std::unique_ptr<plat::TBitmap> Cell(plat::COLORREF color, int width = 16, int height = 16) {
  return Solid(width, height, color);
}

// The colour of each cell's top-left pixel, in order.
std::vector<plat::COLORREF> CellColors(const TZLKImageListItem& item) {
  std::vector<plat::COLORREF> colors;
  for (int i = 0; i < item.Count(); ++i) {
    colors.push_back(static_cast<plat::COLORREF>(item.GetColorAtPoint(plat::POINT{0, 0}, i)));
  }
  return colors;
}

std::vector<uint32_t> InfoX(const TZLKImageListItem& item) {
  std::vector<uint32_t> xs;
  for (uint32_t entry : item.Info()) xs.push_back(entry & 0xFFFF);
  return xs;
}

TEST_F(ImageListItemTest, StripsGrowByAllocByUpToTheLimit) {
  TZLKImageListItem item(nullptr);
  struct Step {
    int count;
    int strip_width;
  };
  // 16 x 16 cells, AllocBy 4: 64 after one, 128 after five; then larger
  // steps (to keep the test quick) up to 32768 after 2048.
  const Step kSteps[] = {{1, 64}, {4, 64}, {5, 128}, {9, 192}, {2048, 32768}};
  for (const Step& step : kSteps) {
    if (step.count == 2048) item.SetAllocBy(1000);
    while (item.Count() < step.count) {
      const int expected_index = item.Count();
      ASSERT_EQ(item.Add(nullptr, nullptr), expected_index);
    }
    EXPECT_EQ(item.ImageStrip()->Width(), step.strip_width) << step.count;
    EXPECT_EQ(item.Used(), step.count * 16);
  }
  EXPECT_THROW(item.Add(nullptr, nullptr), plat::EInvalidGraphicOperation);
  EXPECT_EQ(item.Count(), 2048);
  // A full list can still shrink, and does not grow doing it.
  item.Delete(0);
  EXPECT_EQ(item.Count(), 2047);
  EXPECT_EQ(item.ImageStrip()->Width(), 32768);
}

TEST_F(ImageListItemTest, GrowthStopsAtTheLastWholeCell) {
  TZLKImageListItem item(nullptr);
  item.SetWidth(20);
  // 32768 / 20 = 1638 cells. The strip first grows to 32720 (1636 cells);
  // the next step of 4 cells would pass 32768, so it stops at 32760.
  item.SetAllocBy(1636);
  item.Add(nullptr, nullptr);
  EXPECT_EQ(item.ImageStrip()->Width(), 32720);
  item.SetAllocBy(4);
  while (item.Count() < 1636) item.Add(nullptr, nullptr);
  EXPECT_EQ(item.ImageStrip()->Width(), 32720);
  item.Add(nullptr, nullptr);
  EXPECT_EQ(item.ImageStrip()->Width(), 32760);
  item.Add(nullptr, nullptr);
  EXPECT_EQ(item.Count(), 1638);
  EXPECT_EQ(item.ImageStrip()->Width(), 32760);
  EXPECT_THROW(item.Add(nullptr, nullptr), plat::EInvalidGraphicOperation);
}

TEST_F(ImageListItemTest, AllocByFromARecordIsHeldToWhatAStripCanHold) {
  struct Case {
    int32_t alloc_by;
    int alloc_by_kept;
    int strip_after_one;  // 16-pixel cells
  };
  const Case kCases[] = {
      {INT32_MAX, kZLKMaxStripWidth, 32768}, {2048, 2048, 32768}, {3, 3, 48}, {0, 1, 16}, {-7, 1, 16}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.alloc_by);
    TZLKListRecord record;
    record.alloc_by = c.alloc_by;
    plat::TMemoryStream stream;
    ZLKWriteListRecord(stream, icImageList, record);
    stream.SetPosition(0);
    TZLKImageListItem item(nullptr);
    item.LoadFromStream(stream);
    EXPECT_EQ(item.AllocBy(), c.alloc_by_kept);
    item.Add(nullptr, nullptr);
    EXPECT_EQ(item.ImageStrip()->Width(), c.strip_after_one);
    item.SetAllocBy(c.alloc_by);
    EXPECT_EQ(item.AllocBy(), c.alloc_by_kept) << "the setter holds the same bounds";
  }
}

TEST_F(ImageListItemTest, SizesAreChecked) {
  TZLKImageListItem item(nullptr);
  // 48 x 16: three whole cells, the first taken.
  auto wide = Paint({std::string(16, 'a') + std::string(32, 'b')}, {{'a', 0x0000FF}, {'b', 0x00FF00}});
  wide->SetHeight(16);
  EXPECT_EQ(item.Add(wide.get(), nullptr), 0);
  EXPECT_EQ(CellColors(item), (std::vector<plat::COLORREF>{0x0000FF}));
  const struct {
    const char* name;
    int width, height;
  } kRefused[] = {{"40 x 16", 40, 16}, {"16 x 15", 16, 15}, {"8 x 16", 8, 16}};
  for (const auto& r : kRefused) {
    SCOPED_TRACE(r.name);
    auto bad = Cell(0x123456, r.width, r.height);
    EXPECT_EQ(item.Add(bad.get(), nullptr), -1);
    EXPECT_EQ(item.Count(), 1);
    EXPECT_THROW(item.Replace(0, bad.get(), nullptr), plat::EInvalidGraphicOperation);
    EXPECT_THROW(item.Insert(0, bad.get(), nullptr), plat::EInvalidGraphicOperation);
  }
  EXPECT_EQ(CellColors(item), (std::vector<plat::COLORREF>{0x0000FF}));
}

TEST_F(ImageListItemTest, EveryIndexIsChecked) {
  TZLKImageListItem item(nullptr);
  auto red = Cell(0x0000FF);
  item.Add(red.get(), nullptr);
  plat::TBitmap out;
  auto canvas = Solid(20, 20, 0xFFFFFF);
  plat::RECT drawn{};
  const std::vector<std::pair<const char*, std::function<void()>>> kCalls = {
      {"Replace", [&] { item.Replace(1, red.get(), nullptr); }},
      {"GetBitmap", [&] { item.GetBitmap(-1, &out); }},
      {"GetMaskBitmap", [&] { item.GetMaskBitmap(5, &out); }},
      {"TransparentColor", [&] { item.TransparentColor(1); }},
      {"GetColorAtPoint",
       [&] {
         item.GetColorAtPoint({0, 0}, 1);
       }},
      {"Draw", [&] { item.Draw(canvas->Canvas(), 0, 0, 1); }},
      {"DrawExt",
       [&] {
         item.DrawExt(canvas->Canvas(), plat::RECT{0, 0, 16, 16}, drawn, 2, 0);
       }},
      {"Move", [&] { item.Move(0, 1); }},
      {"GetImageRect", [&] { item.GetImageRect(-3); }},
  };
  for (const auto& [name, call] : kCalls) {
    SCOPED_TRACE(name);
    EXPECT_THROW(call(), plat::EInvalidGraphicOperation);
  }
  // Delete outside the list does nothing.
  item.Delete(7);
  item.Delete(-1);
  EXPECT_EQ(item.Count(), 1);
}

TEST_F(ImageListItemTest, CellsFollowDeleteInsertAndMove) {
  TZLKImageListItem item(nullptr);
  const plat::COLORREF kA = 0x0000FF, kB = 0x00FF00, kC = 0xFF0000, kD = 0x00FFFF;
  for (plat::COLORREF c : {kA, kB, kC}) item.Add(Cell(c).get(), nullptr);
  item.Delete(0);
  EXPECT_EQ(CellColors(item), (std::vector<plat::COLORREF>{kB, kC}));
  EXPECT_EQ(InfoX(item), (std::vector<uint32_t>{0, 16}));
  item.Insert(1, Cell(kD).get(), nullptr);
  EXPECT_EQ(CellColors(item), (std::vector<plat::COLORREF>{kB, kD, kC}));
  EXPECT_EQ(InfoX(item), (std::vector<uint32_t>{0, 16, 32}));
  item.Move(0, 2);
  EXPECT_EQ(CellColors(item), (std::vector<plat::COLORREF>{kD, kC, kB}));
  item.Insert(9, Cell(kA).get(), nullptr);  // past the end: added
  EXPECT_EQ(CellColors(item), (std::vector<plat::COLORREF>{kD, kC, kB, kA}));
  EXPECT_EQ(InfoX(item), (std::vector<uint32_t>{0, 16, 32, 48}));
}

TEST_F(ImageListItemTest, BulkAddAndInsertOfAnotherItem) {
  TZLKImageListItem item(nullptr), other(nullptr);
  item.Add(Cell(0x000001).get(), nullptr);
  item.Add(Cell(0x000002).get(), nullptr);
  other.Add(Cell(0x000003).get(), nullptr);
  other.Add(Cell(0x000004).get(), nullptr);
  item.AddImages(other);
  EXPECT_EQ(CellColors(item), (std::vector<plat::COLORREF>{1, 2, 3, 4}));
  item.InsertImages(1, other);
  EXPECT_EQ(CellColors(item), (std::vector<plat::COLORREF>{1, 3, 4, 2, 3, 4}));
  EXPECT_EQ(InfoX(item), (std::vector<uint32_t>{0, 16, 32, 48, 64, 80}));
  TZLKImageListItem small(nullptr);
  small.SetWidth(8);
  EXPECT_THROW(item.AddImages(small), plat::EInvalidGraphicOperation);
  EXPECT_THROW(item.InsertImages(0, small), plat::EInvalidGraphicOperation);
}

TEST_F(ImageListItemTest, MaskedItemsKeepMasksWithTheirCells) {
  TZLKImageListItem item(nullptr);
  item.SetWidth(2);
  item.SetHeight(2);
  item.SetMasked(true);
  constexpr plat::COLORREF kKey = 0xFF00FF, kA = 0x0000FF, kB = 0x00FF00;
  const Legend inks{{'k', kKey}, {'a', kA}, {'b', kB}, {'#', 0}, {'w', 0xFFFFFF}};
  item.AddMasked(Paint({"ak", "kk"}, inks).get(), static_cast<plat::TColor>(kKey));
  item.AddMasked(Paint({"kb", "bb"}, inks).get(), static_cast<plat::TColor>(kKey));
  EXPECT_TRUE(ZLKIsDeviceMono(*item.MaskStrip()));
  EXPECT_EQ(item.Info()[0] & TZLKImageListItem::kInfoMasked, TZLKImageListItem::kInfoMasked);
  plat::TBitmap mask;
  item.GetMaskBitmap(1, &mask);
  EXPECT_EQ(Render(mask, inks), (Rows{"w#", "##"}));
  item.Delete(0);
  item.GetMaskBitmap(0, &mask);
  EXPECT_EQ(Render(mask, inks), (Rows{"w#", "##"}));
  // A Replace without a mask makes the cell opaque.
  item.Replace(0, Paint({"aa", "aa"}, inks).get(), nullptr);
  item.GetMaskBitmap(0, &mask);
  EXPECT_EQ(Render(mask, inks), (Rows{"##", "##"}));
  // Dropping the mask strip keeps the images.
  item.SetMasked(false);
  EXPECT_TRUE(item.MaskStrip()->Empty());
  EXPECT_EQ(item.Count(), 1);
  EXPECT_EQ(item.Info()[0] & TZLKImageListItem::kInfoMasked, 0u);
}

TEST_F(ImageListItemTest, ColourAtPointIsRelativeToTheCell) {
  TZLKImageListItem item(nullptr);
  item.SetWidth(2);
  item.SetHeight(2);
  const Legend inks{{'a', 0x0000FF}, {'b', 0x00FF00}, {'c', 0xFF0000}, {'d', 0x00FFFF}};
  item.Add(Paint({"aa", "aa"}, inks).get(), nullptr);
  item.Add(Paint({"bc", "db"}, inks).get(), nullptr);
  EXPECT_EQ(item.GetColorAtPoint({1, 0}, 1), 0xFF0000);
  EXPECT_EQ(item.GetColorAtPoint({0, 1}, 1), 0x00FFFF);
  EXPECT_EQ(item.TransparentColor(1), 0x00FFFF);  // the bottom-left pixel
  for (plat::POINT outside : {plat::POINT{2, 0}, plat::POINT{0, 2}, plat::POINT{-1, 0}, plat::POINT{0, -1}}) {
    EXPECT_EQ(item.GetColorAtPoint(outside, 1), kZLKNoColor);
  }
}

TEST_F(ImageListItemTest, DrawingStylesOnAPatternedCanvas) {
  TZLKImageListItem item(nullptr);
  item.SetWidth(4);
  item.SetHeight(4);
  item.SetMasked(true);
  constexpr plat::COLORREF kKey = 0xFF00FF, kA = 0x0000FF, kBack = 0x00FF00, kBlend = 0xFF0000;
  constexpr plat::COLORREF kX = 0xFFFFFF, kY = 0xC0C0C0;
  const Legend inks{{'k', kKey}, {'a', kA}, {'g', kBack}, {'l', kBlend}, {'x', kX}, {'y', kY}, {'#', 0}};
  // An image opaque in its left half.
  item.AddMasked(Paint({"aakk", "aakk", "aakk", "aakk"}, inks).get(), static_cast<plat::TColor>(kKey));
  const Rows pattern{"xyxy", "yxyx", "xyxy", "yxyx"};
  struct Case {
    const char* name;
    TZLKDrawingStyle style;
    plat::TColor back;
    plat::TColor blend;
    Rows expected;
  };
  const Case kCases[] = {
      {"transparent", dsTransparent, kZLKNoColor, kZLKNoColor, {"aaxy", "aayx", "aaxy", "aayx"}},
      {"normal without a background", dsNormal, kZLKNoColor, kZLKNoColor, {"aaxy", "aayx", "aaxy", "aayx"}},
      {"normal on a background",
       dsNormal,
       static_cast<plat::TColor>(kBack),
       kZLKNoColor,
       {"aagg", "aagg", "aagg", "aagg"}},
      // dsSelected: every pixel with x + y odd takes the blend colour.
      {"selected",
       dsSelected,
       static_cast<plat::TColor>(kBack),
       static_cast<plat::TColor>(kBlend),
       {"algl", "lalg", "algl", "lalg"}},
      // dsFocus: every pixel with x or y even.
      {"focus",
       dsFocus,
       static_cast<plat::TColor>(kBack),
       static_cast<plat::TColor>(kBlend),
       {"llll", "lalg", "llll", "lalg"}},
      {"selected without a blend colour",
       dsSelected,
       static_cast<plat::TColor>(kBack),
       kZLKNoColor,
       {"aagg", "aagg", "aagg", "aagg"}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    item.SetDrawingStyle(c.style);
    item.SetBKColor(c.back);
    item.SetBlendColor(c.blend);
    auto canvas = Paint(pattern, inks);
    item.Draw(canvas->Canvas(), 0, 0, 0);
    EXPECT_EQ(Render(*canvas, inks), c.expected);
  }
  // itMask draws the mask cell itself.
  item.SetImageType(itMask);
  auto canvas = Paint(pattern, inks);
  item.Draw(canvas->Canvas(), 0, 0, 0);
  EXPECT_EQ(Render(*canvas, {{'#', 0}, {'w', 0xFFFFFF}}), Rows(4, "##ww"));
}

TEST_F(ImageListItemTest, ConvertAndLoadRefuseCellsOfNoWidth) {
  TZLKImageListItem item(nullptr);
  auto strip = Solid(48, 16, 0x00FF00);
  EXPECT_THROW(item.ConvertBmpToIML(strip.get(), 0, false), plat::EInvalidGraphicOperation);
  EXPECT_THROW(item.ConvertBmpToIML(strip.get(), 49, false), plat::EInvalidGraphicOperation);
  item.ConvertBmpToIML(strip.get(), 3, true);
  EXPECT_EQ(item.Count(), 3);
  EXPECT_EQ(item.Width(), 16);
  EXPECT_TRUE(item.Masked());

  const std::string path = ::testing::TempDir() + "i48_strip.bmp";
  Solid(40, 16, 0x00FF00)->SaveToFile(path);
  TZLKImageListItem loaded(nullptr);
  EXPECT_THROW(loaded.LoadFromBitmap(path, 0, false), plat::EInvalidGraphicOperation);
  try {
    loaded.LoadFromBitmap(path, 3, false);
    ADD_FAILURE() << "40 pixels in 3 cells were accepted";
  } catch (const plat::Exception& e) {
    EXPECT_EQ(e.Message(), plat::LoadStr(plat::SFOpenError) + ": " + path);
  }
  EXPECT_EQ(loaded.Count(), 0);
  loaded.LoadFromBitmap(path, 5, false);
  EXPECT_EQ(loaded.Count(), 5);
  EXPECT_EQ(loaded.Width(), 8);
  EXPECT_EQ(loaded.Description(), "i48_strip.bmp");
}

TEST_F(ImageListItemTest, WidthAndHeightChangesClear) {
  TZLKImageListItem item(nullptr);
  item.Add(nullptr, nullptr);
  item.SetWidth(0);
  item.SetWidth(-4);
  item.SetHeight(16);
  EXPECT_EQ(item.Count(), 1);
  item.SetHeight(20);
  EXPECT_EQ(item.Count(), 0);
  EXPECT_EQ(item.Height(), 20);
}

}  // namespace
}  // namespace zlk::test
