// Implied-bound cuts on tiny MIPs. The two-variable cut: the worked row at a point far from the
// break and at one between its pieces, the strict margin, a continuous column in the integer's
// place, the entries in either order, shifted lower bounds, the offer to a record, the local
// mark below the root and a seeded fuzzer over random two-entry rows. The disaggregation of
// linked entries: the worked link, the used mark, the unchecked mode, the complemented link and
// links that are not usable. The link-binary aggregation: the basic and the raised cut, the
// gates of the mode and the row's sign, and a seeded fuzzer over random linked rows. The
// single-binary disaggregation: the worked row, both directions of the literal, the bound on the
// binary itself, rows without one literal, and a seeded fuzzer. Every stored cut is checked by
// the validity oracle. The truncation cuts: integer truncation with and without the division
// by the candidate's coefficient, the replacement of a switched entry by its binary, the
// candidate's own binary, and a seeded fuzzer over random linked rows. The row generator: the
// modes on a flow row, a free column, the two-variable cut through the generator, and a seeded
// fuzzer over random linked rows of both senses. The pass: an equation from both sides, and the
// poll of the time limit at the 200th row, not the 100th.
#include "mip/cuts/implied_bound_cuts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mip/context/cut_contract.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/disagg_cuts.h"
#include "model/cut_pool.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

DenseLp one_row(std::vector<double> row, double rhs, std::string var_types,
                std::vector<double> lower, std::vector<double> upper) {
  const size_t n = row.size();
  return DenseLp{{std::move(row)},
                 "L",
                 {rhs},
                 std::vector<double>(n, 0),
                 std::move(lower),
                 std::move(upper),
                 1,
                 std::move(var_types)};
}

struct TwoVarFixture {
  TinyMip mip;
  int cut_count = 0;
  CutStatistics stats;

  void build(const DenseLp &lp) { ASSERT_EQ(mip.build(lp), 0); }
  // The model's row in shifted variables over the model's bounds, the entries in the order
  // `order` gives.
  int separate(const std::vector<double> &x, CutCandidate *record = nullptr,
               std::vector<int> order = {0, 1}) {
    const auto lower = mip.lower(), upper = mip.upper();
    const auto &a = mip.lp().a[0];
    double c = mip.lp().rhs[0];
    std::vector<double> coefs;
    for (int j : order) {
      c -= a[j] * lower[j];
      coefs.push_back(a[j]);
    }
    ImpliedBoundCall call;
    call.ctx = &mip.ctx;
    call.record = record;
    call.stats = &stats;
    call.cut_count = &cut_count;
    call.max_cuts = 100;
    call.lower = lower.data();
    call.upper = upper.data();
    call.x = x.data();
    call.min_violation = 1e-4;
    call.margin = 1e-6;
    NormalizedRow row{2, order.data(), coefs.data(), c};
    return cutgen_two_var_mir_cut(call, row);
  }
  std::vector<OracleCut> cuts() { return oracle_pool_cuts(mip.model); }
  std::string pool_check() { return oracle_check_pool(mip, mip.lower(), mip.upper()); }
};

// The cut's coefficient of column j (0 when it has none).
double coef_of(const OracleCut &c, int j) {
  for (size_t k = 0; k < c.cols.size(); ++k)
    if (c.cols[k] == j) return c.coefs[k];
  return 0;
}

// -3 x_f + 2 x_g <= 1 (x_f integer, x_g continuous, both in [0, 10]) and its shifted twin, with
// the point and the cut x_g + a_f x_f <= rhs it gives (result 1) or none (result -1):
//  - at (0.5, 2) the break w = 6 is far from x_f: nothing;
//  - at (6.4, 9.9): x_g - 0.5 x_f <= 6.5, violated by 0.2;
//  - x_f exactly w + 0.01 lies on the margin, which is strict: nothing;
//  - x_f continuous, or the integer on the positive side: no rounding holds; nothing;
//  - both columns moved up by 2 and 1 (the row -3 x_f + 2 x_g <= 1 - 6 + 2 on [2, 12] x [1, 11]):
//    the same cut in the shifted columns, x_g - 0.5 x_f <= 6.5 + 1 - 1.
TEST(ImpliedBoundCuts, TwoVariableCutOnTheWorkedRow) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    int result;
    double coef_f, rhs;
  } cases[] = {
      {"far from the break", one_row({-3, 2}, 1, "IC", {0, 0}, {10, 10}), {0.5, 2}, -1, 0, 0},
      {"between the pieces", one_row({-3, 2}, 1, "IC", {0, 0}, {10, 10}), {6.4, 9.9}, 1, -0.5, 6.5},
      {"on the margin", one_row({-3, 2}, 1, "IC", {0, 0}, {10, 10}), {6.01, 10}, -1, 0, 0},
      {"continuous f", one_row({-3, 2}, 1, "CC", {0, 0}, {10, 10}), {6.4, 9.9}, -1, 0, 0},
      {"integer on the positive side",
       one_row({2, -3}, 1, "IC", {0, 0}, {10, 10}),
       {6.4, 4},
       -1,
       0,
       0},
      {"shifted", one_row({-3, 2}, -3, "IC", {2, 1}, {12, 11}), {8.4, 10.9}, 1, -0.5, 6.5},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TwoVarFixture fx;
    fx.build(c.lp);
    EXPECT_EQ(fx.separate(c.x), c.result);
    const auto cuts = fx.cuts();
    if (c.result < 0) {
      EXPECT_TRUE(cuts.empty());
      continue;
    }
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_NEAR(coef_of(cuts[0], 0), c.coef_f, 1e-12);
    EXPECT_NEAR(coef_of(cuts[0], 1), 1, 1e-12);
    EXPECT_NEAR(cuts[0].rhs, c.rhs, 1e-12);
    EXPECT_NEAR(oracle_violation(cuts[0], c.x), 0.2, 1e-9);
    EXPECT_EQ(fx.stats.pflow_cuts, 1u);
    EXPECT_EQ(fx.pool_check(), "");
  }
}

// The entries in the other order give the same cut; with a record the cut goes to the record
// (not the pool) and counts nothing.
TEST(ImpliedBoundCuts, TwoVariableCutTakesEitherOrderAndARecord) {
  TwoVarFixture swapped;
  swapped.build(one_row({-3, 2}, 1, "IC", {0, 0}, {10, 10}));
  EXPECT_EQ(swapped.separate({6.4, 9.9}, nullptr, {1, 0}), 1);
  ASSERT_EQ(swapped.cuts().size(), 1u);
  EXPECT_NEAR(coef_of(swapped.cuts()[0], 0), -0.5, 1e-12);
  EXPECT_NEAR(swapped.cuts()[0].rhs, 6.5, 1e-12);

  TwoVarFixture fx;
  fx.build(one_row({-3, 2}, 1, "IC", {0, 0}, {10, 10}));
  int cols[2];
  double coefs[2];
  CutCandidate record;
  record.cols = cols;
  record.coefs = coefs;
  record.capacity = 2;
  EXPECT_EQ(fx.separate({6.4, 9.9}, &record), 0);
  EXPECT_TRUE(fx.cuts().empty());
  EXPECT_EQ(fx.stats.pflow_cuts, 0u);
  ASSERT_GT(record.sense, 0);
  EXPECT_STREQ(record.tag, "IBOU");
  EXPECT_NEAR(record.rhs, 6.5, 1e-12);
}

