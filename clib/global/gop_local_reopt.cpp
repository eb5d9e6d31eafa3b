// The local re-optimization of candidate points (see gop_local_reopt.h).
#include "global/gop_local_reopt.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/solve_request.h"
#include "global/global_params.h"
#include "global/gop_box.h"
#include "global/gop_boxlist.h"
#include "global/gop_measures.h"
#include "global/gop_solutions.h"
#include "global/gop_subsolve.h"
#include "mip/context/mip_params.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/execute_instruct.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_predicates.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

// Solves Rmodel once more within a box chosen by the call's mode and reports whether it ended at
// an accepted point. reopt_local_sol drives rounds: build_and_load_box sets the bounds,
// takes_mip_route picks the integer or the continuous route, accept computes the objective, and
// next_round decides on another attempt. The Reopt struct carries the attempt number, the time
// left and the saved tolerances between these steps, so begin_call has to fill it before the first
// round. Box building writes the holder's bounds and point; gopbbman_load_box then copies them
// into the variable table, columns and start point.
constexpr int kObjectiveProgram = 0;
constexpr int kConstraintProgram = 1;
constexpr int kValueMode = 1;
constexpr double kInf = 1e30;
constexpr double kSnapTol = 1e-10;
constexpr int kWidenings = 6;
constexpr double kBranchLimit = 100;
constexpr double kBranchDivisor = 250000;
constexpr int kNestedMipSeconds = 60;
constexpr int kNestedNlpSeconds = 300;
constexpr int kNumErrStatus = 11;
constexpr int kNoPresolveAlt = 126;  // NLP presolve level of the retry when it was off
constexpr double kPoorPointPfeas = 0.005;
constexpr int kReducedPrelevel = 924;  // the reduced nested run: no initial search of its own
constexpr int kReducedMipCorelevel = 38;
constexpr int kReducedNlpCorelevel = 6;
constexpr int kNestedHeuMode = 3;
constexpr int kRelaxedAttemptsBit = 32;  // ZK_IPARAM_GOP_PRELEVEL: the nested-run attempts

bool accepted_status(int s) {
  return s == 1 || s == 2 || s == 5 || s == 8;
}

bool is_continuous(const NlpVarTable &v, int j) {
  return !v.types || v.types[j] == 'C';
}

// An integer model falls back to its LP point when the MIP record has none. The pointer belongs to
// the model, and null means no point at all.
const double *model_point(const SolverModel *m, int is_mip) {
  if (is_mip && m->mip_solution && m->mip_solution->x) return m->mip_solution->x;
  if (m->lp_solution && m->lp_solution->x) return m->lp_solution->x;
  return nullptr;
}

// The point a box of `kind` is built around, coordinate j (bounds [l, u]).
double around_point(const SolverModel *m, const double *x, int kind, int j, double l, double u) {
  // Tried in turn are the fixed value, the start point, the solution and the middle of the bounds;
  // a free column with bounds -1e30 and 1e30 and no point thus gets 0.
  if (l == u) return l;
  // Depends on the numeric order of the kinds: those from kAroundStartWidth upward use the start
  // point, so inserting a kind can move this border.
  if (kind >= kAroundStartWidth && m->start_point) return m->start_point[j];
  return x ? x[j] : 0.5 * (l + u);
}

// lo and hi come in holding the box's present bounds and leave with the new ones. kAroundKeep
// returns them as they came, and kAroundShrink reads them before cutting, so callers must fill
// both beforehand.
void continuous_bounds(int kind, double p, double width, double l, double u, double *lo, double *hi,
                       bool var_continuous) {
  switch (kind) {
    case kAroundFull:
      *lo = l, *hi = u;
      return;
    // The half width is the larger of width and |p| x width: with width 0.01, p = 200 gives [198,
    // 202] and p = 0.5 gives [0.49, 0.51] before the cut to the column.
    case kAroundWidth:
    case kAroundStartWidth:
      *lo = std::min(p - std::fabs(p) * width, p - width);
      *hi = std::max(p + width, p + std::fabs(p) * width);
      if (p >= l && p <= u) *lo = std::max(*lo, l), *hi = std::min(*hi, u);
      return;
    case kAroundShrink:
      if (p >= *lo && p <= *hi) *lo = std::max(*lo, l), *hi = std::min(*hi, u);
      return;
    case kAroundFixIntegers:
    case kAroundParentFixed:
      // Continuous variables get their full column range back while an integer one is pinned,
      // 2.9999 to 3 for example.
      if (var_continuous) {
        *lo = l, *hi = u;
      } else {
        *lo = *hi = std::round(p);
      }
      return;
    default:  // kAroundKeep
      return;
  }
}

bool intersects_columns(int kind) {
  return kind == kAroundFull || kind == kAroundWidth;
}

// Whole seconds since `since`.
double whole_seconds_since(PackedTimeStamp since) {
  // Rounded down, so 2.9 seconds count as 2 and the time used is understated by less than a
  // second.
  const PackedTimeStamp now = tstamp_now();
  return std::floor(tstamp_seconds(tstamp_diff(&now, &since)));
}

bool has_nonlinear_terms(const SolverModel *m) {
  const NlpCode *code = m->nlp_code;
  return code && (code->con_nl_entries > 0 || code->obj_nl_vars > 0);
}

// One call of reopt_local_sol: its settings, the attempt and the saved tolerances.
struct Reopt {
  const GopReoptCall &c;
  GopReoptCounters *k;
  int mode = 0;          // after the nested modes became 2
  int marker = 0;        // +1 / -1 for the modes 4 / -4
  bool reduced = false;  // mode 5
  int attempt = 0;
  double brnlim = kBranchLimit;
  PackedTimeStamp began{};
  double remaining = -1;  // the run's time left at entry, seconds; -1 none
  double saved_nlp_feastol = 0, saved_solver_feastol = 0, saved_solver_opttol = 0;
  int saved_lp_prelevel = 0;
  // This and the next flag allow their retry once per call, which keeps the rounds and passes
  // finite.
  bool autodev_done = false;
  bool poor_point_retry_done = false;
};

