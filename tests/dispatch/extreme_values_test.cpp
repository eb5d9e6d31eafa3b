// Numbers a solve cannot take — NaN anywhere, costs and coefficients at or beyond infinity,
// bounds and right-hand sides at infinity on the side that cannot be met — are refused with
// 2025 by every method, whichever export put them into the model, and never reach the simplex
// engine (whose own checks would end the process). Infinity on the side that means "no bound"
// is a missing bound, on every route.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

#include "tests/support/tiny_lp.h"
#include "zunka.h"

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kHuge = std::numeric_limits<double>::infinity();
const int kMethods[] = {0, 1, 2, 3};

struct Edit {
  const char *what;
  std::function<int(SolverModel *)> apply;
};

int set_cost(SolverModel *m, int col, double value) {
  return ZKmodifyObjective(m, 1, &col, &value);
}
int set_lower(SolverModel *m, int col, double value) {
  return ZKmodifyLowerBounds(m, 1, &col, &value);
}
int set_upper(SolverModel *m, int col, double value) {
  return ZKmodifyUpperBounds(m, 1, &col, &value);
}
int set_rhs(SolverModel *m, int row, double value) {
  return ZKmodifyRHS(m, 1, &row, &value);
}
// A row x + y with the given type, right-hand side and second coefficient.
int add_row(SolverModel *m, char type, double rhs, double coef = 1.0) {
  const int begins[] = {0, 2};
  const int cols[] = {0, 1};
  const double values[] = {1.0, coef};
  const char types[] = {type, '\0'};
  return ZKaddConstraints(m, 1, types, nullptr, begins, values, cols, &rhs);
}
int add_column(SolverModel *m, double cost) {
  const double lower = 0.0;
  const double upper = 1.0;
  return ZKaddVariables(m, 1, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, &cost, &lower,
                        &upper);
}

struct ExtremeValues : ModelFixture {
  // Loads the LP and applies the edit; false when the edit itself was refused (the export
  // guards its own input), which leaves nothing for the solve to refuse.
  bool load_with(const Edit &edit) {
    fresh();
    EXPECT_EQ(load_tiny_lp(model, max_lp()), 0);
    return edit.apply(model) == 0;
  }
};

TEST_F(ExtremeValues, NumbersNoSolveCanTakeAreRefusedByEveryMethod) {
  const std::vector<Edit> edits = {
      {"cost 1e30 on a bounded column", [](SolverModel *m) { return set_cost(m, 0, 1e30); }},
      {"cost -inf", [](SolverModel *m) { return set_cost(m, 1, -kHuge); }},
      {"cost NaN", [](SolverModel *m) { return set_cost(m, 0, kNaN); }},
      {"NaN cost of an added column", [](SolverModel *m) { return add_column(m, kNaN); }},
      {"G row with right-hand side 1e31", [](SolverModel *m) { return add_row(m, 'G', 1e31); }},
      {"E row with right-hand side -1e30", [](SolverModel *m) { return add_row(m, 'E', -1e30); }},
      {"L row with right-hand side -inf", [](SolverModel *m) { return add_row(m, 'L', -kHuge); }},
      {"NaN coefficient", [](SolverModel *m) { return add_row(m, 'L', 5.0, kNaN); }},
      {"coefficient 1e30", [](SolverModel *m) { return add_row(m, 'L', 5.0, 1e30); }},
      {"NaN right-hand side", [](SolverModel *m) { return set_rhs(m, 0, kNaN); }},
      {"lower bound 1e30", [](SolverModel *m) { return set_lower(m, 1, 1e30); }},
      {"upper bound -inf", [](SolverModel *m) { return set_upper(m, 1, -kHuge); }},
      {"NaN lower bound", [](SolverModel *m) { return set_lower(m, 0, kNaN); }},
  };
  for (const Edit &edit : edits) {
    for (int method : kMethods) {
      if (!load_with(edit)) continue;
      int status = -1;
      EXPECT_EQ(ZKoptimize(model, method, &status), ZKERR_ERROR_IN_INPUT)
          << edit.what << ", method " << method;
    }
  }
}

