// Text routines with the built-in font "PlatTest": alignment of rectangles,
// the copies each 3D style draws, measuring (empty text, depths, turned
// captions, the utilities' measures of a caption), and the glyph-and-text
// layout.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pixel_rows.h"
#include "plat/text.h"
#include "toolkit_fixture.h"
#include "zlk/caption_3d.h"
#include "zlk/font_metrics.h"
#include "zlk/text_drawing.h"

namespace zlk::test {
// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace text_drawing_test_cases {
namespace {

// The font height is set to this value, so the PlatTest cells give known extents: "WWW" measures
// 15 x 10 and "W" 5 x 10 in the tests below.
constexpr int kCellHeight = 10;  // PlatTest: cells 5 wide, 10 high
// There are four distinct inks, so each one maps to its own character when a bitmap is rendered to
// rows, and a comparison shows which copy landed where.
constexpr plat::COLORREF kBack = 0xFFFFFF, kText = 0x000000, kLight = 0x00FF00, kShadow = 0x0000FF;

// Adds font setup to the toolkit fixture, so that drawn and reference bitmaps start from the same
// white canvas and the same font.
class TextDrawingTest : public ToolkitTest {
 protected:
  // It is static so the measuring tests can set up a standalone TFont the same way as a canvas
  // font.
  static void UseTestFont(plat::TFont& font) {
    font.SetName("PlatTest");
    font.SetHeight(kCellHeight);
    font.SetColor(static_cast<plat::TColor>(kText));
  }
  // Both bitmaps in a comparison come from here, so any difference between them comes from the
  // drawing alone.
  std::unique_ptr<plat::TBitmap> Canvas(int width, int height) {
    auto bitmap = Solid(width, height, kBack);
    UseTestFont(*bitmap->Canvas()->Font());
    return bitmap;
  }
};

// Compares all four edges and is used inside EXPECT_TRUE, since no equality operator for RECT is
// used here.
bool SameRect(const plat::RECT& a, const plat::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Outer is 11 x 5 and inner 4 x 2. Centre: left 10 + 7/2 = 13 and top 10 + 3/2 = 11, with halves
// truncated. Right and bottom: 21 - 4 = 17 and 15 - 2 = 13.
TEST_F(TextDrawingTest, AlignRectPlacesTheInnerSize) {
  const plat::RECT inner{0, 0, 4, 2}, outer{10, 10, 21, 15};
  const struct {
    TZLKAlignment alignment;
    int left, top;
  } kCases[] = {
      {agTopLeft, 10, 10},    {agTopCenter, 13, 10},    {agTopRight, 17, 10},
      {agCenterLeft, 10, 11}, {agCenter, 13, 11},       {agCenterRight, 17, 11},
      {agBottomLeft, 10, 13}, {agBottomCenter, 13, 13}, {agBottomRight, 17, 13},
  };
  for (const auto& c : kCases) {
    // Labels a failing case with its alignment's numeric value.
    SCOPED_TRACE(static_cast<int>(c.alignment));
    // Whatever the alignment, the result keeps the inner size 4 x 2 and only moves its corner.
    EXPECT_TRUE(SameRect(ZLKAlignRect(c.alignment, inner, outer), plat::RECT{c.left, c.top, c.left + 4, c.top + 2}));
  }
}

// The caption's copies as the style table lists them, each drawn plainly.
struct Copy {
  // The ink this copy is drawn in.
  plat::COLORREF color;
  // Added to both corners of the drawing rectangle, so the copy moves without changing size.
  int dx, dy;
};

// The reference draws the listed copies one after another with plain DrawTextEx, so later entries
// cover earlier ones. For "sunken shadow", light lands at 1 + 2 = 3 and the text at the shadow
// depth 2.
TEST_F(TextDrawingTest, EachStyleDrawsItsCopies) {
  struct Case {
    const char* name;
    TZLKThreeDStyle style;
    std::vector<Copy> copies;
  };
  // LightDepth 1, ShadowDepth 2.
  const Case kCases[] = {
      {"none", tdNone, {{kText, 0, 0}}},
      {"sunken", tdSunken, {{kLight, 1, 1}, {kText, 0, 0}}},
      {"raised", tdRaised, {{kLight, 0, 0}, {kText, 1, 1}}},
      {"sunken shadow", tdSunkenShadow, {{kShadow, 0, 0}, {kLight, 3, 3}, {kText, 2, 2}}},
      {"raised shadow", tdRaisedShadow, {{kShadow, 3, 3}, {kLight, 0, 0}, {kText, 1, 1}}},
      {"shadow", tdShadow, {{kShadow, 2, 2}, {kText, 0, 0}}},
      {"extrude to the top left", tdExtrude, {{kShadow, 0, 0}, {kShadow, 1, 1}, {kText, 2, 2}}},
  };
  const std::string text = "HI";
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TZLK3DCaption caption;
    caption.SetStyle(c.style);
    caption.SetLightDepth(1);
    caption.SetShadowDepth(2);
    caption.SetLightColor(static_cast<plat::TColor>(kLight));
    caption.SetShadowColor(static_cast<plat::TColor>(kShadow));
    // The rectangle starts at (2, 2). Copies move at most 3 pixels right and down, which still
    // falls inside the 20 x 16 canvas.
    auto drawn = Canvas(20, 16);
    ZLKDrawText(drawn->Canvas(), text, &caption, plat::RECT{2, 2, 20, 16}, plat::DT_SINGLELINE);

    auto expected = Canvas(20, 16);
    plat::HDC dc = expected->Canvas()->Handle();
    expected->Canvas()->TextExtent(" ");  // selects the font
    // A transparent background makes each copy add only its ink, so it does not wipe the copies
    // drawn before it.
    plat::SetBkMode(dc, plat::TRANSPARENT);
    for (const Copy& copy : c.copies) {
      plat::SetTextColor(dc, copy.color);
      plat::RECT r{2 + copy.dx, 2 + copy.dy, 20 + copy.dx, 16 + copy.dy};
      // "HI" has no '&', so prefix handling cannot make the two drawings differ.
      plat::DrawTextEx(dc, text.data(), static_cast<int>(text.size()), &r, plat::DT_SINGLELINE | plat::DT_NOPREFIX,
                       nullptr);
    }
    const Legend inks{{'.', kBack}, {'#', kText}, {'l', kLight}, {'s', kShadow}};
    EXPECT_EQ(Render(*drawn, inks), Render(*expected, inks));
  }
}

// One caption is reused across the cases and only its disabled style changes. Each case only
// checks whether grey, black and light pixels appear anywhere.
TEST_F(TextDrawingTest, DisabledCaptionsAreGreyAndSunkenWhenAsked) {
  TZLK3DCaption caption;
  caption.SetLightColor(static_cast<plat::TColor>(kLight));
  // Converted to RGB so the legend matches the colour actually written to the pixels.
  const plat::COLORREF grey = plat::ColorToRGB(plat::clGrayText);
  const Legend inks{{'.', kBack}, {'#', kText}, {'l', kLight}, {'g', grey}};
  struct Case {
    TZLKDisabledStyle disabled;
    TZLKDrawTextStyle style;
    bool is_grey;
    bool has_light;
  };
  // dsAuto gives grey alone unless dt3DDisabled adds the light copy; ds3d adds light without the
  // flag; dsStandard stays flat despite the flag; dsNone or dtEnabled keep the text black.
  const Case kCases[] = {
      {dsAuto, {}, true, false},  {dsAuto, {dt3DDisabled}, true, true},
      {ds3d, {}, true, true},     {dsStandard, {dt3DDisabled}, true, false},
      {dsNone, {}, false, false}, {dsAuto, {dtEnabled}, false, false},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.disabled));
    caption.SetDisabledStyle(c.disabled);
    auto drawn = Canvas(16, 14);
    ZLKDrawTextExt(drawn->Canvas(), "H", &caption, plat::RECT{1, 1, 16, 14}, 0, c.style, nullptr);
    const Rows rows = Render(*drawn, inks);
    // Joining the rows lets one find() cover the whole bitmap.
    std::string all;
    for (const std::string& row : rows) all += row;
    EXPECT_EQ(all.find('g') != std::string::npos, c.is_grey);
    // Grey text and black text never appear together, because the disabled drawing replaces the
    // text colour.
    EXPECT_EQ(all.find('#') != std::string::npos, !c.is_grey);
    EXPECT_EQ(all.find('l') != std::string::npos, c.has_light);
  }
}