double elapsed(const Reopt &r) {
  return whole_seconds_since(r.began);
}

int progress_check(const Reopt &r) {
  return gopbbman_callback_check(r.c.Imodel, r.c.start, r.c.time_limit);
}

void debug(const Reopt &r, const char *text) {
  if (r.c.debug) std::fputs(text, r.c.debug);
}

// Statuses of Rmodel before a retry: solver work freed, LP and MIP statuses unknown.
void reset_statuses(SolverModel *m) {
  model_free_solver_memory(m);
  // Old statuses are cleared so that a retry that writes none cannot be taken for an accepted one.
  if (LpSolution *lp = m->lp_solution) lp->model_status = lp->primal_status = kSolStatusUnknown;
  if (MipSolution *mip = m->mip_solution) mip->status = kSolStatusUnknown;
}

int restore_tolerances(const Reopt &r) {
  SolverModel *m = r.c.Rmodel;
  ZK_CALL(model_set_double_param(m, ZK_DPARAM_NLP_FEASTOL, r.saved_nlp_feastol));
  ZK_CALL(model_set_double_param(m, ZK_DPARAM_SOLVER_FEASTOL, r.saved_solver_feastol));
  return model_set_double_param(m, ZK_DPARAM_SOLVER_OPTTOL, r.saved_solver_opttol);
}

// The box kind and width of the current attempt of modes 1 and 3.
void attempt_box(const Reopt &r, int *kind, double *width) {
  // With FLTTOL 1e-6 and OPTTOL 1e-4 the widths of attempts 0 to 2 are 1e-12, 1e-6 and 1e-4.
  // Attempts 3 and 4 use kinds that ignore the width.
  const double tol_f = r.c.Imodel->nlp_params->gop_flttol;
  const double tol_o = r.c.Imodel->gop_params->gop_opttol;
  static const int kAround[] = {kAroundWidth, kAroundWidth, kAroundWidth, kAroundFull,
                                kAroundParentFixed};
  static const int kOwn[] = {kAroundStartWidth, kAroundStartWidth, kAroundStartWidth,
                             kAroundParentFixed, kAroundFixIntegers};
  const double widths[] = {tol_f * tol_f, tol_f, tol_o, tol_o, tol_o};
  const int a = std::clamp(r.attempt, 0, 4);
  *kind = r.mode == kReoptAroundCandidate ? kAround[a] : kOwn[a];
  *width = widths[a];
}

// Mode 1's NLP feasibility tolerance of Rmodel for the attempt: FLTTOL at attempt 2 when not
// above the current one; otherwise raised to the environment's default when that is larger.
int attempt_feastol(const Reopt &r) {
  SolverModel *m = r.c.Rmodel;
  const double tol_f = r.c.Imodel->nlp_params->gop_flttol;
  const double now = m->nlp_params->nlp_feastol;
  // The present value is read each time, so with FLTTOL 1e-8 and a default of 1e-6, attempt 2
  // solves at 1e-8 and attempt 3 returns to 1e-6.
  if (r.attempt == 2) {
    if (tol_f <= now) ZK_CALL(model_set_double_param(m, ZK_DPARAM_NLP_FEASTOL, tol_f));
    return 0;
  }
  const double env_default = m->env->nlp_params->nlp_feastol;
  if (env_default > now) ZK_CALL(model_set_double_param(m, ZK_DPARAM_NLP_FEASTOL, env_default));
  return 0;
}

// The objective variable's range in the box also covers Omodel's variable-table range.
void widen_objective_variable(const Reopt &r) {
  const int j = r.c.obj_var;
  const SolverModel *o = r.c.Omodel;
  GopBoxList *box = r.c.box;
  if (j < 0 || !box || j >= box->nvars || !o->nlp_code || j >= o->nlp_code->vars.count) return;
  const NlpVarTable &v = o->nlp_code->vars;
  if (!is_continuous(v, j)) return;
  // The range can grow but not shrink: a box of [2, 3] and a table range of [0, 10] give [0, 10].
  // A narrow box here would tie the objective to values near the point.
  box->lb[j] = std::min(box->lb[j], v.lower[j]);
  box->ub[j] = std::max(box->ub[j], v.upper[j]);
}

int quiet_print_levels(SolverModel *m) {
  ZK_CALL(model_set_int_param(m, ZK_IPARAM_LP_PRINTLEVEL, 0));
  ZK_CALL(model_set_int_param(m, ZK_IPARAM_NLP_PRINTLEVEL, 0));
  ZK_CALL(model_set_int_param(m, ZK_IPARAM_MIP_PRINTLEVEL, 0));
  return model_set_int_param(m, ZK_IPARAM_MIP_PREPRINTLEVEL, 0);
}

// The box of the mode and attempt, loaded into Rmodel; *kind_out the kind used (-1 none).
int build_and_load_box(Reopt &r, int *kind_out) {
  const GopReoptCall &c = r.c;
  *kind_out = -1;
  // The nested and tightened modes run on the bounds Rmodel already has, and may come without a
  // box.
  const bool loads = r.mode != kReoptNested && r.mode != kReoptTightObjective;
  if (loads && !c.box) return ZKERR_INTERNAL_ERROR;
  int kind = 0;
  double width = 0;
  switch (r.mode) {
    case kReoptAroundCandidate:
      attempt_box(r, &kind, &width);
      ZK_CALL(attempt_feastol(r));
      gopbbman_box_around_point(c.Omodel, c.box, c.is_mip, width, kind);
      break;
    case kReoptStartBounds:
      kind = kAroundKeep;
      // Starts from the input model's table bounds; kAroundKeep then leaves continuous columns
      // there and fixes the integer columns at Omodel's rounded point.
      gopbbman_box_from_vartable(c.Imodel, c.box);
      gopbbman_box_around_point(c.Omodel, c.box, c.is_mip, 0, kind);
      break;
    case kReoptAroundOwn:
    case kReoptAroundOwnWide:
      attempt_box(r, &kind, &width);
      gopbbman_box_around_point(c.Rmodel, c.box, c.is_mip, width, kind);
      break;
    case kReoptFixIntegers:
      kind = kAroundFixIntegers;
      gopbbman_box_around_point(c.Rmodel, c.box, c.is_mip, 0, kind);
      break;
    default:
      break;
  }
  *kind_out = kind;
  // After the box is built and before it is loaded, or the widening would not reach Rmodel.
  if (loads) widen_objective_variable(r);
  ZK_CALL(quiet_print_levels(c.Rmodel));
  if (loads) ZK_CALL(gopbbman_load_box(c.Rmodel, c.box, nullptr, c.nint, 2));
  return 0;
}

