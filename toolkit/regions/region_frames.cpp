// The frame routines: each builds its shape's region with the builder and
// paints the region's own edge pixels, so a frame never strays outside the
// window it shapes. The colour of an edge pixel comes from the way the
// shape's outline faces there; the caller's clipping region is restored on
// every path.
#include "zlk/region_frames.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "plat/gdi.h"
#include "regions/outline_sides.h"
#include "regions/shield_parts.h"

namespace zlk {
namespace {

using plat::HDC;
using plat::HRGN;
using plat::POINT;
using plat::RECT;
using plat::TColor;
using regions::Outline;

// Owns a region handle.
class Region {
 public:
  explicit Region(HRGN handle) : handle_(handle) {}
  Region(Region&& other) noexcept : handle_(std::exchange(other.handle_, nullptr)) {}
  ~Region() {
    if (handle_) plat::DeleteObject(handle_);
  }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  HRGN get() const { return handle_; }

 private:
  HRGN handle_;
};

Region Empty() { return Region(plat::CreateRectRgn(0, 0, 0, 0)); }

Region Copy(HRGN source) {
  Region copy = Empty();
  plat::CombineRgn(copy.get(), source, nullptr, plat::RGN_COPY);
  return copy;
}

// The pixels of `region` whose four neighbours all lie in it too.
Region Eroded(HRGN region) {
  Region eroded = Copy(region);
  const POINT steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
  for (const POINT step : steps) {
    Region moved = Copy(region);
    plat::OffsetRgn(moved.get(), step.x, step.y);
    plat::CombineRgn(eroded.get(), eroded.get(), moved.get(), plat::RGN_AND);
  }
  return eroded;
}

Region Difference(HRGN a, HRGN b) {
  Region result = Empty();
  plat::CombineRgn(result.get(), a, b, plat::RGN_DIFF);
  return result;
}

std::vector<RECT> Rectangles(HRGN region) {
  const plat::DWORD size = plat::GetRegionData(region, 0, nullptr);
  if (size < sizeof(plat::RGNDATAHEADER)) return {};
  std::vector<char> bytes(size);
  if (plat::GetRegionData(region, size, reinterpret_cast<plat::RGNDATA*>(bytes.data())) != size) return {};
  plat::RGNDATAHEADER header;
  std::memcpy(&header, bytes.data(), sizeof(header));
  const size_t count = std::min<size_t>(header.nCount, (size - sizeof(header)) / sizeof(RECT));
  std::vector<RECT> rects(count);
  if (count > 0) std::memcpy(rects.data(), bytes.data() + sizeof(header), count * sizeof(RECT));
  return rects;
}

// Keeps the DC's clipping region (or its absence) and puts it back.
class ClipKeeper {
 public:
  explicit ClipKeeper(HDC dc) : dc_(dc), saved_(Empty()) { had_clip_ = plat::GetClipRgn(dc, saved_.get()) == 1; }
  ~ClipKeeper() { Restore(); }
  ClipKeeper(const ClipKeeper&) = delete;
  ClipKeeper& operator=(const ClipKeeper&) = delete;
  void Restore() const { plat::SelectClipRgn(dc_, had_clip_ ? saved_.get() : nullptr); }

 private:
  HDC dc_;
  Region saved_;
  bool had_clip_ = false;
};

// Takes a region given in the DC's logical coordinates out of its clipping
// region (which is kept in device coordinates).
void ExcludeFromClip(HDC dc, HRGN logical) {
  POINT origin{0, 0};
  plat::LPtoDP(dc, &origin, 1);
  Region device = Copy(logical);
  plat::OffsetRgn(device.get(), origin.x, origin.y);
  plat::ExtSelectClipRgn(dc, device.get(), plat::RGN_DIFF);
}

// The joint left open in a nose body's frame is this much longer than the
// nose's base at each end.
constexpr int kNoseJointWiden = 2;
constexpr int kRoundNoseJointWiden = 4;

struct Colours {
  TColor light, single, shadow;
};

// What one ring of edge pixels shows: the colour of its lit pixels and of
// its shadowed ones (none: left alone).
struct Ring {
  std::optional<TColor> lit, shaded;
};

// The outer ring and the ring one pixel inside it, by style.
std::pair<Ring, Ring> RingsOf(TZLKRegionBorderStyle style, const Colours& c) {
  switch (style) {
    case rbNone: return {};
    case rbRaised: return {Ring{c.light, c.shadow}, Ring{}};
    case rbLowered: return {Ring{c.shadow, c.light}, Ring{}};
    case rbSingle: return {Ring{c.single, c.single}, Ring{}};
    case rbSingleRaised: return {Ring{c.single, c.single}, Ring{c.light, c.shadow}};
    case rbSingleLowered: return {Ring{c.single, c.single}, Ring{c.shadow, c.light}};
    case rbRaisedpsb: return {Ring{c.light, c.single}, Ring{std::nullopt, c.shadow}};
    case rbLoweredpsb: return {Ring{c.shadow, c.single}, Ring{std::nullopt, c.light}};
  }
  return {};
}

// Solid brushes of the frame's colours, made once per frame.
class Brushes {
 public:
  ~Brushes() {
    for (const auto& [colour, brush] : made_) plat::DeleteObject(brush);
  }
  plat::HBRUSH For(TColor colour) {
    for (const auto& [made_colour, brush] : made_) {
      if (made_colour == colour) return brush;
    }
    made_.emplace_back(colour, plat::CreateSolidBrush(static_cast<plat::COLORREF>(plat::ColorToRGB(colour))));
    return made_.back().second;
  }

