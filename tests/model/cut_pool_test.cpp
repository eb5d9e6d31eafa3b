// The cut pool's storage: growth, adding, reading, editing, deleting and freeing cuts.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_fixture.h"

namespace {

// Cuts as dense rows over the model's columns; zero entries are left out.
struct CutBatch {
  // The arrays hold the cuts in compressed row form: the entries of cut i lie in columns and
  // values from begin[i] up to, not including, begin[i + 1]. The first 0 in begin keeps it one
  // element longer than senses and rhs.
  std::string senses;
  std::vector<int> begin{0};
  std::vector<int> columns;
  std::vector<double> values;
  std::vector<double> rhs;

  // The position in row is the column index. Only exact zeros are skipped, so 5e-11 reaches the
  // pool, which decides itself whether to drop it.
  CutBatch &add(char sense, const std::vector<double> &row, double b) {
    for (int j = 0; j < static_cast<int>(row.size()); ++j) {
      if (row[j] == 0.0) continue;
      columns.push_back(j);
      values.push_back(row[j]);
    }
    begin.push_back(static_cast<int>(columns.size()));
    senses.push_back(sense);
    rhs.push_back(b);
    return *this;
  }
  int store(SolverModel *model, int keep_small = 0) const {
    return cutpool_add_cuts(model, static_cast<int>(rhs.size()), nullptr, senses.data(),
                            begin.data(), values.data(), columns.data(), rhs.data(), keep_small);
  }
};

struct Cut {
  int length = -1;
  std::vector<int> columns;
  std::vector<double> values;
  double rhs = 0;
  char sense = 0;
};

// Copies the entries out, so a Cut read earlier can be compared after the pool has changed. The
// length counts stored places, including those whose coefficient is zero.
Cut read_cut(SolverModel *model, int i) {
  Cut c;
  int *cols = nullptr;
  double *vals = nullptr;
  cutpool_get_cut(model, i, nullptr, &c.sense, nullptr, &c.length, &cols, &vals, &c.rhs);
  for (int k = 0; k < c.length; ++k) {
    c.columns.push_back(cols[k]);
    c.values.push_back(vals[k]);
  }
  return c;
}

struct CutPoolTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(small_lp().load(model), 0);
  }
  CutPool *pool() const { return model->cut_pool; }
};

TEST_F(CutPoolTest, FirstCutCreatesThePoolWithRoomAndDefaults) {
  ZKfreeCutpool(model);
  ASSERT_EQ(model->cut_pool, nullptr);
  ASSERT_EQ(CutBatch().add('L', {1, 2, 3, 4}, 5).store(model), 0);
  ASSERT_NE(pool(), nullptr);
  EXPECT_EQ(pool()->count, 1);
  EXPECT_EQ(pool()->capacity, 101);
  EXPECT_GE(pool()->rows->nz_capacity, 5040);
  EXPECT_EQ(pool()->status[0], 1);
  EXPECT_EQ(pool()->age[0], 0);
  EXPECT_EQ(pool()->slack_bound[0], 1e30);
  EXPECT_EQ(pool()->max_abs_coef[0], 4);
  EXPECT_EQ(model->cut_pool_in_sync, 0);
  const Cut c = read_cut(model, 0);
  EXPECT_EQ(c.columns, (std::vector<int>{0, 1, 2, 3}));
  EXPECT_EQ(c.sense, 'L');
  EXPECT_EQ(c.rhs, 5);
}

TEST_F(CutPoolTest, TinyCoefficientsAreDroppedUnlessKept) {
  const CutBatch batch = CutBatch().add('G', {1, 5e-11, 0, 0}, 1).add('L', {0, 0, 5e-11, 0}, 2);
  ASSERT_EQ(batch.store(model), 0);
  ASSERT_EQ(batch.store(model, 1), 0);
  EXPECT_EQ(read_cut(model, 0).length, 1);
  EXPECT_EQ(read_cut(model, 1).length, 0);  // stored all the same
  EXPECT_EQ(pool()->max_abs_coef[1], 0);
  EXPECT_EQ(read_cut(model, 2).length, 2);
  EXPECT_EQ(read_cut(model, 3).values, (std::vector<double>{5e-11}));
  EXPECT_EQ(pool()->max_abs_coef[3], 5e-11);
}