bool takes_mip_route(const Reopt &r, int kind) {
  const GopReoptCall &c = r.c;
  if (!c.is_mip) return false;
  const MipSolution *om = c.Omodel->mip_solution;
  // Without an Omodel record of status 1, 2 or 8 an integer model is solved by the continuous
  // route.
  if (!om || !(om->status == 1 || om->status == 2 || om->status == 8)) return false;
  const bool fixes_integers = kind == kAroundFixIntegers;
  // With the integers fixed the rest is continuous, unless SETS or semicontinuous columns still
  // ask for the MIP solver.
  return !fixes_integers || c.Rmodel->num_sets > 0 || c.Rmodel->num_semicont > 0;
}

// The cutoff of mode 1 in the model's sense, or 1e30 when none applies.
double mode1_cutoff(const Reopt &r, double objval_in) {
  if (r.mode != kReoptAroundCandidate) return kInf;
  const double w = r.c.Imodel->nlp_params->gop_widtol;
  // Allows points slightly worse than the one in hand: 100 with a width tolerance of 1e-4 gives
  // 100.01 for a minimization; a maximum of 100 comes in as -100 and gives 99.99.
  const double v = (objval_in + std::max(w, w * std::fabs(objval_in))) * r.c.objsense;
  return std::fabs(v) < kInf ? v : kInf;
}

// The settings of a nested global run on Rmodel; `mip` for the integer route.
int nested_settings(const Reopt &r, bool mip) {
  SolverModel *m = r.c.Rmodel;
  // -1 means the run has no limit; used-up time gives 0 rather than a negative number, which would
  // read as no limit.
  const double left = r.remaining >= 0 ? std::max(0.0, r.remaining - elapsed(r)) : -1;
  const double cap = mip ? kNestedMipSeconds : kNestedNlpSeconds;
  // Under a run limit both routes get the smaller of 60 seconds and the time left, so 200 seconds
  // with 150 used give 50. Otherwise the integer route gets 60 and the nonlinear one 300. The
  // reduced run replaces this cap with the whole time left.
  double timlim = left >= 0 ? std::min<double>(kNestedMipSeconds, left) : cap;
  ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_SUBOUT_MODE, 0));
  if (!mip) {
    ZK_CALL(model_set_double_param(m, ZK_DPARAM_GOP_BRANCH_LIMIT, r.brnlim));
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_HEU_MODE, kNestedHeuMode));
  }
  if (r.reduced) {
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_PRELEVEL, kReducedPrelevel));
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_CORELEVEL,
                                mip ? kReducedMipCorelevel : kReducedNlpCorelevel));
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_POSTLEVEL, 0));
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_BRANCH_LIMIT, 1));
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, 0));
    timlim = left;
  } else if (r.marker != 0) {
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_OPT_MODE, 1));
    if (mip || r.marker < 0) {
      ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_SUBOUT_MODE, 1));
      ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_BRANCH_LIMIT, static_cast<int>(kBranchLimit)));
    }
  } else {
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_OPT_MODE, 0));
  }
  // A nested run starts no nested runs of its own: without this its initial search could hand
  // its own copy to another nested run, one level deeper each time, until the stack gives out.
  ZK_CALL(model_set_int_param(m, ZK_IPARAM_GOP_PRELEVEL,
                              m->gop_params->gop_prelevel & ~kRelaxedAttemptsBit));
  return model_set_double_param(m, ZK_DPARAM_GOP_TIMLIM, timlim);
}

// A nested global run of Rmodel; *status its answer's status (12 none).
int nested_run(Reopt &r, bool mip, int *status) {
  if (!r.c.edits) return ZKERR_INTERNAL_ERROR;
  ZK_CALL(nested_settings(r, mip));
  if (r.c.debug)
    std::fprintf(r.c.debug, "%d call gopsub_zksolvegop %d, time = %d, time_limit = %d\n",
                 mip ? 3088 : 3371, r.marker, static_cast<int>(elapsed(r)),
                 static_cast<int>(r.c.Rmodel->gop_params->gop_timlim));
  int nested_status = kSolStatusUnknown;
  const int rc = gopsub_zksolvegop(r.c.Rmodel, *r.c.edits, &nested_status, r.c.Imodel);
  ZK_CALL(progress_check(r));
  // Assigned and not added: Imodel's global record carries running totals, as publish_counts
  // writes them, so adding would count earlier work twice.
  if (const GopSolution *g = r.c.Imodel->gop_solution) {
    r.k->sim_iter = g->sim_iters;
    r.k->ipm_iter = g->bar_iters;
    r.k->nlp_iter = g->nlp_iters;
  }
  if (rc != 0 && !linearz_is_soft_stop(rc)) return rc;
  const MipSolution *mip_rec = r.c.Rmodel->mip_solution;
  const LpSolution *lp_rec = r.c.Rmodel->lp_solution;
  *status = mip ? (mip_rec ? mip_rec->status : kSolStatusUnknown)
                : (lp_rec ? lp_rec->model_status : kSolStatusUnknown);
  // A run cut short without a point gets 0, which accept refuses.
  if (rc != 0 && !linearz_status_has_point(*status)) *status = 0;
  return 0;
}

