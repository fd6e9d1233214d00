// Row kernels of the bitmap codec; see bmp_rows.h. The byte paths are plain
// pointer loops; the bit paths copy whole bytes where both sides are most
// significant bit first and byte-aligned, and go bit by bit elsewhere.
#include "interchange/rows/bmp_rows.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#endif

#include "core/byte_shuffle.h"
#include "core/codes.h"

// Stored nibbles are high first: 0xAB unpacks to 0x0A then 0x0B. With an odd count, the last pixel
// takes the high nibble of byte count / 2, and the low nibble is ignored.
void UnpackNibbles(const uint8_t* stored, int64_t count, uint8_t* pixels) {
  const int64_t pairs = count / 2;
  for (int64_t i = 0; i < pairs; ++i) {
    const uint8_t byte = stored[i];
    pixels[2 * i] = static_cast<uint8_t>(byte >> 4);
    pixels[2 * i + 1] = static_cast<uint8_t>(byte & 0x0F);
  }
  if (count % 2 != 0) pixels[count - 1] = static_cast<uint8_t>(stored[pairs] >> 4);
}

// Each pixel is masked to 4 bits first, so higher bits cannot spill into the neighbour. With an
// odd count, the last byte's low nibble is written as 0.
void PackNibbles(const uint8_t* pixels, int64_t count, uint8_t* stored) {
  const int64_t pairs = count / 2;
  for (int64_t i = 0; i < pairs; ++i) {
    stored[i] = static_cast<uint8_t>(((pixels[2 * i] & 0x0F) << 4) | (pixels[2 * i + 1] & 0x0F));
  }
  if (count % 2 != 0) stored[pairs] = static_cast<uint8_t>((pixels[count - 1] & 0x0F) << 4);
}

// Reads one byte per pixel at stride pixel_bytes, starting at the channel's offset. With 4-byte
// pixels and channel 2, it reads bytes 2, 6, 10 and so on.
void ExtractChannel(const uint8_t* stored, int64_t count, int pixel_bytes, int channel, uint8_t* band) {
  const uint8_t* p = stored + channel;
  for (int64_t i = 0; i < count; ++i, p += pixel_bytes) band[i] = *p;
}

// Writes only the channel's byte of each pixel; the pixel's other bytes stay as they were.
void InsertChannel(const uint8_t* band, int64_t count, int pixel_bytes, int channel, uint8_t* stored) {
  uint8_t* p = stored + channel;
  for (int64_t i = 0; i < count; ++i, p += pixel_bytes) *p = band[i];
}

namespace {

// The rows never overlap (a stored row and image band rows), which lets the
// compiler vectorize the interleaved accesses.
template <int kPixelBytes>
void SplitPixelsOf(const uint8_t* __restrict stored, int64_t count, uint8_t* __restrict red,
                   uint8_t* __restrict green, uint8_t* __restrict blue) {
  // Stored pixels are blue, green, red. With 4-byte pixels the fourth byte of each pixel is
  // skipped.
  for (int64_t i = 0; i < count; ++i) {
    blue[i] = stored[kPixelBytes * i];
    green[i] = stored[kPixelBytes * i + 1];
    red[i] = stored[kPixelBytes * i + 2];
  }
}

template <int kPixelBytes>
void MergePixelsOf(const uint8_t* __restrict red, const uint8_t* __restrict green, const uint8_t* __restrict blue,
                   int64_t count, uint8_t* __restrict stored) {
  // With 4-byte pixels the fourth byte of each stored pixel is not written and keeps whatever it
  // held.
  for (int64_t i = 0; i < count; ++i) {
    stored[kPixelBytes * i] = blue[i];
    stored[kPixelBytes * i + 1] = green[i];
    stored[kPixelBytes * i + 2] = red[i];
  }
}

#if defined(__x86_64__)
// 3-byte pixels, 16 at a time: each band gathers its bytes from the three
// 16-byte loads with one byte shuffle per load (0x80 lanes give 0). Returns
// the pixels done; the caller does the rest with the scalar loop.
#define IPI_LANES(...) _mm_setr_epi8(__VA_ARGS__)
// Each shuffle gives 0 in lanes its mask marks with 0x80, so ORing the three results takes each
// output lane from the load whose mask names it.
__attribute__((target("ssse3"))) inline __m128i Shuffle3(__m128i a0, __m128i m0, __m128i a1, __m128i m1, __m128i a2,
                                                        __m128i m2) {
  return _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(a0, m0), _mm_shuffle_epi8(a1, m1)), _mm_shuffle_epi8(a2, m2));
}

