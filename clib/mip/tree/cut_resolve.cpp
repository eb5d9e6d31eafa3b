// The re-solve after a cut round (see cut_resolve.h).
#include "mip/tree/cut_resolve.h"

#include <algorithm>
#include <vector>

#include "mip/analysis/residual_rhs.h"
#include "mip/context/bnb_context.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/context/separation_workspace.h"
#include "mip/cuts/one_binary_cuts.h"
#include "mip/cuts/pool_cleanup.h"
#include "mip/cuts/pool_refresh.h"
#include "mip/cuts/variable_bounds.h"
#include "mip/heuristics/few_row_solver.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "mip/tree/incumbent.h"
#include "mip/tree/root_bookkeeping.h"
#include "mipdata/bbipdata.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"

namespace {

constexpr int kBarrierMethod = 3;
constexpr int kManyImpliedCuts = 11;
constexpr int kSettleResolves = 2;
// The location word of a point found by a cut round's relaxation.
constexpr int kFoundByCuts = 6;

bool at_root(const MipBnbContext *ctx) {
  return ctx->cuts.cut_node_depth == 0;
}

void clear_disagg_marks(MipBnbContext *ctx) {
  std::vector<int> &flags = ctx->lpdata.col_flags;
  for (int j = 0; j < ctx->lpdata.col_count && j < static_cast<int>(flags.size()); ++j)
    flags[j] &= ~kColOneBinaryUsed;
}

// The relaxation solve leaves the snapshot at the point the round separated: the steps that
// follow a solve read its point only after this takes it in. False when it cannot be read.
bool take_new_point(MipBnbContext *ctx) {
  return bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr) == 0;
}

// Solves again for the cuts the phase added; true while the status lets the phase go on, with
// the new point in the snapshot.
bool resolve_in_phase(MipBnbContext *ctx, ResolveAfterCuts *call) {
  call->status = divbandb_solve_cut_relaxation(ctx, call->in_tree);
  return call->status == kRelaxBasicOptimal && take_new_point(ctx);
}

// The implied-bound cuts at the new point and the removal of weak cuts, while the status is 2.
void implied_bound_phase(MipBnbContext *ctx, ResolveAfterCuts *call) {
  CutRoundCounts *k = call->counts;
  if (!take_new_point(ctx)) return;
  if (at_root(ctx)) {
    for (int tries = 0; tries < 2; ++tries) {
      if (call->ws) cutgen_update_variable_bounds(ctx, call->ws, ctx->relax.snapshot.x.data());
      const int found =
          divbandb_refresh_implied_bound_cuts(ctx, call->ws, call->bound_cands, k->room, 0);
      if (found > 0) {
        clear_disagg_marks(ctx);
        if (!resolve_in_phase(ctx, call)) return;
      }
      if (found < kManyImpliedCuts) break;
    }
  }
  int removed_new = 0;
  std::vector<int> list(std::max(ctx->lpdata.row_count, ctx->lpdata.col_count) + 1);
  const int dropped =
      divbandb_drop_weak_cuts(ctx, k->round_cuts, list.data(), call->stats, &removed_new);
  if (dropped > 0) {
    call->status = divbandb_solve_cut_relaxation(ctx, call->in_tree);
    k->round_cuts -= removed_new;
    k->room += dropped - removed_new;
  }
}

void barrier_retry(MipBnbContext *ctx, ResolveAfterCuts *call) {
  const int s = call->status;
  if (!at_root(ctx) || call->in_tree) return;
  if (!(s == kRelaxUnbounded || s == kRelaxFailed) ||
      ctx->relax.last_relax_method == kBarrierMethod)
    return;
  const int method = ctx->relax.request.method;
  ctx->relax.request.method = kBarrierMethod;
  call->status = divbandb_solve_cut_relaxation(ctx, 0);
  ctx->relax.request.method = method;
}

void close_round(CutRoundCounts *k) {
  k->active_cuts += k->round_cuts;
  k->room -= k->round_cuts;
  k->reserve = std::max(0, k->reserve - k->reserved_cuts);
  k->reserved_used += k->reserved_cuts;
}

void add_round_nnz(MipBnbContext *ctx, CutRoundCounts *k) {
  int count = 0;
  cutpool_get_status(ctx->model, &count, nullptr);
  for (int i = std::max(0, count - k->round_cuts); i < count; ++i) {
    int len = 0;
    cutpool_get_cut(ctx->model, i, nullptr, nullptr, nullptr, &len, nullptr, nullptr, nullptr);
    k->pool_nnz += len;
  }
}

double sense_of(const MipBnbContext *ctx) {
  return ctx->lpdata.obj_sign;
}

// A point whose integer columns all lie within the tolerance is no integer solution when the
// candidate check refuses it: its integers may break a row, or the point itself a row by more
// than the check's feasibility tolerance (the solve measures its rows in scaled units). It
// settles nothing, and the tree goes on from it.
bool refused_by_the_candidate_check(MipBnbContext *ctx, const double *x) {
  return !bandb_verdict_takes(bandb_search_verdict(ctx, x));
}

