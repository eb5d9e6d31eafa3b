// The fixing heuristics' bookkeeping on small classified models: the propagation of a fixing
// through a set-packing row (and its conflict), a covering row of activity range exactly 1 (and
// a range just below), a forcing row; the undo of what a fixing implied; the first violated
// row; counts of fixings and of point conflicts and their release; the candidate order; the
// basis of a convex quadratic model; and the push of integer bounds into the model. While a run
// of the fixing heuristics holds the implication graph, a fixing also follows its implications
// transitively: on random 0-1 models every fixing left in place holds at every feasible point
// with the fixed value, and a conflict only where no feasible point has it.
#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "mip/heuristics/fixing_bookkeeping.h"
#include "mip/propagation/probe_closure.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/tree_fixture.h"
#include "tests/presolve/random_small_mip.h"

namespace {

struct FixingBookkeeping : TreeFixture {
  void make(const DenseLp &lp) {
    build(lp, 16);
    classify_rows();
    ctx.settings.feas_tol = 1e-6;
    ctx.settings.fixing_implications = 1;
  }
  void fix(int j, int v) { bandb_set_int_bounds(&ctx, int_pos(j), v, v); }
  int lower(int j) const { return ctx.ipdata.int_lower[int_pos(j)]; }
  int upper(int j) const { return ctx.ipdata.int_upper[int_pos(j)]; }
  std::vector<int> saved_lb, saved_ub;
  void save() {
    saved_lb = ctx.ipdata.int_lower;
    saved_ub = ctx.ipdata.int_upper;
  }
};

// x0 + x1 + x2 <= 1.
const DenseLp kPacking{{{1, 1, 1}}, "L", {1}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};

TEST_F(FixingBookkeeping, PackingRowFixesThePartnersAndUndoesThem) {
  make(kPacking);
  ASSERT_EQ(static_cast<unsigned char>(ctx.lpdata.row_class[0]), kRowSetPacking);
  save();
  fix(0, 1);
  EXPECT_EQ(bnbheu_propagate_fixing(&ctx, 0, saved_lb.data(), saved_ub.data()), 2);
  EXPECT_EQ(upper(1), 0);
  EXPECT_EQ(upper(2), 0);
  EXPECT_EQ(bnbheu_count_fixed(&ctx, saved_lb.data(), saved_ub.data()), 3);
  // Nothing to undo while the column itself is fixed; once freed, its partners come back.
  EXPECT_EQ(bnbheu_undo_row_implications(&ctx, 0, 1, saved_lb.data(), saved_ub.data()), 0);
  bandb_set_int_bounds(&ctx, int_pos(0), 0, 1);
  EXPECT_EQ(bnbheu_undo_row_implications(&ctx, 0, 1, saved_lb.data(), saved_ub.data()), 2);
  EXPECT_EQ(ctx.ipdata.int_lower, saved_lb);
  EXPECT_EQ(ctx.ipdata.int_upper, saved_ub);
  EXPECT_EQ(bnbheu_count_fixed(&ctx, nullptr, nullptr), 0);
  // Fixing at 0 implies nothing in a packing row.
  fix(0, 0);
  EXPECT_EQ(bnbheu_propagate_fixing(&ctx, 0, saved_lb.data(), saved_ub.data()), 0);
}

TEST_F(FixingBookkeeping, PackingConflictAndViolatedRow) {
  make(kPacking);
  fix(1, 1);
  EXPECT_EQ(bnbheu_find_violated_row(&ctx, 1), 0);
  fix(0, 1);
  EXPECT_EQ(bnbheu_propagate_fixing(&ctx, 0, nullptr, nullptr), -1);
  EXPECT_EQ(bnbheu_find_violated_row(&ctx, 0), ~0);
  // A continuous or free column propagates nothing.
  EXPECT_EQ(bnbheu_propagate_fixing(&ctx, 2, nullptr, nullptr), 0);
}

// x0 + x1 >= 1 with x0 fixed at 0 leaves an activity range of exactly 1: x1 is fixed at 1. The
// same row scaled by 0.999999 has a range just below 1 and fixes nothing.
struct CoveringRow : FixingBookkeeping, ::testing::WithParamInterface<double> {};

TEST_P(CoveringRow, FixesItsFreeColumnAtRangeOne) {
  const double scale = GetParam();
  make(DenseLp{{{scale, scale}}, "G", {scale}, {1, 1}, {0, 0}, {1, 1}, 1, "BB"});
  ctx.lpdata.row_class[0] = static_cast<char>(kRowSetCovering);
  fix(0, 0);
  const int fixed = scale == 1.0 ? 1 : 0;
  EXPECT_EQ(bnbheu_propagate_fixing(&ctx, 0, nullptr, nullptr), fixed);
  EXPECT_EQ(lower(1), fixed);
}

INSTANTIATE_TEST_SUITE_P(Scales, CoveringRow, ::testing::Values(1.0, 0.999999));

TEST_F(FixingBookkeeping, PointConflictsAndTheirRelease) {
  make(kPacking);
  save();
  fix(0, 0);
  fix(1, 1);
  const std::vector<double> point = {1, 1, 0.5};
  EXPECT_EQ(bnbheu_count_point_conflicts(&ctx, nullptr, 1e-6, saved_lb.data(), saved_ub.data()), 0);
  EXPECT_EQ(
      bnbheu_count_point_conflicts(&ctx, point.data(), 1e-6, saved_lb.data(), saved_ub.data()), 1);
  ASSERT_EQ(bnbheu_push_int_bounds(&ctx, ctx.ipdata.int_lower.data(), ctx.ipdata.int_upper.data()),
            0);
  EXPECT_EQ(model->upper[0], 0);
  EXPECT_EQ(model->lower[1], 1);
  EXPECT_EQ(
      bnbheu_release_point_conflicts(&ctx, point.data(), 1e-6, saved_lb.data(), saved_ub.data()),
      1);
  EXPECT_EQ(upper(0), 1);
  EXPECT_EQ(model->upper[0], 1);
  EXPECT_EQ(lower(1), 1) << "the point agrees with the fixing of x1";
  EXPECT_EQ(model->lower[1], 1);
}

TEST(FixingCandidatesTest, OrderAndFrontGroup) {
  // Columns 0..4, column 2 continuous.
  const int int_index[5] = {0, 1, -1, 2, 3};
  const double scores[5] = {0.5, 0, 9, 3, 1e-7};
  const double point[5] = {0, 2.3, 0, 0, -1.6};
  int order[4];
  FixingCandidate records[4];
  int front = -1;
  bnbheu_order_candidates(5, int_index, scores, point, order, records, 0, nullptr, &front);
  EXPECT_EQ(front, 2);
  // Front: column 4 (0.4 from -2) before column 1 (0.3 from 2); the back by |score|.
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{3, 1, 2, 0}));
  const int no_basic[5] = {-1, -1, -1, -2, -1};
  bnbheu_order_candidates(5, int_index, scores, nullptr, order, records, 1, no_basic, &front);
  EXPECT_EQ(front, 0);
  EXPECT_EQ(std::vector<int>(order, order + 4), (std::vector<int>{2, 0, 3, 1}));
}

