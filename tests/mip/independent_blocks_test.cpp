// Candidate points offered block by block to a set-up context whose columns fall into two
// independent blocks: the parts each block keeps (integral and strictly better only), the
// composed point that becomes the incumbent only once every block holds a part and only when it
// holds the model, the block cutoffs' margins; and the block selection of the tree search, which
// keeps or switches the active block and carries each block's bounds across the switches; and
// node fixing's block pass, whose bound from the root relaxation holds block by block where the
// relaxation separates the blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "core/timestamp.h"
#include "mip/blocks/block_selection.h"
#include "mip/blocks/block_structure.h"
#include "mip/blocks/independent_blocks.h"
#include "mip/context/bnb_context.h"
#include "mip/context/node_heap.h"
#include "mip/context/node_pool.h"
#include "mip/entry/mip_view_services.h"
#include "mip/propagation/node_fixing.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/tree_setup.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/random_block_mip.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"

namespace {

//   min x0 + x1 + 3 x2 + x3  s.t.  x0 + x1 >= 1.5,  x2 + x3 >= 1.5,  integers in [0, 3]:
//   block 1 is {x0, x1}, block 2 {x2, x3}.
DenseLp two_blocks(int sense = 1) {
  return DenseLp{{{1, 1, 0, 0}, {0, 0, 1, 1}},
                 "GG",
                 {1.5, 1.5},
                 {1, 1, 3, 1},
                 {0, 0, 0, 0},
                 {3, 3, 3, 3},
                 sense,
                 "IIII"};
}

// The largest violation of a bound or a row of `lp` at x.
double violation_of(const DenseLp &lp, const std::vector<double> &x) {
  double worst = 0;
  for (size_t j = 0; j < x.size(); ++j)
    worst = std::max({worst, lp.lower[j] - x[j], x[j] - lp.upper[j]});
  for (size_t i = 0; i < lp.a.size(); ++i) {
    double act = 0;
    for (size_t j = 0; j < x.size(); ++j) act += lp.a[i][j] * x[j];
    if (lp.types[i] != 'G') worst = std::max(worst, act - lp.rhs[i]);
    if (lp.types[i] != 'L') worst = std::max(worst, lp.rhs[i] - act);
  }
  return worst;
}

struct BlocksTest : ModelFixture {
  SearchContext ctx;
  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }
  void setup(const DenseLp &lp, const std::vector<std::vector<int>> &groups = {{0, 1}, {2, 3}}) {
    load_dense_lp(model, lp);
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    ctx.settings.relaxation_rounding = 0;
    split(groups);
  }
  // The block data as the block split leaves it: no parts, no bounds, no active block.
  void split(const std::vector<std::vector<int>> &groups) {
    BnbBlockState &bl = ctx.blocks;
    const int n = ctx.lpdata.col_count, count = static_cast<int>(groups.size());
    bl.block_count = count;
    bl.cur_block = -1;
    bl.col_block.assign(n, -1);
    bl.block_columns.clear();
    bl.block_column_end.clear();
    for (int b = 0; b < count; ++b) {
      for (int j : groups[b]) {
        bl.block_columns.push_back(j);
        bl.col_block[j] = b + 1;
      }
      bl.block_column_end.push_back(static_cast<int>(bl.block_columns.size()));
    }
    bl.block_status.assign(count, kBlockNoPart);
    bl.block_inc_obj.assign(count, ctx.lpdata.obj_sign * 1e30);
    bl.block_cutoff.assign(count, 1e30);
    bl.block_best_bound.assign(count, -1e30);
    bl.block_node_count.assign(count, 0);
    bl.block_solution.assign(n, 0);
  }
  int offer(std::vector<double> x, int install = 1) {
    int error = -1;
    const int r = bandb_offer_block_solution(&ctx, x.data(), 3, install, &error, -1, 0);
    EXPECT_EQ(error, 0);
    return r;
  }
  std::vector<double> composed() const { return ctx.blocks.block_solution; }
};

