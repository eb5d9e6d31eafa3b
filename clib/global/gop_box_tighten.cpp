// Bound tightening of a box of the global box loop (see gop_box_tighten.h).
#include "global/gop_box_tighten.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "global/consprop_interval.h"
#include "global/gop_bound_services.h"
#include "global/gop_box.h"
#include "global/gop_boxlist.h"
#include "global/gop_incumbent.h"
#include "global/gop_local_reopt.h"
#include "global/gop_relax_copy.h"
#include "global/gop_search_state.h"
#include "global/gop_var_minmax.h"
#include "mip/context/mip_params.h"
#include "mipdata/implied_bounds.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

constexpr int kUnboundednessMode = 2;
// These values match GopBoxRelax::outcome: 1 when the box's last relaxation gave a bound, 2 when
// it proved infeasible, and 0, which has no name here, when it gave neither.
constexpr int kOutcomeBound = 1;
constexpr int kOutcomeInfeasible = 2;
constexpr int kRelaxLevelTwo = 2;
constexpr double kUnmovedFloor = 1e-5;      // a floor this close to the incumbent and unmoved ...
constexpr double kRebuildIterations = 5e4;  // a relaxation that took this many simplex steps
constexpr double kCutoffMargin = 1e-4;
// Codes stored in loop.marks.event. The two Empty codes go through mark() and so need
// relax.bestin; the two Miss codes are set when keep_incumbent reports a miss, which it does only
// for a box with bestin set.
constexpr int kEventBestBoundsEmpty = 8;
constexpr int kEventBestBoundsMiss = 9;
constexpr int kEventMinmaxEmpty = 10;
constexpr int kEventMinmaxMiss = 11;

// Without an incumbent (om_feas 0) the answer is false and ptx is not looked at.
bool holds_incumbent(const GopSearchState &s) {
  return s.om_feas && gopbbman_box_contains(s.curr_box, s.ptx.data(), nullptr);
}

// Dropping a box that does not hold the incumbent is ordinary and leaves no event; dropping one
// that was known to hold it is recorded.
void mark(GopSearchState *s, int event) {
  if (s->relax.bestin) s->loop.marks.event = event;
}

// The integer coordinates of the box hold whole numbers (the box is rounded on the way).
bool integers_fit(GopSearchState *s) {
  // With no integer variables there is nothing to round, so the box fits as it stands. Otherwise
  // the call changes curr_box, and callers must write the box into the models after this test, not
  // before it.
  if (s->loop.n_intvar <= 0) return true;
  return gopbbman_box_round_int(s->curr_box, s->var_types.data(), s->loop.n_intvar) == 0;
}

// A tightened box that lost the incumbent is widened back to hold it, and written into Cmodel.
// Returns 0 or the code of the write; *missed when even the widened box does not hold it.
int keep_incumbent(GopSearchState *s, int int_mode, bool *missed) {
  *missed = false;
  // relax.bestin must still tell the state before the tightening: callers refresh it only after
  // this call. Refreshed earlier, it would already be 0 for a box that just lost the incumbent,
  // and the repair would be skipped.
  if (!s->relax.bestin || holds_incumbent(*s)) return 0;
  gopbbman_box_widen_to_point(s->curr_box, s->ptx.data());
  ZK_CALL(gopbbman_load_box(s->Cmodel, s->curr_box, nullptr, -1, int_mode));
  int outside = -1;
  *missed = !gopbbman_box_contains(s->curr_box, s->ptx.data(), &outside);
  if (*missed && s->debug)
    std::fprintf(s->debug, "*** ERR: tightening misses a solution in var%d ***\n", outside);
  return 0;
}

// The implied bounds of Cmodel's rows, moved outward by its feasibility tolerance (relative
// beyond magnitude 1): a bound a propagation step rounds inward could shave a feasible point.
int implied_bounds(SolverModel *cm, std::vector<double> *lo, std::vector<double> *hi) {
  const int n = cm->num_cols;
  // The arrays start from Cmodel's own bounds, and the propagation works on them in place. Cmodel
  // keeps its bounds, so a failure leaves nothing to undo.
  lo->assign(cm->lower, cm->lower + n);
  hi->assign(cm->upper, cm->upper + n);
  const ImpliedBoundsTols tols{cm->lp_params->lp_aij_zerotol, cm->lp_params->solver_feastol,
                               cm->mip_params->mip_inttol};
  ZK_CALL(presolve_implied_bounds(cm, tols, lo->data(), hi->data()));
  const double t = tols.feas_tol;
  for (int j = 0; j < n; ++j) {
    // Only continuous columns get the margin; without var_types every column counts as continuous.
    // With a tolerance of 1e-6, an upper bound of 2000 becomes 2000.002, while a lower bound of
    // 0.5 becomes 0.499999 because the scale is never below 1.
    if (cm->var_types && cm->var_types[j] != 'C') continue;
    (*lo)[j] -= t * std::max(1.0, std::fabs((*lo)[j]));
    (*hi)[j] += t * std::max(1.0, std::fabs((*hi)[j]));
  }
  return 0;
}

