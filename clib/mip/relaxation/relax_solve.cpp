// The relaxation solve of branch and bound (see relax_solve.h).
#include "mip/relaxation/relax_solve.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <thread>
#include <vector>

#include "barlink/barrier_params.h"
#include "core/timestamp.h"
#include "mip/context/bnb_context.h"
#include "mip/context/gap_test.h"
#include "mip/context/mip_search_rows.h"
#include "mip/context/progress_log.h"
#include "mip/context/work_clock.h"
#include "mip/nodes/node_changes.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/relaxation/relax_accuracy.h"
#include "mip/relaxation/relax_method.h"
#include "mipdata/bbipdata.h"
#include "model/info_items.h"
#include "model/log_callbacks.h"
#include "model/model_free.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr int kIntMax = 2147483647;
constexpr double kUnavailable = 100;  // a violation that cannot be read
constexpr double kProvenDualInfeas = 1e-8;
constexpr int kMaxFailures = 3;

double seconds_since(const PackedTimeStamp &start) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &start));
}

double iterations_used(const MipBnbContext *ctx) {
  return ctx->stats.sim_iters + ctx->stats.bar_iters + ctx->stats.nlp_iters;
}

bool budget_overrun(const MipBnbContext *ctx) {
  return ctx->settings.itr_limit > -1 && iterations_used(ctx) > ctx->settings.itr_limit;
}

int iteration_budget(const MipBnbContext *ctx) {
  return static_cast<int>(
      std::clamp(ctx->settings.itr_limit - iterations_used(ctx), 0.0, 2147483647.0));
}

int clamp_int(int64_t v) {
  return static_cast<int>(std::min<int64_t>(v, kIntMax));
}

void set_location(SolverModel *model, int value) {
  if (model && model->mip_solution) model->mip_solution->new_ip_sol = value;
}

// Seconds left before the approximate-optimality limit, published with the counters.
double publish_progress(MipBnbContext *ctx, int call_kind) {
  double gap = 0, seconds_left = -1;
  bandb_gap_test(ctx, &gap, &seconds_left);
  bandb_publish_counters(ctx, ctx->model, seconds_left);
  bandb_publish_counters(ctx, ctx->orig_model, seconds_left);
  set_location(ctx->model, call_kind);
  return seconds_left;
}

void log_text(MipBnbContext *ctx, const char *text) {
  if (ctx->settings.print_level > 0 && ctx->model->log_cb) model_forward_log_line(ctx->model, text);
}

bool has_nonlinear_part(const MipBnbContext *ctx) {
  return ctx->lpdata.has_nonlinear != 0;
}

// The method codes 40 and 60 exclude before any solve; 0 when the method can be tried.
int unsuitable_method(const MipBnbContext *ctx, int method) {
  const int top = ctx->relax.topopt, re = ctx->relax.reopt;
  const bool nonlinear = has_nonlinear_part(ctx), cones = ctx->lpdata.cone_count > 0;
  if (method == 4 && top == 3) return kRelaxNotConvex;
  if (method == 4 && top != 0 && top != 4) return kRelaxMethodUnsuitable;
  if (nonlinear && (top == 1 || top == 2)) return kRelaxMethodUnsuitable;
  if (cones && top != 0 && top != 3) return kRelaxMethodUnsuitable;
  const int v = ctx->relax.relax_valid;
  if (nonlinear && (re == 1 || re == 2) && v != 0 && v != 1 && v != 5)
    return kRelaxMethodUnsuitable;
  if (cones && re != 0 && re != 3) return kRelaxMethodUnsuitable;
  return 0;
}

// The model status of the last solve: the primal status in its place unless the model status
// is 3, 4 or 10 (a solve stopped at the cutoff has no primal verdict, yet its own is final); 13
// when a query fails.
int read_model_status(SolverModel *model) {
  int status = 13;
  if (model_get_info(model, ZK_IINFO_MODEL_STATUS, &status) != 0) return 13;
  if (status == 3 || status == 4 || status == 10) return status;
  int primal = 13;
  if (model_get_info(model, ZK_IINFO_PRIMAL_STATUS, &primal) != 0) return 13;
  return primal;
}

void read_violations(MipBnbContext *ctx) {
  double p = 0, d = 0;
  if (model_get_solution_info(ctx->model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, nullptr, nullptr, &p, &d) == 0) {
    ctx->relax.relax_violation = p;
    ctx->relax.relax_dual_infeas = d;
  } else {
    ctx->relax.relax_violation = ctx->relax.relax_dual_infeas = kUnavailable;
  }
}

// State of one call.
struct RelaxCall {
  MipBnbContext *ctx = nullptr;
  SolverModel *model = nullptr;
  double deadline = -1;
  int lp_itr_limit = -1, call_kind = 0, check_mode = 0, check_bound = 0, use_cutoff = 0;
  int *work = nullptr;
  double reference_bound = -kInfinity;
  int *status = nullptr;
  int *below_reference = nullptr;

