// The local nonlinear solver's driver and callbacks: what the library is handed (start values,
// options, counts, limits), how its status, messages and progress are taken back, the final
// feasibility check, the attempts, and whole solves through ZKoptimize that end infeasible,
// unbounded, at a limit or on a stop, without a byte on stdout.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/param_blocks.h"
#include "dispatch/local_nlp.h"
#include "dispatch/local_nlp_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/nlp_params.h"
#include "tests/support/nlp_expression.h"
#include "tests/support/nlp_fixture.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiny_lp.h"
#include "zunka.h"

namespace {

// Each text is appended exactly as it arrives, so a test can compare the whole log character by
// character, line breaks included. The string passed as data has to outlive every solve that may
// still write to it.
int collect_log(void *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

class LocalNlpTest : public NlpModelFixture {
 protected:
  // min (x0 - 1)^2 + (x1 - 2)^2 subject to x0 + x1 <= 2, x0^2 + x1^2 <= 4: x = (0.5, 1.5).
  void load_small(std::vector<double> start = {}) {
    // Each row carries its right side inside the expression, so a row of type 'L' means expression
    // <= 0: x0 + x1 - 2 stands for x0 + x1 <= 2.
    CodeModel code;
    const NlpWriter w(&code);
    code.num_vars = 2;
    code.lower = {-10, -10};
    code.upper = {10, 10};
    code.start = std::move(start);
    code.objective((sq(w.x(0) - w.c(1)) + sq(w.x(1) - w.c(2))).words());
    code.constraint('L', (w.x(0) + w.x(1) - w.c(2)).words());
    code.constraint('L', (sq(w.x(0)) + sq(w.x(1)) - w.c(4)).words());
    ASSERT_EQ(code.load(model), 0);
    // The gradient tape replaces the default finite differences, which are too coarse for the 1e-6
    // comparisons made on this model.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
  }
  // The model keeps only the address of the string, so the caller's log must live until its solve
  // has returned.
  void log_into(std::string *log, int level) {
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, log), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, level), 0);
  }
  int solve(int *status) { return ZKoptimize(model, 0, status); }
};

TEST_F(LocalNlpTest, ASmallModelSolvesToItsLocalOptimumWithDuals) {
  load_small();
  int status = 0;
  ASSERT_EQ(solve(&status), 0);
  EXPECT_EQ(status, kSolStatusLocalOptimum);
  const LpSolution *sol = model->lp_solution;
  EXPECT_NEAR(sol->x[0], 0.5, 1e-6);
  EXPECT_NEAR(sol->x[1], 1.5, 1e-6);
  EXPECT_NEAR(sol->pobj, 0.5, 1e-6);
  // With side b in the first row the optimum is (3 - b)^2 / 2, whose derivative at b = 2 is -(3 -
  // 2) = -1. The sign would flip if duals were reported as multipliers of a minimization
  // Lagrangian.
  EXPECT_NEAR(sol->y[0], -1.0, 1e-6);  // objective per unit of the first row's side
  EXPECT_NEAR(sol->y[1], 0.0, 1e-6);
  EXPECT_NEAR(sol->slacks[0], 0.0, 1e-6);
  EXPECT_NEAR(sol->slacks[1], 1.5, 1e-6);
  EXPECT_GT(sol->nlp_iters, 0);
  EXPECT_EQ(model->nlp_active, 0);
}

