// The elastic sub-model of an infeasible-set search, its solves and verdicts, and its log.
#include "iis/iis_work.h"

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <utility>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/optimize.h"
#include "model/callback_dispatch.h"
#include "model/info_items.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/param_access.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/start_point.h"
#include "nlp/nlp_eval.h"
#include "zunka.h"

namespace {

constexpr int kLineSize = 512;
constexpr int kHeadingEvery = 25;
constexpr double kLineInterval = 0.85;

int param_int(SolverModel *model, int id, int fallback) {
  int value = fallback;
  return model_get_int_param(model, id, &value) == 0 ? value : fallback;
}

int iis_int(SolverModel *model, int id, int *value) {
  return model_get_int_param(model, id, value) == 0 ? 0 : ZKERR_INTERNAL_ERROR;
}

// Position of equality row i among eq_rows, or -1.
int eq_position(const IisWork &work, int i) {
  auto it = std::lower_bound(work.eq_rows.begin(), work.eq_rows.end(), i);
  return it != work.eq_rows.end() && *it == i ? static_cast<int>(it - work.eq_rows.begin()) : -1;
}

int set_cost(SolverModel *model, int col, double value) {
  return modify_objective(model, 1, &col, &value) == 0 ? 0 : ZKERR_INTERNAL_ERROR;
}

int set_upper(SolverModel *model, int col, double value) {
  return modify_upper_bounds(model, 1, &col, &value) == 0 ? 0 : ZKERR_INTERNAL_ERROR;
}

int set_row_type(SolverModel *model, int row, char type) {
  return modify_constraint_types(model, 1, &row, &type) == 0 ? 0 : ZKERR_INTERNAL_ERROR;
}

// The one datum (two for an equality row) that switches row i, by the norm.
int switch_row(SolverModel *model, IisWork *work, int i, bool relax) {
  const int k = eq_position(*work, i);
  switch (work->norm) {
    case 3:
      return set_row_type(model, i, relax ? 'N' : work->saved_row_types[i]);
    case 2: {
      const char type = relax ? 'N' : 'L';
      int rc = set_row_type(model, work->m + i, type);
      if (rc == 0 && k >= 0) rc = set_row_type(model, 2 * work->m + k, type);
      return rc;
    }
    case 1: {
      const double cost = relax ? 0.0 : work->elastic_cost;
      int rc = set_cost(model, work->elastic_cols[i], cost);
      if (rc == 0 && k >= 0) rc = set_cost(model, work->elastic_cols[work->m + k], cost);
      return rc;
    }
    default: {
      const double upper = relax ? kIisInfinity : 0.0;
      int rc = set_upper(model, work->elastic_cols[i], upper);
      if (rc == 0 && k >= 0) rc = set_upper(model, work->elastic_cols[work->m + k], upper);
      return rc;
    }
  }
}

const char *norm_name(int norm) {
  static const char *const names[] = {"", "L-one (obj)", "L-inf (obj)", "L-one (org)",
                                      "L-one (bnd)"};
  return norm >= 0 && norm <= 4 ? names[norm] : "";
}

const char *method_name(int method) {
  static const char *const names[] = {"",
                                      "Deletion Filter",
                                      "Additive Filter",
                                      "Generalized Binary Search Filter",
                                      "Depth First Binary Search Filter",
                                      "Fast Scan Filter",
                                      "Elastic Filter"};
  return method >= 0 && method <= 6 ? names[method] : "";
}

}  // namespace

namespace {

void log_line(SolverModel *model, const char *format, va_list args) {
  char line[kLineSize];
  std::vsnprintf(line, sizeof line, format, args);
  model->log_cb(model, line, model->log_cb_data);
}

}  // namespace

void iis_log(SolverModel *model, const IisWork &work, int min_level, const char *format, ...) {
  if (!model->log_cb || work.print_level < min_level) return;
  va_list args;
  va_start(args, format);
  log_line(model, format, args);
  va_end(args);
}

void iis_log_at(SolverModel *model, int print_level, const char *format, ...) {
  if (!model->log_cb || print_level < 1) return;
  va_list args;
  va_start(args, format);
  log_line(model, format, args);
  va_end(args);
}

