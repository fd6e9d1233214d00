// The title-bar styler. Frame messages go to the form's procedure first, so
// the system has drawn frame, buttons and icon before the bar is painted
// over it; the system's bar is kept in a buffer and laid back over the
// gradient, transparent in the caption colour, so only the buttons and the
// icon come back. A re-entrant paint (the paint itself causing a frame
// message) is dropped.
#include "zlk/form_styler.h"

#include <algorithm>
#include <array>

#include "common/gdi_scope.h"
#include "drawing/palette_policy.h"
#include "plat/forms/forms.h"
#include "plat/font.h"
#include "plat/gdi.h"
#include "plat/messages.h"
#include "plat/sys_colors.h"
#include "plat/text.h"
#include "plat/user.h"
#include "zlk/application.h"
#include "zlk/bitmap_drawing.h"
#include "zlk/gradients.h"
#include "zlk/system_info.h"
#include "zlk/text_drawing.h"

namespace zlk {

namespace {

constexpr const char* kBlankCaption = " ";

// The window's DC wrapped in a canvas, released at the end of the scope.
class WindowCanvas {
 public:
  explicit WindowCanvas(plat::HWND hwnd) : hwnd_(hwnd), dc_(plat::GetWindowDC(hwnd)) { canvas_.SetHandle(dc_); }
  ~WindowCanvas() {
    canvas_.SetHandle(nullptr);
    if (dc_ != nullptr) plat::ReleaseDC(hwnd_, dc_);
  }
  WindowCanvas(const WindowCanvas&) = delete;
  WindowCanvas& operator=(const WindowCanvas&) = delete;
  bool valid() const { return dc_ != nullptr; }
  plat::TCanvas& canvas() { return canvas_; }

