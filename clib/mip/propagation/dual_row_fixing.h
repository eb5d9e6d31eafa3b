// Dual row fixing: inequality rows that the root's duals prove tight at every point that beats
// the cutoff become equations for the rest of the solve.
//
// With the root's dual weight w_i of row i (reduced_cost_state.h), every point of the global box
// that satisfies the rows has an objective of at least the root's Lagrangian value plus |w_i|
// times the row's slack. A row whose slack is integral at every integer point (the row part of
// the integer data) has a slack of 0 or at least 1; when |w_i| times a safety factor exceeds the
// gap between the cutoff and the root's objective (widened by the margin that grows with the
// objective's norm), a slack of 1 already passes the cutoff, so the row is an equation at every
// point that beats it. The row is flagged kRowTight and its type becomes 'E'; the end of the
// solve turns it back.
#ifndef MIP_DUAL_ROW_FIXING_H
#define MIP_DUAL_ROW_FIXING_H

struct MipBnbContext;

// Converts the rows the root's dual weights prove tight, skipping a row whose slack in
// `row_slacks` (may be null) lies within 10 x feas_tol of 0, where the equation changes nothing.
// Runs only when the cutoff moved since its last run. Returns the rows converted; *error receives
// 2015 when the working model refused a type change (the pass stops there), else 0.
int bandb_dual_row_fixing(MipBnbContext *ctx, const double *row_slacks, int *error);

#endif
