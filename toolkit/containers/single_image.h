// The image interface over one bitmap, shared by the image containers whose
// list index names a single picture (bitmap lists, graphic lists, the
// connector's fetched image). A null bitmap is an invalid entry: nothing is
// drawn and the answers are empty.
#ifndef ZLK_CONTAINERS_SINGLE_IMAGE_H_
#define ZLK_CONTAINERS_SINGLE_IMAGE_H_

#include <cstdint>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"

namespace zlk {

class SingleImage {
 public:
  explicit SingleImage(plat::TBitmap* bitmap) : bitmap_(bitmap) {}

  bool IsValid() const { return bitmap_ != nullptr; }
  plat::TCanvas* Canvas() const;
  plat::RECT Bounds() const;
  // 0 the width, 1 the height.
  int Dimension(int which) const;
  // The bitmap copied into `target` (emptied for an invalid entry).
  void CopyTo(plat::TBitmap* target) const;
  plat::HPALETTE Palette() const;
  plat::TColor TransparentColor() const;
  // kZLKNoColor outside the bitmap.
  plat::TColor PixelAt(plat::POINT point) const;
  // At its own size, transparent in its transparent colour.
  void Draw(plat::TCanvas* canvas, int x, int y) const;
  void DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, uint16_t flags) const;
  // `color` as the transparent colour unless it is kZLKNoColor.
  void ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color, uint16_t flags) const;

 private:
  plat::TBitmap* bitmap_;
};

}  // namespace zlk

#endif  // ZLK_CONTAINERS_SINGLE_IMAGE_H_
