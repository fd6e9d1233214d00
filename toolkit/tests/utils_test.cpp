// The toolkit's utilities as tables: field strings, padding and trims,
// text forms, geometry with its degenerate cases, bits, the system-menu
// filter, and the window helpers on the headless screen.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "plat/clock.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/extctrls.h"
#include "plat/forms/forms.h"
#include "plat/forms/stdctrls.h"
#include "plat/forms/strings.h"
#include "plat/menu.h"
#include "plat/user.h"
#include "toolkit_fixture.h"
#include "zlk/application.h"
#include "zlk/font_metrics.h"
#include "zlk/geometry.h"
#include "zlk/paths.h"
#include "zlk/string_utils.h"
#include "zlk/text_forms.h"
#include "zlk/window_utils.h"

namespace zlk {
namespace {

std::vector<std::string> Lines(const plat::TStrings& strings) {
  std::vector<std::string> lines;
  for (int i = 0; i < strings.Count(); ++i) lines.push_back(strings[i]);
  return lines;
}

bool SameRect(const plat::RECT& a, const plat::RECT& b) {
  return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// Fields are numbered from 0. An index past the last field, a negative index and empty text all
// give an empty string. In "a,b,,d", field 2 is the empty text between the two adjacent commas.
TEST(FieldStrings, ReadFieldsByNumber) {
  struct Case {
    const char* text;
    int n;
    const char* field;
  };
  const Case kCases[] = {
      {"a,b,,d", 0, "a"}, {"a,b,,d", 1, "b"}, {"a,b,,d", 2, ""}, {"a,b,,d", 3, "d"}, {"a,b,,d", 4, ""}, {"", 0, ""},
      {"abc", 0, "abc"},  {"abc", 1, ""},     {"a,", 1, ""},     {",x", 1, "x"},     {"a,b", -1, ""},
  };
  for (const Case& c : kCases) {
    // One test checks many rows, so the trace tags any failure with the text and the field number
    // being read.
    SCOPED_TRACE(testing::Message() << c.text << " #" << c.n);
    EXPECT_EQ(ZLKGetCodedString(c.text, ',', c.n), c.field);
  }
  // Empty text has no fields, but "a," has two, because a delimiter at the end still opens an
  // empty last field.
  EXPECT_EQ(ZLKGetCodedCount("", ','), 0);
  EXPECT_EQ(ZLKGetCodedCount("abc", ','), 1);
  EXPECT_EQ(ZLKGetCodedCount("a,b,,d", ','), 4);
  EXPECT_EQ(ZLKGetCodedCount("a,", ','), 2);
  EXPECT_EQ(ZLKGetCodedInt("7;;-3", ';', 2), -3);
  EXPECT_EQ(ZLKGetCodedInt("7;;-3", ';', 1), -1);  // empty field
  // A field that is not a number raises EConvertError, while an empty field quietly gives -1.
  EXPECT_THROW(ZLKGetCodedInt("7;x", ';', 1), plat::EConvertError);
  // Joining keeps empty entries, so "a", "" and "c" give two bars next to each other. This is the
  // reverse of reading with ZLKGetCodedString.
  EXPECT_EQ(ZLKCodeString({"a", "", "c"}, '|'), "a||c");
  EXPECT_EQ(ZLKCodeInt({1, -2, 30}, ','), "1,-2,30");
}

// Setting a field past the end first pads with empty fields. For "a", field 3 becomes "a,,,x":
// fields 1 and 2 are added empty before x. Setting the last field to "" keeps its delimiter.
TEST(FieldStrings, SetFieldAppendsMissingDelimiters) {
  struct Case {
    const char* text;
    int n;
    const char* value;
    const char* result;
  };
  const Case kCases[] = {
      {"a", 3, "x", "a,,,x"},   {"a,b,c", 1, "XY", "a,XY,c"}, {"", 0, "x", "x"},
      {"a,b", 2, "c", "a,b,c"}, {"a,b,c", 2, "", "a,b,"},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    std::string text = c.text;
    ZLKSetCodedString(text, c.value, ',', c.n);
    EXPECT_EQ(text, c.result);
  }
  plat::TStringList list;
  // Parsing keeps the empty middle field as its own list entry.
  ZLKParseToStrList("a,,b", ',', list);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"a", "", "b"}));
  // Parsing empty text leaves the list with no entries, not one empty entry, and it drops the
  // three entries from the previous parse.
  ZLKParseToStrList("", ',', list);
  EXPECT_EQ(list.Count(), 0);
}

