// The selection passes over the cut pool, the folding of fixed columns, and the validity of the
// pool's cuts after folding at the root and below it (checked against every integer point).
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/model_fixture.h"
#include "tests/support/tiny_lp.h"

namespace {

struct Row {
  char sense;
  std::vector<double> a;
  double rhs;
};

// Three binary columns x, y, z and one row x + y + z <= 2.
TinyLp three_binaries() {
  return {1, 0.0, {-1, -1, -1}, {2}, "L", {0, 1, 2, 3}, {0, 0, 0}, {1, 1, 1}, {0, 0, 0}, {1, 1, 1}};
}

bool holds(const Row &r, const std::vector<double> &x) {
  double s = 0;
  for (size_t j = 0; j < x.size(); ++j) s += r.a[j] * x[j];
  if (r.sense == 'L') return s <= r.rhs + 1e-9;
  if (r.sense == 'G') return s >= r.rhs - 1e-9;
  return std::fabs(s - r.rhs) <= 1e-9;
}

Row pool_cut(SolverModel *model, int k) {
  Row r{0, std::vector<double>(model->num_cols, 0.0), 0};
  int length = 0, *cols = nullptr;
  double *vals = nullptr;
  cutpool_get_cut(model, k, nullptr, &r.sense, nullptr, &length, &cols, &vals, &r.rhs);
  for (int p = 0; p < length; ++p) r.a[cols[p]] += vals[p];
  return r;
}

// Every 0/1 point that satisfies the model's rows satisfies every cut of the pool.
bool every_cut_valid(SolverModel *model, const std::vector<Row> &model_rows) {
  const int n = model->num_cols;
  for (int bits = 0; bits < (1 << n); ++bits) {
    std::vector<double> x(n);
    for (int j = 0; j < n; ++j) x[j] = (bits >> j) & 1;
    bool feasible = true;
    for (const Row &r : model_rows) feasible = feasible && holds(r, x);
    if (!feasible) continue;
    for (int k = 0; k < model->cut_pool->count; ++k)
      if (!holds(pool_cut(model, k), x)) return false;
  }
  return true;
}

int add(SolverModel *model, const std::vector<Row> &cuts) {
  std::string senses;
  std::vector<int> begin{0}, columns;
  std::vector<double> values, rhs;
  for (const Row &c : cuts) {
    for (int j = 0; j < static_cast<int>(c.a.size()); ++j) {
      if (c.a[j] == 0) continue;
      columns.push_back(j);
      values.push_back(c.a[j]);
    }
    begin.push_back(static_cast<int>(columns.size()));
    senses.push_back(c.sense);
    rhs.push_back(c.rhs);
  }
  return cutpool_add_cuts(model, static_cast<int>(cuts.size()), nullptr, senses.data(),
                          begin.data(), values.data(), columns.data(), rhs.data(), 0);
}

struct SelectTest : ModelFixture {
  std::vector<double> lower{0, 0, 0}, upper{1, 1, 1};
  std::vector<int> list = std::vector<int>(8, -1);
  int found = -1;

  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(load_tiny_lp(model, three_binaries()), 0);
  }
  CutPool *pool() { return model->cut_pool; }
  void deactivate_all() {
    for (int k = 0; k < pool()->count; ++k) pool()->status[k] = 0;
  }
  int violated(const std::vector<double> &x, double tol, int limit, int depth = 0) {
    return cutpool_find_violated_cuts(model, x.data(), lower.data(), upper.data(), depth,
                                      list.data(), &found, 8, tol, limit);
  }
  // A stored basis whose cut rows have the given statuses (>= 0 basic).
  void give_basis(const std::vector<int> &cut_rows) {
    model->mip_active = 1;
    ASSERT_EQ(model_alloc_lpsolution(model), 0);
    LpSolution *sol = model->lp_solution;
    ASSERT_GE(sol->row_capacity, model->num_rows + static_cast<int>(cut_rows.size()));
    sol->basis_status = 2;
    for (size_t k = 0; k < cut_rows.size(); ++k) sol->row_basis[model->num_rows + k] = cut_rows[k];
  }
};

