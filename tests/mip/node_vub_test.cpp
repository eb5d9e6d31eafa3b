// Variable-bound rows at a node: the row x - 10 y <= 0 of a column x that the node's bounds limit
// to 4 becomes x <= 4 y when the relaxation point violates that; with the binary on at the node,
// the row's dual and the gap to the cutoff raise x's lower bound. Both are change records below
// the root: leaving the node's subtree gives back the model exactly, and coming back brings the
// changes again. Searches with the work switched on end at the optimum that enumeration, or the
// search without it, finds.
#include "mip/propagation/node_vub.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "core/timestamp.h"
#include "mip/analysis/bound_links.h"
#include "mip/context/bnb_context.h"
#include "mip/entry/mip_view_services.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/nodes/tree_path.h"
#include "mip/propagation/bound_change_nodes.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/bnb_setup.h"
#include "mip/tree/context_release.h"
#include "mip/tree/node_select.h"
#include "mip/tree/root_bookkeeping.h"
#include "mip/tree/tree_setup.h"
#include "model/solver_model.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip_aid/search_context.h"
#include "tests/presolve/lp_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/temp_folder.h"

namespace {

// FNV-1a over the bytes of n values.
template <typename T>
void mix(uint64_t *h, const T *v, int n) {
  const auto *p = reinterpret_cast<const unsigned char *>(v);
  for (size_t k = 0; k < sizeof(T) * static_cast<size_t>(n); ++k) *h = (*h ^ p[k]) * 1099511628211u;
}

// The working model's rows and bounds.
uint64_t model_hash(const SolverModel *m) {
  uint64_t h = 1469598103934665603u;
  for (int j = 0; j < m->num_cols; ++j) {
    mix(&h, m->a_values + m->col_begin[j], m->col_len[j]);
    mix(&h, m->a_rows + m->col_begin[j], m->col_len[j]);
  }
  mix(&h, m->rhs, m->num_rows);
  mix(&h, m->con_types, m->num_rows);
  mix(&h, m->lower, m->num_cols);
  mix(&h, m->upper, m->num_cols);
  return h;
}

double coefficient(const SolverModel *m, int i, int j) {
  for (int k = m->col_begin[j]; k < m->col_begin[j] + m->col_len[j]; ++k)
    if (m->a_rows[k] == i) return m->a_values[k];
  return 0;
}

// Columns x, y, z, w. Row 0: x - 10 y <= 0 (y switches x); row 1: x + z = cap limits x to cap;
// row 2: z + w <= 30 gives the branching column w a row.
DenseLp switched_column(const std::vector<double> &costs, double cap) {
  return {{{1, -10, 0, 0}, {1, 0, 1, 0}, {0, 0, 1, 1}},
          "LEL",
          {0, cap, 30},
          costs,
          {0, 0, 0, 0},
          {10, 1, 30, 1},
          1,
          "CBCB"};
}

struct NodeVub : ModelFixture {
  SearchContext ctx;
  int root = -1;
  uint64_t root_hash = 0;

  void TearDown() override {
    bandb_free_context(&ctx);
    ModelFixture::TearDown();
  }

  void build(const DenseLp &lp) {
    load_dense_lp(model, lp);
    BnbSetupArgs args;
    args.services = &mip_search_services();
    args.settings = model->mip_params;
    args.start_time = tstamp_now();
    ASSERT_EQ(bandb_setup(&ctx, model, nullptr, args), 0);
    ASSERT_EQ(bandb_refresh_row_data(&ctx), 0);
    ASSERT_TRUE(solve_ok());
    int error = 0;
    ASSERT_EQ(bandb_relaxation_outcome(&ctx, kRelaxOptimal, 1, &error), kOutcomeUsable);
    ASSERT_EQ(bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, 1, nullptr), 0);
    ASSERT_EQ(bandb_build_bound_links(&ctx), 0);
    ASSERT_FALSE(ctx.branch.col_partner.empty());
    ASSERT_EQ(bandb_tree_setup(&ctx, 1), 0);
    int load = 0;
    ASSERT_EQ(bandb_select_next_node(&ctx, 0, &load), 0);
    root = ctx.tree.cur_node;
    root_hash = model_hash(model);
  }

