// The single-binary disaggregation row cut on tiny MIPs: the worked row, the complemented
// literal, rows that leave room with the literal off (a right-hand side above zero, a negative
// entry), the used mark, rows without exactly one binary, the pool flag, the local mark below
// the root and a seeded fuzzer over random one-binary rows. The separator over the rows: the
// worked row, a column of lower bound 1, the two-term cut of a linked column, the class gate
// that ends the scan, and the aggregated cut of a weak switch row with its fuzzer. Every stored cut
// is checked by the validity oracle.
#include "mip/cuts/disagg_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/context/cut_statistics.h"
#include "mip/context/separation_workspace.h"
#include "mipdata/bb_records.h"
#include "model/cut_pool.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

constexpr double kTol = 1e-6;

DenseLp one_row(std::vector<double> row, double rhs, std::string var_types,
                std::vector<double> upper) {
  const size_t n = row.size();
  return DenseLp{{std::move(row)},
                 "L",
                 {rhs},
                 std::vector<double>(n, 0),
                 std::vector<double>(n, 0),
                 std::move(upper),
                 1,
                 std::move(var_types)};
}

struct DisaggFixture {
  TinyMip mip;
  int cut_count = 0;
  double violation_sum = 0;

  void build(const DenseLp &lp) { ASSERT_EQ(mip.build(lp), 0); }
  int separate(const std::vector<double> &x, int flag_cut = 0) {
    const int n = mip.cols();
    std::vector<int> cols(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    const auto lower = mip.lower(), upper = mip.upper();
    return divbandb_disagg_row_cut(&mip.ctx, 100, n, cols.data(), mip.lp().a[0].data(),
                                   mip.lp().rhs[0], x.data(), lower.data(), upper.data(),
                                   &violation_sum, &cut_count, kTol, flag_cut);
  }
  std::vector<OracleCut> cuts() { return oracle_pool_cuts(mip.model); }
  std::string pool_check() { return oracle_check_pool(mip, mip.lower(), mip.upper()); }
};

// The cut as "c0 x0 + ... <= rhs" over its entries.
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

// Each row with its point, the result and the cuts it gives:
//  - x1 + x2 + x3 - 10 y <= 0 on [0, 5]^3 at (4, 4, 0), y = 0.5: x1 (the first of equal ratios)
//    qualifies, x1 - 5 y <= 0 and x2 - 5 y <= 0 (violations 1.5 each), not x3;
//  - x1 + x2 + 10 y <= 10 at y = 0.5: the literal is 1 - y, x_j + 5 y <= 5;
//  - the same row with right-hand side 2, or with a further entry -s (s in [0, 3]): with y at 0
//    the row leaves x_j room above 0, so it proves no cut;
//  - two binaries, or none: nothing;
//  - the candidate itself within its literal's share (x1 = 2.5 at y = 0.5): nothing.
TEST(DisaggCuts, RowCutOnWorkedRows) {
  const struct {
    const char *name;
    DenseLp lp;
    std::vector<double> x;
    int result;
    std::vector<std::string> cuts;
  } cases[] = {
      {"worked row",
       one_row({1, 1, 1, -10}, 0, "CCCB", {5, 5, 5, 1}),
       {4, 4, 0, 0.5},
       1,
       {"+1x0 -5x3 L 0", "+1x1 -5x3 L 0"}},
      {"complemented literal",
       one_row({1, 1, 10}, 10, "CCB", {5, 5, 1}),
       {4, 4, 0.5},
       1,
       {"+1x0 +5x2 L 5", "+1x1 +5x2 L 5"}},
      {"room at the literal's zero",
       one_row({1, 1, 1, -10}, 2, "CCCB", {5, 5, 5, 1}),
       {4, 4, 0, 0.5},
       0,
       {}},
      {"negative entry leaves room",
       one_row({1, 1, -1, -10}, 0, "CCCB", {5, 5, 3, 1}),
       {4, 4, 0, 0.5},
       0,
       {}},
      {"two binaries", one_row({1, 1, -10, -10}, 0, "CCBB", {5, 5, 1, 1}), {4, 4, 0.5, 0.5}, 0, {}},
      {"no binary", one_row({1, 1, -10}, 0, "CCC", {5, 5, 1}), {4, 4, 0.5}, 0, {}},
      {"candidate within its share",
       one_row({1, 1, 1, -10}, 0, "CCCB", {5, 5, 5, 1}),
       {2.5, 2, 0, 0.5},
       0,
       {}},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    DisaggFixture fx;
    fx.build(c.lp);
    EXPECT_EQ(fx.separate(c.x), c.result);
    std::vector<std::string> got;
    for (const auto &cut : fx.cuts()) got.push_back(describe(cut));
    EXPECT_EQ(got, c.cuts);
    EXPECT_NEAR(fx.violation_sum, 1.5 * static_cast<double>(c.cuts.size()), 1e-12);
    EXPECT_EQ(fx.pool_check(), "");
  }
}

// A column that got its cut is marked and gets none again in the same call; with the flag
// switch on every cut carries the pool's disaggregation flag; below the root the cuts are local.
TEST(DisaggCuts, RowCutMarksFlagsAndLocality) {
  DisaggFixture fx;
  fx.build(one_row({1, 1, 1, -10}, 0, "CCCB", {5, 5, 5, 1}));
  fx.mip.at_node(1, 0);
  EXPECT_EQ(fx.separate({4, 4, 0, 0.5}, 1), 1);
  EXPECT_EQ(fx.separate({4, 4, 0, 0.5}, 1), 0);
  const auto cuts = fx.cuts();
  ASSERT_EQ(cuts.size(), 2u);
  for (const auto &cut : cuts) {
    EXPECT_TRUE(cut.flags & kCutFlagDisaggregation);
    EXPECT_TRUE(cut.flags & kCutFlagLocal);
  }
  EXPECT_TRUE(fx.mip.ctx.lpdata.col_flags[0] & kColDisaggUsed);
  EXPECT_FALSE(fx.mip.ctx.lpdata.col_flags[2] & kColDisaggUsed);
  EXPECT_EQ(fx.pool_check(), "");
}

// Random rows of continuous entries (mixed signs) and one binary, with random right-hand
// sides, separated at random points: every stored cut holds at every feasible point.
TEST(DisaggCuts, RowCutFuzzer) {
  std::mt19937 gen(2468);
  std::uniform_int_distribution<int> coef(-2, 6), len(2, 4), width(1, 4), rhs(-1, 1);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (int trial = 0; trial < 80; ++trial) {
    const int n = len(gen);
    std::vector<double> row, upper;
    for (int j = 0; j < n; ++j) {
      row.push_back(coef(gen));
      upper.push_back(width(gen));
    }
    row.push_back(-(4 + coef(gen) + 2) * (trial % 3 ? 1 : -1));
    upper.push_back(1);
    DisaggFixture fx;
    fx.build(one_row(row, rhs(gen) + (row.back() > 0 ? row.back() : 0), std::string(n, 'C') + "B",
                     upper));
    for (int p = 0; p < 6; ++p) {
      std::vector<double> x;
      for (int j = 0; j <= n; ++j) x.push_back(unit(gen) * upper[j]);
      fx.separate(x);
    }
    stored += static_cast<int>(fx.cuts().size());
    EXPECT_EQ(fx.pool_check(), "") << "trial " << trial;
  }
  EXPECT_GT(stored, 10);
}

// The separator on a fixture whose rows get the given classes, with the upper links `links`.
struct ScanRun {
  int result = 0;
  int stop = -1;
  std::vector<std::string> cuts;
  std::string check;
  uint32_t counted = 0;
  std::vector<int> used;
};

ScanRun run_scan(const DenseLp &lp, const std::vector<char> &classes, const std::vector<int> &links,
                 const std::vector<double> &x) {
  ScanRun out;
  TinyMip mip;
  EXPECT_EQ(mip.build(lp), 0);
  auto &row_class = mip.ctx.lpdata.row_class;
  if (row_class.size() < classes.size()) row_class.resize(classes.size() + 1);
  for (size_t r = 0; r < classes.size(); ++r) row_class[r] = classes[r];
  SeparationWorkspace ws;
  EXPECT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 10), 1);
  for (size_t j = 0; j < links.size(); ++j) ws.vub_link[j] = links[j];
  const auto lower = mip.lower(), upper = mip.upper(), rhs = mip.residual_rhs();
  ws.lower = lower.data();
  ws.upper = upper.data();
  std::copy(rhs.begin(), rhs.end(), ws.row_rhs);
  CutStatistics stats;
  int cut_count = 0;
  out.result = divbandb_disagg_cuts(&mip.ctx, &ws, nullptr, 0, mip.rows(), 100, x.data(), kTol,
                                    &stats, &cut_count, &out.stop);
  for (const auto &cut : oracle_pool_cuts(mip.model)) out.cuts.push_back(describe(cut));
  out.check = oracle_check_pool(mip, lower, upper);
  out.counted = stats.disagg_cuts;
  for (int r = 0; r < mip.rows(); ++r) out.used.push_back(ws.row_used[r]);
  divbandb_sepwork_free(&ws);
  return out;
}

