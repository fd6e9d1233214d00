// Region arithmetic on banded rectangle lists: every operation sweeps the
// y-breakpoints of both operands, combines the spans of each slice and
// merges equal neighbouring bands, so results are always canonical.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "plat/gdi.h"
#include "plat/gdi_region.h"

namespace plat::gdi {

namespace {

using Span = std::pair<int, int>;
using Spans = std::vector<Span>;

// Sorts spans and merges the ones that overlap or touch.
void NormalizeSpans(Spans& spans) {
  // Sorting by start, then end, lets one pass merge: each span either extends the last output span
  // or starts a new one.
  std::sort(spans.begin(), spans.end());
  Spans out;
  for (const Span& s : spans) {
    // Empty or reversed spans are dropped here, so callers may pass them without checking.
    if (s.first >= s.second) continue;
    // Touching spans merge as well as overlapping ones: [0,2) and [2,5) become [0,5), leaving one
    // span per run of covered pixels.
    if (!out.empty() && s.first <= out.back().second) {
      out.back().second = std::max(out.back().second, s.second);
    } else {
      out.push_back(s);
    }
  }
  spans.swap(out);
}

// Decides whether an elementary piece is kept, given which operands cover it; any mode not listed
// keeps exactly what A covers.
bool Keep(int mode, bool in_a, bool in_b) {
  switch (mode) {
    case RGN_AND: return in_a && in_b;
    case RGN_OR: return in_a || in_b;
    case RGN_XOR: return in_a != in_b;
    case RGN_DIFF: return in_a && !in_b;
    default: return in_a;
  }
}

// Combines two sorted, separate span lists into `out`; `xs` is scratch.
void CombineSpans(const Spans& a, const Spans& b, int mode, std::vector<int>& xs, Spans& out) {
  // Every edge of both lists cuts the line into elementary intervals in which neither operand
  // changes, so testing the left end x0 decides the whole interval. Example with RGN_XOR, a
  // {[0,4)} and b {[2,6)}: xs is {0,2,4,6}; [0,2) is in a only and kept, [2,4) is in both and
  // dropped, [4,6) is in b only and kept, giving {[0,2),[4,6)}.
  xs.clear();
  for (const Span& s : a) xs.insert(xs.end(), {s.first, s.second});
  for (const Span& s : b) xs.insert(xs.end(), {s.first, s.second});
  std::sort(xs.begin(), xs.end());
  // Duplicate edges are removed so no interval has zero width.
  xs.erase(std::unique(xs.begin(), xs.end()), xs.end());
  out.clear();
  size_t ia = 0, ib = 0;
  for (size_t i = 0; i + 1 < xs.size(); ++i) {
    const int x0 = xs[i], x1 = xs[i + 1];
    while (ia < a.size() && a[ia].second <= x0) ++ia;
    while (ib < b.size() && b[ib].second <= x0) ++ib;
    // The cursors only move forward because intervals are visited left to right over sorted
    // inputs; once spans ending at or before x0 are skipped, the current span covers x0 only if it
    // starts at or before it.
    const bool in_a = ia < a.size() && a[ia].first <= x0;
    const bool in_b = ib < b.size() && b[ib].first <= x0;
    if (!Keep(mode, in_a, in_b)) continue;
    // Kept intervals that meet are joined, so the output stays sorted, separate and free of
    // touching neighbours.
    if (!out.empty() && out.back().second == x0) {
      out.back().second = x1;
    } else {
      out.emplace_back(x0, x1);
    }
  }
}

// One horizontal band of a region: rectangles first to first + count - 1 share top and bottom.
struct Band {
  int top, bottom;
  size_t first, count;
};

// Groups consecutive rectangles with the same top, which relies on rectangles being stored band by
// band; the band's bottom comes from its first rectangle.
std::vector<Band> BandsOf(const std::vector<RECT>& rects) {
  std::vector<Band> bands;
  for (size_t i = 0; i < rects.size(); ++i) {
    if (bands.empty() || bands.back().top != rects[i].top) {
      bands.push_back({rects[i].top, rects[i].bottom, i, 0});
    }
    ++bands.back().count;
  }
  return bands;
}

// Overwrites spans with the band's left and right edges, in stored order.
void SpansOf(const std::vector<RECT>& rects, const Band& band, Spans& spans) {
  spans.clear();
  for (size_t i = band.first; i < band.first + band.count; ++i) spans.emplace_back(rects[i].left, rects[i].right);
}

// Doubled coordinates keep the pixel-centre tests in integers: a pixel x has
// its centre at 2x + 1.
using Wide = __int128;

// Whether the pixel centre (2x+1, 2y+1) lies in the ellipse centred at
// (cx2, cy2) (doubled) with full axes w and h.
bool InEllipse(int64_t x2, int64_t y2, int64_t cx2, int64_t cy2, int64_t w, int64_t h) {
  // The test is (dx/w)² + (dy/h)² ≤ 1 on doubled offsets against full axes, multiplied out by w²h²
  // to stay in integers; products of four such factors exceed 64 bits, hence Wide.
  const Wide dx = x2 - cx2, dy = y2 - cy2;
  return dx * dx * Wide(h) * h + dy * dy * Wide(w) * w <= Wide(w) * w * Wide(h) * h;
}

}  // namespace

// An empty rectangle gives an empty region with default bounds, so a region holds only non-empty
// rectangles.
Region::Region(const RECT& rect) {
  if (!IsEmptyRect(rect)) {
    rects_.push_back(rect);
    bounds_ = rect;
  }
}

void Region::AppendBand(int top, int bottom, const Spans& spans) { AppendBand(top, bottom, spans.data(), spans.size()); }

// Bands must arrive top to bottom with sorted, separate spans, and Finish must run after the last
// one to set the bounds.
void Region::AppendBand(int top, int bottom, const Span* spans, size_t count) {
  // An empty band adds nothing; the band after it then no longer touches the last stored one, so
  // no merge crosses the gap.
  if (count == 0 || top >= bottom) return;
  // Merge with the band above when it touches and holds the same spans.
  if (!rects_.empty() && rects_.back().bottom == top) {
    size_t first = rects_.size();
    while (first > 0 && rects_[first - 1].top == rects_.back().top) --first;
    // The bands match only when the counts agree and every left and right pair is equal. Example:
    // band [0,1) with {[2,5)} followed by [1,2) with {[2,5)} becomes one band [0,2).
    bool same = rects_.size() - first == count;
    for (size_t i = 0; same && i < count; ++i) {
      same = rects_[first + i].left == spans[i].first && rects_[first + i].right == spans[i].second;
    }
    if (same) {
      // Extending bottoms in place keeps the list canonical: no two touching bands hold equal
      // spans.
      for (size_t i = first; i < rects_.size(); ++i) rects_[i].bottom = bottom;
      return;
    }
  }
  for (size_t i = 0; i < count; ++i) rects_.push_back(RECT{spans[i].first, top, spans[i].second, bottom});
}

// An empty region gets all-zero bounds. Otherwise top and bottom come from the first and last
// bands, as bands are in y order, while left and right need a scan because any band may be widest.
void Region::Finish() {
  if (rects_.empty()) {
    bounds_ = RECT{};
    return;
  }
  bounds_ = RECT{rects_.front().left, rects_.front().top, rects_.front().right, rects_.back().bottom};
  for (const RECT& r : rects_) {
    bounds_.left = std::min(bounds_.left, r.left);
    bounds_.right = std::max(bounds_.right, r.right);
  }
}

// Row i covers the single pixel row top + i; its spans may be unsorted or overlapping because each
// row is normalised first, and equal consecutive rows merge into taller bands.
Region Region::FromRows(int top, const std::vector<Spans>& rows) {
  Region region;
  for (size_t i = 0; i < rows.size(); ++i) {
    Spans spans = rows[i];
    NormalizeSpans(spans);
    const int y = top + static_cast<int>(i);
    region.AppendBand(y, y + 1, spans);
  }
  region.Finish();
  return region;
}

// Builds the shape row by row with pixel-centre tests: rows between the corner ellipse centres
// span the whole box, the others are trimmed at both ends by a corner ellipse.
Region Region::RoundRect(const RECT& box_in, int ellipse_width, int ellipse_height) {
  const RECT box = NormalizedRect(box_in);
  if (IsEmptyRect(box)) return Region();
  const int64_t w = int64_t{box.right} - box.left, h = int64_t{box.bottom} - box.top;
  // Ellipse sizes are taken as absolute values and clamped to the box size.
  const int64_t ew = std::clamp<int64_t>(std::abs(int64_t{ellipse_width}), 0, w);
  const int64_t eh = std::clamp<int64_t>(std::abs(int64_t{ellipse_height}), 0, h);
  // Below 2 pixels on either axis there is no visible rounding, so the plain box is returned.
  if (ew < 2 || eh < 2) return Region(box);
  // Corner ellipses centred at left + ew/2 (the right ones mirror them) and
  // at top + eh/2 or bottom - eh/2; doubled coordinates keep them integral.
  const int64_t cx_left2 = 2 * int64_t{box.left} + ew;
  const int64_t cy_top2 = 2 * int64_t{box.top} + eh, cy_bottom2 = 2 * int64_t{box.bottom} - eh;
  Region region;
  for (int y = box.top; y < box.bottom; ++y) {
    const int64_t y2 = 2 * int64_t{y} + 1;
    int64_t cy2 = 0;
    // A row whose doubled centre lies above the top ellipse centre uses it and one below the
    // bottom centre uses that; rows between, ends included, are full width.
    if (y2 < cy_top2) {
      cy2 = cy_top2;
    } else if (y2 > cy_bottom2) {
      cy2 = cy_bottom2;
    } else {
      const Span whole{box.left, box.right};
      region.AppendBand(y, y + 1, &whole, 1);
      continue;
    }
    // Half-extent of the corner ellipse at this row, then exact fix-up.
    const double dy = static_cast<double>(y2 - cy2) / static_cast<double>(eh);
    // Zero beyond the ellipse's vertical reach, which the loops below then correct.
    const double half = dy * dy >= 1.0 ? 0.0 : static_cast<double>(ew) * std::sqrt(1.0 - dy * dy);  // doubled units
    // A pixel is inside when its centre lies at or right of the left ellipse centre or within the
    // ellipse itself.
    auto inside = [&](int64_t x) {
      const int64_t x2 = 2 * x + 1;
      return x2 >= cx_left2 || InEllipse(x2, y2, cx_left2, cy2, ew, eh);
    };
    // A floating-point estimate that truncating division and rounding can leave a pixel off, so it
    // is clamped and the two loops move it to the exact first inside pixel. Example: box
    // {0,0,10,10}, ew = eh = 4: cx_left2 = 4, row 0 has y2 = 1, cy2 = 4, dy = -0.75, half ≈ 2.65,
    // estimate (4 - 2 - 1) / 2 = 0; pixel 0 (x2 = 1) fails InEllipse, pixel 1 (x2 = 3) passes, so
    // left = 1 and right = 9.
    int64_t left = (cx_left2 - static_cast<int64_t>(std::floor(half)) - 1) / 2;
    left = std::clamp<int64_t>(left, box.left, box.right);
    while (left > box.left && inside(left - 1)) --left;
    while (left < box.right && !inside(left)) ++left;
    // The right edge mirrors the left one about the box's centre.
    const int64_t right = int64_t{box.left} + int64_t{box.right} - left;
    const Span row{static_cast<int>(left), static_cast<int>(right)};
    // Narrow rows can come out empty and are skipped.
    if (left < right) region.AppendBand(y, y + 1, &row, 1);
  }
  region.Finish();
  return region;
}

// An ellipse is a round rectangle whose corner ellipse spans the whole normalised box.
Region Region::Ellipse(const RECT& box) {
  const RECT b = NormalizedRect(box);
  return RoundRect(b, b.right - b.left, b.bottom - b.top);
}

// Scan-converts by sampling each pixel row at y + 0.5 against every non-horizontal edge; counts[p]
// consecutive points form polygon p, and each polygon closes back to its first point.
Region Region::Polygons(const POINT* points, const int* counts, int polygons, int fill_mode) {
  struct Edge {
    double x0, y0, x1, y1;
    int direction;
  };
  std::vector<Edge> edges;
  // Rows run from the smallest to the largest vertex y, bottom excluded.
  int64_t top = INT64_MAX, bottom = INT64_MIN;
  size_t offset = 0;
  for (int p = 0; p < polygons; ++p) {
    const int n = counts[p];
    for (int i = 0; i < n; ++i) {
      const POINT& a = points[offset + i];
      const POINT& b = points[offset + (i + 1) % n];
      top = std::min<int64_t>(top, a.y);
      bottom = std::max<int64_t>(bottom, a.y);
      // Horizontal edges never cross a sample row. Others are stored top to bottom with direction
      // +1 when they run downward and -1 when upward, for the winding count.
      if (a.y == b.y) continue;
      if (a.y < b.y) {
        edges.push_back({double(a.x), double(a.y), double(b.x), double(b.y), 1});
      } else {
        edges.push_back({double(b.x), double(b.y), double(a.x), double(a.y), -1});
      }
    }
    offset += static_cast<size_t>(n);
  }
  Region region;
  if (edges.empty()) return region;
  std::vector<std::pair<double, int>> crossings;
  for (int64_t y = top; y < bottom; ++y) {
    const double yc = static_cast<double>(y) + 0.5;
    crossings.clear();
    for (const Edge& e : edges) {
      // Half-open in y, so a vertex shared by two edges is counted once.
      if (yc < e.y0 || yc >= e.y1) continue;
      crossings.emplace_back(e.x0 + (yc - e.y0) * (e.x1 - e.x0) / (e.y1 - e.y0), e.direction);
    }
    std::sort(crossings.begin(), crossings.end());
    Spans spans;
    int winding = 0;
    for (size_t i = 0; i + 1 < crossings.size(); ++i) {
      winding += crossings[i].second;
      // WINDING fills where the running sum of directions is nonzero; otherwise every other gap
      // between crossings is filled.
      const bool inside = fill_mode == WINDING ? winding != 0 : (i % 2) == 0;
      if (!inside) continue;
      // Pixels whose centre x + 0.5 lies in [xa, xb).
      const double xa = std::ceil(crossings[i].first - 0.5), xb = std::ceil(crossings[i + 1].first - 0.5);
      if (xa < xb) spans.emplace_back(static_cast<int>(xa), static_cast<int>(xb));
    }
    // Spans from separate gaps or polygons can touch or overlap; normalising restores the band
    // invariants.
    NormalizeSpans(spans);
    region.AppendBand(static_cast<int>(y), static_cast<int>(y) + 1, spans);
  }
  region.Finish();
  return region;
}

// Returns nullopt for any empty rectangle, a band whose rectangles differ in bottom, overlap or go
// right to left, or a band starting above the previous one's bottom; touching rectangles are
// accepted and merged.
std::optional<Region> Region::FromBandedRects(const RECT* rects, size_t count) {
  Region region;
  for (size_t i = 0; i < count; ++i) {
    const RECT& r = rects[i];
    if (r.left >= r.right || r.top >= r.bottom) return std::nullopt;
    if (i > 0) {
      const RECT& p = rects[i - 1];
      if (r.top == p.top) {
        // Same band: same bottom, left to right, no overlap.
        if (r.bottom != p.bottom || r.left < p.right) return std::nullopt;
      } else if (r.top < p.bottom) {
        return std::nullopt;  // a new band starts below the one before
      }
    }
  }
  // Rebuild band by band so touching spans and equal bands merge.
  std::vector<RECT> copy(rects, rects + count);
  Spans spans;
  for (const Band& band : BandsOf(copy)) {
    SpansOf(copy, band, spans);
    NormalizeSpans(spans);
    region.AppendBand(band.top, band.bottom, spans);
  }
  region.Finish();
  return region;
}

Region Region::Combine(const Region& a, const Region& b, int mode) {
  // RGN_COPY yields a copy of a and ignores b.
  if (mode == RGN_COPY) return a;
  // Intersection with a single rectangle goes through Intersected, which gives the same canonical
  // result.
  if (mode == RGN_AND) {
    if (a.empty() || b.empty()) return Region();
    if (b.rects_.size() == 1) return a.Intersected(b.rects_[0]);
    if (a.rects_.size() == 1) return b.Intersected(a.rects_[0]);
  }
  // Between two consecutive y breakpoints each operand has at most one band, so each slice
  // combines one span list per side. Example: a band [0,4) and b band [2,6) give ys {0,2,4,6} and
  // slices [0,2) with a only, [2,4) with both, [4,6) with b only.
  std::vector<int> ys;
  for (const RECT& r : a.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  for (const RECT& r : b.rects_) ys.insert(ys.end(), {r.top, r.bottom});
  std::sort(ys.begin(), ys.end());
  ys.erase(std::unique(ys.begin(), ys.end()), ys.end());
  const std::vector<Band> bands_a = BandsOf(a.rects_), bands_b = BandsOf(b.rects_);
  size_t ia = 0, ib = 0;
  Region out;
  // Scratch reused by every slice.
  Spans sa, sb, combined;
  std::vector<int> xs;
  for (size_t i = 0; i + 1 < ys.size(); ++i) {
    const int y0 = ys[i], y1 = ys[i + 1];
    while (ia < bands_a.size() && bands_a[ia].bottom <= y0) ++ia;
    while (ib < bands_b.size() && bands_b[ib].bottom <= y0) ++ib;
    const bool has_a = ia < bands_a.size() && bands_a[ia].top <= y0;
    const bool has_b = ib < bands_b.size() && bands_b[ib].top <= y0;
    // Gaps covered by neither operand are skipped; slices whose combined spans are empty are
    // dropped by AppendBand.
    if (!has_a && !has_b) continue;
    sa.clear();
    sb.clear();
    if (has_a) SpansOf(a.rects_, bands_a[ia], sa);
    if (has_b) SpansOf(b.rects_, bands_b[ib], sb);
    CombineSpans(sa, sb, mode, xs, combined);
    // AppendBand merges equal touching slices, so the result is canonical.
    out.AppendBand(y0, y1, combined);
  }
  out.Finish();
  return out;
}

// No rectangles give NULLREGION, one gives SIMPLEREGION, more give COMPLEXREGION.
int Region::Complexity() const {
  if (rects_.empty()) return NULLREGION;
  return rects_.size() == 1 ? SIMPLEREGION : COMPLEXREGION;
}

bool Region::Contains(int x, int y) const {
  // The half-open bounds test rejects most outside points before any search.
  if (x < bounds_.left || x >= bounds_.right || y < bounds_.top || y >= bounds_.bottom) return false;
  // Bottoms never decrease through the list, so upper_bound finds the first rectangle with bottom
  // > y; only its band can hold y, and the scan stops at the first rectangle starting below y.
  auto it = std::upper_bound(rects_.begin(), rects_.end(), y, [](int v, const RECT& r) { return v < r.bottom; });
  for (; it != rects_.end() && it->top <= y; ++it) {
    if (x >= it->left && x < it->right) return true;
  }
  return false;
}

bool Region::Intersects(const RECT& rect) const {
  // The bounds check rejects quickly; otherwise every rectangle is tested in turn.
  if (IsEmptyRect(IntersectRects(rect, bounds_))) return false;
  for (const RECT& r : rects_) {
    if (!IsEmptyRect(IntersectRects(r, rect))) return true;
  }
  return false;
}

void Region::Offset(int dx, int dy) {
  for (RECT& r : rects_) {
    r.left += dx;
    r.right += dx;
    r.top += dy;
    r.bottom += dy;
  }
  // An empty region keeps its zero bounds unchanged.
  if (!rects_.empty()) {
    bounds_.left += dx;
    bounds_.right += dx;
    bounds_.top += dy;
    bounds_.bottom += dy;
  }
}

// Clips each band to the rectangle; bands that come out equal and touching
// merge as they are appended, so the result is what Combine gives.
Region Region::Intersected(const RECT& rect) const {
  // A single rectangle is clipped directly; the constructor turns an empty result into an empty
  // region.
  if (rects_.size() == 1) return Region(IntersectRects(rects_[0], rect));
  Region out;
  if (IsEmptyRect(IntersectRects(bounds_, rect))) return out;
  Spans spans;
  // The first rectangle whose bottom lies below rect.top opens the first band that can meet the
  // rectangle.
  auto band = std::upper_bound(rects_.begin(), rects_.end(), rect.top,
                               [](int y, const RECT& r) { return y < r.bottom; });
  while (band != rects_.end() && band->top < rect.bottom) {
    const int top = std::max(band->top, rect.top), bottom = std::min(band->bottom, rect.bottom);
    spans.clear();
    auto it = band;
    // Walks every rectangle of the band and stops on the next band's first one, which becomes the
    // next start.
    for (; it != rects_.end() && it->top == band->top; ++it) {
      const int left = std::max(it->left, rect.left), right = std::min(it->right, rect.right);
      if (left < right) spans.emplace_back(left, right);
    }
    // A band clipped to nothing is dropped by AppendBand.
    out.AppendBand(top, bottom, spans);
    band = it;
  }
  out.Finish();
  return out;
}

// Only rectangle lists are compared: canonical regions with equal coverage hold identical lists,
// and bounds follow from the rectangles.
bool Region::operator==(const Region& other) const {
  if (rects_.size() != other.rects_.size()) return false;
  for (size_t i = 0; i < rects_.size(); ++i) {
    const RECT &a = rects_[i], &b = other.rects_[i];
    if (a.left != b.left || a.top != b.top || a.right != b.right || a.bottom != b.bottom) return false;
  }
  return true;
}

}  // namespace plat::gdi
