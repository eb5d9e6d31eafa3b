// Node bound propagation: every bound it derives below a node keeps every feasible point inside
// the node's box (checked by enumeration) and the activity sums equal a recompute afterwards; the
// rounds follow the changed columns and stop after eleven; the row test's plain and scaled
// tolerances and its skipped rows; the partners of a fixed set-packing binary; the integer
// arrays pushed to the model with their infinities; and at a tree node the tightenings kept as
// the node's change records, undone when the search leaves the node.
#include "mip/propagation/node_bound_propagation.h"

#include <gtest/gtest.h>

#include <vector>

#include "mip/nodes/node_changes.h"
#include "mipdata/bblpdata.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"
#include "tests/mip/tree_fixture.h"
#include "tests/mip_aid/tiny_mip.h"
#include "tests/mip_aid/validity_oracle.h"

namespace {

void set_bounds(MipBnbContext *ctx, int j, int lo, int up) {
  const int p = ctx->ipdata.int_map[j];
  bblpdata_int_lower_changed(&ctx->lpdata, j, ctx->ipdata.int_lower[p], lo);
  ctx->ipdata.int_lower[p] = lo;
  bblpdata_int_upper_changed(&ctx->lpdata, j, ctx->ipdata.int_upper[p], up);
  ctx->ipdata.int_upper[p] = up;
}

// The context's integer bounds as one-column cuts.
std::vector<OracleCut> int_bound_cuts(const MipBnbContext &ctx, int cols) {
  std::vector<OracleCut> cuts;
  for (int j = 0; j < cols; ++j) {
    const int p = bnb_int_index(&ctx, j);
    if (p < 0) continue;
    cuts.push_back({{j}, {1}, 'G', double(ctx.ipdata.int_lower[p])});
    cuts.push_back({{j}, {1}, 'L', double(ctx.ipdata.int_upper[p])});
  }
  return cuts;
}

// Activity sums of every fresh row equal a recompute from the context's bounds.
void expect_sums_fresh(MipBnbContext &ctx, SolverModel *model) {
  BbLpData copy = ctx.lpdata;
  std::vector<double> work(ctx.lpdata.row_count + 1);
  ASSERT_EQ(bblpdata_reset_rows(&copy, model, work.data(), 0, ctx.node.col_lower.data(),
                                ctx.node.col_upper.data(), ctx.ipdata.int_map.data(),
                                ctx.ipdata.int_lower.data(), ctx.ipdata.int_upper.data()),
            1);
  for (int i = 0; i < ctx.lpdata.row_count; ++i) {
    if (ctx.lpdata.row_flags[i] & kRowStale) continue;
    EXPECT_EQ(ctx.lpdata.min_finite[i], copy.min_finite[i]) << i;
    EXPECT_EQ(ctx.lpdata.max_finite[i], copy.max_finite[i]) << i;
    EXPECT_NEAR(ctx.lpdata.min_residual[i], copy.min_residual[i], 1e-9) << i;
    EXPECT_NEAR(ctx.lpdata.max_residual[i], copy.max_residual[i], 1e-9) << i;
  }
  copy.col_matrix = copy.row_matrix = copy.full_col_matrix = nullptr;
}

struct Propagation {
  BoundPropagationWork work;
  BoundPropagationInput in;
  std::vector<int> seeds;
  std::vector<double> lower, upper;
  int changes = 0;
};

int propagate(MipBnbContext *ctx, Propagation *p, std::vector<int> seeds) {
  EXPECT_EQ(bandb_size_propagation_work(ctx, &p->work), 0);
  p->seeds = std::move(seeds);
  p->lower = ctx->node.col_lower, p->upper = ctx->node.col_upper;
  p->in.seed_cols = p->seeds.data();
  p->in.seed_count = static_cast<int>(p->seeds.size());
  p->in.lower = p->lower.data(), p->in.upper = p->upper.data();
  return bandb_propagate_bounds(ctx, p->in, &p->work, &p->changes);
}

// Random MIPs with the first column fixed at a node: the propagated bounds keep every feasible
// point of the node's box, an infeasible verdict comes only for a box without one, and the sums
// stay exact.
TEST(NodeBoundPropagation, BoundsKeepEveryFeasiblePointOfTheNode) {
  int tightened = 0, infeasible = 0;
  for (uint32_t seed = 1; seed <= 60; ++seed) {
    const DenseLp lp = oracle_random_mip(seed, 5, seed % 3 == 0 ? 1 : 0, 4);
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    const int v = static_cast<int>(seed % (static_cast<int>(lp.upper[0]) + 1));
    set_bounds(&mip.ctx, 0, v, v);
    std::vector<double> box_lower = lp.lower, box_upper = lp.upper;
    box_lower[0] = box_upper[0] = v;
    Propagation p;
    const int r = propagate(&mip.ctx, &p, {0});
    const std::vector<OracleVerdict> verdicts =
        oracle_check_cuts(lp, int_bound_cuts(mip.ctx, mip.cols()), box_lower, box_upper);
    if (r < 0) {
      ++infeasible;
      EXPECT_EQ(verdicts[0].feasible_points, 0) << "a feasible node called infeasible, " << seed;
      continue;
    }
    tightened += r > 0;
    for (const OracleVerdict &verdict : verdicts) {
      EXPECT_TRUE(verdict.error.empty()) << verdict.error;
      EXPECT_TRUE(verdict.valid) << "seed " << seed;
    }
    expect_sums_fresh(mip.ctx, mip.model);
  }
  EXPECT_GT(tightened, 5);
  EXPECT_GT(infeasible + tightened, 10);
}

// x(k+1) >= x(k) + 1 for k = 0..13, x in [0, 20]: each round reaches one more column of the
// chain, so raising x0 to 1 moves x1 to x11 and stops after eleven rounds, x12 on left at 0.
TEST(NodeBoundPropagation, RoundsFollowTheChangedColumnsAndStopAfterEleven) {
  const int n = 15;
  DenseLp lp;
  for (int k = 0; k + 1 < n; ++k) {
    std::vector<double> row(n, 0);
    row[k] = 1, row[k + 1] = -1;
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(-1);
  }
  lp.costs.assign(n, 0), lp.lower.assign(n, 0), lp.upper.assign(n, 20);
  lp.var_types.assign(n, 'I');
  TinyMip mip;
  ASSERT_EQ(mip.build(lp), 0);
  set_bounds(&mip.ctx, 0, 1, 20);
  Propagation p;
  ASSERT_EQ(propagate(&mip.ctx, &p, {0}), 1);
  for (int k = 1; k < n; ++k)
    EXPECT_EQ(mip.ctx.ipdata.int_lower[mip.ctx.ipdata.int_map[k]], k <= 11 ? k + 1 : 0) << k;
  expect_sums_fresh(mip.ctx, mip.model);
}

// The row test on row 1 (row 0 is slack): a G row with small numbers fails at the plain
// tolerance, an L row of large ones passes within its scaled tolerance, a set-packing row
// reports -1 instead of its index, a skipped row is redundant and never tested.
TEST(NodeBoundPropagation, RowTestTolerancesAndSkippedRows) {
  struct Case {
    const char *what;
    std::vector<double> row;
    char type;
    double rhs;
    std::vector<double> lower, upper;
    int row_class;
    int expected;
    int redundant;
  };
  const double e = 2e-6;  // beyond feas_tol 1e-6, within the scaled tolerance of a large row
  const std::vector<Case> cases = {
      {"G row, rhs below 100", {1, 1}, 'G', 2 + e, {0, 0}, {1, 1}, 0, -2, 0},
      {"L row of size 1e4 within the scaled tolerance",
       {1e4, 1},
       'L',
       1e4 - e,
       {1, 0},
       {1, 1},
       0,
       0,
       0},
      {"L row of size 1e4 beyond it", {1e4, 1}, 'L', 1e4 - 1e-3, {1, 0}, {1, 1}, 0, -2, 0},
      {"set-packing row", {1, 1}, 'L', 1, {1, 1}, {1, 1}, kRowSetPacking, -1, 0},
      {"skipped row", {1, 1}, 'L', -5, {0, 0}, {1, 1}, kRowSkipped, 0, 1},
      {"redundant L row", {1, 1}, 'L', 5, {0, 0}, {1, 1}, 0, 0, 1},
      {"L row that can be violated", {1, 1}, 'L', 1.5, {0, 0}, {1, 1}, 0, 0, 0},
  };
  for (const Case &c : cases) {
    const DenseLp lp{{{1, 1}, c.row},
                     std::string("L") + c.type,
                     {100, c.rhs},
                     {0, 0},
                     c.lower,
                     c.upper,
                     1,
                     "CC"};
    TinyMip mip;
    ASSERT_EQ(mip.build(lp), 0);
    mip.ctx.structure.row_max_coef = {1, c.row[0]};
    mip.ctx.lpdata.row_class[1] = static_cast<char>(c.row_class);
    std::vector<int> redundant(2, -1);
    const int r =
        bandb_check_row_activities(&mip.ctx, &mip.ctx.lpdata, 1e-6, 1e-10, redundant.data(),
                                   mip.ctx.node.col_lower.data(), mip.ctx.node.col_upper.data());
    EXPECT_EQ(r, c.expected) << c.what;
    if (r == 0) {
      EXPECT_EQ(redundant[1], c.redundant) << c.what;
    }
  }
}

// x0 + x1 + x2 <= 1 and x0 - x3 >= 0 (r1 a covering row, not a packing one).
DenseLp packing_model() {
  return DenseLp{{{1, 1, 1, 0}, {1, 0, 0, -1}},
                 "LG",
                 {1, 0},
                 {0, 0, 0, 0},
                 {0, 0, 0, 0},
                 {1, 1, 1, 1},
                 1,
                 "BBBB"};
}

struct GubTest : TreeFixture {
  int root = -1, child = -1;
  void make_tree() {
    build(packing_model());
    ctx.lpdata.row_class[0] = static_cast<char>(kRowSetPacking);
    ctx.lpdata.row_class[1] = static_cast<char>(kRowSetCovering);
    root = add_node(-1);
    child = add_node(root);
    ctx.tree.root_node = root;
    ctx.tree.cur_node = ctx.tree.last_node = child;
  }
};

TEST_F(GubTest, PartnersOfAFixedBinaryAreFixedAtTheNodeOnly) {
  make_tree();
  BnbChangeRecord up = int_lower(0, 1, 0);
  int infeasible = 0;
  ASSERT_EQ(node_apply_change(&up, &ctx, 0, 0, &infeasible), 0);
  std::vector<int> nl = ctx.ipdata.int_lower, nu = ctx.ipdata.int_upper;
  int error = 0;
  EXPECT_EQ(bandb_fix_gub_partners(0, &ctx, nullptr, nl.data(), nu.data(), &error), 2);
  EXPECT_EQ(error, 0);
  for (int j : {1, 2}) {
    EXPECT_EQ(ctx.ipdata.int_upper[int_pos(j)], 0) << j;
    EXPECT_EQ(nu[int_pos(j)], 0) << j;
    EXPECT_EQ(model->upper[j], 0) << j;
    EXPECT_EQ(ctx.node.col_upper[j], 1) << "a node fixing is no global one";
  }
  EXPECT_EQ(ctx.ipdata.int_upper[int_pos(3)], 1) << "a covering row binds nothing";
  ASSERT_EQ(node_undo(child, &ctx, 0, 0, 1), 0);
  for (int j : {1, 2}) EXPECT_EQ(model->upper[j], 1) << j;
}

TEST_F(GubTest, TwoActiveLiteralsInAPackingRowAreAConflict) {
  make_tree();
  set_bounds(&ctx, 0, 1, 1);
  set_bounds(&ctx, 1, 1, 1);
  int error = 0;
  EXPECT_EQ(bandb_fix_gub_partners(0, &ctx, nullptr, nullptr, nullptr, &error), -1);
}

// An infinite int bound reaches the model as the column's global bound, which the int range may
// not hold (a bound of 3e10 counts as infinite there): written as infinite, it lifted that bound.
TEST_F(GubTest, IntegerInfinitiesReachTheModelAsTheGlobalBounds) {
  build(DenseLp{{{1, 1}}, "L", {10}, {0, 0}, {0, 0}, {5, 5}, 1, "II"});
  std::vector<int> nl = ctx.ipdata.int_lower, nu = ctx.ipdata.int_upper;
  nl[int_pos(0)] = -2147483646, nl[int_pos(1)] = -2147483645;
  nu[int_pos(0)] = 2147483645, nu[int_pos(1)] = 3;
  std::vector<int> ibuf(2);
  std::vector<double> dbuf(2);
  for (bool batch : {true, false}) {
    ASSERT_EQ(bandb_apply_int_bounds(&ctx, nl.data(), nu.data(), batch ? ibuf.data() : nullptr,
                                     batch ? dbuf.data() : nullptr, 1),
              0);
    EXPECT_EQ(model->lower[0], 0) << "the global lower bound";
    EXPECT_EQ(model->lower[1], -2147483645.0);
    EXPECT_EQ(model->upper[0], 5) << "the global upper bound";
    EXPECT_EQ(model->upper[1], 3);
    EXPECT_EQ(ctx.ipdata.int_upper[int_pos(1)], 3);
    EXPECT_EQ(ctx.node.col_upper[1], 5) << "the global bounds stay";
    nl = {0, 0}, nu = {5, 5};
    ASSERT_EQ(bandb_apply_int_bounds(&ctx, nl.data(), nu.data(), nullptr, nullptr, 1), 0);
    nl[int_pos(0)] = -2147483646, nl[int_pos(1)] = -2147483645;
    nu[int_pos(0)] = 2147483645, nu[int_pos(1)] = 3;
  }
}

// x0 + x1 + x2 <= 1 (binaries), 2 x0 + y <= 4 with y integer in [0, 4].
struct NodeSlotTest : TreeFixture {
  int root = -1, child = -1;
  void make_tree(BnbChangeRecord change) {
    build(DenseLp{{{1, 1, 1, 0}, {2, 0, 0, 1}},
                  "LL",
                  {1, 4},
                  {0, 0, 0, 0},
                  {0, 0, 0, 0},
                  {1, 1, 1, 4},
                  1,
                  "BBBI"});
    root = add_node(-1);
    child = add_node(root, change);
    ctx.tree.root_node = root;
    int infeasible = 0;
    ASSERT_EQ(node_apply(child, &ctx, 0, 0, 1, &infeasible), 0);
    ctx.tree.cur_node = ctx.tree.last_node = child;
  }
};

TEST_F(NodeSlotTest, TighteningsAreChangeRecordsOfTheNode) {
  make_tree(int_lower(0, 1, 0));
  int error = 0;
  EXPECT_EQ(bandb_node_propagate(&ctx, child, &error), 3);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(model->upper[1], 0);
  EXPECT_EQ(model->upper[2], 0);
  EXPECT_EQ(model->upper[3], 2);
  EXPECT_EQ(ctx.ipdata.int_upper[int_pos(3)], 2);
  expect_sums_fresh(ctx, model);
  EXPECT_EQ(ctx.node.col_upper[3], 4) << "nothing global";
  // Leaving the node's subtree undoes it all: the node, then the auxiliary node above it.
  ASSERT_EQ(node_undo(child, &ctx, 0, 0, 1), 0);
  const int aux = ctx.tree.pool.nodes[child].parent;
  ASSERT_NE(aux, root);
  ASSERT_EQ(node_undo(aux, &ctx, 0, 0, 1), 0);
  for (int j = 0; j < 3; ++j) EXPECT_EQ(model->upper[j], 1) << j;
  EXPECT_EQ(model->upper[3], 4);
  EXPECT_EQ(model->lower[0], 0);
  expect_sums_fresh(ctx, model);
}

TEST_F(NodeSlotTest, AnInfeasibleNodeKeepsItsBounds) {
  make_tree(int_lower(3, 3, 0));
  ctx.lpdata.row_class[0] = static_cast<char>(kRowSetPacking);
  set_bounds(&ctx, 0, 1, 1);  // 2 + 3 > 4
  const std::vector<int> lower = ctx.ipdata.int_lower, upper = ctx.ipdata.int_upper;
  int error = 0;
  EXPECT_EQ(bandb_node_propagate(&ctx, child, &error), -1);
  EXPECT_EQ(error, 0);
  EXPECT_EQ(ctx.ipdata.int_lower, lower);
  EXPECT_EQ(ctx.ipdata.int_upper, upper);
  expect_sums_fresh(ctx, model);
}

}  // namespace

