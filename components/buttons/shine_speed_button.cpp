// TShineSpeedButton: the state machine of mouse, hover timer, group and
// accelerator, and the painting of background, glyph, caption and frame
// into an off-screen bitmap. Its group partners hear of it through a
// temporary class-library speed button that carries its group index,
// AllowAllUp and Down; it reads any group button as a sender.
#include "components/shine_speed_button.h"

#include <algorithm>
#include <string>
#include <utility>

#include "buttons/shine_glyph.h"
#include "common/plat_types.h"
#include "plat/forms/forms.h"
#include "plat/gdi.h"
#include "plat/text.h"

namespace components {

using plat::TCanvas;
using plat::TColor;
using plat::TMessage;

namespace {

constexpr unsigned kHoverIntervalMs = 200;
constexpr DWORD kPaintWhereSourceIsWhite = 0x00E20746;  // DSPDxax
constexpr int kGradientSteps = 256;

bool IsPressedLook(TShineState state) { return state == TShineState::kDown || state == TShineState::kLatched; }
bool IsActiveLook(TShineState state) { return state == TShineState::kDown || state == TShineState::kActive; }

// The control under the cursor: a graphic child of the window there, else
// that window's control; null over a window of no control.
plat::TControl* ControlUnderCursor() {
  POINT screen{};
  plat::GetCursorPos(&screen);
  plat::TWinControl* window = plat::FindControl(plat::WindowFromPoint(screen));
  if (window == nullptr) return nullptr;
  plat::TControl* child = window->ControlAtPos(window->ScreenToClient(screen), false);
  return child != nullptr ? child : window;
}

void FillLine(TCanvas* canvas, RECT rect, TColor color) {
  canvas->Brush()->SetColor(color);
  canvas->Brush()->SetStyle(plat::bsSolid);
  canvas->FillRect(rect);
}

// A top-left line pair at inset k: the row y = k from x = k to the right
// edge and the column x = k from y = k to the bottom edge.
void TopLeftLines(TCanvas* canvas, int width, int height, int k, TColor color) {
  FillLine(canvas, RECT{k, k, width, k + 1}, color);
  FillLine(canvas, RECT{k, k, k + 1, height}, color);
}

// A bottom-right line pair at inset k: the row y = H - k from x = W - k to
// the left edge and the column x = W - k from y = H - k to the top edge.
void BottomRightLines(TCanvas* canvas, int width, int height, int k, TColor color) {
  FillLine(canvas, RECT{0, height - k, width - k + 1, height - k + 1}, color);
  FillLine(canvas, RECT{width - k, 0, width - k + 1, height - k + 1}, color);
}

}  // namespace

// ---- TShineBtnColors -----------------------------------------------------------------------------

TShineBtnColors::TShineBtnColors(bool is_pressed_set) : color_(is_pressed_set ? plat::clBtnHighlight : plat::clBtnFace) {}

void TShineBtnColors::Changed() {
  if (OnChange) OnChange(this);
}

void TShineBtnColors::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TShineBtnColors*>(source);
  if (other == nullptr) {
    TPersistent::Assign(source);
    return;
  }
  color_ = other->color_;
  highlight_ = other->highlight_;
  shadow_ = other->shadow_;
  dark_shadow_ = other->dark_shadow_;
  grad_color_ = other->grad_color_;
  is_grad_vertical_ = other->is_grad_vertical_;
  is_gradation_ = other->is_gradation_;
  Changed();
}

void TShineBtnColors::AssignTo(plat::TPersistent* dest) const {
  if (auto* other = dynamic_cast<TShineBtnColors*>(dest)) {
    other->Assign(this);
    return;
  }
  TPersistent::AssignTo(dest);
}

// ---- TShineSpeedButton: properties --------------------------------------------------------------

TShineSpeedButton::TShineSpeedButton(plat::TComponent* owner)
    : TGraphicControl(owner),
      colors_(std::make_unique<TShineBtnColors>(false)),
      pressed_colors_(std::make_unique<TShineBtnColors>(true)),
      active_font_(std::make_unique<plat::TFont>()),
      glyph_(std::make_unique<plat::TBitmap>()) {
  control_style_ = {plat::csCaptureMouse, plat::csOpaque, plat::csDoubleClicks};
  SetBounds(Left(), Top(), 25, 25);
  Font()->SetColor(plat::clBtnText);
  active_font_->SetColor(plat::clHighlight);
  const auto repaint = [this](plat::TObject*) { Invalidate(); };
  colors_->OnChange = repaint;
  pressed_colors_->OnChange = repaint;
  active_font_->OnChange = repaint;
  glyph_->OnChange = repaint;
  hover_timer_ = new plat::TTimer(this);
  hover_timer_->SetEnabled(false);
  hover_timer_->SetInterval(kHoverIntervalMs);
  hover_timer_->OnTimer = [this](plat::TObject*) { HoverTimer(); };
}

