// The cut round loop: its early returns, its pass limit, and on random MIPs at the root and
// below it that every cut it adds holds (the enumeration oracle; below the root the cuts are
// local and hold within the node's bounds) and that the relaxation bound never falls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/cuts/aggregation_cuts.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/cuts/separation_dispatcher.h"
#include "mip/heuristics/fractional_enumeration.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/propagator_family.h"
#include "mip/tree/cut_round_loop.h"
#include "mipdata/bbipdata.h"
#include "model/cut_pool.h"
#include "tests/mip/cut_round_fixture.h"
#include "tests/mip/heuristic_table.h"
#include "tests/mip_aid/validity_oracle.h"
#include "zunka.h"

namespace {

// max 5 y1 + 4 y2 + 3 y3 s.t. 2 y1 + 3 y2 + y3 <= 4, 4 y1 + y2 + 2 y3 <= 5, y general in
// [0, 3]: a fractional relaxation.
DenseLp knapsack_pair() {
  DenseLp lp;
  lp.a = {{2, 3, 1}, {4, 1, 2}};
  lp.types = "LL";
  lp.rhs = {4.5, 5.5};
  lp.costs = {-5, -4, -3};
  lp.lower = {0, 0, 0};
  lp.upper = {3, 3, 3};
  lp.var_types = "III";
  return lp;
}

TEST(CutRoundLoop, ReturnsAtOnceWithoutIntegersLevelOrFractionalPoint) {
  DenseLp continuous = knapsack_pair();
  continuous.var_types = "CCC";
  DenseLp integral = knapsack_pair();
  integral.a = {{1, 1, 1}, {1, 0, 0}};
  integral.rhs = {2, 1};
  const struct {
    const char *name;
    DenseLp lp;
    int level;
  } cases[] = {{"continuous", continuous, kRoundAllBits},
               {"level 0", knapsack_pair(), 0},
               {"integral point", integral, kRoundAllBits}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(c.lp);
    if (::testing::Test::HasFatalFailure()) return;
    CutRoundLoop loop = f.loop(c.level, 10);
    loop.pass = 4;
    EXPECT_EQ(divbandb_cut_round_loop(&f.mip.ctx, &loop), 0);
    EXPECT_EQ(loop.pass, 4);
    EXPECT_EQ(loop.counts.active_cuts, 0);
    EXPECT_EQ(f.pool_size(), 0);
  }
}

TEST(CutRoundLoop, PassLimitIsRaisedByOne) {
  for (int max_passes : {1, 3}) {
    SCOPED_TRACE(max_passes);
    CutRoundFixture f;
    f.build(knapsack_pair());
    std::vector<CutRoundReport> reports;
    CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, max_passes);
    loop.reports = &reports;
    EXPECT_EQ(divbandb_cut_round_loop(&f.mip.ctx, &loop), 0);
    EXPECT_GE(reports.size(), 1u);
    EXPECT_LE(static_cast<int>(reports.size()), max_passes + 1);
    EXPECT_LE(loop.pass, max_passes + 1);
    EXPECT_EQ(loop.counts.active_cuts, f.pool_size());
  }
}

// The relaxation objective of each round, model sense (minimising): never below the one before.
void expect_bound_never_falls(double start, const std::vector<CutRoundReport> &reports) {
  double last = start;
  for (const CutRoundReport &r : reports) {
    EXPECT_GE(r.objective, last - 1e-6 * (1 + std::fabs(last))) << "pass " << r.pass;
    last = r.objective;
  }
}

TEST(CutRoundLoop, EveryAddedCutHoldsAtTheRoot) {
  int with_cuts = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    CutRoundFixture f;
    f.build(oracle_random_mip(seed, 7, 2, 5));
    if (::testing::Test::HasFatalFailure()) return;
    const double start = f.mip.ctx.relax.snapshot.obj;
    std::vector<CutRoundReport> reports;
    CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, 8);
    loop.reports = &reports;
    const int rc = divbandb_cut_round_loop(&f.mip.ctx, &loop);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
    if (loop.stop == 0) expect_bound_never_falls(start, reports);
    with_cuts += f.pool_size() > 0;
  }
  EXPECT_GT(with_cuts, 5);
}