namespace {

// The names of the norms in the lines that say which norm a model kind was given.
const char *norm_default_name(int norm) {
  static const char *const names[] = {"IIS_NORM_FREE", "IIS_NORM_ONE_OBJ", "IIS_NORM_INF_OBJ",
                                      "IIS_NORM_ONE_ORG", "IIS_NORM_ONE_BND"};
  return norm >= 0 && norm <= 4 ? names[norm] : "";
}

// The model kind of the line that names the norm it was given, by precedence; null for an LP.
const char *kind_name(const IisWork &work) {
  if (work.is_nlp) return "NLP";
  if (work.is_qcp) return "QCP";
  if (work.is_socp) return "SOCP";
  if (work.is_mip) return "MIP";
  return nullptr;
}

// The norm the filter uses for the norm asked (0: free choice), with the cost of an enforced
// elastic column; 2029 for a pair the filter cannot use.
int choose_norm(IisWork *work, int norm) {
  work->elastic_cost = 1.0;
  switch (work->method) {
    case 6:
      if (norm > 1) return ZKERR_NOT_SUPPORTED;
      norm = 1;
      break;
    case 3:
    case 4:
      if (norm == 2 || (norm == 3 && work->method == 3)) return ZKERR_NOT_SUPPORTED;
      if (norm == 0) norm = 4;
      if (norm != 1) work->elastic_cost = 0.0;
      break;
    default:
      if (norm == 0) norm = work->is_mip || work->objective_stays_nonlinear ? 3 : 1;
  }
  // The elastic costs do not reach a sub-model whose objective stays nonlinear.
  if (work->objective_stays_nonlinear && (norm == 1 || norm == 2)) return ZKERR_NOT_SUPPORTED;
  work->norm = norm;
  return 0;
}

}  // namespace

int iisius_apply_model_defaults(SolverModel *model, IisWork *work) {
  IisResult *iis = model->iis_result;
  work->is_lp = iis->is_lp;
  work->is_mip = iis->is_mip;
  work->is_nlp = iis->is_nlp;
  work->is_qcp = iis->is_qcp;
  work->is_socp = iis->is_socp;
  work->objective_stays_nonlinear = iis->is_nlp && model->nlp_obj_nz > 0;
  iis->work = work;
  work->method = param_int(model, ZK_IPARAM_IIS_METHOD, 0);
  // The sensitivity filter reads the prices of an elastic LP; the other kinds' prices (none for
  // an integer solve, a local solver's multipliers for a nonlinear one) prove nothing.
  work->use_sfilter = work->is_lp ? param_int(model, ZK_IPARAM_IIS_USE_SFILTER, 1) : 0;
  work->print_level = param_int(model, ZK_IPARAM_IIS_PRINT_LEVEL, 2);
  if (work->method == 0) work->method = 1;
  ZK_CALL(choose_norm(work, param_int(model, ZK_IPARAM_IIS_INFEAS_NORM, 0)));
  double tol = 1e-7;
  const int tol_id = work->is_nlp ? ZK_DPARAM_NLP_FEASTOL : ZK_DPARAM_SOLVER_FEASTOL;
  if (model_get_double_param(model, tol_id, &tol) == 0) work->feas_tol = tol;
  if (const char *kind = kind_name(*work)) {
    iis_log(model, *work, 2, "\nDefaulted to %s for %s...\n", norm_default_name(work->norm), kind);
    iis_log(model, *work, 2, "\nDisabled sensitivity filter...\n");
  }
  return 0;
}

int iisius_default_methods(SolverModel *model, IisWork *work) {
  int top = 0, leaf = 0, norm = 0;
  if (iis_int(model, ZK_IPARAM_IIS_TOPOPT, &top) != 0 ||
      iis_int(model, ZK_IPARAM_IIS_REOPT, &leaf) != 0 ||
      iis_int(model, ZK_IPARAM_IIS_INFEAS_NORM, &norm) != 0) {
    iis_log(model, *work, 2, "\nUnable to get default parameter value...\n");
    return ZKERR_INTERNAL_ERROR;
  }
  // A method set by the parameter falls back on the barrier, the barrier on the primal simplex;
  // left free, the kind of the model chooses.
  auto pair = [work](int setting, int lp_default, int *method, int *alt) {
    if (setting != 0) {
      *method = setting;
      *alt = setting == 4 ? 4 : setting == 3 ? 1 : 3;
    } else if (work->is_nlp || work->is_mip) {
      *method = *alt = 0;
    } else if (work->is_qcp) {
      *method = 3;
      *alt = 4;
    } else if (work->is_socp) {
      *method = *alt = 3;
    } else {
      *method = lp_default;
      *alt = 3;
    }
  };
  pair(top, work->norm == 1 || work->norm == 2 ? 2 : 1, &work->top_method, &work->top_alt_method);
  pair(leaf, 1, &work->leaf_method, &work->leaf_alt_method);
  work->first_solve = 1;
  return 0;
}

