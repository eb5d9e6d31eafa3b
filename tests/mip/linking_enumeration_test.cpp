// The block solve over the linking columns: a list it cannot take (a column of range 2) runs
// nothing; two blocks joined by one binary end at the better block solution, the leaf that the
// cutoff of the first one leaves empty settled by its propagation without a sub-MIP; on random
// two-block models a complete enumeration ends at the enumerated optimum, every point offered
// holds the model, and the integer bounds, the model's bounds, its parameters and the cut pool
// are as they were; a stop after the first leaf leaves the enumeration incomplete; the root's
// reduced costs narrow the sub-MIPs of the leaves after an incumbent without losing the optimum;
// whole solves of such models reach the enumerated optimum and credit the linking solve's
// statistics row with the points of its leaves.
#include "mip/heuristics/linking_enumeration.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/analysis/row_data.h"
#include "mip/context/submip_request.h"
#include "mip/entry/mip_view_services.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/root_bookkeeping.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/mip/rounding_fixture.h"

namespace {

// Two blocks of `per_block` binaries, each with `rows` knapsack rows of random weights that the
// last column, the link, enters with weight `link_weight` (its value uses up room in both),
// costs negative (values to collect) and the link paying `link_cost`.
DenseLp two_blocks(std::mt19937 &gen, int per_block, int rows, double link_weight,
                   double link_cost) {
  std::uniform_int_distribution<int> weight(1, 6), value(1, 9);
  const int n = 2 * per_block + 1;
  DenseLp lp;
  for (int block = 0; block < 2; ++block)
    for (int r = 0; r < rows; ++r) {
      std::vector<double> row(n, 0);
      double total = 0;
      for (int j = 0; j < per_block; ++j) total += row[block * per_block + j] = weight(gen);
      row[n - 1] = link_weight;
      lp.a.push_back(row);
      lp.types += 'L';
      lp.rhs.push_back(std::floor(total / 2));
    }
  for (int j = 0; j + 1 < n; ++j) lp.costs.push_back(-value(gen));
  lp.costs.push_back(link_cost);
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.var_types = std::string(n, 'I');
  return lp;
}

struct LinkingRun : HeuristicContextRun {
  // Set up as inside an integer solve, the root relaxation solved and analysed.
  bool start_solved(const DenseLp &dense) {
    start(dense);
    if (::testing::Test::HasFatalFailure()) return false;
    model->mip_active = 1;
    EXPECT_EQ(bandb_load_row_matrix(&ctx), 0);
    // The row data the search builds before anything reads its rows' activities.
    EXPECT_EQ(bandb_refresh_row_data(&ctx), 0);
    int status = 0, below = 0, error = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, ctx.work.work_i.data(), 0, &below,
                           0, 0, 0);
    if (status != kRelaxOptimal && status != kRelaxBasicOptimal) return false;
    return bandb_relaxation_outcome(&ctx, status, 1, &error) == kOutcomeUsable && error == 0;
  }
  int solve_by_submip(std::vector<int> columns, int *complete, int stop_at_first = 0) {
    const double *x = ctx.relax.snapshot.x.data(), *dj = ctx.relax.snapshot.dj.data();
    return knapsolve_solve_by_submip(&ctx, static_cast<int>(columns.size()), columns.data(), x, dj,
                                     complete, stop_at_first, -1);
  }
};

TEST_F(LinkingRun, AListWithAColumnOfRangeTwoRunsNothing) {
  std::mt19937 gen(3);
  DenseLp dense = two_blocks(gen, 4, 2, 2, 1);
  dense.upper[0] = 2;
  ASSERT_TRUE(start_solved(dense));
  const HeuristicVisibleState before = visible_state();
  const int lp_count = ctx.stats.lp_count;
  int complete = -1;
  EXPECT_EQ(solve_by_submip({8, 0}, &complete), 0);
  EXPECT_EQ(complete, 0);
  EXPECT_EQ(ctx.stats.lp_count, lp_count);
  EXPECT_TRUE(before == visible_state());
}

// The sub-MIPs the search's service started.
int g_subsolves = 0;
int count_subsolve(MipBnbContext *search, SubMipSettings *settings, SubMipCounters *counters,
                   SubMipReport *report) {
  ++g_subsolves;
  return mip_search_services().start_subsolve(search, settings, counters, report);
}

