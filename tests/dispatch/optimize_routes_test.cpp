// The routes of ZKoptimize: the route each model class, method and parameter setting takes and
// what it answers (refusals leave the stored solution alone), the presolved route's
// reoptimization, the numerical fall-back, concurrent solves on netlib LPs, the cut rows lent
// around a solve, and the closing reports under the multistart solver.
#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <fstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/param_blocks.h"
#include "dispatch/optimize_routes.h"
#include "model/callback_dispatch.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "simplex/simplex_params.h"
#include "tests/support/public_lps.h"
#include "tests/support/tiny_lp.h"

namespace {

// ---- Model classes -------------------------------------------------------------------------

enum class Kind { kLp, kNoRows, kQp, kConic, kNlp };

// Evaluation routine of max_lp's rows, which the nonlinear kind declares nonlinear: the rows
// computed from their coefficients, so that the local solver finds the LP's optimum.
int max_lp_rows(SolverModel *, void *, int base, int row, int mode, const double *x, int,
                const int *vars, int count, double *value, double *gradient, int *) {
  // The row number is shifted by base and by one, so the objective, which arrives as base - 1,
  // reads entry 0. With base 0, row -1 gives {3, 2}, row 0 gives {1, 1} and row 1 gives {1, 3}.
  static const double kCoef[3][2] = {{3, 2}, {1, 1}, {1, 3}};  // objective, rows 0 and 1
  const double *a = kCoef[row - base + 1];
  // mode is a bit mask: bit 1 asks for the value and bit 2 for the gradient, so mode 3 fills both
  // in one call and the output not asked for is left untouched.
  if (mode & 1) *value = a[0] * x[0] + a[1] * x[1];
  // gradient is indexed by the variable number as passed in, base included, while the coefficients
  // are indexed from 0; hence vars[k] on the left and vars[k] - base on the right. Entries of
  // variables outside vars are not written.
  if (mode & 2)
    for (int k = 0; k < count; ++k) gradient[vars[k]] = a[vars[k] - base];
  return 0;
}

// max_lp (optimum 11) with the class's extra part.
int load_kind(SolverModel *model, Kind kind) {
  if (kind == Kind::kNoRows) {
    // min x - y with 0 <= x <= 5, 0 <= y <= 2: the bound rule gives -2.
    TinyLp lp{1, 0.0, {1, -1}, {}, "", {0, 0, 0}, {}, {}, {0, 0}, {5, 2}};
    return load_tiny_lp(model, lp);
  }
  // The kinds from here on extend max_lp, so it has to be loaded before the quadratic, cone or
  // nonlinear part is attached; a failed load is returned at once and nothing is attached.
  int rc = load_tiny_lp(model, max_lp());
  if (rc != 0) return rc;
  if (kind == Kind::kQp) {
    // Row -1 addresses the objective. The single entry is column 0 with itself, value -1, which
    // adds -1/2 a^2 to the maximized 3a + 2b.
    const int rows[] = {-1}, cols[] = {0};
    const double values[] = {-1.0};
    return ZKloadQCData(model, 1, rows, cols, cols, values);
  }
  if (kind == Kind::kConic) {
    // The order of the members matters: column 1 comes first and is the cone's head, so the cone
    // is b >= |a|. The other order, a >= |b|, already holds at the LP's optimum (3, 1) and would
    // leave the answer at 11, so the tests could not tell whether the cone was respected.
    const int begins[] = {0, 2}, members[] = {1, 0};
    return ZKloadConeData(model, 1, "Q", begins, members);
  }
  if (kind == Kind::kNlp) {
    // The nonlinear entries are given by column: column 0 has one, in row 0, and column 1 has
    // none, which is why begins stays at 1. The objective gets no nonlinear entries.
    const int begins[] = {0, 1, 1}, counts[] = {1, 0}, rows[] = {0};
    rc = ZKloadNLPData(model, begins, counts, nullptr, rows, 0, nullptr, nullptr);
    // The callback is registered only after the nonlinear structure has loaded, so the first
    // failure is the code the caller sees.
    return rc != 0 ? rc : ZKsetFDECallback(model, max_lp_rows, nullptr);
  }
  return 0;
}

// Records the progress locations of a solve, and the cut pool the model shows meanwhile.
struct Progress {
  std::vector<int> locations;
  bool saw_pool = false;
  bool saw_unscaled = false;  // a call while the scaling was off
  int stop_at_call = 0;       // 0: never stop
  int calls = 0;
};

// Reads the model's state from inside the solve, because the pool pointer and the scaling are put
// back before ZKoptimize returns and could not be observed afterwards. A nonzero return asks the
// solve to stop. calls is incremented before the comparison, so it is at least 1 and the default
// stop_at_call of 0 never matches.
int record_progress(SolverModel *model, int location, void *data) {
  auto *p = static_cast<Progress *>(data);
  p->locations.push_back(location);
  p->saw_pool = p->saw_pool || model->cut_pool != nullptr;
  p->saw_unscaled = p->saw_unscaled || model->simplex_params->lp_scale == 0;
  return ++p->calls == p->stop_at_call ? 1 : 0;
}

// The closing location: the one reported just before the end-of-solve report.
int closing_location(const Progress &p) {
  // Walks back from the last report to index 1, so that p.locations[k - 1] always exists. Gives -1
  // when there is no end report or when it has nothing before it; with fewer than two reports the
  // loop body never runs.
  for (size_t k = p.locations.size(); k-- > 1;)
    if (p.locations[k] == kLocSolveEnd) return p.locations[k - 1];
  return -1;
}

int log_into(void *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

struct Param {
  int id;
  int value;
};

// One row of the route table: the model to load, the method and parameters to solve it with, and
// what must come out. The route is checked twice, as chosen before the solve and as recorded in
// the solution; rc is what ZKoptimize returns.
struct RouteCase {
  const char *name;
  Kind kind;
  int method;
  std::vector<Param> params;
  OptimizeRoute route;
  int rc;
  int location;  // closing location of a solve that ran; -1 for a refusal
};

constexpr int kRefused = -1;
// Turns the LP presolve off, so that a simplex or barrier request is seen on its own route and not
// on kPresolvedLp.
const std::vector<Param> kPlain = {{ZK_IPARAM_LP_PRELEVEL, 0}};

// The concurrent row has location -2, which is neither kRefused nor a real location: the solve is
// expected to succeed, but its closing location is not compared, since it depends on which copy
// wins the race. Parameter sets without an LP_PRELEVEL entry run with that level at its default.
std::vector<RouteCase> route_cases() {
  using R = OptimizeRoute;
  const std::vector<Param> presolve = {{ZK_IPARAM_LP_PRELEVEL, 126}};
  const std::vector<Param> dual = {{ZK_IPARAM_PROB_TO_SOLVE, 2}};
  const std::vector<Param> decomposed = {{ZK_IPARAM_LP_PRELEVEL, 0},
                                         {ZK_IPARAM_DECOMPOSITION_TYPE, 2}};
  const std::vector<Param> linked = {{ZK_IPARAM_LP_PRELEVEL, 0}, {ZK_IPARAM_DECOMPOSITION_TYPE, 3}};
  const std::vector<Param> undecomposed = {{ZK_IPARAM_LP_PRELEVEL, 0},
                                           {ZK_IPARAM_DECOMPOSITION_TYPE, 1}};
  const std::vector<Param> concurrent = {{ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, 1}};
  const std::vector<Param> as_lp = {{ZK_IPARAM_NLP_SOLVE_AS_LP, 1}, {ZK_IPARAM_LP_PRELEVEL, 0}};
  const std::vector<Param> unknown_nlp = {{ZK_IPARAM_NLP_SOLVER, 5}};
  const std::vector<Param> multistart = {{ZK_IPARAM_NLP_SOLVER, 9},
                                         {ZK_IPARAM_NLP_MAXLOCALSEARCH, 5}};
  const std::vector<Param> one_search = {{ZK_IPARAM_NLP_SOLVER, 9},
                                         {ZK_IPARAM_NLP_MAXLOCALSEARCH, 1}};
  const std::vector<Param> no_search = {{ZK_IPARAM_NLP_SOLVER, 9},
                                        {ZK_IPARAM_NLP_MAXLOCALSEARCH, 0}};
  const std::vector<Param> old_local = {{ZK_IPARAM_NLP_LOCAL_VER, 2}};
  return {
      {"LP free", Kind::kLp, 0, kPlain, R::kDualSimplex, 0, kLocDualSimplex},
      {"LP primal", Kind::kLp, 1, kPlain, R::kPrimalSimplex, 0, kLocPrimalSimplex},
      {"LP dual", Kind::kLp, 2, kPlain, R::kDualSimplex, 0, kLocDualSimplex},
      {"LP barrier", Kind::kLp, 3, kPlain, R::kBarrier, 0, kLocBarrier},
      {"LP nonlinear method", Kind::kLp, 4, kPlain, R::kDualSimplex, 0, kLocDualSimplex},
      {"LP presolved free", Kind::kLp, 0, presolve, R::kPresolvedLp, 0, kLocDualSimplex},
      {"LP presolved primal", Kind::kLp, 1, presolve, R::kPresolvedLp, 0, kLocPrimalSimplex},
      {"LP presolved barrier", Kind::kLp, 3, presolve, R::kPresolvedLp, 0, kLocBarrier},
      {"LP explicit dual", Kind::kLp, 2, dual, R::kExplicitDual, 0, kLocDualSimplex},
      {"LP decomposition", Kind::kLp, 1, decomposed, R::kDecomposition, 0, kLocPrimalSimplex},
      {"LP linked blocks", Kind::kLp, 2, linked, R::kDecomposition, 0, kLocDualSimplex},
      {"LP plain decomposition type", Kind::kLp, 1, undecomposed, R::kPrimalSimplex, 0,
       kLocPrimalSimplex},
      {"LP concurrent", Kind::kLp, 3, concurrent, R::kConcurrent, 0, -2},
      {"no rows", Kind::kNoRows, 3, kPlain, R::kBoundRule, 0, kLocPrimalSimplex},
      {"QP nonlinear", Kind::kQp, 4, kPlain, R::kNonlinear, 0, kLocLocalNlp},
      {"QP nonlinear, unknown solver", Kind::kQp, 4, unknown_nlp, R::kNonlinear,
       ZKERR_UNKNOWN_SOLVER, kRefused},
      {"NLP free", Kind::kNlp, 0, kPlain, R::kNonlinear, 0, kLocLocalNlp},
      {"NLP barrier", Kind::kNlp, 3, kPlain, R::kNonlinear, 0, kLocLocalNlp},
      {"NLP nonlinear", Kind::kNlp, 4, kPlain, R::kNonlinear, 0, kLocLocalNlp},
      {"NLP multistart", Kind::kNlp, 4, multistart, R::kNonlinear, 0, kLocMultistart},
      {"NLP one local search", Kind::kNlp, 4, one_search, R::kNonlinear, 0, kLocLocalNlp},
      {"NLP no local search", Kind::kNlp, 4, no_search, R::kNonlinear, ZKERR_UNKNOWN_SOLVER,
       kRefused},
      {"NLP older local solver", Kind::kNlp, 4, old_local, R::kNonlinear, ZKERR_UNKNOWN_SOLVER,
       kRefused},
      {"NLP unknown solver", Kind::kNlp, 0, unknown_nlp, R::kNonlinear, ZKERR_UNKNOWN_SOLVER,
       kRefused},
      {"NLP as LP, primal", Kind::kNlp, 1, as_lp, R::kPrimalSimplex, 0, kLocPrimalSimplex},
      {"NLP as LP, barrier", Kind::kNlp, 3, as_lp, R::kBarrier, 0, kLocBarrier},
      {"QP as LP", Kind::kQp, 0, as_lp, R::kDualSimplex, 0, kLocDualSimplex},
  };
}

struct RoutesTest : ModelFixture {
  // The ASSERT macro needs a function returning void. When it fails it leaves set, not the calling
  // test, which goes on with the failure recorded.
  void set(const std::vector<Param> &params) {
    for (const Param &p : params) ASSERT_EQ(ZKsetModelIntParameter(model, p.id, p.value), 0);
  }
};

TEST_F(RoutesTest, EachModelClassAndMethodTakesItsRoute) {
  for (const RouteCase &c : route_cases()) {
    SCOPED_TRACE(c.name);
    // Each case needs a new model: a solution stored by the previous case would break the check
    // that a refusal leaves lp_solution null, and parameters set earlier would carry over.
    fresh();
    ASSERT_EQ(load_kind(model, c.kind), 0);
    set(c.params);
    // Choosing the route does not solve anything, so it can be asked for before the solve and also
    // for cases that ZKoptimize goes on to refuse.
    EXPECT_EQ(optimize_choose_route(model, solve_request_of(model, c.method)), c.route);
    Progress progress;
    ASSERT_EQ(ZKsetCallback(model, record_progress, &progress), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, c.method, &status), c.rc);
    const LpSolution *sol = model->lp_solution;
    if (c.location == kRefused) {
      // Refused before anything was touched: no solution, no progress, no claimed status.
      EXPECT_EQ(sol, nullptr);
      EXPECT_TRUE(progress.locations.empty());
      EXPECT_EQ(status, kSolStatusUnknown);
      continue;
    }
    ASSERT_NE(sol, nullptr);
    EXPECT_EQ(sol->route, static_cast<int32_t>(c.route));
    // The local nonlinear solver claims a local optimum only.
    const bool local = c.route == OptimizeRoute::kNonlinear;
    EXPECT_TRUE(status == kSolStatusBasicOptimal || status == kSolStatusOptimal ||
                (local && status == kSolStatusLocalOptimum))
        << status;
    // The QP's term -1/2 a^2 moves its optimum to a = 7/3, b = 14/9 (row r1 binding).
    const bool quadratic = c.kind == Kind::kQp && c.route == OptimizeRoute::kNonlinear;
    // Without rows the best point is x = 0, y = 2, which gives -2. The QP point gives 7 + 28/9 -
    // 49/18 = 133/18, but only on the nonlinear route: solved as an LP the quadratic term plays no
    // part and the answer is max_lp's 11. The nonlinear kind also gives 11, as its callback
    // computes the same rows.
    const double expected = c.kind == Kind::kNoRows ? -2.0 : quadratic ? 133.0 / 18.0 : 11.0;
    EXPECT_NEAR(sol->pobj, expected, 1e-6);
    if (c.location >= 0) {
      EXPECT_EQ(closing_location(progress), c.location);
    }
  }
}

TEST(RouteLocation, TheClosingLocationFollowsTheMethodThatAnswered) {
  using R = OptimizeRoute;
  // method is the method asked for, and word is the method word of the run that answered, or -1
  // when nothing was produced. The two count differently: the primal, dual and barrier are methods
  // 1, 2 and 3 but words 2, 3 and 4. So {kPresolvedLp, 2, 2} means that the dual was asked for and
  // the primal answered, and the primal's location is expected.
  struct Case {
    R route;
    int method;
    int32_t word;
    int location;
  };
  const Case cases[] = {
      {R::kPresolvedLp, 2, 2, kLocPrimalSimplex},
      {R::kConcurrent, 3, 3, kLocDualSimplex},
      {R::kConcurrent, 1, 4, kLocBarrier},
      {R::kNonlinear, 4, 5, kLocLocalNlp},
      {R::kNonlinear, 4, kMethodWordMultistart, kLocMultistart},
      // Nothing produced: by the route and the method asked for.
      {R::kNonlinear, 0, -1, kLocLocalNlp},
      {R::kBoundRule, 3, -1, kLocPrimalSimplex},
      {R::kBarrier, 3, -1, kLocBarrier},
      {R::kPresolvedLp, 1, -1, kLocPrimalSimplex},
      {R::kDualSimplex, 0, -1, kLocDualSimplex},
  };
  for (const Case &c : cases)
    EXPECT_EQ(optimize_route_location(c.route, c.method, c.word), c.location)
        << static_cast<int>(c.route) << " " << c.method << " " << c.word;
}

// The presolve's reduced model holds no cones, so a cone model is solved whole whatever the
// presolve levels say: the same optimum (max_lp under b >= |a|: a = b = 7/4, 35/4) and point
// with both presolves on as with both off.
TEST_F(RoutesTest, AConeModelIsSolvedWholeUnderThePresolve) {
  const std::vector<Param> off = {{ZK_IPARAM_LP_PRELEVEL, 0}, {ZK_IPARAM_NLP_PRELEVEL, 0}};
  const std::vector<Param> on = {{ZK_IPARAM_LP_PRELEVEL, 126}, {ZK_IPARAM_NLP_PRELEVEL, 126}};
  for (const std::vector<Param> &params : {off, on}) {
    fresh();
    ASSERT_EQ(load_kind(model, Kind::kConic), 0);
    set(params);
    // Method 0 leaves the choice free, and the cone alone must lead to the barrier. Under the
    // second parameter set this also shows that the presolve level does not turn the route into
    // kPresolvedLp.
    EXPECT_EQ(optimize_choose_route(model, solve_request_of(model, 0)), OptimizeRoute::kBarrier);
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    EXPECT_TRUE(status == kSolStatusBasicOptimal || status == kSolStatusOptimal) << status;
    double x[2] = {0, 0}, objective = 0;
    ASSERT_EQ(ZKgetPrimalSolution(model, x), 0);
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
    EXPECT_NEAR(objective, 35.0 / 4.0, 1e-6);
    EXPECT_NEAR(x[0], 7.0 / 4.0, 1e-6);
    EXPECT_NEAR(x[1], 7.0 / 4.0, 1e-6);
  }
}

TEST_F(RoutesTest, ARefusedRouteKeepsTheStoredSolution) {
  ASSERT_EQ(load_kind(model, Kind::kNlp), 0);
  set({{ZK_IPARAM_NLP_SOLVE_AS_LP, 1}});
  // Stores a solution by solving the nonlinear model as an LP with the dual simplex. The
  // parameters set next send the same model to the nonlinear route with an unknown solver, which
  // is refused.
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  set({{ZK_IPARAM_NLP_SOLVE_AS_LP, 0}, {ZK_IPARAM_NLP_SOLVER, 5}});
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 4, &status), ZKERR_UNKNOWN_SOLVER);
  // After a refusal the status handed back is that of the stored solution, not kSolStatusUnknown
  // as on a model that was never solved.
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_NEAR(model->lp_solution->pobj, 11.0, 1e-9);
  EXPECT_EQ(model->lp_solution->model_status, kSolStatusBasicOptimal);
}

