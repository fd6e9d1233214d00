// List items and their records: the common header (compressed flag,
// description, identifier) and the payload of each kind. FromRecord builds
// the new payload first and changes the item only when it was read whole.
#include "zlk/list_items.h"

#include <memory>

#include "containers/item_bytes.h"
#include "plat/forms/exceptions.h"
#include "plat/utf8.h"
#include "zlk/containers.h"
#include "zlk/stream_utils.h"
#include "zlk/wave.h"

namespace zlk {

// TZLKListItem.

TZLKListItem::TZLKListItem(plat::TComponent* owner) : TZLKCustomComponent(owner) {
  // A container may hold a great many items, and none of them cares what
  // happens to the others.
  IgnoreOwnerNotifications();
}

TZLKListItem::~TZLKListItem() {
  if (container_ != nullptr) container_->Forget(this);
}

void TZLKListItem::SetCompressed(bool compressed) {
  if (compressed == is_compressed_) return;
  is_compressed_ = compressed;
  Change();
}

void TZLKListItem::SetDescription(const std::string& description) {
  if (description == description_) return;
  description_ = description;
  Change();
}

void TZLKListItem::SetIdent(uint16_t ident) {
  if (ident == ident_) return;
  ident_ = ident;
  Change();
}

int TZLKListItem::GetIndex() const { return container_ != nullptr ? container_->IndexOf(this) : -1; }

void TZLKListItem::ToRecord(TZLKListRecord& record) const {
  record.compressed = is_compressed_;
  record.description = std::string(plat::CutAtCodePoint(description_, kZLKMaxShortString));
  record.ident = ident_;
}

void TZLKListItem::FromRecord(const TZLKListRecord& record) {
  is_compressed_ = record.compressed;
  description_ = record.description;
  ident_ = static_cast<uint16_t>(record.ident);
}

void TZLKListItem::SaveToStream(plat::TStream& stream) const {
  TZLKListRecord record;
  ToRecord(record);
  ZLKWriteListRecord(stream, Kind(), record);
}

void TZLKListItem::LoadFromStream(plat::TStream& stream) { FromRecord(ZLKReadListRecord(stream, Kind())); }

void TZLKListItem::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKListItem*>(source);
  if (other == nullptr || other->Kind() != Kind()) {
    TZLKCustomComponent::Assign(source);
    return;
  }
  if (other == this) return;
  TZLKListRecord record;
  other->ToRecord(record);
  FromRecord(record);
}

void TZLKListItem::Change() {
  if (IsUpdating()) return;
  TZLKCustomComponent::Change();
  if (container_ != nullptr) container_->ItemChanged(this);
}

// TZLKBitmapListItem.

TZLKBitmapListItem::TZLKBitmapListItem(plat::TComponent* owner)
    : TZLKListItem(owner), bitmap_(std::make_unique<plat::TBitmap>()) {
  bitmap_->OnChange = ChangeHandler();
}

TZLKBitmapListItem::~TZLKBitmapListItem() { bitmap_->OnChange = nullptr; }

void TZLKBitmapListItem::FreeData() {
  if (bitmap_->Empty()) return;
  bitmap_->SetSize(0, 0);
}

bool TZLKBitmapListItem::GetEmpty() const { return bitmap_->Empty(); }

void TZLKBitmapListItem::SetBitmap(const plat::TBitmap* bitmap) {
  if (bitmap == nullptr) {
    FreeData();
    return;
  }
  bitmap_->Assign(bitmap);
}

void TZLKBitmapListItem::SetPixelFormat(TZLKSavePixelFormat format) {
  if (format == pixel_format_) return;
  pixel_format_ = format;
  Change();
}

void TZLKBitmapListItem::ToRecord(TZLKListRecord& record) const {
  TZLKListItem::ToRecord(record);
  record.pixel_format = pixel_format_;
  record.has_payload = !bitmap_->Empty();
  if (!record.has_payload) return;
  record.payload = ZLKImageBytes(*bitmap_, ZLKDepthCodeOf(pixel_format_));
}

void TZLKBitmapListItem::FromRecord(const TZLKListRecord& record) {
  auto loaded = record.has_payload ? ZLKBitmapFromBytes(record.payload) : std::make_unique<plat::TBitmap>();
  BeginUpdate();
  TZLKListItem::FromRecord(record);
  pixel_format_ = record.pixel_format;
  bitmap_->Assign(loaded.get());
  EndUpdate(true);
}

// TZLKStringListItem.

