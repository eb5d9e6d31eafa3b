// The integer solve never writes the caller's model: a progress callback and a MIP callback that
// read the caller's rows, entries, right-hand sides, bounds, types and costs while ZKsolveMIP
// runs find them as the caller loaded them in every call, also when the presolve is off or leaves
// the model as it is and the search works on the caller's columns, when sets and semicontinuous
// columns are rewritten as rows and binaries, and when a start point is repaired by a re-solve
// with its integers fixed; the MIP callback gets the caller's model and a point of its columns,
// and the solve's answer is the model's optimum. The progress and log routines get the caller's
// model too, through which they read the running solve's counts and best objective.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/nlp_code.h"
#include "model/routine_handle.h"
#include "model/solver_model.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

// The caller's model as the search must leave it, read from the record itself (a public query
// from inside a callback answers for the solve, not for the data).
struct CallerData {
  int rows = 0, cols = 0, nonzeros = 0;
  std::vector<int> lengths, entry_rows;
  std::vector<double> entry_values, rhs, lower, upper, costs;
  std::string row_types, col_types;
  const void *block_structure = nullptr;

  static CallerData of(const SolverModel *m) {
    CallerData d;
    d.rows = m->num_rows;
    d.cols = m->num_cols;
    d.nonzeros = m->num_nz;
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
    if (m->var_types) d.col_types.assign(m->var_types, m->var_types + m->num_cols);
    d.block_structure = m->block_structure;
    return d;
  }
  bool operator==(const CallerData &) const = default;
};

struct ModelWatch {
  const SolverModel *caller = nullptr;
  CallerData before;
  int calls = 0, changed = 0, incumbents = 0, foreign_incumbents = 0;
  std::string first_change;

  void look() {
    ++calls;
    const CallerData now = CallerData::of(caller);
    if (now == before) return;
    if (changed++ > 0) return;
    first_change =
        "at call " + std::to_string(calls) + ": rows " + std::to_string(now.rows) + " (" +
        std::to_string(before.rows) + "), bounds " +
        (now.lower == before.lower && now.upper == before.upper ? "same" : "changed") +
        ", row types " + (now.row_types == before.row_types ? "same" : "changed") +
        ", column types " + (now.col_types == before.col_types ? "same" : "changed") +
        ", entries " +
        (now.lengths == before.lengths && now.entry_values == before.entry_values ? "same"
                                                                                  : "changed") +
        ", right-hand sides " + (now.rhs == before.rhs ? "same" : "changed") + ", costs " +
        (now.costs == before.costs ? "same" : "changed") + ", block structure " +
        (now.block_structure == before.block_structure ? "same" : "changed");
  }
};

int watch_progress(SolverModel *, int, void *data) {
  static_cast<ModelWatch *>(data)->look();
  return 0;
}

int watch_incumbent(SolverModel *model, void *data, double, const double *x) {
  auto *w = static_cast<ModelWatch *>(data);
  w->look();
  ++w->incumbents;
  w->foreign_incumbents += model != w->caller || x == nullptr;
  return 0;
}

struct CallerModelWatchTest : ModelFixture {
  zktest::TempFolder folder;

