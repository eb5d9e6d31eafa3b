// The objective-based cuts on tiny MIPs: the binary and general-integer forms from a supply row,
// the demand-row form, columns that equations or tight rows stop, rows that carry the cost of a
// continuous column of their own, the row cut of a binary knapsack row and the pair cuts, and
// the switch that turns them off when further solutions are wanted; a seeded fuzzer over random
// MIPs with random costs. These cuts hold at the optima only: every cut is checked against every
// optimal point of the fixture, found by enumeration.
#include "mip/cuts/wh_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/context/separation_workspace.h"
#include "mip/propagation/dual_reductions.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mipdata/bb_records.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

// The row of a continuous column of nonzero cost that occurs in one row only, else -1: such a
// column is not enumerated but takes its best value given the others.
int solved_row(const DenseLp &lp, int j) {
  if (j >= static_cast<int>(lp.var_types.size()) || lp.var_types[j] != 'C' || lp.costs[j] == 0)
    return -1;
  int row = -1;
  for (size_t i = 0; i < lp.a.size(); ++i)
    if (lp.a[i][j] != 0) {
      if (row >= 0) return -1;
      row = static_cast<int>(i);
    }
  return row;
}

// The best value of solved column j given the other columns of x; false when its row leaves it
// no value.
bool solve_column(const DenseLp &lp, int j, std::vector<double> *x) {
  const int i = solved_row(lp, j);
  double rest = 0;
  for (size_t k = 0; k < x->size(); ++k)
    if (static_cast<int>(k) != j) rest += lp.a[i][k] * (*x)[k];
  const double b = lp.a[i][j], v = (lp.rhs[i] - rest) / b;
  const char t = lp.types[i];
  double lo = lp.lower[j], up = lp.upper[j];
  if (t == 'E' || (t == 'L') == (b < 0)) lo = std::max(lo, v);
  if (t == 'E' || (t == 'L') == (b > 0)) up = std::min(up, v);
  if (lo > up + 1e-9) return false;
  (*x)[j] = lp.costs[j] > 0 ? lo : up;
  return std::fabs((*x)[j]) < 1e29;
}

// Every optimal point of a MIP whose continuous columns are solved (see solved_row), by
// enumeration of the others' box.
std::vector<std::vector<double>> optimal_points(const DenseLp &lp) {
  const int n = static_cast<int>(lp.costs.size());
  std::vector<std::vector<double>> best;
  double best_obj = INFINITY;
  std::vector<double> x(lp.lower);
  while (true) {
    bool feasible = true;
    for (int j = 0; j < n && feasible; ++j)
      if (solved_row(lp, j) >= 0) feasible = solve_column(lp, j, &x);
    for (size_t i = 0; i < lp.a.size() && feasible; ++i) {
      double s = 0;
      for (int j = 0; j < n; ++j) s += lp.a[i][j] * x[j];
      const char t = lp.types[i];
      feasible = t == 'L'   ? s <= lp.rhs[i] + 1e-9
                 : t == 'G' ? s >= lp.rhs[i] - 1e-9
                            : std::fabs(s - lp.rhs[i]) < 1e-9;
    }
    if (feasible) {
      double obj = 0;
      for (int j = 0; j < n; ++j) obj += lp.costs[j] * x[j];
      if (obj < best_obj - 1e-9) {
        best_obj = obj;
        best.clear();
      }
      if (obj < best_obj + 1e-9) best.push_back(x);
    }
    int j = 0;
    while (j < n && (solved_row(lp, j) >= 0 || x[j] >= lp.upper[j])) {
      x[j] = lp.lower[j];
      ++j;
    }
    if (j == n) break;
    x[j] += 1;
  }
  return best;
}

// "" when every pool cut holds at every optimal point, else the first that cuts one off.
std::string check_optima(const TinyMip &mip) {
  const auto optima = optimal_points(mip.lp());
  for (const auto &cut : oracle_pool_cuts(mip.model))
    for (const auto &x : optima)
      if (oracle_violation(cut, x) > 1e-6) {
        std::string s = "cut with rhs " + std::to_string(cut.rhs) + " cuts off the optimum";
        for (double v : x) s += " " + std::to_string(v);
        return s;
      }
  return "";
}

