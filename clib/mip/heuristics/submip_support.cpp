// What the sub-MIP searches share (see submip_support.h).
#include "mip/heuristics/submip_support.h"

#include <algorithm>
#include <cstdlib>
#include <new>

#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/mip_view.h"
#include "mip/context/search_outcome.h"
#include "mip/context/submip_lent_rows.h"
#include "mip/context/work_clock.h"
#include "mip/heuristics/submip_shape.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/relaxation/relax_solve.h"
#include "model/cut_pool.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

// The record carries two objectives: kind and objective are what submip_set_search_reference hands
// on as the cutoff to beat, while saved_objective and saved_x are what submip_put_back writes back
// into the model's MipSolution. With neither an incumbent point nor a user cutoff the defaults
// stand, kind 0 and nothing saved.
SubMipReference submip_reference_of(const MipBnbContext *ctx) {
  SubMipReference r;
  const double s = ctx->lpdata.obj_sign;
  const MipSolution *mip = ctx->model->mip_solution;
  if (ctx->outcome.mip_status == 3 && mip->x) {
    r.kind = 2;
    r.objective = r.saved_objective = mip->obj;
    r.saved = true;
    // The copy stops at the smaller of the columns the solution holds and the working model's
    // columns, so saved_x can be shorter than col_count.
    r.saved_x.assign(mip->x, mip->x + std::min(mip->cols_held, ctx->lpdata.col_count));
    // Multiplying by s compares both in the minimising sense. With s = -1, an incumbent of 10 and
    // a cutoff of 12, -10 > -12 holds, so the target becomes 12 while saved_objective stays 10.
    if (ctx->incumbent.usecutoffobj && s * r.objective > s * ctx->incumbent.cutoffobj)
      r.objective = ctx->incumbent.cutoffobj;
  } else if (ctx->incumbent.usecutoffobj) {
    r.kind = ctx->incumbent.usecutoffobj;
    r.objective = ctx->incumbent.cutoffobj;
  }
  return r;
}

bool submip_is_heuristic(const MipBnbContext *ctx) {
  return ctx->settings.light_submip();
}

double submip_bound_reference(const MipBnbContext *ctx) {
  if (submip_is_heuristic(ctx)) return ctx->bounds.parent_bound;
  if (ctx->settings.submip_mode >= 2)
    return std::max(ctx->bounds.best_bound, ctx->bounds.parent_bound);
  return ctx->bounds.best_bound;
}

double submip_wall_seconds(const MipBnbContext *ctx) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &ctx->stats.start_time));
}

double submip_time_left(const MipBnbContext *ctx) {
  const double deadline = ctx->heuristics.wall_deadline;
  // -1 means no limit at all and must stay distinct from 0, which means the time is used up.
  if (!ctx->settings.has_time_limit && deadline < 0) return -1;
  const double spent = submip_wall_seconds(ctx);
  double left = ctx->settings.has_time_limit ? ctx->settings.timlim - spent : deadline - spent;
  // With a limit of 100, a deadline of 50 and 30 seconds spent, left is 70 first and 20 after this
  // line.
  if (deadline >= 0) left = std::min(left, deadline - spent);
  // An overrun limit gives 0 here; a negative result would read as no limit.
  return std::max(0.0, left);
}

void submip_set_budget(SubMipSettings *s, double seconds) {
  s->work_limit = seconds;
  // A negative time_limit marks a record without one and is left alone. With 40 in the record, a
  // budget of 25 lowers both fields to 25, and a budget of 60 leaves them at 40.
  if (s->time_limit >= 0) s->time_limit = s->time_limit_copy = std::min(s->time_limit, seconds);
}

double submip_budget_within_left(const MipBnbContext *ctx, double seconds) {
  double left = bnbwork_time_left(ctx, -1);
  if (const double deadline = ctx->heuristics.work_deadline; deadline >= 0) {
    const double to_deadline = std::max(0.0, deadline - bnbwork_elapsed(ctx));
    // A negative left stands for no limit, so it is replaced rather than put through min, where it
    // would win. Asked for 30 with 20 left, a deadline of 50 and 42 elapsed, the function returns
    // 8.
    left = left < 0 ? to_deadline : std::min(left, to_deadline);
  }
  return left < 0 ? seconds : std::min(seconds, left);
}

