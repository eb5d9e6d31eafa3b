// ZKgetExtremeRay: the primal ray of an unbounded continuous solve, over the model's columns,
// with the direction it gives the rows and the rate at which the objective improves along it.
//
// A ray r proves the model unbounded from the point the solve stopped at: x + t r stays
// feasible for every t >= 0 while the objective improves without limit (c r < 0 when minimising,
// > 0 when maximising). The simplex leaves its ray in the work record (scaled so that its entry
// of largest magnitude among the nonbasic variables is 1); the bound rule, which solves models
// without rows, moves each column whose cost prefers an infinite bound one unit towards it.
#include <algorithm>
#include <new>
#include <vector>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "simplex/simplex_ray.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

// The ray of the bound rule: columns whose minimised cost prefers a bound that is infinite.
void bound_rule_ray(const SolverModel *model, double *ray) {
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const double lower = model->lower ? model->lower[j] : 0.0;
    const double upper = model->upper ? model->upper[j] : kSolverInfinity;
    const double d = model->obj_sense * (model->obj_coef ? model->obj_coef[j] : 0.0);
    ray[j] = 0.0;
    if (d > 0 && lower <= -kSolverInfinity) ray[j] = -1.0;
    if (d < 0 && upper >= kSolverInfinity) ray[j] = 1.0;
  }
}

bool has_simplex_ray(const SolverModel *model) {
  const SimplexWork *w = model->simplex_work;
  return w && w->ray_entering >= 0 && w->num_cols == model->num_cols &&
         w->num_rows == model->num_rows;
}

void row_directions(const SolverModel *model, const double *ray, double *row_ray) {
  for (int32_t i = 0; i < model->num_rows; ++i) row_ray[i] = 0.0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const int32_t begin = model->col_begin[j];
    for (int32_t k = begin; k < begin + model->col_len[j]; ++k)
      row_ray[model->a_rows[k]] += model->a_values[k] * ray[j];
  }
}

int extreme_ray(SolverModel *model, double *row_ray, double *column_ray, double *slope) {
  const LpSolution *sol = model->lp_solution;
  if (model->query_state < 0 || !sol || sol->model_status != kSolStatusUnbounded)
    return ZKERR_INFO_NOT_AVAILABLE;
  const bool by_bound_rule = model->num_rows == 0 || model->num_cols == 0;
  if (!by_bound_rule && !has_simplex_ray(model)) return ZKERR_INFO_NOT_AVAILABLE;
  std::vector<double> ray(model->num_cols);
  if (by_bound_rule)
    bound_rule_ray(model, ray.data());
  else
    ray.assign(model->simplex_work->ray_col.begin(),
               model->simplex_work->ray_col.begin() + model->num_cols);
  if (row_ray) row_directions(model, ray.data(), row_ray);
  if (slope) {
    *slope = 0.0;
    for (int32_t j = 0; j < model->num_cols; ++j)
      *slope += (model->obj_coef ? model->obj_coef[j] : 0.0) * ray[j];
  }
  if (column_ray) std::copy(ray.begin(), ray.end(), column_ray);
  return 0;
}

}  // namespace

int simplex_extreme_ray(SolverModel *model, double *row_ray, double *column_ray, double *slope) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  return extreme_ray(model, row_ray, column_ray, slope);
}

extern "C" ZK_API int ZKgetExtremeRay(SolverModel *model, double *rowRay, double *columnRay,
                                      double *objectiveSlope) {
  return zk_boundary([&] { return simplex_extreme_ray(model, rowRay, columnRay, objectiveSlope); });
}
