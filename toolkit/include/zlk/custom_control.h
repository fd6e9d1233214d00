// The windowed bases of the toolkit's controls: TZLKCustomControl (flat
// border lit while the mouse is over or the focus inside, mouse enter and
// exit events, events after the focus change, backgrounds taken from a
// toolkit parent), the panel and the bevel panel. Also the toolkit's own
// messages, which lie above the class library's block.
#ifndef ZLK_CUSTOM_CONTROL_H_
#define ZLK_CUSTOM_CONTROL_H_

#include <memory>

#include "plat/forms/bitmap.h"
#include "plat/forms/controls.h"
#include "plat/forms/forms.h"
#include "zlk/bevel.h"
#include "zlk/bitmap_effect_object.h"
#include "zlk/image_list_link.h"

namespace zlk {

constexpr plat::UINT CM_ZLKBACKCHANGED = 45262;        // a parent's background changed
constexpr plat::UINT CM_ZLKAFTERENTER = 45263;         // posted to itself after the focus came
constexpr plat::UINT CM_ZLKAFTEREXIT = 45264;          // posted to itself after the focus went
constexpr plat::UINT CM_ZLKBEVELCHANGED = 45265;       // a bevel panel's bevel was set
constexpr plat::UINT CM_ZLKSCROLLBOXSCROLLED = 45268;  // a toolkit scroll box scrolled
static_assert(CM_ZLKBACKCHANGED > plat::CM_LAST);

// Something a transparent toolkit control can take its background from: a
// toolkit parent, a toolkit scroll box, or a form's shape component.
class TZLKBackgroundSource {
 public:
  virtual ~TZLKBackgroundSource() = default;
  // A background bitmap can be had now.
  virtual bool BackBitmapCheck() = 0;
  virtual plat::TBitmap* BackBitmap() = 0;
  // A client point of this source in the background bitmap's coordinates.
  virtual plat::POINT BackMapPoint(plat::POINT point) = 0;
};

// The source a control on `parent` takes its background from: the parent
// itself when it is one, else the first non-visual component of the parent
// form that is one (the form's shape); null when there is none.
TZLKBackgroundSource* ZLKBackgroundSourceOf(plat::TWinControl* parent);

// Copies the part of `source`'s background behind `rect` onto `canvas`:
// `point` is rect's top-left in the source's coordinates, mapped through
// BackMapPoint; `effects` with an effect set change the copy on the way.
// False (nothing drawn) when the source has no bitmap now.
bool ZLKCopyBackground(plat::TCanvas* canvas, const plat::RECT& rect, TZLKBackgroundSource* source,
                       plat::POINT point, TZLKBitmapEffectObject* effects = nullptr);

// Sets or clears csOpaque in a control's style (transparent controls).
void ZLKSetOpaqueStyle(plat::TControlStyle& style, bool is_opaque);

enum class TZLKTransparencyMode { tmZLK, tmReal };
using enum TZLKTransparencyMode;

class TZLKCustomControl : public plat::TCustomControl, public TZLKBackgroundSource, public TZLKImageListLink {
 public:
  explicit TZLKCustomControl(plat::TComponent* owner);
  ~TZLKCustomControl() override;

  bool Flat() const { return is_flat_; }
  void SetFlat(bool is_flat);
  // Transparent clears the opaque style and makes the window again.
  bool Transparent() const { return is_transparent_; }
  void SetTransparent(bool is_transparent);
  TZLKTransparencyMode TransparencyMode() const { return transparency_mode_; }
  void SetTransparencyMode(TZLKTransparencyMode mode);
  bool Entered() const { return is_entered_; }
  bool MouseAbove() const { return is_mouse_above_; }

  // The effects on the background taken from the parent; setting copies.
  TZLKBitmapEffectObject* BackFX() const { return back_fx_.get(); }
  void SetBackFX(const TZLKBitmapEffectObject* effects) { back_fx_->Assign(effects); }