  void read(const std::string &name) {
    const std::string path =
        folder.write(name + ".mps", mpstest::fixture_text("miplib3/" + name + ".mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  }

  // `name` loaded as instruction lists and edited since, so that its lists no longer give it: its
  // last row with entries left out of the lists and added as a linear row, its first entry loaded
  // one larger and changed back, or its last column left out and added.
  enum class Edit { kRowAdded, kCoefficientChanged, kColumnAdded };
  void load_lists_and_edit(const std::string &name, Edit edit) {
    read(name);
    const int m = model->num_rows, n = model->num_cols;
    const int listed_cols = edit == Edit::kColumnAdded ? n - 1 : n;
    std::vector<std::vector<std::pair<double, int>>> rows(m);
    for (int j = 0; j < listed_cols; ++j)
      for (int e = model->col_begin[j]; e < model->col_begin[j] + model->col_len[j]; ++e)
        rows[model->a_rows[e]].emplace_back(model->a_values[e], j);
    int added = m - 1;
    while (rows[added].empty()) --added;
    if (edit != Edit::kRowAdded) added = -1;
    int changed_row = 0;
    while (rows[changed_row].empty()) ++changed_row;
    const auto [true_value, changed_col] = rows[changed_row].front();
    if (edit == Edit::kCoefficientChanged) rows[changed_row].front().first += 1;
    std::vector<std::pair<double, int>> costs;
    for (int j = 0; j < listed_cols; ++j)
      if (model->obj_coef[j] != 0) costs.emplace_back(model->obj_coef[j], j);
    CodeModel code;
    code.num_vars = listed_cols;
    code.var_types.assign(model->var_types, model->var_types + listed_cols);
    code.lower.assign(model->lower, model->lower + listed_cols);
    code.upper.assign(model->upper, model->upper + listed_cols);
    code.objective(code.affine(costs, 0));
    for (int i = 0; i < m; ++i)
      if (i != added) code.constraint(model->con_types[i], code.affine(rows[i], model->rhs[i]));
    SolverModel *whole = model;
    int error = 0;
    model = ZKcreateModel(env, &error);
    ASSERT_NE(model, nullptr);
    ASSERT_EQ(code.load(model), 0);
    if (edit == Edit::kRowAdded) {
      const char type = whole->con_types[added];
      const double rhs = whole->rhs[added];
      const int begins[] = {0, static_cast<int>(rows[added].size())};
      std::vector<int> cols;
      std::vector<double> values;
      for (const auto &[value, j] : rows[added]) {
        values.push_back(value);
        cols.push_back(j);
      }
      ASSERT_EQ(
          ZKaddConstraints(model, 1, &type, nullptr, begins, values.data(), cols.data(), &rhs), 0);
      ASSERT_EQ(model->nlp_code->lists[1]->num_rows, m - 1);
    } else if (edit == Edit::kCoefficientChanged) {
      ASSERT_EQ(ZKmodifyAj(model, changed_col, 1, &changed_row, &true_value), 0);
    } else {
      const int j = n - 1, begin = whole->col_begin[j];
      const int begins[] = {0, whole->col_len[j]};
      ASSERT_EQ(ZKaddVariables(model, 1, whole->var_types + j, nullptr, begins, nullptr,
                               whole->a_values + begin, whole->a_rows + begin, whole->obj_coef + j,
                               whole->lower + j, whole->upper + j),
                0);
      ASSERT_EQ(model->nlp_code->vars.count, n - 1);
    }
    ASSERT_EQ(ZKdeleteModel(&whole), 0);
    ASSERT_TRUE(model->instr_loaded);
    ASSERT_EQ(model->num_rows, m);
    ASSERT_EQ(model->num_cols, n);
  }

  // Hands the caller's model as it stands to the watch, heard by the progress callback at every
  // chance and, with `incumbents`, by the MIP callback.
  void watch_model(ModelWatch &watch, bool incumbents) {
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    watch.caller = model;
    watch.before = CallerData::of(model);
    ASSERT_EQ(ZKsetCallback(model, watch_progress, &watch), 0);
    if (incumbents) {
      ASSERT_EQ(ZKsetMIPCallback(model, watch_incumbent, &watch), 0);
    }
  }

  // The watch was called and saw the caller's model unchanged in every call and after the run.
  void expect_unchanged(const ModelWatch &watch) {
    EXPECT_GT(watch.calls, 0);
    EXPECT_EQ(watch.changed, 0) << "of " << watch.calls << " calls, the first "
                                << watch.first_change;
    EXPECT_TRUE(CallerData::of(model) == watch.before);
  }

  // Solves the watched model to its optimum; every incumbent is heard with the caller's handle
  // and a point, and the caller's model stays unchanged.
  void expect_watched_optimum(const ModelWatch &watch, double optimum, double tolerance) {
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, optimum, tolerance);
    EXPECT_GT(watch.incumbents, 0);
    EXPECT_EQ(watch.foreign_incumbents, 0);
    expect_unchanged(watch);
  }
};

struct WatchCase {
  const char *file;
  int presolve_level;  // -1: the default
  double optimum;
};

TEST_F(CallerModelWatchTest, TheCallersModelIsOnlyReadWhileTheSearchRuns) {
  const WatchCase cases[] = {
      {"p0033", 0, 3089},
      {"lseu", 0, 1120},
      {"egout", 0, 568.1007},
      {"p0033", -1, 3089},
  };
  for (const WatchCase &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(c.presolve_level));
    fresh();
    read(c.file);
    if (c.presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve_level), 0);
    }
    ModelWatch watch;
    watch_model(watch, true);
    expect_watched_optimum(watch, c.optimum, 1e-4);
  }
}

