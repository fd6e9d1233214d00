// The four-list container, the global container's identifiers and the
// container control's form properties.
#include "zlk/container.h"

#include <array>

#include "plat/forms/exceptions.h"
#include "zlk/application.h"
#include "zlk/stream_utils.h"

namespace zlk {

TZLKContainer* ZLKContainer = nullptr;

namespace {

// The class names without the toolkit's four-letter prefix.
const std::vector<std::string> kPropertyNames{"BitmapList", "ImageList", "WaveList", "StringList"};

}  // namespace

TZLKContainer::TZLKContainer(plat::TComponent* owner)
    : TZLKBaseContainer(owner),
      bitmap_list_(new TZLKBitmapList(this)),
      image_list_(new TZLKImageList(this)),
      string_list_(new TZLKStringList(this)),
      wave_list_(new TZLKWaveList(this)) {
  const std::array<TZLKCustomContainer*, 4> lists{bitmap_list_, image_list_, string_list_, wave_list_};
  for (size_t i = 0; i < lists.size(); ++i) {
    TZLKCustomContainer* list = lists[i];
    links_[i].OnChange = [this, list](plat::TObject*) { ListChanged(list); };
    list->RegisterChanges(&links_[i]);
  }
}

TZLKContainer::~TZLKContainer() {
  for (TZLKChangeLink& link : links_) link.OnChange = nullptr;
}

void TZLKContainer::ListChanged(TZLKCustomContainer* list) {
  if (ComponentState().Contains(plat::csDesigning) && ZLKContainer != nullptr && ZLKContainer != this) {
    TZLKCustomContainer* global = nullptr;
    if (list == bitmap_list_) global = ZLKContainer->bitmap_list_;
    if (list == image_list_) global = ZLKContainer->image_list_;
    if (list == string_list_) global = ZLKContainer->string_list_;
    if (list == wave_list_) global = ZLKContainer->wave_list_;
    if (global != nullptr) global->Assign(list);
  }
  Change();
}

void ZLKWriteGlobalIdent(plat::TStream& stream, const TZLKCustomContainer* list) {
  std::string ident;
  if (ZLKContainer != nullptr && list != nullptr) {
    if (list == ZLKContainer->BitmapList()) ident = ZLKListMagic(icBitmap);
    if (list == ZLKContainer->ImageList()) ident = ZLKListMagic(icImageList);
  }
  stWriteString(stream, ident);
}

TZLKCustomImageList* ZLKReadGlobalIdent(plat::TStream& stream) {
  const std::string ident = stReadString(stream);
  if (ZLKContainer == nullptr) return nullptr;
  if (ident == ZLKListMagic(icBitmap)) return ZLKContainer->BitmapList();
  if (ident == ZLKListMagic(icImageList)) return ZLKContainer->ImageList();
  return nullptr;
}

bool ZLKIsGlobalIdent(const TZLKCustomContainer* list) {
  return ZLKContainer != nullptr && list != nullptr &&
         (list == ZLKContainer->BitmapList() || list == ZLKContainer->ImageList());
}

TZLKContainerCtrl::TZLKContainerCtrl(plat::TComponent* owner) : TZLKCustomComponent(owner) {
  if (!ComponentState().Contains(plat::csDesigning)) {
    container_ = ZLKContainer;
    return;
  }
  if (ZLKCheckForSameClass<TZLKContainerCtrl>(owner, false)) {
    throw ZLKEOneInstError(ClassName(), ZLKEOneInstError::kInvalidOwner);
  }
  // Owned as a component, so it designs with the control and goes with it.
  container_ = new TZLKContainer(this);
}

TZLKContainerCtrl::~TZLKContainerCtrl() {
  if (ComponentState().Contains(plat::csDesigning) && ZLKContainer != nullptr) {
    ZLKContainer->BitmapList()->Clear();
    ZLKContainer->ImageList()->Clear();
    ZLKContainer->StringList()->Clear();
    ZLKContainer->WaveList()->Clear();
  }
}

const std::vector<std::string>& TZLKContainerCtrl::PropertyNames() { return kPropertyNames; }

TZLKCustomContainer* TZLKContainerCtrl::ListNamed(const std::string& name) const {
  if (container_ == nullptr) return nullptr;
  if (name == kPropertyNames[0]) return container_->BitmapList();
  if (name == kPropertyNames[1]) return container_->ImageList();
  if (name == kPropertyNames[2]) return container_->WaveList();
  if (name == kPropertyNames[3]) return container_->StringList();
  return nullptr;
}

bool TZLKContainerCtrl::IsStored(const std::string& name) const {
  const TZLKCustomContainer* list = ListNamed(name);
  return list != nullptr && !list->GetEmpty();
}

void TZLKContainerCtrl::WriteProperty(const std::string& name, plat::TStream& stream) const {
  const TZLKCustomContainer* list = ListNamed(name);
  if (list == nullptr) plat::RaiseRes<plat::EPropertyError>(plat::SUnknownProperty, {name});
  list->SaveToStream(stream);
}

void TZLKContainerCtrl::ReadProperty(const std::string& name, plat::TStream& stream) {
  TZLKCustomContainer* list = ListNamed(name);
  if (list == nullptr) plat::RaiseRes<plat::EPropertyError>(plat::SUnknownProperty, {name});
  list->LoadFromStream(stream);
}

}  // namespace zlk
