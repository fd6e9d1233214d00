// The shape fill and the fill object: their settings and the painting of
// each fill style.
#include "zlk/fill_object.h"

#include "common/gdi_scope.h"
#include "common/prop_setter.h"
#include "plat/gdi.h"
#include "zlk/bitmap_drawing.h"
#include "zlk/text_drawing.h"

namespace zlk {
namespace {

// Maps a tile mode to the matching bitmap-draw flag. tmNone, and any mode not listed, gives 0, so
// the bitmap is drawn once at the target rectangle.
uint16_t TileFlag(TZLKTileMode mode) {
  switch (mode) {
    case tmCenter: return kZLKBmpCenter;
    case tmStretch: return kZLKBmpStretch;
    case tmTile: return kZLKBmpTile;
    default: return 0;
  }
}

// Clears any bitmap on the brush first, since a bitmap there would pattern the fill instead of the
// plain colour. The canvas brush is left solid in that colour afterwards.
void FillSolid(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color) {
  canvas->Brush()->SetBitmap(nullptr);
  canvas->Brush()->SetStyle(plat::bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->FillRect(rect);
}

}  // namespace

// TZLKShapeFill.

TZLKShapeFill::TZLKShapeFill() : TZLKShapeFill(sfBrush) {}

// Points the change events of the bitmap, the list bitmap and the gradient at this object's
// handler, so editing any of them reports a change of the fill itself.
TZLKShapeFill::TZLKShapeFill(TZLKFillStyle style)
    : bitmap_(std::make_unique<plat::TBitmap>()),
      list_bitmap_(std::make_unique<plat::TBitmap>()),
      style_(style),
      gradient_(std::make_unique<TZLKGradient>()) {
  bitmap_->OnChange = ChangeHandler();
  list_bitmap_->OnChange = ChangeHandler();
  gradient_->OnChange = ChangeHandler();
}

// Unhooks the three sub-objects, so no change they report reaches this object once its destruction
// has begun.
TZLKShapeFill::~TZLKShapeFill() {
  bitmap_->OnChange = nullptr;
  list_bitmap_->OnChange = nullptr;
  gradient_->OnChange = nullptr;
}

// Any source that is not a shape fill goes to the base Assign. A shape fill is copied inside an
// update bracket, which gathers the changes fired by the sub-object copies until EndUpdate(true)
// closes it.
void TZLKShapeFill::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKShapeFill*>(source);
  if (other == nullptr) {
    TZLKObject::Assign(source);
    return;
  }
  BeginUpdate();
  CopyShapeFill(*other);
  EndUpdate(true);
}

// Shared by both Assigns. Bitmaps and gradient are copied into this object's own instances rather
// than shared with the source.
void TZLKShapeFill::CopyShapeFill(const TZLKShapeFill& other) {
  bitmap_->Assign(other.bitmap_.get());
  list_bitmap_->Assign(other.list_bitmap_.get());
  style_ = other.style_;
  gradient_->Assign(other.gradient_.get());
  tile_mode_ = other.tile_mode_;
}

std::string TZLKShapeFill::GetSetStr() const {
  // The style's ordinal indexes this table with no range check, so the order must follow
  // TZLKFillStyle. For example, ordinal 2 yields "{Brush}".
  constexpr const char* kWords[] = {"Disabled", "", "Brush", "Bitmap", "BitmapList", "Gradient"};
  return std::string("{") + kWords[static_cast<int>(style_)] + "}";
}

// A null bitmap empties bitmap_ by sizing it 0x0 instead of freeing it. bitmap_ therefore stays
// non-null for StyleBitmap() and the Empty() checks.
void TZLKShapeFill::SetBitmap(const plat::TBitmap* bitmap) {
  if (bitmap == nullptr) {
    bitmap_->SetSize(0, 0);
    return;
  }
  bitmap_->Assign(bitmap);
}

void TZLKShapeFill::SetStyle(TZLKFillStyle style) { ZLKSetProp(*this, style_, style); }
void TZLKShapeFill::SetTileMode(TZLKTileMode mode) { ZLKSetProp(*this, tile_mode_, mode); }

// sfBrushBitmap and sfBitmap share bitmap_. Every other style except sfBitmapList gets null, so
// callers must check the style before dereferencing the result.
plat::TBitmap* TZLKShapeFill::StyleBitmap() const {
  if (style_ == sfBitmap || style_ == sfBrushBitmap) return bitmap_.get();
  if (style_ == sfBitmapList) return list_bitmap_.get();
  return nullptr;
}

// StyleBitmap() is dereferenced only when IsBitmapStyle() holds, so that test must cover only
// styles for which StyleBitmap() returns a bitmap.
bool TZLKShapeFill::GetEmpty() const {
  if (style_ == sfNone) return true;
  return IsBitmapStyle() && StyleBitmap()->Empty();
}

// Brush styles never need a redraw. Any other style needs one unless it is a bitmap style tiled
// with tmTile. For example, a gradient gives true, and a bitmap style with tmTile gives false.
bool TZLKShapeFill::GetMustRedraw() const {
  if (style_ == sfBrushBitmap || style_ == sfBrush) return false;
  return !(IsBitmapStyle() && tile_mode_ == tmTile);
}

plat::HPALETTE TZLKShapeFill::GetPalette() const {
  if (IsBitmapStyle()) return StyleBitmap()->Palette();
  if (style_ == sfGradient) return gradient_->Palette();
  return nullptr;
}

plat::TBitmap* TZLKShapeFill::GetBitmap() const { return IsBitmapStyle() ? StyleBitmap() : nullptr; }

// TZLKFillObject.

TZLKFillObject::TZLKFillObject() : TZLKShapeFill(sfNone), brush_(std::make_unique<plat::TBrush>()) {
  // The fill object starts with no fill. Its own brush reports changes through the same handler as
  // the inherited parts.
  brush_->OnChange = ChangeHandler();
}

TZLKFillObject::~TZLKFillObject() { brush_->OnChange = nullptr; }

// A plain TZLKShapeFill source falls back to the shape-fill Assign, which copies only the shared
// part and leaves alignment, brush, offsets and options as they were.
void TZLKFillObject::Assign(const plat::TPersistent* source) {
  const auto* other = dynamic_cast<const TZLKFillObject*>(source);
  if (other == nullptr) {
    TZLKShapeFill::Assign(source);
    return;
  }
  BeginUpdate();
  CopyShapeFill(*other);
  alignment_ = other->alignment_;
  brush_->Assign(other->brush_.get());
  offset_x_ = other->offset_x_;
  offset_y_ = other->offset_y_;
  options_ = other->options_;
  EndUpdate(true);
}

// Alignment and the offsets only place an untiled bitmap. Only in that case does a new value raise
// a change; otherwise it is stored silently and takes effect later.
void TZLKFillObject::SetAlignment(TZLKAlignment alignment) {
  if (alignment == alignment_) return;
  alignment_ = alignment;
  if (IsBitmapStyle() && TileMode() == tmNone) Change();
}

void TZLKFillObject::SetOffsetX(int offset) {
  if (offset == offset_x_) return;
  offset_x_ = offset;
  if (IsBitmapStyle() && TileMode() == tmNone) Change();
}

void TZLKFillObject::SetOffsetY(int offset) {
  if (offset == offset_y_) return;
  offset_y_ = offset;
  if (IsBitmapStyle() && TileMode() == tmNone) Change();
}

void TZLKFillObject::SetOptions(TZLKFillOptions options) { ZLKSetProp(*this, options_, options); }

// Fills with the canvas's current brush. A non-empty bitmap becomes the brush pattern; an empty
// one leaves the brush as it was. The bitmap is detached afterwards so the canvas brush no longer
// refers to it.
void TZLKFillObject::FillBrushBitmap(plat::TCanvas* canvas, const plat::RECT& rect) {
  plat::TBrush* brush = canvas->Brush();
  // The whole bitmap is the pattern (the platform's brushes take any size).
  if (!Bitmap()->Empty()) brush->SetBitmap(Bitmap());
  canvas->FillRect(rect);
  brush->SetBitmap(nullptr);
}

// Returns false when the bitmap is empty and nothing but the optional solid background was
// painted. With foFillInner, only untiled or centred draws get the solid background; stretched and
// tiled draws are left to cover rect themselves.
bool TZLKFillObject::FillBitmap(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color) {
  plat::TBitmap* bitmap = StyleBitmap();
  const bool fills_inner = options_.Contains(foFillInner);
  if (bitmap->Empty()) {
    if (fills_inner) FillSolid(canvas, rect, color);
    return false;
  }
  if (fills_inner && (TileMode() == tmNone || TileMode() == tmCenter)) FillSolid(canvas, rect, color);
  // foQuickDraw drops the palette flag from the draw.
  const uint16_t palette = options_.Contains(foQuickDraw) ? 0 : kZLKBmpPalette;
  plat::RECT target = rect;
  // Untiled, a rectangle of the bitmap's own size is aligned inside rect and then shifted. Offsets
  // 5 and -3 move it 5 pixels right and 3 up. Every other mode draws into the whole rect.
  if (TileMode() == tmNone) {
    target = ZLKAlignRect(alignment_, plat::RECT{0, 0, bitmap->Width(), bitmap->Height()}, rect);
    plat::OffsetRect(&target, offset_x_, offset_y_);
  }
  plat::RECT drawn{};
  ZLKBmpDraw(canvas, target, bitmap, drawn, kZLKNoColor, static_cast<uint16_t>(palette | TileFlag(TileMode())));
  return true;
}

// Paints rect in the current style and returns whether anything style-specific was drawn. It
// returns false for a null canvas, sfNone, or an empty bitmap.
bool TZLKFillObject::FillCanvas(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color) {
  if (canvas == nullptr) return false;
  switch (Style()) {
    case sfNone: return false;
    case sfBrushBitmap: FillBrushBitmap(canvas, rect); return true;
    case sfBrush: {
      // The canvas takes brush_, and the pen takes color, before the empty-rectangle fill below.
      canvas->SetBrush(brush_.get());
      canvas->Pen()->SetColor(color);
      // The brush selected first, so the hatch background set next stays.
      canvas->FillRect(plat::RECT{});
      // Only a non-solid brush (a hatch, say) needs a background colour: color shows between the
      // pattern's lines.
      if (brush_->Style() != plat::bsSolid) plat::SetBkColor(canvas->Handle(), ZLKRgb(color));
      canvas->FillRect(rect);
      return true;
    }
    case sfBitmap:
    case sfBitmapList: return FillBitmap(canvas, rect, color);
    // foGrUseBitmap and the gradient's palette-realize setting each add their flag. With neither
    // set, flags is 0.
    case sfGradient: {
      const TZLKGradient* gradient = Gradient();
      const uint16_t flags = (options_.Contains(foGrUseBitmap) ? kZLKGradientUseBitmap : 0) |
                             (gradient->PaletteRealize() ? kZLKGradientPalette : 0);
      ZLKGradientPaintExt(canvas, rect, gradient->Style(), gradient->ColorList(), gradient->Palette(), flags);
      return true;
    }
  }
  // Reached only for a style value outside the cases above.
  return false;
}

// offset packs x in its low 16 bits and y in the high 16. For example, 0x00030005 moves the clip 5
// right and 3 down while the fill still uses rect. A gradient painted via a bitmap is filled
// unclipped.
bool TZLKFillObject::ClipFill(plat::TCanvas* canvas, const plat::RECT& rect, uint32_t offset, plat::TColor color) {
  if (canvas == nullptr) return false;
  if (Style() == sfGradient && options_.Contains(foGrUseBitmap)) return FillCanvas(canvas, rect, color);
  plat::RECT clip = rect;
  if (offset != 0) plat::OffsetRect(&clip, static_cast<int>(offset & 0xFFFF), static_cast<int>(offset >> 16));
  // The clip applies to the canvas handle for as long as clipped lives, that is, for the fill
  // below.
  ScopedClipRect clipped(canvas->Handle(), clip);
  return FillCanvas(canvas, rect, color);
}

// True when parts of rect may stay unpainted. This holds for sfNone, for a non-solid brush without
// foFillInner, and for an untiled or centred bitmap without foFillInner. Gradients, brush bitmaps
// and solid brushes are opaque.
bool TZLKFillObject::GetTransparent() const {
  switch (Style()) {
    case sfNone: return true;
    case sfBrush: return brush_->Style() != plat::bsSolid && !options_.Contains(foFillInner);
    case sfBitmap:
    case sfBitmapList:
      if (TileMode() == tmStretch || TileMode() == tmTile) return false;
      return !options_.Contains(foFillInner);
    default: return false;
  }
}

}  // namespace zlk