// Max 3 x0 + 4 x1 + 2 x2 + 3 y + 2 s + 2.5 x3 + 3 x4 + 2.4 x5 over
//   x0 + x1 + x2 + 2 y + s <= 12,  x3 + x4 + x5 + y <= 6,
// x0, x2 in [0, 10], x1 in [0, 12], y integer in [0, 5], s in [0, 8], x3, x5 in [0, 4], x4 in
// [0, 1]. Alone: x1 = 12, x3 = 4, x4 = 1, x5 = 1, 63.4. With {x0, x1, x2} an SOS1 set,
// {x3, x4, x5} an SOS2 set and s semicontinuous from 3, x5 must go (x3 and x5 are no neighbours):
// 61. The start point (y just below 1, x1 just above 10) rounds to y = 1, which breaks the first
// row until x1 is re-solved down to 10.
void load_sets_model(SolverModel *model, bool sets) {
  DenseLp lp{{{1, 1, 1, 2, 1, 0, 0, 0}, {0, 0, 0, 1, 0, 1, 1, 1}},
             "LL",
             {12, 6},
             {3, 4, 2, 3, 2, 2.5, 3, 2.4},
             {0, 0, 0, 0, 0, 0, 0, 0},
             {10, 12, 10, 5, 8, 4, 1, 4},
             -1,
             "CCCICCCC"};
  load_dense_lp(model, lp);
  if (!sets) return;
  const char types[] = {1, 2};
  const int begins[] = {0, 3, 6};
  const int cols[] = {0, 1, 2, 5, 6, 7};
  ASSERT_EQ(ZKloadSETSData(model, 2, types, nullptr, begins, cols), 0);
  const int sc_col = 4;
  const double sc_lower = 3, sc_upper = 8;
  ASSERT_EQ(ZKloadSemiContData(model, 1, &sc_col, &sc_lower, &sc_upper), 0);
}

struct RewriteCase {
  bool sets;
  int presolve_level;  // -1: the default
  bool start_point;    // one the solve repairs with its integers fixed
  double optimum;
};

TEST_F(CallerModelWatchTest, SetsAndTheStartPointsRepairAreWorkedOutInTheRunsOwnProblem) {
  const RewriteCase cases[] = {
      {true, 0, false, 61}, {true, -1, false, 61},  {true, 0, true, 61},
      {true, -1, true, 61}, {false, 0, true, 63.4},
  };
  for (const RewriteCase &c : cases) {
    SCOPED_TRACE(std::string(c.sets ? "sets" : "no sets") + ", presolve " +
                 std::to_string(c.presolve_level) + (c.start_point ? ", start point" : ""));
    fresh();
    load_sets_model(model, c.sets);
    if (c.presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve_level), 0);
    }
    double start[] = {0, 10.0005, 0, 0.9995, 0, 4, 1, 0};
    if (c.start_point) {
      ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
    }
    ModelWatch watch;
    watch_model(watch, true);
    expect_watched_optimum(watch, c.optimum, 1e-6);
    std::vector<double> kept(8);
    if (c.start_point) {
      ASSERT_EQ(ZKgetVarStartPoint(model, kept.data()), 0);
      EXPECT_EQ(kept, std::vector<double>(start, start + 8));
    }
  }
}

// The rounding's re-solve fixes the integer columns (and rewrites the sets) of a copy: a progress
// callback reading the caller's model while ZKgetRoundMIPsolution runs finds it unchanged. Both
// models re-solve to x1 = 10, x3 = 4, x4 = 1 around y = 1: 56.
TEST_F(CallerModelWatchTest, TheRoundingsReSolveOnlyReadsTheCallersModel) {
  for (const bool sets : {false, true}) {
    SCOPED_TRACE(sets ? "sets" : "no sets");
    fresh();
    load_sets_model(model, sets);
    ModelWatch watch;
    watch_model(watch, false);
    double x[] = {0, 10.0005, 0, 0.9995, 0, 4, 1, 0};
    double objective = 0, violation = 1;
    int status = 0;
    ASSERT_EQ(ZKgetRoundMIPsolution(model, x, nullptr, &objective, &violation, &status, 1), 0);
    EXPECT_EQ(status, ZK_STATUS_BASIC_OPTIMAL);
    EXPECT_NEAR(objective, 56, 1e-6);
    EXPECT_NEAR(x[1], 10, 1e-6);
    EXPECT_EQ(x[3], 1);
    EXPECT_LE(violation, 1e-6);
    expect_unchanged(watch);
  }
}

