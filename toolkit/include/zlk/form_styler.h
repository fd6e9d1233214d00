// The title-bar styler: a hook component that paints its owner form's
// caption bar itself after the system has drawn the frame: a colour
// gradient (or an owner-draw event) under the system's buttons and icon,
// and its own caption text. While it keeps the caption, the form's window
// text reads as one blank, so the system draws no caption text of its own.
#ifndef ZLK_FORM_STYLER_H_
#define ZLK_FORM_STYLER_H_

#include <cstdint>
#include <memory>
#include <string>

#include "plat/forms/bitmap.h"
#include "plat/forms/graphics.h"
#include "plat/forms/stdctrls.h"
#include "zlk/caption_3d.h"
#include "zlk/form_fill.h"
#include "zlk/wndproc_component.h"

namespace zlk {

enum class TZLKFormStyleOption {
  fsAdjustRect,          // owner drawing gets the bar without the buttons and icon
  fsUseDefaultFont,      // the system's bold caption font and colours
  fsUseFontColor,        // Font's colour for an active caption
  fsInactiveGradient,    // an inactive caption gets its gradient and text too
  fsDrawCaptionEvent,    // OnCaptionPaint draws the caption text
  fsUseFormCaption,      // the form keeps its caption; the styler paints it
  fsCheckSystemGradient  // nothing painted where the system draws gradients itself
};
using enum TZLKFormStyleOption;
using TZLKFormStyleOptions = plat::TSet<TZLKFormStyleOption>;

class TZLKFormStyler : public TZLKWndProcComponent {
 public:
  static constexpr int kMinColors = 2;
  static constexpr int kMaxColors = 236;
  static constexpr TZLKFormStyleOptions kDefaultOptions{fsAdjustRect, fsUseDefaultFont, fsUseFormCaption,
                                                        fsCheckSystemGradient};

  // Raises ZLKEOneInstError at design time when the owner is no form or
  // holds a styler already.
  explicit TZLKFormStyler(plat::TComponent* owner);
  ~TZLKFormStyler() override;

  plat::TAlignment Alignment() const { return alignment_; }
  void SetAlignment(plat::TAlignment alignment);
  // Steps of the gradient, 2..236 (others brought into range).
  int Colors() const { return colors_; }
  void SetColors(int colors);
  plat::TFont* Font() const { return font_.get(); }
  void SetFont(const plat::TFont* font) { font_->Assign(font); }
  TZLK3DCaption* Font3D() const { return font3d_.get(); }
  void SetFont3D(const TZLK3DCaption* caption) { font3d_->Assign(caption); }
  TZLKPaintMode PaintMode() const { return paint_mode_; }
  void SetPaintMode(TZLKPaintMode mode);
  TZLKFormStyleOptions Options() const { return options_; }
  void SetOptions(TZLKFormStyleOptions options);
  // The text painted: the form's real caption while the styler keeps it.
  const std::string& Caption() const { return caption_; }
  void SetCaption(const std::string& caption);
  // The form's caption is active (from the last activation message).
  bool Active() const { return is_active_; }
  // The system paints gradient captions itself (never on this platform).
  bool SystemGradient() const { return is_system_gradient_; }

  // OnPaint gets the caption bar, OnCaptionPaint the caption text's area,
  // each clipped to its rectangle.
  TZLKPaintEvent OnPaint;
  TZLKPaintEvent OnCaptionPaint;

  void Init() override;
  // Asks the owner to repaint its frame.
  void NCPaint();
  // Paints the title bar now, the buffer taken anew.
  void ForceNCPaint() { PaintTitleBar(true); }
  // Paints the title bar over the window; `refresh_buffer` takes the
  // system's buttons and icon anew from the window first.
  void PaintTitleBar(bool refresh_buffer);

 protected:
  bool HookProc(plat::TMessage& msg) override;
  void RestoreState() override;

 private:
  plat::TWinControl* OwnerControl() const;
  bool PaintsOnFrameMessages() const { return is_active_ || options_.Contains(fsInactiveGradient); }
  // The frame drawn again by the system and then the bar by the hook.
  void RepaintFrame();
  void SyncFormCaption();
  // After a change of paint mode or options: the caption and the frame.
  void ApplyPaintSettings();
  void TakeFormCaption();
  void GiveFormCaptionBack();
  void SetCaptionFont(plat::TCanvas& canvas, bool is_tool_window) const;
  void PaintGradient(plat::TCanvas& canvas, plat::HWND hwnd, const plat::RECT& title, uint32_t flags,
                     bool refresh_buffer);
  void PaintCaptionText(plat::TCanvas& canvas, const plat::RECT& text_rect, bool is_tool_window);
  void OnStyleChange();

  plat::TAlignment alignment_ = plat::TAlignment::taLeftJustify;
  int colors_ = 32;
  std::unique_ptr<plat::TFont> font_;
  std::unique_ptr<TZLK3DCaption> font3d_;
  TZLKPaintMode paint_mode_ = pcControl;
  TZLKFormStyleOptions options_ = kDefaultOptions;
  std::string caption_;
  bool has_form_caption_ = false;  // the form's caption is held here, the form's reads " "
  bool is_active_ = false;
  bool is_painting_ = false;
  bool is_system_gradient_ = false;
  std::unique_ptr<plat::TBitmap> buffer_;  // the bar as the system drew it
};

}  // namespace zlk

#endif  // ZLK_FORM_STYLER_H_
