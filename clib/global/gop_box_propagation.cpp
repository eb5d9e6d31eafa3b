/*
 * Narrows the current box in two passes and loads it into the working models. The linear pass
 * works on curr_box first; load_box then writes the result into Omodel and Amodel, because the
 * nonlinear pass runs over Amodel's rows. Both passes end with the same steps in the same order:
 * overrule an emptiness that contradicts the incumbent, drop the box if it is still empty, widen
 * it if a bound moved past the incumbent. relax.bestin steers these steps and is refreshed when a
 * pass completes. Once *dropped is set, the rest is skipped.
 */
#include "global/gop_box_propagation.h"

#include <algorithm>
#include <cmath>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "global/consprop_cutoff.h"
#include "global/consprop_propagate.h"
#include "global/consprop_windows.h"
#include "global/gop_bound_services.h"
#include "global/gop_box.h"
#include "global/gop_box_lower_bound.h"
#include "global/gop_boxlist.h"
#include "global/gop_local_reopt.h"
#include "global/gop_model_bounds.h"
#include "global/gop_search_state.h"
#include "model/model_free.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

// The objective cutoff narrows the objective variable down to the floor less this share.
constexpr double kCutoffFloorMargin = 1e-4;
// The drop codes go to marks.event when a box is discarded although relax.bestin says it holds the
// incumbent, the miss codes when widening did not bring the incumbent back. An ordinary drop
// leaves marks.event alone.
constexpr int kEventLinearDrop = 14;
constexpr int kEventNonlinearDrop = 15;
constexpr int kEventLinearMiss = 4;
constexpr int kEventNonlinearMiss = 13;

int om_count(const GopSearchState &s) {
  return s.Omodel->nlp_code->vars.count;
}

// The order of the two tests matters: ptx is read only once om_feas says that there is a feasible
// point.
bool holds_incumbent(const GopSearchState &s) {
  return s.om_feas && gopbbman_box_contains(s.curr_box, s.ptx.data(), nullptr);
}

// The containment test reports the offending column through index, which stays at -1 when there is
// none. __LINE__ is the same for every caller, so `what` and `tag` are what tell the passes apart
// in the log.
void debug_outside(const GopSearchState &s, const char *what, const char *tag) {
  if (!s.debug) return;
  int index = -1;
  gopbbman_box_contains(s.curr_box, s.ptx.data(), &index);
  std::fprintf(s.debug, "Line %d: Relax bnd on sol for %s detect infeas\n", __LINE__, what);
  if (index >= 0)
    std::fprintf(s.debug, "%sblb=%20.18f pt=%20.18f bub=%20.18f\n", tag, s.curr_box->lb[index],
                 s.ptx[index], s.curr_box->ub[index]);
}

// The emptiness a pass found is overruled while the incumbent lies in the box: the box is
// widened back to it in the atomic model.
int overrule_emptiness(GopSearchState *s, int *infeas, const char *what, const char *tag) {
  // Without the incumbent in the box this returns before the integer test, and infeas keeps the
  // pass's verdict. With it, an emptiness found by the pass or by the integer rounding leads to
  // the widening.
  if (!s->relax.bestin || !(*infeas || gopbbman_box_int_empty(s))) return 0;
  debug_outside(*s, what, tag);
  ZK_CALL(gopbbman_widen_and_reload(s, s->Amodel));
  *infeas = 0;
  return 0;
}

// The box is dropped when the pass proved it empty (with the incumbent in it only when the
// integer rounding still finds no integer point).
bool drop_box(GopSearchState *s, int infeas, int event, const char *text) {
  // The integer test also rounds curr_box, so a surviving box leaves with whole bounds on its
  // integer columns: [1.2, 3.7] becomes [2, 3], while [1.2, 1.8] holds no whole value and drops
  // the box. overrule_emptiness has cleared infeas whenever bestin is set, so a box with the
  // incumbent can be dropped only through this test.
  if (!infeas && !gopbbman_box_int_empty(s)) return false;
  if (s->debug) std::fprintf(s->debug, "Line %d: %s\n", __LINE__, text);
  if (s->relax.bestin) {
    s->loop.marks.event = event;
    if (s->debug) {
      std::fprintf(s->debug, "*** ERR: discard a solution ***\n");
      gopbbman_debug_box_columns(s->debug, "", s->curr_box, s->ptx.data(), s->var_types.data());
    }
  }
  return true;
}