// Below the root the cut is derived from the node's bounds and holds in its subtree only.
TEST(ImpliedBoundCuts, TwoVariableCutBelowTheRootIsLocal) {
  TwoVarFixture fx;
  fx.build(one_row({-3, 2}, 1, "IC", {0, 0}, {10, 10}));
  fx.mip.at_node(2, 0);
  EXPECT_EQ(fx.separate({6.4, 9.9}), 1);
  const auto cuts = fx.cuts();
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_TRUE(cuts[0].flags & kCutFlagLocal);
  EXPECT_EQ(fx.pool_check(), "");
}

// -3 x_f + 2 x_g <= 1 with x_f continuous but integral-valued (column flag 0x8) in [l_f, 10],
// x_g in [0, 10]. From the whole bound 0 the cut at (6.4, 9.9) is that of an integer x_f; from
// 0.5 the pieces of x_f - 0.5 fall between its whole values, and the cut
// x_g <= 8.75 + 1.25 (x_f - 5.5) at (6, 9.5) would cut off that feasible point: none is formed.
TEST(ImpliedBoundCuts, TwoVariableCutOfAnIntegralValuedColumnFromWholeBoundsOnly) {
  const struct {
    const char *name;
    double lower;
    std::vector<double> x;
    int result;
  } cases[] = {{"whole lower bound", 0, {6.4, 9.9}, 1},
               {"lower bound half a unit out", 0.5, {6, 9.5}, -1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TwoVarFixture fx;
    fx.build(one_row({-3, 2}, 1, "CC", {c.lower, 0}, {10, 10}));
    fx.mip.ctx.lpdata.col_flags.at(0) |= 0x8;
    EXPECT_EQ(fx.separate(c.x), c.result);
    // Every cut holds at the whole values of x_f with x_g as large as the row allows.
    for (const OracleCut &cut : fx.cuts()) {
      for (double xf = std::ceil(c.lower); xf <= 10; ++xf) {
        const double xg = std::fmin(10, (1 + 3 * xf) / 2);
        EXPECT_LE(oracle_violation(cut, {xf, xg}), 1e-9) << xf;
      }
    }
  }
}

// Random rows a_f x_f + a_g x_g <= b over random boxes (some with a shifted lower bound), each
// separated at random points; every cut the routine stores must hold at every integer point.
TEST(ImpliedBoundCuts, TwoVariableCutFuzzer) {
  std::mt19937 gen(1357);
  std::uniform_int_distribution<int> coef(1, 7), lo(0, 3), width(1, 8);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (int trial = 0; trial < 60; ++trial) {
    const double lf = lo(gen), lg = lo(gen);
    const double uf = lf + width(gen), ug = lg + width(gen);
    const double af = -coef(gen), ag = coef(gen);
    const double b = af * lf + ag * lg + coef(gen) - 1;
    TwoVarFixture fx;
    fx.build(one_row({af, ag}, b, trial % 5 ? "IC" : "II", {lf, lg}, {uf, ug}));
    for (int p = 0; p < 8; ++p) {
      const double xf = lf + unit(gen) * (uf - lf);
      const double xg = std::fmin(ug, (b - af * xf) / ag);
      if (xg < lg) continue;
      fx.separate({xf, xg});
    }
    stored += static_cast<int>(fx.cuts().size());
    EXPECT_EQ(fx.pool_check(), "") << "trial " << trial;
  }
  EXPECT_GT(stored, 10);
}

// The link row x - 8 y <= 0 (or x + 8 y <= 8 for the link to 1 - y) and the flow row s - x <= 0,
// x and s in [0, 8], y binary; the workspace carries x's link as the variable-bound pass would
// find it, and the flow row is handed in normalized.
struct LinkFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  int cut_count = 0;
  CutStatistics stats;

  void build(bool complemented, double x_lower = 0) {
    DenseLp lp{{{1, complemented ? 8.0 : -8.0, 0}, {-1, 0, 1}},
               "LL",
               {complemented ? 8.0 : 0.0, 0},
               {0, 0, 0},
               {x_lower, 0, 0},
               {8, 1, 8},
               1,
               "CBC"};
    ASSERT_EQ(mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    ws.vub_link[0] = complemented ? mip.cols() + 2 : 2;
  }
  ~LinkFixture() { divbandb_sepwork_free(&ws); }
  int separate(const std::vector<double> &x, int mode, int *formed = nullptr) {
    const auto lower = mip.lower(), upper = mip.upper();
    ImpliedBoundCall call;
    call.ctx = &mip.ctx;
    call.stats = &stats;
    call.cut_count = &cut_count;
    call.max_cuts = 100;
    call.lower = lower.data();
    call.upper = upper.data();
    call.x = x.data();
    call.min_violation = 0.01;
    const int cols[] = {2, 0};
    const double coefs[] = {1, -1};
    const NormalizedRow row{2, cols, coefs, lower[0]};
    return cutgen_link_disagg_cuts(call, ws, row, mode, formed);
  }
  std::vector<OracleCut> cuts() { return oracle_pool_cuts(mip.model); }
  std::string pool_check() { return oracle_check_pool(mip, mip.lower(), mip.upper()); }
};

// x <= 8 y at x = 4, y = 0.25: 4 > 0.01 + 2 gives x - 8 y <= 0 (lower index first), counted as a
// disaggregation cut; the second call of the round finds x marked and forms nothing.
TEST(ImpliedBoundCuts, LinkDisaggregationStatesTheLinkOnce) {
  LinkFixture fx;
  fx.build(false);
  int formed = -1;
  EXPECT_EQ(fx.separate({4, 0.25, 4}, 1, &formed), 1);
  EXPECT_EQ(formed, 1);
  auto cuts = fx.cuts();
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_EQ(cuts[0].cols, (std::vector<int>{0, 1}));
  EXPECT_EQ(cuts[0].coefs, (std::vector<double>{1, -8}));
  EXPECT_EQ(cuts[0].rhs, 0);
  EXPECT_EQ(fx.stats.disagg_cuts, 1u);
  EXPECT_TRUE(fx.mip.ctx.lpdata.col_flags[0] & kColDisaggUsed);
  EXPECT_EQ(fx.separate({4, 0.25, 4}, 1, &formed), 0);
  EXPECT_EQ(formed, 0);
  EXPECT_EQ(fx.cuts().size(), 1u);
  EXPECT_EQ(fx.pool_check(), "");
}

// Each fixture with the point and mode, and the cut it gives (or none):
//  - a point that satisfies the link: nothing in mode 1, the cut in the unchecked mode;
//  - the link to 1 - y: x + 8 y <= 8;
//  - x with lower bound 1, or its link marked as by a general integer: nothing;
//  - a link that carries the capacity 8 of its row (as for x with a looser bound): the cut
//    would be that row, even unchecked: nothing.
TEST(ImpliedBoundCuts, LinkDisaggregationModesAndLinks) {
  const struct {
    const char *name;
    bool complemented;
    double x_lower;
    bool scaled;
    double capacity;
    std::vector<double> x;
    int mode;
    std::vector<double> coefs;
    double rhs;
  } cases[] = {
      {"satisfied", false, 0, false, 0, {1, 0.25, 1}, 1, {}, 0},
      {"unchecked mode", false, 0, false, 0, {1, 0.25, 1}, kImpliedBoundModeUnchecked, {1, -8}, 0},
      {"complemented link", true, 0, false, 0, {4, 0.75, 4}, 0, {1, 8}, 8},
      {"lower bound 1", false, 1, false, 0, {4, 0.25, 4}, 1, {}, 0},
      {"scaled link", false, 0, true, 0, {4, 0.25, 4}, 1, {}, 0},
      {"capacity from the row",
       false,
       0,
       false,
       8,
       {1, 0.25, 1},
       kImpliedBoundModeUnchecked,
       {},
       0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    LinkFixture fx;
    fx.build(c.complemented, c.x_lower);
    if (c.scaled) fx.ws.col_marks[0] |= kColMarkScaledBound;
    fx.ws.vub_coef[0] = c.capacity;
    EXPECT_EQ(fx.separate(c.x, c.mode), c.coefs.empty() ? 0 : 1);
    const auto cuts = fx.cuts();
    ASSERT_EQ(cuts.size(), c.coefs.empty() ? 0u : 1u);
    if (!cuts.empty()) {
      EXPECT_EQ(cuts[0].coefs, c.coefs);
      EXPECT_EQ(cuts[0].rhs, c.rhs);
    }
    EXPECT_EQ(fx.pool_check(), "");
  }
}

// Columns x1 in [0, 5], x2 in [0, 4], w in [0, 6], y and z binary; rows 2 x1 + 3 x2 + w <= 6,
// x1 <= 5 y, x2 <= 4 y and w >= 2 z, the links in the workspace as the variable-bound pass
// would give them (w's lower link only when asked). The main row is handed in normalized.
struct AggregationFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  int cut_count = 0;
  CutStatistics stats;

  void build(bool lower_link) {
    DenseLp lp{{{2, 3, 1, 0, 0}, {1, 0, 0, -5, 0}, {0, 1, 0, -4, 0}, {0, 0, 1, 0, -2}},
               "LLLG",
               {6, 0, 0, 0},
               {0, 0, 0, 0, 0},
               {0, 0, 0, 0, 0},
               {5, 4, 6, 1, 1},
               1,
               "CCCBB"};
    ASSERT_EQ(mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    ws.vub_link[0] = ws.vub_link[1] = 4;
    if (lower_link) {
      ws.vlb_link[2] = 5;
      ws.vlb_coef[2] = 2;
    }
  }
  ~AggregationFixture() { divbandb_sepwork_free(&ws); }
  int separate(const std::vector<double> &x, int mode, int candidates,
               std::vector<double> coefs = {2, 3, 1}) {
    const auto lower = mip.lower(), upper = mip.upper();
    ImpliedBoundCall call;
    call.ctx = &mip.ctx;
    call.stats = &stats;
    call.cut_count = &cut_count;
    call.max_cuts = 100;
    call.lower = lower.data();
    call.upper = upper.data();
    call.x = x.data();
    call.min_violation = 0.01;
    const int cols[] = {0, 1, 2};
    const NormalizedRow row{3, cols, coefs.data(), 6};
    return cutgen_link_binary_cuts(call, ws, row, mode, candidates);
  }
  std::string pool_check() { return oracle_check_pool(mip, mip.lower(), mip.upper()); }
};

// Each case with the point, mode, listed candidates and the result and cut (coefficients of
// x1, x2, w, y, z and the right-hand side), or no cut:
//  - at x1 = 1.5, x2 = 1, y = 0.5: 2 x1 + 3 x2 - 6 y <= 0, violated by 3;
//  - w's lower link at z = 1 raises it: 2 x1 + 3 x2 - 4 y + 2 z <= 2, violated by 4;
//  - a point that satisfies the basic cut, with z off: nothing;
//  - one listed candidate in mode 1: not tried; a negative entry in mode 0: -1.
TEST(ImpliedBoundCuts, LinkBinaryCuts) {
  const struct {
    const char *name;
    bool lower_link;
    std::vector<double> x;
    int mode, candidates;
    std::vector<double> row;
    int result;
    std::vector<double> cut;
  } cases[] = {
      {"basic", false, {1.5, 1, 0, 0.5, 0}, 1, 2, {2, 3, 1}, 1, {2, 3, 0, -6, 0, 0}},
      {"raised", true, {1.5, 1, 2, 0.5, 1}, 1, 2, {2, 3, 1}, 1, {2, 3, 0, -4, 2, 2}},
      {"satisfied", true, {0.5, 0.5, 0, 0.5, 0}, 1, 2, {2, 3, 1}, 0, {}},
      {"one candidate", false, {1.5, 1, 0, 0.5, 0}, 1, 1, {2, 3, 1}, 0, {}},
      {"negative entry", false, {1.5, 1, 0, 0.5, 0}, 0, 2, {2, 3, -1}, -1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    AggregationFixture fx;
    fx.build(c.lower_link);
    EXPECT_EQ(fx.separate(c.x, c.mode, c.candidates, c.row), c.result);
    const auto cuts = oracle_pool_cuts(fx.mip.model);
    ASSERT_EQ(cuts.size(), c.cut.empty() ? 0u : 1u);
    if (cuts.empty()) continue;
    for (int j = 0; j < 5; ++j) EXPECT_NEAR(coef_of(cuts[0], j), c.cut[j], 1e-12) << j;
    EXPECT_NEAR(cuts[0].rhs, c.cut[5], 1e-12);
    EXPECT_EQ(fx.stats.disagg_cuts, 1u);
    EXPECT_TRUE(fx.mip.ctx.lpdata.col_flags[3] & kColDisaggUsed);
    EXPECT_EQ(fx.pool_check(), "");
  }
}

// Random rows sum a_i x_i + a_w w <= c over three switched columns (each linked to y0, y1 or
// their complements by a row of the model) and one column w >= m z (or m (1 - z)); the links go
// to the workspace as the model states them. Every cut stored at random points, in every mode,
// holds at every feasible point.
TEST(ImpliedBoundCuts, LinkBinaryCutFuzzer) {
  std::mt19937 gen(97531);
  std::uniform_int_distribution<int> coef(1, 5), pick(0, 3), width(1, 4), mode(0, 2);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (int trial = 0; trial < 50; ++trial) {
    // Columns x0..x2, w (3), y0 (4), y1 (5), z (6).
    constexpr int n = 7;
    std::vector<double> upper = {0, 0, 0, 0, 1, 1, 1};
    std::vector<double> main(n, 0);
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    std::string types;
    std::vector<int> codes(4, 0);
    for (int i = 0; i < 3; ++i) {
      upper[i] = width(gen);
      main[i] = coef(gen);
      const int choice = pick(gen);
      const int y = 4 + choice % 2;
      const bool complemented = choice >= 2;
      std::vector<double> link(n, 0);
      link[i] = 1;
      link[y] = complemented ? upper[i] : -upper[i];
      rows.push_back(link);
      rhs.push_back(complemented ? upper[i] : 0);
      types += 'L';
      codes[i] = complemented ? n + y + 1 : y + 1;
    }
    upper[3] = 6;
    main[3] = coef(gen);
    const double m = width(gen);
    const bool z_complemented = pick(gen) >= 2;
    std::vector<double> floor_row(n, 0);
    floor_row[3] = 1;
    floor_row[6] = z_complemented ? m : -m;
    rows.push_back(floor_row);
    rhs.push_back(z_complemented ? m : 0);
    types += 'G';
    const double c = coef(gen) + coef(gen) + main[3] * m;
    rows.insert(rows.begin(), main);
    rhs.insert(rhs.begin(), c);
    types.insert(types.begin(), 'L');
    DenseLp lp{rows,  types, rhs,      std::vector<double>(n, 0), std::vector<double>(n, 0),
               upper, 1,     "CCCCBBB"};
    AggregationFixture fx;
    ASSERT_EQ(fx.mip.build(lp), 0);
    ASSERT_EQ(divbandb_sepwork_init(&fx.ws, &fx.mip.ctx, 10), 1);
    for (int i = 0; i < 3; ++i) fx.ws.vub_link[i] = codes[i];
    fx.ws.vlb_link[3] = z_complemented ? n + 7 : 7;
    fx.ws.vlb_coef[3] = m;
    const auto lower = fx.mip.lower(), up = fx.mip.upper();
    for (int p = 0; p < 6; ++p) {
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = unit(gen) * upper[j];
      ImpliedBoundCall call;
      call.ctx = &fx.mip.ctx;
      call.cut_count = &fx.cut_count;
      call.max_cuts = 100;
      call.lower = lower.data();
      call.upper = up.data();
      call.x = x.data();
      call.min_violation = 0.01;
      const int cols[] = {0, 1, 2, 3};
      const NormalizedRow row{4, cols, main.data(), c};
      cutgen_link_binary_cuts(call, fx.ws, row, mode(gen), 2);
      for (auto &flag : fx.mip.ctx.lpdata.col_flags) flag &= ~kColDisaggUsed;
    }
    stored += fx.cut_count;
    EXPECT_EQ(fx.pool_check(), "") << "trial " << trial;
  }
  EXPECT_GT(stored, 10);
}

// Runs the single-binary disaggregation on the fixture's first row, normalized as `cols`,
// `coefs` with right-hand side `c`, the links given per column (0 none).
struct SingleBinaryRun {
  int result = 0;
  int ran = 0;
  std::vector<OracleCut> cuts;
  std::string check;
};

SingleBinaryRun run_single_binary(const DenseLp &lp, const std::vector<int> &links,
                                  const std::vector<int> &cols, const std::vector<double> &coefs,
                                  double c, const std::vector<int> &cand,
                                  const std::vector<double> &x) {
  SingleBinaryRun out;
  TinyMip mip;
  EXPECT_EQ(mip.build(lp), 0);
  SeparationWorkspace ws;
  EXPECT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
  for (size_t j = 0; j < links.size(); ++j) ws.vub_link[j] = links[j];
  const auto lower = mip.lower(), upper = mip.upper();
  int cut_count = 0;
  ImpliedBoundCall call;
  call.ctx = &mip.ctx;
  call.cut_count = &cut_count;
  call.max_cuts = 100;
  call.lower = lower.data();
  call.upper = upper.data();
  call.x = x.data();
  call.min_violation = 0.01;
  const NormalizedRow row{static_cast<int>(cols.size()), cols.data(), coefs.data(), c};
  out.result = cutgen_single_binary_disagg_cuts(call, ws, row, cand.data(),
                                                static_cast<int>(cand.size()), &out.ran);
  out.cuts = oracle_pool_cuts(mip.model);
  out.check = oracle_check_pool(mip, lower, upper);
  divbandb_sepwork_free(&ws);
  return out;
}

// s1 + s2 - x1 - x2 <= 0 with x1 <= 4 y, x2 <= 3 y (or both to 1 - y), s1 in [0, 5], s2 in
// [0, 2]; columns s1, s2, x1, x2, y, y2. Each case with its point and the cuts it gives:
//  - at s = (3, 1), y = 0.5: s1 - 5 y <= 0 (3 > 0.01 + 2.5), not s2 (1 is not above 1.01);
//  - the links to 1 - y: s1 + 5 y <= 5;
//  - a right-hand side of 1, x2 linked to y2, or x2 without a link: no one literal, nothing.
TEST(ImpliedBoundCuts, SingleBinaryDisaggregation) {
  const DenseLp lp{{{1, 1, -1, -1, 0, 0}, {0, 0, 1, 0, -4, 0}, {0, 0, 0, 1, -3, 0}},
                   "LLL",
                   {0, 0, 0},
                   std::vector<double>(6, 0),
                   std::vector<double>(6, 0),
                   {5, 2, 4, 3, 1, 1},
                   1,
                   "CCCCBB"};
  const DenseLp flipped{{{1, 1, -1, -1, 0, 0}, {0, 0, 1, 0, 4, 0}, {0, 0, 0, 1, 3, 0}},
                        "LLL",
                        {0, 4, 3},
                        std::vector<double>(6, 0),
                        std::vector<double>(6, 0),
                        {5, 2, 4, 3, 1, 1},
                        1,
                        "CCCCBB"};
  const std::vector<int> cols = {0, 1, 2, 3};
  const std::vector<double> coefs = {1, 1, -1, -1};
  const std::vector<double> x = {3, 1, 2, 2, 0.5, 0};
  const struct {
    const char *name;
    const DenseLp &lp;
    std::vector<int> links;
    double c;
    int ran;
    std::vector<double> cut;  // s1, y coefficients and the right-hand side
  } cases[] = {
      {"worked row", lp, {0, 0, 5, 5}, 0, 1, {1, -5, 0}},
      {"links to 1 - y", flipped, {0, 0, 6 + 5, 6 + 5}, 0, 1, {1, 5, 5}},
      {"right-hand side 1", lp, {0, 0, 5, 5}, 1, 0, {}},
      {"two binaries", lp, {0, 0, 5, 6}, 0, 0, {}},
      {"unlinked entry", lp, {0, 0, 5, 0}, 0, 0, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = run_single_binary(c.lp, c.links, cols, coefs, c.c, {0, 1}, x);
    EXPECT_EQ(out.ran, c.ran);
    EXPECT_EQ(out.result, c.cut.empty() ? 0 : 1);
    ASSERT_EQ(out.cuts.size(), c.cut.empty() ? 0u : 1u);
    if (!out.cuts.empty()) {
      EXPECT_EQ(coef_of(out.cuts[0], 0), c.cut[0]);
      EXPECT_EQ(coef_of(out.cuts[0], 4), c.cut[1]);
      EXPECT_EQ(out.cuts[0].rhs, c.cut[2]);
    }
    EXPECT_EQ(out.check, "");
  }
}

// -y - x1 <= -1 with x1 <= 4 y, read with y complemented: (1 - y) - x1 <= 0. With y at 0 the
// row has no point, so the candidate on the binary itself gives -y <= -1.
TEST(ImpliedBoundCuts, SingleBinaryBoundOnTheBinaryItself) {
  const DenseLp lp{{{-1, -1}, {1, -4}}, "LL", {-1, 0}, {0, 0}, {0, 0}, {4, 1}, 1, "CB"};
  const auto out = run_single_binary(lp, {2, 0}, {~1, 0}, {1, -1}, 0, {0}, {1, 0.3});
  EXPECT_EQ(out.ran, 1);
  EXPECT_EQ(out.result, 1);
  ASSERT_EQ(out.cuts.size(), 1u);
  EXPECT_EQ(out.cuts[0].cols, std::vector<int>{1});
  EXPECT_EQ(out.cuts[0].coefs, std::vector<double>{-1});
  EXPECT_EQ(out.cuts[0].rhs, -1);
  EXPECT_EQ(out.check, "");
}

// Random rows sum a_i (p_i - l_i) - sum b_k x_k (- b_y y) <= 0 with the x_k linked to y or to
// 1 - y by rows of the model, separated at random points; every stored cut holds.
TEST(ImpliedBoundCuts, SingleBinaryFuzzer) {
  std::mt19937 gen(8642);
  std::uniform_int_distribution<int> coef(1, 4), pick(0, 1), width(1, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (int trial = 0; trial < 50; ++trial) {
    // Columns p0, p1, x0, x1, y.
    constexpr int n = 5;
    const bool complemented = pick(gen);
    const bool y_in_row = pick(gen);
    std::vector<double> lower(n, 0), upper(n, 1), main(n, 0);
    double rhs = 0;
    for (int i = 0; i < 2; ++i) {
      lower[i] = pick(gen);
      upper[i] = lower[i] + width(gen);
      main[i] = coef(gen);
      rhs += main[i] * lower[i];
    }
    std::vector<std::vector<double>> rows = {main};
    std::vector<double> rhs_list = {rhs};
    for (int k = 2; k < 4; ++k) {
      upper[k] = width(gen);
      rows[0][k] = -coef(gen);
      std::vector<double> link(n, 0);
      link[k] = 1;
      link[4] = complemented ? upper[k] : -upper[k];
      rows.push_back(link);
      rhs_list.push_back(complemented ? upper[k] : 0);
    }
    std::vector<int> cols = {0, 1, 2, 3};
    std::vector<double> coefs = {rows[0][0], rows[0][1], rows[0][2], rows[0][3]};
    if (y_in_row) {
      // y (or 1 - y) itself among the negative entries, in the literal's direction.
      const double b = coef(gen);
      rows[0][4] = complemented ? b : -b;
      rhs_list[0] += complemented ? b : 0;
      cols.push_back(complemented ? ~4 : 4);
      coefs.push_back(-b);
    }
    const DenseLp lp{rows, "LLL", rhs_list, std::vector<double>(n, 0), lower, upper, 1, "CCCCB"};
    const int code = complemented ? n + 5 : 5;
    for (int p = 0; p < 4; ++p) {
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = lower[j] + unit(gen) * (upper[j] - lower[j]);
      const auto out = run_single_binary(lp, {0, 0, code, code}, cols, coefs, 0, {0, 1}, x);
      stored += static_cast<int>(out.cuts.size());
      EXPECT_EQ(out.check, "") << "trial " << trial;
    }
  }
  EXPECT_GT(stored, 10);
}

// Runs the truncation cuts on a model whose first row is the normalized row itself (every
// column at lower bound 0, uncomplemented), with upper links `links` and lower links
// `floors` / `floor_coefs` per column.
struct TruncationRun {
  int result = 0;
  std::vector<OracleCut> cuts;
  std::string check;
};

TruncationRun run_truncation(const DenseLp &lp, const std::vector<int> &links,
                             const std::vector<int> &floors, const std::vector<double> &floor_coefs,
                             const std::vector<int> &cand, const std::vector<double> &x, int mode) {
  TruncationRun out;
  TinyMip mip;
  EXPECT_EQ(mip.build(lp), 0);
  SeparationWorkspace ws;
  EXPECT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
  for (size_t j = 0; j < links.size(); ++j) ws.vub_link[j] = links[j];
  for (size_t j = 0; j < floors.size(); ++j) {
    ws.vlb_link[j] = floors[j];
    ws.vlb_coef[j] = floor_coefs[j];
  }
  const auto lower = mip.lower(), upper = mip.upper();
  ws.lower = lower.data();
  ws.upper = upper.data();
  int cut_count = 0;
  ImpliedBoundCall call;
  call.ctx = &mip.ctx;
  call.cut_count = &cut_count;
  call.max_cuts = 100;
  call.lower = lower.data();
  call.upper = upper.data();
  call.x = x.data();
  call.min_violation = 0.01;
  call.margin = 1e-5;
  const int n = mip.cols();
  std::vector<int> cols(n);
  for (int j = 0; j < n; ++j) cols[j] = j;
  const NormalizedRow row{n, cols.data(), lp.a[0].data(), lp.rhs[0]};
  out.result =
      cutgen_truncation_cuts(call, &ws, row, cand.data(), static_cast<int>(cand.size()), mode);
  out.cuts = oracle_pool_cuts(mip.model);
  out.check = oracle_check_pool(mip, lower, upper);
  divbandb_sepwork_free(&ws);
  return out;
}

DenseLp truncation_lp(std::vector<std::vector<double>> rows, std::string senses,
                      std::vector<double> rhs, std::vector<double> upper, std::string types) {
  const size_t n = upper.size();
  return DenseLp{std::move(rows),
                 std::move(senses),
                 std::move(rhs),
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 0),
                 std::move(upper),
                 1,
                 std::move(types)};
}

// Each row with its candidate (column 0), point and the cut (coefficients by column and the
// right-hand side):
//  - 2 x - 10 z <= 4, x in [0, 5], z integer in [0, 3]: P = 6 truncates z's coefficient to 6,
//    and the range 5 divides the cut by 2: x - 3 z <= 2;
//  - 2 x - 50000 z <= 4, x in [0, 20000], z binary: P = 39996, the range keeps the cut as it is:
//    2 x - 39996 z <= 4;
//  - x - q <= 1, x in [0, 5], q <= 8 y: P = 4, q gives way to its binary: x - 4 y <= 1;
//  - the same with x <= 5 y2 as well: x - 4 y - y2 <= 0;
//  - x - q <= 1 with q continuous and unlinked: no truncation, nothing.
TEST(ImpliedBoundCuts, TruncationCuts) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<int> links;
    std::vector<double> x;
    std::vector<double> cut;
  } cases[] = {
      {"integer truncation, divided",
       truncation_lp({{2, -10}}, "L", {4}, {5, 3}, "CI"),
       {},
       {4, 0.3},
       {1, -3, 2}},
      {"integer truncation, wide range",
       truncation_lp({{2, -50000}}, "L", {4}, {20000, 1}, "CB"),
       {},
       {15000, 0.5},
       {2, -39996, 4}},
      {"replaced by the binary",
       truncation_lp({{1, -1, 0}, {0, 1, -8}}, "LL", {1, 0}, {5, 8, 1}, "CCB"),
       {0, 3},
       {4, 3, 0.5},
       {1, 0, -4, 1}},
      {"with the candidate's binary",
       truncation_lp({{1, -1, 0, 0}, {0, 1, -8, 0}, {1, 0, 0, -5}}, "LLL", {1, 0, 0}, {5, 8, 1, 1},
                     "CCBB"),
       {4, 3},
       {4, 3, 0.5, 0.9},
       {1, 0, -4, -1, 0}},
      {"nothing to truncate", truncation_lp({{1, -1}}, "L", {1}, {5, 8}, "CC"), {}, {4, 3}, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = run_truncation(c.lp, c.links, {}, {}, {0}, c.x, 1);
    EXPECT_EQ(out.result, c.cut.empty() ? 0 : 1);
    ASSERT_EQ(out.cuts.size(), c.cut.empty() ? 0u : 1u);
    if (!out.cuts.empty()) {
      for (size_t j = 0; j + 1 < c.cut.size(); ++j)
        EXPECT_NEAR(coef_of(out.cuts[0], static_cast<int>(j)), c.cut[j], 1e-9) << j;
      EXPECT_NEAR(out.cuts[0].rhs, c.cut.back(), 1e-9);
    }
    EXPECT_EQ(out.check, "");
  }
}

// Random rows a0 p0 + a1 p1 - sum b_i q_i <= c: p0 switched by y0 or not, the q_i integer,
// continuous or switched by y0 / y1 (or their complements, some with a floor x >= m l on the
// same literal), every link a row of the model; all candidates at random points in random
// modes. Every stored cut holds at every feasible point.
TEST(ImpliedBoundCuts, TruncationCutFuzzer) {
  std::mt19937 gen(24680);
  std::uniform_int_distribution<int> coef(1, 6), pick(0, 3), width(1, 4), mode(0, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  const int modes[] = {1, 0, 2, kImpliedBoundModeUnchecked};
  int stored = 0, compared = 0;
  for (int trial = 0; trial < 60; ++trial) {
    // Columns p0, p1, q0, q1, q2, y0 (5), y1 (6).
    constexpr int n = 7;
    std::vector<double> upper = {0, 0, 0, 0, 0, 1, 1};
    std::string types = "CC   BB";
    std::vector<std::vector<double>> rows(1, std::vector<double>(n, 0));
    std::vector<double> rhs = {0};
    std::string senses = "L";
    std::vector<int> links(n, 0), floors(n, 0);
    std::vector<double> floor_coefs(n, 0);
    auto link = [&](int j, int kind) {
      const int y = 5 + kind % 2;
      const bool complemented = kind >= 2;
      std::vector<double> r(n, 0);
      r[j] = 1;
      r[y] = complemented ? upper[j] : -upper[j];
      rows.push_back(r);
      rhs.push_back(complemented ? upper[j] : 0);
      senses += 'L';
      links[j] = complemented ? n + y + 1 : y + 1;
      if (pick(gen) == 0 && upper[j] > 2) {
        const double m = 2;
        std::vector<double> f(n, 0);
        f[j] = 1;
        f[y] = complemented ? m : -m;
        rows.push_back(f);
        rhs.push_back(complemented ? m : 0);
        senses += 'G';
        floors[j] = links[j];
        floor_coefs[j] = m;
      }
    };
    for (int j = 0; j < 2; ++j) {
      upper[j] = width(gen) + (pick(gen) == 0 ? 10 : 0);
      rows[0][j] = coef(gen);
    }
    if (pick(gen) < 2) link(0, pick(gen));
    for (int j = 2; j < 5; ++j) {
      upper[j] = width(gen);
      rows[0][j] = -coef(gen) * (pick(gen) == 0 ? 3 : 1);
      const int kind = pick(gen);
      types[j] = kind == 0 ? 'I' : 'C';
      if (kind >= 2) link(j, pick(gen));
    }
    rhs[0] = coef(gen) - 1;
    const DenseLp lp = truncation_lp(rows, senses, rhs, upper, types);
    for (int p = 0; p < 4; ++p) {
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = unit(gen) * upper[j];
      const int m = modes[mode(gen)];
      const auto out = run_truncation(lp, links, floors, floor_coefs, {0, 1}, x, m);
      stored += static_cast<int>(out.cuts.size());
      EXPECT_EQ(out.check, "") << "trial " << trial;
      // The two candidates share their row's work: each must give the cut it gives alone
      // (unless the pool refused one, which ends the row's candidates).
      const auto first = run_truncation(lp, links, floors, floor_coefs, {0}, x, m);
      const auto second = run_truncation(lp, links, floors, floor_coefs, {1}, x, m);
      if (first.result < 0 || second.result < 0 || out.result != first.result + second.result)
        continue;
      std::vector<OracleCut> alone = first.cuts;
      alone.insert(alone.end(), second.cuts.begin(), second.cuts.end());
      ASSERT_EQ(out.cuts.size(), alone.size()) << "trial " << trial;
      for (size_t c = 0; c < alone.size(); ++c) {
        EXPECT_EQ(out.cuts[c].cols, alone[c].cols) << "trial " << trial << " cut " << c;
        EXPECT_EQ(out.cuts[c].coefs, alone[c].coefs) << "trial " << trial << " cut " << c;
        EXPECT_EQ(out.cuts[c].rhs, alone[c].rhs) << "trial " << trial << " cut " << c;
      }
      compared += first.result > 0 && second.result > 0;
    }
  }
  EXPECT_GT(stored, 10);
  EXPECT_GT(compared, 5);
}

// Two candidates of one row, p0 + p1 - q0 - q1 - 30 q2 <= 1 with q0, q1 <= 8 y (p0 in [0, 3],
// p1 in [0, 20], q2 integer in [0, 2]), at q0 = q1 = 1, y = 0.25:
//  - p0 (P = 2): the pair q0, q1 gives way to its binary, -2 y, and q2 truncates to 2;
//  - p1 (P = 19): the pair stays, as P y exceeds its share and P its width, and q2 truncates
//    to 19. What p0 did to the pair must not carry over to p1.
TEST(ImpliedBoundCuts, TruncationCandidatesOfOneRowAreIndependent) {
  const DenseLp lp =
      truncation_lp({{1, 1, -1, -1, -30, 0}, {0, 0, 1, 0, 0, -8}, {0, 0, 0, 1, 0, -8}}, "LLL",
                    {1, 0, 0}, {3, 20, 8, 8, 2, 1}, "CCCCIB");
  const std::vector<int> links = {0, 0, 6, 6, 0, 0};
  const std::vector<double> x = {2, 10, 1, 1, 0.5, 0.25};
  const auto both = run_truncation(lp, links, {}, {}, {0, 1}, x, kImpliedBoundModeUnchecked);
  EXPECT_EQ(both.check, "");
  ASSERT_EQ(both.cuts.size(), 2u);
  for (int k = 0; k < 2; ++k) {
    const auto alone = run_truncation(lp, links, {}, {}, {k}, x, kImpliedBoundModeUnchecked);
    ASSERT_EQ(alone.cuts.size(), 1u) << "candidate " << k;
    EXPECT_EQ(both.cuts[k].cols, alone.cuts[0].cols) << "candidate " << k;
    EXPECT_EQ(both.cuts[k].coefs, alone.cuts[0].coefs) << "candidate " << k;
    EXPECT_EQ(both.cuts[k].rhs, alone.cuts[0].rhs) << "candidate " << k;
  }
  EXPECT_EQ(both.cuts[1].cols, (std::vector<int>{1, 2, 3, 4}));
}

// Runs the row generator on the model's first row, with upper links `links`.
TruncationRun run_generator(const DenseLp &lp, const std::vector<int> &links,
                            const std::vector<double> &x, int sense, int mode, int *ran = nullptr) {
  TruncationRun out;
  TinyMip mip;
  EXPECT_EQ(mip.build(lp), 0);
  SeparationWorkspace ws;
  EXPECT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
  for (size_t j = 0; j < links.size(); ++j) ws.vub_link[j] = links[j];
  const auto lower = mip.lower(), upper = mip.upper();
  ws.lower = lower.data();
  ws.upper = upper.data();
  int cut_count = 0;
  ImpliedBoundCall call;
  call.ctx = &mip.ctx;
  call.cut_count = &cut_count;
  call.max_cuts = 100;
  call.lower = lower.data();
  call.upper = upper.data();
  call.x = x.data();
  call.min_violation = 0.01;
  call.margin = 1e-5;
  const int n = mip.cols();
  std::vector<int> cols(n);
  for (int j = 0; j < n; ++j) cols[j] = j;
  out.result = cutgen_implied_bound_cuts(call, &ws, sense, n, cols.data(), lp.a[0].data(),
                                         lp.rhs[0], mode, ran);
  out.cuts = oracle_pool_cuts(mip.model);
  out.check = oracle_check_pool(mip, lower, upper);
  divbandb_sepwork_free(&ws);
  return out;
}

// s - x + w <= c with x <= 8 y (columns s in [0, 9], x in [0, 8], y, w >= 0):
//  - c = 0 at s = x = 4, y = 0.25 in mode 1: the row keeps its negative entry, so neither the
//    disaggregation nor the truncation steps run; in mode 0 the row's one literal y gives
//    s - 9 y <= 0 (with y off x and so s vanish);
//  - c = 1 at x = 1, y = 0.25 (the link holds): in the unchecked mode -2 the link is stated
//    anyway, x - 8 y <= 0; in mode 0 nothing;
//  - w free: nothing at all.
TEST(ImpliedBoundCuts, GeneratorModesOnAFlowRow) {
  auto flow = [](double c) {
    return truncation_lp({{1, -1, 0, 1}, {0, 1, -8, 0}}, "LL", {c, 0}, {9, 8, 1, 1e30}, "CCBC");
  };
  DenseLp free_row = flow(0);
  free_row.lower[3] = -1e30;
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    int mode;
    int ran;
    std::vector<double> cut;  // s, x, y coefficients and the right-hand side
  } cases[] = {
      {"mode 1 keeps the negative", flow(0), {4, 4, 0.25, 0}, 1, 0, {}},
      {"mode 0, one literal", flow(0), {4, 4, 0.25, 0}, 0, 1, {1, 0, -9, 0}},
      {"unchecked mode", flow(1), {1, 1, 0.25, 0}, kImpliedBoundModeUnchecked, 0, {0, 1, -8, 0}},
      {"link holds in mode 0", flow(1), {1, 1, 0.25, 0}, 0, 0, {}},
      {"free column", free_row, {4, 4, 0.25, 0}, 0, 0, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    int ran = 0;
    const auto out = run_generator(c.lp, {0, 3}, c.x, 1, c.mode, &ran);
    EXPECT_EQ(ran, c.ran);
    EXPECT_EQ(out.result, c.cut.empty() ? 0 : 1);
    ASSERT_EQ(out.cuts.size(), c.cut.empty() ? 0u : 1u);
    if (!out.cuts.empty()) {
      for (int j = 0; j < 3; ++j) EXPECT_NEAR(coef_of(out.cuts[0], j), c.cut[j], 1e-12) << j;
      EXPECT_NEAR(out.cuts[0].rhs, c.cut[3], 1e-12);
    }
    EXPECT_EQ(out.check, "");
  }
}

// The worked two-variable row read as 3 x_f - 2 x_g >= -1 (sense -1) gives its cut through the
// generator.
TEST(ImpliedBoundCuts, GeneratorReadsTheOtherSense) {
  const DenseLp lp = truncation_lp({{3, -2}}, "G", {-1}, {10, 10}, "IC");
  const auto out = run_generator(lp, {}, {6.4, 9.9}, -1, 1);
  EXPECT_EQ(out.result, 1);
  ASSERT_EQ(out.cuts.size(), 1u);
  EXPECT_NEAR(coef_of(out.cuts[0], 0), -0.5, 1e-12);
  EXPECT_NEAR(out.cuts[0].rhs, 6.5, 1e-12);
  EXPECT_EQ(out.check, "");
}

// Random rows over p0, p1 (continuous or integer, some with shifted or missing lower bounds)
// and q0..q2 (integer, continuous or switched by y0 / y1 or their complements, every link a
// row of the model), read as 'L' or 'G', separated at random points in every mode.
TEST(ImpliedBoundCuts, GeneratorFuzzer) {
  std::mt19937 gen(11235);
  std::uniform_int_distribution<int> coef(1, 6), pick(0, 3), width(1, 4);
  std::uniform_real_distribution<double> unit(0, 1);
  const int modes[] = {1, 0, 2, -2};
  int stored = 0;
  for (int trial = 0; trial < 120; ++trial) {
    constexpr int n = 7;  // p0, p1, q0, q1, q2, y0, y1
    std::vector<double> lower(n, 0), upper = {0, 0, 0, 0, 0, 1, 1};
    std::string types = "       ";
    types[5] = types[6] = 'B';
    std::vector<std::vector<double>> rows(1, std::vector<double>(n, 0));
    std::vector<double> rhs = {0};
    std::string senses = "L";
    std::vector<int> links(n, 0);
    for (int j = 0; j < 5; ++j) {
      upper[j] = width(gen);
      types[j] = pick(gen) == 0 ? 'I' : 'C';
      const double a = coef(gen);
      rows[0][j] = j < 2 ? a : -a;
      if (j < 2 && pick(gen) == 0) {
        lower[j] = 1;
        upper[j] += 1;
      }
      if (j >= 2 && pick(gen) >= 1) {
        const int kind = pick(gen);
        const int y = 5 + kind % 2;
        const bool complemented = kind >= 2;
        std::vector<double> r(n, 0);
        r[j] = 1;
        r[y] = complemented ? upper[j] : -upper[j];
        rows.push_back(r);
        rhs.push_back(complemented ? upper[j] : 0);
        senses += 'L';
        links[j] = complemented ? n + y + 1 : y + 1;
        types[j] = 'C';
      }
    }
    rhs[0] = rows[0][0] * lower[0] + rows[0][1] * lower[1] + pick(gen) - 1;
    const bool greater = trial % 2;
    if (greater) {
      for (double &a : rows[0]) a = -a;
      rhs[0] = -rhs[0];
      senses[0] = 'G';
    }
    const DenseLp lp = truncation_lp(rows, senses, rhs, upper, types);
    DenseLp shifted = lp;
    shifted.lower = lower;
    for (int p = 0; p < 4; ++p) {
      std::vector<double> x(n);
      // Some entries at a bound or near it, where the generator complements them.
      for (int j = 0; j < n; ++j) {
        const int at = pick(gen);
        const double share = at == 0 ? 1 : at == 1 ? 0.6 + 0.4 * unit(gen) : unit(gen);
        x[j] = lower[j] + share * (upper[j] - lower[j]);
      }
      const auto out = run_generator(shifted, links, x, greater ? -1 : 1, modes[pick(gen)]);
      stored += static_cast<int>(out.cuts.size());
      EXPECT_EQ(out.check, "") << "trial " << trial;
    }
  }
  EXPECT_GT(stored, 10);
}

// The pass over the candidate row list: the equation s - x = 0 with x <= 8 y is read from both
// sides; the row is marked used once it gave a cut.
TEST(ImpliedBoundCuts, PassReadsAnEquationFromBothSides) {
  TinyMip mip;
  ASSERT_EQ(mip.build(truncation_lp({{1, -1, 0}, {0, 1, -8}}, "EL", {0, 0}, {9, 8, 1}, "CCB")), 0);
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
  ws.vub_link[1] = 3;
  const auto lower = mip.lower(), upper = mip.upper(), rhs = mip.residual_rhs();
  ws.lower = lower.data();
  ws.upper = upper.data();
  std::copy(rhs.begin(), rhs.end(), ws.row_rhs);
  ws.special_rows[0] = 0;
  const std::vector<double> x = {4, 4, 0.25};
  int cut_count = 0, status = 0;
  ImpliedBoundCall call;
  call.ctx = &mip.ctx;
  call.cut_count = &cut_count;
  call.max_cuts = 100;
  call.lower = lower.data();
  call.upper = upper.data();
  call.x = x.data();
  call.min_violation = 0.01;
  call.margin = 1e-5;
  EXPECT_GE(cutgen_implied_bound_pass(call, &ws, 0, 1, 0, &status), 1);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(ws.row_used[0], 1);
  EXPECT_EQ(oracle_check_pool(mip, lower, upper), "");
  divbandb_sepwork_free(&ws);
}

// x - 10 y <= 0 (a variable-bound row, class 12), y - z <= 0 and s - x <= 0, all tight at the
// point: the partners of y and x cancel both, s - 10 z <= 0 remains, and at z = 1.4, s = 14 its
// two-variable cut is s - 5 z <= 5. The partner rows are then marked used.
TEST(ImpliedBoundCuts, PassAggregatesAVariableBoundRowWithItsPartners) {
  TinyMip mip;
  ASSERT_EQ(mip.build(truncation_lp({{1, -10, 0, 0}, {0, 1, -1, 0}, {-1, 0, 0, 1}}, "LLL",
                                    {0, 0, 0}, {15, 1, 10, 15}, "CBIC")),
            0);
  auto &classes = mip.ctx.lpdata.row_class;
  if (classes.size() < 3) classes.resize(4);
  classes[0] = kRowVariableBound;
  classes[1] = classes[2] = kRowMixed;
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
  const auto lower = mip.lower(), upper = mip.upper(), rhs = mip.residual_rhs();
  ws.lower = lower.data();
  ws.upper = upper.data();
  std::copy(rhs.begin(), rhs.end(), ws.row_rhs);
  ws.special_rows[0] = 0;
  const std::vector<double> x = {14, 1.4, 1.4, 14};
  int cut_count = 0, status = 0;
  ImpliedBoundCall call;
  call.ctx = &mip.ctx;
  call.cut_count = &cut_count;
  call.max_cuts = 100;
  call.lower = lower.data();
  call.upper = upper.data();
  call.x = x.data();
  call.min_violation = 0.01;
  call.margin = 1e-5;
  EXPECT_EQ(cutgen_implied_bound_pass(call, &ws, 0, 1, 1, &status), 1);
  const auto cuts = oracle_pool_cuts(mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_NEAR(coef_of(cuts[0], 3), 1, 1e-12);
  EXPECT_NEAR(coef_of(cuts[0], 2), -5, 1e-12);
  EXPECT_NEAR(cuts[0].rhs, 5, 1e-12);
  EXPECT_EQ(ws.row_used[1], 1);
  EXPECT_EQ(ws.row_used[2], 1);
  EXPECT_EQ(oracle_check_pool(mip, lower, upper), "");
  divbandb_sepwork_free(&ws);
}

// With the time limit run out, a pass over 199 rows never asks; over 200 rows the 200th row
// asks, the pass stops with the time-limit status and reports no cuts.
TEST(ImpliedBoundCuts, PassPollsAtThe200thRow) {
  for (const int m : {199, 200}) {
    SCOPED_TRACE(m);
    std::vector<std::vector<double>> rows(m, std::vector<double>{1, 1});
    TinyMip mip;
    ASSERT_EQ(mip.build(truncation_lp(rows, std::string(m, 'L'), std::vector<double>(m, 2), {2, 2},
                                      "CC")),
              0);
    mip.ctx.settings.has_time_limit = 1;
    mip.ctx.settings.timlim = 0;
    SeparationWorkspace ws;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
    const auto lower = mip.lower(), upper = mip.upper();
    const std::vector<double> x = {1, 1};
    int cut_count = 0, status = 0;
    ImpliedBoundCall call;
    call.ctx = &mip.ctx;
    call.cut_count = &cut_count;
    call.max_cuts = 100;
    call.lower = lower.data();
    call.upper = upper.data();
    call.x = x.data();
    EXPECT_EQ(cutgen_implied_bound_pass(call, &ws, -1, m, 1, &status), 0);
    EXPECT_EQ(status, m == 200 ? kImpliedBoundTimeLimit : 0);
    divbandb_sepwork_free(&ws);
  }
}

}  // namespace
