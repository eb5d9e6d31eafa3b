// The interior-point solver's entries: they check the input, rewrite quadratic terms and cones
// into a conic program, build the standard form, run the self-dual method and map its point
// back to the caller's columns and rows.
#include "ext/barrier/ipm.h"

#include <algorithm>
#include <cmath>
#include <new>

#include "ext/barrier/cholesky_factor.h"
#include "ext/barrier/conic_form.h"
#include "ext/barrier/hsd_solver.h"
#include "ext/barrier/standard_form.h"

namespace barrier {
namespace {

bool is_valid(const LpData &lp) {
  if (lp.num_rows < 0 || lp.num_cols < 0) return false;
  if (lp.num_cols > 0 && (!lp.col_start || !lp.cost || !lp.col_lower || !lp.col_upper))
    return false;
  if (lp.num_rows > 0 && (!lp.row_lower || !lp.row_upper)) return false;
  const int nnz = lp.num_cols > 0 ? lp.col_start[lp.num_cols] : 0;
  if (nnz > 0 && (!lp.row_index || !lp.value)) return false;
  for (int j = 0; j < lp.num_cols; ++j) {
    if (lp.col_start[j] > lp.col_start[j + 1] || lp.col_start[j] < 0) return false;
    if (!std::isfinite(lp.cost[j])) return false;
  }
  for (int p = 0; p < nnz; ++p)
    if (lp.row_index[p] < 0 || lp.row_index[p] >= lp.num_rows || !std::isfinite(lp.value[p]))
      return false;
  return true;
}

double value_of(const VarMap &map, const StandardForm &sf, const std::vector<double> &x) {
  double value = 0.0;
  if (map.pos >= 0) value += map.sign * sf.col_scale[map.pos] * x[map.pos];
  if (map.neg >= 0) value -= map.sign * sf.col_scale[map.neg] * x[map.neg];
  return map.shift + sf.primal_scale * value;
}

// A dual value violates its sign when the bound it belongs to is absent.
void add_sign_violation(double lower, double upper, double inf, double dual, double &worst) {
  if (lower <= -inf) worst = std::max(worst, dual);
  if (upper >= inf) worst = std::max(worst, -dual);
}

// The caller-side row values of standard-form row values y (their duals, or a certificate's
// multipliers); a row the standard form dropped takes 0.
std::vector<double> caller_rows(const LpData &lp, const StandardForm &sf,
                                const std::vector<double> &y) {
  std::vector<double> rows(static_cast<size_t>(lp.num_rows), 0.0);
  for (int i = 0; i < lp.num_rows; ++i) {
    const int r = sf.row_of[i];
    if (r >= 0 && static_cast<size_t>(r) < y.size())
      rows[i] = sf.dual_scale * sf.row_scale[r] * y[r];
  }
  return rows;
}

// Fills the caller-side point, duals and the measured violations.
void map_back(const LpData &lp, const StandardForm &sf, const HsdOutcome &hsd, IpmResult &res) {
  const double inf = lp.infinity;
  // Without columns the method makes no dual values: they are 0.
  const auto y = [&hsd](int i) { return static_cast<size_t>(i) < hsd.y.size() ? hsd.y[i] : 0.0; };
  const auto w = [&hsd](size_t j) { return j < hsd.w.size() ? hsd.w[j] : 0.0; };
  res.x.resize(lp.num_cols);
  for (int j = 0; j < lp.num_cols; ++j) res.x[j] = value_of(sf.cols[j], sf, hsd.x);
  res.row_dual = caller_rows(lp, sf, hsd.y);
  res.row_activity.assign(lp.num_rows, 0.0);
  res.reduced_cost.resize(lp.num_cols);
  res.primal_obj = 0.0;
  res.primal_infeas = 0.0;
  res.dual_infeas = 0.0;
  for (int j = 0; j < lp.num_cols; ++j) {
    double d = lp.cost[j];
    for (int p = lp.col_start[j]; p < lp.col_start[j + 1]; ++p) {
      res.row_activity[lp.row_index[p]] += lp.value[p] * res.x[j];
      d -= lp.value[p] * res.row_dual[lp.row_index[p]];
    }
    res.reduced_cost[j] = d;
    res.primal_obj += lp.cost[j] * res.x[j];
    const double lo = lp.col_lower[j], up = lp.col_upper[j];
    res.primal_infeas = std::max({res.primal_infeas, lo - res.x[j], res.x[j] - up});
    add_sign_violation(lo, up, inf, d, res.dual_infeas);
  }
  for (int i = 0; i < lp.num_rows; ++i) {
    const double lo = lp.row_lower[i], up = lp.row_upper[i];
    res.primal_infeas =
        std::max({res.primal_infeas, lo - res.row_activity[i], res.row_activity[i] - up});
    add_sign_violation(lo, up, inf, res.row_dual[i], res.dual_infeas);
  }
  double by = 0.0;
  for (int i = 0; i < sf.a.num_rows; ++i) by += sf.b[i] * y(i);
  for (size_t j = 0; j < sf.u.size(); ++j)
    if (sf.has_upper[j]) by -= sf.u[j] * w(j);
  res.dual_obj = sf.primal_scale * sf.dual_scale * by + sf.offset;
}

// How far v is outside the cone of type `type` (0 inside).
double cone_violation(char type, const std::vector<double> &v) {
  double tail = 0.0;
  for (size_t p = type == 'R' ? 2 : 1; p < v.size(); ++p) tail += v[p] * v[p];
  tail = std::sqrt(tail);
  if (type == 'Q') return std::max(0.0, tail - v[0]);
  const double head = std::sqrt(2.0 * std::max(v[0], 0.0) * std::max(v[1], 0.0));
  return std::max({0.0, -v[0], -v[1], tail - head});
}

// Replaces the conic model's measures in `res` by the caller's: the point and duals cut to the
// caller's columns and rows, row values, objective and reduced costs with the quadratic terms,
// and the violations of rows, bounds and cones. The reduced costs of a cone's members must lie
// in the cone; this is measured for cones whose members have no bounds of their own.
void measure_original(const LpData &lp, const QuadraticData &qd, const ConeData &cd,
                      IpmResult &res) {
  const int n = lp.num_cols, m = lp.num_rows;
  const double inf = lp.infinity;
  res.x.resize(n);
  res.row_dual.resize(m);
  res.row_activity.assign(m, 0.0);
  res.reduced_cost.assign(lp.cost, lp.cost + n);
  res.primal_obj = 0.0;
  for (int j = 0; j < n; ++j) {
    res.primal_obj += lp.cost[j] * res.x[j];
    for (int p = lp.col_start[j]; p < lp.col_start[j + 1]; ++p) {
      res.row_activity[lp.row_index[p]] += lp.value[p] * res.x[j];
      res.reduced_cost[j] -= lp.value[p] * res.row_dual[lp.row_index[p]];
    }
  }
  for (int b = 0; b < qd.num_blocks; ++b) {
    const int row = qd.block_row[b];
    // The block adds 0.5 x'Qx to its row (or objective) and its gradient Q x, times the
    // multiplier, to the reduced costs.
    const double factor = row < 0 ? qd.objective_factor : 1.0;
    const double weight = row < 0 ? factor : -res.row_dual[row];
    double value = 0.0;
    for (int t = qd.block_start[b]; t < qd.block_start[b] + qd.block_len[b]; ++t) {
      const int i = qd.col1[t], j = qd.col2[t];
      const double q = qd.coef[t];
      value += (i == j ? 0.5 : 1.0) * q * res.x[i] * res.x[j];
      res.reduced_cost[i] += weight * q * res.x[j];
      if (i != j) res.reduced_cost[j] += weight * q * res.x[i];
    }
    if (row < 0)
      res.primal_obj += factor * value;
    else
      res.row_activity[row] += value;
  }
  std::vector<char> in_cone(n, 0);
  res.primal_infeas = 0.0;
  res.dual_infeas = 0.0;
  std::vector<double> primal, dual;
  for (int k = 0; k < cd.num_cones; ++k) {
    primal.clear();
    dual.clear();
    bool bounded = false;
    for (int p = cd.begin[k]; p < cd.begin[k] + cd.len[k]; ++p) {
      const int j = cd.cols[p], position = p - cd.begin[k];
      in_cone[j] = 1;
      primal.push_back(res.x[j]);
      dual.push_back(res.reduced_cost[j]);
      const bool head = position < (cd.type[k] == 'R' ? 2 : 1);
      if ((lp.col_lower[j] > -inf && !(head && lp.col_lower[j] <= 0.0)) || lp.col_upper[j] < inf)
        bounded = true;
    }
    res.primal_infeas = std::max(res.primal_infeas, cone_violation(cd.type[k], primal));
    if (!bounded) res.dual_infeas = std::max(res.dual_infeas, cone_violation(cd.type[k], dual));
  }
  for (int j = 0; j < n; ++j) {
    const double lo = lp.col_lower[j], up = lp.col_upper[j];
    res.primal_infeas = std::max({res.primal_infeas, lo - res.x[j], res.x[j] - up});
    if (!in_cone[j]) add_sign_violation(lo, up, inf, res.reduced_cost[j], res.dual_infeas);
  }
  for (int i = 0; i < m; ++i) {
    const double lo = lp.row_lower[i], up = lp.row_upper[i];
    res.primal_infeas =
        std::max({res.primal_infeas, lo - res.row_activity[i], res.row_activity[i] - up});
    add_sign_violation(lo, up, inf, res.row_dual[i], res.dual_infeas);
  }
}

// Solves the conic rewrite of the caller's model; `lp` has been checked.
void solve_conic(const LpData &lp, const QuadraticData &qd, const ConeData &cd,
                 const IpmOptions &options, IpmResult &res) {
  ConicModel model;
  const ConicBuild built = build_conic_model(lp, qd, cd, model);
  if (built != ConicBuild::kBuilt) {
    res.status = built == ConicBuild::kNotConvex ? IpmStatus::kNotConvex : IpmStatus::kInvalidInput;
    return;
  }
  const LpData conic = model.view();
  StandardForm sf;
  if (!build_standard_form(conic, model.cones, sf)) return;
  HsdOutcome hsd = solve_hsd(sf, options);
  res.status = hsd.status;
  res.iterations = hsd.iterations;
  res.message = hsd.message;
  if (hsd.x.empty() && sf.a.num_cols > 0) return;
  unrotate_cones(sf, hsd.x);
  map_back(conic, sf, hsd, res);
  measure_original(lp, qd, cd, res);
}

}  // namespace

LpData LpArrays::view() const {
  LpData d;
  d.num_rows = static_cast<int>(row_lower.size());
  d.num_cols = static_cast<int>(cost.size());
  d.col_start = start.data();
  d.row_index = index.data();
  d.value = value.data();
  d.cost = cost.data();
  d.col_lower = col_lower.data();
  d.col_upper = col_upper.data();
  d.row_lower = row_lower.data();
  d.row_upper = row_upper.data();
  d.infinity = infinity;
  return d;
}

bool load_factor_library(std::string *why) {
  return cholesky_library_loaded(why);
}

IpmResult solve_lp(const LpData &lp, const IpmOptions &options) {
  IpmResult res;
  if (!is_valid(lp)) return res;
  try {
    StandardForm sf;
    if (!build_standard_form(lp, {}, sf)) return res;
    const HsdOutcome hsd = solve_hsd(sf, options);
    res.status = hsd.status;
    res.iterations = hsd.iterations;
    res.message = hsd.message;
    if (!hsd.x.empty() || sf.a.num_cols == 0)
      map_back(lp, sf, hsd, res);
    else if (hsd.status == IpmStatus::kPrimalInfeasible)
      res.row_dual = caller_rows(lp, sf, hsd.y);
  } catch (const std::bad_alloc &) {
    res = IpmResult{};
    res.status = IpmStatus::kNumericalFailure;
  }
  return res;
}

IpmResult solve(const LpData &lp, const QuadraticData &quadratic, const ConeData &cones,
                const IpmOptions &options) {
  if (quadratic.num_blocks == 0 && cones.num_cones == 0) return solve_lp(lp, options);
  IpmResult res;
  if (!is_valid(lp)) return res;
  try {
    solve_conic(lp, quadratic, cones, options, res);
  } catch (const std::bad_alloc &) {
    res = IpmResult{};
    res.status = IpmStatus::kNumericalFailure;
  }
  return res;
}

}  // namespace barrier
