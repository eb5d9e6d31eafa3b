// The cut pool's cuts as rows of the model's relaxation: attach and detach around solves, the
// warm start they keep, and row changes of cuts carried into the simplex work.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/alloc.h"
#include "dispatch/basis_install.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "simplex/simplex_work.h"
#include "tests/support/model_fixture.h"
#include "tests/support/tiny_lp.h"

namespace {

// min -x - y  s.t.  r0: x + 2y <= 4,  r1: 3x + y <= 6,  0 <= x, y <= 10.  Optimum (1.6, 1.2),
// -2.8, both rows binding.
TinyLp base_lp() {
  return {1, 0.0, {-1, -1}, {4, 6}, "LL", {0, 2, 4}, {0, 1, 0, 1}, {1, 3, 2, 1}, {0, 0}, {10, 10}};
}

struct CutRow {
  char sense;
  double a, b, rhs;  // a x + b y sense rhs
};

// The base LP with the cuts as ordinary rows.
TinyLp with_rows(const std::vector<CutRow> &cuts) {
  TinyLp lp = base_lp();
  std::vector<std::vector<std::pair<int, double>>> cols(2);
  for (int j = 0; j < 2; ++j)
    for (int k = lp.begin[j]; k < lp.begin[j + 1]; ++k)
      cols[j].push_back({lp.rows[k], lp.values[k]});
  for (const CutRow &c : cuts) {
    const int r = lp.m();
    lp.rhs.push_back(c.rhs);
    lp.types.push_back(c.sense);
    if (c.a != 0) cols[0].push_back({r, c.a});
    if (c.b != 0) cols[1].push_back({r, c.b});
  }
  lp.begin = {0};
  lp.rows.clear();
  lp.values.clear();
  for (const auto &col : cols) {
    for (const auto &[r, v] : col) {
      lp.rows.push_back(r);
      lp.values.push_back(v);
    }
    lp.begin.push_back(static_cast<int>(lp.rows.size()));
  }
  return lp;
}

int add_cuts(SolverModel *model, const std::vector<CutRow> &cuts) {
  std::string senses;
  std::vector<int> begin{0}, columns;
  std::vector<double> values, rhs;
  for (const CutRow &c : cuts) {
    if (c.a != 0) columns.push_back(0), values.push_back(c.a);
    if (c.b != 0) columns.push_back(1), values.push_back(c.b);
    begin.push_back(static_cast<int>(columns.size()));
    senses.push_back(c.sense);
    rhs.push_back(c.rhs);
  }
  return cutpool_add_cuts(model, static_cast<int>(cuts.size()), nullptr, senses.data(),
                          begin.data(), values.data(), columns.data(), rhs.data(), 0);
}

struct Solved {
  double objective = 0;
  int iterations = -1;
};

Solved solve(SolverModel *model) {
  Solved s;
  int status = -1;
  EXPECT_EQ(ZKoptimize(model, 2, &status), 0);
  EXPECT_EQ(ZKgetInfo(model, ZK_DINFO_POBJ, &s.objective), 0);
  EXPECT_EQ(ZKgetInfo(model, ZK_IINFO_SIM_ITER, &s.iterations), 0);
  return s;
}

// x + y <= 2.5 binds at the optimum; y - x >= -5 is loose; 2x + y <= 3.5 binds once the first
// is gone.
const CutRow kBinding{'L', 1, 1, 2.5};
const CutRow kLoose{'G', -1, 1, -5};
const CutRow kSecond{'L', 2, 1, 3.5};

struct CutRowsTest : ModelFixture {
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(load_tiny_lp(model, base_lp()), 0);
    ASSERT_EQ(ZKsetModelIntParameter(model, ZK_IPARAM_LP_PRELEVEL, 0), 0);
    model->cut_rows_flag = 1;
  }
  // The objective of the base LP with `rows` as ordinary rows, in a model of its own.
  double reference(const std::vector<CutRow> &rows) {
    int error = 0;
    SolverModel *other = ZKcreateModel(env, &error);
    EXPECT_EQ(load_tiny_lp(other, with_rows(rows)), 0);
    const double objective = solve(other).objective;
    EXPECT_EQ(ZKdeleteModel(&other), 0);
    return objective;
  }
  int slack(int r) const { return model->simplex_work->num_cols + r; }
};