// The dual side of an integer solution fixes the integer columns (and the columns the sets and
// the semicontinuous column switched off) of a copy: a progress callback reading the caller's
// model while ZKgetDualMIPsolution solves the fixed LP finds it unchanged, and the fixed LP's
// point is the solution's.
TEST_F(CallerModelWatchTest, TheDualSolutionsFixedLpOnlyReadsTheCallersModel) {
  for (const bool sets : {false, true}) {
    SCOPED_TRACE(sets ? "sets" : "no sets");
    fresh();
    load_sets_model(model, sets);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    ASSERT_EQ(status, 1);
    std::vector<double> solution(8);
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, solution.data()), 0);
    ModelWatch watch;
    watch_model(watch, false);
    std::vector<double> primal(8), duals(2), reduced_costs(8);
    std::vector<int> col_status(8), row_status(2);
    ASSERT_EQ(ZKgetDualMIPsolution(model, primal.data(), duals.data(), reduced_costs.data(),
                                   col_status.data(), row_status.data()),
              0);
    for (int j = 0; j < 8; ++j) EXPECT_NEAR(primal[j], solution[j], 1e-6) << "column " << j;
    expect_unchanged(watch);
  }
}

// What a callback reads and sets through the handle it is handed while ZKsolveMIP runs: the
// caller's settings. Every progress and MIP call reads the caller's heuristic level and cut-off
// settings (the search lowers its own heuristic level and sets its own cut-off on the way), and a
// value the first progress call sets stays the caller's after the solve.
struct ParameterWatch {
  const SolverModel *caller = nullptr;
  int cutoff_rc = 0;  // what the caller reads for the cut-off before the solve
  double cutoff = 0;
  int calls = 0, foreign_values = 0, foreign_incumbent_handles = 0;
  bool set_done = false;

  void look(SolverModel *handed) {
    ++calls;
    int heu_level = -1, use_cutoff = -1;
    double now_cutoff = 0;
    const bool read = ZKgetModelIntParameter(handed, ZK_IPARAM_MIP_HEULEVEL, &heu_level) == 0 &&
                      ZKgetModelIntParameter(handed, ZK_IPARAM_MIP_USECUTOFFOBJ, &use_cutoff) == 0;
    const int rc = ZKgetModelDouParameter(handed, ZK_DPARAM_MIP_CUTOFFOBJ, &now_cutoff);
    foreign_values += !read || heu_level != 3 || use_cutoff != 0 || rc != cutoff_rc ||
                      (rc == 0 && now_cutoff != cutoff);
    if (set_done) return;
    set_done = ZKsetModelDouParameter(handed, ZK_DPARAM_MIP_LBIGM, 7.5e6) == 0;
  }
};

int parameters_progress(SolverModel *handed, int, void *data) {
  static_cast<ParameterWatch *>(data)->look(handed);
  return 0;
}

int parameters_incumbent(SolverModel *handed, void *data, double, const double *) {
  auto *w = static_cast<ParameterWatch *>(data);
  w->look(handed);
  w->foreign_incumbent_handles += handed != w->caller;
  return 0;
}

TEST_F(CallerModelWatchTest, ACallbackReadsAndSetsTheCallersParameters) {
  const WatchCase cases[] = {
      {"lseu", 0, 1120},
      {"lseu", -1, 1120},
      {"p0033", -1, 3089},
  };
  for (const WatchCase &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(c.presolve_level));
    fresh();
    read(c.file);
    if (c.presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve_level), 0);
    }
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, 3), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, 0), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    ParameterWatch watch;
    watch.caller = model;
    watch.cutoff_rc = ZKgetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, &watch.cutoff);
    ASSERT_EQ(ZKsetCallback(model, parameters_progress, &watch), 0);
    ASSERT_EQ(ZKsetMIPCallback(model, parameters_incumbent, &watch), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, c.optimum, 1e-4);
    EXPECT_GT(watch.calls, 0);
    EXPECT_EQ(watch.foreign_values, 0) << "of " << watch.calls << " calls";
    EXPECT_EQ(watch.foreign_incumbent_handles, 0);
    ASSERT_TRUE(watch.set_done);
    double big_m = 0;
    ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_MIP_LBIGM, &big_m), 0);
    EXPECT_EQ(big_m, 7.5e6);
    int heu_level = 0;
    ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, &heu_level), 0);
    EXPECT_EQ(heu_level, 3);
  }
}

// The caller's data and settings, watched together.
struct DataAndSettingsWatch {
  ModelWatch data;
  ParameterWatch settings;
};

int data_and_settings_progress(SolverModel *handed, int, void *data) {
  auto *w = static_cast<DataAndSettingsWatch *>(data);
  w->data.look();
  w->settings.look(handed);
  return 0;
}

