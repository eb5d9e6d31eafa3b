// The big-M tightening pump: a root heuristic for linear models whose integer part is switching
// binaries and columns linked to them by variable-upper-bound rows z <= M y with a large M. The
// big M of each linked column is replaced by a working bound taken from the relaxation's values,
// the relaxation is solved again, its point is offered when it is integral and rounded when it
// is not, the working bounds move up or down, and this repeats. The working model's rows are
// rewritten for a while; every coefficient and right-hand side comes back from the
// branch-and-bound row copy, and the basis is reloaded, on every exit after the first rewrite.
//
// A variable-upper-bound row is a row of class 12 with sense <= or >=: normalised by its sign d
// (-1 for a >= row, +1 otherwise) it reads (fixed columns) + a_y y + a_z z <= b with one open
// binary y and one other open column z.
#ifndef MIP_BIGM_PUMP_H
#define MIP_BIGM_PUMP_H

struct HeuristicCall;
struct MipBnbContext;
struct MipView;

// The root heuristic. time_limit: the seconds it may spend (-1 none), the deadline of each
// relaxation solve and of a time check every tenth pass; its running out ends the heuristic
// without an error. *ran_out is 1 when the model qualified and the heuristic ran, else 0 (a
// model with nonlinear terms, without links, with an integer column that is neither a one-sided
// binary nor linked, or with nothing to tighten). Its points go to the incumbent update with the
// pump's location (kFoundByPump). Returns 0, an error of the relaxation solve (2001, 2016,
// 2023), 2023 when the progress callback asks to stop, or an error of the incumbent update.
int bnbheu_bigm_heuristic(MipBnbContext *ctx, double time_limit, int *ran_out);

// The rows of a working bound: mark per row (1 the binary's coefficient changed, 2 also the
// right-hand side), mark per column (its coefficient changed in some row), and per row the
// right-hand side it had before its first change.
struct BigMRowMarks {
  int *row_mark = nullptr;
  int *col_mark = nullptr;
  double *saved_rhs = nullptr;
};

// One move of the working bounds M of the `count` candidates `cols` from the relaxation point x
// and the previous one px: a candidate whose value stayed put below its bound shrinks, one that
// grew toward it grows; the largest shrinks (those within a third of the largest step) are taken
// together; with nothing moved, the integral candidates of the smallest bounds lose one unit and
// *stall counts the fallback. Each changed bound rewrites the variable-upper-bound rows of its
// column in the working model. Returns 1 when a bound changed, else 0.
int bnbheu_bigm_adjust(MipBnbContext *ctx, int count, const int *cols, double *M, const double *x,
                       const double *px, BigMRowMarks marks, double factor, double tol, int *stall);

// Whether row r is a variable-upper-bound row: its binary y, other column z, their normalised
// coefficients and the normalised residual right-hand side. Columns are -1 when missing.
int bnbheu_vub_row_columns(int row, const MipBnbContext *ctx, int *binary_col, int *other_col,
                           double *binary_coef, double *other_coef, double *residual);

// The big-M heuristic as a member of the heuristic family (heuristic_family.h).
int bnbheu_bigm_run(const MipView &view, HeuristicCall &call);

#endif
