// The search behind ZKfindIIS: prepares a copy of an infeasible model for the many sub-solves of
// the search (search_model.h), runs the filter chosen by ZK_IPARAM_IIS_METHOD on it and leaves
// the set in the caller's IisResult; the caller's model is read, never written.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/optimize.h"
#include "iis/iis_params.h"
#include "iis/iis_work.h"
#include "iis/search_model.h"
#include "model/callback_dispatch.h"
#include "model/error_messages.h"
#include "model/info_items.h"
#include "model/modify.h"
#include "model/param_access.h"
#include "model/query_solution.h"
#include "zunka.h"

namespace {

// Seconds between the progress reports of the search's sub-solves.
constexpr double kSearchCallbackFrequency = 0.85;

// Negates the linear costs (the search handles only minimization).
int negate_costs(SolverModel *model) {
  const int n = model->num_cols;
  std::vector<int> cols(n);
  std::vector<double> costs(n);
  for (int j = 0; j < n; ++j) {
    cols[j] = j;
    costs[j] = -model->obj_coef[j];
  }
  return n == 0 ? 0 : modify_objective(model, n, cols.data(), costs.data());
}

// Whether the last solve left the model without a feasible point: a MIP judged by its integer
// solve, any other model by its continuous one.
int check_status(SolverModel *model, bool is_mip) {
  if (is_mip ? !model->mip_solution : !model->lp_solution) return ZKERR_INFO_NOT_AVAILABLE;
  int status = 0;
  ZK_CALL(model_get_info(model, is_mip ? ZK_IINFO_MIP_STATUS : ZK_IINFO_MODEL_STATUS, &status));
  const int feasible[] = {1, 2, 4, 5, 8};
  for (int s : feasible)
    if (status == s) return ZKERR_INFO_NOT_AVAILABLE;
  return 0;
}

// Re-optimizes the model with presolve off when its basis is gone, so that the filter starts
// warm; the model must come out infeasible.
int secure_basis(SolverModel *model, int print_level, const SolveRequest &search) {
  if (query_basis(model, nullptr, nullptr) == 0) return 0;
  iis_log_at(model, print_level, "\n%s\n", "Optimizing original model with presolver off...");
  IisResult *iis = model->iis_result;
  if (model->lp_solution) {
    iis->sim_iters += model->lp_solution->sim_iters;
    iis->bar_iters += model->lp_solution->bar_iters;
  }
  ++iis->num_lp_solves;
  SolveRequest request = search;
  request.lp_presolve = 0;
  request.method = model->iis_params->iis_topopt;
  SolveOutcome outcome;
  int rc = dispatch_solve(model, request, &outcome);
  if (rc == 0 && outcome.status == 6) {
    request.method = 1;
    rc = dispatch_solve(model, request, &outcome);
  }
  const int status = outcome.status;
  if (rc == ZKERR_ITERATION_LIMIT || rc == ZKERR_TIME_LIMIT || rc == ZKERR_USER_INTERRUPT)
    return rc;
  if (rc != 0 || (status != 3 && status != 9)) return ZKERR_INTERNAL_ERROR;
  return query_basis(model, nullptr, nullptr) == 0 ? 0 : ZKERR_INTERNAL_ERROR;
}

int run_filter(SolverModel *model, int method, const IisModelEdits &edits,
               const SolveRequest &request) {
  switch (method) {
    case 0:
    case 1:
      return iisius_run_filter(model, edits, request, iisius_deletion_rows);
    case 3:
      return iisius_run_filter(model, edits, request, iisius_generalized_search);
    case 4:
      return iisius_run_filter(model, edits, request, iisius_depth_first_search);
    case 5:
      return iisius_run_filter(model, edits, request, iisius_fast_scan_rows);
    case 6:
      return iisius_run_filter(model, edits, request, iisius_elastic_necessary_rows);
    default:
      return ZKERR_NOT_SUPPORTED;
  }
}

// Turns the search's copy of the model into the minimisation the filters handle, at the analysis
// level of the call (2024 for a level outside 1 to 15).
int prepare_search_model(SolverModel *search, int sense, int level) {
  if (sense == -1) {
    ZK_CALL(model_set_int_param(search, ZK_IPARAM_OBJSENSE, 1));
    ZK_CALL(negate_costs(search));
  }
  return model_set_int_param(search, ZK_IPARAM_IIS_ANALYZE_LEVEL, level);
}

// Prepares the search's model and runs the filter on it.
int search_on_copy(SolverModel *search, SolverModel *caller, int sense, int level, int method,
                   bool is_lp, int print_level, const IisModelEdits &edits,
                   const SolveRequest &request) {
  ZK_CALL(prepare_search_model(search, sense, level));
  search->aux_progress_cb = iisius_progress_callback;
  // The fast scan reads its set from a vertex of a linear system, which only an LP has.
  if (method == 5 && !is_lp) return ZKERR_NOT_SUPPORTED;
  const IisStopRelay relay(search, caller);
  // Only a linear model's filter starts warm from a basis.
  if (is_lp) ZK_CALL(secure_basis(search, print_level, request));
  return run_filter(search, method, edits, request);
}

}  // namespace