TEST_F(CutRowsTest, AttachAndDetachChangeOnlyTheCounts) {
  ASSERT_EQ(add_cuts(model, {kBinding, kLoose, kSecond}), 0);
  const int rows = model->num_rows, nnz = model->num_nz;
  const std::vector<int> lengths(model->col_len, model->col_len + 2);
  for (int round = 0; round < 2; ++round) {  // a rebuild, then an attach of current rows
    ASSERT_EQ(cutpool_attach_rows(model), 0);
    EXPECT_EQ(model->cuts_appended, 1);
    EXPECT_EQ(model->cut_pool_in_sync, 1);
    EXPECT_EQ(model->num_rows, rows + 3);
    EXPECT_EQ(model->num_nz, nnz + 6);
    EXPECT_EQ(model->col_len[0], lengths[0] + 3);
    EXPECT_EQ(std::string(model->con_types, model->num_rows), "LLLGL");
    cutpool_detach_rows(model);
    EXPECT_EQ(model->num_rows, rows);
    EXPECT_EQ(model->num_nz, nnz);
    EXPECT_EQ(std::vector<int>(model->col_len, model->col_len + 2), lengths);
  }
  int count = 0, *cut_rows = nullptr;
  double *values = nullptr;
  ASSERT_EQ(cutpool_get_column_entries(model, 1, &count, &cut_rows, &values), 0);
  ASSERT_EQ(count, 3);
  EXPECT_EQ(std::vector<int>(cut_rows, cut_rows + 3), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(std::vector<double>(values, values + 3), (std::vector<double>{1, 1, 1}));
  // Without the model's flag no cut row is lent, whatever the pool holds.
  model->cut_rows_flag = 0;
  ASSERT_EQ(cutpool_attach_rows(model), 0);
  EXPECT_EQ(model->cuts_appended, 0);
  EXPECT_EQ(model->num_rows, rows);
  Solved s = solve(model);
  EXPECT_NEAR(s.objective, -2.8, 1e-9);
}

TEST_F(CutRowsTest, CutsSolveAsRowsAndAnUnchangedReattachNeedsNoIteration) {
  ASSERT_EQ(add_cuts(model, {kBinding, kLoose}), 0);
  Solved first = solve(model);
  EXPECT_NEAR(first.objective, reference({kBinding, kLoose}), 1e-9);
  EXPECT_NEAR(first.objective, -2.5, 1e-9);
  EXPECT_GT(first.iterations, 0);
  EXPECT_EQ(model->cuts_appended, 0);
  EXPECT_EQ(model->num_rows, 2);
  const SimplexWork *work = model->simplex_work;
  ASSERT_NE(work, nullptr);
  EXPECT_EQ(work->num_rows, 4);
  Solved again = solve(model);
  EXPECT_EQ(again.iterations, 0);
  EXPECT_EQ(model->simplex_work, work);
  EXPECT_NEAR(again.objective, first.objective, 1e-12);
  // Detached, the model's own data and results read as without cuts.
  EXPECT_EQ(std::string(model->con_types, model->num_rows), "LL");
}

TEST_F(CutRowsTest, RowChangesOfCutsGoIntoTheWorkWithoutARebuild) {
  ASSERT_EQ(add_cuts(model, {kBinding, kLoose}), 0);
  solve(model);
  SimplexWork *work = model->simplex_work;
  ASSERT_NE(work, nullptr);
  const int binding = 0, loose = 1;
  ASSERT_LT(work->status[slack(2 + binding)], 0);  // the binding cut's slack is nonbasic
  ASSERT_EQ(cutpool_deactivate_cuts(model, 1, &binding), 0);
  EXPECT_EQ(model->con_types[2], 'N');
  EXPECT_EQ(work->status[slack(2)], kWorkFree);
  EXPECT_EQ(model->lp_solution->basis_status, 14);
  ASSERT_EQ(cutpool_activate_cuts(model, 1, &binding), 0);
  EXPECT_EQ(model->con_types[2], 'L');
  EXPECT_EQ(work->status[slack(2)], kWorkAtLower);
  EXPECT_EQ(simplex_sigma(work, 2), 1);
  // The loose 'G' cut read as 'L': its slack's coefficient is +1 again.
  EXPECT_EQ(simplex_sigma(work, 3), -1);
  const char to_l = 'L';
  ASSERT_EQ(cutpool_set_senses(model, 1, &loose, &to_l), 0);
  EXPECT_EQ(simplex_sigma(work, 3), 1);
  EXPECT_EQ(model->cut_pool_in_sync, 1);
  // A new right-hand side for the cut read as 'L': y - x <= 9, loose.
  const double rhs = 9;
  ASSERT_EQ(cutpool_set_rhs(model, 1, &loose, &rhs), 0);
  EXPECT_EQ(model->rhs[3], 9);
  ASSERT_EQ(cutpool_deactivate_cuts(model, 1, &binding), 0);
  Solved s = solve(model);
  EXPECT_EQ(model->simplex_work, work);  // warm start: the same record
  EXPECT_NEAR(s.objective, reference({{'L', -1, 1, 9}}), 1e-9);
  EXPECT_NEAR(s.objective, -2.8, 1e-9);
  EXPECT_EQ(model->cut_pool->status[0], 0);
}

TEST_F(CutRowsTest, AnAddedCutRebuildsTheRows) {
  ASSERT_EQ(add_cuts(model, {kLoose}), 0);
  solve(model);
  ASSERT_NE(model->simplex_work, nullptr);
  ASSERT_EQ(add_cuts(model, {kSecond}), 0);
  EXPECT_EQ(model->cut_pool_in_sync, 0);
  Solved s = solve(model);
  EXPECT_NEAR(s.objective, reference({kLoose, kSecond}), 1e-9);
  EXPECT_EQ(model->simplex_work->num_rows, 4);
  const int gone[] = {1};
  ASSERT_EQ(cutpool_delete_cuts(model, 1, gone), 0);
  EXPECT_EQ(model->simplex_work, nullptr);
  EXPECT_NEAR(solve(model).objective, -2.8, 1e-9);
}

// A basis read between solves, while the cut rows are not appended, holds the cut rows' own
// statuses: loaded again it keeps the work and its warm start. Read without them (the binding
// cut's row taken as basic) it would hold one basic too many and be refused.
TEST_F(CutRowsTest, ABasisReadBetweenSolvesReloadsWithItsCutRows) {
  model->mip_active = 1;
  ASSERT_EQ(add_cuts(model, {kBinding, kLoose}), 0);
  solve(model);
  const SimplexWork *work = model->simplex_work;
  ASSERT_NE(work, nullptr);
  ASSERT_EQ(basis_row_count(model), 4);
  std::vector<int> cols(2), rows(4, 0);
  ASSERT_EQ(query_basis_with_cut_rows(model, cols.data(), rows.data()), 0);
  EXPECT_LT(rows[2], 0);  // the binding cut's row is nonbasic
  int basics = 0;
  for (int s : cols) basics += s >= 0;
  for (int s : rows) basics += s >= 0;
  EXPECT_EQ(basics, 4);
  ASSERT_EQ(load_install_basis(model, cols.data(), rows.data()), 0);
  EXPECT_EQ(model->simplex_work, work);
  Solved again = solve(model);
  EXPECT_EQ(again.iterations, 0);
  EXPECT_NEAR(again.objective, reference({kBinding, kLoose}), 1e-9);
}

// Inactive cuts are free rows, which the engine works without; a cost change is followed by the
// same record, a new column makes a new one, and each re-solve reaches the optimum of the model
// as it stands.
TEST_F(CutRowsTest, InactiveCutsFollowCostChangesAndANewColumnRebuildsTheWork) {
  ASSERT_EQ(add_cuts(model, {kBinding, kLoose, kSecond}), 0);
  const int all[] = {0, 1, 2};
  ASSERT_EQ(cutpool_deactivate_cuts(model, 3, all), 0);
  EXPECT_NEAR(solve(model).objective, -2.8, 1e-9);
  const SimplexWork *work = model->simplex_work;
  ASSERT_NE(work, nullptr);
  // min -x - 3y: y = 2 from r0 (x + 2y <= 4) at x = 0.
  const int col = 1;
  const double cost = -3;
  ASSERT_EQ(ZKmodifyObjective(model, 1, &col, &cost), 0);
  EXPECT_NEAR(solve(model).objective, -6, 1e-9);
  EXPECT_EQ(model->simplex_work, work);
  ASSERT_EQ(cutpool_activate_cuts(model, 1, all), 0);  // x + y <= 2.5 holds at (0, 2)
  EXPECT_NEAR(solve(model).objective, -6, 1e-9);
  // A third column z in r1 (3x + y + z <= 6) with cost -10 and bound 10.
  const int begin[] = {0, 1}, len[] = {1}, row[] = {1};
  const double value[] = {1}, costs[] = {-10}, lower[] = {0}, upper[] = {10};
  ASSERT_EQ(ZKaddVariables(model, 1, "C", nullptr, begin, len, value, row, costs, lower, upper), 0);
  EXPECT_EQ(model->simplex_work, nullptr);
  // max x + 3y + 10z = 60 - 29x - 7y with z = 6 - 3x - y: x = y = 0, z = 6.
  EXPECT_NEAR(solve(model).objective, -60, 1e-9);
  EXPECT_EQ(model->simplex_work->counter, 1);
}

void *refuse_bytes(size_t) {
  return nullptr;
}
void *refuse_count(size_t, size_t) {
  return nullptr;
}
void *refuse_resize(void *, size_t) {
  return nullptr;
}
const MemHeap kRefusingHeap{refuse_bytes, refuse_count, refuse_resize};

// Without room to queue the row change the pool still holds it, and the stored rows go stale:
// the next solve rebuilds them and sees the change.
TEST_F(CutRowsTest, AChangeThatCannotBeQueuedMakesTheRowsStale) {
  ASSERT_EQ(add_cuts(model, {kBinding}), 0);
  solve(model);
  ASSERT_NE(model->simplex_work, nullptr);
  ASSERT_EQ(model->cut_pool->change_list, nullptr);
  const int cut = 0;
  const MemHeap *heap = mem_set_heap(&kRefusingHeap);
  const int rc = cutpool_deactivate_cuts(model, 1, &cut);
  mem_set_heap(heap);
  ASSERT_EQ(rc, 0);
  EXPECT_EQ(model->cut_pool->status[0], 0);
  EXPECT_EQ(model->cut_pool_in_sync, 0);
  EXPECT_EQ(model->simplex_work, nullptr);
  EXPECT_NEAR(solve(model).objective, -2.8, 1e-9);
  EXPECT_EQ(model->con_types[2], 'N');  // the rebuilt row of the inactive cut
}

TEST_F(CutRowsTest, UpdatePassAndAgeing) {
  // Three cuts of two entries and one of one; a solve makes the stored rows current.
  ASSERT_EQ(add_cuts(model, {kBinding, kLoose, kSecond, {'L', 1, 0, 9}}), 0);
  solve(model);
  const int inactive[] = {2};
  ASSERT_EQ(cutpool_deactivate_cuts(model, 1, inactive), 0);
  const uint8_t excluded = kCutFlagExcluded;
  const int last = 3;
  cutpool_set_flags(model, 1, &last, &excluded);
  CutPool *pool = model->cut_pool;
  for (int k = 0; k < 4; ++k) pool->age[k] = 5;
  // Rows 0, 1 are the model's; cut 0 basic, cut 1 basic, cut 2 binding, cut 3 binding.
  const int status[] = {-1, -1, 0, 1, -1, -1};
  EXPECT_EQ(cutpool_update_active_cuts(model, status, 5, 1, 2), 1);  // keep active: only activates
  EXPECT_EQ(pool->status[0], 1);
  EXPECT_EQ(pool->status[2], 1);
  EXPECT_EQ(pool->age[2], 0);
  EXPECT_EQ(cutpool_update_active_cuts(model, status, 6, 0, 2), 0);  // not aged enough
  EXPECT_EQ(pool->status[0], 1);
  EXPECT_EQ(cutpool_update_active_cuts(model, status, 5, 0, 3), 0);  // too short
  EXPECT_EQ(pool->status[0], 1);
  EXPECT_EQ(cutpool_update_active_cuts(model, status, 5, 0, 2), 0);
  EXPECT_EQ(pool->status[0], 0);
  EXPECT_EQ(pool->status[1], 0);
  EXPECT_EQ(pool->age[0], 5);
  EXPECT_EQ(model->con_types[2], 'N');
  // The excluded cut is never touched, even when its row is basic and it is old.
  const int basic_last[] = {-1, -1, 0, 0, 0, 0};
  pool->age[3] = 99;
  cutpool_update_active_cuts(model, basic_last, 5, 0, 1);
  EXPECT_EQ(pool->status[3], 1);
  // Ageing: binding rows reset, basic rows age, inactive cuts keep their age.
  pool->age[2] = 4;
  pool->age[3] = 4;
  const int after[] = {-1, -1, 0, 0, 0, -2};
  cutpool_age_active_cuts(model, after);
  EXPECT_EQ(pool->age[2], 5);
  EXPECT_EQ(pool->age[3], 0);
  EXPECT_EQ(pool->age[0], 5);
  cutpool_age_active_cuts(model, nullptr);
  EXPECT_EQ(pool->age[2], 5);
  cutpool_reset_ages(model);
  for (int k = 0; k < 4; ++k) EXPECT_EQ(pool->age[k], 0);
}

TEST_F(CutRowsTest, RhsOfAnInactiveCutReachesItsFreeRow) {
  ASSERT_EQ(add_cuts(model, {kBinding}), 0);
  solve(model);
  const int cut = 0;
  ASSERT_EQ(cutpool_deactivate_cuts(model, 1, &cut), 0);
  const double rhs = 1.5;
  ASSERT_EQ(cutpool_set_rhs(model, 1, &cut, &rhs), 0);
  EXPECT_EQ(model->rhs[2], 1.5);
  EXPECT_EQ(model->con_types[2], 'N');
  EXPECT_EQ(model->lp_solution->primal_status, 12);
  EXPECT_EQ(cutpool_get_slack_bound(model, 0), 1e30);
}

}  // namespace