// The 200 x 100 rectangle is replaced by the measured size: a blank for empty text, plus 2 at
// margin 0 and 2 more per margin unit. tdSunken adds light depth 3, tdRaisedShadow 3 + 2 = 5, and
// tdOutline the shadow depth 2.
TEST_F(TextDrawingTest, MeasureAddsTheMarginAndTheDepths) {
  plat::TFont font;
  UseTestFont(font);
  auto probe = Canvas(4, 4);
  // Expectations come from the same font's own measures, not from fixed glyph sizes.
  const int blank = probe->Canvas()->TextWidth(" ");
  const int line = probe->Canvas()->TextHeight(" ");
  struct Case {
    const char* name;
    std::string text;
    bool accelerators;
    TZLKThreeDStyle style;
    int margin;
    int width, height;
  };
  const Case kCases[] = {
      {"empty text measures a blank", "", false, tdNone, 0, blank + 2, line + 2},
      {"a lone & with accelerators too", "&", true, tdNone, 0, blank + 2, line + 2},
      {"margin 1", "", false, tdNone, 1, blank + 4, line + 4},
      {"light depth", "", false, tdSunken, 0, blank + 2 + 3, line + 2 + 3},
      {"light and shadow depth", "", false, tdRaisedShadow, 0, blank + 2 + 5, line + 2 + 5},
      {"shadow depth", "", false, tdOutline, 0, blank + 2 + 2, line + 2 + 2},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TZLK3DCaption caption;
    caption.SetStyle(c.style);
    caption.SetLightDepth(3);
    caption.SetShadowDepth(2);
    plat::RECT rect{0, 0, 200, 100};
    // A lone '&' with accelerators on measures like empty text.
    ZLKDrawTextCalc(c.text, &caption, rect, &font, false, c.accelerators, c.margin, 0);
    EXPECT_EQ(rect.right - rect.left, c.width);
    EXPECT_EQ(rect.bottom - rect.top, c.height);
  }
}

