// The class library's graphics: colour names, change notifications of the
// graphic objects, the canvas's copies, and TBitmap's BMP streams read by
// ImageMagick, its scan lines and its refusals of bad streams and sizes.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "plat/font_engine.h"
#include "plat/forms/bitmap.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/graphics.h"
#include "plat/forms/picture.h"
#include "plat/gdi.h"
#include "plat/gdi_surface.h"
#include "plat/resources.h"
#include "plat/testing/pixels.h"
#include "plat/user.h"

namespace plat {
namespace {

// Every test starts with the builtin font engine and must end with no live drawing objects, so a
// test that leaks a font, pen, brush, bitmap or icon handle fails in TearDown even when its own
// checks pass.
class GraphicsTest : public ::testing::Test {
 protected:
  // Text measuring and font handles depend on the engine; widths such as 24 for "ABC" at height 16
  // come from these builtin fonts.
  void SetUp() override { SetFontEngine(&BuiltinFonts()); }
  // Runs after the test body's locals are destroyed, so every graphic made inside a test must have
  // released its handles by then.
  void TearDown() override { EXPECT_EQ(gdi::LiveObjectCount(), 0u) << "drawing objects left alive"; }
};

// Known colours print by name and others as '$' with eight hex digits; parsing ignores case, takes
// alias names, hex and decimal, and throws EConvertError for an unknown name.
TEST_F(GraphicsTest, ColourNamesAndValues) {
  EXPECT_EQ(ColorToString(clRed), "clRed");
  EXPECT_EQ(ColorToString(clBtnFace), "clBtnFace");
  EXPECT_EQ(ColorToString(0x123456), "$00123456");
  EXPECT_EQ(ColorToString(clNone), "clNone");
  EXPECT_EQ(StringToColor("CLBLUE"), clBlue);
  EXPECT_EQ(StringToColor("clLtGray"), clSilver);
  EXPECT_EQ(StringToColor("$00FF0000"), clBlue);
  // Decimal 255 is red and "$00FF0000" is blue, so the low byte of a TColor holds red and the
  // third byte blue.
  EXPECT_EQ(StringToColor("255"), clRed);
  EXPECT_THROW(StringToColor("clNothing"), EConvertError);
  // A plain RGB colour passes through ColorToRGB unchanged, while a system colour is resolved
  // through GetSysColor.
  EXPECT_EQ(ColorToRGB(clWhite), clWhite);
  EXPECT_EQ(ColorToRGB(clBtnFace), static_cast<TColor>(GetSysColor(15)));
  EXPECT_EQ(static_cast<uint32_t>(clScrollBar), 0x80000000u);
}

// Each setter fires OnChange once when its value changes and not at all when it gets the value it
// already has; the "same style" step shows that sets compare regardless of the order their members
// are given in.
TEST_F(GraphicsTest, OnChangeFiresOncePerChange) {
  TFont font;
  TPen pen;
  TBrush brush;
  int changes = 0;
  // A single counter serves all three objects; it is reset before each step so that every step's
  // count stands alone.
  const auto count = [&changes](TObject*) { ++changes; };
  font.OnChange = pen.OnChange = brush.OnChange = count;
  struct Step {
    const char* name;
    std::function<void()> action;
    int expected;
  };
  const Step steps[] = {
      {"font size", [&] { font.SetSize(12); }, 1},
      {"same size", [&] { font.SetSize(12); }, 0},
      {"font name", [&] { font.SetName("ＭＳ Ｐゴシック"); }, 1},
      {"font style", [&] { font.SetStyle({fsBold, fsUnderline}); }, 1},
      {"same style", [&] { font.SetStyle({fsUnderline, fsBold}); }, 0},
      {"font colour", [&] { font.SetColor(clRed); }, 1},
      {"pen width", [&] { pen.SetWidth(3); }, 1},
      {"pen style", [&] { pen.SetStyle(psDot); }, 1},
      {"same pen style", [&] { pen.SetStyle(psDot); }, 0},
      {"brush colour", [&] { brush.SetColor(clBlue); }, 1},
      {"brush style", [&] { brush.SetStyle(bsCross); }, 1},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    changes = 0;
    step.action();
    EXPECT_EQ(changes, step.expected);
  }
  // 12 points at 96 pixels per inch is 12 * 96 / 72 = 16 pixels, stored negative, while Size still
  // reads back 12.
  EXPECT_EQ(font.Height(), -16);  // 12 points at 96 pixels per inch
  EXPECT_EQ(font.Size(), 12);
  LOGFONT logfont;
  // GetObject returns 0 on failure, so the LOGFONT is only read once filled; the handle must
  // reflect the bold style and the full-width face name set above.
  ASSERT_NE(GetObject(font.Handle(), sizeof logfont, &logfont), 0);
  EXPECT_EQ(logfont.lfWeight, FW_BOLD);
  EXPECT_EQ(logfont.lfFaceName, "ＭＳ Ｐゴシック");
}

// A bitmap of `format` whose pixel (x, y) gets colour `colours[(x + 2y) % n]`.
void Paint(TBitmap& bitmap, const std::vector<TColor>& colours) {
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) {
      // Example: with 8 colours, pixel (3, 2) gets colours[(3 + 4) % 8] = colours[7]; the 2y term
      // shifts each row by two, so neighbouring rows differ.
      bitmap.Canvas()->SetPixel(x, y, colours[static_cast<size_t>(x + 2 * y) % colours.size()]);
    }
  }
}

