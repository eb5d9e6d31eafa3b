// The special-row disaggregation on tiny MIPs: the worked pair of rows in both directions of the
// literal, a special row that leaves its columns room, a row with an unbounded column (marked
// unsuitable), an equation with mixed signs, the modes, the used marks, the local mark below
// the root and a seeded fuzzer over random special rows; every stored cut is checked by the
// validity oracle. The linked-row search: the linked columns of the best equation, a column of
// lower bound 1, and missing literal links.
#include "mip/cuts/disagg_special_rows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <random>
#include <string>
#include <vector>

#include "mip/context/cut_contract.h"
#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/disagg_cuts.h"
#include "mipdata/bb_records.h"
#include "model/cut_pool.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kTol = 1e-6;

DenseLp rows_lp(std::vector<std::vector<double>> a, std::string senses, std::vector<double> rhs,
                std::vector<double> lower, std::vector<double> upper, std::string types) {
  const size_t n = upper.size();
  return DenseLp{std::move(a),
                 std::move(senses),
                 std::move(rhs),
                 std::vector<double>(n, 0),
                 std::move(lower),
                 std::move(upper),
                 1,
                 std::move(types)};
}

std::string describe(const OracleCut &c) {
  std::string s;
  for (size_t k = 0; k < c.cols.size(); ++k) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%+gx%d ", c.coefs[k], c.cols[k]);
    s += buf;
  }
  char buf[32];
  std::snprintf(buf, sizeof buf, "%c %g", c.sense, c.rhs);
  return s + buf;
}

// The fixture: row 0 is the special row (class 7), the others rows of class 9; the workspace
// carries the node's bounds and residual right-hand sides.
struct SpecialFixture {
  TinyMip mip;
  SeparationWorkspace ws;
  std::vector<double> lower, upper, rhs;
  DisaggSpecialRows list;
  CutStatistics stats;
  int cut_count = 0;

  void build(const DenseLp &lp) {
    ASSERT_EQ(mip.build(lp), 0);
    auto &classes = mip.ctx.lpdata.row_class;
    if (classes.size() < static_cast<size_t>(mip.rows())) classes.resize(mip.rows() + 1);
    classes[0] = kRowBinarySwitch;
    for (int r = 1; r < mip.rows(); ++r) classes[r] = kRowMixed;
    ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 20), 1);
    lower = mip.lower();
    upper = mip.upper();
    rhs = mip.residual_rhs();
    ws.lower = lower.data();
    ws.upper = upper.data();
    std::copy(rhs.begin(), rhs.end(), ws.row_rhs);
    divbandb_list_special_rows(&mip.ctx, &list);
  }
  ~SpecialFixture() { divbandb_sepwork_free(&ws); }
  int separate(const std::vector<double> &x, int mode) {
    return divbandb_disagg_special_rows(&mip.ctx, &ws, nullptr, 0, mip.rows(), 100, x.data(), kTol,
                                        &stats, &cut_count, list, mode);
  }
  std::vector<std::string> cuts() {
    std::vector<std::string> got;
    for (const auto &cut : oracle_pool_cuts(mip.model)) got.push_back(describe(cut));
    return got;
  }
  std::string pool_check() { return oracle_check_pool(mip, lower, upper); }
};

