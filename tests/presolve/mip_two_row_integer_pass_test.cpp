// The two-row integer pass: equations by dominance, the reduction of rows parallel to a
// three-term equation, the elimination of an integer column through its equation when its
// bounds and integrality follow, columns in more rows left alone, and random small models of
// these shapes through the round trip.
#include "mippresolve/mip_two_row_integer_pass.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/presolve/mip_copy_consistency.h"
#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct TwoRowIntegers : DenseMipWork {
  int run(const DenseLp &model) {
    fresh();
    load(model);
    return mippre_two_row_integer_pass(&ctx(), &stack(), nullptr, &counters(), &work);
  }
  std::vector<double> row(int i) {
    std::vector<double> out(static_cast<size_t>(lp().col_count), 0.0);
    const SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (ctx().col_status[rw->index[p]] >= 0) out[rw->index[p]] += rw->value[p];
    out.push_back(ctx().rhs[i]);
    return out;
  }
  bool deleted(int i) { return (lp().row_flags[i] & kRowIgnored) != 0; }
  MipTwoRowWork work;
};

// x (column 0), y, z, w (columns 1 to 3): the three-term row first, x's other row
// x + w (sense) 1 second, then `more`.
DenseLp two_row_model(std::vector<double> three, char type, double rhs, char other,
                      std::vector<double> costs, std::string var_types = "BBBB",
                      const std::vector<std::vector<double>> &more = {},
                      const std::string &more_types = "",
                      const std::vector<double> &more_rhs = {}) {
  DenseLp lp;
  lp.a = {three, {1, 0, 0, 1}};
  lp.types = std::string(1, type) + other;
  lp.rhs = {rhs, 1};
  for (size_t i = 0; i < more.size(); ++i) {
    lp.a.push_back(more[i]);
    lp.types += more_types[i];
    lp.rhs.push_back(more_rhs[i]);
  }
  lp.costs = costs;
  lp.lower.assign(4, 0);
  for (char t : var_types) lp.upper.push_back(t == 'B' ? 1 : 3);
  lp.var_types = var_types;
  for (char &t : lp.var_types) t = t == 'B' ? 'B' : 'I';
  return lp;
}

TEST_F(TwoRowIntegers, AnInequalityTheObjectiveKeepsTightBecomesAnEquation) {
  struct Case {
    std::string name;
    DenseLp lp;
    bool equation;
  };
  const std::vector<Case> cases = {
      {"-x + y + z <= 0, x costly, x + w <= 1: x = y + z in an optimum",
       two_row_model({-1, 1, 1, 0}, 'L', 0, 'L', {1, -1, -1, -1}), true},
      {"the same written as x - y - z >= 0",
       two_row_model({1, -1, -1, 0}, 'G', 0, 'L', {1, -1, -1, -1}), true},
      {"x wanted: x + y + z <= 2 with x + w >= 1: x up to the row",
       two_row_model({1, 1, 1, 0}, 'L', 2, 'G', {-1, 1, 1, 0}, "IBBB"), true},
      // x = y - z would force y >= z: x's lower bound 0 is not always the tight value.
      {"-x + y - z <= 0: y - z can be -1 below lb(x)",
       two_row_model({-1, 1, -1, 0}, 'L', 0, 'L', {1, -1, 1, -1}), false},
      {"x cheap: the objective does not hold the row tight",
       two_row_model({-1, 1, 1, 0}, 'L', 0, 'L', {-1, -1, -1, -1}), false},
      {"a coefficient 2 on x: the tight value need not be whole",
       two_row_model({-2, 1, 1, 0}, 'L', 0, 'L', {1, -1, -1, -1}, "IBBB"), false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    const int result = run(c.lp);
    // The equation may go on to take x out, keeping one of its bounds as a row.
    EXPECT_EQ(lp().row_sense[0] == kSenseEqual || ctx().col_status[0] < 0, c.equation);
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), c.lp, result), "");
  }
}

TEST_F(TwoRowIntegers, RowsParallelToTheEquationLoseItsOtherColumns) {
  // x + y + z = 2 and 2y + 2z + w <= 5 (x, y, z, w in [0, 3]): the second becomes -2x + w <= 1.
  const DenseLp model =
      two_row_model({1, 1, 1, 0}, 'E', 2, 'G', {1, 1, 1, 1}, "IIII", {{0, 2, 2, 1}}, "L", {5});
  ASSERT_EQ(run(model), 1);
  EXPECT_EQ(row(2), (std::vector<double>{-2, 0, 0, 1, 1}));
  EXPECT_EQ(ctx().col_status[0], 3);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 1), "");
  // 2y + 3z + w <= 5 is not parallel: nothing.
  const DenseLp skew =
      two_row_model({1, 1, 1, 0}, 'E', 2, 'G', {1, 1, 1, 1}, "IIII", {{0, 2, 3, 1}}, "L", {5});
  run(skew);
  EXPECT_EQ(row(2), (std::vector<double>{0, 2, 3, 1, 5}));
}

