// Node preprocessing: every bound, every row made an equality and every implied-bound cut holds
// at every integer point of the box it was found in (enumeration), at the root for the whole model
// and below it for the node's subtree, and with recorded reduced costs and a cutoff at every such
// point that beats the cutoff; below the root the changes are change records of the node, so that a
// move back to the root leaves the model's rows and bounds as they were; a general integer's bound
// is pushed on in doubling steps; a set row that must hold with equality becomes one; the time
// limit stops a pass; a set row another active set row contains leaves the model, below the root
// for the subtree, at the root until the end of the solve turns it back.
#include "mip/propagation/node_preprocess.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "mip/nodes/tree_bounds.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/node_propagation_data.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mipdata/row_classes.h"
#include "tests/mip/tree_fixture.h"
#include "tests/mip_aid/validity_oracle.h"
#include "zunka.h"

namespace {

struct NodePreprocess : TreeFixture {
  DenseLp lp;
  int root = -1;

  void make(const DenseLp &dense) {
    lp = dense;
    build(lp, 64);
    classify_rows();
    ctx.settings.feas_tol = 1e-6;
    ctx.settings.inttol = 1e-6;
    ctx.settings.prelevel_tree = 686;
    ctx.work.col_mark.assign(lp.lower.size(), 0);
    ctx.relax.snapshot.x.assign(lp.lower.size(), 0);
    ctx.relax.snapshot.slack.assign(lp.rhs.size(), 0.5);
    root = add_node(-1);
    ctx.tree.root_node = ctx.tree.cur_node = ctx.tree.last_node = root;
  }

  // A child of the root that fixes binary j at v, the model moved there.
  void branch(int j, int v) {
    const BnbChangeRecord change = v == 0 ? int_upper(j, 0, 1) : int_lower(j, 1, 0);
    const int child = add_node(root, change);
    ASSERT_EQ(node_switch_path(root, child, &ctx, nullptr), 0);
    ctx.tree.cur_node = ctx.tree.last_node = child;
  }

  // Every column's bounds and entries and every row's type and right-hand side in the working
  // model, as one string.
  std::string model_state() const {
    std::string s;
    for (size_t j = 0; j < lp.lower.size(); ++j) {
      s += std::to_string(model->lower[j]) + "," + std::to_string(model->upper[j]) + ":";
      std::vector<std::pair<int, double>> entries;
      for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
        if (model->a_values[k] != 0) entries.emplace_back(model->a_rows[k], model->a_values[k]);
      std::sort(entries.begin(), entries.end());
      for (const auto &[i, v] : entries) s += std::to_string(i) + "=" + std::to_string(v) + ",";
      s += ";";
    }
    for (size_t i = 0; i < lp.rhs.size(); ++i)
      s += model->con_types[i] + std::to_string(model->rhs[i]) + ";";
    return s;
  }

  // Reduced costs equal to the objective with dual value 0 (the zero dual is feasible for every
  // model) and an incumbent at `cutoff`: the objective test of a side reads them.
  void price(double cutoff) {
    const size_t n = lp.costs.size();
    BnbReducedCostData &d = ctx.rcdata;
    d.root_rc = lp.costs;
    d.root_dual_value = 0;
    d.rc_data_valid = 1;
    d.root_x.assign(n, 0);
    ctx.settings.redcost_fix_cutoff = 0.99;
    ctx.incumbent.incumbent_obj = lp.sense * cutoff;
    ctx.outcome.mip_status = 3;
  }

