// Implied-integer marks against the validity oracle. A mark is right when treating the column
// as integer keeps the optimum: the reduced model, its marked columns enumerated as integers,
// has an optimum that postsolves to a feasible point of the original, and the oracle finds no
// feasible point of the original below it. Where no mark may be made, the oracle finds a
// feasible point with a fractional value that an integer column would cut off.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "mippresolve/mip_implied_integers.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct Case {
  std::string name;
  DenseLp lp;
  int allow;   // transformations allowed
  int column;  // the column in question
  bool marked;
};

// The objective bound c.x >= v as an oracle cut.
OracleCut objective_at_least(const DenseLp &lp, double v) {
  OracleCut cut;
  for (int j = 0; j < static_cast<int>(lp.costs.size()); ++j) {
    cut.cols.push_back(j);
    cut.coefs.push_back(lp.costs[j]);
  }
  cut.sense = 'G';
  cut.rhs = v;
  return cut;
}

std::vector<Case> cases() {
  return {
      {"a whole row's column",
       {{{1, 2, 3}}, "E", {7}, {1, 0, 0}, {-10, 0, 0}, {10, 3, 3}, 1, "CII"},
       0,
       0,
       true},
      {"shifted by a half",
       {{{1, 2}}, "E", {7.5}, {-1, 0}, {-10, 0}, {10, 3}, 1, "CI"},
       1,
       0,
       true},
      {"a half without the shift",
       {{{1, 2}}, "E", {7.5}, {-1, 0}, {-10, 0}, {10, 3}, 1, "CI"},
       0,
       0,
       false},
      {"a third", {{{3, 1}}, "E", {4}, {-1, 0}, {0, 0}, {2, 3}, 1, "CI"}, 0, 0, false},
      {"a third scaled", {{{3, 1}}, "E", {4}, {-1, 0}, {0, 0}, {2, 3}, 1, "CI"}, 1, 0, true},
      {"a fixed half beside it",
       {{{1, 1, 0}, {1, 0, 1}}, "EL", {3, 9}, {-1, 0, 0}, {0, 0.5, 0}, {5, 0.5, 3}, 1, "CCI"},
       0,
       0,
       false},
      {"one inequality, a fractional bound",
       {{{1, 2}}, "L", {7}, {-1, 0}, {0, 0}, {2.5, 3}, 1, "CI"},
       1,
       0,
       false},
      {"one inequality, whole bounds",
       {{{1, 2}}, "L", {7}, {-1, 0}, {0, 0}, {4, 3}, 1, "CI"},
       1,
       0,
       true},
      {"the residue modulo 2",
       {{{1, 2, 2}}, "E", {-3}, {1, 0, 0}, {0, -3, -3}, {10, 3, 3}, 1, "CII"},
       0,
       0,
       true},
      {"two rows rated together",
       {{{1, 0, -1}, {1, 1, 0}}, "EE", {0, 3}, {-1, 1, 0}, {0, 0, 0}, {3, 3, 3}, 1, "CCI"},
       0,
       0,
       true},
      {"an odd cycle",
       {{{1, 1, 0}, {0, 1, 1}, {1, 0, 1}},
        "EEE",
        {1, 1, 1},
        {1, 1, 1},
        {0, 0, 0},
        {1, 1, 1},
        1,
        "CCC"},
       1,
       0,
       false},
  };
}

struct MarkOracle : DenseMipWork {};

TEST_F(MarkOracle, EveryMarkKeepsTheOptimumAndEveryRefusalSparesAFractionalPoint) {
  for (const Case &c : cases()) {
    SCOPED_TRACE(c.name);
    fresh();
    load(c.lp);
    const int n = lp().col_count, m = lp().row_count;
    std::vector<uint8_t> marks(n + m);
    std::vector<int32_t> terms(m), rating(2 * (n + m));
    const int result = mippresl_implied_integers(
        &ctx(), &stack(), nullptr, &counters(), marks.data(), terms.data(), rating.data(), c.allow);
    ASSERT_GE(result, 0);
    EXPECT_EQ(marks[c.column] != 0, c.marked);
    if ((marks[c.column] != 0) != c.marked) continue;
    if (c.marked) {
      // Every continuous column of these models is marked: the reduced model is enumerated.
      std::vector<double> best;
      const double reduced = reduced_minimum(ctx(), c.lp, &best);
      ASSERT_FALSE(best.empty());
      ASSERT_EQ(replay_mip_records(stack(), &best), "");
      EXPECT_EQ(mip_point_violation(c.lp, best), "");
      EXPECT_NEAR(mip_objective(c.lp, best), reduced, 1e-7);
      const OracleVerdict v =
          oracle_check_cut(c.lp, objective_at_least(c.lp, reduced), c.lp.lower, c.lp.upper);
      EXPECT_EQ(v.error, "");
      EXPECT_TRUE(v.valid) << "a feasible point beats the reduced optimum by " << v.excess;
      continue;
    }
    // The column forced integer: the oracle finds a better (or the only) feasible point, with
    // the column fractional.
    DenseLp forced = c.lp;
    forced.var_types[c.column] = 'I';
    const double integer_optimum = brute_force_minimum(forced);
    const double bound = std::isinf(integer_optimum) ? 1e9 : integer_optimum;
    const OracleVerdict v =
        oracle_check_cut(c.lp, objective_at_least(c.lp, bound - 1e-6), c.lp.lower, c.lp.upper);
    EXPECT_EQ(v.error, "");
    ASSERT_FALSE(v.valid);
    const double x = v.witness[c.column];
    EXPECT_GT(std::fabs(x - std::round(x)), 1e-6) << x;
  }
}

}  // namespace
