// The first services of the global branch and bound's working models (see
// gop_working_models.h).
#include "global/gop_working_models.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "global/gop_relax_copy.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solver_model.h"
#include "nlp/linearz_predicates.h"
#include "zunka.h"

namespace {
constexpr int kKindScanMode = 3;
constexpr int kAutoDerivLinearizable = 2;

// The code words of row `row` of `list`.
const int32_t *row_code(const InstructionList *list, int row, int32_t *len) {
  *len = list->row_end[row] - list->row_begin[row];
  return list->code + list->row_begin[row];
}
}  // namespace

GopOperatorKinds gopbbman_operator_kinds(const int32_t *ops, int count) {
  GopOperatorKinds k{0, 0, 0, 0};
  for (int i = 0; ops && i < count; ++i) {
    k.nonlinear |= linearz_is_nonlinear_op(ops[i]) != 0;
    k.linearizable |= linearz_is_linearizable_op(ops[i]) != 0;
    k.nonsmooth |= linearz_is_nonsmooth_op(ops[i]) != 0;
    k.pel_peb_pps |= linearz_is_pel_peb_pps(ops[i]) != 0;
  }
  return k;
}

int gopbbman_scan_operator_kinds(SolverModel *model, FILE *debug, GopOperatorKinds *kinds,
                                 int *logic_model) {
  if (debug)
    std::fprintf(debug, "Line %d: Setup relax model type 3 for logical func flag\n", __LINE__);
  SolverModel *copy = nullptr;
  ZK_CALL(convexr_build_relax_model(&copy, model, kKindScanMode));
  *kinds = gopbbman_operator_kinds(copy->relaxed_ops, copy->num_relaxed_ops);
  ZK_CALL(model_delete(&copy));
  int autoderiv = 0;
  ZK_CALL(model_get_int_param(model, ZK_IPARAM_NLP_AUTODERIV, &autoderiv));
  if (kinds->pel_peb_pps && autoderiv == kAutoDerivLinearizable)
    autoderiv = 0;
  else if (kinds->linearizable)
    autoderiv = kAutoDerivLinearizable;
  ZK_CALL(model_set_int_param(model, ZK_IPARAM_NLP_AUTODERIV, autoderiv));
  *logic_model = !kinds->nonlinear && kinds->linearizable;
  if (debug) std::fprintf(debug, " Starting autodev=%d\n", autoderiv);
  return 0;
}

void gopbbman_objective_variable(const SolverModel *model, int *obj_var, int *obj_con) {
  *obj_var = *obj_con = -1;
  const NlpCode *nc = model->nlp_code;
  if (!nc || !nc->lists[0] || nc->lists[0]->num_rows < 1) return;
  int32_t len = 0;
  const int32_t *obj = row_code(nc->lists[0], 0, &len);
  if (len != 2 || obj[0] != EP_PUSH_VAR) return;
  const int j = obj[1];
  *obj_var = j;
  const InstructionList *cons = nc->lists[1];
  if (!cons || !model->col_begin || !model->col_len || j < 0 || j >= model->num_cols) return;
  for (int32_t k = 0; k < model->col_len[j]; ++k) {
    const int row = model->a_rows[model->col_begin[j] + k];
    if (row < 0 || row >= cons->num_rows || cons->row_type[row] != 'E') continue;
    const int32_t *code = row_code(cons, row, &len);
    if (len >= 4 && code[len - 3] == EP_PUSH_VAR && code[len - 2] == j && code[len - 1] == EP_MINUS)
      *obj_con = row;
    return;
  }
}

int gopbbman_small_rhs_row(const SolverModel *model, double widtol, double *rhs) {
  *rhs = 0;
  const NlpCode *nc = model->nlp_code;
  const InstructionList *cons = nc ? nc->lists[1] : nullptr;
  if (!cons || !cons->row_rhs) return -1;
  int found = -1;
  for (int i = 0; i < cons->num_rows; ++i) {
    const double r = cons->row_rhs[i];
    if (cons->row_type[i] != 'E' || std::fabs(r) >= widtol || std::fabs(r) <= nc->zero_threshold)
      continue;
    if (found < 0 || r < *rhs) found = i, *rhs = r;
  }
  return found;
}

namespace {
void clamp_pair(double *lo, double *hi, double bndlim) {
  if (*lo < -bndlim && *hi >= -bndlim) *lo = -bndlim;
  if (*hi > bndlim && *lo <= bndlim) *hi = bndlim;
}
}  // namespace

void gopbbman_clamp_to_bound_limit(SolverModel *model, double bndlim, int skip) {
  NlpVarTable *vars = model->nlp_code ? &model->nlp_code->vars : nullptr;
  const int n = vars ? vars->count : model->num_cols;
  for (int j = 0; j < n; ++j) {
    if (j == skip) continue;
    if (vars) clamp_pair(&vars->lower[j], &vars->upper[j], bndlim);
    if (j < model->num_cols && model->lower && model->upper)
      clamp_pair(&model->lower[j], &model->upper[j], bndlim);
  }
}

int gopbbman_operation_model_settings(SolverModel *omodel, int algreformmd, int relbrndmd,
                                      double flttol) {
  constexpr int kTightFeasibility = 8, kTightOptimality = 2;
  if (relbrndmd & kTightFeasibility)
    ZK_CALL(model_set_double_param(omodel, ZK_DPARAM_SOLVER_FEASTOL, flttol));
  if (relbrndmd & kTightOptimality) {
    ZK_CALL(model_set_double_param(omodel, ZK_DPARAM_SOLVER_OPTTOL, flttol));
    ZK_CALL(model_set_double_param(omodel, ZK_DPARAM_NLP_FEASTOL, flttol));
  }
  ZK_CALL(model_set_int_param(omodel, ZK_IPARAM_NLP_CR_ALG_REFORM, algreformmd));
  ZK_CALL(model_set_int_param(omodel, ZK_IPARAM_NLP_LINEARZ, 1));
  if (relbrndmd & kTightOptimality) {
    ZK_CALL(model_set_int_param(omodel, ZK_IPARAM_LP_PRELEVEL, 0));
    ZK_CALL(model_set_int_param(omodel, ZK_IPARAM_NLP_PRELEVEL, 0));
    ZK_CALL(model_set_double_param(omodel, ZK_DPARAM_MIP_INTTOL, flttol));
    ZK_CALL(model_set_double_param(omodel, ZK_DPARAM_MIP_RELINTTOL, flttol));
    ZK_CALL(model_set_int_param(omodel, ZK_IPARAM_MIP_PRELEVEL, 0));
  }
  for (const int id : {ZK_IPARAM_LP_PRINTLEVEL, ZK_IPARAM_NLP_PRINTLEVEL, ZK_IPARAM_MIP_PRINTLEVEL,
                       ZK_IPARAM_MIP_PREPRINTLEVEL})
    ZK_CALL(model_set_int_param(omodel, id, 0));
  return 0;
}
