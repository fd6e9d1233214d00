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

}  // namespace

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
