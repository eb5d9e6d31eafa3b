// The barrier route's binding: crossover from the interior point, the barrier parameters read
// at the start of a run, progress and queries at the barrier locations, the time limit, the
// print level's log lines and the progress queries outside a run.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/param_blocks.h"
#include "base/solution_records.h"
#include "mosek/barrier_callback_info.h"
#include "mosek/barrier_optimize.h"
#include "tests/io/mps_test_files.h"
#include "tiny_lp.h"

namespace {

// LPs with known optima are solved by the barrier, and what the model then holds is compared with
// those optima, with a simplex run or with what a callback saw on the way. Most tests load a fresh
// model through read(), set their parameters after it and call ZKoptimize with method 3. Results
// come from lp_solution, where the basic solution's fields sit beside the ipm_ fields of the
// interior point. watch() fills a Seen record during a run, and the test examines it once the run
// has returned. The last two tests use a tiny LP and also call the mosek6_ functions directly.
struct NetlibLp {
  const char *file;
  double optimum;
};

const NetlibLp kCrossoverSet[] = {
    {"netlib/afiro.mps.gz", -4.6475314286e+02},   {"netlib/adlittle.mps.gz", 2.2549496316e+05},
    {"netlib/blend.mps.gz", -3.0812149846e+01},   {"netlib/sc105.mps.gz", -5.2202061212e+01},
    {"netlib/kb2.mps.gz", -1.7499001299e+03},     {"netlib/share1b.mps.gz", -7.6589318579e+04},
    {"netlib/israel.mps.gz", -8.9664482186e+05},  {"netlib/stocfor1.mps.gz", -4.1131976219e+04},
    {"netlib/boeing2.mps.gz", -3.1501872802e+02}, {"netlib/scagr7.mps.gz", -2.3313898243e+06},
    {"netlib/lotfi.mps.gz", -2.5264706062e+01},
};

struct BarrierBinding : ModelFixture {
  // Settings have to follow this call, since it starts a new model. The file name in the temporary
  // directory is the same each time.
  void read(const std::string &file) {
    fresh();
    const std::string path = dir.write("model.mps", mpstest::fixture_text(file));
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0) << file;
  }
  // Divides by the known optimum, which therefore must not be zero. For afiro a limit of 1e-7
  // allows about 4.6e-5 in the objective.
  double relative_error(double optimum) const {
    return std::fabs(model->lp_solution->pobj - optimum) / std::fabs(optimum);
  }
  mpstest::TempDir dir;
};

TEST_F(BarrierBinding, CrossoverStartsFromTheInteriorPointAndNeedsFewerIterationsThanACold) {
  for (const NetlibLp &lp : kCrossoverSet) {
    SCOPED_TRACE(lp.file);
    read(lp.file);
    ASSERT_EQ(ZKoptimize(model, 1, nullptr), 0);
    const double cold = model->lp_solution->sim_iters;
    // Loaded again so that the barrier run cannot start from the basis the first solve left in the
    // model.
    read(lp.file);
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, 3, &status), 0);
    EXPECT_EQ(status, kSolStatusBasicOptimal);
    EXPECT_LE(relative_error(lp.optimum), 1e-7);
    // Strictly fewer, so this also requires the cold run to have made at least one iteration.
    EXPECT_LT(model->lp_solution->sim_iters, cold);
    // The interior point stays in the barrier half of the record.
    EXPECT_EQ(model->lp_solution->ipm_status, kSolStatusOptimal);
    // Looser than the 1e-7 asked of the basic solution, because this point stops short of a
    // vertex: for kb2 it allows about 1.7e-3.
    EXPECT_LE(std::fabs(model->lp_solution->ipm_pobj - lp.optimum), 1e-6 * std::fabs(lp.optimum));
  }
}

// Records what a progress callback sees at the barrier locations.
struct Seen {
  int barrier_calls = 0;
  int crossover_calls = 0;
  std::vector<int> bar_iters;
  std::vector<double> pobj;
  // Overwritten at each crossover call, so it ends with the last answer. It stays -1 if no such
  // call came.
  int sim_iter_answer = -1;
  int stop_at_call = -1;  // the barrier call that answers "stop", or -1
};

