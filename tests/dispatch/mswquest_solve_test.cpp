// The multistart solver through ZKoptimize: on a function with two minima it finds the lower one
// that a single local solve from the start misses; the search count, the time limit, a stop by
// the progress callback, an infeasible model, fixed variables and a second solve of a solved
// model; nothing reaches stdout.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "dispatch/mswquest.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/nlp_expression.h"
#include "tests/support/nlp_fixture.h"
#include "zunka.h"

namespace {

// Appends each piece of solver output to the std::string passed as data. The pieces are joined
// with nothing between them, so a searched phrase is found even if it arrives over several calls.
int collect_log(void *, const char *text, void *data) {
  static_cast<std::string *>(data)->append(text);
  return 0;
}

// Counts occurrences, overlapping ones included, because the search resumes one character after
// the last hit: "aa" occurs twice in "aaa".
int count_of(const std::string &text, const std::string &part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class MultistartTest : public NlpModelFixture {
 protected:
  // min (x^2 - 1)^2 + 0.3 x on [-2, 2] with x <= 2: a local minimum near 0.96 (about 0.29)
  // and the global one near -1.04 (about -0.31). The start 1 leads to the local one.
  void load_two_wells(double lower = -2, double upper = 2, int sense = 1) {
    // The base fixture supplies the model; each test gets a fresh fixture, so the log starts
    // empty. The defaults leave both wells inside the bounds; equal bounds fix x.
    CodeModel code;
    const NlpWriter w(&code);
    code.sense = sense;
    code.num_vars = 1;
    code.lower = {lower};
    code.upper = {upper};
    code.start = {1};
    const NlpExpr wells = sq(sq(w.x(0)) - w.c(1)) + w.c(0.3) * w.x(0);
    // A maximisation gets the negated function, so its best point stays near -1.04 while the value
    // there turns from about -0.31 to about +0.31.
    code.objective((sense == 1 ? wells : -wells).words());
    // The row reads x - 2 <= 0 and cuts nothing off for the bounds used here, so the wells alone
    // decide the result.
    code.constraint('L', (w.x(0) - w.c(2)).words());
    ASSERT_EQ(code.load(model), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_PRINTLEVEL, 1), 0);
  }
  void multistart(int searches) {
    // Solver 9 routes ZKoptimize to the multistart; without this call the same model gets a single
    // local solve.
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_SOLVER, 9), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_MAXLOCALSEARCH, searches), 0);
  }
  int info(int code) {
    // The -1 keeps a failed query from looking like a valid count. The check is EXPECT because
    // ASSERT cannot be used in a function that returns a value.
    int value = -1;
    EXPECT_EQ(ZKgetInfo(model, code, &value), 0);
    return value;
  }
  std::string log;
};

TEST_F(MultistartTest, FindsTheLowerMinimumThatOneLocalSolveMisses) {
  load_two_wells();
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  EXPECT_NEAR(model->lp_solution->x[0], 0.96, 0.01);

  multistart(5);
  // Dropping the single solve's output makes the counts below cover the multistart run alone.
  log.clear();
  testing::internal::CaptureStdout();
  // The return code is kept and checked only after the capture has ended, since a failing ASSERT
  // would leave the test with stdout still captured.
  const int rc = ZKoptimize(model, 0, &status);
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
  ASSERT_EQ(rc, 0) << log;
  EXPECT_EQ(status, kSolStatusLocalOptimum);
  EXPECT_NEAR(model->lp_solution->x[0], -1.04, 0.01);
  // The run leaves the best optimum as the model's start point, replacing the 1 that was loaded.
  EXPECT_NEAR(model->start_point[0], model->lp_solution->x[0], 1e-12);
  double best = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MSW_POBJ, &best), 0);
  EXPECT_NEAR(best, model->lp_solution->pobj, 1e-12);
  EXPECT_LT(best, -0.3);
  EXPECT_EQ(info(ZK_IINFO_MSW_PASS), 5);
  // At least two distinct optima must be recorded, which shows that the searches reached both
  // wells.
  EXPECT_GE(info(ZK_IINFO_MSW_NSOL), 2);
  EXPECT_EQ(count_of(log, "\n\nStarting local search "), 5);
  EXPECT_NE(log.find("\n\nMultistart terminated sucessfully."), std::string::npos);
  EXPECT_NE(log.find("\n\nSummary for 5 multistarts:\n"), std::string::npos);
  EXPECT_NE(log.find("\n(*) Estimated Global Optimal\n"), std::string::npos);
  int solver = 0;
  ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_NLP_SOLVER, &solver), 0);
  EXPECT_EQ(solver, 9);  // the local searches' settings are put back
  EXPECT_EQ(model->global_work, 0);
}