int iisius_build_augmented_model(SolverModel *model, IisWork *work) {
  const int m = work->m, n = work->n;
  if (n > 0) {
    std::vector<int> cols(n);
    for (int j = 0; j < n; ++j) cols[j] = j;
    std::vector<double> zeros(n, 0.0);
    if (modify_objective(model, n, cols.data(), zeros.data()) != 0) return ZKERR_INTERNAL_ERROR;
  }
  if (modify_objective_constant(model, 0.0) != 0) return ZKERR_INTERNAL_ERROR;
  work->eq_rows.clear();
  for (int i = 0; i < m; ++i)
    if (work->saved_row_types[i] == 'E') work->eq_rows.push_back(i);
  if (work->norm == 3 || m == 0) return 0;
  const int num_eq = static_cast<int>(work->eq_rows.size());
  work->num_elastic = m + num_eq;
  const int num_new = work->num_elastic + (work->norm == 2 ? 1 : 0);
  std::vector<int> begins(num_new + 1), lens(num_new), rows;
  std::vector<double> values, costs(num_new), lower(num_new, 0.0), upper(num_new);
  const double cost = work->norm == 2 ? 0.0 : work->elastic_cost;
  const double up = work->norm == 4 ? 0.0 : kIisInfinity;
  work->held_start = std::exchange(model->start_point, nullptr);
  work->start_held = true;
  for (int k = 0; k < num_new; ++k) {
    begins[k] = static_cast<int>(rows.size());
    costs[k] = cost;
    upper[k] = up;
    if (k < m) {
      rows.push_back(k);
      values.push_back(work->saved_row_types[k] == 'G' ? 1.0 : -1.0);
    } else if (k < work->num_elastic) {
      rows.push_back(work->eq_rows[k - m]);
      values.push_back(1.0);
    } else {
      costs[k] = 1.0;  // t of the largest violation
      upper[k] = kIisInfinity;
    }
    lens[k] = static_cast<int>(rows.size()) - begins[k];
  }
  begins[num_new] = static_cast<int>(rows.size());
  if (work->edits->add_cols(model, num_new, nullptr, nullptr, begins.data(), lens.data(),
                            values.data(), rows.data(), costs.data(), lower.data(),
                            upper.data()) != 0)
    return ZKERR_INTERNAL_ERROR;
  work->augmented = true;
  work->elastic_cols.resize(work->num_elastic);
  for (int k = 0; k < work->num_elastic; ++k) work->elastic_cols[k] = n + k;
  if (work->norm != 2) return 0;
  const int t = n + work->num_elastic;
  std::vector<char> types(work->num_elastic, 'L');
  std::vector<int> row_begins(work->num_elastic + 1), cols;
  std::vector<double> link_values, rhs(work->num_elastic, 0.0);
  for (int k = 0; k < work->num_elastic; ++k) {
    row_begins[k] = 2 * k;
    cols.insert(cols.end(), {n + k, t});
    link_values.insert(link_values.end(), {1.0, -1.0});
  }
  row_begins[work->num_elastic] = 2 * work->num_elastic;
  if (work->edits->add_rows(model, work->num_elastic, types.data(), nullptr, row_begins.data(),
                            link_values.data(), cols.data(), rhs.data()) != 0)
    return ZKERR_INTERNAL_ERROR;
  return 0;
}

int iisius_prepare_start(SolverModel *model, IisWork *work) {
  if (work->is_mip || !work->is_nlp || work->norm == 3 || work->num_elastic == 0) return 0;
  LpSolution *sol = model->lp_solution;
  if (!sol || !sol->x || !sol->slacks || sol->cols_held < model->num_cols ||
      sol->rows_held < model->num_rows)
    return 0;
  double *x = sol->x;
  for (int k = 0; k < work->num_elastic; ++k) x[work->elastic_cols[static_cast<size_t>(k)]] = 0.0;
  std::vector<double> slacks(static_cast<size_t>(model->num_rows));
  nlpeval_row_slacks(model, x, slacks.data(), nullptr, 0, 0);
  const double tol = work->feas_tol;
  for (int i = 0; i < work->m; ++i) {
    // The slack is the right-hand side minus the activity: an L row is violated below -tol, a G
    // row above tol, an E row on either side (its first elastic column takes an excess, its
    // second a shortfall).
    const double v = slacks[static_cast<size_t>(i)];
    const int first = work->elastic_cols[static_cast<size_t>(i)];
    switch (work->saved_row_types[static_cast<size_t>(i)]) {
      case 'L':
        if (v < -tol) x[first] = -v;
        break;
      case 'G':
        if (v > tol) x[first] = v;
        break;
      case 'E':
        if (v < -tol)
          x[first] = -v;
        else if (v > tol)
          x[work->elastic_cols[static_cast<size_t>(work->m + eq_position(*work, i))]] = v;
        break;
      default:
        break;
    }
  }
  // The solution's slacks follow its point.
  nlpeval_row_slacks(model, x, sol->slacks, nullptr, 0, 0);
  ZK_CALL(ensure_start_point(model));
  std::copy(x, x + model->num_cols, model->start_point);
  return 0;
}

void iisius_put_back_start(SolverModel *model, IisWork *work) {
  if (!work->start_held) return;
  mem_free_and_null(&model->start_point);
  start_point_put_back(model, std::exchange(work->held_start, nullptr));
  work->start_held = false;
}

