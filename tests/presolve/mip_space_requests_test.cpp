// The space requests of the MIP presolve: granted requests open zero slots at the end of the
// vectors that asked (growing a copy by its requests plus 1000 when short), requests of dead
// vectors are dropped, and a discard leaves both copies compact and ordered.
#include "mippresolve/mip_space_requests.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/sparse_matrix.h"
#include "tests/presolve/mip_dense_work.h"

namespace {

struct SpaceRequests : DenseMipWork {
  void SetUp() override {
    DenseMipWork::SetUp();
    // r0: x0 + 2 x1 + x2 <= 4, r1: x0 - x2 = 1, r2: 3 x1 + x2 >= 0
    load(DenseLp{
        {{1, 2, 1}, {1, 0, -1}, {0, 3, 1}}, "LEG", {4, 1, 0}, {1, 0, 2}, {0, 0, 0}, {5, 5, 10}});
    col_requests.assign(3, 0);
    row_requests.assign(3, 0);
    ctx().col_requests = col_requests.data();
    ctx().row_requests = row_requests.data();
  }
  static int used(const SparseMatrix *m) { return m->start[m->num_vectors]; }
  static int length(const SparseMatrix *m, int k) { return m->start[k + 1] - m->start[k]; }
  // Leaves m exactly `free` free slots.
  static void set_free_space(SparseMatrix *m, int free) {
    ASSERT_EQ(lmatrix_resize_nnz(m, used(m) + free), 1);
  }
  void expect_cleared() {
    EXPECT_EQ(ctx().space_pending, 0);
    EXPECT_EQ(col_requests, std::vector<int32_t>(3, 0));
    EXPECT_EQ(row_requests, std::vector<int32_t>(3, 0));
  }
  std::vector<int32_t> col_requests, row_requests;
};

TEST_F(SpaceRequests, RequestsOfDeadVectorsReserveNothing) {
  SparseMatrix *cw = lp().col_matrix, *rw = lp().row_matrix;
  const int col_capacity = cw->nz_capacity, row_capacity = rw->nz_capacity;
  const int col_used = used(cw), row_used = used(rw);
  ctx().col_status[1] = -1;
  ctx().col_status[2] = 0;  // no active row left
  lp().row_flags[2] |= kRowIgnored;
  col_requests = {0, 4, 2};
  row_requests = {0, 0, 3};
  ctx().space_pending = 1;
  EXPECT_EQ(mippresl_apply_space_requests(&ctx()), 0);
  EXPECT_EQ(cw->nz_capacity, col_capacity);
  EXPECT_EQ(rw->nz_capacity, row_capacity);
  EXPECT_EQ(used(cw), col_used);
  EXPECT_EQ(used(rw), row_used);
  expect_cleared();
}

TEST_F(SpaceRequests, AShortColumnCopyGrowsByTheRequestsPlusASpare) {
  SparseMatrix *cw = lp().col_matrix;
  set_free_space(cw, 3);
  const int capacity = cw->nz_capacity, before = length(cw, 1), first = cw->start[1];
  col_requests[1] = 5;
  ctx().space_pending = 1;
  EXPECT_EQ(mippresl_apply_space_requests(&ctx()), 1);
  EXPECT_EQ(cw->nz_capacity, capacity + 5 + 1000);
  EXPECT_EQ(length(cw, 1), before + 5);
  EXPECT_EQ(cw->start[1], first);
  for (int p = cw->start[1] + before; p < cw->start[2]; ++p) EXPECT_EQ(cw->value[p], 0.0);
  EXPECT_EQ(cw->value[first], 2.0);  // the column's own entries stay in front
  expect_cleared();
}

TEST_F(SpaceRequests, AShortRowCopyGrowsByTheRowRequestsPlusASpare) {
  SparseMatrix *rw = lp().row_matrix;
  set_free_space(rw, 0);
  const int capacity = rw->nz_capacity, before = length(rw, 0);
  row_requests = {2, 0, 1};
  EXPECT_EQ(mippresl_apply_space_requests(&ctx()), 1);
  EXPECT_EQ(rw->nz_capacity, capacity + 3 + 1000);
  EXPECT_EQ(length(rw, 0), before + 2);
  expect_cleared();
}

TEST_F(SpaceRequests, ACopyWithRoomEnoughKeepsItsCapacity) {
  SparseMatrix *cw = lp().col_matrix;
  set_free_space(cw, 1002);
  const int capacity = cw->nz_capacity;
  col_requests[0] = 2;
  EXPECT_EQ(mippresl_apply_space_requests(&ctx()), 1);
  EXPECT_EQ(cw->nz_capacity, capacity);
  EXPECT_EQ(length(cw, 0), 4);
}

TEST_F(SpaceRequests, ADiscardLeavesCompactOrderedCopies) {
  col_requests[0] = 2;
  ASSERT_EQ(mippresl_apply_space_requests(&ctx()), 1);
  ctx().col_status[1] = -1;
  lp().row_flags[1] |= kRowIgnored;
  col_requests[2] = 1;
  ctx().space_pending = 1;
  mippresl_discard_space_requests(&ctx());
  expect_cleared();
  const SparseMatrix *cw = lp().col_matrix, *rw = lp().row_matrix;
  // Left: x0 in r0; x2 in r0 and r2.
  EXPECT_EQ(used(cw), 3);
  EXPECT_EQ(used(rw), 3);
  EXPECT_EQ(length(cw, 1), 0);
  for (int j = 0; j < 3; ++j) {
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      EXPECT_NE(cw->value[p], 0.0);
      EXPECT_FALSE(lp().row_flags[cw->index[p]] & kRowIgnored);
      if (p > cw->start[j]) {
        EXPECT_LT(cw->index[p - 1], cw->index[p]);
      }
    }
  }
  for (int i = 0; i < 3; ++i)
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      EXPECT_GE(ctx().col_status[rw->index[p]], 0);
  EXPECT_EQ(length(rw, 0), 2);
  EXPECT_EQ(length(rw, 2), 1);
}

}  // namespace