namespace {

// y continuous with integral values (col_flags 0x8), z plain continuous; x + y + z <= 10.
struct ContinuousBoundsTest : TreeFixture {
  // The activity sums equal a recompute from the given double bounds.
  void expect_sums_fresh_with(const std::vector<double> &lower, const std::vector<double> &upper) {
    BbLpData copy = ctx.lpdata;
    std::vector<double> work(ctx.lpdata.row_count + 1);
    ASSERT_EQ(bblpdata_reset_rows(&copy, model, work.data(), 0, lower.data(), upper.data(),
                                  ctx.ipdata.int_map.data(), ctx.ipdata.int_lower.data(),
                                  ctx.ipdata.int_upper.data()),
              1);
    for (int i = 0; i < ctx.lpdata.row_count; ++i) {
      if (ctx.lpdata.row_flags[i] & kRowStale) continue;
      EXPECT_NEAR(ctx.lpdata.min_residual[i], copy.min_residual[i], 1e-9) << i;
      EXPECT_NEAR(ctx.lpdata.max_residual[i], copy.max_residual[i], 1e-9) << i;
    }
    copy.col_matrix = copy.row_matrix = copy.full_col_matrix = nullptr;
  }
  void make() {
    build(DenseLp{{{1, 1, 1}}, "L", {10}, {0, 0, 0}, {0, -5, 0}, {4, 5, 5}, 1, "ICC"});
    ctx.lpdata.col_flags[1] |= 0x8;
  }
};

TEST_F(ContinuousBoundsTest, IntegralValuedBoundsRoundInwardPastTheirMargin) {
  const struct {
    double lo, up, want_lo, want_up;
  } cases[] = {
      {2.3, 4.7, 3, 4},                          // whole numbers inside
      {2.000001, 3.999999, 2.000001, 3.999999},  // a hair past a whole number: left alone
      {-2.3, -0.7, -2, -1},                      // negative bounds
      {-2.0000001, -0.9999999, -2, -1},
  };
  for (const auto &c : cases) {
    make();
    std::vector<double> lower = ctx.node.col_lower, upper = ctx.node.col_upper;
    std::vector<double> ref_lower = lower, ref_upper = upper;
    lower[1] = c.lo, upper[1] = c.up;
    lower[2] = 0.5, upper[2] = 2.5;
    bblpdata_lower_bound_changed(&ctx.lpdata, 1, -5, c.lo);
    bblpdata_upper_bound_changed(&ctx.lpdata, 1, 5, c.up);
    bblpdata_lower_bound_changed(&ctx.lpdata, 2, 0, 0.5);
    bblpdata_upper_bound_changed(&ctx.lpdata, 2, 5, 2.5);
    const int r = bandb_round_integral_continuous_bounds(&ctx, lower.data(), upper.data(),
                                                         ref_lower.data(), ref_upper.data(), 1);
    EXPECT_EQ(r, c.want_lo != c.lo || c.want_up != c.up ? 1 : 0) << c.lo;
    EXPECT_EQ(lower[1], c.want_lo) << c.lo;
    EXPECT_EQ(upper[1], c.want_up) << c.up;
    EXPECT_EQ(lower[2], 0.5) << "a plain continuous column keeps its bounds";
    if (r) {
      EXPECT_EQ(model->lower[1], c.want_lo) << c.lo;
      EXPECT_EQ(ref_upper[1], c.want_up) << c.up;
    }
    expect_sums_fresh_with(lower, upper);
    TearDown();
    SetUp();
  }
}

TEST_F(ContinuousBoundsTest, TrialBoundsAreOnlyLoosenedBack) {
  make();
  std::vector<double> lower = ctx.node.col_lower, upper = ctx.node.col_upper;
  lower[2] = 1, upper[2] = 3, upper[1] = 2;
  bblpdata_lower_bound_changed(&ctx.lpdata, 2, 0, 1);
  bblpdata_upper_bound_changed(&ctx.lpdata, 2, 5, 3);
  bblpdata_upper_bound_changed(&ctx.lpdata, 1, 5, 2);
  lower[0] = 3;  // an integer column is not the sync's business
  bandb_sync_continuous_bounds(&ctx, lower.data(), upper.data());
  EXPECT_EQ(lower[2], 0);
  EXPECT_EQ(upper[2], 5);
  EXPECT_EQ(upper[1], 5);
  EXPECT_EQ(lower[0], 3);
  lower[0] = 0;
  expect_sums_fresh_with(lower, upper);
  bandb_sync_continuous_bounds(&ctx, nullptr, nullptr);
}

}  // namespace
