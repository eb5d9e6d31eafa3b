// Environments: creation, deletion and the exit routine, and the model list that the model
// lifecycle edits under the environment's lock.
//
// Creation builds everything that can fail first (lock, error texts, parameter defaults); a
// failure there releases what was built, exactly as deletion would, and reports 2001. The
// barrier library is set up last and may be missing: without it the environment works with the
// fallback interior-point defaults and no external LP solver.
#include <cstdlib>
#include <cstring>

#include "api/model_edits.h"
#include "api/param_index.h"
#include "barlink/barrier_env.h"
#include "barlink/barrier_params.h"
#include "barlink/simplex_task.h"
#include "core/error_path.h"
#include "core/error_table.h"
#include "core/param_defaults.h"
#include "dispatch/nlp_start_point.h"
#include "global/global_params.h"
#include "iis/iis_params.h"
#include "mip/context/mip_params.h"
#include "model/external_solver.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/interval_ops.h"
#include "nlp/nlp_params.h"
#include "platform/os_sync.h"
#include "simplex/simplex_params.h"
#include "zunka.h"

namespace {

int make_lock(SolverEnv *env) {
  if (mem_calloc_record(&env->lock) != 0) return ZKERR_OUT_OF_MEMORY;
  if (os_lock_init(env->lock) == 0) env->lock_ready = 1;
  return 0;
}

int make_param_blocks(SolverEnv *env) {
  env->params = &kParamIndex;
  if (env_alloc_time_limit(nullptr, &env->time_limit) != 0 ||
      lp_create_param_block(&env->lp_params) != 0 ||
      simplex_create_param_block(&env->simplex_params) != 0 ||
      barrier_create_param_block(&env->barrier_params) != 0 ||
      bnbsolve_param_defaults(&env->mip_params) != 0 ||
      nlpparam_init_defaults(nullptr, &env->nlp_params) != 0 ||
      gopbbman_new_param_block(&env->gop_params) != 0 ||
      iisius_create_param_block(&env->iis_params) != 0 ||
      env_alloc_env_params(&env->env_params) != 0)
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

// The parts of creation that may fail, in order; stops at the first failure.
int build_env(SolverEnv *env) {
  env->infinity = kSolverInfinity;
  if (make_lock(env) != 0) return ZKERR_OUT_OF_MEMORY;
  if (error_table_create(&env->errors) != 0) return ZKERR_OUT_OF_MEMORY;
  return make_param_blocks(env);
}

void free_external_solver(SolverEnv *env) {
  ExternalSolverTable *table = env->ext_solver;
  if (!table) return;
  if (table->release) table->release(&table->user_data);
  mem_free_and_null(&env->ext_solver);
}

void free_lock(SolverEnv *env) {
  if (env->lock_ready) os_lock_delete(env->lock);
  env->lock_ready = 0;
  mem_free_and_null(&env->lock);
}

void free_param_blocks(SolverEnv *env) {
  mem_free_and_null(&env->lp_params);
  mem_free_and_null(&env->simplex_params);
  mem_free_and_null(&env->barrier_params);
  mem_free_and_null(&env->mip_params);
  mem_free_and_null(&env->nlp_params);
  mem_free_and_null(&env->gop_params);
  mem_free_and_null(&env->iis_params);
  mem_free_and_null(&env->time_limit);
  mem_free_and_null(&env->env_params);
}

// Deletes the models (their solver work first), then everything the environment owns. Returns
// the first error of a model deletion, leaving the environment in place; else 0 with the
// record freed.
int release_env(SolverEnv *env) {
  // Releasing a model's work may delete its child model and unlink it; the walk reads each
  // node's successor only after its model was handled, so it never steps on a freed node.
  for (ModelListNode *node = env->model_list; node; node = node->next)
    model_free_solver_memory(node->model);
  while (env->model_list) {
    SolverModel *model = env->model_list->model;
    ZK_CALL(model_delete(&model));
  }
  barlink_delete_env(env);
  free_external_solver(env);
  free_lock(env);
  error_table_release(&env->errors);
  free_param_blocks(env);
  env->magic = 0;
  std::free(env);
  return 0;
}

// A new environment, or NULL with the code in *error (NULL as well for a NULL `error`).
SolverEnv *create_env(int *error) {
  if (!error) return nullptr;
  SolverEnv *env = nullptr;
  if (mem_calloc_record(&env) != 0) {
    *error = ZKERR_OUT_OF_MEMORY;
    return nullptr;
  }
  env->magic = kEnvMagic;
  // The nonlinear start-point procedure adds and deletes its elastic columns through the
  // column changes of this layer.
  static const NlpColumnEdits kNlpColumnEdits = {api_add_variables, api_delete_variables};
  ctrylle_install_column_edits(&kNlpColumnEdits);
  // The interval evaluation of the global search's relaxations narrows a defined variable by a
  // nested global run, which stands above the interpreter.
  executenlp_set_bounds_subsolve(api_var_bounds_subsolve);
  int rc = build_env(env);
  if (rc != 0) {
    release_env(env);
    *error = rc;
    return nullptr;
  }
  *error = 0;
  barlink_make_env(env);
  env_get_barrier_defaults(env, env->barrier_params);
  if (env->barrier_env) barlink_install_simplex_task(env);
  return env;
}

}  // namespace

extern "C" ZK_API SolverEnv *ZKcreateEnvProdCode(int *error, const char *, const char *, float *) {
  return zk_boundary(error, [&]() -> SolverEnv * { return create_env(error); });
}

extern "C" ZK_API SolverEnv *ZKcreateEnv(int *error, const char *) {
  return zk_boundary(error, [&]() -> SolverEnv * { return create_env(error); });
}

extern "C" ZK_API int ZKdeleteEnv(SolverEnv **env) {
  return zk_boundary([&]() -> int {
    if (!env || !env_is_valid(*env)) return ZKERR_NULL_POINTER;
    ZK_CALL(release_env(*env));
    *env = nullptr;
    return 0;
  });
}

extern "C" ZK_API int ZKsetEnvExitFunc(SolverEnv *env, ExitCallback routine, void *data) {
  return zk_boundary([&]() -> int {
    if (!env_is_valid(env)) return ZKERR_NULL_POINTER;
    env->exit_cb = routine;
    env->exit_cb_data = routine ? data : nullptr;
    ExternalSolverTable *table = env->ext_solver;
    if (table && table->set_exit) table->set_exit(env, table->user_data, routine, data);
    return 0;
  });
}
