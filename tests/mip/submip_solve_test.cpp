// The sub-MIP solve: on random small MIPs its answer agrees with enumeration, with and without
// presolve and in either bound mode; and whatever way it ends (optimal, infeasible, a time or
// branch limit, a stop asked by the progress callback) the model and the running solve's
// context come back byte for byte as they were: parameter blocks, MIP callback, cut pool and its
// row state, and the context's settings, generator, incumbent and bounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstring>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_params.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/entry/mip_view_services.h"
#include "mip/entry/submip_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mippresolve/mip_presolve_seam.h"
#include "model/callback_dispatch.h"
#include "model/cut_pool.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/presolve/random_packing_mip.h"
#include "tests/presolve/random_small_mip.h"
#include "tests/presolve/row_conflict_graph.h"
#include "tests/support/model_fixture.h"

namespace {

int stop_asked(SolverModel *, int, void *) {
  return 1;
}

int count_incumbents(SolverModel *, void *data, double, const double *) {
  ++*static_cast<int *>(data);
  return 0;
}

// The raw bytes of a record, to compare it with itself later.
template <typename T>
std::vector<unsigned char> bytes_of(const T &record) {
  std::vector<unsigned char> b(sizeof(T));
  std::memcpy(b.data(), &record, sizeof(T));
  return b;
}

// What a sub-MIP must leave as it found it: the model's blocks, callback and pool, and the
// running solve's context.
struct StateCopy {
  std::vector<unsigned char> mip_params, lp_params, settings, random, bounds;
  double cutoff = 0, incumbent = 0;
  int usecutoff = 0, cuts = 0, appended = 0, depth = 0;
  ModelRoutine callback = nullptr;
  void *callback_data = nullptr;
  CutPool *pool = nullptr;

  static StateCopy of(SolverModel *model, const MipBnbContext &ctx) {
    StateCopy s;
    s.mip_params = bytes_of(*model->mip_params);
    s.lp_params = bytes_of(*model->lp_params);
    s.settings = bytes_of(ctx.settings);
    s.random = bytes_of(ctx.random);
    s.bounds = bytes_of(ctx.bounds);
    s.cutoff = ctx.incumbent.incumbent_obj;
    s.incumbent = ctx.incumbent.incumbent_user_obj;
    s.usecutoff = ctx.incumbent.usecutoffobj;
    s.callback = model->mip_cb;
    s.callback_data = model->mip_cb_data;
    s.pool = model->cut_pool;
    cutpool_get_status(model, &s.cuts, nullptr);
    s.appended = model->cuts_appended;
    s.depth = model->mip_solution->submip_depth;
    return s;
  }
  bool operator==(const StateCopy &o) const {
    return mip_params == o.mip_params && lp_params == o.lp_params && settings == o.settings &&
           random == o.random && bounds == o.bounds && cutoff == o.cutoff &&
           incumbent == o.incumbent && usecutoff == o.usecutoff && callback == o.callback &&
           callback_data == o.callback_data && pool == o.pool && cuts == o.cuts &&
           appended == o.appended && depth == o.depth;
  }
};

struct SubMipTest : ModelFixture {
  SearchContext outer;
  int incumbents = 0;

  void TearDown() override {
    bandb_free_context(&outer);
    ModelFixture::TearDown();
  }
  // `lp` loaded as a running solve sees it: a MIP callback, a MipSolution, a set-up context and
  // a cut pool holding one cut (x0 <= upper).
  void start(const DenseLp &lp) {
    bandb_free_context(&outer);
    outer = SearchContext();
    fresh();
    load_dense_lp(model, lp);
    ASSERT_EQ(ZKsetMIPCallback(model, count_incumbents, &incumbents), 0);
    if (!model->mip_solution) {
      ASSERT_EQ(model_alloc_mipsolution(model), 0);
    }
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&outer, model, nullptr, args), 0);
    const int begin[2] = {0, 1}, column = 0;
    const double one = 1, rhs = lp.upper[0];
    const char sense = 'L';
    ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, &one, &column, &rhs, 0), 0);
  }
  SubMipCounters counters;
  SubMipReport report;
  int solve(SubMipSettings *s) {
    counters = SubMipCounters();
    return bnbsolve_solve_submip(model, s, &counters, &report, nullptr);
  }
};

