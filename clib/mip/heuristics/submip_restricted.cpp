// The restricted sub-MIP (see submip_restricted.h).
#include "mip/heuristics/submip_restricted.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/timestamp.h"
#include "mip/analysis/objective_step.h"
#include "mip/context/bnb_context.h"
#include "mip/context/debug_solution.h"
#include "mip/context/gap_test.h"
#include "mip/context/mip_view.h"
#include "mip/context/restart_test.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/context/submip_request.h"
#include "mip/context/work_clock.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/heuristics/submip_blocks.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/heuristics/submip_support.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kLimitModeWhole = 2;
constexpr int kBranchAllowance = 2000;

// The whole-model limits with heuristic mode 2: the sub-MIP stops at an iteration and a branch
// limit drawn from the root's work instead of its time limit.
void whole_model_limits(const MipBnbContext *ctx, int branches_before, SubMipSettings *s,
                        int *parent_branch_limit) {
  const BnbRelaxState &r = ctx->relax;
  double budget;
  if (r.root_nlp_iterations != 0) {
    budget = 200.0 * (r.root_nlp_iterations + r.root_simplex_iterations);
  } else if (ctx->lpdata.has_nonlinear) {
    budget = 200.0 * r.root_barrier_iterations;
  } else {
    double x = r.root_simplex_iterations + r.root_barrier_iterations;
    if (r.root_simplex_iterations < 0) x *= std::sqrt(static_cast<double>(ctx->lpdata.row_count));
    budget = std::max(x, 100.0) * 50;
  }
  const BnbSearchStats &st = ctx->stats;
  s->mode = kLimitModeWhole;
  s->itr_limit = budget + st.sim_iters + st.bar_iters + st.nlp_iters;
  if (ctx->settings.itr_limit >= 0 && ctx->settings.itr_limit < s->itr_limit)
    s->itr_limit = ctx->settings.itr_limit;
  s->branch_limit = branches_before + kBranchAllowance;
  if (ctx->settings.branch_limit <= 0) return;
  *parent_branch_limit =
      submip_is_heuristic(ctx) ? ctx->params.mip_branch_limit : ctx->settings.branch_limit;
  if (*parent_branch_limit >= 0) s->branch_limit = std::min(s->branch_limit, *parent_branch_limit);
}

// A heuristic sub-MIP's own branch limit grows by the branches its nested solve made.
void charge_branches(MipBnbContext *ctx, int made, int parent_branch_limit) {
  int &limit = ctx->settings.branch_limit;
  if (!submip_is_heuristic(ctx) || limit < 0) return;
  limit =
      bnbheu_charged_branch_limit(limit, made, parent_branch_limit, ctx->params.mip_branch_limit);
}

struct Outputs {
  int *error, *exhausted, *optimal, *stopped_early, *no_solution, *improved;
};