TZLKStringListItem::TZLKStringListItem(plat::TComponent* owner)
    : TZLKListItem(owner), items_(std::make_unique<plat::TStringList>()) {
  items_->OnChange = ChangeHandler();
}

TZLKStringListItem::~TZLKStringListItem() { items_->OnChange = nullptr; }

void TZLKStringListItem::FreeData() { items_->Clear(); }

bool TZLKStringListItem::GetEmpty() const { return items_->Count() == 0; }

void TZLKStringListItem::SetItems(const plat::TStrings* items) {
  if (items == nullptr) {
    items_->Clear();
    return;
  }
  items_->Assign(items);
}

void TZLKStringListItem::ToRecord(TZLKListRecord& record) const {
  TZLKListItem::ToRecord(record);
  record.has_payload = items_->Count() > 0;
  if (!record.has_payload) return;
  const std::string text = items_->Text();
  record.payload.assign(text.begin(), text.end());
}

void TZLKStringListItem::FromRecord(const TZLKListRecord& record) {
  BeginUpdate();
  TZLKListItem::FromRecord(record);
  items_->SetText(record.has_payload ? std::string(record.payload.begin(), record.payload.end()) : std::string());
  EndUpdate(true);
}

// TZLKGenericListItem.

TZLKGenericListItem::TZLKGenericListItem(plat::TComponent* owner) : TZLKListItem(owner) {}

void TZLKGenericListItem::FreeData() {
  if (data_.empty()) return;
  data_.clear();
  Change();
}

bool TZLKGenericListItem::GetEmpty() const { return data_.empty(); }

void TZLKGenericListItem::SetData(std::vector<uint8_t> data) {
  data_ = std::move(data);
  Change();
}

void TZLKGenericListItem::SetFileName(const std::string& file_name) {
  if (file_name == file_name_) return;
  file_name_ = file_name;
  Change();
}

void TZLKGenericListItem::LoadFromFile(const std::string& path) {
  plat::TMemoryStream file;
  file.LoadFromFile(path);
  BeginUpdate();
  data_ = ZLKStreamBytes(file);
  file_name_ = ZLKBareName(path);
  EndUpdate(true);
}

void TZLKGenericListItem::SaveToFile(const std::string& path) const {
  plat::TFileStream stream(path, plat::fmCreate);
  if (!data_.empty()) stream.WriteBuffer(data_.data(), static_cast<int64_t>(data_.size()));
  stream.Close();
}

void TZLKGenericListItem::ToRecord(TZLKListRecord& record) const {
  TZLKListItem::ToRecord(record);
  record.has_payload = !data_.empty();
  record.payload = data_;
  record.file_name = std::string(plat::CutAtCodePoint(file_name_, kZLKMaxShortString));
}

void TZLKGenericListItem::FromRecord(const TZLKListRecord& record) {
  BeginUpdate();
  TZLKListItem::FromRecord(record);
  // A record without its payload flag holds an empty blob.
  data_ = record.has_payload ? record.payload : std::vector<uint8_t>();
  file_name_ = record.file_name;
  EndUpdate(true);
}

// TZLKWaveListItem.

TZLKWaveListItem::TZLKWaveListItem(plat::TComponent* owner) : TZLKListItem(owner), wave_(std::make_unique<TZLKWave>()) {
  wave_->OnChange = ChangeHandler();
}

TZLKWaveListItem::~TZLKWaveListItem() { wave_->OnChange = nullptr; }

void TZLKWaveListItem::FreeData() { wave_->FreeWave(); }

bool TZLKWaveListItem::GetEmpty() const { return wave_->GetEmpty(); }

void TZLKWaveListItem::SetWave(const TZLKWave* wave) { wave_->Assign(wave); }

void TZLKWaveListItem::ToRecord(TZLKListRecord& record) const {
  TZLKListItem::ToRecord(record);
  record.has_payload = !wave_->GetEmpty();
  if (!record.has_payload) return;
  plat::TMemoryStream riff;
  wave_->SaveToStream(riff);
  record.payload = ZLKStreamBytes(riff);
}

void TZLKWaveListItem::FromRecord(const TZLKListRecord& record) {
  auto loaded = std::make_unique<TZLKWave>();
  if (record.has_payload) {
    plat::TMemoryStream riff;
    ZLKFillStream(riff, record.payload);
    loaded->LoadFromStream(riff);
  }
  BeginUpdate();
  TZLKListItem::FromRecord(record);
  wave_->Assign(loaded.get());
  EndUpdate(true);
}

}  // namespace zlk
