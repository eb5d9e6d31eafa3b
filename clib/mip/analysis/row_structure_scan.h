// The row-structure scan that the branch-and-bound driver runs once per solve, while it sets up
// the node relaxation of a model with integer columns: it finds the continuous columns that can
// be taken as integral, and it lists the rows by groups of their structural class for the cut
// generators, the separation dispatcher (which gates its GUB covers on the set-packing counts)
// and the heuristics.
//
// Two kinds of integral continuous columns are told apart, since only the first holds at every
// feasible point:
//  - kMarkImpliedIntegral: the column is determined by an equation whose other unknowns are
//    integral, with integral ratios of coefficients and right-hand side; it is integral in every
//    solution that is integral on the integer columns.
//  - kMarkIntegralAtOptimum: a column alone in an inequality with integral bounds, or a column of
//    unit coefficients in integral rows (the column detection): with the integer columns fixed,
//    such a column can always be moved to an integral value without loss, so some optimal point
//    is integral in it, but other feasible points are not. A cut or bound derived as if it were
//    integral cuts off feasible points; only a search for one optimum may use it, never one that
//    wants further solutions.
#ifndef MIP_ROW_STRUCTURE_SCAN_H
#define MIP_ROW_STRUCTURE_SCAN_H

#include <vector>

struct BbLpData;
struct MipBnbContext;
struct SolverModel;

// Values of the scan's per-column and per-slack marks.
constexpr int kMarkFixed = -1;           // a fixed column; the slack of an equation
constexpr int kMarkOpen = 0;             // continuous and undecided
constexpr int kMarkImpliedIntegral = 1;  // an integer column, or integral at every feasible point
constexpr int kMarkIntegralAtOptimum = 2;

// The rows of the model in groups of their class, in this order, each group in row order:
// full-integer rows (the row holds every integer column), classes 3 and 15 equations, classes 3
// and 15 inequalities, classes 4 and 22, classes 6 and 26, class 1, classes 2 and 23. Rows of
// other classes are not listed. `rows` holds 2m ints: the list in its first entries (as many as
// the counts add up to) and the tail (tail()) that routines of the driver fill.
struct BnbClassRowList {
  std::vector<int> rows;
  int full_integer_rows = 0;
  int class_3_15_eq_rows = 0;
  int class_3_15_ineq_rows = 0;
  int class_4_22_rows = 0;
  int class_6_26_rows = 0;
  int class_1_rows = 0;
  int class_2_23_rows = 0;

  int listed() const {
    return full_integer_rows + class_3_15_eq_rows + class_3_15_ineq_rows + class_4_22_rows +
           class_6_26_rows + class_1_rows + class_2_23_rows;
  }
  int *tail() { return rows.data() + rows.size() / 2; }
};

// Scans the rows of ctx->lpdata (row-wise copy and row classes needed) over the working model's
// bounds and ctx->node.row_rhs (the model's right-hand sides when empty), and fills `list`
// (allocated at 2m ints, zeroed, when empty). Rows of classes 9, 16 and 33 whose open entry the
// scan proves integral become class 25. Working arrays given by the caller:
//  - marks, n + m ints: per column kMarkImpliedIntegral (integer column or proven), kMarkOpen,
//    kMarkFixed or kMarkIntegralAtOptimum; per row slack (entries n ..) kMarkImpliedIntegral
//    proven integral, kMarkOpen, kMarkFixed for an equation;
//  - row_counts, m ints: per row the unknowns not yet proven integral;
//  - residual: m doubles, the right-hand sides less the fixed columns' terms;
//  - tol: coefficients not above it in magnitude are ignored (the caller passes zero_tol).
// A column alone in an inequality is taken only when the model is linear. The column detection
// runs after the rows, on scratch of its own. Returns the number of continuous columns it
// marked, both kinds, the column detection's included; 0 with nothing changed for a model
// without integer columns or row-wise copy, or when the list or the scratch cannot be allocated.
int divbandb_scan_row_structure(MipBnbContext *ctx, BnbClassRowList *list, int *marks,
                                int *row_counts, double *residual, double tol);

// The column detection: further continuous columns (mark kMarkOpen) whose every entry is +-1 in
// rows that are integral (integral residual right-hand side and integral coefficients on the
// decided columns), at most one such column of several entries per row, with integral finite
// bounds; they get kMarkIntegralAtOptimum. Column entries come from the model's column arrays,
// or from the record's column copy when `model` is null. `n` is not read. `scratch` holds
// 2m + n ints. Returns the number of columns marked; 0 at once for a model with nonlinear rows.
int bblpdata_implied_integer_columns(const BbLpData *lpdata, SolverModel *model, int n, int *marks,
                                     int *row_counts, int *scratch, const double *residual,
                                     const double *lower, const double *upper, double tol);

#endif