TEST_F(TwoRowIntegers, AColumnWhoseBoundsTheEquationKeepsIsEliminated) {
  // x + y + z = 1 over binaries with y + z <= 1: x = 1 - y - z stays in [0, 1], so x goes and its
  // other row x + w <= 1 reads -y - z + w <= 0.
  const DenseLp model =
      two_row_model({1, 1, 1, 0}, 'E', 1, 'L', {2, 1, 3, -1}, "BBBB", {{0, 1, 1, 0}}, "L", {1});
  ASSERT_EQ(run(model), 1);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_TRUE(deleted(0));
  EXPECT_EQ(row(1), (std::vector<double>{0, -1, -1, 1, 0}));
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 1), "");
  // Without the image row, y = z = 1 would give x = -1: x still goes, and its equation keeps
  // x >= 0 as y + z <= 1.
  const DenseLp open = two_row_model({1, 1, 1, 0}, 'E', 1, 'L', {2, 1, 3, -1});
  ASSERT_EQ(run(open), 1);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_EQ(row(0), (std::vector<double>{0, 1, 1, 0, 1}));
  EXPECT_EQ(lp().row_sense[0], kSenseLess);
  EXPECT_EQ(row(1), (std::vector<double>{0, -1, -1, 1, 0}));
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), open, 1), "");
  // With y and z free above, x = 1 - y - z keeps neither bound: x stays.
  DenseLp unbounded = open;
  unbounded.var_types = "BIIB";
  unbounded.upper[1] = unbounded.upper[2] = 1e30;
  unbounded.lower[1] = unbounded.lower[2] = -1e30;
  EXPECT_EQ(run(unbounded), 0);
  EXPECT_EQ(ctx().col_status[0], 2);
  // A column in three rows is never touched (y, z and w lie in three rows too).
  const DenseLp three =
      two_row_model({1, 1, 1, 0}, 'E', 1, 'L', {2, 1, 3, -1}, "BBBB",
                    {{0, 1, 1, 0}, {1, 0, 0, -1}, {0, 1, 1, 1}}, "LLL", {1, 0, 2});
  EXPECT_EQ(run(three), 0);
  EXPECT_EQ(ctx().col_status[0], 3);
}

TEST_F(TwoRowIntegers, ABinaryOfAVariableUpperBoundIsSubstitutedThroughItsEquation) {
  // P (column 0) in x - 5P <= 0 and y + z - P = 0 over binaries y, z (columns 1, 2), x in [0, 5]
  // (column 3): P = y + z, the equation keeps P <= 1 as y + z <= 1 and the bound row reads
  // x - 5y - 5z <= 0.
  const DenseLp model{{{-5, 0, 0, 1}, {-1, 1, 1, 0}, {0, 1, 0, 1}},
                      "LEL",
                      {0, 0, 4},
                      {1, -1, -2, -1},
                      {0, 0, 0, 0},
                      {1, 1, 1, 5},
                      1,
                      "BBBC"};
  ASSERT_EQ(run(model), 1);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_EQ(row(0), (std::vector<double>{0, -5, -5, 1, 0}));
  EXPECT_EQ(row(1), (std::vector<double>{0, 1, 1, 0, 1}));
  EXPECT_EQ(lp().row_sense[1], kSenseLess);
  EXPECT_EQ(copy_consistency(ctx(), counters()), "");
  EXPECT_EQ(mip_round_trip(ctx(), stack(), model, 1), "");
}

// x (column 0) in a three-term row over x, y, z of drawn sense and coefficients and in one other
// row; y, z, w, u in further rows, some parallel to the three-term row, some over y and z alone.
DenseLp random_two_row_model(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coin(0, 1), unit(-1, 1), coef(-2, 2), width(1, 3);
  DenseLp lp;
  lp.sense = coin(gen) ? 1 : -1;
  lp.var_types = "IIIII";
  lp.lower.assign(5, 0);
  for (int j = 0; j < 5; ++j) lp.upper.push_back(width(gen));
  for (int j = 0; j < 5; ++j) lp.costs.push_back(coef(gen));
  const double b = coin(gen) ? 1 : 2, c = coin(gen) ? 1 : -1;
  const double g = gen() % 4 == 0 ? 2 : (coin(gen) ? 1 : -1);
  lp.a.push_back({g, b, c, 0, 0});
  lp.types += "LGE"[gen() % 3];
  lp.rhs.push_back(static_cast<double>(gen() % 3));
  std::vector<double> other = {double(coin(gen) ? 1 : -1), 0, 0, 1, double(unit(gen))};
  lp.a.push_back(other);
  lp.types += coin(gen) ? 'L' : 'G';
  lp.rhs.push_back(static_cast<double>(gen() % 4) - 1);
  const int rows = 1 + static_cast<int>(gen() % 3);
  for (int i = 0; i < rows; ++i) {
    std::vector<double> r(5, 0.0);
    const double lambda = coin(gen) ? 1 : -2;
    switch (gen() % 3) {
      case 0:  // parallel to the three-term row
        r[1] = lambda * b;
        r[2] = lambda * c;
        r[3 + gen() % 2] = coef(gen);
        break;
      case 1:  // over y and z alone
        r[1] = lambda * b;
        r[2] = lambda * c;
        break;
      default:
        r[1 + gen() % 4] = coef(gen);
        r[1 + gen() % 4] = coef(gen);
    }
    lp.a.push_back(r);
    lp.types += coin(gen) ? 'L' : 'G';
    lp.rhs.push_back(static_cast<double>(gen() % 5) - 2);
  }
  return lp;
}

TEST_F(TwoRowIntegers, RandomTwoRowModelsKeepTheirOptimum) {
  std::mt19937 gen(20261232);
  int changed = 0, eliminated = 0;
  for (int trial = 0; trial < 2000; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp model = random_two_row_model(gen);
    const int result = run(model);
    ASSERT_TRUE(result == 0 || result == 1) << result;
    changed += result;
    eliminated += ctx().col_status[0] < 0;
    EXPECT_EQ(copy_consistency(ctx(), counters()), "");
    EXPECT_EQ(mip_round_trip(ctx(), stack(), model, result), "");
  }
  EXPECT_GT(changed, 300);
  EXPECT_GT(eliminated, 50);
}

}  // namespace