TEST_F(TextDrawingTest, UtilityMeasuresOfACaption) {
  // The utilities add the light depth for the sunken and raised styles,
  // both depths for the four shadowed and paint-colour styles, the shadow
  // depth for tdShadow alone, and nothing for the outline and extrusions.
  plat::TFont font;
  UseTestFont(font);
  auto probe = Canvas(4, 4);
  // The bare width of "abc" with no depth or spacing.
  const int text = probe->Canvas()->TextWidth("abc");
  const int line = ZLKGetFontHeight(font);
  struct Case {
    TZLKThreeDStyle style;
    int depth;
  };
  const Case kCases[] = {{tdNone, 0},         {tdSunken, 3},       {tdRaised, 3},       {tdSunkenShadow, 5},
                         {tdRaisedShadow, 5}, {tdPColorSunken, 5}, {tdPColorRaised, 5}, {tdShadow, 2},
                         {tdOutline, 0},      {tdExtrude, 0},      {tdExtrudeEnh, 0}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(static_cast<int>(c.style));
    TZLK3DCaption caption;
    caption.SetStyle(c.style);
    caption.SetLightDepth(3);
    caption.SetShadowDepth(2);
    // Width and height grow by the same depth, for example 3 for tdSunken.
    EXPECT_EQ(ZLKGet3DTextWidth("abc", caption, font), text + c.depth);
    EXPECT_EQ(ZLKGet3DTextHeight(caption, font), line + c.depth);
    // The caption's spacing follows each character.
    caption.SetTracing(2);
    // 3 characters times spacing 2 add 6, so tdSunken gives text + 6 + 3.
    EXPECT_EQ(ZLKGet3DTextWidth("abc", caption, font), text + 3 * 2 + c.depth);
  }
}

// With "WWW" at 15 x 10: at 90 degrees the box is 10 x 15, grown to 12 x 17, and PosY is 7 + 7 =
// 14. At 180 degrees PosX is 14 and PosY is 10.
TEST_F(TextDrawingTest, TurnedCaptionsAreCentredInTheirBox) {
  plat::TFont font;
  UseTestFont(font);
  auto probe = Canvas(4, 4);
  const plat::SIZE size = probe->Canvas()->TextExtent("WWW");  // 15 x 10
  struct Case {
    int angle;
    plat::RECT box;
    int pos_x, pos_y;
  };
  // 90 degrees: the box is h x w, the text starts at its bottom-left going
  // up; 180 degrees: w x h, starting at the far corner (w div 2 + box
  // centre, h div 2 + box centre, halves truncated).
  const Case kCases[] = {
      {90, {0, 0, size.cy, size.cx}, 0, size.cx / 2 + size.cx / 2},
      {180, {0, 0, size.cx, size.cy}, size.cx / 2 + size.cx / 2, size.cy},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.angle);
    TZLKFxCaption caption;
    caption.SetAngle(c.angle);
    // Starts empty; the measure fills in the turned box.
    plat::RECT rect{0, 0, 0, 0};
    ZLKDrawTextCalc("WWW", &caption, rect, &font, false, false, 0, 0);
    EXPECT_EQ(caption.PosX(), c.pos_x);
    EXPECT_EQ(caption.PosY(), c.pos_y);
    // The box grows by the margin like any measure.
    EXPECT_TRUE(SameRect(rect, plat::RECT{c.box.left, c.box.top, c.box.right + 2, c.box.bottom + 2}));
  }
  // Not turned: the positions are 0.
  TZLKFxCaption flat;
  // These nonzero positions show that a measure of an unturned caption resets them.
  flat.SetPosXY(4, 5);
  plat::RECT rect{0, 0, 50, 50};
  ZLKDrawTextCalc("W", &flat, rect, &font, false, false, 0, 0);
  EXPECT_EQ(flat.PosX(), 0);
  EXPECT_EQ(flat.PosY(), 0);
}

