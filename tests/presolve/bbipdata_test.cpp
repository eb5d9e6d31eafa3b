// The branch-and-bound integer data: creation (binaries first, bounds rounded to ints), the
// integrality tests of a point, the fractional lists and the branching split values.
#include "mipdata/bbipdata.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "mipdata/bblpdata.h"
#include "tests/presolve/lp_model.h"

namespace {

constexpr double kInf = 1e30;
constexpr int kIntMin = -2147483647 - 1;
constexpr int kIntMax = 2147483647;

struct BbIpDataTest : ModelFixture {
  BbLpData lp;
  BbIpData ip;
  int not_integral = -1;

  void TearDown() override {
    bbipdata_free(&ip);
    bblpdata_free(&lp);
    ModelFixture::TearDown();
  }
  // One row summing every column; `types` one letter per column.
  void create(const std::string &types, const std::vector<double> &lower,
              const std::vector<double> &upper, const std::vector<double> &costs = {},
              int sense = 1, int with_statistics = 0, int keep_empty = 0) {
    const size_t n = types.size();
    DenseLp dense{{std::vector<double>(n, 1.0)},
                  "L",
                  {100},
                  costs.empty() ? std::vector<double>(n, 0.0) : costs,
                  lower,
                  upper,
                  sense,
                  types};
    load_dense_lp(model, dense);
    ASSERT_EQ(bblpdata_create(model, 0, 0, &lp, 0, 0, 0, 1e-9, 0, 0), 0);
    ASSERT_EQ(bbipdata_create(model, &lp, with_statistics, 2, 1, 1e-6, 1e-9, &ip, keep_empty,
                              &not_integral),
              0);
  }
};

TEST_F(BbIpDataTest, ListsBinariesFirstAndMapsColumns) {
  // Column 2 is of type I with bounds [0, 1]: a binary for branch and bound, not in the model.
  create("ICIB", {0, 0, 0, 0}, {5, 1, 1, 1}, {0, 2, 0, 3});
  EXPECT_EQ(ip.int_col_count, 3);
  EXPECT_EQ(ip.bin_count, 2);
  EXPECT_EQ(ip.int_col_list, (std::vector<int>{2, 3, 0, 0}));  // one spare slot
  EXPECT_EQ(std::vector<int>(ip.int_map.begin(), ip.int_map.begin() + 4),
            (std::vector<int>{2, -1, 0, 1}));
  // columns + rows + 2 extra rows + 1 extra integer, and one entry more.
  EXPECT_EQ(ip.int_map_capacity, 4 + 1 + 2 + 1);
  EXPECT_EQ(ip.int_map.size(), 9u);
  EXPECT_EQ(ip.int_map[4], -1);
  EXPECT_EQ(ip.obj_int_only, 0);  // the continuous column 1 has a cost
  EXPECT_EQ(ip.int_obj_count, 1);
  EXPECT_EQ(ip.col_flags_ref, nullptr);
  EXPECT_TRUE(ip.int_obj_cost.empty());
  std::string types(4, ' ');
  ASSERT_EQ(ZKgetVarType(model, types.data()), 0);
  EXPECT_EQ(types, "ICIB");
  EXPECT_EQ(bbipdata_count_integers(model), 3);
}

TEST_F(BbIpDataTest, RoundsBoundsToInts) {
  struct Case {
    double lower, upper;
    int int_lower, int_upper, not_integral;
  } cases[] = {
      {2.5, 10, 3, 10, 1},
      {2.9999999999, 10, 3, 10, 0},
      {-1e30, 1e30, kIntMin, kIntMax, 0},
      {-2.5, -0.5, -2, -1, 1},
      {-3.0000000001, 4.0000000001, -3, 4, 0},
      {-7, 2147483646, -7, kIntMax, 0},
      // Bounds beyond the int range count as infinite, on the side they bound (the column
      // must not look fixed at the end of the range).
      {5e9, 6e9, kIntMin, kIntMax, 0},
      {-6e9, -5e9, kIntMin, kIntMax, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.lower);
    fresh();
    bbipdata_free(&ip);
    bblpdata_free(&lp);
    create("I", {c.lower}, {c.upper});
    EXPECT_EQ(ip.int_lower[0], c.int_lower);
    EXPECT_EQ(ip.int_upper[0], c.int_upper);
    EXPECT_EQ(not_integral, c.not_integral);
  }
}

TEST_F(BbIpDataTest, StatisticsHoldSignedSinglePrecisionCosts) {
  create("IC", {0, 0}, {4, 4}, {1.5, 0}, -1, 1);
  EXPECT_EQ(ip.obj_int_only, 1);
  EXPECT_EQ(ip.int_obj_cost, (std::vector<float>{-1.5f, 0.0f}));
  EXPECT_EQ(ip.int_obj_cost_copy, ip.int_obj_cost);
  EXPECT_EQ(ip.int_pair_stats[1].size(), 4u);
  EXPECT_EQ(ip.int_stats[0].size(), 2u);
  EXPECT_EQ(ip.int_stat_flags.size(), 2u);
}

TEST_F(BbIpDataTest, WithoutIntegersAllocatesOnlyWhenAsked) {
  create("CC", {0, 0}, {1, 1});
  EXPECT_EQ(ip.int_col_count, 0);
  EXPECT_TRUE(ip.int_map.empty());
  bbipdata_free(&ip);
  ASSERT_EQ(bbipdata_create(model, &lp, 0, 0, 0, 1e-6, 1e-9, &ip, 1, &not_integral), 0);
  EXPECT_EQ(ip.int_map, (std::vector<int>{-1, -1, -1, -1}));
  EXPECT_EQ(bbipdata_count_integers(model), 0);
}

TEST_F(BbIpDataTest, GrowMapKeepsEntriesAndLeavesRoom) {
  create("CI", {0, 0}, {1, 9});
  const std::vector<int> before = ip.int_map;
  EXPECT_EQ(bbipdata_grow_map(&ip, ip.int_map_capacity), 1);
  EXPECT_EQ(ip.int_map, before);
  EXPECT_EQ(bbipdata_grow_map(&ip, 10), 1);
  EXPECT_EQ(ip.int_map_capacity, 1010);
  ASSERT_EQ(ip.int_map.size(), 1011u);
  EXPECT_EQ(ip.int_map[1], 0);
  EXPECT_EQ(ip.int_map[1010], -1);
}

TEST_F(BbIpDataTest, IntegralityOfAPoint) {
  create("II", {0, 0}, {10, 10});
  std::vector<int> flags(3, 0);
  struct Case {
    double x0, x1;
    int strict;
    int integral, count, fractional;
  } cases[] = {
      {3, 4, 0, 1, 0, 0},
      {3.0000001, 4, 0, 0, 1, 1},         // 1e-7 / 4 exceeds the relative tolerance
      {3 + 1e-11, 4, 0, 1, 0, 0},         // within both tolerances
      {3 + 1e-11, 4, 1, 0, 1, 1},         // a strict column: 1e-11 > 1e-12
      {11, 3.5, 0, 0, 2, 1},              // 11 is out of bounds, not fractional
      {1e-10, 2147483647.5, 0, 0, 1, 1},  // beyond the int range fractional, and out of bounds
      {1e-10, 1e10 + 0.25, 0, 0, 1, 1},   // a fraction is measured at any magnitude
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x0);
    flags[0] = c.strict ? 0x800 : 0;
    ip.col_flags_ref = flags.data();
    const double x[] = {c.x0, c.x1};
    double sum = -1;
    int count = -1;
    EXPECT_EQ(bbipdata_is_integral(&ip, x, 1e-6, 1e-9, nullptr), c.integral);
    EXPECT_EQ(bbipdata_is_integral(&ip, x, 1e-6, 1e-9, &sum), c.integral);
    EXPECT_EQ(sum > 0, c.count > 0);
    EXPECT_EQ(bbipdata_is_integral_count(&ip, x, 1e-6, 1e-9, &count), c.integral);
    EXPECT_EQ(count, c.count);
    EXPECT_EQ(bbipdata_count_fractional(&ip, x, 1e-6, 1e-9), c.fractional);
  }
}