// 16 pixels are exactly 48 bytes, so each step reads three whole vectors and nothing past the 3 *
// count bytes of the row.
__attribute__((target("ssse3"))) int64_t SplitBgrSsse3(const uint8_t* stored, int64_t count, uint8_t* red,
                                                      uint8_t* green, uint8_t* blue) {
  constexpr char Z = -128;
  const __m128i b0 = IPI_LANES(0, 3, 6, 9, 12, 15, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z);
  const __m128i b1 = IPI_LANES(Z, Z, Z, Z, Z, Z, 2, 5, 8, 11, 14, Z, Z, Z, Z, Z);
  const __m128i b2 = IPI_LANES(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 1, 4, 7, 10, 13);
  const __m128i g0 = IPI_LANES(1, 4, 7, 10, 13, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z);
  const __m128i g1 = IPI_LANES(Z, Z, Z, Z, Z, 0, 3, 6, 9, 12, 15, Z, Z, Z, Z, Z);
  const __m128i g2 = IPI_LANES(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 2, 5, 8, 11, 14);
  const __m128i r0 = IPI_LANES(2, 5, 8, 11, 14, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z);
  const __m128i r1 = IPI_LANES(Z, Z, Z, Z, Z, 1, 4, 7, 10, 13, Z, Z, Z, Z, Z, Z);
  const __m128i r2 = IPI_LANES(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 0, 3, 6, 9, 12, 15);
  int64_t i = 0;
  for (; i + 16 <= count; i += 16, stored += 48) {
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + 16));
    const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(stored + 32));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(blue + i), Shuffle3(a0, b0, a1, b1, a2, b2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(green + i), Shuffle3(a0, g0, a1, g1, a2, g2));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(red + i), Shuffle3(a0, r0, a1, r1, a2, r2));
  }
  // A multiple of 16. For a count of 50, 48 pixels are done here and the last 2 are left to the
  // caller.
  return i;
}

// The same split 32 pixels a step: each 128-bit half of the 256-bit loads
// takes its own 16 pixels, so the lanes above serve both halves and the
// halves' results lie side by side in each band.
__attribute__((target("avx2"))) inline __m256i Shuffle3Wide(__m256i a0, __m256i m0, __m256i a1, __m256i m1,
                                                            __m256i a2, __m256i m2) {
  return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(a0, m0), _mm256_shuffle_epi8(a1, m1)),
                         _mm256_shuffle_epi8(a2, m2));
}

// Bytes 0-15 and 48-63 from `p`, one in each half.
__attribute__((target("avx2"))) inline __m256i LoadHalves(const uint8_t* p) {
  // The second half starts 48 bytes on, one 16-pixel block later, so the calls at p, p + 16 and p
  // + 32 give each half its own three consecutive loads.
  const __m128i low = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
  const __m128i high = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + 48));
  return _mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1);
}

// The lanes of one band from each of the three loads, in both halves.
struct BandLanes {
  // Indexed by which of the three loads the mask applies to.
  __m256i from[3];
};

// Broadcasting puts the same 16-lane mask in both halves, because a 256-bit byte shuffle works
// within each half separately.
__attribute__((target("avx2"))) inline BandLanes BandLanesOf(__m128i m0, __m128i m1, __m128i m2) {
  return {{_mm256_broadcastsi128_si256(m0), _mm256_broadcastsi128_si256(m1), _mm256_broadcastsi128_si256(m2)}};
}

