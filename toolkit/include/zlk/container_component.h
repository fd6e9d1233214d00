// A non-visual toolkit component with the controls' image-list link.
#ifndef ZLK_CONTAINER_COMPONENT_H_
#define ZLK_CONTAINER_COMPONENT_H_

#include "zlk/custom_component.h"
#include "zlk/image_list_link.h"

namespace zlk {

class TZLKContainerComponent : public TZLKCustomComponent {
 public:
  explicit TZLKContainerComponent(plat::TComponent* owner)
      : TZLKCustomComponent(owner), image_list_(this, [this] { Change(); }) {}

  TZLKCustomImageList* ImageList() const { return image_list_.ImageList(); }
  void SetImageList(TZLKCustomImageList* list) { image_list_.SetImageList(list); }
  int ImageIndex() const { return image_list_.ImageIndex(); }
  int ListIndex() const { return image_list_.ListIndex(); }
  void SetIndex(int which, int value) { image_list_.SetIndex(which, value); }
  bool IMLEmpty() const { return image_list_.IMLEmpty(); }
  bool HasControl() const { return image_list_.HasControl(); }

 protected:
  void Notification(plat::TComponent* component, plat::TOperation operation) override {
    TZLKCustomComponent::Notification(component, operation);
    image_list_.Notification(component, operation);
  }

 private:
  TZLKImageListLink image_list_;
};

}  // namespace zlk

#endif  // ZLK_CONTAINER_COMPONENT_H_
