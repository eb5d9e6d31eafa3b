// The sub-MIP re-solve searches: the reference gap and the heuristic level read the same on a
// minimising model and on its maximising twin; the switched-parameter sub-MIP's time limit; the
// switched-parameter sub-MIP run on random small MIPs (both senses, with no incumbent, the worst
// feasible point or the optimum as incumbent) ends at the enumerated optimum, and gives the
// model's parameters, its cut pool and the context's settings back as they were on every path,
// a time limit that has passed included; the restart's sub-MIP reports its incumbents to the
// solve's MIP callback as points of the model, and is a light one only under a light caller; and
// the node subtree solved with it: when it is wanted, the counts it reads, and a settled node at
// the restricted optimum.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_params.h"
#include "mip/context/submip_request.h"
#include "mip/entry/mip_view_services.h"
#include "mip/heuristics/remaining_problem.h"
#include "mip/heuristics/submip_resolve.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/probe_closure.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/root_bookkeeping.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"

namespace {

template <typename T>
std::vector<unsigned char> bytes_of(const T &record) {
  std::vector<unsigned char> b(sizeof(T));
  std::memcpy(b.data(), &record, sizeof(T));
  return b;
}

// A minimising model with reference 100 and bound 95 and its maximising twin (reference -100,
// bound -95 in the model's sense, 95 internally) are the same search: the same gap, the same
// level. Read without the sign, the twin's gap would be about 1.95 instead of 0.0495.
TEST(SubMipSearchesTest, ReferenceGapAndLevelAgreeOnTheMaximisingTwin) {
  struct Case {
    double reference, bound;
    int h0;
    bool submip;
    int level;
  } cases[] = {{100, 95, 3, false, 5},  {100, 99.5, 3, false, 4}, {100, 99.95, 3, false, 3},
               {100, 95, 1, false, 1},  {100, 95, 3, true, 2},    {100, 95, 6, false, 9},
               {-50, -60, 3, false, 5}, {0, 0, 3, false, 3}};
  for (const Case &c : cases) {
    const double min_gap = bnbheu_reference_gap(c.reference, c.bound, 1);
    const double max_gap = bnbheu_reference_gap(-c.reference, c.bound, -1);
    EXPECT_DOUBLE_EQ(min_gap, max_gap) << c.reference;
    EXPECT_EQ(bnbheu_restart_heuristic_level(c.h0, min_gap, c.submip), c.level) << c.reference;
    EXPECT_EQ(bnbheu_restart_heuristic_level(c.h0, max_gap, c.submip), c.level) << c.reference;
  }
}

TEST(SubMipSearchesTest, SwitchedTimeLimit) {
  EXPECT_DOUBLE_EQ(bnbheu_switched_time_limit(1, 600), 20);
  EXPECT_DOUBLE_EQ(bnbheu_switched_time_limit(1, 6000), 100);
  EXPECT_DOUBLE_EQ(bnbheu_switched_time_limit(1, -3), 0);
  EXPECT_DOUBLE_EQ(bnbheu_switched_time_limit(0, 5), 100);
}

struct SwitchedSubMipTest : ModelFixture {
  SearchContext ctx;

  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  // `lp` set up as a running solve sees it, with one cut (x0 <= upper) in the pool.
  void start(const DenseLp &lp) {
    bandb_free_context(&ctx);
    ctx = SearchContext();
    fresh();
    load_dense_lp(model, lp);
    if (!model->mip_solution) {
      ASSERT_EQ(model_alloc_mipsolution(model), 0);
    }
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    const int begin[2] = {0, 1}, column = 0;
    const double one = 1, rhs = lp.upper[0];
    const char sense = 'L';
    ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, &one, &column, &rhs, 0), 0);
  }
  int cut_count() {
    int n = 0;
    cutpool_get_status(model, &n, nullptr);
    return n;
  }
  void offer(const DenseLp &lp, const std::vector<double> &x) {
    int error = 0;
    double objective = 0;
    for (size_t j = 0; j < lp.costs.size(); ++j) objective += lp.costs[j] * x[j];
    bandb_new_incumbent(&ctx, x.data(), objective, -1, 0, 0, 0, -1.0, &error, kFoundAtRoot);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(ctx.outcome.mip_status, 3);
  }
};

