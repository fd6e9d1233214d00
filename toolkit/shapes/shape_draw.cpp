// Painting a toolkit shape from its outline: shadow, two passes of outline
// and fill (or a picture through the shape's mask), then the bevel lines.
#include <algorithm>
#include <memory>
#include <span>
#include <vector>

#include "plat/gdi.h"
#include "zlk/application.h"
#include "zlk/bitmap_drawing.h"
#include "zlk/point_list.h"
#include "zlk/shape_geometry.h"

namespace zlk {
namespace {

using plat::POINT;

// How many entries make the outer outline of a shape type.
int OuterCount(TZLKShapeType shape) {
  switch (shape) {
    case stEllipse:
    case stRectangle: return 2;
    case stRoundRect:
    case stDirectUp:
    case stDirectRight:
    case stDirectDown:
    case stDirectLeft: return 3;
    case stDiamond: return 4;
    case stComb: return 6;
    case stOctagon: return 8;
    case stStar: return 10;
  }
  return 0;
}

// Moves the outline's points; the rounded rectangle's corner entries are
// sizes, not places, and stay as they are.
void MoveOutline(TZLKPointList& list, bool has_corners, int dx, int dy) {
  list.BeginUpdate();
  for (int k = 0; k < list.Count(); ++k) {
    if (has_corners && (k == 2 || k == 5)) continue;
    const POINT p = list.GetPoint(k);
    list.PutPoint(k, POINT{p.x + dx, p.y + dy});
  }
  list.EndUpdate();
}

// Fills or frames one outline with the canvas's pen and brush, shifted by
// (dx, dy): the teeth polygon, or the entries from `first` for the shape.
void DrawOutline(plat::TCanvas* canvas, TZLKShapeType shape, const std::vector<POINT>* teeth, const TZLKPointList& list,
                 int first, int count, int dx = 0, int dy = 0) {
  std::vector<POINT> points;
  if (teeth != nullptr) {
    points = *teeth;
  } else {
    for (int k = first; k < first + count; ++k) points.push_back(list.GetPoint(k));
  }
  for (POINT& p : points) p = POINT{p.x + dx, p.y + dy};
  if (teeth != nullptr) {
    canvas->Polygon(points);
    return;
  }
  switch (shape) {
    case stEllipse: canvas->Ellipse(points[0].x, points[0].y, points[1].x, points[1].y); break;
    case stRectangle: canvas->Rectangle(points[0].x, points[0].y, points[1].x, points[1].y); break;
    case stRoundRect: {
      const POINT corner = list.GetPoint(first + 2);  // not shifted
      canvas->RoundRect(points[0].x, points[0].y, points[1].x, points[1].y, corner.x, corner.y);
      break;
    }
    default: canvas->Polygon(points); break;
  }
}

void SetOutlinePen(plat::TPen* pen, const TZLKSimpleBevel& bevel, int width) {
  pen->SetMode(plat::pmCopy);
  if (bevel.Width() == 0) {
    pen->SetStyle(plat::psClear);
  } else {
    pen->SetStyle(plat::psSolid);
    pen->SetWidth(width);
  }
}

void Line(plat::TCanvas* canvas, POINT a, POINT b) {
  canvas->MoveTo(a.x, a.y);
  canvas->LineTo(b.x, b.y);
}

void Lines(plat::TCanvas* canvas, std::initializer_list<POINT> points) {
  canvas->Polyline(std::span<const POINT>(points.begin(), points.size()));
}

struct BevelGeometry {
  const TZLKPointList& list;
  int i, j, c, c2;
  POINT E(int k) const { return list.GetPoint(k); }
};

// The lines of the bevel's first colour (first = true) or second colour.
void BevelLines(plat::TCanvas* cv, TZLKShapeType shape, const BevelGeometry& g, bool first) {
  const int i = g.i;
  const int j = g.j;
  const POINT e0 = g.E(0), e1 = g.E(1), e2 = g.E(2);
  switch (shape) {
    case stRectangle: {
      const int l = e0.x, t = e0.y, r = e1.x, b = e1.y;
      if (first)
        Lines(cv, {{l + i, b - j}, {l + i, t + i}, {r - j, t + i}});
      else
        Lines(cv, {{r - j - 1, t + i}, {r - j - 1, b - j - 1}, {l + i, b - j - 1}});
      break;
    }
    case stEllipse: {
      const int x1 = e0.x + i, y1 = e0.y + i, x2 = e1.x - j, y2 = e1.y - j;
      if (first)
        cv->Arc(x1, y1, x2, y2, x2, y1, x1, y2);
      else
        cv->Arc(x1, y1, x2, y2, x1, y2, x2, y1);
      break;
    }
    case stRoundRect: {
      const int x1 = e0.x + i, y1 = e0.y + i, x2 = e1.x - j, y2 = e1.y - j, c = g.c, c2 = g.c2;
      if (first) {
        cv->Arc(x1, y1, x1 + c, y1 + c, x1 + c2, y1, x1, y1 + c2);
        cv->Arc(x2 - c, y1, x2, y1 + c, x2, y1, x2 - c2, y1);
        cv->Arc(x1, y2 - c, x1 + c, y2, x1, y2 - c2, x1, y2);
        Line(cv, {x1, y1 + c2}, {x1, y2 - c2});
        Line(cv, {x1 + c2, y1}, {x2 - c2, y1});
      } else {
        cv->Arc(x2 - c, y1, x2, y1 + c, x2, y1 + c2, x2, y1);
        cv->Arc(x2 - c, y2 - c, x2, y2, x2 - c2, y2, x2, y2 - c2);
        cv->Arc(x1, y2 - c, x1 + c, y2, x1, y2, x1 + c2, y2);
        Line(cv, {x2 - 1, y1 + c2}, {x2 - 1, y2 - c2});
        Line(cv, {x1 + c2, y2 - 1}, {x2 - c2, y2 - 1});
      }
      break;
    }
    case stDirectUp:
      if (first)
        Lines(cv, {e2, e0, e1});
      else
        Lines(cv, {e1, e2});
      break;
    case stDirectRight:
      if (first)
        Line(cv, {e0.x + i, e0.y + i}, {e2.x + i, e2.y - j});
      else
        Lines(cv, {{e0.x + i, e0.y + i}, {e1.x - j, e1.y}, {e2.x + i, e2.y - j}});
      break;
    case stDirectDown:
      if (first)
        Line(cv, {e0.x + i, e0.y + i}, {e1.x - j, e1.y - j});
      else
        Lines(cv, {{e0.x - j, e0.y + i}, {e2.x, e2.y - j}, {e1.x - j, e1.y + i}});
      break;
    case stDirectLeft:
      if (first)
        Lines(cv, {{e0.x - i - 1, e0.y + i}, {e1.x + i, e1.y + i}, {e2.x - i - 1, e2.y - i}});
      else
        Line(cv, {e0.x - i - 1, e0.y + i}, {e2.x - i - 1, e2.y - j});
      break;
    case stDiamond: {
      const POINT e3 = g.E(3);
      if (first)
        Lines(cv, {{e3.x + i, e3.y}, {e0.x, e0.y + i}, {e1.x - j, e1.y}});
      else
        Lines(cv, {{e1.x - j, e1.y}, {e2.x, e2.y - j}, {e3.x + i, e3.y}});
      break;
    }
    case stComb: {
      const POINT e3 = g.E(3), e4 = g.E(4), e5 = g.E(5);
      if (first)
        Lines(cv, {{e4.x + i, e4.y}, {e5.x + i, e5.y}, {e0.x, e0.y + i}, {e1.x - j - 1, e1.y}});
      else
        Lines(cv, {{e1.x - j - 1, e1.y}, {e2.x - j - 1, e2.y}, {e3.x, e3.y - j}, {e4.x + i, e4.y}});
      break;
    }
    case stOctagon: {
      const POINT e3 = g.E(3), e4 = g.E(4), e5 = g.E(5), e6 = g.E(6), e7 = g.E(7);
      if (first)
        Lines(cv, {{e6.x + i, e6.y}, {e7.x + i, e7.y}, {e0.x, e0.y + i}, {e1.x, e1.y + i}, {e2.x - j - 1, e2.y}});
      else
        Lines(cv, {{e2.x - j - 1, e2.y}, {e3.x - j - 1, e3.y}, {e4.x, e4.y - j}, {e5.x, e5.y - j}, {e6.x + i, e6.y}});
      break;
    }
    case stStar: {
      const POINT e3 = g.E(3), e4 = g.E(4), e5 = g.E(5), e6 = g.E(6), e7 = g.E(7), e8 = g.E(8), e9 = g.E(9);
      if (first) {
        Line(cv, e1, e2), Line(cv, e3, e4), Line(cv, e6, e7);
        Lines(cv, {e8, e9, e0});
      } else {
        Line(cv, e0, e1), Line(cv, e2, e3), Line(cv, e7, e8);
        Lines(cv, {e4, e5, e6});
      }
      break;
    }
  }
}

// Puts the outline back where the caller gave it, also when drawing raises.
class OutlineRestorer {
 public:
  OutlineRestorer(TZLKPointList& list, bool has_corners) : list_(list), has_corners_(has_corners) {}
  ~OutlineRestorer() { MoveOutline(list_, has_corners_, dx_, dy_); }
  void Moved(int dx, int dy) { dx_ -= dx, dy_ -= dy; }

