// The objective cut generator and its update slot.
#include "mip/cuts/objective_cuts.h"

#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "mip/context/best_bound.h"
#include "mip/context/bnb_context.h"
#include "mip/context/bnb_services.h"
#include "mip/context/mip_view.h"
#include "mip/context/relaxation_snapshot.h"
#include "mip/cuts/add_cut.h"
#include "mip/cuts/separator_family.h"
#include "mip/propagation/propagator_family.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bbipdata.h"
#include "model/cut_pool.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Bounds beyond this magnitude (times ten) are too coarse for a cut.
constexpr double kLargestBound = 1e8;
// A granularity whose thousandfold is whole; beyond the int range it is taken as none.
constexpr double kLargestGrid = 2147483647.0 / 1000;
// Where the incumbent update and the bound offers come from.
constexpr int kLocationObjectiveCut = 6;

// The bound less the constant, in the minimising sense, so it compares directly with the cut's
// right-hand side, whose row holds only the variable part. Adding the constant back gives the
// scale of best_bound, as cut_bound stores it.
double linear_bound(const MipBnbContext *ctx) {
  return ctx->bounds.best_bound - ctx->lpdata.obj_sign * ctx->lpdata.obj_constant;
}

int pool_count(SolverModel *model) {
  int k = 0;
  cutpool_get_status(model, &k, nullptr);
  return k;
}

// The remembered objective cut's index, -1 when none (also after a deletion took it).
int remembered_cut(MipBnbContext *ctx) {
  // The slot holds the index plus one, so 0 can mean no cut: pool index 4 is stored as 5. An
  // emptied slot also clears the flag, and a later call then sees no cut to update.
  const int slot = ctx->cuts.remembered_cuts[kRememberedObjectiveCut];
  if (slot == 0) ctx->objective_cuts.remembered = 0;
  return ctx->objective_cuts.remembered ? std::abs(slot) - 1 : -1;
}

// Without force_new the grid must be positive, below the limit and a whole number of thousandths:
// 0.25 gives 250 and passes, 0.0625 gives 62.5 and does not.
bool rounding_applies(const MipBnbContext *ctx, int force_new) {
  if (force_new) return true;
  const double m = ctx->bounds.obj_grid;
  if (!(ctx->bounds.obj_step > 0) || !(m > 0) || !(m < kLargestGrid)) return false;
  const double thousand = 1000 * m;
  return std::trunc(thousand) == thousand;
}

struct UpdateArgs {
  int resolve, add_inactive;
};

// Step 4: the remembered cut k follows the target. Returns 1 when it changed, 0 when nothing
// was to be done, or an error.
int update_remembered(MipBnbContext *ctx, int k, const ObjectiveCutTarget &target,
                      const UpdateArgs &a, int *error) {
  *error = 0;
  double r = 0;
  cutpool_get_rhs(ctx->model, 1, &k, &r);
  // Activation comes before the test for a change, so the cut is switched on even when its
  // right-hand side then stays as it is.
  if (!a.add_inactive && (*error = cutpool_activate_cuts(ctx->model, 1, &k))) return 0;
  // The tolerance is relative to the stored right-hand side. A rise within it counts as no change,
  // which spares the caller a re-solve for noise.
  const double t = target.t, tol = (std::fabs(r) + 1) * ctx->settings.relopttol;
  const bool lowered = a.add_inactive && t <= r - 0.5 * ctx->bounds.obj_step;
  if (!(t - r > tol) && !lowered) return 0;
  const double shift = ctx->lpdata.obj_sign * ctx->lpdata.obj_constant;
  // A target that is not strong leaves the pool's row alone, but cut_bound is still recorded and
  // the result is still 1.
  if (target.strong) {
    if ((*error = cutpool_set_rhs(ctx->model, 1, &k, &t))) return 0;
    // With resolve set, the offer is left to divbandb_objective_resolve. Here no re-solve follows,
    // so the new bound is offered at once. An error from it is returned together with result 1.
    if (!a.resolve)
      *error = bandb_update_best_bound(ctx, shift + t, ctx->relax.snapshot.x.data(), -1, 0, 0);
  }
  ctx->objective_cuts.cut_bound = t + shift;
  return 1;
}

