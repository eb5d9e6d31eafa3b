// The stochastic solve (ZKsolveSP): the expected objective, the wait-and-see objective, EVPI and
// EVMU of app0110, the public sets and our farmer and newsvendor sets against the extensive-form
// script (tests/tools/smps_extensive.py, an independent SciPy HiGHS solve); the methods and their
// refusals; the closing summary's texts; and the owner's settings, which no path of the solve
// may change.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/stoc_record.h"
#include "stochastic/deteq.h"
#include "stochastic/sp_solve.h"
#include "tests/stochastic/owner_settings.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

const std::string kDir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";

int collect_log(void *, const char *line, void *user) {
  *static_cast<std::string *>(user) += line;
  return 0;
}

struct SpSolve : ModelFixture {
  void read(const std::string &set) {
    const std::string base = kDir + set;
    ASSERT_EQ(ZKreadSMPSFile(model, (base + ".cor").c_str(), (base + ".time").c_str(),
                             (base + ".stoch").c_str(), 0),
              0)
        << set;
  }
  double real(int item) {
    double value = NAN;
    EXPECT_EQ(ZKgetStocInfo(model, item, -1, &value), 0) << item;
    return value;
  }
  int integer(int item) {
    int value = -1;
    EXPECT_EQ(ZKgetStocInfo(model, item, -1, &value), 0) << item;
    return value;
  }
  void set(int id, int value) { ASSERT_EQ(ZKsetModelStocIntParameter(model, id, value), 0) << id; }
  int solve(int *status = nullptr) {
    int s = -1;
    const int rc = ZKsolveSP(model, &s);
    if (status) *status = s;
    return rc;
  }
  std::string log;
  void capture() { ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0); }
};

double tolerance(double v) {
  return 1e-7 * std::max(1.0, std::fabs(v));
}

// The values of the extensive-form script: EVOBJ, WS, EVPI, EVMU (NAN: the average model's
// decisions are infeasible in every scenario) and the expected objective of those decisions.
TEST_F(SpSolve, DefaultSolveGivesTheExtensiveFormsFigures) {
  struct Case {
    const char *set;
    double evobj, ws, evpi, evmu, eev;
  };
  const Case cases[] = {
      {"smps/farmer", -108390, -115405.55555555556, 7015.5555555555557, 1150, -107240},
      {"smps/newsvendor", -155, -260, 105, 3, -152},
      {"app0110", 44.666666666666667, 13, 31.666666666666667, NAN, NAN},
      {"smps/KandW3R", 2613, 2556.18, 56.82, 1.38, 2614.38},
      {"smps/app0110R", 42, 11.666666666666667, 30.333333333333333, 13.333333333333333,
       55.333333333333333}};
  for (const Case &c : cases) {
    fresh();
    read(c.set);
    int status = -1;
    ASSERT_EQ(solve(&status), 0) << c.set;
    EXPECT_TRUE(status == 1 || status == 2) << c.set << " " << status;
    EXPECT_EQ(integer(ZK_IINFO_STOC_STATUS), status);
    EXPECT_NEAR(real(ZK_DINFO_STOC_EVOBJ), c.evobj, tolerance(c.evobj)) << c.set;
    EXPECT_NEAR(real(2288), c.ws, tolerance(c.ws)) << c.set;
    EXPECT_NEAR(real(ZK_DINFO_STOC_EVPI), c.evpi, tolerance(c.evobj)) << c.set;
    double evmu = NAN;
    const int evmu_rc = ZKgetStocInfo(model, ZK_DINFO_STOC_EVMU, -1, &evmu);
    if (std::isnan(c.evmu)) {
      EXPECT_EQ(evmu_rc, ZKERR_INFO_NOT_AVAILABLE) << c.set;
    } else {
      EXPECT_EQ(evmu_rc, 0) << c.set;
      EXPECT_NEAR(evmu, c.evmu, tolerance(c.evobj)) << c.set;
      EXPECT_NEAR(real(2289), c.eev, tolerance(c.eev)) << c.set;
    }
    EXPECT_LE(real(2294), real(ZK_DINFO_STOC_EVOBJ) + tolerance(c.evobj)) << c.set;
  }
}

// app0110's average model solves to 12 (its first stage then fits no scenario).
TEST_F(SpSolve, TheAverageModelIsTheBenchmark) {
  read("app0110");
  ASSERT_EQ(solve(), 0);
  EXPECT_NEAR(real(2296), 12.000000000000007, 1e-9);
}

