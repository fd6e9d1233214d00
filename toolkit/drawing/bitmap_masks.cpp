// Masks and derived images: the mask and masked image of a key colour, the
// four-level grey image, the embossed disabled image and drawing a picture
// through the colour areas of a mask bitmap. Monochrome work goes through
// device-monochrome bitmaps, whose blits follow the DCs' colours.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>

#include "common/gdi_scope.h"
#include "plat/forms/exceptions.h"
#include "plat/gdi.h"
#include "zlk/bitmap_drawing.h"

namespace zlk {
namespace {

constexpr plat::DWORD kBrushWhereSourceSet = 0x00E20746;  // brush where the source is all ones, else destination
constexpr plat::COLORREF kBlack = 0x000000;
constexpr plat::COLORREF kWhite = 0xFFFFFF;

// Brightness thresholds of the grey image, above the base m - 200.
constexpr int kGreyBaseBelowMean = 200;
constexpr int kWhiteAbove = 550;
constexpr int kHighlightAbove = 250;
constexpr int kShadowAbove = 50;

int Brightness(plat::COLORREF c) { return plat::GetRValue(c) + plat::GetGValue(c) + plat::GetBValue(c); }

// A colour bitmap of the size (a monochrome one is made colour first).
void SizeColorBitmap(plat::TBitmap& bitmap, int width, int height) {
  if (bitmap.Monochrome()) bitmap.SetPixelFormat(plat::pfDevice);
  bitmap.SetSize(width, height);
}

// Sets the bits of `mono` (selected in `mono_dc`) where `source` shows `key`:
// copied with `rop` (SRCCOPY sets the mask, SRCPAINT adds to it).
void MarkColor(plat::HDC mono_dc, plat::HDC source, int width, int height, plat::COLORREF key, plat::DWORD rop) {
  const plat::COLORREF old_back = plat::SetBkColor(source, key);
  plat::BitBlt(mono_dc, 0, 0, width, height, source, 0, 0, rop);
  plat::SetBkColor(source, old_back);
}

}  // namespace

void ZLKBmpCreateFromRect(plat::TBitmap* bitmap, const plat::RECT& rect, plat::TColor color) {
  if (bitmap == nullptr) return;
  const int width = std::max<int>(rect.right - rect.left, 0), height = std::max<int>(rect.bottom - rect.top, 0);
  SizeColorBitmap(*bitmap, width, height);
  if (bitmap->Empty()) return;
  ZLKFillSolid(bitmap->Canvas()->Handle(), plat::RECT{0, 0, width, height}, ZLKRgb(color));
}

void ZLKBmpCreateGrayscale(plat::TBitmap* target, plat::TBitmap* source) {
  if (target == nullptr || source == nullptr) return;
  target->Assign(source);
  if (target->Empty()) return;
  plat::HDC dc = target->Canvas()->Handle();
  const int width = target->Width(), height = target->Height();
  const plat::COLORREF key = plat::GetPixel(dc, 0, 0);
  int64_t sum = 0, count = 0;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const plat::COLORREF c = plat::GetPixel(dc, x, y);
      if (c == key) continue;
      sum += Brightness(c);
      ++count;
    }
  }
  // Nothing but the key colour: there is no mean to measure against.
  if (count == 0) return;
  const int base =
      static_cast<int>(std::lround(static_cast<double>(sum) / static_cast<double>(count))) - kGreyBaseBelowMean;
  const plat::COLORREF highlight = ZLKRgb(plat::clBtnHighlight), shadow = ZLKRgb(plat::clBtnShadow);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const plat::COLORREF c = plat::GetPixel(dc, x, y);
      if (c == key) continue;
      const int b = Brightness(c);
      plat::COLORREF level = kBlack;
      if (b > base + kWhiteAbove) {
        level = kWhite;
      } else if (b > base + kHighlightAbove) {
        level = highlight;
      } else if (b > base + kShadowAbove) {
        level = shadow;
      }
      plat::SetPixelV(dc, x, y, level);
    }
  }
  target->SetModified(true);
}

void ZLKBmpCreateMasksExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* mask, plat::TBitmap* image,
                          plat::TColor transparent) {
  if (canvas == nullptr || mask == nullptr || image == nullptr) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) {
    image->SetSize(0, 0);
    ZLKMakeMonoBitmap(*mask, 0, 0);
    return;
  }
  // The copy first: the canvas may belong to `mask`, which is replaced below.
  SizeColorBitmap(*image, width, height);
  plat::HDC image_dc = image->Canvas()->Handle();
  plat::BitBlt(image_dc, 0, 0, width, height, canvas->Handle(), rect.left, rect.top, plat::SRCCOPY);

  ScopedObject<plat::HBITMAP> mono(plat::CreateBitmap(width, height, 1, 1, nullptr));
  if (mono.get() == nullptr) throw plat::EOutOfResources("Out of system resources");
  {
    ScopedMemoryDc mono_dc;
    ScopedSelect selected(mono_dc.get(), mono.get());
    MarkColor(mono_dc.get(), image_dc, width, height, ZLKRgb(transparent), plat::SRCCOPY);
    // The image ANDed with the inverted mask: its transparent pixels go black.
    ScopedDcColors colors(image_dc, kWhite, kBlack);
    plat::BitBlt(image_dc, 0, 0, width, height, mono_dc.get(), 0, 0, plat::SRCAND);
  }
  mask->SetHandle(mono.release());
  image->SetModified(true);
}

void ZLKBmpCreateMasks(plat::TBitmap* source, plat::TBitmap* mask, plat::TBitmap* image, plat::TColor transparent) {
  if (source == nullptr || source->Empty()) return;
  const plat::RECT whole{0, 0, source->Width(), source->Height()};
  ZLKBmpCreateMasksExt(source->Canvas(), whole, mask, image, transparent);
}

void ZLKBmpDrawDisabledState(plat::TBitmap* target, plat::TBitmap* source, int x, int y) {
  if (target == nullptr || source == nullptr || source->Empty()) return;
  const int width = source->Width(), height = source->Height();
  if (target->Empty()) SizeColorBitmap(*target, width, height);
  const plat::COLORREF key = ZLKRgb(source->TransparentColor());
  plat::HDC target_dc = target->Canvas()->Handle();
  ZLKFillSolid(target_dc, plat::RECT{0, 0, target->Width(), target->Height()}, key);

  // The mask is black where the source shows anything but its transparent
  // colour and white: those are the pixels that get embossed.
  ScopedObject<plat::HBITMAP> mono(plat::CreateBitmap(width, height, 1, 1, nullptr));
  if (mono.get() == nullptr) throw plat::EOutOfResources("Out of system resources");
  ScopedMemoryDc mono_dc;
  ScopedSelect selected(mono_dc.get(), mono.get());
  plat::HDC source_dc = source->Canvas()->Handle();
  MarkColor(mono_dc.get(), source_dc, width, height, key, plat::SRCCOPY);
  MarkColor(mono_dc.get(), source_dc, width, height, kWhite, plat::SRCPAINT);

  // Mask black gives the text colour (all ones: the brush), white the
  // background colour (zero: the target stays).
  ScopedDcColors colors(target_dc, kWhite, kBlack);
  const struct {
    plat::TColor color;
    int dx;
  } kPasses[] = {{plat::clBtnHighlight, 1}, {plat::clBtnShadow, 0}};
  for (const auto& pass : kPasses) {
    ScopedObject<plat::HBRUSH> brush(plat::CreateSolidBrush(ZLKRgb(pass.color)));
    ScopedSelect brush_selected(target_dc, brush.get());
    plat::BitBlt(target_dc, x + pass.dx, y + pass.dx, width, height, mono_dc.get(), 0, 0, kBrushWhereSourceSet);
  }
  target->SetModified(true);
}

void ZLKMaskBmpDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* mask, plat::TBitmap* picture,
                    plat::TColor mask_color, plat::TColor transparent) {
  if (canvas == nullptr || mask == nullptr || picture == nullptr || mask->Empty() || picture->Empty()) return;
  const plat::TColor mask_rgb = static_cast<plat::TColor>(ZLKRgb(mask_color));
  const plat::TColor transparent_rgb = static_cast<plat::TColor>(ZLKRgb(transparent));
  // The mask bitmap's own pixels, black where it had the mask colour; the
  // mask bitmap itself becomes the monochrome mask, white there.
  auto inverse = std::make_unique<plat::TBitmap>();
  ZLKBmpCreateMasks(mask, mask, inverse.get(), mask_rgb);
  const plat::RECT bounds{0, 0, picture->Width(), picture->Height()};
  plat::RECT drawn{};
  ZLKBmpDrawExt(picture->Canvas(), bounds, inverse->Canvas(), drawn, mask, nullptr, kZLKNoColor, kZLKBmpMasked, bounds);
  ZLKBmpDrawExt(canvas, plat::RECT{rect.left, rect.top, rect.left + picture->Width(), rect.top + picture->Height()},
                picture->Canvas(), drawn, nullptr, picture->Palette(), transparent_rgb,
                kZLKBmpPalette | kZLKBmpTransparent, bounds);
  picture->SetModified(true);
}

}  // namespace zlk