TEST_F(MultistartTest, AMaximisationFindsTheHigherMaximum) {
  load_two_wells(-2, 2, -1);
  multistart(5);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0) << log;
  EXPECT_EQ(status, kSolStatusLocalOptimum);
  EXPECT_NEAR(model->lp_solution->x[0], -1.04, 0.01);
  double best = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MSW_POBJ, &best), 0);
  // The best value is reported in the model's own sense: about +0.31 here, not the negated value.
  EXPECT_GT(best, 0.3);
}

TEST_F(MultistartTest, TwoSearchesRunFromTheStartAndFromTheBestTrialPoint) {
  load_two_wells();
  multistart(2);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0) << log;
  EXPECT_EQ(info(ZK_IINFO_MSW_PASS), 2);
  EXPECT_EQ(count_of(log, "\n\nStarting local search "), 2);
  // One population, numbered 0, supplies the second start, and it is ranked by penalty; no merit
  // ranking takes place in so short a run.
  EXPECT_NE(log.find("\nEvaluating penalty function (pop=0, sample size="), std::string::npos);
  EXPECT_EQ(log.find("\nEvaluating merit function"), std::string::npos);
}

TEST_F(MultistartTest, ASecondSolveRunsOneSearchWithoutSummary) {
  load_two_wells();
  multistart(3);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0) << log;
  log.clear();
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0) << log;
  // Numbering continues from the three searches of the first solve, so the single new one is
  // number 4.
  EXPECT_EQ(count_of(log, "\n\nStarting local search 4"), 1);
  EXPECT_EQ(count_of(log, "\n\nStarting local search "), 1);
  EXPECT_EQ(log.find("Summary for"), std::string::npos);
  EXPECT_NEAR(model->lp_solution->x[0], -1.04, 0.01);
}

TEST_F(MultistartTest, AUsedUpTimeLimitSkipsTheSearchAndEndsWith2017) {
  load_two_wells();
  multistart(5);
  // A limit of zero is used up before the first local search can complete.
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  int status = 0;
  EXPECT_EQ(ZKoptimize(model, 0, &status), ZKERR_TIME_LIMIT);
  EXPECT_NE(log.find("\nError: Solver failed, terminating with error code 2017... "),
            std::string::npos);
  EXPECT_NE(log.find("\n\nMultistart terminated with error code 2017."), std::string::npos);
  EXPECT_EQ(log.find("Completed local search"), std::string::npos);
  double limit = -1;
  // The limit must read back as the caller set it, even after a failed run.
  ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, &limit), 0);
  EXPECT_EQ(limit, 0.0);
}

int stop_after_first_search(SolverModel *model, int location, void *) {
  // A nonzero return requests the stop. The solution pointer is tested before its pass counter is
  // read, so a call made while no solution exists returns 0.
  return location == 13 && model->lp_solution && model->lp_solution->msw_passes >= 1 ? 1 : 0;
}

TEST_F(MultistartTest, AStopOfTheProgressCallbackEndsTheRunWith2023KeepingTheOptimum) {
  load_two_wells();
  multistart(5);
  ASSERT_EQ(ZKsetCallback(model, stop_after_first_search, nullptr), 0);
  int status = 0;
  EXPECT_EQ(ZKoptimize(model, 0, &status), ZKERR_USER_INTERRUPT);
  EXPECT_EQ(info(ZK_IINFO_MSW_PASS), 1);
  EXPECT_NE(log.find("\n\nMultistart terminated with error code 2023."), std::string::npos);
  EXPECT_NEAR(model->lp_solution->x[0], 0.96, 0.01);  // the one optimum found is kept
}