TEST_F(SwitchedSubMipTest, ReachesTheEnumeratedOptimumAndRestoresTheSolve) {
  int runs = 0;
  for (uint32_t seed = 1; seed <= 24; ++seed) {
    DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
    lp.sense = seed % 2 ? 1 : -1;
    double best = 1e30, worst = -1e30;
    std::vector<double> best_x, worst_x;
    enumerate_feasible_points(lp, lp.lower, lp.upper,
                              [&](const std::vector<double> &x, double obj) {
                                if (obj < best) best = obj, best_x = x;
                                if (obj > worst) worst = obj, worst_x = x;
                              });
    ASSERT_LT(best, 1e30) << seed;
    const std::vector<double> none;
    const std::vector<const std::vector<double> *> starts = {&none, &worst_x, &best_x};
    for (const std::vector<double> *first : starts) {
      for (const int level : {1, 3}) {
        start(lp);
        model->mip_params->mip_strongbranchlevel = 4;
        model->mip_params->mip_treereorderlevel = 3;
        model->mip_params->mip_cutlevel_tree = 0x7fff;
        model->mip_params->mip_heulevel = 5;
        if (!first->empty()) offer(lp, *first);
        const std::vector<unsigned char> params = bytes_of(*model->mip_params);
        const std::vector<unsigned char> settings = bytes_of(ctx.settings);
        int reason = -1;
        ASSERT_EQ(bnbheu_switched_parameter_submip(&ctx, &reason, level), 0) << seed;
        EXPECT_EQ(reason, kEndFinished) << seed;
        EXPECT_EQ(bytes_of(*model->mip_params), params) << seed;
        EXPECT_EQ(bytes_of(ctx.settings), settings) << seed;
        EXPECT_EQ(cut_count(), 1) << seed;
        ASSERT_EQ(ctx.outcome.mip_status, 3) << "seed " << seed;
        EXPECT_NEAR(incumbent_objective(ctx) * lp.sense, best, 1e-6) << seed;
        const MipSolution *mip = model->mip_solution;
        EXPECT_EQ(mip->status, 5) << seed;
        EXPECT_NEAR(mip->obj * lp.sense, best, 1e-6) << seed;
        std::vector<double> x(mip->x, mip->x + lp.costs.size());
        EXPECT_EQ(mip_point_violation(lp, x), "") << seed;
        ++runs;
      }
    }
  }
  EXPECT_EQ(runs, 24 * 3 * 2);
}

// A time limit that has passed: the sub-MIP stops before its search, the stop reason is the
// limit's, the incumbent stands in the MipSolution and every parameter is as it was.
TEST_F(SwitchedSubMipTest, PassedTimeLimitStopsAndRestores) {
  const DenseLp lp = search_test_mip(3, 8, 5, 3, 5, 9);
  std::vector<double> worst_x;
  double worst = -1e30;
  enumerate_feasible_points(lp, lp.lower, lp.upper, [&](const std::vector<double> &x, double obj) {
    if (obj > worst) worst = obj, worst_x = x;
  });
  ASSERT_FALSE(worst_x.empty());
  start(lp);
  offer(lp, worst_x);
  ctx.settings.has_time_limit = 1;
  ctx.settings.timlim = 0;
  const std::vector<unsigned char> params = bytes_of(*model->mip_params);
  int reason = -1;
  EXPECT_EQ(bnbheu_switched_parameter_submip(&ctx, &reason, 1), ZKERR_TIME_LIMIT);
  EXPECT_EQ(reason, kEndLimit);
  EXPECT_EQ(bytes_of(*model->mip_params), params);
  EXPECT_EQ(cut_count(), 1);
  const MipSolution *mip = model->mip_solution;
  EXPECT_EQ(mip->status, 5);
  EXPECT_NEAR(mip->obj, worst, 1e-9);
  EXPECT_EQ(std::vector<double>(mip->x, mip->x + lp.costs.size()), worst_x);
}

}  // namespace

