// The restart in place of the tree search (see submip_resolve.h).
#include "mip/submip_resolve.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/timestamp.h"
#include "mip/bnb_context.h"
#include "mip/incumbent.h"
#include "mip/node_changes.h"
#include "mip/root_bookkeeping.h"
#include "mip/submip_solve.h"
#include "mip/tree_bounds.h"
#include "mip/tree_search_support.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Runs the remaining problem as one sub-MIP and folds its answer into the running solve. The
// sub-MIP writes its result into the same MipSolution that holds the incumbent, so reference_of
// copies that point out before the solve and put_back restores it when nothing better came. Work
// counters go out through counters_of and return through take_counters. Objectives in model sense
// are multiplied by obj_sign before they are compared or used as bounds, which are in minimising
// sense.
constexpr int kStatusOptimal = 1;
// The record's status 3 means infeasible, while outcome.mip_status 3 goes with an incumbent; the
// two scales must not be mixed.
constexpr int kStatusInfeasible = 3;
constexpr int kStatusFeasible = 5;
constexpr int kStatusLocallyOptimal = 8;
constexpr int kStatusUnknown = 12;

// The objective the sub-MIP must beat (model sense) and its kind: 2 the incumbent's (or a
// tighter user cutoff), the user cutoff's kind without an incumbent, else 0.
struct Reference {
  int kind = 0;
  double objective = 0;
  bool saved = false;  // the incumbent is kept aside and stands unless the sub-MIP beats it
  double saved_objective = 0;
  std::vector<double> saved_x;
};

Reference reference_of(const MipBnbContext *ctx) {
  Reference r;
  const double s = ctx->lpdata.obj_sign;
  const MipSolution *mip = ctx->model->mip_solution;
  if (ctx->outcome.mip_status == 3 && mip->x) {
    r.kind = 2;
    r.objective = r.saved_objective = mip->obj;
    r.saved = true;
    r.saved_x.assign(mip->x, mip->x + std::min(mip->cols_held, ctx->lpdata.col_count));
    // The sign makes one test serve both senses. Minimising with incumbent 100 and cutoff 95, 100
    // > 95 gives objective 95; maximising with 100 and 105, -100 > -105 gives 105. saved_objective
    // stays 100 in both.
    if (ctx->incumbent.usecutoffobj && s * r.objective > s * ctx->incumbent.cutoffobj)
      r.objective = ctx->incumbent.cutoffobj;
  } else if (ctx->incumbent.usecutoffobj) {
    r.kind = ctx->incumbent.usecutoffobj;
    r.objective = ctx->incumbent.cutoffobj;
  }
  return r;
}

bool heuristic_submip(const MipBnbContext *ctx) {
  return ctx->settings.is_submip && ctx->settings.submip_mode <= 1;
}

// The bound that seeds the sub-MIP: a heuristic sub-MIP passes on its parent's, a sub-MIP of mode
// 2 or more the larger of its own and its parent's, an ordinary solve its own.
double bound_reference(const MipBnbContext *ctx) {
  if (heuristic_submip(ctx)) return ctx->bounds.parent_bound;
  if (ctx->settings.submip_mode >= 2) return std::max(ctx->bounds.best_bound, ctx->bounds.parent_bound);
  return ctx->bounds.best_bound;
}

double time_left(const MipBnbContext *ctx) {
  if (!ctx->settings.has_time_limit) return -1;
  const PackedTimeStamp now = tstamp_now();
  const double spent = tstamp_seconds(tstamp_diff(&now, &ctx->stats.start_time));
  // Stops at 0, since a negative value would resemble -1, which means no limit: 12 seconds spent
  // of 10 gives 0, not -2.
  return std::max(0.0, ctx->settings.timlim - spent);
}

