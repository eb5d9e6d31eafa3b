// The cut passes of tree nodes: the tree pass's cuts hold within the node's bounds (the validity
// oracle) and each is tied to the node by an entry of its fixing list; the passes' early returns;
// the quick cuts bring back a violated pool cut without rewriting it with the node's fixed
// columns; and whole solves with the tree cuts on (random models and facility models) reach the
// optimum of the solve without them and, for pure integer models, the enumerated optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "mip/cuts/quick_node_cuts.h"
#include "mip/nodes/node_changes.h"
#include "mip/tree/node_cut_passes.h"
#include "model/cut_pool.h"
#include "tests/mip/cut_round_fixture.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/mip/random_facility_mip.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "zunka.h"

namespace {

constexpr int kNode = 5;
constexpr int kTreeDefaultBits = 0x4FFE;

NodeCutCall tree_call(int limit) {
  NodeCutCall c;
  c.cut_limit = limit;
  c.max_passes = 4;
  c.cut_level = kRoundAllBits | 0x4000;
  c.lp_status = 1;
  return c;
}

// The pool cuts named by the local-cut entries of node kNode's fixing list.
std::vector<int> cuts_on_node(const MipBnbContext &ctx) {
  std::vector<int> cuts;
  const BnbNodePool &pool = ctx.tree.pool;
  for (int e = pool.nodes[kNode].fix_head; e >= 0; e = pool.bins[e].next) {
    const int k = node_local_cut_of(&ctx, pool.bins[e].code);
    if (k >= 0) cuts.push_back(k);
  }
  return cuts;
}

// The fixture at node kNode of depth 1, where column j is fixed at its lower bound. False when
// the node's relaxation is not solved.
bool at_fixed_node(CutRoundFixture &f, int j) {
  const double lower = f.mip.model->lower[j];
  EXPECT_EQ(ZKmodifyUpperBounds(f.mip.model, 1, &j, &lower), 0);
  f.mip.at_node(1, kNode);
  return relaxation_solved(solve_relaxation(&f.mip));
}

TEST(NodeCutPass, CutsHoldAtTheNodeAndAreTiedToIt) {
  int with_cuts = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    CutRoundFixture f;
    f.build(oracle_random_mip(seed, 7, 2, 5), false);
    if (::testing::Test::HasFatalFailure()) return;
    if (!at_fixed_node(f, static_cast<int>(seed % 7))) continue;
    NodeCutCall call = tree_call(200);
    const int changed = divbandb_node_cut_pass(&f.mip.ctx, &call);
    EXPECT_EQ(call.error, 0);
    const std::vector<OracleCut> pool = oracle_pool_cuts(f.mip.model);
    EXPECT_EQ(changed, call.cuts_added + call.bound_changes > 0);
    for (const OracleCut &c : pool) EXPECT_TRUE(c.flags & kCutFlagLocal);
    EXPECT_EQ(cuts_on_node(f.mip.ctx).size(), pool.size());
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
    with_cuts += !pool.empty();
  }
  EXPECT_GT(with_cuts, 3);
}

