// The root cut rounds: on random MIPs every cut they leave in the pool holds at every feasible
// point (the enumeration oracle) and the root bound never falls; their early returns; the
// user's cut time limit comes back after the call; the gates of the heuristic driver and of the
// heuristic cycles, the cycles' end and the driver run again while it improves; and whole
// solves with the root cuts on reach the optimum of the solve without them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "mip/context/mip_view.h"
#include "mip/context/node_propagation_seam.h"
#include "mip/cuts/add_cut.h"
#include "mip/tree/root_cut_rounds.h"
#include "mip/tree/root_structure.h"
#include "model/cut_pool.h"
#include "tests/mip/cut_round_fixture.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_table.h"
#include "tests/mip/presolve_level_solve.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

RootCutCall root_call(int room, int heu_level) {
  RootCutCall c;
  c.room = room;
  c.max_passes = 8;
  c.cut_level = kRoundAllBits | 0x4000;
  c.heu_level = heu_level;
  return c;
}

TEST(RootCutRounds, EveryCutHoldsAndTheRootBoundNeverFalls) {
  int with_cuts = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    CutRoundFixture f;
    f.build(oracle_random_mip(seed, 7, 2, 5));
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    const double start = ctx.relax.snapshot.obj;
    std::vector<CutRoundReport> reports;
    RootCutCall call = root_call(200, seed % 3);
    call.reports = &reports;
    EXPECT_EQ(divbandb_root_cut_rounds(&ctx, &call), 1);
    EXPECT_EQ(call.err, 0);
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
    EXPECT_LE(f.pool_size(), call.cuts_added);
    EXPECT_LE(call.outer_rounds, 2);
    if (call.stop == 0) {
      EXPECT_GE(ctx.relax.snapshot.obj, start - 1e-6 * (1 + std::fabs(start)));
    }
    with_cuts += f.pool_size() > 0;
  }
  EXPECT_GT(with_cuts, 5);
}