// What became of the sub-MIP's answer: the acceptance of its point against the kept incumbent
// or the user cutoff, the offer, and the flags of the outputs.
void take_outcome(MipBnbContext *ctx, const SubMipReference &r, double am, double *saved_point,
                  int code, const SubMipReport &report, const Outputs &out) {
  MipSolution *mip = ctx->model->mip_solution;
  const double s = ctx->lpdata.obj_sign;
  if (!submip_holds_solution(mip->status)) {
    // Only a proof of infeasibility searched the region; a record left unknown (its result
    // dropped, or never reached) proves nothing.
    const bool infeasible = mip->status == kSubMipStatusInfeasible;
    mip->obj = am;
    mip->status = kSubMipStatusUnknown;
    if (code == 0) {
      if (infeasible) *out.exhausted = 2;
      *out.no_solution = 1;
    }
    if (r.saved) submip_put_back(ctx, r);
    return;
  }
  *out.stopped_early = report.tolerance_stop;
  if (mip->status == kSubMipStatusOptimal) {
    *out.optimal = 1;
    if (!report.tolerance_stop) *out.exhausted = 1;
  }
  mip->status = kSubMipStatusFeasible;
  const double z = mip->obj;
  // A point not taken leaves the search's record as it was: the saved one back, or none.
  const auto forget_point = [&] {
    if (r.saved) {
      submip_put_back(ctx, r);
    } else {
      mip->obj = am;
      mip->status = kSubMipStatusUnknown;
    }
  };
  bool accepted = true;
  if (r.saved)
    accepted = s * am > s * z;
  else if (ctx->incumbent.usecutoffobj >= 2)
    accepted = s * ctx->incumbent.cutoffobj > s * z;
  if (!accepted) {
    forget_point();
    return;
  }
  std::copy(mip->x, mip->x + ctx->lpdata.col_count, saved_point);
  int offer_error = 0;
  const double incumbent_before = ctx->incumbent.incumbent_user_obj;
  const int status_before = ctx->outcome.mip_status;
  MipPointOffer offer = heuristic_point(saved_point, z, kFoundBySubMip);
  offer.log_progress = 0;
  heuristic_offer_point(ctx, offer, &offer_error);
  if (offer_error == ZKERR_USER_INTERRUPT) *out.error = offer_error;
  // A refused point must not stay in the record as the model's solution: the point that the
  // search holds (or none) comes back. A point of x4 = 0 against a row that held x4 near -1e10
  // was reported as the optimum after the check had refused it.
  // Nor does the region count as searched: its best point was refused by a bound or row of the
  // model that the sub-MIP's problem did not hold, so the model's points there were not all
  // weighed, and an exclusion cut over the region could remove a better one.
  if (ctx->incumbent.incumbent_user_obj == incumbent_before &&
      ctx->outcome.mip_status == status_before) {
    *out.exhausted = 0;
    forget_point();
    return;
  }
  if (r.kind == 0 || s * z < s * r.objective) *out.improved = 1;
}

// On an objective grid every costed column takes whole values: the continuous ones the root
// proved so (and that are not fixed) are integer columns of the sub-MIP's problem.
void type_whole_valued_objective_columns(const MipBnbContext *ctx, SubMipShape *shape) {
  const BbLpData &lp = ctx->lpdata;
  if (!(ctx->bounds.obj_grid > 0) || shape->col_types.empty()) return;
  for (const int j : lp.obj_index) {
    const bool whole =
        j < static_cast<int>(lp.col_flags.size()) && (lp.col_flags[j] & kColIntegralValued);
    if (shape->col_types[j] == 'C' && whole && ctx->node.col_lower[j] != ctx->node.col_upper[j])
      shape->col_types[j] = 'I';
  }
}

// The whole model as one sub-MIP: with heuristic mode 2 under the iteration and branch limits
// drawn from the root, else under T + 2 seconds of work. Returns the sub-MIP's code, a limit of
// mode 2 reported as the time limit.
int solve_whole_model(MipBnbContext *ctx, double t, SubMipShape *shape, SubMipSettings *s,
                      SubMipReport *report, int *presolve_solved) {
  MipSolution *mip = ctx->model->mip_solution;
  const int branches_before = mip->branch_count;
  int parent_branch_limit = -1;
  if (ctx->settings.heu_mode == 2)
    whole_model_limits(ctx, branches_before, s, &parent_branch_limit);
  // The budget is work, the same on every run while the work clock keeps pace with the wall
  // clock; the same seconds of wall time end it when it does not. Under the iteration and branch
  // limits of mode 2 the sub-MIP still works no longer than the calling search has left.
  if (s->mode != kLimitModeWhole)
    submip_set_budget(s, submip_budget_within_left(ctx, t + 2));
  else if (const double left = bnbwork_time_left(ctx, -1); left >= 0)
    submip_set_budget(s, left);
  type_whole_valued_objective_columns(ctx, shape);
  s->parent_graph = ctx->conflict_graph;
  int code = submip_solve_counted(ctx, s, report);
  *presolve_solved = report->solved_in_presolve;
  charge_branches(ctx, mip->branch_count - branches_before, parent_branch_limit);
  if (s->mode == kLimitModeWhole && (code == ZKERR_ITERATION_LIMIT || code == ZKERR_BRANCH_LIMIT))
    code = ZKERR_TIME_LIMIT;
  return code;
}

}  // namespace

double bnbheu_restricted_time(double min_heuristic_time, double time_budget, double time_left) {
  return std::min(std::max(min_heuristic_time - 2, time_budget), 0.75 * time_left);
}

