// Deterministic equivalents: the explicit equivalent of app0110, the public SMPS sets and our
// farmer and newsvendor sets solves to the stochastic optimum that the extensive-form script
// (tests/tools/smps_extensive.py, an independent SciPy HiGHS solve) gives; its layout (scenario
// blocks with their costs weighed, types kept, the non-anticipativity rows in their order and
// their names); and the builder's cache, refusals and deletions.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <tuple>
#include <vector>

#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

const std::string kDir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";

struct Deteq : ModelFixture {
  void read(const std::string &set) {
    const std::string base = kDir + set;
    ASSERT_EQ(ZKreadSMPSFile(model, (base + ".cor").c_str(), (base + ".time").c_str(),
                             (base + ".stoch").c_str(), 0),
              0)
        << set;
  }
  double solved(SolverModel *m) {
    int status = 0;
    EXPECT_EQ(ZKsolveMIP(m, &status), 0);
    double objective = NAN;
    EXPECT_EQ(ZKgetInfo(m, ZK_DINFO_MIP_OBJ, &objective), 0);
    return objective;
  }
  int info(int item) {
    int value = -1;
    EXPECT_EQ(ZKgetStocInfo(model, item, -1, &value), 0) << item;
    return value;
  }
  SolverModel *scenario(int k) {
    int error = -1;
    SolverModel *s = ZKgetScenarioModel(model, k, &error);
    EXPECT_EQ(error, 0);
    return s;
  }
};

// Column j's entries of a model as (row, value) pairs.
std::vector<std::pair<int, double>> column(const SolverModel *m, int j) {
  std::vector<std::pair<int, double>> entries;
  for (int k = m->col_begin[j]; k < m->col_begin[j] + m->col_len[j]; ++k)
    entries.emplace_back(m->a_rows[k], m->a_values[k]);
  std::sort(entries.begin(), entries.end());
  return entries;
}

TEST_F(Deteq, EquivalentsSolveToTheStochasticOptimum) {
  struct Case {
    const char *set;
    double evobj;
    int explicit_rows, explicit_cols, implicit_rows, implicit_cols;
  };
  // The optima of the extensive-form script.
  const Case cases[] = {{"app0110", 44.666666666666667, 497, 540, 129, 268},
                        {"smps/KandW3R", 2613, -1, -1, -1, -1},
                        {"smps/app0110R", 42, -1, -1, -1, -1},
                        {"smps/bug", 0.5, -1, -1, -1, -1},
                        {"smps/farmer", -108390, -1, -1, -1, -1},
                        {"smps/newsvendor", -155, -1, -1, -1, -1}};
  for (const Case &c : cases) {
    fresh();
    read(c.set);
    for (const auto &[kind, rows, cols, row_item, col_item] :
         {std::tuple{1, c.explicit_rows, c.explicit_cols, 2236, 2234},
          std::tuple{0, c.implicit_rows, c.implicit_cols, 2232, 2230}}) {
      int error = -1;
      SolverModel *d = ZKgetDeteqModel(model, kind, &error);
      ASSERT_EQ(error, 0) << c.set << " " << kind;
      ASSERT_NE(d, nullptr);
      EXPECT_NEAR(solved(d), c.evobj, 1e-7 * std::max(1.0, std::fabs(c.evobj)))
          << c.set << " " << kind;
      if (rows >= 0) {
        EXPECT_EQ(d->num_rows, rows);
        EXPECT_EQ(d->num_cols, cols);
      }
      EXPECT_EQ(d->num_rows, info(row_item)) << c.set;
      EXPECT_EQ(d->num_cols, info(col_item)) << c.set;
    }
  }
}

// The farmer's implicit equivalent: the root's three columns, then each scenario node's
// columns, its costs weighed; a scenario node's rows hold the root block in the root's columns
// and its own block in its own.
TEST_F(Deteq, ImplicitNodesShareTheirAncestorsColumns) {
  read("smps/farmer");
  int error = -1;
  SolverModel *d = ZKgetDeteqModel(model, 0, &error);
  ASSERT_EQ(error, 0);
  int root_cols = 0, root_rows = 0;
  ASSERT_EQ(ZKgetStocInfo(model, 2242, 0, &root_cols), 0);
  ASSERT_EQ(ZKgetStocInfo(model, 2243, 0, &root_rows), 0);
  const int n = model->num_cols, m = model->num_rows;
  const int own_cols = n - root_cols, own_rows = m - root_rows;
  for (int s = 0; s < 3; ++s) {
    SolverModel *sc = scenario(s);
    double p = 0;
    ASSERT_EQ(ZKgetProbabilityByScenario(model, s, &p), 0);
    int first_col = -1, first_row = -1;
    ASSERT_EQ(ZKgetStocInfo(model, 2228, s + 1, &first_col), 0);
    ASSERT_EQ(ZKgetStocInfo(model, 2229, s + 1, &first_row), 0);
    EXPECT_EQ(first_col, root_cols + s * own_cols);
    EXPECT_EQ(first_row, root_rows + s * own_rows);
    // Scenario column j of the model sits at the root's column j or at the node's.
    for (int j = 0; j < n; ++j) {
      const bool root = j < root_cols;
      const int c = root ? j : first_col + j - root_cols;
      if (!root) {
        EXPECT_NEAR(d->obj_coef[c], p * sc->obj_coef[j], 1e-12) << j;
      }
      std::vector<std::pair<int, double>> own;
      for (const auto &[row, v] : column(d, c))
        if (row < root_rows || (row >= first_row && row < first_row + own_rows))
          own.emplace_back(row < root_rows ? row : row - first_row + root_rows, v);
      EXPECT_EQ(own, column(sc, j)) << s << " " << j;
    }
    ZKdeleteModel(&sc);
  }
}

