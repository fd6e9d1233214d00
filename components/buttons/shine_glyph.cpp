// Glyph treatments on the pixels of a 32-bit copy: colour arithmetic per
// component, glows grown through the transparent pixels around the glyph,
// checkerboards by (x + y) and the emboss mask. Every neighbour is read only
// inside the bitmap: a glyph touching its edge gets no glow beyond it, and
// the mask's last row and column have no lower-right neighbour to differ from.
#include "buttons/shine_glyph.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace components {

namespace {

using plat::TBitmap;

struct Pixels {
  int width = 0;
  int height = 0;
  std::vector<uint32_t> rgb;  // 0xRRGGBB, rows from the top
  uint32_t& At(int x, int y) { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  uint32_t At(int x, int y) const { return rgb[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)]; }
  bool Inside(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
};

// A 32-bit row holds blue, green, red and a spare byte per pixel.
Pixels ReadPixels(TBitmap& glyph) {
  TBitmap copy;
  copy.Assign(&glyph);
  copy.SetPixelFormat(plat::pf32bit);
  Pixels pixels{copy.Width(), copy.Height(), {}};
  pixels.rgb.resize(static_cast<size_t>(pixels.width) * static_cast<size_t>(pixels.height));
  for (int y = 0; y < pixels.height; ++y) {
    const uint8_t* row = copy.ScanLine(y);
    for (int x = 0; x < pixels.width; ++x) {
      const uint8_t* bgr = row + static_cast<size_t>(x) * 4;
      pixels.At(x, y) = uint32_t{bgr[2]} << 16 | uint32_t{bgr[1]} << 8 | bgr[0];
    }
  }
  return pixels;
}

std::unique_ptr<TBitmap> WritePixels(const Pixels& pixels) {
  auto bitmap = std::make_unique<TBitmap>();
  bitmap->SetPixelFormat(plat::pf32bit);
  bitmap->SetSize(pixels.width, pixels.height);
  for (int y = 0; y < pixels.height; ++y) {
    uint8_t* row = bitmap->ScanLine(y);
    for (int x = 0; x < pixels.width; ++x) {
      const uint32_t rgb = pixels.At(x, y);
      uint8_t* bgr = row + static_cast<size_t>(x) * 4;
      bgr[0] = static_cast<uint8_t>(rgb);
      bgr[1] = static_cast<uint8_t>(rgb >> 8);
      bgr[2] = static_cast<uint8_t>(rgb >> 16);
      bgr[3] = 0;
    }
  }
  return bitmap;
}

uint32_t RgbOf(plat::TColor color) {
  const auto ref = static_cast<uint32_t>(plat::ColorToRGB(color));
  return (ref & 0xFF) << 16 | (ref & 0xFF00) | (ref >> 16 & 0xFF);
}

// `mix` applied to each component of `x` and `s`.
template <class Mix>
uint32_t PerComponent(uint32_t x, uint32_t s, Mix mix) {
  uint32_t out = 0;
  for (int shift : {0, 8, 16}) {
    const int a = static_cast<int>(x >> shift & 0xFF);
    const int b = static_cast<int>(s >> shift & 0xFF);
    out |= static_cast<uint32_t>(std::clamp(mix(a, b), 0, 255)) << shift;
  }
  return out;
}

// Each transparent pixel beside (left, right, above, below) a pixel of
// `is_source` becomes `colour`; gives the pixels that did.
std::vector<bool> Glow(Pixels& pixels, uint32_t key, const std::vector<bool>& is_source, uint32_t colour) {
  std::vector<bool> grown(pixels.rgb.size(), false);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      const size_t at = static_cast<size_t>(y) * static_cast<size_t>(pixels.width) + static_cast<size_t>(x);
      if (is_source[at] || pixels.At(x, y) != key) continue;
      for (const auto& [dx, dy] : {std::pair{-1, 0}, std::pair{1, 0}, std::pair{0, -1}, std::pair{0, 1}}) {
        const int nx = x + dx;
        const int ny = y + dy;
        if (!pixels.Inside(nx, ny)) continue;
        if (is_source[static_cast<size_t>(ny) * static_cast<size_t>(pixels.width) + static_cast<size_t>(nx)]) {
          grown[at] = true;
          break;
        }
      }
    }
  }
  for (size_t i = 0; i < grown.size(); ++i) {
    if (grown[i]) pixels.rgb[i] = colour;
  }
  return grown;
}

