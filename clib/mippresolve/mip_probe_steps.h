// The steps one side of a probe runs (mippresolve/mip_probe_column.h): the start of the side, which
// finds the immediate consequences of the probed column's new bound and the columns worth a look;
// the queueing of a moved column's rows; the feasibility test of a moved column's rows; the
// fixings a fixed binary forces through the conflict graph; the objective step; and the bounds a
// column's rows imply under the side's bounds, checked against exact sums.
//
// All of them read and change the probe's bounds in the context (lower, upper and the integer
// bounds, each change told to the working copy's activity sums first) and the probe's queues in
// MipProbeWork; none pushes a record or removes anything.
#ifndef PRESOLVE_MIP_PROBE_STEPS_H
#define PRESOLVE_MIP_PROBE_STEPS_H

#include "mipdata/mip_presolve_context.h"
#include "mippresolve/mip_probe_types.h"

// Bound changes of the probe: the working copy's sums are told first, then the context's double
// bounds and, for an integer column, its integer bound take the value (an integer column's value
// is whole; values beyond the integer range count as infinite).
void mipprobe_set_lower(MipPresolveContext *ctx, int k, double value);
void mipprobe_set_upper(MipPresolveContext *ctx, int k, double value);
// Recomputes row r's sums when they are marked stale.
void mipprobe_refresh_row(MipPresolveContext *ctx, int r);
// The integer index of column k, -1 for a continuous column.
int mipprobe_int_index(const MipPresolveContext *ctx, int k);

// The side of a probe: the up side raises j's lower bound, the down side lowers its upper bound.
constexpr int kProbeDownSide = 0;
constexpr int kProbeUpSide = 1;

// Opens one side of the probe of column j (integer bounds lo, hi) with the side's bound value c:
// graph seeds of a binary j, the rows of j settled, seeding or listing their columns, the
// redundancy bits of a two-valued j's rows (up side). Returns -1 when the graph seeds contradict
// each other (queue emptied), 0 when nothing was found (j keeps its bounds, the side is not
// propagated), else the number of findings after applying j's new bound. *seed_end receives the
// end of the seed zone of the column queue, *graph_seeds the number of graph seeds.
int mipprobe_start_side(MipPresolveContext *ctx, uint16_t *row_probe_bits, int j, int partner,
                        int side, int lo, int hi, int c, MipProbeWork *work,
                        const MipPresolveTolerances &tol, int exhaustive, int *seed_end,
                        int *graph_seeds);

// Queues the rows of column k, whose bound moved during the probe of j, that deserve a look, and
// lists the columns of the open ones. `limit` is the side's queue limit, `base` the seeds still
// at the front of the column queue.
void mipprobe_queue_rows(MipPresolveContext *ctx, int k, int j, int limit, int base,
                         MipProbeWork *work);

// 0 when every active row of column k can still hold under the current bounds, else -1 - r for
// the first row r that cannot.
int mipprobe_check_column_rows(MipPresolveContext *ctx, const double *row_max_coef,
                               const MipPresolveTolerances &tol, int k);

// Fixes the binaries that the fixed binary k conflicts with (conflict graph) and lists them.
// Returns the number fixed, or -1 on a contradiction or a row made infeasible.
int mipprobe_propagate_conflicts(MipPresolveContext *ctx, const double *row_max_coef, int k,
                                 MipProbeWork *work, const MipPresolveTolerances &tol);

// The optimality step of a side: when the objective favours moving j past the one row that holds
// it in that direction and the side cut j back, the row's other column k gets a bound. Returns 1
// when a bound of k moved (k listed, its rows queued) or the side proved infeasible
// (infeasible[side] set), else 0.
int mipprobe_objective_step(MipPresolveContext *ctx, const MipPresolveTolerances &tol, int j,
                            int side, int base, int limit, MipProbeWork *work, int *infeasible);

// The bounds of column j its rows imply under the current bounds.
struct ProbeImpliedBounds {
  int has_lower = 0, has_upper = 0;  // a bound strictly tighter than the column's by 1e-6
  double new_lower = 0, new_upper = 0;
  int row_lower = -2, row_upper = -2;     // the row that gave it, -2 none
  double coef_lower = 0, coef_upper = 0;  // j's coefficient there
};

// From the rows' running sums (recomputing stale rows), with the dual fixing of a column whose
// rows all lie on one side and the dual bounds of an integer column locked one way. `row_marks`
// are the probe's (a queued row always gives bounds).
ProbeImpliedBounds mipprobe_implied_bounds(MipPresolveContext *ctx, const int *row_marks, int j,
                                           const MipPresolveTolerances &tol);

// Checks the bounds of `b` against the exact sums of the rows that gave them, where the running
// sums may have drifted: a bound is corrected to the exact value or dropped. A row whose running
// sums prove exact loses its inexact mark; one that drifted turns stale.
void mipprobe_verify_implied_bounds(MipPresolveContext *ctx, int j, ProbeImpliedBounds *b);

#endif