 private:
  std::vector<std::pair<TColor, plat::HBRUSH>> made_;
};

// Paints the pixels of `ring` in runs of one colour per row.
void PaintRing(HDC dc, HRGN ring, const Ring& paint, const Outline& outline, Brushes& brushes) {
  if (!paint.lit && !paint.shaded) return;
  for (const RECT& r : Rectangles(ring)) {
    for (int y = r.top; y < r.bottom; ++y) {
      int run_start = r.left;
      std::optional<TColor> run_colour;
      for (int x = r.left; x <= r.right; ++x) {
        std::optional<TColor> colour;
        if (x < r.right) colour = regions::FacesLight(outline(x + 0.5, y + 0.5)) ? paint.lit : paint.shaded;
        if (x < r.right && colour == run_colour) continue;
        if (run_colour) {
          const RECT run{run_start, y, x, y + 1};
          plat::FillRect(dc, &run, brushes.For(*run_colour));
        }
        run_start = x;
        run_colour = colour;
      }
    }
  }
}

// Frames `region` (in the canvas's coordinates) whose shape `outline` tells
// which way each edge pixel faces.
void PaintFrame(HDC dc, HRGN region, const Outline& outline, TZLKRegionBorderStyle style, const Colours& colours) {
  const auto [outer, inner] = RingsOf(style, colours);
  if (!dc || (!outer.lit && !outer.shaded)) return;
  Brushes brushes;
  Region eroded = Eroded(region);
  PaintRing(dc, Difference(region, eroded.get()).get(), outer, outline, brushes);
  if (!inner.lit && !inner.shaded) return;
  PaintRing(dc, Difference(eroded.get(), Eroded(eroded.get()).get()).get(), inner, outline, brushes);
}

// One frame routine's call: the canvas's DC with its clip kept. Without a
// canvas nothing is drawn.
struct Frame {
  Frame(plat::TCanvas* canvas, TZLKRegionBorderStyle style, Colours colours)
      : dc(canvas ? canvas->Handle() : nullptr), clip(dc), style(style), colours(colours) {}
  void Paint(HRGN region, const Outline& outline) const {
    Region owned(region);
    PaintFrame(dc, owned.get(), outline, style, colours);
  }
  HDC dc;
  ClipKeeper clip;
  TZLKRegionBorderStyle style;
  Colours colours;
};

// The band along the body's edge where the nose joins it: two pixels deep
// (the frame's two rings) and `widen` longer than the base at each end.
RECT NoseJoint(const RECT& body, const std::array<POINT, 3>& nose, int widen) {
  const POINT near = nose[1];
  const POINT far = nose[2];
  if (near.x == far.x) {  // on a side
    const int x = near.x == body.left ? body.left : body.right - 2;
    return RECT{x, std::min(near.y, far.y) - widen, x + 2, std::max(near.y, far.y) + widen};
  }
  const int y = near.y == body.top ? body.top : body.bottom - 2;
  return RECT{std::min(near.x, far.x) - widen, y, std::max(near.x, far.x) + widen, y + 2};
}

// The body's corners with the nose let into the edge that holds its base,
// as one outline with no edge between body and nose. A base that does not
// fit on the edge leaves the body's corners alone.
std::vector<POINT> BodyWithNose(const RECT& body, const std::array<POINT, 3>& nose) {
  const POINT corners[4] = {
      {body.left, body.top}, {body.right, body.top}, {body.right, body.bottom}, {body.left, body.bottom}};
  const auto on = [](POINT p, POINT a, POINT b) {
    return (p.x == a.x && a.x == b.x && std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y)) ||
           (p.y == a.y && a.y == b.y && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x));
  };
  const auto farther = [](POINT from, POINT p) { return std::abs(p.x - from.x) + std::abs(p.y - from.y); };
  std::vector<POINT> outline;
  for (int i = 0; i < 4; ++i) {
    const POINT a = corners[i];
    const POINT b = corners[(i + 1) % 4];
    outline.push_back(a);
    if (!on(nose[1], a, b) || !on(nose[2], a, b)) continue;
    const bool near_first = farther(a, nose[1]) <= farther(a, nose[2]);
    outline.push_back(near_first ? nose[1] : nose[2]);
    outline.push_back(nose[0]);
    outline.push_back(near_first ? nose[2] : nose[1]);
  }
  return outline;
}

