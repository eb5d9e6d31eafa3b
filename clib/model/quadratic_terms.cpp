// Grouping, merging and compaction of quadratic-term blocks (see quadratic_terms.h).
#include "model/quadratic_terms.h"

#include <algorithm>
#include <cmath>

#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// Groups terms [start, start + len) by first column with one counting pass.
void group_by_first_column(SolverModel *model, int32_t start, int32_t len, QcScratch *s) {
  // Terms move only within the block, and their row entries stay put because one block's terms all
  // share a row. The pass needs col_mark all zero on entry and leaves it so.
  int32_t *col1 = model->qc_term_col1 + start;
  int32_t *col2 = model->qc_term_col2 + start;
  double *coef = model->qc_term_coef + start;
  int32_t groups = 0;
  for (int32_t k = 0; k < len; ++k) {
    int32_t c = col1[k];
    if (s->col_mark[c] == 0) {
      s->group_col[groups] = c;
      // The mark is the group's number plus one, so 0 can mean "not seen". Groups are numbered by
      // first appearance, not by column index.
      s->col_mark[c] = ++groups;
      s->group_start[groups] = 0;
    }
    ++s->group_start[s->col_mark[c]];
  }
  s->group_start[0] = 0;
  // After the sums, slot g - 1 holds the start of the group marked g. First columns 5, 2, 5 give
  // counts 2 and 1, starts 0 and 2, and the order 5, 5, 2.
  for (int32_t g = 1; g <= groups; ++g) s->group_start[g] += s->group_start[g - 1];
  for (int32_t k = 0; k < len; ++k) {
    int32_t at = s->group_start[s->col_mark[col1[k]] - 1]++;
    s->col1[at] = col1[k];
    s->col2[at] = col2[k];
    s->coef[at] = coef[k];
  }
  // Clearing just the columns met keeps the cost tied to the block's length, not to the model's
  // column count.
  for (int32_t g = 0; g < groups; ++g) s->col_mark[s->group_col[g]] = 0;
  for (int32_t k = 0; k < len; ++k) {
    col1[k] = s->col1[k];
    col2[k] = s->col2[k];
    coef[k] = s->coef[k];
  }
}

// Merges the terms of one group [first, end) that share their second column.
bool merge_group(const int32_t *col2, double *coef, int32_t first, int32_t end, QcScratch *s) {
  bool merged = false;
  for (int32_t k = first; k < end; ++k) {
    int32_t c = col2[k];
    if (s->col_mark[c] == 0) {
      // Here the mark is the position of the first term with this column, plus one.
      s->col_mark[c] = k + 1;
      s->uses[k] = 1;
      continue;
    }
    int32_t kept = s->col_mark[c] - 1;
    coef[kept] += coef[k];
    ++s->uses[kept];
    // The duplicate stays in place as a zero, so positions and the block length hold until
    // qc_drop_zero_terms runs.
    coef[k] = 0.0;
    merged = true;
  }
  for (int32_t k = first; k < end; ++k) {
    // This is true only at a kept term, since a duplicate's column is marked with an earlier
    // position or already cleared. Coefficients 4 and 2 for one pair end as 3 and 0.
    if (s->col_mark[col2[k]] == k + 1) {
      s->col_mark[col2[k]] = 0;
      if (s->uses[k] > 1) coef[k] /= s->uses[k];
    }
  }
  return merged;
}

}  // namespace

int qc_check_call(const SolverModel *model, const QcInput &in) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (model->nlp_nz + model->nlp_obj_nz + model->cone_nz != 0) return ZKERR_MODEL_ALREADY_LOADED;
  if (!in.rows || !in.cols1 || !in.cols2 || !in.values) return ZKERR_NULL_POINTER;
  if (in.count < 0) return ZKERR_BAD_COLUMN_LENGTHS;
  // An infinite value is refused too: repeated terms take the mean of their values, and the mean
  // of opposite infinities would store a NaN that no file or solver can take.
  for (int32_t k = 0; k < in.count; ++k)
    if (!std::isfinite(in.values[k])) return ZKERR_INPUT_OUT_OF_RANGE;
  return 0;
}

int qc_take_census(const SolverModel *model, const QcInput &in, const int32_t *row_block,
                   QcCensus *c) {
  const int32_t m = model->num_rows;
  const int32_t n = model->num_cols;
  if (c->row_terms.allocate(static_cast<uint64_t>(m) + 1) != 0) return ZKERR_OUT_OF_MEMORY;
  for (int32_t k = 0; k < in.count; ++k) {
    int32_t row = in.rows[k];
    // Row -1 is accepted, so per-row arrays are indexed by row + 1 and have num_rows + 1 slots.
    if (row < -1 || row >= m) return ZKERR_ROW_INDEX_OUT_OF_RANGE;
    if (row_block && row_block[row + 1] != 0) return ZKERR_ROW_HAS_QC_TERMS;
    if (in.cols1[k] < 0 || in.cols1[k] >= n || in.cols2[k] < 0 || in.cols2[k] >= n)
      return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    // Zero values are left out of the counts, but only after their indices have been checked.
    // qc_append_blocks must skip the same terms, or its blocks would not match these counts.
    if (in.values[k] == 0.0) continue;
    if (row >= 0 && model->con_types[row] == 'E') c->in_equality_row = true;
    int32_t terms = ++c->row_terms[row + 1];
    if (terms == 1) ++c->num_blocks;
    if (terms > c->max_block) c->max_block = terms;
    ++c->total;
  }
  return 0;
}