// x1 + x2 + x3 - 10 y <= 0 on [0, 5]^3 (a switch row, class 7) at (4, 4, 0), y = 0.5:
//  - no links: the row cut gives x1 - 5 y <= 0 and x2 - 5 y <= 0, the row is used;
//  - x3 with lower bound 1: the row is abandoned, no cut at all;
//  - x1 linked to y: its two-term cut x1 - 5 y <= 0 first, then the row cut adds x2 - 5 y <= 0;
//  - a class-11 row ahead of it, every column at lower bound 0: the scan ends at that row;
//    with a column of lower bound 1 in it the row is abandoned and the scan goes on.
TEST(DisaggCuts, SeparatorOverTheRows) {
  const DenseLp worked = one_row({1, 1, 1, -10}, 0, "CCCB", {5, 5, 5, 1});
  DenseLp lifted = worked;
  lifted.lower[2] = 1;
  const DenseLp two_rows{{{0, 0, 1, 0, 1}, {1, 1, 1, -10, 0}},
                         "LL",
                         {4, 0},
                         std::vector<double>(5, 0),
                         std::vector<double>(5, 0),
                         {5, 5, 5, 1, 5},
                         1,
                         "CCCBC"};
  DenseLp two_rows_lifted = two_rows;
  two_rows_lifted.lower[4] = 1;
  const std::vector<double> x = {4, 4, 0, 0.5, 2};
  const std::vector<std::string> both = {"+1x0 -5x3 L 0", "+1x1 -5x3 L 0"};
  const struct {
    const char *name;
    const DenseLp &lp;
    std::vector<char> classes;
    std::vector<int> links;
    int result, stop;
    std::vector<std::string> cuts;
  } cases[] = {
      {"worked row", worked, {kRowBinarySwitch}, {}, 1, 1, both},
      {"lower bound 1", lifted, {kRowBinarySwitch}, {}, 0, 1, {}},
      {"linked column", worked, {kRowBinarySwitch}, {4}, 2, 1, both},
      {"class gate", two_rows, {kRowSingleColumn, kRowBinarySwitch}, {}, 0, 0, {}},
      {"abandoned row", two_rows_lifted, {kRowSingleColumn, kRowBinarySwitch}, {}, 1, 2, both},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    const auto out = run_scan(c.lp, c.classes, c.links, x);
    EXPECT_EQ(out.result, c.result);
    EXPECT_EQ(out.stop, c.stop);
    EXPECT_EQ(out.cuts, c.cuts);
    EXPECT_EQ(out.counted, c.cuts.size());
    EXPECT_EQ(out.used.back(), c.cuts.empty() ? 0 : 1);
    EXPECT_EQ(out.check, "");
  }
}

