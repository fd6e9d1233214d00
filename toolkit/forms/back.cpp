// TZLKBack: the image of the attached list tiled over the form's client
// area; without a valid image the base's owner-draw path (or nothing).
#include "drawing/palette_policy.h"
#include "plat/forms/controls.h"
#include "zlk/containers.h"
#include "zlk/form_fill.h"

namespace zlk {

namespace {

// ClipDraw flags: tiled, and the bitmap's palette selected unless the
// application realises palettes itself on a display of at most 8 bits.
constexpr uint16_t kTiledDrawQuick = 0x0020;
constexpr uint16_t kTiledDraw = 0x1020;

}  // namespace

bool TZLKBack::PaintClientArea(plat::HDC dc) {
  if (ComponentState().Contains(plat::csLoading)) return false;
  plat::TWinControl* owner = OwnerControl();
  if (PaintMode() != pcControl || IMLEmpty() || owner == nullptr || dc == nullptr) {
    return TZLKCustomFormFill::PaintClientArea(dc);
  }
  plat::TCanvas canvas;
  canvas.SetHandle(dc);
  const uint16_t flags = ZLKSkipsBitmapPalette() ? kTiledDrawQuick : kTiledDraw;
  ImageList()->ClipDraw(&canvas, owner->ClientRect(), ListIndex(), ImageIndex(), owner->Color(), flags);
  return true;
}

}  // namespace zlk
