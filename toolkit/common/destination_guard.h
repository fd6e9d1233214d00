// All-or-nothing writes and loads onto a stream: the guard notes the
// stream's size and position, and puts both back when it goes out of scope
// undismissed, so a refusal leaves nothing of a half-written item behind.
#ifndef ZLK_COMMON_DESTINATION_GUARD_H_
#define ZLK_COMMON_DESTINATION_GUARD_H_

#include <cstdint>

#include "plat/forms/streams.h"

namespace zlk {

class DestinationGuard {
 public:
  explicit DestinationGuard(plat::TStream& dest) : dest_(dest), size_(dest.Size()), position_(dest.Position()) {}
  DestinationGuard(const DestinationGuard&) = delete;
  DestinationGuard& operator=(const DestinationGuard&) = delete;
  ~DestinationGuard() {
    if (is_dismissed_) return;
    try {
      dest_.SetSize(size_);
      dest_.SetPosition(position_);
    } catch (...) {
      // The refusal on its way out says what went wrong; a file that cannot
      // be cut back is left to its own stream's clean-up.
    }
  }
  void Dismiss() { is_dismissed_ = true; }

 private:
  plat::TStream& dest_;
  int64_t size_;
  int64_t position_;
  bool is_dismissed_ = false;
};

}  // namespace zlk

#endif  // ZLK_COMMON_DESTINATION_GUARD_H_