  // The background chain: a transparent control offers its parent's background.
  bool BackBitmapCheck() override;
  plat::TBitmap* BackBitmap() override;
  plat::POINT BackMapPoint(plat::POINT point) override;
  // Copies the background under `rect` (client coordinates) onto `canvas`;
  // false when there is none.
  bool BackDrawArea(plat::TCanvas* canvas, const plat::RECT& rect);
  // A client rectangle in screen coordinates.
  plat::RECT GetScreenRect(const plat::RECT& rect);
  // Invalidates the control's bounds in its parent.
  void InvalidateFrame();

  plat::TNotifyEvent OnMouseEnter;
  plat::TNotifyEvent OnMouseExit;
  plat::TNotifyEvent OnAfterEnter;
  plat::TNotifyEvent OnAfterExit;

 protected:
  // Transparent over a parent that offers its background.
  bool IsOptimized();
  bool IsRealTransparent() const { return is_transparent_ && transparency_mode_ == tmReal; }
  virtual void MouseEnter();
  virtual void MouseExit();
  // The background of the client area: the parent's, else the colour.
  virtual void FillControl();
  // The background of one rectangle, as FillControl does it.
  void RepBack(const plat::RECT& rect);
  // The raised ("front") and flat ("back") non-client borders.
  virtual void DrawFrontBorder();
  virtual void DrawBackBorder();
  void Paint() override;
  void CreateParams(plat::TCreateParams& params) override;
  void Dispatch(plat::TMessage& msg) override;
  void NotifyChildrenBackChanged();
  // The image list or an index changed: repaint (when asked to).
  virtual void ImageListChanged();
  // The background effects changed.
  virtual void BackFXChanged();
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  bool is_need_invalidate_ = true;

 private:
  void PostToSelf(plat::UINT message);
  std::unique_ptr<TZLKBitmapEffectObject> back_fx_;

  bool is_flat_ = false;
  bool is_transparent_ = false;
  TZLKTransparencyMode transparency_mode_ = tmZLK;
  bool is_entered_ = false;
  bool is_mouse_above_ = false;
};

// A panel: accepts controls, button-face colour.
class TZLKCustomPanel : public TZLKCustomControl {
 public:
  explicit TZLKCustomPanel(plat::TComponent* owner);
};

// A panel with a bevel. In the bevel's Windows mode the border is the
// window's own (a client edge with the 3D look, else a plain border); the
// other modes paint the bevel, and the children align inside it.
class TZLKCustomBevelPanel : public TZLKCustomPanel {
 public:
  explicit TZLKCustomBevelPanel(plat::TComponent* owner);
  ~TZLKCustomBevelPanel() override;
  TZLKBevel* Bevel() const { return bevel_.get(); }
  // Copies; the panel then tells itself (CM_ZLKBEVELCHANGED).
  void SetBevel(const TZLKBevel* bevel);

 protected:
  void CreateParams(plat::TCreateParams& params) override;
  plat::RECT AlignRect() override;
  void MouseEnter() override;
  void DrawFrontBorder() override;
  void Paint() override;
  // The bevel changed: a new window when the bevel asks for one, the
  // children aligned again, a repaint.
  virtual void BevelChanged();

 private:
  std::unique_ptr<TZLKBevel> bevel_;
};

// A windowed control whose window exists only while asked for: Handle()
// makes it, FreeResources destroys it (the control and its state stay).
class TZLKResWinControl : public plat::TWinControl {
 public:
  using plat::TWinControl::TWinControl;
  void FreeResources() {
    if (HandleAllocated()) DestroyHandle();
  }
};

// The index of the first component of `form` that `is_of_class` accepts;
// -1 when `form` is no form or holds none.
template <class T>
int ZLKCheckForFormComponent(plat::TComponent* form) {
  if (dynamic_cast<plat::TCustomForm*>(form) == nullptr) return -1;
  for (int i = 0; i < form->ComponentCount(); ++i) {
    if (dynamic_cast<T*>(form->Components(i)) != nullptr) return i;
  }
  return -1;
}

}  // namespace zlk

#endif  // ZLK_CUSTOM_CONTROL_H_
