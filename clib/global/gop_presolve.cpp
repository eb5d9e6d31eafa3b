/*
 * Runs the presolve steps in a fixed order over one shared GopSearchState and stops as soon as a
 * step sets search_settled. Steps pass results on through that state: the equation and
 * reduced-bound steps raise the floors, and the constant-objective test may reset them to 0 and
 * switch opt_model_mode to 0, which the last step reads. The two pre-checks call back into the
 * whole search through gop_presolve_recursive_run, with the state's edits travelling as the
 * untyped user pointer. An error code leaves at once; a return of 0 means settled or go on, and
 * only search_settled tells which.
 */
#include "global/gop_presolve.h"

#include <algorithm>
#include <cstdio>

#include "core/error_path.h"
#include "global/gop_boxlist.h"
#include "global/gop_equations.h"
#include "global/gop_precheck.h"
#include "global/gop_search.h"
#include "global/gop_search_state.h"
#include "global/gop_working_models.h"
#include "mip/context/sets_rewrite.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr int kDupCollect = 32;  // ZK_IPARAM_GOP_ALGREFORMMD bit: collect duplicate rows
constexpr int kIncumbentHolderBoxes = 2;

void debug_line(const GopSearchState &s, const char *text) {
  if (!s.debug) return;
  std::fputs(text, s.debug);
  std::fflush(s.debug);
}

// Built afresh for each pre-check, so the iteration total includes what earlier steps have added
// to the state. The const_cast only fits the edits into a void pointer; gop_presolve_recursive_run
// reads them as const again.
GopPrecheckCall precheck_call(GopSearchState *s) {
  return GopPrecheckCall{gop_presolve_recursive_run,
                         const_cast<MipModelEdits *>(s->edits),
                         s->setup.start,
                         s->setup.derived.time_limit,
                         s->sim_iters + s->bar_iters + s->nlp_iters,
                         s->om_mip,
                         s->debug};
}

// Looks at opt_model_mode as the set-up left it. A model that becomes a system of equations only
// in constant_objective_test does not get this step, which runs first.
bool wants_equation_presolve(const GopSearchState &s) {
  return s.flg_entry_model && s.setup.sw.eqn_presolve && s.opt_model_mode == 0 &&
         s.Imodel->nlp_params->gop_opt_mode != 0;
}

// The point of the equation pre-solve becomes the incumbent: the floors rise to its value, the
// box over the variable table with the point is the one incumbent box, and the answer is
// settled.
int take_equation_solution(GopSearchState *s, const GopEqnsolvResult &r) {
  SolverModel *im = s->Imodel;
  const NlpVarTable &vars = im->nlp_code->vars;
  const int n = vars.count;
  // The box below reads n coordinates from r.x, so a shorter point has to be refused before any
  // state changes.
  if (static_cast<int>(r.x.size()) < n) return ZKERR_INTERNAL_ERROR;
  // A floor already above the point's value stays: floor -5 with value 0 becomes 0, but floor
  // 0.001 with value 0 remains 0.001.
  s->setup.second_floorval = std::max(s->setup.second_floorval, r.objval);
  s->glob_floorval = std::max(s->glob_floorval, r.objval);
  s->glob_objval = r.objval;
  im->gop_solution->best_bound = s->setup.derived.sense * s->glob_floorval;
  s->n_incumbent_sol += 1;
  s->om_feas = 1;
  s->flg_gopbandb_fin = 1;
  // The holders are prepared first because curr_box is filled next and then serves as the source
  // for both the incumbent list and best_box.
  ZK_CALL(gop_search_box_holder(&s->curr_box, 1, n));
  ZK_CALL(gop_search_box_holder(&s->incumbent_boxes, kIncumbentHolderBoxes, n));
  ZK_CALL(gop_search_box_holder(&s->best_box, 1, n));
  // Read after the raise above, so the box carries the new floor and the gap below is measured
  // against it.
  const double floor = s->setup.second_floorval, ptval = r.objval, ptinf = 0;
  const int32_t kind = kPointBest;
  ZK_CALL(gopbbman_box_set(s->curr_box, n, nullptr, &floor, vars.lower, vars.upper, r.x.data(),
                           &ptval, &ptinf, &kind));
  ZK_CALL(gopbbman_box_append(s->incumbent_boxes, s->curr_box, 0));
  im->gop_solution->n_incumbent_sol = s->n_incumbent_sol;
  s->opt_gap =
      gopbbman_reldiff(s->setup.snapshot.gop.gop_optchkmd, ptval, floor, s->setup.snapshot.flttol);
  // Only the record is capped at 1e30; the state keeps the gap as computed.
  im->gop_solution->opt_gap = std::min(s->opt_gap, 1e30);
  ZK_CALL(gopbbman_box_copy(s->curr_box, s->best_box));
  // Set last, so that a failure in one of the box calls does not leave the search marked as
  // settled.
  s->search_settled = 1;
  return 0;
}

