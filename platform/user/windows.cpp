// Window records: creation with its message sequence, destruction (WM_DESTROY
// parent first, WM_NCDESTROY children first, the handle dead at once and the
// record freed when no dispatch holds it), the tree, window longs, text and
// properties.
#include <algorithm>
#include <cstring>

#include "plat/gdi.h"
#include "plat/gdi_surface.h"
#include "user/painting.h"
#include "user/text_util.h"
#include "user/window_system.h"

namespace plat {

using user::FindWindowRecord;
using user::RequireWindow;
using user::State;
using user::Window;

namespace user {

std::shared_ptr<WindowClass> FindClass(const char* name, HINSTANCE instance);

// A null handle yields no record without consulting the handle table; any other handle is mapped
// to its table id, and a destroyed window is absent because Free removes that id.
std::shared_ptr<Window> FindWindowRecord(HWND hwnd) {
  if (hwnd == nullptr) return nullptr;
  return WindowHandles::Find(HandleId(hwnd));
}

// Same lookup as FindWindowRecord, but a miss also sets ERROR_INVALID_WINDOW_HANDLE, so public
// entry points can report failure the usual way.
std::shared_ptr<Window> RequireWindow(HWND hwnd) {
  auto window = FindWindowRecord(hwnd);
  if (!window) SetLastError(ERROR_INVALID_WINDOW_HANDLE);
  return window;
}

// Climbs parent links only, never owner links, until a record has no parent. If a parent handle no
// longer resolves, the last live window reached is returned; an unknown hwnd gives null.
HWND RootOf(HWND hwnd) {
  auto window = FindWindowRecord(hwnd);
  while (window && window->parent != nullptr) {
    auto parent = FindWindowRecord(window->parent);
    if (!parent) break;
    window = parent;
  }
  return window ? window->hwnd : nullptr;
}

namespace {

// Where CW_USEDEFAULT puts the next top-level window: a cascade from the
// work area's corner.
RECT DefaultTopLevelRect(int x, int y, int width, int height) {
  // Shared by every call and advanced once per defaulted position, so steps run 0, 26, ... 182
  // pixels and the ninth default window starts back at the corner; the third gets (2 % 8) * 26 =
  // 52.
  static int cascade = 0;
  const backend::ScreenInfo screen = Backend().Screen();
  const RECT& work = screen.work_area;
  const int work_width = work.right - work.left;
  const int work_height = work.bottom - work.top;
  RECT rect{};
  // A defaulted x also replaces the caller's y.
  if (x == CW_USEDEFAULT) {
    const int step = (cascade++ % 8) * 26;
    x = work.left + step;
    y = work.top + step;
  }
  // A defaulted width also replaces the height; a 1920x1040 work area gives 1440x780.
  if (width == CW_USEDEFAULT) {
    width = work_width * 3 / 4;
    height = work_height * 3 / 4;
  }
  rect.left = x;
  rect.top = y;
  rect.right = x + width;
  rect.bottom = y + height;
  return rect;
}

// Removes the handle from the parent's children, or from top_levels when there is no parent. If
// the parent record is already gone, nothing is removed. window.parent is left as it was; callers
// set it.
void Unlink(Window& window) {
  auto& state = State();
  if (window.parent != nullptr) {
    if (auto parent = FindWindowRecord(window.parent)) {
      auto& siblings = parent->children;
      siblings.erase(std::remove(siblings.begin(), siblings.end(), window.hwnd), siblings.end());
    }
  } else {
    auto& tops = state.top_levels;
    tops.erase(std::remove(tops.begin(), tops.end(), window.hwnd), tops.end());
  }
}

// Sends WM_DESTROY parent first, then recurses into each child in list order. The list is copied
// because a handler may create or destroy children; children whose handles have died are skipped.
void SendDestroy(const std::shared_ptr<Window>& window) {
  Dispatch(window, WM_DESTROY, 0, 0);
  const std::vector<HWND> children = window->children;
  for (HWND child : children) {
    if (auto record = FindWindowRecord(child)) SendDestroy(record);
  }
}

// Releases the window's timers, input, painting, menus and native window, takes it out of the
// tree, and lowers its class count, balancing the increment in CreateWindowEx. Removing the id
// comes last, so only from then on do handle lookups fail. The record itself lives until the last
// shared_ptr, such as one held by a dispatch in progress, lets go.
void Free(const std::shared_ptr<Window>& window) {
  auto& state = State();
  ForgetWindowTimers(window->hwnd);
  ForgetWindowInput(window->hwnd);
  ForgetWindowPainting(*window);
  ForgetWindowMenus(*window);
  if (window->has_native) Backend().Destroy(window->hwnd);
  window->has_native = false;
  Unlink(*window);
  window->children.clear();
  window->hooks.clear();
  --window->window_class->window_count;
  // Messages still queued for it are dropped when they come up.
  std::lock_guard<std::mutex> lock(state.queue_mutex);
  // The id is removed while queue_mutex is held, so the removal is ordered against any other code
  // that takes that lock.
  WindowHandles::Remove(window->id);
}

// Children are finished first, so each child is freed before its parent gets WM_NCDESTROY. Free
// unlinks each child from this window's children, which is why a copy is walked.
void SendNcDestroy(const std::shared_ptr<Window>& window) {
  const std::vector<HWND> children = window->children;
  for (HWND child : children) {
    if (auto record = FindWindowRecord(child)) SendNcDestroy(record);
  }
  Dispatch(window, WM_NCDESTROY, 0, 0);
  // Hooks see WM_NCDESTROY, then the chain is gone.
  window->hooks.clear();
  Free(window);
}

// Marks the whole subtree before any message goes out, so CreateWindowEx refuses these windows as
// parents and a nested DestroyWindow on any of them returns early.
void MarkDestroying(Window& window) {
  window.is_destroying = true;
  for (HWND child : window.children) {
    if (auto record = FindWindowRecord(child)) MarkDestroying(*record);
  }
}

// True when hwnd is root or root is among its parents; owner links do not count.
bool InSubtree(HWND hwnd, HWND root) {
  for (auto window = FindWindowRecord(hwnd); window; window = FindWindowRecord(window->parent)) {
    if (window->hwnd == root) return true;
  }
  return false;
}

}  // namespace

}  // namespace user

// Order: check the thread, class and parent; build the record; enter it in the handle table and
// the tree; then WM_NCCREATE, WM_NCCALCSIZE, the native top-level window, WM_CREATE, WM_SIZE,
// WM_MOVE, WM_PARENTNOTIFY, and finally show. A handler may destroy the window at any of these
// steps, so the handle is rechecked after each one and null is returned.
HWND CreateWindowEx(DWORD ex_style, const char* class_name, const char* window_name, DWORD style, int x, int y,
                    int width, int height, HWND parent, HMENU menu_or_id, HINSTANCE instance, void* param) {
  if (!user::EnsureGuiThread()) return FailWith<HWND>(nullptr, ERROR_INVALID_THREAD_ID);
  auto cls = user::FindClass(class_name, instance);
  if (!cls) return FailWith<HWND>(nullptr, ERROR_CANNOT_FIND_WND_CLASS);
  const bool is_child = (style & WS_CHILD) != 0;
  std::shared_ptr<Window> parent_record;
  // HWND_MESSAGE counts as no parent, so the window is made top-level, and with WS_CHILD it fails
  // below.
  if (parent == HWND_MESSAGE) parent = nullptr;
  if (parent != nullptr) {
    parent_record = RequireWindow(parent);
    // A parent being destroyed is refused, so no child joins a subtree whose children lists are
    // being walked.
    if (!parent_record || parent_record->is_destroying) return FailWith<HWND>(nullptr, ERROR_INVALID_WINDOW_HANDLE);
  } else if (is_child) {
    return FailWith<HWND>(nullptr, ERROR_TLW_WITH_WSCHILD);
  }

  auto window = std::make_shared<Window>();
  window->window_class = cls;
  window->proc = cls->proc;
  window->style = style;
  window->ex_style = ex_style;
  window->instance = instance;
  window->text = window_name != nullptr ? window_name : "";
  // Zeroed extra bytes, sized by the class; the window-long functions index into them as byte
  // offsets.
  window->extra.assign(static_cast<size_t>(cls->window_extra_bytes), 0);
  // Stored for every window; for a top-level window this is the menu handle.
  window->control_id = reinterpret_cast<LONG_PTR>(menu_or_id);
  if (is_child) {
    window->parent = parent;
    // Children never cascade: defaults become 0, and negative sizes clamp to 0 so the rect is
    // never inverted.
    if (x == CW_USEDEFAULT) x = y = 0;
    if (width == CW_USEDEFAULT) width = height = 0;
    window->window_rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
  } else {
    // The owner is the root of the given window; passing a child control makes its top-level
    // window the owner.
    window->owner = parent != nullptr ? user::RootOf(parent) : nullptr;
    // Pop-ups never cascade. A defaulted x with a given width keeps that width, since
    // DefaultTopLevelRect only replaces what is CW_USEDEFAULT.
    if ((style & WS_POPUP) == 0 && (x == CW_USEDEFAULT || width == CW_USEDEFAULT)) {
      window->window_rect = user::DefaultTopLevelRect(x, y, width, height);
    } else {
      if (x == CW_USEDEFAULT) x = y = 0;
      if (width == CW_USEDEFAULT) width = height = 0;
      window->window_rect = RECT{x, y, x + std::max(width, 0), y + std::max(height, 0)};
    }
    // Overlapped windows always have a caption.
    if ((style & (WS_POPUP | WS_CHILD)) == 0) window->style |= WS_CAPTION | WS_CLIPSIBLINGS;
  }
  // Provisional; replaced by the WM_NCCALCSIZE result once WM_NCCREATE succeeds.
  window->client_rect = window->window_rect;

  // Insert returning 0 leaves nothing to undo, since the class count and the tree are touched only
  // after it.
  window->id = user::WindowHandles::Insert(window);
  if (window->id == 0) return FailWith<HWND>(nullptr, ERROR_NOT_ENOUGH_MEMORY);
  window->hwnd = HandleFromId<HWND>(window->id);
  ++cls->window_count;
  HWND hwnd = window->hwnd;
  if (is_child) {
    // Children go to the end of their list; top-levels go to the front, which GetTopWindow returns
    // and the activation search in DestroyWindow checks first.
    parent_record->children.push_back(hwnd);
  } else {
    auto& tops = State().top_levels;
    tops.insert(tops.begin(), hwnd);
  }

  // WS_VISIBLE is withheld during the creation messages and applied at the end through ShowWindow,
  // so a window is not shown before WM_CREATE succeeds.
  const DWORD requested_visible = window->style & WS_VISIBLE;
  window->style &= ~WS_VISIBLE;
  CREATESTRUCT create;
  create.lpCreateParams = param;
  create.hInstance = instance;
  create.hMenu = menu_or_id;
  create.hwndParent = parent;
  create.x = window->window_rect.left;
  create.y = window->window_rect.top;
  create.cx = window->window_rect.right - window->window_rect.left;
  create.cy = window->window_rect.bottom - window->window_rect.top;
  // Carries the style as adjusted above: the caption bits added and WS_VISIBLE removed.
  create.style = static_cast<LONG>(window->style);
  create.lpszName = window_name;
  create.lpszClass = class_name;
  create.dwExStyle = ex_style;
  const LPARAM create_param = reinterpret_cast<LPARAM>(&create);

  // Fails when WM_NCCREATE returns 0 or a handler destroyed this window or an ancestor.
  // DestroyWindow runs only if the handle is still live, and the failure is reported as
  // ERROR_INVALID_PARAMETER.
  if (user::Dispatch(window, WM_NCCREATE, 0, create_param) == 0 || window->is_destroying) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return FailWith<HWND>(nullptr, ERROR_INVALID_PARAMETER);
  }
  RECT calc = window->window_rect;
  // The rect goes in as the window rect and comes back as the client rect.
  user::Dispatch(window, WM_NCCALCSIZE, FALSE, reinterpret_cast<LPARAM>(&calc));
  window->client_rect = calc;
  if (!is_child) {
    // Kind is chosen in this order: WS_EX_NOACTIVATE gives kPopup; otherwise a tool window or an
    // owned window gives kTool; otherwise WS_POPUP without the full caption gives kPopup;
    // otherwise kNormal. An owned WS_POPUP|WS_CAPTION dialog is kTool.
    backend::TopLevelSpec spec;
    spec.hwnd = hwnd;
    // A window that never takes activation (a dropped list, a menu, a hint)
    // is a pop-up to the display as well, so that a click on it does not
    // take the focus from the window it serves.
    spec.kind = (ex_style & WS_EX_NOACTIVATE) != 0 ? backend::TopLevelKind::kPopup
                : (ex_style & WS_EX_TOOLWINDOW) != 0 || window->owner != nullptr ? backend::TopLevelKind::kTool
                : (style & WS_POPUP) != 0 && (style & WS_CAPTION) != WS_CAPTION ? backend::TopLevelKind::kPopup
                                                                                  : backend::TopLevelKind::kNormal;
    spec.rect = window->window_rect;
    spec.owner = window->owner;
    spec.is_topmost = (ex_style & WS_EX_TOPMOST) != 0;
    spec.title = window->text;
    // Child windows never get a native window; Free and SetParent destroy one only when this flag
    // is set.
    window->has_native = user::Backend().Create(spec);
  }
  // Only -1 from WM_CREATE fails creation; any other value is accepted.
  if (user::Dispatch(window, WM_CREATE, 0, create_param) == -1 || window->is_destroying) {
    if (IsWindow(hwnd)) DestroyWindow(hwnd);
    return FailWith<HWND>(nullptr, ERROR_INVALID_PARAMETER);
  }
  if (!IsWindow(hwnd)) return nullptr;
  const RECT& client = window->client_rect;
  // Width and height are each cut to 16 bits; a client rect of 0,0,800,600 sends 800 in the low
  // word and 600 in the high word. Each recheck returns null, with no error set, if a handler
  // destroyed the window.
  user::Dispatch(window, WM_SIZE, SIZE_RESTORED,
                 MAKELPARAM(static_cast<WORD>(client.right - client.left), static_cast<WORD>(client.bottom - client.top)));
  if (!IsWindow(hwnd)) return nullptr;
  user::Dispatch(window, WM_MOVE, 0, MAKELPARAM(static_cast<WORD>(client.left), static_cast<WORD>(client.top)));
  if (!IsWindow(hwnd)) return nullptr;
  // The low word is WM_CREATE and the high word is the control id cut to 16 bits; the child handle
  // goes in the LPARAM.
  if (is_child && (ex_style & WS_EX_NOPARENTNOTIFY) == 0) {
    user::SendTo(parent, WM_PARENTNOTIFY, MAKEWPARAM(static_cast<WORD>(WM_CREATE), static_cast<WORD>(window->control_id)),
                 reinterpret_cast<LPARAM>(hwnd));
    if (!IsWindow(hwnd)) return nullptr;
  }
  if (requested_visible != 0) ShowWindow(hwnd, SW_SHOW);
  return IsWindow(hwnd) ? hwnd : nullptr;
}

