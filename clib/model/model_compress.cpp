// ZKcompressModel: gives back the room a model's data no longer needs once rows or columns went
// or the cut pool was freed. The columns of the coefficient matrix are moved together so that no
// free slot lies between them (the slots after the last column stay allocated for later
// growth), the row-wise copies, which a change would make stale anyway, are dropped, and the
// per-row arrays are cut down to the model's rows.
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "zunka.h"

namespace {

int32_t column_length(const SolverModel *model, int32_t j) {
  if (model->col_len) return model->col_len[j];
  return model->col_begin[j + 1] - model->col_begin[j];
}

bool has_column_gaps(const SolverModel *model) {
  int32_t next = 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    if (model->col_begin[j] != next) return true;
    next += column_length(model, j);
  }
  return false;
}

// Entries only move towards the front, so copying in order never overwrites one not yet moved.
// The simplex engine may read them in place (lp_interface.h): it lets go of them before they move.
void close_column_gaps(SolverModel *model) {
  if (!model->col_begin || model->num_cols <= 0) return;
  if (has_column_gaps(model)) model_release_simplex_work(model);
  int32_t next = 0;
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const int32_t begin = model->col_begin[j], length = column_length(model, j);
    for (int32_t k = 0; k < length && begin != next; ++k) {
      model->a_rows[next + k] = model->a_rows[begin + k];
      model->a_values[next + k] = model->a_values[begin + k];
    }
    model->col_begin[j] = next;
    next += length;
  }
  model->col_begin[model->num_cols] = next;
}

}  // namespace

int model_compress(SolverModel *model) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  close_column_gaps(model);
  model_free_rowwise_matrices(model);
  return model_set_alloc_sizes(model, -1, model->num_rows, -1, -1, -1, -1);
}

extern "C" ZK_API int ZKcompressModel(SolverModel *model) {
  return zk_boundary([&]() -> int { return model_compress(model); });
}