TShineSpeedButton::~TShineSpeedButton() {
  colors_->OnChange = nullptr;
  pressed_colors_->OnChange = nullptr;
  active_font_->OnChange = nullptr;
  glyph_->OnChange = nullptr;
}

void TShineSpeedButton::SetFrameType(TFrameType type) { StoreAndRepaint(frame_type_, type); }
void TShineSpeedButton::SetActiveFrame(bool is_shown) { StoreAndRepaint(is_active_frame_, is_shown); }
void TShineSpeedButton::SetUpFrame(bool is_shown) { StoreAndRepaint(is_up_frame_, is_shown); }
void TShineSpeedButton::SetDownFrame(bool is_shown) { StoreAndRepaint(is_down_frame_, is_shown); }
void TShineSpeedButton::SetActiveImage(TActiveImageType type) { StoreAndRepaint(active_image_, type); }
void TShineSpeedButton::SetDisabledImage(TDisabledImageType type) { StoreAndRepaint(disabled_image_, type); }
void TShineSpeedButton::SetDisabledHighlight(TColor color) { StoreAndRepaint(disabled_highlight_, color); }
void TShineSpeedButton::SetDisabledShadow(TColor color) { StoreAndRepaint(disabled_shadow_, color); }
void TShineSpeedButton::SetShineColor(TColor color) { StoreAndRepaint(shine_color_, color); }
void TShineSpeedButton::SetFontHighlight(TColor color) { StoreAndRepaint(font_highlight_, color); }
void TShineSpeedButton::SetFontShadow(TColor color) { StoreAndRepaint(font_shadow_, color); }
void TShineSpeedButton::SetLayout(plat::TButtonLayout layout) { StoreAndRepaint(layout_, layout); }
void TShineSpeedButton::SetMargin(int margin) { StoreAndRepaint(margin_, margin); }
void TShineSpeedButton::SetSpacing(int spacing) { StoreAndRepaint(spacing_, spacing); }

void TShineSpeedButton::SetTransparent(bool is_transparent) {
  if (is_transparent == is_transparent_) return;
  is_transparent_ = is_transparent;
  if (is_transparent) {
    control_style_.Exclude(plat::csOpaque);
  } else {
    control_style_.Include(plat::csOpaque);
  }
  Invalidate();
}

void TShineSpeedButton::SetGlyph(const plat::TBitmap* glyph) {
  if (glyph == nullptr || glyph->Empty()) {
    glyph_->SetSize(0, 0);
    Invalidate();
    return;
  }
  glyph_->Assign(glyph);
  glyph_->SetPixelFormat(plat::pf32bit);
  Invalidate();
}

void TShineSpeedButton::SetState(TShineState state) {
  if (state == state_) return;
  state_ = state;
  Invalidate();
}

// ---- Group ----------------------------------------------------------------------------------

void TShineSpeedButton::SetGroupIndex(int index) {
  if (index == group_index_) return;
  group_index_ = index;
  TellGroup();
}

void TShineSpeedButton::SetAllowAllUp(bool is_allowed) {
  if (is_allowed == is_allow_all_up_) return;
  is_allow_all_up_ = is_allowed;
  TellGroup();
}

void TShineSpeedButton::SetDown(bool is_down) {
  if (group_index_ == 0 || is_down == is_down_) return;
  if (!is_down && !is_allow_all_up_) return;
  is_down_ = is_down;
  TellGroup();
  SetState(is_down ? TShineState::kLatched : TShineState::kUp);
}

void TShineSpeedButton::TellGroup() {
  if (group_index_ == 0 || Parent() == nullptr) return;
  // The settings go in before the messenger has a parent, so setting them
  // tells no one; the broadcast below does.
  auto messenger = std::make_unique<plat::TSpeedButton>(nullptr);
  messenger->SetVisible(false);
  messenger->SetGroupIndex(group_index_);
  messenger->SetDown(is_down_);
  messenger->SetAllowAllUp(is_allow_all_up_);
  messenger->SetParent(Parent());
  group_messenger_ = messenger.get();
  struct Done {
    TShineSpeedButton* button;
    plat::TSpeedButton* messenger;
    ~Done() {
      messenger->SetParent(nullptr);
      button->group_messenger_ = nullptr;
    }
  } done{this, messenger.get()};
  TMessage msg{plat::CM_BUTTONPRESSED, static_cast<WPARAM>(group_index_), reinterpret_cast<LPARAM>(messenger.get()), 0};
  Parent()->Broadcast(msg);
}