  RelaxMethodChoice choice;
  SwitchoverState sw;
  int lp_limit = -1, ipm_limit = 1000;  // the iteration limits the exit writes back
  double saved_time_limit = -1;
  double t0 = -1;  // time limit in force for the attempt
  double cutoff = 0;
  int cutoff_applied = 0;
  int method = 0;
  int rc = 0;
  int model_status = 0;
  int dual_proven = 0;
  int fresh_state_wanted = 0;  // the reference check asked for a solve from a fresh state
  int reference_seen = 0;
  int time_up = 0;
  int concurrent = 0;
  PackedTimeStamp call_start = {}, attempt_start = {};
  double attempt_seconds = -1;  // duration of the last attempt solved in the loop
};

// Step of the attempt: time limit from the deadline and the approximate-optimality allowance.
// Returns false when no time is left (*status 2017, the time limit restored).
bool set_attempt_time(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  const double left = publish_progress(ctx, c.call_kind);
  const double elapsed = seconds_since(ctx->stats.start_time);
  double deadline = c.deadline;
  if (left >= 0 && (c.deadline < 0 || c.deadline > left)) {
    const double m = std::max(0.0, left) + elapsed;
    deadline = c.deadline >= 0 && c.deadline <= m ? c.deadline : m;
  }
  double limit = -1;
  if (deadline != -1) {
    limit = deadline - elapsed;
    if (limit <= 0) {
      *c.status = ZKERR_TIME_LIMIT;
      ctx->relax.request.time_limit = c.saved_time_limit;
      return false;
    }
  }
  ctx->relax.request.time_limit = limit;
  return true;
}

// The cutoff handed to the solver (model sense): the incumbent's, tightened by a user cutoff.
void set_cutoff(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  const double s = ctx->lpdata.obj_sign;
  SolveRequest &request = ctx->relax.request;
  request.use_cutoff = 0;
  c.cutoff = s * kInfinity;
  c.cutoff_applied = 0;
  if (!c.use_cutoff || (ctx->outcome.mip_status != 3 && ctx->incumbent.usecutoffobj <= 0)) return;
  double v = ctx->incumbent.incumbent_obj;
  if (ctx->incumbent.usecutoffobj > 0) v = std::min(v, s * ctx->incumbent.cutoffobj);
  c.cutoff = s * v;
  request.cutoff = c.cutoff;
  request.use_cutoff = 1;
  c.cutoff_applied = 1;
}

// The method of an attempt from the choice's flags.
int attempt_method(RelaxCall &c) {
  if (c.choice.nlp_route || c.choice.solver_class == 4) return 4;
  int method = 1, not_root = 0;
  bandb_set_relaxation_params(c.ctx, c.choice.use_dual, c.choice.use_barrier, 1, &method, &not_root,
                              c.sw.attempt > 0 || c.fresh_state_wanted);
  c.fresh_state_wanted = 0;
  return method;
}

int processor_count() {
  return static_cast<int>(std::thread::hardware_concurrency());
}

// The concurrent mode of the attempt, 0 when the plain route is taken.
int concurrent_mode(const RelaxCall &c) {
  const MipBnbContext *ctx = c.ctx;
  if (c.sw.attempt != 0 || has_nonlinear_part(ctx)) return 0;
  if (c.model->barrier_params->ipm_num_threads >= 2 && c.choice.use_barrier) return 0;
  int mode = ctx->settings.concurrent_re_opt_mode;
  if (c.sw.first_relaxation)
    mode = ctx->settings.concurrent_top_opt_mode;
  else if (c.method == 3 && mode <= 0)
    mode = ctx->settings.concurrent_top_opt_mode;
  if (mode > 1 || (mode == 1 && c.sw.rows > 500 && processor_count() > 1)) return mode;
  return 0;
}