int iisius_reset_augmented_model(SolverModel *model, IisWork *work) {
  int rc = 0;
  auto keep_first = [&rc](int code) {
    if (rc == 0) rc = code;
  };
  for (int i = 0; i < work->m; ++i) keep_first(iisius_enforce_row(model, work, i));
  if (work->n > 0) {
    std::vector<int> cols(work->n);
    for (int j = 0; j < work->n; ++j) cols[j] = j;
    keep_first(modify_lower_bounds(model, work->n, cols.data(), work->saved_lower.data()));
    keep_first(modify_upper_bounds(model, work->n, cols.data(), work->saved_upper.data()));
  }
  return rc;
}

int iisius_relax_row(SolverModel *model, IisWork *work, int i) {
  int rc = switch_row(model, work, i, true);
  if (rc != 0) iis_log(model, *work, 2, "\nUnable to modify model data...\n");
  return rc;
}

int iisius_enforce_row(SolverModel *model, IisWork *work, int i) {
  return switch_row(model, work, i, false);
}

namespace {

// A reduced cost this small against the terms it is made of counts as zero.
constexpr double kZeroReducedCost = 1e-9;

// The bound that weak duality gives on the optimum of the (elastic) sub-model from the row
// duals of its last solve: b'y plus, for each column, the least d_j x_j over its bounds, with
// d = c - A'y recomputed here and y first put on the side its row type allows. A column whose
// reduced cost points towards an absent bound gives no bound at all (-infinity). The optimum of
// the elastic model is positive, the sub-model infeasible, only when this bound is: a basis the
// simplex calls optimal within its dual tolerance is not enough, as a free column with a reduced
// cost just under that tolerance may still lower the objective by any amount.
double dual_bound(const SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  const int m = model->num_rows, n = model->num_cols;
  std::vector<double> y(m);
  double bound = 0.0;
  for (int i = 0; i < m; ++i) {
    const char type = model->con_types[i];
    y[i] = type == 'G'   ? std::max(sol->y[i], 0.0)
           : type == 'L' ? std::min(sol->y[i], 0.0)
           : type == 'E' ? sol->y[i]
                         : 0.0;
    bound += model->rhs[i] * y[i];
  }
  for (int j = 0; j < n; ++j) {
    double d = model->obj_coef[j], size = std::fabs(d);
    for (int p = model->col_begin[j]; p < model->col_begin[j] + model->col_len[j]; ++p) {
      const double term = model->a_values[p] * y[model->a_rows[p]];
      d -= term;
      size += std::fabs(term);
    }
    if (std::fabs(d) <= kZeroReducedCost * (1.0 + size)) continue;
    const double at = d > 0 ? model->lower[j] : model->upper[j];
    if (std::fabs(at) >= kIisInfinity) return -kIisInfinity;
    bound += d * at;
  }
  return bound;
}

// Whether the elastic optimum of the last solve proves the sub-model infeasible. An LP's needs
// the bound its prices give; the optimum of any other kind is taken as its solver reports it.
bool is_infeasibility_proved(const SolverModel *model, const IisWork &work, double tol) {
  if (!work.is_lp) return true;
  const LpSolution *sol = model->lp_solution;
  return sol && sol->y && dual_bound(model) > tol;
}

}  // namespace

int iisius_classify_solve(SolverModel *model, IisWork *work) {
  int status = 0;
  double objective = 0.0, pinfeas = 0.0;
  model_get_info(model, ZK_IINFO_MODEL_STATUS, &status);
  model_get_info(model, ZK_DINFO_POBJ, &objective);
  model_get_info(model, ZK_DINFO_PINFEAS, &pinfeas);
  work->last_status = status;
  const double tol = work->feas_tol;
  const bool solved = status == 1 || status == 2 || status == 4 || status == 5 || status == 8;
  // An infeasible solve's point proves nothing about feasibility of a linear sub-model.
  if (status == 3 || status == 9) return 0;
  if (!solved) return -1;
  switch (work->norm) {
    case 2:
      if (objective < tol) return 1;
      return is_infeasibility_proved(model, *work, tol) ? 0 : -1;
    case 1: {
      if (std::fabs(objective) <= tol) return 1;
      const LpSolution *sol = model->lp_solution;
      if (!sol || !sol->x) return -1;
      double largest = -kIisInfinity;
      for (int k = 0; k < work->num_elastic; ++k) {
        const int j = work->elastic_cols[k];
        if (model->obj_coef[j] != 0.0) largest = std::max(largest, std::fabs(sol->x[j]));
      }
      if (largest <= tol) return 1;
      return is_infeasibility_proved(model, *work, tol) ? 0 : -1;
    }
    default:
      return 1;
  }
}

IisStopRelay::IisStopRelay(SolverModel *model, SolverModel *reported)
    : model_(model),
      reported_(reported),
      user_cb_(model->progress_cb),
      user_data_(model->progress_cb_data) {
  if (!user_cb_) return;
  model->progress_cb = relay;
  model->progress_cb_data = this;
}

IisStopRelay::~IisStopRelay() {
  if (!user_cb_) return;
  model_->progress_cb = user_cb_;
  model_->progress_cb_data = user_data_;
}