// Without integer columns the call builds and frees its workspace and returns 1 without rounds;
// with no room left it adds nothing.
TEST(RootCutRounds, NoIntegersOrNoRoomAddNothing) {
  DenseLp continuous = oracle_random_mip(3, 7, 2, 5);
  continuous.var_types.assign(continuous.var_types.size(), 'C');
  const struct {
    const char *name;
    DenseLp lp;
    int room;
  } cases[] = {{"continuous", continuous, 200}, {"no room", oracle_random_mip(3, 7, 2, 5), 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(c.lp);
    if (::testing::Test::HasFatalFailure()) return;
    RootCutCall call = root_call(c.room, 0);
    EXPECT_EQ(divbandb_root_cut_rounds(&f.mip.ctx, &call), 1);
    EXPECT_EQ(call.cuts_added, 0);
    EXPECT_EQ(f.pool_size(), 0);
  }
}

// The round loop runs under a cut time limit of half the time left when the user set none; the
// user's value is back once the call returns.
TEST(RootCutRounds, UserCutTimeLimitIsRestored) {
  for (double user : {-1.0, 20.0}) {
    SCOPED_TRACE(user);
    CutRoundFixture f;
    f.build(oracle_random_mip(5, 7, 2, 5));
    if (::testing::Test::HasFatalFailure()) return;
    f.mip.ctx.settings.cut_time_limit = user;
    f.mip.ctx.settings.timlim = 100;
    f.mip.ctx.stats.start_time = tstamp_now();
    RootCutCall call = root_call(200, 0);
    EXPECT_EQ(divbandb_root_cut_rounds(&f.mip.ctx, &call), 1);
    EXPECT_EQ(f.mip.ctx.settings.cut_time_limit, user);
  }
}

TEST(RootCutRounds, DriverGate) {
  RootDriverGate base;
  base.heu_level = 2;
  base.gap = 0.5;
  base.n = base.n_int = 5;
  base.m = 4;
  RootDriverGate level1 = base;
  level1.heu_level = 1;
  RootDriverGate level5 = base;
  level5.heu_level = 5;
  RootDriverGate many_paths = level5;
  many_paths.flow_path_count = 12;
  RootDriverGate small_gap = base;
  small_gap.gap = 0.05;
  RootDriverGate big = base;
  big.n = big.n_int = 30;
  big.m = 40;
  RootDriverGate big_near_optimal = big;
  big_near_optimal.has_incumbent = 1;
  big_near_optimal.gap = 0.1;
  big_near_optimal.class_3_4_ints = 30;
  big_near_optimal.repair_found = 1;
  // Many integers and more rows than columns: rule B refuses unless the model has more
  // variable-bound rows than integer columns.
  RootDriverGate branching = base;
  branching.n = 100;
  branching.n_int = branching.class_3_4_ints = 60;
  branching.m = 300;
  RootDriverGate as_many_bound_rows = branching;
  as_many_bound_rows.strong_branch_count = 60;
  RootDriverGate more_bound_rows = branching;
  more_bound_rows.strong_branch_count = 61;
  RootDriverGate branching_level5 = branching;
  branching_level5.heu_level = 5;
  RootDriverGate sparse_level5 = level5;
  sparse_level5.sparse_int_mode = 1;
  const struct {
    const char *name;
    RootDriverGate g;
    bool runs;
  } cases[] = {
      {"level 1: no driver", level1, false},
      {"many integers, no variable-bound rows: rule B refuses", branching, false},
      {"as many variable-bound rows as integers: rule B refuses", as_many_bound_rows, false},
      {"more variable-bound rows than integers: rule 3 runs", more_bound_rows, true},
      {"level 5 runs whatever rule B says", branching_level5, true},
      {"five integers, gap 0.5: rule 3 refuses", base, false},
      {"level 5: no detailed test", level5, true},
      {"level 5 on a sparse integer model", sparse_level5, false},
      {"level 5 with many flow-path rows", many_paths, false},
      {"small gap skips the detailed test", small_gap, true},
      {"more rows than columns, fast relaxation", big, true},
      {"an incumbent within the gap of 0.1 still runs", big_near_optimal, true},
  };
  for (const auto &c : cases) EXPECT_EQ(divbandb_root_driver_wanted(c.g), c.runs) << c.name;
}

// The limits of an outer round's loop: the round limit by the flow-path rows, the switch rows and
// the sparse integer mode; the short first round of a solve with heuristics (10 tableau passes
// under a budget of 10 or 20 times the longest relaxation solve, at least 10 centiseconds), none
// after a restart; 3 tableau passes in a heuristic sub-MIP; no tableau in the first round of a
// sparse integer model (mode 2) with heuristics.
TEST(RootCutRounds, LoopLimits) {
  RootLoopGate first;
  first.heu_level = 2;
  first.m = 200;
  first.max_lp_seconds = 0.5;
  RootLoopGate later = first;
  later.outer_round = 1;
  RootLoopGate restarted = first;
  restarted.restart_flag = 1;
  RootLoopGate no_heuristics = first;
  no_heuristics.heu_level = 1;
  RootLoopGate fast_lp = first;
  fast_lp.max_lp_seconds = 0.01;
  RootLoopGate many_paths = first;
  many_paths.flow_path_many = 1;
  RootLoopGate switch_rows = later;
  switch_rows.switch_rows = 41;
  RootLoopGate few_switch_rows = later;
  few_switch_rows.switch_rows = 40;
  RootLoopGate sparse = first;
  sparse.sparse_int_mode = 2;
  RootLoopGate sparse_later = later;
  sparse_later.sparse_int_mode = 2;
  RootLoopGate sparse_one = first;
  sparse_one.sparse_int_mode = 1;
  RootLoopGate sparse_no_heuristics = no_heuristics;
  sparse_no_heuristics.sparse_int_mode = 2;
  RootLoopGate muted = later;
  muted.muted_submip = 1;
  RootLoopGate muted_sparse = sparse;
  muted_sparse.muted_submip = 1;
  const struct {
    const char *name;
    RootLoopGate g;
    int round_limit, tableau_pass_limit, time_budget, first_round_setup;
  } cases[] = {
      {"first round", first, 15, 10, 500, 1},
      {"later round", later, 15, 100, -1, 0},
      {"after a restart", restarted, 15, 100, -1, 0},
      {"without heuristics", no_heuristics, 15, 100, -1, 0},
      {"fast relaxation: at least 10 centiseconds", fast_lp, 15, 10, 100, 1},
      {"many flow-path rows", many_paths, 50, 10, 1000, 1},
      {"switch rows above the rows", switch_rows, 20, 100, -1, 0},
      {"switch rows at the rows", few_switch_rows, 15, 100, -1, 0},
      {"sparse integer model, first round", sparse, 50, 0, 500, 1},
      {"sparse integer model, later round", sparse_later, 50, 100, -1, 0},
      {"sparse mode 1", sparse_one, 15, 10, 500, 1},
      {"sparse integer model without heuristics", sparse_no_heuristics, 50, 100, -1, 0},
      {"heuristic sub-MIP", muted, 15, 3, -1, 0},
      {"heuristic sub-MIP, sparse integer model", muted_sparse, 50, 0, 500, 1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const RootLoopLimits l = divbandb_root_loop_limits(c.g);
    EXPECT_EQ(l.round_limit, c.round_limit);
    EXPECT_EQ(l.tableau_pass_limit, c.tableau_pass_limit);
    EXPECT_EQ(l.time_budget, c.time_budget);
    EXPECT_EQ(l.first_round_setup, c.first_round_setup);
  }
}

TEST(RootCutRounds, CycleGate) {
  RootCycleGate base;
  base.heu_level = 2;
  base.fresh_cuts = 1;
  RootCycleGate level1 = base;
  level1.heu_level = 1;
  RootCycleGate timed_out = base;
  timed_out.cut_time_out = 1;
  RootCycleGate near_optimal = base;
  near_optimal.has_incumbent = 1;
  near_optimal.gap = 1e-5;
  RootCycleGate second_near = near_optimal;
  second_near.outer_round = 1;
  second_near.gap = 0.005;
  second_near.gubs_disjoint = 1;
  RootCycleGate second_open = second_near;
  second_open.gap = 0.05;
  RootCycleGate stale = base;
  stale.fresh_cuts = 0;
  stale.heu_found = 1;
  RootCycleGate muted_again = base;
  muted_again.muted_submip = 1;
  muted_again.driver_ran = 2;
  const struct {
    const char *name;
    RootCycleGate g;
    bool runs;
  } cases[] = {
      {"plain", base, true},
      {"level 1", level1, false},
      {"cut time out", timed_out, false},
      {"incumbent within 1e-4 after the first round", near_optimal, false},
      {"incumbent within 0.01 after the second round", second_near, false},
      {"gap open after the second round", second_open, true},
      {"no fresh cuts after a find", stale, false},
      {"heuristic sub-MIP whose driver ran", muted_again, false},
  };
  for (const auto &c : cases) EXPECT_EQ(divbandb_root_cycles_wanted(c.g), c.runs) << c.name;
}

// After a cycle that moved the cutoff from -100 to -150 above a bound of -300 on a model of
// 200 integer columns, in the first outer round of a search whose driver did not run before the
// rounds, a second cycle follows; every rule that ends the cycles ends them. A model whose
// integer columns lie in disjoint set-packing rows runs a third cycle, in any outer round, but
// in a sub-MIP for its caller's bound only one once it holds a point or a known point's cutoff;
// a sub-MIP measures the cutoff's distance from the bound its caller proved when that is higher
// (here -150.5, within half a percent of the cutoff -150).
TEST(RootCutRounds, CycleEnd) {
  RootCycleEnd base;
  base.cutoff_before = -100;
  base.cutoff = -150;
  base.bound = -300;
  base.m = 600;
  base.n = 1000;
  base.n_int = 200;
  base.fixed = 3;
  base.parent_bound = -150.5;
  const auto with = [&](auto change) {
    RootCycleEnd e = base;
    change(e);
    return e;
  };
  // A first cycle of a set-packing model's sub-MIP whose caller proved no more than this bound.
  const auto set_packing_submip = [&](int mode, int has_incumbent, int use_cutoff) {
    RootCycleEnd e = base;
    e.gub_model = e.is_submip = 1;
    e.submip_mode = mode;
    e.has_incumbent = has_incumbent;
    e.use_cutoff = use_cutoff;
    e.parent_bound = -1e30;
    return e;
  };
  const struct {
    const char *name;
    RootCycleEnd e;
    bool ends;
  } cases[] = {
      {"a first cycle that paid", base, false},
      {"the second cycle", with([](RootCycleEnd &e) { e.cycle = 1; }), true},
      {"a later outer round", with([](RootCycleEnd &e) { e.outer_round = 1; }), true},
      {"a sub-MIP", with([](RootCycleEnd &e) { e.is_submip = 1; }), true},
      {"the driver ran before the rounds", with([](RootCycleEnd &e) { e.driver_ran = 1; }), true},
      {"the loop stalled", with([](RootCycleEnd &e) { e.stall = -1; }), true},
      {"fewer than 100 integer columns", with([](RootCycleEnd &e) { e.n_int = 99; }), true},
      {"the cutoff did not move", with([](RootCycleEnd &e) { e.cutoff = -100; }), true},
      {"the cutoff within half a percent of the bound",
       with([](RootCycleEnd &e) { e.bound = -150.7; }), true},
      {"the cutoff just outside half a percent", with([](RootCycleEnd &e) { e.bound = -150.8; }),
       false},
      {"a large model without fixings 0.1 above the bound", with([](RootCycleEnd &e) {
         e.cutoff_before = 0, e.cutoff = -0.02, e.bound = -0.1, e.fixed = 0;
       }),
       true},
      {"the same with fixings",
       with([](RootCycleEnd &e) { e.cutoff_before = 0, e.cutoff = -0.02, e.bound = -0.1; }), false},
      {"the gap closed", with([](RootCycleEnd &e) { e.gap_closed = 1; }), true},
      {"the second cycle of a set-packing model",
       with([](RootCycleEnd &e) { e.cycle = 1, e.gub_model = 1; }), false},
      {"its third cycle", with([](RootCycleEnd &e) { e.cycle = 2, e.gub_model = 1; }), true},
      {"its later outer round, the driver having run", with([](RootCycleEnd &e) {
         e.outer_round = 1, e.driver_ran = 1, e.is_submip = 1, e.gub_model = 1;
       }),
       false},
      {"its cycle that did not move the cutoff",
       with([](RootCycleEnd &e) { e.cycle = 1, e.gub_model = 1, e.cutoff = -100; }), true},
      {"its sub-MIP searching for the caller's bound", set_packing_submip(2, 0, 0), false},
      {"that sub-MIP holding a point", set_packing_submip(2, 1, 0), true},
      {"that sub-MIP under a known point's cutoff", set_packing_submip(2, 0, 2), true},
      {"that sub-MIP under a user's cutoff", set_packing_submip(2, 0, 1), false},
      {"a heuristic sub-MIP holding a point", set_packing_submip(1, 1, 2), false},
      {"a sub-MIP whose caller proved a bound within half a percent",
       with([](RootCycleEnd &e) { e.gub_model = 1, e.is_submip = e.submip_mode = 1; }), true},
      {"a search that is no sub-MIP, with the same stale bound",
       with([](RootCycleEnd &e) { e.gub_model = 1; }), false},
  };
  for (const auto &c : cases) EXPECT_EQ(divbandb_root_cycles_end(c.e), c.ends) << c.name;
}

// The end of an outer round on a model of 50 integer columns among 100, over 50 rows: a short
// first round goes on; a full one ends when the cut code fixed half of the integer columns early
// in the solve, or a fifth while node preprocessing tightened few bounds, and otherwise goes on
// only while its fixings paid, the model has few columns per row, a heuristic cycle improved the
// incumbent, the loop stalled or the room is used up.
TEST(RootCutRounds, RoundsEnd) {
  RootRoundsEnd base;
  base.first_round_setup = 1;
  base.n = 100;
  base.m = 50;
  base.n_int = 50;
  base.lp_count = 10;
  base.pass = 5;
  base.max_passes = 20;
  base.room = 10;
  const auto with = [&](auto change) {
    RootRoundsEnd e = base;
    change(e);
    return e;
  };
  // A full first round whose fixings paid.
  const auto full = [&](auto change) {
    return with([&](RootRoundsEnd &e) {
      e.first_round_setup = 0, e.fix_gain = 1;
      change(e);
    });
  };
  const struct {
    const char *name;
    RootRoundsEnd e;
    bool ends;
  } cases[] = {
      {"a short first round", base, false},
      {"a full one whose fixings paid", full([](RootRoundsEnd &) {}), false},
      {"half fixed by the cuts", full([](RootRoundsEnd &e) { e.fixings = 26; }), true},
      {"half fixed, preprocessing tightened nearly all",
       full([](RootRoundsEnd &e) { e.fixings = 26, e.tightenings = 45; }), true},
      {"the same with 2000 open nodes",
       full([](RootRoundsEnd &e) { e.fixings = 26, e.tightenings = 45, e.active_nodes = 2000; }),
       false},
      {"the same with 6000 open nodes",
       full([](RootRoundsEnd &e) { e.fixings = 26, e.tightenings = 45, e.active_nodes = 6000; }),
       true},
      {"the same after 1000 relaxations",
       full([](RootRoundsEnd &e) { e.fixings = 26, e.tightenings = 45, e.lp_count = 1000; }),
       false},
      {"a fifth fixed, preprocessing tightened few", full([](RootRoundsEnd &e) { e.fixings = 11; }),
       true},
      {"a fifth fixed, preprocessing tightened nearly all",
       full([](RootRoundsEnd &e) { e.fixings = 11, e.tightenings = 45; }), false},
      {"a tenth fixed", full([](RootRoundsEnd &e) { e.fixings = 10; }), false},
      {"half fixed in a short first round", with([](RootRoundsEnd &e) { e.fixings = 26; }), false},
      {"half fixed by a stalled loop", full([](RootRoundsEnd &e) { e.fixings = 26, e.stall = 1; }),
       false},
      {"the gap closed", with([](RootRoundsEnd &e) { e.gap_closed = 1; }), true},
      {"the loop stalled on the bound", with([](RootRoundsEnd &e) { e.stall = -1; }), true},
      {"the second round done", with([](RootRoundsEnd &e) { e.outer_round = 2; }), true},
      {"a full round whose fixings did not pay", full([](RootRoundsEnd &e) { e.fix_gain = 0; }),
       true},
      {"the passes used up", with([](RootRoundsEnd &e) { e.pass = 20; }), true},
      {"no passes allowed", with([](RootRoundsEnd &e) { e.pass = 0, e.max_passes = 0; }), true},
      {"an error", with([](RootRoundsEnd &e) { e.err = 2001; }), true},
      {"a wide model", full([](RootRoundsEnd &e) { e.n = 300; }), true},
      {"a wide model without room", full([](RootRoundsEnd &e) { e.n = 300, e.room = 0; }), false},
      {"a wide model, a heuristic cycle improved the incumbent",
       full([](RootRoundsEnd &e) { e.n = 300, e.cycled = 1; }), false},
      {"a wide model, the loop stalled", full([](RootRoundsEnd &e) { e.n = 300, e.stall = 1; }),
       false},
      {"a wide model after a short round", with([](RootRoundsEnd &e) { e.n = 300; }), false},
  };
  for (const auto &c : cases) EXPECT_EQ(divbandb_root_rounds_end(c.e), c.ends) << c.name;
}

// What node preprocessing saw when the root cut rounds called it: the stub in its slot records
// the first call's first_pass and reports the root infeasible, which ends the call there.
struct PreprocessSeen {
  int calls = 0;
  int first_pass = -1;
};
PreprocessSeen g_seen;

int infeasible_preprocess(const MipView &view, PropagatorCall &call) {
  if (view.place != MipCallPlace::kRootCutRound) return 0;
  if (g_seen.calls++ == 0) g_seen.first_pass = call.first_pass;
  call.outcome.changes = -1;
  return 0;
}

// The root is preprocessed again before the first round when an incumbent moved the cutoff away
// from the one the last preprocessing used, afresh (first_pass); otherwise only a root solved
// again in a later round is, over what the earlier passes left. A heuristic sub-MIP never
// preprocesses. A root the preprocessing proves infeasible is settled.
TEST(RootCutRounds, TheRootIsPreprocessedAgainOnceTheCutoffMoved) {
  const struct {
    const char *name;
    double recorded_cutoff;
    bool muted;
    bool before_rounds;
  } cases[] = {
      {"cutoff moved", 1e30, false, true},
      {"cutoff as recorded", 1000, false, false},
      {"heuristic sub-MIP", 1e30, true, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(oracle_random_mip(4, 7, 2, 5));
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    ctx.incumbent.incumbent_obj = 1000;
    ctx.incumbent.preprocess_start_cutoff = c.recorded_cutoff;
    ctx.settings.is_submip = c.muted;
    ctx.settings.submip_mode = 0;
    ctx.propagation.slot(PropagatorId::kNodePreprocess) = infeasible_preprocess;
    g_seen = PreprocessSeen{};
    RootCutCall call = root_call(200, 0);
    EXPECT_EQ(divbandb_root_cut_rounds(&ctx, &call), 1);
    if (c.before_rounds) {
      EXPECT_EQ(g_seen.calls, 1);
      EXPECT_EQ(g_seen.first_pass, 1);
      EXPECT_EQ(call.outer_rounds, 0);
      EXPECT_EQ(call.stop, 1);
    } else if (c.muted) {
      EXPECT_EQ(g_seen.calls, 0);
    } else {
      // No pass before the rounds: the first round's re-solve is followed by a later pass over
      // the candidates, and its proof ends the call within that outer round.
      EXPECT_EQ(g_seen.calls, 1);
      EXPECT_EQ(g_seen.first_pass, 0);
      EXPECT_EQ(call.outer_rounds, 0);
      EXPECT_EQ(call.stop, 1);
    }
  }
}

// Node preprocessing at the root records the cutoff it judged its probes against.
TEST(RootCutRounds, RootPreprocessingRecordsItsCutoff) {
  CutRoundFixture f;
  f.build(oracle_random_mip(4, 7, 2, 5));
  if (::testing::Test::HasFatalFailure()) return;
  MipBnbContext &ctx = f.mip.ctx;
  ctx.settings.prelevel_tree |= 0x4;
  ctx.incumbent.incumbent_obj = 1000;
  ctx.incumbent.preprocess_start_cutoff = 1e30;
  RootCutCall call = root_call(200, 0);
  EXPECT_EQ(divbandb_root_cut_rounds(&ctx, &call), 1);
  EXPECT_EQ(ctx.incumbent.preprocess_start_cutoff, 1000);
}

// A small model whose root fixed most integer columns is to be solved again as a sub-MIP after
// the root. Where the driver allows the rounds to end for it, they end before the first round
// loop; with restarts off, or not allowed (the driver's call), they run.
TEST(RootCutRounds, AWantedRestartEndsTheRoundsOfASmallModelOnlyWhereAllowed) {
  // Fourteen binaries, the first eight fixed at 0: a knapsack and two set rows over the rest.
  DenseLp lp;
  lp.a = {{0, 0, 0, 0, 0, 0, 0, 0, 3, 4, 2, 5, 2, 3},
          {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 1, 0, 0},
          {1, 1, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0},
          {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 0, 1, 1}};
  lp.types = "LLLL";
  lp.rhs = {9, 2, 8, 2};
  lp.costs = {1, 1, 1, 1, 1, 1, 1, 1, -5, -6, -4, -7, -3, -5};
  lp.lower.assign(14, 0);
  lp.upper.assign(14, 1);
  for (int j = 0; j < 8; ++j) lp.upper[j] = 0;
  lp.var_types.assign(14, 'B');
  struct Case {
    int disabled, allowed;
  };
  for (const Case c : {Case{0, 1}, Case{1, 1}, Case{0, 0}}) {
    SCOPED_TRACE(testing::Message() << "disabled " << c.disabled << " allowed " << c.allowed);
    CutRoundFixture f;
    f.build(lp);
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    ctx.settings.heu_level = 2;
    ctx.outcome.restart_disabled = c.disabled;
    std::vector<CutRoundReport> reports;
    RootCutCall call = root_call(200, 0);
    call.reports = &reports;
    call.restart_ok = c.allowed;
    EXPECT_EQ(divbandb_root_cut_rounds(&ctx, &call), 1);
    EXPECT_EQ(call.err, 0);
    if (c.disabled || !c.allowed) {
      EXPECT_FALSE(reports.empty());
    } else {
      EXPECT_TRUE(reports.empty());
      EXPECT_EQ(call.outer_rounds, 0);
    }
  }
}

// The enumeration of the root point's fractional columns before the rounds, on 14 binaries of
// cost -1 in one row sum <= 7.5 and two more of cost 1: the root's point has one fractional
// column, the enumeration finds the optimum -7 and excludes the fixing it searched by the
// pool's first cut, before any round separated one. Without it no such cut is made.
TEST(RootCutRounds, TheEnumerationBeforeTheRoundsFindsTheOptimum) {
  std::vector<double> row(16, 0.0), costs(16, 1.0);
  for (int j = 0; j < 14; ++j) row[j] = 1, costs[j] = -1;
  const DenseLp lp = binary_dense_lp({row}, "L", {7.5}, costs);
  for (int mode : {0, 1}) {
    SCOPED_TRACE(mode);
    CutRoundFixture f;
    f.build(lp);
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    ctx.settings.enum_heu_mode = mode;
    // The search's work arrays, which the set-up of a solve sizes.
    ctx.work.work_i.assign(4000, 0);
    ctx.work.work_d.assign(4000, 0);
    ctx.work.work_i_len = ctx.work.work_d_len = 4000;
    RootCutCall call = root_call(200, 0);
    call.max_passes = 1;
    EXPECT_EQ(divbandb_root_cut_rounds(&ctx, &call), 1);
    EXPECT_EQ(call.err, 0);
    std::vector<int> types;
    for (int i = 0; i < f.pool_size(); ++i) {
      uint8_t type = 0;
      cutpool_get_cut(f.mip.model, i, nullptr, nullptr, &type, nullptr, nullptr, nullptr, nullptr);
      types.push_back(type);
    }
    if (mode == 0) {
      EXPECT_EQ(std::count(types.begin(), types.end(), kCutTypeCardinality), 0);
      continue;
    }
    ASSERT_FALSE(types.empty());
    EXPECT_EQ(types[0], kCutTypeCardinality);
    ASSERT_EQ(ctx.outcome.mip_status, 3);
    EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, -7);
  }
}

// Whole solves at a root cut level.
struct RootCutRoundsSolve : PresolveLevelSolve {
  LevelSolved solve(const DenseLp &lp, int cut_level) {
    return solve_with(lp, ZK_IPARAM_MIP_CUTLEVEL_TOP, cut_level);
  }
};

// Pure integer MIPs: the solve with the default root cuts reaches the enumerated optimum; mixed
// ones: the optimum of the solve without root cuts.
TEST_F(RootCutRoundsSolve, SolvesWithRootCutsReachTheOptimum) {
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp lp = oracle_random_mip(seed, 8, seed % 2 ? 0 : 3, 6);
    const LevelSolved plain = solve(lp, 0);
    const LevelSolved cuts = solve(lp, kRoundAllBits | 0x4000);
    ASSERT_EQ(cuts.status, plain.status);
    if (plain.status != 1) continue;
    EXPECT_NEAR(cuts.objective, plain.objective, 1e-6 * (1 + std::fabs(plain.objective)));
    EXPECT_EQ(mip_point_violation(lp, cuts.x), "");
    if (seed % 2) {
      const double best = enumerated_optimum(lp, lp.lower, lp.upper);
      EXPECT_NEAR(cuts.objective, best, 1e-6 * (1 + std::fabs(best)));
    }
  }
}

}  // namespace

