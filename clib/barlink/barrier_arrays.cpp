// The solver model read into the interior-point solver's forms (see barrier_arrays.h).
#include "barlink/barrier_arrays.h"

#include "model/solver_env.h"
#include "model/solver_model.h"

// Missing arrays get defaults: zero costs, lower bounds and right-hand sides, infinite upper
// bounds, and free rows when there are no types.
barrier::LpArrays barlink_lp_arrays(const SolverModel *model) {
  barrier::LpArrays lp;
  const int n = model->num_cols, m = model->num_rows;
  const double bound_inf = model->lp_params->lp_bndinf;
  auto finite = [bound_inf](double v) {
    return v <= -bound_inf ? -kSolverInfinity : v >= bound_inf ? kSolverInfinity : v;
  };
  lp.infinity = kSolverInfinity;
  lp.start.push_back(0);
  for (int j = 0; j < n; ++j) {
    const int begin = model->col_begin[j];
    // Without col_len the columns lie back to back and col_begin needs an entry past the last
    // column. The copy is packed either way.
    const int len = model->col_len ? model->col_len[j] : model->col_begin[j + 1] - begin;
    for (int p = begin; p < begin + len; ++p) {
      lp.index.push_back(model->a_rows[p]);
      lp.value.push_back(model->a_values[p]);
    }
    // Columns of 2, 0 and 3 entries give starts 0, 2, 2, 5.
    lp.start.push_back(static_cast<int>(lp.index.size()));
    // With a sense of -1, a cost of 3 becomes -3.
    lp.cost.push_back(model->obj_sense * (model->obj_coef ? model->obj_coef[j] : 0.0));
    lp.col_lower.push_back(finite(model->lower ? model->lower[j] : 0.0));
    lp.col_upper.push_back(finite(model->upper ? model->upper[j] : kSolverInfinity));
  }
  for (int i = 0; i < m; ++i) {
    const char type = model->con_types ? model->con_types[i] : 'N';
    const double rhs = model->rhs ? model->rhs[i] : 0.0;
    // For a right-hand side of 4, G gives 4 to infinity, L minus infinity to 4, and E 4 to 4.
    lp.row_lower.push_back(type == 'G' || type == 'E' ? rhs : -kSolverInfinity);
    lp.row_upper.push_back(type == 'L' || type == 'E' ? rhs : kSolverInfinity);
  }
  return lp;
}

barrier::QuadraticData barlink_quadratic_data(const SolverModel *model) {
  barrier::QuadraticData q;
  if (model->qc_nz == 0) return q;
  q.num_blocks = model->qc_num_blocks;
  q.block_row = model->qc_block_row;
  q.block_start = model->qc_block_start;
  q.block_len = model->qc_block_len;
  q.col1 = model->qc_term_col1;
  q.col2 = model->qc_term_col2;
  q.coef = model->qc_term_coef;
  // The coefficients keep their stored sign; the sense travels beside them, to agree with the
  // linear costs already multiplied by it.
  q.objective_factor = model->obj_sense;
  return q;
}

barrier::ConeData barlink_cone_data(const SolverModel *model) {
  barrier::ConeData c;
  c.num_cones = model->num_cones;
  c.type = model->cone_types;
  c.begin = model->cone_begin;
  c.len = model->cone_len;
  c.cols = model->cone_cols;
  return c;
}
