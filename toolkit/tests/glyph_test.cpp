// Glyphs: cells by bitmap size, the image each button state shows in both
// styles, the images made from cell 0, lists shared by cell size with their
// slots reused, and the cache gone with the last glyph.
#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <set>

#include "common/gdi_scope.h"
#include "pixel_rows.h"
#include "toolkit_fixture.h"
#include "zlk/glyph.h"

namespace zlk::test {
namespace {

constexpr plat::COLORREF kOlive = 0x008080, kRed = 0x0000FF, kBlue = 0xFF0000;

class GlyphTest : public ToolkitTest {
 protected:
  void TearDown() override {
    // Every glyph of a test is gone by now: so is the cache.
    EXPECT_EQ(ZLKGlyphCache, nullptr);
    ToolkitTest::TearDown();
  }
};

// A strip of `cells` cells of `size` x `size` on olive (so both left
// corners are olive): a red column at x = 2 below the top row, and i + 1
// blue pixels in cell i's top row from x = 1.
std::unique_ptr<plat::TBitmap> Strip(int cells, int size = 4) {
  Rows rows(static_cast<size_t>(size), std::string(static_cast<size_t>(cells * size), 'o'));
  for (int c = 0; c < cells; ++c) {
    for (int y = 1; y < size; ++y) rows[y][c * size + 2] = 'r';
    for (int i = 0; i <= c && i + 1 < size; ++i) rows[0][c * size + 1 + i] = 'b';
  }
  return Paint(rows, {{'o', kOlive}, {'r', kRed}, {'b', kBlue}});
}

TEST_F(GlyphTest, CellsFollowTheBitmapsSize) {
  TZLKGlyph glyph;
  struct Step {
    int width, height;
    int cells;
  };
  // A whole multiple below six cells sets the count, six or more make one,
  // anything else keeps the count.
  const Step kSteps[] = {{64, 16, 4}, {96, 16, 1}, {32, 16, 2}, {40, 16, 2}, {16, 16, 1}};
  for (const Step& s : kSteps) {
    SCOPED_TRACE(s.width);
    glyph.SetGlyph(Solid(s.width, s.height, kOlive).get());
    EXPECT_EQ(glyph.NumGlyphs(), s.cells);
  }
  for (int refused : {0, 6, -1}) {
    glyph.SetNumGlyphs(refused);
    EXPECT_EQ(glyph.NumGlyphs(), 1);
  }
  // Cells narrower than a pixel fall back to one cell.
  glyph.SetGlyph(Solid(3, 16, kOlive).get());
  glyph.SetNumGlyphs(5);
  EXPECT_EQ(glyph.NumGlyphs(), 5);
  ASSERT_GE(glyph.GetButtonGlyph(bsUp), 0);
  EXPECT_EQ(glyph.List()->Width(), 3);
}

TEST_F(GlyphTest, StatesToImages) {
  struct Case {
    TZLKGlyphStyle style;
    int cells;
    std::array<int, 8> indexes;  // by state, bsUp to bsDisabledDown
  };
  const Case kCases[] = {
      {gsStandard, 1, {0, 1, 0, 0, 0, 0, 0, 1}},
      {gsExplorer, 1, {0, 1, 2, 2, 2, 2, 4, 1}},
      {gsStandard, 5, {0, 1, 2, 3, 4, 0, 0, 1}},
      {gsExplorer, 5, {0, 1, 2, 3, 4, 2, 4, 1}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(testing::Message() << static_cast<int>(c.style) << " " << c.cells);
    TZLKGlyph glyph;
    glyph.SetGlyph(Strip(c.cells).get());
    glyph.SetStyle(c.style);
    std::set<int> made;
    for (int s = 0; s < kZLKButtonStateCount; ++s) {
      EXPECT_EQ(glyph.ImageIndexOf(static_cast<TZLKButtonState>(s)), c.indexes[s]) << s;
      made.insert(glyph.GetButtonGlyph(static_cast<TZLKButtonState>(s)));
    }
    // One list slot per distinct image.
    EXPECT_EQ(static_cast<int>(made.size()),
              static_cast<int>(std::set<int>(c.indexes.begin(), c.indexes.end()).size()));
    EXPECT_EQ(glyph.List()->UsedCount(), static_cast<int>(made.size()));
  }
}

TEST_F(GlyphTest, ImagesShowTheirCellOrAreMadeFromCellZero) {
  // The list holds masked images: black where the olive was.
  const Legend inks{{'#', 0}, {'r', kRed}, {'b', kBlue}};
  TZLKGlyph glyph;
  glyph.SetGlyph(Strip(3).get());
  plat::TBitmap image;
  glyph.GetStateBitmap(bsMouseOver, &image);  // cell 2: three blue pixels
  EXPECT_EQ(Render(image, inks)[0], "#bbb");
  EXPECT_EQ(Render(image, inks)[1], "##r#");
  glyph.GetStateBitmap(bsDown, &image);  // no cell 4: cell 0 in the standard style
  EXPECT_EQ(Render(image, inks)[0], "#b##");
  glyph.GetStateBitmap(bsDisabledUp, &image);  // cell 1 is the disabled image when there is one
  EXPECT_EQ(Render(image, inks)[0], "#bb#");
}

TEST_F(GlyphTest, ExplorerUpIsGreyAndMouseOverInColour) {
  TZLKGlyph glyph;
  glyph.SetGlyph(Strip(1).get());
  glyph.SetStyle(gsExplorer);
  plat::TBitmap up, over;
  glyph.GetStateBitmap(bsUp, &up);
  glyph.GetStateBitmap(bsMouseOver, &over);
  const Legend colors{{'#', 0}, {'r', kRed}, {'b', kBlue}};
  EXPECT_EQ(Render(over, colors)[1], "##r#");
  // The up image has the grey levels only: red and blue (brightness 255
  // against a base of 55) are button shadow.
  const Legend greys{{'#', 0}, {'w', 0xFFFFFF}, {'h', ZLKRgb(plat::clBtnHighlight)}, {'s', ZLKRgb(plat::clBtnShadow)}};
  const Rows up_rows = Render(up, greys);
  for (const std::string& row : up_rows) EXPECT_EQ(row.find('?'), std::string::npos) << row;
  EXPECT_EQ(up_rows[1], "##s#");
  EXPECT_EQ(up_rows[0], "#s##");
}

TEST_F(GlyphTest, GlyphsOfOneCellSizeShareAListAndReuseItsSlots) {
  auto first = std::make_unique<TZLKGlyph>();
  auto second = std::make_unique<TZLKGlyph>();
  first->SetGlyph(Strip(2).get());
  second->SetGlyph(Strip(1).get());
  const int a = first->GetButtonGlyph(bsUp);
  const int b = first->GetButtonGlyph(bsDisabledUp);
  const int c = second->GetButtonGlyph(bsUp);
  ASSERT_EQ(first->List(), second->List());
  EXPECT_EQ(ZLKGlyphCache->Count(), 1);
  EXPECT_EQ(std::set<int>({a, b, c}).size(), 3u);
  // The first glyph's slots are freed and taken again by the next images.
  first.reset();
  EXPECT_EQ(second->List()->UsedCount(), 1);
  auto third = std::make_unique<TZLKGlyph>();
  third->SetGlyph(Strip(2).get());
  const std::set<int> reused{third->GetButtonGlyph(bsUp), third->GetButtonGlyph(bsDisabledUp)};
  EXPECT_EQ(reused, std::set<int>({a, b}));
  EXPECT_EQ(second->List()->Count(), 3);
  // Another cell size takes a list of its own.
  auto big = std::make_unique<TZLKGlyph>();
  big->SetGlyph(Strip(1, 6).get());
  big->GetButtonGlyph(bsUp);
  EXPECT_EQ(ZLKGlyphCache->Count(), 2);
  big.reset();
  EXPECT_EQ(ZLKGlyphCache->Count(), 1);
}

TEST_F(GlyphTest, AChangedPixelReleasesTheImages) {
  TZLKGlyph glyph;
  int changes = 0;
  glyph.OnChange = [&](plat::TObject*) { ++changes; };
  glyph.SetGlyph(Strip(1).get());
  EXPECT_EQ(changes, 1);
  glyph.GetButtonGlyph(bsUp);
  EXPECT_EQ(glyph.List()->UsedCount(), 1);
  glyph.Glyph()->Canvas()->SetPixels(3, 3, static_cast<plat::TColor>(kBlue));
  EXPECT_EQ(changes, 2);
  EXPECT_EQ(glyph.List(), nullptr);  // its images given back, the empty list freed
  plat::TBitmap image;
  glyph.GetStateBitmap(bsUp, &image);
  EXPECT_EQ(Render(image, {{'b', kBlue}})[3][3], 'b');
}

TEST_F(GlyphTest, DrawsTheStatesImageThroughItsMask) {
  TZLKGlyph glyph;
  glyph.SetGlyph(Strip(1).get());
  auto canvas = Solid(10, 10, 0xFFFFFF);
  TZLKGlyphTextLayout layout;
  const TZLKGlyphTextRects rects =
      glyph.DrawButtonGlyphAndText(canvas->Canvas(), "", nullptr, plat::RECT{0, 0, 10, 10}, bsUp, layout, {dtEnabled});
  EXPECT_EQ(rects.glyph.left, 0);
  // The olive background stays out; the red and blue pixels are drawn.
  const Rows rows = Render(*canvas, {{'.', 0xFFFFFF}, {'r', kRed}, {'b', kBlue}});
  EXPECT_EQ(rows[0].substr(0, 5), ".b...");
  EXPECT_EQ(rows[1].substr(0, 5), "..r..");
  // An empty glyph has no image.
  TZLKGlyph empty;
  EXPECT_EQ(empty.GetButtonGlyph(bsUp), -1);
}

}  // namespace
}  // namespace zlk::test
