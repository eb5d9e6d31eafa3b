// Quadratic terms, cones, sets and semicontinuous variables after rows or columns were deleted
// (see modify_structures.h), and the deletion of whole cones and sets (ZKdeleteCones,
// ZKdeleteSETS), which the column deletion calls for the cones and sets it leaves too small.
//
// Cones and sets own slot ranges that may hold free room. A deletion packs the kept ones: a kept
// cone or set before the first deleted one stays where it is with its room; later ones move
// down to the end of the previous one, giving up their room, and a deleted one leaves nothing
// behind.
#include "model/modify_structures.h"

#include <algorithm>
#include <cstdlib>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/model_stats.h"
#include "model/modify_names.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/structure_change.h"
#include "zunka.h"

namespace {

// ---- Quadratic terms ----------------------------------------------------------------------

// qc_row_block from the blocks: block number plus 1 at row + 1, 0 for rows without terms.
void rebuild_row_blocks(SolverModel *model) {
  if (!model->qc_row_block) return;
  std::fill(model->qc_row_block, model->qc_row_block + model->row_capacity + 1, 0);
  for (int32_t b = 0; b < model->qc_num_blocks; ++b)
    model->qc_row_block[model->qc_block_row[b] + 1] = b + 1;
}

// Packs the blocks that kept terms (model_compact_qcdata), then the row map; with no term left
// all quadratic storage goes.
void finish_qc_change(SolverModel *model) {
  model_compact_qcdata(model);
  if (model->qc_nz == 0) {
    model_free_qcdata(model);
    model->qc_num_blocks = model->qc_nz = 0;
    model->qc_block_capacity = model->qc_nz_capacity = 0;
    model->qc_block_cursor = 0;
    return;
  }
  rebuild_row_blocks(model);
}

bool has_qc_blocks(const SolverModel *model) {
  return model->qc_nz > 0 && model->qc_block_len && model->qc_num_blocks > 0;
}

// ---- Cones and sets: one packing for both -------------------------------------------------

// One kind of member lists: per list a begin and a length, members in `members`.
struct MemberLists {
  int32_t count;
  int32_t *begin;  // count + 1
  int32_t *len;
  int32_t *members;
};

// Packs the kept lists (`deleted[k]` non-zero for a deleted one) and returns the members kept;
// `keep_other(k, to)` moves the list's own attributes from index k to index `to`.
template <typename KeepOther>
int32_t pack_lists(MemberLists lists, const int32_t *deleted, KeepOther keep_other) {
  int32_t write = 0, kept = 0, members = 0;
  bool moved = false;
  for (int32_t k = 0; k < lists.count; ++k) {
    const int32_t begin = lists.begin[k], length = lists.len[k];
    const int32_t range = lists.begin[k + 1] - begin;
    if (deleted[k]) {
      moved = true;
      continue;
    }
    if (moved) {
      std::copy(lists.members + begin, lists.members + begin + length, lists.members + write);
    }
    keep_other(k, kept);
    lists.begin[kept] = moved ? write : begin;
    lists.len[kept] = length;
    write = (moved ? write : begin) + (moved ? length : range);
    members += length;
    ++kept;
  }
  lists.begin[kept] = write;
  return members;
}

// ---- Sets ---------------------------------------------------------------------------------

// The members a set needs to stay after a column deletion: more than one for type 1, more than
// two for type 2, at least one for the others.
int32_t fewest_members(char type) {
  switch (type) {
    case 1:
      return 2;
    case 2:
      return 3;
    default:
      return 1;
  }
}

void free_set_arrays(SolverModel *model) {
  mem_free_and_null(&model->set_types);
  mem_free_and_null(&model->set_begin);
  mem_free_and_null(&model->set_cols);
  mem_free_and_null(&model->set_len);
  model->set_nz = 0;
}

void free_cone_arrays(SolverModel *model) {
  mem_free_and_null(&model->cone_types);
  mem_free_and_null(&model->cone_begin);
  mem_free_and_null(&model->cone_cols);
  mem_free_and_null(&model->col_cone_mark);
  mem_free_and_null(&model->cone_len);
  model->cone_nz = 0;
  if (model->lp_solution) mem_free_and_null(&model->lp_solution->cone_values);
}

// Marks the listed indices in 0..limit-1 once each; returns how many were marked.
int32_t mark_listed(int count, const int *listed, int32_t limit, int32_t *marks) {
  int32_t marked = 0;
  for (int k = 0; k < count; ++k) {
    const int i = listed[k];
    if (i < 0 || i >= limit || marks[i]) continue;
    marks[i] = 1;
    ++marked;
  }
  return marked;
}

int delete_marked_cones(SolverModel *model, const int32_t *marks) {
  const int32_t old_count = model->num_cones;
  int32_t *new_index = nullptr;
  if (mem_alloc_ints(&new_index, static_cast<uint64_t>(old_count) + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int32_t kept = 0;
  for (int32_t k = 0; k < old_count; ++k) new_index[k] = marks[k] ? -1 : kept++;
  NameStore names{&model->conename_text, &model->conename_offsets, nullptr};
  PackedNames packed{};
  if (names_pack(names, old_count, new_index, &packed) != 0) {
    std::free(new_index);
    return ZKERR_OUT_OF_MEMORY;
  }
  for (int32_t k = 0; k < old_count; ++k) {
    if (!marks[k] || !model->col_cone_mark) continue;
    for (int32_t e = model->cone_begin[k]; e < model->cone_begin[k] + model->cone_len[k]; ++e)
      model->col_cone_mark[model->cone_cols[e]] = 0;
  }
  MemberLists cones{old_count, model->cone_begin, model->cone_len, model->cone_cols};
  model->cone_nz = pack_lists(cones, marks, [model](int32_t from, int32_t to) {
    model->cone_types[to] = model->cone_types[from];
  });
  names_install_packed(names, old_count, new_index, &packed);
  std::free(new_index);
  model->num_cones = kept;
  if (kept == 0) free_cone_arrays(model);
  structure_changed_in_place(model);
  return 0;
}

void delete_marked_sets(SolverModel *model, const int32_t *marks) {
  MemberLists sets{model->num_sets, model->set_begin, model->set_len, model->set_cols};
  int32_t kept = 0;
  for (int32_t k = 0; k < model->num_sets; ++k) kept += !marks[k];
  model->set_nz = pack_lists(sets, marks, [model](int32_t from, int32_t to) {
    model->set_types[to] = model->set_types[from];
    if (model->set_card) model->set_card[to] = model->set_card[from];
  });
  model->num_sets = kept;
  if (kept == 0) free_set_arrays(model);
  model->status = kModelStatusLoaded;
  change_drop_mip_result(model);
  change_drop_derived_models(model);
}

}  // namespace

void structures_drop_rows_qc(SolverModel *model, const int32_t *new_row) {
  if (!has_qc_blocks(model)) return;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    const int32_t row = model->qc_block_row[b];
    const int32_t to = row < 0 ? row : new_row[row];
    if (to < 0 && row >= 0) {
      model->qc_block_len[b] = 0;  // the block goes with its row
      continue;
    }
    model->qc_block_row[b] = to;
    const int32_t start = model->qc_block_start[b];
    for (int32_t t = start; t < start + model->qc_block_len[b]; ++t) model->qc_term_row[t] = to;
  }
  finish_qc_change(model);
}

void structures_drop_cols_qc(SolverModel *model, const int32_t *new_col) {
  if (!has_qc_blocks(model)) return;
  for (int32_t b = 0; b < model->qc_num_blocks; ++b) {
    const int32_t start = model->qc_block_start[b];
    int32_t write = start;
    for (int32_t t = start; t < start + model->qc_block_len[b]; ++t) {
      const int32_t c1 = new_col[model->qc_term_col1[t]], c2 = new_col[model->qc_term_col2[t]];
      if (c1 < 0 || c2 < 0) continue;
      model->qc_term_row[write] = model->qc_term_row[t];
      model->qc_term_col1[write] = std::min(c1, c2);
      model->qc_term_col2[write] = std::max(c1, c2);
      model->qc_term_coef[write] = model->qc_term_coef[t];
      ++write;
    }
    model->qc_block_len[b] = write - start;
  }
  model->qc_cone_state = 0;
  finish_qc_change(model);
}

int structures_drop_cols_cones(SolverModel *model, const int32_t *new_col, int32_t old_cols,
                               int32_t *work) {
  if (model->num_cones <= 0 || !model->cone_begin) return 0;
  // Every cone loses its deleted members and takes the new numbers of the others first, so that
  // the cones stay consistent with the columns when the cones that lost a leading member are
  // deleted (and when that deletion fails).
  int32_t *listed = work, num_listed = 0;
  for (int32_t k = 0; k < model->num_cones; ++k) {
    const int32_t begin = model->cone_begin[k], length = model->cone_len[k];
    const int32_t leading = model->cone_types[k] == 'R' ? 2 : 1;
    bool drop = false;
    int32_t write = begin;
    for (int32_t e = begin; e < begin + length; ++e) {
      const int32_t column = new_col[model->cone_cols[e]];
      if (column >= 0)
        model->cone_cols[write++] = column;
      else
        drop = drop || e - begin < leading;
    }
    model->cone_len[k] = write - begin;
    if (drop) listed[num_listed++] = k;
  }
  model->cone_nz = 0;
  for (int32_t k = 0; k < model->num_cones; ++k) model->cone_nz += model->cone_len[k];
  if (model->col_cone_mark) std::fill(model->col_cone_mark, model->col_cone_mark + old_cols, 0);
  int rc = num_listed > 0 ? modify_delete_cones(model, num_listed, listed) : 0;
  std::fill(work, work + num_listed, 0);
  if (model->col_cone_mark)
    for (int32_t k = 0; k < model->num_cones; ++k)
      for (int32_t e = model->cone_begin[k]; e < model->cone_begin[k] + model->cone_len[k]; ++e)
        model->col_cone_mark[model->cone_cols[e]] = 1;
  return rc;
}

void structures_drop_cols_semicont(SolverModel *model, const int32_t *new_col, int32_t old_cols) {
  if (model->num_semicont <= 0 || model->sc_loading || !model->semicont_cols) return;
  if (model->semicont_index) std::fill(model->semicont_index, model->semicont_index + old_cols, 0);
  int32_t kept = 0;
  for (int32_t k = 0; k < model->num_semicont; ++k) {
    const int32_t column = new_col[model->semicont_cols[k]];
    if (column < 0) continue;
    model->semicont_cols[kept] = column;
    model->semicont_lower[kept] = model->semicont_lower[k];
    ++kept;
    if (model->semicont_index) model->semicont_index[column] = kept;
  }
  model->num_semicont = kept;
}

int structures_drop_cols_sets(SolverModel *model, const int32_t *new_col, int32_t *work) {
  if (model->num_sets <= 0 || model->sets_rewritten || !model->set_begin) return 0;
  int32_t *listed = work, num_listed = 0;
  int32_t write = 0, members = 0;
  for (int32_t k = 0; k < model->num_sets; ++k) {
    const int32_t begin = model->set_begin[k], length = model->set_len[k];
    model->set_begin[k] = write;
    for (int32_t e = begin; e < begin + length; ++e) {
      const int32_t column = new_col[model->set_cols[e]];
      if (column >= 0) model->set_cols[write++] = column;
    }
    model->set_len[k] = write - model->set_begin[k];
    members += model->set_len[k];
    if (model->set_len[k] < fewest_members(model->set_types[k])) listed[num_listed++] = k;
  }
  model->set_begin[model->num_sets] = write;
  model->set_nz = members;
  int rc = num_listed > 0 ? modify_delete_sets(model, num_listed, listed) : 0;
  std::fill(work, work + num_listed, 0);
  return rc;
}

int modify_delete_cones(SolverModel *model, int count, const int *cones) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  int32_t *marks = nullptr;
  if (mem_calloc_ints(&marks, static_cast<uint64_t>(model->num_cones) + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int rc = 0;
  if (count > 0 && cones && mark_listed(count, cones, model->num_cones, marks) > 0)
    rc = delete_marked_cones(model, marks);
  model_free_conehash(model);
  std::free(marks);
  if (rc != 0) return rc;
  return model_report_quadratic_counts(model);
}

extern "C" ZK_API int ZKdeleteCones(SolverModel *model, int count, const int *cones) {
  return zk_boundary([&]() -> int { return modify_delete_cones(model, count, cones); });
}

int modify_delete_sets(SolverModel *model, int count, const int *sets) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  int32_t *marks = nullptr;
  if (mem_calloc_ints(&marks, static_cast<uint64_t>(model->num_sets) + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  if (count > 0 && sets && mark_listed(count, sets, model->num_sets, marks) > 0)
    delete_marked_sets(model, marks);
  std::free(marks);
  return model_report_sos_counts(model);
}

extern "C" ZK_API int ZKdeleteSETS(SolverModel *model, int count, const int *sets) {
  return zk_boundary([&]() -> int { return modify_delete_sets(model, count, sets); });
}
