// Sensitivity ranges (simplex_ranges.h) from the basis algebra, and their exports.
//
// The work is done in the engine's terms, the minimised problem in the model's orientation,
// over the variables of [A I]: the columns, and one slack s = b - a x per row. A change of the
// cost of the column basic at position p by t changes the reduced cost of every nonbasic
// variable v by -t alpha_v, alpha being row p of the tableau B^-1 [A I]; a change of the
// right-hand side of row i by t moves the basic variables by t B^-1 e_i, and a move of a
// nonbasic column by t moves them by -t B^-1 a_j. The largest t each way that keeps the
// reduced costs' signs, or the basic variables within their bounds, is the range.
#include "simplex/simplex_ranges.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "simplex/lp_interface.h"
#include "simplex/simplex_basis.h"
#include "simplex/simplex_sync.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

constexpr double kNoLimit = 1e30;
// Tableau and solve entries at or below this magnitude do not limit a range.
constexpr double kPivotTolerance = 1e-9;

enum class Side : int8_t { kBasic, kAtLower, kAtUpper, kFixed, kFree };

// The optimal basis as the ranges see it: per variable of [A I] (n columns, then m slacks) its
// bounds, value, minimised reduced cost and side.
struct BasisView {
  const SimplexWork *w;
  const SolverModel *model;
  int32_t n, m;
  std::vector<double> lower, upper, value, reduced;
  std::vector<Side> side;
};

Side nonbasic_side(LpiStatus status, double lower, double upper) {
  if (lower == upper) return Side::kFixed;
  switch (status) {
    case LpiStatus::kAtLower:
      return Side::kAtLower;
    case LpiStatus::kAtUpper:
      return Side::kAtUpper;
    case LpiStatus::kFixed:
      return Side::kFixed;
    default:
      return Side::kFree;
  }
}

// A row status of the engine describes the activity a x; the slack b - a x rests on the other
// side.
LpiStatus slack_status(LpiStatus row) {
  if (row == LpiStatus::kAtUpper) return LpiStatus::kAtLower;
  if (row == LpiStatus::kAtLower) return LpiStatus::kAtUpper;
  return row;
}

void fill_columns(BasisView *view, const std::vector<LpiStatus> &status) {
  const SimplexWork *w = view->w;
  std::vector<double> x(view->n);
  lpi_get_primal(w->lpi, x.data(), nullptr);
  lpi_get_dual(w->lpi, nullptr, view->reduced.data());
  for (int32_t j = 0; j < view->n; ++j) {
    double cost;
    simplex_engine_column(w, j, &view->lower[j], &view->upper[j], &cost);
    view->value[j] = x[j];
    view->side[j] = status[j] == LpiStatus::kBasic
                        ? Side::kBasic
                        : nonbasic_side(status[j], view->lower[j], view->upper[j]);
  }
}

void fill_slacks(BasisView *view, const std::vector<LpiStatus> &status) {
  const SimplexWork *w = view->w;
  const int32_t n = view->n;
  std::vector<double> activity(view->m), dual(view->m);
  lpi_get_primal(w->lpi, nullptr, activity.data());
  lpi_get_dual(w->lpi, dual.data(), nullptr);
  for (int32_t i = 0; i < view->m; ++i) {
    double row_lower, row_upper;
    simplex_engine_row(w, i, &row_lower, &row_upper);
    const double b = simplex_rhs(w, i);
    const int32_t v = n + i;
    view->lower[v] = row_upper >= kLpiInfinity ? -kLpiInfinity : b - row_upper;
    view->upper[v] = row_lower <= -kLpiInfinity ? kLpiInfinity : b - row_lower;
    view->value[v] = b - activity[i];
    view->reduced[v] = -dual[i];
    const LpiStatus s = status[v];
    view->side[v] = s == LpiStatus::kBasic
                        ? Side::kBasic
                        : nonbasic_side(slack_status(s), view->lower[v], view->upper[v]);
  }
}

BasisView make_view(const SolverModel *model) {
  const SimplexWork *w = model->simplex_work;
  BasisView view{w, model, w->num_cols, w->num_rows, {}, {}, {}, {}, {}};
  const int32_t total = w->num_cols + w->num_rows;
  view.lower.resize(total);
  view.upper.resize(total);
  view.value.resize(total);
  view.reduced.resize(total);
  view.side.resize(total);
  std::vector<LpiStatus> status(total);
  lpi_get_basis(w->lpi, status.data(), status.data() + w->num_cols);
  fill_columns(&view, status);
  fill_slacks(&view, status);
  return view;
}

