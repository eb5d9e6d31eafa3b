// Set-up and cost steps of the MIP presolve that its driver runs at fixed points: the per-row
// counts of nonlinear columns, the header of the presolve log, the move of a cost that all
// columns of a set-partitioning equation share into the objective constant, and the rescaling
// of continuous columns whose costs dwarf the others.
#ifndef PRESOLVE_MIP_COST_STEPS_H
#define PRESOLVE_MIP_COST_STEPS_H

#include <cstdint>

#include "mipdata/mip_presolve_context.h"
#include "presolve/presolve_stack.h"

struct SolverModel;
struct BbLpData;

// The header the per-pass lines of the presolve log stand under.
inline constexpr const char *kMipPresolveLogHeader =
    "\n\ntpre       ncons      nvars         nnzA      nint     nbin   ";

// row_counts[i] receives the number of columns that occur nonlinearly in row i; row_list is work
// room for one int per row. A column whose nonlinear entries cannot be read adds nothing.
void mippre_count_nonlinear_row_entries(SolverModel *model, const BbLpData &lp, int32_t *row_counts,
                                        int32_t *row_list);

// Writes the log header through the model's log callback (nothing without one).
void mippre_log_header(SolverModel *model);

// In a set-partitioning equation (class 3, or 15 read through complements) exactly one literal
// is 1, so when every literal's cost is the same value v the row's costs are v (plus the costs of
// its complemented entries) at every feasible point: they go into the objective constant and
// become 0. Rows are taken longest first (equal lengths in index order); a column takes part in
// one row only. marks (one int per column) receive the one-based row that took the column;
// pairs is work room for two ints per row. Returns 1 when a cost moved, else 0.
int mippre_partition_objective_shift(MipPresolveContext *ctx, int32_t *marks, int32_t *pairs);

// When the largest cost A of the live continuous columns exceeds 1e7 and 1e8 times the smallest,
// each such column with a cost of at least 1e7 is replaced by x' = f x (f 1000 above 1e9, 100
// above 1e8, else 10), its cost and coefficients divided by f, unless a coefficient would drop
// below 1e-6. Columns marked 0x10 in the stack's column marks and models with quadratic or cone
// data are left alone. Returns 1 when a column was rescaled, 0 when none, 3 when a record could
// not be pushed.
int mippre_scale_large_costs(MipPresolveContext *ctx, PresolveStack *stack);

#endif
