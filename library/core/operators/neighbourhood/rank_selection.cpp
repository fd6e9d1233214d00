// Rank selection over rows; see rank_selection.h.
#include "core/operators/neighbourhood/rank_selection.h"

#include <immintrin.h>

#include <algorithm>
#include <cassert>
#include <cstring>

#include "core/byte_shuffle.h"

namespace {

constexpr int64_t kNetworkChunk = 256;
constexpr int kValues = 256;

// Batcher's odd-even merge sort for the next power of two at or above n,
// without the comparators that touch a wire at or above n: those wires would
// hold values above every real one, which no comparator moves.
template <typename Comparator>
std::vector<Comparator> OddEvenMergeNetwork(int32_t n) {
  std::vector<Comparator> network;
  int32_t size = 1;
  while (size < n) size *= 2;
  for (int32_t p = 1; p < size; p *= 2) {
    for (int32_t k = p; k >= 1; k /= 2) {
      for (int32_t j = k % p; j + k < size; j += 2 * k) {
        for (int32_t i = 0; i < std::min(k, size - j - k); ++i) {
          const int32_t a = i + j;
          const int32_t b = i + j + k;
          if (a / (2 * p) == b / (2 * p) && b < n) network.push_back({a, b});
        }
      }
    }
  }
  return network;
}

// Keeps the comparators whose result can reach wire `wanted`, and marks
// those of which only one output is read later: they need only the minimum
// (or only the maximum).
template <typename Comparator>
std::vector<Comparator> PruneNetwork(const std::vector<Comparator>& network, int32_t n, int32_t wanted) {
  std::vector<uint8_t> needed(static_cast<size_t>(n), 0);
  needed[static_cast<size_t>(wanted)] = 1;
  std::vector<Comparator> kept;
  for (auto it = network.rbegin(); it != network.rend(); ++it) {
    const bool low = needed[static_cast<size_t>(it->low)] != 0;
    const bool high = needed[static_cast<size_t>(it->high)] != 0;
    if (!low && !high) continue;
    Comparator c = *it;
    c.outputs = low && high ? Comparator::kBoth : low ? Comparator::kLowOnly : Comparator::kHighOnly;
    needed[static_cast<size_t>(it->low)] = needed[static_cast<size_t>(it->high)] = 1;
    kept.push_back(c);
  }
  std::reverse(kept.begin(), kept.end());
  return kept;
}

// One comparator over a chunk: the smaller values to `low`, the larger to
// `high` (separate wires, so the loop runs in vector registers).
[[gnu::target_clones("avx2", "default")]] void CompareExchange(uint8_t* __restrict low, uint8_t* __restrict high,
                                                               int64_t length) {
  for (int64_t j = 0; j < length; ++j) {
    const uint8_t a = low[j];
    const uint8_t b = high[j];
    low[j] = std::min(a, b);
    high[j] = std::max(a, b);
  }
}

[[gnu::target_clones("avx2", "default")]] void KeepMinimum(uint8_t* __restrict low, const uint8_t* __restrict high,
                                                           int64_t length) {
  for (int64_t j = 0; j < length; ++j) low[j] = std::min(low[j], high[j]);
}

[[gnu::target_clones("avx2", "default")]] void KeepMaximum(const uint8_t* __restrict low, uint8_t* __restrict high,
                                                           int64_t length) {
  for (int64_t j = 0; j < length; ++j) high[j] = std::max(low[j], high[j]);
}

inline uint8_t Median3(uint8_t a, uint8_t b, uint8_t c) {
  return std::max(std::min(a, b), std::min(std::max(a, b), c));
}

// Each column of three rows sorted: its minimum, middle and maximum.
[[gnu::target_clones("avx2", "default")]] void SortColumns3(const uint8_t* __restrict r0, const uint8_t* __restrict r1,
                                                            const uint8_t* __restrict r2, uint8_t* __restrict lows,
                                                            uint8_t* __restrict middles, uint8_t* __restrict highs,
                                                            int64_t length) {
  for (int64_t j = 0; j < length; ++j) {
    const uint8_t a = r0[j], b = r1[j], c = r2[j];
    lows[j] = std::min(std::min(a, b), c);
    highs[j] = std::max(std::max(a, b), c);
    middles[j] = Median3(a, b, c);
  }
}

// The median of nine from three sorted columns: the median of the largest
// minimum, the middle middle and the smallest maximum.
[[gnu::target_clones("avx2", "default")]] void MedianOfColumns3(const uint8_t* __restrict lows,
                                                                const uint8_t* __restrict middles,
                                                                const uint8_t* __restrict highs,
                                                                uint8_t* __restrict out, int64_t length) {
  for (int64_t j = 0; j < length; ++j) {
    const uint8_t low = std::max(std::max(lows[j], lows[j + 1]), lows[j + 2]);
    const uint8_t high = std::min(std::min(highs[j], highs[j + 1]), highs[j + 2]);
    const uint8_t middle = Median3(middles[j], middles[j + 1], middles[j + 2]);
    out[j] = Median3(low, middle, high);
  }
}

// The median of nine of 32 windows a step, all in registers: the three
// columns of each window (padded columns j, j + 1, j + 2) sorted by min and
// max, then the median of the largest minimum, the middle middle and the
// smallest maximum. Returns the elements done; the rest go through the
// sorted-column arrays.
[[gnu::target("avx2")]] inline __m256i Median3Wide(__m256i a, __m256i b, __m256i c) {
  return _mm256_max_epu8(_mm256_min_epu8(a, b), _mm256_min_epu8(_mm256_max_epu8(a, b), c));
}

[[gnu::target("avx2")]] inline __m256i LoadWide(const uint8_t* at) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(at));
}

