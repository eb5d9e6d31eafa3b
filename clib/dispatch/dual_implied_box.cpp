// The implied box of a presolved LP for its dual simplex: bound propagation over the rows, each
// finite implied bound widened by a hundredth of its size (at least a hundredth), kept only when
// it is tighter than the column's own bound and smaller than 1e6 in magnitude, where it would
// spoil the scaling more than the flips it allows are worth.
#include "dispatch/dual_implied_box.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "core/param_blocks.h"
#include "dispatch/optimize.h"
#include "dispatch/optimize_routes.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "presolve/implied_bounds.h"
#include "zunka.h"

namespace {

constexpr double kWidening = 1e-2;
constexpr double kLargestBoxBound = 1e6;

// The column bounds the dual runs with; empty when no column gets a tighter one.
struct ImpliedBox {
  std::vector<double> lower, upper;
};

double widened(double bound, double direction) {
  return bound + direction * kWidening * std::max(1.0, std::fabs(bound));
}

int implied_box(SolverModel *model, ImpliedBox *box) {
  const int n = model->num_cols;
  std::vector<double> lo(n), up(n);
  const ImpliedBoundsTols tols{model->lp_params->lp_aij_zerotol, model->lp_params->solver_feastol,
                               1e-6};
  const int rc = presolve_implied_bounds(model, tols, lo.data(), up.data());
  if (rc != 0) return rc;
  std::vector<double> lower(model->lower, model->lower + n), upper(model->upper, model->upper + n);
  bool tighter = false;
  for (int j = 0; j < n; ++j) {
    // Crossing implied bounds prove the rows infeasible: the dual says so on the model itself.
    if (lo[j] > up[j]) return 0;
    const double l = widened(lo[j], -1.0), u = widened(up[j], 1.0);
    if (l > lower[j] && std::fabs(l) < kLargestBoxBound) lower[j] = l, tighter = true;
    if (u < upper[j] && std::fabs(u) < kLargestBoxBound) upper[j] = u, tighter = true;
  }
  if (tighter) box->lower.swap(lower), box->upper.swap(upper);
  return 0;
}

// The model's own bounds, put back however the boxed solve ends.
struct OwnBounds {
  SolverModel *model;
  std::vector<double> lower, upper;
  explicit OwnBounds(SolverModel *m)
      : model(m),
        lower(m->lower, m->lower + m->num_cols),
        upper(m->upper, m->upper + m->num_cols) {}
  ~OwnBounds() {
    std::copy(lower.begin(), lower.end(), model->lower);
    std::copy(upper.begin(), upper.end(), model->upper);
  }
};

int solve_boxed(SolverModel *model, const ImpliedBox &box, const SolveRequest &request) {
  OwnBounds own(model);
  std::copy(box.lower.begin(), box.lower.end(), model->lower);
  std::copy(box.upper.begin(), box.upper.end(), model->upper);
  return dispatch_solve(model, request, nullptr);
}

// The primal simplex from the boxed solve's basis over the model's own bounds.
int settle_own_bounds(SolverModel *model, const SolveRequest &request) {
  LpSolution *sol = model->lp_solution;
  const double sim = sol->sim_iters;
  const int32_t refactors = sol->refactor_total, method_word = sol->method;
  if (sol->col_basis && sol->basis_status != kSolStatusNone)
    sol->basis_status = kSolStatusDataChanged;
  SolveRequest primal = request;
  primal.method = kMethodPrimal;
  const int rc = dispatch_solve(model, primal, nullptr);
  sol = model->lp_solution;
  if (sol) {
    sol->sim_iters += sim;
    sol->refactor_total += refactors;
    sol->method = method_word;
  }
  return rc;
}

}  // namespace

int dual_solve_in_implied_box(SolverModel *model, const SolveRequest &request) {
  ImpliedBox box;
  const int rc = implied_box(model, &box);
  if (rc != 0 || box.lower.empty()) return dispatch_solve(model, request, nullptr);
  const int boxed = solve_boxed(model, box, request);
  if (boxed != 0 || !model->lp_solution) return boxed;
  return settle_own_bounds(model, request);
}
