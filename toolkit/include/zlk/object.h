// The base of the toolkit's property objects: settings records (a shadow, a
// gradient, a bevel...) that a component owns and publishes as one nested
// property, and that tell their owner when any of their values changes.
//
// A setter stores its value and calls Change(); work that changes several
// values brackets itself with BeginUpdate()/EndUpdate(true), so the owner is
// told once. The update flag is a plain flag, not a counter: brackets do not
// nest, and the first EndUpdate ends them all.
#ifndef ZLK_OBJECT_H_
#define ZLK_OBJECT_H_

#include <string>

#include "plat/forms/object.h"

namespace zlk {

class TZLKObject : public plat::TPersistent {
 public:
  TZLKObject() = default;

  // Fired with this object as sender when a value changes outside a bracket.
  plat::TNotifyEvent OnChange;

  // The shape of a notify event: an owner assigns it (bound to itself) as
  // the OnChange of its sub-objects, so a change deep inside travels up as
  // the owner's change. The sender is ignored.
  virtual void GetChange(plat::TObject* sender);
  virtual void Change();
  // A summary of the settings for display; empty here.
  virtual std::string GetSetStr() const;

  void BeginUpdate() { updating_ = true; }
  void EndUpdate(bool notify);
  bool IsUpdating() const { return updating_; }

  // A notify event that calls GetChange of this object, for sub-objects.
  plat::TNotifyEvent ChangeHandler() {
    return [this](plat::TObject* sender) { GetChange(sender); };
  }

 private:
  bool updating_ = false;
};

}  // namespace zlk

#endif  // ZLK_OBJECT_H_