struct WhFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<double> lower, upper, rhs;
  int cut_count = 0;

  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    auto &lpd = mip.ctx.lpdata;
    if (lpd.row_class.size() < static_cast<size_t>(mip.rows()))
      lpd.row_class.resize(mip.rows() + 1);
    for (int r = 0; r < mip.rows(); ++r) {
      bool binary = true;
      for (int j = 0; j < mip.cols(); ++j) binary = binary && (lp.a[r][j] == 0 || lp.upper[j] == 1);
      lpd.row_class[r] = binary ? kRowBinaryKnapsack : kRowInteger;
    }
    for (int j = 0; j < mip.cols(); ++j) lpd.col_flags[j] |= kColWhCandidate;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 20), 1);
    lower = mip.lower();
    upper = mip.upper();
    rhs = mip.residual_rhs();
    ws.lower = lower.data();
    ws.upper = upper.data();
    std::copy(rhs.begin(), rhs.end(), ws.row_rhs);
  }
  ~WhFixture() { divbandb_sepwork_free(&ws); }
  int separate(const std::vector<double> &x) {
    return cutgen_wh_cuts(&mip.ctx, &cut_count, 100, x.data(), &ws, 1e-4);
  }
  size_t cuts() { return oracle_pool_cuts(mip.model).size(); }
};

DenseLp int_lp(std::vector<std::vector<double>> a, std::string senses, std::vector<double> rhs,
               std::vector<double> costs, std::vector<double> upper) {
  const size_t n = costs.size();
  return DenseLp{std::move(a),
                 std::move(senses),
                 std::move(rhs),
                 std::move(costs),
                 std::vector<double>(n, 0),
                 std::move(upper),
                 1,
                 std::string(n, 'I')};
}

// Each MIP with the point and whether a cut is stored; every cut must keep every optimum:
//  - y binary of cost 1 in its one supply row x1 + x2 - 2 y <= 1 (x1, x2 of cost -1): at
//    y = 1, x = (0.5, 0.5) y is larger than the row needs;
//  - the same row without costs: nothing (these cuts need a cost);
//  - y in [0, 4] of cost 1 in x1 + x2 + x3 - y <= 0 (x in [0, 3] of cost -1) at y = 3.5,
//    x = (0.5, 0.5, 0): the general-integer form;
//  - the same general-integer row with x in [0, 1], y in [0, 5] of no cost: y = 3, 4 and 5 are
//    all optimal, so no cut may ask y to stay at what the row needs (a reduction that keeps the
//    optimum at y's upper bound would otherwise lose every optimum); the profitable x keep
//    their demand-row cuts;
//  - y binary of cost -1 in its one demand row x1 + x2 + y <= 2 at y = 0, x = (0.5, 0.5): y
//    fits and is profitable;
//  - the supply row an equation, or flagged tight: the column is stopped, nothing.
TEST(WhCuts, SingleRowCuts) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    int tight;
    bool cut;
  } cases[] = {
      {"binary form",
       int_lp({{1, 1, -2}}, "L", {1}, {-1, -1, 1}, {1, 1, 1}),
       {0.5, 0.5, 1},
       0,
       true},
      {"no cost", int_lp({{1, 1, -2}}, "L", {1}, {0, 0, 0}, {1, 1, 1}), {0.5, 0.5, 1}, 0, false},
      {"general-integer form",
       int_lp({{1, 1, 1, -1}}, "L", {0}, {-1, -1, -1, 1}, {3, 3, 3, 4}),
       {0.5, 0.5, 0, 3.5},
       0,
       true},
      {"general-integer form without a cost",
       int_lp({{1, 1, 1, -1}}, "L", {0}, {-1, -1, -1, 0}, {1, 1, 1, 5}),
       {0.5, 0.5, 0, 3.5},
       0,
       true},
      {"demand row", int_lp({{1, 1, 1}}, "L", {2}, {1, 1, -1}, {1, 1, 1}), {0.5, 0.5, 0}, 0, true},
      {"equation",
       int_lp({{1, 1, -2}}, "E", {0}, {-1, -1, 1}, {1, 1, 1}),
       {0.5, 0.5, 0.5},
       0,
       false},
      {"tight row",
       int_lp({{1, 1, -2}}, "L", {1}, {-1, -1, 1}, {1, 1, 1}),
       {0.5, 0.5, 1},
       1,
       false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WhFixture fx;
    fx.build(c.lp);
    if (c.tight) fx.mip.ctx.lpdata.row_flags[0] |= kRowTight;
    fx.separate(c.x);
    EXPECT_EQ(fx.cuts() > 0, c.cut);
    EXPECT_EQ(check_optima(fx.mip), "");
  }
}