  // The bounds of the model and its rows made equalities, as cuts for the oracle.
  std::vector<OracleCut> kept_cuts() const {
    std::vector<OracleCut> cuts;
    const int n = static_cast<int>(lp.lower.size());
    for (int j = 0; j < n; ++j) {
      cuts.push_back({{j}, {1}, 'G', model->lower[j]});
      cuts.push_back({{j}, {1}, 'L', model->upper[j]});
    }
    for (size_t i = 0; i < lp.rhs.size(); ++i) {
      if (model->con_types[i] != 'E' || lp.types[i] == 'E') continue;
      OracleCut cut;
      for (int j = 0; j < n; ++j)
        if (lp.a[i][j] != 0) cut.cols.push_back(j), cut.coefs.push_back(lp.a[i][j]);
      cut.sense = 'E';
      cut.rhs = lp.rhs[i];
      cuts.push_back(cut);
    }
    return cuts;
  }
};

// A point for the snapshot: binaries at 0.3 or 0.7, general integers a quarter past half-way.
std::vector<double> fractional_point(const DenseLp &lp, uint32_t seed) {
  std::vector<double> x(lp.lower.size());
  for (size_t j = 0; j < x.size(); ++j) {
    const double span = lp.upper[j] - lp.lower[j];
    x[j] = span == 1 ? ((seed + j) % 2 ? 0.3 : 0.7) : lp.lower[j] + 0.5 * span + 0.25;
  }
  return x;
}

int first_binary(const DenseLp &lp) {
  for (size_t j = 0; j < lp.lower.size(); ++j)
    if (lp.var_types[j] != 'C' && lp.lower[j] == 0 && lp.upper[j] == 1) return static_cast<int>(j);
  return -1;
}

void expect_valid(const DenseLp &lp, const std::vector<OracleCut> &cuts,
                  const std::vector<double> &lower, const std::vector<double> &upper,
                  const std::string &what) {
  for (const OracleVerdict &v : oracle_check_cuts(lp, cuts, lower, upper)) {
    EXPECT_TRUE(v.error.empty()) << what << ": " << v.error;
    EXPECT_TRUE(v.valid) << what;
  }
}

// A cutoff between the least and the largest objective of the box.
double cutoff_inside(const DenseLp &lp, uint32_t seed) {
  double least = 0, span = 0;
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    least += std::min(lp.costs[j] * lp.lower[j], lp.costs[j] * lp.upper[j]);
    span += std::fabs(lp.costs[j]) * (lp.upper[j] - lp.lower[j]);
  }
  return least + span * (0.1 + 0.1 * (seed % 4));
}

// The model with the row "objective <= cutoff": the points that beat the cutoff.
DenseLp with_objective_row(DenseLp lp, double cutoff) {
  lp.a.push_back(lp.costs);
  lp.types += 'L';
  lp.rhs.push_back(cutoff);
  return lp;
}

TEST_F(NodePreprocess, KeepsEveryPointOfTheBoxAtTheRootAndBelowIt) {
  int changes = 0, infeasible = 0, pool_cuts = 0;
  double width[2] = {0, 0};  // the widths of the boxes the passes left
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    for (int priced = 0; priced < 2; ++priced) {
      for (int depth = 0; depth < 2; ++depth) {
        TearDown();
        SetUp();
        make(oracle_random_mip(seed, 6, seed % 3 == 0 ? 2 : 0, 4));
        ctx.settings.cut_level_top = 0x20;  // the implications' cuts as well
        const double cutoff = cutoff_inside(lp, seed);
        if (priced) price(cutoff);
        const DenseLp kept = priced ? with_objective_row(lp, cutoff) : lp;
        const std::string at_root = model_state();
        ctx.relax.snapshot.x = fractional_point(lp, seed);
        std::vector<double> lower = lp.lower, upper = lp.upper;
        const int b = first_binary(lp);
        if (depth == 1) {
          if (b < 0) continue;
          const int v = static_cast<int>(seed % 2);
          branch(b, v);
          lower[b] = upper[b] = v;
        }
        NodePreprocessOutcome out;
        ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0) << "seed " << seed;
        const std::string what = "seed " + std::to_string(seed) + " depth " +
                                 std::to_string(depth) + " priced " + std::to_string(priced);
        if (out.changes < 0) {
          ++infeasible;
          // No integer point in the box: the cut 0 >= 1 holds at every feasible point.
          expect_valid(kept, {{{0}, {0}, 'G', 1}}, lower, upper, what + " (proved infeasible)");
        } else {
          changes += out.changes;
          for (size_t j = 0; j < lp.lower.size(); ++j)
            width[priced] += model->upper[j] - model->lower[j];
          std::vector<OracleCut> cuts = kept_cuts();
          const std::vector<OracleCut> pool = oracle_pool_cuts(model);
          pool_cuts += static_cast<int>(pool.size());
          cuts.insert(cuts.end(), pool.begin(), pool.end());
          expect_valid(kept, cuts, lower, upper, what);
        }
        if (depth == 1) {
          ASSERT_EQ(node_switch_path(ctx.tree.cur_node, root, &ctx, nullptr), 0);
          EXPECT_EQ(model_state(), at_root) << what << ": the subtree's changes are undone";
        }
      }
    }
  }
  EXPECT_GT(changes, 20);
  EXPECT_GT(infeasible, 0);
  EXPECT_GT(pool_cuts, 0);
  EXPECT_LT(width[1], width[0]) << "the cutoff drops sides";
}

