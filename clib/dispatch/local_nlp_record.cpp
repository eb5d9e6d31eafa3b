// The record of the library's evaluations at its latest point.
#include "dispatch/local_nlp_record.h"

#include <algorithm>
#include <cstring>

#include "model/solver_model.h"
#include "nlp/eval_routines.h"

namespace {

// Keeps the answers given at one point so that later requests at the same point need no new
// evaluation. note copies a row's value and derivatives and marks them with the stamp of the
// current point; a new point raises the stamp, which outdates all rows at once without clearing
// the arrays. serve compares the caller's point with the recorded one when a new point is
// announced, then answers from the record or passes the request on to the model's routine.
constexpr int kModeValue = 1;
constexpr int kModeGradient = 2;

// The mode bit alone is not enough: without a variable list, a positive count and an output array
// the request is handled as one without derivatives, so none of the pointers is followed when
// null.
bool wants_gradient(int mode, const int *vars, int count, const double *gradient) {
  return (mode & kModeGradient) != 0 && vars && count > 0 && gradient;
}

}  // namespace

void EvaluationRecord::note(const SolverModel *model, int row, int mode, const double *x,
                            int new_point, const int *vars, int count, double value,
                            const double *gradient, int failed) {
  const size_t n = static_cast<size_t>(model->num_cols);
  const size_t rows = static_cast<size_t>(model->num_rows) + 1;
  // The first point gets stamp 1, so a row stamp of 0 can never equal the current stamp and means
  // "not recorded". A changed row count also starts a new point, with all row stamps back at 0.
  if (new_point || stamp_ == 0 || point_.size() != n || values_.size() != rows) {
    if (values_.size() != rows) {
      value_stamp_.assign(rows, 0);
      gradient_stamp_.assign(rows, 0);
      values_.assign(rows, 0.0);
      gradient_vars_.assign(rows, {});
      gradients_.assign(rows, {});
    }
    point_.assign(x, x + n);
    ++stamp_;
  }
  if (row < 0 || static_cast<size_t>(row) >= rows) return;
  const bool with_gradient = wants_gradient(mode, vars, count, gradient);
  // Only the parts asked for are withdrawn: a failed call for the value alone leaves derivatives
  // already recorded at this point valid.
  if (failed > 0) {
    if (mode & kModeValue) value_stamp_[row] = 0;
    if (with_gradient) gradient_stamp_[row] = 0;
    return;
  }
  if (mode & kModeValue) {
    values_[row] = value;
    value_stamp_[row] = stamp_;
  }
  if (with_gradient) {
    gradient_vars_[row].assign(vars, vars + count);
    std::vector<double> &g = gradients_[row];
    g.resize(static_cast<size_t>(count));
    // Derivatives are packed in list order: for vars {4, 7}, gradient[4] and gradient[7] land in
    // g[0] and g[1]. The list is stored with them because the packed values mean nothing without
    // it.
    for (int k = 0; k < count; ++k) g[k] = gradient[vars[k]];
    gradient_stamp_[row] = stamp_;
  }
}

bool EvaluationRecord::holds(int r, bool value_wanted, bool gradient_wanted, const int *vars,
                             int count, int base) const {
  if (!at_point_ || r < 0 || static_cast<size_t>(r) >= values_.size()) return false;
  if (value_wanted && value_stamp_[r] != stamp_) return false;
  if (!gradient_wanted) return true;
  const std::vector<int> &listed = gradient_vars_[r];
  if (gradient_stamp_[r] != stamp_ || listed.size() != static_cast<size_t>(count)) return false;
  for (int k = 0; k < count; ++k)
    if (vars[k] - base != listed[k]) return false;
  return true;
}

int EvaluationRecord::serve(SolverModel *model, void *data, int base, int row, int mode,
                            const double *x, int new_point, const int *vars, int count,
                            double *value, double *gradient, int *failed) {
  auto *record = static_cast<EvaluationRecord *>(data);
  if (new_point) {
    const size_t n = static_cast<size_t>(model->num_cols);
    // The points must agree byte for byte, so even 0.0 against -0.0 counts as a different point.
    // The result holds for the following calls until the next new point.
    record->at_point_ = record->stamp_ > 0 && record->point_.size() == n &&
                        (n == 0 || std::memcmp(x, record->point_.data(), n * sizeof(double)) == 0);
    record->routine_told_ = false;
  }
  // The objective is row base - 1 for the caller and 0 in the record: with base 0, row -1 gives 0
  // and row 2 gives 3; with base 1, row 3 stays 3.
  const int r = row - base + 1;
  const bool value_wanted = (mode & kModeValue) != 0;
  const bool gradient_wanted = wants_gradient(mode, vars, count, gradient);
  if (record->holds(r, value_wanted, gradient_wanted, vars, count, base)) {
    if (value_wanted) *value = record->values_[r];
    if (gradient_wanted)
      for (int k = 0; k < count; ++k) gradient[vars[k] - base] = record->gradients_[r][k];
    return 0;
  }
  const FdeRoutine routine = model_fde_routine(model);
  if (!routine) {
    ++*failed;
    return 0;
  }
  // Calls answered from the record never reach the routine, so the caller's new-point flag may
  // have gone by unseen. The first call passed on must raise it again, or the routine could go on
  // using what it kept from an earlier point.
  const int told = new_point || !record->routine_told_ ? 1 : 0;
  record->routine_told_ = true;
  return routine(model, model->funcalc_cb_data, base, row, mode, x, told, vars, count, value,
                 gradient, failed);
}

FdeRoutine EvaluationRecord::routine_for(const SolverModel *model) {
  return model_fde_routine(model) ? serve : nullptr;
}
