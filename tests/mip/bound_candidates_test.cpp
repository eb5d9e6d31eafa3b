// Applying bound candidates at the root: the snaps of continuous bounds, candidates that change
// nothing, crossing integer bounds, every change reaching the working model and the global
// bounds, the residual right-hand sides after a fixing, the implications of a fixed binary; and
// below the root, bounds that hold in the node's subtree only.
#include "mip/cuts/bound_candidates.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/cuts/cut_acceptance.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/bound_change_nodes.h"
#include "mip/tree/context_release.h"
#include "mipdata/bblpdata_activity.h"
#include "model/modify.h"
#include "model/solver_model.h"
#include "tests/mip/search_at_root.h"
#include "tests/mip_aid/search_context.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

// x0 integer in [3, 10], x1 binary, x2 continuous in [0, 3], x3 continuous in [0.4, 5], x4
// integer in [0, 5]. r0: x0 + x1 + x2 + x3 + x4 <= 30; r1: 2 x1 + x4 <= 6.
DenseLp candidate_mip() {
  return DenseLp{{{1, 1, 1, 1, 1}, {0, 2, 0, 0, 1}},
                 "LL",
                 {30, 6},
                 {1, 1, 1, 1, 1},
                 {3, 0, 0, 0.4, 0},
                 {10, 1, 3, 5, 5},
                 1,
                 "IBCCI"};
}

struct BoundCandidatesTest : ::testing::Test {
  TinyMip mip;
  CutCandidate rec;
  std::vector<double> residual;
  std::vector<int> probe = std::vector<int>(5);

  void SetUp() override {
    ASSERT_EQ(mip.build(candidate_mip()), 0);
    // The set-up's slack caps: unbounded until a bound change shows one.
    mip.ctx.structure.row_slack_cap.assign(2, 1e30);
    residual = mip.residual_rhs();
  }
  void lower_bound(int j, double v) { add(~j, v); }
  void upper_bound(int j, double v) { add(j, v); }
  void add(int code, double v) {
    rec.bound_cols[rec.bound_count] = code;
    rec.bound_values[rec.bound_count++] = v;
  }
  int apply() {
    return divbandb_apply_bound_candidates(&mip.ctx, &rec, residual.data(), probe.data());
  }
  double lower(int j) const { return mip.model->lower[j]; }
  double upper(int j) const { return mip.model->upper[j]; }
};

TEST_F(BoundCandidatesTest, NearlyFixedContinuousColumnsSnapToTheMidpoint) {
  lower_bound(2, 3.0000000002);
  EXPECT_EQ(apply(), 2);  // one candidate, one fixing
  EXPECT_EQ(lower(2), 3.0000000001);
  EXPECT_EQ(upper(2), 3.0000000001);
  EXPECT_EQ(mip.ctx.node.col_lower[2], 3.0000000001);
  // Farther than (|o| + 1) 1e-10 from the upper bound: no snap.
  rec.bound_count = 0;
  upper_bound(3, 0.400000003);
  EXPECT_EQ(apply(), 1);
  EXPECT_EQ(lower(3), 0.4);
  EXPECT_EQ(upper(3), 0.400000003);
}

// A continuous bound goes to the working model and the global bounds on every path, so that the
// relaxation keeps the point inside the bounds the separators read; a change within the
// tolerance h = 1e-5 is not made.
TEST_F(BoundCandidatesTest, ContinuousBoundsReachTheWorkingModel) {
  lower_bound(3, 0.5);
  upper_bound(2, 2.999999);
  lower_bound(2, 0);  // at the bound: nothing, still counted
  EXPECT_EQ(apply(), 3);
  EXPECT_EQ(lower(3), 0.5);
  EXPECT_EQ(mip.ctx.node.col_lower[3], 0.5);
  EXPECT_EQ(upper(2), 3);
  EXPECT_EQ(lower(2), 0);
  // A weaker candidate never loosens a bound.
  rec.bound_count = 0;
  lower_bound(3, 0.45);
  upper_bound(3, 6);
  EXPECT_EQ(apply(), 2);
  EXPECT_EQ(lower(3), 0.5);
  EXPECT_EQ(upper(3), 5);
}

