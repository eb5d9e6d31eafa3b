// The clique row extension on one clique row of a small binary model, in index mode (the clique
// pass's index of the rows' cliques) and in matrix mode: the census and its opposite-literal
// test (a literal held alike and complemented by a neighbour is 0; two complemented literals
// make the row an exact choice), rows the extension does not take, the deferred mode's listed
// fixings, and random models of clique rows through the brute-force round trip with every mark
// zero again afterwards.
#include "mippresolve/mip_clique_extension.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "mippresolve/mip_gub_support.h"
#include "tests/presolve/clique_extension_fixture.h"
#include "tests/presolve/random_clique_rows.h"

namespace {

std::vector<double> unit_costs(size_t n) {
  return std::vector<double>(n, -1.0);
}

TEST_F(CliqueExtensionFixture, ALiteralHeldAlikeBesideAComplementedOneIsZero) {
  // x1 + x2 + x3 <= 1 and (1 - x1) + x2 + x4 <= 1: x2 = 1 would force x1 to 0 and to 1.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 0}, {-1, 1, 0, 1}}, "LL", {1, 0}, unit_costs(4));
  for (int use_matrix : {0, 1}) {
    SCOPED_TRACE(use_matrix);
    ASSERT_TRUE(load_model(d));
    EXPECT_EQ(extend(0, use_matrix), 1);
    EXPECT_TRUE(removed_at(1, 0.0));
    EXPECT_EQ(ctx().col_status[0] >= 0 && ctx().col_status[2] >= 0, true);
    EXPECT_TRUE(live(1));
    EXPECT_EQ(fixed_columns(), std::vector<int>({1}));
    EXPECT_EQ(marks_left(), "");
    EXPECT_EQ(checked(d, 1), "");
  }
}

TEST_F(CliqueExtensionFixture, TwoComplementedLiteralsMakeTheRowAnExactChoice) {
  // x1 + x2 + x3 <= 1 and (1 - x1) + (1 - x2) + x4 <= 1: x1 + x2 = 1, x3 and x4 are 0 and the
  // neighbour goes, before any covering.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 0}, {-1, -1, 0, 1}}, "LL", {1, -1}, unit_costs(4));
  for (int use_matrix : {0, 1}) {
    SCOPED_TRACE(use_matrix);
    ASSERT_TRUE(load_model(d));
    EXPECT_EQ(extend(0, use_matrix), 1);
    EXPECT_TRUE(removed_at(2, 0.0));
    EXPECT_TRUE(removed_at(3, 0.0));
    EXPECT_EQ(lp().row_sense[0], kSenseEqual);
    EXPECT_FALSE(live(1));
    EXPECT_EQ(marks_left(), "");
    EXPECT_EQ(checked(d, 1), "");
  }
}

TEST_F(CliqueExtensionFixture, ThePairReductionsFixingsReachTheFixedList) {
  // x1 + x2 + x3 <= 1 holds the equation x1 + x2 = 1: the pair reductions fix x3 at 0 and the
  // row goes; the pass follows x3's rows up through the fixed list.
  const DenseLp d = binary_dense_lp({{1, 1, 1}, {1, 1, 0}}, "LE", {1, 1}, unit_costs(3));
  for (int use_matrix : {0, 1}) {
    SCOPED_TRACE(use_matrix);
    ASSERT_TRUE(load_model(d));
    EXPECT_EQ(extend(0, use_matrix), 1);
    EXPECT_TRUE(removed_at(2, 0.0));
    EXPECT_EQ(fixed_columns(), std::vector<int>({2}));
    EXPECT_EQ(marks_left(), "");
    EXPECT_EQ(checked(d, 1), "");
  }
}

TEST_F(CliqueExtensionFixture, TheRowTakesOrFixesWhatItsCoverRowsShare) {
  // Row x1 + ... + x6 <= 1 (or = 1) covered by x1 + x2 + y, x3 + x4 + y and x5 + x6 + y (none
  // of which the pair reductions take): the inequality takes y and the cover rows, now inside
  // it, go; the equation has y = 0.
  for (const char *types : {"LLLL", "ELLL"}) {
    for (int use_matrix : {0, 1}) {
      SCOPED_TRACE(std::string(types) + (use_matrix ? " matrix" : " index"));
      const DenseLp d = binary_dense_lp({{1, 1, 1, 1, 1, 1, 0},
                                         {1, 1, 0, 0, 0, 0, 1},
                                         {0, 0, 1, 1, 0, 0, 1},
                                         {0, 0, 0, 0, 1, 1, 1}},
                                        types, {1, 1, 1, 1}, {-1, -2, -1, -3, -1, -1, -4});
      ASSERT_TRUE(load_model(d));
      const bool equation = types[0] == 'E';
      EXPECT_EQ(extend(0, use_matrix), 1);
      EXPECT_EQ(merged, equation ? 0 : 1);
      EXPECT_EQ(removed_at(6, 0.0), equation);
      for (int i = 1; i < 4; ++i) EXPECT_EQ(live(i), equation) << i;
      EXPECT_EQ(row(0).size(), equation ? 6u : 7u);
      EXPECT_EQ(marks_left(), "");
      EXPECT_EQ(checked(d, 1), "");
    }
  }
}

TEST_F(CliqueExtensionFixture, RowsAndNeighboursTheExtensionDoesNotTake) {
  struct Case {
    const char *name;
    DenseLp model;
    int row;
    bool kill_slot;  // the neighbour's index slot is a dead marker
  };
  const std::vector<Case> cases = {
      // A neighbour sharing only x1 (complemented) proves nothing about the row's literals.
      {"one shared column",
       binary_dense_lp({{1, 1, 1, 0, 0}, {-1, 0, 0, 1, 1}}, "LL", {1, 0}, unit_costs(5)), 0, false},
      // A cover row is no clique row.
      {"a cover row", binary_dense_lp({{1, 1, 1, 0}, {-1, 1, 0, 1}}, "GL", {1, 0}, unit_costs(4)),
       0, false},
      // A used clique of the index is no neighbour in index mode.
      {"a dead slot", binary_dense_lp({{1, 1, 1, 0}, {-1, 1, 0, 1}}, "LL", {1, 0}, unit_costs(4)),
       0, true},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(load_model(c.model));
    build_index();
    if (c.kill_slot) entries[slot_of_row[1] - 1] = -(lp().row_count + 3);
    *fixed_list() = 7;
    fixed_count = 5;
    merged = 1;
    EXPECT_EQ(extend(c.row, 0, 0, false), 0);
    EXPECT_EQ(merged, 0);
    EXPECT_EQ(fixed_count, 0);
    EXPECT_EQ(marks_left(), "");
    EXPECT_EQ(checked(c.model, 0), "");
  }
}

TEST_F(CliqueExtensionFixture, DeferredFixingsAreListedOncePerColumnAsSignedCodes) {
  // The first case again on the second look: x2 = 0 is listed as -(1 + 1), not made, and a
  // second call over the same row lists nothing new; the list applied keeps the optimum.
  const DenseLp d = binary_dense_lp({{1, 1, 1, 0}, {-1, 1, 0, 1}}, "LL", {1, 0}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  fixed_count = 0;
  EXPECT_EQ(extend(0, 0, 1), 1);
  EXPECT_EQ(extend(0, 1, 1), 1);
  EXPECT_EQ(std::vector<int>(fixed_list(), fixed_list() + fixed_count), std::vector<int>({-2}));
  EXPECT_GE(ctx().col_status[1], 0);
  EXPECT_EQ(marks_left(), "");
  EXPECT_EQ(checked(d, apply_deferred()), "");
  // The exact choice lists x3 and x4 at 0 (complemented x4 in the neighbour: 1 - x4 at 0 is
  // x4 at 1) and still makes the row an equation and deletes the neighbour.
  const DenseLp e = binary_dense_lp({{1, 1, 1, 0}, {-1, -1, 0, -1}}, "LL", {1, -2}, unit_costs(4));
  ASSERT_TRUE(load_model(e));
  fixed_count = 0;
  EXPECT_EQ(extend(0, 0, 1), 1);
  EXPECT_EQ(std::vector<int>(fixed_list(), fixed_list() + fixed_count), std::vector<int>({4, -3}));
  EXPECT_EQ(lp().row_sense[0], kSenseEqual);
  EXPECT_FALSE(live(1));
  EXPECT_EQ(checked(e, apply_deferred()), "");
  // A column listed the other way by an earlier row proves infeasibility.
  ASSERT_TRUE(load_model(d));
  fixed_list()[0] = 2;
  fixed_count = 1;
  EXPECT_EQ(extend(0, 0, 1), kPassInfeasible);
}

TEST_F(CliqueExtensionFixture, TooLittleWorkSpaceChangesNothing) {
  const DenseLp d = binary_dense_lp({{1, 1, 1, 0}, {-1, 1, 0, 1}}, "LL", {1, 0}, unit_costs(4));
  ASSERT_TRUE(load_model(d));
  build_index();
  MipCliqueIndexView view = index_view();
  work_room = mipgub_extension_work_needed(&ctx(), view, 0, 0) - 1;
  EXPECT_EQ(extend(0, 0, 0, false), 0);
  EXPECT_GE(ctx().col_status[1], 0);
}

TEST_F(CliqueExtensionFixture, RandomModelsKeepTheirOptimum) {
  std::mt19937 gen(31110);
  int changed = 0;
  for (int trial = 0; trial < 1500; ++trial) {
    const DenseLp d = random_clique_rows_model(gen);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d)) continue;
    const int row = static_cast<int>(gen() % lp().row_count);
    const int use_matrix = static_cast<int>(gen() % 2), deferred = gen() % 4 == 0;
    fixed_count = 0;
    int r = extend(row, use_matrix, deferred);
    ASSERT_TRUE(r == 0 || r == 1 || r == 2 || r == 4 || r == kPassInfeasible) << r;
    ASSERT_EQ(marks_left(), "");
    changed += r > 0;
    if (deferred && r >= 0) r = apply_deferred();
    ASSERT_EQ(checked(d, r == kPassInfeasible ? r : 1), "");
  }
  EXPECT_GT(changed, 100);
}

