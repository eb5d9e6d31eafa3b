// Block Benders decomposition: ZKsolveSBD on netlib's stocfor1 (optimum -4.1131976219E+04) over
// its block structure and over stages given by hand, on app0110's implicit deterministic
// equivalent with the blocks of its two-stage decomposition (an integer master; optimum 134/3),
// the solution copied back into the model, the refusals, the limits between passes, the models
// it leaves behind (none) and a block infeasible for every master point. Through ZKsolveSP:
// method 3 on a model of several scenarios is refused, and the chance-constrained equivalent is
// decomposed.
#include <gtest/gtest.h>

#include <cmath>
#include <sstream>
#include <string>
#include <vector>

#include "model/solver_env.h"
#include "model/solver_model.h"
#include "stochastic/sbd.h"
#include "tests/support/model_fixture.h"
#include "tests/support/mps_test_files.h"
#include "tests/support/temp_folder.h"
#include "zunka.h"

namespace {

constexpr double kStocfor1 = -4.1131976219e+04;
constexpr double kApp0110 = 44.666666666666667;
const std::string kDir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";

double tolerance(double v) {
  return 1e-7 * std::max(1.0, std::fabs(v));
}

int model_count(const SolverEnv *env) {
  int count = 0;
  for (const ModelListNode *n = env->model_list; n; n = n->next) ++count;
  return count;
}

struct Sbd : ModelFixture {
  // stocfor1 and the period (1 .. 7) of each row and column: the last digit of the names.
  void read_stocfor1() {
    const std::string text = mpstest::fixture_text("netlib/stocfor1.mps.gz");
    const std::string path = dir.write("stocfor1.mps", text);
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 1), 0);
    row_period.clear();
    col_period.clear();
    std::istringstream in(text);
    std::string line, section, last_col;
    bool objective_seen = false;
    while (std::getline(in, line)) {
      if (!line.empty() && line.back() == '\r') line.pop_back();
      if (!line.empty() && line[0] != ' ') {
        section = line.substr(0, line.find(' '));
        continue;
      }
      std::istringstream fields(line);
      std::string a, b;
      fields >> a >> b;
      if (section == "ROWS") {
        if (a == "N" && !objective_seen) {
          objective_seen = true;
          continue;
        }
        row_period.push_back(b.back() - '0');
      } else if (section == "COLUMNS" && a != last_col) {
        last_col = a;
        col_period.push_back(a.back() - '0');
      }
    }
    ASSERT_EQ(static_cast<int>(row_period.size()), model->num_rows);
    ASSERT_EQ(static_cast<int>(col_period.size()), model->num_cols);
  }
  // Stage 0 periods 1 to 3, stage 1 periods 4 to 7: each row uses the columns of its period and
  // the one before, so the second stage meets the first in stage 0's columns only.
  void two_stages(std::vector<int> *rows, std::vector<int> *cols) {
    for (int p : row_period) rows->push_back(p <= 3 ? 0 : 1);
    for (int p : col_period) cols->push_back(p <= 3 ? 0 : 1);
  }
  // Stage 0: periods 1 and 2 and the columns of period 5; block 1: periods 3 and 4 and the rows
  // of period 5; block 2: periods 6 and 7.
  void three_stages(std::vector<int> *rows, std::vector<int> *cols) {
    auto stage = [](int period, bool row) {
      if (period <= 2) return 0;
      if (period == 5) return row ? 1 : 0;
      return period <= 5 ? 1 : 2;
    };
    for (int p : row_period) rows->push_back(stage(p, true));
    for (int p : col_period) cols->push_back(stage(p, false));
  }
  double dinfo(int item) {
    double v = NAN;
    EXPECT_EQ(ZKgetInfo(model, item, &v), 0) << item;
    return v;
  }
  int iinfo(int item) {
    int v = -1;
    EXPECT_EQ(ZKgetInfo(model, item, &v), 0) << item;
    return v;
  }
  // c'x and the largest row violation of the model's own data at x.
  void check_point(SolverModel *m, const std::vector<double> &x, double objective) {
    const int rows = m->num_rows, cols = m->num_cols;
    std::vector<double> cost(cols), rhs(rows), lower(cols), upper(cols), values(m->num_nz + 1);
    std::vector<int> begins(cols + 1), lengths(cols), index(m->num_nz + 1);
    std::vector<char> types(rows + 1);
    int sense = 0;
    double constant = 0;
    ASSERT_EQ(
        ZKgetLPData(m, &sense, &constant, cost.data(), rhs.data(), types.data(), begins.data(),
                    lengths.data(), values.data(), index.data(), lower.data(), upper.data()),
        0);
    double value = constant;
    std::vector<double> activity(rows, 0.0);
    for (int j = 0; j < cols; ++j) {
      value += cost[j] * x[j];
      EXPECT_GE(x[j], lower[j] - 1e-6) << j;
      EXPECT_LE(x[j], upper[j] + 1e-6) << j;
      for (int k = begins[j]; k < begins[j] + lengths[j]; ++k)
        activity[index[k]] += values[k] * x[j];
    }
    EXPECT_NEAR(value, objective, 1e-6 * std::max(1.0, std::fabs(objective)));
    for (int i = 0; i < rows; ++i) {
      const double scale = 1e-6 * std::max(1.0, std::fabs(rhs[i]));
      if (types[i] != 'L') {
        EXPECT_GE(activity[i], rhs[i] - scale) << i;
      }
      if (types[i] != 'G') {
        EXPECT_LE(activity[i], rhs[i] + scale) << i;
      }
    }
  }
  zktest::TempFolder dir;
  std::vector<int> row_period, col_period;
};

