/*
 * Decides whether a bitmap's own palette is left out when it is drawn: this happens when the
 * application option aoAutoRealizePalette is set and the screen reports 8 or fewer bits per pixel.
 */
#include "drawing/palette_policy.h"

#include "plat/gdi.h"
#include "plat/user.h"
#include "zlk/application.h"

namespace zlk {
namespace {

constexpr int kPaletteDisplayBits = 8;

int ScreenBitsPerPixel() {
  plat::HDC screen = plat::GetDC(nullptr);
  // If the screen DC cannot be had, 0 bits are reported, which counts as a palette display.
  if (screen == nullptr) return 0;
  const int bits = plat::GetDeviceCaps(screen, plat::BITSPIXEL);
  plat::ReleaseDC(nullptr, screen);
  return bits;
}

}  // namespace

bool ZLKScreenIsPaletteDisplay() { return ScreenBitsPerPixel() <= kPaletteDisplayBits; }

bool ZLKSkipsBitmapPalette() {
  return ZLKApplication != nullptr && ZLKApplication->Options().Contains(aoAutoRealizePalette) &&
         ZLKScreenIsPaletteDisplay();
}

}  // namespace zlk
