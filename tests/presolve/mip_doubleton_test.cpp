// The doubleton reduction and the binary pair rule: which pairs are refused, integer pairs that
// stay whole or only tighten the kept column, the kept column's whole bounds, the substitution
// into the eliminated column's second row, set packing pairs, and random small MIPs whose
// reduced optimum equals the original one and whose postsolved optimum is feasible.
#include "mippresolve/mip_doubleton.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "tests/presolve/mip_dense_work.h"
#include "tests/presolve/mip_round_trip.h"

namespace {

struct Doubleton : DenseMipWork {
  void load_lp(const DenseLp &model_lp) {
    load(model_lp);
    lp_copy = model_lp;
    lp().col_class.assign(model_lp.costs.size() + 1, 1);
  }
  int run(int i, bool with_work = true) {
    const int n = lp().col_count, m = lp().row_count;
    work.assign(std::max(n, m), 0);
    lower_out.assign(n, -7);
    upper_out.assign(n, -7);
    return mippresl_doubleton_equation(&ctx(), &stack(), nullptr, &counters(), i, lower_out.data(),
                                       upper_out.data(), with_work ? work.data() : nullptr,
                                       with_work ? static_cast<int>(work.size()) : 0);
  }
  int pair(int i) {
    work.assign(std::max(lp().col_count, lp().row_count), 0);
    return mippresl_binary_pair_row(&ctx(), &stack(), nullptr, &counters(), i, nullptr, nullptr,
                                    work.data(), static_cast<int>(work.size()));
  }
  // The removed columns' values from the records, the live ones at `x`.
  std::vector<double> postsolved(std::vector<double> x) {
    EXPECT_EQ(replay_mip_records(stack(), &x), "");
    return x;
  }
  std::vector<int> work;
  std::vector<double> lower_out, upper_out;
  DenseLp lp_copy;
};

TEST_F(Doubleton, AMuchLargerKeptCoefficientIsRefused) {
  // x + a y = 10 (x in this row only), y + z <= 8, y - z >= -3; all continuous in [0, 10].
  for (double a : {7.0, 6.0}) {
    fresh();
    load_lp(DenseLp{{{1, a, 0}, {0, 1, 1}, {0, 1, -1}},
                    "ELG",
                    {10, 8, -3},
                    {1, 2, 0},
                    {0, 0, 0},
                    {10, 10, 10}});
    const int cols = counters().cols;
    const int result = run(0);
    if (a == 7.0) {
      EXPECT_EQ(result, 0);
      EXPECT_EQ(ctx().col_status[0], 1);
      continue;
    }
    EXPECT_EQ(result, 2);
    EXPECT_LT(ctx().col_status[0], 0);
    EXPECT_EQ(counters().cols, cols - 1);
    EXPECT_TRUE(lp().row_flags[0] & kRowIgnored);
    // y = 10 / 6 at most, where x reaches its lower bound 0; x's cost moves onto y: 2 - 6.
    EXPECT_DOUBLE_EQ(ctx().upper[1], 10.0 / 6);
    EXPECT_DOUBLE_EQ(ctx().costs[1], 2 - 6);
    EXPECT_DOUBLE_EQ(lp().obj_constant, 10);
    std::vector<double> x = postsolved({0, 1.5, 2});
    EXPECT_DOUBLE_EQ(x[0], 1);
    EXPECT_EQ(mip_point_violation(lp_copy, x), "");
  }
}

TEST_F(Doubleton, IntegerPairsAreEliminatedOnlyWhenTheyStayWhole) {
  struct Case {
    double ex, ey, rhs;  // ex x + ey y = rhs, x in this row only
    int result;
    double y_lower, y_upper;
  };
  const std::vector<Case> cases = {
      {1, -2, 0, 2, 1, 5},   // x = 2y: whole for every whole y
      {2, -3, 0, 1, 2, 10},  // x = 1.5 y: y must be even; 10 is, 1 is not
      {2, -3, 1, 0, 1, 10},  // x = (1 + 3y) / 2: the quotient 1/2 is not whole, refused
      {2, -3, 0, 1, 2, 10},  // (once more, so that a stale result would show)
  };
  for (const Case &c : cases) {
    fresh();
    // Row 0 the pair; rows 1 y + z <= 12 and 2 y - z >= -5 keep y in two rows. x in [1, 10]
    // and y in [1, 10] (y in [1, 5] for the first case), z in [0, 3].
    const double y_up = c.result == 2 ? 5 : 10;
    load_lp(DenseLp{{{c.ex, c.ey, 0}, {0, 1, 1}, {0, 1, -1}},
                    "ELG",
                    {c.rhs, 12, -5},
                    {1, 1, 1},
                    {1, 1, 0},
                    {10, y_up, 3},
                    1,
                    "III"});
    EXPECT_EQ(run(0), c.result) << c.ex << " " << c.ey << " " << c.rhs;
    EXPECT_EQ(ctx().lower[1], c.y_lower);
    EXPECT_EQ(ctx().upper[1], c.y_upper);
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp_copy, c.result), "");
  }
}

