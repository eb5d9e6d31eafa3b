// The SMPS files of a test fixture read by hand: the stages of the implicit TIME file and the
// explicit scenarios of a STOCH file whose entries are right-hand sides.
#ifndef TESTS_STOCHASTIC_SMPS_FIXTURE_H
#define TESTS_STOCHASTIC_SMPS_FIXTURE_H

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "model/solver_model.h"
#include "zunka.h"

// The implicit TIME file: each period begins at the column and row named on its line, in the
// core's order. Gives the stage of every row and column and
// the periods' names.
inline void stages_from_time_file(SolverModel *model, const std::string &path, int *T,
                                  std::vector<int> *row_stage, std::vector<int> *col_stage,
                                  std::vector<std::string> *period_names = nullptr) {
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::string line;
  std::vector<int> first_col, first_row;
  bool in_periods = false;
  while (std::getline(in, line)) {
    if (line.rfind("PERIODS", 0) == 0) {
      in_periods = true;
      continue;
    }
    if (line.rfind("ENDATA", 0) == 0) break;
    if (!in_periods) continue;
    std::istringstream fields(line);
    std::string col, row, period;
    fields >> col >> row >> period;
    if (period_names) period_names->push_back(period);
    int j = -1, i = -1;
    ASSERT_EQ(ZKgetVariableIndex(model, col.c_str(), &j), 0) << col;
    ASSERT_EQ(ZKgetConstraintIndex(model, row.c_str(), &i), 0) << row;
    first_col.push_back(j);
    first_row.push_back(i);
  }
  *T = static_cast<int>(first_col.size());
  auto stage_of = [&](const std::vector<int> &firsts, int index) {
    int t = 0;
    while (t + 1 < *T && firsts[t + 1] <= index) ++t;
    return t;
  };
  for (int j = 0; j < model->num_cols; ++j) col_stage->push_back(stage_of(first_col, j));
  for (int i = 0; i < model->num_rows; ++i) row_stage->push_back(stage_of(first_row, i));
}

// One scenario of a STOCH SCENARIOS section: its parent (-1 for ROOT), branching stage,
// probability and right-hand-side entries.
struct StochScenario {
  int parent = -1;
  int stage = 0;
  double prob = 0;
  std::vector<int> rows;
  std::vector<double> values;
};

// The scenarios of a STOCH file, the periods named as in the TIME file; *rule is 1 for ADD.
inline void scenarios_from_stoch_file(SolverModel *model, const std::string &path,
                                      const std::vector<std::string> &periods,
                                      std::vector<StochScenario> *scenarios, int *rule) {
  std::ifstream in(path);
  ASSERT_TRUE(in) << path;
  std::vector<std::string> names;
  std::string line;
  *rule = 0;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    std::string first, second, third;
    fields >> first >> second >> third;
    if (first == "SCENARIOS") {
      *rule = third == "ADD" ? 1 : 0;
    } else if (first == "SC") {
      StochScenario sc;
      std::string stage;
      fields >> sc.prob >> stage;
      const auto parent = std::find(names.begin(), names.end(), third);
      sc.parent = third == "ROOT" ? -1 : static_cast<int>(parent - names.begin());
      sc.stage =
          static_cast<int>(std::find(periods.begin(), periods.end(), stage) - periods.begin());
      names.push_back(second);
      scenarios->push_back(sc);
    } else if (first == "RHS" && !scenarios->empty()) {
      int row = -1;
      ASSERT_EQ(ZKgetConstraintIndex(model, second.c_str(), &row), 0) << second;
      scenarios->back().rows.push_back(row);
      scenarios->back().values.push_back(std::stod(third));
    }
  }
}

// app0110 loaded into an empty model through the exports: its core, its three stages and its
// nine explicit scenarios.
inline void load_app0110(SolverModel *model) {
  const std::string dir = std::string(ZK_TEST_FIXTURE_DIR) + "/stochastic/";
  ASSERT_EQ(ZKreadMPSFileFR(model, (dir + "app0110.cor").c_str(), 0, 0, 0), 0);
  int T = 0;
  std::vector<int> row_stages, col_stages;
  std::vector<std::string> periods;
  stages_from_time_file(model, dir + "app0110.time", &T, &row_stages, &col_stages, &periods);
  ASSERT_EQ(ZKloadStageData(model, T, row_stages.data(), col_stages.data()), 0);
  ASSERT_EQ(ZKloadStocParData(model, nullptr, nullptr), 0);
  std::vector<StochScenario> scenarios;
  int rule = 0;
  scenarios_from_stoch_file(model, dir + "app0110.stoch", periods, &scenarios, &rule);
  ASSERT_EQ(scenarios.size(), 9u);
  for (size_t k = 0; k < scenarios.size(); ++k) {
    const StochScenario &sc = scenarios[k];
    const std::vector<int> cols(sc.rows.size(), -5);
    ASSERT_EQ(ZKaddScenario(model, static_cast<int>(k), sc.parent, sc.stage, sc.prob,
                            static_cast<int>(sc.rows.size()), sc.rows.data(), cols.data(),
                            sc.rows.data(), sc.values.data(), rule),
              0)
        << k;
  }
}

#endif
