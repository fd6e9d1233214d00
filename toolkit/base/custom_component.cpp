/*
 * Change notification: Change calls OnChange only while no update is in progress, and EndUpdate
 * may send one.
 */
#include "zlk/custom_component.h"

namespace zlk {

void TZLKCustomComponent::GetChange(plat::TObject* /*sender*/) { Change(); }

void TZLKCustomComponent::Change() {
  if (!updating_ && OnChange) OnChange(this);
}

void TZLKCustomComponent::EndUpdate(bool notify) {
  // Cleared before Change so the notification below is not suppressed.
  updating_ = false;
  if (notify) Change();
}

}  // namespace zlk