TEST_F(Doubleton, TheKeptIntegerColumnTakesTheWholeValuesInsideTheMovedBounds) {
  // x + y = 0 with x integer in [-9, 9] and y continuous in one row: y in [2.3, 5] gives
  // x <= -2.3, so x <= -3 (at -2 y would be 2, outside its bounds); y in [-2.7, 5] gives x <= 2.7,
  // so x <= 2. x has a second row x + z <= 20.
  struct Case {
    double y_lower;
    double x_upper, x_lower;
  };
  for (const Case &c : {Case{2.3, -3, -5}, Case{-2.7, 2, -5}}) {
    fresh();
    load_lp(DenseLp{
        {{1, 1, 0}, {1, 0, 1}}, "EL", {0, 20}, {0, 1, 0}, {-9, c.y_lower, 0}, {9, 5, 1}, 1, "ICI"});
    EXPECT_EQ(run(0, false), 2);
    EXPECT_EQ(ctx().upper[0], c.x_upper);
    EXPECT_EQ(ctx().lower[0], c.x_lower);
    EXPECT_EQ(upper_out[0], c.x_upper);
    for (double x0 : {c.x_lower, c.x_upper}) {
      const std::vector<double> x = postsolved({x0, 0, 0});
      EXPECT_EQ(mip_point_violation(lp_copy, x), "") << x0;
    }
  }
}

TEST_F(Doubleton, TheSecondRowOfTheEliminatedColumnTakesTheKeptOne) {
  // Row 0: x - y = 1 (x in rows 0 and 1, y in rows 0 and 2); row 1: 2x + z <= 9; row 2:
  // y + z >= 1. x = y + 1 turns row 1 into 2y + z <= 7, y taking x's place.
  load_lp(DenseLp{{{1, -1, 0}, {2, 0, 1}, {0, 1, 1}},
                  "ELG",
                  {1, 9, 1},
                  {1, 1, 1},
                  {0, 0, 0},
                  {4, 4, 4},
                  1,
                  "III"});
  EXPECT_EQ(run(0), 2);
  EXPECT_LT(ctx().col_status[0], 0);
  EXPECT_EQ(ctx().col_status[1], 2);
  EXPECT_DOUBLE_EQ(ctx().rhs[1], 7);
  const SparseMatrix *rw = lp().row_matrix;
  std::vector<std::pair<int, double>> row1;
  for (int p = rw->start[1]; p < rw->start[2]; ++p)
    if (rw->value[p] != 0.0) row1.push_back({rw->index[p], rw->value[p]});
  EXPECT_EQ(row1, (std::vector<std::pair<int, double>>{{1, 2.0}, {2, 1.0}}));
  const SparseMatrix *cw = lp().col_matrix;
  std::vector<int> y_rows;
  for (int p = cw->start[1]; p < cw->start[2]; ++p)
    if (cw->value[p] != 0.0 && !(lp().row_flags[cw->index[p]] & kRowIgnored))
      y_rows.push_back(cw->index[p]);
  EXPECT_EQ(y_rows, (std::vector<int>{1, 2}));
  // The sums of row 1 agree with a recomputation: min 0 (y, z at 0), max 2*3 + 4.
  EXPECT_EQ(lp().term_count[1], 3);
  EXPECT_DOUBLE_EQ(lp().min_residual[1], 7);
  EXPECT_DOUBLE_EQ(lp().max_residual[1], 7 - 10);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp_copy, 2), "");
}

TEST_F(Doubleton, ASwitchRowAsSecondRowNeedsAZeroRightHandSide) {
  // x - y = 1 with x's second row of class 6 is refused; with x - y = 0 it goes ahead.
  for (double rhs : {1.0, 0.0}) {
    fresh();
    load_lp(DenseLp{{{1, -1, 0}, {1, 0, 1}, {0, 1, 1}},
                    "ELG",
                    {rhs, 1, 0},
                    {1, 1, 1},
                    {0, 0, 0},
                    {1, 1, 1},
                    1,
                    "BBB"});
    lp().row_class[1] = kRowOddBinaryForcing;
    EXPECT_EQ(run(0), rhs == 0 ? 2 : 0) << rhs;
  }
}

