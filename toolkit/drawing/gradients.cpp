// Gradient colour lists and painting. Every style is painted into a bitmap
// of the rectangle's size and copied in one blit, so bands that reach past
// the rectangle (ellipses, diagonals) never touch the canvas outside it.
#include "zlk/gradients.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

#include "common/gdi_scope.h"
#include "plat/gdi.h"

namespace zlk {
namespace {

// Radii of the outermost ellipse: the size over 1.4, which reaches past the
// corners (0.5 / 0.714 squared twice is below 1).
constexpr double kEllipseDivisor = 1.4;

// One 8-bit channel: shifts 0, 8 and 16 give the low, middle and high byte of the colour value.
int Channel(plat::COLORREF c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

// Moves each channel step / steps of the way from `from` to `to`, with MulDiv rounding; from 0 to
// 255 with step 1 of 3 gives 0 + 85. The clamp keeps any step outside 0..steps within a byte, and
// callers pass steps above zero.
plat::TColor Between(plat::COLORREF from, plat::COLORREF to, int step, int steps) {
  plat::COLORREF result = 0;
  for (int shift : {0, 8, 16}) {
    const int a = Channel(from, shift), b = Channel(to, shift);
    const int value = std::clamp(a + plat::MulDiv(step, b - a, steps), 0, 255);
    result |= static_cast<plat::COLORREF>(value) << shift;
  }
  return static_cast<plat::TColor>(result);
}

// Paints solid bands on one DC. The stock null pen is selected when the painter is built, so
// ellipses and polygons fill without outlines, and each figure gets its own brush, held by a
// ScopedObject for that call.
class BandPainter {
 public:
  explicit BandPainter(plat::HDC dc) : dc_(dc), no_pen_(dc, plat::GetStockObject(plat::NULL_PEN)) {}

  void Rect(const plat::RECT& r, plat::TColor color) { ZLKFillSolid(dc_, r, ZLKRgb(color)); }

  template <size_t N>
  void Polygon(const std::array<plat::POINT, N>& points, plat::TColor color) {
    ScopedObject<plat::HBRUSH> brush(plat::CreateSolidBrush(ZLKRgb(color)));
    ScopedSelect selected(dc_, brush.get());
    plat::Polygon(dc_, points.data(), static_cast<int>(N));
  }

  // Without a pen a figure leaves its right and bottom rows out: the box
  // grows by one so the ellipse fills all of `box`.
  void Ellipse(const plat::RECT& box, plat::TColor color) {
    ScopedObject<plat::HBRUSH> brush(plat::CreateSolidBrush(ZLKRgb(color)));
    ScopedSelect selected(dc_, brush.get());
    plat::Ellipse(dc_, box.left, box.top, box.right + 1, box.bottom + 1);
  }

 private:
  plat::HDC dc_;
  ScopedSelect no_pen_;
};

// Bands of the list over (0, 0, w, h) of the DC.
void PaintBands(plat::HDC dc, int w, int h, TZLKGradientStyle style, const TZLKColorList& list) {
  const int n = static_cast<int>(list.size());
  BandPainter paint(dc);
  switch (style) {
    case gstHorizontal:
      // Band edges are MulDiv(i, w, n), so neighbouring bands share edges and the last band ends
      // at w. For w = 10 and n = 3 the edges are 0, 3, 7 and 10.
      for (int i = 0; i < n; ++i) paint.Rect({plat::MulDiv(i, w, n), 0, plat::MulDiv(i + 1, w, n), h}, list[i]);
      break;
    case gstVertical:
      for (int i = 0; i < n; ++i) paint.Rect({0, plat::MulDiv(i, h, n), w, plat::MulDiv(i + 1, h, n)}, list[i]);
      break;
    case gstSquare:
      // Concentric rectangles, each inset by MulDiv(i, w, 2n) and MulDiv(i, h, 2n) on both sides
      // and painted over the one before. With w = 8 and n = 4 the last is inset by 3, which leaves
      // 2 pixels in the middle.
      for (int i = 0; i < n; ++i) {
        const int dx = plat::MulDiv(i, w, 2 * n), dy = plat::MulDiv(i, h, 2 * n);
        paint.Rect({dx, dy, w - dx, h - dy}, list[i]);
      }
      break;
    case gstElliptic:
      // The first band reaches past the corners: it fills the rectangle.
      paint.Rect({0, 0, w, h}, list[0]);
      for (int i = 1; i < n; ++i) {
        // Ellipse i has radii of (n - i) / (1.4 n) of the size and is centred in the bitmap. With
        // n = 4, band 1 has radii of about 0.54 w and 0.54 h, and each later band is smaller and
        // lies on top.
        const double scale = static_cast<double>(n - i) / (n * kEllipseDivisor);
        const double rx = w * scale, ry = h * scale;
        paint.Ellipse({static_cast<int>(std::lround(w / 2.0 - rx)), static_cast<int>(std::lround(h / 2.0 - ry)),
                       static_cast<int>(std::lround(w / 2.0 + rx)), static_cast<int>(std::lround(h / 2.0 + ry))},
                      list[i]);
      }
      break;
    case gstTopLeft:
    case gstTopRight:
    case gstBottomLeft:
    case gstBottomRight: {
      const bool is_right = style == gstTopRight || style == gstBottomRight;
      const bool is_bottom = style == gstBottomLeft || style == gstBottomRight;
      // Largest first, so colour 0 ends at the corner.
      for (int i = n - 1; i >= 0; --i) {
        // Band i covers (i + 1) / n of the width and height from the chosen corner. With n = 2 and
        // w = 10, band 1 fills the width and band 0 the 5 pixels next to the corner.
        const int bw = plat::MulDiv(i + 1, w, n), bh = plat::MulDiv(i + 1, h, n);
        const int left = is_right ? w - bw : 0, top = is_bottom ? h - bh : 0;
        paint.Rect({left, top, left + bw, top + bh}, list[i]);
      }
      break;
    }
    case gstTopLeftDiagonal:
    case gstTopRightDiagonal: {
      const bool is_right = style == gstTopRightDiagonal;
      const int corner_x = is_right ? w : 0;
      for (int i = n - 1; i >= 0; --i) {
        // Right triangles whose legs lie along the corner's two edges, 2 (i + 1) / n of the width
        // and height long. The largest has legs 2w and 2h, so its long side runs through the
        // opposite corner and it covers the whole bitmap.
        const int leg_x = plat::MulDiv(i + 1, 2 * w, n), leg_y = plat::MulDiv(i + 1, 2 * h, n);
        const std::array<plat::POINT, 3> triangle{
            {{corner_x, 0}, {is_right ? w - leg_x : leg_x, 0}, {corner_x, leg_y}}};
        paint.Polygon(triangle, list[i]);
      }
      break;
    }
  }
}

}  // namespace

plat::TColor ZLKGradientGetColor(plat::TColor color1, plat::TColor color2, int step, int steps) {
  // Without steps there is nothing to divide by, so color1 comes back unchanged.
  if (steps <= 0) return static_cast<plat::TColor>(ZLKRgb(color1));
  return Between(ZLKRgb(color1), ZLKRgb(color2), step, steps);
}

void ZLKGradientCreateColorList(plat::TColor color1, plat::TColor color2, int count, bool clear_list,
                                TZLKColorList& list) {
  // When appending, the list is kept and the loop starts at 1, skipping the first colour, so only
  // count - 1 colours are added; ZLKSuperGradientPaint relies on this to join runs without
  // repeating the colour they share.
  if (clear_list) list.clear();
  if (count <= 0) return;
  const plat::COLORREF from = ZLKRgb(color1), to = ZLKRgb(color2);
  // One colour is the first alone: there is no step to divide by.
  if (count == 1) {
    if (clear_list) list.push_back(static_cast<plat::TColor>(from));
    return;
  }
  // The colours go evenly from color1 to color2 inclusive: count 3 gives color1, their midpoint
  // and color2.
  for (int i = clear_list ? 0 : 1; i < count; ++i) list.push_back(Between(from, to, i, count - 1));
}

plat::HPALETTE ZLKGradientCreatePalette(const TZLKColorList& list) {
  if (list.empty()) return nullptr;
  // palNumEntries is a WORD, so at most 0xFFFF entries are used. The entries are copied one
  // PALETTEENTRY at a time into the bytes that follow the header, starting at the array's offset.
  const size_t count = std::min<size_t>(list.size(), 0xFFFF);
  std::vector<uint8_t> bytes(sizeof(plat::LOGPALETTE) + count * sizeof(plat::PALETTEENTRY));
  auto* logical = reinterpret_cast<plat::LOGPALETTE*>(bytes.data());
  logical->palVersion = 0x300;
  logical->palNumEntries = static_cast<plat::WORD>(count);
  for (size_t i = 0; i < count; ++i) {
    // PC_NOCOLLAPSE asks for each colour to get its own system palette entry rather than be
    // matched to an existing one.
    const plat::COLORREF c = ZLKRgb(list[i]);
    const plat::PALETTEENTRY entry{plat::GetRValue(c), plat::GetGValue(c), plat::GetBValue(c), plat::PC_NOCOLLAPSE};
    std::memcpy(bytes.data() + offsetof(plat::LOGPALETTE, palPalEntry) + i * sizeof entry, &entry, sizeof entry);
  }
  // The caller owns the palette; ZLKGradientPaint keeps it in a ScopedObject.
  return plat::CreatePalette(logical);
}

void ZLKGradientPaintExt(plat::TCanvas* canvas, const plat::RECT& rect, TZLKGradientStyle style,
                         const TZLKColorList& list, plat::HPALETTE palette, uint16_t /*flags*/) {
  const int w = rect.right - rect.left, h = rect.bottom - rect.top;
  // A null canvas, an empty list or a rectangle without area draws nothing, and flags are not read
  // here.
  if (canvas == nullptr || list.empty() || w <= 0 || h <= 0) return;
  plat::TBitmap bands;
  bands.SetSize(w, h);
  // The bands are painted at the bitmap's origin and then copied to rect's position in one blit.
  PaintBands(bands.Canvas()->Handle(), w, h, style, list);
  plat::HDC target = canvas->Handle();
  ScopedPalette selected(target, palette);
  plat::BitBlt(target, rect.left, rect.top, w, h, bands.Canvas()->Handle(), 0, 0, plat::SRCCOPY);
}

void ZLKGradientPaint(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color1, plat::TColor color2,
                      int count, TZLKGradientStyle style, uint16_t flags) {
  TZLKColorList list;
  ZLKGradientCreateColorList(color1, color2, count, true, list);
  // A palette is built only when kZLKGradientPalette is set, and it is held until the paint is
  // done.
  ScopedObject<plat::HPALETTE> palette((flags & kZLKGradientPalette) ? ZLKGradientCreatePalette(list) : nullptr);
  ZLKGradientPaintExt(canvas, rect, style, list, palette.get(), flags);
}

void ZLKSuperGradientPaint(plat::TCanvas* canvas, const plat::RECT& rect, std::span<const plat::TColor> colors,
                           int count, TZLKGradientStyle style, uint16_t flags) {
  if (colors.empty()) return;
  // The list starts with colors[0], and each pair then adds steps - 1 colours because appending
  // skips a run's first colour. With 3 colours and count 10, steps is 5 and the list ends with 9
  // colours. When steps is 1 or less, no pair adds anything.
  TZLKColorList list{static_cast<plat::TColor>(ZLKRgb(colors[0]))};
  const int pairs = static_cast<int>(colors.size()) - 1;
  if (pairs > 0) {
    const int steps = count / pairs;
    for (int i = 0; i < pairs; ++i) ZLKGradientCreateColorList(colors[i], colors[i + 1], steps, false, list);
  }
  // No palette is used here, and the palette flag is taken out of flags.
  ZLKGradientPaintExt(canvas, rect, style, list, nullptr, flags & ~kZLKGradientPalette);
}

}  // namespace zlk
