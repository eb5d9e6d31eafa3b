// The integer solve end to end: public instances solved to their published optima with every
// reported incumbent checked against the original model here, independently of the solver, and
// the published bound never beyond the optimum; infeasible and unbounded models; the branch
// limit, the time limit and the user's stop honoured with the best solution kept; the root log
// lines and the node trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

// The original model as read before the solve, for checking points without the solver.
struct OriginalModel {
  int n = 0, m = 0, sense = 1;
  double constant = 0;
  std::vector<double> costs, rhs, values, lower, upper;
  std::vector<int> begin, length, rows;
  std::string row_types, col_types;

  void read(SolverModel *model) {
    int nz = 0;
    ASSERT_EQ(ZKgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              0);
    costs.resize(n);
    rhs.resize(m);
    row_types.resize(m);
    begin.resize(n + 1);
    length.resize(n);
    values.resize(nz);
    rows.resize(nz);
    lower.resize(n);
    upper.resize(n);
    col_types.resize(n);
    ASSERT_EQ(ZKgetLPData(model, &sense, &constant, costs.data(), rhs.data(), row_types.data(),
                          begin.data(), length.data(), values.data(), rows.data(), lower.data(),
                          upper.data()),
              0);
    ASSERT_EQ(ZKgetVarType(model, col_types.data()), 0);
  }

  // The largest violation of rows, bounds and integrality at x (tolerances relative to size).
  double violation(const double *x) const {
    std::vector<double> activity(m, 0.0);
    double worst = 0;
    for (int j = 0; j < n; ++j) {
      for (int k = begin[j]; k < begin[j] + length[j]; ++k) activity[rows[k]] += values[k] * x[j];
      worst = std::max({worst, lower[j] - x[j], x[j] - upper[j]});
      if (col_types[j] != 'C') worst = std::max(worst, std::fabs(x[j] - std::round(x[j])));
    }
    for (int i = 0; i < m; ++i) {
      const double scale = 1 + std::fabs(rhs[i]);
      const double d = activity[i] - rhs[i];
      if (row_types[i] == 'L' || row_types[i] == 'E') worst = std::max(worst, d / scale);
      if (row_types[i] == 'G' || row_types[i] == 'E') worst = std::max(worst, -d / scale);
    }
    return worst;
  }

  double objective(const double *x) const {
    double v = constant;
    for (int j = 0; j < n; ++j) v += costs[j] * x[j];
    return v;
  }
};

// What the callbacks saw.
struct Watch {
  const OriginalModel *original = nullptr;
  double optimum = 0;
  int incumbents = 0;
  double worst_violation = 0;
  double worst_objective_error = 0;
  double highest_bound = -1e30;
  int progress_calls = 0;
  int stop_after_progress = -1;  // stop once this many progress calls were made, -1 never
  int stop_at_incumbent = -1;    // stop at this incumbent, -1 never
  double last_objective = 0;
};

int on_incumbent(SolverModel *, void *data, double objective, const double *x) {
  Watch *w = static_cast<Watch *>(data);
  ++w->incumbents;
  w->last_objective = objective;
  if (w->original) {
    w->worst_violation = std::max(w->worst_violation, w->original->violation(x));
    w->worst_objective_error =
        std::max(w->worst_objective_error, std::fabs(w->original->objective(x) - objective));
  }
  return w->incumbents == w->stop_at_incumbent ? 1 : 0;
}

int on_progress(SolverModel *model, int location, void *data) {
  Watch *w = static_cast<Watch *>(data);
  if (location != 5) return 0;
  ++w->progress_calls;
  double bound = -1e30;
  if (ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound) == 0)
    w->highest_bound = std::max(w->highest_bound, bound);
  return w->progress_calls == w->stop_after_progress ? 1 : 0;
}

std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

struct BnbSolveTest : ModelFixture {
  zktest::TempFolder folder;
  OriginalModel original;
  Watch watch;

