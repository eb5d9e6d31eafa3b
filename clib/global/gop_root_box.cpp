/*
 * Builds the first box of the global search from Omodel's variable table and decides which box
 * list it joins. gopbbman_root_box drives the steps: it flags branching columns, limits wide
 * bounds, fills the box, intersects it with Imodel's starting bounds, optionally propagates the
 * objective cutoff, and stores it. All steps share the search state, where curr_box is narrowed in
 * place, so their order matters. The incumbent in ptx, when om_feas is set, is put back into the
 * box after steps that may cut it off. A box proved empty is reported through the caller's flag,
 * with return code 0.
 */
#include "global/gop_root_box.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "core/error_path.h"
#include "global/consprop_cutoff.h"
#include "global/consprop_interval.h"
#include "global/gop_analysis.h"
#include "global/gop_box_propagation.h"
#include "global/gop_boxlist.h"
#include "global/gop_incumbent.h"
#include "global/gop_search_state.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

constexpr double kIntegerBoundLimit = 1e6;
constexpr int kHeuModeMip = 4;
constexpr int kPropagateBeforeLoop = 4;  // bits of ZK_IPARAM_GOP_PRELEVEL
constexpr int kPropagatePerBox = 8;
constexpr int kPropagateNonlinear = 16;

NlpVarTable &om_vars(GopSearchState *s) {
  return s->Omodel->nlp_code->vars;
}

// Any type other than 'C' counts as integer, and columns past the end of var_types count as
// continuous.
bool is_integer(const GopSearchState &s, int j) {
  return j < static_cast<int>(s.var_types.size()) && s.var_types[j] != 'C';
}

// Limits column j of Omodel's variable table and, for a matrix column, its column bounds.
void limit_column(SolverModel *om, int j, double L) {
  NlpVarTable &v = om->nlp_code->vars;
  gopbbman_limit_bounds(&v.lower[j], &v.upper[j], L);
  // Columns beyond num_cols exist only in the variable table; for the others both copies of the
  // bounds must move together.
  if (j < om->num_cols && om->lower && om->upper)
    gopbbman_limit_bounds(&om->lower[j], &om->upper[j], L);
}

// A side of column j limited to L only where the incumbent lies inside it.
void limit_column_around(SolverModel *om, int j, double L, double x) {
  // Each side is limited only if the incumbent stays strictly within the limit. With L = 100, x =
  // 500 and bounds [-1e30, 1e30], the lower side becomes -100 and the upper side stays, because
  // lowering it to 100 would cut x off.
  NlpVarTable &v = om->nlp_code->vars;
  const bool cols = j < om->num_cols && om->lower && om->upper;
  if (x > -L && v.lower[j] < -L && -L <= v.upper[j]) v.lower[j] = -L;
  if (cols && x > -L && om->lower[j] < -L && -L <= om->upper[j]) om->lower[j] = -L;
  if (x < L && v.upper[j] > L && L >= v.lower[j]) v.upper[j] = L;
  if (cols && x < L && om->upper[j] > L && L >= om->lower[j]) om->upper[j] = L;
}

void limit_flagged_and_integers(GopSearchState *s) {
  const double bndlim = s->setup.snapshot.gop.gop_bndlim;
  const int n = om_vars(s).count;
  for (int j = 0; j < n; ++j) {
    const bool integer = is_integer(*s, j);
    // The auxiliary objective column keeps its bounds unless it is integer.
    if (j == s->obj_var && s->aux_objective && !integer) continue;
    if (!s->loop.branch_flags[j] && !integer) continue;
    // With reopt_relaxed set, integer columns get the tighter of the two limits: a bndlim of 1e10
    // gives 1e6, while 1e4 stays 1e4.
    const double L =
        integer && s->setup.sw.reopt_relaxed ? std::min(bndlim, kIntegerBoundLimit) : bndlim;
    limit_column(s->Omodel, j, L);
  }
}

void set_propagation_switches(GopSearchState *s) {
  const int pre = s->setup.snapshot.gop.gop_prelevel;
  GopBoxLoop &l = s->loop;
  // The per-box bit counts only together with the before-loop bit: a prelevel of 4 gives mode 1,
  // 12 gives mode 2, and 8 alone gives 0.
  l.cons_prop_lp_mode = (pre & kPropagateBeforeLoop) && (pre & kPropagatePerBox) ? 2
                        : (pre & kPropagateBeforeLoop)                           ? 1
                                                                                 : 0;
  l.cons_prop_nl_mode = (pre & kPropagateNonlinear) ? 1 : 0;
}