TEST_F(Doubleton, BinaryPairsForceTheirColumnsOrFixThroughTheirOtherRows) {
  // x + y >= 1 (class 15) with x, y binaries that each lie in three rows:
  //   row 0  x + y = 1 (the pair, class 15)
  //   row 1  x + y + z <= 1 (class 3): the pair fills it, z goes to 0 and the row is implied
  //   row 2  x - y + w <= 0, i.e. x + (1 - y) + w <= 1 (class 3): opposite literals, so x = 0
  //          and y = 1
  load_lp(DenseLp{{{1, 1, 0, 0}, {1, 1, 1, 0}, {1, -1, 0, 1}},
                  "ELL",
                  {1, 1, 0},
                  {1, 1, 1, -1},
                  {0, 0, 0, 0},
                  {1, 1, 1, 1},
                  1,
                  "BBBB"});
  lp().row_class[0] = kRowSetPackingReversed;
  lp().row_class[1] = kRowSetPacking;
  lp().row_class[2] = kRowSetPacking;
  EXPECT_EQ(run(0), 1);
  EXPECT_LT(ctx().col_status[2], 0);
  EXPECT_TRUE(lp().row_flags[1] & kRowIgnored);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp_copy, 1), "");
  // The opposite literals on their own: row 1 left out.
  fresh();
  load_lp(DenseLp{{{1, 1, 0}, {1, -1, 1}, {1, 0, 1}},
                  "ELL",
                  {1, 0, 1},
                  {1, 1, -1},
                  {0, 0, 0},
                  {1, 1, 1},
                  1,
                  "BBB"});
  lp().row_class[0] = kRowSetPackingReversed;
  lp().row_class[1] = kRowSetPacking;
  lp().row_class[2] = kRowSetPacking;
  EXPECT_EQ(pair(0), 1);
  std::vector<double> x = postsolved({0, 0, 1});
  EXPECT_EQ(x[0], 0);
  EXPECT_EQ(x[1], 1);
  EXPECT_EQ(mip_round_trip(ctx(), stack(), lp_copy, 1), "");
}

TEST_F(Doubleton, APackingPairWithNoRoomFixesBothAndAnImpossibleOneIsInfeasible) {
  // sign (x + y) = rhs of class 3: rhs 0 fixes both at 0 and deletes the row; x + y = -1 and
  // -x - y = 1 have no binary point (their literals would sum to -1 or to 3).
  struct Case {
    double sign, rhs;
    int result;
  };
  for (const Case &c : {Case{1, 0, 1}, Case{1, -1, -1}, Case{-1, 1, -1}}) {
    fresh();
    load_lp(DenseLp{{{c.sign, c.sign, 0}, {1, 1, 1}, {1, 0, 1}, {0, 1, 1}},
                    "ELLL",
                    {c.rhs, 2, 1, 1},
                    {-1, -1, -1},
                    {0, 0, 0},
                    {1, 1, 1},
                    1,
                    "BBB"});
    lp().row_class[0] = kRowSetPacking;
    EXPECT_EQ(pair(0), c.result) << c.sign;
    if (c.result == 1) {
      EXPECT_LT(ctx().col_status[0], 0);
      EXPECT_LT(ctx().col_status[1], 0);
      EXPECT_TRUE(lp().row_flags[0] & kRowIgnored);
    }
    EXPECT_EQ(mip_round_trip(ctx(), stack(), lp_copy, c.result), "");
  }
}

// A random pure integer MIP of a few rows, the first two of which are two-entry equations.
DenseLp random_pair_mip(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), small(1, 3), sign(0, 1), cost(-4, 4);
  std::uniform_int_distribution<int> col(0, 4), bound(1, 3);
  const int n = 5, m = 4;
  DenseLp lp;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  std::vector<double> point(n);
  for (int j = 0; j < n; ++j) {
    lp.lower.push_back(sign(gen) ? -1 : 0);
    lp.upper.push_back(bound(gen));
    lp.costs.push_back(cost(gen));
    point[j] = lp.lower[j] + sign(gen);
  }
  for (int i = 0; i < m; ++i) {
    const int terms = i < 2 ? 2 : 3;
    for (int t = 0; t < terms; ++t) {
      const int j = col(gen);
      lp.a[i][j] = i < 2 ? (sign(gen) ? 1 : -1) * small(gen) : coef(gen);
    }
    double act = 0;
    for (int j = 0; j < n; ++j) act += lp.a[i][j] * point[j];
    const bool equation = i < 2;
    lp.types += equation ? 'E' : "LG"[sign(gen)];
    lp.rhs.push_back(equation ? act : act + (lp.types.back() == 'L' ? 1 : -1) * sign(gen));
  }
  lp.var_types = std::string(n, 'I');
  return lp;
}