// The linked-bound step leaves the working model's upper bound of a continuous column above its
// global bound (the column's two-entry row with a binary keeps the bound), as it does for the
// rows that switch a semicontinuous column. A candidate is read against the global bound: one
// between the two changes nothing, a tighter one moves the row sums by its distance to the
// global bound, so that r0's sums stay those a recompute finds (they were off by the model's
// extra room, and the bounds they implied cut off feasible points).
TEST_F(BoundCandidatesTest, ACandidateIsReadAgainstTheGlobalBoundNotARelaxedModelOne) {
  const int j = 2;
  const double relaxed = 4;
  ASSERT_EQ(modify_upper_bounds(mip.model, 1, &j, &relaxed), 0);
  upper_bound(2, 3.5);
  EXPECT_EQ(apply(), 1);
  EXPECT_EQ(mip.ctx.node.col_upper[2], 3);
  rec.bound_count = 0;
  upper_bound(2, 2.5);
  EXPECT_EQ(apply(), 1);
  EXPECT_EQ(upper(2), 2.5);
  EXPECT_EQ(mip.ctx.node.col_upper[2], 2.5);
  BbLpData &lp = mip.ctx.lpdata;
  const double kept_min = lp.min_residual[0], kept_max = lp.max_residual[0];
  bblpdata_recompute_row(&lp, mip.ctx.node.row_rhs.data(), mip.ctx.node.col_lower.data(),
                         mip.ctx.node.col_upper.data(), mip.ctx.ipdata.int_map.data(),
                         mip.ctx.ipdata.int_lower.data(), mip.ctx.ipdata.int_upper.data(), 0,
                         nullptr);
  EXPECT_DOUBLE_EQ(kept_min, lp.min_residual[0]);
  EXPECT_DOUBLE_EQ(kept_max, lp.max_residual[0]);
}

// A candidate that fixes such a column at its global bound leaves it free in the working model;
// the residual right-hand sides, which the root's separators read beside the global bounds,
// take it off its rows all the same (else the separators would leave out a fixed column whose
// terms the right-hand sides still hold).
TEST_F(BoundCandidatesTest, TheResidualFollowsAFixingOfTheGlobalBounds) {
  const int j = 2;
  const double relaxed = 4;
  ASSERT_EQ(modify_upper_bounds(mip.model, 1, &j, &relaxed), 0);
  lower_bound(2, 3);
  EXPECT_EQ(apply(), 2);
  EXPECT_EQ(mip.ctx.node.col_lower[2], 3);
  EXPECT_EQ(mip.ctx.node.col_upper[2], 3);
  EXPECT_EQ(upper(2), 4);
  EXPECT_EQ(residual, (std::vector<double>{27, 6}));
}

// Just past the upper bound (1e-9, within h = 1e-5, beyond the snap's 4e-10) the column is
// fixed at its upper bound: the working model never holds crossed bounds.
TEST_F(BoundCandidatesTest, ACandidateJustPastTheOtherBoundFixesTheColumn) {
  lower_bound(2, 3.000000001);
  EXPECT_EQ(apply(), 2);
  EXPECT_EQ(lower(2), 3);
  EXPECT_EQ(upper(2), 3);
}

TEST_F(BoundCandidatesTest, CrossingBoundsMakeTheNodeInfeasible) {
  const struct {
    int code;
    double value;
  } table[] = {{0, 2}, {~4, 6}, {~2, 3.1}, {3, 0.3}};
  for (const auto &c : table) {
    rec.bound_count = 0;
    add(c.code, c.value);
    EXPECT_EQ(apply(), -1) << c.code << " " << c.value;
  }
  EXPECT_EQ(lower(2), 0);
  EXPECT_EQ(upper(3), 5);
}

// Fixing x1 at 1 at the root follows its implications once and rebuilds the residual right-hand
// sides; the second candidate on the fixed column changes nothing.
TEST_F(BoundCandidatesTest, FixedBinaryFollowsItsImplicationsAndTheResidualFollows) {
  static int calls = 0;
  calls = 0;
  mip.ctx.propagation.slot(PropagatorId::kImplications) = [](const MipView &,
                                                             PropagatorCall &call) {
    EXPECT_EQ(call.column, 1);
    EXPECT_EQ(call.node, -1);
    ++calls;
    return 1;
  };
  lower_bound(1, 1);
  lower_bound(1, 1);
  upper_bound(4, 4);
  EXPECT_EQ(apply(), 3 + 1 + 1);
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(lower(1), 1);
  EXPECT_EQ(upper(4), 4);
  EXPECT_EQ(mip.ctx.ipdata.int_lower[mip.ctx.ipdata.int_map[1]], 1);
  EXPECT_EQ(residual, (std::vector<double>{29, 4}));
  EXPECT_EQ(mip.ctx.cuts.fixings, 2);
  // r1 = 2 x1 + x4 <= 6 with x1 = 1 and x4 at least 0 keeps at most 4 of slack.
  EXPECT_EQ(mip.ctx.structure.row_slack_cap[1], 4);
}