// ---- The presolved route -------------------------------------------------------------------

// A presolve for tests: the reduced model is a copy of the model, reported with `outcome`, and
// the postsolve hands its solution back, with column 0 moved by `shift` and the basis flag as
// asked.
struct FakePresolve {
  // The state is static because the presolver is a table of plain functions with no data argument.
  // It therefore outlives a case and a test: a test sets the members it depends on before each
  // solve, and the fixture's TearDown puts back only the outcome.
  static inline double shift = 0.0;
  static inline int postsolve_result = 0;
  static inline int releases = 0;
  static inline int solved_rows = -1;
  static inline bool engine_at_postsolve = false;  // the reduced model still held its engine
  static inline LpPresolveOutcome outcome = LpPresolveOutcome::kReduced;

  // The parameter outcome hides the static member of the same name, so the member has to be
  // written FakePresolve::outcome. No stack is needed, as the postsolve of a plain copy maps each
  // row and column to itself.
  static int presolve(SolverModel *model, SolverModel **reduced, PresolveStack **stack,
                      LpPresolveOutcome *outcome) {
    int error = 0;
    *reduced = ZKcopyModel(model, &error);
    *stack = nullptr;
    *outcome = FakePresolve::outcome;
    return error;
  }
  static int postsolve(SolverModel *model, SolverModel *reduced, PresolveStack *, int,
                       int *mapped) {
    const LpSolution *r = reduced->lp_solution;
    LpSolution *sol = model->lp_solution;
    solved_rows = reduced->num_rows;
    engine_at_postsolve = reduced->simplex_work != nullptr;
    for (int j = 0; j < model->num_cols; ++j) {
      // Only x is moved; slacks, duals and objective stay those of the unmoved point. With a shift
      // of 0.5, max_lp's x = (3, 1) becomes (3.5, 1), and the row x + y <= 4 is exceeded by 0.5.
      sol->x[j] = r->x[j] + (j == 0 ? shift : 0.0);
      sol->dj[j] = r->dj[j];
      sol->col_basis[j] = r->col_basis[j];
    }
    for (int i = 0; i < model->num_rows; ++i) {
      sol->y[i] = r->y[i];
      sol->slacks[i] = r->slacks[i];
      sol->row_basis[i] = r->row_basis[i];
    }
    sol->model_status = sol->primal_status = sol->dual_status = r->model_status;
    sol->basis_status = r->basis_status;
    sol->pobj = r->pobj;
    *mapped = 1;
    // The solution is filled in and mapped is set even when an error is returned, so in the
    // failing case the return code alone has to make the caller solve the model again.
    return postsolve_result;
  }
  // The counter lets the tests check that the copy is released exactly once and, during a solve,
  // whether it has been released yet.
  static void release(SolverModel **reduced, PresolveStack **stack) {
    ++releases;
    ZKdeleteModel(reduced);
    *stack = nullptr;
  }
};

