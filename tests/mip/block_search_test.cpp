// The tree search block by block: a model whose integer part falls apart into blocks that the
// root's few-row solver cannot settle is searched one block at a time, each block keeps its best
// part, and the composed point is the optimum (checked against the blocks' optima by
// enumeration, in both senses); a block's part never becomes the incumbent alone, a block
// without integer points makes the model infeasible, and a search stopped by its branch limit
// keeps a valid bound and incumbent. With the tree reordering on, every block still ends at its
// optimum and keeps a bound at or below it.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/context/mip_params.h"
#include "tests/mip/random_block_mip.h"
#include "tests/mip/search_run.h"
#include "tests/presolve/lp_model.h"
#include "tests/presolve/mip_replay.h"
#include "tests/support/model_fixture.h"
#include "zunka.h"

namespace {

std::vector<std::string> g_lines;

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

int block_trace_lines() {
  int count = 0;
  for (const std::string &line : g_lines) count += line.find(" tree=") != std::string::npos;
  return count;
}

// One block of the search made of `parts` (random small MIPs side by side) and two continuous
// columns that no optimum uses: their cost works against the sense, and they sit, beside the
// first column of every part, in a row that no point within the bounds breaks. That row makes
// the parts one block, and the few-row routes take no block with two continuous columns outside
// rows of their own, so it stays open for the tree search while its optimum stays the sum of
// the parts' optima.
DenseLp open_block(const std::vector<DenseLp> &parts) {
  DenseLp b = block_diagonal(parts);
  for (std::vector<double> &row : b.a) row.resize(row.size() + 2, 0.0);
  const size_t n = b.costs.size();
  std::vector<double> row(n + 2, 0.0);
  double most = 2;
  for (size_t first = 0, p = 0; p < parts.size(); first += parts[p].costs.size(), ++p) {
    row[first] = 1;
    most += b.upper[first];
  }
  row[n] = row[n + 1] = 1;
  b.a.push_back(row);
  b.types += 'L';
  b.rhs.push_back(most);
  for (int k = 0; k < 2; ++k) {
    b.costs.push_back(b.sense);
    b.lower.push_back(0);
    b.upper.push_back(1);
    b.var_types += 'C';
  }
  return b;
}

struct BlockSearch {
  DenseLp whole;
  double optimum = 0;  // minimising sense
};

// `count` open blocks of three feasible parts each, under one sense.
BlockSearch random_block_search(std::mt19937 &gen, int count) {
  constexpr int kParts = 3;
  BlockSearch r;
  const int sense = gen() % 2 ? 1 : -1;
  std::vector<DenseLp> parts, open;
  while (static_cast<int>(parts.size()) < kParts * count) {
    DenseLp part = random_small_mip(gen, RandomMipShape{});
    part.sense = sense;
    give_every_column_an_entry(&part);
    const double best = enumerated_optimum(part, part.lower, part.upper);
    if (best >= 1e30) continue;
    r.optimum += best;
    parts.push_back(part);
    if (parts.size() % kParts == 0) open.push_back(open_block({parts.end() - kParts, parts.end()}));
  }
  r.whole = block_diagonal(open);
  return r;
}

struct BlockSearchTest : ModelFixture {
  // Solves `lp` without presolve (which would fix the idle columns and let the few-row solver
  // settle the blocks), without root cuts and heuristics (which settle most of these models at
  // the root), at print level 11, whose node lines name the block in block mode.
  int solve(const DenseLp &lp, int *status, int tree_level = -1) {
    fresh();
    g_lines.clear();
    load_dense_lp(model, lp);
    if (tree_level >= 0) {
      EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL_TREE, tree_level), 0);
    }
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, 0), 0);
    EXPECT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 11), 0);
    return ZKsolveMIP(model, status);
  }
};

