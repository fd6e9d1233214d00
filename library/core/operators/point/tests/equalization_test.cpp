/*
 * Checks the equalization table builder against curves written out here from their definitions. It
 * then checks the image operator, which builds that table from the source histogram under the
 * source region and writes the destination through it. CurveValue and ToEntry give the expected
 * entry for each bin from its cumulative share c. The parameterized suite repeats the image tests
 * on every repository the point fixture lists. Refused calls are checked to leave the table or
 * destination as it was.
 */
#include "core/operators/point/equalization.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "core/operators/point/tests/point_test_fixture.h"
#include "core/status.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace equalization_test_cases {
namespace {

using operator_test::Geometry;
using operator_test::RandomBytes;
using operator_test::RandomRegion;
using point_test::PointTest;

class EqualizationTest : public PointTest {};
INSTANTIATE_TEST_SUITE_P(AllRepositories, EqualizationTest, point_test::AllRepositories(),
                         point_test::RepositoryParamName);

// An entry by the definitions of the five curves, c the cumulative share.
double CurveValue(int32_t rule, double c, double l, double u, double a) {
  // Rules 211, 43 and 125 add 0.5 before ToEntry truncates, so they round. Rules 78 and 244 do not
  // round, and they send c = 1 straight to u because log(1 - c) would be minus infinity there.
  switch (rule) {
    case 211: return (u - l) * c + l + 0.5;
    case 43: return std::pow((std::cbrt(u) - std::cbrt(l)) * c + std::cbrt(l), 3) + 0.5;
    case 125: return l * std::exp(c * std::log(u / l)) + 0.5;
    case 78: return c == 1.0 ? u : l - std::log(1.0 - c) / a;
    case 244: return c == 1.0 ? u : l + std::sqrt(-2.0 * a * a * std::log(1.0 - c));
  }
  // Any other rule gives -1, which ToEntry would clamp to 0. The tests pass only the five rules
  // above.
  return -1;
}
// Truncates and then clamps, so 255.5 gives 255, values past 255 saturate and negative values give
// 0.
uint8_t ToEntry(double v) { return static_cast<uint8_t>(std::clamp(std::trunc(v), 0.0, 255.0)); }

TEST(EqualizeTable, FlatImageSplitsAtItsValue) {
  IpiSystem* sys = IpiOpenSystem(nullptr);
  uint32_t counts[256] = {};
  counts[100] = 1234;
  uint8_t table[256];
  ASSERT_EQ(IpiBuildEqualizeTable(sys, counts, table, kEqualizeUniform, IpiIntegerValue(0), IpiIntegerValue(255), 0),
            0);
  for (int k = 0; k < 256; ++k) EXPECT_EQ(table[k], k < 100 ? 0 : 255) << k;  // 0.5 truncated below, 255.5 from 100
  EXPECT_EQ(IpiCloseSystem(sys), 0);
}

// Each rule against its curve: a spread histogram (values near 1 - c = 0
// included), bounds 10 and 240, and the top of rules 78 and 244, where 1 - c
// is 0, at the upper bound.
TEST(EqualizeTable, EveryRuleFollowsItsCurve) {
  IpiSystem* sys = IpiOpenSystem(nullptr);
  uint32_t counts[256] = {};
  // Every third value gets a count from 1 to 13, which leaves runs of empty bins where c stays
  // flat between steps.
  for (int k = 0; k < 256; k += 3) counts[k] = static_cast<uint32_t>(1 + (k * 7) % 13);
  uint64_t total = 0;
  for (uint32_t n : counts) total += n;
  for (const int32_t rule : {211, 43, 125, 78, 244}) {
    // Only rules 78 and 244 read a. The other three rules get both values and must give the same
    // table each time.
    for (const double a : {40.0, 0.01}) {
      SCOPED_TRACE(testing::Message() << "rule " << rule << " a " << a);
      uint8_t table[256];
      // The lower bound is passed as an integer value and the upper as a real one, so the builder
      // must accept both kinds.
      ASSERT_EQ(IpiBuildEqualizeTable(sys, counts, table, rule, IpiIntegerValue(10), IpiRealValue(240.0), a), 0);
      uint64_t running = 0;
      for (int k = 0; k < 256; ++k) {
        running += counts[k];
        // c is the share of counted pixels at or below k. total is nonzero because every third bin
        // holds at least 1.
        const double c = static_cast<double>(running) / static_cast<double>(total);
        // Values beyond 255 (rule 78 with a small parameter) saturate, never wrap.
        ASSERT_EQ(table[k], ToEntry(CurveValue(rule, c, 10, 240, a))) << k;
      }
      if (rule == 78 || rule == 244) {
        // At k = 255 running equals total, so c is exactly 1 and both rules must land on the upper
        // bound 240.
        EXPECT_EQ(table[255], 240);
      }
    }
  }
  EXPECT_EQ(IpiCloseSystem(sys), 0);
}

TEST(EqualizeTable, EmptyHistogramGivesTheLowerBoundAndUnknownRulesNothing) {
  IpiSystem* sys = IpiOpenSystem(nullptr);
  const uint32_t counts[256] = {};
  for (const int32_t rule : {211, 43, 125, 78, 244}) {
    SCOPED_TRACE(rule);
    uint8_t table[256];
    ASSERT_EQ(IpiBuildEqualizeTable(sys, counts, table, rule, IpiIntegerValue(10), IpiIntegerValue(200), 30.0), 0);
    for (int k = 0; k < 256; ++k) ASSERT_EQ(table[k], 10) << k;  // c = 0, not 0 / 0
  }
  uint8_t table[256];
  std::fill(std::begin(table), std::end(table), 77);
  // 212 is none of the five rules, so it is refused.
  EXPECT_EQ(IpiBuildEqualizeTable(sys, counts, table, 212, IpiIntegerValue(0), IpiIntegerValue(255), 0),
            kIpiOutOfRange);
  // Rule 125 divides u by l, so a lower bound of 0 is refused even though the histogram is valid.
  EXPECT_EQ(IpiBuildEqualizeTable(sys, counts, table, 125, IpiIntegerValue(0), IpiIntegerValue(255), 0),
            kIpiOutOfRange);
  // Neither refused call touched the table.
  for (int k = 0; k < 256; ++k) ASSERT_EQ(table[k], 77);
  EXPECT_EQ(IpiCloseSystem(sys), 0);
}

TEST_P(EqualizationTest, EqualizesUnderTheRegionsWithTheSourceHistogram) {
  // All 30 pixels hold 100, so c jumps from 0 to 1 at bin 100 and every pixel maps to 255, as in
  // the flat-histogram table test.
  const std::vector<uint8_t> flat(30, 100);
  IpiObject* source = Image(Geometry({6, 5}), &flat);
  IpiObject* destination = Image(Geometry({6, 5}), nullptr);
  ASSERT_EQ(IpiEqualize(sys_, source, destination, kEqualizeUniform, IpiIntegerValue(0), IpiIntegerValue(255), 0), 0);
  EXPECT_EQ(Read(destination), std::vector<uint8_t>(30, 255));

  // The destination is one row taller, and its match point of 1 in y shifts it against the source.
  const Geometry source_shape({9, 4, 1, 1, 2}), destination_shape({9, 5, 1, 1, 2}, {0, 1, 0, 0, 0});
  std::vector<uint8_t> in = RandomBytes(static_cast<size_t>(source_shape.Elements()), 8);
  for (uint8_t& v : in) v = static_cast<uint8_t>(40 + v % 90);  // a narrow spread to widen
  const std::vector<uint8_t> before = RandomBytes(static_cast<size_t>(destination_shape.Elements()), 9);
  const std::vector<uint8_t> source_region = RandomRegion(in.size(), 10);
  const std::vector<uint8_t> destination_region = RandomRegion(before.size(), 11);
  source = Image(source_shape, &in);
  destination = Image(destination_shape, &before);
  Region(source, source_shape, source_region);
  Region(destination, destination_shape, destination_region);
  ASSERT_EQ(IpiEqualize(sys_, source, destination, kEqualizeUniform, IpiIntegerValue(0), IpiIntegerValue(255), 0), 0);
  // Only pixels inside the source region are counted, because the operator's histogram is built
  // under that region.
  uint64_t counts[256] = {}, total = 0;
  for (size_t e = 0; e < in.size(); ++e) {
    if (source_region[e] != 0) ++counts[in[e]], ++total;
  }
  uint8_t table[256];
  uint64_t running = 0;
  for (int k = 0; k < 256; ++k) {
    running += counts[k];
    // The uniform rule with bounds 0 and 255 is 255 c + 0.5, truncated. For example, c = 0.5 gives
    // 128.
    table[k] = ToEntry(255.0 * static_cast<double>(running) / static_cast<double>(total) + 0.5);
  }
  // Reference starts from the destination's prior bytes and maps each source element s through the
  // table.
  const auto expected =
      point_test::Reference(source_shape, destination_shape, before, &source_region, &destination_region, 8,
                            kOrderMsbFirst, [&](int64_t s, int64_t) { return table[in[static_cast<size_t>(s)]]; });
  EXPECT_EQ(Read(destination), expected);

  // Everything outside the source region: an empty histogram, no NaN, and no
  // element passes the gate.
  Region(source, source_shape, std::vector<uint8_t>(in.size(), 0));
  // The destination already holds the expected result from the run above, so an unchanged result
  // shows this run wrote nothing.
  ASSERT_EQ(IpiEqualize(sys_, source, destination, kEqualizeUniform, IpiIntegerValue(0), IpiIntegerValue(255), 0), 0);
  EXPECT_EQ(Read(destination), expected);
}

// A bitmap is refused as source and as destination, and neither image is written.
TEST_P(EqualizationTest, RefusesOtherTypes) {
  const std::vector<uint8_t> packed = {0xF0, 0x0F};
  IpiObject* bitmap = Bitmap(Geometry({4, 4}), kOrderMsbFirst, &packed);
  const std::vector<uint8_t> before(16, 3);
  IpiObject* destination = Image(Geometry({4, 4}), &before);
  EXPECT_EQ(IpiEqualize(sys_, bitmap, destination, kEqualizeUniform, IpiIntegerValue(0), IpiIntegerValue(255), 0),
            kIpiMismatchDataType);
  const std::vector<uint8_t> in(16, 3);
  EXPECT_EQ(IpiEqualize(sys_, Image(Geometry({4, 4}), &in), bitmap, kEqualizeUniform, IpiIntegerValue(0),
                        IpiIntegerValue(255), 0),
            kIpiMismatchDataType);
  EXPECT_EQ(Read(bitmap), packed);
  EXPECT_EQ(Read(destination), before);
}

}  // namespace
}  // namespace equalization_test_cases
