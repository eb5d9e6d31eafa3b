// The sub-MIP's column changes (see submip_column_changes.h).
#include "mip/submip_column_changes.h"

#include <new>

#include "mip/bnb_context.h"
#include "mip/tree_bounds.h"
#include "model/modify.h"
#include "model/solver_model.h"

namespace {

// Keeps parallel lists for types, lower and upper bounds: the column, its new value and its old
// one stand at the same position. Recording reads the old value from the model, so every change
// must be recorded before apply; afterwards the changed value would be kept as the old one. Apply
// writes the new values, undo the old ones and empties the lists for the next round.
int count(const std::vector<int> &v) {
  return static_cast<int>(v.size());
}

}  // namespace

bool SubMipColumnChanges::reserve(int n) {
  // Up to n records of a kind then fit without reallocation, so running out of memory shows up
  // here and not halfway through recording.
  try {
    for (std::vector<int> *v : {&type_cols_, &lower_cols_, &upper_cols_}) v->reserve(n);
    for (std::vector<double> *v : {&lower_new_, &lower_old_, &upper_new_, &upper_old_})
      v->reserve(n);
    types_new_.reserve(n);
    types_old_.reserve(n);
  } catch (const std::bad_alloc &) {
    return false;
  }
  return true;
}

void SubMipColumnChanges::retype(const SolverModel *m, int j, char type) {
  type_cols_.push_back(j);
  types_old_.push_back(m->var_types[j]);
  types_new_.push_back(type);
}

void SubMipColumnChanges::set_lower(const SolverModel *m, int j, double v) {
  lower_cols_.push_back(j);
  lower_old_.push_back(m->lower[j]);
  lower_new_.push_back(v);
}

void SubMipColumnChanges::set_upper(const SolverModel *m, int j, double v) {
  upper_cols_.push_back(j);
  upper_old_.push_back(m->upper[j]);
  upper_new_.push_back(v);
}

// Stops at the first error but keeps the records, so undo can still restore whatever was written.
int SubMipColumnChanges::apply(MipBnbContext *ctx) {
  int rc =
      modify_variable_types(ctx->model, count(type_cols_), type_cols_.data(), types_new_.data());
  if (rc == 0) rc = modify_lower(ctx, lower_new_);
  if (rc == 0) rc = modify_upper(ctx, upper_new_);
  return rc;
}

int SubMipColumnChanges::undo(MipBnbContext *ctx) {
  int rc = modify_lower(ctx, lower_old_);
  // Each step runs even after an earlier one failed, so as much as possible is restored; rc keeps
  // the first error.
  if (const int r = modify_upper(ctx, upper_old_); rc == 0) rc = r;
  if (const int r = modify_variable_types(ctx->model, count(type_cols_), type_cols_.data(),
                                          types_old_.data());
      rc == 0)
    rc = r;
  // Clearing keeps the capacity, so the reserved room serves later rounds.
  for (std::vector<int> *v : {&type_cols_, &lower_cols_, &upper_cols_}) v->clear();
  for (std::vector<double> *v : {&lower_new_, &lower_old_, &upper_new_, &upper_old_}) v->clear();
  types_new_.clear();
  types_old_.clear();
  return rc;
}

int SubMipColumnChanges::modify_lower(MipBnbContext *ctx, const std::vector<double> &values) {
  return lower_cols_.empty() ? 0
                             : bandb_modify_lower_bounds(ctx, count(lower_cols_),
                                                         lower_cols_.data(), values.data());
}

int SubMipColumnChanges::modify_upper(MipBnbContext *ctx, const std::vector<double> &values) {
  return upper_cols_.empty() ? 0
                             : bandb_modify_upper_bounds(ctx, count(upper_cols_),
                                                         upper_cols_.data(), values.data());
}
