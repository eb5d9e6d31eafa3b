// Strong branching: the verdict of a child for every way its relaxation can end (an
// iteration-limited child is a bound or a dropped child, never an infeasible one); the working
// model's bounds, the integer arrays, the activity sums and the loaded basis are those of the node
// again after a walk; a child pruned at the root fixes its column for the whole solve; and whole
// solves of random small MIPs with strong branching reach the optimum that enumeration finds.
#include "mip/branching/strong_branching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <new>
#include <random>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "dispatch/basis_install.h"
#include "mip/analysis/objective_step.h"
#include "mip/branching/branch_decision.h"
#include "mip/branching/pseudo_costs.h"
#include "mip/context/bnb_context.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/search_stop.h"
#include "mip/entry/mip_view_services.h"
#include "mip/entry/submip_solve.h"
#include "mip/propagation/bound_change_nodes.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/node_select.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/tree_setup.h"
#include "mipdata/bb_records.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/mip/search_at_root.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// The walk as the search calls it, at its view of the branching.
int strong_branching_at(MipBnbContext *ctx, SbCall *call) {
  return node_strong_branching(mip_view_at(ctx, MipCallPlace::kBranching, nullptr, 0), call);
}

TEST(StrongChildVerdict, EveryStatusOfAStoppedChild) {
  SearchContext ctx;
  ctx.settings.relopttol = 1e-6;
  struct Case {
    int status;
    double dual_infeas;
    int allowance;
    int before_limit;
    int verdict, err, cut_off;
    double child_obj;  // expected when the verdict is a bound
  };
  const Case cases[] = {
      {kRelaxInfeasible, 0, -1, 1, kChildPruned, 0, 0, 0},
      {kRelaxCutOff, 0, -1, 1, kChildPruned, 0, 1, 0},
      {kRelaxUnbounded, 0, -1, 1, kChildUnreliable, 0, 0, 0},
      {kRelaxFailed, 0, -1, 1, kChildUnreliable, 0, 0, 0},
      {2001, 0, -1, 1, kChildStop, 2001, 0, 0},
      // A dual-feasible stop bounds the child, with or without an allowance.
      {2016, 1e-9, 200, 1, kChildBound, 0, 0, 7.5},
      {2016, 1e-9, -1, 1, kChildBound, 0, 0, 7.5},
      // Otherwise the allowance's stop drops the child; without one it is the solve's limit.
      {2016, 1e-3, 200, 1, kChildBudget, 0, 0, 0},
      {2016, 1e-3, -1, 1, kChildFractional, 2016, 0, 0},
      {2016, 1e-6, 200, 1, kChildBudget, 0, 0, 0},
      {2017, 0, -1, 1, kChildBudget, 0, 0, 0},
      {2017, 0, -1, 0, kChildStop, 0, 0, 0},
      {2023, 0, -1, 1, kChildFractional, 2023, 0, 0},
      {60, 0, -1, 1, kChildFractional, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SbChildCall call;
    call.iter_allowance = c.allowance;
    call.child_obj = -1;
    const int v =
        node_sb_stopped_verdict(&ctx, c.status, c.dual_infeas, 7.5, c.before_limit, &call);
    const std::string what = "status " + std::to_string(c.status) + " dinf " +
                             std::to_string(c.dual_infeas) + " L " + std::to_string(c.allowance);
    EXPECT_EQ(v, c.verdict) << what;
    if (c.status == 2016) {
      EXPECT_NE(v, kChildPruned) << what;
    }
    EXPECT_EQ(call.err, c.err) << what;
    EXPECT_EQ(call.cut_off, c.cut_off) << what;
    if (v == kChildBound) {
      EXPECT_EQ(call.child_obj, c.child_obj) << what;
    }
  }
  // A dual bound that is not finite never becomes a child's bound.
  SbChildCall call;
  call.iter_allowance = 200;
  EXPECT_EQ(node_sb_stopped_verdict(&ctx, 2016, 1e-9, -1e30, 1, &call), kChildBudget);
}

// A solve set up to its root node, its relaxation solved, as the branching decision sees it.
struct StrongBranchingRoot : ModelFixture {
  SearchContext ctx;
  DenseLp lp;
  void start(const DenseLp &model_lp) {
    lp = model_lp;
    load_dense_lp(model, lp);
    ASSERT_NO_FATAL_FAILURE(search_setup(ctx, model));
    // The walk alone: no rounding of the children's points, whose incumbents would prune them.
    ctx.settings.relaxation_rounding = 0;
    ASSERT_EQ(bandb_refresh_row_data(&ctx), 0);
    ASSERT_NO_FATAL_FAILURE(search_start_at_root(ctx));
    ASSERT_EQ(bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, 1, nullptr), 0);
  }
  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  // The candidates: every integer column fractional in the snapshot.
  void candidates(std::vector<int> *cols, std::vector<double> *fracs, std::vector<int> *floors) {
    const BbIpData &ip = ctx.ipdata;
    for (int p = 0; p < ip.int_col_count; ++p) {
      const int j = ip.int_col_list[p];
      const double x = ctx.relax.snapshot.x[j];
      const double t = std::trunc(x);
      if (std::fabs(x - std::round(x)) <= 1e-6) continue;
      cols->push_back(j);
      floors->push_back(static_cast<int>(t));
      fracs->push_back(x - t);
    }
  }
  // A child of the root under a bound the root's relaxation already holds (so the node keeps the
  // root's point), its fractional candidates and the integer index of the first.
  struct NodeCandidates {
    int node = -1, k = -1;
    std::vector<int> cols, floors;
    std::vector<double> fracs;
  };
  void open_node_with_candidates(NodeCandidates *out) {
    ASSERT_EQ(
        node_new_bound_change(&ctx, ctx.tree.root_node, 1, 0, 5, &out->node, 1, 1, 1, 0, -1e30), 0);
    candidates(&out->cols, &out->fracs, &out->floors);
    ASSERT_GE(out->cols.size(), 2u);
    out->k = bnb_int_index(&ctx, out->cols[0]);
    ASSERT_GE(out->k, 0);
  }
  // The bounds of the model and the integer arrays, and the activity sums: what a child
  // evaluation must leave as it found it.
  size_t bounds_hash() {
    size_t h = 0;
    const auto mix = [&h](double v) { h = h * 1000003u ^ std::hash<double>{}(v); };
    for (int j = 0; j < model->num_cols; ++j) mix(model->lower[j]), mix(model->upper[j]);
    for (int v : ctx.ipdata.int_lower) mix(v);
    for (int v : ctx.ipdata.int_upper) mix(v);
    const BbLpData &d = ctx.lpdata;
    for (int i = 0; i < d.row_count; ++i)
      mix(d.min_finite[i]), mix(d.max_finite[i]), mix(d.min_residual[i]), mix(d.max_residual[i]);
    return h;
  }
  // Everything the walk must leave as it found it: the bounds, the sums and the basis.
  size_t state_hash() {
    size_t h = bounds_hash();
    const auto mix = [&h](double v) { h = h * 1000003u ^ std::hash<double>{}(v); };
    std::vector<int> cs(model->num_cols), rs(basis_row_count(model));
    EXPECT_EQ(query_basis(model, cs.data(), rs.data()), 0);
    for (int i = 0; i < model->num_rows; ++i) mix(rs[i] >= 0 ? 0 : rs[i]);
    for (int v : cs) mix(v >= 0 ? 0 : v);
    return h;
  }
};

// One strong-branching walk over copies of the candidates (the walk reorders them), with the log
// of the children it solved.
struct CandidateWalk {
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  std::vector<SbLogEntry> log;
  SbCall call;
  CandidateWalk(const std::vector<int> &c, const std::vector<double> &fr, const std::vector<int> &f,
                int budget, int mode)
      : cols(c), floors(f), fracs(fr) {
    call.count = static_cast<int>(cols.size());
    call.cand_col = cols.data();
    call.cand_frac = fracs.data();
    call.cand_int = floors.data();
    call.budget = budget;
    call.mode = mode;
    call.frac_base = call.count;
    call.log = &log;
  }
  CandidateWalk(const CandidateWalk &) = delete;
  CandidateWalk &operator=(const CandidateWalk &) = delete;
  bool solved(int column) const {
    for (const SbLogEntry &e : log)
      if (e.column == column) return true;
    return false;
  }
};

// A knapsack-like model whose root has fractional candidates and no child that is infeasible
// (every column alone fits at its upper bound): max 5a + 4b + 3c + 6d + 2e over
// 2a + 3b + 2c + 4d + 3e <= 30.5, 3a + b + 4c + 2d + e <= 27.5, integers in [0, 5].
DenseLp knapsack_pair() {
  return DenseLp{{{2, 3, 2, 4, 3}, {3, 1, 4, 2, 1}},
                 "LL",
                 {30.5, 27.5},
                 {5, 4, 3, 6, 2},
                 {0, 0, 0, 0, 0},
                 {5, 5, 5, 5, 5},
                 -1,
                 "IIIII"};
}