// The stages given by hand: the optimum, the solution record of a continuous model (status,
// method 9, POBJ = DOBJ, a point of the model with that objective), no stochastic data and no
// model left behind, and the environment's settings as they were.
TEST_F(Sbd, Stocfor1OverStagesGivenByHandGivesItsOptimum) {
  read_stocfor1();
  std::vector<int> rows, cols;
  two_stages(&rows, &cols);
  const int models = model_count(env);
  int print = -1, mip_print = -1, external = -1;
  ASSERT_EQ(ZKgetEnvIntParameter(env, ZK_IPARAM_LP_PRINTLEVEL, &print), 0);
  ASSERT_EQ(ZKgetEnvIntParameter(env, ZK_IPARAM_MIP_PRINTLEVEL, &mip_print), 0);
  ASSERT_EQ(ZKgetEnvIntParameter(env, ZK_IPARAM_SPLEX_USE_EXTERNAL, &external), 0);
  int status = -1;
  ASSERT_EQ(ZKsolveSBD(model, 2, rows.data(), cols.data(), &status), 0);
  EXPECT_TRUE(status == 1 || status == 2) << status;
  EXPECT_NEAR(dinfo(ZK_DINFO_POBJ), kStocfor1, 1e-6 * std::fabs(kStocfor1));
  EXPECT_EQ(dinfo(ZK_DINFO_POBJ), dinfo(ZK_DINFO_DOBJ));
  EXPECT_EQ(iinfo(ZK_IINFO_METHOD), 9);
  EXPECT_EQ(iinfo(ZK_IINFO_DUAL_STATUS), 12);
  int solution_status = -1;
  ASSERT_EQ(ZKgetSolutionStatus(model, &solution_status), 0);
  EXPECT_EQ(solution_status, status);
  std::vector<double> x(model->num_cols);
  ASSERT_EQ(ZKgetPrimalSolution(model, x.data()), 0);
  check_point(model, x, kStocfor1);
  EXPECT_EQ(model->stoc_data, nullptr);
  EXPECT_EQ(model_count(env), models);
  int after = -2;
  ASSERT_EQ(ZKgetEnvIntParameter(env, ZK_IPARAM_LP_PRINTLEVEL, &after), 0);
  EXPECT_EQ(after, print);
  ASSERT_EQ(ZKgetEnvIntParameter(env, ZK_IPARAM_MIP_PRINTLEVEL, &after), 0);
  EXPECT_EQ(after, mip_print);
  ASSERT_EQ(ZKgetEnvIntParameter(env, ZK_IPARAM_SPLEX_USE_EXTERNAL, &after), 0);
  EXPECT_EQ(after, external);
}

