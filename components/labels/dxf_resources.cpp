// The resource unit of the rotated labels: the shared surface, the
// check-box strip and the font-kind image list, loaded from the module's
// bitmaps "CHECKBOX", "TTFONT" and "DEVICEFONT" at start-up and freed at
// shutdown.
#include "labels/dxf_resources.h"

#include <memory>

#include "common/module_pictures.h"
#include "components/dxf_label.h"
#include "plat/forms/exceptions.h"
#include "plat/modules.h"

namespace components {

namespace {

using plat::TBitmap;
using plat::TImageList;

struct Shared {
  std::unique_ptr<TBitmap> draw_bmp;
  std::unique_ptr<TBitmap> cb_bmp;
  std::unique_ptr<TImageList> image_list;
};

Shared& State() {
  static Shared shared;
  return shared;
}

// The picture added with its own transparent colour (its bottom-left pixel).
void AddMasked(TImageList& list, TBitmap& picture) { list.AddMasked(&picture, picture.TransparentColor() & 0xFFFFFF); }

}  // namespace

namespace Dxfres {

void Acquire() {
  Shared& shared = State();
  if (shared.draw_bmp) return;
  auto draw_bmp = std::make_unique<TBitmap>();
  auto cb_bmp = std::make_unique<TBitmap>();
  try {
    cb_bmp->LoadFromResourceName(plat::ThisModule(), "CHECKBOX");
  } catch (const plat::Exception&) {
    // Offered to other components only: an empty one does.
  }
  const std::unique_ptr<TBitmap> true_type = ModulePictures::Load("TTFONT");
  const std::unique_ptr<TBitmap> device_font = ModulePictures::Load("DEVICEFONT");
  auto image_list = std::make_unique<TImageList>(nullptr, true_type->Width(), true_type->Height());
  AddMasked(*image_list, *true_type);
  AddMasked(*image_list, *device_font);
  shared.draw_bmp = std::move(draw_bmp);
  shared.cb_bmp = std::move(cb_bmp);
  shared.image_list = std::move(image_list);
}

void Release() {
  Shared& shared = State();
  shared.image_list.reset();
  shared.cb_bmp.reset();
  shared.draw_bmp.reset();
}

TBitmap* DrawBmp() { return State().draw_bmp.get(); }
TBitmap* CBBmp() { return State().cb_bmp.get(); }
TImageList* ImageList() { return State().image_list.get(); }

}  // namespace Dxfres
}  // namespace components
