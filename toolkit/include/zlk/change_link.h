// Change links and the base of every container: a client that draws from a
// container registers a link with it and hears of each of its changes. A
// link leaves its container when it is destroyed; a container that goes
// first unregisters every link still registered, so no link points at it.
#ifndef ZLK_CHANGE_LINK_H_
#define ZLK_CHANGE_LINK_H_

#include <vector>

#include "plat/forms/object.h"
#include "zlk/custom_component.h"

namespace zlk {

class TZLKBaseContainer;

class TZLKChangeLink : public plat::TObject {
 public:
  TZLKChangeLink() = default;
  ~TZLKChangeLink() override;

  // The container this link is registered with; null when none.
  TZLKBaseContainer* Sender() const { return sender_; }
  // Fired with the container as sender on each of its changes.
  plat::TNotifyEvent OnChange;
  void Change();

 private:
  friend class TZLKBaseContainer;
  TZLKBaseContainer* sender_ = nullptr;
};

class TZLKBaseContainer : public TZLKCustomComponent {
 public:
  explicit TZLKBaseContainer(plat::TComponent* owner) : TZLKCustomComponent(owner) {}
  // Unregisters the links still registered, last first.
  ~TZLKBaseContainer() override;

  // Takes the link from the container it was registered with, then appends it.
  void RegisterChanges(TZLKChangeLink* link);
  void UnRegisterChanges(TZLKChangeLink* link);
  const std::vector<TZLKChangeLink*>& Clients() const { return clients_; }

  // Outside an update bracket: every client's link in list order, then the
  // component's own OnChange.
  void Change() override;

 private:
  std::vector<TZLKChangeLink*> clients_;
};

}  // namespace zlk

#endif  // ZLK_CHANGE_LINK_H_
