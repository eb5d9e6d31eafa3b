// The re-optimization attempts of the global search and the retries of its initial search (see
// gop_reopt.h).
#include "global/gop_reopt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/solve_request.h"
#include "global/global_params.h"
#include "global/gop_box.h"
#include "global/gop_boxlist.h"
#include "global/gop_candidate.h"
#include "global/gop_local_reopt.h"
#include "global/gop_relax_copy.h"
#include "global/gop_search_state.h"
#include "global/gop_solutions.h"
#include "global/gop_subsolve.h"
#include "mip/context/mip_params.h"
#include "mippresolve/point_checks.h"
#include "model/model_free.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_predicates.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"
#include "zunka.h"

namespace {

constexpr double kInf = 1e30;
constexpr double kPfeasLimit = 0.001;  // standard rule: an incumbent exists, the new point may
                                       // replace the old only this feasible
constexpr int kNlpMethod = 4;          // ZKoptimize's method of the nonlinear sub-solves
constexpr int kStart00LpMethod = 1;
constexpr int kLogBit = 2;                // ZK_IPARAM_GOP_PRINTLEVEL: progress to the log callback
constexpr int kBetterSolSeconds = 30;     // sub-solve cap after the autodev retry for better sol
constexpr int kPresolveAlt = 126;         // presolve level of a retry when the level was off
constexpr double kNarrowLoopLimit = 1e6;  // bound limit of the box loop's narrow attempt
constexpr int kNestedRunsBit = 32;        // ZK_IPARAM_GOP_PRELEVEL: relaxed-point (nested) runs

enum Source { kSrcImodel, kSrcOmodel, kSrcCmodel };
enum BoxUse { kBoxCurrReset, kBoxCurr, kBoxCurrClamped, kBoxThin, kBoxTemp, kBoxNone };
enum Prep : unsigned {
  kP1 = 1,           // Omodel's (Cmodel's) solver time limit and LP, MIP, NLP, GOP blocks
  kP2 = 2,           // MIP local-solve time limit 0
  kP3 = 4,           // Imodel's MIP time limit, print level without the log bit
  kP4 = 8,           // iteration budget left by the totals
  kP4Plus = 16,      // ... and Imodel's limit when it has none
  kP5 = 32,          // crash switch as at the start of the run
  kP6 = 64,          // markers of running solves and the convexity flag cleared again
  kStartPt = 128,    // Omodel's loaded start point
  kStartBnds = 256,  // Imodel's saved starting bounds
  kConvSol = 512,    // the convex solution of the box as start point, tighter tolerance
};
enum TimeTo { kTimeNone, kTimeRmodel };

struct MemberSpec {
  const char *purpose;
  const char *label;  // in "Find sol with %s"
  bool initial;       // initial solution search (time limit ends the run before the sub-solve)
  Source source;
  int build_mode;
  BoxUse box;
  int load_mode;  // reopt_local_sol's mode
  unsigned prep;
  TimeTo time;
  GopAttemptRule rule;
};

constexpr GopAttemptRule kAny = GopAttemptRule::kTakeAny;
constexpr GopAttemptRule kStd = GopAttemptRule::kStandard;
constexpr GopAttemptRule kBig = GopAttemptRule::kLargePoint;
constexpr GopAttemptRule kCaller = GopAttemptRule::kCallerDecides;

// One row per member, in the order of GopAttempt.
const MemberSpec kMembers[] = {
    {"for feasible sol", "feasible", true, kSrcImodel, -5, kBoxCurrReset, 4, kP1 | kP3 | kP4Plus,
     kTimeRmodel, kAny},
    {"due to NumErr/Inf in Omodel", "Im", true, kSrcImodel, 0, kBoxCurrReset, 0,
     kP1 | kP2 | kP4 | kP5, kTimeNone, kStd},
    {"with thin stpt box", "thin stpt box", true, kSrcImodel, 0, kBoxThin, 3,
     kP1 | kStartPt | kP2 | kP4, kTimeNone, kStd},
    {"for relaxed point sol", "relaxed point", true, kSrcOmodel, 0, kBoxCurrReset, 5,
     kP3 | kP4Plus | kStartBnds, kTimeNone, kAny},
    {"for good sol", "good sol", true, kSrcOmodel, -2, kBoxCurrReset, 2, kP3 | kP4Plus, kTimeNone,
     kAny},
    {"for narrow sol", "narrow sol", true, kSrcImodel, -4, kBoxCurrReset, 2, kP1 | kP3 | kP4Plus,
     kTimeRmodel, kAny},
    {"due to large pt in Omodel sol", "large_pt reopt", true, kSrcOmodel, 0, kBoxCurrClamped, 0,
     kP2 | kP4, kTimeNone, kBig},
    {"Re-eval0 Reopt local sol", "Re-eval0", true, kSrcImodel, 0, kBoxThin, 1, kP1 | kP4,
     kTimeRmodel, kCaller},
    {"Re-eval0 Start final sol for eqnsolv", "Re-eval0", true, kSrcImodel, 0, kBoxThin, 1,
     kP1 | kP4, kTimeRmodel, kCaller},
    {"Start00 reopt ConvSol by Rmodel", "Start00", false, kSrcCmodel, 0, kBoxTemp, 6,
     kP1 | kP6 | kConvSol | kP4, kTimeRmodel, kCaller},
    // The box's local search runs it only without a candidate: its point is the box's candidate
    // (the standard rule would drop every point beside an incumbent, a better one too). Its box
    // is around the copy's start point, Omodel's (the relaxation's point): a copy of Imodel, made
    // when Omodel's objective has no column, would start from Imodel's own.
    {"with thin stpt box", "thin stpt box", false, kSrcOmodel, 0, kBoxThin, 3,
     kP1 | kP6 | kP4 | kStartPt, kTimeRmodel, kAny},
    {"due to NumErr/Inf in Omodel", "Im", false, kSrcImodel, 0, kBoxCurr, 0, kP1 | kP6 | kP4,
     kTimeNone, kCaller},
    {"for narrow sol", "narrow sol", false, kSrcImodel, 0, kBoxNone, -4, kP1 | kP6, kTimeRmodel,
     kStd},
    {"for good sol", "good sol", false, kSrcOmodel, -2, kBoxCurr, 2, kP1 | kP6 | kP3 | kP4Plus,
     kTimeNone, kAny},
    {"Re-eval1", "Re-eval1", false, kSrcImodel, 0, kBoxThin, 1, kP1 | kP6 | kP4, kTimeRmodel,
     kCaller},
    {"Re-eval2", "Re-eval2", false, kSrcImodel, 0, kBoxThin, 1, kP1 | kP6 | kP4, kTimeRmodel,
     kCaller},
    {"Re-eval1 Start final sol for eqnsolv", "Re-eval1", false, kSrcImodel, 0, kBoxThin, 1,
     kP1 | kP6 | kP4, kTimeRmodel, kCaller},
};

const MemberSpec &spec_of(GopAttempt member) {
  return kMembers[static_cast<int>(member)];
}

bool compares_points(const MemberSpec &m) {
  return m.rule == kStd || m.rule == kBig;
}

double cpu_seconds_since_start(const GopSearchState &st) {
  return tstamp_cpu_seconds() - st.setup.cpu_start;
}

void line(const GopSearchState &st, const char *step, const MemberSpec &m) {
  if (!st.debug) return;
  const char *gap = m.build_mode == -5 ? "" : " ";
  std::fprintf(st.debug, "Line %d:%s%s reopt by Rmodel %s: flg_nonc_sol=%d CPUtime=%8.2f\n",
               __LINE__, gap, step, m.purpose, st.flg_nonc_sol, cpu_seconds_since_start(st));
}

const char *start_word(const MemberSpec &m) {
  if (m.source == kSrcCmodel) return "Start00";
  return m.initial ? "Start0" : "Start1";
}

const char *finish_word(const MemberSpec &m) {
  if (m.source == kSrcCmodel) return "Finish00";
  return m.initial ? "Finish0" : "Finish1";
}

// The model a member's copy is built from. Omodel's objective variable may have no column (its
// relaxation adds it to the variable table only); a copy of it would hand the local solver a
// constant objective, so such a member copies the input model, whose columns are the same.
SolverModel *source_of(const GopSearchState &st, Source s) {
  if (s == kSrcOmodel) {
    const bool objective_column = st.obj_var < 0 || st.obj_var < st.Omodel->num_cols;
    return objective_column ? st.Omodel : st.Imodel;
  }
  if (s == kSrcCmodel) return st.Cmodel;
  return st.Imodel;
}

// The input model's objective at Omodel's taken point, in the search's sense: the value of the
// candidate of a member whose copy was relaxed (its own objective measures the relaxation, not
// the model). The record's objective is made the model's as well. False when it cannot be had.
bool take_true_objective(GopSearchState *st, double *objval) {
  SolverModel *om = st->Omodel;
  double *x = nullptr, *record_obj = nullptr;
  if (st->om_mip && om->mip_solution) x = om->mip_solution->x, record_obj = &om->mip_solution->obj;
  if (!st->om_mip && om->lp_solution) x = om->lp_solution->x, record_obj = &om->lp_solution->pobj;
  if (!x) return false;
  double f = 0;
  if (executenlp_run(st->Imodel, 1, 0, 0, 0, 0, 0, x, nullptr, nullptr, &f, nullptr, nullptr,
                     nullptr) != 0)
    return false;
  *record_obj = f;
  *objval = st->setup.derived.sense * f;
  return true;
}

void delete_rmodel(GopSearchState *st) {
  if (st->Rmodel) model_delete(&st->Rmodel);
  st->Rmodel = nullptr;
}

// P1: the blocks of `from` (and its solver time limit) become Rmodel's.
void copy_blocks(const SolverModel *from, SolverModel *r) {
  *r->lp_params = *from->lp_params;
  *r->simplex_params = *from->simplex_params;
  *r->mip_params = *from->mip_params;
  *r->nlp_params = *from->nlp_params;
  *r->gop_params = *from->gop_params;
  if (r->time_limit && from->time_limit) *r->time_limit = *from->time_limit;
  model_copy_solve_marks(*from, r);
}

int iteration_budget(const GopSearchState &st, SolverModel *r, bool plus) {
  const double limit = st.Imodel->simplex_params->lp_itrlmt;
  if (limit > -1) {
    const double used = st.sim_iters + st.bar_iters + st.nlp_iters;
    return model_set_double_param(r, ZK_DPARAM_LP_ITRLMT, std::max(0.0, limit - used));
  }
  return plus ? model_set_double_param(r, ZK_DPARAM_LP_ITRLMT, limit) : 0;
}

int copy_start_bounds(const GopSearchState &st, SolverModel *r) {
  const NlpCode *ic = st.Imodel->nlp_code;
  if (!ic || !ic->vars.start_lower || !ic->vars.start_upper || !r->nlp_code) return 0;
  NlpVarTable &v = r->nlp_code->vars;
  const int n = std::min(v.count, ic->vars.count);
  std::copy(ic->vars.start_lower, ic->vars.start_lower + n, v.lower);
  std::copy(ic->vars.start_upper, ic->vars.start_upper + n, v.upper);
  return 0;
}

// Step 4: Rmodel prepared as the member says.
int prepare(GopSearchState *st, const MemberSpec &m, const GopAttemptExtras &extras) {
  SolverModel *r = st->Rmodel, *im = st->Imodel;
  if (m.prep & kP1) copy_blocks(m.source == kSrcCmodel ? st->Cmodel : st->Omodel, r);
  if (m.prep & kP6) {
    r->mip_active = r->nlp_active = 0;
    ZK_CALL(model_set_int_param(r, ZK_IPARAM_NLP_CONVEX, 0));
  }
  if ((m.prep & kStartPt) && st->Omodel->start_point)
    ZK_CALL(load_start_point(r, st->Omodel->start_point));
  if (m.prep & kP2) ZK_CALL(model_set_double_param(r, ZK_DPARAM_MIP_LSOLTIMLIM, 0));
  if (m.prep & kP3) {
    ZK_CALL(model_set_double_param(r, ZK_DPARAM_MIP_TIMLIM, im->mip_params->mip_timlim));
    const int level = im->gop_params->gop_printlevel;
    if (level & kLogBit) ZK_CALL(model_set_int_param(r, ZK_IPARAM_GOP_PRINTLEVEL, level - kLogBit));
  }
  if (m.prep & (kP4 | kP4Plus)) ZK_CALL(iteration_budget(*st, r, (m.prep & kP4Plus) != 0));
  if (m.prep & kP5)
    ZK_CALL(
        model_set_int_param(r, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, st->setup.saved.nlp_use_zunka_crash));
  if (m.prep & kStartBnds) ZK_CALL(copy_start_bounds(*st, r));
  // A re-solve is one of the search's local solves and gets their iteration cap.
  const double cap = st->setup.derived.nlp_iter_cap;
  const double own = r->nlp_params->nlp_itrlmt;
  if (cap > 0 && (own < 0 || own > cap))
    ZK_CALL(model_set_double_param(r, ZK_DPARAM_NLP_ITRLMT, cap));
  if (m.prep & kConvSol) {
    if (extras.start_point) ZK_CALL(load_start_point(r, const_cast<double *>(extras.start_point)));
    ZK_CALL(model_set_double_param(r, ZK_DPARAM_SOLVER_FEASTOL, 10 * st->setup.snapshot.flttol));
  }
  return 0;
}

// Step 5: curr_box := Omodel's working bounds and start values.
void reset_box(GopSearchState *st) {
  const NlpCode *oc = st->Omodel->nlp_code;
  if (!oc || !st->curr_box) return;
  const NlpVarTable &v = oc->vars;
  const int n = std::min(v.count, st->curr_box->nvars);
  const double ptinf = kInf;
  gopbbman_box_set(st->curr_box, n, nullptr, &st->reopt.start_floorval, v.lower, v.upper, v.start,
                   &st->glob_objval, &ptinf, nullptr);
}

// The large-point member's box: every coordinate but an added objective variable within BNDLIM.
void clamp_box(GopSearchState *st) {
  GopBoxList *b = st->curr_box;
  const double lim = st->setup.snapshot.gop.gop_bndlim;
  const int skip = st->aux_objective ? st->obj_var : -1;
  for (int j = 0; b && j < b->nvars; ++j) {
    if (j == skip) continue;
    if (b->lb[j] < -lim && -lim <= b->ub[j]) b->lb[j] = -lim;
    if (b->ub[j] > lim && lim >= b->lb[j]) b->ub[j] = lim;
  }
}

double largest_magnitude(const SolverModel *m, int om_mip) {
  const double *x = nullptr;
  int n = 0;
  if (om_mip && m->mip_solution) x = m->mip_solution->x, n = m->mip_solution->cols_held;
  if (!om_mip && m->lp_solution)
    x = m->lp_solution->x, n = std::min(m->num_cols, m->lp_solution->cols_held);
  double big = 0;
  for (int j = 0; x && j < n; ++j) big = std::max(big, std::fabs(x[j]));
  return big;
}

// Step 6: 2017 when the time is spent; else Rmodel's solver time limit where the member says.
int time_step(GopSearchState *st, const MemberSpec &m) {
  const double T = st->setup.derived.time_limit;
  if (T < 0) return 0;
  const PackedTimeStamp now = tstamp_now();
  const double E = std::floor(tstamp_seconds(tstamp_diff(&now, &st->setup.start)));
  if (E >= T) {
    st->time_expired = 1;
    return ZKERR_TIME_LIMIT;
  }
  if (m.time == kTimeRmodel)
    return model_set_double_param(st->Rmodel, ZK_DPARAM_SOLVER_TIMLMT, std::max(0.0, T - E));
  return 0;
}

GopBoxList *box_of(GopSearchState *st, const MemberSpec &m, GopBoxList *temp) {
  switch (m.box) {
    case kBoxThin:
      return st->thin_box;
    case kBoxTemp:
      return temp;
    case kBoxNone:
      return nullptr;
    default:
      return st->curr_box;
  }
}

// Step 7: the local re-solve, its counters taken from and given back to the search state.
int resolve(GopSearchState *st, const MemberSpec &m, const GopAttemptExtras &extras,
            GopBoxList *box, int load_mode, int *found, double *objval) {
  GopReoptCall call;
  call.Imodel = st->Imodel;
  call.Omodel = st->Omodel;
  call.Rmodel = st->Rmodel;
  call.box = box;
  call.edits = st->edits;
  call.is_mip = st->om_mip;
  call.obj_var = st->obj_var;
  call.nint = st->Omodel->nlp_code ? st->Omodel->nlp_code->vars.n_intvar : 0;
  call.nlp_method = kNlpMethod;
  call.lp_method = m.source == kSrcCmodel ? kStart00LpMethod : st->setup.snapshot.gop.gop_lpsopt;
  call.objsense = st->setup.derived.sense;
  call.allow_autodev = m.initial ? 0 : extras.allow_autodev;
  call.mode = load_mode;
  call.start = st->setup.start;
  call.time_limit = st->setup.derived.time_limit;
  call.debug = st->debug;
  GopReoptCounters &k = st->reopt.counters;
  k.sim_iter = st->sim_iters;
  k.ipm_iter = st->bar_iters;
  k.nlp_iter = st->nlp_iters;
  k.lu_ok = st->lu_ok;
  k.lu_stb = st->lu_stable;
  k.lu_tot = st->lu_total;
  const int rc = reopt_local_sol(call, &k, found, objval);
  st->sim_iters = k.sim_iter;
  st->bar_iters = k.ipm_iter;
  st->nlp_iters = k.nlp_iter;
  st->lu_ok = k.lu_ok;
  st->lu_stable = k.lu_stb;
  st->lu_total = k.lu_tot;
  return rc;
}

void find_line(const GopSearchState &st, const char *head, const MemberSpec &m, bool with_old) {
  if (!st.debug) return;
  const GopReoptWork &w = st.reopt;
  std::fprintf(st.debug, "Line %d: %s with %s:\n  flg_nonc_sol=%d objval=%20.18f pfeas=%20.18f",
               __LINE__, head, m.label, st.flg_nonc_sol, w.objval, w.pfeas);
  if (with_old)
    std::fprintf(st.debug, " old_flg_nonc_sol=%d,old_objval=%20.18f old_pfeas=%20.18f",
                 w.old_flg_nonc_sol, w.old_objval, w.old_pfeas);
  std::fputc('\n', st.debug);
}

// Step 10: Rmodel's point becomes Omodel's candidate; the times and the GOP callback. A point of
// a relaxed copy (`relaxed`) gets the input model's objective as its value (*objval).
int take_point(GopSearchState *st, bool relaxed, double *objval) {
  ZK_CALL(gopbbman_copy_back_solution(st->Rmodel, st->Omodel, st->om_mip, st->obj_var));
  st->flg_nonc_sol = 1;
  if (relaxed) take_true_objective(st, objval);
  gop_candidate_take_times(st);
  gop_candidate_notify(st, st->Omodel, st->om_mip);
  return 0;
}

// Steps 8 to 10 of a member that compares points.
int decide(GopSearchState *st, const MemberSpec &m, int found) {
  GopReoptWork &w = st->reopt;
  const double new_objval = w.objval;
  if (found) {
    w.pfeas = gopbandb_point_pfeas(st->Rmodel, st->om_mip, &w.lowest_mip_bound);
    st->flg_nonc_sol = 1;
    find_line(*st, "Find sol", m, false);
  }
  GopRuleInput in{found,
                  new_objval,
                  w.pfeas,
                  w.old_flg_nonc_sol,
                  w.old_objval,
                  w.old_pfeas,
                  st->om_feas,
                  st->setup.snapshot.gop.gop_opttol,
                  st->setup.snapshot.flttol,
                  st->setup.snapshot.gop.gop_optchkmd};
  const GopRuleOutcome out =
      m.rule == kBig ? gopbandb_large_point_rule(in) : gopbandb_standard_rule(in);
  if (out.take) {
    st->flg_nonc_sol = 1;
    find_line(*st, m.rule == kBig ? "Find better/red sol" : "Find better sol", m, true);
    ZK_CALL(take_point(st, false, &w.objval));
    return 0;
  }
  st->flg_nonc_sol = out.flg_nonc_sol;
  w.objval = out.objval;
  if (found) w.pfeas = w.old_pfeas;
  return 0;
}

// "for relaxed point sol": the nested run's bound raises the floors.
void raise_floors(GopSearchState *st) {
  const GopSolution *g = st->Imodel->gop_solution;
  if (!g) return;
  const double bound = st->setup.derived.sense * g->best_bound;
  st->reopt.start_floorval = std::max(st->reopt.start_floorval, bound);
  st->glob_floorval = std::max(st->glob_floorval, bound);
}

// The narrow member's pre-solve; *done when its point settles the attempt (nothing taken). Else
// *limit := the bound limit refitted to the magnitude of its point.
int narrow_presolve(GopSearchState *st, bool *done, double *limit_out) {
  SolverModel *r = st->Rmodel;
  *done = false;
  const int saved_prelevel = r->nlp_params->nlp_prelevel;
  ZK_CALL(model_set_int_param(r, ZK_IPARAM_NLP_PRELEVEL, 0));
  const double T = st->setup.derived.time_limit;
  double limit = st->reopt.subsolve_time_cap;
  if (T >= 0) {
    const PackedTimeStamp now = tstamp_now();
    const double E = std::floor(tstamp_seconds(tstamp_diff(&now, &st->setup.start)));
    if (E >= T) {
      st->time_expired = 1;
      return ZKERR_TIME_LIMIT;
    }
    limit = std::min(T - E, limit);
  }
  ZK_CALL(model_set_double_param(r, ZK_DPARAM_SOLVER_TIMLMT, limit));
  if (st->debug)
    std::fprintf(st->debug, "Line %d: call gopsub_zkoptimize, time = %f, time_limit = %d\n",
                 __LINE__, cpu_seconds_since_start(*st), static_cast<int>(limit));
  // A failure of this solve only means that the attempt goes on to its refitted bound limit.
  const int rc = gopsub_zkoptimize(r, solve_request_of(r, kNlpMethod), nullptr, st->Imodel);
  ZK_CALL(model_set_int_param(r, ZK_IPARAM_NLP_PRELEVEL, saved_prelevel));
  ZK_CALL(gopbbman_callback_check(st->Imodel, st->setup.start, T));
  const LpSolution *s = r->lp_solution;
  if (rc == 0 && s && linearz_status_has_point(s->model_status) && s->pinfeas <= kPfeasLimit) {
    if (st->debug) std::fprintf(st->debug, "The non nlp_prep opt to find narrow solution.\n");
    *done = true;
    return 0;
  }
  double big = 0;
  const bool usable = s && s->x &&
                      (s->primal_status == 1 || s->primal_status == 2 || s->primal_status == 3 ||
                       s->primal_status == 5 || s->primal_status == 7 || s->primal_status == 8 ||
                       s->primal_status == 9);
  if (usable)
    for (int j = 0; j < std::min(r->num_cols, s->cols_held); ++j)
      big = std::max(big, std::fabs(s->x[j]));
  *limit_out = gopbandb_narrow_bound_limit(big, r->gop_params->gop_bndlim);
  return 0;
}

int narrow_initial(GopSearchState *st, bool *done) {
  double limit = 0;
  ZK_CALL(narrow_presolve(st, done, &limit));
  if (*done) return 0;
  if (st->debug)
    std::fprintf(st->debug, "Line %d: 0Reopt for narrow sol, reset bndlim at %e from %e\n",
                 __LINE__, limit, st->Rmodel->gop_params->gop_bndlim);
  return model_set_double_param(st->Rmodel, ZK_DPARAM_GOP_BNDLIM, limit);
}

// The box loop's narrow member: the input model's MIP time, no log lines, and a bound limit of
// 1e6 beside a candidate or an incumbent, else refitted to the point of a pre-solve; the nested
// run's bound mode 1 and no nested runs of its own.
int narrow_in_loop(GopSearchState *st, bool *done) {
  SolverModel *r = st->Rmodel;
  *done = false;
  ZK_CALL(model_set_double_param(r, ZK_DPARAM_MIP_TIMLIM,
                                 std::trunc(st->Imodel->mip_params->mip_timlim)));
  const int level = r->gop_params->gop_printlevel;
  if (level & kLogBit) ZK_CALL(model_set_int_param(r, ZK_IPARAM_GOP_PRINTLEVEL, level - kLogBit));
  double limit = kNarrowLoopLimit;
  if (!st->flg_nonc_sol && !st->om_feas) {
    ZK_CALL(narrow_presolve(st, done, &limit));
    if (*done) return 0;
  }
  if (st->debug)
    std::fprintf(st->debug, "Line %d: 1Reopt for narrow sol, reset bndlim at %e from %e\n",
                 __LINE__, limit, r->gop_params->gop_bndlim);
  ZK_CALL(model_set_double_param(r, ZK_DPARAM_GOP_BNDLIM, limit));
  ZK_CALL(model_set_int_param(r, ZK_IPARAM_GOP_BNDLIM_MODE, 1));
  const int pre = r->gop_params->gop_prelevel;
  return model_set_int_param(r, ZK_IPARAM_GOP_PRELEVEL, pre & ~kNestedRunsBit);
}

// A temporary one-box holder over n variables, freed on every path.
struct TempBox {
  GopBoxList *list = nullptr;
  ~TempBox() { gopbbman_boxlist_free(list); }
};

int temp_box_from(TempBox *t, const SolverModel *model) {
  const int n = model->num_cols;
  t->list = static_cast<GopBoxList *>(std::calloc(1, sizeof(GopBoxList)));
  if (!t->list) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(gopbbman_boxlist_init(t->list, 1, n));
  t->list->box_ndx = 0;
  return gopbbman_box_from_vartable(model, t->list);
}

// Steps 3 to 6: Rmodel made and prepared, the box reset, the time step.
int make_rmodel(GopSearchState *st, const MemberSpec &m, const GopAttemptExtras &extras,
                TempBox *temp) {
  delete_rmodel(st);
  SolverModel *src = source_of(*st, m.source);
  if (!src) return ZKERR_INTERNAL_ERROR;
  // The one-box holders the members work in exist from the first attempt on.
  const int n = st->Omodel->num_cols;
  if (m.box == kBoxThin) ZK_CALL(gop_search_box_holder(&st->thin_box, 1, n));
  if (m.box != kBoxThin && m.box != kBoxTemp && m.box != kBoxNone)
    ZK_CALL(gop_search_box_holder(&st->curr_box, 1, n));
  ZK_CALL(convexr_build_relax_model(&st->Rmodel, src, m.build_mode));
  // The objective variable of the feasibility copy is one the relaxation added.
  ZK_CALL(convexr_load_lp_data_from_lists(&st->Rmodel));
  ZK_CALL(prepare(st, m, extras));
  if (m.box == kBoxCurrReset || m.box == kBoxCurrClamped) reset_box(st);
  if (m.box == kBoxCurrClamped) {
    clamp_box(st);
    if (st->debug)
      std::fprintf(st->debug, "   large pt mag = %20.18f\n",
                   largest_magnitude(st->Omodel, st->om_mip));
  }
  if (m.box == kBoxTemp) ZK_CALL(temp_box_from(temp, st->Rmodel));
  return time_step(st, m);
}

}  // namespace