TEST_F(BlocksTest, APartIsStoredOnlyWhenIntegralAndStrictlyBetter) {
  setup(two_blocks());
  // Block 1 integral (value 2), block 2 fractional: only block 1's part, and no incumbent.
  EXPECT_EQ(offer({1, 1, 0.5, 1}), kBlockOfferNothing);
  EXPECT_EQ(ctx.blocks.block_status, (std::vector<int>{kBlockHasPart, kBlockNoPart}));
  EXPECT_EQ(ctx.blocks.block_inc_obj[0], 2);
  EXPECT_EQ(ctx.blocks.block_first_part_count, 1);
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  // A part of equal value does not replace the stored one.
  EXPECT_EQ(offer({2, 0, 0.5, 1}), kBlockOfferNothing);
  EXPECT_EQ(composed()[0], 1);
  // Block 2 takes x3 = 2 (value 2): every block holds a part, the composed (1, 1, 0, 2) with
  // objective 4 becomes the incumbent.
  EXPECT_EQ(offer({0.5, 0.5, 0, 2}), kBlockOfferComplete);
  EXPECT_EQ(composed(), (std::vector<double>{1, 1, 0, 2}));
  EXPECT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, 4);
  EXPECT_DOUBLE_EQ(ctx.blocks.block_objective, 4);
  EXPECT_EQ(ctx.model->mip_solution->ltype, 3);
  // A point that stores nothing composes nothing.
  EXPECT_EQ(offer({0, 2, 3, 0.5}), kBlockOfferNothing);
  EXPECT_EQ(composed(), (std::vector<double>{1, 1, 0, 2}));
  // Without `install` a complete point is composed but not installed.
  ctx.blocks.block_status[0] = kBlockClosed;
  EXPECT_EQ(offer({0, 0, 0, 1.5}, 0), kBlockOfferNothing);
  EXPECT_EQ(offer({5, 5, 0, 1}, 0), kBlockOfferNothing);
  EXPECT_EQ(composed(), (std::vector<double>{1, 1, 0, 1}))
      << "the closed block keeps its part; block 2's better part (1) is stored";
  EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, 4);
}

// A value beyond the int range is measured as any other: 5e9 + 0.5 is no part of its block.
TEST_F(BlocksTest, AValueBeyondTheIntRangeIsMeasuredForIntegrality) {
  DenseLp lp = two_blocks();
  lp.upper = {1e10, 1e10, 1e10, 1e10};
  setup(lp);
  struct Case {
    double x0;
    int status;
  } cases[] = {{5e9 + 0.5, kBlockNoPart}, {-0.5 + 3e9, kBlockNoPart}, {5e9, kBlockHasPart}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.x0);
    split({{0, 1}, {2, 3}});
    EXPECT_EQ(offer({c.x0, 1, 0.5, 1}), kBlockOfferNothing);
    EXPECT_EQ(ctx.blocks.block_status[0], c.status);
  }
}

TEST_F(BlocksTest, AMaximisedBlockKeepsTheLargerPart) {
  setup(two_blocks(-1));
  EXPECT_EQ(offer({1, 1, 3, 3}), kBlockOfferComplete);
  EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, 14);
  EXPECT_EQ(offer({3, 3, 0, 0}), kBlockOfferComplete);
  EXPECT_EQ(composed(), (std::vector<double>{3, 3, 3, 3}));
  EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, 18);
  EXPECT_LT(ctx.blocks.block_cutoff[0], 1e30);
  EXPECT_GT(ctx.blocks.block_cutoff[0], -6) << "cutoff in the minimising sense above -6";
  EXPECT_LT(ctx.blocks.block_cutoff[0], -6 + 1e-3);
}

// A composed point is only a candidate: when the blocks' parts together break a row of the model
// (here x0 + x2 <= 1 joins what the split took apart), it does not become the incumbent.
TEST_F(BlocksTest, AComposedPointThatBreaksTheModelIsNotInstalled) {
  DenseLp lp = two_blocks();
  lp.a.push_back({1, 0, 1, 0});
  lp.types += 'L';
  lp.rhs.push_back(1);
  setup(lp);
  EXPECT_EQ(offer({2, 0, 0.5, 0.5}), kBlockOfferNothing);
  EXPECT_EQ(offer({0.5, 0.5, 2, 0}), kBlockOfferComplete);
  EXPECT_EQ(composed(), (std::vector<double>{2, 0, 2, 0}));
  EXPECT_EQ(ctx.outcome.mip_status, 0);
}

