#include "global/gop_box_lower_bound.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/optimize_routes.h"
#include "dispatch/solve_request.h"
#include "global/gop_bound_services.h"
#include "global/gop_box.h"
#include "global/gop_boxlist.h"
#include "global/gop_convex_repair.h"
#include "global/gop_equations.h"
#include "global/gop_local_reopt.h"
#include "global/gop_measures.h"
#include "global/gop_model_bounds.h"
#include "global/gop_relax_copy.h"
#include "global/gop_search_state.h"
#include "global/gop_subsolve.h"
#include "mip/context/sets_rewrite.h"
#include "mipdata/bbipdata.h"
#include "model/load_linear.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/convexc_cuts.h"
#include "nlp/interval_kernels.h"
#include "nlp/linearz_bound_rows.h"
#include "nlp/linearz_predicates.h"
#include "zunka.h"

namespace {

constexpr int kCoreRelaxBit = 2;
constexpr int kLbnBit = 16;
constexpr int kIntegralityCheckBit = 4;  // ZK_IPARAM_GOP_RELBRNDMD
constexpr int kHeuModeMip = 4;
constexpr int kUnboundednessMode = 2;
constexpr int kRelaxLevelTwo = 2;
constexpr int kSourceLp = 0;
constexpr int kSourceMip = 1;
constexpr int kFirstCutRounds = 10;
constexpr int kMostCutRounds = 100;

enum Outcome { kNothing = 0, kBound = 1, kInfeasible = 2 };

// Where a pass of the relaxation starts: at the build of Cmodel, at the per-attempt reset (the
// improved-bound re-solve), or just after the cut round recorded its floor.
enum class Entry { kBuild, kReset, kAfterCutRecord };

struct Tolerances {
  double opttol, opttol10, opttol1000, flttol, widtol;
  int optchkmd, corelevel;
};

Tolerances tolerances_of(const GopSearchState &s) {
  const GopSnapshot &snap = s.setup.snapshot;
  Tolerances t{};
  t.opttol = snap.gop.gop_opttol;
  t.opttol10 = std::min(10 * t.opttol, 0.999);
  t.opttol1000 = std::min(1000 * t.opttol, 0.999);
  t.flttol = snap.flttol;
  t.widtol = snap.widtol;
  t.optchkmd = snap.gop.gop_optchkmd;
  t.corelevel = snap.gop.gop_corelevel;
  return t;
}

// The per-attempt state of one relaxation solve.
struct Attempt {
  int first = 1;
  int previous = 0;
  int resolves = 0;
  int retry_mark = 0;
};

struct Pass {
  GopSearchState *s;
  GopBoxRelax &r;
  Tolerances t;
  double sense;
  Attempt a;
  GopBoxVerdict verdict = GopBoxVerdict::kOpen;
};

double &floor_of(GopSearchState *s) {
  return s->curr_box->floorval[0];
}

double reldiff(const Pass &p, double a, double b) {
  return gopbbman_reldiff(p.t.optchkmd, a, b, p.t.flttol);
}

bool is_linear(const SolverModel *m) {
  return m->nlp_nz == 0 && m->nlp_obj_nz == 0;
}

// Cmodel's LP data made from its instruction lists. The relaxation, the integer chords of the
// cut rounds and the row additions write rows and auxiliary variables to the lists, which the
// solvers do not read: before every solve the copy is loaded again from its lists, so that each
// variable has a column and each row an LP row. Cmodel may be another model afterwards.
int lp_data_of_lists(GopSearchState *s) {
  return convexr_load_lp_data_from_lists(&s->Cmodel);
}

int signed_opt_mode(const GopSearchState &s) {
  int mode = 0;
  model_get_int_param(s.Imodel, ZK_IPARAM_GOP_OPT_MODE, &mode);
  return mode;
}

void debug(const GopSearchState &s, const char *text, int line) {
  if (s.debug) std::fprintf(s.debug, text, line);
}

// The objective variable's box bound follows the floor.
void floor_to_obj_var(Pass &p) {
  const int v = p.s->obj_var;
  if (v < 0) return;
  if (p.sense > 0)
    p.s->curr_box->lb[v] = floor_of(p.s);
  else
    p.s->curr_box->ub[v] = -floor_of(p.s);
}

// Seconds left of the run's time limit (a negative limit: none, *left stays large).
int time_left(Pass &p, double *left) {
  *left = 1e30;
  const double limit = p.s->setup.derived.time_limit;
  if (limit < 0) return 0;
  const PackedTimeStamp now = tstamp_now();
  *left = limit - tstamp_seconds(tstamp_diff(&now, &p.s->setup.start));
  if (*left >= 0) return 0;
  p.s->time_expired = 1;
  return ZKERR_TIME_LIMIT;
}

int solve_seconds(Pass &p, int *seconds) {
  double left = 0;
  ZK_CALL(time_left(p, &left));
  const double cap = p.s->reopt.subsolve_time_cap;
  *seconds = static_cast<int>(std::min(left, cap));
  return 0;
}

// Step A: Cmodel of the box from Amodel (or Omodel after a rebuild). *closed when the build met
// numerical instability.
int build_cmodel(Pass &p, bool *closed) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  *closed = false;
  ZK_CALL(model_delete(&s->Cmodel));
  double deltatol = 0;
  if (r.epsx != 0) {
    ZK_CALL(model_get_double_param(s->Amodel, ZK_DPARAM_GOP_DELTATOL, &deltatol));
    ZK_CALL(model_set_double_param(s->Amodel, ZK_DPARAM_GOP_DELTATOL, r.epsx));
  }
  const bool skip_subout = s->flg_entry_model && !r.speedy && (!s->om_feas || r.narrow_repeat);
  int am_subout = 0, om_subout = 0;
  ZK_CALL(model_get_int_param(s->Amodel, ZK_IPARAM_GOP_SUBOUT_MODE, &am_subout));
  ZK_CALL(model_get_int_param(s->Omodel, ZK_IPARAM_GOP_SUBOUT_MODE, &om_subout));
  if (skip_subout) {
    debug(*s, "Line %d: Skip Sub Out due to no sol yet or repeat box.\n", __LINE__);
    ZK_CALL(model_set_int_param(s->Amodel, ZK_IPARAM_GOP_SUBOUT_MODE, 0));
  }
  if (skip_subout || r.from_omodel)
    ZK_CALL(model_set_int_param(s->Omodel, ZK_IPARAM_GOP_SUBOUT_MODE, 0));
  SolverModel *source = r.from_omodel ? s->Omodel : s->Amodel;
  const int built = convexr_build_relax_model(&s->Cmodel, source, kRelaxLevelTwo);
  ZK_CALL(model_set_int_param(s->Amodel, ZK_IPARAM_GOP_SUBOUT_MODE, am_subout));
  ZK_CALL(model_set_int_param(s->Omodel, ZK_IPARAM_GOP_SUBOUT_MODE, om_subout));
  if (r.epsx != 0) ZK_CALL(model_set_double_param(s->Amodel, ZK_DPARAM_GOP_DELTATOL, deltatol));
  if (built == ZKERR_NUMERIC_INSTABILITY) {
    debug(*s, "Line %d: 888-25 Discard current box due to numerical error in relaxing model\n",
          __LINE__);
    *closed = true;
    return 0;
  }
  ZK_CALL(built);
  ZK_CALL(lp_data_of_lists(s));
  if (skip_subout) ZK_CALL(model_set_double_param(s->Cmodel, ZK_DPARAM_SOLVER_FEASTOL, p.t.widtol));
  double left = 0;
  ZK_CALL(time_left(p, &left));
  // The relaxation is linear when no nonlinear entry is left in its LP data.
  s->clinearity *= is_linear(s->Cmodel) ? 1 : 0;
  if (s->clinearity == 0) return ZKERR_GOP_FUNC_NOT_SUPPORTED;
  if (s->opt_model_mode != 0 && !r.from_omodel)
    ZK_CALL(gopbbman_add_cutoff_rows(s->Cmodel, *s->edits, p.sense, s->glob_ceilval,
                                     s->glob_floorval, s->obj_var));
  ZK_CALL(model_delete(&s->Rmodel));
  r.lbn_flag = 1;
  return 0;
}