// Adds the figures in Rmodel's record to the totals and to Imodel's MIP record, so it has to run
// once after a solve and before publish_counts.
void add_mip_counts(Reopt &r) {
  const MipSolution *s = r.c.Rmodel->mip_solution;
  if (!s) return;
  GopReoptCounters *k = r.k;
  k->sim_iter += s->sim_iters;
  k->ipm_iter += s->bar_iters;
  k->nlp_iter += s->nlp_iters;
  k->mip_branch += s->branch_count;
  k->lu_ok += s->refactor_ok;
  k->lu_stb += s->refactor_stb;
  k->lu_tot += s->refactor_total;
  if (MipSolution *im = r.c.Imodel->mip_solution) gopbbman_mipsol_add_stats(s, im);
}

void add_lp_counts(Reopt &r) {
  const LpSolution *s = r.c.Rmodel->lp_solution;
  if (!s) return;
  GopReoptCounters *k = r.k;
  k->sim_iter += s->sim_iters;
  k->ipm_iter += s->bar_iters;
  k->nlp_iter += s->nlp_iters;
  k->lu_ok += s->refactor_ok;
  k->lu_stb += s->refactor_stb;
  k->lu_tot += s->refactor_total;
  if (LpSolution *il = r.c.Imodel->lp_solution) gopbbman_lpsol_add_iters(s, il);
}

// The counters as the input model's global record shows them.
void publish_counts(const Reopt &r) {
  GopSolution *g = r.c.Imodel->gop_solution;
  if (!g) return;
  const GopReoptCounters &k = *r.k;
  g->sim_iters = k.sim_iter;
  g->bar_iters = k.ipm_iter;
  g->nlp_iters = k.nlp_iter;
  g->mip_branches = k.mip_branch;
  g->mip_count = k.mip_count;
  g->nlp_count = k.nlp_count;
  g->lp_count = k.lp_count;
  g->refactor_ok = k.lu_ok;
  g->refactor_stb = k.lu_stb;
  g->refactor_total = k.lu_tot;
}

// The MIP time limit of a local integer solve.
double mip_time_limit(const Reopt &r) {
  // With 100 seconds left at entry, 30 used and a MIP limit of 50, the result is 50; kReoptBox
  // ignores the MIP limit and gets 70. A negative MIP limit counts as none.
  const double mip_limit = std::floor(r.c.Imodel->mip_params->mip_timlim);
  if (r.remaining < 0) return mip_limit;
  const double left = std::max(0.0, r.remaining - elapsed(r));
  if (r.mode == kReoptBox || mip_limit < 0) return left;
  return std::min(left, mip_limit);
}

// The integer route: *status the MIP status of Rmodel's answer (12 none or outside Omodel's
// columns, 11 numerical trouble, 0 a soft stop without an answer).
int mip_route(Reopt &r, double cutoff, int *status) {
  SolverModel *m = r.c.Rmodel;
  if (cutoff < kInf) ZK_CALL(model_set_double_param(m, ZK_DPARAM_MIP_CUTOFFOBJ, cutoff));
  ZK_CALL(progress_check(r));
  if (r.mode == kReoptNested) return nested_run(r, true, status);
  const double limit = mip_time_limit(r);
  ZK_CALL(model_set_double_param(m, ZK_DPARAM_MIP_TIMLIM, limit));
  r.k->mip_count += 1;
  if (r.c.debug)
    std::fprintf(r.c.debug, "%d call gopsub_zksolvemip, time = %d, time limit = %f\n", 3139,
                 static_cast<int>(elapsed(r)), limit);
  int mip_status = kSolStatusUnknown;
  const int rc = gopsub_zksolvemip(m, *r.c.edits, &mip_status, r.c.Imodel);
  ZK_CALL(progress_check(r));
  // Counted before the code is judged, so the work of a failed solve enters the totals too.
  add_mip_counts(r);
  publish_counts(r);
  const MipSolution *s = m->mip_solution;
  if (rc == kNumErrStatus || rc == ZKERR_INTERNAL_ERROR || rc == ZKERR_NUMERIC_INSTABILITY) {
    *status = kNumErrStatus;
    return 0;
  }
  if (rc == ZKERR_TIME_LIMIT && r.c.debug) {
    if (s)
      std::fprintf(r.c.debug, "MIP solver Rmodel reaches time limit %f MIPstatus=%d\n", limit,
                   s->status);
    else
      std::fprintf(r.c.debug, "MIP solver Rmodel reaches time limit %f\n", limit);
  }
  if (rc == ZKERR_BRANCH_LIMIT && r.c.debug)
    std::fprintf(r.c.debug, "MIP solver Rmodel reaches branch limit %d\n",
                 m->mip_params->mip_branch_limit);
  // Time and branch limits go on to the record's status, because such a stop may still hold a
  // point. Other soft stops give 0, and the remaining codes end the call.
  if (rc != 0 && rc != ZKERR_TIME_LIMIT && rc != ZKERR_BRANCH_LIMIT) {
    if (!linearz_is_soft_stop(rc)) return rc;
    *status = 0;
    return 0;
  }
  *status = s ? s->status : kSolStatusUnknown;
  // Rmodel's box can differ from Omodel's columns, so a point outside them is turned into no
  // answer.
  if (s && s->x && !gopbbman_point_in_column_bounds(r.c.Omodel, s->cols_held, s->x, nullptr))
    *status = kSolStatusUnknown;
  return 0;
}

int optimize(Reopt &r, int method) {
  return gopsub_zkoptimize(r.c.Rmodel, solve_request_of(r.c.Rmodel, method), nullptr, r.c.Imodel);
}

