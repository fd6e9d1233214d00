// Glyph lists with reusable slots, the cache of lists by cell size, and
// glyphs that make one image per button state into them.
#include "zlk/glyph.h"

#include <algorithm>

#include "plat/gdi.h"
#include "zlk/bitmap_drawing.h"

namespace zlk {

// Holds the shared glyph-list cache. Cache() creates it on first use, and ~TZLKGlyph deletes it
// once it holds no lists; List() and Init() accept it being null.
TZLKGlyphCache* ZLKGlyphCache = nullptr;

namespace {

TZLKGlyphCache& Cache() {
  if (ZLKGlyphCache == nullptr) ZLKGlyphCache = new TZLKGlyphCache();
  return *ZLKGlyphCache;
}

}  // namespace

// TZLKGlyphList.

TZLKGlyphList::TZLKGlyphList(int width, int height) : TZLKImageListItem(nullptr) {
  SetWidth(width);
  SetHeight(height);
  // Masked, so AddMasked stores a mask made from the transparent colour with each image.
  SetMasked(true);
}

// Reuses the lowest slot whose flag is 0. When there is none, it appends a blank image and a new
// flag. Example: flags {1,0,1} give index 1. The appended index must equal the old flag count, or
// used_[index] falls outside the flags.
int TZLKGlyphList::AllocateIndex() {
  const auto free_slot = std::find(used_.begin(), used_.end(), uint8_t{0});
  int index = static_cast<int>(free_slot - used_.begin());
  if (free_slot == used_.end()) {
    index = TZLKImageListItem::Add(nullptr, nullptr);
    used_.push_back(0);
  }
  used_[static_cast<size_t>(index)] = 1;
  return index;
}

int TZLKGlyphList::Add(plat::TBitmap* image, plat::TBitmap* mask) {
  const int index = AllocateIndex();
  Replace(index, image, mask);
  // used_count_ counts live slots; FreeList drops a list only when it reaches 0.
  ++used_count_;
  return index;
}

int TZLKGlyphList::AddMasked(plat::TBitmap* image, plat::TColor transparent) {
  const int index = AllocateIndex();
  ReplaceMasked(index, image, transparent);
  ++used_count_;
  return index;
}

void TZLKGlyphList::Delete(int index) {
  // Out-of-range or already free indexes are ignored, so used_count_ never drops twice for one
  // slot.
  if (!IsUsed(index)) return;
  // Only the flag is cleared; the image stays until a later Add overwrites that slot.
  used_[static_cast<size_t>(index)] = 0;
  --used_count_;
}

bool TZLKGlyphList::IsUsed(int index) const {
  return index >= 0 && static_cast<size_t>(index) < used_.size() && used_[static_cast<size_t>(index)] != 0;
}

// TZLKGlyphCache.

TZLKGlyphList* TZLKGlyphCache::FindList(int width, int height) const {
  // Exact width and height match, so there is at most one list per cell size.
  for (const auto& list : lists_) {
    if (list->Width() == width && list->Height() == height) return list.get();
  }
  return nullptr;
}

TZLKGlyphList* TZLKGlyphCache::GetList(int width, int height) {
  if (TZLKGlyphList* list = FindList(width, height)) return list;
  lists_.push_back(std::make_unique<TZLKGlyphList>(width, height));
  return lists_.back().get();
}

void TZLKGlyphCache::FreeList(TZLKGlyphList* list) {
  // Null lists and lists with live slots are kept. Erasing the unique_ptr destroys the list.
  if (list == nullptr || list->UsedCount() != 0) return;
  const auto it = std::find_if(lists_.begin(), lists_.end(), [list](const auto& held) { return held.get() == list; });
  if (it != lists_.end()) lists_.erase(it);
}

// TZLKGlyph.

TZLKGlyph::TZLKGlyph() : bitmap_(std::make_unique<plat::TBitmap>()) {
  // -1 marks an image index with no image made yet.
  indexes_.fill(-1);
  // Any change to bitmap_, including SetSize and Assign, runs GlyphChanged.
  bitmap_->OnChange = [this](plat::TObject*) { GlyphChanged(); };
}

TZLKGlyph::~TZLKGlyph() {
  bitmap_->OnChange = nullptr;
  Init();
  // The last glyph to go also frees the cache, once every list has been freed.
  if (ZLKGlyphCache != nullptr && ZLKGlyphCache->Empty()) {
    delete ZLKGlyphCache;
    ZLKGlyphCache = nullptr;
  }
}

void TZLKGlyph::SetGlyph(const plat::TBitmap* bitmap) {
  if (bitmap == nullptr) {
    // Clearing to 0 x 0 fires GlyphChanged; the empty bitmap then makes GetButtonGlyph give -1.
    bitmap_->SetSize(0, 0);
    return;
  }
  bitmap_->Assign(bitmap);
}

void TZLKGlyph::GlyphChanged() {
  Init();
  const int width = bitmap_->Width(), height = bitmap_->Height();
  if (height >= 1) {
    transparent_color_ = bitmap_->TransparentColor();
    // A 64 x 16 strip gives 4 cells. A 100 x 16 strip keeps the previous count, and more than
    // kMaxCells cells gives 1.
    if (width % height == 0) {
      const int cells = width / height;
      if (cells >= 1) num_glyphs_ = cells <= kMaxCells ? cells : 1;
    }
  }
  if (OnChange) OnChange(this);
}

void TZLKGlyph::SetNumGlyphs(int count) {
  // Counts out of range, or equal to the current one, change nothing; any other count drops the
  // images already made.
  if (count < 1 || count > kMaxCells || count == num_glyphs_) return;
  Init();
  num_glyphs_ = count;
}

void TZLKGlyph::SetStyle(TZLKGlyphStyle style) {
  if (style == style_) return;
  Init();
  style_ = style;
}

// A bitmap narrower than the cell count counts as one cell. Example: width 3 with 4 glyphs gives
// 1.
int TZLKGlyph::Cells() const { return bitmap_->Width() / num_glyphs_ >= 1 ? num_glyphs_ : 1; }

TZLKGlyphList* TZLKGlyph::List() const {
  // made_width_ is 0 from Init until MakeImage records a size.
  if (ZLKGlyphCache == nullptr || made_width_ == 0) return nullptr;
  return ZLKGlyphCache->FindList(made_width_, made_height_);
}

// List() is found through the made size, so the images are deleted and the list freed before that
// size is zeroed.
void TZLKGlyph::Init() {
  TZLKGlyphList* list = List();
  for (int& index : indexes_) {
    if (index >= 0 && list != nullptr) list->Delete(index);
    index = -1;
  }
  if (ZLKGlyphCache != nullptr) ZLKGlyphCache->FreeList(list);
  made_width_ = made_height_ = 0;
}

int TZLKGlyph::ImageIndexOf(TZLKButtonState state) const {
  // Disabled states always use image 1, whatever the cell count.
  if (state == bsDisabledUp || state == bsDisabledDown) return 1;
  const int value = static_cast<int>(state);
  if (value < Cells()) return value;
  // Only explorer style maps states past the cells to 4 or 2; other styles fall back to 0.
  if (style_ == gsExplorer) return state == bsDropDownOpen ? 4 : 2;
  return 0;
}

int TZLKGlyph::MakeImage(int index) {
  const int width = CellWidth(), height = bitmap_->Height();
  TZLKGlyphList* list = Cache().GetList(width, height);
  // Recording the size lets List() and Init() find this list later.
  made_width_ = width;
  made_height_ = height;
  // Its own cell, unless the explorer's up image (made grey) or a state
  // past the cells (made from cell 0).
  const bool is_own_cell = index < Cells() && !(style_ == gsExplorer && index == 0);
  const int cell = is_own_cell ? index : 0;
  plat::TBitmap image;
  image.SetSize(width, height);
  plat::BitBlt(image.Canvas()->Handle(), 0, 0, width, height, bitmap_->Canvas()->Handle(), cell * width, 0,
               plat::SRCCOPY);
  if (is_own_cell) return list->AddMasked(&image, transparent_color_);
  // Made from cell 0: grey for the explorer's up image, embossed when
  // disabled, cell 0 as it is otherwise.
  plat::TBitmap made;
  if (index == 0) {
    ZLKBmpCreateGrayscale(&made, &image);
  } else if (index == 1) {
    ZLKBmpDrawDisabledState(&made, &image, 0, 0);
  } else {
    made.Assign(&image);
  }
  return list->AddMasked(&made, transparent_color_);
}

int TZLKGlyph::GetButtonGlyph(TZLKButtonState state) {
  if (bitmap_->Empty()) return -1;
  const int index = ImageIndexOf(state);
  int& slot = indexes_[static_cast<size_t>(index)];
  // Made once per image index and kept until Init drops it.
  if (slot < 0) slot = MakeImage(index);
  return slot;
}

void TZLKGlyph::GetStateBitmap(TZLKButtonState state, plat::TBitmap* bitmap) {
  if (bitmap == nullptr) return;
  const int index = GetButtonGlyph(state);
  if (index < 0) return;
  List()->GetBitmap(index, bitmap);
}

TZLKGlyphTextRects TZLKGlyph::DrawButtonGlyphAndText(plat::TCanvas* canvas, const std::string& text,
                                                     TZLK3DCaption* caption, const plat::RECT& rect,
                                                     TZLKButtonState state, const TZLKGlyphTextLayout& layout,
                                                     TZLKDrawTextStyle style) {
  const int index = GetButtonGlyph(state);
  // With no glyph, the text is still drawn, with a null image and mask.
  if (index < 0) {
    return ZLKDrawTextAndGlyph(canvas, text, caption, rect, nullptr, nullptr, layout, 0, style);
  }
  plat::TBitmap image, mask;
  List()->GetBitmap(index, &image);
  List()->GetMaskBitmap(index, &mask);
  image.SetTransparentColor(transparent_color_);
  return ZLKDrawTextAndGlyph(canvas, text, caption, rect, &image, &mask, layout, 0, style);
}

}  // namespace zlk
