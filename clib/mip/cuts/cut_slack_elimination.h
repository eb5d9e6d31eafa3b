// The rewrite of a cut that holds row slacks into a cut over structural columns only. A slack
// entry is either dropped, where its term can only make the cut weaker, or replaced by the row
// (model row or pool cut) that defines it; the cut is then strengthened.
#ifndef MIP_CUT_SLACK_ELIMINATION_H
#define MIP_CUT_SLACK_ELIMINATION_H

struct MipBnbContext;
struct SeparationWorkspace;

// Rewrites the cut sum coefs[k] v_cols[k] (sense > 0 <=, < 0 >=, 0 an equation) *rhs in place.
// Entry index j < n names column j, n + i the slack of model row i, n + m + k that of pool cut
// k; a slack is the raw one, rhs - activity (so never positive on a >= row). A slack whose term
// has the sign that only weakens the cut is dropped (an equation cut keeps no such freedom: all
// its slacks of inequalities are replaced); every other slack is replaced by its row, read from
// the row-wise matrix with the workspace's residual right-hand side (fixed columns left out) for
// a model row, and from the pool for a cut (fixed columns moved to the right-hand side). The
// surviving columns are sorted by index, entries not above zero_tol removed, and the cut goes
// through cutgen_strengthen_cut at point x. The right-hand side moves, to the side where the cut
// weakens, by a bound on the rounding of the substituted rows' sums and on the removed entries'
// terms over the columns' finite bounds: rows of right-hand sides far larger than the cut leave
// it no longer exact. An equation cut whose rounding exceeds zero_tol gives no cut.
//  - cols and coefs need room for n entries; `positions` (n ints) and `dense` (n doubles) are
//    scratch; ws->col_scratch is zero on entry and left so.
// Returns 1 with the cut rewritten, 0 when a slack names neither a model row nor a pool cut or an
// equation cut is not exact enough (then *nnz is 0: no cut).
int divbandb_cut_eliminate_slacks(MipBnbContext *ctx, SeparationWorkspace *ws, double *rhs,
                                  int *nnz, int *cols, double *coefs, int *positions, double *dense,
                                  int sense, const double *x);

#endif
