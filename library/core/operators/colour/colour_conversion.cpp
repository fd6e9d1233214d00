// Colour to grey and indexed to colour, on the operator frame with bands held
// fixed: the grey kernel sees three source planes, the palette kernel three
// destination planes. Both check every argument before anything is opened, so
// a refusal leaves every object as it was.
#include "core/operators/colour/colour_conversion.h"

#include <immintrin.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "core/byte_shuffle.h"
#include "core/cache_size.h"
#include "core/codes.h"
#include "core/objects/attributes.h"
#include "core/operators/operator_frame.h"
#include "core/status.h"

namespace {

constexpr int32_t kByteBits = 8;
constexpr int32_t kBooleanBits = 1;
constexpr int kColourBands = 3;
constexpr int32_t kQ15One = 32768;
constexpr uint32_t kQ15Half = 16384;
constexpr int kQ15Shift = 15;

struct LuminanceWeights {
  int32_t colour_space;
  double weights[3];  // red, green, blue
};

constexpr LuminanceWeights kLuminanceWeights[] = {
    {118, {0.21261719, 0.71520276, 0.07218005}},
    {119, {0.17701522, 0.81232418, 0.0106606}},
    {120, {0.23272304, 0.68867804, 0.07859892}},
    {121, {0.29889531, 0.58662247, 0.11448223}},
    {122, {0.21235295, 0.70109788, 0.08654917}},
};
static_assert(std::size(kLuminanceWeights) == kLastLuminanceColourSpace - kFirstLuminanceColourSpace + 1);

// Each weight times 32768, truncated toward zero. The sums stay below 32768
// (32767, or 32766 for 120), so white maps to 255 through the rounding half.
using Q15Weights = LuminanceQ15;
constexpr Q15Weights ToQ15(const LuminanceWeights& w) {
  return {static_cast<uint32_t>(w.weights[0] * kQ15One), static_cast<uint32_t>(w.weights[1] * kQ15One),
          static_cast<uint32_t>(w.weights[2] * kQ15One)};
}

inline uint8_t Luminance(const Q15Weights& q, uint32_t r, uint32_t g, uint32_t b) {
  // At most 255 x 32767 + 16384: no overflow in 32 bits, and the result is at most 255.
  return static_cast<uint8_t>((r * q.red + g * q.green + b * q.blue + kQ15Half) >> kQ15Shift);
}

// The three runs of a colour table are widened to 256 entries: an index at
// or past the table's "xDimension" takes entry 0 of its run, so no index can
// reach past the table.
static_assert(std::tuple_size_v<ColourRuns> == kColourBands);

// Fixed steps let the compiler lay out the loads of each case.
template <int kStep>
void LuminanceRowOf(const Q15Weights& q, const uint8_t* red, const uint8_t* green, const uint8_t* blue,
                    int64_t count, uint8_t* grey) {
  for (int64_t i = 0; i < count; ++i) grey[i] = Luminance(q, red[i * kStep], green[i * kStep], blue[i * kStep]);
}

template <int kStep>
void ExpandIndicesRowOf(const ColourRuns& runs, const uint8_t* index, int64_t count, uint8_t* red, uint8_t* green,
                        uint8_t* blue) {
  uint8_t* out[kColourBands] = {red, green, blue};
  for (int band = 0; band < kColourBands; ++band) {
    const uint8_t* run = runs[band].data();
    uint8_t* to = out[band];
    for (int64_t i = 0; i < count; ++i) to[i * kStep] = run[index[i]];
  }
}

// Whether every band of the table is the grey ramp: index i gives level i.
bool IsGreyRamp(const ColourRuns& runs) {
  static const std::array<uint8_t, 256> kRamp = [] {
    std::array<uint8_t, 256> ramp;
    for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i);
    return ramp;
  }();
  static_assert(sizeof(runs[0]) == sizeof(kRamp));
  return std::all_of(runs.begin(), runs.end(),
                     [](const auto& run) { return std::memcmp(run.data(), kRamp.data(), kRamp.size()) == 0; });
}

// Grey levels as pixels of three equal bytes, sixteen a step (48 bytes
// stored, none past the row). Returns the pixels done; the rest are left.
[[gnu::target("ssse3")]] int64_t ExpandGreyToPixels(const uint8_t* grey, int64_t count, uint8_t* pixels) {
  const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i third = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  int64_t i = 0;
  for (; i + 16 <= count; i += 16) {
    const __m128i levels = _mm_loadu_si128(reinterpret_cast<const __m128i*>(grey + i));
    auto* out = reinterpret_cast<__m128i*>(pixels + i * kColourBands);
    _mm_storeu_si128(out, _mm_shuffle_epi8(levels, first));
    _mm_storeu_si128(out + 1, _mm_shuffle_epi8(levels, second));
    _mm_storeu_si128(out + 2, _mm_shuffle_epi8(levels, third));
  }
  return i;
}

