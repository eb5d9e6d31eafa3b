// The driver's steps at the root after the root cuts (see root_steps.h).
#include "mip/tree/root_steps.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/timestamp.h"
#include "mip/analysis/bound_links.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/gap_test.h"
#include "mip/context/submip_request.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/propagation/propagator_family.h"
#include "mip/propagation/reduced_cost_data.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/root_bookkeeping.h"
#include "mipdata/bbipdata.h"
#include "mipdata/column_classes.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kStatusInfeasible = 3;
constexpr int kRootPassLimit = 2;

bool has_incumbent(const MipBnbContext *ctx) {
  return ctx->outcome.mip_status == 3;
}

bool incumbent_or_cutoff(const MipBnbContext *ctx) {
  return has_incumbent(ctx) || ctx->incumbent.usecutoffobj != 0;
}

bool solved(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal;
}

double seconds_since_start(const MipBnbContext *ctx) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &ctx->stats.start_time));
}

// The root relaxation solved again from the model as it stands.
int resolve_root(MipBnbContext *ctx) {
  int status = 0, below = 0;
  const int kind = ctx->settings.is_submip ? kRelaxCallTree : kRelaxCallRoot;
  bandb_solve_relaxation(ctx, &status, ctx->settings.timlim, -1, kind, ctx->work.work_i.data(), 0,
                         &below, 0, bandb_current_bound(ctx), 1);
  return status;
}

// What a relaxation of the root pass leaves: 1 when it settled the root (infeasible, failed,
// or its point integral and taken as the solution), else 0 with the rounding run on a
// fractional point.
int settled_by_relaxation(MipBnbContext *ctx, int status, int *error) {
  const int outcome = bandb_relaxation_outcome(ctx, status, 0, error);
  if (outcome == kOutcomeRestored) return 1;
  if (outcome == kOutcomeSettled) {
    if (*error == 0) *error = bandb_close_on_infeasible(ctx);
    if (*error == 0) ctx->outcome.end_reason = kEndFinished;
    return 1;
  }
  if (*error != 0 || !solved(status)) return 0;
  BbIpData &ip = ctx->ipdata;
  std::vector<int> &list = ip.int_fractional_list;
  if (static_cast<int>(list.size()) < ip.int_col_count) return 0;
  int fixed_fractional = 0;
  const int fractional =
      bbipdata_collect_fractional(&ip, ctx->relax.snapshot.x.data(), list.data(), nullptr,
                                  &fixed_fractional, ctx->settings.inttol, ctx->settings.rel_int_tol);
  const RelaxationSnapshot &snap = ctx->relax.snapshot;
  // An integral point settles the root only when the candidate check takes it: one whose
  // integers within the tolerance break a row at their whole values leaves the root open, and
  // the tree branches on those integers.
  if (fractional == 0 && snap.obj * ctx->lpdata.obj_sign < ctx->incumbent.incumbent_obj &&
      bandb_verdict_takes(bandb_search_verdict(ctx, snap.x.data()))) {
    bandb_new_incumbent(ctx, snap.x.data(), snap.obj, -1, 1, 0, 0, ctx->settings.timlim, error,
                        kFoundAtRoot);
    if (has_incumbent(ctx)) bandb_settle_root(ctx);
    ctx->outcome.end_reason = kEndFinished;
    return 1;
  }
  if (fractional > 0 &&
      heuristic_wanted(ctx, HeuristicId::kRounding, MipCallPlace::kRootCutRound)) {
    HeuristicCall call;
    call.num_candidates = fractional;
    call.max_hard = kRoundingEffortNodes;
    *error = heuristic_run(ctx, HeuristicId::kRounding, MipCallPlace::kRootCutRound, call);
  }
  return 0;
}

// Node fixing at the root; 1 when it proved the root infeasible (the bound closed) or failed.
int settled_by_node_fixing(MipBnbContext *ctx, int *error) {
  const int fixed =
      propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootRelaxation, 0, error);
  if (*error) return 1;
  if (fixed >= 0) return 0;
  *error = bandb_close_on_infeasible(ctx);
  ctx->outcome.end_reason = kEndFinished;
  return 1;
}

// The short enumeration's allowance: max(0.1, min(1, T / 2)) seconds under the time limit T,
// else one second, counted in enumeration nodes at the pace of a release build (about 1.5
// million a second) so that whether it settles the model, and with which incumbents, is the
// same on every machine. The budget is set for the call and given back on return.
constexpr double kEnumerationNodesPerSecond = 1.5e6;

class EnumerationAllowance {
 public:
  explicit EnumerationAllowance(MipBnbContext *ctx)
      : settings_(&ctx->settings), saved_(ctx->settings.enumeration_node_limit) {
    const double limit = settings_->timlim;
    const double share = limit > -1 ? std::max(0.1, std::min(1.0, 0.5 * limit)) : 1.0;
    settings_->enumeration_node_limit = static_cast<long>(share * kEnumerationNodesPerSecond);
  }
  EnumerationAllowance(const EnumerationAllowance &) = delete;
  EnumerationAllowance &operator=(const EnumerationAllowance &) = delete;
  ~EnumerationAllowance() { settings_->enumeration_node_limit = saved_; }

