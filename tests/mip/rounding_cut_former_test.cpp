// The rounding cut former on rows worked out by hand (its sense handling, the first-pass and
// single-entry acceptance, the repair of an almost-zero right-hand side, the finishing of a cut
// and the bound shift back to the columns), and a fuzz: every cut it forms holds for every
// feasible point of its row, and the row comes back as it went in, for random mixed rows with
// bounds shifted away from 0 or reflected, integer rows with larger coefficients, rows with a
// slack entry, and rows with binary-switched and semi-continuous columns.
#include "mip/cuts/rounding_cut_former.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "model/cut_pool.h"
#include "tests/mip/rounding_row_fixture.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

struct FormedCut {
  int32_t status = 0;
  std::vector<double> coefs;
  double rhs = 0;
};

FormedCut form(RoundingRowFixture *f, double rhs, int32_t sense, double min_violation,
               int32_t accept_first, SeparationWorkspace *ws = nullptr) {
  const int32_t n = static_cast<int32_t>(f->idx.size());
  FormedCut out;
  out.coefs.assign(n, 0);
  std::vector<double> work(3 * n + 1);
  divbandb_form_rounding_cut(&f->ctx, ws, n, f->a.data(), f->x.data(), nullptr, f->lower.data(),
                             rhs, sense, f->u.data(), out.coefs.data(), &out.rhs, f->idx.data(),
                             &out.status, 1e-6, min_violation, work.data(),
                             static_cast<int32_t>(work.size()), accept_first, 0);
  return out;
}

// 2 y1 + s >= 2.5 with y1 integer in [0, 3], s continuous in [0, 4], at (1.25, 0).
RoundingRowFixture mixed_row(double sign) {
  return RoundingRowFixture("IC", {2 * sign, 1 * sign}, {3, 4}, {1.25, 0});
}

TEST(RoundingFormer, SenseOfTheRowAndOfTheCut) {
  RoundingRowFixture ge = mixed_row(1);
  const FormedCut g = form(&ge, 2.5, -1, 0, 0);
  ASSERT_EQ(g.status, -1);
  EXPECT_EQ(g.coefs, (std::vector<double>{1, 2}));
  EXPECT_DOUBLE_EQ(g.rhs, 2);
  const struct {
    const char *name;
    double sign;
    int32_t sense, status;
  } table[] = {
      {"<= row: the cut in <= form", -1, 1, 1},
      {"sense 0 reads as >=", 1, 0, -1},
      {"any negative sense reads as >=", 1, -5, -1},
  };
  for (const auto &c : table) {
    RoundingRowFixture f = mixed_row(c.sign);
    const std::vector<double> coefs = f.a;
    const std::vector<int32_t> idx = f.idx;
    const FormedCut cut = form(&f, 2.5 * c.sign, c.sense, 0, 0);
    EXPECT_EQ(cut.status, c.status) << c.name;
    for (int k = 0; k < 2; ++k) EXPECT_DOUBLE_EQ(cut.coefs[k], c.sign * g.coefs[k]) << c.name;
    EXPECT_DOUBLE_EQ(cut.rhs, c.sign * g.rhs) << c.name;
    EXPECT_EQ(f.a, coefs) << c.name;
    EXPECT_EQ(f.idx, idx) << c.name;
  }
}

TEST(RoundingFormer, WhichCutsAreReturned) {
  const struct {
    const char *name;
    std::string kinds;
    std::vector<double> coefs, ranges, point;
    double rhs, min_violation;
    int32_t accept_first, status;
  } table[] = {
      {"violated enough", "IC", {2, 1}, {3, 4}, {1.25, 0}, 2.5, 0.1, 0, -1},
      {"too weakly violated", "IC", {2, 1}, {3, 4}, {1.25, 0}, 2.5, 100, 0, 0},
      {"first pass accepted", "IC", {2, 1}, {3, 4}, {1.25, 0}, 2.5, 100, 1, -1},
      // 2 y >= 1 at 0.5: y >= 1, violated by 0.5; one entry keeps any positive violation.
      {"single entry", "I", {2}, {3}, {0.5}, 1, 100, 0, -1},
      {"single entry satisfied", "I", {2}, {3}, {1}, 1, 100, 0, 0},
  };
  for (const auto &c : table) {
    RoundingRowFixture f(c.kinds, c.coefs, c.ranges, c.point);
    EXPECT_EQ(form(&f, c.rhs, -1, c.min_violation, c.accept_first).status, c.status) << c.name;
  }
  RoundingRowFixture empty("", {}, {}, {});
  EXPECT_EQ(form(&empty, 1, -1, 0, 1).status, 0);
}

