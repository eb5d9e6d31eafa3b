// The linear tightening of bound propagation: a variable that enters a row linearly is bounded
// by what the rest of the row can be over a box. The box is given as arrays (start values,
// lower and upper bounds, one per variable of the relaxed model's table), so that the sweeps
// over the variable table and the objective cutoff over a box of the search share it.
#ifndef GLOBAL_CONSPROP_LINEAR_H
#define GLOBAL_CONSPROP_LINEAR_H

struct SolverModel;

struct LinearBox {
  double *start, *lower, *upper;
  const char *types;  // integer types are rounded when asked for
};

// The options of one tightening: the tolerance within which crossing bounds meet, and whether
// an integer variable's new bounds are rounded inward to whole numbers.
struct LinearTightening {
  double snap_tol;
  bool round_integers;
};

// The interval of row `row` of instruction list `program` over the box (outputs start at
// -+1e30). Codes as the interpreter's; 3 means the row is empty over the box.
int consprop_row_interval(SolverModel *relax, const LinearBox &box, int program, int row,
                          double *lo, double *hi);

// Tightens variable j, which enters the row of sense `type` ('L': the row is at most 0, 'G': at
// least 0, 'E' both, other: free) with coefficient a: the rest of the row is evaluated with j at
// 0 and `shift` is subtracted from it (the cutoff of the objective). New bounds are rounded
// outward. Returns 0 when the row was evaluated, 3 when the box is infeasible, another code when
// the row could not be evaluated (j left alone).
int consprop_tighten_linear(SolverModel *relax, const LinearBox &box, int program, int row,
                            char type, int j, double a, double shift, const LinearTightening &how);

// The cutoff test of an objective of sense `sense` (1: minimize) whose interval over the box is
// [lo, hi]: sets *infeasible when the objective cannot reach the cutoff, and returns whether it
// can pass it, so that the objective step has something to cut.
bool consprop_cutoff_test(int sense, double lo, double hi, double cutoff, bool *infeasible);

#endif
