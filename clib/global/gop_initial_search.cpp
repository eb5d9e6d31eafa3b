// The initial solution search of the global branch and bound (see gop_initial_search.h).
#include "global/gop_initial_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/optimize_routes.h"
#include "dispatch/solve_request.h"
#include "global/gop_box.h"
#include "global/gop_candidate.h"
#include "global/gop_incumbent.h"
#include "global/gop_iterlog.h"
#include "global/gop_linearized_resolve.h"
#include "global/gop_local_minlp.h"
#include "global/gop_local_reopt.h"
#include "global/gop_measures.h"
#include "global/gop_reopt.h"
#include "global/gop_search_state.h"
#include "global/gop_solutions.h"
#include "global/gop_subsolve.h"
#include "model/model_free.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_predicates.h"
#include "zunka.h"

namespace {

// Finds the first incumbent by passes over Omodel: a local solve, further attempts if it gave no
// point, a re-optimization in a thin box that yields Rmodel, and the acceptance of that point. The
// stages communicate through s->flg_nonc_sol, which says whether the pass still has a usable
// candidate; each stage may clear it and the later ones test it. A pass that fails can be repeated
// with other solver settings, and the Passes flags record which settings are in force or used up.
// Rmodel lives for one pass, so whatever needs it must run before better_point_retry deletes it.
// At the end settle writes the incumbent to the input model's global record.
constexpr int kLogBit = 2;          // ZK_IPARAM_GOP_PRINTLEVEL: lines through the log callback
constexpr int kRigorousCheck = 4;   // ZK_IPARAM_GOP_RELBRNDMD: interval check of a found point
constexpr int kLargePointMode = 2;  // ZK_IPARAM_GOP_BNDLIM_MODE of the large-point attempt
constexpr int kNumericalError = 11;
constexpr int kListingCount = 10;
constexpr int kIterationsPerSize = 1000;

// The pass flags of the retries.
struct Passes {
  // One instance spans all passes. A "pass" flag says that the running pass was started by that
  // retry and its settings are to be restored; a "used" flag stops the retry from being started
  // again. autodev_used is shared by the good-point and the better-point retry, so only one of the
  // two can run.
  int autodev_pass = 0;  // this pass was started by the autodev retry for a good point
  int autodev_used = 0;
  int nlppres_pass = 0;
  int mippres_used = 0;
};

void debug_line(const GopSearchState &s, const char *format, int line, int flag) {
  if (!s.debug) return;
  std::fprintf(s.debug, format, line, flag, gop_search_cpu_time(s));
  std::fflush(s.debug);
}

bool has_point(int status) {
  // These are the statuses that gopbbman_incumbent_status maps to 8 or 5 for a continuous record;
  // the others become 12 there.
  return status == 1 || status == 2 || status == 5 || status == 8;
}

void say(const GopSearchState &s, const char *text) {
  SolverModel *im = s.Imodel;
  // The level is a bit mask: level 3 contains bit 2 and prints, level 1 does not.
  if (im->log_cb && (s.setup.print_level & kLogBit)) im->log_cb(im, text, im->log_cb_data);
}

int attempt(GopSearchState *s, GopAttempt member) {
  return gopbandb_reopt_attempt(s, member);
}

// Step 4: Omodel's limits for the pass.
int pass_limits(GopSearchState *s) {
  SolverModel *om = s->Omodel;
  if (s->om_mip)
    return model_set_double_param(om, ZK_DPARAM_MIP_TIMLIM, s->reopt.subsolve_time_cap);
  // The floor of 10 keeps tiny models from getting a tiny limit: 4 columns and 6 rows give 10000
  // iterations, 50 rows and 20 columns give 50000.
  const double size = std::max({10, om->num_cols, om->num_rows});
  return model_set_double_param(om, ZK_DPARAM_LP_ITRLMT, kIterationsPerSize * size);
}

// The totals of Omodel's continuous solve, in the search and in the input model's records.
void add_local_counts(GopSearchState *s) {
  const LpSolution *lp = s->Omodel->lp_solution;
  if (!lp) return;
  // The search's totals are raised first, since the global record below receives those totals,
  // while the continuous record of the input model has only this solve's counts added to it.
  gop_search_add_solve_counts(s, *lp);
  SolverModel *im = s->Imodel;
  if (GopSolution *g = im->gop_solution) {
    g->sim_iters = s->sim_iters;
    g->bar_iters = s->bar_iters;
    g->nlp_iters = s->nlp_iters;
  }
  if (im->lp_solution) gopbbman_lpsol_add_iters(lp, im->lp_solution);
}

// Step 8: the local continuous or nonlinear solve of Omodel.
int local_solve(GopSearchState *s) {
  SolverModel *om = nullptr;
  // The model to solve may be a different one from Omodel, which is why the limits are set on `om`
  // and the answer is brought back afterwards.
  ZK_CALL(gop_candidate_local_model(s, &om));
  int limit = 0;
  double elapsed = 0;
  ZK_CALL(gop_candidate_solve_seconds(s, &limit, &elapsed));
  ZK_CALL(model_set_int_param(om, ZK_IPARAM_SOLVER_TIMLMT, limit));
  // pass_limits has set the iteration limit on Omodel only, so a separate local model needs it
  // passed on.
  if (om != s->Omodel)
    ZK_CALL(model_set_double_param(om, ZK_DPARAM_LP_ITRLMT, s->Omodel->simplex_params->lp_itrlmt));
  if (s->debug) {
    std::fprintf(s->debug, "%d Starting local NLP search: \n", __LINE__);
    std::fprintf(s->debug, "%d call gopsub_zkoptimize, time = %f, time_limit = %d\n", __LINE__,
                 elapsed, limit);
  }
  // Without nonlinear nonzeros in the rows and in the objective the solve is a plain LP: it takes
  // the method from gop_lpsopt and is counted as an LP.
  const bool linear = om->nlp_nz == 0 && om->nlp_obj_nz == 0;
  GopReoptCounters &counts = s->reopt.counters;
  int method = kMethodNonlinear;
  if (linear) {
    method = s->setup.snapshot.gop.gop_lpsopt;
    counts.lp_count += 1;
  } else {
    counts.nlp_count += 1;
  }
  const int rc = gopsub_zkoptimize(om, solve_request_of(om, method), nullptr, s->Imodel);
  // Taken before the return code is examined, so that a stopped solve's answer also reaches
  // Omodel; from here on Omodel's records are the ones read.
  ZK_CALL(gop_candidate_take_local_answer(s, om, 0));
  om = s->Omodel;
  // Lets an interruption or the time limit end the search before more work is put into this
  // answer.
  ZK_CALL(gopbbman_callback_check(s->Imodel, s->setup.start, s->setup.derived.time_limit));
  add_local_counts(s);
  const int model_status = om->lp_solution ? om->lp_solution->model_status : kSolStatusUnknown;
  int &status = s->incumbent.local_status;
  // Numerical trouble does not end the search. It becomes status 11, which has_point rejects and
  // which further_attempts uses to choose its numerical-error and start-point attempts.
  if (rc == ZKERR_INTERNAL_ERROR || rc == ZKERR_NUMERIC_INSTABILITY || rc == kNumericalError) {
    status = kNumericalError;
  } else if (rc != 0) {
    // A soft stop, such as a limit, may still have left a point, so the record's own status
    // decides; other codes are passed up.
    if (!linearz_is_soft_stop(rc)) return rc;
    status = model_status;
  } else {
    status = model_status;
    if (s->debug) gopbbman_solution_listing(om, s->debug, kListingCount, 0);
  }
  s->flg_nonc_sol = has_point(status) ? 1 : 0;
  if (s->flg_nonc_sol) {
    // Not cleared when a later stage drops the point, so the retries can tell that some pass did
    // reach one.
    s->reopt.ever_found = 1;
    gop_candidate_take_times(s);
    gop_candidate_notify(s, om, 0);
  }
  if (s->debug)
    std::fprintf(s->debug, "Line %d: End of NLP presolving - flg_nonc_sol=%d\n", __LINE__,
                 s->flg_nonc_sol);
  if (s->flg_nonc_sol && om->lp_solution) {
    // The search minimizes: with sense -1 a maximum of 7 is held as -7.
    s->reopt.objval = s->setup.derived.sense * om->lp_solution->pobj;
    s->reopt.pfeas = om->lp_solution->pinfeas;
    if (s->debug) {
      std::fprintf(s->debug,
                   "Find sol with presolv-sol:\n  flg_nonc_sol=%d objval=%20.18f pfeas=%20.18f\n",
                   s->flg_nonc_sol, s->reopt.objval, s->reopt.pfeas);
      double avg = 0, max = 0;
      int row = -1;
      // The rows read the whole variable table, the record holds the columns only.
      std::vector<double> point = gop_candidate_table_point(*s);
      if (!point.empty())
        gopbbman_point_infeasibility(om, s->obj_var, s->obj_con, point.data(), &avg, &max, &row,
                                     nullptr);
    }
  }
  return 0;
}

// Steps 5-8: the pass's own local solve, or the local MINLP search.
int first_solve(GopSearchState *s) {
  const GopSwitches &sw = s->setup.sw;
  // Only a continuous system of equations with no point and no incumbent gets this attempt, and it
  // comes before the local solve because success can make that solve unnecessary.
  if (sw.reopt_relaxed && !s->flg_nonc_sol && !s->om_feas && s->opt_model_mode == 0 &&
      s->setup.snapshot.opt_mode == 1 && !s->om_mip && gopbbman_gap_open(*s))
    ZK_CALL(attempt(s, GopAttempt::kFeasible));
  // relaxed_solve means that a relaxation already delivered the point; it can also be left from an
  // earlier step.
  if (s->reopt.relaxed_solve) return 0;
  if (!s->om_mip) return local_solve(s);
  GopMinlpOutcome outcome{};
  ZK_CALL(gopbbman_local_minlp_search(s, &outcome));
  // An unbounded problem has no incumbent to look for. search_settled makes one_pass and the pass
  // loop return without any further attempt.
  if (outcome.unbounded) {
    s->GOPstatus = kSolStatusUnbounded;
    s->search_settled = 1;
  }
  return 0;
}

// Steps 10-13: attempts when the local solve gave no point, or a point far out.
int further_attempts(GopSearchState *s) {
  const GopSwitches &sw = s->setup.sw;
  GopIncumbentWork &inc = s->incumbent;
  SolverModel *om = s->Omodel;
  // A continuous model gets this attempt even when it has a point. While no incumbent exists the
  // attempt may recur in later passes; once there is one, numerr_done limits it to a single run.
  if (sw.numerr_reopt && (!s->flg_nonc_sol || !s->om_mip) && s->opt_model_mode != 0 &&
      (!s->om_feas ||
       (!inc.numerr_done && (inc.local_status == kNumericalError || s->reopt.ever_found))) &&
      gopbbman_gap_open(*s)) {
    ZK_CALL(attempt(s, GopAttempt::kNumErr));
    inc.numerr_done = 1;
  }
  // The start point has to exist in both models and lie within Omodel's column bounds, otherwise a
  // thin box around it would leave the feasible range of the columns.
  if (s->Imodel->start_point && om->start_point &&
      (inc.local_status == kNumericalError || !s->om_feas) && gopbbman_gap_open(*s) &&
      gopbbman_point_in_column_bounds(om, om->num_cols, om->start_point, nullptr))
    ZK_CALL(attempt(s, GopAttempt::kThinStartBox));
  if (sw.reopt_relaxed && !s->reopt.relaxed_solve && !s->flg_nonc_sol && !s->om_feas &&
      !s->om_mip) {
    // The relaxed-point attempt runs once per search, not once per pass; the flag is cleared
    // whatever the attempt found.
    if (inc.relaxed_point_pending && gopbbman_gap_open(*s)) {
      ZK_CALL(attempt(s, GopAttempt::kRelaxedPoint));
      inc.relaxed_point_pending = 0;
    }
    // The conditions are tested again because the attempt just made may have set relaxed_solve or
    // found a point.
    if (!s->reopt.relaxed_solve && !s->flg_nonc_sol && s->opt_model_mode != 0) {
      if (gopbbman_gap_open(*s)) ZK_CALL(attempt(s, GopAttempt::kGoodSol));
      // The narrow attempt is the last resort, for models without nonsmooth operators only.
      if (!s->flg_nonc_sol && !s->nonsmooth_ops && gopbbman_gap_open(*s))
        ZK_CALL(attempt(s, GopAttempt::kNarrowSol));
    }
  }
  return 0;
}

// Step 13: a point far out in space is re-optimized in a clamped box.
int large_point_attempt(GopSearchState *s) {
  if (!s->flg_nonc_sol || s->setup.snapshot.gop.gop_bndlim_mode != kLargePointMode) return 0;
  const SolverModel *om = s->Omodel;
  const double *x = nullptr;
  int n = 0;
  if (s->om_mip && om->mip_solution) {
    x = om->mip_solution->x;
    n = om->mip_solution->cols_held;
  } else if (!s->om_mip && om->lp_solution) {
    x = om->lp_solution->x;
    n = om->lp_solution->cols_held;
  }
  if (!x) return 0;
  double largest = 0;
  gopbbman_abs_range(n, x, &largest, nullptr);
  // With gop_bndlim 1e10, a point whose largest magnitude is 3e10 is re-optimized and one at 5e9
  // is left alone.
  if (largest > s->setup.snapshot.gop.gop_bndlim && gopbbman_gap_open(*s))
    return attempt(s, GopAttempt::kLargePoint);
  return 0;
}

double omodel_objective(const GopSearchState &s) {
  const SolverModel *om = s.Omodel;
  // The value is in the model's own sense. An integer model without a MIP record falls back to the
  // continuous record, and 0 is returned when there is neither.
  if (s.om_mip && om->mip_solution) return om->mip_solution->obj;
  if (om->lp_solution) return om->lp_solution->pobj;
  return 0;
}

// Step 14: the candidate re-optimized around itself on a copy of the input model and checked
// there. *objective_range becomes 1 for a system of equations whose point was taken.
int reevaluate(GopSearchState *s, int *objective_range) {
  if (!s->flg_nonc_sol || s->reopt.relaxed_solve) return 0;
  // The box is kept very narrow: a width_tol of 1e-6 gives a width of 1e-5 around the point.
  const double width = 10 * s->width_tol;
  ZK_CALL(gopbbman_box_around_point(s->Omodel, s->thin_box, s->om_mip, width, kAroundFull));
  // For a system of equations the objective variable measures how far the rows are from being
  // solved, so a value beyond gop_bndlim is not worth a re-optimization.
  if (s->opt_model_mode == 0 && s->obj_var >= 0 &&
      omodel_objective(*s) > s->setup.snapshot.gop.gop_bndlim) {
    s->flg_nonc_sol = 0;
    debug_line(*s, "Re-eval Rmodel, eqnsolv has too large ubn: flg_nonc_sol=%d CPUtime=%8.2f\n",
               s->flg_nonc_sol, 0);
    return 0;
  }
  // Runs after the thin box has been filled from Omodel's point, and leaves its answer in Rmodel,
  // which the rest of the pass works on.
  ZK_CALL(attempt(s, GopAttempt::kReeval0));
  debug_line(*s, "Line %d: Re-eval0 Reopt local sol: flg_nonc_sol=%d CPUtime=%8.2f\n", __LINE__,
             s->flg_nonc_sol);
  if (s->flg_nonc_sol && s->Rmodel) {
    int row = -1;
    double infeas = 0;
    const int source = s->om_mip ? kFromMip : kFromLp;
    // The candidate survives only if the re-optimized point itself passes; that Omodel had
    // reported a point is no longer enough.
    s->flg_nonc_sol = gopbbman_check_feasibility(s->Rmodel, source, &row, &infeas);
    if (s->debug) {
      gopbbman_solution_listing(s->Rmodel, s->debug, kListingCount, s->om_mip);
      std::fprintf(s->debug,
                   "Line %d: Re-check better sol by Rmodel: flg_nonc_sol=%d inf_row=%d infeas=%e "
                   "CPUtime=%8.2f\n",
                   __LINE__, s->flg_nonc_sol, row, infeas, gop_search_cpu_time(*s));
    }
    // A bit test: a gop_relbrndmd of 6 contains 4 and turns this check on, 3 does not.
    if (s->setup.snapshot.gop.gop_relbrndmd & kRigorousCheck) {
      s->flg_nonc_sol = gopbbman_check_integrality(s->Rmodel, source);
      if (s->debug)
        std::fprintf(s->debug, "Rigorously double check feas using IA: flg_nonc_sol=%d\n",
                     s->flg_nonc_sol);
    }
  } else {
    s->flg_nonc_sol = 0;
    debug_line(*s, "Line %d: Re-check better sol by Rmodel: flg_nonc_sol=%d CPUtime=%8.2f\n",
               __LINE__, s->flg_nonc_sol);
  }
  if (s->flg_nonc_sol && s->opt_model_mode == 0) {
    // Puts the re-optimized point into Omodel's records, so that the later equation steps start
    // from it and not from the first local answer.
    ZK_CALL(gopbbman_copy_back_solution(s->Rmodel, s->Omodel, s->om_mip, s->obj_var));
    *objective_range = 1;
  }
  return 0;
}

// A retry frees Omodel's work and records; the next pass starts from scratch.
void free_omodel_work(GopSearchState *s) {
  model_free_solver_memory(s->Omodel);
  model_free_lpsolution(&s->Omodel->lp_solution);
}

// Steps 16-17: retries with other solver settings. *retry becomes 1 when the next pass is to run.
int good_point_retries(GopSearchState *s, Passes *p, int objective_range, int *retry) {
  const GopSwitches &sw = s->setup.sw;
  *retry = 0;
  if (sw.reopt_autoderiv) {
    // Each kind of retry first undoes the settings of the pass it started before another kind is
    // considered, so the restore must come ahead of any new change.
    if (p->autodev_pass) {
      ZK_CALL(gopbandb_restore_autodev(s));
      // A point need not have been found for this retry: a pinned objective is enough, as
      // objective_range covers it.
      p->autodev_pass = 0;
    } else if ((s->reopt.ever_found || objective_range) && !s->flg_nonc_sol && !p->autodev_used &&
               gopbbman_gap_open(*s)) {
      free_omodel_work(s);
      ZK_CALL(gopbandb_retry_autodev_good(s));
      if (s->debug) std::fprintf(s->debug, "Line %d: Reopt0 with autodev for good sol\n", __LINE__);
      p->autodev_pass = p->autodev_used = 1;
      *retry = 1;
      return 0;
    }
  }
  if (sw.reopt_presolve2) {
    // There is no "used" flag here, so after a mippres retry the nlppres retry can run once more.
    // The passes still end: the next one takes the restore branch, and by then mippres_used is
    // set.
    if (p->nlppres_pass) {
      ZK_CALL(gopbandb_restore_nlppres(s));
      p->nlppres_pass = 0;
    } else if (!s->flg_nonc_sol && !(s->om_mip && s->om_feas) && gopbbman_gap_open(*s)) {
      free_omodel_work(s);
      ZK_CALL(gopbandb_retry_nlppres(s));
      if (s->debug) std::fprintf(s->debug, "Line %d: Reopt0 with nlppres for good sol\n", __LINE__);
      p->nlppres_pass = 1;
      *retry = 1;
      return 0;
    }
  }
  if (sw.reopt_presolve && s->om_mip) {
    // Once used, the mippres settings are restored and not tried again, unless better_point_retry
    // resets the flag for its own pass.
    if (p->mippres_used) {
      ZK_CALL(gopbandb_restore_mippres(s));
    } else if (!s->flg_nonc_sol && !s->om_feas && gopbbman_gap_open(*s)) {
      free_omodel_work(s);
      ZK_CALL(gopbandb_retry_mippres(s));
      if (s->debug) std::fprintf(s->debug, "Line %d: Reopt0 with mippres for good sol\n", __LINE__);
      p->mippres_used = 1;
      *retry = 1;
    }
  }
  return 0;
}

// Step 18: a system of equations takes its point through the final equation re-optimization.
int equation_final(GopSearchState *s) {
  if (s->opt_model_mode != 0 || !s->flg_nonc_sol) return 0;
  // Only a point that already counts as solved, with its objective within the tolerance of the
  // known limit 0, and that beats the incumbent is worth the final solve.
  if (!(gop_search_reldiff(*s, s->reopt.objval, s->incumbent.known_obj_limit) <
        gop_search_opttol(*s)) ||
      !gopbbman_is_better(s->Omodel, s->glob_objval, s->reopt.objval))
    return 0;
  debug_line(*s, "Line %d: Re-eval0 Start final sol for eqnsolv: flg_nonc_sol=%d CPUtime=%8.2f\n",
             __LINE__, s->flg_nonc_sol);
  // Omodel's record must hold the re-optimized point before the final attempt runs on it.
  if (s->Rmodel) ZK_CALL(gopbbman_copy_back_solution(s->Rmodel, s->Omodel, s->om_mip, s->obj_var));
  ZK_CALL(attempt(s, GopAttempt::kReeval0Eqnsolv));
  debug_line(*s, "Line %d: Re-eval0 Finish final sol for eqnsolv: flg_nonc_sol=%d CPUtime=%8.2f\n",
             __LINE__, s->flg_nonc_sol);
  return 0;
}

// Step 19: a candidate that does not improve on the incumbent is dropped.
void improvement_test(GopSearchState *s) {
  if (!s->flg_nonc_sol || !s->om_feas) return;
  if (gopbbman_is_better(s->Omodel, s->glob_objval, s->reopt.objval)) return;
  // A system of equations loses a candidate that is no better only if it practically equals the
  // incumbent. With values 0.5 and 0.7 the candidate stays, and take_incumbent then leaves the
  // better glob_objval in place.
  if (s->opt_model_mode != 0 ||
      gop_search_reldiff(*s, s->glob_objval, s->reopt.objval) <= s->setup.snapshot.flttol)
    s->flg_nonc_sol = 0;
}

// The solution of Omodel's record becomes its start point.
int omodel_start_from_solution(GopSearchState *s) {
  SolverModel *om = s->Omodel;
  const double *x = nullptr;
  // A record with fewer entries than Omodel has columns is passed over, since the copy below reads
  // num_cols values.
  if (s->om_mip && om->mip_solution && om->mip_solution->cols_held >= om->num_cols)
    x = om->mip_solution->x;
  else if (om->lp_solution && om->lp_solution->cols_held >= om->num_cols)
    x = om->lp_solution->x;
  if (!x) return 0;
  std::vector<double> point(x, x + om->num_cols);
  return load_start_point(om, point.data());
}

// Step 20 e: the point into the input model's records, with matching prices from a linearized
// re-solve for a continuous model.
int copy_into_input(GopSearchState *s) {
  // glob_objval has been updated by the caller, so an equation point that is not yet solved to
  // within the tolerance stays out of the input model's records.
  if (s->opt_model_mode == 0 && !(s->glob_objval < gop_search_opttol(*s))) return 0;
  ZK_CALL(gopbbman_copy_incumbent_into_input(s, s->om_mip));
  // Needs Rmodel, and must follow the copy above because it works on the input model's records for
  // the same point.
  if (!s->om_mip)
    ZK_CALL(gopbbman_linearized_resolve(s->Rmodel, s->Imodel, &s->sim_iters, &s->bar_iters,
                                        &s->nlp_iters, &s->lu_ok, &s->lu_stable, &s->lu_total));
  return gopbbman_incumbent_progress(s);
}

// Step 20: the candidate becomes the incumbent unless its objective cannot be enclosed or it is a
// poor point beside an incumbent as good. A candidate is only taken at a point of the
// re-optimization model that the feasibility check passes.
int take_incumbent(GopSearchState *s) {
  GopReoptWork &w = s->reopt;
  GopIncumbentWork &inc = s->incumbent;
  const int source = s->om_mip ? kFromMip : kFromLp;
  ZK_CALL(omodel_start_from_solution(s));
  // Fills ptx, from which settle later writes the global record. Without a point in Rmodel nothing
  // has been checked, so the candidate is dropped without an error.
  if (!s->Rmodel || gopbbman_take_incumbent_point(s, s->om_mip) != 0) {
    if (s->debug)
      std::fprintf(s->debug, "Line %d: candidate without a re-optimization point dropped\n",
                   __LINE__);
    s->flg_nonc_sol = 0;
    return 0;
  }
  // Pass 0 stands for the initial search, before the box loop.
  inc.best_iteration = 0;
  double hi = 0, lo = 0;
  double v = 0;
  if (gopbbman_objective_range(s->Rmodel, &hi, &lo, source, 1) != 0) {
    s->flg_nonc_sol = 0;
  } else {
    // Takes the pessimistic end of the enclosure, in the model's sense. When maximizing with [6.9,
    // 7.1], v is 6.9, and the sense factor turns it into -6.9, which does not promise more than
    // the point delivers.
    v = s->setup.derived.sense > 0 ? hi : lo;
    int row = -1;
    double violation = 0;
    const int feasible = gopbbman_check_feasibility(s->Rmodel, source, &row, &violation);
    w.pfeas = violation;
    // A system of equations is exempt: its point may still violate rows and serve as an incumbent
    // to be improved.
    if (!feasible && s->opt_model_mode != 0) {
      s->flg_nonc_sol = 0;
      if (s->debug)
        std::fprintf(s->debug, "\n0-0Discard infeasible new sol: row=%d violation=%e\n", row,
                     violation);
    } else if (s->om_feas && w.pfeas > s->Omodel->nlp_params->nlp_feastol &&
               gop_search_reldiff(*s, s->glob_objval, w.objval) < 10 * gop_search_opttol(*s)) {
      s->flg_nonc_sol = 0;
      if (s->debug)
        std::fprintf(s->debug, "\n0-0Discard poor new sol: flg_nonc_sol=%d peas=%8.2f\n",
                     s->flg_nonc_sol, w.pfeas);
    }
  }
  if (s->flg_nonc_sol) {
    if (s->debug) {
      std::fprintf(s->debug,
                   "Line %d: 0-0New better solution in box: new_obj=%20.15f old_obj=%20.15f\n",
                   __LINE__, w.objval, s->glob_objval);
      std::fprintf(s->debug, "  new_fes=%20.15f old_fes=%20.15f\n", w.pfeas, inc.old_fes);
    }
    gop_candidate_notify(s, s->Rmodel, s->om_mip);
    s->om_feas = 1;
    inc.incumbent_iter = 0;
    inc.new_incumbent = 1;
    v = s->setup.derived.sense * v;
    // The equations are solved, so later steps need no more local solves: this flag also blocks
    // the better-point retry.
    if (s->opt_model_mode == 0 && !s->om_mip &&
        gop_search_reldiff(*s, w.objval, 0) <= gop_search_opttol(*s))
      w.relaxed_solve = 1;
    // The incumbent's value may only fall. If the pessimistic value is no lower, the old value and
    // its infeasibility stay together.
    if (v < s->glob_objval) {
      inc.old_fes = w.pfeas;
      s->glob_objval = s->glob_ceilval = v;
    }
    // Has to follow the assignment above, because copy_into_input tests glob_objval.
    ZK_CALL(copy_into_input(s));
  }
  char text[96];
  std::snprintf(text, sizeof text, "\nInitial objective value: %f\n", s->setup.derived.sense * v);
  say(*s, text);
  if (s->debug)
    std::fprintf(s->debug, "Starting feasible objvalue: %e\n", s->setup.derived.sense * v);
  return 0;
}

void delete_rmodel(GopSearchState *s) {
  if (s->Rmodel) model_delete(&s->Rmodel);
  s->Rmodel = nullptr;
}

double mip_total_seconds(const SolverModel *om) {
  return om->mip_solution ? tstamp_seconds(om->mip_solution->tot_time) : 0;
}

// Step 21: a found point may be improved by a pass with automatic derivatives.
int better_point_retry(GopSearchState *s, Passes *p, int *retry) {
  *retry = 0;
  const GopSwitches &sw = s->setup.sw;
  // Read now because a retry frees Omodel's work further down.
  const double t = mip_total_seconds(s->Omodel);
  delete_rmodel(s);
  // For a system of equations the start floor is 0, so a retry is worthwhile only while the
  // incumbent's value is still away from 0.
  const bool mode_ok =
      s->opt_model_mode == 1 ||
      (s->opt_model_mode == 0 &&
       gop_search_reldiff(*s, s->glob_objval, s->reopt.start_floorval) > gop_search_opttol(*s));
  // An integer model is solved again only with nonsmooth operators and a point already reached,
  // and then only if its MIP solve took at most 10 seconds or the incumbent is still above the
  // lowest MIP bound by more than the tolerance.
  const bool mip_ok =
      !s->om_mip || (s->nonsmooth_ops && s->reopt.ever_found &&
                     (t <= 10 || gop_search_reldiff(*s, s->glob_objval, s->reopt.lowest_mip_bound) >
                                     gop_search_opttol(*s)));
  if (sw.reopt_autoderiv && s->flg_nonc_sol && !p->autodev_used && !s->reopt.relaxed_solve &&
      gopbbman_gap_open(*s) && mode_ok && mip_ok) {
    // Marks the one automatic-derivative pass as spent, while the presolve retries become
    // available again for the new pass. The incumbent already taken is kept; only the candidate
    // flag is cleared.
    p->autodev_used = 1;
    p->mippres_used = 0;
    p->nlppres_pass = 0;
    s->flg_nonc_sol = 0;
    free_omodel_work(s);
    ZK_CALL(gopbandb_retry_autodev_better(s));
    if (s->debug) std::fprintf(s->debug, "Line %d: Reopt0 with autodev for better sol\n", __LINE__);
    *retry = 1;
    return 0;
  }
  if (p->autodev_used && !s->flg_nonc_sol) ZK_CALL(gopbandb_restore_autodev(s));
  return 0;
}

// One pass (steps 4-21). *retry becomes 1 when another pass is to follow.
int one_pass(GopSearchState *s, Passes *p, int *retry) {
  *retry = 0;
  if (s->debug)
    std::fprintf(s->debug, "Line %d: Begin of pre-solving  CPUtime=%8.2f\n", __LINE__,
                 gop_search_cpu_time(*s));
  ZK_CALL(pass_limits(s));
  ZK_CALL(first_solve(s));
  // Nothing after the first solve applies to a settled search.
  if (s->search_settled) return 0;
  if (s->debug)
    std::fprintf(s->debug, "Line %d: End of presolving1 - flg_nonc_sol=%d CPUtime=%8.2f\n",
                 __LINE__, s->flg_nonc_sol, gop_search_cpu_time(*s));
  if (!s->reopt.relaxed_solve) ZK_CALL(further_attempts(s));
  ZK_CALL(large_point_attempt(s));
  int objective_range = 0;
  ZK_CALL(reevaluate(s, &objective_range));
  // A pinned objective counts like a taken equation point: finding any feasible point is then the
  // whole task, which justifies the extra retry.
  objective_range = objective_range || gopbbman_objective_pinned(*s);
  ZK_CALL(good_point_retries(s, p, objective_range, retry));
  // Leaving here loses no candidate, because each of those retries starts only when flg_nonc_sol
  // is 0.
  if (*retry) return 0;
  if (s->flg_nonc_sol) {
    ZK_CALL(equation_final(s));
    // Tested again, since the final equation solve can drop the candidate.
    if (s->flg_nonc_sol) improvement_test(s);
    if (s->flg_nonc_sol) ZK_CALL(take_incumbent(s));
  }
  return better_point_retry(s, p, retry);
}

// Step 22: the input model's global record gets the incumbent.
int settle(GopSearchState *s) {
  delete_rmodel(s);
  // Without an incumbent the global record and GOPstatus are left as they were.
  if (!s->om_feas) return 0;
  SolverModel *im = s->Imodel;
  int status = 0;
  if (s->om_mip)
    status = im->mip_solution ? im->mip_solution->status : 0;
  else
    status = im->lp_solution ? im->lp_solution->model_status : 0;
  const int candidate = gopbbman_incumbent_status(status, s->om_mip);
  s->incumbent.status_candidate = candidate;
  if (!im->gop_solution) ZK_CALL(model_alloc_gopsolution(im));
  if (im->gop_solution->cols_held < im->num_cols) ZK_CALL(model_resize_gopsolution(im));
  GopSolution *g = im->gop_solution;
  // Turned back from the search's minimization sense into the model's own.
  g->obj = s->setup.derived.sense * s->glob_objval;
  // Stored as 1e30 and not computed, since only the incumbent is recorded at this stage.
  g->opt_gap = 1e30;
  g->best_iter = s->incumbent.best_iteration;
  g->status = candidate;
  // Limits the copy to the input model's columns, so an appended objective variable at the end of
  // ptx is not written.
  const int n = std::min<int>(im->num_cols, static_cast<int>(s->ptx.size()));
  std::copy(s->ptx.begin(), s->ptx.begin() + n, g->x);
  s->GOPstatus = candidate;
  return 0;
}

}  // namespace