  void SetUp() override {
    ModelFixture::SetUp();
    g_lines.clear();
  }
  void read(const std::string &name) { read_file(name + ".mps", "miplib3/" + name + ".mps.gz"); }
  void read_file(const std::string &name, const std::string &fixture) {
    const std::string path = folder.write(name, mpstest::fixture_text(fixture));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
  }
  void watch_solve(double optimum) {
    original.read(model);
    watch = Watch{};
    watch.original = &original;
    watch.optimum = optimum;
    ASSERT_EQ(ZKsetMIPCallback(model, on_incumbent, &watch), 0);
    ASSERT_EQ(ZKsetCallback(model, on_progress, &watch), 0);
  }
  // The search alone: the root cut phase would settle these models at the root.
  void without_root_cuts() {
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
  }
  // The tree search does the work: no root cuts, and branch and bound only, without the paths
  // that settle a small model at the root (the root's short enumeration settles p0033).
  void search_the_tree() {
    without_root_cuts();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_SOLVERTYPE, 1), 0);
  }
  void logging(int print_level) {
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, print_level), 0);
  }
  double info(int item) {
    double v = 0;
    EXPECT_EQ(ZKgetInfo(model, item, &v), 0);
    return v;
  }
  int int_info(int item) {
    int v = 0;
    EXPECT_EQ(ZKgetInfo(model, item, &v), 0);
    return v;
  }
  bool logged(const std::string &line) const {
    return std::find(g_lines.begin(), g_lines.end(), line) != g_lines.end();
  }
};

struct KnownOptimum {
  const char *name;
  double optimum;
};

// All three minimise; the bound is checked against the optimum at every progress callback, with
// the root cuts and without them (then the tree search finds the optimum).
// (The larger public instances, lseu among them, run in bench/mip_vs_cbc.py.)
TEST_F(BnbSolveTest, PublicInstancesReachTheirOptimumThroughCheckedIncumbents) {
  for (const bool root_cuts : {false, true}) {
    for (const KnownOptimum &c : {KnownOptimum{"p0033", 3089}, KnownOptimum{"stein27", 18},
                                  KnownOptimum{"flugpl", 1201500}}) {
      SCOPED_TRACE(c.name);
      SCOPED_TRACE(root_cuts ? "root cuts" : "no root cuts");
      TearDown();
      SetUp();
      read(c.name);
      if (!root_cuts) search_the_tree();
      watch_solve(c.optimum);
      int status = 0;
      ASSERT_EQ(ZKsolveMIP(model, &status), 0);
      EXPECT_EQ(status, 1);
      const double tol = 1e-6 * std::fabs(c.optimum) + 1e-6;
      EXPECT_NEAR(info(ZK_DINFO_MIP_OBJ), c.optimum, tol);
      EXPECT_NEAR(info(ZK_DINFO_MIP_BESTBOUND), c.optimum, tol);
      EXPECT_GE(watch.incumbents, 1);
      EXPECT_NEAR(watch.last_objective, c.optimum, tol);
      EXPECT_LT(watch.worst_violation, 1e-6);
      EXPECT_LT(watch.worst_objective_error, tol);
      EXPECT_GT(watch.progress_calls, 0);
      EXPECT_LE(watch.highest_bound, c.optimum + tol);
      if (!root_cuts) {
        EXPECT_GT(int_info(ZK_IINFO_MIP_BRANCHCOUNT), 0);
      }
    }
  }
}

// blend2 under the default settings. Its equations make continuous columns integral, and the
// rounding cuts complemented such a column by a fractional model bound while they rounded it as
// an integer: the search cut the optimum off and ended optimal at 11.018859.
TEST_F(BnbSolveTest, Blend2ReachesItsOptimumUnderTheDefaults) {
  const double optimum = 7.598985, tol = 1e-6 * optimum + 1e-6;
  read("blend2");
  watch_solve(optimum);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(info(ZK_DINFO_MIP_OBJ), optimum, tol);
  EXPECT_NEAR(info(ZK_DINFO_MIP_BESTBOUND), optimum, tol);
  EXPECT_LT(watch.worst_violation, 1e-6);
  EXPECT_LE(watch.highest_bound, optimum + tol);
}