void qc_append_blocks(SolverModel *model, const QcInput &in, const QcCensus &census,
                      int32_t first_block, int32_t first_term) {
  // Blocks are laid out in ascending row order. With row_terms 0, 2, 0, 3 and both starts at 0,
  // row 0 gets block 0 at term 0 and row 2 gets block 1 at term 2.
  int32_t b = first_block;
  int32_t at = first_term;
  for (int32_t r = 0; r <= model->num_rows; ++r) {
    if (census.row_terms[r] == 0) continue;
    model->qc_block_row[b] = r - 1;
    model->qc_block_start[b] = at;
    model->qc_block_len[b] = 0;
    model->qc_block_aux[b] = 0;
    model->qc_row_block[r] = b + 1;
    at += census.row_terms[r];
    ++b;
  }
  for (int32_t k = 0; k < in.count; ++k) {
    if (in.values[k] == 0.0) continue;
    int32_t block = model->qc_row_block[in.rows[k] + 1] - 1;
    // The block length starts at 0 and serves as the fill cursor, reaching the census count after
    // the last term.
    int32_t slot = model->qc_block_start[block] + model->qc_block_len[block]++;
    model->qc_term_row[slot] = in.rows[k];
    // Ordering each pair makes (3, 1) and (1, 3) the same term, which merging relies on.
    model->qc_term_col1[slot] = std::min(in.cols1[k], in.cols2[k]);
    model->qc_term_col2[slot] = std::max(in.cols1[k], in.cols2[k]);
    model->qc_term_coef[slot] = in.values[k];
  }
}

int QcScratch::allocate(int32_t n, int32_t max_len) {
  uint64_t len = static_cast<uint64_t>(max_len);
  // col_mark is indexed by column, the rest by position or group within a block, so max_len must
  // cover the longest block to be normalised. group_start needs one extra slot for its leading 0.
  if (col_mark.allocate(n) != 0 || group_start.allocate(len + 1) != 0 ||
      group_col.allocate(len) != 0 || col1.allocate(len) != 0 || col2.allocate(len) != 0 ||
      uses.allocate(len) != 0 || coef.allocate(len) != 0)
    return ZKERR_OUT_OF_MEMORY;
  return 0;
}

bool qc_normalise_block(SolverModel *model, int32_t b, QcScratch *scratch) {
  int32_t start = model->qc_block_start[b];
  int32_t len = model->qc_block_len[b];
  // Grouping comes first because merge_group compares second columns only and needs equal first
  // columns to be adjacent.
  group_by_first_column(model, start, len, scratch);
  const int32_t *col1 = model->qc_term_col1 + start;
  const int32_t *col2 = model->qc_term_col2 + start;
  double *coef = model->qc_term_coef + start;
  bool merged = false;
  for (int32_t first = 0; first < len;) {
    int32_t end = first + 1;
    while (end < len && col1[end] == col1[first]) ++end;
    merged |= merge_group(col2, coef, first, end, scratch);
    first = end;
  }
  return merged;
}

void qc_drop_zero_terms(SolverModel *model) {
  // Compacting in place works because blocks lie in ascending term order, so the write position
  // never passes the term being read.
  int32_t write = 0;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    int32_t start = model->qc_block_start[b];
    int32_t end = start + model->qc_block_len[b];
    int32_t block_start = write;
    for (int32_t k = start; k < end; ++k) {
      if (model->qc_term_coef[k] == 0.0) continue;
      model->qc_term_row[write] = model->qc_block_row[b];
      model->qc_term_col1[write] = model->qc_term_col1[k];
      model->qc_term_col2[write] = model->qc_term_col2[k];
      model->qc_term_coef[write] = model->qc_term_coef[k];
      ++write;
    }
    // A block whose terms were all zero remains, with length 0. If a block of 3 loses one term,
    // the next block's start moves from 3 to 2.
    model->qc_block_start[b] = block_start;
    model->qc_block_len[b] = write - block_start;
  }
  model->qc_nz = write;
  model_compact_qcdata(model);
}

int32_t qc_count_columns(const SolverModel *model, int32_t *col_mark) {
  int32_t count = 0;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    int32_t end = model->qc_block_start[b] + model->qc_block_len[b];
    for (int32_t k = model->qc_block_start[b]; k < end; ++k) {
      for (int32_t c : {model->qc_term_col1[k], model->qc_term_col2[k]}) {
        // A column counts once however many terms or blocks use it, including a term that pairs it
        // with itself. The caller's marks must be zero on entry.
        if (col_mark[c] == 0) {
          col_mark[c] = 1;
          ++count;
        }
      }
    }
  }
  // The marks can be cleared only after the last block is counted, as blocks may share columns.
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    int32_t end = model->qc_block_start[b] + model->qc_block_len[b];
    for (int32_t k = model->qc_block_start[b]; k < end; ++k)
      col_mark[model->qc_term_col1[k]] = col_mark[model->qc_term_col2[k]] = 0;
  }
  return count;
}