__attribute__((target("avx2"))) inline void SplitBgr32(const uint8_t* stored, const BandLanes& b, const BandLanes& g,
                                                      const BandLanes& r, uint8_t* blue, uint8_t* green,
                                                      uint8_t* red) {
  // Covers 96 bytes: the low halves hold pixels 0 to 15, the high halves pixels 16 to 31.
  const __m256i a0 = LoadHalves(stored);
  const __m256i a1 = LoadHalves(stored + 16);
  const __m256i a2 = LoadHalves(stored + 32);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue), Shuffle3Wide(a0, b.from[0], a1, b.from[1], a2, b.from[2]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(green), Shuffle3Wide(a0, g.from[0], a1, g.from[1], a2, g.from[2]));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(red), Shuffle3Wide(a0, r.from[0], a1, r.from[1], a2, r.from[2]));
}

// A row of at least one step ends with the step that finishes at its last
// pixel, overlapping the one before: the stored row is only read, so the
// pixels it repeats get the same bytes again.
__attribute__((target("avx2"))) int64_t SplitBgrAvx2(const uint8_t* stored, int64_t count, uint8_t* red,
                                                     uint8_t* green, uint8_t* blue) {
  constexpr int64_t kStep = 32;
  // Returning 0 leaves the whole row to the narrower paths, which also avoids the overlapping last
  // step reaching before the row.
  if (count < kStep) return 0;
  constexpr char Z = -128;
  const BandLanes b = BandLanesOf(IPI_LANES(0, 3, 6, 9, 12, 15, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z),
                                  IPI_LANES(Z, Z, Z, Z, Z, Z, 2, 5, 8, 11, 14, Z, Z, Z, Z, Z),
                                  IPI_LANES(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 1, 4, 7, 10, 13));
  const BandLanes g = BandLanesOf(IPI_LANES(1, 4, 7, 10, 13, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z),
                                  IPI_LANES(Z, Z, Z, Z, Z, 0, 3, 6, 9, 12, 15, Z, Z, Z, Z, Z),
                                  IPI_LANES(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 2, 5, 8, 11, 14));
  const BandLanes r = BandLanesOf(IPI_LANES(2, 5, 8, 11, 14, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, Z),
                                  IPI_LANES(Z, Z, Z, Z, Z, 1, 4, 7, 10, 13, Z, Z, Z, Z, Z, Z),
                                  IPI_LANES(Z, Z, Z, Z, Z, Z, Z, Z, Z, Z, 0, 3, 6, 9, 12, 15));
  int64_t i = 0;
  for (; i + kStep <= count; i += kStep) SplitBgr32(stored + 3 * i, b, g, r, blue + i, green + i, red + i);
  if (i < count) {
    // For a count of 40, the first step covers pixels 0 to 31, and this one restarts at 8 to cover
    // 8 to 39.
    i = count - kStep;
    SplitBgr32(stored + 3 * i, b, g, r, blue + i, green + i, red + i);
  }
  // The overlapping step finishes the row, so all pixels are reported done.
  return count;
}

