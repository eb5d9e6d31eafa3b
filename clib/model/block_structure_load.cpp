// Giving a model a block structure: a partition of its rows and columns into blocks (or time
// stages) for the decomposition and stochastic code, with the rows, columns and nonzeros of each
// block listed. The block finders and the block-structure readers load their results through
// ZKloadBlockStructure too. A load replaces the model's structure whole; a refused load leaves
// the model without one.
#include <algorithm>
#include <cstdlib>
#include <string>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/load_parts.h"
#include "model/log_callbacks.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr int kMaxLinkType = 6;
constexpr int32_t kNoStage = -1;

void report_load(SolverModel *model, int rc) {
  const std::string text =
      rc == 0 ? std::string("\nLoaded block stage structure...")
              : "\nFailed to load block stage structure (error: " + std::to_string(rc) + ")...";
  model_forward_log_line(model, text.c_str());
}

// Checks and stores the block of every column, then of every row. Returns 0 or 2012.
int store_block_indices(BlockStructure *b, const SolverModel *model, const int *row_block,
                        const int *col_block) {
  auto in_range = [b](int block) { return block >= 0 && block < b->num_blocks; };
  if (!std::all_of(col_block, col_block + model->num_cols, in_range) ||
      !std::all_of(row_block, row_block + model->num_rows, in_range))
    return ZKERR_INDEX_OUT_OF_RANGE;
  std::copy(col_block, col_block + model->num_cols, b->col_block);
  std::copy(col_block, col_block + model->num_cols, b->col_block2);
  std::copy(row_block, row_block + model->num_rows, b->row_block);
  std::copy(row_block, row_block + model->num_rows, b->row_block2);
  return 0;
}

int32_t column_length(const SolverModel *model, int32_t j) {
  if (model->col_len) return model->col_len[j];
  return model->col_begin ? model->col_begin[j + 1] - model->col_begin[j] : 0;
}

