// The flow path pass: an empty stretch, the rows it never starts (free rows, classes 7 and 19,
// a variable-bound row below the root, rows without linked columns), the three-row path of a
// variable-bound row with both of its columns eliminated and without it when one row is the
// only partner of both, the second start with the row's own slack and when it is made, the rows
// of a stored cut marked used, path cuts on a small network design model, and a fuzz on random
// fixed-charge networks in which every stored cut holds at every feasible point (the
// enumeration oracle).
#include "mip/cuts/path_cuts.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/cuts/row_aggregation.h"
#include "tests/mip/aggregation_fixture.h"

namespace {

constexpr int kRoom = 80;
constexpr double kUnset = -7777;

// The pass's scratch beside an aggregation fixture; every row a candidate in model order.
struct PathPass {
  AggregationFixture &f;
  std::vector<int> ints, rows = std::vector<int>(kAggregationMaxRows, 0);
  std::vector<int> cols = std::vector<int>(kRoom, -1), saved = std::vector<int>(kRoom, -1);
  std::vector<double> coefs = std::vector<double>(kRoom, kUnset), work = std::vector<double>(kRoom);
  std::vector<double> vals = std::vector<double>(64, 0);
  int n_rows = -1, used = 0, err = 0;
  PathCutsPass pass;

  explicit PathPass(AggregationFixture &fx, std::vector<int> list = {}) : f(fx) {
    const int n = f.mip.cols(), m = f.mip.rows();
    ints.assign(2 * n + 1, kAggregationAbsent);
    PathAggregationCall &w = pass.walk;
    w.trials = f.call;
    w.slacks = f.mip.model->lp_solution->slacks;
    w.vals = vals.data();
    w.vals_size = static_cast<int>(vals.size());
    w.ints = ints.data();
    w.ints_size = static_cast<int>(ints.size());
    w.rows = rows.data();
    w.n_rows = &n_rows;
    if (list.empty())
      for (int r = 0; r < m; ++r) list.push_back(r);
    for (size_t q = 0; q < list.size(); ++q) f.ws.special_rows[q] = list[q];
    pass.first = 0;
    pass.end = static_cast<int>(list.size());
    pass.cut_limit_used = &used;
    pass.cols = cols.data();
    pass.coefs = coefs.data();
    pass.work = work.data();
    pass.saved_cols = saved.data();
    pass.capacity = kRoom;
    pass.base_tol = 1e-3;
    pass.err = &err;
    f.mip.ctx.relax.snapshot.dual.assign(m, 1.0);
    f.mip.ctx.lpdata.row_class.assign(m + 1, 0);
  }
  void set_class(int r, int cls) { f.mip.ctx.lpdata.row_class[r] = static_cast<char>(cls); }
  // The counts of linked columns by row that the variable-bound finder keeps.
  void set_counts(int r, int ge, int le) {
    f.ws.vlb_link[f.mip.cols() + r] = ge;
    f.ws.vub_link[f.mip.cols() + r] = le;
  }
  int run() { return divbandb_path_cuts(pass); }
};

// Arcs s-m (x0, y3), m-t (x1, no switch, up to 10) and s-t (x2, y4); the sink x1 + x2 >= 3, the
// middle node x0 - x1 = 0, the switches x0 <= 4 y3 and x2 <= 4 y4.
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

// Rows of 5 % of the columns or more are never started: a small model gets fixed columns that no
// row holds, and the point 0 on them.
constexpr int kPadding = 100;
DenseLp padded(DenseLp d) {
  for (auto &row : d.a) row.resize(row.size() + kPadding, 0);
  d.costs.resize(d.costs.size() + kPadding, 0);
  d.lower.resize(d.lower.size() + kPadding, 0);
  d.upper.resize(d.upper.size() + kPadding, 0);
  d.var_types.append(kPadding, 'C');
  return d;
}
std::vector<double> padded(std::vector<double> x) {
  x.resize(x.size() + kPadding, 0);
  return x;
}

void load_network(AggregationFixture *f) {
  f->load(padded(network()), {{0, 3}, {2, 4}});
  f->at(padded({1.5, 1.5, 1.5, 0.375, 0.375}));
}

TEST(PathCuts, EmptyStretchTouchesNothing) {
  AggregationFixture f;
  load_network(&f);
  PathPass p(f);
  p.pass.first = p.pass.end = 2;
  EXPECT_EQ(p.run(), 0);
  EXPECT_EQ(p.n_rows, -1);
  EXPECT_EQ(p.coefs[0], kUnset);
}

TEST(PathCuts, RowsNeverStarted) {
  const struct {
    const char *name;
    int cls;
    bool free_row;
    int depth;
    int ge, le;
  } cases[] = {
      {"class 7", kRowBinarySwitch, false, 0, 0, 2},
      {"class 19", kRowBinarySwitchTight, false, 0, 0, 2},
      {"a free row", 0, true, 0, 0, 2},
      {"a variable-bound row below the root", kRowVariableBound, false, 1, 0, 2},
      {"no linked column counted", 0, false, 0, 0, 0},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    load_network(&f);
    f.mip.at_node(c.depth, 0);
    PathPass p(f, {0});
    p.set_class(0, c.cls);
    p.set_counts(0, c.ge, c.le);
    if (c.free_row) f.mip.ctx.lpdata.row_sense[0] = kSenseFree;
    EXPECT_EQ(p.run(), 0) << c.name;
    EXPECT_EQ(p.n_rows, -1) << c.name;
  }
}

// x - 5 y <= 0 (class 12) with y binary at 0.3 and x at 1.5, tight; y also in y + z1 = 1 and x
// in x - z2 = 0 (z continuous): the worker gets the combination without x and y. When one row
// is the only partner of both columns, nothing is started.
TEST(PathCuts, ThreeRowPathEliminatesBothColumns) {
  for (bool shared : {false, true}) {
    AggregationFixture f;
    DenseLp d;
    d.costs.assign(4, 0);
    d.lower.assign(4, 0);
    d.upper = {10, 1, 1, 10};
    d.var_types = "CBCC";
    d.a = {{1, -5, 0, 0}, {0, 1, 1, 0}, {1, 0, 0, -1}};
    d.types = "LEE";
    d.rhs = {0, 1, 0};
    if (shared) {
      // One row through both columns is the only partner of each.
      d.a = {{1, -5, 0, 0}, {1, 1, 1, -1}};
      d.types = "LE";
      d.rhs = {0, 1.8};
    }
    f.load(d);
    f.at(shared ? std::vector<double>{1.5, 0.3, 1.5, 1.5}
                : std::vector<double>{1.5, 0.3, 0.7, 1.5});
    PathPass p(f, {0});
    p.set_class(0, kRowVariableBound);
    p.pass.walk.agg_limit = 0;  // the worker returns at once: only the row it gets matters
    EXPECT_EQ(p.run(), 0);
    if (shared) {
      EXPECT_EQ(p.n_rows, -1);
      continue;
    }
    EXPECT_EQ(p.n_rows, 0);
    // -(-5)/1 (y + z1 = 1) and -(1)/1 (x - z2 = 0): 5 z1 + z2 <= 5.
    EXPECT_EQ(p.cols[0], 2);
    EXPECT_DOUBLE_EQ(p.coefs[0], 5);
    EXPECT_EQ(p.cols[1], 3);
    EXPECT_DOUBLE_EQ(p.coefs[1], 1);
    EXPECT_EQ(p.coefs[2], kUnset);
    for (int r = 0; r < f.mip.rows(); ++r) EXPECT_EQ(f.ws.row_used[r], 0) << r;
  }
}

// The sink row x1 + x2 >= 3 with two linked columns counted: its second start is the row's <=
// form with its raw slack n + r appended (coefficient -1 for a >= row); with min_score above
// 10 base_tol an inequality gets only its first start, an equation still both.
TEST(PathCuts, SecondStartCarriesTheRowsSlack) {
  const struct {
    const char *name;
    char type;
    double min_score;
    bool second;
  } cases[] = {
      {"inequality, small min_score", 'G', 1e-4, true},
      {"inequality, min_score 0.2", 'G', 0.2, false},
      {"equation, min_score 0.2", 'E', 0.2, true},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    DenseLp d = network();
    d.types[0] = c.type;
    f.load(padded(d));  // no links: nothing is stored, every start is made
    f.at(padded({1.5, 1.5, 1.5, 0.375, 0.375}));
    PathPass p(f, {0});
    p.set_counts(0, 2, 0);
    p.pass.walk.trials.sep_tol = c.min_score;
    p.pass.walk.trials.cut_bits = 0;
    p.pass.base_tol = 0.01;
    p.run();
    const int n = f.mip.cols();
    if (c.type == 'E') {
      EXPECT_EQ(p.coefs[2], kUnset) << c.name;  // an equation has no slack to append
      EXPECT_GE(p.n_rows, 1) << c.name;
      continue;
    }
    EXPECT_EQ(p.cols[2] == n + 0 && p.coefs[2] == -1, c.second) << c.name;
  }
}

TEST(PathCuts, PathCutOnANetworkDesignModel) {
  AggregationFixture f;
  load_network(&f);
  PathPass p(f, {0, 1});
  p.set_counts(0, 2, 0);
  p.set_counts(1, 1, 1);
  p.set_class(1, 0);
  EXPECT_EQ(p.run(), 1);
  EXPECT_GE(f.stats.pflow_cuts, 1u);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_GE(cuts.size(), 1u);
  EXPECT_GT(oracle_violation(cuts[0], f.x), 0.2);
  // The start row and the middle node took part: both are used for the rest of the round.
  EXPECT_EQ(f.ws.row_used[0], 1);
  EXPECT_EQ(f.ws.row_used[1], 1);
  EXPECT_EQ(f.pool_verdict(), "");
}

// Random fixed-charge networks on four nodes, every balance row a candidate with its linked
// columns counted, the switches as class-12 rows, at points where many rows are tight.
TEST(PathCuts, FuzzEveryStoredCutHolds) {
  std::mt19937 rng(130);
  int stored = 0;
  for (int trial = 0; trial < 200; ++trial) {
    const RandomSwitchedNetwork net(rng);
    const DenseLp &d = net.lp;
    const int first_balance = net.first_balance;
    // Each balance row's switched flows that enter it (>=) and leave it (<=).
    std::vector<std::pair<int, int>> counts;
    for (int v = 0; v < 4; ++v) {
      const std::vector<double> &bal = d.a[first_balance + v];
      int ge = 0, le = 0;
      for (const auto &[j, y] : net.links) (bal[j] > 0 ? le : ge) += bal[j] != 0;
      counts.push_back({ge, le});
    }
    AggregationFixture f;
    f.load(padded(d), net.links);
    f.at(padded(net.x));
    PathPass p(f);
    for (int r : net.switch_rows) p.set_class(r, kRowVariableBound);
    for (int v = 0; v < 4; ++v) p.set_counts(first_balance + v, counts[v].first, counts[v].second);
    p.pass.walk.agg_limit = static_cast<int>(rng() % 3) - 1;
    stored += p.run();
    ASSERT_EQ(f.pool_verdict(), "") << "trial " << trial;
    const int cols = f.mip.cols();
    for (int j = 0; j < cols; ++j) EXPECT_EQ(p.ints[cols + 1 + j], kAggregationAbsent);
  }
  EXPECT_GT(stored, 10);
}

}  // namespace
