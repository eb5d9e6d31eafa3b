// The pump's scope guards over the working model (see pump_model_swaps.h).
#include "mip/heuristics/pump_model_swaps.h"

#include "model/solver_model.h"

// Each guard saves the old value before overwriting it and its destructor writes that value back,
// so guards on the same field must end in reverse order of creation, as nested scopes do.
PumpObjectiveSwap::PumpObjectiveSwap(SolverModel *model, const double *costs, double constant)
    : model_(model), saved_costs_(model->obj_coef), saved_constant_(model->obj_const) {
  // Only the pointer is swapped, so the caller's array must outlive the guard.
  model->obj_coef = const_cast<double *>(costs);
  model->obj_const = constant;
}

PumpObjectiveSwap::~PumpObjectiveSwap() {
  model_->obj_coef = saved_costs_;
  model_->obj_const = saved_constant_;
}

PumpColumnCountHide::PumpColumnCountHide(SolverModel *model, int32_t num_cols)
    : model_(model), saved_count_(model->num_cols) {
  model->num_cols = num_cols;
}

PumpColumnCountHide::~PumpColumnCountHide() {
  model_->num_cols = saved_count_;
}

PumpCutRowsOn::PumpCutRowsOn(SolverModel *model) : model_(model), saved_(model->cut_rows_flag) {
  model_->cut_rows_flag = 1;
}

PumpCutRowsOn::~PumpCutRowsOn() {
  model_->cut_rows_flag = saved_;
}