TEST_F(StrongBranchingRoot, TheWalkLeavesTheModelBoundsSumsAndBasisOfTheNode) {
  ASSERT_NO_FATAL_FAILURE(start(knapsack_pair()));
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  candidates(&cols, &fracs, &floors);
  ASSERT_GE(cols.size(), 2u);
  const size_t before = state_hash();
  for (int hot : {0, 1})
    for (int budget : {50, 1}) {
      ctx.settings.sb_hot_start = hot;
      SbCall call;
      call.count = static_cast<int>(cols.size());
      std::vector<int> c = cols, f = floors;
      std::vector<double> fr = fracs;
      call.cand_col = c.data();
      call.cand_frac = fr.data();
      call.cand_int = f.data();
      call.budget = budget;
      call.mode = 1;
      call.frac_base = call.count;
      const BnbSearchStats counted = ctx.stats;
      const int pos = strong_branching_at(&ctx, &call);
      EXPECT_EQ(call.err, 0);
      EXPECT_GE(call.evaluated, 1);
      // The search counts the children the walk evaluated and their iterations.
      const long children = ctx.stats.sb_children - counted.sb_children;
      EXPECT_GE(children, call.evaluated);
      EXPECT_LE(children, 2 * call.evaluated);
      EXPECT_EQ(ctx.stats.sb_child_iters - counted.sb_child_iters, call.child_iterations);
      EXPECT_GE(ctx.stats.sb_child_seconds, counted.sb_child_seconds);
      EXPECT_EQ(call.status, 0);
      EXPECT_EQ(call.count, static_cast<int>(cols.size())) << "no child may prune here";
      EXPECT_GE(pos, 0);
      EXPECT_EQ(state_hash(), before) << "budget " << budget << " hot start " << hot;
    }
}

// Two groups of 0-1 columns in which every pair conflicts (at most one per group), four columns
// and three, maximising 3, 2, 2, 2 and 1, 1, 1: the root point is 0.5 everywhere and so is each
// child's in the other group, so no child is integral. A root child at 1 forces the rest of its
// group to 0, which leaves the group's rows without its column slack by 1: the column joins
// them, each cutting the root point by 0.5. The walk changes the rows once its solves are over
// and asks for the root to be solved again instead of choosing; every integer point of the model
// still satisfies every row.
TEST_F(StrongBranchingRoot, RowsTheRootChildrenDisaggregateHaveTheRootSolvedAgain) {
  const int n = 7;
  DenseLp lp;
  lp.costs = {3, 2, 2, 2, 1, 1, 1};
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.sense = -1;
  lp.var_types = std::string(n, 'B');
  for (const auto &group : {std::vector<int>{0, 1, 2, 3}, std::vector<int>{4, 5, 6}})
    for (size_t a = 0; a < group.size(); ++a)
      for (size_t b = a + 1; b < group.size(); ++b) {
        std::vector<double> row(n, 0);
        row[group[a]] = row[group[b]] = 1;
        lp.a.push_back(row), lp.types += 'L', lp.rhs.push_back(1);
      }
  ASSERT_NO_FATAL_FAILURE(start(lp));
  ctx.settings.prelevel_tree |= ZK_MIP_TREE_DISAGGREGATION;
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  candidates(&cols, &fracs, &floors);
  ASSERT_EQ(cols.size(), 7u);
  CandidateWalk walk(cols, fracs, floors, 50, 1);
  EXPECT_EQ(strong_branching_at(&ctx, &walk.call), -1);
  EXPECT_EQ(walk.call.err, 0);
  EXPECT_EQ(walk.call.status, 1);
  EXPECT_GE(ctx.stats.sb_disagg_coefs, 2);
  const SparseMatrix *rows = ctx.lpdata.row_matrix;
  int longer = 0;
  std::vector<OracleCut> now;
  for (int r = 0; r < ctx.lpdata.row_count; ++r) {
    const int sense = ctx.lpdata.row_sense[r];
    if (sense == kSenseFree) continue;
    longer += rows->start[r + 1] - rows->start[r] > 2;
    OracleCut cut;
    for (int e = rows->start[r]; e < rows->start[r + 1]; ++e)
      cut.cols.push_back(lmatrix_plain_index(rows->index[e])), cut.coefs.push_back(rows->value[e]);
    cut.sense = sense == kSenseLess ? 'L' : sense == kSenseGreater ? 'G' : 'E';
    cut.rhs = ctx.node.row_rhs[r];
    now.push_back(cut);
  }
  EXPECT_GE(longer, 1) << "no row took a column in";
  for (const OracleVerdict &v : oracle_check_cuts(lp, now, lp.lower, lp.upper)) {
    EXPECT_TRUE(v.error.empty()) << v.error;
    EXPECT_TRUE(v.valid);
  }
}

// A candidate whose pseudo-costs are trusted in both directions is judged by them instead of by
// its children: with estimates far above any child's degradation it is the choice, without
// children to hand on; with estimates of nothing a solved candidate beats it. Observed too rarely,
// it is solved however large its pseudo-costs.
TEST_F(StrongBranchingRoot, TrustedPseudoCostsStandInForTheChildren) {
  ASSERT_NO_FATAL_FAILURE(start(knapsack_pair()));
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  candidates(&cols, &fracs, &floors);
  ASSERT_GE(cols.size(), 2u);
  const int j = cols[0], k = bnb_int_index(&ctx, j);
  ASSERT_GE(k, 0);
  struct Case {
    int observations;
    float pscost;
    bool solved;
    int chosen;  // 1 chosen, 0 not, -1 either
  };
  const Case cases[] = {{20, 1e6f, false, 1}, {20, 0, false, 0}, {2, 1e6f, true, -1}};
  for (const Case &c : cases) {
    const std::string what = "observations " + std::to_string(c.observations) + " pseudo-cost " +
                             std::to_string(c.pscost);
    ctx.ipdata.int_stat_flags[k] |= kIntUpObserved | kIntDownObserved;
    bnb_sb_count_up(&ctx, k) = bnb_sb_count_down(&ctx, k) = c.observations;
    bnb_pscost_up(&ctx, k) = bnb_pscost_down(&ctx, k) = c.pscost;
    CandidateWalk walk(cols, fracs, floors, 50, 1);
    const SbCall &call = walk.call;
    const int pos = strong_branching_at(&ctx, &walk.call);
    ASSERT_EQ(call.err, 0) << what;
    ASSERT_EQ(call.status, 0) << what;
    ASSERT_GE(pos, 0) << what;
    EXPECT_EQ(walk.solved(j), c.solved) << what;
    EXPECT_GE(call.evaluated, c.solved ? 1 : 0) << what;
    if (c.chosen >= 0) {
      EXPECT_EQ(walk.cols[pos] == j, c.chosen == 1) << what;
    }
    if (walk.cols[pos] == j && !c.solved) {
      EXPECT_EQ(call.outcome.down_done, 0) << what;
      EXPECT_EQ(call.outcome.up_done, 0) << what;
    }
  }
}

// The decision switches strong branching off below depth 3 while the last walk's children were
// dear, halving the average each time. A walk that solved no child (every candidate trusted) leaves
// no such average behind, so the nodes after it branch strongly again; a walk that solved children
// averages their iterations over two children of every position it went through.
TEST_F(StrongBranchingRoot, AWalkThatSolvesNoChildLeavesNoDearAverage) {
  ASSERT_NO_FATAL_FAILURE(start(knapsack_pair()));
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  candidates(&cols, &fracs, &floors);
  ASSERT_GE(cols.size(), 2u);
  for (const bool trusted : {true, false}) {
    const std::string what = trusted ? "every candidate trusted" : "candidates solved";
    for (int j : cols) {
      const int k = bnb_int_index(&ctx, j);
      ASSERT_GE(k, 0);
      ctx.ipdata.int_stat_flags[k] |= kIntUpObserved | kIntDownObserved;
      bnb_sb_count_up(&ctx, k) = bnb_sb_count_down(&ctx, k) = trusted ? 20 : 0;
      bnb_pscost_up(&ctx, k) = bnb_pscost_down(&ctx, k) = 1;
    }
    // A dear walk before this one: its average keeps strong branching off at depth 5.
    ctx.branch.sb_avg_iters = 100000;
    const double before = ctx.stats.sim_iters;
    CandidateWalk walk(cols, fracs, floors, 50, 1);
    strong_branching_at(&ctx, &walk.call);
    ASSERT_EQ(walk.call.err, 0) << what;
    const double spent = ctx.stats.sim_iters - before;
    if (trusted) {
      EXPECT_EQ(walk.call.evaluated, 0) << what;
      EXPECT_EQ(ctx.branch.sb_avg_iters, 0) << what;
      EXPECT_EQ(node_strong_branching_level(&ctx, 5), 1) << what;
    } else {
      ASSERT_GE(walk.call.evaluated, 1) << what;
      EXPECT_GE(ctx.branch.sb_avg_iters, 0) << what;
      EXPECT_LE(ctx.branch.sb_avg_iters, spent / (2.0 * walk.call.evaluated)) << what;
    }
  }
}

