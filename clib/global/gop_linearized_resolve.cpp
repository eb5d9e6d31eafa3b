// The linearized re-solve of an accepted point (see gop_linearized_resolve.h).
#include "global/gop_linearized_resolve.h"

#include <algorithm>
#include <vector>

#include "core/error_path.h"
#include "dispatch/optimize.h"
#include "dispatch/solve_request.h"
#include "global/gop_subsolve.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "nlp/execute_instruct.h"
#include "nlp/linearz_predicates.h"
#include "nlp/nlp_params.h"
#include "zunka.h"

namespace {

constexpr int kDomainFault = 11;  // the interpreter's value went through a domain fault
constexpr double kAttemptsCap = 2;
constexpr double kIterationsPerColumn = 10;

bool holds_point(const LpSolution *s) {
  return s && linearz_status_has_point(s->primal_status);
}

template <typename T>
void copy_entries(T *to, const T *from, int32_t count) {
  if (to && from && count > 0) std::copy(from, from + count, to);
}

// The prices and basis statuses of r's record become i's, while r's record holds a point.
void take_prices(const SolverModel *r, SolverModel *i) {
  const LpSolution *from = r->lp_solution;
  LpSolution *to = i->lp_solution;
  if (!to || !holds_point(from)) return;
  const int32_t n = std::min({r->num_cols, from->cols_held, to->cols_held});
  const int32_t m = std::min({r->num_rows, from->rows_held, to->rows_held});
  copy_entries(to->dj, from->dj, n);
  copy_entries(to->col_basis, from->col_basis, n);
  copy_entries(to->y, from->y, m);
  copy_entries(to->row_basis, from->row_basis, m);
}

bool same_matrix_size(const SolverModel *r, const SolverModel *i) {
  return r->num_nz == i->num_nz;
}

// i's costs, and with as many entries its matrix values, become r's.
void take_linear_data(const SolverModel *r, SolverModel *i) {
  copy_entries(i->obj_coef, r->obj_coef, r->num_cols);
  if (!same_matrix_size(r, i) || !r->a_values || !i->a_values) return;
  for (int32_t j = 0; j < r->num_cols; ++j)
    copy_entries(i->a_values + i->col_begin[j], r->a_values + r->col_begin[j],
                 std::min(r->col_len[j], i->col_len[j]));
}

// The derivative of row `row` of `program` by variable j at x; false when it cannot be had.
bool derivative(SolverModel *r, int program, int32_t row, int32_t j, const double *x, double *d) {
  double value = 0;
  const int rc =
      executenlp_run(r, 2, program, row, j, 0, 0, x, nullptr, nullptr, &value, d, nullptr, nullptr);
  return rc == 0 || rc == kDomainFault;
}

// The slot of entry (row, j) in i's matrix, or -1.
int32_t slot_of(const SolverModel *i, int32_t j, int32_t row) {
  for (int32_t p = i->col_begin[j]; p < i->col_begin[j] + i->col_len[j]; ++p)
    if (i->a_rows[p] == row) return p;
  return -1;
}

// The nonlinear objective's costs and the nonlinear matrix entries of r become their
// derivatives at r's point, in r and in i.
void linearize_at_point(SolverModel *r, SolverModel *i) {
  const LpSolution *s = r->lp_solution;
  if (!s || !s->x || !r->nlp_code || !r->obj_coef || !i->obj_coef) return;
  const double *x = s->x;
  for (int32_t k = 0; r->nlp_obj_cols && k < r->nlp_obj_nz; ++k) {
    const int32_t j = r->nlp_obj_cols[k];
    double d = 0;
    if (j < 0 || j >= r->num_cols || !derivative(r, 0, 0, j, x, &d)) continue;
    r->obj_coef[j] = d;
    i->obj_coef[j] = d;
  }
  if (!same_matrix_size(r, i) || !r->nlp_col_begin || !r->nlp_col_len || !r->nlp_slot_pos) return;
  const int32_t list_rows = r->nlp_code->lists[1]->num_rows;
  for (int32_t j = 0; j < r->num_cols; ++j) {
    for (int32_t k = 0; k < r->nlp_col_len[j]; ++k) {
      const int32_t slot = r->col_begin[j] + r->nlp_slot_pos[r->nlp_col_begin[j] + k];
      const int32_t row = r->a_rows[slot];
      double d = 0;
      if (row >= list_rows || !derivative(r, 1, row, j, x, &d)) continue;
      r->a_values[slot] = d;
      const int32_t at = slot_of(i, j, row);
      if (at >= 0) i->a_values[at] = d;
    }
  }
}

// r starts from i's point within i's column bounds, cold.
int prepare_resolve(SolverModel *r, const SolverModel *i) {
  if (i->lower && i->upper) {
    std::vector<int> cols(static_cast<size_t>(r->num_cols));
    for (int32_t j = 0; j < r->num_cols; ++j) cols[static_cast<size_t>(j)] = j;
    ZK_CALL(modify_lower_bounds(r, r->num_cols, cols.data(), i->lower));
    ZK_CALL(modify_upper_bounds(r, r->num_cols, cols.data(), i->upper));
  }
  if (i->lp_solution && i->lp_solution->x) ZK_CALL(load_start_point(r, i->lp_solution->x));
  model_free_solver_memory(r);
  model_free_lpsolution(&r->lp_solution);
  r->nlp_params->nlp_attempts = std::min(r->nlp_params->nlp_attempts, kAttemptsCap);
  return 0;
}

SolveRequest resolve_request(const SolverModel *r, const SolverModel *i) {
  SolveRequest request = solve_request_of(r, 0);
  request.solve_as_lp = 0;
  const double cap = kIterationsPerColumn * r->num_cols;
  request.nlp_iteration_limit =
      request.nlp_iteration_limit < 0 ? cap : std::min(request.nlp_iteration_limit, cap);
  request.nlp_feas_tol = i->nlp_params->nlp_feastol;
  return request;
}

struct Totals {
  double *sim, *ipm, *nlp;
  int *lu_ok, *lu_stb, *lu_tot;
};

// r's counts join the totals, i's global record and i's continuous record.
void add_counts(const SolverModel *r, SolverModel *i, const Totals &t) {
  const LpSolution *s = r->lp_solution;
  if (!s) return;
  *t.sim += s->sim_iters;
  *t.ipm += s->bar_iters;
  *t.nlp += s->nlp_iters;
  *t.lu_ok += s->refactor_ok;
  *t.lu_stb += s->refactor_stb;
  *t.lu_tot += s->refactor_total;
  if (GopSolution *g = i->gop_solution) {
    g->sim_iters = *t.sim;
    g->bar_iters = *t.ipm;
    g->nlp_iters = *t.nlp;
    g->refactor_ok = *t.lu_ok;
    g->refactor_stb = *t.lu_stb;
    g->refactor_total = *t.lu_tot;
  }
  if (LpSolution *own = i->lp_solution) {
    own->sim_iters += s->sim_iters;
    own->bar_iters += s->bar_iters;
    own->nlp_iters += s->nlp_iters;
    own->local_sim_iters += s->local_sim_iters;
    own->local_bar_iters += s->local_bar_iters;
    own->local_nlp_iters += s->local_nlp_iters;
  }
}

// A record whose model status claims a point its primal status does not have takes the latter.
void settle_status(SolverModel *r) {
  LpSolution *s = r->lp_solution;
  if (s && linearz_status_has_point(s->model_status) && !linearz_status_has_point(s->primal_status))
    s->model_status = s->primal_status;
}

}  // namespace

int gopbbman_linearized_resolve(SolverModel *r, SolverModel *i, double *sim_iter, double *ipm_iter,
                                double *nlp_iter, int *lu_ok, int *lu_stb, int *lu_tot) {
  if (r->num_cols != i->num_cols || r->num_rows != i->num_rows) return 0;
  take_linear_data(r, i);
  take_prices(r, i);
  linearize_at_point(r, i);
  ZK_CALL(prepare_resolve(r, i));
  int rc = 0;
  {
    LentGopSolution lent(r, i);
    SolveOutcome outcome;
    rc = dispatch_solve(r, resolve_request(r, i), &outcome);
  }
  settle_status(r);
  add_counts(r, i, {sim_iter, ipm_iter, nlp_iter, lu_ok, lu_stb, lu_tot});
  if (rc == 0) take_prices(r, i);
  return 0;
}
