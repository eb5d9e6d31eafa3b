// The check that the MIP presolve left a nonlinear model's functions as they were before its
// reduced model evaluates them through the caller's routine: each change a pass could make to a
// nonlinear row or to a column of the caller's functions is refused, the changes that leave the
// functions alone are taken.
#include "mippresolve/mip_nonlinear_rows.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "core/sparse_matrix.h"
#include "mippresolve/mip_records.h"
#include "tests/presolve/mip_dense_work.h"
#include "zunka.h"

namespace {

// Row 0: x0 + 2 x1 + x2 <= 4 with x0 nonlinear in it; row 1: x1 + x2 + x3 >= 1, linear. x3 is in
// no nonlinear row; x0 is an integer in [0, 5]; the caller fixes x2 at 1.
struct NonlinearRows : DenseMipWork {
  // A new model and context, as above.
  void prepare() {
    fresh();
    row_new = {0, 1};
    load(DenseLp{{{1, 2, 1, 0}, {0, 1, 1, 1}},
                 "LG",
                 {4, 1},
                 {0, 1, 1, 1},
                 {0, 0, 1, 0},
                 {5, 5, 1, 5},
                 1,
                 "ICCC"});
    stack().orig_ncols = stack().reduced_ncols = 4;
    const int begins[4] = {0, 1, 1, 1}, counts[4] = {1, 0, 0, 0}, rows[1] = {0};
    ASSERT_EQ(ZKloadNLPData(model, begins, counts, nullptr, rows, 0, nullptr, nullptr), 0);
  }
  void set_entry(int i, int j, double value) {
    SparseMatrix *rw = lp().row_matrix;
    for (int p = rw->start[i]; p < rw->start[i + 1]; ++p)
      if (rw->index[p] == j) rw->value[p] = value;
  }
  void remove(int j, double lower, double upper) {
    ctx().col_status[j] = -1;
    ctx().lower[j] = lower;
    ctx().upper[j] = upper;
  }
  void push_shift(int j) {
    int32_t *ints = nullptr;
    double *doubles = nullptr;
    ASSERT_TRUE(presolve_push_record(&stack(), 2, 1, &ints, &doubles));
    ints[0] = j;
    ints[1] = kMipRecShift;
    doubles[0] = 1;
  }
  std::vector<int> row_new;
};

TEST_F(NonlinearRows, ChangesToTheCallersFunctionsAreRefused) {
  struct Case {
    std::string name;
    std::function<void(NonlinearRows *)> change;
    bool reducible;
  };
  const std::vector<Case> cases = {
      {"nothing changed", [](NonlinearRows *) {}, true},
      {"a fixed column left the nonlinear row", [](NonlinearRows *t) { t->remove(2, 1, 1); }, true},
      {"the nonlinear column fixed by the presolve", [](NonlinearRows *t) { t->remove(0, 3, 3); },
       false},
      {"a bound of a column of the nonlinear row tightened",
       [](NonlinearRows *t) { t->ctx().upper[1] = 2; }, false},
      {"the integer column's bounds rounded", [](NonlinearRows *t) { t->model->upper[0] = 5.5; },
       true},
      {"a linear column's bound tightened", [](NonlinearRows *t) { t->ctx().upper[3] = 2; }, true},
      {"a linear row's column substituted", [](NonlinearRows *t) { t->remove(3, 0, 5); }, true},
      {"a linear column shifted", [](NonlinearRows *t) { t->push_shift(3); }, true},
      {"a linear row's coefficient changed", [](NonlinearRows *t) { t->set_entry(1, 1, 3); }, true},
      {"a coefficient of the nonlinear row changed",
       [](NonlinearRows *t) { t->set_entry(0, 1, 3); }, false},
      {"the nonlinear row scaled",
       [](NonlinearRows *t) {
         for (int j = 0; j < 3; ++j) t->set_entry(0, j, j == 1 ? 4 : 2);
       },
       false},
      {"a column left the nonlinear row unfixed", [](NonlinearRows *t) { t->remove(2, 0, 5); },
       false},
      {"the nonlinear column taken out unfixed", [](NonlinearRows *t) { t->remove(0, 0, 5); },
       false},
      {"the nonlinear row deleted", [](NonlinearRows *t) { t->row_new[0] = -1; }, false},
      {"the nonlinear row made an equation",
       [](NonlinearRows *t) { t->lp().row_sense[0] = kSenseEqual; }, false},
      {"a column of the nonlinear row shifted", [](NonlinearRows *t) { t->push_shift(1); }, false},
      {"the nonlinear column shifted", [](NonlinearRows *t) { t->push_shift(0); }, false},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    prepare();
    c.change(this);
    CallerNonlinearRows caller;
    ASSERT_EQ(mippre_read_nonlinear_rows(model, &caller), 0);
    EXPECT_EQ(caller.nonlinear_row, (std::vector<char>{1, 0}));
    EXPECT_EQ(caller.touched, (std::vector<char>{1, 1, 1, 0}));
    EXPECT_EQ(mippre_nonlinear_reducible(caller, model, ctx(), stack(), row_new), c.reducible);
  }
}

}  // namespace
