#include "global/gop_termination.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "core/timestamp.h"
#include "global/gop_analysis.h"
#include "global/gop_box_prune.h"
#include "global/gop_boxlist.h"
#include "global/gop_search_state.h"
#include "model/model_stats.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kLogBit = 2;  // ZK_IPARAM_GOP_PRINTLEVEL: lines through the log callback
constexpr int kReducedBoundMode = 3;

bool stopped_by_limit(const GopSearchState &s) {
  return s.time_expired || s.iter_expired || s.branch_expired;
}

// Step 1: the incumbent boxes that hold distinct solutions.
int select_incumbent_boxes(GopSearchState *s) {
  if (s->n_incumbent_sol < 1 || !s->incumbent_boxes) return 0;
  return gopbbman_select_incumbent_boxes(s->incumbent_boxes, &s->n_incumbent_sol, s->ptx.data(),
                                         s->glob_objval, s->setup.snapshot.gop.gop_optchkmd,
                                         gop_search_opttol(*s), kIncumbentBoxDistance,
                                         s->setup.snapshot.flttol);
}

double lowest_floor(const GopBoxList *list, int count) {
  double floor = 1e30;
  for (int k = 0; list && k < count && k <= list->box_ndx; ++k)
    floor = std::min(floor, list->floorval[k]);
  return floor;
}

// The bound of a search whose box list ran empty: every part of the root box was closed by its
// relaxation or propagation, dropped or kept around the incumbent for a floor that met the
// incumbent's value (of then, never below today's), or finished unproven for its narrowness. The
// running bound the loop kept on the way only rises with the lowest open box, so it lags behind
// the boxes the last passes closed.
double finished_floor(const GopSearchState &s) {
  return std::min(s.glob_objval, s.loop.narrow_floor);
}

// Step 3: the final lower bound. While boxes stay open the loop's global lower bound stands,
// capped at the incumbent's value; an equation search counts as solved only when the boxes kept
// around its solutions reach 0.
void final_floor(GopSearchState *s) {
  const bool open_boxes = s->box_list && s->box_list->box_ndx >= 0;
  if (s->opt_model_mode != 0 && s->om_feas && s->flg_gopbandb_fin && s->errorcode == 0)
    s->glob_floorval = finished_floor(*s);
  if (s->n_incumbent_sol >= 1 && s->errorcode == 0) {
    if (s->opt_model_mode != 0) {
      s->glob_floorval = std::min(s->glob_floorval, s->loop.narrow_floor);
      if (s->om_feas) s->glob_floorval = std::min(s->glob_floorval, s->glob_objval);
    } else {
      s->glob_floorval = 0;
    }
  }
  if (s->opt_model_mode != 0) return;
  if (open_boxes) s->glob_floorval = lowest_floor(s->incumbent_boxes, s->n_incumbent_sol);
  if (s->glob_floorval > gop_search_opttol(*s)) {
    s->n_incumbent_sol = 0;
    s->glob_floorval = 1e30;
    s->om_feas = 0;
  }
}

// Global optimality needs the final gap closed: a box finished for its narrowness with a floor
// below the incumbent may hold a better point.
bool gap_closed(const GopSearchState &s) {
  if (s.opt_model_mode == 0) return true;
  return gop_search_reldiff(s, s.glob_objval, s.glob_floorval) <= gop_search_opttol(s);
}

void final_gap(GopSearchState *s) {
  if (!s->om_feas) return;
  s->opt_gap = s->incumbent.status_candidate == kSolStatusUnbounded
                   ? 1e30
                   : std::min(s->opt_gap, gop_search_reldiff(*s, s->glob_objval, s->glob_floorval));
}

void debug_counts(const GopSearchState &s) {
  FILE *f = s.debug;
  if (!f) return;
  const GopBoxList *l = s.box_list;
  std::fprintf(f, "\n********************* final solution *********************\n");
  std::fprintf(f, "999 No. of iterations in GOP: %d \n", s.niter);
  std::fprintf(f, "999 No. of box nodes in GOP: %d \n", l ? l->num_nodes : 0);
  std::fprintf(f, "999 No. of tree depth in GOP: %d \n", l ? l->max_depth : 0);
}

void debug_status(const GopSearchState &s) {
  FILE *f = s.debug;
  if (!f) return;
  std::fprintf(f,
               "\nFinal status: glob_optimality=%d n_incumbent_sol=%d clinearity=%d om_feas=%d\n",
               s.glob_optimality, s.n_incumbent_sol, s.clinearity, s.om_feas);
  std::fprintf(
      f, "    errorcode=%d time_expired=%d iter_expired=%d branch_expired=%d flg_gopbandb_fin=%d\n",
      s.errorcode, s.time_expired, s.iter_expired, s.branch_expired, s.flg_gopbandb_fin);
}

