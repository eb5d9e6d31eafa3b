// Reduced-cost data: every up and down cost the recording keeps, strengthened through set rows,
// switch rows, odd-binary forcing rows, zero-sum equalities and variable-bound rows, holds at
// every integer point of the box it was recorded for (enumeration: a point that moves a column
// off its bound has an objective at least the relaxation's plus the cost), at the root and after
// a merge below it; the strengthening does raise costs; the clique list needs an incumbent; a
// barrier set with a large dual infeasibility is ignored.
#include "mip/propagation/reduced_cost_data.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/context/relaxation_snapshot.h"
#include "model/solution_records.h"
#include "tests/mip/probe_fixture.h"

namespace {

// Binaries x0..x7 and continuous y8, y9 in [0, 4], costs in [-10, 10]: random set-packing rows, a
// switch row, an odd-binary forcing row, a zero-sum equality, a variable upper and a variable
// lower bound, and one knapsack row. The zero point is feasible.
DenseLp structured_mip(uint32_t seed) {
  uint32_t state = seed * 2654435761u + 12345u;
  const auto next = [&state](int range) {
    state = state * 1664525u + 1013904223u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(range));
  };
  const int n = 10;
  DenseLp lp;
  const auto row = [&lp, n](std::vector<std::pair<int, double>> terms, char type, double rhs) {
    std::vector<double> a(n, 0);
    for (const auto &[j, v] : terms) a[j] = v;
    lp.a.push_back(a);
    lp.types += type;
    lp.rhs.push_back(rhs);
  };
  for (int r = 0; r < 3; ++r) {  // random set-packing rows, some members complemented
    std::vector<std::pair<int, double>> terms;
    double rhs = 1;
    for (int j = 0; j < 8; ++j) {
      if (next(8) >= 3) continue;
      const bool complement = next(6) == 0;
      terms.push_back({j, complement ? -1.0 : 1.0});
      if (complement) rhs -= 1;
    }
    if (terms.size() >= 2 && rhs >= 0) row(terms, 'L', rhs);
  }
  row({{8, 1}, {9, 1}, {5, -8}}, 'L', 0);  // x5 switches y8, y9
  row({{0, 1}, {6, 1}, {7, -2}}, 'L', 0);  // x0 or x6 forces x7
  row({{1, 1}, {4, 1}, {3, -1}, {6, -1}}, 'E', 0);
  row({{9, 1}, {2, -4}}, 'L', 0);    // y9 <= 4 x2
  row({{8, 1}, {3, -1.5}}, 'G', 0);  // y8 >= 1.5 x3
  row({{0, 2}, {1, 3}, {5, 4}, {7, 5}}, 'L', 9 + next(4));
  for (int j = 0; j < n; ++j) lp.costs.push_back(double(next(21)) - 10);
  lp.lower.assign(n, 0);
  lp.upper = {1, 1, 1, 1, 1, 1, 1, 1, 4, 4};
  lp.sense = next(2) == 0 ? 1 : -1;
  lp.var_types = "BBBBBBBBCC";
  return lp;
}

struct ReducedCostData : ProbeFixture {
  DenseLp lp;

  // Builds the model, solves its relaxation over the model's bounds and fills the snapshot.
  bool solve(const DenseLp &dense) {
    lp = dense;
    build(lp);
    mip.ctx.settings.redcost_fix_cutoff = 0.9;
    mip.ctx.settings.zero_tol = 1e-12;
    return resolve();
  }

  bool resolve() {
    int status = 0;
    EXPECT_EQ(ZKoptimize(mip.model, 0, &status), 0);
    if (status != kSolStatusOptimal && status != kSolStatusBasicOptimal) return false;
    RelaxationSnapshot &snap = mip.ctx.relax.snapshot;
    if (snap.x.empty()) {
      EXPECT_EQ(bnb_snapshot_create(&snap, mip.cols(), mip.rows(), 0), 0);
    }
    EXPECT_EQ(bnb_snapshot_fill(&snap, &mip.ctx, 1, nullptr), 0);
    return true;
  }