TEST(RoundingFormer, AlmostZeroRightHandSideIsMovedByAFlip) {
  // 20 y1 - 30 y2 >= 0.0005, both in [0, 2] at 0.5: the entry of the smaller score (y1) flips,
  // the right-hand side becomes 0.0005 - 40.
  RoundingRowFixture f("II", {20, -30}, {2, 2}, {0.5, 0.5});
  RoundingRow row = f.row();
  RoundingPassState st;
  st.mu = 20;
  std::vector<double> cut = {20, 0}, work(5);
  double beta = 0.0005;
  divbandb_rounding_repair_rhs(&row, 1, &beta, st, cut.data(), work.data(), 5);
  EXPECT_DOUBLE_EQ(beta, 0.0005 - 40);
  EXPECT_EQ(f.idx, (std::vector<int32_t>{~0, 1}));
  EXPECT_EQ(f.a, (std::vector<double>{-20, -30}));
  // A work area of only 2n doubles: no repair.
  double beta2 = 0.0005;
  RoundingRowFixture g("II", {20, -30}, {2, 2}, {0.5, 0.5});
  RoundingRow row2 = g.row();
  divbandb_rounding_repair_rhs(&row2, 1, &beta2, st, cut.data(), work.data(), 4);
  EXPECT_EQ(beta2, 0.0005);
}

TEST(RoundingFormer, FinishingTheCut) {
  const struct {
    const char *name;
    std::string kinds;
    std::vector<double> cut;
    double rhs;
    std::vector<double> expected;
    double expected_rhs;
  } table[] = {
      {"integral coefficients with gcd 2", "II", {4, 6}, 3, {2, 3}, 2},
      // A coefficient a hair below 3 joins the gcd as 3, not as 2.
      {"coefficient just below an integer", "II", {3 - 1e-11, 6}, 3, {(3 - 1e-11) / 3, 2}, 1},
      {"fractional coefficient: no division", "II", {4, 6.5}, 3, {4, 6.5}, 3},
      {"continuous entry: no division", "IC", {4, 6}, 3, {4, 6}, 3},
      {"small positive right-hand side becomes 0", "C", {0.5}, 5e-7, {0.5}, 0},
      {"small negative right-hand side kept", "C", {0.5}, -5e-7, {0.5}, -5e-7},
  };
  for (const auto &c : table) {
    const size_t n = c.kinds.size();
    RoundingRowFixture f(c.kinds, std::vector<double>(n, 1), std::vector<double>(n, 4),
                         std::vector<double>(n, 0.5));
    RoundingRow row = f.row();
    std::vector<double> cut = c.cut;
    double rhs = c.rhs;
    int32_t status = -1;
    divbandb_rounding_finish(&row, cut.data(), &rhs, &status, 1e-6);
    EXPECT_EQ(status, -1) << c.name;
    for (size_t k = 0; k < n; ++k) EXPECT_DOUBLE_EQ(cut[k], c.expected[k]) << c.name;
    EXPECT_DOUBLE_EQ(rhs, c.expected_rhs) << c.name;
  }
  // 2 y0 + 4 y1 + 0.5 y2 + s >= 4.5 (integer coefficients with gcd 2, a fractional one, s
  // continuous in [0, 4]) at y = 0, s = 4: the violation 0.5 lies below the rounded integer part
  // ceil(0.5 / 2) = 1, so s leaves the cut with its bound: 2 y0 + 4 y1 + 0.5 y2 >= 0.5.
  {
    RoundingRowFixture g("IIIC", {1, 1, 1, 1}, {4, 4, 4, 4}, {0, 0, 0, 4});
    RoundingRow row = g.row();
    std::vector<double> cut = {2, 4, 0.5, 1};
    double rhs = 4.5;
    int32_t status = -1;
    divbandb_rounding_finish(&row, cut.data(), &rhs, &status, 1e-6);
    EXPECT_EQ(cut, (std::vector<double>{2, 4, 0.5, 0}));
    EXPECT_DOUBLE_EQ(rhs, 0.5);
  }
  // A complemented entry is taken back: 2 (4 - y0) >= 3 reads -2 y0 >= -5.
  RoundingRowFixture f("I", {-1}, {4}, {0.5});
  f.idx[0] = ~0;
  RoundingRow row = f.row();
  std::vector<double> cut = {2};
  double rhs = 3;
  int32_t status = -1;
  divbandb_rounding_finish(&row, cut.data(), &rhs, &status, 1e-6);
  EXPECT_EQ(f.idx[0], 0);
  EXPECT_EQ(f.a[0], 1);
  EXPECT_EQ(cut[0], -1);  // -2 y0 >= -5 divided by 2, right-hand side rounded up
  EXPECT_EQ(rhs, -2);
}

