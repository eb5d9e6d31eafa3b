// The environment record's services to the models it holds: the model list under the
// environment's lock, and the defaults a new model takes from its environment.
#include <cstdlib>

#include "core/alloc.h"
#include "core/param_defaults.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "platform/os_sync.h"
#include "zunka.h"

// Small helpers over one SolverEnv record. The two allocators hand out heap blocks already set to
// their defaults, and linking and unlinking touch the model list only between env_lock_models and
// env_unlock_models. Unlinking passes the node back to the caller and frees neither the node nor
// its model.
const ErrorTable *env_error_table(const SolverEnv *env) {
  return env ? &env->errors : nullptr;
}

int env_alloc_time_limit(void *, double **limit) {
  if (mem_calloc_doubles(limit, 1, __FILE__, __LINE__) != 0) return ZKERR_OUT_OF_MEMORY;
  **limit = -1.0;
  return 0;
}

int env_alloc_env_params(EnvParamBlock **block) {
  if (mem_calloc_record(block) != 0) return ZKERR_OUT_OF_MEMORY;
  **block = kEnvParamDefaults;
  return 0;
}

int env_copy_infinity(const SolverEnv *source, SolverEnv *target) {
  if (!source || !target) return ZKERR_NULL_POINTER;
  target->infinity = source->infinity;
  return 0;
}

void env_lock_models(SolverEnv *env) {
  if (env->lock_ready) os_lock_enter(env->lock);
}

void env_unlock_models(SolverEnv *env) {
  if (env->lock_ready) os_lock_leave(env->lock);
}

void env_link_model(SolverEnv *env, ModelListNode *node) {
  env_lock_models(env);
  node->next = env->model_list;
  env->model_list = node;
  env_unlock_models(env);
}

ModelListNode *env_unlink_model(SolverEnv *env, const SolverModel *model) {
  env_lock_models(env);
  // link holds the address of the pointer that leads to the current node, first the list head and
  // then a next field, so removing the head needs no special case. Without a match it stops at the
  // closing NULL.
  ModelListNode **link = &env->model_list;
  while (*link && (*link)->model != model) link = &(*link)->next;
  ModelListNode *node = *link;
  if (node) *link = node->next;
  env_unlock_models(env);
  return node;
}
