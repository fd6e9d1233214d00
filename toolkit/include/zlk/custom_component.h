// A non-visual component with the toolkit's change notification: Change()
// fires OnChange unless an update bracket is open (see zlk/object.h; the
// flag does not nest here either).
#ifndef ZLK_CUSTOM_COMPONENT_H_
#define ZLK_CUSTOM_COMPONENT_H_

#include "plat/forms/component.h"

namespace zlk {

class TZLKCustomComponent : public plat::TComponent {
 public:
  explicit TZLKCustomComponent(plat::TComponent* owner) : plat::TComponent(owner) {}

  plat::TNotifyEvent OnChange;

  virtual void GetChange(plat::TObject* sender);
  virtual void Change();

  void BeginUpdate() { updating_ = true; }
  void EndUpdate(bool notify);
  bool IsUpdating() const { return updating_; }

  plat::TNotifyEvent ChangeHandler() {
    return [this](plat::TObject* sender) { GetChange(sender); };
  }

 private:
  bool updating_ = false;
};

}  // namespace zlk

#endif  // ZLK_CUSTOM_COMPONENT_H_
