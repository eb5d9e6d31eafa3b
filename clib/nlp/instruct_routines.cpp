// The evaluation routines of instruction-list models (see instruct_routines.h).
#include "nlp/instruct_routines.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/callback_dispatch.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "nlp/derivative_index.h"
#include "nlp/derivative_records.h"
#include "nlp/eval_routines.h"
#include "nlp/execute_instruct.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr double kHessianClamp = 1e20;
constexpr int kLocationHessian = 14;

// Program and row of the interpreter for a routine's row (-1 the objective).
void program_row(const SolverModel *model, int row, int *program, int *r) {
  const int num_cons = model->nlp_code->lists[1]->num_rows;
  *program = row < 0 || row >= num_cons ? 0 : 1;
  *r = *program == 0 ? 0 : row;
}

int dense_gradient(SolverModel *model, int mode, int program, int r, const double *x,
                   std::vector<double> *dense) {
  dense->assign(static_cast<size_t>(model->nlp_code->vars.count), 0.0);
  return executenlp_run(model, mode, program, r, mode == 4 ? 1 : 0, 0, 0, x, nullptr, nullptr,
                        nullptr, dense->data(), nullptr, nullptr);
}

// The tape's gradient at vars: the sweep adds into the block's zero scratch only the entries of
// the variables the row reaches, which are gathered and cleared again, so a row costs its own
// size whatever the number of variables. Returns 1 when the evaluation failed.
int tape_gradient(SolverModel *model, int program, int r, const double *x, int count,
                  const int *vars, double *values) {
  RowDerivBlock &block = devhescal_row_block(model->nlp_code);
  std::vector<double> &scratch = block.tape_gradient;
  if (scratch.size() < static_cast<size_t>(model->nlp_code->vars.count))
    scratch.resize(static_cast<size_t>(model->nlp_code->vars.count), 0.0);
  block.tape_touched.clear();
  const int rc =
      executenlp_row_gradient_add(model, program, r, x, scratch.data(), &block.tape_touched);
  for (int k = 0; k < count; ++k) values[k] = scratch[vars[k]];
  for (int32_t j : block.tape_touched) scratch[j] = 0.0;
  if (rc && rc != 11) return 1;
  return rc != 0;
}

// Returns the number of evaluations that failed.
int gradient(SolverModel *model, int row, const double *x, int count, const int *vars,
             double *values) {
  int program = 0, r = 0;
  program_row(model, row, &program, &r);
  const int level = model->nlp_params->nlp_autoderiv;
  if (level <= 1) {
    int failed = 0;
    for (int k = 0; k < count; ++k)
      failed += executenlp_run(model, 2, program, r, vars[k], 0, 0, x, nullptr, nullptr, nullptr,
                               &values[k], nullptr, nullptr) != 0;
    return failed;
  }
  if (level == 2) return tape_gradient(model, program, r, x, count, vars, values);
  std::vector<double> &dense = devhescal_row_block(model->nlp_code).gradient;
  const int rc = dense_gradient(model, 4, program, r, x, &dense);
  if (rc && rc != 11) return 1;
  for (int k = 0; k < count; ++k) values[k] = dense[vars[k]];
  return rc != 0;
}

double held(double e) {
  if (std::isnan(e)) return 0.0;
  return std::clamp(e, -kHessianClamp, kHessianClamp);
}

// Whether the result block still holds the Hessian of this row at x: the last pass of this
// routine was for the row, nothing has written the block since, the current row variable list
// numbers the positions as that pass did (other evaluations may have made another row's list
// current), and x agrees on the row's variables.
bool holds_hessian(const NlpCode *c, int program, int r, const double *x) {
  const RowDerivBlock &block = *c->row_deriv;
  const RowVarLists &lists = *c->row_var_lists;
  if (block.hessian_program != program || block.hessian_row != r ||
      block.hessian_writes != block.writes ||
      static_cast<size_t>(lists.count) != block.hessian_point.size() ||
      !std::equal(block.hessian_vars.begin(), block.hessian_vars.end(), lists.list.begin()))
    return false;
  for (int32_t p = 0; p < lists.count; ++p)
    if (block.hessian_point[p] != x[lists.list[p]]) return false;
  return true;
}

void remember_hessian(NlpCode *c, int program, int r, const double *x) {
  RowDerivBlock &block = *c->row_deriv;
  const RowVarLists &lists = *c->row_var_lists;
  block.hessian_program = program;
  block.hessian_row = r;
  block.hessian_writes = block.writes;
  block.hessian_point.resize(static_cast<size_t>(lists.count));
  block.hessian_vars.assign(lists.list.begin(), lists.list.begin() + lists.count);
  for (int32_t p = 0; p < lists.count; ++p) block.hessian_point[p] = x[lists.list[p]];
}

