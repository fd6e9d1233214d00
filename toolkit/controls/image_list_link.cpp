// The image-list link of toolkit controls and components.
#include "zlk/image_list_link.h"

#include "zlk/container.h"
#include "zlk/containers.h"

namespace zlk {

TZLKImageListLink::TZLKImageListLink(plat::TComponent* owner, std::function<void()> on_change)
    : owner_(owner), on_change_(std::move(on_change)) {
  link_.OnChange = [this](plat::TObject*) {
    if (on_change_) on_change_();
  };
}

TZLKImageListLink::~TZLKImageListLink() {
  link_.OnChange = nullptr;
  if (list_ != nullptr) list_->UnRegisterChanges(&link_);
}

void TZLKImageListLink::SetImageList(TZLKCustomImageList* list) {
  if (list == list_) return;
  if (list_ != nullptr) list_->UnRegisterChanges(&link_);
  list_ = list;
  if (list_ != nullptr) {
    list_->RegisterChanges(&link_);
    list_->FreeNotification(owner_);
  }
  if (on_change_) on_change_();
}

void TZLKImageListLink::SetIndex(int which, int value) {
  int& index = which == kListIndex ? list_index_ : image_index_;
  if (value < 0 || value == index) return;
  index = value;
  if (list_ != nullptr && on_change_) on_change_();
}

bool TZLKImageListLink::IMLEmpty() const {
  return list_ == nullptr || !list_->IsValidItem(list_index_, image_index_);
}

bool TZLKImageListLink::HasControl() const { return list_ != nullptr && !ZLKIsGlobalIdent(list_); }

void TZLKImageListLink::ForgetRemoved(plat::TComponent* component, plat::TOperation operation) {
  if (operation != plat::opRemove || component == nullptr || component != list_) return;
  list_ = nullptr;  // the list unregisters its links as it goes
  if (on_change_) on_change_();
}

}  // namespace zlk
