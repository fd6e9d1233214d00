// The bitmap effect object: the effect chain in its fixed order over the
// 24-bit pixel routines, and the buffer that keeps its last result.
#include "zlk/bitmap_effect_object.h"

#include <algorithm>
#include <vector>

#include "common/prop_setter.h"
#include "plat/gdi.h"
#include "zlk/bitmap_effects.h"

namespace zlk {
namespace {

constexpr plat::POINT kOrigin{0, 0};

// Width and height may come out negative for an inverted rectangle.
int WidthOf(const plat::RECT& r) { return r.right - r.left; }
int HeightOf(const plat::RECT& r) { return r.bottom - r.top; }

// `rect` of the source as a new 24-bit bitmap.
void CopyPart(plat::TBitmap& source, const plat::RECT& rect, plat::TBitmap& target) {
  // A negative extent is clamped to 0, giving an empty target, and then nothing is copied.
  target.SetPixelFormat(plat::pf24bit);
  target.SetSize(std::max(WidthOf(rect), 0), std::max(HeightOf(rect), 0));
  if (target.Empty()) return;
  plat::BitBlt(target.Canvas()->Handle(), 0, 0, WidthOf(rect), HeightOf(rect), source.Canvas()->Handle(), rect.left,
               rect.top, plat::SRCCOPY);
}

}  // namespace

// The alpha object is handed this object's change handler, so its changes come out as this
// object's own.
TZLKBitmapEffectObject::TZLKBitmapEffectObject() : alpha_(std::make_unique<TZLKAlphaObject>()) {
  alpha_->OnChange = ChangeHandler();
}

TZLKBitmapEffectObject::~TZLKBitmapEffectObject() { alpha_->OnChange = nullptr; }

// SetBuffered runs last, so turning buffering off also frees the buffer. Effect fields are copied
// without their setters' clamps.
void TZLKBitmapEffectObject::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKBitmapEffectObject*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  BeginUpdate();
  alpha_->Assign(other->alpha_.get());
  is_flip_vertical_ = other->is_flip_vertical_;
  is_flip_horizontal_ = other->is_flip_horizontal_;
  is_gray_scale_ = other->is_gray_scale_;
  is_invert_ = other->is_invert_;
  is_monochrome_ = other->is_monochrome_;
  brightness_ = other->brightness_;
  SetBuffered(other->is_buffered_);
  EndUpdate(true);
}

// Monochrome adds no word. Flip vertical with brightness 10, for instance, gives "{FV,B}".
std::string TZLKBitmapEffectObject::GetSetStr() const {
  std::vector<const char*> words;
  if (alpha_->FillObject()->Style() != sfNone) words.push_back("alpha");
  if (is_flip_vertical_) words.push_back("FV");
  if (is_flip_horizontal_) words.push_back("FH");
  if (is_gray_scale_) words.push_back("GS");
  if (is_invert_) words.push_back("INV");
  if (brightness_ != 0) words.push_back("B");
  if (words.empty()) return "{Disabled}";
  std::string text = "{";
  for (size_t i = 0; i < words.size(); ++i) text += (i == 0 ? "" : ",") + std::string(words[i]);
  return text + "}";
}

// Any property change makes the buffered result stale, so the next draw recomputes it.
void TZLKBitmapEffectObject::Change() {
  is_buffer_valid_ = false;
  TZLKObject::Change();
}

void TZLKBitmapEffectObject::SetFlipVertical(bool flip) { ZLKSetProp(*this, is_flip_vertical_, flip); }
void TZLKBitmapEffectObject::SetFlipHorizontal(bool flip) { ZLKSetProp(*this, is_flip_horizontal_, flip); }
void TZLKBitmapEffectObject::SetGrayScale(bool gray) { ZLKSetProp(*this, is_gray_scale_, gray); }
void TZLKBitmapEffectObject::SetInvert(bool invert) { ZLKSetProp(*this, is_invert_, invert); }
void TZLKBitmapEffectObject::SetMonochrome(bool monochrome) { ZLKSetProp(*this, is_monochrome_, monochrome); }
void TZLKBitmapEffectObject::SetBrightness(int brightness) {
  ZLKSetProp(*this, brightness_, std::clamp(brightness, -kMaxBrightness, kMaxBrightness));
}

