// Accuracy checks of relaxation solves and the plain relaxation solve they repeat (see
// relax_accuracy.h).
#include "mip/relaxation/relax_accuracy.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/sparse_matrix.h"
#include "core/timestamp.h"
#include "dispatch/optimize.h"
#include "mip/context/bnb_context.h"
#include "mip/context/work_clock.h"
#include "mipdata/bb_records.h"
#include "model/cut_pool.h"
#include "model/info_items.h"
#include "model/log_callbacks.h"
#include "model/model_free.h"
#include "model/query_solution.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

constexpr double kInfinity = 1e30;
constexpr int kStatusUnreliable = 50;

double seconds_since(const PackedTimeStamp &start) {
  const PackedTimeStamp now = tstamp_now();
  return tstamp_seconds(tstamp_diff(&now, &start));
}

// The dual tolerance of the two dual measures.
double dual_tol(const MipBnbContext *ctx) {
  return std::min(1e-7, ctx->settings.feas_tol);
}

bool finite_lower(double l) {
  return l > -kInfinity;
}
bool finite_upper(double u) {
  return u < kInfinity;
}

// Sum of the squared coefficients of column j (0 without a matrix).
double column_weight(const MipBnbContext *ctx, int j) {
  const SparseMatrix *a = ctx->lpdata.col_matrix;
  if (!a || !a->value || j >= a->num_vectors) return 0;
  double w = 0;
  for (int k = a->start[j]; k < a->start[j + 1]; ++k) w += a->value[k] * a->value[k];
  return w;
}

// A column's dual violation v scaled by its weight; 0 when it is negligible against the weight.
double scaled_violation(const MipBnbContext *ctx, int j, double v) {
  const double w = column_weight(ctx, j);
  if (w < 1) return v;
  if (v <= 1e-11 * w) return 0;
  return v / std::max(1.0, std::sqrt(w / std::max(1, ctx->lpdata.col_count)));
}

// The cut rows the last solve held after the model's rows: every cut of the pool when the
// solve ran with them appended (the solution then holds their values), else none.
int held_cut_rows(const MipBnbContext *ctx) {
  const SolverModel *model = ctx->model;
  const LpSolution *lp = model->lp_solution;
  const CutPool *pool = model->cut_pool;
  if (!lp || !lp->y || !pool || pool->count == 0 || model->num_rows != ctx->lpdata.row_count)
    return 0;
  const int rows = model->num_rows + pool->count;
  return lp->rows_held == rows && lp->row_capacity >= rows ? pool->count : 0;
}

// Cut k as the row the relaxation held: of the cut's sense when active, free when inactive.
int cut_row_sense(const CutPool *pool, int k) {
  return pool->status[k] != 0 ? sense_of_cut(pool->sense[k]) : kSenseFree;
}

// The sense of row i, the cut rows after the model's rows (kSenseFree when unknown).
int row_sense(const MipBnbContext *ctx, int i) {
  const std::vector<int> &sense = ctx->lpdata.row_sense;
  if (i < static_cast<int>(sense.size())) return sense[i];
  const int k = i - ctx->lpdata.row_count;
  const CutPool *pool = ctx->model->cut_pool;
  return pool && k >= 0 && k < pool->count ? cut_row_sense(pool, k) : kSenseFree;
}

// How far the row duals (times the objective sign) lie on the wrong side for their rows.
double row_dual_violation(const MipBnbContext *ctx, const RelaxSolution &sol) {
  const double s = ctx->lpdata.obj_sign;
  const double t = dual_tol(ctx);
  double worst = 0;
  for (size_t i = 0; i < sol.dual.size(); ++i) {
    const double y = s * sol.dual[i];
    double v = 0;
    switch (row_sense(ctx, static_cast<int>(i))) {
      case kSenseFree:
        v = std::fabs(y);
        break;
      case kSenseGreater:
        v = -y;
        break;
      case kSenseLess:
        v = y;
        break;
      default:
        break;
    }
    if (v > t) worst = std::max(worst, v);
  }
  return worst;
}

// The column bounds of the relaxation just solved: the working model's own, which hold the node's
// bounds. The branch-and-bound copies in lp_data keep the bounds of the root, so a bound or
// violation measured on them is that of another relaxation: below the root it weakens the dual
// bound (every cut-off verdict fails its check and is solved again) and misplaces the columns
// that rest on a node bound.
const double *current_lower(const MipBnbContext *ctx) {
  return ctx->model->lower;
}
const double *current_upper(const MipBnbContext *ctx) {
  return ctx->model->upper;
}

