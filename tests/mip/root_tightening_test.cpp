// Root bound tightening: on random pure integer MIPs, with and without a cutoff, the new global
// bounds keep an optimum (enumeration), the working model's bounds and the global bounds agree
// for every integer column and the activity sums equal a recompute from the global bounds; a
// model the rows prove infeasible gives -1; without its bit nothing runs; rows change only in a
// working model of the solve's own.
#include "mip/propagation/root_tightening.h"

#include <gtest/gtest.h>

#include <vector>

#include "mipdata/bblpdata.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr int kDefaultTreeLevel = 686;

// A random pure integer MIP whose first four columns are 0-1, with a packing row over them.
DenseLp random_model(uint32_t seed) {
  DenseLp lp = oracle_random_mip(seed, 6, 0, 3);
  const int n = static_cast<int>(lp.costs.size());
  for (int j = 0; j < 4; ++j) lp.upper[j] = 1;
  std::vector<double> pack(n, 0);
  pack[0] = pack[1] = pack[2 + seed % 2] = 1;
  lp.a.push_back(pack), lp.types += 'L', lp.rhs.push_back(1);
  for (int j = 0; j < n; ++j) lp.costs[j] = double((seed * 5 + j * 3) % 9) - 4;
  return lp;
}

// The fixture's context with what the set-up of a solve gives the root passes besides.
void prepare(TinyMip &mip) {
  mip.ctx.settings.prelevel_tree = kDefaultTreeLevel;
  mip.ctx.structure.row_slack_cap.assign(mip.rows(), 1e30);
}

void expect_sums_fresh(TinyMip &mip) {
  BbLpData copy = mip.ctx.lpdata;
  std::vector<double> work(mip.rows() + 1);
  ASSERT_EQ(bblpdata_reset_rows(&copy, mip.model, work.data(), 0, mip.ctx.node.col_lower.data(),
                                mip.ctx.node.col_upper.data(), mip.ctx.ipdata.int_map.data(),
                                mip.ctx.ipdata.int_lower.data(), mip.ctx.ipdata.int_upper.data()),
            1);
  for (int i = 0; i < mip.rows(); ++i) {
    if (mip.ctx.lpdata.row_flags[i] & kRowStale) continue;
    EXPECT_NEAR(mip.ctx.lpdata.min_residual[i], copy.min_residual[i], 1e-9) << i;
    EXPECT_NEAR(mip.ctx.lpdata.max_residual[i], copy.max_residual[i], 1e-9) << i;
  }
}

TEST(RootTightening, KeepsAnOptimumWithAndWithoutACutoff) {
  int checked = 0, changed = 0;
  for (uint32_t seed = 1; seed <= 120; ++seed) {
    const DenseLp lp = random_model(seed);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    prepare(mip);
    if (seed % 2) {
      // The optimum itself as the incumbent: every point as good must stay.
      mip.ctx.outcome.mip_status = 3;
      mip.ctx.incumbent.incumbent_obj = optimum;
    }
    int error = 0;
    const int r = bandb_root_tighten_bounds(&mip.ctx, &error);
    ASSERT_EQ(error, 0) << "seed " << seed;
    ASSERT_GE(r, 0) << "seed " << seed;
    ++checked;
    changed += r;
    EXPECT_EQ(enumerated_optimum(lp, mip.lower(), mip.upper()), optimum) << "seed " << seed;
    EXPECT_EQ(mip.lower(), mip.ctx.node.col_lower) << "seed " << seed;
    EXPECT_EQ(mip.upper(), mip.ctx.node.col_upper) << "seed " << seed;
    expect_sums_fresh(mip);
  }
  EXPECT_GT(checked, 50);
  EXPECT_GT(changed, 20);
}

// The least internal objective of the mixed MIP `lp` over [lower, upper] (1e30 when empty), by
// bisection on the validity oracle: the cut objective >= v holds exactly when v is at most the
// optimum.
double oracle_optimum(const DenseLp &lp, const std::vector<double> &lower,
                      const std::vector<double> &upper) {
  OracleCut objective;
  for (int j = 0; j < static_cast<int>(lp.costs.size()); ++j)
    objective.cols.push_back(j), objective.coefs.push_back(lp.costs[j] * lp.sense);
  objective.sense = 'G';
  const auto holds_from = [&](double v) {
    objective.rhs = v;
    const OracleVerdict verdict = oracle_check_cut(lp, objective, lower, upper, 0);
    EXPECT_TRUE(verdict.error.empty()) << verdict.error;
    return verdict.valid;
  };
  if (holds_from(1e9)) return 1e30;
  double lo = -200, hi = 200;  // the random models' objectives stay inside
  for (int step = 0; step < 32; ++step) {
    const double mid = (lo + hi) / 2;
    (holds_from(mid) ? lo : hi) = mid;
  }
  return lo;
}