// The widths given to the padding routines are minimums. "abcd" is already longer than 2 and comes
// back unchanged, and a negative fill count gives an empty string.
TEST(StringRoutines, PaddingTrimsAndSlashes) {
  struct Case {
    std::string got;
    std::string expected;
  };
  // The text is longer than 255 characters so the ZLKGetSecondString row can show the value is
  // returned whole.
  const std::string long_text(300, 'q');
  const Case kCases[] = {
      {ZLKAddCharL("7", 3, '*'), "**7"},
      {ZLKAddCharR("7", 3, '*'), "7**"},
      {ZLKAddZeroL("42", 5), "00042"},
      {ZLKAddZeroR("42", 4), "4200"},
      {ZLKAddSpaceL("abcd", 2), "abcd"},
      {ZLKAddSpaceR("日本", 4), "日本  "},  // widths count characters
      {ZLKFillString(3, '-'), "---"},
      {ZLKSpace(0), ""},
      {ZLKFillString(-2, 'x'), ""},
      {ZLKTrim("\t a b \r\n"), "a b"},
      {ZLKTrimL("  a "), "a "},
      {ZLKTrimR("  a "), "  a"},
      {ZLKGetFirstString("key=value=x", '='), "key"},
      {ZLKGetSecondString("key=value=x", '='), "value=x"},
      {ZLKGetSecondString("novalue", '='), "novalue"},
      {ZLKGetSecondString("k=" + long_text, '='), long_text},  // no 255-character cut
      {ZLKReplaceChar("a.b.c", '.', '/'), "a/b/c"},
      {ZLKSlashAdd("/tmp"), "/tmp/"},
      {ZLKSlashAdd("/tmp/"), "/tmp/"},
      {ZLKSlashAdd(""), "/"},
      {ZLKSlashAdd("  "), "  /"},
      {ZLKSlashRemove("/tmp/"), "/tmp"},
      {ZLKSlashRemove("/tmp"), "/tmp"},
      {ZLKSlashRemove(""), ""},
  };
  // The rows have no names, so the index identifies a failing row.
  for (size_t i = 0; i < std::size(kCases); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(kCases[i].got, kCases[i].expected);
  }
  // ZLKCount counts delimiters rather than fields. "a,b,,c" has three commas and gives 3, where
  // ZLKGetCodedCount would give 4.
  EXPECT_EQ(ZLKCount("a,b,,c", ','), 3);
  // Positions are 1-based. The last '/' in "a/b/c" is the fourth character, and 0 means the
  // character is absent.
  EXPECT_EQ(ZLKBackPos('/', "a/b/c"), 4);
  EXPECT_EQ(ZLKBackPos('/', "abc"), 0);
  // Only spaces count as blank: a tab makes the text non-empty.
  EXPECT_TRUE(ZLKEmpty(""));
  EXPECT_TRUE(ZLKEmpty("   "));
  EXPECT_FALSE(ZLKEmpty(" \t"));
}

// The result is the 1-based byte position of the first digit, or 0 if there is none. In "Ä0" the
// letter takes two bytes in UTF-8, so the digit is at byte 3.
TEST(StringRoutines, ScanToNumberStepsOverMultiByteCharacters) {
  EXPECT_EQ(ZLKScanToNumber("abc12"), 4);
  EXPECT_EQ(ZLKScanToNumber("ページ3"), 10);  // three 3-byte characters before the digit
  EXPECT_EQ(ZLKScanToNumber("Ä0"), 3);
  EXPECT_EQ(ZLKScanToNumber("none"), 0);
  EXPECT_EQ(ZLKScanToNumber(""), 0);
}

// The list is cleared first, so "stale" disappears. Divisors are then added in ascending order as
// text, and 0 leaves the list empty.
TEST(StringRoutines, DividersOfANumber) {
  plat::TStringList list;
  list.Add("stale");
  ZLKGetDivider(list, 12);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"1", "2", "3", "4", "6", "12"}));
  ZLKGetDivider(list, 16);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"1", "2", "4", "8", "16"}));
  ZLKGetDivider(list, 1);
  EXPECT_EQ(Lines(list), (std::vector<std::string>{"1"}));
  ZLKGetDivider(list, 0);
  EXPECT_EQ(list.Count(), 0);
}