void TShineSpeedButton::ButtonPressed(const TMessage& msg) {
  if (group_index_ == 0 || static_cast<int>(msg.WParam) != group_index_) return;
  // Group buttons of any class may send this group's messages; anything
  // else is not read.
  const plat::TGroupButton* sender = plat::GroupButtonSender(msg);
  if (sender == nullptr || sender == group_messenger_) return;
  if (sender->GroupButtonDown() && is_down_) {
    is_down_ = false;
    SetState(TShineState::kUp);
  }
  is_allow_all_up_ = sender->GroupButtonAllowAllUp();
}

// ---- Mouse, hover, keys -----------------------------------------------------------------------------

void TShineSpeedButton::MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x, int y) {
  const std::weak_ptr<void> alive = AliveToken();
  TGraphicControl::MouseDown(button, shift, x, y);
  if (alive.expired() || button != plat::mbLeft || !Enabled()) return;
  is_tracking_ = true;
  SetState(TShineState::kDown);
}

void TShineSpeedButton::MouseMove(plat::TShiftState shift, int x, int y) {
  const std::weak_ptr<void> alive = AliveToken();
  TGraphicControl::MouseMove(shift, x, y);
  if (alive.expired()) return;
  if (!is_tracking_) {
    CheckHover();
    return;
  }
  const RECT client = ClientRect();
  const bool is_inside = plat::PtInRect(&client, POINT{x, y}) != FALSE;
  SetState(is_inside ? TShineState::kDown : is_down_ ? TShineState::kLatched : TShineState::kUp);
}

void TShineSpeedButton::MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) {
  const std::weak_ptr<void> alive = AliveToken();
  TGraphicControl::MouseUp(button, shift, x, y);
  if (alive.expired() || !is_tracking_ || button != plat::mbLeft) return;
  const RECT client = ClientRect();
  const bool is_inside = plat::PtInRect(&client, POINT{x, y}) != FALSE;
  if (is_inside) {
    if (group_index_ == 0) {
      is_down_ = false;
      SetState(TShineState::kUp);
    } else {
      SetDown(!is_down_);
    }
  } else if (group_index_ != 0) {
    SetState(is_down_ ? TShineState::kDown : TShineState::kActive);
  }
  is_tracking_ = false;
  if (is_inside) {
    Click();
    if (alive.expired()) return;
  }
  CheckHover();
}

void TShineSpeedButton::DblClick() {
  if (is_down_) TGraphicControl::DblClick();
}

void TShineSpeedButton::Click() {
  if (!is_click_down_hook_) {
    TGraphicControl::Click();
    return;
  }
  const std::weak_ptr<void> alive = AliveToken();
  const TShineState saved = state_;
  SetState(TShineState::kDown);
  Repaint();
  TGraphicControl::Click();
  if (!alive.expired()) SetState(saved);
}

void TShineSpeedButton::MouseEntered() {
  const std::weak_ptr<void> alive = AliveToken();
  POINT at{};
  plat::GetCursorPos(&at);
  at = ScreenToClient(at);
  if (OnMouseEnter) OnMouseEnter(this, plat::KeyboardStateToShiftState(), at.x, at.y);
  if (alive.expired() || !Enabled() || is_over_ || plat::GetCapture() != nullptr) return;
  is_over_ = true;
  if (state_ == TShineState::kUp) state_ = TShineState::kActive;
  if (state_ == TShineState::kLatched) state_ = TShineState::kDown;
  Invalidate();
  hover_timer_->SetEnabled(true);
}

void TShineSpeedButton::MouseLeft(plat::TShiftState shift, POINT at) {
  const std::weak_ptr<void> alive = AliveToken();
  if (OnMouseLeave) OnMouseLeave(this, shift, at.x, at.y);
  if (alive.expired() || !is_over_ || !Enabled() || is_tracking_) return;
  hover_timer_->SetEnabled(false);
  is_over_ = false;
  if (state_ == TShineState::kActive) state_ = TShineState::kUp;
  if (state_ == TShineState::kDown) state_ = TShineState::kLatched;
  Invalidate();
}

