// The speed button's painting: background, a face for the state, then the
// glyph and the caption inside the face; with a drop-down part, a second
// face with a small arrow.
#include "zlk/speed_button.h"

#include "plat/gdi.h"
#include "plat/user.h"

namespace zlk {
namespace {

constexpr int kStyleKorbelFlat = 4;
constexpr int kStyleExplorerColored = 9;
constexpr int kFirstTransparentStyle = 8;

bool IsFlatStyle(int style) { return style >= kStyleKorbelFlat && style <= kStyleExplorerColored; }

bool LooksDown(TZLKButtonState state) {
  return state == bsDown || state == bsOptionSet || state == bsDropDownOpen || state == bsDisabledDown;
}

}  // namespace

TZLKCustomSpeedButton::TZLKCustomSpeedButton(plat::TComponent* owner)
    : TZLKBaseGraphicButton(owner), glyph_(std::make_unique<plat::TBitmap>()) {}

TZLKCustomSpeedButton::~TZLKCustomSpeedButton() = default;

void TZLKCustomSpeedButton::SetGlyphKind(int kind) {
  if (kind == glyph_kind_ || kind < 0) return;
  glyph_kind_ = kind;
  Invalidate();
}

void TZLKCustomSpeedButton::SetStyle(int style) {
  if (style == style_ || style < 0 || style > kMaxStyle) return;
  style_ = style;
  SetAllowMouseOver(IsFlatStyle(style));
  SetTransparent(style == kFirstTransparentStyle || style == kFirstTransparentStyle + 1);
  Invalidate();
}

void TZLKCustomSpeedButton::SetGlyph(const plat::TBitmap* glyph) {
  glyph_->Assign(glyph);
  Invalidate();
}

void TZLKCustomSpeedButton::PaintFace(const plat::RECT& face, bool is_down) {
  plat::RECT rect = face;
  const bool is_hot = State() == bsMouseOver;
  if (IsFlatStyle(style_) && !is_hot && !is_down) return;
  const plat::UINT edge = is_down ? plat::BDR_SUNKENOUTER | plat::BDR_SUNKENINNER
                                  : IsFlatStyle(style_) ? plat::BDR_RAISEDINNER
                                                         : plat::BDR_RAISEDOUTER | plat::BDR_RAISEDINNER;
  plat::DrawEdge(Canvas()->Handle(), &rect, edge, plat::BF_RECT);
}

void TZLKCustomSpeedButton::PaintContent(const plat::RECT& rect, bool is_down) {
  const int shift = is_down ? 1 : 0;
  const int mid_x = (rect.left + rect.right) / 2 + shift;
  const int mid_y = (rect.top + rect.bottom) / 2 + shift;
  const plat::TColor ink = Enabled() ? Font()->Color() : plat::clGrayText;
  if (!glyph_->Empty()) {
    Canvas()->Draw(mid_x - glyph_->Width() / 2, mid_y - glyph_->Height() / 2, glyph_.get());
  } else if (glyph_kind_ != 0) {
    // TODO: draw the built-in glyph of the kind (ZLKGetGlyphKind) once the
    // toolkit's drawing routines are on main; until then three dots.
    for (int dot = -1; dot <= 1; ++dot) {
      const plat::RECT pixel{mid_x + dot * 3 - 1, mid_y, mid_x + dot * 3 + 1, mid_y + 2};
      Canvas()->Brush()->SetColor(ink);
      Canvas()->FillRect(pixel);
    }
  }
  const std::string caption = Caption();
  if (caption.empty()) return;
  Canvas()->Font()->Assign(Font());
  Canvas()->Font()->SetColor(ink);
  Canvas()->Brush()->SetStyle(plat::TBrushStyle::bsClear);
  const plat::SIZE extent = Canvas()->TextExtent(caption);
  Canvas()->TextOut(mid_x - extent.cx / 2, mid_y - extent.cy / 2, caption);
}

void TZLKCustomSpeedButton::Paint() {
  const plat::RECT client{0, 0, Width(), Height()};
  if (!Transparent() || !BackDrawArea(Canvas(), client)) {
    if (!Transparent()) {
      Canvas()->Brush()->SetColor(Color());
      Canvas()->FillRect(client);
    }
  }
  const bool is_down = LooksDown(State());
  plat::RECT face = client;
  if (DropDownCombo()) face.right -= DropDownComboWidth();
  PaintFace(face, is_down);
  PaintContent(face, is_down);
  if (!DropDownCombo()) return;
  const plat::RECT arrow_part{face.right, 0, Width(), Height()};
  PaintFace(arrow_part, State() == bsDropDownOpen);
  // A small arrow pointing down, centred in the part.
  const int x = (arrow_part.left + arrow_part.right) / 2 - 2;
  const int y = Height() / 2 - 1;
  Canvas()->Pen()->SetColor(Enabled() ? plat::clBlack : plat::clGrayText);
  for (int row = 0; row < 3; ++row) {
    Canvas()->MoveTo(x + row, y + row);
    Canvas()->LineTo(x + 5 - row, y + row);
  }
}

TZLKOfficeButton::TZLKOfficeButton(plat::TComponent* owner) : TZLKCustomSpeedButton(owner) {
  control_style_ = plat::TControlStyle::FromBits(2178);
  SetStyle(5);
  SetTransparent(false);
  SetAllowMouseOver(true);
  SetBounds(Left(), Top(), 23, 22);
}

}  // namespace zlk