// One solve of the attempt, concurrent or plain, with the root's iteration counts.
void solve_attempt(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  SolveRequest &request = ctx->relax.request;
  int saved_orientation = -1;
  if (c.method == 3 && !has_nonlinear_part(ctx) && c.sw.first_relaxation &&
      ctx->lpdata.col_count * 10 < ctx->lpdata.row_count && ctx->lpdata.col_count <= 1000) {
    saved_orientation = request.prob_to_solve;
    request.prob_to_solve = 2;
  }
  const double sim_before = ctx->stats.sim_iters, bar_before = ctx->stats.bar_iters;
  const double nlp_before = ctx->stats.nlp_iters;
  const int mode = concurrent_mode(c);
  if (mode > 0) {
    c.concurrent = 1;
    request.concurrent_mode = mode;
    request.time_limit = c.t0;
    c.sw.switch_kind = c.sw.limit_kind = 0;
    request.lp_iteration_limit = c.lp_limit;
    if (saved_orientation < 0) request.prob_to_solve = 0;
    c.rc = bandb_resolve_relaxation(ctx, 3, c.deadline, 0, 1, 0);
    request.concurrent_mode = 0;
    int used = -1;
    model_get_solution_info(c.model, &used, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr, nullptr);
    c.method = used >= 1 && used <= 4 ? used : 3;
  } else {
    c.rc = bandb_resolve_relaxation(ctx, c.method, c.deadline, 0, 1, saved_orientation < 0);
  }
  if (saved_orientation >= 0) request.prob_to_solve = saved_orientation;
  if (c.sw.first_relaxation) {
    if (c.method == 3) {
      ctx->relax.root_simplex_iterations = -1;
      ctx->relax.root_barrier_iterations = static_cast<int>(ctx->stats.bar_iters - bar_before);
    } else {
      ctx->relax.root_simplex_iterations = static_cast<int>(ctx->stats.sim_iters - sim_before);
    }
    ctx->relax.root_nlp_iterations = static_cast<int>(ctx->stats.nlp_iters - nlp_before);
  }
  request.time_limit = c.t0;
}

// A switch-over iteration cap stopped the simplex: the search goes on with the barrier, and the
// next tree caps grow with the iterations spent.
void switchover_stop(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  const int kind = c.sw.limit_kind;
  if ((kind != 1 && kind != 2) || c.rc != ZKERR_ITERATION_LIMIT || bandb_iteration_limit_spent(ctx))
    return;
  ctx->relax.request.lp_iteration_limit = c.lp_limit;
  c.sw.switch_kind = 2;
  c.rc = ZKERR_TIME_LIMIT;
  ctx->relax.root_solve_tag = 3;
  if (ctx->relax.fp_running) return;
  int &r = ctx->relax.root_simplex_iterations;
  r = r < 10000 && kind == 2 ? clamp_int(2 * int64_t{r} + 500) : clamp_int(int64_t{r} + 5000);
}

void raise_root_time(RelaxCall &c, double seconds) {
  MipBnbContext *ctx = c.ctx;
  if (seconds > tstamp_seconds(ctx->relax.root_relax_time)) {
    const int64_t ms = static_cast<int64_t>(seconds * 1000);
    ctx->relax.root_relax_time =
        PackedTimeStamp{static_cast<int>(ms / 1000), static_cast<int>(ms % 1000)};
  }
}

// The time stop of a switch-over: the rest of the call's time goes to the barrier (or to the
// root's method from its own basis).
void switchover_time(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  if (c.deadline > -1 && c.deadline - seconds_since(ctx->stats.start_time) <= 0) {
    c.time_up = 1;
    return;
  }
  const double took = seconds_since(c.attempt_start);
  if (c.rc == ZKERR_TIME_LIMIT && c.sw.switch_kind != 0) {
    int method = ctx->relax.root_solve_tag;
    if (c.sw.switch_kind == 2 || ctx->relax.root_solve_tag == 3) {
      method = 3;
      c.choice.use_barrier = 1;
    } else {
      ctx->relax.request.restart = 1;
    }
    c.method = method;
    c.rc = bandb_resolve_relaxation(ctx, method, c.deadline, 1, 1, 1);
    raise_root_time(c, seconds_since(c.attempt_start));
    ctx->relax.root_rows = c.sw.rows;
  } else if (c.sw.switch_kind != 0 && ctx->relax.root_rows < c.sw.rows && c.sw.attempt == 0 &&
             ctx->relax.relax_valid != 1 && took > tstamp_seconds(ctx->relax.root_relax_time)) {
    raise_root_time(c, took);
    ctx->relax.root_rows = c.sw.rows;
  }
}

// A barrier solve of a model with nonlinear parts found it not convex (2018) or failed
// numerically (2019): the nonlinear method takes over where the settings allow. Returns false
// when the call ends here.
bool nonconvex_fallback(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  if (c.method != 3 || !has_nonlinear_part(ctx) ||
      (c.rc != ZKERR_NOT_CONVEX && c.rc != ZKERR_NUMERIC_INSTABILITY))
    return true;
  const bool not_convex = c.rc == ZKERR_NOT_CONVEX;
  const bool to_nlp =
      (ctx->relax.topopt == 0 && c.call_kind == kRelaxCallRoot) ||
      (ctx->relax.reopt == 0 && (ctx->lpdata.convex == 0 || not_convex || ctx->relax.topopt == 4));
  MipSolution *mip = c.model->mip_solution;
  if (c.sw.first_relaxation && to_nlp) {
    ctx->lpdata.convex = 0;
    if (mip) mip->nonconvex = 1;
  } else if (!to_nlp && not_convex && mip) {
    mip->nonconvex = 1;
  }
  if (c.call_kind == kRelaxCallRoot && not_convex) {
    log_text(ctx, "\nBarrier method found top/root relaxation not convex.  \n\n\n");
    if (to_nlp) log_text(ctx, "Switching to general NLP method \n\n\n");
  }
  if (!to_nlp) {
    if (c.call_kind != kRelaxCallRoot) return true;
    *c.status = not_convex ? kRelaxNotConvex : kRelaxFailed;
    return false;
  }
  ctx->relax.request.prob_to_solve = 0;
  c.method = 4;
  c.rc = bandb_resolve_relaxation(ctx, 4, c.deadline, 1, 1, 0);
  if (c.rc == ZKERR_USER_INTERRUPT) {
    *c.status = ZKERR_USER_INTERRUPT;
    return false;
  }
  return true;
}