void TShineSpeedButton::CheckHover() {
  Perform(ControlUnderCursor() == this ? plat::CM_MOUSEENTER : plat::CM_MOUSELEAVE, 0, 0);
}

void TShineSpeedButton::HoverTimer() {
  if (!is_over_ || !Enabled() || is_tracking_) {
    hover_timer_->SetEnabled(false);
    return;
  }
  POINT at{};
  plat::GetCursorPos(&at);
  at = ScreenToClient(at);
  const RECT client = ClientRect();
  if (plat::PtInRect(&client, at) == FALSE) MouseLeft(plat::KeyboardStateToShiftState(), at);
}

void TShineSpeedButton::EnabledChanged() {
  is_down_ = false;
  state_ = Enabled() ? TShineState::kUp : TShineState::kDisabled;
  if (!Enabled()) {
    is_tracking_ = false;
    is_over_ = false;
    hover_timer_->SetEnabled(false);
  }
  CheckHover();
  Invalidate();
}

void TShineSpeedButton::DialogChar(TMessage& msg) {
  if (!plat::IsAccel(static_cast<char32_t>(msg.WParam), text_) || !Enabled() || !Visible() || Parent() == nullptr ||
      !Parent()->Showing()) {
    return;
  }
  const std::weak_ptr<void> alive = AliveToken();
  if (is_accel_char_down_) SetDown(!is_down_);
  Click();
  if (!alive.expired()) msg.Result = 1;
}

void TShineSpeedButton::Dispatch(TMessage& msg) {
  switch (msg.Msg) {
    case plat::CM_BUTTONPRESSED:
      ButtonPressed(msg);
      return;
    case plat::CM_MOUSEENTER:
      MouseEntered();
      return;
    case plat::CM_MOUSELEAVE: {
      POINT at{};
      plat::GetCursorPos(&at);
      MouseLeft(plat::KeyboardStateToShiftState(), ScreenToClient(at));
      return;
    }
    case plat::CM_ENABLEDCHANGED:
      EnabledChanged();
      return;
    case plat::CM_DIALOGCHAR:
      DialogChar(msg);
      return;
    case plat::CM_TEXTCHANGED:
    case plat::CM_FONTCHANGED:
      Invalidate();
      return;
    default:
      TGraphicControl::Dispatch(msg);
  }
}

// ---- Painting ---------------------------------------------------------------------------------

std::unique_ptr<plat::TBitmap> TShineSpeedButton::StateGlyph(TShineState state) {
  if (glyph_->Empty()) return nullptr;
  switch (state) {
    case TShineState::kDown:
    case TShineState::kActive: return ShineGlyph(*glyph_, active_image_, shine_color_);
    case TShineState::kDisabled:
      if (disabled_image_ == diDefault) return EmbossMask(*glyph_);
      return FadedGlyph(*glyph_, disabled_image_, colors_->Color());
    default: return ShineGlyph(*glyph_, aiNormal, shine_color_);
  }
}

void TShineSpeedButton::CalcDrawPosition(POINT& glyph_at, RECT& text_rect) {
  const RECT client = ClientRect();
  const int width = client.right - client.left;
  const int height = client.bottom - client.top;
  const SIZE glyph = glyph_->Empty() ? SIZE{0, 0} : SIZE{glyph_->Width(), glyph_->Height()};
  SIZE text{0, 0};
  const std::string caption = text_;
  if (!caption.empty()) {
    // Measured on a bitmap of its own: this works with or without a parent window.
    plat::TBitmap measure;
    measure.SetSize(1, 1);
    measure.Canvas()->SetFont(IsActiveLook(state_) ? active_font_.get() : Font());
    text = measure.Canvas()->TextExtent(caption);
    text.cx = std::min<LONG>(text.cx, width);
  }
  const int gap = glyph.cx > 0 && text.cx > 0 ? spacing_ : 0;
  const bool is_across = layout_ == plat::blGlyphLeft || layout_ == plat::blGlyphRight;
  const int box_width = is_across ? glyph.cx + gap + text.cx : std::max(glyph.cx, text.cx);
  const int box_height = is_across ? std::max(glyph.cy, text.cy) : glyph.cy + gap + text.cy;
  POINT box{(width - box_width) / 2, (height - box_height) / 2};
  if (margin_ >= 0) {
    switch (layout_) {
      case plat::blGlyphLeft: box.x = margin_; break;
      case plat::blGlyphRight: box.x = width - margin_ - box_width; break;
      case plat::blGlyphTop: box.y = margin_; break;
      case plat::blGlyphBottom: box.y = height - margin_ - box_height; break;
    }
  }
  POINT text_at{};
  switch (layout_) {
    case plat::blGlyphLeft:
      glyph_at = POINT{box.x, box.y + (box_height - glyph.cy) / 2};
      text_at = POINT{box.x + glyph.cx + gap, box.y + (box_height - text.cy) / 2};
      break;
    case plat::blGlyphRight:
      text_at = POINT{box.x, box.y + (box_height - text.cy) / 2};
      glyph_at = POINT{box.x + text.cx + gap, box.y + (box_height - glyph.cy) / 2};
      break;
    case plat::blGlyphTop:
      glyph_at = POINT{box.x + (box_width - glyph.cx) / 2, box.y};
      text_at = POINT{box.x + (box_width - text.cx) / 2, box.y + glyph.cy + gap};
      break;
    case plat::blGlyphBottom:
      text_at = POINT{box.x + (box_width - text.cx) / 2, box.y};
      glyph_at = POINT{box.x + (box_width - glyph.cx) / 2, box.y + text.cy + gap};
      break;
  }
  text_rect = RECT{text_at.x, text_at.y, text_at.x + text.cx, text_at.y + text.cy};
}

