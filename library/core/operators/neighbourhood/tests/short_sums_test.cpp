// Window sums in 16-bit lanes: the quotients against integer division, and
// the convolution, weighted and gradient filters whose kernels take the
// lanes against their definitions and against the plain loops, on images
// around the vector steps (and of one element).
#include "core/operators/neighbourhood/short_sums.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <vector>

#include "core/byte_shuffle.h"
#include "core/operators/neighbourhood/convolution.h"
#include "core/operators/neighbourhood/gradient_filter.h"
#include "core/operators/neighbourhood/tests/neighbourhood_test_support.h"
#include "core/operators/neighbourhood/weighted_filter.h"

// This file's own names, kept apart from its neighbours' in the test program's unity batch.
namespace short_sums_test_cases {
namespace {

using neighbourhood_test::Clip;
using neighbourhood_test::ForEachAlignedElement;
using neighbourhood_test::NaiveIntegerSum;
using neighbourhood_test::Plane;
using neighbourhood_test::RandomWeights;
using neighbourhood_test::RepositoryTest;
using neighbourhood_test::RoundHalfAway;
using operator_test::Geometry;
using operator_test::RandomBytes;

// Every sum a kernel of |weights| up to 128 can give, against division,
// for small divisors, powers of two and divisors near the largest.
TEST(ShortQuotients, AgreeWithIntegerDivision) {
  std::vector<int64_t> divisors;
  for (int64_t d = 1; d <= 300; ++d) divisors.push_back(d);
  for (int64_t d : {511, 512, 513, 4095, 4096, 4097, 9999, 16384, 32767, 32768}) divisors.push_back(d);
  for (const int64_t d : divisors) {
    ShortQuotients q;
    if (!q.Prepare(d, INT16_MAX)) continue;  // the road through floats then
    for (int32_t s = -INT16_MAX; s <= INT16_MAX; ++s) {
      const int64_t expected = RoundHalfAway(s, d);
      ASSERT_EQ(q.Quotient(static_cast<int16_t>(s)), expected) << s << " / " << d;
      ASSERT_EQ(q.Magnitude(static_cast<int16_t>(s)), std::abs(expected)) << s << " / " << d;
    }
  }
  ShortQuotients refused;
  EXPECT_FALSE(refused.Prepare(0, 100));
  EXPECT_FALSE(refused.Prepare(-3, 100));
  EXPECT_FALSE(refused.Prepare(32769, 100));
}

class ShortSumsTest : public RepositoryTest {
 protected:
  // Runs `run(source, destination)` over `data`, with the vector loops and
  // with the plain loops: both must agree. Returns the vector loops' result.
  template <typename Run>
  std::vector<uint8_t> BothLoops(const Geometry& g, const std::vector<uint8_t>& data, Run run) {
    std::vector<uint8_t> results[2];
    for (const bool plain : {false, true}) {
      std::optional<ScopedPlainLoopsForTesting> plain_loops;
      if (plain) plain_loops.emplace();
      IpiObject* destination = Image(g, std::vector<uint8_t>(data.size(), 7));
      EXPECT_EQ(run(Image(g, data), destination), 0);
      results[plain ? 1 : 0] = store_->Read(destination);
    }
    EXPECT_EQ(results[0], results[1]);
    return results[0];
  }
  // Runs `check(boundary, image, data, kernel, seed)` for every boundary
  // condition, image and kernel case, `data` random bytes of the image; the
  // seed goes on from `seed`. Stops at the first fatal failure.
  template <typename Check>
  void ForEachCase(uint32_t seed, Check check);
};

INSTANTIATE_TEST_SUITE_P(AllRepositories, ShortSumsTest, ::testing::ValuesIn(neighbourhood_test::kRepositories),
                         [](const auto& param_info) { return operator_test::RepositoryName(param_info.param); });

const Geometry kImages[] = {Geometry({1}), Geometry({1, 5}), Geometry({6}), Geometry({33, 3}),
                            Geometry({67, 9, 1, 1, 2}), Geometry({1030, 2})};

struct KernelCase {
  const char* name;
  int width, height;
  std::vector<int16_t> weights;  // empty: random in -range .. range
  int64_t divisor;
  int range = 0;
};

const KernelCase kKernels[] = {
    {"Box", 3, 3, {1, 1, 1, 1, 1, 1, 1, 1, 1}, 9},
    {"SobelAcross", 3, 3, {-1, 0, 1, -2, 0, 2, -1, 0, 1}, 1},
    {"EdgeDown", 3, 3, {-2, -2, -2, 0, 0, 0, 2, 2, 2}, 6},
    {"EdgeEnhance", 3, 3, {0, -1, 0, -1, 5, -1, 0, -1, 0}, 1},
    // |weights| adding up to 128, the largest sum the lanes take.
    {"Widest", 3, 3, {16, 16, 16, 16, -16, 16, 16, 16, 16}, 100},
    {"Random5x3", 5, 3, {}, 7, 3},
    {"Random1x15", 1, 15, {}, 30000, 8},
    {"Random15x1", 15, 1, {}, 2, 8},
    {"TooWideForTheLanes", 3, 3, {20, 20, 20, 20, 20, 20, 20, 20, 20}, 180},
};

template <typename Check>
void ShortSumsTest::ForEachCase(uint32_t seed, Check check) {
  for (const int32_t boundary : neighbourhood_test::kBoundaries) {
    SetSystem("boundaryCondition", boundary);
    for (const Geometry& g : kImages) {
      const std::vector<uint8_t> data = RandomBytes(static_cast<size_t>(g.Elements()), ++seed);
      for (const KernelCase& k : kKernels) {
        SCOPED_TRACE(testing::Message() << k.name << " on " << g.extent[0] << " x " << g.extent[1] << ", boundary "
                                        << boundary);
        check(boundary, g, data, k, seed);
        if (HasFatalFailure()) return;
      }
    }
  }
}

TEST_P(ShortSumsTest, ConvolutionMatchesTheDefinition) {
  ForEachCase(10, [&](int32_t boundary, const Geometry& g, const std::vector<uint8_t>& data, const KernelCase& k,
                      uint32_t& seed) {
    const std::vector<int16_t> weights =
        k.weights.empty() ? RandomWeights(static_cast<size_t>(k.width * k.height), ++seed, k.range) : k.weights;
    IpiObject* kernel = Kernel(k.width, k.height, weights, k.divisor);
    const std::vector<uint8_t> got =
        BothLoops(g, data, [&](IpiObject* s, IpiObject* d) { return IpiConvolve(sys_, s, d, kernel); });
    std::vector<uint8_t> expected(data.size());
    ForEachAlignedElement(g, g, data, [&](int64_t d, const Plane& p, int64_t x, int64_t y) {
      expected[static_cast<size_t>(d)] =
          Clip(NaiveIntegerSum(p, x, y, k.width, k.height, weights, k.divisor, boundary));
    });
    ASSERT_EQ(got, expected);
  });
}

TEST_P(ShortSumsTest, GradientAndWeightedFiltersMatchTheDefinition) {
  ForEachCase(60, [&](int32_t boundary, const Geometry& g, const std::vector<uint8_t>& data, const KernelCase& k,
                      uint32_t& seed) {
    const size_t cells = static_cast<size_t>(k.width * k.height);
    const std::vector<int16_t> w1 = k.weights.empty() ? RandomWeights(cells, ++seed, k.range) : k.weights;
    // The second kernel: the first turned over (a Sobel pair from a Sobel kernel).
    const std::vector<int16_t> w2(w1.rbegin(), w1.rend());
    IpiObject* k1 = Kernel(k.width, k.height, w1, k.divisor);
    IpiObject* k2 = Kernel(k.width, k.height, w2, 1);
    const std::vector<uint8_t> gradient = BothLoops(g, data, [&](IpiObject* s, IpiObject* d) {
      return IpiGradientFilter(sys_, s, d, k1, k2, kGradientSumOfMagnitudes);
    });
    const std::vector<uint8_t> weighted = BothLoops(
        g, data, [&](IpiObject* s, IpiObject* d) { return IpiWeightedFilter(sys_, s, d, k1, 3.0, -2.0, 0.5); });
    std::vector<uint8_t> expected_gradient(data.size());
    std::vector<uint8_t> expected_weighted(data.size());
    ForEachAlignedElement(g, g, data, [&](int64_t d, const Plane& p, int64_t x, int64_t y) {
      const int64_t g1 = NaiveIntegerSum(p, x, y, k.width, k.height, w1, k.divisor, boundary);
      const int64_t g2 = NaiveIntegerSum(p, x, y, k.width, k.height, w2, k.divisor, boundary);
      expected_gradient[static_cast<size_t>(d)] = Clip(std::abs(g1) + std::abs(g2));
      const double v = std::trunc(3.0 * p.at(x, y) - 2.0 * static_cast<double>(g1) + 0.5);
      expected_weighted[static_cast<size_t>(d)] = v < 0 ? 0 : v > 255 ? 255 : static_cast<uint8_t>(v);
    });
    ASSERT_EQ(gradient, expected_gradient);
    ASSERT_EQ(weighted, expected_weighted);
  });
}

}  // namespace
}  // namespace short_sums_test_cases