// Repairs of doubtful solves: an interior solution that violates rows, a barrier failure by the
// primal simplex, an iteration stop under a switch-over cap with a looser feasibility
// tolerance. Returns false on a user interrupt.
bool repair(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  const double s = ctx->lpdata.obj_sign;
  double objective = 0;
  query_objective(c.model, &objective);
  if (c.model_status == 2 && c.method != 1 && c.method != 2 &&
      (s * objective < ctx->bounds.best_bound - (std::fabs(ctx->bounds.best_bound) + 1) * 1e-8 ||
       c.call_kind == kRelaxCallTree) &&
      ctx->relax.relax_violation > 1e-6)
    c.model_status = 12;
  if (!has_nonlinear_part(ctx) && c.choice.use_barrier &&
      (c.model_status == 12 || c.rc == ZKERR_NUMERIC_INSTABILITY)) {
    const double half = c.deadline < 0 ? -1 : c.deadline / 2;
    c.method = 1;
    c.rc = bandb_resolve_relaxation(ctx, 1, half, 1, 1, 1);
    if (c.rc == ZKERR_TIME_LIMIT) c.rc = 0;
    if (c.rc == ZKERR_USER_INTERRUPT) return false;
    c.model_status = read_model_status(c.model);
    read_violations(ctx);
  }
  if ((c.sw.limit_kind == 1 || c.sw.limit_kind == 2) && c.rc == ZKERR_ITERATION_LIMIT) {
    SolveRequest &request = ctx->relax.request;
    const double tol = request.feas_tol;
    request.feas_tol = std::max(tol, ctx->settings.inttol);
    c.method = 1;
    c.rc = bandb_resolve_relaxation(ctx, 1, c.deadline, 1, 1, 1);
    request.feas_tol = tol;
    if (c.rc == ZKERR_USER_INTERRUPT) return false;
    c.model_status = read_model_status(c.model);
    read_violations(ctx);
  }
  return true;
}

// The objective (minimising sense, rounded to the values an integer solution can take) and the
// bound it is held against: the active block's in block mode, else the best bound.
void objective_and_bound(RelaxCall &c, double *objective, double *bound) {
  MipBnbContext *ctx = c.ctx;
  const double s = ctx->lpdata.obj_sign;
  if (ctx->blocks.block_count > 0 && ctx->blocks.cur_block >= 0) {
    std::vector<double> x(ctx->lpdata.col_count);
    query_primal_solution(c.model, x.data());
    *bound = ctx->blocks.block_best_bound[ctx->blocks.cur_block];
    *objective = s * bandb_block_objective(ctx, x.data());
    return;
  }
  double v = 0;
  query_objective(c.model, &v);
  *bound = ctx->bounds.best_bound;
  *objective = node_round_objective_bound(ctx, s * v);
}

// What the reference check leaves to the attempt loop.
enum class Verdict { kGoOn, kAgain, kFinal };

// The precision of a double at the size the objective's terms can reach, the sum of |c_j| times
// the larger finite bound of column j: an objective of -2 made of terms of 1e10 is computed no
// closer than some 1e-5, and a child that beats its parent's bound by that much beats it by noise.
double objective_term_precision(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const SolverModel *m = ctx->model;
  double size = 0;
  for (int k = 0; k < lp.obj_count; ++k) {
    const int j = lp.obj_index[k];
    const double lower = std::fabs(m->lower[j]) < kInfinity ? std::fabs(m->lower[j]) : 0;
    const double upper = std::fabs(m->upper[j]) < kInfinity ? std::fabs(m->upper[j]) : 0;
    size += std::fabs(lp.obj_value[k]) * std::max(lower, upper);
  }
  return bbipdata_value_precision(size);
}