// The incumbent update offers its points to the blocks first; one that breaks a row gives no
// block a part, though its parts are integral and better: a block holding such a part would
// take its value for a cutoff and prune its own optimum.
TEST_F(BlocksTest, APointThatBreaksARowGivesNoBlockAPart) {
  setup(two_blocks());
  int error = -1;
  // (0, 0, 0, 2) breaks x0 + x1 >= 1.5; block 1's part would be worth 0.
  std::vector<double> x = {0, 0, 0, 2};
  bandb_new_incumbent(&ctx, x.data(), 2, -1, 0, 0, 0, -1, &error, 3);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ctx.blocks.block_status, (std::vector<int>{kBlockNoPart, kBlockNoPart}));
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  x = {1, 1, 0, 2};
  bandb_new_incumbent(&ctx, x.data(), 4, -1, 0, 0, 0, -1, &error, 3);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ctx.blocks.block_status, (std::vector<int>{kBlockHasPart, kBlockHasPart}));
  EXPECT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_EQ(ctx.incumbent.incumbent_user_obj, 4);
}

TEST_F(BlocksTest, CutoffsLieAboveThePartWithoutAnActiveBlockAndBelowWithOne) {
  setup(two_blocks());
  EXPECT_EQ(offer({1, 1, 0.5, 0.5}), kBlockOfferNothing);
  const double value = ctx.blocks.block_inc_obj[0];
  EXPECT_GT(ctx.blocks.block_cutoff[0], value);
  EXPECT_DOUBLE_EQ(ctx.blocks.block_cutoff[0], value + (value + 1) * 1e-6);
  bandb_refresh_block_cutoffs(&ctx);
  EXPECT_LT(ctx.blocks.block_cutoff[0], value);
  EXPECT_EQ(ctx.blocks.block_cutoff[1], 1e30) << "a block without a part keeps its cutoff";
  ctx.bounds.obj_step = 0.5;
  bandb_refresh_block_cutoffs(&ctx);
  EXPECT_DOUBLE_EQ(ctx.blocks.block_cutoff[0], value - 0.5);
  // With an active block a new part's cutoff lies below it as well, and a part of the active
  // block that does not beat the cutoff says so.
  ctx.blocks.cur_block = 0;
  EXPECT_EQ(offer({0, 1, 0.5, 0.5}), kBlockOfferNothing);
  EXPECT_DOUBLE_EQ(ctx.blocks.block_cutoff[0], 0.5);
  EXPECT_EQ(offer({1, 1, 0.5, 0.5}), kBlockOfferNotBetter);
  ctx.blocks.block_count = 0;
  EXPECT_EQ(offer({0, 0, 0, 0}), kBlockOfferNothing);
}

// The columns in no block are settled at the root after the blocks may already hold their
// parts: the composed point they make with those parts is offered with the next point, though
// that point gives no block a better part. Before the settling the composed point, with x4 at 0,
// broke x4 >= 0.5 and was refused; a search whose blocks held their best parts then ended on a
// worse incumbent.
//   the two blocks and x4 continuous in [0, 3], min ... + x4, x4 >= 0.5
TEST_F(BlocksTest, SettledColumnsOutsideTheBlocksComposeWithTheStoredParts) {
  DenseLp lp = two_blocks();
  for (std::vector<double> &row : lp.a) row.push_back(0);
  lp.a.push_back({0, 0, 0, 0, 1});
  lp.types += 'G';
  lp.rhs.push_back(0.5);
  lp.costs.push_back(1);
  lp.lower.push_back(0);
  lp.upper.push_back(3);
  lp.var_types += 'C';
  setup(lp);
  bandb_offer_block_solution(&ctx, std::vector<double>{1, 1, 0, 2, 3}.data(), 3, 1, nullptr, -1, 0);
  EXPECT_EQ(ctx.blocks.block_status, (std::vector<int>{kBlockHasPart, kBlockHasPart}));
  EXPECT_EQ(ctx.outcome.mip_status, 0);
  const std::vector<double> root = {0.75, 0.75, 0.75, 0.75, 0.5};
  ASSERT_EQ(bandb_settle_columns_outside_blocks(&ctx, root.data()), 0);
  offer(root);
  ASSERT_EQ(ctx.outcome.mip_status, 3);
  EXPECT_DOUBLE_EQ(ctx.incumbent.incumbent_user_obj, 4.5);
  EXPECT_EQ(ctx.incumbent.incumbent_x, (std::vector<double>{1, 1, 0, 2, 0.5}));
}

