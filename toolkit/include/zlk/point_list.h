// An ordered list of points that tells its owner when it changes. Points
// are full 32-bit pairs, so negative coordinates survive.
#ifndef ZLK_POINT_LIST_H_
#define ZLK_POINT_LIST_H_

#include <vector>

#include "plat/forms/object.h"
#include "plat/types.h"

namespace zlk {

class TZLKPointList : public plat::TObject {
 public:
  int Count() const { return static_cast<int>(points_.size()); }
  // (0, 0) for an index outside the list.
  plat::POINT GetPoint(int index) const;
  // An index outside the list is ignored.
  void PutPoint(int index, plat::POINT point);
  void AddPoint(plat::POINT point);
  void Delete(int index);
  void Clear();
  // Replaces the other list's points by these.
  void Clone(TZLKPointList& other) const;
  const std::vector<plat::POINT>& Points() const { return points_; }

  // Changes inside a bracket fire OnChange once, when the last one closes.
  void BeginUpdate() { ++update_count_; }
  void EndUpdate();
  plat::TNotifyEvent OnChange;

 private:
  void Changed();

  std::vector<plat::POINT> points_;
  int update_count_ = 0;
  bool is_changed_ = false;
};

}  // namespace zlk

#endif  // ZLK_POINT_LIST_H_
