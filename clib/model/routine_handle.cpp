// The handle of the user's routines and the model answering through it (see routine_handle.h).
#include "model/routine_handle.h"

#include "model/solver_model.h"

namespace {

// The model that answers through `handle` from now on: the one named already, else `answering`
// (none when it is the handle itself).
SolverModel *answering_for(const SolverModel *handle, SolverModel *answering) {
  if (handle->answering_model) return handle->answering_model;
  return answering != handle ? answering : nullptr;
}

SolverModel *handle_of(SolverModel *working, SolverModel **below) {
  SolverModel *handle = working;
  *below = working;
  while (handle->hands_parent_handle && handle->parent_model) {
    *below = handle;
    handle = handle->parent_model;
  }
  return handle;
}

}  // namespace

SolverModel *routine_answering_model(SolverModel *model) {
  return model->answering_model ? model->answering_model : model;
}

const SolverModel *routine_record_model(const SolverModel *model) {
  const SolverModel *answering = model->answering_model;
  if (answering && answering->holds_parent_columns && answering->parent_model == model)
    return answering;
  return model;
}

RoutineHandleScope::RoutineHandleScope(SolverModel *working) {
  SolverModel *below = nullptr;
  handle_ = handle_of(working, &below);
  saved_ = handle_->answering_model;
  handle_->answering_model = answering_for(handle_, below);
}

RoutineHandleScope::RoutineHandleScope(SolverModel *handle, SolverModel *working)
    : handle_(handle), saved_(handle->answering_model) {
  handle_->answering_model = answering_for(handle_, working);
}

RoutineHandleScope::~RoutineHandleScope() {
  handle_->answering_model = saved_;
}