bool all_linearizable(const SolverModel *m) {
  if (m->num_relaxed_ops <= 0 || !m->relaxed_ops) return false;
  for (int i = 0; i < m->num_relaxed_ops; ++i)
    if (!linearz_is_linearizable_op(m->relaxed_ops[i])) return false;
  return true;
}

// Step B: the kind of solve.
void choose_solve(Pass &p) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  r.flg_logfnc = all_linearizable(s->Cmodel) ? 1 : 0;
  if (s->setup.snapshot.gop.gop_heu_mode == kHeuModeMip) r.cm_mip = 1;
  const bool am_linear = is_linear(s->Amodel);
  if (r.cm_mip == 0 && s->opt_model_mode > 0 && bbipdata_count_integers(s->Cmodel) > 0 &&
      (r.pure_lp_int || r.flg_logfnc || am_linear || (s->linearizable_ops && s->om_feas))) {
    r.cm_mip = 1;
    if (!r.flg_logfnc && !am_linear && s->linearizable_ops) r.cm_mip = 0;
  }
  if (s->opt_model_mode == kUnboundednessMode) {
    r.cm_mip = 0;
    r.speedy = 0;
  } else {
    r.speedy = r.cm_mip == 1 && s->box_list && s->box_list->box_ndx == -1 && r.flg_logfnc;
  }
}

// Raises the model's tolerance `id` to `to` when it is tighter; *from gets the value it had and
// *raised tells whether it changed.
int raise_tolerance(SolverModel *m, int id, double to, double *from, bool *raised) {
  ZK_CALL(model_get_double_param(m, id, from));
  *raised = to > *from;
  return *raised ? model_set_double_param(m, id, to) : 0;
}

// Step C.1: in a box whose nonlinear variables are all narrower (relatively) than the width
// threshold the functions hardly vary, and Omodel's nonlinear solves of the box need no tighter
// feasibility than the width tolerance. The relaxation keeps its own: its LP solved at the width
// tolerance, hundreds of times the box's widths, handed back points outside the box whose
// objective lay above the box's minimum (maximizing x^2 - 2x, the box x in [2.999999428, 3] got
// the floor -2.9999966 over its minimum -3 in the search's sense), and a floor above the minimum
// loses the box's best points.
int narrow_box_switch(Pass &p) {
  GopSearchState *s = p.s;
  const GopBoxList *b = s->curr_box;
  const std::vector<int> &nonlinear = s->loop.branch_flags;
  if (static_cast<int>(nonlinear.size()) < b->nvars) return 0;
  double maxwidth = -1e30;
  int dir = -1;
  gopbbman_box_widest_var_rel(b, nonlinear.data(), &maxwidth, &dir);
  if (s->debug) std::fprintf(s->debug, "curr box NL maxwidth=%20.18f dir=%d\n", maxwidth, dir);
  if (s->width_tol < maxwidth) return 0;
  const double w = p.t.widtol;
  double from = 0;
  bool raised = false;
  ZK_CALL(raise_tolerance(s->Omodel, ZK_DPARAM_NLP_FEASTOL, w, &from, &raised));
  if (raised && s->debug)
    std::fprintf(s->debug, "rel maxwidth lt %e, switch nlp pfeas from %e to %e\n", s->width_tol,
                 from, w);
  return 0;
}