// x1 + x2 + x3 - 10 y <= 0 (a weak switch row, class 27) with x1, x2 <= 6 w and x3 <= 6 v, at
// x = (3, 3, 2), y = 0.6, w = 0.5, v = 1: the group of w with x3 taken along (bound 6 below 10)
// gives x1 + x2 + x3 - 4 w - 6 y <= 0, violated by 2.4; the row cut is not tried then.
TEST(DisaggCuts, SeparatorAggregatesAWeakSwitchRow) {
  const DenseLp lp{
      {{1, 1, 1, -10, 0, 0}, {1, 0, 0, 0, -6, 0}, {0, 1, 0, 0, -6, 0}, {0, 0, 1, 0, 0, -6}},
      "LLLL",
      {0, 0, 0, 0},
      std::vector<double>(6, 0),
      std::vector<double>(6, 0),
      {6, 6, 6, 1, 1, 1},
      1,
      "CCCBBB"};
  const auto out =
      run_scan(lp, {kRowBinarySwitchWeak, kRowVariableBound, kRowVariableBound, kRowVariableBound},
               {5, 5, 6}, {3, 3, 2, 0.6, 0.5, 1});
  EXPECT_EQ(out.cuts, (std::vector<std::string>{"+1x0 +1x1 +1x2 -6x3 -4x4 L 0"}));
  EXPECT_EQ(out.result, 1);
  EXPECT_EQ(out.check, "");
}