 private:
  BnbSettings *settings_;
  long saved_;
};

// Whether the model is small enough, or its unit-range columns simple enough, to enumerate.
bool enumeration_fits(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  const std::vector<short> &classes = ctx->lpdata.col_class;
  int unit = 0, locked = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (static_cast<long>(ip.int_upper[p]) - ip.int_lower[p] != 1) continue;
    ++unit;
    const int j = ip.int_col_list[p];
    const short c = classes.empty() ? 0 : classes[j];
    locked += c == kColLockedUp || c == kColLockedDown;
  }
  // Fewer than 100 rows in any case: a slow root relaxation would let a large model in on a
  // slow machine only.
  return locked == unit || (unit < 100 && ctx->lpdata.row_count < 100);
}

}  // namespace

int bandb_root_node_step(MipBnbContext *ctx, int *round, int *error) {
  *error = 0;
  PropagatorCall pre;
  pre.pass = *round;
  pre.first_pass = *round == 0 ? 1 : 0;
  *error = propagator_run(ctx, PropagatorId::kNodePreprocess, MipCallPlace::kRootRelaxation, pre);
  if (*error) {
    ctx->outcome.end_reason = kEndUnfinished;
    return 1;
  }
  int probed = 0;
  if (pre.outcome.changes > 0) {
    probed = propagator_run_mode(ctx, PropagatorId::kRootProbing, MipCallPlace::kRootRelaxation, 0,
                                 error);
    if (*error) {
      ctx->outcome.end_reason = kEndUnfinished;
      return 1;
    }
  }
  if (pre.outcome.changes < 0 || probed < 0) {
    *error = bandb_close_on_infeasible(ctx);
    ctx->outcome.end_reason = kEndFinished;
    return 1;
  }
  ++*round;
  const bool resolved = pre.outcome.status != -1 && probed == 0;
  if (pre.outcome.changes == 0 && probed == 0 && !resolved) return 0;
  const int status = resolved ? pre.outcome.status : resolve_root(ctx);
  if (settled_by_relaxation(ctx, status, error)) return 1;
  if (*error || !solved(status) || !incumbent_or_cutoff(ctx)) return 0;
  if ((*error = bandb_reduced_cost_data(ctx, 1)) != 0) return 1;
  return settled_by_node_fixing(ctx, error);
}

int bandb_root_resolve_step(MipBnbContext *ctx, int *error) {
  *error = 0;
  const int status = resolve_root(ctx);
  if (settled_by_relaxation(ctx, status, error)) return 1;
  if (*error || !solved(status)) return 0;
  *error = bandb_reduced_cost_data(ctx, 1);
  return *error ? 1 : 0;
}

int bandb_root_enumeration(MipBnbContext *ctx, int *error) {
  *error = 0;
  const double limit = ctx->settings.timlim;
  const double left = limit > -1 ? limit - seconds_since_start(ctx) : -1;
  if (ctx->incumbent.usecutoffobj || has_incumbent(ctx) || ctx->settings.solver_type != 0 ||
      (left >= 0 && left <= 10))
    return 0;
  if (!enumeration_fits(ctx)) return 0;
  const int n = ctx->lpdata.col_count;
  const bool costs = ctx->relax.root_reduced_costs_valid &&
                     static_cast<int>(ctx->relax.root_reduced_costs.size()) >= n;
  HeuristicCall call;
  call.costs = costs ? ctx->relax.root_reduced_costs.data() : nullptr;
  int rc = 0;
  const bool held = mipdebug_region_holds(ctx, nullptr);
  {
    const EnumerationAllowance allowance(ctx);
    rc = heuristic_run(ctx, HeuristicId::kEnumeration, MipCallPlace::kRootRelaxation, call,
                       ctx->relax.snapshot.x.data(), ctx->relax.snapshot.obj);
  }
  if (rc == ZKERR_TIME_LIMIT) return 0;
  if (rc != 0) {
    *error = rc;
    ctx->outcome.end_reason = kEndUnfinished;
    return 1;
  }
  if (!call.result) return 0;
  // The search ran to its end: no point beats the incumbent, or the model has none.
  const double best =
      has_incumbent(ctx) ? ctx->lpdata.obj_sign * ctx->model->mip_solution->obj : 1e30;
  mipdebug_check_region_claim(ctx, held, best, "root enumeration");
  if (!has_incumbent(ctx)) {
    ctx->outcome.mip_status = 2;
    ctx->model->mip_solution->status = kStatusInfeasible;
    ctx->outcome.end_reason = kEndFinished;
  } else {
    bandb_settle_root(ctx);
  }
  return 1;
}

int bandb_mark_linked_rows(MipBnbContext *ctx) {
  if (ctx->branch.col_partner.empty() || !ctx->lpdata.row_matrix) return 0;
  bandb_mark_forcing_rows(ctx);
  return ctx->lpdata.row_count;
}

