// The relaxation of aggregated rows on rows worked out by hand (the three passes, the modes,
// the give-up cases) and a fuzz: every row it returns is implied by the MIP the row came from
// (checked by enumeration), for combinations of model rows with the slacks of other rows; and
// the violation score with its slack scaling and the sense 0 reading.
#include "mip/cuts/row_relaxation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "tests/mip/row_cut_fixture.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct Relaxed {
  int result = 0, removed = 0;
  std::vector<double> coefs;
  double rhs = 0;
  std::vector<int> col_state;
};

Relaxed relax(RowCutContext *f, const std::vector<double> &lower, const std::vector<double> &upper,
              const std::vector<double> &x, const std::vector<double> *slacks, double D,
              const std::vector<int> &cols, std::vector<double> coefs, double rhs, int mode,
              double tol) {
  Relaxed out;
  out.col_state.assign(lower.size(), 0);
  out.result = divbandb_relax_tighten_row(
      &f->ctx, lower.data(), upper.data(), x.data(), slacks ? slacks->data() : nullptr,
      static_cast<int>(cols.size()), D, cols.data(), coefs.data(), &rhs, out.col_state.data(),
      &out.removed, mode, tol);
  out.coefs = coefs;
  out.rhs = rhs;
  return out;
}

TEST(RelaxTightenRow, DropsTermsAtTheirLowerEndAndCountsOnlyContinuousOnes) {
  // x1 + 2 x2 <= 4, x1 continuous in [0, 10] at 0, x2 integer in [0, 1] at 1.
  RowCutContext f("CI");
  const Relaxed r = relax(&f, {0, 0}, {10, 1}, {0, 1}, nullptr, 1, {0, 1}, {1, 2}, 4, 0, 0.01);
  EXPECT_EQ(r.result, 1);
  EXPECT_EQ(r.removed, 1);
  EXPECT_EQ(r.coefs, (std::vector<double>{0, 0}));
  EXPECT_EQ(r.rhs, 4);
  EXPECT_EQ(r.col_state, (std::vector<int>{-4, 0}));  // -n - 2 for the dropped continuous one
}

TEST(RelaxTightenRow, UnboundedSlackGoesOnlyWithinTheModesTolerance) {
  // x0 + s0 <= 3 over the slack of an at-most row without a slack bound, mode 2, tol 0.01.
  const struct {
    double slack_value;
    int result;
  } table[] = {{0.005, 1}, {0.02, 0}};
  for (const auto &c : table) {
    RowCutContext f("I", {1}, {1e30}, {1});
    const std::vector<double> slacks = {c.slack_value};
    const Relaxed r = relax(&f, {0}, {2}, {1.5}, &slacks, 1, {0, 1}, {1, 1}, 3, 2, 0.01);
    EXPECT_EQ(r.result, c.result) << c.slack_value;
    EXPECT_EQ(r.coefs[1], c.result ? 0 : 1) << c.slack_value;
  }
}

TEST(RelaxTightenRow, IntegerCoefficientTightenedAgainstTheLargestActivity) {
  // -3 y + x <= 0, y integer in [0, 1], x continuous in [0, 2] at 1.5.
  RowCutContext f("IC");
  const Relaxed near = relax(&f, {0, 0}, {1, 2}, {0, 1.5}, nullptr, 1, {0, 1}, {-3, 1}, 0, 2, 0.01);
  EXPECT_EQ(near.result, 1);
  EXPECT_EQ(near.coefs, (std::vector<double>{-2, 1}));
  EXPECT_EQ(near.rhs, 0);
  const Relaxed all = relax(&f, {0, 0}, {1, 2}, {0, 1.5}, nullptr, 1, {0, 1}, {-3, 1}, 0, 0, 0.01);
  EXPECT_EQ(all.result, 2);
  EXPECT_EQ(all.coefs, (std::vector<double>{0, 0}));
  EXPECT_EQ(all.rhs, 0);
}

TEST(RelaxTightenRow, GivesUp) {
  RowCutContext f("CIC", {1}, {5}, {1});
  const std::vector<double> lower = {0, 0, -1e30}, upper = {10, 1, 4}, x = {0, 1, 1};
  const struct {
    const char *name;
    std::vector<int> cols;
    std::vector<double> coefs;
  } table[] = {
      // Pass 2 would drop x0; the negative term without a lower bound comes first.
      {"negative term without a finite lower bound", {0, 2}, {1, -1}},
      {"slack of a pool cut", {0, 4}, {1, 1}},
  };
  for (const auto &c : table) {
    const Relaxed r = relax(&f, lower, upper, x, nullptr, 1, c.cols, c.coefs, 4, 0, 0.01);
    EXPECT_EQ(r.result, 0) << c.name;
    EXPECT_EQ(r.coefs, c.coefs) << c.name;
    EXPECT_EQ(r.rhs, 4) << c.name;
  }
}

