// The form shape component: hooks its owner form's window procedure and
// gives the form a shaped window region (the client area's shape, with or
// without the caption strip), fills and frames it on erasing, lets the form
// be dragged by its client area, and offers the fill as the background of
// transparent toolkit controls on the form. Only one may stand on a form.
#ifndef ZLK_FORM_SHAPE_H_
#define ZLK_FORM_SHAPE_H_

#include <memory>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/forms.h"
#include "plat/forms/streams.h"
#include "zlk/custom_control.h"
#include "zlk/fill_object.h"
#include "zlk/image_list_link.h"
#include "zlk/region.h"
#include "zlk/wndproc_component.h"

namespace zlk {

class TZLKFormShape : public TZLKWndProcComponent, public TZLKBackgroundSource {
 public:
  // Indexes of SetBoolean.
  static constexpr int kShowFormCaption = 0;
  static constexpr int kFormDragable = 1;
  static constexpr int kUseRgnBitmap = 2;
  // Indexes of SetInteger.
  static constexpr int kListIndex = 0;
  static constexpr int kImageIndex = 1;

  // While designing, a second shape on the same form (or an owner that is
  // no form) raises ZLKEOneInstError.
  explicit TZLKFormShape(plat::TComponent* owner);
  ~TZLKFormShape() override;

  TZLKBorderRegion* Region() const { return region_.get(); }
  bool ShowFormCaption() const { return is_show_form_caption_; }
  bool FormDragable() const { return is_form_dragable_; }
  bool UseRgnBitmap() const { return is_use_rgn_bitmap_; }
  void SetBoolean(int index, bool value);
  TZLKFillObject* FillObject() const { return fill_object_.get(); }
  void SetFillObject(const TZLKFillObject* fill) { fill_object_->Assign(fill); }
  TZLKCustomImageList* ImageList() const { return images_.ImageList(); }
  void SetImageList(TZLKCustomImageList* list) { images_.SetImageList(list); }
  int ListIndex() const { return images_.ListIndex(); }
  int ImageIndex() const { return images_.ImageIndex(); }
  void SetInteger(int index, int value);

  // Sets the user region (of the points' polygon, or of `region`, which the
  // caller keeps), then shapes the form again.
  void SetPolygonShape(const std::vector<plat::POINT>& points);
  void SetRegionShape(plat::HRGN region);
  // Builds the form's window region from the region's shape, the frame and
  // the caption; not while loading.
  void ReRegion();
  // The fill and the frame on `dc` (the form's own DC when null).
  void PaintBorder(plat::HDC dc);

  // The region last given to the form's window (a copy kept here), the
  // client rectangle and the caption height it was made for.
  plat::HRGN WindowRegion() const { return window_region_; }
  plat::RECT InnerRect() const { return inner_rect_; }
  int CaptionHeight() const { return caption_height_; }

  // ---- Background for transparent controls on the form ----
  bool BackBitmapCheck() override;
  plat::TBitmap* BackBitmap() override;
  plat::POINT BackMapPoint(plat::POINT point) override { return point; }
  // Copies the background under `rect` moved by `point` onto `canvas`;
  // false when there is none.
  bool BackDrawArea(plat::TCanvas* canvas, const plat::RECT& rect, plat::POINT point);

  // ---- Stored property "ImageListIdent" ----
  // Stored while the image list is one of the global container's.
  bool HasImageListIdent() const;
  void WriteImageListIdent(plat::TStream& stream) const;
  void ReadImageListIdent(plat::TStream& stream);

 protected:
  bool HookProc(plat::TMessage& msg) override;
  void Loaded() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

 private:
  plat::TCustomForm* OwnerForm() const;
  bool IsDesigning() const { return ComponentState().Contains(plat::csDesigning); }
  bool IsMaskShown() const { return is_use_rgn_bitmap_ && region_->Shape() == rsBitmap; }
  // The form's client area is to be dragged here (`msg` answered HTCLIENT).
  bool IsDragPoint(const plat::TMessage& msg);
  // Fills the back bitmap by the fill object; the list's image first.
  void FillBackBitmap(int width, int height);
  void SetWindowRegionCopy(plat::HRGN region);

  std::unique_ptr<TZLKBorderRegion> region_;
  bool is_show_form_caption_ = true;
  bool is_form_dragable_ = true;
  bool is_use_rgn_bitmap_ = true;
  std::unique_ptr<TZLKFillObject> fill_object_;
  std::unique_ptr<plat::TBitmap> back_bitmap_;
  TZLKImageListLink images_;
  plat::HRGN window_region_ = nullptr;
  plat::RECT inner_rect_{};
  int caption_height_ = 0;
  bool is_nc_right_down_ = false;
  bool is_reregioning_ = false;  // a resize inside ReRegion comes back to it
  bool is_ending_ = false;
};

}  // namespace zlk

#endif  // ZLK_FORM_SHAPE_H_
