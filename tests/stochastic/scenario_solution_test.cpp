// The solution of a stochastic solve by scenario and by node: each scenario's vectors are the
// deterministic equivalent's restricted to the scenario's nodes, its objective is its scenario
// model's at them and the objectives weighed by the probabilities give EVOBJ; the reports show
// them; after the wait-and-see models alone only primal values exist.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// Reads small SMPS sets, solves them with ZKsolveSP and compares the scenario and node getters
// with values worked out here in a second way. The expected vectors are cut out of the
// deterministic equivalent's solution, while slacks_of and objective_of recompute slacks and costs
// from a scenario's own model. The tests share the fixture's model and depend on the order read,
// solve, query, since a query before the solve is refused. The last test writes the text reports
// to the temporary folder and compares their beginnings and headings.
const std::string kDir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";

struct ScenarioSolution : ModelFixture {
  void read(const std::string &set) {
    const std::string base = kDir + set;
    ASSERT_EQ(ZKreadSMPSFile(model, (base + ".cor").c_str(), (base + ".time").c_str(),
                             (base + ".stoch").c_str(), 0),
              0);
  }
  // The index -1 asks about the whole problem, other values about one node or stage. A refused
  // query is recorded as a failure but does not stop the test, and the result then stays at -1
  // unless the call wrote to it.
  int info(int item, int index = -1) {
    int value = -1;
    EXPECT_EQ(ZKgetStocInfo(model, item, index, &value), 0) << item << " " << index;
    return value;
  }
};

// Row activities of a model at x, minus the right-hand sides' side: rhs - A x.
std::vector<double> slacks_of(const SolverModel *m, const std::vector<double> &x) {
  // Starts from the right-hand sides and takes off one column at a time, because the matrix is
  // stored by columns. A row with right-hand side 10 and a coefficient 2 on a column at 3 ends
  // with slack 4. Each column's end comes from col_len and not from the next col_begin, so gaps
  // between columns do no harm.
  std::vector<double> s(m->rhs, m->rhs + m->num_rows);
  for (int j = 0; j < m->num_cols; ++j)
    for (int k = m->col_begin[j]; k < m->col_begin[j] + m->col_len[j]; ++k)
      s[static_cast<size_t>(m->a_rows[k])] -= m->a_values[k] * x[static_cast<size_t>(j)];
  return s;
}

// The constant has to be included, or the result would differ from the solver's objective by
// obj_const.
double objective_of(const SolverModel *m, const std::vector<double> &x) {
  double z = m->obj_const;
  for (int j = 0; j < m->num_cols; ++j) z += m->obj_coef[j] * x[static_cast<size_t>(j)];
  return z;
}