// A random model whose integer columns fall into two blocks beside three continuous columns in no
// block. Under relaxation rounding without presolve and top cuts an earlier point gave both
// blocks their parts, the continuous columns were settled at the root relaxation's values
// afterwards, and the search ended on an incumbent of -76 instead of the optimum -70.
TEST_F(BlocksTest, ARandomModelReachesItsOptimumThroughItsBlocksParts) {
  // The rounding of relaxations is on by default, also with no tree presolve step (level 0).
  const struct {
    const char *what;
    bool bare;       // no presolve and no top cuts
    int tree_level;  // -1: the default
  } cases[] = {{"defaults", false, -1},
               {"defaults without the rounding", false, 686 | ZK_MIP_TREE_NO_RELAX_ROUNDING},
               {"no presolve, no top cuts, relaxation rounding", true, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                             "/mps/random_mip/independent_blocks_settled_columns_wrong_optimum.mps";
    ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
    if (c.bare) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    }
    if (c.tree_level >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, c.tree_level), 0);
    }
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    EXPECT_EQ(status, 1);
    double objective = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
    EXPECT_NEAR(objective, -70, 1e-6);
  }
}

// A random model of four independent blocks (minimised, 0-1 columns). The tree's cuts include
// local ones, valid only in the subtree of the node that made them; entering a block activated
// every tree cut of that block, those local cuts too, and they cut off the blocks' optima: the
// search ended optimal at -5420 (also on five more such models, with every block wrong on one).
TEST_F(BlocksTest, LocalCutsStayInTheirSubtreeWhenTheSearchEntersABlock) {
  const std::string path = std::string(ZK_TEST_FIXTURE_DIR) +
                           "/mps/random_mip/independent_blocks_local_cuts_wrong_optimum.mps";
  ASSERT_EQ(ZKreadMPSFile(model, path.c_str(), 0), 0);
  int status = 0;
  ASSERT_EQ(ZKsolveMIP(model, &status), 0);
  EXPECT_EQ(status, 1);
  double objective = 0;
  ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_OBJ, &objective), 0);
  EXPECT_NEAR(objective, -5422, 1e-6);
}

// Random models of two blocks, either sense, offered some of their feasible points in a random
// order: the incumbent is the best composition of the parts offered, block by block, even when
// no single point offered holds both best parts.
TEST_F(BlocksTest, OffersComposeTheBestPartOfEveryBlock) {
  std::mt19937 gen(2029);
  RandomMipShape shape;
  shape.max_width = 1;
  int composed_better = 0, rounds = 0;
  for (int round = 0; round < 40 && rounds < 20; ++round) {
    SCOPED_TRACE(round);
    const RandomBlockMip r = random_block_mip(gen, shape, 2);
    std::vector<std::vector<double>> points;
    enumerate_feasible_points(r.whole, r.whole.lower, r.whole.upper,
                              [&](const std::vector<double> &x, double) { points.push_back(x); });
    if (points.size() < 2) continue;
    ++rounds;
    std::shuffle(points.begin(), points.end(), gen);
    points.resize(std::max<size_t>(1, points.size() / 3));
    fresh();
    ctx = SearchContext{};
    setup(r.whole, {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}});
    const int s = r.whole.sense;
    double best_single = 1e30, best_part[2] = {1e30, 1e30};
    for (const std::vector<double> &x : points) {
      double part[2] = {0, 0};
      for (int j = 0; j < 10; ++j) part[j / 5] += s * r.whole.costs[j] * x[j];
      best_single = std::min(best_single, part[0] + part[1]);
      for (int b = 0; b < 2; ++b) best_part[b] = std::min(best_part[b], part[b]);
      offer(x);
    }
    ASSERT_EQ(ctx.outcome.mip_status, 3);
    EXPECT_NEAR(s * ctx.incumbent.incumbent_user_obj, best_part[0] + best_part[1], 1e-9);
    EXPECT_LE(violation_of(r.whole, ctx.incumbent.incumbent_x), 1e-9);
    composed_better += best_part[0] + best_part[1] < best_single - 1e-9;
  }
  EXPECT_GE(rounds, 10);
  EXPECT_GE(composed_better, 2) << "some incumbents hold parts of different points";
}

