// Text on a canvas: placing one rectangle in another, captions drawn with
// their 3D style (and turned, for an effects caption), measuring them, and
// laying out a caption with a glyph and an optional drop-down arrow.
#ifndef ZLK_TEXT_DRAWING_H_
#define ZLK_TEXT_DRAWING_H_

#include <string>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "plat/forms/graphics.h"
#include "zlk/caption_3d.h"
#include "zlk/glyph_text_layout.h"
#include "zlk/graphic_types.h"

namespace zlk {

// The inner rectangle's size placed in the outer one: top, centred (halves
// truncated towards zero) or bottom, and left, centred or right.
plat::RECT ZLKAlignRect(TZLKAlignment alignment, const plat::RECT& inner, const plat::RECT& outer);

// Draws the text into the rectangle with the DT_* format and the caption's
// 3D style; without a caption a plain DrawTextEx. dtEnabled (or the
// caption's dsNone) keeps the font colour, otherwise the text is grey and
// sunken for ds3d (and for dsAuto with dt3DDisabled); dtClip clips to the
// rectangle; without dtAccelChar "&" is shown as it is. dtCalculate only
// measures. `result`, when given, receives the text's measured rectangle
// with the style's depths. Nothing for an empty text or rectangle.
void ZLKDrawTextExt(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption, const plat::RECT& rect,
                    plat::UINT format, TZLKDrawTextStyle style, plat::RECT* result);
// ZLKDrawTextExt with [dtEnabled] and no result.
void ZLKDrawText(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption, const plat::RECT& rect,
                 plat::UINT format);

// Measures the text with its style into `rect` on the screen's DC (the
// canvas is bound to it for the call): DT_CALCRECT | DT_EXPANDTABS, with
// word break DT_WORDBREAK, without accelerators DT_NOPREFIX; an empty text
// (and "&" with accelerators) is measured as " "; the caption's depths are
// added; finally right and bottom grow by (margin + 1) × 2. A turned effects
// caption measures the bounding box of the turned text and stores in the
// caption where the text must start to be centred in it.
void ZLKDrawTextCalcExt(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption, plat::RECT& rect,
                        plat::TFont* font, bool word_break, bool accelerators, int margin, plat::UINT format);
// The same with a canvas of its own.
void ZLKDrawTextCalc(const std::string& text, TZLK3DCaption* caption, plat::RECT& rect, plat::TFont* font,
                     bool word_break, bool accelerators, int margin, plat::UINT format);

// The text measured (margin 0) in the rectangle with its right edge one
// pixel in, placed in the rectangle by the alignment.
plat::RECT ZLKAlignTextRect(TZLKAlignment alignment, const std::string& text, TZLK3DCaption* caption,
                            const plat::RECT& rect, plat::TFont* font, bool word_break, bool accelerators,
                            plat::UINT format);

// Where a glyph-and-text layout put its parts.
struct TZLKGlyphTextRects {
  plat::RECT text;    // the caption's rectangle (empty for no text)
  plat::RECT glyph;   // the glyph's rectangle (empty for no glyph)
  plat::RECT bounds;  // the union of the two
  plat::RECT focus;   // around the text, the glyph or both, by the dtRect* styles
};

// Lays out the caption and the glyph (`glyph_rect` of `glyph`, none for a
// null canvas or an empty rectangle) by the layout and draws both: the text
// with DT_WORDBREAK | DT_EXPANDTABS added, the glyph through `mask` when one
// is given, else transparent in `transparent` (kZLKNoColor: plain), and for a
// button layout with Arrow the drop-down triangle. dtCalculate only lays out,
// at the rectangle's top-left.
TZLKGlyphTextRects ZLKDrawTextAndGlyphExt(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption,
                                          const plat::RECT& rect, plat::TCanvas* glyph, const plat::RECT& glyph_rect,
                                          plat::TColor transparent, plat::TBitmap* mask,
                                          const TZLKGlyphTextLayout& layout, plat::UINT format,
                                          TZLKDrawTextStyle style);
// The same with the glyph as a bitmap: its canvas, bounds and transparent
// colour (or none for a missing or empty glyph).
TZLKGlyphTextRects ZLKDrawTextAndGlyph(plat::TCanvas* canvas, const std::string& text, TZLK3DCaption* caption,
                                       const plat::RECT& rect, plat::TBitmap* glyph, plat::TBitmap* mask,
                                       const TZLKGlyphTextLayout& layout, plat::UINT format, TZLKDrawTextStyle style);

}  // namespace zlk

#endif  // ZLK_TEXT_DRAWING_H_
