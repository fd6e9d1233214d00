// Copy loops of flips and quarter turns; see pixel_moves.h. Byte pixels turn
// a strip of destination rows at a time from one pass down the source rows
// (each source row gives a few neighbouring pixels to every row of the
// strip; where the processor allows, 1-byte pixels 16 x 16 at a time in
// vector registers and 3-byte pixels 4 x 4 at a time widened to 4-byte
// lanes); 1-bit pixels turn in blocks of 8 x 8 through a bit
// transpose of a 64-bit word.
#include "core/operators/geometry/pixel_moves.h"

#include <algorithm>
#include <array>
#include <cstring>

#include <tmmintrin.h>

#include "core/byte_shuffle.h"
#include "core/operators/geometry/geometry_codes.h"
#include "core/operators/reversed_bits.h"

namespace {

// Destination rows of byte pixels filled from one pass down the source rows.
constexpr int64_t kStripRows = 16;

constexpr std::array<uint8_t, 256> MakeSwappedNibbles() {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>((v << 4 | v >> 4) & 0xFF);
  return table;
}
// A byte of 2 4-bit pixels with its pixels in reverse order (kReversedBits
// does the same for 8 1-bit pixels).
constexpr std::array<uint8_t, 256> kSwappedNibbles = MakeSwappedNibbles();

// --- reversed rows --------------------------------------------------------------

// Eight bytes at a time through a byte swap of a 64-bit word, the rest
// singly. The source is read forwards and the destination written backwards,
// which the memory system follows better than the other way round.
void ReverseBytes(uint8_t* to, const uint8_t* from, int64_t count) {
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t word;
    std::memcpy(&word, from + i, sizeof word);
    word = __builtin_bswap64(word);
    std::memcpy(to + count - 8 - i, &word, sizeof word);
  }
  for (; i < count; ++i) to[count - 1 - i] = from[i];
}

// 3-byte pixels, eight a step as three 64-bit words: pixels i .. i + 7, read
// as words a, b, c (bytes 0-7, 8-15, 16-23), are put together in reverse
// order from their bytes and stored as the eight pixels that end with pixel
// count - 1 - i; the rest singly. Forwards and backwards as in ReverseBytes.
void ReverseTriplesPortable(uint8_t* to, const uint8_t* from, int64_t count) {
  constexpr uint64_t kPixel = 0xFFFFFF;
  constexpr uint64_t kByte = 0xFF;
  int64_t i = 0;
  for (; i + 8 <= count; i += 8) {
    uint64_t a, b, c;
    const uint8_t* group = from + 3 * i;
    std::memcpy(&a, group, 8);
    std::memcpy(&b, group + 8, 8);
    std::memcpy(&c, group + 16, 8);
    // Pixel p lies in bytes 3p .. 3p + 2 of the group and becomes pixel 7 - p.
    const uint64_t first = (c >> 40) | ((c >> 16) & kPixel) << 24 | (b >> 56) << 48 | (c & kByte) << 56;
    const uint64_t second = ((c >> 8) & kByte) | ((b >> 32) & kPixel) << 8 | ((b >> 8) & kPixel) << 32 |
                            ((a >> 48) & kByte) << 56;
    const uint64_t third = (a >> 56) | (b & kByte) << 8 | ((a >> 24) & kPixel) << 16 | (a & kPixel) << 40;
    uint8_t* out = to + 3 * (count - 8 - i);
    std::memcpy(out, &first, 8);
    std::memcpy(out + 8, &second, 8);
    std::memcpy(out + 16, &third, 8);
  }
  for (; i < count; ++i) std::memcpy(to + 3 * (count - 1 - i), from + 3 * i, 3);
}

// The same with a byte shuffle of the processor's 16-byte registers, five
// pixels a step: the 16 bytes from pixel i on are shuffled into pixels
// i + 4 .. i rising, one byte early, and stored so that they end with pixel
// count - 1 - i; the byte in front falls on the pixel the next step writes.
// Measured about twice as fast as the portable loop on a scanned page.
__attribute__((target("ssse3"))) void ReverseTriplesSsse3(uint8_t* to, const uint8_t* from, int64_t count) {
  const __m128i order = _mm_setr_epi8(15, 12, 13, 14, 9, 10, 11, 6, 7, 8, 3, 4, 5, 0, 1, 2);
  int64_t i = 0;
  // Reading 16 bytes from pixel i and storing from one byte before pixel
  // count - 5 - i both need six pixels from i on.
  for (; i + 6 <= count; i += 5) {
    const __m128i group = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 3 * i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 3 * (count - 5 - i) - 1), _mm_shuffle_epi8(group, order));
  }
  for (; i < count; ++i) std::memcpy(to + 3 * (count - 1 - i), from + 3 * i, 3);
}