// Below the root the pseudo-cost mode solves a candidate observed twice each way while its
// children stay within their quota, and trusts its pseudo-costs instead once they passed it.
TEST_F(StrongBranchingRoot, PastTheQuotaACandidateObservedEachWayIsNotSolvedAgain) {
  ASSERT_NO_FATAL_FAILURE(start(knapsack_pair()));
  NodeCandidates at;
  ASSERT_NO_FATAL_FAILURE(open_node_with_candidates(&at));
  const int j = at.cols[0], k = at.k;
  for (const bool past : {false, true}) {
    ctx.ipdata.int_stat_flags[k] |= kIntUpObserved | kIntDownObserved;
    bnb_sb_count_up(&ctx, k) = bnb_sb_count_down(&ctx, k) = 2;
    ctx.stats.sb_tree_child_iters = past ? 1e9 : 0;
    CandidateWalk walk(at.cols, at.fracs, at.floors, 4, 2);
    walk.call.node = at.node;
    strong_branching_at(&ctx, &walk.call);
    ASSERT_EQ(walk.call.err, 0) << "past " << past;
    EXPECT_EQ(walk.solved(j), !past) << "past " << past;
  }
}

// A sub-MIP that lowers its effort trusts a candidate's pseudo-costs after four observations each
// way: the walk reads the lowered trust, so a candidate observed five times each way is solved
// in the main search and not in such a sub-MIP, and one observed four times is solved in both.
TEST_F(StrongBranchingRoot, ALoweredSubMipTrustsPseudoCostsSooner) {
  ASSERT_NO_FATAL_FAILURE(start(knapsack_pair()));
  NodeCandidates at;
  ASSERT_NO_FATAL_FAILURE(open_node_with_candidates(&at));
  const int j = at.cols[0], k = at.k;
  BnbSettings lowered = ctx.settings;
  bnbsolve_submip_lower_effort(&lowered, 1, false);
  const int main_trust = ctx.settings.seven_const;
  const struct {
    int observations;
    bool sub_mip, solved;
  } cases[] = {{5, false, true}, {5, true, false}, {4, true, true}};
  for (const auto &c : cases) {
    const std::string what = std::to_string(c.observations) + (c.sub_mip ? " sub-MIP" : " main");
    ctx.settings.seven_const = c.sub_mip ? lowered.seven_const : main_trust;
    ctx.ipdata.int_stat_flags[k] |= kIntUpObserved | kIntDownObserved;
    bnb_sb_count_up(&ctx, k) = bnb_sb_count_down(&ctx, k) = c.observations;
    CandidateWalk walk(at.cols, at.fracs, at.floors, 4, 2);
    walk.call.node = at.node;
    strong_branching_at(&ctx, &walk.call);
    ASSERT_EQ(walk.call.err, 0) << what;
    EXPECT_EQ(walk.solved(j), c.solved) << what;
  }
  ctx.settings.seven_const = main_trust;
}

// The quota of the strong-branching children below the root: half of the tree nodes' re-solves plus
// the root's (at least 50000). Up to half of it a candidate needs the full reliability; from there
// the need falls with the share, to one observation each way at the quota.
TEST(StrongBranchingQuota, TheReliabilityFallsAsTheTreeChildrenNearTheirQuota) {
  struct Case {
    double child_iters, node_iters;
    int root_iters;
    double share;
    int reliability;
  };
  const Case cases[] = {
      {0, 0, 0, 0, 7},
      {25000, 0, 0, 0.5, 7},        // the least free iterations alone
      {25000, 100000, 0, 0.25, 7},  // quota 100000
      {75000, 100000, 0, 0.75, 4},  // 2 x 0.25 x 7 = 3.5, rounded up
      {90000, 100000, 0, 0.9, 1},
      {100000, 100000, 0, 1, 0},  // at the quota
      {300000, 100000, 0, 3, 0},
      {150000, 100000, 250000, 0.5, 7},  // a large root widens the quota
  };
  for (const Case &c : cases) {
    SearchContext ctx;
    ctx.stats.sb_tree_child_iters = c.child_iters;
    ctx.stats.node_solve_iters = c.node_iters;
    ctx.relax.root_simplex_iterations = c.root_iters;
    const std::string what = "children " + std::to_string(c.child_iters) + " nodes " +
                             std::to_string(c.node_iters) + " root " + std::to_string(c.root_iters);
    EXPECT_DOUBLE_EQ(node_sb_quota_share(&ctx), c.share) << what;
    EXPECT_EQ(node_sb_reliability(&ctx), c.reliability) << what;
  }
}

// One child of the root's first candidate, judged as below the root (with a time budget of its
// own).
SbChildCall child_call(SbChildScratch *scratch, int col, int value, int side, int allowance) {
  SbChildCall call;
  call.col = col;
  call.value = value;
  call.side = side;
  call.iter_allowance = allowance;
  call.propagate = 1;
  call.scratch = scratch;
  return call;
}

TEST_F(StrongBranchingRoot, AChildOfARootSolvedWithinTheClocksResolutionStillGetsTime) {
  ASSERT_NO_FATAL_FAILURE(start(knapsack_pair()));
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  candidates(&cols, &fracs, &floors);
  ASSERT_FALSE(cols.empty());
  ctx.relax.root_relax_time = PackedTimeStamp{};
  ctx.settings.timlim = -1;
  SbChildScratch scratch;
  ASSERT_EQ(node_sb_size_scratch(&ctx, &scratch), 0);
  SbChildCall call = child_call(&scratch, cols[0], floors[0], 1, -1);
  const int v = node_eval_sb_child(&ctx, &call);
  EXPECT_EQ(call.solved, 1);
  EXPECT_NE(v, kChildBudget);
  EXPECT_TRUE(v == kChildFractional || v == kChildIntegral) << v;
  EXPECT_EQ(call.err, 0);
}

// A tentative child's time: twice the longest relaxation solve (0.1 s here), widened when the
// pool holds more cuts than the model has rows. The widening scales the budget alone: a child
// late in a long solve gets no more time than an early one gets by the same rule.
TEST_F(StrongBranchingRoot, AChildsBudgetWidensWithThePoolNotWithTheTimeRun) {
  ASSERT_NO_FATAL_FAILURE(start(knapsack_pair()));
  ASSERT_EQ(ctx.lpdata.row_count, 2);
  ctx.settings.timlim = -1;
  ctx.relax.root_relax_time = tstamp_from_ticks(50);
  int pooled = -1;
  cutpool_get_status(model, &pooled, nullptr);
  ASSERT_EQ(pooled, 0);
  struct Case {
    int cuts;       // in the pool, beside the model's two rows
    int elapsed;    // seconds the solve has run
    double budget;  // the child's seconds from now
  };
  const Case cases[] = {
      {0, 0, 0.1},
      {0, 1000, 0.1},
      // Three cuts over two rows: four times the budget early, twice past 10 s into the solve.
      {3, 0, 0.4},
      {3, 1000, 0.2},
  };
  for (const Case &c : cases) {
    for (; pooled < c.cuts; ++pooled) {
      const int8_t inactive = 0;
      const char sense = 'L';
      const int begin[] = {0, 1}, columns[] = {pooled};
      const double coefs[] = {1}, rhs = 5;
      ASSERT_EQ(cutpool_add_cuts(model, 1, &inactive, &sense, begin, coefs, columns, &rhs, 0), 0);
    }
    ctx.stats.start_time = tstamp_now();
    ctx.stats.start_time.seconds -= c.elapsed;
    const double now = bandb_time_budget(&ctx, -1, 0);
    const double budget = node_child_deadline(&ctx, 0) - now;
    EXPECT_NEAR(budget, c.budget, 0.01) << c.cuts << " cuts, " << c.elapsed << " s";
    EXPECT_EQ(node_child_deadline(&ctx, 1), -1) << "learning children have no budget of their own";
  }
}

// A pool cut the child's point violates comes back into the child's relaxation as it was stored:
// the child's bounds hold in the child only, so a column the child fixes keeps its coefficient
// in the cut. The cut x_j + x_k <= -1 holds nowhere, so the child's second solve prunes it.
TEST_F(StrongBranchingRoot, AChildBringsViolatedPoolCutsBackAsTheyWere) {
  ASSERT_NO_FATAL_FAILURE(start(knapsack_pair()));
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  candidates(&cols, &fracs, &floors);
  ASSERT_FALSE(cols.empty());
  const int j = cols[0], k = (j + 1) % model->num_cols;
  const int8_t inactive = 0;
  const char sense = 'L';
  const int begin[] = {0, 2}, columns[] = {j, k};
  const double coefs[] = {1, 1}, rhs = -1;
  ASSERT_EQ(cutpool_add_cuts(model, 1, &inactive, &sense, begin, coefs, columns, &rhs, 0), 0);
  model->cut_rows_flag = 1;  // the relaxations hold the pool's rows, as after root cuts
  SbChildScratch scratch;
  ASSERT_EQ(node_sb_size_scratch(&ctx, &scratch), 0);
  SbChildCall call = child_call(&scratch, j, floors[0], 2, -1);
  call.learn = 1;
  EXPECT_EQ(node_eval_sb_child(&ctx, &call), kChildPruned);
  EXPECT_EQ(call.err, 0);
  int8_t status = 0;
  int length = 0, got_cols[2] = {-1, -1};
  double got_coefs[2] = {0, 0}, got_rhs = 0;
  ASSERT_EQ(cutpool_copy_cut(model, 0, &status, nullptr, nullptr, nullptr, &length, got_cols,
                             got_coefs, &got_rhs),
            0);
  EXPECT_NE(status, 0) << "the violated cut was not brought back";
  ASSERT_EQ(length, 2);
  EXPECT_EQ(got_rhs, -1);
  for (int e = 0; e < 2; ++e) EXPECT_EQ(got_coefs[e], 1) << "column " << got_cols[e];
}

