// Bitmap effects on a 5 x 3 fixture with a distinct colour per pixel:
// mirrors in place and at an offset, the grey, invert and brightness rules
// with hand-derived values, the blend, clipping, and the format checks.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/graphics.h"
#include "plat/testing/fixture.h"
#include "zlk/bitmap_effects.h"

namespace zlk {
namespace {

using Pixel = std::array<uint8_t, 3>;  // blue, green, red

class BitmapEffects : public plat::test::PlatformTest {};

constexpr int kWidth = 5;
constexpr int kHeight = 3;

Pixel Distinct(int x, int y) {
  return {static_cast<uint8_t>(10 * x + 1), static_cast<uint8_t>(50 * y + 2), static_cast<uint8_t>(40 * x + 3 * y + 5)};
}

Pixel At(plat::TBitmap& bitmap, int x, int y) {
  const uint8_t* p = bitmap.ScanLine(y) + 3 * x;
  return {p[0], p[1], p[2]};
}

void Set(plat::TBitmap& bitmap, int x, int y, Pixel pixel) {
  uint8_t* p = bitmap.ScanLine(y) + 3 * x;
  p[0] = pixel[0], p[1] = pixel[1], p[2] = pixel[2];
}

void MakeBitmap(plat::TBitmap& bitmap, const std::function<Pixel(int, int)>& paint, int width = kWidth,
                int height = kHeight) {
  bitmap.SetPixelFormat(plat::pf24bit);
  bitmap.SetSize(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) Set(bitmap, x, y, paint(x, y));
  }
}

std::vector<Pixel> AllPixels(plat::TBitmap& bitmap) {
  std::vector<Pixel> pixels;
  for (int y = 0; y < bitmap.Height(); ++y) {
    for (int x = 0; x < bitmap.Width(); ++x) pixels.push_back(At(bitmap, x, y));
  }
  return pixels;
}

const plat::RECT kWhole{0, 0, kWidth, kHeight};

TEST_F(BitmapEffects, MirrorsReverseRowsOrColumnsInPlace) {
  plat::TBitmap bitmap;
  MakeBitmap(bitmap, Distinct);
  ZLKBMPFlipHorizonzal(bitmap, kWhole, bitmap, {0, 0});
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(At(bitmap, x, y), Distinct(x, kHeight - 1 - y));
  }
  ZLKBMPFlipHorizonzal(bitmap, kWhole, bitmap, {0, 0});
  ZLKBMPFlipVertical(bitmap, kWhole, bitmap, {0, 0});
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(At(bitmap, x, y), Distinct(kWidth - 1 - x, y));
  }
}

TEST_F(BitmapEffects, MirrorsWriteToAnotherBitmapAtAnOffset) {
  plat::TBitmap source;
  MakeBitmap(source, Distinct);
  const Pixel kBlank = {7, 7, 7};
  for (bool rows : {true, false}) {
    SCOPED_TRACE(rows ? "rows" : "columns");
    plat::TBitmap dest;
    MakeBitmap(dest, [&](int, int) { return kBlank; }, 6, 4);
    const plat::RECT rect{1, 0, 4, 2};  // 3 x 2 from (1, 0)
    if (rows) {
      ZLKBMPFlipHorizonzal(source, rect, dest, {2, 1});
    } else {
      ZLKBMPFlipVertical(source, rect, dest, {2, 1});
    }
    for (int y = 0; y < 4; ++y) {
      for (int x = 0; x < 6; ++x) {
        const bool inside = x >= 2 && x < 5 && y >= 1 && y < 3;
        const int i = y - 1, j = x - 2;  // offsets inside the written area
        const Pixel expected = !inside ? kBlank
                               : rows  ? Distinct(1 + j, 0 + (1 - i))
                                       : Distinct(1 + (2 - j), 0 + i);
        EXPECT_EQ(At(dest, x, y), expected) << x << "," << y;
      }
    }
  }
}