// Random small MIPs: the sub-MIP's status and optimum against enumeration, at presolve level 0
// and at the restart's level, in bound mode 0 and 2.
TEST_F(SubMipTest, AgreesWithEnumeration) {
  std::mt19937 gen(907);
  RandomMipShape shape;
  int optimal = 0, infeasible = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const DenseLp lp = random_small_mip(gen, shape);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    for (const int level : {0, 1022}) {
      for (const int mode : {0, 2}) {
        start(lp);
        SubMipSettings s;
        s.presolve_level = level;
        s.submip_mode = mode;
        ASSERT_EQ(solve(&s), 0) << trial;
        const MipSolution *mip = model->mip_solution;
        if (best >= 1e30) {
          EXPECT_EQ(mip->status, 3) << "trial " << trial << " level " << level;
          ++infeasible;
          continue;
        }
        ASSERT_EQ(mip->status, 1) << "trial " << trial << " level " << level << " mode " << mode;
        EXPECT_NEAR(mip->obj * lp.sense, best, 1e-6) << trial;
        std::vector<double> x(mip->x, mip->x + lp.costs.size());
        EXPECT_EQ(mip_point_violation(lp, x), "") << trial;
        ++optimal;
      }
    }
  }
  EXPECT_GT(optimal, 100);
  EXPECT_GT(infeasible, 0);
}