// A MIP of integer columns and a last continuous column z, of cost cz, bounds [zl, zu].
DenseLp linked_lp(std::vector<std::vector<double>> a, std::string senses, std::vector<double> rhs,
                  std::vector<double> costs, double zl, double zu) {
  const size_t n = costs.size();
  DenseLp lp = int_lp(std::move(a), std::move(senses), std::move(rhs), std::move(costs),
                      std::vector<double>(n, 1));
  lp.lower.back() = zl;
  lp.upper.back() = zu;
  lp.var_types.back() = 'C';
  return lp;
}

// Rows that carry the cost of a continuous z in no other row. Columns (x1, y, z) unless named:
//  - objective column: x1 + x2 - 2 y <= 1 and z - y = 0 with z free of cost 1 and the others of
//    none: y costs 1 through z, and the binary form x1 + x2 - y >= 0 follows; with z >= 0 the
//    row keeps z off its bound, the same; with z >= 0.5 the bound holds y at 1 (x1 = x2 = 0
//    is optimal) and nothing links: the equation stops y;
//  - x1 - 2 y <= 1, z - y / 2 = 0, y of cost -1: z of cost 1.5 takes back only 0.75 of y's
//    gain, y stays profitable and every optimum has y = 1 with x1 free, so x1 - y >= 0 would
//    cut one off; z of cost 3 makes y costly and the cut holds;
//  - x1 - 2 y <= 1, z - 2 y >= -2 with z >= 0 of cost 3: z rests at 0 for both values of y,
//    so its cost is no cost of y and nothing is cut;
//  - columns (x1, x2, y, z), x1 + x2 + y <= 2 and z + 2 y >= 2 (z >= 0 of cost 1), y of cost 1:
//    raising y saves 2 on z, so y is profitable and its demand row gives x1 + x2 + y >= 1.
TEST(WhCuts, LinkedRowsCountTheCostOfTheirColumn) {
  const double kFree = 1e30;
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    bool cut;
  } cases[] = {
      {"objective column",
       linked_lp({{1, 1, -2, 0}, {0, 0, -1, 1}}, "LE", {1, 0}, {0, 0, 0, 1}, -kFree, kFree),
       {0.2, 0.2, 1, 1},
       true},
      {"objective column kept off its bound",
       linked_lp({{1, 1, -2, 0}, {0, 0, -1, 1}}, "LE", {1, 0}, {0, 0, 0, 1}, 0, kFree),
       {0.2, 0.2, 1, 1},
       true},
      {"objective column held by its bound",
       linked_lp({{1, 1, -2, 0}, {0, 0, -1, 1}}, "LE", {1, 0}, {0, 0, 0, 1}, 0.5, kFree),
       {0.2, 0.2, 1, 1},
       false},
      {"a saving below the gain",
       linked_lp({{1, -2, 0}, {0, -0.5, 1}}, "LE", {1, 0}, {0, -1, 1.5}, -kFree, kFree),
       {0.5, 1, 0.5},
       false},
      {"a saving above the gain",
       linked_lp({{1, -2, 0}, {0, -0.5, 1}}, "LE", {1, 0}, {0, -1, 3}, -kFree, kFree),
       {0.5, 1, 0.5},
       true},
      {"a bound the column rests on",
       linked_lp({{1, -2, 0}, {0, -2, 1}}, "LG", {1, -2}, {0, -1, 3}, 0, kFree),
       {0.5, 1, 0},
       false},
      {"profitable through its supply row",
       linked_lp({{1, 1, 1, 0}, {0, 0, 2, 1}}, "LG", {2, 2}, {-0.5, -0.5, 1, 1}, 0, kFree),
       {0.2, 0.2, 0, 2},
       true},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WhFixture fx;
    fx.build(c.lp);
    fx.separate(c.x);
    EXPECT_EQ(fx.cuts() > 0, c.cut);
    EXPECT_EQ(check_optima(fx.mip), "");
  }
}

