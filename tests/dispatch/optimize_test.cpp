// ZKoptimize on small LPs worked out on paper: the values, duals, slacks, reduced costs and
// statuses by the primal and the dual simplex, the stored model left unchanged, warm restarts,
// infeasible and unbounded models, the bound rule and the refusals.
#include <gtest/gtest.h>

#include <cmath>
#include <thread>
#include <vector>

#include "model/solution_records.h"
#include "simplex/simplex_settings.h"
#include "simplex/simplex_work.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_access.h"
#include "tests/support/tiny_lp.h"

namespace {

// Checks ZKoptimize by comparing what it writes into the model's solution record with answers held
// as literal numbers or computed by an earlier solve. Most tests load a small model into the
// fixture, solve it by a method number, and read the status, the record and sometimes the simplex
// work record. The hand-solved answers pass through one shared check of values, duals and basis.
// The restart tests depend on call order: a first solve or a hand-filled work record supplies the
// basis, and the iteration count of the next solve shows whether it was used. Other tests cover
// degenerate shapes, an unbounded ray, concurrent solves, refused calls and badly scaled models.
struct Expected {
  double objective;
  std::vector<double> x, y, slacks, dj;
  std::vector<int> col_basis, row_basis;  // nonbasic codes; a basic entry is given as 0
};

// Nonbasic codes are -1 at the lower bound and -2 at the upper. Here x0 sits at its upper bound 3
// with reduced cost 1, and row 0 is tight with dual 2. The zeros mark x1 and the slack of row 1 as
// basic, two basic entries for two rows.
Expected max_lp_answer() {
  return {11.0, {3, 1}, {2, 0}, {0, 1}, {1, 0}, {-2, 0}, {-1, 0}};
}
// The slacks -3 and -2 are negative because a slack is the right side minus the row's activity,
// and these >= rows are exceeded. One basic column and two basic slacks make up the three basis
// entries. The reduced cost is 1 at the lower bound (x1) and -1 at the upper (x2).
Expected mixed_lp_answer() {
  return {16.0, {5, 0, 5}, {2, 0, 0}, {0, -3, -2}, {0, 1, -1}, {0, -1, -2}, {-1, 0, 0}};
}

// The length comes from the expected vector, so an empty one compares nothing and never reads
// through the pointer, as for the models without columns.
void expect_near_all(const double *got, const std::vector<double> &want, const char *what) {
  for (size_t k = 0; k < want.size(); ++k) EXPECT_NEAR(got[k], want[k], 1e-9) << what << k;
}

// A basic entry holds its position in the basis, which may differ with the pivots taken, so any
// value from 0 up is accepted. A nonbasic entry must match its negative code exactly, since the
// code says which bound the variable rests on.
void expect_basis(const int32_t *got, const std::vector<int> &want, const char *what) {
  for (size_t k = 0; k < want.size(); ++k) {
    if (want[k] >= 0)
      EXPECT_GE(got[k], 0) << what << k;
    else
      EXPECT_EQ(got[k], want[k]) << what << k;
  }
}

// The status pointer may be null; many tests pass nullptr and look only at the solution record.
struct OptimizeTest : ModelFixture {
  int solve(int method, int *status) { return ZKoptimize(model, method, status); }