bool best_bounds_on(const GopSearchState &s) {
  // The pass runs when its switch is on, or without the switch in speedy mode when all relaxed
  // operators of Cmodel are linearizable.
  return s.setup.sw.best_bounds || (s.relax.speedy && s.relax.flg_logfnc);
}

// Step 2: the bounds bound propagation over the relaxation implies. *dropped when the box is
// empty.
int best_bounds_pass(GopSearchState *s, int *dropped) {
  GopBoxRelax &r = s->relax;
  if (r.outcome != kOutcomeBound || s->opt_model_mode == kUnboundednessMode || !s->Cmodel) return 0;
  // Refreshed ahead of the switch test, so that after a relaxation with a bound the min-max step
  // sees a current flag even when this pass is off.
  r.bestin = holds_incumbent(*s) ? 1 : 0;
  if (!best_bounds_on(*s)) return 0;
  ZK_CALL(convexr_load_lp_data_from_lists(&s->Cmodel));
  std::vector<double> lo, hi;
  // A failure of the propagation only ends this pass: the box stays as it was.
  if (implied_bounds(s->Cmodel, &lo, &hi) != 0) return 0;
  GopBoxList *b = s->curr_box;
  const double tol = s->setup.snapshot.gop.gop_maxwidmd == 1 ? s->setup.snapshot.widtol
                                                             : s->setup.snapshot.gop.gop_boxtol;
  // Columns of Cmodel beyond the box's variables are left out: they have no bounds in the box to
  // tighten.
  const int n = std::min({b->nvars, s->Cmodel->num_cols, static_cast<int>(s->ptx.size())});
  bool empty = false;
  for (int j = 0; j < n; ++j) {
    // A variable already narrower than the tolerance keeps its bounds.
    if (b->ub[j] - b->lb[j] < tol) continue;
    double l = lo[j], h = hi[j];
    // The implied range is stretched to reach the incumbent before it is intersected. For a box of
    // [0, 10], an implied range of [4, 6] and an incumbent at 3, l drops to 3 and the box becomes
    // [3, 6] instead of losing the point.
    if (r.bestin) {
      l = std::min(l, s->ptx[j]);
      h = std::max(h, s->ptx[j]);
    }
    b->lb[j] = std::max(b->lb[j], l);
    b->ub[j] = std::min(b->ub[j], h);
    if (b->lb[j] > b->ub[j]) {
      if (!r.bestin) {
        empty = true;
        break;
      }
      // Crossed bounds do not empty a box that holds the incumbent: the variable is fixed at the
      // incumbent's value. Hence such a box can be dropped below only through the integer
      // rounding.
      b->lb[j] = b->ub[j] = s->ptx[j];
    }
  }
  // A box already found empty is not rounded, since its bounds may be crossed.
  if (empty || !integers_fit(s)) {
    if (s->debug) std::fprintf(s->debug, "888-8 Detected infeasible from BestBounds \n");
    mark(s, kEventBestBoundsEmpty);
    *dropped = 1;
    return 0;
  }
  gopbbman_snap_box_point(b);
  // Both models take the box only after rounding and snapping, so they work with the same bounds
  // as curr_box.
  ZK_CALL(gopbbman_load_box(s->Omodel, b, s->var_types.data(), s->loop.n_intvar, 1));
  ZK_CALL(gopbbman_load_box(s->Cmodel, b, nullptr, -1, 1));
  bool missed = false;
  if (r.bestin && !holds_incumbent(*s) && s->debug)
    std::fprintf(s->debug, "Line %d: 8 Relax bnd on sol for ZKgetBestBounds detect infeas\n",
                 __LINE__);
  ZK_CALL(keep_incumbent(s, 1, &missed));
  if (missed) s->loop.marks.event = kEventBestBoundsMiss;
  r.bestin = holds_incumbent(*s) ? 1 : 0;
  return 0;
}

bool minmax_wanted(const GopSearchState &s) {
  const GopBoxRelax &r = s.relax;
  // The first box of a nonsmooth model with an entry model is a special case: it waives the mode
  // test and the need for an incumbent or integer variables, but neither the switch test nor the
  // closed-gap test.
  const bool first = s.niter < 2 && s.flg_entry_model && s.nonsmooth_ops;
  const bool on = s.setup.sw.var_minmax || (r.flg_impvd_lbnd && s.logic_model);
  const NlpCode *ic = s.Imodel->nlp_code;
  const bool integers = ic && ic->vars.n_intvar > 0;
  return (s.opt_model_mode != 0 || first) && on && (s.om_feas || integers || first) &&
         !r.box_at_optimality;
}