// At the root each round's re-solve ages the active cuts by its basis, so that the weak-cut
// removal can tell the cuts that stayed slack for several solves: some cut ages on these MIPs,
// and no cut is older than the rounds that re-solved.
TEST(CutRoundLoop, RootRoundsAgeTheActiveCuts) {
  int aged = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    CutRoundFixture f;
    f.build(oracle_random_mip(seed, 7, 2, 5));
    if (::testing::Test::HasFatalFailure()) return;
    std::vector<CutRoundReport> reports;
    CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, 8);
    loop.reports = &reports;
    EXPECT_EQ(divbandb_cut_round_loop(&f.mip.ctx, &loop), 0);
    const CutPool *pool = f.mip.model->cut_pool;
    for (int k = 0; k < f.pool_size(); ++k) {
      EXPECT_LE(pool->age[k], static_cast<int>(reports.size())) << "cut " << k;
      aged += pool->age[k] > 0;
    }
  }
  EXPECT_GT(aged, 0);
}

// A round whose dispatcher finds one cut, with tableau cuts on, re-solves it at once and runs
// its second chance on the new point; when that finds more, they get a re-solve of their own and
// the round reports both re-solves. Without tableau cuts no round re-solves twice.
TEST(CutRoundLoop, OneDispatcherCutIsResolvedBeforeTheSecondChance) {
  for (int level : {kRoundAllBits | 0x4000, (kRoundAllBits | 0x4000) & ~0x1000}) {
    SCOPED_TRACE(level);
    int twice = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(seed);
      CutRoundFixture f;
      f.build(oracle_random_mip(seed, 7, 2, 5));
      if (::testing::Test::HasFatalFailure()) return;
      std::vector<CutRoundReport> reports;
      CutRoundLoop loop = f.loop(level, 8);
      loop.reports = &reports;
      EXPECT_EQ(divbandb_cut_round_loop(&f.mip.ctx, &loop), 0);
      EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
      for (const CutRoundReport &r : reports) {
        EXPECT_LE(r.resolves, 2);
        if (r.resolves < 2) continue;
        EXPECT_GE(r.cuts, 2) << "pass " << r.pass;
        ++twice;
      }
    }
    EXPECT_EQ(twice > 0, (level & 0x1000) != 0);
  }
}

// The rounds that re-solved the dispatcher's several cuts before a second chance that found
// more.
int weak_rounds_with_second_chance(const std::vector<CutRoundReport> &reports) {
  int count = 0;
  for (const CutRoundReport &r : reports)
    count += r.resolves == 2 && r.first_resolve_cuts >= 2 && r.cuts > r.first_resolve_cuts;
  return count;
}

// Against a target far beyond any bound the cuts reach, every round's dispatcher cuts move the
// bound little: a round whose dispatcher finds several is re-solved at once and the tableau cuts
// get their second chance at the new point (never without tableau cuts). The cuts hold either
// way.
TEST(CutRoundLoop, WeakDispatcherCutsLeaveTheTableauItsSecondChance) {
  for (int level : {kRoundAllBits | 0x4000, (kRoundAllBits | 0x4000) & ~0x1000}) {
    SCOPED_TRACE(level);
    int weak = 0;
    for (uint32_t seed = 1; seed <= 30; ++seed) {
      SCOPED_TRACE(seed);
      CutRoundFixture f;
      f.build(oracle_random_mip(seed, 7, 2, 5));
      if (::testing::Test::HasFatalFailure()) return;
      f.mip.ctx.outcome.mip_status = 3;
      f.mip.ctx.incumbent.incumbent_obj = 1e6;
      std::vector<CutRoundReport> reports;
      CutRoundLoop loop = f.loop(level, 8);
      loop.reports = &reports;
      EXPECT_EQ(divbandb_cut_round_loop(&f.mip.ctx, &loop), 0);
      EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
      weak += weak_rounds_with_second_chance(reports);
    }
    EXPECT_EQ(weak > 0, (level & 0x1000) != 0);
  }
}