  // The primal and dual objectives are held to the same number, so a right vertex with wrong duals
  // still fails. The ASSERT on the record leaves only this helper when it fails; the calling test
  // carries on.
  void expect_answer(const Expected &e) {
    const LpSolution *sol = model->lp_solution;
    ASSERT_NE(sol, nullptr);
    EXPECT_NEAR(sol->pobj, e.objective, 1e-9);
    EXPECT_NEAR(sol->dobj, e.objective, 1e-9);
    expect_near_all(sol->x, e.x, "x");
    expect_near_all(sol->y, e.y, "y");
    expect_near_all(sol->slacks, e.slacks, "slack");
    expect_near_all(sol->dj, e.dj, "dj");
    expect_basis(sol->col_basis, e.col_basis, "column status ");
    expect_basis(sol->row_basis, e.row_basis, "row status ");
    EXPECT_LE(sol->pinfeas, 1e-9);
    EXPECT_LE(sol->dinfeas, 1e-9);
    EXPECT_EQ(sol->model_status, kSolStatusBasicOptimal);
    EXPECT_EQ(sol->primal_status, kSolStatusBasicOptimal);
    EXPECT_EQ(sol->basis_status, kSolStatusBasicOptimal);
  }
};

struct PaperCase {
  const char *name;
  TinyLp (*lp)();
  Expected (*answer)();
};

const PaperCase kPaperCases[] = {
    {"maximise with a column at its upper bound", max_lp, max_lp_answer},
    {"equality and >= rows with a constant", mixed_lp, mixed_lp_answer},
};

TEST_F(OptimizeTest, PaperLpsSolveByEveryMethodAndLeaveTheModelAsItWas) {
  for (const PaperCase &c : kPaperCases) {
    // Each method runs on a newly loaded model, so none can begin from the basis another one
    // found.
    for (int method : {0, 1, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      fresh();
      TinyLp lp = c.lp();
      ASSERT_EQ(load_tiny_lp(model, lp), 0);
      int status = -1;
      EXPECT_EQ(solve(method, &status), 0);
      EXPECT_EQ(status, kSolStatusBasicOptimal);
      expect_answer(c.answer());
      // The recorded number is one above the method asked for: 1 gives 2 and 2 gives 3. Method 0
      // leaves the choice to the solver and must also record 3, the dual simplex.
      EXPECT_EQ(model->lp_solution->method, method == 1 ? 2 : 3);
      EXPECT_EQ(model->last_solve_error, 0);
      // These comparisons are exact on purpose: a solve that scaled, negated or shifted the stored
      // data and then undid it with a rounding error would fail here.
      for (int j = 0; j < lp.n(); ++j) {
        EXPECT_EQ(model->lower[j], lp.lower[j]);
        EXPECT_EQ(model->upper[j], lp.upper[j]);
        EXPECT_EQ(model->obj_coef[j], lp.cost[j]);
      }
      for (int i = 0; i < lp.m(); ++i) EXPECT_EQ(model->rhs[i], lp.rhs[i]);
      for (size_t k = 0; k < lp.values.size(); ++k) EXPECT_EQ(model->a_values[k], lp.values[k]);
    }
  }
}

TEST_F(OptimizeTest, ASecondSolveOfAnUnchangedModelTakesNoIterations) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  // Without presolve, which would settle this small model before any iteration.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(solve(2, nullptr), 0);
  // Without this, the zero counts below could come from a model that needs no iterations from any
  // start.
  EXPECT_GT(model->lp_solution->sim_iters, 0);
  // An optimal basis is both primal and dual feasible, so either simplex can stop at once on the
  // basis left by the other.
  for (int method : {2, 1, 0}) {
    ASSERT_EQ(solve(method, nullptr), 0);
    EXPECT_EQ(model->lp_solution->sim_iters, 0) << method;
    expect_answer(mixed_lp_answer());
  }
}

TEST_F(OptimizeTest, ABasisLoadedIntoTheWorkRecordIsTheStart) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  // The work record has to exist before a basis can be written into it.
  ASSERT_EQ(simplex_build_work(model, simplex_read_settings(model)), 0);
  SimplexWork *w = model->simplex_work;
  // The optimal basis: x at its upper bound, y basic, r0's slack at lower, r1's slack basic.
  w->heading = {kWorkAtUpper, 0, kWorkAtLower, 1};
  w->basic[0] = 1;
  w->basic[1] = 3;
  w->supplied_basis = 1;
  ASSERT_EQ(solve(2, nullptr), 0);
  EXPECT_EQ(model->lp_solution->sim_iters, 0);
  expect_answer(max_lp_answer());
}

TEST_F(OptimizeTest, TheBasisOfTheSolutionRecordIsTheStartWhenTheWorkWasReleased) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  ASSERT_EQ(solve(1, nullptr), 0);
  // This drops the work record but must leave the solution record, whose column and row statuses
  // are then the only basis left to start from.
  ZKfreeSolverMemory(model);
  ASSERT_EQ(model->simplex_work, nullptr);
  ASSERT_EQ(solve(2, nullptr), 0);
  EXPECT_EQ(model->lp_solution->sim_iters, 0);
  expect_answer(mixed_lp_answer());
}

