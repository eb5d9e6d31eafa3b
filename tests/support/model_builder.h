// Builders of model data that no loader produces: columns with free slots after them, nonlinear
// positions stored next to a matrix that a test lays out by hand, and quadratic block headers
// without their terms. The loaders check and normalise what they get (and add matrix entries
// for nonlinear pairs), so tests of the routines that read these arrays as they are fill them
// here, one builder per sub-record, instead of writing the fields one by one.
#ifndef TESTS_SUPPORT_MODEL_BUILDER_H
#define TESTS_SUPPORT_MODEL_BUILDER_H

#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "core/alloc.h"
#include "model/solver_model.h"

// A heap block holding `values`, released by the model with free(); at least one element long.
template <typename T>
T *model_heap_copy(const std::vector<T> &values) {
  T *block = static_cast<T *>(std::malloc(sizeof(T) * (values.empty() ? 1 : values.size())));
  if (!values.empty()) std::memcpy(block, values.data(), sizeof(T) * values.size());
  return block;
}

// The linear data of a model: column j holds len[j] entries from begin[j] of rows/values, so
// that free slots may lie between columns; bounds are optional.
struct BuiltColumns {
  int num_rows = 0;
  std::vector<int> begin, len, rows;
  std::vector<double> values;
  std::vector<double> lower, upper;
};

// Stores the columns in an empty model and marks it loaded.
inline void build_columns(SolverModel *model, const BuiltColumns &c) {
  model->status = kModelStatusLoaded;
  model->num_rows = c.num_rows;
  model->num_cols = static_cast<int>(c.len.size());
  model->num_nz = 0;
  for (int l : c.len) model->num_nz += l;
  model->col_begin = model_heap_copy(c.begin);
  model->col_len = model_heap_copy(c.len);
  model->a_rows = model_heap_copy(c.rows);
  model->a_values = model_heap_copy(c.values);
  if (!c.lower.empty()) model->lower = model_heap_copy(c.lower);
  if (!c.upper.empty()) model->upper = model_heap_copy(c.upper);
}

// The nonlinear positions: column j's nonlinear entries are slots[begin[j]] .. (len[j] of them),
// each an offset into the column's matrix entries; optional counts per row and objective
// columns.
struct BuiltNonlinear {
  std::vector<int> begin, len, slots;
  std::vector<int> row_count;
  std::vector<int> obj_cols;
};

// Stores the nonlinear positions next to the model's columns; no slots leave the arrays unset.
inline void build_nonlinear(SolverModel *model, const BuiltNonlinear &n) {
  model->nlp_nz = static_cast<int>(n.slots.size());
  if (!n.slots.empty()) {
    model->nlp_col_begin = model_heap_copy(n.begin);
    model->nlp_col_len = model_heap_copy(n.len);
    model->nlp_slot_pos = model_heap_copy(n.slots);
  }
  if (!n.row_count.empty()) model->nlp_row_count = model_heap_copy(n.row_count);
  if (!n.obj_cols.empty()) {
    model->nlp_obj_cols = model_heap_copy(n.obj_cols);
    model->nlp_obj_nz = static_cast<int>(n.obj_cols.size());
  }
}

// The header of one quadratic block: its row (-1 the objective), first term and term count.
struct QuadraticBlock {
  int row, start, len;
};

// Writes the block headers into the room ZKsetProbAllocSizes made, leaving the terms and the
// row-to-block index as they are: a state of the room, not of a loaded model.
inline void set_quadratic_blocks(SolverModel *model, const std::vector<QuadraticBlock> &blocks) {
  model->qc_num_blocks = static_cast<int>(blocks.size());
  for (size_t b = 0; b < blocks.size(); ++b) {
    model->qc_block_row[b] = blocks[b].row;
    model->qc_block_start[b] = blocks[b].start;
    model->qc_block_len[b] = blocks[b].len;
  }
}

// Quadratic storage with gaps, as deletions leave it before compaction: blocks of the given term
// counts and starts in room for `storage` terms (row of block b is b, its aux word 10 + b, term
// k of block b has coefficient 100 b + k), counted as `storage` terms. Without blocks only the
// counts are set.
inline void build_gapped_quadratic(SolverModel *m, const std::vector<int> &counts,
                                   const std::vector<int> &starts, int storage) {
  int blocks = static_cast<int>(counts.size());
  m->qc_num_blocks = blocks;
  m->qc_nz = storage;
  m->qc_has_gaps = 1;
  if (blocks == 0) return;
  m->qc_cone_state = -1;
  ASSERT_EQ(mem_calloc_ints(&m->qc_block_len, 4 * blocks, __FILE__, __LINE__), 0);
  m->qc_block_row = m->qc_block_len + blocks;
  m->qc_block_start = m->qc_block_len + 2 * blocks;
  m->qc_block_aux = m->qc_block_len + 3 * blocks;
  ASSERT_EQ(mem_calloc_ints(&m->qc_row_block, blocks + 1, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_ints(&m->qc_term_row, storage, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_ints(&m->qc_term_col1, storage, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_ints(&m->qc_term_col2, storage, __FILE__, __LINE__), 0);
  ASSERT_EQ(mem_calloc_doubles(&m->qc_term_coef, storage, __FILE__, __LINE__), 0);
  for (int b = 0; b < blocks; ++b) {
    m->qc_block_len[b] = counts[b];
    m->qc_block_row[b] = b;
    m->qc_block_start[b] = starts[b];
    m->qc_block_aux[b] = 10 + b;
    m->qc_row_block[b + 1] = b + 1;
    for (int k = 0; k < counts[b]; ++k) {
      m->qc_term_row[starts[b] + k] = b;
      m->qc_term_coef[starts[b] + k] = 100 * b + k;
    }
  }
}

#endif