bool IsOdd(int x, int y) { return ((x + y) & 1) != 0; }

}  // namespace

uint32_t GlyphKeyColor(TBitmap& glyph) {
  const Pixels pixels = ReadPixels(glyph);
  return pixels.At(0, pixels.height - 1);
}

std::unique_ptr<TBitmap> ShineGlyph(TBitmap& glyph, TActiveImageType type, plat::TColor shine) {
  Pixels pixels = ReadPixels(glyph);
  const uint32_t key = pixels.At(0, pixels.height - 1);
  const uint32_t s = RgbOf(shine);
  if (type == aiFrameLight || type == aiFrameLight2) {
    std::vector<bool> is_glyph(pixels.rgb.size());
    for (size_t i = 0; i < pixels.rgb.size(); ++i) is_glyph[i] = pixels.rgb[i] != key;
    std::vector<bool> glow = Glow(pixels, key, is_glyph, s);
    if (type == aiFrameLight2) {
      for (size_t i = 0; i < glow.size(); ++i) glow[i] = glow[i] || is_glyph[i];
      Glow(pixels, key, glow, s);
    }
    return WritePixels(pixels);
  }
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      uint32_t& p = pixels.At(x, y);
      if (p == key) continue;
      switch (type) {
        case aiXorLight: p ^= s; break;
        case aiHalfLight: p = PerComponent(p, s, [](int a, int b) { return (a + b) / 2; }); break;
        case aiQuaterLight: p = PerComponent(p, s, [](int a, int b) { return (a + 3 * b) / 4; }); break;
        case aiAddLight: p = PerComponent(p, s, [](int a, int b) { return std::min(255, a + b); }); break;
        case aiMaskLight:
          if (IsOdd(x, y)) p = s;
          break;
        default: break;
      }
    }
  }
  return WritePixels(pixels);
}

std::unique_ptr<TBitmap> FadedGlyph(TBitmap& glyph, TDisabledImageType type, plat::TColor face) {
  Pixels pixels = ReadPixels(glyph);
  const uint32_t key = pixels.At(0, pixels.height - 1);
  const uint32_t b = RgbOf(face);
  for (int y = 0; y < pixels.height; ++y) {
    for (int x = 0; x < pixels.width; ++x) {
      uint32_t& p = pixels.At(x, y);
      if (p == key) continue;
      switch (type) {
        case diGrayscale: {
          const uint32_t grey = ((p >> 16 & 0xFF) + (p >> 8 & 0xFF) + (p & 0xFF)) / 3;
          p = grey << 16 | grey << 8 | grey;
          break;
        }
        case diAlphaHalfTrans: p = PerComponent(p, b, [](int x1, int b1) { return (x1 + b1) / 2; }); break;
        case diAlphaQuaterTrans: p = PerComponent(p, b, [](int x1, int b1) { return (x1 + 3 * b1) / 4; }); break;
        case diMaskTrans:
          if (IsOdd(x, y)) p = key;
          break;
        default: break;
      }
    }
  }
  return WritePixels(pixels);
}

std::unique_ptr<TBitmap> EmbossMask(TBitmap& glyph) {
  Pixels pixels = ReadPixels(glyph);
  Pixels mask{pixels.width, pixels.height, std::vector<uint32_t>(pixels.rgb.size(), 0)};
  for (int y = 0; y + 1 < pixels.height; ++y) {
    for (int x = 0; x + 1 < pixels.width; ++x) {
      if (pixels.At(x, y) != pixels.At(x + 1, y + 1)) mask.At(x, y) = 0xFFFFFF;
    }
  }
  std::unique_ptr<TBitmap> bitmap = WritePixels(mask);
  bitmap->SetMonochrome(true);
  return bitmap;
}

}  // namespace components