namespace {

// The fixing driver's stand-in: its k-th run offers the first 8 k columns at 1 and answers
// g_driver_answer (2: a better point that changed the relaxation).
int g_driver_runs = 0, g_driver_answer = 2;
std::vector<double> g_costs;
int improving_driver(const MipView &view, HeuristicCall &call) {
  const int n = view.records->lpdata.col_count;
  std::vector<double> x(n, 0.0);
  const int k = std::min(n, 8 * ++g_driver_runs);
  double objective = 0;
  for (int j = 0; j < k; ++j) {
    x[j] = 1;
    objective += g_costs[j];
  }
  MipPointOffer offer;
  offer.x = x.data();
  offer.objective = objective;
  int error = 0;
  heuristic_offer_point(view.records, offer, &error);
  call.result = g_driver_answer;
  return error;
}

// One knapsack row over 120 binaries, every other heuristic silent: at heuristic level 2 the
// driver does not run before the rounds, and after the first round loop it runs twice while
// each run improves the incumbent and changes the relaxation; a run that only finds a point ends
// the cycles. At level 3 it runs before the rounds, and then once after the round loop. With
// every binary also in one of 60 disjoint set-packing rows (x_j + x_{j+60} <= 1) it runs a third
// time after the round loop, and at level 3 three times after the run before the rounds.
TEST(RootCutRounds, TheDriverRunsAgainWhileItKeepsImproving) {
  const int n = 120;
  std::vector<double> row(n);
  g_costs.assign(n, 0.0);
  for (int j = 0; j < n; ++j) row[j] = 2 + j % 3, g_costs[j] = -1 - 0.01 * (j % 7);
  std::vector<std::vector<double>> packed_rows{row};
  for (int j = 0; j < n / 2; ++j) {
    std::vector<double> pair(n, 0.0);
    pair[j] = pair[j + n / 2] = 1;
    packed_rows.push_back(pair);
  }
  const DenseLp knapsack = binary_dense_lp({row}, "L", {121.5}, g_costs);
  const DenseLp packed = binary_dense_lp(packed_rows, std::string(1 + n / 2, 'L'),
                                         [&] {
                                           std::vector<double> rhs(1 + n / 2, 1.0);
                                           rhs[0] = 121.5;
                                           return rhs;
                                         }(),
                                         g_costs);
  static HeuristicTable table(HeuristicId::kFixingDriver, improving_driver);
  for (int id = 0; id < kHeuristicCount; ++id)
    if (id != static_cast<int>(HeuristicId::kFixingDriver))
      table.entries[id].run = [](const MipView &, HeuristicCall &) { return 0; };
  const struct {
    bool packing;
    int heu_level, answer, runs;
  } cases[] = {{false, 2, 2, 2}, {false, 2, 1, 1}, {false, 3, 2, 2},
               {true, 2, 2, 3},  {true, 3, 2, 4}};
  for (const auto &c : cases) {
    SCOPED_TRACE(::testing::Message() << "level " << c.heu_level << " answer " << c.answer
                                      << " packing " << c.packing);
    CutRoundFixture f;
    f.build(c.packing ? packed : knapsack);
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
    ASSERT_EQ(ctx.branch.gubs_disjoint, c.packing ? 1 : 0);
    ctx.heuristics.members = table.entries;
    ctx.settings.fixing_driver = 1;
    ctx.settings.heu_level = c.heu_level;
    g_driver_runs = 0;
    g_driver_answer = c.answer;
    RootCutCall call = root_call(200, c.heu_level);
    divbandb_root_cut_rounds(&ctx, &call);
    EXPECT_EQ(call.err, 0);
    if (!c.packing) {
      EXPECT_EQ(call.outer_rounds, 1);
    }
    EXPECT_EQ(g_driver_runs, c.runs);
    ASSERT_EQ(ctx.outcome.mip_status, 3);
    double best = 0;
    for (int j = 0; j < 8 * c.runs; ++j) best += g_costs[j];
    EXPECT_NEAR(ctx.incumbent.incumbent_user_obj, best, 1e-9);
  }
}

}  // namespace