 private:
  plat::HWND hwnd_;
  plat::HDC dc_;
  plat::TCanvas canvas_;
};

// The answer to a caption-text query while the form's caption is held:
// one blank, cut to the caller's buffer like any window text.
plat::LRESULT AnswerBlankCaption(const plat::TMessage& msg) {
  if (msg.Msg == plat::WM_GETTEXTLENGTH) return 1;
  auto* buffer = reinterpret_cast<char*>(msg.LParam);
  const auto size = static_cast<size_t>(msg.WParam);
  if (buffer == nullptr || size == 0) return 0;
  if (size == 1) {
    buffer[0] = '\0';
    return 0;
  }
  buffer[0] = kBlankCaption[0];
  buffer[1] = '\0';
  return 1;
}

bool IsToolWindow(plat::HWND hwnd) {
  return (plat::GetWindowLong(hwnd, plat::GWL_EXSTYLE) & plat::WS_EX_TOOLWINDOW) != 0;
}

// Where the system's own pixels come back over the gradient: the bar's icon
// area at its left and its button area at its right (each empty when there
// is none), and the border line the caption height includes at the bar's
// bottom. From the system's frame metrics: the icon a small icon's width
// from the bar's left edge plus a pixel, each button one caption button
// wide.
std::array<plat::RECT, 3> SystemAreas(plat::HWND hwnd, const plat::RECT& title, uint32_t flags) {
  const TZLKFrameMetrics metrics = ZLKSIFrameMetrics();
  const auto style = static_cast<plat::DWORD>(plat::GetWindowLong(hwnd, plat::GWL_STYLE));
  const bool is_small = (flags & kNCSmallCaption) != 0;
  int buttons = (style & plat::WS_SYSMENU) != 0 ? 1 : 0;
  if (buttons > 0 && !is_small && (style & (plat::WS_MINIMIZEBOX | plat::WS_MAXIMIZEBOX)) != 0) buttons += 2;
  const int button_width = is_small ? metrics.small_caption_button_width : metrics.caption_button_width;
  plat::RECT icon = title, box = title, border = title;
  icon.right = (flags & kNCHasIcon) != 0 ? title.left + metrics.caption_icon_width + 1 : title.left;
  box.left = std::max(icon.right, title.right - buttons * button_width);
  border.top = title.bottom - plat::GetSystemMetrics(plat::SM_CYBORDER);
  return {icon, box, border};
}

plat::UINT AlignmentFormat(plat::TAlignment alignment) {
  switch (alignment) {
    case plat::TAlignment::taCenter: return plat::DT_CENTER;
    case plat::TAlignment::taRightJustify: return plat::DT_RIGHT;
    default: return plat::DT_LEFT;
  }
}

}  // namespace

TZLKFormStyler::TZLKFormStyler(plat::TComponent* owner)
    : TZLKWndProcComponent(owner), font_(std::make_unique<plat::TFont>()), font3d_(std::make_unique<TZLK3DCaption>()) {
  if (ComponentState().Contains(plat::csDesigning) && ZLKCheckForSameClass<TZLKFormStyler>(owner, false)) {
    throw ZLKEOneInstError(ClassName(), ZLKEOneInstError::kInvalidOwner);
  }
  SetHandleMDI(true);
  // Gradient captions of the system would come with those versions; the
  // platform reports neither, so the styler always paints.
  is_system_gradient_ = ZLKSIWindows98 || ZLKSIWindows2000;
  font_->OnChange = [this](plat::TObject*) { OnStyleChange(); };
  font3d_->OnChange = [this](plat::TObject*) { OnStyleChange(); };
}

TZLKFormStyler::~TZLKFormStyler() {
  Destroying();
  Restore();
  font_->OnChange = nullptr;
  font3d_->OnChange = nullptr;
}

plat::TWinControl* TZLKFormStyler::OwnerControl() const { return dynamic_cast<plat::TWinControl*>(Owner()); }

// ---- Hook ------------------------------------------------------------------------------------

void TZLKFormStyler::Init() {
  const bool was_hooked = Hooked();
  TZLKWndProcComponent::Init();
  if (was_hooked || !Hooked()) return;
  const plat::HWND hwnd = OwnerControl()->Handle();
  is_active_ = plat::GetActiveWindow() == hwnd;
  SyncFormCaption();
  if (!ComponentState().Contains(plat::csLoading)) RepaintFrame();
}

// The frame is repainted also when this component is freed on its own
// (NCPaint leaves a form on its way out alone).
void TZLKFormStyler::RestoreState() {
  buffer_.reset();
  GiveFormCaptionBack();
  NCPaint();
}

// The caption is held while the styler paints it: hooked, painting, and
// not told to leave the caption to the form. A styler in pcNone paints no
// caption, so the form shows its own.
void TZLKFormStyler::SyncFormCaption() {
  if (Hooked() && paint_mode_ != pcNone && !options_.Contains(fsUseFormCaption)) {
    TakeFormCaption();
  } else {
    GiveFormCaptionBack();
  }
}

void TZLKFormStyler::TakeFormCaption() {
  if (has_form_caption_) return;
  plat::TWinControl* owner = OwnerControl();
  caption_ = owner->Caption();
  owner->SetCaption(kBlankCaption);
  has_form_caption_ = true;
}

void TZLKFormStyler::GiveFormCaptionBack() {
  if (!has_form_caption_) return;
  has_form_caption_ = false;  // the form's own text answers again
  plat::TWinControl* owner = OwnerControl();
  if (owner != nullptr && !owner->ComponentState().Contains(plat::csDestroying)) owner->SetCaption(caption_);
}

bool TZLKFormStyler::HookProc(plat::TMessage& msg) {
  if (!Enabled() || paint_mode_ == pcNone || ComponentState().Contains(plat::csDestroying)) return false;
  switch (msg.Msg) {
    case plat::WM_GETTEXT:
    case plat::WM_GETTEXTLENGTH:
      if (!has_form_caption_) return false;
      msg.Result = AnswerBlankCaption(msg);
      return true;
    case plat::WM_NCPAINT: {
      const plat::HWND hwnd = OwnerControl()->Handle();
      plat::DefSubclassProc(hwnd, msg.Msg, msg.WParam, msg.LParam);
      if (PaintsOnFrameMessages()) PaintTitleBar(true);
      msg.Result = 0;
      return true;
    }
    case plat::WM_NCACTIVATE: {
      is_active_ = msg.WParam != 0;
      const plat::HWND hwnd = OwnerControl()->Handle();
      plat::DefSubclassProc(hwnd, msg.Msg, msg.WParam, msg.LParam);
      if (PaintsOnFrameMessages()) PaintTitleBar(true);
      msg.Result = 1;
      return true;
    }
    default:
      return false;
  }
}

void TZLKFormStyler::NCPaint() {
  plat::TWinControl* owner = OwnerControl();
  if (owner == nullptr || !owner->HandleAllocated() || owner->ComponentState().Contains(plat::csDestroying)) return;
  plat::RedrawWindow(owner->Handle(), nullptr, nullptr, plat::RDW_FRAME | plat::RDW_INVALIDATE);
}

void TZLKFormStyler::RepaintFrame() {
  if (!Hooked()) return;
  plat::SendMessage(OwnerControl()->Handle(), plat::WM_NCPAINT, 1, 0);
}

// ---- Properties ------------------------------------------------------------------------------

void TZLKFormStyler::SetAlignment(plat::TAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  if (paint_mode_ != pcNone) PaintTitleBar(false);
}

void TZLKFormStyler::SetCaption(const std::string& caption) {
  if (caption == caption_) return;
  caption_ = caption;
  if (paint_mode_ != pcNone) PaintTitleBar(false);
}

void TZLKFormStyler::SetColors(int colors) {
  colors = std::clamp(colors, kMinColors, kMaxColors);
  if (colors == colors_) return;
  colors_ = colors;
  if (paint_mode_ == pcControl) PaintTitleBar(false);
}

void TZLKFormStyler::SetPaintMode(TZLKPaintMode mode) {
  if (mode == paint_mode_) return;
  paint_mode_ = mode;
  ApplyPaintSettings();
}

void TZLKFormStyler::SetOptions(TZLKFormStyleOptions options) {
  if (options == options_) return;
  options_ = options;
  ApplyPaintSettings();
}

// Who holds the caption may have changed, and with it the whole frame.
void TZLKFormStyler::ApplyPaintSettings() {
  SyncFormCaption();
  if (paint_mode_ == pcNone) {
    NCPaint();
  } else {
    RepaintFrame();
  }
}

void TZLKFormStyler::OnStyleChange() {
  if (!options_.Contains(fsUseDefaultFont)) PaintTitleBar(false);
}

// ---- Painting --------------------------------------------------------------------------------

void TZLKFormStyler::PaintTitleBar(bool refresh_buffer) {
  if (ComponentState().Contains(plat::csDesigning) || !Enabled() || paint_mode_ == pcNone || is_painting_) return;
  plat::TWinControl* owner = OwnerControl();
  if (owner == nullptr || !owner->HandleAllocated() || owner->ComponentState().Contains(plat::csDestroying)) return;
  const plat::HWND hwnd = owner->Handle();
  if (!plat::IsWindowVisible(hwnd)) return;
  if (plat::IsIconic(hwnd) && !ZLKNewStyleControls) return;
  if (is_system_gradient_ && options_.Contains(fsCheckSystemGradient) && !ZLKScreenIsPaletteDisplay()) {
    return;
  }
  is_painting_ = true;
  struct Reset {
    bool& flag;
    ~Reset() { flag = false; }
  } reset{is_painting_};

  WindowCanvas window(hwnd);
  if (!window.valid()) return;
  plat::TCanvas& canvas = window.canvas();
  if (options_.Contains(fsUseFormCaption)) caption_ = owner->Caption();
  const bool is_adjusted = paint_mode_ == pcOwnerDraw && options_.Contains(fsAdjustRect);
  uint32_t flags = is_adjusted ? kNCRightToCaption | kNCIconToCaption : 0;
  plat::RECT title{}, text_rect{};
  if (!ZLKNCCalcDrawingArea(hwnd, title, text_rect, flags)) return;
  const bool is_tool_window = IsToolWindow(hwnd);

  if (paint_mode_ == pcControl) {
    PaintGradient(canvas, hwnd, title, flags, refresh_buffer);
  } else if (OnPaint) {
    ScopedClipRect clip(canvas.Handle(), title);
    OnPaint(this, &canvas, title);
  }
  PaintCaptionText(canvas, text_rect, is_tool_window);
}

void TZLKFormStyler::PaintGradient(plat::TCanvas& canvas, plat::HWND hwnd, const plat::RECT& title, uint32_t flags,
                                   bool refresh_buffer) {
  const int width = title.right - title.left, height = title.bottom - title.top;
  if (width <= 0 || height <= 0) return;
  if (refresh_buffer || buffer_ == nullptr) {
    buffer_ = std::make_unique<plat::TBitmap>();
    buffer_->SetSize(width, height);
    plat::BitBlt(buffer_->Canvas()->Handle(), 0, 0, width, height, canvas.Handle(), title.left, title.top, plat::SRCCOPY);
  }
  if (!PaintsOnFrameMessages()) return;
  const plat::TColor caption_color = is_active_ ? plat::clActiveCaption : plat::clInactiveCaption;
  ZLKGradientPaint(&canvas, title, plat::clBlack, caption_color, colors_, gstHorizontal, 0);
  if (!ZLKNewStyleControls) return;
  // The system's icon, buttons and border line come back over the
  // gradient; where the system drew its plain bar the gradient shows. The
  // band between icon and buttons, where the system may have drawn a
  // caption text of its own, stays gradient.
  for (const plat::RECT& area : SystemAreas(hwnd, title, flags)) {
    if (area.right <= area.left || area.bottom <= area.top) continue;
    ScopedClipRect clip(canvas.Handle(), area);
    plat::RECT drawn{};
    ZLKBmpDraw(&canvas, title, buffer_.get(), drawn, static_cast<plat::TColor>(ZLKRgb(caption_color)),
               kZLKBmpTransparent);
  }
}

void TZLKFormStyler::SetCaptionFont(plat::TCanvas& canvas, bool is_tool_window) const {
  if (!options_.Contains(fsUseDefaultFont)) {
    canvas.SetFont(font_.get());
    return;
  }
  plat::NONCLIENTMETRICS metrics;
  if (!plat::SystemParametersInfo(plat::SPI_GETNONCLIENTMETRICS, metrics.cbSize, &metrics, 0)) return;
  plat::LOGFONT logfont = is_tool_window ? metrics.lfSmCaptionFont : metrics.lfCaptionFont;
  logfont.lfWeight = plat::FW_BOLD;
  ScopedObject<plat::HFONT> font(plat::CreateFontIndirect(&logfont));
  canvas.Font()->SetHandle(font.get());
}

void TZLKFormStyler::PaintCaptionText(plat::TCanvas& canvas, const plat::RECT& text_rect, bool is_tool_window) {
  SetCaptionFont(canvas, is_tool_window);
  if (!is_active_) {
    canvas.Font()->SetColor(plat::clInactiveCaptionText);
  } else if (options_.Contains(fsUseDefaultFont) || !options_.Contains(fsUseFontColor)) {
    const bool is_lost_on_bar = plat::GetSysColor(plat::COLOR_SCROLLBAR) == plat::GetSysColor(plat::COLOR_CAPTIONTEXT);
    canvas.Font()->SetColor(is_lost_on_bar ? plat::clWhite : plat::clCaptionText);
  }
  if (options_.Contains(fsDrawCaptionEvent) || paint_mode_ == pcOwnerDraw) {
    if (!OnCaptionPaint) return;
    ScopedClipRect clip(canvas.Handle(), text_rect);
    OnCaptionPaint(this, &canvas, text_rect);
    return;
  }
  if (!is_active_ && options_.Contains(fsUseFormCaption) && !options_.Contains(fsInactiveGradient)) return;
  canvas.Brush()->SetStyle(plat::bsClear);
  plat::SetBkMode(canvas.Handle(), plat::TRANSPARENT);
  const plat::UINT format = plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_NOPREFIX | AlignmentFormat(alignment_);
  TZLK3DCaption* look = options_.Contains(fsUseDefaultFont) ? nullptr : font3d_.get();
  ZLKDrawTextExt(&canvas, caption_, look, text_rect, format, TZLKDrawTextStyle{dtEnabled}, nullptr);
}

}  // namespace zlk
