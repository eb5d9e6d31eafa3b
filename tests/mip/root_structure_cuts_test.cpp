// The root structure cut pass on small facility-location models (facility rows over binary
// assignments, switch rows over continuous ones, rows of one binary among other columns): every
// cut it leaves in the pool holds at every feasible point (the enumeration oracle), the caller's
// counters follow the pool, the bound never falls; its gates; and whole solves of such models
// with the root cuts reach the optimum of enumeration and of the solve without cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "dispatch/basis_install.h"
#include "mip/context/cut_statistics.h"
#include "mip/tree/root_cut_rounds.h"
#include "mip/tree/root_structure_cuts.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/cut_round_fixture.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/mip/random_facility_mip.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "zunka.h"

namespace {

RootStructureCall structure_call(CutRoundFixture *f, StructureRowList *rows, int room) {
  RootStructureCall c;
  c.ws = &f->ws;
  c.scratch = &f->scratch;
  c.bound_cands = &f->cand;
  c.stats = &f->stats;
  c.rows = rows;
  c.cut_level = kRoundAllBits;
  c.room = room;
  return c;
}

TEST(RootStructureCuts, EveryCutHoldsAndTheCountersFollowThePool) {
  int with_cuts = 0, removed = 0, facility_cuts = 0, switch_cuts = 0;
  for (uint32_t seed = 1; seed <= 40; ++seed) {
    SCOPED_TRACE(seed);
    CutRoundFixture f;
    f.build(random_facility_mip(seed, seed % 2 == 0));
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    StructureRowList rows;
    ASSERT_EQ(cutpool_build_special_row_list(&rows, &ctx), 0);
    const double start = ctx.relax.snapshot.obj;
    RootStructureCall call = structure_call(&f, &rows, 200);
    EXPECT_EQ(divbandb_root_structure_cuts(&ctx, &call), 0);
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
    EXPECT_EQ(f.pool_size(), call.cuts_added);
    EXPECT_EQ(call.pass_cuts, call.cuts_added);
    EXPECT_EQ(call.room, 200 - call.cuts_added);
    if (call.stop == 0) {
      EXPECT_GE(ctx.relax.snapshot.obj, start - 1e-6 * (1 + std::fabs(start)));
    }
    with_cuts += call.cuts_added > 0;
    removed += call.slack_removed;
    for (const StructureRow &r : rows.facility_rows) facility_cuts += r.cuts;
    for (const StructureRow &r : rows.disagg_rows) switch_cuts += r.cuts;
  }
  EXPECT_GT(with_cuts, 10);
  EXPECT_GT(removed, 0);
  EXPECT_GT(facility_cuts, 0);
  EXPECT_GT(switch_cuts, 0);
}

// The start of the re-solve after the disaggregation cuts of a switch row, on the statuses of
// columns (x1, x2, x3, y1, y2) over x1 + x2 + x3 - 2 y1 - 2 y2 <= 0, y2 <= 1 and x2 <= 5 (x1
// and x3 alone in the row, x3 unbounded below, y1 alone in the row): B basic, L / U at the
// lower / upper bound; og is y's coefficient in the row read as <= (+1 for the complemented
// reading x + u y <= u).
TEST(RootStructureCuts, TheStartMovesForTheDisaggregationCuts) {
  constexpr int B = 0, L = -1, U = -2;
  const struct {
    const char *name;
    int y;
    double og;
    std::vector<int> cols, rows;
    short x2_class;
    std::vector<int> want_cols, want_rows;
  } cases[] = {
      {"y at lower opens the row",
       3,
       -2,
       {U, U, U, L, B},
       {L, B, L},
       0,
       {U, U, U, U, B},
       {L, B, L}},
      {"complemented y at upper opens it",
       3,
       1,
       {U, U, U, U, B},
       {L, B, L},
       0,
       {U, U, U, L, B},
       {L, B, L}},
      {"y already at the bound that opens",
       3,
       -2,
       {U, U, U, U, B},
       {L, B, L},
       0,
       {U, U, U, U, B},
       {L, B, L}},
      {"basic y alone in the row takes the slack's place",
       3,
       -2,
       {U, U, U, B, B},
       {L, B, L},
       0,
       {U, U, U, U, B},
       {B, B, L}},
      {"basic y alone in a row already basic",
       3,
       -2,
       {U, U, U, B, L},
       {B, B, L},
       0,
       {U, U, U, B, L},
       {B, B, L}},
      {"basic y in two rows: the columns alone in the row go down",
       4,
       -2,
       {U, U, U, L, B},
       {L, B, L},
       0,
       {L, U, U, L, B},
       {L, B, L}},
      {"a column locked only upwards goes down too",
       4,
       -2,
       {U, U, L, L, B},
       {L, B, L},
       kColLockedUp,
       {L, L, L, L, B},
       {L, B, L}},
  };
  DenseLp lp;
  lp.a = {{1, 1, 1, -2, -2}, {0, 0, 0, 0, 1}, {0, 1, 0, 0, 0}};
  lp.types = "LLL";
  lp.rhs = {0, 1, 5};
  lp.costs = {0, 0, 0, 0, 0};
  lp.lower = {0, 0, -1e30, 0, 0};
  lp.upper = {1, 1, 1, 1, 1};
  lp.var_types = "CCCBB";
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    mip.ctx.lpdata.col_class.assign(6, 0);
    mip.ctx.lpdata.col_class[1] = c.x2_class;
    std::vector<int> cols = c.cols, rows = c.rows;
    divbandb_disagg_cut_statuses(&mip.ctx, c.y, c.og, {0, 1, 2}, &cols, &rows);
    EXPECT_EQ(cols, c.want_cols);
    EXPECT_EQ(rows, c.want_rows);
  }
}

