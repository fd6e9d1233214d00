// The list container: owned items in order, their records, list files and
// the stream form. Bulk changes run in one update bracket; loads build the
// new items aside and swap them in only when all of them were read.
#include <algorithm>
#include <memory>
#include <typeinfo>
#include <utility>

#include "plat/forms/exceptions.h"
#include "plat/forms/format.h"
#include "zlk/containers.h"

namespace zlk {
namespace {

// Frees items made aside when a load fails before they are adopted.
struct ItemBatch {
  std::vector<TZLKListItem*> items;
  ~ItemBatch() {
    for (TZLKListItem* item : items) delete item;
  }
  std::vector<TZLKListItem*> Release() { return std::exchange(items, {}); }
};

[[noreturn]] void RaiseWrongFile(const std::string& shown) {
  throw plat::Exception(plat::Format("%s: %s", {plat::LoadStr(plat::SFOpenError), shown}));
}

}  // namespace

TZLKCustomContainer::TZLKCustomContainer(plat::TComponent* owner, TZLKListItemClassType list_type)
    : TZLKBaseContainer(owner), list_type_(list_type) {}

TZLKCustomContainer::~TZLKCustomContainer() {
  while (!items_.empty()) delete items_.back();
}

void TZLKCustomContainer::CheckIndex(int index) const {
  if (index < 0 || index >= GetCount()) plat::RaiseRes<plat::EListError>(plat::SListIndexError, {index});
}

TZLKListItem* TZLKCustomContainer::GetItem(int index) const {
  CheckIndex(index);
  return items_[static_cast<size_t>(index)];
}

void TZLKCustomContainer::Adopt(TZLKListItem* item, int index) {
  if (item->container_ != nullptr) item->container_->Forget(item);
  if (item->Owner() != this) {
    if (item->Owner() != nullptr) item->Owner()->RemoveComponent(item);
    InsertComponent(item);
  }
  items_.insert(items_.begin() + index, item);
  item->container_ = this;
}

void TZLKCustomContainer::Forget(TZLKListItem* item) {
  // Items mostly go last first (Clear, the destructor): searched from the end.
  const auto it = std::find(items_.rbegin(), items_.rend(), item);
  if (it != items_.rend()) items_.erase(std::next(it).base());
  item->container_ = nullptr;
}

int TZLKCustomContainer::Add(TZLKListItem* item) {
  Insert(GetCount(), item);
  return GetCount() - 1;
}

void TZLKCustomContainer::Insert(int index, TZLKListItem* item) {
  if (index < 0 || index > GetCount()) plat::RaiseRes<plat::EListError>(plat::SListIndexError, {index});
  if (item == nullptr) {
    item = CreateItem(this);
    item->SetCompressed(is_default_compressed_);
  }
  Adopt(item, index);
  Change();
}

void TZLKCustomContainer::Delete(int index) {
  CheckIndex(index);
  delete items_[static_cast<size_t>(index)];
  Change();
}

void TZLKCustomContainer::Clear() {
  while (!items_.empty()) delete items_.back();
  Change();
}

void TZLKCustomContainer::Move(int from, int to) {
  CheckIndex(from);
  CheckIndex(to);
  if (from == to) return;
  TZLKListItem* item = items_[static_cast<size_t>(from)];
  items_.erase(items_.begin() + from);
  items_.insert(items_.begin() + to, item);
  Change();
}

int TZLKCustomContainer::IndexOf(const TZLKListItem* item) const {
  const auto it = std::find(items_.begin(), items_.end(), item);
  return it == items_.end() ? -1 : static_cast<int>(it - items_.begin());
}

TZLKListItem* TZLKCustomContainer::GetItemByName(const std::string& name) const {
  for (TZLKListItem* item : items_) {
    if (item->Name() == name) return item;
  }
  return nullptr;
}

void TZLKCustomContainer::AddList(const TZLKCustomContainer& other) {
  for (const TZLKListItem* source : other.items_) {
    std::unique_ptr<TZLKListItem> copy(CreateItem(nullptr));
    copy->Assign(source);
    Add(copy.release());
  }
}

void TZLKCustomContainer::AssignDefaults(const TZLKCustomContainer& other) {
  is_default_compressed_ = other.is_default_compressed_;
}

void TZLKCustomContainer::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKCustomContainer*>(source);
  if (other == nullptr || typeid(*other) != typeid(*this)) {
    TZLKBaseContainer::Assign(source);
    return;
  }
  if (other == this) return;
  BeginUpdate();
  try {
    Clear();
    AssignDefaults(*other);
    AddList(*other);
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

void TZLKCustomContainer::SetSource(TZLKContainerSource source) {
  if (source == source_) return;
  if (ComponentState().Contains(plat::csLoading)) {
    source_ = source;
    return;
  }
  for (TZLKListItem* item : items_) item->FreeData();
  source_ = source;
  Change();
}

void TZLKCustomContainer::SetFileName(const std::string& file_name) {
  if (file_name == file_name_) return;
  file_name_ = file_name;
  Change();
}

void TZLKCustomContainer::SetPrefix(TZLKPathPrefix prefix) {
  if (prefix == prefix_) return;
  prefix_ = prefix;
  Change();
}

std::vector<TZLKListRecord> TZLKCustomContainer::Records() const {
  std::vector<TZLKListRecord> records(items_.size());
  for (size_t i = 0; i < items_.size(); ++i) items_[i]->ToRecord(records[i]);
  return records;
}

void TZLKCustomContainer::LoadItems(const std::function<void(const TZLKRecordSink&)>& read) {
  ItemBatch batch;
  read(TZLKRecordSink{[&batch](int32_t count) { batch.items.reserve(static_cast<size_t>(count)); },
                      [this, &batch](TZLKListRecord& record) {
                        batch.items.push_back(CreateItem(nullptr));
                        batch.items.back()->FromRecord(record);
                      }});
  BeginUpdate();
  while (!items_.empty()) delete items_.back();
  for (TZLKListItem* item : batch.Release()) Adopt(item, GetCount());
  EndUpdate(true);
}

void TZLKCustomContainer::WriteData(plat::TStream& stream) const { ZLKWriteIndexedData(stream, list_type_, Records()); }

void TZLKCustomContainer::ReadData(plat::TStream& stream) {
  LoadItems([&](const TZLKRecordSink& sink) { ZLKReadIndexedData(stream, list_type_, sink); });
}

void TZLKCustomContainer::SaveToFile(const std::string& file_name) const {
  const std::vector<TZLKListRecord> records = Records();
  plat::TFileStream stream(file_name, plat::fmCreate);
  ZLKWriteListFile(stream, list_type_, records);
  stream.Close();
}

void TZLKCustomContainer::LoadFromFile(const std::string& file_name) {
  plat::TFileStream stream(file_name, plat::fmOpenRead | plat::fmShareDenyRead);
  if (ZLKReadListMagic(stream) != list_type_) RaiseWrongFile(ClassName());
  ReadData(stream);
}

void TZLKCustomContainer::SaveToStream(plat::TStream& stream) const {
  ZLKWriteStreamData(stream, list_type_, Records());
}

void TZLKCustomContainer::LoadFromStream(plat::TStream& stream) {
  LoadItems([&](const TZLKRecordSink& sink) { ZLKReadStreamData(stream, list_type_, sink); });
}

void TZLKCustomContainer::ItemChanged(TZLKListItem* item) {
  if (OnUpdate) OnUpdate(this, item);
}

}  // namespace zlk
