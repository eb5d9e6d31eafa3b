// Tentative solves of the branching step (see tentative_child.h).
#include "mip/branching/tentative_child.h"

#include <algorithm>
#include <new>

#include "mip/branching/strong_child_eval.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/propagation/node_bound_propagation.h"
#include "mip/propagation/node_propagation_data.h"
#include "mip/relaxation/relax_solve.h"
#include "mipdata/bbipdata.h"
#include "model/query_solution.h"

namespace {

// Tries out bounds on the working model: writes them, propagates them through the rows, solves the
// relaxation, turns the outcome into a child verdict and puts the saved bounds back. The functions
// share a TentativeScratch, which node_tentative_size_scratch must size before the others use its
// buffers. Trial bounds travel in cur_lower and cur_upper, the bounds to return to in save_lower
// and save_upper. The verdict reads its point into the scratch and either offers it as an
// incumbent or hands it to the rounding heuristic.
constexpr int kOutOfMemory = 2001;
constexpr int kIterationLimit = 2016;
constexpr int kTimeLimit = 2017;
constexpr int kUserInterrupt = 2023;
constexpr int kPrimalSimplex = 1;      // relax.reopt: the tree's solves by the primal simplex
constexpr int kIncumbentLocation = 3;  // a point found by a tentative child solve

// An unreliable solve is included because its point can still be read and rounded; the verdict
// then reports it as kChildBound.
bool has_solution(int status) {
  return status == kRelaxOptimal || status == kRelaxBasicOptimal || status == kRelaxUnreliable;
}

}  // namespace

int node_tentative_size_scratch(const MipBnbContext *ctx, TentativeScratch *s) {
  const size_t n = static_cast<size_t>(ctx->ipdata.int_col_count);
  const size_t cols = static_cast<size_t>(ctx->lpdata.col_count);
  try {
    // These vectors have one entry per integer position, whereas x below has one per model column.
    // Everything is zeroed, so the saved bounds must be filled in before a restore, which would
    // otherwise write zeros as bounds.
    for (auto *v : {&s->save_lower, &s->save_upper, &s->cur_lower, &s->cur_upper, &s->int_buffer,
                    &s->frac_list})
      v->assign(n, 0);
    s->double_buffer.assign(n, 0);
    s->x.assign(cols, 0);
    s->relax_work.assign(2 * cols + 2, 0);
  } catch (const std::bad_alloc &) {
    return kOutOfMemory;
  }
  return 0;
}

int node_tentative_solve(MipBnbContext *ctx, double deadline, int confirm, TentativeScratch *s) {
  int status = 0, below = 0;
  bandb_solve_relaxation(ctx, &status, deadline, -1, kRelaxCallTree, s->relax_work.data(), 1,
                         &below, 0, -1e30, 1);
  if (status != kRelaxInfeasible || !confirm) return status;
  const int reopt = ctx->relax.reopt;
  // The method is switched for this one solve and put back afterwards, so later solves keep their
  // setting. The second status replaces the first: if the repeat hits the time limit, the caller
  // sees that and not infeasible.
  ctx->relax.reopt = kPrimalSimplex;
  bandb_solve_relaxation(ctx, &status, deadline, -1, kRelaxCallTree, s->relax_work.data(), 1,
                         &below, 0, -1e30, 1);
  ctx->relax.reopt = reopt;
  return status;
}

int node_round_trial_point(MipBnbContext *ctx, const double *x, double objective, int *frac_list) {
  if (!heuristic_wanted(ctx, HeuristicId::kPointRounding, MipCallPlace::kBesideNode)) return 0;
  int fixed_fractional = 0;
  const int count = bbipdata_collect_fractional(&ctx->ipdata, x, frac_list, nullptr,
                                                &fixed_fractional, ctx->settings.inttol,
                                                ctx->settings.rel_int_tol);
  // An empty list returns 0 just as a successful run does, so the caller cannot tell whether
  // rounding took place.
  if (count == 0) return 0;
  HeuristicCall call;
  call.num_candidates = count;
  call.candidates = frac_list;
  call.max_hard = kRoundingEffortNodes;
  return heuristic_run(ctx, HeuristicId::kPointRounding, MipCallPlace::kBesideNode, call, x,
                       objective);
}