// The subtree test over a table of node counts, on a set-up context of a small model whose two
// general columns share their one row (so its free columns are not all singletons): few free
// binaries, no general column of several rows, enough fixed binaries, a relaxation close enough
// to the bound, and a run count that has not used up the allowance.
// What the caller's MIP callback saw: points (in the model's columns) while the restart's
// sub-MIP ran, and after it.
struct SeenPoints {
  const SolverModel *model = nullptr;
  DenseLp lp;
  int during = 0, after = 0, bad = 0;
};

// Whether the model's environment holds a model derived from it: the sub-MIP's own problem.
bool derived_model_lives(const SolverModel *model) {
  for (const ModelListNode *n = model->env->model_list; n; n = n->next)
    if (n->model->parent_model == model) return true;
  return false;
}

int record_point(SolverModel *model, void *data, double objective, const double *x) {
  auto *seen = static_cast<SeenPoints *>(data);
  (derived_model_lives(seen->model) ? seen->during : seen->after)++;
  const std::vector<double> point(x, x + seen->lp.costs.size());
  double f = 0;
  for (size_t j = 0; j < point.size(); ++j) f += seen->lp.costs[j] * point[j];
  if (model != seen->model || !mip_point_violation(seen->lp, point).empty() ||
      std::fabs(f - objective) > 1e-6)
    ++seen->bad;
  return 0;
}

// The restart's sub-MIP (presolved, in place of the tree search) hands its incumbents to the
// solve's MIP callback while it runs, as feasible points of the model with their objectives.
TEST_F(SwitchedSubMipTest, RestartReportsItsIncumbentsToTheCallback) {
  int during = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
    lp.sense = seed % 2 ? 1 : -1;
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    ASSERT_LT(best, 1e30);
    start(lp);
    SeenPoints seen;
    seen.model = model;
    seen.lp = lp;
    ctx.incumbent.mip_callback = reinterpret_cast<void (*)()>(&record_point);
    ctx.incumbent.mip_callback_data = &seen;
    ASSERT_EQ(bnbheu_submip_resolve(&ctx), 0) << seed;
    EXPECT_EQ(seen.bad, 0) << seed;
    EXPECT_EQ(model->mip_cb, nullptr) << seed;
    ASSERT_EQ(ctx.outcome.mip_status, 3) << seed;
    EXPECT_NEAR(incumbent_objective(ctx) * lp.sense, best, 1e-6) << seed;
    during += seen.during;
  }
  EXPECT_GT(during, 6);
}

// What the restart handed its sub-MIP.
struct RestartCall {
  int calls = 0;
  int submip_mode = -1;
  int print_level = -1;
};
RestartCall g_restart_call;
int record_restart_call(MipBnbContext *search, SubMipSettings *settings, SubMipCounters *counters,
                        SubMipReport *report) {
  ++g_restart_call.calls;
  g_restart_call.submip_mode = settings->submip_mode;
  g_restart_call.print_level = settings->print_level;
  return mip_search_services().start_subsolve(search, settings, counters, report);
}

// The restart's sub-MIP is a light one only when the solve it replaces is itself a light sub-MIP
// (a sub-MIP of kind 0 or 1): restarted from the top level or from a full sub-MIP it is a full
// search, whose nodes strong-branch with their budget, run their cut passes and keep their bound
// as the caller's. The light one logs at most at level 2.
TEST_F(SwitchedSubMipTest, TheRestartsSubMipIsLightOnlyUnderALightCaller) {
  struct Case {
    const char *name;
    int is_submip, submip_mode;
    int want_mode, want_print;
  };
  const Case cases[] = {
      {"top level", 0, 0, 2, 4},
      {"full sub-MIP", 1, 2, 2, 4},
      {"full sub-MIP of a deeper kind", 1, 3, 2, 4},
      {"light sub-MIP", 1, 1, 1, 2},
      {"ordinary sub-MIP", 1, 0, 1, 2},
  };
  static MipServices recording = mip_search_services();
  recording.start_subsolve = record_restart_call;
  const DenseLp lp = search_test_mip(3, 8, 5, 3, 5, 9);
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    start(lp);
    ctx.services = &recording;
    ctx.settings.is_submip = c.is_submip;
    ctx.settings.submip_mode = c.submip_mode;
    ctx.settings.print_level = 4;
    g_restart_call = RestartCall();
    bnbheu_submip_resolve(&ctx);
    EXPECT_EQ(g_restart_call.calls, 1);
    EXPECT_EQ(g_restart_call.submip_mode, c.want_mode);
    EXPECT_EQ(g_restart_call.print_level, c.want_print);
  }
}