int data_and_settings_incumbent(SolverModel *handed, void *data, double objective,
                                const double *x) {
  auto *w = static_cast<DataAndSettingsWatch *>(data);
  w->settings.look(handed);
  return watch_incumbent(handed, &w->data, objective, x);
}

// A model loaded as instruction lists and edited since (a row added, a coefficient changed, a
// column added) is searched in the run's own problem too: its copy takes the edits, so the
// progress and MIP callbacks find the caller's rows, entries, bounds, types, costs and settings
// unchanged in every call, and the solve ends at the optimum of the model as it stands. The dual
// side of its solution fixes a copy as well.
TEST_F(CallerModelWatchTest, AnInstructionListModelEditedSinceItsLoadingIsSearchedInACopy) {
  const std::pair<const char *, Edit> edits[] = {{"row added", Edit::kRowAdded},
                                                 {"coefficient changed", Edit::kCoefficientChanged},
                                                 {"column added", Edit::kColumnAdded}};
  for (const auto &[what, edit] : edits) {
    for (const int presolve_level : {0, -1}) {
      SCOPED_TRACE(std::string(what) + ", presolve " + std::to_string(presolve_level));
      fresh();
      load_lists_and_edit("p0033", edit);
      if (presolve_level >= 0) {
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, presolve_level), 0);
      }
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, 3), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_USECUTOFFOBJ, 0), 0);
      DataAndSettingsWatch watch;
      watch_model(watch.data, true);
      watch.settings.caller = model;
      watch.settings.cutoff_rc =
          ZKgetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, &watch.settings.cutoff);
      watch.settings.set_done = true;  // it only reads
      ASSERT_EQ(ZKsetCallback(model, data_and_settings_progress, &watch), 0);
      ASSERT_EQ(ZKsetMIPCallback(model, data_and_settings_incumbent, &watch), 0);
      expect_watched_optimum(watch.data, 3089, 1e-4);
      EXPECT_GT(watch.settings.calls, 0);
      EXPECT_EQ(watch.settings.foreign_values, 0) << "of " << watch.settings.calls << " calls";

      ModelWatch dual_watch;
      watch_model(dual_watch, false);
      const int n = model->num_cols, m = model->num_rows;
      std::vector<double> solution(n), primal(n), duals(m), reduced_costs(n);
      std::vector<int> col_status(n), row_status(m);
      ASSERT_EQ(ZKgetMIPPrimalSolution(model, solution.data()), 0);
      ASSERT_EQ(ZKgetDualMIPsolution(model, primal.data(), duals.data(), reduced_costs.data(),
                                     col_status.data(), row_status.data()),
                0);
      for (int j = 0; j < n; ++j) EXPECT_NEAR(primal[j], solution[j], 1e-6) << "column " << j;
      expect_unchanged(dual_watch);
    }
  }
}

// What the caller's model holds of its last continuous solve, watched while ZKsolveMIP runs: its
// solution record, its simplex work and no MIP mark.
struct SolveStateWatch {
  const SolverModel *caller = nullptr;
  const void *lp_solution = nullptr, *simplex_work = nullptr;
  double objective = 0;
  int calls = 0, changed = 0;

  void look() {
    ++calls;
    changed += caller->lp_solution != lp_solution || caller->simplex_work != simplex_work ||
               caller->mip_active != 0 || caller->lp_solution->pobj != objective;
  }
};

int state_progress(SolverModel *, int, void *data) {
  static_cast<SolveStateWatch *>(data)->look();
  return 0;
}

int state_incumbent(SolverModel *, void *data, double, const double *) {
  static_cast<SolveStateWatch *>(data)->look();
  return 0;
}

// The integer solve keeps its continuous solution, its MIP mark and its solver memory in its own
// problem: the caller's last continuous solve, its simplex work and its unmarked state stay as
// they were in every callback and after the solve, which still reaches the optimum.
TEST_F(CallerModelWatchTest, TheCallersContinuousSolveStaysWhileTheSearchRuns) {
  for (const int presolve_level : {0, -1}) {
    SCOPED_TRACE("presolve " + std::to_string(presolve_level));
    fresh();
    read("p0033");
    if (presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, presolve_level), 0);
    }
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    ASSERT_NE(model->lp_solution, nullptr);
    ASSERT_NE(model->simplex_work, nullptr);
    SolveStateWatch watch{model, model->lp_solution, model->simplex_work, model->lp_solution->pobj};
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    ASSERT_EQ(ZKsetCallback(model, state_progress, &watch), 0);
    ASSERT_EQ(ZKsetMIPCallback(model, state_incumbent, &watch), 0);
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, 3089, 1e-4);
    EXPECT_GT(watch.calls, 0);
    EXPECT_EQ(watch.changed, 0) << "of " << watch.calls << " calls";
    watch.look();
    EXPECT_EQ(watch.changed, 0) << "after the solve";
  }
}