// The matrix is checked entry by entry however its columns lie: three columns of twelve entries
// each, side by side or with spare slots between them that hold a NaN (no entry of any column),
// and a coefficient at infinity at the first, a middle or the last entry of a column, or none.
// min x0 + x1 + x2 over twelve rows x0 + x1 + x2 >= 1: optimum 1.
TEST_F(ExtremeValues, ACoefficientAtInfinityIsFoundWhereverItLies) {
  constexpr int kRows = 12, kColumns = 3;
  struct Case {
    const char *name;
    int gap;       // spare slots after each column
    int position;  // of the coefficient at infinity among the 36 entries, -1 none
  };
  const Case cases[] = {{"side by side, none", 0, -1},
                        {"side by side, first", 0, 0},
                        {"side by side, seventh", 0, 7},
                        {"side by side, eighth", 0, 8},
                        {"side by side, middle column", 0, 17},
                        {"side by side, last", 0, 35},
                        {"spare slots, none", 4, -1},
                        {"spare slots, eighth", 4, 8},
                        {"spare slots, last", 4, 35}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    std::vector<int> begins, lengths, rows;
    std::vector<double> values;
    for (int j = 0; j < kColumns; ++j) {
      begins.push_back(static_cast<int>(values.size()));
      lengths.push_back(kRows);
      for (int i = 0; i < kRows; ++i) {
        rows.push_back(i);
        values.push_back(j * kRows + i == c.position ? 1e30 : 1.0);
      }
      for (int g = 0; g < c.gap; ++g) {
        rows.push_back(0);
        values.push_back(kNaN);
      }
    }
    begins.push_back(static_cast<int>(values.size()));
    const std::vector<double> costs(kColumns, 1.0), lower(kColumns, 0.0), upper(kColumns, 10.0);
    const std::vector<double> rhs(kRows, 1.0);
    const std::string types(kRows, 'G');
    ASSERT_EQ(ZKloadLPData(model, kRows, kColumns, 1, 0.0, costs.data(), rhs.data(), types.data(),
                           kRows * kColumns, begins.data(), lengths.data(), values.data(),
                           rows.data(), lower.data(), upper.data()),
              0);
    int status = -1;
    const int rc = ZKoptimize(model, 2, &status);
    if (c.position >= 0) {
      EXPECT_EQ(rc, ZKERR_ERROR_IN_INPUT);
      continue;
    }
    ASSERT_EQ(rc, 0);
    double objective = 0.0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
    EXPECT_NEAR(objective, 1.0, 1e-9);
  }
}

TEST_F(ExtremeValues, InfinityWhereItMeansNoBoundIsNoBoundOnEveryRoute) {
  const std::vector<Edit> edits = {
      {"L row x + y <= 1e30", [](SolverModel *m) { return add_row(m, 'L', 1e30); }},
      {"G row x + y >= -inf", [](SolverModel *m) { return add_row(m, 'G', -kHuge); }},
      {"upper bound 1e31 on y", [](SolverModel *m) { return set_upper(m, 1, 1e31); }},
  };
  for (const Edit &edit : edits) {
    for (int explicit_dual : {0, 1}) {
      for (int method : kMethods) {
        ASSERT_TRUE(load_with(edit)) << edit.what;
        if (explicit_dual) {
          ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_PROB_TO_SOLVE, 2), 0);
        }
        int status = -1;
        ASSERT_EQ(ZKoptimize(model, method, &status), 0)
            << edit.what << ", method " << method << ", explicit dual " << explicit_dual;
        double objective = 0.0;
        ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
        EXPECT_NEAR(objective, 11.0, 1e-6) << edit.what << ", method " << method;
      }
    }
  }
}