// Pixels of 1 or 4 bits: the bytes reversed through a table, then the whole
// row shifted towards its start by the unused bits of the source's last byte,
// which leaves zeros after the last pixel.
void ReversePackedBits(uint8_t* to, const uint8_t* from, int64_t count, int32_t bits) {
  const std::array<uint8_t, 256>& reversed = bits == 1 ? kReversedBits : kSwappedNibbles;
  const int64_t bytes = (count * bits + 7) / 8;
  const int shift = static_cast<int>((8 - (count * bits) % 8) % 8);
  if (shift == 0) {
    for (int64_t j = 0; j < bytes; ++j) to[j] = reversed[from[bytes - 1 - j]];
    return;
  }
  for (int64_t j = 0; j < bytes; ++j) {
    const unsigned high = reversed[from[bytes - 1 - j]];
    const unsigned low = j + 1 < bytes ? reversed[from[bytes - 2 - j]] : 0u;
    to[j] = static_cast<uint8_t>((high << shift | low >> (8 - shift)) & 0xFF);
  }
}

// --- quarter turns of byte pixels -----------------------------------------------

// Rows k0 .. k0 + rows - 1 of the turn into out[0 .. rows - 1]; kRows, when
// not 0, is `rows` known at compile time (a whole strip). With kWide, 3-byte
// pixels move as 4-byte words: each word's last byte reads the next pixel of
// the source row, which the caller guarantees is there, and falls on the next
// pixel of the turned row, which the next step writes; the last pixel of the
// turned rows moves as 3 bytes.
template <int kBytes, int64_t kRows, bool kWide>
void TurnByteStrip(const PixelRows& s, int32_t code, int64_t k0, int64_t rows, uint8_t* const* out) {
  constexpr int kMoved = kWide ? 4 : kBytes;
  const int64_t n = kRows != 0 ? kRows : rows;
  const int64_t height = s.height_px;
  const int64_t wide_end = kWide ? height - 1 : height;
  if (code == kTurnQuarterLeft) {
    // Row k takes source column width - 1 - k, down the source rows.
    const uint8_t* column = s.data + (s.width_px - 1 - k0) * kBytes;
    int64_t i = 0;
    for (; i < wide_end; ++i) {
      const uint8_t* from = column + i * s.stride_bytes;
      for (int64_t k = 0; k < n; ++k) std::memcpy(out[k] + i * kBytes, from - k * kBytes, kMoved);
    }
    for (; i < height; ++i) {
      const uint8_t* from = column + i * s.stride_bytes;
      for (int64_t k = 0; k < n; ++k) std::memcpy(out[k] + i * kBytes, from - k * kBytes, kBytes);
    }
  } else {
    // Row k takes source column k, up the source rows.
    const uint8_t* column = s.data + (height - 1) * s.stride_bytes + k0 * kBytes;
    int64_t i = 0;
    for (; i < wide_end; ++i) {
      const uint8_t* from = column - i * s.stride_bytes;
      for (int64_t k = 0; k < n; ++k) std::memcpy(out[k] + i * kBytes, from + k * kBytes, kMoved);
    }
    for (; i < height; ++i) {
      const uint8_t* from = column - i * s.stride_bytes;
      for (int64_t k = 0; k < n; ++k) std::memcpy(out[k] + i * kBytes, from + k * kBytes, kBytes);
    }
  }
}

// The 16 x 16 byte matrix in[0 .. 15] (rows) transposed into out[0 .. 15],
// through four rounds of interleaving: bytes, then pairs, fours and eights.
__attribute__((target("ssse3"))) void TransposeBytes16(const __m128i* in, __m128i* out) {
  __m128i pairs[16], fours[16], eights[16];
  for (int j = 0; j < 8; ++j) {
    // Rows 2j and 2j + 1, columns 0-7 and 8-15.
    pairs[2 * j] = _mm_unpacklo_epi8(in[2 * j], in[2 * j + 1]);
    pairs[2 * j + 1] = _mm_unpackhi_epi8(in[2 * j], in[2 * j + 1]);
  }
  for (int q = 0; q < 4; ++q) {
    // Rows 4q .. 4q + 3, columns 0-3, 4-7, 8-11 and 12-15.
    const __m128i* p = pairs + 4 * q;
    fours[4 * q] = _mm_unpacklo_epi16(p[0], p[2]);
    fours[4 * q + 1] = _mm_unpackhi_epi16(p[0], p[2]);
    fours[4 * q + 2] = _mm_unpacklo_epi16(p[1], p[3]);
    fours[4 * q + 3] = _mm_unpackhi_epi16(p[1], p[3]);
  }
  for (int h = 0; h < 2; ++h) {
    // Rows 8h .. 8h + 7, two columns each.
    const __m128i* f = fours + 8 * h;
    for (int m = 0; m < 4; ++m) {
      eights[8 * h + 2 * m] = _mm_unpacklo_epi32(f[m], f[m + 4]);
      eights[8 * h + 2 * m + 1] = _mm_unpackhi_epi32(f[m], f[m + 4]);
    }
  }
  for (int m = 0; m < 8; ++m) {
    out[2 * m] = _mm_unpacklo_epi64(eights[m], eights[m + 8]);
    out[2 * m + 1] = _mm_unpackhi_epi64(eights[m], eights[m + 8]);
  }
}

