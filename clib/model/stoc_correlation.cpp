// The target correlation of a model's stochastic parameters and the parameters' samplers.
#include "model/stoc_correlation.h"

#include <cmath>
#include <vector>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/linalg_containers.h"
#include "model/nlp_code.h"
#include "model/solver_model.h"
#include "model/stoc_info.h"
#include "model/stoc_params.h"
#include "model/stoc_record.h"

namespace {

// A diagonal entry may differ from 1 by this much.
constexpr double kUnitDiagonalTolerance = 2.220446049250313e-16;

void free_triplets(TripletMatrix **t) {
  if (!*t) return;
  linalg_spmat_release(*t);
  mem_free_and_null(t);
}

// The checks of the entries against p parameters, before anything is stored; has_diagonal marks
// the parameters given a diagonal entry.
int check_entries(int p, int nnz, const int *rows, const int *cols, const double *values,
                  std::vector<char> &has_diagonal) {
  has_diagonal.assign(static_cast<size_t>(p), 0);
  for (int t = 0; t < nnz; ++t) {
    if (rows[t] < 0 || rows[t] >= p || cols[t] < 0 || cols[t] >= p) return ZKERR_INDEX_OUT_OF_RANGE;
    if (rows[t] != cols[t]) continue;
    // A correlation matrix has a unit diagonal, one entry per parameter.
    if (std::fabs(values[t] - 1.0) > kUnitDiagonalTolerance || has_diagonal[rows[t]])
      return ZKERR_PARAMETER_OUT_OF_RANGE;
    has_diagonal[rows[t]] = 1;
  }
  return 0;
}

}  // namespace

int spex_num_stoc_pars(const SolverModel *model) {
  if (!model->instr_loaded || !model->nlp_code || !model->nlp_code->stoc_refs) return 0;
  return model->nlp_code->stoc_refs->count;
}

int spex_load_correlation(SolverModel *model, int dimension, int type, int nnz, const int *rows,
                          const int *cols, const double *values) {
  StocData *data = model->stoc_data;
  if (!data) return ZKERR_STOC_NOT_LOADED;
  if (model->stoc_derived) return ZKERR_STOC_SAMPLE_ALREADY_GENERATED;
  int p = 0;
  ZK_CALL(spex_get_info(data, ZK_IINFO_NUM_SPARS, -1, &p));
  // Sampling correlates parameters that are events of their own; a parameter of a block is
  // drawn with the others of its block.
  if (data->event_tree.event_count > 0 && p != data->event_tree.event_count)
    return ZKERR_STOC_SAMPLING_JOINT;
  if (dimension < 0 || dimension > p || nnz < 0) return ZKERR_PARAMETER_OUT_OF_RANGE;
  if (nnz > 0 && (!rows || !cols || !values)) return ZKERR_NULL_POINTER;
  std::vector<char> has_diagonal;
  ZK_CALL(check_entries(p, nnz, rows, cols, values, has_diagonal));
  int missing = 0;
  for (char given : has_diagonal) missing += given ? 0 : 1;

  TripletMatrix *target = nullptr;
  ZK_CALL(mem_calloc_record(&target));
  linalg_spmat_init(target);
  if (int rc = linalg_spmat_resize(target, nnz + missing)) {
    free_triplets(&target);
    return rc;
  }
  for (int t = 0; t < nnz; ++t) {
    target->rows[t] = rows[t];
    target->cols[t] = cols[t];
    target->values[t] = values[t];
  }
  int stored = nnz;
  for (int l = 0; l < p; ++l) {
    if (has_diagonal[l]) continue;
    target->rows[stored] = target->cols[stored] = l;
    target->values[stored++] = 1.0;
  }
  // Every parameter has its diagonal entry, so the matrix is of the parameters' order whatever
  // dimension was given.
  target->dimension = p;
  target->num_entries = stored;
  if (int rc = model_set_stoc_int_param(model, ZK_IPARAM_STOC_CORRELATION_TYPE, type)) {
    free_triplets(&target);
    return rc;
  }
  free_triplets(&data->target_correlation);
  data->target_correlation = target;
  return 0;
}

const TripletMatrix *spex_target_correlation(const SolverModel *model) {
  return model->stoc_data ? model->stoc_data->target_correlation : nullptr;
}

void spex_free_target_correlation(SolverModel *model) {
  if (model->stoc_data) free_triplets(&model->stoc_data->target_correlation);
}

namespace {

bool same_position(const StocPosition &a, const StocPosition &b) {
  return a.block == b.block && a.kind == b.kind && a.position == b.position;
}

bool holds(const StocEntryList &entries, const StocPosition &where) {
  for (int l = 0; l < entries.count(); ++l)
    if (same_position({entries.blocks[l], entries.positions[l], entries.kinds[l]}, where))
      return true;
  return false;
}

// The sampler of the event that sets `where`, or null.
Sampler *sampler_at(const EventTree &tree, const StocPosition &where) {
  for (const StocEvent &event : tree.events) {
    if (event.discrete && same_position(event.discrete->where, where))
      return event.discrete->sampler;
    if (event.param && same_position(event.param->where, where)) return event.param->sampler;
    if (event.block)
      for (const StocEntryList &entries : event.block->realizations)
        if (holds(entries, where)) return event.block->sampler;
  }
  return nullptr;
}

}  // namespace

Sampler *spex_get_stoc_par_sample(SolverModel *model, int stoc_par, int *error) {
  Sampler *sampler = nullptr;
  const StocData *data = model->stoc_data;
  // Only a tree that is set up numbers its positions; the query does not set it up, which would
  // close the model to further events.
  if (data && (data->flags & kStocTreeInitialized) && stoc_par >= 0 &&
      stoc_par < static_cast<int>(data->structure.pos_where.size()))
    sampler = sampler_at(data->event_tree, data->structure.pos_where[stoc_par]);
  if (error) *error = sampler ? 0 : ZKERR_INFO_NOT_AVAILABLE;
  return sampler;
}
