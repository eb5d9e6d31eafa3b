// Infeasible sets of netlib LPs made infeasible by an objective cut: the row c'x <= z* - margin
// below the optimum z*. Every set the deletion filter reports is checked here by a solve of its
// own sub-model in a fresh model, by a route the search does not take (the presolved primal
// simplex from the slack basis, or another when it fails). On scagr7 a warm-started sub-solve once
// called a basis optimal whose free columns still had reduced costs of 1e-6: its elastic objective
// of 0.18 was taken for a proof of infeasibility, two bounds were dropped and the set reported had
// a feasible point.
#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "tests/support/public_lps.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;

struct CutLp : PublicLpFixture {
  std::string file;
  double cut = 0.0;

  // Reads the file into `m` and appends the objective cut.
  void load_with_cut(SolverModel *m) {
    const std::string path = dir.write("model.mps", mpstest::fixture_text(file));
    ASSERT_EQ(ZKreadMPSFile(m, path.c_str(), 1), 0);
    int n = 0;
    ZKgetInfo(m, ZK_IINFO_NUM_VARS, &n);
    std::vector<double> costs(n);
    ZKgetLPData(m, nullptr, nullptr, costs.data(), nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr);
    std::vector<int> cols;
    std::vector<double> values;
    for (int j = 0; j < n; ++j)
      if (costs[j] != 0.0) {
        cols.push_back(j);
        values.push_back(costs[j]);
      }
    int sense = 1;
    double obj_const = 0.0;
    ZKgetLPData(m, &sense, &obj_const, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, nullptr, nullptr);
    const char type = 'L';
    const int begin[2] = {0, static_cast<int>(cols.size())};
    const double rhs = cut - obj_const;
    ASSERT_EQ(ZKaddConstraints(m, 1, &type, nullptr, begin, values.data(), cols.data(), &rhs), 0);
  }

  // Whether the sub-model of `rows` (the others free) and the bounds of the set (the others
  // free) has a feasible point, by a fresh model's presolved primal simplex (the barrier with
  // crossover, then the dual simplex, when it fails: on boeing2's set both the primal simplex and
  // the barrier end in numerical trouble).
  bool feasible(const std::vector<int> &rows, const std::vector<int> &cols,
                const std::vector<int> &types) {
    int error = 0;
    SolverEnv *env2 = ZKcreateEnv(&error, nullptr);
    SolverModel *copy = ZKcreateModel(env2, &error);
    load_with_cut(copy);
    int n = 0, m = 0;
    ZKgetInfo(copy, ZK_IINFO_NUM_VARS, &n);
    ZKgetInfo(copy, ZK_IINFO_NUM_CONS, &m);
    const std::set<int> keep(rows.begin(), rows.end());
    for (int i = 0; i < m; ++i) {
      if (keep.count(i)) continue;
      char free_row = 'N';
      EXPECT_EQ(ZKmodifyConstraintType(copy, 1, &i, &free_row), 0);
    }
    std::vector<double> lower(n), upper(n), lo(n, -kInf), up(n, kInf);
    ZKgetLPData(copy, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                nullptr, lower.data(), upper.data());
    for (size_t k = 0; k < cols.size(); ++k) {
      if (types[k] < 0)
        lo[cols[k]] = lower[cols[k]];
      else
        up[cols[k]] = upper[cols[k]];
    }
    std::vector<int> all(n);
    for (int j = 0; j < n; ++j) all[j] = j;
    EXPECT_EQ(ZKmodifyLowerBounds(copy, n, all.data(), lo.data()), 0);
    EXPECT_EQ(ZKmodifyUpperBounds(copy, n, all.data(), up.data()), 0);
    std::vector<double> zeros(n, 0.0);
    EXPECT_EQ(ZKmodifyObjective(copy, n, all.data(), zeros.data()), 0);
    int status = 0;
    int rc = ZKoptimize(copy, 1, &status);
    if (rc != 0) rc = ZKoptimize(copy, 3, &status);
    if (rc != 0) rc = ZKoptimize(copy, 2, &status);
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(ZKdeleteEnv(&env2), 0);
    EXPECT_TRUE(status == 1 || status == 2 || status == 3) << status;
    return status == 1 || status == 2;
  }
};

struct CutOnFile : CutLp, ::testing::WithParamInterface<NetlibLp> {};

TEST_P(CutOnFile, TheDeletionFilterReportsAnInfeasibleSet) {
  file = GetParam().file;
  const double z = GetParam().optimum;
  cut = z - 1e-3 * std::max(1.0, std::fabs(z));
  fresh();
  load_with_cut(model);
  ZKsetModelIntParameter(model, ZK_IPARAM_IIS_PRINT_LEVEL, 0);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_IIS_METHOD, 0), 0);
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  ASSERT_EQ(status, 3) << file;
  const int rc = ZKfindIIS(model, 3);
  int n = 0, m = 0;
  ZKgetInfo(model, ZK_IINFO_NUM_VARS, &n);
  ZKgetInfo(model, ZK_IINFO_NUM_CONS, &m);
  std::vector<int> rows(m), cols(n), types(n);
  int suf_rows = 0, num_rows = 0, suf_bnds = 0, num_bnds = 0;
  ASSERT_EQ(ZKgetIIS(model, &suf_rows, &num_rows, rows.data(), &suf_bnds, &num_bnds, cols.data(),
                     types.data()),
            0);
  rows.resize(num_rows);
  cols.resize(num_bnds);
  types.resize(num_bnds);
  ASSERT_EQ(rc, 0) << file;
  EXPECT_FALSE(feasible(rows, cols, types))
      << file << " " << num_rows << " rows, " << num_bnds << " bounds";
}

INSTANTIATE_TEST_SUITE_P(Netlib, CutOnFile, ::testing::ValuesIn(kNetlib), zktest::ParamName());

}  // namespace