const std::vector<double> &current_rhs(const MipBnbContext *ctx) {
  const int m = ctx->lpdata.row_count;
  if (ctx->node.node_cut_depth == 0 && static_cast<int>(ctx->lpdata.rhs.size()) >= m)
    return ctx->lpdata.rhs;
  return ctx->node.row_rhs;
}

// An iteration limit lowered to the budget when it is none (negative) or larger.
double capped(double limit, int budget) {
  return limit < 0 || std::trunc(limit) > budget ? budget : limit;
}

// The search's counters and iteration totals in a model's MIP solution record.
void publish_totals(const MipBnbContext *ctx, SolverModel *model) {
  MipSolution *mip = model ? model->mip_solution : nullptr;
  if (!mip) return;
  mip->lp_count = ctx->stats.lp_count;
  mip->branch_count = ctx->stats.branch_count;
  mip->sim_iters = ctx->stats.sim_iters;
  mip->bar_iters = ctx->stats.bar_iters;
  mip->nlp_iters = ctx->stats.nlp_iters;
  mip->refactor_ok = ctx->relax.counter_a;
  mip->refactor_stb = ctx->relax.counter_b;
  mip->refactor_total = ctx->relax.counter_c;
}

int iteration_budget(const MipBnbContext *ctx) {
  const double used = ctx->stats.sim_iters + ctx->stats.bar_iters + ctx->stats.nlp_iters;
  return static_cast<int>(std::clamp(ctx->settings.itr_limit - used, 0.0, 2147483647.0));
}

// A model whose nonlinear parts the nonlinear solver answers only with local optimality.
bool locally_solved_model(const MipBnbContext *ctx) {
  const BbLpData &lp = ctx->lpdata;
  const bool convex_quadratic = lp.quad_terms > 0 && lp.convex;
  return lp.has_nonlinear && !convex_quadratic && lp.cone_count == 0;
}

// A relaxation solved only locally: the MIP solution record learns it and, for a solution, the
// largest primal-dual gap of the barrier's solves (unknown, 1e30, for any other solver).
void note_local_solve(MipBnbContext *ctx, bool with_gap) {
  MipSolution *mip = ctx->model->mip_solution;
  if (!mip) return;
  mip->local_solve = 1;
  if (!with_gap) return;
  double gap = kInfinity;
  double p = 0, d = 0;
  if (ctx->relax.last_relax_method == 3 &&
      model_get_solution_info(ctx->model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              nullptr, nullptr, &p, &d, nullptr, nullptr) == 0)
    gap = std::fabs(p - d) / std::max(1.0, std::fabs(p));
  mip->local_gap = std::max(mip->local_gap, gap);
}

// Code 10 for a solution at or beyond the cutoff handed to the solver, or one that cannot beat
// the active block's incumbent; else `code` with the relaxation marked valid.
int optimal_code(MipBnbContext *ctx, int code, int cutoff_applied, double solver_cutoff) {
  const double s = ctx->lpdata.obj_sign;
  double objective = 0;
  if (cutoff_applied && query_objective(ctx->model, &objective) == 0 &&
      s * objective >= s * solver_cutoff)
    return 10;
  const int b = ctx->blocks.cur_block;
  if (ctx->blocks.block_count > 0 && b >= 0 &&
      b < static_cast<int>(ctx->blocks.block_status.size()) && ctx->blocks.block_status[b] == 3) {
    std::vector<double> x(ctx->lpdata.col_count);
    if (query_primal_solution(ctx->model, x.data()) == 0 &&
        s * ctx->blocks.block_inc_obj[b] <= s * bandb_block_objective(ctx, x.data()))
      return 10;
  }
  ctx->relax.relax_valid = 4;
  return code;
}

}  // namespace