TEST_F(SpSolve, MethodMinusOneSolvesTheEquivalentAndReadsZeroAfterwards) {
  read("smps/farmer");
  ASSERT_EQ(solve(), 0);
  int method = 5;
  ASSERT_EQ(ZKgetModelStocIntParameter(model, ZK_IPARAM_STOC_METHOD, &method), 0);
  EXPECT_EQ(method, 0);
  // A second solve keeps the benchmark model and its decisions.
  set(ZK_IPARAM_STOC_DETEQ_TYPE, 1);
  ASSERT_EQ(solve(), 0);
  EXPECT_NEAR(real(ZK_DINFO_STOC_EVOBJ), -108390, 1e-6);
  EXPECT_NEAR(real(ZK_DINFO_STOC_EVMU), 1150, 1e-6);
}

// Method 2 is refused after the benchmark and the wait-and-see models were solved; block Benders
// decomposition for a model of several scenarios (it would solve one); an equivalent kind that
// does not fit the chance sets is bad input.
TEST_F(SpSolve, MethodsThatCannotSolveAreRefusedAfterTheCompanionModels) {
  struct Case {
    int id, value, rc;
  };
  for (const Case &c : {Case{ZK_IPARAM_STOC_METHOD, 2, ZKERR_NOT_SUPPORTED},
                        Case{ZK_IPARAM_STOC_METHOD, 3, ZKERR_STOC_BAD_METHOD},
                        Case{ZK_IPARAM_STOC_DETEQ_TYPE, 2, ZKERR_ERROR_IN_INPUT}}) {
    fresh();
    read("smps/farmer");
    set(c.id, c.value);
    capture();
    int status = -1;
    EXPECT_EQ(solve(&status), c.rc) << c.id << " " << c.value;
    EXPECT_EQ(status, 12);
    int last = -1;
    ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_ERR_OPTIM, &last), 0);
    EXPECT_EQ(last, c.rc);
    EXPECT_NEAR(real(2288), -115405.55555555556, 1e-6) << c.value;
    double evobj = 0;
    EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &evobj), ZKERR_INFO_NOT_AVAILABLE);
    if (c.id == ZK_IPARAM_STOC_DETEQ_TYPE) {
      EXPECT_NE(log.find("\nDeteq-type: 2, #cc: 0\n"), std::string::npos);
    }
    // The summary of a solve without a solution: its two short lines.
    EXPECT_NE(log.find("\nSP solver is terminating.\n\nStatus          : 12\nTime            : "),
              std::string::npos)
        << log;
  }
}

TEST_F(SpSolve, AModelWithoutStochasticDataIsRefused) {
  const double cost[] = {1}, rhs[] = {1}, values[] = {1}, lower[] = {0}, upper[] = {10};
  const int begins[] = {0, 1}, rows[] = {0};
  ASSERT_EQ(ZKloadLPData(model, 1, 1, 1, 0, cost, rhs, "G", 1, begins, nullptr, values, rows, lower,
                         upper),
            0);
  EXPECT_EQ(ZKsolveSP(model, nullptr), ZKERR_STOC_NOT_LOADED);
  int last = -1;
  ASSERT_EQ(ZKgetInfo(model, ZK_IINFO_ERR_OPTIM, &last), 0);
  EXPECT_EQ(last, ZKERR_STOC_NOT_LOADED);
  EXPECT_EQ(ZKsolveSP(nullptr, nullptr), ZKERR_NULL_POINTER);
}

// The closing summary as the log receives it, with the figures the information query gives.
TEST_F(SpSolve, TheClosingSummaryHasItsFixedTexts) {
  read("smps/newsvendor");
  capture();
  ASSERT_EQ(solve(), 0);
  char expected[1024];
  std::snprintf(expected, sizeof expected,
                "\nSP solver is terminating.\n\nEVOBJ           : %-22.16g\nEVPI            : "
                "%-22.16g\nEVMU            : %-22.16g\nStatus          : %d\nSimplex iters   : "
                "%d\nBarrier iters   : %d\nNonlinear iters : %d\nLP nodes        : %d\nMILP "
                "nodes      : %d\nTime            : ",
                real(ZK_DINFO_STOC_EVOBJ), real(ZK_DINFO_STOC_EVPI), real(ZK_DINFO_STOC_EVMU),
                integer(ZK_IINFO_STOC_STATUS), integer(ZK_IINFO_STOC_SIM_ITER),
                integer(ZK_IINFO_STOC_BAR_ITER), integer(ZK_IINFO_STOC_NLP_ITER), integer(2302),
                integer(2304));
  EXPECT_NE(log.find(expected), std::string::npos) << log;
  EXPECT_NE(log.find("\nSP solver is initializing.\n"), std::string::npos);
  EXPECT_NE(log.find("\nSolving average model as benchmark model..."), std::string::npos);
  EXPECT_NE(log.find("\nWait-and-See obj value: -260, iters: "), std::string::npos);
  EXPECT_NE(log.find("\nWait-and-See obj range: -500 to -100"), std::string::npos);
  EXPECT_NE(log.find("\nWait-and-See status counts: #o:3, #f:0, #i:0, #u:0"), std::string::npos);
  EXPECT_NE(log.find("\nExpected Avr.obj value: -152, iters: "), std::string::npos);
  EXPECT_NE(log.find("\nSolving deteqi ...\n"), std::string::npos);
}