// The first-stage decisions of both equivalents: the farmer plants 170, 80 and 250 acres, the
// newsvendor buys 100.
TEST_F(Deteq, EquivalentsTakeTheKnownFirstStageDecisions) {
  struct Case {
    const char *set;
    std::vector<double> first_stage;
  };
  for (const Case &c : {Case{"smps/farmer", {170, 80, 250}}, Case{"smps/newsvendor", {100}}}) {
    fresh();
    read(c.set);
    for (int kind : {0, 1}) {
      int error = -1;
      SolverModel *d = ZKgetDeteqModel(model, kind, &error);
      ASSERT_EQ(error, 0);
      solved(d);
      std::vector<double> x(static_cast<size_t>(d->num_cols));
      ASSERT_EQ(ZKgetMIPPrimalSolution(d, x.data()), 0);
      for (size_t j = 0; j < c.first_stage.size(); ++j)
        EXPECT_NEAR(x[j], c.first_stage[j], 1e-6) << c.set << " " << kind << " " << j;
    }
  }
}

// Block s of the explicit equivalent is scenario s's model with its costs times p(s); the
// non-anticipativity rows follow the blocks.
TEST_F(Deteq, ExplicitBlocksAreTheScenarioModelsWeighed) {
  for (const char *set : {"app0110", "smps/farmer"}) {
    fresh();
    read(set);
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, 1, &error);
    ASSERT_EQ(error, 0);
    const int S = info(2220), m = model->num_rows, n = model->num_cols;
    for (int s = 0; s < S; ++s) {
      SolverModel *sc = scenario(s);
      double p = 0;
      ASSERT_EQ(ZKgetProbabilityByScenario(model, s, &p), 0);
      for (int j = 0; j < n; ++j) {
        const int c = s * n + j;
        EXPECT_NEAR(d->obj_coef[c], p * sc->obj_coef[j], 1e-12) << set << " " << c;
        EXPECT_EQ(d->lower[c], sc->lower[j]);
        EXPECT_EQ(d->upper[c], sc->upper[j]);
        EXPECT_EQ(d->var_types ? d->var_types[c] : 'C', sc->var_types ? sc->var_types[j] : 'C');
        std::vector<std::pair<int, double>> own;
        for (const auto &[row, v] : column(d, c))
          if (row < S * m) own.emplace_back(row - s * m, v);
        EXPECT_EQ(own, column(sc, j)) << set << " " << c;
      }
      for (int i = 0; i < m; ++i) {
        EXPECT_EQ(d->rhs[s * m + i], sc->rhs[i]);
        EXPECT_EQ(d->con_types[s * m + i], sc->con_types[i]);
      }
      ZKdeleteModel(&sc);
    }
  }
}

// The farmer: three scenarios below the root, three first-stage columns. Scenarios 1 and 2
// are tied to scenario 0, pair by pair, column by column.
TEST_F(Deteq, NonAnticipativityRowsTieEachScenarioToItsNodesFirst) {
  read("smps/farmer");
  int error = -1;
  SolverModel *d = ZKgetDeteqModel(model, 1, &error);
  ASSERT_EQ(error, 0);
  const int m = model->num_rows, n = model->num_cols, first = 3 * m;
  ASSERT_EQ(info(2239), 6);
  ASSERT_EQ(d->num_rows, first + 6);
  int r = first;
  for (int f = 1; f <= 2; ++f)
    for (int c = 0; c < 3; ++c, ++r) {
      EXPECT_EQ(d->con_types[r], 'E');
      EXPECT_EQ(d->rhs[r], 0);
      for (int j = 0; j < d->num_cols; ++j)
        for (const auto &[row, v] : column(d, j))
          if (row == r) {
            EXPECT_EQ(v, j == c ? 1 : j == f * n + c ? -1 : 0) << r << " " << j;
          }
    }
}

