// The image-list link every toolkit control and container component has
// (they derive from it, so its members are their ImageList, ListIndex and
// ImageIndex): the attached list, the two indexes, and the change link
// through which the list tells of its changes. The owner passes its
// Notification on to ForgetRemoved, so a freed list is forgotten.
#ifndef ZLK_IMAGE_LIST_LINK_H_
#define ZLK_IMAGE_LIST_LINK_H_

#include <functional>

#include "plat/forms/component.h"
#include "zlk/change_link.h"

namespace zlk {

class TZLKCustomImageList;

class TZLKImageListLink {
 public:
  // Indexes of SetIndex.
  static constexpr int kImageIndex = 0;
  static constexpr int kListIndex = 1;

  // `on_change` runs after every change of the list, the attachment or an index.
  TZLKImageListLink(plat::TComponent* owner, std::function<void()> on_change);
  ~TZLKImageListLink();
  TZLKImageListLink(const TZLKImageListLink&) = delete;
  TZLKImageListLink& operator=(const TZLKImageListLink&) = delete;

  TZLKCustomImageList* ImageList() const { return list_; }
  void SetImageList(TZLKCustomImageList* list);
  int ImageIndex() const { return image_index_; }
  int ListIndex() const { return list_index_; }
  // Negative and unchanged values are ignored; a change with a list attached
  // runs the change.
  void SetIndex(int which, int value);
  // True unless the list holds the image ListIndex/ImageIndex.
  bool IMLEmpty() const;
  // A list is attached that is not one of the global container's.
  bool HasControl() const;
  // The owner's Notification: a removed list is detached.
  void ForgetRemoved(plat::TComponent* component, plat::TOperation operation);

 private:
  plat::TComponent* owner_;
  std::function<void()> on_change_;
  TZLKCustomImageList* list_ = nullptr;
  int image_index_ = 0;
  int list_index_ = 0;
  TZLKChangeLink link_;
};

}  // namespace zlk

#endif  // ZLK_IMAGE_LIST_LINK_H_
