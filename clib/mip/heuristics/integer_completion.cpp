// The completion of a point at its integers (see integer_completion.h).
#include "mip/heuristics/integer_completion.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <string>

#include "core/timestamp.h"
#include "dispatch/optimize.h"
#include "dispatch/solve_request.h"
#include "mip/context/bnb_context.h"
#include "mip/context/search_stop.h"
#include "mippresolve/point_checks.h"
#include "model/load_linear.h"
#include "model/param_access.h"
#include "model/query_solution.h"
#include "model/solver_model.h"

namespace {

// Rounds the integer columns of a point, moves their activity into the right-hand sides and solves
// the linear model that remains over the continuous columns in a temporary model. The entry point
// turns away models that this reduction cannot represent and searches with no time left; after the
// solve it scatters the values back through the list of column indices kept with the part. A
// status of infeasible is reported as such, while a failed or unfinished solve counts as not
// measured.
constexpr int kPrimalSimplex = 1;

bool optimal(int status) {
  return status == ZK_STATUS_OPTIMAL || status == ZK_STATUS_BASIC_OPTIMAL;
}

// Without a type array the whole model counts as continuous; with one, any letter other than 'C'
// counts as integer.
bool is_integer(const SolverModel *model, int j) {
  return model->var_types && model->var_types[j] != 'C';
}

// The seconds the search has left, -1 none; 0 when none is left.
double seconds_left(const MipBnbContext *ctx) {
  if (!ctx->settings.has_time_limit || ctx->settings.timlim < 0) return -1;
  const PackedTimeStamp now = tstamp_now();
  const double elapsed = tstamp_seconds(tstamp_diff(&now, &ctx->stats.start_time));
  const double deadline = bandb_time_budget(ctx, ctx->settings.timlim, ctx->settings.timlim);
  // The clamp matters: 61.5 seconds elapsed against a deadline of 60 gives exactly 0, which the
  // caller tests for, and not -1.5, which would look like the negative value for no limit.
  return std::max(0.0, deadline - elapsed);
}

// The continuous part of the working model with every integer column at its value in `point`:
// its columns in the model's order, every row of the model with the integers' activity moved
// into the right-hand side.
struct ContinuousPart {
  std::vector<int> columns;  // the working model's index of each column
  std::vector<double> costs, rhs, values, lower, upper;
  std::vector<int> begins, lengths, rows;
  std::string row_types;
};

void build_part(const SolverModel *m, const std::vector<double> &point, ContinuousPart *part) {
  part->rhs.assign(m->rhs, m->rhs + m->num_rows);
  part->row_types.assign(m->con_types, m->con_types + m->num_rows);
  for (int j = 0; j < m->num_cols; ++j) {
    const int first = m->col_begin[j], last = first + m->col_len[j];
    if (is_integer(m, j)) {
      // A row 3x + 2y <= 10 with integer x at 2 becomes 2y <= 4 in the part. The point must
      // already hold rounded integers here, or their fractions would leak into the right-hand
      // side.
      for (int k = first; k < last; ++k) part->rhs[m->a_rows[k]] -= m->a_values[k] * point[j];
      continue;
    }
    part->columns.push_back(j);
    part->costs.push_back(m->obj_coef ? m->obj_coef[j] : 0);
    part->lower.push_back(m->lower[j]);
    part->upper.push_back(m->upper[j]);
    // Taken before the column's entries are appended, so it is the offset of the first of them.
    part->begins.push_back(static_cast<int>(part->rows.size()));
    part->lengths.push_back(last - first);
    part->rows.insert(part->rows.end(), m->a_rows + first, m->a_rows + last);
    part->values.insert(part->values.end(), m->a_values + first, m->a_values + last);
  }
  part->begins.push_back(static_cast<int>(part->rows.size()));
}

// Solves the part in a model of the working model's environment. Returns the model status, 0
// when the solve did not run to one; *x receives the part's values after an optimum.
int solve_part(const MipBnbContext *ctx, const ContinuousPart &part, double time_limit,
               std::vector<double> *x) {
  int error = 0;
  SolverModel *sub = model_create(ctx->model->env, &error);
  if (!sub) return 0;
  const int n = static_cast<int>(part.columns.size());
  int status = 0;
  if (load_lp_data(sub, ctx->model->num_rows, n, ctx->model->obj_sense, 0, part.costs.data(),
                   part.rhs.data(), part.row_types.data(), static_cast<int>(part.rows.size()),
                   part.begins.data(), part.lengths.data(), part.values.data(), part.rows.data(),
                   part.lower.data(), part.upper.data()) == 0 &&
      model_set_int_param(sub, ZK_IPARAM_LP_PRINTLEVEL, 0) == 0) {
    SolveRequest request = solve_request_of(sub, kPrimalSimplex);
    request.time_limit = time_limit;
    SolveOutcome outcome;
    if (dispatch_solve(sub, request, &outcome) == 0) status = outcome.status;
    x->resize(static_cast<size_t>(n));
    // An optimum whose values cannot be read is turned into status 0, so the caller does not copy
    // unset numbers into the point.
    if (optimal(status) && query_primal_solution(sub, x->data()) != 0) status = 0;
  }
  model_delete(&sub);
  return status;
}

}  // namespace

