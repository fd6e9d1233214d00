// Small helpers for components and controls: a fresh component name and a
// window made on demand.
#ifndef ZLK_COMPONENT_UTILS_H_
#define ZLK_COMPONENT_UTILS_H_

#include <string>

#include "plat/forms/controls.h"

namespace zlk {

// `base_name` without a leading "T" or "t", followed by the first number
// from 1 that no component of `owner` has as its name (case-insensitively);
// without an owner the number is 1. "TZLKSpinEdit" on a form holding
// ZLKSpinEdit1 gives "ZLKSpinEdit2".
std::string ZLKUniqueName(const std::string& base_name, const plat::TComponent* owner);
// Makes the control's window when a control is given.
void ZLKCreateHandle(plat::TWinControl* control);

}  // namespace zlk

#endif  // ZLK_COMPONENT_UTILS_H_