GopAttemptRule gopbandb_attempt_rule(GopAttempt member) {
  return spec_of(member).rule;
}

GopRuleOutcome gopbandb_standard_rule(const GopRuleInput &in) {
  const GopRuleOutcome keep_old{0, 1, in.old_objval};
  if (!in.found) return {0, in.old_flg_nonc_sol, in.old_objval};
  if (!in.old_flg_nonc_sol) {
    if (!in.om_feas) return {1, 1, in.objval};
    return {0, 0, in.old_objval};
  }
  const double better = gopbbman_reldiff(in.optchkmd, in.old_objval, in.objval, in.flttol);
  if (better >= in.opttol && (!in.om_feas || in.pfeas <= kPfeasLimit)) return {1, 1, in.objval};
  const double worse = gopbbman_reldiff(in.optchkmd, in.objval, in.old_objval, in.flttol);
  if (worse > in.opttol) return keep_old;
  if (in.pfeas < in.old_pfeas) return {1, 1, in.objval};
  return keep_old;
}

GopRuleOutcome gopbandb_large_point_rule(const GopRuleInput &in) {
  if (in.found && gopbbman_reldiff(in.optchkmd, in.old_objval, in.objval, in.flttol) >= -in.opttol)
    return {1, 1, in.objval};
  return {0, 1, in.old_objval};
}

