// A region handle owned for the length of a test, with the membership
// questions the region tests ask.
#ifndef ZLK_TESTS_OWNED_REGION_H_
#define ZLK_TESTS_OWNED_REGION_H_

#include "plat/gdi.h"

namespace zlk::test {

struct Region {
  explicit Region(plat::HRGN handle) : handle(handle) {}
  ~Region() { plat::DeleteObject(handle); }
  Region(const Region&) = delete;
  Region& operator=(const Region&) = delete;
  bool Has(int x, int y) const { return plat::PtInRegion(handle, x, y) != 0; }
  // In the region with a left, right, upper or lower neighbour outside it.
  bool OnEdge(int x, int y) const {
    return Has(x, y) && !(Has(x - 1, y) && Has(x + 1, y) && Has(x, y - 1) && Has(x, y + 1));
  }
  plat::HRGN handle;
};

}  // namespace zlk::test

#endif  // ZLK_TESTS_OWNED_REGION_H_
