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
#include "mipdata/implied_bounds.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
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

// The box in the model's bounds for the solve, swapped in and back out however the solve ends:
// meanwhile the box holds the model's own bounds, so that no third pair of column arrays is held
// beside the engine's.
struct BoxInModel {
  SolverModel *model;
  ImpliedBox &box;
  BoxInModel(SolverModel *m, ImpliedBox &b) : model(m), box(b) { swap(); }
  ~BoxInModel() { swap(); }
  void swap() {
    std::swap_ranges(box.lower.begin(), box.lower.end(), model->lower);
    std::swap_ranges(box.upper.begin(), box.upper.end(), model->upper);
  }
};

int solve_boxed(SolverModel *model, ImpliedBox &box, const SolveRequest &request) {
  BoxInModel boxed(model, box);
  return dispatch_solve(model, request, nullptr);
}

// Whether column j, nonbasic with status `code` in the boxed solve, rests on a bound of its own
// that the box left in place: the box fixed it only where its own bounds fix it (a fixed column
// is dual feasible whatever its reduced cost), and a free one kept both infinite bounds (a
// superbasic one would be moved).
bool rests_on_own_bound(const SolverModel *model, const ImpliedBox &box, int j, int32_t code) {
  const double lower = model->lower[j], upper = model->upper[j];
  const bool not_fixed_by_box = box.lower[j] < box.upper[j] || lower == upper;
  if (code == ZK_BASTYPE_ATLO) return box.lower[j] == lower && not_fixed_by_box;
  if (code == ZK_BASTYPE_ATUP) return box.upper[j] == upper && not_fixed_by_box;
  return code == ZK_BASTYPE_FNUL && box.lower[j] == lower && box.upper[j] == upper;
}

// Whether the boxed solve's optimal basis is optimal over the model's own bounds as it stands:
// every nonbasic column rests on a bound of its own, the basic columns lie within the box and so
// within their own bounds, and every reduced cost keeps the sign its bound asks for. The primal
// simplex would take no pivot from it.
bool optimal_over_own_bounds(const SolverModel *model, const ImpliedBox &box) {
  const LpSolution *sol = model->lp_solution;
  if (sol->basis_status != kSolStatusBasicOptimal || !sol->col_basis) return false;
  for (int j = 0; j < model->num_cols; ++j)
    if (sol->col_basis[j] < 0 && !rests_on_own_bound(model, box, j, sol->col_basis[j]))
      return false;
  return true;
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
  if (boxed != 0 || !model->lp_solution || optimal_over_own_bounds(model, box)) return boxed;
  return settle_own_bounds(model, request);
}