// Step C.2: a linear Amodel leaves the relaxation and Omodel linear programs, solved at the width
// tolerance.
int linear_atomic_switch(Pass &p) {
  GopSearchState *s = p.s;
  if (!is_linear(s->Amodel)) return 0;
  const int nlinearity = 1;  // Amodel's linearity as the texts report it
  const double w = p.t.widtol;
  double from = 0;
  bool raised = false;
  ZK_CALL(raise_tolerance(s->Cmodel, ZK_DPARAM_SOLVER_FEASTOL, w, &from, &raised));
  if (raised && s->debug)
    std::fprintf(s->debug, "\n Am linear: nlinearity=%d, switch Cm lp pfeas from %e to %e\n",
                 nlinearity, from, w);
  ZK_CALL(raise_tolerance(s->Omodel, ZK_DPARAM_SOLVER_FEASTOL, w, &from, &raised));
  if (raised && s->debug)
    std::fprintf(s->debug, "Am linear: nlinearity=%d, switch Om lp pfeas from %e to %e\n",
                 nlinearity, from, w);
  return 0;
}

// Step C.3, and the LP presolve of a relaxation whose feasibility tolerance is looser than the
// working models' own, which Amodel keeps (no box loosens it; Omodel's is loosened by the switches
// above, and a Cmodel rebuilt from Omodel inherits that). The presolve reduces with the
// relaxation's tolerance: at WIDTOL it drops one of two equations whose sides differ by less and
// fixes a column at a value its bounds miss by as much, so the reduced LP is no longer a
// relaxation of the box and the point it gives back may lie above the relaxation's minimum (a box
// of x^y 1e-6 wide got a floor 1.3e-6 above its minimum). Without the presolve the loose
// tolerance only widens the relaxation, which keeps its bound.
int presolve_switch(Pass &p) {
  GopSearchState *s = p.s;
  double own = 0, used = 0;
  ZK_CALL(model_get_double_param(s->Amodel, ZK_DPARAM_SOLVER_FEASTOL, &own));
  ZK_CALL(model_get_double_param(s->Cmodel, ZK_DPARAM_SOLVER_FEASTOL, &used));
  const bool no_sol_yet = s->flg_entry_model && !s->om_feas && p.r.cm_mip == 0 && !p.r.speedy;
  if (no_sol_yet) debug(*s, "Skip LP Presolve due to no solution yet.\n%.0d", 0);
  if (no_sol_yet || used > own) ZK_CALL(model_set_int_param(s->Cmodel, ZK_IPARAM_LP_PRELEVEL, 0));
  return 0;
}

int add_cut_rows(GopSearchState *s, double *trial, const double *previous, int first_round) {
  const NlpRowEdits edits{s->edits->add_rows};
  const int rc = convexc_cut_rows(edits, s->Cmodel, s->Amodel, trial, previous, first_round);
  // A relaxation without rows to cut is no failure: nothing is added.
  return rc == ZKERR_INSTRUCT_NOT_LOADED ? 0 : rc;
}

// Step D.1-D.2: the start point of the cuts and the first cut rows.
int first_cuts(Pass &p) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  const int n = s->Imodel->num_cols;
  if (s->om_feas && !r.bestin && static_cast<int>(s->ptx.size()) >= n) {
    const GopBoxList *b = s->curr_box;
    for (int j = 0; j < n; ++j) {
      const double x = s->ptx[j];
      r.tgc_pt[j] = x >= b->lb[j] && x <= b->ub[j] ? x : 0.5 * (b->lb[j] + b->ub[j]);
    }
    ZK_CALL(gopbbman_eval_aux_values(s->Amodel, 0, r.tgc_pt.data()));
  }
  if (r.from_omodel) return 0;
  return add_cut_rows(s, r.tgc_pt.data(), r.cut_pt.data(), 0);
}

// Step D.3: the per-attempt reset.
void reset_attempt(Pass &p) {
  p.r.cut_round_floor = floor_of(p.s);
  p.r.lp_method = p.s->setup.snapshot.gop.gop_lpsopt;
  p.r.flg_conv_sol = 0;
  p.r.mip_resolve_ok = 1;
  p.r.box_reduce_ok = 1;
  p.a = Attempt{};
}

void add_counts(GopSearchState *s, const SolverModel *cm) {
  if (cm->lp_solution) gop_search_add_solve_counts(s, *cm->lp_solution);
}

// Step F.1: the interval of Cmodel's objective over its bounds raises the floor.
void interval_floor(Pass &p) {
  double lo = -1e30, hi = 1e30;
  const int irc = gopbbman_objective_interval(p.s->Cmodel, &lo, &hi);
  if (irc != 0) return;
  double &f = floor_of(p.s);
  const double bound = p.s->Cmodel->obj_sense == -1 ? -hi : lo;
  if (bound <= f) return;
  f = bound;
  floor_to_obj_var(p);
}

int solve_continuous(Pass &p, int *rc, int *status) {
  GopSearchState *s = p.s;
  SolverModel *cm = s->Cmodel;
  int seconds = 0;
  ZK_CALL(solve_seconds(p, &seconds));
  ZK_CALL(model_set_int_param(cm, ZK_IPARAM_SOLVER_TIMLMT, seconds));
  ZK_CALL(lp_data_of_lists(s));
  cm = s->Cmodel;
  int method = kMethodNonlinear;
  if (is_linear(cm)) {
    method = p.r.lp_method;
    s->reopt.counters.lp_count += 1;
  } else {
    s->reopt.counters.nlp_count += 1;
  }
  *rc = gopsub_zkoptimize(cm, solve_request_of(cm, method), status, s->Imodel);
  ZK_CALL(gopbbman_callback_check(s->Imodel, s->setup.start, s->setup.derived.time_limit));
  add_counts(s, cm);
  return 0;
}