// Every way out of the sub-MIP, with gaps against the incumbent or against a target, gives back
// the model (its depth word too) and the running solve as they were; the running solve's MIP
// callback hears nothing of the sub-MIP's points.
TEST_F(SubMipTest, LeavesTheRunningSolveAsItWas) {
  // min -x0 - x1 - x2 s.t. x0 + x1 + x2 <= 2.5 (optimum -2), and an infeasible twin.
  const DenseLp feasible{{{1, 1, 1}}, "L", {2.5}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  DenseLp infeasible = feasible;
  infeasible.types = "G";
  infeasible.rhs = {3.5};
  struct Case {
    const char *name;
    const DenseLp *lp;
    int level;
    double time_limit;
    bool stop;
    int result;
    int status;
  } cases[] = {
      {"optimal", &feasible, 0, -1, false, 0, 1},
      {"optimal presolved", &feasible, 1022, -1, false, 0, 1},
      {"infeasible", &infeasible, 0, -1, false, 0, 3},
      {"infeasible presolved", &infeasible, 1022, -1, false, 0, 3},
      {"time limit", &feasible, 0, 0, false, ZKERR_TIME_LIMIT, -1},
      {"time limit presolved", &feasible, 1022, 0, false, ZKERR_TIME_LIMIT, -1},
      {"stop", &feasible, 0, 5, true, ZKERR_USER_INTERRUPT, -1},
  };
  for (const Case &c : cases) {
    for (const int solution_mode : {0, 2}) {
      start(*c.lp);
      if (c.stop) {
        ASSERT_EQ(ZKsetCallback(model, stop_asked, nullptr), 0);
      }
      model->mip_solution->submip_depth = 1;
      // The running solve's own parameters differ from the ones the sub-MIP switches.
      model->mip_params->mip_nodeselrule = 4;
      model->mip_params->mip_heulevel = 5;
      const StateCopy before = StateCopy::of(model, outer);
      SubMipSettings s;
      s.presolve_level = c.level;
      s.time_limit = c.time_limit;
      s.node_sel_switch = 1;
      s.cutoff_flag = 1;
      s.cutoff_objective = 10;
      s.heu_level = 2;
      s.solution_mode = solution_mode;
      s.target_objective = -1;
      int seen = 0;
      s.callback = count_incumbents;
      s.callback_data = &seen;
      EXPECT_EQ(solve(&s), c.result) << c.name;
      if (c.status >= 0) {
        EXPECT_EQ(model->mip_solution->status, c.status) << c.name;
      }
      EXPECT_TRUE(StateCopy::of(model, outer) == before) << c.name << " mode " << solution_mode;
      EXPECT_EQ(incumbents, 0) << c.name << ": the running solve's callback was called";
    }
  }
}

// The model's data as a sub-MIP must find it whenever it looks: rows, entries, bounds, costs,
// types, the cut pool with its lent rows, the relaxation's working record and the MIP callback.
struct ModelData {
  int rows = 0, cols = 0, nonzeros = 0, appended = 0;
  std::vector<int> lengths, entry_rows;
  std::vector<double> entry_values, rhs, lower, upper, costs;
  std::string row_types, col_types;
  const void *pool = nullptr, *relaxation = nullptr;
  ModelRoutine callback = nullptr;

  static ModelData of(const SolverModel *m) {
    ModelData d;
    d.rows = m->num_rows;
    d.cols = m->num_cols;
    d.nonzeros = m->num_nz;
    d.appended = m->cuts_appended;
    for (int j = 0; j < m->num_cols; ++j) {
      d.lengths.push_back(m->col_len[j]);
      for (int k = 0; k < m->col_len[j]; ++k) {
        d.entry_rows.push_back(m->a_rows[m->col_begin[j] + k]);
        d.entry_values.push_back(m->a_values[m->col_begin[j] + k]);
      }
    }
    d.rhs.assign(m->rhs, m->rhs + m->num_rows);
    d.row_types.assign(m->con_types, m->con_types + m->num_rows);
    d.lower.assign(m->lower, m->lower + m->num_cols);
    d.upper.assign(m->upper, m->upper + m->num_cols);
    d.costs.assign(m->obj_coef, m->obj_coef + m->num_cols);
    d.col_types.assign(m->var_types, m->var_types + m->num_cols);
    d.pool = m->cut_pool;
    d.relaxation = m->simplex_work;
    d.callback = m->mip_cb;
    return d;
  }
  bool operator==(const ModelData &o) const {
    return rows == o.rows && cols == o.cols && nonzeros == o.nonzeros && appended == o.appended &&
           lengths == o.lengths && entry_rows == o.entry_rows && entry_values == o.entry_values &&
           rhs == o.rhs && lower == o.lower && upper == o.upper && costs == o.costs &&
           row_types == o.row_types && col_types == o.col_types && pool == o.pool &&
           relaxation == o.relaxation && callback == o.callback;
  }
};

struct ReadOnlyWatch {
  const SolverModel *caller = nullptr;
  ModelData before;
  int calls = 0, changed = 0, foreign_handles = 0, on_caller = 0, rows_seen = 0;
};

int watch_the_caller(SolverModel *handed, int, void *data) {
  auto *w = static_cast<ReadOnlyWatch *>(data);
  const SolverModel *answering = routine_answering_model(handed);
  ++w->calls;
  w->foreign_handles += handed != w->caller;
  w->on_caller += answering == w->caller;
  w->changed += !(ModelData::of(w->caller) == w->before);
  w->rows_seen = std::max(w->rows_seen, answering->num_rows);
  return 0;
}

// The sub-MIP searches a problem of its own: the progress callback, called at every relaxation,
// gets the caller's handle, through which a model that is not the caller's answers for the solve,
// and the caller's model is the same in every call
// and after it, with its pool's row lent to its relaxation or not, a row lent to the sub-MIP,
// a fixing in the model's bounds and with or without a presolve. The sub-MIP's answer is the
// optimum of the model under those bounds and the lent row.
TEST_F(SubMipTest, TheCallersModelIsOnlyReadWhileTheSubMipRuns) {
  int runs = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const DenseLp lp = search_test_mip(seed, 10, 5, 3, 5, 9);
    const int n = static_cast<int>(lp.costs.size());
    // The fixing of the sub-MIP: x0 at its lower bound; the lent row: x1 + x2 >= 1.
    DenseLp restricted = lp;
    restricted.upper[0] = restricted.lower[0];
    std::vector<double> row(n, 0.0);
    row[1] = row[2] = 1;
    restricted.a.push_back(row);
    restricted.types.push_back('G');
    restricted.rhs.push_back(1);
    const double best = enumerated_optimum(restricted, restricted.lower, restricted.upper);
    for (const int level : {0, 1022}) {
      for (const bool lend_pool_rows : {false, true}) {
        start(lp);
        if (lend_pool_rows) {
          model->cut_rows_flag = 1;
          ASSERT_EQ(cutpool_attach_rows(model), 0);
          ASSERT_EQ(model->cuts_appended, 1);
        }
        const double fixed = lp.lower[0];
        int first = 0;
        ASSERT_EQ(ZKmodifyUpperBounds(model, 1, &first, &fixed), 0);
        ReadOnlyWatch watch;
        watch.caller = model;
        watch.before = ModelData::of(model);
        ASSERT_EQ(ZKsetCallback(model, watch_the_caller, &watch), 0);
        model->lp_params->callbackfreq = 0;
        SubMipLentRows lent;
        const int cols[2] = {1, 2};
        const double coefs[2] = {1, 1};
        lent.add('G', 1, 2, cols, coefs);
        SubMipSettings s;
        s.presolve_level = level;
        s.lent_rows = &lent;
        s.time_limit = 100;
        ASSERT_EQ(solve(&s), 0) << seed;
        const std::string where = "seed " + std::to_string(seed) + " level " +
                                  std::to_string(level) + " lent " + std::to_string(lend_pool_rows);
        EXPECT_GT(watch.calls, 0) << where;
        EXPECT_EQ(watch.foreign_handles, 0) << where;
        EXPECT_EQ(watch.on_caller, 0) << where;
        EXPECT_EQ(watch.changed, 0) << where;
        EXPECT_TRUE(ModelData::of(model) == watch.before) << where;
        const MipSolution *mip = model->mip_solution;
        if (best >= 1e30) {
          EXPECT_EQ(mip->status, 3) << where;
          continue;
        }
        ASSERT_EQ(mip->status, 1) << where;
        EXPECT_NEAR(mip->obj * lp.sense, best, 1e-6) << where;
        std::vector<double> x(mip->x, mip->x + n);
        EXPECT_EQ(mip_point_violation(restricted, x), "") << where;
        ++runs;
      }
    }
  }
  EXPECT_GT(runs, 20);
}