// An integer candidate at the root holds for the whole solve: the global bounds, which the
// separators and the residual right-hand sides read, take it as the working model does, and the
// side it does not move keeps its value.
TEST_F(BoundCandidatesTest, IntegerCandidatesReachTheGlobalBounds) {
  const struct {
    int code;
    double value, lower, upper;
  } table[] = {{~0, 4.5, 4, 10}, {0, 7.5, 3, 7}, {4, 2, 0, 2}, {~4, 5, 5, 5}, {~1, 1, 1, 1}};
  for (const auto &c : table) {
    SCOPED_TRACE(testing::Message() << c.code << " " << c.value);
    TinyMip fresh;
    ASSERT_EQ(fresh.build(candidate_mip()), 0);
    fresh.ctx.structure.row_slack_cap.assign(2, 1e30);
    std::vector<double> rhs = fresh.residual_rhs();
    CutCandidate one;
    one.bound_cols[0] = c.code;
    one.bound_values[0] = c.value;
    one.bound_count = 1;
    ASSERT_GE(divbandb_apply_bound_candidates(&fresh.ctx, &one, rhs.data(), probe.data()), 1);
    const int j = c.code < 0 ? ~c.code : c.code;
    EXPECT_EQ(fresh.model->lower[j], c.lower);
    EXPECT_EQ(fresh.model->upper[j], c.upper);
    EXPECT_EQ(fresh.ctx.node.col_lower[j], c.lower);
    EXPECT_EQ(fresh.ctx.node.col_upper[j], c.upper);
  }
}

TEST_F(BoundCandidatesTest, AContradictionOfTheImplicationsEndsTheRoutine) {
  mip.ctx.propagation.slot(PropagatorId::kImplications) = [](const MipView &, PropagatorCall &) {
    return -1;
  };
  upper_bound(1, 0);
  lower_bound(0, 10);
  EXPECT_EQ(apply(), -1);
  EXPECT_EQ(upper(1), 0);
  EXPECT_EQ(lower(0), 3);  // the candidate after the contradiction is not applied
}

// Below the root the candidates are read against the node's bounds and become changes of a node
// put above the current one, or of the node's own change where that moves the same bound: a
// child of the root that holds x4 <= 3 takes x0 <= 4, x3 >= 1 and x4 <= 2, not x0 <= 5 (no
// tightening there); the global bounds and the slack caps stay, and the root gets its own bounds
// back when the search leaves the child (x4 <= 5 too, which a node above the child would have
// learnt as 3), the child's when it comes back.
struct BoundCandidatesBelowTheRoot : ModelFixture {
  SearchContext ctx;
  CutCandidate rec;
  int root = -1, node = -1;

  void SetUp() override {
    ModelFixture::SetUp();
    load_dense_lp(model, candidate_mip());
    ASSERT_NO_FATAL_FAILURE(search_setup(ctx, model));
    ASSERT_NO_FATAL_FAILURE(search_start_at_root(ctx));
    root = ctx.tree.cur_node;
    ASSERT_EQ(node_new_bound_change(&ctx, root, 1, 4, 3, &node, 1, 1, 1, 0, -1e30), 0);
    ctx.cuts.cut_node_depth = 1;
    ctx.structure.row_slack_cap.assign(2, 1e30);
  }
  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  void add(int code, double v) {
    rec.bound_cols[rec.bound_count] = code;
    rec.bound_values[rec.bound_count++] = v;
  }
  int apply() {
    std::vector<int> probe(5);
    return divbandb_apply_bound_candidates(&ctx, &rec, nullptr, probe.data());
  }
};

