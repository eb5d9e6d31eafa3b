// The infeasible-set finder on small quadratic, cone and nonlinear models. Every set found is
// checked here on fresh models loaded again, independently of the finder: the set alone has no
// feasible point, and dropping any one of its rows gives one. The model must come back with its
// data, its quadratic terms and its parameters.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "model/callback_dispatch.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "tests/iis/model_snapshot.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiny_lp.h"
#include "zunka.h"

namespace {

using Loader = std::function<void(SolverModel *)>;

// Three columns x, y, z in [-10, 10] with the rows r0: x >= 3, r1: x + y <= 1, r2: y >= 0 (the
// set) and r3: z <= 5, and the convex objective x^2 + y^2 + z^2 + 10z. An elastic sub-model that
// kept the quadratic objective would rather pay a violation of r1 than x^2 = 9, and take a
// feasible sub-model for an infeasible one.
void load_qp(SolverModel *model) {
  const TinyLp lp{1,
                  0.0,
                  {0, 0, 10},
                  {3, 1, 0, 5},
                  "GLGL",
                  {0, 2, 4, 5},
                  {0, 1, 1, 2, 3},
                  {1, 1, 1, 1, 1},
                  {-10, -10, -10},
                  {10, 10, 10}};
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  const int rows[] = {-1, -1, -1}, cols[] = {0, 1, 2};
  const double values[] = {1, 1, 1};
  ASSERT_EQ(ZKloadQCData(model, 3, rows, cols, cols, values), 0);
}

// r0: x^2 + y^2 <= 0.5 and r1: x + y >= 2 (the set: x + y is at most 1 on that disc),
// r2: z <= 5, r3: x - z <= 3; minimize z.
void load_qcp(SolverModel *model) {
  const TinyLp lp{1,
                  0.0,
                  {0, 0, 1},
                  {0.5, 2, 5, 3},
                  "LGLL",
                  {0, 2, 3, 5},
                  {1, 3, 1, 2, 3},
                  {1, 1, 1, 1, -1},
                  {-10, -10, -10},
                  {10, 10, 10}};
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  const int rows[] = {0, 0}, cols[] = {0, 1};
  const double values[] = {1, 1};
  ASSERT_EQ(ZKloadQCData(model, 2, rows, cols, cols, values), 0);
}

// Columns t, x, y, z with the cone t >= |(x, y)|: r0: t <= 1 and r1: x + y >= 2 (the set),
// r2: z <= 5, r3: t + z <= 20; minimize t.
void load_cone(SolverModel *model) {
  const TinyLp lp{1,
                  0.0,
                  {1, 0, 0, 0},
                  {1, 2, 5, 20},
                  "LGLL",
                  {0, 2, 3, 4, 6},
                  {0, 3, 1, 1, 2, 3},
                  {1, 1, 1, 1, 1, 1},
                  {0, -10, -10, -10},
                  {10, 10, 10, 10}};
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  const int begins[] = {0, 3}, cols[] = {0, 1, 2};
  ASSERT_EQ(ZKloadConeData(model, 1, "Q", begins, cols), 0);
}

// Instruction lists over x, y, z in [-10, 10] with the rows r0: exp(x) <= 1, r1: x + y >= 1,
// r2: y <= 0.5 (the set: x <= 0 and y <= 0.5) and r3: z^2 <= 4, under `objective`.
std::string nonlinear_model(const std::string &objective) {
  return "BEGINMODEL set\nVARIABLES\n  x -10 0 10 C\n  y -10 0 10 C\n  z -10 0 10 C\n"
         "OBJECTIVES\n  obj MINIMIZE\n" +
         objective +
         "CONSTRAINTS\n"
         "  r0 L\n    EP_PUSH_VAR x\n    EP_EXP\n    EP_PUSH_NUM 1\n    EP_MINUS\n"
         "  r1 G\n    EP_PUSH_VAR x\n    EP_PUSH_VAR y\n    EP_PLUS\n    EP_PUSH_NUM 1\n"
         "    EP_MINUS\n"
         "  r2 L\n    EP_PUSH_VAR y\n    EP_PUSH_NUM 0.5\n    EP_MINUS\n"
         "  r3 L\n    EP_PUSH_VAR z\n    EP_SQR\n    EP_PUSH_NUM 4\n    EP_MINUS\n"
         "ENDMODEL\n";
}

// The rows of load_qp written as instruction lists, under the nonlinear objective
// exp(z) + x^2: a model nonlinear in its objective only.
const char kObjectiveOnlyNonlinear[] =
    "BEGINMODEL set\nVARIABLES\n  x -10 0 10 C\n  y -10 0 10 C\n  z -10 0 10 C\n"
    "OBJECTIVES\n  obj MINIMIZE\n    EP_PUSH_VAR z\n    EP_EXP\n    EP_PUSH_VAR x\n    EP_SQR\n"
    "    EP_PLUS\n"
    "CONSTRAINTS\n"
    "  r0 G\n    EP_PUSH_VAR x\n    EP_PUSH_NUM 3\n    EP_MINUS\n"
    "  r1 L\n    EP_PUSH_VAR x\n    EP_PUSH_VAR y\n    EP_PLUS\n    EP_PUSH_NUM 1\n    EP_MINUS\n"
    "  r2 G\n    EP_PUSH_VAR y\n"
    "  r3 L\n    EP_PUSH_VAR z\n    EP_PUSH_NUM 5\n    EP_MINUS\n"
    "ENDMODEL\n";

// An integer x in [0, 10] with r0: x^2 <= 2.5 and r1: x >= 1.2 (the set: no integer lies in
// [1.2, 1.58], which the continuous relaxation keeps), r2: y <= 5, r3: x + y >= 0; minimize y.
const char kIntegerNonlinear[] =
    "BEGINMODEL set\nVARIABLES\n  x 0 0 10 I\n  y -10 0 10 C\n"
    "OBJECTIVES\n  obj MINIMIZE\n    EP_PUSH_VAR y\n"
    "CONSTRAINTS\n"
    "  r0 L\n    EP_PUSH_VAR x\n    EP_SQR\n    EP_PUSH_NUM 2.5\n    EP_MINUS\n"
    "  r1 G\n    EP_PUSH_VAR x\n    EP_PUSH_NUM 1.2\n    EP_MINUS\n"
    "  r2 L\n    EP_PUSH_VAR y\n    EP_PUSH_NUM 5\n    EP_MINUS\n"
    "  r3 G\n    EP_PUSH_VAR x\n    EP_PUSH_VAR y\n    EP_PLUS\n"
    "ENDMODEL\n";

// The rows of kIntegerNonlinear with r0 a quadratic row: 1/2 (2 x^2) <= 2.5.
void load_integer_qcp(SolverModel *model) {
  const TinyLp lp{1,         0.0,          {0, 1},       {2.5, 1.2, 5, 0}, "LGLG",
                  {0, 2, 4}, {1, 3, 2, 3}, {1, 1, 1, 1}, {0, -10},         {10, 10}};
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  const int rows[] = {0}, cols[] = {0};
  const double values[] = {2};
  ASSERT_EQ(ZKloadQCData(model, 1, rows, cols, cols, values), 0);
  ASSERT_EQ(ZKloadVarType(model, "IC"), 0);
}

const std::string kLinearObjective = "    EP_PUSH_VAR z\n";
const std::string kNonlinearObjective =
    "    EP_PUSH_VAR z\n    EP_PUSH_NUM 1\n    EP_MINUS\n    EP_SQR\n    EP_PUSH_VAR x\n"
    "    EP_SQR\n    EP_PLUS\n";

std::vector<int> quadratic_terms(SolverModel *model) {
  int n = 0, m = 0, cones = 0, nz = 0, qc = 0, cone_nz = 0;
  EXPECT_EQ(ZKgetDimensions(model, &n, &m, &cones, &nz, &qc, &cone_nz, nullptr, nullptr, nullptr,
                            nullptr, nullptr),
            0);
  std::vector<int> rows(qc), cols1(qc), cols2(qc);
  std::vector<double> values(qc);
  if (qc > 0) ZKgetQCData(model, rows.data(), cols1.data(), cols2.data(), values.data());
  std::vector<int> terms;
  for (int k = 0; k < qc; ++k)
    terms.insert(terms.end(), {rows[k], cols1[k], cols2[k], static_cast<int>(values[k] * 1000)});
  return terms;
}

class NonlinearIis : public ModelFixture {
 protected:
  Loader mpi_loader(const std::string &text) {
    const std::string path = folder.write("model" + std::to_string(files++) + ".mpi", text);
    return [path](SolverModel *m) { ASSERT_EQ(ZKreadMPIFile(m, path.c_str()), 0); };
  }

