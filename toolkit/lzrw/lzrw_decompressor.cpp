// The block decoder. Blocks come from files, so every item is checked before
// it is carried out: it must lie inside the block, a copy must start within
// the output so far, and no item may write past the destination. A breach
// raises a read error; the caller keeps none of the partial output.
#include <algorithm>

#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "zlk/lzrw.h"

namespace zlk {
namespace {

constexpr int kMinCopy = 3;
constexpr int kMinRun = 16;
constexpr int kItemsPerControlWord = 16;

[[noreturn]] void RaiseDamaged() { ZLKRaise<plat::EReadError>(SLZRWDamaged); }

class BlockDecoder {
 public:
  BlockDecoder(std::span<const uint8_t> in, std::span<uint8_t> out) : in_(in), out_(out) {}

  size_t Run() {
    if (in_.empty()) RaiseDamaged();
    if (in_[0] == kZLKLZRWFlagStored) {
      const size_t count = in_.size() - 1;
      if (count > out_.size()) RaiseDamaged();
      std::copy(in_.begin() + 1, in_.end(), out_.begin());
      return count;
    }
    // Any other flag is a coded block, as the coder's readers always took it.
    x_ = 1;
    uint16_t control = TakeBigEndian();
    int bits_left = kItemsPerControlWord;
    while (x_ < in_.size()) {
      if (bits_left == 0) {
        control = TakeBigEndian();
        bits_left = kItemsPerControlWord;
      }
      if (control & 0x8000) {
        CopyOrRun();
      } else {
        Need(1);
        Emit(in_[x_++]);
      }
      control = static_cast<uint16_t>(control << 1);
      --bits_left;
    }
    return y_;
  }

 private:
  void Need(size_t count) const {
    if (count > in_.size() - x_) RaiseDamaged();
  }
  uint16_t TakeBigEndian() {
    Need(2);
    const uint16_t value = static_cast<uint16_t>((in_[x_] << 8) | in_[x_ + 1]);
    x_ += 2;
    return value;
  }
  void Emit(uint8_t value) {
    if (y_ >= out_.size()) RaiseDamaged();
    out_[y_++] = value;
  }

  // Two bytes: a 12-bit distance and a 4-bit length; distance 0 marks a run,
  // whose 16-bit count follows with the byte to repeat.
  void CopyOrRun() {
    Need(2);
    const size_t distance = (static_cast<size_t>(in_[x_]) << 4) | (in_[x_ + 1] >> 4);
    if (distance != 0) {
      const size_t length = (in_[x_ + 1] & 15u) + kMinCopy;
      if (distance > y_ || length > out_.size() - y_) RaiseDamaged();
      // Byte by byte: a copy may overlap the bytes it produces.
      for (size_t i = 0; i < length; ++i) out_[y_ + i] = out_[y_ - distance + i];
      y_ += length;
      x_ += 2;
      return;
    }
    Need(4);
    const size_t length = ((static_cast<size_t>(in_[x_ + 1]) << 8) | in_[x_ + 2]) + kMinRun;
    if (length > out_.size() - y_) RaiseDamaged();
    std::fill_n(out_.begin() + static_cast<std::ptrdiff_t>(y_), length, in_[x_ + 3]);
    y_ += length;
    x_ += 4;
  }

  std::span<const uint8_t> in_;
  std::span<uint8_t> out_;
  size_t x_ = 0;
  size_t y_ = 0;
};

}  // namespace

uint16_t ZLKLZRWDecompress(std::span<const uint8_t> source, std::span<uint8_t> dest) {
  // Block lengths are 16-bit, and so is the count of bytes produced.
  if (source.size() > 0xFFFF) RaiseDamaged();
  dest = dest.first(std::min<size_t>(dest.size(), 0xFFFF));
  return static_cast<uint16_t>(BlockDecoder(source, dest).Run());
}

}  // namespace zlk
