// The drawing interface of the image containers: the abstract base, the
// bitmap list (one bitmap per item) and the image list (an image-list item
// per list index).
#include <typeinfo>

#include "containers/single_image.h"
#include "plat/forms/exceptions.h"
#include "plat/forms/runtime.h"
#include "plat/forms/typinfo.h"
#include "plat/gdi.h"
#include "zlk/bitmap_drawing.h"
#include "zlk/containers.h"
#include "zlk/image_list_item.h"

namespace zlk {
namespace {

constexpr plat::TColor kWhite = 0xFFFFFF;

[[noreturn]] void RaiseAbstract() { plat::RaiseRes<plat::EAbstractError>(plat::SAbstractError); }

// The class library's registry knows the item classes while it runs.
template <class Item>
void RegisterItemClass() {
  if (plat::forms::IsRunning()) plat::RegisterClass<Item>();
}

}  // namespace

// TZLKCustomImageList.

void TZLKCustomImageList::SetIndex(int index) {
  if (index < 0 || index >= ListCount()) {
    plat::RaiseRes<plat::EInvalidGraphicOperation>(plat::SListIndexError, {index});
  }
  index_ = index;
}

void TZLKCustomImageList::AssignDefaults(const TZLKCustomContainer& other) {
  TZLKCustomContainer::AssignDefaults(other);
  if (const auto* list = dynamic_cast<const TZLKCustomImageList*>(&other)) {
    default_pixel_format_ = list->default_pixel_format_;
  }
}

plat::TCanvas* TZLKCustomImageList::BmpCanvas(int) { RaiseAbstract(); }
plat::RECT TZLKCustomImageList::ItemRect(int, int) { RaiseAbstract(); }
int TZLKCustomImageList::Dimensions(int, int) { RaiseAbstract(); }
int TZLKCustomImageList::ItemCount(int) { RaiseAbstract(); }
bool TZLKCustomImageList::IsValidItem(int, int) { RaiseAbstract(); }
void TZLKCustomImageList::GetBitmapItem(int, int, plat::TBitmap*) { RaiseAbstract(); }
bool TZLKCustomImageList::Masked(int) { RaiseAbstract(); }
plat::HPALETTE TZLKCustomImageList::Palette(int) { RaiseAbstract(); }
plat::TColor TZLKCustomImageList::TransparentColor(int, int) { RaiseAbstract(); }
plat::TColor TZLKCustomImageList::GetColorAtPoint(plat::POINT, int, int) { RaiseAbstract(); }
void TZLKCustomImageList::Draw(plat::TCanvas*, int, int, int, int) { RaiseAbstract(); }
void TZLKCustomImageList::DrawExt(plat::TCanvas*, const plat::RECT&, plat::RECT&, int, int, uint16_t) {
  RaiseAbstract();
}
void TZLKCustomImageList::ClipDraw(plat::TCanvas*, const plat::RECT&, int, int, plat::TColor, uint16_t) {
  RaiseAbstract();
}

// TZLKBitmapList.

TZLKBitmapList::TZLKBitmapList(plat::TComponent* owner) : TZLKCustomImageList(owner, icBitmap) {
  RegisterItemClass<TZLKBitmapListItem>();
}

TZLKListItem* TZLKBitmapList::CreateItem(plat::TComponent* owner) const { return new TZLKBitmapListItem(owner); }

TZLKBitmapListItem* TZLKBitmapList::Bitmaps(int index) const {
  return static_cast<TZLKBitmapListItem*>(GetItem(index));
}

plat::TBitmap* TZLKBitmapList::ValidBitmap(int list) {
  if (list < 0 || list >= GetCount()) return nullptr;
  plat::TBitmap* bitmap = Bitmaps(list)->GetBitmap();
  return bitmap->Empty() ? nullptr : bitmap;
}

plat::TCanvas* TZLKBitmapList::BmpCanvas(int list) { return SingleImage(ValidBitmap(list)).Canvas(); }
plat::RECT TZLKBitmapList::ItemRect(int list, int) { return SingleImage(ValidBitmap(list)).Bounds(); }
int TZLKBitmapList::Dimensions(int list, int which) { return SingleImage(ValidBitmap(list)).Dimension(which); }
int TZLKBitmapList::ItemCount(int list) { return ValidBitmap(list) != nullptr ? 1 : 0; }
bool TZLKBitmapList::IsValidItem(int list, int) { return ValidBitmap(list) != nullptr; }
void TZLKBitmapList::GetBitmapItem(int list, int, plat::TBitmap* bitmap) {
  SingleImage(ValidBitmap(list)).CopyTo(bitmap);
}
plat::HPALETTE TZLKBitmapList::Palette(int list) { return SingleImage(ValidBitmap(list)).Palette(); }

plat::TColor TZLKBitmapList::TransparentColor(int list, int) {
  if (list < 0 || list >= GetCount()) return kWhite;
  return SingleImage(ValidBitmap(list)).TransparentColor();
}

plat::TColor TZLKBitmapList::GetColorAtPoint(plat::POINT point, int list, int) {
  if (list < 0 || list >= GetCount()) return kWhite;
  return SingleImage(ValidBitmap(list)).PixelAt(point);
}

void TZLKBitmapList::Draw(plat::TCanvas* canvas, int x, int y, int list, int) {
  SingleImage(ValidBitmap(list)).Draw(canvas, x, y);
}

void TZLKBitmapList::DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list, int,
                             uint16_t flags) {
  SingleImage(ValidBitmap(list)).DrawExt(canvas, rect, drawn, flags);
}