// The 32 windows from padded column j on.
[[gnu::target("avx2")]] inline void Median3x3Step(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, int64_t j,
                                                 uint8_t* out) {
  __m256i low = _mm256_setzero_si256();
  __m256i high = _mm256_set1_epi8(-1);
  __m256i middles[3];
  for (int k = 0; k < 3; ++k) {
    const __m256i a = LoadWide(r0 + j + k);
    const __m256i b = LoadWide(r1 + j + k);
    const __m256i c = LoadWide(r2 + j + k);
    const __m256i smaller = _mm256_min_epu8(a, b);
    const __m256i larger = _mm256_max_epu8(a, b);
    low = _mm256_max_epu8(low, _mm256_min_epu8(smaller, c));
    high = _mm256_min_epu8(high, _mm256_max_epu8(larger, c));
    middles[k] = _mm256_max_epu8(smaller, _mm256_min_epu8(larger, c));
  }
  const __m256i middle = Median3Wide(middles[0], middles[1], middles[2]);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + j), Median3Wide(low, middle, high));
}

// A row of at least one step ends with the step that finishes at its last
// element, overlapping the one before: the elements it repeats get the same
// values again (the rows are only read), so none is left to the plain loop.
[[gnu::target("avx2")]] int64_t Median3x3Wide(const uint8_t* r0, const uint8_t* r1, const uint8_t* r2, int64_t count,
                                             uint8_t* out) {
  constexpr int64_t kBytes = 32;
  if (count < kBytes) return 0;
  int64_t j = 0;
  for (; j + kBytes <= count; j += kBytes) Median3x3Step(r0, r1, r2, j, out);
  if (j < count) Median3x3Step(r0, r1, r2, count - kBytes, out);
  return count;
}

}  // namespace

RankSelector::RankSelector(const WindowShape& shape, const std::vector<uint8_t>& mask, int64_t rank)
    : shape_(shape) {
  const int32_t w = shape.width;
  auto taking_part = [&](int32_t row, int32_t column) {
    return column >= 0 && column < w && mask[static_cast<size_t>(row * w + column)] != 0;
  };
  for (int32_t r = 0; r < shape.height; ++r) {
    for (int32_t c = 0; c < w; ++c) {
      if (taking_part(r, c)) cells_.push_back({r, c});
    }
  }
  const int32_t n = cells();
  if (n == 0) return;
  rank_ = static_cast<int32_t>(std::clamp<int64_t>(rank, 1, n));
  if (shape.width == 3 && shape.height == 3 && n == 9 && rank_ == 5) {
    is_median3x3_ = true;
    wires_.resize(3 * static_cast<size_t>(kNetworkChunk + 2));
    return;
  }
  if (n <= kMaxNetworkCells) {
    network_ = PruneNetwork(OddEvenMergeNetwork<Comparator>(n), n, rank_ - 1);
    wires_.resize(static_cast<size_t>(n) * kNetworkChunk);
    return;
  }
  // Every count of a window stays within a byte.
  counts_columns_ = n == shape.width * shape.height && n <= kMaxByteCount;
  // From one element to the next, padded column (previous first column + d)
  // enters where mask column d - 1 takes part and d does not, and leaves
  // where d takes part and d - 1 does not (columns outside the mask do not).
  for (int32_t r = 0; r < shape.height; ++r) {
    for (int32_t d = 0; d <= w; ++d) {
      const bool now = taking_part(r, d - 1);
      const bool before = taking_part(r, d);
      if (now && !before) entering_.push_back({r, d});
      if (before && !now) leaving_.push_back({r, d});
    }
  }
  assert(leaving_.size() == entering_.size());
  leaving_columns_.resize(leaving_.size());
  entering_columns_.resize(entering_.size());
}

