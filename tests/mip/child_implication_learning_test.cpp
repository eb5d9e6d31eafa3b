// Implication learning at a binary child: on random MIPs the edges of root children and the rows
// their collected items disaggregate, all applied at once, hold at every feasible point of the
// model (enumeration), and the reduced-cost fixings of a child keep every point of the child at
// least as good as the cutoff; below a branching fixing, or from fixings that do not follow from
// the rows, nothing lasting is learnt; without a cutoff the edges still come; a row gives one
// item however many children find it, and the node is worth solving again only when the items
// cut its point; at most 1000 rows are collected.
#include "mip/branching/child_implication_learning.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "core/sparse_matrix.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/probe_fixture.h"

namespace {

constexpr int kDisaggBit = 0x200;

struct LearningFixture : ProbeFixture {
  std::vector<DisaggCandidate> items = std::vector<DisaggCandidate>(kChildDisaggRows);
  std::vector<int> graph_marks;  // the column marks with the room for a neighbour list
  ChildDisaggregation found;

  void build(const DenseLp &lp) {
    ASSERT_NO_FATAL_FAILURE(ProbeFixture::build(lp));
    graph_marks.assign(3 * mip.cols(), 0);
    ASSERT_EQ(node_size_child_disaggregation(&mip.ctx, &found), 0);
  }

  // The collected items applied to the rows: whether they cut the node's point by much.
  int apply_found() {
    DisaggregationOutcome out;
    const int cut =
        node_apply_child_disaggregation(&ctx(), &found, row_marks.data(), graph_marks.data(), &out);
    EXPECT_EQ(out.error, 0);
    EXPECT_TRUE(found.items.empty());
    return cut;
  }

  // The child learns; its items are applied at once unless `collect_only`.
  ChildLearningOutcome learn(int j, int v, int from_rows, int status = 0, double objective = 1e30,
                             bool collect_only = false) {
    ChildLearningCall call;
    call.column = j, call.value = v;
    call.status = status, call.objective = objective;
    call.graph = &graph;
    call.start_lower = start_lower.data(), call.start_upper = start_upper.data();
    call.fixings_from_rows = from_rows;
    call.row_marks = row_marks.data(), call.col_marks = graph_marks.data();
    call.disagg = &found;
    ChildLearningOutcome out;
    node_learn_implications(&ctx(), call, &out);
    if (!collect_only) apply_found();
    return out;
  }

  // The child of j at v in the working model, its relaxation solved; false when infeasible.
  bool solve_child(int j, int v, int *status, double *objective) {
    const double b = v;
    EXPECT_EQ(ZKmodifyLowerBounds(mip.model, 1, &j, &b), 0);
    EXPECT_EQ(ZKmodifyUpperBounds(mip.model, 1, &j, &b), 0);
    set_int_bounds(j, v, v);
    EXPECT_EQ(ZKoptimize(mip.model, 0, status), 0);
    if (*status != kSolStatusOptimal && *status != kSolStatusBasicOptimal) return false;
    EXPECT_EQ(ZKgetObjective(mip.model, objective), 0);
    return true;
  }

  void release_in_model(int j) {
    const double lo = mip.lp().lower[j], up = mip.lp().upper[j];
    EXPECT_EQ(ZKmodifyLowerBounds(mip.model, 1, &j, &lo), 0);
    EXPECT_EQ(ZKmodifyUpperBounds(mip.model, 1, &j, &up), 0);
  }

  void leave_child(int j) {
    release_in_model(j);
    restore();
  }
};

// Row r of the row data as a cut for the oracle.
OracleCut row_cut(const MipBnbContext &ctx, int r) {
  const SparseMatrix *rows = ctx.lpdata.row_matrix;
  OracleCut cut;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    cut.cols.push_back(lmatrix_plain_index(rows->index[e]));
    cut.coefs.push_back(rows->value[e]);
  }
  const int s = ctx.lpdata.row_sense[r];
  cut.sense = s == kSenseLess ? 'L' : s == kSenseGreater ? 'G' : 'E';
  cut.rhs = ctx.node.row_rhs[r];
  return cut;
}