  bool solve_ok() {
    int status = 0, below = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallTree, ctx.work.work_i.data(), 0, &below,
                           0, -1e30, 1);
    return (status == kRelaxOptimal || status == kRelaxBasicOptimal) &&
           bnb_snapshot_fill(&ctx.relax.snapshot, &ctx, 1, nullptr) == 0;
  }

  // A child of the root that moves integer column `col` to `value` (side 1: upper bound), made
  // the current node and solved.
  int child(int col, int side, int value) {
    int made = -1;
    EXPECT_EQ(node_new_bound_change(&ctx, root, side, col, value, &made, 1, 1, 1, 0, -1e30), 0);
    EXPECT_TRUE(solve_ok());
    return made;
  }

  // Leaving the node for the root gives back the root's model; coming back gives `at_node`.
  void expect_local(int node, uint64_t at_node) {
    ASSERT_EQ(node_switch_path(node, root, &ctx, nullptr), 0);
    EXPECT_EQ(model_hash(model), root_hash);
    for (int i = 0; i < ctx.lpdata.row_count; ++i)
      EXPECT_FALSE(ctx.lpdata.row_flags[i] & kRowCoefChanged) << "row " << i;
    ASSERT_EQ(node_switch_path(root, node, &ctx, nullptr), 0);
    EXPECT_EQ(model_hash(model), at_node);
  }
};

// min -x + 3 y: the relaxation takes x = 4, y = 0.4, violating x <= 4 y by 2.4.
TEST_F(NodeVub, AViolatedRowIsStrengthenedAtTheNodeOnly) {
  ASSERT_NO_FATAL_FAILURE(build(switched_column({-1, 3, 0, 0}, 4)));
  const double *x = ctx.relax.snapshot.x.data();
  EXPECT_EQ(bandb_node_vub_strengthening(&ctx, x, 0.155625, root), 0) << "no change at the top";
  const int node = child(3, 1, 0);
  x = ctx.relax.snapshot.x.data();
  ASSERT_NEAR(x[0], 4, 1e-9);
  ASSERT_NEAR(x[1], 0.4, 1e-9);
  EXPECT_NEAR(bandb_vub_implied_bound(&ctx, 0), 4, 1e-12);
  ASSERT_EQ(bandb_node_vub_strengthening(&ctx, x, 0.155625, node), 1);
  EXPECT_NEAR(coefficient(model, 0, 0), 2.5, 1e-7);
  EXPECT_LE(coefficient(model, 0, 0), 2.5) << "the new row stays valid";
  EXPECT_EQ(ctx.node.node_local_rows, 1);
  EXPECT_EQ(ctx.relax.snapshot.dual[0], 0);
  EXPECT_TRUE(ctx.lpdata.row_flags[0] & kRowCoefChanged);
  int row = -1;
  double a_x = 0, a_y = 0;
  EXPECT_FALSE(bandb_vub_row_coefficient(&ctx, 0, 1, &row, &a_x, &a_y)) << "a changed row is left";
  const uint64_t at_node = model_hash(model);
  ASSERT_TRUE(solve_ok());
  EXPECT_NEAR(ctx.relax.snapshot.obj, -1, 1e-7) << "x <= 4 y makes y = 1";
  ASSERT_NO_FATAL_FAILURE(expect_local(node, at_node));
}

// With z at least 4 at the node, the equality row leaves x nothing: its upper bound becomes 0.
TEST_F(NodeVub, AColumnTheEqualityRowsFixAtZeroLosesItsUpperBound) {
  ASSERT_NO_FATAL_FAILURE(build(switched_column({-1, 3, 0, 0}, 4)));
  const int node = child(3, 1, 0);
  int z = 2;
  const double four = 4;
  ASSERT_EQ(bandb_modify_lower_bounds(&ctx, 1, &z, &four), 0);
  EXPECT_EQ(bandb_vub_implied_bound(&ctx, 0), 0);
  std::vector<double> x = ctx.relax.snapshot.x;
  ASSERT_EQ(bandb_node_vub_strengthening(&ctx, x.data(), 0.155625, node), 1);
  EXPECT_EQ(model->upper[0], 0);
  EXPECT_EQ(ctx.node.col_upper[0], 10) << "the global bound stays";
  const double back = 0;
  ASSERT_EQ(bandb_modify_lower_bounds(&ctx, 1, &z, &back), 0);
}