// x0^2 + x1^2 <= 1 and x0 + x1 >= 3 leave no point.
TEST_F(LocalNlpTest, AnInfeasibleModelIsLocallyInfeasible) {
  // On the unit disk x0 + x1 reaches at most sqrt(2), about 1.41, so the second row misses its 3
  // by a wide margin and no tolerance can blur the outcome.
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 2;
  code.objective(w.x(0).words());
  code.constraint('L', (sq(w.x(0)) + sq(w.x(1)) - w.c(1)).words());
  code.constraint('G', (w.x(0) + w.x(1) - w.c(3)).words());
  ASSERT_EQ(code.load(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
  int status = 0;
  // An infeasible model is a result, not a failure: the call returns 0 and only the status tells.
  EXPECT_EQ(solve(&status), 0);
  EXPECT_EQ(status, kSolStatusLocallyInfeasible);
}

// min -x0 - x1^2 with x0 <= 1 falls without bound along x1.
TEST_F(LocalNlpTest, AnUnboundedModelIsUnbounded) {
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 2;
  code.lower = {-1e30, -1e30};
  code.upper = {1, 1e30};
  // The start has x1 = 1 because the derivative along x1 is -2 x1. At x1 = 0 it vanishes, and
  // first derivatives alone would show no descent along that column.
  code.start = {0, 1};
  code.objective((-w.x(0) - sq(w.x(1))).words());
  // A row of type 'N' restricts nothing, so only the bound x0 <= 1 limits the model and x1 stays
  // free to grow.
  code.constraint('N', w.x(0).words());
  ASSERT_EQ(code.load(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
  int status = 0;
  EXPECT_EQ(solve(&status), 0);
  EXPECT_EQ(status, kSolStatusUnbounded);
}

TEST_F(LocalNlpTest, NothingReachesStdoutAtTheHighestPrintLevel) {
  load_small();
  std::string log;
  log_into(&log, 11);
  int status = 0;
  // The capture encloses the solve alone, and its result is asserted after the capture has ended:
  // a fatal assertion in between would leave the test function with stdout still redirected.
  testing::internal::CaptureStdout();
  const int rc = solve(&status);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(out, "");
  // These two texts prove that the solver did produce output and that it went to the log function.
  // Without them an empty stdout could simply mean that nothing was printed.
  EXPECT_NE(log.find("Iter  Phase   nInf"), std::string::npos);
  EXPECT_NE(log.find("EXIT: Optimal Solution Found."), std::string::npos);
}

TEST_F(LocalNlpTest, TheTimeLimitStopsTheSolveWith2017) {
  // The start (-5, 7) breaks the second row, 25 + 49 = 74 against 4, so the solve has real work
  // left when the limit strikes.
  load_small({-5, 7});
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  int status = 0;
  // Unlike an infeasible or unbounded outcome, a limit comes back as the return code of the solve
  // itself.
  EXPECT_EQ(solve(&status), ZKERR_TIME_LIMIT);
  EXPECT_NE(status, kSolStatusLocalOptimum);
  EXPECT_EQ(model->nlp_active, 0);
}

// Only reports from location 4 are counted, since the && skips the increment for the others. The
// answer is 1 exactly once, at the third such report, and 0 again afterwards, so that single
// answer has to be enough to end the solve.
int stop_at_third(SolverModel *, int location, void *data) {
  int *calls = static_cast<int *>(data);
  return location == 4 && ++*calls == 3 ? 1 : 0;
}

TEST_F(LocalNlpTest, AProgressCallbackStopsTheSolveWith2023) {
  load_small({-5, 7});
  int calls = 0;
  ASSERT_EQ(ZKsetCallback(model, stop_at_third, &calls), 0);
  int status = 0;
  EXPECT_EQ(solve(&status), ZKERR_USER_INTERRUPT);
  // Stopped at iteration 2, the third report; the closing reports follow.
  EXPECT_EQ(model->lp_solution->nlp_iters, 2);
  EXPECT_NE(status, kSolStatusLocalOptimum);
}

TEST_F(LocalNlpTest, TheIterationLimitEndsWith2016OrAFeasiblePoint) {
  load_small({-5, 7});
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_ITRLMT, 1), 0);
  int status = 0;
  const int rc = solve(&status);
  // Which ending occurs depends on the point reached after one iteration. If it is still
  // infeasible, the limit is returned as an error with status kSolStatusDataChanged; if it is
  // feasible, the call succeeds with kSolStatusFeasible. The status mapping test below checks the
  // same two pairs.
  EXPECT_TRUE((rc == ZKERR_ITERATION_LIMIT && status == kSolStatusDataChanged) ||
              (rc == 0 && status == kSolStatusFeasible))
      << rc << " " << status;
  EXPECT_LE(model->lp_solution->nlp_iters, 1);
}

// The Wood function with derivatives by finite differences (the default): the differences
// cannot meet the tolerances, and the iterations stop making progress near the optimum 0. The
// stall limit ends such a run long before the iteration limit.
TEST_F(LocalNlpTest, AStalledRunEndsAtTheStallLimit) {
  // The minimum is 0 at (1, 1, 1, 1), where each term vanishes. The start is far away: 100 * 100 +
  // 16 + 90 * 100 + 16 + 80.8 + 79.2 = 19192. ZK_IPARAM_NLP_AUTODERIV is left unset on purpose of
  // this test, because the tape would remove the inexact derivatives it depends on.
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 4;
  code.lower.assign(4, -10);
  code.upper.assign(4, 10);
  code.start = {-3, -1, -3, -1};
  const NlpExpr one = w.c(1);
  code.objective((w.c(100) * sq(w.x(1) - sq(w.x(0))) + sq(one - w.x(0)) +
                  w.c(90) * sq(w.x(3) - sq(w.x(2))) + sq(one - w.x(2)) +
                  w.c(10.1) * (sq(w.x(1) - one) + sq(w.x(3) - one)) +
                  w.c(19.8) * (w.x(1) - one) * (w.x(3) - one))
                     .words());
  code.constraint('N', w.x(0).words());
  ASSERT_EQ(code.load(model), 0);
  // 30 replaces the default of 100, so the run gives up sooner once progress stops.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_STALL_ITRLMT, 30), 0);
  int status = 0;
  ASSERT_EQ(solve(&status), 0);
  // Either status is acceptable: the differences may or may not happen to meet the optimality
  // tolerance before the stall limit. What must hold in both cases is an objective close to 0.
  EXPECT_TRUE(status == kSolStatusFeasible || status == kSolStatusLocalOptimum) << status;
  EXPECT_LT(model->lp_solution->pobj, 1e-6);
  // Without an iteration limit set, a run may last 3000 iterations, so a count below 1000 shows
  // that something else ended it.
  EXPECT_LT(model->lp_solution->nlp_iters, 1000);
}

// Every evaluation fails: the attempts run out, the fourth starting from the origin, and the
// model's start point stays as it was, for a progress routine during the attempts as well.
int failing_rows(SolverModel *, void *data, int, int, int, const double *x, int, const int *, int,
                 double *, double *, int *failed) {
  // The point is recorded before the failure is reported. The failure travels through the counter
  // while the return value stays 0, and the value and gradient are left unwritten.
  static_cast<std::vector<std::vector<double>> *>(data)->push_back({x[0], x[1]});
  ++*failed;
  return 0;
}

// The caller's start point as each progress report finds it.
struct StartWatch {
  // The start point is read from this model, not from the one handed to the progress routine, so
  // the check concerns what the caller would see.
  SolverModel *caller;
  std::vector<std::vector<double>> seen;
};

int watch_start(SolverModel *, int, void *data) {
  auto *w = static_cast<StartWatch *>(data);
  // The fill of -1 cannot pass for the loaded (1, 2), so a call that leaves the vector untouched
  // makes the comparison fail.
  std::vector<double> start(2, -1.0);
  ZKgetVarStartPoint(w->caller, start.data());
  w->seen.push_back(start);
  return 0;
}

TEST_F(LocalNlpTest, AttemptsEndingInEvaluationErrorsRestartOnceFromTheOrigin) {
  load_small();
  // Neither component is zero, so an evaluation at the origin can be told apart from one at the
  // caller's start.
  double start[2] = {1, 2};
  ASSERT_EQ(ZKloadVarStartPoint(model, start), 0);
  ASSERT_NE(model->start_point, nullptr);
  std::vector<std::vector<double>> points;
  ASSERT_EQ(ZKsetFDECallback(model, failing_rows, &points), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  StartWatch watch{model, {}};
  ASSERT_EQ(ZKsetCallback(model, watch_start, &watch), 0);
  int status = 0;
  // Running out of attempts is reported by the status alone; the return code remains 0.
  EXPECT_EQ(solve(&status), 0);
  EXPECT_EQ(status, kSolStatusNumericalError);
  int at_origin = 0;
  for (const std::vector<double> &p : points) at_origin += p[0] == 0.0 && p[1] == 0.0;
  EXPECT_GT(at_origin, 0);
  ASSERT_FALSE(watch.seen.empty());
  // This covers the attempt from the origin too: the replacement start must not show through in
  // the caller's model, even for a moment between two reports.
  for (const std::vector<double> &s : watch.seen) EXPECT_EQ(s, (std::vector<double>{1, 2}));
  EXPECT_EQ(model->start_point[0], 1.0);
  EXPECT_EQ(model->start_point[1], 2.0);
}

// ---- The callbacks, one by one ---------------------------------------------------------------

class LocalNlpCallbacks : public NlpModelFixture {
 protected:
  // The callbacks are called directly here, without a solve around them, so the solution record
  // they read and write is allocated by hand. The context can be filled only after the base class
  // has set up the model.
  void SetUp() override {
    NlpModelFixture::SetUp();
    ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);  // max 3a + 2b: a + b <= 4, a + 3b <= 7
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    ctx = {model, nullptr};
  }
  LocalNlpContext ctx{};
};

TEST_F(LocalNlpCallbacks, StartValuesBelowTheLowerBoundMoveInside) {
  struct Case {
    double lower, upper, expected;
  };
  // The stored value lies 10 below the lower bound each time: -10, -8 and -13. The three results
  // show a move to the upper bound, to a point strictly between the bounds, and to the lower bound
  // itself.
  const Case cases[] = {{0, 5, 5}, {2, 50, 3}, {-3, 4, -3}};
  for (const Case &c : cases) {
    model->lower[0] = c.lower;
    model->upper[0] = c.upper;
    model->lp_solution->x[0] = c.lower - 10;
    // The bounds arrive already filled with the library's infinities. The callback overwrites the
    // finite ones only, which is why upper[1] must still be 1e20 afterwards.
    double lower[2] = {-1e20, -1e20}, curr[2] = {0, 0}, upper[2] = {1e20, 1e20};
    int vsta[2], type[3], esta[3], colsta[3], rowno[6], nlflag[6];
    double rhs[3], value[6];
    ASSERT_EQ(local_nlp_readmatrix(lower, curr, upper, vsta, type, rhs, esta, colsta, rowno, value,
                                   nlflag, 2, 2, 6, &ctx),
              0);
    EXPECT_EQ(curr[0], c.expected) << c.lower << " " << c.upper;
    EXPECT_EQ(upper[1], 1e20);  // an infinite bound keeps the library's own
  }
}

TEST_F(LocalNlpCallbacks, TheMatrixGoesOverColumnWiseWithTheObjectiveRowFirst) {
  // One entry is declared nonlinear: column 0 in model row 1. The library counts the objective as
  // row 0, so this entry belongs to its row 2.
  const int begins[] = {0, 1, 1}, counts[] = {1, 0}, rows[] = {1};
  ASSERT_EQ(ZKloadNLPData(model, begins, counts, nullptr, rows, 0, nullptr, nullptr), 0);
  int nz = 0, nlnz = 0;
  local_nlp_count_entries(ctx, &nz, &nlnz);
  EXPECT_EQ(nz, 6);  // four matrix entries and two costs
  EXPECT_EQ(nlnz, 1);
  double lower[2] = {-1e20, -1e20}, curr[2], upper[2] = {1e20, 1e20}, rhs[3], value[6];
  int vsta[2], type[3], esta[3], colsta[3], rowno[6], nlflag[6];
  ASSERT_EQ(local_nlp_readmatrix(lower, curr, upper, vsta, type, rhs, esta, colsta, rowno, value,
                                 nlflag, 2, 2, 6, &ctx),
            0);
  // Each column lists its cost first and then its rows. Column 0 fills positions 0 to 2 with 3, 1,
  // 1 and column 1 fills 3 to 5 with 2, 1, 3; colsta closes with the total of 6. The nonlinear
  // entry lands at position 2.
  EXPECT_EQ(std::vector<int>(colsta, colsta + 3), (std::vector<int>{0, 3, 6}));
  EXPECT_EQ(std::vector<int>(rowno, rowno + 6), (std::vector<int>{0, 1, 2, 0, 1, 2}));
  EXPECT_EQ(std::vector<int>(nlflag, nlflag + 6), (std::vector<int>{0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(std::vector<double>(value, value + 6), (std::vector<double>{3, 1, 1, 2, 1, 3}));
  EXPECT_EQ(std::vector<int>(type, type + 3), (std::vector<int>{3, 2, 2}));
  // The objective's constant moves to the right side of row 0, hence the change of sign.
  EXPECT_EQ(rhs[0], -model->obj_const);
}

TEST_F(LocalNlpCallbacks, OptionsGoOverFromTheLastPositionDownThenABlankName) {
  std::vector<std::string> names;
  std::vector<double> values;
  // The counter includes position 0, so there are kLocalNlpOptionCount + 1 named options and one
  // more call for the blank name that ends the list.
  for (int k = 0; k <= kLocalNlpOptionCount + 1; ++k) {
    double rval = -1;
    int ival = -1, lval = -1;
    char name[9];
    ASSERT_EQ(local_nlp_option(&rval, &ival, &lval, name, &ctx), 0);
    names.emplace_back(name);
    // The callback writes the one output that fits the option's type, and the -1 in the others
    // marks them as untouched. This works only while every real option value is nonnegative.
    values.push_back(rval >= 0 ? rval : ival >= 0 ? ival : lval);
  }
  const std::vector<std::string> expected = {
      "LSSCAL  ", "LSPOST  ", "RTREDG  ", "LSESLP  ", "LSANRM  ", "LSTCRS  ", "RTOBJR  ",
      "RTNWMA  ", "RTNWMI  ", "LFILOG  ", "RTMAXJ  ", "RTMAXV  ", "LFSTAL  ", "        "};
  EXPECT_EQ(names, expected);
  EXPECT_EQ(values[2], 1e-7);
  EXPECT_EQ(values[6], 1e-8);
  EXPECT_EQ(values[7], 2e-6);
  EXPECT_EQ(values[8], 1e-6);
  EXPECT_EQ(values[9], 1);
  EXPECT_EQ(values[11], 1e20);
  EXPECT_EQ(values[12], 100);                                              // the stall limit
  // The counter must be back at its initial value, or a second solve with the same parameters
  // would hand over a blank name at once and lose its options.
  EXPECT_EQ(model->nlp_params->nlp_option_counter, kLocalNlpOptionCount);  // ready again
}

TEST_F(LocalNlpCallbacks, TheLimitsHandedOverStaySane) {
  model->nlp_params->nlp_itrlmt = 100;
  model->lp_solution->nlp_base_iters = 30;
  // Iterations spent by earlier attempts count against the limit: 100 - 30 = 70. With 300 already
  // spent the rest would be negative, so it is cut to 0.
  EXPECT_EQ(local_nlp_iteration_limit(model), 70);
  model->lp_solution->nlp_base_iters = 300;
  EXPECT_EQ(local_nlp_iteration_limit(model), 0);
  // No limit, in either spelling: the solve still ends after 3000 iterations.
  for (const double none : {-1.0, 2147483647.0}) {
    // The base count is still 300 here, so the fallback of 3000 leaves 2700.
    model->nlp_params->nlp_itrlmt = none;
    EXPECT_EQ(local_nlp_iteration_limit(model), 2700) << none;
  }

  // The limit reads only the model's size: 20 columns and 10 rows.
  const int32_t cols = model->num_cols, rows = model->num_rows;
  // Only the two size fields change, while the model's arrays keep the length of the two-column
  // load. Nothing that walks those arrays may run until the sizes are restored below.
  model->num_cols = 20;
  model->num_rows = 10;
  EXPECT_EQ(local_nlp_superbasics_limit(model), 500);  // automatic
  model->nlp_params->nlp_maxsup = 7;
  EXPECT_EQ(local_nlp_superbasics_limit(model), 1);  // min(7, (20 - 10) / 10)
  model->nlp_params->nlp_maxsup = 0;
  EXPECT_EQ(local_nlp_superbasics_limit(model), 1);  // never 0
  model->num_cols = cols;
  model->num_rows = rows;
}

TEST_F(LocalNlpCallbacks, SolverStatusesMapToModelStatusesAndErrors) {
  // The solver status comes first in this table, but local_nlp_status takes the model status
  // first. Take care with the order when adding a case.
  struct Case {
    int solsta, modsta, status, error;
  };
  const Case cases[] = {
      {1, 1, kSolStatusOptimal, 0},
      {1, 2, kSolStatusLocalOptimum, 0},
      {1, 3, kSolStatusUnbounded, 0},
      {1, 4, kSolStatusInfeasible, 0},
      {1, 5, kSolStatusLocallyInfeasible, 0},
      {4, 6, kSolStatusUnknown, 0},
      {2, 7, kSolStatusFeasible, 0},
      {8, 7, kSolStatusFeasible, 0},
      {2, 6, kSolStatusDataChanged, ZKERR_ITERATION_LIMIT},
      {8, 6, kSolStatusDataChanged, ZKERR_USER_INTERRUPT},
      {3, 6, kSolStatusDataChanged, ZKERR_OUT_OF_MEMORY},
      {5, 6, kSolStatusNumericalError, 0},
  };
  for (const Case &c : cases) {
    // The error is cleared for each case because the mapping respects one that is already set, as
    // the time limit check after the loop shows; a leftover would spoil the next case.
    model->last_solve_error = 0;
    model->lp_solution->nlp_iters = 3;
    ASSERT_EQ(local_nlp_status(c.modsta, c.solsta, 9, 42.0, &ctx), 0);
    EXPECT_EQ(model->lp_solution->model_status, c.status) << c.solsta << " " << c.modsta;
    EXPECT_EQ(model->last_solve_error, c.error) << c.solsta << " " << c.modsta;
    EXPECT_EQ(model->lp_solution->nlp_iters, 9);
    EXPECT_EQ(model->lp_solution->pobj, 42.0);
  }
  // A stop after the time limit keeps 2017, and a counter marked by it is made positive again.
  model->last_solve_error = ZKERR_TIME_LIMIT;
  // The negative counter is the mark left by the time limit. Its magnitude wins over the 3
  // iterations the library reports, so the result is 4.
  model->lp_solution->nlp_iters = -4;
  ASSERT_EQ(local_nlp_status(6, 8, 3, 0.0, &ctx), 0);
  EXPECT_EQ(model->last_solve_error, ZKERR_TIME_LIMIT);
  EXPECT_EQ(model->lp_solution->nlp_iters, 4);
}

TEST_F(LocalNlpCallbacks, TheIterationLogHasAHeaderEvery25Iterations) {
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  model->nlp_params->nlp_printlevel = 1;
  // The log does not follow the order of this array: the objective rl[1] is printed before the
  // infeasibility sum rl[0], and rl[2] comes last.
  const double rl[3] = {0.5, 12.25, 1e-3};
  for (const int it : {0, 1, 25, 50}) {
    const int intv[3] = {it, 3, 2};
    ASSERT_EQ(local_nlp_progress(intv, rl, nullptr, &ctx), 0);
  }
  // Both the header and the lines begin with a line break instead of ending with one. A header
  // appears where the iteration is a multiple of 25, so iteration 1 follows iteration 0 directly.
  const std::string header =
      "\n  Iter  Phase   nInf         Objective         Pinf(sum)       Dinf(rgmax)";
  const auto line = [](const char *it) {
    return std::string("\n") + it +
           "      3      2    1.22500000e+01    5.00000000e-01    1.00000000e-03";
  };
  EXPECT_EQ(log, header + line("     0") + line("     1") + header + line("    25") + header +
                     line("    50"));
}

TEST_F(LocalNlpCallbacks, IdentificationLinesAreLoggedOnlyAtTheHighestLevels) {
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  // The library passes its messages in slots of 256 characters without a terminator to rely on;
  // llen gives the length of each. The second message therefore starts at offset 256.
  std::vector<char> lines(2 * 256, '\0');
  const std::string banner = "This is Ipopt version 3.11.9", plain = "Number of Iterations: 9";
  banner.copy(lines.data(), banner.size());
  plain.copy(lines.data() + 256, plain.size());
  const int llen[2] = {static_cast<int>(banner.size()), static_cast<int>(plain.size())};
  for (const int level : {1, 5, 11}) {
    // The log function appends, so the text of the previous level has to go first.
    log.clear();
    model->nlp_params->nlp_printlevel = level;
    ASSERT_EQ(local_nlp_message(0, 2, 2, llen, lines.data(), &ctx), 0);
    const std::string expected = level == 1   ? ""
                                 : level == 5 ? "\n" + plain
                                              : "\n" + banner + "\n" + plain;
    EXPECT_EQ(log, expected) << level;
  }
}

// max 3a + 2b with a + b <= 4: the point (3, 1 + d) violates the row by d.
TEST_F(LocalNlpCallbacks, TheFeasibilityCheckTrustsOnlyWhatItRecomputes) {
  struct Case {
    int check;
    double reported, excess;
    int status;
  };
  // Mode 1 lets a recomputed violation of 5e-6 pass but not 2e-5, and lowers the status to
  // feasible when only the reported value is too large. Mode 2 already rejects 2e-6 and ignores
  // the reported value. Mode 0 leaves the status alone even at a violation of 1, and the
  // unsupported mode 7 ends as unknown even at a feasible point.
  const Case cases[] = {
      {1, 0.0, 5e-6, kSolStatusLocalOptimum}, {1, 2e-6, 1e-7, kSolStatusFeasible},
      {1, 0.0, 2e-5, kSolStatusUnknown},      {0, 0.0, 1.0, kSolStatusLocalOptimum},
      {2, 0.0, 2e-6, kSolStatusUnknown},      {2, 2e-6, 1e-7, kSolStatusLocalOptimum},
      {7, 0.0, 0.0, kSolStatusUnknown},
  };
  for (const Case &c : cases) {
    model->nlp_params->nlp_feaschk = c.check;
    LpSolution *sol = model->lp_solution;
    sol->x[0] = 3;
    sol->x[1] = 1 + c.excess;
    sol->pinfeas = c.reported;
    // The check overwrites the status, so each case starts again from a local optimum.
    sol->model_status = kSolStatusLocalOptimum;
    local_nlp_check_feasibility(model);
    EXPECT_EQ(sol->model_status, c.status) << c.check << " " << c.reported << " " << c.excess;
  }
}

TEST_F(LocalNlpCallbacks, RowsWithoutEvaluationRoutineCountAsErrors) {
  int errors = 0;
  double g = 0, jac[2] = {0, 0};
  const int cols[1] = {0};
  // The missing routine is reported through the error counter, and the return value stays 0.
  EXPECT_EQ(local_nlp_fdeval(model->lp_solution->x, &g, jac, 1, cols, 3, 0, &errors, 1, 2, 1, &ctx),
            0);
  EXPECT_EQ(errors, 1);
}

// ---- The parameter of the local solver's version ---------------------------------------------

TEST_F(LocalNlpTest, TheVersionParameterKeepsItsPublicNameInParameterFiles) {
  zktest::TempFolder folder;
  // The file uses the public name while the value is read back by number. The last check ties both
  // constants to the same number, so either spelling reaches the same parameter.
  const std::string file = folder.write("zunka.par", "ZK_IPARAM_NLP_CONOPT_VER = 2\n");
  ASSERT_EQ(ZKreadModelParameter(model, file.c_str()), 0);
  int version = 0;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_CONOPT_VER, &version), 0);
  EXPECT_EQ(version, 2);
  EXPECT_EQ(ZK_IPARAM_NLP_LOCAL_VER, ZK_IPARAM_NLP_CONOPT_VER);
}

}  // namespace

// ---- Duals against the simplex -----------------------------------------------------------------

// Evaluation routine that computes every row of the model from its own coefficients, so that an
// LP declared nonlinear stays the same LP.
int rows_from_coefficients(SolverModel *model, void *, int base, int row, int mode, const double *x,
                           int, const int *vars, int count, double *value, double *gradient,
                           int *) {
  // The objective is asked for as row base - 1, which gives i = -1 here.
  const int i = row - base;
  const auto coef = [&](int j) {
    if (i < 0) return model->obj_coef[j];
    for (int k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      if (model->a_rows[k] == i) return model->a_values[k];
    // A column without an entry in this row contributes 0, so the sum below can run over all
    // columns.
    return 0.0;
  };
  if (mode & 1) {
    *value = 0;
    for (int j = 0; j < model->num_cols; ++j) *value += coef(j) * x[j];
  }
  if (mode & 2)
    for (int k = 0; k < count; ++k) gradient[vars[k]] = coef(vars[k] - base);
  return 0;
}

// The simplex solution serves as the reference: the same LP is solved again by the nonlinear
// method, and the duals and reduced costs must agree in sign as well as size for a maximization
// and a minimization.
TEST_F(LocalNlpCallbacks, DualsAndReducedCostsMatchTheSimplexInBothSenses) {
  for (const TinyLp &lp : {max_lp(), mixed_lp()}) {
    SCOPED_TRACE(lp.sense);
    int error = 0;
    SolverModel *model = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
    const int m = model->num_rows, n = model->num_cols;
    // Duals and reduced costs are copied, because the second solve writes its own results to the
    // model's solution.
    const std::vector<double> y(model->lp_solution->y, model->lp_solution->y + m);
    const std::vector<double> dj(model->lp_solution->dj, model->lp_solution->dj + n);
    const double objective = model->lp_solution->pobj;
    // Row 0's entry in column 0 declared nonlinear.
    const int begins[] = {0, 1, 1, 1}, counts[] = {1, 0, 0}, rows[] = {0};
    ASSERT_EQ(ZKloadNLPData(model, begins, counts, nullptr, rows, 0, nullptr, nullptr), 0);
    ASSERT_EQ(ZKsetFDECallback(model, rows_from_coefficients, nullptr), 0);
    ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
    // The nonlinear method claims no more than a local optimum, even though the model is still an
    // LP underneath.
    EXPECT_EQ(status, kSolStatusLocalOptimum);
    EXPECT_NEAR(model->lp_solution->pobj, objective, 1e-6);
    for (int i = 0; i < m; ++i) EXPECT_NEAR(model->lp_solution->y[i], y[i], 1e-5) << "row " << i;
    for (int j = 0; j < n; ++j) EXPECT_NEAR(model->lp_solution->dj[j], dj[j], 1e-5) << "col " << j;
  }
}

// ---- Models with quadratic terms ---------------------------------------------------------------

struct QuadraticCase {
  const char *name;
  TinyLp lp;
  // Row -1 means the objective. The values follow the convention of 1/2 x'Qx with each pair of
  // columns given once: 2a^2 is entered as 4 on the diagonal, while 2ab is entered as a single 2.
  std::vector<int> rows, cols1, cols2;
  std::vector<double> values;
  double optimum;
};

std::vector<QuadraticCase> quadratic_cases() {
  // All three models are convex, so a local optimum is also the global one and the expected values
  // are unambiguous. The first is reached at (4/3, 7/9, 4/9), where its row is active: 12/9 + 7/9
  // + 8/9 = 3. The second has a = b = 1/sqrt(2).
  return {
      // min 9 - 8a - 6b - 4c + 2a^2 + 2b^2 + c^2 + 2ab + 2ac, a + b + 2c <= 3, all >= 0: 1/9.
      {"quadratic_objective",
       {1,
        9.0,
        {-8, -6, -4},
        {3},
        "L",
        {0, 1, 2, 3},
        {0, 0, 0},
        {1, 1, 2},
        {0, 0, 0},
        {kInf, kInf, kInf}},
       {-1, -1, -1, -1, -1},
       {0, 1, 2, 0, 0},
       {0, 1, 2, 1, 2},
       {4, 4, 2, 2, 2},
       1.0 / 9.0},
      // min -a - b with a^2 + b^2 <= 1 (a row without linear entries): -sqrt(2).
      {"quadratic_row",
       {1, 0.0, {-1, -1}, {1}, "L", {0, 0, 0}, {}, {}, {-kInf, -kInf}, {kInf, kInf}},
       {0, 0},
       {0, 1},
       {0, 1},
       {2, 2},
       -std::sqrt(2.0)},
      // max a + b with a^2 + b^2 + a + b <= 2 (linear entries beside the block): a = b = 1/2 (-1 +
      // sqrt 5), objective -1 + sqrt 5.
      {"quadratic_row_with_linear_part",
       {-1, 0.0, {1, 1}, {2}, "L", {0, 1, 2}, {0, 0}, {1, 1}, {-kInf, -kInf}, {kInf, kInf}},
       {0, 0},
       {0, 1},
       {0, 1},
       {2, 2},
       -1.0 + std::sqrt(5.0)},
  };
}

TEST_F(LocalNlpTest, QuadraticModelsSolveThroughTheNonlinearMethod) {
  for (const QuadraticCase &c : quadratic_cases()) {
    SCOPED_TRACE(c.name);
    int error = 0;
    SolverModel *qp = ZKcreateModel(env, &error);
    ASSERT_EQ(error, 0);
    ASSERT_EQ(load_tiny_lp(qp, c.lp), 0);
    // The quadratic terms refer to rows and columns by index, so the linear part has to be loaded
    // before them.
    ASSERT_EQ(ZKloadQCData(qp, static_cast<int>(c.values.size()), c.rows.data(), c.cols1.data(),
                           c.cols2.data(), c.values.data()),
              0);
    int status = 0;
    ASSERT_EQ(ZKoptimize(qp, 4, &status), 0);
    EXPECT_EQ(status, kSolStatusLocalOptimum);
    EXPECT_NEAR(qp->lp_solution->pobj, c.optimum, 1e-6);
    EXPECT_LE(qp->lp_solution->pinfeas, 1e-6);
  }
}
