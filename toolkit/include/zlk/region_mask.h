// The persistent description of a shaped control: a window region as raw
// region data (a header of 32 bytes, then the rectangles, banded by top
// then left) and three border bitmaps (plain, up, down). Its stored
// properties are payload functions over streams: "RegionData" is the data
// alone (its length is the property's), each bitmap property a byte
// Compressed and the bitmap in the toolkit's typed stream form.
#ifndef ZLK_REGION_MASK_H_
#define ZLK_REGION_MASK_H_

#include <cstdint>
#include <memory>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/streams.h"
#include "plat/gdi.h"
#include "zlk/object.h"
#include "zlk/shape_props.h"

namespace zlk {

// The shadow preset of shaped regions: no shadow at first.
class TZLKRgnShadow : public TZLKShadow {
 public:
  TZLKRgnShadow() { SetStyle(hssNone); }
};

class TZLKRegionMask : public TZLKObject {
 public:
  static constexpr int kBorderBmp = 0;
  static constexpr int kBorderUpBmp = 1;
  static constexpr int kBorderDnBmp = 2;

  TZLKRegionMask();
  ~TZLKRegionMask() override;

  int32_t RegionDataSize() const { return static_cast<int32_t>(region_data_.size()); }
  const std::vector<uint8_t>& RegionData() const { return region_data_; }
  // The region the data describes (the caller owns it); null without data.
  plat::HRGN CreateRegion() const;
  // Takes the data of `region`, however large it is; false (nothing
  // changed) when the region gives none.
  bool GetRegionData(plat::HRGN region);
  uint8_t Compressed() const { return compressed_; }
  void SetCompressed(uint8_t compressed) { compressed_ = compressed; }
  plat::TPixelFormat PixelFormat() const { return pixel_format_; }
  void SetPixelFormat(plat::TPixelFormat format) { pixel_format_ = format; }
  plat::TBitmap* BorderBmp(int index) const { return bitmaps_[static_cast<size_t>(index)].get(); }
  void SetBorderBmp(int index, const plat::TBitmap* bitmap);
  // Size, data, the three bitmaps and Compressed, every time.
  void Assign(const plat::TPersistent* source) override;

  // ---- Stored properties ----
  bool HasRegionData() const { return !region_data_.empty(); }
  void WriteRegionData(plat::TStream& stream) const;
  // `length` bytes of region data; refused with EReadError (nothing read
  // past them, nothing changed) when the stream holds fewer or they are no
  // valid region.
  void ReadRegionData(plat::TStream& stream, int64_t length);
  bool HasBorderBmp(int index) const { return !BorderBmp(index)->Empty(); }
  void WriteBorderBmp(int index, plat::TStream& stream) const;
  void ReadBorderBmp(int index, plat::TStream& stream);

 private:
  // The typed stream's depth code of PixelFormat.
  int DepthCode() const;

  std::vector<uint8_t> region_data_;
  std::unique_ptr<plat::TBitmap> bitmaps_[3];
  uint8_t compressed_ = 0;
  plat::TPixelFormat pixel_format_ = plat::TPixelFormat::pfDevice;
};

}  // namespace zlk

#endif  // ZLK_REGION_MASK_H_
