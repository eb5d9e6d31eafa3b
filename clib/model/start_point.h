// The start point of a model's variables, for the library's own callers: the work of
// ZKloadVarStartPoint without the exported boundary (NULL drops the start point).
#ifndef MODEL_START_POINT_H
#define MODEL_START_POINT_H

struct SolverModel;

int load_start_point(SolverModel *model, double *x);

#endif
