// The set-packing split: which row and which halves are chosen (no row for a column that is no
// marked binary or a row of at most four other free binaries; halves alternating from the most
// fractional candidate, or every candidate in the first half when the row has other free
// binaries too), the two children of a split child hold every feasible point of it exactly once
// (enumeration), and whole searches under branching rule 2 end at the enumerated optimum.
#include "mip/branching/packing_branching.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "core/sparse_matrix.h"
#include "mip/analysis/context_rows.h"
#include "mip/branching/branch_children.h"
#include "mip/context/node_pool.h"
#include "tests/mip/enumerated_optimum.h"
#include "tests/mip/search_run.h"
#include "tests/mip/solved_root_fixture.h"

namespace {

struct PackSplitTest : SolvedRootFixture {
  BnbNode &node(int k) { return ctx.tree.pool.nodes[k]; }
  std::vector<int> codes(int n) {
    std::vector<int> out;
    for (int e = node(n).fix_head; e >= 0; e = ctx.tree.pool.bins[e].next)
      out.push_back(ctx.tree.pool.bins[e].code);
    return out;
  }
  // Marks every column of a set-packing row as the split expects after the root analysis.
  void mark_packing_rows() {
    ctx.branch.col_pack_row.assign(model->num_cols, 0);
    for (int i = 0; i < model->num_rows; ++i) {
      const int cls = mip_row_class(&ctx, i);
      if (cls != kRowSetPacking && cls != kRowSetPackingReversed) continue;
      for (int j = 0; j < model->num_cols; ++j)
        if (lp.a[i][j] != 0 && ctx.branch.col_pack_row[j] == 0) ctx.branch.col_pack_row[j] = i + 1;
    }
  }
  // The side of each column of `row` other than the column, in column order.
  std::vector<int> sides(int row, int column) {
    const SparseMatrix *rows = ctx.lpdata.row_matrix;
    std::vector<int> out;
    for (int t = rows->start[row]; t < rows->start[row + 1]; ++t)
      if (lmatrix_plain_index(rows->index[t]) != column)
        out.push_back(ctx.branch.pack_split.side[t - rows->start[row]]);
    return out;
  }
};

// One packing row over x0..x7 and a row keeping x8 (general integer) out of it.
DenseLp eight_in_a_row() {
  DenseLp lp{{{1, 1, 1, 1, 1, 1, 1, 1, 0}, {0, 0, 0, 0, 0, 0, 0, 1, 1}},
             "LL",
             {1, 3},
             {-1, -1, -1, -1, -1, -1, -1, -1, -1},
             std::vector<double>(9, 0),
             std::vector<double>(9, 1),
             1,
             "BBBBBBBBI"};
  lp.upper[8] = 3;
  return lp;
}

TEST_F(PackSplitTest, RowsAndHalvesFollowTheCandidates) {
  ASSERT_NO_FATAL_FAILURE(start(eight_in_a_row()));
  ASSERT_EQ(mip_row_class(&ctx, 0), kRowSetPacking);
  mark_packing_rows();
  std::vector<double> x(9, 0);
  PackRowPick pick;
  // Every other free binary (x1..x7) a candidate, x1 the most fractional, x7 the least.
  const std::vector<int> all = {0, 1, 2, 3, 4, 5, 6, 7};
  for (int j = 1; j <= 7; ++j) x[j] = 0.5 - 0.05 * j;
  x[0] = 0.3;
  ASSERT_EQ(node_pick_pack_row(&ctx, 0, 8, all.data(), x.data(), &pick), 0);
  ASSERT_EQ(pick.row, 0);
  EXPECT_EQ(pick.coef_side, 1);
  EXPECT_EQ(sides(0, 0), (std::vector<int>{1, -1, -1, 1, -1, 1, -1}));
  EXPECT_NE(pick.side, 0) << "an inequality of the model may become an equation in one half";
  // Three candidates among seven free binaries: the candidates form the first half.
  const std::vector<int> three = {0, 2, 4, 6};
  ASSERT_EQ(node_pick_pack_row(&ctx, 0, 4, three.data(), x.data(), &pick), 0);
  ASSERT_EQ(pick.row, 0);
  EXPECT_EQ(sides(0, 0), (std::vector<int>{-1, 1, -1, 1, -1, 1, -1}));
  EXPECT_EQ(pick.side, -1);
  // Only four other free binaries left: no split.
  for (int j : {5, 6, 7}) ctx.ipdata.int_upper[bnb_int_index(&ctx, j)] = 0;
  ASSERT_EQ(node_pick_pack_row(&ctx, 0, 8, all.data(), x.data(), &pick), 0);
  EXPECT_EQ(pick.row, -1);
  for (int j : {5, 6, 7}) ctx.ipdata.int_upper[bnb_int_index(&ctx, j)] = 1;
  // A general integer, and a binary without a set-packing mark.
  const std::vector<int> with_int = {8, 1, 2, 3};
  ASSERT_EQ(node_pick_pack_row(&ctx, 8, 4, with_int.data(), x.data(), &pick), 0);
  EXPECT_EQ(pick.row, -1);
  ctx.branch.col_pack_row[0] = 0;
  ASSERT_EQ(node_pick_pack_row(&ctx, 0, 8, all.data(), x.data(), &pick), 0);
  EXPECT_EQ(pick.row, -1);
}

// Random 0-1 models with a long packing row (some members complemented, as x_a + (1 - x_b) <= 1
// reads) and a few other rows: the split child of the row's first member is split, and every
// feasible point with that member's literal at 0 lies in exactly one of its two children.
DenseLp random_row_model(std::mt19937 &gen, std::vector<int> *row_cols) {
  const int n = 9;
  std::uniform_int_distribution<int> coin(0, 1), coef(-3, 3), len(6, 8);
  DenseLp lp;
  lp.sense = 1;
  lp.costs.assign(n, 0);
  for (int j = 0; j < n; ++j) lp.costs[j] = coef(gen);
  lp.lower.assign(n, 0);
  lp.upper.assign(n, 1);
  lp.var_types.assign(n, 'B');
  std::vector<double> row(n, 0);
  double rhs = 1;
  row_cols->clear();
  const int k = len(gen);
  for (int j = 0; j < k; ++j) {
    const bool complemented = j > 0 && coin(gen) && coin(gen);
    row[j] = complemented ? -1 : 1;
    if (complemented) rhs -= 1;
    row_cols->push_back(j);
  }
  lp.a.push_back(row);
  lp.types.push_back('L');
  lp.rhs.push_back(rhs);
  for (int i = 0; i < 2; ++i) {
    std::vector<double> r(n, 0);
    double sum = 0;
    for (int j = 0; j < n; ++j) sum += std::fabs(r[j] = coef(gen));
    lp.a.push_back(r);
    lp.types.push_back('L');
    lp.rhs.push_back(std::floor(sum / 3));
  }
  return lp;
}

// Whether point x satisfies a child's fixing list (codes c: x_c = 1, ~c: x_c = 0, n + r: row r
// holds with equality).
bool in_child(const DenseLp &lp, const std::vector<int> &codes, const std::vector<double> &x) {
  const int n = static_cast<int>(lp.costs.size());
  for (int code : codes) {
    if (code >= n) {
      const int r = code - n;
      double act = 0;
      for (int j = 0; j < n; ++j) act += lp.a[r][j] * x[j];
      if (std::fabs(act - lp.rhs[r]) > 1e-9) return false;
    } else if (code >= 0 ? x[code] != 1 : x[~code] != 0) {
      return false;
    }
  }
  return true;
}

TEST_F(PackSplitTest, TheChildrenOfASplitHoldEveryPointOfItOnce) {
  std::mt19937 gen(7321);
  int splits = 0;
  for (int t = 0; t < 30; ++t) {
    std::vector<int> row_cols;
    const DenseLp m = random_row_model(gen, &row_cols);
    if (t == 0)
      ASSERT_NO_FATAL_FAILURE(start(m));
    else
      ASSERT_NO_FATAL_FAILURE(restart(m));
    if (mip_row_class(&ctx, 0) != kRowSetPacking && mip_row_class(&ctx, 0) != kRowSetPackingReversed)
      continue;
    mark_packing_rows();
    const int column = 0, root = ctx.tree.root_node;
    std::vector<double> x(m.costs.size(), 0);
    std::uniform_real_distribution<double> frac(0.05, 0.95);
    for (int j : row_cols) x[j] = frac(gen);
    ASSERT_EQ(node_create_var_children(&ctx, root, 1, column, 0, x[0], nullptr, nullptr), 0);
    PackRowPick pick;
    ASSERT_EQ(node_pick_pack_row(&ctx, column, static_cast<int>(row_cols.size()), row_cols.data(),
                                 x.data(), &pick),
              0);
    if (pick.row < 0) continue;
    const int split = pick.coef_side ? node(root).child1 : node(root).child0;
    const int open = ctx.tree.open_count;
    ASSERT_EQ(node_unplace_child(&ctx, split), 0);
    ASSERT_EQ(node_create_pack_split(&ctx, split, 3, column, pick), 0);
    EXPECT_EQ(ctx.tree.open_count, open + 1);
    EXPECT_TRUE(node(split).flags & kNodeAuxiliary);
    const int a = node(split).child0, b = node(split).child1;
    EXPECT_EQ(node(a).change.kind, kChangeFixingsOnly);
    EXPECT_EQ(node(b).change.kind, kChangeFixingsOnly);
    const std::vector<int> ca = codes(a), cb = codes(b);
    const double held = pick.coef_side ? 0 : 1;  // x0 in the split child
    int points = 0;
    enumerate_feasible_points(m, m.lower, m.upper, [&](const std::vector<double> &p, double) {
      if (p[column] != held) return;
      ++points;
      EXPECT_EQ(in_child(m, ca, p) + in_child(m, cb, p), 1) << "case " << t;
    });
    if (points > 0) ++splits;
  }
  EXPECT_GT(splits, 5);
}

// Whole searches: groups of three binaries in a ring, each row "at most one" over three
// neighbouring groups, profits drawn per column and a knapsack row with a general integer (which
// keeps the model from the root's enumeration): the relaxation spreads every row over fractions,
// as in a set-packing model. Maximised, and as the minimising twin with the costs negated, under
// branching rule 2 against the search under the default rule (the models are too large for
// enumeration: smaller ones are settled by strong branching at the root).
DenseLp ring_packing_mip(std::mt19937 &gen, int groups) {
  std::uniform_int_distribution<int> cost(5, 8), weight(1, 3);
  const int size = 3, n = groups * size;
  DenseLp lp;
  for (int j = 0; j < n; ++j) {
    lp.costs.push_back(cost(gen));
    lp.lower.push_back(0);
    lp.upper.push_back(1);
    lp.var_types.push_back('B');
  }
  for (int g = 0; g < groups; ++g) {
    std::vector<double> row(n, 0);
    for (int k = 0; k < 3 * size; ++k) row[(g * size + k) % n] = 1;
    lp.a.push_back(row);
    lp.types.push_back('L');
    lp.rhs.push_back(1);
  }
  std::vector<double> knap(n);
  double sum = 0;
  for (int j = 0; j < n; ++j) sum += knap[j] = weight(gen);
  lp.a.push_back(knap);
  lp.types.push_back('L');
  lp.rhs.push_back(std::floor(sum / 5) + 0.5);
  for (auto &row : lp.a) row.push_back(0);
  lp.a.back().back() = 2;
  lp.costs.push_back(3);
  lp.lower.push_back(0);
  lp.upper.push_back(2);
  lp.var_types.push_back('I');
  return lp;
}

struct PackSplitSearch : ModelFixture {
  int splits = 0;
  double search(const DenseLp &lp, int rule) {
    fresh();
    load_dense_lp(model, lp);
    return run_search(
        model, [rule](MipBnbContext &ctx) { ctx.settings.branchrule = rule; },
        [this](const MipBnbContext &ctx) {
          splits += ctx.stats.pack_splits;
          return incumbent_objective(ctx);
        });
  }
};

TEST_F(PackSplitSearch, RingPackingMipsReachTheOptimumOfTheDefaultRule) {
  std::mt19937 gen(20261229);
  for (int t = 0; t < 12; ++t) {
    DenseLp lp = ring_packing_mip(gen, 7 + t % 5);
    lp.sense = -1;
    if (t % 2) {
      lp.sense = 1;
      for (double &c : lp.costs) c = -c;
    }
    const double best = search(lp, 0);
    ASSERT_LT(std::fabs(best), 1e30) << "case " << t;
    EXPECT_NEAR(search(lp, 2), best, 1e-6 * (1 + std::fabs(best))) << "case " << t;
  }
  EXPECT_GT(splits, 0);
}

}  // namespace
