// Frame metrics and the caption layout of self-painted captions. The
// layout is a pure function of the window's styles and size, the metrics
// and the style of the controls, so every case can be computed by hand.
#include "plat/user.h"
#include "zlk/system_info.h"

namespace zlk {

namespace {

void Inset(plat::RECT& rect, int dx, int dy) {
  rect.left += dx;
  rect.right -= dx;
  rect.top += dy;
  rect.bottom += dy;
}

int BoxCount(plat::DWORD style) {
  return ((style & plat::WS_MINIMIZEBOX) != 0 ? 1 : 0) + ((style & plat::WS_MAXIMIZEBOX) != 0 ? 1 : 0);
}

}  // namespace

TZLKFrameMetrics ZLKSIFrameMetrics(bool is_new_style) {
  using plat::GetSystemMetrics;
  TZLKFrameMetrics m;
  m.caption_height = GetSystemMetrics(plat::SM_CYCAPTION);
  m.caption_button_width = GetSystemMetrics(plat::SM_CXSIZE);
  m.caption_button_height = GetSystemMetrics(plat::SM_CYSIZE);
  m.dialog_frame_width = GetSystemMetrics(plat::SM_CXDLGFRAME);
  m.dialog_frame_height = GetSystemMetrics(plat::SM_CYDLGFRAME);
  m.fixed_border_width = GetSystemMetrics(plat::SM_CXFIXEDFRAME);
  m.fixed_border_height = GetSystemMetrics(plat::SM_CYFIXEDFRAME);
  m.sizing_frame_width = GetSystemMetrics(plat::SM_CXSIZEFRAME);
  m.sizing_frame_height = GetSystemMetrics(plat::SM_CYSIZEFRAME);
  m.border_width = GetSystemMetrics(plat::SM_CXBORDER) + GetSystemMetrics(plat::SM_CXFRAME) - 1;
  m.border_height = GetSystemMetrics(plat::SM_CYBORDER) + GetSystemMetrics(plat::SM_CYFRAME) - 1;
  m.small_caption_height = GetSystemMetrics(is_new_style ? plat::SM_CYSMCAPTION : plat::SM_CYCAPTION);
  m.small_caption_button_width = GetSystemMetrics(is_new_style ? plat::SM_CXSMSIZE : plat::SM_CXSIZE);
  m.small_caption_button_height = GetSystemMetrics(is_new_style ? plat::SM_CYSMSIZE : plat::SM_CYSIZE);
  m.caption_icon_width = GetSystemMetrics(is_new_style ? plat::SM_CXSMICON : plat::SM_CXICON);
  m.caption_icon_height = GetSystemMetrics(is_new_style ? plat::SM_CYSMICON : plat::SM_CYICON);
  return m;
}

void ZLKNCCalcDrawingAreaOf(const TZLKNCWindow& window, const TZLKFrameMetrics& metrics, bool is_new_style,
                            plat::RECT& caption, plat::RECT& text, uint32_t& flags) {
  const int b = metrics.border_width;
  const int bh = metrics.border_height;
  const int s = metrics.caption_button_width;
  const plat::DWORD style = window.style;
  const bool is_tool = (window.ex_style & plat::WS_EX_TOOLWINDOW) != 0;
  const bool is_minimized = window.is_minimized;
  flags &= ~(kNCSmallCaption | kNCHasIcon | kNCMinimized);
  if (is_minimized) flags |= kNCMinimized;

  // 1. The caption bar across the window.
  caption = plat::RECT{0, 0, window.width, metrics.caption_height};
  if (is_tool && is_new_style) {
    caption.bottom = metrics.small_caption_height;
    flags |= kNCSmallCaption;
  }

  // 2. Inside the frame: the first rule that applies.
  if (!is_new_style && ((flags & kNCFixedBorder) != 0 || is_tool)) {
    Inset(caption, metrics.fixed_border_width, metrics.fixed_border_height);
  } else if ((style & plat::WS_THICKFRAME) != 0) {
    Inset(caption, metrics.sizing_frame_width, metrics.sizing_frame_height);
    if (!is_new_style) caption.bottom -= bh;
  } else if ((window.ex_style & plat::WS_EX_DLGMODALFRAME) != 0) {
    Inset(caption, metrics.dialog_frame_width, metrics.dialog_frame_height);
  } else {
    Inset(caption, 3 * b, 3 * bh);
  }

  // 3. The text area: the caption less its buttons and icon.
  text = caption;
  const int start_left = text.left;
  if ((style & plat::WS_SYSMENU) != 0) {
    if (is_new_style) {
      if (!is_minimized) text.right -= s + 3 * b;
    } else {
      text.right -= 2 * b;
    }
    const bool has_icon = ((style & plat::WS_THICKFRAME) != 0 && (flags & kNCSmallCaption) == 0) ||
                          (flags & kNCFixedBorder) != 0 ||
                          (!is_new_style && (style & plat::WS_POPUP) != 0 && (style & plat::WS_BORDER) != 0) ||
                          (!is_new_style && is_tool);
    if (has_icon) {
      flags |= kNCHasIcon;
      if (is_new_style) {
        text.left += metrics.caption_icon_width + metrics.sizing_frame_width + (is_minimized ? 0 : b);
      } else {
        text.left += 2 * b + metrics.caption_icon_width;
      }
    }
    if (BoxCount(style) > 0) {
      text.right -= is_new_style ? 2 * s : s * BoxCount(style);
    } else if ((window.ex_style & plat::WS_EX_CONTEXTHELP) != 0) {
      text.right -= s + (is_new_style ? b : 0);
    }
    if (is_tool && is_new_style) {
      text.left += 4 * b;
      text.top += 3 * bh;
      text.right -= 2 * b;
    }
  } else {
    text.left += 2 * b;
    if (!is_new_style) text.right -= b + s * BoxCount(style);
  }
  if (text.left == start_left) text.left += 2 * b;

  // 4. Corrections by state and by the caller's flags.
  if (is_minimized) {
    caption.bottom -= bh;
    text.bottom = caption.bottom;
  }
  if ((flags & kNCRightToCaption) != 0) caption.right = text.right;
  if ((flags & kNCHasIcon) != 0 && ((flags & kNCIconToCaption) != 0 || !is_new_style)) {
    caption.left = text.left;
    text.left += 2 * b;
  }
}

bool ZLKNCCalcDrawingArea(plat::HWND window, plat::RECT& caption, plat::RECT& text, uint32_t& flags) {
  caption = plat::RECT{};
  text = plat::RECT{};
  if (!plat::IsWindow(window) || !plat::IsWindowVisible(window)) return false;
  plat::RECT bounds{};
  plat::GetWindowRect(window, &bounds);
  TZLKNCWindow info;
  info.style = static_cast<plat::DWORD>(plat::GetWindowLong(window, plat::GWL_STYLE));
  info.ex_style = static_cast<plat::DWORD>(plat::GetWindowLong(window, plat::GWL_EXSTYLE));
  info.width = bounds.right - bounds.left;
  info.height = bounds.bottom - bounds.top;
  info.is_minimized = plat::IsIconic(window) != FALSE;
  ZLKNCCalcDrawingAreaOf(info, ZLKSIFrameMetrics(), ZLKNewStyleControls, caption, text, flags);
  return true;
}

}  // namespace zlk