TEST_F(BitmapEffects, PointRulesGiveTheirHandDerivedValues) {
  const Pixel kGreen = {0, 255, 0}, kBlue = {255, 0, 0}, kWhite = {255, 255, 255}, kRed = {0, 0, 255};
  const Pixel kDark = {5, 250, 100};
  const std::vector<Pixel> input = {kGreen, kBlue, kWhite, kRed, kDark};
  auto row_bitmap = [&](plat::TBitmap& bitmap) {
    MakeBitmap(bitmap, [&](int x, int) { return input[static_cast<size_t>(x)]; }, 5, 1);
  };
  struct Case {
    const char* name;
    std::function<void(plat::TBitmap&)> apply;
    std::vector<Pixel> expected;
  };
  const plat::RECT row{0, 0, 5, 1};
  const Case kCases[] = {
      {"grey", [&](plat::TBitmap& b) { ZLKBMPGrayScale(b, row, b, {0, 0}); },
       {{150, 150, 150}, {28, 28, 28}, {255, 255, 255}, {77, 77, 77}, {179, 179, 179}}},
      {"invert", [&](plat::TBitmap& b) { ZLKBMPInvert(b, row, b, {0, 0}); },
       {{255, 0, 255}, {0, 255, 255}, {0, 0, 0}, {255, 255, 0}, {250, 5, 155}}},
      {"brightness +10", [&](plat::TBitmap& b) { ZLKBMPBrightness(b, row, b, 10, {0, 0}); },
       {{10, 255, 10}, {255, 10, 10}, {255, 255, 255}, {10, 10, 255}, {15, 255, 110}}},
      {"brightness -10", [&](plat::TBitmap& b) { ZLKBMPBrightness(b, row, b, -10, {0, 0}); },
       {{0, 245, 0}, {245, 0, 0}, {245, 245, 245}, {0, 0, 245}, {0, 240, 90}}},
      {"brightness +300", [&](plat::TBitmap& b) { ZLKBMPBrightness(b, row, b, 300, {0, 0}); },
       std::vector<Pixel>(5, kWhite)},
      {"brightness -300", [&](plat::TBitmap& b) { ZLKBMPBrightness(b, row, b, -300, {0, 0}); },
       std::vector<Pixel>(5, {0, 0, 0})},
      // Black excepted: a pixel with any zero component is left alone.
      {"brightness except black", [&](plat::TBitmap& b) { ZLKBmpBrightnessEC(b, row, b, plat::clBlack, 10, {0, 0}); },
       {kGreen, kBlue, kWhite, kRed, {15, 255, 110}}},
      // Red 100 excepted ($BBGGRR): only the last pixel matches a component.
      {"brightness except red 100", [&](plat::TBitmap& b) { ZLKBmpBrightnessEC(b, row, b, 0x112264, -20, {0, 0}); },
       {{0, 235, 0}, {235, 0, 0}, {235, 235, 235}, {0, 0, 235}, kDark}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    plat::TBitmap bitmap;
    row_bitmap(bitmap);
    c.apply(bitmap);
    EXPECT_EQ(AllPixels(bitmap), c.expected);
  }
  // Grey of each share's half: 0.3 x 5 = 1.5 rounds to 2, 0.11 x 50 = 5.5 to 6.
  plat::TBitmap halves;
  MakeBitmap(halves, [](int x, int) { return x == 0 ? Pixel{0, 0, 5} : Pixel{50, 0, 0}; }, 2, 1);
  ZLKBMPGrayScale(halves, {0, 0, 2, 1}, halves, {0, 0});
  EXPECT_EQ(AllPixels(halves), (std::vector<Pixel>{{2, 2, 2}, {6, 6, 6}}));
}

TEST_F(BitmapEffects, ExceptedSystemColoursAreResolved) {
  const uint32_t face = static_cast<uint32_t>(plat::ColorToRGB(plat::clBtnFace));
  const Pixel face_pixel = {static_cast<uint8_t>(face >> 16), static_cast<uint8_t>(face >> 8),
                            static_cast<uint8_t>(face)};
  plat::TBitmap bitmap;
  MakeBitmap(bitmap, [&](int, int) { return face_pixel; }, 1, 1);
  ZLKBmpBrightnessEC(bitmap, {0, 0, 1, 1}, bitmap, plat::clBtnFace, 50, {0, 0});
  EXPECT_EQ(At(bitmap, 0, 0), face_pixel);
}

TEST_F(BitmapEffects, InvertTwiceIsTheIdentity) {
  plat::TBitmap bitmap;
  MakeBitmap(bitmap, Distinct);
  const std::vector<Pixel> before = AllPixels(bitmap);
  ZLKBMPInvert(bitmap, kWhole, bitmap, {0, 0});
  EXPECT_NE(AllPixels(bitmap), before);
  ZLKBMPInvert(bitmap, kWhole, bitmap, {0, 0});
  EXPECT_EQ(AllPixels(bitmap), before);
}

TEST_F(BitmapEffects, BlendWeighsTheSourcesWithAClampedAlpha) {
  plat::TBitmap first, second;
  MakeBitmap(first, [](int x, int) { return x == 0 ? Pixel{255, 0, 100} : Pixel{10, 20, 30}; }, 2, 1);
  MakeBitmap(second, [](int x, int) { return x == 0 ? Pixel{0, 255, 50} : Pixel{10, 20, 30}; }, 2, 1);
  struct Case {
    float alpha;
    Pixel expected;
  };
  const Case kCases[] = {
      {1.0f, {255, 0, 100}}, {0.0f, {0, 255, 50}}, {0.5f, {128, 127, 75}},
      {1.5f, {255, 0, 100}}, {-1.0f, {0, 255, 50}}, {0.25f, {64, 191, 63}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.alpha);
    plat::TBitmap target;
    MakeBitmap(target, [](int, int) { return Pixel{1, 1, 1}; }, 2, 1);
    ZLKBMPAlphaBlend(first, second, {0, 0, 2, 1}, {0, 0}, target, c.alpha, {0, 0});
    EXPECT_EQ(At(target, 0, 0), c.expected);
    EXPECT_EQ(At(target, 1, 0), (Pixel{10, 20, 30}));
  }
}

TEST_F(BitmapEffects, RectanglesAreClippedToEveryBitmap) {
  const Pixel kBlank = {7, 7, 7};
  plat::TBitmap source;
  MakeBitmap(source, Distinct);
  struct Case {
    const char* name;
    plat::RECT rect;
    plat::POINT at;
  };
  const Case kCases[] = {
      {"rectangle over the top left", {-2, -1, 3, 2}, {0, 0}},
      {"rectangle past the bottom right", {3, 1, 9, 7}, {1, 0}},
      {"point past the destination", {0, 0, 5, 3}, {3, 2}},
      {"point before the destination", {0, 0, 5, 3}, {-4, -2}},
      {"empty rectangle", {2, 2, 4, 2}, {0, 0}},
      {"far away", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, {INT_MAX, INT_MAX}},
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    plat::TBitmap dest;
    MakeBitmap(dest, [&](int, int) { return kBlank; });
    ZLKBMPInvert(source, c.rect, dest, c.at);
    // Each source pixel inside the rectangle and the source lands at the
    // point's offset when that lies inside the destination.
    for (int y = 0; y < kHeight; ++y) {
      for (int x = 0; x < kWidth; ++x) {
        const int64_t sx = int64_t{x} - c.at.x + c.rect.left, sy = int64_t{y} - c.at.y + c.rect.top;
        const bool written = sx >= c.rect.left && sx < c.rect.right && sy >= c.rect.top && sy < c.rect.bottom &&
                             sx >= 0 && sx < kWidth && sy >= 0 && sy < kHeight;
        Pixel expected = kBlank;
        if (written) {
          const Pixel in = Distinct(static_cast<int>(sx), static_cast<int>(sy));
          expected = {static_cast<uint8_t>(255 - in[0]), static_cast<uint8_t>(255 - in[1]),
                      static_cast<uint8_t>(255 - in[2])};
        }
        EXPECT_EQ(At(dest, x, y), expected) << x << "," << y;
      }
    }
  }
  // The blend also clips to its second source.
  plat::TBitmap second, target;
  MakeBitmap(second, [](int, int) { return Pixel{0, 0, 0}; }, 2, 2);
  MakeBitmap(target, [&](int, int) { return kBlank; });
  ZLKBMPAlphaBlend(source, second, kWhole, {0, 0}, target, 1.0f, {1, 1});
  for (int y = 0; y < kHeight; ++y) {
    for (int x = 0; x < kWidth; ++x) EXPECT_EQ(At(target, x, y), x < 1 && y < 1 ? Distinct(x, y) : kBlank);
  }
}

TEST_F(BitmapEffects, EveryRoutineRefusesBitmapsThatAreNot24Bit) {
  plat::TBitmap good, eight;
  MakeBitmap(good, Distinct);
  const std::vector<Pixel> before = AllPixels(good);
  eight.SetPixelFormat(plat::pf8bit);
  eight.SetSize(kWidth, kHeight);
  using Routine = std::function<void(plat::TBitmap&, plat::TBitmap&)>;
  const std::pair<const char*, Routine> kRoutines[] = {
      {"flip rows", [](auto& s, auto& d) { ZLKBMPFlipHorizonzal(s, kWhole, d, {0, 0}); }},
      {"flip columns", [](auto& s, auto& d) { ZLKBMPFlipVertical(s, kWhole, d, {0, 0}); }},
      {"grey", [](auto& s, auto& d) { ZLKBMPGrayScale(s, kWhole, d, {0, 0}); }},
      {"invert", [](auto& s, auto& d) { ZLKBMPInvert(s, kWhole, d, {0, 0}); }},
      {"brightness", [](auto& s, auto& d) { ZLKBMPBrightness(s, kWhole, d, 5, {0, 0}); }},
      {"brightness except", [](auto& s, auto& d) { ZLKBmpBrightnessEC(s, kWhole, d, plat::clRed, 5, {0, 0}); }},
  };
  auto message_of = [](const std::function<void()>& call) -> std::string {
    try {
      call();
    } catch (const EZLKWrongPixelFormat& error) {
      return error.Message();
    }
    return "no exception";
  };
  for (const auto& entry : kRoutines) {
    SCOPED_TRACE(entry.first);
    const Routine& routine = entry.second;  // a plain reference: lambdas may capture it
    EXPECT_EQ(message_of([&] { routine(eight, good); }), "Wrong PixelFormat in Source bitmap!");
    EXPECT_EQ(message_of([&] { routine(good, eight); }), "Wrong PixelFormat in Target bitmap!");
    EXPECT_EQ(message_of([&] { routine(eight, eight); }), "Wrong PixelFormat in Source bitmap!");
  }
  auto blend = [&](plat::TBitmap& s1, plat::TBitmap& s2, plat::TBitmap& t) {
    return message_of([&] { ZLKBMPAlphaBlend(s1, s2, kWhole, {0, 0}, t, 0.5f, {0, 0}); });
  };
  EXPECT_EQ(blend(eight, eight, eight), "Wrong PixelFormat in Source 1 bitmap!");
  EXPECT_EQ(blend(good, eight, eight), "Wrong PixelFormat in Source 2 bitmap!");
  EXPECT_EQ(blend(good, good, eight), "Wrong PixelFormat in Target bitmap!");
  EXPECT_EQ(AllPixels(good), before);  // a refused target is checked before any write
}

}  // namespace
}  // namespace zlk
