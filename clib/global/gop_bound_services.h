// Bound services of the global branch and bound: the objective cutoff that an incumbent and the
// floor put on the objective variable or, as rows, on an objective that is none, and the test and
// clamp of variable ranges too wide for a relaxation to be useful.
#ifndef GLOBAL_GOP_BOUND_SERVICES_H
#define GLOBAL_GOP_BOUND_SERVICES_H

struct GopBoxList;
struct MipModelEdits;
struct SolverModel;

// Narrows the range of the objective variable `obj_var` (nothing when negative) to the values
// that can still improve on `objval` and lie above the floor (the larger of `floor` and the
// box's), in slot 0 of `box` and, by the cutoff side only, in each given model's variable table
// and column bounds. `margin` widens the floor side relatively. Returns 0.
int gopbbman_objective_cutoff(GopBoxList *box, SolverModel *om, SolverModel *am, SolverModel *cm,
                              int obj_var, double sense, double objval, double floor,
                              double margin);
// Cutoff rows of an objective that is no variable (obj_var -1; anything else adds nothing): with
// t = ZK_DPARAM_NLP_FEASTOL, the row objective <= ceil + t when ceil < 1e30 and the row
// objective >= floor - t when floor > -1e30, both in the internal sense (`sense` 1 minimizes,
// -1 maximizes: the model's objective is then bounded from below by -(ceil + t) and from above
// by -(floor - t)). Each row goes into the constraint list as the objective's code less the
// bound, and into the model's rows (through edits.add_rows) as the objective's linear costs
// against the bound less the objective constant. Returns 0 or the first error.
int gopbbman_add_cutoff_rows(SolverModel *model, const MipModelEdits &edits, double sense,
                             double ceil, double floor, int obj_var);
// The bound (largest magnitude among the flagged variables' bounds, and the point's with
// `use_point`, capped at 1e6 with the point and 1e8 without) into *bound; 1 when some flagged
// range reaches beyond it, unless the point lies in the column bounds and itself goes beyond.
int gopbbman_wide_bounds_test(SolverModel *model, int n, int use_point, const int *nlflags,
                              const double *point, double *bound);
// Cuts the flagged variables' ranges to [-bound, bound] where that leaves them non-empty, in
// the variable table and the column bounds alike. Returns 0.
int gopbbman_clamp_wide_bounds(SolverModel *model, int n, const int *nlflags, double bound);

#endif