int bnbheu_restricted_presolve_level(double presolve_time, double root_time, int num_fixed,
                                     int num_int) {
  return presolve_time > 10 * std::max(10.0, root_time) && 2 * num_fixed < num_int
             ? kRestrictedPresolveLevelSlow
             : kRestrictedPresolveLevel;
}

int bnbheu_charged_branch_limit(int limit, int made, int parent_branch_limit,
                                int user_branch_limit) {
  if (parent_branch_limit < 0)
    limit += made;
  else if (made > 10 * limit)
    limit = std::min(limit + made, parent_branch_limit);
  // Every level's branches count towards the user's limit: no growth passes it.
  return user_branch_limit >= 0 ? std::min(limit, user_branch_limit) : limit;
}

int bnbheu_restricted_local_branches(int count) {
  return count >= 1 && count <= 20 ? 5 : count;
}

namespace {

// The target gap drawn from the relative optimality tolerance r of a long sub-MIP.
double gap_from_tolerance(double r) {
  if (r >= 0.4) return r - 0.2;
  if (r > 0.04 && r < 0.1) return r - 0.02;
  if (r > 0.004 && r < 0.01) return r - 0.002;
  if (r > 0.0004 && r < 0.001) return r - 0.0002;
  return 2 * r;
}

}  // namespace

SubMipTarget bnbheu_restricted_target(const RestrictedTargetInput &in) {
  const bool own = in.own_target_time >= 0;
  double time = std::min(in.time, std::max(5.0, 3 * in.root_time));
  if (in.heuristic_submip && own) time = std::max(time, in.own_target_time);
  double gap;
  if (in.cutoff < kStoredInfinity)
    gap = own ? in.own_target_gap
              : std::min(0.05, (in.cutoff - in.best_bound) / (10 * (std::fabs(in.cutoff) + 1)));
  else
    gap = in.blocks ? 0.005 : 0.05;
  bool derived = false;
  if (!in.blocks && in.ref_mode == 0 && (in.time > 600 || own)) {
    const double v = own ? in.own_target_gap : gap_from_tolerance(in.rel_tol);
    gap = std::min(std::min(v, 0.5), gap);
    derived = true;
  }
  SubMipTarget target;
  const bool wanted = (in.aopt_time < 0 || in.aopt_time > time || gap > in.per_opt_tol) &&
                      (in.blocks || in.ref_mode != 0 || derived) && in.mode < 2;
  target.time = wanted ? std::max(time, 0.1) : -1;
  target.gap = wanted ? gap : in.per_opt_tol;
  return target;
}

namespace {

// The caller's shape, or the model's own, with the rows the search made equations given their
// own senses.
bool shape_of(const MipBnbContext *ctx, const SubMipShape *fixings, SubMipShape *shape) {
  if (!fixings) return submip_shape_with_own_senses(ctx, shape);
  try {
    *shape = *fixings;
  } catch (const std::bad_alloc &) {
    return false;
  }
  bandb_own_row_types(ctx, shape->row_types.data(), static_cast<int>(shape->row_types.size()));
  return true;
}

SubMipTarget target_of(const MipBnbContext *ctx, double t, double root_time,
                       const MipParamBlock &kept, int mode) {
  RestrictedTargetInput in;
  in.time = t;
  in.root_time = root_time;
  in.cutoff = ctx->incumbent.incumbent_obj;
  in.best_bound = ctx->bounds.best_bound;
  in.blocks = ctx->blocks.block_count != 0;
  in.ref_mode = submip_ref_mode(ctx);
  in.rel_tol = ctx->settings.relopttol;
  in.own_target_time = ctx->settings.aopt_time_limit2;
  in.own_target_gap = ctx->settings.aopt_gap;
  in.heuristic_submip = submip_is_heuristic(ctx);
  in.aopt_time = kept.mip_aopttimlim;
  in.per_opt_tol = kept.mip_peropttol;
  in.mode = mode;
  return bnbheu_restricted_target(in);
}

}  // namespace

