// The presolve of quadratic programs solved by the barrier: a quadratic program written as
// instruction lists and loaded as one by the quadratic check (as the modelling language loads it)
// is presolved, with the presolve's statistics in the log, and every quadratic program of the
// test set and a batch of random convex ones reach the same optimum with the presolve on and off,
// by the barrier and by the nonlinear route.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "model/solver_model.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

constexpr int kMethodFree = 0;
constexpr int kMethodBarrier = 3;
constexpr int kMethodNonlinear = 4;
constexpr int kPresolveLevel = 126;

int collect_log(void *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

std::vector<int> var(int j) {
  return {EP_PUSH_VAR, j};
}

std::vector<int> join(std::initializer_list<std::vector<int>> parts) {
  std::vector<int> words;
  for (const std::vector<int> &p : parts) words.insert(words.end(), p.begin(), p.end());
  return words;
}

// MIN = X*X + 2*Y*Y + X*Y - 3*X - 4*Y + Z*Z + X*Z; X + Y <= 1; Z = 1.
// With Z = 1 and X + Y = 1 the objective is 2X^2 - X - 1: X = 1/4, Y = 3/4, objective -9/8.
CodeModel written_quadratic_program() {
  CodeModel m;
  m.num_vars = 3;
  m.numbers = {2, 3, 4};
  m.objective(join({var(0),
                    var(0),
                    {EP_MULTIPLY},  // X*X
                    {EP_PUSH_NUM, 0},
                    var(1),
                    {EP_MULTIPLY},
                    var(1),  // 2*Y*Y
                    {EP_MULTIPLY, EP_PLUS},
                    var(0),
                    var(1),
                    {EP_MULTIPLY},  // X*Y
                    {EP_PLUS, EP_PUSH_NUM, 1},
                    var(0),
                    {EP_MULTIPLY},  // 3*X
                    {EP_MINUS, EP_PUSH_NUM, 2},
                    var(1),
                    {EP_MULTIPLY},  // 4*Y
                    {EP_MINUS},
                    var(2),
                    var(2),
                    {EP_MULTIPLY, EP_PLUS},  // Z*Z
                    var(0),
                    var(2),
                    {EP_MULTIPLY, EP_PLUS}}));  // X*Z
  m.constraint('L', m.affine({{1, 0}, {1, 1}}, 1));
  m.constraint('E', m.affine({{1, 2}}, 1));
  m.lower = {-10, -10, -10};
  m.upper = {10, 10, 10};
  return m;
}

struct Solved {
  int status = -1;
  double objective = 0;
  double barrier_iterations = 0;
  std::vector<double> x;
  std::string log;
};

Solved solve(SolverModel *model, int method, int level) {
  Solved out;
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, level), 0);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, 1), 0);
  EXPECT_EQ(ZKsetModelLogfunc(model, collect_log, &out.log), 0);
  EXPECT_EQ(ZKoptimize(model, method, &out.status), 0);
  out.x.resize(model->num_cols);
  EXPECT_EQ(ZKgetPrimalSolution(model, out.x.data()), 0);
  EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &out.objective), 0);
  out.barrier_iterations = model->lp_solution->bar_iters;
  EXPECT_EQ(ZKsetModelLogfunc(model, nullptr, nullptr), 0);
  return out;
}

bool presolved(const Solved &s) {
  return s.log.find("tpre") != std::string::npos;
}

struct QuadraticPresolveRoute : ModelFixture {
  zktest::TempFolder dir;
};

TEST_F(QuadraticPresolveRoute, AWrittenQuadraticProgramIsPresolvedWithItsStatisticsInTheLog) {
  const struct {
    int level;
    bool logged;
  } cases[] = {{0, false}, {kPresolveLevel, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.level);
    fresh();
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_QUADCHK, 1), 0);
    ASSERT_EQ(written_quadratic_program().load(model), 0);
    ASSERT_GT(model->qc_nz, 0);
    const Solved s = solve(model, kMethodFree, c.level);
    EXPECT_EQ(presolved(s), c.logged) << s.log;
    EXPECT_EQ(s.status, kSolStatusOptimal);
    EXPECT_NEAR(s.objective, -1.125, 1e-6);
    // The reduced model's barrier iterations are the model's.
    EXPECT_GT(s.barrier_iterations, 0);
    const double expected[] = {0.25, 0.75, 1.0};
    for (int j = 0; j < 3; ++j) EXPECT_NEAR(s.x[j], expected[j], 1e-5) << j;
  }
}

// The public quadratic program with its objective after the linear part's ENDATA, as it comes.
std::string share2qp_text() {
  const std::string text = mpstest::fixture_text("samples/share2qp.mps");
  return text.substr(0, text.find("ENDATA")) + text.substr(text.find("QUADOBJ"));
}

void expect_same_optimum(const Solved &plain, const Solved &reduced) {
  EXPECT_EQ(reduced.status, plain.status);
  const double scale = std::max(1.0, std::fabs(plain.objective));
  EXPECT_NEAR(reduced.objective, plain.objective, 1e-6 * scale);
}