// Whether some point of the mixed MIP `lp` within [lower, upper] reaches objective v.
bool reaches(const DenseLp &lp, const std::vector<double> &lower, const std::vector<double> &upper,
             double v) {
  OracleCut objective;
  for (int j = 0; j < static_cast<int>(lp.costs.size()); ++j)
    objective.cols.push_back(j), objective.coefs.push_back(lp.costs[j] * lp.sense);
  objective.sense = 'G';
  objective.rhs = v;
  return !oracle_check_cut(lp, objective, lower, upper, 0).valid;
}

// Mixed MIPs, continuous columns included: the run's bounds keep an optimum, with and without
// a cutoff at the optimum.
TEST(RootTightening, KeepsAnOptimumOfMixedModels) {
  int checked = 0, tightened = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 4, 2, 3);
    const double optimum = oracle_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    prepare(mip);
    if (seed % 2) {
      mip.ctx.outcome.mip_status = 3;
      mip.ctx.incumbent.incumbent_obj = optimum;
    }
    int error = 0;
    ASSERT_GE(bandb_root_tighten_bounds(&mip.ctx, &error), 0) << "seed " << seed;
    ASSERT_EQ(error, 0);
    ++checked;
    const std::vector<double> lower = mip.ctx.node.col_lower, upper = mip.ctx.node.col_upper;
    EXPECT_TRUE(reaches(lp, lower, upper, optimum + 1e-6)) << "seed " << seed;
    for (size_t j = 0; j < lower.size(); ++j)
      tightened += lower[j] > lp.lower[j] || upper[j] < lp.upper[j];
  }
  EXPECT_GT(checked, 10);
  EXPECT_GT(tightened, 10);
}

