// The dual rule of a probe's propagation: on random MIPs with two-column rows, every optimal
// point of the node (enumeration) with the probed binary at its trial value keeps inside the
// trial's bounds, and a trial found infeasible holds no optimal point, at the root and below a
// branching fixing; the rule's bounds do cut off feasible points, which is why its trials give no
// conflict edges; worked cases of its moves and of what stops it; off unless the caller asks.
#include "mip/propagation/probe_dual_rule.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mip/propagation/probe_propagation.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/probe_fixture.h"

namespace {

constexpr int kDualRuleBit = 0x20;

// Binaries and general integers with random costs, two-column rows between random pairs and a
// few longer rows, each row satisfied by one random point.
DenseLp pair_rows_mip(uint32_t seed) {
  std::mt19937 r(seed);
  auto in = [&r](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(r); };
  const int n = 5;
  DenseLp lp;
  std::vector<double> point(n);
  for (int j = 0; j < n; ++j) {
    const int up = j < 3 ? 1 : in(1, 3);
    lp.lower.push_back(0), lp.upper.push_back(up);
    lp.costs.push_back(in(-3, 3));
    lp.var_types.push_back(up == 1 ? 'B' : 'I');
    point[j] = in(0, up);
  }
  const int pairs = in(2, 4), longer = in(1, 2);
  for (int i = 0; i < pairs + longer; ++i) {
    std::vector<double> row(n, 0.0);
    if (i < pairs) {
      const int a = in(0, n - 1), b = (a + in(1, n - 1)) % n;
      row[a] = in(1, 4) * (in(0, 1) ? 1 : -1), row[b] = in(1, 4) * (in(0, 1) ? 1 : -1);
    } else {
      for (int j = 0; j < n; ++j) row[j] = in(0, 2) ? in(-3, 3) : 0;
    }
    double act = 0;
    for (int j = 0; j < n; ++j) act += row[j] * point[j];
    const bool less = in(0, 1);
    lp.a.push_back(row), lp.types.push_back(less ? 'L' : 'G');
    lp.rhs.push_back(less ? act + in(0, 2) : act - in(0, 2));
  }
  return lp;
}

// lp with the objective row c x <= bound added: its feasible points are the points at least as
// good as bound.
DenseLp at_most(const DenseLp &lp, double bound) {
  DenseLp out = lp;
  std::vector<double> row(lp.costs);
  for (double &c : row) c *= lp.sense;
  out.a.push_back(row), out.types.push_back('L'), out.rhs.push_back(bound);
  return out;
}

struct DualTrial {
  std::vector<double> lower, upper;
  std::vector<int> work;
  int moves = 0;
  int result = 0;
};

// Fixes binary j at v and propagates it with the dual rule asked for.
DualTrial dual_trial(ProbeFixture *f, int j, int v) {
  MipBnbContext &ctx = f->ctx();
  DualTrial t;
  t.lower = ctx.node.col_lower, t.upper = ctx.node.col_upper;
  t.work.assign(f->mip.cols(), 0);
  f->set_int_bounds(j, v, v);
  ColumnPropagationInput in;
  in.work = t.work.data();
  in.tentative_lower = t.lower.data(), in.tentative_upper = t.upper.data();
  in.dual_moves = &t.moves;
  in.side = v == 0;
  t.result = bandb_propagate_column(j, &ctx, in);
  return t;
}

std::vector<OracleCut> integer_bound_cuts(const ProbeFixture &f) {
  const MipBnbContext &ctx = f.mip.ctx;
  std::vector<OracleCut> cuts;
  for (int j = 0; j < f.mip.cols(); ++j) {
    const int q = bnb_int_index(&ctx, j);
    cuts.push_back({{j}, {1}, 'G', double(ctx.ipdata.int_lower[q])});
    cuts.push_back({{j}, {1}, 'L', double(ctx.ipdata.int_upper[q])});
  }
  return cuts;
}

// Below the root: column k fixed at value by a branching, in the working model and the integer
// arrays.
void fix_at_node(ProbeFixture *f, int k, double value) {
  f->mip.at_node(2, 1);
  ASSERT_EQ(ZKmodifyLowerBounds(f->mip.model, 1, &k, &value), 0);
  ASSERT_EQ(ZKmodifyUpperBounds(f->mip.model, 1, &k, &value), 0);
  f->set_int_bounds(k, int(value), int(value));
  f->keep_start();
}

TEST(ProbeDualRule, TrialsKeepEveryOptimalPointOfTheNode) {
  int moved_trials = 0, infeasible = 0, feasible_points_cut = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    const DenseLp lp = pair_rows_mip(seed);
    const bool below_root = seed % 2 == 0;
    std::vector<double> node_lower = lp.lower, node_upper = lp.upper;
    if (below_root) node_lower[4] = node_upper[4] = std::min(1.0, lp.upper[4]);
    const double best = enumerated_optimum(lp, node_lower, node_upper);
    if (best >= 1e30) continue;
    const DenseLp optimal = at_most(lp, best + 1e-9);
    ProbeFixture f;
    f.build(lp);
    f.ctx().settings.prelevel_tree = kDualRuleBit;
    if (below_root) fix_at_node(&f, 4, node_lower[4]);
    for (int p = 0; p < 3; ++p) {
      for (int v = 0; v < 2; ++v) {
        DualTrial t = dual_trial(&f, p, v);
        std::vector<double> box_lower = node_lower, box_upper = node_upper;
        box_lower[p] = box_upper[p] = v;
        const std::vector<OracleCut> cuts = integer_bound_cuts(f);
        const std::vector<OracleVerdict> kept =
            oracle_check_cuts(optimal, cuts, box_lower, box_upper);
        if (t.result < 0) {
          ++infeasible;
          EXPECT_EQ(kept[0].feasible_points, 0) << "seed " << seed << " column " << p << "=" << v;
        } else {
          for (const OracleVerdict &verdict : kept) {
            EXPECT_TRUE(verdict.error.empty()) << verdict.error;
            EXPECT_TRUE(verdict.valid) << "seed " << seed << " column " << p << " at " << v;
          }
        }
        if (t.moves > 0) {
          ++moved_trials;
          for (const OracleVerdict &verdict : oracle_check_cuts(lp, cuts, box_lower, box_upper))
            feasible_points_cut += !verdict.valid;
        }
        f.restore();
      }
    }
  }
  EXPECT_GT(moved_trials, 20);
  EXPECT_GT(infeasible, 5);
  // Bounds that hold for the optimal points only: never conflict edges.
  EXPECT_GT(feasible_points_cut, 5);
}