TEST_F(Deteq, NamesFollowTheCoresWithTheScenarioAndTheTitle) {
  read("app0110");
  for (const auto &[level, named] : {std::pair{2, false}, std::pair{3, true}}) {
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_NAMEDATA_LEVEL, level), 0);
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, 1, &error);
    ASSERT_EQ(error, 0);
    char name[256] = {};
    if (!named) {
      EXPECT_NE(ZKgetConstraintNamei(d, 0, name), 0);
      ZKdeleteModel(&d);
      continue;
    }
    SolverModel *sc = scenario(1);
    const int S = info(2220), m = model->num_rows, n = model->num_cols;
    char core_name[256] = {};
    ASSERT_EQ(ZKgetVariableNamej(sc, 2, core_name), 0);
    ASSERT_EQ(ZKgetVariableNamej(d, n + 2, name), 0);
    EXPECT_EQ(std::string(name), std::string(core_name) + "_SC000001");
    ASSERT_EQ(ZKgetConstraintNamei(d, S * m, name), 0);
    EXPECT_STREQ(name, "NAC00000000");
    ASSERT_EQ(ZKgetConstraintNamei(d, S * m + 1, name), 0);
    EXPECT_STREQ(name, "NAC00000001");
    EXPECT_EQ(std::string(d->title), std::string(model->title) + "_DETEQ");
    // The implicit kind names a node's columns and rows by the node.
    SolverModel *implicit = ZKgetDeteqModel(model, 0, &error);
    ASSERT_EQ(error, 0);
    int root_cols = 0, node_col = 0;
    ASSERT_EQ(ZKgetStocInfo(model, 2242, 0, &root_cols), 0);
    ASSERT_EQ(ZKgetStocInfo(model, 2228, 1, &node_col), 0);
    ASSERT_EQ(ZKgetVariableNamej(sc, root_cols, core_name), 0);
    ASSERT_EQ(ZKgetVariableNamej(implicit, node_col, name), 0);
    EXPECT_EQ(std::string(name), std::string(core_name) + "_ND000001");
    EXPECT_EQ(std::string(implicit->title), std::string(model->title) + "_DETEQ");
    ZKdeleteModel(&sc);
  }
}

TEST_F(Deteq, TheBuilderKeepsEachKindUntilItIsDeleted) {
  read("smps/farmer");
  int error = -1;
  SolverModel *d = ZKgetDeteqModel(model, 1, &error);
  ASSERT_EQ(error, 0);
  EXPECT_EQ(ZKgetDeteqModel(model, 1, &error), d);
  for (int kind : {-1, 3}) {
    EXPECT_EQ(ZKgetDeteqModel(model, kind, &error), nullptr);
    EXPECT_EQ(error, ZKERR_PARAMETER_OUT_OF_RANGE);
  }
  // Deleted, it is built again; the record never hands out the deleted model.
  ASSERT_EQ(ZKdeleteModel(&d), 0);
  SolverModel *again = ZKgetDeteqModel(model, 1, &error);
  ASSERT_EQ(error, 0);
  EXPECT_NE(again, nullptr);
  EXPECT_NEAR(solved(again), -108390, 1e-6);
  // The model outlives the stochastic data that built it.
  ASSERT_EQ(ZKdeleteModel(&model), 0);
  EXPECT_NEAR(solved(again), -108390, 1e-6);
  ASSERT_EQ(ZKdeleteModel(&again), 0);
  SolverModel *plain = nullptr;
  EXPECT_EQ(ZKgetDeteqModel(plain, 1, &error), nullptr);
  EXPECT_EQ(error, ZKERR_NULL_POINTER);
}

// Releasing the record that built the equivalents leaves them models of their own, deleted in
// any order afterwards.
TEST_F(Deteq, EquivalentsOutliveTheRecordThatBuiltThem) {
  read("smps/farmer");
  int error = -1;
  SolverModel *implicit = ZKgetDeteqModel(model, 0, &error);
  ASSERT_EQ(error, 0);
  SolverModel *explicit_model = ZKgetDeteqModel(model, 1, &error);
  ASSERT_EQ(error, 0);
  ZKfreeStocMemory(model);
  EXPECT_EQ(ZKgetDeteqModel(model, 1, &error), nullptr);
  EXPECT_EQ(error, ZKERR_STOC_NOT_LOADED);
  ASSERT_EQ(ZKdeleteModel(&implicit), 0);
  EXPECT_NEAR(solved(explicit_model), -108390, 1e-6);
  ASSERT_EQ(ZKdeleteModel(&model), 0);
  ASSERT_EQ(ZKdeleteModel(&explicit_model), 0);
}

TEST_F(Deteq, AModelWithoutStochasticDataHasNoEquivalent) {
  int error = -1;
  EXPECT_EQ(ZKgetDeteqModel(model, 1, &error), nullptr);
  EXPECT_EQ(error, ZKERR_STOC_NOT_LOADED);
}

// app0110R states each later scenario by its differences from its parent: a scenario that
// changes only some of its parent's entries of a stage keeps the others (the optima of the
// extensive-form script).
TEST_F(Deteq, ScenariosKeepTheEntriesOfTheirParentsTheyDoNotChange) {
  read("smps/app0110R");
  const double optima[] = {4, 4, 6, 8, 8, 10, 21, 21, 23};
  for (int k = 0; k < 9; ++k) {
    SolverModel *s = scenario(k);
    EXPECT_NEAR(solved(s), optima[k], 1e-9) << k;
    ZKdeleteModel(&s);
  }
}

