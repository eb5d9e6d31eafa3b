/*
 * stoc_params.cpp: the stochastic parameters of a model, kept in its stochastic data.
 *
 * The record holds one int and one double slot per id from 600 to 642; an id uses the slot of
 * its kind. Ids 43 and 642 share the slot of 642. New data take the defaults of the stochastic
 * solvers, two of them copied from the owner model (the debug mask of id 619 into 610, and the
 * name-data switch into 642). Values of the right kind are stored as given.
 */
#include "model/stoc_params.h"

#include <cstdint>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "model/handle_check.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_record.h"

namespace {

constexpr int kFirstId = kStocFirstParamId;
constexpr int kNameDataId = 642;
constexpr int kDebugMaskId = 610;

struct IntDefault {
  int id;
  int32_t value;
};
struct DoubleDefault {
  int id;
  double value;
};

/* 610 and 642 are absent: they come from the owner model. */
constexpr IntDefault kIntDefaults[] = {
    {600, -1}, {601, -1}, {602, 1031}, {603, -1}, {604, 0},   {605, 0},     {606, -1},
    {607, 2},  {608, -1}, {609, 1},    {611, 0},  {612, 2},   {613, 40000}, {614, -1},
    {615, 0},  {620, 1},  {621, 0},    {622, -1}, {623, 200}, {624, 1000},  {629, 1},
    {632, 0},  {633, 1},  {634, -2},   {636, 0},  {637, 1},   {639, 1},     {640, -1},
};
constexpr DoubleDefault kDoubleDefaults[] = {
    {616, -1.0}, {617, 1e-7}, {618, 1e-7}, {625, 1e-4},  {626, 1e-4},
    {627, 0.9},  {628, 0.5},  {635, 1e9},  {638, -1e30}, {641, 1e7},
};

int slot_of(int id) {
  return (id == 43 ? kNameDataId : id) - kFirstId;
}

/* The debug mask 619 is a stochastic id by number but lives in the model's LP block. */
bool is_kept_here(int id) {
  return id != 619 && (spex_is_stoc_int_param(id) || spex_is_stoc_dou_param(id));
}

int make_stoc_data(SolverModel *model) {
  if (model->stoc_data != nullptr) return 0;
  void *block = nullptr;
  ZK_CALL(mem_new_block(&block, 1, sizeof(StocData), MemInit::kZeroed));
  StocData *data = static_cast<StocData *>(block);
  for (const IntDefault &d : kIntDefaults) data->int_params[slot_of(d.id)] = d.value;
  for (const DoubleDefault &d : kDoubleDefaults) data->dou_params[slot_of(d.id)] = d.value;
  data->int_params[slot_of(kDebugMaskId)] = model->lp_params->stoc_debug_mask;
  data->int_params[slot_of(kNameDataId)] = model->use_namedata;
  model->stoc_data = data;
  return 0;
}

}  // namespace

int spex_create_stoc_data(SolverModel *model) {
  ZKfreeStocMemory(model);
  return make_stoc_data(model);
}

int spex_is_stoc_dou_param(int id) {
  return (id >= 616 && id <= 618) || (id >= 625 && id <= 628) || id == 635 || id == 638 ||
         id == 641;
}

int spex_is_stoc_int_param(int id) {
  if (id == 43) return 1;
  return id >= kFirstId && id <= kStocLastParamId && id != 630 && id != 631 &&
         !spex_is_stoc_dou_param(id);
}

namespace {

// The checks of both setters; makes the record the values are kept in.
int prepare_stoc_store(SolverModel *model, int id) {
  if (!is_kept_here(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  return make_stoc_data(model);
}

int store_stoc_int(SolverModel *model, int id, int32_t value) {
  int rc = prepare_stoc_store(model, id);
  if (rc == 0) model->stoc_data->int_params[slot_of(id)] = value;
  return rc;
}

int store_stoc_double(SolverModel *model, int id, double value) {
  int rc = prepare_stoc_store(model, id);
  if (rc == 0) model->stoc_data->dou_params[slot_of(id)] = value;
  return rc;
}

}  // namespace

int ZKsetModelStocParameter(SolverModel *model, int id, void *value) {
  if (!model_is_valid(model) || value == nullptr) return ZKERR_NULL_POINTER;
  if (spex_is_stoc_int_param(id))
    return store_stoc_int(model, id, *static_cast<const int32_t *>(value));
  return store_stoc_double(model, id, *static_cast<const double *>(value));
}

int ZKsetModelStocIntParameter(SolverModel *model, int id, int value) {
  if (!spex_is_stoc_int_param(id)) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (model == nullptr) return ZKERR_NULL_POINTER;
  return store_stoc_int(model, id, value);
}

int ZKgetModelStocParameter(SolverModel *model, int id, void *value) {
  if (!model_is_valid(model) || value == nullptr) return ZKERR_NULL_POINTER;
  if (!is_kept_here(id)) return ZKERR_INFO_NOT_AVAILABLE;
  const bool is_int = spex_is_stoc_int_param(id);
  ZK_CALL(make_stoc_data(model));
  if (is_int)
    *static_cast<int32_t *>(value) = model->stoc_data->int_params[slot_of(id)];
  else
    *static_cast<double *>(value) = model->stoc_data->dou_params[slot_of(id)];
  return 0;
}