  // Solves the model by branch and bound when it has integer columns, else by the solver of its
  // kind: its status.
  static int solve(SolverModel *m) {
    int ints = 0, bins = 0, status = 0;
    ZKgetInfo(m, ZK_IINFO_NUM_INT, &ints);
    ZKgetInfo(m, ZK_IINFO_NUM_BIN, &bins);
    EXPECT_EQ(ints + bins > 0 ? ZKsolveMIP(m, &status) : ZKoptimize(m, 0, &status), 0);
    return status;
  }

  // Loads a fresh model, keeps only `rows` (the others free), drops its linear and quadratic
  // objective and solves it: whether it has a feasible point.
  bool feasible(const Loader &load, int m, const std::vector<int> &rows) {
    int error = 0;
    SolverModel *copy = ZKcreateModel(env, &error);
    load(copy);
    const std::set<int> keep(rows.begin(), rows.end());
    for (int i = 0; i < m; ++i) {
      const char free_row = 'N';
      if (!keep.count(i)) {
        EXPECT_EQ(ZKmodifyConstraintType(copy, 1, &i, &free_row), 0);
      }
    }
    int n = 0;
    ZKgetInfo(copy, ZK_IINFO_NUM_VARS, &n);
    std::vector<int> all(n);
    for (int j = 0; j < n; ++j) all[j] = j;
    const std::vector<double> zeros(n, 0.0);
    EXPECT_EQ(ZKmodifyObjective(copy, n, all.data(), zeros.data()), 0);
    const int objective = -1;
    EXPECT_EQ(ZKdeleteQCterms(copy, 1, &objective), 0);
    const int status = solve(copy);
    EXPECT_EQ(ZKdeleteModel(&copy), 0);
    const bool found = status == 1 || status == 2 || status == 8;
    EXPECT_TRUE(found || status == 3 || status == 9) << status;
    return found;
  }