// The same 32 a step in 256-bit vectors (96 bytes stored): each half of a
// store is shuffled from the 16 levels that hold its pixels, the lower 16
// levels in both halves, the upper in both, or each in its own.
[[gnu::target("avx2")]] int64_t ExpandGreyToPixelsWide(const uint8_t* grey, int64_t count, uint8_t* pixels) {
  const __m128i first = _mm_setr_epi8(0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5);
  const __m128i second = _mm_setr_epi8(5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10);
  const __m128i third = _mm_setr_epi8(10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15);
  const __m256i first_second = _mm256_setr_m128i(first, second);
  const __m256i third_first = _mm256_setr_m128i(third, first);
  const __m256i second_third = _mm256_setr_m128i(second, third);
  int64_t i = 0;
  for (; i + 32 <= count; i += 32) {
    const __m256i levels = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(grey + i));
    const __m256i lower = _mm256_permute2x128_si256(levels, levels, 0x00);
    const __m256i upper = _mm256_permute2x128_si256(levels, levels, 0x11);
    auto* out = reinterpret_cast<__m256i*>(pixels + i * kColourBands);
    _mm256_storeu_si256(out, _mm256_shuffle_epi8(lower, first_second));
    _mm256_storeu_si256(out + 1, _mm256_shuffle_epi8(levels, third_first));
    _mm256_storeu_si256(out + 2, _mm256_shuffle_epi8(upper, second_third));
  }
  return i;
}

// The same bytes into each of three bands, 32 a step in 256-bit vectors,
// each load stored three times. Bands that together cannot fit in the
// last-level cache are written past it (when they lie alike against 32-byte
// lines): they would only push out what is in it, and the memory is spared
// reading each line before it is written; smaller ones stay in the cache for
// whoever reads them next. Returns the bytes done; the rest are left.
[[gnu::target("avx2")]] int64_t CopyIntoBandsWide(const uint8_t* from, int64_t count, uint8_t* const* bands) {
  const auto line_offset = [&](int band) { return reinterpret_cast<uintptr_t>(bands[band]) % 32; };
  const bool uncached = count * kColourBands > IpiLastLevelCacheBytes() && line_offset(0) == line_offset(1) &&
                        line_offset(0) == line_offset(2);
  int64_t i = 0;
  if (uncached) {
    for (; i < count && (reinterpret_cast<uintptr_t>(bands[0] + i) % 32) != 0; ++i) {
      for (int band = 0; band < kColourBands; ++band) bands[band][i] = from[i];
    }
  }
  for (; i + 32 <= count; i += 32) {
    const __m256i bytes = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(from + i));
    for (int band = 0; band < kColourBands; ++band) {
      auto* to = reinterpret_cast<__m256i*>(bands[band] + i);
      if (uncached) {
        _mm256_stream_si256(to, bytes);
      } else {
        _mm256_storeu_si256(to, bytes);
      }
    }
  }
  if (uncached) _mm_sfence();  // the stores past the caches in order before the bands are read
  return i;
}

// The same bytes into each of three bands, read once from memory: in
// vectors where the processor has them, else a piece at a time copied into
// every band while it is in the cache.
void CopyIntoBands(const uint8_t* from, int64_t count, uint8_t* const* bands) {
  const int64_t done = IpiHasWideByteShuffle() ? CopyIntoBandsWide(from, count, bands) : 0;
  constexpr int64_t kPiece = 16384;
  for (int64_t at = done; at < count; at += kPiece) {
    const auto bytes = static_cast<size_t>(std::min(kPiece, count - at));
    for (int band = 0; band < kColourBands; ++band) std::memcpy(bands[band] + at, from + at, bytes);
  }
}

int ReadColourRuns(IpiSystem* sys, IpiObject* table, ColourRuns& runs) {
  ScopedAccessor accessor;
  IPI_RETURN_IF_ERROR(OpenAuxiliaryAccessor(sys, table, AccessMode::kRead, 1, accessor));
  const int64_t entries = table->fields.dimension[kDimX];
  const int64_t used = std::min<int64_t>(entries, 256);
  for (int band = 0; band < kColourBands; ++band) {
    const uint8_t* run = IpiGetInputRow(sys, accessor.stream(), band * entries);
    if (run == nullptr) return IpiGetLastError(sys);
    std::memcpy(runs[band].data(), run, static_cast<size_t>(used));
    std::fill(runs[band].begin() + used, runs[band].end(), runs[band][0]);
  }
  return accessor.Close();
}