// One continuous or nonlinear solve of Rmodel; *rc its code.
int continuous_solve(Reopt &r, int *rc, int *status) {
  SolverModel *m = r.c.Rmodel;
  // A model without nonlinear terms goes to the LP solver even in the nested mode.
  if (!has_nonlinear_terms(m)) {
    if (r.remaining >= 0)
      ZK_CALL(model_set_double_param(m, ZK_DPARAM_SOLVER_TIMLMT, std::floor(r.remaining)));
    r.k->lp_count += 1;
    if (r.c.debug)
      std::fprintf(r.c.debug, "%d call gopsub_zkoptimize for LP, time = %d, time limit = %d \n",
                   3439, static_cast<int>(elapsed(r)), static_cast<int>(r.remaining));
    *rc = optimize(r, r.c.lp_method);
  } else if (r.mode == kReoptNested) {
    *rc = nested_run(r, false, status);
    return *rc;
  } else {
    if (r.remaining >= 0)
      ZK_CALL(model_set_double_param(m, ZK_DPARAM_SOLVER_TIMLMT,
                                     std::max(0.0, r.remaining - elapsed(r))));
    r.k->nlp_count += 1;
    if (r.c.debug)
      std::fprintf(r.c.debug, "%d call gopsub_zkoptimize for NLP, time = %d, time limit = %d \n",
                   3417, static_cast<int>(elapsed(r)), static_cast<int>(r.remaining));
    *rc = optimize(r, r.c.nlp_method);
  }
  LpSolution *s = m->lp_solution;
  // A model status that promises a point gives way when the primal status has none, which keeps
  // accept from reading a point that is not there.
  if (s && linearz_status_has_point(s->model_status) && !linearz_status_has_point(s->primal_status))
    s->model_status = s->primal_status;
  add_lp_counts(r);
  publish_counts(r);
  *status = s ? s->model_status : kSolStatusUnknown;
  return 0;
}

// The continuous route with its presolve retry and mode 1's poor-point retry.
int continuous_route(Reopt &r, double cutoff, int *status) {
  SolverModel *m = r.c.Rmodel;
  if (cutoff < kInf) ZK_CALL(model_set_double_param(m, ZK_DPARAM_SOLVER_CUTOFFVAL, cutoff));
  // Pass 0 is the plain solve and pass 1 the retry with presolve switched over; a failure in pass
  // 1 is handed back as it is.
  for (int pass = 0;; ++pass) {
    ZK_CALL(progress_check(r));
    int rc = 0;
    const int nested_rc = continuous_solve(r, &rc, status);
    if (r.mode == kReoptNested) {
      if (nested_rc != 0) return nested_rc;
      rc = 0;
    } else {
      // An internal error is not passed on; the status from the record decides.
      if (rc == ZKERR_INTERNAL_ERROR) rc = 0;
      if (rc == ZKERR_NUMERIC_INSTABILITY || rc == kNumErrStatus) {
        *status = kNumErrStatus;
      } else if (rc != 0) {
        if (!linearz_is_soft_stop(rc)) return rc;
        ZK_CALL(progress_check(r));
      }
    }
    if (r.c.debug) std::fprintf(r.c.debug, "line = %d, optstat = %d \n", 3493, *status);
    // A soft stop counts as a failure even with an accepted status. It earns the retry, but in
    // pass 1 the status goes back to the caller, so accept can still take the point.
    const bool failed = !accepted_status(*status) || rc != 0;
    if (failed) {
      if (r.mode == kReoptNested || pass > 0) return 0;
      const int pre = m->nlp_params->nlp_prelevel;
      // Switches presolve the other way: mode 1 begins with it off, so its first retry runs with
      // it on. The changed level stays in Rmodel for later rounds.
      ZK_CALL(model_set_int_param(m, ZK_IPARAM_NLP_PRELEVEL, pre != 0 ? 0 : kNoPresolveAlt));
      reset_statuses(m);
      continue;
    }
    const double pinf = m->lp_solution ? m->lp_solution->pinfeas : 0;
    // The limit is 0.005, or the NLP feasibility tolerance if that is larger: with 0.005, a point
    // with infeasibility 0.02 is solved again and one with 0.001 stays.
    const double limit = std::max(kPoorPointPfeas, r.c.Imodel->nlp_params->nlp_feastol);
    if (r.mode == kReoptAroundCandidate && pinf > limit && !r.poor_point_retry_done) {
      r.poor_point_retry_done = true;
      *status = kSolStatusUnknown;
      ZK_CALL(model_set_int_param(m, ZK_IPARAM_LP_PRELEVEL, r.saved_lp_prelevel != 0 ? 0 : 1));
      reset_statuses(m);
      // The loop's increment makes this 0, which gives the poor-point retry a presolve retry of
      // its own.
      pass = -1;
      continue;
    }
    return 0;
  }
}

// An accepted status: *found and the rigorous objective of the point.
int accept(Reopt &r, bool mip_route, int status, int *found, double *objval) {
  *found = 0;
  if (!accepted_status(status)) return 0;
  SolverModel *m = r.c.Rmodel;
  double hi = 0, lo = 0;
  // A point whose objective cannot be evaluated counts as not found and raises no error.
  if (gopbbman_objective_range(m, &hi, &lo, mip_route ? kFromMip : kFromLp, 1) != 0) return 0;
  *found = 1;
  // The unfavourable end of the range is reported in the minimization sense: [9.9, 10.1] gives
  // 10.1 for a minimization and -9.9 for a maximization.
  if (objval) *objval = r.c.objsense * (r.c.objsense > 0 ? hi : lo);
  // On the continuous route of an integer model the point is also copied to the MIP record, where
  // model_point looks first.
  if (mip_route || !r.c.is_mip || !m->lp_solution) return 0;
  if (!m->mip_solution) ZK_CALL(model_alloc_mipsolution(m));
  return gopbbman_mipsol_from_lp(m->lp_solution, m->mip_solution, m->num_cols, m->num_cols);
}

