// The block-by-block integer solve: the blocks a model splits into, loaded as models of their
// own, solved one by one, and the block solutions put together (objective, bound, status and
// values); the models it leaves to the ordinary search.
//
// The block solve here is a stand-in for the integer search: it solves the block's relaxation,
// whose optimum is integral in these models, and reports it with the status the test asks for.
#include "mip/blocks/block_decomposition.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mip/blocks/linked_blocks.h"
#include "mip/context/mip_params.h"
#include "mip/context/sets_rewrite.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/random_block_mip.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/param_block_bytes.h"
#include "zunka.h"

namespace {

std::vector<std::string> g_lines;
std::vector<int> g_block_status;  // status each solved block reports, in order
double g_bound_gap = 0;           // best bound of a feasible-only block: objective + this
int g_solves = 0;
int g_block_cutoffs = 0;  // block solves that ran with a cutoff
std::vector<double> g_block_time_limits;  // the MIP time limit each block solve ran with

int collect_line(void *, const char *text, void *) {
  g_lines.emplace_back(text);
  return 0;
}

int relaxation_solve(SolverModel *model, int *status) {
  if (model->mip_params->mip_usecutoffobj != 0) ++g_block_cutoffs;
  g_block_time_limits.push_back(model->mip_params->mip_timlim);
  int lp_status = 0;
  int rc = ZKoptimize(model, 0, &lp_status);
  if (rc != 0) return rc;
  rc = model_alloc_mipsolution(model);
  if (rc != 0) return rc;
  MipSolution *mip = model->mip_solution;
  const int wanted = g_block_status.at(static_cast<size_t>(g_solves++));
  mip->status = lp_status == 1 || lp_status == 2 ? wanted : 3;
  if (mip->status == 1 || mip->status == 5) {
    ZKgetPrimalSolution(model, mip->x);
    mip->obj = model->obj_const;
    for (int j = 0; j < model->num_cols; ++j) mip->obj += model->obj_coef[j] * mip->x[j];
    mip->best_bound = mip->obj + (mip->status == 5 ? g_bound_gap : 0);
    mip->lp_count = 1;
  }
  if (status) *status = mip->status;
  return 0;
}

MipModelEdits relaxation_edits() {
  return MipModelEdits{ZKaddVariables, ZKaddConstraints, ZKdeleteVariables, ZKdeleteConstraints,
                       relaxation_solve};
}

struct DecompositionTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    g_lines.clear();
    g_block_status.clear();
    g_solves = 0;
    g_bound_gap = 0;
    g_block_cutoffs = 0;
    g_block_time_limits.clear();
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 1), 0);
  }
  bool logged(const std::string &line) const {
    for (const std::string &l : g_lines)
      if (l == line) return true;
    return false;
  }
};

//   max 2x0 + 3x1 + x2 + 4x3  s.t. x0 + x1 <= 3, x2 + 2x3 <= 4, all integer in [0, 2]:
//   block 1 {x0, x1} at (1, 2) worth 8, block 2 {x2, x3} at (0, 2) worth 8.
DenseLp two_knapsacks() {
  return DenseLp{{{1, 1, 0, 0}, {0, 0, 1, 2}},
                 "LL",
                 {3, 4},
                 {2, 3, 1, 4},
                 {0, 0, 0, 0},
                 {2, 2, 2, 2},
                 -1,
                 "IIII"};
}

// A cutoff of the whole (here 15, which each block's 8 would fail) is not handed to the blocks.
TEST_F(DecompositionTest, IndependentBlocksAreSolvedAloneAndPutTogether) {
  load_dense_lp(model, two_knapsacks());
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_CUTOFFOBJ, 15), 0);
  g_block_status = {1, 1};
  ASSERT_EQ(bnbdec_solve_total(model, 2, relaxation_solve), 0);
  EXPECT_EQ(g_solves, 2);
  const MipSolution *mip = model->mip_solution;
  ASSERT_NE(mip, nullptr);
  EXPECT_EQ(mip->status, 1);
  EXPECT_DOUBLE_EQ(mip->obj, 16);
  EXPECT_DOUBLE_EQ(mip->best_bound, 16);
  EXPECT_EQ(std::vector<double>(mip->x, mip->x + 4), (std::vector<double>{1, 2, 0, 2}));
  EXPECT_EQ(mip->lp_count, 2);
  EXPECT_EQ(g_block_cutoffs, 0);
  EXPECT_TRUE(logged("\nSolving subproblem 1\n"));
  EXPECT_TRUE(logged("\nSolving subproblem 2\n"));
  EXPECT_TRUE(logged("\nSolved the original MIP to optimality."));
  EXPECT_TRUE(logged("\nObjective value: 16.000000"));
}