// A maximisation: the objective and the bound come back in the model's own sense.
TEST_F(BnbSolveTest, MaximisationKeepsTheModelsSense) {
  //   max 5 x0 + 4 x1 + 3 x2  s.t. 2 x0 + 3 x1 + x2 <= 5,  4 x0 + x1 + 2 x2 <= 11,
  //   3 x0 + 4 x1 + 2 x2 <= 8, integers in [0, 10]: optimum 13 at (2, 0, 1).
  load_dense_lp(model, DenseLp{{{2, 3, 1}, {4, 1, 2}, {3, 4, 2}},
                               "LLL",
                               {5, 11, 8},
                               {5, 4, 3},
                               {0, 0, 0},
                               {10, 10, 10},
                               -1,
                               "III"});
  watch_solve(13);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_DOUBLE_EQ(info(ZK_DINFO_MIP_OBJ), 13);
  EXPECT_DOUBLE_EQ(info(ZK_DINFO_MIP_BESTBOUND), 13);
  EXPECT_LT(watch.worst_violation, 1e-9);
}

// The caller's start point survives the solve: the root relaxation does not replace it.
TEST_F(BnbSolveTest, StartPointStaysTheCallers) {
  load_dense_lp(model, DenseLp{{{1, 1}}, "G", {1.5}, {1, 1}, {0, 0}, {3, 10}, 1, "IC"});
  double start[2] = {3, 10};
  ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
  ASSERT_EQ(ZKsolveMIP(model, nullptr), 0);
  double after[2] = {0, 0};
  ASSERT_EQ(ZKgetVarStartPoint(model, after), 0);
  EXPECT_EQ(after[0], 3);
  EXPECT_EQ(after[1], 10);
}

TEST_F(BnbSolveTest, IntegerInfeasibleModelIsReportedInfeasible) {
  //   2 x0 + 2 x1 = 3 with integer x: the relaxation is feasible, no integer point is.
  // The search's verdict, without the presolve that would find it first.
  load_dense_lp(model, DenseLp{{{2, 2}}, "E", {3}, {1, 1}, {0, 0}, {5, 5}, 1, "II"});
  logging(1);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 3);
  EXPECT_TRUE(logged("\nThe MIP is infeasible.\n"));
}

TEST_F(BnbSolveTest, UnboundedRelaxationIsReportedUnbounded) {
  //   min -x0 - x1  s.t. x0 - x1 <= 0.5, integers without upper bounds.
  load_dense_lp(model, DenseLp{{{1, -1}}, "L", {0.5}, {-1, -1}, {0, 0}, {1e30, 1e30}, 1, "II"});
  logging(1);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 4);
  EXPECT_TRUE(logged("\nRoot node LP is unbounded. MIP is likely unbounded.\n"));
}

// The costs of the solved model as a progress routine reads them in every call.
struct CostWatch {
  SolverModel *model = nullptr;
  std::vector<double> costs;
  int calls = 0, changed = 0;
};

int watch_costs(SolverModel *, int, void *data) {
  auto *w = static_cast<CostWatch *>(data);
  std::vector<double> now(w->costs.size());
  if (ZKgetLPData(w->model, nullptr, nullptr, now.data(), nullptr, nullptr, nullptr, nullptr,
                  nullptr, nullptr, nullptr, nullptr) != 0 ||
      now != w->costs)
    ++w->changed;
  ++w->calls;
  return 0;
}