// Step 5: the objective row as a new pinned cut. Returns 1 when it was stored, else 0.
int add_objective_cut(MipBnbContext *ctx, double t, const int *limit, int *count,
                      int add_inactive) {
  const SolverModel *model = ctx->model;
  const double z = ctx->settings.zero_tol, s = ctx->lpdata.obj_sign;
  std::vector<int> cols;
  std::vector<double> coefs;
  for (int j = 0; j < ctx->lpdata.col_count; ++j) {
    if (!(std::fabs(model->obj_coef[j]) > z)) continue;
    cols.push_back(j);
    // The sense goes into the coefficients, so the row reads as a lower bound t for maximisation
    // too.
    coefs.push_back(s * model->obj_coef[j]);
  }
  if (cols.empty() || *limit <= *count) return 0;
  // The cut holds in the whole tree (the best bound is global), so it is stored as a root cut
  // whatever node asks for it, and never becomes a bound change (no residual array).
  const int depth = ctx->cuts.cut_node_depth;
  ctx->cuts.cut_node_depth = 0;
  const int rc = divbandb_add_cut(ctx, *limit, -1, z, t, static_cast<int>(cols.size()), cols.data(),
                                  coefs.data(), count, 0, nullptr, 0, "OBJCUT");
  // The depth is restored before the result is looked at, so a refused cut cannot leave the node
  // marked as the root.
  ctx->cuts.cut_node_depth = depth;
  if (rc != 1) return 0;
  // A stored cut is the last one in the pool, so its index is the count less one.
  const int k = pool_count(ctx->model) - 1;
  cutpool_pin_cut(ctx->model, k);
  if (add_inactive) cutpool_deactivate_cuts(ctx->model, 1, &k);
  ctx->objective_cuts.remembered = 1;
  ctx->objective_cuts.cut_bound = t + s * ctx->lpdata.obj_constant;
  ctx->cuts.remembered_cuts[kRememberedObjectiveCut] = k + 1;
  return 1;
}

}  // namespace

int divbandb_objective_resolve(MipBnbContext *ctx, const ObjectiveResolve &a, int *lp_status,
                               int *node_done, int grow_result) {
  int status = 0, below = 0;
  bandb_solve_relaxation(ctx, &status, ctx->settings.timlim, -1, kRelaxCallTree, nullptr, 0, &below,
                         0, 0, 1);
  if (lp_status) *lp_status = status;
  // An interrupt or the time limit returns before the snapshot is filled, so no bound or point is
  // taken from an unfinished solve.
  if (status == ZKERR_USER_INTERRUPT || status == ZKERR_TIME_LIMIT) return status;
  if (status != kRelaxOptimal && status != kRelaxBasicOptimal) return grow_result;
  RelaxationSnapshot &snap = ctx->relax.snapshot;
  ZK_CALL(bnb_snapshot_fill(&snap, ctx, 1, nullptr));
  const double s = ctx->lpdata.obj_sign;
  // The re-solved objective bounds the whole problem only when global_bound is set. Otherwise it
  // holds for this node alone, and the candidate bound is offered without a point.
  if (a.offer_bound)
    ZK_CALL(a.global_bound ? bandb_update_best_bound(ctx, s * snap.obj, snap.x.data(), -1, 0, 0)
                           : bandb_update_best_bound(ctx, a.candidate_bound, nullptr, -1, 0, 0));
  int error = 0;
  if (bbipdata_is_integral(&ctx->ipdata, snap.x.data(), ctx->settings.inttol,
                           ctx->settings.rel_int_tol, nullptr)) {
    if (node_done) *node_done = 1;
    ctx->services->offer_point(
        ctx, {.x = snap.x.data(), .objective = snap.obj, .location = kLocationObjectiveCut},
        &error);
  }
  if (a.fix_after && !snap.dj.empty()) {
    int fix_error = 0;
    propagator_reduced_cost_fixing(ctx, MipCallPlace::kBestBound, s * snap.obj, snap.dj.data(),
                                   &fix_error);
    // The first error wins: one from the fixing is reported only when the incumbent update gave
    // none.
    if (error == 0) error = fix_error;
  }
  return error;
}

bool divbandb_optimality_cuts_allowed(const MipBnbContext *ctx) {
  return !ctx->objective_cuts.optimality_cuts_off && ctx->blocks.block_count == 0 &&
         !ctx->structure.nonlinear && !ctx->lpdata.has_nonlinear &&
         ctx->lpdata.obj_nonlinear_terms == 0;
}

