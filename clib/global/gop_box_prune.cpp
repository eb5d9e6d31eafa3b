/*
 * Decides whether the current box is finished once its bounds are known, by comparing its floor
 * with the incumbent value. Gap and fathoming tests run first, then the candidate step, then the
 * drop for convex relaxations, and last the reduced unboundedness check. The first test that
 * applies sets *fate to kFinished and ends the sequence. A finished box either joins
 * incumbent_boxes, when it holds the incumbent, or is only logged as dropped. opt_gap and best_box
 * are updated along the way, and later steps read the floor that earlier ones may have raised.
 */
#include "global/gop_box_prune.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error_path.h"
#include "global/gop_box_propagation.h"
#include "global/gop_box_tighten.h"
#include "global/gop_boxlist.h"
#include "global/gop_incumbent.h"
#include "global/gop_measures.h"
#include "global/gop_search_state.h"
#include "model/model_params.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "zunka.h"

namespace {

constexpr int kLogBit = 2;              // ZK_IPARAM_GOP_PRINTLEVEL: lines through the log callback
constexpr int kCoreUnboundedCheck = 2;  // bit of ZK_IPARAM_GOP_CORELEVEL
constexpr int kOptModeReducedCheck = -2;
constexpr double kEpsxCeiling = 100;
// A floor must lie above this value to count as finite; -1e30 lies below it.
constexpr double kBoundedFloor = -9.999e29;

int maxwidmd(const GopSearchState &s) {
  return s.setup.snapshot.gop.gop_maxwidmd;
}
double epsl0(const GopSearchState &s) {
  return std::min(10 * gop_search_opttol(s), 0.999);
}

// The stored gap is capped at 1e30, and nothing is stored when Imodel has no solution record.
void store_gap(GopSearchState *s) {
  if (GopSolution *g = s->Imodel->gop_solution) g->opt_gap = std::min(s->opt_gap, 1e30);
}

// Only writes the log; the caller is the one that marks the box as finished.
void drop_box(const GopSearchState &s, const char *label, double gap) {
  FILE *f = s.debug;
  if (!f) return;
  std::fprintf(f, "%s Discard current; box - box_ndx=%d gceil - cflr = %20.19f\n", label,
               s.box_list->box_ndx, gap);
  if (!s.relax.bestin) return;
  std::fprintf(f, "*** ERR: %s miss a solution ***\n", label);
  gopbbman_debug_box_columns(f, "", s.curr_box, s.ptx.data(), s.var_types.data());
}

// Step 2: a linearized model whose MIP relaxation keeps solving without a new incumbent loosens
// the relaxation's DELTATOL step by step, and at last lifts the floor to the incumbent.
void loosen_lnz_mip(GopSearchState *s) {
  GopBoxRelax &r = s->relax;
  // A new incumbent restarts the whole sequence: the state returns to 0 and epsx to the configured
  // deltatol.
  if (s->incumbent.new_incumbent) {
    s->loop.epsx_state = 0;
    r.epsx = s->setup.snapshot.deltatol;
    return;
  }
  if (!r.lin_mip_optimal || !(r.better_mip_point || r.cm_mip == 1) || s->obj_var < 0) return;
  const double before = r.epsx;
  switch (s->loop.epsx_state) {
    case 0:
      r.epsx = 0;
      s->loop.epsx_state = 1;
      break;
    case 1:
      r.epsx = s->Imodel->env->nlp_params->gop_deltatol;
      s->loop.epsx_state = 2;
      break;
    default:
      // epsx grows tenfold per call until it exceeds the ceiling: 50 becomes 500, and the call
      // after that leaves epsx alone and raises the floor to glob_objval, so that the gap tests
      // can close the box. Without this last step the box could keep solving with no progress.
      if (r.epsx <= kEpsxCeiling) {
        r.epsx *= 10;
      } else {
        double &floor = s->curr_box->floorval[0];
        if (s->debug)
          std::fprintf(s->debug,
                       "Line %d: Lnz-MIP gets sol, FORCED move flr from %20.18f to %20.18f\n",
                       __LINE__, floor, s->glob_objval);
        floor = s->glob_objval;
      }
      break;
  }
  if (s->debug)
    std::fprintf(s->debug, "Line %d: Lnz-MIP gets sol, move epsx from %e to %e\n", __LINE__, before,
                 r.epsx);
}

// Both gaps must close: the incumbent against the floor within the tolerance, and the box's own
// point against the floor within the looser epsl0.
bool gap_closed(const GopSearchState &s, double gap, double boxgap) {
  return std::fabs(gap) <= gop_search_opttol(s) && std::fabs(boxgap) <= epsl0(s);
}

double box_gap(const GopSearchState &s) {
  const GopBoxList *b = s.curr_box;
  // A box without a kPointBest point gets 1e30, which is above epsl0's cap, so gap_closed cannot
  // hold for it.
  return b->mptype[0] == kPointBest ? gop_search_reldiff(s, b->ptval[0], b->floorval[0]) : 1e30;
}

// Step 6: a box whose floor meets or passes the incumbent.
bool fathomed(const GopSearchState &s, double gap, bool *keep) {
  // The gap is negative when the floor has passed the incumbent. With a tolerance of 1e-4, -2e-4
  // is beyond, 5e-5 is met (given maxwidmd 0 and a feasible point), and 2e-4 is neither. A box
  // finished only by the positive floor under opt_model_mode 0 is not kept, even with the
  // incumbent in it.
  const bool beyond = gap <= -gop_search_opttol(s);
  const bool met = maxwidmd(s) == 0 && std::fabs(gap) <= gop_search_opttol(s) && s.om_feas;
  *keep = s.relax.bestin && (beyond || met);
  return beyond || met || (s.opt_model_mode == 0 && s.curr_box->floorval[0] > gop_search_opttol(s));
}

int copy_best_box(GopSearchState *s, double gap) {
  ZK_CALL(gopbbman_box_copy(s->curr_box, s->best_box));
  s->opt_gap = gap;
  return 0;
}

// Step 8: the candidate of the box against the best box and the gap.
int follow_candidate(GopSearchState *s, bool *at_optimality) {
  const double floor = s->curr_box->floorval[0], objval = s->reopt.objval;
  // With no feasible point yet, the current box replaces best_box unconditionally. This return and
  // the next one also skip the width test below, leaving *at_optimality as it came.
  if (!s->om_feas) return copy_best_box(s, gop_search_reldiff(*s, objval, floor));
  if (!s->relax.bestin) return 0;
  if (gopbbman_box_contains(s->best_box, s->ptx.data(), nullptr)) {
    const double d = gop_search_reldiff(*s, objval, floor);
    // When best_box already contains the incumbent, the current box takes its place only if its
    // gap is no larger.
    if (d <= s->opt_gap) ZK_CALL(copy_best_box(s, d));
  } else if (gopbbman_is_better(s->Imodel, s->glob_objval, objval)) {
    ZK_CALL(copy_best_box(s, gop_search_reldiff(*s, objval, floor)));
  }
  // Under maxwidmd 1 a closed gap is not enough: a box whose widest flagged variable still exceeds
  // widtol loses its optimality mark and stays in work.
  if (maxwidmd(*s) == 1 && *at_optimality) {
    double width = -1e30;
    int index = -1;
    gopbbman_box_widest_var(s->curr_box, s->loop.branch_flags.data(), &width, &index);
    if (width > s->setup.snapshot.widtol) *at_optimality = false;
  }
  return 0;
}

// Step 9: a box of a convex relaxation that the incumbent's value already bounds.
bool dropped_by_conv_sol(GopSearchState *s) {
  // The gap is stored even when the box is then not dropped.
  if (s->om_feas && s->relax.bestin) store_gap(s);
  if (maxwidmd(*s) != 0 || !s->relax.flg_conv_sol) return false;
  const double gap3 = gop_search_reldiff(*s, s->glob_objval, s->curr_box->floorval[0]);
  // The two cases exclude each other through the size of gap3: `closed` needs the floor to meet
  // the incumbent value, `no_solution` needs it to differ and to be positive under opt_model_mode
  // 0.
  const bool closed =
      std::fabs(gap3) <= gop_search_opttol(*s) &&
      (s->opt_model_mode == 0 || (s->opt_model_mode == 1 && s->n_incumbent_sol >= 1));
  const bool no_solution = std::fabs(gap3) > gop_search_opttol(*s) && s->opt_model_mode == 0 &&
                           s->curr_box->floorval[0] > gop_search_opttol(*s);
  if (s->debug) std::fprintf(s->debug, "Line %d: opt_gap = %20.19f  \n", __LINE__, s->opt_gap);
  if (!closed && !no_solution) return false;
  drop_box(*s, "888-13", gap3);
  return true;
}

// Step 10: the initial bounds, once, to the user.
void tell_initial_bounds(const GopSearchState &s) {
  SolverModel *im = s.Imodel;
  if (s.niter != 1 || !im->log_cb || !(s.setup.snapshot.gop.gop_printlevel & kLogBit)) return;
  const bool maximize = s.setup.derived.sense < 0;
  // The search minimizes internally, so for a maximization the bounds change sign and swap places:
  // a ceiling of -5 and a floor of -8 are shown as upper 8 and lower 5.
  const double upper = maximize ? -s.glob_floorval : s.glob_ceilval;
  const double lower = maximize ? -s.glob_ceilval : s.glob_floorval;
  char line[96];
  im->log_cb(im, "\nStarting global search ...\n", im->log_cb_data);
  std::snprintf(line, sizeof line, " Initial upper bound on objective: %+8.6e \n", upper);
  im->log_cb(im, line, im->log_cb_data);
  std::snprintf(line, sizeof line, " Initial lower bound on objective: %+8.6e \n", lower);
  im->log_cb(im, line, im->log_cb_data);
}

// Step 13: the reduced unboundedness check ends with a box of finite floor.
bool settles_reduced_check(GopSearchState *s) {
  const double floor = s->curr_box->floorval[0];
  if (s->setup.snapshot.opt_mode != kOptModeReducedCheck ||
      !(s->setup.snapshot.gop.gop_corelevel & kCoreUnboundedCheck) || floor <= kBoundedFloor)
    return false;
  s->incumbent.status_candidate = kGopStatusBounded;
  if (s->debug) {
    std::fprintf(s->debug, "888-29 Check current model to be not unbounded:\n");
    std::fprintf(s->debug, "  curr_box->floorval[0]=%20.18f obj_lbn=%20.18f obj_unb=%20.18f\n",
                 floor, s->setup.obj_lbn, s->setup.obj_unb);
  }
  return true;
}

int tests_before_candidate(GopSearchState *s, GopBoxFate *fate, bool *at_optimality) {
  const double gap = gop_search_reldiff(*s, s->glob_objval, s->curr_box->floorval[0]);
  *at_optimality = gap_closed(*s, gap, box_gap(*s));
  // A closed gap does not finish the box here. It is passed on to the candidate step, which may
  // still withdraw it because of the box's width.
  if (*at_optimality) return 0;
  bool keep = false;
  if (!fathomed(*s, gap, &keep)) return 0;
  *fate = GopBoxFate::kFinished;
  if (keep) return gopbbman_keep_incumbent_box(s, "555-0-7", gap);
  drop_box(*s, "888-2", gap);
  return 0;
}

}  // namespace