// At the root a feasible trial of a binary teaches the recorded cost of its side: every point
// with the binary on that side that beats the cutoff lies at least that cost above the recorded
// objective (enumeration; the recorded costs start at 0 over the Lagrangian value of the box).
TEST_F(NodePreprocess, TheRootsTrialsTeachTheCostsOfTheirSides) {
  int learnt = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    TearDown();
    SetUp();
    make(oracle_random_mip(seed, 6, seed % 3 == 0 ? 2 : 0, 4));
    ASSERT_EQ(lp.sense, 1);
    const double cutoff = cutoff_inside(lp, seed);
    price(cutoff);
    const size_t n = lp.costs.size();
    BnbReducedCostData &d = ctx.rcdata;
    d.rc_up_cost.assign(n, 0);
    d.rc_down_cost.assign(n, 0);
    d.root_objective = bandb_lagrangian_bound(&ctx, d.root_rc.data(), 0);
    ctx.relax.snapshot.x = fractional_point(lp, seed);
    NodePreprocessOutcome out;
    ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0) << "seed " << seed;
    const DenseLp kept = with_objective_row(lp, cutoff);
    for (size_t j = 0; j < n; ++j) {
      if (lp.var_types[j] == 'C' || lp.lower[j] != 0 || lp.upper[j] != 1) continue;
      for (int v = 0; v < 2; ++v) {
        const double cost = v ? d.rc_up_cost[j] : -d.rc_down_cost[j];
        if (cost == 0) continue;
        ++learnt;
        std::vector<double> lower = lp.lower, upper = lp.upper;
        lower[j] = upper[j] = v;
        OracleCut cut{{}, {}, 'G', d.root_objective + cost};
        for (size_t k = 0; k < n; ++k)
          cut.cols.push_back(static_cast<int>(k)), cut.coefs.push_back(lp.costs[k]);
        expect_valid(kept, {cut}, lower, upper,
                     "seed " + std::to_string(seed) + " x" + std::to_string(j) + " = " +
                         std::to_string(v) + " cost " + std::to_string(cost));
      }
    }
  }
  EXPECT_GT(learnt, 20);
}

// Binaries x0..x2 in a set row and a covering row over the same columns: with every member off
// the covering row fails, so the set row becomes an equality; at the root for the whole solve,
// below the root only in the subtree.
TEST_F(NodePreprocess, ASetRowThatMustHoldWithEqualityBecomesOne) {
  const DenseLp dense{{{1, 1, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}},
                      "LGL",
                      {1, 1, 0},
                      {1, 2, 3, 0},
                      {0, 0, 0, 0},
                      {1, 1, 1, 1},
                      1,
                      "BBBB"};
  for (int depth = 0; depth < 2; ++depth) {
    TearDown();
    SetUp();
    make(dense);
    ctx.relax.snapshot.x = {0.3, 0.3, 0.3, 0};
    const std::string at_root = model_state();
    if (depth == 1) branch(3, 0);
    NodePreprocessOutcome out;
    ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
    EXPECT_EQ(model->con_types[0], 'E') << "depth " << depth;
    EXPECT_GE(out.changes, 1);
    EXPECT_EQ((ctx.lpdata.row_flags[0] & kRowTight) != 0, depth == 0) << "depth " << depth;
    if (depth == 1) {
      ASSERT_EQ(node_switch_path(ctx.tree.cur_node, root, &ctx, nullptr), 0);
      EXPECT_EQ(model_state(), at_root) << "back at the root the row is an inequality again";
    }
  }
}

// x integer in [0, 100] with 2x <= 11 and the point at 20.5: the trial above 20 fails, and the
// upper bound is pushed down in doubling steps (20, 19, 17, 13, 5) to the last whole value.
TEST_F(NodePreprocess, AGeneralIntegersBoundIsPushedOnInDoublingSteps) {
  make({{{2, 1}}, "L", {11}, {-1, 0}, {0, 0}, {100, 1}, 1, "IB"});
  ctx.relax.snapshot.x = {20.5, 0.5};
  NodePreprocessOutcome out;
  ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
  EXPECT_EQ(ctx.ipdata.int_upper[int_pos(0)], 5);
  EXPECT_EQ(model->upper[0], 5);
  EXPECT_EQ(ctx.node.col_upper[0], 5) << "at the root the bound is global";
  EXPECT_GE(out.changes, 5);
}