// More rows and points: y in two supply rows (x1 + x2 - 2 y <= 1 and x3 - y <= 0) has no unique
// one, nothing; y in [0, 4] at 0.9, within 1 of its lower bound, gets no general-integer cut
// (x1 + x2 + x3 - y >= 0 would be violated), and the weak binary form is satisfied; a row
// whose other column is unbounded on its least side, x1 - x2 - 2 y <= 1, proves nothing.
TEST(WhCuts, NoCutWithoutAUniqueRowOrRoom) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
  } cases[] = {
      {"two supply rows",
       int_lp({{1, 1, 0, -2}, {0, 0, 1, -1}}, "LL", {1, 0}, {0, 0, 0, 1}, {1, 1, 1, 1}),
       {0.2, 0.2, 0, 1}},
      {"near the lower bound",
       int_lp({{1, 1, 1, -1}}, "L", {0}, {0, 0, 0, 1}, {3, 3, 3, 4}),
       {0, 0, 0, 0.9}},
      {"an unbounded column",
       int_lp({{1, -1, -2}}, "L", {1}, {0, 0, 1}, {1, 1e30, 1}),
       {0.2, 0, 1}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    WhFixture fx;
    fx.build(c.lp);
    fx.separate(c.x);
    EXPECT_EQ(fx.cuts(), 0u);
  }
}

// The coefficient of y and the right-hand side of each form, without and with the row's flag
// of integral coefficients (every column integer):
//  - binary form of x1 + x2 - 2 y <= 1 (y of cost 1): x1 + x2 - y >= 0, strengthened
//    x1 + x2 - 2 y >= 0;
//  - general-integer form of x1 + x2 + x3 - y <= 0 at y = 3.5: x1 + x2 + x3 - y >= -1, with the
//    flag >= 0;
//  - demand form of x1 + x2 + y <= 2 (y of cost -1): x1 + x2 + y >= 1, with the flag
//    x1 + x2 + 2 y >= 2.
TEST(WhCuts, IntegralRowsStrengthenByOneUnit) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    double coef[2], rhs[2];
  } cases[] = {
      {"binary form",
       int_lp({{1, 1, -2}}, "L", {1}, {0, 0, 1}, {1, 1, 1}),
       {0.2, 0.2, 1},
       {-1, -2},
       {0, 0}},
      {"general-integer form",
       int_lp({{1, 1, 1, -1}}, "L", {0}, {0, 0, 0, 1}, {3, 3, 3, 4}),
       {0.5, 0.5, 0, 3.5},
       {-1, -1},
       {-1, 0}},
      {"demand form",
       int_lp({{1, 1, 1}}, "L", {2}, {0, 0, -1}, {1, 1, 1}),
       {0.2, 0.2, 0},
       {1, 2},
       {1, 2}},
  };
  for (const auto &c : cases)
    for (const int integral : {0, 1}) {
      SCOPED_TRACE(std::string(c.name) + (integral ? " integral" : ""));
      WhFixture fx;
      fx.build(c.lp);
      auto &flags = fx.mip.ctx.lpdata.row_flags[0];
      flags = integral ? flags | kRowIntegralCoefs : flags & ~kRowIntegralCoefs;
      fx.separate(c.x);
      const auto cuts = oracle_pool_cuts(fx.mip.model);
      ASSERT_EQ(cuts.size(), 1u);
      EXPECT_EQ(cuts[0].sense, 'G');
      EXPECT_EQ(cuts[0].cols.back(), fx.mip.cols() - 1);
      EXPECT_NEAR(cuts[0].coefs.back(), c.coef[integral], 1e-12);
      EXPECT_NEAR(cuts[0].rhs, c.rhs[integral], 1e-12);
      EXPECT_EQ(check_optima(fx.mip), "");
    }
}