// TMPDIR when set, otherwise /tmp; the folder is not checked for existence.
std::string TempPath(const char* name) {
  const char* folder = std::getenv("TMPDIR");
  return std::string(folder != nullptr ? folder : "/tmp") + "/" + name;
}

// For each depth the saved file is decoded by ImageMagick and compared with the pixels the canvas
// reads back, not the colours requested, since low depths may map colours into a palette; the same
// file is then reloaded, which must keep the depth and every pixel.
TEST_F(GraphicsTest, SavedBitmapsAreReadByImageMagickToTheSamePixels) {
  const std::vector<TColor> colours = {clBlack, clWhite, clRed, clNavy, clLime, clYellow, clTeal, clSilver};
  // 16 bits are written with 5-6-5 bit fields, 32 bits plain.
  for (TPixelFormat format : {pf1bit, pf4bit, pf8bit, pf16bit, pf24bit, pf32bit}) {
    SCOPED_TRACE(static_cast<int>(format));
    TBitmap bitmap;
    bitmap.SetPixelFormat(format);
    bitmap.SetSize(13, 5);
    // At 1 bit only black and white are painted, in the pattern black, white, white, so every
    // value is exactly representable.
    Paint(bitmap, format == pf1bit ? std::vector<TColor>{clBlack, clWhite, clWhite} : colours);
    const std::string path = TempPath("saved.bmp");
    bitmap.SaveToFile(path);
    // The expected image is filled row by row, top to bottom, in the order DecodeWithImageMagick's
    // pixels are compared.
    plat::test::Image painted{13, 5, {}};
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 13; ++x) painted.pixels.push_back(plat::test::ImagePixel(bitmap.Canvas()->Pixel(x, y)));
    }
    EXPECT_TRUE(plat::test::SameImage(plat::test::DecodeWithImageMagick(path), painted, "saved_bitmap"));
    // And read back by us at the same depth.
    TBitmap loaded;
    loaded.LoadFromFile(path);
    EXPECT_EQ(loaded.PixelFormat(), format);
    for (int y = 0; y < 5; ++y) {
      for (int x = 0; x < 13; ++x) EXPECT_EQ(loaded.Canvas()->Pixels(x, y), bitmap.Canvas()->Pixels(x, y));
    }
    // The same path is reused by every format, so each iteration removes its file.
    std::remove(path.c_str());
  }
}

