// The lookup-table operator: one table read per row run, one byte looked up
// per element.
#include "core/operators/point/lookup_table.h"

#include <immintrin.h>

#include <bit>
#include <cstring>

#include "core/byte_shuffle.h"
#include "core/operators/operator_frame.h"
#include "core/status.h"

static_assert(std::endian::native == std::endian::little, "a word of looked-up bytes is stored byte 0 first");

namespace {

// A 256-entry byte table as four 64-byte quarters: each index byte's low six
// bits permute a pair of quarters, its top bit picks the pair.
struct WideTable {
  __m512i quarters[4];
};

[[gnu::target("avx512f,avx512bw,avx512vbmi")]] inline __m512i LookUp64(const WideTable& table, __m512i index) {
  const __m512i low = _mm512_permutex2var_epi8(table.quarters[0], index, table.quarters[1]);
  const __m512i high = _mm512_permutex2var_epi8(table.quarters[2], index, table.quarters[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(index), low, high);
}

// The row 64 bytes at a time; its last piece is read and written under a
// mask, touching no byte past the row's end.
[[gnu::target("avx512f,avx512bw,avx512vbmi")]] void LookUpWide(const uint8_t* from, uint8_t* to, int64_t count,
                                                               const uint8_t* entries) {
  WideTable table;
  for (int q = 0; q < 4; ++q) table.quarters[q] = _mm512_loadu_si512(entries + 64 * q);
  int64_t i = 0;
  for (; i + 64 <= count; i += 64) _mm512_storeu_si512(to + i, LookUp64(table, _mm512_loadu_si512(from + i)));
  if (i < count) {
    const __mmask64 rest = (uint64_t{1} << (count - i)) - 1;  // fewer than 64 left
    _mm512_mask_storeu_epi8(to + i, rest, LookUp64(table, _mm512_maskz_loadu_epi8(rest, from + i)));
  }
}

}  // namespace

int MapThroughTable(IpiSystem* sys, IpiObject* source, IpiObject* destination, const ByteTable& table) {
  const bool wide = IpiHasWideByteTable();
  return RunRowOperator(sys, *source, *destination, [&table, wide](RowIn in, RowOut out, const Gate& gate) {
    const uint8_t* from = in.data;
    uint8_t* to = out.data;
    const uint8_t* entries = table.data();
    const int64_t count = in.count;
    if (gate.none() && wide) {
      LookUpWide(from, to, count, entries);
      return;
    }
    if (gate.none()) {
      // Eight look-ups gathered into one word and stored at once.
      int64_t i = 0;
      for (; i + 8 <= count; i += 8) {
        uint64_t word = 0;
        for (int k = 0; k < 8; ++k) word |= uint64_t{entries[from[i + k]]} << (8 * k);
        std::memcpy(to + i, &word, sizeof word);
      }
      for (; i < count; ++i) to[i] = entries[from[i]];
      return;
    }
    for (int64_t i = 0; i < count; ++i) {
      if (gate.open(i)) to[i] = entries[from[i]];
    }
  });
}

int IpiApplyLookupTable(IpiSystem* sys, IpiObject* source, IpiObject* destination, IpiObject* table,
                        int32_t /*reserved*/) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  IPI_RETURN_IF_ERROR(RequireByteImage(sys, source));
  IPI_RETURN_IF_ERROR(RequireByteImage(sys, destination));
  ByteTable entries;
  IPI_RETURN_IF_ERROR(ReadByteTable(sys, table, entries));
  return MapThroughTable(sys, source, destination, entries);
}
