// Bevel, shadow and system-edge frames, one-pixel borders and triangles.
// Right and bottom edges of rectangles are exclusive; lines leave out their
// end point, so polylines name the last pixel plus one.
#include "zlk/frames.h"

#include <array>
#include <iterator>
#include <utility>

#include "plat/gdi.h"
#include "plat/user.h"

namespace zlk {
namespace {

// Triangle sizes ZLKDrawTriangle accepts; a size below kMinTriangle or above kMaxTriangle draws
// nothing.
constexpr int kMinTriangle = 2;
constexpr int kMaxTriangle = 15;

// Sets the pen used by MoveTo, LineTo and Polyline to a solid one-pixel line of the colour, and
// the pen keeps these settings after return.
void UseSolidPen(plat::TCanvas* canvas, plat::TColor color) {
  plat::TPen* pen = canvas->Pen();
  pen->SetStyle(plat::psSolid);
  pen->SetWidth(1);
  pen->SetColor(color);
}

// FrameRect takes its colour from the brush, so the brush is set instead of the pen, and it stays
// solid in this colour afterwards.
void FrameOnePixel(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color) {
  canvas->Brush()->SetStyle(plat::bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->FrameRect(rect);
}

// Fills with the brush in the same way; the pen plays no part.
void FillSolid(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color) {
  canvas->Brush()->SetStyle(plat::bsSolid);
  canvas->Brush()->SetColor(color);
  canvas->FillRect(rect);
}

// The two one-pixel lines of a bevel: `top_left` along the left and top,
// `bottom_right` along the right and bottom (which owns both far corners).
void BevelLines(plat::TCanvas* canvas, const plat::RECT& r, plat::TColor top_left, plat::TColor bottom_right) {
  UseSolidPen(canvas, top_left);
  // Starts at the bottom-left and stops before (right - 1, top), which leaves the top-right pixel
  // to the lower line. For r = (0, 0, 4, 4) this line covers (0, 3) up to (0, 0), then (1, 0) and
  // (2, 0).
  const std::array<plat::POINT, 3> upper{{{r.left, r.bottom - 1}, {r.left, r.top}, {r.right - 1, r.top}}};
  canvas->Polyline(upper);
  UseSolidPen(canvas, bottom_right);
  // Starts on the top-right pixel and ends at left - 1, so (left, bottom - 1) is included; the
  // upper line already drew that pixel, and it is painted over here. For the same rectangle: (3,
  // 0) down to (3, 3), then (2, 3) to (0, 3).
  const std::array<plat::POINT, 3> lower{
      {{r.right - 1, r.top}, {r.right - 1, r.bottom - 1}, {r.left - 1, r.bottom - 1}}};
  canvas->Polyline(lower);
}

// A bevel `width` pixels wide as two filled polygons, one per colour, that
// cover the band alone and meet on the diagonals of the corners.
void BevelPolygons(plat::TCanvas* canvas, const plat::RECT& r, int width, plat::TColor top_left,
                   plat::TColor bottom_right) {
  plat::TPen* pen = canvas->Pen();
  // Only the pen style is saved and put back at the end. The clear pen keeps the polygons free of
  // outlines, and the brush is left in top_left's colour.
  const plat::TPenStyle old_style = pen->Style();
  pen->SetStyle(plat::psClear);
  canvas->Brush()->SetStyle(plat::bsSolid);
  // The inner edge of the band: for r = (0, 0, 10, 10) and width 3 it is (3, 3, 7, 7).
  const plat::RECT in{r.left + width, r.top + width, r.right - width, r.bottom - width};
  canvas->Brush()->SetColor(bottom_right);
  // An L-shaped outline. It runs down the outer right edge and along the outer bottom, then back
  // along the inner bottom and right edges, closing diagonally at both far corners.
  const std::array<plat::POINT, 6> lower{{{r.right, r.top},
                                          {r.right, r.bottom},
                                          {r.left, r.bottom},
                                          {in.left, in.bottom},
                                          {in.right, in.bottom},
                                          {in.right, in.top}}};
  canvas->Polygon(lower);
  // The upper band is painted second, so it lies over the lower one wherever the two meet.
  canvas->Brush()->SetColor(top_left);
  const std::array<plat::POINT, 6> upper{{{r.left, r.top},
                                          {r.right, r.top},
                                          {in.right, in.top},
                                          {in.left, in.top},
                                          {in.left, in.bottom},
                                          {r.left, r.bottom}}};
  canvas->Polygon(upper);
  pen->SetStyle(old_style);
}

// The rows of a triangle in the pen's colour.
void TriangleRows(plat::TCanvas* canvas, int x, int y, int size, bool is_down) {
  // Pointing down, the rows shrink by one pixel on each side: row k runs from x + k to before x +
  // 2 * size - k - 1, and a single pixel ends the tip. For size 3 that is 5 pixels, then 3, then
  // the tip at (x + 2, y + 2), all within 2 * size - 1 columns.
  if (is_down) {
    for (int k = 0; k < size - 1; ++k) {
      canvas->MoveTo(x + k, y + k);
      canvas->LineTo(x + 2 * size - k - 1, y + k);
    }
    canvas->SetPixels(x + size - 1, y + size - 1, canvas->Pen()->Color());
    return;
  }
  // Pointing up, the apex sits at x + size / 2 and each row grows by one pixel on both sides, so
  // row k is 2k + 1 wide and the last row is 2 * size - 1. For size 3 the apex is at x + 1 and the
  // last row runs from x - 1 to x + 3.
  const int middle = x + size / 2;
  for (int k = 0; k < size; ++k) {
    canvas->MoveTo(middle - k, y + k);
    canvas->LineTo(middle + k + 1, y + k);
  }
}

// One border style: up to three steps, each system edges on some sides
// (BF_ADJUST added) and then the rectangle moved in on some sides.
struct FrameStep {
  // Zero means the step draws no edge; its move is still applied.
  plat::UINT edge = 0;
  plat::UINT flags = 0;
  plat::RECT move{};  // taken from left, top, right, bottom
};
// Rows with fewer than three steps leave the rest value-initialised, with no edge and no move.
struct StdFrameRow {
  FrameStep steps[3];
};

constexpr plat::UINT kAll = plat::BF_RECT;
constexpr plat::UINT kSoft = plat::BF_RECT | plat::BF_SOFT;
constexpr plat::UINT kTopLeft = plat::BF_LEFT | plat::BF_TOP;
constexpr plat::UINT kBottomRight = plat::BF_RIGHT | plat::BF_BOTTOM;
// ZLKDrawStdFrame adds left and top and subtracts right and bottom, so these move the rectangle in
// by one pixel on the top-left only or on the bottom-right only.
constexpr plat::RECT kMoveTopLeft{1, 1, 0, 0};
constexpr plat::RECT kMoveBottomRight{0, 0, 1, 1};

// By TZLKBorderStyle, in its order.
constexpr StdFrameRow kStdFrames[] = {
    {},                                                                                            // lsNone
    {{{plat::BDR_SUNKENOUTER, kTopLeft | plat::BF_SOFT}, {plat::BDR_RAISEDOUTER, kBottomRight}}},  // lsSingle
    {{{plat::EDGE_SUNKEN, kSoft}}},                                                                // lsLowered
    {{{plat::EDGE_RAISED, kSoft}}},                                                                // lsRaised
    {{{plat::BDR_RAISEDOUTER, kSoft}, {plat::BDR_RAISEDINNER, kBottomRight}}},                     // lsRaisedspb
    {{{plat::BDR_SUNKENOUTER, kAll}, {plat::BDR_SUNKENINNER, kTopLeft}}},                          // lsLoweredspb
    {{{plat::BDR_RAISEDOUTER, kSoft}, {plat::BDR_RAISEDINNER, kBottomRight, kMoveTopLeft}}},       // lsRaisedExt
    {{{plat::BDR_SUNKENOUTER, kAll}, {plat::BDR_SUNKENINNER, kTopLeft, kMoveBottomRight}}},        // lsLoweredExt
    {{{plat::EDGE_ETCHED, kAll}}},                                                                 // lsFrameInset
    {{{plat::BDR_RAISEDINNER, kAll}, {plat::BDR_SUNKENOUTER, kAll}}},                              // lsFrameOffset
    {{{plat::BDR_RAISEDOUTER, kBottomRight, kMoveTopLeft}, {plat::BDR_RAISEDINNER, kAll}}},        // lsWindowBorder
    {{{plat::BDR_RAISEDINNER, kAll}}},                                                             // lsSingleRaised
    {{{plat::BDR_SUNKENOUTER, kAll}}},                                                             // lsSingleLowered
    {{{plat::BDR_RAISEDINNER, kAll}, {plat::BDR_RAISEDINNER, kAll}}},                              // lsDoubleRaised
    {{{plat::BDR_SUNKENOUTER, kAll}, {plat::BDR_SUNKENOUTER, kAll}}},                              // lsDoubleLowered
};
// The table is indexed directly by the style, so it must hold exactly one row per style up to
// lsDoubleLowered, in enum order; adding a style without a row stops the build.
static_assert(std::size(kStdFrames) == static_cast<size_t>(lsDoubleLowered) + 1);

}  // namespace

bool ZLKDrawFrame3D(plat::TCanvas* canvas, plat::RECT& rect, TZLKBevelStyle style, plat::TColor color1,
                    plat::TColor color2, int width) {
  // These cases draw nothing, leave rect as it was and return false.
  if (width <= 0 || style == bvNone || style == bvShadow) return false;
  // Bevels draw color2 on the top and left and color1 on the bottom and right; lowered styles swap
  // them so the two sides trade colours.
  if (style == bvLowered || style == bvFrameLowered) std::swap(color1, color2);
  if (style == bvNormal) color1 = color2 = plat::clBlack;
  // Frame styles shrink rect by width + 1 on every side: one pixel per pass and one more after the
  // loop. For (0, 0, 10, 10) and width 1 the frames are (0, 0, 9, 9) and (1, 1, 10, 10), and rect
  // comes back as (2, 2, 8, 8).
  if (style == bvFrameLowered || style == bvFrameRaised) {
    // Each pass: a frame in color2, the same frame one pixel right and down
    // in color1; the next pass one pixel further in.
    for (int i = 0; i < width; ++i) {
      FrameOnePixel(canvas, plat::RECT{rect.left, rect.top, rect.right - 1, rect.bottom - 1}, color2);
      FrameOnePixel(canvas, plat::RECT{rect.left + 1, rect.top + 1, rect.right, rect.bottom}, color1);
      plat::InflateRect(&rect, -1, -1);
    }
    plat::InflateRect(&rect, -1, -1);
    return true;
  }
  // A one-pixel bevel uses lines and wider ones use the two polygons; both shrink rect by width on
  // each side.
  if (width == 1) {
    BevelLines(canvas, rect, color2, color1);
  } else {
    BevelPolygons(canvas, rect, width, color2, color1);
  }
  plat::InflateRect(&rect, -width, -width);
  return true;
}

// Draws a shadow depth pixels wide down the right and along the bottom, each starting depth pixels
// in from its far end. It then draws frame_count nested one-pixel frames in the area that remains,
// and it returns true in every case.
bool ZLKDrawFrameShadow(plat::TCanvas* canvas, plat::RECT& rect, plat::TColor frame_color, plat::TColor shadow_color,
                        plat::TColor back_color, int depth, int frame_count, bool is_transparent) {
  canvas->Pen()->SetStyle(plat::psClear);
  // For r = (0, 0, 20, 10) and depth 2 the shadow is (18, 2, 20, 10) and (2, 8, 20, 10). The
  // corners it leaves, (18, 0, 20, 2) and (0, 8, 2, 10), get back_color unless is_transparent is
  // set.
  const plat::RECT r = rect;
  FillSolid(canvas, plat::RECT{r.right - depth, r.top + depth, r.right, r.bottom}, shadow_color);
  FillSolid(canvas, plat::RECT{r.left + depth, r.bottom - depth, r.right, r.bottom}, shadow_color);
  if (!is_transparent) {
    FillSolid(canvas, plat::RECT{r.right - depth, r.top, r.right, r.top + depth}, back_color);
    FillSolid(canvas, plat::RECT{r.left, r.bottom - depth, r.left + depth, r.bottom}, back_color);
  }
  // rect becomes the area left of and above the shadow, then moves in one pixel per frame; with
  // one frame in the example it ends as (1, 1, 17, 7).
  rect = plat::RECT{r.left, r.top, r.right - depth, r.bottom - depth};
  for (int i = 0; i < frame_count; ++i) {
    FrameOnePixel(canvas, rect, frame_color);
    plat::InflateRect(&rect, -1, -1);
  }
  // The pen style is left clear; only its width is set back to one.
  canvas->Pen()->SetWidth(1);
  return true;
}

// Runs the style's steps in order on the same rect, so each step starts inside what the step
// before drew. BF_ADJUST makes DrawEdge shrink rect past the edges it drew, and the move then
// takes off further pixels; extra_flags are added to every step.
void ZLKDrawStdFrame(plat::TCanvas* canvas, plat::RECT& rect, TZLKBorderStyle style, plat::UINT extra_flags) {
  const StdFrameRow& row = kStdFrames[static_cast<size_t>(style)];
  for (const FrameStep& step : row.steps) {
    // A step without an edge only moves the rectangle.
    if (step.edge != 0) {
      plat::DrawEdge(canvas->Handle(), &rect, step.edge, step.flags | plat::BF_ADJUST | extra_flags);
    }
    rect.left += step.move.left;
    rect.top += step.move.top;
    rect.right -= step.move.right;
    rect.bottom -= step.move.bottom;
  }
}

// Returns a number per style and draws nothing: 0 for lsNone, 1 for the three single styles and 2
// for every other style.
int ZLKDrawStdFrameExt(TZLKBorderStyle style) {
  switch (style) {
    case lsNone: return 0;
    case lsSingle:
    case lsSingleRaised:
    case lsSingleLowered: return 1;
    default: return 2;
  }
}

// color1 draws the left and top and color2 the right and bottom, as one connected path. LineTo
// leaves out its end point, so the top-right pixel falls to color2, while the bottom-left pixel,
// drawn first by color1, is never reached again by color2.
void ZLKDrawBorder(plat::TCanvas* canvas, const plat::RECT& rect, plat::TColor color1, plat::TColor color2) {
  UseSolidPen(canvas, color1);
  canvas->MoveTo(rect.left, rect.bottom - 1);
  canvas->LineTo(rect.left, rect.top);
  canvas->LineTo(rect.right - 1, rect.top);
  UseSolidPen(canvas, color2);
  canvas->LineTo(rect.right - 1, rect.bottom - 1);
  canvas->LineTo(rect.left, rect.bottom - 1);
}

// Only a bsSingle border has width: 2 pixels when is_3d, else 1, and every other style gives 0.
int ZLKGetCtrlBorderWidth(bool is_3d, plat::TFormBorderStyle border_style) {
  if (border_style != plat::bsSingle) return 0;
  return is_3d ? 2 : 1;
}

void ZLKDrawTriangle(plat::TCanvas* canvas, int x, int y, int size, plat::TColor color, bool is_down, bool is_enabled) {
  if (size < kMinTriangle || size > kMaxTriangle) return;
  // A disabled triangle is drawn twice, a highlight copy one pixel right and down and then the
  // grey one at (x, y) over it, which leaves a one-pixel light edge below and to the right.
  if (!is_enabled) {
    UseSolidPen(canvas, plat::clHighlightText);
    TriangleRows(canvas, x + 1, y + 1, size, is_down);
    UseSolidPen(canvas, plat::clGrayText);
  } else {
    UseSolidPen(canvas, color);
  }
  TriangleRows(canvas, x, y, size, is_down);
}

}  // namespace zlk