constexpr LpPresolver kFakePresolver = {FakePresolve::presolve, FakePresolve::postsolve,
                                        FakePresolve::release};

struct PresolveCase {
  const char *name;
  double shift;
  int postsolve_result;
  int iusol;
  bool primal_excess;
  bool reoptimized;
};

struct PresolvedRouteTest : ModelFixture {
  // The presolver is installed for the whole process, not for one model, so it has to be taken out
  // here or later tests would solve through the fake one.
  void TearDown() override {
    optimize_set_lp_presolver(nullptr);
    FakePresolve::outcome = LpPresolveOutcome::kReduced;
    ModelFixture::TearDown();
  }
};

// Progress calls of the simplex, and how many of them came while the presolve's copy was held.
struct EngineCalls {
  int calls = 0;
  int with_copy_held = 0;
};

int count_engine_calls(SolverModel *, int location, void *data) {
  auto *seen = static_cast<EngineCalls *>(data);
  if (location != kLocPrimalSimplex && location != kLocDualSimplex) return 0;
  ++seen->calls;
  // releases is set to 0 before each solve, so while it is still 0 the copy has not been given
  // back. This holds only if the test resets the counter for each case.
  if (FakePresolve::releases == 0) ++seen->with_copy_held;
  return 0;
}

TEST_F(PresolvedRouteTest, AModelSolvedAsItStandsHasThePresolvesCopyReleasedFirst) {
  const std::pair<const char *, LpPresolveOutcome> cases[] = {
      {"nothing removed", LpPresolveOutcome::kNothingRemoved},
      {"infeasible", LpPresolveOutcome::kInfeasible},
      {"unbounded", LpPresolveOutcome::kUnbounded},
  };
  for (const auto &[name, outcome] : cases) {
    SCOPED_TRACE(name);
    fresh();
    // The fake outcome may contradict the model: max_lp has the optimum 11, yet two cases call it
    // infeasible or unbounded. Expecting a basic optimal status shows that such a claim is not
    // passed on as the answer but settled by solving the model itself.
    FakePresolve::outcome = outcome;
    FakePresolve::releases = 0;
    optimize_set_lp_presolver(&kFakePresolver);
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    EngineCalls seen;
    ASSERT_EQ(ZKsetCallback(model, count_engine_calls, &seen), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_NEAR(model->lp_solution->pobj, 11.0, 1e-9);
    // Without this the next check would also pass on a solve that made no simplex progress call at
    // all.
    EXPECT_GT(seen.calls, 0);
    EXPECT_EQ(seen.with_copy_held, 0);
    EXPECT_EQ(FakePresolve::releases, 1);
  }
}

TEST_F(PresolvedRouteTest, TheOriginalIsSolvedAgainWhenThePostsolvedSolutionFallsShort) {
  // The last two columns say which log lines must appear. Reoptimization is expected for three
  // separate reasons: iusol set to 1, a broken row after the postsolve, and an error from the
  // postsolve. The first row has none of them and must not be solved again.
  const PresolveCase cases[] = {
      {"exact postsolve", 0.0, 0, 0, false, false},
      {"exact postsolve, a solution of the original wanted", 0.0, 0, 1, false, true},
      {"postsolve leaves a row broken", 0.5, 0, 0, true, true},
      {"postsolve fails", 0.0, ZKERR_INTERNAL_ERROR, 0, false, true},
  };
  for (const PresolveCase &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    FakePresolve::shift = c.shift;
    FakePresolve::postsolve_result = c.postsolve_result;
    FakePresolve::releases = 0;
    optimize_set_lp_presolver(&kFakePresolver);
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IUSOL, c.iusol), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 1), 0);
    std::string log;
    ASSERT_EQ(ZKsetModelLogfunc(model, log_into, &log), 0);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    const LpSolution *sol = model->lp_solution;
    EXPECT_EQ(sol->route, static_cast<int32_t>(OptimizeRoute::kPresolvedLp));
    // Holds in the shifted case too: the postsolve left x[0] at 3.5, and solving the original
    // again brings it back to 3.
    EXPECT_NEAR(sol->pobj, 11.0, 1e-9);
    EXPECT_NEAR(sol->x[0], 3.0, 1e-9);
    // The fake reduced model is a full copy, so its row count is max_lp's own 2.
    EXPECT_EQ(sol->presolved_rows, 2);
    EXPECT_GT(sol->sim_iters, 0);  // the reduced solve's iterations count
    EXPECT_EQ(FakePresolve::releases, 1);
    // The reduced model's simplex engine must be gone before the postsolve starts, while its
    // solution must still be there to be mapped back.
    EXPECT_FALSE(FakePresolve::engine_at_postsolve);
    EXPECT_EQ(
        log.find("\nPostsolve leads to primal infeasibility (5.00000000e-01)") != std::string::npos,
        c.primal_excess)
        << log;
    EXPECT_EQ(log.find("\nPerforming postsolve reoptimization ...") != std::string::npos,
              c.reoptimized)
        << log;
  }
}