// min -x + 5 y with y = 1 at the node: x = 10, objective -5, row dual 1. Against the cutoff -3
// every better point has -x + 5 < -3, x > 8; the factor 0.9 on the dual gives x >= 10 - 2 / 0.9.
TEST_F(NodeVub, TheRowDualRaisesTheSwitchedColumnWhenItsBinaryIsOn) {
  ASSERT_NO_FATAL_FAILURE(build(switched_column({-1, 5, 0, 0}, 20)));
  ctx.settings.redcost_fix_cutoff_tree = 0.9;
  ctx.incumbent.incumbent_obj = -3;
  const struct {
    double dual;
    int raised;
  } cases[] = {{-1, 1}, {-0.0005, 0}};
  for (const auto &c : cases) {
    std::vector<double> duals(ctx.lpdata.row_count, 0);
    duals[0] = c.dual;
    int error = 0;
    EXPECT_EQ(bandb_node_vub_tightening(&ctx, duals.data(), 2, root, &error), 0)
        << "the binary is free at the root";
    const int node = child(1, 0, 1);
    ASSERT_NEAR(ctx.relax.snapshot.obj, -5, 1e-9);
    EXPECT_EQ(bandb_node_vub_tightening(&ctx, duals.data(), 2, node, &error), c.raised);
    EXPECT_EQ(error, 0);
    if (c.raised) {
      EXPECT_NEAR(model->lower[0], 10 - 2 / 0.9, 1e-9);
      EXPECT_LE(model->lower[0], 8);
      ASSERT_NO_FATAL_FAILURE(expect_local(node, model_hash(model)));
    }
    ASSERT_EQ(node_switch_path(node, root, &ctx, nullptr), 0);
  }
}

// k switched general integers x_i <= U_i under x_i - M_i y_i <= 0 with M_i above U_i, a demand
// row and an equality row through a slack; costs vary by seed.
DenseLp fixed_charge_mip(uint32_t seed, int k) {
  const int n = 2 * k + 1;
  DenseLp lp;
  lp.sense = 1;
  lp.costs.assign(n, 0);
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.var_types.assign(n, 'B');
  uint32_t r = seed * 2654435761u + 12345;
  auto next = [&r](int m) {
    r = r * 1103515245u + 12345;
    return static_cast<int>((r >> 16) % m);
  };
  double total = 0;
  for (int i = 0; i < k; ++i) {
    lp.upper[i] = 2 + next(3);
    lp.var_types[i] = 'I';
    lp.costs[i] = 1 + next(3);
    lp.costs[k + i] = 2 + next(7);
    std::vector<double> row(n, 0);
    row[i] = 1;
    row[k + i] = -(lp.upper[i] + next(4));
    lp.a.push_back(row);
    lp.types += 'L';
    lp.rhs.push_back(0);
    total += lp.upper[i];
  }
  std::vector<double> demand(n, 0), share(n, 0);
  for (int i = 0; i < k; ++i) demand[i] = 1 + next(2);
  lp.a.push_back(demand);
  lp.types += 'G';
  lp.rhs.push_back(1 + next(static_cast<int>(total)));
  share[0] = share[1] = 1;
  share[n - 1] = 1;
  lp.upper[n - 1] = lp.upper[0] + lp.upper[1];
  lp.var_types[n - 1] = 'I';
  lp.a.push_back(share);
  lp.types += 'E';
  lp.rhs.push_back(1 + next(static_cast<int>(lp.upper[n - 1])));
  return lp;
}

struct VubSearch : ModelFixture {
  zktest::TempFolder folder;
  int local_rows = 0;

  double solve(bool vub) {
    return run_search(
        model, [vub](MipBnbContext &ctx) { ctx.settings.node_vub_rows = vub ? 1 : 0; },
        [this](const MipBnbContext &ctx) {
          local_rows += ctx.node.node_local_rows;
          return incumbent_objective(ctx);
        });
  }
};

TEST_F(VubSearch, RandomFixedChargeMipsEndAtTheEnumeratedOptimum) {
  for (uint32_t seed = 1; seed <= 30; ++seed) {
    const DenseLp lp = fixed_charge_mip(seed, 3);
    const double optimum = enumerated_optimum(lp, lp.lower, lp.upper);
    fresh();
    load_dense_lp(model, lp);
    EXPECT_NEAR(solve(true), optimum, 1e-6) << "seed " << seed;
  }
  EXPECT_GT(local_rows, 0) << "rows were strengthened at nodes";
}

TEST_F(VubSearch, PublicInstancesReachTheirOptimumWithTheWorkOn) {
  const struct {
    const char *name;
    double optimum;
  } cases[] = {{"egout", 568.101}, {"p0033", 3089}};
  for (const auto &c : cases) {
    fresh();
    ASSERT_NO_FATAL_FAILURE(read_public_mip(model, folder, c.name));
    EXPECT_NEAR(solve(true), c.optimum, 1e-4 * c.optimum) << c.name;
  }
}

}  // namespace