struct SelectionTest : BlocksTest {
  std::vector<double> start_lower, start_upper, saved_lower, saved_upper;
  int switch_branches = 0;
  BlockBounds bounds{};

  // The root solved, the tree set up with a root node per block: block 1's root waits in the
  // dive list, block 2's in its heap.
  void setup_tree() {
    setup(two_blocks());
    int status = 0, below = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, ctx.work.work_i.data(), 0, &below,
                           0, -1e30, 1);
    int error = 0;
    ASSERT_EQ(bandb_relaxation_outcome(&ctx, status, 1, &error), kOutcomeUsable);
    ASSERT_EQ(bandb_tree_setup(&ctx, 1), 0);
    ctx.blocks.cur_block = 0;
    start_lower = saved_lower = ctx.node.col_lower;
    start_upper = saved_upper = ctx.node.col_upper;
    bounds = BlockBounds{start_lower.data(), start_upper.data(), saved_lower.data(),
                         saved_upper.data(), &switch_branches};
  }
  // Block 1's root taken off the dive list into its heap.
  void park_first_root() {
    ctx.tree.dive_count[0] = 0;
    ASSERT_EQ(heap_insert(&ctx.tree.block_heaps[0], ctx.blocks.block_root[0], &ctx.tree.pool), 0);
  }
  int select() {
    int active = -1;
    EXPECT_EQ(bandb_block_preselect(&ctx, bounds, &active), 0);
    return active;
  }
  // Column j's bound in the context and in the working model.
  double upper(int j) const {
    EXPECT_EQ(ctx.node.col_upper[j], model->upper[j]);
    return ctx.node.col_upper[j];
  }
};

TEST_F(SelectionTest, HeldNodesKeepTheBlockAndABlockWithoutSolutionOrNodesEndsTheSearch) {
  setup_tree();
  ctx.blocks.block_status[0] = kBlockHasPart;
  EXPECT_EQ(select(), 1);
  EXPECT_EQ(ctx.blocks.cur_block, 0) << "the dive list holds block 1's root";
  ctx.tree.dive_count[0] = 0;
  ctx.blocks.block_status[0] = kBlockNoPart;
  EXPECT_EQ(select(), 0) << "block 1 has neither a solution nor open nodes";
  EXPECT_EQ(ctx.blocks.cur_block, 0);
}

TEST_F(SelectionTest, ASolvedBlockGivesWayAtTheLatestAfter400Branches) {
  setup_tree();
  park_first_root();
  ctx.blocks.block_status = {kBlockHasPart, kBlockHasPart};
  ctx.stats.branch_count = 400;
  EXPECT_EQ(select(), 1);
  EXPECT_EQ(ctx.blocks.cur_block, 0);
  ctx.stats.branch_count = 401;
  EXPECT_EQ(select(), 1);
  EXPECT_EQ(ctx.blocks.cur_block, 1);
  EXPECT_EQ(switch_branches, 401);
  EXPECT_EQ(ctx.tree.cur_node, ctx.blocks.block_root[1]);
  // A block without a solution draws the search at once.
  ctx.blocks.block_status = {kBlockNoPart, kBlockHasPart};
  EXPECT_EQ(select(), 1);
  EXPECT_EQ(ctx.blocks.cur_block, 0);
}

