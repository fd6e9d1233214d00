// A region handle owned for the length of a test, with the membership
// questions the region tests ask, and the window region of a window as one.
#ifndef ZLK_TESTS_OWNED_REGION_H_
#define ZLK_TESTS_OWNED_REGION_H_

#include "plat/gdi.h"
#include "plat/user.h"

namespace zlk::test {

struct Region {
  explicit Region(plat::HRGN handle) : handle(handle) {}
  ~Region() {
    if (handle != nullptr) plat::DeleteObject(handle);
  }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  bool Has(int x, int y) const { return plat::PtInRegion(handle, x, y) != 0; }
  // In the region with a left, right, upper or lower neighbour outside it.
  bool OnEdge(int x, int y) const {
    return Has(x, y) && !(Has(x - 1, y) && Has(x + 1, y) && Has(x, y - 1) && Has(x, y + 1));
  }
  plat::HRGN handle;
};

inline Region RectRegion(int l, int t, int r, int b) { return Region(plat::CreateRectRgn(l, t, r, b)); }

// Whether a region exists and covers exactly what `expected` covers.
inline bool SameRegion(plat::HRGN got, plat::HRGN expected) {
  return got != nullptr && plat::EqualRgn(got, expected) != 0;
}

// A copy of the window's region; null when it has none.
inline plat::HRGN WindowRegionOf(plat::HWND hwnd) {
  plat::HRGN region = plat::CreateRectRgn(0, 0, 0, 0);
  if (plat::GetWindowRgn(hwnd, region) == plat::ERROR) {
    plat::DeleteObject(region);
    return nullptr;
  }
  return region;
}

}  // namespace zlk::test

#endif  // ZLK_TESTS_OWNED_REGION_H_
