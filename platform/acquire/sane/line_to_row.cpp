// See line_to_row.h.
#include "acquire/sane/line_to_row.h"

#include <tmmintrin.h>

namespace plat::acquire {

namespace {

bool HasByteShuffle() {
  static const bool has = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
  }();
  return has;
}

// Five pixels a step: 16 bytes loaded and stored, of which the 16th (the
// next pixel's first byte, copied as it is) the next step writes again.
// Steps stop where 16 bytes no longer lie inside the line and the row.
__attribute__((target("ssse3"))) size_t CopySwappingShuffled(const uint8_t* line, size_t width_px, uint8_t* row) {
  const __m128i order = _mm_setr_epi8(2, 1, 0, 5, 4, 3, 8, 7, 6, 11, 10, 9, 14, 13, 12, 15);
  size_t x = 0;
  for (; x + 6 <= width_px; x += 5) {
    const __m128i pixels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(line + x * 3));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(row + x * 3), _mm_shuffle_epi8(pixels, order));
  }
  return x;
}

void CopySwappingFrom(size_t x, const uint8_t* line, size_t width_px, uint8_t* row) {
  for (; x < width_px; ++x) {
    row[x * 3] = line[x * 3 + 2];
    row[x * 3 + 1] = line[x * 3 + 1];
    row[x * 3 + 2] = line[x * 3];
  }
}

}  // namespace

void CopySwappingRedBlue(const uint8_t* line, size_t width_px, uint8_t* row) {
  const size_t done = HasByteShuffle() ? CopySwappingShuffled(line, width_px, row) : 0;
  CopySwappingFrom(done, line, width_px, row);
}

void CopySwappingRedBluePlain(const uint8_t* line, size_t width_px, uint8_t* row) {
  CopySwappingFrom(0, line, width_px, row);
}

}  // namespace plat::acquire