TEST_F(CliqueExtensionFixture, ASweepOverEveryCliqueRowKeepsTheOptimum) {
  // As the clique pass runs it: one index for the sweep, a row the extension changed turned dead
  // in it, matrix mode from the first change on, and the model's rows changing under the index.
  std::mt19937 gen(31108);
  int changed = 0;
  for (int trial = 0; trial < 600; ++trial) {
    const DenseLp d = random_clique_rows_model(gen, 9, 7);
    SCOPED_TRACE("trial " + std::to_string(trial));
    if (!load_model(d)) continue;
    build_index();
    int use_matrix = 0, r = 0;
    for (int i = 0; i < lp().row_count && r >= 0; ++i) {
      if (slot_of_row[i] == 0 || !mipgub_is_gub_row(&lp(), i)) continue;
      fixed_count = 0;
      r = extend(i, use_matrix, 0, false);
      ASSERT_TRUE(r == 0 || r == 1 || r == 2 || r == 4 || r == kPassInfeasible) << r;
      ASSERT_EQ(marks_left(), "");
      if (r > 0) {
        entries[slot_of_row[i] - 1] = -(lp().row_count + 2 + i);
        use_matrix = 1;
        ++changed;
      }
    }
    ASSERT_EQ(checked(d, r < 0 ? r : 1), "");
  }
  EXPECT_GT(changed, 100);
}

}  // namespace