// The solution modes on random MIPs with a cutoff just worse than the worst feasible point: with
// gaps against the incumbent (mode 0), with every gap infinite (mode 1) and with a target above
// the optimum (mode 2) the sub-MIP ends at the enumerated optimum; a target below every bound
// ends it sooner than mode 0 on some models, as a tolerance stop, at a feasible point better
// than the cutoff or, when the root's bound already passed the target, with no point at all
// and no claim of optimality.
TEST_F(SubMipTest, SolutionModesAgainstEnumeration) {
  int solved = 0, sooner = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    DenseLp lp = search_test_mip(seed, 12, 6, 3, 5, 9);
    lp.sense = seed % 2 ? 1 : -1;
    double best = 1e30, worst = -1e30;
    enumerate_feasible_points(lp, lp.lower, lp.upper, [&](const std::vector<double> &, double f) {
      best = std::min(best, f);
      worst = std::max(worst, f);
    });
    if (best >= 1e30 || worst - best < 1) continue;
    const struct {
      int mode;
      double target;  // minimising sense
      bool optimal;
    } modes[] = {{0, 0, true}, {1, 0, true}, {2, best + 10, true}, {2, best - 1e6, false}};
    int lps_of_mode0 = 0;
    for (const auto &m : modes) {
      start(lp);
      SubMipSettings s;
      s.cutoff_flag = 1;
      s.cutoff_objective = (worst + 0.5) * lp.sense;
      s.solution_mode = m.mode;
      s.target_objective = m.target * lp.sense;
      ASSERT_EQ(solve(&s), 0) << seed;
      const MipSolution *mip = model->mip_solution;
      if (!m.optimal && mip->status == 12) {
        EXPECT_EQ(report.tolerance_stop, 1) << seed;
        EXPECT_LE(counters.lp_count, lps_of_mode0) << seed;
        ++sooner;
        continue;
      }
      ASSERT_TRUE(mip->status == 1 || mip->status == 5) << "seed " << seed << " mode " << m.mode;
      std::vector<double> x(mip->x, mip->x + lp.costs.size());
      EXPECT_EQ(mip_point_violation(lp, x), "") << seed << " mode " << m.mode;
      if (m.optimal) {
        EXPECT_EQ(mip->status, 1) << "seed " << seed << " mode " << m.mode;
        EXPECT_NEAR(mip->obj * lp.sense, best, 1e-6) << seed << " mode " << m.mode;
        ++solved;
      } else {
        EXPECT_GE(mip->obj * lp.sense, best - 1e-6) << seed;
        EXPECT_LE(mip->obj * lp.sense, worst + 1e-6) << seed;
        sooner += counters.lp_count < lps_of_mode0;
      }
      if (m.mode == 0) lps_of_mode0 = counters.lp_count;
    }
  }
  EXPECT_GT(solved, 40);
  EXPECT_GT(sooner, 3);
}

