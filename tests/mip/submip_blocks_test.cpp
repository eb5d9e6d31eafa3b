// The restricted sub-MIP on a model the search has split into independent blocks: on random
// block models of either sense, with every other integer column fixed at a feasible point, each
// block's stored part is the enumerated optimum of the block as its passes see it (with the
// caller's fixings in a first pass, without them in a second), with or without a reference
// point; the parts compose a feasible incumbent; and the model's types, bounds (the caller's
// fixings stay), parameters, cut pool and the integer data come back as they were; a block's
// pass stopped at its own iteration limit leaves the later blocks their passes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "mip/blocks/block_structure.h"
#include "mip/context/block_state.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/submip_blocks.h"
#include "mip/heuristics/submip_restricted.h"
#include "model/cut_pool.h"
#include "model/routine_handle.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/heuristic_context_fixture.h"
#include "tests/mip/random_block_mip.h"
#include "tests/presolve/mip_replay.h"
#include "zunka.h"

namespace {

TEST(BlockPassTime, SecondPassShareOfTheWork) {
  // T = 12 s over 3 blocks: a block with fewer than half of the integers and more than 20 of
  // them gets T / 3 + 1, any other T / 2.
  EXPECT_DOUBLE_EQ(bnbheu_block_second_pass_time(12, 3, 21, 60), 5);
  EXPECT_DOUBLE_EQ(bnbheu_block_second_pass_time(12, 3, 20, 60), 6);
  EXPECT_DOUBLE_EQ(bnbheu_block_second_pass_time(12, 3, 30, 60), 6);
  EXPECT_DOUBLE_EQ(bnbheu_block_second_pass_time(12, 3, 29, 60), 5);
}

// One configuration of the passes: the mode and whether a reference point is handed.
struct BlockPassCase {
  int mode;
  bool with_reference;
};

struct BlockModelRun : HeuristicContextRun {
  // The whole model set up with its blocks of five columns each, as the block split leaves them.
  void start_blocks(const RandomBlockMip &r) {
    ASSERT_NO_FATAL_FAILURE(start(r.whole));
    std::vector<std::vector<int>> lists(r.blocks.size());
    for (size_t b = 0; b < lists.size(); ++b)
      for (int k = 0; k < 5; ++k) lists[b].push_back(static_cast<int>(5 * b) + k);
    ASSERT_EQ(knapsolve_build_block_structure(&ctx, lists), 0);
    const int begin[2] = {0, 1}, column = 0;
    const double one = 1, rhs = lp.upper[0];
    const char sense = 'L';
    ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, &one, &column, &rhs, 0), 0);
  }
  std::vector<unsigned char> types() const {
    return std::vector<unsigned char>(model->var_types, model->var_types + model->num_cols);
  }
  std::vector<double> model_bounds() const {
    std::vector<double> v(model->lower, model->lower + model->num_cols);
    v.insert(v.end(), model->upper, model->upper + model->num_cols);
    return v;
  }
  // A block model of `count` blocks with a feasible point, every other integer column fixed at
  // it; false when the draw has no feasible point.
  bool draw_fixed(std::mt19937 &gen, int count, RandomBlockMip *r, std::vector<double> *point) {
    RandomMipShape shape;
    shape.max_width = 2;
    *r = random_block_mip(gen, shape, count);
    point->assign(r->whole.costs.size(), 0);
    for (int b = 0; b < count; ++b) {
      std::vector<std::vector<double>> points;
      enumerate_feasible_points(r->blocks[b], r->blocks[b].lower, r->blocks[b].upper,
                                [&](const std::vector<double> &x, double) { points.push_back(x); });
      if (points.empty()) return false;
      std::copy_n(points[gen() % points.size()].begin(), 5, point->begin() + 5 * b);
    }
    start_blocks(*r);
    std::vector<double> lower, upper;
    fix_every_other_at(*point, &lower, &upper);
    return true;
  }
  // The restricted sub-MIP over the blocks with saved bounds, mode 0, no reference point.
  int solve_blocks(int *improved) {
    std::vector<double> saved_point(model->num_cols);
    std::vector<int> cuts(8, -1);
    int error = 0, exhausted = -1, optimal = -1, stopped_early = -1, no_solution = -1,
        presolve_solved = -1;
    model->mip_active = 1;  // the types change as inside a solve
    bnbheu_solve_restricted_submip(&ctx, saved_point.data(), 10, 36000, 36000, 4, &error,
                                   &exhausted, &optimal, &stopped_early, &no_solution, improved,
                                   &presolve_solved, saved_lb.data(), saved_ub.data(), nullptr, 0,
                                   cuts.data());
    model->mip_active = 0;
    return error;
  }
};

