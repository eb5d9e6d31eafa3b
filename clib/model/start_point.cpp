// Start points of a model's variables for the nonlinear solvers: given as an array or handed
// back. The start-point file, which may carry a basis, is read above the solvers
// (dispatch/start_point_file.cpp), since its basis goes into the simplex's work.
#include "model/start_point.h"

#include <algorithm>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Copies the point into the variable-value table of a model loaded as instruction lists, where
// the nonlinear solvers start from.
void copy_to_instruction_lists(SolverModel *model, const double *x) {
  NlpCode *code = model->nlp_code;
  if (!model->instr_loaded || !code || !code->vars.start || model->mip_active) return;
  const int32_t count = std::min(model->num_cols, code->vars.count);
  std::copy(x, x + count, code->vars.start);
}

}  // namespace

double *model_start_values(const SolverModel *model) {
  if (model->start_point) return model->start_point;
  const NlpCode *code = model->nlp_code;
  if (code && code->vars.start && code->vars.count >= model->num_cols) return code->vars.start;
  return nullptr;
}

int ensure_start_point(SolverModel *model) {
  if (model->start_point) return 0;
  const int32_t room = std::max(model->col_capacity, model->num_cols);
  return mem_calloc_doubles(&model->start_point, room, __FILE__, __LINE__);
}

void start_point_put_back(SolverModel *model, double *held) {
  model->start_point = held;
  if (!held) return;
  const int32_t room = std::max(model->col_capacity, model->num_cols);
  if (mem_realloc_doubles(&model->start_point, static_cast<uint64_t>(room), __FILE__, __LINE__) !=
      0) {
    mem_free_and_null(&model->start_point);
    return;
  }
  std::fill(model->start_point + model->num_cols, model->start_point + room, 0.0);
}

int load_start_point(SolverModel *model, double *x) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!x) {
    mem_free_and_null(&model->start_point);
    return 0;
  }
  if (ensure_start_point(model) != 0) return ZKERR_OUT_OF_MEMORY;
  std::copy(x, x + model->num_cols, model->start_point);
  // A presolved working model would need the point mapped forward; the presolve record goes
  // with the child instead, so that the next solve presolves again from the new point.
  if (model->presolve_stack) model_free_child_and_presolve(model);
  copy_to_instruction_lists(model, x);
  return 0;
}

extern "C" ZK_API int ZKloadVarStartPoint(SolverModel *model, double *x) {
  return zk_boundary([&]() -> int { return load_start_point(model, x); });
}

int start_point_get(SolverModel *model, double *x) {
  if (!model_is_valid(model) || !x) return ZKERR_NULL_POINTER;
  if (!model->start_point) return ZKERR_INFO_NOT_AVAILABLE;
  std::copy(model->start_point, model->start_point + model->num_cols, x);
  return 0;
}

extern "C" ZK_API int ZKgetVarStartPoint(SolverModel *model, double *x) {
  return zk_boundary([&]() -> int { return start_point_get(model, x); });
}