// Each block runs with what is left of the model's time limit, never with the whole of it again.
TEST_F(DecompositionTest, EachBlockGetsTheTimeLeft) {
  load_dense_lp(model, two_knapsacks());
  ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, 50), 0);
  g_block_status = {1, 1};
  ASSERT_EQ(bnbdec_solve_total(model, 2, relaxation_solve), 0);
  ASSERT_EQ(g_block_time_limits.size(), 2u);
  EXPECT_LE(g_block_time_limits[0], 50);
  EXPECT_GT(g_block_time_limits[0], 40);
  EXPECT_LE(g_block_time_limits[1], g_block_time_limits[0]);
  EXPECT_EQ(model->mip_params->mip_timlim, 50) << "the model's own limit stays";
}

// A maximised block that ended feasible only keeps its bound above its objective, so the gap
// of the whole stays open.
TEST_F(DecompositionTest, FeasibleBlockMakesTheWholeFeasibleWithItsBound) {
  load_dense_lp(model, two_knapsacks());
  g_block_status = {5, 1};
  g_bound_gap = 1.5;
  ASSERT_EQ(bnbdec_solve_total(model, 2, relaxation_solve), 0);
  const MipSolution *mip = model->mip_solution;
  EXPECT_EQ(mip->status, 5);
  EXPECT_DOUBLE_EQ(mip->obj, 16);
  EXPECT_DOUBLE_EQ(mip->best_bound, 17.5);
  EXPECT_TRUE(logged("\nBest IP = 16.000000"));
  EXPECT_TRUE(logged("\nGlobal bound = 17.500000"));
}

TEST_F(DecompositionTest, InfeasibleBlockMakesTheModelInfeasible) {
  DenseLp lp = two_knapsacks();
  lp.types = "LG";
  lp.rhs = {3, 9};  // x2 + 2x3 >= 9 cannot hold with both at most 2
  load_dense_lp(model, lp);
  g_block_status = {1, 1};
  ASSERT_EQ(bnbdec_solve_total(model, 2, relaxation_solve), 0);
  EXPECT_EQ(model->mip_solution->status, 3);
  EXPECT_TRUE(logged("\nThe original model is infeasible.\n"));
}

TEST_F(DecompositionTest, ModelsThatDoNotSplitAreLeftToTheSearch) {
  //   one block: x0 + x1 <= 3 and x0 - x1 <= 1 share both columns
  load_dense_lp(model, DenseLp{{{1, 1}, {1, -1}}, "LL", {3, 1}, {1, 1}, {0, 0}, {2, 2}, -1, "II"});
  ASSERT_EQ(model_alloc_mipsolution(model), 0);
  ASSERT_EQ(bnbdec_solve_total(model, 2, relaxation_solve), 0);
  EXPECT_EQ(g_solves, 0);
  EXPECT_EQ(model->mip_solution->status, 12);
  EXPECT_TRUE(logged("\nCould not decompose the original model.\n "));
  EXPECT_EQ(bnbdec_solve_total(model, 3, relaxation_solve), ZKERR_BAD_DECOMPOSITION_TYPE);
  EXPECT_EQ(bnbdec_solve_total(nullptr, 2, relaxation_solve), ZKERR_NULL_POINTER);
}

// Through the integer solve: type 2 answers from the blocks and skips the search.
TEST_F(DecompositionTest, IntegerSolveTakesTheDecomposedResult) {
  load_dense_lp(model, two_knapsacks());
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_DECOMPOSITION_TYPE, 2), 0);
  int solved = -1;
  g_block_status = {1, 1};
  ASSERT_EQ(bnbsolve_try_decomposition(model, relaxation_edits(), &solved), 0);
  EXPECT_EQ(solved, 1);
  ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_DECOMPOSITION_TYPE, 0), 0);
  ASSERT_EQ(bnbsolve_try_decomposition(model, relaxation_edits(), &solved), 0);
  EXPECT_EQ(solved, 0);
}