struct BlockRestrictedRun : BlockModelRun, testing::WithParamInterface<BlockPassCase> {};

// The conflict graph of every literal pair of two 0-1 columns of one block that no feasible
// point of the block holds together, for the search's context to hand on.
ConflictGraph *enumerated_block_graph(const RandomBlockMip &r) {
  const int n = static_cast<int>(r.whole.costs.size());
  ConflictGraph *g = bnbgraph_create(n, 4 * n * n);
  for (size_t b = 0; b < r.blocks.size(); ++b) {
    const DenseLp &block = r.blocks[b];
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(block, block.lower, block.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    for (int i = 0; i < 5; ++i)
      for (int k = i + 1; k < 5; ++k)
        for (int vi = 0; vi < 2; ++vi)
          for (int vk = 0; vk < 2; ++vk) {
            if (block.lower[i] != 0 || block.upper[i] != 1 || block.lower[k] != 0 ||
                block.upper[k] != 1)
              continue;
            const bool together = std::any_of(points.begin(), points.end(), [&](const auto &x) {
              return x[i] == vi && x[k] == vk;
            });
            const int u = static_cast<int>(5 * b) + i, v = static_cast<int>(5 * b) + k;
            if (!together) bnbgraph_add_edge(g, vi ? u : n + u, vk ? v : n + v, 1, 0);
          }
  }
  return g;
}

// The columns of block b of whole-model bounds.
std::vector<double> block_slice(const std::vector<double> &v, int b) {
  return std::vector<double>(v.begin() + 5 * b, v.begin() + 5 * b + 5);
}

TEST_P(BlockRestrictedRun, PartsAreTheBlocksEnumeratedOptima) {
  const BlockPassCase c = GetParam();
  std::mt19937 gen(4099 + 7 * c.mode + c.with_reference);
  RandomMipShape shape;
  shape.max_width = 2;
  int runs = 0, maximising = 0, unfitting = 0;
  for (int round = 0; round < 60 && runs < 12; ++round) {
    const RandomBlockMip r = random_block_mip(gen, shape, 2 + round % 2);
    const int count = static_cast<int>(r.blocks.size());
    // A feasible point, block by block.
    std::vector<double> point(r.whole.costs.size());
    bool feasible = true;
    for (int b = 0; b < count && feasible; ++b) {
      std::vector<std::vector<double>> points;
      enumerate_feasible_points(r.blocks[b], r.blocks[b].lower, r.blocks[b].upper,
                                [&](const std::vector<double> &x, double) { points.push_back(x); });
      feasible = !points.empty();
      if (feasible) std::copy_n(points[gen() % points.size()].begin(), 5, point.begin() + 5 * b);
    }
    if (!feasible) continue;
    SCOPED_TRACE(round);
    ++runs;
    maximising += r.whole.sense < 0;
    ASSERT_NO_FATAL_FAILURE(start_blocks(r));
    // The search's graph reaches the second passes' presolve, which only reads it.
    ctx.conflict_graph = enumerated_block_graph(r);
    ASSERT_NE(ctx.conflict_graph, nullptr);
    const ConflictGraph graph_before = *ctx.conflict_graph;
    std::vector<double> lower, upper;
    ASSERT_NO_FATAL_FAILURE(fix_every_other_at(point, &lower, &upper));
    // What each block's passes see: the caller's fixings in a first pass, none in a second.
    std::vector<double> expected(count);
    for (int b = 0; b < count; ++b) {
      const DenseLp &block = r.blocks[b];
      expected[b] = c.mode >= 2
                        ? enumerated_optimum(block, block.lower, block.upper)
                        : enumerated_optimum(block, block_slice(lower, b), block_slice(upper, b));
    }
    const HeuristicVisibleState before = visible_state();
    const std::vector<unsigned char> types_before = types();
    const std::vector<double> bounds_before = [&] {
      std::vector<double> v(model->lower, model->lower + model->num_cols);
      v.insert(v.end(), model->upper, model->upper + model->num_cols);
      return v;
    }();
    model->mip_active = 1;  // the types change as inside a solve
    std::vector<double> saved_point(point.size());
    std::vector<int> cuts(8, -1);
    int error = 0, exhausted = -1, optimal = -1, stopped_early = -1, no_solution = -1, improved = 0,
        presolve_solved = -1;
    bnbheu_solve_restricted_submip(&ctx, saved_point.data(), 10, 36000, 36000, 4, &error,
                                   &exhausted, &optimal, &stopped_early, &no_solution, &improved,
                                   &presolve_solved, saved_lb.data(), saved_ub.data(),
                                   c.with_reference ? point.data() : nullptr, c.mode, cuts.data());
    model->mip_active = 0;
    EXPECT_EQ(error, 0);
    EXPECT_EQ(exhausted + optimal + stopped_early + no_solution, 0);
    EXPECT_EQ(improved, 1);
    EXPECT_TRUE(visible_state() == before) << "integer data, bounds, parameters and pool back";
    EXPECT_EQ(types(), types_before);
    EXPECT_EQ(ctx.conflict_graph->target, graph_before.target);
    EXPECT_EQ(ctx.conflict_graph->head, graph_before.head);
    std::vector<double> bounds_after(model->lower, model->lower + model->num_cols);
    bounds_after.insert(bounds_after.end(), model->upper, model->upper + model->num_cols);
    EXPECT_EQ(bounds_after, bounds_before);
    const BnbBlockState &bl = ctx.blocks;
    double sum = 0;
    for (int b = 0; b < count; ++b) {
      ASSERT_EQ(bl.block_status[b], kBlockHasPart) << b;
      const double stored = r.whole.sense * bl.block_inc_obj[b];
      // Without a reference the other blocks are relaxed, and a relaxed part that happens to be
      // integral may be better than what the first pass sees of its block.
      if (c.mode < 2 && !c.with_reference) {
        EXPECT_LE(stored, expected[b] + 1e-9) << b;
        EXPECT_GE(stored,
                  enumerated_optimum(r.blocks[b], r.blocks[b].lower, r.blocks[b].upper) - 1e-9)
            << b;
      } else {
        EXPECT_NEAR(stored, expected[b], 1e-9) << b;
      }
      sum += stored;
    }
    // The composed point becomes the incumbent when it holds the model, whose bounds keep the
    // caller's fixings outside the block being solved: always after first passes; after second
    // passes the last composition that held is the incumbent, and no better than the parts.
    DenseLp fixed = r.whole;
    fixed.lower = lower;
    fixed.upper = upper;
    const bool fits = mip_point_violation(fixed, bl.block_solution).empty();
    if (c.mode < 2) {
      EXPECT_TRUE(fits);
    }
    if (fits) {
      ASSERT_EQ(ctx.outcome.mip_status, 3);
      EXPECT_NEAR(incumbent_min_objective(), sum, 1e-9);
    }
    if (ctx.outcome.mip_status == 3) {
      EXPECT_GE(incumbent_min_objective(), sum - 1e-9);
      const std::vector<double> x = incumbent_point();
      EXPECT_EQ(mip_point_violation(r.whole, x), "");
      EXPECT_EQ(model->mip_solution->status, 5);
      EXPECT_EQ(saved_point, x);
    }
    EXPECT_EQ(mip_point_violation(r.whole, bl.block_solution), "") << "the parts hold the model";
    unfitting += !fits;
    ASSERT_NO_FATAL_FAILURE(take_back_fixings());
    EXPECT_EQ(std::vector<double>(model->lower, model->lower + model->num_cols), r.whole.lower);
  }
  EXPECT_GE(runs, 10);
  EXPECT_GE(maximising, 2);
  EXPECT_LT(maximising, runs - 1);
  if (c.mode >= 2) {
    EXPECT_GT(unfitting, 0) << "some second passes leave the caller's fixings";
  }
}

INSTANTIATE_TEST_SUITE_P(Modes, BlockRestrictedRun,
                         testing::Values(BlockPassCase{0, false}, BlockPassCase{0, true},
                                         BlockPassCase{2, false}, BlockPassCase{2, true}),
                         [](const testing::TestParamInfo<BlockPassCase> &info) {
                           return "Mode" + std::to_string(info.param.mode) +
                                  (info.param.with_reference ? "WithReference" : "Relaxed");
                         });

// Which block's pass runs, read from the types of the model the callback hears from (a pass
// makes the integer columns of the other blocks continuous in the sub-MIP's own problem; a
// presolved one, with fewer columns, tells nothing), and a stop asked in the pass of one block.
// The caller's model keeps its types in every call.
struct PassWatch {
  const SolverModel *model = nullptr;
  std::vector<unsigned char> types;  // the caller's, before the passes
  int blocks = 0;
  int stop_in = -1;
  MipBnbContext *ctx = nullptr;  // whose deadline passes in block deadline_in's pass
  int deadline_in = -1;
  int retyped_caller = 0;
  std::vector<int> calls;  // per block
};

// The callback gets the caller's handle; the block's sub-MIP answers through it.
int watch_passes(SolverModel *handed, int, void *data) {
  auto *w = static_cast<PassWatch *>(data);
  const SolverModel *sub = routine_answering_model(handed);
  w->retyped_caller +=
      std::vector<unsigned char>(w->model->var_types, w->model->var_types + w->model->num_cols) !=
      w->types;
  if (sub->num_cols != w->model->num_cols) return 0;
  int current = -1, typed = 0;
  for (int b = 0; b < w->blocks; ++b) {
    bool integer = false;
    for (int k = 0; k < 5; ++k) integer = integer || sub->var_types[5 * b + k] != 'C';
    if (integer) current = b, ++typed;
  }
  if (typed != 1) return 0;
  ++w->calls[current];
  if (current == w->deadline_in) w->ctx->heuristics.wall_deadline = 0;
  return current == w->stop_in ? 1 : 0;
}

// Gives the run a time limit, so that the sub-MIP asks the callback at its start, its presolve
// and relaxations at every report, and hears each block's pass through `watch`.
void watch_block_passes(BlockModelRun *run, PassWatch *watch, int blocks) {
  run->ctx.settings.has_time_limit = 1;
  run->ctx.settings.timlim = 3600;
  run->model->lp_params->callbackfreq = 0;
  watch->model = run->model;
  watch->types = run->types();
  watch->blocks = blocks;
  watch->calls.assign(blocks, 0);
  ASSERT_EQ(ZKsetCallback(run->model, watch_passes, watch), 0);
}

// Three blocks, a stop asked while the second block's sub-MIP runs: the passes end there with
// 2023, the third block's pass never runs, the first keeps the part its pass stored, and the
// model comes back as it was.
TEST_F(BlockModelRun, StopInTheSecondBlockLeavesTheThirdUnsolved) {
  std::mt19937 gen(9311);
  int runs = 0;
  for (int round = 0; round < 40 && runs < 4; ++round) {
    RandomBlockMip r;
    std::vector<double> point;
    if (!draw_fixed(gen, 3, &r, &point)) continue;
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(round);
    ++runs;
    PassWatch watch;
    watch.stop_in = 1;
    ASSERT_NO_FATAL_FAILURE(watch_block_passes(this, &watch, 3));
    const HeuristicVisibleState before = visible_state();
    const std::vector<unsigned char> types_before = types();
    const std::vector<double> bounds_before = model_bounds();
    int improved = 0;
    EXPECT_EQ(solve_blocks(&improved), ZKERR_USER_INTERRUPT);
    ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
    EXPECT_GT(watch.calls[0], 0);
    EXPECT_GT(watch.calls[1], 0);
    EXPECT_EQ(watch.calls[2], 0) << "the third block was solved";
    EXPECT_EQ(watch.retyped_caller, 0);
    EXPECT_EQ(ctx.blocks.block_status[0], kBlockHasPart);
    EXPECT_EQ(improved, 1);
    EXPECT_TRUE(visible_state() == before) << "integer data, bounds, parameters and pool back";
    EXPECT_EQ(types(), types_before);
    EXPECT_EQ(model_bounds(), bounds_before);
    ASSERT_NO_FATAL_FAILURE(take_back_fixings());
  }
  EXPECT_EQ(runs, 4);
}

// Three blocks, the caller's deadline passing while the first block's sub-MIP runs: the passes
// end with 2017 after that block, and neither later block starts a search.
TEST_F(BlockModelRun, PassedDeadlineLeavesTheLaterBlocksUnsolved) {
  std::mt19937 gen(5531);
  int runs = 0;
  for (int round = 0; round < 40 && runs < 4; ++round) {
    RandomBlockMip r;
    std::vector<double> point;
    if (!draw_fixed(gen, 3, &r, &point)) continue;
    ASSERT_FALSE(HasFatalFailure());
    SCOPED_TRACE(round);
    ++runs;
    PassWatch watch;
    watch.ctx = &ctx;
    watch.deadline_in = 0;
    ASSERT_NO_FATAL_FAILURE(watch_block_passes(this, &watch, 3));
    const std::vector<unsigned char> types_before = types();
    const std::vector<double> bounds_before = model_bounds();
    int improved = 0;
    // The deadline is no error of the restricted solve.
    EXPECT_EQ(solve_blocks(&improved), 0);
    ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
    ctx.heuristics.wall_deadline = -1;
    EXPECT_GT(watch.calls[0], 0);
    EXPECT_EQ(watch.calls[1], 0) << "the second block was solved";
    EXPECT_EQ(watch.calls[2], 0) << "the third block was solved";
    EXPECT_EQ(types(), types_before);
    EXPECT_EQ(model_bounds(), bounds_before);
    ASSERT_NO_FATAL_FAILURE(take_back_fixings());
  }
  EXPECT_EQ(runs, 4);
}

// Three blocks whose sub-MIPs start from a parameter block with an iteration limit of 0, so
// that a pass that solves a relaxation stops at that limit: while the caller has no limit of its
// own every block gets its pass and the passes end without error; with the caller's own limit
// spent the first pass that stops ends the passes with 2016, the later blocks starting no search.
TEST_F(BlockModelRun, BlockIterationLimitLeavesTheLaterBlocksTheirTurn) {
  for (const double own_limit : {-1.0, 0.0}) {
    std::mt19937 gen(4409);
    int runs = 0, stops = 0;
    for (int round = 0; round < 60 && runs < 8; ++round) {
      RandomBlockMip r;
      std::vector<double> point;
      if (!draw_fixed(gen, 3, &r, &point)) continue;
      ASSERT_FALSE(HasFatalFailure());
      SCOPED_TRACE("round " + std::to_string(round) + ", own limit " + std::to_string(own_limit));
      ++runs;
      ctx.params.mip_itrlim = 0;
      ctx.settings.itr_limit = own_limit;
      PassWatch watch;
      ASSERT_NO_FATAL_FAILURE(watch_block_passes(this, &watch, 3));
      int improved = 0;
      const int error = solve_blocks(&improved);
      ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
      EXPECT_GT(watch.calls[0], 0);
      if (own_limit < 0) {
        EXPECT_EQ(error, 0);
        EXPECT_GT(watch.calls[1], 0) << "the second block was not solved";
        EXPECT_GT(watch.calls[2], 0) << "the third block was not solved";
      } else {
        EXPECT_TRUE(error == 0 || error == ZKERR_ITERATION_LIMIT) << error;
        stops += error == ZKERR_ITERATION_LIMIT;
        // The blocks that ran come first: none runs after one that did not.
        EXPECT_FALSE(watch.calls[1] == 0 && watch.calls[2] > 0);
        if (error == 0) {
          EXPECT_GT(watch.calls[2], 0) << "the passes ended early without a stop";
        }
      }
      ASSERT_NO_FATAL_FAILURE(take_back_fixings());
    }
    EXPECT_EQ(runs, 8);
    if (own_limit >= 0) {
      EXPECT_GT(stops, 0);
    }
  }
}

// A search that itself serves a block pass (reference mode 1: every gap infinite) solves the
// blocks as one model: no block pass runs (the types never change), and the incumbent is the
// restricted optimum of the whole model; the same call at reference mode 0 runs every block's
// pass.
TEST_F(BlockModelRun, BlockPassSubMipSolvesTheWholeModel) {
  std::mt19937 gen(7717);
  int runs = 0;
  for (int round = 0; round < 60 && runs < 8; ++round) {
    const int count = 2 + round % 2;
    RandomBlockMip r;
    std::vector<double> point;
    if (!draw_fixed(gen, count, &r, &point)) continue;
    ASSERT_FALSE(HasFatalFailure());
    const int ref_mode = runs % 2;
    SCOPED_TRACE("round " + std::to_string(round) + ", reference mode " + std::to_string(ref_mode));
    ++runs;
    DenseLp fixed = r.whole;
    fixed.lower.assign(model->lower, model->lower + model->num_cols);
    fixed.upper.assign(model->upper, model->upper + model->num_cols);
    const double expected = enumerated_optimum(fixed, fixed.lower, fixed.upper);
    ctx.progress.log_mode = ref_mode;
    PassWatch watch;
    ASSERT_NO_FATAL_FAILURE(watch_block_passes(this, &watch, count));
    int improved = 0;
    EXPECT_EQ(solve_blocks(&improved), 0);
    ASSERT_EQ(ZKsetCallback(model, nullptr, nullptr), 0);
    EXPECT_EQ(improved, 1);
    EXPECT_EQ(watch.retyped_caller, 0);
    for (int b = 0; b < count; ++b) {
      if (ref_mode == 0) {
        EXPECT_GT(watch.calls[b], 0) << b;
      } else {
        EXPECT_EQ(watch.calls[b], 0) << b;
      }
    }
    if (ref_mode == 1) {
      ASSERT_EQ(ctx.outcome.mip_status, 3);
      EXPECT_NEAR(incumbent_min_objective(), expected, 1e-9);
    }
    ASSERT_NO_FATAL_FAILURE(take_back_fixings());
  }
  EXPECT_EQ(runs, 8);
}

}  // namespace