TEST(RoundingFormer, ShiftBackToTheColumns) {
  // Column 0 shifted by 2, column 1 reflected (lower -1e30, upper 5), column 2 unshifted; the
  // slack of row 0 (sense sign -1) and of row 1 (+1).
  const double lower[] = {2, -1e30, 0}, upper[] = {6, 5, 3};
  const int32_t idx[] = {0, 1, 2, 3, 4}, signs[] = {-1, 1};
  double coefs[] = {1, 2, 3, 4, 5};
  double rhs = 10;
  EXPECT_EQ(divbandb_shift_row_bounds(3, 2, lower, upper, &rhs, 5, idx, coefs, signs, nullptr), 5);
  EXPECT_DOUBLE_EQ(rhs, 10 + 2 * 1 - 5 * 2);
  const double expected[] = {1, -2, 3, -4, 5};
  for (int k = 0; k < 5; ++k) EXPECT_EQ(coefs[k], expected[k]) << k;
}

TEST(RoundingFormer, ShiftBackReadsTheSenseOfPoolCuts) {
  // Two columns, one model row; pool cut 0 (x0 + x1 >= 1) and pool cut 1 (x0 <= 1): the slack
  // entry of a cut of sense 'G' changes sign, of 'L' not.
  TinyMip mip;
  ASSERT_EQ(mip.build(DenseLp{{{1, 1}}, "L", {2}, {0, 0}, {0, 0}, {1, 1}, 1, "BB"}), 0);
  const char senses[] = {'G', 'L'};
  const int begin[] = {0, 2, 3}, cols[] = {0, 1, 0};
  const double values[] = {1, 1, 1}, rhs[] = {1, 1};
  ASSERT_EQ(cutpool_add_cuts(mip.model, 2, nullptr, senses, begin, values, cols, rhs, 0), 0);
  const double lower[] = {0, 0}, upper[] = {1, 1};
  const int32_t idx[] = {0, 2, 3, 4}, signs[] = {1};
  double coefs[] = {1, 2, 3, 4}, shifted_rhs = 0;
  divbandb_shift_row_bounds(2, 1, lower, upper, &shifted_rhs, 4, idx, coefs, signs, mip.model);
  const double expected[] = {1, 2, -3, 4};
  for (int k = 0; k < 4; ++k) EXPECT_EQ(coefs[k], expected[k]) << k;
  EXPECT_EQ(shifted_rhs, 0);
}

// The fuzz: rows of random MIPs in shifted variables, every cut checked by enumeration.
struct FuzzRow {
  DenseLp lp;  // the row alone, with the MIP's columns and bounds
  std::vector<int32_t> idx;
  std::vector<double> coefs;
  // Columns handed to the former reflected, as the distance u - x to their upper bound (a
  // column with an infinite lower bound is handed so).
  std::vector<bool> reflected;
  // A slack entry (index ncols + i, i < slack_rows) is the last column of `lp` for the oracle:
  // its range and its value at the point come from there.
  int slack_rows = 0;
};

FuzzRow fuzz_row(const DenseLp &mip, const std::vector<double> &row, char type, double rhs) {
  FuzzRow r;
  r.lp = mip;
  r.lp.a = {row};
  r.lp.types = std::string(1, type);
  r.lp.rhs = {rhs};
  for (size_t j = 0; j < row.size(); ++j) {
    if (row[j] == 0) continue;
    r.idx.push_back(static_cast<int32_t>(j));
    r.coefs.push_back(row[j]);
  }
  return r;
}

// The MIP with every column moved by a random offset, its rows kept in step.
DenseLp shifted(DenseLp lp, std::mt19937 *gen) {
  std::uniform_int_distribution<int> offset(-3, 3);
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    const int o = offset(*gen);
    if (o != 0 && lp.var_types[j] == 'B') lp.var_types[j] = 'I';  // a binary keeps [0, 1]
    lp.lower[j] += o;
    lp.upper[j] += o;
    for (size_t i = 0; i < lp.a.size(); ++i) lp.rhs[i] += lp.a[i][j] * o;
  }
  return lp;
}