// Mode -2: the objective variable's bound that keeps the search away from the point it has.
int tighten_objective_variable(const Reopt &r) {
  SolverModel *m = r.c.Rmodel;
  const int j = r.c.obj_var;
  if (j < 0 || !m->nlp_code || j >= m->nlp_code->vars.count || j >= m->num_cols) return 0;
  NlpVarTable &v = m->nlp_code->vars;
  const double w = r.c.Imodel->nlp_params->gop_widtol;
  // For a minimization the upper bound drops by the width tolerance: 100 with 1e-4 becomes 99.99.
  // A maximization raises the lower bound in the same way. Table and column are changed together
  // so they agree, and since this mode loads no box the new bound stays in force.
  if (r.c.objsense > 0) {
    const double u = v.upper[j] - std::max(w, w * std::fabs(v.upper[j]));
    if (u < v.lower[j]) return 0;
    v.upper[j] = u;
    return modify_upper_bounds(m, 1, &j, &u);
  }
  const double l = v.lower[j] + std::max(w, w * std::fabs(v.lower[j]));
  if (l > v.upper[j]) return 0;
  v.lower[j] = l;
  return modify_lower_bounds(m, 1, &j, &l);
}

// Steps 1 to 4: the mode's form, the branch limit and the saved settings.
int begin_call(Reopt &r) {
  const GopReoptCall &c = r.c;
  SolverModel *m = c.Rmodel;
  r.mode = c.mode;
  if (c.debug) {
    std::fprintf(c.debug, "%d In reopt_local_sol, ", 2809);
    if (r.remaining > -1) std::fprintf(c.debug, "total time remain: %f", r.remaining);
    std::fputc('\n', c.debug);
  }
  // The nested variants are folded into one mode, and marker or reduced remembers which settings
  // nested_settings must add.
  if (r.mode == kReoptNestedOpt || r.mode == kReoptNestedOptSubout) {
    r.marker = r.mode == kReoptNestedOpt ? 1 : -1;
    r.mode = kReoptNested;
  } else if (r.mode == kReoptNestedReduced) {
    r.reduced = true;
    r.mode = kReoptNested;
  }
  // Begins at attempt 3, past the narrow boxes around the start point.
  if (r.mode == kReoptAroundOwnWide) r.attempt = 3;
  if (r.mode == kReoptNested) {
    const double iters = c.Imodel->num_nlp_vars;
    r.brnlim = gopbandb_nested_branch_limit(static_cast<int>(iters), r.k->nlp_iter, r.k->nlp_count);
    if (c.debug) {
      std::fprintf(c.debug,
                   "GOP run branch limit: brnlim=%f nlp_vars=%d *nlp_iter=%f *NLP_count=%f "
                   "mult=%f div=%f\n",
                   r.brnlim, c.Imodel->num_nlp_vars, r.k->nlp_iter, r.k->nlp_count,
                   r.k->nlp_iter / std::max(1.0, r.k->nlp_count), kBranchDivisor);
      std::fprintf(c.debug, "GOP run time limit: gop_timlim_nlp=%d\n", kNestedNlpSeconds);
    }
  }
  if (r.mode == kReoptAroundCandidate) {
    r.saved_lp_prelevel = m->lp_params->lp_prelevel;
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_NLP_PRELEVEL, 0));
  }
  if (r.mode == kReoptTightObjective) ZK_CALL(tighten_objective_variable(r));
  // Taken before build_and_load_box runs, because attempt_feastol can change the NLP tolerance
  // there.
  r.saved_nlp_feastol = m->nlp_params->nlp_feastol;
  r.saved_solver_feastol = m->lp_params->solver_feastol;
  r.saved_solver_opttol = m->lp_params->solver_opttol;
  return 0;
}

// Step 10: whether another round follows, and the settings for it.
int next_round(Reopt &r, int found, bool *again) {
  const GopReoptCall &c = r.c;
  SolverModel *m = c.Rmodel;
  *again = false;
  const bool around = r.mode == kReoptAroundCandidate || r.mode == kReoptStartBounds;
  const double tol_f = c.Imodel->nlp_params->gop_flttol;
  // One extra round with automatic derivatives, at the same attempt and with the entry tolerances.
  // It runs whether or not a point was found, and accept clears found at its start, so found then
  // describes the later round.
  if (around && c.allow_autodev && !r.autodev_done && tol_f <= r.saved_nlp_feastol) {
    r.autodev_done = true;
    reset_statuses(m);
    ZK_CALL(restore_tolerances(r));
    ZK_CALL(model_set_int_param(m, ZK_IPARAM_NLP_AUTODERIV, 1));
    debug(r, " Inside Reopt, reopt with autodev \n");
    *again = true;
    return 0;
  }
  bool next = false;
  if (r.mode == kReoptAroundCandidate) next = !found && r.attempt < 4;
  // An integer model goes through its attempts up to 4 even after a find; a continuous one stops
  // at a find or at 3, so the wide mode gives it a single attempt.
  if (r.mode == kReoptAroundOwn || r.mode == kReoptAroundOwnWide)
    next = c.is_mip ? r.attempt < 4 : !found && r.attempt < 3;
  if (!next) return 0;
  reset_statuses(m);
  r.attempt += 1;
  if (c.debug)
    std::fprintf(c.debug,
                 " Inside Reopt, reopt with diff width: flg_load_sol=%d flg_soln_rsolv=%d "
                 "flg_thin_sol=%d\n",
                 c.mode, r.attempt, r.mode == kReoptStartBounds ? 1 : 0);
  *again = true;
  return 0;
}

}  // namespace

// 1000 variables with 5000 iterations in 10 solves give 500 per solve and a limit of 1000 x 500 /
// 250000 = 2. The result stays between 1 and 100, and a count of 0 divides by 1.
double gopbandb_nested_branch_limit(int nlp_vars, double nlp_iter, double nlp_count) {
  const double per_solve = nlp_iter / std::max(1.0, nlp_count);
  return std::min(kBranchLimit, std::max(1.0, nlp_vars * per_solve / kBranchDivisor));
}