// Keeps the destination's "inited" flag across the precision change (setting
// a precision would otherwise mark it as holding no data).
int SetDestinationPrecision(IpiSystem* sys, IpiObject* destination) {
  const IpiAttribute list[] = {
      {"dataPrecision", IpiSystemValue(sys, IpiSystemAttribute::kNonnegativeIntegerPrecision)},
      {"inited", destination->is_inited() ? 1 : 0},
  };
  return IpiSetAttributes(sys, destination, list, 2);
}

}  // namespace

// Pixels of three bytes (blue, green, red) copied four bytes at a time from
// one table of whole pixels: each copy's fourth byte is the next pixel's
// first, written again by it; the last pixel is copied in three bytes. A
// grey ramp table on a processor with a byte shuffle takes sixteen or 32 a
// step.
IndexedPixelRows::IndexedPixelRows(const ColourRuns& runs) : is_grey_ramp_(IsGreyRamp(runs)) {
  for (size_t i = 0; i < whole_.size(); ++i) whole_[i] = {runs[2][i], runs[1][i], runs[0][i], 0};
}

void IndexedPixelRows::Row(const uint8_t* index, int64_t count, uint8_t* pixels) const {
  if (count < 1) return;
  if (is_grey_ramp_) {
    int64_t done = IpiHasWideByteShuffle() ? ExpandGreyToPixelsWide(index, count, pixels) : 0;
    if (IpiHasByteShuffle()) {
      done += ExpandGreyToPixels(index + done, count - done, pixels + done * kColourBands);
    }
    index += done;
    pixels += done * kColourBands;
    count -= done;
    if (count < 1) return;
  }
  for (int64_t i = 0; i + 1 < count; ++i) std::memcpy(pixels + i * kColourBands, whole_[index[i]].data(), 4);
  std::memcpy(pixels + (count - 1) * kColourBands, whole_[index[count - 1]].data(), kColourBands);
}

bool LuminanceWeightsOf(int32_t colour_space, LuminanceQ15* weights) {
  if (colour_space < kFirstLuminanceColourSpace || colour_space > kLastLuminanceColourSpace) return false;
  *weights = ToQ15(kLuminanceWeights[colour_space - kFirstLuminanceColourSpace]);
  return true;
}

void LuminanceRow(const LuminanceQ15& q, const uint8_t* red, const uint8_t* green, const uint8_t* blue, int step,
                  int64_t count, uint8_t* grey) {
  if (step == kColourBands) {
    LuminanceRowOf<kColourBands>(q, red, green, blue, count, grey);
  } else {
    LuminanceRowOf<1>(q, red, green, blue, count, grey);
  }
}

LuminanceProducts LuminanceProductsOf(const LuminanceQ15& q) {
  LuminanceProducts products;
  for (uint32_t v = 0; v < 256; ++v) {
    products.red[v] = v * q.red;
    products.green[v] = v * q.green;
    products.blue[v] = v * q.blue + kQ15Half;
  }
  return products;
}

void LuminancePixelRow(const LuminanceProducts& products, const uint8_t* pixels, int64_t count, uint8_t* grey) {
  for (int64_t i = 0; i < count; ++i, pixels += kColourBands) {
    grey[i] = static_cast<uint8_t>(
        (products.blue[pixels[0]] + products.green[pixels[1]] + products.red[pixels[2]]) >> kQ15Shift);
  }
}

void ExpandIndicesRow(const ColourRuns& runs, const uint8_t* index, int64_t count, uint8_t* red, uint8_t* green,
                      uint8_t* blue, int step) {
  if (step == kColourBands && green == blue + 1 && red == blue + 2) {
    IndexedPixelRows(runs).Row(index, count, blue);
  } else if (step == kColourBands) {
    ExpandIndicesRowOf<kColourBands>(runs, index, count, red, green, blue);
  } else {
    ExpandIndicesRowOf<1>(runs, index, count, red, green, blue);
  }
}

