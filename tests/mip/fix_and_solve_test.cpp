// The fix-and-solve heuristic on random small pure integer MIPs (both senses) with the root
// relaxation solved: whatever it offers is a feasible point no better than the enumerated
// optimum; the integer bounds, the model's bounds and the basis are as on entry unless it added
// a bound; an exclusion cut or bound never cuts off the last optimal point the incumbent does not
// already hold; it finds incumbents. Also its dive limit, and the calls it refuses untouched.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include "mip/context/bnb_services.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/mip_params.h"
#include "mip/context/mip_view.h"
#include "mip/context/submip_request.h"
#include "mip/entry/mip_view_services.h"
#include "mip/heuristics/fix_and_solve.h"
#include "mip/heuristics/fixing_budget.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/tree/root_structure.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/solved_root_fixture.h"
#include "tests/presolve/random_small_mip.h"

namespace {

TEST(FixAndSolveTest, DiveLimitAndDistance) {
  for (const auto &[given, limit] :
       std::vector<std::pair<int, int>>{{150, 135}, {2000, 1900}, {100, 100}, {101, 91}})
    EXPECT_EQ(bnbheu_dive_limit(given), limit) << given;
  struct Case {
    double x;
    int lo, up, level, saved_lo;
    bool halved;
    double dist;
    int r;
  };
  const std::vector<Case> cases = {
      {0.9999995, 0, 1, 0, 0, false, 5e-7, 1},  // within 1e-6 of 1
      {0.4999, 0, 1, 0, 0, false, 0.4999, 0},   // never integral at 1e-6
      {2, 0, 9, 5, 0, false, 0.6, 0},           // semicontinuous, level 5: goes to 0
      {4.6, 0, 9, 5, 0, false, 0.08, 5},        // below its level, nearest integer 5
      {2.7, 0, 2, 0, 0, false, 0.7, 2},         // the nearest integer is clamped
      {0.3, 0, 1, 0, 0, true, 0.15, 0},         // a column in nonlinear terms
  };
  for (const Case &c : cases) {
    int r = -1;
    EXPECT_NEAR(bnbheu_fixing_distance(c.x, c.lo, c.up, c.level, c.saved_lo, c.halved, &r), c.dist,
                1e-12)
        << c.x;
    EXPECT_EQ(r, c.r) << c.x;
  }
}

// The sub-MIP's heuristic level: plain at the deepest nesting whatever the steps forced, where a
// raised level would only buy heuristics that can start no sub-MIP of their own.
TEST(FixAndSolveTest, SubMipHeuristicLevel) {
  struct Case {
    const char *what;
    double root_seconds;
    int heu_saved, force, extra_level, depth;
    bool in_submip, structure_forced;
    int level;
    bool raised;
  };
  const std::vector<Case> cases = {
      {"quick root, nothing forced", 0.5, 1, 0, 0, 0, false, false, 1, false},
      {"slow root, nothing forced", 2, 3, 0, 0, 0, false, false, -1, false},
      {"forced at the top", 2, 3, 1, 1, 0, false, false, 4, true},
      {"forced in a sub-MIP by structure", 2, 3, 1, 1, 1, true, true, 5, true},
      {"forced in a sub-MIP, no reason there", 2, 3, 1, 1, 1, true, false, -1, false},
      {"one above the deepest nesting", 2, 5, 1, 1, kSubMipNestingLimit - 1, true, true, 7, true},
      {"deepest nesting, nothing forced", 2, 5, 0, 0, kSubMipNestingLimit, true, false, 1, false},
      {"deepest nesting, forced by structure", 2, 5, 1, 1, kSubMipNestingLimit, true, true, 1,
       false},
  };
  for (const Case &c : cases) {
    WorkerLevelRule r;
    r.root_seconds = c.root_seconds;
    r.heu_saved = c.heu_saved;
    r.num_int = 200;
    r.fixed = 50;
    r.force = c.force;
    r.extra_level = c.extra_level;
    r.depth = c.depth;
    r.in_submip = c.in_submip;
    r.structure_forced = c.structure_forced;
    bool raised = !c.raised;
    EXPECT_EQ(bnbheu_worker_submip_heu_level(r, &raised), c.level) << c.what;
    EXPECT_EQ(raised, c.raised) << c.what;
  }
}

// What the call leaves that must come back: integer bounds, model bounds, basis.
struct EntryState {
  std::vector<int> int_lower, int_upper, col_status, row_status;
  std::vector<double> lower, upper;
  int cuts = 0;
  std::vector<unsigned char> params;  // the model's MIP parameter block
  bool operator==(const EntryState &o) const {
    return int_lower == o.int_lower && int_upper == o.int_upper && lower == o.lower &&
           upper == o.upper && col_status == o.col_status && row_status == o.row_status &&
           cuts == o.cuts && params == o.params;
  }
};

struct FixAndSolveRun : SolvedRootFixture {
  EntryState state() {
    EntryState s;
    s.int_lower = ctx.ipdata.int_lower;
    s.int_upper = ctx.ipdata.int_upper;
    s.lower.assign(model->lower, model->lower + model->num_cols);
    s.upper.assign(model->upper, model->upper + model->num_cols);
    cutpool_get_status(model, &s.cuts, nullptr);
    s.col_status.resize(model->num_cols);
    s.row_status.resize(model->num_rows + s.cuts);
    query_basis_with_cut_rows(model, s.col_status.data(), s.row_status.data());
    const auto *block = reinterpret_cast<const unsigned char *>(model->mip_params);
    s.params.assign(block, block + sizeof(*model->mip_params));
    return s;
  }
  struct Outs {
    int result = 0, error = 0, fixed = 0, presolve_solved = 0, target_reached = 0, stop = 0,
        infeasible = 0, stopped_early = 0, structural = 0, calls = 0, fails = 0, cuts_added = 0;
  };
  Outs run(int dive, int use_relaxation, int incumbent_first, int iwork_extra = 0,
           int no_cost_fixing = 0, int fix_target = -1) {
    const int n = model->num_cols, m = model->num_rows;
    std::vector<double> dwork(3 * n + m);
    int cuts = 0;
    cutpool_get_status(model, &cuts, nullptr);
    std::vector<int> iwork(2 * (n + m + cuts) + 2 + iwork_extra);
    CutStatistics stats;
    Outs o;
    int fix_limit = 1000;
    o.result = bnbheu_fix_and_solve(
        &ctx, dwork.data(), iwork.data(), static_cast<int>(dwork.size()),
        static_cast<int>(iwork.size()), &o.cuts_added, 5, fix_target, use_relaxation, 1, dive, -1,
        1e-6, 0, &o.error, &o.fixed, &stats, &o.presolve_solved, 0, &o.target_reached, &o.stop,
        no_cost_fixing, &o.infeasible, &o.stopped_early, 0, incumbent_first, 0, &fix_limit,
        &o.structural, &o.calls, &o.fails);
    return o;
  }
  // The best objective (minimising sense) over the integer points within the branch-and-bound
  // data's bounds that meet the model's rows and the pool's cuts.
  double optimum_with_cuts() {
    std::vector<double> lo(lp.lower), up(lp.upper);
    for (int p = 0; p < ctx.ipdata.int_col_count; ++p) {
      const int j = ctx.ipdata.int_col_list[p];
      lo[j] = std::max(lo[j], static_cast<double>(ctx.ipdata.int_lower[p]));
      up[j] = std::min(up[j], static_cast<double>(ctx.ipdata.int_upper[p]));
    }
    DenseLp with = lp;
    int cuts = 0;
    cutpool_get_status(model, &cuts, nullptr);
    for (int i = 0; i < cuts; ++i) {
      char sense = 0;
      int len = 0, *cols = nullptr;
      double *coefs = nullptr, rhs = 0;
      cutpool_get_cut(model, i, nullptr, &sense, nullptr, &len, &cols, &coefs, &rhs);
      std::vector<double> row(lp.costs.size(), 0.0);
      for (int k = 0; k < len; ++k) row[cols[k]] += coefs[k];
      with.a.push_back(row);
      with.types += sense;
      with.rhs.push_back(rhs);
    }
    return enumerated_optimum(with, lo, up);
  }
  // The snapshot's objective and reduced costs, the pair the root's node fixing reads.
  struct Relaxation {
    double obj = 0;
    std::vector<double> dj;
  };
  Relaxation snapshot_pair() const { return {ctx.relax.snapshot.obj, ctx.relax.snapshot.dj}; }
  Relaxation last_solve() {
    Relaxation r;
    r.dj.resize(model->num_cols);
    EXPECT_EQ(query_objective(model, &r.obj), 0);
    EXPECT_EQ(query_reduced_costs(model, r.dj.data()), 0);
    return r;
  }
  static bool same(const Relaxation &a, const Relaxation &b) {
    if (std::fabs(a.obj - b.obj) > 1e-9) return false;
    for (size_t j = 0; j < a.dj.size(); ++j)
      if (std::fabs(a.dj[j] - b.dj[j]) > 1e-9) return false;
    return true;
  }
};

TEST_F(FixAndSolveRun, RefusesWithoutEstimatesOrRoom) {
  // x0 + x1 + x2 <= 2, maximise 3 x0 + 2 x1 + x2 over binaries.
  start(DenseLp{{{1, 1, 1}}, "L", {2}, {3, 2, 1}, {0, 0, 0}, {1, 1, 1}, -1, "BBB"});
  const EntryState before = state();
  ctx.rcdata.rc_data_valid = 0;
  Outs o = run(1, 1, 0);
  EXPECT_EQ(o.result, 0);
  EXPECT_EQ(o.calls, 1);
  EXPECT_TRUE(state() == before);
  ASSERT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
  o = run(1, 1, 0, -1);
  EXPECT_EQ(o.result, 0);
  EXPECT_TRUE(state() == before);
  // Incumbent first without an incumbent.
  o = run(0, 0, 2);
  EXPECT_EQ(o.result, 0);
  EXPECT_TRUE(state() == before);
}

// One knapsack row over twelve binaries, maximise.
DenseLp twelve_binary_knapsack() {
  return DenseLp{{{3, 4, 5, 6, 7, 8, 3, 4, 5, 6, 7, 8}},
                 "L",
                 {20},
                 {9, 10, 11, 9, 8, 7, 8, 9, 7, 6, 5, 4},
                 std::vector<double>(12, 0),
                 std::vector<double>(12, 1),
                 -1,
                 "BBBBBBBBBBBB"};
}

// Without an incumbent the objective of the root point rounded to the worse side is the target
// the worker's fixings are tightened against: one that no point of the root box reaches (better
// than the relaxation) leaves the fixings without a solution; the recorded one and a far one
// leave them a point to find.
TEST_F(FixAndSolveRun, WithoutAnIncumbentTheRoundedRootObjectiveIsTheTarget) {
  start(twelve_binary_knapsack());
  ASSERT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
  ASSERT_EQ(ctx.rcdata.rc_data_valid, 1);
  const double rounded = ctx.rcdata.rounded_root_objective;
  const double bound = ctx.relax.snapshot.obj * ctx.lpdata.obj_sign;
  ASSERT_GE(rounded, bound - 1e-9);  // minimising sense: the rounded point is no better
  const struct {
    double target;
    bool solution;
  } cases[] = {{rounded, true}, {1e29, true}, {bound - 5, false}};
  for (const auto &c : cases) {
    // As before any point is known (the root's rounding found one, and a call may find one).
    ctx.outcome.mip_status = 0;
    ctx.incumbent.incumbent_obj = 1e30;
    ctx.incumbent.incumbent_x.clear();
    ctx.rcdata.rounded_root_objective = c.target;
    const Outs o = run(0, 0, 0);
    EXPECT_EQ(o.error, 0) << c.target;
    EXPECT_EQ(o.result >= 0, c.solution) << c.target << " " << o.result;
  }
}

// What the worker's sub-MIPs were handed: work budget, minimum heuristic time, heuristic level.
struct HandedSubMip {
  double work_limit, min_time;
  int heu_level;
};
std::vector<HandedSubMip> g_handed;
int record_handed(MipBnbContext *search, SubMipSettings *settings, SubMipCounters *counters,
                  SubMipReport *report) {
  const MipParamBlock &p = settings->params ? *settings->params : search->params;
  g_handed.push_back({settings->work_limit, p.mip_heumintimlim, p.mip_heulevel});
  return mip_search_services().start_subsolve(search, settings, counters, report);
}

// The worker's sub-MIP times. While the fixing driver runs from the tree its sub-MIPs get at
// least a minute (no time limit here). A forced sub-MIP whose heuristic level the worker raised
// takes a minimum heuristic time of twice its budget when the model's is 0, and so works twice
// its budget (the restricted sub-MIP works at least that time less 2 s, plus its 2 s, and hands
// on half of it); a model's own minimum time stands, and a sub-MIP not raised takes the model's.
TEST_F(FixAndSolveRun, SubMipTimesInTheDriverAndAfterARaise) {
  // The fixings leave the sub-MIPs few columns.
  const DenseLp dense = twelve_binary_knapsack();
  static MipServices recording = mip_search_services();
  recording.start_subsolve = record_handed;
  int handed_calls = 0, plain_calls = 0;
  bool first = true;
  // At level 4 the worker forces no sub-MIP here, so it raises none.
  for (const auto &[in_driver, model_min_time, level] :
       std::vector<std::tuple<bool, double, int>>{{false, 0, 2},
                                                  {false, 30, 2},
                                                  {false, 0, 4},
                                                  {true, 0, 2},
                                                  {true, 30, 2},
                                                  {true, 0, 4}}) {
    SCOPED_TRACE(std::string(in_driver ? "in the driver" : "outside it") + ", minimum time " +
                 std::to_string(model_min_time) + ", level " + std::to_string(level));
    if (first) {
      ASSERT_NO_FATAL_FAILURE(start(dense));
    } else {
      ASSERT_NO_FATAL_FAILURE(restart(dense));
    }
    first = false;
    ASSERT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
    ctx.params.mip_heulevel = level;
    ctx.params.mip_heumintimlim = model_min_time;
    ctx.settings.in_fixing_driver = in_driver ? 1 : 0;
    ctx.services = &recording;
    g_handed.clear();
    for (const int dive : {1, 0}) {
      ctx.outcome.mip_status = 0;
      ctx.incumbent.incumbent_obj = 1e30;
      ctx.incumbent.incumbent_x.clear();
      run(dive, 1, 0);
    }
    ctx.services = &mip_search_services();
    ASSERT_FALSE(g_handed.empty());
    for (const HandedSubMip &h : g_handed) {
      const bool raised = h.heu_level > level;
      // The seconds the restricted sub-MIP took as its time, its 2 s more left out.
      const double time = h.work_limit - 2;
      if (in_driver) {
        EXPECT_GE(time, 60);
      } else {
        EXPECT_LT(time, 60);
      }
      if (model_min_time > 0) {
        EXPECT_EQ(h.min_time, model_min_time / 2);
        EXPECT_GE(h.work_limit, model_min_time);
      } else if (h.min_time > 0) {
        // Handed only with a raise that a forced sub-MIP's ten seconds more came with.
        EXPECT_TRUE(raised);
        EXPECT_DOUBLE_EQ(h.work_limit, 2 * h.min_time);
        ++handed_calls;
      }
      if (!raised) {
        EXPECT_EQ(h.min_time, model_min_time / 2);
        ++plain_calls;
      }
    }
  }
  EXPECT_GT(handed_calls, 0);
  EXPECT_GT(plain_calls, 0);
}

// Without the relaxation (the calls from the tree and the final call) the gap the reduced costs
// are weighed against runs from the target to the objective of the relaxation they were read
// from, not to the search's best bound: a bound risen since then leaves the fixings as they were
// (with the bound, 23 of the 40 columns were fixed at the root's bound and all 40 near the target).
TEST_F(FixAndSolveRun, WithoutTheRelaxationTheGapRunsToTheRootObjective) {
  // One knapsack row over forty binaries of spread cost ratios, maximise.
  const int n = 40;
  DenseLp dense;
  dense.a.assign(1, std::vector<double>(n));
  double weight = 0;
  for (int j = 0; j < n; ++j) {
    dense.a[0][j] = 3 + (j * 7) % 17;
    dense.costs.push_back(2 + (j * 11) % 29);
    weight += dense.a[0][j];
  }
  dense.types = "L";
  dense.rhs = {std::floor(weight / 2) + 0.5};
  dense.lower.assign(n, 0);
  dense.upper.assign(n, 1);
  dense.sense = -1;
  dense.var_types.assign(n, 'B');
  start(dense);
  ASSERT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
  ASSERT_EQ(ctx.rcdata.rc_data_valid, 1);
  const double target = ctx.rcdata.rounded_root_objective;
  const double root = ctx.rcdata.root_objective * ctx.lpdata.obj_sign;
  auto fixed_with_bound = [&](double bound) {
    // As before any point is known, the bound risen since the root to `bound`.
    ctx.outcome.mip_status = 0;
    ctx.incumbent.incumbent_obj = 1e30;
    ctx.incumbent.incumbent_x.clear();
    ctx.rcdata.rounded_root_objective = target;
    ctx.bounds.best_bound = bound;
    const Outs o = run(0, 0, 0);
    EXPECT_EQ(o.error, 0) << bound;
    return o.fixed;
  };
  ASSERT_GT(target - root, 1);
  const int at_root = fixed_with_bound(root);
  EXPECT_GT(at_root, 0);
  EXPECT_LT(at_root, n);
  for (const double bound : {root + 0.5, target - 1, target - 1e-3})
    EXPECT_EQ(fixed_with_bound(bound), at_root) << bound;
}

// Five partition rows of three binaries and ten binaries under a cardinality row, the relaxation
// integral: the packing step fixes the fifteen partition columns. Where the sub-MIP may still
// nest one of its own, that suffices for it; from nesting depth 3 on the dive and the cost-based
// steps fix further columns first.
TEST_F(FixAndSolveRun, DeepInTheNestingPackingFixingsAreNotTheLastStep) {
  const int rows = 5, members = 3, free_cols = 10, n = rows * members + free_cols;
  DenseLp dense;
  dense.var_types.assign(n, 'B');
  dense.lower.assign(n, 0);
  dense.upper.assign(n, 1);
  for (int j = 0; j < n; ++j)
    dense.costs.push_back(j < rows * members ? (j % members == 0 ? -3 : 0) : -1 - (j % free_cols));
  for (int r = 0; r < rows; ++r) {
    std::vector<double> row(n, 0.0);
    for (int k = 0; k < members; ++k) row[r * members + k] = 1;
    dense.a.push_back(row);
    dense.types += 'E';
    dense.rhs.push_back(1);
  }
  std::vector<double> cardinality(n, 0.0);
  for (int j = rows * members; j < n; ++j) cardinality[j] = 1;
  dense.a.push_back(cardinality);
  dense.types += 'L';
  dense.rhs.push_back(free_cols / 2);
  for (const int depth : {0, 2, 3}) {
    restart(dense);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
    ASSERT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
    model->mip_solution->submip_depth = depth;
    const Outs o = run(1, 1, 0);
    EXPECT_EQ(o.error, 0) << depth;
    EXPECT_EQ(o.structural, 1) << depth;
    if (depth < 3)
      EXPECT_EQ(o.fixed, rows * members) << depth;
    else
      EXPECT_GT(o.fixed, rows * members) << depth;
  }
}

// The exclusion cut's application at the root: -x >= -3 on a general integer of upper bound 7
// lowers the bound to 3 without a row; a cut of two columns becomes a pool cut; a closed gap
// leaves no room for a cut.
TEST_F(FixAndSolveRun, ExclusionCutAtTheRoot) {
  start(DenseLp{{{1, 1, 1}}, "L", {20}, {-1, -1, -1}, {0, 0, 0}, {7, 7, 1}, 1, "IIB"});
  int cuts_before = 0, added = 0;
  cutpool_get_status(model, &cuts_before, nullptr);
  const int col = 0;
  const double minus_one = -1;
  EXPECT_EQ(bnbheu_add_exclusion_cut(&ctx, 5, -3, 1, &col, &minus_one, &added, 0), 2);
  EXPECT_EQ(ctx.ipdata.int_upper[ctx.ipdata.int_map[0]], 3);
  EXPECT_EQ(model->upper[0], 3);
  int cuts = 0;
  cutpool_get_status(model, &cuts, nullptr);
  EXPECT_EQ(cuts, cuts_before);
  EXPECT_EQ(added, 0);
  const int cols[2] = {1, 2};
  const double coefs[2] = {-1, 1};
  EXPECT_EQ(bnbheu_add_exclusion_cut(&ctx, 5, -6, 2, cols, coefs, &added, 0), 1);
  cutpool_get_status(model, &cuts, nullptr);
  EXPECT_EQ(cuts, cuts_before + 1);
  EXPECT_EQ(added, 1);
  ctx.incumbent.incumbent_obj = -10;
  ctx.bounds.best_bound = -12;
  EXPECT_TRUE(bnbheu_exclusion_gap_open(&ctx));
  ctx.bounds.best_bound = -10 - 1e-7;
  EXPECT_FALSE(bnbheu_exclusion_gap_open(&ctx));
}

// What the calls of a harness met.
struct Tally {
  int runs = 0, found = 0, cut_runs = 0, empty_runs = 0, stored_cuts = 0;
};

struct FixAndSolveHarness : FixAndSolveRun {
  // Four calls on `dense`, each checked against the enumerated optimum and the entry state.
  void exercise(const DenseLp &dense, bool analyse, Tally *t) {
    const double optimum = enumerated_optimum(dense, dense.lower, dense.upper);
    if (optimum >= 1e30) return;
    restart(dense);
    if (HasFatalFailure()) return;
    if (analyse) {
      ASSERT_EQ(bandb_analyze_root_structure(&ctx), 0);
    }
    ASSERT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
    for (int call = 0; call < 4; ++call) {
      // Dive with re-solves; no dive; incumbent first or no re-solves; every candidate passing
      // the fractionality test without cost fixing (the cost order completes the fixings).
      const int dive = call != 1, use_relaxation = call != 2;
      const bool had = ctx.outcome.mip_status == 3;
      const EntryState before = state();
      const Relaxation entry = snapshot_pair();
      const double cutoff = ctx.incumbent.incumbent_obj;
      const int64_t counted_entries = ctx.cuts.counted_cut_nnz;
      const Outs o =
          call == 3 ? run(1, 1, 0, 0, 1, 0) : run(dive, use_relaxation, had && call == 2 ? 2 : 0);
      ++t->runs;
      t->cut_runs += o.result == 2;
      t->empty_runs += o.result < 0;
      const std::string where = "call " + std::to_string(call);
      ASSERT_EQ(o.error, 0) << where;
      double value = 1e30;  // the incumbent's objective, minimising sense
      if (ctx.outcome.mip_status == 3) {
        value = 0;
        for (size_t j = 0; j < dense.costs.size(); ++j)
          value += dense.costs[j] * dense.sense * ctx.incumbent.incumbent_x[j];
        EXPECT_GE(value, optimum - 1e-6) << where;
        EXPECT_LE(ctx.incumbent.incumbent_obj, cutoff) << where;
        if (ctx.incumbent.incumbent_obj < cutoff) ++t->found;
      }
      const EntryState after = state();
      EXPECT_TRUE(after.params == before.params) << where;
      if (o.result < 2 && o.result > -2) {
        EXPECT_TRUE(after.int_lower == before.int_lower && after.int_upper == before.int_upper &&
                    after.lower == before.lower && after.upper == before.upper &&
                    after.cuts == before.cuts)
            << where;
      }
      // The search's work arrays already hold the rows of the cuts the call left in the pool, and
      // the pool's counted entries hold their entries: the tableau cuts and the purge size their
      // work by those, and a dense exclusion cut must weigh there too.
      if (after.cuts > before.cuts) {
        ++t->stored_cuts;
        int64_t stored_entries = 0;
        for (int k = before.cuts; k < after.cuts; ++k) {
          uint8_t flags = 0;
          int length = 0;
          double *coefs = nullptr;
          cutpool_get_flags(model, 1, &k, &flags);
          cutpool_get_cut(model, k, nullptr, nullptr, nullptr, &length, nullptr, &coefs, nullptr);
          EXPECT_NE(flags & 0x10, 0) << where;
          for (int e = 0; e < length; ++e) stored_entries += std::fabs(coefs[e]) > 1e-10;
        }
        EXPECT_GE(ctx.cuts.counted_cut_nnz - counted_entries, stored_entries) << where;
        const int ints = ctx.work.work_i_len, doubles = ctx.work.work_d_len;
        ASSERT_EQ(bandb_grow_work_arrays(&ctx), 0) << where;
        EXPECT_EQ(ctx.work.work_i_len, ints) << where;
        EXPECT_EQ(ctx.work.work_d_len, doubles) << where;
      }
      if (after.cuts == before.cuts && after.int_lower == before.int_lower &&
          after.int_upper == before.int_upper && use_relaxation == 0) {
        EXPECT_TRUE(after.col_status == before.col_status) << where;
      }
      // A cut or bound leaves an optimum in the search unless the incumbent holds it.
      if (value > optimum + 1e-6) {
        EXPECT_NEAR(optimum_with_cuts(), optimum, 1e-6) << where;
      }
      // The call leaves one relaxation's objective and reduced costs in the snapshot, the last
      // it solved or the one at entry: reduced costs of an older relaxation beside a newer
      // objective fix columns that better points need.
      const Relaxation now = snapshot_pair();
      EXPECT_TRUE(same(now, entry) || same(now, last_solve())) << where;
    }
  }
};

struct FixAndSolveRandom : FixAndSolveHarness, ::testing::WithParamInterface<int> {};

TEST_P(FixAndSolveRandom, OffersFeasiblePointsAndRestoresTheState) {
  std::mt19937 gen(4242 + GetParam());
  RandomMipShape shape;
  shape.zero_cost_one_in = 4;
  Tally t;
  for (int trial = 0; trial < 24; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    exercise(random_small_mip(gen, shape), false, &t);
    if (HasFatalFailure()) return;
  }
  // Each seed meets incumbents, exclusion cuts or bounds, and empty neighbourhoods.
  EXPECT_GT(t.runs, 0);
  EXPECT_GT(t.found, 0);
  EXPECT_GT(t.cut_runs, 0);
  EXPECT_GT(t.empty_runs, 0);
  EXPECT_GT(t.stored_cuts, 0);
}

// Twelve binaries under two set-packing rows, two covering rows and two knapsack rows, with the
// root's structure analysis run: the packing, covering-vote and knapsack steps and the dive's
// relaxation solves take part.
DenseLp structured_binary_mip(std::mt19937 &gen) {
  const int n = 12;
  DenseLp lp;
  lp.sense = gen() % 2 ? 1 : -1;
  std::uniform_int_distribution<int> cost(-5, 5), weight(1, 5), column(0, n - 1);
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
  }
  lp.var_types.assign(n, 'B');
  auto add_row = [&](int members, char type, double rhs, bool weighted) {
    std::vector<double> row(n, 0.0);
    for (int k = 0; k < members; ++k) row[column(gen)] = weighted ? weight(gen) : 1;
    lp.a.push_back(row);
    lp.types += type;
    lp.rhs.push_back(rhs);
  };
  for (int k = 0; k < 2; ++k) add_row(4, k == 0 && gen() % 2 ? 'E' : 'L', 1, false);
  for (int k = 0; k < 2; ++k) add_row(3, 'G', 1, false);
  for (int k = 0; k < 2; ++k) add_row(6, 'L', 6 + gen() % 6, true);
  return lp;
}

TEST_P(FixAndSolveRandom, StructuredBinaryModels) {
  std::mt19937 gen(977 + GetParam());
  Tally t;
  for (int trial = 0; trial < 8; ++trial) {
    SCOPED_TRACE("trial " + std::to_string(trial));
    exercise(structured_binary_mip(gen), true, &t);
    if (HasFatalFailure()) return;
  }
  EXPECT_GT(t.runs, 0);
  EXPECT_GT(t.found, 0);
}

INSTANTIATE_TEST_SUITE_P(Seeds, FixAndSolveRandom, ::testing::Range(0, 4));

}  // namespace