// A relaxation below the best bound in two rounds at the root raises the restart question: the
// loop leaves with restart_due only when the caller allows a restart.
TEST(CutRoundLoop, RestartCheckLeavesOnlyWhenTheCallerAllowsIt) {
  for (int allowed : {0, 1}) {
    SCOPED_TRACE(allowed);
    int due = 0;
    for (uint32_t seed = 1; seed <= 10; ++seed) {
      SCOPED_TRACE(seed);
      CutRoundFixture f;
      f.build(oracle_random_mip(seed, 7, 2, 5));
      if (::testing::Test::HasFatalFailure()) return;
      f.mip.ctx.bounds.best_bound = 1e9;
      std::vector<CutRoundReport> reports;
      CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, 8);
      loop.reports = &reports;
      loop.log_on = 1;
      loop.restart_ok = allowed;
      EXPECT_EQ(divbandb_cut_round_loop(&f.mip.ctx, &loop), 0);
      EXPECT_TRUE(loop.restart_due == 0 || reports.size() >= 2u);
      due += loop.restart_due;
    }
    EXPECT_EQ(due > 0, allowed == 1);
  }
}

// Below the root every cut the loop adds is local to the node, and holds within the node's
// bounds (the validity oracle over the node's box).
TEST(CutRoundLoop, CutsBelowTheRootAreLocalAndHoldInTheSubtree) {
  int with_cuts = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    CutRoundFixture f;
    f.build(oracle_random_mip(seed, 7, 2, 5), false);
    if (::testing::Test::HasFatalFailure()) return;
    // The node: the first integer column with room fixed at its lower bound.
    const int j = static_cast<int>(seed % 7);
    const double lower = f.mip.model->lower[j];
    ASSERT_EQ(ZKmodifyUpperBounds(f.mip.model, 1, &j, &lower), 0);
    f.mip.at_node(1, 5);
    if (!relaxation_solved(solve_relaxation(&f.mip))) continue;
    f.refresh_workspace(f.mip.ctx.relax.snapshot.x);
    CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, 8);
    loop.min_tol = 0.0055625;
    EXPECT_EQ(divbandb_cut_round_loop(&f.mip.ctx, &loop), 0);
    const std::vector<OracleCut> pool = oracle_pool_cuts(f.mip.model);
    for (const OracleCut &c : pool) EXPECT_TRUE(c.flags & kCutFlagLocal);
    EXPECT_EQ(f.mip.ctx.cuts.local_cuts.size(), pool.size());
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
    with_cuts += !pool.empty();
  }
  EXPECT_GT(with_cuts, 3);
}

uint32_t tableau_cuts(const CutStatistics &s) {
  return s.gomory_cuts + s.disjun_basis_cuts + s.lift_basis_cuts + s.flow_basis_cuts +
         s.flos_basis_cuts + s.cover_basis_cuts + s.coef_basis_cuts + s.gcd_basis_cuts +
         s.latice_basis_cuts;
}

// A random model of seed `seed` whose counted cuts weigh a hundred times its entries: a pool
// too dense for the tableau's density gate.
void build_with_dense_pool(CutRoundFixture *f, uint32_t seed) {
  f->build(oracle_random_mip(seed, 7, 2, 5));
  if (::testing::Test::HasFatalFailure()) return;
  MipBnbContext &ctx = f->mip.ctx;
  ctx.settings.add_cut_per = 0.75;
  ctx.structure.row_matrix_nnz = 10;
  ctx.cuts.counted_cuts = 1;
  ctx.cuts.counted_cut_nnz = 1000;
}

