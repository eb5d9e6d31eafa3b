#include "global/gop_box_loop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "global/gop_box_lower_bound.h"
#include "global/gop_box_propagation.h"
#include "global/gop_box_prune.h"
#include "global/gop_box_recheck.h"
#include "global/gop_box_tighten.h"
#include "global/gop_boxlist.h"
#include "global/gop_branching.h"
#include "global/gop_debug_files.h"
#include "global/gop_incumbent.h"
#include "global/gop_iterlog.h"
#include "global/gop_search_state.h"
#include "global/gop_split.h"
#include "model/param_access.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "nlp/interval_kernels.h"
#include "simplex/simplex_params.h"
#include "zunka.h"

namespace {

constexpr int kLogFrequency = 100;
constexpr int kDebugLogPasses = 10000;  // the debug log holds the latest this many passes
constexpr int kPassFileBit = 0x8000;    // ZK_IPARAM_GOP_PRINTLEVEL: the file of the latest pass
constexpr int kNoPassFileBit = 0x10000;
constexpr int kLogHeaderEvery = 40;
constexpr int kPrintLevelByte = 0xff;
constexpr int kCoreUnboundedCheck = 2;  // bit of ZK_IPARAM_GOP_CORELEVEL
constexpr int kEventIncumbentDropped = 3;
constexpr int kStatusBoundedCheck = 15;
// The floors above which a box settles an unboundedness check: a floor of exactly -1e29 counts.
const double kBoundedFloor = std::nextafter(-1e29, -1e30);
constexpr double kReducedBoundFloor = -9.999e29;

int elapsed_seconds(const GopSearchState &s) {
  const PackedTimeStamp now = tstamp_now();
  return static_cast<int>(tstamp_whole_seconds(tstamp_diff(&now, &s.setup.start)));
}

// A debug file made afresh: the one this loop made before is replaced, a file of another run or
// of the user is never overwritten (the file is then not written).
FILE *renew_own_file(const char *name, int *made) {
  if (*made) std::remove(gopdebug_path(name).c_str());
  FILE *f = gopdebug_create(name);
  *made = f != nullptr;
  return f;
}

// Step 1: every 10000 passes the debug log begins afresh, so that it holds the latest ones.
void renew_debug_log(GopSearchState *s) {
  GopBoxLoop &l = s->loop;
  if (!s->debug || s->niter < 2 || s->niter % kDebugLogPasses != 0) return;
  if (l.debug_renewed_at == s->niter) return;
  l.debug_renewed_at = s->niter;
  std::fclose(s->debug);
  const char *name = s->opt_model_mode == 1   ? "gopopt.log"
                     : s->opt_model_mode == 2 ? "gopunb.log"
                                              : "gopeqn.log";
  s->debug = renew_own_file(name, &l.debug_renewed);
}

// Step 2 and 3: the time and the iteration limits.
int check_limits(GopSearchState *s) {
  const double T = s->setup.derived.time_limit;
  if (T >= 0 && elapsed_seconds(*s) > T) {
    s->time_expired = 1;
    return ZKERR_TIME_LIMIT;
  }
  const double limit = s->Imodel->simplex_params->lp_itrlmt;
  if (limit > -1 && s->sim_iters + s->bar_iters + s->nlp_iters > limit) {
    s->iter_expired = 1;
    return ZKERR_ITERATION_LIMIT;
  }
  return 0;
}

void write_log_line(GopSearchState *s) {
  if (s->niter < 1) return;
  char line[kIterLineSize], marks[kIterMarkSize];
  gopbbman_iteration_log(s->Imodel, s->curr_box, s->niter, kLogFrequency,
                         s->setup.print_level & kPrintLevelByte, kLogHeaderEvery, s->loop.marks,
                         elapsed_seconds(*s), line, marks, s->setup.derived.sense, s->glob_objval,
                         s->glob_floorval);
}

// The global lower bound from the open boxes and the current one; it never passes the floor of a
// box finished unproven for its narrowness, and with an incumbent never the incumbent's value (a
// box dropped for a floor above it bounds nothing).
void refresh_floor(GopSearchState *s) {
  gopbbman_update_floor(s->box_list, s->curr_box, &s->glob_floorval);
  s->glob_floorval = std::min(s->glob_floorval, s->loop.narrow_floor);
  if (s->om_feas) s->glob_floorval = std::min(s->glob_floorval, s->glob_objval);
}

void record_gap(GopSearchState *s, double gap) {
  s->opt_gap = std::min(s->opt_gap, gap);
  if (GopSolution *g = s->Imodel->gop_solution) g->opt_gap = std::min(s->opt_gap, 1e30);
}

void prepare_pass(GopSearchState *s) {
  s->loop.box_mip = s->om_mip;
  s->relax.cm_mip = s->loop.cm_mip_default;
  s->relax.box_at_optimality = 0;
  s->loop.marks = GopIterMarks{};
  s->relax.bestin = s->om_feas ? gopbbman_box_contains(s->curr_box, s->ptx.data(), nullptr) : 0;
}

// Step 11: the objective variable's bound and the box floor agree.
void floor_on_objective(GopSearchState *s) {
  if (s->obj_var < 0) return;
  GopBoxList *b = s->curr_box;
  double &floor = b->floorval[0];
  if (s->Omodel->obj_sense == -1) {
    floor = std::max(floor, -b->ub[s->obj_var]);
    b->ub[s->obj_var] = -floor;
  } else {
    floor = std::max(floor, b->lb[s->obj_var]);
    b->lb[s->obj_var] = floor;
  }
}

double box_max_width(const GopBoxList &b) {
  double w = 0;
  for (int j = 0; j < b.nvars; ++j) w = std::max(w, b.ub[j] - b.lb[j]);
  return w;
}

void incumbent_as_box_point(GopSearchState *s) {
  GopBoxList *b = s->curr_box;
  std::copy(s->ptx.begin(), s->ptx.begin() + b->nvars, b->pt);
  b->ptval[0] = s->glob_objval;
  b->mptype[0] = kPointBest;
  b->ptinf[0] = 0;
}

int store_optimal_box(GopSearchState *s, double d) {
  ZK_CALL(gopbbman_keep_incumbent_box(s, "555-0-4", d));
  s->niter += 1;
  return 0;
}

enum class BoxTest { kKeep, kDrop, kOptimal };

// Step 13: whether the box can still hold a better point.
BoxTest test_box(const GopSearchState &s, double d) {
  const double opttol = s.setup.snapshot.gop.gop_opttol;
  const int maxwidmd = s.setup.snapshot.gop.gop_maxwidmd;
  if (d <= -opttol) return BoxTest::kDrop;
  if (maxwidmd == 0 && std::fabs(d) <= opttol) {
    if (s.om_feas) return s.relax.bestin ? BoxTest::kOptimal : BoxTest::kDrop;
    if (s.opt_model_mode != 0) return BoxTest::kKeep;
  }
  if (s.opt_model_mode == 0 && s.curr_box->floorval[0] > opttol) return BoxTest::kDrop;
  if (s.om_feas && !s.relax.bestin && std::fabs(d) < 10 * opttol &&
      s.loop.maxwidth < s.setup.snapshot.widtol)
    return BoxTest::kDrop;
  return BoxTest::kKeep;
}

int drop_or_store(GopSearchState *s, double d) {
  const double opttol = s->setup.snapshot.gop.gop_opttol;
  if (s->om_feas && s->relax.bestin) {
    if (s->setup.snapshot.gop.gop_maxwidmd == 0 && std::fabs(d) <= opttol)
      return store_optimal_box(s, d);
    s->loop.marks.event = kEventIncumbentDropped;
  }
  if (s->debug) {
    std::fprintf(s->debug,
                 "Line %d: 888-0 Discard current; box - box_ndx=%d gceil - cflr = %20.19f\n",
                 __LINE__, s->box_list->box_ndx, d);
    if (s->relax.bestin) {
      std::fprintf(s->debug, "*** ERR: 888-0 miss a solution ***\n");
      gopbbman_debug_box_columns(s->debug, "", s->curr_box, s->ptx.data(), s->var_types.data());
    }
  }
  s->niter += 1;
  return 0;
}

// Step 15: the settings every box starts with.
int reset_for_box(GopSearchState *s) {
  s->niter += 1;
  s->flg_nonc_sol = 0;
  s->reopt.objval = s->curr_box->floorval[0];
  s->relax.pure_lp_int = 0;
  gop_box_relax_take(s);
  if (s->flg_entry_model) ZK_CALL(model_set_int_param(s->Omodel, ZK_IPARAM_NLP_USE_ZUNKA_CRASH, 0));
  // The lower side of the previous box may have loosened them to its width tolerance.
  ZK_CALL(model_set_double_param(s->Omodel, ZK_DPARAM_SOLVER_FEASTOL, s->loop.saved_lp_feastol));
  return model_set_double_param(s->Omodel, ZK_DPARAM_NLP_FEASTOL, s->loop.saved_feastol);
}

void settle_status(GopSearchState *s, int status) {
  s->incumbent.status_candidate = status;
  s->GOPstatus = status;
  s->flg_nonc_sol = 0;
}

void debug_unbounded_check(const GopSearchState &s, const char *text, double floor) {
  if (!s.debug) return;
  std::fprintf(s.debug, "Line %d: %s\n", __LINE__, text);
  std::fprintf(s.debug, "  curr_box->floorval[0]=%20.18f obj_lbn=%20.18f obj_unb=%20.18f\n", floor,
               s.setup.obj_lbn, s.setup.obj_unb);
}

// Step 17: an unboundedness check that this box answers.
GopPassStart unboundedness_by_box(GopSearchState *s) {
  if (!(s->setup.snapshot.gop.gop_corelevel & kCoreUnboundedCheck)) return GopPassStart::kProcess;
  const double floor = s->curr_box->floorval[0];
  if (s->setup.snapshot.opt_mode == 2 && floor > kBoundedFloor) {
    debug_unbounded_check(*s, "888-24 Check current model to be not unbounded:", floor);
    settle_status(s, kStatusBoundedCheck);
    return GopPassStart::kLoopEnds;
  }
  if (s->setup.snapshot.opt_mode == -2 && floor > kReducedBoundFloor) {
    debug_unbounded_check(*s, "888-28 Check current model to be not unbounded:", floor);
    s->incumbent.status_candidate = kSolStatusInfeasible;
    s->GOPstatus = kSolStatusInfeasible;
    return GopPassStart::kNextPass;
  }
  return GopPassStart::kProcess;
}

// Step 19: the global floor against the objective variable's bounds of the first box.
GopPassStart unboundedness_by_floor(GopSearchState *s) {
  if (s->opt_model_mode != 2 || s->obj_var < 0 || s->niter < 2) return GopPassStart::kProcess;
  const double f = s->setup.snapshot.flttol, sf = s->setup.derived.sense * s->glob_floorval;
  const bool off = s->Omodel->obj_sense == -1 ? gop_search_reldiff(*s, s->setup.obj_unb, sf) > f
                                              : gop_search_reldiff(*s, sf, s->setup.obj_lbn) > f;
  const char *text = off ? "888-21 Check current model to be not unbounded:"
                         : "888-30 Check current model to be unbounded:";
  if (!off && !s->relax.narrow_repeat) return GopPassStart::kProcess;
  if (s->debug) {
    std::fprintf(s->debug, "Line %d: %s\n", __LINE__, text);
    std::fprintf(s->debug, "  glob_floorval=%20.18f obj_lbn=%20.18f obj_unb=%20.18f\n",
                 s->glob_floorval, s->setup.obj_lbn, s->setup.obj_unb);
  }
  settle_status(s, off ? kStatusBoundedCheck : kSolStatusUnbounded);
  return GopPassStart::kLoopEnds;
}

void iteration_lines(const GopSearchState &s, FILE *f) {
  std::fprintf(f, "\niter. no.= %d, node no. = %d, active box = %d max_depth = %d\n", s.niter,
               s.curr_box->node_no[0], s.box_list->box_ndx + 1, s.box_list->max_depth);
  std::fprintf(f, "000  glob_objval=%20.15f glob_floorval=%20.15f mptype=%d\n", s.glob_objval,
               s.glob_floorval, s.curr_box->mptype[0]);
}

// Step 23: the file that holds the latest pass only.
void write_pass_file(GopSearchState *s) {
  const int32_t print = s->setup.snapshot.gop.gop_printlevel;
  if (!(print & kPassFileBit) || (print & kNoPassFileBit)) return;
  FILE *f = renew_own_file("gop.log", &s->loop.pass_file_made);
  if (!f) return;
  iteration_lines(*s, f);
  std::fprintf(f, "Input Model sequence no: %d flg_entry_model=%d\n",
               s->Imodel->gop_params->gop_sequence_no, s->flg_entry_model);
  std::fprintf(f, "  opt_model_mode=%d Imodel->GOPPam->opt_model_mode=%d\n", s->opt_model_mode,
               s->setup.snapshot.opt_mode);
  std::fclose(f);
}

void debug_pass(const GopSearchState &s) {
  FILE *f = s.debug;
  if (!f) return;
  iteration_lines(s, f);
  if (s.relax.bestin) std::fprintf(f, "\nBest solution in current box\n");
  std::fprintf(f, "\ncurr_floorval=%20.15f\n", s.curr_box->floorval[0]);
}

// Steps 1-8: limits, log line, floor, and the next box.
int fetch_box(GopSearchState *s, GopPassStart *next) {
  renew_debug_log(s);
  if (s->debug) std::fprintf(s->debug, "-------------------------------------------------\n");
  ZK_CALL(check_limits(s));
  write_log_line(s);
  refresh_floor(s);
  const double opttol = s->setup.snapshot.gop.gop_opttol;
  if (s->opt_model_mode == 0 && s->om_feas && s->glob_ceilval < opttol) {
    if (s->debug)
      std::fprintf(s->debug, "Line %d: 555-0-3 Current box reaches feasible sol, gceil = %20.19f\n",
                   __LINE__, s->glob_ceilval);
    record_gap(s, s->glob_ceilval);
    s->box_list->box_ndx = -1;
  }
  if (s->box_list->box_ndx == -1) {
    s->flg_gopbandb_fin = s->errorcode == 0 ? 1 : 0;
    *next = GopPassStart::kLoopEnds;
    return 0;
  }
  ZK_CALL(gopbbman_box_take_next(s->box_list, s->curr_box, s->setup.snapshot.gop.gop_bbsrchmd));
  s->loop.fetched_floor = s->curr_box->floorval[0];
  s->relax.narrow_repeat = 0;
  s->loop.repeat_done = 0;
  s->loop.box_repeats = 0;
  s->upper.decomp_pt = s->decomp_pt_mode;
  *next = GopPassStart::kProcess;
  return 0;
}

// Steps 9-20: the box tests and the box's preparation.
int prepare_box(GopSearchState *s, GopPassStart *next) {
  prepare_pass(s);
  if (s->debug)
    std::fprintf(s->debug, "\niter. no.= %d , node no. = %d , depth = %d\n", s->niter,
                 s->curr_box->node_no[0], s->box_list->max_depth);
  floor_on_objective(s);
  s->loop.maxwidth = box_max_width(*s->curr_box);
  const double d = gop_search_reldiff(*s, s->glob_objval, s->curr_box->floorval[0]);
  const BoxTest test = test_box(*s, d);
  if (test != BoxTest::kKeep) {
    *next = GopPassStart::kNextPass;
    return test == BoxTest::kOptimal ? store_optimal_box(s, d) : drop_or_store(s, d);
  }
  ZK_CALL(reset_for_box(s));
  if (s->om_feas) {
    s->relax.bestin = gopbbman_box_contains(s->curr_box, s->ptx.data(), nullptr);
    if (s->relax.bestin) incumbent_as_box_point(s);
  }
  *next = unboundedness_by_box(s);
  if (*next != GopPassStart::kProcess) return 0;
  refresh_floor(s);
  *next = unboundedness_by_floor(s);
  if (*next != GopPassStart::kProcess) return 0;
  ZK_CALL(gopbbman_incumbent_progress(s));
  debug_pass(*s);
  write_pass_file(s);
  return 0;
}

// The head of a pass that processes the same box once more: the limits, the log line of the
// pass before and the floor, then the box's preparation as after a fetch.
int repeat_head(GopSearchState *s, GopPassStart *next) {
  ZK_CALL(check_limits(s));
  write_log_line(s);
  refresh_floor(s);
  return prepare_box(s, next);
}

// The first box of the loop (the root box) is kept: splits scale widths by it.
int keep_branch_root(GopSearchState *s) {
  if (s->branch_root || s->box_list->box_ndx < 0) return 0;
  ZK_CALL(gop_search_box_holder(&s->branch_root, 1, s->box_list->nvars));
  return gopbbman_box_copy(s->box_list, s->branch_root);
}

// The rest of a pass for a box its lower bound left open: its local search, the optimality
// test, bound tightening and branching.
int settle_open_box(GopSearchState *s, GopBranchResult *result) {
  *result = GopBranchResult::kNextBox;
  ZK_CALL(gopbandb_box_upper_side(s));
  GopBoxFate fate = GopBoxFate::kGoOn;
  ZK_CALL(gopbbman_box_optimality(s, &fate));
  if (fate == GopBoxFate::kFinished) return 0;
  int dropped = 0;
  ZK_CALL(gopbandb_box_tighten(s, s->loop.repeat_done, &dropped));
  if (dropped) return 0;
  return gopbbman_branch_box(s, result);
}

}  // namespace

