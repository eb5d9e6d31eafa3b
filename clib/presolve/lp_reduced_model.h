// The model the LP presolve leaves behind, loaded as a model of its own, and the renumbering
// that lets the postsolve carry its solution back.
#ifndef PRESOLVE_LP_REDUCED_MODEL_H
#define PRESOLVE_LP_REDUCED_MODEL_H

struct SolverModel;
struct PresolveStack;
struct LpPresolveContext;

// Outcomes of the builder.
constexpr int kReducedNothingRemoved = 0;
constexpr int kReducedBuilt = 1;
constexpr int kReducedAllRemoved = 2;
constexpr int kReducedNotEvaluable = -2;

// The model's row type letter of a presolve row sense: 'E', 'L', 'N' or 'G'.
char genpre_row_type(int sense);

// The reduced model works like the original: same parameters, same callbacks; its parent link
// is the original, whose handle the user's routines it calls get.
void genpre_inherit_settings(SolverModel *original, SolverModel *reduced);

// Turns the working copy of `ctx` after the passes into *reduced, a model in the original's
// environment with the original's parameters and callbacks, and pushes the column map (kind 6)
// under the row map (kind 11). The kept rows and columns keep their order; the column status
// of a kept column becomes its new number. *outcome: kReducedNothingRemoved (no model, nothing
// pushed), kReducedBuilt, kReducedAllRemoved (no model; every live row is then deleted on the
// stack), or kReducedNotEvaluable (no model: the nonlinear objective, all of whose columns were
// removed, could not be evaluated at their values). Quadratic terms are carried, those of removed
// columns folded into constants, costs, right-hand sides and matrix entries; the nonlinear entries
// of kept rows and columns are carried and evaluated through the original's routine
// (presolve/lp_reduced_eval.h). A model with cones or instruction lists, or with a nonlinear part
// and no evaluation routine, that is not read as linear is left whole (kReducedNothingRemoved).
// Returns 0, 2001, or the code of a failed load; after a failure *reduced may hold the model, which
// the caller deletes.
int genpre_build_reduced_model(SolverModel **reduced, SolverModel *original, PresolveStack *stack,
                               LpPresolveContext *ctx, int *outcome);

#endif