// An iteration-limited child is never called infeasible, and the bound it gives holds for the
// child's relaxation solved to the end.
TEST_F(StrongBranchingRoot, AnIterationLimitedChildGivesAValidBoundOrNone) {
  ASSERT_NO_FATAL_FAILURE(start(knapsack_pair()));
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  candidates(&cols, &fracs, &floors);
  SbChildScratch scratch;
  ASSERT_EQ(node_sb_size_scratch(&ctx, &scratch), 0);
  std::vector<int> cs(model->num_cols), rs(basis_row_count(model));
  ASSERT_EQ(query_basis(model, cs.data(), rs.data()), 0);
  int stopped = 0;
  for (size_t q = 0; q < cols.size(); ++q) {
    for (int side : {0, 1}) {
      const int value = side == 1 ? floors[q] : floors[q] + 1;
      SbChildCall full = child_call(&scratch, cols[q], value, side, -1);
      full.propagate = 0;
      const int vf = node_eval_sb_child(&ctx, &full);
      ASSERT_EQ(load_install_basis(model, cs.data(), rs.data()), 0);
      SbChildCall cut = child_call(&scratch, cols[q], value, side, 1);
      cut.propagate = 0;
      const int vc = node_eval_sb_child(&ctx, &cut);
      ASSERT_EQ(load_install_basis(model, cs.data(), rs.data()), 0);
      if (vf != kChildPruned) {
        EXPECT_NE(vc, kChildPruned) << "column " << cols[q];
      }
      stopped += vc == kChildBound || vc == kChildBudget;
      if (vc == kChildBound && (vf == kChildFractional || vf == kChildIntegral)) {
        // Maximising: the bound lies at or above the child's optimum.
        EXPECT_GE(cut.child_obj, full.child_obj - 1e-7) << "column " << cols[q];
      }
    }
  }
  EXPECT_GT(stopped, 0) << "no child stopped at its allowance";
}

// x0 + x1 + x2 <= 1.5 with x0 forced by 2 x0 - x3 >= 1 (x3 integer in [0, 1]): the down child
// of x0 is infeasible, so the root walk fixes x0 at 1 for the whole solve.
TEST_F(StrongBranchingRoot, APrunedRootChildFixesItsColumnGlobally) {
  ASSERT_NO_FATAL_FAILURE(start(DenseLp{{{1, 1, 1, 0}, {2, 0, 0, -1}},
                                        "LG",
                                        {1.5, 0.6},
                                        {1, 3, 2, 1},
                                        {0, 0, 0, 0},
                                        {1, 1, 1, 1},
                                        -1,
                                        "BBBI"}));
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  candidates(&cols, &fracs, &floors);
  ASSERT_FALSE(cols.empty());
  SbCall call;
  call.count = static_cast<int>(cols.size());
  call.cand_col = cols.data();
  call.cand_frac = fracs.data();
  call.cand_int = floors.data();
  call.budget = 50;
  call.mode = 1;
  call.frac_base = call.count;
  strong_branching_at(&ctx, &call);
  EXPECT_EQ(call.err, 0);
  // x0 = 0 makes 2 x0 - x3 >= 0.6 impossible: x0 is 1 in the global bounds.
  EXPECT_EQ(ctx.node.col_lower[0], 1);
  EXPECT_EQ(model->lower[0], 1);
}

// The same model below the root: x0's fixing holds for the node's subtree only. It is an entry
// of the node's fixing list, the working model has it, the global bounds do not, and the node
// stays the current node.
TEST_F(StrongBranchingRoot, APrunedChildBelowTheRootFixesItsColumnAtTheNode) {
  ASSERT_NO_FATAL_FAILURE(start(DenseLp{{{1, 1, 1, 0}, {2, 0, 0, -1}},
                                        "LG",
                                        {1.5, 0.6},
                                        {1, 3, 2, 1},
                                        {0, 0, 0, 0},
                                        {1, 1, 1, 1},
                                        -1,
                                        "BBBI"}));
  int node = -1;
  ASSERT_EQ(node_new_bound_change(&ctx, ctx.tree.root_node, 1, 3, 1, &node, 1, 1, 1, 0, -1e30), 0);
  ASSERT_EQ(ctx.tree.cur_node, node);
  std::vector<int> cols, floors;
  std::vector<double> fracs;
  candidates(&cols, &fracs, &floors);
  ASSERT_FALSE(cols.empty());
  SbCall call;
  call.count = static_cast<int>(cols.size());
  call.cand_col = cols.data();
  call.cand_frac = fracs.data();
  call.cand_int = floors.data();
  call.budget = 50;
  call.mode = 1;
  call.frac_base = call.count;
  call.node = node;
  strong_branching_at(&ctx, &call);
  EXPECT_EQ(call.err, 0);
  EXPECT_EQ(ctx.tree.cur_node, node);
  EXPECT_EQ(ctx.node.col_lower[0], 0);
  EXPECT_EQ(model->lower[0], 1);
  bool listed = false;
  for (int e = ctx.tree.pool.nodes[node].fix_head; e >= 0; e = ctx.tree.pool.bins[e].next)
    listed |= ctx.tree.pool.bins[e].code == 0;
  EXPECT_TRUE(listed) << "x0 = 1 on the node's fixing list";
}

// min -x + 3 s + y with x - s <= 2.5 and y >= 0.5 (y keeps every child fractional): the root has
// x = 2.5 at -2, the down child x <= 2 costs -1.5, and every step of x below 2.5 costs 1. Against
// an incumbent at 0 the line through the root and the down child reaches 0 at x = 0.5, so x >= 1
// holds for the whole solve (x = 0 costs 1 at its best). The node changed, so the up child (whose
// line would give x <= 3) tightens nothing more.
TEST_F(StrongBranchingRoot, TheCutoffInterpolatedThroughAChildBoundsItsColumn) {
  ASSERT_NO_FATAL_FAILURE(start(DenseLp{
      {{1, -1, 0}, {0, 0, 1}}, "LG", {2.5, 0.5}, {-1, 3, 1}, {0, 0, 0}, {10, 100, 5}, 1, "ICI"}));
  ctx.outcome.mip_status = 3;
  ctx.incumbent.incumbent_obj = 0;
  std::vector<int> cols = {0}, floors = {2};
  std::vector<double> fracs = {0.5};
  ASSERT_NEAR(ctx.relax.snapshot.x[0], 2.5, 1e-9);
  SbCall call;
  call.count = 1;
  call.cand_col = cols.data();
  call.cand_frac = fracs.data();
  call.cand_int = floors.data();
  call.budget = 1;
  call.mode = 1;
  call.frac_base = 1;
  call.may_tighten = 1;
  strong_branching_at(&ctx, &call);
  EXPECT_EQ(call.err, 0);
  const int p = ctx.ipdata.int_map[0];
  EXPECT_EQ(ctx.node.col_lower[0], 1);
  EXPECT_EQ(ctx.ipdata.int_lower[p], 1);
  EXPECT_EQ(ctx.ipdata.int_upper[p], 10);
  EXPECT_EQ(call.may_tighten, 0);
}

// min 3a + 2 (y1 + y2 + y3 + y4) over 2a + y1 + y2 + y3 + y4 >= 1.75 (a binary, the y integers):
// the root has a = 0.875 at 2.625, the down child a = 0 costs 3.5 (the y summing to 1.75, which
// bounds on single columns do not settle) and the up child a = 1 costs 3. Every integer point
// costs a whole number, so against a cutoff above 3.5 but below 4 the down child holds no point
// under the cutoff although its relaxation does: a pruned child, which fixes a to 1. A cutoff
// above 4 keeps it (y1 = 2 costs 4).
TEST_F(StrongBranchingRoot, AChildIsJudgedAtTheObjectiveValueItsPointsCanTake) {
  struct Case {
    double cutoff;
    int lower;  // a's lower bound after the walk
  } const cases[] = {{3.45, 1}, {3.7, 1}, {3.99, 1}, {4.5, 0}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.cutoff);
    if (&c != cases) {
      fresh();
      ctx.~SearchContext();
      new (&ctx) SearchContext();
    }
    ASSERT_NO_FATAL_FAILURE(start(DenseLp{{{2, 1, 1, 1, 1}},
                                          "G",
                                          {1.75},
                                          {3, 2, 2, 2, 2},
                                          {0, 0, 0, 0, 0},
                                          {1, 10, 10, 10, 10},
                                          1,
                                          "BIIII"}));
    ASSERT_EQ(bandb_objective_analysis(&ctx), 0);
    ASSERT_GT(ctx.bounds.obj_step, 0);
    ASSERT_NEAR(ctx.relax.snapshot.x[0], 0.875, 1e-9);
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = c.cutoff;
    CandidateWalk walk({0}, {0.875}, {0}, 1, 1);
    strong_branching_at(&ctx, &walk.call);
    EXPECT_EQ(walk.call.err, 0);
    EXPECT_EQ(ctx.node.col_lower[0], c.lower);
    EXPECT_EQ(model->lower[0], c.lower);
  }
}