// A 24-bit BMP file of 2 x 2 pixels, top row blue then green, bottom row red then white.
std::vector<uint8_t> TinyBmp(bool is_top_down) {
  std::vector<uint8_t> bytes = {'B', 'M', 70, 0, 0, 0, 0, 0, 0, 0, 54, 0, 0, 0,  // file header
                                40, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0, 1, 0, 24, 0, 0, 0, 0, 0, 16, 0, 0, 0,
                                0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
  const uint8_t top[8] = {255, 0, 0, 0, 255, 0, 0, 0};      // B,G,R: blue, green, padding
  const uint8_t bottom[8] = {0, 0, 255, 255, 255, 255, 0, 0};  // red, white, padding
  // Both layouts describe one image: a top-down file stores the top row first under a negative
  // height, a bottom-up file stores the bottom row first.
  if (is_top_down) {
    bytes[22] = 0xFE, bytes[23] = bytes[24] = bytes[25] = 0xFF;  // height -2
    bytes.insert(bytes.end(), top, top + 8);
    bytes.insert(bytes.end(), bottom, bottom + 8);
  } else {
    bytes.insert(bytes.end(), bottom, bottom + 8);
    bytes.insert(bytes.end(), top, top + 8);
  }
  return bytes;
}

// ScanLine(0) must be the top row whichever order the file stores rows in, with bytes in B,G,R
// order; rows 2 and -1 fall outside the two-row image and throw.
TEST_F(GraphicsTest, ScanLineZeroIsTheTopRowInBgrOrder) {
  for (bool is_top_down : {false, true}) {
    SCOPED_TRACE(is_top_down);
    const std::vector<uint8_t> file = TinyBmp(is_top_down);
    TMemoryStream stream;
    stream.WriteBuffer(file.data(), static_cast<int64_t>(file.size()));
    // WriteBuffer leaves the position at the end, so the stream is rewound for the load to start
    // at the file's first byte.
    stream.SetPosition(0);
    TBitmap bitmap;
    bitmap.LoadFromStream(stream);
    ASSERT_EQ(bitmap.PixelFormat(), pf24bit);
    const uint8_t* top = bitmap.ScanLine(0);
    // Six bytes are two 3-byte pixels; the row's padding bytes are not compared.
    EXPECT_EQ(std::vector<uint8_t>(top, top + 6), (std::vector<uint8_t>{255, 0, 0, 0, 255, 0}));
    const uint8_t* bottom = bitmap.ScanLine(1);
    EXPECT_EQ(std::vector<uint8_t>(bottom, bottom + 6), (std::vector<uint8_t>{0, 0, 255, 255, 255, 255}));
    EXPECT_EQ(bitmap.Canvas()->Pixel(0, 0), clBlue);
    // The expected transparent colour is the bottom-left pixel, red in both layouts, with
    // 0x02000000 added.
    EXPECT_EQ(bitmap.TransparentColor(), clRed | 0x02000000);
    EXPECT_THROW(bitmap.ScanLine(2), EInvalidGraphicOperation);
    EXPECT_THROW(bitmap.ScanLine(-1), EInvalidGraphicOperation);
  }
}

// Each failed load or resize must throw and leave the 3 x 3 bitmap as it was, checked through its
// width.
TEST_F(GraphicsTest, BadStreamsAndSizesAreRefusedAndChangeNothing) {
  const std::vector<uint8_t> good = TinyBmp(false);
  TBitmap bitmap;
  bitmap.SetSize(3, 3);
  // Every cut of the file is a short read.
  for (size_t length = 0; length < good.size(); ++length) {
    SCOPED_TRACE(length);
    TMemoryStream stream;
    // Lengths run from 0 to one short of the whole file, so every prefix throws EReadError.
    stream.WriteBuffer(good.data(), static_cast<int64_t>(length));
    stream.SetPosition(0);
    EXPECT_THROW(bitmap.LoadFromStream(stream), EReadError);
    EXPECT_EQ(bitmap.Width(), 3);
  }
  struct Damage {
    const char* name;
    size_t offset;
    uint8_t value;
  };
  // Each case overwrites a single byte of an otherwise whole file, so the error expected is
  // EInvalidGraphic rather than a short read.
  const Damage damages[] = {{"not BM", 0, 'X'}, {"run-length body", 30, 1}, {"bit count 7", 28, 7},
                            {"zero width", 18, 0}};
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::vector<uint8_t> bytes = good;
    bytes[damage.offset] = damage.value;
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    EXPECT_THROW(bitmap.LoadFromStream(stream), EInvalidGraphic);
    EXPECT_EQ(bitmap.Width(), 3);
  }
  // A negative width is invalid; 1 << 25 pixels wide, or 32768 x 32768 = 1,073,741,824 pixels, is
  // refused as out of resources.
  EXPECT_THROW(bitmap.SetSize(-1, 4), EInvalidGraphic);
  EXPECT_THROW(bitmap.SetSize(1 << 25, 1), EOutOfResources);
  EXPECT_THROW(bitmap.SetSize(1 << 15, 1 << 15), EOutOfResources);
  EXPECT_EQ(bitmap.Width(), 3);
  // An empty bitmap writes its headers alone.
  bitmap.SetSize(0, 4);
  TMemoryStream stream;
  bitmap.SaveToStream(stream);
  // With width 0 no pixel bytes follow, so the stream holds 54 bytes of headers.
  EXPECT_EQ(stream.Size(), 54);
}