SubMipSettings restart_settings(const MipBnbContext *ctx, const Reference &r, int heu_level) {
  SubMipSettings s;
  s.time_limit = s.time_limit_copy = time_left(ctx);
  s.print_level = heuristic_submip(ctx) ? std::min(ctx->settings.print_level, 2)
                                        : ctx->settings.print_level;
  s.cutoff_flag = r.kind;
  s.cutoff_objective = r.objective;
  s.parent_cutoff = ctx->incumbent.incumbent_obj;
  // Non-zero in both cases, so the counters seed the sub-MIP; only mode 2 lets parent_bound rise
  // to the bound it proves.
  s.submip_mode = heuristic_submip(ctx) ? 1 : 2;
  s.aopt_time_limit = ctx->model->mip_solution->time_to_stop;
  s.presolve_level = kRestartPresolveLevel;
  s.heu_level = heu_level;
  return s;
}

SubMipCounters counters_of(const MipBnbContext *ctx) {
  SubMipCounters c;
  c.lp_count = ctx->stats.lp_count;
  c.branch_count = ctx->stats.branch_count;
  c.sim_iters = ctx->stats.sim_iters;
  c.bar_iters = ctx->stats.bar_iters;
  c.nlp_iters = ctx->stats.nlp_iters;
  c.stop_cause = ctx->outcome.stop_cause;
  c.last_incumbent_time = ctx->incumbent.last_incumbent_time;
  c.parent_bound = bound_reference(ctx);
  return c;
}

// Assigns and does not add, because the sub-MIP counted on from the seeded values: 500 LPs before
// and 40 inside come back as 540. The returned parent_bound is left to raise_bound.
void take_counters(MipBnbContext *ctx, const SubMipCounters &c) {
  ctx->stats.lp_count = c.lp_count;
  ctx->stats.branch_count = c.branch_count;
  ctx->stats.sim_iters = c.sim_iters;
  ctx->stats.bar_iters = c.bar_iters;
  ctx->stats.nlp_iters = c.nlp_iters;
  ctx->outcome.stop_cause = c.stop_cause;
  ctx->incumbent.last_incumbent_time = c.last_incumbent_time;
}

// Raises the best bound to x (never beyond the incumbent) and publishes it.
int raise_bound(MipBnbContext *ctx, double x) {
  if (ctx->outcome.mip_status == 3)
    x = std::min(x, ctx->incumbent.incumbent_user_obj * ctx->lpdata.obj_sign);
  return bandb_update_best_bound(ctx, x, nullptr, -1, 0, 0);
}

void put_back(MipBnbContext *ctx, const Reference &r) {
  MipSolution *mip = ctx->model->mip_solution;
  mip->status = kStatusFeasible;
  // Takes saved_objective, since r.objective may be a tighter cutoff that the saved point does not
  // reach.
  mip->obj = r.saved_objective;
  std::copy(r.saved_x.begin(), r.saved_x.end(), mip->x);
}

// The end reason and result of the sub-MIP's code.
int result_of(MipBnbContext *ctx, int code) {
  switch (code) {
    case ZKERR_OUT_OF_MEMORY:
    case ZKERR_INTERNAL_ERROR:
    case ZKERR_BRANCH_LIMIT:
      ctx->outcome.end_reason = kEndUnfinished;
      break;
    case ZKERR_ITERATION_LIMIT:
      ctx->outcome.end_reason = kEndIterations;
      break;
    case ZKERR_TIME_LIMIT:
      ctx->outcome.end_reason = kEndLimit;
      break;
    case ZKERR_USER_INTERRUPT:
      ctx->outcome.end_reason = kEndInterrupt;
      break;
    default:
      ctx->outcome.end_reason = kEndFinished;
      return 0;
  }
  // Reached only for the stop codes listed above: a tolerance end (5) falls back to 3, as the code
  // now tells why the search ended.
  if (ctx->outcome.mip_status == 5) ctx->outcome.mip_status = 3;
  return code;
}

}  // namespace

