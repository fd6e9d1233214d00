// The point list: changes notify at once or when the last bracket closes.
#include "zlk/point_list.h"

namespace zlk {

// An index out of range yields a zero point instead of failing.
plat::POINT TZLKPointList::GetPoint(int index) const {
  if (index < 0 || index >= Count()) return plat::POINT{};
  return points_[static_cast<size_t>(index)];
}

// An out-of-range index is ignored, with no change reported, just as in Delete.
void TZLKPointList::PutPoint(int index, plat::POINT point) {
  if (index < 0 || index >= Count()) return;
  points_[static_cast<size_t>(index)] = point;
  Changed();
}

void TZLKPointList::AddPoint(plat::POINT point) {
  points_.push_back(point);
  Changed();
}

void TZLKPointList::Delete(int index) {
  if (index < 0 || index >= Count()) return;
  points_.erase(points_.begin() + index);
  Changed();
}

void TZLKPointList::Clear() {
  if (points_.empty()) return;
  points_.clear();
  Changed();
}

// Only the target list reports a change. This list is left untouched.
void TZLKPointList::Clone(TZLKPointList& other) const {
  other.points_ = points_;
  other.Changed();
}

// Extra calls never push the count below zero. A whole bracket reports at most once, and only if
// something changed inside it.
void TZLKPointList::EndUpdate() {
  if (update_count_ > 0) --update_count_;
  if (update_count_ == 0 && is_changed_) {
    is_changed_ = false;
    if (OnChange) OnChange(this);
  }
}

// Inside a bracket, the change is only remembered until the last EndUpdate.
void TZLKPointList::Changed() {
  if (update_count_ > 0) {
    is_changed_ = true;
    return;
  }
  if (OnChange) OnChange(this);
}

}  // namespace zlk