// Covers Draw with a transparent sprite, BrushCopy, the cmSrcAnd copy mode, and text measuring and
// pen movement.
TEST_F(GraphicsTest, CanvasCopiesRespectTransparencyCopyModeAndBrush) {
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(4, 4);
  target.Canvas()->Brush()->SetColor(clGreen);
  target.Canvas()->FillRect(RECT{0, 0, 4, 4});

  // A 2 x 2 sprite whose bottom-left pixel (the key) is fuchsia.
  TBitmap sprite;
  sprite.SetPixelFormat(pf24bit);
  sprite.SetSize(2, 2);
  sprite.Canvas()->SetPixel(0, 0, clRed);
  sprite.Canvas()->SetPixel(1, 0, clFuchsia);
  sprite.Canvas()->SetPixel(0, 1, clFuchsia);
  sprite.Canvas()->SetPixel(1, 1, clBlue);
  sprite.SetTransparent(true);
  // Drawn at (1, 1), sprite pixel (x, y) lands on target (x + 1, y + 1); target (0, 0) lies
  // outside the sprite and stays green.
  target.Canvas()->Draw(1, 1, &sprite);
  EXPECT_EQ(target.Canvas()->Pixel(1, 1), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(2, 1), clGreen);  // key pixel: the target stays
  EXPECT_EQ(target.Canvas()->Pixel(1, 2), clGreen);
  EXPECT_EQ(target.Canvas()->Pixel(2, 2), clBlue);
  EXPECT_EQ(target.Canvas()->Pixel(0, 0), clGreen);

  // BrushCopy: the key colour of the source becomes the brush.
  sprite.SetTransparent(false);
  target.Canvas()->Brush()->SetColor(clYellow);
  // Same 2 x 2 rectangle on both sides, so the two fuchsia pixels at (1, 0) and (0, 1) come out
  // yellow and the others copy through.
  target.Canvas()->BrushCopy(RECT{0, 0, 2, 2}, &sprite, RECT{0, 0, 2, 2}, clFuchsia);
  EXPECT_EQ(target.Canvas()->Pixel(0, 0), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(1, 0), clYellow);
  EXPECT_EQ(target.Canvas()->Pixel(0, 1), clYellow);
  EXPECT_EQ(target.Canvas()->Pixel(1, 1), clBlue);

  // cmSrcAnd: red AND yellow is red, blue AND white is blue.
  target.Canvas()->Brush()->SetColor(clWhite);
  target.Canvas()->FillRect(RECT{0, 0, 4, 4});
  target.Canvas()->SetPixel(0, 0, clYellow);
  // The copy mode stays set on the canvas for the Draw below; with transparency off, fuchsia is
  // drawn too, and white AND fuchsia leaves fuchsia at (1, 0).
  target.Canvas()->SetCopyMode(cmSrcAnd);
  target.Canvas()->Draw(0, 0, &sprite);
  EXPECT_EQ(target.Canvas()->Pixel(0, 0), clRed);
  EXPECT_EQ(target.Canvas()->Pixel(1, 1), clBlue);
  EXPECT_EQ(target.Canvas()->Pixel(1, 0), clFuchsia);

  // Text on the canvas uses its font and moves the pen.
  target.SetSize(60, 20);
  target.Canvas()->Font()->SetHeight(16);
  // The builtin font gives 8 pixels per character at height 16: 3 * 8 = 24.
  EXPECT_EQ(target.Canvas()->TextWidth("ABC"), 24);
  EXPECT_EQ(target.Canvas()->TextHeight("ABC"), 16);
  target.Canvas()->TextOut(2, 0, "AB");
  // TextOut leaves the pen at x plus the text's width: 2 + 2 * 8 = 18.
  EXPECT_EQ(target.Canvas()->PenPos().x, 18);
}