// The plant-location cuts of x1 + x2 + x3 - 3 y <= 0 over binaries: each x_i <= y the row
// proves; with room for two cuts the third is refused.
TEST(RootStructureCuts, FacilityRowGivesItsPlantLocationCuts) {
  for (int room : {200, 2}) {
    SCOPED_TRACE(room);
    DenseLp lp;
    lp.a = {{1, 1, 1, -3}, {1, 1, 1, 0}};
    lp.types = "LG";
    lp.rhs = {0, 1};
    lp.costs = {1, 1, 1, 4};
    lp.lower = {0, 0, 0, 0};
    lp.upper = {1, 1, 1, 1};
    lp.var_types = "BBBB";
    CutRoundFixture f;
    f.build(lp);
    if (::testing::Test::HasFatalFailure()) return;
    StructureRowList rows;
    ASSERT_EQ(cutpool_build_special_row_list(&rows, &f.mip.ctx), 0);
    ASSERT_EQ(rows.facility_count, 1);
    RootStructureCall call = structure_call(&f, &rows, room);
    call.cut_level = 0x10;
    EXPECT_EQ(divbandb_root_structure_cuts(&f.mip.ctx, &call), 0);
    EXPECT_EQ(rows.facility_rows[0].cuts, std::min(room, 3));
    EXPECT_EQ(f.stats.planloc_cuts, static_cast<uint32_t>(std::min(room, 3)));
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
    // With all three cuts the relaxation must spread the demand, x_i = y = 1/3, and every cut
    // binds; with two of them the cuts left slack leave the pool again.
    if (room > 3) {
      EXPECT_NEAR(f.mip.ctx.relax.snapshot.x[3], 1.0 / 3, 1e-7);
      EXPECT_EQ(f.pool_size(), 3);
    }
    EXPECT_EQ(f.pool_size(), call.pass_cuts);
    EXPECT_EQ(call.pass_cuts + call.slack_removed, std::min(room, 3));
    for (const OracleCut &cut : oracle_pool_cuts(f.mip.model)) {
      ASSERT_EQ(cut.cols.size(), 2u);
      EXPECT_EQ(cut.cols[1], 3);
      EXPECT_EQ(cut.coefs[0], 1);
      EXPECT_EQ(cut.coefs[1], -1);
      EXPECT_EQ(cut.rhs, 0);
      EXPECT_TRUE(cut.flags & kCutFlagBinaryOnly);
    }
  }
}

