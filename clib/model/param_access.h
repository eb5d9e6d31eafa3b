// Reading and writing one parameter of a model by id, for the library's own callers: the work of
// ZKsetModelParameter, ZKgetModelParameter and their typed forms without the exported boundary
// and the handle check, on a model the caller knows to be valid. Codes as the exports answer.
// Solves inside the library take their settings from a solve request (dispatch/solve_request.h)
// and do not write parameters.
#ifndef MODEL_PARAM_ACCESS_H
#define MODEL_PARAM_ACCESS_H

struct SolverEnv;
struct SolverModel;

int model_set_param(SolverModel *model, int id, const void *value);
int model_get_param(SolverModel *model, int id, void *value);
int model_set_int_param(SolverModel *model, int id, int value);
int model_set_double_param(SolverModel *model, int id, double value);
int model_get_int_param(SolverModel *model, int id, int *value);
int model_get_double_param(SolverModel *model, int id, double *value);

// The value stored for the block row `id` of `model` (0 when no row or block holds it), for a
// layer below the block's solver that reads a setting once per run: such a layer reads by id
// and never names the block's fields. No read rule applies.
double model_param_stored(const SolverModel *model, int id);

// The same for an environment's parameters: the work of ZKsetEnvParameter, ZKgetEnvParameter and
// their typed forms without the exported boundary. These check the handle first and then read
// the id's kind from the environment's index; the typed exports (api/param_queries.cpp) refuse
// an id of the other kind before they look at the handle.
int env_set_param(SolverEnv *env, int id, void *value);
int env_get_param(SolverEnv *env, int id, void *value);
int env_set_int_param(SolverEnv *env, int id, int value);
int env_set_double_param(SolverEnv *env, int id, double value);
int env_get_int_param(SolverEnv *env, int id, int *value);
int env_get_double_param(SolverEnv *env, int id, double *value);

#endif
