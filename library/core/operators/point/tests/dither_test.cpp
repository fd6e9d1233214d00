/*
 * Tests ordered dithering and error diffusion on every repository the fixture offers, writing both
 * to bitmaps of either bit order and to byte images quantized to per-band levels. Two reference
 * functions spell out the rules element by element: ordered dither at source coordinates, and
 * error diffusion with its carried error rows. The randomized tests compare the operators' output
 * with them across shifted geometries, gating regions and several planes. Hand-worked cases pin
 * exact values, and a last test checks that bad levels, dither arrays, bit orders and settings are
 * refused while the destination stays as it was.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "core/operators/point/error_diffusion.h"
#include "core/operators/point/ordered_dither.h"
#include "core/operators/point/tests/point_test_fixture.h"
#include "core/status.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace dither_test_cases {
namespace {

using operator_test::Geometry;
using operator_test::GetElement;
using operator_test::RandomBytes;
using operator_test::RandomRegion;
using operator_test::SetElement;
using point_test::Coordinates;
using point_test::Open;
using point_test::PointTest;

class DitherTest : public PointTest {
 protected:
  // Makes an 8-bit nonnegative dither array of width x height entries, given row by row, with its
  // scale factor.
  IpiObject* DitherArray(int64_t width, int64_t height, int32_t scale, const std::vector<uint8_t>& entries) {
    return store_->Make(&kDitherArrayClass,
                        {{"xDimension", static_cast<intptr_t>(width)},
                         {"yDimension", static_cast<intptr_t>(height)},
                         {"scaleFactor", scale},
                         {"dataType", kDataTypeNonnegative},
                         {"dataPrecision", 8}},
                        &entries);
  }
  // The Bayer matrix as a square dither array; the ordered dither tests index it as four by four.
  IpiObject* Bayer() {
    return DitherArray(kBayerSize, kBayerSize, kBayerScaleFactor,
                       std::vector<uint8_t>(std::begin(kBayerMatrix), std::end(kBayerMatrix)));
  }
};
// Each test runs once per repository, named through RepositoryParamName.
INSTANTIATE_TEST_SUITE_P(AllRepositories, DitherTest, point_test::AllRepositories(), point_test::RepositoryParamName);

const std::vector<uint8_t> kBayer(std::begin(kBayerMatrix), std::end(kBayerMatrix));

// --- ordered dither ---------------------------------------------------------------

TEST_P(DitherTest, OrderedDitherOfFlatGreySetsHalfOfEveryTile) {
  const std::vector<uint8_t> flat(64, 128);
  IpiObject* source = Image(Geometry({8, 8}), &flat);
  IpiObject* bitmap = Bitmap(Geometry({8, 8}), kOrderMsbFirst, nullptr);
  ASSERT_EQ(IpiOrderedDither(sys_, source, bitmap, Bayer(), nullptr), 0);
  // 128 x 16 > d x 256 exactly where d < 8: eight of the sixteen entries.
  const std::vector<uint8_t> bits = Read(bitmap);
  for (int64_t e = 0; e < 64; ++e) {
    // Entry from the 4 x 4 tile at row y mod 4 and column x mod 4, with y = e / 8 and x = e % 8,
    // so e = 13 (x 5, y 1) reads entry 5.
    const int d = kBayerMatrix[(e / 8 % 4) * 4 + e % 8 % 4];
    EXPECT_EQ(GetElement(bits, e, 1, kOrderMsbFirst), d < 8 ? 1u : 0u) << e;
  }
  // Two levels (step 255): 128 x 16 = 2048 > d x 255 for d <= 8, nine entries.
  IpiObject* levels = Image(Geometry({8, 8}), nullptr);
  // One band of two levels writes bytes of 0 or 255 instead of bits.
  ASSERT_EQ(IpiOrderedDither(sys_, source, levels, Bayer(), Levels({2})), 0);
  const std::vector<uint8_t> values = Read(levels);
  for (int64_t e = 0; e < 64; ++e) {
    const int d = kBayerMatrix[(e / 8 % 4) * 4 + e % 8 % 4];
    EXPECT_EQ(values[static_cast<size_t>(e)], d <= 8 ? 255 : 0) << e;
  }
}

// The rules as written, per element at its source coordinates: the array is
// tiled over the source, not the destination.
uint32_t OrderedReference(uint8_t v, int64_t sx, int64_t sy, int64_t band, const std::vector<uint8_t>& entries,
                          int64_t width, int64_t height, int64_t scale, const int32_t* levels) {
  // The array wraps over source coordinates row by row: with a 3 x 2 array, source (7, 3) reads
  // row 1, column 1, entry 4.
  const int64_t d = entries[static_cast<size_t>(sy % height * width + sx % width)];
  // A bit is set when v x scale is above d x 256; with scale 16 and v 128 that is 2048 > 256 d,
  // true for d below 8.
  if (levels == nullptr) return v * scale > d * 256 ? 1u : 0u;
  const int64_t step = 255 / (levels[band] - 1);
  const int64_t base = v / step * step;
  // base is the level at or below v, and v moves up one step when its remainder, scaled, exceeds d
  // x step. Levels 4 give step 85: v 100 has base 85 and remainder 15, so with scale 7 (105) it
  // becomes 170 only where d x 85 < 105, that is d = 0 or 1.
  const int64_t level = (v - base) * scale > d * step ? base + step : base;
  // Needed when 255 is not a multiple of the step: three levels give step 127, and v 255 (base
  // 254) stepping up would reach 381.
  return static_cast<uint32_t>(std::min<int64_t>(level, 255));
}

TEST_P(DitherTest, OrderedDitherTilesOverSourceCoordinatesUnderTheRegions) {
  // An odd array (3 x 2, scale 7) so that tiling by destination coordinates
  // or a swapped axis would show.
  const std::vector<uint8_t> entries = {0, 30, 11, 25, 4, 17};
  const Geometry source_shape({13, 5, 1, 1, 3}, {0, 0, 0, 0, 0});
  // Destination match values (3, 1) shift it against the source, so only part of the destination
  // lies over the source.
  const Geometry destination_shape({11, 4, 1, 1, 3}, {3, 1, 0, 0, 0});
  const int32_t levels[3] = {2, 4, 2};
  uint32_t seed = 50;
  struct Run {
    const char* name;
    bool bitmap;
    int32_t order;
    bool gated;
  };
  // Bitmaps in both bit orders and byte images with levels, each with and without random regions.
  for (const Run& run : {Run{"bitmap 150", true, kOrderMsbFirst, false}, Run{"bitmap 135 gated", true, kOrderLsbFirst, true},
                         Run{"levels", false, 0, false}, Run{"levels gated", false, 0, true}}) {
    SCOPED_TRACE(run.name);
    // seed is bumped for every buffer, so each run draws fresh data.
    const std::vector<uint8_t> in = RandomBytes(static_cast<size_t>(source_shape.Elements()), ++seed);
    const int64_t elements = destination_shape.Elements();
    // The destination starts with random contents (packed bits for a bitmap), so untouched
    // elements are checked against them.
    const std::vector<uint8_t> before = RandomBytes(run.bitmap ? point_test::BitBytes(elements) : static_cast<size_t>(elements), ++seed);
    IpiObject* source = Image(source_shape, &in);
    IpiObject* destination = run.bitmap ? Bitmap(destination_shape, run.order, &before) : Image(destination_shape, &before);
    std::vector<uint8_t> source_region, destination_region;
    if (run.gated) {
      source_region = RandomRegion(in.size(), ++seed);
      destination_region = RandomRegion(static_cast<size_t>(elements), ++seed);
      Region(source, source_shape, source_region);
      Region(destination, destination_shape, destination_region);
    }
    ASSERT_EQ(IpiOrderedDither(sys_, source, destination, DitherArray(3, 2, 7, entries),
                               run.bitmap ? nullptr : Levels({2, 4, 2})),
              0);
    const auto expected = point_test::Reference(
        source_shape, destination_shape, before, run.gated ? &source_region : nullptr,
        run.gated ? &destination_region : nullptr, run.bitmap ? 1 : 8, run.bitmap ? run.order : kOrderMsbFirst,
        [&](int64_t s, int64_t) {
          int64_t c[5];
          Coordinates(source_shape, s, c);
          return OrderedReference(in[static_cast<size_t>(s)], c[0], c[1], c[4], entries, 3, 2, 7,
                                  run.bitmap ? nullptr : levels);
        });
    EXPECT_EQ(Read(destination), expected);
  }
}

// --- error diffusion -----------------------------------------------------------------

// The rules as written: rows top to bottom, left to right, errors of the
// destination's planes kept apart, gated elements neither take nor push error.
std::vector<uint8_t> DiffusionReference(const Geometry& s, const Geometry& d, std::vector<uint8_t> out,
                                        const std::vector<uint8_t>& in, const std::vector<uint8_t>* source_region,
                                        const std::vector<uint8_t>* destination_region, const int32_t* levels,
                                        int32_t order) {
  const int64_t width = s.extent[0], height = s.extent[1];
  // Carried errors are indexed by source x: current holds those for the row being done and next
  // those for the row below, both in sixteenths.
  std::vector<int64_t> current(static_cast<size_t>(width)), next(static_cast<size_t>(width));
  int64_t c[5];
  for (c[4] = 0; c[4] < d.extent[4]; ++c[4])
    for (c[3] = 0; c[3] < d.extent[3]; ++c[3])
      for (c[2] = 0; c[2] < d.extent[2]; ++c[2]) {
        // Errors start afresh for each plane (c[2], c[3], band), so planes never pass error to
        // each other.
        std::fill(current.begin(), current.end(), 0);
        std::fill(next.begin(), next.end(), 0);
        for (c[1] = 0; c[1] < d.extent[1]; ++c[1]) {
          // Only a row that overlaps the source advances the error rows, so destination rows above
          // or below the source leave them in place.
          bool row_reached = false;
          for (c[0] = 0; c[0] < d.extent[0]; ++c[0]) {
            int64_t sc[5];
            // Destination coordinates map to source ones by the difference of the match values.
            for (int i = 0; i < 5; ++i) sc[i] = c[i] - (d.match[i] - s.match[i]);
            if (!s.Contains(sc)) continue;
            row_reached = true;
            const int64_t si = s.Index(sc), di = d.Index(c);
            // The error already waiting at a skipped element's x is dropped when the row ends.
            if (!Open(source_region, si) || !Open(destination_region, di)) continue;
            const int64_t sx = sc[0];
            // Division truncates toward zero: -497 / 16 gives -31, not -32.
            const int64_t value = in[static_cast<size_t>(si)] + current[static_cast<size_t>(sx)] / 16;
            int64_t output = 0;
            if (levels == nullptr) {
              // Set only above 128: 128 itself clears and sends its full value on as error.
              output = 2 * value > 256 ? 255 : 0;
              SetElement(out, di, 1, order, output != 0 ? 1 : 0);
            } else {
              const int64_t step = 255 / (levels[sc[4]] - 1);
              // Sums above 255 clamp to 255 and negative sums stay at 0. In between, the nearest
              // level is taken, with a tie going down. With step 85, 127 (remainder 42, 84 < 85)
              // gives 85 and 128 (86 > 85) gives 170.
              if (value > 255) {
                output = 255;
              } else if (value >= 0) {
                const int64_t base = value / step * step;
                output = 2 * (value - base) > step ? std::min<int64_t>(base + step, 255) : base;
              }
              out[static_cast<size_t>(di)] = static_cast<uint8_t>(output);
            }
            const int64_t error = value - output;
            // Error is spread with weights of 7 right, 3 below-left, 5 below and 1 below-right,
            // out of 16; shares that would fall off the source's edge or last row are dropped.
            if (sx + 1 < width) current[static_cast<size_t>(sx + 1)] += 7 * error;
            if (sc[1] + 1 < height) {
              if (sx >= 1) next[static_cast<size_t>(sx - 1)] += 3 * error;
              next[static_cast<size_t>(sx)] += 5 * error;
              if (sx + 1 < width) next[static_cast<size_t>(sx + 1)] += error;
            }
          }
          if (row_reached) {
            // The row below becomes current, and a cleared row takes its place.
            std::swap(current, next);
            std::fill(next.begin(), next.end(), 0);
          }
        }
      }
  return out;
}

TEST_P(DitherTest, ErrorDiffusionOfFlatGreyByHand) {
  // 3 x 3 of 128, worked through by hand: the first element (2 x 128 = 256,
  // not above 256) stays clear and sends 7 x 128 right; -497 / 16 truncates
  // to -31; the last row pushes nothing down.
  const std::vector<uint8_t> flat(9, 128);
  IpiObject* source = Image(Geometry({3, 3}), &flat);
  IpiObject* bitmap = Bitmap(Geometry({3, 3}), kOrderMsbFirst, nullptr);
  ASSERT_EQ(IpiErrorDiffusion(sys_, source, bitmap, nullptr), 0);
  EXPECT_EQ(Read(bitmap), (std::vector<uint8_t>{0x55, 0x00}));  // 010 / 101 / 010
}

TEST_P(DitherTest, ErrorDiffusionFollowsTheRulesAcrossShiftsRegionsAndPlanes) {
  const Geometry source_shape({13, 5, 2, 1, 3}, {0, 0, 0, 0, 0});
  const Geometry destination_shape({11, 4, 2, 1, 3}, {3, 2, 0, 0, 0});
  const int32_t levels[3] = {2, 4, 3};
  uint32_t seed = 90;
  struct Run {
    const char* name;
    bool bitmap;
    int32_t order;
    // 0 for no regions, 3 for random ones on both images, and 7 for regions whose every element is
    // open (bit 4).
    int regions;
  };
  for (const Run& run : {Run{"bitmap 150", true, kOrderMsbFirst, 0}, Run{"bitmap 135 gated", true, kOrderLsbFirst, 3},
                         Run{"bitmap all open", true, kOrderMsbFirst, 7}, Run{"levels", false, 0, 0},
                         Run{"levels gated", false, 0, 3}}) {
    SCOPED_TRACE(run.name);
    const std::vector<uint8_t> in = RandomBytes(static_cast<size_t>(source_shape.Elements()), ++seed);
    const int64_t elements = destination_shape.Elements();
    const std::vector<uint8_t> before =
        RandomBytes(run.bitmap ? point_test::BitBytes(elements) : static_cast<size_t>(elements), ++seed);
    IpiObject* source = Image(source_shape, &in);
    IpiObject* destination =
        run.bitmap ? Bitmap(destination_shape, run.order, &before) : Image(destination_shape, &before);
    std::vector<uint8_t> source_region, destination_region;
    if (run.regions != 0) {
      const bool open = run.regions & 4;
      source_region = open ? std::vector<uint8_t>(in.size(), 1) : RandomRegion(in.size(), ++seed);
      destination_region =
          open ? std::vector<uint8_t>(static_cast<size_t>(elements), 1) : RandomRegion(static_cast<size_t>(elements), ++seed);
      Region(source, source_shape, source_region);
      Region(destination, destination_shape, destination_region);
    }
    ASSERT_EQ(IpiErrorDiffusion(sys_, source, destination, run.bitmap ? nullptr : Levels({2, 4, 3})), 0);
    const auto expected = DiffusionReference(source_shape, destination_shape, before, in,
                                             run.regions ? &source_region : nullptr,
                                             run.regions ? &destination_region : nullptr,
                                             run.bitmap ? nullptr : levels, run.order);
    EXPECT_EQ(Read(destination), expected);
  }
}

// Over 128 x 128 of one grey, the share of set bits scaled to 255 must lie within 2 of that grey,
// for dark, mid and bright values.
TEST_P(DitherTest, ErrorDiffusionKeepsTheMeanGreyAndTheLevelValues) {
  const int64_t side = 128;
  for (const int grey : {10, 64, 128, 200, 250}) {
    SCOPED_TRACE(grey);
    const std::vector<uint8_t> flat(static_cast<size_t>(side * side), static_cast<uint8_t>(grey));
    IpiObject* source = Image(Geometry({side, side}), &flat);
    IpiObject* bitmap = Bitmap(Geometry({side, side}), kOrderMsbFirst, nullptr);
    ASSERT_EQ(IpiErrorDiffusion(sys_, source, bitmap, nullptr), 0);
    const std::vector<uint8_t> bits = Read(bitmap);
    int64_t set = 0;
    for (int64_t e = 0; e < side * side; ++e) set += GetElement(bits, e, 1, kOrderMsbFirst);
    EXPECT_NEAR(255.0 * static_cast<double>(set) / static_cast<double>(side * side), grey, 2.0);
  }
  // Levels (2, 4, 2) on an RGB image: only the level values appear.
  const std::vector<uint8_t> rgb = RandomBytes(16 * 8 * 3, 7);
  IpiObject* source = Image(Geometry({16, 8, 1, 1, 3}), &rgb);
  IpiObject* destination = Image(Geometry({16, 8, 1, 1, 3}), nullptr);
  ASSERT_EQ(IpiErrorDiffusion(sys_, source, destination, Levels({2, 4, 2})), 0);
  const std::vector<uint8_t> out = Read(destination);
  const std::set<uint8_t> allowed[3] = {{0, 255}, {0, 85, 170, 255}, {0, 255}};
  // Each band holds 16 x 8 = 128 elements, so e / 128 is its band; the middle band, with 4 levels,
  // may hold only multiples of 85.
  for (size_t e = 0; e < out.size(); ++e) EXPECT_TRUE(allowed[e / 128].count(out[e])) << e;
}

// Every call here must fail before writing; the destinations are read back to prove it.
TEST_P(DitherTest, RefusesLevelsOutOfRangeMethodsAndBitOrdersWithoutWriting) {
  const std::vector<uint8_t> in(12, 100);
  const std::vector<uint8_t> before(12, 9);
  IpiObject* source = Image(Geometry({4, 3}), &in);
  IpiObject* destination = Image(Geometry({4, 3}), &before);
  // 257 levels would make the step 255 / 256 = 0.
  EXPECT_EQ(IpiOrderedDither(sys_, source, destination, Bayer(), Levels({257})), kIpiOutOfRange);
  EXPECT_EQ(IpiOrderedDither(sys_, source, destination, Bayer(), Levels({1})), kIpiOutOfRange);
  EXPECT_EQ(IpiErrorDiffusion(sys_, source, destination, Levels({257})), kIpiOutOfRange);
  // A negative count, and two counts for a one-band image, are refused too.
  EXPECT_EQ(IpiErrorDiffusion(sys_, source, destination, Levels({-3})), kIpiOutOfRange);
  EXPECT_EQ(IpiErrorDiffusion(sys_, source, destination, Levels({2, 2})), kIpiOutOfRange);  // one band
  // A zero-width dither array is out of range.
  IpiObject* empty_array = store_->Make(&kDitherArrayClass, {{"xDimension", 0}, {"yDimension", 4}});
  EXPECT_EQ(IpiOrderedDither(sys_, source, destination, empty_array, Levels({2})), kIpiOutOfRange);
  const std::vector<uint8_t> words(9 * 2, 0);
  IpiObject* signed_array = store_->Make(
      &kDitherArrayClass,
      {{"xDimension", 3}, {"yDimension", 3}, {"dataType", kDataTypeSigned}, {"dataPrecision", 16}}, &words);
  // A signed 16-bit array is refused as the wrong data type.
  EXPECT_EQ(IpiOrderedDither(sys_, source, destination, signed_array, Levels({2})), kIpiMismatchDataType);
  EXPECT_EQ(Read(destination), before);

  const std::vector<uint8_t> packed = {0xF0, 0x0F};
  // A one-bit image with a bitOrder value that neither operator accepts.
  IpiObject* unordered =
      Image(Geometry({4, 3}), &packed, {{"dataType", kDataTypeBoolean}, {"dataPrecision", 1}, {"bitOrder", 7}});
  EXPECT_EQ(IpiOrderedDither(sys_, source, unordered, Bayer(), nullptr), kIpiNonPermissibleOption);
  EXPECT_EQ(IpiErrorDiffusion(sys_, source, unordered, nullptr), kIpiNonPermissibleOption);
  EXPECT_EQ(Read(unordered), packed);

  // With this system setting, even valid levels are refused.
  SetSystem("errorDiffusion", 86);
  EXPECT_EQ(IpiErrorDiffusion(sys_, source, destination, Levels({2})), kIpiNonPermissibleOption);
  EXPECT_EQ(Read(destination), before);
}

}  // namespace
}  // namespace dither_test_cases
