// The interior-point solver's entry for linear programs: checks the input, builds the standard
// form, runs the self-dual method and maps its point back to the caller's columns and rows.
#include "ext/barrier/ipm.h"

#include <algorithm>
#include <cmath>
#include <new>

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
  double value = map.shift;
  if (map.pos >= 0) value += map.sign * sf.col_scale[map.pos] * x[map.pos];
  if (map.neg >= 0) value -= map.sign * sf.col_scale[map.neg] * x[map.neg];
  return value;
}

// Fills the caller-side point, duals and the measured violations.
void map_back(const LpData &lp, const StandardForm &sf, const HsdOutcome &hsd, IpmResult &res) {
  const double inf = lp.infinity;
  res.x.resize(lp.num_cols);
  for (int j = 0; j < lp.num_cols; ++j) res.x[j] = value_of(sf.cols[j], sf, hsd.x);
  res.row_dual.assign(lp.num_rows, 0.0);
  for (int i = 0; i < lp.num_rows; ++i)
    if (sf.row_of[i] >= 0) res.row_dual[i] = sf.row_scale[sf.row_of[i]] * hsd.y[sf.row_of[i]];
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
    if (lo <= -inf) res.dual_infeas = std::max(res.dual_infeas, d);
    if (up >= inf) res.dual_infeas = std::max(res.dual_infeas, -d);
  }
  for (int i = 0; i < lp.num_rows; ++i) {
    const double lo = lp.row_lower[i], up = lp.row_upper[i], y = res.row_dual[i];
    res.primal_infeas =
        std::max({res.primal_infeas, lo - res.row_activity[i], res.row_activity[i] - up});
    if (lo <= -inf) res.dual_infeas = std::max(res.dual_infeas, y);
    if (up >= inf) res.dual_infeas = std::max(res.dual_infeas, -y);
  }
  double by = 0.0;
  for (int i = 0; i < sf.a.num_rows; ++i) by += sf.b[i] * hsd.y[i];
  for (size_t j = 0; j < sf.u.size(); ++j)
    if (sf.has_upper[j]) by -= sf.u[j] * hsd.w[j];
  res.dual_obj = by + sf.offset;
}

}  // namespace

IpmResult solve_lp(const LpData &lp, const IpmOptions &options) {
  IpmResult res;
  if (!is_valid(lp)) return res;
  try {
    StandardForm sf;
    if (!build_standard_form(lp, sf)) return res;
    const HsdOutcome hsd = solve_hsd(sf, options);
    res.status = hsd.status;
    res.iterations = hsd.iterations;
    if (!hsd.x.empty() || sf.a.num_cols == 0) map_back(lp, sf, hsd, res);
  } catch (const std::bad_alloc &) {
    res = IpmResult{};
    res.status = IpmStatus::kNumericalFailure;
  }
  return res;
}

IpmResult solve(const LpData &lp, const QuadraticData &quadratic, const ConeData &cones,
                const IpmOptions &options) {
  if (quadratic.num_blocks == 0 && cones.num_cones == 0) return solve_lp(lp, options);
  return IpmResult{};
}

}  // namespace barrier
