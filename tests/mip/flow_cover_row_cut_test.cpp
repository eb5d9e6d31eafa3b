// The flow cover cut of an aggregated row: the cover of the worked example in both directions,
// lambda beyond the flows' range, rows without flows, a literal too close to 1, a complemented
// literal, the complementing of a kept column near its upper bound (the range test the stage
// uses) and of an outflow, the row left as it came, and a fuzz in which every rewritten row
// holds at every feasible point of its model (the enumeration oracle).
#include "mip/cuts/flow_cover_row_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/mip/aggregation_fixture.h"
#include "tests/mip/path_row_fixture.h"

namespace {

constexpr FlowCoverRowTols kTols{1e-4, 0.00055625, 1e-3};

// Flows x0, x1 in [0, 4] with x0 <= 4 y2 and x1 <= 4 y3, then `extra` continuous columns in
// [0, extra_upper]; the balance row is the caller's, first.
DenseLp two_flows(std::vector<double> balance, char type, double rhs, int extra = 0,
                  std::vector<double> extra_upper = {}) {
  DenseLp d;
  const int n = 4 + extra;
  d.costs.assign(n, 0);
  d.lower.assign(n, 0);
  d.upper = {4, 4, 1, 1};
  d.var_types = "CCBB";
  for (int e = 0; e < extra; ++e) d.upper.push_back(extra_upper[e]), d.var_types += 'C';
  std::vector<double> l0(n, 0), l1(n, 0);
  l0[0] = 1, l0[2] = -4, l1[1] = 1, l1[3] = -4;
  d.a = {balance, l0, l1};
  d.types = {type, 'L', 'L'};
  d.rhs = {rhs, 0, 0};
  return d;
}

int cover(AggregationFixture *f, PathRow *r, int vals_size = 40) {
  std::vector<double> vals(std::max(vals_size, 1));
  return divbandb_flow_cover_row_cut(&f->mip.ctx, &f->ws, f->x.data(), &r->row, r->pos.data(),
                                     kTols, vals.data(), vals_size, 0);
}

bool marks_clear(const AggregationFixture &f) {
  return std::all_of(f.ws.col_list, f.ws.col_list + f.mip.cols(), [](int v) { return v == 0; });
}

void expect_valid(const AggregationFixture &f, const PathRow &r) {
  const OracleVerdict v = oracle_check_cut(f.lp, r.cut(), f.lp.lower, f.lp.upper);
  EXPECT_TRUE(v.error.empty()) << v.error;
  EXPECT_TRUE(v.valid) << "excess " << v.excess;
}

TEST(FlowCoverRowCut, CoverOfTheTwoFlows) {
  // x0 + x1 >= 3 at x = (1.5, 1.5), y = (0.375, 0.375): both literals, 3 y2 + 3 y3 >= 3; read
  // as -x0 - x1 <= -3 the same cut comes out negated. Without room for representatives each
  // flow chooses its literal at once.
  for (int vals_size : {40, 4}) {
    for (int direction : {-1, 1}) {
      AggregationFixture f;
      f.load(two_flows({1, 1, 0, 0}, 'G', 3), {{0, 2}, {1, 3}});
      f.at({1.5, 1.5, 0.375, 0.375});
      const double s = -direction;
      PathRow r(4, {0, 1}, {s, s}, 3 * s, direction);
      ASSERT_EQ(cover(&f, &r, vals_size), 1) << direction;
      EXPECT_DOUBLE_EQ(r.coef_of(0), 0);
      EXPECT_DOUBLE_EQ(r.coef_of(1), 0);
      EXPECT_DOUBLE_EQ(r.coef_of(2), 3 * s);
      EXPECT_DOUBLE_EQ(r.coef_of(3), 3 * s);
      EXPECT_DOUBLE_EQ(r.row.rhs, 3 * s);
      EXPECT_EQ(r.pos[0], ~0);
      EXPECT_TRUE(r.positions_consistent(4));
      EXPECT_TRUE(marks_clear(f));
      EXPECT_GT(oracle_violation(r.cut(), f.x), 0.5);
      expect_valid(f, r);
    }
  }
}

TEST(FlowCoverRowCut, ComplementedLiteral) {
  // x1 <= 4 (1 - y3): the literal 1 - y3 enters as -3 y3 with 3 less on the right-hand side.
  AggregationFixture f;
  DenseLp d = two_flows({1, 1, 0, 0}, 'G', 3);
  d.a[2] = {0, 1, 0, 4};
  d.rhs[2] = 4;
  f.load(d, {{0, 2}, {1, 4 + 3}});
  f.at({1.5, 1.5, 0.375, 0.625});
  PathRow r(4, {0, 1}, {1, 1}, 3, -1);
  ASSERT_EQ(cover(&f, &r), 1);
  EXPECT_DOUBLE_EQ(r.coef_of(2), 3);
  EXPECT_DOUBLE_EQ(r.coef_of(3), -3);
  EXPECT_DOUBLE_EQ(r.row.rhs, 0);
  expect_valid(f, r);
}

TEST(FlowCoverRowCut, RowStaysAsItCame) {
  const struct {
    const char *name;
    double rhs;
    std::vector<double> x;
    std::vector<std::pair<int, int>> links;
    int extra;
  } cases[] = {
      {"lambda 5 is not below the largest ratio 4",
       5,
       {2.5, 2.5, 0.625, 0.625},
       {{0, 2}, {1, 3}},
       8},
      {"no variable upper bound: no flow", 3, {1.5, 1.5, 0.375, 0.375}, {}, 8},
      {"literals at 1 - t3 are no flows", 3, {1.5, 1.5, 0.9995, 0.9995}, {{0, 2}, {1, 3}}, 8},
      {"no room for the binaries", 3, {1.5, 1.5, 0.375, 0.375}, {{0, 2}, {1, 3}}, 1},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(two_flows({1, 1, 0, 0}, 'G', c.rhs), c.links);
    f.at(c.x);
    PathRow r(4, {0, 1}, {1, 1}, c.rhs, -1, c.extra);
    const PathRow before = r;
    EXPECT_EQ(cover(&f, &r), 0) << c.name;
    EXPECT_EQ(r.coefs, before.coefs) << c.name;
    EXPECT_EQ(r.cols, before.cols) << c.name;
    EXPECT_EQ(r.pos, before.pos) << c.name;
    EXPECT_EQ(r.row.rhs, c.rhs) << c.name;
    EXPECT_TRUE(marks_clear(f)) << c.name;
  }
}

// The complementing stage takes a kept column whose value lies in the upper half of its range:
// x0 + x1 + w >= 5 with w in [0, 2] at 2 leaves lambda 3 for the flows and the cut
// 3 y2 + 3 y3 >= 3; with w at 0.5 (lower half) nothing is complemented, lambda stays 5, beyond
// the flows' ratio 4, and no cut arises.
TEST(FlowCoverRowCut, KeptColumnInTheUpperHalfIsComplemented) {
  for (double w : {2.0, 0.5}) {
    AggregationFixture f;
    f.load(two_flows({1, 1, 0, 0, 1}, 'G', 5, 1, {2}), {{0, 2}, {1, 3}});
    f.at({1.5, 1.5, 0.375, 0.375, w});
    PathRow r(5, {0, 1, 4}, {1, 1, 1}, 5, -1);
    if (w < 1) {
      EXPECT_EQ(cover(&f, &r), 0);
      continue;
    }
    ASSERT_EQ(cover(&f, &r), 1);
    EXPECT_DOUBLE_EQ(r.coef_of(4), 0);
    EXPECT_DOUBLE_EQ(r.coef_of(2), 3);
    EXPECT_DOUBLE_EQ(r.coef_of(3), 3);
    EXPECT_DOUBLE_EQ(r.row.rhs, 3);
    expect_valid(f, r);
  }
}

// Every kept column would take the whole right-hand side: the outflow o is complemented first
// (x0 + x1 + w - o >= 4, w in [0, 4] at 4, o in [0, 2] at 2), then w, and the cut keeps the
// outflow: 2 y2 + 2 y3 - o >= 0.
TEST(FlowCoverRowCut, OutflowComplementedBeforeTheKeptColumn) {
  AggregationFixture f;
  f.load(two_flows({1, 1, 0, 0, 1, -1}, 'G', 4, 2, {4, 2}), {{0, 2}, {1, 3}});
  f.at({1.5, 1.5, 0.375, 0.375, 4, 2});
  PathRow r(6, {0, 1, 4, 5}, {1, 1, 1, -1}, 4, -1);
  ASSERT_EQ(cover(&f, &r), 1);
  EXPECT_DOUBLE_EQ(r.coef_of(4), 0);
  EXPECT_DOUBLE_EQ(r.coef_of(5), -1);
  EXPECT_DOUBLE_EQ(r.coef_of(2), 2);
  EXPECT_DOUBLE_EQ(r.coef_of(3), 2);
  EXPECT_DOUBLE_EQ(r.row.rhs, 0);
  EXPECT_GT(oracle_violation(r.cut(), f.x), 0.4);
  expect_valid(f, r);
}

// The slack of a free row takes any sign, which no bound of the flow set can hold: no cut.
TEST(FlowCoverRowCut, SlackOfAFreeRowGivesNoCut) {
  AggregationFixture f;
  f.load(two_flows({1, 1, 0, 0}, 'G', 3), {{0, 2}, {1, 3}});
  f.at({1.5, 1.5, 0.375, 0.375});
  f.mip.ctx.lpdata.row_sense[1] = kSenseFree;
  PathRow r(4, {0, 1, 4 + 1}, {1, 1, -1}, 3, -1);
  EXPECT_EQ(cover(&f, &r), 0);
  EXPECT_TRUE(marks_clear(f));
}

// Random single-node flow rows: flows x_j switched by binaries (some through complements, some
// with a lower bound other than 0), kept columns without links, outflows over continuous and
// integer columns, the balance read in either direction at random points.
TEST(FlowCoverRowCut, FuzzEveryRewrittenRowHolds) {
  std::mt19937 rng(134);
  int rewritten = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const int flows = 2 + static_cast<int>(rng() % 3), kept = static_cast<int>(rng() % 2),
              outs = static_cast<int>(rng() % 3);
    const int n = 2 * flows + kept + outs;
    DenseLp d;
    d.costs.assign(n, 0);
    d.lower.assign(n, 0);
    d.upper.assign(n, 1);
    d.var_types.assign(n, 'B');
    std::vector<std::pair<int, int>> links;
    std::vector<double> balance(n, 0);
    for (int i = 0; i < flows; ++i) {
      const int j = i, y = flows + i;
      const double u = 2 + static_cast<int>(rng() % 6);
      d.var_types[j] = 'C';
      d.upper[j] = u;
      if (rng() % 6 == 0) d.lower[j] = -1;
      balance[j] = 1 + static_cast<int>(rng() % 2);
      std::vector<double> link(n, 0);
      link[j] = 1;
      const bool comp = rng() % 3 == 0;
      link[y] = comp ? u : -u;
      d.a.push_back(link);
      d.types.push_back('L');
      d.rhs.push_back(comp ? u : 0);
      links.push_back({j, comp ? n + y : y});
    }
    for (int e = 0; e < kept + outs; ++e) {
      const int j = 2 * flows + e;
      d.var_types[j] = rng() % 2 ? 'I' : 'C';
      d.lower[j] = static_cast<int>(rng() % 2);
      d.upper[j] = d.lower[j] + 1 + static_cast<int>(rng() % 3);
      balance[j] = e < kept ? 1.0 : -(1.0 + static_cast<int>(rng() % 2));
    }
    d.a.insert(d.a.begin(), balance);
    d.types.insert(d.types.begin(), 'G');
    d.rhs.insert(d.rhs.begin(), 1 + static_cast<int>(rng() % 8));
    AggregationFixture f;
    f.load(d);
    for (const auto &[j, code] : links) f.ws.vub_link[j] = code + 1;
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j)
      x[j] = d.lower[j] + (d.upper[j] - d.lower[j]) * (rng() % 1001) / 1000.0;
    for (int i = 0; i < flows; ++i) {
      // Literals strictly inside (0, 1), flows within their links.
      const int y = flows + i;
      x[y] = 0.05 + 0.9 * (rng() % 1001) / 1000.0;
      const double lit = links[i].second >= n ? 1 - x[y] : x[y];
      x[i] = std::min(x[i], d.upper[i] * lit);
    }
    f.at(x);
    const int direction = rng() % 2 ? 1 : -1;
    std::vector<int> cols;
    std::vector<double> coefs;
    for (int j = 0; j < n; ++j)
      if (balance[j] != 0) cols.push_back(j), coefs.push_back(-direction * balance[j]);
    PathRow r(n, cols, coefs, -direction * d.rhs[0], direction, n);
    if (cover(&f, &r, rng() % 4 == 0 ? 4 : 40) != 1) continue;
    ++rewritten;
    const OracleVerdict v = oracle_check_cut(f.lp, r.cut(), f.lp.lower, f.lp.upper);
    ASSERT_TRUE(v.error.empty()) << v.error;
    EXPECT_TRUE(v.valid) << "trial " << trial << " excess " << v.excess;
    EXPECT_TRUE(r.positions_consistent(n)) << trial;
    EXPECT_TRUE(marks_clear(f)) << trial;
  }
  EXPECT_GT(rewritten, 30);
}

}  // namespace
