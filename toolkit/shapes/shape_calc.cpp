// Outlines of the toolkit's shapes, entry by entry in the fixed order the
// drawing reads them: outer entries first, then the inner ones.
#include <algorithm>
#include <cmath>

#include "common/rounding.h"
#include "zlk/point_list.h"
#include "zlk/shape_geometry.h"

namespace zlk {
namespace {

int Round(double value) { return RoundHalfEven(value); }

struct Frame {
  int l, t, r, b;  // the shape rectangle S
  int i, j;        // insets of the inner outline
  int Mx() const { return l + (r - l) / 2; }
  int My() const { return t + (b - t) / 2; }
  int X(int hundredths) const { return l + RoundPercentOf(r - l, hundredths); }
  int Y(int hundredths) const { return t + RoundPercentOf(b - t, hundredths); }
};

// Square mode shrinks the longer side around the centre. For example, 100×60 with depth 0 gives l
// 20, r 80, t 0, b 60. The shadow depth moves only the top-left corner.
Frame ShapeRect(int width, int height, int depth, bool square) {
  int sx = 0;
  int sy = 0;
  if (square) {
    if (width > height) sx = (width - height) / 2;
    if (height > width) sy = (height - width) / 2;
  }
  // The insets start at 0, and ZLKShapeCalc sets them from the bevel width.
  return Frame{depth + sx, depth + sy, width - sx, height - sy, 0, 0};
}

void Add(TZLKPointList* list, int x, int y) { list->AddPoint(plat::POINT{x, y}); }

// The toothed rectangle: four frame entries, n + 1 tooth entries and one
// closing entry. n = 0 (no count, no tooth size) leaves a straight edge.
void CalcTeeth(TZLKTeeth* teeth, const Frame& s, TZLKPointList* list) {
  // Right and left teeth run along the height, using tooth height. Up and down teeth run along the
  // width, using tooth width.
  const bool along_side = teeth->Direction() == tdRight || teeth->Direction() == tdLeft;
  const int edge = along_side ? s.b - s.t : s.r - s.l;
  teeth->BeginUpdate();
  int n = 0;
  if (teeth->SetPerCount()) {
    // Each tooth takes two entries, one out and one in. With an edge of 100 and 5 teeth, n is 10,
    // and a size of 10 is stored back into the teeth.
    n = 2 * teeth->Count();
    if (n > 0) {
      const int size = Round(static_cast<double>(edge) / n);
      if (along_side)
        teeth->SetHeight(size);
      else
        teeth->SetWidth(size);
    }
  } else {
    const int size = along_side ? teeth->Height() : teeth->Width();
    // With an edge of 100 and size 30, round(3.33) gives 3 teeth, so n is 6.
    if (size > 0) n = 2 * Round(static_cast<double>(edge) / size);
  }
  const int tw = teeth->Width();
  const int th = teeth->Height();
  // A tooth size of 0 or less along the edge leaves n at 0, which draws a straight edge.
  if ((along_side ? th : tw) <= 0) n = 0;
  const bool offset = teeth->Offset();
  // Without offset, the body's corners stop one tooth depth short of the toothed edge. With
  // offset, they reach the edge itself.
  const int f = offset ? 0 : (along_side ? tw : th);
  // An entry with e 1 is set back by the tooth depth, and e 0 lies on the edge. Without offset,
  // entry 0 is set back; with offset, entry 0 is on the edge.
  const auto e_of = [offset](int k) { return offset ? k % 2 : (k + 1) % 2; };
  const auto [l, t, r, b, i, j] = s;
  (void)i;
  (void)j;
  switch (teeth->Direction()) {
    case tdRight:
      Add(list, r - f - 1, b - 1), Add(list, l, b - 1), Add(list, l, t), Add(list, r - f - 1, t);
      // The position along the edge is clamped at b. With t 0, b 100, th 30 and n 6, the positions
      // are 0, 30, 60, 90, 100, 100, 100.
      for (int k = 0; k <= n; ++k) Add(list, r - e_of(k) * tw - 1, std::min(t + k * th, b));
      Add(list, r - e_of(n) * tw - 1, b);
      break;
    case tdDown:
      Add(list, r - 1, b - f), Add(list, r - 1, t), Add(list, l, t), Add(list, l, b - f);
      for (int k = 0; k <= n; ++k) Add(list, std::min(l + k * tw, r), b - e_of(k) * th);
      Add(list, r, b - e_of(n) * th);
      break;
    case tdLeft:
      Add(list, l + f, b - 1), Add(list, r - 1, b - 1), Add(list, r - 1, t), Add(list, l + f, t);
      for (int k = 0; k <= n; ++k) Add(list, l + e_of(k) * tw, std::min(t + k * th, b));
      Add(list, l + e_of(n) * tw, b);
      break;
    case tdUp:
      Add(list, r - 1, t + f), Add(list, r - 1, b - 1), Add(list, l, b - 1), Add(list, l, t + f);
      for (int k = 0; k <= n; ++k) Add(list, std::min(l + k * tw, r), t + e_of(k) * th);
      Add(list, r, t + e_of(n) * th);
      break;
  }
  teeth->EndUpdate(false);
}

// Writes the outer outline first, then the inner one. The inner outline is set in by i on the top
// and left and by j on the bottom and right.
void CalcShape(TZLKShapeType shape, const Frame& s, int corner, int depth, TZLKPointList* list) {
  const auto [l, t, r, b, i, j] = s;
  const int mx = s.Mx();
  const int my = s.My();
  switch (shape) {
    case stEllipse:
    case stRectangle: Add(list, l, t), Add(list, r, b), Add(list, l + i, t + i), Add(list, r - j, b - j); break;
    case stRoundRect:
      // The inner lower-right entry is not inset, and the inner corner
      // carries the shadow depth: both as the shape has always been drawn.
      Add(list, l, t), Add(list, r, b), Add(list, corner, corner);
      Add(list, l + i, t + i), Add(list, r, b), Add(list, corner + depth, corner + depth);
      break;
    case stDirectUp:
      Add(list, mx, t), Add(list, r, b), Add(list, l, b);
      Add(list, mx, t + i), Add(list, r - j, b - j), Add(list, l + 2 * i, b);
      break;
    case stDirectRight:
      Add(list, l, t), Add(list, r, my), Add(list, l, b);
      Add(list, l + i, t + i), Add(list, r - j, my), Add(list, l + i, b - j);
      break;
    case stDirectDown:
      Add(list, l, t), Add(list, r, t), Add(list, mx, b);
      Add(list, l + i, t + i), Add(list, r - j, t + i), Add(list, mx, b);
      break;
    case stDirectLeft:
      Add(list, r, t), Add(list, l, my), Add(list, r, b);
      Add(list, r - j, t + i), Add(list, l + i, my), Add(list, r - j, b - j);
      break;
    case stDiamond:
      Add(list, mx, t), Add(list, r, my), Add(list, mx, b), Add(list, l, my);
      Add(list, mx, t + i), Add(list, r - j, my), Add(list, mx, b - j), Add(list, l + i, my);
      break;
    case stComb: {
      // k is a fifth of the height, so a height of 100 puts the side corners at t+20 and t+80.
      const int k = Round((b - t) / 5.0);
      Add(list, mx, t), Add(list, r, t + k), Add(list, r, t + 4 * k);
      Add(list, mx, b), Add(list, l, t + 4 * k), Add(list, l, t + k);
      Add(list, mx, t + i), Add(list, r - j, t + k + i), Add(list, r - j, t + 4 * k + i);
      Add(list, mx, b - j), Add(list, l + i, t + 4 * k + i), Add(list, l + i, t + k + i);
      break;
    }
    case stOctagon: {
      const double root2 = std::sqrt(2.0);
      // The octagon's edges follow a : a√2 : a. For a width of 100, a rounds to 29 and a2 to 41,
      // so the right edge starts at 70.
      const int a = Round((r - l) / (2 + root2));
      const int bb = Round((b - t) / (2 + root2));
      const int a2 = Round(a * root2);
      const int b2 = Round(bb * root2);
      Add(list, l + a, t), Add(list, l + a + a2, t), Add(list, r, t + bb), Add(list, r, t + bb + b2);
      Add(list, l + a + a2, b), Add(list, l + a, b), Add(list, l, t + bb + b2), Add(list, l, t + bb);
      Add(list, l + a + i, t + i), Add(list, l + a + a2 + i, t + i);
      Add(list, r - j, t + bb + i), Add(list, r - j, t + bb + b2 + i);
      Add(list, l + a + a2 + i, b - j), Add(list, l + a + i, b - j);
      Add(list, l + i, t + bb + b2 + i), Add(list, l + i, t + bb + i);
      break;
    }
    case stStar: {
      const plat::POINT outer[10] = {{mx, t},      {s.X(65), s.Y(38)}, {r, s.Y(38)}, {s.X(70), s.Y(60)},
                                     {s.X(85), b}, {mx, s.Y(75)},      {s.X(15), b}, {s.X(30), s.Y(60)},
                                     {l, s.Y(38)}, {s.X(35), s.Y(38)}};
      for (const plat::POINT& p : outer) list->AddPoint(p);
      // Only the tips are inset; the left tip by j, as the shape has always been drawn.
      const plat::POINT inner[10] = {{mx, t + i},      outer[1], {r - j, s.Y(38)}, outer[3], {s.X(85), b - j}, outer[5],
                                     {s.X(15), b - j}, outer[7], {l + j, s.Y(38)}, outer[9]};
      for (const plat::POINT& p : inner) list->AddPoint(p);
      break;
    }
  }
}

}  // namespace

// The brush is not used. A null list returns at once. Otherwise the list is cleared and refilled
// inside one BeginUpdate/EndUpdate pair.
void ZLKShapeCalc(const plat::RECT& rect, TZLKShapeType shape, TZLKTeeth* teeth, bool square, plat::TBrush* /*brush*/,
                  int round_percent, const TZLKSimpleBevel* bevel, const TZLKShadow* shadow, TZLKPointList* list) {
  if (list == nullptr) return;
  list->BeginUpdate();
  list->Clear();
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  // The shadow takes up space only when it exists and its style is not hssNone.
  const int depth = shadow != nullptr && shadow->Style() != hssNone ? shadow->Depth() : 0;
  // Teeth, or the absence of a bevel, force a width of 1, which gives i 0 and j 0.
  const int bevel_width = teeth != nullptr || bevel == nullptr ? 1 : bevel->Width();
  Frame s = ShapeRect(width, height, depth, square);
  // A bevel of 5 gives i 2 and j 2; a bevel of 4 gives i 2 and j 1.
  s.i = bevel_width / 2;
  s.j = (bevel_width - 1) / 2;
  if (teeth != nullptr) {
    CalcTeeth(teeth, s, list);
  } else {
    // Only the low byte of round_percent counts, taken as a percentage of the shorter side less
    // the depth. For 200×100 with depth 0 and 30, the corner is 30.
    const int corner = std::min(width - depth, height - depth) * (round_percent & 0xFF) / 100;
    CalcShape(shape, s, corner, depth, list);
  }
  list->EndUpdate();
}

}  // namespace zlk
