// Opaque handles kept for the Java binding: three tables of 100 per environment and twelve per
// model. The library stores and returns them and never uses them itself.
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Checks shared by the environment table calls, in their order. Sets *done when the call is
// over without touching a table (a NULL handle pointer).
int check_env_handle_call(const SolverEnv *env, int index, void **handle, bool *done) {
  *done = false;
  if (!env_is_valid(env)) return ZKERR_NULL_POINTER;
  if (!handle) {
    *done = true;
    return 0;
  }
  if (index < 0 || index >= kJavaHandlesPerKind) return ZKERR_INDEX_OUT_OF_RANGE;
  return 0;
}

bool is_handle_kind(int kind) {
  return kind >= 0 && kind < kJavaHandleKinds;
}

// The model that keeps the handles of `model`: its parent when it has one.
SolverModel *root_model(SolverModel *model) {
  return model->parent_model ? model->parent_model : model;
}

}  // namespace

extern "C" ZK_API int ZKsetJavaHandle(SolverEnv *env, int kind, int index, void **handle) {
  return zk_boundary([&]() -> int {
    bool done = false;
    int rc = check_env_handle_call(env, index, handle, &done);
    if (rc != 0 || done) return rc;
    if (is_handle_kind(kind)) env->java_handles[kind][index] = *handle;
    return 0;
  });
}

extern "C" ZK_API int ZKgetJavaHandle(SolverEnv *env, int kind, int index, void **handle) {
  return zk_boundary([&]() -> int {
    bool done = false;
    int rc = check_env_handle_call(env, index, handle, &done);
    if (rc != 0 || done) return rc;
    if (is_handle_kind(kind)) *handle = env->java_handles[kind][index];
    return 0;
  });
}

extern "C" ZK_API int ZKsetModelJavaHandles(SolverModel *model, void **h1, void **h2, void **h3,
                                            void **h4, void **h5, void **h6, void **h7, void **h8,
                                            void **h9, void **h10, void **h11, void **h12) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    SolverModel *root = root_model(model);
    if (!root->java_handles) {
      ZK_CALL(model_alloc_javahandles(root));
    }
    void **given[kNumJavaHandles] = {h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11, h12};
    for (int i = 0; i < kNumJavaHandles; ++i)
      if (given[i]) root->java_handles->slots[i] = *given[i];
    return 0;
  });
}

extern "C" ZK_API int ZKgetModelJavaHandles(SolverModel *model, void **h1, void **h2, void **h3,
                                            void **h4, void **h5, void **h6, void **h7, void **h8,
                                            void **h9, void **h10, void **h11, void **h12) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    SolverModel *root = root_model(model);
    if (!root->java_handles) return ZKERR_INFO_NOT_AVAILABLE;
    void **wanted[kNumJavaHandles] = {h1, h2, h3, h4, h5, h6, h7, h8, h9, h10, h11, h12};
    for (int i = 0; i < kNumJavaHandles; ++i)
      if (wanted[i]) *wanted[i] = root->java_handles->slots[i];
    return 0;
  });
}
