// The toolkit's speed button: a graphic button with a face style, a glyph
// (its own bitmap or one of the built-in glyph kinds) and a caption.
#ifndef ZLK_SPEED_BUTTON_H_
#define ZLK_SPEED_BUTTON_H_

#include <memory>

#include "plat/forms/bitmap.h"
#include "zlk/button_face.h"
#include "zlk/graphic_button.h"

namespace zlk {

class TZLKCustomSpeedButton : public TZLKBaseGraphicButton {
 public:
  // Styles 8 and 9 are transparent; 6 to 8 draw the glyph uncoloured.
  static constexpr int kMaxStyle = 10;

  explicit TZLKCustomSpeedButton(plat::TComponent* owner);
  ~TZLKCustomSpeedButton() override;

  // 0: the glyph comes from Glyph; 1..8 a built-in glyph (TZLKGlyphKind).
  int GlyphKind() const { return glyph_kind_; }
  void SetGlyphKind(int kind);
  // 0..10; other values are ignored.
  int Style() const { return style_; }
  void SetStyle(int style);
  bool UnColorMain() const { return is_uncolor_main_; }
  void SetUnColorMain(bool is_uncolor) {
    is_uncolor_main_ = is_uncolor;
    Invalidate();
  }
  // A glyph kind or a glyph is in use.
  bool IsCustom() const { return glyph_kind_ != 0 || !Glyph()->Glyph()->Empty(); }

 protected:
  bool IsFlatLook() const override { return ZLKDrawBtnIsFlat(static_cast<TZLKUserButtonStyle>(style_)); }
  void Paint() override;

 private:
  // The face of `state` over `rect`; the rectangle inside its bevel.
  plat::RECT PaintFace(const plat::RECT& rect, TZLKButtonState state);
  void PaintContent(const plat::RECT& rect);

  int glyph_kind_ = 0;
  int style_ = 0;
  bool is_uncolor_main_ = false;
  std::unique_ptr<plat::TBitmap> kind_glyph_;  // the built-in glyph of GlyphKind, made on first paint
};

class TZLKSpeedButton : public TZLKCustomSpeedButton {
 public:
  using TZLKCustomSpeedButton::TZLKCustomSpeedButton;
};

// A flat speed button preset: style 5 with mouse-over highlighting, 23 x 22.
class TZLKOfficeButton : public TZLKCustomSpeedButton {
 public:
  explicit TZLKOfficeButton(plat::TComponent* owner);
};

}  // namespace zlk

#endif  // ZLK_SPEED_BUTTON_H_
