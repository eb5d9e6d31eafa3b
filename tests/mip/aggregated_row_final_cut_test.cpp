// The final cut of an aggregated row: when a held cut is stored, held or dropped (the strict
// score test, the add flag, the cut limit, the per-tag counts), the one-variable cut that is a
// bound change at the root and a local cut below it, the rewrite of slack columns, the
// opposite direction only in slack mode, and a fuzz in which every stored cut holds at every
// feasible point of its fixture (the enumeration oracle).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/cuts/add_cut.h"
#include "model/cut_pool.h"
#include "tests/mip/aggregation_fixture.h"

namespace {

// x0 + x1 + x2 <= 4 over integers in [0, 3] and a continuous column c in [0, 2] with
// x0 + c <= 3.
DenseLp integer_rows() {
  DenseLp d;
  d.costs.assign(4, 0);
  d.sense = 1;
  d.lower = {0, 0, 0, 0};
  d.upper = {3, 3, 3, 2};
  d.var_types = {'I', 'I', 'I', 'C'};
  d.a = {{1, 1, 1, 0}, {1, 0, 0, 1}};
  d.types = {'L', 'L'};
  d.rhs = {4, 3};
  return d;
}

// The row the trials see: no trial runs (bits 0, skip_first), so only the held cut counts.
AggregatedRow quiet_row(AggregationFixture *f) {
  static std::vector<int> cols;
  static std::vector<double> coefs;
  cols = {0, 1, 2};
  coefs = {1, 1, 1};
  AggregatedRow row;
  row.nnz = 3;
  row.cols = cols.data();
  row.coefs = coefs.data();
  row.rhs = 4;
  f->call.cut_bits = 0;
  return row;
}

TEST(AggregatedRowFinalCut, HeldCutStoredHeldOrDropped) {
  const struct {
    const char *name;
    double score;
    int add;
    int room;
    const char *tag;
    int want;
    int want_pool;
    uint32_t CutStatistics::*counter;
  } cases[] = {
      {"score equal to sep_tol is not taken", 1e-4, 1, 100, "GMRY", kFinalCutNone, 0, nullptr},
      {"held when add is 0", 0.5, 0, 100, "GMRY", kFinalCutHeld, 0, nullptr},
      {"stored and counted as GMRY", 0.5, 1, 100, "GMRY", kFinalCutStored, 1,
       &CutStatistics::mir_cuts},
      {"stored and counted as FLOW", 0.5, 1, 100, "FLOW", kFinalCutStored, 1,
       &CutStatistics::flow_cuts},
      {"GMRY RU is stored and counts nowhere", 0.5, 1, 100, "GMRY RU", kFinalCutStored, 1, nullptr},
      {"the cut limit reached: refused", 0.5, 1, 0, "GMRY", kFinalCutNone, 0, nullptr},
  };
  for (const auto &c : cases) {
    AggregationFixture f;
    f.load(integer_rows());
    f.at({1.5, 1.5, 1.5, 0});
    f.call.room = c.room;
    f.hold({0, 1, 2}, {1, 1, 1}, 1, 4, c.score, c.tag);
    const CutStatistics before = f.stats;
    EXPECT_EQ(divbandb_aggregated_row_final_cut(f.call, quiet_row(&f), c.add, 1), c.want) << c.name;
    EXPECT_EQ(f.pool_cuts(), c.want_pool) << c.name;
    EXPECT_EQ(f.round_cuts, c.want_pool) << c.name;
    int counted = 0;
    for (uint32_t CutStatistics::*m : {&CutStatistics::mir_cuts, &CutStatistics::flow_cuts,
                                       &CutStatistics::latice_cuts, &CutStatistics::gomory_cuts})
      counted += static_cast<int>(f.stats.*m - before.*m);
    EXPECT_EQ(counted, c.counter ? 1 : 0) << c.name;
    if (c.counter) {
      EXPECT_EQ(f.stats.*c.counter, 1u) << c.name;
    }
  }
}

TEST(AggregatedRowFinalCut, StoredCutKeepsItsTypeCode) {
  AggregationFixture f;
  f.load(integer_rows());
  f.at({1.5, 1.5, 1.5, 0});
  f.hold({0, 1, 2}, {1, 1, 1}, 1, 4, 0.5, "GMRY RU");
  ASSERT_EQ(divbandb_aggregated_row_final_cut(f.call, quiet_row(&f), 1, 1), kFinalCutStored);
  uint8_t type = 0;
  cutpool_get_cut(f.mip.model, 0, nullptr, nullptr, &type, nullptr, nullptr, nullptr, nullptr);
  EXPECT_EQ(type, kCutTypeGomory);
}

TEST(AggregatedRowFinalCut, OneVariableCutBoundAtRootCutBelow) {
  for (int depth : {0, 1}) {
    AggregationFixture f;
    // x0 <= 2.4 is implied by a row of the model.
    DenseLp d = integer_rows();
    d.a.push_back({1, 0, 0, 0});
    d.types.push_back('L');
    d.rhs.push_back(2.4);
    f.load(d);
    f.mip.at_node(depth, 0);
    f.at({2.5, 1, 0.5, 0});
    f.hold({0}, {1}, 1, 2.4, 0.5, "GMRY");
    const int rc = divbandb_aggregated_row_final_cut(f.call, quiet_row(&f), 1, 1);
    if (depth == 0) {
      EXPECT_EQ(rc, kFinalCutNone);
      EXPECT_EQ(f.mip.upper()[0], 2);
      EXPECT_EQ(f.pool_cuts(), 0);
      EXPECT_EQ(f.round_cuts, 0);
      EXPECT_EQ(f.stats.mir_cuts, 0u);
    } else {
      EXPECT_EQ(rc, kFinalCutStored);
      EXPECT_EQ(f.mip.upper()[0], 3);
      EXPECT_EQ(f.pool_cuts(), 1);
      EXPECT_EQ(f.stats.mir_cuts, 1u);
    }
    EXPECT_EQ(f.pool_verdict(), "") << depth;
  }
}

TEST(AggregatedRowFinalCut, ScratchTooSmallForTheRewriteStoresNothing) {
  // The rewrite over structural columns needs max(n, entries) + n of each scratch; room for
  // the cut's entries alone is not enough.
  for (int room : {3, 7, 8}) {
    AggregationFixture f;
    f.load(integer_rows());
    f.at({1.5, 1.5, 1.5, 0});
    f.call.int_room = f.call.dbl_room = room;
    f.hold({0, 1, 2}, {1, 1, 1}, 1, 4, 0.5, "GMRY");
    EXPECT_EQ(divbandb_aggregated_row_final_cut(f.call, quiet_row(&f), 1, 1),
              room >= 8 ? kFinalCutStored : kFinalCutNone)
        << room;
    EXPECT_EQ(f.pool_cuts(), room >= 8 ? 1 : 0) << room;
  }
}

TEST(AggregatedRowFinalCut, SlackColumnsRewrittenOverTheirRows) {
  // The held cut x0 + x1 + x2 + s0 <= 4 names row 0's slack (n + 0): stored over structural
  // columns only, and valid.
  AggregationFixture f;
  f.load(integer_rows());
  f.at({1.5, 1.5, 1.5, 0});
  const int n = f.mip.cols();
  f.hold({0, 1, 2, n}, {1, 1, 1, 1}, 1, 4, 0.5, "GMRY");
  ASSERT_EQ(divbandb_aggregated_row_final_cut(f.call, quiet_row(&f), 1, 1), kFinalCutStored);
  const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
  ASSERT_EQ(cuts.size(), 1u);
  for (int j : cuts[0].cols) EXPECT_LT(j, n);
  EXPECT_EQ(f.pool_verdict(), "");
}

TEST(AggregatedRowFinalCut, OppositeDirectionOnlyInSlackMode) {
  // The inequality 2 i + c <= 3 (i integer in [0, 3], c in [0, 2]) at i = 0.25, c = 0.5, far
  // inside it: read as <= it gives no violated cut; read as >= (which only slack mode, where
  // the row is an equation, allows) it gives i >= 1. Handed in slack mode, the trials read that
  // direction, and the cut they find holds for the equation only.
  for (int slack_mode : {0, 1}) {
    AggregationFixture f;
    DenseLp d;
    d.costs.assign(2, 0);
    d.sense = 1;
    d.lower = {0, 0};
    d.upper = {3, 2};
    d.var_types = {'I', 'C'};
    d.a = {{2, 1}};
    d.types = {'L'};
    d.rhs = {3};
    f.load(d);
    f.at({0.25, 0.5});
    f.call.slack_mode = slack_mode;
    std::vector<int> cols = {0, 1};
    std::vector<double> coefs = {2, 1};
    AggregatedRow row;
    row.nnz = 2;
    row.cols = cols.data();
    row.coefs = coefs.data();
    row.rhs = 3;
    const int rc = divbandb_aggregated_row_final_cut(f.call, row, 1, 0);
    EXPECT_EQ(coefs, (std::vector<double>{2, 1}));
    EXPECT_EQ(f.x, (std::vector<double>{0.25, 0.5}));
    if (!slack_mode) {
      EXPECT_EQ(rc, kFinalCutNone);
      EXPECT_EQ(f.pool_cuts(), 0);
      continue;
    }
    ASSERT_EQ(rc, kFinalCutStored);
    DenseLp equation = d;
    equation.types = {'E'};
    const std::vector<OracleCut> cuts = oracle_pool_cuts(f.mip.model);
    ASSERT_EQ(cuts.size(), 1u);
    EXPECT_EQ(cuts[0].sense, 'G');
    EXPECT_TRUE(oracle_check_cut(equation, cuts[0], d.lower, d.upper).valid);
  }
}

TEST(AggregatedRowFinalCut, EveryStoredCutHoldsAtEveryFeasiblePoint) {
  // Random small MIPs; the aggregated row is a random row read as <= (an inequality row,
  // slack mode off) or an equation made of a row with its slack column (slack mode on).
  std::mt19937 gen(11);
  int stored = 0;
  for (int trial = 0; trial < 60; ++trial) {
    AggregationFixture f;
    f.load(oracle_random_mip(1000 + trial, 3, 2, 3));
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
    f.call.slack_mode = trial % 2;
    if (f.call.slack_mode) cols.push_back(n + r), coefs.push_back(sign);
    AggregatedRow row;
    row.nnz = static_cast<int>(cols.size());
    row.cols = cols.data();
    row.coefs = coefs.data();
    row.rhs = sign * f.lp.rhs[r];
    if (divbandb_aggregated_row_final_cut(f.call, row, 1, 0) == kFinalCutStored) ++stored;
    ASSERT_EQ(f.pool_verdict(), "") << "trial " << trial;
  }
  EXPECT_GT(stored, 0);
}

}  // namespace
