// The binary-linked flow cut of an aggregated row: literals chosen by one flow or by the sum of
// their flows, terms dropped, a complemented literal, the row left as it came when no cut
// arises, and a fuzz in which every rewritten row holds at every feasible point of its model
// (the enumeration oracle).
#include "mip/cuts/binary_flow_cut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "tests/mip/aggregation_fixture.h"
#include "tests/mip/path_row_fixture.h"

namespace {

// Columns x0, x1 continuous in [0, 12], y2, y3 binary; x0 <= 12 y2, x1 <= 12 y3 and the
// balance x0 + x1 <= 10.
DenseLp two_flows() {
  DenseLp d;
  d.costs.assign(4, 0);
  d.lower = {0, 0, 0, 0};
  d.upper = {12, 12, 1, 1};
  d.var_types = "CCBB";
  d.a = {{1, 1, 0, 0}, {1, 0, -12, 0}, {0, 1, 0, -12}};
  d.types = "LLL";
  d.rhs = {10, 0, 0};
  return d;
}

int rewrite(AggregationFixture *f, PathRow *r, double min_score, int vals_size = 10) {
  std::vector<double> vals(std::max(vals_size, 1));
  return divbandb_binary_flow_cut(&f->mip.ctx, &f->ws, f->x.data(), &r->row, r->pos.data(), 1e-4,
                                  min_score, vals.data(), vals_size);
}

bool marks_clear(const AggregationFixture &f) {
  return std::all_of(f.ws.col_list, f.ws.col_list + f.mip.cols(), [](int v) { return v == 0; });
}

TEST(BinaryFlowCut, EachFlowAboveItsShareChoosesItsLiteral) {
  for (int direction : {1, -1}) {
    AggregationFixture f;
    f.load(two_flows(), {{0, 2}, {1, 3}});
    f.at({5, 5, 0.45, 0.45});
    PathRow r(4, {0, 1}, {1.0 * direction, 1.0 * direction}, 10.0 * direction, direction);
    ASSERT_EQ(rewrite(&f, &r, 0.5), 1);
    EXPECT_EQ(r.row.nnz, 4);
    EXPECT_DOUBLE_EQ(r.coef_of(0), direction);
    EXPECT_DOUBLE_EQ(r.coef_of(1), direction);
    EXPECT_DOUBLE_EQ(r.coef_of(2), -10.0 * direction);
    EXPECT_DOUBLE_EQ(r.coef_of(3), -10.0 * direction);
    EXPECT_DOUBLE_EQ(r.row.rhs, 0);
    EXPECT_NEAR(oracle_violation(r.cut(), f.x), 1, 1e-12);
    EXPECT_TRUE(r.positions_consistent(4));
    EXPECT_TRUE(marks_clear(f));
    EXPECT_TRUE(oracle_check_cut(f.lp, r.cut(), f.lp.lower, f.lp.upper).valid);
  }
}

TEST(BinaryFlowCut, FlowsOfOneLiteralChooseItTogether) {
  AggregationFixture f;
  DenseLp d = two_flows();
  d.a = {{1, 1, 0, 0}, {1, 0, -12, 0}, {0, 1, -12, 0}};  // both flows on y2
  f.load(d, {{0, 2}, {1, 2}});
  f.at({3, 4, 0.5, 0});
  PathRow r(4, {0, 1}, {1, 1}, 10, 1);
  ASSERT_EQ(rewrite(&f, &r, 0.5), 1);
  EXPECT_DOUBLE_EQ(r.coef_of(0), 1);
  EXPECT_DOUBLE_EQ(r.coef_of(1), 1);
  EXPECT_DOUBLE_EQ(r.coef_of(2), -10);
  EXPECT_EQ(r.row.nnz, 3);
  EXPECT_TRUE(marks_clear(f));
  EXPECT_TRUE(oracle_check_cut(f.lp, r.cut(), f.lp.lower, f.lp.upper).valid);
  // Without room for one group the flows stay unassigned: no cut.
  PathRow none(4, {0, 1}, {1, 1}, 10, 1);
  EXPECT_EQ(rewrite(&f, &none, 0.5, 0), 0);
  EXPECT_TRUE(marks_clear(f));
}

TEST(BinaryFlowCut, TermsThatAreNoFlowAreDropped) {
  // A literal value above 0.9999 makes x1 another positive term; x0 alone is chosen.
  AggregationFixture f;
  f.load(two_flows(), {{0, 2}, {1, 3}});
  f.at({9, 0.5, 0.5, 0.99995});
  PathRow r(4, {0, 1}, {1, 1}, 10, 1);
  ASSERT_EQ(rewrite(&f, &r, 0.5), 1);
  EXPECT_DOUBLE_EQ(r.coef_of(1), 0);
  EXPECT_EQ(r.pos[1], ~1);
  EXPECT_DOUBLE_EQ(r.coef_of(2), -10);
  EXPECT_DOUBLE_EQ(r.coef_of(3), 0);
  EXPECT_TRUE(oracle_check_cut(f.lp, r.cut(), f.lp.lower, f.lp.upper).valid);
}

TEST(BinaryFlowCut, ComplementedLiteral) {
  // x1 <= 12 (1 - y3): the cut carries +10 y3 and 10 more on the right-hand side.
  AggregationFixture f;
  DenseLp d = two_flows();
  d.a[2] = {0, 1, 0, 12};
  d.rhs[2] = 12;
  f.load(d, {{0, 2}, {1, 4 + 3}});
  f.at({5, 5, 0.45, 0.55});
  PathRow r(4, {0, 1}, {1, 1}, 10, 1);
  ASSERT_EQ(rewrite(&f, &r, 0.5), 1);
  EXPECT_DOUBLE_EQ(r.coef_of(2), -10);
  EXPECT_DOUBLE_EQ(r.coef_of(3), 10);
  EXPECT_DOUBLE_EQ(r.row.rhs, 10);
  EXPECT_TRUE(oracle_check_cut(f.lp, r.cut(), f.lp.lower, f.lp.upper).valid);
}

TEST(BinaryFlowCut, RowStaysAsItCame) {
  const struct {
    const char *name;
    std::vector<double> x;
    double rhs, min_score;
    int extra;
  } cases[] = {
      {"d is 0", {0, 0, 0.2, 0.2}, 0, 0.5, 8},
      {"violation short of min_score / 10", {5, 5, 0.45, 0.45}, 10, 10.1, 8},
      {"no flow above its literal's share", {2, 2, 0.45, 0.45}, 10, 0.5, 8},
      {"no room for the binaries", {5, 5, 0.45, 0.45}, 10, 0.5, 1},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(two_flows(), {{0, 2}, {1, 3}});
    f.at(c.x);
    PathRow r(4, {0, 1}, {1, 1}, c.rhs, 1, c.extra);
    const PathRow before = r;
    EXPECT_EQ(rewrite(&f, &r, c.min_score), 0) << c.name;
    EXPECT_EQ(r.coefs, before.coefs) << c.name;
    EXPECT_EQ(r.pos, before.pos) << c.name;
    EXPECT_EQ(r.row.nnz, 2) << c.name;
    EXPECT_EQ(r.row.rhs, c.rhs) << c.name;
    EXPECT_TRUE(marks_clear(f)) << c.name;
  }
}

// The slack of a free row takes any sign, which no bound of the cut can hold: no cut.
TEST(BinaryFlowCut, SlackOfAFreeRowGivesNoCut) {
  AggregationFixture f;
  f.load(two_flows(), {{0, 2}, {1, 3}});
  f.at({5, 5, 0.45, 0.45});
  f.mip.ctx.lpdata.row_sense[1] = kSenseFree;
  PathRow r(4, {0, 1, 4 + 1}, {1, 1, -1}, 10, 1);
  EXPECT_EQ(rewrite(&f, &r, 0.5), 0);
  EXPECT_TRUE(marks_clear(f));
}

// Random single-node flow models: flows x_j in [l_j, u_j] switched by binaries (some through
// complements, some flows with a positive lower bound), negative outflows over continuous and
// integer columns, the balance with a random right-hand side, at random points.
TEST(BinaryFlowCut, FuzzEveryRewrittenRowHolds) {
  std::mt19937 rng(131);
  int rewritten = 0;
  for (int trial = 0; trial < 300; ++trial) {
    const int flows = 2 + static_cast<int>(rng() % 3), outs = static_cast<int>(rng() % 3);
    const int n = 2 * flows + outs;
    DenseLp d;
    d.costs.assign(n, 0);
    d.lower.assign(n, 0);
    d.upper.assign(n, 1);
    d.var_types.assign(n, 'B');
    std::vector<std::pair<int, int>> links;
    std::vector<double> balance(n, 0);
    for (int i = 0; i < flows; ++i) {
      const int j = i, y = flows + i;
      const double u = 2 + static_cast<int>(rng() % 8);
      d.var_types[j] = 'C';
      d.upper[j] = u;
      if (rng() % 5 == 0) d.lower[j] = 1;
      balance[j] = 1 + static_cast<int>(rng() % 3);
      std::vector<double> link(n, 0);
      link[j] = 1;
      const bool comp = rng() % 3 == 0;
      link[y] = comp ? u : -u;
      d.a.push_back(link);
      d.types.push_back('L');
      d.rhs.push_back(comp ? u : 0);
      links.push_back({j, comp ? n + y : y});
    }
    for (int o = 0; o < outs; ++o) {
      const int j = 2 * flows + o;
      d.var_types[j] = rng() % 2 ? 'I' : 'C';
      d.lower[j] = static_cast<int>(rng() % 2);
      d.upper[j] = d.lower[j] + 1 + static_cast<int>(rng() % 3);
      balance[j] = -(1.0 + static_cast<int>(rng() % 2));
    }
    d.a.insert(d.a.begin(), balance);
    d.types.insert(d.types.begin(), 'L');
    d.rhs.insert(d.rhs.begin(), 2 + static_cast<int>(rng() % 8));
    AggregationFixture f;
    f.load(d);
    for (const auto &[j, code] : links) f.ws.vub_link[j] = code + 1;
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j)
      x[j] = d.lower[j] + (d.upper[j] - d.lower[j]) * (rng() % 1001) / 1000.0;
    f.at(x);
    const int direction = rng() % 2 ? 1 : -1;
    std::vector<int> cols;
    std::vector<double> coefs;
    for (int j = 0; j < n; ++j)
      if (balance[j] != 0) cols.push_back(j), coefs.push_back(direction * balance[j]);
    PathRow r(n, cols, coefs, direction * d.rhs[0], direction, n);
    if (rewrite(&f, &r, 0.01) != 1) continue;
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