// A solution below a bound known to hold is suspect: measured, repaired by activating the pool
// cuts it violates, solved again from a fresh state, or reported as failed or unreliable.
// A failure found here is final: another orientation would only skip the check.
Verdict reference_check(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  if ((*c.status != 1 && *c.status != 2) || c.choice.use_barrier || c.sw.limit_kind == 3 ||
      c.sw.attempt != 0 || has_nonlinear_part(ctx) || !c.check_bound)
    return Verdict::kGoOn;
  double objective = 0, bound = 0;
  objective_and_bound(c, &objective, &bound);
  const double tol = std::max(ctx->settings.relopttol + 1e-16, 1e-6);
  const double margin =
      objective + tol * std::max(std::fabs(objective), 1e-5) + objective_term_precision(ctx);
  if (c.reference_bound <= margin) return Verdict::kGoOn;
  const bool bound_above = bound > margin;
  double v = -1;
  if (bound_above) {
    std::vector<double> x(ctx->lpdata.col_count);
    if (query_primal_solution(c.model, x.data()) == 0)
      bandb_relaxation_violation(ctx, x.data(), &v);
  }
  if (v > 10 * std::max(ctx->relax.relax_violation, ctx->settings.feas_tol)) {
    *c.status = kRelaxFailed;
  } else if (c.work && ctx->cuts.separation.activate_violated_cuts) {
    const double cut_tol = std::min(std::max(1e-7, ctx->settings.feas_tol), 1e-5);
    const MipCallPlace place = ctx->cuts.cut_node_depth == 0 ? MipCallPlace::kRootRelaxation
                                                             : MipCallPlace::kNodeRelaxation;
    if (ctx->cuts.separation.activate_violated_cuts(ctx, place, c.work, cut_tol) > 0)
      return Verdict::kAgain;
  }
  if (v >= 0) ctx->relax.relax_violation = v;
  *c.below_reference = 1;
  if (!bound_above) return *c.status == kRelaxFailed ? Verdict::kFinal : Verdict::kGoOn;
  if (c.check_mode == 0) {
    *c.status = kRelaxFailed;
  } else if (!c.reference_seen) {
    c.reference_seen = 1;
    c.fresh_state_wanted = 1;
    model_free_solver_memory(c.model);
    return Verdict::kAgain;
  } else if (*c.status != kRelaxFailed) {
    *c.status = kRelaxUnreliable;
  }
  return *c.status == kRelaxFailed ? Verdict::kFinal : Verdict::kGoOn;
}

// A cutoff reported for a linear model must come with a dual solution good enough to prove it;
// otherwise the answer is unreliable, or for the dual simplex a failure solved again without
// the cutoff.
void check_cutoff(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  if (*c.status != kRelaxCutOff || has_nonlinear_part(ctx)) return;
  const double d = ctx->relax.relax_dual_infeas;
  const double scale =
      std::max(1.0, std::sqrt((ctx->lpdata.obj_last_abs + ctx->lpdata.obj_max_abs) / 2));
  if ((d <= 1e-6 && d <= scale * ctx->settings.feas_tol) || c.method == 3) return;
  RelaxSolution sol;
  if (relax_solution_read(ctx, &sol) == 0) {
    if (d > std::max(ctx->settings.feas_tol, ctx->settings.lp_opt_tol) &&
        ctx->settings.feas_tol >= ctx->relax.relax_violation) {
      const double scaled = bandb_dual_violation(ctx, sol);
      if (scaled < ctx->settings.lp_opt_tol) {
        ctx->relax.relax_dual_infeas = scaled;
        c.dual_proven = 1;
        return;
      }
    }
    double bound = 0, violation = 0;
    if (bandb_dual_bound_check(ctx, sol, &bound, &violation, 1, c.cutoff)) {
      c.dual_proven = 1;
      return;
    }
  }
  if (c.method != 2) {
    *c.status = kRelaxUnreliable;
    return;
  }
  ctx->relax.request.use_cutoff = 0;
  *c.status = kRelaxFailed;
}

// The remaining outcome rules of an attempt. Returns true when the attempt failed and another
// may follow.
bool attempt_failed(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  int &st = *c.status;
  bool failed = false;
  if (st == kRelaxUnbounded)
    failed = !c.choice.use_barrier && ctx->bounds.best_bound > -kInfinity && c.check_mode <= 1;
  if (st == kRelaxFailed) {
    failed = true;
    if (c.check_mode > 2) {
      read_violations(ctx);
      if (ctx->relax.relax_violation < std::max(1e-6, ctx->settings.feas_tol)) {
        st = kRelaxUnreliable;
        failed = false;
      }
    }
  }
  if (budget_overrun(ctx)) {
    st = ZKERR_ITERATION_LIMIT;
    failed = false;
  }
  return failed;
}