double gopbandb_narrow_bound_limit(double m, double bndlim) {
  if (m <= 0) return 1;
  if (m <= 1) return 10;
  if (m >= bndlim) return bndlim;
  const double t = std::floor(std::log10(m));
  return std::min(bndlim, std::pow(10.0, t + 1));
}

double gopbandb_point_pfeas(SolverModel *rmodel, int om_mip, double *lowest_mip_bound) {
  if (!om_mip) return rmodel->lp_solution ? rmodel->lp_solution->pinfeas : kInf;
  if (rmodel->lp_solution && rmodel->mip_solution && lowest_mip_bound)
    *lowest_mip_bound = std::min(*lowest_mip_bound, rmodel->mip_solution->best_bound);
  double rows = 0, ints = 0;
  int failures = 0;
  if (mippre_check_point(rmodel, &rows, &ints, &failures, 0) != 0 && failures == 0)
    return std::max(std::fabs(rows), std::fabs(ints));
  return kInf;
}

int gopbandb_reopt_attempt(GopSearchState *st, GopAttempt member, const GopAttemptExtras &extras) {
  if (!st->Imodel || !st->Omodel) return ZKERR_INTERNAL_ERROR;
  const MemberSpec &m = spec_of(member);
  GopReoptWork &w = st->reopt;
  line(*st, start_word(m), m);
  const bool compare = compares_points(m);
  const bool keeps_old_pfeas = member == GopAttempt::kThinStartBox;
  if (compare) {
    w.old_flg_nonc_sol = st->flg_nonc_sol;
    if (st->flg_nonc_sol) {
      w.old_objval = w.objval;
      if (!keeps_old_pfeas) w.old_pfeas = w.pfeas;
    }
  }
  TempBox temp;
  ZK_CALL(make_rmodel(st, m, extras, &temp));
  int load_mode = m.load_mode;
  if (member == GopAttempt::kLoopThinStartBox) load_mode = extras.load_mode;
  bool settled = false;
  if (member == GopAttempt::kNarrowSol) ZK_CALL(narrow_initial(st, &settled));
  if (member == GopAttempt::kLoopNarrowSol) ZK_CALL(narrow_in_loop(st, &settled));
  int found = 0;
  double scratch = w.objval;
  if (!settled)
    ZK_CALL(resolve(st, m, extras, box_of(st, m, temp.list), load_mode, &found,
                    compare ? &w.objval : &scratch));
  if (member == GopAttempt::kRelaxedPoint) raise_floors(st);
  if (compare) {
    ZK_CALL(decide(st, m, found));
  } else {
    st->flg_nonc_sol = found;
    if (found && m.rule == kAny) {
      // The taken point is the candidate: later rules compare against its own value.
      w.pfeas = gopbandb_point_pfeas(st->Rmodel, st->om_mip, &w.lowest_mip_bound);
      w.objval = scratch;
      ZK_CALL(take_point(st, true, &w.objval));
      if (member == GopAttempt::kFeasible || member == GopAttempt::kRelaxedPoint)
        w.relaxed_solve = 1;
    }
  }
  w.ever_found = std::max(w.ever_found, st->flg_nonc_sol);
  if (!st->flg_nonc_sol && m.rule != kBig) delete_rmodel(st);
  ZK_CALL(gopbbman_callback_check(st->Imodel, st->setup.start, st->setup.derived.time_limit));
  line(*st, finish_word(m), m);
  return 0;
}

