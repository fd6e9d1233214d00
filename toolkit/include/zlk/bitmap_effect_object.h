// Bitmap effect settings: mirrors, grey, inversion, monochrome, brightness
// and an alpha blend applied to a picture in that order, optionally kept in
// a buffer so that the next draw only copies the result.
#ifndef ZLK_BITMAP_EFFECT_OBJECT_H_
#define ZLK_BITMAP_EFFECT_OBJECT_H_

#include <memory>
#include <string>

#include "plat/forms/bitmap.h"
#include "zlk/alpha_object.h"
#include "zlk/object.h"

namespace zlk {

class TZLKBitmapEffectObject : public TZLKObject {
 public:
  static constexpr int kMaxBrightness = 255;

  TZLKBitmapEffectObject();
  ~TZLKBitmapEffectObject() override;
  void Assign(const plat::TPersistent* source) override;
  // "{alpha,FV,FH,GS,INV,B}" for the effects set, "{Disabled}" for none.
  std::string GetSetStr() const override;
  // Any change drops the buffered result.
  void Change() override;
  // Any effect is set (a draw changes the picture).
  bool HasEffect() const;

  TZLKAlphaObject* AlphaBlend() const { return alpha_.get(); }
  // Columns reversed (a mirror image).
  bool FlipVertical() const { return is_flip_vertical_; }
  void SetFlipVertical(bool flip);
  // Rows reversed (upside down).
  bool FlipHorizontal() const { return is_flip_horizontal_; }
  void SetFlipHorizontal(bool flip);
  bool GrayScale() const { return is_gray_scale_; }
  void SetGrayScale(bool gray);
  bool Invert() const { return is_invert_; }
  void SetInvert(bool invert);
  bool Monochrome() const { return is_monochrome_; }
  void SetMonochrome(bool monochrome);
  // -255..255.
  int Brightness() const { return brightness_; }
  void SetBrightness(int brightness);
  // Switching it off frees the buffer.
  bool Buffered() const { return is_buffered_; }
  void SetBuffered(bool buffered);
  bool BufferValid() const { return is_buffer_valid_; }

  // The effects on the bitmap in place (it becomes 24-bit); with a valid
  // buffer only the buffered result is copied in.
  void Draw(plat::TBitmap* bitmap);
  // The whole source copied into the target (sized to it), then Draw.
  void DrawCopy(plat::TBitmap* source, plat::TBitmap* target);
  // `rect` of the source as the target, then Draw.
  void DrawCopyFromRect(plat::TBitmap* source, const plat::RECT& rect, plat::TBitmap* target);
  // `rect` of the source into the target at `point` with the mirrors, grey,
  // inversion and brightness (no monochrome, no blend).
  void DrawCopyRect(plat::TBitmap* source, const plat::RECT& rect, plat::POINT point, plat::TBitmap* target);
  // `source_rect` of the source as the target; `dest_rect` of it (in the
  // target's coordinates) gets every effect.
  void DrawCutRect(plat::TBitmap* source, const plat::RECT& source_rect, const plat::RECT& dest_rect,
                   plat::TBitmap* target);
  // `source_rect` of the source as the target; `dest_rect` of it gets the
  // mirrors, grey, inversion and brightness, then the blend of the fill.
  void DrawCutRect2(plat::TBitmap* source, const plat::RECT& source_rect, const plat::RECT& dest_rect,
                    plat::TBitmap* target);

 private:
  // Mirrors, grey and inversion over `rect` of a 24-bit bitmap, in place.
  void ApplyPixelEffects(plat::TBitmap& bitmap, const plat::RECT& rect) const;
  void ApplyBrightness(plat::TBitmap& bitmap, const plat::RECT& rect) const;
  // The buffered result copied into the target at `at`; false without one.
  bool UseBuffer(plat::TBitmap* target, plat::POINT at);
  void FillBuffer(plat::TBitmap& from, const plat::RECT& rect);

  std::unique_ptr<TZLKAlphaObject> alpha_;
  bool is_flip_vertical_ = false;
  bool is_flip_horizontal_ = false;
  bool is_gray_scale_ = false;
  bool is_invert_ = false;
  bool is_monochrome_ = false;
  int brightness_ = 0;
  bool is_buffered_ = false;
  bool is_buffer_valid_ = false;
  std::unique_ptr<plat::TBitmap> buffer_;
};

}  // namespace zlk

#endif  // ZLK_BITMAP_EFFECT_OBJECT_H_