// The solve counts the bound tightenings of its passes (the cut rounds weigh their fixings
// against them): each step of the doubling push is one; the row made an equation is a change but
// no tightening.
TEST_F(NodePreprocess, TheSolveCountsItsBoundTightenings) {
  make({{{2, 1}}, "L", {11}, {-1, 0}, {0, 0}, {100, 1}, 1, "IB"});
  ctx.relax.snapshot.x = {20.5, 0.5};
  NodePreprocessOutcome out;
  ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
  EXPECT_GE(out.changes, 5);
  EXPECT_EQ(ctx.cuts.tightenings, out.changes);
  TearDown();
  SetUp();
  make({{{1, 1, 1, 0}, {1, 1, 1, 1}, {0, 0, 0, 1}},
        "LGL",
        {1, 1, 0},
        {1, 2, 3, 0},
        {0, 0, 0, 0},
        {1, 1, 1, 1},
        1,
        "BBBB"});
  ctx.relax.snapshot.x = {0.3, 0.3, 0.3, 0};
  ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
  ASSERT_EQ(model->con_types[0], 'E');
  EXPECT_EQ(ctx.cuts.tightenings, out.changes - 1);
}

// x continuous in [0, 10], y binary: x <= 10 y and x + 5 y <= 11. The trial at 1 leaves x <= 6,
// the trial at 0 fixes x at 0, so at the root x <= 6 holds for the whole solve; the point
// (3, 0.3) violates what the trial at 0 implies, x <= 6 y, which becomes a cut with bit 0x20 of
// the root cut level (and holds at every point of the box).
TEST_F(NodePreprocess, BothTrialsBoundAContinuousColumnAndTheirImplicationIsCut) {
  const DenseLp dense{{{1, -10}, {1, 5}}, "LL", {0, 11}, {-1, 0}, {0, 0}, {10, 1}, 1, "CB"};
  for (const int cut_level : {0x20, 0}) {
    TearDown();
    SetUp();
    make(dense);
    ctx.settings.cut_level_top = cut_level;
    ctx.relax.snapshot.x = {3, 0.3};
    NodePreprocessOutcome out;
    ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
    const std::string what = "cut level " + std::to_string(cut_level);
    EXPECT_EQ(model->upper[0], 6) << what;
    EXPECT_EQ(ctx.node.col_upper[0], 6) << what << ": at the root the bound is global";
    const std::vector<OracleCut> cuts = oracle_pool_cuts(model);
    EXPECT_EQ(out.changes, cut_level ? 2 : 1) << what;
    if (!cut_level) {
      EXPECT_TRUE(cuts.empty()) << what;
      continue;
    }
    ASSERT_EQ(cuts.size(), 1u) << what;
    EXPECT_EQ(cuts[0].cols, (std::vector<int>{0, 1})) << what;
    EXPECT_EQ(cuts[0].coefs, (std::vector<double>{1, -6})) << what;
    EXPECT_EQ(cuts[0].sense, 'L') << what;
    EXPECT_EQ(cuts[0].rhs, 0) << what;
    expect_valid(dense, cuts, dense.lower, dense.upper, what);
  }
}

// 2 y <= x <= 100 y with x = c1 + c2 and c1 + c2 <= 8: the trial at 0 forces c1 and c2 to 0 only
// through the equation, and the trial at 1 bounds them only through a row without y, so both
// reach the merge only when the trials tighten the continuous columns over all rows. Both trials
// give c1, c2 <= 8 and x <= 16, which become global, and each implication (x <= 16 y, c <= 8 y)
// is cut at the point.
TEST_F(NodePreprocess, TrialsReachContinuousColumnsThroughRowsWithoutTheBinary) {
  const DenseLp dense{{{1, 0, 0, -100}, {1, 0, 0, -2}, {1, -1, -1, 0}, {0, 1, 1, 0}},
                      "LGEL",
                      {0, 0, 0, 8},
                      {0, -1, -1, 1},
                      {0, 0, 0, 0},
                      {100, 50, 50, 1},
                      1,
                      "CCCB"};
  make(dense);
  ctx.settings.cut_level_top = 0x20;
  ctx.relax.snapshot.x = {8, 4, 4, 0.08};
  NodePreprocessOutcome out;
  ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
  const double capacity[] = {16, 8, 8};
  for (int j = 0; j < 3; ++j) EXPECT_EQ(model->upper[j], capacity[j]) << j;
  const std::vector<OracleCut> cuts = oracle_pool_cuts(model);
  ASSERT_EQ(cuts.size(), 3u);
  for (size_t k = 0; k < cuts.size(); ++k) {
    EXPECT_EQ(cuts[k].cols, (std::vector<int>{static_cast<int>(k), 3})) << k;
    EXPECT_EQ(cuts[k].coefs, (std::vector<double>{1, -capacity[k]})) << k;
    EXPECT_EQ(cuts[k].sense, 'L') << k;
    EXPECT_EQ(cuts[k].rhs, 0) << k;
  }
  expect_valid(dense, cuts, dense.lower, dense.upper, "implications");
  expect_valid(dense, kept_cuts(), dense.lower, dense.upper, "bounds");
}