TEST_F(DecompositionTest, BlockLoaderMapsBackToTheModel) {
  load_dense_lp(model, two_knapsacks());
  ASSERT_EQ(ZKfindBlockStructure(model, 0, 2), 0);
  int error = 0;
  SolverModel *block = ZKcreateModel(env, &error);
  ASSERT_EQ(bnbdec_load_block(model, block, 2, 0), 0);
  EXPECT_EQ(block->num_rows, 1);
  EXPECT_EQ(block->num_cols, 2);
  EXPECT_EQ(block->block_structure->col_block[0], 2);
  EXPECT_EQ(block->block_structure->col_block[1], 3);
  EXPECT_EQ(block->block_structure->row_block[0], 1);
  EXPECT_EQ(block->block_structure->source_block, 2);
  EXPECT_EQ(bnbdec_load_block(model, block, 7, 0), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(bnbdec_load_block(model, block, 3, 0), ZKERR_ERROR_IN_INPUT);
  EXPECT_EQ(bnbdec_load_block(model, block, 1, 2), ZKERR_ERROR_IN_INPUT);
  // A structure whose blocks are not independent (x0, put in block 1, has an entry in block 2's
  // row) would lose that entry.
  int rows[2] = {1, 2}, cols[4] = {1, 1, 2, 2};
  const int row = 1;
  const double value = 1;
  ASSERT_EQ(ZKmodifyAj(model, 0, 1, &row, &value), 0);
  ASSERT_EQ(ZKloadBlockStructure(model, 3, rows, cols, 2), 0);
  EXPECT_EQ(bnbdec_load_block(model, block, 1, 0), ZKERR_INTERNAL_ERROR);
  ZKdeleteModel(&block);
}

// Random models of three independent blocks, either sense, through the integer solve with the
// block-by-block route: the sum of the blocks' enumerated optima, or infeasible when a block has
// no point.
TEST_F(DecompositionTest, RandomBlockModelsEndAtTheEnumeratedOptimum) {
  std::mt19937 gen(1229);
  RandomMipShape shape;
  int decomposed = 0, solved = 0, maximised = 0;
  for (int round = 0; round < 40; ++round) {
    SCOPED_TRACE(round);
    const RandomBlockMip r = random_block_mip(gen, shape, 3);
    fresh();
    g_lines.clear();
    load_dense_lp(model, r.whole);
    ASSERT_EQ(ZKsetModelLogfunc(model, collect_line, nullptr), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_PRINTLEVEL, 1), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_DECOMPOSITION_TYPE, 2), 0);
    int status = 0;
    ASSERT_EQ(ZKsolveMIP(model, &status), 0);
    decomposed += logged("\n\nBuilding solution for the original model.\n\n");
    const double best = random_block_mip_optimum(r);
    if (best >= 1e30) {
      EXPECT_EQ(status, 3);
      continue;
    }
    ASSERT_EQ(status, 1);
    ++solved;
    maximised += r.whole.sense < 0;
    double objective = 0, bound = 0;
    std::vector<double> x(r.whole.costs.size());
    ASSERT_EQ(ZKgetMIPSolution(model, &objective, x.data()), 0);
    ASSERT_EQ(ZKgetInfo(model, ZK_DINFO_MIP_BESTBOUND, &bound), 0);
    EXPECT_NEAR(objective * r.whole.sense, best, 1e-6);
    EXPECT_NEAR(bound, objective, 1e-6);
  }
  EXPECT_GE(decomposed, 10);
  EXPECT_GE(maximised, 3);
  EXPECT_GE(solved - maximised, 3);
}

// The parameter blocks come back as they were after every route and every end of the solve.
TEST_F(DecompositionTest, EveryRouteGivesTheParameterBlocksBackUnchanged) {
  const struct {
    const char *what;
    int decomposition, solver_type, branch_limit;
    double time_limit;
  } cases[] = {
      {"blocks one by one", 2, 0, -1, -1},
      {"blocks one by one under a tiny time limit", 2, 0, -1, 1e-9},
      {"linked blocks", 3, 0, -1, -1},
      {"the enumeration solver", 0, 2, -1, -1},
      {"a branch limit of 0", 0, 1, 0, -1},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.what);
    fresh();
    DenseLp lp = two_knapsacks();
    lp.a.push_back({1, 0, 1, 0});  // x0 + x2 <= 3 joins the two blocks for the linked route
    lp.types += 'L';
    lp.rhs.push_back(3);
    load_dense_lp(model, c.decomposition == 2 ? two_knapsacks() : lp);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_DECOMPOSITION_TYPE, c.decomposition), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_SOLVERTYPE, c.solver_type), 0);
    if (c.branch_limit >= 0) {
      ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_MIP_BRANCH_LIMIT, c.branch_limit), 0);
    }
    if (c.time_limit > 0) {
      ASSERT_EQ(ZKsetModelDouParameter(model, ZK_DPARAM_MIP_TIMLIM, c.time_limit), 0);
    }
    const ParamBlockBytes before = param_block_bytes(model);
    int status = 0;
    ZKsolveMIP(model, &status);
    EXPECT_EQ(param_block_bytes(model), before);
  }
}

}  // namespace
