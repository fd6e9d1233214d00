// The two shields as the ellipses they are made of, at the origin: the
// body (one ellipse, or the lens where two overlap), the two bites taken
// out of its top edge, and the w × h box it is cut to, so nothing lies
// above its top. Shared by the builders and the frames.
#ifndef ZLK_REGIONS_SHIELD_PARTS_H_
#define ZLK_REGIONS_SHIELD_PARTS_H_

#include <utility>
#include <vector>

#include "plat/types.h"

namespace zlk::regions {

struct ShieldParts {
  std::vector<plat::RECT> body;  // intersected
  plat::RECT bites[2];
  plat::RECT box;
};

inline ShieldParts ShieldWithBody(const plat::RECT& rect, std::vector<plat::RECT> body) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  return ShieldParts{
      std::move(body), {{-w / 2, -h / 5, w / 2, h / 5}, {w / 2, -h / 5, w + w / 2, h / 5}}, {0, 0, w, h}};
}

inline ShieldParts RoundShieldParts(const plat::RECT& rect) {
  const int w = rect.right - rect.left;
  const int h = rect.bottom - rect.top;
  return ShieldWithBody(rect, {{0, h / 5 - h, w, h}});
}

inline ShieldParts SharpShieldParts(const plat::RECT& rect) {
  const int w = rect.right - rect.left;
  const int reach = (8 * (rect.bottom - rect.top)) / 7;
  return ShieldWithBody(rect, {{-w, -reach, w, reach}, {0, -reach, 2 * w, reach}});
}

}  // namespace zlk::regions

#endif  // ZLK_REGIONS_SHIELD_PARTS_H_
