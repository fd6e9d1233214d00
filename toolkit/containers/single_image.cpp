// One bitmap behind the image interface.
#include "containers/single_image.h"

#include "plat/gdi.h"
#include "zlk/bitmap_drawing.h"

namespace zlk {

plat::TCanvas* SingleImage::Canvas() const { return bitmap_ != nullptr ? bitmap_->Canvas() : nullptr; }

plat::RECT SingleImage::Bounds() const {
  return bitmap_ != nullptr ? plat::RECT{0, 0, bitmap_->Width(), bitmap_->Height()} : plat::RECT{};
}

int SingleImage::Dimension(int which) const {
  if (bitmap_ == nullptr) return 0;
  return which == 0 ? bitmap_->Width() : bitmap_->Height();
}

void SingleImage::CopyTo(plat::TBitmap* target) const {
  if (target == nullptr) return;
  if (bitmap_ == nullptr) {
    target->SetSize(0, 0);
    return;
  }
  target->Assign(bitmap_);
}

plat::HPALETTE SingleImage::Palette() const { return bitmap_ != nullptr ? bitmap_->Palette() : nullptr; }

plat::TColor SingleImage::TransparentColor() const {
  return bitmap_ != nullptr ? bitmap_->TransparentColor() : kZLKNoColor;
}

plat::TColor SingleImage::PixelAt(plat::POINT point) const {
  if (bitmap_ == nullptr || point.x < 0 || point.y < 0 || point.x >= bitmap_->Width() || point.y >= bitmap_->Height()) {
    return kZLKNoColor;
  }
  return static_cast<plat::TColor>(plat::GetPixel(bitmap_->Canvas()->Handle(), point.x, point.y));
}

void SingleImage::Draw(plat::TCanvas* canvas, int x, int y) const {
  if (bitmap_ == nullptr) return;
  plat::RECT drawn{};
  ZLKBmpDraw(canvas, plat::RECT{x, y, x + bitmap_->Width(), y + bitmap_->Height()}, bitmap_, drawn,
             bitmap_->TransparentColor(), kZLKBmpTransparent);
}

void SingleImage::DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, uint16_t flags) const {
  drawn = plat::RECT{};
  if (bitmap_ == nullptr) return;
  ZLKBmpDrawExt(canvas, rect, bitmap_->Canvas(), drawn, (flags & kZLKBmpBrushCopy) ? bitmap_ : nullptr, nullptr,
                bitmap_->TransparentColor(), flags, Bounds());
}

void SingleImage::ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color, uint16_t flags) const {
  if (bitmap_ == nullptr) return;
  ZLKBmpClipDrawExt(canvas, rect, bitmap_->Canvas(), Bounds(), flags, 0,
                    color != kZLKNoColor ? color : bitmap_->TransparentColor(),
                    (flags & kZLKBmpBrushCopy) ? bitmap_ : nullptr);
}

}  // namespace zlk
