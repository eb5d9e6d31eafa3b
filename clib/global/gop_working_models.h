// The first services of the global branch and bound's working models: the scan of the operator
// kinds its relaxation will meet, and the objective variable of the operation model with the
// equality row that defines it.
#ifndef GLOBAL_GOP_WORKING_MODELS_H
#define GLOBAL_GOP_WORKING_MODELS_H

#include <cstdint>
#include <cstdio>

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
// equality row among the rows of obj_var's matrix column when that row has at least four words
// and ends with EP_PUSH_VAR obj_var, EP_MINUS, else -1.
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

#endif