int gopbbman_box_loop_head(GopSearchState *s, GopPassStart *next) {
  ZK_CALL(fetch_box(s, next));
  if (*next != GopPassStart::kProcess) return 0;
  return prepare_box(s, next);
}

int gopbbman_box_loop(GopSearchState *s) {
  ZK_CALL(keep_branch_root(s));
  bool repeat = false;
  for (;;) {
    GopPassStart next = GopPassStart::kProcess;
    ZK_CALL(repeat ? repeat_head(s, &next) : gopbbman_box_loop_head(s, &next));
    repeat = false;
    if (next == GopPassStart::kLoopEnds) return 0;
    if (next == GopPassStart::kNextPass) continue;
    int dropped = 0;
    ZK_CALL(gopbbman_box_propagation(s, &dropped));
    if (dropped) continue;
    GopBoxVerdict verdict = GopBoxVerdict::kOpen;
    ZK_CALL(gopbandb_box_lower_side(s, &verdict));
    switch (verdict) {
      case GopBoxVerdict::kClosed:
      case GopBoxVerdict::kClosedOptimal:
        continue;
      case GopBoxVerdict::kSearchEnds:
        return 0;
      case GopBoxVerdict::kOpen:
      default:
        break;
    }
    GopBranchResult result = GopBranchResult::kNextBox;
    ZK_CALL(settle_open_box(s, &result));
    if (result == GopBranchResult::kLoopEnds) return 0;
    repeat = result == GopBranchResult::kRepeat;
  }
}