// Random weak switch rows sum a_k x_k - B y <= 0 (or + B y <= B for the complement), the x_k
// linked to w, v or their complements by rows of the model or unlinked: every cut the
// separator stores at random points holds at every feasible point.
TEST(DisaggCuts, SeparatorAggregationFuzzer) {
  std::mt19937 gen(1212);
  std::uniform_int_distribution<int> coef(1, 3), pick(0, 4), width(2, 6), big(5, 12);
  std::uniform_real_distribution<double> unit(0, 1);
  int stored = 0;
  for (int trial = 0; trial < 60; ++trial) {
    constexpr int n = 7;  // x0..x3, y (4), w (5), v (6)
    std::vector<double> upper = {0, 0, 0, 0, 1, 1, 1}, main(n, 0);
    std::vector<std::vector<double>> rows;
    std::vector<double> rhs;
    std::vector<int> links(n, 0);
    for (int k = 0; k < 4; ++k) {
      upper[k] = width(gen);
      main[k] = coef(gen);
      const int kind = pick(gen);
      if (kind == 4) continue;
      const int lit = 5 + kind % 2;
      const bool complemented = kind >= 2;
      std::vector<double> r(n, 0);
      r[k] = 1;
      r[lit] = complemented ? upper[k] : -upper[k];
      rows.push_back(r);
      rhs.push_back(complemented ? upper[k] : 0);
      links[k] = complemented ? n + lit + 1 : lit + 1;
    }
    const double b = big(gen);
    const bool flipped = trial % 2;
    main[4] = flipped ? b : -b;
    rows.insert(rows.begin(), main);
    rhs.insert(rhs.begin(), flipped ? b : 0);
    std::vector<char> classes(rows.size(), kRowVariableBound);
    classes[0] = kRowBinarySwitchWeak;
    const DenseLp lp{rows,
                     std::string(rows.size(), 'L'),
                     rhs,
                     std::vector<double>(n, 0),
                     std::vector<double>(n, 0),
                     upper,
                     1,
                     "CCCCBBB"};
    for (int p = 0; p < 4; ++p) {
      std::vector<double> x(n);
      for (int j = 0; j < n; ++j) x[j] = unit(gen) * upper[j];
      const auto out = run_scan(lp, classes, links, x);
      stored += static_cast<int>(out.cuts.size());
      EXPECT_EQ(out.check, "") << "trial " << trial;
    }
  }
  EXPECT_GT(stored, 10);
}

}  // namespace