TEST_F(SelectionTest, ABlockEnteredAgainGetsTheBoundsItWasLeftWith) {
  setup_tree();
  park_first_root();
  ctx.blocks.block_status = {kBlockHasPart, kBlockNoPart};
  // The search in block 1 tightened x1 <= 2; leaving it resets x1 to its start bound.
  ctx.ipdata.int_upper[1] = 2;
  ctx.node.col_upper[1] = 2;
  ASSERT_EQ(select(), 1);
  ASSERT_EQ(ctx.blocks.cur_block, 1);
  EXPECT_EQ(upper(1), 3);
  EXPECT_EQ(ctx.ipdata.int_upper[1], 3);
  // The search in block 2 tightens x3 <= 1; entering block 1 again brings x1 <= 2 back and x3
  // back to 3.
  ctx.ipdata.int_upper[3] = 1;
  ctx.node.col_upper[3] = 1;
  ctx.blocks.block_status = {kBlockNoPart, kBlockHasPart};
  ASSERT_EQ(select(), 1);
  ASSERT_EQ(ctx.blocks.cur_block, 0);
  EXPECT_EQ(upper(1), 2);
  EXPECT_EQ(ctx.ipdata.int_upper[1], 2);
  EXPECT_EQ(upper(3), 3);
  // And block 2 entered again: x3 <= 1 as it was left.
  ctx.blocks.block_status = {kBlockHasPart, kBlockNoPart};
  ASSERT_EQ(select(), 1);
  ASSERT_EQ(ctx.blocks.cur_block, 1);
  EXPECT_EQ(upper(3), 1);
  EXPECT_EQ(upper(1), 3);
}

// The root relaxation solved and recorded for node fixing, with the blocks of `groups`.
// Entering a block activates the tree's cuts whose first column lies in it and deactivates
// those of the other blocks, but leaves a local cut (kCutFlagLocal) as its node's entry left
// it: the block's root lies outside the subtree it holds in.
TEST_F(SelectionTest, EnteringABlockLeavesLocalCutsToTheirNodes) {
  setup_tree();
  park_first_root();
  ctx.cuts.root_pool_count = 0;
  // Cuts 0 and 1 over block 2 (x2 + x3 <= 6), inactive, cut 1 local; cut 2 over block 1, active.
  const int8_t status[] = {0, 0, 1};
  const int begin[] = {0, 2, 4, 6}, columns[] = {2, 3, 2, 3, 0, 1};
  const double values[] = {1, 1, 1, 1, 1, 1}, rhs[] = {6, 6, 6};
  ASSERT_EQ(cutpool_add_cuts(model, 3, status, "LLL", begin, values, columns, rhs, 0), 0);
  const int local = 1;
  const uint8_t flag = kCutFlagLocal;
  cutpool_set_flags(model, 1, &local, &flag);
  ctx.blocks.block_status = {kBlockHasPart, kBlockHasPart};
  ctx.stats.branch_count = 401;
  ASSERT_EQ(select(), 1);
  ASSERT_EQ(ctx.blocks.cur_block, 1);
  std::vector<int8_t> after(3);
  int count = 0;
  cutpool_get_status(model, &count, after.data());
  ASSERT_EQ(count, 3);
  EXPECT_NE(after[0], 0) << "block 2's cut acts in block 2";
  EXPECT_EQ(after[1], 0) << "the local cut stays with its node";
  EXPECT_EQ(after[2], 0) << "block 1's cut leaves with block 1";
}

