// Positions inside Screen->WorkAreaRect().
#include "common/window_place.h"

#include <algorithm>
#include <vector>

namespace quorvel_k {
namespace {

int ClampToSpan(int start, int size, int low, int high) {
  // 64-bit arithmetic: a stored position may be any 32-bit value.
  const int64_t last = std::max<int64_t>(low, static_cast<int64_t>(high) - size);
  return static_cast<int>(std::clamp<int64_t>(start, low, last));
}

int64_t Overlap(int64_t a_start, int64_t a_end, int64_t b_start, int64_t b_end) {
  return std::max<int64_t>(0, std::min(a_end, b_end) - std::max(a_start, b_start));
}

}  // namespace

plat::POINT PlaceBeside(const plat::RECT& other, std::span<const plat::RECT> keep_clear, int width, int height) {
  const plat::POINT sides[] = {{other.right, other.top},
                               {other.left - width, other.top},
                               {other.left, other.bottom},
                               {other.left, other.top - height}};
  // Each side as it is, and moved off each rectangle to keep clear: below
  // it, above it, right and left of it.
  std::vector<plat::POINT> wanted;
  for (const plat::POINT& side : sides) {
    wanted.push_back(side);
    for (const plat::RECT& clear : keep_clear) {
      wanted.push_back({side.x, clear.bottom});
      wanted.push_back({side.x, clear.top - height});
      wanted.push_back({clear.right, side.y});
      wanted.push_back({clear.left - width, side.y});
    }
  }
  // What a window at `at` covers of `rect`, in pixels.
  const auto covered = [&](const plat::POINT& at, const plat::RECT& rect) {
    return Overlap(at.x, int64_t{at.x} + width, rect.left, rect.right) *
           Overlap(at.y, int64_t{at.y} + height, rect.top, rect.bottom);
  };
  // Better: keeps clear what comes first in keep_clear, then covers less of `other`.
  const auto is_better = [&](const plat::POINT& a, const plat::POINT& b) {
    for (const plat::RECT& clear : keep_clear) {
      const bool a_clear = covered(a, clear) == 0;
      const bool b_clear = covered(b, clear) == 0;
      if (a_clear != b_clear) return a_clear;
    }
    return covered(a, other) < covered(b, other);
  };
  plat::POINT best = PlaceInWorkArea(wanted.front().x, wanted.front().y, width, height);
  for (const plat::POINT& at : wanted) {
    const plat::POINT place = PlaceInWorkArea(at.x, at.y, width, height);
    if (is_better(place, best)) best = place;
  }
  return best;
}

plat::POINT PlaceInWorkArea(int left, int top, int width, int height) {
  const plat::RECT area = plat::Screen->WorkAreaRect();
  return plat::POINT{ClampToSpan(left, width, area.left, area.right), ClampToSpan(top, height, area.top, area.bottom)};
}

plat::POINT CentreOfWorkArea(int width, int height) {
  const plat::RECT area = plat::Screen->WorkAreaRect();
  return PlaceInWorkArea(area.left + (area.right - area.left - width) / 2, area.top + (area.bottom - area.top - height) / 2,
                         width, height);
}

}  // namespace quorvel_k
