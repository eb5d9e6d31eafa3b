// Columns left with exactly one active row. By dual arguments such a column may go to a bound
// or make its row an equation; a fixed one is removed; when its row implies both its bounds it
// is eliminated through the row (a free column singleton), taking the row with it; an equation
// that implies one of its bounds can take it as its slack and become an inequality. Result codes
// and the column queue follow mippresolve/mip_removal.h.
#ifndef PRESOLVE_MIP_SINGLETON_COLUMNS_H
#define PRESOLVE_MIP_SINGLETON_COLUMNS_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// One column j of one active row. `settings` (null: the defaults) gives the zero tolerance and
// the rounding slack. allow_slack lets an equation take j as its slack; allow_groups lets the
// row's other single-row columns be merged with j when nothing else applied (the work list of
// work_length entries, at least the column count, is its scratch). The bound outputs, per
// column and given together or not at all, receive the bounds of the row's other columns when j
// is eliminated through its row or a group merge changed the row; with them an implied bound
// must be tighter than j's own by a margin before it counts. Returns 0 nothing changed, 1 the
// model changed (a row sense, or an equation became an inequality), 2 j was removed or a group
// merge changed the row, 3 out of memory, -2 unbounded.
int mippresl_singleton_column(MipPresolveContext *ctx, PresolveStack *stack,
                              const MipPresolveTolerances *settings, PresolveCounters *counters,
                              int allow_slack, int j, int allow_groups, int work_length, int *work,
                              double *lower_out, double *upper_out);

// Column j, whose bounds row i (coefficient r, its only active row) implies on both sides,
// eliminated through the row, which goes with it; the bound outputs (or null) receive the bounds
// of the row's other columns. 2, 3 when the stack is full, -2 when j's cost drives an inequality
// row without limit.
int mippresl_eliminate_free_singleton(MipPresolveContext *ctx, PresolveStack *stack,
                                      PresolveCounters *counters, int i, int j, double r,
                                      double *lower_out, double *upper_out);

// Whether row i (coefficient r of column j, its sums recomputed when stale) implies both of
// column j's bounds.
bool mippresl_row_implies_free(MipPresolveContext *ctx, int i, int j, double r);

// The singleton-column reduction on every single-row column of row i below col_limit. Rows
// other than i deleted on the way are appended to deleted_rows (when given; *count is its
// count). 1 when a column changed, 0 when none did, or the first final result.
int mippresl_row_singleton_columns(int i, MipPresolveContext *ctx, PresolveCounters *counters,
                                   int work_length, int *work, int *count, int *deleted_rows,
                                   int col_limit);

#endif