int iis_find(SolverModel *model, int level, const IisModelEdits &edits) {
  int counts[8] = {0, 0, 0, 0, -1, 0, 0, 0};
  const int items[8] = {ZK_IINFO_NUM_BIN,      ZK_IINFO_NUM_INT,         ZK_IINFO_NUM_QC_NONZ,
                        ZK_IINFO_NUM_NLP_NONZ, ZK_IINFO_NUM_NLPOBJ_NONZ, ZK_IINFO_NUM_CONE_NONZ,
                        ZK_IINFO_NUM_VARS,     ZK_IINFO_NUM_CONS};
  for (int k = 0; k < 8; ++k)
    if (model_get_info(model, items[k], &counts[k]) != 0) return ZKERR_INTERNAL_ERROR;
  const int is_mip = counts[0] + counts[1] > 0, is_nlp = counts[3] > 0, is_qcp = counts[2] > 0,
            is_socp = counts[5] > 0;
  const int is_lp = !is_mip && !is_nlp && !is_qcp && !is_socp;
  ZK_CALL(check_status(model, is_mip));
  ZK_CALL(model_alloc_iis(model));
  IisResult *iis = model->iis_result;
  iis->is_lp = is_lp;
  iis->is_mip = is_mip;
  iis->is_qcp = is_qcp;
  iis->is_nlp = is_nlp;
  iis->is_socp = is_socp;

  int print_level = 0, method = 0, pre_level = 0;
  model_get_int_param(model, ZK_IPARAM_IIS_PRINT_LEVEL, &print_level);
  model_get_int_param(model, ZK_IPARAM_IIS_METHOD, &method);
  model_get_int_param(model, ZK_IPARAM_LP_PRELEVEL, &pre_level);
  int sense = 1;
  model_get_int_param(model, ZK_IPARAM_OBJSENSE, &sense);
  // The sub-solves of the search: no cut-off (the elastic objective is not the model's), quiet,
  // cold, an infeasible verdict taken on the model itself rather than its presolved form, and
  // reporting often enough for a stop to be heard.
  SolveRequest request = solve_request_of(model, 0);
  request.use_cutoff = 0;
  request.lp_print_level = request.nlp_print_level = 0;
  request.lp_presolve = is_lp ? 0 : pre_level;
  // A model nonlinear in its objective only is searched as the LP of its rows: the elastic
  // objective replaces its own.
  if (is_lp && counts[4] > 0) request.solve_as_lp = 1;
  request.restart = 0;
  request.ius_solution = 1;
  request.allow_break = 1;
  request.callback_freq = kSearchCallbackFrequency;

  IisSearchModel search;
  int rc = search.open(model, IisSearchModel::Result::kIis);
  iis->busy = 1;
  iis->start = tstamp_now();
  if (rc == 0)
    rc = search_on_copy(search.model(), model, sense, level, method, is_lp, print_level, edits,
                        request);
  // The level the search ran with (1 after a failed elastic pre-filter), which the report of
  // its set follows.
  iis->search_level = level;
  if (search.model())
    model_get_int_param(search.model(), ZK_IPARAM_IIS_ANALYZE_LEVEL, &iis->search_level);
  const PackedTimeStamp now = tstamp_now();
  iis->elapsed = tstamp_diff(&now, &iis->start);
  if (rc != 0) {
    char message[1024] = "";
    model_error_message(model->env, rc, message);
    iis_log_at(model, print_level, "\n%s\n", message);
  }
  if (rc == 0) iis->level = iis->search_level;
  iis->status = rc;
  callback_dispatch(model, iis->start, -1.0, kLocSolveEnd, 1);
  iis_log_at(model, print_level,
             "\n*** %s ***\n\nNumber of necessary  rows   = %8d \nNumber of sufficient rows   = "
             "%8d \nNumber of necessary  bounds = %8d \nNumber of sufficient bounds = %8d "
             "\nSimplex iters               = %8g (%g)\nBarrier iters               = "
             "%8g\nNonlinear iters             = %8g\nNumber of nodes             = %8d\nTime "
             "(sec.)                 = %8d\n\n",
             rc == 0 ? " IIS final results   " : "IIS (partial) results",
             iis->num_iis_rows - iis->num_suf_rows, iis->num_suf_rows,
             iis->num_iis_bnds - iis->num_suf_bnds, iis->num_suf_bnds, iis->sim_iters, 0.0,
             iis->bar_iters, iis->nlp_iters,
             std::max(iis->num_lp_solves, std::max(iis->num_nlp_solves, iis->num_mip_solves)),
             static_cast<int>(tstamp_seconds(iis->elapsed)));
  iis->busy = 0;
  return rc;
}