TEST_F(FixingBookkeeping, ConvexQuadraticModelGivesNoBasis) {
  make(kPacking);
  ctx.lpdata.quad_terms = 1;
  ctx.lpdata.convex = 1;
  std::vector<int> cols(3, 7), rows(1, 7);
  EXPECT_EQ(bnbheu_get_basis(&ctx, model, cols.data(), rows.data()), 0);
  EXPECT_EQ(cols, (std::vector<int>{7, 7, 7}));
  EXPECT_EQ(rows, (std::vector<int>{7}));
}

// x0 + x1 <= 1 and x2 - x1 <= 0: fixing x0 at 1 forces x1 to 0 through the packing row, and x2
// to 0 only through the implication row's clique side, which the held graph follows.
const DenseLp kPackingAndImplication{
    {{1, 1, 0}, {0, -1, 1}}, "LL", {1, 0}, {-1, -1, -1}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};

TEST_F(FixingBookkeeping, HeldGraphImplicationsAreFollowed) {
  make(kPackingAndImplication);
  save();
  fix(0, 1);
  EXPECT_EQ(bnbheu_propagate_fixing(&ctx, 0, saved_lb.data(), saved_ub.data()), 1);
  EXPECT_EQ(upper(1), 0);
  EXPECT_EQ(upper(2), 1) << "the rows alone leave x2 free";
  ctx.ipdata.int_lower = saved_lb;
  ctx.ipdata.int_upper = saved_ub;
  reset_activity();
  {
    const FixingImplicationsScope implications(&ctx);
    ASSERT_GT(ctx.heuristics.fixing_graph.clique_sides, 0);
    fix(0, 1);
    EXPECT_EQ(bnbheu_propagate_fixing(&ctx, 0, saved_lb.data(), saved_ub.data()), 2);
    EXPECT_EQ(upper(1), 0);
    EXPECT_EQ(upper(2), 0);
    // With x2 at 1 the same fixing admits no point.
    bandb_set_int_bounds(&ctx, int_pos(0), 0, 1);
    bandb_set_int_bounds(&ctx, int_pos(1), 0, 1);
    bandb_set_int_bounds(&ctx, int_pos(2), 1, 1);
    fix(0, 1);
    EXPECT_EQ(bnbheu_propagate_fixing(&ctx, 0, saved_lb.data(), saved_ub.data()), -1);
  }
  EXPECT_EQ(ctx.heuristics.fixing_graph.clique_sides, 0) << "no graph outside the run";
}