// Stored order is blue, green, red. Each of the three output vectors takes its bytes from the
// blue, green and red loads with one mask per band.
__attribute__((target("ssse3"))) int64_t MergeBgrSsse3(const uint8_t* red, const uint8_t* green,
                                                      const uint8_t* blue, int64_t count, uint8_t* stored) {
  constexpr char Z = -128;
  // Output vector k takes from blue, green and red with these lanes.
  const __m128i o0b = IPI_LANES(0, Z, Z, 1, Z, Z, 2, Z, Z, 3, Z, Z, 4, Z, Z, 5);
  const __m128i o0g = IPI_LANES(Z, 0, Z, Z, 1, Z, Z, 2, Z, Z, 3, Z, Z, 4, Z, Z);
  const __m128i o0r = IPI_LANES(Z, Z, 0, Z, Z, 1, Z, Z, 2, Z, Z, 3, Z, Z, 4, Z);
  const __m128i o1b = IPI_LANES(Z, Z, 6, Z, Z, 7, Z, Z, 8, Z, Z, 9, Z, Z, 10, Z);
  const __m128i o1g = IPI_LANES(5, Z, Z, 6, Z, Z, 7, Z, Z, 8, Z, Z, 9, Z, Z, 10);
  const __m128i o1r = IPI_LANES(Z, 5, Z, Z, 6, Z, Z, 7, Z, Z, 8, Z, Z, 9, Z, Z);
  const __m128i o2b = IPI_LANES(Z, 11, Z, Z, 12, Z, Z, 13, Z, Z, 14, Z, Z, 15, Z, Z);
  const __m128i o2g = IPI_LANES(Z, Z, 11, Z, Z, 12, Z, Z, 13, Z, Z, 14, Z, Z, 15, Z);
  const __m128i o2r = IPI_LANES(10, Z, Z, 11, Z, Z, 12, Z, Z, 13, Z, Z, 14, Z, Z, 15);
  int64_t i = 0;
  // Reads 16 bytes from each band and writes 48 stored bytes per step; the remainder under 16 is
  // left to the caller.
  for (; i + 16 <= count; i += 16, stored += 48) {
    const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(blue + i));
    const __m128i g = _mm_loadu_si128(reinterpret_cast<const __m128i*>(green + i));
    const __m128i r = _mm_loadu_si128(reinterpret_cast<const __m128i*>(red + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(stored), Shuffle3(b, o0b, g, o0g, r, o0r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(stored + 16), Shuffle3(b, o1b, g, o1g, r, o1r));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(stored + 32), Shuffle3(b, o2b, g, o2g, r, o2r));
  }
  return i;
}
// 3-byte pixels, 16 at a time: output vector k gathers its bytes from the
// three 16-byte loads with one byte shuffle per load, the lanes worked out
// below at compile time.
struct SwapLanes {
  // Aligned to 16 bytes because the masks are read with the aligned load in SwapRedAndBlueSsse3.
  alignas(16) int8_t lanes[3][3][16];  // [output vector][input vector][lane]
};

constexpr SwapLanes MakeSwapLanes() {
  SwapLanes s{};
  for (int k = 0; k < 3; ++k) {
    for (int lane = 0; lane < 16; ++lane) {
      const int out = 16 * k + lane;
      // Output byte 17 has 17 % 3 = 2, so in = 15: output vector 1, lane 1 takes byte 15 of the
      // first load. Byte 16 has remainder 1 and keeps its place as a green byte.
      const int in = out - out % 3 + (2 - out % 3);  // the same pixel, the other end byte
      // Only the load that holds the source byte gets a lane index; the other two get -128, which
      // makes them give 0.
      for (int v = 0; v < 3; ++v) s.lanes[k][v][lane] = static_cast<int8_t>(in / 16 == v ? in % 16 : -128);
    }
  }
  return s;
}

// Built at compile time, so no table is computed at run time.
constexpr SwapLanes kSwapLanes = MakeSwapLanes();

__attribute__((target("ssse3"))) int64_t SwapRedAndBlueSsse3(const uint8_t* from, int64_t count, uint8_t* to) {
  // The nine masks are loaded once, outside the pixel loop.
  __m128i masks[3][3];
  for (int k = 0; k < 3; ++k) {
    for (int v = 0; v < 3; ++v) masks[k][v] = _mm_load_si128(reinterpret_cast<const __m128i*>(kSwapLanes.lanes[k][v]));
  }
  int64_t i = 0;
  // Each step loads all 48 source bytes before storing any output.
  for (; i + 16 <= count; i += 16, from += 48, to += 48) {
    const __m128i a0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from));
    const __m128i a1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 16));
    const __m128i a2 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(from + 32));
    for (int k = 0; k < 3; ++k) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(to + 16 * k),
                       Shuffle3(a0, masks[k][0], a1, masks[k][1], a2, masks[k][2]));
    }
  }
  return i;
}
#undef IPI_LANES

#endif

}  // namespace

void SplitPixelsScalar(const uint8_t* stored, int64_t count, int pixel_bytes, uint8_t* red, uint8_t* green,
                       uint8_t* blue) {
  // Any pixel_bytes other than 3 takes the 4-byte layout.
  if (pixel_bytes == 3) {
    SplitPixelsOf<3>(stored, count, red, green, blue);
  } else {
    SplitPixelsOf<4>(stored, count, red, green, blue);
  }
}