// min x + y with x >= xi (xi uniform on 1 .. 10, stage 1) holding with probability alpha: the
// indicators may switch off scenarios of probability 1 - alpha at most.
struct ChanceDeteq : Deteq {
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

TEST_F(ChanceDeteq, IndicatorsSwitchOffScenariosUpToTheMissingProbability) {
  for (const auto &[alpha, x] : {std::pair{0.9, 9.0}, std::pair{0.95, 10.0}}) {
    fresh();
    load(alpha);
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, 2, &error);
    ASSERT_EQ(error, 0) << alpha;
    // The core once, nine copies of the chance row, the probability row; x, y, ten indicators.
    ASSERT_EQ(d->num_rows, 1 + 9 + 1);
    ASSERT_EQ(d->num_cols, 2 + 10);
    EXPECT_NEAR(solved(d), x, 1e-6) << alpha;
    double big_m = 0;
    ASSERT_EQ(ZKgetModelStocDouParameter(model, ZK_DPARAM_STOC_BIGM, &big_m), 0);
    for (int s = 0; s < 10; ++s) {
      const int row = s == 0 ? 0 : s;
      EXPECT_EQ(d->rhs[row], s + 1);
      EXPECT_EQ(column(d, 2 + s), (std::vector<std::pair<int, double>>{{row, big_m}, {10, 0.1}}))
          << s;
      EXPECT_EQ(d->var_types[2 + s], 'B');
    }
    EXPECT_NEAR(d->rhs[10], 1 - alpha, 1e-15);
    EXPECT_EQ(d->con_types[10], 'L');
  }
}

TEST_F(Deteq, AChanceEquivalentNeedsChanceSets) {
  read("smps/farmer");
  int error = -1;
  EXPECT_EQ(ZKgetDeteqModel(model, 2, &error), nullptr);
  EXPECT_EQ(error, ZKERR_STOC_NO_CHANCE_CONSTRAINTS);
}

// Block 0 the root, block j + 1 scenario j's node: the farmer's three scenarios give four.
TEST_F(Deteq, TheImplicitEquivalentTakesTheBlocksOfATwoStageDecomposition) {
  read("smps/farmer");
  ASSERT_EQ(ZKsetDeteqBlockStructure(model), 0);
  int error = -1;
  SolverModel *d = ZKgetDeteqModel(model, 0, &error);
  ASSERT_EQ(error, 0);
  std::vector<int> rows(static_cast<size_t>(d->num_rows)), cols(static_cast<size_t>(d->num_cols));
  int blocks = 0, type = 0;
  ASSERT_EQ(ZKgetBlockStructure(d, &blocks, rows.data(), cols.data(), &type), 0);
  EXPECT_EQ(blocks, 4);
  EXPECT_EQ(type, 3);
  for (int v = 0; v < 4; ++v) {
    int first_col = 0, first_row = 0;
    ASSERT_EQ(ZKgetStocInfo(model, 2228, v, &first_col), 0);
    ASSERT_EQ(ZKgetStocInfo(model, 2229, v, &first_row), 0);
    EXPECT_EQ(cols[first_col], v);
    EXPECT_EQ(rows[first_row], v);
  }
}

// Three stages need an aggregation scheme into two groups of stages that add up to three.
TEST_F(Deteq, BlocksOfManyStagesFollowTheAggregationScheme) {
  read("app0110");
  EXPECT_EQ(ZKsetDeteqBlockStructure(model), ZKERR_INFO_NOT_AVAILABLE);
  struct Case {
    std::vector<int> scheme;
    int code;
  };
  for (const Case &c : {Case{{1, 1}, ZKERR_ERROR_IN_INPUT}, Case{{1, 1, 1}, ZKERR_ERROR_IN_INPUT},
                        Case{{1, 2}, 0}}) {
    ASSERT_EQ(ZKaggregateStages(model, c.scheme.data(), static_cast<int>(c.scheme.size())), 0);
    EXPECT_EQ(ZKsetDeteqBlockStructure(model), c.code) << c.scheme.size();
  }
  // Each of the three stage-1 nodes forms a block with the three nodes below it.
  int error = -1;
  SolverModel *d = ZKgetDeteqModel(model, 0, &error);
  std::vector<int> rows(static_cast<size_t>(d->num_rows)), cols(static_cast<size_t>(d->num_cols));
  int blocks = 0;
  ASSERT_EQ(ZKgetBlockStructure(d, &blocks, rows.data(), cols.data(), nullptr), 0);
  EXPECT_EQ(blocks, 4);
  int leaf = 0;
  for (int v = 4; v < 13; ++v) {
    ASSERT_EQ(ZKgetStocInfo(model, 2228, v, &leaf), 0);
    EXPECT_EQ(cols[leaf], 1 + (v - 4) / 3) << v;
  }
}