int hessian_times_direction(SolverModel *model, int program, int r, const double *x,
                            const double *d, int n, const int *idx, double *out) {
  ZK_CALL(executenlp_row_second_order(model, program, r, x));
  NlpCode *c = model->nlp_code;
  const RowVarLists &lists = *c->row_var_lists;
  const double *block = c->row_deriv->data.data();
  const int64_t n_row = lists.count;
  // The direction's non-zeros on the row's positions: a unit direction costs one column.
  std::vector<std::pair<int32_t, double>> &moving = c->row_deriv->hessian_direction;
  moving.clear();
  for (int k = 0; k < n; ++k) {
    const int32_t pk = lists.map[idx[k]];
    if (d[idx[k]] != 0.0 && pk >= 0) moving.emplace_back(pk, d[idx[k]]);
  }
  for (int j = 0; j < n; ++j) {
    const int32_t pj = lists.map[idx[j]];
    double e = 0.0;
    for (size_t k = 0; k < moving.size() && pj >= 0; ++k) {
      const int32_t pk = moving[k].first;
      e += moving[k].second * block[deriv_second(n_row, std::max(pj, pk), std::min(pj, pk))];
    }
    out[j] = held(e);
  }
  return 0;
}

// A new setting of the automatic derivatives (before it is stored): a level above 0 installs the
// routine, 0 removes the one installed when the stored level was not 0.
int set_auto_derivative(SolverModel *model, int id, int value) {
  const NlpParamBlock &params = *model->nlp_params;
  if (id == ZK_IPARAM_NLP_AUTODERIV) {
    if (value > 0) return eval_set_gradcalc(model, loadnlp_gradcalc, nullptr, 0, nullptr);
    if (params.nlp_autoderiv == 0 || !model->gradcalc_cb) return 0;
    return eval_set_gradcalc(model, nullptr, nullptr, 0, nullptr);
  }
  if (value == 1) return eval_set_hessdccalc(model, executenlp_hesscalc, nullptr);
  if (params.nlp_autohess == 0 || !model->hessdc_cb) return 0;
  return eval_set_hessdccalc(model, nullptr, nullptr);
}

}  // namespace

int loadnlp_funcalc(SolverModel *model, void *, int row, const double *x, int, double,
                    double *value, void *) {
  int program = 0, r = 0;
  program_row(model, row, &program, &r);
  double v = 0.0;
  const int rc = executenlp_run(model, 1, program, r, 0, 0, 0, x, nullptr, nullptr, &v, nullptr,
                                nullptr, nullptr);
  // The list keeps minus the row's constant as its right-hand side (the objective's constant).
  *value = v + model->nlp_code->lists[program]->row_rhs[r];
  return rc;
}

int loadnlp_gradcalc(SolverModel *model, void *, int row, const double *x, const double *,
                     const double *, int, int count, const int *vars, double *values) {
  try {
    return gradient(model, row, x, count, vars, values);
  } catch (const std::bad_alloc &) {
    return 1;
  }
}

int executenlp_hesscalc(SolverModel *model, void *, int row, const double *x, const double *d,
                        const double *, const double *, int, int n, const int *idx, double *out) {
  NlpCode *c = model->nlp_code;
  int program = 0, r = 0;
  program_row(model, row, &program, &r);
  if (callback_dispatch(model, c->load_stamp, -1.0, kLocationHessian, 0) < 0)
    return ZKERR_USER_INTERRUPT;
  const int64_t entries = (static_cast<int64_t>(n) + static_cast<int64_t>(n) * n) / 2;
  c->hessian_evals = static_cast<int32_t>(
      std::min<int64_t>(INT32_MAX, static_cast<int64_t>(c->hessian_evals) + entries));
  bool moves = false;
  for (int k = 0; k < n && !moves; ++k) moves = d[idx[k]] != 0.0;
  if (!moves) {
    std::fill(out, out + std::max(n, 0), 0.0);
    return 0;
  }
  return hessian_times_direction(model, program, r, x, d, n, idx, out);
}

// Run once for all the directions asked at a point.
int executenlp_row_second_order(SolverModel *model, int program, int r, const double *x) {
  NlpCode *c = model->nlp_code;
  if (c->row_deriv && c->row_var_lists && holds_hessian(c, program, r, x)) return 0;
  ZK_CALL(executenlp_run(model, 4, program, r, 2, 0, 0, x, nullptr, nullptr, nullptr, nullptr,
                         nullptr, nullptr));
  remember_hessian(c, program, r, x);
  return 0;
}

int loadnlp_install_routines(SolverModel *model) {
  ZK_CALL(eval_set_funcalc(model, loadnlp_funcalc, nullptr));
  model->nlp_code->set_auto_derivative = set_auto_derivative;
  if (model->nlp_params->nlp_autoderiv > 0)
    ZK_CALL(set_auto_derivative(model, ZK_IPARAM_NLP_AUTODERIV, model->nlp_params->nlp_autoderiv));
  if (model->nlp_params->nlp_autohess == 1)
    ZK_CALL(set_auto_derivative(model, ZK_IPARAM_NLP_AUTOHESS, 1));
  return 0;
}