  // The costs as cuts: s c x - up (x_j - lower_j) >= s z and s c x + down (upper_j - x_j) >= s z.
  std::vector<OracleCut> cost_cuts(const std::vector<double> &lower,
                                   const std::vector<double> &upper) const {
    const BnbReducedCostData &d = mip.ctx.rcdata;
    const double s = lp.sense, z = s * d.root_objective - 1e-6 * (1 + std::fabs(d.root_objective));
    std::vector<OracleCut> cuts;
    for (int j = 0; j < mip.cols(); ++j) {
      OracleCut up, down;
      for (int k = 0; k < mip.cols(); ++k) {
        up.cols.push_back(k), up.coefs.push_back(s * lp.costs[k]);
        down.cols.push_back(k), down.coefs.push_back(s * lp.costs[k]);
      }
      up.coefs[j] -= d.rc_up_cost[j];
      up.sense = down.sense = 'G';
      up.rhs = z - d.rc_up_cost[j] * lower[j];
      down.coefs[j] -= d.rc_down_cost[j];
      down.rhs = z - d.rc_down_cost[j] * upper[j];
      cuts.push_back(up), cuts.push_back(down);
    }
    return cuts;
  }

  // Whether every cost holds at every point of [lower, upper]; names the first that fails.
  std::string check_costs(const std::vector<double> &lower, const std::vector<double> &upper) {
    const std::vector<OracleVerdict> v =
        oracle_check_cuts(lp, cost_cuts(lower, upper), lower, upper);
    for (size_t c = 0; c < v.size(); ++c) {
      if (!v[c].error.empty()) return v[c].error;
      if (!v[c].valid)
        return std::string(c % 2 ? "down" : "up") + " cost of column " + std::to_string(c / 2);
    }
    return "";
  }

  // How many costs the strengthening raised above the plain oriented reduced costs.
  int strengthened() const {
    const BnbReducedCostData &d = mip.ctx.rcdata;
    int count = 0;
    for (int j = 0; j < mip.cols(); ++j) {
      const double c = lp.sense * d.root_rc[j];
      if (d.rc_up_cost[j] > std::max(0.0, c) + 1e-5 ||
          -d.rc_down_cost[j] > std::max(0.0, -c) + 1e-5)
        ++count;
    }
    return count;
  }
};

TEST(ReducedCostDataTest, EveryCostHoldsAtEveryPointAndTheRowsRaiseSome) {
  int raised = 0, solved = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    ReducedCostData f;
    if (!f.solve(structured_mip(seed))) continue;
    ++solved;
    ASSERT_EQ(bandb_reduced_cost_data(&f.mip.ctx, 0), 0);
    EXPECT_EQ(f.mip.ctx.rcdata.rc_data_valid, 1);
    EXPECT_EQ(f.check_costs(f.lp.lower, f.lp.upper), "") << "seed " << seed;
    raised += f.strengthened();
  }
  EXPECT_GT(solved, 60);
  EXPECT_GT(raised, 10);
}

// A second recording below the root, with a binary fixed, merges with the root's: the merged
// costs hold in the subtree's box.
TEST(ReducedCostDataTest, MergedCostsHoldInTheSubtree) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    ReducedCostData f;
    if (!f.solve(structured_mip(seed))) continue;
    ASSERT_EQ(bandb_reduced_cost_data(&f.mip.ctx, 0), 0);
    const int j = static_cast<int>(seed % 8);
    const double v = f.mip.ctx.relax.snapshot.x[j] > 0.5 ? 0 : 1;
    ASSERT_EQ(ZKmodifyLowerBounds(f.mip.model, 1, &j, &v), 0);
    ASSERT_EQ(ZKmodifyUpperBounds(f.mip.model, 1, &j, &v), 0);
    f.set_int_bounds(j, int(v), int(v));
    if (!f.resolve()) continue;
    ASSERT_EQ(bandb_reduced_cost_data(&f.mip.ctx, 0), 0);
    std::vector<double> lower = f.lp.lower, upper = f.lp.upper;
    lower[j] = upper[j] = v;
    EXPECT_EQ(f.check_costs(lower, upper), "") << "seed " << seed;
  }
}