std::vector<OracleCut> model_rows(const MipBnbContext &ctx) {
  std::vector<OracleCut> cuts;
  for (int r = 0; r < ctx.lpdata.row_count; ++r)
    if (ctx.lpdata.row_sense[r] != kSenseFree) cuts.push_back(row_cut(ctx, r));
  return cuts;
}

std::vector<OracleCut> integer_bound_cuts(const MipBnbContext &ctx, int n) {
  std::vector<OracleCut> cuts;
  for (int j = 0; j < n; ++j) {
    const int q = bnb_int_index(&ctx, j);
    if (q < 0) continue;
    cuts.push_back({{j}, {1}, 'G', double(ctx.ipdata.int_lower[q])});
    cuts.push_back({{j}, {1}, 'L', double(ctx.ipdata.int_upper[q])});
  }
  return cuts;
}

// Every binary's children at the root, each propagated through the rows before it learns; the
// rows change once all children have collected their items, as after a strong-branching walk.
TEST(ChildImplicationLearning, EdgesAndRowsOfRootChildrenHoldEverywhere) {
  int edges = 0, rows_changed = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 5, 0, 4);
    LearningFixture f;
    ASSERT_NO_FATAL_FAILURE(f.build(lp));
    f.ctx().settings.prelevel_tree = kDisaggBit;
    const std::vector<OracleCut> before = model_rows(f.ctx());
    for (int q = 0; q < f.ctx().ipdata.int_col_count; ++q) {
      const int p = f.ctx().ipdata.int_col_list[q];
      if (f.start_lower[q] != 0 || f.start_upper[q] != 1) continue;
      for (int v = 0; v < 2; ++v) {
        if (f.trial(p, v) >= 0) {
          edges += f.learn(p, v, 1, 0, 1e30, true).edges;
        }
        f.restore();
      }
    }
    f.apply_found();
    const std::vector<OracleCut> after = model_rows(f.ctx());
    for (size_t r = 0; r < after.size(); ++r)
      rows_changed += after[r].coefs != before[r].coefs || after[r].rhs != before[r].rhs;
    for (const OracleVerdict &v : oracle_check_cuts(lp, f.edge_cuts(), lp.lower, lp.upper))
      EXPECT_TRUE(v.valid) << "edge, seed " << seed;
    for (const OracleVerdict &v : oracle_check_cuts(lp, after, lp.lower, lp.upper)) {
      EXPECT_TRUE(v.error.empty()) << v.error;
      EXPECT_TRUE(v.valid) << "row, seed " << seed;
    }
  }
  EXPECT_GT(edges, 10);
  EXPECT_GT(rows_changed, 10);
}

// The lower bounds a trigger at 1 gives the integer columns through the rows, as records.
void record_implied_lowers(LearningFixture *f) {
  MipBnbContext &ctx = f->ctx();
  const BbIpData &ip = ctx.ipdata;
  for (int q = 0; q < ip.int_col_count; ++q) {
    const int t = ip.int_col_list[q];
    if (f->start_lower[q] != 0 || f->start_upper[q] != 1) continue;
    if (f->trial(t, 1) >= 0)
      for (int p = 0; p < ip.int_col_count; ++p)
        if (ip.int_col_list[p] != t && ip.int_lower[p] > f->start_lower[p])
          ctx.branch.implied_lower_list.push_back(
              {t, ip.int_col_list[p], -1, -1, double(ip.int_lower[p])});
    f->restore();
  }
}