void MergePixelsScalar(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int64_t count,
                       int pixel_bytes, uint8_t* stored) {
  if (pixel_bytes == 3) {
    MergePixelsOf<3>(red, green, blue, count, stored);
  } else {
    MergePixelsOf<4>(red, green, blue, count, stored);
  }
}

void SplitPixels(const uint8_t* stored, int64_t count, int pixel_bytes, uint8_t* red, uint8_t* green,
                 uint8_t* blue) {
  int64_t done = 0;
#if defined(__x86_64__)
  // The wide path either does the whole row or nothing (rows under 32 pixels).
  if (pixel_bytes == 3 && IpiHasWideByteShuffle()) done = SplitBgrAvx2(stored, count, red, green, blue);
  // Called even after the wide path: with done equal to count it gets a count of 0, loops zero
  // times and adds 0.
  if (pixel_bytes == 3 && IpiHasByteShuffle()) {
    done += SplitBgrSsse3(stored + 3 * done, count - done, red + done, green + done, blue + done);
  }
#endif
  // The scalar loop finishes whatever the vector paths left. With only the 16-pixel path and 20
  // pixels, it gets the last 4; with 4-byte pixels, it gets the whole row.
  SplitPixelsScalar(stored + done * pixel_bytes, count - done, pixel_bytes, red + done, green + done, blue + done);
}

// Swaps the first and third byte of each 3-byte pixel and copies the middle one, turning
// blue-green-red into red-green-blue or back.
void SwapRedAndBlueScalar(const uint8_t* from, int64_t count, uint8_t* to) {
  for (int64_t i = 0; i < count; ++i) {
    to[3 * i] = from[3 * i + 2];
    to[3 * i + 1] = from[3 * i + 1];
    to[3 * i + 2] = from[3 * i];
  }
}

void SwapRedAndBlue(const uint8_t* from, int64_t count, uint8_t* to) {
  int64_t done = 0;
#if defined(__x86_64__)
  // The vector path handles multiples of 16 pixels; the scalar loop takes the rest from the same
  // offset.
  if (IpiHasByteShuffle()) done = SwapRedAndBlueSsse3(from, count, to);
#endif
  SwapRedAndBlueScalar(from + 3 * done, count - done, to + 3 * done);
}

void MergePixels(const uint8_t* red, const uint8_t* green, const uint8_t* blue, int64_t count, int pixel_bytes,
                 uint8_t* stored) {
  int64_t done = 0;
#if defined(__x86_64__)
  // Merging has only the 16-pixel path, and only for 3-byte pixels; 4-byte pixels always go
  // through the scalar loop.
  if (pixel_bytes == 3 && IpiHasByteShuffle()) done = MergeBgrSsse3(red, green, blue, count, stored);
#endif
  MergePixelsScalar(red + done, green + done, blue + done, count - done, pixel_bytes, stored + done * pixel_bytes);
}

namespace {

// Stretches 5 bits to 8 by repeating the top bits in the low three: 31 gives 255, 16 gives 132, 0
// gives 0.
inline uint8_t Widen5(uint32_t v) { return static_cast<uint8_t>((v << 3) | (v >> 2)); }

}  // namespace

void Expand555Channel(const uint8_t* stored, int64_t count, int band, uint8_t* out) {
  // Band 0 takes bits 10 to 14, band 1 bits 5 to 9, and any other band bits 0 to 4, matching the
  // red, green and blue order of Convert555ToBgr.
  const int shift = band == 0 ? 10 : band == 1 ? 5 : 0;
  for (int64_t i = 0; i < count; ++i) {
    // Stored words are little endian. Bit 15 is dropped by the 5-bit mask.
    const uint32_t word = stored[2 * i] | (uint32_t{stored[2 * i + 1]} << 8);
    out[i] = Widen5((word >> shift) & 0x1F);
  }
}

