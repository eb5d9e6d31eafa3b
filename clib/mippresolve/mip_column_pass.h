// The column pass of the MIP presolve: one sweep over the columns in index order that stops at
// a column whose bounds cross, fixes each column without an active row at the bound its cost
// favours, hands each column of exactly one active row to the singleton-column reduction and,
// when that left it, its row to the forcing-row rule and the doubleton reduction, and each column
// of several rows to the context's merge of alike two-entry rows (when there is one).
#ifndef PRESOLVE_MIP_COLUMN_PASS_H
#define PRESOLVE_MIP_COLUMN_PASS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// `settings` null: the defaults. allow_slack lets an equation take a single-row column as its
// slack; *slack_candidate (may be null) is set to 1 when some equation could take one, whether
// allow_slack let it or not, else to 0; `work` (work_length entries, at least the column count)
// is the reductions' scratch.
// Returns 0 nothing changed, 1 bounds changed or columns were fixed, 2 a row or column went with
// a reduction, 3 out of memory, -1 a column's bounds cross, -2 an empty column whose cost
// favours an infinite bound: that proves only that the model is infeasible or unbounded, and the
// caller decides which with the rest of the model.
int mippre_singleton_columns(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             int allow_slack, int *slack_candidate, int work_length, int *work);

// The first call's clean-up before the rounds: stops with -1 at a live column whose bounds cross
// by more than feas_tol, removes each live column whose bounds met within zero_tol (with its
// record), deletes the free rows and compacts the matrix. Returns 0 nothing changed, 1 changed, -1,
// or 3 out of memory (a record could not be pushed). A column with a huge cost keeps its bounds,
// and an integer column with huge bounds stays integer: fixing the one could cut off every
// feasible point, relaxing the other could give fractional answers.
int mippre_first_round_cleanup(MipPresolveContext *ctx, PresolveStack *stack,
                               const MipPresolveTolerances *settings, PresolveCounters *counters);

#endif