TEST_F(MultistartTest, FixedVariablesEndTheRunAfterTheFirstSearch) {
  // Equal bounds leave a single possible point, so further starts could find nothing new. The
  // loaded start 1 lies outside them, yet the result must be 0.5.
  load_two_wells(0.5, 0.5);
  multistart(5);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0) << log;
  EXPECT_EQ(info(ZK_IINFO_MSW_PASS), 1);
  EXPECT_NEAR(model->lp_solution->x[0], 0.5, 1e-9);
}

TEST_F(MultistartTest, WithoutOptimumTheStatusTellsWhy) {
  CodeModel code;
  const NlpWriter w(&code);
  code.num_vars = 2;
  code.lower = {-10, -10};
  code.upper = {10, 10};
  code.objective(w.x(0).words());
  code.constraint('L', (sq(w.x(0)) + sq(w.x(1)) - w.c(1)).words());
  // On the unit disc x0 + x1 reaches at most about 1.414, so asking for 3 leaves no feasible
  // point.
  code.constraint('G', (w.x(0) + w.x(1) - w.c(3)).words());
  ASSERT_EQ(code.load(model), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_AUTODERIV, 2), 0);
  multistart(2);
  int status = 0;
  // Infeasibility is an outcome and not an error: the call returns 0 and the status carries the
  // reason.
  EXPECT_EQ(ZKoptimize(model, 0, &status), 0);
  EXPECT_EQ(status, kSolStatusLocallyInfeasible);
  EXPECT_EQ(info(ZK_IINFO_MSW_NSOL), 0);
}

}  // namespace

namespace {

TEST_F(MultistartTest, ANearbyOptimumIsAReHitAndAWorseInfeasibleOneIsNotRecorded) {
  load_two_wells();
  int status = 0;
  // This plain local solve supplies the optimum near 0.96 that the recording calls below read from
  // the model.
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  LocalOptimaList list;
  list.weights.assign(1, 0.0);
  int error = 0;
  MultistartContext *c = mswquest_create_context(model, &list, 3, 0, 12, &error);
  ASSERT_EQ(error, 0);
  LpSolution *sol = model->lp_solution;
  // A huge best value stands for no optimum yet in this minimisation, so the first recorded one
  // replaces it.
  sol->msw_pobj = 1e30;
  double one = 1.0;
  ASSERT_EQ(ZKloadVarStartPoint(model, &one), 0);
  ASSERT_EQ(mswquest_record_local_solution(c), 0);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list.best, 0);
  EXPECT_EQ(list.hits[0], 1);
  EXPECT_NEAR(list.radius[0], std::fabs(sol->x[0] - 1.0), 1e-12);  // from the start 1
  EXPECT_EQ(sol->msw_pobj, sol->pobj);
  // The solution is unchanged and only the start moves, so the same optimum is hit again. Its
  // radius grows to the longer distance, from about 0.04 to about 2.04.
  double far = 3.0;
  ASSERT_EQ(ZKloadVarStartPoint(model, &far), 0);
  ASSERT_EQ(mswquest_record_local_solution(c), 0);
  EXPECT_EQ(list.count, 1);
  EXPECT_EQ(list.hits[0], 2);
  EXPECT_NEAR(list.radius[0], 3.0 - sol->x[0], 1e-12);
  // 0.5 infeasible, objective no better: f + 0.5 x 10^0 is above the best objective.
  sol->x[0] += 0.5;
  sol->pinfeas = 0.5;
  ASSERT_EQ(mswquest_record_local_solution(c), 0);
  EXPECT_EQ(list.count, 1);
  mswquest_free_context(c);
}

}  // namespace