// Without a benchmark model there are no decisions to fix: no expected objective of them and no
// EVMU; without the wait-and-see models no EVPI.
TEST_F(SpSolve, FiguresWithoutTheirCompanionModelsAreNotAvailable) {
  read("smps/farmer");
  set(ZK_IPARAM_STOC_BENCHMARK_SCEN, -5);
  capture();
  ASSERT_EQ(solve(), 0);
  double value = 0;
  EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVMU, -1, &value), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(log.find("\nWA["), std::string::npos);
  EXPECT_NEAR(real(ZK_DINFO_STOC_EVPI), 7015.5555555555557, 1e-6);
  fresh();
  read("smps/farmer");
  set(ZK_IPARAM_STOC_CALC_EVPI, 0);
  ASSERT_EQ(solve(), 0);
  EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVPI, -1, &value), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_NEAR(real(ZK_DINFO_STOC_EVOBJ), -108390, 1e-6);
}

TEST_F(SpSolve, NoPathChangesTheOwnersSettings) {
  struct Case {
    int id, value;
  };
  for (const Case &c :
       {Case{ZK_IPARAM_STOC_PRINT_LEVEL, 2}, Case{ZK_IPARAM_STOC_METHOD, 2},
        Case{ZK_IPARAM_STOC_METHOD, 1}, Case{ZK_IPARAM_STOC_DETEQ_TYPE, 2},
        Case{ZK_IPARAM_STOC_BENCHMARK_SCEN, -1}, Case{ZK_IPARAM_STOC_BENCHMARK_SCEN, -3},
        Case{ZK_IPARAM_STOC_ITER_LIM, 3}, Case{ZK_IPARAM_STOC_WSBAS, 2}}) {
    for (const char *set_name : {"smps/farmer", "app0110"}) {
      fresh();
      read(set_name);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRINTLEVEL, 20), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 3), 0);
      set(c.id, c.value);
      capture();
      const OwnerSettings before = owner_settings_of(model, env);
      solve();
      EXPECT_TRUE(before.bytes == owner_settings_of(model, env).bytes) << set_name << " " << c.id;
    }
  }
}

// A sub-model solve with the stochastic budget used up solves nothing and says so.
TEST_F(SpSolve, AnExhaustedBudgetSolvesNothingAndIsNoSuccess) {
  read("smps/newsvendor");
  ASSERT_EQ(solve(), 0);
  StocData *sd = model->stoc_data;
  int error = -1;
  SolverModel *scenario = ZKgetScenarioModel(model, 0, &error);
  ASSERT_EQ(error, 0);
  const MipModelEdits none{};
  set(ZK_IPARAM_STOC_ITER_LIM, 1);
  sd->solve.simplex_iters = 2;
  int status = -1;
  EXPECT_EQ(
      spex_solve_sub_model(sd, scenario, 0, &status, nullptr, nullptr, nullptr, nullptr, none),
      ZKERR_ITERATION_LIMIT);
  EXPECT_EQ(status, 12);
  set(ZK_IPARAM_STOC_ITER_LIM, -1);
  ASSERT_EQ(ZKsetModelStocDouParameter(model, ZK_DPARAM_STOC_TIME_LIM, 0.0), 0);
  sd->run_stamp = {};
  EXPECT_EQ(
      spex_solve_sub_model(sd, scenario, 0, &status, nullptr, nullptr, nullptr, nullptr, none),
      ZKERR_TIME_LIMIT);
  EXPECT_EQ(status, 12);
  ZKdeleteModel(&scenario);
}