// Random 0-1 models whose root children are all feasible often enough: max c x over three
// packing rows.
DenseLp random_binary_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(0, 5), cost(1, 9);
  DenseLp lp;
  const int n = 7;
  lp.sense = -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types.push_back('B');
  }
  for (int i = 0; i < 3; ++i) {
    std::vector<double> row(n);
    double sum = 0;
    for (int j = 0; j < n; ++j) sum += row[j] = coef(gen);
    lp.a.push_back(row);
    lp.types.push_back('L');
    lp.rhs.push_back(std::floor(sum / 2) + 0.5);
  }
  return lp;
}

// The recorded cost of moving a 0-1 column off a bound, raised by the root's children, stays a
// lower bound: every integer point with the column moved costs at least the recorded root
// objective plus it (checked against enumeration).
TEST_F(StrongBranchingRoot, RootChildrenRaiseTheRecordedCostsOnlyToValidBounds) {
  std::mt19937 gen(7177);
  int raised = 0;
  for (int t = 0; t < 12; ++t) {
    const DenseLp lp = random_binary_mip(gen);
    if (t > 0) {
      fresh();
      ctx.~SearchContext();
      new (&ctx) SearchContext();
    }
    ASSERT_NO_FATAL_FAILURE(start(lp));
    ASSERT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
    const BnbReducedCostData &d = ctx.rcdata;
    ASSERT_TRUE(d.rc_data_valid);
    const std::vector<float> up0 = d.rc_up_cost, down0 = d.rc_down_cost;
    std::vector<int> cols, floors;
    std::vector<double> fracs;
    candidates(&cols, &fracs, &floors);
    if (cols.size() < 2) continue;
    SbCall call;
    call.count = static_cast<int>(cols.size());
    call.cand_col = cols.data();
    call.cand_frac = fracs.data();
    call.cand_int = floors.data();
    call.budget = 50;
    call.mode = 1;
    call.frac_base = call.count;
    strong_branching_at(&ctx, &call);
    ASSERT_EQ(call.err, 0);
    const double root = -d.root_objective;  // minimising sense
    for (int j = 0; j < 7; ++j) {
      raised += d.rc_up_cost[j] > up0[j] || d.rc_down_cost[j] < down0[j];
      std::vector<double> lo = lp.lower, up = lp.upper;
      lo[j] = up[j] = 1;
      const double at_one = enumerated_optimum(lp, lo, up);
      lo[j] = up[j] = 0;
      const double at_zero = enumerated_optimum(lp, lo, up);
      const double tol = 1e-6 * (1 + std::fabs(root));
      if (at_one < 1e30) {
        EXPECT_GE(at_one, root + d.rc_up_cost[j] - tol) << t << " col " << j;
      }
      if (at_zero < 1e30) {
        EXPECT_GE(at_zero, root - d.rc_down_cost[j] - tol) << t << " col " << j;
      }
    }
  }
  EXPECT_GT(raised, 0);
}

// The update itself: only a child above its parent, only the bound next to the column's
// global one, only 0-1 columns, never below a larger recorded cost.
TEST_F(StrongBranchingRoot, TheRootCostUpdateKeepsTheLargerValidCost) {
  ASSERT_NO_FATAL_FAILURE(start(DenseLp{{{1, 1}}, "L", {1.5}, {1, 1}, {0, 0}, {1, 3}, 1, "BI"}));
  BnbReducedCostData &d = ctx.rcdata;
  d.rc_data_valid = 1;
  d.root_objective = 10;
  d.rc_up_cost.assign(2, 0);
  d.rc_down_cost.assign(2, 0);
  struct Case {
    int col, down_side, value;
    double parent, child;
    float up, down;  // the costs after the update, the previous case's left in place
  };
  const Case cases[] = {
      {0, 0, 1, 10.5, 14, 4, 0},       // up child
      {0, 1, 0, 10.5, 12.5, 4, -2.5},  // down child
      {0, 0, 1, 10.5, 13, 4, -2.5},    // a smaller raise keeps the larger cost
      {0, 0, 1, 15, 14.5, 4, -2.5},    // a child below its parent teaches nothing
      {0, 1, 1, 10.5, 20, 4, -2.5},    // not the bound next to the global one
      {1, 0, 1, 10.5, 20, 0, 0},       // a general integer is left alone
      {0, 0, 1, 10.5, 10.1, 4, -2.5},
  };
  for (const Case &c : cases) {
    node_sb_update_root_redcost(&ctx, c.col, c.down_side, c.value, c.parent, c.child);
    EXPECT_EQ(d.rc_up_cost[c.col], c.up) << c.child;
    EXPECT_EQ(d.rc_down_cost[c.col], c.down) << c.child;
  }
  d.rc_up_cost[0] = 0;
  node_sb_update_root_redcost(&ctx, 0, 0, 1, 10, 10.1);
  EXPECT_GT(d.rc_up_cost[0], 0);
  EXPECT_LE(d.rc_up_cost[0], 10.1 - 10.0) << "the kept float never claims more than the child";
}

// Whole solves with strong branching on every node against enumeration.
struct StrongBranchingSolve : PresolveLevelSolve {};

DenseLp random_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 6), cost(-5, 8), upper(1, 3), rows(2, 4);
  DenseLp lp;
  const int n = 6, m = rows(gen);
  lp.sense = -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(upper(gen));
    lp.var_types.push_back(j % 3 == 0 ? 'B' : 'I');
    if (lp.var_types.back() == 'B') lp.upper.back() = 1;
  }
  for (int i = 0; i < m; ++i) {
    std::vector<double> row(n);
    double sum = 0;
    for (int j = 0; j < n; ++j) sum += std::max(0.0, row[j] = coef(gen)) * lp.upper[j];
    lp.a.push_back(row);
    lp.types.push_back('L');
    lp.rhs.push_back(std::floor(sum / 2) + 0.5);
  }
  return lp;
}

// The children of random MIPs' root candidates, judged below an incumbent with the node's
// reduced costs tightening their bounds: a pruned child holds no integer point beating the
// incumbent, and a solved child's objective never passes the best such point (enumeration).
TEST_F(StrongBranchingRoot, ChildTighteningsKeepEveryPointBeatingTheIncumbent) {
  std::mt19937 gen(5309);
  int pruned = 0, judged = 0;
  for (int t = 0; t < 30; ++t) {
    const DenseLp lp = random_mip(gen);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);  // minimising sense
    if (best >= 1e30) continue;
    if (judged > 0) {
      fresh();
      ctx.~SearchContext();
      new (&ctx) SearchContext();
    }
    ASSERT_NO_FATAL_FAILURE(start(lp));
    ctx.incumbent.incumbent_obj = best + 1e-3;  // the optimum alone beats it
    ctx.outcome.mip_status = 3;
    std::vector<double> dj(model->num_cols);
    ASSERT_EQ(query_reduced_costs(model, dj.data()), 0);
    RcRecord rc;
    rc.rc = dj.data();
    rc.bound = ctx.lpdata.obj_sign * ctx.relax.snapshot.obj;
    rc.valid = 1;
    std::vector<int> cols, floors;
    std::vector<double> fracs;
    candidates(&cols, &fracs, &floors);
    SbChildScratch scratch;
    ASSERT_EQ(node_sb_size_scratch(&ctx, &scratch), 0);
    for (size_t c = 0; c < cols.size(); ++c) {
      for (int side : {1, 0}) {
        const int j = cols[c];
        const int value = side == 1 ? floors[c] : floors[c] + 1;
        std::vector<double> lo = lp.lower, up = lp.upper;
        (side == 1 ? up[j] : lo[j]) = value;
        double beating = 1e30;
        enumerate_feasible_points(lp, lo, up, [&](const std::vector<double> &, double obj) {
          if (obj < ctx.incumbent.incumbent_obj - 1e-9) beating = std::min(beating, obj);
        });
        SbChildCall call = child_call(&scratch, j, value, side, -1);
        call.extra_rc = &rc;
        const int v = node_eval_sb_child(&ctx, &call);
        ASSERT_EQ(call.err, 0);
        ++judged;
        const std::string what =
            std::to_string(t) + " col " + std::to_string(j) + " side " + std::to_string(side);
        if (v == kChildPruned) {
          ++pruned;
          EXPECT_GE(beating, 1e30) << what;
        } else if ((v == kChildFractional || v == kChildBound) && beating < 1e30) {
          EXPECT_LE(ctx.lpdata.obj_sign * call.child_obj, beating + 1e-6) << what;
        }
      }
    }
  }
  EXPECT_GT(judged, 20);
  EXPECT_GT(pruned, 0);
}