TEST_F(PresolvedRouteTest, AModelThePresolveLeavesWholeIsSolvedAsItStands) {
  // No pass reduces this LP (the mixed one loses a row to the elimination pass).
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  // With the fake presolver this setting forces a reoptimization. Here no reduced solution is
  // mapped back, so even with it set the log must not mention one.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_IUSOL, 1), 0);
  std::string log;
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 1), 0);
  ASSERT_EQ(ZKsetModelLogfunc(model, log_into, &log), 0);
  EXPECT_EQ(ZKoptimize(model, 1, nullptr), 0);
  EXPECT_NEAR(model->lp_solution->pobj, 11.0, 1e-9);
  EXPECT_EQ(log.find("reoptimization"), std::string::npos);
}

// ---- Numerical fall-back --------------------------------------------------------------------

struct FallbackCase {
  const char *name;
  int method;
  int failures;  // runs that report numerical trouble
  int rc;
  int32_t method_word;  // of the run that answered
  OptimizeRoute route;  // of the run that answered
};

TEST_F(RoutesTest, NumericalTroubleIsRetriedByAnotherMethodThenScaling) {
  // failures counts attempts, the first included. Asked for the dual, the attempts run in this
  // order: dual, primal, dual without scaling, primal under the smallest feasibility tolerance.
  // Two failures are thus answered by the third attempt, and four use up the whole sequence. The
  // route recorded is that of the last attempt, also when it fails.
  const FallbackCase cases[] = {
      {"dual fails once: primal answers", 2, 1, 0, 2, OptimizeRoute::kPrimalSimplex},
      {"primal fails once: dual answers", 1, 1, 0, 3, OptimizeRoute::kDualSimplex},
      {"barrier fails once: primal answers", 3, 1, 0, 2, OptimizeRoute::kPrimalSimplex},
      {"twice: the dual again, scaling switched", 2, 2, 0, 3, OptimizeRoute::kDualSimplex},
      {"three times: the primal under the smallest feasibility tolerance", 2, 3, 0, 2,
       OptimizeRoute::kPrimalSimplex},
      {"every attempt fails", 2, 4, ZKERR_NUMERIC_INSTABILITY, -1, OptimizeRoute::kPrimalSimplex},
  };
  for (const FallbackCase &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    set(kPlain);
    Progress progress;
    ASSERT_EQ(ZKsetCallback(model, record_progress, &progress), 0);
    // The unscaled attempt can be noticed only through a progress call made while it runs, so the
    // calls must not be held back by the callback interval. With three or four failures that
    // attempt is itself one of the injected failures, and no unscaled call is expected.
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
    const double feastol = model->lp_params->solver_feastol;
    optimize_inject_numerical_trouble(c.failures);
    int status = -1;
    EXPECT_EQ(ZKoptimize(model, c.method, &status), c.rc);
    // Clears whatever is left of the injected count, which belongs to no model and would otherwise
    // reach the next solve.
    optimize_inject_numerical_trouble(0);
    // Only the retry after two failures runs without scaling.
    EXPECT_EQ(progress.saw_unscaled, c.failures == 2);
    const LpSolution *sol = model->lp_solution;
    EXPECT_EQ(model->simplex_params->lp_scale, 1);         // the scaling is put back
    EXPECT_EQ(model->lp_params->solver_feastol, feastol);  // and the tolerance
    // Numerical trouble is reported through the return code and the status; this field stays 0
    // even when every attempt fails, unlike after a user interrupt.
    EXPECT_EQ(model->last_solve_error, 0);
    EXPECT_EQ(sol->route, static_cast<int32_t>(c.route));
    if (c.rc != 0) {
      EXPECT_EQ(status, kSolStatusNumericalError);
      continue;
    }
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_EQ(sol->method, c.method_word);
    EXPECT_NEAR(sol->pobj, 11.0, 1e-9);
  }
}

