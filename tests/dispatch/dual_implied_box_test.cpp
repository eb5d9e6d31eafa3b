// The dual simplex in the box a model's rows imply: the answer, the status and the model's own
// bounds are those of the plain dual solve, on paper LPs, infeasible and unbounded ones, random
// LPs with and without column bounds, and a solve stopped by its iteration limit.
#include "dispatch/dual_implied_box.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dispatch/optimize.h"
#include "dispatch/optimize_routes.h"
#include "model/solution_records.h"
#include "tests/support/tiny_lp.h"

namespace {

struct DualImpliedBoxTest : ModelFixture {
  // The route's request: the reduced model has no presolve of its own.
  SolveRequest dual_request() const {
    SolveRequest request = solve_request_of(model, kMethodDual);
    request.lp_presolve = 0;
    return request;
  }

  // Loads `lp` with the column types `var_types` (NULL: all continuous).
  void load(const TinyLp &lp, const char *var_types) {
    ASSERT_EQ(load_tiny_lp(model, lp), 0);
    if (var_types) {
      ASSERT_EQ(ZKloadVarType(model, var_types), 0);
    }
  }

  // Solves `lp` in the box and then plainly on a fresh model; both must agree.
  void expect_same_as_plain(const TinyLp &lp, const char *var_types = nullptr) {
    load(lp, var_types);
    ASSERT_EQ(dual_solve_in_implied_box(model, dual_request()), 0);
    const LpSolution boxed = *model->lp_solution;
    const std::vector<double> x(boxed.x, boxed.x + lp.n());
    const std::vector<int32_t> basis(boxed.col_basis, boxed.col_basis + lp.n());
    for (int j = 0; j < lp.n(); ++j) {
      EXPECT_EQ(model->lower[j], lp.lower[j]) << "lower " << j;
      EXPECT_EQ(model->upper[j], lp.upper[j]) << "upper " << j;
    }
    EXPECT_EQ(boxed.method, 3) << "the method word is the dual's";
    fresh();
    load(lp, var_types);
    ASSERT_EQ(dispatch_solve(model, dual_request(), nullptr), 0);
    const LpSolution &plain = *model->lp_solution;
    EXPECT_EQ(boxed.model_status, plain.model_status);
    if (plain.model_status != kSolStatusBasicOptimal) return;
    EXPECT_NEAR(boxed.pobj, plain.pobj, 1e-7 * (1.0 + std::abs(plain.pobj)));
    EXPECT_LE(boxed.pinfeas, 1e-7);
    EXPECT_LE(boxed.dinfeas, 1e-7);
    for (int j = 0; j < lp.n(); ++j) {
      EXPECT_GE(x[j], lp.lower[j] - 1e-9) << j;
      EXPECT_LE(x[j], lp.upper[j] + 1e-9) << j;
      // The basis is one of the model's own bounds: a nonbasic column rests on its own bound
      // (up to the engine's unscaling), never on a bound of the box.
      if (basis[j] == ZK_BASTYPE_ATLO) {
        EXPECT_NEAR(x[j], lp.lower[j], 1e-9) << j;
      }
      if (basis[j] == ZK_BASTYPE_ATUP) {
        EXPECT_NEAR(x[j], lp.upper[j], 1e-9) << j;
      }
    }
  }
};

// min -x - y  s.t.  x - y <= 1,  z <= 3,  x, y, z >= 0: unbounded, with z boxed by its row.
TinyLp unbounded_with_a_boxed_column() {
  return {1,          0.0,       {-1, -1, 1},       {1, 3}, "LL", {0, 1, 2, 3}, {0, 0, 1},
          {1, -1, 1}, {0, 0, 0}, {kInf, kInf, kInf}};
}

// x + y <= 1, x + 2y >= 3, z <= 2 with x, y, z >= 0: infeasible (y <= 1 gives x + 2y <= 2).
TinyLp infeasible_with_a_boxed_column() {
  return {1,
          0.0,
          {1, 1, 1},
          {1, 3, 2},
          "LGL",
          {0, 2, 4, 5},
          {0, 1, 0, 1, 2},
          {1, 1, 1, 2, 1},
          {0, 0, 0},
          {kInf, kInf, kInf}};
}

// max x  s.t.  2x + y <= 3,  x - y <= 2,  x, y >= 0, with x an integer column: the LP optimum is
// x = 1.5, but the box rounds x's implied bound 1.5 down to 1 (and widens it to 1.01), where the
// dual stops.
TinyLp fractional_optimum_of_an_integer_column() {
  return {-1,        0.0,          {1, 0},        {3, 2}, "LL",
          {0, 2, 4}, {0, 1, 0, 1}, {2, 1, 1, -1}, {0, 0}, {kInf, kInf}};
}

// random_lp's columns with the row bounds alone (a column in no row keeps its own bound).
TinyLp random_lp_without_upper_bounds(int m, int n, unsigned seed) {
  TinyLp lp = random_lp(m, n, seed);
  for (int j = 0; j < n; ++j)
    if (lp.begin[j + 1] > lp.begin[j]) lp.upper[j] = kInf;
  return lp;
}

TEST_F(DualImpliedBoxTest, PaperInfeasibleAndUnboundedLpsGiveThePlainAnswer) {
  const struct {
    const char *name;
    TinyLp lp;
  } cases[] = {
      {"max lp", max_lp()},
      {"mixed lp", mixed_lp()},
      {"infeasible", infeasible_lp()},
      {"infeasible, a boxed column", infeasible_with_a_boxed_column()},
      {"unbounded", unbounded_lp()},
      {"unbounded, a boxed column", unbounded_with_a_boxed_column()},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    fresh();
    expect_same_as_plain(c.lp);
  }
}

// The box of an integer column holds only its integer values, so the boxed optimum can rest on a
// bound of the box that is none of the column's own: the relaxation's optimum lies beyond it.
TEST_F(DualImpliedBoxTest, AnOptimumOnABoundOfTheBoxIsSettledOverTheOwnBounds) {
  expect_same_as_plain(fractional_optimum_of_an_integer_column(), "IC");
}

TEST_F(DualImpliedBoxTest, RandomLpsGiveThePlainOptimumWithinTheirOwnBounds) {
  for (unsigned seed = 1; seed <= 12; ++seed) {
    for (bool own_upper : {true, false}) {
      SCOPED_TRACE("seed " + std::to_string(seed) + (own_upper ? ", upper 10" : ", no upper"));
      fresh();
      expect_same_as_plain(own_upper ? random_lp(15, 25, seed)
                                     : random_lp_without_upper_bounds(15, 25, seed));
    }
  }
}

TEST_F(DualImpliedBoxTest, AStoppedSolveLeavesTheModelItsOwnBounds) {
  const TinyLp lp = random_lp_without_upper_bounds(30, 40, 7);
  ASSERT_EQ(load_tiny_lp(model, lp), 0);
  SolveRequest request = dual_request();
  request.lp_iteration_limit = 2;
  EXPECT_EQ(dual_solve_in_implied_box(model, request), ZKERR_ITERATION_LIMIT);
  for (int j = 0; j < lp.n(); ++j) {
    EXPECT_EQ(model->lower[j], lp.lower[j]) << j;
    EXPECT_EQ(model->upper[j], lp.upper[j]) << j;
  }
}

}  // namespace
