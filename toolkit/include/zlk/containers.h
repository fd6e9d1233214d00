// The toolkit's containers: ordered lists of owned items of one kind, kept
// in list files or streams, telling registered clients of their changes;
// and for the image kinds one drawing interface (a list index chooses the
// item or entry, an image index the image in it).
#ifndef ZLK_CONTAINERS_H_
#define ZLK_CONTAINERS_H_

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "plat/forms/streams.h"
#include "zlk/change_link.h"
#include "zlk/list_file.h"
#include "zlk/list_items.h"
#include "zlk/paths.h"

namespace zlk {

class TZLKImageListItem;

// Where a bitmap item's bitmap comes from while it is empty.
enum class TZLKContainerSource { sdComponent, sdFile, sdAppResource, sdLibResource, sdPath };
using enum TZLKContainerSource;

// OnUpdate: the item that changed.
using TZLKItemEvent = std::function<void(plat::TObject* sender, TZLKListItem* item)>;

class TZLKCustomContainer : public TZLKBaseContainer {
 public:
  // Frees the items.
  ~TZLKCustomContainer() override;

  TZLKListItemClassType ListType() const { return list_type_; }
  virtual int GetCount() const { return static_cast<int>(items_.size()); }
  virtual bool GetEmpty() const { return items_.empty(); }
  // EListError for an index outside the list.
  virtual TZLKListItem* GetItem(int index) const;

  // Appends `item` (taking it over from its owner), or a new item of the
  // container's kind for null; answers its index.
  int Add(TZLKListItem* item = nullptr);
  // At `index` (the count appends); EListError outside 0..count.
  void Insert(int index, TZLKListItem* item = nullptr);
  // Frees the item; EListError outside the list.
  void Delete(int index);
  void Clear();
  // EListError for an index outside the list; equal indices change nothing.
  void Move(int from, int to);
  int IndexOf(const TZLKListItem* item) const;
  // The first item whose component name is `name` exactly; null when none.
  TZLKListItem* GetItemByName(const std::string& name) const;
  // A new item per item of the other container, each a copy of it.
  void AddList(const TZLKCustomContainer& other);
  // Another container of the same class: its items and defaults, with one
  // notification.
  void Assign(const plat::TPersistent* source) override;

  TZLKContainerSource Source() const { return source_; }
  // A new source drops every item's payload (unless loading).
  void SetSource(TZLKContainerSource source);
  const std::string& FileName() const { return file_name_; }
  void SetFileName(const std::string& file_name);
  TZLKPathPrefix Prefix() const { return prefix_; }
  void SetPrefix(TZLKPathPrefix prefix);
  bool DefaultCompressed() const { return is_default_compressed_; }
  void SetDefaultCompressed(bool compressed) { is_default_compressed_ = compressed; }
  TZLKItemEvent OnUpdate;

  // The list file: the container's magic and its indexed data. Loading is
  // all or nothing: the file is read into new items, which replace the old
  // ones only when every record was read; a file of another kind raises
  // "<cannot open file text>: <class name>" and changes nothing. Saving
  // replaces the file atomically.
  void SaveToFile(const std::string& file_name) const;
  void LoadFromFile(const std::string& file_name);
  // The stream form (Count and the records), all or nothing on loading.
  void SaveToStream(plat::TStream& stream) const;
  void LoadFromStream(plat::TStream& stream);
  // The indexed data after the magic.
  void WriteData(plat::TStream& stream) const;
  void ReadData(plat::TStream& stream);

  std::vector<TZLKListRecord> Records() const;

  // Called by an item whose value changed.
  void ItemChanged(TZLKListItem* item);

 protected:
  TZLKCustomContainer(plat::TComponent* owner, TZLKListItemClassType list_type);
  // A new item of the container's kind (its ListClass), owned by `owner`.
  virtual TZLKListItem* CreateItem(plat::TComponent* owner) const = 0;
  // The defaults Assign copies besides the items.
  virtual void AssignDefaults(const TZLKCustomContainer& other);
  void CheckIndex(int index) const;
  // The items made anew from the records that `read` hands to its sink, each
  // made as its record arrives (all or nothing), one notification.
  void LoadItems(const std::function<void(const TZLKRecordSink&)>& read);

 private:
  friend class TZLKListItem;
  void Adopt(TZLKListItem* item, int index);
  void Forget(TZLKListItem* item);

  std::vector<TZLKListItem*> items_;
  TZLKListItemClassType list_type_;
  TZLKContainerSource source_ = sdComponent;
  std::string file_name_;
  TZLKPathPrefix prefix_ = ppProgram;
  bool is_default_compressed_ = false;
};

// The drawing interface of the image containers. Operations a class does
// not provide raise EAbstractError.
class TZLKCustomImageList : public TZLKCustomContainer {
 public:
  // The current list index; EInvalidGraphicOperation with the list index
  // text outside 0..count - 1.
  int Index() const { return index_; }
  void SetIndex(int index);
  TZLKSavePixelFormat DefaultPixelFormat() const { return default_pixel_format_; }
  void SetDefaultPixelFormat(TZLKSavePixelFormat format) { default_pixel_format_ = format; }

