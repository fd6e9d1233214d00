// The image-list item's storage: cells side by side in an image strip and a
// device-monochrome mask strip, grown by AllocBy cells up to 32768 pixels,
// and the operations that add, move and remove cells.
#include "zlk/image_list_item.h"

#include <algorithm>

#include "common/gdi_scope.h"
#include "common/texts.h"
#include "containers/item_bytes.h"
#include "plat/forms/exceptions.h"
#include "plat/gdi.h"
#include "zlk/bitmap_drawing.h"
#include "zlk/stream_utils.h"

namespace zlk {
namespace {

constexpr uint32_t kInfoX = 0xFFFF;
constexpr plat::TColor kAutoTransparentFlag = 0x02000000;

[[noreturn]] void RaiseInvalidSize() { plat::RaiseRes<plat::EInvalidGraphicOperation>(plat::SInvalidImageSize); }
[[noreturn]] void RaiseTooMany() { plat::RaiseRes<plat::EInvalidGraphicOperation>(plat::STooManyImages); }

// The widest strip of cells `width` wide.
int MaxStripFor(int width) { return kZLKMaxStripWidth / width * width; }

// A growth step of at least one cell and at most the cells any strip can
// hold (32768 of one pixel); a larger step from a file would only overflow.
int ClampAllocBy(int alloc_by) { return std::clamp(alloc_by, 1, kZLKMaxStripWidth); }

// A device-monochrome bitmap of the new size holding what fits of the old
// one; new pixels are 0 (black: opaque).
void ResizeMono(plat::TBitmap& mono, int width, int height) {
  auto next = ZLKNewMonoBitmap(width, height);
  if (!mono.Empty() && !next->Empty()) {
    plat::BitBlt(next->Canvas()->Handle(), 0, 0, std::min(width, mono.Width()), std::min(height, mono.Height()),
                 mono.Canvas()->Handle(), 0, 0, plat::SRCCOPY);
  }
  mono.SetHandle(next->ReleaseHandle());
}

// Copies `source` into a device-monochrome target: white (1) stays white,
// anything else becomes black.
void CopyToMono(plat::HDC target, int x, int width, int height, plat::TBitmap& source) {
  plat::HDC from = source.Canvas()->Handle();
  const plat::COLORREF old_back = plat::SetBkColor(from, 0xFFFFFF);
  plat::BitBlt(target, x, 0, width, height, from, 0, 0, plat::SRCCOPY);
  plat::SetBkColor(from, old_back);
}

}  // namespace

TZLKImageListItem::TZLKImageListItem(plat::TComponent* owner)
    : TZLKListItem(owner), image_(std::make_unique<plat::TBitmap>()), mask_(std::make_unique<plat::TBitmap>()) {}

TZLKImageListItem::~TZLKImageListItem() = default;

void TZLKImageListItem::Changed() { Change(); }

void TZLKImageListItem::FreeData() { Clear(); }

void TZLKImageListItem::CheckIndex(int index) const {
  if (index < 0 || index >= Count()) plat::RaiseRes<plat::EInvalidGraphicOperation>(plat::SListIndexError, {index});
}

bool TZLKImageListItem::Fits(const plat::TBitmap* bitmap) const {
  return bitmap != nullptr && bitmap->Height() == height_ && bitmap->Width() >= width_ && bitmap->Width() % width_ == 0;
}

void TZLKImageListItem::CheckSize(const plat::TBitmap* bitmap) const {
  if (bitmap != nullptr && !Fits(bitmap)) RaiseInvalidSize();
}

void TZLKImageListItem::GrowStrips(int width) {
  const int capacity = image_->Width();
  if (capacity >= width && image_->Height() == height_) return;
  // In 64 bits: AllocBy cells of Width pixels may pass what an int holds
  // before they are held to the strip's limit.
  const int64_t grown = std::min<int64_t>(capacity + int64_t{alloc_by_} * width_, MaxStripFor(width_));
  const int next = static_cast<int>(std::max<int64_t>(grown, width));
  image_->SetSize(next, height_);
  if (is_masked_) ResizeMono(*mask_, next, height_);
}

int TZLKImageListItem::ReserveCell() {
  // Growth stops at the last whole cell within 32768 pixels; only a cell
  // that does not fit there is refused.
  const int x = Used();
  if (x + width_ > kZLKMaxStripWidth) RaiseTooMany();
  GrowStrips(x + width_);
  info_.push_back(static_cast<uint32_t>(x) | (is_masked_ ? kInfoMasked : 0));
  return Count() - 1;
}

void TZLKImageListItem::CopyCells(int from_x, int to_x, int width) {
  if (width <= 0) return;
  plat::HDC image = image_->Canvas()->Handle();
  plat::BitBlt(image, to_x, 0, width, height_, image, from_x, 0, plat::SRCCOPY);
  if (is_masked_) {
    plat::HDC mask = mask_->Canvas()->Handle();
    plat::BitBlt(mask, to_x, 0, width, height_, mask, from_x, 0, plat::SRCCOPY);
  }
}

void TZLKImageListItem::Store(int index, plat::TBitmap* image, plat::TBitmap* mask) {
  const int x = index * width_;
  plat::HDC strip = image_->Canvas()->Handle();
  if (image != nullptr) {
    plat::BitBlt(strip, x, 0, width_, height_, image->Canvas()->Handle(), 0, 0, plat::SRCCOPY);
  } else {
    plat::PatBlt(strip, x, 0, width_, height_, plat::WHITENESS);
  }
  if (!is_masked_) return;
  plat::HDC mask_strip = mask_->Canvas()->Handle();
  if (mask != nullptr) {
    CopyToMono(mask_strip, x, width_, height_, *mask);
  } else {
    plat::PatBlt(mask_strip, x, 0, width_, height_, plat::BLACKNESS);  // fully opaque
  }
}

void TZLKImageListItem::MakeMasked(plat::TBitmap* image, plat::TColor transparent, plat::TBitmap& masked,
                                   plat::TBitmap& mask) const {
  ZLKBmpCreateMasks(image, &mask, &masked, transparent);
}

void TZLKImageListItem::SetWidth(int width) {
  if (width <= 0 || width == width_) return;
  width_ = width;
  Clear();
}

void TZLKImageListItem::SetHeight(int height) {
  if (height <= 0 || height == height_) return;
  height_ = height;
  Clear();
}

void TZLKImageListItem::SetAllocBy(int alloc_by) {
  alloc_by = ClampAllocBy(alloc_by);
  if (alloc_by == alloc_by_) return;
  alloc_by_ = alloc_by;
  Changed();
}

void TZLKImageListItem::SetMasked(bool masked) {
  if (masked == is_masked_) return;
  is_masked_ = masked;
  if (masked) {
    ZLKMakeMonoBitmap(*mask_, image_->Width(), image_->Empty() ? 0 : height_);
  } else {
    mask_->SetHandle(nullptr);
  }
  for (size_t i = 0; i < info_.size(); ++i) {
    info_[i] = static_cast<uint32_t>(i * static_cast<size_t>(width_)) | (masked ? kInfoMasked : 0);
  }
  Changed();
}

void TZLKImageListItem::SetBlendColor(plat::TColor color) {
  if (color == blend_color_) return;
  blend_color_ = color;
  Changed();
}

void TZLKImageListItem::SetBKColor(plat::TColor color) {
  if (color == bk_color_) return;
  bk_color_ = color;
  Changed();
}

void TZLKImageListItem::SetDrawingStyle(TZLKDrawingStyle style) {
  if (style == drawing_style_) return;
  drawing_style_ = style;
  Changed();
}

void TZLKImageListItem::SetImageType(TZLKImageType type) {
  if (type == image_type_) return;
  image_type_ = type;
  Changed();
}

void TZLKImageListItem::SetPixelFormat(TZLKSavePixelFormat format) {
  if (format == pixel_format_) return;
  pixel_format_ = format;
  Changed();
}

int TZLKImageListItem::Add(plat::TBitmap* image, plat::TBitmap* mask) {
  if ((image != nullptr && !Fits(image)) || (mask != nullptr && !Fits(mask))) return -1;
  const int index = ReserveCell();
  Store(index, image, mask);
  Changed();
  return index;
}

int TZLKImageListItem::AddMasked(plat::TBitmap* image, plat::TColor transparent) {
  if (image == nullptr || !Fits(image)) return -1;
  if (!is_masked_) return Add(image, nullptr);
  plat::TBitmap masked, mask;
  MakeMasked(image, transparent, masked, mask);
  return Add(&masked, &mask);
}

void TZLKImageListItem::AddImages(const TZLKImageListItem& other) {
  if (other.width_ != width_ || other.height_ != height_) RaiseInvalidSize();
  if (other.Count() == 0) return;
  if (int64_t{other.Used()} + Used() > kZLKMaxStripWidth) RaiseTooMany();
  const int x = Used();
  GrowStrips(x + other.Used());
  plat::BitBlt(image_->Canvas()->Handle(), x, 0, other.Used(), height_, other.image_->Canvas()->Handle(), 0, 0,
               plat::SRCCOPY);
  if (is_masked_) {
    plat::HDC mask = mask_->Canvas()->Handle();
    if (other.is_masked_) {
      plat::BitBlt(mask, x, 0, other.Used(), height_, other.mask_->Canvas()->Handle(), 0, 0, plat::SRCCOPY);
    } else {
      plat::PatBlt(mask, x, 0, other.Used(), height_, plat::BLACKNESS);
    }
  }
  for (int i = 0; i < other.Count(); ++i) {
    info_.push_back(static_cast<uint32_t>(x + i * width_) | (is_masked_ ? kInfoMasked : 0));
  }
  Changed();
}

void TZLKImageListItem::InsertImages(int index, const TZLKImageListItem& other) {
  if (other.width_ != width_ || other.height_ != height_) RaiseInvalidSize();
  if (int64_t{other.Used()} + Used() > kZLKMaxStripWidth) RaiseTooMany();
  BeginUpdate();
  try {
    for (int i = 0; i < other.Count(); ++i) {
      plat::TBitmap cell, mask;
      other.GetBitmap(i, &cell);
      if (other.is_masked_) other.GetMaskBitmap(i, &mask);
      Insert(index + i, &cell, other.is_masked_ ? &mask : nullptr);
    }
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

void TZLKImageListItem::Insert(int index, plat::TBitmap* image, plat::TBitmap* mask) {
  if (index < 0) CheckIndex(index);
  CheckSize(image);
  CheckSize(mask);
  if (index >= Count()) {
    Add(image, mask);
    return;
  }
  const int old_used = Used();
  ReserveCell();
  CopyCells(index * width_, (index + 1) * width_, old_used - index * width_);
  const uint32_t entry = info_.back();
  info_.pop_back();
  info_.insert(info_.begin() + index, entry);
  for (size_t j = static_cast<size_t>(index); j < info_.size(); ++j) {
    info_[j] = static_cast<uint32_t>(j * static_cast<size_t>(width_)) | (info_[j] & kInfoMasked);
  }
  Store(index, image, mask);
  Changed();
}

void TZLKImageListItem::InsertMasked(int index, plat::TBitmap* image, plat::TColor transparent) {
  CheckSize(image);
  if (!is_masked_ || image == nullptr) {
    Insert(index, image, nullptr);
    return;
  }
  plat::TBitmap masked, mask;
  MakeMasked(image, transparent, masked, mask);
  Insert(index, &masked, &mask);
}

void TZLKImageListItem::Replace(int index, plat::TBitmap* image, plat::TBitmap* mask) {
  CheckIndex(index);
  CheckSize(image);
  CheckSize(mask);
  Store(index, image, mask);
  Changed();
}

void TZLKImageListItem::ReplaceMasked(int index, plat::TBitmap* image, plat::TColor transparent) {
  CheckIndex(index);
  CheckSize(image);
  if (!is_masked_ || image == nullptr) {
    Replace(index, image, nullptr);
    return;
  }
  plat::TBitmap masked, mask;
  MakeMasked(image, transparent, masked, mask);
  Replace(index, &masked, &mask);
}

void TZLKImageListItem::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  const int x = index * width_;
  CopyCells(x + width_, x, Used() - x - width_);
  info_.erase(info_.begin() + index);
  for (size_t j = static_cast<size_t>(index); j < info_.size(); ++j) {
    info_[j] = ((info_[j] & kInfoX) - static_cast<uint32_t>(width_)) | (info_[j] & kInfoMasked);
  }
  Changed();
}

void TZLKImageListItem::Move(int from, int to) {
  CheckIndex(from);
  CheckIndex(to);
  if (from == to) return;
  plat::TBitmap cell, mask;
  GetBitmap(from, &cell);
  if (is_masked_) GetMaskBitmap(from, &mask);
  BeginUpdate();
  try {
    Delete(from);
    Insert(to, &cell, is_masked_ ? &mask : nullptr);
  } catch (...) {
    EndUpdate(true);
    throw;
  }
  EndUpdate(true);
}

void TZLKImageListItem::Clear() {
  info_.clear();
  image_->SetSize(0, 0);
  if (is_masked_) mask_->SetHandle(nullptr);
  Changed();
}

void TZLKImageListItem::GetBitmap(int index, plat::TBitmap* bitmap) const {
  CheckIndex(index);
  if (bitmap == nullptr) return;
  if (bitmap->Monochrome()) bitmap->SetPixelFormat(plat::pfDevice);
  bitmap->SetSize(width_, height_);
  plat::BitBlt(bitmap->Canvas()->Handle(), 0, 0, width_, height_, image_->Canvas()->Handle(), index * width_, 0,
               plat::SRCCOPY);
  bitmap->SetModified(true);
}

void TZLKImageListItem::GetMaskBitmap(int index, plat::TBitmap* bitmap) const {
  CheckIndex(index);
  if (bitmap == nullptr || !is_masked_) return;
  ZLKMakeMonoBitmap(*bitmap, width_, height_);
  plat::BitBlt(bitmap->Canvas()->Handle(), 0, 0, width_, height_, mask_->Canvas()->Handle(), index * width_, 0,
               plat::SRCCOPY);
}

plat::RECT TZLKImageListItem::GetImageRect(int index) const {
  CheckIndex(index);
  return plat::RECT{index * width_, 0, (index + 1) * width_, height_};
}

plat::TColor TZLKImageListItem::TransparentColor(int index) const {
  CheckIndex(index);
  return static_cast<plat::TColor>(plat::GetPixel(image_->Canvas()->Handle(), index * width_, height_ - 1));
}

plat::TColor TZLKImageListItem::GetColorAtPoint(plat::POINT point, int index) const {
  CheckIndex(index);
  if (point.x < 0 || point.y < 0 || point.x >= width_ || point.y >= height_) return kZLKNoColor;
  return static_cast<plat::TColor>(plat::GetPixel(image_->Canvas()->Handle(), index * width_ + point.x, point.y));
}

void TZLKImageListItem::Draw(plat::TCanvas* canvas, int x, int y, int index) const {
  CheckIndex(index);
  if (canvas == nullptr) return;
  plat::HDC target = canvas->Handle();
  const int cell_x = index * width_;
  if (!is_masked_ || image_type_ == itMask) {
    plat::TBitmap* strip = image_type_ == itMask && is_masked_ ? mask_.get() : image_.get();
    ScopedDcColors colors(target, 0x000000, 0xFFFFFF);
    plat::BitBlt(target, x, y, width_, height_, strip->Canvas()->Handle(), cell_x, 0, plat::SRCCOPY);
    return;
  }
  plat::HDC image = image_->Canvas()->Handle();
  plat::HDC mask = mask_->Canvas()->Handle();
  const bool has_back = bk_color_ != kZLKNoColor;
  if (drawing_style_ == dsTransparent || (drawing_style_ == dsNormal && !has_back)) {
    ScopedDcColors colors(target, 0x000000, 0xFFFFFF);
    plat::BitBlt(target, x, y, width_, height_, mask, cell_x, 0, plat::SRCAND);
    plat::BitBlt(target, x, y, width_, height_, image, cell_x, 0, plat::SRCPAINT);
    return;
  }
  // A cell-sized picture: the background colour (or what the target shows),
  // the masked image over it, then the blend pattern.
  plat::TBitmap cell;
  cell.SetSize(width_, height_);
  plat::HDC cell_dc = cell.Canvas()->Handle();
  if (has_back) {
    ZLKFillSolid(cell_dc, plat::RECT{0, 0, width_, height_}, ZLKRgb(bk_color_));
  } else {
    plat::BitBlt(cell_dc, 0, 0, width_, height_, target, x, y, plat::SRCCOPY);
  }
  {
    ScopedDcColors colors(cell_dc, 0x000000, 0xFFFFFF);
    plat::BitBlt(cell_dc, 0, 0, width_, height_, mask, cell_x, 0, plat::SRCAND);
    plat::BitBlt(cell_dc, 0, 0, width_, height_, image, cell_x, 0, plat::SRCPAINT);
  }
  if (drawing_style_ != dsNormal && blend_color_ != kZLKNoColor) {
    const plat::COLORREF blend = ZLKRgb(blend_color_);
    for (int py = 0; py < height_; ++py) {
      for (int px = 0; px < width_; ++px) {
        const bool is_blended = drawing_style_ == dsSelected ? ((px + py) % 2 == 1) : (px % 2 == 0 || py % 2 == 0);
        if (is_blended) plat::SetPixelV(cell_dc, px, py, blend);
      }
    }
  }
  plat::BitBlt(target, x, y, width_, height_, cell_dc, 0, 0, plat::SRCCOPY);
}

void TZLKImageListItem::DrawExt(plat::TCanvas* canvas, const plat::RECT& rect, plat::RECT& drawn, int index,
                                uint16_t flags) const {
  const plat::RECT cell = GetImageRect(index);
  if (is_masked_) {
    ZLKBmpDrawExt(canvas, rect, image_->Canvas(), drawn, mask_.get(), nullptr, kZLKNoColor,
                  static_cast<uint16_t>(flags | kZLKBmpMasked), cell);
  } else {
    ZLKBmpDrawExt(canvas, rect, image_->Canvas(), drawn, nullptr, nullptr,
                  TransparentColor(index) | kAutoTransparentFlag, flags, cell);
  }
}

void TZLKImageListItem::ClipDraw(plat::TCanvas* canvas, const plat::RECT& rect, int index, plat::TColor color,
                                 uint16_t flags) const {
  const plat::RECT cell = GetImageRect(index);
  if (is_masked_) {
    ZLKBmpClipDrawExt(canvas, rect, image_->Canvas(), cell, static_cast<uint16_t>(flags | kZLKBmpMasked), 0,
                      kZLKNoColor, mask_.get());
  } else {
    const plat::TColor transparent = color != kZLKNoColor ? color : TransparentColor(index) | kAutoTransparentFlag;
    ZLKBmpClipDrawExt(canvas, rect, image_->Canvas(), cell, flags, 0, transparent, nullptr);
  }
}

void TZLKImageListItem::ConvertBmpToIML(plat::TBitmap* bitmap, int count, bool masked) {
  if (bitmap == nullptr || bitmap->Empty() || count < 1 || bitmap->Width() / count < 1) RaiseInvalidSize();
  const int width = bitmap->Width() / count;
  if (int64_t{width} * count > kZLKMaxStripWidth) RaiseTooMany();
  const int used = width * count, height = bitmap->Height();
  // The strips are built aside; the item changes only when they are whole.
  auto image = std::make_unique<plat::TBitmap>();
  auto mask = std::make_unique<plat::TBitmap>();
  if (masked) {
    ZLKBmpCreateMasks(bitmap, mask.get(), image.get(), bitmap->TransparentColor());
    ResizeMono(*mask, used, height);
  } else {
    image->Assign(bitmap);
  }
  image->SetSize(used, height);
  width_ = width;
  height_ = height;
  is_masked_ = masked;
  image_ = std::move(image);
  mask_ = std::move(mask);
  info_.clear();
  for (int i = 0; i < count; ++i) info_.push_back(static_cast<uint32_t>(i * width) | (masked ? kInfoMasked : 0));
  Changed();
}

void TZLKImageListItem::LoadFromBitmap(const std::string& file_name, int count, bool masked) {
  if (count < 1) RaiseInvalidSize();
  plat::TBitmap bitmap;
  bitmap.LoadFromFile(file_name);
  if (bitmap.Empty() || bitmap.Width() % count != 0) {
    throw plat::Exception(plat::Format("%s: %s", {plat::LoadStr(plat::SFOpenError), file_name}));
  }
  BeginUpdate();
  ConvertBmpToIML(&bitmap, count, masked);
  SetDescription(ZLKBareName(file_name));
  EndUpdate(true);
}

void TZLKImageListItem::SaveToFile(const std::string& file_name) const {
  TZLKListRecord record;
  ToRecord(record);
  plat::TFileStream stream(file_name, plat::fmCreate);
  ZLKWriteListFile(stream, icImageList, {record});
  stream.Close();
}

void TZLKImageListItem::LoadFromFile(const std::string& file_name) {
  plat::TFileStream stream(file_name, plat::fmOpenRead | plat::fmShareDenyWrite);
  if (ZLKReadListMagic(stream) != icImageList) {
    throw plat::Exception(plat::Format("%s: %s", {plat::LoadStr(plat::SFOpenError), ClassName()}));
  }
  const std::vector<int32_t> offsets = ZLKReadOffsetTable(stream);
  if (offsets.empty()) ZLKRaise<plat::EReadError>(SListIndexOutOfRange, {0, 0});
  stream.SetPosition(offsets[0]);
  FromRecord(ZLKReadListRecord(stream, icImageList));
}

void TZLKImageListItem::ToRecord(TZLKListRecord& record) const {
  TZLKListItem::ToRecord(record);
  record.pixel_format = pixel_format_;
  record.height = height_;
  record.width = width_;
  record.alloc_by = alloc_by_;
  record.masked = is_masked_;
  record.image_count = Count();
  if (Count() == 0) return;
  // Exactly the used cells, not the spare room of the strips.
  plat::TBitmap strip;
  strip.SetPixelFormat(image_->PixelFormat());
  strip.SetSize(Used(), height_);
  plat::BitBlt(strip.Canvas()->Handle(), 0, 0, Used(), height_, image_->Canvas()->Handle(), 0, 0, plat::SRCCOPY);
  record.strip = ZLKImageBytes(strip, ZLKDepthCodeOf(pixel_format_));
  if (is_masked_) {
    auto mask = ZLKNewMonoBitmap(Used(), height_);
    plat::BitBlt(mask->Canvas()->Handle(), 0, 0, Used(), height_, mask_->Canvas()->Handle(), 0, 0, plat::SRCCOPY);
    record.mask_strip = ZLKImageBytes(*mask, kZLKDepth2);
  }
}

void TZLKImageListItem::FromRecord(const TZLKListRecord& record) {
  if (record.width <= 0 || record.height <= 0 || record.image_count < 0 ||
      int64_t{record.image_count} * record.width > kZLKMaxStripWidth) {
    RaiseInvalidSize();
  }
  const int used = record.image_count * record.width;
  auto image = std::make_unique<plat::TBitmap>();
  auto mask = std::make_unique<plat::TBitmap>();
  if (record.image_count > 0) {
    image = ZLKBitmapFromBytes(record.strip);
    if (image->Width() != used || image->Height() != record.height) RaiseInvalidSize();
    if (record.masked) {
      auto loaded = ZLKBitmapFromBytes(record.mask_strip);
      if (loaded->Width() != used || loaded->Height() != record.height) RaiseInvalidSize();
      ZLKMakeMonoBitmap(*mask, used, record.height);
      CopyToMono(mask->Canvas()->Handle(), 0, used, record.height, *loaded);
    }
  }
  BeginUpdate();
  TZLKListItem::FromRecord(record);
  width_ = record.width;
  height_ = record.height;
  alloc_by_ = ClampAllocBy(record.alloc_by);
  is_masked_ = record.masked;
  pixel_format_ = record.pixel_format;
  image_ = std::move(image);
  mask_ = std::move(mask);
  info_.clear();
  for (int i = 0; i < record.image_count; ++i) {
    info_.push_back(static_cast<uint32_t>(i * record.width) | (is_masked_ ? kInfoMasked : 0));
  }
  EndUpdate(true);
}

}  // namespace zlk
