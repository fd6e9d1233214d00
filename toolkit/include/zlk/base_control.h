// The windowless bases of the toolkit's controls: TZLKControl (mouse enter
// and exit events while enabled, a bounds-change event) and TZLKBaseControl,
// which takes its background from a transparent toolkit parent.
#ifndef ZLK_BASE_CONTROL_H_
#define ZLK_BASE_CONTROL_H_

#include <functional>
#include <memory>

#include "plat/forms/controls.h"
#include "zlk/bitmap_effect_object.h"
#include "zlk/image_list_link.h"

namespace zlk {

// What changed in a bounds change: 2 moved, 1 resized.
constexpr int kZLKBoundsResized = 1;
constexpr int kZLKBoundsMoved = 2;
using TZLKBoundsChangeEvent = std::function<void(plat::TObject* sender, int changes)>;

class TZLKControl : public plat::TGraphicControl {
 public:
  explicit TZLKControl(plat::TComponent* owner);
  void SetBounds(int left, int top, int width, int height) override;

  plat::TNotifyEvent OnMouseEnter;
  plat::TNotifyEvent OnMouseExit;
  TZLKBoundsChangeEvent OnBoundsChange;

 protected:
  virtual void MouseEnter();
  virtual void MouseExit();
  void Dispatch(plat::TMessage& msg) override;
};

// Adds the image-list link and the background effects of the windowed base.
class TZLKBaseControl : public TZLKControl, public TZLKImageListLink {
 public:
  explicit TZLKBaseControl(plat::TComponent* owner);
  ~TZLKBaseControl() override;
  // The parent offers a background to copy from.
  bool CheckOptimized();
  // Copies the parent's background under `rect` (client coordinates),
  // through BackFX; false when there is none.
  bool BackDrawArea(plat::TCanvas* canvas, const plat::RECT& rect);

  TZLKBitmapEffectObject* BackFX() const { return back_fx_.get(); }
  void SetBackFX(const TZLKBitmapEffectObject* effects) { back_fx_->Assign(effects); }

 protected:
  virtual void ImageListChanged() { Invalidate(); }
  void Dispatch(plat::TMessage& msg) override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;

 private:
  std::unique_ptr<TZLKBitmapEffectObject> back_fx_;
};

}  // namespace zlk

#endif  // ZLK_BASE_CONTROL_H_