// The active-node limit: a heuristic sub-MIP (modes 0 and 1) whose tree grows wider than its
// limit stops as at its time limit, sooner than without the limit and with any point it kept
// feasible; one that searches the remaining problem (mode 2) goes on to the optimum. The
// searches branch themselves: no restart hands the tree to a sub-MIP of its own and no
// heuristic starts one.
TEST_F(SubMipTest, ActiveNodeLimitStopsAHeuristicSubMip) {
  int limited = 0;
  for (uint32_t seed = 1; seed <= 12; ++seed) {
    const DenseLp lp =
        seed % 2 ? dense_binary_model(seed, 30, 6) : search_test_mip(seed, 24, 12, 3, 5, 9);
    start(lp);
    MipParamBlock params = *model->mip_params;
    params.mip_prelevel_tree |= ZK_MIP_TREE_NO_RESTART | ZK_MIP_TREE_NO_FIXING_DRIVER;
    SubMipSettings unlimited;
    unlimited.params = &params;
    unlimited.heu_level = 0;
    ASSERT_EQ(solve(&unlimited), 0) << seed;
    const int branches = counters.branch_count;
    const double optimum = model->mip_solution->obj;
    if (branches < 40) continue;
    for (const int mode : {0, 1, 2}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " mode " << mode);
      start(lp);
      SubMipSettings s = unlimited;
      s.node_limit = 4;
      s.submip_mode = mode;
      const int rc = solve(&s);
      const MipSolution *mip = model->mip_solution;
      if (mode == 2) {
        EXPECT_EQ(rc, 0);
        EXPECT_EQ(mip->status, 1);
        EXPECT_NEAR(mip->obj, optimum, 1e-6);
        continue;
      }
      EXPECT_EQ(rc, ZKERR_TIME_LIMIT);
      EXPECT_LT(counters.branch_count, branches);
      if (mip->status == 5) {
        std::vector<double> x(mip->x, mip->x + lp.costs.size());
        EXPECT_EQ(mip_point_violation(lp, x), "");
      }
      ++limited;
    }
  }
  EXPECT_GE(limited, 4);
}

// Models of many set packing rows solved as presolved sub-MIPs that inherit the graph of the
// literal pairs their rows exclude: the answer agrees with enumeration, and the parent's graph
// is as it was.
TEST_F(SubMipTest, APresolvedSubMipReadsTheParentGraphAndLeavesIt) {
  std::mt19937 gen(1229);
  int optimal = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const DenseLp lp = random_packing_mip(gen);
    const double best = enumerated_optimum(lp, lp.lower, lp.upper);
    ConflictGraph *parent = row_conflict_graph(lp);
    ASSERT_NE(parent, nullptr);
    const std::set<GraphEdge> before = graph_edges(parent);
    const int used = parent->used;
    start(lp);
    SubMipSettings s;
    s.presolve_level = 1022;
    s.parent_graph = parent;
    ASSERT_EQ(solve(&s), 0) << trial;
    const MipSolution *mip = model->mip_solution;
    if (best >= 1e30) {
      EXPECT_EQ(mip->status, 3) << trial;
    } else {
      ASSERT_EQ(mip->status, 1) << trial;
      EXPECT_NEAR(mip->obj * lp.sense, best, 1e-6) << trial;
      ++optimal;
    }
    EXPECT_EQ(graph_edges(parent), before) << trial;
    EXPECT_EQ(parent->used, used) << trial;
    bnbgraph_free(&parent);
  }
  EXPECT_GT(optimal, 20);
}

int record_depth(SolverModel *handed, int, void *data) {
  *static_cast<int *>(data) = routine_answering_model(handed)->mip_solution->submip_depth;
  return 0;
}