int gopbbman_objective_pinned(const GopSearchState &s) {
  if (s.opt_model_mode == 0) return 1;
  if (s.setup.snapshot.opt_mode == 0) return 1;
  if (s.obj_var < 0) return 0;
  // Omodel's current bounds are looked at first, then the input model's start bounds. Bounds of 5
  // and 5 have no difference and pin the objective; bounds of 0 and 5 do not.
  const NlpVarTable &ov = s.Omodel->nlp_code->vars;
  const double tol = s.width_tol;
  if (s.obj_var < ov.count &&
      gop_search_reldiff(s, ov.upper[s.obj_var], ov.lower[s.obj_var]) <= tol)
    return 1;
  const NlpVarTable &iv = s.Imodel->nlp_code->vars;
  if (s.obj_var < iv.count && iv.start_lower && iv.start_upper)
    return gop_search_reldiff(s, iv.start_upper[s.obj_var], iv.start_lower[s.obj_var]) <= tol;
  return 0;
}

int gopbbman_gap_open(const GopSearchState &s) {
  // Guards the retries and the attempts of this search, apart from the two re-evaluations of a
  // point already found: once incumbent and floor agree within the tolerance, further solves could
  // not improve anything.
  return gop_search_reldiff(s, s.glob_objval, s.glob_floorval) > gop_search_opttol(s);
}

int gopbbman_initial_search(GopSearchState *s) {
  if (s->opt_model_mode == 0) {
    s->incumbent.known_obj_limit = 0;
    s->reopt.start_floorval = 0;
  }
  // With the switch off no pass runs, but settle below still records an incumbent that the search
  // already has.
  if (s->setup.sw.eqn_presolve) {
    s->reopt.lowest_mip_bound = 1e30;
    say(*s, "Searching for an initial solution...\n");
    // Declared outside the loop: the flags must outlive a pass, or the same retry would be started
    // again and again.
    Passes passes;
    int retry = 0;
    do {
      ZK_CALL(one_pass(s, &passes, &retry));
      // Returns without settle, which could otherwise replace the unbounded status by that of an
      // incumbent.
      if (s->search_settled) return 0;
    } while (retry);
  }
  return settle(s);
}
