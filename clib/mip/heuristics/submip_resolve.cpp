// The restart and the switched-parameter sub-MIP (see submip_resolve.h).
#include "mip/heuristics/submip_resolve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/timestamp.h"
#include "mip/context/best_bound.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/gap_test.h"
#include "mip/context/mip_params.h"
#include "mip/context/mip_view.h"
#include "mip/context/search_outcome.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/context/submip_request.h"
#include "mip/context/work_clock.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/heuristics/submip_support.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// The debug point's name of the bounds the restart's sub-MIP proves.
constexpr const char *kRestartOrigin = "restart sub-MIP";

// The sub-MIP's point offered without a progress row.
void offer_quietly(MipBnbContext *ctx, const double *x, double objective, int location,
                   int *error) {
  MipPointOffer offer = heuristic_point(x, objective, location);
  offer.log_progress = 0;
  heuristic_offer_point(ctx, offer, error);
}

SubMipSettings restart_settings(MipBnbContext *ctx, const SubMipReference &r, int heu_level) {
  SubMipSettings s;
  s.time_limit = s.time_limit_copy = submip_time_left(ctx);
  s.print_level =
      submip_is_heuristic(ctx) ? std::min(ctx->settings.print_level, 2) : ctx->settings.print_level;
  s.cutoff_flag = r.kind;
  s.cutoff_objective = r.objective;
  s.parent_cutoff = ctx->incumbent.incumbent_obj;
  s.submip_mode = submip_is_heuristic(ctx) ? 1 : 2;
  s.aopt_time_limit = ctx->model->mip_solution->time_to_stop;
  s.presolve_level = kRestartPresolveLevel;
  s.heu_level = heu_level;
  s.parent_graph = ctx->conflict_graph;
  s.debug = ctx->debug;
  submip_inherit_ref_mode(ctx, &s);
  if (ctx->incumbent.mip_callback) {
    s.callback = &bnbheu_submip_postsolve_callback;
    s.callback_data = ctx;
  }
  return s;
}

// Raises the best bound to x (never beyond the incumbent), as `origin` proved it, and publishes
// it.
int raise_bound(MipBnbContext *ctx, double x, const char *origin) {
  if (ctx->outcome.mip_status == 3)
    x = std::min(x, ctx->incumbent.incumbent_user_obj * ctx->lpdata.obj_sign);
  mipdebug_check_bound_claim(ctx, x, origin);
  return bandb_update_best_bound(ctx, x, nullptr, -1, 0, 0);
}

// The end reason and result of the sub-MIP's code. A code that is no stop (a set-up the sub-MIP
// refused, say) searched nothing: the search is left unfinished, never finished, since the
// restart took the tree away first and a finished search would claim its incumbent optimal.
int result_of(MipBnbContext *ctx, int code) {
  const int reason = submip_end_reason_of(code);
  ctx->outcome.end_reason = reason < 0 ? kEndUnfinished : reason;
  if (reason <= kEndFinished) return 0;
  if (ctx->outcome.mip_status == 5) ctx->outcome.mip_status = 3;
  return code;
}

// The objective row of the model (its own coefficients, model sense) held at the internal-sense
// value `level`; false when every objective column is fixed or there is none.
bool objective_row_at(const MipBnbContext *ctx, double level, SubMipLentRows *row) {
  const SolverModel *model = ctx->model;
  std::vector<int> cols;
  std::vector<double> coefs;
  bool free_column = false;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    if (model->obj_coef[j] == 0) continue;
    cols.push_back(j);
    coefs.push_back(model->obj_coef[j]);
    free_column = free_column || model->lower[j] < model->upper[j];
  }
  if (!free_column) return false;
  row->add('E', ctx->lpdata.obj_sign * level - model->obj_const, static_cast<int>(cols.size()),
           cols.data(), coefs.data());
  return true;
}

SubMipSettings level_settings(const MipBnbContext *ctx, const SubMipReference &r, double time_limit,
                              const SubMipLentRows *row, const MipParamBlock *params) {
  SubMipSettings s;
  s.params = params;
  // Two seconds of slack on the wall clock under a time limit; without one (-1) the level's
  // sub-MIP gets none either, not a limit of one second.
  s.time_limit = time_limit >= 0 ? time_limit + 2 : -1;
  s.time_limit_copy = time_limit;
  submip_set_search_reference(ctx, r, &s);
  s.node_limit = kSwitchedNodeLimit;
  s.presolve_level = kSwitchedPresolveLevel;
  s.heu_level = 1;
  s.lent_rows = row;
  s.parent_graph = ctx->conflict_graph;
  return s;
}