// The depth word: the model answering through the progress callback's handle is one deeper than
// the caller's
// while the sub-MIP runs, with and without a presolve, and the caller's word is given back.
TEST_F(SubMipTest, DepthWordIsOneDeeperWhileTheSearchRuns) {
  const DenseLp lp = search_test_mip(7, 12, 6, 3, 5, 9);
  for (const int level : {0, 1022}) {
    for (const int entry : {0, 2}) {
      start(lp);
      model->mip_solution->submip_depth = entry;
      int seen = -1;
      ASSERT_EQ(ZKsetCallback(model, record_depth, &seen), 0);
      SubMipSettings s;
      s.presolve_level = level;
      s.time_limit = 100;  // the progress callback hears of the search's start
      ASSERT_EQ(solve(&s), 0);
      EXPECT_EQ(model->mip_solution->status, 1);
      EXPECT_EQ(seen, entry + 1) << "level " << level;
      EXPECT_EQ(model->mip_solution->submip_depth, entry) << "level " << level;
    }
  }
}

int record_objective(SolverModel *, void *data, double objective, const double *) {
  static_cast<std::vector<double> *>(data)->push_back(objective);
  return 0;
}

// The caller's known solution reaches a presolved sub-MIP as the incumbent its search starts
// from when it holds there with the caller's objective: handed the optimum (and no cutoff), the
// search reports no point of its own, as none beats it. A point recorded with an objective
// better than its own, or one off its integers, is not carried: the search finds the optimum
// itself. Column 0 is fixed at its optimal value, so that the presolve reduces more models.
TEST_F(SubMipTest, TheCallersSolutionIsTheIncumbentOfThePresolvedSearch) {
  constexpr int kPresolveLevel = 1022;
  enum Known { kOptimum, kBetterObjectiveRecorded, kOffItsIntegers };
  int searched = 0;
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    DenseLp lp = search_test_mip(seed, 12, 6, 3, 5, 9);
    lp.sense = seed % 2 ? 1 : -1;
    start(lp);
    SubMipSettings plain;
    ASSERT_EQ(solve(&plain), 0);
    if (model->mip_solution->status != 1) continue;
    const double optimum = model->mip_solution->obj;
    const std::vector<double> x(model->mip_solution->x, model->mip_solution->x + lp.costs.size());
    lp.lower[0] = lp.upper[0] = x[0];
    // Only a presolved model is handed the point; a search on the model itself is not.
    start(lp);
    MipPresolveRequest request;
    request.level = kPresolveLevel;
    MipPresolveOutcome outcome = MipPresolveOutcome::kUnchanged;
    SolverModel *reduced = nullptr;
    void *data = nullptr;
    ASSERT_EQ(kMipPresolve.presolve(model, request, &outcome, &reduced, &data), 0);
    ASSERT_EQ(kMipPresolve.release(data), 0);
    if (outcome != MipPresolveOutcome::kReduced) continue;
    for (const Known known : {kOptimum, kBetterObjectiveRecorded, kOffItsIntegers}) {
      SCOPED_TRACE(testing::Message() << "seed " << seed << " known point " << known);
      start(lp);
      MipSolution *mip = model->mip_solution;
      std::vector<double> point = x;
      double objective = known == kBetterObjectiveRecorded ? optimum - lp.sense : optimum;
      if (known == kOffItsIntegers) {
        for (size_t j = 1; j < point.size(); ++j) {
          point[j] += 0.5;
          objective += 0.5 * lp.costs[j];
        }
      }
      std::copy(point.begin(), point.end(), mip->x);
      mip->obj = objective;
      mip->status = 5;
      std::vector<double> heard;
      SubMipSettings s;
      s.presolve_level = kPresolveLevel;
      s.callback = record_objective;
      s.callback_data = &heard;
      ASSERT_EQ(solve(&s), 0);
      EXPECT_EQ(mip->status, 1);
      EXPECT_NEAR(mip->obj, optimum, 1e-6);
      if (known == kOptimum) {
        EXPECT_TRUE(heard.empty()) << heard.size() << " points, the first " << heard[0];
      } else {
        ASSERT_FALSE(heard.empty());
        EXPECT_NEAR(heard.back(), optimum, 1e-6);
        ++searched;
      }
    }
  }
  EXPECT_GE(searched, 16);
}

