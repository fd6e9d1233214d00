/*
 * Same notification rule as the component: Change reaches OnChange only while updating_ is false,
 * and EndUpdate clears it first.
 */
#include "zlk/object.h"

namespace zlk {

void TZLKObject::GetChange(plat::TObject* /*sender*/) { Change(); }

void TZLKObject::Change() {
  if (!updating_ && OnChange) OnChange(this);
}

// The base object reports an empty set text.
std::string TZLKObject::GetSetStr() const { return {}; }

void TZLKObject::EndUpdate(bool notify) {
  // Must come before Change, which stays silent while updating_ is set.
  updating_ = false;
  if (notify) Change();
}

}  // namespace zlk