// The body framed with the joint left out of the clip; then the edge of the
// whole shape limited to the joint and to what lies outside the body's
// rectangle: the nose's two sides, and the body's edge closed up to them.
void PaintNose(const Frame& frame, const RECT& body, HRGN body_region, const std::array<POINT, 3>& nose, int widen,
               HRGN whole, const Outline& outline) {
  Region owned_whole(whole);
  const RECT joint = NoseJoint(body, nose, widen);
  plat::ExcludeClipRect(frame.dc, joint.left, joint.top, joint.right, joint.bottom);
  frame.Paint(body_region, outline);
  frame.clip.Restore();
  Region inside =
      Difference(Region(plat::CreateRectRgnIndirect(&body)).get(), Region(plat::CreateRectRgnIndirect(&joint)).get());
  ExcludeFromClip(frame.dc, inside.get());
  PaintFrame(frame.dc, whole, outline, frame.style, frame.colours);
}

// Each circle of the trail framed and taken out of the clip, the smallest
// first, so each lies in front of the larger ones and of the body.
void PaintTrail(plat::TCanvas* canvas, const Frame& frame, const RECT& rect, int size, int count, TZLKExtPos pos) {
  const Colours& c = frame.colours;
  for (const RECT& circle : ZLKThinkBubbleTrail(rect, size, count, pos)) {
    ZLKFrameEllipticRgn(canvas, circle, c.light, frame.style, c.single, c.shadow);
    ExcludeFromClip(frame.dc, Region(plat::CreateEllipticRgnIndirect(&circle)).get());
  }
}

// A shield's outline from the same ellipses its region is made of.
Outline ShieldOutline(const regions::ShieldParts& parts, const RECT& rect) {
  Outline shape = regions::EllipseOutline(parts.body[0]);
  for (size_t i = 1; i < parts.body.size(); ++i)
    shape = regions::Intersect(std::move(shape), regions::EllipseOutline(parts.body[i]));
  for (const RECT& bite : parts.bites) shape = regions::Subtract(std::move(shape), regions::EllipseOutline(bite));
  shape = regions::Intersect(std::move(shape), regions::RectOutline(parts.box));
  return
      [shape = std::move(shape), dx = rect.left, dy = rect.top](double x, double y) { return shape(x - dx, y - dy); };
}

}  // namespace

void ZLKFrameRectRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style, TColor single,
                     TColor shadow) {
  Frame(canvas, style, {light, single, shadow}).Paint(plat::CreateRectRgnIndirect(&rect), regions::RectOutline(rect));
}

void ZLKFrameEllipticRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                         TColor single, TColor shadow) {
  Frame(canvas, style, {light, single, shadow})
      .Paint(plat::CreateEllipticRgnIndirect(&rect), regions::EllipseOutline(rect));
}

void ZLKFrameRoundRectRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                          TColor single, TColor shadow, int round_x, int round_y) {
  Frame(canvas, style, {light, single, shadow})
      .Paint(plat::CreateRoundRectRgn(rect.left, rect.top, rect.right, rect.bottom, round_x, round_y),
             regions::RoundRectOutline(rect, round_x, round_y));
}

void ZLKFrameStarRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style, TColor single,
                     TColor shadow) {
  Frame(canvas, style, {light, single, shadow})
      .Paint(ZLKCreateStarRgn(rect), regions::PolygonOutline(ZLKStarPoints(rect)));
}

void ZLKFrameRoundShieldRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                            TColor single, TColor shadow) {
  Frame(canvas, style, {light, single, shadow})
      .Paint(ZLKCreateRoundShieldRgn(rect), ShieldOutline(regions::RoundShieldParts(rect), rect));
}

void ZLKFrameSharpShieldRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                            TColor single, TColor shadow) {
  Frame(canvas, style, {light, single, shadow})
      .Paint(ZLKCreateSharpShieldRgn(rect), ShieldOutline(regions::SharpShieldParts(rect), rect));
}

void ZLKFrameDiamondRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                        TColor single, TColor shadow) {
  Frame(canvas, style, {light, single, shadow})
      .Paint(ZLKCreateDiamondRgn(rect), regions::PolygonOutline(ZLKDiamondPoints(rect)));
}

void ZLKFrameOctagonRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                        TColor single, TColor shadow) {
  Frame(canvas, style, {light, single, shadow})
      .Paint(ZLKCreateOctagonRgn(rect), regions::PolygonOutline(ZLKOctagonPoints(rect)));
}

void ZLKFrameCombRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style, TColor single,
                     TColor shadow) {
  Frame(canvas, style, {light, single, shadow})
      .Paint(ZLKCreateCombRgn(rect), regions::PolygonOutline(ZLKCombPoints(rect)));
}

void ZLKFrameHalfRoundRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                          TColor single, TColor shadow) {
  const RECT box{rect.left, 2 * rect.top - rect.bottom, rect.right, rect.bottom};
  ZLKFrameEllipticRgn(canvas, box, light, style, single, shadow);
}

void ZLKFrameNoseRectRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                         TColor single, TColor shadow, int size, TZLKExtPos pos) {
  const Frame frame(canvas, style, {light, single, shadow});
  const RECT body = ZLKShrinkForNose(rect, size, pos);
  const std::array<POINT, 3> nose = ZLKNoseRectTriangle(rect, size, pos);
  PaintNose(frame, body, plat::CreateRectRgnIndirect(&body), nose, kNoseJointWiden,
            ZLKCreateNoseRectRgn(rect, size, pos), regions::PolygonOutline(BodyWithNose(body, nose)));
}

void ZLKFrameRoundNoseRectRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                              TColor single, TColor shadow, int size, int round_x, TZLKExtPos pos, int round_y) {
  const Frame frame(canvas, style, {light, single, shadow});
  const RECT body = ZLKShrinkForNose(rect, size, pos);
  const std::array<POINT, 3> nose = ZLKRoundNoseRectTriangle(rect, size, round_x, pos, round_y);
  PaintNose(frame, body, plat::CreateRoundRectRgn(body.left, body.top, body.right, body.bottom, round_x, round_y), nose,
            kRoundNoseJointWiden, ZLKCreateRoundNoseRectRgn(rect, size, round_x, pos, round_y),
            regions::RoundCorners(regions::PolygonOutline(BodyWithNose(body, nose)), body, round_x, round_y));
}

void ZLKFrameThinkBubbleRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                            TColor single, TColor shadow, int size, int count, TZLKExtPos pos) {
  const Frame frame(canvas, style, {light, single, shadow});
  PaintTrail(canvas, frame, rect, size, count, pos);
  const RECT body = ZLKShrinkForNose(rect, size, pos);
  frame.Paint(plat::CreateRectRgnIndirect(&body), regions::RectOutline(body));
}

void ZLKFrameRoundThinkBubbleRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                                 TColor single, TColor shadow, int size, int count, TZLKExtPos pos, int round_x,
                                 int round_y) {
  const Frame frame(canvas, style, {light, single, shadow});
  PaintTrail(canvas, frame, rect, size, count, pos);
  const RECT body = ZLKShrinkForNose(rect, size, pos);
  frame.Paint(plat::CreateRoundRectRgn(body.left, body.top, body.right, body.bottom, round_x, round_y),
              regions::RoundRectOutline(body, round_x, round_y));
}

void ZLKFrameEllipticThinkBubbleRgn(plat::TCanvas* canvas, const RECT& rect, TColor light, TZLKRegionBorderStyle style,
                                    TColor single, TColor shadow, int size, int count, TZLKExtPos pos) {
  const Frame frame(canvas, style, {light, single, shadow});
  PaintTrail(canvas, frame, rect, size, count, pos);
  const RECT body = ZLKShrinkForNose(rect, size, pos);
  frame.Paint(plat::CreateEllipticRgnIndirect(&body), regions::EllipseOutline(body));
}

void ZLKFramePointListRgn(plat::TCanvas* canvas, const RECT&, TColor light, TZLKRegionBorderStyle style, TColor single,
                          TColor shadow, const TZLKPointList& points) {
  const std::vector<POINT>& p = points.Points();
  if (p.size() < 3) return;
  Frame(canvas, style, {light, single, shadow})
      .Paint(plat::CreatePolygonRgn(p.data(), static_cast<int>(p.size()), plat::ALTERNATE), regions::PolygonOutline(p));
}

}  // namespace zlk