// The root bound tightening runs while the root relaxation has stored a part of some blocks: its
// integer pass fixed a column of cost 0 whose rows were all redundant at its lower bound 0, where
// the stored part of its block had 3, and the search ended at 8 instead of 11 (round 14).
TEST_F(BlockSearchTest, RandomBlockModelsEndAtTheEnumeratedOptimum) {
  const struct {
    const char *what;
    int tree_level;  // -1 the default
    int least_searched;
  } levels[] = {{"without the root tightening", 686 | ZK_MIP_TREE_NO_ROOT_TIGHTENING, 25},
                {"default, with the root tightening", -1, 0}};
  for (const auto &level : levels) {
    SCOPED_TRACE(level.what);
    std::mt19937 gen(155);
    int searched = 0, solved = 0, maximised = 0;
    for (int round = 0; round < 40; ++round) {
      SCOPED_TRACE(round);
      const BlockSearch r = random_block_search(gen, 2 + round % 3);
      int status = 0;
      ASSERT_EQ(solve(r.whole, &status, level.tree_level), 0);
      searched += block_trace_lines() > 0;
      ASSERT_EQ(status, 1);
      ++solved;
      maximised += r.whole.sense < 0;
      double objective = 0, bound = 0;
      std::vector<double> x(r.whole.costs.size());
      ASSERT_EQ(ZKgetMIPSolution(model, &objective, x.data()), 0);
      ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound), 0);
      EXPECT_NEAR(objective * r.whole.sense, r.optimum, 1e-6);
      EXPECT_NEAR(bound, objective, 1e-6);
      EXPECT_EQ(mip_point_violation(r.whole, x), "");
    }
    EXPECT_GE(searched, level.least_searched);
    EXPECT_GE(maximised, 3);
    EXPECT_GE(solved - maximised, 3);
  }
}

// A search that its branch limit stops part of the way through the blocks ends with a bound at
// or below the optimum (the sum of the blocks' bounds and the rest of the objective) and an
// incumbent, when it has one, at or above it that holds the model.
TEST_F(BlockSearchTest, ALimitedSearchEndsWithAValidBoundAndIncumbent) {
  std::mt19937 gen(2155);
  int stopped = 0;
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    const BlockSearch r = random_block_search(gen, 3);
    const int limit = 1 + round % 6;
    int status = 0;
    fresh();
    g_lines.clear();
    load_dense_lp(model, r.whole);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRELEVEL, 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_CUTLEVEL_TOP, 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, 0), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_BRANCH_LIMIT, limit), 0);
    const int rc = ZKsolveMIP(model, &status);
    ASSERT_TRUE(rc == 0 || rc == ZKERR_BRANCH_LIMIT) << rc;
    stopped += rc == ZKERR_BRANCH_LIMIT;
    const double s = r.whole.sense;
    double bound = 0;
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_LE(s * bound, r.optimum + 1e-6);
    double objective = 0;
    std::vector<double> x(r.whole.costs.size());
    if (ZKgetMIPSolution(model, &objective, x.data()) == 0 && (status == 1 || status == 5)) {
      EXPECT_GE(s * objective, r.optimum - 1e-6);
      EXPECT_EQ(mip_point_violation(r.whole, x), "");
    }
  }
  EXPECT_GE(stopped, 5);
}

// A block whose relaxation holds but which has no integer point (2 x = 1 on one of its
// columns) ends the search infeasible, whichever block it is and whatever the others hold. The
// root tightening would settle most of these models before the block search.
TEST_F(BlockSearchTest, ABlockWithoutIntegerPointsMakesTheModelInfeasible) {
  std::mt19937 gen(1155);
  int searched = 0;
  for (int round = 0; round < 12; ++round) {
    SCOPED_TRACE(round);
    BlockSearch r = random_block_search(gen, 2 + round % 2);
    DenseLp &w = r.whole;
    const size_t j = gen() % w.costs.size();
    if (w.var_types[j] == 'C') continue;
    std::vector<double> row(w.costs.size(), 0.0);
    row[j] = 2;
    w.a.push_back(row);
    w.types += 'E';
    w.rhs.push_back(2 * w.lower[j] + 1);
    int status = 0;
    ASSERT_EQ(solve(w, &status), 0);
    EXPECT_EQ(status, 3);
    ASSERT_EQ(solve(w, &status, 686 | ZK_MIP_TREE_NO_ROOT_TIGHTENING), 0);
    EXPECT_EQ(status, 3);
    searched += block_trace_lines() > 0;
  }
  EXPECT_GE(searched, 3);
}

// What a search run on the context shows of its blocks: each block's bound and stored part
// (minimising sense), in the context's order of blocks.
struct BlockOutcome {
  int rc = 0;
  double objective = 1e30;  // the incumbent's, the model's sense
  double bound = 0;         // the published best bound, the model's sense
  std::vector<double> x;
  std::vector<double> block_bounds, block_parts;
  int placements = 0;  // opposite decisions the tree reordering placed or made global
};