// Stores 1200 cuts with four entries each. Round and k are coded into the right-hand side and the
// outer coefficients, so a cut moved or damaged by growth shows up.
TEST_F(CutPoolTest, GrowthKeepsEveryCut) {
  // Enough cuts and entries to pass both the per-cut room and the coefficient room several times.
  for (int round = 0; round < 30; ++round) {
    CutBatch batch;
    for (int k = 0; k < 40; ++k) batch.add('L', {1.0 + round, 2, 3, 1.0 + k}, round * 100 + k);
    ASSERT_EQ(batch.store(model), 0);
  }
  ASSERT_EQ(pool()->count, 1200);
  EXPECT_LE(pool()->count, pool()->capacity);
  // The step 37 has no common factor with 40, so the samples vary in both round and place. For i =
  // 74 the round is 1 and k is 34, giving the right-hand side 134.
  for (int i = 0; i < 1200; i += 37) {
    const Cut c = read_cut(model, i);
    EXPECT_EQ(c.rhs, (i / 40) * 100 + i % 40);
    EXPECT_EQ(c.values, (std::vector<double>{1.0 + i / 40, 2, 3, 1.0 + i % 40}));
  }
  const int capacity = pool()->capacity;
  ASSERT_EQ(cutpool_trim(model), 0);
  // Trimming leaves at most 100 spare cuts and never raises the capacity, hence the minimum. The
  // coefficient room becomes the 4800 entries plus 1000.
  EXPECT_EQ(pool()->capacity, std::min(1300, capacity));
  EXPECT_EQ(pool()->rows->nz_capacity, 4800 + 1000);
  EXPECT_EQ(read_cut(model, 1199).rhs, 2939);
}

TEST_F(CutPoolTest, DeleteRemovesListedCutsOnlyAndKeepsOrder) {
  CutBatch batch;
  for (int k = 0; k < 5; ++k) batch.add(k % 2 ? 'G' : 'L', {1, 0, 1.0 + k, 0}, k);
  ASSERT_EQ(batch.store(model), 0);
  const int types[] = {0, 1, 2, 3, 4};
  const uint8_t codes[] = {10, 11, 12, 13, 14};
  cutpool_set_types(model, 5, types, codes);
  pool()->age[4] = 7;
  model->cut_pool_in_sync = 1;
  const int gone[] = {3, 3, 99};
  ASSERT_EQ(cutpool_delete_cuts(model, 3, gone), 0);
  ASSERT_EQ(pool()->count, 4);
  EXPECT_EQ(pool()->rows->num_vectors, 4);
  EXPECT_EQ(model->cut_pool_in_sync, 0);
  // The right-hand sides equal the old indices, so they also predict the other data. New cut 3 is
  // old cut 4: coefficients 1 and 5, type code 14, age 7.
  const double kept_rhs[] = {0, 1, 2, 4};
  for (int i = 0; i < 4; ++i) {
    const Cut c = read_cut(model, i);
    EXPECT_EQ(c.rhs, kept_rhs[i]);
    EXPECT_EQ(c.values, (std::vector<double>{1, 1.0 + kept_rhs[i]}));
    EXPECT_EQ(pool()->type_code[i], 10 + kept_rhs[i]);
  }
  EXPECT_EQ(pool()->age[3], 7);
  EXPECT_EQ(read_cut(model, 3).sense, 'L');
  // Nothing in range: nothing happens.
  const int none[] = {-1, 4};
  model->cut_pool_in_sync = 1;
  ASSERT_EQ(cutpool_delete_cuts(model, 2, none), 0);
  EXPECT_EQ(pool()->count, 4);
  EXPECT_EQ(model->cut_pool_in_sync, 1);
}