// A whole strip of 1-byte pixels in blocks of 16 x 16 through the vector
// registers: turned columns i0 .. i0 + 15 come from 16 source rows, each
// giving the 16 bytes of the strip's source columns; the columns left over
// singly.
__attribute__((target("ssse3"))) void TurnByteStripVector(const PixelRows& s, int32_t code, int64_t k0,
                                                          uint8_t* const* out) {
  const bool is_left = code == kTurnQuarterLeft;
  const int64_t height = s.height_px;
  // Left: row k takes source column width - 1 - k, so the strip's columns
  // rise as k falls; right: row k takes column k, rows taken bottom up.
  const int64_t column = is_left ? s.width_px - kStripRows - k0 : k0;
  const uint8_t* source_row_zero = s.data + column;
  auto source_row = [&](int64_t i) {
    return source_row_zero + (is_left ? i : height - 1 - i) * s.stride_bytes;
  };
  int64_t i0 = 0;
  for (; i0 + 16 <= height; i0 += 16) {
    __m128i block[16], turned[16];
    for (int r = 0; r < 16; ++r) block[r] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source_row(i0 + r)));
    TransposeBytes16(block, turned);
    for (int k = 0; k < 16; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out[k] + i0), turned[is_left ? 15 - k : k]);
    }
  }
  for (; i0 < height; ++i0) {
    const uint8_t* from = source_row(i0);
    for (int k = 0; k < 16; ++k) out[k][i0] = from[is_left ? 15 - k : k];
  }
}

// Four 4-pixel vectors a, b, c, d of 32-bit lanes (rows of a 4 x 4 matrix)
// transposed in place: a becomes lane 0 of each, and so on.
void TransposeLanes4(__m128i& a, __m128i& b, __m128i& c, __m128i& d) {
  const __m128i ab_low = _mm_unpacklo_epi32(a, b);
  const __m128i cd_low = _mm_unpacklo_epi32(c, d);
  const __m128i ab_high = _mm_unpackhi_epi32(a, b);
  const __m128i cd_high = _mm_unpackhi_epi32(c, d);
  a = _mm_unpacklo_epi64(ab_low, cd_low);
  b = _mm_unpackhi_epi64(ab_low, cd_low);
  c = _mm_unpacklo_epi64(ab_high, cd_high);
  d = _mm_unpackhi_epi64(ab_high, cd_high);
}

