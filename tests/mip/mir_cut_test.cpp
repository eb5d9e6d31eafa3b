// The complemented mixed-integer rounding cut on rows worked out by hand (an integral right-hand
// side, the single entry inside its range, the rounding of an all-integer cut, the refusals) and
// two fuzzes checked by enumeration: the rows of row_method_fuzz.h as equations, and equations
// over columns linked to binaries (x = w z), beside columns whose binary only bounds them.
#include "mip/cuts/mir_cut.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "tests/mip/row_cut_fixture.h"
#include "tests/mip/row_method_fuzz.h"

namespace {

// The cut with `work_per_entry` doubles of scratch per entry: 2 leaves out the cut with entries
// measured from their nearer end, 3 lets it compete.
MethodCut mir_cut(MipBnbContext *ctx, ShiftedRow *r, SeparationWorkspace *ws = nullptr,
                  int work_per_entry = 2) {
  const int n = static_cast<int>(r->cols.size());
  MethodCut out;
  out.coefs.assign(n, 0);
  std::vector<double> work(work_per_entry * n + 1);
  std::vector<int> marks(n + 1);
  divbandb_mir_cut(n, r->rhs, r->cols.data(), r->coefs.data(), out.coefs.data(), r->point.data(),
                   nullptr, r->lower.data(), r->ranges.data(), &out.rhs, &out.sense, work.data(),
                   static_cast<int>(work.size()), marks.data(), static_cast<int>(marks.size()),
                   ctx->lpdata.col_count, 1e-10, 1e-7, ctx, ws);
  return out;
}

ShiftedRow equation(std::vector<double> coefs, std::vector<double> ranges,
                    std::vector<double> point, double rhs) {
  ShiftedRow r;
  for (size_t k = 0; k < coefs.size(); ++k) r.cols.push_back(static_cast<int>(k));
  r.coefs = std::move(coefs);
  r.ranges = std::move(ranges);
  r.point = std::move(point);
  r.lower.assign(r.point.size(), 0);
  r.rhs = rhs;
  return r;
}

// The links of a workspace over n columns: column j linked to binary z with x_j in
// [lo_coef z, up_coef z].
struct LinkSpace {
  std::vector<int> vub, vlb;
  std::vector<double> vub_coef, vlb_coef, lower, upper;
  SeparationWorkspace ws;