int relax_solution_read(MipBnbContext *ctx, RelaxSolution *sol) {
  // The working model may hold columns beyond the branch-and-bound ones (a pump's auxiliary
  // columns): the queries write them all.
  const int n = std::max(ctx->lpdata.col_count, ctx->model->num_cols);
  const int m = ctx->lpdata.row_count;
  sol->x.assign(n, 0);
  sol->redcost.assign(n, 0);
  const int cuts = held_cut_rows(ctx);
  sol->dual.assign(m + cuts, 0);
  sol->col_status.assign(n, -1);
  if (int rc = query_primal_solution(ctx->model, sol->x.data())) return rc;
  if (int rc = query_reduced_costs(ctx->model, sol->redcost.data())) return rc;
  if (int rc = query_dual_solution(ctx->model, sol->dual.data())) return rc;
  const double *y = ctx->model->lp_solution->y;
  std::copy(y + m, y + m + cuts, sol->dual.begin() + m);
  if (int rc = query_basis(ctx->model, sol->col_status.data(), nullptr)) return rc;
  return query_objective(ctx->model, &sol->objective);
}

int bandb_relaxation_violation(MipBnbContext *ctx, const double *x, double *violation) {
  *violation = 0;
  const BbLpData &lp = ctx->lpdata;
  const std::vector<double> &rhs = current_rhs(ctx);
  const SparseMatrix *a = lp.col_matrix;
  if (lp.has_nonlinear || !a || !a->value || static_cast<int>(rhs.size()) < lp.row_count) return 0;
  const double *lower = current_lower(ctx), *upper = current_upper(ctx);
  double worst = 0;
  std::vector<double> residual(rhs.begin(), rhs.begin() + lp.row_count);
  for (int j = 0; j < lp.col_count; ++j) {
    worst = std::max({worst, lower[j] - x[j], x[j] - upper[j]});
    for (int k = a->start[j]; k < a->start[j + 1]; ++k) {
      const int i = lmatrix_plain_index(a->index[k]);
      if (i < lp.row_count) residual[i] -= a->value[k] * x[j];
    }
  }
  for (int i = 0; i < lp.row_count; ++i) {
    switch (row_sense(ctx, i)) {
      case kSenseLess:
        worst = std::max(worst, -residual[i]);
        break;
      case kSenseGreater:
        worst = std::max(worst, residual[i]);
        break;
      case kSenseEqual:
        worst = std::max(worst, std::fabs(residual[i]));
        break;
      default:
        break;
    }
  }
  *violation = worst;
  return 1;
}

double bandb_dual_violation(MipBnbContext *ctx, const RelaxSolution &sol) {
  if (ctx->structure.nonlinear) return ctx->relax.relax_dual_infeas;
  const BbLpData &lp = ctx->lpdata;
  const double *lower = current_lower(ctx), *upper = current_upper(ctx);
  const double s = lp.obj_sign;
  const double t = dual_tol(ctx);
  double worst = 0, at_infinite = 0;
  for (int j = 0; j < lp.col_count; ++j) {
    if (std::fabs(sol.redcost[j]) <= t) continue;
    const double d = s * sol.redcost[j];
    const double l = lower[j], u = upper[j];
    const int st = sol.col_status[j];
    bool bad = false;
    double bound = 0;
    if (!finite_lower(l) && !finite_upper(u)) {
      bad = d != 0;
      bound = kInfinity;
    } else if (st == -1 || (st < 0 && finite_lower(l) && !finite_upper(u))) {
      bad = d < 0;
      bound = l;
    } else if (st == -2 || (st < 0 && finite_upper(u) && !finite_lower(l))) {
      bad = d > 0;
      bound = u;
    } else if (st >= 0 && !finite_lower(l)) {
      bad = d > 0;
      bound = u;
    }
    if (!bad) continue;
    if (!finite_lower(bound) || !finite_upper(bound)) at_infinite += std::fabs(d * kInfinity);
    worst = std::max(worst, scaled_violation(ctx, j, std::fabs(d)));
  }
  if (worst <= t) worst = std::max(worst, row_dual_violation(ctx, sol));
  // At most (not below): a solution of objective 0 without such violations is measured too.
  if (at_infinite <= 1e-8 * std::fabs(sol.objective))
    return std::max(ctx->settings.lp_opt_tol, worst);
  return ctx->relax.relax_dual_infeas;
}

