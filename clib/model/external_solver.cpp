// Installation of an external LP solver in an environment.
//
// Replacing a table must not strand the tasks the models hold of the old one: only the table
// that made a task can delete it, so the old table deletes every model's task before it is
// released.
#include "model/external_solver.h"

#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "platform/os_sync.h"

namespace {

void delete_tasks_of_models(SolverEnv *env) {
  if (env->lock_ready) os_lock_enter(env->lock);
  for (ModelListNode *node = env->model_list; node; node = node->next)
    change_delete_task(node->model);
  if (env->lock_ready) os_lock_leave(env->lock);
}

void release_table(SolverEnv *env) {
  ExternalSolverTable *table = env->ext_solver;
  if (!table) return;
  delete_tasks_of_models(env);
  if (table->release) table->release(&table->user_data);
  mem_free_and_null(&env->ext_solver);
}

}  // namespace

extern "C" ZK_API int ZKinstalExternalSolver(SolverEnv *env, void *user_data,
                                             const ExternalSolverTable *slots) {
  return zk_boundary([&]() -> int {
    if (!env_is_valid(env) || !slots) return ZKERR_NULL_POINTER;
    ExternalSolverTable *table = nullptr;
    if (mem_calloc_record(&table) != 0) return ZKERR_OUT_OF_MEMORY;
    *table = *slots;
    table->user_data = user_data;
    release_table(env);
    env->ext_solver = table;
    if (env->exit_cb && table->set_exit)
      table->set_exit(env, table->user_data, env->exit_cb, env->exit_cb_data);
    return 0;
  });
}