// The bitmap's pixels as text: '#' black (the pen), 'o' red (the brush),
// '.' white, '?' anything else.
std::vector<std::string> Ink(TBitmap& bitmap) {
  std::vector<std::string> rows;
  for (int y = 0; y < bitmap.Height(); ++y) {
    std::string row;
    for (int x = 0; x < bitmap.Width(); ++x) {
      const TColor c = bitmap.Canvas()->Pixels(x, y);
      // Any colour other than the three maps to '?', so a stray or blended pixel breaks the row
      // comparison.
      row += c == clBlack ? '#' : c == clRed ? 'o' : c == clWhite ? '.' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// Each case draws on a fresh 8 x 6 white bitmap with a black pen and a red brush; straight-edged
// cases compare all six rows, curved ones only the listed spots.
TEST_F(GraphicsTest, CanvasLinesAndFiguresUseThePenAndBrush) {
  struct Case {
    const char* name;
    std::function<void(TCanvas&)> draw;
    std::vector<std::string> expected;  // empty: checked by `spots`
    std::vector<std::pair<POINT, char>> spots;
  };
  const std::vector<POINT> corner = {{0, 0}, {3, 0}, {3, 3}};
  const std::vector<POINT> box = {{1, 1}, {5, 1}, {5, 4}, {1, 4}};
  // Examples: LineTo from (1,1) to (5,1) inks x = 1..4 only; Rectangle(1,1,6,5) excludes right and
  // bottom, outlining x = 1..5 and y = 1..4 with brush inside; FrameRect outlines in the brush
  // colour; the Arc from (8,3) to (0,3) inks the top at (4,0) and leaves bottom and centre white.
  const Case cases[] = {
      {"LineTo leaves its last pixel", [](TCanvas& c) { c.MoveTo(1, 1); c.LineTo(5, 1); },
       {"........", ".####...", "........", "........", "........", "........"}, {}},
      {"Polyline", [&](TCanvas& c) { c.Polyline(corner); },
       {"####....", "...#....", "...#....", "........", "........", "........"}, {}},
      {"Rectangle", [](TCanvas& c) { c.Rectangle(1, 1, 6, 5); },
       {"........", ".#####..", ".#ooo#..", ".#ooo#..", ".#####..", "........"}, {}},
      {"Polygon", [&](TCanvas& c) { c.Polygon(box); },
       {"........", ".#####..", ".#ooo#..", ".#ooo#..", ".#####..", "........"}, {}},
      {"FrameRect paints the brush", [](TCanvas& c) { c.FrameRect(RECT{1, 1, 5, 4}); },
       {"........", ".oooo...", ".o..o...", ".oooo...", "........", "........"}, {}},
      {"Ellipse", [](TCanvas& c) { c.Ellipse(0, 0, 8, 6); },
       {}, {{{0, 0}, '.'}, {{7, 5}, '.'}, {{4, 0}, '#'}, {{0, 3}, '#'}, {{4, 3}, 'o'}}},
      {"RoundRect", [](TCanvas& c) { c.RoundRect(0, 0, 8, 6, 4, 4); },
       {}, {{{0, 0}, '.'}, {{4, 0}, '#'}, {{0, 3}, '#'}, {{7, 3}, '#'}, {{3, 3}, 'o'}}},
      {"Arc: the upper half, counter-clockwise", [](TCanvas& c) { c.Arc(0, 0, 8, 6, 8, 3, 0, 3); },
       {}, {{{4, 0}, '#'}, {{4, 5}, '.'}, {{4, 3}, '.'}}},
      {"Pixels", [](TCanvas& c) { c.SetPixels(2, 3, clRed); },
       {"........", "........", "........", "..o.....", "........", "........"}, {}},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    TBitmap bitmap;
    bitmap.SetPixelFormat(pf24bit);
    bitmap.SetSize(8, 6);
    TCanvas& canvas = *bitmap.Canvas();
    canvas.Pen()->SetColor(clBlack);
    canvas.Brush()->SetColor(clRed);
    int changes = 0;
    // Every drawing call must notify at least once and mark the bitmap modified.
    canvas.OnChange = [&changes](TObject*) { ++changes; };
    test.draw(canvas);
    EXPECT_GE(changes, 1);
    EXPECT_TRUE(bitmap.Modified());
    const std::vector<std::string> ink = Ink(bitmap);
    if (!test.expected.empty()) {
      EXPECT_EQ(ink, test.expected);
    }
    // Spots index the text as ink[y][x].
    for (const auto& [at, want] : test.spots) {
      EXPECT_EQ(ink[static_cast<size_t>(at.y)][static_cast<size_t>(at.x)], want) << at.x << "," << at.y;
    }
  }
  // The pen position follows the lines; outside the bitmap a pixel is invalid.
  TBitmap bitmap;
  bitmap.SetSize(8, 6);
  bitmap.Canvas()->MoveTo(1, 2);
  bitmap.Canvas()->LineTo(6, 4);
  EXPECT_EQ(bitmap.Canvas()->PenPos().x, 6);
  EXPECT_EQ(bitmap.Canvas()->PenPos().y, 4);
  // A pixel outside the bitmap, x = 8 of an 8-wide image, reads as -1.
  EXPECT_EQ(bitmap.Canvas()->Pixels(8, 0), -1);
  // The canvas clip rectangle of a bitmap covers the whole image.
  const RECT clip = bitmap.Canvas()->ClipRect();
  EXPECT_EQ(clip.right, 8);
  EXPECT_EQ(clip.bottom, 6);
  // A focus rectangle is its own inverse.
  const std::vector<std::string> before = Ink(bitmap);
  bitmap.Canvas()->DrawFocusRect(RECT{1, 1, 7, 5});
  EXPECT_NE(Ink(bitmap), before);
  bitmap.Canvas()->DrawFocusRect(RECT{1, 1, 7, 5});
  EXPECT_EQ(Ink(bitmap), before);
}

// The 3 x 2 pattern tiles from the origin: target (x, y) equals pattern (x % 3, y % 2), so (5, 3)
// takes pattern (2, 1).
TEST_F(GraphicsTest, PatternBrushesOfAnySizeTile) {
  TBitmap pattern;
  pattern.SetPixelFormat(pf24bit);
  pattern.SetSize(3, 2);
  // Pattern pixel (x, y) is colour (x + 2y) % 5, so (2, 1) is black and the two rows differ.
  Paint(pattern, {clRed, clBlue, clLime, clYellow, clBlack});
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(7, 5);
  target.Canvas()->Brush()->SetBitmap(&pattern);
  target.Canvas()->FillRect(RECT{0, 0, 7, 5});
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 7; ++x) {
      EXPECT_EQ(target.Canvas()->Pixels(x, y), pattern.Canvas()->Pixels(x % 3, y % 2)) << x << "," << y;
    }
  }
}

// Lock nests and counts; while held, a TryLock from another thread fails, and after both Unlocks
// it succeeds, that thread releasing what it took so the canvas ends unlocked.
TEST_F(GraphicsTest, CanvasLockHoldsOtherThreadsOff) {
  TBitmap bitmap;
  bitmap.SetSize(2, 2);
  TCanvas& canvas = *bitmap.Canvas();
  canvas.Lock();
  canvas.Lock();  // nests
  EXPECT_EQ(canvas.LockCount(), 2);
  bool other_got_it = true;
  // join() runs before the flag is read, so the other thread's write is seen.
  std::thread([&] { other_got_it = canvas.TryLock(); }).join();
  EXPECT_FALSE(other_got_it);
  canvas.Unlock();
  canvas.Unlock();
  std::thread([&] {
    other_got_it = canvas.TryLock();
    if (other_got_it) canvas.Unlock();
  }).join();
  EXPECT_TRUE(other_got_it);
}

// A packed DIB of 2 x 1 pixels at 8 bits: indices 1 and 0 of a two-colour table.
const uint8_t kTwoPixelDib[] = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 8, 0, 0, 0, 0, 0, 4, 0, 0, 0,
                                0,  0, 0, 0, 0, 0, 0, 0, 2, 0, 0, 0, 0, 0, 0, 0,
                                0,  0, 255, 0, 255, 0, 0, 0,  // red, blue
                                1,  0, 0, 0};