// Whether the sub-MIP can hold the objective row at one level: a term of the row as large as
// kLevelTermLimit in magnitude leaves too few digits for the levels a grid step apart (the terms
// of huge columns cancel to the small objective), and a proof that a level is empty would rest
// on rounding.
constexpr double kLevelTermLimit = 1e8;
bool level_row_exact(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  for (int k = 0; k < lp.obj_count; ++k) {
    const int j = lp.obj_index[k];
    const double reach =
        std::max(std::fabs(ctx->node.col_lower[j]), std::fabs(ctx->node.col_upper[j]));
    if (std::fabs(lp.obj_value[k]) * reach >= kLevelTermLimit) return false;
  }
  return true;
}

// Whether no point better than the incumbent (or the cutoff) can lie at or above the bound.
bool levels_exhausted(MipBnbContext *ctx) {
  const double cutoff = ctx->incumbent.incumbent_obj, tol = 1e-9 * (std::fabs(cutoff) + 1);
  return bandb_user_tolerance_met(ctx) || cutoff <= ctx->bounds.best_bound + tol ||
         node_round_objective_bound(ctx, ctx->bounds.best_bound) > cutoff + tol;
}

// One level: the sub-MIP over the points of objective `level`. 1 when it found the incumbent
// there, 0 when it proved there is no better point there, -1 when it settled nothing; *rc
// receives a stop or an error. The sub-MIP starts from `params`.
int search_level(MipBnbContext *ctx, double level, double time_limit, const MipParamBlock *params,
                 int *rc) {
  SubMipLentRows level_row, row;
  if (!objective_row_at(ctx, level, &level_row)) return -1;
  if (!submip_rows_to_obey(ctx, &level_row, &row)) {
    *rc = ZKERR_OUT_OF_MEMORY;
    return -1;
  }
  const double s = ctx->lpdata.obj_sign;
  SubMipReference r = submip_reference_of(ctx);
  SubMipShape shape;
  if (!submip_shape_with_own_senses(ctx, &shape)) {
    *rc = ZKERR_OUT_OF_MEMORY;
    return -1;
  }
  SubMipSettings settings = level_settings(ctx, r, time_limit, &row, params);
  settings.shape = &shape;
  SubMipReport report;
  const int code = submip_solve_counted(ctx, &settings, &report);
  MipSolution *mip = ctx->model->mip_solution;
  int found = -1, offer_error = 0;
  // Only a search to its end proves that the level holds nothing better than the reference.
  const bool searched = code == 0 && !report.tolerance_stop;
  if (submip_holds_solution(mip->status)) {
    const bool known_stands = mip->status == kSubMipStatusOptimal;
    mip->status = kSubMipStatusFeasible;
    if (r.saved && !(s * r.saved_objective > s * mip->obj)) {
      if (known_stands && searched) found = 0;
    } else {
      const std::vector<double> x(mip->x, mip->x + ctx->lpdata.col_count);
      const double c0 = ctx->incumbent.incumbent_obj;
      offer_quietly(ctx, x.data(), mip->obj, kFoundBySubMip, &offer_error);
      r.saved = false;
      if (ctx->incumbent.incumbent_obj < c0) found = 1;
    }
  } else {
    // A record left unknown proves nothing about the level.
    const bool proven = searched && mip->status == kSubMipStatusInfeasible;
    mip->status = proven ? kSubMipStatusInfeasible : kSubMipStatusUnknown;
    if (proven) found = 0;
  }
  if (r.saved) submip_put_back(ctx, r);
  if (offer_error == ZKERR_USER_INTERRUPT || code == ZKERR_USER_INTERRUPT) {
    *rc = ZKERR_USER_INTERRUPT;
  } else if (code == ZKERR_OUT_OF_MEMORY || code == 2015 || code == 2037) {
    *rc = code;
  } else {
    *rc = offer_error;
  }
  return found;
}

}  // namespace