void Convert555ToBgr(const uint8_t* stored, int64_t count, uint8_t* bgr) {
  for (int64_t i = 0; i < count; ++i) {
    const uint32_t word = stored[2 * i] | (uint32_t{stored[2 * i + 1]} << 8);
    // The low five bits are blue, written first as the bitmap byte order is blue, green, red.
    bgr[3 * i] = Widen5(word & 0x1F);
    bgr[3 * i + 1] = Widen5((word >> 5) & 0x1F);
    bgr[3 * i + 2] = Widen5((word >> 10) & 0x1F);
  }
}

void ConvertBgrxToBgr(const uint8_t* stored, int64_t count, uint8_t* bgr) {
  for (int64_t i = 0; i < count; ++i) {
    // The fourth byte of each stored pixel is dropped.
    bgr[3 * i] = stored[4 * i];
    bgr[3 * i + 1] = stored[4 * i + 1];
    bgr[3 * i + 2] = stored[4 * i + 2];
  }
}

void StoredBitsToRowByBit(const uint8_t* stored, int64_t count, const IpiAccessor& accessor, uint8_t* row,
                          int64_t bit_offset) {
  for (int64_t i = 0; i < count; ++i) {
    // Stored bits are most significant first: pixel i is bit 7 - i % 8 of byte i / 8. The accessor
    // decides where that bit goes in the row.
    const bool on = (stored[i >> 3] & (0x80u >> (i & 7))) != 0;
    IpiSetBit(accessor, row, bit_offset + i, on);
  }
}

void RowToStoredBitsByBit(const uint8_t* row, int64_t bit_offset, int64_t count, const IpiAccessor& accessor,
                          uint8_t* stored) {
  // Bits are only ever set below, so the bytes are cleared first; padding bits in the last byte
  // stay 0.
  std::memset(stored, 0, static_cast<size_t>((count + 7) / 8));
  for (int64_t i = 0; i < count; ++i) {
    if (IpiTestBit(accessor, row, bit_offset + i)) stored[i >> 3] |= static_cast<uint8_t>(0x80u >> (i & 7));
  }
}

void StoredBitsToRow(const uint8_t* stored, int64_t count, const IpiAccessor& accessor, uint8_t* row,
                     int64_t bit_offset) {
  // The byte copy is used only when the row starts on a byte boundary in the same bit order; any
  // other case goes bit by bit.
  if (bit_offset != 0 || accessor.bit_order != kOrderMsbFirst) {
    StoredBitsToRowByBit(stored, count, accessor, row, bit_offset);
    return;
  }
  const int64_t whole = count / 8;
  std::memcpy(row, stored, static_cast<size_t>(whole));
  const int tail = static_cast<int>(count % 8);
  if (tail != 0) {
    // The rest of the last byte may belong to the next row: keep it.
    const uint8_t mask = static_cast<uint8_t>(0xFF00u >> tail);
    row[whole] = static_cast<uint8_t>((row[whole] & ~mask) | (stored[whole] & mask));
  }
}

void RowToStoredBits(const uint8_t* row, int64_t bit_offset, int64_t count, const IpiAccessor& accessor,
                     uint8_t* stored) {
  if (bit_offset != 0 || accessor.bit_order != kOrderMsbFirst) {
    RowToStoredBitsByBit(row, bit_offset, count, accessor, stored);
    return;
  }
  const int64_t whole = count / 8;
  // The stored side has no neighbour to protect, so whole bytes are copied and the tail byte is
  // overwritten outright.
  std::memcpy(stored, row, static_cast<size_t>(whole));
  const int tail = static_cast<int>(count % 8);
  // Only the top tail bits are kept; the padding bits of the last stored byte are written as 0.
  if (tail != 0) stored[whole] = static_cast<uint8_t>(row[whole] & (0xFF00u >> tail));
}

// Packs bit 0 of each element into one bit, most significant first. Elements {1, 0, 3} give 0xA0,
// since only the low bit counts.
void LowBitsToStoredBits(const uint8_t* elements, int64_t count, uint8_t* stored) {
  std::memset(stored, 0, static_cast<size_t>((count + 7) / 8));
  for (int64_t i = 0; i < count; ++i) {
    if ((elements[i] & 1) != 0) stored[i >> 3] |= static_cast<uint8_t>(0x80u >> (i & 7));
  }
}