const uint8_t kBrokenDib[] = {40, 0, 0, 0, 2, 0, 0, 0, 1, 0, 0, 0, 1, 0, 7, 0};

// One DIB is registered under an ID and under a name, plus a broken one; either key must give the
// same pixels and a palette built from the DIB's colour table.
TEST_F(GraphicsTest, BitmapsLoadFromTheModulesResourceTable) {
  const auto module = reinterpret_cast<HMODULE>(static_cast<uintptr_t>(0x6260));
  const ResourceEntry entries[] = {
      {RT_BITMAP, 12, nullptr, kTwoPixelDib, sizeof kTwoPixelDib},
      {RT_BITMAP, 0, "PAIR", kTwoPixelDib, sizeof kTwoPixelDib},
      {RT_BITMAP, 13, nullptr, kBrokenDib, sizeof kBrokenDib},
  };
  ASSERT_TRUE(RegisterModuleResources(module, entries, std::size(entries)));
  for (bool by_name : {false, true}) {
    SCOPED_TRACE(by_name);
    TBitmap bitmap;
    if (by_name) {
      bitmap.LoadFromResourceName(module, "PAIR");
    } else {
      bitmap.LoadFromResourceID(module, 12);
    }
    EXPECT_EQ(bitmap.PixelFormat(), pf8bit);
    EXPECT_EQ(bitmap.Canvas()->Pixels(0, 0), clBlue);
    EXPECT_EQ(bitmap.Canvas()->Pixels(1, 0), clRed);
    // The palette is the file's table.
    PALETTEENTRY colours[4] = {};
    ASSERT_NE(bitmap.Palette(), nullptr);
    // GetPaletteEntries reports 2 although 4 slots were offered, because the palette holds the
    // table's two entries.
    EXPECT_EQ(GetPaletteEntries(bitmap.Palette(), 0, 4, colours), 2u);
    EXPECT_EQ(colours[0].peRed, 255);
    EXPECT_EQ(colours[1].peBlue, 255);
  }
  TBitmap bitmap;
  bitmap.SetSize(3, 3);
  // A missing ID or name throws EResNotFound and the broken DIB EInvalidGraphic; none of them
  // changes the 3 x 3 bitmap.
  EXPECT_THROW(bitmap.LoadFromResourceID(module, 99), EResNotFound);
  EXPECT_THROW(bitmap.LoadFromResourceName(module, "NONE"), EResNotFound);
  EXPECT_THROW(bitmap.LoadFromResourceID(module, 13), EInvalidGraphic);
  EXPECT_EQ(bitmap.Width(), 3);
  bitmap.SetPixelFormat(pf24bit);
  // At 24 bits the bitmap keeps no palette.
  EXPECT_EQ(bitmap.Palette(), nullptr);
  UnregisterModuleResources(module);
}