void TZLKBitmapList::ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int, plat::TColor color,
                              uint16_t flags) {
  SingleImage(ValidBitmap(list)).ClipDraw(canvas, rect, color, flags);
}

// TZLKImageList.

TZLKImageList::TZLKImageList(plat::TComponent* owner) : TZLKCustomImageList(owner, icImageList) {
  RegisterItemClass<TZLKImageListItem>();
}

TZLKListItem* TZLKImageList::CreateItem(plat::TComponent* owner) const { return new TZLKImageListItem(owner); }

TZLKImageListItem* TZLKImageList::ImageLists(int index) const {
  return static_cast<TZLKImageListItem*>(GetItem(index));
}

plat::TCanvas* TZLKImageList::BmpCanvas(int list) { return ImageLists(list)->ImageStrip()->Canvas(); }
plat::RECT TZLKImageList::ItemRect(int list, int image) { return ImageLists(list)->GetImageRect(image); }

int TZLKImageList::Dimensions(int list, int which) {
  const TZLKImageListItem* item = ImageLists(list);
  return which == 0 ? item->Width() : item->Height();
}

int TZLKImageList::ItemCount(int list) { return list >= 0 && list < GetCount() ? ImageLists(list)->Count() : 0; }

bool TZLKImageList::IsValidItem(int list, int image) {
  return list >= 0 && list < GetCount() && image >= 0 && image < ImageLists(list)->Count();
}

void TZLKImageList::GetBitmapItem(int list, int image, plat::TBitmap* bitmap) {
  ImageLists(list)->GetBitmap(image, bitmap);
}

bool TZLKImageList::Masked(int list) { return ImageLists(list)->Masked(); }
plat::HPALETTE TZLKImageList::Palette(int list) { return ImageLists(list)->ImageStrip()->Palette(); }
plat::TColor TZLKImageList::TransparentColor(int list, int image) { return ImageLists(list)->TransparentColor(image); }
plat::TColor TZLKImageList::GetColorAtPoint(plat::POINT point, int list, int image) {
  return ImageLists(list)->GetColorAtPoint(point, image);
}
void TZLKImageList::Draw(plat::TCanvas* canvas, int x, int y, int list, int image) {
  ImageLists(list)->Draw(canvas, x, y, image);
}
void TZLKImageList::DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list, int image,
                            uint16_t flags) {
  ImageLists(list)->DrawExt(canvas, rect, drawn, image, flags);
}
void TZLKImageList::ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int image, plat::TColor color,
                             uint16_t flags) {
  ImageLists(list)->ClipDraw(canvas, rect, image, color, flags);
}

// The other lists.

TZLKStringList::TZLKStringList(plat::TComponent* owner) : TZLKCustomContainer(owner, icStringList) {
  RegisterItemClass<TZLKStringListItem>();
}
TZLKListItem* TZLKStringList::CreateItem(plat::TComponent* owner) const { return new TZLKStringListItem(owner); }
TZLKStringListItem* TZLKStringList::Strings(int index) const {
  return static_cast<TZLKStringListItem*>(GetItem(index));
}

TZLKGenericList::TZLKGenericList(plat::TComponent* owner) : TZLKCustomContainer(owner, icGeneric) {
  RegisterItemClass<TZLKGenericListItem>();
}
TZLKListItem* TZLKGenericList::CreateItem(plat::TComponent* owner) const { return new TZLKGenericListItem(owner); }
TZLKGenericListItem* TZLKGenericList::Files(int index) const {
  return static_cast<TZLKGenericListItem*>(GetItem(index));
}

TZLKWaveList::TZLKWaveList(plat::TComponent* owner) : TZLKCustomContainer(owner, icWave) {
  RegisterItemClass<TZLKWaveListItem>();
}
TZLKListItem* TZLKWaveList::CreateItem(plat::TComponent* owner) const { return new TZLKWaveListItem(owner); }
TZLKWaveListItem* TZLKWaveList::Waves(int index) const { return static_cast<TZLKWaveListItem*>(GetItem(index)); }

}  // namespace zlk