// Step G: the LP or NLP outcome, with the re-solves by the other method.
int classify_continuous(Pass &p, int rc, int status, Outcome *out, bool *again) {
  GopSearchState *s = p.s;
  SolverModel *cm = s->Cmodel;
  Attempt &a = p.a;
  *again = false;
  int optstat = status;
  const bool was_infeasible =
      (!a.first && a.previous == kSolStatusInfeasible) || a.previous == kSolStatusCutoff;
  if (rc == ZKERR_ITERATION_LIMIT || rc == ZKERR_NUMERIC_INSTABILITY ||
      (rc == 0 && status == kSolStatusNumericalError)) {
    optstat = was_infeasible ? kSolStatusInfeasible : kSolStatusNumericalError;
  } else if (rc != 0) {
    if (!linearz_is_soft_stop(rc)) return rc;
    optstat = kSolStatusUnknown;
  } else if ((status == 1 || status == 2 || status == kSolStatusLocalOptimum) && is_linear(cm) &&
             signed_opt_mode(*s) != kUnboundednessMode) {
    const LpSolution *lp = cm->lp_solution;
    const double pin = lp ? lp->pinfeas : 0, din = lp ? lp->dinfeas : 0;
    if (pin > 100 || din > 100) {
      if (!a.first && pin > 100 && was_infeasible)
        optstat = kSolStatusInfeasible;
      else if (pin > 9e9 || din > 9e9 || !a.first)
        optstat = kSolStatusInfeasibleOrUnbounded;
      else
        optstat = kSolStatusNumericalError;
    }
  }
  if (optstat == kSolStatusUnknown && rc == 0) optstat = kSolStatusInfeasibleOrUnbounded;
  if (optstat == kSolStatusInfeasibleOrUnbounded && a.retry_mark) optstat = kSolStatusUnbounded;
  if (signed_opt_mode(*s) == -kUnboundednessMode &&
      (optstat == kSolStatusUnknown || optstat == kSolStatusInfeasibleOrUnbounded || a.retry_mark))
    optstat = kSolStatusDataChanged;
  p.r.optstat = optstat;
  *out = kNothing;
  const bool unb_mode = s->opt_model_mode == kUnboundednessMode;
  switch (optstat) {
    case 1:
    case 2:
    case kSolStatusLocalOptimum:
      *out = kBound;
      return 0;
    case kSolStatusInfeasible:
    case kSolStatusCutoff:
    case kSolStatusNumericalError:
    case kSolStatusUnknown:
    case kSolStatusUnbounded:
      if (optstat == kSolStatusUnbounded && unb_mode) break;
      if (a.first && !unb_mode && is_linear(cm)) {
        a.previous = optstat;
        a.first = 0;
        a.retry_mark = 0;
        a.resolves += 1;
        p.r.lp_method = p.r.lp_method == kMethodPrimal ? kMethodDual : kMethodPrimal;
        debug(*s, "\nReopt LP relax due to inf/numerr/unkn/unb%.0d\n", 0);
        *again = true;
        return 0;
      }
      if (a.resolves > 0 && (optstat == kSolStatusCutoff || optstat == kSolStatusInfeasible))
        *out = kInfeasible;
      else if (signed_opt_mode(*s) == -kUnboundednessMode)
        *out = kInfeasible;
      return 0;
    default:
      return 0;
  }
  // Unbounded in the unboundedness check.
  if (a.first && is_linear(cm)) {
    a.first = 0;
    a.retry_mark = kSolStatusUnbounded;
    p.r.lp_method = p.r.lp_method == kMethodPrimal ? kMethodBarrier : kMethodPrimal;
    *again = true;
    return 0;
  }
  s->GOPstatus = kSolStatusUnbounded;
  s->flg_nonc_sol = 0;
  debug(*s, "888-15 Discard current box due to unbounded - line %d\n", __LINE__);
  p.verdict = GopBoxVerdict::kSearchEnds;
  return 0;
}

int mip_branch_limit(const SolverModel *cm) {
  double d = 0;
  int k = 0;
  for (int j = 0; j < cm->num_cols; ++j) {
    const char type = cm->var_types ? cm->var_types[j] : 'C';
    if (type == 'B') {
      d += 2;
      ++k;
    } else if (type == 'I') {
      d += cm->upper[j] - cm->lower[j];
      ++k;
    }
  }
  const int n = cm->num_cols, m = cm->num_rows;
  if (n <= 200 && m <= 200 && k <= 50)
    d = std::max(d, 10.0);
  else if (n <= 300 && m <= 1000 && k <= 100)
    d = std::max(10 * d, 10.0);
  else
    d = std::max(0.25 * d, 10.0);
  if (n >= 3000 && m >= 3000 && k >= 500) d = std::min(d, 100.0);
  return d > 1e6 ? 1000000 : static_cast<int>(d);
}

