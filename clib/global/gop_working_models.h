// The working models of the global branch and bound and what is sized to them: the scan of the
// operator kinds its relaxation will meet, the operation model (local solves run on it) with its
// objective variable and the equality row that defines it, the atomic model (its level-1
// relaxation, from which the per-box relaxations are made), the working arrays and the box lists.
#ifndef GLOBAL_GOP_WORKING_MODELS_H
#define GLOBAL_GOP_WORKING_MODELS_H

#include <cstdint>
#include <cstdio>

#include "global/gop_progress.h"

struct GopSearchState;
struct SolverModel;

// Which kinds occur in a list of relaxed operators.
struct GopOperatorKinds {
  int nonlinear;
  int linearizable;
  int nonsmooth;
  int pel_peb_pps;  // EP_PEL, EP_PEB or EP_PPS
};

GopOperatorKinds gopbbman_operator_kinds(const int32_t *ops, int count);

// The operator-kind scan: a mode-3 relaxation copy of `model` is built, its relaxed operators
// read and the copy deleted. ZK_IPARAM_NLP_AUTODERIV of `model` becomes 0 when EP_PEL, EP_PEB
// or EP_PPS occur and it is 2, else 2 when linearizable operators occur. *logic_model := 1 when
// linearizable operators occur and no nonlinear one. Returns 0 or the code of the copy or of a
// parameter call.
int gopbbman_scan_operator_kinds(SolverModel *model, FILE *debug, GopOperatorKinds *kinds,
                                 int *logic_model);

// *obj_var := j when the objective row is exactly EP_PUSH_VAR j, else -1. *obj_con := the first
// equality row that reads obj_var when that row has at least four words and ends with
// EP_PUSH_VAR obj_var, EP_MINUS, else -1. The rows' code is read: an auxiliary variable of a
// relaxation has no matrix column.
void gopbbman_objective_variable(const SolverModel *model, int *obj_var, int *obj_con);

// The equality row of smallest (signed) right-hand side r among those with |r| below `widtol`
// and above the instruction lists' zero threshold, -1 when none; *rhs receives its r.
int gopbbman_small_rhs_row(const SolverModel *model, double widtol, double *rhs);

// Bounds beyond +-`bndlim` are drawn in to it, in the columns and the variable table: a lower
// bound below -bndlim when the upper bound is at least -bndlim, an upper bound above bndlim when
// the lower bound is at most bndlim. Variable `skip` (-1 for none) keeps its bounds.
void gopbbman_clamp_to_bound_limit(SolverModel *model, double bndlim, int skip);

// The sub-solve settings of the operation model: its feasibility tolerance FLTTOL with
// `relbrndmd` bit 8; its optimality and nonlinear feasibility tolerances FLTTOL with bit 2, and
// then also no LP, nonlinear or MIP presolve and integrality tolerances of FLTTOL; always the
// reformulation mode `algreformmd`, the linearization 1 and silent LP, nonlinear and MIP logs.
// Returns 0 or the code of a parameter call.
int gopbbman_operation_model_settings(SolverModel *omodel, int algreformmd, int relbrndmd,
                                      double flttol);

// The working models' phase of the search, after its GOP presolve: builds the operation model
// `Omodel` of `Imodel` and its atomic model `Amodel` into the state (which owns them from the
// moment they exist, so that a failure leaves nothing the state's release misses), with the
// objective variable, the relaxation types, the working arrays, and then starts the search state:
// a progress report, the box lists and the operation model's sub-solve limits.
//   Optimization copies the model with its objective as one auxiliary variable; equation solving
// copies it unrelaxed when an equality has a small nonzero right-hand side or the model is a
// logic model, else makes it the level-1 relaxation of the minimal violation of its nonlinear
// equalities (the state's `Rmodel` is deleted first). The operation model keeps Imodel's types;
// its start point lies in its bounds; its limits are what is left of Imodel's; it gets the
// search's sub-solve settings. The atomic model may use no operator the search cannot relax;
// the integrality its rows imply raises the relaxation types.
//   Method 9 of the nonlinear solver runs as method 7 in both models, their nonlinear-solve marks
// cleared; state->nlp_switch keeps what was there for gopbbman_restore_nlp_solver.
// Returns 0; 2017 when the time limit is spent (time_expired set); 2038 for an unsupported
// operator; 2001; the progress report's code (its expired flag set); or the code of a model
// build or a parameter call.
int gopbbman_build_working_models(GopSearchState *state);

// The open-box list's capacity for n variables: max(1, 100000 / n), integer division.
int gopbbman_box_list_capacity(int n);

// Where the search stands for the progress update: no open-box list, the search's bounds, gap,
// status, iteration totals and limits; the counts of the later phases at zero.
GopProgress gopbbman_search_progress(const GopSearchState *state);

// Gives Imodel (and Omodel, while it exists) back the nonlinear solver and mark that the build
// switched; nothing when it switched none. Safe to call more than once.
void gopbbman_restore_nlp_solver(GopSearchState *state);

#endif
