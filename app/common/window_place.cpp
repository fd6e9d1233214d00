// Positions inside Screen->WorkAreaRect().
#include "common/window_place.h"

#include <algorithm>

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

plat::POINT PlaceBeside(const plat::RECT& other, int width, int height) {
  const plat::POINT wanted[] = {{other.right, other.top},
                                {other.left - width, other.top},
                                {other.left, other.bottom},
                                {other.left, other.top - height}};
  plat::POINT best{};
  int64_t least = -1;
  for (const plat::POINT& at : wanted) {
    const plat::POINT place = PlaceInWorkArea(at.x, at.y, width, height);
    const int64_t covered = Overlap(place.x, int64_t{place.x} + width, other.left, other.right) *
                            Overlap(place.y, int64_t{place.y} + height, other.top, other.bottom);
    if (least < 0 || covered < least) {
      best = place;
      least = covered;
    }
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
