// Row processing after a column change: once a pass of the MIP presolve has fixed or tightened a
// column, the rows of that column may allow more. A row left with one active entry becomes a
// bound on that column and goes; a forcing row fixes its columns; a two-entry equation goes to the
// doubleton reduction; a short row tightens the bounds of its columns from its activity bounds;
// and every row is tested for infeasibility and redundancy. Columns that get fixed are removed
// with their records and appended to the caller's column queue, so that their rows can be
// processed in turn. Result codes, the queue convention and the counters follow
// mippresolve/mip_removal.h.
#ifndef PRESOLVE_MIP_ROW_PROCESSING_H
#define PRESOLVE_MIP_ROW_PROCESSING_H

#include "mipdata/mip_presolve_context.h"
#include "presolve/lp_presolve_context.h"
#include "presolve/presolve_stack.h"

// Bits of the direction flags of mippresl_process_rows: bound tightening only on rows where the
// row's sense times the listed coefficient is at least (at most) 0.
constexpr int kProcessSameSense = 2;
constexpr int kProcessOppositeSense = 4;

// Processes the `m` listed rows, coefs[t] being the changed column's coefficient in rows[t]
// (rows whose listed coefficient is 0 are skipped, as are deleted and excluded rows). Column s
// (-1 none) keeps its bounds. The bound outputs (per column, or null) receive the bounds that
// moved; without them a deleted row hands its single-row columns to the singleton-column
// reduction. The work list (work_length entries: 0, or at least the column count) is the scratch
// of the reductions called; rows of more than `length_limit` column terms tighten no bounds;
// `direction` holds the flags above (0 none). Returns 0 nothing changed, 1 something changed, -1
// infeasible, 3 out of memory, or a final result of the reductions called. Rows and columns
// changed before a final result stay changed.
int mippresl_process_rows(MipPresolveContext *ctx, PresolveStack *stack,
                          const MipPresolveTolerances *settings, PresolveCounters *counters, int s,
                          int m, const int *rows, const double *coefs, double *lower_out,
                          double *upper_out, int *count, int *queue, int *work, int work_length,
                          int once, int length_limit, int direction);

// The forcing-row rule on row i: when the row's smallest (largest) activity, every term finite,
// equals its right-hand side, every column is fixed at the bound that gives it and removed.
// Returns 0 not forcing, 1 columns fixed, 3 out of memory.
int mippresl_forcing_row(MipPresolveContext *ctx, PresolveStack *stack,
                         const MipPresolveTolerances *settings, PresolveCounters *counters, int i,
                         int *count, int *queue, int once);

#endif