TEST(ReducedCostDataTest, TheCliqueListNeedsAnIncumbent) {
  int lists = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    ReducedCostData f;
    if (!f.solve(structured_mip(seed))) continue;
    ASSERT_EQ(bandb_reduced_cost_data(&f.mip.ctx, 0), 0);
    EXPECT_EQ(f.mip.ctx.rcdata.rc_clique_count, 0);
    // An incumbent just above the bound: the binaries with a reduced cost near the gap join.
    const BnbReducedCostData &d = f.mip.ctx.rcdata;
    double top = 0;
    for (int j = 0; j < 8; ++j) top = std::max(top, std::fabs(d.root_rc[j]));
    if (top == 0) continue;
    f.mip.ctx.incumbent.incumbent_obj = f.lp.sense * d.root_objective + 1.5 * top;
    ASSERT_EQ(bandb_reduced_cost_data(&f.mip.ctx, 0), 0);
    const int count = d.rc_clique_count;
    lists += count >= 2;
    for (int q = 1; q < count; ++q)
      EXPECT_GE(std::fabs(d.root_rc[d.rc_clique_list[q - 1]]),
                std::fabs(d.root_rc[d.rc_clique_list[q]]));
    f.mip.ctx.settings.is_submip = 1;
    ASSERT_EQ(bandb_reduced_cost_data(&f.mip.ctx, 0), 0);
    EXPECT_EQ(d.rc_clique_count, 0);
  }
  EXPECT_GT(lists, 3);
}

// Small models where one rule decides a cost: the cost it gives is reached and holds.
TEST(ReducedCostDataTest, EachRuleGivesACostThatHolds) {
  const struct {
    const char *what;
    DenseLp lp;
    int column;
    double least_up, least_down;  // the cost the rule reaches (down as a positive amount)
  } cases[] = {
      // min -10 x0 + x1 + x2, x0 + x1 + x2 <= 1: x1 at 1 sends x0 to 0, which costs 10 (through the
      // row's dual or through the set row), on top of its own cost 1.
      {"set row", {{{1, 1, 1}}, "L", {1}, {-10, 1, 1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"}, 1, 11, 0},
      // min 0.5 v - y, y - 5 v <= 0, y - 6 v <= 0, y in [0, 4]: v at 0 keeps y at 0, which costs
      // 0.9 per unit below 4 once, though two rows say so.
      {"two switch rows",
       {{{-5, 1}, {-6, 1}}, "LL", {0, 0}, {0.5, -1}, {0, 0}, {1, 4}, 1, "BC"},
       0,
       0,
       3.5},
  };
  for (const auto &c : cases) {
    ReducedCostData f;
    ASSERT_TRUE(f.solve(c.lp)) << c.what;
    ASSERT_EQ(bandb_reduced_cost_data(&f.mip.ctx, 0), 0);
    const BnbReducedCostData &d = f.mip.ctx.rcdata;
    EXPECT_GE(d.rc_up_cost[c.column], c.least_up) << c.what;
    EXPECT_GE(-d.rc_down_cost[c.column], c.least_down) << c.what;
    EXPECT_EQ(f.check_costs(c.lp.lower, c.lp.upper), "") << c.what;
  }
}

// The barrier's reduced costs join only when both of its infeasibilities are small.
TEST(ReducedCostDataTest, ABarrierSetWithALargeDualInfeasibilityIsIgnored) {
  const struct {
    double dinf;
    bool taken;
  } cases[] = {{1e-4, false}, {1e-6, true}};
  for (const auto &c : cases) {
    ReducedCostData f;
    ASSERT_TRUE(f.solve(structured_mip(5)));
    RelaxationSnapshot &snap = f.mip.ctx.relax.snapshot;
    snap.ipm_valid = 1, snap.ipm_status = 1, snap.ipm_pinf = 0, snap.ipm_dinf = c.dinf;
    snap.ipm_x = snap.x;
    snap.ipm_dj.assign(snap.x.size(), 0.0);
    const int j = 0;  // a binary: an up cost of 1000 from the barrier
    snap.ipm_dj[j] = 1000 * f.lp.sense;
    snap.ipm_pobj = snap.obj;
    ASSERT_EQ(bandb_reduced_cost_data(&f.mip.ctx, 0), 0);
    EXPECT_EQ(f.mip.ctx.rcdata.rc_up_cost[j] >= 1000, c.taken) << c.dinf;
  }
}

}  // namespace
