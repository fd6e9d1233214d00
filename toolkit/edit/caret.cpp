// The caret of the self-painted edits.
#include "zlk/caret.h"

#include "plat/user.h"
#include "zlk/containers.h"

namespace zlk {

TZLKCaret::TZLKCaret(plat::TWinControl* owner)
    : owner_(owner),
      bitmap_(std::make_unique<plat::TBitmap>()),
      image_link_(owner, [this] { TakeListImage(); }),
      blink_rate_(plat::GetCaretBlinkTime()),
      system_blink_rate_(blink_rate_) {}

TZLKCaret::~TZLKCaret() { DestroyCaret(); }

void TZLKCaret::SetWidth(uint16_t width) {
  width_ = width;
  Change();
}

void TZLKCaret::SetHeight(uint16_t height) {
  height_ = height;
  Change();
}

void TZLKCaret::SetStyle(TZLKCaretStyles style) {
  style_ = style;
  Change();
}

void TZLKCaret::SetBitmapMode(TZLKCaretBitmap mode) {
  bitmap_mode_ = mode;
  Change();
}

void TZLKCaret::SetBitmap(const plat::TBitmap* bitmap) {
  bitmap_->Assign(bitmap);
  Change();
}

void TZLKCaret::TakeListImage() {
  if (image_link_.IMLEmpty()) return;  // the bitmap stays as it was
  ImageList()->GetBitmapItem(ListIndex(), ImageIndex(), bitmap_.get());
  Change();
}

void TZLKCaret::SetBlinkRate(plat::UINT rate_ms) {
  blink_rate_ = rate_ms;
  if (is_enabled_) plat::SetCaretBlinkTime(blink_rate_);
  Change();
}

plat::SIZE TZLKCaret::Shape() const {
  switch (style_) {
    case TZLKCaretStyles::csDefault:
      return plat::SIZE{1, font_height_ > 0 ? font_height_ : height_};
    case TZLKCaretStyles::csBlock:
    case TZLKCaretStyles::csUnderBlock:
      return plat::SIZE{width_, height_};
    case TZLKCaretStyles::csUnder:
    case TZLKCaretStyles::csOver:
      return plat::SIZE{width_, 1};
    case TZLKCaretStyles::csBitmap:
      if (bitmap_mode_ == TZLKCaretBitmap::cbBmpSize) return plat::SIZE{bitmap_->Width(), bitmap_->Height()};
      return plat::SIZE{width_, height_};
  }
  return plat::SIZE{1, height_};
}

void TZLKCaret::BuildCaret() {
  if (owner_ == nullptr || !owner_->HandleAllocated()) return;
  const plat::SIZE shape = Shape();
  plat::HBITMAP image = nullptr;
  if (style_ == TZLKCaretStyles::csBitmap && !bitmap_->Empty()) {
    if (bitmap_mode_ == TZLKCaretBitmap::cbBmpSize) {
      image = bitmap_->Handle();
    } else {
      shape_bitmap_ = std::make_unique<plat::TBitmap>();
      shape_bitmap_->SetSize(shape.cx, shape.cy);
      if (bitmap_mode_ == TZLKCaretBitmap::cbStretch) {
        shape_bitmap_->Canvas()->StretchDraw(plat::RECT{0, 0, shape.cx, shape.cy}, bitmap_.get());
      } else {
        for (int y = 0; y < shape.cy; y += bitmap_->Height()) {
          for (int x = 0; x < shape.cx; x += bitmap_->Width()) shape_bitmap_->Canvas()->Draw(x, y, bitmap_.get());
        }
      }
      image = shape_bitmap_->Handle();
    }
  }
  plat::CreateCaret(owner_->Handle(), image, shape.cx, shape.cy);
  is_built_ = true;
}

void TZLKCaret::Enable() {
  if (owner_ == nullptr || owner_->ComponentState().Contains(plat::csDesigning)) return;
  is_enabled_ = true;
  if (!is_built_) BuildCaret();
  plat::SetCaretBlinkTime(blink_rate_);
  if (owner_->HandleAllocated()) plat::ShowCaret(owner_->Handle());
}

void TZLKCaret::Disable() {
  if (owner_ != nullptr && owner_->HandleAllocated()) plat::HideCaret(owner_->Handle());
  if (is_enabled_) plat::SetCaretBlinkTime(system_blink_rate_);
  is_enabled_ = false;
}

void TZLKCaret::DestroyCaret() {
  if (owner_ == nullptr || !owner_->HandleAllocated()) return;
  if (is_enabled_ || is_built_) plat::SetCaretBlinkTime(system_blink_rate_);
  if (is_built_) plat::DestroyCaret();
  is_built_ = false;
  is_enabled_ = false;
}

void TZLKCaret::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKCaret*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  blink_rate_ = other->blink_rate_;
  width_ = other->width_;
  height_ = other->height_;
  style_ = other->style_;
  Change();
}

}  // namespace zlk
