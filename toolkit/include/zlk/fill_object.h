// Fill property objects: how a shape or a control's area is filled (a
// brush, a brush pattern, a bitmap placed, stretched or tiled, a bitmap from
// an image list, or a gradient).
#ifndef ZLK_FILL_OBJECT_H_
#define ZLK_FILL_OBJECT_H_

#include <cstdint>
#include <memory>
#include <string>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "zlk/gradient.h"
#include "zlk/graphic_types.h"
#include "zlk/object.h"

namespace zlk {

enum class TZLKFillStyle { sfNone, sfBrushBitmap, sfBrush, sfBitmap, sfBitmapList, sfGradient };
using enum TZLKFillStyle;
enum class TZLKTileMode { tmNone, tmCenter, tmStretch, tmTile };
using enum TZLKTileMode;
enum class TZLKFillOption { foFillInner, foQuickDraw, foGrUseBitmap };
using enum TZLKFillOption;
using TZLKFillOptions = plat::TSet<TZLKFillOption>;

class TZLKShapeFill : public TZLKObject {
 public:
  TZLKShapeFill();
  ~TZLKShapeFill() override;
  void Assign(const plat::TPersistent* source) override;
  // "{Disabled}", "{Brush}", "{Bitmap}", "{BitmapList}", "{Gradient}";
  // sfBrushBitmap "{}".
  std::string GetSetStr() const override;

  plat::TBitmap* Bitmap() const { return bitmap_.get(); }
  void SetBitmap(const plat::TBitmap* bitmap);
  // The bitmap an image-list reference fetched (not published).
  plat::TBitmap* ListBitmap() const { return list_bitmap_.get(); }
  TZLKFillStyle Style() const { return style_; }
  void SetStyle(TZLKFillStyle style);
  TZLKGradient* Gradient() const { return gradient_.get(); }
  TZLKTileMode TileMode() const { return tile_mode_; }
  void SetTileMode(TZLKTileMode mode);

  // sfNone, or a bitmap style with an empty bitmap.
  bool GetEmpty() const;
  // False for sfBrushBitmap, sfBrush and tiled bitmaps.
  bool GetMustRedraw() const;
  plat::HPALETTE GetPalette() const;
  // The bitmap of the bitmap styles, else null.
  plat::TBitmap* GetBitmap() const;

 protected:
  explicit TZLKShapeFill(TZLKFillStyle style);
  // Every value of the other fill; call inside an update bracket, since the
  // owned objects notify as they change.
  void CopyShapeFill(const TZLKShapeFill& other);
  // The bitmap the current style fills with.
  plat::TBitmap* StyleBitmap() const;
  bool IsBitmapStyle() const { return style_ == sfBitmap || style_ == sfBitmapList; }

 private:
  std::unique_ptr<plat::TBitmap> bitmap_;
  std::unique_ptr<plat::TBitmap> list_bitmap_;
  TZLKFillStyle style_ = sfBrush;
  std::unique_ptr<TZLKGradient> gradient_;
  TZLKTileMode tile_mode_ = tmTile;
};

class TZLKFillObject : public TZLKShapeFill {
 public:
  TZLKFillObject();
  ~TZLKFillObject() override;
  void Assign(const plat::TPersistent* source) override;

  // Alignment and offsets place an unscaled bitmap (tmNone); changing them
  // notifies only then.
  TZLKAlignment Alignment() const { return alignment_; }
  void SetAlignment(TZLKAlignment alignment);
  plat::TBrush* Brush() const { return brush_.get(); }
  int OffsetX() const { return offset_x_; }
  void SetOffsetX(int offset);
  int OffsetY() const { return offset_y_; }
  void SetOffsetY(int offset);
  TZLKFillOptions Options() const { return options_; }
  void SetOptions(TZLKFillOptions options);

  // Fills the rectangle by the style; answers whether anything of the fill
  // itself was painted (an empty bitmap with foFillInner paints the colour
  // and answers false).
  bool FillCanvas(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color);
  // FillCanvas clipped to the rectangle (moved by the low and high 16 bits
  // of a non-zero offset); a gradient painted through a bitmap needs no clip.
  bool ClipFill(plat::TCanvas* canvas, const plat::RECT& rect, uint32_t offset, plat::TColor color);
  // Whether what lies below shows through the fill.
  bool GetTransparent() const;

 private:
  bool FillBitmap(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color);
  void FillBrushBitmap(plat::TCanvas* canvas, const plat::RECT& rect);

  TZLKAlignment alignment_ = agTopLeft;
  std::unique_ptr<plat::TBrush> brush_;
  int offset_x_ = 0;
  int offset_y_ = 0;
  TZLKFillOptions options_{foFillInner, foGrUseBitmap};
};

}  // namespace zlk

#endif  // ZLK_FILL_OBJECT_H_