int equation_presolve(GopSearchState *s, int *status) {
  const GopEqnsolvCall call{s->setup.start, s->setup.derived.time_limit, s->om_mip,
                            s->edits,       s->setup.derived.sense,      s->debug};
  GopEqnsolvResult result;
  s->flg_nonc_sol = 0;
  // The code is held back until the sub-solve's iterations are added, so a failed or interrupted
  // attempt still counts in the totals.
  const int rc = gopbbman_eqnsolv_presolve(s->Imodel, call, &s->Rmodel, status, &result);
  s->sim_iters += result.sim_iters;
  s->bar_iters += result.bar_iters;
  s->nlp_iters += result.nlp_iters;
  ZK_CALL(rc);
  if (!result.found) return 0;
  s->flg_nonc_sol = 1;
  return take_equation_solution(s, result);
}

int unboundedness_precheck(GopSearchState *s) {
  // The check takes the sense as exactly 1 or -1, while the state holds it as a floating-point
  // factor.
  const int sense = s->setup.derived.sense < 0 ? -1 : 1;
  if (!gopbbman_wants_unbnd_check(s->opt_model_mode, s->setup.snapshot.gop.gop_prelevel, sense,
                                  s->obj_lo, s->obj_hi))
    return 0;
  int unbounded = 0;
  ZK_CALL(gopbbman_unboundedness_precheck(s->Imodel, precheck_call(s), &unbounded));
  if (!unbounded) return 0;
  s->GOPstatus = kSolStatusUnbounded;
  s->flg_nonc_sol = 0;
  s->search_settled = 1;
  return 0;
}

// An optimization turned into a system of equations keeps its linear sub-solves off the
// barrier until the operator-kind scan has built its copy.
void keep_off_barrier_for_equations(GopSearchState *s) {
  SolverModel *im = s->Imodel;
  if (im->nlp_params->gop_opt_mode != 1 || s->opt_model_mode != 0 || im->qc_nz > 0) return;
  debug_line(*s, "Turn off Barrier for eqnsolv\n");
  // The caller's setting is saved before the overwrite; without it the value could not be given
  // back after the scan.
  s->barrier_off_before = im->lp_params->barrier_off;
  im->lp_params->barrier_off = 1;
  s->barrier_off = 1;
}

int scan_operator_kinds(GopSearchState *s) {
  GopOperatorKinds kinds{};
  const int rc = gopbbman_scan_operator_kinds(s->Imodel, s->debug, &kinds, &s->logic_model);
  // Comes before the test of rc, so that a failed scan also gives the barrier setting back. The
  // operator kinds reach the state only on success.
  gop_search_barrier_back(s);
  ZK_CALL(rc);
  s->nonlinear_ops = kinds.nonlinear;
  s->linearizable_ops = kinds.linearizable;
  s->nonsmooth_ops = kinds.nonsmooth;
  s->pel_peb_pps_ops = kinds.pel_peb_pps;
  return 0;
}