void RankSelector::Select(const uint8_t* const* rows, int64_t count, uint8_t* out, bool continues) const {
  if (cells_.empty()) {
    std::memset(out, 0, static_cast<size_t>(count));
  } else if (is_median3x3_) {
    SelectMedian3x3(rows, count, out);
  } else if (uses_network()) {
    SelectByNetwork(rows, count, out);
  } else if (counts_columns_ && IpiHasByteShuffle()) {
    SelectByColumnCounts(rows, count, out, continues);
  } else {
    SelectByHistogram(rows, count, out);
  }
}

void RankSelector::SelectByNetwork(const uint8_t* const* rows, int64_t count, uint8_t* out) const {
  uint8_t* wires = wires_.data();
  for (int64_t first = 0; first < count; first += kNetworkChunk) {
    const int64_t length = std::min(kNetworkChunk, count - first);
    for (size_t k = 0; k < cells_.size(); ++k) {
      const uint8_t* from = rows[cells_[k].row] + first + cells_[k].column;
      std::memcpy(wires + k * kNetworkChunk, from, static_cast<size_t>(length));
    }
    for (const Comparator& comparator : network_) {
      uint8_t* low = wires + static_cast<size_t>(comparator.low) * kNetworkChunk;
      uint8_t* high = wires + static_cast<size_t>(comparator.high) * kNetworkChunk;
      switch (comparator.outputs) {
        case Comparator::kBoth: CompareExchange(low, high, length); break;
        case Comparator::kLowOnly: KeepMinimum(low, high, length); break;
        case Comparator::kHighOnly: KeepMaximum(low, high, length); break;
      }
    }
    std::memcpy(out + first, wires + static_cast<size_t>(rank_ - 1) * kNetworkChunk, static_cast<size_t>(length));
  }
}

void RankSelector::SelectMedian3x3(const uint8_t* const* rows, int64_t count, uint8_t* out) const {
  const size_t stride = kNetworkChunk + 2;
  uint8_t* lows = wires_.data();
  uint8_t* middles = lows + stride;
  uint8_t* highs = middles + stride;
  const int64_t done = IpiHasWideByteShuffle() ? Median3x3Wide(rows[0], rows[1], rows[2], count, out) : 0;
  for (int64_t first = done; first < count; first += kNetworkChunk) {
    const int64_t length = std::min(kNetworkChunk, count - first);
    // Element j's window covers padded columns j .. j + 2.
    SortColumns3(rows[0] + first, rows[1] + first, rows[2] + first, lows, middles, highs, length + 2);
    MedianOfColumns3(lows, middles, highs, out + first, length);
  }
}

void RankSelector::SelectByHistogram(const uint8_t* const* rows, int64_t count, uint8_t* out) const {
  if (count <= 0) return;
  int32_t histogram[kValues] = {};
  for (const Cell& cell : cells_) ++histogram[rows[cell.row][cell.column]];
  // value: the current answer; below: how many window values lie under it.
  int32_t value = 0;
  int32_t below = 0;
  const int32_t rank = rank_;
  auto settle = [&]() {
    while (below + histogram[value] < rank) below += histogram[value++];
    while (below >= rank) below -= histogram[--value];
  };
  settle();
  out[0] = static_cast<uint8_t>(value);
  // Each mask row's edges come in pairs (an interval of cells that take part
  // has one cell leaving and one entering at every step), so they are
  // walked side by side from pointers set once per row.
  const size_t edges = entering_.size();
  for (size_t k = 0; k < edges; ++k) {
    leaving_columns_[k] = rows[leaving_[k].row] + leaving_[k].offset;
    entering_columns_[k] = rows[entering_[k].row] + entering_[k].offset;
  }
  const uint8_t* const* leaving = leaving_columns_.data();
  const uint8_t* const* entering = entering_columns_.data();
  for (int64_t i = 1; i < count; ++i) {
    const int64_t previous = i - 1;
    int32_t change = 0;
    for (size_t k = 0; k < edges; ++k) {
      const uint8_t gone = leaving[k][previous];
      const uint8_t come = entering[k][previous];
      --histogram[gone];
      ++histogram[come];
      change += static_cast<int32_t>(come < value) - static_cast<int32_t>(gone < value);
    }
    below += change;
    settle();
    out[i] = static_cast<uint8_t>(value);
  }
}