// *err is written only on failure and never cleared, so the caller must zero it first. *child_obj
// and *frac_count are set only on the solution path and mean nothing after other statuses.
int node_tentative_verdict(MipBnbContext *ctx, int status, int before_limit, double *child_obj,
                           int *frac_count, int *err, TentativeScratch *s) {
  if (has_solution(status)) {
    if (query_objective(ctx->model, child_obj) != 0 ||
        query_primal_solution(ctx->model, s->x.data()) != 0)
      return kChildUnreliable;
    *frac_count = bbipdata_count_fractional(&ctx->ipdata, s->x.data(), ctx->settings.inttol,
                                            ctx->settings.rel_int_tol);
    const bool trusted = ctx->relax.relax_violation <= ctx->settings.feas_tol;
    // An integral point is not enough: with no fractional column but a violation of 1e-5 against a
    // tolerance of 1e-6, the point goes to rounding and the verdict is kChildFractional.
    if (*frac_count > 0 || !trusted || status == kRelaxUnreliable) {
      if (const int error = node_round_trial_point(ctx, s->x.data(), *child_obj,
                                                   s->frac_list.data()))
        *err = error;
      return status == kRelaxUnreliable ? kChildBound : kChildFractional;
    }
    int error = 0;
    ctx->services->offer_point(ctx,
                               {.x = s->x.data(),
                                .objective = *child_obj,
                                .time_limit = ctx->settings.timlim,
                                .location = kIncumbentLocation},
                               &error);
    if (error) *err = error;
    // The verdict stays integral even when the offer reports an error, so the caller must check
    // *err as well.
    return kChildIntegral;
  }
  switch (status) {
    case kRelaxInfeasible:
    case kRelaxCutOff:
      return kChildPruned;
    case kRelaxUnbounded:
    case kRelaxFailed:
      return kChildUnreliable;
    case kOutOfMemory:
      *err = kOutOfMemory;
      return kChildStop;
    case kIterationLimit:
    case kUserInterrupt:
      *err = status;
      return kChildFractional;
    case kTimeLimit:
      // A deadline that was only the child's own share of time ends just this child; when the
      // solve's full limit ran out, the branching step has to stop. *err stays untouched in both
      // cases.
      return before_limit ? kChildBudget : kChildStop;
    default:
      return kChildFractional;
  }
}

int node_tentative_apply(MipBnbContext *ctx, TentativeScratch *s) {
  return bandb_apply_int_bounds(ctx, s->cur_lower.data(), s->cur_upper.data(),
                                s->int_buffer.data(), s->double_buffer.data(), 1);
}

int node_tentative_restore(MipBnbContext *ctx, TentativeScratch *s) {
  const int rc = bandb_apply_int_bounds(ctx, s->save_lower.data(), s->save_upper.data(),
                                        s->int_buffer.data(), s->double_buffer.data(), 1);
  // The current copies are reset whatever rc says, so the next trial starts from the saved bounds
  // and not from the last one's.
  s->cur_lower = s->save_lower;
  s->cur_upper = s->save_upper;
  return rc;
}

int node_tentative_propagate(MipBnbContext *ctx, int seed, const int *prev_lower,
                             const int *prev_upper) {
  if (ctx->lpdata.has_nonlinear || !ctx->lpdata.row_matrix || ctx->lpdata.min_finite.empty())
    return 0;
  int error = 0;
  NodePropagationData *d = bandb_node_propagation_data(ctx, &error);
  // Without propagation data the result is 0, the same as no change, and the caller goes on with
  // the bounds as they stand.
  if (!d) return 0;
  BoundPropagationInput in;
  in.seed_cols = &seed;
  // A seed of 0 or more gives a list of one column; a negative seed gives count -1, which stands
  // for every integer column.
  in.seed_count = seed >= 0 ? 1 : -1;
  in.prev_lower = prev_lower;
  in.prev_upper = prev_upper;
  // The node's own arrays are passed, not copies, and nothing is rolled back here, even on -1.
  // Undoing the step is left to node_tentative_restore.
  in.lower = ctx->node.col_lower.data();
  in.upper = ctx->node.col_upper.data();
  in.rules = &d->rules;
  int changes = 0;
  const int r = bandb_propagate_bounds(ctx, in, &d->work, &changes);
  return r < 0 ? -1 : r > 0 ? 1 : 0;
}