// Nothing is added without room: a limit of 0, or a relaxation one row short of its row limit;
// a model without integer columns gets the answer 1 and no cut.
TEST(NodeCutPass, EarlyReturns) {
  DenseLp continuous = oracle_random_mip(3, 7, 2, 5);
  continuous.var_types.assign(continuous.var_types.size(), 'C');
  const struct {
    const char *name;
    DenseLp lp;
    int limit, row_limit_over_rows, answer;
  } cases[] = {
      {"limit 0", oracle_random_mip(3, 7, 2, 5), 0, -1, 0},
      {"row limit", oracle_random_mip(3, 7, 2, 5), 200, 1, 0},
      {"continuous", continuous, 200, -1, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(c.lp, false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(at_fixed_node(f, 0));
    if (c.row_limit_over_rows >= 0) f.mip.ctx.cuts.row_limit = f.mip.rows() + c.row_limit_over_rows;
    NodeCutCall call = tree_call(c.limit);
    EXPECT_EQ(divbandb_node_cut_pass(&f.mip.ctx, &call), c.answer);
    EXPECT_EQ(call.cuts_added, 0);
    EXPECT_EQ(f.pool_size(), 0);
    NodeCutCall rounds = tree_call(c.limit);
    EXPECT_EQ(divbandb_node_cut_rounds(&f.mip.ctx, &rounds), c.answer);
    EXPECT_EQ(f.pool_size(), 0);
  }
}

// y0 + y1 + y2 <= 2 over binaries, and the inactive pool cut y0 + y1 <= 1.
DenseLp triple() {
  return DenseLp{{{1, 1, 1}}, "L", {2}, {-2, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
}

// At a node that fixes y0 at 1 the point (1, 0.5, 0.5) violates the cut, which comes back as it
// is: read with y0 at its bound, not rewritten into y1 <= 0, which would cut off (0, 1, 1) at a
// node where y0 is 0.
TEST(QuickNodeCuts, ActivatedPoolCutsKeepTheirFixedColumns) {
  CutRoundFixture f;
  f.build(triple(), false);
  if (::testing::Test::HasFatalFailure()) return;
  const int8_t status[] = {0};
  const char sense[] = {'L'};
  const int begin[] = {0, 2}, cols[] = {0, 1};
  const double coefs[] = {1, 1}, rhs[] = {1};
  ASSERT_EQ(cutpool_add_cuts(f.mip.model, 1, status, sense, begin, coefs, cols, rhs, 0), 0);
  const int j = 0;
  const double one = 1;
  ASSERT_EQ(ZKmodifyLowerBounds(f.mip.model, 1, &j, &one), 0);
  f.mip.at_node(1, kNode);
  f.mip.ctx.relax.snapshot.x = {1, 0.5, 0.5};
  f.mip.ctx.work.work_i.assign(64, 0);
  int added = 0, error = -1, lp_status = 1;
  EXPECT_EQ(divbandb_node_quick_cuts(&f.mip.ctx, &added, 1000, 0, &error, &lp_status), 1);
  EXPECT_EQ(error, 0);
  const std::vector<OracleCut> pool = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(pool.size(), 1u);
  int8_t active = 0;
  cutpool_get_cut(f.mip.model, 0, &active, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr);
  EXPECT_NE(active, 0);
  EXPECT_EQ(pool[0].rhs, 1);
  ASSERT_EQ(pool[0].cols.size(), 2u);
  EXPECT_EQ(pool[0].coefs[0], 1);
}

// Whole solves with the root cuts off, so that the tree does the cut work.
struct TreeCutsSolve : PresolveLevelSolve {
  LevelSolved solve_tree(const DenseLp &lp, int tree_level) {
    LevelSolved out;
    fresh();
    load_dense_lp(model, lp);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TREE, tree_level), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTDEPTH, 50), 0);
    EXPECT_EQ(ZKsolveMIP(model, &out.status), 0);
    EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_NUM_TOTAL_CUTS, &cuts), 0);
    if (out.status != 1) return out;
    out.x.resize(lp.costs.size());
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &out.objective), 0);
    EXPECT_EQ(ZKgetMIPPrimalSolution(model, out.x.data()), 0);
    return out;
  }
  int cuts = 0;  // the cuts of the last solve
};

class TreeCutsSolveSeeds : public TreeCutsSolve, public ::testing::WithParamInterface<int> {};

TEST_P(TreeCutsSolveSeeds, SolvesWithTreeCutsReachTheOptimum) {
  int with_tree_cuts = 0;
  const uint32_t first = 1 + 32 * static_cast<uint32_t>(GetParam());
  for (uint32_t seed = first; seed < first + 32; ++seed) {
    SCOPED_TRACE(seed);
    DenseLp lp = oracle_random_mip(seed, 11, seed % 2 ? 0 : 3, 7);
    if (seed % 4 < 2) {  // the same model as a maximisation
      lp.sense = -1;
      for (double &c : lp.costs) c = -c;
    }
    const LevelSolved plain = solve_tree(lp, 0);
    const LevelSolved cuts = solve_tree(lp, kRoundAllBits | 0x4000);
    with_tree_cuts += this->cuts > 0;
    ASSERT_EQ(cuts.status, plain.status);
    if (plain.status != 1) continue;
    EXPECT_NEAR(cuts.objective, plain.objective, 1e-6 * (1 + std::fabs(plain.objective)));
    EXPECT_EQ(mip_point_violation(lp, cuts.x), "");
    if (seed % 2) {
      const double best = lp.sense * enumerated_optimum(lp, lp.lower, lp.upper);
      EXPECT_NEAR(cuts.objective, best, 1e-6 * (1 + std::fabs(best)));
    }
  }
  EXPECT_GT(with_tree_cuts, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, TreeCutsSolveSeeds, ::testing::Range(0, 4));

// Facility models, whose quick node cuts find structure cuts, with the tree's default level
// against the solve without tree cuts and, for the pure integer models, enumeration.
TEST_F(TreeCutsSolve, FacilityModelsWithTreeCutsReachTheOptimum) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    const bool pure = seed % 2 == 0;
    const DenseLp lp = random_facility_mip(seed, pure);
    const LevelSolved plain = solve_tree(lp, 0);
    const LevelSolved cuts = solve_tree(lp, kTreeDefaultBits);
    ASSERT_EQ(cuts.status, plain.status);
    if (plain.status != 1) continue;
    EXPECT_NEAR(cuts.objective, plain.objective, 1e-6 * (1 + std::fabs(plain.objective)));
    EXPECT_EQ(mip_point_violation(lp, cuts.x), "");
    if (pure) {
      const double best = enumerated_optimum(lp, lp.lower, lp.upper);
      EXPECT_NEAR(cuts.objective, best, 1e-6 * (1 + std::fabs(best)));
    }
  }
}

}  // namespace