int solve_mip(Pass &p, double cutobj, int *rc) {
  GopSearchState *s = p.s;
  SolverModel *cm = s->Cmodel;
  if (p.r.flg_logfnc == 0 || s->opt_model_mode != 0)
    ZK_CALL(model_set_int_param(cm, ZK_IPARAM_MIP_BRANCH_LIMIT,
                                p.r.speedy ? -1 : mip_branch_limit(cm)));
  if (std::fabs(cutobj) < 1e30)
    ZK_CALL(model_set_double_param(cm, ZK_DPARAM_MIP_CUTOFFOBJ, cutobj));
  ZK_CALL(model_set_int_param(cm, ZK_IPARAM_MIP_USECUTOFFOBJ, 0));
  int seconds = 0;
  ZK_CALL(solve_seconds(p, &seconds));
  ZK_CALL(model_set_int_param(cm, ZK_IPARAM_MIP_TIMLIM, seconds));
  s->reopt.counters.mip_count += 1;
  ZK_CALL(lp_data_of_lists(s));
  cm = s->Cmodel;
  *rc = gopsub_zksolvemip(cm, *s->edits, nullptr, s->Imodel);
  ZK_CALL(gopbbman_callback_check(s->Imodel, s->setup.start, s->setup.derived.time_limit));
  if (const MipSolution *mip = cm->mip_solution) s->reopt.counters.mip_branch += mip->branch_count;
  return 0;
}

// The best bound of an integer relaxation that stopped early still bounds the box.
void take_mip_best_bound(Pass &p) {
  const MipSolution *mip = p.s->Cmodel->mip_solution;
  if (!mip || mip->status == kSolStatusInfeasible || mip->status == kSolStatusUnknown) return;
  const double bb = p.sense * mip->best_bound - p.t.flttol;
  if (p.r.pure_lp_int_memory && p.s->box_list && p.s->box_list->box_ndx == -1 &&
      gopbbman_reldiff(2, bb, floor_of(p.s), p.t.flttol) <= 0.05)
    p.r.pure_lp_int_memory = 0;
  if (bb <= floor_of(p.s)) return;
  floor_of(p.s) = bb;
  p.r.flg_impvd_lbnd = 1;
  gopbbman_objective_cutoff(p.s->curr_box, p.s->Omodel, p.s->Amodel, p.s->Cmodel, p.s->obj_var,
                            p.sense, p.s->glob_ceilval, bb, 1e-4);
}

// Step H: the MIP outcome; *again when the attempt starts over as an LP solve.
int classify_mip(Pass &p, int rc, Outcome *out, bool *again) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  const MipSolution *mip = s->Cmodel->mip_solution;
  const int status = mip ? mip->status : kSolStatusUnknown;
  *again = false;
  *out = kNothing;
  const bool stopped = rc == ZKERR_INTERNAL_ERROR || rc == ZKERR_TIME_LIMIT ||
                       rc == ZKERR_NUMERIC_INSTABILITY || rc == ZKERR_GOP_BRANCH_LIMIT ||
                       rc == ZKERR_BRANCH_LIMIT;
  const bool troubled = status == kSolStatusUnbounded || status == kSolStatusNumericalError ||
                        status == kSolStatusUnknown ||
                        (status == kSolStatusInfeasible && r.bestin && !r.flg_logfnc);
  if (r.mip_resolve_ok && (stopped || troubled)) {
    debug(*s, "Line %d: Reopt QX global search due to mip infea\n", __LINE__);
    take_mip_best_bound(p);
    r.mip_resolve_ok = 0;
    r.cm_mip = 0;
    *again = true;
    return 0;
  }
  if (r.speedy && rc == 0 && linearz_status_optimal(status)) {
    r.speedy = 0;
    r.lin_mip_optimal = 1;
  }
  if (r.speedy && rc == ZKERR_TIME_LIMIT && mip)
    floor_of(s) = std::max(floor_of(s), p.sense * mip->best_bound);
  int optstat = status;
  if (rc == ZKERR_NUMERIC_INSTABILITY || rc == ZKERR_INTERNAL_ERROR ||
      (rc == 0 && status == kSolStatusNumericalError)) {
    optstat = kSolStatusNumericalError;
  } else if (rc != 0) {
    if (!linearz_is_soft_stop(rc)) return rc;
    optstat = kSolStatusUnknown;
  }
  r.optstat = optstat;
  if (optstat == 1 || optstat == kSolStatusLocalOptimum) *out = kBound;
  if (optstat == kSolStatusInfeasible) *out = kInfeasible;
  return 0;
}

// Steps E to H: one relaxation solve with its re-solves.
int solve_relaxation(Pass &p, Outcome *out) {
  GopSearchState *s = p.s;
  for (;;) {
    SolverModel *cm = s->Cmodel;
    if (p.r.cm_mip == 0)
      for (int j = 0; cm->var_types && j < cm->num_cols; ++j) cm->var_types[j] = 'C';
    debug(*s, "Line %d: Begin global lower opt\n", __LINE__);
    interval_floor(p);
    if (signed_opt_mode(*s) == kUnboundednessMode && (p.t.corelevel & kCoreRelaxBit) &&
        floor_of(s) > -1e29) {
      s->GOPstatus = kGopStatusBounded;
      s->flg_nonc_sol = 0;
      p.verdict = GopBoxVerdict::kSearchEnds;
      return 0;
    }
    const double cutobj = p.sense * (p.t.opttol + s->glob_ceilval);
    bool again = false;
    if (p.r.cm_mip == 0) {
      if (std::fabs(cutobj) < 1e30)
        ZK_CALL(model_set_double_param(cm, ZK_DPARAM_SOLVER_CUTOFFVAL, cutobj));
      do {
        int rc = 0, status = kSolStatusUnknown;
        ZK_CALL(solve_continuous(p, &rc, &status));
        ZK_CALL(classify_continuous(p, rc, status, out, &again));
      } while (again && p.verdict == GopBoxVerdict::kOpen);
      return 0;
    }
    int rc = 0;
    ZK_CALL(solve_mip(p, cutobj, &rc));
    ZK_CALL(classify_mip(p, rc, out, &again));
    if (!again) return 0;
    p.a = Attempt{};
  }
}

