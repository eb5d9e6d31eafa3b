// The dual side of an integer solution: the LP left when every integer column is fixed at its
// value (and the sets and semicontinuous columns at the choice the solution made) is solved
// once, and its primal values, duals, reduced costs and basis stand for the solution's. A
// caller's own model is only read (the fixed LP is a copy of it); a working model of the
// library's is fixed in place and put back as it was whatever the solve did.
#include "mip/entry/mip_dual.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "dispatch/optimize.h"
#include "mip/context/mip_params.h"
#include "mip/context/problem_copy.h"
#include "mip/context/sets_rewrite.h"
#include "mip/relaxation/fixed_resolve.h"
#include "mippresolve/point_checks.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/query_model.h"
#include "model/query_solution.h"
#include "model/set_rules.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "zunka.h"

namespace {

constexpr int kMethodBarrier = 3;
constexpr int kMethodNonlinear = 4;
constexpr double kNlpFeasTolCap = 1e-4;
constexpr int kAtLower = -1, kAtUpper = -2, kBetween = -4;

struct Outputs {
  double *primal, *duals, *reduced_costs;
  int *col_status, *row_status;
  bool basis() const { return col_status && row_status; }
};

bool is_continuous(const SolverModel *model, int j) {
  return !model->var_types || model->var_types[j] == 'C';
}

// Bounds of the listed columns, in list order.
struct ListBounds {
  std::vector<double> lower, upper;
};

// The new bounds of the fixed LP beside the model's own, and which columns differ.
struct Fixing {
  std::vector<double> lower, upper;          // the model's bounds
  std::vector<double> new_lower, new_upper;  // the fixed LP's
  std::vector<int> integers;                 // the fixed integer columns
  std::vector<int> touched;                  // every column whose bounds change
  ListBounds fixed, own;                     // the touched columns' new and own bounds