// With further solutions wanted the optimality cuts stay off: nothing is offered.
TEST(WhCuts, OffWhenFurtherSolutionsAreWanted) {
  WhFixture fx;
  fx.build(int_lp({{1, 1, -2}}, "L", {1}, {-1, -1, 1}, {1, 1, 1}));
  fx.mip.ctx.objective_cuts.optimality_cuts_off = 1;
  EXPECT_EQ(fx.separate({0.5, 0.5, 1}), 0);
  int count = 0;
  EXPECT_EQ(
      cutgen_pair_cuts(&fx.mip.ctx, &count, 100, std::vector<double>{0.5, 0.5, 1}.data(), 1e-4, -1),
      0);
  EXPECT_EQ(fx.cuts(), 0u);
}

// The row cut of 3 y1 + 2 y2 + 2 y3 >= 3 (y2 >= 1 by a row of its own) with y1 costly (the
// candidate, at 0.9) and y2, y3 at 0.9 and 0.8: y2 and y3 cover the row, so y1 + y2 + y3 <= 2.
// With a continuous s in the row (s <= 0 by a row, s in [0, 1]) the cover cannot count on s:
// the optimum takes y1 and y2, so no cut y1 + y2 <= 1 may be made; the row gives none.
TEST(WhCuts, RowCutOfACostlyBinary) {
  for (const bool continuous : {false, true}) {
    SCOPED_TRACE(continuous);
    WhFixture fx;
    DenseLp lp = int_lp({{3, 2, 2, continuous ? 1.0 : 0.0}, {0, 1, 0, 0}, {0, 0, 0, 1}}, "GGL",
                        {3, 1, 0}, {1, 10, 10, 0}, {1, 1, 1, 1});
    if (continuous) lp.var_types[3] = 'C';
    fx.build(lp);
    std::vector<int> marks(4, 0);
    marks[0] = -1;
    const std::vector<double> x = {0.9, 0.9, 0.8, 0};
    EXPECT_EQ(
        cutgen_wh_row_cut(0, &fx.mip.ctx, &fx.cut_count, 100, x.data(), &fx.ws, marks.data(), 1e-4),
        continuous ? 0 : 1);
    EXPECT_EQ(check_optima(fx.mip), "");
    if (continuous) continue;
    const auto cuts = oracle_pool_cuts(fx.mip.model);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_NEAR(oracle_violation(cuts[0], x), 0.6, 1e-9);
  }
}

// The pair of the costly y1 (integer bounds both 1) in 3 y1 + 2 y2 + 2 y3 >= 3 (y2 >= 1 by a
// row of its own) is that row while y1 is above 0.01; the pair cuts then make its row cut.
TEST(WhCuts, PairCutsSelectTheRowOfACostlyBinary) {
  for (const double y1 : {0.9, 0.005}) {
    SCOPED_TRACE(y1);
    WhFixture fx;
    fx.build(int_lp({{3, 2, 2}, {0, 1, 0}}, "GG", {3, 1}, {1, 10, 10}, {1, 1, 1}));
    auto &ip = fx.mip.ctx.ipdata;
    const int p = bnb_int_index(&fx.mip.ctx, 0);
    ip.int_lower[p] = ip.int_upper[p] = 1;
    const std::vector<double> x = {y1, 0.9, 0.8};
    CutIntPair pair{-1, -1};
    EXPECT_EQ(cutgen_pair_candidate(&fx.mip.ctx, 0, x.data(), &pair), y1 > 0.01 ? 1 : 0);
    int count = 0;
    EXPECT_EQ(cutgen_pair_cuts(&fx.mip.ctx, &count, 100, x.data(), 1e-4, -1), y1 > 0.01 ? 1 : 0);
    if (y1 > 0.01) {
      EXPECT_EQ(pair.first, 0);
      EXPECT_EQ(pair.second, 0);
      EXPECT_EQ(count, 1);
    }
    EXPECT_EQ(check_optima(fx.mip), "");
  }
}