int bnbheu_objective_level_search(MipBnbContext *ctx, double time_limit, int mode, int *optimal) {
  *optimal = 0;
  if (mode != -1 || ctx->bounds.obj_grid <= 0 || ctx->bounds.obj_step <= 0 ||
      10 * std::fabs(ctx->bounds.best_bound) > 1e8 || ctx->lpdata.has_nonlinear ||
      !level_row_exact(ctx))
    return 0;
  if (const int rc = node_flush_int_bounds(ctx)) return rc;
  MipParamBlock p = ctx->params;
  p.mip_heulevel = 1;
  p.mip_branchrule = 2;
  p.mip_nodeselrule = 1;
  int rc = 0;
  while (rc == 0 && 10 * std::fabs(ctx->bounds.best_bound) <= 1e8) {
    if (levels_exhausted(ctx)) {
      *optimal = 1;
      break;
    }
    const double level = node_round_objective_bound(ctx, ctx->bounds.best_bound);
    const int found = search_level(ctx, level, time_limit, &p, &rc);
    if (rc != 0 || found < 0) break;
    if (found == 0) {
      // No point has the level's value: the next one on the grid is the least left.
      const double before = ctx->bounds.best_bound;
      rc = raise_bound(ctx, before + ctx->bounds.obj_step, "objective level search");
      if (!(ctx->bounds.best_bound > before)) break;
      continue;
    }
    // The new incumbent lies at the bound.
    *optimal = ctx->incumbent.incumbent_obj <= level + 1e-9 * (std::fabs(level) + 1) ? 1 : 0;
    break;
  }
  return rc;
}

int bnbheu_submip_postsolve_callback(SolverModel *, void *data, double objective, const double *x) {
  auto *ctx = static_cast<MipBnbContext *>(data);
  int error = 0;
  offer_quietly(ctx, x, objective, kFoundInTree, &error);
  return error == ZKERR_USER_INTERRUPT ? 1 : 0;
}

int bnbheu_restart_heuristic_level(int h0, double g, bool in_heuristic_submip) {
  if (h0 <= 1) return h0;
  int h = h0;
  if (in_heuristic_submip && g < 0.1) {
    h = 1;
  } else {
    if (h0 > 4 && g > 0.01) ++h;
    if (g > 1e-4) {
      if (g > 0.01) ++h;
    } else if (h > 2) {
      --h;
    }
  }
  if (g < 0.001 && h >= 2) h = 2;
  return h + 1;
}

double bnbheu_reference_gap(double reference, double best_bound, double obj_sign) {
  return std::fabs(obj_sign * reference - best_bound) / (std::fabs(reference) + 1);
}

double bnbheu_switched_time_limit(int has_time_limit, double time_left) {
  constexpr double kLongest = 100;
  return has_time_limit ? std::min(kLongest, std::max(0.0, time_left) / 30) : kLongest;
}

int bnbheu_submip_resolve(MipBnbContext *ctx) {
  if (const int rc = node_flush_int_bounds(ctx)) return rc;
  const double s = ctx->lpdata.obj_sign;
  SubMipReference r = submip_reference_of(ctx);
  const double g = bnbheu_reference_gap(r.objective, ctx->bounds.best_bound, s);
  const int h =
      bnbheu_restart_heuristic_level(ctx->settings.heu_level, g, submip_is_heuristic(ctx));
  MipParamBlock params = ctx->params;
  submip_keep_barrier_root(ctx, &params);
  // The rows the search holds as equations are the sub-MIP's with their own senses, in its
  // problem alone.
  SubMipShape shape;
  if (!submip_shape_with_own_senses(ctx, &shape)) return ZKERR_OUT_OF_MEMORY;
  SubMipLentRows cuts;
  if (!submip_rows_to_obey(ctx, nullptr, &cuts)) return ZKERR_OUT_OF_MEMORY;
  SubMipSettings settings = restart_settings(ctx, r, h);
  settings.params = &params;
  settings.shape = &shape;
  settings.lent_rows = &cuts;
  SubMipCounters counters;
  SubMipReport report;
  const int code = submip_solve_counted(ctx, &settings, &report, &counters);
  MipSolution *mip = ctx->model->mip_solution;
  const int status = mip->status;
  int rc = 0;
  // A sub-MIP that ended nodes by the tolerance proved only the bound it hands back.
  const bool proven = !report.tolerance_stop;
  if (!submip_is_heuristic(ctx)) {
    if (status != kSubMipStatusInfeasible || !proven)
      rc = raise_bound(ctx, counters.parent_bound, kRestartOrigin);
    else if (ctx->outcome.mip_status == 3)
      rc = raise_bound(ctx, ctx->incumbent.incumbent_user_obj * s, kRestartOrigin);
    else
      rc = raise_bound(ctx, r.kind < 2 ? counters.parent_bound : r.objective * s, kRestartOrigin);
  }
  int offer_error = 0;
  if (submip_holds_solution(status)) {
    if (!r.saved || s * mip->obj < s * r.saved_objective) {
      const std::vector<double> x(mip->x, mip->x + ctx->lpdata.col_count);
      offer_quietly(ctx, x.data(), mip->obj, kFoundInTree, &offer_error);
      r.saved = false;
    }
    // An optimal sub-MIP that proved its point hands back that point's objective as the bound
    // (raised above); one that met the user's tolerance hands back the bound it reached, which
    // stays: the grid values between it and the incumbent were not searched.
    if (report.tolerance_stop) ctx->outcome.mip_status = 5;
  } else if (code != 0) {
    mip->status = kSubMipStatusUnknown;
  } else {
    mip->status = kSubMipStatusInfeasible;
    if (r.kind != 0 && proven && !submip_is_heuristic(ctx))
      rc = raise_bound(ctx, std::max(counters.parent_bound, r.objective * s), kRestartOrigin);
  }
  if (r.saved) submip_put_back(ctx, r);
  if (offer_error == ZKERR_USER_INTERRUPT) {
    ctx->outcome.end_reason = kEndInterrupt;
    return offer_error;
  }
  const int result = result_of(ctx, code);
  return result ? result : (offer_error ? offer_error : rc);
}