// min x + y s.t. x + y >= xi, x <= 2 (stage 0), y <= 5 (stage 1), xi uniform on 1 .. 10: the
// rows hold up to 7, so scenario 7 (xi = 8) is the first infeasible one and ends the
// wait-and-see computation.
TEST_F(SpSolve, AnInfeasibleScenarioEndsTheSolveWithItsVerdict) {
  const double cost[] = {1, 1}, rhs[] = {5}, lower[] = {0, 0}, upper[] = {2, 5}, values[] = {1, 1};
  const int begins[] = {0, 1, 2}, rows[] = {0, 0}, row_stage[] = {1}, col_stage[] = {0, 1};
  ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0, cost, rhs, "G", 2, begins, nullptr, values, rows, lower,
                         upper),
            0);
  ASSERT_EQ(ZKloadStageData(model, 2, row_stage, col_stage), 0);
  std::vector<double> probs(10, 0.1), outcomes;
  for (int k = 1; k <= 10; ++k) outcomes.push_back(k);
  ASSERT_EQ(ZKaddDiscreteIndep(model, 0, -5, 0, 10, probs.data(), outcomes.data(), 0), 0);
  set(ZK_IPARAM_STOC_PRINT_LEVEL, 6);
  capture();
  int status = -1;
  ASSERT_EQ(solve(&status), 0);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(integer(2286), 7);
  EXPECT_EQ(real(ZK_DINFO_STOC_PINFEAS), 1.0);
  double value = 0;
  EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &value), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(value, 1e30);
  EXPECT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVPI, -1, &value), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_NE(log.find("\nWS[6]: "), std::string::npos);
  EXPECT_EQ(log.find("\nWS[7]: "), std::string::npos);
  EXPECT_NE(log.find("\nWait-See model is infeasible due to scenario 7..."), std::string::npos);
  EXPECT_EQ(log.find("\nWait-and-See obj value"), std::string::npos);
}

// min x + y, x >= xi with probability alpha (xi uniform on 1 .. 10): the automatic kind takes
// the chance-constrained equivalent; its nested and block Benders decompositions give the same
// optimum.
struct ChanceSolve : SpSolve {
  void load(double alpha) {
    const double cost[] = {1, 1}, rhs[] = {5}, lower[] = {0, 0}, upper[] = {100, 10},
                 values[] = {1};
    const int begins[] = {0, 1, 1}, rows[] = {0}, row_stage[] = {1}, col_stage[] = {0, 1};
    ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0, cost, rhs, "G", 1, begins, nullptr, values, rows,
                           lower, upper),
              0);
    ASSERT_EQ(ZKloadStageData(model, 2, row_stage, col_stage), 0);
    std::vector<double> probs(10, 0.1), outcomes;
    for (int k = 1; k <= 10; ++k) outcomes.push_back(k);
    ASSERT_EQ(ZKaddDiscreteIndep(model, 0, -5, 0, 10, probs.data(), outcomes.data(), 0), 0);
    ASSERT_EQ(ZKaddChanceConstraint(model, 'G', 1, rows, alpha), 0);
  }
};

