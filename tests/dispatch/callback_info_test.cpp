// Callback queries: what each location answers, how the running solver's counts are added to
// the totals of the solver that runs it, and the progress summary of the running solver or of
// the best stored result.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "model/callback_info.h"
#include "model/external_solver.h"
#include "model/solution_records.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_access.h"
#include "zunka.h"

namespace {

constexpr int kIntMax = 2147483647;

struct CallbackInfoTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(small_lp().load(model), 0);
  }

  int int_at(int location, int item, int *rc = nullptr) {
    int value = -12345;
    const int code = ZKgetCallbackInfo(model, location, item, &value);
    if (rc) *rc = code;
    return value;
  }
  double double_at(int location, int item, int *rc = nullptr) {
    double value = -12345.0;
    const int code = ZKgetCallbackInfo(model, location, item, &value);
    if (rc) *rc = code;
    return value;
  }
  int quick_int(int location, int item, int *rc = nullptr) {
    int value = -12345;
    const int code = ZKgetQuickbackInfo(model, location, item, &value);
    if (rc) *rc = code;
    return value;
  }
  double quick_double(int location, int item, int *rc = nullptr) {
    double value = -12345.0;
    const int code = ZKgetQuickbackInfo(model, location, item, &value);
    if (rc) *rc = code;
    return value;
  }

  // A continuous solution whose closing report is under way, so that the simplex locations
  // answer its stored counts.
  LpSolution *stored_lp(double sim, double bar, double nlp) {
    EXPECT_EQ(model_alloc_lpsolution(model), 0);
    LpSolution *lp = model->lp_solution;
    lp->sim_iters = sim;
    lp->bar_iters = bar;
    lp->nlp_iters = nlp;
    lp->final_report = 1;
    return lp;
  }
  MipSolution *running_mip(double sim, double bar, double nlp) {
    EXPECT_EQ(model_alloc_mipsolution(model), 0);
    MipSolution *mip = model->mip_solution;
    mip->sim_iters = sim;
    mip->bar_iters = bar;
    mip->nlp_iters = nlp;
    set_running_solve(model, RunningSolve::kMip, true);
    return mip;
  }
  GopSolution *running_gop(double sim) {
    EXPECT_EQ(model_alloc_gopsolution(model), 0);
    model->gop_solution->sim_iters = sim;
    set_running_solve(model, RunningSolve::kGlobalRelaxation, true);
    return model->gop_solution;
  }
};

// ---- What each location answers --------------------------------------------------------