  // The model's data; in a model given as instruction lists the matrix values of its nonlinear
  // entries are the derivatives at the last point a solve evaluated, so its code stands for them.
  ModelData state(SolverModel *m, bool code) {
    ModelData d = snapshot(m);
    if (code) d.values.clear();
    return d;
  }
  std::string written_code(SolverModel *m) {
    const std::string path = folder.file("written.mpi");
    EXPECT_EQ(ZKwriteMPIFile(m, path.c_str()), 0);
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  zktest::TempFolder folder;
  int files = 0;
};

struct Case {
  const char *what;
  Loader load;
  std::vector<int> set;  // the rows of the only infeasible set
  bool code;             // given as instruction lists
};

class NonlinearIisCases : public NonlinearIis {
 protected:
  std::vector<Case> cases() {
    return {
        {"convex QP", load_qp, {0, 1, 2}, false},
        {"quadratic rows", load_qcp, {0, 1}, false},
        {"second-order cone", load_cone, {0, 1}, false},
        {"nonlinear rows", mpi_loader(nonlinear_model(kLinearObjective)), {0, 1, 2}, true},
        {"nonlinear rows and objective",
         mpi_loader(nonlinear_model(kNonlinearObjective)),
         {0, 1, 2},
         true},
        {"nonlinear objective only", mpi_loader(kObjectiveOnlyNonlinear), {0, 1, 2}, true},
        {"integer, nonlinear rows", mpi_loader(kIntegerNonlinear), {0, 1}, true},
        {"integer, quadratic rows", load_integer_qcp, {0, 1}, false},
    };
  }

