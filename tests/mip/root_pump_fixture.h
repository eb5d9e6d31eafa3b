// A small MIP set up as the root heuristics see it (rows and columns classified, a MIP solution
// record for the incumbent update, inside an integer solve) with its root relaxation solved, and
// a print of what a heuristic must leave as it found it: objective, columns, rows, bounds, cut
// count and basis.
#ifndef TESTS_MIP_ROOT_PUMP_FIXTURE_H
#define TESTS_MIP_ROOT_PUMP_FIXTURE_H

#include <gtest/gtest.h>

#include <vector>

#include "mip/context/relaxation_snapshot.h"
#include "mip/relaxation/relax_solve.h"
#include "model/cut_pool.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip/rounding_fixture.h"

struct ModelPrint {
  std::vector<double> costs, lower, upper;
  double constant = 0;
  int cols = 0, rows = 0, cuts = 0;
  std::vector<int> col_status, row_status;
  bool operator==(const ModelPrint &) const = default;
};

inline ModelPrint print_of(SolverModel *m) {
  ModelPrint p;
  p.cols = m->num_cols;
  p.rows = m->num_rows;
  cutpool_get_status(m, &p.cuts, nullptr);
  p.costs.assign(m->obj_coef, m->obj_coef + m->num_cols);
  p.lower.assign(m->lower, m->lower + m->num_cols);
  p.upper.assign(m->upper, m->upper + m->num_cols);
  p.constant = m->obj_const;
  p.col_status.resize(p.cols);
  p.row_status.resize(static_cast<size_t>(p.rows) + p.cuts);
  EXPECT_EQ(query_basis(m, p.col_status.data(), p.row_status.data()), 0);
  return p;
}

struct RootPumpFixture : RoundingFixture {
  void use(const DenseLp &m) {
    build_classified(m);
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_EQ(model_alloc_mipsolution(model), 0);  // where the incumbent update publishes
    model->mip_active = 1;                         // as inside an integer solve
  }
  // The root relaxation into the context's snapshot, as the search leaves it for the pump.
  void solve_root() {
    int status = 0, below = 0;
    bandb_solve_relaxation(&ctx, &status, -1, -1, kRelaxCallRoot, ctx.work.work_i.data(), 0, &below,
                           0, 0, 0);
    ASSERT_TRUE(status == kRelaxOptimal || status == kRelaxBasicOptimal) << status;
    RelaxationSnapshot &snap = ctx.relax.snapshot;
    if (snap.x.size() < lp.costs.size()) {
      ASSERT_EQ(bnb_snapshot_create(&snap, model->num_cols, model->num_rows, 0), 0);
    }
    ASSERT_EQ(bnb_snapshot_fill(&snap, &ctx, 0, nullptr), 0);
  }
};

#endif