void TShineSpeedButton::Paint() {
  if (!Enabled()) {
    state_ = TShineState::kDisabled;
    is_tracking_ = false;
  }
  POINT glyph_at{};
  RECT text_rect{};
  CalcDrawPosition(glyph_at, text_rect);
  if (IsPressedLook(state_)) {
    glyph_at = POINT{glyph_at.x + 1, glyph_at.y + 1};
    plat::OffsetRect(&text_rect, 1, 1);
  }
  if (is_transparent_) {
    PaintGlyph(Canvas(), glyph_at);
    PaintCaption(Canvas(), text_rect);
    PaintFrame(Canvas());
    return;
  }
  plat::TBitmap buffer;
  buffer.SetPixelFormat(plat::pf32bit);
  buffer.SetSize(std::max(Width(), 1), std::max(Height(), 1));
  PaintBackground(buffer.Canvas());
  PaintGlyph(buffer.Canvas(), glyph_at);
  PaintCaption(buffer.Canvas(), text_rect);
  PaintFrame(buffer.Canvas());
  Canvas()->Draw(0, 0, &buffer);
}

void TShineSpeedButton::PaintBackground(TCanvas* canvas) {
  const TShineBtnColors& set = IsPressedLook(state_) ? *pressed_colors_ : *colors_;
  const RECT client{0, 0, Width(), Height()};
  if (!set.Gradation()) {
    FillLine(canvas, client, set.Color());
    return;
  }
  // 256 steps from Color to GradColor, each component start + (end - start) i / 255.
  const auto from = static_cast<uint32_t>(plat::ColorToRGB(set.Color()));
  const auto to = static_cast<uint32_t>(plat::ColorToRGB(set.GradColor()));
  plat::TBitmap steps;
  steps.SetPixelFormat(plat::pf32bit);
  steps.SetSize(set.GradVertical() ? 1 : kGradientSteps, set.GradVertical() ? kGradientSteps : 1);
  for (int i = 0; i < kGradientSteps; ++i) {
    uint32_t rgb = 0;
    for (int shift : {0, 8, 16}) {
      const int a = static_cast<int>(from >> shift & 0xFF);
      const int b = static_cast<int>(to >> shift & 0xFF);
      rgb |= static_cast<uint32_t>(a + (b - a) * i / 255) << shift;
    }
    steps.Canvas()->SetPixels(set.GradVertical() ? 0 : i, set.GradVertical() ? i : 0, static_cast<TColor>(rgb));
  }
  // Shrunk by picking steps, not by ANDing the dropped ones together (the
  // default mode), so that the colours run one way on a button of any size.
  HDC dc = canvas->Handle();
  const int old_mode = plat::SetStretchBltMode(dc, plat::COLORONCOLOR);
  canvas->StretchDraw(client, &steps);
  plat::SetStretchBltMode(dc, old_mode);
}

