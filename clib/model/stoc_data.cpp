// Creation and release of a model's stochastic data, its results and its (index, value) lists.
#include "model/stoc_data.h"

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <new>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/linalg_containers.h"
#include "model/log_callbacks.h"
#include "model/model_free.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"

// Records are built and torn down here as a pair of mirrored paths. spex_new_stoc_data links a
// record to itself and its model, hangs the log function on it, loads the default parameters and
// resets the results; a failure at any step runs through spex_free_stoc_data. A model can hold two
// records, its own and a derived one, and ZKfreeStocMemory empties both, which
// spex_create_stoc_data relies on before it hangs a new one. Working models pass through
// spex_detach_work_model first and are then freed by the record that keeps them.
void spex_log_forward(StocData *data, const char *text, void *user) {
  (void)user;
  if (data && data->owner_model) model_forward_log_line(data->owner_model, text);
}

void spex_log(StocData *data, int threshold, const char *format, ...) {
  if (!data || !data->log_fn) return;
  // The parameter array starts at kStocFirstParamId, hence the offset. With print level 1 a line
  // of threshold 2 is dropped here, before any formatting is done.
  if (data->int_params[ZK_IPARAM_STOC_PRINT_LEVEL - kStocFirstParamId] < threshold) return;
  char line[256];
  va_list args;
  va_start(args, format);
  std::vsnprintf(line, sizeof line, format, args);
  va_end(args);
  data->log_fn(data, line, data->log_user);
}

double spex_clock_seconds() {
  // std::clock counts from a point the implementation chooses, so only the difference of two
  // readings means anything.
  return static_cast<double>(std::clock()) / CLOCKS_PER_SEC;
}

void spex_detach_work_model(SolverModel *model) {
  // Only what the unlink hands back is freed; the model itself stays allocated until
  // spex_free_work_model.
  std::free(env_unlink_model(model->env, model));
}

void spex_free_work_model(SolverModel **model) {
  if (!*model) return;
  // The contents go before the struct that points to them.
  model_clear(*model, 0);
  std::free(*model);
  *model = nullptr;
}

int spex_reset_results(StocData *data) {
  if (!data || !data->owner_model) return ZKERR_NULL_POINTER;
  data->stop_scenario = -5;
  data->solve_status = 12;
  data->obj_value = data->evmu = data->wait_see_obj = data->mean_value_obj = data->bench_obj = 1e30;
  data->node_primal.clear();
  data->node_reduced_costs.clear();
  data->node_slacks.clear();
  data->node_dual.clear();
  // Only this bit is cleared: the other flags, such as kStocTreeInitialized, survive a reset of
  // the results.
  data->flags &= ~kStocBlockBendersRun;
  return 0;
}

StocData *spex_new_stoc_data(SolverModel *model, int *error) {
  int rc = 0;
  StocData *data = new (std::nothrow) StocData;
  if (!data) rc = ZKERR_OUT_OF_MEMORY;
  if (rc == 0) {
    data->self = data;
    data->structure.owner = data;
    // Must be set before spex_reset_results, which refuses a record without owner.
    data->owner_model = model;
    data->log_fn = spex_log_forward;
    data->log_user = model->log_cb_data;
    rc = spex_param_defaults(data);
  }
  if (rc == 0) rc = spex_reset_results(data);
  // Covers both failures: a null record returns at once, a half-built one is released and data
  // becomes null, so a nonzero *error comes with a null result.
  if (rc != 0) spex_free_stoc_data(&data);
  if (error) *error = rc;
  return data;
}

int spex_create_stoc_data(SolverModel *model) {
  ZKfreeStocMemory(model);
  int rc = 0;
  model->stoc_data = spex_new_stoc_data(model, &rc);
  return rc;
}

namespace {

// The samplers hang on the events with the routine that frees them.
void release_event_samplers(EventTree *tree) {
  // Without the tree's routine there is no way to free a sampler, so they are left alone.
  if (!tree->release_sampler) return;
  for (StocEvent &event : tree->events) {
    if (event.param) tree->release_sampler(&event.param->sampler);
    if (event.discrete) tree->release_sampler(&event.discrete->sampler);
    if (event.block) tree->release_sampler(&event.block->sampler);
  }
}

}  // namespace