int reduced_bound_run(GopSearchState *s) {
  // The mode 3 test ends the recursion: the reduced-bound run is itself a search in mode 3, and on
  // reaching this step it would otherwise start another one.
  if (s->setup.snapshot.gop.gop_subout_mode == 0 || s->opt_model_mode == 3) return 0;
  GopReducedBound found{};
  ZK_CALL(gopbbman_reduced_bound_run(s->Imodel, precheck_call(s), s->setup.derived.sense, &found));
  // The bound is already in the minimization sense, so no sense factor is applied. Taking the
  // maximum keeps the tighter floor: with floor -10, a bound of -4 gives -4 and a bound of -12
  // changes nothing.
  if (found.has_bound) {
    s->setup.second_floorval = std::max(s->setup.second_floorval, found.bound);
    s->glob_floorval = std::max(s->glob_floorval, found.bound);
  }
  // Marks that the run took place, even when it gave no bound or found the model infeasible.
  s->reduced_bound_done = 1;
  if (!found.infeasible) return 0;
  s->GOPstatus = kSolStatusInfeasible;
  s->flg_nonc_sol = 0;
  s->search_settled = 1;
  return 0;
}

// The objective, zero over the box as the pre-checks left it, makes the model a system of
// equations; an unboundedness check keeps its objective.
void constant_objective_test(GopSearchState *s) {
  if (s->opt_model_mode == 0 || s->opt_model_mode == 2) return;
  if (!gopbbman_objective_is_constant_zero(s->Imodel, s->setup.snapshot.flttol,
                                           s->setup.snapshot.gop.gop_boxtol))
    return;
  // The floors are assigned, not raised: an objective that is zero over the whole box has the
  // exact bound 0, whatever an earlier step found.
  s->opt_model_mode = 0;
  s->glob_floorval = 0;
  s->setup.second_floorval = 0;
  debug_line(*s, "Conclude current model to be eqnsolv\n");
}

// Equation solving collects no duplicate rows.
void drop_duplicate_collection(GopSearchState *s) {
  // A reference into the model's own parameters, so the change lasts beyond this call. The
  // set-up's snapshot is a separate copy and has to be changed as well, or the two would disagree.
  int32_t &mode = s->Imodel->gop_params->gop_algreformmd;
  if (s->opt_model_mode != 0 || !(mode & kDupCollect)) return;
  // Subtracting is correct only because the bit was just tested: 48 becomes 16. The snapshot's bit
  // is not tested, hence the mask there.
  mode -= kDupCollect;
  s->setup.snapshot.gop.gop_algreformmd &= ~kDupCollect;
  debug_line(*s, "Set eqnsolv without dupcollect\n");
}

}  // namespace

// The user pointer must be the one precheck_call stored, since the cast cannot check its type.
int gop_presolve_recursive_run(SolverModel *model, int *status, void *user) {
  return ZKsolvGOP_main(model, status, *static_cast<const MipModelEdits *>(user));
}

// The order matters. The scan follows the barrier switch and ends its effect, the
// constant-objective test needs the bounds the reduced-bound run left, and duplicate collection is
// dropped last because that test may just have set opt_model_mode to 0. No step clears
// search_settled, so it must be 0 on entry.
int gop_presolve_run(GopSearchState *s, int *status) {
  if (wants_equation_presolve(*s)) {
    ZK_CALL(equation_presolve(s, status));
    if (s->search_settled) return 0;
  }
  ZK_CALL(unboundedness_precheck(s));
  if (s->search_settled) return 0;
  keep_off_barrier_for_equations(s);
  ZK_CALL(scan_operator_kinds(s));
  ZK_CALL(reduced_bound_run(s));
  if (s->search_settled) return 0;
  constant_objective_test(s);
  drop_duplicate_collection(s);
  return 0;
}