TEST_F(RoutesTest, TheBoundRuleIsNotRetried) {
  ASSERT_EQ(load_kind(model, Kind::kNoRows), 0);
  // One failure is enough: on the simplex and barrier routes a second attempt would absorb it and
  // return 0, so an error here means that no second attempt was made.
  optimize_inject_numerical_trouble(1);
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 0, &status), ZKERR_NUMERIC_INSTABILITY);
  optimize_inject_numerical_trouble(0);
  EXPECT_EQ(status, kSolStatusNumericalError);
}

// ---- Concurrent solves ------------------------------------------------------------------------

int running_threads() {
  // Reads the Linux process status. The label "Threads:" is 8 characters long, so substr(8) leaves
  // the number, and stoi skips the blank before it. Gives -1 where the file or the line is absent.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("Threads:", 0) == 0) return std::stoi(line.substr(8));
  return -1;
}

// The thread count once it has come down to `expected`, or as it stands after five seconds. A
// joined thread has finished, but the kernel drops it from the process's count a moment later,
// and under load that moment reaches past the join.
int threads_settled_to(int expected) {
  // Waits only while the count is too high. A count at or below the expected one is returned at
  // once, and the caller's equality check then decides, with the actual number in its failure
  // message.
  int count = running_threads();
  for (int waited_ms = 0; count > expected && waited_ms < 5000; ++waited_ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
    count = running_threads();
  }
  return count;
}

