// Deleting pool cuts tells the renumbering hook where every cut went and keeps the stored basis
// statuses of the cut rows with their cuts.
#include <gtest/gtest.h>

#include <vector>

#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/support/lp_fixture.h"
#include "tests/support/model_fixture.h"

namespace {

struct Seen {
  std::vector<int> moved_to;
  int calls = 0;
};

void remember(void *owner, const int32_t *moved_to, int32_t old_count) {
  auto *seen = static_cast<Seen *>(owner);
  // The map is copied during the call, so the test can read it after the deletion has returned,
  // without relying on the hook's array.
  seen->moved_to.assign(moved_to, moved_to + old_count);
  ++seen->calls;
}

struct CutPoolRenumberTest : ModelFixture {
  Seen seen;
  void SetUp() override {
    ModelFixture::SetUp();
    ASSERT_EQ(small_lp().load(model), 0);
  }
  // Cut k: x0 <= k.
  void add_cuts(int n) {
    for (int k = 0; k < n; ++k) {
      // One entry in column 0 per cut; only the right-hand side k differs.
      const int begin[] = {0, 1}, cols[] = {0};
      const double coefs[] = {1}, rhs = k;
      const char sense = 'L';
      ASSERT_EQ(cutpool_add_cuts(model, 1, nullptr, &sense, begin, coefs, cols, &rhs, 0), 0);
    }
  }
};

TEST_F(CutPoolRenumberTest, DeletionReportsWhereEveryCutWent) {
  add_cuts(5);
  cutpool_set_renumber_hook(model, remember, &seen);
  // Unsorted and with a duplicate: cuts 1 and 3 go and map to -1, while survivors 0, 2 and 4 close
  // up to 0, 1 and 2.
  const int gone[] = {3, 1, 3};
  ASSERT_EQ(cutpool_delete_cuts(model, 3, gone), 0);
  EXPECT_EQ(seen.calls, 1);
  EXPECT_EQ(seen.moved_to, (std::vector<int>{0, -1, 1, -1, 2}));
  // Nothing deleted: not told.
  const int none[] = {7};
  // Three cuts remain, so index 7 names none of them; the call still returns 0.
  ASSERT_EQ(cutpool_delete_cuts(model, 1, none), 0);
  EXPECT_EQ(seen.calls, 1);
  cutpool_set_renumber_hook(model, nullptr, &seen);
  // gone + 1 points at the 1, an existing cut, so the count stays at 1 because the hook was
  // removed.
  ASSERT_EQ(cutpool_delete_cuts(model, 1, gone + 1), 0);
  EXPECT_EQ(seen.calls, 1);
}

TEST_F(CutPoolRenumberTest, StoredStatusesOfTheCutRowsMoveWithTheirCuts) {
  model->mip_active = 1;
  ASSERT_EQ(model_alloc_lpsolution(model), 0);
  add_cuts(4);
  LpSolution *sol = model->lp_solution;
  const int m = model->num_rows;
  const int statuses[] = {-1, 5, -2, 7};
  // Cut rows follow the model's m rows, so cut k has its status at m + k.
  for (int k = 0; k < 4; ++k) sol->row_basis[m + k] = statuses[k];
  const int gone[] = {0, 2};
  ASSERT_EQ(cutpool_delete_cuts(model, 2, gone), 0);
  ASSERT_EQ(model->lp_solution, sol);
  // Cuts 1 and 3 are now cuts 0 and 1, bringing 5 and 7 along.
  EXPECT_EQ(sol->row_basis[m], 5);
  EXPECT_EQ(sol->row_basis[m + 1], 7);
}

}  // namespace