// With the counted cuts long and heavy against the model, the tableau rows stay closed to a
// round under a time budget (the short first round at the root) and open to one without a
// budget; the cuts found hold either way.
TEST(CutRoundLoop, DensePoolClosesTheTableauOnlyUnderATimeBudget) {
  for (int budget : {0, -1}) {
    SCOPED_TRACE(budget);
    uint32_t found = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(seed);
      CutRoundFixture f;
      build_with_dense_pool(&f, seed);
      if (::testing::Test::HasFatalFailure()) return;
      MipBnbContext &ctx = f.mip.ctx;
      CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, 8);
      loop.time_budget = budget;
      EXPECT_EQ(divbandb_cut_round_loop(&ctx, &loop), 0);
      EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
      found += tableau_cuts(f.stats);
    }
    EXPECT_EQ(found > 0, budget < 0);
  }
}

// Rounds past the density gate: how many of a loop's rounds read the tableau while the counted
// cuts made the pool too dense for the gate.
int rounds_past_gate(const std::vector<CutRoundReport> &reports) {
  int count = 0;
  for (const CutRoundReport &r : reports) count += r.past_gate;
  return count;
}

// A round without a time budget reads the tableau past the density gate only while such passes
// pay for their entries: against a target far beyond any bound the cuts can reach, no pass pays,
// and after max_nonimp such rounds in a row the gate holds; without a target the passes that
// raise the bound go on.
TEST(CutRoundLoop, TableauPassesPastTheDensityGateStopOnceTheyDoNotPay) {
  const struct {
    const char *name;
    bool far_target;
    int max_nonimp;
  } cases[] = {{"far target, 1", true, 1}, {"far target, 2", true, 2}, {"no target, 2", false, 2}};
  int past_far = 0, past_open = 0;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(seed);
      CutRoundFixture f;
      build_with_dense_pool(&f, seed);
      if (::testing::Test::HasFatalFailure()) return;
      MipBnbContext &ctx = f.mip.ctx;
      if (c.far_target) {
        ctx.outcome.mip_status = 3;
        ctx.incumbent.incumbent_obj = 1e6;
      }
      std::vector<CutRoundReport> reports;
      CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, 30);
      loop.time_budget = -1;
      loop.max_nonimp = c.max_nonimp;
      loop.reports = &reports;
      EXPECT_EQ(divbandb_cut_round_loop(&ctx, &loop), 0);
      EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
      const int past = rounds_past_gate(reports);
      if (c.far_target) {
        EXPECT_LE(past, c.max_nonimp);
      }
      if (c.max_nonimp == 2) (c.far_target ? past_far : past_open) += past;
    }
  }
  EXPECT_GT(past_open, past_far);
}

// On a model whose integer columns are nearly all short (sparse integer mode 2) the loop starts at
// stall level 1 and reads the tableau from its first pass, when it may read it at all; at level 0
// the first pass runs the row separators only. Over the same models and two passes the mode-2
// loops find more tableau cuts, and every cut holds.
TEST(CutRoundLoop, SparseIntegerModeReadsTheTableauFromTheFirstPass) {
  const struct {
    int mode, tableau_pass_limit, level;
  } levels[] = {{0, -1, 0}, {1, -1, 0}, {2, -1, 1}, {2, 10, 1}, {2, 0, 0}};
  for (const auto &c : levels)
    EXPECT_EQ(divbandb_cut_round_start_level(c.mode, c.tableau_pass_limit), c.level)
        << c.mode << " " << c.tableau_pass_limit;
  uint32_t found[3] = {0, 0, 0};
  for (int mode : {0, 2}) {
    SCOPED_TRACE(mode);
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      SCOPED_TRACE(seed);
      CutRoundFixture f;
      f.build(oracle_random_mip(seed, 7, 2, 5));
      if (::testing::Test::HasFatalFailure()) return;
      MipBnbContext &ctx = f.mip.ctx;
      ctx.settings.sparse_int_mode = mode;
      CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, 1);
      loop.tableau_pass_limit = -1;
      EXPECT_EQ(divbandb_cut_round_loop(&ctx, &loop), 0);
      EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
      found[mode] += tableau_cuts(f.stats);
    }
  }
  EXPECT_GT(found[2], found[0]);
}

