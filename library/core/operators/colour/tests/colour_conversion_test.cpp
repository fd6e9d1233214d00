/*
 * Tests the colour-to-grey operator, the index-to-colour operator and the row kernels behind them,
 * comparing each result with values this file works out itself. The kernel tests call
 * LuminanceRow, LuminancePixelRow and ExpandIndicesRow on plain buffers. The operator tests run
 * once for each of three repository kinds through ColourTest. They build images and tables in the
 * fixture's store, call the operator, read the bytes back, and derive every expected element from
 * match points, regions and the table. Refusal cases check the return code and the last error, and
 * check that the destination's bytes are unchanged. ScopedPlainLoopsForTesting and
 * ScopedLastLevelCacheBytesForTesting sit in std::optional, so each pass of a loop decides whether
 * its override is in force.
 */
#include "core/operators/colour/colour_conversion.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "core/byte_shuffle.h"
#include "core/cache_size.h"
#include "core/codes.h"
#include "core/objects/attributes.h"
#include "core/operators/tests/operator_test_support.h"
#include "core/status.h"
#include "tests/support/test_support.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace colour_conversion_test_cases {
namespace {

using operator_test::Geometry;
using operator_test::ImageStore;
using operator_test::RandomBytes;
using operator_test::RandomRegion;

// Red, green and blue held as int; ExpectedGrey multiplies them by 64-bit weights, so the sums
// cannot overflow.
struct Pixel {
  int r, g, b;
};

// Luminance weights of the colour spaces as published, and their Q15 forms.
struct WeightSet {
  // The value given to the "colourSpace" attribute and to LuminanceWeightsOf.
  int32_t colour_space;
  // Weights in red, green, blue order, as ExpectedGrey pairs r with weights[0].
  double weights[3];
  // Checked by Q15FormsAreTheTruncatedWeights against truncating weights times 32768.
  int q15[3];
};
// Five sets for the values 118 to 122; the tests expect 117 and 123 to be refused.
const WeightSet kWeightSets[] = {
    {118, {0.21261719, 0.71520276, 0.07218005}, {6967, 23435, 2365}},
    {119, {0.17701522, 0.81232418, 0.0106606}, {5800, 26618, 349}},
    {120, {0.23272304, 0.68867804, 0.07859892}, {7625, 22566, 2575}},
    {121, {0.29889531, 0.58662247, 0.11448223}, {9794, 19222, 3751}},
    {122, {0.21235295, 0.70109788, 0.08654917}, {6958, 22973, 2836}},
};

// The grey value by the definition: weights scaled to Q15 by truncation,
// a weighted sum, a rounding half, a shift by 15.
int ExpectedGrey(const WeightSet& set, const Pixel& p) {
  // The Q15 weights are rebuilt from the doubles rather than taken from q15, so the table's column
  // is checked on its own.
  int64_t q[3];
  for (int i = 0; i < 3; ++i) q[i] = static_cast<int64_t>(std::trunc(set.weights[i] * 32768.0));
  // For set 121 and pure red: 255 x 9794 = 2497470, plus 16384 gives 2513854, and dividing by
  // 32768 gives 76. The operands are never negative, so the division matches a shift right by 15.
  return static_cast<int>((p.r * q[0] + p.g * q[1] + p.b * q[2] + 16384) / 32768);
}

// Parameterised by repository kind; store_ and sys_ come from RepositoryFixture.
class ColourTest : public operator_test::RepositoryFixture {
 protected:
  // The geometry's attributes come first and the extras after them. The data may be null, as it is
  // for most destinations here, and the store then makes the image without given contents.
  IpiObject* Image(const Geometry& g, std::vector<IpiAttribute> extra, const std::vector<uint8_t>* data) {
    std::vector<IpiAttribute> list = g.Attributes();
    list.insert(list.end(), extra.begin(), extra.end());
    return store_->Image(list, data);
  }
  // A colour table of `entries` x 3 bands.
  IpiObject* Table(int entries, const std::vector<uint8_t>& runs, std::vector<IpiAttribute> extra = {}) {
    // The runs lie band after band, so entry i of band c is runs[c x entries + i]; the palette
    // tests index it the same way.
    std::vector<IpiAttribute> list = {{"xDimension", entries}, {"bDimension", 3}};
    list.insert(list.end(), extra.begin(), extra.end());
    return store_->Make(&kLookupTableClass, list, &runs);
  }

};

// Each TEST_P below runs once for the caller-memory, global-block and file repositories, and the
// test names come from RepositoryName.
INSTANTIATE_TEST_SUITE_P(AllRepositories, ColourTest,
                         ::testing::Values(kRepositoryCallerMemory, kRepositoryGlobalBlock, kRepositoryFile),
                         [](const auto& param_info) { return operator_test::RepositoryName(param_info.param); });

// The weights of set 121 in Q15 sum to 9794 + 19222 + 3751 = 32767. White then gives (255 x 32767
// + 16384) / 32768 = 255, not 256.
TEST(LuminanceWeights, Q15FormsAreTheTruncatedWeights) {
  for (const WeightSet& set : kWeightSets) {
    SCOPED_TRACE(set.colour_space);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(static_cast<int>(std::trunc(set.weights[i] * 32768.0)), set.q15[i]);
    // White stays white: the sums are just below 32768.
    EXPECT_EQ(ExpectedGrey(set, {255, 255, 255}), 255);
  }
}

// The row kernels for callers' own rows: planes, pixels of three bytes by
// the weights, and pixels by the products, all equal to the definition.
TEST(LuminanceRows, EveryLayoutGivesTheDefinition) {
  std::vector<uint8_t> pixels = RandomBytes(3 * 300, 11);  // blue, green, red
  // Greys at the ends and the middle of the byte range, where rounding of the weighted sum is most
  // likely to show.
  for (int v : {0, 1, 127, 128, 254, 255}) pixels.insert(pixels.end(), {uint8_t(v), uint8_t(v), uint8_t(v)});
  // Pure red, then green, then blue, written in blue, green, red byte order.
  pixels.insert(pixels.end(), {0, 0, 255, 0, 255, 0, 255, 0, 0});
  const int64_t count = static_cast<int64_t>(pixels.size() / 3);
  std::vector<uint8_t> planes(pixels.size());
  // Rebuilds the same pixels as planes: red from byte 2 of each pixel into plane 0, green into
  // plane 1, blue into plane 2.
  for (int64_t i = 0; i < count; ++i) {
    for (int c = 0; c < 3; ++c) planes[static_cast<size_t>(c * count + i)] = pixels[static_cast<size_t>(3 * i + 2 - c)];
  }
  for (const WeightSet& set : kWeightSets) {
    SCOPED_TRACE(set.colour_space);
    LuminanceQ15 q{};
    ASSERT_TRUE(LuminanceWeightsOf(set.colour_space, &q));
    // The products form comes from the Q15 weights. LuminancePixelRow reads the packed blue,
    // green, red bytes directly, and the check below expects the same grey from it.
    const LuminanceProducts products = LuminanceProductsOf(q);
    std::vector<uint8_t> from_planes(static_cast<size_t>(count)), from_pixels(from_planes.size()),
        from_products(from_planes.size());
    // Red, green and blue pointers with a stride of 1 walk the three planes.
    LuminanceRow(q, planes.data(), planes.data() + count, planes.data() + 2 * count, 1, count, from_planes.data());
    // With a stride of 3 the red pointer starts at byte 2 of the first pixel and the blue pointer
    // at byte 0.
    LuminanceRow(q, pixels.data() + 2, pixels.data() + 1, pixels.data(), 3, count, from_pixels.data());
    LuminancePixelRow(products, pixels.data(), count, from_products.data());
    for (int64_t i = 0; i < count; ++i) {
      const uint8_t* p = &pixels[static_cast<size_t>(3 * i)];
      // p is in blue, green, red order, so red is p[2].
      const int expected = ExpectedGrey(set, {p[2], p[1], p[0]});
      ASSERT_EQ(from_planes[static_cast<size_t>(i)], expected) << i;
      ASSERT_EQ(from_pixels[static_cast<size_t>(i)], expected) << i;
      ASSERT_EQ(from_products[static_cast<size_t>(i)], expected) << i;
    }
  }
  LuminanceQ15 q{};
  // Values just outside 118 to 122 give false.
  EXPECT_FALSE(LuminanceWeightsOf(117, &q));
  EXPECT_FALSE(LuminanceWeightsOf(123, &q));
}

// Indices through a table into planes, pixels stored blue, green, red (the
// last pixel of a row written without touching the byte after it) and
// pixels in another order; a random table and the grey ramp (which takes
// sixteen or 32 pixels a step where the processor can, and every pixel one
// by one in the plain loops).
TEST(ExpandIndicesRows, EveryLayoutTakesTheTablesEntries) {
  // Indexed [band][entry], 256 entries a band.
  ColourRuns random_runs{}, ramp{};
  const std::vector<uint8_t> entries = RandomBytes(3 * 256, 5);
  for (int c = 0; c < 3; ++c) {
    // Band c of the random table takes the c-th run of 256 random bytes.
    std::copy_n(entries.begin() + 256 * c, 256, random_runs[static_cast<size_t>(c)].begin());
    for (int i = 0; i < 256; ++i) ramp[static_cast<size_t>(c)][static_cast<size_t>(i)] = static_cast<uint8_t>(i);
  }
  for (const bool plain : {false, true}) {
    std::optional<ScopedPlainLoopsForTesting> plain_loops;
    // The override lasts for this pass and ends when the optional is destroyed at the end of the
    // iteration.
    if (plain) plain_loops.emplace();
    for (const ColourRuns* table : {&random_runs, &ramp}) {
      const ColourRuns& runs = *table;
      // Counts below, at and past the 16- and 32-pixel steps leave remainders for the tail loops
      // to handle.
      for (int64_t count : {1, 2, 7, 16, 33, 67}) {
        SCOPED_TRACE(testing::Message() << count << (table == &ramp ? " ramp" : " random")
                                        << (plain ? ", plain loops" : ""));
        // Seeding with the count gives each width its own indices.
        const std::vector<uint8_t> index = RandomBytes(static_cast<size_t>(count), static_cast<uint32_t>(count));
        const auto n = static_cast<size_t>(count);
        // bgr has one byte more than its pixels need, set to 0xEE, so a write past the last pixel
        // shows up.
        std::vector<uint8_t> planes(3 * n), bgr(3 * n + 1, 0xEE), rgb(3 * n);
        ExpandIndicesRow(runs, index.data(), count, planes.data(), planes.data() + n, planes.data() + 2 * n, 1);
        // Red at byte 2 makes the last pixel's red byte, at 3n - 1, the final byte written.
        ExpandIndicesRow(runs, index.data(), count, bgr.data() + 2, bgr.data() + 1, bgr.data(), 3);
        ExpandIndicesRow(runs, index.data(), count, rgb.data(), rgb.data() + 1, rgb.data() + 2, 3);
        for (size_t i = 0; i < n; ++i) {
          for (size_t c = 0; c < 3; ++c) {
            const uint8_t expected = runs[c][index[i]];
            ASSERT_EQ(planes[c * n + i], expected);
            ASSERT_EQ(bgr[3 * i + 2 - c], expected);
            ASSERT_EQ(rgb[3 * i + c], expected);
          }
        }
        // The guard byte after the last pixel is still 0xEE.
        EXPECT_EQ(bgr[3 * n], 0xEE);
      }
    }
  }
}

TEST_P(ColourTest, EveryColourSpaceWeighsPrimariesAndWhiteByDefinition) {
  const std::vector<Pixel> pixels = {{255, 0, 0}, {0, 255, 0},   {0, 0, 255},   {255, 255, 255},
                                     {0, 0, 0},   {12, 200, 77}, {254, 1, 128}, {100, 100, 100}};
  const int64_t n = static_cast<int64_t>(pixels.size());
  // Laid out as three planes of n bytes: red, then green, then blue.
  std::vector<uint8_t> bands(static_cast<size_t>(n * 3));
  for (int64_t i = 0; i < n; ++i) {
    bands[static_cast<size_t>(i)] = static_cast<uint8_t>(pixels[static_cast<size_t>(i)].r);
    bands[static_cast<size_t>(n + i)] = static_cast<uint8_t>(pixels[static_cast<size_t>(i)].g);
    bands[static_cast<size_t>(2 * n + i)] = static_cast<uint8_t>(pixels[static_cast<size_t>(i)].b);
  }
  for (const WeightSet& set : kWeightSets) {
    SCOPED_TRACE(set.colour_space);
    // A three-band image of n by 1 carrying this set's colour space, and a one-band destination
    // with no data.
    IpiObject* rgb = Image(Geometry({n, 1, 1, 1, 3}), {{"colourSpace", set.colour_space}}, &bands);
    IpiObject* grey = Image(Geometry({n, 1}), {}, nullptr);
    ASSERT_EQ(IpiColourToMonochrome(sys_, rgb, grey), 0);
    const std::vector<uint8_t> got = store_->Read(grey);
    for (int64_t i = 0; i < n; ++i) {
      EXPECT_EQ(got[static_cast<size_t>(i)], ExpectedGrey(set, pixels[static_cast<size_t>(i)])) << i;
    }
    if (set.colour_space == kColourSpaceEntryPointRgb) {
      EXPECT_EQ(got[0], 76);   // (255 x 9794 + 16384) >> 15
      EXPECT_EQ(got[3], 255);  // white
      EXPECT_EQ(got[4], 0);    // black
    }
  }
}

// Shifted images under source and destination regions against the rule: a
// destination element reached from the source is written when the source
// region is open in all three bands and the destination region in band 0.
// The same images without regions take the ungated loop; under all-open
// regions the gated one: both must give the same bytes.
TEST_P(ColourTest, GreyHonoursMatchPointsAndRegions) {
  // The source is 7 by 5 in three bands with match point (1, 0); the destination is 6 by 6 in one
  // band with match point (0, 2). Destination (x, y) reads source (x + 1, y - 2).
  const Geometry sg({7, 5, 1, 1, 3}, {1, 0});
  const Geometry dg({6, 6, 1, 1, 1}, {0, 2});
  const std::vector<uint8_t> rgb_bytes = RandomBytes(static_cast<size_t>(sg.Elements()), 31);
  const std::vector<uint8_t> grey_bytes = RandomBytes(static_cast<size_t>(dg.Elements()), 32);
  const std::vector<uint8_t> source_region = RandomRegion(static_cast<size_t>(sg.Elements()), 33);
  const std::vector<uint8_t> destination_region = RandomRegion(static_cast<size_t>(dg.Elements()), 34);
  // The set for colour space 121.
  const WeightSet& set = kWeightSets[3];

  IpiObject* rgb = Image(sg, {{"colourSpace", set.colour_space}}, &rgb_bytes);
  IpiObject* grey = Image(dg, {}, &grey_bytes);
  store_->Region(rgb, source_region);
  store_->Region(grey, destination_region);
  ASSERT_EQ(IpiColourToMonochrome(sys_, rgb, grey), 0);

  // Elements that are not reached or not gated in keep their old grey bytes.
  std::vector<uint8_t> expected = grey_bytes;
  // Each source band holds 35 elements, so band k of element s is s + k x 35.
  const int64_t plane = sg.extent[0] * sg.extent[1];
  for (int64_t y = 0; y < dg.extent[1]; ++y) {
    for (int64_t x = 0; x < dg.extent[0]; ++x) {
      // For example, destination (0, 2) gives sx = 0 - (0 - 1) = 1 and sy = 2 - (2 - 0) = 0.
      const int64_t sx = x - (dg.match[0] - sg.match[0]);
      const int64_t sy = y - (dg.match[1] - sg.match[1]);
      if (sx < 0 || sy < 0 || sx >= sg.extent[0] || sy >= sg.extent[1]) continue;
      const size_t s = static_cast<size_t>(sx + sg.extent[0] * sy);
      const size_t d = static_cast<size_t>(x + dg.extent[0] * y);
      // An element closed in any of the three source bands is skipped.
      if (!source_region[s] || !source_region[s + plane] || !source_region[s + 2 * plane]) continue;
      if (!destination_region[d]) continue;
      expected[d] =
          static_cast<uint8_t>(ExpectedGrey(set, {rgb_bytes[s], rgb_bytes[s + plane], rgb_bytes[s + 2 * plane]}));
    }
  }
  EXPECT_EQ(store_->Read(grey), expected);

  // New objects are needed because the first call overwrote grey. The fast pair has no regions;
  // the slow pair has regions open everywhere.
  IpiObject* fast_rgb = Image(sg, {{"colourSpace", set.colour_space}}, &rgb_bytes);
  IpiObject* fast = Image(dg, {}, &grey_bytes);
  IpiObject* slow_rgb = Image(sg, {{"colourSpace", set.colour_space}}, &rgb_bytes);
  IpiObject* slow = Image(dg, {}, &grey_bytes);
  store_->Region(slow_rgb, std::vector<uint8_t>(static_cast<size_t>(sg.Elements()), 1));
  store_->Region(slow, std::vector<uint8_t>(static_cast<size_t>(dg.Elements()), 1));
  ASSERT_EQ(IpiColourToMonochrome(sys_, fast_rgb, fast), 0);
  ASSERT_EQ(IpiColourToMonochrome(sys_, slow_rgb, slow), 0);
  EXPECT_EQ(store_->Read(fast), store_->Read(slow));
  // Shows the conversion changed the destination, so the equality above is not met by two
  // untouched copies.
  EXPECT_NE(store_->Read(fast), grey_bytes);
}

TEST_P(ColourTest, GreyRefusalsComeInOrderAndWriteNothing) {
  const Geometry rgb3({4, 2, 1, 1, 3});
  const Geometry one({4, 2});
  struct Case {
    const char* name;
    Geometry source;
    std::vector<IpiAttribute> source_extra;
    std::vector<IpiAttribute> destination_extra;
    int expected;
  };
  // The cases show the order of checks. A colour space that was never set, or one out of range, is
  // refused even when the data type is also wrong. The later cases set 121 so that the data type,
  // precision and band checks are reached.
  const Case cases[] = {
      {"ColourSpaceOfAFreshObject", rgb3, {}, {}, kIpiNonPermissibleOption},
      {"ColourSpaceBeforeDataType", rgb3, {{"dataType", kDataTypeWord}}, {}, kIpiNonPermissibleOption},
      {"ColourSpaceBelowRange", rgb3, {{"colourSpace", 117}}, {}, kIpiNonPermissibleOption},
      {"ColourSpaceAboveRange", rgb3, {{"colourSpace", 123}}, {}, kIpiNonPermissibleOption},
      {"SourceDataType", rgb3, {{"colourSpace", 121}, {"dataType", kDataTypeSigned}}, {}, kIpiMismatchDataType},
      {"DestinationDataType", rgb3, {{"colourSpace", 121}}, {{"dataType", kDataTypeBoolean}}, kIpiMismatchDataType},
      {"SixteenBitSource", rgb3, {{"colourSpace", 121}, {"dataPrecision", 16}}, {}, kIpiMismatchDataType},
      {"OneBandSource", one, {{"colourSpace", 121}}, {}, kIpiInsufficientSize},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IpiObject* src = Image(c.source, c.source_extra, nullptr);
    // Fills the whole source, sized by TotalBytes, so every case refuses on its attributes and not
    // on missing data.
    store_->Write(src, RandomBytes(static_cast<size_t>(store_->TotalBytes(src)), 43));
    IpiObject* dst = Image(one, c.destination_extra, nullptr);
    // Known destination bytes, compared after the refused call to show nothing was written.
    const std::vector<uint8_t> before = RandomBytes(static_cast<size_t>(store_->TotalBytes(dst)), 44);
    store_->Write(dst, before);
    EXPECT_EQ(IpiColourToMonochrome(sys_, src, dst), c.expected);
    // The last error records the same code that was returned.
    EXPECT_EQ(IpiGetLastError(sys_), c.expected);
    EXPECT_EQ(store_->Read(dst), before);
  }
}

TEST_P(ColourTest, BitmapThroughBlackAndWhiteTableGivesExactBlackAndWhite) {
  for (const int32_t order : {kOrderMsbFirst, kOrderLsbFirst}) {
    SCOPED_TRACE(order);
    const Geometry g({13, 3});
    // 13 x 3 = 39 one-bit elements round up to 5 bytes.
    const std::vector<uint8_t> bits = RandomBytes(static_cast<size_t>((g.Elements() + 7) / 8), 51);
    IpiObject* bitmap = Image(g, {{"dataType", kDataTypeBoolean}, {"bitOrder", order}}, &bits);
    IpiObject* rgb = Image(Geometry({13, 3, 1, 1, 3}), {}, nullptr);
    // Each of the three bands runs {0, 255}, so index 0 maps to black and index 1 to white.
    IpiObject* table = Table(2, {0, 255, 0, 255, 0, 255});
    ASSERT_EQ(IpiConvertImageType(sys_, bitmap, rgb, table, 0), 0);
    const std::vector<uint8_t> got = store_->Read(rgb);
    for (int64_t e = 0; e < g.Elements(); ++e) {
      // Reads element e as one bit in the given bit order.
      const uint8_t want = operator_test::GetElement(bits, e, 1, order) != 0 ? 255 : 0;
      for (int band = 0; band < 3; ++band) {
        // The output is planar: band b of element e lies at e + b x 39.
        ASSERT_EQ(got[static_cast<size_t>(e + band * g.Elements())], want) << e << " band " << band;
      }
    }
  }
}

// Eight-bit indices through a 256-entry palette, shifted, with the source
// region and the destination region of all three bands consulted.
TEST_P(ColourTest, IndicesThroughPaletteHonourMatchPointsAndRegions) {
  // The source is 6 by 5 indices with match point (0, 1); the destination is 7 by 5 in three bands
  // with match point (2, 0). Destination (x, y) reads source (x - 2, y + 1).
  const Geometry sg({6, 5}, {0, 1});
  const Geometry dg({7, 5, 1, 1, 3}, {2, 0});
  const std::vector<uint8_t> indices = RandomBytes(static_cast<size_t>(sg.Elements()), 61);
  const std::vector<uint8_t> palette = RandomBytes(256 * 3, 62);
  const std::vector<uint8_t> before = RandomBytes(static_cast<size_t>(dg.Elements()), 63);
  const std::vector<uint8_t> source_region = RandomRegion(static_cast<size_t>(sg.Elements()), 64);
  const std::vector<uint8_t> destination_region = RandomRegion(static_cast<size_t>(dg.Elements()), 65);
  IpiObject* src = Image(sg, {}, &indices);
  IpiObject* dst = Image(dg, {}, &before);
  store_->Region(src, source_region);
  store_->Region(dst, destination_region);
  IpiObject* table = Table(256, palette);
  ASSERT_EQ(IpiConvertImageType(sys_, src, dst, table, 0), 0);

  std::vector<uint8_t> expected = before;
  const int64_t plane = dg.extent[0] * dg.extent[1];
  for (int64_t y = 0; y < dg.extent[1]; ++y) {
    for (int64_t x = 0; x < dg.extent[0]; ++x) {
      const int64_t sx = x - (dg.match[0] - sg.match[0]);
      const int64_t sy = y - (dg.match[1] - sg.match[1]);
      if (sx < 0 || sy < 0 || sx >= sg.extent[0] || sy >= sg.extent[1]) continue;
      const size_t s = static_cast<size_t>(sx + sg.extent[0] * sy);
      const size_t d = static_cast<size_t>(x + dg.extent[0] * y);
      // Here only the source region is one band, while the destination must be open in all three
      // bands.
      if (!source_region[s]) continue;
      if (!destination_region[d] || !destination_region[d + plane] || !destination_region[d + 2 * plane]) continue;
      // Band b of an index i comes from palette[b x 256 + i].
      for (int band = 0; band < 3; ++band) expected[d + band * plane] = palette[band * 256 + indices[s]];
    }
  }
  EXPECT_EQ(store_->Read(dst), expected);
}

// Through the grey ramp every band is a copy of the indices: 32 bytes a
// step where the processor can, through the cache or (for bands larger than
// the last-level cache, here taken to hold a megabyte) past it; a piece at a
// time in the plain loops; on one pixel, odd widths and planes of more than
// one piece.
TEST_P(ColourTest, GreyRampCopiesTheIndicesIntoEveryBand) {
  std::vector<uint8_t> ramp(3 * 256);
  // Every band holds 0 to 255, so entry i is (i, i, i).
  for (size_t i = 0; i < ramp.size(); ++i) ramp[i] = static_cast<uint8_t>(i % 256);
  // 1024 x 1025 = 1049600 and 1031 x 1029 = 1060899 bytes a band, each just over the 1048576 bytes
  // of the small-cache pass.
  const int32_t sizes[][2] = {{1, 1}, {31, 1}, {33, 3}, {67, 5}, {16411, 2}, {1024, 1025}, {1031, 1029}};
  enum class Loops { kVectors, kVectorsPastASmallCache, kPlain };
  for (const Loops loops : {Loops::kVectors, Loops::kVectorsPastASmallCache, Loops::kPlain}) {
    std::optional<ScopedPlainLoopsForTesting> plain_loops;
    if (loops == Loops::kPlain) plain_loops.emplace();
    std::optional<ScopedLastLevelCacheBytesForTesting> small_cache;
    // One megabyte, 1 << 20 = 1048576 bytes.
    if (loops == Loops::kVectorsPastASmallCache) small_cache.emplace(int64_t{1} << 20);
    for (const auto& [width, height] : sizes) {
      SCOPED_TRACE(testing::Message() << width << " x " << height << ", loops " << static_cast<int>(loops));
      const Geometry sg({width, height});
      const Geometry dg({width, height, 1, 1, 3});
      const std::vector<uint8_t> indices = RandomBytes(static_cast<size_t>(sg.Elements()), 81);
      // 0x5A everywhere, so any element left unwritten differs from the copied indices.
      const std::vector<uint8_t> before(static_cast<size_t>(dg.Elements()), 0x5A);
      IpiObject* dst = Image(dg, {}, &before);
      ASSERT_EQ(IpiConvertImageType(sys_, Image(sg, {}, &indices), dst, Table(256, ramp), 0), 0);
      std::vector<uint8_t> expected;
      // Three planar copies of the indices, one for each band.
      for (int band = 0; band < 3; ++band) expected.insert(expected.end(), indices.begin(), indices.end());
      EXPECT_EQ(store_->Read(dst), expected);
    }
  }
}

TEST_P(ColourTest, PaletteGuardAndRefusals) {
  const Geometry g({4, 2});
  const Geometry rgb({4, 2, 1, 1, 3});
  // 200, 255 and 16 lie past a 16-entry table; 0, 1, 15, 3 and 7 fall inside it.
  const std::vector<uint8_t> indices = {0, 1, 15, 200, 3, 255, 7, 16};
  const std::vector<uint8_t> palette16 = RandomBytes(16 * 3, 71);

  // Four-bit indices can name 16 entries: a 16-entry table serves them, and a
  // stray index past the table takes entry 0 instead of reading past it.
  IpiObject* nibbles = Image(g, {{"dataPrecision", 4}}, &indices);
  IpiObject* out = Image(rgb, {}, nullptr);
  IpiObject* table16 = Table(16, palette16);
  ASSERT_EQ(IpiConvertImageType(sys_, nibbles, out, table16, 0), 0);
  const std::vector<uint8_t> got = store_->Read(out);
  for (size_t i = 0; i < indices.size(); ++i) {
    // For example, 15 reads entry 15, while 16, 200 and 255 read entry 0.
    const size_t entry = indices[i] < 16 ? indices[i] : 0;
    for (size_t band = 0; band < 3; ++band) {
      EXPECT_EQ(got[i + band * indices.size()], palette16[band * 16 + entry]) << i << " band " << band;
    }
  }

  struct Case {
    const char* name;
    int32_t source_type;
    int32_t source_precision;
    int table_entries;
    int table_bands;
    int destination_bands;
    int32_t destination_type;
    int expected;
  };
  // The first two rows need more entries than the table has: 256 for eight-bit indices and 2 for a
  // bitmap. The next two need three bands in the table and in the destination. The last three hold
  // data types or precisions the operator refuses.
  const Case cases[] = {
      {"EightBitIndicesShortTable", kDataTypeNonnegative, 8, 16, 3, 3, kDataTypeNonnegative, kIpiInsufficientSize},
      {"BitmapOneEntryTable", kDataTypeBoolean, 1, 1, 3, 3, kDataTypeNonnegative, kIpiInsufficientSize},
      {"TableOfOneBand", kDataTypeNonnegative, 8, 256, 1, 3, kDataTypeNonnegative, kIpiInsufficientSize},
      {"DestinationOfOneBand", kDataTypeNonnegative, 8, 256, 3, 1, kDataTypeNonnegative, kIpiInsufficientSize},
      {"SourceOfWords", kDataTypeWord, 32, 256, 3, 3, kDataTypeNonnegative, kIpiMismatchDataType},
      {"DestinationBoolean", kDataTypeNonnegative, 8, 256, 3, 3, kDataTypeBoolean, kIpiMismatchDataType},
      {"SixteenBitIndices", kDataTypeNonnegative, 16, 256, 3, 3, kDataTypeNonnegative, kIpiMismatchDataType},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    IpiObject* src = Image(g, {{"dataType", c.source_type}, {"dataPrecision", c.source_precision}}, nullptr);
    store_->Write(src, RandomBytes(static_cast<size_t>(store_->TotalBytes(src)), 72));
    IpiObject* dst = Image(Geometry({4, 2, 1, 1, c.destination_bands}), {{"dataType", c.destination_type}}, nullptr);
    const std::vector<uint8_t> before = RandomBytes(static_cast<size_t>(store_->TotalBytes(dst)), 73);
    store_->Write(dst, before);
    std::vector<IpiAttribute> table_list = {{"xDimension", c.table_entries}, {"bDimension", c.table_bands}};
    // The table is made without data; every case is refused before its runs would be read.
    IpiObject* table = store_->Make(&kLookupTableClass, table_list);
    EXPECT_EQ(IpiConvertImageType(sys_, src, dst, table, 0), c.expected);
    EXPECT_EQ(IpiGetLastError(sys_), c.expected);
    EXPECT_EQ(store_->Read(dst), before);
  }

  // A dead destination is named first: 9.
  IpiObject* dead = Image(rgb, {}, nullptr);
  // The deletion must succeed before the call. The call then uses the source and the 16-entry
  // table that worked above, so only the destination is at fault.
  ASSERT_EQ(IpiDeleteObject(sys_, dead), 0);
  EXPECT_EQ(IpiConvertImageType(sys_, nibbles, dead, table16, 0), kIpiInvalidInstance);
}

// The destination takes the system's precision for its data type and keeps
// whether it held data; a destination that held none is zero where the
// source does not reach.
TEST_P(ColourTest, DestinationPrecisionIsSetAndUnreachedElementsStayZero) {
  const std::vector<uint8_t> indices = {1, 0, 1, 1};
  IpiObject* src = Image(Geometry({2, 2}), {}, &indices);
  // The destination is 3 by 2 in three bands with precision 4 and x match point 1, so destination
  // column x reads source column x - 1 and column 0 is never reached.
  IpiObject* dst = Image(Geometry({3, 2, 1, 1, 3}), {{"dataPrecision", 4}, {"xMatchPoint", 1}}, nullptr);
  IpiObject* table = Table(256, std::vector<uint8_t>(256 * 3, 9));
  ASSERT_EQ(IpiConvertImageType(sys_, src, dst, table, 0), 0);
  // The precision 4 given at creation was replaced with 8.
  EXPECT_EQ(IpiInquireAttribute(sys_, dst, "dataPrecision"), 8);
  // Each band is rows {0, 9, 9}: column 0 is zero, and columns 1 and 2 hold entry 9, whichever
  // index they read.
  const std::vector<uint8_t> expected = {0, 9, 9, 0, 9, 9, 0, 9, 9, 0, 9, 9, 0, 9, 9, 0, 9, 9};
  EXPECT_EQ(store_->Read(dst), expected);
}

}  // namespace
}  // namespace colour_conversion_test_cases
