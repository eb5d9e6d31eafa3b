// Node tightening: the reduced-cost fixing on the root's recorded duals keeps every integer point
// that beats the cutoff (enumeration), at the root for the whole model and below it for the
// node's subtree, where the fixings are change records that a move back to the root undoes; the
// factor follows the relative gap; crossed integer bounds make the node infeasible and the pass
// does nothing without its prelevel bits. Dual row fixing makes only rows that every such point
// satisfies with equality into equations. The pair rule prices a binary by the continuous
// partner its variable-bound row holds off the bound the partner's reduced cost points at, and
// keeps every point that beats the cutoff (enumeration with an LP over the continuous columns).
#include "mip/propagation/node_tightening.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mip/nodes/tree_path.h"
#include "mip/propagation/dual_row_fixing.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/row_classes.h"
#include "model/solution_records.h"
#include "tests/mip/tree_fixture.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// The feasible integer points of a pure integer `lp` in [lower, upper] whose objective (times
// the sense) lies below `cutoff`.
std::vector<std::vector<double>> points_below(const DenseLp &lp, const std::vector<double> &lower,
                                              const std::vector<double> &upper, double cutoff) {
  std::vector<std::vector<double>> found;
  std::vector<double> x = lower;
  const size_t n = x.size();
  for (;;) {
    bool feasible = true;
    for (size_t i = 0; i < lp.a.size() && feasible; ++i) {
      double act = 0;
      for (size_t j = 0; j < n; ++j) act += lp.a[i][j] * x[j];
      const char t = lp.types[i];
      feasible = (t != 'L' || act <= lp.rhs[i] + 1e-9) && (t != 'G' || act >= lp.rhs[i] - 1e-9) &&
                 (t != 'E' || std::fabs(act - lp.rhs[i]) <= 1e-9);
    }
    double obj = 0;
    for (size_t j = 0; j < n; ++j) obj += lp.costs[j] * x[j];
    if (feasible && lp.sense * obj < cutoff) found.push_back(x);
    size_t j = 0;
    while (j < n && x[j] >= upper[j]) x[j] = lower[j], ++j;
    if (j == n) return found;
    x[j] += 1;
  }
}

double best_objective(const DenseLp &lp) {
  double best = 1e30;
  for (const auto &x : points_below(lp, lp.lower, lp.upper, 1e30)) {
    double obj = 0;
    for (size_t j = 0; j < x.size(); ++j) obj += lp.costs[j] * x[j];
    best = std::min(best, lp.sense * obj);
  }
  return best;
}

// A 0-1 column of `lp`, the search starting at a column the seed picks; -1 when there is none.
int first_binary(const DenseLp &lp, uint32_t seed) {
  const int n = static_cast<int>(lp.lower.size());
  for (int k = 0; k < n; ++k) {
    const int j = static_cast<int>((seed + k) % n);
    if (lp.lower[j] == 0 && lp.upper[j] == 1) return j;
  }
  return -1;
}

struct NodeTightening : TreeFixture {
  DenseLp lp;
  int root = -1;

  // Loads the model, solves its relaxation at the root and records its reduced-cost data.
  bool make(const DenseLp &dense) {
    lp = dense;
    build(lp, 64);
    classify_rows();
    ctx.settings.feas_tol = 1e-6;
    ctx.settings.inttol = 1e-6;
    ctx.settings.prelevel_tree = 686;
    ctx.settings.redcost_fix_cutoff = ctx.settings.redcost_fix_cutoff_tree = 0.9;
    root = add_node(-1);
    ctx.tree.root_node = ctx.tree.cur_node = ctx.tree.last_node = root;
    int status = 0;
    EXPECT_EQ(ZKoptimize(model, 0, &status), 0);
    if (status != kSolStatusOptimal && status != kSolStatusBasicOptimal) return false;
    RelaxationSnapshot &snap = ctx.relax.snapshot;
    EXPECT_EQ(bnb_snapshot_create(&snap, ctx.lpdata.col_count, ctx.lpdata.row_count, 0), 0);
    EXPECT_EQ(bnb_snapshot_fill(&snap, &ctx, 1, nullptr), 0);
    EXPECT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
    return true;
  }

