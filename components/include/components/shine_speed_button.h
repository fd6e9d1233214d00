// TShineSpeedButton: a windowless speed button with five visual states,
// a colour set for the raised look and one for the pressed look (each with
// an optional gradient), three frame styles, and glyphs computed per state
// from one source bitmap: a shine while the mouse hovers or presses, a
// disabled treatment. It joins groups of the class library's speed buttons
// on its parent, and reports the mouse entering and leaving it; a 200 ms
// timer notices a leave the window system did not report.
#ifndef COMPONENTS_SHINE_SPEED_BUTTON_H_
#define COMPONENTS_SHINE_SPEED_BUTTON_H_

#include <cstdint>
#include <functional>
#include <memory>

#include "plat/forms/bitmap.h"
#include "plat/forms/controls.h"
#include "plat/forms/extctrls.h"

namespace components {

// The visual states.
enum class TShineState : uint8_t {
  kDown = 0,      // pressed, the mouse over it
  kLatched = 1,   // down, the mouse not over it
  kActive = 2,    // the mouse over it, up
  kUp = 3,
  kDisabled = 4,
};

enum class TFrameType { ftFlatFrame, ftNormalFrame, ftEnclosedFrame };
using enum TFrameType;
// The glyph in the down and active states.
enum class TActiveImageType {
  aiNormal,
  aiXorLight,     // each component xor the shine colour's
  aiHalfLight,    // halfway to the shine colour
  aiQuaterLight,  // three quarters of the way to it
  aiAddLight,     // the shine colour added, 255 at most
  aiFrameLight,   // a one-pixel glow of the shine colour around the glyph
  aiFrameLight2,  // a two-pixel glow
  aiMaskLight,    // the glyph pixels with x + y odd in the shine colour
};
using enum TActiveImageType;
// The glyph in the disabled state.
enum class TDisabledImageType {
  diDefault,           // embossed: the glyph's edges in DisabledHighlight and DisabledShadow
  diGrayscale,         // (r + g + b) / 3
  diAlphaHalfTrans,    // halfway to the face colour
  diAlphaQuaterTrans,  // three quarters of the way to it
  diMaskTrans,         // the glyph pixels with x + y odd left out
};
using enum TDisabledImageType;

// "No colour": FontHighlight and FontShadow drawn not at all.
inline constexpr plat::TColor kNoShineColor = 536870911;

// One colour set. Every real change, and an assignment, calls OnChange.
class TShineBtnColors : public plat::TPersistent {
 public:
  // The pressed set's Color is the button highlight colour, the raised
  // set's the button face colour.
  explicit TShineBtnColors(bool is_pressed_set = false);
  void Assign(const plat::TPersistent* source) override;

  plat::TColor Color() const { return color_; }
  void SetColor(plat::TColor color) { Store(color_, color); }
  plat::TColor Highlight() const { return highlight_; }
  void SetHighlight(plat::TColor color) { Store(highlight_, color); }
  plat::TColor Shadow() const { return shadow_; }
  void SetShadow(plat::TColor color) { Store(shadow_, color); }
  plat::TColor DarkShadow() const { return dark_shadow_; }
  void SetDarkShadow(plat::TColor color) { Store(dark_shadow_, color); }
  // The gradient's end colour; Color is its start.
  plat::TColor GradColor() const { return grad_color_; }
  void SetGradColor(plat::TColor color) { Store(grad_color_, color); }
  // Top to bottom instead of left to right.
  bool GradVertical() const { return is_grad_vertical_; }
  void SetGradVertical(bool is_vertical) { Store(is_grad_vertical_, is_vertical); }
  // A gradient background instead of a plain one.
  bool Gradation() const { return is_gradation_; }
  void SetGradation(bool is_gradation) { Store(is_gradation_, is_gradation); }

  plat::TNotifyEvent OnChange;

 protected:
  void AssignTo(plat::TPersistent* dest) const override;

