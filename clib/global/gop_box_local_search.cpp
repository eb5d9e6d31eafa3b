// The local search of one box of the global box loop (see gop_box_local_search.h).
#include "global/gop_box_local_search.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/optimize_routes.h"
#include "dispatch/solve_request.h"
#include "global/gop_box.h"
#include "global/gop_boxlist.h"
#include "global/gop_candidate.h"
#include "global/gop_incumbent.h"
#include "global/gop_iterlog.h"
#include "global/gop_measures.h"
#include "global/gop_model_bounds.h"
#include "global/gop_reopt.h"
#include "global/gop_route_answer.h"
#include "global/gop_search_state.h"
#include "global/gop_subsolve.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_predicates.h"
#include "zunka.h"

namespace {

constexpr int kLocalSearchBit = 4;    // ZK_IPARAM_GOP_CORELEVEL
constexpr int kHeuModeMip = 4;        // ZK_IPARAM_GOP_HEU_MODE
constexpr int kHeuMipSeconds = 60;    // the MIP time of that mode
constexpr int kLaterMipSeconds = 10;  // the extended MIP time after the first pass
constexpr double kCutoffShare = 0.99;
constexpr double kHugeStart = 1e20;      // a start coordinate this large asks for the crash
constexpr double kFarPoint = 0.01;       // infeasibility of a start that needs a plain local solve
constexpr double kFractionalMean = 0.1;  // the extended MIP time: nearly integral start ...
constexpr double kRowViolation = 500;    // ... with moderate row violations ...
constexpr double kLargeGap = 0.5;        // ... in a box far from the incumbent
constexpr int kIterationsPerSize = 1000;
constexpr int kErrorMarkMip = 4;
constexpr int kErrorMarkNlp = 5;
constexpr int kListingCount = 10;

// Statuses 1, 5 and 8 count as a point for either kind of solve; 2 counts only for a continuous
// one, so a MIP ending with 2 leaves flg_nonc_sol at 0.
bool has_point(int status, bool mip) {
  if (mip) return status == 1 || status == 5 || status == 8;
  return status == 1 || status == 2 || status == 5 || status == 8;
}

// Step 1.2: the objective variable of Omodel may only improve on the incumbent.
int cut_objective_bound(GopSearchState *s) {
  const int j = s->obj_var;
  if (j < 0 || s->opt_model_mode == 0 || s->setup.snapshot.gop.gop_maxwidmd != 0) return 0;
  SolverModel *om = s->Omodel;
  NlpVarTable &t = om->nlp_code->vars;
  if (j >= t.count) return 0;
  const double sense = s->setup.derived.sense;
  // glob_objval is held in minimizing form and sense turns it back to the model's own direction.
  // With a tolerance of 0.001, sense 1 and value 10 give an upper bound of 9.99901; sense -1 and
  // value -10 give a lower bound of 10.00099.
  const double v = sense * (s->glob_objval - kCutoffShare * gop_search_opttol(*s));
  if (sense > 0) {
    const double upper = std::min(v, t.upper[j]);
    // A cut that would cross the opposite bound is left out, so this step never empties the box.
    if (upper < t.lower[j]) return 0;
    t.upper[j] = upper;
    // The variable table can hold more entries than the model has columns; for an entry past
    // num_cols the table is the only place to change.
    if (j < om->num_cols) return modify_upper_bounds(om, 1, &j, &upper);
    return 0;
  }
  const double lower = std::max(t.lower[j], v);
  if (lower > t.upper[j]) return 0;
  t.lower[j] = lower;
  if (j < om->num_cols) return modify_lower_bounds(om, 1, &j, &lower);
  return 0;
}

// The mean distance from integral of the relaxation point's nonzero integer columns.
double fractional_mean(const GopSearchState &s) {
  const SolverModel *om = s.Omodel;
  const std::vector<double> &x = s.relax.conv_sol;
  if (!om->var_types) return 0;
  double sum = 0;
  int count = 0;
  const int n = std::min(om->num_cols, static_cast<int>(x.size()));
  for (int j = 0; j < n; ++j) {
    // Columns at zero are left out, as many zeros would pull the mean down and make a fractional
    // point look nearly integral.
    if (om->var_types[j] == 'C' || std::fabs(x[j]) <= s.setup.snapshot.flttol) continue;
    const double f = std::fabs(x[j] - std::trunc(x[j]));
    // The distance is to the nearer whole number: 2.9 gives 0.1 and -1.25 gives 0.25.
    sum += std::min(f, 1 - f);
    count += 1;
  }
  return count ? sum / count : 0;
}

// The measures of the relaxation point in Omodel.
struct StartMeasures {
  double avg_inf = 0, max_inf = 0, sub_obj = 0, int_infeas = 0;
  int max_ndx = -1, int_ndx = -1;
};

StartMeasures measure_start(GopSearchState *s) {
  StartMeasures m;
  std::vector<double> &x = s->relax.conv_sol;
  const int count = s->Omodel->nlp_code->vars.count;
  // Too short a point leaves the measures at 0 and the indices at -1. Zeros therefore do not prove
  // a feasible point, and choose_and_solve tests flg_conv_sol as well.
  if (static_cast<int>(x.size()) < count) return m;
  gopbbman_point_infeasibility(s->Omodel, s->obj_var, s->obj_con, x.data(), &m.avg_inf, &m.max_inf,
                               &m.max_ndx, &m.sub_obj);
  gopbbman_int_violation(s->Omodel, x.data(), &m.int_infeas, &m.int_ndx);
  return m;
}

// Step 3: the MIP time of the box and the iteration limit of a continuous local solve.
int solve_settings(GopSearchState *s, const StartMeasures &m) {
  SolverModel *om = s->Omodel;
  const GopBoxRelax &r = s->relax;
  const double cap = s->setup.derived.nlp_iter_cap;
  // The cap only lowers the limit: a negative nlp_itrlmt counts as unlimited and is replaced, one
  // already below the cap stays.
  if (cap > 0 && (om->nlp_params->nlp_itrlmt < 0 || om->nlp_params->nlp_itrlmt > cap))
    ZK_CALL(model_set_double_param(om, ZK_DPARAM_NLP_ITRLMT, cap));
  if (!s->loop.box_mip) {
    // The larger dimension sets the limit, but at least 10 is used: 3 columns and 5 rows give
    // 10000 iterations, 3 columns and 200 rows give 200000. A continuous box is finished here;
    // what follows concerns the MIP time alone.
    const double size = std::max({10, om->num_cols, om->num_rows});
    return model_set_double_param(om, ZK_DPARAM_LP_ITRLMT, kIterationsPerSize * size);
  }
  const double floor = s->curr_box->floorval[0];
  const double gap = gop_search_reldiff(*s, s->glob_objval, floor);
  if (s->debug) {
    // A global floor within flttol of zero cannot serve as a divisor, so the box's floor itself is
    // logged then.
    const double rise = std::fabs(s->glob_floorval) < s->setup.snapshot.flttol
                            ? floor
                            : (floor - s->glob_floorval) / std::fabs(s->glob_floorval);
    std::fprintf(s->debug,
                 "bestin=%d cgap=%20.18f dtemp1=%20.18f\n   dtemp=%20.18f dtemp2=%20.18f\n",
                 r.bestin, gap, rise, fractional_mean(*s), m.avg_inf);
  }
  if (s->setup.snapshot.gop.gop_heu_mode == kHeuModeMip) {
    if (s->debug)
      std::fprintf(s->debug, "Force to using extended MIP solving timlim: %d\n", kHeuMipSeconds);
    return model_set_int_param(om, ZK_IPARAM_MIP_TIMLIM, kHeuMipSeconds);
  }
  // Two separate ways to the longer time: the four measures together, or speedy with flg_logfnc
  // whatever the measures say. local_mip later sets MIP_TIMLIM again, on the model it solves, from
  // what solve_seconds returns.
  const bool extended = (!r.bestin && fractional_mean(*s) < kFractionalMean &&
                         m.avg_inf < kRowViolation && gap > kLargeGap) ||
                        (r.speedy && r.flg_logfnc);
  double seconds = 0;
  if (extended) {
    seconds = s->niter == 1 ? s->incumbent.mip_reps_timlim : kLaterMipSeconds;
    if (s->debug) std::fprintf(s->debug, "Use extended MIP solving timlim\n");
  }
  return model_set_double_param(om, ZK_DPARAM_MIP_TIMLIM, seconds);
}

// Step 4: the crash procedure of the nonlinear solver.
int crash_switch(GopSearchState *s) {
  if (!s->flg_entry_model) return 0;
  const GopBoxRelax &r = s->relax;
  int on = 0;
  const char *text = "Turn off Zunka Crash by default.\n";
  if (r.sharp) {
    text = "Turn off Zunka Crash due to sharp conv sol.\n";
  } else if (r.bestin && r.flg_impvd_lbnd) {
    on = 1;
    text = "Turn on Zunka Crash due to best sol in curr box\n";
  }
  if (s->debug) std::fprintf(s->debug, "%s", text);
  return model_set_int_param(s->Omodel, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, on);
}

// Step 5: the relaxation point becomes Omodel's start point.
int start_from_relaxation(GopSearchState *s) {
  if (!s->relax.flg_conv_sol) return 0;
  SolverModel *om = s->Omodel;
  std::vector<double> &x = s->relax.conv_sol;
  NlpVarTable &t = om->nlp_code->vars;
  // The point is handed on as a bare pointer, so it must cover the columns and the whole variable
  // table; with a shorter one the old start stays in place.
  if (static_cast<int>(x.size()) < std::max(om->num_cols, t.count)) return 0;
  ZK_CALL(load_start_point(om, x.data()));
  if (t.start) std::copy(x.begin(), x.begin() + t.count, t.start);
  // One huge coordinate is enough, and it overrides a crash that crash_switch has just turned off.
  for (int j = 0; j < om->num_cols; ++j)
    if (std::fabs(x[j]) >= kHugeStart)
      return model_set_int_param(om, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, 1);
  return 0;
}

// The model a box's local solve runs on (Omodel, or the copy that gives each variable a column,
// global/gop_candidate.h), with the box's bounds and Omodel's start point: a copy of the input
// model keeps the bounds it was made with otherwise.
int box_local_model(GopSearchState *s, SolverModel **model) {
  ZK_CALL(gop_candidate_local_model(s, model));
  SolverModel *local = *model, *om = s->Omodel;
  if (local == om) return 0;
  const NlpVarTable &from = om->nlp_code->vars;
  NlpVarTable &to = local->nlp_code->vars;
  // The smallest of the three counts keeps the copies inside both variable tables and the column
  // range of the local model.
  const int n = std::min({local->num_cols, from.count, to.count});
  std::vector<int> cols(n);
  for (int j = 0; j < n; ++j) cols[j] = j;
  std::copy(from.lower, from.lower + n, to.lower);
  std::copy(from.upper, from.upper + n, to.upper);
  // The bounds live in two places, the variable table and the model's columns, and both must carry
  // the box's values before the solve.
  ZK_CALL(modify_lower_bounds(local, n, cols.data(), from.lower));
  ZK_CALL(modify_upper_bounds(local, n, cols.data(), from.upper));
  const double *start = model_start_values(om);
  if (!start) return 0;
  std::vector<double> x(start, start + std::min(om->num_cols, local->num_cols));
  // Columns the copy has beyond those of Omodel start at 0.
  x.resize(local->num_cols, 0.0);
  if (to.start) std::copy(x.begin(), x.begin() + n, to.start);
  return load_start_point(local, x.data());
}

// The time of one local solve: the sub-solve cap or what the limit leaves.
int solve_seconds(GopSearchState *s, int *limit, double *elapsed) {
  return gop_candidate_solve_seconds(s, limit, elapsed);
}

// Here the tolerance loosens the value, while cut_objective_bound tightens by it. With a tolerance
// of 0.001, a glob_ceilval of 10 gives 10.001 when minimizing, and -10 gives 9.999 when
// maximizing.
double cutoff_value(const GopSearchState &s) {
  return s.setup.derived.sense * (gop_search_opttol(s) + s.glob_ceilval);
}

// Neither solve returns numerical trouble as an error. The search goes on, and the rebuild flag
// and the mark carry the news to later steps.
void numerical_trouble(GopSearchState *s, int mark) {
  s->upper.rebuild_omodel = 1;
  s->loop.marks.error = mark;
}

void take_mip_counts(GopSearchState *s, const SolverModel *m) {
  if (m->mip_solution) gop_search_add_mip_counts(s, *m->mip_solution);
}

void take_lp_counts(GopSearchState *s, const SolverModel *m) {
  if (!m->lp_solution) return;
  gop_search_add_solve_counts(s, *m->lp_solution);
  // The totals are copied from the state, not added, so a repeated call cannot count twice in this
  // record. The copy has to follow the addition above.
  if (GopSolution *g = s->Imodel->gop_solution) {
    g->sim_iters = s->sim_iters;
    g->bar_iters = s->bar_iters;
    g->nlp_iters = s->nlp_iters;
  }
}

void found(GopSearchState *s, int status, bool mip) {
  s->incumbent.local_status = status;
  s->flg_nonc_sol = has_point(status, mip) ? 1 : 0;
  // Only ever raised: a later solve without a point does not clear it, and a value above 1 is
  // kept.
  if (s->flg_nonc_sol) s->reopt.ever_found = std::max(s->reopt.ever_found, 1);
}

// Step 8: the local MIP solve.
int local_mip(GopSearchState *s) {
  SolverModel *m = nullptr;
  ZK_CALL(box_local_model(s, &m));
  const double cutobj = cutoff_value(*s);
  // A cutoff of 1e30 or more in size is treated as none and is not passed on.
  if (std::fabs(cutobj) < 1e30) ZK_CALL(model_set_double_param(m, ZK_DPARAM_MIP_CUTOFFOBJ, cutobj));
  ZK_CALL(model_set_int_param(m, ZK_IPARAM_MIP_USECUTOFFOBJ, 0));
  s->reopt.counters.mip_count += 1;
  int limit = 0;
  double elapsed = 0;
  ZK_CALL(solve_seconds(s, &limit, &elapsed));
  ZK_CALL(model_set_int_param(m, ZK_IPARAM_MIP_TIMLIM, limit));
  if (s->debug)
    std::fprintf(s->debug, "Line %d: Call gopsub_zksolvemip, time = %f, time_limit = %d\n",
                 __LINE__, elapsed, limit);
  int rc = gopsub_zksolvemip(m, *s->edits, nullptr, s->Imodel);
  // The answer is taken over before the callback can end the search. From here on the status and
  // the listing are read from Omodel, not from the model that was solved.
  ZK_CALL(gop_candidate_take_local_answer(s, m, 1));
  ZK_CALL(gopbbman_callback_check(s->Imodel, s->setup.start, s->setup.derived.time_limit));
  if (rc != 0 && s->debug)
    std::fprintf(s->debug, "Standard local MIP opt errorcode=%d s_status=%d\n", rc,
                 m->mip_solution ? m->mip_solution->status : 0);
  take_mip_counts(s, m);
  const MipSolution *mip = s->Omodel->mip_solution;
  // Running into a time or branch limit is an ordinary end: the code is cleared and the solution
  // status alone decides whether there is a point.
  if (rc == ZKERR_TIME_LIMIT || rc == ZKERR_BRANCH_LIMIT) {
    if (s->debug) std::fprintf(s->debug, "MIP solver Omodel reaches a limit (%d)\n", rc);
    rc = 0;
  }
  // Trouble may show in the code or only in the solution's status, so both are tested.
  if (rc == ZKERR_INTERNAL_ERROR || rc == ZKERR_NUMERIC_INSTABILITY ||
      (mip && mip->status == kSolStatusNumericalError)) {
    numerical_trouble(s, kErrorMarkMip);
    rc = 0;
  }
  if (rc != 0) {
    // A soft stop falls through to the same status test as a normal end; other codes leave here,
    // before local_status and flg_nonc_sol are touched.
    if (!linearz_is_soft_stop(rc)) return rc;
  }
  if (s->debug) gopbbman_solution_listing(s->Omodel, s->debug, kListingCount, 1);
  // Without a MIP solution the status is 0, which has_point counts as no point.
  found(s, mip ? mip->status : 0, true);
  return 0;
}

// Step 9: the local nonlinear (or linear) solve.
int local_nlp(GopSearchState *s) {
  SolverModel *om = s->Omodel;
  // At optimality the box gets the saved iteration limit and attempts back, undoing the cap set by
  // solve_settings. This must precede the copying of settings to a separate local model below.
  if (s->relax.box_at_optimality) {
    ZK_CALL(model_set_double_param(om, ZK_DPARAM_NLP_ITRLMT, s->setup.saved.nlp_itrlmt));
    om->nlp_params->nlp_attempts = s->setup.saved.nlp_attempts;  // a setting without an id
    s->upper.decomp_pt = 0;
  }
  SolverModel *m = nullptr;
  ZK_CALL(box_local_model(s, &m));
  // The earlier steps made their settings on Omodel; a separate model would solve without them
  // unless they are carried over here.
  if (m != om) {
    ZK_CALL(model_set_double_param(m, ZK_DPARAM_NLP_ITRLMT, om->nlp_params->nlp_itrlmt));
    ZK_CALL(model_set_double_param(m, ZK_DPARAM_LP_ITRLMT, om->simplex_params->lp_itrlmt));
    ZK_CALL(
        model_set_int_param(m, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, om->nlp_params->nlp_use_zunka_crash));
    m->nlp_params->nlp_attempts = om->nlp_params->nlp_attempts;
  }
  const double cutobj = cutoff_value(*s);
  if (std::fabs(cutobj) < 1e30)
    ZK_CALL(model_set_double_param(m, ZK_DPARAM_SOLVER_CUTOFFVAL, cutobj));
  int limit = 0;
  double elapsed = 0;
  ZK_CALL(solve_seconds(s, &limit, &elapsed));
  ZK_CALL(model_set_int_param(m, ZK_IPARAM_SOLVER_TIMLMT, limit));
  if (s->debug)
    std::fprintf(s->debug, "Line %d: Call gopsub_zkoptimize, time = %f, time_limit = %d\n",
                 __LINE__, elapsed, limit);
  // Without nonlinear entries in rows or objective, the solve uses the method chosen for linear
  // models and is counted as an LP.
  const bool linear = m->nlp_nz == 0 && m->nlp_obj_nz == 0;
  int method = kMethodNonlinear;
  if (linear) {
    method = s->setup.snapshot.gop.gop_lpsopt;
    s->reopt.counters.lp_count += 1;
  } else {
    s->reopt.counters.nlp_count += 1;
    // This call and gopbbman_intersect_vartable_bounds after the solve form a pair, run on the
    // same model and only for a nonlinear solve. The second runs before the solve's code is looked
    // at, so a failed solve does not skip it.
    ZK_CALL(gopbbman_huge_bounds_infinite(m));
  }
  int rc = gopsub_zkoptimize(m, solve_request_of(m, method), nullptr, s->Imodel);
  if (!linear) ZK_CALL(gopbbman_intersect_vartable_bounds(m));
  ZK_CALL(gop_candidate_take_local_answer(s, m, 0));
  ZK_CALL(gopbbman_callback_check(s->Imodel, s->setup.start, s->setup.derived.time_limit));
  const LpSolution *lp = om->lp_solution;
  if (rc != 0 && s->debug)
    std::fprintf(s->debug, "Standard local NLP opt errorcode=%d m_status=%d s_status=%d\n", rc,
                 lp ? lp->model_status : 0, lp ? lp->primal_status : 0);
  take_lp_counts(s, om);
  int status = lp ? lp->model_status : 0;
  // Either of the two statuses can report the trouble while the return code is 0.
  if (rc == ZKERR_INTERNAL_ERROR || rc == ZKERR_NUMERIC_INSTABILITY ||
      (lp && (lp->model_status == kSolStatusNumericalError ||
              lp->primal_status == kSolStatusNumericalError))) {
    numerical_trouble(s, kErrorMarkNlp);
    // model_status may still read as a point when only the code or primal_status shows trouble.
    // Replacing it makes found record that no point exists.
    status = kSolStatusNumericalError;
  } else if (rc != 0 && !linearz_is_soft_stop(rc)) {
    return rc;
  }
  if (s->debug) gopbbman_solution_listing(om, s->debug, kListingCount, 0);
  found(s, status, false);
  return 0;
}

int local_solve(GopSearchState *s) {
  return s->loop.box_mip ? local_mip(s) : local_nlp(s);
}

// Step 7: a nearly feasible relaxation point re-optimized from a thin box around it. *done when
// it found a point.
int thin_box_attempt(GopSearchState *s, const StartMeasures &m, bool *done) {
  const int n = s->Omodel->num_cols;
  ZK_CALL(gop_search_box_holder(&s->thin_box, 1, n));
  GopAttemptExtras extras;
  // The sign tells whether the point's objective is better than the incumbent by more than the
  // optimality tolerance (3) or not (-3).
  extras.load_mode =
      gop_search_reldiff(*s, s->glob_objval, m.sub_obj) > gop_search_opttol(*s) ? 3 : -3;
  ZK_CALL(gopbandb_reopt_attempt(s, GopAttempt::kLoopThinStartBox, extras));
  *done = s->flg_nonc_sol != 0;
  return 0;
}

// Step 6: which solves run.
int choose_and_solve(GopSearchState *s, const StartMeasures &m) {
  const GopBoxRelax &r = s->relax;
  // The mean row infeasibility is tested, not the largest one, so a single badly violated row in a
  // large model need not rule out the thin box.
  if (!r.flg_conv_sol || m.avg_inf > kFarPoint || m.int_infeas > kFarPoint) return local_solve(s);
  const double to_incumbent = gop_search_reldiff(*s, s->glob_objval, m.sub_obj);
  // The MIP test is signed: a point that does not beat the incumbent by the tolerance goes
  // straight to the local solve. The continuous test takes the absolute value, so only a point
  // level with the incumbent does, and a clearly worse one may still get the thin box.
  if (s->loop.box_mip ? to_incumbent <= gop_search_opttol(*s)
                      : std::fabs(to_incumbent) <= s->setup.snapshot.widtol)
    return local_solve(s);
  // The thin box is tried only while the box's floor leaves room below the incumbent. An attempt
  // that finds nothing falls through to the ordinary local solve.
  if (gop_search_reldiff(*s, s->glob_objval, s->curr_box->floorval[0]) > gop_search_opttol(*s)) {
    bool done = false;
    ZK_CALL(thin_box_attempt(s, m, &done));
    if (done) return 0;
  }
  return local_solve(s);
}

void delete_rmodel(GopSearchState *s) {
  if (s->Rmodel) model_delete(&s->Rmodel);
  s->Rmodel = nullptr;
}

}  // namespace

