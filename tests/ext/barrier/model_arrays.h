// A solver model's data as the interior-point solver's arrays, for the tests that read public
// model files: the linear part copied (rows by type: L, G, E, N), the quadratic terms and cones
// passed in the layout the model stores them.
#ifndef TESTS_EXT_BARRIER_MODEL_ARRAYS_H
#define TESTS_EXT_BARRIER_MODEL_ARRAYS_H

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/solver_model.h"
#include "ext/barrier/ipm.h"

namespace barriertest {

// A model's linear data as the solver's arrays.
struct Arrays {
  std::vector<int> start, index;
  std::vector<double> value, cost, col_lower, col_upper, row_lower, row_upper;

  explicit Arrays(const SolverModel *model) {
    const int n = model->num_cols, m = model->num_rows;
    start.push_back(0);
    for (int j = 0; j < n; ++j) {
      const int begin = model->col_begin[j];
      for (int p = begin; p < begin + model->col_len[j]; ++p) {
        index.push_back(model->a_rows[p]);
        value.push_back(model->a_values[p]);
      }
      start.push_back(static_cast<int>(index.size()));
      cost.push_back(model->obj_sense * model->obj_coef[j]);
      col_lower.push_back(model->lower[j]);
      col_upper.push_back(model->upper[j]);
    }
    for (int i = 0; i < m; ++i) {
      const char type = model->con_types[i];
      row_lower.push_back(type == 'L' || type == 'N' ? -1e30 : model->rhs[i]);
      row_upper.push_back(type == 'G' || type == 'N' ? 1e30 : model->rhs[i]);
    }
  }
  // Size of the largest finite row or column bound, and of the largest cost.
  double largest_bound() const {
    double size = 0.0;
    for (const auto *v : {&row_lower, &row_upper, &col_lower, &col_upper})
      for (double b : *v)
        if (std::fabs(b) < 1e30) size = std::max(size, std::fabs(b));
    return size;
  }
  double largest_cost() const {
    double size = 0.0;
    for (double c : cost) size = std::max(size, std::fabs(c));
    return size;
  }
  barrier::LpData data() const {
    barrier::LpData d;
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
    return d;
  }
};

// The model's quadratic blocks, the objective's taken in the model's sense.
inline barrier::QuadraticData quadratic_of(const SolverModel *model) {
  barrier::QuadraticData q;
  if (model->qc_nz == 0) return q;
  q.num_blocks = model->qc_num_blocks;
  q.block_row = model->qc_block_row;
  q.block_start = model->qc_block_start;
  q.block_len = model->qc_block_len;
  q.col1 = model->qc_term_col1;
  q.col2 = model->qc_term_col2;
  q.coef = model->qc_term_coef;
  q.objective_factor = model->obj_sense;
  return q;
}

inline barrier::ConeData cones_of(const SolverModel *model) {
  barrier::ConeData c;
  c.num_cones = model->num_cones;
  c.type = model->cone_types;
  c.begin = model->cone_begin;
  c.len = model->cone_len;
  c.cols = model->cone_cols;
  return c;
}

}  // namespace barriertest

#endif