TEST_F(BbIpDataTest, FractionalListStrongThenWeakReversed) {
  create("IIIII", {0, 0, 0, 0, 2}, {5, 5, 5, 5, 2});
  std::vector<int> list(5, -1);
  int weak = -1, fixed = -1;
  const double x[] = {0.5, 0.00005, 0.3, 0.00002, 2.5};
  EXPECT_EQ(bbipdata_collect_fractional(&ip, x, list.data(), &weak, &fixed, 1e-6, 1e-9), 4);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + 4), (std::vector<int>{0, 2, 3, 1}));
  EXPECT_EQ(weak, 2);
  EXPECT_EQ(fixed, 1);  // column 4 is fixed at 2
}

TEST_F(BbIpDataTest, MinimumLevelMeasuresTheShortfall) {
  create("II", {0, 0}, {20, 20});
  std::vector<int> flags = {0, kColNoMinLevel, 0};
  ip.col_flags_ref = flags.data();
  ip.int_min_level = {10, 10};
  // Both at 8: column 0 is 0.2 short of its level, column 1 keeps the plain rule (integral).
  const double x[] = {8, 8};
  std::vector<int> list(2, -1);
  int weak = -1, fixed = -1;
  EXPECT_EQ(bbipdata_collect_fractional(&ip, x, list.data(), &weak, &fixed, 1e-6, 1e-9), 1);
  EXPECT_EQ(list[0], 0);
}