namespace {

// Frees Omodel's solver work and solution records before a retry's next pass.
void clear_omodel(GopSearchState *st) {
  model_free_solver_memory(st->Omodel);
  model_free_lpsolution(&st->Omodel->lp_solution);
  model_free_mipsolution(&st->Omodel->mip_solution);
}

int set_both_int(GopSearchState *st, int id, int value) {
  ZK_CALL(model_set_int_param(st->Imodel, id, value));
  return model_set_int_param(st->Omodel, id, value);
}

// Sets `value` on both models after saving their values in saved[2]; `held` marks the save.
int switch_int(GopSearchState *st, int id, int32_t saved[2], int *held, int value) {
  if (!*held) {
    ZK_CALL(model_get_int_param(st->Imodel, id, &saved[0]));
    ZK_CALL(model_get_int_param(st->Omodel, id, &saved[1]));
    *held = 1;
  }
  return set_both_int(st, id, value);
}

// Puts saved[2] back on both models (every value tried); nothing when none is held.
int give_back_int(GopSearchState *st, int id, const int32_t saved[2], int *held) {
  if (!*held) return 0;
  *held = 0;
  const int a = model_set_int_param(st->Imodel, id, saved[0]);
  const int b = model_set_int_param(st->Omodel, id, saved[1]);
  return a ? a : b;
}

int give_back_double(GopSearchState *st, int id, const double saved[2], int *held) {
  if (!*held) return 0;
  *held = 0;
  const int a = model_set_double_param(st->Imodel, id, saved[0]);
  const int b = model_set_double_param(st->Omodel, id, saved[1]);
  return a ? a : b;
}

int switched_autoderiv(const GopSearchState &st) {
  return st.Imodel->nlp_params->nlp_autoderiv != 0 ? 0 : 2;
}

int switched_presolve(int32_t imodel_value) {
  return imodel_value != 0 ? 0 : kPresolveAlt;
}

int first_error(int a, int b) {
  return a ? a : b;
}

// Keeps Imodel's and Omodel's NLP feasibility tolerances for the give-back, once.
void hold_nlp_feastol(GopSearchState *st) {
  GopRetrySaved &s = st->retry_saved;
  if (s.feastol_held) return;
  s.nlp_feastol[0] = st->Imodel->nlp_params->nlp_feastol;
  s.nlp_feastol[1] = st->Omodel->nlp_params->nlp_feastol;
  s.feastol_held = 1;
}

}  // namespace