struct ConcurrentTest : PublicLpFixture {};

struct ConcurrentNetlib : ConcurrentTest, ::testing::WithParamInterface<NetlibLp> {};

TEST_P(ConcurrentNetlib, ReachesTheSingleMethodOptimumAndLeavesNoThread) {
  const NetlibLp &lp = GetParam();
  // A first barrier solve lets the libraries start whatever pool threads they keep.
  read(kNetlib[0].file);
  ASSERT_EQ(ZKoptimize(model, 3, nullptr), 0);
  const int threads_before = running_threads();
  read(lp.file);
  // The dual simplex alone gives the reference value. The model is read again afterwards, because
  // the concurrent copies would otherwise start from the basis this solve leaves and have almost
  // nothing to do.
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  const double single = model->lp_solution->pobj;
  read(lp.file);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, 1), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
  const LpSolution *sol = model->lp_solution;
  EXPECT_TRUE(status == kSolStatusBasicOptimal || status == kSolStatusOptimal) << status;
  // The added 1 makes the tolerance relative for large objectives and about 1e-6 absolute for
  // those near zero.
  EXPECT_NEAR(sol->pobj, single, 1e-6 * (1 + std::fabs(single)));
  EXPECT_NEAR(sol->pobj, lp.optimum, 1e-6 * (1 + std::fabs(lp.optimum)));
  EXPECT_EQ(sol->route, static_cast<int32_t>(OptimizeRoute::kConcurrent));
  // Words 2 to 4 are the primal, the dual and the barrier; which of them wins may differ from run
  // to run.
  EXPECT_TRUE(sol->method >= 2 && sol->method <= 4) << sol->method;
  EXPECT_EQ(threads_settled_to(threads_before), threads_before);
}