TEST_F(BbIpDataTest, BranchCandidatesInThreeGroups) {
  create("IIIIII", {0, 0, 0, 0, 0, 3}, {5, 5, 5, 5, 5, 3});
  const int mask[] = {0, 0, -1, 0, 0, 0};
  // strong 2.5, weak 1.00005, masked, integral 4, beyond the upper bound, fixed and fractional
  const double x[] = {2.5, 1.00005, 0.5, 4, 5.5, 3.5};
  std::vector<int> list(6, -1);
  int weak = -1, integral = -1, fixed = -1;
  EXPECT_EQ(bbipdata_collect_branch_candidates(&ip, mask, x, list.data(), &weak, &integral, &fixed,
                                               1e-6, 1e-9),
            3);
  EXPECT_EQ(std::vector<int>(list.begin(), list.begin() + 4), (std::vector<int>{0, 4, 1, 3}));
  EXPECT_EQ(weak, 1);
  EXPECT_EQ(integral, 1);
  EXPECT_EQ(fixed, 1);
}

TEST(BbIpDataPrecision, FourStepsToTheNextDoubleAboveTheMagnitude) {
  const double max = std::numeric_limits<double>::max();
  const double tiny = std::numeric_limits<double>::denorm_min();
  struct Case {
    double d, want;
  } cases[] = {
      {0.0, 4 * tiny},
      {-0.0, 4 * tiny},
      {tiny, 4 * tiny},
      {1.0, 4 * std::ldexp(1.0, -52)},
      {-1.0, 4 * std::ldexp(1.0, -52)},
      {0.75, 4 * std::ldexp(1.0, -53)},
      {std::ldexp(1.0, 40), 4 * std::ldexp(1.0, -12)},
      {-3e9, 4 * std::ldexp(1.0, 31 - 52)},
      // The step above the largest double is to infinity.
      {max, std::numeric_limits<double>::infinity()},
      {std::numeric_limits<double>::infinity(), 0},
      {-std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::quiet_NaN(), 0},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(bbipdata_value_precision(c.d), c.want) << c.d;
    if (!std::isfinite(c.d)) continue;
    const double a = std::fabs(c.d);
    EXPECT_EQ(bbipdata_value_precision(c.d),
              4 * (std::nextafter(a, std::numeric_limits<double>::infinity()) - a))
        << c.d;
  }
}