int watch(SolverModel *model, int location, void *data) {
  auto *seen = static_cast<Seen *>(data);
  // Calls made while final_report is set are ignored, so the counts cover only progress within the
  // run.
  if (location == 2 && !model->lp_solution->final_report) {
    int iter = -1;
    double pobj = 0;
    EXPECT_EQ(ZKgetCallbackInfo(model, 2, ZK_IINFO_BAR_ITER, &iter), 0);
    EXPECT_EQ(ZKgetCallbackInfo(model, 2, ZK_DINFO_POBJ, &pobj), 0);
    seen->bar_iters.push_back(iter);
    seen->pobj.push_back(pobj);
    // The comparison uses the count before the increment, so calls are numbered from 0 and -1
    // matches none. The nonzero return asks the solver to stop.
    if (seen->barrier_calls++ == seen->stop_at_call) return 1;
  }
  if (location == 3 && !model->lp_solution->final_report) {
    ++seen->crossover_calls;
    EXPECT_EQ(ZKgetCallbackInfo(model, 3, ZK_IINFO_SIM_ITER, &seen->sim_iter_answer), 0);
  }
  return 0;
}

TEST_F(BarrierBinding, ProgressAtTheBarrierAndCrossoverLocationsWithRunningValues) {
  read("netlib/boeing2.mps.gz");
  // With a frequency of 0 no call is held back by elapsed time. The check that call k reports
  // iteration k depends on that.
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  Seen seen;
  ASSERT_EQ(ZKsetCallback(model, watch, &seen), 0);
  ASSERT_EQ(ZKoptimize(model, 3, nullptr), 0);
  ASSERT_GT(seen.barrier_calls, 2);
  // The first call comes at iteration 0, before any step, and none is skipped or repeated.
  for (size_t k = 0; k < seen.bar_iters.size(); ++k) EXPECT_EQ(seen.bar_iters[k], int(k));
  EXPECT_NE(seen.pobj.front(), seen.pobj.back());
  // Allows about 0.315: the last value seen is that of an interior iterate, not of the final basic
  // solution.
  EXPECT_NEAR(seen.pobj.back(), -3.1501872802e+02, 1e-3 * 3.15e+02);
  EXPECT_GT(seen.crossover_calls, 0);
  EXPECT_GT(seen.sim_iter_answer, 0);
}

TEST_F(BarrierBinding, ACallbackStopsTheBarrier) {
  read("netlib/boeing2.mps.gz");
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  Seen seen;
  seen.stop_at_call = 3;
  ASSERT_EQ(ZKsetCallback(model, watch, &seen), 0);
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 3, &status), ZKERR_USER_INTERRUPT);
  // Calls 0 to 3 were made and the last of them answered stop. It reported iteration 3, so three
  // iterations were complete.
  EXPECT_EQ(seen.barrier_calls, 4);
  EXPECT_EQ(model->lp_solution->bar_iters, 3);
  // Either status is accepted, as the test does not fix how far the iterate has come when it is
  // stopped.
  EXPECT_TRUE(status == kSolStatusFeasible || status == kSolStatusUnknown) << status;
}

TEST_F(BarrierBinding, TimeAndIterationLimitsStopTheRun) {
  read("netlib/boeing2.mps.gz");
  // A limit of zero is already used up at the start, so the run ends with no iteration done and
  // nothing known about the point.
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_TIMLMT, 0.0), 0);
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 3, &status), ZKERR_TIME_LIMIT);
  EXPECT_EQ(model->lp_solution->bar_iters, 0);
  EXPECT_EQ(status, kSolStatusUnknown);

  // A new model also drops the zero time limit. Otherwise the run below would end on time before
  // its fifth iteration.
  read("netlib/boeing2.mps.gz");
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IPM_MAX_ITERATIONS, 5), 0);
  EXPECT_EQ(ZKoptimize(model, 3, &status), ZKERR_ITERATION_LIMIT);
  EXPECT_EQ(model->lp_solution->bar_iters, 5);
  EXPECT_TRUE(status == kSolStatusFeasible || status == kSolStatusUnknown) << status;
}

