// ZKloadQCData: the quadratic terms of a model's objective and constraints.
//
// The input is checked in full and the new storage made aside before the model is touched, so
// that a refused or failed load leaves the terms loaded before, and the convexity parameter, as
// they were. The new terms then replace the old ones: blocks in increasing row order, each put
// into the stored order of quadratic_terms.h.
#include <cstdlib>

#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/work_array.h"
#include "model/handle_check.h"
#include "model/load_parts.h"
#include "model/model_free.h"
#include "model/model_stats.h"
#include "model/quadratic_terms.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/structure_change.h"
#include "zunka.h"

namespace {

// The storage of a new set of terms, made before the old one is given up.
struct QcStorage {
  WorkArray<int32_t> blocks;     // 4 per block: lengths, rows, starts, and the solvers' fourth
  WorkArray<int32_t> row_block;  // row_capacity + 1
  WorkArray<int32_t> term_row;
  WorkArray<int32_t> term_col1;
  WorkArray<int32_t> term_col2;
  WorkArray<double> term_coef;
  WorkArray<double> work;  // 2 x col_capacity, for the solvers

  int allocate(const SolverModel *model, const QcCensus &census) {
    uint64_t terms = static_cast<uint64_t>(census.total);
    if (blocks.allocate(4 * static_cast<uint64_t>(census.num_blocks)) != 0 ||
        row_block.allocate(static_cast<uint64_t>(model->row_capacity) + 1) != 0 ||
        term_row.allocate(terms) != 0 || term_col1.allocate(terms) != 0 ||
        term_col2.allocate(terms) != 0 || term_coef.allocate(terms) != 0 ||
        work.allocate(2 * static_cast<uint64_t>(model->col_capacity)) != 0)
      return ZKERR_OUT_OF_MEMORY;
    return 0;
  }
};

bool has_quadratic_data(const SolverModel *model) {
  return model->qc_block_len || model->qc_term_row || model->qc_nz > 0;
}

// Gives up the model's terms and everything derived from them.
void drop_quadratic_data(SolverModel *model) {
  model_free_qcdata(model);
  model->qc_num_blocks = model->qc_nz = 0;
  model->qc_block_capacity = model->qc_nz_capacity = 0;
  model->qc_block_cursor = model->qc_has_gaps = model->qc_cone_state = 0;
  model->num_nlp_vars = 0;
}

void install_storage(SolverModel *model, QcStorage *s, const QcCensus &census) {
  drop_quadratic_data(model);
  int32_t blocks = census.num_blocks;
  model->qc_block_len = s->blocks.release();
  model->qc_block_row = model->qc_block_len + blocks;
  model->qc_block_start = model->qc_block_len + 2 * blocks;
  model->qc_block_aux = model->qc_block_len + 3 * blocks;
  model->qc_row_block = s->row_block.release();
  model->qc_term_row = s->term_row.release();
  model->qc_term_col1 = s->term_col1.release();
  model->qc_term_col2 = s->term_col2.release();
  model->qc_term_coef = s->term_coef.release();
  model->qc_work = s->work.release();
  model->qc_num_blocks = model->qc_block_capacity = blocks;
  model->qc_nz = model->qc_nz_capacity = census.total;
}

// Gives the room of terms merged away back to the heap; a refused shrink keeps the larger
// arrays, and the capacity says so.
void shrink_term_arrays(SolverModel *model) {
  uint64_t terms = static_cast<uint64_t>(model->qc_nz);
  if (mem_realloc_ints(&model->qc_term_row, terms, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->qc_term_col1, terms, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->qc_term_col2, terms, __FILE__, __LINE__) != 0 ||
      mem_realloc_doubles(&model->qc_term_coef, terms, __FILE__, __LINE__) != 0)
    return;
  model->qc_nz_capacity = model->qc_nz;
}

// Orders every block and merges repeated column pairs; returns true when some merged.
bool normalise_blocks(SolverModel *model, QcScratch *scratch) {
  bool merged = false;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b)
    merged |= qc_normalise_block(model, b, scratch);
  if (merged) qc_drop_zero_terms(model);
  return merged;
}

int load_terms(SolverModel *model, const QcInput &in) {
  QcCensus census;
  ZK_CALL(qc_take_census(model, in, nullptr, &census));
  bool had_terms = has_quadratic_data(model);
  if (census.total == 0) {
    // Only zero values: the load replaces the old terms by none.
    if (!had_terms) return 0;
    drop_quadratic_data(model);
    model->lp_params->nlp_convex = 1;
    return structure_changed_tail(model, model_report_quadratic_counts);
  }
  QcStorage storage;
  QcScratch scratch;
  if (storage.allocate(model, census) != 0 ||
      scratch.allocate(model->num_cols, census.max_block) != 0)
    return ZKERR_OUT_OF_MEMORY;
  install_storage(model, &storage, census);
  qc_append_blocks(model, in, census, 0, 0);
  if (normalise_blocks(model, &scratch)) shrink_term_arrays(model);
  if (model->qc_nz == 0) drop_quadratic_data(model);
  model->lp_params->nlp_convex = census.in_equality_row ? 0 : 1;
  model->num_nlp_vars = qc_count_columns(model, scratch.col_mark.get());
  return structure_changed_tail(model, model_report_quadratic_counts);
}

}  // namespace

int load_qc_data(SolverModel *model, int count, const int *rows, const int *cols1, const int *cols2,
                 const double *values) {
  if (count == 0) return 0;
  const QcInput in{count, rows, cols1, cols2, values};
  if (int rc = qc_check_call(model, in); rc != 0) return rc;
  return load_terms(model, in);
}

extern "C" ZK_API int ZKloadQCData(SolverModel *model, int count, const int *rows, const int *cols1,
                                   const int *cols2, const double *values) {
  return zk_boundary(
      [&]() -> int { return load_qc_data(model, count, rows, cols1, cols2, values); });
}
