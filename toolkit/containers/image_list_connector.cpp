// The image-list connector and the graphic list: the drawing interface over
// standard image lists and over pictures. Images are fetched into a bitmap
// and drawn with its bottom-left colour as the transparent colour.
#include "zlk/image_list_connector.h"

#include "containers/single_image.h"
#include "plat/forms/exceptions.h"
#include "plat/gdi.h"
#include "zlk/bitmap_drawing.h"

namespace zlk {
namespace {

[[noreturn]] void RaiseNoItems() { plat::RaiseRes<plat::EAbstractError>(plat::SAbstractError); }

}  // namespace

// The connector's entries.

TZLKBorImageListItem::TZLKBorImageListItem(plat::TCollection* collection) : plat::TCollectionItem(collection) {
  link_.OnChange = [this](plat::TObject*) { Changed(false); };
}

TZLKBorImageListItem::~TZLKBorImageListItem() { link_.OnChange = nullptr; }

void TZLKBorImageListItem::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKBorImageListItem*>(source);
  if (other == nullptr) {
    plat::TCollectionItem::Assign(source);
    return;
  }
  name_ = other->name_;
  SetImageList(other->ImageList());
}

void TZLKBorImageListItem::SetName(const std::string& name) { name_ = name; }

void TZLKBorImageListItem::SetImageList(plat::TCustomImageList* list) {
  if (list == ImageList()) return;
  if (ImageList() != nullptr) ImageList()->UnRegisterChanges(&link_);
  if (list != nullptr) list->RegisterChanges(&link_);
  Changed(false);
}

TZLKBorImageListItems::TZLKBorImageListItems(TZLKImageListConnector* owner)
    : plat::TCollection(plat::CollectionItemClass<TZLKBorImageListItem>(), owner), connector_(owner) {}

void TZLKBorImageListItems::Update(plat::TCollectionItem*) { connector_->Change(); }

// TZLKImageListConnector.

TZLKImageListConnector::TZLKImageListConnector(plat::TComponent* owner)
    : TZLKCustomImageList(owner, icInvalid),
      lists_(std::make_unique<TZLKBorImageListItems>(this)),
      scratch_(std::make_unique<plat::TBitmap>()) {}

TZLKImageListConnector::~TZLKImageListConnector() = default;

TZLKListItem* TZLKImageListConnector::CreateItem(plat::TComponent*) const { RaiseNoItems(); }

plat::TCustomImageList* TZLKImageListConnector::ListAt(int list) const {
  if (list < 0 || list >= lists_->Count()) return nullptr;
  return lists_->Items(list)->ImageList();
}

plat::TBitmap* TZLKImageListConnector::Fetch(int list, int image) {
  if (!IsValidItem(list, image)) return nullptr;
  ListAt(list)->GetBitmap(image, scratch_.get());
  return scratch_.get();
}

plat::TCanvas* TZLKImageListConnector::BmpCanvas(int list) { return SingleImage(Fetch(list, 0)).Canvas(); }

plat::RECT TZLKImageListConnector::ItemRect(int list, int image) {
  plat::TCustomImageList* images = ListAt(list);
  if (images == nullptr || !IsValidItem(list, image)) return plat::RECT{};
  return plat::RECT{0, 0, images->Width(), images->Height()};
}

int TZLKImageListConnector::Dimensions(int list, int which) {
  plat::TCustomImageList* images = ListAt(list);
  if (images == nullptr) return 0;
  return which == 0 ? images->Width() : images->Height();
}

int TZLKImageListConnector::ItemCount(int list) {
  plat::TCustomImageList* images = ListAt(list);
  return images != nullptr ? images->Count() : 0;
}

bool TZLKImageListConnector::IsValidItem(int list, int image) {
  plat::TCustomImageList* images = ListAt(list);
  return images != nullptr && image >= 0 && image < images->Count();
}

void TZLKImageListConnector::GetBitmapItem(int list, int image, plat::TBitmap* bitmap) {
  if (bitmap == nullptr) return;
  if (!IsValidItem(list, image)) {
    bitmap->SetSize(0, 0);
    return;
  }
  ListAt(list)->GetBitmap(image, bitmap);
}

bool TZLKImageListConnector::Masked(int list) {
  plat::TCustomImageList* images = ListAt(list);
  return images != nullptr && images->Masked();
}

plat::TColor TZLKImageListConnector::TransparentColor(int list, int image) {
  return SingleImage(Fetch(list, image)).TransparentColor();
}

plat::TColor TZLKImageListConnector::GetColorAtPoint(plat::POINT point, int list, int image) {
  return SingleImage(Fetch(list, image)).PixelAt(point);
}

void TZLKImageListConnector::Draw(plat::TCanvas* canvas, int x, int y, int list, int image) {
  SingleImage(Fetch(list, image)).Draw(canvas, x, y);
}

void TZLKImageListConnector::DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list,
                                     int image, uint16_t flags) {
  SingleImage(Fetch(list, image)).DrawExt(canvas, rect, drawn, flags);
}