TEST_F(OptimizeTest, RestartIgnoresTheStoredBasis) {
  ASSERT_EQ(load_tiny_lp(model, mixed_lp()), 0);
  ASSERT_EQ(solve(2, nullptr), 0);
  // Set only after the first solve, so that an optimal basis is there to be ignored. Starting from
  // it would take no iterations, so a count above zero shows that it was not used.
  model->lp_params->solver_restart = 1;
  ASSERT_EQ(solve(2, nullptr), 0);
  EXPECT_GT(model->lp_solution->sim_iters, 0);
  expect_answer(mixed_lp_answer());
}

// Infeasible and unbounded are results, not errors: the call returns 0, the stored error stays 0,
// and the outcome is told by the status alone.
TEST_F(OptimizeTest, InfeasibleAndUnboundedModelsGiveTheirStatuses) {
  struct Case {
    TinyLp (*lp)();
    int method;
    int status;
  };
  const Case cases[] = {{infeasible_lp, 1, kSolStatusInfeasible},
                        {infeasible_lp, 2, kSolStatusInfeasible},
                        {unbounded_lp, 1, kSolStatusUnbounded},
                        {unbounded_lp, 2, kSolStatusUnbounded}};
  for (const Case &c : cases) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, c.lp()), 0);
    int status = -1;
    EXPECT_EQ(solve(c.method, &status), 0);
    EXPECT_EQ(status, c.status) << c.method;
    EXPECT_EQ(model->lp_solution->primal_status, c.status);
    EXPECT_EQ(model->last_solve_error, 0);
  }
}

TEST_F(OptimizeTest, AnUnboundedPrimalRunLeavesAConsistentRay) {
  ASSERT_EQ(load_tiny_lp(model, unbounded_lp()), 0);
  ASSERT_EQ(solve(1, nullptr), 0);
  const SimplexWork *w = model->simplex_work;
  ASSERT_NE(w, nullptr);
  ASSERT_GE(w->ray_entering, 0);
  ASSERT_LT(w->ray_entering, w->num_vars);
  EXPECT_LT(w->status[w->ray_entering], 0);  // the entering variable is nonbasic
  // The direction over all variables: 1 for the entering one, the ray's values for the basic
  // ones. It keeps every row (a x + sigma * s = b) and improves the objective.
  std::vector<double> d(w->num_vars, 0.0);
  d[w->ray_entering] = 1.0;
  // The ray is stored sparsely by basis position, so basic[] turns each position into a variable
  // index. The range checks come first because a bad position would index outside the array.
  for (int k = 0; k < w->ray_count; ++k) {
    int p = w->ray_pos[k];
    ASSERT_GE(p, 0);
    ASSERT_LT(p, w->num_rows);
    d[w->basic[p]] = w->ray_value[k];
  }
  std::vector<double> row(w->num_rows, 0.0);
  for (int j = 0; j < w->num_cols; ++j) {
    // The work record may hold a column with its sign turned, while the matrix entries passed to
    // the callback are the model's. Without turning d back, the row sums would not cancel.
    const double dj = w->negated[j] ? -d[j] : d[j];  // the model's orientation
    simplex_for_column(w, model, j, [&](int32_t i, double a) { row[i] += a * dj; });
  }
  for (int i = 0; i < w->num_rows; ++i) row[i] += simplex_sigma(w, i) * d[w->num_cols + i];
  for (double r : row) EXPECT_NEAR(r, 0.0, 1e-9);
  double improvement = 0.0;
  // This sum uses d unturned, with the work record's own costs. Those are minimised, so an
  // improving direction has a negative sum.
  for (int j = 0; j < w->num_cols; ++j) improvement += simplex_cost(w, j) * d[j];
  EXPECT_LT(improvement, 0.0);
  // Moving along it keeps the variables within their bounds (all lower bounds here are 0).
  for (int v = 0; v < w->num_vars; ++v) {
    double lower, upper;
    simplex_var_bounds(w, v, &lower, &upper);
    // Such a variable can grow without limit, so only a negative component could take it out of
    // its range.
    if (upper >= w->infinity && lower == 0) {
      EXPECT_GE(d[v], -1e-12) << v;
    }
  }
}