// A bound of huge magnitude that is still finite is taken where it cannot be met (an upper bound
// of -1e25 on a column of [0, 10]): the dual simplex reports the LP infeasible, and once the
// column's own bound is back, the re-solve from the simplex work the infeasible run left is
// optimal again, at the first optimum. The columns tried are those resting at their upper bound,
// which such a run moves onto the huge bound.
TEST_F(ExtremeValues, AHugeUpperBoundBelowTheLowerIsInfeasibleAndTheOwnBoundSolvesAgain) {
  constexpr int kDual = 2;
  int tried = 0;
  for (unsigned seed = 1; seed <= 4; ++seed) {
    SCOPED_TRACE(testing::Message() << "seed " << seed);
    fresh();
    const TinyLp lp = random_lp(20, 30, seed);
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    int status = -1;
    ASSERT_EQ(ZKoptimize(model, kDual, &status), 0);
    ASSERT_EQ(status, ZK_STATUS_BASIC_OPTIMAL);
    double optimum = 0.0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &optimum), 0);
    std::vector<int> col_basis(lp.n()), row_basis(lp.m());
    ASSERT_EQ(ZKgetBasis(model, col_basis.data(), row_basis.data()), 0);
    for (int j = 0; j < lp.n(); ++j) {
      if (col_basis[j] != -2) continue;
      SCOPED_TRACE(testing::Message() << "column " << j);
      ++tried;
      const double huge = -1e25;
      ASSERT_EQ(set_upper(model, j, huge), 0);
      ASSERT_EQ(ZKoptimize(model, kDual, &status), 0);
      EXPECT_EQ(status, ZK_STATUS_INFEASIBLE);
      ASSERT_EQ(set_upper(model, j, lp.upper[j]), 0);
      ASSERT_EQ(ZKoptimize(model, kDual, &status), 0);
      ASSERT_EQ(status, ZK_STATUS_BASIC_OPTIMAL);
      double objective = 0.0;
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
      EXPECT_NEAR(objective, optimum, 1e-7 * (1 + std::fabs(optimum)));
    }
  }
  EXPECT_GT(tried, 0);
}

}  // namespace

namespace {

struct BarrierCorners : ModelFixture {};

// min x  s.t.  2x = 5,  x fixed at 1: infeasible, and every column is fixed, so the interior
// point method is left with nothing to solve.
TEST_F(BarrierCorners, AFixedColumnInAnInfeasibleEquationIsReportedInfeasible) {
  const TinyLp lp{1, 0.0, {1}, {5}, "E", {0, 1}, {0}, {2}, {1}, {1}};
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  int status = -1;
  const int rc = ZKoptimize(model, 3, &status);
  EXPECT_TRUE(rc == 0 || rc == ZKERR_NUMERIC_INSTABILITY) << rc;
  EXPECT_NE(status, 1);
  EXPECT_NE(status, 2);
  EXPECT_NE(status, 5);
}

// max -7.5 c0 + 5.12 c1  s.t.  8.77 c1 = -35.097,  c0 >= 2,  -5 <= c1 <= -4: one equation whose
// solution c1 = -4.0019 lies just inside its bounds. A status that claims a point comes with a
// finite one, and with the simplex's optimum.
TEST_F(BarrierCorners, AStatusThatClaimsAPointComesWithAFiniteOne) {
  const TinyLp lp{-1,        0.0, {-7.5, 5.12}, {-35.097}, "E",
                  {0, 0, 1}, {0}, {8.77},       {2, -5},   {kInf, -4}};
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  int status = -1;
  const int rc = ZKoptimize(model, 3, &status);
  double objective = 0.0;
  std::vector<double> x(2);
  const bool claims_point = status == 1 || status == 2 || status == 5;
  if (claims_point) {
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
    ASSERT_EQ(ZKgetPrimalSolution(model, x.data()), 0);
    EXPECT_TRUE(std::isfinite(x[0]) && std::isfinite(x[1])) << rc;
  }
  int simplex_status = -1;
  ASSERT_EQ(ZKoptimize(model, 2, &simplex_status), 0);
  ASSERT_EQ(simplex_status, 2);
  double optimum = 0.0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &optimum), 0);
  if (claims_point) {
    EXPECT_NEAR(objective, optimum, 1e-5 * std::fabs(optimum)) << rc << " status " << status;
  }
}

}  // namespace