// Binaries y1, y2 in a set row switch x1 and x2 (x <= 10 y), and c = x1 + x2 (c in [0, 100]).
// The trial y1 = 1 fixes y2 at 0 through the implication walk alone (the rows then find
// nothing new), yet it is a side that moved bounds: its tightening rounds reach x2 = 0 and
// c <= 10, the trial at 0 gives c <= 10 as well, so c <= 10 holds for the whole solve.
TEST_F(NodePreprocess, ATrialWhoseFixingsComeFromTheWalkReachesTheContinuousColumns) {
  const DenseLp dense{{{1, 0, 0, -10, 0}, {0, 1, 0, 0, -10}, {0, 0, 0, 1, 1}, {-1, -1, 1, 0, 0}},
                      "LLLE",
                      {0, 0, 1, 0},
                      {0, 0, -1, 1, 1},
                      {0, 0, 0, 0, 0},
                      {10, 10, 100, 1, 1},
                      1,
                      "CCCBB"};
  make(dense);
  ctx.relax.snapshot.x = {5, 5, 10, 0.5, 0.5};
  NodePreprocessOutcome out;
  ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
  EXPECT_EQ(model->upper[2], 10);
  EXPECT_EQ(ctx.node.col_upper[2], 10);
  expect_valid(dense, kept_cuts(), dense.lower, dense.upper, "bounds");
}

TEST_F(NodePreprocess, WithoutTheProbingBitNothingHappens) {
  make({{{2, 1}}, "L", {11}, {-1, 0}, {0, 0}, {100, 1}, 1, "IB"});
  ctx.relax.snapshot.x = {20.5, 0.5};
  ctx.settings.prelevel_tree = 686 & ~0x4;
  NodePreprocessOutcome out;
  ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
  EXPECT_EQ(out.changes, 0);
  EXPECT_EQ(out.processed, 0);
  EXPECT_EQ(model->upper[0], 100);
}

// A later pass at the same node probes no column again; a pass at another node, or at the same
// node index in a later visit, does.
TEST_F(NodePreprocess, ALaterPassAtTheNodeSkipsWhatWasProbed) {
  make({{{1, 1, 1}}, "L", {2}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"});
  ctx.relax.snapshot.x = {0.5, 0.5, 0.5};
  ctx.relax.snapshot.slack = {0};
  NodePreprocessOutcome first, again;
  ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &first), 0);
  EXPECT_EQ(first.processed, 3);
  ASSERT_EQ(bandb_node_preprocess(&ctx, 1, 0, &again), 0);
  EXPECT_EQ(again.processed, 0);
  const int child = add_node(root);
  ctx.tree.cur_node = ctx.tree.last_node = child;
  ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &again), 0);
  EXPECT_EQ(again.processed, 3);
  ASSERT_EQ(bandb_node_preprocess(&ctx, 1, 0, &again), 0);
  EXPECT_EQ(again.processed, 0);
  ++ctx.stats.branch_count;
  ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &again), 0);
  EXPECT_EQ(again.processed, 3) << "the node index again, but another visit";
}

