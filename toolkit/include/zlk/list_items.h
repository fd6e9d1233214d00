// The items of the toolkit's containers: a description, a 16-bit
// identifier and a payload (a bitmap, a string list, a stored file or a
// wave). Each item maps itself to and from one list record; its own stream
// form (the form property "Internal") is that record.
#ifndef ZLK_LIST_ITEMS_H_
#define ZLK_LIST_ITEMS_H_

#include <cstdint>
#include <memory>
#include <string>

#include "plat/forms/bitmap.h"
#include "plat/forms/streams.h"
#include "plat/forms/strings.h"
#include "zlk/custom_component.h"
#include "zlk/list_file.h"

namespace zlk {

class TZLKCustomContainer;
class TZLKWave;

// Items are passed by when their owner tells its components of an insert or
// a removal, so that loading n items takes time in proportion to n; an item
// class therefore keeps Notification as it is.
class TZLKListItem : public TZLKCustomComponent {
 public:
  // Leaves its container.
  ~TZLKListItem() override;

  virtual TZLKListItemClassType Kind() const = 0;
  // Drops the payload.
  virtual void FreeData() = 0;
  virtual bool GetEmpty() const = 0;

  bool Compressed() const { return is_compressed_; }
  void SetCompressed(bool compressed);
  const std::string& Description() const { return description_; }
  void SetDescription(const std::string& description);
  uint16_t Ident() const { return ident_; }
  void SetIdent(uint16_t ident);

  // The container holding the item, and its place there (-1 for none).
  TZLKCustomContainer* Container() const { return container_; }
  int GetIndex() const;

  // The item as one record and back. FromRecord builds the payload aside
  // first: a record it cannot take raises and leaves the item as it was.
  virtual void ToRecord(TZLKListRecord& record) const;
  virtual void FromRecord(const TZLKListRecord& record);
  // One record at the stream's position (the "Internal" form).
  void SaveToStream(plat::TStream& stream) const;
  void LoadFromStream(plat::TStream& stream);

  // Another item of the same kind: its record, so every value and the payload.
  void Assign(const plat::TPersistent* source) override;

  // The item's own change, then its container's OnUpdate with the item.
  void Change() override;

 protected:
  explicit TZLKListItem(plat::TComponent* owner);

 private:
  friend class TZLKCustomContainer;
  TZLKCustomContainer* container_ = nullptr;
  bool is_compressed_ = false;
  std::string description_;
  uint16_t ident_ = 0;
};

// A bitmap, stored in its own format or at 1, 4 or 8 bits.
class TZLKBitmapListItem : public TZLKListItem {
 public:
  explicit TZLKBitmapListItem(plat::TComponent* owner);
  ~TZLKBitmapListItem() override;
  TZLKListItemClassType Kind() const override { return icBitmap; }
  void FreeData() override;
  bool GetEmpty() const override;
  void ToRecord(TZLKListRecord& record) const override;
  void FromRecord(const TZLKListRecord& record) override;

  // The bitmap; while it is empty and the container names another source,
  // it is loaded from there first (not while designing or loading).
  plat::TBitmap* GetBitmap();
  // The bitmap as it is, without loading.
  plat::TBitmap* Bitmap() const { return bitmap_.get(); }
  void SetBitmap(const plat::TBitmap* bitmap);
  TZLKSavePixelFormat PixelFormat() const { return pixel_format_; }
  void SetPixelFormat(TZLKSavePixelFormat format);

 private:
  void LoadFromSource();

  std::unique_ptr<plat::TBitmap> bitmap_;
  TZLKSavePixelFormat pixel_format_ = spfDefault;
  bool is_loading_source_ = false;
};

// Lines of text, stored with CR LF after each line.
class TZLKStringListItem : public TZLKListItem {
 public:
  explicit TZLKStringListItem(plat::TComponent* owner);
  ~TZLKStringListItem() override;
  TZLKListItemClassType Kind() const override { return icStringList; }
  void FreeData() override;
  bool GetEmpty() const override;
  void ToRecord(TZLKListRecord& record) const override;
  void FromRecord(const TZLKListRecord& record) override;

  plat::TStringList* Items() const { return items_.get(); }
  void SetItems(const plat::TStrings* items);

 private:
  std::unique_ptr<plat::TStringList> items_;
};

// Any file's bytes and its name (without folder).
class TZLKGenericListItem : public TZLKListItem {
 public:
  explicit TZLKGenericListItem(plat::TComponent* owner);
  TZLKListItemClassType Kind() const override { return icGeneric; }
  void FreeData() override;
  bool GetEmpty() const override;
  void ToRecord(TZLKListRecord& record) const override;
  void FromRecord(const TZLKListRecord& record) override;

  const std::vector<uint8_t>& Data() const { return data_; }
  void SetData(std::vector<uint8_t> data);
  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& file_name);
  // The file's bytes and bare name; writes the bytes to a file (replaced
  // atomically).
  void LoadFromFile(const std::string& path);
  void SaveToFile(const std::string& path) const;

 private:
  std::vector<uint8_t> data_;
  std::string file_name_;
};

// A wave sound.
class TZLKWaveListItem : public TZLKListItem {
 public:
  explicit TZLKWaveListItem(plat::TComponent* owner);
  ~TZLKWaveListItem() override;
  TZLKListItemClassType Kind() const override { return icWave; }
  void FreeData() override;
  bool GetEmpty() const override;
  void ToRecord(TZLKListRecord& record) const override;
  void FromRecord(const TZLKListRecord& record) override;

  TZLKWave* Wave() const { return wave_.get(); }
  void SetWave(const TZLKWave* wave);

 private:
  std::unique_ptr<TZLKWave> wave_;
};

}  // namespace zlk

#endif  // ZLK_LIST_ITEMS_H_