TEST_F(OptimizeTest, ModelsWithoutRowsOrColumnsFollowTheBoundRule) {
  struct Case {
    const char *name;
    TinyLp lp;
    int status;
    double objective;
    std::vector<double> x;
  };
  // Minimising, a positive cost takes the lower bound and a negative one the upper. A zero cost
  // takes the lower bound if it is finite, otherwise 0. The first case gives x = -1, 4, 0, 3 and 2
  // - 1 - 4 = -3. With no columns each row's activity is 0, so "L" with 1 holds and "L" with -1
  // fails.
  const Case cases[] = {
      {"costs pick the bounds",
       {1, 2.0, {1, -1, 0, 0}, {}, "", {0, 0, 0, 0, 0}, {}, {}, {-1, 0, -kInf, 3}, {2, 4, kInf, 7}},
       kSolStatusBasicOptimal,
       2.0 - 1 - 4,
       {-1, 4, 0, 3}},
      {"maximising flips the choice",
       {-1, 0.0, {1, -1}, {}, "", {0, 0, 0}, {}, {}, {-1, 0}, {2, 4}},
       kSolStatusBasicOptimal,
       2.0,
       {2, 0}},
      {"an infinite preferred bound is unbounded",
       {1, 0.0, {-1}, {}, "", {0, 0}, {}, {}, {0}, {kInf}},
       kSolStatusUnbounded,
       0.0,
       {0}},
      {"crossed bounds are infeasible",
       {1, 0.0, {1}, {}, "", {0, 0}, {}, {}, {2}, {1}},
       kSolStatusInfeasible,
       2.0,
       {2}},
      {"rows without columns hold at zero",
       {1, 5.0, {}, {1, -1, 0, 9}, "LGEN", {0}, {}, {}, {}, {}},
       kSolStatusBasicOptimal,
       5.0,
       {}},
      {"a row that zero violates",
       {1, 0.0, {}, {-1}, "L", {0}, {}, {}, {}, {}},
       kSolStatusInfeasible,
       0.0,
       {}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, c.lp), 0);
    int status = -1;
    EXPECT_EQ(solve(2, &status), 0);
    EXPECT_EQ(status, c.status);
    EXPECT_NEAR(model->lp_solution->pobj, c.objective, 1e-12);
    expect_near_all(model->lp_solution->x, c.x, "x");
    EXPECT_EQ(model->lp_solution->sim_iters, 0);
  }
}

TEST_F(OptimizeTest, OddShapesGetTheirStatusByEitherMethod) {
  struct Case {
    const char *name;
    TinyLp lp;
    int status;
    double objective;
  };
  // In the fixed case 2 + 3 = 5 just meets the row and the objective is 2 - 3 = -1. In the bounded
  // free case the two rows keep x0 within -5 and 5, so the cost -1 gives -5.
  const Case cases[] = {
      {"a row without entries",
       {1, 0.0, {1, -1}, {5}, "L", {0, 0, 0}, {}, {}, {0, 0}, {kInf, 4}},
       kSolStatusBasicOptimal,
       -4},
      {"every column fixed",
       {1, 0.0, {1, -1}, {5}, "L", {0, 1, 2}, {0, 0}, {1, 1}, {2, 3}, {2, 3}},
       kSolStatusBasicOptimal,
       -1},
      {"a free column the rows do not bound",
       {1, 0.0, {1, 0}, {5}, "L", {0, 1, 2}, {0, 0}, {1, 1}, {-kInf, 0}, {kInf, kInf}},
       kSolStatusUnbounded,
       0},
      {"a free column the rows bound",
       {1, 0.0, {-1, 0}, {5, -5}, "LG", {0, 2, 2}, {0, 1}, {1, 1}, {-kInf, 0}, {kInf, kInf}},
       kSolStatusBasicOptimal,
       -5},
      {"a free row only",
       {1, 0.0, {1}, {0}, "N", {0, 1}, {0}, {1}, {0}, {kInf}},
       kSolStatusBasicOptimal,
       0},
      {"crossed bounds",
       {1, 0.0, {1}, {5}, "L", {0, 1}, {0}, {1}, {3}, {2}},
       kSolStatusInfeasible,
       0},
  };
  for (const Case &c : cases) {
    for (int method : {1, 2}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      fresh();
      ASSERT_EQ(load_tiny_lp(model, c.lp), 0);
      int status = -1;
      EXPECT_EQ(solve(method, &status), 0);
      EXPECT_EQ(status, c.status);
      // The objective listed for an unbounded or infeasible case is only a filler and is never
      // compared.
      if (status == kSolStatusBasicOptimal) {
        EXPECT_NEAR(model->lp_solution->pobj, c.objective, 1e-9);
      }
    }
  }
}

