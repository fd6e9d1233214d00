// The windowless bases of the toolkit's controls: TZLKControl (mouse enter
// and exit events while enabled, a bounds-change event) and TZLKBaseControl,
// which takes its background from a transparent toolkit parent.
#ifndef ZLK_BASE_CONTROL_H_
#define ZLK_BASE_CONTROL_H_

#include <functional>

#include "plat/forms/controls.h"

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

class TZLKBaseControl : public TZLKControl {
 public:
  using TZLKControl::TZLKControl;
  // The parent offers a background to copy from.
  bool CheckOptimized();
  // Copies the parent's background under `rect` (client coordinates);
  // false when there is none.
  bool BackDrawArea(plat::TCanvas* canvas, const plat::RECT& rect);

 protected:
  void Dispatch(plat::TMessage& msg) override;
};

}  // namespace zlk

#endif  // ZLK_BASE_CONTROL_H_
