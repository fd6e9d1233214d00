// Panels that keep a costly background (an image-list image, a fill) in a
// cached bitmap, so that transparent children copy the part behind them
// instead of painting the panel again. A panel without a background of its
// own passes its parent's on while it is transparent.
#ifndef ZLK_PARENT_PANEL_H_
#define ZLK_PARENT_PANEL_H_

#include <memory>

#include "zlk/caption_3d.h"
#include "zlk/custom_control.h"
#include "zlk/fill_object.h"
#include "zlk/graphic_types.h"

namespace zlk {

class TZLKCustomParentPanel : public TZLKCustomBevelPanel {
 public:
  explicit TZLKCustomParentPanel(plat::TComponent* owner);
  ~TZLKCustomParentPanel() override;

  // The cached background; null while the panel has none.
  plat::TBitmap* Back() const { return back_.get(); }
  // Makes the cache when the panel has a background; unless forced, a
  // panel that only shrank keeps what it drew when MaySkipRedraw allows.
  void CreateBack(bool force);

  bool BackBitmapCheck() override;
  plat::TBitmap* BackBitmap() override;
  plat::POINT BackMapPoint(plat::POINT point) override;

 protected:
  // Whether the panel has a background to cache.
  virtual bool HasBackContent();
  // Draws the background into the cache.
  virtual void DrawBackContent(plat::TCanvas* canvas, const plat::RECT& rect);
  // A shrunk panel may keep its cache: only tiled drawing gives the same
  // pixels at the same places (image lists draw tiled).
  virtual bool MaySkipRedraw() { return true; }
  // The background of the client area: the cache, else the inherited fill.
  void FillControl() override;
  void ImageListChanged() override;
  void Resize() override;
  void Loaded() override;

 private:
  std::unique_ptr<plat::TBitmap> back_;
  plat::RECT covered_{0, 0, 0, 0};
};

class TZLKCustomPanelFill : public TZLKCustomParentPanel {
 public:
  explicit TZLKCustomPanelFill(plat::TComponent* owner);
  ~TZLKCustomPanelFill() override;

  TZLKAlignment Alignment() const { return alignment_; }
  void SetAlignment(TZLKAlignment alignment);
  TZLKFxCaption* CaptionFx() const { return caption_fx_.get(); }
  void SetCaptionFx(const TZLKFxCaption* caption) { caption_fx_->Assign(caption); }
  TZLKFillObject* FillObject() const { return fill_.get(); }
  void SetFillObject(const TZLKFillObject* fill) { fill_->Assign(fill); }
  bool TransparentBorder() const { return is_transparent_border_; }
  void SetTransparentBorder(bool is_transparent);

 protected:
  bool HasBackContent() override;
  void DrawBackContent(plat::TCanvas* canvas, const plat::RECT& rect) override;
  // Centred, stretched or aligned bitmaps and gradients change with the size.
  bool MaySkipRedraw() override { return !fill_->GetMustRedraw(); }
  void BackFXChanged() override;
  void Paint() override;
  void Dispatch(plat::TMessage& msg) override;

 private:
  void FillChanged();
  // The caption's effects or the font changed: both keep a turned caption
  // to a TrueType face, then the caption is laid out again.
  void CaptionFxChanged();
  void FontChanged();
  bool IsRotatedOnAFlatFont();
  void CaptionChanged();

  TZLKAlignment alignment_ = agCenter;
  std::unique_ptr<TZLKFxCaption> caption_fx_;
  std::unique_ptr<TZLKFillObject> fill_;
  bool is_transparent_border_ = false;
};

}  // namespace zlk

#endif  // ZLK_PARENT_PANEL_H_