// x0, x1, x2 with x0 wanting up (cost -1), up-locked by row 0 alone and down-locked by row 1.
DenseLp up_case(char l_type, double l_upper, double rhs0 = 3) {
  return DenseLp{
      {{2, 1, 0}, {-1, 0, 1}},        "LL", {rhs0, 0}, {-1, 0, 0}, {0, 0, 0}, {1, l_upper, 1}, 1,
      std::string("B") + l_type + "B"};
}

TEST(ProbeDualRule, Moves) {
  struct Case {
    const char *what;
    DenseLp lp;
    int probed, value, side;
    int result;
    double l_lower, l_upper;  // x1's bounds after the call
  };
  // Row 0 leaves x0 the step to 1 while 2 + x1 <= 3, so x0 = 0 keeps only x1 > 1 (h = 1).
  const std::vector<Case> cases = {
      {"integer l: strictly above an integral h", up_case('I', 3), 0, 0, 1, kDualRuleMoved, 2, 3},
      {"continuous l: at h", up_case('C', 3), 0, 0, 1, kDualRuleMoved, 1, 3},
      // h = 0.5: x1 > 0.5 means x1 >= 1.
      {"integer l: rounded up", up_case('I', 3, 2.5), 0, 0, 1, kDualRuleMoved, 1, 3},
      // h = 0 meets x1's lower bound: one step up.
      {"integer l: h at the bound", up_case('I', 3, 2), 0, 0, 1, kDualRuleMoved, 1, 3},
      {"integer l: no room above h", up_case('I', 1), 0, 0, 1, kDualRuleCrossed, 0, 1},
      {"continuous l: h beyond its upper bound", up_case('C', 0.5), 0, 0, 1, kDualRuleCrossed, 0,
       0.5},
      // h = -1: every x1 leaves the step room already fits, nothing to move.
      {"h below l's bound", up_case('I', 3, 1), 0, 0, 1, kDualRuleNothing, 0, 3},
      // At 1 x0 has no step up inside its bounds.
      {"the trial at 1", up_case('I', 3), 0, 1, 0, kDualRuleNothing, 0, 3},
      {"the side says the trial is at 1", up_case('I', 3), 0, 0, 0, kDualRuleNothing, 0, 3},
      {"the side says 0 for the trial at 1", up_case('I', 3), 0, 1, 1, kDualRuleNothing, 0, 3},
      // x1 <= x0 down-locks x0 (cost 1); x0 + x2 <= 1 up-locks it. At x0 = 1 the step down fits
      // while x1 <= 0, so x1 rises to 1.
      {"down step",
       {{{-1, 1, 0}, {1, 0, 1}}, "LL", {0, 1}, {1, 0, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"},
       0,
       1,
       0,
       kDualRuleMoved,
       1,
       1},
      {"an equality row of the column",
       {{{2, 1, 0}, {-1, 0, 1}}, "LE", {3, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 3, 1}, 1, "BIB"},
       0,
       0,
       1,
       kDualRuleNothing,
       0,
       3},
      {"a third column in the locking row",
       {{{2, 1, 1}, {-1, 0, 1}}, "LL", {3, 0}, {-1, 0, 0}, {0, 0, 0}, {1, 3, 1}, 1, "BIB"},
       0,
       0,
       1,
       kDualRuleNothing,
       0,
       3},
      {"no cost",
       {{{2, 1, 0}, {-1, 0, 1}}, "LL", {3, 0}, {0, 0, 0}, {0, 0, 0}, {1, 3, 1}, 1, "BIB"},
       0,
       0,
       1,
       kDualRuleNothing,
       0,
       3},
      {"no other lock",
       {{{2, 1, 0}}, "L", {3}, {-1, 0, 0}, {0, 0, 0}, {1, 3, 1}, 1, "BIB"},
       0,
       0,
       1,
       kDualRuleNothing,
       0,
       3},
  };
  for (const Case &c : cases) {
    ProbeFixture f;
    f.build(c.lp);
    MipBnbContext &ctx = f.ctx();
    std::vector<double> lower = ctx.node.col_lower, upper = ctx.node.col_upper;
    f.set_int_bounds(c.probed, c.value, c.value);
    EXPECT_EQ(bandb_dual_single_row_bound(c.probed, c.side, &ctx, lower.data(), upper.data()),
              c.result)
        << c.what;
    const int q = bnb_int_index(&ctx, 1);
    EXPECT_EQ(q >= 0 ? ctx.ipdata.int_lower[q] : lower[1], c.l_lower) << c.what;
    EXPECT_EQ(q >= 0 ? ctx.ipdata.int_upper[q] : upper[1], c.l_upper) << c.what;
  }
}

// The propagation counts the rule's move and tells the caller; without the caller's counter, or
// without bit 0x20, the rule stays off and the trial is what the rows give.
TEST(ProbeDualRule, RunsOnlyWhenTheCallerAsks) {
  int rows_alone = -1;  // the result of the first case, with the rule off
  for (int asks = 0; asks < 2; ++asks) {
    for (int bit = 0; bit < 2; ++bit) {
      ProbeFixture f;
      f.build(up_case('I', 3));
      MipBnbContext &ctx = f.ctx();
      ctx.settings.prelevel_tree = bit ? kDualRuleBit : 0;
      std::vector<double> lower = ctx.node.col_lower, upper = ctx.node.col_upper;
      std::vector<int> work(3, 0);
      int moves = 0;
      f.set_int_bounds(0, 0, 0);
      ColumnPropagationInput in;
      in.work = work.data();
      in.tentative_lower = lower.data(), in.tentative_upper = upper.data();
      in.dual_moves = asks ? &moves : nullptr;
      in.side = 1;
      const int result = bandb_propagate_column(0, &ctx, in);
      const bool on = asks && bit;
      if (rows_alone < 0) rows_alone = result;
      EXPECT_EQ(moves, on ? 1 : 0);
      EXPECT_EQ(result, rows_alone + (on ? 1 : 0));
      EXPECT_EQ(ctx.ipdata.int_lower[ctx.ipdata.int_map[1]], on ? 2 : 0);
    }
  }
}

}  // namespace