int gopbbman_keep_incumbent_box(GopSearchState *s, const char *label, double gap) {
  GopBoxList *b = s->curr_box;
  if (s->debug)
    std::fprintf(s->debug,
                 "Line %d: %s Current box reaches global optimality, gceil - cflr = %20.19f  "
                 "boxpttyp=%d\n",
                 __LINE__, label, gap, b->mptype[0]);
  // The incumbent is written into the box before the append, so the list receives the box with
  // that point and value. The copy stops at the shorter of ptx and nvars.
  if (s->relax.bestin) {
    std::copy(s->ptx.begin(), s->ptx.begin() + std::min<size_t>(s->ptx.size(), b->nvars), b->pt);
    b->ptval[0] = s->glob_objval;
    b->mptype[0] = kPointBest;
    b->ptinf[0] = 0;
  }
  s->loop.marks.box = 1;
  s->n_incumbent_sol += 1;
  ZK_CALL(gopbbman_box_append(s->incumbent_boxes, b, 0));
  GopSolution *g = s->Imodel->gop_solution;
  if (g) g->n_incumbent_sol = s->n_incumbent_sol;
  if (s->om_feas) {
    // The minimum lets opt_gap shrink but not grow when another box is kept.
    s->opt_gap = std::min(s->opt_gap, gop_search_reldiff(*s, b->ptval[0], b->floorval[0]));
    store_gap(s);
  }
  return 0;
}

