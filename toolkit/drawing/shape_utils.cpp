// Light colour pairs and point moves of the shape drawing.
#include "zlk/shape_utils.h"

#include <algorithm>

#include "zlk/point_list.h"

namespace zlk {

void ZLKGetLightColors(TZLKLightColor light_color, plat::TColor& light, plat::TColor& dark) {
  struct Pair {
    plat::TColor light;
    plat::TColor dark;
  };
  // Indexed by the light colour in enum order; the first entry uses the button face colour for
  // both light and dark.
  constexpr Pair kPairs[] = {
      {plat::clBtnFace, plat::clBtnFace}, {plat::clBlue, plat::clNavy},    {plat::clRed, plat::clMaroon},
      {plat::clLime, plat::clGreen},      {plat::clYellow, plat::clOlive}, {plat::clAqua, plat::clTeal},
      {plat::clFuchsia, plat::clPurple},
  };
  const Pair& pair = kPairs[static_cast<int>(light_color)];
  light = pair.light;
  dark = pair.dark;
}

void ZLKOffsetPointArray(std::span<plat::POINT> points, int count, int dx, int dy) {
  // Moves at most count points and never past the span's end; a negative count moves none.
  const size_t n = std::min(points.size(), static_cast<size_t>(std::max(count, 0)));
  for (size_t i = 0; i < n; ++i) {
    points[i].x += dx;
    points[i].y += dy;
  }
}

void ZLKOffsetPointList(TZLKPointList* list, int dx, int dy) {
  if (list == nullptr) return;
  // Every PutPoint falls between BeginUpdate and EndUpdate, and each point is read, moved and
  // written back by index.
  list->BeginUpdate();
  for (int i = 0; i < list->Count(); ++i) {
    plat::POINT p = list->GetPoint(i);
    p.x += dx;
    p.y += dy;
    list->PutPoint(i, p);
  }
  list->EndUpdate();
}

}  // namespace zlk
