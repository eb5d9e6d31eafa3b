// The working models of the global branch and bound (see gop_working_models.h).
#include "global/gop_working_models.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "global/consprop_implied.h"
#include "global/gop_analysis.h"
#include "global/gop_progress.h"
#include "global/gop_relax_copy.h"
#include "global/gop_search_state.h"
#include "mipdata/bbipdata.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/linearz_code.h"
#include "nlp/linearz_predicates.h"
#include "simplex/simplex_params.h"
#include "zunka.h"

namespace {
constexpr int kKindScanMode = 3;
constexpr int kAutoDerivLinearizable = 2;

// The code words of row `row` of `list`.
const int32_t *row_code(const InstructionList *list, int row, int32_t *len) {
  *len = list->row_end[row] - list->row_begin[row];
  return list->code + list->row_begin[row];
}

// Whether the code of row `row` pushes variable j (an auxiliary of a relaxation has no column, so
// the rows' code is read rather than the matrix).
bool row_reads_var(const InstructionList *list, int row, int j) {
  const int32_t end = list->row_end[row];
  for (int32_t at = list->row_begin[row]; at < end;) {
    const int32_t words = linearz_instruction_words(list->code, at, end);
    if (list->code[at] == EP_PUSH_VAR && words == 2 && list->code[at + 1] == j) return true;
    if (list->code[at] == EP_VPUSH_VAR)
      for (int32_t k = 2; k < words; ++k)
        if (list->code[at + k] == j) return true;
    at += words;
  }
  return false;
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
  if (!cons) return;
  for (int row = 0; row < cons->num_rows; ++row) {
    if (cons->row_type[row] != 'E' || !row_reads_var(cons, row, j)) continue;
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

namespace {

constexpr int kModeUnrelaxedCopy = 0;
constexpr int kModeAtomic = 1;
constexpr int kModeObjectiveAux = -1;
constexpr int kCoreAtomicReform = 2;    // CORELEVEL bit: the atomic model's reformulation marked
constexpr int kReformAtomicMark = 128;  // the reformulation mode's bit that marks it
constexpr int kNlpSolverMethod9 = 9;
constexpr int kNlpSolverMethod7 = 7;
constexpr int kBoxListSpace = 100000;
constexpr int kIncumbentBoxes = 2;
constexpr double kMipSubsolveSeconds = 120;

void delete_model(SolverModel **model) {
  if (*model) model_delete(model);
  *model = nullptr;
}

// Equation solving on the level-1 relaxation of the minimal violation of the nonlinear
// equalities: the violation model is built from the input model, relaxed, and goes again; the
// operation model's rows are then all its own.
int build_violation_model(GopSearchState *st) {
  delete_model(&st->Rmodel);
  ZK_CALL(convexr_build_relax_model(&st->Rmodel, st->Imodel, kModeObjectiveAux));
  ZK_CALL(model_set_int_param(st->Rmodel, ZK_IPARAM_NLP_CR_ALG_REFORM,
                              st->setup.snapshot.gop.gop_algreformmd));
  ZK_CALL(convexr_build_relax_model(&st->Omodel, st->Rmodel, kModeAtomic));
  SolverModel *om = st->Omodel;
  om->relax_base_rows = om->relax_done_rows;
  om->relax_done_rows = 0;
  delete_model(&st->Rmodel);
  // The violation model is gone: the operation model must not keep its link to it.
  om->relax_source = nullptr;
  if (st->debug) std::fprintf(st->debug, " Build Omodel of type -1 Am\n");
  return 0;
}

int build_operation_model(GopSearchState *st) {
  const bool equation_solving = st->opt_model_mode == 0;
  int small_rhs_row = -1;
  if (!(st->logic_model && equation_solving)) {
    double rhs = 0;
    small_rhs_row = gopbbman_small_rhs_row(st->Imodel, st->setup.snapshot.widtol, &rhs);
    if (small_rhs_row >= 0 && st->debug)
      std::fprintf(st->debug, " Small RHS cons ndx=%d rhs=%20.18f\n", small_rhs_row, rhs);
  }
  if (!equation_solving) {
    if (st->debug) std::fprintf(st->debug, " Build Omodel of type -1 Om\n");
    return convexr_build_relax_model(&st->Omodel, st->Imodel, kModeObjectiveAux);
  }
  if (small_rhs_row >= 0 || st->logic_model) {
    if (st->debug) std::fprintf(st->debug, " Build Omodel of type 0 Om\n");
    return convexr_build_relax_model(&st->Omodel, st->Imodel, kModeUnrelaxedCopy);
  }
  return build_violation_model(st);
}

// The relaxation types are the operation model's own; the model itself takes the input model's
// types, so that its local solves keep the model's integrality.
int take_input_types(GopSearchState *st) {
  SolverModel *om = st->Omodel;
  NlpVarTable &ov = om->nlp_code->vars;
  const NlpVarTable &iv = st->Imodel->nlp_code->vars;
  st->relax_types.assign(ov.types, ov.types + ov.count);
  const int n = std::min(ov.count, iv.count);
  std::vector<int> cols;
  std::vector<char> types;
  for (int j = 0; j < n; ++j) {
    ov.types[j] = iv.types[j];
    const char column_type = om->var_types ? om->var_types[j] : 'C';
    if (j < om->num_cols && column_type != iv.types[j])
      cols.push_back(j), types.push_back(iv.types[j]);
  }
  // The input's integers, and the integer auxiliaries a relaxation of the build may have added.
  ov.n_intvar = static_cast<int32_t>(
      std::count_if(ov.types, ov.types + ov.count, [](char t) { return t != 'C'; }));
  if (cols.empty()) return 0;
  return modify_variable_types(om, static_cast<int>(cols.size()), cols.data(), types.data());
}

void clamp_into(double *x, int n, const double *lo, const double *hi) {
  for (int j = 0; j < n; ++j) x[j] = std::min(std::max(x[j], lo[j]), hi[j]);
}

void keep_start_in_bounds(SolverModel *om) {
  NlpVarTable &v = om->nlp_code->vars;
  if (v.start) clamp_into(v.start, v.count, v.lower, v.upper);
  if (om->start_point && om->lower && om->upper)
    clamp_into(om->start_point, om->num_cols, om->lower, om->upper);
}

void find_objective_variable(GopSearchState *st) {
  gopbbman_objective_variable(st->Omodel, &st->obj_var, &st->obj_con);
  int input_var = -1, input_con = -1;
  gopbbman_objective_variable(st->Imodel, &input_var, &input_con);
  st->aux_objective = !(st->opt_model_mode != 0 && input_var >= 0 && input_var == st->obj_var);
  if (st->debug)
    std::fprintf(st->debug, " obj_var=%d obj_con=%d in Om\n", st->obj_var, st->obj_con);
  const GopParamBlock &gop = st->setup.snapshot.gop;
  const bool max_width = gop.gop_maxwidmd == 1;
  st->width_tol = max_width ? st->setup.snapshot.widtol : gop.gop_boxtol;
  st->decomp_pt_mode = max_width ? 0 : gop.gop_decompptmd;
}

double iterations_so_far(const GopSearchState *st) {
  return st->sim_iters + st->bar_iters + st->nlp_iters;
}

// The limits of the operation model: the LP iterations Imodel has left, and the whole seconds
// left of the global time limit (2017 when none are).
int set_remaining_limits(GopSearchState *st) {
  SolverModel *om = st->Omodel;
  const double input_limit = st->Imodel->simplex_params->lp_itrlmt;
  if (input_limit > -1)
    om->simplex_params->lp_itrlmt = std::max(0.0, input_limit - iterations_so_far(st));
  if (st->setup.derived.time_limit < 0) return 0;
  const PackedTimeStamp now = tstamp_now();
  const double left =
      st->setup.derived.time_limit - tstamp_whole_seconds(tstamp_diff(&now, &st->setup.start));
  if (left <= 0) {
    st->time_expired = 1;
    return ZKERR_TIME_LIMIT;
  }
  return model_set_int_param(om, ZK_IPARAM_SOLVER_TIMLMT, static_cast<int>(left));
}

int free_solver_records(SolverModel *model) {
  model_free_solver_work(model);
  ZK_CALL(model_free_lpsolution(&model->lp_solution));
  return model_free_mipsolution(&model->mip_solution);
}

// A table that counts no integers may still have integer columns (a model whose types were
// given through its columns): then the columns' types are the table's.
int count_integers(SolverModel *om) {
  NlpVarTable &v = om->nlp_code->vars;
  if (v.n_intvar != 0) return 0;
  const int count = bbipdata_count_integers(om);
  if (count < 0) return ZKERR_OUT_OF_MEMORY;
  if (count == 0 || !om->var_types) return 0;
  std::copy(om->var_types, om->var_types + std::min(v.count, om->num_cols), v.types);
  v.n_intvar = count;
  return 0;
}

// Method 9 of the nonlinear solver runs as method 7 inside the search, with the nonlinear-solve
// marks cleared; what was there is kept for the final phase.
int switch_nlp_solver(GopSearchState *st) {
  GopNlpSolverSwitch &kept = st->nlp_switch;
  int omodel_solver = 0, imodel_solver = 0;
  ZK_CALL(model_get_int_param(st->Omodel, ZK_IPARAM_NLP_SOLVER, &omodel_solver));
  ZK_CALL(model_get_int_param(st->Imodel, ZK_IPARAM_NLP_SOLVER, &imodel_solver));
  kept.omodel_nlp_solver = omodel_solver;
  kept.imodel_nlp_solver = imodel_solver;
  kept.imodel_nlp_mark = st->Imodel->nlp_active;
  if (omodel_solver != kNlpSolverMethod9) return 0;
  kept.nlp_solver_switched = 1;
  ZK_CALL(model_set_int_param(st->Omodel, ZK_IPARAM_NLP_SOLVER, kNlpSolverMethod7));
  ZK_CALL(model_set_int_param(st->Imodel, ZK_IPARAM_NLP_SOLVER, kNlpSolverMethod7));
  st->Omodel->nlp_active = 0;
  st->Imodel->nlp_active = 0;
  return 0;
}

// The objective cutoff takes a variable out of its row (or the objective) by its coefficient and
// bounds the rest by intervals with the variable at 0. That holds only for a variable that enters
// linearly: for one that also enters nonlinearly the stored coefficient is the loader's linear
// value (x^2 - 2x keeps -2 for x), and the rest without x would cut off feasible points. Such
// entries get no coefficient.
void drop_nonlinear_coefficients(const SolverModel *om, std::vector<double> *obj,
                                 std::vector<double> *mat) {
  if (!om->nlp_col_begin || !om->nlp_col_len || !om->nlp_slot_pos) return;
  for (int32_t j = 0; j < om->num_cols; ++j)
    for (int32_t k = 0; k < om->nlp_col_len[j]; ++k) {
      const size_t slot =
          static_cast<size_t>(om->col_begin[j] + om->nlp_slot_pos[om->nlp_col_begin[j] + k]);
      if (slot < mat->size()) (*mat)[slot] = 0.0;
    }
  for (int32_t k = 0; om->nlp_obj_cols && k < om->nlp_obj_nz; ++k) {
    const size_t col = static_cast<size_t>(om->nlp_obj_cols[k]);
    if (col < obj->size()) (*obj)[col] = 0.0;
  }
}

void make_operation_arrays(GopSearchState *st) {
  const SolverModel *om = st->Omodel;
  const NlpVarTable &v = om->nlp_code->vars;
  const size_t n = static_cast<size_t>(v.count);
  st->var_types.assign(v.types, v.types + n);
  st->ptx.assign(n, 0.0);
  st->work_x1.assign(n, 0.0);
  st->work_x2.assign(n, 0.0);
  if (v.start)
    st->start_point.assign(v.start, v.start + n);
  else
    st->start_point.assign(n, 0.0);
  st->var_flags.assign(n, 0);
  // One coefficient per variable of the table, as the objective cutoff reads them: the
  // variables the relaxation added without a column (the objective variable among them) have
  // no linear objective coefficient.
  const size_t cols = static_cast<size_t>(std::max(om->num_cols, 0));
  st->obj_coefs.assign(std::max(n, cols), 0.0);
  if (om->obj_coef) std::copy(om->obj_coef, om->obj_coef + cols, st->obj_coefs.begin());
  st->mat_coefs.clear();
  // Every stored coefficient, gaps between the columns included.
  if (om->a_values) st->mat_coefs.assign(om->a_values, om->a_values + std::max(om->nz_storage, 0));
  drop_nonlinear_coefficients(om, &st->obj_coefs, &st->mat_coefs);
}

int prepare_operation_model(GopSearchState *st) {
  SolverModel *om = st->Omodel;
  const GopParamBlock &gop = st->setup.snapshot.gop;
  ZK_CALL(take_input_types(st));
  keep_start_in_bounds(om);
  find_objective_variable(st);
  ZK_CALL(set_remaining_limits(st));
  ZK_CALL(free_solver_records(om));
  ZK_CALL(count_integers(om));
  if (gop.gop_bndlim_mode == 1)
    gopbbman_clamp_to_bound_limit(om, gop.gop_bndlim, st->aux_objective ? st->obj_var : -1);
  ZK_CALL(switch_nlp_solver(st));
  ZK_CALL(gopbbman_operation_model_settings(om, gop.gop_algreformmd, gop.gop_relbrndmd,
                                            st->setup.snapshot.flttol));
  make_operation_arrays(st);
  return gopbbman_refresh_row_structures(om);
}

int check_supported_operators(const SolverModel *am) {
  for (int32_t i = 0; i < am->num_used_opcodes; ++i)
    if (!gopbbman_op_supported(am->used_opcodes[i])) return ZKERR_GOP_FUNC_NOT_SUPPORTED;
  return 0;
}

// Continuous variables that the atomic model's rows force to whole values are branched on as
// integers.
int propagate_integers(GopSearchState *st) {
  NlpVarTable &av = st->Amodel->nlp_code->vars;
  if (!st->linearizable_ops || av.n_intvar == 0) return 0;
  const int before = av.n_intvar;
  ZK_CALL(consprop_implied_integers(st->Amodel));
  const int n = std::min(static_cast<int>(st->relax_types.size()), av.count);
  for (int j = 0; j < n; ++j) {
    if (av.types[j] == 'B') st->relax_types[j] = 'B';
    if (av.types[j] == 'I' && st->relax_types[j] == 'C') st->relax_types[j] = 'I';
  }
  if (st->debug)
    std::fprintf(st->debug, "Adjust/Propogate INT vars from %d to %d, gaining=%d\n", before,
                 av.n_intvar, av.n_intvar - before);
  return 0;
}

// The atomic model's auxiliaries, from the operation model's variable count on, are defined by
// its relaxation rows: with these marks the interpreter's interval mode -3 asks for a defined
// variable's bounds by a sub-solve, the sub-solve expands a definition down to the operation
// model's variables, and the propagation's steps over defining rows see those rows.
void mark_definitions(InstructionList *rows, int32_t own_vars, int32_t first_row) {
  rows->first_def_var = rows->relax_first_aux = own_vars;
  rows->relax_count = std::max(rows->num_rows - first_row, 0);
  rows->first_def_row = first_row < rows->num_rows ? first_row : -1;
}

int build_atomic_model(GopSearchState *st) {
  SolverModel *om = st->Omodel;
  const int32_t om_nz = om->num_nz;
  int reform = 0;
  ZK_CALL(model_get_int_param(om, ZK_IPARAM_NLP_CR_ALG_REFORM, &reform));
  if ((st->setup.snapshot.gop.gop_corelevel & kCoreAtomicReform) && reform >= 1 &&
      !(reform & kReformAtomicMark))
    ZK_CALL(model_set_int_param(om, ZK_IPARAM_NLP_CR_ALG_REFORM, reform + kReformAtomicMark));
  if (st->debug)
    std::fprintf(st->debug, "Line %d: setup relax model of type 1 for atomic model\n", __LINE__);
  const int rc = convexr_build_relax_model(&st->Amodel, om, kModeAtomic);
  // The operation model gets its own mode back whether the build worked or not.
  ZK_CALL(model_set_int_param(om, ZK_IPARAM_NLP_CR_ALG_REFORM, reform));
  ZK_CALL(rc);
  SolverModel *am = st->Amodel;
  ZK_CALL(check_supported_operators(am));
  ZK_CALL(propagate_integers(st));
  am->simplex_params->lp_itrlmt = om->simplex_params->lp_itrlmt;
  const size_t n = static_cast<size_t>(am->nlp_code->vars.count);
  st->am_x1.assign(n, 0.0);
  st->am_x2.assign(n, 0.0);
  om->num_nz = om_nz;
  InstructionList *rows = am->nlp_code->lists[1];
  rows->own_vars = om->nlp_code->vars.count;
  rows->own_rows = am->relax_base_rows;
  mark_definitions(rows, rows->own_vars, am->relax_base_rows);
  return gopbbman_analyse_relaxation_rows(am);
}

int report_start(GopSearchState *st) {
  GopExpired expired{};
  const int rc = gopbbman_update_progress(st->Imodel, gopbbman_search_progress(st), &expired);
  st->time_expired |= expired.time;
  st->iter_expired |= expired.iterations;
  st->branch_expired |= expired.branches;
  return rc;
}

int make_box_lists(GopSearchState *st) {
  const int n = st->Omodel->nlp_code->vars.count;
  ZK_CALL(gop_search_box_holder(&st->box_list, gopbbman_box_list_capacity(n), n));
  ZK_CALL(gop_search_box_holder(&st->incumbent_boxes, kIncumbentBoxes, n));
  for (GopBoxList **holder : {&st->best_box, &st->thin_box, &st->spare_box})
    ZK_CALL(gop_search_box_holder(holder, 1, n));
  return 0;
}

int set_subsolve_limits(GopSearchState *st) {
  if (st->om_mip)
    return model_set_double_param(st->Omodel, ZK_DPARAM_MIP_TIMLIM, kMipSubsolveSeconds);
  return model_set_double_param(st->Omodel, ZK_DPARAM_LP_ITRLMT, st->setup.derived.lp_iter_cap);
}

}  // namespace

int gopbbman_build_working_models(GopSearchState *st) {
  try {
    ZK_CALL(build_operation_model(st));
    ZK_CALL(prepare_operation_model(st));
    ZK_CALL(build_atomic_model(st));
  } catch (const std::bad_alloc &) {
    return ZKERR_OUT_OF_MEMORY;
  }
  ZK_CALL(report_start(st));
  ZK_CALL(make_box_lists(st));
  return set_subsolve_limits(st);
}

GopProgress gopbbman_search_progress(const GopSearchState *st) {
  GopProgress p{};
  p.list = nullptr;
  p.start = st->setup.start;
  p.callback_start = st->setup.callback_start;
  p.sense = st->setup.derived.sense;
  p.objective = st->glob_objval;
  p.status = st->GOPstatus;
  p.gap = st->opt_gap;
  p.bound = st->glob_floorval;
  p.sim_iters = st->sim_iters;
  p.bar_iters = st->bar_iters;
  p.nlp_iters = st->nlp_iters;
  p.lu_ok = st->lu_ok;
  p.lu_stable = st->lu_stable;
  p.lu_total = st->lu_total;
  p.time_limit = static_cast<int>(st->setup.derived.time_limit);
  p.branch_limit = st->setup.snapshot.gop.gop_branch_limit;
  p.last_solution_iteration = -1;
  p.branches_since_solution = -1;
  return p;
}

int gopbbman_box_list_capacity(int n) {
  return std::max(1, kBoxListSpace / std::max(n, 1));
}

void gopbbman_restore_nlp_solver(GopSearchState *st) {
  GopNlpSolverSwitch &kept = st->nlp_switch;
  if (!kept.nlp_solver_switched) return;
  model_set_int_param(st->Imodel, ZK_IPARAM_NLP_SOLVER, kept.imodel_nlp_solver);
  st->Imodel->nlp_active = kept.imodel_nlp_mark;
  if (st->Omodel) model_set_int_param(st->Omodel, ZK_IPARAM_NLP_SOLVER, kept.omodel_nlp_solver);
  kept.nlp_solver_switched = 0;
}