// An 8 x 6 icon: red inside (1,1)-(5,4), transparent by its mask elsewhere.
HICON MakeIcon() {
  // The colour data has 4 bytes per pixel; the mask has one bit per pixel in rows of 2 bytes, so
  // pixel x of row y is bit 0x80 >> x of byte y * 2.
  std::vector<uint8_t> colour(8 * 6 * 4, 0), mask(2 * 6, 0);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      if (x >= 1 && x < 5 && y >= 1 && y < 4) {
        colour[(static_cast<size_t>(y) * 8 + x) * 4 + 2] = 255;  // B,G,R,A
      } else {
        // A set mask bit marks the pixel transparent; inside pixels leave their bit clear.
        mask[static_cast<size_t>(y) * 2] |= static_cast<uint8_t>(0x80 >> x);
      }
    }
  }
  return CreateIcon(nullptr, 8, 6, 1, 32, mask.data(), colour.data());
}

// Draws the graphic on a lime 8 x 6 bitmap and returns rows of '.' for lime, 'o' for red and '?'
// for anything else.
std::vector<std::string> DrawnOnGreen(TGraphic& graphic) {
  TBitmap target;
  target.SetPixelFormat(pf24bit);
  target.SetSize(8, 6);
  target.Canvas()->Brush()->SetColor(clLime);
  target.Canvas()->FillRect(RECT{0, 0, 8, 6});
  target.Canvas()->Draw(0, 0, &graphic);
  std::vector<std::string> rows;
  for (int y = 0; y < 6; ++y) {
    std::string row;
    for (int x = 0; x < 8; ++x) {
      const TColor c = target.Canvas()->Pixels(x, y);
      row += c == clLime ? '.' : c == clRed ? 'o' : '?';
    }
    rows.push_back(row);
  }
  return rows;
}

// `command` run by the shell, its standard output as bytes.
std::string RunShell(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char buffer[4096];
  // Reads until fread returns 0; the command's exit status is ignored, so a failed command shows
  // only as short or empty output.
  for (size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
  pclose(pipe);
  return out;
}

// Icons draw red inside their mask and keep the background elsewhere; a saved file must show that
// mask to ImageMagick as alpha, reload, copy, accept an ImageMagick-written file, and reject cut
// or damaged files without change.
TEST_F(GraphicsTest, IconsDrawByTheirMaskAndRoundTripThroughIconFiles) {
  const std::vector<std::string> expected = {"........", ".oooo...", ".oooo...", ".oooo...", "........",
                                             "........"};
  TIcon icon;
  EXPECT_TRUE(icon.Empty());
  icon.SetHandle(MakeIcon());
  EXPECT_EQ(icon.Width(), 8);
  EXPECT_EQ(icon.Height(), 6);
  // An icon's size comes from its image, so setting the width throws.
  EXPECT_THROW(icon.SetWidth(16), EInvalidGraphicOperation);
  EXPECT_EQ(DrawnOnGreen(icon), expected);

  // Saved: ImageMagick reads the colours and the mask as alpha.
  const std::string path = TempPath("saved.ico");
  icon.SaveToFile(path);
  const std::string alpha = RunShell("convert-im6.q16 '" + path + "' -alpha extract -depth 8 gray:-");
  // Raw 8-bit gray gives one alpha byte per pixel: 8 * 6 = 48.
  ASSERT_EQ(alpha.size(), 48u);
  plat::test::Image colours{8, 6, {}};
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const bool inside = expected[static_cast<size_t>(y)][static_cast<size_t>(x)] == 'o';
      EXPECT_EQ(static_cast<uint8_t>(alpha[static_cast<size_t>(y) * 8 + x]), inside ? 255 : 0) << x << "," << y;
      colours.pixels.push_back(inside ? 0xFF0000u : 0u);
    }
  }
  EXPECT_TRUE(plat::test::SameImage(plat::test::DecodeWithImageMagick(path), colours, "saved_icon"));
  // Read back by us, and a copy by Assign.
  TIcon loaded;
  loaded.LoadFromFile(path);
  EXPECT_EQ(DrawnOnGreen(loaded), expected);
  TIcon copy;
  copy.Assign(&loaded);
  EXPECT_EQ(DrawnOnGreen(copy), expected);
  // Assign gives the copy a handle of its own.
  EXPECT_NE(copy.Handle(), loaded.Handle());

  // An icon file ImageMagick wrote at 8 bits with a mask, read by us.
  const std::string written = TempPath("written.ico");
  // ImageMagick's rectangle 1,1 to 4,3 is inclusive and covers the same pixels as the 'o' marks in
  // `expected`.
  RunShell("convert-im6.q16 -size 8x6 xc:none -fill red -draw 'rectangle 1,1 4,3' -type PaletteAlpha '" + written + "'");
  TIcon foreign;
  foreign.LoadFromFile(written);
  EXPECT_EQ(DrawnOnGreen(foreign), expected);
  std::remove(written.c_str());

  // Bad icon files: every cut is a short read, damage is refused, and the
  // icon stays as it was.
  TMemoryStream saved;
  icon.SaveToStream(saved);
  const std::vector<uint8_t> good(static_cast<const uint8_t*>(saved.Memory()),
                                  static_cast<const uint8_t*>(saved.Memory()) + saved.Size());
  // Steps of 7 keep the number of loads down while still starting at length 0.
  for (size_t length = 0; length < good.size(); length += 7) {
    SCOPED_TRACE(length);
    TMemoryStream stream;
    stream.WriteBuffer(good.data(), static_cast<int64_t>(length));
    stream.SetPosition(0);
    EXPECT_THROW(loaded.LoadFromStream(stream), EReadError);
  }
  struct Damage {
    const char* name;
    size_t offset;
    std::vector<uint8_t> bytes;
  };
  // Offsets from 22 fall after the 6-byte file header and one 16-byte directory entry of the ICO
  // layout, that is, in the single image's data.
  const Damage damages[] = {{"cursor file", 2, {2}},
                            {"no images", 4, {0}},
                            {"odd height", 22 + 8, {13}},
                            {"bit count 7", 22 + 14, {7}},
                            {"run-length", 22 + 16, {1}},
                            {"PNG image", 22, {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}}};
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    std::vector<uint8_t> bytes = good;
    std::copy(damage.bytes.begin(), damage.bytes.end(), bytes.begin() + static_cast<ptrdiff_t>(damage.offset));
    TMemoryStream stream;
    stream.WriteBuffer(bytes.data(), static_cast<int64_t>(bytes.size()));
    stream.SetPosition(0);
    EXPECT_THROW(loaded.LoadFromStream(stream), EInvalidGraphic);
  }
  // After every failed load, `loaded` still draws the icon it held before.
  EXPECT_EQ(DrawnOnGreen(loaded), expected);
  std::remove(path.c_str());
}