  void branch(int j, int v) {
    const BnbChangeRecord change = v == 0 ? int_upper(j, 0, 1) : int_lower(j, 1, 0);
    const int child = add_node(root, change);
    ASSERT_EQ(node_switch_path(root, child, &ctx, nullptr), 0);
    ctx.tree.cur_node = ctx.tree.last_node = child;
  }

  int fix(int node) {
    int lower = 0, upper = 0, error = 0;
    const BnbReducedCostData &d = ctx.rcdata;
    const int r = bandb_node_reduced_cost_fixing(&ctx, d.root_dual_value, d.root_rc.data(), node,
                                                 &lower, &upper, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(r >= 0 ? r : 0, lower + upper);
    return r;
  }

  std::string model_state() const {
    std::string s;
    for (size_t j = 0; j < lp.lower.size(); ++j)
      s += std::to_string(model->lower[j]) + "," + std::to_string(model->upper[j]) + ";";
    return s;
  }

  // Whether every point of [lower, upper] below the cutoff lies inside the model's bounds.
  std::string keeps_better_points(const std::vector<double> &lower,
                                  const std::vector<double> &upper) const {
    for (const auto &x : points_below(lp, lower, upper, ctx.incumbent.incumbent_obj))
      for (size_t j = 0; j < x.size(); ++j)
        if (x[j] < model->lower[j] || x[j] > model->upper[j])
          return "column " + std::to_string(j) + " at " + std::to_string(x[j]) + " cut off";
    return "";
  }
};

TEST_F(NodeTightening, FixingsKeepEveryBetterPointAtTheRootAndBelowIt) {
  int fixings = 0, solved = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    for (int depth = 0; depth <= 1; ++depth) {
      NodeTightening &f = *this;
      fresh();
      if (!f.make(oracle_random_mip(seed, 6, 0, 3))) continue;
      ++solved;
      f.ctx.incumbent.incumbent_obj = best_objective(f.lp) + 0.5;
      f.ctx.outcome.mip_status = 3;
      std::vector<double> lower = f.lp.lower, upper = f.lp.upper;
      const std::string at_root = f.model_state();
      int node = f.root;
      if (depth == 1) {
        const int j = first_binary(f.lp, seed);
        if (j < 0) continue;
        const int v = f.ctx.relax.snapshot.x[j] > 0.5 ? 0 : 1;
        f.branch(j, v);
        node = f.ctx.tree.cur_node;
        lower[j] = upper[j] = v;
      }
      const int r = f.fix(node);
      fixings += std::max(r, 0);
      if (r >= 0) {
        EXPECT_EQ(f.keeps_better_points(lower, upper), "") << "seed " << seed;
      }
      if (depth == 1) {
        ASSERT_EQ(node_switch_path(node, f.root, &f.ctx, nullptr), 0);
        EXPECT_EQ(f.model_state(), at_root) << "seed " << seed;
      }
    }
  }
  EXPECT_GT(solved, 100);
  EXPECT_GT(fixings, 20);
}

// Two binaries with reduced costs V and 1000 over a loose row, Lagrangian value 0 and cutoff at
// the gap: the first is fixed when the gap plus its margin lies below the factor times V.
TEST_F(NodeTightening, TheFactorFollowsTheRelativeGap) {
  const struct {
    double gap, v;
    bool nonlinear, fixed;
  } cases[] = {
      {5e-5, 6e-5 / 0.87, false, false},  // factor 0.85 below a relative gap of 1e-4
      {5e-5, 6e-5 / 0.84, false, true},
      {0.5, 0.50001 / 0.89, false, true},  // 0.99 capped by the setting 0.9
      {0.5, 0.50001 / 0.91, false, false},
  };
  for (const auto &c : cases) {
    NodeTightening &f = *this;
    fresh();
    DenseLp lp{{{1, 1}}, "L", {5}, {c.v, 1000}, {0, 0}, {1, 1}, 1, "BB"};
    f.lp = lp;
    f.build(lp, 16);
    f.ctx.settings.redcost_fix_cutoff_tree = 0.9;
    f.ctx.incumbent.incumbent_obj = c.gap;
    f.ctx.outcome.mip_status = 3;
    f.ctx.settings.redcost_fix_cutoff = 0.99;
    f.ctx.relax.obj_norm = 0;
    const std::vector<double> rc = {c.v, 1000};
    int lower = 0, upper = 0, error = 0;
    const int r = bandb_node_reduced_cost_fixing(&f.ctx, 0, rc.data(), -1, &lower, &upper, &error);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(f.model->upper[0] == 0, c.fixed) << c.gap << " " << c.v;
    EXPECT_EQ(r, 1 + c.fixed) << c.gap << " " << c.v;
  }
}