TEST_F(CutPoolTest, DeleteDropsZeroEntries) {
  ASSERT_EQ(CutBatch().add('L', {1, 2, 3, 0}, 1).add('L', {4, 5, 0, 0}, 2).store(model), 0);
  // Both zeros stay stored until the deletion. Deleting cut 0 moves old cut 1 to its place and
  // drops the zero in column 0, so only column 1 with 5 remains.
  ASSERT_EQ(cutpool_set_coef(model, 1, 0, 0.0), 0);
  ASSERT_EQ(cutpool_set_coef(model, 0, 1, 0.0), 0);
  const int gone[] = {0};
  ASSERT_EQ(cutpool_delete_cuts(model, 1, gone), 0);
  const Cut c = read_cut(model, 0);
  EXPECT_EQ(c.columns, (std::vector<int>{1}));
  EXPECT_EQ(c.values, (std::vector<double>{5}));
}

TEST_F(CutPoolTest, CoefficientSetToZeroAndBack) {
  ASSERT_EQ(CutBatch().add('L', {1, 0, 0, 0}, 1).add('L', {3, 0, -2, 0}, 4).store(model), 0);
  ASSERT_EQ(cutpool_set_coef(model, 1, 0, 0.0), 0);
  // A zero coefficient keeps its place, which is what allows it to be set again later. The stored
  // maximum is not lowered either: it stays 3 though the largest coefficient is now 2 in size.
  EXPECT_EQ(read_cut(model, 1).length, 2);
  EXPECT_EQ(cutpool_get_max_coef(model, 1), 3);
  ASSERT_EQ(cutpool_set_coef(model, 1, 0, 1.0), 0);
  EXPECT_EQ(read_cut(model, 1).values, (std::vector<double>{1, -2}));
  // Cut 1 has no place for column 1, and setting a coefficient cannot add one. A cut index that
  // does not exist is ignored and gives 0.
  EXPECT_EQ(cutpool_set_coef(model, 1, 1, 1.0), ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(cutpool_set_coef(model, 9, 1, 1.0), 0);
  cutpool_recompute_max_coef(model, 1);
  EXPECT_EQ(cutpool_get_max_coef(model, 1), 2);
}

TEST_F(CutPoolTest, RewriteOnTheCutsPattern) {
  ASSERT_EQ(CutBatch().add('L', {1, 2, 0, 3}, 4).store(model), 0);
  std::vector<int> work(4, 99);
  const int foreign[] = {0, 2};
  const double values[] = {5, 6};
  EXPECT_EQ(cutpool_rewrite_cut(model, 0, 'G', 1, 2, foreign, values, work.data()),
            ZKERR_PARAMETER_OUT_OF_RANGE);
  EXPECT_EQ(read_cut(model, 0).values, (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(read_cut(model, 0).sense, 'L');
  const int twice[] = {3, 3};
  EXPECT_EQ(cutpool_rewrite_cut(model, 0, 'G', 1, 2, twice, values, work.data()),
            ZKERR_PARAMETER_OUT_OF_RANGE);
  const int own[] = {3, 0};
  ASSERT_EQ(cutpool_rewrite_cut(model, 0, 'G', 1, 2, own, values, work.data()), 0);
  const Cut c = read_cut(model, 0);
  // Column 3 gets 5 and column 0 gets 6, whatever order they are listed in. Column 1 is not
  // listed, so it becomes zero but keeps its place.
  EXPECT_EQ(c.values, (std::vector<double>{6, 0, 5}));
  EXPECT_EQ(c.sense, 'G');
  EXPECT_EQ(c.rhs, 1);
  EXPECT_EQ(cutpool_get_max_coef(model, 0), 6);
}

TEST_F(CutPoolTest, ReplaceAndExtend) {
  ASSERT_EQ(CutBatch().add('L', {1, 2, 0, 0}, 4).add('G', {0, 0, 7, 8}, 1).store(model), 0);
  const int extra[] = {2, -1};
  ASSERT_EQ(cutpool_extend_rows(model, extra), 0);
  EXPECT_EQ(read_cut(model, 0).length, 4);
  EXPECT_EQ(read_cut(model, 1).values, (std::vector<double>{7, 8}));
  const int cols[] = {3, 2, 1};
  const double vals[] = {-9, 1, 1};
  // This call returns 1 when the cut was replaced and 0 when it was not, unlike the error codes
  // elsewhere. Cut 1 has two places and cannot take three entries.
  EXPECT_EQ(cutpool_replace_cut(model, 1, 3, 0, cols, vals, 'E', 5), 0);  // too long
  ASSERT_EQ(cutpool_replace_cut(model, 0, 3, 2, cols, vals, 'E', 5), 1);
  const Cut c = read_cut(model, 0);
  EXPECT_EQ(c.columns[0], 3);
  EXPECT_EQ(c.values, (std::vector<double>{-9, 1, 1, 0}));
  EXPECT_EQ(c.sense, 'E');
  EXPECT_EQ(cutpool_get_max_coef(model, 0), 9);
}

TEST_F(CutPoolTest, SlackBounds) {
  struct Case {
    const char *what;
    char sense;
    std::vector<double> row;
    double rhs, x_lower, upper, expected;
  };
  // For 'L' the bound is the right-hand side less the smallest activity, 4 - 0 = 4 in the first
  // case. For 'G' it is the largest activity less the right-hand side, 1 - 1 = 0 in the second. A
  // huge lower bound or right-hand side gives 1e30, which means no bound.
  const Case cases[] = {
      {"x + y <= 4 on [0,10]", 'L', {1, 1, 0, 0}, 4, 0, 10, 4},
      {"x >= 1 on [0,1]", 'G', {1, 0, 0, 0}, 1, 0, 1, 0},
      {"x lower at -1e29", 'L', {1, 1, 0, 0}, 4, -1e29, 10, 1e30},
      {"bound of 1e8", 'L', {1, 0, 0, 0}, 1e8, 0, 10, 1e30},
      {"an equation", 'E', {1, 1, 0, 0}, 4, 0, 10, 0},
  };
  for (const Case &t : cases) {
    fresh();  // loads the LP again
    ASSERT_EQ(CutBatch().add(t.sense, t.row, t.rhs).store(model), 0);
    std::vector<double> lower(4, 0), upper(4, t.upper);
    lower[0] = t.x_lower;
    cutpool_update_slack_bounds(model, -1, lower.data(), upper.data());
    EXPECT_EQ(cutpool_get_slack_bound(model, 0), t.expected) << t.what;
  }
  // Tighter bounds later can only lower the bound; a later call without a bound resets it.
  fresh();
  ASSERT_EQ(CutBatch().add('L', {1, 1, 0, 0}, 4).store(model), 0);
  std::vector<double> lower(4, 0), upper(4, 10);
  cutpool_update_slack_bounds(model, 0, lower.data(), upper.data());
  lower[0] = 1;
  cutpool_update_slack_bounds(model, 0, lower.data(), upper.data());
  // The smallest activity is now 1, and 4 - 1 = 3 replaces 4. Lowering x to -1 would give 5, but
  // the tighter 3 is kept.
  EXPECT_EQ(cutpool_get_slack_bound(model, 0), 3);
  lower[0] = -1;
  cutpool_update_slack_bounds(model, 0, lower.data(), upper.data());
  EXPECT_EQ(cutpool_get_slack_bound(model, 0), 3);
}

TEST_F(CutPoolTest, ReadersAnswerDefaultsOutOfRange) {
  EXPECT_EQ(cutpool_get_max_coef(model, 0), 1);
  EXPECT_EQ(cutpool_get_slack_bound(model, -1), 1e30);
  ASSERT_EQ(CutBatch().add('L', {1, 0, 0, 0}, 1).add('G', {0, 2, 0, 0}, 3).store(model), 0);
  int length = 7;
  EXPECT_EQ(cutpool_copy_cut(model, 2, nullptr, nullptr, nullptr, nullptr, &length, nullptr,
                             nullptr, nullptr),
            0);
  EXPECT_EQ(length, 0);
  // Results go by position in the list, not by cut index. Cut 5 does not exist, so its slot keeps
  // the '?' and the -1 put there beforehand.
  const int list[] = {1, 5, 0};
  char senses[] = "???";
  double rhs[] = {-1, -1, -1};
  cutpool_get_senses(model, 3, list, senses);
  cutpool_get_rhs(model, 3, list, rhs);
  EXPECT_STREQ(senses, "G?L");
  EXPECT_EQ(rhs[1], -1);
  EXPECT_EQ(rhs[2], 1);
  // Cut 1 gets 0x18 and then loses 0x08, leaving 0x10; cut 0 keeps 0x80 because its clear mask is
  // 0.
  const uint8_t set[] = {0x18, 0xff, 0x80};
  const uint8_t clear[] = {0x08, 0, 0};
  cutpool_set_flags(model, 3, list, set);
  cutpool_clear_flags(model, 3, list, clear);
  uint8_t flags[3] = {};
  cutpool_get_flags(model, 3, list, flags);
  EXPECT_EQ(flags[0], 0x10);
  EXPECT_EQ(flags[2], 0x80);
  int count = 0;
  int8_t status[2] = {-5, -5};
  ASSERT_EQ(cutpool_get_status(model, &count, status), 0);
  EXPECT_EQ(count, 2);
  EXPECT_EQ(status[1], 1);
}

// Freeing the pool gives the room of the cut rows back, also when the model had no pool left.
TEST_F(CutPoolTest, FreeingThePoolCompactsTheModel) {
  // The first round frees the pool beforehand, so the last free in it finds none and must still
  // shrink the rows.
  for (int with_pool = 0; with_pool < 2; ++with_pool) {
    fresh();  // loads the LP again
    if (with_pool)
      ASSERT_EQ(CutBatch().add('L', {1, 0, 0, 0}, 1).store(model), 0);
    else
      ZKfreeCutpool(model);
    ASSERT_EQ(ZKsetProbAllocSizes(model, -1, 20, -1, -1, -1, -1), 0);
    ZKfreeCutpool(model);
    EXPECT_EQ(model->cut_pool, nullptr);
    EXPECT_EQ(model->row_capacity, model->num_rows) << with_pool;
  }
  ZKfreeCutpool(nullptr);
}

}  // namespace

namespace {

// The row of a new cut starts basic in the stored basis, also when the continuous solution has
// room for it already (a stale status of a deleted cut would leave two nonbasic rows too many).
TEST_F(CutPoolTest, NewCutRowsStartBasic) {
  // Both steps come before the first store, so that it finds a solution in which to make room for
  // cut rows.
  model->mip_active = 1;
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  const CutBatch two = CutBatch().add('L', {1, 0, 0, 0}, 1).add('G', {0, 1, 0, 0}, 0);
  ASSERT_EQ(two.store(model), 0);  // the solution grows room for cut rows
  LpSolution *sol = model->lp_solution;
  const int m = model->num_rows;
  // The rows of the second batch are m + 2 and m + 3, since the first batch took m and m + 1. They
  // must already have room, both for the writes below and so that the second store meets the old
  // contents.
  ASSERT_GT(sol->row_capacity, m + 4);
  sol->row_basis[m + 2] = sol->row_basis[m + 3] = -1;
  ASSERT_EQ(two.store(model), 0);
  EXPECT_EQ(model->lp_solution, sol);
  EXPECT_GE(sol->row_basis[m + 2], 0);
  EXPECT_GE(sol->row_basis[m + 3], 0);
}

}  // namespace
