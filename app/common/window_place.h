// Where the program's windows may stand: wholly inside the screen's work
// area, so a stored position can never put a borderless window out of reach.
#ifndef APP_COMMON_WINDOW_PLACE_H_
#define APP_COMMON_WINDOW_PLACE_H_

#include <span>

#include "plat/forms/forms.h"

namespace quorvel_k {

// The top left nearest to (left, top) at which a window of `width` by
// `height` lies inside the work area (at its top left when it is larger).
plat::POINT PlaceInWorkArea(int left, int top, int width, int height);
// The top left that centres such a window in the work area.
plat::POINT CentreOfWorkArea(int width, int height);
// The top left of such a window beside `other` (a window's bounds): right of
// it, else left, below or above, inside the work area. Where none of them
// fits, a place that leaves `keep_clear` uncovered (parts of `other` on the
// screen, the most important first: the first kept clear wherever some
// place can, then the next), and of those the one that covers the least of
// `other`.
plat::POINT PlaceBeside(const plat::RECT& other, std::span<const plat::RECT> keep_clear, int width, int height);

}  // namespace quorvel_k

#endif  // APP_COMMON_WINDOW_PLACE_H_