void bnbheu_solve_restricted_submip(MipBnbContext *ctx, double *saved_point, double time_budget,
                                    double time_left, double run_gate, int num_fixed, int *error,
                                    int *exhausted, int *optimal, int *stopped_early,
                                    int *no_solution, int *improved, int *presolve_solved,
                                    const int *saved_int_lb, const int *saved_int_ub,
                                    const double *reference_point, int mode, int *,
                                    const SubMipLentRows *lent_rows, const MipParamBlock *params,
                                    const SubMipShape *fixings) {
  *exhausted = *optimal = *stopped_early = *no_solution = *presolve_solved = 0;
  const Outputs out{error, exhausted, optimal, stopped_early, no_solution, improved};
  SolverModel *model = ctx->model;
  const MipParamBlock &kept = params ? *params : ctx->params;
  MipParamBlock p = kept;
  p.mip_heumintimlim = kept.mip_heumintimlim / 2;
  p.mip_maxnonimp_cutpass = 0;
  const double t = bnbheu_restricted_time(kept.mip_heumintimlim, time_budget, time_left);
  p.mip_localbranchnum = bnbheu_restricted_local_branches(kept.mip_localbranchnum);
  p.mip_cutlevel_tree = kept.mip_cutlevel_tree & ~kRestrictedTreeCutsOff;
  // A heuristic starts a sub-MIP only while the nesting allows one more: fixings inside fixings
  // would otherwise nest without end, each level handing its budget on to the next.
  if (run_gate <= 0 || bandb_nested_too_deep(ctx)) return;
  // The root's cuts bind the sub-MIP as rows of its problem: without them its relaxation is the
  // model's own, and the region takes far more branches to settle than the search needs for the
  // whole model. The tree's cuts stay the tree's.
  SubMipLentRows rows;
  if (!submip_rows_to_obey(ctx, lent_rows, &rows, true)) {
    *error = ZKERR_OUT_OF_MEMORY;
    return;
  }
  const bool region_held = mipdebug_region_holds(ctx, &rows);
  submip_keep_barrier_root(ctx, &p);
  MipSolution *mip = model->mip_solution;
  const double am = mip->obj;
  const SubMipReference r = submip_reference_of(ctx);
  if (r.saved) std::copy(r.saved_x.begin(), r.saved_x.end(), saved_point);
  double gap = 0;
  bandb_gap_test(ctx, &gap, &mip->time_to_stop);
  const double root_time = bnbwork_root_seconds(ctx);
  const SubMipTarget target = target_of(ctx, t, root_time, kept, mode);
  SubMipSettings s;
  s.aopt_time_limit2 = target.time;
  s.aopt_gap = target.gap;
  s.presolve_level = bnbheu_restricted_presolve_level(bnbwork_presolve_seconds(ctx), root_time,
                                                      num_fixed, ctx->ipdata.int_col_count);
  SubMipShape shape;
  if (!shape_of(ctx, fixings, &shape)) {
    *error = ZKERR_OUT_OF_MEMORY;
    return;
  }
  s.shape = &shape;
  s.time_limit = s.time_limit_copy = submip_time_left(ctx);
  submip_set_search_reference(ctx, r, &s);
  s.node_limit = kRestrictedNodeLimit;
  s.lent_rows = &rows;
  s.params = &p;
  SubMipReference block_reference = r;
  bool by_blocks = false;
  int code = 0;
  if (bnbheu_block_mode_applies(ctx, saved_int_lb, saved_int_ub)) {
    const SubMipBlockCall call{t,    saved_int_lb, saved_int_ub, reference_point,
                               mode, saved_point,  &shape};
    code = bnbheu_solve_blocks(ctx, s, &block_reference, call, improved, &by_blocks);
  }
  SubMipReport report;
  if (!by_blocks) code = solve_whole_model(ctx, t, &shape, &s, &report, presolve_solved);
  // A sub-MIP that ends at its own iteration limit ends this heuristic, not the caller's search.
  code = submip_callers_code(ctx, code);
  if (code == ZKERR_ITERATION_LIMIT || code == ZKERR_USER_INTERRUPT || code == ZKERR_BRANCH_LIMIT)
    *error = code;
  if (by_blocks) {
    // The blocks took what the passes found; a new incumbent stands in the record.
    mip->obj = am;
    mip->status = kSubMipStatusUnknown;
    if (block_reference.saved) submip_put_back(ctx, block_reference);
    return;
  }
  const double region_best =
      submip_holds_solution(mip->status) ? ctx->lpdata.obj_sign * mip->obj : 1e30;
  take_outcome(ctx, r, am, saved_point, code, report, out);
  if (*exhausted) mipdebug_check_region_claim(ctx, region_held, region_best, "restricted sub-MIP");
}