TEST(TextForms, RectanglesAndPoints) {
  EXPECT_EQ(ZLKRectToString(plat::RECT{1, 2, 3, 4}), "1,2,3,4");
  // lenient is what ZLKStringToRect returns. A wrong field count gives an all-zero rectangle, but
  // a bad single field only zeroes that edge, as in "1,x,3,4". Strict parsing succeeds only with
  // exactly four integers, and blanks around them are allowed.
  struct RectCase {
    const char* text;
    plat::RECT lenient;
    bool is_strict_ok;
  };
  const RectCase kRects[] = {
      {"1,2,3,4", {1, 2, 3, 4}, true},  {"1,2,3", {0, 0, 0, 0}, false},       {"1,2,3,4,5", {0, 0, 0, 0}, false},
      {"1,x,3,4", {1, 0, 3, 4}, false}, {" -5, 6 ,7,8", {-5, 6, 7, 8}, true}, {"", {0, 0, 0, 0}, false},
  };
  for (const RectCase& c : kRects) {
    SCOPED_TRACE(c.text);
    EXPECT_TRUE(SameRect(ZLKStringToRect(c.text), c.lenient));
    // strict starts as all 9s, so a failed try can be seen leaving its output untouched.
    plat::RECT strict{9, 9, 9, 9};
    EXPECT_EQ(ZLKTryStringToRect(c.text, strict), c.is_strict_ok);
    if (!c.is_strict_ok) {
      EXPECT_TRUE(SameRect(strict, plat::RECT{9, 9, 9, 9}));
    }
  }
  // Parsing accepts the point with or without brackets. A missing field zeroes the whole point,
  // while a non-numeric field zeroes only that coordinate.
  EXPECT_EQ(ZLKPointToString(plat::POINT{-3, 12}), "[-3,12]");
  struct PointCase {
    const char* text;
    plat::POINT expected;
  };
  const PointCase kPoints[] = {{"[-3,12]", {-3, 12}}, {"5,6", {5, 6}}, {"[7]", {0, 0}},
                               {",5", {0, 0}},        {"5,", {0, 0}},  {"[a,4]", {0, 4}}};
  for (const PointCase& c : kPoints) {
    SCOPED_TRACE(c.text);
    const plat::POINT p = ZLKStringToPoint(c.text);
    EXPECT_EQ(p.x, c.expected.x);
    EXPECT_EQ(p.y, c.expected.y);
  }
  // ZLKDelimiter is global and used by both directions of the text forms. It is set back to ',' at
  // the end because the rows above and other tests expect commas. A failing EXPECT does not stop
  // the test, so the reset still runs.
  ZLKDelimiter = ';';
  EXPECT_EQ(ZLKRectToString(plat::RECT{1, 2, 3, 4}), "1;2;3;4");
  EXPECT_EQ(ZLKStringToPoint("[1;2]").y, 2);
  ZLKDelimiter = ',';
}

class FontFormTest : public test::ToolkitTest {};

TEST_F(FontFormTest, FontsToTextAndBack) {
  plat::TFont font;
  font.SetName("Arial");
  font.SetSize(10);
  font.SetColor(plat::clBlack);
  font.SetStyle({plat::fsBold});
  // The fields are name, size, colour name, then four flags for bold, italic, underline and
  // strikeout in that order.
  EXPECT_EQ(ZLKFontToString(font), "Arial,10,clBlack,1,0,0,0");
  struct Case {
    const char* text;
    bool is_applied;
    const char* name;
    int size;
    plat::TColor color;
    plat::TFontStyles style;
  };
  // Rows: a colour written as a $ hex value; a size that is not a number, which keeps the earlier
  // size; an unknown colour, which becomes clWindowText, with a non-numeric flag counted as off;
  // and too few fields, which is refused and changes nothing.
  const Case kCases[] = {
      {"Courier,12,$00FF8000,0,1,1,1",
       true,
       "Courier",
       12,
       0x00FF8000,
       {plat::fsItalic, plat::fsUnderline, plat::fsStrikeOut}},
      {"Courier,big,clRed,1,0,0,0", true, "Courier", 10, plat::clRed, {plat::fsBold}},
      {"Courier,9,notacolour,x,1,0,0", true, "Courier", 9, plat::clWindowText, {plat::fsItalic}},
      {"Courier,9,clRed", false, "Arial", 10, plat::clBlack, {plat::fsBold}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.text);
    plat::TFont read;
    // Each read starts from a copy of the written font, so any field that is not applied shows the
    // earlier value.
    read.Assign(&font);
    EXPECT_EQ(ZLKStringToFont(c.text, read), c.is_applied);
    EXPECT_EQ(read.Name(), c.name);
    EXPECT_EQ(read.Size(), c.size);
    EXPECT_EQ(read.Color(), c.color);
    EXPECT_EQ(read.Style(), c.style);
  }
}