// Turning buffering off frees the bitmap. Either way, the buffer is marked invalid.
void TZLKBitmapEffectObject::SetBuffered(bool buffered) {
  if (buffered == is_buffered_) return;
  is_buffered_ = buffered;
  if (!buffered) buffer_.reset();
  Change();
}

bool TZLKBitmapEffectObject::HasEffect() const {
  return is_flip_vertical_ || is_flip_horizontal_ || is_gray_scale_ || is_invert_ || is_monochrome_ ||
         brightness_ != 0 || alpha_->FillObject()->Style() != sfNone;
}

// The effects run in place in this fixed order, each writing back at the rectangle's top-left.
// Monochrome, brightness and the alpha blend are applied by the callers.
void TZLKBitmapEffectObject::ApplyPixelEffects(plat::TBitmap& bitmap, const plat::RECT& rect) const {
  const plat::POINT at{rect.left, rect.top};
  if (is_flip_vertical_) ZLKBMPFlipVertical(bitmap, rect, bitmap, at);
  if (is_flip_horizontal_) ZLKBMPFlipHorizonzal(bitmap, rect, bitmap, at);
  if (is_gray_scale_) ZLKBMPGrayScale(bitmap, rect, bitmap, at);
  if (is_invert_) ZLKBMPInvert(bitmap, rect, bitmap, at);
}

void TZLKBitmapEffectObject::ApplyBrightness(plat::TBitmap& bitmap, const plat::RECT& rect) const {
  if (brightness_ != 0) {
    ZLKBMPBrightness(bitmap, rect, bitmap, static_cast<int16_t>(brightness_), plat::POINT{rect.left, rect.top});
  }
}

// A valid buffer stands for the whole pipeline. Its entire bitmap is copied to `at` whatever area
// the caller asked for, and the target is marked modified.
bool TZLKBitmapEffectObject::UseBuffer(plat::TBitmap* target, plat::POINT at) {
  if (!is_buffered_ || !is_buffer_valid_ || !buffer_) return false;
  plat::BitBlt(target->Canvas()->Handle(), at.x, at.y, buffer_->Width(), buffer_->Height(), buffer_->Canvas()->Handle(),
               0, 0, plat::SRCCOPY);
  target->SetModified(true);
  return true;
}

// The buffer is allocated on first use and holds a copy of `rect` of the result, which stays valid
// until Change.
void TZLKBitmapEffectObject::FillBuffer(plat::TBitmap& from, const plat::RECT& rect) {
  if (!is_buffered_) return;
  if (!buffer_) buffer_ = std::make_unique<plat::TBitmap>();
  CopyPart(from, rect, *buffer_);
  is_buffer_valid_ = true;
}

// The order matters: 24-bit pixel effects, then monochrome, then brightness, then the alpha blend.
// The result is buffered even when no effect applies.
void TZLKBitmapEffectObject::Draw(plat::TBitmap* bitmap) {
  if (bitmap == nullptr || bitmap->Empty()) return;
  if (UseBuffer(bitmap, kOrigin)) return;
  const plat::RECT whole{0, 0, bitmap->Width(), bitmap->Height()};
  if (HasEffect()) {
    bitmap->SetPixelFormat(plat::pf24bit);
    ApplyPixelEffects(*bitmap, whole);
    if (is_monochrome_) {
      // A round trip through 1 bit reduces the image to two colours. The return to 24 bits lets
      // brightness and the blend work on it.
      bitmap->SetPixelFormat(plat::pf1bit);
      bitmap->SetPixelFormat(plat::pf24bit);
    }
    ApplyBrightness(*bitmap, whole);
    alpha_->AlphaBlend(bitmap);
  }
  FillBuffer(*bitmap, whole);
}

void TZLKBitmapEffectObject::DrawCopy(plat::TBitmap* source, plat::TBitmap* target) {
  if (source == nullptr || target == nullptr) return;
  // The whole source, its last column and row included.
  CopyPart(*source, plat::RECT{0, 0, source->Width(), source->Height()}, *target);
  Draw(target);
}