// The search at tree reordering `level` on a context of its own, stopped after `branch_limit`
// branches when that is not negative (the few-row route of the model's solver type builds the
// blocks; no root cuts or heuristics, as above).
BlockOutcome search_on_context(SolverModel *model, int level, int branch_limit) {
  EXPECT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_HEULEVEL, 0), 0);
  const int solver_type = model->mip_params->mip_solvertype;
  int rc = 0;
  BlockOutcome out = run_search(
      model,
      [&](MipBnbContext &ctx) {
        ctx.settings.solver_type = solver_type;
        ctx.settings.tree_reorder_level = level;
        ctx.settings.branch_limit = branch_limit;
      },
      [&](const MipBnbContext &ctx) {
        BlockOutcome o;
        o.objective = incumbent_objective(ctx);
        const MipSolution *mip = model->mip_solution;
        o.bound = mip->best_bound;
        if (mip->x) o.x.assign(mip->x, mip->x + model->num_cols);
        o.placements = ctx.stats.reorder_placements;
        const BnbBlockState &bl = ctx.blocks;
        for (int b = 0; b < bl.block_count; ++b) {
          o.block_bounds.push_back(bl.block_best_bound[b]);
          o.block_parts.push_back(ctx.lpdata.obj_sign * bl.block_inc_obj[b]);
        }
        return o;
      },
      &rc);
  out.rc = rc;
  return out;
}

// The tree reordering after pruned nodes, in block mode: a pruned node's decision is tested
// with its ancestors' taken back within its block, by the rows, the propagation and the
// relaxation of the enlarged box judged by the block's part. Whatever it places or moves, the
// search ends at the model's optimum, in both senses, so every block's part is its block's
// optimum; and every block's bound stays at or below that optimum all along (searches stopped
// after a few branches).
struct BlockReorderSearch : ModelFixture, testing::WithParamInterface<int> {};

TEST_P(BlockReorderSearch, EveryBlockKeepsAValidBoundAndEndsAtItsOptimum) {
  const int level = GetParam();
  std::mt19937 gen(1550 + level);
  int by_blocks = 0, placements = 0;
  for (int round = 0; round < 50; ++round) {
    SCOPED_TRACE(round);
    const BlockSearch r = random_block_search(gen, 2 + round % 3);
    fresh();
    load_dense_lp(model, r.whole);
    BlockOutcome out = search_on_context(model, level, -1);
    ASSERT_EQ(out.rc, 0);
    const double s = r.whole.sense;
    ASSERT_NEAR(s * out.objective, r.optimum, 1e-6);
    EXPECT_NEAR(s * out.bound, r.optimum, 1e-6);
    out.x.resize(r.whole.costs.size());
    EXPECT_EQ(mip_point_violation(r.whole, out.x), "");
    placements += out.placements;
    const size_t blocks = out.block_parts.size();
    by_blocks += blocks > 0;
    for (size_t b = 0; b < blocks; ++b) {
      EXPECT_LE(out.block_bounds[b], out.block_parts[b] + 1e-6) << "block " << b;
    }
    fresh();
    load_dense_lp(model, r.whole);
    const BlockOutcome cut_short = search_on_context(model, level, 1 + round % 8);
    ASSERT_TRUE(cut_short.rc == 0 || cut_short.rc == ZKERR_BRANCH_LIMIT) << cut_short.rc;
    if (cut_short.objective < 1e30) {
      EXPECT_GE(s * cut_short.objective, r.optimum - 1e-6);
    }
    ASSERT_EQ(cut_short.block_bounds.size(), blocks);
    for (size_t b = 0; b < blocks; ++b) {
      EXPECT_LE(cut_short.block_bounds[b], out.block_parts[b] + 1e-6) << "block " << b;
    }
  }
  EXPECT_GE(by_blocks, 35);
  if (level > 0) {
    EXPECT_GT(placements, 0) << "the reordering placed opposite decisions";
  }
}

INSTANTIATE_TEST_SUITE_P(Levels, BlockReorderSearch, testing::Values(0, 1, 10));

}  // namespace
