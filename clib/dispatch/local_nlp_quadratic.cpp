// The quadratic terms of a model for the local nonlinear solver. A stored term (p, q, v) of a
// block stands for v at (p, q) and (q, p) of the block's symmetric matrix Q, so the row's
// quadratic part 1/2 x'Qx is 1/2 v x_p^2 for p = q and v x_p x_q otherwise.
#include "dispatch/local_nlp_quadratic.h"

#include <algorithm>

#include "core/sparse_matrix.h"
#include "model/solver_model.h"
#include "model/sparse_matrix_model.h"
#include "zunka.h"

QuadraticRows::~QuadraticRows() {
  lmatrix_free(&rows_);
}

int QuadraticRows::build(const SolverModel *model) {
  const int n = model->num_cols;
  const int m = model->num_rows;
  terms_.assign(m + 1, {});
  col_rows_.assign(n, {});
  for (int b = 0; b < model->qc_num_blocks; ++b) {
    const int r = model->qc_block_row[b] + 1;
    if (r < 0 || r > m) continue;
    const int first = model->qc_block_start[b];
    for (int t = first; t < first + model->qc_block_len[b]; ++t) {
      const Term term{model->qc_term_col1[t], model->qc_term_col2[t], model->qc_term_coef[t]};
      if (term.v == 0.0) continue;
      terms_[r].push_back(term);
      col_rows_[term.p].push_back(r);
      col_rows_[term.q].push_back(r);
    }
  }
  for (std::vector<int> &list : col_rows_) {
    std::sort(list.begin(), list.end());
    list.erase(std::unique(list.begin(), list.end()), list.end());
  }
  if (m > 0) {
    rows_ = lmatrix_load_model_rows(model, 0, 0, 1, 0.0, 0);
    if (!rows_) return ZKERR_OUT_OF_MEMORY;
  }
  // The Hessian's structure: every position of a block term, column by column.
  std::vector<std::pair<int, int>> positions;  // (column, row)
  for (const std::vector<Term> &row_terms : terms_)
    for (const Term &t : row_terms) positions.emplace_back(std::min(t.p, t.q), std::max(t.p, t.q));
  std::sort(positions.begin(), positions.end());
  positions.erase(std::unique(positions.begin(), positions.end()), positions.end());
  for (const auto &[col, row] : positions) {
    h_pos_[{col, row}] = static_cast<int>(h_row_.size());
    h_row_.push_back(row);
    h_col_.push_back(col);
  }
  return 0;
}

double QuadraticRows::evaluate(const SolverModel *model, int r, const double *x, const int *cols,
                               int count, double *gradient) const {
  double value = 0.0;
  if (gradient)
    for (int k = 0; k < count; ++k) gradient[cols[k]] = 0.0;
  const auto add_linear = [&](int j, double a) {
    value += a * x[j];
    if (gradient) gradient[j] += a;
  };
  if (r == 0) {
    for (int j = 0; j < model->num_cols; ++j)
      if (model->obj_coef[j] != 0.0) add_linear(j, model->obj_coef[j]);
  } else {
    for (int k = rows_->start[r - 1]; k < rows_->start[r]; ++k)
      add_linear(rows_->index[k], rows_->value[k]);
  }
  for (const Term &t : terms_[r]) {
    if (t.p == t.q) {
      value += 0.5 * t.v * x[t.p] * x[t.p];
      if (gradient) gradient[t.p] += t.v * x[t.p];
    } else {
      value += t.v * x[t.p] * x[t.q];
      if (gradient) {
        gradient[t.p] += t.v * x[t.q];
        gradient[t.q] += t.v * x[t.p];
      }
    }
  }
  return value;
}

void QuadraticRows::add_hessian(const double *u, double *values) const {
  for (size_t r = 0; r < terms_.size(); ++r) {
    if (u[r] == 0.0) continue;
    for (const Term &t : terms_[r])
      values[h_pos_.at({std::min(t.p, t.q), std::max(t.p, t.q)})] += u[r] * t.v;
  }
}
