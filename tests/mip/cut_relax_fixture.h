// The tiny-MIP fixture made ready for cut routines that solve the relaxation again: the search's
// relaxation request, the MIP solution record new incumbents go to, the pool's cuts lent to the
// model as rows around every solve, the set-up's slack caps, the pool's row operations and
// renumbering, and a snapshot of the model's size.
#ifndef TESTS_MIP_CUT_RELAX_FIXTURE_H
#define TESTS_MIP_CUT_RELAX_FIXTURE_H

#include "mip/context/relaxation_snapshot.h"
#include "mip/cuts/cut_row_ops.h"
#include "mip/relaxation/relax_solve.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "tests/mip_aid/tiny_mip.h"

inline int build_with_relaxation(TinyMip *mip, const DenseLp &lp) {
  if (int rc = mip->build(lp)) return rc;
  MipBnbContext &ctx = mip->ctx;
  ctx.relax.request = solve_request_of(mip->model, 0);
  ctx.settings.itr_limit = -1;
  mip->model->cut_rows_flag = 1;
  mip->model->mip_active = 1;
  ctx.structure.row_slack_cap.assign(lp.a.size(), 1e30);
  bandb_install_cut_row_ops(&ctx);
  // The incumbent update publishes into the model's MIP solution.
  if (int rc = model_alloc_mipsolution(mip->model)) return rc;
  return bnb_snapshot_create(&ctx.relax.snapshot, mip->cols(), mip->rows(), 0);
}

inline bool relaxation_solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal;
}

// Solves the relaxation and fills the snapshot; returns the relaxation's status.
inline int solve_relaxation(TinyMip *mip) {
  int status = 0, below = 0;
  bandb_solve_relaxation(&mip->ctx, &status, -1, -1, kRelaxCallTree, nullptr, 0, &below, 0, 0, 1);
  if (relaxation_solved(status)) bnb_snapshot_fill(&mip->ctx.relax.snapshot, &mip->ctx, 1, nullptr);
  return status;
}

#endif
