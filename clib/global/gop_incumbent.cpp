// The incumbent of the global branch and bound (see gop_incumbent.h).
#include "global/gop_incumbent.h"

#include <algorithm>
#include <cstdio>

#include "core/error_path.h"
#include "global/gop_bound_services.h"
#include "global/gop_boxlist.h"
#include "global/gop_candidate.h"
#include "global/gop_measures.h"
#include "global/gop_progress.h"
#include "global/gop_search_state.h"
#include "global/gop_solutions.h"
#include "global/gop_working_models.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

// Decides whether a box's candidate replaces the incumbent and then writes an accepted one to
// every place that holds it. The acceptance test measures the point in Rmodel's record and leaves
// its violation in s->reopt.pfeas; the update stores that value as the incumbent's infeasibility,
// so the test has to run first. The update sets the search's objective values before it touches
// the models, because the later steps compare against them. The point travels from Rmodel's record
// to s->ptx, and from there to the box and the input model's global record.
constexpr double kCutoffMargin = 1e-4;
constexpr int kLocalOptimum = 8;

// The point of a record of `m` (the MIP record with mip set), or NULL.
const double *record_point(const SolverModel *m, int mip, int *count) {
  *count = 0;
  if (!m) return nullptr;
  if (mip) {
    if (!m->mip_solution || !m->mip_solution->x) return nullptr;
    *count = m->mip_solution->cols_held;
    return m->mip_solution->x;
  }
  if (!m->lp_solution || !m->lp_solution->x) return nullptr;
  *count = m->lp_solution->cols_held;
  return m->lp_solution->x;
}

// Reads the record without a null test, so call it only after record_point has returned a point
// for the same `mip`.
double record_objective(const SolverModel *m, int mip) {
  return mip ? m->mip_solution->obj : m->lp_solution->pobj;
}

// A status 1 of a local solve is a local optimum in the caller's records.
void mark_local_optimum(SolverModel *r, int mip) {
  if (mip) {
    if (r->mip_solution && r->mip_solution->status == kSolStatusOptimal)
      r->mip_solution->status = kLocalOptimum;
    return;
  }
  LpSolution *lp = r->lp_solution;
  if (!lp) return;
  if (lp->model_status == kSolStatusOptimal) lp->model_status = kLocalOptimum;
  if (lp->primal_status == kSolStatusOptimal) lp->primal_status = kLocalOptimum;
}

void debug_new_incumbent(const GopSearchState &s) {
  if (!s.debug) return;
  std::fprintf(s.debug, "1New better solution in box: new_obj=%20.15f old_obj=%20.15f\n",
               s.reopt.objval, s.glob_objval);
  std::fprintf(s.debug, "                             new_fes=%20.15f old_fes=%20.15f\n",
               s.reopt.pfeas, s.incumbent.old_fes);
}

}  // namespace

int gopbbman_copy_incumbent_into_input(GopSearchState *s, int box_mip) {
  SolverModel *r = s->Rmodel;
  SolverModel *im = s->Imodel;
  if (s->om_mip && !box_mip && r->lp_solution) {
    // The continuous record is marked before the MIP record is built from it; the second marking
    // below then covers the record that is copied.
    mark_local_optimum(r, 0);
    if (!r->mip_solution) ZK_CALL(model_alloc_mipsolution(r));
    ZK_CALL(gopbbman_mipsol_from_lp(r->lp_solution, r->mip_solution, r->num_cols, r->num_cols));
  }
  const int mip = s->om_mip ? 1 : 0;
  mark_local_optimum(r, mip);
  ZK_CALL(gopbbman_copy_back_solution(r, im, mip, -1));
  // Read after the copy, so the candidate is what the input model's record now says.
  s->incumbent.status_candidate = mip ? im->mip_solution->status : im->lp_solution->model_status;
  return 0;
}

namespace {

// For a system of equations only a point that solves it goes into the input model's records.
bool solves_input(const GopSearchState &s) {
  // The update has already set glob_objval to the new candidate's value, so this measures the
  // candidate itself against the known limit.
  return s.opt_model_mode != 0 ||
         gop_search_reldiff(s, s.glob_objval, s.incumbent.known_obj_limit) <
             s.setup.snapshot.gop.gop_opttol;
}

int input_status(const SolverModel *im) {
  if (im->mip_solution) return im->mip_solution->status;
  if (im->lp_solution) return im->lp_solution->model_status;
  return 0;
}

// The incumbent and its box: the box widened to hold the point, the point as the box's
// incumbent point, the best box its copy.
int mark_box(GopSearchState *s) {
  // Without a current box, or with a negative box_ndx, there is nothing to mark.
  GopBoxList *box = s->curr_box;
  if (!box || box->box_ndx < 0) return 0;
  int outside = -1;
  // A box has to contain its own incumbent point, so its bounds are widened before the point is
  // stored.
  if (!gopbbman_box_contains(box, s->ptx.data(), &outside)) {
    if (s->debug) std::fprintf(s->debug, "Line %d: Relax bnd for new sol\n", __LINE__);
    gopbbman_box_widen_to_point(box, s->ptx.data());
  }
  const int n = box->nvars;
  // Copies nvars values unconditionally: ptx must already be at least that long.
  std::copy(s->ptx.begin(), s->ptx.begin() + n, box->pt);
  box->ptval[0] = s->reopt.objval;
  box->mptype[0] = kPointBest;
  box->ptinf[0] = 0;
  // Copied last, so the best box gets the widened bounds and the point as well.
  if (s->best_box) ZK_CALL(gopbbman_box_copy(box, s->best_box));
  return 0;
}

int global_record_point(GopSearchState *s) {
  SolverModel *im = s->Imodel;
  if (!im->gop_solution) ZK_CALL(model_alloc_gopsolution(im));
  GopSolution *g = im->gop_solution;
  const int n = im->num_cols;
  // The resize may replace the record, which is why the pointer is fetched again.
  if (g->cols_held < n) {
    ZK_CALL(model_resize_gopsolution(im));
    g = im->gop_solution;
  }
  // ptx can be longer than the input model's columns, as it may end with the appended objective
  // variable; that tail is left out.
  const int copy = std::min<int>(n, static_cast<int>(s->ptx.size()));
  std::copy(s->ptx.begin(), s->ptx.begin() + copy, g->x);
  return 0;
}

}  // namespace