TEST(ChildImplicationLearning, ReducedCostFixingsKeepThePointsBeatingTheCutoff) {
  int fixed = 0;
  for (uint32_t seed = 1; seed <= 80; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 5, 0, 3);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    if (best >= 1e30) continue;
    LearningFixture f;
    ASSERT_NO_FATAL_FAILURE(f.build(lp));
    MipBnbContext &ctx = f.ctx();
    ASSERT_NO_FATAL_FAILURE(record_implied_lowers(&f));
    ctx.settings.redcost_fix_cutoff = 1;
    ctx.settings.prelevel_tree = kDisaggBit;
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = best + seed % 3;
    DenseLp better = lp;
    better.a.push_back(lp.costs), better.types += 'L';
    better.rhs.push_back(ctx.incumbent.incumbent_obj + 1e-9);
    for (int q = 0; q < ctx.ipdata.int_col_count; ++q) {
      const int p = ctx.ipdata.int_col_list[q];
      if (f.start_lower[q] != 0 || f.start_upper[q] != 1) continue;
      for (int v = 0; v < 2; ++v) {
        int status = 0;
        double z = 0;
        if (f.solve_child(p, v, &status, &z)) {
          // The working model back at the node's bounds of p, so that rows may be disaggregated
          // on p (the child's fixing stays in the integer arrays and its solution is kept).
          f.release_in_model(p);
          fixed += f.learn(p, v, 1, status, z).fixed;
          for (const OracleVerdict &verdict :
               oracle_check_cuts(lp, model_rows(ctx), lp.lower, lp.upper))
            EXPECT_TRUE(verdict.valid) << "row, seed " << seed << " child " << p << " = " << v;
          std::vector<double> box_lower = lp.lower, box_upper = lp.upper;
          box_lower[p] = box_upper[p] = v;
          for (const OracleVerdict &verdict : oracle_check_cuts(
                   better, integer_bound_cuts(ctx, f.mip.cols()), box_lower, box_upper)) {
            EXPECT_TRUE(verdict.error.empty()) << verdict.error;
            EXPECT_TRUE(verdict.valid) << "seed " << seed << " child " << p << " = " << v;
          }
        }
        f.leave_child(p);
      }
    }
  }
  EXPECT_GT(fixed, 20);
}

// x0 = 1 forces x1 = x2 = 0 through the knapsack row: two edges, and both rows are slack at the
// child; below a branching fixing, or when the child's fixings did not come from the rows alone,
// neither edges nor rows are learnt.
DenseLp knapsack_pair() {
  return DenseLp{{{3, 2, 2, 0}, {1, 1, 1, 1}},
                 "LL",
                 {4, 3},
                 {-1, -1, -1, -2},
                 {0, 0, 0, 0},
                 {1, 1, 1, 1},
                 1,
                 "BBBB"};
}

TEST(ChildImplicationLearning, WhatIsLearntWhere) {
  struct Case {
    const char *what;
    int depth, from_rows;
    int edges;
    bool rows_change;
  };
  const std::vector<Case> cases = {
      {"root child", 0, 1, 2, true},
      {"fixings not from the rows", 0, 0, 0, false},
      {"under a branching fixing", 2, 1, 0, false},
  };
  const DenseLp lp = knapsack_pair();
  for (const Case &c : cases) {
    LearningFixture f;
    ASSERT_NO_FATAL_FAILURE(f.build(lp));
    MipBnbContext &ctx = f.ctx();
    ctx.settings.prelevel_tree = kDisaggBit;
    if (c.depth > 0) {
      f.mip.at_node(c.depth, 1);
      f.set_int_bounds(3, 0, 0);
      f.keep_start();
    }
    const std::vector<OracleCut> before = model_rows(ctx);
    ASSERT_GE(f.trial(0, 1), 0);
    const ChildLearningOutcome out = f.learn(0, 1, c.from_rows);
    EXPECT_EQ(out.edges, c.edges) << c.what;
    EXPECT_EQ(out.fixed, 0) << c.what;
    const std::vector<OracleCut> after = model_rows(ctx);
    bool changed = false;
    for (size_t r = 0; r < after.size(); ++r)
      changed = changed || after[r].coefs != before[r].coefs || after[r].rhs != before[r].rhs;
    EXPECT_EQ(changed, c.rows_change) << c.what;
    for (const OracleVerdict &v : oracle_check_cuts(lp, f.edge_cuts(), lp.lower, lp.upper))
      EXPECT_TRUE(v.valid) << c.what;
    for (const OracleVerdict &v : oracle_check_cuts(lp, after, lp.lower, lp.upper))
      EXPECT_TRUE(v.valid) << c.what;
  }
}

