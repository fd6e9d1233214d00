// A global-memory block owned by one scope: freed when the scope ends,
// however it ends, unless handed on with Release.
#ifndef PLAT_OWNED_GLOBAL_H_
#define PLAT_OWNED_GLOBAL_H_

#include <utility>

#include "plat/global_memory.h"

namespace plat {

class OwnedGlobal {
 public:
  OwnedGlobal() = default;
  explicit OwnedGlobal(HGLOBAL block) : block_(block) {}
  OwnedGlobal(const OwnedGlobal&) = delete;
  OwnedGlobal& operator=(const OwnedGlobal&) = delete;
  ~OwnedGlobal() { Reset(); }

  HGLOBAL get() const { return block_; }
  // Gives the block up: the caller owns it now.
  HGLOBAL Release() { return std::exchange(block_, 0); }
  void Reset(HGLOBAL block = 0) {
    if (block_ != 0) (void)GlobalFree(block_);
    block_ = block;
  }

 private:
  HGLOBAL block_ = 0;
};

}  // namespace plat

#endif  // PLAT_OWNED_GLOBAL_H_