TEST_F(FixingBookkeeping, FixingsWithImplicationsKeepEveryFeasiblePoint) {
  std::mt19937 gen(1447);
  RandomMipShape shape;
  shape.max_width = 1;
  shape.low_lower = 0;
  int extra = 0, conflicts = 0, models = 0;
  for (int round = 0; round < 80; ++round) {
    SCOPED_TRACE(round);
    const DenseLp lp = random_small_mip(gen, shape);
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(lp, lp.lower, lp.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    if (round > 0) fresh();
    make(lp);
    ++models;
    save();
    const int n = static_cast<int>(lp.costs.size());
    for (int c = 0; c < n; ++c) {
      for (int v = 0; v <= 1; ++v) {
        int alone = 0;
        for (const bool with_graph : {false, true}) {
          ctx.ipdata.int_lower = saved_lb;
          ctx.ipdata.int_upper = saved_ub;
          reset_activity();
          const FixingImplicationsScope implications(&ctx);
          if (!with_graph) ctx.heuristics.fixing_graph.clique_sides = 0;
          fix(c, v);
          const int k = bnbheu_propagate_fixing(&ctx, c, saved_lb.data(), saved_ub.data());
          bool any = false;
          for (const std::vector<double> &x : points) {
            if (x[c] != v) continue;
            any = true;
            if (k < 0) continue;
            for (int j = 0; j < n; ++j) {
              EXPECT_GE(x[j], lower(j)) << "column " << c << " at " << v << ": " << j;
              EXPECT_LE(x[j], upper(j)) << "column " << c << " at " << v << ": " << j;
            }
          }
          if (k < 0) {
            EXPECT_FALSE(any) << "a conflict where a feasible point has column " << c << " at "
                              << v;
            conflicts += with_graph;
          }
          if (!with_graph) alone = k;
          if (with_graph && alone >= 0 && k > alone) ++extra;
        }
      }
    }
  }
  EXPECT_EQ(models, 80);
  EXPECT_GT(extra, 5) << "the graph fixes more than the rows alone";
  EXPECT_GT(conflicts, 5);
}

}  // namespace
