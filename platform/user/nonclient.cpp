// Our own non-client area in the classic look: frame widths and the caption
// from the style, hit testing, drawing of borders, caption, buttons and
// scroll bars, and the tracking loops for moving, sizing and scroll-bar
// arrows when the backend does not take them over.
#include <algorithm>

#include "plat/gdi.h"
#include "plat/menu.h"
#include "plat/resources.h"
#include "plat/text.h"
#include "user/nonclient.h"
#include "user/painting.h"
#include "user/text_util.h"
#include "user/window_system.h"

namespace plat {

using user::FindWindowRecord;
using user::State;
using user::Window;

namespace user {

namespace {

// Id of the timer that TrackScrollBar arms on the window. TrackDrag treats a WM_TIMER with this id
// and that window as a repeat tick instead of dispatching it.
constexpr UINT_PTR kScrollRepeatTimer = 0xFFF0;
constexpr UINT kScrollFirstRepeatMs = 400;
constexpr UINT kScrollRepeatMs = 100;

// Half-open test: the right and bottom edges are outside. A rectangle with left == right or top ==
// bottom contains no point, so a layout part that was never set is never hit.
bool Contains(const RECT& rect, POINT point) {
  return point.x >= rect.left && point.x < rect.right && point.y >= rect.top && point.y < rect.bottom;
}

// Picks one width for every side: WS_THICKFRAME wins over a dialog frame, and a dialog frame wins
// over WS_BORDER. For example, WS_THICKFRAME together with WS_BORDER gives 4. The horizontal
// metric also serves the top and bottom, since the CX and CY frame metrics are equal.
int FrameWidth(const Window& window) {
  if ((window.style & WS_THICKFRAME) != 0) return GetSystemMetrics(SM_CXSIZEFRAME);
  if ((window.style & WS_DLGFRAME) != 0 || (window.ex_style & WS_EX_DLGMODALFRAME) != 0) {
    return GetSystemMetrics(SM_CXFIXEDFRAME);
  }
  if ((window.style & WS_BORDER) != 0) return GetSystemMetrics(SM_CXBORDER);
  return 0;
}

// The brush comes from GetSysColorBrush's process-wide cache, so it is not deleted here. An index
// outside the cached range yields a null brush.
void Fill(HDC dc, const RECT& rect, int colour_index) {
  FillRect(dc, &rect, GetSysColorBrush(colour_index));
}

// The part is drawn with DFCS_INACTIVE added when is_disabled is set.
void ScrollArrow(HDC dc, RECT rect, UINT kind, bool is_disabled) {
  DrawFrameControl(dc, &rect, DFC_SCROLL, kind | (is_disabled ? DFCS_INACTIVE : 0));
}

void CaptionButton(HDC dc, RECT rect, UINT kind, bool is_disabled) {
  DrawFrameControl(dc, &rect, DFC_CAPTION, kind | (is_disabled ? DFCS_INACTIVE : 0));
}

}  // namespace

// Selects the GUI stock font into `dc` and leaves it selected. It draws one line centred
// vertically in `rect`, with the alignment taken from `format`. Empty text draws nothing.
void DrawMenuText(HDC dc, const std::string& text, RECT rect, COLORREF colour, UINT format) {
  if (text.empty()) return;
  SelectObject(dc, GetStockObject(DEFAULT_GUI_FONT));
  SetTextColor(dc, colour);
  SetBkMode(dc, TRANSPARENT);
  DrawText(dc, text.c_str(), static_cast<int>(text.size()), &rect, format | DT_SINGLELINE | DT_VCENTER);
}

// All rectangles are in window coordinates, with (0,0) at the window's top-left. With a thick
// frame (4) and a normal caption (18), the caption is {4,4,W-4,21} and inner_top becomes 22.
// Buttons are 16x14 at top 4+(17-14)/2=5. Close spans W-22..W-6, maximize W-40..W-24, minimize
// W-56..W-40, and the system-menu box is {5,5,19,19}.
NonClientLayout LayoutOf(const Window& window) {
  NonClientLayout layout;
  const RECT& w = window.window_rect;
  layout.window = RECT{0, 0, w.right - w.left, w.bottom - w.top};
  layout.client = ShiftedRect(window.client_rect, -w.left, -w.top);
  layout.frame = FrameWidth(window);
  int inner_top = layout.frame;
  // WS_CAPTION is two bits, so both must be set. The caption's bottom row is left out of the
  // rectangle; HitTestNonClient adds it back.
  if ((window.style & WS_CAPTION) == WS_CAPTION) {
    const bool is_small = (window.ex_style & WS_EX_TOOLWINDOW) != 0;
    const int height = is_small ? GetSystemMetrics(SM_CYSMCAPTION) : GetSystemMetrics(SM_CYCAPTION);
    layout.caption = RECT{layout.frame, inner_top, layout.window.right - layout.frame, inner_top + height - 1};
    inner_top += height;
    const int button_width = is_small ? GetSystemMetrics(SM_CXSMSIZE) : GetSystemMetrics(SM_CXSIZE) - 2;
    const int button_height = is_small ? GetSystemMetrics(SM_CYSMSIZE) : GetSystemMetrics(SM_CYSIZE) - 4;
    const int top = layout.caption.top + (layout.caption.bottom - layout.caption.top - button_height) / 2;
    int right = layout.caption.right - 2;
    if ((window.style & WS_SYSMENU) != 0) {
      layout.close_button = RECT{right - button_width, top, right, top + button_height};
      right -= button_width + 2;
      // Both minimize and maximize rectangles are laid out when either box style is present;
      // PaintNonClient greys out the one whose style bit is missing.
      if (!is_small && (window.style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0 && (window.style & WS_CHILD) == 0) {
        layout.max_button = RECT{right - button_width, top, right, top + button_height};
        layout.min_button = RECT{right - 2 * button_width, top, right - button_width, top + button_height};
      }
      if (!is_small) {
        layout.sys_menu = RECT{layout.caption.left + 1, top, layout.caption.left + 1 + button_height, top + button_height};
      }
    }
  }
  // Only a parentless window whose control_id holds a valid menu handle gets a menu bar, SM_CYMENU
  // (19) high, just under the caption.
  if (window.parent == nullptr && window.control_id != 0 && IsMenu(reinterpret_cast<HMENU>(window.control_id))) {
    layout.menu = RECT{layout.frame, inner_top, layout.window.right - layout.frame, inner_top + GetSystemMetrics(SM_CYMENU)};
  }
  // Bars sit outside the client area on its right and bottom and share one thickness (16). The
  // size box fills the corner only when both bars exist.
  const int bar = GetSystemMetrics(SM_CXVSCROLL);
  if ((window.style & WS_VSCROLL) != 0) {
    layout.vscroll = RECT{layout.client.right, layout.client.top, layout.client.right + bar, layout.client.bottom};
  }
  if ((window.style & WS_HSCROLL) != 0) {
    layout.hscroll = RECT{layout.client.left, layout.client.bottom, layout.client.right, layout.client.bottom + bar};
  }
  if ((window.style & WS_VSCROLL) != 0 && (window.style & WS_HSCROLL) != 0) {
    layout.size_box = RECT{layout.client.right, layout.client.bottom, layout.client.right + bar, layout.client.bottom + bar};
  }
  return layout;
}

// `window_point` is in window coordinates. Each arrow takes at most half the bar, so a short bar
// is split between its two arrows. For a vertical bar from 22 to 122, the arrow is 16: y<38 is
// line up and y>=106 is line down. `thumb_pos` is written only when the point lies past the
// arrows.
ScrollPart ScrollPartAt(const Window& window, int bar, POINT window_point, int* thumb_pos) {
  const NonClientLayout layout = LayoutOf(window);
  const RECT area = bar == SB_VERT ? layout.vscroll : layout.hscroll;
  if (!Contains(area, window_point)) return ScrollPart::kNone;
  const bool is_vertical = bar == SB_VERT;
  const int start = is_vertical ? area.top : area.left;
  const int end = is_vertical ? area.bottom : area.right;
  const int at = is_vertical ? window_point.y : window_point.x;
  const int arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), (end - start) / 2);
  if (at < start + arrow) return ScrollPart::kLineUp;
  if (at >= end - arrow) return ScrollPart::kLineDown;
  const ThumbSpan thumb = ThumbOf(window, bar);
  if (thumb_pos != nullptr) *thumb_pos = thumb.start;
  if (thumb.length > 0 && at >= thumb.start && at < thumb.start + thumb.length) return ScrollPart::kThumb;
  return at < thumb.start ? ScrollPart::kPageUp : ScrollPart::kPageDown;
}

// The track is the bar minus both arrows, and the range is max-min+1 inclusive. When the track or
// range is not positive, or both arrows are disabled, only the track fields are filled. For track
// 68, page 10 and range 0..99, the length is 6, clamped up to 8. Then max_pos is 90, free space
// 60, and pos 45 gives offset 30.
ThumbSpan ThumbOf(const Window& window, int bar) {
  const NonClientLayout layout = LayoutOf(window);
  const RECT area = bar == SB_VERT ? layout.vscroll : layout.hscroll;
  const bool is_vertical = bar == SB_VERT;
  const int start = is_vertical ? area.top : area.left;
  const int end = is_vertical ? area.bottom : area.right;
  const int arrow = std::min(GetSystemMetrics(SM_CYVSCROLL), (end - start) / 2);
  const int track = end - start - 2 * arrow;
  const ScrollBarState& state = window.scroll[bar == SB_VERT ? 1 : 0];
  const int range = state.max - state.min + 1;
  ThumbSpan thumb;
  thumb.track_start = start + arrow;
  thumb.track_length = track;
  if (track <= 0 || range <= 0 || state.disabled_arrows == ESB_DISABLE_BOTH) return thumb;
  // With no page set, the fixed thumb size SM_CXHTHUMB (16) is used. The 64-bit product keeps
  // track*page from overflowing.
  int length = state.page > 0 ? static_cast<int>(static_cast<int64_t>(track) * state.page / range) : GetSystemMetrics(SM_CXHTHUMB);
  length = std::clamp(length, std::min(8, track), track);
  const int max_pos = state.max - std::max(state.page - 1, 0);
  const int span = max_pos - state.min;
  const int free = track - length;
  const int offset = span > 0 ? static_cast<int>(static_cast<int64_t>(free) * (state.pos - state.min) / span) : 0;
  thumb.start = start + arrow + offset;
  thumb.length = length;
  return thumb;
}

// The order matters: client first, then resize edges, then caption buttons before the caption,
// since the buttons lie inside it. Corners are the frame strip within caption height (18) of the
// perpendicular edge. With frame 4, (2,10) is HTTOPLEFT and (2,30) is HTLEFT.
LRESULT HitTestNonClient(const Window& window, POINT screen) {
  const RECT on_screen = WindowRectOnScreen(window);
  const POINT at{screen.x - on_screen.left, screen.y - on_screen.top};
  const NonClientLayout layout = LayoutOf(window);
  if (!Contains(layout.window, at)) return HTNOWHERE;
  if (Contains(layout.client, at)) return HTCLIENT;
  if ((window.style & WS_THICKFRAME) != 0 && !window.is_maximized) {
    const int frame = layout.frame;
    const int corner = GetSystemMetrics(SM_CYCAPTION);
    const bool left = at.x < frame;
    const bool right = at.x >= layout.window.right - frame;
    const bool top = at.y < frame;
    const bool bottom = at.y >= layout.window.bottom - frame;
    const bool near_left = at.x < corner;
    const bool near_right = at.x >= layout.window.right - corner;
    const bool near_top = at.y < corner;
    const bool near_bottom = at.y >= layout.window.bottom - corner;
    if ((top && near_left) || (left && near_top)) return HTTOPLEFT;
    if ((top && near_right) || (right && near_top)) return HTTOPRIGHT;
    if ((bottom && near_left) || (left && near_bottom)) return HTBOTTOMLEFT;
    if ((bottom && near_right) || (right && near_bottom)) return HTBOTTOMRIGHT;
    if (left) return HTLEFT;
    if (right) return HTRIGHT;
    if (top) return HTTOP;
    if (bottom) return HTBOTTOM;
  }
  if (Contains(layout.close_button, at)) return HTCLOSE;
  if (Contains(layout.max_button, at)) return HTMAXBUTTON;
  if (Contains(layout.min_button, at)) return HTMINBUTTON;
  if (Contains(layout.sys_menu, at)) return HTSYSMENU;
  RECT caption = layout.caption;
  caption.bottom += 1;
  if (Contains(caption, at)) return HTCAPTION;
  if (Contains(layout.menu, at)) return HTMENU;
  if (Contains(layout.vscroll, at)) return HTVSCROLL;
  if (Contains(layout.hscroll, at)) return HTHSCROLL;
  // A sizable window reports its size box as a bottom-right sizing corner; only a non-sizable one
  // gets HTGROWBOX.
  if (Contains(layout.size_box, at)) return (window.style & WS_THICKFRAME) != 0 ? HTBOTTOMRIGHT : HTGROWBOX;
  return HTBORDER;
}

// Arrows are drawn a full SM_CYVSCROLL long, clamped to the bar's bounds. ESB_DISABLE_LTUP greys
// the first arrow, ESB_DISABLE_RTDN the second, and ESB_DISABLE_BOTH both.
void DrawScrollBar(HDC dc, const Window& window, int bar) {
  const NonClientLayout layout = LayoutOf(window);
  const RECT area = bar == SB_VERT ? layout.vscroll : layout.hscroll;
  if (gdi::IsEmptyRect(area)) return;
  Fill(dc, area, COLOR_SCROLLBAR);
  const int arrow = GetSystemMetrics(SM_CYVSCROLL);
  const ScrollBarState& state = window.scroll[bar == SB_VERT ? 1 : 0];
  const bool first_off = state.disabled_arrows == ESB_DISABLE_BOTH || state.disabled_arrows == ESB_DISABLE_LTUP;
  const bool second_off = state.disabled_arrows == ESB_DISABLE_BOTH || state.disabled_arrows == ESB_DISABLE_RTDN;
  if (bar == SB_VERT) {
    ScrollArrow(dc, RECT{area.left, area.top, area.right, std::min(area.bottom, area.top + arrow)}, DFCS_SCROLLUP, first_off);
    ScrollArrow(dc, RECT{area.left, std::max(area.top, area.bottom - arrow), area.right, area.bottom}, DFCS_SCROLLDOWN,
                second_off);
  } else {
    ScrollArrow(dc, RECT{area.left, area.top, std::min(area.right, area.left + arrow), area.bottom}, DFCS_SCROLLLEFT,
                first_off);
    ScrollArrow(dc, RECT{std::max(area.left, area.right - arrow), area.top, area.right, area.bottom}, DFCS_SCROLLRIGHT,
                second_off);
  }
  const ThumbSpan thumb = ThumbOf(window, bar);
  if (thumb.length > 0) {
    RECT rect = bar == SB_VERT ? RECT{area.left, thumb.start, area.right, thumb.start + thumb.length}
                               : RECT{thumb.start, area.top, thumb.start + thumb.length, area.bottom};
    DrawEdge(dc, &rect, EDGE_RAISED, BF_RECT | BF_MIDDLE);
  }
}

// A window whose client area covers the whole window has nothing to paint here. When
// `is_active_now` is given, it decides the caption colour instead of comparing the root with the
// active window.
void PaintNonClient(HWND hwnd, std::optional<bool> is_active_now) {
  auto window = FindWindowRecord(hwnd);
  if (!window || !IsVisibleChain(*window)) return;
  const NonClientLayout layout = LayoutOf(*window);
  if (layout.client.left == 0 && layout.client.top == 0 && layout.client.right == layout.window.right &&
      layout.client.bottom == layout.window.bottom) {
    return;
  }
  HDC dc = GetWindowDC(hwnd);
  if (dc == nullptr) return;
  // Everything outside the client area belongs to the frame.
  ExcludeClipRect(dc, layout.client.left, layout.client.top, layout.client.right, layout.client.bottom);
  // The client area is clipped out, so filling the whole window only paints the frame, caption,
  // menu bar and bar areas.
  Fill(dc, layout.window, COLOR_BTNFACE);
  RECT frame = layout.window;
  if ((window->style & WS_THICKFRAME) != 0 || (window->style & WS_DLGFRAME) != 0) {
    DrawEdge(dc, &frame, EDGE_RAISED, BF_RECT);
  } else if ((window->style & WS_BORDER) != 0) {
    DrawEdge(dc, &frame, BDR_RAISEDOUTER, BF_RECT | BF_MONO);
  }
  if ((window->ex_style & WS_EX_CLIENTEDGE) != 0) {
    const int edge = GetSystemMetrics(SM_CXEDGE);
    // The sunken edge wraps the client area and also any scroll bars, which lie outside the client
    // rectangle.
    RECT sunken{layout.client.left - edge, layout.client.top - edge, layout.client.right + edge, layout.client.bottom + edge};
    if ((window->style & WS_VSCROLL) != 0) sunken.right += GetSystemMetrics(SM_CXVSCROLL);
    if ((window->style & WS_HSCROLL) != 0) sunken.bottom += GetSystemMetrics(SM_CYHSCROLL);
    DrawEdge(dc, &sunken, EDGE_SUNKEN, BF_RECT);
  }
  if (!gdi::IsEmptyRect(layout.caption)) {
    const bool is_active = is_active_now.value_or(State().active == RootOf(hwnd));
    Fill(dc, layout.caption, is_active ? COLOR_ACTIVECAPTION : COLOR_INACTIVECAPTION);
    RECT title = layout.caption;
    // The title runs from 2 pixels past the system-menu box to 2 pixels before the leftmost button
    // present.
    title.left = (gdi::IsEmptyRect(layout.sys_menu) ? title.left : layout.sys_menu.right) + 2;
    for (const RECT& button : {layout.min_button, layout.max_button, layout.close_button}) {
      if (!gdi::IsEmptyRect(button)) title.right = std::min(title.right, button.left - 2);
    }
    DrawMenuText(dc, window->text, title, GetSysColor(is_active ? COLOR_CAPTIONTEXT : COLOR_INACTIVECAPTIONTEXT),
                 DT_LEFT | DT_NOPREFIX | DT_END_ELLIPSIS);
    if (!gdi::IsEmptyRect(layout.close_button)) CaptionButton(dc, layout.close_button, DFCS_CAPTIONCLOSE, false);
    if (!gdi::IsEmptyRect(layout.max_button)) {
      CaptionButton(dc, layout.max_button, window->is_maximized ? DFCS_CAPTIONRESTORE : DFCS_CAPTIONMAX,
                    (window->style & WS_MAXIMIZEBOX) == 0);
    }
    if (!gdi::IsEmptyRect(layout.min_button)) {
      CaptionButton(dc, layout.min_button, DFCS_CAPTIONMIN, (window->style & WS_MINIMIZEBOX) == 0);
    }
    if (!gdi::IsEmptyRect(layout.sys_menu)) {
      // The icon is chosen in order: the class's small icon, then its large icon, then the stock
      // application icon. It is scaled to the square system-menu box.
      HICON icon = window->window_class->icon_small != nullptr ? window->window_class->icon_small
                                                               : window->window_class->icon;
      if (icon == nullptr) icon = LoadIcon(nullptr, MAKEINTRESOURCE(IDI_APPLICATION));
      const RECT& box = layout.sys_menu;
      DrawIconEx(dc, box.left, box.top, icon, box.right - box.left, box.bottom - box.top, 0, nullptr, DI_NORMAL);
    }
  }
  if (!gdi::IsEmptyRect(layout.menu)) {
    Fill(dc, layout.menu, COLOR_MENU);
    for (const MenuBarItem& item : MenuBarLayout(*window)) {
      const bool is_grey = (item.flags & (MF_GRAYED | MF_DISABLED)) != 0;
      DrawMenuText(dc, item.text, item.rect, GetSysColor(is_grey ? COLOR_GRAYTEXT : COLOR_MENUTEXT), DT_CENTER);
    }
  }
  // The bars are painted after the caption and menu; each call returns at once when its bar is
  // absent.
  DrawScrollBar(dc, *window, SB_VERT);
  DrawScrollBar(dc, *window, SB_HORZ);
  if (!gdi::IsEmptyRect(layout.size_box)) Fill(dc, layout.size_box, COLOR_BTNFACE);
  ReleaseDC(hwnd, dc);
}

namespace {

// Runs the loop of one mouse drag with the capture on `hwnd`: `on_move`
// gets each screen position, the loop ends at the button's release or
// Escape (then `on_cancel` runs). A window that held the capture before
// (a dropped list's own scroll bar) keeps it afterwards.
void TrackDrag(HWND hwnd, const std::function<void(POINT)>& on_move, const std::function<void()>& on_cancel,
               const std::function<void(const MSG&)>& on_timer = nullptr) {
  const bool had_capture = GetCapture() == hwnd;
  if (!had_capture) SetCapture(hwnd);
  bool is_done = false;
  // The loop also ends if the window is destroyed or another window takes the capture.
  while (!is_done && IsWindow(hwnd) && GetCapture() == hwnd) {
    MSG msg;
    if (!GetMessage(&msg, nullptr, 0, 0)) {
      // The quit message is posted again so the enclosing message loop also sees it and ends.
      PostQuitMessage(static_cast<int>(msg.wParam));
      break;
    }
    switch (msg.message) {
      case WM_MOUSEMOVE:
        on_move(msg.pt);
        break;
      case WM_LBUTTONUP:
        // The release reports its final position before ending, so the drag settles where the
        // button was let go.
        on_move(msg.pt);
        is_done = true;
        break;
      // Keys other than Escape are swallowed for the length of the drag.
      case WM_KEYDOWN:
        if (msg.wParam == VK_ESCAPE) {
          on_cancel();
          is_done = true;
        }
        break;
      case WM_TIMER:
        // Other timers, including this id aimed at another window, are dispatched as usual.
        if (msg.hwnd == hwnd && msg.wParam == kScrollRepeatTimer && on_timer) {
          on_timer(msg);
        } else {
          DispatchMessage(&msg);
        }
        break;
      default:
        // Mouse messages other than move and left-button release are dropped. Everything else is
        // translated and dispatched, so painting and other windows keep working.
        if (msg.message < WM_MOUSEFIRST || msg.message > WM_MOUSELAST) {
          TranslateMessage(&msg);
          DispatchMessage(&msg);
        }
        break;
    }
  }
  // The capture is released only if this loop took it, so a caller that already held it keeps it.
  if (!had_capture && GetCapture() == hwnd) ReleaseCapture();
}

}  // namespace

void TrackMoveOrSize(HWND hwnd, LRESULT hit, POINT start) {
  auto window = FindWindowRecord(hwnd);
  if (!window) return;
  // If the backend starts a system move or resize, the call returns at once. Only otherwise does
  // the local loop below run.
  if (hit == HTCAPTION ? Backend().BeginSystemMove(RootOf(hwnd), start) : Backend().BeginSystemResize(RootOf(hwnd), static_cast<int>(hit), start)) {
    return;  // the system tracks it and reports the new geometry
  }
  const RECT original = window->window_rect;
  // Only a sizable window is held to the minimum tracking size of 112x27; other windows can shrink
  // to zero.
  const int min_width = (window->style & WS_THICKFRAME) != 0 ? GetSystemMetrics(SM_CXMINTRACK) : 0;
  const int min_height = (window->style & WS_THICKFRAME) != 0 ? GetSystemMetrics(SM_CYMINTRACK) : 0;
  SendMessage(hwnd, WM_ENTERSIZEMOVE, 0, 0);
  // Each move rebuilds the rectangle from `original` plus the total offset, so clamping never
  // accumulates. For example, dragging the left edge past right-112 stops it there.
  const auto on_move = [&](POINT at) {
    const int dx = at.x - start.x;
    const int dy = at.y - start.y;
    RECT rect = original;
    if (hit == HTCAPTION) {
      rect = ShiftedRect(rect, dx, dy);
      SendMessage(hwnd, WM_MOVING, 0, reinterpret_cast<LPARAM>(&rect));
    } else {
      if (hit == HTLEFT || hit == HTTOPLEFT || hit == HTBOTTOMLEFT) rect.left = std::min(rect.left + dx, rect.right - min_width);
      if (hit == HTRIGHT || hit == HTTOPRIGHT || hit == HTBOTTOMRIGHT) rect.right = std::max(rect.right + dx, rect.left + min_width);
      if (hit == HTTOP || hit == HTTOPLEFT || hit == HTTOPRIGHT) rect.top = std::min(rect.top + dy, rect.bottom - min_height);
      if (hit == HTBOTTOM || hit == HTBOTTOMLEFT || hit == HTBOTTOMRIGHT) rect.bottom = std::max(rect.bottom + dy, rect.top + min_height);
      // Subtracting HTLEFT and adding 1 maps HTLEFT..HTBOTTOMRIGHT onto
      // WMSZ_LEFT..WMSZ_BOTTOMRIGHT, which share their order. The handler may adjust `rect`
      // through the pointer before SetWindowPos applies it.
      SendMessage(hwnd, WM_SIZING, static_cast<WPARAM>(hit - HTLEFT + 1), reinterpret_cast<LPARAM>(&rect));
    }
    SetWindowPos(hwnd, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  };
  // Escape puts the window back at its rectangle from before the drag.
  const auto on_cancel = [&] {
    SetWindowPos(hwnd, nullptr, original.left, original.top, original.right - original.left,
                 original.bottom - original.top, SWP_NOZORDER | SWP_NOACTIVATE);
  };
  TrackDrag(hwnd, on_move, on_cancel);
  if (IsWindow(hwnd)) SendMessage(hwnd, WM_EXITSIZEMOVE, 0, 0);
}

// The window's screen rectangle is read once at the start and used for every later pointer
// conversion. Clicks outside both arrows, the thumb and the track do nothing.
void TrackScrollBar(HWND hwnd, int bar, POINT start_screen) {
  auto window = FindWindowRecord(hwnd);
  if (!window) return;
  const UINT message = bar == SB_VERT ? WM_VSCROLL : WM_HSCROLL;
  const RECT on_screen = WindowRectOnScreen(*window);
  const POINT start{start_screen.x - on_screen.left, start_screen.y - on_screen.top};
  int thumb_start = 0;
  const ScrollPart part = ScrollPartAt(*window, bar, start, &thumb_start);
  if (part == ScrollPart::kNone) return;
  ScrollBarState& state = window->scroll[bar == SB_VERT ? 1 : 0];
  if (part == ScrollPart::kThumb) {
    const ThumbSpan thumb = ThumbOf(*window, bar);
    // `grab` keeps the same point of the thumb under the pointer. Without it, the thumb's top
    // would jump to the pointer.
    const int grab = (bar == SB_VERT ? start.y : start.x) - thumb.start;
    const int original = state.pos;
    int last = state.pos;
    const auto position_at = [&](POINT at_screen) {
      const int at = (bar == SB_VERT ? at_screen.y - on_screen.top : at_screen.x - on_screen.left) - grab;
      const int free = thumb.track_length - thumb.length;
      const int max_pos = state.max - std::max(state.page - 1, 0);
      if (free <= 0) return state.min;
      const int offset = std::clamp(at - thumb.track_start, 0, free);
      // The offset within the free track maps to a position, rounded to nearest. With free 60, min
      // 0 and max_pos 90, offset 31 gives (31*90+30)/60 = 47.
      return state.min + static_cast<int>((static_cast<int64_t>(offset) * (max_pos - state.min) + free / 2) / free);
    };
    TrackDrag(
        hwnd,
        [&](POINT at) {
          const int pos = position_at(at);
          // SB_THUMBTRACK is sent only when the position changes, and track_pos is updated just
          // before it so the handler can read it.
          if (pos == last) return;
          last = pos;
          state.track_pos = pos;
          SendMessage(hwnd, message, MAKEWPARAM(SB_THUMBTRACK, static_cast<WORD>(pos)), 0);
        },
        [&] { last = original; });
    if (!IsWindow(hwnd)) return;
    // Only the low 16 bits of the position fit in the wParam word.
    SendMessage(hwnd, message, MAKEWPARAM(SB_THUMBPOSITION, static_cast<WORD>(last)), 0);
    SendMessage(hwnd, message, SB_ENDSCROLL, 0);
    return;
  }
  const WORD code = part == ScrollPart::kLineUp     ? SB_LINEUP
                    : part == ScrollPart::kLineDown ? SB_LINEDOWN
                    : part == ScrollPart::kPageUp   ? SB_PAGEUP
                                                    : SB_PAGEDOWN;
  // Arrows and pages repeat while held over their part: first after 400 ms, then every 100 ms.
  POINT pointer = start_screen;
  // The first step is sent at the press itself; the timer supplies only the repeats.
  SendMessage(hwnd, message, code, 0);
  SetTimer(hwnd, kScrollRepeatTimer, kScrollFirstRepeatMs, nullptr);
  TrackDrag(
      hwnd, [&](POINT at) { pointer = at; }, [] {},
      [&](const MSG&) {
        auto record = FindWindowRecord(hwnd);
        if (!record) return;
        const POINT at{pointer.x - on_screen.left, pointer.y - on_screen.top};
        // The part is re-tested against a fresh record at the last pointer position. Paging
        // therefore stops once the moving thumb reaches the pointer, and moving off the part
        // pauses the repeats.
        if (ScrollPartAt(*record, bar, at, nullptr) == part) SendMessage(hwnd, message, code, 0);
        // Setting the same id again replaces the 400 ms first delay with the 100 ms repeat.
        SetTimer(hwnd, kScrollRepeatTimer, kScrollRepeatMs, nullptr);
      });
  if (!IsWindow(hwnd)) return;
  // The timer is stopped before SB_ENDSCROLL so no repeat tick can follow the end notice.
  KillTimer(hwnd, kScrollRepeatTimer);
  SendMessage(hwnd, message, SB_ENDSCROLL, 0);
}

}  // namespace user

}  // namespace plat
