// The solve of a model without nonlinear rows and quadratic terms on the global optimizer's
// limits: a linear program by the continuous dispatch, a model with integer columns, sets or
// semicontinuous variables by the integer solve. Both the optimizer's entry and the branch and
// bound's set-up take this road; the answer also becomes the model's global solution record.
#ifndef GLOBAL_GOP_LINEAR_ROUTE_H
#define GLOBAL_GOP_LINEAR_ROUTE_H

struct MipModelEdits;
struct SolverModel;

// The continuous solve of `model` by the library's choice of method within `time_limit`
// seconds (negative: none), on a solve request, so that the model's own limit is never
// written. The former continuous record is freed first. *status (may be NULL) receives the
// solve's status. Returns the solve's code.
int gop_solve_continuous(SolverModel *model, double time_limit, int *status);

// The linear model solved within `time_limit` seconds: continuously, or with `integer` by
// `edits`' integer solve on the global branch limit (the integer limits and the LP log are the
// model's own again afterwards). The model's global record is then made from the answer's
// record, or freed when there is none. Returns the solver's code, or 2001 when the global record
// cannot be made.
int gop_solve_linear_model(SolverModel *model, bool integer, double time_limit, int *status,
                           const MipModelEdits &edits);

// The model's global record made from its continuous (integer) record; freed when the model has
// none. Returns 0 or 2001.
int gop_global_record_from_lp(SolverModel *model);
int gop_global_record_from_mip(SolverModel *model);

#endif  // GLOBAL_GOP_LINEAR_ROUTE_H