 private:
  TZLKPointList& list_;
  bool has_corners_;
  int dx_ = 0;
  int dy_ = 0;
};

}  // namespace

void ZLKShapeDraw(const plat::RECT& rect, plat::TCanvas* canvas, TZLKShapeType shape, TZLKTeeth* teeth,
                  TZLKPointList* list, bool square, plat::TBrush* brush, int round_percent,
                  const TZLKSimpleBevel* bevel, const TZLKShadow* shadow, plat::TBitmap* picture,
                  plat::TColor transparent, plat::TColor back_color, std::uint16_t /*unused*/) {
  if (canvas == nullptr) return;
  TZLKSimpleBevel plain_bevel;  // black, normal
  plain_bevel.SetWidth(1);
  const TZLKSimpleBevel& bv = bevel != nullptr ? *bevel : plain_bevel;
  const plat::TColor transparent_rgb = plat::ColorToRGB(transparent);
  const int width = rect.right - rect.left;
  const int height = rect.bottom - rect.top;
  const bool has_shadow = shadow != nullptr && shadow->Style() != hssNone;
  const int depth = has_shadow ? shadow->Depth() : 0;
  const int w = teeth != nullptr ? 1 : bv.Width();
  const int i = w / 2;
  const int j = (w - 1) / 2;

  std::unique_ptr<TZLKPointList> own_list;
  if (list == nullptr) {
    own_list = std::make_unique<TZLKPointList>();
    list = own_list.get();
    ZLKShapeCalc(rect, shape, teeth, square, brush, round_percent, bevel, shadow, list);
  }
  const bool has_corners = teeth == nullptr && shape == stRoundRect;
  OutlineRestorer restorer(*list, has_corners);
  MoveOutline(*list, has_corners, rect.left, rect.top);
  restorer.Moved(rect.left, rect.top);
  std::vector<POINT> teeth_points;
  if (teeth != nullptr) teeth_points = list->Points();  // after the move: drawn at the rectangle
  const std::vector<POINT>* teeth_outline = teeth != nullptr ? &teeth_points : nullptr;

  const int corner = std::min(width - depth, height - depth) * (round_percent & 0xFF) / 100;
  const int outer = OuterCount(shape);

  if (has_shadow && depth != 0) {
    canvas->Pen()->SetStyle(plat::psClear);
    if (shadow->Style() == hssTracing && ZLKApplication != nullptr) {
      canvas->Brush()->SetBitmap(ZLKApplication->GetBrushBitmap(shadow->Color()));
      canvas->Pen()->SetMode(plat::pmMask);
    } else {
      canvas->Brush()->SetStyle(plat::bsSolid);
      canvas->Brush()->SetColor(shadow->Color());
    }
    DrawOutline(canvas, shape, teeth_outline, *list, 0, outer);
  }
  MoveOutline(*list, has_corners, -depth, -depth);
  restorer.Moved(-depth, -depth);
  for (POINT& p : teeth_points) p = POINT{p.x - depth, p.y - depth};

  plat::TBitmap mask;
  for (int pass = 0; pass < 2; ++pass) {
    if (pass == 1 || (w != 0 && bv.Style() == sbNormal && picture == nullptr)) {
      SetOutlinePen(canvas->Pen(), bv, w);
      if (bv.Width() != 0) canvas->Pen()->SetColor(bv.Color());
    }
    const bool into_mask = pass == 0 && picture != nullptr;
    plat::TCanvas* target = canvas;
    if (into_mask) {
      mask.SetSize(width, height);
      target = mask.Canvas();
      SetOutlinePen(target->Pen(), bv, w);
      if (bv.Width() != 0) target->Pen()->SetColor(plat::clWhite);
      target->Brush()->SetStyle(plat::bsSolid);
      target->Brush()->SetColor(transparent_rgb);
      target->FillRect(plat::RECT{0, 0, width, height});
      target->Brush()->SetColor(plat::clWhite);
    } else {
      SetOutlinePen(canvas->Pen(), bv, w);
      if (bv.Style() != sbNormal) canvas->Pen()->SetColor(canvas->Brush()->Color());
      if (picture == nullptr) {
        if (brush != nullptr) canvas->Brush()->Assign(brush);
      } else {
        canvas->Brush()->SetStyle(plat::bsClear);
      }
      if (pass == 1 && canvas->Brush()->Style() != plat::bsSolid) {
        plat::SetBkColor(canvas->Handle(), plat::ColorToRGB(back_color));
        plat::SetBkMode(canvas->Handle(), plat::OPAQUE);
      }
    }
    const int dx = into_mask ? -rect.left : 0;
    const int dy = into_mask ? -rect.top : 0;
    DrawOutline(target, shape, teeth_outline, *list, outer, shape == stRoundRect ? 3 : outer, dx, dy);
    if (into_mask) {
      plat::TBitmap copy;
      copy.Assign(picture);
      ZLKMaskBmpDraw(canvas, plat::RECT{rect.left, rect.top, rect.left + width, rect.top + height}, &mask, &copy,
                     plat::clWhite, transparent_rgb);
    }
  }

  if (w != 0 && bv.Style() != sbNormal && teeth == nullptr) {
    plat::TPen* pen = canvas->Pen();
    pen->SetMode(plat::pmCopy);
    pen->SetStyle(plat::psSolid);
    pen->SetWidth(w);
    const bool inset = bv.Style() == sbInset;
    const plat::TColor first_color = inset ? bv.ShadowColor() : bv.LightColor();
    const plat::TColor second_color = inset ? bv.LightColor() : bv.ShadowColor();
    const BevelGeometry geometry{*list, i, j, corner, corner / 2};
    const bool second_first = shape == stDirectDown || shape == stDirectLeft;
    for (const bool first : {!second_first, second_first}) {
      pen->SetColor(first ? first_color : second_color);
      BevelLines(canvas, shape, geometry, first);
    }
  }
}

}  // namespace zlk