// The progress table goes to the log at every print level (0 and up), the start line from level
// 1 on; the model's own node-solve parameters are the same afterwards.
TEST_F(Sbd, ThePrintLevelChoosesTheLinesAndTheModelKeepsItsParameters) {
  for (int level : {0, 1}) {
    fresh();
    read_stocfor1();
    std::string log;
    ASSERT_EQ(ZKsetModelLogfunc(model, mpstest::append_log_line, &log), 0);
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, level), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_SCALE, 1), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 3), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_SOLVER_OPTTOL, 2e-7), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_LP_PIV_ZEROTOL, 3e-9), 0);
    std::vector<int> rows, cols;
    two_stages(&rows, &cols);
    ASSERT_EQ(ZKsolveSBD(model, 2, rows.data(), cols.data(), nullptr), 0) << level;
    const bool table = log.find("\n\nPass    Iters  oCuts+fCuts") != std::string::npos;
    const bool start = log.find("\nSBD solver is initializing.\n") != std::string::npos;
    EXPECT_TRUE(table) << level;
    EXPECT_EQ(start, level >= 1) << level;
    int scale = 0, presolve = 0;
    double opt_tol = 0, piv_tol = 0;
    ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_LP_SCALE, &scale), 0);
    ASSERT_EQ(ZKgetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, &presolve), 0);
    ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_SOLVER_OPTTOL, &opt_tol), 0);
    ASSERT_EQ(ZKgetModelDouParameter(model, ZK_DPARAM_LP_PIV_ZEROTOL, &piv_tol), 0);
    EXPECT_EQ(scale, 1);
    EXPECT_EQ(presolve, 3);
    EXPECT_EQ(opt_tol, 2e-7);
    EXPECT_EQ(piv_tol, 3e-9);
  }
}

// The block structure the model's own search finds (type 6, stage 0 the linking block) when it
// finds at least one block besides block 0; otherwise the two stages of periods 1-3 and 4-7. A
// decomposition whose blocks the method cannot bring to agreement ends with an error, never
// with a point it did not prove.
TEST_F(Sbd, Stocfor1OverItsBlockStructureGivesItsOptimum) {
  read_stocfor1();
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_DECOMPOSITION_TYPE, 6), 0);
  ASSERT_EQ(ZKfindBlockStructure(model, 0, 6), 0);
  int blocks = 0, type = 0;
  ASSERT_EQ(ZKgetBlockStructure(model, &blocks, nullptr, nullptr, &type), 0);
  int status = -1;
  if (blocks >= 2) {
    EXPECT_EQ(type, 6);
    ASSERT_EQ(ZKsolveSBD(model, 0, nullptr, nullptr, &status), 0);
  } else {
    std::vector<int> rows, cols;
    two_stages(&rows, &cols);
    ASSERT_EQ(ZKsolveSBD(model, 2, rows.data(), cols.data(), &status), 0);
  }
  EXPECT_TRUE(status == 1 || status == 2) << status;
  EXPECT_NEAR(dinfo(ZK_DINFO_POBJ), kStocfor1, 1e-6 * std::fabs(kStocfor1));

  fresh();
  read_stocfor1();
  std::vector<int> rows, cols;
  three_stages(&rows, &cols);
  const int rc = ZKsolveSBD(model, 3, rows.data(), cols.data(), &status);
  if (rc == 0) {
    EXPECT_NEAR(dinfo(ZK_DINFO_POBJ), kStocfor1, 1e-6 * std::fabs(kStocfor1));
  } else {
    EXPECT_EQ(status, 12);
  }
}

// The iteration limit of the stochastic solve and the progress callback stop the passes; the
// literal loop never looked at either.
int stop_in_stochastic_solve(SolverModel *, int location, void *) {
  return location == 16 ? 1 : 0;
}

TEST_F(Sbd, TheLimitsAndTheCallbackStopThePasses) {
  struct Case {
    bool callback;
    int rc;
  };
  for (const Case &c : {Case{false, ZKERR_ITERATION_LIMIT}, Case{true, ZKERR_USER_INTERRUPT}}) {
    fresh();
    read_stocfor1();
    std::vector<int> rows, cols;
    two_stages(&rows, &cols);
    if (c.callback)
      ASSERT_EQ(ZKsetCallback(model, stop_in_stochastic_solve, nullptr), 0);
    else
      ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_ITER_LIM, 1), 0);
    const int models = model_count(env);
    int status = -1;
    EXPECT_EQ(ZKsolveSBD(model, 2, rows.data(), cols.data(), &status), c.rc);
    EXPECT_EQ(status, 12);
    EXPECT_EQ(iinfo(ZK_IINFO_ERR_OPTIM), c.rc);
    EXPECT_EQ(model_count(env), models);
    EXPECT_EQ(model->stoc_data, nullptr);
  }
}