int IisStopRelay::relay(SolverModel *, int location, void *data) {
  auto *self = static_cast<IisStopRelay *>(data);
  const int answer = self->user_cb_(self->reported_, location, self->user_data_);
  if (answer != 0 && self->answer_ == 0) self->answer_ = answer;
  return answer;
}

int iisius_stop_code(const SolverModel *model) {
  if (model->progress_cb != IisStopRelay::relay) return 0;
  const auto *relay = static_cast<const IisStopRelay *>(model->progress_cb_data);
  return relay->answer_ != 0 ? ZKERR_USER_INTERRUPT : 0;
}

bool iisius_share_stop_relay(SolverModel *model, SolverModel *sub) {
  if (model->progress_cb != IisStopRelay::relay) return false;
  sub->progress_cb = model->progress_cb;
  sub->progress_cb_data = model->progress_cb_data;
  return true;
}

bool iisius_cap_mip_time(SolverModel *model, SolveRequest *request) {
  int search_limit = -1;
  model_get_int_param(model, ZK_IPARAM_IIS_TIME_LIMIT, &search_limit);
  if (search_limit >= 0) return false;
  request->time_limit = request->time_limit < 0
                            ? kIisMipSubsolveSeconds
                            : std::min(request->time_limit, kIisMipSubsolveSeconds);
  return true;
}

int iisius_apply_budget(SolverModel *model, double iters_used, const PackedTimeStamp &start,
                        SolveRequest *request) {
  double iter_limit = -1.0;
  int time_limit = -1;
  model_get_double_param(model, ZK_DPARAM_IIS_ITER_LIMIT, &iter_limit);
  model_get_int_param(model, ZK_IPARAM_IIS_TIME_LIMIT, &time_limit);
  ZK_CALL(iisius_stop_code(model));
  const int answer = callback_dispatch(model, start, time_limit, kLocInfeasibilityAnalysis, 0);
  if (answer < 0) return ZKERR_USER_INTERRUPT;
  if (answer == kDispatchTimeLimit) return ZKERR_TIME_LIMIT;
  if (iter_limit >= 0) {
    const double left = iter_limit - iters_used;
    if (left <= 0) return ZKERR_ITERATION_LIMIT;
    request->lp_iteration_limit = left;
  }
  if (time_limit >= 0) {
    // The sub-solve gets what is left to the fraction of a second, so that it ends when the
    // search's time is up, not up to a second after.
    const PackedTimeStamp now = tstamp_now();
    const double left = time_limit - tstamp_seconds(tstamp_diff(&now, &start));
    if (left <= 0) return ZKERR_TIME_LIMIT;
    request->time_limit = left;
  }
  return 0;
}

namespace {

// The verdict of an integer sub-solve: only branch and bound's proof counts as infeasible, and a
// point found counts as feasible when the elastic objective is zero at it (every point, under
// the norms that relax a row by freeing it); an incomplete search with an elastic point above
// zero decides nothing.
int classify_mip_solve(const IisWork &work, int status, double objective) {
  if (status == 3) return 0;
  const bool optimal = status == 1 || status == 2, found = optimal || status == 5 || status == 8;
  if (!found) return -1;
  if (work.norm == 3 || work.norm == 4 || std::fabs(objective) <= work.feas_tol) return 1;
  return optimal ? 0 : -1;
}

// One integer solve of the sub-model within the search's budget. Branch and bound either proves
// its answer or ends with a limit; only an answer of unboundedness, which an elastic sub-model
// cannot have, may come from the MIP presolve, so it is asked once more with the presolve off.
// A solve stopped by its own time (iisius_cap_mip_time) has proved no infeasibility: *verdict
// is -1 and the call returns 0, so that the pass keeps what it tested, as when in doubt.
int solve_mip_submodel(SolverModel *model, IisWork *work, int *verdict) {
  IisResult *iis = model->iis_result;
  work->first_solve = 0;
  *verdict = -1;
  int presolve = 0, status = 0, rc = 0;
  bool capped = false;
  model_get_int_param(model, ZK_IPARAM_MIP_PRELEVEL, &presolve);
  for (bool with_presolve = presolve != 0;; with_presolve = false) {
    SolveRequest request = work->request;
    rc = iisius_apply_budget(model, iis->sim_iters + iis->bar_iters, iis->start, &request);
    if (rc != 0) break;
    capped = iisius_cap_mip_time(model, &request);
    rc = iisius_solve_mip(model, *work->edits, request, with_presolve, &status);
    if (const MipSolution *mip = model->mip_solution) {
      iis->sim_iters += mip->sim_iters;
      iis->bar_iters += mip->bar_iters;
    }
    ++iis->num_mip_solves;
    ++work->num_solves;
    if (rc != 0 || !with_presolve || (status != 4 && status != 6)) break;
  }
  work->last_status = status;
  const bool out_of_own_time = capped && rc == ZKERR_TIME_LIMIT;
  if (out_of_own_time) rc = 0;
  if (rc == 0) rc = iisius_stop_code(model);
  if (rc != 0) return rc;
  const double objective = model->mip_solution ? model->mip_solution->obj : 0.0;
  *verdict = classify_mip_solve(*work, status, objective);
  if (out_of_own_time) {
    // A point found before the stop still proves feasibility; nothing else is proven.
    if (*verdict == 0) *verdict = -1;
    return 0;
  }
  return *verdict < 0 ? ZKERR_NUMERIC_INSTABILITY : 0;
}

}  // namespace