// Order: owned top-levels are destroyed, the subtree is marked, the window is hidden, the parent
// is notified, input state is released, WM_DESTROY goes top-down, WM_NCDESTROY goes bottom-up as
// each window is freed, and activation moves last.
BOOL DestroyWindow(HWND hwnd) {
  if (!user::IsGuiThread()) return FailWith<BOOL>(FALSE, ERROR_INVALID_THREAD_ID);
  auto window = RequireWindow(hwnd);
  if (!window) return FALSE;
  // A handler that destroys a window already on its way gets TRUE and changes nothing, so each
  // window is torn down once.
  if (window->is_destroying) return TRUE;  // already on its way
  auto& state = State();

  // Owned top-level windows go first.
  if (window->parent == nullptr) {
    // Copied because each nested DestroyWindow removes entries from top_levels. Owned windows are
    // sought only among top-levels, and only when this window is itself top-level.
    const std::vector<HWND> tops = state.top_levels;
    for (HWND top : tops) {
      auto owned = FindWindowRecord(top);
      if (owned && owned->owner == hwnd && !owned->is_destroying) DestroyWindow(top);
    }
  }
  user::MarkDestroying(*window);
  // Hidden before any destroy message, and only if this window's own WS_VISIBLE is set.
  if ((window->style & WS_VISIBLE) != 0) {
    SetWindowPos(hwnd, nullptr, 0, 0, 0, 0,
                 SWP_HIDEWINDOW | SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  }
  if (window->parent != nullptr && (window->ex_style & WS_EX_NOPARENTNOTIFY) == 0) {
    user::SendTo(window->parent, WM_PARENTNOTIFY,
                 MAKEWPARAM(static_cast<WORD>(WM_DESTROY), static_cast<WORD>(window->control_id)),
                 reinterpret_cast<LPARAM>(hwnd));
  }
  // Input state that points into the subtree lets go of it.
  if (state.capture != nullptr && user::InSubtree(state.capture, hwnd)) ReleaseCapture();
  // Focus is cleared directly; nothing here sends a focus message.
  if (state.focus != nullptr && user::InSubtree(state.focus, hwnd)) state.focus = nullptr;
  if (state.has_caret && state.caret.hwnd != nullptr && user::InSubtree(state.caret.hwnd, hwnd)) DestroyCaret();
  // Only the window itself counts; an active window elsewhere in the subtree starts no handoff.
  const bool was_active = state.active == hwnd;
  user::SendDestroy(window);
  user::SendNcDestroy(window);
  // The handle is dead by now, but the local shared_ptr keeps the record, so window->owner is
  // still readable.
  if (was_active) {
    state.active = nullptr;
    // Activation passes to the owner, else to the top-most visible top-level window.
    HWND next = window->owner;
    // With no owner, IsWindowVisible(nullptr) is false and the search runs. It takes the first
    // visible, enabled entry in top_levels, from which Free has already removed this window.
    if (!IsWindowVisible(next)) {
      next = nullptr;
      for (HWND top : state.top_levels) {
        if (IsWindowVisible(top) && IsWindowEnabled(top)) {
          next = top;
          break;
        }
      }
    }
    // If none qualifies, no window is active afterwards.
    if (next != nullptr) SetActiveWindow(next);
  }
  return TRUE;
}

// False from the moment Free removes the handle, even while a dispatch still holds the record.
BOOL IsWindow(HWND hwnd) { return FindWindowRecord(hwnd) != nullptr ? TRUE : FALSE; }

// True for any ancestor reached through parent links, not only the direct parent; false when hwnd
// equals parent and for owned windows.
BOOL IsChild(HWND parent, HWND hwnd) {
  auto window = FindWindowRecord(hwnd);
  while (window && window->parent != nullptr) {
    if (window->parent == parent) return TRUE;
    window = FindWindowRecord(window->parent);
  }
  return FALSE;
}

BOOL IsWindowVisible(HWND hwnd) {
  auto window = FindWindowRecord(hwnd);
  return window && user::IsVisibleChain(*window) ? TRUE : FALSE;
}

// Only this window's own WS_DISABLED is checked; a disabled parent does not make it report
// disabled.
BOOL IsWindowEnabled(HWND hwnd) {
  auto window = FindWindowRecord(hwnd);
  return window && (window->style & WS_DISABLED) == 0 ? TRUE : FALSE;
}

BOOL IsIconic(HWND hwnd) {
  auto window = FindWindowRecord(hwnd);
  return window && window->is_minimized ? TRUE : FALSE;
}

BOOL IsZoomed(HWND hwnd) {
  auto window = FindWindowRecord(hwnd);
  return window && window->is_maximized ? TRUE : FALSE;
}

// Decided by WS_CHILD, not by the links: a window with a parent but no WS_CHILD reports its owner.
HWND GetParent(HWND hwnd) {
  auto window = RequireWindow(hwnd);
  if (!window) return nullptr;
  if ((window->style & WS_CHILD) != 0) return window->parent;
  return window->owner;
}

// Moves the window to the front of its new sibling list while keeping its place on screen. It
// hides the window, unlinks it, drops any native window, relinks it, makes a native window when it
// becomes top-level, shifts both rects, and shows it again without activation.
HWND SetParent(HWND hwnd, HWND new_parent) {
  auto window = RequireWindow(hwnd);
  if (!window) return nullptr;
  std::shared_ptr<Window> parent_record;
  if (new_parent != nullptr) {
    parent_record = RequireWindow(new_parent);
    // Refuses the window itself and any of its descendants as the new parent, which would form a
    // cycle.
    if (!parent_record || new_parent == hwnd || IsChild(hwnd, new_parent)) {
      return FailWith<HWND>(nullptr, ERROR_INVALID_PARAMETER);
    }
  }
  const HWND old_parent = window->parent;
  // Taken before unlinking, while the old parent chain still gives screen coordinates.
  const RECT screen_rect = user::WindowRectOnScreen(*window);
  const bool was_visible = (window->style & WS_VISIBLE) != 0;
  if (was_visible) ShowWindow(hwnd, SW_HIDE);
  user::Unlink(*window);
  if (window->has_native) {
    user::Backend().Destroy(hwnd);
    window->has_native = false;
  }
  window->parent = new_parent;
  POINT origin{screen_rect.left, screen_rect.top};
  if (parent_record) {
    parent_record->children.insert(parent_record->children.begin(), hwnd);
    ScreenToClient(new_parent, &origin);
  } else {
    State().top_levels.insert(State().top_levels.begin(), hwnd);
    // Only the handle, rect and title are filled; the other spec fields keep their defaults.
    backend::TopLevelSpec spec;
    spec.hwnd = hwnd;
    spec.rect = screen_rect;
    spec.title = window->text;
    window->has_native = user::Backend().Create(spec);
  }
  // The rects shift with the size kept: window_rect {10,10,110,60} with origin (250,130) gives dx
  // 240, dy 120 and {250,130,350,180}. The client rect moves by the same amounts.
  const int dx = origin.x - window->window_rect.left;
  const int dy = origin.y - window->window_rect.top;
  window->window_rect = RECT{origin.x, origin.y, window->window_rect.right + dx, window->window_rect.bottom + dy};
  window->client_rect.left += dx;
  window->client_rect.right += dx;
  window->client_rect.top += dy;
  window->client_rect.bottom += dy;
  if (was_visible) ShowWindow(hwnd, SW_SHOWNA);
  // Returns the previous parent, which is null for a former top-level even if it had an owner.
  return old_parent;
}

// For a child C of top-level A, where A is owned by B: GA_PARENT gives A, GA_ROOT gives A by
// parent links, and GA_ROOTOWNER climbs from A through owner links to B. Owners' own parents are
// not followed.
HWND GetAncestor(HWND hwnd, UINT flags) {
  auto window = RequireWindow(hwnd);
  if (!window) return nullptr;
  switch (flags) {
    case GA_PARENT: return window->parent;
    case GA_ROOT: return user::RootOf(hwnd);
    case GA_ROOTOWNER: {
      HWND root = user::RootOf(hwnd);
      for (auto top = FindWindowRecord(root); top && top->owner != nullptr; top = FindWindowRecord(top->owner)) {
        root = top->owner;
      }
      return root;
    }
    default: return FailWith<HWND>(nullptr, ERROR_INVALID_PARAMETER);
  }
}

namespace {

// Null when the parent record is gone, which GetWindow treats as no siblings.
const std::vector<HWND>* SiblingsOf(const Window& window) {
  if (window.parent == nullptr) return &State().top_levels;
  auto parent = FindWindowRecord(window.parent);
  return parent ? &parent->children : nullptr;
}

}  // namespace

// GW_OWNER and GW_CHILD read the record directly; the other relations work by position in the
// sibling list. NEXT from the last entry, PREV from the first, and a window missing from its list
// all give null.
HWND GetWindow(HWND hwnd, UINT relation) {
  auto window = RequireWindow(hwnd);
  if (!window) return nullptr;
  if (relation == GW_OWNER) return window->owner;
  if (relation == GW_CHILD) return window->children.empty() ? nullptr : window->children.front();
  const std::vector<HWND>* siblings = SiblingsOf(*window);
  if (siblings == nullptr || siblings->empty()) return nullptr;
  auto at = std::find(siblings->begin(), siblings->end(), hwnd);
  switch (relation) {
    case GW_HWNDFIRST: return siblings->front();
    case GW_HWNDLAST: return siblings->back();
    case GW_HWNDNEXT: return at == siblings->end() || at + 1 == siblings->end() ? nullptr : *(at + 1);
    case GW_HWNDPREV: return at == siblings->begin() || at == siblings->end() ? nullptr : *(at - 1);
    default: return FailWith<HWND>(nullptr, ERROR_INVALID_PARAMETER);
  }
}

HWND GetTopWindow(HWND parent) {
  if (parent == nullptr) return State().top_levels.empty() ? nullptr : State().top_levels.front();
  return GetWindow(parent, GW_CHILD);
}

// Null, so GetTopWindow(GetDesktopWindow()) gives the front of top_levels.
HWND GetDesktopWindow() { return nullptr; }

// Searches direct children only and returns the first match in list order.
HWND GetDlgItem(HWND parent, int id) {
  auto window = RequireWindow(parent);
  if (!window) return nullptr;
  for (HWND child : window->children) {
    auto record = FindWindowRecord(child);
    if (record && record->control_id == id) return child;
  }
  return nullptr;
}

// A top-level window gives 0 even though its control_id holds the menu handle.
int GetDlgCtrlID(HWND hwnd) {
  auto window = RequireWindow(hwnd);
  if (!window || window->parent == nullptr) return 0;
  return static_cast<int>(window->control_id);
}

namespace {

// Depth-first: each child is passed to proc before its descendants, and a false return stops the
// whole walk. Children destroyed by proc are skipped, and an unknown parent enumerates nothing.
bool EnumTree(HWND parent, WNDENUMPROC proc, LPARAM param) {
  auto window = FindWindowRecord(parent);
  if (!window) return true;
  const std::vector<HWND> children = window->children;
  for (HWND child : children) {
    if (!IsWindow(child)) continue;
    if (!proc(child, param)) return false;
    if (!EnumTree(child, proc, param)) return false;
  }
  return true;
}

}  // namespace

// TRUE even when the walk stopped early or the parent was unknown; FALSE only for a null proc. The
// parent itself is never passed.
BOOL EnumChildWindows(HWND parent, WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return FALSE;
  EnumTree(parent, proc, param);
  return TRUE;
}

// Walks a snapshot of top_levels from front to back, so windows created by proc are not visited.
BOOL EnumWindows(WNDENUMPROC proc, LPARAM param) {
  if (proc == nullptr) return FALSE;
  const std::vector<HWND> tops = State().top_levels;
  for (HWND top : tops) {
    if (IsWindow(top) && !proc(top, param)) break;
  }
  return TRUE;
}

// Searches top-levels only and returns the first match in list order. The class name is compared
// with EqualsFolded and the title exactly; a null argument matches any window.
HWND FindWindow(const char* class_name, const char* window_name) {
  for (HWND top : State().top_levels) {
    auto window = FindWindowRecord(top);
    if (!window) continue;
    if (class_name != nullptr && !user::EqualsFolded(window->window_class->name, class_name)) continue;
    if (window_name != nullptr && window->text != window_name) continue;
    return top;
  }
  return nullptr;
}

// The process id is always 1, and the thread id is the caller's, whichever thread made the window.
DWORD GetWindowThreadProcessId(HWND hwnd, DWORD* process_id) {
  if (!IsWindow(hwnd)) return 0;
  if (process_id != nullptr) *process_id = 1;
  return GetCurrentThreadId();
}

// Any index not named below is a byte offset into extra. A full LONG_PTR is read when it fits,
// else a LONG, widened. If LONG_PTR is 8 bytes and LONG 4, 12 extra bytes give: index 4 reads
// bytes 4 to 11, index 8 reads a LONG at 8 to 11, and index 12 fails with ERROR_INVALID_INDEX.
LONG_PTR GetWindowLongPtr(HWND hwnd, int index) {
  auto window = RequireWindow(hwnd);
  if (!window) return 0;
  switch (index) {
    case GWLP_WNDPROC: return reinterpret_cast<LONG_PTR>(window->proc);
    case GWLP_HINSTANCE: return reinterpret_cast<LONG_PTR>(window->instance);
    case GWLP_HWNDPARENT:
      return reinterpret_cast<LONG_PTR>(window->parent != nullptr ? window->parent : window->owner);
    case GWL_STYLE: return static_cast<LONG_PTR>(static_cast<LONG>(window->style));
    case GWL_EXSTYLE: return static_cast<LONG_PTR>(static_cast<LONG>(window->ex_style));
    case GWLP_USERDATA: return window->user_data;
    case GWLP_ID: return window->control_id;
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extra.size()) {
    LONG_PTR value = 0;
    std::memcpy(&value, window->extra.data() + index, sizeof(value));
    return value;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= window->extra.size()) {
    LONG value = 0;
    std::memcpy(&value, window->extra.data() + index, sizeof(value));
    return value;
  }
  return FailWith<LONG_PTR>(0, ERROR_INVALID_INDEX);
}

LONG_PTR SetWindowLongPtr(HWND hwnd, int index, LONG_PTR value) {
  auto window = RequireWindow(hwnd);
  if (!window) return 0;
  // Read first so every case returns the old value; for a bad index this has already set
  // ERROR_INVALID_INDEX.
  const LONG_PTR previous = GetWindowLongPtr(hwnd, index);
  switch (index) {
    case GWLP_WNDPROC:
      // Replaces the procedure under the subclass chain.
      window->proc = reinterpret_cast<WNDPROC>(value);
      return previous;
    case GWLP_HINSTANCE: window->instance = reinterpret_cast<HINSTANCE>(value); return previous;
    case GWLP_HWNDPARENT:
      // Only a top-level window's owner changes; for a child nothing is stored, but the old value
      // is still returned.
      if (window->parent == nullptr) window->owner = reinterpret_cast<HWND>(value);
      return previous;
    case GWL_STYLE:
    case GWL_EXSTYLE: {
      STYLESTRUCT change{static_cast<DWORD>(previous), static_cast<DWORD>(value)};
      // Widened through intptr_t so the index keeps its sign.
      const WPARAM which = static_cast<WPARAM>(static_cast<intptr_t>(index));
      user::Dispatch(window, WM_STYLECHANGING, which, reinterpret_cast<LPARAM>(&change));
      if (index == GWL_STYLE) {
        // Stores styleNew as left by the WM_STYLECHANGING handler, which may change it.
        window->style = change.styleNew;
      } else {
        window->ex_style = change.styleNew;
      }
      user::Dispatch(window, WM_STYLECHANGED, which, reinterpret_cast<LPARAM>(&change));
      return previous;
    }
    case GWLP_USERDATA: window->user_data = value; return previous;
    case GWLP_ID: window->control_id = value; return previous;
    default: break;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG_PTR) <= window->extra.size()) {
    std::memcpy(window->extra.data() + index, &value, sizeof(value));
    return previous;
  }
  if (index >= 0 && static_cast<size_t>(index) + sizeof(LONG) <= window->extra.size()) {
    const LONG narrow = static_cast<LONG>(value);
    std::memcpy(window->extra.data() + index, &narrow, sizeof(narrow));
    return previous;
  }
  return FailWith<LONG_PTR>(0, ERROR_INVALID_INDEX);
}