int gopbbman_acceptance_rule(const GopAcceptanceMeasures &m, const GopAcceptanceTolerances &t,
                             double *epsl) {
  if (!m.om_feas) return 1;
  bool accept = true;
  // With opttol 1e-4 and nlpfeas 1e-6, an improvement of 5e-4 is below 1e-3, so a violation of
  // 2e-5 (above 1e-5) rejects the point. A violation of 5e-6 passes this test and goes on to the
  // WIDTOL test, where equal infeasibility already counts as a rejection.
  if (10 * t.opttol > m.obj_improv && m.pfeas > 10 * t.nlpfeas)
    accept = false;
  else if (t.widtol > m.obj_improv && m.pfeas >= m.old_fes)
    accept = false;
  if (accept) return 1;
  // The old *epsl takes part in the maximum, so a rejection can raise it but not lower it. With
  // opttol 1e-4 the result is at least 1e-2.
  if (epsl && m.obj_improv < 0.01 && m.pfeas >= std::max(m.old_fes, 10 * t.nlpfeas) &&
      m.dnorm < 0.1)
    *epsl = std::max({*epsl, m.pfeas, 100 * t.opttol});
  return 0;
}

int gopbbman_acceptance_test(GopSearchState *s, int box_mip, int *better) {
  *better = 0;
  // The cheap objective tests come first; a candidate that fails here leaves with pfeas 1e30,
  // meaning that its rows were not measured.
  if (!gopbbman_is_better(s->Imodel, s->glob_objval, s->reopt.objval) ||
      s->reopt.objval < s->glob_floorval) {
    s->reopt.pfeas = 1e30;
    return 0;
  }
  int count = 0;
  const double *x = record_point(s->Rmodel, box_mip, &count);
  if (!x) {
    // A candidate is only ever taken at a point the re-optimization model holds and the check
    // below has measured.
    s->reopt.pfeas = 1e30;
    if (s->debug)
      std::fprintf(s->debug, "Line %d: candidate without a re-optimization point dropped\n",
                   __LINE__);
    return 0;
  }
  int row = -1;
  double violation = 0;
  // The verdict of the check is not used here: the rule weighs the size of the violation instead.
  gopbbman_check_feasibility(s->Rmodel, box_mip ? kFromMip : kFromLp, &row, &violation);
  s->reopt.pfeas = violation;
  GopAcceptanceMeasures m{};
  m.om_feas = s->om_feas;
  m.pfeas = s->reopt.pfeas;
  m.old_fes = s->incumbent.old_fes;
  // Only the entries both points have are compared. The distance influences the raise of epsl
  // alone, not the acceptance.
  m.dnorm =
      gopbbman_rms_reldiff(std::min<int>(count, static_cast<int>(s->ptx.size())), s->ptx.data(), x);
  m.obj_improv = gop_search_reldiff(*s, s->glob_objval, s->reopt.objval);
  if (s->debug)
    std::fprintf(s->debug, "Line %d: new pfeas=%e dnorm=%e obj_improv=%e\n", __LINE__, m.pfeas,
                 m.dnorm, m.obj_improv);
  const GopAcceptanceTolerances t{s->setup.snapshot.gop.gop_opttol, s->setup.snapshot.widtol,
                                  s->Omodel->nlp_params->nlp_feastol};
  const double epsl_before = s->setup.derived.epsl;
  *better = gopbbman_acceptance_rule(m, t, &s->setup.derived.epsl);
  if (s->debug) {
    if (s->setup.derived.epsl != epsl_before)
      std::fprintf(s->debug, "New epsl=%e\n", s->setup.derived.epsl);
    if (!*better)
      std::fprintf(s->debug,
                   "Line %d: 1Discard poor new sol: flg_nonc_sol=%d peas=%e dnorm=%e epsl=%e\n",
                   __LINE__, s->flg_nonc_sol, m.pfeas, m.dnorm, s->setup.derived.epsl);
    std::fprintf(s->debug, "Line %d: flg_better_sol = %d\n", __LINE__, *better);
  }
  return 0;
}