// A box whose floor has not moved and already meets the incumbent gains nothing.
bool floor_settled(const GopSearchState &s, int repeat_done) {
  // Both conditions must hold: the floor is close to the incumbent and has barely moved since the
  // box was taken. A nonzero repeat_done overrides them and lets the step run.
  const double floor = s.curr_box->floorval[0];
  return !repeat_done && gop_search_reldiff(s, s.glob_objval, floor) <= kUnmovedFloor &&
         gop_search_reldiff(s, floor, s.relax.entry_floor) <= kUnmovedFloor;
}

// A relaxation whose simplex took long is built afresh from Amodel.
int rebuild_long_relaxation(GopSearchState *s) {
  const GopBoxRelax &r = s->relax;
  const LpSolution *lp = s->Cmodel->lp_solution;
  // A rebuild needs a relaxation solved as an LP, at least two cut rounds in this box and more
  // than 50000 simplex iterations.
  if ((r.outcome != kOutcomeBound && r.outcome != kOutcomeInfeasible) || r.tgc_iter < 2 ||
      r.cm_mip != 0 || !lp || lp->sim_iters <= kRebuildIterations)
    return 0;
  if (s->debug)
    std::fprintf(s->debug, "Line %d: Too larger sim_iter, Rebuild Cm - simplex_iter=%f\n", __LINE__,
                 lp->sim_iters);
  model_delete(&s->Cmodel);
  s->Cmodel = nullptr;
  ZK_CALL(convexr_build_relax_model(&s->Cmodel, s->Amodel, kRelaxLevelTwo));
  // The new model is built from Amodel, so the current box, perhaps tightened by the previous
  // step, has to be loaded into it.
  return gopbbman_load_box(s->Cmodel, s->curr_box, nullptr, -1, 0);
}

void take_minmax_counts(GopSearchState *s, const VarMinmaxCounts &k) {
  // The iteration and LU counts went into the call as running totals, so they are assigned back;
  // adding them would count earlier work twice. The LP and MIP solve counts were not seeded and
  // are added.
  s->sim_iters = k.sim_iters;
  s->bar_iters = k.bar_iters;
  s->nlp_iters = k.nlp_iters;
  s->lu_ok = k.lu_ok;
  s->lu_stable = k.lu_stb;
  s->lu_total = k.lu_tot;
  s->reopt.counters.lp_count += k.lp_solves;
  s->reopt.counters.mip_count += k.mip_solves;
}

// Step 3: each candidate variable minimized and maximized over the relaxation. *dropped when
// the box is empty.
int minmax_pass(GopSearchState *s, int repeat_done, int *dropped) {
  GopBoxRelax &r = s->relax;
  if (!s->Cmodel || !minmax_wanted(*s) || floor_settled(*s, repeat_done)) return 0;
  ZK_CALL(rebuild_long_relaxation(s));
  ZK_CALL(convexr_load_lp_data_from_lists(&s->Cmodel));
  if (s->debug) {
    std::fprintf(s->debug, "Line %d: no presolv for vmm.\n", __LINE__);
    std::fprintf(s->debug, "Box entering var_minmax: (mptype=%d)\n", s->curr_box->mptype[0]);
  }
  // var_minmax receives raw pointers to the flags and types, so n must not exceed the shortest of
  // the arrays and models involved.
  const int n = std::min({s->Omodel->num_cols, s->curr_box->nvars, s->Cmodel->num_cols,
                          static_cast<int>(s->loop.branch_flags.size()),
                          static_cast<int>(s->var_types.size())});
  VarMinmaxCounts k;
  k.sim_iters = s->sim_iters;
  k.bar_iters = s->bar_iters;
  k.nlp_iters = s->nlp_iters;
  k.lu_ok = s->lu_ok;
  k.lu_stb = s->lu_stable;
  k.lu_tot = s->lu_total;
  int infeasible = 0;
  const int rc =
      var_minmax(s->Cmodel, s->Imodel, s->curr_box, &infeasible, n, s->loop.branch_flags.data(),
                 s->var_types.data(), s->setup.snapshot.gop.gop_relbrndmd, 0, s->niter, &k,
                 s->setup.start, r.bestin, s->ptx.data(), r.pure_lp_int, s->debug);
  // Counts are taken over before the return code is examined, so work done before a time limit or
  // failure still enters the totals. Likewise time_expired is set before ZK_CALL leaves the
  // function.
  take_minmax_counts(s, k);
  if (rc == ZKERR_TIME_LIMIT) s->time_expired = 1;
  ZK_CALL(rc);
  ZK_CALL(gopbbman_callback_check(s->Imodel, s->setup.start, s->setup.derived.time_limit));
  if (infeasible || !integers_fit(s)) {
    mark(s, kEventMinmaxEmpty);
    if (s->debug)
      std::fprintf(s->debug, "888-9 Discard current box after var_minmax infeas=%d n_intvar=%d\n",
                   infeasible, s->loop.n_intvar);
    *dropped = 1;
    return 0;
  }
  if (r.bestin && !holds_incumbent(*s) && s->debug)
    std::fprintf(s->debug, "***???9 Relax bnd on sol for var_minmax detect infeas\n");
  bool missed = false;
  ZK_CALL(keep_incumbent(s, 0, &missed));
  if (missed) s->loop.marks.event = kEventMinmaxMiss;
  if (s->debug)
    std::fprintf(s->debug, "box exiting var_minmax: (mptype=%d)\n", s->curr_box->mptype[0]);
  r.bestin = holds_incumbent(*s) ? 1 : 0;
  return 0;
}