TEST_F(TextDrawingTest, NegativeTextOffsetsStaySigned) {
  // A text offset left of and above the rectangle is drawn there, not 64K
  // pixels away.
  TZLKFxCaption caption;
  caption.SetAngle(180);
  caption.SetPosXY(-3, -2);
  // The setters keep the sign.
  EXPECT_EQ(caption.PosX(), -3);
  EXPECT_EQ(caption.PosY(), -2);
  auto drawn = Canvas(30, 20);
  // From rectangle origin (10, 10), the offset (-3, -2) gives the start point (7, 8).
  ZLKDrawText(drawn->Canvas(), "WW", &caption, plat::RECT{10, 10, 30, 20}, 0);
  // Turned half round from (7, 8), the text lies up and left of its start.
  const Rows rows = Render(*drawn, {{'.', kBack}, {'#', kText}});
  // Counts black pixels in columns 0-7 and rows 0-8, the area up and left of the start point.
  int inked = 0;
  for (int y = 0; y < 9; ++y) {
    for (int x = 0; x < 8; ++x) inked += rows[y][x] == '#';
  }
  EXPECT_GT(inked, 0);
  // Columns 10-29 of rows 10-19 are the target rectangle, and none of it may be inked.
  for (int y = 10; y < 20; ++y) EXPECT_EQ(rows[y].substr(10), std::string(20, '.'));
}