int gopbbman_incumbent_status(int status, int mip) {
  if (mip ? (status == 8 || status == 1) : (status == 1 || status == 2 || status == 8))
    return kLocalOptimum;
  return status == 5 ? 5 : 12;
}

int gopbbman_take_incumbent_point(GopSearchState *s, int mip) {
  int count = 0;
  const double *x = record_point(s->Rmodel, mip, &count);
  if (!x) return ZKERR_INTERNAL_ERROR;
  // Omodel's objective variable may live in its variable table only.
  const SolverModel *om = s->Omodel;
  // Example: Omodel's table has 5 variables, Rmodel 4 columns and obj_var is 4. Entries 0 to 3
  // come from the record and ptx[4] gets the record's objective value.
  const int n = !om ? count : om->nlp_code ? om->nlp_code->vars.count : om->num_cols;
  if (static_cast<int>(s->ptx.size()) < n) s->ptx.resize(n, 0.0);
  std::copy(x, x + std::min(count, n), s->ptx.begin());
  if (s->Rmodel->num_cols == n - 1 && s->obj_var == n - 1)
    s->ptx[s->obj_var] = record_objective(s->Rmodel, mip);
  return 0;
}

int gopbbman_incumbent_progress(GopSearchState *s) {
  GopProgress p = gopbbman_search_progress(s);
  p.status = s->incumbent.status_candidate;
  p.best_iteration = s->incumbent.best_iteration;
  p.iteration = s->niter;
  p.lp_count = s->reopt.counters.lp_count;
  p.nlp_count = s->reopt.counters.nlp_count;
  p.mip_count = s->reopt.counters.mip_count;
  p.mip_branches = s->reopt.counters.mip_branch;
  p.new_solution = s->incumbent.new_incumbent;
  p.last_solution_iteration = s->incumbent.incumbent_iter;
  GopExpired expired{};
  const int rc = gopbbman_update_progress(s->Imodel, p, &expired);
  // The flags are merged with |=, so an expiry seen earlier stays set, and they are taken before
  // rc is returned so that a limit which ends the search is still recorded.
  s->time_expired |= expired.time;
  s->iter_expired |= expired.iterations;
  s->branch_expired |= expired.branches;
  return rc;
}

int gopbbman_incumbent_update(GopSearchState *s, int box_mip) {
  if (!s->Rmodel) return ZKERR_INTERNAL_ERROR;
  // Logged first, while old_fes and glob_objval still describe the previous incumbent.
  debug_new_incumbent(*s);
  gop_candidate_take_times(s);
  gop_candidate_notify(s, s->Omodel, box_mip);
  s->incumbent.incumbent_iter = s->niter;
  s->incumbent.old_fes = s->reopt.pfeas;
  s->om_feas = 1;
  s->incumbent.new_incumbent = 1;
  // Must precede the copy into the input model, because solves_input reads glob_objval.
  s->glob_objval = s->glob_ceilval = s->reopt.objval;
  if (s->curr_box && s->curr_box->box_ndx >= 0)
    ZK_CALL(gopbbman_objective_cutoff(s->curr_box, s->Omodel, s->Amodel, s->Cmodel, s->obj_var,
                                      s->setup.derived.sense, s->reopt.objval,
                                      s->curr_box->floorval[0], kCutoffMargin));
  if (s->flg_nonc_sol) {
    if (solves_input(*s)) ZK_CALL(gopbbman_copy_incumbent_into_input(s, box_mip));
    // Refreshes ptx, which mark_box and global_record_point read further down.
    ZK_CALL(gopbbman_take_incumbent_point(s, s->om_mip && box_mip));
    if (!s->om_mip) ZK_CALL(gopbbman_incumbent_progress(s));
  }
  ZK_CALL(mark_box(s));
  if (s->Rmodel->lp_solution && s->Imodel->lp_solution)
    gop_search_add_solve_counts(s, *s->Rmodel->lp_solution);
  // Replaces the status that the copy stored by its mapped form. Without a MIP record in the input
  // model the continuous mapping applies.
  s->incumbent.status_candidate =
      gopbbman_incumbent_status(input_status(s->Imodel), s->Imodel->mip_solution ? box_mip : 0);
  ZK_CALL(global_record_point(s));
  return gopbbman_incumbent_progress(s);
}

int gopbbman_keep_local_point(GopSearchState *s, int box_mip) {
  GopBoxList *box = s->curr_box;
  // The kPointBest mark set below also stops a second call from overwriting the point.
  if (s->opt_model_mode != 0 || !box || box->box_ndx < 0 || box->mptype[0] == kPointBest) return 0;
  int count = 0;
  // The point comes from Omodel's record here, not from Rmodel's as in the acceptance path.
  const double *x = record_point(s->Omodel, box_mip, &count);
  if (!x) return 0;
  std::copy(x, x + std::min(count, box->nvars), box->pt);
  box->mptype[0] = kPointBest;
  box->ptval[0] = s->reopt.objval;
  return 0;
}