// The rows of the MIP and the combinations of two rows of one sense (fractional coefficients).
std::vector<FuzzRow> fuzz_rows(const DenseLp &lp) {
  std::vector<FuzzRow> rows;
  const size_t m = lp.a.size();
  for (size_t i = 0; i < m; ++i) rows.push_back(fuzz_row(lp, lp.a[i], lp.types[i], lp.rhs[i]));
  for (size_t i = 0; i + 1 < m; ++i) {
    if (lp.types[i] != lp.types[i + 1]) continue;
    std::vector<double> sum(lp.a[i]);
    for (size_t j = 0; j < sum.size(); ++j) sum[j] = 0.3 * sum[j] + 0.7 * lp.a[i + 1][j];
    rows.push_back(fuzz_row(lp, sum, lp.types[i], 0.3 * lp.rhs[i] + 0.7 * lp.rhs[i + 1]));
  }
  return rows;
}

std::vector<double> random_point(const DenseLp &lp, std::mt19937 *gen) {
  std::vector<double> x;
  for (size_t j = 0; j < lp.costs.size(); ++j) {
    std::uniform_real_distribution<double> in(lp.lower[j], lp.upper[j]);
    x.push_back(in(*gen));
  }
  return x;
}

// Forms the cut of one row at a point and adds it to `cuts` (none formed: nothing added);
// returns "" unless the row came back changed.
std::string form_row_cut(TinyMip *mip, SeparationWorkspace *ws, const FuzzRow &row,
                         const std::vector<double> &x, double min_violation, int32_t accept_first,
                         int32_t restrict_continuous, std::vector<OracleCut> *cuts) {
  const DenseLp &lp = row.lp;
  const int32_t n = static_cast<int32_t>(row.idx.size());
  std::vector<int32_t> idx = row.idx;
  std::vector<double> coefs = row.coefs, ranges, cut(n), work(3 * n + 1);
  // The row in the shifted variables: y = x - lower, or y = upper - x for a reflected column,
  // handed over as the point u - x over a lower bound 0. The bound shift back reads a reflected
  // column by its infinite lower bound.
  std::vector<double> point = x, shift = lp.lower, back_lower = lp.lower;
  double shifted_rhs = lp.rhs[0];
  const int32_t ncols = mip->cols();
  std::vector<double> slack(row.slack_rows, 0.0);
  for (int32_t k = 0; k < n; ++k) {
    const int32_t j = idx[k];
    if (j >= ncols) {
      const int32_t s = static_cast<int32_t>(lp.costs.size()) - 1;  // the oracle's slack column
      ranges.push_back(lp.upper[s]);
      slack[j - ncols] = x[s];
      continue;
    }
    ranges.push_back(lp.upper[j] - lp.lower[j]);
    if (!row.reflected.empty() && row.reflected[j]) {
      shifted_rhs -= coefs[k] * lp.upper[j];
      coefs[k] = -coefs[k];
      point[j] = lp.upper[j] - x[j];
      shift[j] = 0;
      back_lower[j] = -1e30;
    } else {
      shifted_rhs -= coefs[k] * lp.lower[j];
    }
  }
  const std::vector<double> handed = coefs;
  double rhs = 0;
  int32_t status = 0;
  divbandb_form_rounding_cut(&mip->ctx, ws, n, coefs.data(), point.data(),
                             row.slack_rows ? slack.data() : nullptr, shift.data(), shifted_rhs,
                             lp.types[0] == 'L' ? 1 : -1, ranges.data(), cut.data(), &rhs,
                             idx.data(), &status, 1e-6, min_violation, work.data(),
                             static_cast<int32_t>(work.size()), accept_first, restrict_continuous);
  if (coefs != handed || idx != row.idx) return "the row was not restored";
  if (status == 0) return "";
  // The slacks are their own variables s >= 0 in the oracle: no row's sign flips them.
  const std::vector<int32_t> signs(row.slack_rows, 1);
  divbandb_shift_row_bounds(ncols, row.slack_rows, back_lower.data(), lp.upper.data(), &rhs, n,
                            idx.data(), cut.data(), signs.data(), nullptr);
  std::vector<int> cols(idx.begin(), idx.end());
  for (int &j : cols) {
    if (j >= ncols) j = static_cast<int>(lp.costs.size()) - 1;
  }
  cuts->push_back({cols, cut, status < 0 ? 'G' : 'L', rhs});
  return "";
}