// Iterations and relative error of one barrier run of share1b without a basis.
struct RunOutcome {
  double iterations;
  double error;
  double primal_infeas;
};

TEST_F(BarrierBinding, FeasibilityTolerancesSetThePrecisionReached) {
  const double optimum = -7.6589318579e+04;
  auto run = [&](double tolerance) {
    read("netlib/share1b.mps.gz");
    // Asks for the interior point without crossover. A basic solution would be equally precise
    // after either run and hide the effect of the tolerance.
    model->lp_params->solver_ipmsol = 1;
    // The lambda returns a value, so only the nonfatal EXPECT can be used inside it.
    EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_IPM_TOL_PFEAS, tolerance), 0);
    EXPECT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_IPM_TOL_DFEAS, tolerance), 0);
    EXPECT_EQ(ZKoptimize(model, 3, nullptr), 0);
    const LpSolution *sol = model->lp_solution;
    return RunOutcome{sol->bar_iters, relative_error(optimum), sol->ipm_pinfeas};
  };
  const RunOutcome loose = run(1e-2);
  const RunOutcome tight = run(1e-10);
  EXPECT_LT(loose.iterations, tight.iterations);
  // The factor of ten makes the tolerance show clearly, where a bare comparison could pass on
  // rounding differences.
  EXPECT_GT(loose.primal_infeas, 10 * tight.primal_infeas);
  EXPECT_GT(loose.error, 10 * tight.error);
  // Relative to an optimum near 7.7e4, this allows an error of about 7.7e-4.
  EXPECT_LT(tight.error, 1e-8);
}

// Appends every piece of text to the string passed as data. That string must outlive the runs that
// log to it.
int collect_log(void *, const char *text, void *data) {
  *static_cast<std::string *>(data) += text;
  return 0;
}

TEST_F(BarrierBinding, PrintLevelOneLogsOneLinePerIteration) {
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  model->lp_params->solver_ipmsol = 1;
  // Level 0 comes first, while the log is still empty, so any text at all would show up. The
  // second run then writes into the same string.
  ASSERT_EQ(mosek6_optimize(model, 0, 0), 0);
  EXPECT_EQ(log, "");
  ASSERT_EQ(mosek6_optimize(model, 1, 0), 0);
  size_t lines = 0;
  for (char c : log) lines += c == '\n';
  // Each line begins with its newline, so counting newlines counts lines, including the last one,
  // which has none after it.
  EXPECT_EQ(lines, model->lp_solution->bar_iters);
  // The log opens with the line of iteration 0, so the lines are numbered from 0.
  EXPECT_EQ(log.rfind("\n0 ", 0), 0u) << log;
}

TEST_F(BarrierBinding, QueriesOutsideARunAreNotAvailable) {
  double value = 0;
  // Null arguments are refused before availability is looked at: both calls come while no LP is
  // loaded and still give the pointer error.
  EXPECT_EQ(mosek6_get_callback_info(nullptr, 2, ZK_DINFO_POBJ, &value), ZKERR_NULL_POINTER);
  EXPECT_EQ(mosek6_get_callback_info(model, 2, ZK_DINFO_POBJ, nullptr), ZKERR_NULL_POINTER);
  ASSERT_EQ(load_tiny_lp(model, max_lp()), 0);
  EXPECT_EQ(mosek6_get_callback_info(model, 2, ZK_DINFO_POBJ, &value), ZKERR_INFO_NOT_AVAILABLE);
  model->lp_params->solver_ipmsol = 1;
  ASSERT_EQ(ZKoptimize(model, 3, nullptr), 0);
  // The running values end with the run: even a successful solve leaves nothing to query here, and
  // the answer is the same as before the first run.
  EXPECT_EQ(mosek6_get_callback_info(model, 2, ZK_DINFO_POBJ, &value), ZKERR_INFO_NOT_AVAILABLE);
  int word = 0;
  ASSERT_EQ(ZKgetInfo(model, 1274, &word), 0);
  EXPECT_EQ(word, 3);
}

}  // namespace