// Thins the rows (so that columns have few rows) and appends a continuous column z of random
// cost to one random row, of a coefficient whose sign
// lets its cost pull it against the row, so that the MIP stays bounded: z is free or stops at 0
// on either side (the side its cost pulls to tests whether the row keeps it off that bound).
void add_row_column(std::mt19937 &gen, DenseLp *lp) {
  std::uniform_int_distribution<int> cost(1, 5), sign(0, 1), pick(0, 3);
  for (auto &row : lp->a)
    for (double &a : row)
      if (sign(gen)) a = 0;
  const double c = sign(gen) ? cost(gen) : -cost(gen), d = c > 0 ? -1 : 1;
  const double size[] = {0.5, 1, 2, 3};
  const size_t i = std::uniform_int_distribution<size_t>(0, lp->a.size() - 1)(gen);
  if (sign(gen)) lp->types[i] = 'E';
  const double toward = lp->types[i] == 'E' ? (sign(gen) ? 1 : -1) : lp->types[i] == 'L' ? 1 : -1;
  for (size_t r = 0; r < lp->a.size(); ++r)
    lp->a[r].push_back(r == i ? toward * d * size[pick(gen)] : 0);
  lp->costs.push_back(c);
  const int sides = pick(gen);
  lp->lower.push_back(sides & 1 ? 0 : -1e30);
  lp->upper.push_back(sides & 2 ? 0 : 1e30);
  if (lp->lower.back() > lp->upper.back()) lp->lower.back() = 0;
  lp->var_types += 'C';
}

// Random integer MIPs with random nonzero costs, half of them with a continuous column in one
// row (add_row_column), separated at random points in the box: every single-row, row and pair
// cut keeps every optimum.
TEST(WhCuts, Fuzzer) {
  std::mt19937 gen(132);
  std::uniform_int_distribution<int> cost(1, 5), sign(0, 1);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (uint32_t trial = 0; trial < 160; ++trial) {
    DenseLp lp = oracle_random_mip(trial + 1, 5, 0, 2 + static_cast<int>(trial % 3));
    for (double &c : lp.costs) c = sign(gen) ? cost(gen) : -cost(gen);
    if (trial % 2) add_row_column(gen, &lp);
    if (optimal_points(lp).empty()) continue;
    WhFixture fx;
    fx.build(lp);
    for (int p = 0; p < 3; ++p) {
      std::vector<double> x(lp.costs.size());
      for (size_t j = 0; j < x.size(); ++j)
        x[j] = lp.var_types[j] == 'C' ? std::clamp(8 * unit(gen) - 4, lp.lower[j], lp.upper[j])
                                      : unit(gen) * lp.upper[j];
      fx.ws.col_scratch[0] = 0;
      std::fill(fx.ws.row_used, fx.ws.row_used + fx.mip.rows(), 0);
      fx.separate(x);
      fx.mip.ctx.node.col_lower = fx.lower;
      fx.mip.ctx.node.col_upper = fx.upper;
      for (int j = 0; j < fx.mip.cols(); ++j) {
        const int q = bnb_int_index(&fx.mip.ctx, j);
        if (q >= 0)
          fx.mip.ctx.ipdata.int_lower[q] = fx.mip.ctx.ipdata.int_upper[q] = lp.costs[j] > 0;
      }
      int count = 0;
      cutgen_pair_cuts(&fx.mip.ctx, &count, 100, x.data(), 1e-4, -1);
      ASSERT_EQ(check_optima(fx.mip), "") << "trial " << trial;
    }
    stored += static_cast<int>(fx.cuts());
  }
  EXPECT_GT(stored, 10);
}