std::string describe(const FuzzRow &row, const OracleCut &cut, const OracleVerdict &v) {
  const DenseLp &lp = row.lp;
  std::string text = "cut";
  for (size_t k = 0; k < cut.cols.size(); ++k)
    text += " " + std::to_string(cut.coefs[k]) + "*x" + std::to_string(cut.cols[k]);
  text += std::string(" ") + cut.sense + " " + std::to_string(cut.rhs) + " of the row";
  for (size_t k = 0; k < row.idx.size(); ++k) {
    const int32_t j = row.idx[k];
    text += " " + std::to_string(row.coefs[k]) + "*x" + std::to_string(j) + "[" +
            std::to_string(lp.lower[j]) + "," + std::to_string(lp.upper[j]) + "]" + lp.var_types[j];
  }
  text += std::string(" ") + lp.types[0] + " " + std::to_string(lp.rhs[0]) + " cuts off";
  for (double w : v.witness) text += " " + std::to_string(w);
  return text;
}

// Checks every cut of one row over one enumeration of its points; "" when all are valid.
std::string check_cuts(const FuzzRow &row, const std::vector<OracleCut> &cuts) {
  if (cuts.empty()) return "";
  const DenseLp &lp = row.lp;
  const std::vector<OracleVerdict> verdicts = oracle_check_cuts(lp, cuts, lp.lower, lp.upper, 1e-6);
  for (size_t c = 0; c < cuts.size(); ++c) {
    if (!verdicts[c].error.empty()) return verdicts[c].error;
    if (!verdicts[c].valid) return describe(row, cuts[c], verdicts[c]);
  }
  return "";
}

// Forms the cuts of one row at `trials` random points, with and without the first-pass
// acceptance, every second point with the restriction of the continuous activity, and checks
// them; counts the attempts and the cuts.
void fuzz_one_row(TinyMip *mip, SeparationWorkspace *ws, const FuzzRow &row, int trials,
                  std::mt19937 *gen, int *attempts, int *formed, const std::string &where) {
  std::vector<OracleCut> cuts;
  for (int trial = 0; trial < trials; ++trial) {
    const std::vector<double> x = random_point(row.lp, gen);
    for (int accept_first = 0; accept_first < 2; ++accept_first) {
      EXPECT_EQ(
          form_row_cut(mip, ws, row, x, accept_first ? 0 : -1, accept_first, trial % 2, &cuts), "")
          << where;
      ++*attempts;
    }
  }
  *formed += static_cast<int>(cuts.size());
  EXPECT_EQ(check_cuts(row, cuts), "") << where;
}

TEST(RoundingFormerFuzz, CutsOfShiftedAndReflectedRowsHoldForEveryFeasiblePoint) {
  int attempts = 0, formed = 0;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    std::mt19937 gen(seed);
    const DenseLp lp = shifted(oracle_random_mip(seed, 4, 2, 3), &gen);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << seed;
    std::vector<bool> reflected;
    for (size_t j = 0; j < lp.costs.size(); ++j) reflected.push_back(gen() % 2 == 0);
    for (FuzzRow &row : fuzz_rows(lp)) {
      row.reflected = reflected;
      fuzz_one_row(&mip, nullptr, row, 2, &gen, &attempts, &formed, "seed " + std::to_string(seed));
    }
  }
  // Most rows give a cut: the fuzz exercises the rounding, not only its early returns.
  EXPECT_GT(formed, attempts / 3);
}

// The same MIPs with every continuous column flagged integral-valued and given a bound half a
// unit out (upper for even columns, lower for odd ones), as a propagated bound leaves such a
// column; the oracle enumerates its whole values. Flagged columns are not reflected: the search
// reflects only a column without a lower bound.
TEST(RoundingFormerFuzz, CutsHoldOverIntegralValuedColumnsWithFractionalBounds) {
  int attempts = 0, formed = 0;
  for (uint32_t seed = 1; seed <= 50; ++seed) {
    std::mt19937 gen(seed);
    DenseLp lp = shifted(oracle_random_mip(seed, 4, 2, 3), &gen);
    std::vector<bool> flagged(lp.costs.size(), false);
    for (int j : oracle_half_unit_bounds(&lp)) flagged[j] = true;
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << seed;
    DenseLp whole = lp;
    std::vector<bool> reflected;
    for (size_t j = 0; j < lp.costs.size(); ++j) {
      if (flagged[j]) {
        mip.ctx.lpdata.col_flags.at(j) |= 0x8;
        whole.var_types[j] = 'I';
      }
      reflected.push_back(gen() % 2 == 0 && !flagged[j]);
    }
    for (FuzzRow &row : fuzz_rows(whole)) {
      row.reflected = reflected;
      fuzz_one_row(&mip, nullptr, row, 2, &gen, &attempts, &formed, "seed " + std::to_string(seed));
    }
  }
  EXPECT_GT(formed, attempts / 5);
}