// The sub-MIP that looks for an integer point of an unbounded relaxation searches under a zero
// objective of its own: the model keeps its costs in every progress call of the solve, with and
// without the presolve.
TEST_F(BnbSolveTest, UnboundedRelaxationLeavesTheCostsWhileItsSubMipRuns) {
  for (const int level : {0, -1}) {
    fresh();
    load_dense_lp(model, DenseLp{{{1, -1}}, "L", {0.5}, {-1, -1}, {0, 0}, {1e30, 1e30}, 1, "II"});
    if (level == 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
    }
    CostWatch watch;
    watch.model = model;
    watch.costs = {-1, -1};
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    ASSERT_EQ(ZKsetCallback(model, watch_costs, &watch), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 4) << level;
    EXPECT_GT(watch.calls, 0) << level;
    EXPECT_EQ(watch.changed, 0) << level;
  }
}

TEST_F(BnbSolveTest, IntegralRootRelaxationEndsAtTheRoot) {
  //   min x0 + x1  s.t. x0 + x1 >= 2: the relaxation's vertex is integral.
  load_dense_lp(model, DenseLp{{{1, 1}}, "G", {2}, {1, 1}, {0, 0}, {5, 5}, 1, "II"});
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_DOUBLE_EQ(info(ZK_DINFO_MIP_OBJ), 2);
  EXPECT_EQ(int_info(ZK_IINFO_MIP_BRANCHCOUNT), 0);
}

// The presolve would settle the model by its dual bounds, so the search runs on the model itself.
TEST_F(BnbSolveTest, ContinuousModelIsFramedByTheRootLines) {
  load_dense_lp(model, DenseLp{{{1, 1}, {1, -1}}, "GL", {1.5, 1}, {1, 1}, {0, 0}, {3, 10}, 1});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
  logging(3);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  const auto begin = std::find(g_lines.begin(), g_lines.end(),
                               "\n-------------------------BEGIN ROOT "
                               "OPTIMIZATION----------------------\n");
  const auto end = std::find(g_lines.begin(), g_lines.end(),
                             "\n-------------------------END   ROOT "
                             "OPTIMIZATION----------------------\n");
  ASSERT_NE(begin, g_lines.end());
  ASSERT_NE(end, g_lines.end());
  EXPECT_LT(begin, end);
}

TEST_F(BnbSolveTest, BranchLimitZeroStopsAfterTheRoot) {
  read("p0033");
  search_the_tree();
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_BRANCH_LIMIT, 0), 0);
  int status = 0;
  EXPECT_EQ(ZKsolveMIP(model, &status), ZKERR_BRANCH_LIMIT);
  EXPECT_EQ(int_info(ZK_IINFO_MIP_BRANCHCOUNT), 0);
  EXPECT_GT(int_info(ZK_IINFO_MIP_LPCOUNT), 0);
}

// A limit or a stop keeps the best solution found, published and feasible.
TEST_F(BnbSolveTest, LimitsAndStopsKeepTheBestSolution) {
  struct Case {
    const char *what;
    int branch_limit;
    double time_limit;
    int stop_after_progress;
    int stop_at_incumbent;
    int expected;
  };
  for (const Case &c : {Case{"branch limit", 50, -1, -1, -1, ZKERR_BRANCH_LIMIT},
                        Case{"progress callback", -1, -1, 10, -1, ZKERR_USER_INTERRUPT},
                        Case{"incumbent callback", -1, -1, -1, 1, ZKERR_USER_INTERRUPT},
                        Case{"time limit", -1, 0.2, -1, -1, ZKERR_TIME_LIMIT}}) {
    SCOPED_TRACE(c.what);
    TearDown();
    SetUp();
    read(c.time_limit > 0 ? "bell5" : "lseu");
    watch_solve(c.time_limit > 0 ? 8966406.49 : 1120);
    watch.stop_after_progress = c.stop_after_progress;
    watch.stop_at_incumbent = c.stop_at_incumbent;
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_BRANCH_LIMIT, c.branch_limit), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, c.time_limit), 0);
    int status = 0;
    EXPECT_EQ(ZKsolveMIP(model, &status), c.expected);
    if (c.branch_limit > 0) {
      EXPECT_LE(int_info(ZK_IINFO_MIP_BRANCHCOUNT), c.branch_limit);
    }
    EXPECT_LT(watch.worst_violation, 1e-6);
    if (watch.incumbents > 0) {
      EXPECT_EQ(status, 5);
      EXPECT_DOUBLE_EQ(info(ZK_DINFO_MIP_OBJ), watch.last_objective);
      EXPECT_GE(watch.last_objective, watch.optimum - 1e-6);
    } else {
      EXPECT_EQ(status, 12);
    }
    EXPECT_LE(watch.highest_bound, watch.optimum + 1e-6 * std::fabs(watch.optimum));
    if (c.stop_at_incumbent > 0) {
      EXPECT_EQ(watch.incumbents, 1);
    }
  }
}