// The basis statuses of the columns and the first `rows` rows, basic ones as 0.
std::vector<int> basis_categories(SolverModel *model, int cols, int rows) {
  std::vector<int> col_status(cols), row_status(basis_row_count(model));
  EXPECT_EQ(query_basis(model, col_status.data(), row_status.data()), 0);
  col_status.insert(col_status.end(), row_status.begin(), row_status.begin() + rows);
  for (int &s : col_status) s = std::min(s, 0);
  return col_status;
}

// x1 + x2 + x3 - 3 y <= 0 with y paid to open and 2 z <= 1 keeping the point fractional: the
// point satisfies every cut x_i <= y, so the re-solve starts from the basis the pass began with
// and needs no simplex iteration, and the columns and rows keep their statuses.
TEST(RootStructureCuts, APassThatMovesNothingKeepsTheBasis) {
  DenseLp lp;
  lp.a = {{1, 1, 1, -3, 0}, {1, 1, 1, 0, 0}, {0, 0, 0, 0, 2}};
  lp.types = "LGL";
  lp.rhs = {0, 1, 1};
  lp.costs = {1, 2, 3, -1, -1};
  lp.lower = {0, 0, 0, 0, 0};
  lp.upper = {1, 1, 1, 1, 1};
  lp.var_types = "BBBBB";
  CutRoundFixture f;
  f.build(lp);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_NEAR(f.mip.ctx.relax.snapshot.x[3], 1, 1e-9);
  const std::vector<int> before = basis_categories(f.mip.model, 5, 3);
  StructureRowList rows;
  ASSERT_EQ(cutpool_build_special_row_list(&rows, &f.mip.ctx), 0);
  RootStructureCall call = structure_call(&f, &rows, 200);
  call.cut_level = 0x10;
  EXPECT_EQ(divbandb_root_structure_cuts(&f.mip.ctx, &call), 0);
  EXPECT_EQ(rows.facility_rows[0].cuts, 3);
  EXPECT_EQ(call.stop, 0);
  int iterations = -1, barrier = 0, nonlinear = 0;
  ASSERT_EQ(query_lp_iterations(f.mip.model, &iterations, &barrier, &nonlinear), 0);
  EXPECT_EQ(iterations, 0);
  EXPECT_EQ(basis_categories(f.mip.model, 5, 3), before);
}

// x1 + x2 - 2 y <= 0 with x1 >= 0.9 and 2 y <= 1: the relaxation is feasible, with x1 <= y it
// is not. The root is settled, the cuts stay and the counters hold them.
TEST(RootStructureCuts, InfeasibleAfterTheCutsSettlesTheRootAndKeepsThem) {
  DenseLp lp;
  lp.a = {{1, 1, -2}, {1, 0, 0}, {0, 0, 2}};
  lp.types = "LGL";
  lp.rhs = {0, 0.9, 1};
  lp.costs = {1, 1, 1};
  lp.lower = {0, 0, 0};
  lp.upper = {1, 1, 1};
  lp.var_types = "BBB";
  CutRoundFixture f;
  f.build(lp);
  if (::testing::Test::HasFatalFailure()) return;
  StructureRowList rows;
  ASSERT_EQ(cutpool_build_special_row_list(&rows, &f.mip.ctx), 0);
  ASSERT_EQ(rows.facility_count, 1);
  RootStructureCall call = structure_call(&f, &rows, 200);
  EXPECT_EQ(divbandb_root_structure_cuts(&f.mip.ctx, &call), 0);
  EXPECT_EQ(call.stop, 1);
  EXPECT_GE(f.pool_size(), 2);
  EXPECT_EQ(call.cuts_added, f.pool_size());
  EXPECT_EQ(call.room, 200 - f.pool_size());
  EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
}

// Through the root cut rounds the same row's cuts come from the pass, and their count reaches
// the model's MIP information although the rounds zero the statistics after the pass.
TEST(RootStructureCuts, PassCountsReachTheMipInformation) {
  DenseLp lp;
  lp.a = {{1, 1, 1, -3}, {1, 1, 1, 0}};
  lp.types = "LG";
  lp.rhs = {0, 1};
  lp.costs = {1, 1, 1, 4};
  lp.lower = {0, 0, 0, 0};
  lp.upper = {1, 1, 1, 1};
  lp.var_types = "BBBB";
  CutRoundFixture f;
  f.build(lp);
  if (::testing::Test::HasFatalFailure()) return;
  ASSERT_EQ(model_alloc_mipsolution(f.mip.model), 0);
  RootCutCall call;
  call.room = 200;
  call.max_passes = 8;
  call.cut_level = 0x10;
  EXPECT_EQ(divbandb_root_cut_rounds(&f.mip.ctx, &call), 1);
  EXPECT_EQ(f.mip.model->mip_solution->cut_counts[kCutPlantLocation], 3);
}