// A pass whose time has run out stops before its first trial: nothing changes.
TEST_F(NodePreprocess, TheTimeLimitStopsThePass) {
  make({{{2, 1}}, "L", {11}, {-1, 0}, {0, 0}, {100, 1}, 1, "IB"});
  ctx.relax.snapshot.x = {20.5, 0.5};
  ctx.settings.has_time_limit = 1;
  ctx.settings.timlim = 0;
  const std::string before = model_state();
  NodePreprocessOutcome out;
  EXPECT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), ZKERR_TIME_LIMIT);
  EXPECT_EQ(model_state(), before);
  EXPECT_EQ(ctx.ipdata.int_upper[int_pos(0)], 100);
  EXPECT_EQ(ctx.ipdata.int_lower[int_pos(1)], 0);
  EXPECT_EQ(ctx.ipdata.int_upper[int_pos(1)], 1);
}

}  // namespace

// 2500 binaries at one half in one row that binds none of them: nothing is fixed, so the stall
// test ends the probing after 101 candidates; without it (bit 0x400) the budget n / 10 =
// 250 holds, in a sub-MIP 200.
TEST_F(NodePreprocess, TheProbingIsBudgeted) {
  struct Case {
    int lifted, submip, processed;
  };
  const int n = 2500;
  for (const Case &c : {Case{0, 0, 101}, Case{1, 0, 250}, Case{1, 1, 200}}) {
    TearDown();
    SetUp();
    make({{std::vector<double>(n, 1)},
          "L",
          {n / 2 + 0.5},
          std::vector<double>(n, -1),
          std::vector<double>(n, 0),
          std::vector<double>(n, 1),
          1,
          std::string(n, 'B')});
    ctx.relax.snapshot.x.assign(n, 0.5);
    ctx.relax.snapshot.slack = {0};
    if (c.lifted) ctx.settings.prelevel_tree |= 0x400;
    ctx.settings.is_submip = c.submip;
    NodePreprocessOutcome out;
    ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
    EXPECT_EQ(out.processed, c.processed) << c.lifted << " " << c.submip;
    EXPECT_EQ(out.changes, 0);
  }
}

// Random set rows (L rows of +1 and G rows of -1 over binaries, every other one a part of an
// earlier row) and a covering row over eight binaries.
DenseLp random_set_rows(uint32_t seed) {
  const int n = 8;
  uint32_t state = seed * 2654435761u + 12345u;
  auto next = [&state](int k) {
    state = state * 1103515245u + 12345u;
    return static_cast<int>((state >> 16) % static_cast<uint32_t>(k));
  };
  DenseLp lp{
      {}, "", {}, {}, std::vector<double>(n, 0), std::vector<double>(n, 1), 1, std::string(n, 'B')};
  for (int j = 0; j < n; ++j) lp.costs.push_back(next(7) - 3);
  const int sets = 4 + next(3);
  for (int r = 0; r < sets; ++r) {
    std::vector<double> row(n, 0);
    const bool part = r > 0 && next(2) == 0;
    const std::vector<double> &from =
        lp.a.empty() ? row : lp.a[next(static_cast<int>(lp.a.size()))];
    for (int j = 0; j < n; ++j)
      if (part ? from[j] != 0 && next(4) != 0 : next(3) == 0) row[j] = 1;
    const bool reversed = next(2) == 0;
    for (double &v : row) v = reversed ? -v : v;
    lp.a.push_back(row);
    lp.types += reversed ? 'G' : 'L';
    lp.rhs.push_back(reversed ? -1 : 1);
  }
  std::vector<double> cover(n);
  for (double &v : cover) v = next(4);
  lp.a.push_back(cover);
  lp.types += 'G';
  lp.rhs.push_back(2 + next(3));
  return lp;
}

// Whether binary point `bits` satisfies the rows of `lp` with the given row types (N: no row).
bool satisfies(const DenseLp &lp, const char *types, unsigned bits) {
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double activity = 0;
    for (size_t j = 0; j < lp.a[i].size(); ++j) activity += lp.a[i][j] * ((bits >> j) & 1);
    const char t = types[i];
    if ((t == 'L' || t == 'E') && activity > lp.rhs[i] + 1e-9) return false;
    if ((t == 'G' || t == 'E') && activity < lp.rhs[i] - 1e-9) return false;
  }
  return true;
}