// The incumbent back into the box when the pass moved a bound past it.
int restore_incumbent(GopSearchState *s, const char *what, const char *tag, int event) {
  // bestin still holds the answer from before the pass, so a fresh holds_incumbent that disagrees
  // shows the incumbent was lost on the way. This has to follow drop_box, whose rounding can move
  // bounds as well.
  if (!s->relax.bestin || holds_incumbent(*s)) return 0;
  debug_outside(*s, what, tag);
  ZK_CALL(gopbbman_widen_and_reload(s, s->Omodel));
  // A second miss is recorded in marks.event and logged but is not an error: the pass goes on, and
  // its closing refresh of bestin then turns the flag off.
  if (!holds_incumbent(*s)) {
    s->loop.marks.event = event;
    if (s->debug)
      gopbbman_debug_box_columns(s->debug, "", s->curr_box, s->ptx.data(), s->var_types.data());
  }
  return 0;
}

// A: the objective cutoff with the linear rows over Omodel.
int linear_pass(GopSearchState *s, int *dropped) {
  if (s->loop.cons_prop_lp_mode != 2) return 0;
  // Pass 1 skips the linear propagation when reduced_bound_done is set and a feasible point is
  // known; from pass 2 on these flags no longer matter.
  if (s->niter < 2 && s->reduced_bound_done && s->om_feas) return 0;
  if (s->debug) std::fprintf(s->debug, "Line %d: Begin constraint propogation 2\n", __LINE__);
  ZK_CALL(gopbbman_propagation_time(s, s->Imodel, nullptr));
  int infeas = 0;
  ZK_CALL(consprop_objective_cutoff(s->Omodel, s->Imodel, s->curr_box, s->obj_coefs.data(),
                                    s->mat_coefs.data(), s->setup.derived.sense, &s->glob_ceilval,
                                    &infeas, s->width_tol, s->setup.start, s->niter == 1));
  ZK_CALL(overrule_emptiness(s, &infeas, "cons_prop_LP_mode>=2", "2"));
  if (drop_box(s, infeas, kEventLinearDrop,
               "888-7 Discard current box after 2-nd constraint propogation")) {
    *dropped = 1;
    return 0;
  }
  ZK_CALL(restore_incumbent(s, "cons_prop_LP_mode>=1", "", kEventLinearMiss));
  s->relax.bestin = holds_incumbent(*s);
  if (s->debug) std::fprintf(s->debug, "Line %d: Exit constraint propogation 2\n", __LINE__);
  return 0;
}

// B: the objective cutoff on the objective variable and the box in both working models.
int load_box(GopSearchState *s) {
  GopBoxList *b = s->curr_box;
  // The cutoff comes before both loads so that the models receive the box after it has been
  // applied.
  ZK_CALL(gopbbman_objective_cutoff(b, s->Omodel, s->Amodel, s->Cmodel, s->obj_var,
                                    s->setup.derived.sense, s->glob_ceilval, b->floorval[0],
                                    kCutoffFloorMargin));
  const int nint = s->loop.n_intvar;
  ZK_CALL(gopbbman_load_box(s->Omodel, b, s->var_types.data(), nint, 1));
  if (s->debug) std::fprintf(s->debug, "Line %d: Box loaded to Om\n", __LINE__);
  ZK_CALL(gopbbman_load_box(s->Amodel, b, s->relax_types.data(), nint, 1));
  const int variant = s->flg_entry_model && s->niter == 1 ? 1 : 0;
  // The auxiliaries have no bounds in the box; theirs are evaluated from their defining rows,
  // which needs the box's columns loaded into Amodel first.
  ZK_CALL(gopbbman_init_aux_bounds(s->Amodel, om_count(*s), variant));
  if (s->debug) std::fprintf(s->debug, "Line %d: After Amodel bound eval\n", __LINE__);
  // The cut rounds start from the atomic model's point of the box.
  gop_box_relax_start_points(s);
  return 0;
}

bool runs_nonlinear_pass(GopSearchState *s) {
  if (!s->loop.cons_prop_nl_mode) return false;
  int linearity = 0;
  // A failed parameter read counts as "do not run": the nonlinear pass is skipped and the error
  // code is not handed on.
  if (model_get_int_param(s->Amodel, ZK_IPARAM_NLP_LINEARITY, &linearity) != 0 || linearity != 0)
    return false;
  if (s->reduced_bound_done && s->om_feas && s->niter < 2)
    return s->linearizable_ops && s->nonlinear_ops;
  return true;
}