TEST_F(CallbackInfoTest, LoadingLocationsAnswerOnlyTheLoaderItems) {
  model->instr_load_percent = 37.5;
  model->instr_load_nz = 120;
  model->instr_load_nlp_nz = 7;
  model->num_nlp_cons = 3;
  model->num_nlp_vars = 5;
  for (int location = 7; location <= 9; ++location) {
    int rc = -1;
    EXPECT_EQ(double_at(location, ZK_DINFO_GEN_PERCENT, &rc), 37.5);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(int_at(location, ZK_IINFO_GEN_NONZ_TTL), 120);
    EXPECT_EQ(int_at(location, ZK_IINFO_GEN_NONZ_NL), 7);
    EXPECT_EQ(int_at(location, ZK_IINFO_GEN_ROW_NL), 3);
    EXPECT_EQ(int_at(location, ZK_IINFO_GEN_VAR_NL), 5);
    int_at(location, ZK_IINFO_NUM_VARS, &rc);
    EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  }
  int rc = -1;
  int_at(5, ZK_IINFO_GEN_NONZ_TTL, &rc);  // elsewhere they are ZKgetInfo's: not available
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(CallbackInfoTest, PresolveCountersOnlyWhileThePresolveReports) {
  for (int k = 0; k < 6; ++k) model->presolve_counters[k] = 10 + k;
  int rc = -1;
  int_at(12, 1900, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  model->presolve_report = 1;
  for (int item = 1900; item <= 1905; ++item) EXPECT_EQ(int_at(12, item), item - 1890);
  int_at(12, 1906, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  int_at(12, ZK_IINFO_NUM_VARS, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(CallbackInfoTest, IntegerCallbackItems) {
  stored_lp(0, 0, 0)->pinfeas = 0.25;
  running_mip(4, 0, 0);
  struct Case {
    int item;
    int rc;
  };
  const Case cases[] = {
      {ZK_DINFO_POBJ, ZKERR_INFO_NOT_AVAILABLE},
      {ZK_DINFO_PINFEAS, 0},
      {ZK_IINFO_MIP_STATUS, 0},
      {ZK_IINFO_MIP_SIM_ITER, 0},
      {ZK_IINFO_MIP_NUM_TOTAL_CUTS, 0},
      {ZK_IINFO_MIP_GUB_COVER_CUTS, ZKERR_INFO_NOT_AVAILABLE},
      {1362, 0},
      {ZK_IINFO_NUM_VARS, ZKERR_INFO_NOT_AVAILABLE},
  };
  for (const Case &c : cases) {
    double value[2] = {0, 0};
    EXPECT_EQ(ZKgetMIPCallbackInfo(model, c.item, value), c.rc) << c.item;
  }
  double pinfeas = 0.0;
  ZKgetMIPCallbackInfo(model, ZK_DINFO_PINFEAS, &pinfeas);
  EXPECT_EQ(pinfeas, 0.25);
  EXPECT_EQ(ZKgetMIPCallbackInfo(nullptr, ZK_DINFO_PINFEAS, &pinfeas), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetCallbackInfo(nullptr, 0, ZK_DINFO_PINFEAS, &pinfeas), ZKERR_NULL_POINTER);
}

// Locations 10, 11, 15 and codes outside 0 to 15 add nothing to ZKgetInfo.
TEST_F(CallbackInfoTest, SomeLocationsAnswerAsGetInfo) {
  stored_lp(5, 0, 0)->final_report = 0;
  running_mip(100, 0, 0);
  for (int location : {10, 11, 15, 16, 20, -999, -1}) {
    EXPECT_EQ(int_at(location, ZK_IINFO_MIP_SIM_ITER), 100) << location;
    EXPECT_EQ(int_at(location, ZK_IINFO_SIM_ITER), 5) << location;
  }
}

// ---- The running solver's counts --------------------------------------------------------

// A progress callback during the simplex sees the running count, during the closing report of
// the solve the stored count of the finished solve.
struct Seen {
  SolverModel *model;
  std::vector<int> locations;
  std::vector<int> answers;
  std::vector<int> running;
  std::vector<int> closing;
};

int record_iterations(SolverModel *model, int location, void *data) {
  auto *seen = static_cast<Seen *>(data);
  int answer = -1;
  int running = -1;
  ZKgetCallbackInfo(model, location, ZK_IINFO_SIM_ITER, &answer);
  ZKgetInfo(model, kInfoRunningSimplexIters, &running);
  seen->locations.push_back(location);
  seen->answers.push_back(answer);
  seen->running.push_back(running);
  seen->closing.push_back(model->lp_solution && model->lp_solution->final_report);
  return 0;
}

TEST_F(CallbackInfoTest, SimplexProgressSeesTheRunningIterationCount) {
  ZKdeleteModel(&model);
  int error = 0;
  model = ZKcreateModel(env, &error);
  // max x0 + x1 + x2 s.t. x0 + 2x1 <= 4, 3x0 + x2 <= 6, x1 + x2 <= 3, x >= 0.
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.sense = -1;
  lp.costs = {1, 1, 1};
  lp.rhs = {4, 6, 3};
  lp.types = "LLL";
  lp.begins = {0, 2, 4, 6};
  lp.values = {1, 3, 2, 1, 1, 1};
  lp.rows = {0, 1, 0, 2, 1, 2};
  ASSERT_EQ(lp.load(model), 0);
  // The plain route is watched here: the presolve reports at its own location and solves a
  // reduced model.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, 0.0), 0);
  Seen seen{model, {}, {}, {}, {}};
  ASSERT_EQ(ZKsetCallback(model, record_iterations, &seen), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 1, &status), 0);
  int final_count = -1;
  ZKgetInfo(model, ZK_IINFO_SIM_ITER, &final_count);
  ASSERT_GE(seen.answers.size(), 3u);
  int running_reports = 0;
  for (size_t k = 0; k < seen.answers.size(); ++k) {
    if (seen.closing[k]) {
      EXPECT_EQ(seen.answers[k], final_count) << "closing report at " << seen.locations[k];
    } else {
      EXPECT_EQ(seen.locations[k], 0);
      EXPECT_EQ(seen.answers[k], seen.running[k]);
      EXPECT_EQ(seen.answers[k], static_cast<int>(k) + 1);
      ++running_reports;
    }
  }
  EXPECT_GT(running_reports, 0);
  EXPECT_EQ(seen.locations.back(), 11);
}

TEST_F(CallbackInfoTest, ExternalLpSolverAnswersTheSimplexItems) {
  stored_lp(5, 0, 0)->final_report = 0;
  ExternalSolverTable table{};
  table.get_info = [](SolverModel *, void *, int item, void *result) {
    if (item != ZK_IINFO_SIM_ITER) return ZKERR_INFO_NOT_AVAILABLE;
    *static_cast<int *>(result) = 77;
    return 0;
  };
  int task = 0;
  env->ext_solver = &table;
  model->ext_solver_task = &task;
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SPLEX_USE_EXTERNAL, 1), 0);
  EXPECT_EQ(int_at(1, ZK_IINFO_SIM_ITER), 77);
  int rc = 0;
  double_at(0, ZK_DINFO_POBJ, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SPLEX_USE_EXTERNAL, 0), 0);
  EXPECT_EQ(int_at(1, ZK_IINFO_SIM_ITER), 0);  // the running simplex: none
  model->ext_solver_task = nullptr;
  env->ext_solver = nullptr;
}

// During branch and bound a relaxation's running count is added to the integer totals; an
// integer total at the int limit stays there instead of wrapping below 0.
TEST_F(CallbackInfoTest, IntegerTotalsIncludeTheRunningRelaxation) {
  stored_lp(5, 2, 0);
  running_mip(100.7, 10, 0);
  EXPECT_EQ(int_at(1, ZK_IINFO_MIP_SIM_ITER), 105);
  EXPECT_DOUBLE_EQ(double_at(1, 1362), 105.7);
  EXPECT_EQ(int_at(1, ZK_IINFO_MIP_BAR_ITER), 12);
  EXPECT_EQ(int_at(5, ZK_IINFO_MIP_SIM_ITER), 100);  // the integer solve's own location
  model->mip_solution->sim_iters = 3e9;
  EXPECT_EQ(int_at(1, ZK_IINFO_MIP_SIM_ITER), kIntMax);
  // At the multistart locations only while the local searches run.
  model->mip_solution->sim_iters = 100;
  EXPECT_EQ(int_at(13, ZK_IINFO_MIP_SIM_ITER), 100);
  set_running_solve(model, RunningSolve::kGlobalWork, true);
  model->lp_solution->local_sim_iters = 40;
  EXPECT_EQ(int_at(13, ZK_IINFO_MIP_SIM_ITER), 145);  // 100 + 40 local + 5 of their solve
}

// A chain of nested solvers adds up: global optimizer, branch and bound inside it, and the
// relaxation's simplex inside that.
TEST_F(CallbackInfoTest, GlobalTotalsIncludeTheIntegerSolveAndItsRelaxation) {
  stored_lp(5, 0, 0);
  running_mip(100.7, 0, 0);
  running_gop(10);
  EXPECT_EQ(int_at(1, ZK_IINFO_GOP_SIM_ITER), 115);
  EXPECT_EQ(int_at(5, ZK_IINFO_GOP_SIM_ITER), 110);  // the integer total, truncated
  set_running_solve(model, RunningSolve::kMip, false);
  EXPECT_EQ(int_at(1, ZK_IINFO_GOP_SIM_ITER), 15);
  EXPECT_EQ(int_at(13, ZK_IINFO_GOP_SIM_ITER), 10);  // no continuous count at 6 and 13
  set_running_solve(model, RunningSolve::kGlobalRelaxation, false);
  EXPECT_EQ(int_at(1, ZK_IINFO_GOP_SIM_ITER), 10);
}

// An analysis running on the model a working copy came from counts as running on the copy.
TEST_F(CallbackInfoTest, AnalysisTotalsWhileAnAnalysisRunsOnTheParent) {
  int error = 0;
  SolverModel *copy = ZKcreateModel(env, &error);
  ASSERT_NE(copy, nullptr);
  ASSERT_EQ(small_lp().load(copy), 0);
  link_derived_model(copy, model);
  ASSERT_EQ(model_alloc_iis(model), 0);
  model->iis_result->sim_iters = 20;
  ASSERT_EQ(model_alloc_lpsolution(copy), 0);
  copy->lp_solution->sim_iters = 3;
  copy->lp_solution->final_report = 1;
  int value = 0;
  ZKgetCallbackInfo(copy, 1, ZK_IINFO_IIS_SIM_ITER, &value);
  EXPECT_EQ(value, 20);
  model->iis_result->busy = 1;
  ZKgetCallbackInfo(copy, 1, ZK_IINFO_IIS_SIM_ITER, &value);
  EXPECT_EQ(value, 23);
  EXPECT_TRUE(iis_in_progress(copy));
  ZKdeleteModel(&copy);
}

TEST_F(CallbackInfoTest, LocalSearchTotalsAndStatus) {
  LpSolution *lp = stored_lp(5, 0, 2);
  lp->local_sim_iters = 30;
  lp->local_nlp_iters = 8;
  lp->local_model_status = 8;
  lp->model_status = 2;
  EXPECT_EQ(int_at(1, kInfoLocalSimIters), 30);
  EXPECT_EQ(int_at(1, ZK_IINFO_MODEL_STATUS), 2);
  set_running_solve(model, RunningSolve::kGlobalWork, true);
  EXPECT_EQ(int_at(1, kInfoLocalSimIters), 35);
  EXPECT_EQ(int_at(1, ZK_IINFO_MODEL_STATUS), 8);
  EXPECT_EQ(int_at(4, kInfoLocalNlpIters), 8);  // at the nonlinear locations only while it runs
  set_running_solve(model, RunningSolve::kNonlinear, true);
  lp->nlp_base_iters = 4;
  EXPECT_EQ(int_at(4, kInfoLocalNlpIters), 14);
  EXPECT_EQ(int_at(14, ZK_IINFO_NLP_ITER),
            6);  // the local solve's own count with its earlier attempts
}

TEST_F(CallbackInfoTest, BarrierLocationsAnswerFromTheBarrierRoute) {
  LpSolution *lp = stored_lp(5, 4, 0);
  lp->pobj = 2.5;
  int rc = 0;
  // The closing report answers from the stored solution.
  EXPECT_EQ(double_at(2, ZK_DINFO_POBJ, &rc), 2.5);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(int_at(2, ZK_IINFO_BAR_ITER, &rc), 4);
  EXPECT_EQ(rc, 0);
  // Outside it no barrier solve runs.
  lp->final_report = 0;
  double_at(2, ZK_DINFO_POBJ, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  int_at(2, ZK_IINFO_BAR_ITER, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  lp->final_report = 1;
  EXPECT_EQ(int_at(2, ZK_IINFO_SIM_ITER, &rc), 5);
  EXPECT_EQ(rc, 0);
  EXPECT_EQ(int_at(3, ZK_IINFO_BAR_ITER), 4);
}

// ---- The progress summary ---------------------------------------------------------------

TEST_F(CallbackInfoTest, SummaryOfTheRunningSolver) {
  LpSolution *lp = stored_lp(5, 1, 2);
  lp->pobj = 7.5;
  lp->dobj = 7.25;
  lp->model_status = 2;
  set_running_solve(model, RunningSolve::kNonlinear, true);  // a continuous solve runs
  EXPECT_EQ(quick_double(0, ZK_DINFO_SUB_OBJ), 7.5);
  EXPECT_EQ(quick_double(1, ZK_DINFO_SUB_OBJ), 7.25);
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_ITER), 8);
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_STATUS), 2);
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_ACTIVE_COUNT), 0);
  int rc = 0;
  quick_double(0, ZK_DINFO_CUR_BEST_BOUND, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  quick_int(0, ZK_IINFO_NUM_VARS, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  // Branch and bound: iteration totals capped as an int, whole as a double.
  MipSolution *mip = running_mip(3e9, 0, 0);
  mip->branch_count = 17;
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_ITER), kIntMax);
  EXPECT_GT(quick_double(0, kInfoCurIterTotal), 3e9);
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_BRANCH_COUNT), 17);
}