int bnbheu_switched_parameter_submip(MipBnbContext *ctx, int *stop_reason, int level) {
  *stop_reason = 0;
  if (const int rc = node_flush_int_bounds(ctx)) return rc;
  const double s = ctx->lpdata.obj_sign;
  // A budget on the work clock, the same on every run, held to as many seconds of wall time.
  const double c = bnbheu_switched_time_limit(bnbwork_limited(ctx), bnbwork_time_left(ctx, 0));
  SubMipReference r = submip_reference_of(ctx);
  MipParamBlock p = ctx->params;
  p.mip_heulevel = level;
  if (level == 1) {
    p.mip_strongbranchlevel = std::min(p.mip_strongbranchlevel, 1);
    p.mip_treereorderlevel = std::min(p.mip_treereorderlevel, 1);
    p.mip_cutlevel_tree = 0;
  }
  SubMipShape shape;
  if (!submip_shape_with_own_senses(ctx, &shape)) return ZKERR_OUT_OF_MEMORY;
  SubMipLentRows cuts;
  if (!submip_rows_to_obey(ctx, nullptr, &cuts)) return ZKERR_OUT_OF_MEMORY;
  SubMipSettings settings;
  settings.shape = &shape;
  settings.lent_rows = &cuts;
  settings.time_limit = settings.time_limit_copy = submip_time_left(ctx);
  submip_set_budget(&settings, c);
  submip_set_search_reference(ctx, r, &settings);
  settings.node_limit = kSwitchedNodeLimit;
  settings.presolve_level = kSwitchedPresolveLevel;
  settings.heu_level = level;
  settings.params = &p;
  settings.parent_graph = ctx->conflict_graph;
  settings.debug = ctx->debug;
  SubMipReport report;
  const int code = submip_solve_counted(ctx, &settings, &report);
  MipSolution *mip = ctx->model->mip_solution;
  mip->lp_count = ctx->stats.lp_count;
  mip->branch_count = ctx->stats.branch_count;
  mip->sim_iters = ctx->stats.sim_iters;
  mip->bar_iters = ctx->stats.bar_iters;
  mip->nlp_iters = ctx->stats.nlp_iters;
  int offer_error = 0;
  if (submip_holds_solution(mip->status)) {
    mip->status = kSubMipStatusFeasible;
    if (!r.saved || s * r.saved_objective > s * mip->obj) {
      const std::vector<double> x(mip->x, mip->x + ctx->lpdata.col_count);
      offer_quietly(ctx, x.data(), mip->obj, kFoundBySubMip, &offer_error);
      r.saved = false;
    }
  } else {
    mip->status = code != 0 ? kSubMipStatusUnknown : kSubMipStatusInfeasible;
  }
  if (r.saved) submip_put_back(ctx, r);
  if (offer_error == ZKERR_USER_INTERRUPT) {
    *stop_reason = kEndInterrupt;
    return offer_error;
  }
  const int reason = submip_end_reason_of(code);
  *stop_reason = reason < 0 ? kEndUnfinished : reason;
  if (reason < 0) return 0;
  if (code) return code;
  return offer_error;
}

int bnbheu_objective_levels_run(const MipView &view, HeuristicCall &call) {
  return bnbheu_objective_level_search(view.records, call.time_limit, -1, &call.result);
}

int bnbheu_submip_resolve_run(const MipView &view, HeuristicCall &) {
  return bnbheu_submip_resolve(view.records);
}

int bnbheu_switched_submip_run(const MipView &view, HeuristicCall &call) {
  return bnbheu_switched_parameter_submip(view.records, &call.result, call.mode);
}
