// The enumeration search over the unit-range integer columns: exact optima in private mode
// against an exhaustive search, leaves offered as incumbents outside it (in both senses),
// continuous columns set from their rows at a leaf, stop at the first leaf, and the row
// activity bounds given back as found on every exit, the time limit's too.
#include "mip/heuristics/enumeration_search.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/mip/small_mip_fixture.h"

namespace {

struct Outcome {
  int rc = -1, status = -1, found = 0;
  double objective = 0;
  std::vector<double> x;
};

struct EnumerationTest : SmallMipFixture {
  Outcome enumerate(int private_mode, int stop_at_first = 0) {
    const int n = ctx.lpdata.col_count, m = ctx.lpdata.row_count;
    std::vector<int> iwork(n + m);
    std::vector<double> dwork(n + std::max(m, 2 * ctx.ipdata.int_col_count));
    Outcome r;
    r.x.assign(n, -1);
    r.rc = knapsolve_enumerate(&ctx, nullptr, nullptr, &r.status, iwork.data(), dwork.data(),
                               static_cast<int>(iwork.size()), static_cast<int>(dwork.size()),
                               stop_at_first, private_mode, &r.found, nullptr, &r.objective,
                               r.x.data());
    return r;
  }
};

//   min x1 + 2 x2 + 3 x3  s.t.  x1 + x2 + x3 = 2, binaries
DenseLp two_of_three(int sense = 1) {
  return DenseLp{{{1, 1, 1}}, "E", {2}, {1, 2, 3}, {0, 0, 0}, {1, 1, 1}, sense, "III"};
}

TEST_F(EnumerationTest, PrivateModeKeepsTheBestLeaf) {
  build(two_of_three());
  const std::vector<double> before = activity();
  const Outcome r = enumerate(1);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.found, 1);
  EXPECT_DOUBLE_EQ(r.objective, 3);
  EXPECT_EQ(r.x, (std::vector<double>{1, 1, 0}));
  EXPECT_EQ(ctx.outcome.mip_status, 0) << "private mode offers nothing";
  EXPECT_EQ(activity(), before);
}

TEST_F(EnumerationTest, LeavesGoToTheIncumbentInEitherSense) {
  struct Case {
    int sense;
    double objective;
  };
  for (const Case c : {Case{1, 3}, Case{-1, 5}}) {
    fresh();
    build(two_of_three(c.sense));
    const Outcome r = enumerate(0);
    EXPECT_EQ(r.rc, 0);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(ctx.outcome.mip_status, 3);
    EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, c.objective) << "sense " << c.sense;
  }
}

TEST_F(EnumerationTest, StopAtFirstOffersOneLeafWithStatusZero) {
  build(two_of_three());
  const std::vector<double> before = activity();
  const Outcome r = enumerate(0, 1);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_EQ(activity(), before);
}

TEST_F(EnumerationTest, ContinuousColumnIsSetFromItsEqualityRow) {
  //   min x1 + 2 x2 + y  s.t.  y - x1 - x2 = 0.5,  x1 + x2 >= 1,  y >= 0
  build(DenseLp{
      {{-1, -1, 1}, {1, 1, 0}}, "EG", {0.5, 1}, {1, 2, 1}, {0, 0, 0}, {1, 1, 1e30}, 1, "IIC"});
  const Outcome r = enumerate(1);
  EXPECT_EQ(r.status, 1);
  EXPECT_DOUBLE_EQ(r.objective, 2.5);
  EXPECT_EQ(r.x, (std::vector<double>{1, 0, 1.5}));
}

TEST_F(EnumerationTest, ModelWithoutUnitRangeColumnEndsAtOnce) {
  build(DenseLp{{{1, 1}}, "G", {1}, {1, 1}, {0, 0}, {3, 3}, 1, "II"});
  const Outcome r = enumerate(1);
  EXPECT_EQ(r.rc, 0);
  EXPECT_EQ(r.status, kEnumerationNotRun);
  EXPECT_EQ(r.found, 0);
}

