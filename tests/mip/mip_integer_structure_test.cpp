// The integer-structure passes of the MIP presolve end to end: random small mixed models with an
// equation over integer columns and a pair of opposite continuous columns, each continuous column
// in one more row, are solved by ZKsolveMIP with every presolve pass on (the row divisors and the
// merge of opposite columns included) and with the presolve off; both solves must agree on the
// status and the optimum, and the solution must satisfy the original model. (The bound passes
// mostly give the continuous columns an upper bound before the merge is tried, so the merge's
// own cases are in tests/presolve/mip_integer_rows_test.cpp.)
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_continuous_merge.h"
#include "mippresolve/mip_row_divisors.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

constexpr double kInfinity = 1e30;

// Three integer columns, then y and z continuous in [0, inf) with opposite costs, in an equation
// sum a_i x_i + a y - a z = b; other rows bound y or z from above (or the wrong way) together
// with an integer column, or tie the integer columns.
DenseLp random_pair_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), upper(1, 3), unit(1, 2), rhs(0, 6);
  DenseLp lp;
  lp.var_types = "IIICC";
  for (int j = 0; j < 3; ++j) {
    lp.lower.push_back(0);
    lp.upper.push_back(upper(gen));
    lp.costs.push_back(coef(gen));
  }
  const double cost = coef(gen);
  lp.lower.insert(lp.lower.end(), {0, 0});
  lp.upper.insert(lp.upper.end(), {kInfinity, kInfinity});
  lp.costs.insert(lp.costs.end(), {cost, -cost});
  const double a = unit(gen);
  lp.a.push_back({double(coef(gen)), double(coef(gen)), 1, a, -a});
  lp.types = "E";
  lp.rhs.push_back(rhs(gen));
  // A row of the integer columns, so that none of them is a single-row column of the equation.
  lp.a.push_back({double(coef(gen)) + 4, double(coef(gen)) + 4, double(coef(gen)) + 4, 0, 0});
  lp.types += 'L';
  lp.rhs.push_back(4.0 + rhs(gen));
  // A row of each continuous column, mostly of the kind the merge accepts.
  for (int c : {3, 4}) {
    std::vector<double> row(5, 0.0);
    row[gen() % 3] = coef(gen);
    const bool greater = gen() % 4 == 0;
    row[c] = greater ? -1 : 1;
    if (gen() % 5 == 0) row[c] = -row[c];
    lp.a.push_back(row);
    lp.types += greater ? 'G' : 'L';
    lp.rhs.push_back(greater ? -2.0 - rhs(gen) : 2.0 + rhs(gen));
  }
  lp.sense = gen() % 2 == 0 ? 1 : -1;
  return lp;
}

struct Solved {
  int status = 0;
  double objective = 0;
  std::vector<double> x;
};

struct IntegerStructure : ModelFixture {};

TEST_F(IntegerStructure, RandomMixedModelsSolveAlikeWithAndWithoutThePasses) {
  std::mt19937 gen(20261220);
  const int all_passes = 0x3fe | kMipLevelRowDivisors | kMipLevelContinuousMerge;
  int optimal = 0;
  for (int trial = 0; trial < 150; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp lp = random_pair_model(gen);
    Solved runs[2];
    for (int k = 0; k < 2; ++k) {
      fresh();
      load_dense_lp(model, lp);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, k ? all_passes : 0), 0);
      ASSERT_EQ(ZKsolveMIP(model, &runs[k].status), 0);
      if (runs[k].status == 1) {
        runs[k].x.resize(lp.costs.size());
        ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &runs[k].objective), 0);
        ASSERT_EQ(ZKgetMIPPrimalSolution(model, runs[k].x.data()), 0);
      }
    }
    ASSERT_EQ(runs[1].status, runs[0].status);
    if (runs[0].status != 1) continue;
    ++optimal;
    EXPECT_NEAR(runs[1].objective, runs[0].objective, 1e-6 * (1 + std::fabs(runs[0].objective)));
    EXPECT_EQ(mip_point_violation(lp, runs[1].x), "");
  }
  EXPECT_GT(optimal, 50);
}

}  // namespace
