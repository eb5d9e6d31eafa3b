// The column pass of the MIP presolve: one sweep over the columns in index order that stops at
// a column whose bounds cross, fixes each column without an active row at the bound its cost
// favours, and hands each column of exactly one active row to the singleton-column reduction.
#ifndef PRESOLVE_MIP_COLUMN_PASS_H
#define PRESOLVE_MIP_COLUMN_PASS_H

#include "presolve/lp_presolve_context.h"
#include "presolve/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

// `settings` null: the defaults. allow_slack lets an equation take a single-row column as its
// slack; `work` (work_length entries, at least the column count) is the reduction's scratch.
// Returns 0 nothing changed, 1 bounds changed or columns were fixed, 2 a row or column went with
// a reduction, 3 out of memory, -1 a column's bounds cross, -2 an empty column whose cost
// favours an infinite bound: that proves only that the model is infeasible or unbounded, and the
// caller decides which with the rest of the model.
int mippre_singleton_columns(MipPresolveContext *ctx, PresolveStack *stack,
                             const MipPresolveTolerances *settings, PresolveCounters *counters,
                             int allow_slack, int work_length, int *work);

#endif
