// The speed button's painting: background, a face for the state, then the
// glyph and the caption inside the face; with a drop-down part, a second
// face with a small arrow.
#include "zlk/speed_button.h"

#include "plat/gdi.h"
#include "plat/user.h"
#include "zlk/button_face.h"
#include "zlk/frames.h"

namespace zlk {
namespace {

constexpr int kFirstUncoloredStyle = 6;
constexpr int kFirstTransparentStyle = 8;

bool IsFlatStyle(int style) { return ZLKDrawBtnIsFlat(static_cast<TZLKUserButtonStyle>(style)); }

}  // namespace

TZLKCustomSpeedButton::TZLKCustomSpeedButton(plat::TComponent* owner) : TZLKBaseGraphicButton(owner) {}

TZLKCustomSpeedButton::~TZLKCustomSpeedButton() = default;

void TZLKCustomSpeedButton::SetGlyphKind(int kind) {
  if (kind == glyph_kind_ || kind < 0) return;
  glyph_kind_ = kind;
  if (kind_glyph_ != nullptr) {
    kind_glyph_.reset();
    const plat::TBitmap empty;
    Glyph()->SetGlyph(&empty);
  }
  Invalidate();
}

void TZLKCustomSpeedButton::SetStyle(int style) {
  if (style == style_ || style < 0 || style > kMaxStyle) return;
  style_ = style;
  SetAllowMouseOver(IsFlatStyle(style));
  SetTransparent(style == kFirstTransparentStyle || style == kFirstTransparentStyle + 1);
  Invalidate();
}



plat::RECT TZLKCustomSpeedButton::PaintFace(const plat::RECT& face, TZLKButtonState state) {
  plat::RECT rect = face;
  const auto style = static_cast<TZLKUserButtonStyle>(style_);
  return ZLKDrawBtnFace(Canvas(), ZLKDrawBtnIsFlat(style), rect, style, state, 0, Color());
}

void TZLKCustomSpeedButton::PaintContent(const plat::RECT& rect) {
  // A built-in glyph kind stands in for an empty glyph.
  if (Glyph()->Glyph()->Empty() && glyph_kind_ != 0 && kind_glyph_ == nullptr) {
    kind_glyph_ = std::make_unique<plat::TBitmap>();
    ZLKGetGlyphKind(kind_glyph_.get(), static_cast<TZLKGlyphKind>(glyph_kind_));
    Glyph()->SetGlyph(kind_glyph_.get());
  }
  PrepareFont(Canvas());
  Canvas()->Brush()->SetStyle(plat::TBrushStyle::bsClear);
  Glyph()->SetStyle(is_uncolor_main_ || (style_ >= kFirstUncoloredStyle && style_ <= kFirstTransparentStyle) ? gsExplorer
                                                                                                        : gsStandard);
  Glyph()->DrawButtonGlyphAndText(Canvas(), UseCaption() ? Caption() : std::string(), FontFX(), rect, State(),
                                  *ButtonLayout(), Enabled() ? TZLKDrawTextStyle{dtEnabled} : TZLKDrawTextStyle{dtDisabled});
  Canvas()->Brush()->SetStyle(plat::TBrushStyle::bsSolid);
}

void TZLKCustomSpeedButton::Paint() {
  const plat::RECT client{0, 0, Width(), Height()};
  if (!Transparent() || !BackDrawArea(Canvas(), client)) {
    if (!Transparent()) {
      Canvas()->Brush()->SetColor(Color());
      Canvas()->FillRect(client);
    }
  }
  plat::RECT face = client;
  if (DropDownCombo()) face.right -= DropDownComboWidth();
  PaintContent(PaintFace(face, State()));
  if (!DropDownCombo()) return;
  // The arrow part: a face of its own and a small triangle in its middle.
  const plat::RECT arrow_part{face.right, 0, Width(), Height()};
  PaintFace(arrow_part, State() == bsDropDownOpen ? bsDown : State() == bsDisabledUp ? bsDisabledUp : bsUp);
  constexpr int kArrowSize = 3;
  ZLKDrawTriangle(Canvas(), (arrow_part.left + arrow_part.right) / 2 - kArrowSize + 1, Height() / 2 - 1, kArrowSize,
                  plat::clBlack, true, Enabled());
}

TZLKOfficeButton::TZLKOfficeButton(plat::TComponent* owner) : TZLKCustomSpeedButton(owner) {
  control_style_ = plat::TControlStyle::FromBits(2178);
  SetStyle(5);
  SetTransparent(false);
  SetAllowMouseOver(true);
  SetBounds(Left(), Top(), 23, 22);
}

}  // namespace zlk