// One attempt up to its classification. Returns false when the call ends before classifying.
bool run_attempt(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  c.attempt_start = tstamp_now();
  solve_attempt(c);
  switchover_stop(c);
  switchover_time(c);
  if (c.rc == ZKERR_USER_INTERRUPT) {
    *c.status = ZKERR_USER_INTERRUPT;
    return false;
  }
  if (!nonconvex_fallback(c)) return false;
  if (c.sw.switch_kind != 0 || c.sw.limit_kind != 0)
    ctx->relax.request.lp_iteration_limit = c.lp_limit;
  c.model_status = read_model_status(c.model);
  read_violations(ctx);
  if (!repair(c)) {
    *c.status = ZKERR_USER_INTERRUPT;
    return false;
  }
  if (bandb_check_relaxation_accuracy(ctx, c.status, &c.rc, c.below_reference, c.method,
                                      c.model_status, c.check_mode, &c.dual_proven, c.deadline))
    return false;
  if (c.rc == ZKERR_USER_INTERRUPT) {
    *c.status = ZKERR_USER_INTERRUPT;
    return false;
  }
  c.model_status = read_model_status(c.model);
  bandb_classify_relaxation(ctx, c.model_status, c.rc, c.status, c.cutoff_applied, c.sw.limit_kind,
                            c.cutoff);
  c.attempt_seconds = seconds_since(c.attempt_start);
  return true;
}

// After a failed attempt: the next one with the barrier, or with the other simplex orientation;
// false when no attempt is left.
bool next_attempt(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  if (c.choice.use_barrier) c.sw.barrier_available = 0;
  ++c.sw.attempt;
  if (has_nonlinear_part(ctx)) return false;
  const bool barrier_now = c.sw.barrier_available && !c.choice.nlp_route &&
                           ((c.sw.attempt == 1 && ctx->relax.root_solve_tag == 3) ||
                            (c.sw.attempt == 2 && ctx->relax.root_solve_tag != 3));
  if (barrier_now) {
    c.choice.use_barrier = 1;
  } else {
    c.choice.use_dual = !c.choice.use_dual;
    if (c.choice.use_barrier)
      c.choice.use_barrier = 0;
    else
      ctx->relax.relax_valid = 0;
  }
  return c.sw.attempt < kMaxFailures;
}

// The attempt loop; *status holds the outcome when it returns. False when the call ends at
// once (no time left), skipping the exit bookkeeping but for the time limit.
bool attempt_loop(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  SolveRequest &request = ctx->relax.request;
  for (;;) {
    if (!set_attempt_time(c)) return false;
    c.method = attempt_method(c);
    set_cutoff(c);
    c.t0 = request.time_limit;
    // A cap of an earlier attempt never outlives it.
    request.lp_iteration_limit = c.lp_limit;
    c.sw.switch_kind = c.sw.limit_kind = 0;
    if (ctx->relax.root_solve_tag == -1 && c.sw.attempt == 0) {
      ctx->relax.root_solve_tag = c.method;
      c.sw.first_relaxation = 1;
    }
    c.sw.method = c.method;
    bandb_set_switchover_limits(ctx, &c.sw, c.t0);
    if (c.lp_itr_limit >= 0 && !c.sw.first_relaxation && (c.method == 1 || c.method == 2)) {
      request.lp_iteration_limit = c.lp_itr_limit;
      c.sw.limit_kind = 3;
    }
    if (!run_attempt(c)) return true;
    if (c.time_up) {
      *c.status = ZKERR_TIME_LIMIT;
      return true;
    }
    const Verdict verdict = reference_check(c);
    if (verdict == Verdict::kAgain) {
      if (budget_overrun(ctx)) {
        *c.status = ZKERR_ITERATION_LIMIT;
        return true;
      }
      continue;
    }
    if (verdict == Verdict::kFinal) return true;
    check_cutoff(c);
    const int st = *c.status;
    if (st == ZKERR_OUT_OF_MEMORY || st == ZKERR_TIME_LIMIT || st == ZKERR_USER_INTERRUPT ||
        st == ZKERR_ITERATION_LIMIT)
      return true;
    if (!attempt_failed(c) || c.concurrent) return true;
    if (!next_attempt(c)) return true;
  }
}

// Marks the model for the time of one relaxation call: its solves are a search's re-solves of
// one LP, for which the simplex takes the engine's shortcuts.
class SearchRelaxationMark {
 public:
  explicit SearchRelaxationMark(SolverModel *model)
      : model_(model), previous_(model->search_relaxation) {
    model_->search_relaxation = 1;
  }
  ~SearchRelaxationMark() { model_->search_relaxation = previous_; }
  SearchRelaxationMark(const SearchRelaxationMark &) = delete;
  SearchRelaxationMark &operator=(const SearchRelaxationMark &) = delete;

 private:
  SolverModel *model_;
  int32_t previous_;
};

// Entry: root flag, pending bounds, counters; false when the iteration budget is already spent.
bool enter(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  ctx->relax.request.ipm_check_convexity = c.call_kind == kRelaxCallRoot ? 1 : 0;
  *c.below_reference = 0;
  c.sw.rows = ctx->lpdata.row_count + ctx->cuts.cut_count;
  node_flush_int_bounds(ctx);
  ++ctx->stats.lp_count;
  ++ctx->relax.relax_solves;
  publish_progress(ctx, c.call_kind);
  if (bandb_iteration_limit_spent(ctx) || bnbwork_limit_spent(ctx)) {
    *c.status = ZKERR_ITERATION_LIMIT;
    return false;
  }
  return true;
}

