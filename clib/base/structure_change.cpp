// The invalidation steps shared by the structure loaders and modifiers (see structure_change.h).
#include "base/structure_change.h"

#include "base/change_protocol.h"
#include "base/solution_records.h"
#include "base/solver_model.h"
#include "zunka.h"

// Retires what was computed for the old structure: the continuous solution is marked stale and
// resized, then callers drop the MIP result and solver memory even if resizing failed.
int structure_mark_lp_solution(SolverModel *model) {
  LpSolution *sol = model->lp_solution;
  if (!sol) return 0;
  sol->model_status = kSolStatusDataChanged;
  if (sol->primal_status != kSolStatusNone) sol->primal_status = kSolStatusUnknown;
  sol->method = 0;
  return model_resize_lpsolution(model);
}

int structure_changed_tail(SolverModel *model, int (*report)(SolverModel *)) {
  int rc = structure_mark_lp_solution(model);
  change_drop_mip_result(model);
  ZKfreeSolverMemory(model);
  int report_rc = report(model);
  // The resize error outranks the report's, though the report has run either way.
  return rc != 0 ? rc : report_rc;
}

int structure_grown(SolverModel *model) {
  int rc = structure_mark_lp_solution(model);
  change_drop_mip_result(model);
  ZKfreeSolverMemory(model);
  change_statistics_stale(model);
  return rc;
}

// Reads the first entry unconditionally, so begins must be non-null and non-empty; 0 passes, -1
// fails.
int structure_check_first_begin(const int *begins) {
  return begins[0] < 0 ? ZKERR_BAD_COLUMN_BEGINS : 0;
}