// Levels of 1 and below pass unchanged. Level 5 with g 0.02 rises twice to 7 and returns 8; level
// 4 with g 0.0005 is capped at 2 and returns 3; inside a heuristic sub-MIP any g below 0.1 returns
// 2.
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

int bnbheu_submip_resolve(MipBnbContext *ctx) {
  // Comes before the solve, because the sub-MIP copies the bounds the model holds when it starts.
  if (const int rc = node_flush_int_bounds(ctx)) return rc;
  const double s = ctx->lpdata.obj_sign;
  Reference r = reference_of(ctx);
  const double g = std::fabs(r.objective - ctx->bounds.best_bound) / (std::fabs(r.objective) + 1);
  const int h = bnbheu_restart_heuristic_level(ctx->settings.heu_level, g, heuristic_submip(ctx));
  int changed = 0;
  if (const int rc = bandb_rows_from_equality(ctx, &changed)) return rc;
  SubMipSettings settings = restart_settings(ctx, r, h);
  SubMipCounters counters = counters_of(ctx);
  SubMipReport report;
  const int code =
      bnbsolve_solve_submip(ctx->model, &settings, &counters, &report, ctx->msg_buf);
  take_counters(ctx, counters);
  MipSolution *mip = ctx->model->mip_solution;
  // Read once here, because the code below overwrites the field.
  const int status = mip->status;
  int rc = 0;
  // A heuristic sub-MIP leaves its best bound alone. Otherwise the sub-MIP's own bound is taken,
  // unless it ended infeasible: then the bound goes to the incumbent if there is one, else to the
  // reference for kind 2 and above.
  if (!heuristic_submip(ctx)) {
    if (status != kStatusInfeasible)
      rc = raise_bound(ctx, counters.parent_bound);
    else if (ctx->outcome.mip_status == 3)
      rc = raise_bound(ctx, ctx->incumbent.incumbent_user_obj * s);
    else
      rc = raise_bound(ctx, r.kind < 2 ? counters.parent_bound : r.objective * s);
  }
  int offer_error = 0;
  if (status == kStatusOptimal || status == kStatusFeasible || status == kStatusLocallyOptimal) {
    // Only a strictly better point replaces a saved one; an equal objective keeps the incumbent.
    // Maximising, 104 against a saved 100 passes as -104 < -100.
    if (!r.saved || s * mip->obj < s * r.saved_objective) {
      const std::vector<double> x(mip->x, mip->x + ctx->lpdata.col_count);
      bandb_new_incumbent(ctx, x.data(), mip->obj, -1, 0, 0, 0, -1.0, &offer_error,
                          kFoundInTree);
      // Without this, put_back below would overwrite the new point with the old one.
      r.saved = false;
    }
    if (report.tolerance_stop) ctx->outcome.mip_status = 5;
    // The test >= 3 admits both 3 and the tolerance end 5. A proven optimum closes the gap to the
    // incumbent.
    if (!heuristic_submip(ctx) && status == kStatusOptimal && ctx->outcome.mip_status >= 3)
      ctx->bounds.best_bound = ctx->incumbent.incumbent_user_obj * s;
  } else if (code != 0) {
    mip->status = kStatusUnknown;
  } else {
    mip->status = kStatusInfeasible;
    // With a reference, no point means only that none beats it, so the bound may rise to the
    // reference but not fall below the sub-MIP's own.
    if (r.kind != 0 && !heuristic_submip(ctx))
      rc = raise_bound(ctx, std::max(counters.parent_bound, r.objective * s));
  }
  // Comes after the status writes above, so a kept incumbent ends as feasible and not as unknown
  // or infeasible.
  if (r.saved) put_back(ctx, r);
  if (offer_error == ZKERR_USER_INTERRUPT) {
    ctx->outcome.end_reason = kEndInterrupt;
    return offer_error;
  }
  const int result = result_of(ctx, code);
  // The sub-MIP's stop code outranks an error of the incumbent update, which outranks one from
  // raising the bound.
  return result ? result : (offer_error ? offer_error : rc);
}
