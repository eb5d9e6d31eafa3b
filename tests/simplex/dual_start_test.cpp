// The dual simplex from a start that is not dual feasible: columns whose cost drives them toward
// a side without a bound get an artificial bound, which must neither cut off an optimum beyond
// it nor, by its size, push the dual into handing the model to the primal simplex.
#include <gtest/gtest.h>

#include <ostream>

#include "model/solution_records.h"
#include "tests/support/public_lps.h"
#include "tests/support/tiny_lp.h"

namespace {

// min -x - y  s.t.  x + y <= reach,  x, y >= 0: at the slack start both columns want to grow
// without a bound; the optimum -reach puts x + y at `reach`.
TinyLp growing_lp(double reach) {
  return {1, 0.0, {-1, -1}, {reach}, "L", {0, 1, 2}, {0, 0}, {1, 1}, {0, 0}, {kInf, kInf}};
}

// min x + 2y  s.t.  x + y >= -reach,  x free,  y >= 0: x falls to -reach.
TinyLp falling_free_lp(double reach) {
  return {1, 0.0, {1, 2}, {-reach}, "G", {0, 1, 2}, {0, 0}, {1, 1}, {-kInf, 0}, {kInf, kInf}};
}

TEST_F(ModelFixture, DualSimplexReachesAnOptimumBeyondItsArtificialBound) {
  const struct {
    const char *name;
    TinyLp (*lp)(double);
  } shapes[] = {{"growing", growing_lp}, {"falling free", falling_free_lp}};
  for (const auto &shape : shapes) {
    for (const double reach : {10.0, 5e6, 1e9, 1e12}) {
      for (const int scaling : {0, 1}) {
        SCOPED_TRACE(testing::Message()
                     << shape.name << ", reach " << reach << ", scaling " << scaling);
        fresh();
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
        ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_SCALE, scaling), 0);
        ASSERT_EQ(load_tiny_lp(model, shape.lp(reach)), 0);
        int status = -1;
        ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
        EXPECT_EQ(status, kSolStatusBasicOptimal);
        EXPECT_NEAR(model->lp_solution->pobj, -reach, 1e-9 * reach);
      }
    }
  }
}

// Public LPs whose dual simplex after the presolve once took many more iterations than the
// standalone Clp program's with its presolve (the budget: its count): with artificial bounds of
// 1e10 the dual handed each presolved model to the primal simplex at its first iteration (pilot
// 4,593 pivots, d2q06c 6,860).
struct DualBudget {
  const char *file;
  double budget;
};
void PrintTo(const DualBudget &c, std::ostream *out) {
  *out << c.file;
}

struct DualIterations : PublicLpFixture, ::testing::WithParamInterface<DualBudget> {};

TEST_P(DualIterations, StayWithinTheBudget) {
  const DualBudget &c = GetParam();
  read(c.file);
  int status = -1;
  ASSERT_EQ(ZKoptimize(model, 2, &status), 0);
  EXPECT_EQ(status, kSolStatusBasicOptimal);
  EXPECT_LE(model->lp_solution->sim_iters, c.budget);
}

const DualBudget kDualBudgets[] = {
    {"netlib/pilot.mps.gz", 3545},
    {"netlib/d2q06c.mps.gz", 6473},
    {"netlib/greenbea.mps.gz", 7355},
    {"netlib/80bau3b.mps.gz", 5557},
};

INSTANTIATE_TEST_SUITE_P(Netlib, DualIterations, ::testing::ValuesIn(kDualBudgets),
                         zktest::ParamName());

}  // namespace
