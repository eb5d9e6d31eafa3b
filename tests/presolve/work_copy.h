// A presolve working context over a small loaded LP, for the tests of the record pushers and
// the matrix layer.
#ifndef TESTS_PRESOLVE_WORK_COPY_H
#define TESTS_PRESOLVE_WORK_COPY_H

#include <gtest/gtest.h>

#include <vector>

#include "mipdata/bblpdata.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_matrix.h"
#include "presolve/presolve_stack.h"
#include "tests/support/lp_fixture.h"

// The small LP of the record pusher and matrix tests:
// rows: r0  x0 + 2 x1 <= 4,  r1  x0 - x2 = 1,  r2  3 x2 >= 0
// x0 fixed at 2 (cost 1), x1 in [0, 5] (cost 0), x2 in [0, 10] (cost 2)
inline LpData pusher_lp() {
  LpData lp;
  lp.m = 3;
  lp.n = 3;
  lp.costs = {1, 0, 2};
  lp.rhs = {4, 1, 0};
  lp.types = "LEG";
  lp.begins = {0, 2, 3, 5};
  lp.values = {1, 1, 2, -1, 3};
  lp.rows = {0, 1, 0, 1, 2};
  lp.lower = {2, 0, 0};
  lp.upper = {2, 5, 10};
  return lp;
}

struct WorkCopy {
  LpPresolveContext ctx{};
  PresolveStack stack{};
  PresolveCounters counters{};
  std::vector<double> lower, upper, rhs, costs;
  std::vector<int32_t> status;

  // Builds the copy of the model as loaded, with room for `extra_nz` more entries.
  void build(SolverModel *model, int extra_nz = 10) {
    ASSERT_EQ(bblpdata_create(model, 1, 1, &ctx.lp, 0, 2, extra_nz, 1e-10, 1, 0), 0);
    const int n = model->num_cols, m = model->num_rows;
    lower.assign(model->lower, model->lower + n);
    upper.assign(model->upper, model->upper + n);
    rhs.assign(model->rhs, model->rhs + m);
    costs.assign(model->obj_coef, model->obj_coef + n);
    status.assign(n, 0);
    for (int j = 0; j < n; ++j)
      status[j] = ctx.lp.col_matrix->start[j + 1] - ctx.lp.col_matrix->start[j];
    ctx.lower = lower.data();
    ctx.upper = upper.data();
    ctx.rhs = rhs.data();
    ctx.costs = costs.data();
    ctx.col_status = status.data();
    ctx.stack = &stack;
    ctx.params = model->lp_params;
    ctx.level = 126;
    std::vector<double> work(2 * n + m);
    ASSERT_EQ(bblpdata_reset_rows_model(&ctx.lp, model, work.data(), 0, nullptr, nullptr, nullptr),
              1);
    ASSERT_EQ(mippresl_create_stack(&stack, 4), 1);
    counters.rows = m;
    counters.cols = n;
    counters.nnz = ctx.lp.col_matrix->start[n];
  }
  ~WorkCopy() {
    bblpdata_free(&ctx.lp);
    mippresl_free_stack(&stack);
  }
  // The record on top of the stack: its ints and doubles, given their counts.
  std::vector<int32_t> top_ints(int k) const {
    return {stack.int_items + stack.int_top - k, stack.int_items + stack.int_top};
  }
  std::vector<double> top_doubles(int k) const {
    return {stack.double_items + stack.double_top - k, stack.double_items + stack.double_top};
  }
};

#endif