// A wall clock that the progress callback slows down: the first call at the MIP's location (the
// presolve's first round) waits until `presolve_end` seconds have passed since `start`, and
// every later one once the search has solved a relaxation waits `node_wait` seconds, so that the
// presolve takes a known share of the time limit and the search would outlast it.
struct SlowClock {
  std::chrono::steady_clock::time_point start;
  double presolve_end = 0, node_wait = 0;
  int calls = 0;
  double seconds() const {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  }
};

int slow_progress(SolverModel *handed, int location, void *data) {
  auto *clock = static_cast<SlowClock *>(data);
  if (location != kLocMip) return 0;
  if (clock->calls++ == 0) {
    std::this_thread::sleep_until(clock->start +
                                  std::chrono::duration<double>(clock->presolve_end));
  } else if (routine_answering_model(handed)->mip_solution->lp_count > 0) {
    std::this_thread::sleep_for(std::chrono::duration<double>(clock->node_wait));
  }
  return 0;
}

// A time limit is the whole solve's: a presolve that takes 0.6 of it leaves the search the
// rest, not a limit of its own counted from the presolve's end, in a sub-MIP as in the solve of
// the caller's model. The search, slowed to 10 ms a call, would run on well past the limit. A
// search counted from the presolve's end would stop near 1.6 s; the slack of 0.3 s leaves room
// for a loaded or instrumented run without hiding that.
TEST_F(SubMipTest, APresolvedSolveEndsWithinItsTimeLimit) {
  constexpr double kLimit = 1.0, kPresolveEnd = 0.6, kNodeWait = 0.01, kSlack = 0.3;
  // `load` puts the model in place, `run` solves it under `limit` (-1 none) and reads the
  // search's branches into *branches.
  struct Case {
    const char *name;
    void (*load)(SubMipTest *t, const DenseLp &lp);
    int (*run)(SubMipTest *t, double limit, int *branches);
  } cases[] = {
      {"sub-MIP", [](SubMipTest *t, const DenseLp &lp) { t->start(lp); },
       [](SubMipTest *t, double limit, int *branches) {
         MipParamBlock params = *t->model->mip_params;
         params.mip_prelevel_tree |= ZK_MIP_TREE_NO_RESTART | ZK_MIP_TREE_NO_FIXING_DRIVER;
         SubMipSettings s;
         s.params = &params;
         s.heu_level = 0;
         s.presolve_level = 1022;
         s.time_limit = limit;
         const int rc = t->solve(&s);
         *branches = t->counters.branch_count;
         return rc;
       }},
      {"caller's model",
       [](SubMipTest *t, const DenseLp &lp) {
         t->fresh();
         load_dense_lp(t->model, lp);
       },
       [](SubMipTest *t, double limit, int *branches) {
         SolverModel *m = t->model;
         int tree = 0;
         EXPECT_EQ(ZKgetModelIntParameter(m, ZK_IPARAM_MIP_PRELEVEL_TREE, &tree), 0);
         EXPECT_EQ(
             ZKsetModelIntParameter(m, ZK_IPARAM_MIP_PRELEVEL_TREE,
                                    tree | ZK_MIP_TREE_NO_RESTART | ZK_MIP_TREE_NO_FIXING_DRIVER),
             0);
         EXPECT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_MIP_HEULEVEL, 0), 0);
         EXPECT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_MIP_TIMLIM, limit), 0);
         const int rc = ZKsolveMIP(m, nullptr);
         EXPECT_EQ(ZKgetInfo(m, ZK_IINFO_MIP_BRANCHCOUNT, branches), 0);
         return rc;
       }},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    int slowed = 0;
    for (uint32_t seed = 2; seed <= 12 && slowed == 0; seed += 2) {
      const DenseLp lp = search_test_mip(seed, 24, 12, 3, 5, 9);
      c.load(this, lp);
      int branches = 0;
      ASSERT_EQ(c.run(this, -1, &branches), 0) << seed;
      // At 10 ms a node this search takes one and a half times the limit.
      if (branches < 1.5 * kLimit / kNodeWait) continue;
      SCOPED_TRACE(testing::Message() << "seed " << seed);
      c.load(this, lp);
      model->lp_params->callbackfreq = 0;
      SlowClock clock;
      clock.presolve_end = kPresolveEnd;
      clock.node_wait = kNodeWait;
      ASSERT_EQ(ZKsetCallback(model, slow_progress, &clock), 0);
      clock.start = std::chrono::steady_clock::now();
      EXPECT_EQ(c.run(this, kLimit, &branches), ZKERR_TIME_LIMIT);
      const double seconds = clock.seconds();
      EXPECT_GE(seconds, kLimit - 0.01);
      EXPECT_LE(seconds, kLimit + kSlack);
      ++slowed;
    }
    EXPECT_EQ(slowed, 1);
  }
}

