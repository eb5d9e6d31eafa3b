// Solving one row for one variable by evaluation and the bracketing secant, the row evaluation
// it rests on, and the rounding helpers for the bounds of integer variables.
#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>
#include <string>
#include <vector>

#include "engine/core/model_blocks.h"
#include "engine/core/model_tables.h"
#include "engine/core/workmem.h"
#include "engine/interpreter/fixed_variable_solver.h"
#include "engine/language/ilist.h"
#include "tests/engine/engine_fixture.h"
#include "tests/engine/instruction_list.h"
#include "tests/engine/recording_host.h"

namespace {

// SECSLV is driven here on rows in kX, the variable solved for, and at times kY, whose value is
// given. The fixture stores bounds, integrality and values in engine blocks; solve() closes an
// instruction list with ENDROW and passes it on. The root comes back through the primal value
// block, while status, residual and count come back through arguments. EVLROW, the rounding
// functions and ROOTER are also called directly, without that path.
constexpr int32_t kX = 1;
constexpr int32_t kY = 2;

class FixedVariable : public ::testing::Test {
 protected:
  // Declared before the engine, so it is built first and destroyed last. The trace test reads the
  // printed lines from its screen list.
  RecordingHost host;
  TestEngine e{200000};

  void SetUp() override {
    int32_t status = 0;
    const int32_t vars = 2;
    VARSPC(e.work, e.tpo, &vars, &status);
    ASSERT_EQ(status, 0);
    e.tpo->NVARS = 2;
    // Allocated only when VARSPC left no block, so that a block it did make is not replaced.
    if (e.tpo->VARPRIMAL == 0) e.tpo->VARPRIMAL = e.alloc(kTypeDouble, 2);
    e.tpo->GENCLSBLK = ints({3, 4});
    e.tpo->GENLOBLK = doubles({0, 0});
    // 1e307 plays the part of infinity, the same number that PUSH INF puts on the interpreter's
    // stack.
    e.tpo->GENUPBLK = doubles({1e307, 1e307});
    e.tpo->GENINTBLK = ints({0, 0});
  }
  int32_t ints(std::initializer_list<int32_t> values) { return e.ints(values); }
  int32_t doubles(std::initializer_list<double> values) { return e.doubles(values); }
  void bounds(double lower, double upper, bool integer = false) {
    putBlkDbl(e.work, e.tpo, e.tpo->GENLOBLK, kX, lower);
    putBlkDbl(e.work, e.tpo, e.tpo->GENUPBLK, kX, upper);
    putBlkInt(e.work, e.tpo, e.tpo->GENINTBLK, kX, integer ? 1 : 0);
  }
  double value(int32_t j) const { return blockDblAt(e.work, e.tpo, e.tpo->VARPRIMAL, j); }
  void setValue(int32_t j, double v) { putBlkDbl(e.work, e.tpo, e.tpo->VARPRIMAL, j, v); }