TEST_F(BoundCandidatesBelowTheRoot, CandidatesHoldInTheNodesSubtreeOnly) {
  ASSERT_EQ(model->upper[4], 3);
  add(0, 5);   // x0 <= 5
  add(~3, 1);  // x3 >= 1
  add(4, 2);   // x4 <= 2, the bound the child's own change moves
  EXPECT_EQ(apply(), 3);
  rec.bound_count = 0;
  add(0, 4);   // x0 <= 4, a second change above the child
  add(0, 6);   // x0 <= 6: the node holds 4 already
  EXPECT_EQ(apply(), 2);
  EXPECT_EQ(model->upper[0], 4);
  EXPECT_EQ(model->lower[3], 1);
  EXPECT_EQ(model->upper[4], 2);
  EXPECT_EQ(ctx.node.col_upper[0], 10);
  EXPECT_EQ(ctx.node.col_lower[3], 0.4);
  EXPECT_EQ(ctx.structure.row_slack_cap[0], 1e30);
  const int parent = ctx.tree.pool.nodes[node].parent;
  ASSERT_GE(parent, 0);
  EXPECT_TRUE(ctx.tree.pool.nodes[parent].flags & kNodeAuxiliary);
  ASSERT_EQ(node_switch_path(node, root, &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[0], 10);
  EXPECT_EQ(model->lower[3], 0.4);
  EXPECT_EQ(model->upper[4], 5);
  ASSERT_EQ(node_switch_path(root, node, &ctx, nullptr), 0);
  EXPECT_EQ(model->upper[0], 4);
  EXPECT_EQ(model->lower[3], 1);
  EXPECT_EQ(model->upper[4], 2);
}

TEST_F(BoundCandidatesBelowTheRoot, FixingsCountAndCrossingBoundsEndTheNode) {
  add(~4, 3);  // x4 >= 3 meets the node's x4 <= 3: a fixing
  EXPECT_EQ(apply(), 2);
  EXPECT_EQ(model->lower[4], 3);
  rec.bound_count = 0;
  add(~2, 3.5);  // x2 >= 3.5 beyond its upper bound 3
  EXPECT_EQ(apply(), -1);
}

// The bounds that the acceptance check derives from random rows, applied at the root, keep
// every integer point of the MIP: the oracle finds each one within the new bounds whenever it
// was feasible before.
TEST(BoundCandidatesOracle, AppliedBoundsKeepEveryFeasiblePoint) {
  int applied = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 4, 1, 3);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    mip.ctx.structure.row_slack_cap.assign(lp.rhs.size(), 1e30);
    const int n = mip.cols();
    CutCandidate rec;
    std::vector<int> rc(n);
    std::vector<double> rv(n), x(n, 0.0);
    rec.cols = rc.data();
    rec.coefs = rv.data();
    for (int i = 0; i < mip.rows(); ++i) {
      // The row less the continuous column at its bound that helps it most: a one-column
      // candidate per integer column whose other columns sit at their best bounds.
      for (int j = 0; j < n - 1; ++j) {
        if (lp.a[i][j] == 0) continue;
        const bool le = lp.types[i] == 'L';
        double rhs = lp.rhs[i];
        for (int k = 0; k < n; ++k) {
          if (k == j) continue;
          const double a = le ? lp.a[i][k] : -lp.a[i][k];
          rhs -= (le ? 1 : -1) * (a > 0 ? a * lp.lower[k] : a * lp.upper[k]);
        }
        std::vector<int> cols{j};
        std::vector<double> coefs{lp.a[i][j]};
        std::vector<double> lower = mip.lower(), upper = mip.upper();
        cutgen_check_cut(&rec, le ? 1 : -1, 1, cols.data(), coefs.data(), rhs, "TEST", 1, 0, 1e-10,
                         1e-6, lower.data(), upper.data(), x.data(), nullptr, n, 1, &mip.ctx);
      }
    }
    std::vector<double> residual = mip.residual_rhs();
    std::vector<int> probe(n);
    const int rc_apply =
        divbandb_apply_bound_candidates(&mip.ctx, &rec, residual.data(), probe.data());
    ASSERT_GE(rc_apply, 0) << "seed " << seed;  // the MIP has a feasible point
    applied += rec.bound_count;
    for (int j = 0; j < n; ++j) {
      OracleCut at_least{{j}, {1}, 'G', mip.lower()[j]};
      OracleCut at_most{{j}, {1}, 'L', mip.upper()[j]};
      EXPECT_TRUE(oracle_check_cut(lp, at_least, lp.lower, lp.upper).valid) << seed << " " << j;
      EXPECT_TRUE(oracle_check_cut(lp, at_most, lp.lower, lp.upper).valid) << seed << " " << j;
    }
    EXPECT_EQ(residual, mip.residual_rhs());
  }
  EXPECT_GT(applied, 5);
}

}  // namespace
