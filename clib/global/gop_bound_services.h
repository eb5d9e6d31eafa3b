// Bound services of the global branch and bound: the objective cutoff that an incumbent and the
// floor put on the objective variable, and the test and clamp of variable ranges too wide for a
// relaxation to be useful.
#ifndef GLOBAL_GOP_BOUND_SERVICES_H
#define GLOBAL_GOP_BOUND_SERVICES_H

struct GopBoxList;
struct SolverModel;

// Narrows the range of the objective variable `obj_var` (nothing when negative) to the values
// that can still improve on `objval` and lie above the floor (the larger of `floor` and the
// box's), in slot 0 of `box` and, by the cutoff side only, in each given model's variable table
// and column bounds. `margin` widens the floor side relatively. Returns 0.
int gopbbman_objective_cutoff(GopBoxList *box, SolverModel *om, SolverModel *am, SolverModel *cm,
                              int obj_var, double sense, double objval, double floor,
                              double margin);
// The bound (largest magnitude among the flagged variables' bounds, and the point's with
// `use_point`, capped at 1e6 with the point and 1e8 without) into *bound; 1 when some flagged
// range reaches beyond it, unless the point lies in the column bounds and itself goes beyond.
int gopbbman_wide_bounds_test(SolverModel *model, int n, int use_point, const int *nlflags,
                              const double *point, double *bound);
// Cuts the flagged variables' ranges to [-bound, bound] where that leaves them non-empty, in
// the variable table and the column bounds alike. Returns 0.
int gopbbman_clamp_wide_bounds(SolverModel *model, int n, const int *nlflags, double bound);

#endif
