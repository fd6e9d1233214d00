// Placing and showing windows and forms: centring, the parent test, modal
// forms, the system-menu filter and the opening animations.
#ifndef ZLK_WINDOW_UTILS_H_
#define ZLK_WINDOW_UTILS_H_

#include <functional>
#include <optional>
#include <vector>

#include "plat/forms/forms.h"
#include "plat/types.h"

namespace zlk {

// Centres `child` on `parent`, kept on the screen; with `show_modal` shows
// it modally and gives the modal result (else mrNone).
int ZLKCenterChild(plat::TCustomForm& parent, plat::TCustomForm& child, bool show_modal);
void ZLKCenterForm(plat::TCustomForm& form);
// The same for windows: moved only, no size, order or activation change.
void ZLKCenterChildWindow(plat::HWND parent, plat::HWND child);
// Horizontally centred, vertically at (screen height - window height) /
// (divisor + 2), both kept on the screen. False (nothing moved) for a
// divisor of -2, which would divide by zero.
bool ZLKCenterWindow(plat::HWND window, int divisor);
// The parent chain of `control` reaches `parent` (or they are the same).
bool ZLKIsChild(const plat::TControl* control, const plat::TControl* parent);
// Another instance's window cannot be seen from here: nothing to do.
void ZLKActivatePrevInstance();
// Makes the form, shows it modally, frees it and gives the modal result.
int ZLKShowModal(const std::function<plat::TCustomForm*(plat::TComponent* owner)>& make_form, plat::TComponent* owner);
template <class T>
int ZLKShowModal(plat::TComponent* owner) {
  return ZLKShowModal([](plat::TComponent* o) -> plat::TCustomForm* { return new T(o); }, owner);
}

// System-menu entries, bits 0..6.
enum class TZLKSysMenuEntry { smRestore, smMove, smSize, smMinimize, smMaximize, smClose, smSwitch };
using enum TZLKSysMenuEntry;
using TZLKSysMenuEntries = plat::TSet<TZLKSysMenuEntry>;
// The positions to delete, in deletion order (bottom up), for a system
// menu that should keep only `entries`: the pure rule of ZLKCheckSystemMenu.
std::vector<int> ZLKSystemMenuDeletions(TZLKSysMenuEntries entries, bool is_application_menu, bool is_new_style);
void ZLKCheckSystemMenu(TZLKSysMenuEntries entries, plat::HMENU menu, bool is_application_menu);
void ZLKCheckFormSysMenu(plat::TCustomForm& form, TZLKSysMenuEntries entries);
void ZLKCheckApplicationSysMenu(TZLKSysMenuEntries entries);

// The opening animations: rectangles growing from `start` (the mouse
// position when none) to the form, drawn on the screen with the
// application's effect delay per step. They take only their time here.
void ZLKExplodeForm(plat::TCustomForm& form, std::optional<plat::POINT> start = std::nullopt, int steps = 40);
void ZLKExplodeForm2(plat::TCustomForm& form);

}  // namespace zlk

#endif  // ZLK_WINDOW_UTILS_H_
