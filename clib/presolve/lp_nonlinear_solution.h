// The nonlinear part of a solution the LP postsolve maps back: the replay recomputes slacks and
// reduced costs from the linear and quadratic data, which for a nonlinear row or objective are
// stand-ins; these routines put the values and derivatives of the original's evaluation routine
// in their place.
#ifndef PRESOLVE_LP_NONLINEAR_SOLUTION_H
#define PRESOLVE_LP_NONLINEAR_SOLUTION_H

struct OriginalVectors;
struct PresolveStack;
struct SolverModel;

// Whether the model has nonlinear rows or a nonlinear objective.
bool genpre_has_nonlinear_part(const SolverModel *model);

// At the point v.x: the slack of each nonlinear row from the routine's value, and the reduced
// cost of each column with a nonlinear entry, the gradient of the objective minus the rows'
// gradients weighted by v.y (the stored coefficients of nonlinear entries no longer count).
// Returns 0, 2001 when memory ran out, or 2019 when an evaluation failed; after a failure the
// slacks and reduced costs are not to be trusted. The objective's derivatives that the reduced
// model's evaluations through `stack` were answered at v.x are taken as they were answered.
int genpre_nonlinear_solution(SolverModel *model, const PresolveStack *stack,
                              const OriginalVectors &v);

// The objective at x: the constant and the routine's value (as the reduced model's evaluations
// through `stack` were answered it when x is their point). 2019 when the evaluation failed.
int genpre_nonlinear_objective(SolverModel *model, const PresolveStack *stack, const double *x,
                               double *value);

#endif