TEST_F(OptimizeTest, ModelsWithoutEntriesGetTheirStatusByEverySimplexRoute) {
  struct Case {
    const char *name;
    TinyLp lp;
    int status;
  };
  // An empty equation with a nonzero right side has no solution, so the model is infeasible even
  // when another column could improve for ever. Only with 0 = 0 is there a feasible point, and the
  // same column then makes the model unbounded.
  const Case cases[] = {
      {"0 = 1 beside a column whose negative cost nothing stops",
       {1, 0.0, {-1}, {1}, "E", {0, 0}, {}, {}, {0}, {kInf}},
       kSolStatusInfeasible},
      {"0 = 1 beside a column that a row stops",
       {1, 0.0, {-1, 1}, {1, 4}, "EL", {0, 0, 1}, {1}, {1}, {0, 0}, {3, kInf}},
       kSolStatusInfeasible},
      {"0 = 0 beside a column whose negative cost nothing stops",
       {1, 0.0, {-1}, {0}, "E", {0, 0}, {}, {}, {0}, {kInf}},
       kSolStatusUnbounded},
  };
  for (const Case &c : cases) {
    for (int method : {0, 1, 2, 4}) {
      SCOPED_TRACE(std::string(c.name) + ", method " + std::to_string(method));
      fresh();
      ASSERT_EQ(load_tiny_lp(model, c.lp), 0);
      int status = -1;
      EXPECT_EQ(solve(method, &status), 0);
      EXPECT_EQ(status, c.status);
    }
  }
}

TEST_F(OptimizeTest, NonlinearMethodSolvesALinearModelByTheDualSimplexForNow) {
  for (int method : {4}) {
    fresh();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    int status = -1;
    EXPECT_EQ(solve(method, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_EQ(model->lp_solution->method, 2 + 1);
    expect_answer(max_lp_answer());
  }
}

TEST_F(OptimizeTest, ModelsSolvedOnSeveralThreadsAtOnceKeepTheirOwnAnswers) {
  constexpr int kThreads = 4;
  std::vector<SolverModel *> models(kThreads);
  std::vector<double> alone(kThreads);
  for (int t = 0; t < kThreads; ++t) {
    int error = 0;
    models[t] = ZKcreateModel(env, &error);
    // A seed per thread gives each one a different model, so answers mixed up between threads
    // would show.
    ASSERT_EQ(load_tiny_lp(models[t], random_lp(80, 120, 11 + t)), 0);
    ASSERT_EQ(ZKoptimize(models[t], 2, nullptr), 0);
    alone[t] = models[t]->lp_solution->pobj;
    // Both releases are needed: a basis left in the work record or in the solution record would
    // let the threaded solve start at the optimum and do almost no work.
    ZKfreeSolverMemory(models[t]);
    ZKfreeSolutionMemory(models[t]);
  }
  std::vector<int> results(kThreads, -1);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t)
    threads.emplace_back([&, t] { results[t] = ZKoptimize(models[t], t % 2 ? 1 : 2, nullptr); });
  for (std::thread &thread : threads) thread.join();
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(results[t], 0) << t;
    // Only objectives are compared, since two methods may stop at different optimal vertices of
    // equal value. The tolerance grows with the size of the objective.
    EXPECT_NEAR(models[t]->lp_solution->pobj, alone[t], 1e-7 * (1 + std::fabs(alone[t]))) << t;
  }
}