  LinkSpace(const std::vector<double> &lo, const std::vector<double> &up)
      : vub(lo.size(), 0),
        vlb(lo.size(), 0),
        vub_coef(lo.size(), 0),
        vlb_coef(lo.size(), 0),
        lower(lo),
        upper(up) {}
  void link(int j, int z, double lo_coef, double up_coef) {
    vub[j] = vlb[j] = z + 1;
    vlb_coef[j] = lo_coef;
    vub_coef[j] = up_coef;
  }
  SeparationWorkspace *get() {
    ws.vub_link = vub.data();
    ws.vlb_link = vlb.data();
    ws.vub_coef = vub_coef.data();
    ws.vlb_coef = vlb_coef.data();
    ws.lower = lower.data();
    ws.upper = upper.data();
    return &ws;
  }
};

TEST(MirCut, IntegralRightHandSideGivesNoCut) {
  RowCutContext f("II");
  ShiftedRow r = equation({1, 1}, {3, 3}, {0.5, 1.5}, 2);
  const ShiftedRow before = r;
  EXPECT_EQ(mir_cut(&f.ctx, &r).sense, 0);
  EXPECT_EQ(r.cols, before.cols);
  EXPECT_EQ(r.coefs, before.coefs);
}

TEST(MirCut, SingleEntryInsideItsRangeOnALinkedColumn) {
  // x + q1 - q2 = 1.5 with x = 4 z (z binary, column 3) at 1.5, q1 and q2 continuous at 0: the
  // others make up 1.5 (x = 0) or -2.5 (x = 4).
  RowCutContext f("CCCB");
  LinkSpace links({0, 0, 0, 0}, {4, 10, 10, 1});
  links.link(0, 3, 4, 4);
  ShiftedRow r = equation({1, 1, -1}, {4, 10, 10}, {1.5, 0, 0, 0.375}, 1.5);
  const MethodCut cut = mir_cut(&f.ctx, &r, links.get());
  ASSERT_EQ(cut.sense, -1);
  EXPECT_EQ(cut.coefs[0], 0);
  EXPECT_NEAR(cut.coefs[1], 1 / 1.5, 1e-12);
  EXPECT_NEAR(cut.coefs[2], 0.4, 1e-12);
  EXPECT_EQ(cut.rhs, 1);
  // 0.5 x + q1 - q2 = 1.5: at x = 4 the others make up -0.5, not -(4 - 1.5); the special cut
  // would cut off (x, q1, q2) = (4, 0, 0.5).
  ShiftedRow half = equation({0.5, 1, -1}, {4, 10, 10}, {1.5, 0, 0, 0.375}, 1.5);
  const MethodCut h = mir_cut(&f.ctx, &half, links.get());
  if (h.sense != 0) {
    EXPECT_GE(h.coefs[0] * 4 + h.coefs[2] * 0.5, h.rhs - 1e-9);
  }
  // x only bounded by z (x in [z, 4 z]) is no link: no special cut, and with no integer entry
  // no cut at all.
  links.link(0, 3, 1, 4);
  EXPECT_EQ(mir_cut(&f.ctx, &r, links.get()).sense, 0);
}

TEST(MirCut, AllIntegerCutWithASmallCoefficientIsScaledAndRoundedUp) {
  // 1.0005 y1 + 0.5 y2 = 2.5: coefficients 0.001 and 1 over the right-hand side 1, scaled by
  // 1000.
  RowCutContext f("II");
  ShiftedRow r = equation({1.0005, 0.5}, {10, 10}, {0.5, 0.5}, 2.5);
  const MethodCut cut = mir_cut(&f.ctx, &r);
  ASSERT_EQ(cut.sense, -1);
  EXPECT_EQ(cut.coefs, (std::vector<double>{1, 1000}));
  EXPECT_EQ(cut.rhs, 1000);
}

TEST(MirCut, NoCut) {
  const struct {
    const char *name;
    std::string kinds;
    std::vector<double> coefs;
    double rhs;
  } table[] = {
      {"integer coefficient above 1e8", "II", {2e8, 0.5}, 2.5},
      {"right-hand side above 1e8", "II", {2, 0.5}, 2e8 + 0.5},
      {"continuous entries only", "CC", {2, 0.5}, 2.5},
  };
  for (const auto &c : table) {
    RowCutContext f(c.kinds);
    ShiftedRow r = equation(c.coefs, {10, 10}, {0.5, 0.5}, c.rhs);
    EXPECT_EQ(mir_cut(&f.ctx, &r).sense, 0) << c.name;
    EXPECT_EQ(r.coefs, c.coefs) << c.name;
  }
}

TEST(MirCut, EntriesAtTheirUpperEndAreMeasuredFromIt) {
  // y + q = 1.5, y integer in [0, 10] at 0.5, q continuous in [0, 1] at its upper end (a row of
  // the simplex tableau: q nonbasic at its upper bound). Complementing q does not move the
  // fraction 1/2, so the rule toward 1/2 leaves it, and its cut 2 q >= 1 holds at the point.
  // Measured from its upper end, q' = 1 - q, the row y - q' = 0.5 gives 2 q' >= 1, that is
  // -2 q >= -1 (q <= 1/2: y = 1 is the only integer the row leaves), violated by 1.
  RowCutContext f("IC");
  ShiftedRow r = equation({1, 1}, {10, 1}, {0.5, 1}, 1.5);
  const MethodCut toward_half = mir_cut(&f.ctx, &r);
  ASSERT_EQ(toward_half.sense, -1);
  EXPECT_EQ(toward_half.coefs, (std::vector<double>{0, 2}));
  EXPECT_EQ(toward_half.rhs, 1);
  const MethodCut nearer_end = mir_cut(&f.ctx, &r, nullptr, 3);
  ASSERT_EQ(nearer_end.sense, -1);
  EXPECT_EQ(nearer_end.coefs, (std::vector<double>{0, -2}));
  EXPECT_EQ(nearer_end.rhs, -1);
  EXPECT_EQ(r.coefs, (std::vector<double>{1, 1}));
  EXPECT_EQ(r.cols, (std::vector<int>{0, 1}));
}

// 2 x0 + 2 x1 - 3 x2 + x3 + x4 = 10 with x0, x4 binary, x1 in [-4, 1], x2 in [-4, -2] integer
// and x3 an integral-valued continuous column whose bounds are not both whole (a propagated
// bound). Measured from 12.5 (or from -3.5), x3 carries a fraction 1/2 of its own; rounded as an
// integer entry, the complemented row -2 x0' - 2 x1' + 3 x2' - x3' + x4 = -12.5 gave the cut
// 0 >= 1. Every integral solution of the row must satisfy the cut, under both complementings.
TEST(MirCut, AnIntegralColumnWithAFractionalBoundIsRoundedAsContinuous) {
  const struct {
    const char *name;
    double lower, upper;
  } table[] = {
      {"whole lower bound, fractional upper bound", -3, 12.5},
      {"fractional lower bound, whole upper bound", -3.5, 12},
      {"fractional bounds", -3.5, 12.5},
  };
  const std::vector<double> a = {2, 2, -3, 1, 1};
  int cuts = 0;
  for (const auto &c : table) {
    for (int work_per_entry : {2, 3}) {
      SCOPED_TRACE(std::string(c.name) + ", scratch " + std::to_string(work_per_entry));
      RowCutContext f("IIIZI");
      ShiftedRow r;
      r.cols = {0, 1, 2, 3, 4};
      r.coefs = a;
      r.lower = {0, -4, -4, c.lower, 0};
      r.ranges = {1, 5, 2, c.upper - c.lower, 1};
      r.point = {1, 1, -2, -8.78e-6, 8.78e-6};
      r.rhs = 10;
      for (int k = 0; k < 5; ++k) r.rhs -= a[k] * r.lower[k];
      const MethodCut cut = mir_cut(&f.ctx, &r, nullptr, work_per_entry);
      EXPECT_EQ(r.coefs, a);
      if (cut.sense == 0) continue;
      ++cuts;
      int solutions = 0;
      for (int x0 = 0; x0 <= 1; ++x0) {
        for (int x1 = -4; x1 <= 1; ++x1) {
          for (int x2 = -4; x2 <= -2; ++x2) {
            for (int x4 = 0; x4 <= 1; ++x4) {
              const double x3 = 10 - 2 * x0 - 2 * x1 + 3 * x2 - x4;
              if (x3 < c.lower || x3 > c.upper) continue;
              ++solutions;
              const double x[] = {double(x0), double(x1), double(x2), x3, double(x4)};
              double lhs = 0;
              for (int k = 0; k < 5; ++k) lhs += cut.coefs[k] * (x[k] - r.lower[k]);
              EXPECT_GE(cut.sense * (cut.rhs - lhs), -1e-9)
                  << "cuts off x = (" << x0 << ", " << x1 << ", " << x2 << ", " << x3 << ", " << x4
                  << ")";
            }
          }
        }
      }
      EXPECT_GT(solutions, 0);
    }
  }
  // Read as continuous, x3 still gives its bound cut x3 <= 12 where its upper bound is 12.5.
  EXPECT_GT(cuts, 0);
}

TEST(MirCutFuzz, CutsOfEquationsHoldForEveryFeasiblePoint) {
  for (int work_per_entry : {2, 3}) {
    const FuzzCounts counts = fuzz_row_method(
        [work_per_entry](MipBnbContext *ctx, ShiftedRow *r) {
          return mir_cut(ctx, r, nullptr, work_per_entry);
        },
        60, 3, true);
    EXPECT_GT(counts.cuts, counts.rows / 5) << counts.rows << " rows, " << work_per_entry;
  }
}

TEST(MirCutFuzz, CutsHoldOverIntegralValuedColumnsWithFractionalBounds) {
  for (int work_per_entry : {2, 3}) {
    const FuzzCounts counts = fuzz_row_method(
        [work_per_entry](MipBnbContext *ctx, ShiftedRow *r) {
          return mir_cut(ctx, r, nullptr, work_per_entry);
        },
        60, 3, true, 4, 2, true);
    EXPECT_GT(counts.cuts, counts.rows / 5) << counts.rows << " rows, " << work_per_entry;
  }
}

// Columns: z0, z1, z2 binaries; x0 = 3 z0 continuous, x1 = 2 z1 integer, x2 in [z2, 3 z2]
// continuous (bounded by its binary, not linked); y0, y1 integers in [0, 3]; q continuous in
// [0, 4]; s the slack column of the equation.
TEST(MirCutFuzz, CutsOverLinkedColumnsHoldForEveryFeasiblePoint) {
  int cuts = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    std::mt19937 gen(seed);
    DenseLp lp;
    lp.var_types = "BBBCICIICC";
    lp.lower.assign(10, 0);
    lp.upper = {1, 1, 1, 3, 2, 3, 3, 3, 4, 6};
    lp.costs.assign(10, 0);
    const auto row = [](std::initializer_list<std::pair<int, double>> terms) {
      std::vector<double> a(10, 0.0);
      for (const auto &t : terms) a[t.first] = t.second;
      return a;
    };
    lp.a = {row({{3, 1}, {0, -3}}), row({{4, 1}, {1, -2}}), row({{5, 1}, {2, -3}}),
            row({{5, 1}, {2, -1}})};
    lp.types = "EELG";
    lp.rhs = {0, 0, 0, 0};
    // The equation over x, y, q and its slack, satisfied by a random feasible point.
    std::uniform_int_distribution<int> coef(-12, 12), bit(0, 1), level(0, 3);
    const int z0 = bit(gen), z1 = bit(gen), z2 = bit(gen);
    const std::vector<double> point = {
        double(z0), double(z1),         double(z2),         3.0 * z0, 2.0 * z1,
        z2 * 1.5,   double(level(gen)), double(level(gen)), 1.25,     2};
    std::vector<double> eq(10, 0.0);
    double rhs = 0;
    for (int j = 3; j < 10; ++j) {
      eq[j] = j == 9 ? 1 : coef(gen) / 4.0;
      rhs += eq[j] * point[j];
    }
    lp.a.push_back(eq);
    lp.types += "E";
    lp.rhs.push_back(rhs);
    TinyMip fixture;
    ASSERT_EQ(fixture.build(lp), 0);
    LinkSpace links(lp.lower, lp.upper);
    links.link(3, 0, 3, 3);
    links.link(4, 1, 2, 2);
    links.link(5, 2, 1, 3);
    std::vector<OracleCut> found;
    for (int t = 0; t < 4; ++t) {
      std::vector<double> x(10);
      for (int j = 0; j < 10; ++j)
        x[j] = std::uniform_real_distribution<double>(lp.lower[j], lp.upper[j])(gen);
      ShiftedRow r;
      for (int j = 3; j < 10; ++j) {
        if (eq[j] == 0) continue;
        r.cols.push_back(j);
        r.coefs.push_back(eq[j]);
        r.ranges.push_back(lp.upper[j]);
      }
      r.point = x;
      r.lower.assign(10, 0);
      r.rhs = rhs;
      const ShiftedRow before = r;
      // Trials alternate between the two scratch sizes, so both complementings are checked.
      const MethodCut cut = mir_cut(&fixture.ctx, &r, links.get(), 2 + t % 2);
      EXPECT_EQ(r.cols, before.cols);
      EXPECT_EQ(r.coefs, before.coefs);
      if (cut.sense == 0) continue;
      OracleCut c;
      c.cols = r.cols;
      c.coefs = cut.coefs;
      c.sense = 'G';
      c.rhs = cut.rhs;
      found.push_back(c);
    }
    if (found.empty()) continue;
    cuts += static_cast<int>(found.size());
    const std::vector<OracleVerdict> v = oracle_check_cuts(lp, found, lp.lower, lp.upper, 1e-6);
    for (size_t c = 0; c < found.size(); ++c) {
      ASSERT_EQ(v[c].error, "") << seed;
      EXPECT_TRUE(v[c].valid) << "seed " << seed << ": " << row_fuzz::describe(lp, found[c], v[c]);
    }
  }
  EXPECT_GT(cuts, 100);
}

}  // namespace