INSTANTIATE_TEST_SUITE_P(Netlib, ConcurrentNetlib,
                         ::testing::Values(kNetlib[0], kNetlib[1], kNetlib[2], kNetlib[4]),
                         zktest::ParamName());

TEST_F(ConcurrentTest, TheSimplexCopiesStartFromTheModelsBasis) {
  read(kNetlib[1].file);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  // The model is deliberately not read again here, so the optimal basis of the first solve is
  // still on it when the copies are made.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, 1), 0);
  ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
  const LpSolution *sol = model->lp_solution;
  EXPECT_NEAR(sol->pobj, kNetlib[1].optimum, 1e-6 * std::fabs(kNetlib[1].optimum));
  // The barrier copy may still win the race, but a simplex winner had nothing left to do.
  if (sol->method != 4) {
    EXPECT_EQ(sol->sim_iters, 0);
  }
}

TEST_F(ConcurrentTest, AnInfeasibleLpIsFoundInfeasible) {
  read(kInfeasible[0]);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, 2), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  // Both statuses are accepted because the copy that answers first may have shown only that there
  // is no optimum, without telling which of the two reasons applies.
  EXPECT_TRUE(status == kSolStatusInfeasible || status == kSolStatusInfeasibleOrUnbounded)
      << status;
}

TEST_F(ConcurrentTest, TheUsersCallbackStopsEveryCopy) {
  // A first barrier solve lets the libraries start whatever pool threads they keep: whether the
  // stopped barrier copy got as far as starting them is a race.
  read(kNetlib[0].file);
  ASSERT_EQ(ZKoptimize(model, 3, nullptr), 0);
  const int threads_before = running_threads();
  read(kNetlib[1].file);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_CONCURRENT_OPTMODE, 1), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  Progress progress;
  // Only the first call returns 1 and later calls return 0, so a single request has to end all the
  // copies. The thread count below shows that none of them is left running.
  progress.stop_at_call = 1;
  ASSERT_EQ(ZKsetCallback(model, record_progress, &progress), 0);
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 0, &status), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(model->last_solve_error, ZKERR_USER_INTERRUPT);
  EXPECT_EQ(threads_settled_to(threads_before), threads_before);
  // An interrupted solve still makes its end report, with at least one progress report before it;
  // closing_location would give -1 otherwise.
  EXPECT_EQ(closing_location(progress) >= 0, true);
}

