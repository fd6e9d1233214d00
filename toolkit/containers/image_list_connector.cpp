// The image-list connector and the graphic list: the drawing interface over
// standard image lists and over pictures. Images are fetched into a bitmap
// and drawn with its bottom-left colour as the transparent colour.
#include "zlk/image_list_connector.h"

#include "plat/forms/exceptions.h"
#include "plat/gdi.h"
#include "zlk/bitmap_drawing.h"

namespace zlk {
namespace {

plat::RECT BoundsOf(const plat::TBitmap* bitmap) { return plat::RECT{0, 0, bitmap->Width(), bitmap->Height()}; }

[[noreturn]] void RaiseNoItems() { plat::RaiseRes<plat::EAbstractError>(plat::SAbstractError); }

void DrawBitmap(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, plat::TBitmap* bitmap,
                plat::TColor transparent, uint16_t flags) {
  ZLKBmpDrawExt(canvas, rect, bitmap->Canvas(), drawn, (flags & kZLKBmpBrushCopy) ? bitmap : nullptr, nullptr,
                transparent, flags, BoundsOf(bitmap));
}

plat::TColor PixelOf(plat::TBitmap* bitmap, plat::POINT point) {
  if (point.x < 0 || point.y < 0 || point.x >= bitmap->Width() || point.y >= bitmap->Height()) return kZLKNoColor;
  return static_cast<plat::TColor>(plat::GetPixel(bitmap->Canvas()->Handle(), point.x, point.y));
}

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

plat::TCanvas* TZLKImageListConnector::BmpCanvas(int list) {
  plat::TBitmap* bitmap = Fetch(list, 0);
  return bitmap != nullptr ? bitmap->Canvas() : nullptr;
}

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
  plat::TBitmap* bitmap = Fetch(list, image);
  return bitmap != nullptr ? bitmap->TransparentColor() : kZLKNoColor;
}

plat::TColor TZLKImageListConnector::GetColorAtPoint(plat::POINT point, int list, int image) {
  plat::TBitmap* bitmap = Fetch(list, image);
  return bitmap != nullptr ? PixelOf(bitmap, point) : kZLKNoColor;
}

void TZLKImageListConnector::Draw(plat::TCanvas* canvas, int x, int y, int list, int image) {
  plat::TBitmap* bitmap = Fetch(list, image);
  if (bitmap == nullptr) return;
  plat::RECT drawn{};
  DrawBitmap(canvas, plat::RECT{x, y, x + bitmap->Width(), y + bitmap->Height()}, drawn, bitmap,
             bitmap->TransparentColor(), kZLKBmpTransparent);
}

void TZLKImageListConnector::DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list,
                                     int image, uint16_t flags) {
  drawn = plat::RECT{};
  plat::TBitmap* bitmap = Fetch(list, image);
  if (bitmap != nullptr) DrawBitmap(canvas, rect, drawn, bitmap, bitmap->TransparentColor(), flags);
}

void TZLKImageListConnector::ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int image,
                                      plat::TColor color, uint16_t flags) {
  plat::TBitmap* bitmap = Fetch(list, image);
  if (bitmap == nullptr) return;
  ZLKBmpClipDrawExt(canvas, rect, bitmap->Canvas(), BoundsOf(bitmap), flags, 0,
                    color != kZLKNoColor ? color : bitmap->TransparentColor(),
                    (flags & kZLKBmpBrushCopy) ? bitmap : nullptr);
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

plat::TCanvas* TZLKGraphicList::BmpCanvas(int list) {
  plat::TBitmap* bitmap = BitmapAt(list);
  return bitmap != nullptr ? bitmap->Canvas() : nullptr;
}

plat::RECT TZLKGraphicList::ItemRect(int list, int) {
  plat::TBitmap* bitmap = BitmapAt(list);
  return bitmap != nullptr ? BoundsOf(bitmap) : plat::RECT{};
}

int TZLKGraphicList::Dimensions(int list, int which) {
  plat::TBitmap* bitmap = BitmapAt(list);
  if (bitmap == nullptr) return 0;
  return which == 0 ? bitmap->Width() : bitmap->Height();
}

int TZLKGraphicList::ItemCount(int list) { return BitmapAt(list) != nullptr ? 1 : 0; }

bool TZLKGraphicList::IsValidItem(int list, int) { return BitmapAt(list) != nullptr; }

void TZLKGraphicList::GetBitmapItem(int list, int, plat::TBitmap* bitmap) {
  if (bitmap == nullptr) return;
  plat::TBitmap* source = BitmapAt(list);
  if (source == nullptr) {
    bitmap->SetSize(0, 0);
    return;
  }
  bitmap->Assign(source);
}

plat::HPALETTE TZLKGraphicList::Palette(int list) {
  plat::TBitmap* bitmap = BitmapAt(list);
  return bitmap != nullptr ? bitmap->Palette() : nullptr;
}

plat::TColor TZLKGraphicList::TransparentColor(int list, int) {
  plat::TBitmap* bitmap = BitmapAt(list);
  return bitmap != nullptr ? bitmap->TransparentColor() : kZLKNoColor;
}

plat::TColor TZLKGraphicList::GetColorAtPoint(plat::POINT point, int list, int) {
  plat::TBitmap* bitmap = BitmapAt(list);
  return bitmap != nullptr ? PixelOf(bitmap, point) : kZLKNoColor;
}

void TZLKGraphicList::Draw(plat::TCanvas* canvas, int x, int y, int list, int) {
  plat::TBitmap* bitmap = BitmapAt(list);
  if (bitmap == nullptr) return;
  plat::RECT drawn{};
  DrawBitmap(canvas, plat::RECT{x, y, x + bitmap->Width(), y + bitmap->Height()}, drawn, bitmap,
             bitmap->TransparentColor(), kZLKBmpTransparent);
}

void TZLKGraphicList::DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list, int,
                              uint16_t flags) {
  drawn = plat::RECT{};
  plat::TBitmap* bitmap = BitmapAt(list);
  if (bitmap != nullptr) DrawBitmap(canvas, rect, drawn, bitmap, bitmap->TransparentColor(), flags);
}

void TZLKGraphicList::ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int, plat::TColor color,
                               uint16_t flags) {
  plat::TBitmap* bitmap = BitmapAt(list);
  if (bitmap == nullptr) return;
  ZLKBmpClipDrawExt(canvas, rect, bitmap->Canvas(), BoundsOf(bitmap), flags, 0,
                    color != kZLKNoColor ? color : bitmap->TransparentColor(),
                    (flags & kZLKBmpBrushCopy) ? bitmap : nullptr);
}

bool ZLKIsSingleItemImageList(const TZLKCustomImageList* list) {
  return dynamic_cast<const TZLKBitmapList*>(list) != nullptr || dynamic_cast<const TZLKGraphicList*>(list) != nullptr;
}

bool ZLKIsCollectionImageList(const TZLKCustomImageList* list) {
  return dynamic_cast<const TZLKImageListConnector*>(list) != nullptr;
}

}  // namespace zlk