TEST_F(QuadraticPresolveRoute, ThePublicQuadraticProgramHasTheSameOptimumWithAndWithoutPresolve) {
  const std::string path = dir.write("share2qp.mps", share2qp_text());
  for (int method : {kMethodFree, kMethodBarrier, kMethodNonlinear}) {
    SCOPED_TRACE(method);
    Solved runs[2];
    for (int on = 0; on < 2; ++on) {
      fresh();
      ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
      runs[on] = solve(model, method, on ? kPresolveLevel : 0);
    }
    EXPECT_TRUE(presolved(runs[1])) << runs[1].log;
    // The local solver reports its optimum of the convex program as a local one.
    EXPECT_EQ(runs[0].status,
              method == kMethodNonlinear ? kSolStatusLocalOptimum : kSolStatusOptimal);
    EXPECT_NEAR(runs[0].objective, -4.00923576e+02, 1e-6 * 4.0e+02);
    expect_same_optimum(runs[0], runs[1]);
  }
}

// A random convex program: min 1/2 x'(B'B + I/10)x + c'x over random rows, with a fixed column,
// a singleton row and a doubleton equation for the presolve to remove.
struct RandomQp {
  DenseLp lp;
  std::vector<int> rows, cols1, cols2;
  std::vector<double> values;
};

RandomQp random_qp(std::mt19937 &rng) {
  constexpr int n = 7, m = 5;
  std::uniform_real_distribution<double> u(-1.0, 1.0);
  RandomQp q;
  DenseLp &lp = q.lp;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  for (int i = 0; i < 3; ++i)
    for (int j = 0; j < n; ++j) lp.a[i][j] = std::round(4 * u(rng)) / 2;
  lp.a[3][4] = 1;  // singleton row: a bound
  lp.a[4][5] = 1;  // doubleton equation x5 - 2 x6 = 0.5
  lp.a[4][6] = -2;
  lp.types = "LGLLE";
  lp.rhs = {2, -3, 1.5, 0.75, 0.5};
  for (int j = 0; j < n; ++j) lp.costs.push_back(std::round(6 * u(rng)));
  lp.lower.assign(n, -5);
  lp.upper.assign(n, 5);
  lp.lower[3] = lp.upper[3] = 1.5;  // fixed column
  double b[n][n];
  for (auto &row : b)
    for (double &v : row) v = u(rng);
  for (int i = 0; i < n; ++i)
    for (int j = 0; j <= i; ++j) {
      double h = i == j ? 0.1 : 0.0;
      for (int k = 0; k < n; ++k) h += b[k][i] * b[k][j];
      q.rows.push_back(-1);
      q.cols1.push_back(i);
      q.cols2.push_back(j);
      q.values.push_back(h);
    }
  return q;
}

TEST_F(QuadraticPresolveRoute, RandomConvexProgramsHaveTheSameOptimumWithAndWithoutPresolve) {
  std::mt19937 rng(20261230);
  for (int trial = 0; trial < 12; ++trial) {
    const RandomQp q = random_qp(rng);
    for (int method : {kMethodFree, kMethodNonlinear}) {
      SCOPED_TRACE(testing::Message() << "trial " << trial << " method " << method);
      Solved runs[2];
      for (int on = 0; on < 2; ++on) {
        fresh();
        load_dense_lp(model, q.lp);
        ASSERT_EQ(ZKloadQCData(model, static_cast<int>(q.values.size()), q.rows.data(),
                               q.cols1.data(), q.cols2.data(), q.values.data()),
                  0);
        runs[on] = solve(model, method, on ? kPresolveLevel : 0);
      }
      EXPECT_TRUE(presolved(runs[1]));
      expect_same_optimum(runs[0], runs[1]);
      if (runs[0].status != kSolStatusOptimal && runs[0].status != kSolStatusLocalOptimum) continue;
      for (int j = 0; j < 7; ++j) EXPECT_NEAR(runs[1].x[j], runs[0].x[j], 1e-4) << j;
    }
  }
}

}  // namespace

namespace {

// min -x^2 + x z / 2 + y^2 - 2 y with z fixed at 1, x in [-1, 2]: two local minima, x = -1
// (objective -2.5) and x = 2 (objective -4), both with y = 1, on either side of the maximum at x =
// 1/4; the local solver reaches the one on the side of its start.
void load_two_valley_qp(SolverModel *model) {
  load_dense_lp(model, DenseLp{{{1, 1, 0}}, "L", {10}, {0, -2, 0}, {-1, 0, 1}, {2, 3, 1}});
  const int rows[] = {-1, -1, -1}, cols1[] = {0, 0, 1}, cols2[] = {0, 2, 1};
  const double values[] = {-2, 0.5, 2};
  ASSERT_EQ(ZKloadQCData(model, 3, rows, cols1, cols2, values), 0);
}

// The presolve removes z; the start point follows x into the reduced model, so the local solver
// ends in the start's valley with the presolve on as with it off, also when a new start point is
// given to a model after a presolved solve.
TEST_F(QuadraticPresolveRoute, TheStartPointIsMappedIntoTheReducedModel) {
  const struct {
    double start_x;
    double x, objective;
  } valleys[] = {{-0.5, -1, -2.5}, {1.0, 2, -4}};
  for (int level : {0, kPresolveLevel}) {
    fresh();
    load_two_valley_qp(model);
    for (const auto &v : valleys) {
      SCOPED_TRACE(testing::Message() << "level " << level << " start " << v.start_x);
      double start[] = {v.start_x, 0.5, 1};
      ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
      const Solved s = solve(model, kMethodNonlinear, level);
      EXPECT_EQ(presolved(s), level > 0);
      EXPECT_NEAR(s.x[0], v.x, 1e-5);
      EXPECT_NEAR(s.objective, v.objective, 1e-6);
    }
  }
}

}  // namespace
