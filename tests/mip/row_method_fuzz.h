// The fuzz of the row cut methods: rows of random MIPs handed over in shifted variables, as the
// row cut methods hand them on, and every cut brought back to the columns and checked by
// enumeration. Columns are shifted away from 0, some fixed, and some handed over complemented
// as the distance to their upper bound with an unbounded range (a column whose lower bound is
// infinite reaches the methods so). Rows are the MIP's own, blends of two rows with fractional
// coefficients, and equations of a row with a slack column of its own.
#ifndef TESTS_MIP_ROW_METHOD_FUZZ_H
#define TESTS_MIP_ROW_METHOD_FUZZ_H

#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

// One row handed to a method: entries, the shifted coefficients, ranges, point and right-hand
// side, and the direction of the row (+1 <=, -1 >=, 0 an equation).
struct ShiftedRow {
  std::vector<int> cols;
  std::vector<double> coefs, ranges, point, lower;
  double rhs = 0;
  int direction = 0;
};

// What a method gives back over the row's entries: 0 no cut, -1 >= rhs, +1 <= rhs.
struct MethodCut {
  int sense = 0;
  std::vector<double> coefs;
  double rhs = 0;
};

using RowMethod = std::function<MethodCut(MipBnbContext *, ShiftedRow *)>;

struct FuzzCounts {
  int rows = 0, cuts = 0;
};

namespace row_fuzz {

// The MIP moved by random offsets (a moved binary becomes an integer in its moved bounds), with
// about every fifth column fixed at a value inside its bounds.
inline DenseLp shifted_mip(uint32_t seed, int n_int, int n_cont, std::mt19937 *gen) {
  DenseLp lp = oracle_random_mip(seed, n_int, n_cont, 3);
  std::uniform_int_distribution<int> offset(-3, 3);
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    const int o = offset(*gen);
    if (o != 0 && lp.var_types[j] == 'B') lp.var_types[j] = 'I';
    lp.lower[j] += o;
    lp.upper[j] += o;
    for (size_t i = 0; i < lp.a.size(); ++i) lp.rhs[i] += lp.a[i][j] * o;
    if ((*gen)() % 5 == 0) {
      const double v = lp.var_types[j] == 'C' ? lp.lower[j] + 0.5 : lp.lower[j];
      lp.upper[j] = lp.lower[j] = v;
    }
  }
  return lp;
}

// The row lp.a[i] alone as a MIP (with all columns), of its own type.
inline DenseLp one_row(const DenseLp &mip, const std::vector<double> &row, char type, double rhs) {
  DenseLp lp = mip;
  lp.a = {row};
  lp.types = std::string(1, type);
  lp.rhs = {rhs};
  return lp;
}

// The row as an equation with a slack column of its own, in [0, width] (integral when `integral`).
inline DenseLp with_slack(DenseLp lp, double width, bool integral) {
  const double sign = lp.types[0] == 'L' ? 1 : -1;
  lp.a[0].push_back(sign);
  lp.costs.push_back(0);
  lp.lower.push_back(0);
  lp.upper.push_back(width);
  lp.var_types.push_back(integral ? 'I' : 'C');
  lp.types = "E";
  return lp;
}

// The MIP's rows, blends of neighbouring rows of one type, and (when `equations`) each of them
// as an equation with its slack.
inline std::vector<DenseLp> rows_of(const DenseLp &mip, bool equations, std::mt19937 *gen) {
  std::vector<DenseLp> rows;
  const size_t m = mip.a.size();
  for (size_t i = 0; i < m; ++i) rows.push_back(one_row(mip, mip.a[i], mip.types[i], mip.rhs[i]));
  for (size_t i = 0; i + 1 < m; ++i) {
    if (mip.types[i] != mip.types[i + 1]) continue;
    std::vector<double> sum(mip.a[i]);
    for (size_t j = 0; j < sum.size(); ++j) sum[j] = 0.5 * sum[j] + 1.5 * mip.a[i + 1][j];
    rows.push_back(one_row(mip, sum, mip.types[i], 0.5 * mip.rhs[i] + 1.5 * mip.rhs[i + 1]));
  }
  if (!equations) return rows;
  std::vector<DenseLp> eqs;
  for (const DenseLp &r : rows) {
    const bool integral = (*gen)() % 2 == 0;
    eqs.push_back(with_slack(r, integral ? 6 : 5.5, integral));
  }
  return eqs;
}

// Hands the row over in shifted variables at the point x; columns of `complemented` as the
// distance to their upper bound with an unbounded range.
inline ShiftedRow hand_over(const DenseLp &lp, const std::vector<double> &x,
                            const std::vector<bool> &complemented) {
  ShiftedRow r;
  const char type = lp.types[0];
  r.direction = type == 'L' ? 1 : type == 'G' ? -1 : 0;
  r.rhs = lp.rhs[0];
  const int n = static_cast<int>(lp.costs.size());
  r.point.assign(n, 0);
  r.lower.assign(n, 0);
  for (int j = 0; j < n; ++j) {
    const double a = lp.a[0][j];
    const bool flip = j < static_cast<int>(complemented.size()) && complemented[j];
    r.point[j] = flip ? lp.upper[j] - x[j] : x[j] - lp.lower[j];
    if (a == 0) continue;
    r.cols.push_back(j);
    r.coefs.push_back(flip ? -a : a);
    r.rhs -= a * (flip ? lp.upper[j] : lp.lower[j]);
    r.ranges.push_back(flip ? 1e30 : lp.upper[j] - lp.lower[j]);
  }
  return r;
}