void TShineSpeedButton::PaintGlyph(TCanvas* canvas, POINT at) {
  std::unique_ptr<plat::TBitmap> image = StateGlyph(state_);
  if (!image) return;
  if (state_ == TShineState::kDisabled && disabled_image_ == diDefault) {
    // The mask's white pixels painted in the brush colour, the rest left alone.
    const RECT source{0, 0, image->Width(), image->Height()};
    HDC dc = canvas->Handle();
    const COLORREF old_text = plat::SetTextColor(dc, plat::RGB(0, 0, 0));
    const COLORREF old_back = plat::SetBkColor(dc, plat::RGB(255, 255, 255));
    const plat::TCopyMode old_mode = canvas->CopyMode();
    canvas->SetCopyMode(kPaintWhereSourceIsWhite);
    canvas->Brush()->SetStyle(plat::bsSolid);
    for (const auto& [offset, color] : {std::pair{1, disabled_highlight_}, std::pair{0, disabled_shadow_}}) {
      canvas->Brush()->SetColor(color);
      const RECT dest{at.x + offset, at.y + offset, at.x + offset + image->Width(), at.y + offset + image->Height()};
      canvas->CopyRect(dest, image->Canvas(), source);
    }
    canvas->SetCopyMode(old_mode);
    plat::SetTextColor(dc, old_text);
    plat::SetBkColor(dc, old_back);
    return;
  }
  // Keyed on the source glyph's bottom-left colour: a glow over that corner
  // does not make the glow itself transparent.
  const uint32_t key = GlyphKeyColor(*glyph_);
  image->SetTransparentMode(plat::tmFixed);
  image->SetTransparentColor(static_cast<TColor>((key & 0xFF) << 16 | (key & 0xFF00) | (key >> 16 & 0xFF)));
  image->SetTransparent(true);
  canvas->Draw(at.x, at.y, image.get());
}

void TShineSpeedButton::PaintCaption(TCanvas* canvas, RECT rect) {
  const std::string caption = text_;
  if (caption.empty()) return;
  canvas->SetFont(IsActiveLook(state_) ? active_font_.get() : Font());
  canvas->Brush()->SetStyle(plat::bsClear);
  const auto draw = [&](int dx, int dy, TColor color) {
    canvas->Font()->SetColor(color);
    canvas->TextRect(RECT{rect.left + dx, rect.top + dy, rect.right + dx, rect.bottom + dy}, rect.left + dx,
                     rect.top + dy, caption);
  };
  if (state_ == TShineState::kDisabled) {
    draw(1, 1, disabled_highlight_);
    draw(0, 0, disabled_shadow_);
  } else {
    const TColor own = canvas->Font()->Color();
    if (font_shadow_ != kNoShineColor) draw(1, 1, font_shadow_);
    if (font_highlight_ != kNoShineColor) draw(-1, -1, font_highlight_);
    draw(0, 0, own);
  }
  canvas->Brush()->SetStyle(plat::bsSolid);
}

void TShineSpeedButton::PaintFrame(TCanvas* canvas) {
  const bool is_pressed = IsPressedLook(state_);
  const bool is_shown = is_pressed ? (is_down_frame_ && state_ == TShineState::kLatched) ||
                                         (is_active_frame_ && state_ == TShineState::kDown)
                                   : (is_up_frame_ && state_ != TShineState::kActive) ||
                                         (is_active_frame_ && state_ == TShineState::kActive);
  if (!is_shown) return;
  const TShineBtnColors& set = is_pressed ? *pressed_colors_ : *colors_;
  const int w = Width();
  const int h = Height();
  switch (frame_type_) {
    case ftFlatFrame:
      TopLeftLines(canvas, w, h, 0, is_pressed ? set.Shadow() : set.Highlight());
      BottomRightLines(canvas, w, h, 1, is_pressed ? set.Highlight() : set.Shadow());
      break;
    case ftNormalFrame:
      if (is_pressed) {
        TopLeftLines(canvas, w, h, 1, set.Shadow());
        TopLeftLines(canvas, w, h, 0, set.DarkShadow());
        BottomRightLines(canvas, w, h, 1, set.Highlight());
      } else {
        BottomRightLines(canvas, w, h, 2, set.Shadow());
        BottomRightLines(canvas, w, h, 1, set.DarkShadow());
        TopLeftLines(canvas, w, h, 0, set.Highlight());
      }
      break;
    case ftEnclosedFrame:
      TopLeftLines(canvas, w, h, 1, is_pressed ? set.Shadow() : set.Highlight());
      BottomRightLines(canvas, w, h, 2, is_pressed ? set.Highlight() : set.Shadow());
      canvas->Brush()->SetColor(colors_->DarkShadow());
      canvas->Brush()->SetStyle(plat::bsSolid);
      canvas->FrameRect(RECT{0, 0, w, h});
      break;
  }
}

}  // namespace components