  void set(int j, double lo, double up) {
    if (new_lower[j] == lower[j] && new_upper[j] == upper[j] && (lo != lower[j] || up != upper[j]))
      touched.push_back(j);
    new_lower[j] = lo;
    new_upper[j] = up;
  }
  // Lists the bounds to apply and to put back, so that putting them back allocates nothing.
  void list() {
    for (int j : touched) {
      fixed.lower.push_back(new_lower[j]);
      fixed.upper.push_back(new_upper[j]);
      own.lower.push_back(lower[j]);
      own.upper.push_back(upper[j]);
    }
  }
};

// The windows of the integer columns, then the set members and semicontinuous columns the
// solution switched off (or, for SOS3 members, on).
void fix_columns(const SolverModel *model, const double *x, bool smooth, Fixing *fx) {
  const int n = model->num_cols;
  const double tol = model->mip_params->mip_inttol, feas = model->lp_params->solver_feastol;
  for (int j = 0; j < n; ++j) {
    if (is_continuous(model, j)) continue;
    double lo = fx->lower[j], up = fx->upper[j];
    bnbsolve_fixing_window(x[j], tol, feas, smooth, &lo, &up);
    fx->integers.push_back(j);
    fx->set(j, lo, up);
  }
  for (int k = 0; k < model->num_sets; ++k) {
    const char type = model->set_types[k];
    const int len = model->set_len[k];
    const int card = type == kSetCardinality && model->set_card ? model->set_card[k] : 1;
    const bool sos3 = type == kSetSos3;
    if (!sos3 && !bnbsolve_set_qualifies(type, len, card)) continue;
    const int *members = model->set_cols + model->set_begin[k];
    for (int p = 0; p < len; ++p) {
      const int j = members[p];
      if (!is_continuous(model, j)) continue;
      if (sos3) {
        const double v = x[j] >= 0.5 ? 1 : 0;
        fx->set(j, v, v);
      } else if (x[j] < feas) {
        fx->set(j, fx->new_lower[j], 0);
      }
    }
  }
  for (int k = 0; k < model->num_semicont; ++k) {
    const double s = model->semicont_lower[k];
    if (!(s > 0)) continue;
    const int j = model->semicont_cols[k];
    if (x[j] < s - feas)
      fx->set(j, 0, 0);
    else
      fx->set(j, s, fx->new_upper[j]);
  }
}

int apply_bounds(SolverModel *model, const std::vector<int> &cols, const ListBounds &bounds) {
  const int count = static_cast<int>(cols.size());
  if (count == 0) return 0;
  // A semicontinuous column's bounds are its own to change only while its data are loaded.
  const int was_loading = model->sc_loading;
  model->sc_loading = 1;
  const int rc = modify_lower_bounds(model, count, cols.data(), bounds.lower.data());
  const int upper_rc = modify_upper_bounds(model, count, cols.data(), bounds.upper.data());
  model->sc_loading = was_loading;
  return rc != 0 ? rc : upper_rc;
}

int solve(SolverModel *model, const SolveRequest &request, int *status) {
  SolveOutcome outcome;
  const int rc = dispatch_solve(model, request, &outcome);
  *status = outcome.status;
  return rc;
}

// The nonlinear solver started at the integer solution without its presolve, retried looser or
// without LP presolve; the model's own start point is put back.
int solve_nonlinear(SolverModel *model, double *x, int *status) {
  model_free_solver_memory(model);
  const int n = model->num_cols;
  std::vector<double> kept(static_cast<size_t>(n));
  const bool had_start = model->start_point && start_point_get(model, kept.data()) == 0;
  ZK_CALL(load_start_point(model, x));
  SolveRequest request = solve_request_of(model, kMethodNonlinear);
  request.nlp_presolve = 0;
  int rc = solve(model, request, status);
  if (*status == 3 || *status == 4 || *status == 9 || *status == 11) {
    request.nlp_feas_tol = std::min(kNlpFeasTolCap, 10 * request.nlp_feas_tol);
    rc = solve(model, request, status);
  } else if (*status == 6) {
    request.lp_presolve = 0;
    rc = solve(model, request, status);
  }
  const int restore_rc = load_start_point(model, had_start ? kept.data() : nullptr);
  return rc != 0 ? rc : restore_rc;
}

// Barrier for quadratic or conic rows (the nonlinear solver when that fails, and for every model
// with nonlinear instruction lists), the solve ladder for a linear model.
int solve_fixed(SolverModel *model, double *x, int *status) {
  const bool conic = model->qc_nz > 0 || model->cone_nz > 0;
  const bool nonlinear = model->nlp_nz > 0 || model->nlp_obj_nz > 0;
  if (conic && !nonlinear) {
    const int rc = solve(model, solve_request_of(model, kMethodBarrier), status);
    if (rc == 0 && *status != 3 && *status != 4 && *status != 6) return rc;
  }
  if (conic || nonlinear) return solve_nonlinear(model, x, status);
  return bnbsolve_solve_ladder(model, status);
}

int column_status(double v, double lo, double up, double f) {
  if (std::abs(v - lo) <= f) return kAtLower;
  if (std::abs(v - up) <= f) return kAtUpper;
  return kBetween;
}

// The basis of a solve that reports none, from its values against the model's own bounds.
int basis_from_values(SolverModel *model, const Fixing &fx, double f, const std::string &types,
                      int *col_status, int *row_status) {
  const int n = model->num_cols, m = model->num_rows;
  std::vector<double> x(static_cast<size_t>(n)), s(static_cast<size_t>(m));
  ZK_CALL(query_primal_solution(model, x.data()));
  ZK_CALL(query_slacks(model, s.data()));
  for (int j = 0; j < n; ++j) col_status[j] = column_status(x[j], fx.lower[j], fx.upper[j], f);
  for (int i = 0; i < m; ++i) {
    if (types[i] == 'E') row_status[i] = kAtLower;
    if (types[i] == 'G') row_status[i] = s[i] < -f ? kBetween : kAtLower;
    if (types[i] == 'L') row_status[i] = s[i] > f ? kBetween : kAtLower;
  }
  return 0;
}

// The solver's basis, with the fixed integer columns placed against the model's own bounds.
int basis_of_solve(SolverModel *model, const Fixing &fx, double f, int *col_status,
                   int *row_status) {
  ZK_CALL(query_basis(model, col_status, row_status));
  std::vector<double> x(static_cast<size_t>(model->num_cols));
  ZK_CALL(query_primal_solution(model, x.data()));
  for (int j : fx.integers)
    if (col_status[j] < 0) col_status[j] = column_status(x[j], fx.lower[j], fx.upper[j], f);
  return 0;
}

int copy_values(SolverModel *model, const Outputs &out) {
  if (out.primal) ZK_CALL(query_primal_solution(model, out.primal));
  if (out.reduced_costs) ZK_CALL(query_reduced_costs(model, out.reduced_costs));
  if (out.duals) ZK_CALL(query_dual_solution(model, out.duals));
  return 0;
}

// Reads what the solve of the fixed LP left, by its status. Returns 0 or 2019.
int copy_results(SolverModel *model, int lp_status, const Fixing &fx, double f,
                 const std::string &types, const Outputs &out) {
  if (lp_status == 1 || lp_status == 7 || lp_status == 8) {
    ZK_CALL(copy_values(model, out));
    if (!out.basis()) return 0;
    if (model->lp_solution && model->lp_solution->basis_status == kSolStatusNone)
      return basis_from_values(model, fx, f, types, out.col_status, out.row_status);
    return basis_of_solve(model, fx, f, out.col_status, out.row_status);
  }
  if (lp_status == 2) {
    if (out.basis()) ZK_CALL(basis_of_solve(model, fx, f, out.col_status, out.row_status));
    return copy_values(model, out);
  }
  return lp_status == 10 ? 0 : ZKERR_NUMERIC_INSTABILITY;
}

// Fixes, solves, copies. The caller has detached the solution records; the bounds are put back
// here whatever happened, the settings by the guard.
int solve_and_copy(SolverModel *model, const MipSolution &mip, Fixing *fx, double f,
                   const std::string &types, const Outputs &out) {
  const bool smooth =
      model->qc_nz > 0 || model->cone_nz > 0 || model->nlp_nz > 0 || model->nlp_obj_nz > 0;
  fix_columns(model, mip.x, smooth, fx);
  fx->list();
  int rc = apply_bounds(model, fx->touched, fx->fixed);
  if (rc == 0) {
    int lp_status = 12;
    rc = solve_fixed(model, mip.x, &lp_status);
    if (rc == 0 || rc == ZKERR_NUMERIC_INSTABILITY)
      rc = copy_results(model, lp_status, *fx, f, types, out);
  }
  model_free_solver_memory(model);
  model_free_lpsolution(&model->lp_solution);
  const int restore_rc = apply_bounds(model, fx->touched, fx->own);
  return rc != 0 ? rc : restore_rc;
}

// The fixed LP of `mip`'s point solved on `model`, whose bounds and records are put back.
int dual_solution_on(SolverModel *model, const MipSolution &mip, const Outputs &out) {
  const double f = model->lp_params->solver_feastol;
  model_free_solver_memory(model);
  const size_t n = static_cast<size_t>(model->num_cols), m = static_cast<size_t>(model->num_rows);
  Fixing fx;
  fx.lower.resize(n);
  fx.upper.resize(n);
  std::string types(m, ' ');
  if (query_lp_data(model, nullptr, nullptr, nullptr, nullptr, types.data(), nullptr, nullptr,
                    nullptr, nullptr, fx.lower.data(), fx.upper.data()) != 0)
    return ZKERR_INTERNAL_ERROR;
  fx.new_lower = fx.lower;
  fx.new_upper = fx.upper;
  LpSolution *lp = model->lp_solution;
  MipSolution *own_mip = model->mip_solution;
  model->lp_solution = nullptr;
  model->mip_solution = nullptr;
  int rc = 0;
  try {
    rc = solve_and_copy(model, mip, &fx, f, types, out);
  } catch (...) {
    rc = zk_exception_code();
    model_free_solver_memory(model);
    model_free_lpsolution(&model->lp_solution);
    if (fx.own.lower.size() == fx.touched.size()) apply_bounds(model, fx.touched, fx.own);
  }
  model->lp_solution = lp;
  model->mip_solution = own_mip;
  model_free_solver_memory(model);
  model->last_solve_error = 0;
  return rc;
}

int dual_mip_solution(SolverModel *model, const Outputs &out) {
  const MipSolution *mip = model->mip_solution;
  if (!bnbsolve_holds_solution(mip)) return ZKERR_INFO_NOT_AVAILABLE;
  if (!mipcopy_is_callers_model(model)) return dual_solution_on(model, *mip, out);
  // A caller's model is only read: the fixings and the solve go to a copy of it.
  MipProblemCopy problem;
  ZK_CALL(problem.open(model, model->num_rows));
  return dual_solution_on(problem.get(), *mip, out);
}

}  // namespace

int mip_dual_solution(SolverModel *model, double *primal, double *duals, double *reduced_costs,
                      int *col_status, int *row_status) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  return dual_mip_solution(model, Outputs{primal, duals, reduced_costs, col_status, row_status});
}

extern "C" ZK_API int ZKgetDualMIPsolution(SolverModel *model, double *primal, double *duals,
                                           double *reduced_costs, int *col_status,
                                           int *row_status) {
  return zk_boundary([&]() -> int {
    return mip_dual_solution(model, primal, duals, reduced_costs, col_status, row_status);
  });
}