// When the objective has gone flat, or the reference bound has stopped moving past pass 20, the
// loop leaves unless the tableau is still worth a try. A heuristic's sub-MIP that has read the
// tableau gets no further try, nor does a budgeted loop at the reference check once its cut
// rounds are within 5 of the round limit (there the loop used to go on at level 1).
TEST(CutRoundLoop, TableauIsWorthAnotherTryOnlyWhereTheStopChecksAllowIt) {
  const struct {
    const char *name;
    int bits, passes, budget, submip, max_nonimp, level, round_limit, cut_rounds, at_refresh;
    bool worth;
  } cases[] = {
      {"flat, untried", 0x1000, 0, -1, 0, 3, 0, 15, 0, 0, true},
      {"flat, three passes", 0x1000, 3, -1, 0, 3, 0, 15, 0, 0, true},
      {"flat, four passes", 0x1000, 4, -1, 0, 3, 0, 15, 0, 0, false},
      {"flat, no tableau bit", 0x0800, 0, -1, 0, 3, 0, 15, 0, 0, false},
      {"flat, budget, tried", 0x1000, 1, 100, 0, 3, 0, 15, 0, 0, false},
      {"flat, budget, untried", 0x1000, 0, 100, 0, 3, 0, 15, 0, 0, true},
      {"flat, sub-MIP, tried", 0x1000, 1, -1, 1, 3, 0, 15, 0, 0, false},
      {"flat, sub-MIP, untried", 0x1000, 0, -1, 1, 3, 0, 15, 0, 0, true},
      {"flat, no non-improving allowance", 0x1000, 0, -1, 0, 0, 0, 15, 0, 0, false},
      {"flat, level 1", 0x1000, 0, -1, 0, 3, 1, 15, 0, 0, false},
      {"refresh, budget, near the round limit", 0x1000, 1, 100, 0, 3, 0, 15, 10, 1, false},
      {"refresh, budget, short of the round limit", 0x1000, 1, 100, 0, 3, 0, 15, 9, 1, true},
      {"refresh, sub-MIP, tried", 0x1000, 2, -1, 1, 3, 0, 15, 0, 1, false},
      {"refresh, level and allowance not read", 0x1000, 2, -1, 0, 0, 1, 15, 0, 1, true},
      {"refresh, four passes", 0x1000, 4, -1, 0, 3, 0, 15, 0, 1, false},
  };
  for (const auto &c : cases) {
    TableauWorthState s;
    s.cut_level = c.bits;
    s.tableau_passes = c.passes;
    s.time_budget = c.budget;
    s.heuristic_submip = c.submip;
    s.max_nonimp = c.max_nonimp;
    s.level = c.level;
    s.round_limit = c.round_limit;
    s.cut_rounds = c.cut_rounds;
    s.at_refresh = c.at_refresh;
    EXPECT_EQ(divbandb_tableau_still_worth(s), c.worth) << c.name;
  }
}

int g_wide_rounds = 0, g_wide_candidates = 0;

int count_wide_rounding(const MipView &, HeuristicCall &call) {
  ++g_wide_rounds;
  g_wide_candidates = call.num_candidates;
  return 0;
}

// `count` triangles of binaries, x_a + x_b <= 1 on each of their sides, their sum maximised:
// the relaxation puts every column at one half.
DenseLp triangles(int count) {
  DenseLp lp;
  const int n = 3 * count;
  for (int t = 0; t < count; ++t)
    for (int side = 0; side < 3; ++side) {
      std::vector<double> row(n, 0);
      row[3 * t + side] = row[3 * t + (side + 1) % 3] = 1;
      lp.a.push_back(row);
    }
  lp.types = std::string(lp.a.size(), 'L');
  lp.rhs.assign(lp.a.size(), 1);
  lp.costs.assign(n, -1);
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.var_types = std::string(n, 'I');
  return lp;
}