// Four stages, one column and one row each (row t: x(t-1) - x(t) <= xi(t)), xi(t) of two
// outcomes from stage 1 on: 1 + 2 + 4 + 8 nodes. The scheme {1, 3} makes the two stage-1 nodes
// the blocks of the second group, {2, 2} the four stage-2 nodes; {1, 2} does not add up.
TEST_F(Deteq, BlocksOfFourStagesFollowTheScheme) {
  const double cost[] = {1, 1, 1, 1}, rhs[] = {5, 0, 0, 0}, lower[] = {0, 0, 0, 0},
               upper[] = {10, 10, 10, 10}, values[] = {1, 1, -1, 1, -1, 1, -1};
  const int begins[] = {0, 2, 4, 6, 7}, rows[] = {0, 1, 1, 2, 2, 3, 3}, stages[] = {0, 1, 2, 3};
  ASSERT_EQ(ZKloadLPData(model, 4, 4, 1, 0, cost, rhs, "GLLL", 7, begins, nullptr, values, rows,
                         lower, upper),
            0);
  ASSERT_EQ(ZKloadStageData(model, 4, stages, stages), 0);
  const double probs[] = {0.5, 0.5}, outcomes[] = {1, 2};
  for (int t = 1; t < 4; ++t)
    ASSERT_EQ(ZKaddDiscreteIndep(model, t, -5, 0, 2, probs, outcomes, 0), 0);
  EXPECT_EQ(ZKsetDeteqBlockStructure(model), ZKERR_INFO_NOT_AVAILABLE);
  struct Case {
    std::vector<int> scheme;
    int code, blocks, second;  // `second`: first stage of the second group
  };
  for (const Case &c :
       {Case{{1, 3}, 0, 3, 1}, Case{{1, 2}, ZKERR_ERROR_IN_INPUT, 0, 0}, Case{{2, 2}, 0, 5, 2}}) {
    ASSERT_EQ(ZKaggregateStages(model, c.scheme.data(), static_cast<int>(c.scheme.size())), 0);
    ASSERT_EQ(ZKsetDeteqBlockStructure(model), c.code) << c.scheme[0];
    if (c.code != 0) continue;
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, 0, &error);
    ASSERT_EQ(error, 0);
    std::vector<int> row_block(static_cast<size_t>(d->num_rows)),
        col_block(static_cast<size_t>(d->num_cols));
    int blocks = 0;
    ASSERT_EQ(ZKgetBlockStructure(d, &blocks, row_block.data(), col_block.data(), nullptr), 0);
    EXPECT_EQ(blocks, c.blocks);
    // Node v of stage t (first node 2^t - 1) lies below node (v + 1) / 2^(t - s) - 1 of stage s.
    for (int v = 0; v < 15; ++v) {
      const int t = v < 1 ? 0 : v < 3 ? 1 : v < 7 ? 2 : 3;
      const int ancestor = t < c.second ? -1 : (v + 1) / (1 << (t - c.second)) - 1;
      const int expected = ancestor < 0 ? 0 : 1 + ancestor - ((1 << c.second) - 1);
      int first_col = 0;
      ASSERT_EQ(ZKgetStocInfo(model, 2228, v, &first_col), 0);
      EXPECT_EQ(col_block[first_col], expected) << c.scheme[0] << " node " << v;
    }
  }
}

int stop_at(SolverModel *, int location, void *user) {
  return location == *static_cast<int *>(user) ? 1 : 0;
}

// The progress callback stops a build at its start (17), at a scenario (18) or at its end
// (19); the stopped build is not kept, and the next one, not stopped, solves.
TEST_F(Deteq, AStoppedBuildIsNotKept) {
  read("smps/farmer");
  for (int location : {17, 18, 19}) {
    for (int kind : {0, 1}) {
      ASSERT_EQ(ZKsetCallback(model, stop_at, &location), 0);
      int error = -1;
      EXPECT_EQ(ZKgetDeteqModel(model, kind, &error), nullptr);
      EXPECT_EQ(error, ZKERR_USER_INTERRUPT) << location << " " << kind;
    }
  }
  ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
  int error = -1;
  SolverModel *d = ZKgetDeteqModel(model, 1, &error);
  ASSERT_EQ(error, 0);
  EXPECT_NEAR(solved(d), -108390, 1e-6);
}

int count_calls(SolverModel *, int, void *user) {
  ++*static_cast<int *>(user);
  return 0;
}

int collect_log(void *, const char *text, void *user) {
  *static_cast<std::string *>(user) += text;
  return 0;
}