  // Loads the case into the fixture's model and solves it: it must have no feasible point.
  void load_infeasible(const Case &c, int method) {
    fresh();
    c.load(model);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, method), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0), 0);
    // Without a time limit of the search, each integer sub-solve gets one second of the wall
    // clock, which a loaded machine under the sanitizers can spend on these small models; the
    // cases are bounded, so the search's own limit lets every sub-solve end by itself.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_TIME_LIMIT, 600), 0);
    const int status = solve(model);
    ASSERT_TRUE(status == 3 || status == 9) << c.what << " " << status;
  }

  // Runs the search at `level`: its code, the model given back whole (data, quadratic terms,
  // code and ZK_IPARAM_NLP_SOLVE_AS_LP).
  int search(const Case &c, int level) {
    const ModelData before = state(model, c.code);
    const std::vector<int> terms = quadratic_terms(model);
    const std::string code = c.code ? written_code(model) : "";
    const int rc = ZKfindIIS(model, level);
    EXPECT_EQ(state(model, c.code), before) << c.what;
    EXPECT_EQ(quadratic_terms(model), terms) << c.what;
    if (c.code) {
      EXPECT_EQ(written_code(model), code) << c.what;
    }
    int solve_as_lp = -1;
    EXPECT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_SOLVE_AS_LP, &solve_as_lp), 0);
    EXPECT_EQ(solve_as_lp, 0) << c.what;
    return rc;
  }

  // The rows found are the case's set, which is infeasible and feasible without any one row.
  void expect_irreducible(const Case &c, int method) {
    int suf = 0, count = 0, suf_bnds = 0, bnds = 0;
    std::vector<int> rows(4), cols(4), types(4);
    ASSERT_EQ(
        ZKgetIIS(model, &suf, &count, rows.data(), &suf_bnds, &bnds, cols.data(), types.data()), 0);
    rows.resize(count);
    EXPECT_EQ(std::set<int>(rows.begin(), rows.end()), std::set<int>(c.set.begin(), c.set.end()))
        << c.what << " method " << method;
    EXPECT_FALSE(feasible(c.load, 4, rows)) << c.what;
    for (size_t k = 0; k < rows.size(); ++k) {
      std::vector<int> less = rows;
      less.erase(less.begin() + static_cast<long>(k));
      EXPECT_TRUE(feasible(c.load, 4, less)) << c.what << " without row " << rows[k];
    }
  }
};

// The deletion filter, on the rows and (but for the slower local solves of nonlinear rows) then
// with the bounds and the sufficient members.
TEST_F(NonlinearIisCases, QuadraticConeAndNonlinearModelsGiveIrreducibleSets) {
  for (const Case &c : cases())
    for (int level : {1, 15}) {
      if (level == 15 && c.code && c.what != std::string("nonlinear objective only")) continue;
      load_infeasible(c, 0);
      ASSERT_EQ(search(c, level), 0) << c.what << " level " << level;
      expect_irreducible(c, 0);
    }
}

// The binary searches and the elastic filter. The elastic costs do not reach a model whose
// objective stays nonlinear in its sub-models: the elastic filter, which needs them, is refused
// there and the model comes back as it was.
TEST_F(NonlinearIisCases, EveryFilterFindsTheSetOfANonlinearModel) {
  for (const Case &c : cases())
    for (int method : {3, 4, 6}) {
      // The two binary searches share their sub-solves; one of them for the slower local solves.
      if (c.code && method == 3) continue;
      load_infeasible(c, method);
      const bool refused = method == 6 && std::string(c.what) == "nonlinear rows and objective";
      ASSERT_EQ(search(c, 1), refused ? ZKERR_NOT_SUPPORTED : 0) << c.what << " " << method;
      if (!refused) expect_irreducible(c, method);
    }
}

// Instruction lists over x, y, z in [-10, 10]: r0: exp(x) <= 1, r1: x + y >= 1, r2: y = 0.5 (the
// set) and r3: z^2 <= 4; minimize z.
const char kEqualityRowModel[] =
    "BEGINMODEL set\nVARIABLES\n  x -10 0 10 C\n  y -10 0 10 C\n  z -10 0 10 C\n"
    "OBJECTIVES\n  obj MINIMIZE\n    EP_PUSH_VAR z\n"
    "CONSTRAINTS\n"
    "  r0 L\n    EP_PUSH_VAR x\n    EP_EXP\n    EP_PUSH_NUM 1\n    EP_MINUS\n"
    "  r1 G\n    EP_PUSH_VAR x\n    EP_PUSH_VAR y\n    EP_PLUS\n    EP_PUSH_NUM 1\n"
    "    EP_MINUS\n"
    "  r2 E\n    EP_PUSH_VAR y\n    EP_PUSH_NUM 0.5\n    EP_MINUS\n"
    "  r3 L\n    EP_PUSH_VAR z\n    EP_SQR\n    EP_PUSH_NUM 4\n    EP_MINUS\n"
    "ENDMODEL\n";