// Columns x1, x2 in [0, 5], w in [1, 4], y binary; row 1 2 x1 + 3 x2 + w <= 6. Each special row
// 0 with the point, mode and the cuts:
//  - x1 + x2 - 10 y <= 0 at x = (1, 1), y = 0.2: t = 6 - 1 = 5, 2 x1 + 3 x2 - 5 y <= 0 (violated
//    by 4);
//  - x1 + x2 + 10 y <= 10 (the literal 1 - y) at y = 0.8: 2 x1 + 3 x2 + 5 y <= 5;
//  - x1 + x2 - 10 y <= 2: with y at 0 the row leaves x1 and x2 room, nothing is governed;
//  - the worked row at a point that satisfies the cut (x2 = 0.5, y = 0.8): nothing;
//  - x1 in [0, 2]: mode 0 still gives the cut, mode 1 drops it (2 x1 cannot reach t alone).
TEST(DisaggSpecialRows, CutsOnWorkedRows) {
  const struct {
    const char *name;
    std::vector<double> special;
    double special_rhs;
    double x1_upper;
    std::vector<double> x;
    int mode;
    std::vector<std::string> cuts;
  } cases[] = {
      {"worked rows", {1, 1, 0, -10}, 0, 5, {1, 1, 1, 0.2}, 0, {"+2x0 +3x1 -5x3 L 0"}},
      {"mode 1", {1, 1, 0, -10}, 0, 5, {1, 1, 1, 0.2}, 1, {"+2x0 +3x1 -5x3 L 0"}},
      {"complemented literal", {1, 1, 0, 10}, 10, 5, {1, 1, 1, 0.8}, 0, {"+2x0 +3x1 +5x3 L 5"}},
      {"room at the literal's zero", {1, 1, 0, -10}, 2, 5, {1, 1, 1, 0.2}, 0, {}},
      {"satisfied", {1, 1, 0, -10}, 0, 5, {1, 0.5, 1, 0.8}, 0, {}},
      {"short member, mode 0", {1, 1, 0, -10}, 0, 2, {1, 1, 1, 0.2}, 0, {"+2x0 +3x1 -5x3 L 0"}},
      {"short member, mode 1", {1, 1, 0, -10}, 0, 2, {1, 1, 1, 0.2}, 1, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    SpecialFixture fx;
    fx.build(rows_lp({c.special, {2, 3, 1, 0}}, "LL", {c.special_rhs, 6}, {0, 0, 1, 0},
                     {c.x1_upper, 5, 4, 1}, "CCCB"));
    EXPECT_EQ(fx.separate(c.x, c.mode), static_cast<int>(c.cuts.size()));
    EXPECT_EQ(fx.cuts(), c.cuts);
    EXPECT_EQ(fx.stats.disagg_cuts, c.cuts.size());
    EXPECT_EQ(fx.pool_check(), "");
  }
}

// A row with a column unbounded on its least side proves nothing: it gets no cut and is marked
// unsuitable, so a later call passes it over. An equation whose governed columns have mixed signs
// is marked and skipped as well.
TEST(DisaggSpecialRows, UnsuitableRowsAreMarked) {
  {
    SpecialFixture fx;
    fx.build(rows_lp({{1, 1, 0, -10}, {2, 3, -1, 0}}, "LL", {0, 6}, {0, 0, 0, 0}, {5, 5, 1e30, 1},
                     "CCCB"));
    EXPECT_EQ(fx.separate({1, 1, 1, 0.2}, 0), 0);
    EXPECT_TRUE(fx.ws.row_marks[1] & kRowMarkNoSpecialDisagg);
    EXPECT_TRUE(fx.mip.ctx.lpdata.row_flags[1] & kRowNoSpecialDisagg);
  }
  {
    SpecialFixture fx;
    fx.build(
        rows_lp({{1, 1, 0, -10}, {2, -3, 0, 0}}, "LE", {0, 0}, {0, 0, 0, 0}, {5, 5, 4, 1}, "CCCB"));
    EXPECT_EQ(fx.separate({3, 2, 1, 0.2}, 0), 0);
    EXPECT_TRUE(fx.ws.row_marks[1] & kRowMarkNoSpecialDisagg);
    EXPECT_TRUE(fx.cuts().empty());
  }
}

// Mode 1 adds no cut whose members all carry the used mark: a second call of the round finds x1
// and x2 marked. Below the root the cut holds in the node's subtree only.
TEST(DisaggSpecialRows, UsedMarksAndLocality) {
  SpecialFixture fx;
  fx.build(
      rows_lp({{1, 1, 0, -10}, {2, 3, 1, 0}}, "LL", {0, 6}, {0, 0, 1, 0}, {5, 5, 4, 1}, "CCCB"));
  fx.mip.at_node(2, 0);
  EXPECT_EQ(fx.separate({1, 1, 1, 0.2}, 1), 1);
  fx.ws.row_used[1] = 0;
  EXPECT_EQ(fx.separate({1, 1, 1, 0.2}, 1), 0);
  const auto cuts = oracle_pool_cuts(fx.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_TRUE(cuts[0].flags & kCutFlagLocal);
}

// Random special rows sum a_k x_k + b y <= R over three continuous columns and random rows over
// them and a further integer column, separated in every mode at random points: every stored cut
// holds at every feasible point.
TEST(DisaggSpecialRows, Fuzzer) {
  std::mt19937 gen(20261220);
  std::uniform_int_distribution<int> coef(1, 4), sign(0, 3), width(1, 4), slack(0, 3);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (int trial = 0; trial < 150; ++trial) {
    constexpr int n = 5;  // x0, x1, x2 continuous, z integer, y binary
    std::vector<double> lower(n, 0), upper(n, 1);
    for (int j = 0; j < 4; ++j) upper[j] = width(gen);
    if (sign(gen) == 0) lower[3] = 1;
    std::vector<double> special(n, 0), other(n, 0);
    double sum = 0;
    for (int j = 0; j < 3; ++j) {
      special[j] = sign(gen) == 0 ? 0 : coef(gen);
      sum += special[j] * upper[j];
    }
    const bool complemented = sign(gen) % 2;
    const double b = sum * (0.5 + unit(gen));
    special[4] = complemented ? b : -b;
    const double special_rhs = (complemented ? b : 0) + (sign(gen) == 0 ? slack(gen) : 0);
    for (int j = 0; j < 4; ++j) other[j] = sign(gen) == 0 ? -coef(gen) : coef(gen);
    double other_rhs = 0;
    for (int j = 0; j < 4; ++j) other_rhs += std::max(other[j] * lower[j], other[j] * upper[j]);
    other_rhs *= unit(gen);
    const bool equation = sign(gen) == 0;
    SpecialFixture fx;
    fx.build(rows_lp({special, other}, equation ? "LE" : "LL", {special_rhs, other_rhs}, lower,
                     upper, "CCCIB"));
    for (int p = 0; p < 3; ++p) {
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = lower[j] + unit(gen) * (upper[j] - lower[j]);
      fx.ws.row_used[1] = 0;
      stored += fx.separate(x, p);
      ASSERT_EQ(fx.pool_check(), "") << "trial " << trial;
    }
  }
  EXPECT_GT(stored, 10);
}

// The equation x0 + x1 + x2 = 5 (class 24, flagged as forcing) ties x0 (bound 5) to x1 and x2,
// both switched by y through the literal links; with a second such row on x0 and x3 (x3 at a
// lower value) the first wins by its sum. A column of lower bound 1 abandons its row; without
// literal links nothing is searched.
TEST(DisaggSpecialRows, LinkedRowSearch) {
  const struct {
    const char *name;
    double x1_lower;
    bool links;
    std::vector<int> linked;
  } cases[] = {
      {"best row", 0, true, {1, 2}},
      {"lower bound 1", 1, true, {3}},
      {"no literal links", 0, false, {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    TinyMip mip;
    ASSERT_EQ(mip.build(rows_lp({{1, 1, 1, 0, 0}, {2, 0, 0, 2, 0}}, "EE", {5, 10},
                                {0, c.x1_lower, 0, 0, 0}, {5, 5, 5, 5, 1}, "CCCCB")),
              0);
    auto &lp = mip.ctx.lpdata;
    lp.row_class.resize(3);
    lp.row_class[0] = lp.row_class[1] = kRowContinuousUniform;
    lp.row_flags[0] |= kRowForcingLinks;
    lp.row_flags[1] |= kRowForcingLinks;
    if (c.links) mip.ctx.branch.col_partner = {0, 5, 5, 5, 0};
    const auto lower = mip.lower(), upper = mip.upper(), rhs = mip.residual_rhs();
    const std::vector<double> x = {1, 2, 1.5, 1, 0.5};
    std::vector<int> linked;
    EXPECT_EQ(divbandb_find_linked_row(&mip.ctx, lower.data(), upper.data(), rhs.data(), nullptr, 0,
                                       4, 0, x.data(), kTol, &linked),
              static_cast<int>(c.linked.size()));
    EXPECT_EQ(linked, c.linked);
  }
}

}  // namespace