TEST_F(NodeTightening, DualRowFixingKeepsEveryBetterPoint) {
  int converted = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    fresh();
    if (!make(oracle_random_mip(seed, 6, 0, 3))) continue;
    ctx.incumbent.incumbent_obj = best_objective(lp) + 0.5;
    ctx.outcome.mip_status = 3;
    int error = 0;
    const int r = bandb_dual_row_fixing(&ctx, nullptr, &error);
    ASSERT_EQ(error, 0);
    EXPECT_EQ(bandb_dual_row_fixing(&ctx, nullptr, &error), 0) << "the cutoff did not move";
    converted += r;
    for (size_t i = 0; i < lp.rhs.size(); ++i) {
      if (model->con_types[i] != 'E' || lp.types[i] == 'E') continue;
      for (const auto &x : points_below(lp, lp.lower, lp.upper, ctx.incumbent.incumbent_obj)) {
        double act = 0;
        for (size_t j = 0; j < x.size(); ++j) act += lp.a[i][j] * x[j];
        EXPECT_NEAR(act, lp.rhs[i], 1e-9) << "seed " << seed << " row " << i;
      }
    }
  }
  EXPECT_GT(converted, 3);
}

// Binaries b0..b3 with continuous partners y0..y3 in [0, u]: a row y - u b <= 0 (b = 0 holds y
// at 0) or y - l b >= 0 (b = 1 holds y at l or above), a knapsack over the binaries and a
// capacity over the partners; costs that pull the partners against their rows.
DenseLp pair_mip(uint32_t seed) {
  uint32_t r = seed * 2654435761u + 12345u;
  auto next = [&r](int lo, int hi) {
    r = r * 1103515245u + 12345u;
    return lo + static_cast<int>((r >> 16) % static_cast<uint32_t>(hi - lo + 1));
  };
  const int k = 4;
  DenseLp lp;
  lp.costs.assign(2 * k, 0);
  lp.lower.assign(2 * k, 0);
  lp.upper.assign(2 * k, 1);
  lp.var_types = std::string(k, 'B') + std::string(k, 'C');
  std::vector<double> knapsack(2 * k, 0), capacity(2 * k, 0);
  double total = 0;
  for (int q = 0; q < k; ++q) {
    const double u = next(2, 9);
    lp.upper[k + q] = u;
    total += u;
    std::vector<double> row(2 * k, 0);
    row[k + q] = 1;
    if (next(0, 2) > 0) {
      row[q] = -u;
      lp.types += 'L';
      lp.costs[k + q] = -next(1, 5);
    } else {
      row[q] = -next(1, static_cast<int>(u));
      lp.types += 'G';
      lp.costs[k + q] = next(1, 5);
    }
    lp.costs[q] = next(-3, 8);
    lp.a.push_back(row);
    lp.rhs.push_back(0);
    knapsack[q] = next(1, 4);
    capacity[k + q] = 1;
  }
  lp.a.push_back(knapsack);
  lp.types += 'L';
  lp.rhs.push_back(next(3, 8));
  lp.a.push_back(capacity);
  lp.types += 'L';
  lp.rhs.push_back(std::floor(total * next(4, 9) / 10.0));
  return lp;
}