int gopbbman_box_optimality(GopSearchState *s, GopBoxFate *fate) {
  *fate = GopBoxFate::kGoOn;
  if (s->debug) std::fprintf(s->debug, "Line %d: Optimality check\n", __LINE__);
  loosen_lnz_mip(s);
  ZK_CALL(gopbbman_incumbent_progress(s));
  bool at_optimality = false;
  ZK_CALL(tests_before_candidate(s, fate, &at_optimality));
  if (*fate == GopBoxFate::kFinished) return 0;
  // With no candidate set and the incumbent in the box, the incumbent itself becomes the
  // candidate, so the step below runs for this box too.
  if (!s->flg_nonc_sol && s->relax.bestin) {
    s->reopt.objval = s->glob_objval;
    s->flg_nonc_sol = 1;
    if (s->debug) std::fprintf(s->debug, "\nBest solution in box \n");
  }
  if (s->flg_nonc_sol) {
    // The gap is computed again although the earlier test did so, because that value is local to
    // tests_before_candidate; the label 555-0-0 needs it as well.
    const double gap = gop_search_reldiff(*s, s->glob_objval, s->curr_box->floorval[0]);
    at_optimality = at_optimality || gap_closed(*s, gap, box_gap(*s));
    ZK_CALL(follow_candidate(s, &at_optimality));
    if (at_optimality) {
      *fate = GopBoxFate::kFinished;
      return gopbbman_keep_incumbent_box(s, "555-0-0", gap);
    }
  }
  if (dropped_by_conv_sol(s)) {
    *fate = GopBoxFate::kFinished;
    return 0;
  }
  tell_initial_bounds(*s);
  ZK_CALL(gopbbman_incumbent_progress(s));
  gopbandb_floor_from_objective_var(s);
  // Comes last because it reads the floor, which has to be the one left by
  // gopbandb_floor_from_objective_var.
  if (settles_reduced_check(s)) *fate = GopBoxFate::kFinished;
  return 0;
}
