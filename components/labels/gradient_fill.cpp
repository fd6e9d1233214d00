// The two-colour gradient fills: GradBitmap writes the pixels of a 24-bit
// bitmap through its rows; GradRect stretches a small gradient bitmap over
// a rectangle.
#include <cstdint>
#include <cstring>

#include "common/color_mix.h"
#include "common/plat_types.h"
#include "components/shadow_label.h"

namespace components {

namespace {

constexpr int kBytesPerPixel = 3;

void PutPixel(uint8_t* pixel, const Rgb& rgb) {
  pixel[0] = static_cast<uint8_t>(rgb.blue);
  pixel[1] = static_cast<uint8_t>(rgb.green);
  pixel[2] = static_cast<uint8_t>(rgb.red);
}

}  // namespace

void GradBitmap(plat::TBitmap* bitmap, plat::TColor a, plat::TColor b, bool is_vertical) {
  if (bitmap == nullptr || bitmap->Empty() || bitmap->Width() <= 0 || bitmap->Height() <= 0) return;
  bitmap->SetPixelFormat(plat::pf24bit);
  const int width = bitmap->Width();
  const int height = bitmap->Height();
  const size_t row_bytes = static_cast<size_t>(width) * kBytesPerPixel;
  if (is_vertical) {
    // Each row in its colour: pixel 0 first, then copied along the row.
    for (int y = 0; y < height; ++y) {
      uint8_t* row = bitmap->ScanLine(y);
      PutPixel(row, SplitColor(MixColors(a, b, y, height - 1)));
      for (int x = 1; x < width; ++x) std::memcpy(row + x * kBytesPerPixel, row, kBytesPerPixel);
    }
    return;
  }
  uint8_t* first = bitmap->ScanLine(0);
  for (int x = 0; x < width; ++x) PutPixel(first + x * kBytesPerPixel, SplitColor(MixColors(a, b, x, width - 1)));
  for (int y = 1; y < height; ++y) std::memcpy(bitmap->ScanLine(y), bitmap->ScanLine(0), row_bytes);
}

void GradRect(plat::TCanvas* canvas, const RECT& rect, plat::TColor a, plat::TColor b, bool is_vertical) {
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  if (canvas == nullptr || width <= 0 || height <= 0) return;
  plat::TBitmap gradient;
  gradient.SetPixelFormat(plat::pf24bit);
  if (is_vertical) {
    gradient.SetSize(1, height);
  } else {
    gradient.SetSize(width, height / 20 + 1);
  }
  GradBitmap(&gradient, a, b, is_vertical);
  const plat::TCopyMode mode = canvas->CopyMode();
  canvas->SetCopyMode(plat::cmSrcCopy);
  canvas->StretchDraw(rect, &gradient);
  canvas->SetCopyMode(mode);
}

}  // namespace components
