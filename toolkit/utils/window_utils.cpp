// Centring, the parent test, modal forms, the system-menu filter and the
// opening animations.
#include "zlk/window_utils.h"

#include <algorithm>
#include <memory>

#include "plat/gdi.h"
#include "plat/menu.h"
#include "plat/user.h"
#include "zlk/application.h"
#include "zlk/paths.h"
#include "zlk/system_info.h"

namespace zlk {

namespace {

// ZLKExplodeForm replaces any step count below this with kExplodeSteps.
constexpr int kMinSteps = 4;
constexpr int kExplodeSteps = 40;
constexpr int kExplodeStartHalf = 10;  // the second animation starts as a bar this far from the centre

int ScreenWidth() { return plat::GetSystemMetrics(plat::SM_CXSCREEN); }
int ScreenHeight() { return plat::GetSystemMetrics(plat::SM_CYSCREEN); }

// `position` kept so that `size` fits between 0 and `limit` where it can.
int KeptOnScreen(int position, int size, int limit) { return std::max(0, std::min(position, limit - size)); }

// Each edge moves linearly by step/steps, with the difference widened to 64 bits so the product
// cannot overflow. E.g. from.left 100, to.left 0, step 10 of 40: 100 + (-100)*10/40 = 75; at step
// == steps the result equals to.
plat::RECT Interpolated(const plat::RECT& from, const plat::RECT& to, int step, int steps) {
  const auto mix = [&](plat::LONG a, plat::LONG b) {
    return static_cast<plat::LONG>(a + (int64_t{b} - a) * step / steps);
  };
  return plat::RECT{mix(from.left, to.left), mix(from.top, to.top), mix(from.right, to.right),
                    mix(from.bottom, to.bottom)};
}

uint32_t EffectDelayMs() {
  // Without an application object the delay is 1 ms, and any smaller configured delay is raised to
  // 1.
  const int delay = ZLKApplication != nullptr ? ZLKApplication->EffectDelay() : 1;
  return static_cast<uint32_t>(std::max(delay, 1));
}

// One frame per step, drawn and erased again on the screen (where drawing
// is dropped here), then the effect delay.
void Animate(const plat::RECT& from, const plat::RECT& to, int steps) {
  plat::HDC screen = plat::GetDC(nullptr);
  // Steps run from 1, so the first frame has already left from and the last frame is exactly to.
  for (int step = 1; step <= steps; ++step) {
    const plat::RECT frame = Interpolated(from, to, step, steps);
    // DrawFocusRect inverts the pixels it draws, so the second identical call restores them.
    plat::DrawFocusRect(screen, &frame);
    plat::DrawFocusRect(screen, &frame);
    ZLKDelay(EffectDelayMs());
  }
  plat::ReleaseDC(nullptr, screen);
}

}  // namespace

int ZLKCenterChild(plat::TCustomForm& parent, plat::TCustomForm& child, bool show_modal) {
  // The child is centred in screen coordinates: parent left 100 and width 600 with child width 200
  // gives 100 + (600 - 200)/2 = 300.
  const int left = parent.Left() + (parent.Width() - child.Width()) / 2;
  const int top = parent.Top() + (parent.Height() - child.Height()) / 2;
  // Designed placement keeps the position set here when the form shows.
  child.SetPosition(plat::poDesigned);
  // A child wider or taller than the screen is put at 0, because max wins over a negative limit -
  // size.
  child.SetBounds(KeptOnScreen(left, child.Width(), ScreenWidth()), KeptOnScreen(top, child.Height(), ScreenHeight()),
                  child.Width(), child.Height());
  // Returns the modal result, or mrNone when the child is only placed.
  return show_modal ? child.ShowModal() : plat::mrNone;
}

void ZLKCenterForm(plat::TCustomForm& form) {
  form.SetPosition(plat::poDesigned);
  form.SetBounds(KeptOnScreen((ScreenWidth() - form.Width()) / 2, form.Width(), ScreenWidth()),
                 KeptOnScreen((ScreenHeight() - form.Height()) / 2, form.Height(), ScreenHeight()), form.Width(),
                 form.Height());
}

void ZLKCenterChildWindow(plat::HWND parent, plat::HWND child) {
  plat::RECT outer{};
  plat::RECT inner{};
  // If either window rectangle cannot be read, the child stays where it is.
  if (!plat::GetWindowRect(parent, &outer) || !plat::GetWindowRect(child, &inner)) return;
  const int width = inner.right - inner.left;
  const int height = inner.bottom - inner.top;
  const int left = KeptOnScreen(outer.left + (outer.right - outer.left - width) / 2, width, ScreenWidth());
  const int top = KeptOnScreen(outer.top + (outer.bottom - outer.top - height) / 2, height, ScreenHeight());
  plat::SetWindowPos(child, nullptr, left, top, 0, 0, plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
}

bool ZLKCenterWindow(plat::HWND window, int divisor) {
  // divisor + 2 is the vertical denominator below, so -2 would divide by zero. Divisor 0 centres;
  // divisor 1 uses a third of the free height, e.g. screen 1080, height 480: (1080-480)/3 = 200.
  if (divisor == -2) return false;
  plat::RECT bounds{};
  if (!plat::GetWindowRect(window, &bounds)) return false;
  const int width = bounds.right - bounds.left;
  const int height = bounds.bottom - bounds.top;
  const int left = KeptOnScreen((ScreenWidth() - width) / 2, width, ScreenWidth());
  const int top = KeptOnScreen((ScreenHeight() - height) / (divisor + 2), height, ScreenHeight());
  return plat::SetWindowPos(window, nullptr, left, top, 0, 0,
                            plat::SWP_NOSIZE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE) != FALSE;
}

bool ZLKIsChild(const plat::TControl* control, const plat::TControl* parent) {
  if (control == nullptr || parent == nullptr) return false;
  // The walk starts at control itself, so a control counts as a child of itself.
  for (const plat::TControl* c = control; c != nullptr; c = c->Parent()) {
    if (c == parent) return true;
  }
  return false;
}

void ZLKActivatePrevInstance() {}

int ZLKShowModal(const std::function<plat::TCustomForm*(plat::TComponent* owner)>& make_form, plat::TComponent* owner) {
  // The form returned by make_form is deleted when this returns, right after ShowModal ends.
  std::unique_ptr<plat::TCustomForm> form(make_form(owner));
  return form->ShowModal();
}

// Positions are appended from the bottom of the menu upwards, so deleting them in this order never
// shifts an entry still waiting to be deleted.
std::vector<int> ZLKSystemMenuDeletions(TZLKSysMenuEntries entries, bool is_application_menu, bool is_new_style) {
  std::vector<int> positions;
  const auto lacks = [&](TZLKSysMenuEntry entry) { return !entries.Contains(entry); };
  const auto remove = [&](std::initializer_list<int> at) { positions.insert(positions.end(), at); };
  // True only for exactly {smClose}. E.g. a form menu with close only, old style: close is kept,
  // so 8,7 then 5,4,3,2,1,0 are removed.
  const bool is_close_only = entries == TZLKSysMenuEntries{smClose};
  if (is_application_menu) {
    // In the new style the application menu never loses switch or move entries here.
    if (lacks(smSwitch) && !is_new_style) remove({6, 5});
    if (lacks(smClose)) is_new_style ? remove({3, 2}) : remove({4, 3});
    if (is_close_only) remove({is_new_style ? 2 : 3});
    if (lacks(smMinimize)) remove({is_new_style ? 1 : 2});
    if (lacks(smMove) && !is_new_style) remove({1});
  } else {
    if (lacks(smSwitch) && !is_new_style) remove({8, 7});
    if (lacks(smClose)) remove({6, 5});
    if (is_close_only) remove({5});
    if (lacks(smMaximize)) remove({4});
    if (lacks(smMinimize)) remove({3});
    if (lacks(smSize)) remove({2});
    if (lacks(smMove)) remove({1});
  }
  if (lacks(smRestore)) remove({0});
  return positions;
}

void ZLKCheckSystemMenu(TZLKSysMenuEntries entries, plat::HMENU menu, bool is_application_menu) {
  if (menu == nullptr) return;
  // The global style flag picks which set of positions applies.
  for (int position : ZLKSystemMenuDeletions(entries, is_application_menu, ZLKNewStyleControls)) {
    plat::DeleteMenu(menu, static_cast<plat::UINT>(position), plat::MF_BYPOSITION);
  }
}

void ZLKCheckFormSysMenu(plat::TCustomForm& form, TZLKSysMenuEntries entries) {
  ZLKCheckSystemMenu(entries, plat::GetSystemMenu(form.Handle(), FALSE), false);
}

void ZLKCheckApplicationSysMenu(TZLKSysMenuEntries entries) {
  if (plat::Application == nullptr) return;
  ZLKCheckSystemMenu(entries, plat::GetSystemMenu(plat::Application->Handle(), FALSE), true);
}

void ZLKExplodeForm(plat::TCustomForm& form, std::optional<plat::POINT> start, int steps) {
  // Any count below 4, including zero or negative, becomes 40.
  if (steps < kMinSteps) steps = kExplodeSteps;
  plat::POINT from{};
  if (start) {
    from = *start;
  } else {
    // With no start point the form grows out of the mouse position.
    plat::GetCursorPos(&from);
  }
  // The first frame starts from a zero-size rectangle at that point.
  Animate(plat::RECT{from.x, from.y, from.x, from.y}, form.BoundsRect(), steps);
}

void ZLKExplodeForm2(plat::TCustomForm& form) {
  const plat::RECT to = form.BoundsRect();
  // The bar starts as a square 20 pixels wide around the form's centre.
  const int cx = (to.left + to.right) / 2;
  const int cy = (to.top + to.bottom) / 2;
  // First a bar growing sideways, then the bar growing to the full height.
  const plat::RECT bar_start{cx - kExplodeStartHalf, cy - kExplodeStartHalf, cx + kExplodeStartHalf,
                             cy + kExplodeStartHalf};
  // The bar ends at the full form width and 40 pixels high, centred vertically.
  const plat::RECT bar_end{to.left, cy - 2 * kExplodeStartHalf, to.right, cy + 2 * kExplodeStartHalf};
  Animate(bar_start, bar_end, kExplodeSteps);
  // The second animation starts exactly where the first one ended.
  Animate(bar_end, to, kExplodeSteps);
}

}  // namespace zlk
