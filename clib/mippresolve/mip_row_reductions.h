// The row pass of the MIP presolve: one sweep over the rows that finds infeasible rows, deletes
// empty and redundant ones, turns rows of one active column into bounds of that column, hands
// forcing rows, two-entry equations and rows with several single-row columns to the shared edit
// routines, and, when the sweep changed nothing, substitutes out the remaining two-entry set
// partitioning equations in bulk. Every test reads the rows' activity sums (mipdata/bb_records.h).
//
// A memo (optional) remembers the sums of each row the sweep left undecided; a later sweep skips
// such a row while its sums, right-hand side and sense are the same and no step that reads more
// than the sums (the two-entry equation and the group merge) can apply to it, so that repeated
// sweeps cost little more than the rows that changed, with the same outcome as a full visit.
// Nonlinear rows and free rows are skipped: the driver leaves models with nonlinear data whole,
// and free rows go with the pass loop's first round.
#ifndef PRESOLVE_MIP_ROW_REDUCTIONS_H
#define PRESOLVE_MIP_ROW_REDUCTIONS_H

#include <vector>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// The sums of a row when the sweep last left it undecided.
struct MipRowMemo {
  int terms = -1, min_finite = 0, max_finite = 0, sense = 0;
  double min_residual = 0, max_residual = 0, rhs = 0;
};

// What a caller of the row pass asks besides the model.
struct MipRowPassRequest {
  int level = 0;           // the presolve's pass mask: 0x10 allows the two-entry equation steps
  int bounds_only = 0;     // change bounds and delete rows only (no two-entry or group step)
  int all_doubletons = 0;  // every two-entry equation goes to the doubleton reduction
  int reverse = 0;         // visit the rows from the last to the first
  double *new_lower = nullptr;  // per column, or null: the bounds the singleton rows moved
  double *new_upper = nullptr;
  int *iwork = nullptr;  // the scratch of the shared routines and the lists of this pass
  int iwork_size = 0;
  int fill_room = 0;  // the new entries the bulk substitution may create (0: none runs)
  std::vector<MipRowMemo> *memo = nullptr;  // null: every row is visited
};

// Returns 0 nothing changed, 1 rows deleted or bounds tightened, 2 columns fixed or removed as
// well (or the bulk substitution acted), -1 a row cannot hold, 3 out of memory, or a final result
// of a shared routine (below 0 or above 2). Changes made before a final result stay.
int mippre_row_reductions(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipRowPassRequest &request);

// The secondary loop's two-entry set partitioning equations (class 3 or 15, with the elimination
// bit of `request.level` and room for the integer columns and twice the columns in its iwork):
// one or two of them go to the doubleton reduction (rows flagged stale are left), three or more
// to the bulk substitution. Returns 0, 1 changed, or a final result (3 out of memory).
int mippre_pair_equations(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters,
                          const MipRowPassRequest &request);

#endif
