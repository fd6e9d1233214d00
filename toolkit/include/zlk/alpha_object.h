// Alpha blending settings: a fill (a brush, a bitmap, an image from an image
// container, a gradient) laid over a picture with a strength. The image
// comes from an image container by list and image index, refetched
// whenever the container or either index changes.
#ifndef ZLK_ALPHA_OBJECT_H_
#define ZLK_ALPHA_OBJECT_H_

#include <memory>
#include <string>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "plat/forms/streams.h"
#include "zlk/change_link.h"
#include "zlk/fill_object.h"
#include "zlk/object.h"

namespace zlk {

class TZLKCustomImageList;

class TZLKAlphaObject : public TZLKObject {
 public:
  TZLKAlphaObject();
  ~TZLKAlphaObject() override;
  void Assign(const plat::TPersistent* source) override;
  // "{Disabled}" without a fill, else "{Enabled (brush|bmp|grad), strength: 0.600}".
  std::string GetSetStr() const override;

  // The container the image comes from (null when none, or when it was freed).
  TZLKCustomImageList* ImageList() const;
  void SetImageList(TZLKCustomImageList* list);
  int ListIndex() const { return list_index_; }
  void SetListIndex(int index);
  int ImageIndex() const { return image_index_; }
  void SetImageIndex(int index);
  // 1 shows the fill alone, 0 the picture alone.
  float Strength() const { return strength_; }
  void SetStrength(float strength);
  TZLKFillObject* FillObject() const { return fill_.get(); }

  // Blends the fill (on white) into the bitmap, which becomes 24-bit;
  // nothing for the fill style sfNone.
  void AlphaBlend(plat::TBitmap* bitmap);
  // `source_rect` of the bitmap blended, then copied to `dest_rect` of the
  // canvas, clipped to `canvas_rect`.
  void ControlBlend(plat::TBitmap* bitmap, const plat::RECT& source_rect, const plat::RECT& dest_rect,
                    plat::TCanvas* canvas, const plat::RECT& canvas_rect);

  // The form property "Internal": stored when the container is the global
  // container's bitmap or image list, as its global identifier; reading it
  // binds that list again.
  bool HasInternal() const;
  void WriteInternal(plat::TStream& stream) const;
  void ReadInternal(plat::TStream& stream);

 private:
  // The image of (ListIndex, ImageIndex) into the fill's ListBitmap (an
  // empty bitmap when there is none), with one notification.
  void FetchListBitmap();

  TZLKChangeLink link_;
  int list_index_ = 0;
  int image_index_ = 0;
  float strength_ = 0.6F;
  std::unique_ptr<TZLKFillObject> fill_;
};

}  // namespace zlk

#endif  // ZLK_ALPHA_OBJECT_H_