  virtual plat::TCanvas* BmpCanvas(int list);
  virtual plat::RECT ItemRect(int list, int image);
  // 0 the width, 1 the height.
  virtual int Dimensions(int list, int which);
  virtual int ItemCount(int list);
  virtual bool IsValidItem(int list, int image);
  virtual void GetBitmapItem(int list, int image, plat::TBitmap* bitmap);
  virtual bool Masked(int list);
  virtual plat::HPALETTE Palette(int list);
  virtual plat::TColor TransparentColor(int list, int image);
  virtual plat::TColor GetColorAtPoint(plat::POINT point, int list, int image);
  virtual void Draw(plat::TCanvas* canvas, int x, int y, int list, int image);
  virtual void DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list, int image,
                       uint16_t flags);
  virtual void ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int image, plat::TColor color,
                        uint16_t flags);

 protected:
  using TZLKCustomContainer::TZLKCustomContainer;
  void AssignDefaults(const TZLKCustomContainer& other) override;
  virtual int ListCount() const { return GetCount(); }

 private:
  int index_ = 0;
  TZLKSavePixelFormat default_pixel_format_ = spfDefault;
};

// Bitmap items: one image per item (the image index is ignored).
class TZLKBitmapList : public TZLKCustomImageList {
 public:
  explicit TZLKBitmapList(plat::TComponent* owner);
  TZLKBitmapListItem* Bitmaps(int index) const;

  plat::TCanvas* BmpCanvas(int list) override;
  plat::RECT ItemRect(int list, int image) override;
  int Dimensions(int list, int which) override;
  int ItemCount(int list) override;
  bool IsValidItem(int list, int image) override;
  void GetBitmapItem(int list, int image, plat::TBitmap* bitmap) override;
  bool Masked(int list) override { return false; }
  plat::HPALETTE Palette(int list) override;
  // White for a list index outside the list.
  plat::TColor TransparentColor(int list, int image) override;
  plat::TColor GetColorAtPoint(plat::POINT point, int list, int image) override;
  void Draw(plat::TCanvas* canvas, int x, int y, int list, int image) override;
  void DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list, int image,
               uint16_t flags) override;
  void ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int image, plat::TColor color,
                uint16_t flags) override;

 protected:
  TZLKListItem* CreateItem(plat::TComponent* owner) const override;

 private:
  // The item's bitmap when the index is in the list and it is not empty.
  plat::TBitmap* ValidBitmap(int list);
};

// Image-list items: everything goes to the item.
class TZLKImageList : public TZLKCustomImageList {
 public:
  explicit TZLKImageList(plat::TComponent* owner);
  TZLKImageListItem* ImageLists(int index) const;

  plat::TCanvas* BmpCanvas(int list) override;
  plat::RECT ItemRect(int list, int image) override;
  int Dimensions(int list, int which) override;
  int ItemCount(int list) override;
  bool IsValidItem(int list, int image) override;
  void GetBitmapItem(int list, int image, plat::TBitmap* bitmap) override;
  bool Masked(int list) override;
  plat::HPALETTE Palette(int list) override;
  plat::TColor TransparentColor(int list, int image) override;
  plat::TColor GetColorAtPoint(plat::POINT point, int list, int image) override;
  void Draw(plat::TCanvas* canvas, int x, int y, int list, int image) override;
  void DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list, int image,
               uint16_t flags) override;
  void ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int image, plat::TColor color,
                uint16_t flags) override;

 protected:
  TZLKListItem* CreateItem(plat::TComponent* owner) const override;
};

class TZLKStringList : public TZLKCustomContainer {
 public:
  explicit TZLKStringList(plat::TComponent* owner);
  TZLKStringListItem* Strings(int index) const;

 protected:
  TZLKListItem* CreateItem(plat::TComponent* owner) const override;
};

class TZLKGenericList : public TZLKCustomContainer {
 public:
  explicit TZLKGenericList(plat::TComponent* owner);
  TZLKGenericListItem* Files(int index) const;

 protected:
  TZLKListItem* CreateItem(plat::TComponent* owner) const override;
};

class TZLKWaveList : public TZLKCustomContainer {
 public:
  explicit TZLKWaveList(plat::TComponent* owner);
  TZLKWaveListItem* Waves(int index) const;

 protected:
  TZLKListItem* CreateItem(plat::TComponent* owner) const override;
};

// A bitmap list or a graphic list: one image per list index.
bool ZLKIsSingleItemImageList(const TZLKCustomImageList* list);
// An image-list connector: each list index a standard image list.
bool ZLKIsCollectionImageList(const TZLKCustomImageList* list);

}  // namespace zlk

#endif  // ZLK_CONTAINERS_H_