TEST_F(EnumerationTest, TimeLimitInsideTheSearchRestoresTheRowsBefore2017) {
  DenseLp lp{{std::vector<double>(12, 1.0)},
             "L",
             {12},
             std::vector<double>(12, 0.0),
             std::vector<double>(12, 0.0),
             std::vector<double>(12, 1.0),
             1,
             std::string(12, 'I')};
  build(lp);
  const std::vector<double> before = activity();
  ctx.settings.has_time_limit = 1;
  ctx.settings.timlim = 0;
  const Outcome r = enumerate(1);
  EXPECT_EQ(r.rc, ZKERR_TIME_LIMIT);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(activity(), before);
}

// min -10 x0 - x1 - x2 + 0.5 x3 - 2 x4 over binaries with x0 + x1 + x4 >= 1,
// x0 + x2 + 4 x3 >= 4 and at most two of them at 1: x3 is forced to 1, and its priority is the
// lowest. The first two rows of x0, first by its priority, have the room -2; the second holds x3,
// whose coefficient 4 uses up more than that room. Raised by the rows' largest open coefficient
// the room points at that row, x3 is branched on first and its lower value is refused at the first
// level: 15 steps, where x3 branched on last is refused under the fixings of the others (33).
TEST_F(EnumerationTest, TheRowWhoseRoomOneCandidateUsesUpChoosesTheColumn) {
  build(DenseLp{{{1, 1, 0, 0, 1}, {1, 0, 1, 4, 0}, {1, 1, 1, 1, 1}}, "GGL", {1, 4, 2},
                {-10, -1, -1, 0.5, -2}, {0, 0, 0, 0, 0}, {1, 1, 1, 1, 1}, 1, "IIIII"});
  const long before = ctx.stats.enumeration_steps;
  const Outcome r = enumerate(1);
  EXPECT_EQ(r.status, 1);
  EXPECT_DOUBLE_EQ(r.objective, -9.5);
  EXPECT_EQ(r.x, (std::vector<double>{1, 0, 0, 1, 0}));
  EXPECT_LT(ctx.stats.enumeration_steps - before, 20);
}

TEST_F(EnumerationTest, PrivateOptimumEqualsExhaustiveSearchOnRandomBinaryModels) {
  std::mt19937 rng(11);
  std::uniform_int_distribution<int> coef(-3, 4), cost(-5, 5);
  for (int trial = 0; trial < 60; ++trial) {
    const int n = 4 + trial % 5, m = 1 + trial % 3;
    DenseLp lp;
    lp.sense = trial % 2 ? -1 : 1;
    lp.var_types = std::string(n, 'I');
    lp.lower.assign(n, 0);
    lp.upper.assign(n, 1);
    for (int j = 0; j < n; ++j) lp.costs.push_back(cost(rng));
    for (int i = 0; i < m; ++i) {
      std::vector<double> row(n);
      for (double &a : row) a = coef(rng);
      lp.a.push_back(row);
      lp.types += "LGE"[i % 3];
      lp.rhs.push_back(i % 3 == 2 ? 1 : 2);
    }
    fresh();
    build(lp);
    double best = INFINITY;
    for (int mask = 0; mask < (1 << n); ++mask) {
      bool ok = true;
      for (int i = 0; i < m && ok; ++i) {
        double s = 0;
        for (int j = 0; j < n; ++j) s += lp.a[i][j] * ((mask >> j) & 1);
        ok = lp.types[i] == 'L'   ? s <= lp.rhs[i]
             : lp.types[i] == 'G' ? s >= lp.rhs[i]
                                  : s == lp.rhs[i];
      }
      double c = 0;
      for (int j = 0; j < n; ++j) c += lp.costs[j] * ((mask >> j) & 1);
      if (ok) best = std::min(best, lp.sense * c);
    }
    const Outcome r = enumerate(1);
    ASSERT_EQ(r.rc, 0);
    if (std::isinf(best)) {
      EXPECT_EQ(r.found, 0) << "trial " << trial;
      continue;
    }
    ASSERT_EQ(r.found, 1) << "trial " << trial;
    EXPECT_EQ(r.status, 1);
    EXPECT_DOUBLE_EQ(lp.sense * r.objective, best) << "trial " << trial;
  }
}

}  // namespace
