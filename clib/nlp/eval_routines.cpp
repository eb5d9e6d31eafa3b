// The setters of a model's evaluation routines and the adaptor that turns the caller's
// function and gradient routines into the one evaluation routine the solvers call.
//
// A refused gradient setter changes nothing: the row list is made before anything is replaced,
// so running out of memory leaves the routine and the list that were installed before.
#include "nlp/eval_routines.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/model_free.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "core/alloc.h"
#include "model/solution_records.h"
#include "nlp/nlp_eval.h"

namespace {

constexpr int kModeValue = 1;
constexpr int kModeGradient = 2;
constexpr int kModeBoth = 3;

// Growth of the index and value scratch: room for this call and some calls to come, without
// exceeding what a call over every variable needs, but never less than the call at hand.
int32_t scratch_target(int32_t count, int32_t num_cols) {
  const int64_t roomy = std::min<int64_t>(int64_t{num_cols} + 1, 2 * int64_t{count} + 1000);
  return static_cast<int32_t>(std::max<int64_t>(count, roomy));
}

// Makes the index and value scratch hold `count` entries. False when memory runs out (the
// scratch that exists stays).
bool reserve_scratch(SolverModel *model, int32_t count) {
  if (count <= model->eval_scratch_capacity) return true;
  const int32_t target = scratch_target(count, model->num_cols);
  if (mem_realloc_ints(&model->eval_scratch_index, target, __FILE__, __LINE__) != 0 ||
      mem_realloc_doubles(&model->eval_scratch_value, target, __FILE__, __LINE__) != 0)
    return false;
  model->eval_scratch_capacity = target;
  return true;
}

// A writable copy of the point, which finite differences move one variable at a time.
double *point_copy(SolverModel *model, const double *x) {
  const int32_t n = model->num_cols;
  if (n > model->eval_point_capacity) {
    if (mem_realloc_doubles(&model->eval_point, n, __FILE__, __LINE__) != 0) return nullptr;
    model->eval_point_capacity = n;
  }
  if (n > 0) std::memcpy(model->eval_point, x, sizeof(double) * n);
  return model->eval_point;
}

bool serves_row(const SolverModel *model, int r) {
  if (!model->gradcalc_rows) return true;
  const int entry = r + 1;
  return entry >= 0 && entry < model->gradcalc_rows_len && model->gradcalc_rows[entry] != 0;
}

struct GradientCall {
  SolverModel *model;
  int base;
  int row;  // zero-based, -1 the objective
  const double *x;
  int new_point;
  const int *vars;  // in the base
  int count;
  double *gradient;  // indexed by variable in the base
};

// The full/partial routine fills the solver's gradient array itself; it gets zero-based
// variable indices.
int full_partial_gradient(const GradientCall &c, GradcalcRoutine routine) {
  SolverModel *m = c.model;
  int32_t *index = m->eval_scratch_index;
  for (int k = 0; k < c.count; ++k) index[k] = c.vars[k] - c.base;
  return routine(m, m->gradcalc_cb_data, c.row, c.x, m->lower, m->upper, c.new_point, c.count,
                 index, c.gradient);
}

// The plain routine writes one value per listed variable; the values go through the scratch.
int listed_gradient(const GradientCall &c, GradcalcRoutine routine) {
  SolverModel *m = c.model;
  int32_t *index = m->eval_scratch_index;
  double *values = m->eval_scratch_value;
  for (int k = 0; k < c.count; ++k) {
    index[k] = c.vars[k] - c.base;
    values[k] = c.gradient[c.vars[k]];
  }
  const int failed = routine(m, m->gradcalc_cb_data, c.row, c.x, m->lower, m->upper, c.new_point,
                             c.count, index, values);
  for (int k = 0; k < c.count; ++k) c.gradient[c.vars[k]] = values[k];
  return failed;
}

int finite_difference_gradient(const GradientCall &c) {
  double *point = point_copy(c.model, c.x);
  if (!point) return 1;
  int failed = 0;
  nlpeval_fd_gradient(c.model, c.new_point, c.base, point, c.model->lower, c.model->upper,
                      c.gradient + c.base, c.count, c.vars, c.row + c.base + 1, &failed);
  return failed;
}

// The gradient of the row from the first source that serves it. Returns the failures.
int row_gradient(const GradientCall &c) {
  SolverModel *m = c.model;
  const bool served = serves_row(m, c.row);
  const auto full_partial = reinterpret_cast<GradcalcRoutine>(m->gradcalc_fp_cb);
  const auto listed = reinterpret_cast<GradcalcRoutine>(m->gradcalc_cb);
  if (served && (full_partial || listed) && reserve_scratch(m, c.count))
    return full_partial ? full_partial_gradient(c, full_partial) : listed_gradient(c, listed);
  return finite_difference_gradient(c);
}

// Makes the row list of a gradient setter: `count` rows from `rows`, those from -1 to m - 1
// marked. Returns 0 or 2001.
int make_row_list(const SolverModel *model, int count, const int *rows, uint8_t **list) {
  const int32_t len = model->num_rows + 1;
  if (mem_calloc_bytes(list, len, __FILE__, __LINE__) != 0) return ZKERR_OUT_OF_MEMORY;
  for (int k = 0; k < count; ++k) {
    if (rows[k] >= -1 && rows[k] < model->num_rows) (*list)[rows[k] + 1] = 1;
  }
  return 0;
}

// The common steps of the two gradient setters; `slot` is the routine slot of the setter's
// form and `wants_list` its rule for making a row list.
int set_gradient_routine(SolverModel *model, ModelRoutine *slot, GradcalcRoutine routine,
                         void *user_data, int count, const int *rows, bool wants_list) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  uint8_t *list = nullptr;
  if (routine && wants_list) {
    ZK_CALL(make_row_list(model, count, rows, &list));
  }
  model_free_gradcalc_rows(model);
  *slot = reinterpret_cast<ModelRoutine>(routine);
  if (!routine) {
    model->gradcalc_cb_data = nullptr;
    return 0;
  }
  model->gradcalc_cb_data = user_data;
  model->gradcalc_rows = list;
  model->gradcalc_rows_len = list ? model->num_rows + 1 : 0;
  return 0;
}

}  // namespace