// The first build of a kind logs its start and end and calls the progress callback; asking for
// the kept model again does neither.
TEST_F(Deteq, TheKeptModelComesBackSilently) {
  read("smps/farmer");
  std::string log;
  int calls = 0;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  ASSERT_EQ(ZKsetCallback(model, count_calls, &calls), 0);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 1), 0);
  for (int kind : {0, 1}) {
    log.clear();
    calls = 0;
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, kind, &error);
    ASSERT_EQ(error, 0);
    EXPECT_NE(log.find("\nDone building deterministic equivalent, time: "), std::string::npos)
        << log;
    EXPECT_GT(calls, 0);
    log.clear();
    calls = 0;
    EXPECT_EQ(ZKgetDeteqModel(model, kind, &error), d);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(log, "");
    EXPECT_EQ(calls, 0);
  }
}

size_t count_of(const std::string &text, const std::string &part) {
  size_t count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

// At print level 20 the build logs every scenario (explicit) or node (implicit) with the size
// so far, and every scenario pair it ties.
TEST_F(Deteq, DeepPrintLevelsLogTheBuildStepByStep) {
  read("smps/farmer");
  std::string log;
  ASSERT_EQ(ZKsetModelLogfunc(model, collect_log, &log), 0);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_PRINT_LEVEL, 20), 0);
  int error = -1;
  ASSERT_NE(ZKgetDeteqModel(model, 1, &error), nullptr);
  const int m = model->num_rows, n = model->num_cols;
  int nz = 0;
  for (int j = 0; j < n; ++j) nz += model->col_len[j];
  EXPECT_EQ(count_of(log, "\ndeteqe has "), 3u) << log;
  EXPECT_NE(
      log.find("\ndeteqe has " + std::to_string(3 * m) + " cons, " + std::to_string(n) + " vars, " +
               std::to_string(nz) + " (+" + std::to_string(nz) + ") nonzs after scenario 0"),
      std::string::npos)
      << log;
  EXPECT_EQ(count_of(log, "\nAdding non-anticipativity constraints ...\n"), 1u);
  EXPECT_NE(log.find("\nLinking scens 0 & 2 in stage 0, deteqe has " + std::to_string(3 * m + 3) +
                     " cons, " + std::to_string(3 * n) + " vars, " + std::to_string(3 * nz + 6) +
                     " (+6) nonzs"),
            std::string::npos)
      << log;
  log.clear();
  ASSERT_NE(ZKgetDeteqModel(model, 0, &error), nullptr);
  EXPECT_EQ(count_of(log, "\ndeteqi has "), 4u) << log;
  EXPECT_NE(log.find(" nonzs after node 3 at stage 1,"), std::string::npos) << log;
}

// A tree beyond ZK_IPARAM_STOC_MAX_NUMSCENS: 2377 when both sample sizes are given (they
// conflict), the tree's own error without any; no sampled tree is made.
TEST_F(Deteq, ATreeTooLargeAnswersByItsSampleSizes) {
  struct Case {
    int per_parameter, per_stage, code;
  };
  for (const Case &c :
       {Case{-1, -1, ZKERR_STOC_TREE_TOO_LARGE}, Case{3, 4, ZKERR_STOC_SAMPLE_SIZE_CONFLICT}}) {
    fresh();
    read("smps/farmer");
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_MAX_NUMSCENS, 2), 0);
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_NSAMPLE_SPAR, c.per_parameter), 0);
    ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_NSAMPLE_STAGE, c.per_stage), 0);
    for (int kind : {0, 1}) {
      int error = -1;
      EXPECT_EQ(ZKgetDeteqModel(model, kind, &error), nullptr);
      EXPECT_EQ(error, c.code) << c.per_parameter << " " << c.per_stage;
      EXPECT_EQ(model->stoc_derived, nullptr);
    }
  }
}

// A small two-stage core: x0 + 2 x1 <= 4 (stage 0, x1 integer), x0 + x1 + 3 y >= xi (stage 1,
// xi with the given probabilities), costs 1, 2, 5.
struct SmallDeteq : Deteq {
  void load(const std::vector<double> &probs) {
    const double cost[] = {1, 2, 5}, rhs[] = {4, 1}, lower[] = {0, 0, 0}, upper[] = {10, 10, 10},
                 values[] = {1, 1, 2, 1, 3};
    const int begins[] = {0, 2, 4, 5}, rows[] = {0, 1, 0, 1, 1}, row_stage[] = {0, 1},
              col_stage[] = {0, 0, 1};
    ASSERT_EQ(ZKloadLPData(model, 2, 3, 1, 0, cost, rhs, "LG", 5, begins, nullptr, values, rows,
                           lower, upper),
              0);
    ASSERT_EQ(ZKloadVarType(model, "CIC"), 0);
    ASSERT_EQ(ZKloadStageData(model, 2, row_stage, col_stage), 0);
    std::vector<double> outcomes;
    for (size_t k = 1; k <= probs.size(); ++k) outcomes.push_back(static_cast<double>(k));
    ASSERT_EQ(ZKaddDiscreteIndep(model, 1, -5, 0, static_cast<int>(probs.size()), probs.data(),
                                 outcomes.data(), 0),
              0);
  }
  SolverModel *deteq(int kind) {
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, kind, &error);
    EXPECT_EQ(error, 0) << kind;
    return d;
  }
};

