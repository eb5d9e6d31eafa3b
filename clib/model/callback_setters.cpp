// The setters of a model's progress, new-integer-solution and new-global-solution callbacks.
// Each stores the routine and its user data as given; the solvers that call them check for an
// empty slot.
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "zunka.h"

extern "C" ZK_API int ZKsetCallback(SolverModel *model, ProgressCallback routine, void *user_data) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    model->progress_cb = routine;
    model->progress_cb_data = user_data;
    return 0;
  });
}

extern "C" ZK_API int ZKsetMIPCallback(SolverModel *model, MipCallback routine, void *user_data) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    model->mip_cb = reinterpret_cast<ModelRoutine>(routine);
    model->mip_cb_data = user_data;
    return 0;
  });
}

extern "C" ZK_API int ZKsetGOPCallback(SolverModel *model, GopSolutionCallback routine,
                                       void *user_data) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    model->gop_cb = routine;
    model->gop_cb_data = user_data;
    return 0;
  });
}