// Max 2 x0 + 3 x1 + x2 + 4 x3 (+ z) over x0 + x1 (+ z) <= 3, x2 + 2 x3 (+ z) <= 4, x integer in
// [0, 2] (z binary): two blocks, with z their linking column; 16 at x = (1, 2, 0, 2) (z = 0).
// Rows and columns are named, as the linked route needs.
void load_two_blocks(SolverModel *model, bool linked) {
  DenseLp lp{{{1, 1, 0, 0}, {0, 0, 1, 2}},
             "LL",
             {3, 4},
             {2, 3, 1, 4},
             {0, 0, 0, 0},
             {2, 2, 2, 2},
             -1,
             "IIII"};
  if (linked) {
    for (std::vector<double> &row : lp.a) row.push_back(1);
    lp.costs.push_back(1);
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types += 'B';
  }
  load_dense_lp(model, lp);
  char r0[] = "R0", r1[] = "R1", c0[] = "C0", c1[] = "C1", c2[] = "C2", c3[] = "C3", c4[] = "C4";
  char *rows[] = {r0, r1}, *cols[] = {c0, c1, c2, c3, c4};
  ASSERT_EQ(
      ZKloadNameData(model, "blocks", nullptr, nullptr, nullptr, nullptr, rows, cols, nullptr), 0);
}

// The caller's model and the handles the progress and log routines get, watched together.
struct RouteWatch {
  ModelWatch data;
  std::vector<std::string> lines;
  int foreign_handles = 0;
};

int route_progress(SolverModel *handed, int location, void *data) {
  auto *w = static_cast<RouteWatch *>(data);
  w->foreign_handles += handed != w->data.caller;
  return watch_progress(handed, location, &w->data);
}

int route_line(void *handed, const char *text, void *data) {
  auto *w = static_cast<RouteWatch *>(data);
  w->foreign_handles += handed != w->data.caller;
  w->lines.emplace_back(text);
  return 0;
}

// The decomposition routes split the run's own problem: the block structure they find stays
// there, and a progress callback reading the caller's model finds it as loaded in every call; the
// MIP callback hears of the solution put together from the blocks, with the caller's handle and a
// point of the caller's columns (a block's point is not one). The blocks and the joint model solve
// parts of the caller's model in its place: the progress and log routines they call get the
// caller's handle too.
TEST_F(CallerModelWatchTest, TheDecompositionRoutesSplitTheRunsOwnProblem) {
  const struct {
    int route;
    const char *line;  // the route's line that says it ran
  } cases[] = {{2, "\nSolving subproblem 2\n"}, {3, "\nsolving with linking rows\n"}};
  for (const auto &c : cases) {
    SCOPED_TRACE("route " + std::to_string(c.route));
    fresh();
    load_two_blocks(model, c.route == 3);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_DECOMPOSITION_TYPE, c.route), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 2), 0);
    RouteWatch watch;
    watch_model(watch.data, true);
    ASSERT_EQ(ZKsetCallback(model, route_progress, &watch), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, route_line, &watch), 0);
    expect_watched_optimum(watch.data, 16, 1e-9);
    EXPECT_NE(std::find(watch.lines.begin(), watch.lines.end(), c.line), watch.lines.end());
    EXPECT_EQ(watch.foreign_handles, 0)
        << "of " << watch.data.calls << " progress calls and " << watch.lines.size() << " lines";
    double x[5] = {};
    ASSERT_EQ(ZKgetMIPPrimalSolution(model, x), 0);
    EXPECT_EQ(std::vector<double>(x, x + 4), (std::vector<double>{1, 2, 0, 2}));
  }
}