// The restart's sub-MIP searches the rows the search holds as equations with their own senses,
// in its own problem: the search's model keeps its bounds, types and held rows in every callback
// of the sub-MIP and after it, and the sub-MIP's answer is the optimum under the own senses.
// Model: min -x0 + x3, -x0 - x1 - x2 + x3 = 0 (row 0), x1 + x2 >= 1 (row 1), x1 + x2 <= 1
// (row 2, held as an equation), x0..x2 binary, x3 in [0, 3]: optimum 1 (x3 = x0 + 1).
TEST_F(SwitchedSubMipTest, TheRestartsHeldRowsHaveTheirOwnSensesInItsProblemOnly) {
  const DenseLp lp{{{-1, -1, -1, 1}, {0, 1, 1, 0}, {0, 1, 1, 0}},
                   "EGL",
                   {0, 1, 1},
                   {-1, 0, 0, 1},
                   {0, 0, 0, 0},
                   {1, 1, 1, 3},
                   1,
                   "BBBC"};
  start(lp);
  ctx.lpdata.row_flags[2] |= kRowTight;
  model->mip_active = 1;  // the types change as inside a solve
  ASSERT_EQ(bandb_rows_to_equality(&ctx), 0);
  ASSERT_EQ(model->con_types[2], 'E');
  SearchModelWatch watch;
  watch.take(model);
  ASSERT_EQ(ZKsetCallback(model, watch_the_search_model, &watch), 0);
  model->lp_params->callbackfreq = 0;
  const int rc = bnbheu_submip_resolve(&ctx);
  model->mip_active = 0;
  ASSERT_EQ(rc, 0);
  EXPECT_GT(watch.calls, 0);
  EXPECT_EQ(watch.changed, 0);
  EXPECT_TRUE(watch.same());
  EXPECT_EQ(watch.sub_row_types, "EGL");
  ASSERT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_NEAR(incumbent_objective(ctx), 1, 1e-9);
  ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
}

