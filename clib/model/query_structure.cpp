// The queries of a model's quadratic terms, cones, sets and semicontinuous variables: each
// copies into buffers the caller sizes by the model's counts (ZKgetDimensions, ZKgetInfo).
//
// The quadratic and cone queries refuse a model without data or a callback that forbids queries
// (2009); the set and semicontinuous queries answer in every state, from whatever the model
// holds. The single-row quadratic query finds a row's block through the row-to-block map, in
// constant time, and leaves the block cursor on it.
#include <algorithm>
#include <cstring>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/query_model.h"
#include "model/set_rules.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

template <typename T>
void copy_out(T *out, const T *from, int32_t count) {
  if (out && count > 0) std::memcpy(out, from, sizeof(T) * count);
}

// Copies the `len` terms from `start` into the outputs from position `at`.
void copy_terms(const SolverModel *model, int32_t start, int32_t len, int32_t at, int *cols1,
                int *cols2, double *values) {
  copy_out(cols1 ? cols1 + at : nullptr, model->qc_term_col1 + start, len);
  copy_out(cols2 ? cols2 + at : nullptr, model->qc_term_col2 + start, len);
  copy_out(values ? values + at : nullptr, model->qc_term_coef + start, len);
}

// The block holding the terms of `row`, or -1. Blocks added to a model that had terms follow
// the older ones whatever their rows, so the block list is not in row order in general and a
// walk along it could pass the row; the row-to-block map answers instead. The cursor is left on
// the block found.
int32_t find_qc_block(SolverModel *model, int32_t row) {
  if (!model->qc_row_block || row < -1 || row >= model->num_rows) return -1;
  int32_t b = model->qc_row_block[row + 1] - 1;
  if (b < 0 || b >= model->qc_num_blocks || model->qc_block_len[b] <= 0) return -1;
  model->qc_block_cursor = b;
  return b;
}

}  // namespace

int query_qc_data(SolverModel *model, int *rows, int *cols1, int *cols2, double *values) {
  int rc = query_model_readable(model);
  if (rc != 0 || model->qc_nz == 0) return rc;
  int64_t held = 0;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) held += model->qc_block_len[b];
  if (held != model->qc_nz) return ZKERR_INTERNAL_ERROR;
  int32_t at = 0;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    int32_t len = model->qc_block_len[b];
    if (rows) std::fill(rows + at, rows + at + len, model->qc_block_row[b]);
    copy_terms(model, model->qc_block_start[b], len, at, cols1, cols2, values);
    at += len;
  }
  return 0;
}

extern "C" ZK_API int ZKgetQCData(SolverModel *model, int *rows, int *cols1, int *cols2,
                                  double *values) {
  return zk_boundary([&]() -> int { return query_qc_data(model, rows, cols1, cols2, values); });
}

extern "C" ZK_API int ZKgetQCDatai(SolverModel *model, int row, int *count, int *cols1, int *cols2,
                                   double *values) {
  return zk_boundary([&]() -> int {
    ZK_CALL(query_model_readable(model));
    int32_t b = find_qc_block(model, row);
    if (b < 0) {
      query_put(count, 0);
      return 0;
    }
    copy_terms(model, model->qc_block_start[b], model->qc_block_len[b], 0, cols1, cols2, values);
    query_put(count, model->qc_block_len[b]);
    return 0;
  });
}

int query_cone_data(SolverModel *model, int cone, char *type, int *count, int *cols) {
  ZK_CALL(query_model_readable(model));
  if (cone < 0 || cone >= model->num_cones) return ZKERR_INDEX_OUT_OF_RANGE;
  query_put(type, model->cone_types[cone]);
  query_put(count, model->cone_len[cone]);
  copy_out(cols, model->cone_cols + model->cone_begin[cone], model->cone_len[cone]);
  return 0;
}

extern "C" ZK_API int ZKgetConeDatai(SolverModel *model, int cone, char *type, int *count,
                                     int *cols) {
  return zk_boundary([&]() -> int { return query_cone_data(model, cone, type, count, cols); });
}

int query_sets_data(SolverModel *model, int *num_sets, int *num_members, char *types, int *limits,
                    int *counts, int *begins, int *members) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  query_put(num_sets, model->num_sets);
  query_put(num_members, model->set_nz);
  int32_t at = 0;
  for (int32_t i = 0; i < model->num_sets; ++i) {
    query_put(types ? types + i : nullptr, model->set_types[i]);
    query_put(limits ? limits + i : nullptr, set_limit(model, i));
    query_put(counts ? counts + i : nullptr, model->set_len[i]);
    query_put(begins ? begins + i : nullptr, at);
    if (!members) continue;
    copy_out(members + at, model->set_cols + model->set_begin[i], model->set_len[i]);
    at += model->set_len[i];
  }
  return 0;
}

extern "C" ZK_API int ZKgetSETSData(SolverModel *model, int *num_sets, int *num_members,
                                    char *types, int *limits, int *counts, int *begins,
                                    int *members) {
  return zk_boundary([&]() -> int {
    return query_sets_data(model, num_sets, num_members, types, limits, counts, begins, members);
  });
}

extern "C" ZK_API int ZKgetSETSDatai(SolverModel *model, int set, char *type, int *limit,
                                     int *count, int *members) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (set < 0 || set >= model->num_sets) return ZKERR_INDEX_OUT_OF_RANGE;
    query_put(type, model->set_types[set]);
    query_put(limit, set_limit(model, set));
    query_put(count, model->set_len[set]);
    copy_out(members, model->set_cols + model->set_begin[set], model->set_len[set]);
    return 0;
  });
}

int query_semicont_data(SolverModel *model, int *count, int *cols, double *lower, double *upper) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  query_put(count, model->num_semicont);
  for (int32_t i = 0; i < model->num_semicont; ++i) {
    int32_t col = model->semicont_cols[i];
    query_put(cols ? cols + i : nullptr, col);
    query_put(lower ? lower + i : nullptr, model->semicont_lower[i]);
    query_put(upper ? upper + i : nullptr, model->upper[col]);
  }
  return 0;
}

extern "C" ZK_API int ZKgetSemiContData(SolverModel *model, int *count, int *cols, double *lower,
                                        double *upper) {
  return zk_boundary(
      [&]() -> int { return query_semicont_data(model, count, cols, lower, upper); });
}
