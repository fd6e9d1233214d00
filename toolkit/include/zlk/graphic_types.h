// The enumerations the toolkit's drawing routines and property objects share,
// and the colour value that matches no colour. Members keep their stored
// order: values are written to forms and compared as numbers.
#ifndef ZLK_GRAPHIC_TYPES_H_
#define ZLK_GRAPHIC_TYPES_H_

#include "plat/forms/graphics.h"
#include "plat/forms/object.h"

namespace zlk {

// A colour no pixel has: "no transparent colour", "no background".
constexpr plat::TColor kZLKNoColor = 0x1FFFFFFF;

enum class TZLKBevelStyle { bvNone, bvLowered, bvRaised, bvFrameLowered, bvFrameRaised, bvNormal, bvShadow };
using enum TZLKBevelStyle;

enum class TZLKBorderStyle {
  lsNone,
  lsSingle,
  lsLowered,
  lsRaised,
  lsRaisedspb,
  lsLoweredspb,
  lsRaisedExt,
  lsLoweredExt,
  lsFrameInset,
  lsFrameOffset,
  lsWindowBorder,
  lsSingleRaised,
  lsSingleLowered,
  lsDoubleRaised,
  lsDoubleLowered,
};
using enum TZLKBorderStyle;

enum class TZLKGradientStyle {
  gstHorizontal,
  gstVertical,
  gstSquare,
  gstElliptic,
  gstTopLeft,
  gstTopRight,
  gstBottomLeft,
  gstBottomRight,
  gstTopLeftDiagonal,
  gstTopRightDiagonal,
};
using enum TZLKGradientStyle;

enum class TZLKUserButtonStyle {
  ubsAutoDetect,
  ubsWin31,
  ubsWin40,
  ubsKorbel,
  ubsKorbelFlat,
  ubsFlat,
  ubsFlatUnColored,
  ubsNavigator,
  ubsExplorer,
  ubsExplorerColored,
  ubsIntegrated,
};
using enum TZLKUserButtonStyle;

// Bit n of the set is member n: dtRectText, dtRectGlyph and dtRectGlyphText
// are the flags 64, 128 and 256 that ZLKConvertFocusStyle answers.
enum class TZLKDrawTextStyleItem {
  dtDisabled,
  dtEnabled,
  dt3DDisabled,
  dtClip,
  dtAccelChar,
  dtAutoSize,
  dtRectText,
  dtRectGlyph,
  dtRectGlyphText,
  dtCalculate,
};
using enum TZLKDrawTextStyleItem;
using TZLKDrawTextStyle = plat::TSet<TZLKDrawTextStyleItem>;

enum class TZLKThreeDStyle {
  tdNone,
  tdSunken,
  tdRaised,
  tdSunkenShadow,
  tdRaisedShadow,
  tdPColorSunken,
  tdPColorRaised,
  tdShadow,
  tdOutline,
  tdExtrude,
  tdExtrudeEnh,
};
using enum TZLKThreeDStyle;
enum class TZLKDisabledStyle { dsAuto, dsStandard, ds3d, dsNone };
using enum TZLKDisabledStyle;
enum class TZLKThreeDOrientation { toBottomLeft, toBottomRight, toTopLeft, toTopRight };
using enum TZLKThreeDOrientation;

enum class TZLKLightColor { lcNone, lcBlue, lcRed, lcGreen, lcYellow, lcMarine, lcPurple };
using enum TZLKLightColor;

enum class TZLKAlignment {
  agTopLeft,
  agTopCenter,
  agTopRight,
  agCenterLeft,
  agCenter,
  agCenterRight,
  agBottomLeft,
  agBottomCenter,
  agBottomRight,
};
using enum TZLKAlignment;

enum class TZLKBitmapStyle {
  sbNone,
  sbAutosize,
  sbCenter,
  sbStretch,
  sbTile,
  sbKeepAspRatio,
  sbKeepWidth,
  sbKeepHeight
};
using enum TZLKBitmapStyle;

// Where the caption stands beside or above the glyph: the first-named side
// holds the text.
enum class TZLKTextArrange { taLeft, taLeftTop, taRight, taRightTop, taTop, taTopLeft, taBottom, taBottomLeft };
using enum TZLKTextArrange;
enum class TZLKArrowPosition { apRightText, apLeftText, apRightGlyph, apLeftGlyph };
using enum TZLKArrowPosition;

}  // namespace zlk

#endif  // ZLK_GRAPHIC_TYPES_H_