namespace {

// Visits (j, v) for every integer bound on one side of `after` (per integer index) that differs
// from `before`, v in the model's terms.
template <typename Visit>
void for_each_changed_int_bound(const MipBnbContext *ctx, bool lower, const int *before,
                                const int *after, Visit visit) {
  const BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (before[p] == after[p]) continue;
    const int j = ip.int_col_list[p];
    visit(j, lower ? node_model_lower(ctx, j, after[p]) : node_model_upper(ctx, j, after[p]));
  }
}

int modify_side(MipBnbContext *ctx, bool lower, int n, const int *cols, const double *values) {
  return lower ? bandb_modify_lower_bounds(ctx, n, cols, values)
               : bandb_modify_upper_bounds(ctx, n, cols, values);
}

}  // namespace

int bnbheu_restore_integer_bounds(MipBnbContext *ctx, const int *old_lb, const int *old_ub,
                                  const int *new_lb, const int *new_ub, int *int_work,
                                  double *dbl_work) {
  const bool batched = int_work && dbl_work;
  int rc = 0;
  for (const bool lower : {true, false}) {
    int n = 0;
    for_each_changed_int_bound(ctx, lower, lower ? old_lb : old_ub, lower ? new_lb : new_ub,
                               [&](int j, double v) {
                                 if (batched) {
                                   int_work[n] = j;
                                   dbl_work[n++] = v;
                                 } else if (modify_side(ctx, lower, 1, &j, &v) && !rc) {
                                   rc = ZKERR_INTERNAL_ERROR;
                                 }
                               });
    if (batched && modify_side(ctx, lower, n, int_work, dbl_work) && !rc) rc = ZKERR_INTERNAL_ERROR;
  }
  return rc;
}

bool bnbheu_shape_with_fixings(const MipBnbContext *ctx, const int *old_lb, const int *old_ub,
                               const int *new_lb, const int *new_ub, SubMipShape *shape) {
  if (!shape->take(ctx->model)) return false;
  for (const bool lower : {true, false}) {
    std::vector<double> &bound = lower ? shape->lower : shape->upper;
    for_each_changed_int_bound(ctx, lower, lower ? old_lb : old_ub, lower ? new_lb : new_ub,
                               [&](int j, double v) { bound[j] = v; });
  }
  return true;
}

void bnbheu_fix_listed_columns(MipBnbContext *ctx, int count, const int *list) {
  BbIpData &ip = ctx->ipdata;
  for (int i = 0; i < count; ++i) {
    const bool at_lower = list[i] < 0;
    const int j = at_lower ? ~list[i] : list[i];
    const int p = bnb_int_index(ctx, j);
    if (p < 0) continue;
    const int v = at_lower ? ip.int_lower[p] : ip.int_upper[p];
    if (ip.int_lower[p] != v) bblpdata_int_lower_changed(&ctx->lpdata, j, ip.int_lower[p], v);
    if (ip.int_upper[p] != v) bblpdata_int_upper_changed(&ctx->lpdata, j, ip.int_upper[p], v);
    ip.int_lower[p] = ip.int_upper[p] = v;
  }
}

void bnbheu_restore_unfixed_bounds(MipBnbContext *ctx, const int *saved_lb, const int *saved_ub) {
  BbIpData &ip = ctx->ipdata;
  for (int p = 0; p < ip.int_col_count; ++p) {
    if (saved_lb[p] == saved_ub[p]) continue;
    const int j = ip.int_col_list[p];
    if (ip.int_lower[p] != saved_lb[p])
      bblpdata_int_lower_changed(&ctx->lpdata, j, ip.int_lower[p], saved_lb[p]);
    if (ip.int_upper[p] != saved_ub[p])
      bblpdata_int_upper_changed(&ctx->lpdata, j, ip.int_upper[p], saved_ub[p]);
    ip.int_lower[p] = saved_lb[p];
    ip.int_upper[p] = saved_ub[p];
  }
}