// The point a search's first sub-solve starts from, taken at the first progress report that
// shows the elastic columns in the search's own model: its start point and its current point.
struct SeenStart {
  int columns = 0;  // of the caller's model
  std::vector<double> start, point;
  int answers = -1;  // of ZKgetVarStartPoint and ZKgetPrimalSolution
  int location = -1;
};

// The search's copy of the model, which the progress routine is not handed (it gets the
// caller's model): the model of the environment beside the caller's with more columns.
SolverModel *search_model(SolverModel *caller, int columns) {
  for (const ModelListNode *node = caller->env->model_list; node; node = node->next)
    if (node->model != caller && node->model->num_cols > columns) return node->model;
  return nullptr;
}

int record_start(SolverModel *caller, int location, void *data) {
  auto *seen = static_cast<SeenStart *>(data);
  SolverModel *m = search_model(caller, seen->columns);
  int n = 0;
  if (m) ZKgetInfo(m, ZK_IINFO_NUM_VARS, &n);
  if (n > seen->columns && seen->start.empty()) {
    seen->start.resize(static_cast<size_t>(n));
    seen->point.resize(static_cast<size_t>(n));
    seen->answers =
        ZKgetVarStartPoint(m, seen->start.data()) | ZKgetPrimalSolution(m, seen->point.data());
    seen->location = location;
  }
  return 0;
}

// The sub-solves start at the point where the model's own solve stopped, with each row's elastic
// column at the row's violation there (an equality row's first column takes an excess, its
// second a shortfall), not at the caller's start point, which the model gets back afterwards.
TEST_F(NonlinearIisCases, SubSolvesStartAtTheLastPointWithTheViolationsInTheElasticColumns) {
  const Case c{"equality row", mpi_loader(kEqualityRowModel), {0, 1, 2}, true};
  load_infeasible(c, 0);
  std::vector<double> x(3);
  ASSERT_EQ(ZKgetPrimalSolution(model, x.data()), 0);
  std::vector<double> given = {0.25, -0.75, 1.5}, back(3);
  ASSERT_EQ(ZKloadVarStartPoint(model, given.data()), 0);
  SeenStart seen;
  seen.columns = 3;
  ASSERT_EQ(ZKsetCallback(model, record_start, &seen), 0);
  ASSERT_EQ(search(c, 1), 0);
  expect_irreducible(c, 0);
  // Columns x, y, z, the elastic columns of r0 to r3, the second one of r2.
  ASSERT_EQ(seen.start.size(), 8u);
  ASSERT_EQ(seen.answers, 0);
  EXPECT_EQ(seen.point, seen.start);
  // The presolve of the first sub-model reports before the local solver runs.
  ASSERT_EQ(seen.location, kLocPresolve);
  for (int j = 0; j < 3; ++j) EXPECT_DOUBLE_EQ(seen.start[j], x[j]) << j;
  auto over = [](double v) { return std::max(v, 0.0); };
  const double excess[] = {over(std::exp(x[0]) - 1), over(1 - x[0] - x[1]), over(x[1] - 0.5),
                           over(x[2] * x[2] - 4)};
  for (int i = 0; i < 4; ++i) EXPECT_NEAR(seen.start[3 + i], excess[i], 1e-6) << "row " << i;
  EXPECT_NEAR(seen.start[7], over(0.5 - x[1]), 1e-6);
  EXPECT_GT(excess[0] + excess[1] + excess[2] + seen.start[7], 1e-3);  // the point is infeasible
  EXPECT_EQ(ZKgetVarStartPoint(model, back.data()), 0);
  EXPECT_EQ(back, given);
}

}  // namespace