// What a progress and a log routine read through the handle they are handed while a solve runs:
// the handle is the caller's in every call, its dimensions are the caller's (a presolved model has
// fewer columns), and its counts are the running solve's: they rise while the solve runs, and the
// last one read before the closing reports is the solve's final count (the caller's own record
// holds nothing of the run until the end). Every incumbent the MIP callback hears of is the best
// objective read through the same handle, and the integer location's calls that tell of a new
// best bound say so through it; so is the integer solution read through it, given while the
// search runs on the run's problem, which holds the caller's columns, as is the relaxation's point
// (a presolved search gives neither: its points are of the presolved columns).
// After the solve, also one the progress routine stops, the handle answers for the caller's model
// alone.
struct LiveWatch {
  SolverModel *caller = nullptr;
  bool mip = true;
  int columns = 0;
  int stop_at = 0;  // the count read at which the progress routine stops the solve; 0: never
  int calls = 0, lines = 0, foreign_handles = 0, foreign_columns = 0, failed_reads = 0;
  int incumbents = 0, foreign_objectives = 0;
  // Progress calls after the first incumbent that read the solve's integer solution through the
  // handle, how many found none, and how many another objective.
  int record_reads = 0, unanswered_records = 0, foreign_records = 0;
  int relaxation_reads = 0;  // progress calls that read a relaxation's point through the handle
  int bound_reports = 0;     // integer-location calls that tell of a new best bound
  double incumbent = 0;      // the objective of the last incumbent the MIP callback heard of
  std::vector<int> counts;   // branches (MIP) or simplex iterations (LP), per progress call

  int count(SolverModel *handed, int location) {
    int value = 0;
    const int item = mip ? ZK_IINFO_MIP_BRANCHCOUNT : ZK_IINFO_SIM_ITER;
    failed_reads += ZKgetCallbackInfo(handed, location, item, &value) != 0;
    return value;
  }
  void check_handle(SolverModel *handed) {
    foreign_handles += handed != caller;
    int n = 0;
    failed_reads += ZKgetInfo(handed, ZK_IINFO_NUM_VARS, &n) != 0;
    foreign_columns += n != columns;
  }
  // The best objective read through the handle, against the last incumbent heard of.
  void check_objective(SolverModel *handed) {
    if (incumbents == 0) return;
    double best = 0;
    failed_reads += ZKgetInfo(handed, ZK_DINFO_MIP_OBJ, &best) != 0;
    foreign_objectives += std::abs(best - incumbent) > 1e-9 * (1 + std::abs(incumbent));
  }
  // The solve's integer solution and a relaxation's point, read through the handle into buffers
  // of the caller's columns.
  void check_records(SolverModel *handed) {
    std::vector<double> x(static_cast<size_t>(columns));
    relaxation_reads += ZKgetSolution(handed, 11, x.data()) == 0;
    if (incumbents == 0) return;
    ++record_reads;
    double objective = 0;
    const int rc = ZKgetMIPSolution(handed, &objective, x.data());
    unanswered_records += rc != 0;
    foreign_records +=
        rc == 0 && std::abs(objective - incumbent) > 1e-9 * (1 + std::abs(incumbent));
  }
  int progress(SolverModel *handed, int location) {
    ++calls;
    check_handle(handed);
    // The presolve's location answers the presolve's items only.
    if (location == 11 || location == 12) return 0;
    counts.push_back(count(handed, location));
    if (mip) check_objective(handed);
    if (mip) check_records(handed);
    if (mip && location == 5) {
      int news = 0;
      failed_reads += ZKgetCallbackInfo(handed, location, ZK_IINFO_MIP_NEWIPSOL, &news) != 0;
      bound_reports += news == 9;
    }
    return stop_at > 0 && counts.back() >= stop_at ? 1 : 0;
  }
  int distinct_counts() const {
    std::vector<int> c = counts;
    std::sort(c.begin(), c.end());
    return static_cast<int>(std::unique(c.begin(), c.end()) - c.begin());
  }
};

int live_progress(SolverModel *handed, int location, void *data) {
  return static_cast<LiveWatch *>(data)->progress(handed, location);
}

int live_log(void *handed, const char *, void *data) {
  auto *w = static_cast<LiveWatch *>(data);
  ++w->lines;
  w->check_handle(static_cast<SolverModel *>(handed));
  return 0;
}

int live_incumbent(SolverModel *handed, void *data, double objective, const double *) {
  auto *w = static_cast<LiveWatch *>(data);
  ++w->incumbents;
  w->incumbent = objective;
  w->check_handle(handed);
  w->check_objective(handed);
  return 0;
}

struct LiveCase {
  const char *file;
  int presolve_level;  // MIP presolve, or LP presolve for an LP run; -1: the default
  bool mip;
  bool reduced;      // the presolve leaves fewer columns: the solve runs on a presolved model
  bool relaxations;  // the relaxations are solved in the run's problem, of the caller's columns
  int branch_limit;  // -1: none (the search ends optimal)
  int stop_at;       // the count at which the progress routine stops the solve, 0: never
  // The count rises from call to call; not when a sub-search does the branching, whose branches
  // reach the run's count when it returns.
  bool rising = true;
};