void spex_free_stoc_data(StocData **data) {
  StocData *d = *data;
  if (!d) return;
  // The cached models are not freed here. Only their link back is cut, so that a later
  // spex_detach_deteq_model on one of them does not reach into the deleted record.
  for (SolverModel *deteq : d->deteq_models)
    if (deteq) deteq->parent_stoc_data = nullptr;
  spex_free_work_model(&d->structure.core_copy);
  spex_free_work_model(&d->solve.bench_model);
  if (d->release_nbd_work) d->release_nbd_work(&d->nbd_work);
  // Has to run before the delete below, as both the events and the routine pointer live in the
  // record.
  release_event_samplers(&d->event_tree);
  if (d->release_rg) d->release_rg(&d->rg);
  mem_free_and_null(&d->par_names);
  mem_free_and_null(&d->par_name_offsets);
  if (d->target_correlation) {
    linalg_spmat_release(d->target_correlation);
    mem_free_and_null(&d->target_correlation);
  }
  delete d;
  *data = nullptr;
}

void spex_detach_deteq_model(SolverModel *model) {
  StocData *parent = model->parent_stoc_data;
  if (!parent) return;
  // A benchmark or scenario model (kind -1) holds no slot of the cache.
  const int kind = model->parent_deteq_kind;
  // The slot is emptied only while it still holds this very model; another model that has taken
  // the slot since stays cached.
  if (kind >= 0 && kind < 3 && parent->deteq_models[kind] == model)
    parent->deteq_models[kind] = nullptr;
  model->parent_stoc_data = nullptr;
}

void ZKfreeStocHashMemory(SolverModel *model) {
  if (!model->stoc_data) return;
  model_release_name_table(&model->stage_hash, nullptr);
}

void ZKfreeStocMemory(SolverModel *model) {
  // Has to come before the record is freed: it does nothing once stoc_data is null.
  ZKfreeStocHashMemory(model);
  // The derived record goes first: it was made from the model's own.
  spex_free_stoc_data(&model->stoc_derived);
  spex_free_stoc_data(&model->stoc_data);
}

IndexValueList *spex_intlist_create(int capacity, int *error) {
  *error = 0;
  if (capacity <= 0) return nullptr;
  IndexValueList *list = nullptr;
  if ((*error = mem_calloc_record(&list)) != 0) return nullptr;
  // Set before the arrays exist, so after an error the capacity does not prove that they were
  // made. spex_free_array_pair releases such a partial list.
  list->capacity = capacity;
  *error = mem_calloc_ints(&list->index, static_cast<uint64_t>(capacity), __FILE__, __LINE__);
  if (*error == 0)
    *error = mem_calloc_doubles(&list->value, static_cast<uint64_t>(capacity), __FILE__, __LINE__);
  return list;
}

void spex_intlist_clear(IndexValueList *list) {
  if (list) list->count = 0;
}

void spex_free_array_pair(IndexValueList **list) {
  if (!*list) return;
  mem_free_and_null(&(*list)->index);
  mem_free_and_null(&(*list)->value);
  mem_free_and_null(list);
}

int spex_intlist_resize(IndexValueList **list, int capacity) {
  if (capacity <= 0) {
    spex_free_array_pair(list);
    return 0;
  }
  if (!*list) ZK_CALL(mem_calloc_record(list));
  IndexValueList *l = *list;
  // The old pairs are given up even when a resize below fails, since the count drops to 0 before
  // either array is touched.
  l->count = 0;
  ZK_CALL(mem_realloc_ints(&l->index, static_cast<uint64_t>(capacity), __FILE__, __LINE__));
  ZK_CALL(mem_realloc_doubles(&l->value, static_cast<uint64_t>(capacity), __FILE__, __LINE__));
  l->capacity = capacity;
  return 0;
}