// Compares exactly, without a tolerance, over the columns both sides have. index gets the first
// offending column, or -1 when there is none, and may be null.
int gopbbman_point_in_column_bounds(const SolverModel *model, int n, const double *x, int *index) {
  if (index) *index = -1;
  const int count = std::min(n, model->num_cols);
  for (int j = 0; j < count; ++j) {
    if (x[j] < model->lower[j] || x[j] > model->upper[j]) {
      if (index) *index = j;
      return 0;
    }
  }
  return 1;
}

// A model without nonlinear code leaves the box untouched and still returns 0. With code but no
// start values the box keeps its old point, though its kind is reset to none.
int gopbbman_box_from_vartable(const SolverModel *model, GopBoxList *holder) {
  if (!model->nlp_code) return 0;
  const NlpVarTable &v = model->nlp_code->vars;
  const int n = std::min(v.count, holder->nvars);
  std::copy(v.lower, v.lower + n, holder->lb);
  std::copy(v.upper, v.upper + n, holder->ub);
  if (v.start) std::copy(v.start, v.start + n, holder->pt);
  holder->mptype[0] = kPointNone;
  return 0;
}

// Rewrites the box in place as far as the model, the box and the model giving the bounds reach;
// later entries keep their values.
int gopbbman_box_around_point(SolverModel *model, GopBoxList *holder, int is_mip, double width,
                              int kind) {
  const SolverModel *bounds_of =
      kind == kAroundParentFixed && model->parent_model ? model->parent_model : model;
  const int n = std::min({model->num_cols, holder->nvars, bounds_of->num_cols});
  const double *x = model_point(bounds_of, is_mip);
  const NlpVarTable *vars = model->nlp_code ? &model->nlp_code->vars : nullptr;
  for (int j = 0; j < n; ++j) {
    const double l = bounds_of->lower[j], u = bounds_of->upper[j];
    double p = around_point(bounds_of, x, kind, j, l, u);
    double lo = holder->lb[j], hi = holder->ub[j];
    const bool table_continuous = !vars || j >= vars->count || is_continuous(*vars, j);
    const bool int_column = is_mip && model->var_types && model->var_types[j] != 'C';
    // Shrinking is the one kind that leaves an integer column a range; the others pin it to the
    // rounded point.
    if (int_column && kind == kAroundShrink) {
      if (!table_continuous) p = std::round(p);
      continuous_bounds(kind, p, width, l, u, &lo, &hi, table_continuous);
    } else if (int_column) {
      lo = hi = std::round(p);
    } else {
      continuous_bounds(kind, p, width, l, u, &lo, &hi, table_continuous);
    }
    if (intersects_columns(kind) || int_column) {
      lo = std::max(lo, l);
      hi = std::min(hi, u);
    }
    holder->lb[j] = lo;
    holder->ub[j] = hi;
    // The unrounded p can miss a pinned box: 2.9999 with bounds [3, 3] takes the middle, which is
    // 3.
    holder->pt[j] = p >= lo && p <= hi ? p : 0.5 * (lo + hi);
  }
  holder->mptype[0] = kPointNone;
  return 0;
}

namespace {

// The box's bounds of an integer variable rounded inward (kept when the rounded ones cross), and
// its point moved onto them.
void round_integer_coordinate(GopBoxList *holder, int j, int int_mode) {
  double &lo = holder->lb[j], &hi = holder->ub[j], &p = holder->pt[j];
  if (int_mode != 0) {
    double rlo = 0, rhi = 0;
    // Bounds 1.2 and 3.8 become 2 and 3; 2.2 and 2.8 enclose no integer and stay.
    if (gopbbman_round_int_bounds(lo, hi, &rlo, &rhi, 'I') == 0) lo = rlo, hi = rhi;
  }
  if (p >= lo - kSnapTol && p <= lo) {
    p = lo;
  } else if (p <= hi + kSnapTol && p >= hi) {
    p = hi;
  } else if (p < lo || p > hi) {
    const double mid = 0.5 * (lo + hi);
    // A point farther out goes to the middle, cut to a whole number when the box is wider than 1:
    // [2, 5] gives 3, while [2, 3] gives 2.5.
    p = hi - lo > 1 ? std::trunc(mid) : mid;
    int32_t &kind = holder->mptype[0];
    // The kind records that the point is no longer the best or local one it was taken from.
    if (kind == kPointBest) kind = kPointMovedBest;
    if (kind == kPointLocal) kind = kPointMovedLocal;
  }
}

int set_column_bounds(SolverModel *model, int j, double lo, double hi) {
  if (model->lower[j] != lo) ZK_CALL(modify_lower_bounds(model, 1, &j, &lo));
  if (model->upper[j] != hi) ZK_CALL(modify_upper_bounds(model, 1, &j, &hi));
  return 0;
}

int set_column_type(SolverModel *model, int j, char type) {
  if (model->var_types && model->var_types[j] == type) return 0;
  if (!model->var_types && type == 'C') return 0;
  return modify_variable_types(model, 1, &j, &type);
}

// Step 3 of a box load: the type of an integer variable after its bounds are set.
int load_integer_type(SolverModel *model, NlpVarTable *v, int j, char type, int int_mode) {
  const double lo = v->lower[j], hi = v->upper[j];
  if (lo != hi) {
    v->types[j] = type;
    char column = type;
    // The table keeps B while the column becomes continuous unless the bounds are exactly 0 and 1.
    if (type == 'B' && !(lo == 0 && hi == 1)) column = 'C';
    return set_column_type(model, j, column);
  }
  // The variable is fixed here: in mode 2 a general integer keeps its type and the integer count
  // is left alone; otherwise it becomes continuous and the count drops by one.
  if (int_mode == 2) {
    if (v->types[j] != 'B') return 0;
    v->types[j] = 'C';
    return set_column_type(model, j, 'C');
  }
  v->types[j] = 'C';
  v->n_intvar = std::max(0, v->n_intvar - 1);
  return set_column_type(model, j, 'C');
}

}  // namespace

