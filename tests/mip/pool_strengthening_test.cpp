// The strengthening pass over the cut pool: infeasible and redundant cuts, derived bounds with
// their rounding on integer columns, the coefficient rules and their acceptance, nothing derived
// below the root, a conflict of the implications ending the pass, and (as a fuzzer) every cut it
// strengthens and every bound it derives checked by the validity oracle on random MIPs.
#include "mip/cuts/pool_strengthening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// The fixture's MIP with the set-up's slack caps (unbounded until a bound change shows one).
int build(TinyMip *mip, const DenseLp &lp) {
  const int rc = mip->build(lp);
  mip->ctx.structure.row_slack_cap.assign(lp.a.size(), 1e30);
  return rc;
}

// x0 integer in [-5, 5], x1 integer in [0, 5], x2 continuous in [0, 10], y3 binary, x4
// continuous in [0, 2]. r0: x0 + x1 + x2 + y3 + x4 <= 100 (never binding).
DenseLp bounds_mip() {
  return DenseLp{{{1, 1, 1, 1, 1}}, "L", {100},  {1, 1, 1, 1, 1}, {-5, 0, 0, 0, 0},
                 {5, 5, 10, 1, 2},  1,   "IICBC"};
}

struct StrengthenTest : ::testing::Test {
  TinyMip mip;
  int out = -1, removed = 0;

  void SetUp() override { ASSERT_EQ(build(&mip, bounds_mip()), 0); }
  void add(char sense, std::vector<int> cols, std::vector<double> coefs, double rhs) {
    const int begin[] = {0, static_cast<int>(cols.size())};
    ASSERT_EQ(
        cutpool_add_cuts(mip.model, 1, nullptr, &sense, begin, coefs.data(), cols.data(), &rhs, 0),
        0);
  }
  int run(int remove = 0, int tighten = 1) {
    return divbandb_strengthen_pool_cuts(&mip.ctx, remove, tighten, &out, &removed);
  }
  int pool_size() {
    int k = 0;
    cutpool_get_status(mip.model, &k, nullptr);
    return k;
  }
  OracleCut cut(int i) { return oracle_pool_cuts(mip.model)[i]; }
};

TEST_F(StrengthenTest, EmptyPoolChangesNothing) {
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(out, 0);
}

struct DerivedBoundCase {
  const char *what;
  char sense;
  int col;
  double coef, rhs;
  double lower, upper;  // the column's bounds after the pass
};

// A derived bound on an integer column is rounded with the integrality tolerance, so a value
// within it of an integer keeps that integer feasible; a continuous column takes it unrounded.
TEST_F(StrengthenTest, DerivedBoundsAreRoundedOnIntegerColumnsOnly) {
  const DerivedBoundCase cases[] = {
      {"upper -1.5 on an integer", 'L', 0, 2, -3, -5, -2},
      {"lower 2.5 on an integer", 'G', 1, 2, 5, 3, 5},
      {"upper 2.9999999999 is 3", 'L', 1, 3, 8.9999999997, 0, 3},
      {"lower 1.0000000001 is 1", 'G', 1, 3, 3.0000000003, 1, 5},
      {"continuous upper 3.5", 'L', 2, 2, 7, 0, 3.5},
      {"continuous lower 2.25 from a G cut", 'G', 2, 4, 9, 2.25, 10},
  };
  for (const DerivedBoundCase &c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_EQ(build(&mip, bounds_mip()), 0);
    add(c.sense, {c.col}, {c.coef}, c.rhs);
    EXPECT_EQ(run(), 1);
    EXPECT_EQ(mip.model->lower[c.col], c.lower);
    EXPECT_EQ(mip.model->upper[c.col], c.upper);
  }
}

TEST_F(StrengthenTest, InfeasibleAndRedundantCuts) {
  add('L', {0, 1}, {1, 1}, -6);  // x0 + x1 >= -5 always: cannot hold
  EXPECT_EQ(run(), -1);
  ASSERT_EQ(build(&mip, bounds_mip()), 0);
  add('L', {1, 4}, {1, 1}, 8);   // at most 7: redundant
  add('G', {0, 2}, {1, 1}, -6);  // at least -5: redundant
  add('L', {2, 4}, {1, 1}, 11);  // unbounded below? no: x2 + x4 <= 12 at most, not redundant
  EXPECT_EQ(run(0), 0);
  EXPECT_EQ(pool_size(), 3);  // listed, kept without removal
  EXPECT_EQ(run(1), 0);
  EXPECT_EQ(pool_size(), 1);
  EXPECT_EQ(removed, 2);
  EXPECT_EQ(cut(0).rhs, 11);
}

// A cut whose minimum activity is unbounded gives no bound and no coefficient change.
TEST_F(StrengthenTest, UnboundedMinimumActivityLeavesTheCut) {
  ASSERT_EQ(ZKmodifyLowerBounds(mip.model, 1, std::vector<int>{2}.data(),
                                std::vector<double>{-1e30}.data()),
            0);
  add('L', {2, 3}, {1, 3}, 2);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(cut(0).coefs, (std::vector<double>{1, 3}));
  EXPECT_EQ(mip.model->upper[3], 1);
}

