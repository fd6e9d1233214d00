// The shape of a component's property setter: a changed value is stored and
// the control repainted, when the change shows at all.
#ifndef COMPONENTS_COMMON_STORE_PROPERTY_H_
#define COMPONENTS_COMMON_STORE_PROPERTY_H_

#include "plat/forms/controls.h"

namespace components {

template <class T>
void StoreProperty(T& field, T value, plat::TControl* control, bool is_shown = true) {
  if (field == value) return;
  field = value;
  if (is_shown) control->Invalidate();
}

}  // namespace components

#endif  // COMPONENTS_COMMON_STORE_PROPERTY_H_