// The copy comes from `rect`, but a valid buffer from an earlier call replaces it inside Draw.
void TZLKBitmapEffectObject::DrawCopyFromRect(plat::TBitmap* source, const plat::RECT& rect, plat::TBitmap* target) {
  if (source == nullptr || target == nullptr) return;
  CopyPart(*source, rect, *target);
  Draw(target);
}

// Monochrome and the alpha blend are not applied here. The result is placed at `point` and
// buffered at the rectangle's size; an empty rectangle draws nothing.
void TZLKBitmapEffectObject::DrawCopyRect(plat::TBitmap* source, const plat::RECT& rect, plat::POINT point,
                                          plat::TBitmap* target) {
  if (source == nullptr || target == nullptr || WidthOf(rect) <= 0 || HeightOf(rect) <= 0) return;
  if (UseBuffer(target, point)) return;
  plat::TBitmap worked;
  CopyPart(*source, rect, worked);
  const plat::RECT whole{0, 0, worked.Width(), worked.Height()};
  ApplyPixelEffects(worked, whole);
  ApplyBrightness(worked, whole);
  plat::BitBlt(target->Canvas()->Handle(), point.x, point.y, worked.Width(), worked.Height(), worked.Canvas()->Handle(),
               0, 0, plat::SRCCOPY);
  target->SetModified(true);
  FillBuffer(worked, whole);
}

// The whole source rectangle is processed, but only dest_rect of it, in the rectangle's own
// coordinates, replaces the plain copy in target. Draw also refills the buffer with the processed
// copy.
void TZLKBitmapEffectObject::DrawCutRect(plat::TBitmap* source, const plat::RECT& source_rect,
                                         const plat::RECT& dest_rect, plat::TBitmap* target) {
  if (source == nullptr || target == nullptr) return;
  plat::TBitmap worked;
  CopyPart(*source, source_rect, worked);
  Draw(&worked);
  CopyPart(*source, source_rect, *target);
  plat::BitBlt(target->Canvas()->Handle(), dest_rect.left, dest_rect.top, WidthOf(dest_rect), HeightOf(dest_rect),
               worked.Canvas()->Handle(), dest_rect.left, dest_rect.top, plat::SRCCOPY);
  target->SetModified(true);
}

// Effects are confined to dest_rect clipped to the target. A 100 by 50 target with dest_rect
// 80,40,120,60 gives area 80,40,100,50. With no overlap, the target keeps the plain copy.
void TZLKBitmapEffectObject::DrawCutRect2(plat::TBitmap* source, const plat::RECT& source_rect,
                                          const plat::RECT& dest_rect, plat::TBitmap* target) {
  if (source == nullptr || target == nullptr) return;
  CopyPart(*source, source_rect, *target);
  // The buffer is tested only after the copy, so on a hit it overwrites that copy from the origin.
  if (UseBuffer(target, kOrigin)) return;
  plat::RECT area{};
  const plat::RECT bounds{0, 0, target->Width(), target->Height()};
  if (!plat::IntersectRect(&area, &dest_rect, &bounds)) return;
  // As in DrawCopyRect, monochrome is not applied.
  ApplyPixelEffects(*target, area);
  ApplyBrightness(*target, area);
  if (alpha_->FillObject()->Style() != sfNone) {
    // The fill on white, two pixels larger than the source rectangle,
    // blended over the destination.
    plat::TBitmap fill;
    fill.SetPixelFormat(plat::pf24bit);
    fill.SetSize(WidthOf(source_rect) + 2, HeightOf(source_rect) + 2);
    plat::PatBlt(fill.Canvas()->Handle(), 0, 0, fill.Width(), fill.Height(), plat::WHITENESS);
    alpha_->FillObject()->FillCanvas(fill.Canvas(), plat::RECT{0, 0, fill.Width(), fill.Height()}, plat::clWhite);
    // Fill and target are both read at area's top-left, so the fill lines up with the target's
    // coordinates.
    ZLKBMPAlphaBlend(fill, *target, area, plat::POINT{area.left, area.top}, *target, alpha_->Strength(),
                     plat::POINT{area.left, area.top});
  }
  target->SetModified(true);
  // The whole target is buffered, not only the area.
  FillBuffer(*target, bounds);
}

}  // namespace zlk
