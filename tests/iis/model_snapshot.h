// The data and the parameters of a model that a search must give back unchanged, read through
// the public queries, so that a test compares the model before and after a search.
#ifndef TESTS_IIS_MODEL_SNAPSHOT_H
#define TESTS_IIS_MODEL_SNAPSHOT_H

#include <gtest/gtest.h>

#include <vector>

#include "zunka.h"

struct ModelData {
  int sense = 0;
  double constant = 0;
  std::vector<double> costs, rhs, lower, upper, values;
  std::vector<char> types, col_types;
  std::vector<int> begins, lens, rows;
  std::vector<int> params;
  bool operator==(const ModelData &) const = default;
};

// Parameters the finder changes while it runs.
inline constexpr int kWatchedParams[] = {
    ZK_IPARAM_OBJSENSE,         ZK_IPARAM_SOLVER_USECUTOFFVAL, ZK_IPARAM_LP_PRINTLEVEL,
    ZK_IPARAM_LP_PRELEVEL,      ZK_IPARAM_SOLVER_RESTART,      ZK_IPARAM_SOLVER_IUSOL,
    ZK_IPARAM_ALLOW_CNTRLBREAK, ZK_IPARAM_SOLVER_TIMLMT,       ZK_IPARAM_NLP_PRINTLEVEL,
    ZK_IPARAM_MIP_PRINTLEVEL,   ZK_IPARAM_MIP_PREPRINTLEVEL,   ZK_IPARAM_IIS_METHOD};

inline ModelData snapshot(SolverModel *model) {
  ModelData d;
  int n = 0, m = 0, nz = 0;
  EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n), 0);
  EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_CONS, &m), 0);
  EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_NONZ, &nz), 0);
  d.costs.resize(n);
  d.lower.resize(n);
  d.upper.resize(n);
  d.rhs.resize(m);
  d.types.resize(m);
  d.begins.resize(n + 1);
  d.lens.resize(n);
  d.values.resize(nz);
  d.rows.resize(nz);
  EXPECT_EQ(ZKgetLPData(model, &d.sense, &d.constant, d.costs.data(), d.rhs.data(), d.types.data(),
                        d.begins.data(), d.lens.data(), d.values.data(), d.rows.data(),
                        d.lower.data(), d.upper.data()),
            0);
  d.col_types.resize(n + 1);
  EXPECT_EQ(ZKgetVarType(model, d.col_types.data()), 0);
  for (int id : kWatchedParams) {
    int value = 0;
    EXPECT_EQ(ZKgetModelIntParameter(model, id, &value), 0);
    d.params.push_back(value);
  }
  double freq = 0;
  ZKgetModelDouParameter(model, ZK_DPARAM_CALLBACKFREQ, &freq);
  d.params.push_back(static_cast<int>(freq * 1000));
  return d;
}

#endif
