// The coefficient cut on rows worked out by hand (the relaxation, the two-level rounding, the
// reduction against beta, the facet of two integer entries, the GUB step) and the fuzz of
// row_method_fuzz.h.
#include "mip/cuts/coefficient_cut.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "tests/mip/row_cut_fixture.h"
#include "tests/mip/row_method_fuzz.h"

namespace {

MethodCut coefficient_cut(MipBnbContext *ctx, ShiftedRow *r, const int *col_gub = nullptr,
                          SeparationWorkspace *ws = nullptr) {
  const int n = static_cast<int>(r->cols.size());
  MethodCut out;
  out.coefs.assign(n, 0);
  std::vector<int> marks(n + 1);
  divbandb_coefficient_cut(ctx, n, r->coefs.data(), r->point.data(), nullptr, r->lower.data(),
                           r->rhs, r->direction, r->ranges.data(), out.coefs.data(), &out.rhs,
                           r->cols.data(), &out.sense, ws, 0.01, marks.data(),
                           static_cast<int>(marks.size()), col_gub);
  return out;
}

ShiftedRow row_of(std::vector<double> coefs, std::vector<double> ranges, std::vector<double> point,
                  double rhs, int direction) {
  ShiftedRow r;
  for (size_t k = 0; k < coefs.size(); ++k) r.cols.push_back(static_cast<int>(k));
  r.coefs = std::move(coefs);
  r.ranges = std::move(ranges);
  r.point = std::move(point);
  r.lower.assign(r.point.size(), 0);
  r.rhs = rhs;
  r.direction = direction;
  return r;
}

TEST(CoefficientCut, CutsOfHandWorkedRows) {
  const struct {
    const char *name;
    std::string kinds;
    std::vector<double> coefs, ranges, point;
    double rhs;
    int sense;
    std::vector<double> cut;
    double cut_rhs;
  } table[] = {
      // m = 3, k = 2: no k-cover rounding; the two-level rounding gives y1 + y2 + y3 >= 2.
      {"two-level rounding", "III", {3, 3, 3}, {3, 3, 3}, {0.3, 0.3, 0.3}, 4, -1, {1, 1, 1}, 2},
      // Coefficients 2 and 4 share the divisor 2: the reduced cut 2 y1 + 3 y2 >= 3 stays.
      {"two entries with a common divisor", "II", {2, 4}, {3, 3}, {1, 0.5}, 3, -1, {2, 3}, 3},
      {"<= form", "II", {-2, -4}, {3, 3}, {1, 0.5}, -3, 1, {-2, -3}, -3},
      // 5/7 y1 + 9/7 y2 >= 8/7: y2 capped at 8/7; no decimal divisor, the hull's facet
      // y1 + 2 y2 >= 2 is violated at (0.99, 0.5) where the two-level rounding's margin is
      // below theta.
      {"facet of two integer entries",
       "II",
       {5.0 / 7, 9.0 / 7},
       {3, 3},
       {0.99, 0.5},
       8.0 / 7,
       -1,
       {1, 2},
       2},
  };
  for (const auto &c : table) {
    RowCutContext f(c.kinds);
    ShiftedRow r = row_of(c.coefs, c.ranges, c.point, c.rhs, c.sense > 0 ? 1 : -1);
    const MethodCut cut = coefficient_cut(&f.ctx, &r);
    ASSERT_EQ(cut.sense, c.sense) << c.name;
    for (size_t k = 0; k < c.cut.size(); ++k) EXPECT_NEAR(cut.coefs[k], c.cut[k], 1e-9) << c.name;
    EXPECT_NEAR(cut.rhs, c.cut_rhs, 1e-9) << c.name;
    EXPECT_EQ(r.coefs, c.coefs) << c.name;
  }
}

TEST(CoefficientCut, PositiveEntriesAtTheirUpperEndsGiveNoCut) {
  RowCutContext f("II");
  ShiftedRow r = row_of({2, 3}, {1, 1}, {1, 1}, 4, -1);
  EXPECT_EQ(coefficient_cut(&f.ctx, &r).sense, 0);
}

TEST(CoefficientCut, TwoVariableFacets) {
  // {2 i + 3 j >= 4}: from (0, 2) the steepest edge goes to (2, 0): 2 i + 2 j >= 4, i.e. i + j
  // >= 2.
  int i0 = 0, alpha = 0, beta = 0, gamma = 0;
  ASSERT_EQ(divbandb_two_var_facet(2, 3, 4, &i0, &alpha, &beta, &gamma, 1e-5), 1);
  EXPECT_EQ(i0, 2);
  EXPECT_EQ(alpha, 1);
  EXPECT_EQ(beta, 1);
  EXPECT_EQ(gamma, 2);
  EXPECT_EQ(divbandb_two_var_facet(2, 3, 4, &i0, &alpha, &beta, &gamma, 1e-5), 0);
  EXPECT_EQ(i0, 0);
}

TEST(CoefficientCutFuzz, CutsHoldForEveryFeasiblePoint) {
  const FuzzCounts counts = fuzz_row_method(
      [](MipBnbContext *ctx, ShiftedRow *r) {
        if (r->direction == 0) return MethodCut{};
        return coefficient_cut(ctx, r);
      },
      80, 3, false);
  EXPECT_GT(counts.cuts, counts.rows / 10) << counts.rows;
}

TEST(CoefficientCutFuzz, CutsHoldOverIntegralValuedColumnsWithFractionalBounds) {
  const FuzzCounts counts = fuzz_row_method(
      [](MipBnbContext *ctx, ShiftedRow *r) {
        if (r->direction == 0) return MethodCut{};
        return coefficient_cut(ctx, r);
      },
      80, 3, false, 4, 2, true);
  EXPECT_GT(counts.cuts, counts.rows / 10) << counts.rows;
}

// Short integer rows with coefficients in sevenths (no decimal divisor: the two-entry facets),
// binaries among them and points at their bounds (dropped entries lifted back), read either way.
TEST(CoefficientCutFuzz, CutsOfShortIntegerRowsHoldForEveryFeasiblePoint) {
  int cuts = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 gen(seed);
    const int n = 2 + static_cast<int>(gen() % 3);
    DenseLp lp;
    std::vector<double> row;
    for (int j = 0; j < n; ++j) {
      const double u = 1 + gen() % 3;
      lp.lower.push_back(0), lp.upper.push_back(u), lp.costs.push_back(0);
      lp.var_types.push_back('I');
      row.push_back(std::uniform_int_distribution<int>(-40, 40)(gen) / 7.0);
    }
    const bool less = gen() % 2 == 0;
    lp.a = {row};
    lp.types = less ? "L" : "G";
    lp.rhs = {std::uniform_int_distribution<int>(-30, 30)(gen) / 7.0};
    std::vector<double> x;
    for (int j = 0; j < n; ++j) {
      const int pick = static_cast<int>(gen() % 4);
      x.push_back(pick == 0   ? 0
                  : pick == 1 ? lp.upper[j]
                              : std::uniform_real_distribution<double>(0, lp.upper[j])(gen));
    }
    RowCutContext f(std::string(n, 'I'));
    ShiftedRow r = row_fuzz::hand_over(lp, x, {});
    const std::vector<double> coefs = r.coefs;
    const MethodCut cut = coefficient_cut(&f.ctx, &r);
    EXPECT_EQ(r.coefs, coefs) << seed;
    if (cut.sense == 0) continue;
    ++cuts;
    const OracleCut c = row_fuzz::in_columns(lp, r, cut, {});
    const OracleVerdict v = oracle_check_cut(lp, c, lp.lower, lp.upper);
    EXPECT_TRUE(v.valid) << "seed " << seed << ": " << row_fuzz::describe(lp, c, v);
  }
  EXPECT_GT(cuts, 40);
}