// The binary children of random MIPs' roots, judged as root children (implication learning on)
// below an incumbent that only the optimum beats, in the model's sense and in its twin of the
// other sense: the columns a child fixes by its own reduced costs keep every point that beats the
// incumbent (a pruned child holds none, a solved child's objective never passes the best one,
// by enumeration), and the child leaves the bounds and sums of the root as it found them.
TEST_F(StrongBranchingRoot, LearningAtRootChildrenKeepsEveryPointBeatingTheIncumbent) {
  std::mt19937 gen(7741);
  int learned = 0, judged = 0, started = 0;
  for (int t = 0; t < 60; ++t) {
    DenseLp lp = random_mip(gen);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);  // minimising sense
    if (best >= 1e30) continue;
    for (int twin = 0; twin < 2; ++twin) {
      if (twin) {
        lp.sense = -lp.sense;
        for (double &c : lp.costs) c = -c;
      }
      if (started++ > 0) {
        fresh();
        ctx.~SearchContext();
        new (&ctx) SearchContext();
      }
      ASSERT_NO_FATAL_FAILURE(start(lp));
      ctx.incumbent.incumbent_obj = best + 1e-3;
      ctx.outcome.mip_status = 3;
      std::vector<int> cols, floors;
      std::vector<double> fracs;
      candidates(&cols, &fracs, &floors);
      SbChildScratch scratch;
      ASSERT_EQ(node_sb_size_scratch(&ctx, &scratch), 0);
      const size_t before = bounds_hash();
      for (const int j : cols) {
        if (lp.var_types[j] != 'B') continue;
        for (int value : {0, 1}) {
          std::vector<double> lo = lp.lower, up = lp.upper;
          lo[j] = up[j] = value;
          double beating = 1e30;
          enumerate_feasible_points(lp, lo, up, [&](const std::vector<double> &, double obj) {
            if (obj < ctx.incumbent.incumbent_obj - 1e-9) beating = std::min(beating, obj);
          });
          SbChildCall call = child_call(&scratch, j, value, value == 0 ? 1 : 0, -1);
          call.learn = 1;
          const int v = node_eval_sb_child(&ctx, &call);
          ASSERT_EQ(call.err, 0);
          ++judged;
          learned += call.learned;
          const std::string what = std::to_string(t) + " twin " + std::to_string(twin) + " col " +
                                   std::to_string(j) + " at " + std::to_string(value);
          EXPECT_EQ(bounds_hash(), before) << what;
          if (v == kChildPruned) {
            EXPECT_GE(beating, 1e30) << what;
          } else if ((v == kChildFractional || v == kChildBound) && beating < 1e30) {
            EXPECT_LE(ctx.lpdata.obj_sign * call.child_obj, beating + 1e-6) << what;
          }
        }
      }
    }
  }
  EXPECT_GT(judged, 30);
  EXPECT_GT(learned, 5) << "too few children fixed columns by their reduced costs";
}

// A pure 0-1 model of eight columns whose three rows, of mixed signs and senses, hold at a random
// point with a little room: fixing a column often forces others through a row.
DenseLp implication_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-4, 6), cost(-5, 8), bit(0, 1), room(0, 2);
  DenseLp lp;
  const int n = 8;
  lp.sense = -1;
  std::vector<int> point(n);
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types.push_back('B');
    point[j] = bit(gen);
  }
  for (int i = 0; i < 3; ++i) {
    std::vector<double> row(n);
    double act = 0;
    for (int j = 0; j < n; ++j) act += (row[j] = coef(gen)) * point[j];
    const bool less = bit(gen);
    lp.a.push_back(row);
    lp.types.push_back(less ? 'L' : 'G');
    lp.rhs.push_back(less ? act + room(gen) : act - room(gen));
  }
  return lp;
}

// Every edge of the graph holds at every feasible point of the model within its own bounds: no
// point has both literals of an edge true (node j: column j at 1, node n + j: column j at 0).
// Returns the number of edges.
int expect_edges_hold(const ConflictGraph *g, const DenseLp &lp, const std::string &what) {
  if (!g) return 0;
  std::vector<std::vector<double>> points;
  enumerate_feasible_points(lp, lp.lower, lp.upper,
                            [&](const std::vector<double> &x, double) { points.push_back(x); });
  const int n = g->n;
  const auto holds = [&](const std::vector<double> &x, int u) {
    return u < n ? x[u] == 1 : x[u - n] == 0;
  };
  int edges = 0;
  for (int u = 0; u < 2 * n; ++u) {
    std::vector<int> adjacent(bnbgraph_neighbors(g, u, nullptr, nullptr));
    bnbgraph_neighbors(g, u, nullptr, adjacent.data());
    for (const int v : adjacent) {
      if (v < u) continue;
      ++edges;
      for (const std::vector<double> &x : points)
        EXPECT_FALSE(holds(x, u) && holds(x, v)) << what << ": edge " << u << "-" << v;
    }
  }
  return edges;
}

// A child's propagation follows the conflict graph in the child only. At the node x4 = 0, raising
// x0 to 1 fixes x1 at 0 through 3 x0 + 3 x1 + x4 <= 5, and the edge "x1 = 0 excludes x2 = 0"
// (x1 = 0 forces x3 = 0 through x3 <= x1, then x2 = 1 through x2 + x3 >= 1) fixes x2 at 1 in the
// child; the node keeps x2 free, as x2 = 0 with x1 = x3 = 1 is feasible there.
TEST_F(StrongBranchingRoot, AChildsImplicationWalkStaysInTheChild) {
  ASSERT_NO_FATAL_FAILURE(start(DenseLp{{{3, 3, 0, 0, 1}, {0, 0, 1, 1, 0}, {0, -1, 0, 1, 0}},
                                        "LGL",
                                        {5, 1, 0},
                                        {2, 1, 1, 1, 1},
                                        {0, 0, 0, 0, 0},
                                        {1, 1, 1, 1, 1},
                                        -1,
                                        "BBBBB"}));
  int node = -1;
  ASSERT_EQ(node_new_bound_change(&ctx, ctx.tree.root_node, 1, 4, 0, &node, 1, 1, 1, 0, -1e30), 0);
  ASSERT_EQ(ctx.tree.cur_node, node);
  ctx.settings.conflict_graph_walk = 1;
  ctx.conflict_graph = bnbgraph_create(5, 8);
  ASSERT_EQ(bnbgraph_add_edge(ctx.conflict_graph, 5 + 1, 5 + 2, 0, 0), 1);
  SbChildScratch scratch;
  ASSERT_EQ(node_sb_size_scratch(&ctx, &scratch), 0);
  const size_t before = bounds_hash();
  SbChildCall call = child_call(&scratch, 0, 1, 0, -1);
  node_eval_sb_child(&ctx, &call);
  ASSERT_EQ(call.err, 0);
  EXPECT_EQ(call.restored, 1);
  EXPECT_EQ(bounds_hash(), before);
  EXPECT_EQ(ctx.tree.pool.nodes[node].fix_head, -1) << "the node took a fixing of the child";
}

// The binary children of random 0-1 models' roots, judged as root children (implication learning
// on), with and without an incumbent that only the optimum beats, in both senses: every conflict
// edge the children leave in the search's graph holds at every feasible point of the model
// (enumeration), and each child leaves the bounds and sums of the root as it found them.
TEST_F(StrongBranchingRoot, RootChildrenLearnOnlyEdgesEveryFeasiblePointKeeps) {
  std::mt19937 gen(4410);
  int edges = 0, models = 0, started = 0;
  for (int t = 0; t < 40; ++t) {
    DenseLp lp = implication_mip(gen);
    for (int twin = 0; twin < 2; ++twin) {
      if (twin) {
        lp.sense = -lp.sense;
        for (double &c : lp.costs) c = -c;
      }
      if (started++ > 0) {
        fresh();
        ctx.~SearchContext();
        new (&ctx) SearchContext();
      }
      ASSERT_NO_FATAL_FAILURE(start(lp));
      if (t % 2 == 0) {
        ctx.incumbent.incumbent_obj = enumerated_optimum(lp, lp.lower, lp.upper) + 1e-3;
        ctx.outcome.mip_status = 3;
      }
      std::vector<int> cols, floors;
      std::vector<double> fracs;
      candidates(&cols, &fracs, &floors);
      SbChildScratch scratch;
      ASSERT_EQ(node_sb_size_scratch(&ctx, &scratch), 0);
      const size_t before = bounds_hash();
      for (const int j : cols) {
        for (int value : {0, 1}) {
          SbChildCall call = child_call(&scratch, j, value, value == 0 ? 1 : 0, -1);
          call.learn = 1;
          node_eval_sb_child(&ctx, &call);
          ASSERT_EQ(call.err, 0);
          EXPECT_EQ(bounds_hash(), before) << t << " twin " << twin << " col " << j;
        }
      }
      const std::string what = std::to_string(t) + " twin " + std::to_string(twin);
      const int found = expect_edges_hold(ctx.conflict_graph, lp, what);
      edges += found;
      models += found > 0;
    }
  }
  EXPECT_GT(models, 10) << "too few roots learnt edges";
  EXPECT_GT(edges, 30);
}

// A covering model whose rows hold their columns up through a singleton slack: min c x over
// sum a_j x_j - s_i = b_i (s_i >= 0 continuous, cost 0; every column in one such row) and a
// knapsack row w x <= W that holds every column down; integers in [0, 3], costs positive. `plain`
// is the same model with the covering rows as >= rows and no slacks, for the enumeration.
struct SlackCoverModel {
  DenseLp with_slacks, plain;
};