// A row of integer columns with larger coefficients (quarters of -80 to 80) over shifted
// bounds, satisfied by one random integer point: the pure-integer rounding with its scales,
// alternative divisor and improvement. No continuous column, so the oracle needs no LP.
DenseLp integer_row_mip(std::mt19937 *gen) {
  std::uniform_int_distribution<int> coef(-80, 80), width(1, 5), offset(-2, 2), slack(0, 6);
  const int n = 4;
  DenseLp lp;
  std::vector<double> row(n);
  double activity = 0;
  for (int j = 0; j < n; ++j) {
    const int l = offset(*gen), u = l + width(*gen);
    lp.lower.push_back(l), lp.upper.push_back(u), lp.costs.push_back(0);
    lp.var_types.push_back('I');
    row[j] = coef(*gen) / 4.0;
    activity += row[j] * std::uniform_int_distribution<int>(l, u)(*gen);
  }
  const bool less = slack(*gen) % 2 == 0;
  lp.a = {row};
  lp.types = less ? "L" : "G";
  lp.rhs = {less ? activity + slack(*gen) / 2.0 : activity - slack(*gen) / 2.0};
  return lp;
}

TEST(RoundingFormerFuzz, CutsOfIntegerRowsHoldForEveryFeasiblePoint) {
  int attempts = 0, formed = 0;
  for (uint32_t seed = 1; seed <= 1000; ++seed) {
    std::mt19937 gen(seed);
    const DenseLp lp = integer_row_mip(&gen);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << seed;
    fuzz_one_row(&mip, nullptr, fuzz_row(lp, lp.a[0], lp.types[0], lp.rhs[0]), 3, &gen, &attempts,
                 &formed, "seed " + std::to_string(seed));
  }
  EXPECT_GT(formed, attempts / 3);
}

// Row r of an integer MIP plus lambda times row i written with its slack s >= 0 as an equation
// (a_i x + s = b_i for a <= row, a_i x - s = b_i for a >= row): the former sees the slack as
// entry ncols + i, the oracle as a last column bounded by the row's largest slack, integer when
// the context marks the slack integral.
FuzzRow slack_row(const DenseLp &mip, int r, int i, double lambda, bool integral) {
  const int n = static_cast<int>(mip.costs.size());
  const double sigma = mip.types[i] == 'L' ? 1 : -1;
  double width = 0;  // the largest slack: b - min activity (<=), max activity - b (>=)
  for (int j = 0; j < n; ++j) {
    const double lo = mip.a[i][j] * mip.lower[j], hi = mip.a[i][j] * mip.upper[j];
    width += sigma > 0 ? -std::min(lo, hi) : std::max(lo, hi);
  }
  width += sigma > 0 ? mip.rhs[i] : -mip.rhs[i];
  FuzzRow row;
  row.lp = mip;
  row.lp.lower.push_back(0), row.lp.upper.push_back(width), row.lp.costs.push_back(0);
  row.lp.var_types.push_back(integral ? 'I' : 'C');
  std::vector<double> combined(n + 1, 0.0), definition(n + 1, 0.0);
  for (int j = 0; j < n; ++j) {
    combined[j] = mip.a[r][j] + lambda * mip.a[i][j];
    definition[j] = mip.a[i][j];
  }
  combined[n] = lambda * sigma, definition[n] = sigma;
  row.lp.a = {combined, definition};
  row.lp.types = std::string(1, mip.types[r]) + "E";
  row.lp.rhs = {mip.rhs[r] + lambda * mip.rhs[i], mip.rhs[i]};
  for (int j = 0; j <= n; ++j) {
    if (combined[j] == 0) continue;
    row.idx.push_back(j < n ? j : n + i);
    row.coefs.push_back(combined[j]);
  }
  row.slack_rows = static_cast<int>(mip.a.size());
  return row;
}

