// An item holding equal-sized images side by side in one strip, with a
// device-monochrome mask strip when masked (white where an image is
// transparent; the image strip is black there). Invariants: every image is
// Width x Height; Used = count x Width; the strips are at least Used wide
// and never wider than 32768 pixels; the Info list has one entry per image
// (bits 0-15 the cell's x, bit 16 set when the item was masked as the entry
// was made). Every operation that takes an image index checks it
// (0 <= index < count) and raises EInvalidGraphicOperation with the list
// index text outside; Delete of an index outside does nothing.
#ifndef ZLK_IMAGE_LIST_ITEM_H_
#define ZLK_IMAGE_LIST_ITEM_H_

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "zlk/graphic_types.h"
#include "zlk/list_items.h"

namespace zlk {

enum class TZLKDrawingStyle { dsFocus, dsSelected, dsNormal, dsTransparent };
using enum TZLKDrawingStyle;
enum class TZLKImageType { itImage, itMask };
using enum TZLKImageType;

class TZLKImageListItem : public TZLKListItem {
 public:
  static constexpr uint32_t kInfoMasked = 0x10000;

  explicit TZLKImageListItem(plat::TComponent* owner);
  ~TZLKImageListItem() override;
  TZLKListItemClassType Kind() const override { return icImageList; }
  void FreeData() override;
  bool GetEmpty() const override { return Count() == 0; }
  void ToRecord(TZLKListRecord& record) const override;
  void FromRecord(const TZLKListRecord& record) override;

  int Count() const { return static_cast<int>(info_.size()); }
  int Used() const { return Count() * width_; }
  const std::vector<uint32_t>& Info() const { return info_; }
  plat::TBitmap* ImageStrip() const { return image_.get(); }
  plat::TBitmap* MaskStrip() const { return mask_.get(); }

  int Width() const { return width_; }
  int Height() const { return height_; }
  // A new value above 0 clears the item; 0, negative values and the
  // current value change nothing.
  void SetWidth(int width);
  void SetHeight(int height);
  // Cells the strips grow by, held to 1 .. 32768 (from a file too).
  int AllocBy() const { return alloc_by_; }
  void SetAllocBy(int alloc_by);
  // Builds (all opaque) or drops the mask strip; the images stay.
  bool Masked() const { return is_masked_; }
  void SetMasked(bool masked);
  plat::TColor BlendColor() const { return blend_color_; }
  void SetBlendColor(plat::TColor color);
  plat::TColor BKColor() const { return bk_color_; }
  void SetBKColor(plat::TColor color);
  TZLKDrawingStyle DrawingStyle() const { return drawing_style_; }
  void SetDrawingStyle(TZLKDrawingStyle style);
  TZLKImageType ImageType() const { return image_type_; }
  void SetImageType(TZLKImageType type);
  TZLKSavePixelFormat PixelFormat() const { return pixel_format_; }
  void SetPixelFormat(TZLKSavePixelFormat format);

  // The first cell of `image` (and of `mask`) as a new image; neither
  // reserves an empty cell. Answers the index, or -1 when a bitmap's size
  // does not fit (its height must be Height and its width a non-zero
  // multiple of Width); nothing changes then.
  int Add(plat::TBitmap* image, plat::TBitmap* mask);
  // Masked: the mask made from the pixels of `transparent`.
  int AddMasked(plat::TBitmap* image, plat::TColor transparent);
  // Every image of another item of the same cell size, in one block.
  void AddImages(const TZLKImageListItem& other);
  // The other item's images inserted at `index`, in order, masks and all.
  void InsertImages(int index, const TZLKImageListItem& other);
  // At `index`; an index at or past the end adds.
  void Insert(int index, plat::TBitmap* image, plat::TBitmap* mask);
  void InsertMasked(int index, plat::TBitmap* image, plat::TColor transparent);
  // The cell's image (and mask; no mask on a masked item: fully opaque).
  void Replace(int index, plat::TBitmap* image, plat::TBitmap* mask);
  void ReplaceMasked(int index, plat::TBitmap* image, plat::TColor transparent);
  // The cells right of `index` move one cell left; the strips never grow.
  void Delete(int index);
  void Move(int from, int to);
  void Clear();

  // The cell (its mask, on a masked item) into `bitmap`, sized to one cell.
  void GetBitmap(int index, plat::TBitmap* bitmap) const;
  void GetMaskBitmap(int index, plat::TBitmap* bitmap) const;
  plat::RECT GetImageRect(int index) const;
  // The cell's bottom-left pixel.
  plat::TColor TransparentColor(int index) const;
  // The pixel at `point` from the cell's top-left; kZLKNoColor outside the cell.
  plat::TColor GetColorAtPoint(plat::POINT point, int index) const;

  // Image `index` at (x, y) by DrawingStyle and ImageType.
  void Draw(plat::TCanvas* canvas, int x, int y, int index) const;
  // The cell through the bitmap routines: masked items with their mask
  // strip (kZLKBmpMasked added), others with the cell's bottom-left colour
  // as the transparent colour (for ClipDraw: `color` unless it is
  // kZLKNoColor).
  void DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int index, uint16_t flags) const;
  void ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int index, plat::TColor color, uint16_t flags) const;

  // The bitmap as `count` images of its width / count (count >= 1 and a
  // cell at least one pixel wide, else EInvalidGraphicOperation with the
  // invalid image size text); masked with its transparent colour.
  void ConvertBmpToIML(plat::TBitmap* bitmap, int count, bool masked);
  // The same from a bitmap file, which must hold count whole cells; the
  // description becomes the file's bare name.
  void LoadFromBitmap(const std::string& file_name, int count, bool masked);
  // A one-item image list file (magic, Count 1, offset 17, the record).
  void SaveToFile(const std::string& file_name) const;
  // The first item of an image list file; the item is unchanged on failure.
  void LoadFromFile(const std::string& file_name);

 private:
  void CheckIndex(int index) const;
  // Height is Height and width a non-zero multiple of Width.
  bool Fits(const plat::TBitmap* bitmap) const;
  void CheckSize(const plat::TBitmap* bitmap) const;
  // One more cell at Used (the strips grow when full); its Info entry.
  int ReserveCell();
  // The strips' width at least `width` (at most 32768).
  void GrowStrips(int width);
  void CopyCells(int from_x, int to_x, int width);
  void Store(int index, plat::TBitmap* image, plat::TBitmap* mask);
  // Mask and masked image of `image` for `transparent`.
  void MakeMasked(plat::TBitmap* image, plat::TColor transparent, plat::TBitmap& masked, plat::TBitmap& mask) const;
  void Changed();

  std::unique_ptr<plat::TBitmap> image_;
  std::unique_ptr<plat::TBitmap> mask_;
  std::vector<uint32_t> info_;
  int width_ = 16;
  int height_ = 16;
  int alloc_by_ = 4;
  bool is_masked_ = false;
  plat::TColor blend_color_ = kZLKNoColor;
  plat::TColor bk_color_ = kZLKNoColor;
  TZLKDrawingStyle drawing_style_ = dsNormal;
  TZLKImageType image_type_ = itImage;
  TZLKSavePixelFormat pixel_format_ = spfDefault;
};

}  // namespace zlk

#endif  // ZLK_IMAGE_LIST_ITEM_H_
