// A non-visual toolkit component with the controls' image-list link
// (ImageList, ListIndex, ImageIndex).
#ifndef ZLK_CONTAINER_COMPONENT_H_
#define ZLK_CONTAINER_COMPONENT_H_

#include "zlk/custom_component.h"
#include "zlk/image_list_link.h"

namespace zlk {

class TZLKContainerComponent : public TZLKCustomComponent, public TZLKImageListLink {
 public:
  explicit TZLKContainerComponent(plat::TComponent* owner)
      : TZLKCustomComponent(owner), TZLKImageListLink(this, [this] { Change(); }) {}

 protected:
  void Notification(plat::TComponent* component, plat::TOperation operation) override {
    TZLKCustomComponent::Notification(component, operation);
    ForgetRemoved(component, operation);
  }
};

}  // namespace zlk

#endif  // ZLK_CONTAINER_COMPONENT_H_