// Step 12: the global record's fields.
void write_record(GopSearchState *s, int n_before) {
  GopSolution *g = s->Imodel->gop_solution;
  if (!g) return;
  const GopBoxList *l = s->box_list;
  g->status = s->GOPstatus;
  g->n_incumbent_sol = n_before;
  g->n_incumbent_final = s->n_incumbent_sol;
  g->bb_iters = s->niter;
  g->opt_gap = std::min(s->opt_gap, 1e30);
  g->active_boxes = l ? l->box_ndx + 1 : 0;
  if (l) {
    g->boxes = l->num_nodes;
    g->max_depth = l->max_depth;
  }
  const PackedTimeStamp now = tstamp_now();
  g->tot_time = static_cast<int32_t>(tstamp_whole_seconds(tstamp_diff(&now, &s->setup.start)));
  g->best_bound = s->setup.derived.sense * s->glob_floorval;
  g->first_time = s->reopt.first_incumbent_time;
  g->best_time = s->reopt.latest_incumbent_time;
  g->lp_count = s->reopt.counters.lp_count;
  g->nlp_count = s->reopt.counters.nlp_count;
  g->mip_count = s->reopt.counters.mip_count;
  g->mip_branches = s->reopt.counters.mip_branch;
  g->new_sol = s->loop.marks.new_incumbent;
  if (MipSolution *mip = s->Imodel->mip_solution) mip->best_bound = g->best_bound;
}

// Step 13: the closing lines to the user.
void tell_user(const GopSearchState &s) {
  SolverModel *im = s.Imodel;
  if (!im->log_cb || !(s.setup.snapshot.gop.gop_printlevel & kLogBit)) return;
  im->log_cb(im, "\n\nTerminating global search ...\n\n", im->log_cb_data);
  if (s.errorcode != 0) {
    char line[48];
    std::snprintf(line, sizeof line, "Error Return Code: %d\n\n", s.errorcode);
    im->log_cb(im, line, im->log_cb_data);
  }
  if (im->gop_solution) model_report_gop_summary(im);
}

// Step 14: the closing block of the debug log.
void debug_record(const GopSearchState &s) {
  FILE *f = s.debug;
  if (!f) return;
  if (s.glob_optimality)
    std::fprintf(f, "\n\nGLOBAL OPTIMUM is found. Incumbent sol no.: %d\n", s.n_incumbent_sol);
  else
    std::fprintf(f, "\n\nCannot reach global.\n");
  const GopSolution *g = s.Imodel->gop_solution;
  if (!g) return;
  std::fprintf(f, "\nCPU time used in global optimization: %8.2f sec\n",
               tstamp_cpu_seconds() - s.setup.cpu_start);
  std::fprintf(f, "\nGOPstatus=%d\n", g->status);
  std::fprintf(f, "gop_iter=%f\n", g->bb_iters);
  std::fprintf(f, "gop_box=%d\n", g->boxes);
  std::fprintf(f, "active_boxes=%d\n", g->active_boxes);
  std::fprintf(f, "max_depth=%d\n", g->max_depth);
  std::fprintf(f, "GOPtotaltime=%d\n", g->tot_time);
  std::fprintf(f, "bestobj  =%20.18f\n", g->obj);
  std::fprintf(f, "bestbound=%20.18f\n", g->best_bound);
  std::fprintf(f, "opt_gap=%f\n", g->opt_gap);
  std::fprintf(f, "LP_count=%f\n", g->lp_count);
  std::fprintf(f, "NLP_count=%f\n", g->nlp_count);
  std::fprintf(f, "MIP_count=%f\n", g->mip_count);
  std::fprintf(f, "sim_iter=%f\n", g->sim_iters);
  std::fprintf(f, "ipm_iter=%f\n", g->bar_iters);
  std::fprintf(f, "nlp_iter=%f\n", g->nlp_iters);
  std::fprintf(f, "mip_branch=%f\n", g->mip_branches);
  std::fprintf(f, "num_lufact_ok=%d\n", g->refactor_ok);
  std::fprintf(f, "num_lufact_stb=%d\n", g->refactor_stb);
  std::fprintf(f, "num_lufact_tot=%d\n", g->refactor_total);
  std::fprintf(f, "best_iter=%f\n", g->best_iter);
}