void TZLKImageListConnector::ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int image,
                                      plat::TColor color, uint16_t flags) {
  SingleImage(Fetch(list, image)).ClipDraw(canvas, rect, color, flags);
}

// The graphic list's entries.

TZLKGraphicListItem::TZLKGraphicListItem(plat::TCollection* collection)
    : plat::TCollectionItem(collection),
      picture_(std::make_unique<plat::TPicture>()),
      drawn_(std::make_unique<plat::TBitmap>()) {
  picture_->OnChange = [this](plat::TObject*) {
    is_drawn_valid_ = false;
    Changed(false);
  };
}

TZLKGraphicListItem::~TZLKGraphicListItem() { picture_->OnChange = nullptr; }

void TZLKGraphicListItem::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKGraphicListItem*>(source);
  if (other == nullptr) {
    plat::TCollectionItem::Assign(source);
    return;
  }
  name_ = other->name_;
  picture_->Assign(other->picture_.get());
}

void TZLKGraphicListItem::SetName(const std::string& name) { name_ = name; }

plat::TBitmap* TZLKGraphicListItem::AsBitmap() {
  plat::TGraphic* graphic = picture_->Graphic();
  if (graphic == nullptr || graphic->Empty()) return nullptr;
  if (auto* bitmap = dynamic_cast<plat::TBitmap*>(graphic)) return bitmap;
  if (!is_drawn_valid_) {
    drawn_->SetSize(graphic->Width(), graphic->Height());
    plat::PatBlt(drawn_->Canvas()->Handle(), 0, 0, graphic->Width(), graphic->Height(), plat::WHITENESS);
    drawn_->Canvas()->Draw(0, 0, graphic);
    is_drawn_valid_ = true;
  }
  return drawn_.get();
}

TZLKGraphicListItems::TZLKGraphicListItems(TZLKGraphicList* owner)
    : plat::TCollection(plat::CollectionItemClass<TZLKGraphicListItem>(), owner), list_(owner) {}

void TZLKGraphicListItems::Update(plat::TCollectionItem*) { list_->Change(); }

// TZLKGraphicList.

TZLKGraphicList::TZLKGraphicList(plat::TComponent* owner)
    : TZLKCustomImageList(owner, icInvalid), graphics_(std::make_unique<TZLKGraphicListItems>(this)) {}

TZLKGraphicList::~TZLKGraphicList() = default;

TZLKListItem* TZLKGraphicList::CreateItem(plat::TComponent*) const { RaiseNoItems(); }

plat::TBitmap* TZLKGraphicList::BitmapAt(int list) const {
  if (list < 0 || list >= graphics_->Count()) return nullptr;
  return graphics_->Items(list)->AsBitmap();
}

plat::TCanvas* TZLKGraphicList::BmpCanvas(int list) { return SingleImage(BitmapAt(list)).Canvas(); }
plat::RECT TZLKGraphicList::ItemRect(int list, int) { return SingleImage(BitmapAt(list)).Bounds(); }
int TZLKGraphicList::Dimensions(int list, int which) { return SingleImage(BitmapAt(list)).Dimension(which); }
int TZLKGraphicList::ItemCount(int list) { return BitmapAt(list) != nullptr ? 1 : 0; }
bool TZLKGraphicList::IsValidItem(int list, int) { return BitmapAt(list) != nullptr; }
void TZLKGraphicList::GetBitmapItem(int list, int, plat::TBitmap* bitmap) {
  SingleImage(BitmapAt(list)).CopyTo(bitmap);
}
plat::HPALETTE TZLKGraphicList::Palette(int list) { return SingleImage(BitmapAt(list)).Palette(); }
plat::TColor TZLKGraphicList::TransparentColor(int list, int) { return SingleImage(BitmapAt(list)).TransparentColor(); }
plat::TColor TZLKGraphicList::GetColorAtPoint(plat::POINT point, int list, int) {
  return SingleImage(BitmapAt(list)).PixelAt(point);
}
void TZLKGraphicList::Draw(plat::TCanvas* canvas, int x, int y, int list, int) {
  SingleImage(BitmapAt(list)).Draw(canvas, x, y);
}
void TZLKGraphicList::DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list, int,
                              uint16_t flags) {
  SingleImage(BitmapAt(list)).DrawExt(canvas, rect, drawn, flags);
}
void TZLKGraphicList::ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int, plat::TColor color,
                               uint16_t flags) {
  SingleImage(BitmapAt(list)).ClipDraw(canvas, rect, color, flags);
}

bool ZLKIsSingleItemImageList(const TZLKCustomImageList* list) {
  return dynamic_cast<const TZLKBitmapList*>(list) != nullptr || dynamic_cast<const TZLKGraphicList*>(list) != nullptr;
}

bool ZLKIsCollectionImageList(const TZLKCustomImageList* list) {
  return dynamic_cast<const TZLKImageListConnector*>(list) != nullptr;
}

}  // namespace zlk
