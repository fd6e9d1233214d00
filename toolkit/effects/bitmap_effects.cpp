// The pixel effects. Each routine checks its formats, clips its rectangle to
// every bitmap it touches, copies the source pixels it needs (so a bitmap may
// be its own destination, even with overlapping areas), then writes the
// destination row by row through a per-pixel rule.
#include "zlk/bitmap_effects.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/texts.h"

namespace zlk {
namespace {

constexpr int kBytesPerPixel = 3;  // blue, green, red

void RequireRgb24(const plat::TBitmap& bitmap, const char* role) {
  if (bitmap.PixelFormat() != plat::pf24bit) ZLKRaise<EZLKWrongPixelFormat>(SWrongPixelFormat, {role});
}

// A rectangle in 64 bits, so no placement can overflow.
struct Area {
  int64_t left, top, right, bottom;
  int64_t width() const { return right - left; }
  int64_t height() const { return bottom - top; }
  bool empty() const { return right <= left || bottom <= top; }
};

// Keeps the part of `area` that lies inside a bitmap once moved by
// (shift_x, shift_y).
void Restrict(Area& area, const plat::TBitmap& bitmap, int64_t shift_x, int64_t shift_y) {
  area.left = std::max(area.left, -shift_x);
  area.top = std::max(area.top, -shift_y);
  area.right = std::min(area.right, bitmap.Width() - shift_x);
  area.bottom = std::min(area.bottom, bitmap.Height() - shift_y);
}

// The source pixels of `area`, row after row, copied out of the bitmap.
std::vector<uint8_t> CopyPixels(plat::TBitmap& bitmap, const Area& area, int64_t shift_x = 0, int64_t shift_y = 0) {
  const size_t row_bytes = static_cast<size_t>(area.width()) * kBytesPerPixel;
  std::vector<uint8_t> pixels(row_bytes * static_cast<size_t>(area.height()));
  for (int64_t y = area.top; y < area.bottom; ++y) {
    const uint8_t* row = bitmap.ScanLine(static_cast<int>(y + shift_y)) + (area.left + shift_x) * kBytesPerPixel;
    std::memcpy(&pixels[static_cast<size_t>(y - area.top) * row_bytes], row, row_bytes);
  }
  return pixels;
}

enum class Mirror { kNone, kRows, kColumns };

// Runs `rule(source_pixel, dest_pixel)` for every pixel of the clipped area,
// the destination placed at `at` and mirrored as asked.
template <class Rule>
void ApplyEffect(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::POINT at, Mirror mirror,
                 Rule rule) {
  RequireRgb24(source, "Source");
  RequireRgb24(dest, "Target");
  Area area{rect.left, rect.top, rect.right, rect.bottom};
  const int64_t shift_x = int64_t{at.x} - rect.left;
  const int64_t shift_y = int64_t{at.y} - rect.top;
  Restrict(area, source, 0, 0);
  Restrict(area, dest, shift_x, shift_y);
  if (area.empty()) return;
  const std::vector<uint8_t> pixels = CopyPixels(source, area);
  const int64_t width = area.width();
  const int64_t height = area.height();
  for (int64_t i = 0; i < height; ++i) {
    const int64_t dest_row = area.top + shift_y + (mirror == Mirror::kRows ? height - 1 - i : i);
    uint8_t* out = dest.ScanLine(static_cast<int>(dest_row)) + (area.left + shift_x) * kBytesPerPixel;
    const uint8_t* in = &pixels[static_cast<size_t>(i * width * kBytesPerPixel)];
    for (int64_t j = 0; j < width; ++j) {
      const int64_t dest_column = mirror == Mirror::kColumns ? width - 1 - j : j;
      rule(in + j * kBytesPerPixel, out + dest_column * kBytesPerPixel);
    }
  }
}

void CopyPixel(const uint8_t* in, uint8_t* out) { std::memcpy(out, in, kBytesPerPixel); }

uint8_t Clamp(int value) { return static_cast<uint8_t>(std::clamp(value, 0, 255)); }

// v × percent / 100 rounded, halves away from zero, in integers: 255 × 30
// gives 77, so white stays 255 when the three shares are added.
std::array<uint8_t, 256> ShareTable(int percent) {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[static_cast<size_t>(v)] = static_cast<uint8_t>((v * percent + 50) / 100);
  return table;
}

}  // namespace

void ZLKBMPFlipHorizonzal(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::POINT at) {
  ApplyEffect(source, rect, dest, at, Mirror::kRows, CopyPixel);
}

void ZLKBMPFlipVertical(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::POINT at) {
  ApplyEffect(source, rect, dest, at, Mirror::kColumns, CopyPixel);
}

void ZLKBMPGrayScale(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::POINT at) {
  const std::array<uint8_t, 256> red = ShareTable(30);
  const std::array<uint8_t, 256> green = ShareTable(59);
  const std::array<uint8_t, 256> blue = ShareTable(11);
  ApplyEffect(source, rect, dest, at, Mirror::kNone, [&](const uint8_t* in, uint8_t* out) {
    const uint8_t grey = static_cast<uint8_t>(blue[in[0]] + green[in[1]] + red[in[2]]);
    out[0] = out[1] = out[2] = grey;
  });
}

void ZLKBMPInvert(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::POINT at) {
  ApplyEffect(source, rect, dest, at, Mirror::kNone, [](const uint8_t* in, uint8_t* out) {
    for (int c = 0; c < kBytesPerPixel; ++c) out[c] = static_cast<uint8_t>(255 - in[c]);
  });
}

void ZLKBMPBrightness(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, int16_t delta,
                      plat::POINT at) {
  ApplyEffect(source, rect, dest, at, Mirror::kNone, [delta](const uint8_t* in, uint8_t* out) {
    for (int c = 0; c < kBytesPerPixel; ++c) out[c] = Clamp(in[c] + delta);
  });
}

void ZLKBmpBrightnessEC(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& dest, plat::TColor excepted,
                        int16_t delta, plat::POINT at) {
  const uint32_t rgb = static_cast<uint32_t>(plat::ColorToRGB(excepted));
  const uint8_t except[kBytesPerPixel] = {static_cast<uint8_t>(rgb >> 16), static_cast<uint8_t>(rgb >> 8),
                                          static_cast<uint8_t>(rgb)};  // blue, green, red
  ApplyEffect(source, rect, dest, at, Mirror::kNone, [&](const uint8_t* in, uint8_t* out) {
    if (in[0] == except[0] || in[1] == except[1] || in[2] == except[2]) return;
    for (int c = 0; c < kBytesPerPixel; ++c) out[c] = Clamp(in[c] + delta);
  });
}

void ZLKBMPAlphaBlend(plat::TBitmap& source1, plat::TBitmap& source2, const plat::RECT& rect, plat::POINT target_at,
                      plat::TBitmap& target, float alpha, plat::POINT source2_at) {
  RequireRgb24(source1, "Source 1");
  RequireRgb24(source2, "Source 2");
  RequireRgb24(target, "Target");
  // Out of range (or not a number) the result would leave 0..255.
  const double weight = alpha >= 0.0f ? std::min(static_cast<double>(alpha), 1.0) : 0.0;
  std::array<int, 511> share{};  // round((s1 - s2) × weight), s1 - s2 from -255 to 255
  for (int d = -255; d <= 255; ++d) share[static_cast<size_t>(d + 255)] = static_cast<int>(std::round(d * weight));

  Area area{rect.left, rect.top, rect.right, rect.bottom};
  const int64_t target_x = int64_t{target_at.x} - rect.left, target_y = int64_t{target_at.y} - rect.top;
  const int64_t second_x = int64_t{source2_at.x} - rect.left, second_y = int64_t{source2_at.y} - rect.top;
  Restrict(area, source1, 0, 0);
  Restrict(area, source2, second_x, second_y);
  Restrict(area, target, target_x, target_y);
  if (area.empty()) return;
  const std::vector<uint8_t> first = CopyPixels(source1, area);
  const std::vector<uint8_t> second = CopyPixels(source2, area, second_x, second_y);
  const size_t row_bytes = static_cast<size_t>(area.width()) * kBytesPerPixel;
  for (int64_t y = area.top; y < area.bottom; ++y) {
    uint8_t* out = target.ScanLine(static_cast<int>(y + target_y)) + (area.left + target_x) * kBytesPerPixel;
    const size_t at = static_cast<size_t>(y - area.top) * row_bytes;
    for (size_t i = 0; i < row_bytes; ++i) {
      const int s1 = first[at + i];
      const int s2 = second[at + i];
      out[i] = static_cast<uint8_t>(s2 + share[static_cast<size_t>(s1 - s2 + 255)]);
    }
  }
}

}  // namespace zlk