SlackCoverModel slack_cover_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(1, 4), cost(1, 5), weight(1, 3), need(3, 8);
  constexpr int n = 6, groups = 2;
  SlackCoverModel m;
  DenseLp &p = m.plain;
  p.var_types.assign(n, 'I');
  p.lower.assign(n, 0);
  p.upper.assign(n, 3);
  for (int j = 0; j < n; ++j) p.costs.push_back(cost(gen));
  for (int g = 0; g < groups; ++g) {
    std::vector<double> row(n, 0);
    for (int j = g * n / groups; j < (g + 1) * n / groups; ++j) row[j] = coef(gen);
    p.a.push_back(row);
    p.types += 'G';
    p.rhs.push_back(need(gen));
  }
  std::vector<double> knapsack(n);
  double total = 0;
  for (int j = 0; j < n; ++j) total += 3 * (knapsack[j] = weight(gen));
  p.a.push_back(knapsack);
  p.types += 'L';
  p.rhs.push_back(std::floor(total / 2));
  DenseLp &s = m.with_slacks;
  s = p;
  for (int g = 0; g < groups; ++g) {
    s.types[g] = 'E';
    s.costs.push_back(0);
    s.lower.push_back(0);
    s.upper.push_back(1e30);
    s.var_types += 'C';
    for (size_t i = 0; i < s.a.size(); ++i) s.a[i].push_back(static_cast<int>(i) == g ? -1 : 0);
  }
  return m;
}

// The children of the covering models' roots, with a temporary bound on the covering row's slack
// when a child raises a column that costs: whenever an optimal point lies in the child (by
// enumeration of the plain model) the child is not pruned and its objective does not pass the
// optimum, and the child leaves the bounds and sums of the root as it found them.
TEST_F(StrongBranchingRoot, ThePartnerBoundOfAChildKeepsEveryOptimalPoint) {
  std::mt19937 gen(4417);
  int bounded = 0, judged = 0, started = 0;
  for (int t = 0; t < 30; ++t) {
    const SlackCoverModel m = slack_cover_model(gen);
    const double best = enumerated_optimum(m.plain, m.plain.lower, m.plain.upper);
    if (best >= 1e30) continue;
    std::vector<std::vector<double>> optima;
    enumerate_feasible_points(m.plain, m.plain.lower, m.plain.upper,
                              [&](const std::vector<double> &x, double obj) {
                                if (obj < best + 1e-9) optima.push_back(x);
                              });
    if (started++ > 0) {
      fresh();
      ctx.~SearchContext();
      new (&ctx) SearchContext();
    }
    ASSERT_NO_FATAL_FAILURE(start(m.with_slacks));
    std::vector<int> cols, floors;
    std::vector<double> fracs;
    candidates(&cols, &fracs, &floors);
    SbChildScratch scratch;
    ASSERT_EQ(node_sb_size_scratch(&ctx, &scratch), 0);
    const size_t before = bounds_hash();
    for (size_t c = 0; c < cols.size(); ++c) {
      for (int side : {0, 1}) {
        const int j = cols[c];
        const int value = side == 1 ? floors[c] : floors[c] + 1;
        bool holds_optimum = false;
        for (const std::vector<double> &x : optima)
          holds_optimum = holds_optimum || (side == 1 ? x[j] <= value : x[j] >= value);
        SbChildCall call = child_call(&scratch, j, value, side, -1);
        const int v = node_eval_sb_child(&ctx, &call);
        ASSERT_EQ(call.err, 0);
        ++judged;
        bounded += call.partner_bound;
        const std::string what =
            std::to_string(t) + " col " + std::to_string(j) + " side " + std::to_string(side);
        EXPECT_EQ(bounds_hash(), before) << what;
        if (!holds_optimum) continue;
        EXPECT_NE(v, kChildPruned) << what;
        if (v == kChildFractional || v == kChildBound) {
          EXPECT_LE(ctx.lpdata.obj_sign * call.child_obj, best + 1e-6) << what;
        }
      }
    }
  }
  EXPECT_GT(judged, 30);
  EXPECT_GT(bounded, 5) << "too few children bounded a partner";
}

// The partner bound itself on one covering model: the slack of the raised column's covering row
// gets the room of one unit of the column above its lower bound, rounded up, and only for the
// child that raises a column; releasing it puts the infinite bound back.
TEST_F(StrongBranchingRoot, ThePartnerBoundIsTheRoomOfOneUnitOfTheColumn) {
  // min 2x + 3y over 2x + 3y - s = 7 (s >= 0), x + y <= 5, x, y in [0, 3].
  const DenseLp lp{
      {{2, 3, -1}, {1, 1, 0}}, "EL", {7, 5}, {2, 3, 0}, {0, 0, 0}, {3, 3, 1e30}, 1, "IIC"};
  ASSERT_NO_FATAL_FAILURE(start(lp));
  TempPartnerBound b;
  ASSERT_EQ(node_temp_partner_bound(&ctx, 1, 2, 1, &b), 1);
  EXPECT_EQ(b.column, 2);
  EXPECT_EQ(b.side, 1);
  EXPECT_EQ(model->upper[2], 3);  // y's one unit moves the row by 3
  EXPECT_EQ(node_release_partner_bound(&ctx, &b), 0);
  EXPECT_GE(model->upper[2], 1e30);
  EXPECT_EQ(b.column, -1);
  // Lowering a column that costs, or raising it to its global lower bound: no bound.
  EXPECT_EQ(node_temp_partner_bound(&ctx, 1, 1, 0, &b), 0);
  EXPECT_EQ(node_temp_partner_bound(&ctx, 1, 0, 1, &b), 0);
  EXPECT_EQ(b.column, -1);
  EXPECT_GE(model->upper[2], 1e30);
}

// Root walks over random MIPs whose pool holds inactive cuts, each tight at some integer point
// (its right-hand side the largest activity over the points, by enumeration): the children bring
// the cuts their points violate back and solve again, and afterwards every cut of the pool still
// holds at every integer point of the model. A cut rewritten with a child's bounds would cut
// points off, and the search would miss optima.
TEST_F(StrongBranchingRoot, RootChildrenKeepEveryPoolCutValid) {
  std::mt19937 gen(8821);
  std::uniform_int_distribution<int> coef(0, 3);
  int activated = 0, walks = 0;
  for (int t = 0; t < 40; ++t) {
    const DenseLp lp = random_mip(gen);
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(lp, lp.lower, lp.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    if (points.empty()) continue;
    if (walks > 0) {
      fresh();
      ctx.~SearchContext();
      new (&ctx) SearchContext();
    }
    ASSERT_NO_FATAL_FAILURE(start(lp));
    ++walks;
    const int n = model->num_cols, cuts = 8;
    std::vector<double> coefs, rhs;
    std::vector<int> columns, begin{0};
    for (int k = 0; k < cuts; ++k) {
      std::vector<double> a(n);
      for (int j = 0; j < n; ++j) a[j] = coef(gen);
      double most = -1e30;
      for (const auto &x : points) {
        double act = 0;
        for (int j = 0; j < n; ++j) act += a[j] * x[j];
        most = std::max(most, act);
      }
      for (int j = 0; j < n; ++j)
        if (a[j] != 0) coefs.push_back(a[j]), columns.push_back(j);
      begin.push_back(static_cast<int>(columns.size()));
      rhs.push_back(most);
    }
    const std::vector<int8_t> inactive(cuts, 0);
    const std::vector<char> senses(cuts, 'L');
    ASSERT_EQ(cutpool_add_cuts(model, cuts, inactive.data(), senses.data(), begin.data(),
                               coefs.data(), columns.data(), rhs.data(), 0),
              0);
    model->cut_rows_flag = 1;
    std::vector<int> cols, floors;
    std::vector<double> fracs;
    candidates(&cols, &fracs, &floors);
    if (cols.size() >= 2) {
      SbCall call;
      call.count = static_cast<int>(cols.size());
      call.cand_col = cols.data();
      call.cand_frac = fracs.data();
      call.cand_int = floors.data();
      call.budget = 50;
      call.mode = 1;
      call.frac_base = call.count;
      strong_branching_at(&ctx, &call);
      ASSERT_EQ(call.err, 0) << "case " << t;
    }
    int count = 0;
    ASSERT_EQ(cutpool_get_status(model, &count, nullptr), 0);
    for (int k = 0; k < count; ++k) {
      int8_t status = 0;
      char sense = 0;
      int length = 0;
      std::vector<int> cc(n);
      std::vector<double> ca(n);
      double r = 0;
      ASSERT_EQ(cutpool_copy_cut(model, k, &status, nullptr, nullptr, &sense, &length, cc.data(),
                                 ca.data(), &r),
                0);
      activated += k < cuts && status != 0;
      for (const auto &x : points) {
        double act = 0;
        for (int e = 0; e < length; ++e) act += ca[e] * x[cc[e]];
        const bool holds = sense == 'L' ? act <= r + 1e-7 : sense == 'G' ? act >= r - 1e-7 : true;
        ASSERT_TRUE(holds) << "case " << t << " cut " << k << " cuts off an integer point";
      }
    }
  }
  EXPECT_GT(walks, 20);
  EXPECT_GT(activated, 10) << "too few children brought pool cuts back";
}

TEST_F(StrongBranchingSolve, RandomMipsReachTheEnumeratedOptimum) {
  std::mt19937 gen(20261228);
  for (int t = 0; t < 40; ++t) {
    const DenseLp lp = random_mip(gen);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    for (int level : {10, 0}) {
      const LevelSolved got = solve_with(lp, ZK_IPARAM_MIP_STRONGBRANCHLEVEL, level);
      if (best >= 1e30) {
        EXPECT_NE(got.status, 1) << "case " << t;
        continue;
      }
      ASSERT_EQ(got.status, 1) << "case " << t << " level " << level;
      EXPECT_NEAR(got.objective * lp.sense, best, 1e-6 * (1 + std::fabs(best)))
          << "case " << t << " level " << level;
      EXPECT_EQ(mip_point_violation(lp, got.x), "") << "case " << t;
    }
  }
}

// Branch-and-bound searches (no root cuts, no other solve paths) of the oracle's random MIPs,
// with strong branching proper at every depth and with its pseudo-cost mode only.
struct StrongBranchingSearch : ModelFixture {};

TEST_F(StrongBranchingSearch, OracleMipsReachTheEnumeratedOptimum) {
  int evaluated_somewhere = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const DenseLp lp = search_test_mip(seed, 10, 4, 7, 3, 11);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    for (int level : {100, 0}) {
      fresh();
      load_dense_lp(model, lp);
      const auto got = run_search(
          model, [&](MipBnbContext &ctx) { ctx.settings.strong_branch_level = level; },
          [](const MipBnbContext &ctx) {
            return std::make_pair(incumbent_objective(ctx), ctx.stats.lp_count);
          });
      const std::string what = "seed " + std::to_string(seed) + " level " + std::to_string(level);
      if (optimum >= 1e30) {
        EXPECT_GE(got.first, 1e30) << what;
        continue;
      }
      EXPECT_NEAR(got.first, optimum * lp.sense, 1e-6) << what;
      evaluated_somewhere += got.second > 3;
    }
  }
  EXPECT_GT(evaluated_somewhere, 10);
}