TEST_F(ChanceSolve, TheAutomaticKindTakesTheChanceConstrainedEquivalent) {
  load(0.9);
  set(ZK_IPARAM_STOC_CALC_EVPI, 0);
  capture();
  int status = -1;
  ASSERT_EQ(solve(&status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(real(ZK_DINFO_STOC_EVOBJ), 9, 1e-6);
  EXPECT_NE(log.find("\nSolving deteqc ...\n"), std::string::npos);
  set(ZK_IPARAM_STOC_METHOD, 1);
  ASSERT_EQ(solve(&status), 0);
  EXPECT_EQ(status, 2);
  EXPECT_NEAR(real(ZK_DINFO_STOC_EVOBJ), 9, 1e-6);
  set(ZK_IPARAM_STOC_METHOD, 3);
  ASSERT_EQ(solve(&status), 0);
  EXPECT_EQ(status, 1);
  EXPECT_NEAR(real(ZK_DINFO_STOC_EVOBJ), 9, 1e-6);
  int kept = -1;
  ASSERT_EQ(ZKgetModelStocIntParameter(model, ZK_IPARAM_STOC_METHOD, &kept), 0);
  EXPECT_EQ(kept, 3);
  set(ZK_IPARAM_STOC_METHOD, 0);
  ASSERT_EQ(solve(&status), 0);
  EXPECT_NEAR(real(ZK_DINFO_STOC_EVOBJ), 9, 1e-6);
}

// What a progress callback sees during the solve of the farmer's (continuous) equivalent: the
// equivalent's own iterations plus those of the companion models, and the wait-and-see objective
// as the best bound.
struct Watch {
  SolverModel *owner = nullptr;
  int answered = 0;
  double bound = 0;
  int iterations = -1;
};

int watch_progress(SolverModel *m, int location, void *user) {
  auto *w = static_cast<Watch *>(user);
  if (m == w->owner || m->parent_stoc_data == nullptr) return 0;
  int iterations = -1;
  double bound = 0;
  if (ZKgetQuickbackInfo(m, location, ZK_IINFO_CUR_ITER, &iterations) == 0 &&
      ZKgetQuickbackInfo(m, location, ZK_DINFO_CUR_BEST_BOUND, &bound) == 0) {
    ++w->answered;
    w->bound = bound;
    w->iterations = iterations;
  }
  return 0;
}

TEST_F(SpSolve, ProgressQueriesOnTheBuiltModelsAnswerForTheWholeSolve) {
  read("smps/farmer");
  Watch watch;
  watch.owner = model;
  ASSERT_EQ(ZKsetCallback(model, watch_progress, &watch), 0);
  ASSERT_EQ(solve(), 0);
  EXPECT_GT(watch.answered, 0);
  EXPECT_NEAR(watch.bound, -115405.55555555556, 1e-6);
  EXPECT_GE(watch.iterations, 0);
  EXPECT_LE(watch.iterations, integer(ZK_IINFO_STOC_SIM_ITER) + 1000);
}

}  // namespace

// The implicit equivalent starts from the basis the wait-and-see solves leave (the scenarios
// themselves solved cold, so that only the equivalent's start differs); with the owner's
// ZK_IPARAM_SOLVER_RESTART set it starts cold. Both reach the same optimum. (app0110's columns
// include integers: its scenarios leave no bases and its equivalent is solved as a MIP.)
TEST_F(SpSolve, TheImplicitEquivalentStartsFromTheWaitAndSeeBases) {
  struct Case {
    const char *set;
    double evobj;
  };
  for (const Case &c :
       {Case{"smps/app0110R", 42}, Case{"smps/farmer", -108390}, Case{"smps/KandW3R", 2613}}) {
    for (int restart : {0, 1}) {
      fresh();
      log.clear();
      read(c.set);
      set(ZK_IPARAM_STOC_WSBAS, 0);
      set(ZK_IPARAM_STOC_PRINT_LEVEL, 2);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, restart), 0);
      capture();
      ASSERT_EQ(solve(), 0) << c.set;
      EXPECT_NEAR(real(ZK_DINFO_STOC_EVOBJ), c.evobj, tolerance(c.evobj)) << c.set;
      EXPECT_EQ(log.find("Loaded advanced basis (deteqi)") != std::string::npos, restart == 0)
          << c.set << " " << restart;
      EXPECT_EQ(log.find("Failed to load advanced basis"), std::string::npos) << c.set;
    }
  }
}

// The refusals of the advanced basis, and its basis: as many basic statuses as rows.
TEST_F(SpSolve, TheAdvancedBasisNeedsTheEquivalentAndTheScenarioBases) {
  EXPECT_EQ(spex_deteq_advanced_basis(nullptr), ZKERR_STOC_NOT_LOADED);
  read("smps/farmer");
  StocData *sd = model->stoc_data;
  EXPECT_EQ(spex_deteq_advanced_basis(sd), ZKERR_NULL_POINTER);
  ASSERT_EQ(solve(), 0);
  SolverModel *deteq = sd->deteq_models[0];
  ASSERT_NE(deteq, nullptr);
  EXPECT_EQ(spex_deteq_advanced_basis(sd), 0);
  std::vector<int> cols(static_cast<size_t>(deteq->num_cols)),
      rows(static_cast<size_t>(deteq->num_rows));
  ASSERT_EQ(ZKgetBasis(deteq, cols.data(), rows.data()), 0);
  int basic = 0;
  for (int s : cols) basic += s >= 0;
  for (int s : rows) basic += s >= 0;
  EXPECT_EQ(basic, deteq->num_rows);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, 1), 0);
  sd->solve.scen_basis.clear();
  EXPECT_EQ(spex_deteq_advanced_basis(sd), 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, 0), 0);
  EXPECT_EQ(spex_deteq_advanced_basis(sd), ZKERR_INFO_NOT_AVAILABLE);
}