// Three scenarios below the root and two first-stage columns: four non-anticipativity rows,
// (0, 1) for x0 and x1, then (0, 2); block s costs p(s) times the core's; x1 integer in every
// block.
TEST_F(SmallDeteq, ExplicitBlocksWeighTheirCostsAndTieTheFirstStage) {
  load({0.2, 0.3, 0.5});
  SolverModel *d = deteq(1);
  ASSERT_NE(d, nullptr);
  const int n = 3, m = 2;
  ASSERT_EQ(d->num_rows, 3 * m + 4);
  ASSERT_EQ(d->num_cols, 3 * n);
  const double p[] = {0.2, 0.3, 0.5}, cost[] = {1, 2, 5};
  for (int s = 0; s < 3; ++s)
    for (int j = 0; j < n; ++j) {
      EXPECT_DOUBLE_EQ(d->obj_coef[s * n + j], p[s] * cost[j]) << s << " " << j;
      EXPECT_EQ(d->var_types[s * n + j], j == 1 ? 'I' : 'C') << s << " " << j;
    }
  const std::pair<int, int> ties[] = {{1, 0}, {1, 1}, {2, 0}, {2, 1}};  // (scenario f, column)
  for (int k = 0; k < 4; ++k) {
    const auto [f, c] = ties[k];
    const int row = 3 * m + k;
    EXPECT_EQ(d->con_types[row], 'E');
    EXPECT_EQ(d->rhs[row], 0);
    for (int j = 0; j < d->num_cols; ++j) {
      double v = 0;
      for (const auto &[r, a] : column(d, j))
        if (r == row) v = a;
      EXPECT_EQ(v, j == c ? 1 : j == f * n + c ? -1 : 0) << k << " " << j;
    }
  }
  EXPECT_EQ(d->rhs[m + 1], 2);
  EXPECT_EQ(d->rhs[2 * m + 1], 3);
}

// Leaves of probabilities 0.4 and 0.6 with one column and one row each: 4 columns, 3 rows, the
// leaves' rows holding the root block in columns 0 and 1 and their own entry in 2 or 3.
TEST_F(SmallDeteq, ImplicitLeavesReadTheRootsColumns) {
  load({0.4, 0.6});
  SolverModel *d = deteq(0);
  ASSERT_NE(d, nullptr);
  ASSERT_EQ(d->num_rows, 3);
  ASSERT_EQ(d->num_cols, 4);
  using Col = std::vector<std::pair<int, double>>;
  EXPECT_EQ(column(d, 0), (Col{{0, 1}, {1, 1}, {2, 1}}));
  EXPECT_EQ(column(d, 1), (Col{{0, 2}, {1, 1}, {2, 1}}));
  EXPECT_EQ(column(d, 2), (Col{{1, 3}}));
  EXPECT_EQ(column(d, 3), (Col{{2, 3}}));
  EXPECT_DOUBLE_EQ(d->obj_coef[2], 0.4 * 5);
  EXPECT_DOUBLE_EQ(d->obj_coef[3], 0.6 * 5);
  EXPECT_EQ(std::vector<double>(d->rhs, d->rhs + 3), (std::vector<double>{4, 1, 2}));
  EXPECT_EQ(d->var_types[1], 'I');
}

// A model of one stage has one scenario: both equivalents are the core, without
// non-anticipativity rows.
TEST_F(Deteq, OneStageGivesTheCoreItself) {
  const double cost[] = {-1, -1}, rhs[] = {4}, lower[] = {0, 0}, upper[] = {3, 3},
               values[] = {1, 1};
  const int begins[] = {0, 1, 2}, rows[] = {0, 0}, row_stage[] = {0}, col_stage[] = {0, 0};
  ASSERT_EQ(ZKloadLPData(model, 1, 2, 1, 0, cost, rhs, "L", 2, begins, nullptr, values, rows, lower,
                         upper),
            0);
  ASSERT_EQ(ZKloadStageData(model, 1, row_stage, col_stage), 0);
  for (int kind : {0, 1}) {
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, kind, &error);
    ASSERT_EQ(error, 0) << kind;
    EXPECT_EQ(d->num_rows, 1) << kind;
    EXPECT_EQ(d->num_cols, 2) << kind;
    EXPECT_NEAR(solved(d), -4, 1e-9) << kind;
  }
  EXPECT_EQ(info(2239), 0);
}

