// The single-line self-painted edit: where the text stands, how it scrolls,
// how it is drawn, and the row of special buttons after it.
#include "zlk/custom_edit.h"

#include <algorithm>

#include "plat/controls.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/user.h"
#include "plat/text.h"
#include "plat/utf8.h"
#include "zlk/text_drawing.h"

namespace zlk {

TZLKCustomEdit::TZLKCustomEdit(plat::TComponent* owner)
    : TZLKBaseEdit(owner), custom_buttons_(std::make_unique<TZLKSpecialButtons>(this, true)) {}

TZLKCustomEdit::~TZLKCustomEdit() {
  // The buttons go before the edit they stand on.
  custom_buttons_.reset();
}

void TZLKCustomEdit::SetPasswordChar(char32_t c) {
  if (c == password_char_) return;
  password_char_ = c;
  DrawText(-1);
}

void TZLKCustomEdit::SetAutoSize(bool is_auto_size) {
  TZLKBaseEdit::SetAutoSize(is_auto_size);
  CorrectBounds();
}

void TZLKCustomEdit::SetCustomButtonWidth(int width) {
  if (width == custom_button_width_ || width < 0) return;
  custom_button_width_ = width;
  CorrectBounds();
}

void TZLKCustomEdit::SetCustomButtonStyle(int style) {
  custom_button_style_ = style;
  for (int i = 0; i < custom_buttons_->Count(); ++i) custom_buttons_->Items(i)->Button()->SetStyle(style);
}

void TZLKCustomEdit::SetAlignment(plat::TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  scroll_offset_ = 0;
  Invalidate();
}

std::string TZLKCustomEdit::DisplayText() const {
  auto& model = const_cast<TZLKCustomEdit*>(this)->Model();
  if (password_char_ == 0) return model.Text();
  return plat::ToUtf8(std::u32string(static_cast<size_t>(model.Length()), password_char_));
}

int TZLKCustomEdit::DisplayWidth(int characters) {
  if (!HandleAllocated() || characters <= 0) return 0;
  const std::u32string shown = plat::ToUtf32(DisplayText());
  const size_t count = std::min(static_cast<size_t>(characters), shown.size());
  Canvas()->Font()->Assign(Font());
  plat::SetTextCharacterExtra(Canvas()->Handle(), Font3D()->Tracing());
  return Canvas()->TextWidth(plat::ToUtf8(shown.substr(0, count)));
}

int TZLKCustomEdit::TextOriginX() {
  const plat::RECT rect = TextRect();
  const int width = DisplayWidth(Model().Length());
  int x = rect.left;
  if (alignment_ == plat::taRightJustify) x = rect.right - width;
  if (alignment_ == plat::taCenter) x = rect.left + (rect.right - rect.left - width) / 2;
  // The 3D styles move the text by their depth.
  const TZLKThreeDStyle style = Font3D()->Style();
  if (style == tdSunken || style == tdSunkenShadow) x += Font3D()->ShadowDepth();
  if (style == tdRaised || style == tdRaisedShadow) x += Font3D()->LightDepth();
  return x - 1;
}

int TZLKCustomEdit::TextTop() const {
  const plat::RECT rect = TextRect();
  return rect.top + std::max(0, (rect.bottom - rect.top - RowHeight()) / 2);
}

int TZLKCustomEdit::CharPosX(int position) { return TextOriginX() + DisplayWidth(position - 1) - scroll_offset_; }

int TZLKCustomEdit::CalcMousePos(int x) {
  const int length = Model().Length();
  const int origin = TextOriginX() - scroll_offset_;
  for (int position = 1; position <= length; ++position) {
    const int left_part = DisplayWidth(position - 1);
    const int next_width = DisplayWidth(position) - left_part;
    if (origin + left_part + next_width / 2 >= x) return position;
  }
  return length + 1;
}

void TZLKCustomEdit::SetCaret() {
  if (!HandleAllocated() || !Focused() || !Caret()->IsEnabled()) return;
  const plat::RECT rect = TextRect();
  int x = CharPosX(Model().CaretPos());
  if (x > rect.right) {
    scroll_offset_ += x - rect.right + rect.left + 2;
    DrawText(-1);
  } else if (x < rect.left && scroll_offset_ != 0) {
    // Scroll back only by the part that lies left of the text.
    scroll_offset_ = std::max(0, scroll_offset_ - (rect.left - x) - 2);
    DrawText(-1);
  }
  x = CharPosX(Model().CaretPos());
  plat::SetCaretPos(x + 1, TextTop());
}

void TZLKCustomEdit::DrawText(int) {
  if (!HandleAllocated() || IsUpdating()) return;
  const bool has_caret = Focused() && Caret()->IsEnabled();
  if (has_caret) plat::HideCaret(Handle());
  const plat::RECT rect = TextRect();
  RepBack(rect);
  plat::TCanvas* canvas = Canvas();
  canvas->Font()->Assign(Font());
  canvas->Brush()->SetStyle(plat::TBrushStyle::bsClear);
  const std::string shown = DisplayText();
  const int x = TextOriginX() - scroll_offset_ + 1;
  const int y = TextTop();
  if (Font3D()->Style() == tdNone) {
    canvas->TextRect(rect, x, y, shown);
  } else {
    // The row may start left of the text rectangle (scrolled): clip to it.
    const plat::RECT row{x, y, x + DisplayWidth(Model().Length()) + Font3D()->ShadowDepth() + Font3D()->LightDepth() + 1,
                         y + RowHeight()};
    const int saved = plat::SaveDC(canvas->Handle());
    plat::IntersectClipRect(canvas->Handle(), rect.left, rect.top, rect.right, rect.bottom);
    ZLKDrawTextExt(canvas, shown, Font3D(), row, plat::DT_SINGLELINE | plat::DT_NOPREFIX,
                   Enabled() ? TZLKDrawTextStyle{dtEnabled} : TZLKDrawTextStyle{dtDisabled}, nullptr);
    plat::RestoreDC(canvas->Handle(), saved);
  }
  const int sel_length = Model().SelLength();
  if (sel_length > 0 && IsSelectionShown()) {
    const std::u32string chars = plat::ToUtf32(shown);
    const int start = Model().SelStart();
    const int left = x + DisplayWidth(start - 1);
    const int right = x + DisplayWidth(start - 1 + sel_length);
    const plat::RECT selection{std::max(left, static_cast<int>(rect.left)), y, std::min(right, static_cast<int>(rect.right)),
                               y + RowHeight()};
    canvas->Brush()->SetStyle(plat::TBrushStyle::bsSolid);
    canvas->Brush()->SetColor(HighlightBack());
    canvas->FillRect(selection);
    canvas->Font()->SetColor(HighlightText());
    canvas->Brush()->SetStyle(plat::TBrushStyle::bsClear);
    const std::string selected = plat::ToUtf8(chars.substr(static_cast<size_t>(start - 1), static_cast<size_t>(sel_length)));
    canvas->TextRect(selection, left, y, selected);
  }
  canvas->Brush()->SetStyle(plat::TBrushStyle::bsSolid);
  if (has_caret) plat::ShowCaret(Handle());
}

void TZLKCustomEdit::ModifyTextRect(plat::RECT& rect) {
  const int count = custom_buttons_ != nullptr ? custom_buttons_->Count() : 0;
  if (count > 0) rect.right -= count * custom_button_width_ + 1;
}

void TZLKCustomEdit::LayoutButtons() {
  if (custom_buttons_ == nullptr) return;
  UpdateRects();
  const plat::RECT text = TextRect();
  const plat::RECT paint = PaintRect();
  for (int i = 0; i < custom_buttons_->Count(); ++i) {
    TZLKSpeedButton* button = custom_buttons_->Items(i)->Button();
    button->SetStyle(custom_button_style_);
    // With the window's own border the buttons fill the client's height.
    button->SetBounds(text.right + 1 + i * custom_button_width_, paint.top, custom_button_width_,
                      paint.bottom - paint.top);
  }
}

void TZLKCustomEdit::CorrectBounds() {
  if (AutoSize()) {
    // The row of "Qp" and a quarter, plus 5 for the window's own border or
    // twice the extent of any other bevel.
    int height = Height();
    if (HandleAllocated()) {
      Canvas()->Font()->Assign(Font());
      const int border = Bevel()->Mode() == bmWindows ? 5 : 2 * Bevel()->Ext();
      height = Canvas()->TextHeight("Qp") * 5 / 4 + border;
    }
    const int least_width = custom_buttons_->Count() * custom_button_width_ + 30;
    if (height != Height() || Width() < least_width) SetBounds(Left(), Top(), std::max(Width(), least_width), height);
  }
  LayoutButtons();
}

void TZLKCustomEdit::BtnClick(int index) {
  if (index < 0 || index >= custom_buttons_->Count()) return;
  if (OnCustomBtnClick) OnCustomBtnClick(this, index);
}

void TZLKCustomEdit::SpecialButtonsChanged() {
  if (HandleAllocated()) plat::PostMessage(Handle(), plat::WM_SIZE, 0, 0);
}

void TZLKCustomEdit::SpecialButtonClick(TZLKSpeedButton*, int index) { BtnClick(index); }

void TZLKCustomEdit::BevelChanged() {
  TZLKBaseEdit::BevelChanged();
  CorrectBounds();
}

void TZLKCustomEdit::Loaded() {
  TZLKBaseEdit::Loaded();
  CorrectBounds();
}

void TZLKCustomEdit::Dispatch(plat::TMessage& msg) {
  switch (msg.Msg) {
    case plat::EM_GETPASSWORDCHAR:
      msg.Result = static_cast<plat::LRESULT>(password_char_);
      return;
    case plat::EM_SETPASSWORDCHAR:
      SetPasswordChar(static_cast<char32_t>(msg.WParam));
      return;
    case CM_ZLKBEVELCHANGED:
    case plat::CM_FONTCHANGED:
      TZLKBaseEdit::Dispatch(msg);
      CorrectBounds();
      return;
    case plat::WM_SIZE:
      TZLKBaseEdit::Dispatch(msg);
      LayoutButtons();
      return;
    default:
      TZLKBaseEdit::Dispatch(msg);
  }
}

}  // namespace zlk