TEST_F(FontFormTest, FontMetrics) {
  plat::TFont true_type;
  true_type.SetName("PlatTest");
  plat::TFont raster;
  raster.SetName("PlatTest Raster");
  EXPECT_TRUE(ZLKIsTrueTypeFont(true_type));
  EXPECT_FALSE(ZLKIsTrueTypeFont(raster));
  const int height = ZLKGetFontHeight(true_type);
  EXPECT_GT(height, 0);
  TZLK3DTextStyle caption;
  caption.style = 4;  // light and shadow
  caption.light_depth = 2;
  caption.shadow_depth = 3;
  // With style 4 the height grows by light_depth plus shadow_depth, 2 + 3 = 5. With no style the
  // height is unchanged and the width is 0.
  EXPECT_EQ(ZLKGet3DTextHeight(&caption, true_type), height + 5);
  EXPECT_EQ(ZLKGet3DTextHeight(nullptr, true_type), height);
  EXPECT_EQ(ZLKGet3DTextWidth("abc", nullptr, true_type), 0);
  caption.style = 7;
  const int plain = ZLKGet3DTextWidth("abc", &caption, true_type) - 3;
  caption.tracing = 2;
  // Tracing 2 over the three characters of "abc" adds 3 × 2 = 6 to the width.
  EXPECT_EQ(ZLKGet3DTextWidth("abc", &caption, true_type) - 3, plain + 3 * 2);  // spacing after each character
  // The style-to-depth table uses light 2, shadow 3 and tracing 2. Depth 5 is light plus shadow,
  // depth 3 equals the shadow alone, and styles 8 and 10 give 0 like style 0.
  const struct {
    int style;
    int depth;
  } kDepths[] = {{0, 0}, {1, 2}, {2, 2}, {3, 5}, {6, 5}, {7, 3}, {8, 0}, {10, 0}};
  for (const auto& d : kDepths) {
    caption.style = d.style;
    EXPECT_EQ(ZLK3DTextDepth(caption), d.depth) << d.style;
  }
}

TEST(Geometry, RectanglesWithTheirEmptyCases) {
  // ZLKExpandRect moves every side out by 2. ZLKAdjustRect moves only the right and bottom edges,
  // and ZLKAdjustRectExt adds its four values to left, top, right and bottom in that order.
  EXPECT_TRUE(SameRect(ZLKExpandRect(plat::RECT{10, 10, 20, 20}, 2), plat::RECT{8, 8, 22, 22}));
  EXPECT_TRUE(SameRect(ZLKAdjustRect(plat::RECT{0, 0, 5, 5}, 2, -1), plat::RECT{0, 0, 7, 4}));
  EXPECT_TRUE(SameRect(ZLKAdjustRectExt(plat::RECT{0, 0, 5, 5}, 1, 2, 3, 4), plat::RECT{1, 2, 8, 9}));
  struct AffineCase {
    plat::RECT source;
    plat::RECT target;
    plat::RECT expected;
  };
  // The source is scaled to fit the target while keeping its aspect ratio, anchored at the
  // target's top-left. In the first row, 100×50 into 50×50 scales by 0.5 to 50×25 at (10,10). In
  // the second, the height of 100 limits the scale to 1.
  const AffineCase kAffine[] = {
      {{0, 0, 100, 50}, {10, 10, 60, 60}, {10, 10, 60, 35}},  // width decides
      {{0, 0, 50, 100}, {0, 0, 200, 100}, {0, 0, 50, 100}},   // height decides
      {{0, 0, 0, 50}, {0, 0, 10, 10}, {0, 0, 0, 50}},         // empty source: as it is
      {{5, 5, 25, 5}, {0, 0, 10, 10}, {5, 5, 25, 5}},
      {{0, 0, 10, 10}, {3, 4, 3, 4}, {3, 4, 3, 4}},  // empty target: size 0
  };
  for (const AffineCase& c : kAffine) EXPECT_TRUE(SameRect(ZLKAffineRect(c.source, c.target), c.expected));
  // Width is right minus left (7 - 2 = 5), and height is bottom minus top (11 - 3 = 8).
  const plat::SIZE size = ZLKGetRectWH(plat::RECT{2, 3, 7, 11});
  EXPECT_EQ(size.cx, 5);
  EXPECT_EQ(size.cy, 8);
  // Shared edges count as inside, but a right edge at 6 passes the outer edge at 5.
  EXPECT_TRUE(ZLKRectinRect(plat::RECT{1, 1, 5, 5}, plat::RECT{0, 0, 5, 5}));
  EXPECT_FALSE(ZLKRectinRect(plat::RECT{1, 1, 6, 5}, plat::RECT{0, 0, 5, 5}));

  // At 0° the rectangle comes back with its offset. At other angles the result is the rotated
  // bounding box placed at the origin: 90° swaps 100×50 to 50×100, and 45° gives (100 + 50) / √2 ≈
  // 106 on both sides.
  EXPECT_TRUE(SameRect(ZLKCalcRotRect(plat::RECT{5, 5, 105, 55}, 0), plat::RECT{5, 5, 105, 55}));
  EXPECT_TRUE(SameRect(ZLKCalcRotRect(plat::RECT{5, 5, 105, 55}, 90), plat::RECT{0, 0, 50, 100}));
  EXPECT_TRUE(SameRect(ZLKCalcRotRect(plat::RECT{0, 0, 100, 50}, 45), plat::RECT{0, 0, 106, 106}));  // 150 / sqrt 2
  EXPECT_TRUE(SameRect(ZLKCalcRotRect(plat::RECT{0, 0, 100, 50}, 180), plat::RECT{0, 0, 100, 50}));
}

