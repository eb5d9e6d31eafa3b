// ZKaddQCterms and ZKdeleteQCterms: quadratic terms given to rows that have none yet, and all
// terms of chosen rows removed.
//
// New rows' blocks follow the existing blocks, in increasing row order among themselves (so the
// block list is in row order only within each addition), and their terms are put into the stored
// order of quadratic_terms.h. A row that already has terms, the objective included, receives no
// more: its terms are replaced by deleting and adding them. Deleting empties the rows' blocks
// and leaves them in place (qc_has_gaps), to be dropped by the next compaction.
#include "core/error_path.h"
#include "core/work_array.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/load_parts.h"
#include "model/model_free.h"
#include "model/model_stats.h"
#include "model/modify.h"
#include "model/quadratic_terms.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/structure_change.h"
#include "zunka.h"

namespace {

// Spare blocks and terms added whenever their storage grows.
constexpr int32_t kSpareBlocks = 100;
constexpr int32_t kSpareTerms = 1000;

// Room for `blocks` more blocks and `terms` more terms, with spare room beyond the need.
int make_room(SolverModel *model, int32_t blocks, int32_t terms) {
  int rc = 0;
  if (model->qc_block_capacity < model->qc_num_blocks + blocks)
    rc = model_set_alloc_sizes(model, -1, -1, model->qc_num_blocks + blocks + kSpareBlocks, -1, -1,
                               -1);
  if (rc == 0 && model->qc_nz_capacity < model->qc_nz + terms)
    rc = model_set_alloc_sizes(model, -1, -1, -1, -1, model->qc_nz + terms + kSpareTerms, -1);
  return rc;
}

// Where the terms of a block added now start: after the last block.
int32_t end_of_blocks(const SolverModel *model) {
  int32_t last = model->qc_num_blocks - 1;
  return last < 0 ? 0 : model->qc_block_start[last] + model->qc_block_len[last];
}

int add_terms(SolverModel *model, const QcInput &in) {
  change_drop_rowwise_copies(model);
  if (model->qc_has_gaps) model_compact_qcdata(model);
  QcCensus census;
  ZK_CALL(qc_take_census(model, in, model->qc_row_block, &census));
  QcScratch scratch;
  if (scratch.allocate(model->num_cols, census.max_block) != 0) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(make_room(model, census.num_blocks, census.total));
  int32_t first_new = model->qc_num_blocks;
  qc_append_blocks(model, in, census, first_new, end_of_blocks(model));
  model->qc_num_blocks += census.num_blocks;
  model->qc_nz += census.total;
  bool merged = false;
  for (int32_t b = first_new; b < model->qc_num_blocks; ++b)
    merged |= qc_normalise_block(model, b, &scratch);
  if (merged) qc_drop_zero_terms(model);
  model->num_nlp_vars = qc_count_columns(model, scratch.col_mark.get());
  if (census.in_equality_row) model->lp_params->nlp_convex = 0;
  return structure_grown(model);
}

// Empties the block of each listed row that has terms; returns the number emptied.
int32_t empty_blocks(SolverModel *model, int count, const int *rows) {
  int32_t emptied = 0;
  for (int k = 0; k < count; ++k) {
    int32_t row = rows[k];
    if (row < -1 || row >= model->num_rows || model->qc_row_block[row + 1] <= 0) continue;
    int32_t b = model->qc_row_block[row + 1] - 1;
    model->qc_nz -= model->qc_block_len[b];
    model->qc_block_len[b] = 0;
    model->qc_row_block[row + 1] = 0;
    ++emptied;
  }
  return emptied;
}

int delete_terms(SolverModel *model, int count, const int *rows) {
  if (count <= 0 || !model->qc_row_block || model->qc_num_blocks == 0)
    return model_report_quadratic_counts(model);
  WorkArray<int32_t> col_mark;
  if (col_mark.allocate(static_cast<uint64_t>(model->col_capacity)) != 0)
    return ZKERR_OUT_OF_MEMORY;
  if (empty_blocks(model, count, rows) > 0) {
    model->qc_has_gaps = 1;
    model->num_nlp_vars = qc_count_columns(model, col_mark.get());
    change_mark_data_keep_basis(model);
    model_free_rowwise_data(model);
    change_drop_rowwise_copies(model);
    change_drop_mip_result(model);
    change_drop_derived_models(model);
  }
  return model_report_quadratic_counts(model);
}

}  // namespace

int modify_add_qc_terms(SolverModel *model, int count, const int *rows, const int *cols1,
                        const int *cols2, const double *values) {
  if (count == 0) return 0;
  const QcInput in{count, rows, cols1, cols2, values};
  if (int rc = qc_check_call(model, in); rc != 0) return rc;
  if (model->qc_nz == 0) return load_qc_data(model, count, rows, cols1, cols2, values);
  return add_terms(model, in);
}

int modify_delete_qc_terms(SolverModel *model, int count, const int *rows) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (count > 0 && !rows) return ZKERR_NULL_POINTER;
  return delete_terms(model, count, rows);
}

extern "C" ZK_API int ZKaddQCterms(SolverModel *model, int count, const int *rows, const int *cols1,
                                   const int *cols2, const double *values) {
  return zk_boundary(
      [&]() -> int { return modify_add_qc_terms(model, count, rows, cols1, cols2, values); });
}

extern "C" ZK_API int ZKdeleteQCterms(SolverModel *model, int count, const int *rows) {
  return zk_boundary([&]() -> int { return modify_delete_qc_terms(model, count, rows); });
}