// Limits of the call: the rest of the iteration budget, or the defaults.
void set_call_limits(RelaxCall &c) {
  MipBnbContext *ctx = c.ctx;
  SolveRequest &request = ctx->relax.request;
  request.ius_solution = 0;
  c.saved_time_limit = request.time_limit;
  int nlp_limit = 1000000;
  c.lp_limit = -1;
  c.ipm_limit = 1000;
  if (ctx->settings.itr_limit > -1) {
    const int budget = iteration_budget(ctx);
    nlp_limit = c.lp_limit = budget;
    c.ipm_limit = std::min(budget, 1000);
  }
  request.nlp_iteration_limit = nlp_limit;
  request.lp_iteration_limit = c.lp_limit;
  request.ipm_iteration_limit = c.ipm_limit;
}

// Exit: the request's limits back, times and counters, the last solution's objectives,
// violations and dual bound.
int leave(RelaxCall &c, bool solved_in_loop) {
  MipBnbContext *ctx = c.ctx;
  SolveRequest &request = ctx->relax.request;
  request.use_cutoff = 0;
  const PackedTimeStamp now = tstamp_now();
  const PackedTimeStamp spent = tstamp_diff(&now, &c.call_start);
  ctx->stats.relax_time_total = tstamp_sum(&ctx->stats.relax_time_total, &spent);
  if (MipSolution *mip = c.model->mip_solution)
    mip->relax_time = tstamp_sum(&mip->relax_time, &spent);
  if (budget_overrun(ctx)) *c.status = ZKERR_ITERATION_LIMIT;
  if (*c.below_reference) ++ctx->relax.relax_flagged;
  ++ctx->relax.relax_calls;
  double p = 0, d = 0, pi = 0, di = 0;
  if (model_get_solution_info(c.model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, &p, &d, &pi, &di) == 0) {
    ctx->relax.relax_primal_objective = p;
    ctx->relax.relax_dual_objective = d;
    ctx->relax.relax_violation = pi;
    ctx->relax.relax_dual_infeas = di;
  } else {
    ctx->relax.relax_violation = ctx->relax.relax_dual_infeas = kUnavailable;
  }
  if (c.dual_proven) ctx->relax.relax_dual_infeas = kProvenDualInfeas;
  const int st = *c.status;
  if (st == 1 || st == 2 || st == 10 || st == 50 ||
      (st != 3 && ctx->relax.relax_dual_infeas < 1e-4)) {
    RelaxSolution sol;
    if (relax_solution_read(ctx, &sol) == 0)
      ctx->relax.relax_dual_bound =
          bandb_relaxation_dual_bound(ctx, sol, st, &ctx->relax.relax_dual_bound_invalid);
  }
  if (c.sw.first_relaxation) ctx->relax.root_lp_method = c.method;
  if (c.sw.first_relaxation && solved_in_loop && c.attempt_seconds >= 0) {
    ctx->relax.root_relax_time = PackedTimeStamp{};
    raise_root_time(c, c.attempt_seconds);
  }
  // Only the first relaxation of the solve starts from a fresh solver state: the root's
  // re-solves start from the basis it leaves (new cut rows basic), not from the slacks.
  if (c.sw.first_relaxation && ctx->relax.solve_phase == kSolvePhaseRootFirst)
    ctx->relax.solve_phase = kSolvePhaseRootResolve;
  set_location(c.model, 0);
  request.time_limit = c.saved_time_limit;
  request.lp_iteration_limit = c.lp_limit;
  request.ipm_iteration_limit = c.ipm_limit;
  request.restart = 0;
  return 0;
}

}  // namespace