// A whole strip of 3-byte pixels, four source rows at a time: for each group
// of four strip pixels the four rows' 12 bytes are widened to 4-byte lanes,
// transposed four by four and narrowed back, giving four turned rows 12 bytes
// each. Each 16-byte store ends with 4 bytes that a later store of the same
// turned row overwrites, so the groups stop 2 pixels before the end of the
// turned rows and the rest go singly. The last group reads the strip's last
// 16 bytes, so nothing past the strip is read.
__attribute__((target("ssse3"))) void TurnTripleStripVector(const PixelRows& s, int32_t code, int64_t k0,
                                                            uint8_t* const* out) {
  const bool is_left = code == kTurnQuarterLeft;
  const int64_t height = s.height_px;
  const int64_t column = is_left ? s.width_px - kStripRows - k0 : k0;
  const uint8_t* source_row_zero = s.data + 3 * column;
  auto source_row = [&](int64_t i) {
    return source_row_zero + (is_left ? i : height - 1 - i) * s.stride_bytes;
  };
  constexpr int8_t kNone = -1;
  const __m128i widen = _mm_setr_epi8(0, 1, 2, kNone, 3, 4, 5, kNone, 6, 7, 8, kNone, 9, 10, 11, kNone);
  const __m128i widen_last = _mm_setr_epi8(4, 5, 6, kNone, 7, 8, 9, kNone, 10, 11, 12, kNone, 13, 14, 15, kNone);
  const __m128i narrow = _mm_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, kNone, kNone, kNone, kNone);
  int64_t i0 = 0;
  for (; i0 + 6 <= height; i0 += 4) {
    const uint8_t* rows[4] = {source_row(i0), source_row(i0 + 1), source_row(i0 + 2), source_row(i0 + 3)};
    for (int c = 0; c < 4; ++c) {
      // Strip pixels 4c .. 4c + 3: bytes 12c on, or for the last group the
      // strip's last 16 bytes, whose first 4 bytes the widening skips.
      const int offset = c < 3 ? 12 * c : 32;
      const __m128i order = c < 3 ? widen : widen_last;
      __m128i p0 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[0] + offset)), order);
      __m128i p1 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[1] + offset)), order);
      __m128i p2 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[2] + offset)), order);
      __m128i p3 = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(rows[3] + offset)), order);
      TransposeLanes4(p0, p1, p2, p3);
      // p_j now holds strip pixel 4c + j of the four source rows.
      const __m128i turned[4] = {p0, p1, p2, p3};
      for (int j = 0; j < 4; ++j) {
        const int p = 4 * c + j;
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out[is_left ? 15 - p : p] + 3 * i0),
                         _mm_shuffle_epi8(turned[j], narrow));
      }
    }
  }
  for (; i0 < height; ++i0) {
    const uint8_t* from = source_row(i0);
    for (int k = 0; k < 16; ++k) std::memcpy(out[k] + 3 * i0, from + 3 * (is_left ? 15 - k : k), 3);
  }
}

template <int kBytes>
void TurnByteRows(const PixelRows& s, int32_t code, uint8_t* d, int64_t stride, int64_t first, int64_t end) {
  uint8_t* out[kStripRows];
  const bool has_vector_strips = IpiHasByteShuffle();
  for (int64_t k0 = first; k0 < end; k0 += kStripRows) {
    const int64_t rows = std::min(kStripRows, end - k0);
    for (int64_t k = 0; k < rows; ++k) out[k] = d + (k0 - first + k) * stride;
    if (has_vector_strips && rows == kStripRows) {
      if constexpr (kBytes == 1) {
        TurnByteStripVector(s, code, k0, out);
      } else {
        TurnTripleStripVector(s, code, k0, out);
      }
      continue;
    }
    // Source columns k0 .. k0 + rows - 1 (2) or width - k0 - rows .. width - 1 - k0 (3):
    // a column follows each of them unless the strip takes the last one.
    const bool has_next_column = code == kTurnQuarterLeft ? k0 >= 1 : k0 + rows < s.width_px;
    if (rows != kStripRows) {
      TurnByteStrip<kBytes, 0, false>(s, code, k0, rows, out);
    } else if (kBytes == 3 && has_next_column) {
      TurnByteStrip<kBytes, kStripRows, true>(s, code, k0, rows, out);
    } else {
      TurnByteStrip<kBytes, kStripRows, false>(s, code, k0, rows, out);
    }
  }
}

// --- quarter turns of packed pixels ---------------------------------------------

// Pixel `column` of a row of 1-bit or 4-bit pixels.
int BitAt(const uint8_t* row, int64_t column) { return (row[column >> 3] >> (7 - (column & 7))) & 1; }
int NibbleAt(const uint8_t* row, int64_t column) { return (row[column >> 1] >> ((column & 1) != 0 ? 0 : 4)) & 0xF; }

// The 8 1-bit pixels from `column` on, the first in the high bit; all eight
// lie inside the row, so the second byte is read only when they reach it.
uint8_t EightBitsAt(const uint8_t* row, int64_t column) {
  const uint8_t* p = row + (column >> 3);
  const int shift = static_cast<int>(column & 7);
  if (shift == 0) return p[0];
  return static_cast<uint8_t>((p[0] << shift | p[1] >> (8 - shift)) & 0xFF);
}

// The 8 x 8 bit matrix with bit c of byte r as its element (r, c), transposed.
uint64_t TransposeBits(uint64_t x) {
  uint64_t t = (x ^ (x >> 7)) & 0x00AA00AA00AA00AAull;
  x ^= t ^ (t << 7);
  t = (x ^ (x >> 14)) & 0x0000CCCC0000CCCCull;
  x ^= t ^ (t << 14);
  t = (x ^ (x >> 28)) & 0x00000000F0F0F0F0ull;
  x ^= t ^ (t << 28);
  return x;
}