// The restart and the switched-parameter sub-MIP search under the search's cuts, as rows of their
// own problems; the objective cut and the cuts of a subtree stay out. The probe is a pool cut that
// removes the model's optimum on one integer column: the answer is the optimum under the cut when
// the cut is lent, and the model's own optimum otherwise.
TEST_F(SwitchedSubMipTest, TheSearchsCutsBindTheReSolves) {
  struct Case {
    const char *name;
    bool restart;  // else the switched-parameter sub-MIP at level 1
    uint8_t flags;
    bool objective_cut;
    bool obeyed;
  };
  const Case cases[] = {
      {"restart, root cut", true, 0, false, true},
      {"restart, objective cut", true, 0, true, false},
      {"restart, cut of a subtree", true, kCutFlagLocal | kCutFlagExcluded, false, false},
      {"switched, root cut", false, 0, false, true},
      {"switched, objective cut", false, 0, true, false},
      {"switched, branching row", false, kCutFlagExcluded, false, false},
  };
  for (const Case &c : cases) {
    int runs = 0;
    for (uint32_t seed = 1; seed <= 12; ++seed) {
      DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
      lp.sense = seed % 2 ? 1 : -1;
      double best = 1e30;
      std::vector<double> best_x;
      enumerate_feasible_points(lp, lp.lower, lp.upper,
                                [&](const std::vector<double> &x, double obj) {
                                  if (obj < best) best = obj, best_x = x;
                                });
      ASSERT_LT(best, 1e30) << seed;
      // An integer column whose values on one side of the optimum's keep a worse point.
      int cut_col = -1;
      char sense = 0;
      double cut_best = 1e30;
      for (size_t j = 0; j < lp.costs.size() && cut_col < 0; ++j) {
        if (j >= lp.var_types.size() || lp.var_types[j] == 'C') continue;
        for (const char side : {'L', 'G'}) {
          std::vector<double> l = lp.lower, u = lp.upper;
          if (side == 'L') u[j] = best_x[j] - 1;
          if (side == 'G') l[j] = best_x[j] + 1;
          if (l[j] > u[j]) continue;
          const double b = enumerated_optimum(lp, l, u);
          if (b < 1e30 && b > best + 1e-6) {
            cut_col = static_cast<int>(j), sense = side, cut_best = b;
            break;
          }
        }
      }
      if (cut_col < 0) continue;
      ++runs;
      start(lp);
      const int begin[2] = {0, 1};
      const double one = 1, rhs = sense == 'L' ? best_x[cut_col] - 1 : best_x[cut_col] + 1;
      ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, &one, &cut_col, &rhs, 0), 0);
      const int k = cut_count() - 1;
      if (c.flags) cutpool_set_flags(model, 1, &k, &c.flags);
      if (c.objective_cut) ctx.cuts.remembered_cuts[kRememberedObjectiveCut] = k + 1;
      int reason = -1;
      ASSERT_EQ(c.restart ? bnbheu_submip_resolve(&ctx)
                          : bnbheu_switched_parameter_submip(&ctx, &reason, 1),
                0)
          << c.name << " " << seed;
      EXPECT_EQ(cut_count(), k + 1) << c.name << " " << seed;
      ASSERT_EQ(ctx.outcome.mip_status, 3) << c.name << " " << seed;
      EXPECT_NEAR(incumbent_objective(ctx) * lp.sense, c.obeyed ? cut_best : best, 1e-6)
          << c.name << " " << seed;
    }
    EXPECT_GT(runs, 5) << c.name;
  }
}

struct SubtreeTest : SwitchedSubMipTest {};

TEST_F(SubtreeTest, WantedTable) {
  // Rows: x0 + ... + x5 + y0 + y1 <= 7 and x0 - x1 >= -1; y0 and y1 general in the first only.
  const DenseLp lp{{{1, 1, 1, 1, 1, 1, 1, 1}, {1, -1, 0, 0, 0, 0, 0, 0}},
                   "LG",
                   {7, -1},
                   {-1, -1, -1, -1, -1, -1, -1, -1},
                   {0, 0, 0, 0, 0, 0, 0, 0},
                   {1, 1, 1, 1, 1, 1, 3, 3},
                   1,
                   "BBBBBBII"};
  start(lp);
  ctx.bounds.best_bound = -10;
  ctx.incumbent.incumbent_obj = 1e30;
  struct Case {
    const char *name;
    RemainingCounts c;
    double objective;
    int runs, enum_mode;
    bool wanted;
  } cases[] = {
      {"few free binaries, many fixed", {6, 0, 0, 11, 2}, -9, 0, 4, true},
      {"fixed more than half the free", {6, 0, 0, 4, 2}, -9, 0, 4, true},
      {"fixed only half the free", {6, 0, 0, 3, 2}, -9, 0, 4, false},
      {"a general column of several rows", {6, 1, 0, 11, 2}, -9, 0, 4, false},
      {"three free binaries", {3, 0, 0, 11, 2}, -9, 0, 4, false},
      {"eleven free binaries", {11, 0, 0, 11, 2}, -9, 0, 4, false},
      {"ten free after three runs", {10, 0, 0, 11, 2}, -9, 3, 4, false},
      {"nine free after three runs", {9, 0, 0, 11, 2}, -9, 3, 4, true},
      {"no run after a thousand", {5, 0, 0, 11, 2}, -9, 1000, 4, false},
      {"enumeration switched off", {6, 0, 0, 11, 2}, -9, 0, 0, false},
      {"mode 2", {6, 0, 0, 11, 2}, -9, 0, 2, true},
  };
  for (const Case &c : cases) {
    ctx.settings.enum_heu_mode = c.enum_mode;
    EXPECT_EQ(bandb_subtree_wanted(&ctx, c.c, c.objective, 5, c.runs), c.wanted) << c.name;
  }
  // With a cutoff: a relaxation above the bound by more than a thousandth of the gap waits.
  ctx.settings.enum_heu_mode = 4;
  ctx.incumbent.incumbent_obj = 0;
  const RemainingCounts c{6, 0, 0, 11, 2};
  EXPECT_TRUE(bandb_subtree_wanted(&ctx, c, -9.995, 5, 0));
  EXPECT_FALSE(bandb_subtree_wanted(&ctx, c, -9.985, 5, 0));
  // Free columns that are all singletons (here: the free columns counted as none of several
  // rows and no singletons) go to the enumeration instead.
  EXPECT_FALSE(bandb_subtree_wanted(&ctx, RemainingCounts{6, 0, 0, 11, 0}, -10, 5, 0));
}