int iisius_query_point(SolverModel *model, const IisWork &work, double *x) {
  return work.is_mip ? query_mip_primal_solution(model, x) : query_primal_solution(model, x);
}

int iisius_solve_mip(SolverModel *model, const IisModelEdits &edits, const SolveRequest &request,
                     bool with_presolve, int *status) {
  *status = 0;
  if (!edits.solve_mip) return ZKERR_NOT_SUPPORTED;
  // The sub-solve's MIP settings are the request's: quiet, without the presolve when asked, and
  // under the request's time and iteration limits. The caller's block is not written.
  SolveRequest quiet = request;
  MipParamBlock &mip = quiet.mip;
  mip.mip_printlevel = 0;
  mip.mip_preprintlevel = 0;
  if (!with_presolve) mip.mip_prelevel = 0;
  if (request.time_limit >= 0) mip.mip_timlim = std::max(1.0, std::ceil(request.time_limit));
  if (request.lp_iteration_limit >= 0) mip.mip_itrlim = request.lp_iteration_limit;
  const SolveRequestScope settings(model, quiet);
  return edits.solve_mip(model, status);
}

namespace {

// The iterations a continuous sub-solve adds to the search's counts, and its solve count.
void count_continuous_solve(SolverModel *model, const IisWork &work) {
  IisResult *iis = model->iis_result;
  if (const LpSolution *sol = model->lp_solution) {
    iis->sim_iters += sol->sim_iters;
    iis->bar_iters += sol->bar_iters;
    iis->nlp_iters += sol->nlp_iters;
  }
  ++(work.is_nlp ? iis->num_nlp_solves : iis->num_lp_solves);
}

// The next attempt after an undecided or numerically failed one: the simplex turns from the dual
// to the primal method on an answer of infeasible or unbounded, any other answer moves to the
// alternative method from a fresh start, and the feasibility tolerance tightens.
void prepare_retry(SolverModel *model, const IisWork &work, int status, int attempt, int alt,
                   int *method, SolveRequest *request) {
  if (status == 6 && *method == 2) {
    *method = 1;
  } else if (status == 6 && *method == 1) {
    model_free_lpsolution(&model->lp_solution);
  } else if (status != 6) {
    model_free_lpsolution(&model->lp_solution);
    *method = alt;
  }
  if (attempt >= 5) return;
  if (work.is_nlp)
    request->nlp_feas_tol = work.request.nlp_feas_tol / (attempt + 1);
  else
    request->feas_tol = work.request.feas_tol / (attempt + 1);
}

}  // namespace

int iisius_solve_submodel(SolverModel *model, IisWork *work, int *verdict) {
  if (work->is_mip) return solve_mip_submodel(model, work, verdict);
  IisResult *iis = model->iis_result;
  int method = work->first_solve ? work->top_method : work->leaf_method;
  const int alt = work->first_solve ? work->top_alt_method : work->leaf_alt_method;
  work->first_solve = 0;
  *verdict = -1;
  // A nonlinear sub-model under the elastic costs starts afresh: the local solver's memory of the
  // last sub-model would start it from a point of another model.
  if (work->is_nlp && work->norm == 1) model_free_solver_memory(model);
  SolveRequest request = work->request;
  int rc = 0, status = 0;
  for (int attempt = 1; attempt <= 5; ++attempt) {
    const double used = work->is_nlp ? iis->nlp_iters : iis->sim_iters + iis->bar_iters;
    rc = iisius_apply_budget(model, used, iis->start, &request);
    if (rc != 0) break;
    if (work->is_nlp) request.nlp_iteration_limit = request.lp_iteration_limit;
    request.method = method;
    SolveOutcome outcome;
    rc = dispatch_solve(model, request, &outcome);
    status = outcome.status;
    count_continuous_solve(model, *work);
    work->last_status = status;
    if (rc == 0) rc = iisius_stop_code(model);
    if (rc == 0) {
      *verdict = iisius_classify_solve(model, work);
      // A local solver asked again from the same model finds the same answer.
      if (*verdict >= 0 || work->is_nlp) break;
    } else if (rc != ZKERR_NUMERIC_INSTABILITY) {
      break;
    }
    prepare_retry(model, *work, status, attempt, alt, &method, &request);
  }
  // A test left undecided is not a verdict: the search stops and reports a partial result.
  if (rc == 0 && *verdict < 0) rc = ZKERR_NUMERIC_INSTABILITY;
  ++work->num_solves;
  return rc;
}