TEST(RoundingFormerFuzz, CutsOfRowsWithSlackEntriesHoldForEveryFeasiblePoint) {
  const double lambdas[] = {1, -1, 0.5, 2.5};
  int attempts = 0, formed = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    std::mt19937 gen(seed);
    const DenseLp lp = oracle_random_mip(seed, 4, 0, 3);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << seed;
    const int i = static_cast<int>(seed % 3), r = (i + 1) % 3;
    // Every row of an integer MIP with integer coefficients has an integral slack; half the
    // seeds tell the context so.
    const bool integral = seed % 2 == 0;
    mip.ctx.ipdata.int_map[mip.cols() + i] = integral ? 0 : -1;
    const FuzzRow row = slack_row(lp, r, i, lambdas[seed % 4], integral);
    fuzz_one_row(&mip, nullptr, row, 3, &gen, &attempts, &formed, "seed " + std::to_string(seed));
  }
  EXPECT_GT(formed, attempts / 3);
}

// A column that a new binary z switches: x = 0 or level <= x <= upper, written as the rows
// x <= upper z and x >= level z; the former learns it from the workspace's links (both on z,
// the lower link's coefficient the level) or, for an integer column, from the context's
// semi-continuous level.
struct Switch {
  int col;
  double level, upper;
  bool semicontinuous;
};

// The random rows of a MIP with two continuous and two integer columns switched.
DenseLp switched_mip(uint32_t seed, const std::vector<Switch> &switches) {
  const int n_int = 3, n_cont = 2, n = n_int + n_cont, extra = static_cast<int>(switches.size());
  DenseLp lp = oracle_random_mip(seed, n_int, n_cont, 3);
  for (auto &row : lp.a) row.resize(n + extra, 0.0);
  for (int c = 0; c < extra; ++c) {
    const Switch &sw = switches[c];
    const int x = sw.col, z = n + c;
    lp.upper[x] = sw.upper;
    if (lp.var_types[x] == 'B') lp.var_types[x] = 'I';
    lp.lower.push_back(0), lp.upper.push_back(1), lp.costs.push_back(0);
    lp.var_types.push_back('B');
    std::vector<double> upper(n + extra, 0.0), lower(n + extra, 0.0);
    upper[x] = 1, upper[z] = -sw.upper;
    lower[x] = 1, lower[z] = -sw.level;
    lp.a.push_back(upper), lp.types.push_back('L'), lp.rhs.push_back(0);
    lp.a.push_back(lower), lp.types.push_back('G'), lp.rhs.push_back(0);
  }
  return lp;
}

// Forms and checks the cuts of the random rows of `seeds` MIPs whose columns the switches
// switch, the links in the workspace and the semi-continuous levels in the context.
void fuzz_switched_rows(const std::vector<Switch> &switches, uint32_t seeds) {
  int attempts = 0, formed = 0;
  for (uint32_t seed = 1; seed <= seeds; ++seed) {
    std::mt19937 gen(seed);
    const DenseLp lp = switched_mip(seed, switches);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << seed;
    SeparationWorkspace ws;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
    mip.ctx.ipdata.int_min_level.assign(mip.ctx.ipdata.int_col_count, 0);
    for (size_t c = 0; c < switches.size(); ++c) {
      const Switch &sw = switches[c];
      if (sw.semicontinuous) {
        mip.ctx.ipdata.int_min_level[bnb_int_index(&mip.ctx, sw.col)] = static_cast<int>(sw.level);
        continue;
      }
      const int z = mip.cols() - static_cast<int>(switches.size()) + static_cast<int>(c);
      ws.vub_link[sw.col] = ws.vlb_link[sw.col] = z + 1;
      ws.vlb_coef[sw.col] = sw.level;
    }
    const int m = 3;  // the random rows; the switching rows follow
    for (int i = 0; i < m; ++i) {
      FuzzRow row = fuzz_row(lp, lp.a[i], lp.types[i], lp.rhs[i]);
      for (size_t r = m; r < lp.a.size(); ++r) {
        row.lp.a.push_back(lp.a[r]);
        row.lp.types.push_back(lp.types[r]);
        row.lp.rhs.push_back(lp.rhs[r]);
      }
      fuzz_one_row(&mip, &ws, row, 3, &gen, &attempts, &formed,
                   "seed " + std::to_string(seed) + " row " + std::to_string(i));
    }
    divbandb_sepwork_free(&ws);
  }
  EXPECT_GT(formed, attempts / 3);
}