 private:
  template <class T>
  void Store(T& field, T value) {
    if (field == value) return;
    field = value;
    Changed();
  }
  void Changed();

  plat::TColor color_;
  plat::TColor highlight_ = plat::clBtnHighlight;
  plat::TColor shadow_ = plat::clBtnShadow;
  plat::TColor dark_shadow_ = plat::clWindowFrame;
  plat::TColor grad_color_ = 16711680;  // blue
  bool is_grad_vertical_ = false;
  bool is_gradation_ = false;
};

using TShineMouseEvent = std::function<void(plat::TObject* sender, plat::TShiftState shift, int x, int y)>;

class TShineSpeedButton : public plat::TGraphicControl {
 public:
  explicit TShineSpeedButton(plat::TComponent* owner);
  ~TShineSpeedButton() override;

  // An exclusive group shared with the class library's speed buttons on
  // the same parent; 0 for none.
  int GroupIndex() const { return group_index_; }
  void SetGroupIndex(int index);
  // Latched. Without a group it stays false; without AllowAllUp only a
  // change to true is taken.
  bool Down() const { return is_down_; }
  void SetDown(bool is_down);
  bool AllowAllUp() const { return is_allow_all_up_; }
  void SetAllowAllUp(bool is_allowed);
  // The down look while OnClick runs.
  bool ClickDownHook() const { return is_click_down_hook_; }
  void SetClickDownHook(bool is_hooked) { is_click_down_hook_ = is_hooked; }
  // The caption's accelerator toggles Down as well as clicking.
  bool AccelCharDown() const { return is_accel_char_down_; }
  void SetAccelCharDown(bool toggles) { is_accel_char_down_ = toggles; }
  TFrameType FrameType() const { return frame_type_; }
  void SetFrameType(TFrameType type);
  // No background: drawn straight onto the parent.
  bool Transparent() const { return is_transparent_; }
  void SetTransparent(bool is_transparent);
  // The frame in the active, the up and the latched states.
  bool ActiveFrame() const { return is_active_frame_; }
  void SetActiveFrame(bool is_shown);
  bool UpFrame() const { return is_up_frame_; }
  void SetUpFrame(bool is_shown);
  bool DownFrame() const { return is_down_frame_; }
  void SetDownFrame(bool is_shown);
  TActiveImageType ActiveImage() const { return active_image_; }
  void SetActiveImage(TActiveImageType type);
  TDisabledImageType DisabledImage() const { return disabled_image_; }
  void SetDisabledImage(TDisabledImageType type);
  plat::TColor DisabledHighlight() const { return disabled_highlight_; }
  void SetDisabledHighlight(plat::TColor color);
  plat::TColor DisabledShadow() const { return disabled_shadow_; }
  void SetDisabledShadow(plat::TColor color);
  // The raised set (active, up, disabled) and the pressed set (down, latched).
  TShineBtnColors* Colors() const { return colors_.get(); }
  void SetColors(const TShineBtnColors* colors) { colors_->Assign(colors); }
  TShineBtnColors* PressedColors() const { return pressed_colors_.get(); }
  void SetPressedColors(const TShineBtnColors* colors) { pressed_colors_->Assign(colors); }
  plat::TColor ShineColor() const { return shine_color_; }
  void SetShineColor(plat::TColor color);
  // The caption's font in the active and down states; Font in the others.
  plat::TFont* ActiveFont() const { return active_font_.get(); }
  void SetActiveFont(const plat::TFont* font) { active_font_->Assign(font); }
  // An optional caption highlight (up and left) and shadow (down and right).
  plat::TColor FontHighlight() const { return font_highlight_; }
  void SetFontHighlight(plat::TColor color);
  plat::TColor FontShadow() const { return font_shadow_; }
  void SetFontShadow(plat::TColor color);
  plat::TButtonLayout Layout() const { return layout_; }
  void SetLayout(plat::TButtonLayout layout);
  // -1 centres the glyph and caption; otherwise their distance from the layout side.
  int Margin() const { return margin_; }
  void SetMargin(int margin);
  int Spacing() const { return spacing_; }
  void SetSpacing(int spacing);
  // Kept as 32 bits per pixel; its bottom-left pixel's colour is transparent.
  plat::TBitmap* Glyph() const { return glyph_.get(); }
  // Null empties it.
  void SetGlyph(const plat::TBitmap* glyph);