// The cut back over the columns.
inline OracleCut in_columns(const DenseLp &lp, const ShiftedRow &r, const MethodCut &c,
                            const std::vector<bool> &complemented) {
  OracleCut cut;
  cut.sense = c.sense < 0 ? 'G' : 'L';
  cut.rhs = c.rhs;
  for (size_t k = 0; k < r.cols.size(); ++k) {
    const int j = r.cols[k];
    const bool flip = j < static_cast<int>(complemented.size()) && complemented[j];
    const double a = c.coefs[k];
    cut.cols.push_back(j);
    cut.coefs.push_back(flip ? -a : a);
    cut.rhs += flip ? -a * lp.upper[j] : a * lp.lower[j];
  }
  return cut;
}

inline std::string describe(const DenseLp &lp, const OracleCut &cut, const OracleVerdict &v) {
  std::string text = "cut";
  for (size_t k = 0; k < cut.cols.size(); ++k)
    text += " " + std::to_string(cut.coefs[k]) + "*x" + std::to_string(cut.cols[k]);
  text += std::string(" ") + cut.sense + " " + std::to_string(cut.rhs) + " of";
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    if (lp.a[0][j] == 0) continue;
    text += " " + std::to_string(lp.a[0][j]) + "*x" + std::to_string(j) + "[" +
            std::to_string(lp.lower[j]) + "," + std::to_string(lp.upper[j]) + "]" + lp.var_types[j];
  }
  text += std::string(" ") + lp.types[0] + " " + std::to_string(lp.rhs[0]) + " cuts off";
  for (double w : v.witness) text += " " + std::to_string(w);
  return text;
}

}  // namespace row_fuzz

// Column flag of the search: a continuous column whose values are integral.
constexpr int kFuzzIntegralValued = 0x8;

// Runs the method on every row of `seeds` random MIPs at `trials` random points each; every
// row must come back as it went in and every cut must hold for every feasible point of its row.
// With `integral_valued` every continuous column of a row is flagged integral-valued and given
// a bound half a unit out (its upper bound for even columns, its lower bound for odd ones), as a
// propagated bound leaves such a column; the cuts must hold at its whole values.
inline FuzzCounts fuzz_row_method(const RowMethod &method, uint32_t seeds, int trials,
                                  bool equations, int n_int = 4, int n_cont = 2,
                                  bool integral_valued = false) {
  FuzzCounts counts;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    std::mt19937 gen(seed);
    const DenseLp mip = row_fuzz::shifted_mip(seed, n_int, n_cont, &gen);
    for (DenseLp lp : row_fuzz::rows_of(mip, equations, &gen)) {
      const std::vector<int> flagged =
          integral_valued ? oracle_half_unit_bounds(&lp) : std::vector<int>();
      TinyMip fixture;
      EXPECT_EQ(fixture.build(lp), 0) << seed;
      // The oracle enumerates the flagged columns' whole values.
      DenseLp whole = lp;
      for (int j : flagged) {
        fixture.ctx.lpdata.col_flags.at(j) |= kFuzzIntegralValued;
        whole.var_types[j] = 'I';
      }
      // A flagged column is handed over from its lower end: the search complements only a
      // column without a lower bound, and then measures it from the bound it was shifted by.
      std::vector<bool> complemented;
      for (size_t j = 0; j < lp.costs.size(); ++j)
        complemented.push_back(gen() % 3 == 0 && whole.var_types[j] == lp.var_types[j]);
      std::vector<OracleCut> cuts;
      for (int t = 0; t < trials; ++t) {
        std::vector<double> x;
        for (size_t j = 0; j < lp.costs.size(); ++j) {
          const bool integer = lp.var_types[j] != 'C';
          const double v = std::uniform_real_distribution<double>(lp.lower[j], lp.upper[j])(gen);
          x.push_back(integer && t % 3 == 2 ? std::round(v) : v);
        }
        ShiftedRow row = row_fuzz::hand_over(lp, x, complemented);
        const ShiftedRow before = row;
        const MethodCut cut = method(&fixture.ctx, &row);
        ++counts.rows;
        EXPECT_EQ(row.coefs, before.coefs) << "seed " << seed << ": coefficients changed";
        EXPECT_EQ(row.cols, before.cols) << "seed " << seed << ": columns changed";
        EXPECT_EQ(row.point, before.point) << "seed " << seed << ": point changed";
        EXPECT_EQ(row.ranges, before.ranges) << "seed " << seed << ": ranges changed";
        if (cut.sense != 0) cuts.push_back(row_fuzz::in_columns(lp, row, cut, complemented));
      }
      if (cuts.empty()) continue;
      counts.cuts += static_cast<int>(cuts.size());
      const std::vector<OracleVerdict> verdicts =
          oracle_check_cuts(whole, cuts, whole.lower, whole.upper, 1e-6);
      for (size_t c = 0; c < cuts.size(); ++c) {
        EXPECT_EQ(verdicts[c].error, "") << seed;
        EXPECT_TRUE(verdicts[c].valid)
            << "seed " << seed << ": " << row_fuzz::describe(whole, cuts[c], verdicts[c]);
      }
    }
  }
  return counts;
}

#endif