// The farmer (two stages, three scenarios) and KandW3R solved through their implicit
// equivalent: each scenario is the root's columns and rows followed by its leaf's.
TEST_F(ScenarioSolution, ScenariosAreTheEquivalentsSolutionOnTheirNodes) {
  for (const char *set : {"smps/farmer", "smps/KandW3R", "app0110"}) {
    fresh();
    read(set);
    ASSERT_EQ(ZKsolveSP(model, nullptr), 0) << set;
    int error = -1;
    SolverModel *d = ZKgetDeteqModel(model, 0, &error);
    ASSERT_EQ(error, 0);
    // Variable types are present only when the model has integer columns, as app0110's does. The
    // integer solution has its own getter and no duals are read for it, so dy stays zero and the
    // dual comparison further down is skipped.
    const bool integer = d->var_types != nullptr;
    std::vector<double> dx(static_cast<size_t>(d->num_cols)), dy(static_cast<size_t>(d->num_rows));
    if (integer) {
      ASSERT_EQ(ZKgetMIPPrimalSolution(d, dx.data()), 0);
    } else {
      ASSERT_EQ(ZKgetPrimalSolution(d, dx.data()), 0);
      ASSERT_EQ(ZKgetDualSolution(d, dy.data()), 0);
    }
    // n and m are the core's sizes. A scenario has one node per stage, so its vectors are as long
    // as the core's.
    const int T = info(ZK_IINFO_STOC_NUM_STAGES), S = info(2220), n = model->num_cols,
              m = model->num_rows;
    double evobj = 0;
    for (int s = 0; s < S; ++s) {
      std::vector<int> path(static_cast<size_t>(T));
      int length = 0;
      ASSERT_EQ(ZKgetNodeListByScenario(model, s, path.data(), &length), 0);
      std::vector<double> x(static_cast<size_t>(n)), y(static_cast<size_t>(m)),
          slack(static_cast<size_t>(m)), expected_x, expected_y;
      double objective = 0, prob = 0;
      ASSERT_EQ(ZKgetScenarioPrimalSolution(model, s, x.data(), &objective), 0);
      ASSERT_EQ(ZKgetScenarioDualSolution(model, s, y.data()), 0);
      ASSERT_EQ(ZKgetScenarioSlacks(model, s, slack.data()), 0);
      ASSERT_EQ(ZKgetProbabilityByScenario(model, s, &prob), 0);
      for (int t = 0; t < T; ++t) {
        // The path lists the leaf first, so it is read backwards to join the pieces in stage
        // order. With three stages, t = 0 takes path[2], the root, and t = 2 takes path[0], the
        // leaf.
        const int node = path[static_cast<size_t>(T - 1 - t)];
        // The node's first column and row in the equivalent. Together with the column and row
        // counts of its stage they bound the node's block in dx and dy.
        const int col = info(2228, node), row = info(2229, node);
        const int cols = info(2242, t), rows = info(2243, t);
        expected_x.insert(expected_x.end(), dx.begin() + col, dx.begin() + col + cols);
        expected_y.insert(expected_y.end(), dy.begin() + row, dy.begin() + row + rows);
        std::vector<double> node_x(static_cast<size_t>(cols));
        ASSERT_EQ(ZKgetNodePrimalSolution(model, s, t, node_x.data()), 0);
        // Compared without a tolerance: the node's values must be the equivalent's own numbers,
        // not recomputed ones.
        EXPECT_EQ(node_x, std::vector<double>(dx.begin() + col, dx.begin() + col + cols));
      }
      // Vector equality also compares lengths, so the stage blocks must add up to exactly the
      // core's columns.
      EXPECT_EQ(x, expected_x) << set << " " << s;
      if (!integer) {
        EXPECT_EQ(y, expected_y) << set << " " << s;
      }
      SolverModel *scenario = ZKgetScenarioModel(model, s, &error);
      ASSERT_EQ(error, 0);
      // The tolerance grows with the objective: at -118600 it is about 1.2e-4.
      EXPECT_NEAR(objective, objective_of(scenario, x), 1e-9 * (1 + std::fabs(objective)));
      const std::vector<double> measured = slacks_of(scenario, x);
      for (int i = 0; i < m; ++i)
        EXPECT_NEAR(slack[static_cast<size_t>(i)], measured[static_cast<size_t>(i)], 1e-7)
            << set << " " << s << " " << i;
      // A scenario model belongs to the caller and is released in each pass, after its last use as
      // the reference.
      ZKdeleteModel(&scenario);
      double alone = 0;
      ASSERT_EQ(ZKgetScenarioObjective(model, s, &alone), 0);
      // The objective asked for alone must be the very number returned beside the primal values.
      EXPECT_EQ(alone, objective);
      evobj += prob * objective;
    }
    double expected = 0;
    ASSERT_EQ(ZKgetStocInfo(model, ZK_DINFO_STOC_EVOBJ, -1, &expected), 0);
    // Relative for large objectives, but not tighter than 1e-7 when the expected value is below 1
    // in size.
    EXPECT_NEAR(evobj, expected, 1e-7 * std::max(1.0, std::fabs(expected))) << set;
  }
}