int bandb_dual_bound_check(MipBnbContext *ctx, const RelaxSolution &sol, double *bound,
                           double *violation, int use_cutoff, double cutoff) {
  *bound = 0;
  *violation = 0;
  if (ctx->structure.nonlinear) return 0;
  const BbLpData &lp = ctx->lpdata;
  const double *lower = current_lower(ctx), *upper = current_upper(ctx);
  const double s = lp.obj_sign;
  const double t = dual_tol(ctx);
  double b = 0, free_v = 0, v = 0, scaled = 0, at_bound = 0;
  for (int j = 0; j < lp.col_count; ++j) {
    if (std::fabs(sol.redcost[j]) <= t) continue;
    const double d = s * sol.redcost[j];
    const double l = lower[j], u = upper[j];
    const bool fl = finite_lower(l), fu = finite_upper(u);
    if (!fl && !fu) {
      free_v = std::max(free_v, std::fabs(d));
    } else if (!fl) {
      if (d > 0) {
        v = std::max(v, d);
        at_bound += std::fabs(d * u);
        scaled = std::max(scaled, scaled_violation(ctx, j, d));
      } else {
        b += d * u;
      }
    } else if (!fu) {
      if (d < 0) {
        v = std::max(v, -d);
        at_bound += std::fabs(d * l);
        scaled = std::max(scaled, scaled_violation(ctx, j, -d));
      } else {
        b += d * l;
      }
    } else {
      b += d >= 0 ? d * l : d * u;
    }
  }
  // Violations at a finite bound that are small once scaled and weigh little against the
  // objective do not spoil the bound; a free column with a reduced cost always does.
  if (scaled <= t && at_bound <= 1e-8 * std::fabs(sol.objective)) v = scaled;
  v = std::max(v, free_v);
  if (v <= t) {
    v = std::max(v, row_dual_violation(ctx, sol));
    const std::vector<double> &rhs = current_rhs(ctx);
    const size_t m = static_cast<size_t>(lp.row_count);
    const size_t rows = std::min({sol.dual.size(), rhs.size(), m});
    for (size_t i = 0; i < rows; ++i) b += s * sol.dual[i] * rhs[i];
    // The cut rows are rows of the relaxation too: the reduced costs carry their duals, so a
    // bound without their y'r is off by it, short of the objective (no cut-off verdict below
    // the root was proved) or beyond it (one that does not hold would be).
    const CutPool *pool = ctx->model->cut_pool;
    for (size_t i = m; i < sol.dual.size(); ++i) b += s * sol.dual[i] * pool->rhs[i - m];
  }
  *violation = v;
  *bound = s * b + lp.obj_constant;
  if (v < t &&
      std::fabs(*bound - sol.objective) <= (std::fabs(sol.objective) + 1) * ctx->settings.relopttol)
    return 1;
  return use_cutoff && s * *bound >= s * cutoff ? 1 : 0;
}

int bandb_check_relaxation_accuracy(MipBnbContext *ctx, int *status, int *error,
                                    int *below_reference, int method, int model_status,
                                    int check_mode, int *dual_proven, double deadline) {
  if ((model_status != 1 && model_status != 2) || (method != 1 && method != 2)) return 0;
  const double d = ctx->relax.relax_dual_infeas;
  const double p = ctx->relax.relax_violation;
  const bool dual_doubtful =
      d > std::max(ctx->settings.feas_tol, ctx->settings.lp_opt_tol) && ctx->settings.feas_tol >= p;
  if (dual_doubtful) {
    RelaxSolution sol;
    if (relax_solution_read(ctx, &sol) == 0) {
      double bound = 0, violation = 0;
      if (ctx->relax.numerics_mode != 2) {
        const double scaled = bandb_dual_violation(ctx, sol);
        if (scaled <= ctx->settings.lp_opt_tol) {
          ctx->relax.relax_dual_infeas = scaled;
          *dual_proven = 1;
          return 0;
        }
      }
      if (bandb_dual_bound_check(ctx, sol, &bound, &violation, 0, 0)) {
        *dual_proven = 1;
        return 0;
      }
    }
  }
  if (ctx->relax.numerics_mode == 2) return 0;
  if (d <= 10 * std::max(ctx->settings.lp_opt_tol, ctx->settings.feas_tol) &&
      p <= 10 * ctx->settings.feas_tol)
    return 0;
  *below_reference = 1;
  if (ctx->bounds.best_bound > -kInfinity && check_mode) {
    *status = kStatusUnreliable;
    return 1;
  }
  SolveRequest &request = ctx->relax.request;
  const int32_t scale = request.lp_scale;
  request.lp_scale = 0;
  model_free_solver_memory(ctx->model);
  const double half = deadline < 0 ? -1 : deadline / 2;
  const int rc = bandb_resolve_relaxation(ctx, method, half, 1, 1, 1);
  *error = rc == ZKERR_TIME_LIMIT ? 0 : rc;
  request.lp_scale = scale;
  return 0;
}