// Below the root the enumeration step runs on every round; a point with more fractional columns
// than the enumeration takes goes to the rounding instead, when the search rounds at all.
TEST(CutRoundLoop, APointTooWideForTheEnumerationIsRoundedInItsPlace) {
  const struct {
    const char *name;
    int triangles, rounding;
    bool rounded;
  } cases[] = {{"thirty-six fractional columns", 12, 1, true},
               {"the rounding switched off", 12, 0, false},
               {"six fractional columns: the enumeration's", 2, 1, false}};
  const HeuristicTable table(HeuristicId::kRounding, count_wide_rounding);
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_wide_rounds = g_wide_candidates = 0;
    CutRoundFixture f;
    f.build(triangles(c.triangles), false);
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    f.mip.at_node(1, 5);
    ASSERT_TRUE(relaxation_solved(solve_relaxation(&f.mip)));
    f.refresh_workspace(ctx.relax.snapshot.x);
    ctx.settings.enum_heu_mode = 4;
    ctx.settings.heu_level = 1;
    ctx.settings.relaxation_rounding = c.rounding;
    ctx.heuristics.members = table.entries;
    ctx.ipdata.int_fractional_list.resize(ctx.ipdata.int_col_count);
    CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, 8);
    loop.min_tol = 0.0055625;
    EXPECT_EQ(divbandb_cut_round_loop(&ctx, &loop), 0);
    EXPECT_EQ(g_wide_rounds > 0, c.rounded);
    if (c.rounded) {
      EXPECT_GE(g_wide_candidates, kEnumerationFractionalLimit);
    }
  }
}

int g_preprocess_calls = 0, g_fixed_column = -1, g_cuts_at_fix = 0, g_raise_tightenings = 0;

// Cut k's entry of column j, 0 when it has none.
double cut_entry(SolverModel *model, int k, int j) {
  int length = 0, *cols = nullptr;
  double *coefs = nullptr;
  cutpool_get_cut(model, k, nullptr, nullptr, nullptr, &length, &cols, &coefs, nullptr);
  for (int e = 0; e < length; ++e)
    if (cols[e] == j) return coefs[e];
  return 0;
}

// A preprocessing pass that, once the pool holds cuts, proves the first column of cut 0 that is
// not fixed to be at its lower bound, counted as a tightening of the root when asked.
int fix_a_cut_column(const MipView &view, PropagatorCall &call) {
  MipBnbContext *ctx = view.records;
  SolverModel *model = ctx->model;
  ++g_preprocess_calls;
  call.outcome = NodePreprocessOutcome{};
  int count = 0;
  cutpool_get_status(model, &count, nullptr);
  if (g_fixed_column >= 0 || count == 0) return 0;
  int length = 0, *cols = nullptr;
  cutpool_get_cut(model, 0, nullptr, nullptr, nullptr, &length, &cols, nullptr, nullptr);
  for (int e = 0; e < length && g_fixed_column < 0; ++e)
    if (model->lower[cols[e]] < model->upper[cols[e]]) g_fixed_column = cols[e];
  if (g_fixed_column < 0) return 0;
  const double v = model->lower[g_fixed_column];
  if (bandb_modify_upper_bounds(ctx, 1, &g_fixed_column, &v) != 0) return 2001;
  ctx->cuts.tightenings += g_raise_tightenings;
  g_cuts_at_fix = count;
  call.outcome.changes = 1;
  return 0;
}

