// The flow path separator: the passes that start nothing (a single flow-path row, an equation
// whose linked flows all leave it and no other column), the order of the starts (equal counts by
// ascending literal sums), the choice of the next column and the rating of a partner row, a path
// cut through a middle node of a small network design model, and a fuzz on random fixed-charge
// networks in which every stored cut holds at every feasible point (the enumeration oracle) and
// every mark is back on return.
#include "mip/cuts/flow_path_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/cuts/row_aggregation.h"
#include "mip/cuts/variable_bounds.h"
#include "tests/mip/aggregation_fixture.h"

namespace {

constexpr int kRoom = 80;

// The pass's scratch beside an aggregation fixture; `rows` are the flow-path rows.
struct FlowPathPass {
  AggregationFixture &f;
  std::vector<int> ints, path = std::vector<int>(64, 0), cols = std::vector<int>(kRoom, -1);
  std::vector<double> coefs = std::vector<double>(kRoom, 0), vals = std::vector<double>(64, 0);
  int err = 0;
  FlowPathCall call;

  FlowPathPass(AggregationFixture &fx, const std::vector<int> &rows) : f(fx) {
    const int n = f.mip.cols(), m = f.mip.rows();
    ints.assign(2 * n + 1, kAggregationAbsent);
    call.trials = f.call;
    call.slacks = f.mip.model->lp_solution->slacks;
    call.vals = vals.data();
    call.vals_size = static_cast<int>(vals.size());
    call.ints = ints.data();
    call.ints_size = static_cast<int>(ints.size());
    call.rows = path.data();
    call.row_room = static_cast<int>(path.size());
    call.cols = cols.data();
    call.coefs = coefs.data();
    call.capacity = kRoom;
    call.err = &err;
    f.mip.ctx.lpdata.row_class.assign(m + 1, 0);
    f.ws.flow_path_rows = rows;
    for (int r : rows) f.ws.row_marks[r] |= kRowMarkFlowPath;
    cutgen_column_scores(&f.mip.ctx, &f.ws, f.x.data());
  }
  void set_class(int r, int cls) { f.mip.ctx.lpdata.row_class[r] = static_cast<char>(cls); }
  int run() { return divbandb_flow_path_cuts(call); }
  bool marks_restored() const {
    const int n = f.mip.cols();
    for (int j = 0; j < n; ++j)
      if (ints[n + 1 + j] != kAggregationAbsent) return false;
    return true;
  }
};

void load_network(AggregationFixture *f, std::vector<double> x = kFlowPathPoint) {
  f->load(flow_path_network(), {{0, 4}, {3, 5}});
  f->at(std::move(x));
}

TEST(FlowPathCuts, PassesThatStartNothing) {
  AggregationFixture f;
  load_network(&f);
  // A sentinel in the record: a search would empty it first.
  f.hold({0}, {1.0}, 1, 7.0, 0.5, "SENT");
  {
    FlowPathPass p(f, {2});
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(f.cand.sense, 1);
  }
  {
    // The source row has no linked flow, the switch rows are no equations.
    FlowPathPass p(f, {0, 1, 4});
    EXPECT_EQ(p.run(), 0);
    EXPECT_EQ(f.cand.sense, 1);
  }
  EXPECT_EQ(f.pool_cuts(), 0);
}

TEST(FlowPathCuts, EquationWithOnlyLeavingLinkedFlowsIsNoStart) {
  // x0 - x1 = 0 with x0 <= 4 y: the linked flow leaves and nothing enters.
  DenseLp d;
  d.costs.assign(3, 0);
  d.lower.assign(3, 0);
  d.upper = {4, 4, 1};
  d.var_types = "CCB";
  d.a = {{1, 0, -4}, {-1, 0, 0}, {1, 0, 0}};
  d.types = "LEL";
  d.rhs = {0, 0, 4};
  AggregationFixture f;
  f.load(d, {{0, 2}});
  f.at({1, 1, 0.25});
  f.hold({0}, {1.0}, 1, 7.0, 0.5, "SENT");
  FlowPathPass p(f, {1, 2});
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(f.cand.sense, 1);
}

// The sink alone gives x2 + y5 >= 1 at most; through the middle node x2 goes and the cut
// 3 y4 + x1 + 3 y5 >= 3 (violated by 0.75) is stored; both rows are used for the round.
TEST(FlowPathCuts, PathCutThroughTheMiddleNode) {
  AggregationFixture f;
  load_network(&f);
  FlowPathPass p(f, {2, 3, 4});
  EXPECT_EQ(p.run(), 1);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  EXPECT_NEAR(oracle_violation(cuts[0], f.x), 0.75, 1e-9);
  const double sign = cuts[0].sense == 'G' ? 1 : -1;
  std::vector<double> dense(f.mip.cols(), 0);
  for (size_t q = 0; q < cuts[0].cols.size(); ++q) dense[cuts[0].cols[q]] = sign * cuts[0].coefs[q];
  EXPECT_EQ(dense, (std::vector<double>{0, 1, 0, 0, 3, 3, 0, 0}));
  EXPECT_EQ(sign * cuts[0].rhs, 3);
  EXPECT_EQ(f.stats.pflow_cuts, 1u);
  EXPECT_EQ(f.ws.row_used[2], 1);
  EXPECT_EQ(f.ws.row_used[3], 1);
  EXPECT_EQ(f.ws.row_used[4], 0);
  EXPECT_EQ(f.pool_verdict(), "");
  EXPECT_TRUE(p.marks_restored());
}

// Without aggregations (setting 0) the search ends on the sink's own row.
TEST(FlowPathCuts, AggregationSettingZeroKeepsTheStartRowAlone) {
  AggregationFixture f;
  load_network(&f);
  FlowPathPass p(f, {2, 3, 4});
  p.call.agg_setting = 0;
  p.run();
  for (const OracleCut &c : oracle_pool_cuts(f.mip.model))
    for (int j : c.cols) EXPECT_NE(j, 1) << "the middle node took part";
  EXPECT_EQ(f.ws.row_used[3], 0);
  EXPECT_EQ(f.pool_verdict(), "");
}

// The middle node as x0 + x1 - x2 <= 0, flagged tight: x2 may exceed what enters the node, so
// taking x2 out with that row as an equation would give 3 y4 + x1 + 3 y5 >= 3, which cuts off
// x2 = 3 with every switch off. The row keeps its direction, which cannot take x2 out.
TEST(FlowPathCuts, TightInequalityIsNoEquation) {
  AggregationFixture f;
  DenseLp d = flow_path_network();
  d.types[3] = 'L';
  f.load(d, {{0, 4}, {3, 5}});
  f.at(kFlowPathPoint);
  FlowPathPass p(f, {2, 3, 4});
  f.mip.ctx.lpdata.row_flags[3] |= kRowTight;
  p.run();
  EXPECT_EQ(f.ws.row_used[3], 0);
  EXPECT_EQ(f.pool_verdict(), "");
}

// The sink as x2 + x3 - x6 >= 3, handed as an equation with its raw slack s (x2 + x3 - x6 + s
// = 3, read as -x2 - x3 + x6 - s <= -3): the cut is stored over structural columns through the
// slack adder, and the path is the same as through the equation.
TEST(FlowPathCuts, StartRowWithItsOwnSlack) {
  AggregationFixture f;
  DenseLp d = flow_path_network();
  d.types[2] = 'G';
  f.load(d, {{0, 4}, {3, 5}});
  f.at(kFlowPathPoint);
  FlowPathPass p(f, {2, 3, 4});
  const int n = f.mip.cols();
  const std::vector<int> cols = {2, 3, 6, n + 2};
  const std::vector<double> coefs = {-1, -1, 1, -1};
  std::copy(cols.begin(), cols.end(), p.cols.begin());
  std::copy(coefs.begin(), coefs.end(), p.coefs.begin());
  EXPECT_EQ(divbandb_flow_path_aggregate(p.call, 4, 1, 2, -3), kFlowPathCutAdded);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  for (int j : cuts[0].cols) EXPECT_LT(j, n);
  EXPECT_NEAR(oracle_violation(cuts[0], f.x), 0.75, 1e-9);
  EXPECT_EQ(p.call.n_rows, 2);
  EXPECT_EQ(f.ws.row_used[2], 0);
  EXPECT_EQ(f.pool_verdict(), "");
  EXPECT_TRUE(p.marks_restored());
}

// Two copies of the network side by side, the second's sink arc at `second_y5`; room for one
// cut: the sink whose switched arc has the smaller literal value is tried first and takes it.
TEST(FlowPathCuts, EqualCountsAreTriedByAscendingLiteralSums) {
  for (const double second_y5 : {0.65, 0.75}) {
    SCOPED_TRACE(second_y5);
    const DenseLp one = flow_path_network();
    const int n = static_cast<int>(one.costs.size());
    DenseLp d;
    d.costs.assign(2 * n, 0);
    d.lower = one.lower, d.upper = one.upper, d.var_types = one.var_types + one.var_types;
    d.lower.insert(d.lower.end(), one.lower.begin(), one.lower.end());
    d.upper.insert(d.upper.end(), one.upper.begin(), one.upper.end());
    for (int copy = 0; copy < 2; ++copy)
      for (size_t r = 0; r < one.a.size(); ++r) {
        std::vector<double> row(2 * n, 0);
        std::copy(one.a[r].begin(), one.a[r].end(), row.begin() + copy * n);
        d.a.push_back(row);
        d.types += one.types[r];
        d.rhs.push_back(one.rhs[r]);
      }
    std::vector<double> x = kFlowPathPoint;
    const double x3 = 4 * second_y5, x2 = 3 - x3;
    const std::vector<double> second = {x2, 0, x2, x3, x2 / 4, second_y5, 0, 0};
    x.insert(x.end(), second.begin(), second.end());
    AggregationFixture f;
    f.load(d, {{0, 4}, {3, 5}, {n, n + 4}, {n + 3, n + 5}});
    f.at(x);
    const int m1 = static_cast<int>(one.a.size());
    FlowPathPass p(f, {2, 3, 4, m1 + 2, m1 + 3, m1 + 4});
    f.call.room = 1;
    p.call.trials.room = 1;
    EXPECT_EQ(p.run(), 1);
    const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
    ASSERT_EQ(cuts.size(), 1u);
    const bool second_first = second_y5 < kFlowPathPoint[5];
    for (int j : cuts[0].cols) EXPECT_EQ(j >= n, second_first) << j;
    EXPECT_EQ(f.pool_verdict(), "");
  }
}

// Random fixed-charge networks on four nodes, every balance row a flow-path row, the switches
// as class-12 rows, at points where many rows are tight; and random capacities, demands and
// points on the sink and middle node network above. Every stored cut holds, every mark is
// back, and the rows of a search without a cut stay unused.
void check_pass(AggregationFixture &f, FlowPathPass &p, int *stored, int trial) {
  const int found = p.run();
  *stored += found;
  ASSERT_EQ(f.pool_verdict(), "") << "trial " << trial;
  ASSERT_TRUE(p.marks_restored()) << "trial " << trial;
  if (found != 0) return;
  for (int r = 0; r < f.mip.rows(); ++r) EXPECT_EQ(f.ws.row_used[r], 0) << trial;
}

TEST(FlowPathCuts, FuzzEveryStoredCutHolds) {
  std::mt19937 rng(202);
  auto unit = [&rng] { return (rng() % 1001) / 1000.0; };
  int stored = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const RandomSwitchedNetwork net(rng);
    AggregationFixture f;
    f.load(net.lp, net.links);
    f.at(net.x);
    std::vector<int> balance;
    for (int v = 0; v < 4; ++v) balance.push_back(net.first_balance + v);
    FlowPathPass p(f, balance);
    for (int r : net.switch_rows) p.set_class(r, kRowVariableBound);
    p.call.agg_setting = static_cast<int>(rng() % 3) - 1;
    check_pass(f, p, &stored, trial);
  }
  int sink_stored = 0;
  for (int trial = 0; trial < 200; ++trial) {
    DenseLp d = flow_path_network();
    const double u0 = 2 + rng() % 4, u3 = 2 + rng() % 4, demand = 1 + rng() % 4;
    d.upper[0] = u0, d.upper[3] = u3;
    d.a[0][4] = -u0, d.a[1][5] = -u3;
    d.rhs[2] = demand;
    std::vector<double> x(8, 0);
    x[5] = 0.1 + 0.8 * unit();
    x[3] = std::min(demand, u3 * x[5] * (rng() % 2 ? 1.0 : unit()));
    x[6] = rng() % 2 ? 0 : 0.5;
    x[2] = demand + x[6] - x[3];
    x[0] = std::min(u0, x[2] * unit());
    x[1] = x[7] = x[2] - x[0];
    x[4] = std::min(1.0, x[0] / u0 * (1 + 0.5 * unit()));
    AggregationFixture f;
    f.load(d, {{0, 4}, {3, 5}});
    f.at(x);
    FlowPathPass p(f, {2, 3, 4});
    p.call.agg_setting = static_cast<int>(rng() % 3) - 1;
    check_pass(f, p, &sink_stored, trial);
  }
  EXPECT_GT(sink_stored, 50);
}

}  // namespace
