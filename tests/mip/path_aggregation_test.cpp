// The path aggregation worker: the starting rows it refuses (no step budget, a violated row of a
// linear model, a switched flow whose bound cut was made, a row that lists nothing), a path cut
// on a small network design model that only the walk through the middle node finds, and a fuzz
// on random fixed-charge networks in which every cut stored holds at every feasible point (the
// enumeration oracle).
#include "mip/cuts/path_aggregation.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/cuts/row_aggregation.h"
#include "tests/mip/aggregation_fixture.h"

namespace {

// The worker's scratch beside an aggregation fixture.
struct PathWalk {
  AggregationFixture &f;
  std::vector<int> ints, rows = std::vector<int>(kAggregationMaxRows, 0), cols;
  std::vector<double> vals = std::vector<double>(64, 0), work;
  int n_rows = 0;
  PathAggregationCall call;

  explicit PathWalk(AggregationFixture &fx) : f(fx) {
    const int n = f.mip.cols();
    ints.assign(2 * n + 1, kAggregationAbsent);
    call.trials = f.call;
    call.slacks = f.mip.model->lp_solution->slacks;
    call.vals = vals.data();
    call.vals_size = static_cast<int>(vals.size());
    call.ints = ints.data();
    call.ints_size = static_cast<int>(ints.size());
    call.rows = rows.data();
    call.n_rows = &n_rows;
    f.mip.ctx.relax.snapshot.dual.assign(f.mip.rows(), 1.0);
  }
  // Starts from model row r read in direction d (its entries as stored); with_slack: the row in
  // its <= form with its raw slack n + r appended, an equation read in direction d.
  int run(int r, int d, bool with_slack = false, int room = 60) {
    cols.assign(room, 0);
    work.assign(room, 0);
    std::vector<double> coefs;
    const int n = f.mip.cols();
    const double flip = with_slack && f.lp.types[r] == 'G' ? -1 : 1;
    int e = 0;
    for (int j = 0; j < n; ++j)
      if (f.lp.a[r][j] != 0) cols[e++] = j, coefs.push_back(flip * f.lp.a[r][j]);
    if (with_slack) cols[e++] = n + r, coefs.push_back(flip);
    const int rc = divbandb_aggregate_path(call, e, d, r, cols.data(), coefs.data(),
                                           flip * f.lp.rhs[r], work.data(), room);
    for (int j = 0; j < n; ++j) EXPECT_EQ(ints[n + 1 + j], kAggregationAbsent) << j;
    for (int t = 0; t < f.mip.rows(); ++t) EXPECT_EQ(f.ws.row_used[t], 0);
    return rc;
  }
};

// Arcs s-m (x0, y3), m-t (x1, no switch, up to 10) and s-t (x2, y4); x0 <= 4 y3, x2 <= 4 y4; the
// middle node x0 - x1 = 0 and the sink x1 + x2 >= 3.
DenseLp network() {
  DenseLp d;
  d.costs.assign(5, 0);
  d.lower.assign(5, 0);
  d.upper = {4, 10, 4, 1, 1};
  d.var_types = "CCCBB";
  d.a = {{0, 1, 1, 0, 0}, {1, -1, 0, 0, 0}, {1, 0, 0, -4, 0}, {0, 0, 1, 0, -4}};
  d.types = "GELL";
  d.rhs = {3, 0, 0, 0};
  return d;
}

TEST(PathAggregation, PathCutThroughTheMiddleNode) {
  AggregationFixture f;
  f.load(network(), {{0, 3}, {2, 4}});
  f.at({1.5, 1.5, 1.5, 0.375, 0.375});
  PathWalk walk(f);
  walk.call.may_substitute = 1;
  ASSERT_EQ(walk.run(0, -1), kPathCutStored);
  EXPECT_EQ(f.stats.pflow_cuts, 1u);
  EXPECT_EQ(walk.n_rows, 2);
  EXPECT_EQ(walk.rows[1], 1);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  // The cut reads on the two switches only: 3 y3 + 3 y4 >= 3.
  for (size_t q = 0; q < cuts[0].cols.size(); ++q)
    if (cuts[0].coefs[q] != 0) {
      EXPECT_GE(cuts[0].cols[q], 3);
    }
  EXPECT_GT(oracle_violation(cuts[0], f.x), 0.2);
  EXPECT_EQ(f.pool_verdict(), "");
}

TEST(PathAggregation, StartsThatGiveNothing) {
  const struct {
    const char *name;
    int agg_limit;
    std::vector<double> x;
    bool bound_cut_mark;
    int may_substitute;
    int want_rows;
  } cases[] = {
      {"agg_limit 0", 0, {1.5, 1.5, 1.5, 0.375, 0.375}, false, 1, 0},
      {"a violated starting row of a linear model", -1, {1, 1, 1, 0.375, 0.375}, false, 1, 0},
      {"a flow whose bound cut was made", -1, {1.5, 1.5, 1.5, 0.375, 0.375}, true, 1, 1},
      {"every column at its bound on its side", -1, {0, 10, 4, 0, 0}, false, 1, 1},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    DenseLp d = network();
    if (c.x[1] == 10)
      f.load(d);
    else
      f.load(d, {{0, 3}, {2, 4}});
    f.at(c.x);
    PathWalk walk(f);
    walk.call.agg_limit = c.agg_limit;
    walk.call.may_substitute = c.may_substitute;
    int start = 0, dir = -1;
    if (c.bound_cut_mark) {
      // x0 + x2 <= 3 read as <=, binary flows: x0 carries the used mark.
      f.mip.ctx.lpdata.col_flags[0] |= 0x1000;
      walk.call.binary_flows = 1;
      start = 2;
      dir = 1;
    }
    EXPECT_EQ(walk.run(start, dir), kPathNothing) << c.name;
    EXPECT_EQ(walk.n_rows, c.want_rows) << c.name;
    EXPECT_EQ(f.pool_cuts(), 0) << c.name;
  }
}

// A >= row stands in the walk with its raw slack (rhs less activity, never positive), stored
// with the opposite sign. A walk whose relaxation takes the columns away keeps the slack term
// alone, which is the row itself once the slack is substituted; scored with the slack's value
// as a <= row's slack would be, that term read as a violation by the row's own room, and the
// walk stored the model row as a cut, one per such row and round. Here x - 2 y >= 0 (y a general
// integer, x with a variable lower bound x >= z) has room 3 at the point: no cut the point
// satisfies.
TEST(PathAggregation, GreaterRowWithRoomGivesNoCutOfItself) {
  DenseLp d;
  d.costs.assign(3, 0);
  d.lower.assign(3, 0);
  d.upper = {10, 3, 1};
  d.var_types = "CIB";
  d.a = {{1, -2, 0}, {1, 0, -1}, {1, 0, -10}};
  d.types = "GGL";
  d.rhs = {0, 0, 0};
  AggregationFixture f;
  f.load(d, {{0, 2}});
  f.ws.vlb_link[0] = 2 + 1;
  f.at({5, 1, 0.5});
  PathWalk walk(f);
  walk.call.may_substitute = 1;
  walk.run(0, -1, true);
  for (const OracleCut &cut : oracle_pool_cuts(f.mip.model))
    EXPECT_GT(oracle_violation(cut, f.x), 0);
  EXPECT_EQ(f.pool_verdict(), "");
}

// The worker rates a partner that brings a flow x0 <= 4 y3 (at x0 = 1.5, y3 = 0.5) into a <=
// row with a positive coefficient: with the flow reading it is an integer column, a fractional
// flow with the room 4 * 0.5 - 1.5 left by its literal; without it a continuous column.
TEST(PathAggregation, RatingReadsAFlowByItsLiteral) {
  for (int flow : {0, 1}) {
    AggregationFixture f;
    f.load(network(), {{0, 3}, {2, 4}});
    f.at({1.5, 1.5, 1.5, 0.5, 0.375});
    const std::vector<int> cols = {1, 2};
    const std::vector<double> coefs = {1, 1};
    std::vector<int> posmap(5, kAggregationAbsent);
    posmap[1] = 0, posmap[2] = 1;
    AggregatedRow row;
    row.nnz = 2;
    row.cols = const_cast<int *>(cols.data());
    row.coefs = const_cast<double *>(coefs.data());
    AggregationState st;
    st.row = &row;
    st.posmap = posmap.data();
    const std::vector<int> list = {~1};
    st.list = list.data();
    st.to = 1;
    st.mode = 1;
    st.link_flag = flow;
    st.flow_flag = flow;
    st.link_eps = 1e-5;
    st.x = f.x.data();
    // Eliminating x1 with the middle node x0 - x1 = 0 (multiplier -1) brings x0 in with +1.
    const std::vector<int> pcols = {0, 1};
    const std::vector<double> pcoefs = {1, -1};
    AggregationRating r;
    ASSERT_EQ(divbandb_rate_aggregation_row(&f.mip.ctx, &f.ws, st, -1, 2, pcols.data(),
                                            pcoefs.data(), 1, 1, &r),
              1);
    EXPECT_EQ(r.ints, flow);
    EXPECT_EQ(r.flows, flow);
    EXPECT_EQ(r.frac, flow);
    EXPECT_DOUBLE_EQ(r.flow_gap, flow ? 4 * 0.5 - 1.5 : 0);
    EXPECT_EQ(r.n, 1 - flow);
  }
}

// Random fixed-charge networks on four nodes: arcs with flows switched by binaries (some without
// a switch), node balances that hold at a random point with tight or slack rows, walks from
// every balance row in both directions and all three modes.
TEST(PathAggregation, FuzzEveryStoredCutHolds) {
  std::mt19937 rng(131);
  int stored = 0, walked = 0;
  for (int trial = 0; trial < 400; ++trial) {
    const RandomSwitchedNetwork net(rng);
    const DenseLp &d = net.lp;
    const int first_balance = net.first_balance;
    AggregationFixture f;
    f.load(d, net.links);
    f.at(net.x);
    PathWalk walk(f);
    walk.call.may_substitute = static_cast<int>(rng() % 2);
    walk.call.binary_flows = static_cast<int>(rng() % 2);
    const int r = first_balance + static_cast<int>(rng() % 4);
    // A row is read in its own sense, an equation (or a row with its slack) either way.
    const char type = d.types[r];
    const bool with_slack = type != 'E' && rng() % 2;
    const int dir = with_slack || type == 'E' ? (rng() % 2 ? -1 : 1) : type == 'L' ? 1 : -1;
    walk.call.agg_limit = static_cast<int>(rng() % 3) - 1;
    const int rc = walk.run(r, dir, with_slack);
    walked += walk.n_rows > 1;
    ASSERT_EQ(f.pool_verdict(), "") << "trial " << trial;
    stored += rc == kPathCutStored || rc == kFinalCutStored;
  }
  EXPECT_GT(stored, 20);
  EXPECT_GT(walked, 40);
}

}  // namespace
