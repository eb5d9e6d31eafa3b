// Numbers at the engine's thresholds reach the simplex through the public interface: the call
// returns an error code or a solved status, and the process lives. Costs of 1e25 and more ended
// it in the engine's assertion on its costs.
#include <gtest/gtest.h>

#include <string>

#include "model/solution_records.h"
#include "tests/support/temp_folder.h"
#include "tests/support/tiny_lp.h"

namespace {

// min x + y  s.t.  r0: x + y >= 1,  r1: x + y <= 20,  0 <= x, y <= 10, with one number replaced.
TinyLp base_lp() {
  return {1, 0.0, {1, 1}, {1, 20}, "GL", {0, 2, 4}, {0, 1, 0, 1}, {1, 1, 1, 1}, {0, 0}, {10, 10}};
}

enum class Place { kCost, kNegativeCost, kLowerBound, kUpperBound, kRhs, kMatrix };

TinyLp with_value(Place place, double v) {
  TinyLp lp = base_lp();
  switch (place) {
    case Place::kCost:
      lp.cost[0] = v;
      break;
    case Place::kNegativeCost:
      lp.cost[0] = -v;
      break;
    case Place::kLowerBound:
      lp.lower[0] = -v;
      break;
    case Place::kUpperBound:
      lp.upper[0] = v;
      break;
    case Place::kRhs:
      lp.rhs[1] = v;
      break;
    case Place::kMatrix:
      lp.values[0] = v;
      break;
  }
  return lp;
}

// A solve that returns: 0 with a status, or an error code with the model left usable.
void expect_call_returns(SolverModel *model, int rc, int status) {
  if (rc == 0) {
    EXPECT_TRUE(status == kSolStatusBasicOptimal || status == kSolStatusInfeasible ||
                status == kSolStatusUnbounded || status == kSolStatusOptimal)
        << status;
  } else {
    EXPECT_TRUE(rc == ZKERR_ERROR_IN_INPUT || rc == ZKERR_NUMERIC_INSTABILITY) << rc;
  }
  int rows = -1;
  EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_NUM_CONS, &rows), 0);
}

TEST_F(ModelFixture, NumbersAtTheEnginesThresholdsLeaveTheProcessAlive) {
  const struct {
    const char *name;
    Place place;
  } places[] = {{"cost", Place::kCost},
                {"negative cost", Place::kNegativeCost},
                {"lower bound", Place::kLowerBound},
                {"upper bound", Place::kUpperBound},
                {"right-hand side", Place::kRhs},
                {"matrix value", Place::kMatrix}};
  for (const auto &p : places) {
    for (const double v : {1e25, 1e26, 5e29, 9.9e29}) {
      for (const int method : {0, 1, 2, 3}) {
        SCOPED_TRACE(testing::Message() << p.name << " " << v << ", method " << method);
        fresh();
        ASSERT_EQ(load_tiny_lp(model, with_value(p.place, v)), 0);
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
        int status = -1;
        const int rc = ZKoptimize(model, method, &status);
        expect_call_returns(model, rc, status);
      }
    }
  }
}

TEST_F(ModelFixture, CostsTheEngineCannotTakeAreRefused) {
  for (const double v : {1e25, 1e26, 9.9e29}) {
    for (const int method : {1, 2}) {
      SCOPED_TRACE(testing::Message() << v << ", method " << method);
      fresh();
      ASSERT_EQ(load_tiny_lp(model, with_value(Place::kCost, v)), 0);
      int status = -1;
      EXPECT_EQ(ZKoptimize(model, method, &status), ZKERR_ERROR_IN_INPUT);
      // A cost changed down to one the engine takes solves: min 1e24 x + y puts y = 1.
      const int col = 0;
      const double cost = 1e24;
      ASSERT_EQ(ZKmodifyObjective(model, 1, &col, &cost), 0);
      EXPECT_EQ(ZKoptimize(model, method, &status), 0);
      EXPECT_EQ(status, kSolStatusBasicOptimal);
    }
  }
  // Raised after a solve, through the change of a kept engine problem.
  fresh();
  ASSERT_EQ(load_tiny_lp(model, base_lp()), 0);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  const int col = 1;
  const double cost = 1e26;
  ASSERT_EQ(ZKmodifyObjective(model, 1, &col, &cost), 0);
  EXPECT_EQ(ZKoptimize(model, 2, &status), ZKERR_ERROR_IN_INPUT);
}

// A range in a model file becomes the bound of a slack column; one at the thresholds reaches the
// engine as such a bound, and the cost of a column at them through the file as well.
TEST_F(ModelFixture, ThresholdRangesAndCostsFromAModelFileLeaveTheProcessAlive) {
  const zktest::TempFolder folder;
  for (const char *v : {"1e25", "1e26", "9.9e29"}) {
    for (const bool in_range : {true, false}) {
      SCOPED_TRACE(testing::Message() << v << (in_range ? " range" : " cost"));
      const std::string text = std::string("NAME T\nROWS\n N OBJ\n G R0\nCOLUMNS\n") +
                               "    X OBJ " + (in_range ? "1" : v) + " R0 1\n" +
                               "    Y OBJ 1 R0 1\nRHS\n    RHS R0 1\nRANGES\n    RNG R0 " +
                               (in_range ? v : "5") + "\nBOUNDS\n UP BND X 10\n UP BND Y 10\n" +
                               "ENDATA\n";
      fresh();
      const std::string path = folder.write("t.mps", text);
      ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
      for (const int method : {1, 2}) {
        int status = -1;
        const int rc = ZKoptimize(model, method, &status);
        expect_call_returns(model, rc, status);
      }
      int status = -1;
      expect_call_returns(model, ZKsolveMIP(model, &status), kSolStatusBasicOptimal);
    }
  }
}

}  // namespace
