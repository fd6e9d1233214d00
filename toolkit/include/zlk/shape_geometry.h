// The outline of a toolkit shape kept in a point list: the outer outline of
// the shape type, then the inner outline a bevel of a given width leaves, or
// a toothed rectangle when teeth are given. Coordinates are relative to the
// given rectangle's top-left; a shadow's depth shifts the shape right and down.
#ifndef ZLK_SHAPE_GEOMETRY_H_
#define ZLK_SHAPE_GEOMETRY_H_

#include <cstdint>

#include "plat/forms/bitmap.h"
#include "plat/forms/canvas.h"
#include "plat/forms/graphics.h"
#include "plat/types.h"
#include "zlk/shape_props.h"

namespace zlk {

class TZLKPointList;

// Empties `list` and fills it with the outline. Without a bevel the bevel
// width counts as 1; with teeth the shape type, round percent and bevel do
// not enter the outline. Teeth with a count of 0 or a tooth size of 0 or
// less give the plain (untoothed) rectangle. With SetPerCount the teeth's
// Width (along the bottom or top) or Height (along a side) is stored in the
// teeth object without telling its owner. The brush is not used.
void ZLKShapeCalc(const plat::RECT& rect, TZLKShapeType shape, TZLKTeeth* teeth, bool square, plat::TBrush* brush,
                  int round_percent, const TZLKSimpleBevel* bevel, const TZLKShadow* shadow, TZLKPointList* list);

// Paints the shape into the canvas at `rect`: the shadow, the outline pen
// and fill (the brush, or `picture` shown inside the inner outline), then
// the two-colour bevel lines of an inset or offset bevel. A given `list`
// must have been made by ZLKShapeCalc with the same arguments; it holds the
// same entries again when the call returns. Without a bevel the outline is
// a black, normal bevel of width 1. A shape drawn away from the canvas
// origin gives the same pixels shifted. A toothed shape gets no bevel lines.
void ZLKShapeDraw(const plat::RECT& rect, plat::TCanvas* canvas, TZLKShapeType shape, TZLKTeeth* teeth,
                  TZLKPointList* list, bool square, plat::TBrush* brush, int round_percent,
                  const TZLKSimpleBevel* bevel, const TZLKShadow* shadow, plat::TBitmap* picture,
                  plat::TColor transparent, plat::TColor back_color, std::uint16_t unused = 0);

}  // namespace zlk

#endif  // ZLK_SHAPE_GEOMETRY_H_