void choose_cm_mip_default(GopSearchState *s) {
  GopBoxLoop &l = s->loop;
  if (!l.cm_mip_default || s->setup.snapshot.gop.gop_heu_mode == kHeuModeMip) return;
  if (s->Omodel->nlp_nz <= 0) return;
  // For a model with nonlinear entries the default survives only if some branching column is
  // integer. It is therefore cleared first and raised again by the scan, which needs branch_flags
  // already filled.
  l.cm_mip_default = 0;
  for (size_t j = 0; j < l.branch_flags.size(); ++j)
    if (l.branch_flags[j] && is_integer(*s, static_cast<int>(j))) l.cm_mip_default = 1;
}

// Step 5: the root box from Omodel's variable table around the incumbent or the start point.
int make_root_box(GopSearchState *s) {
  const NlpVarTable &v = om_vars(s);
  const int n = v.count;
  // A box with fewer columns than the table cannot hold the root box, so it is released and the
  // pointer cleared before a holder of n columns is requested.
  if (s->curr_box && s->curr_box->nvars < n) {
    gopbbman_boxlist_free(s->curr_box);
    s->curr_box = nullptr;
  }
  ZK_CALL(gop_search_box_holder(&s->curr_box, 1, n));
  const int32_t node = 0;
  const double floor = s->reopt.start_floorval, ptval = s->glob_objval;
  if (s->om_feas) {
    const double ptinf = 0;
    const int32_t kind = kPointBest;
    ZK_CALL(gopbbman_box_set(s->curr_box, n, &node, &floor, v.lower, v.upper, s->ptx.data(), &ptval,
                             &ptinf, &kind));
    // The bounds may have been limited or tightened past the incumbent. The box is widened before
    // it is copied to best_box, so both hold the point.
    if (!gopbbman_box_contains(s->curr_box, s->ptx.data(), nullptr))
      gopbbman_box_widen_to_point(s->curr_box, s->ptx.data());
    return gopbbman_box_copy(s->curr_box, s->best_box);
  }
  // Without an incumbent the point is only a starting guess, marked by infeasibility 1e30 and
  // kPointNone. It comes from the variable table if that has start values, else from the search
  // state.
  const double ptinf = 1e30;
  const int32_t kind = kPointNone;
  const double *start = v.start ? v.start : s->start_point.data();
  return gopbbman_box_set(s->curr_box, n, &node, &floor, v.lower, v.upper, start, &ptval, &ptinf,
                          &kind);
}

void debug_start_bound_miss(const GopSearchState &s, int j, const NlpVarTable &iv) {
  FILE *f = s.debug;
  if (!f) return;
  std::fprintf(f, "888-26 Pre-check current model to be infeasible\n");
  if (!s.om_feas) return;
  const char type = j < static_cast<int>(s.var_types.size()) ? s.var_types[j] : 'C';
  std::fprintf(f, "*** ERR: 888-26 miss a solution ***\n");
  std::fprintf(f, "orig_box: X000000%d    %20.15f    %20.15f    %20.15f   %c\n", j,
               s.curr_box->lb[j], s.ptx[j], s.curr_box->ub[j], type);
  std::fprintf(f, "red_bnds: X000000%d    %20.15f    %20.15f    %20.15f   %c\n", j,
               iv.start_lower[j], s.ptx[j], iv.start_upper[j], type);
}

// Step 6: the root box within the bounds the input model started with. *empty := 1 when a
// column's ranges do not meet.
void check_start_bounds(GopSearchState *s, int *empty) {
  *empty = 0;
  const NlpVarTable &iv = s->Imodel->nlp_code->vars;
  if (s->setup.snapshot.gop.gop_subout_mode == 0 || s->opt_model_mode == 3) return;
  if (!iv.start_lower || !iv.start_upper) return;
  GopBoxList *b = s->curr_box;
  const double flttol = s->setup.snapshot.flttol;
  const int n = std::min(b->nvars, iv.count);
  for (int j = 0; j < n; ++j) {
    // The intersection is written straight into the box, so when column j fails, the columns
    // before it are already narrowed.
    if (consprop_intersect(b->lb[j], b->ub[j], iv.start_lower[j], iv.start_upper[j], &b->lb[j],
                           &b->ub[j]) != kIntervalNonEmpty) {
      debug_start_bound_miss(*s, j, iv);
      *empty = 1;
      return;
    }
    // A point left outside by more than flttol moves to the middle of the new range: with [2, 6] a
    // point at 9 becomes 4, while one within flttol of 6 stays.
    if (b->pt[j] < b->lb[j] - flttol || b->pt[j] > b->ub[j] + flttol)
      b->pt[j] = (b->lb[j] + b->ub[j]) / 2;
  }
}

void debug_containment(const GopSearchState &s, const char *tag) {
  if (!s.debug || !s.om_feas) return;
  int index = -1;
  const int inside = gopbbman_box_contains_exact(s.curr_box, s.ptx.data(), &index);
  std::fprintf(s.debug, "%s itemp1=%d itemp=%d\n", tag, inside, index);
  if (!inside && index >= 0)
    std::fprintf(s.debug, "blb=%20.18f pt=%20.18f bub=%20.18f\n", s.curr_box->lb[index],
                 s.ptx[index], s.curr_box->ub[index]);
}