ObjectiveCutTarget divbandb_objective_cut_target(const MipBnbContext *ctx, double g,
                                                 int force_new) {
  ObjectiveCutTarget out;
  out.t = g;
  if (!rounding_applies(ctx, force_new)) return out;
  out.rounded = true;
  const double m = ctx->bounds.obj_grid;
  // Reached only with force_new, since rounding_applies otherwise demands a positive grid. The
  // target stays g itself.
  if (!(m > 0)) {
    out.strong = true;
    return out;
  }
  // Together with the next line this rounds up to the grid. With m = 0.5, g = 7.3 gives v = 14 and
  // w = 7.5, while g = -7.3 gives v = -14 and w = -7.
  const double v = g >= 0 ? std::trunc(g / m) : std::trunc(g / m - ctx->settings.inttol);
  double w = g / m > v ? (v + 1) * m : v * m;
  // A bound already on the grid up to the tolerance is not strong, so without force_new it adds no
  // new cut.
  out.strong = force_new != 0 || !(std::fabs(g - w) < (std::fabs(g) + 1) * ctx->settings.relopttol);
  // A bound just above a grid value is that value up to noise: no step up for it.
  if (w - g > 0.995 * m) w -= m;
  // After the step down the target may lie slightly below g: with m = 1, 7.004 gives 7, but 7.006
  // gives 8.
  out.t = w;
  return out;
}

int divbandb_objective_cuts(MipBnbContext *ctx, int force_new, int fix_after, int resolve,
                            const int *limit, int *count, int *lp_status, int *node_done,
                            int add_inactive, int cut_level, int global_bound, int *outcome) {
  *outcome = kObjectiveCutNothing;
  if (node_done) *node_done = 0;
  if (!divbandb_optimality_cuts_allowed(ctx)) return 0;
  const int k = remembered_cut(ctx);
  const double g = linear_bound(ctx);
  // The negated comparison also turns away a NaN bound. The last test ends a call that has neither
  // a cut to update nor room for a new one.
  if ((!(cut_level & kCutLevelObjective) && k < 0) || ctx->lpdata.obj_count == 1 ||
      !(10 * std::fabs(g) <= kLargestBound) || (k < 0 && (!limit || *limit == 0)))
    return 0;
  ObjectiveCutTarget target = divbandb_objective_cut_target(ctx, g, force_new);
  if (!target.rounded && !resolve && k >= 0) return 0;
  const double shift = ctx->lpdata.obj_sign * ctx->lpdata.obj_constant;
  // The maximum keeps the candidate from falling below the current best bound when the target was
  // stepped down.
  const double candidate =
      target.rounded ? std::max(ctx->bounds.best_bound, shift + target.t) : ctx->bounds.best_bound;
  if (k >= 0) {
    int error = 0;
    if (!update_remembered(ctx, k, target, {resolve, add_inactive}, &error)) return error;
    // Catches a failed bound offer, which update_remembered reports along with result 1.
    if (error) return error;
    *outcome = kObjectiveCutUpdated;
  } else {
    // In update mode a missing cut is created only under force_new 2, and the next test still
    // needs a limit and a counter.
    if (!resolve && force_new <= 1) return 0;
    if (!target.strong || !limit || *limit == 0 || !count) return 0;
    if (!add_objective_cut(ctx, target.t, limit, count, add_inactive)) return 0;
    *outcome = kObjectiveCutAdded;
  }
  const int grown = bandb_grow_work_arrays(ctx);
  if (!resolve) return grown;
  return divbandb_objective_resolve(ctx, {fix_after, 1, global_bound, candidate}, lp_status,
                                    node_done, grown);
}

int divbandb_objective_update_run(const MipView &view, SeparatorCall &call) {
  int outcome = 0;
  // With a null limit a call that finds no remembered cut ends early, so this entry never adds
  // one. The result is not passed on.
  divbandb_objective_cuts(view.records, 0, 0, 0, nullptr, nullptr, nullptr, nullptr, 0,
                          call.cut_level, 0, &outcome);
  return 0;
}

int divbandb_objective_cut_run(const MipView &view, SeparatorCall &call) {
  int node_done = 0, outcome = 0;
  // The address of call.room serves as the limit, and stored cuts are counted straight into
  // call.count. node_done stays local, so the caller learns of the re-solve through call.lp_status
  // and the return value.
  return divbandb_objective_cuts(view.records, 0, 0, 1, &call.room, &call.count, call.lp_status,
                                 &node_done, 0, call.cut_level, call.global ? 1 : 0, &outcome);
}
