// The knapsack flow cover cut "FLOS": the cover's target, a cover inequality worked out by hand,
// the rows that give no cut, the implied upper bound of an unbounded flow, and a fuzz in which
// every cut of random flow rows at random points holds at every feasible point (the
// enumeration oracle).
#include "mip/cuts/knapsack_flow_cover.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "tests/mip/flow_cover_fixture.h"

namespace {

int run_flos(FlowCutCall *call, const std::vector<double> &x, int direction, double min_score) {
  const std::vector<int> cols = call->row_cols();
  const std::vector<double> coefs = call->row_coefs();
  FlosPoint pt;
  pt.x = x.data();
  pt.min_score = min_score;
  pt.eps = 1e-6;
  call->clear_candidate();
  return divbandb_flos_flow_set(&call->mip.ctx, &call->ws, pt, static_cast<int>(cols.size()),
                                direction, call->model.rhs, cols.data(), coefs.data(), &call->cand);
}

TEST(KnapsackFlowCover, CoverTarget) {
  const struct {
    double beta;
    bool integral;
    double want;
  } cases[] = {{4, true, 5}, {4.5, true, 4.5 + 5.5e-5}, {4, false, 4 + 5e-5}, {-2, true, -1}};
  for (const auto &c : cases)
    EXPECT_DOUBLE_EQ(divbandb_flos_cover_target(c.beta, c.integral, 1e-10), c.want) << c.beta;
}

TEST(KnapsackFlowCover, TwoFlowsOverTheirRow) {
  // x0 + x1 <= 4, x_i <= 3 y_i at x = (2, 2), y = (2/3, 2/3): the cover {x0, x1} has excess 2,
  // its inequality x0 + x1 + (3 - 2)(1 - y0) + (3 - 2)(1 - y1) <= 4.
  FlowCutCall call;
  call.load({{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4});
  call.ws.vub_link[2] = 7;  // a stray link on a binary of the cut goes
  const std::vector<double> x = {2, 2, 2.0 / 3, 2.0 / 3};
  ASSERT_EQ(run_flos(&call, x, 1, 1e-3), 1);
  EXPECT_STREQ(call.cand.tag, "FLOS");
  EXPECT_GT(call.cand.sense, 0);
  EXPECT_DOUBLE_EQ(call.cand.rhs, 2);
  EXPECT_DOUBLE_EQ(call.coef_of(0), 1);
  EXPECT_DOUBLE_EQ(call.coef_of(1), 1);
  EXPECT_DOUBLE_EQ(call.coef_of(2), -1);
  EXPECT_DOUBLE_EQ(call.coef_of(3), -1);
  EXPECT_EQ(call.ws.vub_link[2], 0);
  EXPECT_TRUE(
      oracle_check_cut(call.model.lp(), call.candidate_cut(), call.lower, call.upper).valid);
}

TEST(KnapsackFlowCover, RowsWithoutCut) {
  const std::vector<double> frac = {2, 2, 2.0 / 3, 2.0 / 3};
  const struct {
    const char *name;
    FlowRowModel row;
    std::vector<double> x;
  } cases[] = {
      {"binaries only", {{{'B', 3, 1}, {'B', 3, 1}}, 'L', 4}, {0.7, 0.7}},
      {"binaries at 0 and 1", {{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4}, {3, 0, 1, 0}},
      {"no lower bound", {{{'F', 1, 3}, {'U', 1, 3, -1e30}}, 'L', 4}, {2, 1, 2.0 / 3}},
      {"too little capacity", {{{'F', 1, 3}, {'F', 1, 3}}, 'L', 6}, frac},
  };
  for (const auto &c : cases) {
    FlowCutCall call;
    call.load(c.row);
    EXPECT_EQ(run_flos(&call, c.x, 1, 1e-3), 0) << c.name;
    EXPECT_EQ(call.cand.sense, 0) << c.name;
  }
}

TEST(KnapsackFlowCover, MoreThanAHundredFlowsGiveNoCut) {
  // sum x_i <= 49.5 over flows x_i <= y_i: fifty at x = y = 0.99 cover it with excess 0.5, the
  // others are off (x = 0, y = 0.001); with 100 flows a cut, with 101 none.
  for (int count : {100, 101}) {
    FlowRowModel row;
    for (int i = 0; i < count; ++i) row.terms.push_back({'F', 1, 1});
    row.rhs = 49.5;
    FlowCutCall call;
    call.load(row);
    std::vector<double> x(2 * count, 0.0);
    for (int i = 0; i < count; ++i) {
      x[i] = i < 50 ? 0.99 : 0;
      x[count + i] = i < 50 ? 0.99 : 0.001;
    }
    const int got = run_flos(&call, x, 1, 1e-3);
    EXPECT_EQ(got, count <= 100 ? 1 : 0) << count;
  }
}

TEST(KnapsackFlowCover, ImpliedUpperBoundOfAnUnboundedColumn) {
  // x0 + 2 x1 <= 6 with x1 in [0, 1e30]: its row caps it at 3.
  FlowCutCall call;
  call.load({{{'F', 1, 4}, {'U', 2, 1e30}}, 'L', 6});
  double lo = 0, up = 0;
  EXPECT_EQ(divbandb_implied_column_bounds(&call.mip.ctx, call.lower.data(), call.upper.data(), 1,
                                           &lo, &up),
            kImpliedUpperBetter);
  EXPECT_DOUBLE_EQ(up, 3);
  EXPECT_DOUBLE_EQ(lo, 0);
}

TEST(KnapsackFlowCover, EveryCutHoldsAtEveryFeasiblePoint) {
  int cuts = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 gen(seed);
    const FlowRowModel row = flow_fuzz::random_row(&gen);
    FlowCutCall call;
    call.load(row);
    std::vector<OracleCut> found[2];  // read as <= and as >=
    for (int trial = 0; trial < 6; ++trial) {
      const std::vector<double> x = flow_fuzz::random_point(row, &gen);
      for (int direction : {1, -1}) {
        call.relink();
        if (run_flos(&call, x, direction, 1e-4) == 1)
          found[direction < 0].push_back(call.candidate_cut());
      }
    }
    for (int side = 0; side < 2; ++side) {
      if (found[side].empty()) continue;
      cuts += static_cast<int>(found[side].size());
      FlowRowModel as_read = row;
      as_read.type = side == 0 ? 'L' : 'G';
      const std::vector<OracleVerdict> v =
          oracle_check_cuts(as_read.lp(), found[side], call.lower, call.upper);
      for (size_t c = 0; c < v.size(); ++c) {
        EXPECT_EQ(v[c].error, "");
        EXPECT_TRUE(v[c].valid) << "seed " << seed << ": "
                                << flow_fuzz::describe(as_read, found[side][c], v[c]);
      }
    }
  }
  EXPECT_GT(cuts, 50);
}

}  // namespace