// The incumbent back into the box when a pass took it out; `what` and `tag` name the place in
// the log.
int keep_incumbent(GopSearchState *s, const char *what, const char *tag, int *still_outside) {
  *still_outside = 0;
  int index = -1;
  if (!s->om_feas || gopbbman_box_contains(s->curr_box, s->ptx.data(), &index)) return 0;
  if (s->debug) {
    std::fprintf(s->debug, "***???%s Relax bnd on sol for %s\n", tag, what);
    std::fprintf(s->debug, "%sblb=%20.18f pt=%20.18f bub=%20.18f\n", tag, s->curr_box->lb[index],
                 s->ptx[index], s->curr_box->ub[index]);
  }
  // Containment is tested again after the widening, and the caller learns through still_outside if
  // the point is still not covered.
  ZK_CALL(gopbbman_widen_and_reload(s, s->Omodel));
  *still_outside = !gopbbman_box_contains(s->curr_box, s->ptx.data(), &index);
  return 0;
}

// Step 7: the first propagation over the root box. *empty := 1 when it proved the box empty
// with no incumbent in it.
int first_propagation(GopSearchState *s, int *empty) {
  *empty = 0;
  FILE *f = s->debug;
  if (f) std::fprintf(f, "Line %d: Begin of pre-cons_prop_LP\n", __LINE__);
  debug_containment(*s, "hhh-3");
  s->flg_gopbandb_fin = 0;
  ZK_CALL(gopbbman_propagation_time(s, s->Imodel, nullptr));
  int infeas = 0;
  // The address of glob_ceilval is passed, so this call can change the ceiling that place_root_box
  // later compares with the tolerance.
  ZK_CALL(consprop_objective_cutoff(s->Omodel, s->Imodel, s->curr_box, s->obj_coefs.data(),
                                    s->mat_coefs.data(), s->setup.derived.sense, &s->glob_ceilval,
                                    &infeas, s->width_tol, s->setup.start, 1));
  // A known incumbent contradicts an empty box, so it overrules the verdict: the box is widened to
  // the point and infeas cleared. After that only a box still integer-empty can end the search
  // here.
  if (s->om_feas && (infeas || gopbbman_box_int_empty(s))) {
    if (f) std::fprintf(f, "***???0 Relax bnd on sol for cons_prop_LP_mode>=1 detect infeas\n");
    gopbbman_box_widen_to_point(s->curr_box, s->ptx.data());
    infeas = 0;
  }
  s->flg_gopbandb_fin = 1;
  if (infeas || gopbbman_box_int_empty(s)) {
    if (f) std::fprintf(f, "888-5 Detected infeasible from 1-st constraint propogation \n");
    if (f && s->om_feas) {
      std::fprintf(f, "*** ERR: 888-5 miss a solution ***\n");
      gopbbman_debug_box_columns(f, "", s->curr_box, s->ptx.data(), s->var_types.data());
    }
    *empty = 1;
    return 0;
  }
  int outside = 0;
  ZK_CALL(keep_incumbent(s, "cons_prop_LP_mode>=1 detect infeas", "1", &outside));
  if (outside) {
    s->loop.marks.event = 2;
    if (f) gopbbman_debug_box_columns(f, "", s->curr_box, s->ptx.data(), s->var_types.data());
  }
  debug_containment(*s, "hhh-4");
  if (f) std::fprintf(f, "Line %d: After pre-cons_prop_LP\n", __LINE__);
  return 0;
}

int store_incumbent_box(GopSearchState *s) {
  s->loop.marks.box = 1;
  s->n_incumbent_sol += 1;
  return gopbbman_box_append(s->incumbent_boxes, s->curr_box, 0);
}

// Step 10: the root box among the open boxes, or among the incumbent boxes when the incumbent
// already solves the equations or closes the gap.
int place_root_box(GopSearchState *s) {
  const double opttol = s->setup.snapshot.gop.gop_opttol;
  GopSolution *g = s->Imodel->gop_solution;
  // For equations the ceiling itself is the gap, as the floor is 0. With opttol 1e-6 and a ceiling
  // of 1e-9, the box goes to the incumbent boxes and opt_gap becomes 1e-9.
  if (s->opt_model_mode == 0 && s->om_feas && s->glob_ceilval < opttol) {
    if (s->debug)
      std::fprintf(s->debug, "555-0-2 Current box reaches feasible sol, gceil = %20.19f\n",
                   s->glob_ceilval);
    s->curr_box->floorval[0] = 0;
    ZK_CALL(store_incumbent_box(s));
    s->opt_gap = s->glob_ceilval < 1e30 ? s->glob_ceilval : 1e30;
    // The count and gap are mirrored into Imodel's solution record if it has one.
    if (g) {
      g->n_incumbent_sol = s->n_incumbent_sol;
      g->opt_gap = s->opt_gap;
    }
    return 0;
  }
  const double d = gopbbman_reldiff(s->setup.snapshot.gop.gop_optchkmd, s->glob_objval,
                                    s->glob_floorval, s->setup.snapshot.flttol);
  if (s->opt_model_mode != 0 && s->om_feas && d <= opttol) return store_incumbent_box(s);
  return gopbbman_box_append(s->box_list, s->curr_box, 1);
}

}  // namespace