// min x + y, x in [0, 1], y >= 0 (block 1) with y <= -1: the block is infeasible for every x, its
// feasibility cut has no coefficients, and the model is infeasible (the literal store refused
// the empty row with 2025). One stage: the master alone, solved in one pass.
TEST_F(Sbd, ABlockInfeasibleForEveryMasterPointMakesTheModelInfeasible) {
  const double cost[] = {1, 1}, rhs[] = {-1}, lower[] = {0, 0}, upper[] = {1, 1e30}, values[] = {1};
  const int begins[] = {0, 0, 1}, index[] = {0};
  ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0, cost, rhs, "L", 1, begins, nullptr, values, index,
                         lower, upper),
            0);
  int rows[] = {1}, cols[] = {0, 1}, status = -1;
  ASSERT_EQ(ZKsolveSBD(model, 2, rows, cols, &status), 0);
  EXPECT_EQ(status, 3);
  EXPECT_EQ(iinfo(ZK_IINFO_DUAL_STATUS), 6);

  fresh();
  const double rhs1[] = {2};
  ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0, cost, rhs1, "G", 1, begins, nullptr, values, index,
                         lower, upper),
            0);
  int stage0_rows[] = {0}, stage0_cols[] = {0, 0};
  ASSERT_EQ(ZKsolveSBD(model, 1, stage0_rows, stage0_cols, &status), 0);
  EXPECT_TRUE(status == 1 || status == 2) << status;
  EXPECT_NEAR(dinfo(ZK_DINFO_POBJ), 2, 1e-9);
}

// min -x + 2y, y >= x >= 0 (x in stage 0, y and the row in block 1), bounds not truncated: the
// first master (theta fixed at 0) is unbounded along x, the block along that ray is bounded and
// its cut theta >= 2x bounds the master; the optimum is 0 (the literal ray test called the
// model unbounded, 2328).
TEST_F(Sbd, AnUnboundedFirstMasterIsBoundedByTheBlocksRayCut) {
  const double cost[] = {-1, 2}, rhs[] = {0}, lower[] = {0, 0}, upper[] = {1e30, 1e30},
               values[] = {-1, 1};
  const int begins[] = {0, 1, 2}, index[] = {0, 0};
  ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0, cost, rhs, "G", 2, begins, nullptr, values, index,
                         lower, upper),
            0);
  ASSERT_EQ(ZKsetModelStocDouParameter(model, ZK_DPARAM_STOC_INFBND, 1e30), 0);
  int rows[] = {1}, cols[] = {0, 1}, status = -1;
  ASSERT_EQ(ZKsolveSBD(model, 2, rows, cols, &status), 0);
  EXPECT_TRUE(status == 1 || status == 2) << status;
  EXPECT_NEAR(dinfo(ZK_DINFO_POBJ), 0, 1e-9);
}

