// The trials on an aggregated row: what runs at the start row (attempt 0) and with or without a
// trial, the flow cover only under its cut-level bit, the slack columns of slack mode, the
// substitution of variable bounds that hold at the point (including a row that bounds the
// column from the wrong side, which must not be used), and a fuzz in which every cut the trials
// store or hold holds at every feasible point (the enumeration oracle).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "tests/mip/aggregation_fixture.h"
#include "tests/mip/flow_cover_fixture.h"

namespace {

// The entries of a row with room behind them.
struct RowBuffers {
  std::vector<int> cols;
  std::vector<double> coefs;
  AggregatedRow row;
  RowBuffers(std::vector<int> c, std::vector<double> a, double rhs, int room = 20)
      : cols(std::move(c)), coefs(std::move(a)) {
    row.nnz = static_cast<int>(cols.size());
    cols.resize(room, 0);
    coefs.resize(room, 0);
    row.capacity = room;
    row.cols = cols.data();
    row.coefs = coefs.data();
    row.rhs = rhs;
  }
  OracleCut as_cut() const {
    OracleCut c;
    for (int k = 0; k < row.nnz; ++k)
      if (coefs[k] != 0) c.cols.push_back(cols[k]), c.coefs.push_back(coefs[k]);
    c.rhs = row.rhs;
    return c;
  }
};

DenseLp two_integers() {
  DenseLp d;
  d.costs.assign(2, 0);
  d.sense = 1;
  d.lower = {0, 0};
  d.upper = {3, 3};
  d.var_types = {'I', 'I'};
  d.a = {{2, 2}};
  d.types = {'L'};
  d.rhs = {3};
  return d;
}

TEST(AggregatedRowTrials, AttemptAndTrialGateTheMethods) {
  const struct {
    int attempt, trial;
    int want_rc;
    bool want_cut;
  } cases[] = {
      {0, 0, 0, false},  // the start row itself: nothing
      {0, 1, 1, false},  // only the substitution, which a pure integer row does not take
      {1, 0, 0, true},   // the row cut methods, no substitution
      {1, 1, 1, true},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(two_integers());
    f.at({0.75, 0.75});
    RowBuffers r({0, 1}, {2, 2}, 3);
    EXPECT_EQ(divbandb_try_aggregated_row_cuts(f.call, &r.row, {}, c.attempt, c.trial), c.want_rc)
        << c.attempt << c.trial;
    EXPECT_EQ(f.cand.sense != 0, c.want_cut) << c.attempt << c.trial;
    if (f.cand.sense != 0) {
      EXPECT_TRUE(oracle_check_cut(f.lp, f.candidate_cut(), f.lp.lower, f.lp.upper).valid);
    }
  }
}

TEST(AggregatedRowTrials, FlowCoverOnlyUnderItsBit) {
  for (int bits : {kAggregationAllBits, kAggregationAllBits & ~0x4}) {
    FlowRowModel m{{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4};
    AggregationFixture f;
    f.load(m.lp(), {{0, 2}, {1, 3}});
    f.at({2, 2, 2.0 / 3, 2.0 / 3});
    f.call.cut_bits = bits;
    RowBuffers r({0, 1}, {1, 1}, 4);
    divbandb_try_aggregated_row_cuts(f.call, &r.row, {}, 1, 1);
    const bool flow = bits & 0x4;
    EXPECT_EQ(f.pool_cuts(), flow ? 1 : 0) << bits;
    EXPECT_EQ(f.stats.flow_cuts, flow ? 1u : 0u) << bits;
    EXPECT_EQ(f.round_cuts, flow ? 1 : 0) << bits;
    EXPECT_EQ(f.pool_verdict(), "") << bits;
  }
}

TEST(AggregatedRowTrials, SlackModeAppendsTheInequalitySlacks) {
  // Row list {0, 1}: row 0 an inequality with multiplier 1, row 1 with multiplier 0 (no slack).
  AggregationFixture f;
  DenseLp d = two_integers();
  d.a.push_back({1, 0});
  d.types.push_back('L');
  d.rhs.push_back(2);
  f.load(d);
  f.at({0.75, 0.75});
  f.call.slack_mode = 1;
  const int n = f.mip.cols();
  const int list[] = {0, 1};
  const double lam[] = {1, 0};
  RowBuffers r({0, 1}, {2, 2}, 3);
  divbandb_try_aggregated_row_cuts(f.call, &r.row, {list, 2, lam}, 1, 0);
  EXPECT_EQ(r.row.nnz, 2);
  EXPECT_EQ(r.cols[2], n + 0);
  EXPECT_EQ(r.coefs[2], 1);
  EXPECT_EQ(r.cols[3], 0);  // untouched
  // Without room for the slack the call stops before any method.
  RowBuffers tight({0, 1}, {2, 2}, 3, 2);
  f.clear_candidate();
  EXPECT_EQ(divbandb_try_aggregated_row_cuts(f.call, &tight.row, {list, 2, lam}, 1, 1), 0);
  EXPECT_EQ(f.cand.sense, 0);
}

// z - x <= 1 (z integer in [0, 3], x continuous in [0, 5]), then the row that bounds x, then a
// binary y and an integer w.
DenseLp link_model(std::vector<double> bound_row, char type, double rhs) {
  DenseLp d;
  d.costs.assign(4, 0);
  d.sense = 1;
  d.lower = {0, 0, 0, 0};
  d.upper = {3, 5, 1, 3};
  d.var_types = {'I', 'C', 'B', 'I'};
  d.a = {{1, -1, 0, 0}, std::move(bound_row)};
  d.types = {'L', type};
  d.rhs = {1, rhs};
  return d;
}

TEST(AggregatedRowTrials, ValidVariableBoundsMovedIntoTheRow) {
  const int n = 4;
  const struct {
    const char *name;
    std::vector<double> bound_row;
    char type;
    double rhs;
    int link;  // vub_link of x
    double y, w;
    int want;
    std::vector<double> want_coefs;  // of z, x, then the appended column
    double want_rhs;
  } cases[] = {
      {"x <= 5 y at y = 0.4", {0, 1, -5, 0}, 'L', 0, 2 + 1, 0.4, 0, 1, {1, 0, -5}, 1},
      {"x > 5 y at y = 0.3", {0, 1, -5, 0}, 'L', 0, 2 + 1, 0.3, 0, 0, {1, -1, 0}, 1},
      {"x <= 5 (1 - y) at y = 0.6", {0, 1, 5, 0}, 'L', 5, n + 2 + 1, 0.6, 0, 1, {1, 0, 5}, 6},
      {"row x - 2 w <= 0 bounds x above", {0, 1, 0, -2}, 'L', 0, ~1, 0, 1, 1, {1, 0, -2}, 1},
      {"row x - 2 w >= 0 bounds x below only", {0, 1, 0, -2}, 'G', 0, ~1, 0, 1, 0, {1, -1, 0}, 1},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(link_model(c.bound_row, c.type, c.rhs));
    f.ws.vub_link[1] = c.link;
    f.at({1, 2, c.y, c.w});
    RowBuffers r({0, 1}, {1, -1}, 1);
    std::vector<int> posmap(n, kAggregationAbsent);
    posmap[0] = 0, posmap[1] = 1;
    EXPECT_EQ(divbandb_substitute_valid_vbounds(f.call, &r.row, 1, posmap.data(), 0), c.want)
        << c.name;
    r.coefs.resize(3);
    EXPECT_EQ(r.coefs, c.want_coefs) << c.name;
    EXPECT_EQ(r.row.rhs, c.want_rhs) << c.name;
    EXPECT_EQ(posmap[1], c.want ? ~1 : 1) << c.name;
    OracleCut cut = r.as_cut();
    EXPECT_TRUE(oracle_check_cut(f.lp, cut, f.lp.lower, f.lp.upper).valid) << c.name;
  }
}

TEST(AggregatedRowTrials, EveryCutHoldsAtEveryFeasiblePoint) {
  std::mt19937 gen(5);
  int cuts = 0;
  for (int trial = 0; trial < 60; ++trial) {
    AggregationFixture f;
    f.load(oracle_random_mip(2000 + trial, 3, 2, 3));
    const int n = f.mip.cols();
    std::vector<double> point(n);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int j = 0; j < n; ++j)
      point[j] = f.lp.lower[j] + (f.lp.upper[j] - f.lp.lower[j]) * unit(gen);
    f.at(point);
    const int r = static_cast<int>(gen() % f.lp.a.size());
    const double sign = f.lp.types[r] == 'G' ? -1 : 1;
    std::vector<int> cols;
    std::vector<double> coefs;
    for (int j = 0; j < n; ++j)
      if (f.lp.a[r][j] != 0) cols.push_back(j), coefs.push_back(sign * f.lp.a[r][j]);
    RowBuffers row(cols, coefs, sign * f.lp.rhs[r]);
    divbandb_try_aggregated_row_cuts(f.call, &row.row, {}, 1 + trial % 2, 1);
    ASSERT_EQ(f.pool_verdict(), "") << "trial " << trial;
    if (f.cand.sense == 0) continue;
    ++cuts;
    EXPECT_TRUE(oracle_check_cut(f.lp, f.candidate_cut(), f.lp.lower, f.lp.upper).valid)
        << "trial " << trial;
  }
  EXPECT_GT(cuts, 0);
}

}  // namespace