TEST(RelaxTightenRow, SlackOfAGreaterRowKeepsItsStoredSign) {
  // 2 y - s0 >= 1 with the slack of an at-least row stored as +1: the true term -s0 could go,
  // but its value 1 lies beyond mode 2's tolerance; the stored sign comes back.
  RowCutContext f("I", {-1}, {3}, {1});
  const std::vector<double> slacks = {-1};
  const Relaxed r = relax(&f, {0}, {1}, {1}, &slacks, -1, {0, 1}, {2, 1}, 1, 2, 0.01);
  EXPECT_EQ(r.coefs[1], 1);
}

// The fuzz: a row of a random MIP plus a multiple of another row written as an equation with
// its slack, relaxed at a random point in a random mode; the returned row, with the slack
// written back in the columns, must hold at every feasible point.
struct SlackRow {
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0;
  double D = 1;
};

// Row p plus lambda times row q as the equation a_q x + s_q = b_q (at most) or a_q x - s_q = b_q
// (at least; the slack stored with the opposite sign).
SlackRow combined_row(const DenseLp &lp, int p, int q, double lambda) {
  SlackRow r;
  const int n = static_cast<int>(lp.costs.size());
  const double sign = lp.types[p] == 'L' ? 1 : -1;
  r.D = sign;
  for (int j = 0; j < n; ++j) {
    const double c = lp.a[p][j] + lambda * lp.a[q][j];
    if (c == 0) continue;
    r.cols.push_back(j);
    r.coefs.push_back(c);
  }
  r.cols.push_back(n + q);
  r.coefs.push_back(lambda);
  r.rhs = lp.rhs[p] + lambda * lp.rhs[q];
  return r;
}

// The row over the columns: the slack of row q is b_q - a_q x (at most) or a_q x - b_q.
OracleCut in_columns(const DenseLp &lp, const SlackRow &r) {
  const int n = static_cast<int>(lp.costs.size());
  std::vector<double> dense(n, 0.0);
  double rhs = r.rhs;
  for (size_t k = 0; k < r.cols.size(); ++k) {
    const int j = r.cols[k];
    if (j < n) {
      dense[j] += r.coefs[k];
      continue;
    }
    const int q = j - n;
    // Stored coefficient w: the term is w s_q for an at-most row, -w s_q for an at-least row.
    const double t = lp.types[q] == 'L' ? r.coefs[k] : -r.coefs[k];
    const double s_sign = lp.types[q] == 'L' ? 1 : -1;  // s_q = s_sign (b_q - a_q x)
    rhs -= t * s_sign * lp.rhs[q];
    for (int c = 0; c < n; ++c) dense[c] -= t * s_sign * lp.a[q][c];
  }
  OracleCut cut;
  for (int j = 0; j < n; ++j) {
    if (dense[j] == 0) continue;
    cut.cols.push_back(j);
    cut.coefs.push_back(dense[j]);
  }
  cut.sense = r.D > 0 ? 'L' : 'G';
  cut.rhs = rhs;
  return cut;
}

// The largest value of row q's slack over the bounds.
double slack_cap(const DenseLp &lp, int q) {
  double extreme = 0;
  const bool less = lp.types[q] == 'L';
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    const double a = lp.a[q][j];
    extreme += (a > 0) == less ? a * lp.lower[j] : a * lp.upper[j];
  }
  return less ? lp.rhs[q] - extreme : extreme - lp.rhs[q];
}

// With `integral_valued` the continuous columns are flagged integral-valued and given a bound
// half a unit out (the upper bound of even columns, the lower bound of odd ones), as a propagated
// bound leaves such a column; the rows must hold at its whole values. Returns the number of rows
// the routine changed.
int fuzz_relax(bool integral_valued) {
  int changed = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 gen(seed);
    DenseLp lp = oracle_random_mip(seed, 4, 2, 3);
    const std::vector<int> flagged =
        integral_valued ? oracle_half_unit_bounds(&lp) : std::vector<int>();
    // The oracle enumerates the flagged columns' whole values.
    DenseLp whole = lp;
    for (int j : flagged) whole.var_types[j] = 'I';
    TinyMip mip;
    EXPECT_EQ(mip.build(lp), 0) << seed;
    for (int j : flagged) mip.ctx.lpdata.col_flags.at(j) |= 0x8;
    const int n = mip.cols(), m = mip.rows();
    for (int q = 0; q < m; ++q) {
      mip.ctx.structure.row_slack_cap.push_back(slack_cap(lp, q));
      mip.ctx.structure.row_max_coef.push_back(5);
    }
    std::vector<double> x;
    for (int j = 0; j < n; ++j)
      x.push_back(std::uniform_real_distribution<double>(lp.lower[j], lp.upper[j])(gen));
    std::vector<double> slacks(m);
    for (int q = 0; q < m; ++q) {
      double act = 0;
      for (int j = 0; j < n; ++j) act += lp.a[q][j] * x[j];
      slacks[q] = lp.types[q] == 'L' ? lp.rhs[q] - act : act - lp.rhs[q];
    }
    std::vector<OracleCut> rows;
    for (int p = 0; p < m; ++p) {
      const int q = (p + 1) % m;
      const double lambda = std::uniform_int_distribution<int>(-4, 4)(gen) / 2.0;
      SlackRow r = combined_row(lp, p, q, lambda);
      std::vector<int> col_state(n, 0);
      int removed = 0;
      const int mode = gen() % 2 ? 0 : 2;
      const int result = divbandb_relax_tighten_row(
          &mip.ctx, lp.lower.data(), lp.upper.data(), x.data(), slacks.data(),
          static_cast<int>(r.cols.size()), r.D, r.cols.data(), r.coefs.data(), &r.rhs,
          col_state.data(), &removed, mode, 0.3);
      changed += result > 0;
      rows.push_back(in_columns(lp, r));
    }
    const std::vector<OracleVerdict> verdicts =
        oracle_check_cuts(whole, rows, whole.lower, whole.upper, 1e-6);
    for (size_t c = 0; c < rows.size(); ++c) {
      EXPECT_EQ(verdicts[c].error, "") << seed;
      EXPECT_TRUE(verdicts[c].valid) << "seed " << seed << " row " << c;
    }
  }
  return changed;
}