// C: propagation over the atomic model's rows.
int nonlinear_pass(GopSearchState *s, int *dropped) {
  if (!runs_nonlinear_pass(s)) return 0;
  FILE *f = s->debug;
  if (f) std::fprintf(f, "Line %d: Begin NL constraint propogation\n", __LINE__);
  const int n = om_count(*s);
  int first = 0;
  if (s->niter == 1 && s->opt_model_mode != 2) {
    if (s->setup.snapshot.gop.gop_maxwidmd == 0)
      ZK_CALL(consprop_wide_special_args(s->Amodel, s->Imodel, s->curr_box, n, s->setup.start));
    // Only a model with linearizable operations and no nonlinear ones keeps first at 0 here. On
    // later passes, or with opt_model_mode 2, first is 0 whatever the operations are.
    first = !(s->linearizable_ops && !s->nonlinear_ops);
  }
  ZK_CALL(gopbbman_propagation_time(s, s->Amodel, s->Imodel));
  int infeas = 0;
  ZK_CALL(consprop_propagate(s->Amodel, s->Imodel, s->curr_box, n, s->setup.derived.sense,
                             &s->glob_ceilval, &infeas, s->width_tol, s->setup.start, first));
  // The callback and the time limit are looked at before the emptiness is judged, so a stop
  // requested during the propagation ends the search instead of dropping the box.
  ZK_CALL(gopbbman_callback_check(s->Imodel, s->setup.start, s->setup.derived.time_limit));
  ZK_CALL(overrule_emptiness(s, &infeas, "cons_prop_NL_mode", "4"));
  if (drop_box(s, infeas, kEventNonlinearDrop,
               "888-12 Discard current box after NL constraint propogation")) {
    *dropped = 1;
    return 0;
  }
  ZK_CALL(restore_incumbent(s, "cons_prop_NL_mode", "5", kEventNonlinearMiss));
  if (f) {
    double ratio = 1;
    gopbbman_box_size_ratio(s->Omodel, s->curr_box, s->loop.branch_flags.data(), &ratio);
    std::fprintf(f, "Line %d: Current box reduce ratio from Om: bx_redrt=%e rep_rat=%e\n", __LINE__,
                 ratio, s->setup.snapshot.gop.gop_rep_rat);
  }
  // Omodel was loaded before this pass, so the bounds that the pass moved have to be written to it
  // again.
  ZK_CALL(gopbbman_load_box(s->Omodel, s->curr_box, s->var_types.data(), s->loop.n_intvar, 1));
  s->relax.bestin = holds_incumbent(*s);
  if (f) std::fprintf(f, "Line %d: Exit NL constraint propogation\n", __LINE__);
  return 0;
}

// Whether an integer column enters a nonlinear term or a row with nonlinear terms: then the
// relaxation cannot keep the integer variables as they are.
bool integers_only_linear(const GopSearchState &s) {
  // Returns true when every non-continuous column stays out of nonlinear terms and nonlinear rows.
  // The matrix is stored by column: a column with begin 4 and length 3 owns entries 4, 5 and 6.
  // Entries with value 0 do not count, and without a constraint list only branch_flags decides.
  const SolverModel *om = s.Omodel;
  const InstructionList *con = om->nlp_code->lists[1];
  const int n = std::min<int>(om->num_cols, static_cast<int>(s.relax_types.size()));
  for (int j = 0; j < n; ++j) {
    if (s.relax_types[j] == 'C') continue;
    if (s.loop.branch_flags[j]) return false;
    const int32_t begin = om->col_begin[j], end = begin + om->col_len[j];
    for (int32_t k = begin; k < end; ++k) {
      const int32_t i = om->a_rows[k];
      if (om->a_values[k] != 0.0 && con && i < con->num_rows && con->row_nonlinear[i]) return false;
    }
  }
  return true;
}