TEST_F(TextDrawingTest, GlyphAndTextLayout) {
  auto canvas = Canvas(60, 40);
  const plat::SIZE text = canvas->Canvas()->TextExtent("WW");  // 10 x 10
  // An 8 x 6 solid glyph, laid out against "WW" at 10 x 10 with a gap of 2.
  auto glyph = Solid(8, 6, 0x00FF00);
  struct Case {
    const char* name;
    TZLKTextArrange arrange;
    plat::RECT text_rect;
    plat::RECT glyph_rect;
  };
  // For taRight the text spans 11..21 and the glyph is centred at top (10 - 6) / 2 = 2. For taTop
  // the glyph is at left (10 - 8) / 2 = 1 and top 12. The text rectangles sit 1 pixel right and
  // down of the glyph arithmetic.
  const int tw = text.cx, th = text.cy, gap = 2;
  // Box beside: tw + gap + 8 wide, max height; above: max width, th + gap + 6.
  const Case kCases[] = {
      {"text right of the glyph",
       taRight,
       {8 + gap + 1, 1, 8 + gap + 1 + tw, 1 + th},
       {0, (th - 6) / 2, 8, (th - 6) / 2 + 6}},
      {"text left", taLeft, {1, 1, 1 + tw, 1 + th}, {tw + gap, (th - 6) / 2, tw + gap + 8, (th - 6) / 2 + 6}},
      {"text left, glyph on top", taLeftTop, {1, 1, 1 + tw, 1 + th}, {tw + gap, 0, tw + gap + 8, 6}},
      {"text above",
       taTop,
       {(8 - tw) / 2 + 1 + (tw < 8 ? 0 : 0), 1, 0, 0},
       {(tw - 8) / 2, th + gap, (tw - 8) / 2 + 8, th + gap + 6}},
      {"text below, glyph left", taBottomLeft, {1, 6 + gap + 1, 1 + tw, 6 + gap + 1 + th}, {0, 0, 8, 6}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    TZLKGlyphTextLayout layout;
    layout.SetAlignText2Glyph(c.arrange);
    const TZLKGlyphTextRects rects =
        ZLKDrawTextAndGlyph(canvas->Canvas(), "WW", nullptr, plat::RECT{0, 0, 60, 40}, glyph.get(), nullptr, layout, 0,
                            TZLKDrawTextStyle{dtEnabled, dtCalculate});
    // For taTop the text's left edge is not compared; only its top and its width are.
    if (c.arrange != taTop) {
      EXPECT_TRUE(SameRect(rects.text, c.text_rect));
    } else {
      EXPECT_EQ(rects.text.top, 1);
      EXPECT_EQ(rects.text.right - rects.text.left, tw);
    }
    EXPECT_TRUE(SameRect(rects.glyph, c.glyph_rect));
  }
}

TEST_F(TextDrawingTest, LayoutIsAlignedAndOffsetAndDraws) {
  auto canvas = Canvas(40, 30);
  const plat::SIZE text = canvas->Canvas()->TextExtent("W");
  // Magenta, its bottom-left colour, is transparent.
  auto glyph = Paint({"gggg", "gggg", "gggg", "mggg"}, {{'g', 0x00FF00}, {'m', 0xFF00FF}});
  TZLKGlyphTextLayout layout;
  layout.SetAlignment(agBottomRight);
  layout.SetOffsetX(-1);
  layout.SetOffsetY(-2);
  layout.SetSpacing(3);
  const TZLKGlyphTextRects rects =
      ZLKDrawTextAndGlyph(canvas->Canvas(), "W", nullptr, plat::RECT{0, 0, 40, 30}, glyph.get(), nullptr, layout, 0,
                          TZLKDrawTextStyle{dtEnabled, dtRectGlyphText});
  // The box (4 + 3 + text width) sits at the bottom right, moved by (-1, -2).
  const int box_w = 4 + 3 + text.cx, box_h = std::max<int>(4, text.cy);
  const plat::RECT box{40 - box_w - 1, 30 - box_h - 2, 40 - 1, 30 - 2};
  EXPECT_EQ(rects.glyph.left, box.left);
  EXPECT_EQ(rects.text.left, box.left + 4 + 3 + 1);
  // With dtRectGlyphText the focus rectangle equals the bounds.
  EXPECT_TRUE(SameRect(rects.focus, rects.bounds));
  // The glyph is drawn (green) where it was placed, the text in black.
  const Rows rows = Render(*canvas, {{'.', kBack}, {'g', 0x00FF00}, {'#', kText}});
  EXPECT_EQ(rows[rects.glyph.top][rects.glyph.left], 'g');
  // Row 3, column 0 is the magenta pixel, left unpainted because it is transparent.
  EXPECT_EQ(rows[rects.glyph.top + 3][rects.glyph.left], '.');
  std::string text_area;
  // Gathers only the text rectangle's pixels, so ink from the glyph cannot satisfy the check.
  for (int y = rects.text.top; y < rects.text.bottom; ++y) text_area += rows[y].substr(rects.text.left, text.cx);
  EXPECT_NE(text_area.find('#'), std::string::npos);
}

TEST_F(TextDrawingTest, ButtonLayoutDrawsTheArrowBesideTheText) {
  auto canvas = Canvas(40, 20);
  const plat::SIZE text = canvas->Canvas()->TextExtent("W");
  TZLKButtonLayout layout;
  layout.SetAlignment(agTopLeft);
  layout.SetArrow(true);
  layout.SetArrowSize(3);
  layout.SetArrowIndent(2);
  const TZLKGlyphTextRects rects = ZLKDrawTextAndGlyph(canvas->Canvas(), "W", nullptr, plat::RECT{0, 0, 40, 20},
                                                       nullptr, nullptr, layout, 0, TZLKDrawTextStyle{dtEnabled});
  // Text at (1, 1); the arrow (5 wide, 3 high) 2 pixels after it,
  // vertically centred in the text's height.
  EXPECT_TRUE(SameRect(rects.text, plat::RECT{1, 1, 1 + text.cx, 1 + text.cy}));
  // With a 5-wide, 10-high "W": arrow_x = 1 + 5 + 2 = 8 and arrow_y = 1 + 7/2 = 4.
  const int arrow_x = 1 + text.cx + 2, arrow_y = 1 + (text.cy - 3) / 2;
  const Rows rows = Render(*canvas, {{'.', kBack}, {'#', kText}});
  // Arrow size 3 gives rows 5, 3 and 1 pixels wide, each centred on the first.
  EXPECT_EQ(rows[arrow_y].substr(arrow_x, 5), "#####");
  EXPECT_EQ(rows[arrow_y + 1].substr(arrow_x, 5), ".###.");
  EXPECT_EQ(rows[arrow_y + 2].substr(arrow_x, 5), "..#..");
}

}  // namespace
}  // namespace text_drawing_test_cases
}  // namespace zlk::test
