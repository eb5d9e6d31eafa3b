// The deterministic-equivalent builder: the one entry that turns a stochastic model into an
// ordinary model of one kind (implicit, explicit or chance-constrained), builds each kind once
// and keeps it in the record, around the kind's own routine: the tree set-up, the progress
// callbacks at the start and the end of the build, the build time, and the names of the
// finished model. A failed build is deleted, never kept.
#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "core/timestamp.h"
#include "dispatch/model_copy.h"
#include "model/callback_dispatch.h"
#include "model/load_linear.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"
#include "stochastic/deteq.h"
#include "stochastic/spex.h"
#include "zunka.h"

namespace {

int build_kind(StocData *sd, int kind, DeteqNames *names, SolverModel *target) {
  if (kind == kDeteqExplicit) return spex_build_deteqe(sd, names, target);
  if (kind == kDeteqImplicit) return spex_build_deteqi(sd, names, target);
  return spex_build_deteqc(sd, names, target);
}

std::vector<char *> pointers(std::vector<std::string> *names) {
  std::vector<char *> p;
  for (std::string &name : *names) p.push_back(name.data());
  return p;
}

// The title "<owner title>_DETEQ" ("_CCDETEQ" for the chance-constrained kind) and the names
// the kind gave its rows and columns.
int load_names(const StocData *sd, int kind, DeteqNames *names, SolverModel *target) {
  const SolverModel *owner = sd->owner_model;
  const std::string title = std::string(owner->title ? owner->title : "") +
                            (kind == kDeteqChance ? "_CCDETEQ" : "_DETEQ");
  names->rows.resize(static_cast<size_t>(target->num_rows));
  names->cols.resize(static_cast<size_t>(target->num_cols));
  std::vector<char *> rows = pointers(&names->rows), cols = pointers(&names->cols);
  return load_name_data(target, title.c_str(), owner->obj_name, owner->rhs_name, owner->range_name,
                        owner->bound_name, rows.empty() ? nullptr : rows.data(),
                        cols.empty() ? nullptr : cols.data(), nullptr);
}

int build(StocData *sd, int kind, SolverModel *target) {
  DeteqNames names;
  names.wanted = sd->int_params[ZK_IPARAM_STOC_NAMEDATA_LEVEL - kStocFirstParamId] >= 3;
  ZK_CALL(build_kind(sd, kind, &names, target));
  if (names.wanted) ZK_CALL(load_names(sd, kind, &names, target));
  sd->build_end = tstamp_now();
  sd->deteq_build_time = tstamp_seconds(tstamp_diff(&sd->build_end, &sd->build_start));
  spex_log(sd, 1, "\nDone building deterministic equivalent, time: %.2f secs \n",
           sd->deteq_build_time);
  return 0;
}

SolverModel *new_deteq_model(StocData *sd, int kind, int *error) {
  SolverModel *owner = sd->owner_model;
  int created = 0;
  SolverModel *target = model_create(owner->env, &created);
  if (!target || created != 0) {
    *error = ZKERR_INTERNAL_ERROR;
    return nullptr;
  }
  model_copy_parameter_blocks(owner, target);
  *error = model_copy_callbacks(owner, target);
  target->parent_stoc_data = sd;
  target->parent_deteq_kind = kind;
  return target;
}

}  // namespace

int spex_deteq_load_matrix(DeteqMatrix *matrix, int sense, double constant, SolverModel *target) {
  std::sort(matrix->entries.begin(), matrix->entries.end());
  const int cols = static_cast<int>(matrix->cost.size());
  const int rows = static_cast<int>(matrix->rhs.size());
  std::vector<int> begins(static_cast<size_t>(cols) + 1, 0), row_of;
  std::vector<double> values;
  for (const auto &[col, row, v] : matrix->entries) {
    ++begins[col + 1];
    row_of.push_back(row);
    values.push_back(v);
  }
  for (int j = 0; j < cols; ++j) begins[j + 1] += begins[j];
  ZK_CALL(load_lp_data(target, rows, cols, sense, constant, matrix->cost.data(), matrix->rhs.data(),
                       matrix->row_types.c_str(), static_cast<int>(values.size()), begins.data(),
                       nullptr, values.data(), row_of.data(), matrix->lower.data(),
                       matrix->upper.data()));
  if (matrix->col_types.find_first_not_of('C') == std::string::npos) return 0;
  return load_var_types(target, matrix->col_types.c_str());
}

std::string spex_deteq_name(const char *name, const char *format, int index) {
  const int length = std::snprintf(nullptr, 0, format, index);
  std::string suffix(static_cast<size_t>(length) + 1, '\0');
  std::snprintf(suffix.data(), suffix.size(), format, index);
  suffix.resize(static_cast<size_t>(length));
  return std::string(name ? name : "") + suffix;
}

SolverModel *spex_build_deteq(StocData *sd, int kind, int *error) {
  *error = 0;
  if (!sd) {
    *error = ZKERR_NULL_POINTER;
    return nullptr;
  }
  if (kind < kDeteqImplicit || kind > kDeteqChance) {
    *error = ZKERR_PARAMETER_OUT_OF_RANGE;
    return nullptr;
  }
  *error = spex_event_tree_ready(sd);
  if (*error != 0) return nullptr;
  if (sd->deteq_models[kind]) return sd->deteq_models[kind];
  sd->build_start = tstamp_now();
  if (callback_dispatch(sd->owner_model, sd->build_start, -1, kLocDeteqStart, 1) < 0) {
    *error = ZKERR_USER_INTERRUPT;
    return nullptr;
  }
  SolverModel *target = new_deteq_model(sd, kind, error);
  if (*error == 0) *error = build(sd, kind, target);
  if (*error == 0 && callback_dispatch(target, sd->build_end, -1, kLocDeteqEnd, 1) < 0)
    *error = ZKERR_USER_INTERRUPT;
  if (*error != 0) {
    if (target) model_delete(&target);
    return nullptr;
  }
  // A load during the build clears the model and with it the link back to the stochastic data
  // (the appended instruction lists do): the cached model is linked again, so that deleting it
  // empties its slot.
  target->parent_stoc_data = sd;
  target->parent_deteq_kind = kind;
  sd->deteq_models[kind] = target;
  return target;
}
