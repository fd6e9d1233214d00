// Form backgrounds: a hook component that paints its owner form's client
// area when the form erases it, from an image list (TZLKBack, tiled) or by
// an owner-draw event. While it paints, the form's own erase never runs.
#ifndef ZLK_FORM_FILL_H_
#define ZLK_FORM_FILL_H_

#include <functional>

#include "plat/forms/canvas.h"
#include "plat/forms/streams.h"
#include "zlk/image_list_link.h"
#include "zlk/wndproc_component.h"

namespace zlk {

// Who paints: nobody, the component itself, or the OnPaint event.
enum class TZLKPaintMode { pcNone, pcControl, pcOwnerDraw };
using enum TZLKPaintMode;

// OnPaint of the form decorations: the canvas and the rectangle to paint.
using TZLKPaintEvent = std::function<void(plat::TObject* sender, plat::TCanvas* canvas, const plat::RECT& rect)>;

class TZLKCustomFormFill : public TZLKWndProcComponent, public TZLKImageListLink {
 public:
  explicit TZLKCustomFormFill(plat::TComponent* owner);
  ~TZLKCustomFormFill() override;

  // The client rectangle is filled with the form's colour before OnPaint.
  bool DefaultFill() const { return is_default_fill_; }
  void SetDefaultFill(bool is_default_fill) { is_default_fill_ = is_default_fill; }
  TZLKPaintMode PaintMode() const { return paint_mode_; }
  void SetPaintMode(TZLKPaintMode mode);
  // A resize invalidates the client area with erasing (default: without).
  bool EraseBack() const { return is_erase_back_; }
  void SetEraseBack(bool is_erase_back) { is_erase_back_ = is_erase_back; }
  // The form was resized since the hook started.
  bool Resized() const { return is_resized_; }

  TZLKPaintEvent OnPaint;

  void Init() override;

  // The form property "Internal": the attached list as a global identifier
  // when it is one of the global container's lists.
  bool HasInternal() const;
  void WriteInternal(plat::TStream& stream) const;
  void ReadInternal(plat::TStream& stream);

  // Paints the client area on `dc` (client coordinates); true when it did.
  // The base paints only in pcOwnerDraw with an OnPaint, never while loading.
  virtual bool PaintClientArea(plat::HDC dc);

 protected:
  bool HookProc(plat::TMessage& msg) override;
  void RestoreState() override;
  void Notification(plat::TComponent* component, plat::TOperation operation) override;
  // The list, its attachment or an index changed.
  virtual void GetIMLChange();
  // The owner form, when the owner is one.
  plat::TWinControl* OwnerControl() const;
  // Invalidates the owner's client area when it has a window.
  void InvalidateOwner(bool erase) const;

 private:
  bool is_default_fill_ = true;
  TZLKPaintMode paint_mode_ = pcControl;
  bool is_resized_ = false;
  bool is_erase_back_ = false;
};

// The published form fill: in pcControl the list's image tiled over the
// client area.
class TZLKBack : public TZLKCustomFormFill {
 public:
  using TZLKCustomFormFill::TZLKCustomFormFill;
  bool PaintClientArea(plat::HDC dc) override;
};

}  // namespace zlk

#endif  // ZLK_FORM_FILL_H_
