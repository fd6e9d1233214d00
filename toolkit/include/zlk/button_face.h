// Button faces of the user button styles, and the small routines of button
// glyphs and layouts: the bevel width of a style, the focus flags of a focus
// style, and the standard glyphs of the browse buttons.
#ifndef ZLK_BUTTON_FACE_H_
#define ZLK_BUTTON_FACE_H_

#include <cstdint>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "zlk/button_state.h"
#include "zlk/graphic_types.h"

namespace zlk {

// The holder of the button-face routines' unit; it has no members.
class TZLKButtonFace : public plat::TObject {};

// Flags of ZLKDrawBtnFace.
constexpr uint32_t kZLKFaceRounded = 0x01;       // ubsWin31: corner pixels in button face
constexpr uint32_t kZLKFaceDefault = 0x02;       // the default button: outer frame and focus rectangle
constexpr uint32_t kZLKFaceStdFrame = 0x04;      // ubsWin40: the standard frames
constexpr uint32_t kZLKFaceSunkenEdge = 0x08;    // ubsWin40 with kZLKFaceStdFrame, down: the sunken edge
constexpr uint32_t kZLKFaceDefaultFrame = 0x20;  // the default button's outer frame alone

// The six flat styles from ubsKorbelFlat to ubsExplorerColored.
bool ZLKDrawBtnIsFlat(TZLKUserButtonStyle style);

// Fills (not for the two explorer styles; in bsOptionSet with the
// application's checker of the colour unless a flat style is drawn flat)
// and frames a button face; `rect` is left with what lies inside the
// frames. Answers the content rectangle: the face inset by 3, one pixel
// right and down when the state looks pressed.
plat::RECT ZLKDrawBtnFace(plat::TCanvas* canvas, bool is_flat, plat::RECT& rect, TZLKUserButtonStyle style,
                          TZLKButtonState state, uint32_t flags, plat::TColor color);

// The bevel width of a style: ubsAutoDetect 2 (the new look), ubsWin31 3,
// ubsWin40, ubsKorbel, ubsKorbelFlat, ubsNavigator and ubsIntegrated 2,
// the others 1.
int ZLKGetButtonBevel(TZLKUserButtonStyle style, TZLKButtonState state);

// Where a button shows its focus rectangle.
enum class TZLKGlyphTextFocusStyle { fcControl, fcText, fcGlyph, fcGlyphText, fcNone };
using enum TZLKGlyphTextFocusStyle;
// fcText 64, fcGlyph 128, fcGlyphText 256 (dtRectText, dtRectGlyph,
// dtRectGlyphText of the text-and-glyph drawing); others 0.
uint32_t ZLKConvertFocusStyle(TZLKGlyphTextFocusStyle style);

// A pair of face indices.
struct TZLKFaceIndex {
  int a = 0;
  int b = 0;
};
constexpr TZLKFaceIndex ZLKFaceIndex(int a, int b) { return TZLKFaceIndex{a, b}; }

// The standard glyphs of the browse buttons.
enum class TZLKGlyphKind {
  gkCustom,
  gkEllipsis,
  gkFile,
  gkFolder,
  gkCalculator,
  gkCalender,
  gkSearch,
  gkColor,
  gkFont
};
using enum TZLKGlyphKind;

// The bitmap resource of the toolkit's module that holds the standard
// glyphs: one 13 x 14 cell per kind from gkEllipsis on, left to right.
constexpr int kZLKGlyphKindStripId = 16546;
constexpr int kZLKGlyphKindWidth = 13;
constexpr int kZLKGlyphKindHeight = 14;

// The bitmap becomes the glyph of the kind (13 x 14); gkCustom leaves it as
// it is.
void ZLKGetGlyphKind(plat::TBitmap* bitmap, TZLKGlyphKind kind);

}  // namespace zlk

#endif  // ZLK_BUTTON_FACE_H_
