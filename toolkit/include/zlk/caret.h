// The caret settings of a self-painted edit, on the window system's caret:
// its shape by style, its blink rate while enabled, and the blink rate it
// found restored when it is disabled or destroyed (the rate is one setting
// for the whole process).
#ifndef ZLK_CARET_H_
#define ZLK_CARET_H_

#include <cstdint>
#include <memory>

#include "plat/forms/bitmap.h"
#include "plat/forms/controls.h"
#include "zlk/image_list_link.h"
#include "zlk/object.h"

namespace zlk {

enum class TZLKCaretStyles { csDefault, csBlock, csUnder, csOver, csBitmap, csUnderBlock };
enum class TZLKCaretBitmap { cbBmpSize, cbTile, cbStretch };

class TZLKCaret : public TZLKObject {
 public:
  explicit TZLKCaret(plat::TWinControl* owner);
  ~TZLKCaret() override;

  uint16_t Width() const { return width_; }
  void SetWidth(uint16_t width);
  uint16_t Height() const { return height_; }
  void SetHeight(uint16_t height);
  // The row height of the owner's font; csDefault carets are that high.
  int FontHeight() const { return font_height_; }
  void SetFontHeight(int height) { font_height_ = height; }
  TZLKCaretStyles Style() const { return style_; }
  void SetStyle(TZLKCaretStyles style);
  TZLKCaretBitmap BitmapMode() const { return bitmap_mode_; }
  void SetBitmapMode(TZLKCaretBitmap mode);
  plat::TBitmap* Bitmap() const { return bitmap_.get(); }
  void SetBitmap(const plat::TBitmap* bitmap);
  // The bitmap may come from an image list: while the list holds image
  // ImageIndex of list ListIndex, Bitmap is a copy of it, taken again at
  // every change of the list, the attachment or an index.
  TZLKCustomImageList* ImageList() const { return image_link_.ImageList(); }
  void SetImageList(TZLKCustomImageList* list) { image_link_.SetImageList(list); }
  int ListIndex() const { return image_link_.ListIndex(); }
  void SetListIndex(int index) { image_link_.SetIndex(TZLKImageListLink::kListIndex, index); }
  int ImageIndex() const { return image_link_.ImageIndex(); }
  void SetImageIndex(int index) { image_link_.SetIndex(TZLKImageListLink::kImageIndex, index); }
  // The owner's Notification: a freed image list is let go.
  void ForgetRemoved(plat::TComponent* component, plat::TOperation operation) {
    image_link_.ForgetRemoved(component, operation);
  }
  plat::UINT BlinkRate() const { return blink_rate_; }
  void SetBlinkRate(plat::UINT rate_ms);
  plat::UINT SystemBlinkRate() const { return system_blink_rate_; }
  bool IsEnabled() const { return is_enabled_; }
  // The shape the style gives.
  plat::SIZE Shape() const;

  // Not at design time: builds the caret once, sets the blink rate and shows it.
  void Enable();
  // Hides the caret and restores the blink rate found at creation.
  void Disable();
  void BuildCaret();
  // With the owner's window: restores the blink rate, destroys the caret.
  void DestroyCaret();
  void Assign(const plat::TPersistent* source) override;

 private:
  plat::TWinControl* owner_;
  uint16_t width_ = 2;
  uint16_t height_ = 10;
  int font_height_ = 0;
  TZLKCaretStyles style_ = TZLKCaretStyles::csDefault;
  TZLKCaretBitmap bitmap_mode_ = TZLKCaretBitmap::cbBmpSize;
  void TakeListImage();

  std::unique_ptr<plat::TBitmap> bitmap_;
  std::unique_ptr<plat::TBitmap> shape_bitmap_;
  TZLKImageListLink image_link_;
  plat::UINT blink_rate_;
  plat::UINT system_blink_rate_;
  bool is_enabled_ = false;
  bool is_built_ = false;
};

}  // namespace zlk

#endif  // ZLK_CARET_H_