int gopbandb_retry_autodev_good(GopSearchState *st) {
  GopRetrySaved &s = st->retry_saved;
  clear_omodel(st);
  hold_nlp_feastol(st);
  if (st->debug) std::fprintf(st->debug, "Line %d: Reopt0 with autodev for good sol\n", __LINE__);
  return switch_int(st, ZK_IPARAM_NLP_AUTODERIV, s.autoderiv, &s.autoderiv_held,
                    switched_autoderiv(*st));
}

int gopbandb_retry_autodev_better(GopSearchState *st) {
  GopRetrySaved &s = st->retry_saved;
  st->reopt.subsolve_time_cap = kBetterSolSeconds;
  if (st->om_mip) {
    const double opttol = st->setup.snapshot.gop.gop_opttol;
    const double ceil = st->glob_ceilval;
    const double c = st->setup.derived.sense * (ceil - std::max(opttol, std::fabs(ceil) * opttol));
    if (std::fabs(c) < kInf) {
      if (!s.mip_cutoff_held) {
        s.mip_cutoff[0] = st->Imodel->mip_params->mip_cutoffobj;
        s.mip_cutoff[1] = st->Omodel->mip_params->mip_cutoffobj;
        s.mip_use_cutoff[0] = st->Imodel->mip_params->mip_usecutoffobj;
        s.mip_use_cutoff[1] = st->Omodel->mip_params->mip_usecutoffobj;
        s.mip_cutoff_held = 1;
      }
      ZK_CALL(model_set_double_param(st->Omodel, ZK_DPARAM_MIP_CUTOFFOBJ, c));
      ZK_CALL(model_set_double_param(st->Imodel, ZK_DPARAM_MIP_CUTOFFOBJ, c));
    }
  }
  clear_omodel(st);
  if (st->debug) std::fprintf(st->debug, "Line %d: Reopt0 with autodev for better sol\n", __LINE__);
  return switch_int(st, ZK_IPARAM_NLP_AUTODERIV, s.autoderiv, &s.autoderiv_held,
                    switched_autoderiv(*st));
}

