// The page window: its bars and list, the done and cancelled flags, the
// progress while pages are added, and centred creation.
#include "page_preview_window.h"

#include <cstdio>

#include "module_resources.h"
#include "plat/resources.h"

namespace ondavel {

using namespace plat;

namespace {

// Child-window id of the progress bar that SetPageCount places over status pane 1 and FinishAdding
// destroys.
constexpr UINT kProgressId = 1;
// Status bar panes in order: index 0 is the separator, 1 the pages pane that the progress bar
// covers, and 2 the count pane. SetPaneInfo and SetPaneText use these indices, and OnCreate passes
// their count, 3.
constexpr UINT kIndicators[] = {ID_SEPARATOR, kPanePages, kPaneCount};
// The frame the window is centred for: a caption, system menu, sizing
// frame, minimise and maximise boxes, a menu and the client edge.
constexpr DWORD kCentredStyle = WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX;

// Formats one int through a printf format into a 32-byte buffer, which snprintf truncates rather
// than overruns; ("%d", 12) gives "12" and (" %d ", 12) gives " 12 ".
std::string Number(const char* format, int value) {
  char text[32];
  std::snprintf(text, sizeof(text), format, value);
  return text;
}

// Outer height of the bar in pixels, borders included; the rect starts zeroed so the subtraction
// always has values to use.
int HeightOf(const CWnd& wnd) {
  RECT rect{};
  wnd.GetWindowRect(&rect);
  return rect.bottom - rect.top;
}

}  // namespace

// Registers the class on the first call only; the function-local static keeps the returned name
// for every later call.
const char* PageWindowClass() {
  static const char* const name =
      CWnd::RegisterWindowClass(CS_HREDRAW | CS_VREDRAW | CS_DBLCLKS, LoadCursor(nullptr, MAKEINTRESOURCE(IDC_ARROW)),
                                GetSysColorBrush(COLOR_BTNFACE), LoadIcon(OndavelResources(), MAKEINTRESOURCE(kPageIconId)));
  return name;
}

// Destroys the window if its handle still exists, so the window does not outlive this object.
CQRVNTiffAcqWnd::~CQRVNTiffAcqWnd() {
  if (m_hWnd != nullptr) DestroyWindow();
}

// A count of 1 chooses mode 0 with a limit of 1; any other count, including 0 or a negative one,
// chooses mode 1 with that count as the limit.
void CQRVNTiffAcqWnd::SetSelectionMode(int count) {
  if (count == 1) {
    list_.SetSelectionMode(0);
    list_.SetSelectionLimit(1);
  } else {
    list_.SetSelectionMode(1);
    list_.SetSelectionLimit(count);
  }
}

CRect CQRVNTiffAcqWnd::CalcListWindowSize(int rows, int columns, BOOL with_scroll_bar) const {
  // The list's own client edge is added, so rows x columns whole cells show.
  const CSize size = list_.CalcListWindowSize(rows, columns, with_scroll_bar);
  // Grows the cell area by the border of a visible child with a client edge and no menu, giving
  // the outer size the list window needs.
  RECT frame{0, 0, size.cx, size.cy};
  AdjustWindowRectEx(&frame, WS_CHILD | WS_VISIBLE, FALSE, WS_EX_CLIENTEDGE);
  // Only the size is returned, anchored at 0,0; callers place it themselves.
  return CRect(0, 0, frame.right - frame.left, frame.bottom - frame.top);
}

// The centring choice and the requested rect are recorded before creation. When centring a visible
// window, WS_VISIBLE is withheld so the window first appears after it has been sized and moved,
// not at the requested position.
BOOL CQRVNTiffAcqWnd::CreatePreview(const char* class_name, const char* title, DWORD style, const RECT& rect,
                                    CWnd* parent, UINT menu_id, BOOL centre) {
  is_centred_ = centre != FALSE;
  requested_ = rect;
  shows_after_creation_ = is_centred_ && (style & WS_VISIBLE) != 0;
  if (shows_after_creation_) style &= ~WS_VISIBLE;
  // A null class name falls back to the shared page class. On failure FALSE is returned, and the
  // flags set above stay set.
  if (!Create(class_name != nullptr ? class_name : PageWindowClass(), title, style, rect, parent,
              MAKEINTRESOURCE(static_cast<int>(menu_id)), WS_EX_CLIENTEDGE, OndavelResources())) {
    return FALSE;
  }
  // Lays the bars out first, so the heights read next are their laid-out sizes.
  RecalcLayout();
  toolbar_height_ = HeightOf(toolbar_);
  status_height_ = HeightOf(status_);
  if (is_centred_) {
    // The client area asked for is the rect's size plus both bar heights, so the list keeps the
    // requested size. For example, 300x200 with a 28-pixel toolbar and a 20-pixel status bar asks
    // for 300x248 before the frame is added.
    RECT frame{0, 0, rect.right - rect.left, rect.bottom - rect.top + toolbar_height_ + status_height_};
    // TRUE counts a menu bar in the frame. The style is the fixed kCentredStyle, not the style
    // passed in.
    AdjustWindowRectEx(&frame, kCentredStyle, TRUE, WS_EX_CLIENTEDGE);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    // Centres on the primary screen whatever the parent is: x = (screen width - width) / 2, so 400
    // wide on a 1024-wide screen gives (1024 - 400) / 2 = 312.
    SetWindowPos(nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2, (GetSystemMetrics(SM_CYSCREEN) - height) / 2,
                 width, height, SWP_NOZORDER | SWP_NOACTIVATE);
  }
  // Shown only now, after the move, with both bars repainted at once.
  if (shows_after_creation_) {
    ShowWindow(SW_SHOW);
    toolbar_.UpdateWindow();
    status_.UpdateWindow();
  }
  return TRUE;
}

// Builds the toolbar, then the status bar, then the list. Any failure returns -1, which fails
// creation of the whole window.
int CQRVNTiffAcqWnd::OnCreate(CREATESTRUCT* create) {
  if (CFrameWnd::OnCreate(create) == -1) return -1;
  const HINSTANCE resources = OndavelResources();
  if (!toolbar_.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY, AFX_IDW_TOOLBAR) ||
      !toolbar_.LoadToolBar(resources, kPageToolbarId)) {
    return -1;
  }
  if (!status_.Create(this, WS_CHILD | WS_VISIBLE | CBRS_BOTTOM, AFX_IDW_STATUS_BAR) ||
      !status_.SetIndicators(kIndicators, 3, resources)) {
    return -1;
  }
  // Panes 1 and 2 get fixed widths; pane 0 is the separator.
  status_.SetPaneInfo(1, kPanePages, SBPS_NORMAL, kPanePagesWidth);
  status_.SetPaneInfo(2, kPaneCount, SBPS_NORMAL, kPaneCountWidth);
  return list_.Create(this, AFX_IDW_PANE_FIRST) ? 0 : -1;
}