TEST(RelaxTightenRowFuzz, RelaxedRowsHoldForEveryFeasiblePoint) {
  EXPECT_GT(fuzz_relax(false), 60);
}

TEST(RelaxTightenRowFuzz, IntegralValuedColumnsWithBoundsThatAreNotWhole) {
  EXPECT_GT(fuzz_relax(true), 40);
}

double violation(RowCutContext *f, int sense, const std::vector<double> &coefs, double rhs,
                 const std::vector<double> &x, const std::vector<double> *slacks,
                 const std::vector<int> &cols, int normalize) {
  const std::vector<double> lower(x.size(), 0.0), upper(x.size(), 1.0);
  double score = 0;
  divbandb_cut_violation(static_cast<int>(cols.size()), sense, coefs.data(), rhs, x.data(),
                         slacks ? slacks->data() : nullptr, lower.data(), upper.data(), cols.data(),
                         &score, normalize, 1, &f->ctx);
  return score;
}

// A >= row's slack is stored with the opposite sign (the raw slack, rhs less activity, which
// is never positive there). The cut -s >= 0 on that slack is the row itself: the stored score
// reads it as held by the row's room 0.1, the plain score read it as violated by 0.1. On a <=
// row's slack the same cut is violated, and both scores say so.
TEST(CutViolation, StoredScoreTurnsTheSlackOfAGreaterRow) {
  RowCutContext f("CC", {1, -1}, {5, 5}, {1, 1});
  const std::vector<double> x = {0.8, 0.7}, slacks = {0.1, -0.1};
  const std::vector<double> lower(2, 0.0), upper(2, 1.0);
  const double minus_one = -1;
  const auto stored = [&](int slack_col) {
    double score = 0;
    divbandb_stored_cut_violation(1, -1, &minus_one, 0, x.data(), slacks.data(), lower.data(),
                                  upper.data(), &slack_col, &score, 1, 1, &f.ctx);
    return score;
  };
  EXPECT_NEAR(stored(3), -0.1, 1e-12);
  EXPECT_NEAR(violation(&f, -1, {-1}, 0, x, &slacks, {3}, 1), 0.1, 1e-12);
  EXPECT_NEAR(stored(2), 0.1, 1e-12);
  EXPECT_NEAR(violation(&f, -1, {-1}, 0, x, &slacks, {2}, 1), 0.1, 1e-12);
}

TEST(CutViolation, ScoresByTheLargestMovableCoefficient) {
  RowCutContext f("CC");
  const std::vector<double> x = {0.8, 0.7};
  EXPECT_NEAR(violation(&f, 1, {1, 1}, 1, x, nullptr, {0, 1}, 1), 0.5, 1e-12);
  EXPECT_NEAR(violation(&f, -1, {1, 1}, 1, x, nullptr, {0, 1}, 1), -0.5, 1e-12);
  EXPECT_NEAR(violation(&f, 1, {2, 2}, 1, x, nullptr, {0, 1}, 0), 2, 1e-12);
  // Sense 0: scored as at least, its movable terms taken as for at most.
  EXPECT_NEAR(violation(&f, 0, {1, -1}, 0, {0.5, 0.2}, nullptr, {0, 1}, 1), -0.3, 1e-12);
}

TEST(CutViolation, SlackWeightsScaleOnlyRowsWithTwoSlackEntries) {
  RowCutContext f("CC", {1, 1}, {5, 5}, {10, 10});
  const std::vector<double> x = {0.8, 0.7}, slacks = {0.1, 0.1};
  // act = 0.8 + 0.7 + 0.1 + 0.1 - 1 = 0.7; slack weights 10 against column coefficients 1.
  EXPECT_NEAR(violation(&f, 1, {1, 1, 1, 1}, 1, x, &slacks, {0, 1, 2, 3}, 1), 0.07, 1e-12);
  EXPECT_NEAR(violation(&f, 1, {1, 1, 1}, 1, x, &slacks, {0, 1, 2}, 1), 0.6, 1e-12);
}

}  // namespace