int ensure_saved_bounds(NlpVarTable *v, const double *lo, const double *hi) {
  const size_t n = static_cast<size_t>(std::max(v->capacity, std::max(v->count, 1)));
  if (!v->start_lower) v->start_lower = static_cast<double *>(std::calloc(n, sizeof(double)));
  if (!v->start_upper) v->start_upper = static_cast<double *>(std::calloc(n, sizeof(double)));
  if (!v->start_lower || !v->start_upper) return ZKERR_OUT_OF_MEMORY;
  std::memcpy(v->start_lower, lo, sizeof(double) * static_cast<size_t>(v->count));
  std::memcpy(v->start_upper, hi, sizeof(double) * static_cast<size_t>(v->count));
  return 0;
}

// Step 15: a reduced-bound run leaves the region it could not exclude (the best box, the box it
// stopped in and every box still open, as their hull) in the saved-bound arrays of its model.
// Other runs leave those arrays alone: they are the bounds later runs on the model start from.
int leave_final_region(GopSearchState *s) {
  if (s->opt_model_mode != kReducedBoundMode || !s->Imodel->nlp_code) return 0;
  NlpVarTable *v = &s->Imodel->nlp_code->vars;
  const int n = v->count;
  if (!s->curr_box || s->curr_box->nvars < n) return 0;
  std::free(v->start_lower);
  std::free(v->start_upper);
  v->start_lower = v->start_upper = nullptr;
  bool made = false;
  if (s->om_feas && s->best_box && s->best_box->box_ndx >= 0) {
    if (int rc = ensure_saved_bounds(v, s->best_box->lb, s->best_box->ub)) return rc;
    made = true;
  }
  if (!s->flg_gopbandb_fin && !made) {
    if (int rc = ensure_saved_bounds(v, s->curr_box->lb, s->curr_box->ub)) return rc;
    made = true;
  }
  while (s->box_list && s->box_list->box_ndx >= 0) {
    if (int rc = gopbbman_box_take_last(s->box_list, s->curr_box)) return rc;
    if (!made) {
      if (int rc = ensure_saved_bounds(v, s->curr_box->lb, s->curr_box->ub)) return rc;
      made = true;
    }
    gopbbman_widen_saved_bounds(n, v->start_lower, v->start_upper, s->curr_box->lb, s->curr_box->ub,
                                v->start_lower, v->start_upper);
  }
  return made ? 0 : ensure_saved_bounds(v, v->lower, v->upper);
}

}  // namespace

int gopbbman_final_status(const GopSearchState &s) {
  if (s.glob_optimality) return kSolStatusOptimal;
  if (!s.flg_gopbandb_fin && s.errorcode != 0) return s.GOPstatus;
  const int candidate = s.incumbent.status_candidate;
  if (candidate == kSolStatusUnbounded || candidate == kGopStatusBounded) return candidate;
  if (s.GOPstatus == kSolStatusUnbounded || s.GOPstatus == kGopStatusBounded) return s.GOPstatus;
  // A search that holds an incumbent never calls the model infeasible, whatever became of the
  // incumbent's box.
  if (s.n_incumbent_sol > 0 || s.om_feas || s.clinearity == 0) return s.GOPstatus;
  if (s.errorcode == 0 && !stopped_by_limit(s)) return kSolStatusInfeasible;
  return s.GOPstatus;
}

void gopbbman_settle_search(GopSearchState *s) {
  const int n_before = s->n_incumbent_sol;
  const int selected = select_incumbent_boxes(s);
  if (selected != 0) {
    // The choice failed: nothing is proven, and the failure is the call's code.
    if (s->errorcode == 0) s->errorcode = selected;
    s->flg_gopbandb_fin = 0;
  } else {
    final_floor(s);
  }
  final_gap(s);
  debug_counts(*s);
  s->glob_optimality = s->n_incumbent_sol >= 1 && s->clinearity == 1 && s->om_feas &&
                       s->flg_gopbandb_fin && !stopped_by_limit(*s) && s->errorcode == 0 &&
                       gap_closed(*s);
  debug_status(*s);
  s->GOPstatus = gopbbman_final_status(*s);
  if (s->errorcode == 0 && s->clinearity == 0) s->errorcode = ZKERR_GOP_FUNC_NOT_SUPPORTED;
  write_record(s, n_before);
  const int region = leave_final_region(s);
  if (s->errorcode == 0) s->errorcode = region;
  tell_user(*s);
  debug_record(*s);
}