int gopbbman_load_box(SolverModel *model, GopBoxList *holder, const char *types, int nint,
                      int int_mode) {
  if (!model->nlp_code) return ZKERR_INSTRUCT_NOT_LOADED;
  NlpVarTable &v = model->nlp_code->vars;
  // Resets the count that load_integer_type lowers for fixed variables; a negative nint keeps the
  // present one.
  if (nint >= 0) v.n_intvar = nint;
  const int n = std::min({v.count, holder->nvars, model->num_cols});
  for (int j = 0; j < n; ++j) {
    const char type = types ? types[j] : (v.types ? v.types[j] : 'C');
    const bool integer = v.n_intvar > 0 && type != 'C';
    // Must come first, because the table, columns and start points below copy the rounded values.
    if (integer) round_integer_coordinate(holder, j, int_mode);
    v.lower[j] = holder->lb[j];
    v.upper[j] = holder->ub[j];
    if (v.start) v.start[j] = holder->pt[j];
    ZK_CALL(set_column_bounds(model, j, holder->lb[j], holder->ub[j]));
    if (model->start_point) model->start_point[j] = holder->pt[j];
    if (integer && v.types) ZK_CALL(load_integer_type(model, &v, j, type, int_mode));
  }
  return 0;
}

int gopbbman_objective_range(SolverModel *model, double *hi, double *lo, int source,
                             int check_rows) {
  const double *x = source == kFromMip   ? (model->mip_solution ? model->mip_solution->x : nullptr)
                    : source == kFromGop ? (model->gop_solution ? model->gop_solution->x : nullptr)
                                         : (model->lp_solution ? model->lp_solution->x : nullptr);
  if (!x || !model->nlp_code) return ZKERR_INTERNAL_ERROR;
  const int n = model->nlp_code->vars.count;
  // The box starts as the point itself and needs x to have a value for each table variable.
  std::vector<double> blo(x, x + n), bhi(x, x + n);
  double f = 0, flo = 0, fhi = 0;
  ZK_CALL(executenlp_run(model, kValueMode, kObjectiveProgram, 0, 0, 0, 0, x, nullptr, nullptr, &f,
                         nullptr, nullptr, nullptr));
  auto enclose = [&]() {
    double v = 0;
    return executenlp_run(model, kValueMode, kObjectiveProgram, 0, 0, 0, 0, x, blo.data(),
                          bhi.data(), &v, nullptr, &flo, &fhi);
  };
  if (!check_rows) {
    ZK_CALL(enclose());
    *lo = flo, *hi = fhi;
    return 0;
  }
  const double flttol = model->nlp_params->gop_flttol;
  const double opttol = model->gop_params->gop_opttol;
  const int mode = model->gop_params->gop_optchkmd;
  const InstructionList *rows = model->nlp_code->lists[kConstraintProgram];
  double h = 0.1 * flttol;
  for (int widening = 0;; ++widening) {
    ZK_CALL(enclose());
    // Once the objective's range is wider than a tenth of OPTTOL it says too little, and both ends
    // become the plain value f.
    if (std::fabs(gopbbman_reldiff(mode, fhi, flo, flttol)) > 0.1 * opttol) {
      *lo = *hi = f;
      return 0;
    }
    bool admits = true;
    for (int i = 0; rows && admits && i < rows->num_rows; ++i) {
      double v = 0, rlo = 0, rhi = 0;
      ZK_CALL(executenlp_run(model, kValueMode, kConstraintProgram, i, 0, 0, 0, x, blo.data(),
                             bhi.data(), &v, nullptr, &rlo, &rhi));
      const char t = rows->row_type[i];
      // Row values are compared with 0: an E row with [-1e-9, 2e-9] passes, an L row with [3e-7,
      // 4e-7] does not and asks for a wider box. Other row types pass.
      admits = t == 'E' ? (rlo <= 0 && rhi >= 0) : t == 'L' ? rlo <= 0 : t == 'G' ? rhi >= 0 : true;
    }
    if (admits || widening == kWidenings) {
      *lo = flo, *hi = fhi;
      return 0;
    }
    h *= 10;
    for (int j = 0; j < n; ++j) {
      // With FLTTOL 1e-6 the first step moves a bound of 50 by 5e-5 and one of 0.2 by 1e-6. Steps
      // add up, since the bounds are changed in place.
      auto step = [&](double b) {
        return std::fabs(b) > 1 ? h * std::fabs(b) : std::max(h * std::fabs(b), flttol);
      };
      blo[j] -= step(blo[j]);
      bhi[j] += step(bhi[j]);
    }
  }
}

int reopt_local_sol(const GopReoptCall &call, GopReoptCounters *counters, int *found,
                    double *objval) {
  *found = 0;
  Reopt r{call, counters};
  r.began = tstamp_now();
  if (call.time_limit >= 0) {
    r.remaining = std::max(0.0, call.time_limit - whole_seconds_since(call.start));
  } else {
    // Without a limit in the call the input model's own one applies, if it has one; -1 means
    // unlimited.
    r.remaining = call.Imodel->time_limit ? *call.Imodel->time_limit : -1;
  }
  // Kept from entry because accept overwrites objval; the cutoff of later rounds still refers to
  // the value the caller passed.
  const double objval_in = objval ? *objval : 0;
  if (call.is_mip && !call.edits) return ZKERR_INTERNAL_ERROR;
  ZK_CALL(begin_call(r));
  for (;;) {
    int kind = -1;
    ZK_CALL(build_and_load_box(r, &kind));
    const bool mip = takes_mip_route(r, kind);
    const double cutoff = mode1_cutoff(r, objval_in);
    int status = kSolStatusUnknown;
    ZK_CALL(mip ? mip_route(r, cutoff, &status) : continuous_route(r, cutoff, &status));
    ZK_CALL(accept(r, mip, status, found, objval));
    bool again = false;
    ZK_CALL(next_round(r, *found, &again));
    if (!again) return 0;
  }
}
