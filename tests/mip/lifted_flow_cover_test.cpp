// The lifted flow cover cut "FLOW": inequalities worked out by hand (a two-flow cover, two cover
// flows on one binary merged into one, a lower bound that is not shifted), the rows that give
// no cut, the lifting function and pairs, and a fuzz in which every cut of random flow rows at
// random points, offered to a candidate or stored in the pool, holds at every feasible point
// (the enumeration oracle).
#include "mip/cuts/lifted_flow_cover.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "mip/cuts/flow_cover_lifting.h"
#include "model/cut_pool.h"
#include "tests/mip/flow_cover_fixture.h"

namespace {

FlosPoint point_of(const std::vector<double> &x, double min_score = 1e-3) {
  FlosPoint pt;
  pt.x = x.data();
  pt.min_score = min_score;
  pt.eps = 1e-6;
  return pt;
}

// The flow set of the cover that divbandb_flow_cover_set picks over the first n terms of call's
// row (right-hand side rhs) at pt.
FlowSet cover_set(FlowCutCall *call, const FlosPoint &pt, int n, double rhs) {
  const std::vector<int> row = call->row_cols();
  const std::vector<double> a = call->row_coefs();
  FlowSet set;
  divbandb_flow_cover_set(&call->mip.ctx, &call->ws, pt, n, row.data(), a.data(), rhs, &set);
  return set;
}

// The lifted flow cover cut of the first n terms of call's row (right-hand side rhs) at pt, as a
// <= cut in *cut; returns the routine's entry count.
int lifted_cut(FlowCutCall *call, const FlosPoint &pt, int n, double rhs, OracleCut *cut) {
  const std::vector<int> row = call->row_cols();
  const std::vector<double> a = call->row_coefs();
  *cut = OracleCut{};
  return divbandb_lifted_flow_cover(&call->mip.ctx, &call->ws, pt, n, row.data(), a.data(), rhs,
                                    &cut->cols, &cut->coefs, &cut->rhs);
}

int run_flow(FlowCutCall *call, const std::vector<double> &x, int direction, bool candidate,
             int *cut_count = nullptr, double min_score = 1e-3) {
  const std::vector<int> cols = call->row_cols();
  const std::vector<double> coefs = call->row_coefs();
  call->clear_candidate();
  int count = 0;
  return divbandb_flow_cut(&call->mip.ctx, &call->ws, point_of(x, min_score), direction,
                           static_cast<int>(cols.size()), cols.data(), coefs.data(),
                           call->model.rhs, 100, cut_count ? cut_count : &count,
                           candidate ? &call->cand : nullptr, 1);
}

TEST(LiftedFlowCover, TwoFlowsOverTheirRow) {
  // x0 + x1 <= 4, x_i <= 3 y_i at x = (2, 2), y = (2/3, 2/3): x0 + x1 - y0 - y1 <= 2.
  FlowCutCall call;
  call.load({{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4});
  const std::vector<double> x = {2, 2, 2.0 / 3, 2.0 / 3};
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = 0;
  const std::vector<int> row = call.row_cols();
  const std::vector<double> a = call.row_coefs();
  ASSERT_EQ(divbandb_lifted_flow_cover(&call.mip.ctx, &call.ws, point_of(x), 2, row.data(),
                                       a.data(), 4, &cols, &coefs, &rhs),
            4);
  EXPECT_EQ(cols, (std::vector<int>{0, 2, 1, 3}));
  EXPECT_EQ(coefs, (std::vector<double>{1, -1, 1, -1}));
  EXPECT_DOUBLE_EQ(rhs, 2);
  ASSERT_EQ(run_flow(&call, x, 1, true), 1);
  EXPECT_STREQ(call.cand.tag, "FLOW");
  EXPECT_TRUE(
      oracle_check_cut(call.model.lp(), call.candidate_cut(), call.lower, call.upper).valid);
}

TEST(LiftedFlowCover, CoverFlowsOfOneBinaryBecomeOneFlow) {
  // x0 + x1 + x2 <= 5 with x0 <= 3 y, x1 <= 3 y, x2 <= 3 z at x = (1.8, 1.8, 1.4), y = 0.6,
  // z = 1.4 / 3: the cover {x0, x1} (excess 1) merges into one flow of capacity 6, whose binary
  // gets min(1 - 3 - 3, 0) = -5: x0 + x1 - 5 y <= 0.
  DenseLp lp{{{1, 1, 1, 0, 0}, {1, 0, 0, -3, 0}, {0, 1, 0, -3, 0}, {0, 0, 1, 0, -3}},
             "LLLL",
             {5, 0, 0, 0},
             {0, 0, 0, 0, 0},
             {0, 0, 0, 0, 0},
             {3, 3, 3, 1, 1},
             1,
             "CCCBB"};
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  SeparationWorkspace ws;
  ASSERT_EQ(divbandb_sepwork_init(&ws, &mip.ctx, 0), 1);
  const std::vector<double> lower = lp.lower, upper = lp.upper;
  ws.lower = lower.data();
  ws.upper = upper.data();
  ws.vub_link[0] = ws.vub_link[1] = 4;
  ws.vub_link[2] = 5;
  const std::vector<double> x = {1.8, 1.8, 1.4, 0.6, 1.4 / 3};
  const std::vector<int> row = {0, 1, 2};
  const std::vector<double> a = {1, 1, 1};
  std::vector<int> cols;
  std::vector<double> coefs;
  double rhs = -1;
  ASSERT_GT(divbandb_lifted_flow_cover(&mip.ctx, &ws, point_of(x), 3, row.data(), a.data(), 5,
                                       &cols, &coefs, &rhs),
            0);
  OracleCut cut{cols, coefs, 'L', rhs};
  double y_coef = 0;
  for (size_t k = 0; k < cols.size(); ++k)
    if (cols[k] == 3) y_coef = coefs[k];
  EXPECT_DOUBLE_EQ(y_coef, -5);
  EXPECT_DOUBLE_EQ(rhs, 0);
  EXPECT_GT(oracle_violation(cut, x), 0.5);
  EXPECT_TRUE(oracle_check_cut(lp, cut, lower, upper).valid);
  divbandb_sepwork_free(&ws);
}

TEST(LiftedFlowCover, FlowSetReading) {
  // A continuous column with lower bound 2 is not shifted: capacity |q| u, value |q| x; a
  // negative lower bound is shifted.
  FlowCutCall call;
  call.load({{{'F', 1, 3}, {'U', 2, 4, 2}, {'U', -1, 2, -1}}, 'L', 9});
  const std::vector<double> x = {2, 3, 0.5, 2.0 / 3};
  FlowSet set;
  const std::vector<int> row = call.row_cols();
  const std::vector<double> a = call.row_coefs();
  divbandb_flow_cover_set(&call.mip.ctx, &call.ws, point_of(x), 3, row.data(), a.data(), 9, &set);
  ASSERT_EQ(set.items.size(), 3u);
  EXPECT_DOUBLE_EQ(set.items[1].u, 8);
  EXPECT_DOUBLE_EQ(set.items[1].v, 6);
  EXPECT_DOUBLE_EQ(set.items[2].u, 3);
  EXPECT_DOUBLE_EQ(set.items[2].v, 1.5);
  EXPECT_DOUBLE_EQ(set.beta, 8);
  EXPECT_EQ(set.items[0].binary, 3);
  EXPECT_DOUBLE_EQ(set.items[0].y, 2.0 / 3);
}

TEST(LiftedFlowCover, RowsWithoutCut) {
  const struct {
    const char *name;
    FlowRowModel row;
    std::vector<double> x;
  } cases[] = {
      {"binaries only", {{{'B', 3, 1}, {'B', 3, 1}}, 'L', 4}, {0.7, 0.7}},
      {"binaries at 0 and 1", {{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4}, {3, 0, 1, 0}},
      {"no lower bound", {{{'F', 1, 3}, {'U', 1, 3, -1e30}}, 'L', 4}, {2, 1, 2.0 / 3}},
      {"satisfied", {{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4}, {1, 1, 0.9, 0.9}},
  };
  for (const auto &c : cases) {
    FlowCutCall call;
    call.load(c.row);
    EXPECT_EQ(run_flow(&call, c.x, 1, true), 0) << c.name;
    EXPECT_EQ(call.cand.sense, 0) << c.name;
  }
}

TEST(LiftedFlowCover, LiftingFunctionAndPairs) {
  // One big capacity 5, lambda 1, beta 10: f is 0 up to 5 - lambda, then rises with slope 1 up
  // to beta, beyond which it stays at beta + lambda - 5 = 6.
  FlowLifting lift;
  lift.big = {5};
  lift.lambda = 1;
  lift.beta = 10;
  lift.eps = 1e-6;
  ASSERT_EQ(flow_lifting_breakpoints(&lift, 5, 1e8, 0), kFlowLiftingReady);
  const struct { double u, f; } values[] = {{2, 0}, {4, 0}, {4.5, 0.5}, {5, 1}, {7, 3}, {11, 6}};
  for (const auto &v : values) EXPECT_DOUBLE_EQ(divbandb_flow_lift_value(lift, v.u), v.f) << v.u;
  double m = 0, d = 0;
  // u 3 below the breakpoint 4: the pair x - 3 y where the flow is at its binary's share.
  divbandb_flow_lift_pair(lift, 3, 0.5, 1.5, &m, &d);
  EXPECT_EQ(m, 0);
  divbandb_flow_lift_pair(lift, 4.5, 0.5, 2.25, &m, &d);
  EXPECT_DOUBLE_EQ(m, 1);
  EXPECT_DOUBLE_EQ(d, -4);
  FlowLifting none;
  none.lambda = 1;
  EXPECT_EQ(flow_lifting_breakpoints(&none, 1e8, 1e8, 0), kFlowLiftingNone);
  EXPECT_EQ(flow_lifting_breakpoints(&none, 5, 1, 0.5), kFlowLiftingFailed);
}

TEST(LiftedFlowCover, EveryCutHoldsAtEveryFeasiblePoint) {
  int offered = 0, stored = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 gen(seed);
    const FlowRowModel row = flow_fuzz::random_row(&gen);
    const int own = row.type == 'L' ? 1 : -1;
    FlowCutCall call;
    call.load(row);
    std::vector<OracleCut> cuts[2];  // read as <= and as >=
    for (int trial = 0; trial < 6; ++trial) {
      const std::vector<double> x = flow_fuzz::random_point(row, &gen);
      for (int direction : {1, -1}) {
        call.relink();
        if (run_flow(&call, x, direction, true, nullptr, 1e-4) == 1)
          cuts[direction < 0].push_back(call.candidate_cut());
      }
      call.relink();
      int count = 0;
      if (run_flow(&call, x, own, false, &count, 1e-4) == 1) ++stored;
    }
    for (int side = 0; side < 2; ++side) {
      if (cuts[side].empty()) continue;
      offered += static_cast<int>(cuts[side].size());
      FlowRowModel as_read = row;
      as_read.type = side == 0 ? 'L' : 'G';
      const std::vector<OracleVerdict> v =
          oracle_check_cuts(as_read.lp(), cuts[side], call.lower, call.upper);
      for (size_t c = 0; c < v.size(); ++c) {
        EXPECT_EQ(v[c].error, "");
        EXPECT_TRUE(v[c].valid) << "seed " << seed << ": "
                                << flow_fuzz::describe(as_read, cuts[side][c], v[c]);
      }
    }
    EXPECT_EQ(oracle_check_pool(call.mip, call.lower, call.upper), "") << "seed " << seed;
  }
  EXPECT_GT(offered, 50);
  EXPECT_GT(stored, 50);
}

// The flows read through their link rows x_i - u_i y_i <= 0 (row references in the workspace,
// the bound-row reading on) give the cuts of the flows linked to their binaries, which hold;
// without the reading they have no binary.
TEST(LiftedFlowCover, FlowsThroughTheirBoundRowsCutAsLinkedFlows) {
  int compared = 0;
  for (uint32_t seed = 1; seed <= 300; ++seed) {
    std::mt19937 gen(seed);
    const FlowRowModel row = flow_fuzz::random_row(&gen);
    bool shifted_flow = false;
    for (const FlowTerm &t : row.terms) shifted_flow = shifted_flow || (t.kind == 'F' && t.lower);
    const int own = row.type == 'L' ? 1 : -1;
    FlowCutCall call;
    call.load(row);
    std::vector<int> cols = call.row_cols();
    std::vector<double> coefs = call.row_coefs();
    double rhs = call.model.rhs;
    if (own < 0) {
      for (double &c : coefs) c = -c;
      rhs = -rhs;
    }
    const int n = static_cast<int>(cols.size());
    std::vector<OracleCut> found;
    for (int trial = 0; trial < 4; ++trial) {
      const std::vector<double> x = flow_fuzz::random_point(row, &gen);
      FlosPoint pt = point_of(x, 1e-4);
      std::vector<int> linked_cols, row_cols;
      std::vector<double> linked_coefs, row_coefs;
      double linked_rhs = 0, row_rhs = 0;
      call.relink();
      const int linked =
          divbandb_lifted_flow_cover(&call.mip.ctx, &call.ws, pt, n, cols.data(), coefs.data(), rhs,
                                     &linked_cols, &linked_coefs, &linked_rhs);
      call.link_to_rows();
      FlowSet plain;
      divbandb_flow_cover_set(&call.mip.ctx, &call.ws, pt, n, cols.data(), coefs.data(), rhs,
                              &plain);
      for (const FlowItem &it : plain.items) {
        if (it.type == 1 || it.type == -1) {
          EXPECT_EQ(it.binary, -1) << seed;
        }
      }
      call.link_to_rows();
      pt.bound_rows = true;
      const int through_rows =
          divbandb_lifted_flow_cover(&call.mip.ctx, &call.ws, pt, n, cols.data(), coefs.data(), rhs,
                                     &row_cols, &row_coefs, &row_rhs);
      if (!shifted_flow) {
        ++compared;
        EXPECT_EQ(through_rows, linked) << seed;
        EXPECT_EQ(row_cols, linked_cols) << seed;
        EXPECT_EQ(row_coefs, linked_coefs) << seed;
        EXPECT_DOUBLE_EQ(row_rhs, linked_rhs) << seed;
      }
      if (through_rows > 0) found.push_back({row_cols, row_coefs, 'L', row_rhs});
    }
    if (found.empty()) continue;
    FlowRowModel as_read = row;
    as_read.type = 'L';
    if (own < 0) {
      as_read.rhs = rhs;
      for (FlowTerm &t : as_read.terms) t.coef = -t.coef;
    }
    const std::vector<OracleVerdict> v =
        oracle_check_cuts(as_read.lp(), found, call.lower, call.upper);
    for (size_t c = 0; c < v.size(); ++c) {
      EXPECT_EQ(v[c].error, "");
      EXPECT_TRUE(v[c].valid) << "seed " << seed << ": "
                              << flow_fuzz::describe(as_read, found[c], v[c]);
    }
  }
  EXPECT_GT(compared, 300);
}

// A link row with a right-hand side off 0: a small negative one leaves the flow x - I switched
// by its binary, with the offset carried into the cut; a positive one would let the flow go
// below 0 at x = 0, and the flow stays without binary.
TEST(LiftedFlowCover, BoundRowOffsets) {
  const struct {
    double link_rhs;
    bool switched;
  } table[] = {{-1e-7, true}, {0, true}, {1e-7, false}};
  for (const auto &c : table) {
    FlowCutCall call;
    FlowRowModel m{{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4};
    m.link_rhs = c.link_rhs;
    call.load(m);
    call.link_to_rows();
    // x_i <= 3 y_i + I with x_i <= 3 + I: the row's coefficient covers the range above I.
    if (c.link_rhs < 0) call.upper[0] = call.upper[1] = 3 + c.link_rhs;
    const std::vector<double> x = {2, 2, 2.0 / 3, 2.0 / 3};
    FlosPoint pt = point_of(x);
    pt.bound_rows = true;
    const FlowSet set = cover_set(&call, pt, 2, 4);
    ASSERT_EQ(set.items.size(), 2u) << c.link_rhs;
    EXPECT_EQ(set.items[0].binary, c.switched ? 2 : -1) << c.link_rhs;
    if (!c.switched) continue;
    EXPECT_DOUBLE_EQ(set.items[0].offset, c.link_rhs) << c.link_rhs;
    EXPECT_DOUBLE_EQ(set.beta, 4 - 2 * c.link_rhs) << c.link_rhs;
    call.link_to_rows();
    OracleCut cut;
    ASSERT_EQ(lifted_cut(&call, pt, 2, 4, &cut), 4) << c.link_rhs;
    EXPECT_GT(oracle_violation(cut, x), 0.5) << c.link_rhs;
    EXPECT_TRUE(oracle_check_cut(m.lp(), cut, call.lower, call.upper).valid) << c.link_rhs;
  }
}

// A link row x_i - 3 y_i <= 0 switches its flow whatever the flow's own bound: at or below 3 the
// flow's range is the capacity, above it the row's coefficient is (the row holds x_i <= 3 at
// y_i = 1), and the cut of the two flows is the one of flows bounded by 3.
TEST(LiftedFlowCover, BoundRowCapacityBelowTheFlowsBound) {
  const double bounds[] = {2.5, 3, 3.03, 5, 1e6};
  for (const double bound : bounds) {
    FlowCutCall call;
    const FlowRowModel m{{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4};
    call.load(m);
    call.link_to_rows();
    call.upper[0] = call.upper[1] = bound;
    const double capacity = std::min(bound, 3.0);
    const double y = 2 / capacity;
    const std::vector<double> x = {2, 2, y, y};
    FlosPoint pt = point_of(x);
    pt.bound_rows = true;
    const FlowSet set = cover_set(&call, pt, 2, 4);
    ASSERT_EQ(set.items.size(), 2u) << bound;
    EXPECT_EQ(set.items[0].binary, 2) << bound;
    EXPECT_DOUBLE_EQ(set.items[0].u, capacity) << bound;
    call.link_to_rows();
    OracleCut cut;
    ASSERT_EQ(lifted_cut(&call, pt, 2, 4, &cut), 4) << bound;
    EXPECT_GT(oracle_violation(cut, x), 0.1) << bound;
    DenseLp lp = m.lp();
    lp.upper[0] = lp.upper[1] = bound;
    EXPECT_TRUE(oracle_check_cut(lp, cut, call.lower, call.upper).valid) << bound;
  }
}

TEST(LiftedFlowCover, SetPackingFlowsJoinTheirRepresentative) {
  // x0 + x1 + x2 <= 4 with x_i <= 3 y_i and y1 + y2 <= 1, at x = (2, 1.2, 1.2), y = (2/3, 0.4,
  // 0.4): the cover {x0, x1} (excess 2); x2 outside it shares the group of x1 and joins it with
  // x1's binary coefficient -1.
  FlowCutCall call;
  FlowRowModel m{{{'F', 1, 3}, {'F', 1, 3}, {'F', 1, 3}}, 'L', 4, {1, 2}};
  call.load(m);
  std::vector<int> gub(call.mip.cols(), 0);
  gub[4] = gub[5] = 1;
  FlosPoint pt = point_of({});
  const std::vector<double> x = {2, 1.2, 1.2, 2.0 / 3, 0.4, 0.4};
  pt.x = x.data();
  const std::vector<int> row = call.row_cols();
  const std::vector<double> a = call.row_coefs();
  const int *options[] = {nullptr, gub.data()};
  for (const int *groups : options) {
    pt.col_gub = groups;
    call.relink();
    std::vector<int> cols;
    std::vector<double> coefs;
    double rhs = 0;
    ASSERT_GT(divbandb_lifted_flow_cover(&call.mip.ctx, &call.ws, pt, 3, row.data(), a.data(), 4,
                                         &cols, &coefs, &rhs),
              0);
    const OracleCut cut{cols, coefs, 'L', rhs};
    EXPECT_TRUE(oracle_check_cut(m.lp(), cut, call.lower, call.upper).valid);
    double x2 = 0, y2 = 0;
    for (size_t k = 0; k < cols.size(); ++k) {
      if (cols[k] == 2) x2 = coefs[k];
      if (cols[k] == 5) y2 = coefs[k];
    }
    if (groups) {
      EXPECT_DOUBLE_EQ(x2, 1);
      EXPECT_DOUBLE_EQ(y2, -1);
    }
  }
}

TEST(LiftedFlowCover, SetPackingStrengtheningHoldsAtEveryFeasiblePoint) {
  int cuts = 0, changed = 0;
  for (uint32_t seed = 1; seed <= 400; ++seed) {
    std::mt19937 gen(seed);
    FlowRowModel row = flow_fuzz::random_row(&gen);
    for (FlowTerm &t : row.terms)
      if (t.kind != 'F' && gen() % 2 == 0) t.kind = 'F', t.lower = 0;
    for (int j = 0; j < static_cast<int>(row.terms.size()); ++j)
      if (row.terms[j].kind == 'F' && gen() % 4 != 0) row.packing.push_back(j);
    if (row.packing.size() < 2) continue;
    FlowCutCall call;
    call.load(row);
    std::vector<int> gub(call.mip.cols(), 0);
    for (int j : row.packing) gub[row.binary_of(j)] = 1;
    const int own = row.type == 'L' ? 1 : -1;
    std::vector<OracleCut> found;
    for (int trial = 0; trial < 8; ++trial) {
      // A point whose binaries of the group sum to at most 1, their flows scaled with them.
      std::vector<double> x = flow_fuzz::random_point(row, &gen);
      double sum = 0;
      for (int j : row.packing) sum += x[row.binary_of(j)];
      for (int j : row.packing)
        if (sum > 1) x[row.binary_of(j)] /= sum, x[j] /= sum;
      FlosPoint pt = point_of(x, 1e-4);
      const std::vector<int> cols = call.row_cols();
      std::vector<double> coefs = call.row_coefs();
      double rhs = call.model.rhs;
      if (own < 0) {
        for (double &c : coefs) c = -c;
        rhs = -rhs;
      }
      std::vector<int> plain_cols, cut_cols;
      std::vector<double> plain_coefs, cut_coefs;
      double plain_rhs = 0, cut_rhs = 0;
      call.relink();
      divbandb_lifted_flow_cover(&call.mip.ctx, &call.ws, pt, static_cast<int>(cols.size()),
                                 cols.data(), coefs.data(), rhs, &plain_cols, &plain_coefs,
                                 &plain_rhs);
      pt.col_gub = gub.data();
      call.relink();
      if (divbandb_lifted_flow_cover(&call.mip.ctx, &call.ws, pt, static_cast<int>(cols.size()),
                                     cols.data(), coefs.data(), rhs, &cut_cols, &cut_coefs,
                                     &cut_rhs) == 0)
        continue;
      found.push_back({cut_cols, cut_coefs, 'L', cut_rhs});
      if (cut_coefs != plain_coefs || cut_cols != plain_cols) ++changed;
    }
    if (found.empty()) continue;
    cuts += static_cast<int>(found.size());
    const std::vector<OracleVerdict> v = oracle_check_cuts(row.lp(), found, call.lower, call.upper);
    for (size_t c = 0; c < v.size(); ++c) {
      EXPECT_EQ(v[c].error, "");
      EXPECT_TRUE(v[c].valid) << "seed " << seed << ": "
                              << flow_fuzz::describe(row, found[c], v[c]);
    }
  }
  EXPECT_GT(cuts, 50);
  EXPECT_GT(changed, 10);
}

}  // namespace

namespace {

// The flows of call's row without a bound of their own: their capacity is carried by the link.
void unbound_flows_keeping_capacity(FlowCutCall *call) {
  for (int j = 0; j < static_cast<int>(call->model.terms.size()); ++j) {
    if (call->model.binary_of(j) < 0) continue;
    call->ws.vub_coef[j] = call->upper[j];
    call->upper[j] = 1e30;
  }
}

}  // namespace

// A flow bounded only by its link row x_i - u_i y_i <= 0 (no simple bound) carries u_i as the
// link's capacity: the flow set and the cut are those of the flow bounded by u_i; the capacity
// never exceeds a tighter bound of the column.
TEST(LiftedFlowCover, LinkCapacityStandsForTheFlowsBound) {
  int compared = 0;
  for (uint32_t seed = 1; seed <= 200; ++seed) {
    std::mt19937 gen(seed);
    const FlowRowModel row = flow_fuzz::random_row(&gen);
    bool shifted_flow = false;
    for (const FlowTerm &t : row.terms) shifted_flow = shifted_flow || (t.kind == 'F' && t.lower);
    if (shifted_flow) continue;
    const int own = row.type == 'L' ? 1 : -1;
    FlowCutCall bounded, by_capacity;
    bounded.load(row);
    by_capacity.load(row);
    unbound_flows_keeping_capacity(&by_capacity);
    std::vector<int> cols = bounded.row_cols();
    std::vector<double> coefs = bounded.row_coefs();
    double rhs = bounded.model.rhs;
    if (own < 0) {
      for (double &c : coefs) c = -c;
      rhs = -rhs;
    }
    const int n = static_cast<int>(cols.size());
    for (int trial = 0; trial < 3; ++trial) {
      const std::vector<double> x = flow_fuzz::random_point(row, &gen);
      const FlosPoint pt = point_of(x, 1e-4);
      std::vector<int> cols_a, cols_b;
      std::vector<double> coefs_a, coefs_b;
      double rhs_a = 0, rhs_b = 0;
      bounded.relink();
      by_capacity.relink();
      const int a = divbandb_lifted_flow_cover(&bounded.mip.ctx, &bounded.ws, pt, n, cols.data(),
                                               coefs.data(), rhs, &cols_a, &coefs_a, &rhs_a);
      const int b =
          divbandb_lifted_flow_cover(&by_capacity.mip.ctx, &by_capacity.ws, pt, n, cols.data(),
                                     coefs.data(), rhs, &cols_b, &coefs_b, &rhs_b);
      ++compared;
      EXPECT_EQ(b, a) << seed;
      EXPECT_EQ(cols_b, cols_a) << seed;
      EXPECT_EQ(coefs_b, coefs_a) << seed;
      EXPECT_DOUBLE_EQ(rhs_b, rhs_a) << seed;
    }
  }
  EXPECT_GT(compared, 200);

  // A capacity above the column's own bound is not the link's capacity.
  FlowCutCall call;
  call.load({{{'F', 1, 3}, {'F', 1, 3}}, 'L', 4});
  call.ws.vub_coef[0] = 5;
  EXPECT_DOUBLE_EQ(sepwork_vub_capacity(call.ws, 0), 3);
  call.ws.vub_coef[0] = 2;
  EXPECT_DOUBLE_EQ(sepwork_vub_capacity(call.ws, 0), 2);
  call.ws.vub_link[0] = 0;
  EXPECT_DOUBLE_EQ(sepwork_vub_capacity(call.ws, 0), 3);
}