const uint8_t* SourceRowOfColumn(const PixelRows& s, int32_t code, int64_t i) {
  // Column i of a turned row comes from source row i (3) or height - 1 - i (2).
  return s.data + (code == kTurnQuarterLeft ? i : s.height_px - 1 - i) * s.stride_bytes;
}

int64_t SourceColumnOfRow(const PixelRows& s, int32_t code, int64_t k) {
  return code == kTurnQuarterLeft ? s.width_px - 1 - k : k;
}

// 1-bit pixels: 8 turned rows at a time, each byte of them from 8 source rows
// through one transpose; the rows left over bit by bit.
void TurnBitRows(const PixelRows& s, int32_t code, uint8_t* d, int64_t stride, int64_t first, int64_t end) {
  const bool is_left = code == kTurnQuarterLeft;
  const int64_t height = s.height_px;
  const int64_t out_bytes = (height + 7) / 8;
  int64_t k0 = first;
  for (; k0 + 8 <= end; k0 += 8) {
    // The eight source columns of rows k0 .. k0 + 7, lowest first: the high
    // bit of each gathered byte is row k0 + 7 (3) or row k0 (2).
    const int64_t column = is_left ? s.width_px - 8 - k0 : k0;
    uint8_t* out = d + (k0 - first) * stride;
    for (int64_t m = 0; m < out_bytes; ++m) {
      const int64_t rows = std::min<int64_t>(8, height - 8 * m);
      uint64_t x = 0;
      // Byte 7 - r holds column 8m + r of the turned rows, so the transpose
      // puts that column in bit 7 - r of each row's byte.
      for (int64_t r = 0; r < rows; ++r) {
        x |= uint64_t{EightBitsAt(SourceRowOfColumn(s, code, 8 * m + r), column)} << (8 * (7 - r));
      }
      x = TransposeBits(x);
      for (int b = 0; b < 8; ++b) out[(is_left ? b : 7 - b) * stride + m] = static_cast<uint8_t>(x >> (8 * b));
    }
  }
  for (; k0 < end; ++k0) {
    const int64_t column = SourceColumnOfRow(s, code, k0);
    uint8_t* out = d + (k0 - first) * stride;
    for (int64_t m = 0; m < out_bytes; ++m) {
      int byte = 0;
      for (int64_t r = 0; r < 8 && 8 * m + r < height; ++r) {
        byte |= BitAt(SourceRowOfColumn(s, code, 8 * m + r), column) << (7 - r);
      }
      out[m] = static_cast<uint8_t>(byte);
    }
  }
}

// 4-bit pixels: each byte of a turned row from two source rows.
void TurnNibbleRows(const PixelRows& s, int32_t code, uint8_t* d, int64_t stride, int64_t first, int64_t end) {
  const int64_t height = s.height_px;
  for (int64_t k = first; k < end; ++k) {
    const int64_t column = SourceColumnOfRow(s, code, k);
    uint8_t* out = d + (k - first) * stride;
    for (int64_t m = 0; 2 * m < height; ++m) {
      const int high = NibbleAt(SourceRowOfColumn(s, code, 2 * m), column);
      const int low = 2 * m + 1 < height ? NibbleAt(SourceRowOfColumn(s, code, 2 * m + 1), column) : 0;
      out[m] = static_cast<uint8_t>(high << 4 | low);
    }
  }
}

}  // namespace

void ReversePixels(uint8_t* to, const uint8_t* from, int64_t count, int32_t bits_per_pixel, PixelLoop loop) {
  switch (bits_per_pixel) {
    case 1:
    case 4: ReversePackedBits(to, from, count, bits_per_pixel); break;
    case 8: ReverseBytes(to, from, count); break;
    case 24:
      if (loop == PixelLoop::kFastest && IpiHasByteShuffle()) {
        ReverseTriplesSsse3(to, from, count);
      } else {
        ReverseTriplesPortable(to, from, count);
      }
      break;
    default: break;
  }
}

void TurnPixels(const PixelRows& source, int32_t code, int32_t bits_per_pixel, uint8_t* destination,
                int64_t destination_stride, int64_t first_row, int64_t end_row) {
  if (code != kTurnQuarterLeft && code != kTurnQuarterRight) return;
  switch (bits_per_pixel) {
    case 1: TurnBitRows(source, code, destination, destination_stride, first_row, end_row); break;
    case 4: TurnNibbleRows(source, code, destination, destination_stride, first_row, end_row); break;
    case 8: TurnByteRows<1>(source, code, destination, destination_stride, first_row, end_row); break;
    case 24: TurnByteRows<3>(source, code, destination, destination_stride, first_row, end_row); break;
    default: break;
  }
}