TEST(Geometry, RotatedTextStartsInsideItsBox) {
  // Text w x h turned counter-clockwise about its top-left corner: the
  // start's offset inside the bounding box, quadrant by quadrant.
  struct Case {
    double angle;
    int x;
    int y;
  };
  // At 90° the text runs upward, so its start sits the full width of 100 down the box. At 30° it
  // rises 100 × sin 30° = 50.
  const Case kCases[] = {{0, 0, 0}, {90, 0, 100}, {180, 100, 20}, {270, 20, 0}, {30, 0, 50}};
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.angle);
    EXPECT_EQ(ZLKRotatedXPos(c.angle, 100, 20), c.x);
    EXPECT_EQ(ZLKRotatedYPos(c.angle, 100, 20), c.y);
  }
}

TEST(Geometry, PointsNumbersAndBits) {
  // The midpoint is the sum divided by the count. For x, (0 + 10 + 5) / 3 = 5; an empty array
  // gives (0,0).
  const plat::POINT points[] = {{0, 0}, {10, 4}, {5, -7}};
  const plat::POINT mid = ZLKMidpoint(points);
  EXPECT_EQ(mid.x, 5);
  EXPECT_EQ(mid.y, -1);  // integer division truncates towards zero
  const plat::POINT none = ZLKMidpoint({});
  EXPECT_EQ(none.x, 0);
  EXPECT_EQ(none.y, 0);
  plat::POINT moved[] = {{1, 1}, {2, 2}};
  // Every point is shifted by (3,-1), so {2,2} becomes {5,1}. ZLKNullPoints then zeroes all of
  // them.
  ZLKOffsetPoints(moved, 3, -1);
  EXPECT_EQ(moved[1].x, 5);
  EXPECT_EQ(moved[1].y, 1);
  ZLKNullPoints(moved);
  EXPECT_EQ(moved[0].x, 0);

  const int numbers[] = {3, -9, 12, 0};
  EXPECT_EQ(ZLKMax(numbers), 12);
  EXPECT_EQ(ZLKMin(numbers), -9);
  const double reals[] = {0.5, -2.25};
  EXPECT_EQ(ZLKMaxR(reals), 0.5);
  EXPECT_EQ(ZLKMinR(reals), -2.25);
  // Both the integer and the real forms raise EListError on an empty array rather than returning a
  // value.
  EXPECT_THROW(ZLKMax({}), plat::EListError);
  EXPECT_THROW(ZLKMinR({}), plat::EListError);
  // The mean truncates towards zero: (3 + 4) / 2 = 3 and (-3 - 4) / 2 = -3. The INT32_MAX row
  // shows the sum does not overflow.
  EXPECT_EQ(ZLKMidI(3, 4), 3);
  EXPECT_EQ(ZLKMidI(-3, -4), -3);
  EXPECT_EQ(ZLKMidI(INT32_MAX, INT32_MAX), INT32_MAX);
  int a = 1;
  int b = 2;
  ZLKSwapInt(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(ZLKExp(2, 10), 1024);
  EXPECT_EQ(ZLKExp(3, 0), 1);

  // For each bit 0..7, setting turns on exactly that bit and clearing brings the byte back to 0.
  for (int bit = 0; bit < 8; ++bit) {
    uint8_t byte = 0;
    ZLKSetBit(byte, bit, true);
    EXPECT_EQ(byte, 1u << bit);
    EXPECT_TRUE(ZLKGetBit(byte, bit));
    ZLKSetBit(byte, bit, false);
    EXPECT_EQ(byte, 0);
  }
  uint8_t byte = 0x80;
  // Bit numbers outside 0..7 are ignored, and so is an upper limit of 9. ZLKSetBitUpTo(byte, 2)
  // then sets bits 0 to 2: 0x80 | 0x07 = 0x87.
  ZLKSetBit(byte, 8, true);
  ZLKSetBit(byte, -1, true);
  ZLKSetBitUpTo(byte, 9);
  EXPECT_EQ(byte, 0x80);
  EXPECT_FALSE(ZLKGetBit(0xFF, 8));
  ZLKSetBitUpTo(byte, 2);
  EXPECT_EQ(byte, 0x87);
}

TEST(SystemMenu, DeletionsByPosition) {
  struct Case {
    const char* name;
    TZLKSysMenuEntries entries;
    bool is_application;
    bool is_new_style;
    // Positions are listed in descending order, so deleting them one after another by position
    // never shifts an entry still waiting to be deleted. The old style and the application menu
    // have different layouts, so the same entries map to different positions.
    std::vector<int> positions;
  };
  const TZLKSysMenuEntries all{smRestore, smMove, smSize, smMinimize, smMaximize, smClose, smSwitch};
  const Case kCases[] = {
      {"form keeps all", all, false, true, {}},
      {"form close only", {smClose}, false, true, {5, 4, 3, 2, 1, 0}},
      {"form without close", all - TZLKSysMenuEntries{smClose}, false, true, {6, 5}},
      {"form old style without switch", all - TZLKSysMenuEntries{smSwitch}, false, false, {8, 7}},
      {"form nothing", {}, false, true, {6, 5, 4, 3, 2, 1, 0}},
      {"application new style nothing", {}, true, true, {3, 2, 1, 0}},
      {"application old style nothing", {}, true, false, {6, 5, 4, 3, 2, 1, 0}},
      {"application close only", {smClose}, true, true, {2, 1, 0}},
      {"application old close only", {smClose}, true, false, {6, 5, 3, 2, 1, 0}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ZLKSystemMenuDeletions(c.entries, c.is_application, c.is_new_style), c.positions);
  }
}

class WindowUtilsTest : public test::ToolkitTest {};

TEST_F(WindowUtilsTest, FormSystemMenuKeepsTheChosenEntries) {
  plat::TForm form(nullptr);
  // Only Move and Close are kept. The remaining IDs are then read back by position, and a
  // separator reads as 0.
  ZLKCheckFormSysMenu(form, {smMove, smClose});
  plat::HMENU menu = plat::GetSystemMenu(form.Handle(), FALSE);
  std::vector<plat::UINT> ids;
  for (int i = 0; i < plat::GetMenuItemCount(menu); ++i) ids.push_back(plat::GetMenuItemID(menu, i));
  EXPECT_EQ(ids, (std::vector<plat::UINT>{plat::SC_MOVE, 0, plat::SC_CLOSE}));  // the separator stays with Close
}

TEST_F(WindowUtilsTest, CentringKeepsWindowsOnTheScreen) {
  // Centring the 300×200 child over the parent would put it at 600,450. Screen clamping moves it
  // to 800 - 300 = 500 and 600 - 200 = 400. ZLKCenterForm then centres it on the whole screen.
  plat::test::SetScreenSize(800, 600);
  plat::TForm parent(nullptr);
  parent.SetBounds(700, 500, 100, 100);
  plat::TForm child(nullptr);
  child.SetBounds(0, 0, 300, 200);
  EXPECT_EQ(ZLKCenterChild(parent, child, false), plat::mrNone);
  EXPECT_EQ(child.Left(), 500);  // 600 would leave the screen
  EXPECT_EQ(child.Top(), 400);
  ZLKCenterForm(child);
  EXPECT_EQ(child.Left(), 250);
  EXPECT_EQ(child.Top(), 200);

  plat::HWND window = child.Handle();
  // An argument of 0 centres the window vertically. An argument of 2 places it a quarter of the
  // free height down, and a negative value is refused, leaving the window where it was.
  EXPECT_TRUE(ZLKCenterWindow(window, 0));
  plat::RECT bounds{};
  plat::GetWindowRect(window, &bounds);
  EXPECT_EQ(bounds.left, 250);
  EXPECT_EQ(bounds.top, 200);  // (600 - 200) / 2
  EXPECT_TRUE(ZLKCenterWindow(window, 2));
  plat::GetWindowRect(window, &bounds);
  EXPECT_EQ(bounds.top, 100);  // (600 - 200) / 4
  EXPECT_FALSE(ZLKCenterWindow(window, -2));
  plat::GetWindowRect(window, &bounds);
  EXPECT_EQ(bounds.top, 100);
  // The screen size is put back so later tests see the same screen.
  plat::test::SetScreenSize(1024, 768);
}

TEST_F(WindowUtilsTest, ParentChainsAndModalForms) {
  plat::TForm form(nullptr);
  auto* panel = new plat::TPanel(&form);
  panel->SetParent(&form);
  auto* button = new plat::TButton(&form);
  button->SetParent(panel);
  // ZLKIsChild follows the parent chain: button, then panel, then form. A control counts as its
  // own child, a parent is not a child of its child, and nullptr gives false.
  EXPECT_TRUE(ZLKIsChild(button, &form));
  EXPECT_TRUE(ZLKIsChild(button, button));
  EXPECT_FALSE(ZLKIsChild(panel, button));
  EXPECT_FALSE(ZLKIsChild(nullptr, &form));

  plat::TCustomForm* shown = nullptr;
  // The factory sets shown before the modal loop idles. The idle step then sets the modal result,
  // which ends the loop, and ZLKShowModal returns that result.
  plat::test::SetIdleScript({[&] { shown->SetModalResult(plat::mrAbort); }});
  const int result = ZLKShowModal(
      [&](plat::TComponent* owner) -> plat::TCustomForm* { return shown = new plat::TForm(owner); }, nullptr);
  EXPECT_EQ(result, plat::mrAbort);
}

TEST_F(WindowUtilsTest, ExplodeAnimationsTakeTheirTimeAndLeaveNothing) {
  plat::TForm form(nullptr);
  form.SetBounds(100, 100, 200, 100);
  // The GUI clock adds up sleep time, so the animation's pauses are measured without real waiting.
  const uint64_t slept = plat::test::GuiClock().slept_ms();
  ZLKExplodeForm(form, plat::POINT{0, 0}, 2);  // fewer than 4 steps: 40
  EXPECT_EQ(plat::test::GuiClock().slept_ms() - slept, 40u * 3);
  ZLKExplodeForm2(form);
  // ZLKExplodeForm2 sleeps twice as long as the first call, bringing the total since the start to
  // 360 ms.
  EXPECT_EQ(plat::test::GuiClock().slept_ms() - slept, 40u * 3 * 3);
}

TEST_F(WindowUtilsTest, DelayAndWaitRunOnTheProcessClock) {
  const uint64_t before = plat::GetTickCount64();
  ZLKDelay(250);
  EXPECT_GE(plat::GetTickCount64() - before, 250u);
  // The wait handles messages: an application timer fires meanwhile.
  int fired = 0;
  // ZLKWait handles messages while it waits, so a 50 ms timer fires at least three times in 200
  // ms.
  const uint16_t ident = ZLKApplication->AddTimer(50, [&](plat::TObject*) { ++fired; });
  const uint64_t wait_start = plat::GetTickCount64();
  ZLKWait(200);
  EXPECT_GE(plat::GetTickCount64() - wait_start, 200u);
  EXPECT_GE(fired, 3);
  ZLKApplication->RemoveTimer(ident);
  // After Terminate, ZLKWait returns long before its 10000 ms.
  plat::Application->Terminate();
  const uint64_t cut_start = plat::GetTickCount64();
  ZLKWait(10000);
  EXPECT_LT(plat::GetTickCount64() - cut_start, 10000u);
}

}  // namespace
}  // namespace zlk