// ---- Cut rows and closing -------------------------------------------------------------------

TEST_F(RoutesTest, TheCutPoolIsHiddenWhileCutRowsAreLent) {
  for (int flag : {0, 1}) {
    SCOPED_TRACE(flag);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    // The pointer is kept so that the test can check that the very same pool is back after the
    // solve, not merely some pool.
    CutPool *pool = model->cut_pool;
    ASSERT_NE(pool, nullptr);
    model->cut_rows_flag = flag;
    Progress progress;
    ASSERT_EQ(ZKsetCallback(model, record_progress, &progress), 0);
    ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
    // With the flag set the next check expects saw_pool to be false, which would also be true had
    // the callback never been called.
    EXPECT_FALSE(progress.locations.empty());
    EXPECT_EQ(progress.saw_pool, flag == 0);
    EXPECT_EQ(model->cut_pool, pool);
    EXPECT_EQ(model->cuts_appended, 0);
  }
}

TEST_F(RoutesTest, UnderTheMultistartSolverNoEndReportAndNoClosingLines) {
  for (int multistart : {0, 1}) {
    SCOPED_TRACE(multistart);
    fresh();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
    // Printing has to be on, or the log would be empty in both cases and the comparison at the end
    // would show nothing.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 1), 0);
    // The plain route is watched here: the presolve reports at its own location and solves a
    // reduced model.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
    std::string log;
    ASSERT_EQ(ZKsetModelLogfunc(model, log_into, &log), 0);
    Progress progress;
    ASSERT_EQ(ZKsetCallback(model, record_progress, &progress), 0);
    // A nonzero value marks the solve as one made under the multistart solver. It is set directly
    // on the model, so that an ordinary LP solve can be watched without running that solver, and
    // is put back to 0 afterwards.
    model->global_work = multistart;
    ASSERT_EQ(ZKoptimize(model, 2, nullptr), 0);
    model->global_work = 0;
    // The end report must be the last one, not merely present. The test for an empty list comes
    // first because back() on an empty vector is undefined.
    const bool end_report =
        !progress.locations.empty() && progress.locations.back() == kLocSolveEnd;
    EXPECT_EQ(end_report, multistart == 0);
    EXPECT_EQ(log.empty(), multistart == 1) << log;
  }
}

}  // namespace
