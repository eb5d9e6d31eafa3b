// The Lagrangian Hessian of a reduced model, from its original's instruction lists.
#include "dispatch/local_nlp_reduced_lagrangian.h"

#include <algorithm>
#include <utility>

#include "model/solver_model.h"
#include "nlp/lagrangian_hessian.h"
#include "presolve/lp_reduced_eval.h"

// Gets the second derivatives of a reduced model by evaluating the Lagrangian of its original and
// picking the entries between kept columns. applies has to hold before prepare, which uses the
// original without testing it. prepare builds the entry list and sizes the work arrays, so it must
// run before entries and add_values; both follow the same entry order.
bool ReducedLagrangian::applies(const SolverModel *model) {
  const ReducedEvaluation view = genpre_reduced_evaluation(model);
  return view.original && executenlp_serves_lagrangian(view.original);
}

bool ReducedLagrangian::prepare(SolverModel *model, const double *x) {
  const ReducedEvaluation view = genpre_reduced_evaluation(model);
  SolverModel *original = view.original;
  int count = 0;
  if (executenlp_lagrangian_pattern(original, &count) != 0) return false;
  std::vector<int> orig_rows(static_cast<size_t>(count)), orig_cols(static_cast<size_t>(count));
  executenlp_lagrangian_entries(original, orig_rows.data(), orig_cols.data());
  // Inverts the column map, with -1 for removed columns: col_back {0, 2} over four original
  // columns gives {0, -1, 1, -1}. Reduced columns mapped at or beyond orig_cols have no place in
  // it and are passed over.
  std::vector<int> col_new(static_cast<size_t>(original->num_cols), -1);
  for (int k = 0; k < model->num_cols; ++k)
    if (view.col_back[k] < view.orig_cols) col_new[view.col_back[k]] = k;
  rows_.clear(), cols_.clear(), pick_.clear();
  for (int e = 0; e < count; ++e) {
    // Renumbering can turn a pair round: original entry (5, 2) with column 5 now 0 and column 2
    // now 1 becomes (0, 1), on the other side of the diagonal, and is swapped to (1, 0). Diagonal
    // entries are never swapped.
    int r = col_new[orig_rows[e]], c = col_new[orig_cols[e]];
    if (r < 0 || c < 0) continue;  // a removed column's entries fall away with it
    // The original's orientation of each pair (lower or upper triangle) is kept.
    if ((orig_rows[e] < orig_cols[e]) != (r < c)) std::swap(r, c);
    rows_.push_back(r);
    cols_.push_back(c);
    pick_.push_back(e);
  }
  original_values_.assign(static_cast<size_t>(count), 0.0);
  original_u_.assign(static_cast<size_t>(original->num_rows) + 1, 0.0);
  // The point is tested last, so the structure is filled in even when the answer is false; callers
  // must go by the return value and not by size().
  const double *point = genpre_original_point(model, x);
  return point && executenlp_lagrangian_computable(original, point);
}

void ReducedLagrangian::entries(int *rows, int *cols) const {
  std::copy(rows_.begin(), rows_.end(), rows);
  std::copy(cols_.begin(), cols_.end(), cols);
}

bool ReducedLagrangian::add_values(SolverModel *model, const double *x, const double *u,
                                   double *values) {
  // values is touched only after the whole evaluation succeeded, so a failure leaves the caller's
  // array as it was. Results are added, not assigned.
  if (!original_values(model, x, u)) return false;
  for (size_t k = 0; k < pick_.size(); ++k) values[k] += original_values_[pick_[k]];
  return true;
}

bool ReducedLagrangian::original_values(SolverModel *model, const double *x, const double *u) {
  const ReducedEvaluation view = genpre_reduced_evaluation(model);
  const double *point = genpre_original_point(model, x);
  if (!point) return false;
  // Rows the presolve removed are linear in what is left: their multipliers stay 0.
  original_u_[0] = u[0];
  // Both sides are shifted by one for the objective: reduced row 0 that came from original row 3
  // moves u[1] to original_u_[4].
  for (int r = 0; r < model->num_rows; ++r) original_u_[view.row_back[r] + 1] = u[r + 1];
  std::fill(original_values_.begin(), original_values_.end(), 0.0);
  return executenlp_lagrangian_values(view.original, point, original_u_.data(),
                                      original_values_.data()) == 0;
}