void close_optimal(Pass &p) {
  GopSearchState *s = p.s;
  GopBoxList *b = s->curr_box;
  const int n = b->nvars;
  for (int j = 0; j < n && j < static_cast<int>(s->ptx.size()); ++j) b->pt[j] = s->ptx[j];
  b->ptval[0] = s->glob_objval;
  b->mptype[0] = kPointBest;
  b->ptinf[0] = 0;
  s->n_incumbent_sol += 1;
  s->opt_gap = std::min(s->opt_gap, reldiff(p, b->ptval[0], floor_of(s)));
  if (GopSolution *g = s->Imodel->gop_solution) {
    g->n_incumbent_sol = s->n_incumbent_sol;
    g->opt_gap = s->opt_gap;
  }
  p.verdict = GopBoxVerdict::kClosedOptimal;
}

int append_incumbent_box(GopSearchState *s) {
  ZK_CALL(gop_search_box_holder(&s->incumbent_boxes, 2, s->curr_box->nvars));
  return gopbbman_box_append(s->incumbent_boxes, s->curr_box, 0);
}

double point_gap(const Pass &p) {
  const GopBoxList *b = p.s->curr_box;
  return b->mptype[0] == kPointBest ? std::fabs(reldiff(p, b->ptval[0], floor_of(p.s))) : 1e30;
}

// Step I.2-I.3: the relaxation objective at its point.
void relaxation_objective(Pass &p) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  SolverModel *cm = s->Cmodel;
  const int source = r.cm_mip ? kSourceMip : kSourceLp;
  r.flg_conv_sol = 1;
  if (reldiff(p, s->glob_objval, floor_of(s)) > p.t.opttol1000)
    r.flg_conv_sol = gopbbman_check_feasibility(cm, source, nullptr, nullptr);
  if ((s->setup.snapshot.gop.gop_relbrndmd & kIntegralityCheckBit) &&
      !gopbbman_check_integrality(cm, source))
    r.flg_conv_sol = 0;
  if (!r.flg_conv_sol) return;
  double hi = 1e30, lo = -1e30;
  if (gopbbman_objective_range(cm, &hi, &lo, source, 0) != 0) {
    r.flg_conv_sol = 0;
    return;
  }
  double v = p.sense > 0 ? lo : hi;
  if (s->obj_var >= 0) v = std::clamp(v, cm->lower[s->obj_var], cm->upper[s->obj_var]);
  r.relax_obj = p.sense * v;
}

// Steps I.4: the floor raise and the pruning.
int raise_and_prune(Pass &p) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  double &f = floor_of(s);
  const bool mode_ok = s->opt_model_mode != 0 || f <= p.t.opttol;
  if (std::fabs(reldiff(p, s->glob_objval, f)) <= p.t.opttol && point_gap(p) <= p.t.opttol10)
    r.box_at_optimality = 1;
  if (r.relax_obj > f) {
    f = r.relax_obj;
    r.flg_impvd_lbnd = 1;
    ZK_CALL(gopbbman_objective_cutoff(s->curr_box, s->Omodel, s->Amodel, s->Cmodel, s->obj_var,
                                      p.sense, s->glob_ceilval, f, 1e-4));
    floor_to_obj_var(p);
  }
  const double gap = reldiff(p, s->glob_objval, f);
  if (std::fabs(gap) <= p.t.opttol && point_gap(p) <= p.t.opttol10 &&
      (s->opt_model_mode != 0 || f <= p.t.opttol))
    r.box_at_optimality = 1;
  const bool final_test = gap <= -p.t.opttol || (s->setup.snapshot.gop.gop_maxwidmd == 0 &&
                                                 std::fabs(gap) <= p.t.opttol && s->om_feas);
  if (final_test) {
    if (r.bestin && (s->opt_model_mode != 0 || f <= p.t.opttol)) {
      close_optimal(p);
      return append_incumbent_box(s);
    }
    debug(*s, "Line %d: 888-1 Discard current box\n", __LINE__);
    p.verdict = GopBoxVerdict::kClosed;
    return 0;
  }
  if (!mode_ok) p.verdict = GopBoxVerdict::kClosed;
  return 0;
}

// Step I.6: the relaxation's point kept for the cut rounds and the local search.
void keep_point(Pass &p) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  const SolverModel *cm = s->Cmodel;
  const int n = std::max(cm->num_cols, s->Amodel->num_cols);
  r.conv_sol.assign(n, 0.0);
  const double *x = nullptr;
  if ((r.cm_mip || r.better_mip_point) && cm->mip_solution)
    x = cm->mip_solution->x;
  else if (cm->lp_solution)
    x = cm->lp_solution->x;
  if (x) std::copy(x, x + cm->num_cols, r.conv_sol.begin());
  if (r.lbn_flag || r.conv_sol_copy.size() != r.conv_sol.size()) r.conv_sol_copy = r.conv_sol;
  GopBoxList *b = s->curr_box;
  if (r.flg_conv_sol) {
    std::copy(r.conv_sol_copy.begin(), r.conv_sol_copy.begin() + std::min(n, b->nvars), b->pt);
    b->ptval[0] = r.relax_obj;
    b->mptype[0] = kPointLocal;
  }
  if (s->setup.snapshot.gop.gop_maxwidmd == 1 && r.box_at_optimality &&
      static_cast<int>(s->var_flags.size()) >= b->nvars) {
    double width = -1e30;
    int index = -1;
    gopbbman_box_widest_var(b, s->var_flags.data(), &width, &index);
    if (width > p.t.widtol) r.box_at_optimality = 0;
  }
}