void iisius_print_header(SolverModel *model, IisWork *work) {
  iis_log(model, *work, 1,
          "\n\n\nIIS finder version ..........: %s\nSensitivity filter ..........: %d\nAnalysis "
          "level ..............: %d\nPrint level .................: %d\nInfeasibility norm "
          "..........: %s\nAnalysis method .............: %s\n",
          "2.0.11", work->use_sfilter, work->level, work->print_level, norm_name(work->norm),
          method_name(work->method));
  const int q = work->qc_nz + work->nlp_nz + work->nlp_obj_nz;
  if (q != 0) {
    iis_log(model, *work, 1, "\nOri. size (m, n, nz, nlpnz ): %6d, %6d, %8d, %6d", work->m, work->n,
            work->nz, q);
    iis_log(model, *work, 1, "\nAug. size (m, n, nz, nlpnz ): %6d, %6d, %8d, %6d\n", work->aug_m,
            work->aug_n, work->aug_nz, q);
  } else {
    iis_log(model, *work, 1, "\nOri. size (m, n, nz ): %6d, %6d, %8d", work->m, work->n, work->nz);
    iis_log(model, *work, 1, "\nAug. size (m, n, nz ): %6d, %6d, %8d \n", work->aug_m, work->aug_n,
            work->aug_nz);
  }
}

int iis_progress_code(int answer) {
  return answer < 0 ? ZKERR_USER_INTERRUPT : answer > 0 ? ZKERR_TIME_LIMIT : 0;
}

int iisius_print_progress(SolverModel *model, IisWork *work, int location, int active_rows,
                          int active_bnds, int force) {
  IisResult *iis = model->iis_result;
  if (!iis && model->parent_model) iis = model->parent_model->iis_result;
  if (!iis) return -1;
  if (work->print_level < 1 || !model->log_cb) return 0;
  const PackedTimeStamp now = tstamp_now();
  iis->elapsed = tstamp_diff(&now, &iis->start);
  const double cpu = tstamp_cpu_seconds();
  if (!force && cpu - work->last_line_time < kLineInterval) return 0;
  work->last_line_time = cpu;
  const char *count_label = work->is_mip ? "#MIPs" : "#LPs";
  if (work->line_count % kHeadingEvery == 0) {
    work->line_count = 0;
    if (work->print_level == 1)
      iis_log(model, *work, 1, "\n\n%8s %6s %6s %6s %6s %6s %6s %6s\n", "ITER", count_label,
              "IIS_R", "IIS_B", "SUFF_R", "SUFF_B", "ACTV_R", "ACTV_B");
    else if (work->print_level == 2)
      iis_log(model, *work, 2, "\n\n%8s %6s %6s %12s %6s %6s %6s %6s %6s %6s %4s\n", "ITER", "TIME",
              count_label, "INFEAS", "IIS_R", "IIS_B", "SUFF_R", "SUFF_B", "ACTV_R", "ACTV_B",
              "STAT");
    else
      iis_log(model, *work, 3, "\n\n%-18s %8s %6s %6s %6s %6s %6s %6s %6s %6s\n",
              "KEEP/DELE(ROW/COL)", "ITER", "TIME", count_label, "IIS_R", "IIS_B", "SUFF_R",
              "SUFF_B", "ACTV_R", "ACTV_B");
  }
  ++work->line_count;
  int it = 0;
  if (location >= 0) work->edits->quickback(model, location, ZK_IINFO_CUR_ITER, &it);
  const int t = static_cast<int>(tstamp_seconds(iis->elapsed));
  if (work->print_level == 1) {
    iis_log(model, *work, 1, "\n%8d %6d %6d %6d %6d %6d %6d %6d", it, work->num_solves,
            iis->num_iis_rows, iis->num_iis_bnds, iis->num_suf_rows, iis->num_suf_bnds, active_rows,
            active_bnds);
  } else if (work->print_level == 2) {
    double infeas = 0.0;
    if (work->norm == 1 || work->norm == 2) {
      model_get_info(model, ZK_DINFO_POBJ, &infeas);
      infeas = std::fabs(infeas);
    } else {
      model_get_info(model, ZK_DINFO_PINFEAS, &infeas);
    }
    iis_log(model, *work, 2, "\n%8d %6d %6d %12.3e %6d %6d %6d %6d %6d %6d %4s", it, t,
            work->num_solves, infeas, iis->num_iis_rows, iis->num_iis_bnds, iis->num_suf_rows,
            iis->num_suf_bnds, active_rows, active_bnds, work->tag.c_str());
  } else {
    iis_log(model, *work, 3, "\n%18s %8d %6d %6d %6d %6d %6d %6d %6d %6d", work->tag.c_str(), it, t,
            work->num_solves, iis->num_iis_rows, iis->num_iis_bnds, iis->num_suf_rows,
            iis->num_suf_bnds, active_rows, active_bnds);
  }
  return 0;
}