// The leaf of the link at 0 (the relaxation's side) holds the optimum; that of the link at 1,
// whose best point is -18, is empty under the optimum's cutoff: its propagation settles it
// without a sub-MIP. The incumbent is the optimum and the enumeration is complete.
TEST_F(LinkingRun, TwoBlocksJoinedByOneBinaryEndAtTheirOptimum) {
  std::mt19937 gen(11);
  const DenseLp dense = two_blocks(gen, 4, 2, 2, -4);
  const double optimum = enumerated_optimum(dense, dense.lower, dense.upper);
  ASSERT_TRUE(start_solved(dense));
  static MipServices counting = mip_search_services();
  counting.start_subsolve = count_subsolve;
  ctx.services = &counting;
  g_subsolves = 0;
  const HeuristicVisibleState before = visible_state();
  int complete = -1;
  EXPECT_EQ(solve_by_submip({8}, &complete), 0);
  EXPECT_EQ(complete, 1);
  EXPECT_EQ(g_subsolves, 1);
  ASSERT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_NEAR(incumbent_min_objective(), optimum, 1e-6);
  EXPECT_TRUE(dense_feasible(dense, incumbent_point()));
  EXPECT_TRUE(before == visible_state());
}

// The columns each sub-MIP's own problem holds fixed, in the order the sub-MIPs start.
std::vector<int> g_fixed_per_subsolve;
int record_subsolve_fixings(MipBnbContext *search, SubMipSettings *settings,
                            SubMipCounters *counters, SubMipReport *report) {
  int fixed = 0;
  if (const SubMipShape *shape = settings->shape)
    for (size_t j = 0; j < shape->lower.size(); ++j) fixed += shape->lower[j] == shape->upper[j];
  g_fixed_per_subsolve.push_back(fixed);
  return mip_search_services().start_subsolve(search, settings, counters, report);
}

// With the root relaxation's reduced costs recorded, the leaves after the one whose sub-MIP found
// the first incumbent are tightened against it: their sub-MIPs' own problems hold at least as
// many fixed columns as without the costs, on some models more, and every complete enumeration
// still ends at the enumerated optimum.
TEST_F(LinkingRun, RootReducedCostsTightenTheLeavesAfterAnIncumbent) {
  std::mt19937 gen(7);
  std::uniform_int_distribution<int> link_weight(0, 4), link_cost(-8, 4);
  static MipServices recording = mip_search_services();
  recording.start_subsolve = record_subsolve_fixings;
  int tightened = 0;
  for (int trial = 0; trial < 12; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp dense = two_blocks(gen, 5, 2, link_weight(gen), link_cost(gen));
    const double optimum = enumerated_optimum(dense, dense.lower, dense.upper);
    std::vector<int> fixed[2];
    for (const int with_costs : {0, 1}) {
      ASSERT_TRUE(start_solved(dense));
      if (with_costs) {
        const RelaxationSnapshot &snap = ctx.relax.snapshot;
        ctx.relax.root_reduced_costs = snap.dj;
        ctx.relax.root_objective_for_fixing = snap.obj * ctx.lpdata.obj_sign;
        ctx.relax.root_reduced_costs_valid = 1;
      }
      ctx.services = &recording;
      g_fixed_per_subsolve.clear();
      const HeuristicVisibleState before = visible_state();
      int complete = -1;
      EXPECT_EQ(solve_by_submip({2 * 5}, &complete), 0);
      EXPECT_TRUE(before == visible_state());
      if (complete) {
        ASSERT_EQ(ctx.outcome.mip_status, 3);
        EXPECT_NEAR(incumbent_min_objective(), optimum, 1e-6);
      }
      fixed[with_costs] = g_fixed_per_subsolve;
    }
    ASSERT_EQ(fixed[0].size(), fixed[1].size());
    for (size_t k = 0; k < fixed[0].size(); ++k) EXPECT_GE(fixed[1][k], fixed[0][k]);
    tightened += fixed[1] != fixed[0];
  }
  EXPECT_GT(tightened, 0);
}

