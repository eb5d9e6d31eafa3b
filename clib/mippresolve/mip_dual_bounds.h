// The dual bound pass of the MIP presolve: bounds moved by the objective and the direction in
// which a column can violate its rows (its locks). An inequality row locks a column up when
// raising the column can violate it (the coefficient's sign is the row's sense) and down
// otherwise; an equation locks it both ways.
//
// - A column locked up only, whose objective does not penalise raising it, is raised to the
//   largest value at which none of its rows can be violated whatever the other columns do; the
//   mirror case is lowered. When no bound moves, the rows the column's whole range already
//   satisfies go.
// - A column locked both ways (no equation among its rows): when the objective prefers it low,
//   its upper bound drops to where every down-locking row holds whatever the others do; when it
//   prefers it high, its lower bound rises to where every up-locking row still holds. When it
//   prefers it high but a single up-locking row holds it, its upper bound drops to where the
//   columns that can take that row's room over from it (free to move in their other rows and
//   paying at least as much per unit of room) would leave the row full. An integer
//   column gets the rounded value; a continuous one is not left almost fixed. An integer column
//   of exactly two such rows goes on to the two-row reduction (mippresolve/mip_two_row_integers.h);
//   of a continuous one, the row on the objective's side becomes an equation when it alone keeps
//   the column within its bounds whatever the row's other columns do (the column can always
//   make it tight). An integer column held to whole steps by its up-locking rows, whose range is
//   one step, becomes a 0-1 column (mippresolve/mip_divisibility_step.h).
// - A column left with one active row goes to the singleton-column reduction.
// - With kept bounds, a continuous column of at most four rows whose rows imply its finite
//   bounds and that a short equation defines (a cheap implied-free candidate) has the bounds of
//   the continuous columns in the rows implying them kept.
// - Every row is tested against its activity bounds: one that cannot hold makes the model
//   infeasible, an inequality that every point within the bounds satisfies is deleted.
//
// Each reduction keeps some optimal solution but may remove other feasible points, the second
// best among them: a search for more than the best solution must run with these passes off, or
// solve each further step as a fresh model (as the K-best run does: its exclusion rows are rows
// of the model the presolve sees).
//
// Result codes follow mippresolve/mip_removal.h.
#ifndef PRESOLVE_MIP_DUAL_BOUNDS_H
#define PRESOLVE_MIP_DUAL_BOUNDS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

struct MipDualBoundsRequest {
  int backward = 0;  // visit the columns from the last to the first
  // Per column, or null: a pass that later relaxes tightened bounds back to these keeps every
  // bound that a reduction here relied on (raised into them here): those of a deleted row's
  // columns, those the singleton-column reduction read, and those of the neighbours of an
  // implied-free candidate (below).
  double *kept_lower = nullptr;
  double *kept_upper = nullptr;
  // With kept bounds: the presolve builds a reduced model, so a continuous column its rows leave
  // implied free may later be eliminated; the continuous columns of the rows implying its bounds
  // keep their bounds too.
  int build_model = 0;
  // The scratch of the singleton-column reduction (at least the column count, or 0).
  int *work = nullptr;
  int work_length = 0;
};

// One sweep over the columns in the requested order, then over the rows. `settings` null: the
// defaults. Returns 0 nothing changed, 1 bounds moved (or a single-row column was reduced), 2 rows
// were deleted as well, -1 a row cannot hold, 3 out of memory, or a final result of the
// singleton-column reduction.
int mippre_dual_bounds(MipPresolveContext *ctx, PresolveStack *stack,
                       const MipPresolveTolerances *settings, PresolveCounters *counters,
                       const MipDualBoundsRequest &request);

#endif
