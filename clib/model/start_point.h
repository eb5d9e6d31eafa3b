// The start point of a model's variables, for the library's own callers: the work of
// ZKloadVarStartPoint without the exported boundary (NULL drops the start point).
#ifndef MODEL_START_POINT_H
#define MODEL_START_POINT_H

struct SolverModel;

int load_start_point(SolverModel *model, double *x);
// The start-point array, made zero-filled (for every column the model has room for) when
// absent. Returns 0 or 2001.
int ensure_start_point(SolverModel *model);

// Puts back a start point that was held aside while columns were added and deleted again: the
// additions may have grown the model's column room, and the next column addition writes the
// start of its columns inside that room, so the block grows with it (the new entries zero). A
// block that cannot grow is freed and the model keeps no start point.
void start_point_put_back(SolverModel *model, double *held);

// The point the nonlinear solvers start from: the model's start point, or for a model loaded as
// instruction lists without one, the start values of its variable table. NULL when there is none.
double *model_start_values(const SolverModel *model);

// The work of ZKgetVarStartPoint without the exported boundary, with the handle check.
int start_point_get(SolverModel *model, double *x);

#endif
