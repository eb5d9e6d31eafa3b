// The search behind ZKfindIUS: isolates, in an unbounded model, a set of columns that keeps it
// unbounded while every column outside the set is fixed at 0, and that stops being unbounded
// when any one of its columns is fixed at 0 as well. Two methods: the columns of the primal
// simplex's unbounded ray narrowed to such a set, and a deletion filter over all the columns. A
// MIP is searched through its LP relaxation. The search works on a copy of the model
// (search_model.h) and leaves the set in the caller's IusResult; the caller's model is read,
// never written.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/optimize.h"
#include "iis/iis_work.h"
#include "iis/search_model.h"
#include "model/callback_dispatch.h"
#include "model/info_items.h"
#include "model/load_linear.h"
#include "model/modify.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/solution_records.h"
#include "simplex/simplex_ray.h"
#include "zunka.h"

namespace {

constexpr int kModelClassInfo = 2002;  // ZKgetInfo item of the model's class
constexpr int kClassLp = 10;           // a continuous linear model

// A column's bounds, to put back after a test fixed it at 0.
struct ColBounds {
  int col;
  double lower, upper;
};

int read_bounds(SolverModel *model, int col, ColBounds *bounds) {
  bounds->col = col;
  if (col < 0 || col >= model->num_cols) return ZKERR_INTERNAL_ERROR;
  bounds->lower = model->lower[col];
  bounds->upper = model->upper[col];
  return 0;
}

int set_bounds(SolverModel *model, int col, double lower, double upper) {
  if (modify_lower_bounds(model, 1, &col, &lower) != 0 ||
      modify_upper_bounds(model, 1, &col, &upper) != 0)
    return ZKERR_INTERNAL_ERROR;
  return 0;
}

int put_back(SolverModel *model, const ColBounds &b) {
  return set_bounds(model, b.col, b.lower, b.upper);
}

bool is_bounded(int status) {
  return status == 1 || status == 2 || status == 5 || status == 8;
}

bool is_infeasible(int status) {
  return status == 3 || status == 9;
}

void add_iterations(SolverModel *model, IusResult *ius) {
  if (!model->lp_solution) return;
  ius->sim_iters += model->lp_solution->sim_iters;
  ius->bar_iters += model->lp_solution->bar_iters;
  ius->nlp_iters += model->lp_solution->nlp_iters;
}

// The status a sub-solve leaves when it settled nothing, one no solver reports: an integer
// solve stopped by its own capped time (iisius_cap_mip_time).
constexpr int kUndecided = -1;

// One branch-and-bound solve of the integer model as it now stands, within the search's budget.
// Over the columns left free branch and bound may walk an unbounded range for ever, so without
// an IIS time limit the solve's time is capped; a solve stopped by that cap has proved nothing
// and leaves the status kUndecided, the call returning 0.
int ius_solve_mip_submodel(SolverModel *model, IisWork *work) {
  IusResult *ius = model->ius_result;
  work->first_solve = 0;
  SolveRequest request = work->request;
  request.use_cutoff = 0;
  int status = 0;
  bool capped = false;
  int rc = iisius_apply_budget(model, ius->sim_iters + ius->bar_iters, ius->start, &request);
  if (rc == 0) {
    capped = iisius_cap_mip_time(model, &request);
    rc = iisius_solve_mip(model, *work->edits, request, true, &status);
    if (const MipSolution *mip = model->mip_solution) {
      ius->sim_iters += mip->sim_iters;
      ius->bar_iters += mip->bar_iters;
    }
    ++ius->num_mip_solves;
    ++work->num_solves;
  }
  const bool out_of_own_time = capped && rc == ZKERR_TIME_LIMIT;
  if (out_of_own_time) rc = 0;
  if (rc == 0) rc = iisius_stop_code(model);
  work->last_status = rc != 0 ? 0 : out_of_own_time ? kUndecided : status;
  return rc;
}

// One solve of the model as it now stands, within the search's budget. The method is the top
// one for the first solve and the leaf one after it; a dual simplex that cannot tell
// infeasibility from unboundedness (status 6) is followed by a primal simplex, which can. A
// nonlinear model is solved by the local solver, once, with the nonlinear iterations as its
// budget.
int ius_solve_submodel(SolverModel *model, IisWork *work) {
  if (work->is_mip) return ius_solve_mip_submodel(model, work);
  IusResult *ius = model->ius_result;
  int method = work->first_solve ? work->top_method : work->leaf_method;
  work->first_solve = 0;
  SolveRequest request = work->request;
  request.use_cutoff = 0;
  int rc = 0, status = 0;
  for (int attempt = 0; attempt < 2; ++attempt) {
    const double used = work->is_nlp ? ius->nlp_iters : ius->sim_iters + ius->bar_iters;
    rc = iisius_apply_budget(model, used, ius->start, &request);
    if (rc != 0) break;
    if (work->is_nlp) request.nlp_iteration_limit = request.lp_iteration_limit;
    request.method = method;
    SolveOutcome outcome;
    rc = dispatch_solve(model, request, &outcome);
    status = outcome.status;
    add_iterations(model, ius);
    ++(work->is_nlp ? ius->num_nlp_solves : ius->num_lp_solves);
    if (rc == 0) rc = iisius_stop_code(model);
    if (rc != 0 || status != 6 || method == 1 || work->is_nlp) break;
    method = 1;
  }
  ++work->num_solves;
  work->last_status = rc == 0 ? status : 0;
  return rc;
}

int ius_progress(SolverModel *model, IisWork *work, int active_cols, int force) {
  return iis_progress_code(iisius_ius_print_progress(model, work, active_cols, force));
}

// Fixes the columns of `order` at 0 one at a time; a column stays fixed when the model is
// proven unbounded without it, and joins the set otherwise. A column whose fixing makes the
// model infeasible cannot be told apart and stays free as a member, so that later tests run on
// a feasible model; so does one whose test was left undecided, which keeps the set unbounded.
// The columns fixed are listed in `fixed` for the caller to free again.
int filter_columns(SolverModel *model, IisWork *work, const std::vector<int> &order,
                   std::vector<ColBounds> *fixed) {
  IusResult *ius = model->ius_result;
  const int count = static_cast<int>(order.size());
  int rc = 0;
  for (int k = 0; k < count; ++k) {
    const int j = order[k];
    ius->num_active = count - k;
    if ((rc = ius_progress(model, work, count - k, 0)) != 0) return rc;
    ColBounds bounds;
    if (read_bounds(model, j, &bounds) != 0 || set_bounds(model, j, 0.0, 0.0) != 0)
      return ZKERR_INTERNAL_ERROR;
    fixed->push_back(bounds);
    if ((rc = ius_solve_submodel(model, work)) != 0) return rc;
    const int status = work->last_status;
    if (status == 4) {
      if (work->print_level >= 3) work->tag = "DELE_C(" + std::to_string(j) + ")";
      continue;
    }
    if (!is_bounded(status) && !is_infeasible(status) && status != kUndecided)
      return ZKERR_NUMERIC_INSTABILITY;
    fixed->pop_back();
    if (put_back(model, bounds) != 0) return ZKERR_INTERNAL_ERROR;
    ius->cols[ius->num_ius_cols++] = j;
    if (work->print_level >= 3) work->tag = "KEEP_C(" + std::to_string(j) + ")";
  }
  ius->num_active = 0;
  return ius_progress(model, work, 0, 1);
}

// The columns of the primal simplex's unbounded ray, narrowed to an irreducible set: the ray's
// support alone need not be one (min -x - y with x - y <= 1 has the ray (1, 1), yet y alone
// keeps the model unbounded). The columns off the ray are fixed at 0 together when the model
// stays unbounded so, else one at a time; then each ray column is tested.
int ray_search(SolverModel *model, IisWork *work, std::vector<ColBounds> *fixed) {
  IusResult *ius = model->ius_result;
  const int n = model->num_cols;
  std::vector<double> ray(n);
  int found = simplex_extreme_ray(model, nullptr, ray.data(), nullptr);
  if (found != 0 && work->caller_ray.size() == static_cast<size_t>(n)) {
    ray = work->caller_ray;
    found = 0;
  }
  if (found != 0) {
    SolveRequest request = work->request;
    request.method = 1;
    SolveOutcome outcome;
    const int rc = dispatch_solve(model, request, &outcome);
    const int status = outcome.status;
    add_iterations(model, ius);
    ++ius->num_lp_solves;
    ++work->num_solves;
    if (rc != 0) return rc;
    if (status != 4 || simplex_extreme_ray(model, nullptr, ray.data(), nullptr) != 0)
      return ZKERR_NUMERIC_INSTABILITY;
  }
  std::vector<int> on_ray, off_ray;
  for (int j = 0; j < n; ++j) (ray[j] != 0.0 ? on_ray : off_ray).push_back(j);
  work->first_solve = 0;
  work->leaf_method = 1;  // the primal simplex tells unboundedness from infeasibility
  int rc = 0;
  if (!off_ray.empty()) {
    for (int j : off_ray) {
      ColBounds bounds;
      if (read_bounds(model, j, &bounds) != 0 || set_bounds(model, j, 0.0, 0.0) != 0)
        return ZKERR_INTERNAL_ERROR;
      fixed->push_back(bounds);
    }
    if ((rc = ius_solve_submodel(model, work)) != 0) return rc;
    if (work->last_status != 4) {
      for (size_t k = fixed->size() - off_ray.size(); k < fixed->size(); ++k)
        if (put_back(model, (*fixed)[k]) != 0) return ZKERR_INTERNAL_ERROR;
      fixed->resize(fixed->size() - off_ray.size());
      on_ray.insert(on_ray.begin(), off_ray.begin(), off_ray.end());
    }
  }
  if ((rc = filter_columns(model, work, on_ray, fixed)) != 0) return rc;
  std::sort(ius->cols, ius->cols + ius->num_ius_cols);
  return 0;
}

// With bit 8 of the analysis level: a column of the set is sufficient when fixing it alone at 0
// leaves the whole model with an optimum; the sufficient columns move to the front. A column
// whose test was left undecided is not proven sufficient and stays behind them.
int sort_sufficient(SolverModel *model, IisWork *work) {
  IusResult *ius = model->ius_result;
  int level = 0;
  model_get_int_param(model, ZK_IPARAM_IUS_ANALYZE_LEVEL, &level);
  if (!(level & 8)) return 0;
  for (int k = 0; k < ius->num_ius_cols; ++k) {
    ColBounds bounds;
    if (read_bounds(model, ius->cols[k], &bounds) != 0 ||
        set_bounds(model, bounds.col, 0.0, 0.0) != 0)
      return ZKERR_INTERNAL_ERROR;
    const int rc = ius_solve_submodel(model, work);
    if (put_back(model, bounds) != 0) return ZKERR_INTERNAL_ERROR;
    if (rc != 0) return rc;
    const int status = work->last_status;
    // A local solver's optimum bounds the model near its point only: it proves no column
    // sufficient, and neither does a feasible point.
    const bool local_only = work->is_nlp && (status == 5 || status == 8);
    if (status == 1 || status == 2) {
      std::swap(ius->cols[k], ius->cols[ius->num_suf_cols++]);
    } else if (!is_infeasible(status) && status != 4 && status != kUndecided && !local_only) {
      // Any other status answers nothing, and an incomplete answer is not given.
      return ZKERR_NUMERIC_INSTABILITY;
    }
  }
  return 0;
}

// Runs the ray search or the deletion filter over every column in index order; every column
// either leaves fixed gets its bounds back, whatever the outcome.
int ius_search(SolverModel *model, IisWork *work, bool from_ray) {
  IusResult *ius = model->ius_result;
  ius->num_suf_cols = ius->num_ius_cols = 0;
  work->tag.clear();
  std::vector<ColBounds> fixed;
  int rc = 0;
  if (from_ray) {
    rc = ray_search(model, work, &fixed);
  } else {
    std::vector<int> order(static_cast<size_t>(work->n));
    for (int j = 0; j < work->n; ++j) order[j] = j;
    rc = filter_columns(model, work, order, &fixed);
  }
  int restored = 0;
  for (const ColBounds &bounds : fixed)
    if (put_back(model, bounds) != 0) restored = ZKERR_INTERNAL_ERROR;
  if (rc == 0) rc = restored;
  if (rc == 0) rc = sort_sufficient(model, work);
  return rc;
}

// Chooses the method, runs it and writes the summary.
int ius_run(SolverModel *model, const IisModelEdits &edits, const SolveRequest &request,
            const std::vector<double> &caller_ray) {
  IusResult *ius = model->ius_result;
  IisWork work;
  work.edits = &edits;
  work.request = request;
  work.caller_ray = caller_ray;
  if (model_get_info(model, ZK_IINFO_NUM_VARS, &work.n) != 0 ||
      model_get_info(model, ZK_IINFO_NUM_CONS, &work.m) != 0 ||
      model_get_info(model, ZK_IINFO_NUM_NONZ, &work.nz) != 0)
    return ZKERR_INTERNAL_ERROR;
  work.is_lp = ius->is_lp;
  work.is_mip = ius->is_mip;
  work.is_nlp = ius->is_nlp;
  work.is_qcp = ius->is_qcp;
  work.is_socp = ius->is_socp;
  // A nonlinear model leaves the choice of its solver to the model.
  work.top_method = 0;
  work.top_alt_method = work.is_nlp ? 0 : 1;
  work.leaf_method = work.is_nlp ? 0 : 2;
  work.leaf_alt_method = work.is_nlp ? 0 : 1;
  work.first_solve = 1;
  work.norm = work.method = 0;
  add_iterations(model, ius);
  model_get_int_param(model, ZK_IPARAM_IIS_PRINT_LEVEL, &work.print_level);
  int method = 0, model_class = 0;
  model_get_int_param(model, ZK_IPARAM_IIS_METHOD, &method);
  model_get_info(model, kModelClassInfo, &model_class);
  int rc = ius_search(model, &work, (method == 0 || method == 5) && model_class == kClassLp);
  if (rc == 0) model_get_int_param(model, ZK_IPARAM_IUS_ANALYZE_LEVEL, &ius->level);
  callback_dispatch(model, ius->start, -1.0, kLocSolveEnd, 1);
  const PackedTimeStamp now = tstamp_now();
  ius->elapsed = tstamp_diff(&now, &ius->start);
  iis_log_at(
      model, work.print_level,
      "\n\n*** %s ***\n\nNumber of necessary  columns = %8d \nNumber of sufficient columns = "
      "%8d \nSimplex iters                = %8g (%g)\nBarrier iters                = "
      "%8g\nNonlinear iters              = %8g\nNumber of nodes              = %8d\nTime "
      "(sec.)                  = %8d\n\n",
      rc == 0 ? " IUS final results   " : "IUS (partial) results", ius->num_ius_cols,
      ius->num_suf_cols, ius->sim_iters, 0.0, ius->bar_iters, ius->nlp_iters,
      std::max(ius->num_lp_solves, std::max(ius->num_nlp_solves, ius->num_mip_solves)),
      static_cast<int>(tstamp_seconds(ius->elapsed)));
  return rc;
}

// The status the last solve left: a MIP by its branch-and-bound status when it has one, else
// (and any other model) by its continuous solve.
int last_status(SolverModel *model, bool is_mip, int *status) {
  if (is_mip && model->mip_solution) return model_get_info(model, ZK_IINFO_MIP_STATUS, status);
  if (!model->lp_solution) return ZKERR_INFO_NOT_AVAILABLE;
  return model_get_info(model, ZK_IINFO_MODEL_STATUS, status);
}

// Whether the integer model is proven unbounded with every column outside the set found fixed
// at 0, by one branch-and-bound solve; every column fixed gets its bounds back.
int set_keeps_mip_unbounded(SolverModel *model, const IisModelEdits &edits,
                            const SolveRequest &request, bool *unbounded) {
  IusResult *ius = model->ius_result;
  IisWork work;
  work.edits = &edits;
  work.request = request;
  work.is_mip = 1;
  const std::vector<int> members(ius->cols, ius->cols + ius->num_ius_cols);
  std::vector<ColBounds> fixed;
  int rc = 0;
  for (int j = 0; j < model->num_cols; ++j) {
    if (std::find(members.begin(), members.end(), j) != members.end()) continue;
    ColBounds bounds;
    if (read_bounds(model, j, &bounds) != 0 || set_bounds(model, j, 0.0, 0.0) != 0) {
      rc = ZKERR_INTERNAL_ERROR;
      break;
    }
    fixed.push_back(bounds);
  }
  if (rc == 0) rc = ius_solve_mip_submodel(model, &work);
  for (const ColBounds &bounds : fixed)
    if (put_back(model, bounds) != 0 && rc == 0) rc = ZKERR_INTERNAL_ERROR;
  *unbounded = rc == 0 && work.last_status == kSolStatusUnbounded;
  return rc;
}

// Searches a MIP through its LP relaxation, and the MIP itself by branch and bound when the
// relaxation gives no set or its set does not keep the MIP unbounded (the relaxation of
// w + 2x + 4y = 1 stays unbounded with w fixed at 0, the integer model has no point then): the
// column types go and come back on every path.
int ius_mip(SolverModel *model, int print_level, const IisModelEdits &edits,
            const SolveRequest &request, const std::vector<double> &caller_ray) {
  IusResult *ius = model->ius_result;
  std::vector<char> types(model->num_cols + 1);
  ZK_CALL(query_var_types(model, types.data()));
  ZK_CALL(load_var_types(model, nullptr));
  int rc = 0, status = 0;
  if (!model->lp_solution || model->lp_solution->model_status != kSolStatusUnbounded) {
    iis_log_at(model, print_level, "\nSolving the LP relaxation ... ");
    SolveOutcome outcome;
    rc = dispatch_solve(model, request, &outcome);
    status = outcome.status;
  } else {
    status = kSolStatusUnbounded;
  }
  bool searched = false;
  if (rc == 0 && status == kSolStatusUnbounded) {
    iis_log_at(model, print_level, "\nSearching for an IUS in the unbounded LP relaxation ...");
    ius->sim_iters = ius->bar_iters = ius->nlp_iters = 0.0;
    ius->is_mip = 0;
    rc = ius_run(model, edits, request, caller_ray);
    ius->is_mip = 1;
    searched = true;
  }
  const int reloaded = load_var_types(model, types.data());
  if (rc != 0) return rc;
  if (reloaded != 0) return reloaded;
  if (searched && ius->num_suf_cols + ius->num_ius_cols > 0) {
    bool unbounded = false;
    ZK_CALL(set_keeps_mip_unbounded(model, edits, request, &unbounded));
    if (unbounded) return 0;
  }
  return ius_run(model, edits, request, {});
}

// The primal ray the caller's last solve left, or nothing.
std::vector<double> ray_of(SolverModel *model) {
  std::vector<double> ray(static_cast<size_t>(model->num_cols));
  if (simplex_extreme_ray(model, nullptr, ray.data(), nullptr) != 0) ray.clear();
  return ray;
}

// Sets the analysis level of the call on the search's copy of the model (2024 for a level
// outside 1 to 15) and runs the search there.
int search_on_copy(SolverModel *search, SolverModel *caller, int level, int print_level,
                   const IisModelEdits &edits, const SolveRequest &request) {
  ZK_CALL(model_set_int_param(search, ZK_IPARAM_IUS_ANALYZE_LEVEL, level));
  IusResult *ius = caller->ius_result;
  // The interior-point solver of quadratic and cone models answers an unbounded model with
  // "infeasible or unbounded" (status 6), which decides no column's test; with nonlinear parts
  // such a model goes to the local solver, which tells the two apart.
  if ((ius->is_qcp || ius->is_socp) && !ius->is_nlp) return ZKERR_NOT_SUPPORTED;
  const IisStopRelay relay(search, caller);
  const std::vector<double> caller_ray = ray_of(caller);
  return ius->is_mip ? ius_mip(search, print_level, edits, request, caller_ray)
                     : ius_run(search, edits, request, caller_ray);
}

}  // namespace