TEST_F(SelectTest, ViolatedInactiveCuts) {
  ASSERT_EQ(add(model, {{'L', {1, 1, 0}, 1}, {'E', {0, 1, 1}, 1}, {'E', {1, 0, 1}, 1}}), 0);
  deactivate_all();
  const std::vector<double> x{0.6, 0.6, 0.2};
  // x + y <= 1 is violated by 0.2: listed also beyond the length limit, as 0.2 > 0.0055625.
  // y + z = 1 and x + z = 1 at 0.8 lie below their right-hand side: violated by 0.2 too.
  EXPECT_EQ(violated(x, 0.1, 1), 1);
  ASSERT_EQ(found, 3);
  EXPECT_EQ(list[0], 0);
  EXPECT_EQ(list[2], 2);
  EXPECT_EQ(violated(x, 0.3, -1), 0);
  EXPECT_EQ(found, 0);
  // An 'E' cut above its right-hand side reads as slack.
  EXPECT_EQ(violated({0.6, 0.9, 0.9}, 0.01, -1), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(list[0], 0);
  // Active and excluded cuts are never listed.
  pool()->status[0] = 1;
  const int second = 1;
  const uint8_t excluded = kCutFlagExcluded;
  cutpool_set_flags(model, 1, &second, &excluded);
  EXPECT_EQ(violated(x, 0.1, -1), 1);
  EXPECT_EQ(found, 1);
  EXPECT_EQ(list[0], 2);
}

TEST_F(SelectTest, FoldingAtTheRootMovesFixedTermsIntoTheRightHandSide) {
  ASSERT_EQ(add(model, {{'L', {1, 1, 1}, 2}, {'L', {1, 1, 1}, 2}}), 0);
  deactivate_all();
  cutpool_pin_cut(model, 1);
  model->cut_pool_in_sync = 1;
  lower[2] = upper[2] = 1;
  violated({0.6, 0.6, 1}, 0.1, -1);
  EXPECT_EQ(found, 2);
  const Row folded = pool_cut(model, 0);
  EXPECT_EQ(folded.rhs, 1);
  EXPECT_EQ(folded.a, (std::vector<double>{1, 1, 0}));
  int length = 0;
  cutpool_get_cut(model, 0, nullptr, nullptr, nullptr, &length, nullptr, nullptr, nullptr);
  EXPECT_EQ(length, 3);  // the zero stays until a compaction
  EXPECT_EQ(model->cut_pool_in_sync, 0);
  EXPECT_EQ(pool_cut(model, 1).a, (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(pool_cut(model, 1).rhs, 2);
}

// A node that fixes z = 1 must not fold z into the pool: x + y <= 1 would cut off (1, 1, 0),
// a point of the node z = 0. Below the root the violation reads z at its bound and the cut
// stays as it was, valid in the whole tree.
TEST_F(SelectTest, BelowTheRootFixedColumnsCountAtTheirBoundAndThePoolStays) {
  const std::vector<Row> rows{{'L', {1, 1, 1}, 2}};
  ASSERT_EQ(add(model, {{'L', {1, 1, 1}, 2}}), 0);
  deactivate_all();
  model->cut_pool_in_sync = 1;
  lower[2] = upper[2] = 1;
  EXPECT_EQ(violated({0.6, 0.6, 0.0}, 0.1, -1, 3), 1);  // z read at 1: 2.2 > 2
  EXPECT_EQ(pool_cut(model, 0).a, (std::vector<double>{1, 1, 1}));
  EXPECT_EQ(pool_cut(model, 0).rhs, 2);
  EXPECT_EQ(model->cut_pool_in_sync, 1);
  EXPECT_TRUE(every_cut_valid(model, rows));
  pool()->status[0] = 1;
  CutSlack pairs[4];
  EXPECT_EQ(cutpool_find_slack_cuts(model, std::vector<double>{0, 0, 0}.data(), lower.data(),
                                    upper.data(), 3, pairs, &found, 4, 0.1, 0),
            1);
  EXPECT_NEAR(pairs[0].slack, 0.5, 1e-12);  // (2 - 1) / 2 with z at its bound
  EXPECT_EQ(pool_cut(model, 0).a, (std::vector<double>{1, 1, 1}));
  EXPECT_TRUE(every_cut_valid(model, rows));
  pool()->status[0] = 0;
  // The same node bounds given as the root's fold the cut, and the oracle sees why that is
  // sound only for bounds of the whole tree.
  violated({0.6, 0.6, 1}, 0.1, -1, 0);
  EXPECT_FALSE(every_cut_valid(model, rows));
}

// Below the root the pass measures the cuts two at a time: the list must be the one each cut
// gives when it is the only cut measured (every other made active for the moment), in pool
// order and cut short at the count asked for. The pool mixes senses and lengths, a pinned cut
// (which reads z where the point has it, the others at its fixed bound), a zero entry left by an
// earlier fold, and an excluded and an active cut between the others.
TEST_F(SelectTest, BelowTheRootEachCutIsListedAsOnItsOwn) {
  ASSERT_EQ(add(model, {{'L', {1, 1, 0}, 1},
                        {'L', {1, 2, 3}, 2.991},
                        {'G', {0, 1, 1}, 0.85},
                        {'L', {0, 0, 2}, 0.8},
                        {'E', {1, 0, 1}, 1},
                        {'L', {0, 3, 3}, 2},
                        {'L', {1, 1, 1}, 1.5},
                        {'G', {2, 0, 1}, 2.5},
                        {'L', {1, 1, 4}, 2.65}}),
            0);
  deactivate_all();
  model->cut_pool_in_sync = 1;
  cutpool_pin_cut(model, 3);
  const int fifth = 5;
  const uint8_t excluded = kCutFlagExcluded;
  cutpool_set_flags(model, 1, &fifth, &excluded);
  pool()->status[6] = 1;
  pool()->rows->value[pool()->rows->start[8] + 1] = 0.0;  // y's entry in x + y + 4z <= 3
  lower[2] = upper[2] = 0.5;
  const std::vector<double> x{0.7, 0.4, 0.3};
  const std::vector<int> status(pool()->status, pool()->status + pool()->count);
  struct Case {
    double tolerance;
    int length_limit, max;
  };
  const Case cases[] = {{1e-3, -1, 8}, {1e-3, 3, 8}, {0.05, -1, 8}, {1e-3, -1, 2},
                        {1e-3, -1, 3}, {0.2, 2, 8},  {1e-3, -1, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(testing::Message() << "tolerance " << c.tolerance << ", length limit "
                                    << c.length_limit << ", at most " << c.max);
    std::vector<int> alone;
    for (int k = 0; k < pool()->count && static_cast<int>(alone.size()) < c.max; ++k) {
      for (int other = 0; other < pool()->count; ++other)
        pool()->status[other] = other == k ? status[k] : 1;
      int one = 0, listed = -1;
      cutpool_find_violated_cuts(model, x.data(), lower.data(), upper.data(), 2, &listed, &one, 1,
                                 c.tolerance, c.length_limit);
      if (one == 1) alone.push_back(k);
    }
    std::copy(status.begin(), status.end(), pool()->status);
    std::vector<int> together(c.max, -1);
    int count = -1;
    cutpool_find_violated_cuts(model, x.data(), lower.data(), upper.data(), 2, together.data(),
                               &count, c.max, c.tolerance, c.length_limit);
    together.resize(count);
    EXPECT_EQ(together, alone);
  }
  EXPECT_EQ(pool_cut(model, 8).a, (std::vector<double>{1, 0, 4}));  // the zero entry is kept
}

// Random cuts valid for x + y + z <= 2, folded at the root with bounds that hold at the root
// (z fixed to 0 by the root), stay valid for every point of the tree.
TEST_F(SelectTest, RootFoldingKeepsRandomValidCutsValid) {
  const std::vector<Row> rows{{'L', {1, 1, 1}, 2}, {'L', {0, 0, 1}, 0}};
  unsigned seed = 12345;
  auto next = [&seed]() {
    seed = seed * 1103515245u + 12345u;
    return static_cast<int>((seed >> 16) % 7) - 3;
  };
  for (int trial = 0; trial < 40; ++trial) {
    fresh();
    Row cut{'L', {double(next()), double(next()), double(next())}, 0};
    // The smallest right-hand side that every feasible point satisfies.
    double rhs = -1e9;
    for (int bits = 0; bits < 8; ++bits) {
      std::vector<double> x{double(bits & 1), double((bits >> 1) & 1), double((bits >> 2) & 1)};
      bool feasible = true;
      for (const Row &r : rows) feasible = feasible && holds(r, x);
      if (!feasible) continue;
      rhs = std::max(rhs, cut.a[0] * x[0] + cut.a[1] * x[1] + cut.a[2] * x[2]);
    }
    cut.rhs = rhs;
    ASSERT_EQ(add(model, {cut}), 0);
    deactivate_all();
    upper[2] = 0;
    violated({0.5, 0.5, 0}, -10, -1, 0);
    EXPECT_TRUE(every_cut_valid(model, rows)) << trial;
    upper[2] = 1;
  }
}

TEST_F(SelectTest, SlackActiveCuts) {
  ASSERT_EQ(add(model, {{'L', {1, 1, 0}, 2},
                        {'L', {1, 1, 0}, 1},
                        {'L', {1, 0, 0}, 1},
                        {'L', {0, 1, 1}, 2},
                        {'E', {1, 1, 1}, 2}}),
            0);
  const uint8_t clique = kCutFlagClique;
  const int one = 1;
  cutpool_set_flags(model, 1, &one, &clique);
  give_basis({0, 0, 0, -1, 0});  // cut 3's row binding
  const std::vector<double> x{0.5, 0.49999, 0};
  CutSlack pairs[8];
  ASSERT_EQ(cutpool_find_slack_cuts(model, x.data(), lower.data(), upper.data(), 0, pairs, &found,
                                    8, 0.1, 2),
            1);
  // Cut 0 is slack by 1.00001 / 2; cut 1 (clique) has slack 1e-5 and a basic row; cut 2 is
  // short; cut 3 is binding in the basis; cut 4 is an equation.
  ASSERT_EQ(found, 2);
  EXPECT_EQ(pairs[0].cut, 0);
  EXPECT_NEAR(pairs[0].slack, 1.00001 / 2, 1e-12);
  EXPECT_EQ(pairs[1].cut, 1);
  EXPECT_NEAR(pairs[1].slack, 1e-5, 1e-12);
  // A full list stops the pass.
  EXPECT_EQ(cutpool_find_slack_cuts(model, x.data(), lower.data(), upper.data(), 0, pairs, &found,
                                    1, 0.1, 2),
            1);
  EXPECT_EQ(found, 1);
  // The loose test on one cut agrees, and refuses the binding and the equation.
  EXPECT_EQ(cutpool_cut_is_loose(model, x.data(), 0, 0, 0.1, 0.1), 1);
  EXPECT_EQ(cutpool_cut_is_loose(model, x.data(), 3, 0, 0.1, 0.1), 0);
  EXPECT_EQ(cutpool_cut_is_loose(model, x.data(), 4, 0, 0.1, 0.1), 0);
  EXPECT_EQ(cutpool_cut_is_loose(model, x.data(), 9, 0, 0.1, 0.1), 0);
}

TEST_F(SelectTest, CountedWeakAndTypePasses) {
  ASSERT_EQ(add(model, {{'L', {1, 1, 0}, 2}, {'L', {1, 1, 1}, 3}, {'G', {1, 1, 0}, 0}}), 0);
  give_basis({0, 0, 0});
  const std::vector<double> x{0.2, 0.2, 0.2};
  const int all[] = {0, 1, 2};
  const uint8_t counted[] = {kCutFlagCounted, kCutFlagCounted, 0};
  const uint8_t types[] = {4, 4, 5};
  cutpool_set_flags(model, 3, all, counted);
  cutpool_set_types(model, 3, all, types);
  pool()->status[0] = 0;
  // Counted pass: only inactive counted cuts.
  EXPECT_EQ(cutpool_find_slack_counted_cuts(model, list.data(), &found, 8, 2, x.data(), 0.1), 1);
  ASSERT_EQ(found, 1);
  EXPECT_EQ(list[0], 0);
  // Type pass, mode 2: every inactive cut of the type at once; mode 0 also the slack active ones.
  pool()->status[1] = 0;
  const std::vector<double> far{5, 5, 5};  // violates both, so only mode 2 lists them
  EXPECT_EQ(cutpool_find_cuts_of_type(model, list.data(), &found, 8, 2, far.data(), 0.1, 4), 1);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(cutpool_find_cuts_of_type(model, list.data(), &found, 8, 0, far.data(), 0.1, 4), 0);
  // Weak pass: from index 1 on, the active 'G' cut longer than 1 entry is listed; the inactive
  // cut 1 only when slack. Before index 1 cut 0 counts only when older than the age limit.
  pool()->age[0] = 3;
  EXPECT_EQ(cutpool_find_weak_cuts(model, 1, list.data(), &found, 8, 1, 1, 2, x.data(), 0.1), 1);
  EXPECT_EQ(found, 3);
  EXPECT_EQ(cutpool_find_weak_cuts(model, 1, list.data(), &found, 8, 1, 1, 3, x.data(), 0.1), 1);
  EXPECT_EQ(found, 2);
  EXPECT_EQ(list[0], 1);
  EXPECT_EQ(cutpool_find_weak_cuts(model, 4, list.data(), &found, 8, 1, 1, 3, x.data(), 0.1), 0);
}

TEST_F(SelectTest, FixedColumnRemoval) {
  ASSERT_EQ(add(model, {{'L', {1, 2, 3}, 6}, {'L', {1, 2, 3}, 6}, {'L', {1, 2, 3}, 6}}), 0);
  pool()->status[1] = 0;
  lower[1] = upper[1] = 1;
  const std::vector<int> col_status{-1, 0, -1};  // y basic
  ASSERT_EQ(cutpool_set_coef(model, 0, 2, 0.0), 0);
  model->cut_pool_in_sync = 1;
  EXPECT_EQ(
      cutpool_remove_fixed_columns(model, 3, lower.data(), upper.data(), col_status.data(), 2), 1);
  // Active cut 0 keeps basic y and loses its zero; inactive cut 1 folds y; cut 2 is kept whole.
  int length = 0;
  cutpool_get_cut(model, 0, nullptr, nullptr, nullptr, &length, nullptr, nullptr, nullptr);
  EXPECT_EQ(length, 2);
  EXPECT_EQ(pool_cut(model, 0).a, (std::vector<double>{1, 2, 0}));
  EXPECT_EQ(pool_cut(model, 1).a, (std::vector<double>{1, 0, 3}));
  EXPECT_EQ(pool_cut(model, 1).rhs, 4);
  EXPECT_EQ(pool_cut(model, 2).a, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(pool_cut(model, 2).rhs, 6);
  EXPECT_EQ(model->cut_pool_in_sync, 0);
}

}  // namespace