TEST_F(Doubleton, RandomSmallMipsKeepTheirOptimumAndPostsolveFeasibly) {
  std::mt19937 gen(20261219);
  int eliminated = 0, tightened = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const DenseLp original = random_pair_mip(gen);
    fresh();
    load_lp(original);
    int result = 0;
    for (int i = 0; i < 2 && result >= 0 && result <= 2; ++i) {
      result = run(i, trial % 2 == 0);
      if (result == 2) ++eliminated;
      if (result == 1) ++tightened;
    }
    ASSERT_NE(result, 3) << trial;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), original, result), "") << "trial " << trial;
  }
  EXPECT_GT(eliminated, 100);
  EXPECT_GT(tightened, 5);
}

// A random binary MIP whose row 0 is a two-entry equation of literals summing to 1 and whose
// other rows are set packing rows (literals summing to at most 1, or now and then 0, as <= rows
// of class 3 or as >= rows of class 15) or rows of other coefficients that hold the pair's
// columns. Its row
// classes are returned beside it.
DenseLp random_binary_pairs(std::mt19937 &gen, std::vector<char> *classes) {
  std::uniform_int_distribution<int> sign(0, 1), cost(-3, 3), col(2, 4), kind(0, 3), coef(1, 3);
  const int n = 5, m = 5;
  DenseLp lp;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  classes->assign(m, kRowMixed);
  auto literal = [&](int i, int j, double scale) {
    const double a = sign(gen) ? 1.0 : -1.0;
    lp.a[i][j] = scale * a;
    return a < 0 ? 1.0 : 0.0;  // a complemented literal moves 1 to the right-hand side
  };
  // Row 0: l0 + l1 = 1 over columns 0 and 1, read with B = 1 (class 3) or B = -1 (class 15).
  const double b = sign(gen) ? 1.0 : -1.0;
  double shift = literal(0, 0, b) + literal(0, 1, b);
  lp.types += 'E';
  lp.rhs.push_back(b * (1 - shift));
  (*classes)[0] = b > 0 ? kRowSetPacking : kRowSetPackingReversed;
  for (int i = 1; i < m; ++i) {
    const int k = kind(gen);
    if (k == 3) {
      // A row of other coefficients: c (x0 + ...) built from the pair's row, plus noise.
      // With equal multipliers the pair cancels out; the right-hand side keeps the row tight.
      const double c = coef(gen), q = coef(gen), first = sign(gen) ? 1 : 2;
      lp.a[i][0] = c * lp.a[0][0] * first;
      lp.a[i][1] = c * lp.a[0][1] * (sign(gen) ? 1 : 2);
      lp.a[i][col(gen)] = q;
      lp.types += 'L';
      lp.rhs.push_back(c * first * lp.rhs[0] + q * sign(gen));
      continue;
    }
    // A packing row over both pair columns (or one of them) and one or two others.
    const double s = k == 0 ? -1.0 : 1.0;  // -1: written as a >= row of class 15
    double complemented = 0;
    for (int j = 0; j < 2; ++j)
      if (k != 2 || j == 0) complemented += literal(i, j, s);
    complemented += literal(i, col(gen), s);
    lp.types += s > 0 ? 'L' : 'G';
    // Now and then no room at all, as a packing row has once a fixing used it up.
    const double room = kind(gen) == 0 ? 0 : 1;
    lp.rhs.push_back(s * (room - complemented));
    (*classes)[i] = s > 0 ? kRowSetPacking : kRowSetPackingReversed;
  }
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
  }
  lp.var_types = std::string(n, 'B');
  return lp;
}

TEST_F(Doubleton, RandomBinaryPairsKeepTheirOptimumAndPostsolveFeasibly) {
  std::mt19937 gen(20261222);
  int changed = 0;
  for (int trial = 0; trial < 400; ++trial) {
    std::vector<char> classes;
    const DenseLp original = random_binary_pairs(gen, &classes);
    fresh();
    load_lp(original);
    for (int i = 0; i < lp().row_count; ++i) lp().row_class[i] = classes[i];
    const int result = pair(0);
    ASSERT_NE(result, 3) << trial;
    if (result == 1) ++changed;
    EXPECT_EQ(mip_round_trip(ctx(), stack(), original, result), "") << "trial " << trial;
  }
  EXPECT_GT(changed, 100);
}

