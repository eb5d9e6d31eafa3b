// Enumeration of the fractional columns of a relaxation point: fourteen fractional unit-range
// columns are enumerated and their fixing excluded by an "ENUM" cut, fifteen are not tried; the
// integer bounds and the row data are as they were after every call; and on random models of
// unit-range columns from random points, every cut it adds keeps every feasible point better
// than the incumbent it leaves.
#include "mip/heuristics/fractional_enumeration.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

#include "model/cut_pool.h"
#include "tests/mip/rounding_fixture.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/random_small_mip.h"

namespace {

struct FractionalEnumerationTest : RoundingFixture {
  // Sets the snapshot's point and reduced costs as a relaxation would leave them.
  void at_point(const std::vector<double> &x, const std::vector<double> &dj) {
    ctx.relax.snapshot.x = x;
    ctx.relax.snapshot.dj = dj;
  }
  int enumerate(int *cuts, int *error, int *relaxation_status, int cut_limit = 10) {
    return bnbheu_enumerate_fractional(&ctx, nullptr, 0, cut_limit, cuts, error,
                                       relaxation_status, 0);
  }
  struct Data {
    std::vector<int> int_lower, int_upper;
    std::vector<double> sums;
    bool operator==(const Data &) const = default;
  };
  Data data() const { return {ctx.ipdata.int_lower, ctx.ipdata.int_upper, activity()}; }
  int pool_count() const {
    int count = 0;
    cutpool_get_status(model, &count, nullptr);
    return count;
  }
};

// k + 2 binaries: the first k in the row sum <= k / 2 with cost -1, the last two with cost 1.
DenseLp knapsack_of(int k) {
  std::vector<double> row(k + 2, 0.0), costs(k + 2, 1.0);
  for (int j = 0; j < k; ++j) row[j] = 1, costs[j] = -1;
  return binary_dense_lp({row}, "L", {double(k / 2)}, costs);
}

TEST_F(FractionalEnumerationTest, FourteenFractionalColumnsAreEnumeratedAndTheirFixingExcluded) {
  for (const int k : {14, 15}) {
    build_classified(knapsack_of(k));
    ASSERT_FALSE(HasFatalFailure());
    std::vector<double> x(k + 2, 0.5), dj(k + 2, 0.0);
    x[k] = x[k + 1] = 0;
    at_point(x, dj);
    const Data before = data();
    int cuts = 0, error = -1, relaxation_status = -1;
    const int r = enumerate(&cuts, &error, &relaxation_status);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(relaxation_status, 0);
    EXPECT_TRUE(before == data()) << k;
    if (k == 15) {
      EXPECT_EQ(r, 0);
      EXPECT_EQ(cuts, 0);
      EXPECT_EQ(pool_count(), 0);
      EXPECT_EQ(ctx.outcome.mip_status, 0) << "nothing searched";
      continue;
    }
    EXPECT_EQ(r, 1);
    EXPECT_EQ(cuts, 1);
    ASSERT_EQ(ctx.outcome.mip_status, 3);
    EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, -7);
    // Two columns stayed fixed at 0 (only two: nothing is freed then): -x14 - x15 <= -1.
    const std::vector<OracleCut> pool = oracle_pool_cuts(model);
    ASSERT_EQ(pool.size(), 1u);
    EXPECT_EQ(pool[0].cols, (std::vector<int>{k, k + 1}));
    EXPECT_EQ(pool[0].coefs, (std::vector<double>{-1, -1}));
    EXPECT_EQ(pool[0].sense, 'L');
    EXPECT_EQ(pool[0].rhs, -1);
    int8_t status = 0;
    uint8_t flags = 0, type = 0;
    char sense = 0;
    int length = 0;
    cutpool_copy_cut(model, 0, &status, &flags, &type, &sense, &length, nullptr, nullptr, nullptr);
    EXPECT_EQ(type, 19) << "the \"ENUM\" family";
    // At its limit the caller's counter stops the next cut.
    int full = 10;
    EXPECT_EQ(enumerate(&full, &error, &relaxation_status), 0);
    EXPECT_EQ(pool_count(), 1);
  }
}

// Random models of unit-range columns ([0, 1] binaries and [1, 2] integers) from random points
// with some columns at a bound: the bounds come back, and each cut the call adds leaves every
// feasible point that is better than the incumbent after the call.
TEST_F(FractionalEnumerationTest, EveryCutKeepsThePointsBetterThanTheIncumbent) {
  std::mt19937 gen(4411);
  RandomMipShape shape;
  shape.max_width = 1;
  int with_cut = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const DenseLp m = random_small_mip(gen, shape);
    build_classified(m);
    ASSERT_FALSE(HasFatalFailure());
    std::uniform_int_distribution<int> where(0, 3);
    std::uniform_real_distribution<double> u(0.1, 0.9), rc(-2, 2);
    std::vector<double> x(m.costs.size()), dj(m.costs.size());
    for (size_t j = 0; j < x.size(); ++j) {
      const int w = where(gen);
      x[j] = m.lower[j] + (w == 0 ? 0 : w == 1 ? 1 : u(gen));
      dj[j] = rc(gen);
    }
    at_point(x, dj);
    const Data before = data();
    int cuts = 0, error = -1, relaxation_status = -1;
    const int r = enumerate(&cuts, &error, &relaxation_status);
    ASSERT_EQ(error, 0) << "trial " << trial;
    EXPECT_TRUE(before == data()) << "trial " << trial;
    EXPECT_EQ(r, cuts > 0 ? 1 : 0);
    if (cuts == 0) continue;
    with_cut += 1;
    ASSERT_EQ(ctx.outcome.mip_status, 3);
    const double best = m.sense * ctx.incumbent.incumbent_user_obj;
    for (const OracleCut &cut : oracle_pool_cuts(model)) {
      for (const std::vector<double> &p : feasible_points(m)) {
        if (oracle_violation(cut, p) <= 1e-9) continue;
        EXPECT_GE(m.sense * dense_objective(m, p), best - 1e-9)
            << "trial " << trial << ": a better point is cut off";
      }
    }
  }
  EXPECT_GT(with_cut, 20);
}

}  // namespace