namespace {

// Whether a cut row of the last solve makes the reduced-cost bound local: an active branching
// row (a cut the node code excluded from the pool's passes) with a dual, or, after a cut-off
// verdict on a linear model, an inactive cut whose row sits at a bound in the basis. The cut
// rows' values follow the model's rows in the continuous solution.
bool cut_rows_make_bound_local(const MipBnbContext *ctx, int status) {
  const SolverModel *model = ctx->model;
  const CutPool *pool = model ? model->cut_pool : nullptr;
  const LpSolution *lp = model ? model->lp_solution : nullptr;
  if (!pool || !lp || !lp->y || !lp->row_basis) return false;
  const bool cut_off = !ctx->lpdata.has_nonlinear && status == 10;
  const int m = ctx->lpdata.row_count;
  for (int k = 0; k < pool->count && m + k < lp->row_capacity; ++k) {
    const int r = m + k;
    if (pool->status[k] > 0 && (pool->flags[k] & kCutFlagExcluded) &&
        std::fabs(lp->y[r]) > ctx->settings.zero_tol)
      return true;
    if (cut_off && pool->status[k] == 0 && lp->row_basis[r] < 0) return true;
  }
  return false;
}

}  // namespace

double bandb_relaxation_dual_bound(MipBnbContext *ctx, const RelaxSolution &sol, int status,
                                   int *invalid) {
  const BbLpData &lp = ctx->lpdata;
  const double *lower = current_lower(ctx), *upper = current_upper(ctx);
  const double s = lp.obj_sign;
  double b = sol.objective;
  for (int j = 0; j < lp.col_count; ++j) {
    const double d = sol.redcost[j];
    if (s * d < 0 && finite_upper(upper[j]))
      b -= d * upper[j];
    else if (s * d >= 0 && finite_lower(lower[j]))
      b -= d * lower[j];
  }
  *invalid = 0;
  const bool linear_cut_off = !lp.has_nonlinear && status == 10;
  if (!ctx->node.branch_row_count && !ctx->node.node_local_rows && !linear_cut_off) return b;
  if (cut_rows_make_bound_local(ctx, status)) {
    *invalid = 1;
    return b;
  }
  if (ctx->node.node_local_rows) {
    const size_t rows = std::min(sol.dual.size(), lp.row_flags.size());
    for (size_t i = 0; i < rows; ++i) {
      if ((lp.row_flags[i] & kRowCoefChanged) && std::fabs(sol.dual[i]) > ctx->settings.zero_tol) {
        *invalid = 1;
        break;
      }
    }
  }
  return b;
}

int bandb_resolve_relaxation(MipBnbContext *ctx, int method, double deadline, int set_time,
                             int cap_iterations, int set_orientation) {
  SolverModel *model = ctx->model;
  SolveRequest &request = ctx->relax.request;
  if (set_orientation) request.prob_to_solve = method == 1 || method == 2 ? 1 : 0;
  if (set_time) {
    double limit = -1;
    if (deadline != -1) {
      limit = deadline - seconds_since(ctx->stats.start_time);
      if (limit <= 0) return ZKERR_TIME_LIMIT;
    }
    request.time_limit = limit;
  }
  if (cap_iterations && ctx->settings.itr_limit > -1) {
    const int budget = iteration_budget(ctx);
    request.nlp_iteration_limit = capped(request.nlp_iteration_limit, budget);
    request.lp_iteration_limit = capped(request.lp_iteration_limit, budget);
    request.ipm_iteration_limit = std::min(request.ipm_iteration_limit, budget);
  }
  if (model->log_cb && request.lp_print_level != 0 && !ctx->settings.is_submip)
    model_forward_log_line(model, "\n");
  request.method = method;
  const int rc = dispatch_solve(model, request, nullptr);
  request.restart = 0;
  ctx->relax.last_relax_method = method;
  if (rc == 0) ctx->relax.rcfix_pending = ctx->relax.rcfix_pending2 = 0;
  bandb_account_iterations(ctx);
  return rc;
}