TEST_F(CallerModelWatchTest, ProgressAndLogRoutinesGetTheCallersHandleAndReadTheRunningSolve) {
  const LiveCase cases[] = {
      {"miplib3/lseu", 0, true, false, true, -1, 0},
      {"miplib3/blend2", -1, true, true, false, 400, 0},
      {"miplib3/blend2", -1, true, true, false, -1, 150},
      // The run's problem tells of new bounds while the presolved model is searched: its record
      // holds each incumbent the MIP callback was told of.
      {"miplib3/bell5", -1, true, true, false, 400, 0},
      // The restart's sub-MIP finds the later incumbents: the run's record holds each before the
      // MIP callback is told of it.
      {"miplib3/mod008", -1, true, false, true, -1, 0, false},
      {"netlib/sc105", -1, false, true, false, -1, 0},
  };
  for (const LiveCase &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " presolve " + std::to_string(c.presolve_level));
    fresh();
    const std::string path =
        folder.write("live.mps", mpstest::fixture_text(std::string(c.file) + ".mps.gz"));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
    const int presolve = c.mip ? ZK_IPARAM_MIP_PRELEVEL : ZK_IPARAM_LP_PRELEVEL;
    if (c.presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, presolve, c.presolve_level), 0);
    }
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    LiveWatch watch;
    watch.caller = model;
    watch.mip = c.mip;
    watch.stop_at = c.stop_at;
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_VARS, &watch.columns), 0);
    ASSERT_EQ(ZKsetCallback(model, live_progress, &watch), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, live_log, &watch), 0);
    int final_count = 0;
    if (c.mip) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 2), 0);
      ASSERT_EQ(ZKsetMIPCallback(model, live_incumbent, &watch), 0);
      if (c.branch_limit >= 0) {
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_BRANCH_LIMIT, c.branch_limit), 0);
      }
      int status = 0;
      const int rc = ZKsolveMIP(model, &status);
      if (c.stop_at > 0) {
        EXPECT_EQ(rc, ZKERR_USER_INTERRUPT);
      } else {
        EXPECT_EQ(rc, c.branch_limit >= 0 ? ZKERR_BRANCH_LIMIT : 0);
        EXPECT_EQ(status, c.branch_limit >= 0 ? 5 : 1);
      }
      ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_BRANCHCOUNT, &final_count), 0);
      // A run the routine stops early may end before its first incumbent.
      if (c.stop_at == 0) {
        EXPECT_GT(watch.incumbents, 0);
      }
      EXPECT_GT(watch.lines, 0);
      // Told by the model that holds the bound's record: the run's problem when presolved.
      EXPECT_GT(watch.bound_reports, 0);
    } else {
      int status = 0;
      ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
      EXPECT_EQ(status, ZK_STATUS_BASIC_OPTIMAL);
      ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_SIM_ITER, &final_count), 0);
    }
    int reduced_columns = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_RDVARS, &reduced_columns), 0);
    EXPECT_EQ(reduced_columns < watch.columns, c.reduced) << reduced_columns << " columns";
    EXPECT_GT(watch.calls, 0);
    EXPECT_EQ(watch.foreign_handles, 0) << "of " << watch.calls + watch.lines << " calls";
    EXPECT_EQ(watch.foreign_columns, 0);
    EXPECT_EQ(watch.failed_reads, 0);
    EXPECT_EQ(watch.foreign_objectives, 0) << "of " << watch.incumbents << " incumbents";
    EXPECT_EQ(watch.foreign_records, 0) << "of " << watch.record_reads << " reads";
    // A presolved search keeps its points in the presolved columns until it ends: the handle then
    // has none to give.
    if (c.mip && !c.reduced) {
      EXPECT_GT(watch.record_reads, 0);
      EXPECT_EQ(watch.unanswered_records, 0) << "of " << watch.record_reads << " reads";
    }
    EXPECT_EQ(watch.relaxation_reads > 0, c.relaxations);
    EXPECT_TRUE(std::is_sorted(watch.counts.begin(), watch.counts.end()));
    if (c.rising) {
      EXPECT_GE(watch.distinct_counts(), 3);
    }
    EXPECT_EQ(watch.counts.back(), final_count);
    EXPECT_EQ(routine_answering_model(model), model);
  }
}

}  // namespace
