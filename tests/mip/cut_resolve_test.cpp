// The re-solve after a cut round at the root: with an incumbent, the reduced costs of the
// relaxation it solves fix the columns that cannot move off their bound in a better point, for
// the whole solve, and the separators' residual right-hand sides follow a column fixed at 1;
// without an incumbent, at a re-solve that may not log, with reduced costs whose dual
// infeasibility is not below the tolerance, or where the reduced cost does not exceed the gap,
// nothing is fixed. The cuts of a round that turn slack at the re-solved point leave the
// relaxation, judged at that point and not at the one the round separated.
#include <gtest/gtest.h>

#include <vector>

#include "mip/cuts/add_cut.h"
#include "mip/tree/cut_resolve.h"
#include "tests/mip/cut_round_fixture.h"

namespace {

// min -y1 - y2 - y3 + c y4 - 3 y5 over binaries, y1 + y2, y2 + y3 and y1 + y3 at most 1,
// y1 + y4 + y5 at most 2: the relaxation stands at y1 = y2 = y3 = 1/2, y4 = 0, y5 = 1
// (objective -4.5), the reduced costs of y4 and y5 are c and -3; the best integer points have
// objective -4 (one of y1, y2, y3 at 1, y4 at 0, y5 at 1).
DenseLp odd_cycle_with_costly_columns(double c) {
  DenseLp lp;
  lp.a = {{1, 1, 0, 0, 0}, {0, 1, 1, 0, 0}, {1, 0, 1, 0, 0}, {1, 0, 0, 1, 1}};
  lp.types = "LLLL";
  lp.rhs = {1, 1, 1, 2};
  lp.costs = {-1, -1, -1, c, -3};
  lp.lower = {0, 0, 0, 0, 0};
  lp.upper = {1, 1, 1, 1, 1};
  lp.var_types = "BBBBB";
  return lp;
}

// The re-solve's call on the fixture's workspace, with the round's counts.
ResolveAfterCuts resolve_call(CutRoundFixture &f, CutRoundCounts *counts) {
  ResolveAfterCuts call;
  call.counts = counts;
  call.ws = &f.ws;
  call.bound_cands = &f.cand;
  call.stats = &f.stats;
  return call;
}

TEST(CutResolve, TheRootsReSolveFixesByItsReducedCostsAgainstTheIncumbent) {
  const struct {
    const char *name;
    double cost;      // of y4
    bool incumbent;   // of objective -4
    int log_on;       // the re-solve may update the bound and fix
    double y4_upper;  // after the re-solve
    double y5_lower;  // after the re-solve
    double dual_tol;  // reduced costs are trusted while the dual infeasibility lies below it
  } cases[] = {
      {"reduced costs above the gap", 3, true, 1, 0, 1, 1e-7},
      {"one reduced cost below the gap", 0.3, true, 1, 1, 1, 1e-7},
      {"no incumbent", 3, false, 1, 1, 0, 1e-7},
      {"re-solve that may not log", 3, true, 0, 1, 0, 1e-7},
      {"reduced costs not known to be dual feasible", 3, true, 1, 1, 0, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(odd_cycle_with_costly_columns(c.cost));
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    ctx.settings.redcost_fix_cutoff = 0.99;  // the parameter's default
    ctx.settings.feas_tol = c.dual_tol;
    if (c.incumbent) {
      ctx.outcome.mip_status = 3;
      ctx.incumbent.incumbent_obj = -4;
    }
    CutRoundCounts counts;
    counts.room = 10;
    ResolveAfterCuts call = resolve_call(f, &counts);
    call.log_on = c.log_on;
    ASSERT_EQ(divbandb_resolve_after_cuts(&ctx, &call), 0);
    ASSERT_EQ(call.stop, 0);
    EXPECT_NEAR(ctx.relax.snapshot.obj, -4.5, 1e-9);
    const std::vector<double> lower = f.mip.lower(), upper = f.mip.upper();
    EXPECT_EQ(upper[3], c.y4_upper);
    EXPECT_EQ(lower[4], c.y5_lower);
    // The best points stay inside the bounds, and so does the rest of the box.
    for (int j = 0; j < 3; ++j) {
      EXPECT_EQ(lower[j], 0) << "column " << j;
      EXPECT_EQ(upper[j], 1) << "column " << j;
    }
    // A column fixed at 1 leaves its rows' residual right-hand sides.
    EXPECT_EQ(f.ws.row_rhs[3], 2 - c.y5_lower);
    EXPECT_EQ(f.ws.row_rhs[0], 1);
  }
}

// max x1 + ... + x5 over [0, 1]: the relaxation stands at all ones. The round's cuts
// x1 + ... + x5 <= 4 and x1 + x2 + x3 + x4 + 2 x5 <= 5.9 both cut that point off; at every point
// of the re-solve (the sum at 4) the second one is slack by at least 0.9, so it leaves the
// relaxation while the first one binds.
TEST(CutResolve, TheRoundsCutsThatTurnSlackAtTheNewPointLeave) {
  DenseLp lp;
  lp.a = {{1, 1, 1, 1, 1}};
  lp.types = "L";
  lp.rhs = {5};
  lp.costs = {-1, -1, -1, -1, -1};
  lp.lower = {0, 0, 0, 0, 0};
  lp.upper = {1, 1, 1, 1, 1};
  lp.var_types = "CCCCC";
  CutRoundFixture f;
  f.build(lp);
  if (::testing::Test::HasFatalFailure()) return;
  MipBnbContext &ctx = f.mip.ctx;
  ASSERT_NEAR(ctx.relax.snapshot.obj, -5, 1e-9);
  const std::vector<int> cols = {0, 1, 2, 3, 4};
  const std::vector<double> binding = {1, 1, 1, 1, 1}, turns_slack = {1, 1, 1, 1, 2};
  std::vector<double> residual = f.mip.residual_rhs();
  int stored = 0;
  for (const auto &[coefs, rhs] : {std::pair{binding, 4.0}, std::pair{turns_slack, 5.9}})
    ASSERT_EQ(divbandb_add_cut(&ctx, 100, 1, 1e-10, rhs, 5, cols.data(), coefs.data(), &stored, 0,
                               residual.data(), 0, "GMRY"),
              1);
  ASSERT_EQ(f.pool_size(), 2);
  CutRoundCounts counts;
  counts.room = 10;
  counts.round_cuts = 2;
  ResolveAfterCuts call = resolve_call(f, &counts);
  call.implied_ok = 1;
  ASSERT_EQ(divbandb_resolve_after_cuts(&ctx, &call), 0);
  ASSERT_EQ(call.first_solve_basic, 1);
  EXPECT_NEAR(ctx.relax.snapshot.obj, -4, 1e-9);
  EXPECT_EQ(counts.round_cuts, 1);
  const std::vector<OracleCut> pool = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool[0].rhs, 4);
}

}  // namespace