int funcalc_adaptor(SolverModel *model, void *data, int base, int row, int mode, const double *x,
                    int new_point, const int *vars, int count, double *value, double *gradient,
                    int *failed) {
  const int r = row - base;
  if (mode == kModeValue || mode == kModeBoth) {
    const auto routine = reinterpret_cast<FuncalcRoutine>(model->user_funcalc_cb);
    const int changed = new_point ? -1 : model->num_cols;
    if (!routine || routine(model, data, r, x, changed, 0.0, value, nullptr) != 0) ++*failed;
  }
  if ((mode != kModeGradient && mode != kModeBoth) || !vars || count <= 0 || !gradient) return 0;
  *failed += row_gradient({model, base, r, x, new_point, vars, count, gradient});
  return 0;
}

int eval_set_funcalc(SolverModel *model, FuncalcRoutine routine, void *user_data) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  model->user_funcalc_cb = reinterpret_cast<ModelRoutine>(routine);
  model->user_funcalc_cb_data = user_data;
  model->funcalc_cb = routine ? reinterpret_cast<ModelRoutine>(funcalc_adaptor) : nullptr;
  model->funcalc_cb_data = routine ? user_data : nullptr;
  return 0;
}

extern "C" ZK_API int ZKsetFuncalc(SolverModel *model, FuncalcRoutine routine, void *user_data) {
  return zk_boundary([&]() -> int { return eval_set_funcalc(model, routine, user_data); });
}

extern "C" ZK_API int ZKsetFDECallback(SolverModel *model, FdeRoutine routine, void *user_data) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    model->funcalc_cb = reinterpret_cast<ModelRoutine>(routine);
    model->funcalc_cb_data = user_data;
    return 0;
  });
}

int eval_set_gradcalc(SolverModel *model, GradcalcRoutine routine, void *user_data, int count,
                      int *rows) {
  const bool wants_list = count >= 0 && rows != nullptr;
  return set_gradient_routine(model, model_is_valid(model) ? &model->gradcalc_cb : nullptr, routine,
                              user_data, count, rows, wants_list);
}

extern "C" ZK_API int ZKsetGradcalc(SolverModel *model, GradcalcRoutine routine, void *user_data,
                                    int count, int *rows) {
  return zk_boundary(
      [&]() -> int { return eval_set_gradcalc(model, routine, user_data, count, rows); });
}

extern "C" ZK_API int ZKsetGradcalcFullPartial(SolverModel *model, GradcalcRoutine routine,
                                               void *user_data, int count, int *rows) {
  return zk_boundary([&]() -> int {
    const bool wants_list = count != 0 && rows != nullptr;
    return set_gradient_routine(model, model_is_valid(model) ? &model->gradcalc_fp_cb : nullptr,
                                routine, user_data, count, rows, wants_list);
  });
}

int eval_set_hessdccalc(SolverModel *model, HessdccalcRoutine routine, void *user_data) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  model->hessdc_cb = reinterpret_cast<ModelRoutine>(routine);
  model->hessdc_cb_data = routine ? user_data : nullptr;
  return 0;
}

extern "C" ZK_API int ZKsetHessdccalc(SolverModel *model, HessdccalcRoutine routine,
                                      void *user_data) {
  return zk_boundary([&]() -> int { return eval_set_hessdccalc(model, routine, user_data); });
}

extern "C" ZK_API int ZKsetUsercalc(SolverModel *model, UsercalcRoutine routine, void *user_data) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    model->usercalc_cb = reinterpret_cast<ModelRoutine>(routine);
    model->usercalc_cb_data = user_data;
    return 0;
  });
}