namespace {

constexpr int kCoarseBins = 16;
constexpr int kFineBins = 16;  // values in a coarse bin

// The first of 16 counts at which their running sum reaches `wanted` (the
// counts add up to at least that), and in `before` the sum of those before
// it. The running sums stay within a byte (a window counts at most
// kMaxByteCount values).
[[gnu::target("ssse3")]] inline int FindBin(__m128i counts, int32_t wanted, int32_t* before) {
  __m128i sums = counts;
  sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 1));
  sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 2));
  sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 4));
  sums = _mm_add_epi8(sums, _mm_slli_si128(sums, 8));
  const __m128i reached = _mm_cmpeq_epi8(_mm_max_epu8(sums, _mm_set1_epi8(static_cast<char>(wanted))), sums);
  const int bin = __builtin_ctz(static_cast<unsigned>(_mm_movemask_epi8(reached)));
  alignas(16) uint8_t running[16];
  _mm_store_si128(reinterpret_cast<__m128i*>(running), sums);
  *before = bin == 0 ? 0 : running[bin - 1];
  return bin;
}

[[gnu::target("ssse3")]] inline __m128i Load16(const uint8_t* at) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
}

}  // namespace

// Counts stay within a byte: a window, and so each of its columns, holds at
// most kMaxByteCount values. Vectors of 16 counts in the baseline vector
// unit, taken where the processor has a byte shuffle too (else the sliding
// histogram, the plain twin, gives the same values).
[[gnu::target("ssse3")]] void RankSelector::SelectByColumnCounts(const uint8_t* const* rows, int64_t count,
                                                                 uint8_t* out, bool continues) const {
  if (count <= 0) return;
  const int32_t w = shape_.width;
  const int32_t h = shape_.height;
  const int64_t padded = count + w - 1;
  if (!continues || counted_width_ != padded) {
    column_fine_.assign(static_cast<size_t>(padded) * kValues, 0);
    column_coarse_.assign(static_cast<size_t>(padded) * kCoarseBins, 0);
    for (int32_t r = 0; r < h; ++r) {
      for (int64_t c = 0; c < padded; ++c) {
        const uint8_t v = rows[r][c];
        ++column_fine_[static_cast<size_t>(c) * kValues + v];
        ++column_coarse_[static_cast<size_t>(c) * kCoarseBins + v / kFineBins];
      }
    }
    counted_width_ = padded;
  } else {
    const uint8_t* entering = rows[h - 1];
    for (int64_t c = 0; c < padded; ++c) {
      const uint8_t gone = leaving_row_[static_cast<size_t>(c)];
      const uint8_t come = entering[c];
      uint8_t* fine = &column_fine_[static_cast<size_t>(c) * kValues];
      uint8_t* coarse = &column_coarse_[static_cast<size_t>(c) * kCoarseBins];
      --fine[gone];
      ++fine[come];
      --coarse[gone / kFineBins];
      ++coarse[come / kFineBins];
    }
  }
  leaving_row_.assign(rows[0], rows[0] + padded);

  // The window's coarse counts slide with every element; a coarse bin's fine
  // counts are slid up to the element only when the rank falls in that bin
  // (from where they were last brought, or counted afresh when the window
  // has moved past every column they held).
  const uint8_t* column_coarse = column_coarse_.data();
  const uint8_t* column_fine = column_fine_.data();
  const auto fine_of = [&](int64_t column, int bin) { return column_fine + column * kValues + bin * kFineBins; };
  __m128i coarse = _mm_setzero_si128();
  for (int64_t c = 0; c < w; ++c) coarse = _mm_add_epi8(coarse, Load16(column_coarse + c * kCoarseBins));
  __m128i fine[kCoarseBins];
  int64_t fine_at[kCoarseBins];
  std::fill(std::begin(fine_at), std::end(fine_at), int64_t{-1});
  for (int64_t i = 0; i < count; ++i) {
    if (i > 0) {
      coarse = _mm_sub_epi8(_mm_add_epi8(coarse, Load16(column_coarse + (i + w - 1) * kCoarseBins)),
                            Load16(column_coarse + (i - 1) * kCoarseBins));
    }
    int32_t below = 0;
    const int bin = FindBin(coarse, rank_, &below);
    __m128i counts = _mm_setzero_si128();
    if (fine_at[bin] < 0 || i - fine_at[bin] >= w) {
      for (int64_t c = i; c < i + w; ++c) counts = _mm_add_epi8(counts, Load16(fine_of(c, bin)));
    } else {
      counts = fine[bin];
      for (int64_t j = fine_at[bin] + 1; j <= i; ++j) {
        counts = _mm_sub_epi8(_mm_add_epi8(counts, Load16(fine_of(j + w - 1, bin))), Load16(fine_of(j - 1, bin)));
      }
    }
    fine[bin] = counts;
    fine_at[bin] = i;
    int32_t within = 0;
    out[i] = static_cast<uint8_t>(bin * kFineBins + FindBin(counts, rank_ - below, &within));
  }
}