// D.3: the pure-LP-integer flag of the pass.
void pure_lp_integer_flag(GopSearchState *s) {
  // The matrix scan runs only while there are integer variables, box_ndx is -1 and the memory is
  // still 0. Once it succeeds, the memory stays 1 as far as this function goes, and later passes
  // take the flag from it without scanning.
  GopBoxRelax &r = s->relax;
  r.pure_lp_int = 0;
  if (s->loop.n_intvar > 0 && s->box_list->box_ndx == -1 && r.pure_lp_int_memory == 0) {
    r.pure_lp_int = integers_only_linear(*s) ? 1 : 0;
    r.pure_lp_int_memory = std::max(r.pure_lp_int_memory, r.pure_lp_int);
  }
  if (r.pure_lp_int_memory == 1) r.pure_lp_int = 1;
  if (r.pure_lp_int && s->debug)
    std::fprintf(s->debug, "Line %d: PURE LP integer variables.\n", __LINE__);
  const double d = gopbbman_reldiff(s->setup.snapshot.gop.gop_optchkmd, s->curr_box->floorval[0],
                                    s->reopt.start_floorval, s->setup.snapshot.flttol);
  // From pass 2 on, a floor that differs from start_floorval by more than widtol clears the flag
  // for this pass: with widtol 0.001 and d 0.02, pure_lp_int becomes 0 and improved_bound 1. The
  // memory is untouched, so the next call starts from 1 again.
  if (s->niter >= 2 && r.pure_lp_int && d > s->setup.snapshot.widtol) {
    r.pure_lp_int = 0;
    r.improved_bound = 1;
  }
}

int free_records(SolverModel *model) {
  model_free_solver_memory(model);
  return model_free_lpsolution(&model->lp_solution);
}

}  // namespace

// Without `types` each column is listed as 'C'. `x` must hold at least box->nvars values.
void gopbbman_debug_box_columns(FILE *log, const char *prefix, const GopBoxList *box,
                                const double *x, const char *types) {
  if (!log) return;
  for (int j = 0; j < box->nvars; ++j)
    std::fprintf(log, "%s    X000000%d    %20.15f    %20.15f    %20.15f   %c\n", prefix, j,
                 box->lb[j], x[j], box->ub[j], types ? types[j] : 'C');
}

int gopbbman_box_int_empty(GopSearchState *s) {
  if (s->loop.n_intvar < 1) return 0;
  return gopbbman_box_round_int(s->curr_box, s->relax_types.data(), s->loop.n_intvar) == 3;
}

// The box is widened before it is loaded, since the load copies its bounds into the model. The
// auxiliary bounds come last because they depend on the loaded columns.
int gopbbman_widen_and_reload(GopSearchState *s, SolverModel *model) {
  gopbbman_box_widen_to_point(s->curr_box, s->ptx.data());
  const char *types = model == s->Amodel ? s->relax_types.data() : s->var_types.data();
  ZK_CALL(gopbbman_load_box(model, s->curr_box, types, s->loop.n_intvar, 1));
  if (model == s->Amodel) ZK_CALL(gopbbman_init_aux_bounds(s->Amodel, om_count(*s), 0));
  return 0;
}

int gopbbman_propagation_time(GopSearchState *s, SolverModel *a, SolverModel *b) {
  const double T = s->setup.derived.time_limit;
  if (T < 0) return 0;
  const PackedTimeStamp now = tstamp_now();
  const double E = tstamp_whole_seconds(tstamp_diff(&now, &s->setup.start));
  if (E >= T) return ZKERR_TIME_LIMIT;
  // The cast cuts the fraction off: with a limit of 10.5 and 8 seconds spent, 2.5 becomes 2. A
  // negative limit means no limit and has already returned without touching the models' settings.
  const int left = static_cast<int>(T - E);
  ZK_CALL(model_set_int_param(a, ZK_IPARAM_SOLVER_TIMLMT, left));
  if (b) ZK_CALL(model_set_int_param(b, ZK_IPARAM_SOLVER_TIMLMT, left));
  return 0;
}

int gopbbman_box_propagation(GopSearchState *s, int *dropped) {
  *dropped = 0;
  ZK_CALL(linear_pass(s, dropped));
  if (*dropped) return 0;
  ZK_CALL(load_box(s));
  ZK_CALL(nonlinear_pass(s, dropped));
  if (*dropped) return 0;
  ZK_CALL(free_records(s->Omodel));
  // Taken once, on pass 1 and after both propagation passes, so the unboundedness check sees the
  // objective variable's narrowed bounds.
  if (s->opt_model_mode == 2 && s->obj_var >= 0 && s->niter == 1) {
    s->setup.obj_lbn = s->curr_box->lb[s->obj_var];
    s->setup.obj_unb = s->curr_box->ub[s->obj_var];
    if (s->debug)
      std::fprintf(s->debug, "Line %d: Set obj bnd for unbnd: obj_lbn=%20.18f obj_ubn=%20.18f\n",
                   __LINE__, s->setup.obj_lbn, s->setup.obj_unb);
  }
  pure_lp_integer_flag(s);
  // Cmodel may still be null at this point, unlike Omodel, which the passes have already used.
  if (s->Cmodel) ZK_CALL(free_records(s->Cmodel));
  return 0;
}