struct CoefficientCase {
  double coef, rhs;          // coef y3 + x4 <= rhs, x4 in [0, 2]
  double new_coef, new_rhs;  // after the pass
};

// The upper rule: with M = 2 the largest activity of x4, a' = a - (rhs - M) and the rhs moves
// by (a' - a). A change within 0.1 % of (1 + |a'|) is not made.
TEST_F(StrengthenTest, CoefficientsOfIntegerColumnsAreStrengthened) {
  const CoefficientCase cases[] = {
      {3, 4, 1, 2},
      {3, 2.01, 2.99, 2.0},
      {3, 2.001, 3, 2.001},
  };
  for (const CoefficientCase &c : cases) {
    SCOPED_TRACE(c.rhs);
    ASSERT_EQ(build(&mip, bounds_mip()), 0);
    add('L', {3, 4}, {c.coef, 1}, c.rhs);
    EXPECT_EQ(run(0, 0), c.new_coef != c.coef ? 1 : 0);
    EXPECT_NEAR(cut(0).coefs[0], c.new_coef, 1e-12);
    EXPECT_NEAR(cut(0).rhs, c.new_rhs, 1e-12);
  }
}

TEST_F(StrengthenTest, BelowTheRootNothingIsDerived) {
  add('L', {3, 4}, {3, 1}, 4);
  add('L', {0}, {2}, -3);
  mip.at_node(1, 0);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(cut(0).coefs[0], 3);
  EXPECT_EQ(mip.model->upper[0], 5);
  // A cut the node's bounds cannot satisfy still closes the node.
  add('L', {0, 1}, {1, 1}, -6);
  EXPECT_EQ(run(), -1);
}

int conflicting_implications(const MipView &, PropagatorCall &) {
  return -1;
}

// A binary fixed by a derived bound whose implications conflict makes the node infeasible.
TEST_F(StrengthenTest, ConflictOfTheImplicationsEndsThePass) {
  mip.ctx.propagation.slot(PropagatorId::kImplications) = conflicting_implications;
  mip.ctx.work.work_i.assign(8, 0);
  add('L', {3, 4}, {3, 1}, 2.5);  // y3 <= 0.83: y3 fixed at 0
  EXPECT_EQ(run(), -1);
}

// The fractional part keeps the value's sign; a column whose status is nonbasic gives 0.
TEST_F(StrengthenTest, FractionalitiesOfTheIntegerColumns) {
  const std::vector<double> point = {-2.25, 3.5, 0.7, 0.4, 1.5};
  const std::vector<int> status = {0, 0, 0, -1, 0};
  std::vector<float> out(mip.ctx.ipdata.int_col_count, 9.0f);
  divbandb_fractionalities(&mip.ctx, point.data(), out.data(), status.data());
  for (int i = 0; i < mip.ctx.ipdata.int_col_count; ++i) {
    const int c = mip.ctx.ipdata.int_col_list[i];
    const float expected = c == 0 ? -0.25f : c == 1 ? 0.5f : 0.0f;  // y3 nonbasic
    EXPECT_EQ(out[i], expected) << "column " << c;
  }
}

// Random MIPs with their own rows (and sums of two rows) as cuts: after the pass every cut and
// every column bound still holds at every feasible point.
TEST(StrengthenFuzz, StrengthenedCutsAndBoundsStayValid) {
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp lp = oracle_random_mip(seed, 5, 1, 3);
    TinyMip mip;
    ASSERT_EQ(build(&mip, lp), 0);
    const int n = mip.cols();
    for (int i = 0; i < mip.rows(); ++i) {
      std::vector<int> cols;
      std::vector<double> coefs;
      for (int j = 0; j < n; ++j) {
        const double a = lp.a[i][j] + lp.a[(i + 1) % mip.rows()][j] * (seed % 2);
        if (a == 0) continue;
        cols.push_back(j);
        coefs.push_back(a);
      }
      const double rhs = lp.rhs[i] + lp.rhs[(i + 1) % mip.rows()] * (seed % 2);
      char sense = lp.types[i];
      if (seed % 2 && lp.types[i] != lp.types[(i + 1) % mip.rows()]) continue;
      const int begin[] = {0, static_cast<int>(cols.size())};
      ASSERT_EQ(cutpool_add_cuts(mip.model, 1, nullptr, &sense, begin, coefs.data(), cols.data(),
                                 &rhs, 0),
                0);
    }
    int out = 0, removed = 0;
    const int rc = divbandb_strengthen_pool_cuts(&mip.ctx, seed % 3 == 0, 1, &out, &removed);
    ASSERT_NE(rc, -1);  // the MIP has a feasible point
    EXPECT_EQ(oracle_check_pool(mip, lp.lower, lp.upper), "");
    for (int j = 0; j < n; ++j) {
      const OracleCut lower{{j}, {1.0}, 'G', mip.model->lower[j]};
      const OracleCut upper{{j}, {1.0}, 'L', mip.model->upper[j]};
      EXPECT_TRUE(oracle_check_cut(lp, lower, lp.lower, lp.upper).valid) << "lower " << j;
      EXPECT_TRUE(oracle_check_cut(lp, upper, lp.lower, lp.upper).valid) << "upper " << j;
    }
  }
}

}  // namespace