// The same searches with every child started from the node's factorization kept as a hot start.
TEST_F(StrongBranchingSearch, HotStartedChildrenKeepTheEnumeratedOptimum) {
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const DenseLp lp = search_test_mip(seed, 10, 4, 7, 3, 11);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    const double got = run_search(
        model,
        [](MipBnbContext &ctx) {
          ctx.settings.strong_branch_level = 100;
          ctx.settings.sb_hot_start = 1;
        },
        [](const MipBnbContext &ctx) { return incumbent_objective(ctx); });
    const std::string what = "seed " + std::to_string(seed);
    if (optimum >= 1e30) {
      EXPECT_GE(got, 1e30) << what;
      continue;
    }
    EXPECT_NEAR(got, optimum * lp.sense, 1e-6) << what;
  }
}

// Searches of the covering models with strong branching at every depth, in both senses of the
// objective: the children's partner bounds keep the enumerated optimum of the plain model.
TEST_F(StrongBranchingSearch, PartnerBoundsKeepTheEnumeratedOptimum) {
  std::mt19937 gen(9203);
  int bounded = 0;
  for (int t = 0; t < 30; ++t) {
    SlackCoverModel m = slack_cover_model(gen);
    const double optimum = enumerated_optimum(m.plain, m.plain.lower, m.plain.upper);
    for (int twin = 0; twin < 2; ++twin) {
      DenseLp &lp = m.with_slacks;
      if (twin) {
        lp.sense = -lp.sense;
        for (double &c : lp.costs) c = -c;
      }
      fresh();
      load_dense_lp(model, lp);
      const double got = run_search(
          model, [](MipBnbContext &ctx) { ctx.settings.strong_branch_level = 100; },
          [&](const MipBnbContext &ctx) {
            bounded += ctx.stats.sb_partner_bounds;
            return incumbent_objective(ctx);
          });
      const std::string what = "case " + std::to_string(t) + " twin " + std::to_string(twin);
      if (optimum >= 1e30) {
        EXPECT_GE(got, 1e30) << what;
        continue;
      }
      EXPECT_NEAR(got, optimum * lp.sense, 1e-6) << what;
    }
  }
  EXPECT_GT(bounded, 10) << "too few children bounded a partner";
}

// Searches of the random 0-1 models with strong branching at every depth, in both senses, with
// the search's readers of its conflict graph on: the edges the root's children learn feed the
// implication walk and the clique cuts of the nodes below, and the search still reaches the
// enumerated optimum.
TEST_F(StrongBranchingSearch, LearntEdgesKeepTheEnumeratedOptimum) {
  std::mt19937 gen(6120);
  int learnt = 0;
  for (int t = 0; t < 40; ++t) {
    DenseLp lp = implication_mip(gen);
    for (int twin = 0; twin < 2; ++twin) {
      if (twin) {
        lp.sense = -lp.sense;
        for (double &c : lp.costs) c = -c;
      }
      const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
      fresh();
      load_dense_lp(model, lp);
      const double got = run_search(
          model,
          [](MipBnbContext &ctx) {
            ctx.settings.strong_branch_level = 100;
            ctx.settings.conflict_graph_walk = ctx.settings.conflict_graph_cuts = 1;
          },
          [&](const MipBnbContext &ctx) {
            learnt += ctx.stats.sb_child_edges > 0;
            return incumbent_objective(ctx);
          });
      const std::string what = "case " + std::to_string(t) + " twin " + std::to_string(twin);
      EXPECT_NEAR(got, optimum * lp.sense, 1e-6) << what;
    }
  }
  EXPECT_GT(learnt, 5) << "too few searches learnt edges";
}

// A 0-1 maximisation of eight columns under four packing rows of small positive coefficients
// on about half the columns: a column at 1 pushes others to 0 through one row, which leaves
// other rows slack, so that they disaggregate on that column.
DenseLp packing_rows_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(1, 5), cost(1, 9), bit(0, 1);
  DenseLp lp;
  const int n = 8;
  lp.sense = -1;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types.push_back('B');
  }
  for (int i = 0; i < 4; ++i) {
    std::vector<double> row(n);
    double sum = 0, largest = 0;
    for (int j = 0; j < n; ++j) {
      row[j] = bit(gen) ? coef(gen) : 0;
      sum += row[j];
      largest = std::max(largest, row[j]);
    }
    lp.a.push_back(row);
    lp.types.push_back('L');
    lp.rhs.push_back(std::max(largest, std::floor(sum / 2)));
  }
  return lp;
}

// The searches with the rows the root's children disaggregate (applied after each walk at the
// root, the root solved again when they cut its point): the search still reaches the enumerated
// optimum, and without the tree level's disaggregation bit no row changes.
TEST_F(StrongBranchingSearch, RowsDisaggregatedByRootChildrenKeepTheEnumeratedOptimum) {
  std::mt19937 gen(6121);
  int disaggregated = 0;
  for (int t = 0; t < 40; ++t) {
    const DenseLp lp = packing_rows_mip(gen);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    for (int bit : {ZK_MIP_TREE_DISAGGREGATION, 0}) {
      fresh();
      load_dense_lp(model, lp);
      const auto got = run_search(
          model,
          [&](MipBnbContext &ctx) {
            ctx.settings.strong_branch_level = 100;
            int &level = ctx.settings.prelevel_tree;
            level = (level & ~ZK_MIP_TREE_DISAGGREGATION) | bit;
          },
          [](const MipBnbContext &ctx) {
            return std::make_pair(incumbent_objective(ctx), ctx.stats.sb_disagg_coefs);
          });
      const std::string what = "case " + std::to_string(t) + " bit " + std::to_string(bit);
      EXPECT_NEAR(got.first, optimum * lp.sense, 1e-6) << what;
      if (bit == 0) {
        EXPECT_EQ(got.second, 0) << what;
      }
      disaggregated += got.second > 0;
    }
  }
  EXPECT_GT(disaggregated, 5) << "too few searches disaggregated rows";
}

// Public files searched with strong branching at every depth and the graph's readers on: the
// edges the root children learn (without presolve, the search's only ones) keep the optimum.
TEST_F(StrongBranchingSearch, PublicFilesKeepTheirOptimumWithTheGraphsReaders) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"p0033", 3089}, {"lseu", 1120}, {"egout", 568.1007}};
  for (const auto &c : cases) {
    fresh();
    zktest::TempFolder folder;
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    const double got = run_search(
        model,
        [](MipBnbContext &ctx) {
          ctx.settings.strong_branch_level = 100;
          ctx.settings.conflict_graph_walk = ctx.settings.conflict_graph_cuts = 1;
        },
        [](const MipBnbContext &ctx) { return incumbent_objective(ctx); });
    EXPECT_NEAR(got, c.optimum, 1e-6 * c.optimum) << c.name;
  }
}

// The same searches with the tree reordering on: a bound that a pruned child leaves below the
// root is tried higher up the path first, where it may go into a new node above the node, become
// global, or bring the pruned side back as an open node with a better bound.
TEST_F(StrongBranchingSearch, BoundsPlacedUpThePathKeepTheEnumeratedOptimum) {
  int placed = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const DenseLp lp = search_test_mip(seed, 10, 4, 7, 3, 11);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    for (int level : {1, 10}) {
      fresh();
      load_dense_lp(model, lp);
      const double got = run_search(
          model,
          [&](MipBnbContext &ctx) {
            ctx.settings.strong_branch_level = 100;
            ctx.settings.tree_reorder_level = level;
          },
          [&](const MipBnbContext &ctx) {
            placed += ctx.stats.sb_bound_reorders;
            return incumbent_objective(ctx);
          });
      const std::string what = "seed " + std::to_string(seed) + " level " + std::to_string(level);
      if (optimum >= 1e30) {
        EXPECT_GE(got, 1e30) << what;
        continue;
      }
      EXPECT_NEAR(got, optimum * lp.sense, 1e-6) << what;
    }
  }
  EXPECT_GT(placed, 0) << "no strong-branching bound was placed up the path";
}

}  // namespace
