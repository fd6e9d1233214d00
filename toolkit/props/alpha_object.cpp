// The alpha object: its image-list reference and the blending of its fill.
#include "zlk/alpha_object.h"

#include <algorithm>

#include "common/gdi_scope.h"
#include "common/prop_setter.h"
#include "plat/forms/sysutils.h"
#include "plat/gdi.h"
#include "zlk/bitmap_effects.h"
#include "zlk/container.h"
#include "zlk/containers.h"

namespace zlk {

// The fill is owned here and is handed this object's change handler. A change in the linked image
// list refetches the list bitmap into the fill.
TZLKAlphaObject::TZLKAlphaObject() : fill_(std::make_unique<TZLKFillObject>()) {
  fill_->OnChange = ChangeHandler();
  link_.OnChange = [this](plat::TObject*) { FetchListBitmap(); };
}

// Both handlers are cleared first, so neither the link nor the fill can call back into this object
// while it is being torn down.
TZLKAlphaObject::~TZLKAlphaObject() {
  link_.OnChange = nullptr;
  fill_->OnChange = nullptr;
}

// The indices are copied straight into the fields, skipping their setters, and before
// SetImageList. A fetch caused by a new list therefore already reads them. When the list is the
// same, SetImageList returns without fetching.
void TZLKAlphaObject::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKAlphaObject*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  BeginUpdate();
  list_index_ = other->list_index_;
  image_index_ = other->image_index_;
  strength_ = other->strength_;
  fill_->Assign(other->fill_.get());
  SetImageList(other->ImageList());
  EndUpdate(true);
}

// Any fill style other than none, brush or the two bitmap styles counts as a gradient. For
// instance, sfBrush at strength 0.5 gives "{Enabled (brush), strength: 0.500}".
std::string TZLKAlphaObject::GetSetStr() const {
  const TZLKFillStyle style = fill_->Style();
  if (style == sfNone) return "{Disabled}";
  const char* kind = "grad";
  if (style == sfBrush) {
    kind = "brush";
  } else if (style == sfBitmap || style == sfBitmapList) {
    kind = "bmp";
  }
  return std::string("{Enabled (") + kind + "), strength: " + plat::FloatToStrF(strength_, plat::ffFixed, 5, 3) + "}";
}

TZLKCustomImageList* TZLKAlphaObject::ImageList() const { return static_cast<TZLKCustomImageList*>(link_.Sender()); }

// The link is moved from the old list to the new one, so only the current list's changes reach it.
// The fetch runs even for a null list, which empties the list bitmap.
void TZLKAlphaObject::SetImageList(TZLKCustomImageList* list) {
  if (list == ImageList()) return;
  if (link_.Sender() != nullptr) link_.Sender()->UnRegisterChanges(&link_);
  if (list != nullptr) list->RegisterChanges(&link_);
  FetchListBitmap();
}

void TZLKAlphaObject::SetListIndex(int index) {
  if (index == list_index_) return;
  list_index_ = index;
  FetchListBitmap();
}

void TZLKAlphaObject::SetImageIndex(int index) {
  if (index == image_index_) return;
  image_index_ = index;
  FetchListBitmap();
}

// Strength is kept within 0 to 1, so 1.7 is stored as 1.0.
void TZLKAlphaObject::SetStrength(float strength) { ZLKSetProp(*this, strength_, std::clamp(strength, 0.0F, 1.0F)); }

// With no list, or an invalid pair of indices, the fill's list bitmap is sized to 0 by 0 rather
// than left holding an older image.
void TZLKAlphaObject::FetchListBitmap() {
  BeginUpdate();
  TZLKCustomImageList* list = ImageList();
  plat::TBitmap* target = fill_->ListBitmap();
  if (list != nullptr && list->IsValidItem(list_index_, image_index_)) {
    list->GetBitmapItem(list_index_, image_index_, target);
  } else {
    target->SetSize(0, 0);
  }
  EndUpdate(true);
}

// The fill is drawn over white into a 24-bit bitmap of the target's size, then blended over the
// whole target at strength_. The target itself is converted to 24 bits first.
void TZLKAlphaObject::AlphaBlend(plat::TBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->Empty() || fill_->Style() == sfNone) return;
  const int width = bitmap->Width(), height = bitmap->Height();
  bitmap->SetPixelFormat(plat::pf24bit);
  plat::TBitmap fill;
  fill.SetPixelFormat(plat::pf24bit);
  fill.SetSize(width, height);
  const plat::RECT whole{0, 0, width, height};
  ZLKFillSolid(fill.Canvas()->Handle(), whole, 0xFFFFFF);
  fill_->FillCanvas(fill.Canvas(), whole, plat::clWhite);
  if (!fill_->Bitmap()->Empty()) fill.SetTransparentColor(fill_->Bitmap()->TransparentColor());
  fill.SetPixelFormat(plat::pf24bit);
  ZLKBMPAlphaBlend(fill, *bitmap, whole, plat::POINT{0, 0}, *bitmap, strength_, plat::POINT{0, 0});
}

// Only the source rectangle is copied out and blended, so the source bitmap is left as it was. The
// result is stretched to dest_rect while drawing is clipped to canvas_rect.
void TZLKAlphaObject::ControlBlend(plat::TBitmap* bitmap, const plat::RECT& source_rect, const plat::RECT& dest_rect,
                                   plat::TCanvas* canvas, const plat::RECT& canvas_rect) {
  if (bitmap == nullptr || canvas == nullptr) return;
  const int width = source_rect.right - source_rect.left, height = source_rect.bottom - source_rect.top;
  if (width <= 0 || height <= 0) return;
  plat::TBitmap part;
  part.SetPixelFormat(plat::pf24bit);
  part.SetSize(width, height);
  plat::BitBlt(part.Canvas()->Handle(), 0, 0, width, height, bitmap->Canvas()->Handle(), source_rect.left,
               source_rect.top, plat::SRCCOPY);
  AlphaBlend(&part);
  plat::HDC dc = canvas->Handle();
  ScopedClipRect clipped(dc, canvas_rect);
  plat::StretchBlt(dc, dest_rect.left, dest_rect.top, dest_rect.right - dest_rect.left,
                   dest_rect.bottom - dest_rect.top, part.Canvas()->Handle(), 0, 0, width, height, plat::SRCCOPY);
}

// The image list is persisted as a global ident. Reading it back goes through SetImageList, so the
// link is registered and the bitmap fetched.
bool TZLKAlphaObject::HasInternal() const { return ZLKIsGlobalIdent(ImageList()); }

void TZLKAlphaObject::WriteInternal(plat::TStream& stream) const { ZLKWriteGlobalIdent(stream, ImageList()); }

void TZLKAlphaObject::ReadInternal(plat::TStream& stream) { SetImageList(ZLKReadGlobalIdent(stream)); }

}  // namespace zlk