// Random two-block models with one or two links (the second link a block column): a complete
// enumeration ends at the enumerated optimum and leaves the state as it was; a stop after the
// first leaf is never complete.
TEST_F(LinkingRun, RandomTwoBlockModelsEndAtTheEnumeratedOptimum) {
  std::mt19937 gen(2027);
  std::uniform_int_distribution<int> link_weight(0, 4), link_cost(-8, 4);
  int completed = 0;
  for (int trial = 0; trial < 16; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp dense = two_blocks(gen, 4, 2, link_weight(gen), link_cost(gen));
    const double optimum = enumerated_optimum(dense, dense.lower, dense.upper);
    const std::vector<int> columns = trial % 2 ? std::vector<int>{8, 0} : std::vector<int>{8};
    for (const int stop_at_first : {0, 1}) {
      if (!start_solved(dense)) continue;
      const HeuristicVisibleState before = visible_state();
      int complete = -1;
      EXPECT_EQ(solve_by_submip(columns, &complete, stop_at_first), 0);
      EXPECT_TRUE(before == visible_state());
      if (ctx.outcome.mip_status == 3) {
        EXPECT_TRUE(dense_feasible(dense, incumbent_point()));
        EXPECT_GE(incumbent_min_objective(), optimum - 1e-6);
      }
      if (stop_at_first) {
        EXPECT_EQ(complete, 0);
        continue;
      }
      completed += complete;
      if (!complete) continue;
      ASSERT_EQ(ctx.outcome.mip_status, 3);
      EXPECT_NEAR(incumbent_min_objective(), optimum, 1e-6);
    }
  }
  EXPECT_GT(completed, 10);
}

// Whole solves of two cycles of 15 binaries joined by a binary in all 60 rows (b_r + b_(r+1) +
// link <= 2, each row twice): with the link at 1 each cycle keeps 7 of its binaries, at 0 all
// 15, so the optimum is max(30, 14 + value of the link).
struct LinkingSolve : PresolveLevelSolve {
  // The solve without presolve and without the rounding of relaxations, which runs first at the
  // root and would leave the linking solve no better incumbent to hand over.
  LevelSolved solve_unrounded(const DenseLp &lp) {
    LevelSolved out;
    fresh();
    load_dense_lp(model, lp);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE,
                                     686 | ZK_MIP_TREE_NO_RELAX_ROUNDING),
              0);
    EXPECT_EQ(ZKsolveMIP(model, &out.status), 0);
    if (out.status != 1) return out;
    out.x.resize(lp.costs.size());
    EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &out.objective), 0);
    EXPECT_EQ(ZKgetMIPPrimalSolution(model, out.x.data()), 0);
    return out;
  }
};

DenseLp two_cycles_and_a_link(double link_value) {
  const int per_block = 15, n = 2 * per_block + 1;
  DenseLp lp;
  for (int block = 0; block < 2; ++block)
    for (int r = 0; r < 2 * per_block; ++r) {
      std::vector<double> row(n, 0);
      row[block * per_block + r % per_block] = 1;
      row[block * per_block + (r + 1) % per_block] = 1;
      row[n - 1] = 1;
      lp.a.push_back(row);
      lp.types += 'L';
      lp.rhs.push_back(2);
    }
  lp.costs.assign(n, -1);
  lp.costs.back() = -link_value;
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.var_types = std::string(n, 'I');
  return lp;
}

// The statistics row of the linking solve, {calls, found, used}; calls 0 when it did not run.
struct LinkingRow {
  double calls = 0, found = 0, used = 0;
};
LinkingRow linking_row(SolverModel *model) {
  LinkingRow row;
  int rows = 0;
  EXPECT_EQ(ZKgetMIPStatisticsCount(model, &rows), 0);
  for (int r = 0; r < rows; ++r) {
    char name[ZK_MIP_STAT_NAME_LENGTH];
    int family = 0;
    LinkingRow here;
    EXPECT_EQ(ZKgetMIPStatisticsRow(model, r, name, &family, &here.calls, nullptr, &here.found,
                                    &here.used),
              0);
    if (family == ZK_MIP_STAT_HEURISTIC && std::string(name) == "linking solve") row = here;
  }
  return row;
}

// Whole solves reach the optimum, and in those that run the linking solve its statistics row
// holds the incumbent its leaves' sub-MIPs handed over.
TEST_F(LinkingSolve, TwoCyclesJoinedByALinkReachTheirOptimum) {
  int enumerated = 0;
  for (const double link_value : {10.0, 16.0, 17.0, 25.0}) {
    SCOPED_TRACE(link_value);
    const DenseLp dense = two_cycles_and_a_link(link_value);
    const double optimum = -std::max(30.0, 14 + link_value);
    const LevelSolved solved = solve_unrounded(dense);
    ASSERT_EQ(solved.status, 1);
    EXPECT_NEAR(solved.objective, optimum, 1e-6);
    EXPECT_TRUE(dense_feasible(dense, solved.x));
    const LinkingRow row = linking_row(model);
    if (row.calls == 0) continue;
    ++enumerated;
    EXPECT_GE(row.found, 1);
    EXPECT_GE(row.used, 1);
  }
  EXPECT_GE(enumerated, 3);
}

}  // namespace
