// Change links and their registration with a container.
#include "zlk/change_link.h"

#include <algorithm>

namespace zlk {

TZLKChangeLink::~TZLKChangeLink() {
  if (sender_ != nullptr) sender_->UnRegisterChanges(this);
}

void TZLKChangeLink::Change() {
  if (OnChange) OnChange(sender_);
}

TZLKBaseContainer::~TZLKBaseContainer() {
  while (!clients_.empty()) UnRegisterChanges(clients_.back());
}

void TZLKBaseContainer::RegisterChanges(TZLKChangeLink* link) {
  if (link == nullptr) return;
  if (link->sender_ != nullptr) link->sender_->UnRegisterChanges(link);
  link->sender_ = this;
  clients_.push_back(link);
}

void TZLKBaseContainer::UnRegisterChanges(TZLKChangeLink* link) {
  const auto it = std::find(clients_.begin(), clients_.end(), link);
  if (it == clients_.end()) return;
  clients_.erase(it);
  link->sender_ = nullptr;
}

void TZLKBaseContainer::Change() {
  if (IsUpdating()) return;
  // A client may unregister itself while it is told; walk a copy.
  const std::vector<TZLKChangeLink*> clients = clients_;
  for (TZLKChangeLink* link : clients) {
    if (std::find(clients_.begin(), clients_.end(), link) != clients_.end()) link->Change();
  }
  TZLKCustomComponent::Change();
}

}  // namespace zlk