// A picture holds one graphic: SetGraphic stores a copy, Bitmap() swaps in a bitmap, and
// LoadFromFile picks the graphic class by file extension.
TEST_F(GraphicsTest, PicturesHoldBitmapsOrIcons) {
  TPicture picture;
  int changes = 0;
  picture.OnChange = [&changes](TObject*) { ++changes; };
  EXPECT_EQ(picture.Graphic(), nullptr);
  TIcon icon;
  icon.SetHandle(MakeIcon());
  picture.SetGraphic(&icon);
  EXPECT_EQ(changes, 1);
  ASSERT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
  // The picture keeps its own copy, so the handles differ.
  EXPECT_NE(picture.Icon()->Handle(), icon.Handle());  // a copy
  EXPECT_EQ(picture.Width(), 8);
  const std::string path = TempPath("picture.ico");
  picture.SaveToFile(path);

  // Asking for the bitmap puts an empty one in the icon's place.
  picture.Bitmap()->SetSize(3, 2);
  EXPECT_EQ(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
  EXPECT_EQ(picture.Width(), 3);

  // Files by their extension; an unknown one leaves the picture alone.
  picture.LoadFromFile(path);
  ASSERT_NE(dynamic_cast<TIcon*>(picture.Graphic()), nullptr);
  EXPECT_EQ(DrawnOnGreen(*picture.Graphic())[1], ".oooo...");
  // The .png file does not exist yet it throws EInvalidGraphic, so the extension is judged before
  // opening; a known extension on a missing file throws EFOpenError, and the icon stays (width 8).
  EXPECT_THROW(picture.LoadFromFile(TempPath("picture.png")), EInvalidGraphic);
  EXPECT_THROW(picture.LoadFromFile(TempPath("missing.bmp")), EFOpenError);
  EXPECT_EQ(picture.Width(), 8);
  TPicture copy;
  copy.Assign(&picture);
  EXPECT_NE(dynamic_cast<TIcon*>(copy.Graphic()), nullptr);
  // Assigning nullptr empties the picture.
  picture.Assign(nullptr);
  EXPECT_EQ(picture.Graphic(), nullptr);
  std::remove(path.c_str());
}

}  // namespace
}  // namespace plat
