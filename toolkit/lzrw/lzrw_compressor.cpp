// The block compressor. Items run ahead of the fallback decision by up to
// five bytes, so every write is checked against the destination: a write that
// would land outside it can only happen on a block that ends up stored, and
// is dropped. The bytes of every block therefore match the coder's layout
// exactly, whatever the destination's size.
#include <algorithm>
#include <memory>
#include <new>

#include "common/texts.h"
#include "plat/forms/exceptions.h"
#include "zlk/lzrw.h"

namespace zlk {
namespace {

constexpr int kHashEntries = 4096;
constexpr uint16_t kEmptySlot = 0xFFFF;
constexpr int kMaxDistance = 4095;
constexpr int kMinCopy = 3;
constexpr int kMaxCopy = 18;
constexpr int kMinRun = 16;
constexpr int kMaxRun = 4095;
constexpr int kItemsPerControlWord = 16;
constexpr size_t kMaxSourceBytes = 65534;  // the result, N + 1, must fit 16 bits

// Output with every write checked against the destination's size.
class BlockWriter {
 public:
  explicit BlockWriter(std::span<uint8_t> dest) : dest_(dest) {}
  void Put(size_t index, uint8_t value) {
    if (index < dest_.size()) dest_[index] = value;
  }
  void PutBigEndian(size_t index, uint16_t value) {
    Put(index, static_cast<uint8_t>(value >> 8));
    Put(index + 1, static_cast<uint8_t>(value));
  }

 private:
  std::span<uint8_t> dest_;
};

int HashOfPrefix(const uint8_t* prefix) {
  uint32_t hash = ((((static_cast<uint32_t>(prefix[0]) * 16) ^ prefix[1]) * 16) ^ prefix[2]) * 40543u;
  return static_cast<int>((hash >> 4) & 0xFFF);
}

// Equal bytes from x on, counting the byte at x; at most kMaxRun.
int RunLength(std::span<const uint8_t> source, int x) {
  const int n = static_cast<int>(source.size());
  int length = 1;
  while (x + length < n && length < kMaxRun && source[x] == source[x + length]) ++length;
  return length;
}

struct Copy {
  int distance = 0;
  int length = 0;
};

// The table's candidate for the prefix at x, if it still lies within reach;
// the table keeps x as the latest position of that prefix either way. A
// prefix needs three bytes, so the last two positions never start a copy.
Copy FindCopy(std::span<const uint8_t> source, int x, uint16_t* table) {
  const int n = static_cast<int>(source.size());
  if (x + 2 >= n) return {};
  const int hash = HashOfPrefix(&source[x]);
  const uint16_t slot = table[hash];
  table[hash] = static_cast<uint16_t>(x);
  // Positions from 32768 on are held as negative numbers, which puts them
  // out of reach for ever: only the first 32768 bytes serve as sources.
  const int candidate = static_cast<int16_t>(slot);
  if (slot == kEmptySlot || x - candidate >= kMaxDistance + 1) return {};
  int length = 0;
  while (length < kMaxCopy && x + length < n && source[x + length] == source[candidate + length]) {
    ++length;
  }
  if (length < kMinCopy) return {};
  return {x - candidate, length};
}

}  // namespace

uint16_t ZLKLZRWCompress(std::span<const uint8_t> source, std::span<uint8_t> dest) {
  if (source.size() > kMaxSourceBytes || dest.size() < source.size() + 1) {
    ZLKRaise<plat::EInvalidPointer>(SLZRWError);
  }
  std::unique_ptr<uint16_t[]> table(new (std::nothrow) uint16_t[kHashEntries]);
  if (!table) ZLKRaise<plat::EInvalidPointer>(SLZRWError);
  std::fill_n(table.get(), kHashEntries, kEmptySlot);

  const int n = static_cast<int>(source.size());
  BlockWriter out(dest);
  out.Put(0, kZLKLZRWFlagCompressed);
  int x = 0;
  int y = 3;
  int control_at = 1;
  int items = 0;
  uint16_t control = 0;
  while (x < n && y <= n) {
    if (items == kItemsPerControlWord) {
      out.PutBigEndian(control_at, control);
      control_at = y;
      y += 2;
      items = 0;
    }
    const int run = RunLength(source, x);
    if (run >= kMinRun) {
      out.Put(y, 0);
      out.PutBigEndian(y + 1, static_cast<uint16_t>(run - kMinRun));
      out.Put(y + 3, source[x]);
      y += 4;
      x += run;
      control = static_cast<uint16_t>(control * 2 + 1);
    } else if (const Copy copy = FindCopy(source, x, table.get()); copy.length > 0) {
      out.PutBigEndian(y, static_cast<uint16_t>(copy.distance * 16 + (copy.length - kMinCopy)));
      y += 2;
      x += copy.length;
      control = static_cast<uint16_t>(control * 2 + 1);
    } else {
      out.Put(y, source[x]);
      y += 1;
      x += 1;
      control = static_cast<uint16_t>(control * 2);
    }
    ++items;
  }
  // The last word is left-aligned: its first item stands at bit 15.
  control = items == 0 ? 0 : static_cast<uint16_t>(control << (kItemsPerControlWord - items));
  out.PutBigEndian(control_at, control);

  if (y > n) {
    // Did not shrink: stored behind its flag. Every dropped write above lay
    // past n, so it belonged to this abandoned attempt.
    dest[0] = kZLKLZRWFlagStored;
    std::copy(source.begin(), source.end(), dest.begin() + 1);
    y = n + 1;
  }
  return static_cast<uint16_t>(y);
}

}  // namespace zlk