// The settings the sub-MIP switches: node selection by the distance of cutoff and parent
// bound, the strong-branching effort, and the heuristic level after a presolve.
TEST(SubMipSettingsTest, SwitchedSettingsTables) {
  MipParamBlock block{};
  block.mip_nodeselrule = 4;
  SubMipSettings s;
  s.node_sel_switch = 1;
  s.cutoff_flag = 1;
  s.cutoff_objective = 100;
  EXPECT_EQ(bnbsolve_submip_params(block, s, 100.5, 1).mip_nodeselrule, 4);
  EXPECT_EQ(bnbsolve_submip_params(block, s, 102, 1).mip_nodeselrule, 6);
  EXPECT_EQ(bnbsolve_submip_params(block, s, -100.5, -1).mip_nodeselrule, 4);
  s.node_sel_switch = 0;
  EXPECT_EQ(bnbsolve_submip_params(block, s, 102, 1).mip_nodeselrule, 4);
  s.node_sel_switch = 1;
  s.cutoff_flag = 0;
  EXPECT_EQ(bnbsolve_submip_params(block, s, 100.5, 1).mip_nodeselrule, 6);
  EXPECT_EQ(block.mip_nodeselrule, 4);

  const struct {
    int level, number;
    bool nonlinear;
    int new_level, new_number;
  } effort[] = {{10, 10, false, 4, 2},
                {20, 10, false, 7, 10},
                {20, 30, false, 7, 10},
                {2, 3, false, 1, 0},
                {10, 10, true, 1, 10}};
  for (const auto &e : effort) {
    BnbSettings settings;
    settings.strong_branch_level = e.level;
    settings.strong_branch_do_num = e.number;
    bnbsolve_submip_lower_effort(&settings, 1, e.nonlinear);
    EXPECT_EQ(settings.strong_branch_level, e.new_level) << e.level;
    EXPECT_EQ(settings.strong_branch_do_num, e.new_number) << e.level;
  }

  const struct {
    int rule, cutoff_flag, new_rule;
    double down, up;
  } branching[] = {{0, 0, 1, 0, 6.25}, {0, 2, 0, 3, 3}, {0, 1, 0, 3, 3}, {3, 0, 3, 3, 3}};
  for (const auto &b : branching) {
    BnbSettings settings;
    settings.pseudo_cost_down = settings.pseudo_cost_up = 3;
    int rule = b.rule;
    bnbsolve_submip_branching_rule(&settings, &rule, b.cutoff_flag);
    EXPECT_EQ(rule, b.new_rule) << b.rule << " " << b.cutoff_flag;
    EXPECT_DOUBLE_EQ(settings.pseudo_cost_down, b.down) << b.rule << " " << b.cutoff_flag;
    EXPECT_DOUBLE_EQ(settings.pseudo_cost_up, b.up) << b.rule << " " << b.cutoff_flag;
  }

  const struct {
    int h, n0, k0, n1, k1;
    bool same;
    int level;
  } heuristic[] = {{5, 1000, 200, 900, 80, false, 4},  {5, 1000, 200, 900, 80, true, 3},
                   {5, 1000, 200, 90, 10, false, 3},   {5, 1000, 200, 300, 40, false, 3},
                   {3, 1000, 200, 900, 210, false, 1}, {1, 1000, 200, 900, 80, true, 1}};
  for (const auto &c : heuristic)
    EXPECT_EQ(bnbsolve_submip_heuristic_level(c.h, c.n0, c.k0, c.n1, c.k1, c.same), c.level)
        << c.h << " " << c.n1 << " " << c.k1;
}

}  // namespace