// Rows over binaries in two GUB groups ({y0, y1} and {y2, y3}, each at most one) and a
// continuous z in [0, 2] (which keeps the roundings of all-integer rows out), with points at their
// bounds or between, the groups handed over every second time: the reduction within groups and the
// cover with lifting of dropped 0/1 entries.
TEST(CoefficientCutFuzz, CutsOverGubGroupsHoldForEveryFeasiblePoint) {
  int cuts = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 gen(seed);
    DenseLp lp;
    lp.var_types = "BBBBBC";
    lp.lower.assign(6, 0);
    lp.upper = {1, 1, 1, 1, 1, 2};
    lp.costs.assign(6, 0);
    std::vector<double> row(6);
    for (double &a : row) a = std::uniform_int_distribution<int>(-9, 9)(gen);
    const bool less = gen() % 2 == 0;
    lp.a = {row, {1, 1, 0, 0, 0, 0}, {0, 0, 1, 1, 0, 0}};
    lp.types = std::string(less ? "L" : "G") + "LL";
    lp.rhs = {static_cast<double>(std::uniform_int_distribution<int>(-8, 8)(gen)), 1, 1};
    std::vector<double> x;
    for (int j = 0; j < 6; ++j) {
      const int pick = static_cast<int>(gen() % 3);
      x.push_back(pick == 0   ? 0
                  : pick == 1 ? lp.upper[j]
                              : std::uniform_real_distribution<double>(0, lp.upper[j])(gen));
    }
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    SeparationWorkspace ws;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    ws.lower = lp.lower.data();
    ws.upper = lp.upper.data();
    const std::vector<int> col_gub = {1, 1, 2, 2, 0, 0};
    ShiftedRow r = row_fuzz::hand_over(lp, x, {});
    const std::vector<double> coefs = r.coefs;
    const MethodCut cut = coefficient_cut(&mip.ctx, &r, seed % 2 ? col_gub.data() : nullptr, &ws);
    divbandb_sepwork_free(&ws);
    EXPECT_EQ(r.coefs, coefs) << seed;
    if (cut.sense == 0) continue;
    ++cuts;
    const OracleCut c = row_fuzz::in_columns(lp, r, cut, {});
    const OracleVerdict v = oracle_check_cut(lp, c, lp.lower, lp.upper);
    EXPECT_TRUE(v.valid) << "seed " << seed << ": " << row_fuzz::describe(lp, c, v);
  }
  EXPECT_GT(cuts, 40);
}