void bandb_set_switchover_limits(MipBnbContext *ctx, SwitchoverState *state, double t0) {
  if (ctx->relax.switchover_off) return;
  const BbLpData &lp = ctx->lpdata;
  const double t = tstamp_seconds(ctx->relax.root_relax_time);
  const double f = ctx->settings.switch_fac_sim_ipm_time, big_f = ctx->relax.switchfac_sim_ipm_iter;
  const int64_t n = state->rows, m = lp.row_count, k = lp.col_count;
  const int64_t root_rows = ctx->relax.root_rows;
  const bool nonlinear = lp.has_nonlinear != 0;
  const bool first_try = state->attempt == 0;
  const int tag = ctx->relax.root_solve_tag;
  const bool barrier_root_blocked = state->method == 3 || ctx->structure.nonlinear;
  if (tag == 3 && !barrier_root_blocked) {
    if (first_try && f != 0 && (t0 < 0 || t0 / 2 > 4 * (t + 1) + 1)) {
      double g = 0;
      if (f < 0) {
        g = t <= 2 ? std::max(1.0, 4 * t) : 2 * t;
        if (n > 10 * root_rows)
          g *= 4;
        else if (n > 2 * root_rows)
          g *= 2;
      } else {
        g = t <= 2 ? std::max(1.0, 2 * f * t) : f * t;
      }
      const double limit = t0 > 4 * g ? std::min(g, t0 / 4) : (t0 >= 0 ? t0 : g);
      ctx->relax.request.time_limit = limit;
      state->switch_kind = 1;
    }
  } else if ((tag == 1 || tag == 2 || tag == 3) && first_try && state->barrier_available &&
             f != 0 && !nonlinear && (ctx->relax.relax_valid != 0 || state->method != tag) &&
             state->method != 3 && (t0 < 0 || t0 / 2 > 10 * t)) {
    ctx->relax.request.time_limit = t0;
    state->switch_kind = 2;
  }
  if (!state->barrier_available || big_f == 0 || nonlinear || state->method == 3) return;
  if (state->first_relaxation) {
    if (m <= 0 || !first_try) return;
    int64_t cap = 0;
    if (big_f > 0) {
      cap = static_cast<int64_t>(big_f * static_cast<double>(m));
    } else {
      cap = 3 * m;
      if (ctx->structure.row_matrix_nnz < 40 * m) cap = std::max(cap, 3 * k);
    }
    ctx->relax.request.lp_iteration_limit = clamp_int(cap);
    state->limit_kind = 1;
    return;
  }
  if ((state->method != 1 && state->method != 2) || state->limit_kind != 0 || m <= 0) return;
  const int64_t r = ctx->relax.root_simplex_iterations;
  const int64_t nnz = ctx->structure.row_matrix_nnz;
  if (r <= 0 && !((r == -1 && k > 3 * m && 40 * m < nnz) || 9 * m > 10 * k)) return;
  int64_t cap = 0;
  if (r >= 0) {
    cap = r < 10000 ? std::max(2 * r + 1000, std::min(n, k)) : std::max(3 * r / 2, std::min(n, k));
  } else {
    const int64_t x = ctx->relax.root_barrier_iterations;
    const int64_t kk = k < 10 * m && m < 1000 && k < 5000 ? k * x : k;
    const int64_t sq = m * static_cast<int64_t>(std::floor(std::sqrt(static_cast<double>(x)) + 1));
    cap = std::min(std::max(2 * m + 2 * (kk / m), int64_t{1000}) + 100, sq + 100);
  }
  if (cap < std::max(n, k) && n > 2 * root_rows) cap *= 2;
  ctx->relax.request.lp_iteration_limit = clamp_int(cap);
  state->limit_kind = 2;
}

bool bandb_iteration_limit_spent(const MipBnbContext *ctx) {
  return ctx->settings.itr_limit > -1 && iterations_used(ctx) >= ctx->settings.itr_limit;
}

int bandb_solve_relaxation(MipBnbContext *ctx, int *status, double deadline, int lp_itr_limit,
                           int call_kind, int *work, int check_mode, int *below_reference,
                           int check_bound, double reference_bound, int use_cutoff) {
  // Every relaxation solve passes here, those a component asks for through the view too: its
  // time is the relaxation row's and taken out of the caller's.
  const MipComponentCall timing(ctx->components, MipFamily::kSearch,
                                mip_search_row(MipSearchRow::kRelaxation));
  RelaxCall c;
  c.ctx = ctx;
  c.model = ctx->model;
  c.deadline = deadline;
  c.lp_itr_limit = lp_itr_limit;
  c.call_kind = call_kind;
  c.check_mode = check_mode;
  c.check_bound = check_bound;
  c.use_cutoff = use_cutoff;
  c.work = work;
  c.reference_bound = reference_bound;
  c.status = status;
  c.below_reference = below_reference;
  *status = 0;
  if (!enter(c)) return 0;
  const SearchRelaxationMark mark(c.model);
  c.call_start = tstamp_now();
  set_call_limits(c);
  bandb_choose_relaxation_method(ctx, c.sw.barrier_available, &c.choice);
  c.method = c.choice.nlp_route || c.choice.solver_class == 4 ? 4
             : c.choice.use_barrier                           ? 3
             : c.choice.use_dual                              ? 2
                                                              : 1;
  if (int code = unsuitable_method(ctx, c.method)) {
    *status = code;
    return leave(c, false);
  }
  if (!attempt_loop(c)) return 0;
  return leave(c, true);
}

int divbandb_solve_cut_relaxation(MipBnbContext *ctx, int in_tree) {
  int status = 0, below = 0;
  bandb_solve_relaxation(ctx, &status, ctx->settings.has_time_limit ? ctx->settings.timlim : -1, -1,
                         in_tree ? kRelaxCallTree : kRelaxCallRoot, ctx->work.work_i.data(), 0,
                         &below, 0, bandb_block_cutoff(ctx), 1);
  return status;
}