TEST_F(ScenarioSolution, QueriesOutsideTheTreeOrBeforeASolveAreRefused) {
  read("smps/farmer");
  std::vector<double> x(static_cast<size_t>(model->num_cols));
  EXPECT_EQ(ZKgetScenarioPrimalSolution(model, 0, x.data(), nullptr), ZKERR_INFO_NOT_AVAILABLE);
  ASSERT_EQ(ZKsolveSP(model, nullptr), 0);
  // The farmer has scenarios 0 to 2, so 3 is the first index past the end and -1 the first before
  // the beginning.
  EXPECT_EQ(ZKgetScenarioPrimalSolution(model, 3, x.data(), nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  EXPECT_EQ(ZKgetScenarioPrimalSolution(model, -1, x.data(), nullptr), ZKERR_INDEX_OUT_OF_RANGE);
  // The scenario is valid and solved here, so the null output array alone causes the refusal.
  EXPECT_EQ(ZKgetScenarioDualSolution(model, 0, nullptr), ZKERR_NULL_POINTER);
  EXPECT_EQ(ZKgetScenarioObjective(nullptr, 0, nullptr), ZKERR_NULL_POINTER);
}

// Method 2 stops after the wait-and-see models: their primal values are the only solution.
TEST_F(ScenarioSolution, AfterTheWaitAndSeeModelsAloneOnlyPrimalValuesExist) {
  read("smps/farmer");
  ASSERT_EQ(ZKsetModelStocIntParameter(model, ZK_IPARAM_STOC_METHOD, 2), 0);
  // The solve reports an error code and still leaves usable results behind, so this code is the
  // expected one and the queries below go on.
  ASSERT_EQ(ZKsolveSP(model, nullptr), ZKERR_NOT_SUPPORTED);
  std::vector<double> x(static_cast<size_t>(model->num_cols)),
      y(static_cast<size_t>(model->num_rows));
  // One optimum per scenario, each model solved as if its outcome were known in advance. Weighed
  // by a third each they average about -115405.56.
  const double optima[] = {-167666.66666666669, -118600, -59950};
  for (int s = 0; s < 3; ++s) {
    double objective = 0;
    ASSERT_EQ(ZKgetScenarioPrimalSolution(model, s, x.data(), &objective), 0) << s;
    EXPECT_NEAR(objective, optima[s], 1e-6);
  }
  // The arrays passed from here on are real ones, so the refusals come from the absent solution
  // and not from a null pointer.
  EXPECT_EQ(ZKgetScenarioDualSolution(model, 0, y.data()), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetScenarioSlacks(model, 0, y.data()), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetScenarioReducedCost(model, 0, x.data()), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKgetNodePrimalSolution(model, 0, 1, x.data()), ZKERR_INFO_NOT_AVAILABLE);
  EXPECT_EQ(ZKwriteScenarioSolutionFile(model, 0, "unused.txt"), ZKERR_INFO_NOT_AVAILABLE);
}

// A file that cannot be opened gives an empty string, which then fails the comparisons of its
// contents.
std::string file_text(const std::string &path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// The reports of the farmer's second scenario and of its stage-1 node.
TEST_F(ScenarioSolution, ReportsShowTheScenarioAndTheNode) {
  read("smps/farmer");
  ASSERT_EQ(ZKsolveSP(model, nullptr), 0);
  const std::string path = testing::TempDir() + "farmer_scenario.txt";
  ASSERT_EQ(ZKwriteScenarioSolutionFile(model, 1, path.c_str()), 0);
  double objective = 0;
  ASSERT_EQ(ZKgetScenarioObjective(model, 1, &objective), 0);
  char head[256];
  // The expected beginning is built from the getter's objective, printed with %g to six
  // significant digits as in the report, so no optimum is written into the test.
  std::snprintf(head, sizeof head,
                "\n!/////////////////////////////////////////////////////////////////\nScenario 1 "
                "<_SC000001>, Probability = 0.333333\n\nObjective Value = %g\n",
                objective);
  const std::string report = file_text(path);
  // Searching backwards from position 0 can match only at the very start, which makes this a
  // prefix test.
  EXPECT_EQ(report.rfind(head, 0), 0u) << report;
  char heading[128];
  // The widths are part of the check: the titles are right-aligned in one column of 12 and three
  // of 16 characters.
  std::snprintf(heading, sizeof heading, "\nPrimal Solution\n\n%12s %16s %16s %16s\n\n", "Period",
                "Variable", "Value/Activity", "Reduced Cost");
  EXPECT_NE(report.find(heading), std::string::npos);
  EXPECT_NE(report.find("\nDual Solution\n"), std::string::npos);
  // One line per column and row after the headings.
  int lines = 0;
  for (char c : report) lines += c == '\n';
  // Strictly greater, since the headings add lines to those of the columns and rows.
  EXPECT_GT(lines, model->num_cols + model->num_rows);
  const std::string node_path = testing::TempDir() + "farmer_node.txt";
  ASSERT_EQ(ZKwriteNodeSolutionFile(model, 1, 1, node_path.c_str()), 0);
  const std::string node = file_text(node_path);
  // The expected text stops at the opening bracket, so the stage's name is left open.
  EXPECT_EQ(node.rfind("\nScenario 1 <_SC000001>, Stage 1 <", 0), 0u) << node;
  // The solution is available here, so only the folder that does not exist can make the write
  // fail.
  EXPECT_EQ(ZKwriteScenarioSolutionFile(model, 1, "/nonexistent-dir/x.txt"),
            ZKERR_CANNOT_OPEN_FILE);
  std::remove(path.c_str());
  std::remove(node_path.c_str());
}

}  // namespace
