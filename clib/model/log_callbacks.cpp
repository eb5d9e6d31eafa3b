// Log routines of models and environments.
#include "model/log_callbacks.h"

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/routine_handle.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

// Sits in the model's log_cb slot while a user routine is set, and hands that routine's return
// value back to whoever called log_cb.
int model_log_adaptor(SolverModel *model, const char *text, void *user_data) {
  if (!model->user_log_cb) {
    model->query_state = 0;
    return model->callback_query_mode;
  }
  // While the user's routine runs, queries it makes on the model see the callback state; it gets
  // the handle routine_handle.h gives it.
  model->query_state = model->callback_query_mode;
  int result = 0;
  {
    // The inner block ends this scope before query_state is cleared; result is declared outside so
    // that it outlives it.
    const RoutineHandleScope handle(model);
    result = model->user_log_cb(handle.handle(), text, user_data);
  }
  model->query_state = 0;
  return result;
}

// Takes an untyped handle that must point to a SolverModel. A null handle or an empty log_cb drops
// the line, and the routine's result is ignored.
void model_forward_log_line(void *handle, const char *text) {
  auto *model = static_cast<SolverModel *>(handle);
  if (model && model->log_cb) model->log_cb(model, text, model->log_cb_data);
}

extern "C" ZK_API int ZKsetModelLogfunc(SolverModel *model, LogCallback routine, void *user_data) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    model->user_log_cb = routine;
    // A null routine empties both slots, so forwarding stops here without reaching the adaptor.
    model->log_cb = routine ? model_log_adaptor : nullptr;
    model->log_cb_data = user_data;
    return 0;
  });
}

extern "C" ZK_API int ZKsetEnvLogfunc(SolverEnv *env, LogCallback routine, void *user_data) {
  return zk_boundary([&]() -> int {
    if (!env_is_valid(env)) return ZKERR_NULL_POINTER;
    // Stored directly, with no adaptor between; null removes the routine.
    env->log_cb = routine;
    env->log_cb_data = user_data;
    return 0;
  });
}