void submip_set_search_reference(const MipBnbContext *ctx, const SubMipReference &r,
                                 SubMipSettings *s) {
  s->print_level = std::min(ctx->settings.print_level, 1);
  s->cutoff_flag = r.kind;
  s->cutoff_objective = r.objective;
  // This value is in the internal minimising sense, whereas cutoff_objective above is in the
  // model's own, so the two can differ in sign.
  s->parent_cutoff = ctx->incumbent.incumbent_obj;
  s->parent_node_count = ctx->tree.open_count + ctx->tree.parent_open_count;
  s->submip_mode = 1;
  s->node_sel_switch = 1;
  s->aopt_time_limit = ctx->model->mip_solution->time_to_stop;
  submip_inherit_ref_mode(ctx, s);
}

int submip_ref_mode(const MipBnbContext *ctx) {
  return ctx->progress.log_mode;
}

void submip_inherit_ref_mode(const MipBnbContext *ctx, SubMipSettings *s) {
  s->solution_mode = submip_ref_mode(ctx);
  s->target_objective = ctx->progress.log_best_ip;
}

SubMipCounters submip_counters_of(const MipBnbContext *ctx) {
  SubMipCounters c;
  c.lp_count = ctx->stats.lp_count;
  c.branch_count = ctx->stats.branch_count;
  c.sim_iters = ctx->stats.sim_iters;
  c.bar_iters = ctx->stats.bar_iters;
  c.nlp_iters = ctx->stats.nlp_iters;
  c.work_units = ctx->stats.work_units;
  c.sb_children = ctx->stats.sb_children;
  c.sb_child_iters = ctx->stats.sb_child_iters;
  c.sb_child_seconds = ctx->stats.sb_child_seconds;
  c.stop_cause = ctx->outcome.stop_cause;
  c.last_incumbent_time = ctx->incumbent.last_incumbent_time;
  c.parent_bound = submip_bound_reference(ctx);
  return c;
}

// Values are overwritten, not added, so c must hold totals that already include the context's own
// work. parent_bound is input for the sub-MIP only and is not taken back.
void submip_take_counters(MipBnbContext *ctx, const SubMipCounters &c) {
  ctx->stats.lp_count = c.lp_count;
  ctx->stats.branch_count = c.branch_count;
  ctx->stats.sim_iters = c.sim_iters;
  ctx->stats.bar_iters = c.bar_iters;
  ctx->stats.nlp_iters = c.nlp_iters;
  ctx->stats.work_units = c.work_units;
  ctx->stats.sb_children = c.sb_children;
  ctx->stats.sb_child_iters = c.sb_child_iters;
  ctx->stats.sb_child_seconds = c.sb_child_seconds;
  ctx->outcome.stop_cause = c.stop_cause;
  ctx->incumbent.last_incumbent_time = c.last_incumbent_time;
}

bool submip_shape_with_own_senses(const MipBnbContext *ctx, SubMipShape *shape) {
  if (!shape->take(ctx->model)) return false;
  // take must come first: it sizes row_types, whose length bounds what is written here.
  bandb_own_row_types(ctx, shape->row_types.data(), static_cast<int>(shape->row_types.size()));
  return true;
}

namespace {

// A sub-MIP of mode 0 counts from zero and hands back its own work alone: the caller's counts
// added make the totals that a sub-MIP of another mode, seeded with them, hands back.
void add_caller_work(const SubMipCounters &caller, SubMipCounters *c) {
  // Only the work counts are summed; stop_cause and last_incumbent_time stay as the sub-MIP left
  // them.
  c->lp_count += caller.lp_count;
  c->branch_count += caller.branch_count;
  c->sim_iters += caller.sim_iters;
  c->bar_iters += caller.bar_iters;
  c->nlp_iters += caller.nlp_iters;
  c->work_units += caller.work_units;
  c->sb_children += caller.sb_children;
  c->sb_child_iters += caller.sb_child_iters;
  c->sb_child_seconds += caller.sb_child_seconds;
}

}  // namespace