int ius_find(SolverModel *model, int level, const IisModelEdits &edits) {
  int counts[8] = {0, 0, 0, 0, 0, 0, 0, 0};
  const int items[8] = {ZK_IINFO_NUM_BIN,      ZK_IINFO_NUM_INT,         ZK_IINFO_NUM_QC_NONZ,
                        ZK_IINFO_NUM_NLP_NONZ, ZK_IINFO_NUM_NLPOBJ_NONZ, ZK_IINFO_NUM_CONE_NONZ,
                        ZK_IINFO_NUM_VARS,     ZK_IINFO_NUM_CONS};
  for (int k = 0; k < 8; ++k)
    if (model_get_info(model, items[k], &counts[k]) != 0) return ZKERR_INTERNAL_ERROR;
  const bool is_mip = counts[0] + counts[1] > 0;
  // Only a solve that ended unbounded is searched: the other statuses say nothing of a ray. A
  // refused call keeps the set of the last search.
  int status = 0;
  if (last_status(model, is_mip, &status) != 0 || status != kSolStatusUnbounded)
    return ZKERR_INFO_NOT_AVAILABLE;
  ZK_CALL(model_alloc_ius(model));
  IusResult *ius = model->ius_result;
  ius->is_mip = is_mip;
  ius->is_qcp = counts[2] > 0;
  ius->is_nlp = counts[3] > 0;
  ius->is_socp = counts[5] > 0;
  ius->is_lp = !ius->is_mip && !ius->is_qcp && !ius->is_nlp && !ius->is_socp;
  ius->start = tstamp_now();

  int print_level = 0;
  model_get_int_param(model, ZK_IPARAM_IIS_PRINT_LEVEL, &print_level);
  // The sub-solves of the search: the continuous solver reports at the search's print level, the
  // others are quiet; cold starts, and a verdict taken on the model itself.
  SolveRequest request = solve_request_of(model, 0);
  request.lp_print_level = print_level;
  request.nlp_print_level = 0;
  request.restart = 0;
  request.ius_solution = 1;
  request.allow_break = 1;
  IisSearchModel search;
  int rc = search.open(model, IisSearchModel::Result::kIus);
  ius->busy = 1;
  if (rc == 0) rc = search_on_copy(search.model(), model, level, print_level, edits, request);
  ius->status = rc;
  ius->busy = 0;
  return rc;
}
