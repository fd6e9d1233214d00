// The container of four lists (bitmaps, image lists, string lists, waves),
// the process's global one, the control that keeps a container's lists in
// its form, and the global identifiers by which forms refer to the global
// container's bitmap and image lists.
#ifndef ZLK_CONTAINER_H_
#define ZLK_CONTAINER_H_

#include <string>
#include <vector>

#include "plat/forms/streams.h"
#include "zlk/change_link.h"
#include "zlk/containers.h"
#include "zlk/custom_component.h"

namespace zlk {

class TZLKContainer : public TZLKBaseContainer {
 public:
  // Makes its lists in the order bitmaps, image lists, string lists, waves;
  // each change of one of them is the container's change. While designing,
  // a container other than the global one copies a list that changed into
  // the global container's list of its kind.
  explicit TZLKContainer(plat::TComponent* owner);
  ~TZLKContainer() override;

  TZLKBitmapList* BitmapList() const { return bitmap_list_; }
  TZLKImageList* ImageList() const { return image_list_; }
  TZLKStringList* StringList() const { return string_list_; }
  TZLKWaveList* WaveList() const { return wave_list_; }

 private:
  void ListChanged(TZLKCustomContainer* list);

  TZLKBitmapList* bitmap_list_;
  TZLKImageList* image_list_;
  TZLKStringList* string_list_;
  TZLKWaveList* wave_list_;
  TZLKChangeLink links_[4];
};

// The process's container between zlk::Init() and zlk::Shutdown(): made
// after ZLKApplication, freed before it.
extern TZLKContainer* ZLKContainer;

// The global identifier of a list: a short string, "ZLKBML30" for the
// global container's bitmap list, "ZLKIML30" for its image list, empty for
// any other list.
void ZLKWriteGlobalIdent(plat::TStream& stream, const TZLKCustomContainer* list);
// The global list a stored identifier names; null for any other text.
TZLKCustomImageList* ZLKReadGlobalIdent(plat::TStream& stream);
bool ZLKIsGlobalIdent(const TZLKCustomContainer* list);

// Keeps the four lists of a container in its form as binary properties
// "BitmapList", "ImageList", "WaveList" and "StringList" (each the list's
// stream form, stored only when the list is not empty). While designing it
// owns a container of its own, and only one may stand on a form; at run
// time it reads straight into the global container's lists.
class TZLKContainerCtrl : public TZLKCustomComponent {
 public:
  explicit TZLKContainerCtrl(plat::TComponent* owner);
  // Removed while designing, it clears the global container's lists.
  ~TZLKContainerCtrl() override;

  TZLKContainer* Container() const { return container_; }

  // The names of the binary properties, in the order they are written.
  static const std::vector<std::string>& PropertyNames();
  // Whether a property is stored (its list is not empty); false for an
  // unknown name.
  bool IsStored(const std::string& name) const;
  // The property's payload; an unknown name raises EPropertyError.
  void WriteProperty(const std::string& name, plat::TStream& stream) const;
  void ReadProperty(const std::string& name, plat::TStream& stream);

 private:
  TZLKCustomContainer* ListNamed(const std::string& name) const;

  TZLKContainer* container_ = nullptr;
};

}  // namespace zlk

#endif  // ZLK_CONTAINER_H_