TEST_F(CallbackInfoTest, SummaryDuringMultistartAndAnalyses) {
  LpSolution *lp = stored_lp(0, 0, 0);
  lp->msw_passes = 6;
  set_running_solve(model, RunningSolve::kGlobalWork, true);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_NLP_MAXLOCALSEARCH, 10), 0);
  EXPECT_EQ(quick_int(13, ZK_IINFO_CUR_NLP_COUNT), 6);
  EXPECT_EQ(quick_int(13, ZK_IINFO_CUR_ACTIVE_COUNT), 4);
  set_running_solve(model, RunningSolve::kGlobalWork, false);
  ASSERT_EQ(model_alloc_ius(model), 0);
  model->ius_result->busy = 1;
  model->ius_result->num_lp_solves = 3;
  model->ius_result->num_nlp_solves = 4;
  model->ius_result->num_mip_solves = 5;
  EXPECT_EQ(quick_int(15, ZK_IINFO_CUR_BRANCH_COUNT), 12);
  EXPECT_EQ(quick_int(15, ZK_IINFO_CUR_STATUS), 4);
  int rc = 0;
  quick_int(15, ZK_IINFO_CUR_CUT_COUNT, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
}

TEST_F(CallbackInfoTest, SummaryOfTheBestStoredResult) {
  LpSolution *lp = stored_lp(5, 0, 0);
  lp->final_report = 0;
  lp->model_status = 2;
  lp->pobj = 3.0;
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_STATUS), 2);
  EXPECT_EQ(quick_double(0, ZK_DINFO_CUR_OBJ), 3.0);
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_ITER), 5);
  lp->msw_mark = 1;
  lp->local_model_status = 8;
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_STATUS), 8);
  ASSERT_EQ(model_alloc_iis(model), 0);
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_STATUS), 8);  // a multistart result comes first
  lp->msw_mark = 0;
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_STATUS), 3);
  EXPECT_EQ(quick_double(0, ZK_DINFO_SUB_PINF), 1.0);
  running_mip(4, 0, 0)->status = 1;
  set_running_solve(model, RunningSolve::kMip, false);
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_STATUS), 1);
  EXPECT_EQ(quick_int(0, ZK_IINFO_CUR_ITER), 4);
  int value = 0;
  EXPECT_EQ(query_best_solution_info(model, ZK_IINFO_NUM_VARS, &value), 0);  // not mapped
  EXPECT_EQ(value, 4);
}

TEST_F(CallbackInfoTest, SummaryOfAModelNeverSolved) {
  int rc = 0;
  quick_int(0, ZK_IINFO_CUR_ITER, &rc);
  EXPECT_EQ(rc, ZKERR_INFO_NOT_AVAILABLE);
  ZKdeleteModel(&model);
  int error = 0;
  model = ZKcreateModel(env, &error);
  quick_int(0, ZK_IINFO_CUR_ITER, &rc);
  EXPECT_NE(rc, 0);  // the model class cannot be read without data
  EXPECT_EQ(ZKgetQuickbackInfo(nullptr, 0, ZK_IINFO_CUR_ITER, &rc), ZKERR_NULL_POINTER);
  double d = 0;
  EXPECT_EQ(ZKgetProgressInfo(model, 0, ZK_DINFO_CUR_OBJ, &d),
            ZKgetQuickbackInfo(model, 0, ZK_DINFO_CUR_OBJ, &d));
}

}  // namespace