TEST(RoundingFormerFuzz, CutsWithSwitchedColumnsHoldForEveryFeasiblePoint) {
  // Column 4's lower link carries a negative coefficient, which names no minimum level.
  fuzz_switched_rows({{3, 1.5, 4, false}, {4, -1.5, 4, false}, {0, 2, 3, false}, {1, 2, 3, true}},
                     25);
}

// Levels close to the top of their columns: the switched term is then nearly all of the
// column's reach, and a cut that reads the level beside a cap by the integer entries' slack
// cuts off the column at its top.
TEST(RoundingFormerFuzz, CutsWithHighLevelSwitchesHoldForEveryFeasiblePoint) {
  fuzz_switched_rows({{3, 3, 3.5, false}, {4, 2.5, 3, false}}, 80);
}

// A knapsack-like row over three binaries and one continuous column s that a binary z outside
// the row switches, s = 0 or level <= s <= upper with the level close to the upper bound: whole
// coefficients of both signs, and a right-hand side that the row can meet.
DenseLp switched_knapsack_row(std::mt19937 *gen) {
  std::uniform_int_distribution<int> coef(-8, 8), cont(1, 4), sign(0, 1), room(0, 4);
  const double levels[][2] = {{3, 3.5}, {1.5, 2}, {2.5, 4}};
  const auto &lu = levels[(*gen)() % 3];
  DenseLp lp;
  lp.costs = {0, 0, 0, 0, 0};
  lp.lower = {0, 0, 0, 0, 0};
  lp.upper = {1, 1, 1, lu[1], 1};
  lp.var_types = "BBBCB";
  std::vector<double> row(5, 0.0);
  for (int j = 0; j < 3; ++j) row[j] = coef(*gen);
  row[3] = sign(*gen) ? cont(*gen) : -cont(*gen);
  double lowest = 0;  // the row's least activity
  for (int j = 0; j < 4; ++j) lowest += std::min(0.0, row[j] * lp.upper[j]);
  lp.a = {row, {0, 0, 0, 1, -lu[1]}, {0, 0, 0, 1, -lu[0]}};
  lp.types = "LLG";
  lp.rhs = {lowest + lu[0] * std::fabs(row[3]) + room(*gen), 0, 0};
  return lp;
}

TEST(RoundingFormerFuzz, CutsOfKnapsackRowsWithASwitchedColumnHoldForEveryFeasiblePoint) {
  int attempts = 0, formed = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 gen(seed);
    const DenseLp lp = switched_knapsack_row(&gen);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0) << seed;
    SeparationWorkspace ws;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
    ws.vub_link[3] = ws.vlb_link[3] = 4 + 1;
    ws.vlb_coef[3] = -lp.a[2][4];  // the level
    FuzzRow row = fuzz_row(lp, lp.a[0], 'L', lp.rhs[0]);
    row.lp.a = lp.a, row.lp.types = lp.types, row.lp.rhs = lp.rhs;
    fuzz_one_row(&mip, &ws, row, 6, &gen, &attempts, &formed, "seed " + std::to_string(seed));
    divbandb_sepwork_free(&ws);
  }
  EXPECT_GT(formed, attempts / 10);
}

}  // namespace

// 3 y1 + 6 y2 + 2 s <= 7 with y binary and s switched by a binary z that is not in the row:
// s = 0 or 3 <= s <= 3.5. The point y = 0, s = 3.5 is feasible, so every cut must allow it;
// a cut of the row that reads the level 3 as if z were in the row can take it off.
TEST(RoundingFormer, SwitchedColumnOfHighLevelKeepsItsTopPoint) {
  DenseLp lp;
  lp.costs = {0, 0, 0, 0};
  lp.lower = {0, 0, 0, 0};
  lp.upper = {1, 1, 3.5, 1};
  lp.var_types = "BBCB";
  lp.a = {{3, 6, 2, 0}, {0, 0, 1, -3.5}, {0, 0, 1, -3}};
  lp.types = "LLG";
  lp.rhs = {7, 0, 0};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
  ws.vub_link[2] = ws.vlb_link[2] = 3 + 1;
  ws.vlb_coef[2] = 3;
  FuzzRow row = fuzz_row(lp, lp.a[0], 'L', 7);
  row.lp.a = lp.a, row.lp.types = lp.types, row.lp.rhs = lp.rhs;
  std::mt19937 gen(7);
  int attempts = 0, formed = 0;
  fuzz_one_row(&mip, &ws, row, 200, &gen, &attempts, &formed, "switched row");
  divbandb_sepwork_free(&ws);
}
