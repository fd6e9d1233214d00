// TAppHint restyles every hint of the application: it makes THintEx the
// hint window class, a hint window cut to a speech balloon, a rounded
// rectangle or a caption with a leader line (or drawn by its owner), and
// holds the colours, font, pen and brush that window paints with. One
// instance is current at a time; a THintEx made while there is none is a
// plain hint window. The hint pauses are the application's own.
#ifndef COMPONENTS_APP_HINT_H_
#define COMPONENTS_APP_HINT_H_

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "plat/forms/canvas.h"
#include "plat/forms/forms.h"

namespace components {

enum class THintStyle { hsFukidashi, hsRoundRect, hsLineString, hsOwnerDraw };
using enum THintStyle;

// Draws an owner-drawn hint: its text, the window's canvas and size.
using THintPaintEvent = std::function<void(const std::string& hint, plat::TCanvas* canvas, int width, int height)>;

// The message of a second TAppHint placed at design time.
inline constexpr char kOnlyOneAppHint[] = "TAppHint コンポーネントは一つしか作成できません。";

class TAppHint : public plat::TComponent {
 public:
  // Becomes the current instance. At run time it installs THintEx; at
  // design time a second instance beeps and raises EComponentError.
  explicit TAppHint(plat::TComponent* owner);
  // Stops being current, and unbinds the application's hint events that
  // still lead here.
  ~TAppHint() override;
  // The instance THintEx paints with; null when there is none.
  static TAppHint* Current();

  // The text background when the brush is not solid (the text is then transparent).
  plat::TColor BGColor() const { return bg_color_; }
  void SetBGColor(plat::TColor color) { bg_color_ = color; }
  plat::TBrush* Brush() const { return brush_.get(); }
  void SetBrush(const plat::TBrush* brush) { brush_->Assign(brush); }
  // A change of the font reaches the next hint.
  plat::TFont* Font() const { return font_.get(); }
  void SetFont(const plat::TFont* font) { font_->Assign(font); }
  plat::TPen* Pen() const { return pen_.get(); }
  void SetPen(const plat::TPen* pen) { pen_->Assign(pen); }
  // Milliseconds, read and written straight through to the application.
  int HintPause() const;
  void SetHintPause(int ms);
  int HintHidePause() const;
  void SetHintHidePause(int ms);
  int HintShortPause() const;
  void SetHintShortPause(int ms);
  THintStyle HintStyle() const { return hint_style_; }
  void SetHintStyle(THintStyle style);
  plat::TColor ShadowColor() const { return shadow_color_; }
  void SetShadowColor(plat::TColor color) { shadow_color_ = color; }
  bool ShadowVisible() const { return is_shadow_visible_; }
  void SetShadowVisible(bool is_visible) { is_shadow_visible_ = is_visible; }

  // Relayed from the application's OnHint, with its sender.
  plat::TNotifyEvent OnHint;
  // Draws the window in hsOwnerDraw.
  THintPaintEvent OnPaint;
  // Relayed from the application's OnShowHint, the maximum width 8 pixels less.
  plat::TShowHintEvent OnShowHint;

 protected:
  // At run time: installs THintEx again and binds the application's hint events here.
  void Loaded() override;

 private:
  struct HintRelay;
  struct ShowHintRelay;
  bool IsRunTime() const { return !ComponentState().Contains(plat::csDesigning); }
  // Makes the application's next hint window of THintEx with the settings of now.
  void RenewHintWindow();
  void DoHint(plat::TObject* sender);
  void ShowHint(std::string& hint, bool& can_show, plat::THintInfo& info);

  plat::TColor bg_color_ = plat::clBlack;
  std::unique_ptr<plat::TBrush> brush_;
  std::unique_ptr<plat::TFont> font_;
  std::unique_ptr<plat::TPen> pen_;
  THintStyle hint_style_ = hsFukidashi;
  plat::TColor shadow_color_ = plat::clBlue;
  bool is_shadow_visible_ = true;
};

class THintEx : public plat::THintWindow {
 public:
  explicit THintEx(plat::TComponent* owner);
  ~THintEx() override;
  // Cuts the window to the current instance's shape (growing the rectangle
  // for the balloon's tail or the leader line), then shows it.
  void ActivateHint(plat::RECT rect, const std::string& text) override;

 protected:
  void CreateParams(plat::TCreateParams& params) override;
  void DestroyWnd() override;
  void Dispatch(plat::TMessage& msg) override;
  void Paint() override;

 private:
  // Takes the window's shape off (the window deletes the region).
  void DropRegion();

  plat::HRGN region_ = nullptr;
  plat::RECT rect_{};                     // the rectangle of the last activation, grown
  std::array<plat::POINT, 8> outline_{};  // the balloon's outline
};

}  // namespace components

#endif  // COMPONENTS_APP_HINT_H_