// Nothing is touched without structure rows or variable-bound links, without the cut bits, or
// at an integral point.
TEST(RootStructureCuts, PassesOverModelsItHasNothingFor) {
  const DenseLp facility = random_facility_mip(3, false);
  DenseLp knapsack;
  knapsack.a = {{3, 4, 5}};
  knapsack.types = "L";
  knapsack.rhs = {7.5};
  knapsack.costs = {-3, -4, -5};
  knapsack.lower = {0, 0, 0};
  knapsack.upper = {1, 1, 1};
  knapsack.var_types = "BBB";
  DenseLp integral;
  integral.a = {{1, 1, -2}};
  integral.types = "L";
  integral.rhs = {0};
  integral.costs = {1, 1, 1};
  integral.lower = {0, 0, 0};
  integral.upper = {1, 1, 1};
  integral.var_types = "BBB";
  const struct {
    const char *name;
    DenseLp lp;
    int level;
  } cases[] = {{"no structure rows", knapsack, kRoundAllBits},
               {"no structure bits", facility, 0x2},
               {"integral point", integral, kRoundAllBits}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(c.lp);
    if (::testing::Test::HasFatalFailure()) return;
    StructureRowList rows;
    ASSERT_EQ(cutpool_build_special_row_list(&rows, &f.mip.ctx), 0);
    RootStructureCall call = structure_call(&f, &rows, 200);
    call.cut_level = c.level;
    EXPECT_EQ(divbandb_root_structure_cuts(&f.mip.ctx, &call), 0);
    EXPECT_EQ(f.pool_size(), 0);
    EXPECT_EQ(call.cuts_added, 0);
    EXPECT_EQ(call.room, 200);
    EXPECT_EQ(call.stop, 0);
  }
}

// The root cut rounds on such models, with the pass before the heuristics (no reserve) and
// after them (a reserve above half the rows): every cut left in the pool holds and the root
// bound never falls.
TEST(RootStructureCuts, RootCutRoundsWithThePassKeepValidCuts) {
  for (uint32_t seed = 1; seed <= 16; ++seed) {
    for (int reserve : {0, 100}) {
      SCOPED_TRACE(::testing::Message() << "seed " << seed << " reserve " << reserve);
      CutRoundFixture f;
      f.build(random_facility_mip(seed, seed % 2 == 0));
      if (::testing::Test::HasFatalFailure()) return;
      MipBnbContext &ctx = f.mip.ctx;
      const double start = ctx.relax.snapshot.obj;
      RootCutCall call;
      call.room = 200;
      call.reserve = reserve;
      call.max_passes = 8;
      call.cut_level = kRoundAllBits;
      EXPECT_EQ(divbandb_root_cut_rounds(&ctx, &call), 1);
      EXPECT_EQ(call.err, 0);
      EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
      EXPECT_LE(f.pool_size(), call.cuts_added);
      if (call.stop == 0) {
        EXPECT_GE(ctx.relax.snapshot.obj, start - 1e-6 * (1 + std::fabs(start)));
      }
    }
  }
}

struct RootStructureSolve : PresolveLevelSolve {};

// Whole solves with the default root cuts against the solve without cuts and, for the pure
// integer models, against enumeration.
TEST_F(RootStructureSolve, SolvesOfFacilityModelsReachTheOptimum) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    const bool pure = seed % 2 == 0;
    const DenseLp lp = random_facility_mip(seed, pure);
    const LevelSolved plain = solve_with(lp, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0);
    const LevelSolved cuts = solve_with(lp, ZK_IPARAM_MIP_CUTLEVEL_TOP, kRoundAllBits);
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