// Column j of A in the engine's orientation, added into the dense row vector `out` times `scale`.
void add_column(const BasisView &view, int32_t j, double scale, double *out) {
  simplex_for_column(view.w, view.model, j, [&](int32_t i, double a) { out[i] += scale * a; });
}

double column_dot(const BasisView &view, int32_t j, const double *row_vector) {
  double sum = 0.0;
  simplex_for_column(view.w, view.model, j, [&](int32_t i, double a) { sum += a * row_vector[i]; });
  return sum;
}

double capped(double value) {
  return std::min(std::max(value, 0.0), kNoLimit);
}

// ---- Objective coefficients ----------------------------------------------------------------

// The limits that nonbasic variable v, with tableau entry alpha, sets on a cost change t of the
// basic column: its reduced cost d - t alpha must keep the sign its side needs.
void limit_by_reduced_cost(const BasisView &view, int32_t v, double alpha, double *up,
                           double *down) {
  const double d = view.reduced[v];
  switch (view.side[v]) {
    case Side::kAtLower:  // needs d - t alpha >= 0
      if (alpha > 0) *up = std::min(*up, std::max(d, 0.0) / alpha);
      if (alpha < 0) *down = std::min(*down, std::max(d, 0.0) / -alpha);
      break;
    case Side::kAtUpper:  // needs d - t alpha <= 0
      if (alpha < 0) *up = std::min(*up, std::max(-d, 0.0) / -alpha);
      if (alpha > 0) *down = std::min(*down, std::max(-d, 0.0) / alpha);
      break;
    case Side::kFree:  // needs d - t alpha = 0
      *up = *down = 0.0;
      break;
    default:
      break;
  }
}

int basic_cost_range(const BasisView &view, int32_t position, double *down, double *up) {
  const SimplexWork *w = view.w;
  std::vector<double> rho(view.m, 0.0);
  rho[position] = 1.0;
  int rc = lpi_btran(w->lpi, rho.data());
  if (rc != 0) return rc;
  *up = *down = kNoLimit;
  for (int32_t v = 0; v < view.n + view.m; ++v) {
    if (view.side[v] == Side::kBasic || view.side[v] == Side::kFixed) continue;
    const double alpha = v < view.n ? column_dot(view, v, rho.data()) : rho[v - view.n];
    if (std::fabs(alpha) > kPivotTolerance) limit_by_reduced_cost(view, v, alpha, up, down);
  }
  return 0;
}

void nonbasic_cost_range(const BasisView &view, int32_t j, double *down, double *up) {
  const double d = view.reduced[j];
  *up = *down = kNoLimit;
  switch (view.side[j]) {
    case Side::kAtLower:
      *down = std::max(d, 0.0);
      break;
    case Side::kAtUpper:
      *up = std::max(-d, 0.0);
      break;
    case Side::kFree:
      *up = *down = 0.0;
      break;
    default:
      break;
  }
}

int objective_ranges(const BasisView &view, double *decrease, double *increase) {
  for (int32_t j = 0; j < view.n; ++j) {
    double down, up;
    if (view.side[j] == Side::kBasic) {
      int rc = basic_cost_range(view, view.w->status[j], &down, &up);
      if (rc != 0) return rc;
    } else {
      nonbasic_cost_range(view, j, &down, &up);
    }
    // The engine minimises sense * c: for a maximisation an increase of c is a decrease there.
    if (view.w->sense < 0) std::swap(down, up);
    decrease[j] = capped(down);
    increase[j] = capped(up);
  }
  return 0;
}

// ---- Right-hand sides and bounds -----------------------------------------------------------

// How far t may go each way while the basic variables, moving by t * move (over positions),
// stay within their bounds.
void ratio_test(const BasisView &view, const std::vector<double> &move, double *down, double *up) {
  *up = *down = kNoLimit;
  for (int32_t p = 0; p < view.m; ++p) {
    const double f = move[p];
    if (std::fabs(f) <= kPivotTolerance) continue;
    const int32_t v = view.w->basic[p];
    const double room_up = view.upper[v] >= kLpiInfinity ? kNoLimit : view.upper[v] - view.value[v];
    const double room_down =
        view.lower[v] <= -kLpiInfinity ? kNoLimit : view.value[v] - view.lower[v];
    if (f > 0) {
      *up = std::min(*up, std::max(room_up, 0.0) / f);
      *down = std::min(*down, std::max(room_down, 0.0) / f);
    } else {
      *up = std::min(*up, std::max(room_down, 0.0) / -f);
      *down = std::min(*down, std::max(room_up, 0.0) / -f);
    }
  }
}