int submip_solve_counted(MipBnbContext *ctx, SubMipSettings *s, SubMipReport *report,
                         SubMipCounters *counters) {
  const SubMipCounters caller = submip_counters_of(ctx);
  SubMipCounters c = caller;
  // A negative value means inherit from the search. This and the parameter block below are written
  // into *s, so a record used again keeps them.
  if (s->in_fixing_driver < 0) s->in_fixing_driver = ctx->settings.in_fixing_driver;
  if (!s->params) s->params = &ctx->params;
  const int code = ctx->services->start_subsolve(ctx, s, &c, report);
  // If the caller had 100 LPs and the sub-MIP solved 20, mode 0 returns 20 and needs the 100
  // added; a seeded mode returns 120, and adding would count the 100 twice.
  if (s->submip_mode == 0) add_caller_work(caller, &c);
  // This runs whatever the code, so the work of a sub-MIP that stopped early or failed still
  // counts.
  submip_take_counters(ctx, c);
  if (counters) *counters = c;
  return code;
}

void submip_keep_barrier_root(const MipBnbContext *ctx, MipParamBlock *p) {
  constexpr int kAutomatic = 0, kBarrier = 3;
  if (ctx->relax.root_lp_method == kBarrier && ctx->relax.topopt == kAutomatic)
    p->mip_topopt = kBarrier;
}

// Call it only with r.saved set: the flag is not tested here, and a default record would mark the
// solution feasible with objective 0.
void submip_put_back(MipBnbContext *ctx, const SubMipReference &r) {
  MipSolution *mip = ctx->model->mip_solution;
  mip->status = kSubMipStatusFeasible;
  mip->obj = r.saved_objective;
  std::copy(r.saved_x.begin(), r.saved_x.end(), mip->x);
}

// The end reason a sub-MIP's code gives its caller; -1 for a code that is no stop.
int submip_end_reason_of(int code) {
  switch (code) {
    case 0:
      return kEndFinished;
    case ZKERR_OUT_OF_MEMORY:
    case ZKERR_INTERNAL_ERROR:
    case ZKERR_BRANCH_LIMIT:
      return kEndUnfinished;
    case ZKERR_ITERATION_LIMIT:
      return kEndIterations;
    case ZKERR_TIME_LIMIT:
      return kEndLimit;
    case ZKERR_USER_INTERRUPT:
      return kEndInterrupt;
    default:
      return -1;
  }
}

int submip_callers_code(const MipBnbContext *ctx, int code) {
  // The change decides the end reason: submip_end_reason_of then gives kEndLimit instead of
  // kEndIterations.
  return code == ZKERR_ITERATION_LIMIT && !bandb_iteration_limit_spent(ctx) ? ZKERR_TIME_LIMIT
                                                                            : code;
}

bool submip_holds_solution(int status) {
  return status == kSubMipStatusOptimal || status == kSubMipStatusFeasible ||
         status == kSubMipStatusLocallyOptimal;
}

bool submip_rows_to_obey(const MipBnbContext *ctx, const SubMipLentRows *lent,
                         SubMipLentRows *rows, bool root_cuts_only) {
  SolverModel *model = ctx->model;
  int count = 0;
  // Without a pool count stays 0 and only the lent rows are handed on.
  if (model->cut_pool) cutpool_get_status(model, &count, nullptr);
  // The root's cuts lead the pool; the tree's follow once it has run its cut passes.
  if (root_cuts_only && ctx->node.node_cut_depth != 0)
    count = std::min(count, ctx->cuts.root_pool_count);
  // The remembered entry is one-based and its sign is ignored: -5 gives index 4, and 0 gives -1,
  // which matches no k.
  const int objective_cut = std::abs(ctx->cuts.remembered_cuts[kRememberedObjectiveCut]) - 1;
  try {
    // The assignment replaces what rows held, so the lent rows precede the pool's cuts; with lent
    // null, the cuts are appended to the existing contents.
    if (lent) *rows = *lent;
    for (int k = 0; k < count; ++k) {
      int8_t status = 0;
      char sense = 0;
      uint8_t flags = 0;
      cutpool_get_cut(model, k, &status, &sense, nullptr, nullptr, nullptr, nullptr, nullptr);
      cutpool_get_flags(model, 1, &k, &flags);
      if (status != 1 || sense == kCutSenseRemoved || k == objective_cut ||
          (flags & (kCutFlagLocal | kCutFlagExcluded)))
        continue;
      rows->add_pool_cut(model, k, 0);
    }
  } catch (const std::bad_alloc &) {
    // At this point rows may hold only part of the set, so a caller must not use it after false.
    return false;
  }
  return true;
}
