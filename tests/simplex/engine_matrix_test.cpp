// The matrix the simplex engine solves with is the model's own: unused slots between columns are
// skipped and entries at or below the matrix zero tolerance are left out, as the work record's
// columns leave them out.
#include <gtest/gtest.h>

#include <vector>

#include "simplex/simplex_work.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

// max x + y  s.t.  r0: x + 2y <= 4,  r1: x - e y <= 1,  0 <= x, y <= 10: x = 1 + e y,
// y = 3 / (2 + e), objective 2.5 up to e (the stray entry of a gap would move it far).
constexpr double kTiny = 1e-9;

struct EngineMatrixCase {
  bool gaps;        // column 0 owns a third, unused slot holding a stray entry
  double zero_tol;  // ZK_DPARAM_LP_AIJ_ZEROTOL
};

constexpr EngineMatrixCase kCases[] = {{false, 1e-16}, {true, 1e-16}, {false, 1e-8}, {true, 1e-8}};

struct EngineMatrixTest : ModelFixture {
  int load(bool gaps) {
    const double cost[] = {1, 1}, rhs[] = {4, 1}, lower[] = {0, 0}, upper[] = {10, 10};
    std::vector<int> begins = {0, 2, 4}, lengths = {2, 2}, rows = {0, 1, 0, 1};
    std::vector<double> values = {1, 1, 2, -kTiny};
    if (gaps) {
      begins = {0, 3, 5};
      rows = {0, 1, 0, 0, 1};
      values = {1, 1, 100, 2, -kTiny};
    }
    return ZKloadLPData(model, 2, 2, -1, 0.0, cost, rhs, "LL", 4, begins.data(), lengths.data(),
                        values.data(), rows.data(), lower, upper);
  }
};

TEST_F(EngineMatrixTest, TheEngineSolvesTheModelsColumnsAboveTheZeroTolerance) {
  for (const EngineMatrixCase &c : kCases) {
    SCOPED_TRACE(testing::Message() << "gaps " << c.gaps << " tolerance " << c.zero_tol);
    fresh();
    ASSERT_EQ(load(c.gaps), 0);
    ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_LP_AIJ_ZEROTOL, c.zero_tol), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
    for (int method : {1, 2}) {
      int status = -1;
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_SOLVER_RESTART, 1), 0);
      ASSERT_EQ(ZKoptimize(model, method, &status), 0);
      EXPECT_EQ(status, 2) << method;
      double objective = 0.0;
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &objective), 0);
      EXPECT_NEAR(objective, 2.5, 1e-7) << method;
    }
    // The record's view of column 1 agrees with what the engine solved.
    std::vector<double> column(2, 0.0);
    simplex_for_column(model->simplex_work, model, 1, [&](int32_t i, double a) { column[i] += a; });
    EXPECT_EQ(column[0], 2.0);
    EXPECT_EQ(column[1], c.zero_tol < kTiny ? -kTiny : 0.0);
  }
}

}  // namespace