// A random small MIP whose continuous columns 3 and 4 are each defined by a two-entry equation
// with an integer column (rows 0 and 1), and that may hold them in two inequality rows as well.
DenseLp random_continuous_pairs(std::mt19937 &gen) {
  std::uniform_int_distribution<int> coef(-3, 3), cost(-3, 3), pick(0, 3), sign(0, 1), col(0, 2);
  const std::vector<double> own = {1, -1, 2, 0.5};
  const int n = 5, m = 4;
  DenseLp lp;
  lp.a.assign(m, std::vector<double>(n, 0.0));
  std::vector<double> point(n);
  for (int j = 0; j < 3; ++j) {
    lp.lower.push_back(sign(gen) ? -1 : 0);
    lp.upper.push_back(lp.lower.back() + 2);
    point[j] = lp.lower[j] + sign(gen);
  }
  for (int c = 0; c < 2; ++c) {
    lp.lower.push_back(sign(gen) ? 0 : -0.5);
    lp.upper.push_back(sign(gen) ? 1.5 : 2);
    point[3 + c] = 0.5 * pick(gen);
    int e = 0;
    while (e == 0) e = coef(gen);
    lp.a[c][col(gen)] = e;
    lp.a[c][3 + c] = own[pick(gen)];
  }
  for (int i = 2; i < m; ++i)
    for (int j = 0; j < n; ++j) lp.a[i][j] = sign(gen) && sign(gen) ? coef(gen) : 0;
  for (int i = 0; i < m; ++i) {
    double act = 0;
    for (int j = 0; j < n; ++j) act += lp.a[i][j] * point[j];
    lp.types += i < 2 ? 'E' : 'L';
    lp.rhs.push_back(i < 2 ? act : act + 0.5 * sign(gen));
  }
  for (int j = 0; j < n; ++j) lp.costs.push_back(cost(gen));
  lp.var_types = "IIICC";
  return lp;
}

TEST_F(Doubleton, RandomContinuousPairsKeepTheirOptimumAndPostsolveFeasibly) {
  std::mt19937 gen(20261223);
  int eliminated = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const DenseLp original = random_continuous_pairs(gen);
    std::vector<double> best;
    const double optimum = defined_minimum(original, {3, 4}, {0, 1, 2}, 0, &best);
    fresh();
    load_lp(original);
    int result = 0;
    for (int i = 0; i < 2 && result >= 0 && result <= 2; ++i) {
      result = run(i, trial % 2 == 0);
      if (result == 2) ++eliminated;
    }
    ASSERT_NE(result, 3) << trial;
    if (result == -1) {
      EXPECT_TRUE(std::isinf(optimum)) << "trial " << trial;
      continue;
    }
    // The reduced model: a continuous column left is still defined by its row.
    double constant = 0;
    const DenseLp reduced = reduced_dense_model(ctx(), original, &constant);
    std::vector<int> defined, enumerated;
    for (int i = 0; i < lp().row_count; ++i) {
      if (lp().row_flags[i] & kRowIgnored) continue;
      defined.push_back(i < 2 && ctx().col_status[3 + i] >= 0 ? 3 + i : -1);
    }
    for (int j = 0; j < 5; ++j) {
      if (ctx().col_status[j] < 0) continue;
      if (j < 3) {
        enumerated.push_back(j);
      } else {
        ASSERT_FALSE(lp().row_flags[j - 3] & kRowIgnored) << "trial " << trial;
      }
    }
    const double reduced_optimum = defined_minimum(reduced, defined, enumerated, constant, &best);
    if (std::isinf(optimum)) {
      EXPECT_TRUE(std::isinf(reduced_optimum)) << "trial " << trial;
      continue;
    }
    ASSERT_NEAR(reduced_optimum, optimum, 1e-7) << "trial " << trial;
    ASSERT_EQ(replay_mip_records(stack(), &best), "");
    EXPECT_EQ(mip_point_violation(original, best, 1e-7), "") << "trial " << trial;
    EXPECT_NEAR(mip_objective(original, best), optimum, 1e-7) << "trial " << trial;
  }
  EXPECT_GT(eliminated, 100);
}

}  // namespace