int count_per_block(BlockStructure *b, const SolverModel *model) {
  const int32_t blocks = b->num_blocks;
  if (mem_calloc_ints(&b->rows_per_block, blocks, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&b->cols_per_block, blocks, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&b->nz_per_block, blocks, __FILE__, __LINE__) != 0 ||
      mem_calloc_ptrs(&b->block_lists[kBlockRowList], blocks, __FILE__, __LINE__) != 0 ||
      mem_calloc_ptrs(&b->block_lists[kBlockColList], blocks, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  for (int32_t i = 0; i < model->num_rows; ++i) ++b->rows_per_block[b->row_block[i]];
  for (int32_t j = 0; j < model->num_cols; ++j) {
    ++b->cols_per_block[b->col_block[j]];
    b->nz_per_block[b->col_block[j]] += column_length(model, j);
  }
  return 0;
}

// Lists the members of each non-empty block in increasing order. Returns 0 or 2001.
int fill_lists(int32_t **lists, const int32_t *counts, const int32_t *block_of, int32_t count,
               int32_t blocks) {
  for (int32_t k = 0; k < blocks; ++k)
    if (counts[k] > 0 && mem_alloc_ints(&lists[k], counts[k], __FILE__, __LINE__) != 0)
      return ZKERR_OUT_OF_MEMORY;
  int32_t *cursor = nullptr;
  if (mem_calloc_ints(&cursor, blocks, __FILE__, __LINE__) != 0) return ZKERR_OUT_OF_MEMORY;
  for (int32_t i = 0; i < count; ++i) lists[block_of[i]][cursor[block_of[i]]++] = i;
  std::free(cursor);
  return 0;
}

int fill_block_structure(BlockStructure *b, const SolverModel *model, const int *row_block,
                         const int *col_block) {
  int rc = store_block_indices(b, model, row_block, col_block);
  if (rc == 0) rc = count_per_block(b, model);
  if (rc == 0)
    rc = fill_lists(b->block_lists[kBlockRowList], b->rows_per_block, b->row_block, model->num_rows,
                    b->num_blocks);
  if (rc == 0)
    rc = fill_lists(b->block_lists[kBlockColList], b->cols_per_block, b->col_block, model->num_cols,
                    b->num_blocks);
  return rc;
}

// Replaces the model's block structure by the one given. Returns 0, 2025, 2012 or 2001; on a
// refusal the model has none.
int build_block_structure(SolverModel *model, int blocks, const int *row_block,
                          const int *col_block, int type) {
  if (blocks <= 0 || type < 0 || type > kMaxLinkType) {
    model_free_blockstruct(&model->block_structure);
    return ZKERR_ERROR_IN_INPUT;
  }
  ZK_CALL(model_alloc_blockstruct(&model->block_structure, model->num_rows, model->num_cols));
  BlockStructure *b = model->block_structure;
  b->num_blocks = blocks;
  b->type = type;
  int rc = fill_block_structure(b, model, row_block, col_block);
  if (rc != 0) model_free_blockstruct(&model->block_structure);
  return rc;
}

// The stage of each of `count` members from the begin array: stage c covers begin[c] ..
// begin[c+1] - 1 (clipped to the members), a member in several ranges takes the last, and a
// member in none stays kNoStage.
void stages_from_begins(int32_t *stage, int32_t count, const int *begin, int stages) {
  std::fill(stage, stage + count, kNoStage);
  for (int c = 0; c < stages; ++c) {
    const int32_t first = std::max(begin[c], 0), end = std::min(begin[c + 1], count);
    for (int32_t k = first; k < end; ++k) stage[k] = c;
  }
}

// Keeps the caller's begin arrays beside the structure. Returns 0 or 2001.
int keep_stage_begins(BlockStructure *b, int stages, const int *row_begin, const int *col_begin) {
  if (mem_alloc_ints(&b->row_stage_begin, stages + 1, __FILE__, __LINE__) != 0 ||
      mem_alloc_ints(&b->col_stage_begin, stages + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  std::copy(row_begin, row_begin + stages + 1, b->row_stage_begin);
  std::copy(col_begin, col_begin + stages + 1, b->col_stage_begin);
  return 0;
}

}  // namespace

int load_block_structure(SolverModel *model, int blocks, int *row_block, int *col_block, int type) {
  if (!model_is_valid(model) || !row_block || !col_block) return ZKERR_NULL_POINTER;
  int rc = build_block_structure(model, blocks, row_block, col_block, type);
  report_load(model, rc);
  return rc;
}

extern "C" ZK_API int ZKloadBlockStructure(SolverModel *model, int blocks, int *row_block,
                                           int *col_block, int type) {
  return zk_boundary(
      [&]() -> int { return load_block_structure(model, blocks, row_block, col_block, type); });
}

extern "C" ZK_API int ZKloadTemporalBlockStructure(SolverModel *model, int stages, int *row_begin,
                                                   int *col_begin, int type) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (!row_begin || !col_begin || stages < 0) {
      model_free_blockstruct(&model->block_structure);
      return !row_begin || !col_begin ? ZKERR_NULL_POINTER : ZKERR_ERROR_IN_INPUT;
    }
    const int32_t n = model->num_cols, m = model->num_rows;
    int32_t *work = nullptr;
    if (mem_alloc_ints(&work, std::max<int64_t>(int64_t{n} + m, 1), __FILE__, __LINE__) != 0) {
      model_free_blockstruct(&model->block_structure);
      return ZKERR_OUT_OF_MEMORY;
    }
    int32_t *row_stage = work, *col_stage = work + m;
    stages_from_begins(row_stage, m, row_begin, stages);
    stages_from_begins(col_stage, n, col_begin, stages);
    int rc = build_block_structure(model, stages, row_stage, col_stage, type);
    if (rc == 0) {
      rc = keep_stage_begins(model->block_structure, stages, row_begin, col_begin);
      if (rc != 0) model_free_blockstruct(&model->block_structure);
    }
    report_load(model, rc);
    std::free(work);
    return rc;
  });
}
