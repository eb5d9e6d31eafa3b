// The structure cuts of a tree node on small facility-location models: every cut holds at every
// feasible point of the node's subtree (the enumeration oracle), is local to the node and cuts
// off the node's point; the cut-level bits and the cut limit gate the step; and the quick cuts
// of a node reach the structure step and the disaggregation pairs; the activation of violated
// pool cuts leaves out another block's cuts.
#include <gtest/gtest.h>

#include <vector>

#include "mip/context/bnb_context.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/node_structure_cuts.h"
#include "mip/cuts/quick_node_cuts.h"
#include "model/cut_pool.h"
#include "tests/mip/cut_round_fixture.h"
#include "tests/mip/random_facility_mip.h"
#include "tests/mip_aid/validity_oracle.h"
#include "tests/presolve/lp_model.h"
#include "zunka.h"

namespace {

constexpr int kNode = 3;
constexpr int kStructureBits = 0x30;

// The fixture at node kNode of depth 1, where column j is fixed at `value`. False when the
// node's relaxation is not solved.
bool at_node_fixing(CutRoundFixture &f, int j, double value) {
  EXPECT_EQ(ZKmodifyLowerBounds(f.mip.model, 1, &j, &value), 0);
  EXPECT_EQ(ZKmodifyUpperBounds(f.mip.model, 1, &j, &value), 0);
  f.mip.at_node(1, kNode);
  return relaxation_solved(solve_relaxation(&f.mip));
}

// The column the seed fixes at the node, and its value: a facility open or closed, or an
// assignment at its lower bound.
void node_fixing(const DenseLp &lp, uint32_t seed, int *j, double *value) {
  *j = static_cast<int>(seed % lp.costs.size());
  *value = seed % 3 == 0 && lp.var_types[*j] == 'B' ? 1 : lp.lower[*j];
}

TEST(NodeStructureCuts, CutsHoldInTheNodesSubtreeAndCutOffItsPoint) {
  int with_cuts = 0;
  for (uint32_t seed = 1; seed <= 48; ++seed) {
    SCOPED_TRACE(seed);
    const DenseLp lp = random_facility_mip(seed, seed % 2 == 0);
    CutRoundFixture f;
    f.build(lp, false);
    if (::testing::Test::HasFatalFailure()) return;
    int j = 0;
    double value = 0;
    node_fixing(lp, seed, &j, &value);
    if (!at_node_fixing(f, j, value)) continue;
    const std::vector<double> x = f.mip.ctx.relax.snapshot.x;
    NodeStructureRows data;
    int added = 0;
    const int found =
        divbandb_node_structure_cuts(&f.mip.ctx, &data, &f.scratch, &added, 1000, kStructureBits);
    EXPECT_EQ(found, added > 0);
    const std::vector<OracleCut> pool = oracle_pool_cuts(f.mip.model);
    EXPECT_EQ(static_cast<int>(pool.size()), added);
    for (const OracleCut &c : pool) {
      EXPECT_TRUE(c.flags & kCutFlagLocal);
      EXPECT_GT(oracle_violation(c, x), 0);
    }
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
    with_cuts += found;
  }
  EXPECT_GT(with_cuts, 8);
}

// The same model and node: without the structure bits, or with the limit already reached,
// nothing is stored; a limit of one stores one cut.
TEST(NodeStructureCuts, LevelBitsAndLimitGateTheStep) {
  uint32_t seed = 1;
  for (; seed <= 48; ++seed) {
    const DenseLp lp = random_facility_mip(seed, true);
    CutRoundFixture f;
    f.build(lp, false);
    if (::testing::Test::HasFatalFailure()) return;
    if (!at_node_fixing(f, 0, 0)) continue;
    NodeStructureRows data;
    int added = 0;
    if (divbandb_node_structure_cuts(&f.mip.ctx, &data, &f.scratch, &added, 1000, kStructureBits) &&
        added > 1)
      break;
  }
  ASSERT_LE(seed, 48u) << "no model gives two cuts";
  const struct {
    const char *name;
    int level, already, limit, stored;
  } cases[] = {{"no structure bits", 0x2 | 0x8, 0, 1000, 0},
               {"limit reached", kStructureBits, 5, 5, 0},
               {"room for one", kStructureBits, 4, 5, 1}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(random_facility_mip(seed, true), false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(at_node_fixing(f, 0, 0));
    NodeStructureRows data;
    int added = c.already;
    EXPECT_EQ(divbandb_node_structure_cuts(&f.mip.ctx, &data, &f.scratch, &added, c.limit, c.level),
              c.stored > 0);
    EXPECT_EQ(added, c.already + c.stored);
    EXPECT_EQ(f.pool_size(), c.stored);
  }
}

// The quick cuts of a node reach the structure step with the tree's level: x1 + x2 + x3 - 3 y
// <= 0 with y's cost making the node's point spread y thin gives x_i <= y at the node.
TEST(NodeStructureCuts, QuickCutsRunTheStructureStep) {
  DenseLp lp;
  lp.a = {{1, 1, 1, -3, 0}, {1, 1, 1, 0, 0}, {0, 0, 0, 0, 1}};
  lp.types = "LGL";
  lp.rhs = {0, 1, 1};
  lp.costs = {1, 1, 1, 4, -1};
  lp.lower = {0, 0, 0, 0, 0};
  lp.upper = {1, 1, 1, 1, 1};
  lp.var_types = "BBBBB";
  for (int level : {0, kStructureBits}) {
    SCOPED_TRACE(level);
    CutRoundFixture f;
    f.build(lp, false);
    if (::testing::Test::HasFatalFailure()) return;
    ASSERT_TRUE(at_node_fixing(f, 4, 1));
    f.mip.ctx.work.work_i.assign(64, 0);
    int added = 0, error = -1, lp_status = 1;
    const int changed =
        divbandb_node_quick_cuts(&f.mip.ctx, &added, 1000, level, &error, &lp_status);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(changed, level != 0);
    EXPECT_EQ(f.pool_size(), level != 0 ? added : 0);
    for (const OracleCut &c : oracle_pool_cuts(f.mip.model)) {
      ASSERT_EQ(c.cols.size(), 2u);
      EXPECT_EQ(c.cols[1], 3);
      EXPECT_TRUE(c.flags & kCutFlagLocal);
    }
    EXPECT_EQ(oracle_check_pool(f.mip, f.mip.lower(), f.mip.upper()), "");
  }
}

// The disaggregation pairs of a node, at every cut level: over (y, x, w), x - 2 y >= 0 and
// x <= 5 with w fixed at the node, the record "y at 1 puts x at 2 or above" that no model row
// holds gives 2 y - x <= 0 once the point violates it by more than 0.0055625 (x = 0.994 at
// y = 0.5, not x = 0.995); a record a model row holds, a trigger that is not binary and a
// target that may go below 0 give nothing.
TEST(NodeStructureCuts, QuickCutsOfferTheDisaggregationPairs) {
  DenseLp lp;
  lp.a = {{-2, 1, 0}, {0, 1, 0}};
  lp.types = "GL";
  lp.rhs = {0, 5};
  lp.costs = {1, 1, 1};
  lp.lower = {0, 0, 0};
  lp.upper = {1, 5, 1};
  lp.var_types = "BCB";
  const struct {
    const char *name;
    int lower_row, trigger;
    double x_lower, x_value;
    bool cut;
  } cases[] = {
      {"violated by 0.006", -1, 0, 0, 0.994, true},
      {"violated by 0.005", -1, 0, 0, 0.995, false},
      {"held by a model row", 0, 0, 0, 0.994, false},
      {"a trigger that is not binary", -1, 1, 0, 0.994, false},
      {"a target that may go below 0", -1, 0, -1, 0.994, false},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    CutRoundFixture f;
    f.build(lp, false);
    if (::testing::Test::HasFatalFailure()) return;
    int x = 1;
    ASSERT_EQ(ZKmodifyLowerBounds(f.mip.model, 1, &x, &c.x_lower), 0);
    ASSERT_TRUE(at_node_fixing(f, 2, 0));
    MipBnbContext &ctx = f.mip.ctx;
    ImpliedLowerRecord record;
    record.trigger = c.trigger;
    record.target = c.trigger == 0 ? 1 : 0;
    record.lower_row = c.lower_row;
    record.value = 2;
    ctx.branch.implied_lower_list = {record};
    ctx.relax.snapshot.x[0] = 0.5;
    ctx.relax.snapshot.x[1] = c.x_value;
    ctx.work.work_i.assign(64, 0);
    int added = 0, error = -1, lp_status = 1;
    EXPECT_EQ(divbandb_node_quick_cuts(&ctx, &added, 1000, 0, &error, &lp_status), c.cut);
    EXPECT_EQ(error, 0);
    EXPECT_EQ(added, c.cut ? 1 : 0);
    const auto cuts = oracle_pool_cuts(f.mip.model);
    ASSERT_EQ(cuts.size(), c.cut ? 1u : 0u);
    if (c.cut) {
      EXPECT_EQ(cuts[0].sense, 'L');
      EXPECT_EQ(cuts[0].cols, (std::vector<int>{0, 1}));
      EXPECT_EQ(cuts[0].coefs, (std::vector<double>{2, -1}));
      EXPECT_EQ(cuts[0].rhs, 0);
      EXPECT_TRUE(cuts[0].flags & kCutFlagLocal);
    }
  }
}

// While the tree searches block 1 of two ((y1, y2) and (y3, y4)), the violated cuts made in
// block 2's search stay inactive: of y3 + y4 <= 1 made before the block search (position 0),
// the same made after it (1) and y1 + y2 <= 1 (2), all violated at 0.75, positions 0 and 2 come
// back; without blocks all three do.
TEST(NodeStructureCuts, ActivationLeavesOutTheCutsOfAnotherBlock) {
  DenseLp lp;
  lp.a = {{1, 1, 0, 0}, {0, 0, 1, 1}};
  lp.types = "LL";
  lp.rhs = {1.5, 1.5};
  lp.costs = {-1, -1, -1, -1};
  lp.lower = {0, 0, 0, 0};
  lp.upper = {1, 1, 1, 1};
  lp.var_types = "BBBB";
  for (const int blocks : {0, 2}) {
    SCOPED_TRACE(blocks);
    CutRoundFixture f;
    f.build(lp, false);
    if (::testing::Test::HasFatalFailure()) return;
    MipBnbContext &ctx = f.mip.ctx;
    const int pairs[3][2] = {{2, 3}, {2, 3}, {0, 1}};
    const double ones[2] = {1, 1};
    int count = 0;
    for (const auto &cols : pairs)
      ASSERT_EQ(
          divbandb_add_cut(&ctx, 100, 1, 1e-10, 1, 2, cols, ones, &count, 0, nullptr, 0, "CLIQUE"),
          1);
    const int all[3] = {0, 1, 2};
    ASSERT_EQ(cutpool_deactivate_cuts(f.mip.model, 3, all), 0);
    ctx.blocks.block_count = blocks;
    ctx.blocks.cur_block = blocks ? 0 : -1;
    ctx.blocks.col_block = {1, 1, 2, 2};
    ctx.blocks.first_block_cut = 1;
    const std::vector<double> point(4, 0.75);
    std::vector<int> list(16, 0);
    int error = -1;
    EXPECT_EQ(divbandb_activate_violated_cuts(&ctx, point.data(), &error, list.data(), 16, 1e-6),
              1);
    EXPECT_EQ(error, 0);
    std::vector<int8_t> status(3, -1);
    int pool = 0;
    cutpool_get_status(f.mip.model, &pool, status.data());
    ASSERT_EQ(pool, 3);
    EXPECT_GT(status[0], 0);
    EXPECT_EQ(status[1] > 0, blocks == 0);
    EXPECT_GT(status[2], 0);
  }
}

}  // namespace