  // The residual means something only for some statuses, so the table test checks it for neither
  // kSolveFailed nor kSolveNotIntegral.
  struct Solved {
    int32_t status;
    double x;
    double residual;
    int32_t count;
  };
  Solved solve(List list, double start = 0.0) {
    // The list is a copy, so the ENDROW added here does not reach the caller's case. Positions in
    // the words count from 1, hence code_start = 1 below.
    list.op(kOpEndRow, 0);
    row_words = list.w;
    ScalarRowCode row;
    row.code_start = 1;
    setValue(kX, start);
    Solved s{};
    const int32_t target = kX;
    SECSLV(e.work, e.tpo, &row, row_words.data(), &target, &s.residual, &s.count, &s.status);
    s.x = value(kX);
    return s;
  }
  std::vector<int32_t> row_words;
};

List x() {
  return List().op(kOpPushV, kX);
}

TEST_F(FixedVariable, SolvesRowsForTheirVariable) {
  struct Case {
    const char *name;
    List row;
    double lower, upper;
    bool integer;
    double start;
    int32_t status;
    double x;
  };
  // NAN as the expected x means that the final point is not checked. The two cases with start 7
  // and expected x 0 show that an empty range overwrites the variable: for 4.2 to 4.8 the integer
  // bounds round inwards to 5 and 4, which cross. A linear row without an integral root still
  // reports its root, 1.5 for 2x - 3, whereas x * x - 2 just fails.
  const std::vector<Case> cases = {
      {"x - 3 by the direct try", x().num(3).op(kOpSub), 0, 1e307, false, 0, kSolveDone, 3},
      {"x * x - 4 by the search", x().op(kOpPushV, kX).op(kOpMul).num(4).op(kOpSub), 0, 1e307,
       false, 0, kSolveDone, 2},
      {"exp(x) - 5", x().op(56).num(5).op(kOpSub), -1e307, 1e307, false, 0, kSolveDone,
       std::log(5.0)},
      {"x - x holds everywhere", x().op(kOpPushV, kX).op(kOpSub), 0, 10, false, 0,
       kSolveNotIsolated, 0},
      {"2x - 3 has no integral root", List().num(2).op(kOpPushV, kX).op(kOpMul).num(3).op(kOpSub),
       -1e307, 1e307, true, 0, kSolveNotIntegral, 1.5},
      {"x * x - 2 has no integral root, but is not linear",
       x().op(kOpPushV, kX).op(kOpMul).num(2).op(kOpSub), 0, 1e307, true, 1, kSolveFailed, NAN},
      {"2x - 8 integral", List().num(2).op(kOpPushV, kX).op(kOpMul).num(8).op(kOpSub), -1e307,
       1e307, true, 0, kSolveDone, 4},
      {"crossed bounds", x().num(3).op(kOpSub), 5, 4, false, 7, kSolveFailed, 0},
      {"no integer between the bounds", x().num(3).op(kOpSub), 4.2, 4.8, true, 7,
       kSolveNotIntegral, 0},
      {"x * x + 1 has no root", x().op(kOpPushV, kX).op(kOpMul).num(1).op(kOpAdd), -1e307, 1e307,
       false, 0, kSolveFailed, NAN},
      {"x + y - 10 with y known", x().op(kOpPushV, kY).op(kOpAdd).num(10).op(kOpSub), 0, 1e307,
       false, 0, kSolveDone, 6},
  };
  for (const Case &c : cases) {
    bounds(c.lower, c.upper, c.integer);
    // Set again for each case, since the last row needs y = 4 to give x = 10 - 4 = 6.
    setValue(kY, 4.0);
    const Solved s = solve(c.row, c.start);
    EXPECT_EQ(s.status, c.status) << c.name;
    if (!std::isnan(c.x)) {
      EXPECT_NEAR(s.x, c.x, 1e-9) << c.name;
    }
    if (s.status != kSolveFailed && s.status != kSolveNotIntegral) {
      EXPECT_NEAR(s.residual, 0.0, 1e-9) << c.name;
    }
  }
}

TEST_F(FixedVariable, AFreeVariableIsStoredWithAnInvertedUpperBound) {
  // An upper bound of -1e307 below the lower bound marks a free variable and is not treated as
  // crossed, unlike 5 and 4 in the table above. The row is x - (-3), so its root -3 lies below the
  // stored lower bound 0.
  bounds(0, -1e307);
  const Solved s = solve(x().num(-3).op(kOpSub));
  EXPECT_EQ(s.status, kSolveDone);
  EXPECT_DOUBLE_EQ(s.x, -3);
}

TEST_F(FixedVariable, DomainErrorsAreStepsAwayNotFailures) {
  // LOG(x) - 1 from a start below zero: the points there cannot be evaluated.
  bounds(-1e307, 1e307);
  const Solved s = solve(x().op(55).num(1).op(kOpSub), -5);
  EXPECT_EQ(s.status, kSolveDone);
  EXPECT_NEAR(s.x, std::exp(1.0), 1e-9);
  EXPECT_GT(s.count, 0);
}

TEST_F(FixedVariable, OverflowingValuesNeverReachTheVariable) {
  // x * x overflows at the start point; the search may fail, but it leaves a number.
  bounds(-1e307, 1e307);
  // The square of 1e200 would be 1e400, beyond the range of a double.
  const Solved s = solve(x().op(kOpPushV, kX).op(kOpMul).num(4).op(kOpSub), 1e200);
  EXPECT_TRUE(std::isfinite(s.x));
  EXPECT_TRUE(std::isfinite(s.residual));
  if (s.status != kSolveFailed) {
    // The bounds admit both signs, so either root, 2 or -2, is accepted.
    EXPECT_NEAR(std::fabs(s.x), 2, 1e-9);
  }
}

TEST_F(FixedVariable, TracesTheSearchAtLevelThree) {
  e.tpo->TRACELVL = 3;
  bounds(0, 1e307);
  solve(x().op(kOpPushV, kX).op(kOpMul).num(4).op(kOpSub));
  std::string all;
  // The lines are joined with line breaks, so an expected text has to lie within a single printed
  // line.
  for (const std::string &line : host.screen) all += line + "\n";
  EXPECT_NE(all.find(" IN SECSLV, ROW, VAR, DTEMP:"), std::string::npos);
  EXPECT_NE(all.find(" AFTER ROOTER, I, X, F( X), ISFZ:"), std::string::npos);
  EXPECT_NE(all.find(" EXIT SECSLV, NOSOLN, X, F(X):   0   2"), std::string::npos);
}

TEST_F(FixedVariable, EvaluatesARowWithItsOwnTuple) {
  // The row's value is its second index value times x.
  List list = List().op(kOpPushX, 2).op(kOpPushV, kX).op(kOpMul).op(kOpEndRow, 0);
  setValue(kX, 3.0);
  // PUSHX 2 takes the second entry, 9, and 9 * 3 = 27.
  const std::vector<int32_t> run = {8, 9, 1, 5};
  ScalarRowCode row;
  row.code_start = 1;
  row.run = run.data();
  row.run_length = 4;
  double v = 0;
  double guide = 0;
  int32_t status = -1;
  EVLROW(e.work, e.tpo, &row, list.w.data(), &v, &status, &guide);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(v, 27);
  // One index value more than the 60 that fit; the row is refused with status 8.
  const std::vector<int32_t> long_run(61, 1);
  row.run = long_run.data();
  row.run_length = 61;
  EVLROW(e.work, e.tpo, &row, list.w.data(), &v, &status, &guide);
  EXPECT_EQ(status, 8);
  // A domain error leaves its amount as the value.
  List bad = List().num(-4).op(81).op(kOpEndRow, 0);
  // A length of 0 runs the row without index values, so the pointer left from the long run is not
  // a concern here.
  row.run_length = 0;
  EVLROW(e.work, e.tpo, &row, bad.w.data(), &v, &status, &guide);
  EXPECT_EQ(status, 5);
  EXPECT_NE(v, 0);
}

TEST(Rounding, NearestCeilingAndFloorWithinTheClamp) {
  struct Case {
    double (*round)(const double *);
    double x, want;
  };
  // Results are held within plus and minus 2147483640, so they always fit a 32-bit integer. Halves
  // go away from zero: -2.5 gives -3 and 2.5 gives 3.
  const std::vector<Case> cases = {
      {RNDUP, 2.0, 2},
      {RNDUP, 2.1, 3},
      {RNDUP, -2.1, -2},
      {RNDUP, 2147483640.0, 2147483640.0},
      {RNDUP, -3e9, -2147483640.0},
      {RNDDOWN, -2.1, -3},
      {RNDDOWN, 2.9, 2},
      {RNDDOWN, -2147483640.0, -2147483640.0},
      {RNDDOWN, 3e9, 2147483640.0},
      {RNDNEAR, -2.5, -3},
      {RNDNEAR, 2.5, 3},
      {RNDNEAR, 3e9, 2147483640.0},
      {RNDNEAR, -3e9, -2147483640.0},
  };
  for (const Case &c : cases) EXPECT_EQ(c.round(&c.x), c.want) << c.x;
}

TEST(Rooter, StopsAtAPointThatHoldsAndBracketsASignChange) {
  RootSearch s;
  s.p[0] = {2.0, 0.0, 0.0, 1};
  s.p[1] = {3.0, 5.0, 5.0, 1};
  s.mode = kRootOneSided;
  ROOTER(&s);
  EXPECT_EQ(s.mode, kRootStart);
  EXPECT_EQ(s.p[0].x, 2.0);
  // f = x - 1 at 0 and 3: the secant lands on the root and brackets.
  RootSearch b;
  // The secant through (0, -1) and (3, 2) meets zero at 0 + 1 * 3 / 3 = 1. The new point goes
  // first and the two ends of the bracket move to places 1 and 2.
  b.p[0] = {0.0, -1.0, -1.0, -1};
  b.p[1] = {3.0, 2.0, 2.0, 1};
  ROOTER(&b);
  EXPECT_EQ(b.mode, kRootBracketed);
  EXPECT_DOUBLE_EQ(b.p[0].x, 1.0);
  EXPECT_EQ(b.p[1].x, 0.0);
  EXPECT_EQ(b.p[2].x, 3.0);
}

}  // namespace