int IpiColourToMonochrome(IpiSystem* sys, IpiObject* source, IpiObject* destination) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  if (IpiCheckObject(sys, source) == nullptr || IpiCheckObject(sys, destination) == nullptr) {
    return IpiGetLastError(sys);
  }
  Q15Weights q;
  if (!LuminanceWeightsOf(source->fields.colour_space, &q)) return IpiRefuse(sys, kIpiNonPermissibleOption);
  IPI_RETURN_IF_ERROR(RequireDataType(sys, source, kDataTypeNonnegative));
  IPI_RETURN_IF_ERROR(RequireDataType(sys, destination, kDataTypeNonnegative));
  IPI_RETURN_IF_ERROR(RequireStoredBits(sys, source, kByteBits));
  IPI_RETURN_IF_ERROR(RequireStoredBits(sys, destination, kByteBits));

  // A source of fewer than three bands is refused by the frame with 8.
  return RunFrame(sys, BandWalk::kFixed, {FrameImage{source, kColourBands}}, {FrameImage{destination}},
                  [&q](const FrameRow& row) {
                    const uint8_t* red = row.source(0, 0).data;
                    const uint8_t* green = row.source(0, 1).data;
                    const uint8_t* blue = row.source(0, 2).data;
                    uint8_t* grey = row.destination(0).data;
                    const int64_t count = row.count;
                    if (row.gate.none()) {
                      LuminanceRowOf<1>(q, red, green, blue, count, grey);
                      return;
                    }
                    for (int64_t i = 0; i < count; ++i) {
                      if (row.gate.open(i)) grey[i] = Luminance(q, red[i], green[i], blue[i]);
                    }
                  });
}

int IpiConvertImageType(IpiSystem* sys, IpiObject* source, IpiObject* destination, IpiObject* colour_table,
                        int32_t /*reserved*/) {
  IPI_RETURN_IF_ERROR(IpiCheckSystem(sys));
  if (IpiCheckObject(sys, destination) == nullptr || IpiCheckObject(sys, source) == nullptr ||
      IpiCheckObject(sys, colour_table) == nullptr) {
    return IpiGetLastError(sys);
  }
  IPI_RETURN_IF_ERROR(RequireDataType(sys, source, {kDataTypeBoolean, kDataTypeNonnegative}));
  IPI_RETURN_IF_ERROR(RequireDataType(sys, destination, kDataTypeNonnegative));
  IPI_RETURN_IF_ERROR(RequireDataType(sys, colour_table, kDataTypeNonnegative));
  IPI_RETURN_IF_ERROR(SetDestinationPrecision(sys, destination));
  const bool is_bitmap = source->fields.data_type == kDataTypeBoolean;
  IPI_RETURN_IF_ERROR(RequireStoredBits(sys, source, is_bitmap ? kBooleanBits : kByteBits));
  IPI_RETURN_IF_ERROR(RequireStoredBits(sys, destination, kByteBits));
  IPI_RETURN_IF_ERROR(RequireStoredBits(sys, colour_table, kByteBits));

  // The table holds three runs and at least an entry for every index the
  // source's precision can express: 2 for a bitmap, 2^precision (at most 256)
  // for indices. A shorter table is refused with 8 rather than read past.
  const int32_t index_bits = is_bitmap ? 1 : std::clamp(source->fields.data_precision, 1, kByteBits);
  const int64_t entries_needed = int64_t{1} << index_bits;
  if (colour_table->fields.dimension[kDimB] < kColourBands ||
      colour_table->fields.dimension[kDimX] < entries_needed) {
    return IpiRefuse(sys, kIpiInsufficientSize);
  }
  ColourRuns runs;
  IPI_RETURN_IF_ERROR(ReadColourRuns(sys, colour_table, runs));
  // A band whose run is the grey ramp is a copy of the indices.
  const bool copies = !is_bitmap && IsGreyRamp(runs);

  // A destination of fewer than three bands is refused by the frame with 8.
  return RunFrame(sys, BandWalk::kFixed, {FrameImage{source}},
                  {FrameImage{.object = destination, .planes = kColourBands, .writes_whole_rows = true}},
                  [&runs, is_bitmap, copies](const FrameRow& row) {
                    const RowRef& in = row.source(0);
                    uint8_t* out[kColourBands] = {row.destination(0, 0).data, row.destination(0, 1).data,
                                                  row.destination(0, 2).data};
                    const int64_t count = row.count;
                    auto put = [&](int64_t i, uint8_t index) {
                      for (int band = 0; band < kColourBands; ++band) out[band][i] = runs[band][index];
                    };
                    if (is_bitmap) {
                      for (int64_t i = 0; i < count; ++i) {
                        if (row.gate.open(i)) put(i, in.Test(i) ? 1 : 0);
                      }
                      return;
                    }
                    const uint8_t* index = in.data;
                    if (row.gate.none() && copies) {
                      CopyIntoBands(index, count, out);
                      return;
                    }
                    if (row.gate.none()) {
                      ExpandIndicesRowOf<1>(runs, index, count, out[0], out[1], out[2]);
                      return;
                    }
                    for (int64_t i = 0; i < count; ++i) {
                      if (row.gate.open(i)) put(i, index[i]);
                    }
                  },
                  RowJoining::kElementwise);
}