// The window procedure decides through WM_SETTEXT; null text is sent as an empty string.
BOOL SetWindowText(HWND hwnd, const char* text) {
  if (!RequireWindow(hwnd)) return FALSE;
  return user::SendTo(hwnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text != nullptr ? text : "")) != 0 ? TRUE : FALSE;
}

int GetWindowText(HWND hwnd, char* out, int max_chars) {
  if (!RequireWindow(hwnd) || out == nullptr || max_chars <= 0) return 0;
  // Terminated first, so a procedure that writes nothing leaves an empty string.
  out[0] = '\0';
  return static_cast<int>(user::SendTo(hwnd, WM_GETTEXT, static_cast<WPARAM>(max_chars), reinterpret_cast<LPARAM>(out)));
}

int GetWindowTextLength(HWND hwnd) {
  if (!RequireWindow(hwnd)) return 0;
  return static_cast<int>(user::SendTo(hwnd, WM_GETTEXTLENGTH, 0, 0));
}

BOOL SetProp(HWND hwnd, const char* name, HANDLE value) {
  auto window = RequireWindow(hwnd);
  if (!window || name == nullptr) return FALSE;
  // Keyed by the Folded form, so names that fold alike share one entry; setting again overwrites.
  window->properties[user::Folded(name)] = value;
  return TRUE;
}

HANDLE GetProp(HWND hwnd, const char* name) {
  // Uses FindWindowRecord, so a bad handle sets no error, unlike SetProp.
  auto window = FindWindowRecord(hwnd);
  if (!window || name == nullptr) return nullptr;
  auto found = window->properties.find(user::Folded(name));
  return found == window->properties.end() ? nullptr : found->second;
}

HANDLE RemoveProp(HWND hwnd, const char* name) {
  auto window = FindWindowRecord(hwnd);
  if (!window || name == nullptr) return nullptr;
  auto found = window->properties.find(user::Folded(name));
  // An absent name and a stored null both give null.
  if (found == window->properties.end()) return nullptr;
  HANDLE value = found->second;
  window->properties.erase(found);
  return value;
}

}  // namespace plat