namespace {

// The MIP cutoff of both models and its switch (which setting the cutoff raised) as they were.
int give_back_cutoff(GopSearchState *st) {
  GopRetrySaved &s = st->retry_saved;
  if (!s.mip_cutoff_held) return 0;
  int rc = give_back_double(st, ZK_DPARAM_MIP_CUTOFFOBJ, s.mip_cutoff, &s.mip_cutoff_held);
  SolverModel *models[] = {st->Imodel, st->Omodel};
  for (int k = 0; k < 2; ++k)
    if (s.mip_use_cutoff[k] == 0)
      rc = first_error(rc, model_set_int_param(models[k], ZK_IPARAM_MIP_USECUTOFFOBJ, 0));
  return rc;
}

}  // namespace

int gopbandb_restore_autodev(GopSearchState *st) {
  GopRetrySaved &s = st->retry_saved;
  const int a = give_back_int(st, ZK_IPARAM_NLP_AUTODERIV, s.autoderiv, &s.autoderiv_held);
  const int b = give_back_double(st, ZK_DPARAM_NLP_FEASTOL, s.nlp_feastol, &s.feastol_held);
  const int c = give_back_cutoff(st);
  return first_error(a, first_error(b, c));
}

namespace {

int switch_nlppres(GopSearchState *st, const char *text) {
  GopRetrySaved &s = st->retry_saved;
  clear_omodel(st);
  if (st->debug) std::fprintf(st->debug, "Line %d: %s with nlppres for good sol\n", __LINE__, text);
  const int value = switched_presolve(st->Imodel->nlp_params->nlp_prelevel);
  return switch_int(st, ZK_IPARAM_NLP_PRELEVEL, s.nlp_prelevel, &s.nlp_prelevel_held, value);
}

int switch_mippres(GopSearchState *st, const char *text) {
  GopRetrySaved &s = st->retry_saved;
  clear_omodel(st);
  if (st->debug) std::fprintf(st->debug, "Line %d: %s with mippres for good sol\n", __LINE__, text);
  const int value = switched_presolve(st->Imodel->mip_params->mip_prelevel);
  return switch_int(st, ZK_IPARAM_MIP_PRELEVEL, s.mip_prelevel, &s.mip_prelevel_held, value);
}

}  // namespace