TEST_F(BbIpDataTest, SplitValues) {
  create("IIIIII", {0, 0, 0, 0, 0, 0}, {5, 5, 5, 5, 5, 5});
  ip.int_lower[4] = 2;
  const double x[] = {2.25, 5, 0, -0.5, 1.5, 6.75};
  for (int keep : {0, 1}) {
    SCOPED_TRACE(keep);
    std::vector<int> columns = {0, 1, 2, 3, 4, 5}, split(6, -9);
    std::vector<double> fraction(6, -9);
    int count = 6;
    bbipdata_branch_split_values(&ip, x, &count, columns.data(), split.data(), fraction.data(),
                                 keep);
    // column 3 (-0.5) is below its lower bound 0, column 4 (1.5) below 2, column 5 above 5.
    std::vector<int> want_cols =
        keep ? std::vector<int>{0, 1, 2, 3, 4, 5} : std::vector<int>{0, 3, 4, 5};
    std::vector<int> want_split =
        keep ? std::vector<int>{2, 4, 0, 0, 2, 4} : std::vector<int>{2, 0, 2, 4};
    std::vector<double> want_frac = keep ? std::vector<double>{0.25, 0.001, 0.999, 0.5, 0.5, 0.75}
                                         : std::vector<double>{0.25, 0.5, 0.5, 0.75};
    ASSERT_EQ(count, static_cast<int>(want_cols.size()));
    columns.resize(count);
    split.resize(count);
    fraction.resize(count);
    EXPECT_EQ(columns, want_cols);
    EXPECT_EQ(split, want_split);
    for (int i = 0; i < count; ++i) EXPECT_DOUBLE_EQ(fraction[i], want_frac[i]);
  }
}

// Columns 0 and 1 in [0, 1e10], column 2 in [-1e12, 0]: their int bounds are infinite on the far
// side. 4999999999 is whole: read against the int range's end as beyond the bound it stayed a
// candidate after its branch and was split at the same value for ever. The fractional values
// beyond the int range are candidates, but no int split holds them: cast to an int, the split
// was undefined (or the bound itself, and the branch moved the bound by one).
// Integrality is judged against the precision of a double at the value as well: 20000000001 a
// step of the doubles off is whole (no relaxation holds it closer), a thousandth off is not, and
// at normal magnitudes the tolerances stand.
TEST_F(BbIpDataTest, HugeValuesAreWholeWithinTheirPrecision) {
  create("II", {0, 0}, {3e10, 1e6});
  const double w = 20000000001, step = std::nextafter(w, 3e10) - w;
  const struct {
    double big, small;
    bool integral;
  } cases[] = {{w + step, 5, true},  {w - 2 * step, 5, true}, {w + 1e-3, 5, false},
               {w, 5 + 2e-6, false}, {w, 5 + 5e-7, true},     {w, 999999 + 2e-6, false}};
  for (const auto &c : cases) {
    const double x[] = {c.big, c.small};
    EXPECT_EQ(bbipdata_is_integral(&ip, x, 1e-6, 1e-6, nullptr) != 0, c.integral)
        << c.big << " " << c.small;
  }
}

TEST_F(BbIpDataTest, ValuesBeyondTheIntRangeHaveNoIntSplit) {
  create("III", {0, 0, -1e12}, {1e10, 1e10, 0});
  const double x[] = {4999999999, 5e9 + 0.25, -9.9e9 + 0.5};
  std::vector<int> list(3, -1);
  int weak = -1, integral = -1, fixed = -1;
  EXPECT_EQ(bbipdata_collect_branch_candidates(&ip, nullptr, x, list.data(), &weak, &integral,
                                               &fixed, 1e-6, 1e-9),
            2);
  EXPECT_EQ(list[2], 0);  // listed among the integral ones
  EXPECT_EQ(integral, 1);
  for (int keep : {0, 1}) {
    std::vector<int> columns = {0, 1, 2}, split(3, -9);
    std::vector<double> fraction(3, -9);
    int count = 3;
    bbipdata_branch_split_values(&ip, x, &count, columns.data(), split.data(), fraction.data(),
                                 keep);
    EXPECT_EQ(count, 0) << keep;
  }
  const struct {
    double v;
    bool fits;
  } cases[] = {{0.5, true},           {-0.5, true},          {2147483644.5, true},
               {2147483645.5, false}, {-2147483645.5, true}, {-2147483646.5, false},
               {5e9, false},          {-5e9, false}};
  for (const auto &c : cases) EXPECT_EQ(bbipdata_split_fits(c.v), c.fits) << c.v;
}

}  // namespace