  TShineState State() const { return state_; }
  bool MouseInControl() const { return is_over_; }
  // The glyph as `state` draws it: a new 32-bit bitmap, or a 1-bit mask
  // for diDefault; null while the glyph is empty.
  std::unique_ptr<plat::TBitmap> StateGlyph(TShineState state);
  // Where the glyph and the caption go in the client area.
  void CalcDrawPosition(plat::POINT& glyph_at, plat::RECT& text_rect);

  void Click() override;

  TShineMouseEvent OnMouseEnter;
  TShineMouseEvent OnMouseLeave;

 protected:
  void Paint() override;
  void Dispatch(plat::TMessage& msg) override;
  void MouseDown(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;
  void MouseMove(plat::TShiftState shift, int x, int y) override;
  void MouseUp(plat::TMouseButton button, plat::TShiftState shift, int x, int y) override;
  void DblClick() override;

 private:
  void SetState(TShineState state);
  void TellGroup();
  void ButtonPressed(const plat::TMessage& msg);
  void MouseEntered();
  void MouseLeft(plat::TShiftState shift, plat::POINT at);
  // Sends itself the mouse-enter or mouse-leave message as the control
  // under the cursor says.
  void CheckHover();
  void HoverTimer();
  void DialogChar(plat::TMessage& msg);
  void EnabledChanged();
  // Drawing on `canvas` of the control's size.
  void PaintBackground(plat::TCanvas* canvas);
  void PaintGlyph(plat::TCanvas* canvas, plat::POINT at);
  void PaintCaption(plat::TCanvas* canvas, plat::RECT rect);
  void PaintFrame(plat::TCanvas* canvas);
  template <class T>
  void StoreAndRepaint(T& field, T value) {
    if (field == value) return;
    field = value;
    Invalidate();
  }

  int group_index_ = 0;
  bool is_down_ = false;
  bool is_allow_all_up_ = false;
  bool is_click_down_hook_ = false;
  bool is_accel_char_down_ = false;
  TFrameType frame_type_ = ftNormalFrame;
  bool is_transparent_ = false;
  bool is_active_frame_ = true;
  bool is_up_frame_ = true;
  bool is_down_frame_ = true;
  TActiveImageType active_image_ = aiFrameLight;
  TDisabledImageType disabled_image_ = diDefault;
  plat::TColor disabled_highlight_ = plat::clBtnHighlight;
  plat::TColor disabled_shadow_ = plat::clBtnShadow;
  std::unique_ptr<TShineBtnColors> colors_;
  std::unique_ptr<TShineBtnColors> pressed_colors_;
  plat::TColor shine_color_ = 65535;  // yellow
  std::unique_ptr<plat::TFont> active_font_;
  plat::TColor font_highlight_ = kNoShineColor;
  plat::TColor font_shadow_ = kNoShineColor;
  plat::TButtonLayout layout_ = plat::blGlyphLeft;
  int margin_ = -1;
  int spacing_ = 4;
  std::unique_ptr<plat::TBitmap> glyph_;
  plat::TTimer* hover_timer_ = nullptr;  // owned as a component
  plat::TSpeedButton* group_messenger_ = nullptr;  // the temporary button while the group is told
  TShineState state_ = TShineState::kUp;
  bool is_tracking_ = false;
  bool is_over_ = false;
};

}  // namespace components

#endif  // COMPONENTS_SHINE_SPEED_BUTTON_H_