// Thumbnails are removed before the list window is destroyed, and only then does the base handler
// run.
void CQRVNTiffAcqWnd::OnDestroy() {
  list_.RemoveAllThumbnails();
  if (list_.GetSafeHwnd() != nullptr) list_.DestroyWindow();
  CFrameWnd::OnDestroy();
}

// Sets the same flags as the exit command and does not call the base handler.
void CQRVNTiffAcqWnd::OnClose() {
  // Reported to the page choice; the window stays until it is destroyed there.
  is_done_ = true;
  is_cancelled_ = true;
}

void CQRVNTiffAcqWnd::OnSize(UINT type, int cx, int cy) {
  // Resizes the list to the whole client area before the base handler runs; SWP_NOMOVE keeps its
  // position.
  if (list_.GetSafeHwnd() != nullptr) list_.SetWindowPos(nullptr, 0, 0, cx, cy, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
  CFrameWnd::OnSize(type, cx, cy);
}

void CQRVNTiffAcqWnd::OnSetFocus(CWnd* old_focus) {
  // The base handler runs first, then focus moves on to the list.
  CFrameWnd::OnSetFocus(old_focus);
  if (list_.GetSafeHwnd() != nullptr) list_.SetFocus();
}

// Exit and take both end the choice and differ only in is_cancelled_. Every other command goes to
// the base frame.
BOOL CQRVNTiffAcqWnd::OnCommand(WPARAM wparam, LPARAM lparam) {
  switch (LOWORD(wparam)) {
    case kCommandExit:
      is_done_ = true;
      is_cancelled_ = true;
      return TRUE;
    case kCommandTake:
      is_done_ = true;
      is_cancelled_ = false;
      return TRUE;
    default: return CFrameWnd::OnCommand(wparam, lparam);
  }
}

void CQRVNTiffAcqWnd::OnPaletteChanged(CWnd* focus_wnd) {
  CFrameWnd::OnPaletteChanged(focus_wnd);
  const HWND cause = focus_wnd != nullptr ? focus_wnd->m_hWnd : nullptr;
  // Forwards only when the change came from a window other than this frame or one of its children,
  // so a change caused inside this window is not sent back to the list.
  if (cause != m_hWnd && !::plat::IsChild(m_hWnd, cause) && list_.GetSafeHwnd() != nullptr) {
    list_.SendMessage(WM_PALETTECHANGED, reinterpret_cast<WPARAM>(cause));
  }
}

BOOL CQRVNTiffAcqWnd::OnQueryNewPalette() {
  // The list handles the query first, and the base handler's result is what is returned.
  if (list_.GetSafeHwnd() != nullptr) list_.SendMessage(WM_QUERYNEWPALETTE);
  return CFrameWnd::OnQueryNewPalette();
}

LRESULT CQRVNTiffAcqWnd::WindowProc(UINT message, WPARAM wparam, LPARAM lparam) {
  // Taking the selected page is the window's default command: a host with no
  // display answers the page choice with it.
  if (message == DM_GETDEFID) return MAKELRESULT(static_cast<WORD>(kCommandTake), DC_HASDEFID);
  // A double click on a thumbnail acts like the take command.
  if (message == ThumbItemDblclkMessage()) {
    is_done_ = true;
    is_cancelled_ = false;
    return 0;
  }
  return CFrameWnd::WindowProc(message, wparam, lparam);
}

// Stores the total and shows it in pane 2, creates the progress bar over pane 1 only once, then
// resets the range to 0..count and the added counter.
void CQRVNTiffAcqWnd::SetPageCount(int count) {
  page_count_ = count;
  status_.SetPaneText(2, Number("%d", count).c_str());
  if (progress_.GetSafeHwnd() == nullptr) {
    RECT pane{};
    status_.GetItemRect(1, &pane);
    progress_.Create(WS_CHILD | WS_VISIBLE, pane, &status_, kProgressId);
  }
  progress_.SetRange32(0, count);
  progress_.SetPos(0);
  pages_added_ = 0;
}

void CQRVNTiffAcqWnd::AddPreviewPage(HGLOBAL bitmap) {
  // The thumbnail is painted at once, so each page shows as it arrives.
  list_.AddThumbnail(bitmap, nullptr);
  list_.UpdateWindow();
  if (progress_.GetSafeHwnd() != nullptr) {
    progress_.OffsetPos(1);
    progress_.UpdateWindow();
  }
  ++pages_added_;
  // Shows the running count; after the third page the pane reads " 3 ".
  status_.SetPaneText(2, Number(" %d ", pages_added_).c_str());
}

void CQRVNTiffAcqWnd::FinishAdding() {
  // Removes the progress bar and strips pane 1's border. A later SetPageCount creates a new bar.
  if (progress_.GetSafeHwnd() != nullptr) progress_.DestroyWindow();
  status_.SetPaneInfo(1, kPanePages, SBPS_NOBORDERS, kPanePagesWidth);
  pages_added_ = 0;
  // The count pane goes back to the total from SetPageCount.
  status_.SetPaneText(2, Number(" %d ", page_count_).c_str());
}

}  // namespace ondavel