// The type of Omodel's variable v from its table: the objective variable may be an auxiliary
// that has no column.
char omodel_var_type(const GopSearchState &s, int v) {
  const NlpVarTable *t = s.Omodel->nlp_code ? &s.Omodel->nlp_code->vars : nullptr;
  if (t && t->types && v < t->count) return t->types[v];
  return s.Omodel->var_types && v < s.Omodel->num_cols ? s.Omodel->var_types[v] : 'C';
}

// Step I.7: the floor of every box left open, rounded for an integer objective variable.
void update_floor(Pass &p) {
  GopSearchState *s = p.s;
  double &f = floor_of(s);
  f = std::max(f, s->glob_floorval);
  const int v = s->obj_var;
  if (v < 0) return;
  double lo = f, hi = s->glob_ceilval;
  if (gopbbman_round_int_bounds(f, s->glob_ceilval, &lo, &hi, omodel_var_type(*s, v)) != 0) {
    debug(*s, "Line %d: 888-19 Discard current box\n", __LINE__);
    p.verdict = GopBoxVerdict::kClosed;
    return;
  }
  if (lo > f) {
    f = lo;
    floor_to_obj_var(p);
  }
}

// Steps E to I of one pass over the built Cmodel.
int use_relaxation(Pass &p) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  Outcome out = kNothing;
  if ((p.t.corelevel & kCoreRelaxBit) && !r.box_at_optimality) {
    ZK_CALL(solve_relaxation(p, &out));
    if (p.verdict != GopBoxVerdict::kOpen) return 0;
  }
  r.outcome = out;
  if (out == kInfeasible) {
    // The box holds the incumbent, whose lifted point satisfies every row of a sound relaxation
    // and the cutoff (which lies at or above its objective): an infeasible relaxation then tells
    // a numerical failure, never that the box is settled. Closing it, or raising its floor to the
    // incumbent, could end the search with a wrong optimum; the box stays open with its floor.
    if (!r.bestin) {
      debug(*s, "Line %d: 888-10 Discard current box due to infeasible relaxed model\n", __LINE__);
      p.verdict = GopBoxVerdict::kClosed;
      return 0;
    }
    debug(*s, "Line %d: Keep current box: infeasible relaxation around the best sol\n", __LINE__);
  }
  if (out == kBound) {
    relaxation_objective(p);
    ZK_CALL(raise_and_prune(p));
    if (p.verdict != GopBoxVerdict::kOpen) return 0;
    keep_point(p);
  }
  update_floor(p);
  return 0;
}

// One pass of the relaxation from the given entry.
int relax_pass(Pass &p, Entry entry) {
  if (entry == Entry::kBuild) {
    if (p.t.corelevel & kCoreRelaxBit && !p.r.box_at_optimality) {
      bool closed = false;
      ZK_CALL(build_cmodel(p, &closed));
      if (closed) {
        p.verdict = GopBoxVerdict::kClosed;
        return 0;
      }
      choose_solve(p);
      ZK_CALL(narrow_box_switch(p));
      ZK_CALL(linear_atomic_switch(p));
      ZK_CALL(presolve_switch(p));
      ZK_CALL(first_cuts(p));
    }
  }
  if (entry != Entry::kAfterCutRecord) {
    reset_attempt(p);
  } else {
    const double kept = p.r.cut_round_floor;
    reset_attempt(p);
    p.r.cut_round_floor = kept;
  }
  return use_relaxation(p);
}

// Steps 1-4 of the cut rounds: whether a round runs, and the round's rows. *ran when rows were
// added and the relaxation must be solved again.
int cut_round(Pass &p, bool *ran) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  SolverModel *cm = s->Cmodel;
  *ran = false;
  if (s->opt_model_mode == kUnboundednessMode || !r.flg_conv_sol || r.tgc_iter > r.tmx_tgc_iter)
    return 0;
  if (!r.pure_lp_int && (r.flg_logfnc || cm->mip_solution)) return 0;
  const int n = s->Amodel->num_cols;
  std::copy(r.conv_sol.begin(), r.conv_sol.begin() + n, r.tgc_pt.begin());
  double avg = 0, max_width = 0;
  gopbbman_vector_distance(r.tgc_pt.data(), r.cut_pt.data(), n, &avg, &max_width);
  const double f = floor_of(s);
  const double imp = reldiff(p, f, r.cut_round_floor);
  const double lub = reldiff(p, s->glob_objval, f);
  const double lsb = point_gap(p);
  const bool small_gap = r.bestin && lub <= p.t.widtol && imp >= 0.1 * p.t.opttol;
  bool wanted = false;
  if (r.cm_mip == 0)
    wanted = (r.tgc_iter == 1 && imp <= p.t.opttol) || imp >= p.t.widtol || small_gap;
  else
    wanted = imp >= 0.01;
  if (max_width <= p.t.widtol || r.from_omodel ||
      (std::fabs(lub) <= p.t.opttol && lsb <= p.t.opttol10) || !wanted)
    return 0;
  if (small_gap && r.tmx_tgc_iter < kMostCutRounds) r.tmx_tgc_iter += 1;
  r.tgc_iter += 1;
  r.cut_round_floor = f;
  const int rows = cm->num_rows;
  const int first_round = r.tgc_iter == 2 && reldiff(p, f, r.entry_floor) <= p.t.opttol ? 1 : 0;
  ZK_CALL(add_cut_rows(s, r.tgc_pt.data(), r.cut_pt.data(), first_round));
  if (cm->num_rows == rows) return 0;
  if (s->obj_var >= 0) {
    const double v = p.sense * (f - p.t.opttol10 * std::max(1.0, std::fabs(f)));
    const int j = s->obj_var;
    if (cm->obj_sense == -1) {
      const double upper = std::min(cm->upper[j], v);
      ZK_CALL(modify_upper_bounds(cm, 1, &j, &upper));
    } else {
      const double lower = std::max(cm->lower[j], v);
      ZK_CALL(modify_lower_bounds(cm, 1, &j, &lower));
    }
  }
  r.cut_pt = r.tgc_pt;
  *ran = true;
  return 0;
}