TEST_F(Sbd, RefusalsLeaveTheStatusAsTheyShould) {
  read_stocfor1();
  std::vector<int> rows(model->num_rows, 0), cols(model->num_cols, 0);
  int status = -7;
  EXPECT_EQ(ZKsolveSBD(model, 1, rows.data(), nullptr, &status), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(status, -7);
  EXPECT_EQ(ZKsolveSBD(model, 1, nullptr, cols.data(), nullptr), ZKERR_ERROR_IN_INPUT);
  // No stored structure and ZK_IPARAM_DECOMPOSITION_TYPE not 6.
  EXPECT_EQ(ZKsolveSBD(model, 0, nullptr, nullptr, &status), ZKERR_BAD_DECOMPOSITION_TYPE);
  EXPECT_EQ(status, 12);
  EXPECT_EQ(iinfo(ZK_IINFO_ERR_OPTIM), ZKERR_BAD_DECOMPOSITION_TYPE);
  // A stored structure of one block.
  ASSERT_EQ(ZKloadBlockStructure(model, 1, rows.data(), cols.data(), 6), 0);
  EXPECT_EQ(ZKsolveSBD(model, 0, nullptr, nullptr, &status), ZKERR_STOC_BAD_TIME_STAGES);
  EXPECT_EQ(ZKsolveSBD(nullptr, 0, nullptr, nullptr, nullptr), ZKERR_NULL_POINTER);
}

struct App0110 : Sbd {
  void read() {
    const std::string base = kDir + "app0110";
    ASSERT_EQ(ZKreadSMPSFile(model, (base + ".cor").c_str(), (base + ".time").c_str(),
                             (base + ".stoch").c_str(), 0),
              0);
  }
};

// The implicit equivalent with the blocks of its two-stage decomposition (stages {2, 1}: the
// non-leaf nodes, which hold the 4 integer columns, in block 0, each leaf a block): an integer
// master, the equivalent's optimum, and a solution of the equivalent with that objective copied
// into its integer record. The structure is stored with link type 3, which ZKsolveSBD refuses
// without stage arrays.
TEST_F(App0110, TheImplicitEquivalentOverItsDecompositionBlocksGivesItsOptimum) {
  for (int candidates : {-1, 3}) {
    fresh();
    read();
    const int scheme[] = {2, 1};
    ASSERT_EQ(ZKaggregateStages(model, scheme, 2), 0);
    ASSERT_EQ(ZKsetDeteqBlockStructure(model), 0);
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, 0, &error);
    ASSERT_EQ(error, 0);
    std::vector<int> rows(d->num_rows), cols(d->num_cols);
    int blocks = 0, type = 0;
    ASSERT_EQ(ZKgetBlockStructure(d, &blocks, rows.data(), cols.data(), &type), 0);
    ASSERT_EQ(blocks, 10);
    EXPECT_EQ(ZKsolveSBD(d, 0, nullptr, nullptr, nullptr), ZKERR_BAD_DECOMPOSITION_TYPE);
    ASSERT_EQ(ZKsetModelStocIntParameter(d, ZK_IPARAM_STOC_SBD_NUMCANDID, candidates), 0);
    const int models = model_count(env);
    int status = -1;
    ASSERT_EQ(ZKsolveSBD(d, blocks, rows.data(), cols.data(), &status), 0) << candidates;
    EXPECT_EQ(status, 1);
    double objective = 0, bound = 0;
    ASSERT_EQ(ZKgetInfo(d, ZK_DINFO_MIP_OBJ, &objective), 0);
    ASSERT_EQ(ZKgetInfo(d, ZK_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_NEAR(objective, kApp0110, tolerance(kApp0110));
    EXPECT_EQ(objective, bound);
    std::vector<double> x(d->num_cols);
    ASSERT_EQ(ZKgetMIPPrimalSolution(d, x.data()), 0);
    check_point(d, x, objective);
    EXPECT_EQ(model_count(env), models);
    EXPECT_EQ(d->stoc_data, nullptr);
  }
}

// Block Benders decomposition reads one scenario whose stages meet in stage 0 only: app0110 has
// nine scenarios and its stage 2 uses stage 1's columns.
TEST_F(App0110, MethodThreeOfAModelOfSeveralScenariosIsRefused) {
  read();
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_METHOD, 3), 0);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_CALC_EVPI, 0), 0);
  int status = -1;
  EXPECT_EQ(ZKsolveSP(model, &status), ZKERR_STOC_BAD_METHOD);
  EXPECT_EQ(status, 12);
}

// min x + y, x >= xi with probability alpha (xi uniform on 1 .. 10), decomposed: its indicators
// and probability row are the master (an integer one), x and y the block. With candidates the
// master's best solutions are evaluated before the cuts reach it.
TEST_F(Sbd, TheChanceConstrainedEquivalentIsDecomposed) {
  for (int candidates : {-1, 3}) {
    fresh();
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
    ASSERT_EQ(ZKaddChanceConstraint(model, 'G', 1, rows, 0.9), 0);
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_CALC_EVPI, 0), 0);
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_METHOD, 3), 0);
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_SBD_NUMCANDID, candidates), 0);
    const int models = model_count(env);
    int status = -1;
    ASSERT_EQ(ZKsolveSP(model, &status), 0) << candidates;
    EXPECT_EQ(status, 1);
    double evobj = 0;
    ASSERT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &evobj), 0);
    EXPECT_NEAR(evobj, 9, 1e-6) << candidates;
    std::vector<double> x(2);
    ASSERT_EQ(ZKgetScenarioPrimalSolution(model, -1, x.data(), nullptr), 0);
    EXPECT_NEAR(x[0], 9, 1e-6);
    // The equivalent stays (the record keeps it); nothing else does.
    EXPECT_EQ(model_count(env), models + 1);
  }
}