// At the root each re-solve is followed by node preprocessing; a column it fixes while the
// root's tightenings count is raised leaves every pool cut at once, and the relaxation is solved
// over the new bounds. Below the root, and at a root whose restart was found worth it, no
// preprocessing runs between rounds.
TEST(CutRoundLoop, RootPreprocessingBetweenRoundsFoldsTheColumnsItFixes) {
  const struct {
    const char *name;
    bool root;
    int raise;
    int restart_probe;
  } cases[] = {{"root, tightenings counted", true, 1, 0},
               {"root, no tightening counted", true, 0, 0},
               {"below the root", false, 1, 0},
               {"root about to restart", true, 1, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_preprocess_calls = g_cuts_at_fix = 0;
    g_fixed_column = -1;
    g_raise_tightenings = c.raise;
    CutRoundFixture f;
    f.build(knapsack_pair(), c.root);
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    ctx.outcome.restart_probe = c.restart_probe;
    if (!c.root) {
      f.mip.at_node(1, 5);
      ASSERT_TRUE(relaxation_solved(solve_relaxation(&f.mip)));
      f.refresh_workspace(ctx.relax.snapshot.x);
    }
    ctx.propagation.slot(PropagatorId::kNodePreprocess) = fix_a_cut_column;
    CutRoundLoop loop = f.loop(kRoundAllBits | 0x4000, 8);
    if (!c.root) loop.min_tol = 0.0055625;
    EXPECT_EQ(divbandb_cut_round_loop(&ctx, &loop), 0);
    if (!c.root || c.restart_probe) {
      EXPECT_EQ(g_preprocess_calls, 0);
      continue;
    }
    EXPECT_GT(g_preprocess_calls, 0);
    ASSERT_GE(g_fixed_column, 0);
    const int j = g_fixed_column;
    EXPECT_EQ(f.mip.model->upper[j], f.mip.model->lower[j]);
    if (loop.stop == 0) {
      EXPECT_EQ(ctx.relax.snapshot.x[j], f.mip.model->lower[j]);
    }
    bool kept = false;
    for (int k = 0; k < g_cuts_at_fix; ++k) kept = kept || cut_entry(f.mip.model, k, j) != 0;
    EXPECT_EQ(kept, c.raise == 0);
  }
}

int g_calls_on_integral_points = 0;

// A preprocessing pass that changes nothing and counts the calls made on a point without a
// fractional integer column.
int count_integral_points(const MipView &view, PropagatorCall &call) {
  MipBnbContext *ctx = view.records;
  ++g_preprocess_calls;
  call.outcome = NodePreprocessOutcome{};
  if (bbipdata_is_integral(&ctx->ipdata, ctx->relax.snapshot.x.data(), ctx->settings.inttol,
                           ctx->settings.rel_int_tol, nullptr))
    ++g_calls_on_integral_points;
  return 0;
}

// max x + w, x <= 1e7 y, 2 w <= 3, x <= 1 as a row, y binary at a small cost, w integer: the
// relaxation has w at 1.5 and y at 1e-7. Once a round cuts w to 1, the re-solve's point has every
// integer within the tolerances, yet it is no solution (y at 0 closes x), so the node is not
// settled and the loop goes on. Preprocessing between rounds probes fractional columns: it runs
// only on a point that still has some. The separators that would tie x to y (flow and
// disaggregation cuts, aggregations of the two rows) are off, so that y stays at 1e-7.
TEST(CutRoundLoop, RootPreprocessingBetweenRoundsNeedsAFractionalPoint) {
  DenseLp lp;
  lp.a = {{1, -1e7, 0}, {0, 0, 2}, {1, 0, 0}};
  lp.types = "LLL";
  lp.rhs = {0, 3, 1};
  lp.costs = {-1, 1e-3, -1};
  lp.lower = {0, 0, 0};
  lp.upper = {1e9, 1, 10};
  lp.var_types = "CBI";
  g_preprocess_calls = g_calls_on_integral_points = 0;
  CutRoundFixture f;
  f.build(lp);
  if (::testing::Test::HasFatalFailure()) return;
  MipBnbContext &ctx = f.mip.ctx;
  ctx.settings.rel_int_tol = 8e-6;
  ASSERT_NEAR(ctx.relax.snapshot.x[2], 1.5, 1e-9);
  ctx.propagation.slot(PropagatorId::kNodePreprocess) = count_integral_points;
  const int tying = kCutBitFlowPaths | kCutBitDisaggregation | kCutBitAggregation |
                    kCutBitAggregationRounding;
  CutRoundLoop loop = f.loop(kRoundAllBits & ~tying, 8);
  EXPECT_EQ(divbandb_cut_round_loop(&ctx, &loop), 0);
  EXPECT_EQ(loop.stop, 0);
  EXPECT_NEAR(ctx.relax.snapshot.x[2], 1, 1e-9);
  EXPECT_GT(ctx.relax.snapshot.x[1], 0);
  EXPECT_EQ(g_calls_on_integral_points, 0);
}

// The status of the re-solve after a change between rounds at the root. A relaxation that fails
// after the fold of fixed columns must not settle the root: the fold removed no point, so
// settling would call a root with solutions infeasible.
TEST(CutRoundLoop, TheStatusAfterAChangeBetweenRoundsSettlesOnlyWhatItProves) {
  using B = BetweenRoundsStatus;
  const struct {
    int status;
    B after_preprocessing, after_fold;
  } cases[] = {{kRelaxOptimal, B::kGoOn, B::kGoOn},
               {kRelaxBasicOptimal, B::kGoOn, B::kGoOn},
               {kRelaxUnreliable, B::kLeave, B::kLeave},
               {kRelaxInfeasible, B::kSettle, B::kSettle},
               {kRelaxCutOff, B::kSettle, B::kSettle},
               {kRelaxUnbounded, B::kSettle, B::kLeave},
               {kRelaxFailed, B::kSettle, B::kLeave},
               {kRelaxMethodUnsuitable, B::kSettle, B::kLeave}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.status);
    EXPECT_EQ(divbandb_between_rounds_status(c.status, false), c.after_preprocessing);
    EXPECT_EQ(divbandb_between_rounds_status(c.status, true), c.after_fold);
  }
}

