// Explicit zero coefficients of the caller's matrix: the integer solve takes them out of the
// model while it works and gives them back at its end, so the matrix the caller reads after
// the solve is the one it loaded, whichever way the solve ends.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "model/routine_handle.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

struct Matrix {
  std::vector<int> begin, length, rows;
  std::vector<double> values, costs, rhs, lower, upper;
  std::vector<char> types;
  bool operator==(const Matrix &o) const {
    return begin == o.begin && length == o.length && rows == o.rows && values == o.values &&
           costs == o.costs && rhs == o.rhs && lower == o.lower && upper == o.upper &&
           types == o.types;
  }
};

int stop_at_once(SolverModel *, int, void *) {
  return 1;
}

// The fewest nonzeros of the model the search works on, which answers through the handle a
// progress callback gets, during the solve.
int watch_nonzeros(SolverModel *handed, int, void *user_data) {
  int nz = 0;
  if (ZKgetDimensions(routine_answering_model(handed), nullptr, nullptr, nullptr, &nz, nullptr,
                      nullptr, nullptr, nullptr, nullptr, nullptr, nullptr) == 0) {
    int *fewest = static_cast<int *>(user_data);
    if (*fewest < 0 || nz < *fewest) *fewest = nz;
  }
  return 0;
}

struct ExplicitZerosTest : ModelFixture {
  // min -5 x0 - 4 x1 - 3 x2 - 7 x3
  //   2 x0 + 3 x1 + 0 x2 + 4 x3 <= 6.5
  //   0 x0 +   x1 + 2 x2 +   x3 <= 3.2
  //   x0 - x2 + 0 x3 >= -1.5, x0..x3 integer in [0, 3]; the zeros are stored entries.
  void load() {
    const double costs[] = {-5, -4, -3, -7};
    const double rhs[] = {6.5, 3.2, -1.5};
    const int begin[] = {0, 3, 5, 8, 11};
    const int length[] = {3, 2, 3, 3};
    const int rows[] = {0, 1, 2, 0, 1, 0, 1, 2, 0, 1, 2};
    const double values[] = {2, 0, 1, 3, 1, 0, 2, -1, 4, 1, 0};
    const double lower[] = {0, 0, 0, 0};
    const double upper[] = {3, 3, 3, 3};
    ASSERT_EQ(ZKloadLPData(model, 3, 4, 1, 0, costs, rhs, "LLG", 11, begin, length, values, rows,
                           lower, upper),
              0);
    ASSERT_EQ(ZKloadVarType(model, "IIII"), 0);
  }
  Matrix matrix() {
    int n = 0, m = 0, nz = 0;
    EXPECT_EQ(ZKgetDimensions(model, &n, &m, nullptr, &nz, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr),
              0);
    Matrix a;
    a.begin.resize(n + 1);
    a.length.resize(n);
    a.rows.resize(nz);
    a.values.resize(nz);
    a.costs.resize(n);
    a.lower.resize(n);
    a.upper.resize(n);
    a.rhs.resize(m);
    a.types.resize(m);
    EXPECT_EQ(ZKgetLPData(model, nullptr, nullptr, a.costs.data(), a.rhs.data(), a.types.data(),
                          a.begin.data(), a.length.data(), a.values.data(), a.rows.data(),
                          a.lower.data(), a.upper.data()),
              0);
    return a;
  }
};

TEST_F(ExplicitZerosTest, TheCallersMatrixIsTheSameAfterEveryEndOfTheSolve) {
  const struct {
    const char *name;
    std::function<void(SolverModel *)> set_up;
  } cases[] = {
      {"to the optimum", [](SolverModel *) {}},
      {"a node limit",
       [](SolverModel *m) {
         ASSERT_EQ(ZKsetModelIntParameter(m, ZK_IPARAM_MIP_BRANCH_LIMIT, 1), 0);
       }},
      {"an iteration limit of 1",
       [](SolverModel *m) { ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_MIP_ITRLIM, 1), 0); }},
      {"a tiny time limit",
       [](SolverModel *m) { ASSERT_EQ(ZKsetModelDouParameter(m, ZK_DPARAM_MIP_TIMLIM, 1e-9), 0); }},
      {"a callback that stops at once",
       [](SolverModel *m) { ASSERT_EQ(ZKsetCallback(m, stop_at_once, nullptr), 0); }},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    load();
    c.set_up(model);
    const Matrix before = matrix();
    ASSERT_EQ(before.rows.size(), 11u);
    int status = 0;
    ZKsolveMIP(model, &status);
    EXPECT_TRUE(matrix() == before);
  }
}

TEST_F(ExplicitZerosTest, TheSolveWorksWithoutTheZerosAndReachesTheOptimum) {
  load();
  // The search works on the caller's model as it stands, without a presolve's reductions.
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
  int fewest = -1;
  ASSERT_EQ(ZKsetCallback(model, watch_nonzeros, &fewest), 0);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  double obj = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &obj), 0);
  // Enumerated: x = (3, 0, 1, 0) gives -18 (rows 6 <= 6.5, 2 <= 3.2, 2 >= -1.5).
  EXPECT_DOUBLE_EQ(obj, -18);
  EXPECT_EQ(fewest, 8);  // the three zeros were out of the model while it was solved
}

}  // namespace
