// The pump's point measures and its fixing pass: the integer distance over unit or all columns
// (fixed columns never count), the objective of a point with its constant, and the fixing pass
// that measures against the model's own objective and gives the working model its objective back.
#include "mip/heuristics/pump_measures.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/heuristics/pump_model_swaps.h"
#include "mip/heuristics/pump_visit_store.h"
#include "model/solver_model.h"
#include "tests/mip/rounding_fixture.h"
#include "tests/mip/tree_fixture.h"

namespace {

struct PumpMeasuresTest : RoundingFixture {
  // Two binaries, a general integer in [0, 6], a continuous column.
  const DenseLp m{{{1, 1, 1, 1}}, "L", {9}, {2, -1, 3, 5}, {0, 0, 0, 0}, {1, 1, 6, 4}, 1, "BBIC"};
  void SetUp() override {
    RoundingFixture::SetUp();
    build_classified(m);
  }
  std::vector<double> by_position(const std::vector<double> &by_column) const {
    std::vector<double> r;
    for (int p = 0; p < ctx.ipdata.int_col_count; ++p)
      r.push_back(by_column[ctx.ipdata.int_col_list[p]]);
    return r;
  }
};

TEST_F(PumpMeasuresTest, DistanceCountsFreeIntegerColumns) {
  const std::vector<double> x = {0.25, 0.5, 2.5, 1.5};
  const std::vector<double> r = by_position({0, 1, 4, 0});
  EXPECT_DOUBLE_EQ(bnbheu_integer_distance(&ctx, x.data(), r.data(), 0), 0.25 + 0.5)
      << "all = 0 leaves the general column out";
  EXPECT_DOUBLE_EQ(bnbheu_integer_distance(&ctx, x.data(), r.data(), 1), 0.25 + 0.5 + 1.5);
  for (int p = 0; p < ctx.ipdata.int_col_count; ++p)
    ctx.ipdata.int_upper[p] = ctx.ipdata.int_lower[p];
  EXPECT_EQ(bnbheu_integer_distance(&ctx, x.data(), r.data(), 1), 0.0) << "all fixed";
}

TEST_F(PumpMeasuresTest, ObjectiveOfAPointHoldsTheConstant) {
  ctx.lpdata.obj_constant = 10;
  const std::vector<double> costs = {1, 2, 3, 4};
  const std::vector<double> x = {1, 1, 2, 0.5};
  EXPECT_DOUBLE_EQ(bnbheu_objective_of_point(&ctx, costs.data(), x.data()), 10 + 1 + 2 + 6 + 2);
}

// The guards give the model back on every path out of their scope.
TEST_F(PumpMeasuresTest, SwapsAreUndoneOnEveryExit) {
  double *own = model->obj_coef;
  const double own_constant = model->obj_const;
  const int32_t own_cols = model->num_cols;
  const std::vector<double> other = {9, 9, 9, 9};
  const auto leave_early = [&](bool early) {
    const PumpObjectiveSwap swap(model, other.data(), 42);
    const PumpColumnCountHide hide(model, 2);
    EXPECT_EQ(model->obj_coef[0], 9);
    EXPECT_EQ(model->num_cols, 2);
    if (early) return 1;
    throw 3;
  };
  EXPECT_EQ(leave_early(true), 1);
  EXPECT_THROW(leave_early(false), int);
  EXPECT_EQ(model->obj_coef, own);
  EXPECT_EQ(model->obj_const, own_constant);
  EXPECT_EQ(model->num_cols, own_cols);
}

// x0 (cost 4) and x1 (cost -4) cannot leave their cheaper bounds under a cutoff one above the
// root's bound. The working model carries another objective (the pump's), which the pass puts
// aside; the stored points follow the new bounds.
struct PumpFixingPassTest : TreeFixture {
  const DenseLp lp{{{1, 1, 1}}, "L", {5}, {4, -4, 0}, {0, 0, 0}, {1, 1, 1}, 1, "BBB"};
  void SetUp() override {
    TreeFixture::SetUp();
    build(lp);
    const int root = add_node(-1), child = add_node(root);
    ctx.tree.root_node = root;
    ctx.tree.cur_node = ctx.tree.last_node = child;
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = -4 + 1;
    ctx.settings.redcost_fix_cutoff = 0.99;
    ctx.relax.root_reduced_costs = lp.costs;
    ctx.relax.root_reduced_costs_valid = 1;
    ctx.relax.root_objective_for_fixing = -4;
  }
};

TEST_F(PumpFixingPassTest, FixesUnderTheOwnObjectiveAndRestoresTheModel) {
  std::vector<double> distance = {1, -1, 1};
  model->obj_const = 7;
  double *installed = model->obj_coef;
  for (int j = 0; j < 3; ++j) installed[j] = distance[j];
  PumpVisitStore store;
  ASSERT_EQ(bnbheu_cycle_store_create(&store, 4, 8), 1);
  std::vector<int> work(6);
  double a = 0, d = 0;
  std::vector<double> point(3);
  for (int p = 0; p < 3; ++p) point[p] = ctx.ipdata.int_col_list[p] == 1 ? 1 : 0;
  ASSERT_EQ(bnbheu_pump_cycle_check(&ctx, &store, point.data(), 1, 1, &a, &d, work.data(), 1), 0);
  int error = -1;
  EXPECT_EQ(bnbheu_pump_fixing_pass(&ctx, &store, lp.costs.data(), &error), 2);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(model->obj_coef, installed);
  EXPECT_EQ(model->obj_const, 7);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(model->obj_coef[j], distance[j]);
  EXPECT_EQ(ctx.node.col_lower[1], 1);
  EXPECT_EQ(store.start[1], 0u) << "x1 sits at its new lower bound: no entry left";
  EXPECT_EQ(bnbheu_pump_cycle_check(&ctx, &store, point.data(), 1, 1, &a, &d, work.data(), 1), 1);
  bnbheu_cycle_store_free(&store);
}

}  // namespace