bool bandb_completion_available(const MipBnbContext *ctx) {
  const SolverModel *m = ctx->model;
  const BbLpData &lp = ctx->lpdata;
  if (lp.has_nonlinear || lp.quad_terms > 0 || lp.cone_count > 0 || lp.obj_nonlinear_terms > 0 ||
      m->num_cones > 0)
    return false;
  // The part copies only costs, bounds and rows, so a set or semicontinuous condition held outside
  // the rows would be lost.
  if ((m->num_sets > 0 && !m->sets_rewritten) || (m->num_semicont > 0 && !m->sc_loading))
    return false;
  // The part has one right-hand side per row and no range, so a ranged row would lose one of its
  // sides. An array of zeros does no harm.
  if (m->ranges)
    for (int i = 0; i < m->num_rows; ++i)
      if (m->ranges[i] != 0) return false;
  return true;
}

// Only kCompleted makes *completed meaningful: after a failed or infeasible solve it holds the
// rounded integers beside the old continuous values.
CompletionOutcome bandb_complete_at_integers(MipBnbContext *ctx, const double *x,
                                             std::vector<double> *completed) {
  const SolverModel *m = ctx->model;
  if (!bandb_completion_available(ctx)) return CompletionOutcome::kUnavailable;
  const double time_limit = seconds_left(ctx);
  if (time_limit == 0) return CompletionOutcome::kUnavailable;
  try {
    completed->assign(x, x + m->num_cols);
    for (int j = 0; j < m->num_cols; ++j) {
      if (!is_integer(m, j)) continue;
      const double v = m->lower[j] == m->upper[j] ? m->lower[j] : mippre_round_nearest(x[j]);
      // With an upper bound of 2.6, a value of 2.6 rounds to 3 and leaves the bounds. Nothing is
      // proven about the rows then, hence unavailable and not infeasible.
      if (v < m->lower[j] || v > m->upper[j]) return CompletionOutcome::kUnavailable;
      (*completed)[j] = v;
    }
    ContinuousPart part;
    build_part(m, *completed, &part);
    if (part.columns.empty()) return CompletionOutcome::kCompleted;
    std::vector<double> values;
    const int status = solve_part(ctx, part, time_limit, &values);
    if (status == ZK_STATUS_INFEASIBLE) return CompletionOutcome::kInfeasible;
    if (!optimal(status)) return CompletionOutcome::kUnavailable;
    for (size_t q = 0; q < part.columns.size(); ++q) (*completed)[part.columns[q]] = values[q];
  } catch (const std::bad_alloc &) {
    return CompletionOutcome::kUnavailable;
  }
  return CompletionOutcome::kCompleted;
}
