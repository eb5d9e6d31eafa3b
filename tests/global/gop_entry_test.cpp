// The global optimizer's entry: each kind of model reaches the solver that fits it (with the
// optimum a direct solve finds), announces its route in the model's log, and gives the caller's
// parameter blocks back byte for byte; a model that needs the branch and bound ends with the
// search's own code and no answer while the search is not available.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

struct Term {
  int row, col1, col2;
  double value;
};

// Columns with their costs and bounds, rows given densely, quadratic terms.
struct DataModel {
  std::vector<double> cost, lower, upper;
  std::vector<std::vector<double>> rows;
  std::string types;
  std::vector<double> rhs;
  std::string var_types;
  std::vector<Term> terms;

  void load(SolverModel *model) const {
    const int n = static_cast<int>(cost.size());
    const int m = static_cast<int>(rows.size());
    std::vector<int> begins{0}, index;
    std::vector<double> values;
    for (int j = 0; j < n; ++j) {
      for (int i = 0; i < m; ++i)
        if (rows[i][j] != 0.0) {
          index.push_back(i);
          values.push_back(rows[i][j]);
        }
      begins.push_back(static_cast<int>(index.size()));
    }
    ASSERT_EQ(ZKloadLPData(model, m, n, 1, 0.0, cost.data(), rhs.data(), types.data(),
                           static_cast<int>(index.size()), begins.data(), nullptr, values.data(),
                           index.data(), lower.data(), upper.data()),
              0);
    if (!var_types.empty()) {
      ASSERT_EQ(ZKloadVarType(model, var_types.data()), 0);
    }
    if (terms.empty()) return;
    std::vector<int> r, c1, c2;
    std::vector<double> v;
    for (const Term &t : terms) {
      r.push_back(t.row);
      c1.push_back(t.col1);
      c2.push_back(t.col2);
      v.push_back(t.value);
    }
    ASSERT_EQ(
        ZKloadQCData(model, static_cast<int>(v.size()), r.data(), c1.data(), c2.data(), v.data()),
        0);
  }
};

// max 3x + 2y s.t. x + y <= 4.5, x + 3y <= 6, x, y in [0, 10]; with integers x, y.
DataModel small_lp(bool integer) {
  DataModel d;
  d.cost = {-3, -2};
  d.lower = {0, 0};
  d.upper = {10, 10};
  d.rows = {{1, 1}, {1, 3}};
  d.types = "LL";
  d.rhs = {4.5, 6};
  if (integer) d.var_types = "II";
  return d;
}

// min x^2 + y^2 s.t. x + y >= 1: 0.5 at x = y = 1/2.
DataModel convex_qp() {
  DataModel d;
  d.cost = {0, 0};
  d.lower = {-10, -10};
  d.upper = {10, 10};
  d.rows = {{1, 1}};
  d.types = "G";
  d.rhs = {1};
  d.terms = {{-1, 0, 0, 2}, {-1, 1, 1, 2}};
  return d;
}

// min max(x, 2 - x) + |y - 1| s.t. x + y >= 3, x, y in [-10, 10]: 2 (on the segment from
// (1, 2) to (2, 1)), linearized exactly into a MIP.
CodeModel linearizable() {
  CodeModel c;
  c.num_vars = 2;
  c.numbers = {2.0};
  c.objective({EP_PUSH_VAR, 0, EP_PUSH_NUM, 0, EP_PUSH_VAR, 0, EP_MINUS, EP_MAX, 2, EP_PUSH_VAR, 1,
               EP_PUSH_NUM, -6, EP_MINUS, EP_ABS, EP_PLUS});
  c.constraint('G', c.affine({{1, 0}, {1, 1}}, 3));
  c.lower = {-10, -10};
  c.upper = {10, 10};
  return c;
}

// min -x y s.t. x + y <= 7.5, x, y integer in [0, 10]: not convex, a case for the search.
CodeModel integer_bilinear() {
  CodeModel c;
  c.num_vars = 2;
  c.objective({EP_PUSH_NUM, -7, EP_PUSH_VAR, 0, EP_PUSH_VAR, 1, EP_MULTIPLY, EP_MULTIPLY});
  c.constraint('L', c.affine({{1, 0}, {1, 1}}, 7.5));
  c.var_types = "II";
  c.lower = {0, 0};
  c.upper = {10, 10};
  return c;
}

int collect_log(void *, const char *text, void *texts) {
  static_cast<std::vector<std::string> *>(texts)->push_back(text);
  return 0;
}

class GopEntry : public NlpModelFixture {
 protected:
  void fresh() {
    NlpModelFixture::fresh();
    texts.clear();
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &texts), 0);
  }
  // The global solve, with the parameter blocks compared before and after it.
  int solve_global() {
    const ParamBlockBytes before = param_block_bytes(model);
    const ParamBlockPlaces places = param_block_places(model);
    status = -1;
    const int rc = ZKsolveGOP(model, &status);
    EXPECT_EQ(param_block_bytes(model), before);
    EXPECT_EQ(param_block_places(model), places);
    return rc;
  }
  bool logged(const std::string &text) const {
    for (const std::string &t : texts)
      if (t == text) return true;
    return false;
  }

  std::vector<std::string> texts;
  int status = -1;
};