int gopbandb_retry_nlppres(GopSearchState *st) {
  return switch_nlppres(st, "Reopt0");
}

int gopbandb_repeat_nlppres(GopSearchState *st) {
  return switch_nlppres(st, "Reopt1");
}

int gopbandb_repeat_mippres(GopSearchState *st) {
  return switch_mippres(st, "Reopt1");
}

int gopbandb_repeat_autodev(GopSearchState *st) {
  GopRetrySaved &s = st->retry_saved;
  clear_omodel(st);
  hold_nlp_feastol(st);
  if (st->debug) std::fprintf(st->debug, "Line %d: Reopt1 with autodev for good sol\n", __LINE__);
  const double flttol = st->setup.snapshot.flttol;
  ZK_CALL(model_set_double_param(st->Imodel, ZK_DPARAM_NLP_FEASTOL, flttol));
  ZK_CALL(model_set_double_param(st->Omodel, ZK_DPARAM_NLP_FEASTOL, flttol));
  const int value = st->Imodel->nlp_params->nlp_autoderiv != 0 ? 0 : st->setup.saved.nlp_autoderiv;
  return switch_int(st, ZK_IPARAM_NLP_AUTODERIV, s.autoderiv, &s.autoderiv_held, value);
}

int gopbandb_restore_nlppres(GopSearchState *st) {
  GopRetrySaved &s = st->retry_saved;
  return give_back_int(st, ZK_IPARAM_NLP_PRELEVEL, s.nlp_prelevel, &s.nlp_prelevel_held);
}

int gopbandb_retry_mippres(GopSearchState *st) {
  return switch_mippres(st, "Reopt0");
}

int gopbandb_restore_mippres(GopSearchState *st) {
  GopRetrySaved &s = st->retry_saved;
  return give_back_int(st, ZK_IPARAM_MIP_PRELEVEL, s.mip_prelevel, &s.mip_prelevel_held);
}

int gopbandb_retry_restore_all(GopSearchState *st) {
  if (!st->Imodel || !st->Omodel) return 0;
  const int a = gopbandb_restore_autodev(st);
  const int b = gopbandb_restore_nlppres(st);
  const int c = gopbandb_restore_mippres(st);
  return first_error(a, first_error(b, c));
}
