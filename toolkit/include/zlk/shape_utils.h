// Small routines of the shape drawing: the light and dark colour pairs of
// the light colours, and moving points.
#ifndef ZLK_SHAPE_UTILS_H_
#define ZLK_SHAPE_UTILS_H_

#include <span>

#include "plat/forms/graphics.h"
#include "plat/types.h"
#include "zlk/graphic_types.h"

namespace zlk {

class TZLKPointList;

// lcNone button face twice; the others the pure colour and its half
// intensity (blue / navy, red / maroon, lime / green, yellow / olive,
// aqua / teal, magenta / purple).
void ZLKGetLightColors(TZLKLightColor light_color, plat::TColor& light, plat::TColor& dark);

// Moves the first `count` points (at most the array's size) by dx, dy.
void ZLKOffsetPointArray(std::span<plat::POINT> points, int count, int dx, int dy);
// Moves every point of the list (nothing for no list), with one notification.
void ZLKOffsetPointList(TZLKPointList* list, int dx, int dy);

}  // namespace zlk

#endif  // ZLK_SHAPE_UTILS_H_