TEST_F(NodeTightening, ThePairRuleKeepsEveryBetterPoint) {
  int fixings[2] = {0, 0}, listed = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    for (int pairs = 0; pairs < 2; ++pairs) {
      for (int depth = 0; depth <= 1; ++depth) {
        NodeTightening &f = *this;
        fresh();
        if (!f.make(pair_mip(seed))) continue;
        listed += pairs * f.ctx.rcdata.rc_pair_count;
        if (!pairs) f.ctx.rcdata.rc_pair_count = 0;
        const double cutoff = f.ctx.relax.snapshot.obj + 0.5 + seed % 3;
        f.ctx.incumbent.incumbent_obj = cutoff;
        f.ctx.outcome.mip_status = 3;
        std::vector<double> lower = f.lp.lower, upper = f.lp.upper;
        const std::string at_root = f.model_state();
        int node = f.root;
        if (depth == 1) {
          const int j = first_binary(f.lp, seed);
          const int v = f.ctx.relax.snapshot.x[j] > 0.5 ? 0 : 1;
          f.branch(j, v);
          node = f.ctx.tree.cur_node;
          lower[j] = upper[j] = v;
        }
        const int r = f.fix(node);
        fixings[pairs] += std::max(r, 0);
        DenseLp better = f.lp;
        better.a.push_back(better.costs);
        better.types += 'L';
        better.rhs.push_back(cutoff);
        std::vector<OracleCut> kept;
        for (size_t j = 0; j < lower.size(); ++j) {
          kept.push_back({{static_cast<int>(j)}, {1}, 'G', f.model->lower[j]});
          kept.push_back({{static_cast<int>(j)}, {1}, 'L', f.model->upper[j]});
        }
        const std::string what = "seed " + std::to_string(seed) + " depth " +
                                 std::to_string(depth) + " pairs " + std::to_string(pairs);
        if (r >= 0)
          for (const OracleVerdict &v : oracle_check_cuts(better, kept, lower, upper)) {
            EXPECT_TRUE(v.error.empty()) << what << ": " << v.error;
            EXPECT_TRUE(v.valid) << what;
          }
        if (depth == 1) {
          ASSERT_EQ(node_switch_path(node, f.root, &f.ctx, nullptr), 0);
          EXPECT_EQ(f.model_state(), at_root) << what;
        }
      }
    }
  }
  EXPECT_GT(listed, 40) << "the variable-bound rows are listed";
  EXPECT_GT(fixings[1], fixings[0]) << "the pairs fix binaries the reduced costs alone do not";
}

TEST_F(NodeTightening, CrossedBoundsAndMissingBits) {
  NodeTightening &f = *this;
  ASSERT_TRUE(f.make(oracle_random_mip(7, 6, 0, 3)));
  int error = 0, full = 0;
  f.ctx.settings.prelevel_tree = 0;
  const std::string before = f.model_state();
  EXPECT_EQ(bandb_node_tightening(&f.ctx, -1, 50, f.root, 1, &error, &full), 0);
  EXPECT_EQ(full, 0);
  EXPECT_EQ(f.model_state(), before);
  f.ctx.ipdata.int_lower[0] = f.ctx.ipdata.int_upper[0] + 1;
  EXPECT_EQ(bandb_node_tightening(&f.ctx, -1, 50, f.root, 1, &error, &full), -1);
  EXPECT_EQ(error, 0);
}

// Rows whose sums went stale are summed again over the node's bounds of the continuous columns:
// a feasible node of a mixed model passes the row test, and a continuous column held where no
// point of its rows lies makes the node infeasible.
TEST_F(NodeTightening, StaleRowsAreSummedOverTheNodesContinuousBounds) {
  int tested = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    fresh();
    if (!make(oracle_random_mip(seed, 4, 3, 3))) continue;
    ++tested;
    for (int i = 0; i < ctx.lpdata.row_count; ++i) bblpdata_mark_stale(&ctx.lpdata, i);
    int error = 0, full = 0;
    EXPECT_GE(bandb_node_tightening(&ctx, -1, 50, root, 1, &error, &full), 0) << seed;
    EXPECT_EQ(error, 0);
  }
  EXPECT_GT(tested, 10);
}

}  // namespace
