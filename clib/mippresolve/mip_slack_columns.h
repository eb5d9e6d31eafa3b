// Explicit slack columns of the MIP presolve. An inequality row gets a continuous column of its
// own, [0, 1e30], cost 0, coefficient +1 in an L row and -1 in a G row, appended behind the
// columns, and becomes an equation, so that the equation reductions can take it; a slack that
// still stands alone in its equation and whose bound the rest of the row implies goes again.
// Slacks are appended only within the working copy's extra column room and the free room of both
// matrix copies; the stack gets value room for every appended column, so that the postsolve can
// place the reduced model's values of the slacks that stay apart from the caller's columns.
#ifndef PRESOLVE_MIP_SLACK_COLUMNS_H
#define PRESOLVE_MIP_SLACK_COLUMNS_H

#include <cstdint>

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"

// The presolve level bit of the slack columns (off by default).
constexpr int kMipLevelSlackColumns = 0x400000;

// Rows of mixed classes (or with a continuous column) get a slack, in index order, until the
// extra column room is used up; rows of the class of one binary and one other column only with
// `variable_bound_rows`. Returns 1 when a slack was added, 0 when none, kPassNoMemory when a copy
// could not be rebuilt or the value room not be made.
int mippre_add_row_slacks(MipPresolveContext *ctx, PresolveCounters *counters,
                          int variable_bound_rows);

// The appended slacks that stand alone in their equation with a bound the row implies are
// removed and their rows become inequalities again. Returns the number removed, or
// -kPassNoMemory when a copy could not be rebuilt.
int mippre_remove_implied_slacks(MipPresolveContext *ctx, PresolveCounters *counters);

// An integer column whose cost-favoured move is blocked by exactly one inequality row of a mixed
// or integer class gives that row a slack; `row_marks` (one int per row) is work. Returns the
// number of slacks added, or -kPassNoMemory.
int mippre_slack_blocking_rows(MipPresolveContext *ctx, PresolveCounters *counters,
                               int32_t *row_marks);

// Appends to each listed inequality row rows[t], in list order while the extra column room and
// the free room of both copies last, a slack column of bounds [0, uppers[t]] (the slacks'
// coefficients and costs as above) and makes the row an equation, so that two opposite rows of a
// range can become one. Returns the number appended (the first ones listed), or -kPassNoMemory
// when a copy could not be rebuilt or the value room not be made.
int mippre_append_range_slacks(MipPresolveContext *ctx, PresolveCounters *counters, int count,
                               const int *rows, const double *uppers);

// Opens a continuous column of cost 0 and bounds [lower, upper] in the extra column room, with no
// entries and no active row yet: the caller writes its entries into the row-wise copy, sets its
// active-row count and rebuilds the column-wise copy from the rows. Returns its index, -1 without
// room, or -kPassNoMemory when the value room could not be made.
int mippre_open_appended_column(MipPresolveContext *ctx, PresolveCounters *counters, double lower,
                                double upper);

#endif