// The child's relaxation: with the cutoff -3 its reduced costs fix x3 at 1 (x3 at 1 with cost
// -2 against a gap of 0.5); without a cutoff nothing is fixed, but the edges still come.
TEST(ChildImplicationLearning, ReducedCostsNeedACutoffEdgesDoNot) {
  for (int with_cutoff = 0; with_cutoff < 2; ++with_cutoff) {
    LearningFixture f;
    ASSERT_NO_FATAL_FAILURE(f.build(knapsack_pair()));
    MipBnbContext &ctx = f.ctx();
    ctx.settings.redcost_fix_cutoff = 1;
    ASSERT_GE(f.trial(0, 1), 0);
    if (with_cutoff) ctx.outcome.mip_status = 3, ctx.incumbent.incumbent_obj = -3;
    int status = 0;
    double z = 0;
    ASSERT_TRUE(f.solve_child(0, 1, &status, &z));
    const ChildLearningOutcome out = f.learn(0, 1, 1, status, z);
    EXPECT_EQ(out.edges, 2);
    EXPECT_EQ(out.fixed, with_cutoff);
    EXPECT_EQ(ctx.ipdata.int_lower[ctx.ipdata.int_map[3]], with_cutoff);
  }
}

// A neighbour of the child's literal in the graph gets no second edge.
TEST(ChildImplicationLearning, AKnownNeighbourGetsNoSecondEdge) {
  LearningFixture f;
  ASSERT_NO_FATAL_FAILURE(f.build(knapsack_pair()));
  f.graph = bnbgraph_create(4, 10);
  ASSERT_NE(f.graph, nullptr);
  ASSERT_EQ(bnbgraph_add_edge(f.graph, 0, 1, 0, 0), 1);  // x0 = 1 and x1 = 1 exclude each other
  ASSERT_GE(f.trial(0, 1), 0);
  EXPECT_EQ(f.learn(0, 1, 1).edges, 1);  // only x2
}

// Both rows of knapsack_pair are slack by 1 at x0 = 1: the items raise x0's coefficients by 1,
// which cuts a node point with x0 near 1 by 1/4 + 1/3 of the right-hand sides and one with x0 =
// 0.5 by half of that. A second child that finds the same rows adds nothing.
TEST(ChildImplicationLearning, ARowGivesOneItemAndTheEstimateJudgesTheNodesPoint) {
  const struct {
    double x0;
    int cut;
  } cases[] = {{1, 1}, {0.5, 0}, {0, 0}};
  for (const auto &c : cases) {
    LearningFixture f;
    ASSERT_NO_FATAL_FAILURE(f.build(knapsack_pair()));
    MipBnbContext &ctx = f.ctx();
    ctx.settings.prelevel_tree = kDisaggBit;
    ctx.relax.snapshot.x = {c.x0, 0, 0, 0};
    for (int round = 0; round < 2; ++round) {
      ASSERT_GE(f.trial(0, 1), 0);
      EXPECT_EQ(f.learn(0, 1, 1, 0, 1e30, true).disagg_items, round == 0 ? 2 : 0) << c.x0;
      f.restore();
    }
    EXPECT_NEAR(f.found.estimate, c.x0 * (1.0 / 4 + 1.0 / 3), 1e-12);
    EXPECT_EQ(f.apply_found(), c.cut) << c.x0;
    const std::vector<OracleCut> rows = model_rows(ctx);
    EXPECT_EQ(rows[0].coefs, (std::vector<double>{4, 2, 2})) << c.x0;
    EXPECT_EQ(rows[1].coefs, (std::vector<double>{2, 1, 1, 1})) << c.x0;
  }
}

TEST(ChildImplicationLearning, AtMostAThousandRowsAreCollected) {
  // 1100 rows 2 x0 + x1 >= 1, each slack by 1 at x0 = 1.
  DenseLp lp{{}, "", {}, {0, 0}, {0, 0}, {1, 1}, 1, "BB"};
  for (int i = 0; i < 1100; ++i) lp.a.push_back({2, 1}), lp.types += 'G', lp.rhs.push_back(1);
  LearningFixture f;
  ASSERT_NO_FATAL_FAILURE(f.build(lp));
  f.set_int_bounds(0, 1, 1);
  int count = 0;
  double estimate = 0;
  EXPECT_EQ(node_collect_disagg_rows(&f.ctx(), &count, f.items.data(), 1, 0, &estimate),
            kChildDisaggRows);
  EXPECT_EQ(count, kChildDisaggRows);
  EXPECT_EQ(f.items[999].row, 999);
  EXPECT_EQ(f.items[0].coef_change, -1);
}

}  // namespace