// A loose relative tolerance ends the search at the first solution within it; the tolerance
// being met, the outcome is optimal. With the pumps on, their point already meets it after the
// root heuristics and the search ends at the root; without them the tree stops at the first
// incumbent within it and says so.
TEST_F(BnbSolveTest, UserToleranceEndsTheSearch) {
  const struct {
    int fp_mode;
    bool in_tree;
  } cases[] = {{1, false}, {0, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.fp_mode);
    fresh();
    read("p0033");
    search_the_tree();
    watch_solve(3089);
    logging(2);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_RELOPTTOL, 0.2), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_FP_MODE, c.fp_mode), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    const double objective = info(ZK_DINFO_MIP_OBJ), bound = info(ZK_DINFO_MIP_BESTBOUND);
    EXPECT_GE(objective, 3089);
    EXPECT_LE(bound, 3089);
    EXPECT_LE(objective - bound, 0.2 * objective);
    EXPECT_LT(watch.worst_violation, 1e-6);
    int branches = -1;
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_MIP_BRANCHCOUNT, &branches), 0);
    const bool stopped = logged("\nUser optimality tolerance satisfied.") ||
                         logged("\nUser optimality tolerance satisfied.\n");
    EXPECT_EQ(stopped, c.in_tree);
    if (!c.in_tree) {
      // Ended by the tolerance, not by a proof: the bound stays below the incumbent.
      EXPECT_EQ(branches, 0);
      EXPECT_LT(bound, objective - 1e-6 * objective);
    }
  }
}

// Two-row knapsacks of binaries with integral costs whose relaxation lies less than one step
// below the optimum: 60 columns (optimum -236, relaxation -236.61) searched in the tree, and 1000
// columns (optimum -4106, relaxation -4106.75) whose root fixes most columns and solves the
// rest again as a sub-MIP. A loose absolute or relative tolerance stops either search one step
// above the optimum; the bound published then must still admit the optimum, since the grid value
// below the incumbent was never searched. Under the default tolerances the search proves the
// optimum and the bound closes on it. The third (1000 columns, optimum -4225, relaxation
// -4225.36) under a relative tolerance of 0.42 in objective terms must reach the optimum: the
// sub-MIP's nodes may end within the tolerance of the incumbent, not of the cutoff one step
// below it. Under 1.27 the sub-MIP may stop one step short, and its bound is no proof then.
TEST_F(BnbSolveTest, ToleranceStopLeavesTheBoundBelowTheOptimum) {
  const struct {
    const char *file;
    double optimum;
    int param;  // 0: the defaults
    double value;
  } cases[] = {
      {"two_row_knapsack_tolerance_stop.mps", -236, 0, 0},
      {"two_row_knapsack_tolerance_stop.mps", -236, ZK_DPARAM_MIP_ABSOPTTOL, 1.5},
      {"two_row_knapsack_tolerance_stop.mps", -236, ZK_DPARAM_MIP_RELOPTTOL, 0.01},
      {"two_row_knapsack_restart_tolerance_stop.mps.gz", -4106, 0, 0},
      {"two_row_knapsack_restart_tolerance_stop.mps.gz", -4106, ZK_DPARAM_MIP_ABSOPTTOL, 1.5},
      {"two_row_knapsack_restart_relative_stop.mps.gz", -4225, 0, 0},
      {"two_row_knapsack_restart_relative_stop.mps.gz", -4225, ZK_DPARAM_MIP_RELOPTTOL, 1e-4},
      {"two_row_knapsack_restart_relative_stop.mps.gz", -4225, ZK_DPARAM_MIP_RELOPTTOL, 3e-4},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.file) + " " + std::to_string(c.param));
    fresh();
    read_file("knapsack.mps", std::string("samples/") + c.file);
    watch_solve(c.optimum);
    if (c.param) {
      ASSERT_EQ(ZKsetModelDouParameter(model, c.param, c.value), 0);
    }
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    const double objective = info(ZK_DINFO_MIP_OBJ), bound = info(ZK_DINFO_MIP_BESTBOUND);
    EXPECT_LT(watch.worst_violation, 1e-6);
    EXPECT_LE(bound, c.optimum + 1e-9);
    EXPECT_LE(watch.highest_bound, c.optimum + 1e-9);
    if (c.param) {
      const double allowed = c.param == ZK_DPARAM_MIP_ABSOPTTOL ? c.value : c.value * -objective;
      EXPECT_GE(objective, c.optimum);
      EXPECT_LE(objective - c.optimum, allowed);
      EXPECT_LE(objective - bound, allowed);
    } else {
      EXPECT_EQ(objective, c.optimum);
      EXPECT_EQ(bound, c.optimum);
    }
  }
}

