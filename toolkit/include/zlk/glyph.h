// Button glyphs: a glyph bitmap of one to five cells side by side becomes
// one image per button state, made on first request (missing ones made from
// cell 0: grey for the explorer style, embossed when disabled). The images
// live in masked glyph lists shared through one cache by every glyph of the
// same cell size; a glyph keeps only its indices and the cell size they
// were made at, and gives its slots back when its images are released.
#ifndef ZLK_GLYPH_H_
#define ZLK_GLYPH_H_

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "zlk/button_state.h"
#include "zlk/image_list_item.h"
#include "zlk/text_drawing.h"

namespace zlk {

enum class TZLKGlyphStyle { gsStandard, gsExplorer };
using enum TZLKGlyphStyle;

// A masked image list whose slots are reused: deleting frees the slot, and
// the next image takes the first free one.
class TZLKGlyphList : public TZLKImageListItem {
 public:
  TZLKGlyphList(int width, int height);

  // The first free slot, marked used; when there is none, a new empty image
  // is appended.
  int AllocateIndex();
  // A slot with the image and mask / the mask made from the colour; its index.
  int Add(plat::TBitmap* image, plat::TBitmap* mask);
  int AddMasked(plat::TBitmap* image, plat::TColor transparent);
  // Frees a used slot; other indices change nothing.
  void Delete(int index);
  // Slots in use.
  int UsedCount() const { return used_count_; }
  bool IsUsed(int index) const;

 private:
  std::vector<uint8_t> used_;
  int used_count_ = 0;
};

// The process's glyph lists, one per cell size.
class TZLKGlyphCache : public plat::TObject {
 public:
  // The list of exactly that cell size; a new one when there is none.
  TZLKGlyphList* GetList(int width, int height);
  // The list of that size when there is one, else null.
  TZLKGlyphList* FindList(int width, int height) const;
  // Frees a list with no slot in use; null and busy lists stay.
  void FreeList(TZLKGlyphList* list);
  bool Empty() const { return lists_.empty(); }
  int Count() const { return static_cast<int>(lists_.size()); }

 private:
  std::vector<std::unique_ptr<TZLKGlyphList>> lists_;
};

// The cache while a glyph needs it: made on first need, freed when a glyph
// goes and the cache holds no list.
extern TZLKGlyphCache* ZLKGlyphCache;

class TZLKGlyph : public plat::TObject {
 public:
  static constexpr int kMaxCells = 5;

  TZLKGlyph();
  ~TZLKGlyph() override;

  // The source glyph (owned); any change of it releases the images. A
  // height of at least 1 takes its transparent colour, and a width that is
  // a whole multiple of the height below six cells sets the cell count
  // (six or more: one cell).
  plat::TBitmap* Glyph() const { return bitmap_.get(); }
  void SetGlyph(const plat::TBitmap* bitmap);
  plat::TColor TransparentColor() const { return transparent_color_; }
  // 1 to 5; other values and the current one change nothing.
  int NumGlyphs() const { return num_glyphs_; }
  void SetNumGlyphs(int count);
  TZLKGlyphStyle Style() const { return style_; }
  void SetStyle(TZLKGlyphStyle style);

  // Gives every image back to its list.
  void Init();
  // The index of the state's image in the glyph list (made on first
  // request); -1 for an empty glyph.
  int GetButtonGlyph(TZLKButtonState state);
  // Which of the eight images a state shows.
  int ImageIndexOf(TZLKButtonState state) const;
  // The list the images are in (null before any was made).
  TZLKGlyphList* List() const;
  // The state's image into the bitmap, sized to it; nothing without one.
  void GetStateBitmap(TZLKButtonState state, plat::TBitmap* bitmap);
  // The caption and the state's image (through its mask) laid out together;
  // the caption alone without an image.
  TZLKGlyphTextRects DrawButtonGlyphAndText(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption,
                                            const plat::RECT& rect, TZLKButtonState state,
                                            const TZLKGlyphTextLayout& layout, TZLKDrawTextStyle style);

  // Fired after the glyph bitmap changed.
  plat::TNotifyEvent OnChange;

 private:
  void GlyphChanged();
  // Cells actually used: NumGlyphs, or 1 when the cells would be narrower
  // than a pixel.
  int Cells() const;
  int CellWidth() const { return bitmap_->Width() / Cells(); }
  int MakeImage(int index);

  std::unique_ptr<plat::TBitmap> bitmap_;
  plat::TColor transparent_color_ = kZLKNoColor;
  int num_glyphs_ = 1;
  TZLKGlyphStyle style_ = gsStandard;
  std::array<int, kZLKButtonStateCount> indexes_;
  // The cell size the images were made at (their list's size).
  int made_width_ = 0;
  int made_height_ = 0;
};

}  // namespace zlk

#endif  // ZLK_GLYPH_H_
