// Model reads shared by the start-point procedure and its infeasibility reduction: where a
// column is nonlinear, which rows carry nonlinear entries, the objective sense as a sign, and
// values of the model's evaluation routine at a point whose elastic columns count as 0.
#ifndef DISPATCH_NLP_START_POINT_INT_H
#define DISPATCH_NLP_START_POINT_INT_H

#include <algorithm>
#include <vector>

#include "model/solver_model.h"
#include "nlp/eval_routines.h"

// Visits the rows (from 0) in which column j is nonlinear.
template <typename Visit>
void for_nonlinear_rows(const SolverModel *model, int j, Visit on_row) {
  if (!model->nlp_col_begin || !model->nlp_col_len || !model->nlp_slot_pos) return;
  const int first = model->nlp_col_begin[j];
  for (int k = 0; k < model->nlp_col_len[j]; ++k)
    on_row(model->a_rows[model->col_begin[j] + model->nlp_slot_pos[first + k]]);
}

inline bool row_is_nonlinear(const SolverModel *model, int i) {
  return model->nlp_row_count && model->nlp_row_count[i] > 0;
}

// -1 for a maximisation, 1 otherwise.
inline double objective_sign(const SolverModel *model) {
  return model->obj_sense == -1 ? -1.0 : 1.0;
}

// The model's evaluation routine at points of the procedure: the model columns of the point, the
// last `elastic` columns read as 0.
class ModelEvaluator {
 public:
  ModelEvaluator(SolverModel *model, int elastic)
      : model_(model),
        routine_(model_fde_routine(model)),
        model_cols_(model->num_cols - elastic),
        point_(static_cast<size_t>(model->num_cols), 0.0) {}

  bool has_routine() const { return routine_ != nullptr; }
  // The value of the objective (row -1) or of row i at x; false when the evaluation fails (or
  // the model has no routine). *value holds what the routine left. new_point: x changed since
  // the last call.
  bool value(int row, const double *x, bool new_point, double *value) {
    *value = 0.0;
    if (!routine_) return false;
    if (new_point) std::copy(x, x + model_cols_, point_.begin());
    int failed = 0;
    routine_(model_, model_->funcalc_cb_data, 1, row + 1, 1, point_.data(), new_point ? 1 : 0,
             nullptr, 0, value, nullptr, &failed);
    return failed == 0;
  }

 private:
  SolverModel *model_;
  FdeRoutine routine_;
  int model_cols_;
  std::vector<double> point_;
};

#endif