// A supply-row model of general integers y (some of no cost) and 0-1 columns x of either sign:
// each y in sum a x - W y <= r (raising y relaxes it), a cardinality row over the x, and a
// knapsack row that holds a y too one time in two; right-hand sides around a random point.
DenseLp random_supply_model(std::mt19937 &gen) {
  const int generals = 1 + static_cast<int>(gen() % 2),
            n = generals + 2 + static_cast<int>(gen() % 4);
  DenseLp lp;
  for (int j = 0; j < n; ++j) {
    const bool general = j < generals;
    lp.lower.push_back(general && gen() % 3 == 0 ? 1 : 0);
    lp.upper.push_back(general ? lp.lower.back() + 2 + static_cast<double>(gen() % 3) : 1);
    lp.costs.push_back(gen() % 3 == 0 ? 0 : static_cast<double>(static_cast<int>(gen() % 7) - 3));
  }
  lp.var_types.assign(n, 'I');
  RowsThroughAPoint rows(lp, gen);
  for (int y = 0; y < generals; ++y) {
    std::vector<double> row(n, 0.0);
    for (int j = generals; j < n; ++j)
      if (gen() % 3) row[j] = 1 + static_cast<double>(gen() % 3);
    row[y] = -(1 + static_cast<double>(gen() % 3));
    rows.add(row, 'L', static_cast<int>(gen() % 3));
  }
  std::vector<double> card(n, 0.0), knap(n, 0.0);
  for (int j = generals; j < n; ++j) card[j] = gen() % 3 ? 1 : 0;
  rows.add(card, gen() % 2 ? 'G' : 'L', static_cast<int>(gen() % 2));
  for (int j = 0; j < n; ++j)
    knap[j] = j >= generals || gen() % 2 ? static_cast<double>(gen() % 4) : 0;
  rows.add(knap, 'L', static_cast<int>(gen() % 4));
  return lp;
}

// The cuts of a column's supply or demand row and the root's dual reductions each keep an
// optimum of their own choosing; together they must still keep one. Random supply-row models,
// columns of no cost among them: the cuts are separated at random points of the box, then the
// dual reductions run over the same rows, which do not see the cuts; some optimum of the model
// lies within the reduced bounds and satisfies every stored cut. (A cut asking a column of no
// cost to stay at what its row needs, with the single-row rule raising it to its upper bound,
// left none.)
TEST(WhCuts, CutsAndDualReductionsTogetherKeepAnOptimum) {
  std::mt19937 gen(517);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0, reduced = 0;
  for (int trial = 0; trial < 600; ++trial) {
    SCOPED_TRACE(trial);
    const DenseLp lp = random_supply_model(gen);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    if (optimum >= 1e30) continue;
    WhFixture fx;
    fx.build(lp);
    for (int p = 0; p < 3; ++p) {
      std::vector<double> x(lp.costs.size());
      for (size_t j = 0; j < x.size(); ++j)
        x[j] = lp.lower[j] + unit(gen) * (lp.upper[j] - lp.lower[j]);
      std::fill(fx.ws.row_used, fx.ws.row_used + fx.mip.rows(), 0);
      fx.separate(x);
    }
    std::vector<int> marks(fx.mip.rows(), 0);
    ASSERT_EQ(bandb_check_row_activities(&fx.mip.ctx, &fx.mip.ctx.lpdata, 1e-6, 1e-10, marks.data(),
                                         fx.mip.ctx.node.col_lower.data(),
                                         fx.mip.ctx.node.col_upper.data()),
              0);
    std::vector<int> active(fx.mip.cols(), 0);
    std::vector<double> lower = lp.lower, upper = lp.upper;
    int int_changed = 0;
    RootDualWork work;
    ASSERT_EQ(bandb_size_root_dual_work(&fx.mip.ctx, &work), 0);
    reduced += bandb_root_dual_reductions(&fx.mip.ctx, marks.data(), active.data(), &work,
                                          lower.data(), upper.data(), &int_changed) > 0;
    const auto cuts = oracle_pool_cuts(fx.mip.model);
    stored += cuts.size() > 0;
    double best = 1e30;
    enumerate_feasible_points(lp, lower, upper, [&](const std::vector<double> &point, double obj) {
      for (const auto &cut : cuts)
        if (oracle_violation(cut, point) > 1e-6) return;
      best = std::min(best, obj);
    });
    EXPECT_NEAR(best, optimum, 1e-9);
  }
  EXPECT_GT(stored, 50);
  EXPECT_GT(reduced, 50);
}

}  // namespace