// A store grows to 1.2 times what its rows and entries need; a row without entries (an empty
// feasibility cut) is a row like any other.
TEST(SbdCutStore, GrowsByAFifthAndTakesRowsWithoutEntries) {
  int error = -1;
  auto store = spex_sbd_cutstore_create(1, 1, &error);
  ASSERT_EQ(error, 0);
  auto row = spex_sbd_cutstore_create(3, 1, &error);
  row->col_index = {0, 2, 5};
  row->value = {1.5, -2, 4};
  row->row_start = {0, 3};
  row->rhs[0] = 7;
  row->block[0] = 1;
  row->rows = 1;
  row->nonzeros = 3;
  ASSERT_EQ(spex_sbd_cutstore_append(store.get(), *row), 0);
  EXPECT_EQ(store->nz_cap, 3);
  EXPECT_EQ(store->row_cap, 1);
  ASSERT_EQ(spex_sbd_cutstore_append(store.get(), *row), 0);
  EXPECT_EQ(store->nz_cap, 7);
  EXPECT_EQ(store->row_cap, 2);
  EXPECT_EQ(store->rows, 2);
  EXPECT_EQ(store->nonzeros, 6);
  EXPECT_EQ(store->row_start[1], 3);
  EXPECT_EQ(store->row_start[2], 6);
  EXPECT_EQ(store->col_index[4], 2);
  EXPECT_EQ(store->value[5], 4);
  EXPECT_EQ(store->rhs[1], 7);
  EXPECT_EQ(store->block[1], 1);

  auto empty = spex_sbd_cutstore_create(1, 1, &error);
  auto no_entries = spex_sbd_cutstore_create(1, 1, &error);
  no_entries->rows = 1;
  no_entries->block[0] = -1;
  ASSERT_EQ(spex_sbd_cutstore_append(empty.get(), *no_entries), 0);
  EXPECT_EQ(empty->rows, 1);
  EXPECT_EQ(empty->nonzeros, 0);
  auto nothing = spex_sbd_cutstore_create(1, 1, &error);
  EXPECT_EQ(spex_sbd_cutstore_append(empty.get(), *nothing), 0);
  auto fresh = spex_sbd_cutstore_create(1, 1, &error);
  EXPECT_EQ(spex_sbd_cutstore_append(fresh.get(), *nothing), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(spex_sbd_cutstore_create(0, 1, &error), nullptr);
  EXPECT_EQ(error, ZKERR_ERROR_IN_INPUT);
}

// A full pool ignores pushes; pops give the last candidate first, then status 12.
TEST(SbdCandidatePool, KeepsTheFirstCandidatesAndPopsTheLastFirst) {
  int error = -1;
  auto pool = spex_sbd_pool_create(3, 2, &error);
  ASSERT_EQ(error, 0);
  for (int k = 0; k < 5; ++k) {
    const double values[] = {1.0 * k, 10.0 * k};
    spex_sbd_pool_push(pool.get(), 2, values, 100.0 + k, 5);
  }
  std::vector<double> values;
  double objective = 0;
  int status = 0;
  for (int k = 2; k >= 0; --k) {
    spex_sbd_pool_pop(pool.get(), &values, &objective, &status);
    EXPECT_EQ(status, 5);
    EXPECT_EQ(objective, 100.0 + k);
    EXPECT_EQ(values, (std::vector<double>{1.0 * k, 10.0 * k}));
  }
  spex_sbd_pool_pop(pool.get(), &values, &objective, &status);
  EXPECT_EQ(status, 12);
  EXPECT_EQ(spex_sbd_pool_create(3, 0, &error), nullptr);
  EXPECT_EQ(error, ZKERR_ERROR_IN_INPUT);
}

}  // namespace