// A set row that another active set row contains leaves the model (type N), below the root for
// the subtree, at the root for the rest of the solve: inside the node's box the rows left in the
// model, with the bounds the pass kept, admit exactly the points the whole model admits
// (enumeration); back at the root, or at the end of the solve, the rows have their types again.
TEST_F(NodePreprocess, ContainedSetRowsLeaveTheModelForTheSubtreeOrTheSolve) {
  int dropped[2] = {0, 0};
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    for (int depth = 0; depth < 2; ++depth) {
      TearDown();
      SetUp();
      make(random_set_rows(seed));
      const std::string at_root = model_state();
      ctx.relax.snapshot.x = fractional_point(lp, seed);
      const int b = static_cast<int>(seed % 8), v = static_cast<int>(seed / 8 % 2);
      if (depth == 1) branch(b, v);
      NodePreprocessOutcome out;
      ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0) << "seed " << seed;
      const std::string what = "seed " + std::to_string(seed) + " depth " + std::to_string(depth);
      const int n = static_cast<int>(lp.lower.size());
      for (unsigned bits = 0; bits < (1u << n); ++bits) {
        if (depth == 1 && static_cast<int>((bits >> b) & 1) != v) continue;
        bool in_box = true;
        for (int j = 0; j < n; ++j)
          in_box = in_box && ((bits >> j) & 1) >= model->lower[j] &&
                   ((bits >> j) & 1) <= model->upper[j];
        const bool whole = satisfies(lp, lp.types.c_str(), bits);
        if (!in_box) {
          EXPECT_FALSE(whole) << what << ": a kept bound cuts off point " << bits;
          continue;
        }
        EXPECT_EQ(satisfies(lp, model->con_types, bits), whole) << what << " point " << bits;
      }
      for (size_t i = 0; i < lp.rhs.size(); ++i) dropped[depth] += model->con_types[i] == 'N';
      if (depth == 1) {
        ASSERT_EQ(node_switch_path(ctx.tree.cur_node, root, &ctx, nullptr), 0);
        EXPECT_EQ(model_state(), at_root) << what << ": the subtree's rows come back";
      } else {
        int changed = 0;
        ASSERT_EQ(bandb_rows_from_equality(&ctx, &changed), 0);
        EXPECT_EQ(std::string(model->con_types, lp.rhs.size()), lp.types)
            << what << ": the end of the solve gives the rows their types back";
      }
    }
  }
  EXPECT_GT(dropped[0], 20);
  EXPECT_GT(dropped[1], 20);
}

// Set rows over binaries x0..x3 with x3 fixed at the node. A row lying in another leaves, at the
// root too (there until the end of the solve turns it back); a row with a member fixed on holds
// more than the row it lies in and stays.
TEST_F(NodePreprocess, ASetRowInsideAnotherLeavesTheModel) {
  struct Case {
    std::vector<std::vector<double>> rows;
    int fixed_value;
    std::vector<double> point;
    std::string at_root, at_node;  // the row types the pass leaves
  };
  const Case cases[] = {
      {{{1, 1, 1, 0}, {1, 1, 1, 1}}, 0, {0.3, 0.3, 0.3, 0}, "NL", "NL"},
      {{{-1, -1, -1, 0}, {-1, -1, -1, -1}}, 0, {0.3, 0.3, 0.3, 0}, "NG", "NG"},
      {{{1, 1, 1, 0}, {1, 0, 0, 1}, {0, 1, 1, 0}}, 1, {0, 0.5, 0.5, 1}, "LLN", "LLN"},
  };
  for (const Case &c : cases) {
    for (int depth = 0; depth < 2; ++depth) {
      TearDown();
      SetUp();
      const size_t m = c.rows.size();
      const bool reversed = c.rows[0][0] < 0;
      const std::string types(m, reversed ? 'G' : 'L');
      make(DenseLp{c.rows,
                   types,
                   std::vector<double>(m, reversed ? -1 : 1),
                   {-1, -1, -1, -1},
                   {0, 0, 0, 0},
                   {1, 1, 1, 1},
                   1,
                   "BBBB"});
      ctx.relax.snapshot.x = c.point;
      if (depth == 1) branch(3, c.fixed_value);
      NodePreprocessOutcome out;
      ASSERT_EQ(bandb_node_preprocess(&ctx, 0, 1, &out), 0);
      const std::string found(model->con_types, m);
      EXPECT_EQ(found, depth == 1 ? c.at_node : c.at_root) << c.at_node << " depth " << depth;
      if (depth == 0) {
        int changed = 0;
        ASSERT_EQ(bandb_rows_from_equality(&ctx, &changed), 0);
        EXPECT_EQ(std::string(model->con_types, m), types) << c.at_root << " turned back";
      }
    }
  }
}