void gopbbman_branch_candidates(const SolverModel *om, std::vector<int> *flags) {
  const int n = om->nlp_code ? om->nlp_code->vars.count : om->num_cols;
  flags->assign(static_cast<size_t>(std::max(n, 0)), 0);
  // A column is a candidate if it has at least one nonlinear matrix entry or, by the loop below,
  // appears in the nonlinear objective.
  if (om->nlp_col_len)
    for (int j = 0; j < std::min(n, om->num_cols); ++j) (*flags)[j] = om->nlp_col_len[j] >= 1;
  for (int k = 0; om->nlp_obj_cols && k < om->nlp_obj_nz; ++k) {
    const int j = om->nlp_obj_cols[k];
    if (j >= 0 && j < n) (*flags)[j] = 1;
  }
}

void gopbbman_limit_bounds(double *lb, double *ub, double L) {
  // A side moves only if the limit lies inside the interval, so limiting never empties it. With L
  // = 100, [-1e30, 5] becomes [-100, 5], but [200, 1e30] stays unchanged.
  if (*lb < -L && -L <= *ub) *lb = -L;
  if (*ub > L && L >= *lb) *ub = L;
}

void gopbbman_limit_root_bounds(GopSearchState *s) {
  const GopParamBlock &gop = s->setup.snapshot.gop;
  if (gop.gop_bndlim_mode != 2) return;
  if (s->opt_model_mode == 0) {
    const SolverModel *im = s->Imodel;
    // Equations are limited only when bndlim is at least the largest instruction coefficient and a
    // column is recorded for it.
    if (im->nlp_code && gop.gop_bndlim >= im->instr_coef_max && im->instr_coef_max_var >= 0)
      limit_flagged_and_integers(s);
    return;
  }
  if (s->om_feas) {
    const int n = om_vars(s).count;
    for (int j = 0; j < n; ++j) {
      if (!s->loop.branch_flags[j] || (j == s->obj_var && s->aux_objective)) continue;
      limit_column_around(s->Omodel, j, gop.gop_bndlim, s->ptx[j]);
    }
    return;
  }
  // With no incumbent to protect, only a mixed-integer Omodel is limited.
  if (s->om_mip) limit_flagged_and_integers(s);
}

int gopbbman_root_box(GopSearchState *s, int *ended) {
  *ended = 0;
  GopBoxLoop &l = s->loop;
  gopbbman_branch_candidates(s->Omodel, &l.branch_flags);
  if (s->setup.snapshot.opt_mode == -2)
    ZK_CALL(gopbbman_unflag_equality_vars(s->Omodel, l.branch_flags.data()));
  l.n_intvar = om_vars(s).n_intvar;
  set_propagation_switches(s);
  // Must run after the flags are set, which it reads, and before make_root_box, which copies the
  // limited bounds into the box.
  gopbbman_limit_root_bounds(s);
  choose_cm_mip_default(s);
  ZK_CALL(make_root_box(s));
  check_start_bounds(s, ended);
  if (*ended) return 0;
  // Propagation is skipped when the bounds were already reduced and an incumbent exists.
  if (l.cons_prop_lp_mode >= 1 && !(s->reduced_bound_done && s->om_feas)) {
    ZK_CALL(first_propagation(s, ended));
    if (*ended) return 0;
  }
  ZK_CALL(gopbbman_incumbent_progress(s));
  int outside = 0;
  // Repeated here because the starting bounds can cut off the incumbent even when propagation was
  // skipped; the box must be final before it is placed.
  ZK_CALL(keep_incumbent(s, "curr_box", "6", &outside));
  ZK_CALL(place_root_box(s));
  // Both feasibility tolerances of Omodel are kept in the loop record; this is reached only when
  // the box was not proved empty.
  ZK_CALL(model_get_double_param(s->Omodel, ZK_DPARAM_NLP_FEASTOL, &l.saved_feastol));
  ZK_CALL(model_get_double_param(s->Omodel, ZK_DPARAM_SOLVER_FEASTOL, &l.saved_lp_feastol));
  s->flg_gopbandb_fin = 0;
  return 0;
}
