// The row-structure scan on tiny models: which continuous columns it proves integral at every
// feasible point and which only at an optimum, the proof's tolerance, the class row list with its
// groups and counts, models it does not scan, and a seeded check by enumeration that a column
// marked integral at every feasible point is integral at every feasible point.
#include "mip/analysis/row_structure_scan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mipdata/bb_records.h"
#include "tests/mip_aid/tiny_mip.h"

namespace {

struct ScanFixture {
  TinyMip mip;
  BnbClassRowList list;
  std::vector<int> marks, counts;
  std::vector<double> residual;
  int marked = 0;

  // Builds the model and gives each row the class of `classes` (kRowSkipped when shorter).
  void build(const DenseLp &lp, const std::vector<int> &classes = {}) {
    ASSERT_EQ(mip.build(lp), 0);
    auto &rc = mip.ctx.lpdata.row_class;
    if (rc.size() < static_cast<size_t>(mip.rows())) rc.resize(mip.rows() + 1);
    for (int r = 0; r < mip.rows(); ++r)
      rc[r] = static_cast<char>(r < static_cast<int>(classes.size()) ? classes[r] : kRowSkipped);
  }
  int scan() {
    marks.assign(mip.cols() + mip.rows(), 7);
    counts.assign(mip.rows(), 7);
    residual.assign(mip.rows(), 0);
    marked = divbandb_scan_row_structure(&mip.ctx, &list, marks.data(), counts.data(),
                                         residual.data(), 1e-10);
    return marked;
  }
  std::vector<int> listed() const {
    return std::vector<int>(list.rows.begin(), list.rows.begin() + list.listed());
  }
};

DenseLp model(std::vector<std::vector<double>> a, std::string types, std::vector<double> rhs,
              std::string var_types, std::vector<double> lower, std::vector<double> upper) {
  const size_t n = var_types.size();
  return DenseLp{std::move(a),
                 std::move(types),
                 std::move(rhs),
                 std::vector<double>(n, 0),
                 std::move(lower),
                 std::move(upper),
                 1,
                 std::move(var_types)};
}

// Each model with the mark its continuous column z (the last column) gets:
//  - 2x + 3y - z = 4 over integers x, y: z integral at every feasible point, whatever its bounds;
//  - x + y + z <= 4 with z in no other row: integral at an optimum when its bounds are whole
//    numbers, not with bound 0.5;
//  - a right-hand side of 2.9999999 fails the proof at tolerance 1e-10;
//  - 2x + 2.5y - z = 4: the ratio 2.5 is not integral;
//  - z1 + z = 1 of two continuous columns alone in an equation: the column detection marks both
//    integral at an optimum (some vertex is integral, z1 = z = 0.5 is feasible too).
TEST(RowStructureScan, ContinuousColumnsAreMarkedByWhatTheRowsProve) {
  const struct {
    const char *name;
    DenseLp lp;
    int mark;
  } cases[] = {
      {"equation", model({{2, 3, -1}}, "E", {4}, "IIC", {0, 0, 0.5}, {5, 5, 10.3}),
       kMarkImpliedIntegral},
      {"alone in an inequality", model({{1, 1, 1}}, "L", {4}, "IIC", {0, 0, 0}, {5, 5, 10}),
       kMarkIntegralAtOptimum},
      {"fractional bound", model({{1, 1, 1}}, "L", {4}, "IIC", {0, 0, 0.5}, {5, 5, 10}), kMarkOpen},
      {"right-hand side off", model({{2, 3, -1}}, "E", {2.9999999}, "IIC", {0, 0, 0}, {5, 5, 10}),
       kMarkOpen},
      {"fractional ratio", model({{2, 2.5, -1}}, "E", {4}, "IIC", {0, 0, 0}, {5, 5, 10}),
       kMarkOpen},
      {"unit pair", model({{1, 0, 1}, {0, 1, 0}}, "EL", {1, 3}, "CIC", {0, 0, 0}, {1, 5, 1}),
       kMarkIntegralAtOptimum},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    ScanFixture f;
    f.build(c.lp);
    const int z = f.mip.cols() - 1;
    f.scan();
    EXPECT_EQ(f.marks[z], c.mark);
    EXPECT_EQ(f.marked, c.mark == kMarkOpen ? 0 : (c.name == std::string("unit pair") ? 2 : 1));
  }
}

// A mixed row whose continuous column is proved becomes an integer row (class 9 to 25); a row of
// integer columns whose ratios are not integral is not listed and keeps its slack undecided,
// while one that passes proves its slack; an equation on integer columns only is listed as a
// full-integer row whatever its coefficients.
TEST(RowStructureScan, RowsAreListedOnlyWhenTheirProofHoldsOrNoneIsNeeded) {
  {
    ScanFixture f;
    f.build(model({{2, 3, -1}}, "E", {4}, "IIC", {0, 0, 0}, {5, 5, 10}), {kRowMixed});
    f.scan();
    EXPECT_EQ(static_cast<unsigned char>(f.mip.ctx.lpdata.row_class[0]), kRowInteger);
  }
  const struct {
    const char *name;
    double a;
    int listed, slack;
  } knapsacks[] = {{"fractional", 2.5, 0, kMarkOpen}, {"integral", 2, 1, kMarkImpliedIntegral}};
  for (const auto &c : knapsacks) {
    SCOPED_TRACE(c.name);
    ScanFixture f;
    f.build(model({{c.a, 3, 0}, {0, 0, 1}}, "LL", {4, 1}, "BBB", {0, 0, 0}, {1, 1, 1}),
            {kRowBinaryKnapsack});
    f.scan();
    EXPECT_EQ(f.list.class_2_23_rows, c.listed);
    EXPECT_EQ(f.marks[3], c.slack);
  }
  ScanFixture f;
  f.build(model({{2.5, 3.5}}, "E", {6}, "II", {0, 0}, {5, 5}));
  f.scan();
  EXPECT_EQ(f.list.full_integer_rows, 1);
  EXPECT_EQ(f.listed(), std::vector<int>{0});
}

// Rows of every group, written in mixed order, come out group by group (full-integer rows,
// set-packing equations, set-packing inequalities, coverings, odd binaries forcing, unit
// binaries, knapsacks), each group in row order; rows of other classes are not listed.
TEST(RowStructureScan, TheClassRowListHoldsTheGroupsInTheirOrder) {
  const std::vector<int> classes = {kRowBinaryKnapsack, kRowSetPacking,        kRowUnitBinary,
                                    kRowSetCovering,    kRowOddBinaryForcing,  kRowSetPacking,
                                    kRowSkipped,        kRowSetPackingReversed};
  std::vector<std::vector<double>> a;
  for (int r = 0; r < 8; ++r) {
    std::vector<double> row(4, 0);
    row[r % 3] = 1, row[r % 3 + 1] = 1;
    a.push_back(row);
  }
  a[1][3] = 1;  // rows 1 and 5 as equations; row 1 no longer covers every column pair alike
  ScanFixture f;
  f.build(model(a, "LELGLEGL", {1, 1, 1, 1, 1, 1, 1, 1}, "BBBB", std::vector<double>(4, 0),
                std::vector<double>(4, 1)),
          classes);
  f.scan();
  EXPECT_EQ(f.list.class_3_15_eq_rows, 2);
  EXPECT_EQ(f.list.class_3_15_ineq_rows, 1);
  EXPECT_EQ(f.list.class_4_22_rows, 1);
  EXPECT_EQ(f.list.class_6_26_rows, 1);
  EXPECT_EQ(f.list.class_1_rows, 1);
  EXPECT_EQ(f.list.class_2_23_rows, 1);
  EXPECT_EQ(f.listed(), (std::vector<int>{1, 5, 7, 3, 4, 2, 0}));
  EXPECT_EQ(f.list.rows.size(), 16u);
}

// A model without integer columns is not scanned; a model with nonlinear rows gets the row
// proofs of equations only (no column alone in an inequality, no column detection).
TEST(RowStructureScan, ModelsWithoutIntegersOrWithNonlinearRowsAreScannedLess) {
  {
    ScanFixture f;
    f.build(model({{2, 3, -1}}, "E", {4}, "CCC", {0, 0, 0}, {5, 5, 10}));
    EXPECT_EQ(f.scan(), 0);
    EXPECT_TRUE(f.list.rows.empty());
    EXPECT_EQ(f.marks, std::vector<int>(4, 7));
  }
  ScanFixture f;
  f.build(model({{2, 3, -1, 0, 0, 0}, {1, 1, 0, 1, 0, 0}, {0, 0, 0, 0, 1, 1}}, "ELE", {4, 4, 1},
                "IICCCC", std::vector<double>(6, 0), {5, 5, 10, 10, 1, 1}));
  f.mip.ctx.lpdata.has_nonlinear = 1;
  EXPECT_EQ(f.scan(), 1);
  EXPECT_EQ(f.marks[2], kMarkImpliedIntegral);
  EXPECT_EQ(f.marks[3], kMarkOpen);
  EXPECT_EQ(f.marks[4], kMarkOpen);
  f.mip.ctx.lpdata.has_nonlinear = 0;
  EXPECT_EQ(f.scan(), 4);
}

// Random equations t z + sum a_i x_i = b over integers x in [0, 3] (and a second equation that
// ties a second continuous column to the first): every continuous column the scan marks
// integral at every feasible point takes a whole value at every feasible integer point, which
// is enumerated.
TEST(RowStructureScan, ColumnsMarkedIntegralAreIntegralAtEveryFeasiblePoint) {
  int strict = 0;
  for (uint32_t seed = 1; seed <= 150; ++seed) {
    std::mt19937 rng(seed);
    const double t = 1 + rng() % 3, t2 = 1 + rng() % 2;
    std::vector<double> a = {static_cast<double>(rng() % 7) - 3, static_cast<double>(rng() % 7) - 3,
                             t, 0};
    if (rng() % 4 == 0) a[0] += 0.5;
    const double b = static_cast<double>(rng() % 9) + (rng() % 5 == 0 ? 0.5 : 0);
    const std::vector<double> second = {0, static_cast<double>(rng() % 3), 1, t2};
    const double b2 = static_cast<double>(rng() % 6);
    ScanFixture f;
    f.build(model({a, second}, "EE", {b, b2}, "IICC", {0, 0, -20, -20}, {3, 3, 20, 20}));
    f.scan();
    for (int x0 = 0; x0 <= 3; ++x0) {
      for (int x1 = 0; x1 <= 3; ++x1) {
        const double z = (b - a[0] * x0 - a[1] * x1) / t;
        const double w = (b2 - second[1] * x1 - z) / t2;
        if (std::fabs(z) > 20 || std::fabs(w) > 20) continue;
        if (f.marks[2] == kMarkImpliedIntegral) {
          EXPECT_NEAR(z, std::round(z), 1e-9) << "seed " << seed;
        }
        if (f.marks[3] == kMarkImpliedIntegral) {
          EXPECT_NEAR(w, std::round(w), 1e-9) << "seed " << seed;
        }
      }
    }
    strict += (f.marks[2] == kMarkImpliedIntegral) + (f.marks[3] == kMarkImpliedIntegral);
  }
  EXPECT_GT(strict, 40);
}

// With the integer column fixed, the relaxation over (z1, z2, z3) at the given costs: its
// optimal objective, or +inf when it is infeasible.
double relaxation_objective(const DenseLp &lp, double x0, const std::vector<double> &costs) {
  DenseLp fixed = lp;
  fixed.var_types = "CCCC";
  fixed.lower[0] = fixed.upper[0] = x0;
  fixed.costs = costs;
  TinyMip relax;
  if (relax.build(fixed) != 0) return NAN;
  int status = 0;
  // 1 optimal, 2 basic optimal; anything else here is infeasibility (the box is bounded).
  if (ZKoptimize(relax.model, 0, &status) != 0 || (status != 1 && status != 2)) return INFINITY;
  double obj = 0;
  ZKgetObjective(relax.model, &obj);
  return obj;
}

// The best objective over the whole points z in [0, 2]^3 with x fixed, +inf when none is
// feasible.
double best_whole_point(const DenseLp &lp, double x0, const std::vector<double> &costs) {
  double best = INFINITY;
  for (int p = 0; p < 27; ++p) {
    const double v[4] = {x0, static_cast<double>(p % 3), static_cast<double>(p / 3 % 3),
                         static_cast<double>(p / 9)};
    bool feasible = true;
    for (size_t r = 0; r < lp.a.size(); ++r) {
      double act = 0;
      for (int j = 0; j < 4; ++j) act += lp.a[r][j] * v[j];
      const char t = lp.types[r];
      const double b = lp.rhs[r];
      feasible = feasible && (t == 'E' ? act == b : (t == 'L' ? act <= b : act >= b));
    }
    if (!feasible) continue;
    double obj = 0;
    for (int j = 0; j < 4; ++j) obj += costs[j] * v[j];
    best = std::min(best, obj);
  }
  return best;
}

// Columns integral at an optimum may be fractional at feasible points, but with the integer
// columns fixed some optimal point is integral in them. Random models of an integer x and three
// continuous columns in unit-coefficient rows, kept when the scan marks all three so: for random
// costs and each value of x the relaxation over the three reaches the objective of the best
// whole point, which is enumerated.
TEST(RowStructureScan, ColumnsIntegralAtAnOptimumHaveAnIntegralOptimum) {
  int checked = 0;
  for (uint32_t seed = 1; seed <= 300 && checked < 40; ++seed) {
    std::mt19937 rng(seed);
    const int m = 2 + static_cast<int>(rng() % 2);
    const double point[4] = {static_cast<double>(rng() % 3), static_cast<double>(rng() % 3),
                             static_cast<double>(rng() % 3), static_cast<double>(rng() % 3)};
    std::vector<std::vector<double>> a;
    std::string types;
    std::vector<double> rhs;
    for (int r = 0; r < m; ++r) {
      std::vector<double> row = {static_cast<double>(rng() % 5) - 2};
      for (int k = 0; k < 3; ++k) row.push_back(static_cast<double>(rng() % 3) - 1);
      double act = 0;
      for (int j = 0; j < 4; ++j) act += row[j] * point[j];
      const char t = "ELG"[rng() % 3];
      types += t;
      rhs.push_back(t == 'E' ? act : (t == 'L' ? act + rng() % 2 : act - rng() % 2));
      a.push_back(row);
    }
    const DenseLp lp = model(a, types, rhs, "ICCC", {0, 0, 0, 0}, {2, 2, 2, 2});
    ScanFixture f;
    f.build(lp);
    f.scan();
    if (f.marks[1] != kMarkIntegralAtOptimum || f.marks[2] != kMarkIntegralAtOptimum ||
        f.marks[3] != kMarkIntegralAtOptimum)
      continue;
    ++checked;
    for (int trial = 0; trial < 3; ++trial) {
      std::vector<double> costs = {0};
      for (int k = 0; k < 3; ++k) costs.push_back(static_cast<double>(rng() % 7) - 3);
      for (int x0 = 0; x0 <= 2; ++x0) {
        const double relaxed = relaxation_objective(lp, x0, costs);
        const double whole = best_whole_point(lp, x0, costs);
        if (std::isinf(relaxed) && std::isinf(whole)) continue;
        EXPECT_NEAR(relaxed, whole, 1e-6) << "seed " << seed << " x " << x0;
      }
    }
  }
  EXPECT_GE(checked, 10);
}

}  // namespace