// 2 x + 4 y = 1, x + y <= 10, x <= 200 unbounded below and y in [0, 200] integer: 2 x + 4 y is
// even, so no integer point exists. Without an objective (or with a negligible one) the root's
// rounds must prove it. Over the bounds they reach, one rounding of the equation cancels every
// coefficient (0 >= 1, a row no round can add) and scores best: it must not push out the row's
// other cuts, which lead to the proof.
TEST(CutRoundLoop, AnObjectiveFreeParityModelIsProvedInfeasibleAtTheRoot) {
  for (double cost : {0.0, 1e-9}) {
    SCOPED_TRACE(cost);
    DenseLp lp;
    lp.a = {{2, 4}, {1, 1}};
    lp.types = "EL";
    lp.rhs = {1, 10};
    lp.costs = {cost, 0};
    lp.lower = {-1e30, 0};
    lp.upper = {200, 200};
    lp.var_types = "II";
    CutRoundFixture f;
    f.build(lp);
    if (::testing::Test::HasFatalFailure()) return;
    CutRoundLoop loop = f.loop(kRoundAllBits, 20);
    EXPECT_EQ(divbandb_cut_round_loop(&f.mip.ctx, &loop), 0);
    EXPECT_EQ(loop.stop, 1);
    EXPECT_EQ(loop.lp_status, kRelaxInfeasible);
  }
}

TEST(CutRoundLoop, DeleteLastCutsKeepsTheOthers) {
  CutRoundFixture f;
  f.build(knapsack_pair());
  const int8_t status[] = {1, 1, 1};
  const char sense[] = {'L', 'L', 'L'};
  const int begin[] = {0, 1, 2, 3};
  const double coefs[] = {1, 1, 1}, rhs[] = {3, 2, 1};
  const int cols[] = {0, 1, 2};
  ASSERT_EQ(cutpool_add_cuts(f.mip.model, 3, status, sense, begin, coefs, cols, rhs, 0), 0);
  EXPECT_EQ(divbandb_delete_last_cuts(&f.mip.ctx, 2), 0);
  const std::vector<OracleCut> pool = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(pool.size(), 1u);
  EXPECT_EQ(pool[0].rhs, 3);
  EXPECT_EQ(divbandb_delete_last_cuts(&f.mip.ctx, 0), 0);
  EXPECT_EQ(f.pool_size(), 1);
}

}  // namespace
