// The general bitmap copy and its wrappers: where the copies go (plain,
// centred, stretched, tiled) is worked out first as a list of placements,
// then each placement is drawn plain, through masks or by the brush copy.
#include <algorithm>
#include <memory>
#include <vector>

#include "common/gdi_scope.h"
#include "drawing/palette_policy.h"
#include "plat/gdi.h"
#include "zlk/bitmap_drawing.h"

namespace zlk {
namespace {

// One copy: `source` (inside the source rectangle) into `dest`.
struct Placement {
  // Where this copy lands on the target canvas.
  plat::RECT dest;
  // The part of the source that is read. For tiles it is cut to the tile's size, starting at the
  // source rectangle's corner.
  plat::RECT source;
};

int WidthOf(const plat::RECT& r) { return r.right - r.left; }
int HeightOf(const plat::RECT& r) { return r.bottom - r.top; }

plat::RECT Sized(int left, int top, int width, int height) { return plat::RECT{left, top, left + width, top + height}; }

// The stretched rectangle: the whole target, or with a keep flag the
// source's aspect at the target's top-left.
plat::RECT StretchTarget(const plat::RECT& rect, int source_width, int source_height, uint16_t flags) {
  const int width = WidthOf(rect), height = HeightOf(rect);
  // If only the keep-width value is set, the width fits. If the full keep-aspect mask is set, the
  // choice follows the shapes. If none of the mask is set, the whole target is filled. Any other
  // value fits the height.
  const uint16_t keep = flags & kZLKBmpKeepAspect;
  bool fit_width = keep == kZLKBmpKeepWidth;
  if (keep == kZLKBmpKeepAspect) {
    // The width fits first when the target is relatively narrower.
    fit_width = int64_t{width} * source_height <= int64_t{height} * source_width;
  } else if (keep == 0) {
    return rect;
  }
  if (fit_width) return Sized(rect.left, rect.top, width, plat::MulDiv(source_height, width, source_width));
  // For example, a 200x100 target and a 40x40 source: 8000 <= 4000 is false, so the height fits,
  // giving MulDiv(40, 100, 40) = 100, a 100x100 area at the target's top-left.
  return Sized(rect.left, rect.top, plat::MulDiv(source_width, height, source_height), height);
}

// Tiling wins over stretching, and stretching wins over centring. With none of them set, one copy
// at source size goes at the rectangle's top-left.
std::vector<Placement> PlacementsFor(const plat::RECT& rect, const plat::RECT& source_rect, uint16_t flags) {
  const int sw = WidthOf(source_rect), sh = HeightOf(source_rect);
  std::vector<Placement> placements;
  if (flags & kZLKBmpTile) {
    // Tiles step by the source size from the top-left, and the last row and column are cut short.
    // For example, width 100 with sw 40 gives tiles at x 0, 40 and 80 with widths 40, 40 and 20.
    // The caller rejects sizes of 0 or less, which keeps these loops finite.
    for (int y = rect.top; y < rect.bottom; y += sh) {
      for (int x = rect.left; x < rect.right; x += sw) {
        const int w = std::min(sw, rect.right - x), h = std::min(sh, rect.bottom - y);
        placements.push_back({Sized(x, y, w, h), Sized(source_rect.left, source_rect.top, w, h)});
      }
    }
  } else if (flags & kZLKBmpStretch) {
    placements.push_back({StretchTarget(rect, sw, sh, flags), source_rect});
  } else if (flags & kZLKBmpCenter) {
    // A source larger than the rectangle gets a negative offset and overhangs it on both sides.
    const int left = rect.left + (WidthOf(rect) - sw) / 2, top = rect.top + (HeightOf(rect) - sh) / 2;
    placements.push_back({Sized(left, top, sw, sh), source_rect});
  } else {
    placements.push_back({Sized(rect.left, rect.top, sw, sh), source_rect});
  }
  return placements;
}

// Returns whether StretchBlt reported success. Equal sizes make it a plain copy.
bool Stretch(plat::HDC target, const plat::RECT& dest, plat::HDC source, const plat::RECT& from, plat::DWORD rop) {
  return plat::StretchBlt(target, dest.left, dest.top, WidthOf(dest), HeightOf(dest), source, from.left, from.top,
                          WidthOf(from), HeightOf(from), rop) != 0;
}

// The mask ANDed in (its white keeps the target), then the image ORed.
void DrawThroughMask(plat::HDC target, const plat::RECT& dest, plat::HDC mask, plat::HDC image,
                     const plat::RECT& from) {
  // For a monochrome mask, these colours turn its clear bits black and its set bits white, so the
  // AND keeps the target only where the mask is set.
  ScopedDcColors colors(target, plat::RGB(0, 0, 0), plat::RGB(255, 255, 255));
  Stretch(target, dest, mask, from, plat::SRCAND);
  Stretch(target, dest, image, from, plat::SRCPAINT);
}

plat::RECT MoveBy(const plat::RECT& r, int dx, int dy) {
  return plat::RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

}  // namespace

void ZLKBmpDrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::TCanvas* source, plat::RECT& drawn,
                   plat::TBitmap* bitmap, plat::HPALETTE palette, plat::TColor transparent, uint16_t flags,
                   const plat::RECT& source_rect) {
  // Reset first, so that every early return reports an empty area.
  drawn = plat::RECT{};
  if (canvas == nullptr || source == nullptr || WidthOf(source_rect) <= 0 || HeightOf(source_rect) <= 0) return;
  const std::vector<Placement> placements = PlacementsFor(rect, source_rect, flags);
  // The reported area is the union of all destinations, worked out before anything is drawn.
  for (const Placement& p : placements) plat::UnionRect(&drawn, &drawn, &p.dest);
  plat::HDC target = canvas->Handle();
  ScopedPalette selected(target, palette);

  // The first match wins: a mask bitmap, then a brush copy, then a transparent key colour.
  // Otherwise a plain stretch uses the canvas's copy mode.
  if ((flags & kZLKBmpMasked) && bitmap != nullptr && !bitmap->Empty()) {
    plat::HDC mask = bitmap->Canvas()->Handle();
    plat::HDC image = source->Handle();
    for (const Placement& p : placements) DrawThroughMask(target, p.dest, mask, image, p.source);
    return;
  }
  if ((flags & kZLKBmpBrushCopy) && bitmap != nullptr) {
    const plat::TColor key = bitmap->TransparentColor();
    for (const Placement& p : placements) canvas->BrushCopy(p.dest, bitmap, p.source, key);
    return;
  }
  if ((flags & kZLKBmpTransparent) && transparent != kZLKNoColor) {
    plat::TBitmap mask, image;
    // The mask and the masked image are built at the source rectangle's size on each call.
    ZLKBmpCreateMasksExt(source, source_rect, &mask, &image, transparent);
    plat::HDC mask_dc = mask.Canvas()->Handle();
    plat::HDC image_dc = image.Canvas()->Handle();
    for (const Placement& p : placements) {
      // The masks start at the source rectangle's corner.
      DrawThroughMask(target, p.dest, mask_dc, image_dc, MoveBy(p.source, -source_rect.left, -source_rect.top));
    }
    return;
  }
  plat::HDC from = source->Handle();
  for (const Placement& p : placements) Stretch(target, p.dest, from, p.source, canvas->CopyMode());
}

void ZLKBmpClipDrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::TCanvas* source,
                       const plat::RECT& source_rect, uint16_t flags, uint32_t offset, plat::TColor transparent,
                       plat::TBitmap* bitmap) {
  if (canvas == nullptr) return;
  plat::RECT drawn{};
  if (!(flags & kZLKBmpClip)) {
    ZLKBmpDrawExt(canvas, rect, source, drawn, bitmap, nullptr, transparent, flags, source_rect);
    return;
  }
  plat::RECT clip = rect;
  // The low 16 bits shift the clip right and the high 16 bits shift it down. For example,
  // 0x00050003 moves the clip by 3,5. The drawing rectangle itself stays put.
  if (offset != 0) clip = MoveBy(rect, static_cast<int>(offset & 0xFFFF), static_cast<int>(offset >> 16));
  ScopedClipRect clipped(canvas->Handle(), clip);
  ZLKBmpDrawExt(canvas, rect, source, drawn, bitmap, nullptr, transparent, flags, source_rect);
}

void ZLKBmpDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* bitmap, plat::RECT& drawn,
                plat::TColor transparent, uint16_t flags) {
  drawn = plat::RECT{};
  if (canvas == nullptr || bitmap == nullptr || bitmap->Empty()) return;
  // A palette is passed only with the palette flag and only when ZLKSkipsBitmapPalette() returns
  // false.
  plat::HPALETTE palette = (flags & kZLKBmpPalette) && !ZLKSkipsBitmapPalette() ? bitmap->Palette() : nullptr;
  const plat::RECT whole{0, 0, bitmap->Width(), bitmap->Height()};
  // The bitmap goes through only with the brush-copy flag, so the masked branch needs that flag
  // too.
  ZLKBmpDrawExt(canvas, rect, bitmap->Canvas(), drawn, (flags & kZLKBmpBrushCopy) ? bitmap : nullptr, palette,
                transparent, flags, whole);
}

void ZLKBmpClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* bitmap, uint16_t flags,
                    uint32_t offset, plat::TColor transparent) {
  if (canvas == nullptr || bitmap == nullptr || bitmap->Empty()) return;
  // A pen position with x equal to -1 on the bitmap's canvas skips the draw.
  if (bitmap->Canvas()->PenPos().x == -1) return;
  // Held until return, so the palette stays selected through the clipped draw.
  std::unique_ptr<ScopedPalette> selected;
  if ((flags & kZLKBmpPalette) && !ZLKSkipsBitmapPalette()) {
    selected = std::make_unique<ScopedPalette>(canvas->Handle(), bitmap->Palette());
  }
  const plat::RECT whole{0, 0, bitmap->Width(), bitmap->Height()};
  ZLKBmpClipDrawExt(canvas, rect, bitmap->Canvas(), whole, flags, offset, transparent,
                    (flags & kZLKBmpBrushCopy) ? bitmap : nullptr);
}

void ZLKBmpStretchDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TBitmap* bitmap) {
  plat::RECT drawn{};
  // No keep-aspect bits are set, so the bitmap fills the whole rectangle. The drawn area is
  // discarded.
  ZLKBmpDraw(canvas, rect, bitmap, drawn, 0, kZLKBmpPalette | kZLKBmpStretch);
}

void ZLKCopyBmpSize(plat::TBitmap* source, plat::TBitmap* target) {
  if (source == nullptr || target == nullptr) return;
  // Only the size is copied, not the pixels.
  target->SetSize(source->Width(), source->Height());
}

}  // namespace zlk