// Step 5: the unboundedness check's objective bounds in its first box. *dropped when they miss
// the box.
void objective_bounds(GopSearchState *s, int *dropped) {
  const int j = s->obj_var;
  if (j < 0) return;
  // Only the first box is cut to the objective range [obj_lbn, obj_unb]. A nonzero result means
  // the two ranges do not meet, and the box is dropped.
  if (s->opt_model_mode == kUnboundednessMode && s->niter == 1) {
    GopBoxList *b = s->curr_box;
    const double lbn = s->setup.obj_lbn, unb = s->setup.obj_unb;
    if (consprop_intersect(b->lb[j], b->ub[j], lbn, unb, &b->lb[j], &b->ub[j]) != 0) {
      if (s->debug) {
        std::fprintf(s->debug, "888-19 Discard current box due obj bnd for unbnd:");
        std::fprintf(s->debug,
                     "obj_lbn=%20.18f, obj_ubn=%20.18f bx_lbn[%d]=%20.18f bx_unb[%d]=%20.18f \n",
                     lbn, unb, j, b->lb[j], j, b->ub[j]);
      }
      *dropped = 1;
      return;
    }
  }
  // Runs in every mode once an objective variable exists, because the earlier steps may have
  // tightened its bounds.
  gopbandb_floor_from_objective_var(s);
}

}  // namespace

void gopbandb_floor_from_objective_var(GopSearchState *s) {
  const int j = s->obj_var;
  if (j < 0 || !s->curr_box || j >= s->curr_box->nvars) return;
  GopBoxList *b = s->curr_box;
  const double sense = s->setup.derived.sense;
  double &floor = b->floorval[0];
  // The floor is kept in internal sense, where smaller is better, and can only rise. Minimizing
  // with sense 1, a lower bound of 3 lifts a floor of 2 to 3; maximizing with sense -1, an upper
  // bound of 10 lifts a floor of -12 to -10.
  if (s->Omodel->obj_sense == 1) floor = std::max(floor, sense * b->lb[j]);
  if (s->Omodel->obj_sense == -1) floor = std::max(floor, sense * b->ub[j]);
}

// A dropped box is not an error: the function returns 0 with *dropped set to 1 and skips the
// remaining steps. The cheaper propagation comes first, so the min-max step starts from the box it
// has already narrowed.
int gopbandb_box_tighten(GopSearchState *s, int repeat_done, int *dropped) {
  *dropped = 0;
  if (s->debug)
    std::fprintf(s->debug, "Line %d: Begin postprocessing  CPUtime=%8.2f\n", __LINE__,
                 gop_search_cpu_time(*s));
  ZK_CALL(gopbbman_incumbent_progress(s));
  ZK_CALL(best_bounds_pass(s, dropped));
  if (*dropped) return 0;
  ZK_CALL(minmax_pass(s, repeat_done, dropped));
  if (*dropped) return 0;
  // Comes before objective_bounds, so that any change the cutoff makes to the objective variable's
  // bounds in the box also reaches the floor.
  ZK_CALL(gopbbman_objective_cutoff(s->curr_box, s->Omodel, s->Amodel, s->Cmodel, s->obj_var,
                                    s->setup.derived.sense, s->glob_ceilval,
                                    s->curr_box->floorval[0], kCutoffMargin));
  objective_bounds(s, dropped);
  if (*dropped) return 0;
  return gopbbman_incumbent_progress(s);
}