// The separators read a column fixed at a non-zero value from the residual right-hand sides,
// and a binary's links hold only while it is free: after fixings both are brought up to the
// new bounds, or the next round would cut with the column counted twice.
void refresh_after_fixing(MipBnbContext *ctx, SeparationWorkspace *ws) {
  cutgen_clear_binary_links(ctx, ws);
  divbandb_residual_rhs(ctx, ws->row_rhs, ws->lower, ws->upper);
}

// The settle steps on a solved relaxation; returns 0 or an error.
int settle(MipBnbContext *ctx, ResolveAfterCuts *call) {
  for (int resolves = 0;; ++resolves) {
    call->lp_status = call->status;
    if (call->status == kRelaxInfeasible) {
      call->stop = 1;
      return 0;
    }
    bnb_snapshot_fill(&ctx->relax.snapshot, ctx, 1, nullptr);
    if (call->status != kRelaxOptimal && call->status != kRelaxBasicOptimal) return 0;
    const double p = ctx->relax.snapshot.obj * sense_of(ctx);
    if (p > ctx->incumbent.incumbent_obj) {
      call->status = kRelaxInfeasible;
      call->lp_status = kRelaxInfeasible;
      call->stop = 1;
      return 0;
    }
    const bool root_log = at_root(ctx) && !call->in_tree && call->log_on;
    if (root_log) bandb_update_best_bound(ctx, p, ctx->relax.snapshot.x.data(), -1, 0, 0);
    int error = 0;
    if (bbipdata_is_integral_count(&ctx->ipdata, ctx->relax.snapshot.x.data(), ctx->settings.inttol,
                                   ctx->settings.rel_int_tol, &call->frac_count)) {
      if (refused_by_the_candidate_check(ctx, ctx->relax.snapshot.x.data())) return 0;
      bandb_new_incumbent(ctx, ctx->relax.snapshot.x.data(), ctx->relax.snapshot.obj, -1, 0, 0, 0,
                          ctx->settings.timlim, &error, kFoundByCuts);
      call->stop = 1;
      return error;
    }
    if (!root_log) return 0;
    // The relaxation with the root's cuts bounds every point of the root box, so its reduced
    // costs fix columns against the cutoff for the whole solve after every round, once they are
    // dual feasible (a reduced cost of the wrong sign would let the objective fall). The point
    // stays optimal: a column is fixed at the bound it stands at.
    const RelaxationSnapshot &snap = ctx->relax.snapshot;
    const bool dual_feasible = snap.dinf < std::min(1e-6, ctx->settings.feas_tol);
    const int fixed = dual_feasible
                          ? propagator_reduced_cost_fixing(ctx, MipCallPlace::kRootCutRound, p,
                                                           snap.dj.data(), &error)
                          : 0;
    if (error != 0) return error;
    if (fixed > 0 && call->ws != nullptr) refresh_after_fixing(ctx, call->ws);
    if (call->ws == nullptr || resolves >= kSettleResolves) return 0;
    if (propagator_run_mode(ctx, PropagatorId::kNodeFixing, MipCallPlace::kRootCutRound, 2,
                            &error) <= 0)
      return error;
    refresh_after_fixing(ctx, call->ws);
    call->status = divbandb_solve_cut_relaxation(ctx, 0);
    if (call->status == 2023 || call->status == 2017) {
      call->lp_status = call->status;
      return call->status;
    }
  }
}

}  // namespace

int divbandb_resolve_after_cuts(MipBnbContext *ctx, ResolveAfterCuts *call) {
  CutRoundCounts *k = call->counts;
  call->limit_flag = call->frac_count = call->first_solve_basic = 0;
  call->status = divbandb_solve_cut_relaxation(ctx, call->in_tree);
  if (call->status == kRelaxBasicOptimal) call->first_solve_basic = 1;
  if (call->implied_ok && k->round_cuts > 1 && call->status == kRelaxBasicOptimal)
    implied_bound_phase(ctx, call);
  barrier_retry(ctx, call);
  const int s = call->status;
  if (s == 2016 || s == 2017 || s == 2023) {
    close_round(k);
    call->lp_status = s;
    k->round_cuts = 0;
    return s;
  }
  if (s != kRelaxOptimal && s != kRelaxBasicOptimal && s != kRelaxUnreliable) return 0;
  close_round(k);
  add_round_nnz(ctx, k);
  return settle(ctx, call);
}

int divbandb_refresh_implied_bound_cuts(MipBnbContext *ctx, SeparationWorkspace *ws,
                                        CutCandidate *record, int room, int first_pass) {
  if (ws == nullptr) return 0;
  std::vector<int> list(ctx->lpdata.col_count + 1);
  int stored = 0;
  PoolRefreshCall call;
  call.ctx = ctx;
  call.ws = ws;
  call.record = record;
  call.x = ctx->relax.snapshot.x.data();
  call.tol = ctx->cuts.cut_small_tol;
  call.list = list.data();
  call.first_pass = first_pass;
  call.max_cuts = room;
  call.cut_count = &stored;
  return divbandb_refresh_pool_cuts(call);
}