TEST_F(OptimizeTest, RefusalsChangeNothing) {
  EXPECT_EQ(ZKoptimize(nullptr, 0, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(solve(0, nullptr), ZKERR_MODEL_NOT_LOADED);
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  EXPECT_EQ(solve(5, nullptr), ZKERR_UNKNOWN_SOLVER);
  EXPECT_EQ(solve(-1, nullptr), ZKERR_UNKNOWN_SOLVER);
  // With a nonlinear entry declared, method 0 goes by the nonlinear solver setting, so a bad
  // number there must be refused although the method itself is valid.
  set_declared_counts(model, {.nlp_nz = 1});
  // No nonlinear solver has the number 5.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SOLVER, 5), 0);
  EXPECT_EQ(solve(0, nullptr), ZKERR_UNKNOWN_SOLVER);
  set_declared_counts(model, {.nlp_nz = 0});
  // No refused call, before or after loading, may leave a solution record behind.
  EXPECT_EQ(model->lp_solution, nullptr);
}

}  // namespace

namespace {

// An LP whose entries run from 1e-9 to 1e9, with costs from 1e-6 to 1e4: its optimum -0.0020239..
// has x0 = 1000, x3 = 2.39e-8 and x4 = 1. Scaled, its small costs fell under the optimality
// tolerance; unscaled, x0 came to rest 5.7e-8 below its bound 0 with the first row held at its
// side by x0's entry 2.5e7, and -0.0010239 was reported optimal.
DenseLp wide_magnitudes_lp() {
  return DenseLp{{{25280000, -1.96826e-07, -226822000, 6.09849e-07, 2.44015},
                  {9.04757e-07, 6.40804e-08, 0, 0, -0.0652737},
                  {-8.86638e-08, 2.33026e-06, 37430.8, 855619000, -20.4781},
                  {0.000821371, 0, 0, -6.50814e-09, 309373},
                  {0, 0, 8.14031e-07, -6.66429e-08, 0},
                  {1, 1, 1, 1, 1}},
                 "GLLGLL",
                 {1, 0.1, 0, 0, 100, 10000},
                 {-1e-6, 1e4, -1e-6, -1e3, -1e-3},
                 {0, 0, 0, 0, 0},
                 {1000, 10, 1000, 1000, 1}};
}

// The same LP after a presolve: x4's coefficient of the fourth row tightened, the redundant rows
// gone. Its x0 ended at 0 with the reduced cost -1e-6, within the tolerance, over a room of 1000.
DenseLp wide_magnitudes_tightened_lp() {
  DenseLp lp = wide_magnitudes_lp();
  // The new coefficient 6.50814e-6 is 6.50814e-9 times x3's upper bound 1000, so at x4 = 1 the row
  // still holds for the largest x3.
  lp.a = {lp.a[0], lp.a[2], {0.000821371, 0, 0, -6.50814e-09, 6.50814e-6}};
  lp.types = "GLG";
  lp.rhs = {1, 0, 0};
  return lp;
}

// The same with x4 fixed at 1 and the third row an equation: x3's range of 2.39e-8, narrower than
// the feasibility tolerance, moves the equation by 20.5, and x3 was left at 0.
DenseLp wide_magnitudes_equation_lp() {
  // x4 = 1 moves 2.44015 and -20.4781 to the right sides. Its cost of -1e-3 is dropped, which is
  // why this optimum is -0.0010239 and not -0.0020239. The upper bounds of x2 and x3 are the
  // values at which each alone satisfies the equation with x0 = 1000.
  return DenseLp{{{25280000, -1.96826e-07, -226822000, 6.09849e-07},
                  {-8.86638e-08, 2.33026e-06, 37430.8, 855619000}},
                 "GE",
                 {1 - 2.44015, 20.4781},
                 {-1e-6, 1e4, -1e-6, -1e3},
                 {0, 0, 0, 0},
                 {1000, 10, 5.47094602941962231e-4, 2.39337703625094820e-8}};
}

TEST_F(OptimizeTest, LpsOfWideMagnitudesReachTheirOptimumByEveryMethod) {
  struct Case {
    const char *name;
    DenseLp (*lp)();
    double optimum;
  };
  // The first optimum adds up as -1e-6 * 1000 for x0, -1e3 * 2.39e-8 for x3 and -1e-3 * 1 for x4.
  const Case cases[] = {
      {"as written", wide_magnitudes_lp, -0.0020239337703625},
      {"tightened", wide_magnitudes_tightened_lp, -0.0020239337703625},
      {"with an equation", wide_magnitudes_equation_lp, -0.0010239337703625},
  };
  for (const Case &c : cases) {
    for (bool presolve : {false, true}) {
      for (int method : {0, 1, 2}) {
        SCOPED_TRACE(std::string(c.name) + ", presolve " + std::to_string(presolve) + ", method " +
                     std::to_string(method));
        fresh();
        load_dense_lp(model, c.lp());
        if (!presolve) {
          ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
        }
        int status = -1;
        EXPECT_EQ(solve(method, &status), 0);
        EXPECT_EQ(status, kSolStatusBasicOptimal);
        // The tolerance must stay far below 2.39e-5, the share of x3 in the objective, or a solve
        // that leaves x3 at 0 would pass.
        EXPECT_NEAR(model->lp_solution->pobj, c.optimum, 1e-12);
      }
    }
  }
}

}  // namespace