int rhs_ranges(const BasisView &view, double *decrease, double *increase) {
  std::vector<double> move(view.m);
  for (int32_t i = 0; i < view.m; ++i) {
    std::fill(move.begin(), move.end(), 0.0);
    move[i] = 1.0;
    int rc = lpi_ftran(view.w->lpi, move.data());
    if (rc != 0) return rc;
    double down, up;
    ratio_test(view, move, &down, &up);
    decrease[i] = capped(down);
    increase[i] = capped(up);
  }
  return 0;
}

int bound_ranges(const BasisView &view, double *decrease, double *increase) {
  std::vector<double> move(view.m);
  for (int32_t j = 0; j < view.n; ++j) {
    decrease[j] = increase[j] = kNoLimit;
    const Side side = view.side[j];
    if (side == Side::kBasic || side == Side::kFree) continue;
    std::fill(move.begin(), move.end(), 0.0);
    add_column(view, j, -1.0, move.data());
    int rc = lpi_ftran(view.w->lpi, move.data());
    if (rc != 0) return rc;
    double down, up;
    ratio_test(view, move, &down, &up);
    const double width = view.upper[j] - view.lower[j];
    if (side == Side::kAtLower) up = std::min(up, width);
    if (side == Side::kAtUpper) down = std::min(down, width);
    decrease[j] = capped(down);
    increase[j] = capped(up);
  }
  return 0;
}

bool has_optimal_basis(SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  return sol && sol->model_status == kSolStatusBasicOptimal &&
         sol->basis_status == kSolStatusBasicOptimal && simplex_basis_size(model) > 0;
}

}  // namespace

int simplex_ranges(SolverModel *model, RangeKind kind, double *decrease, double *increase) {
  if (!has_optimal_basis(model)) return ZKERR_INFO_NOT_AVAILABLE;
  const BasisView view = make_view(model);
  switch (kind) {
    case RangeKind::kObjective:
      return objective_ranges(view, decrease, increase);
    case RangeKind::kRightHandSide:
      return rhs_ranges(view, decrease, increase);
    case RangeKind::kBound:
      return bound_ranges(view, decrease, increase);
  }
  return ZKERR_INTERNAL_ERROR;
}

int simplex_get_ranges(SolverModel *model, RangeKind kind, double *decrease, double *increase) {
  if (!model_is_valid(model) || !decrease || !increase) return ZKERR_NULL_POINTER;
  return simplex_ranges(model, kind, decrease, increase);
}

extern "C" ZK_API int ZKgetObjectiveRanges(SolverModel *model, double *decrease, double *increase) {
  return zk_boundary(
      [&] { return simplex_get_ranges(model, RangeKind::kObjective, decrease, increase); });
}

extern "C" ZK_API int ZKgetConstraintRanges(SolverModel *model, double *decrease,
                                            double *increase) {
  return zk_boundary(
      [&] { return simplex_get_ranges(model, RangeKind::kRightHandSide, decrease, increase); });
}

extern "C" ZK_API int ZKgetBoundRanges(SolverModel *model, double *decrease, double *increase) {
  return zk_boundary(
      [&] { return simplex_get_ranges(model, RangeKind::kBound, decrease, increase); });
}

extern "C" ZK_API int ZKgetNLPRanges(SolverModel *model, void *reserved, double *objDecrease,
                                     double *objIncrease, double *rhsDecrease, double *rhsIncrease,
                                     double *bndDecrease, double *bndIncrease) {
  (void)reserved;
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  struct Pair {
    RangeKind kind;
    double *decrease, *increase;
  } pairs[] = {{RangeKind::kObjective, objDecrease, objIncrease},
               {RangeKind::kRightHandSide, rhsDecrease, rhsIncrease},
               {RangeKind::kBound, bndDecrease, bndIncrease}};
  for (const Pair &pair : pairs)
    if (!pair.decrease != !pair.increase) return ZKERR_NULL_POINTER;
  return zk_boundary([&] {
    for (const Pair &pair : pairs) {
      if (!pair.decrease) continue;
      int rc = simplex_ranges(model, pair.kind, pair.decrease, pair.increase);
      if (rc != 0) return rc;
    }
    return 0;
  });
}