// 4 x0 + x1 + x2 <= 4 over 0-1 columns that the objective pulls up: the run tightens x0's
// coefficient only when the working model is the solve's own (a caller's model is there).
TEST(RootTightening, RowsChangeOnlyInTheSolvesOwnModel) {
  const DenseLp lp{{{4, 1, 1}}, "L", {4}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  for (const bool own : {false, true}) {
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    prepare(mip);
    mip.ctx.settings.prelevel_tree = kDefaultTreeLevel & ~0x20;
    if (own) mip.ctx.orig_model = mip.model;
    int error = 0;
    EXPECT_EQ(bandb_root_tighten_bounds(&mip.ctx, &error), own ? 1 : 0);
    EXPECT_NEAR(mip.ctx.node.row_rhs[0], own ? 2 : 4, 1e-5) << own;
    EXPECT_NEAR(mip.model->rhs[0], own ? 2 : 4, 1e-5) << own;
  }
}

// x0 + x1 <= 4.5 with x0 continuous in [0, 10] and x1 integer in [1, 3]: the rows give x0 at
// most 3.5. When x0 keeps integral values the bound is rounded to 3 and reaches the working
// model; otherwise 3.5 is a clear tightening that goes into the global bounds only. (The dual
// reductions, which would fix both columns, are off.)
TEST(RootTightening, IntegralContinuousBoundsAreRoundedIntoTheModel) {
  const DenseLp lp{{{1, 1}}, "L", {4.5}, {-1, 0}, {0, 1}, {10, 3}, 1, "CI"};
  const struct {
    bool integral;
    double global_upper, model_upper;
  } cases[] = {{true, 3, 3}, {false, 3.5, 10}};
  for (const auto &c : cases) {
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    prepare(mip);
    mip.ctx.settings.prelevel_tree = kDefaultTreeLevel & ~0x20;
    if (c.integral) mip.ctx.lpdata.col_flags[0] |= 0x8;
    int error = 0;
    EXPECT_EQ(bandb_root_tighten_bounds(&mip.ctx, &error), c.integral ? 1 : 0) << c.integral;
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(mip.ctx.node.col_upper[0], c.global_upper, 1e-9) << c.integral;
    EXPECT_EQ(mip.upper()[0], c.model_upper) << c.integral;
  }
}

// The write-back of a continuous column x0 in [0, 10] (beside a 0-1 column x1 the rows leave
// alone) whose rows give it new bounds: bounds that come within (|upper| + 1) 1e-10 of each
// other fix it at their midpoint in the working model; a clear tightening reaches the global
// bounds only; one below max(1e-5, feas_tol) is undone, in the row data too.
TEST(RootTightening, ContinuousBoundsAreWrittenBackByTheirSize) {
  const double eps = 1e-11;
  const struct {
    const char *what;
    double low_rhs, up_rhs;
    double global_lower, global_upper, model_lower, model_upper;
  } cases[] = {
      {"near-equal bounds", 2, 2 + eps, 2 + eps / 2, 2 + eps / 2, 2 + eps / 2, 2 + eps / 2},
      {"a clear tightening", 2, 7, 2, 7, 0, 10},
      {"a tightening within the tolerance", 0, 10 - 5e-6, 0, 10, 0, 10},
  };
  for (const auto &c : cases) {
    const DenseLp lp{{{1, 0}, {1, 0}, {0, 1}},
                     "GLL",
                     {c.low_rhs, c.up_rhs, 1},
                     {1, -1},
                     {0, 0},
                     {10, 1},
                     1,
                     "CB"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    prepare(mip);
    mip.ctx.settings.prelevel_tree = kDefaultTreeLevel & ~0x20;
    int error = 0;
    ASSERT_GE(bandb_root_tighten_bounds(&mip.ctx, &error), 0) << c.what;
    EXPECT_EQ(error, 0);
    EXPECT_NEAR(mip.ctx.node.col_lower[0], c.global_lower, 1e-13) << c.what;
    EXPECT_NEAR(mip.ctx.node.col_upper[0], c.global_upper, 1e-13) << c.what;
    EXPECT_NEAR(mip.lower()[0], c.model_lower, 1e-13) << c.what;
    EXPECT_NEAR(mip.upper()[0], c.model_upper, 1e-13) << c.what;
    expect_sums_fresh(mip);
  }
}

// Rows that cannot hold beside a row whose coefficient tightens: the run still reports the
// root infeasible after the coefficient tightening changed the row.
TEST(RootTightening, AnInfeasibleRootStaysInfeasibleAfterCoefficientChanges) {
  const DenseLp lp{{{1, 1, 0, 0, 0}, {0, 0, 4, 1, 1}},
                   "GL",
                   {3, 4},
                   {1, 1, -1, -1, -1},
                   {0, 0, 0, 0, 0},
                   {1, 1, 1, 1, 1},
                   1,
                   "BBBBB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  prepare(mip);
  mip.ctx.settings.prelevel_tree = kDefaultTreeLevel & ~0x20;
  mip.ctx.orig_model = mip.model;
  int error = 0;
  EXPECT_EQ(bandb_root_tighten_bounds(&mip.ctx, &error), -1);
  EXPECT_EQ(error, 0);
  EXPECT_NEAR(mip.ctx.node.row_rhs[1], 2, 1e-5) << "the coefficient tightening ran";
}

// x0 + x1 >= 3 over two 0-1 columns.
TEST(RootTightening, RowsThatCannotHoldMakeTheRootInfeasible) {
  const DenseLp lp{{{1, 1}}, "G", {3}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  prepare(mip);
  int error = 0;
  EXPECT_EQ(bandb_root_tighten_bounds(&mip.ctx, &error), -1);
  EXPECT_EQ(error, 0);
}

// x0 + 2 x1 <= 2, x1 cost -1: the pass would move bounds, but without bit 0x2 nothing runs.
TEST(RootTightening, OffWithoutItsBit) {
  const DenseLp lp{{{1, 2}}, "L", {2}, {1, -1}, {0, 0}, {1, 1}, 1, "BB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  prepare(mip);
  mip.ctx.settings.prelevel_tree = kDefaultTreeLevel & ~0x2;
  int error = 0;
  EXPECT_EQ(bandb_root_tighten_bounds(&mip.ctx, &error), 0);
  EXPECT_EQ(mip.lower(), lp.lower);
  EXPECT_EQ(mip.upper(), lp.upper);
  mip.ctx.settings.prelevel_tree = kDefaultTreeLevel;
  EXPECT_EQ(bandb_root_tighten_bounds(&mip.ctx, &error), 1);
  EXPECT_EQ(mip.lower(), (std::vector<double>{0, 1}));
  EXPECT_EQ(mip.upper(), (std::vector<double>{0, 1}));
}

}  // namespace