// A linear and an integer linear program: the optimum of ZKoptimize or ZKsolveMIP, in the
// global record as in the solver's own, and the route in the log.
TEST_F(GopEntry, LinearModelsGoToTheirSolversWithTheSameOptimum) {
  for (const bool integer : {false, true}) {
    SCOPED_TRACE(integer ? "MILP" : "LP");
    fresh();
    small_lp(integer).load(model);
    int direct_status = -1;
    ASSERT_EQ(integer ? ZKsolveMIP(model, &direct_status) : ZKoptimize(model, 0, &direct_status),
              0);
    const double direct = integer ? model->mip_solution->obj : model->lp_solution->pobj;
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_TIMLIM, 60), 0);
    ASSERT_EQ(solve_global(), 0);
    ASSERT_NE(model->gop_solution, nullptr);
    EXPECT_EQ(status, direct_status);
    EXPECT_EQ(model->gop_solution->status, direct_status);
    EXPECT_NEAR(model->gop_solution->obj, direct, 1e-7);
    EXPECT_TRUE(logged(integer ? "\nThe problem is a MILP\n" : "\nThe problem is LP\n"));
  }
}

TEST_F(GopEntry, AConvexQuadraticProgramIsSolvedByTheBarrier) {
  fresh();
  convex_qp().load(model);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_GOP_QUADMD, 1), 0);
  ASSERT_EQ(solve_global(), 0);
  ASSERT_NE(model->gop_solution, nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(model->gop_solution->obj, 0.5, 1e-6);
  EXPECT_EQ(model->class_preset, 20);
  EXPECT_TRUE(logged("\nPre-solving a QP problem\n"));
  EXPECT_TRUE(logged("\nSolving a convex QP problem\n"));
}

// The load of these lists writes their exact mixed-integer linear form already, so the model
// reaches the integer solve as it is; the answer holds the model's columns.
TEST_F(GopEntry, ALinearizableModelReachesItsOptimumAsAMip) {
  fresh();
  ASSERT_EQ(linearizable().load(model), 0);
  ASSERT_EQ(solve_global(), 0);
  ASSERT_NE(model->gop_solution, nullptr);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(model->gop_solution->obj, 2.0, 1e-6);
  ASSERT_NE(model->mip_solution, nullptr);
  EXPECT_EQ(model->mip_solution->cols_held, model->num_cols);
  const double x = model->mip_solution->x[0], y = model->mip_solution->x[1];
  EXPECT_GE(x + y, 3 - 1e-6);
  EXPECT_NEAR(std::max(x, 2 - x) + std::abs(y - 1), 2.0, 1e-6);
  EXPECT_TRUE(logged("\nThe problem is a MILP\n") ||
              logged("\n\nThe problem is linearized and reformulated as a MILP\n"));
}

// A model that needs the box search ends with the search's answer, in the return value, the
// status and the model's last error alike: here its proved optimum, with a bound not above it.
TEST_F(GopEntry, AModelForTheSearchEndsWithItsProvedOptimum) {
  fresh();
  ASSERT_EQ(integer_bilinear().load(model), 0);
  EXPECT_EQ(solve_global(), 0);
  EXPECT_EQ(status, 1);
  ASSERT_NE(model->gop_solution, nullptr);
  EXPECT_EQ(model->gop_solution->status, 1);
  EXPECT_NEAR(model->gop_solution->obj, -12, 1e-6);
  EXPECT_LE(model->gop_solution->best_bound, -12 + 1e-6);
  EXPECT_EQ(model->last_solve_error, 0);
}

// The handles the user's progress and log routines get while a global solve runs, and how many
// were not the user's model.
struct HandleWatch {
  SolverModel *user = nullptr;
  int calls = 0, lines = 0, foreign = 0;
};

int watch_progress(SolverModel *handed, int, void *data) {
  auto *w = static_cast<HandleWatch *>(data);
  ++w->calls;
  w->foreign += handed != w->user;
  return 0;
}

int watch_line(void *handed, const char *, void *data) {
  auto *w = static_cast<HandleWatch *>(data);
  ++w->lines;
  w->foreign += handed != w->user;
  return 0;
}

// The search's working models and the linearized copy solve in the user's place: the progress and
// log routines they call get the user's handle, through the box search, the linearized integer
// solve and the relaxations and local solves beneath them.
TEST_F(GopEntry, TheUsersRoutinesGetTheUsersHandleThroughout) {
  const struct {
    const char *what;
    const char *file;  // of tests/fixtures/global; null: the linearizable lists
  } cases[] = {{"box search", "haverly1.mpi"},
               {"box search", "six_hump_camel.mpi"},
               {"linearized MIP", nullptr}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.what) + " " + (c.file ? c.file : ""));
    if (c.file) {
      read_global_file(c.file);
    } else {
      fresh();
      ASSERT_EQ(linearizable().load(model), 0);
    }
    HandleWatch watch;
    watch.user = model;
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 2), 0);
    ASSERT_EQ(ZKsetCallback(model, watch_progress, &watch), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, watch_line, &watch), 0);
    status = -1;
    ASSERT_EQ(ZKsolveGOP(model, &status), 0);
    EXPECT_EQ(status, 1);
    EXPECT_GT(watch.calls, 0);
    EXPECT_EQ(watch.foreign, 0) << "of " << watch.calls << " calls and " << watch.lines << " lines";
  }
}

TEST_F(GopEntry, AModelWithoutDataIsRefused) {
  fresh();
  EXPECT_EQ(solve_global(), ZKERR_MODEL_NOT_LOADED);
  EXPECT_TRUE(logged("\nModel not loaded, errorcode = 2031\n"));
  EXPECT_EQ(ZKsolveGOP(nullptr, nullptr), ZKERR_NULL_POINTER);
}

}  // namespace