// Groups whose members enter complemented ({y0 or 1 - y0, y1 or 1 - y1} and the same for y2,
// y3, each at most one), and now and then y4 fixed at 1 and marked as a member of the second
// group although its row does not hold it, as a column fixed when its row was classified is:
// the step must pass over a member without range.
TEST(CoefficientCutFuzz, CutsOverOrientedGubGroupsHoldForEveryFeasiblePoint) {
  int cuts = 0, grouped = 0;
  for (uint32_t seed = 1; seed <= 600; ++seed) {
    std::mt19937 gen(seed);
    DenseLp lp;
    lp.var_types = "BBBBBC";
    lp.lower.assign(6, 0);
    lp.upper = {1, 1, 1, 1, 1, 2};
    lp.costs.assign(6, 0);
    const bool fixed_member = seed % 3 == 0;
    if (fixed_member) lp.lower[4] = 1;
    std::vector<double> row(6);
    for (double &a : row) a = std::uniform_int_distribution<int>(-9, 9)(gen);
    const bool less = gen() % 2 == 0;
    std::vector<int> col_gub = {1, 1, 2, 2, fixed_member ? 2 : 0, 0};
    std::vector<double> pack1(6, 0), pack2(6, 0);
    double rhs1 = 1, rhs2 = 1;
    for (int j = 0; j < 4; ++j) {
      const bool complemented = gen() % 2 == 0;
      if (complemented) col_gub[j] = -col_gub[j];
      (j < 2 ? pack1 : pack2)[j] = complemented ? -1 : 1;
      (j < 2 ? rhs1 : rhs2) -= complemented ? 1 : 0;
    }
    lp.a = {row, pack1, pack2};
    lp.types = std::string(less ? "L" : "G") + "LL";
    lp.rhs = {static_cast<double>(std::uniform_int_distribution<int>(-8, 8)(gen)), rhs1, rhs2};
    std::vector<double> x;
    for (int j = 0; j < 6; ++j) {
      const int pick = static_cast<int>(gen() % 3);
      x.push_back(lp.lower[j] == lp.upper[j] ? lp.lower[j]
                  : pick == 0                ? 0
                  : pick == 1                ? lp.upper[j]
                              : std::uniform_real_distribution<double>(0, lp.upper[j])(gen));
    }
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    SeparationWorkspace ws;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    ws.lower = lp.lower.data();
    ws.upper = lp.upper.data();
    ShiftedRow r = row_fuzz::hand_over(lp, x, {});
    const std::vector<double> coefs = r.coefs;
    ShiftedRow plain_row = r;
    const MethodCut plain = coefficient_cut(&mip.ctx, &plain_row, nullptr, &ws);
    const MethodCut cut = coefficient_cut(&mip.ctx, &r, col_gub.data(), &ws);
    divbandb_sepwork_free(&ws);
    EXPECT_EQ(r.coefs, coefs) << seed;
    if (cut.sense == 0) continue;
    ++cuts;
    grouped += cut.coefs != plain.coefs || cut.rhs != plain.rhs;
    const OracleCut c = row_fuzz::in_columns(lp, r, cut, {});
    const OracleVerdict v = oracle_check_cut(lp, c, lp.lower, lp.upper);
    EXPECT_TRUE(v.valid) << "seed " << seed << ": " << row_fuzz::describe(lp, c, v);
  }
  EXPECT_GT(cuts, 60);
  EXPECT_GT(grouped, 5);
}

}  // namespace