// The counts of a node: binaries free, fixed (of global range 1) and general singletons.
TEST_F(SubtreeTest, CountsOfANode) {
  const DenseLp lp{{{1, 1, 1, 2, 1}, {1, -1, 0, 0, 0}},
                   "LG",
                   {4, -1},
                   {-1, -1, -1, -1, 0},
                   {0, 0, 0, 0, 0},
                   {1, 1, 1, 3, 2},
                   1,
                   "BBBIC"};
  start(lp);
  bandb_set_int_bounds(&ctx, ctx.ipdata.int_map[0], 1, 1);
  const RemainingCounts c = bandb_remaining_counts(&ctx);
  EXPECT_EQ(c.range_one, 2);
  EXPECT_EQ(c.near_fixed, 1);
  EXPECT_EQ(c.general, 0);
  EXPECT_EQ(c.singleton_cols, 2);
  EXPECT_EQ(c.continuous, 0);
}

// The subtree of a node (half the integer columns fixed at a feasible point, in the integer
// data and the model) solved as a sub-MIP on random MIPs of both senses: settled, with the
// restricted region's enumerated optimum as incumbent, and the model's parameters, bounds and
// cut pool as they were.
TEST_F(SubtreeTest, SettlesTheNodeAtTheRestrictedOptimum) {
  int settled_count = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    DenseLp lp = search_test_mip(seed, 8, 5, 3, 5, 9);
    lp.sense = seed % 2 ? 1 : -1;
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(lp, lp.lower, lp.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    ASSERT_FALSE(points.empty());
    start(lp);
    const std::vector<double> &x = points[seed % points.size()];
    std::vector<double> lower = lp.lower, upper = lp.upper;
    for (int p = 0; p < ctx.ipdata.int_col_count; p += 2) {
      const int j = ctx.ipdata.int_col_list[p];
      const int v = static_cast<int>(x[j]);
      bandb_set_int_bounds(&ctx, p, v, v);
      lower[j] = upper[j] = v;
      const double b = v;
      ASSERT_EQ(ZKmodifyLowerBounds(model, 1, &j, &b), 0);
      ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &j, &b), 0);
    }
    const double best = enumerated_optimum(lp, lower, upper);
    const std::vector<unsigned char> params = bytes_of(*model->mip_params);
    const std::vector<double> bounds_before = [&] {
      std::vector<double> b(model->lower, model->lower + model->num_cols);
      b.insert(b.end(), model->upper, model->upper + model->num_cols);
      return b;
    }();
    int settled = 0;
    ASSERT_EQ(bandb_solve_subtree(&ctx, &settled), 0) << seed;
    EXPECT_EQ(settled, 1) << seed;
    settled_count += settled;
    EXPECT_EQ(bytes_of(*model->mip_params), params) << seed;
    std::vector<double> bounds_after(model->lower, model->lower + model->num_cols);
    bounds_after.insert(bounds_after.end(), model->upper, model->upper + model->num_cols);
    EXPECT_EQ(bounds_after, bounds_before) << seed;
    EXPECT_EQ(cut_count(), 1) << seed;
    ASSERT_EQ(ctx.outcome.mip_status, 3) << seed;
    EXPECT_NEAR(incumbent_objective(ctx) * lp.sense, best, 1e-6) << seed;
  }
  EXPECT_EQ(settled_count, 20);
}