int gopbandb_box_local_search_wanted(const GopSearchState &s) {
  const GopParamBlock &gop = s.setup.snapshot.gop;
  const bool on = gop.gop_use_nlpsolve != 0 && (gop.gop_corelevel & kLocalSearchBit);
  // Both flags are needed to skip the search: a box that merely contains the incumbent is still
  // searched.
  return on && !(s.relax.box_at_optimality && s.relax.bestin) ? 1 : 0;
}

int gopbandb_box_local_search(GopSearchState *s) {
  if (s->debug)
    std::fprintf(s->debug, "Line %d: Begin local search om_mip=%d niter=%d CPUtime=%8.2f\n",
                 __LINE__, s->loop.box_mip, s->niter, gop_search_cpu_time(*s));
  delete_rmodel(s);
  // The cut must come before box_local_model copies the bounds, or a separate local model would be
  // solved without it.
  ZK_CALL(cut_objective_bound(s));
  // Must precede solve_settings and local_solve, which both choose between MIP and continuous by
  // this flag. om_mip itself stays set, and the next pass takes box_mip from it again.
  if (s->om_mip && !gop_has_integer_structure(s->Omodel)) s->loop.box_mip = 0;
  ZK_CALL(gopbbman_incumbent_progress(s));
  const StartMeasures m = measure_start(s);
  ZK_CALL(solve_settings(s, m));
  ZK_CALL(crash_switch(s));
  ZK_CALL(start_from_relaxation(s));
  if (s->debug) {
    std::fprintf(s->debug,
                 "Infeasibility of conv_sol avg_inf=%20.18f max_inf=%20.18f max_ndx=%d "
                 "sub_obj=%20.18f\n",
                 m.avg_inf, m.max_inf, m.max_ndx, m.sub_obj);
    std::fprintf(s->debug, "   int_var infeas=%20.18f ndx=%d\n", m.int_infeas, m.int_ndx);
  }
  // When flg_nonc_sol is already set on entry no solve runs, though Omodel has by then received
  // its cut, settings and start point.
  if (!s->flg_nonc_sol) ZK_CALL(choose_and_solve(s, m));
  if (s->debug)
    std::fprintf(s->debug, "Line %d: End of local search - flg_nonc_sol=%d inf_row=%d infeas=%e\n",
                 __LINE__, s->flg_nonc_sol, m.max_ndx, m.max_inf);
  return 0;
}