struct BlockFixingTest : BlocksTest {
  bool usable = false;  // the relaxation was solved
  // With `cut` the pool holds x1 + x3 <= 6 (over both blocks) when the relaxation is recorded.
  void solve_root(const DenseLp &lp, const std::vector<std::vector<int>> &groups,
                  bool cut = false) {
    setup(lp, groups);
    int status = 0, below = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, ctx.work.work_i.data(), 0, &below,
                           0, -1e30, 1);
    int error = 0;
    usable = bandb_relaxation_outcome(&ctx, status, 1, &error) == kOutcomeUsable;
    if (!usable) return;
    if (cut) {
      const int8_t active = 1;
      const int begin[] = {0, 2}, columns[] = {1, 3};
      const double values[] = {1, 1}, rhs[] = {6};
      ASSERT_EQ(cutpool_add_cuts(model, 1, &active, "L", begin, values, columns, rhs, 0), 0);
    }
    ASSERT_EQ(bandb_reduced_cost_data(&ctx, 0), 0);
    ctx.relax.root_reduced_costs_valid = 1;
    ctx.settings.redcost_fix_cutoff = 0.99;
  }
  // Block b holds the part of x (model sense objective), as an offer leaves it.
  void store_part(int b, const std::vector<double> &x) {
    BnbBlockState &bl = ctx.blocks;
    double v = 0;
    for (int q = b == 0 ? 0 : bl.block_column_end[b - 1]; q < bl.block_column_end[b]; ++q) {
      const int j = bl.block_columns[q];
      v += ctx.model->obj_coef[j] * x[j];
      bl.block_solution[j] = x[j];
    }
    bl.block_status[b] = kBlockHasPart;
    bl.block_inc_obj[b] = v;
  }
  int node_fixing() {
    int error = -1;
    const int changed = bandb_node_fixing(&ctx, 1, &error);
    EXPECT_EQ(error, 0);
    return changed;
  }
};

// Random models of two blocks, either sense: every integer point's part of a block lies at least
// the block's share of the root bound plus its columns' reduced-cost distances from their
// bounds, where the relaxation separates the block. A column in no block that stays free and
// enters every row couples the blocks: neither is separate then.
TEST_F(BlockFixingTest, ABlocksShareBoundsEveryPartOfItWhereTheRelaxationSeparatesIt) {
  std::mt19937 gen(3301);
  RandomMipShape shape;
  shape.max_width = 2;
  int checked = 0, moved = 0, linked_coupled = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const bool linked = round % 4 == 3;
    const RandomBlockMip r = random_block_mip(gen, shape, 2, linked ? 1 : 0);
    fresh();
    ctx = SearchContext{};
    ASSERT_NO_FATAL_FAILURE(solve_root(r.whole, {{0, 1, 2, 3, 4}, {5, 6, 7, 8, 9}}));
    if (!usable) continue;
    const BnbReducedCostData &d = ctx.rcdata;
    ASSERT_EQ(d.block_separate.size(), 2u);
    if (linked) {
      // Every row holds the link: a block with a row of non-zero dual is coupled through it.
      for (int b = 0; b < 2 && ctx.node.col_lower[10] < ctx.node.col_upper[10]; ++b) {
        bool coupled = false;
        for (int i = 0; i < ctx.lpdata.row_count; ++i)
          for (int j = 5 * b; j < 5 * b + 5; ++j)
            coupled = coupled || (ctx.relax.snapshot.dual[i] != 0 && r.whole.a[i][j] != 0);
        EXPECT_EQ(d.block_separate[b] == 0, coupled) << b;
        linked_coupled += coupled;
      }
      continue;
    }
    EXPECT_TRUE(d.block_separate[0] && d.block_separate[1]);
    const int s = r.whole.sense;
    enumerate_feasible_points(r.whole, r.whole.lower, r.whole.upper,
                              [&](const std::vector<double> &x, double) {
                                for (int b = 0; b < 2; ++b) {
                                  double part = 0, reach = 0;
                                  for (int j = 5 * b; j < 5 * b + 5; ++j) {
                                    const double rc = d.block_oriented_rc[j];
                                    part += s * r.whole.costs[j] * x[j];
                                    reach += rc > 0   ? rc * (x[j] - r.whole.lower[j])
                                             : rc < 0 ? rc * (x[j] - r.whole.upper[j])
                                                      : 0;
                                  }
                                  EXPECT_GE(part, d.block_relax_share[b] + reach - 1e-7) << b;
                                  moved += reach > 1e-9;
                                  ++checked;
                                }
                              });
  }
  EXPECT_GT(checked, 100);
  EXPECT_GT(moved, 50) << "the reduced costs' distances take part";
  EXPECT_GT(linked_coupled, 3);
}