void bandb_account_iterations(MipBnbContext *ctx) {
  LpSolution *sol = ctx->model->lp_solution;
  if (!sol) return;
  BnbSearchStats &st = ctx->stats;
  const double before = st.sim_iters + st.bar_iters + st.nlp_iters;
  st.sim_iters = std::max(0.0, st.sim_iters + sol->sim_iters);
  st.bar_iters += sol->bar_iters;
  st.nlp_iters = std::max(0.0, st.nlp_iters + sol->nlp_iters);
  bnbwork_count_solves(ctx, std::max(0.0, st.sim_iters + st.bar_iters + st.nlp_iters - before), 1);
  ctx->relax.counter_a += sol->refactor_ok;
  ctx->relax.counter_b += sol->refactor_stb;
  ctx->relax.counter_c += sol->refactor_total;
  // Counted once: a solve that stops before it starts leaves the last counts behind.
  sol->sim_iters = sol->bar_iters = sol->nlp_iters = 0;
  sol->refactor_ok = sol->refactor_stb = sol->refactor_total = 0;
  publish_totals(ctx, ctx->model);
  publish_totals(ctx, ctx->orig_model);
}

void bandb_classify_relaxation(MipBnbContext *ctx, int model_status, int error, int *status,
                               int cutoff_applied, int limit_kind, double solver_cutoff) {
  if (error) {
    switch (error) {
      case ZKERR_OUT_OF_MEMORY:
      case ZKERR_TIME_LIMIT:
      case ZKERR_USER_INTERRUPT:
        *status = error;
        return;
      case ZKERR_ITERATION_LIMIT: {
        const double used = ctx->stats.sim_iters + ctx->stats.bar_iters + ctx->stats.nlp_iters;
        const bool budget_out = ctx->settings.itr_limit >= 0 && used >= ctx->settings.itr_limit;
        *status = limit_kind == 3 || budget_out ? ZKERR_ITERATION_LIMIT : 20;
        return;
      }
      default:
        *status = 20;
        return;
    }
  }
  switch (model_status) {
    case 2:
      *status = optimal_code(ctx, 2, cutoff_applied, solver_cutoff);
      return;
    case 5:
      if (!locally_solved_model(ctx)) {
        *status = 20;
        return;
      }
      note_local_solve(ctx, true);
      *status = optimal_code(ctx, 1, cutoff_applied, solver_cutoff);
      return;
    case 8:
      note_local_solve(ctx, true);
      *status = optimal_code(ctx, 1, cutoff_applied, solver_cutoff);
      return;
    case 1:
      *status = optimal_code(ctx, 1, cutoff_applied, solver_cutoff);
      return;
    case 9:
      note_local_solve(ctx, false);
      *status = 3;
      return;
    case 3:
    case 6:
      *status = 3;
      return;
    case 11:
      // A numerical failure proves nothing about the node: it fails the attempt, which the
      // caller retries, and never prunes the node as infeasible.
      *status = 20;
      return;
    case 4:
      *status = 4;
      return;
    case 10:
      *status = 10;
      return;
    default:
      *status = 20;
      return;
  }
}

double bandb_block_objective(const MipBnbContext *ctx, const double *x) {
  const BbLpData &lp = ctx->lpdata;
  const int block = ctx->blocks.cur_block + 1;
  double v = 0;
  for (size_t k = 0; k < lp.obj_index.size() && k < lp.obj_value.size(); ++k) {
    const int j = lp.obj_index[k];
    if (j < static_cast<int>(ctx->blocks.col_block.size()) && ctx->blocks.col_block[j] == block)
      v += lp.obj_value[k] * x[j];
  }
  return v;
}

int bandb_count_fixed_integers(MipBnbContext *ctx) {
  if (ctx->relax.relax_valid != 1 && ctx->relax.relax_valid != 2) return 0;
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  int fixed = 0;
  for (int p = 0; p < ip.int_col_count; ++p) {
    const int j = ip.int_col_list[p];
    if (j >= lp.col_count) continue;
    const bool int_fixed = ip.int_lower[p] == ip.int_upper[p];
    const bool bounds_fixed = j < static_cast<int>(lp.lower.size()) &&
                              j < static_cast<int>(lp.upper.size()) && lp.lower[j] == lp.upper[j];
    if (int_fixed || bounds_fixed) ++fixed;
  }
  return fixed;
}