namespace {

// The reduced-cost fix-and-solve heuristic with the sub-MIP time factor `time_factor`. A run
// that proved the incumbent optimal settles the root; one that solved sub-MIPs solves the root
// relaxation again, since the sub-MIPs worked on the model. 1 when the root is settled (or
// *error is set).
int settled_by_reduced_cost_search(MipBnbContext *ctx, int time_factor, int *error) {
  if (!ctx->settings.reduced_cost_search || ctx->settings.heu_level < 2) return 0;
  int cuts = 0;
  cutpool_get_status(ctx->model, &cuts, nullptr);
  HeuristicCall call;
  call.cuts = &cuts;
  call.room = ctx->settings.root_cut_limit - cuts;
  call.time_factor = time_factor;
  const int submips = ctx->stats.rc_search_submips;
  *error = heuristic_run(ctx, HeuristicId::kReducedCostSearch, MipCallPlace::kRootCutRound, call);
  const int done = call.result;
  if (*error) {
    ctx->outcome.end_reason = kEndUnfinished;
    return 1;
  }
  if (done) {
    // Met tolerances leave the bound where it is; a proof closes it at the incumbent.
    if (done == 1 || ctx->bounds.best_bound > ctx->incumbent.incumbent_obj)
      *error = bandb_close_on_infeasible(ctx);
    ctx->outcome.end_reason = kEndFinished;
    return 1;
  }
  if (ctx->stats.rc_search_submips == submips) return 0;
  return bandb_root_resolve_step(ctx, error);
}

// The integer columns the global bounds fix (at a tree node the integer bounds are the node's).
long globally_fixed_integers(const MipBnbContext *ctx) {
  const BbIpData &ip = ctx->ipdata;
  long fixed = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    fixed += ctx->node.col_lower[j] == ctx->node.col_upper[j];
  }
  return fixed;
}

}  // namespace

int bandb_root_cut_heuristic_pass(MipBnbContext *ctx, int *error) {
  *error = 0;
  if (ctx->settings.is_submip || ctx->settings.heu_level <= 10) return 0;
  return settled_by_reduced_cost_search(ctx, 1, error);
}

int bandb_tree_restart_wanted(MipBnbContext *ctx, int after_incumbent, int node) {
  const BnbOutcome &o = ctx->outcome;
  if (!ctx->settings.tree_restart || ctx->blocks.block_count > 0 || ctx->settings.sparse_int_mode ||
      o.restart_disabled || o.resolve_request || ctx->settings.light_submip() ||
      bandb_nested_too_deep(ctx))
    return 0;
  const long ints = ctx->ipdata.int_col_count, fixed = globally_fixed_integers(ctx);
  const int open = ctx->tree.open_count;
  // The search's own relaxations: those of the heuristics' sub-MIPs, which the relaxation count
  // takes in as well, say nothing about how far the tree has come.
  const bool few_relaxations = ctx->relax.relax_solves < 1000;
  if (after_incumbent)
    return ints < 2 * fixed && few_relaxations && bandb_restart_gap(ctx) > 0.0005 && fixed > 50 &&
           open < 1000;
  const double bb = ctx->bounds.best_bound, z = std::max(ctx->incumbent.incumbent_obj, bb);
  const double rel = std::fabs(bb - z) / (std::fabs(z) + 1);
  if (ints < 2 * fixed && few_relaxations && (open < 1000 || open > 5000) && rel > 0.1) return 1;
  // An integral root with a fifth of the integers fixed for good and at least six still free at
  // the root's own bounds: the sub-MIP of what is left closes the small gap sooner than a tree.
  return !ctx->settings.is_submip && node == ctx->tree.root_node && open <= 1 &&
         ints < 5 * fixed && ints - bandb_fixed_integer_count(ctx) >= 6 && rel > 1e-5;
}

int bandb_root_passes(MipBnbContext *ctx, int *error) {
  *error = 0;
  if (ctx->settings.light_submip()) return 0;
  int round = 0;
  for (int pass = 0; pass < kRootPassLimit;) {
    const double cutoff = ctx->incumbent.incumbent_obj;
    if (pass > 0 && incumbent_or_cutoff(ctx) && settled_by_node_fixing(ctx, error)) return 1;
    if (bandb_root_node_step(ctx, &round, error)) return 1;
    const BnbOutcome &o = ctx->outcome;
    if (*error || o.resolve_request || (pass > 0 && o.restart_disabled) ||
        ctx->settings.heu_level <= 1)
      return *error ? 1 : 0;
    // The second pass gives the sub-MIPs three times the time.
    if (settled_by_reduced_cost_search(ctx, pass == 1 ? 3 : 1, error)) return 1;
    ++pass;
    if (!(ctx->incumbent.incumbent_obj < cutoff)) return 0;
    if (o.restart_disabled || o.resolve_request) continue;
    if (bandb_restart_pays(ctx)) return 0;
  }
  return 0;
}