//   min x0 + 5 x1 + x2 + 4 x3  s.t.  x0 + x1 >= 1.5,  x2 + x3 >= 1.5,  integers in [0, 3]: the
//   root point (1.5, 0, 1.5, 0) gives each block the share 1.5, x1 and x3 reduced costs 4 and 3,
//   and each block's best part 2 (x0 = 2, x2 = 2) a gap of 0.5, which neither cost leaves room
//   for: x1 and x3 are fixed at their lower bounds (x1 at 1 once its lower bound is raised to 1);
//   a row with a non-zero dual over both blocks, a cut over both or another active block keeps a
//   block from fixing.
TEST_F(BlockFixingTest, ABlockFixesItsColumnsFromItsOwnGapOnlyWhereTheRelaxationSeparatesIt) {
  const DenseLp lp{{{1, 1, 0, 0}, {0, 0, 1, 1}},
                   "GG",
                   {1.5, 1.5},
                   {1, 5, 1, 4},
                   {0, 0, 0, 0},
                   {3, 3, 3, 3},
                   1,
                   "IIII"};
  DenseLp coupled = lp;
  coupled.a.push_back({1, 0, 1, 0});  // binding at the root: x0 + x2 <= 3
  coupled.types += 'L';
  coupled.rhs.push_back(3);
  coupled.costs = {-1, 5, -1, 4};
  const struct {
    const char *what;
    const DenseLp *model;
    bool cut, raise_x1;
    int active;
    std::vector<double> upper;  // after the pass
    int changed;
  } cases[] = {
      {"both blocks fix their costly column", &lp, false, false, -1, {3, 0, 3, 0}, 2},
      {"x1 raised to 1: fixed there", &lp, false, true, -1, {3, 1, 3, 0}, 2},
      {"block 2 active: block 1 is left alone", &lp, false, true, 1, {3, 3, 3, 0}, 1},
      {"a cut over both blocks", &lp, true, true, -1, {3, 3, 3, 3}, 0},
      {"a row with a non-zero dual over both blocks", &coupled, false, true, -1, {3, 3, 3, 3}, 0},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    ctx = SearchContext{};
    ASSERT_NO_FATAL_FAILURE(solve_root(*c.model, {{0, 1}, {2, 3}}, c.cut));
    ASSERT_TRUE(usable);
    EXPECT_EQ(ctx.rcdata.block_separate[0] != 0, !c.cut && c.model == &lp);
    if (c.model == &lp) {
      EXPECT_NEAR(ctx.rcdata.block_relax_share[0], 1.5, 1e-9);
    }
    const double top = c.model == &lp ? 2 : 3;  // the best part's nonzero column
    store_part(0, {top, 0, 0, 0});
    store_part(1, {0, 0, top, 0});
    if (c.raise_x1) {
      ctx.ipdata.int_lower[bnb_int_index(&ctx, 1)] = 1;
      ctx.node.col_lower[1] = model->lower[1] = 1;
    }
    ctx.outcome.mip_status = 3;
    ctx.incumbent.incumbent_obj = ctx.blocks.block_inc_obj[0] + ctx.blocks.block_inc_obj[1];
    ctx.blocks.cur_block = c.active;
    const std::vector<double> lower = ctx.node.col_lower, upper = ctx.node.col_upper;
    EXPECT_EQ(node_fixing(), c.changed);
    EXPECT_EQ(ctx.node.col_upper, c.upper);
    for (int j = 0; j < 4; ++j) EXPECT_EQ(model->upper[j], c.upper[j]) << j;
    EXPECT_EQ(ctx.ipdata.int_upper[bnb_int_index(&ctx, 1)], c.upper[1]);
    EXPECT_EQ(enumerated_optimum(*c.model, lower, ctx.node.col_upper),
              enumerated_optimum(*c.model, lower, upper))
        << "the best point of the box stays";
  }
}

}  // namespace
