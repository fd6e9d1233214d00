// Drawing-object owners and the colour and monochrome helpers of the
// toolkit's drawing code.
#include "common/gdi_scope.h"

#include "plat/forms/exceptions.h"

namespace zlk {

ScopedPalette::ScopedPalette(plat::HDC dc, plat::HPALETTE palette) : dc_(dc) {
  // A null palette selects nothing and leaves old_ null, so the destructor restores nothing.
  if (palette == nullptr) return;
  old_ = plat::SelectPalette(dc, palette, FALSE);
  plat::RealizePalette(dc);
}

ScopedPalette::~ScopedPalette() {
  if (old_ != nullptr) plat::SelectPalette(dc_, old_, FALSE);
}

plat::COLORREF ZLKRgb(plat::TColor color) {
  // Negative values go through ColorToRGB first. Either way the mask keeps only the low 24 colour
  // bits.
  if (color < 0) return static_cast<plat::COLORREF>(plat::ColorToRGB(color)) & 0xFFFFFF;
  return static_cast<plat::COLORREF>(color) & 0xFFFFFF;
}

void ZLKMakeMonoBitmap(plat::TBitmap& bitmap, int width, int height) {
  // A zero or negative size leaves the bitmap without a handle rather than creating one.
  if (width <= 0 || height <= 0) {
    bitmap.SetHandle(nullptr);
    return;
  }
  // One plane at one bit per pixel makes the bitmap device-monochrome.
  plat::HBITMAP mono = plat::CreateBitmap(width, height, 1, 1, nullptr);
  if (mono == nullptr) throw plat::EOutOfResources("Out of system resources");
  bitmap.SetHandle(mono);
}

std::unique_ptr<plat::TBitmap> ZLKNewMonoBitmap(int width, int height) {
  auto bitmap = std::make_unique<plat::TBitmap>();
  ZLKMakeMonoBitmap(*bitmap, width, height);
  return bitmap;
}

bool ZLKIsDeviceMono(plat::TBitmap& bitmap) {
  plat::HBITMAP handle = bitmap.Handle();
  if (handle == nullptr) return false;
  plat::DIBSECTION section{};
  // For a device-dependent bitmap GetObject fills only the BITMAP part, so a returned size equal
  // to sizeof(BITMAP) excludes DIB sections before the bit depth is checked.
  const int size = plat::GetObject(handle, sizeof section, &section);
  return size == static_cast<int>(sizeof(plat::BITMAP)) && section.dsBm.bmBitsPixel == 1;
}

void ZLKFillSolid(plat::HDC dc, const plat::RECT& rect, plat::COLORREF color) {
  // The brush is never selected into the DC, so the DC's own brush is untouched; it is deleted at
  // scope end.
  ScopedObject<plat::HBRUSH> brush(plat::CreateSolidBrush(color));
  plat::FillRect(dc, &rect, brush.get());
}

}  // namespace zlk
