// Fills from bitmaps (a pattern ANDed in, a texture tiled from an origin) and
// bitmaps made from other pictures (an icon, the screen).
#include <algorithm>

#include "common/gdi_scope.h"
#include "plat/forms/exceptions.h"
#include "plat/gdi.h"
#include "plat/user.h"
#include "zlk/bitmap_drawing.h"

namespace zlk {
namespace {

constexpr plat::DWORD kDestAndPattern = 0x00A000C9;

}  // namespace

void ZLKFillPattern(plat::HDC dc, const plat::RECT& rect, plat::TBitmap* bitmap) {
  if (dc == nullptr || bitmap == nullptr || bitmap->Empty()) return;
  ScopedSelect hollow(dc, plat::GetStockObject(plat::HOLLOW_BRUSH));
  ScopedSelect no_pen(dc, plat::GetStockObject(plat::NULL_PEN));
  ScopedObject<plat::HBRUSH> pattern(plat::CreatePatternBrush(bitmap->Handle()));
  ScopedSelect selected(dc, pattern.get());
  plat::PatBlt(dc, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top, kDestAndPattern);
}

void ZLKFillTexture(plat::HDC dc, const plat::RECT& rect, plat::TBitmap* bitmap, plat::POINT origin) {
  if (dc == nullptr || bitmap == nullptr || bitmap->Empty()) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (origin.x < 0 || origin.y < 0 || width <= 0 || height <= 0) return;
  const int bw = bitmap->Width(), bh = bitmap->Height();
  const int ox = origin.x > bw ? origin.x % bw : origin.x;
  const int oy = origin.y > bh ? origin.y % bh : origin.y;
  plat::HDC source = bitmap->Canvas()->Handle();

  // One strip of the bitmap's height across the rectangle's width: the
  // columns from ox on, whole copies, then the first columns again.
  plat::TBitmap strip;
  strip.SetSize(width, bh);
  plat::HDC strip_dc = strip.Canvas()->Handle();
  int x = std::min(bw - ox, width);
  if (x > 0) plat::BitBlt(strip_dc, 0, 0, x, bh, source, ox, 0, plat::SRCCOPY);
  x = std::max(x, 0);
  for (; x + bw <= width; x += bw) plat::BitBlt(strip_dc, x, 0, bw, bh, source, 0, 0, plat::SRCCOPY);
  if (x < width) plat::BitBlt(strip_dc, x, 0, width - x, bh, source, 0, 0, plat::SRCCOPY);

  // The strip down the rectangle the same way, from row oy.
  int y = std::max(std::min(bh - oy, height), 0);
  if (y > 0) plat::BitBlt(dc, rect.left, rect.top, width, y, strip_dc, 0, oy, plat::SRCCOPY);
  for (; y + bh <= height; y += bh) plat::BitBlt(dc, rect.left, rect.top + y, width, bh, strip_dc, 0, 0, plat::SRCCOPY);
  if (y < height) plat::BitBlt(dc, rect.left, rect.top + y, width, height - y, strip_dc, 0, 0, plat::SRCCOPY);
}

void ZLKIcon2Bitmap(plat::TBitmap* bitmap, plat::TIcon* icon, plat::TColor background) {
  if (bitmap == nullptr || icon == nullptr || icon->Empty()) return;
  ZLKBmpCreateFromRect(bitmap, plat::RECT{0, 0, icon->Width(), icon->Height()}, background);
  // At the icon's own size (DrawIcon would take the system's icon size).
  plat::DrawIconEx(bitmap->Canvas()->Handle(), 0, 0, icon->Handle(), 0, 0, 0, nullptr, plat::DI_NORMAL);
  bitmap->SetModified(true);
}

void ZLKBmpFromDesktop(plat::TBitmap* bitmap, const plat::RECT& rect) {
  if (bitmap == nullptr) return;
  const int width = rect.right - rect.left, height = rect.bottom - rect.top;
  if (width <= 0 || height <= 0) return;
  bitmap->SetSize(width, height);
  struct ScreenDc {
    plat::HDC dc = plat::GetDC(nullptr);
    ~ScreenDc() {
      if (dc != nullptr) plat::ReleaseDC(nullptr, dc);
    }
  } screen;
  if (screen.dc == nullptr) throw plat::EOutOfResources("Out of system resources");
  plat::BitBlt(bitmap->Canvas()->Handle(), 0, 0, width, height, screen.dc, rect.left, rect.top, plat::SRCCOPY);
  bitmap->SetModified(true);
}

}  // namespace zlk