int iisius_ius_print_progress(SolverModel *model, IisWork *work, int active_cols, int force) {
  IusResult *ius = model->ius_result;
  if (!ius && model->parent_model) ius = model->parent_model->ius_result;
  if (!ius) return -1;
  const PackedTimeStamp now = tstamp_now();
  ius->elapsed = tstamp_diff(&now, &ius->start);
  if (work->print_level < 1 || !model->log_cb) return 0;
  const double cpu = tstamp_cpu_seconds();
  if (!force && cpu - work->last_line_time < kLineInterval) return 0;
  work->last_line_time = cpu;
  const char *count_label = work->is_mip ? "#MIPs" : "#LPs";
  if (work->line_count % kHeadingEvery == 0) {
    work->line_count = 0;
    if (work->print_level == 1)
      iis_log(model, *work, 1, "\n\n%8s %6s %6s %6s %6s\n", "ITER", count_label, "IIS_C", "SUFF_C",
              "ACTV_C");
    else if (work->print_level == 2)
      iis_log(model, *work, 2, "\n\n%8s %6s %6s %12s %6s %6s %6s %4s\n", "ITER", "TIME",
              count_label, "INFEAS", "IUS_C", "SUFF_C", "ACTV_C", "STAT");
    else
      iis_log(model, *work, 3, "\n\n%-18s %8s %6s %6s %6s %6s %6s\n", "KEEP/DELE(COL)", "ITER",
              "TIME", count_label, "IUS_C", "SUFF_C", "ACTV_C");
  }
  ++work->line_count;
  const double iters = ius->sim_iters + ius->bar_iters;
  const int t = static_cast<int>(tstamp_seconds(ius->elapsed));
  if (work->print_level == 1) {
    iis_log(model, *work, 1, "\n%8g %6d %6d %6d %6d", iters, work->num_solves, ius->num_ius_cols,
            ius->num_suf_cols, active_cols);
  } else if (work->print_level == 2) {
    double infeas = 0.0;
    model_get_info(model, work->is_mip ? ZK_DINFO_MIP_PFEAS : ZK_DINFO_DINFEAS, &infeas);
    iis_log(model, *work, 2, "\n%8g %6d %6d %12.3e %6d %6d %6d %4s", iters, t, work->num_solves,
            infeas, ius->num_ius_cols, ius->num_suf_cols, active_cols, work->tag.c_str());
  } else {
    iis_log(model, *work, 3, "\n%18s %8g %6d %6d %6d %6d %6d", work->tag.c_str(), iters, t,
            work->num_solves, ius->num_ius_cols, ius->num_suf_cols, active_cols);
  }
  return 0;
}

void iisius_print_isolated(SolverModel *model, IisWork *work, int kind) {
  const IisResult *iis = model->iis_result;
  struct Line {
    int kind;
    int count;
    const char *found;
    const char *none;
  };
  const Line lines[] = {
      {1, iis->num_iis_rows, "\n\nIsolated %d IIS constraints.\n",
       "\n\nNo IIS contraints were found.\n"},
      {2, iis->num_iis_bnds, "\n\nIsolated %d IIS variable bounds.\n",
       "\n\nNo IIS variable bounds were found.\n"},
      {4, iis->num_suf_rows, "\n\nIsolated %d sufficient constraints in the IIS.\n",
       "\n\nNo sufficient constraints were found.\n"},
      {8, iis->num_suf_bnds, "\n\nIsolated %d sufficient variable bounds in the IIS.\n",
       "\n\nNo sufficient variable bounds were found.\n"}};
  for (const Line &line : lines) {
    if (line.kind != kind) continue;
    if (line.count != 0)
      iis_log(model, *work, 1, line.found, line.count);
    else
      iis_log(model, *work, 1, "%s", line.none);
  }
}

int iisius_progress_callback(SolverModel *model, int location, void *) {
  if (!model) return -1;
  IisResult *iis = model->iis_result;
  if (!iis || !iis->work) return 0;
  static const char kLetters[] = "PDBCN";
  std::string letter;
  if (location >= 0 && location <= 4)
    letter = std::string(1, kLetters[location]);
  else if (location == 11)
    letter = "I";
  else
    return 0;
  IisWork *work = static_cast<IisWork *>(iis->work);
  int rows = 0, bnds = 0;
  if (work->phase <= 2) {
    rows = work->m - iis->num_iis_rows - iis->num_dropped_rows;
    bnds = work->n - iis->num_iis_bnds - iis->num_dropped_bnds;
  } else {
    rows = iis->num_iis_rows - work->cursor_rows;
    bnds = iis->num_iis_bnds - work->cursor_bnds;
  }
  std::string kept = work->tag;
  work->tag = letter;
  const int answer = iisius_print_progress(model, work, location, rows, bnds, 0);
  work->tag = kept;
  return answer;
}