enum class Next { kRepairFull, kRepairReopt, kCutRound, kLbn, kRebuild };

// Steps 5-11: the improved-bound re-solve, the rebuild, or the repair.
Next after_cuts(Pass &p) {
  GopSearchState *s = p.s;
  GopBoxRelax &r = p.r;
  SolverModel *cm = s->Cmodel;
  const int nint = bbipdata_count_integers(cm);
  const bool small = s->opt_model_mode != kUnboundednessMode &&
                     ((cm->num_cols <= 200 && cm->num_rows <= 200 && nint <= 50) ||
                      (cm->num_cols <= 300 && cm->num_rows <= 1000 && nint <= 100) || !s->om_feas);
  auto rebuild_test = [&]() {
    if (r.cm_mip != 1) return Next::kRepairReopt;
    if (r.lbn_flag) return r.flg_conv_sol ? Next::kRepairFull : Next::kRepairReopt;
    if (std::fabs(reldiff(p, floor_of(s), r.entry_floor)) <= p.t.opttol && s->niter >= 2 &&
        !(r.speedy && r.flg_logfnc))
      return Next::kRebuild;
    return r.flg_conv_sol ? Next::kRepairFull : Next::kRepairReopt;
  };
  const bool nonsmooth = s->nonsmooth_ops != 0;
  if ((p.t.corelevel & kLbnBit) && r.flg_conv_sol) {
    if (r.from_omodel) return r.cm_mip ? Next::kRepairFull : Next::kRepairReopt;
    if (!r.mip_resolve_ok || r.cm_mip) {
      if (nonsmooth) return rebuild_test();
      return r.cm_mip ? Next::kRepairFull : Next::kRepairReopt;
    }
    if (((!r.flg_impvd_lbnd && small) || nonsmooth || r.improved_bound) && r.lbn_flag && nint > 0 &&
        r.tgc_iter <= r.tmx_tgc_iter && (!s->flg_entry_model || s->om_feas))
      return Next::kLbn;
    return Next::kRepairReopt;
  }
  if (nonsmooth && !r.from_omodel) return rebuild_test();
  if (r.cm_mip) return r.flg_conv_sol ? Next::kRepairFull : Next::kRepairReopt;
  return Next::kRepairReopt;
}

int restore_integer_types(GopSearchState *s) {
  SolverModel *cm = s->Cmodel;
  model_free_solver_memory(cm);
  model_free_lpsolution(&cm->lp_solution);
  if (!cm->nlp_code || !cm->nlp_code->vars.types) return 0;
  return load_var_types(cm, cm->nlp_code->vars.types);
}

}  // namespace

void gop_box_relax_take(GopSearchState *s) {
  GopBoxRelax &r = s->relax;
  r.lin_mip_optimal = 0;
  r.better_mip_point = 0;
  r.from_omodel = 0;
  r.improved_bound = 0;
  r.box_at_optimality = 0;
  r.sharp = 0;
  r.flg_impvd_lbnd = 0;
  r.flg_conv_sol = 0;
  r.outcome = 0;
  r.tgc_iter = 1;
  r.tmx_tgc_iter = kFirstCutRounds;
  r.entry_floor = s->curr_box ? s->curr_box->floorval[0] : -1e30;
  r.cut_round_floor = r.entry_floor;
  r.relax_obj = r.entry_floor;
  gop_box_relax_start_points(s);
}

void gop_box_relax_start_points(GopSearchState *s) {
  GopBoxRelax &r = s->relax;
  r.tgc_pt.clear();
  const SolverModel *am = s->Amodel;
  const NlpVarTable *v = am && am->nlp_code ? &am->nlp_code->vars : nullptr;
  if (v && v->start) r.tgc_pt.assign(v->start, v->start + v->count);
  r.cut_pt = r.tgc_pt;
}

int gopbandb_box_lower_side(GopSearchState *s, GopBoxVerdict *verdict) {
  Pass p{s, s->relax, tolerances_of(*s), s->setup.derived.sense, Attempt{}};
  Entry entry = Entry::kBuild;
  Next next = Next::kRepairReopt;
  for (;;) {
    ZK_CALL(relax_pass(p, entry));
    *verdict = p.verdict;
    if (p.verdict != GopBoxVerdict::kOpen) return 0;
    if (!(p.t.corelevel & kCoreRelaxBit) || !s->Cmodel) return 0;
    bool ran = false;
    ZK_CALL(cut_round(p, &ran));
    if (ran) {
      entry = Entry::kAfterCutRecord;
      continue;
    }
    next = after_cuts(p);
    if (next == Next::kLbn) {
      ZK_CALL(restore_integer_types(s));
      p.r.cm_mip = 1;
      p.r.lbn_flag = 0;
      entry = Entry::kReset;
      continue;
    }
    if (next == Next::kRebuild) {
      p.r.cm_mip = 1;
      p.r.lbn_flag = 0;
      p.r.from_omodel = 1;
      debug(*s, "Line %d: Rebuild Cm Model\n", __LINE__);
      entry = Entry::kBuild;
      continue;
    }
    break;
  }
  return gopbandb_convex_repair(s, next == Next::kRepairFull);
}