// General integers of range 1e6 whose node relaxations the linear solver cannot settle (they
// miss feasibility by 0.5 in rows of size 5e6): the nodes are split without a relaxation, and
// each split must halve a range; one that took a single value off kept a gap of 4 open for ever
// without presolve and top cuts. A regression shows as the time limit's status.
TEST_F(BnbSolveTest, NodesSplitWithoutARelaxationCloseTheGapOnWideIntegers) {
  const struct {
    const char *what;
    int presolve_level, top_cut_level;  // -1 the default
  } cases[] = {
      {"no presolve, no top cuts", 0, 0},
      {"no presolve", 0, -1},
      {"defaults", -1, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                             "/mps/random_mip/general_integer_wide_bounds_gap_never_closes.mps";
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    if (c.presolve_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, c.presolve_level), 0);
    }
    if (c.top_cut_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, c.top_cut_level), 0);
    }
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, 10), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_NEAR(info(ZK_DINFO_MIP_OBJ), -1999993, 1e-6);
    EXPECT_NEAR(info(ZK_DINFO_MIP_BESTBOUND), -1999993, 1e-6);
  }
}

// At print level 11 every node writes its trace line.
TEST_F(BnbSolveTest, NodeTraceLinesAtPrintLevelEleven) {
  //   min x0 + x1  s.t. x0 + x1 >= 1.5, x0 integer in [0, 3], x1 in [0, 10]
  load_dense_lp(model, DenseLp{{{1, 1}}, "G", {1.5}, {1, 1}, {0, 0}, {3, 10}, 1, "IC"});
  logging(11);
  // The trace of the plain search: the rounding's incumbent at the root would change the order,
  // the presolve's search would hand it its first incumbent and the root cuts settle the model.
  without_root_cuts();
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, 0), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
  ASSERT_EQ(ZKsolveMIP(model, nullptr), 0);
  std::vector<std::string> trace;
  for (const std::string &l : g_lines)
    if (l.rfind("\n nnum=", 0) == 0) trace.push_back(l);
  ASSERT_GE(trace.size(), 2u);
  EXPECT_EQ(trace[0], "\n nnum=     0 pnum=    -1  j=    -1 TOP   bound=1.500000e+00");
  // The down child (its change lowers the upper bound) is taken first.
  EXPECT_EQ(trace[1], "\n nnum=     2 pnum=     0  j=     0 dir=U bound=1.500000e+00 ninf=1");
}

}  // namespace
