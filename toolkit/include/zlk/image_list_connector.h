// Image containers over other pictures: the connector draws from standard
// class-library image lists (one per entry), the graphic list from
// pictures (one image per entry). A change of a list or picture is the
// container's change.
#ifndef ZLK_IMAGE_LIST_CONNECTOR_H_
#define ZLK_IMAGE_LIST_CONNECTOR_H_

#include <memory>
#include <string>

#include "plat/forms/collection.h"
#include "plat/forms/imglist.h"
#include "plat/forms/picture.h"
#include "zlk/containers.h"

namespace zlk {

class TZLKImageListConnector;
class TZLKGraphicList;

// An entry of the connector: a standard image list, watched through the
// class library's change link (so a freed list is no longer referred to).
class TZLKBorImageListItem : public plat::TCollectionItem {
 public:
  explicit TZLKBorImageListItem(plat::TCollection* collection);
  ~TZLKBorImageListItem() override;
  void Assign(const plat::TPersistent* source) override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  plat::TCustomImageList* ImageList() const { return link_.Sender(); }
  void SetImageList(plat::TCustomImageList* list);

 private:
  std::string name_;
  plat::TChangeLink link_;
};

class TZLKBorImageListItems : public plat::TCollection {
 public:
  explicit TZLKBorImageListItems(TZLKImageListConnector* owner);
  TZLKBorImageListItem* Items(int index) const { return static_cast<TZLKBorImageListItem*>(TCollection::Items(index)); }

 protected:
  void Update(plat::TCollectionItem* item) override;

 private:
  TZLKImageListConnector* connector_;
};

class TZLKImageListConnector : public TZLKCustomImageList {
 public:
  explicit TZLKImageListConnector(plat::TComponent* owner);
  ~TZLKImageListConnector() override;

  TZLKBorImageListItems* ImageLists() const { return lists_.get(); }
  int GetCount() const override { return lists_->Count(); }
  bool GetEmpty() const override { return lists_->Count() == 0; }

  plat::TCanvas* BmpCanvas(int list) override;
  plat::RECT ItemRect(int list, int image) override;
  int Dimensions(int list, int which) override;
  int ItemCount(int list) override;
  bool IsValidItem(int list, int image) override;
  void GetBitmapItem(int list, int image, plat::TBitmap* bitmap) override;
  bool Masked(int list) override;
  plat::HPALETTE Palette(int list) override { return nullptr; }
  plat::TColor TransparentColor(int list, int image) override;
  plat::TColor GetColorAtPoint(plat::POINT point, int list, int image) override;
  void Draw(plat::TCanvas* canvas, int x, int y, int list, int image) override;
  void DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int list, int image,
               uint16_t flags) override;
  void ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int list, int image, plat::TColor color,
                uint16_t flags) override;

 protected:
  // The connector's entries are no list items: Add and Insert refuse.
  TZLKListItem* CreateItem(plat::TComponent* owner) const override;

 private:
  // The standard list of an entry, or null for a bad index or a freed list.
  plat::TCustomImageList* ListAt(int list) const;
  // Image `image` of entry `list` into the scratch bitmap; null when invalid.
  plat::TBitmap* Fetch(int list, int image);

  std::unique_ptr<TZLKBorImageListItems> lists_;
  std::unique_ptr<plat::TBitmap> scratch_;
};

// An entry of the graphic list: a picture of its own.
class TZLKGraphicListItem : public plat::TCollectionItem {
 public:
  explicit TZLKGraphicListItem(plat::TCollection* collection);
  ~TZLKGraphicListItem() override;
  void Assign(const plat::TPersistent* source) override;

  const std::string& Name() const { return name_; }
  void SetName(const std::string& name);
  plat::TPicture* Picture() const { return picture_.get(); }
  // The picture as a bitmap: itself when it is one, otherwise drawn onto a
  // white bitmap of its size (remade after each change); null when empty.
  plat::TBitmap* AsBitmap();

 private:
  std::string name_;
  std::unique_ptr<plat::TPicture> picture_;
  std::unique_ptr<plat::TBitmap> drawn_;
  bool is_drawn_valid_ = false;
};

class TZLKGraphicListItems : public plat::TCollection {
 public:
  explicit TZLKGraphicListItems(TZLKGraphicList* owner);
  TZLKGraphicListItem* Items(int index) const { return static_cast<TZLKGraphicListItem*>(TCollection::Items(index)); }

 protected:
  void Update(plat::TCollectionItem* item) override;

 private:
  TZLKGraphicList* list_;
};

class TZLKGraphicList : public TZLKCustomImageList {
 public:
  explicit TZLKGraphicList(plat::TComponent* owner);
  ~TZLKGraphicList() override;

  TZLKGraphicListItems* Graphics() const { return graphics_.get(); }
  int GetCount() const override { return graphics_->Count(); }
  bool GetEmpty() const override { return graphics_->Count() == 0; }

  plat::TCanvas* BmpCanvas(int list) override;
  plat::RECT ItemRect(int list, int image) override;
  int Dimensions(int list, int which) override;
  int ItemCount(int list) override;
  bool IsValidItem(int list, int image) override;
  void GetBitmapItem(int list, int image, plat::TBitmap* bitmap) override;
  bool Masked(int list) override { return false; }
  plat::HPALETTE Palette(int list) override;
  // kZLKNoColor for an invalid entry.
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
  plat::TBitmap* BitmapAt(int list) const;

  std::unique_ptr<TZLKGraphicListItems> graphics_;
};

}  // namespace zlk

#endif  // ZLK_IMAGE_LIST_CONNECTOR_H_
