// The engine's solution statuses: names, the folding of the library's statuses, and the refresh
// of status and values from a real solved model.
#include "engine/solve/solve_status.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/engine/solve/solver_model_fixture.h"

namespace {

class SolveStatusTest : public SolverModelTest {
 protected:
  // The generated model's counts for one row with n columns.
  void generated(int32_t n, int32_t integers, int32_t kind) {
    tpo->NGENROWS = 2;
    tpo->NGENVARS = n;
    tpo->NGENINT = integers;
    tpo->OBJROW = 1;
    tpo->SOLVKIND = kind;
  }
};

TEST_F(SolveStatusTest, NamesAreTenCharactersAndUnknownCodesReadAsUnknown) {
  const struct {
    int32_t status;
    const char *name;
  } cases[] = {{1, "   OPTIMAL"},  {6, "  INFORUNB"}, {9, "LCL_INFEAS"},
               {14, "    LOADED"}, {0, "   UNKNOWN"}, {15, "   UNKNOWN"}};
  for (const auto &c : cases) EXPECT_STREQ(solverStatusName(c.status), c.name) << c.status;
}

TEST_F(SolveStatusTest, LibraryStatusesAreFolded) {
  const struct {
    int32_t raw;
    int32_t nl_rows, integers, kind, objective_row, rows;
    int32_t expected;
  } cases[] = {
      {2, 0, 0, 4, 1, 2, 1},    // basic optimal
      {7, 0, 0, 4, 1, 2, 1},    // near optimal
      {13, 0, 0, 4, 1, 2, 12},  // unloaded
      {14, 0, 0, 4, 1, 2, 12},  // loaded
      {1, 0, 0, 4, 0, 2, 5},    // no objective row: optimal is feasible
      {2, 0, 0, 4, 0, 2, 5},
      {8, 0, 0, 4, 0, 2, 5},
      {8, 1, 0, 4, 1, 2, 8},
      {12, 1, 0, 4, 1, 2, 9},  // a nonlinear model the local solver could not settle
      {12, 1, 0, 2, 1, 2, 9},
      {12, 1, 1, 3, 1, 2, 12},  // not with integer variables
      {12, 1, 0, 1, 1, 2, 12},  // nor after the global solver
      {12, 0, 0, 4, 1, 2, 12},
      {3, 0, 0, 4, 1, 2, 3},
      {3, 0, 0, 4, 1, 0, 5},  // an empty model is feasible
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::to_string(c.raw) + " kind " + std::to_string(c.kind));
    tpo->NGENNLROWS = c.nl_rows;
    tpo->NGENINT = c.integers;
    tpo->SOLVKIND = c.kind;
    tpo->OBJROW = c.objective_row;
    tpo->NGENROWS = c.rows;
    tpo->NGENVARS = c.rows;
    EXPECT_EQ(mapSolverStatus(tpo, c.raw), c.expected);
  }
}

// max x + y subject to x + y <= 4, 0 <= x, y <= 10: optimal value 4.
TEST_F(SolveStatusTest, SolvedLinearModelIsOptimalWithItsObjective) {
  loadLP({1, 1});
  int status = 0;
  ASSERT_EQ(ZKoptimize(model, 0, &status), 0);
  generated(2, 0, 4);
  EXPECT_EQ(STATREFRESH(tpo), 0);
  EXPECT_EQ(tpo->SOLVSTAT, 1);
  EXPECT_EQ(tpo->SOLVPROGI[1], 1);
  readSolveValues(tpo);
  EXPECT_DOUBLE_EQ(tpo->SOLOBJ[kSolObjective], 4.0);
  EXPECT_EQ(tpo->SOLOBJ[kSolBound], -tpo->BIGNUM);  // a continuous solve has no bound
  EXPECT_DOUBLE_EQ(tpo->SOLOBJ[kSolInfeasibility], 0.0);
  EXPECT_TRUE(USABLESTAT(tpo));
}

TEST_F(SolveStatusTest, InfeasibleModel) {
  loadLP({1, 1}, -1, -1.0);
  int status = 0;
  ZKoptimize(model, 0, &status);
  generated(2, 0, 4);
  EXPECT_EQ(STATREFRESH(tpo), 0);
  EXPECT_EQ(tpo->SOLVSTAT, 3);
  EXPECT_FALSE(USABLESTAT(tpo));
}

// The same with integer x and y and capacity 3.5: optimal value 3, proven.
TEST_F(SolveStatusTest, IntegerModelReadsTheIntegerStatusObjectiveAndBound) {
  loadLP({1, 1}, -1, 3.5, "II");
  int status = 0;
  const int code = ZKsolveMIP(model, &status);
  if (code == ZKERR_NOT_SUPPORTED) GTEST_SKIP() << "the integer solve is not in the library yet";
  ASSERT_EQ(code, 0);
  generated(2, 2, 3);
  EXPECT_EQ(STATREFRESH(tpo), 0);
  EXPECT_EQ(tpo->SOLVSTAT, 1);
  readSolveValues(tpo);
  EXPECT_DOUBLE_EQ(tpo->SOLOBJ[kSolObjective], 3.0);
  EXPECT_NEAR(tpo->SOLOBJ[kSolBound], 3.0, 1e-6);
  EXPECT_NEAR(tpo->SOLOBJ[kSolInfeasibility], 0.0, 1e-9);
}

TEST_F(SolveStatusTest, UnreadableStatusIsUnknownAndValuesUndefined) {
  generated(2, 0, 4);
  tpo->SOLVMODEL = nullptr;
  EXPECT_NE(STATREFRESH(tpo), 0);
  EXPECT_EQ(tpo->SOLVSTAT, 12);
  readSolveValues(tpo);
  EXPECT_EQ(tpo->SOLOBJ[kSolObjective], -tpo->BIGNUM);
  EXPECT_EQ(tpo->SOLOBJ[kSolInfeasibility], -tpo->BIGNUM);
}

TEST_F(SolveStatusTest, EmptyModelIsFeasibleWithoutAskingTheLibrary) {
  generated(0, 0, 4);
  tpo->NGENROWS = 0;
  tpo->SOLVMODEL = nullptr;
  EXPECT_EQ(STATREFRESH(tpo), 0);
  EXPECT_EQ(tpo->SOLVSTAT, 5);
}

}  // namespace