// n = 5 columns, m = 4 rows (row 0 of stage 0), three scenarios of 1/3 through the right-hand
// side of row 1; M the default big M.
struct ChanceLayout : Deteq {
  void load() {
    const double cost[] = {1, 1, 1, 1, 1}, rhs[] = {10, 1, 2, -3}, lower[] = {0, 0, 0, 0, 0},
                 upper[] = {10, 10, 10, 10, 10}, values[] = {1, 1, 1, 1, 1, 1, 1};
    const int begins[] = {0, 1, 3, 5, 6, 7}, rows[] = {0, 1, 2, 2, 3, 3, 1},
              row_stage[] = {0, 1, 1, 1}, col_stage[] = {0, 1, 1, 1, 1};
    ASSERT_EQ(ZKloadLPData(model, 4, 5, 1, 0, cost, rhs, "LLLG", 7, begins, nullptr, values, rows,
                           lower, upper),
              0);
    ASSERT_EQ(ZKloadStageData(model, 2, row_stage, col_stage), 0);
    const double probs[] = {1.0 / 3, 1.0 / 3, 1.0 / 3}, outcomes[] = {1, 2, 3};
    ASSERT_EQ(ZKaddDiscreteIndep(model, 1, -5, 0, 3, probs, outcomes, 0), 0);
  }
  double entry(const SolverModel *d, int row, int col) {
    for (const auto &[r, v] : column(d, col))
      if (r == row) return v;
    return 0;
  }
};

// One set of two 'L' rows with alpha 0.9: 5 + 3 columns, 4 + 2 * 2 + 1 rows, and the probability
// row z/3 + z/3 + z/3 <= 0.1; each copy switched by -M z.
TEST_F(ChanceLayout, OneSetOfTwoRows) {
  load();
  const int set[] = {1, 2};
  ASSERT_EQ(ZKaddChanceConstraint(model, 'L', 2, set, 0.9), 0);
  int error = -1;
  SolverModel *d = ZKgetDeteqModel(model, 2, &error);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(d->num_cols, 8);
  ASSERT_EQ(d->num_rows, 9);
  double big_m = 0;
  ASSERT_EQ(ZKgetModelStocDouParameter(model, ZK_DPARAM_STOC_BIGM, &big_m), 0);
  for (int s = 0; s < 3; ++s) {
    EXPECT_NEAR(entry(d, 8, 5 + s), 1.0 / 3, 1e-15) << s;
    const int first = s == 0 ? 1 : 4 + (s - 1) * 2;
    EXPECT_EQ(entry(d, first, 5 + s), -big_m) << s;
    EXPECT_EQ(entry(d, first + 1, 5 + s), -big_m) << s;
    EXPECT_EQ(d->rhs[first], s + 1) << s;
    EXPECT_EQ(d->rhs[first + 1], 2) << s;
  }
  EXPECT_NEAR(d->rhs[8], 0.1, 1e-15);
  EXPECT_EQ(d->con_types[8], 'L');
  const StocData &sd = *model->stoc_data;
  EXPECT_EQ(sd.deteqc_row_stages, std::vector<int>({1, 1, 1, 1, 1, 1, 1, 1, 0}));
  EXPECT_EQ(sd.deteqc_col_stages, std::vector<int>({1, 1, 1, 1, 1, 0, 0, 0}));
}

// Two sets: set 1's indicators are columns n + S .. n + 2S - 1, and within each scenario's copies
// its rows (in the order given) follow set 0's; a 'G' row is switched by +M z, an 'L' row by -M z.
TEST_F(ChanceLayout, TwoSetsInOrder) {
  load();
  const int first_set[] = {1}, second_set[] = {3, 2};
  ASSERT_EQ(ZKaddChanceConstraint(model, 'L', 1, first_set, 0.9), 0);
  ASSERT_EQ(ZKaddChanceConstraint(model, 'G', 2, second_set, 0.5), 0);
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_NAMEDATA_LEVEL, 3), 0);
  int error = -1;
  SolverModel *d = ZKgetDeteqModel(model, 2, &error);
  ASSERT_EQ(error, 0);
  ASSERT_EQ(d->num_cols, 5 + 3 * 2);
  ASSERT_EQ(d->num_rows, 4 + 2 * 3 + 2);
  double big_m = 0;
  ASSERT_EQ(ZKgetModelStocDouParameter(model, ZK_DPARAM_STOC_BIGM, &big_m), 0);
  for (int s = 1; s < 3; ++s) {
    const int base = 4 + (s - 1) * 3;
    EXPECT_EQ(entry(d, base, 5 + s), -big_m) << s;      // row 1, set 0
    EXPECT_EQ(entry(d, base + 1, 8 + s), big_m) << s;   // row 3 ('G'), set 1
    EXPECT_EQ(entry(d, base + 2, 8 + s), -big_m) << s;  // row 2, set 1
    EXPECT_EQ(d->con_types[base + 1], 'G');
    EXPECT_EQ(d->rhs[base + 1], -3);
  }
  EXPECT_EQ(entry(d, 3, 8), big_m);
  EXPECT_EQ(entry(d, 2, 8), -big_m);
  EXPECT_NEAR(d->rhs[11], 0.5, 1e-15);
  EXPECT_NEAR(entry(d, 11, 9), 1.0 / 3, 1e-15);
  EXPECT_EQ(entry(d, 11, 5), 0);
  EXPECT_EQ(std::string(d->title ? d->title : ""),
            std::string(model->title ? model->title : "") + "_CCDETEQ");
}

}  // namespace
