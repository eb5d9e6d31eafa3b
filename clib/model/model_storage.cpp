// The storage of a model's arrays: ZKsetProbAllocSizes sets the room of the per-column, per-row,
// nonzero, quadratic and nonlinear arrays (growing them, or shrinking them to no less than what
// is in use), and ZKaddEmptySpacesAcolumns (modify_reserve_column_space) spreads the columns of
// the coefficient matrix apart so that each holds the free slots asked for.
//
// Capacities never fall below the counts in use. New room is zero-filled, so that a count grown
// later into it finds zeros (lengths, offsets, marks).
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/modify.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "zunka.h"

namespace {

// Resizes *array from `old_count` to `count` elements, zeroing what is new. Nothing happens to
// an array that does not exist unless `make` is set.
template <typename T>
bool resize_array(T **array, int64_t old_count, int64_t count, bool make = false) {
  if (!*array && !make) return true;
  if (!*array) old_count = 0;
  if (count <= 0) count = 1;
  if (mem_detail::resize_block(array, static_cast<uint64_t>(count)) != 0) return false;
  if (count > old_count)
    std::memset(*array + std::max<int64_t>(old_count, 0), 0,
                sizeof(T) * static_cast<size_t>(count - std::max<int64_t>(old_count, 0)));
  return true;
}

// Every per-column array to `count` entries (col_begin and nlp_col_begin one more).
bool resize_column_arrays(SolverModel *m, int64_t old, int64_t count, bool make_basic) {
  return resize_array(&m->obj_coef, old, count, make_basic) &&
         resize_array(&m->lower, old, count, make_basic) &&
         resize_array(&m->upper, old, count, make_basic) &&
         resize_array(&m->col_len, old, count, make_basic) &&
         resize_array(&m->col_begin, old + 1, count + 1, make_basic) &&
         resize_array(&m->var_types, old, count) && resize_array(&m->var_priorities, old, count) &&
         resize_array(&m->start_point, old, count) && resize_array(&m->nlp_col_len, old, count) &&
         resize_array(&m->nlp_col_begin, old + 1, count + 1) &&
         resize_array(&m->nlp_obj_cols, old, count) &&
         resize_array(&m->nlp_col_order, old, count) &&
         resize_array(&m->varname_offsets, old, count) &&
         resize_array(&m->col_cone_mark, old, count) &&
         resize_array(&m->qc_work, 2 * old, 2 * count);
}

int set_column_room(SolverModel *m, int32_t a) {
  if (a > m->col_capacity) {
    if (!resize_column_arrays(m, m->col_capacity, a, m->col_capacity <= 0))
      return ZKERR_OUT_OF_MEMORY;
    m->col_capacity = a;
  } else if (a > 0) {
    const int32_t keep = std::max(m->num_cols, a);
    if (keep < m->col_capacity) {
      if (!resize_column_arrays(m, keep, keep, false)) return ZKERR_OUT_OF_MEMORY;
      m->col_capacity = keep;
    }
  }
  return 0;
}

// Per-row arrays hold one entry more than the rows (the loaders' layout). The range vector
// follows the rows as well, so that a range query never reads past it.
bool resize_row_arrays(SolverModel *m, int64_t old, int64_t count, bool make_basic) {
  return resize_array(&m->rhs, old + 1, count + 1, make_basic) &&
         resize_array(&m->con_types, old + 1, count + 1, make_basic) &&
         resize_array(&m->nlp_row_count, old + 1, count + 1) &&
         resize_array(&m->conname_offsets, old + 1, count + 1) &&
         resize_array(&m->qc_row_block, old + 1, count + 1) &&
         resize_array(&m->ranges, old + 1, count + 1);
}

int set_row_room(SolverModel *m, int32_t b) {
  if (b > m->row_capacity) {
    if (!resize_row_arrays(m, m->row_capacity, b, m->row_capacity <= 0 || !m->rhs))
      return ZKERR_OUT_OF_MEMORY;
    m->row_capacity = b;
  } else if (b > 0) {
    const int32_t keep = std::max(m->num_rows, b);
    if (keep < m->row_capacity) {
      if (!resize_row_arrays(m, keep, keep, false)) return ZKERR_OUT_OF_MEMORY;
      m->row_capacity = keep;
    }
  }
  return 0;
}

int set_nonzero_room(SolverModel *m, int32_t d) {
  int64_t size;
  if (d > m->nz_storage) {
    size = d;
  } else if (d > 0) {
    size = m->num_cols > 0 ? std::max(modify_slots_in_use(m), d) + 1 : 1;
  } else {
    return 0;
  }
  // The simplex engine may read the entries in place (lp_interface.h): it lets go of them first.
  model_release_simplex_work(m);
  // One slot more than the storage counts, as the loader allocates.
  if (!resize_array(&m->a_rows, m->nz_storage + 1, size + 1, true) ||
      !resize_array(&m->a_values, m->nz_storage + 1, size + 1, true))
    return ZKERR_OUT_OF_MEMORY;
  m->nz_storage = static_cast<int32_t>(size);
  return 0;
}

// The four per-block arrays share one allocation of 4 x capacity ints, in this order.
void point_block_arrays(SolverModel *m, int32_t capacity) {
  m->qc_block_row = m->qc_block_len + capacity;
  m->qc_block_start = m->qc_block_len + 2 * static_cast<int64_t>(capacity);
  m->qc_block_aux = m->qc_block_len + 3 * static_cast<int64_t>(capacity);
}

int relayout_blocks(SolverModel *m, int32_t capacity) {
  int32_t *fresh = nullptr;
  if (mem_calloc_ints(&fresh, 4 * static_cast<uint64_t>(capacity), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  const int32_t keep = std::min(m->qc_block_capacity, capacity);
  const int32_t *old[4] = {m->qc_block_len, m->qc_block_row, m->qc_block_start, m->qc_block_aux};
  for (int part = 0; part < 4; ++part)
    if (old[part] && keep > 0)
      std::memcpy(fresh + static_cast<int64_t>(part) * capacity, old[part],
                  sizeof(int32_t) * static_cast<size_t>(keep));
  std::free(m->qc_block_len);
  m->qc_block_len = fresh;
  point_block_arrays(m, capacity);
  return 0;
}

void release_quadratic_storage(SolverModel *m) {
  model_free_qcdata(m);
  m->qc_block_capacity = m->qc_nz_capacity = 0;
  m->qc_block_cursor = 0;
}

int set_block_room(SolverModel *m, int32_t c) {
  if (c == m->qc_block_capacity) return 0;
  if (m->qc_block_capacity > 0) {
    const int32_t capacity = std::max(c, m->qc_num_blocks);
    if (capacity == 0) {
      release_quadratic_storage(m);
      return 0;
    }
    if (relayout_blocks(m, capacity) != 0) return ZKERR_OUT_OF_MEMORY;
    m->qc_block_capacity = capacity;
    return 0;
  }
  if (mem_calloc_ints(&m->qc_block_len, 4 * static_cast<uint64_t>(c), __FILE__, __LINE__) != 0 ||
      !resize_array(&m->qc_row_block, 0, static_cast<int64_t>(m->row_capacity) + 1, true))
    return ZKERR_OUT_OF_MEMORY;
  point_block_arrays(m, c);
  m->qc_block_capacity = c;
  return 0;
}

bool resize_term_arrays(SolverModel *m, int64_t old, int64_t count) {
  return resize_array(&m->qc_term_row, old, count, true) &&
         resize_array(&m->qc_term_col1, old, count, true) &&
         resize_array(&m->qc_term_col2, old, count, true) &&
         resize_array(&m->qc_term_coef, old, count, true) &&
         (m->qc_work ||
          resize_array(&m->qc_work, 0, 2 * static_cast<int64_t>(m->col_capacity), true));
}

// The term slots up to the end of the last block: deleted terms leave gaps before it, so the
// count of terms can be less.
int32_t term_slots_in_use(const SolverModel *m) {
  int32_t end = 0;
  for (int32_t b = 0; b < m->qc_num_blocks; ++b)
    end = std::max(end, m->qc_block_start[b] + m->qc_block_len[b]);
  return end;
}

int set_term_room(SolverModel *m, int32_t e) {
  if (m->qc_block_capacity <= 0 || e == m->qc_nz_capacity) return 0;
  const int32_t capacity = m->qc_nz_capacity > 0 ? std::max(e, term_slots_in_use(m)) : e;
  if (capacity > 0) {
    if (!resize_term_arrays(m, m->qc_term_row ? m->qc_nz_capacity : 0, capacity))
      return ZKERR_OUT_OF_MEMORY;
  } else {
    mem_free_and_null(&m->qc_term_row);
    mem_free_and_null(&m->qc_term_col1);
    mem_free_and_null(&m->qc_term_col2);
    mem_free_and_null(&m->qc_term_coef);
  }
  m->qc_nz_capacity = capacity;
  return 0;
}

void free_nonlinear_structure(SolverModel *m) {
  mem_free_and_null(&m->nlp_slot_pos);
  mem_free_and_null(&m->nlp_col_begin);
  mem_free_and_null(&m->nlp_col_len);
  mem_free_and_null(&m->nlp_row_count);
  // Columns of a nonlinear objective stay: they are data, not room.
  if (m->nlp_obj_nz == 0) {
    mem_free_and_null(&m->nlp_obj_cols);
    mem_free_and_null(&m->nlp_col_order);
  }
  m->nlp_nz = 0;
}

int set_nonlinear_room(SolverModel *m, int32_t f) {
  // A size below the entries in use would lose entries; it changes nothing.
  if (f == m->nlp_nz_capacity || f < m->nlp_nz) return 0;
  if (f == 0) {
    free_nonlinear_structure(m);
  } else if (m->nlp_col_begin) {
    if (!resize_array(&m->nlp_slot_pos, m->nlp_nz_capacity, f, true)) return ZKERR_OUT_OF_MEMORY;
  } else {
    mem_free_and_null(&m->nlp_slot_pos);
    if (!resize_array(&m->nlp_slot_pos, 0, f, true) ||
        !resize_array(&m->nlp_col_begin, 0, static_cast<int64_t>(m->col_capacity) + 1, true) ||
        !resize_array(&m->nlp_col_len, 0, m->col_capacity, true) ||
        !resize_array(&m->nlp_row_count, 0, static_cast<int64_t>(m->row_capacity) + 1, true))
      return ZKERR_OUT_OF_MEMORY;
  }
  m->nlp_nz_capacity = f;
  return 0;
}

// The growth of each column: what its free slots lack of extra[j].
int64_t column_growth(const SolverModel *m, const int *extra, int32_t *growth) {
  int64_t total = 0;
  for (int32_t j = 0; j < m->num_cols; ++j) {
    const int32_t free_slots = m->col_begin[j + 1] - m->col_begin[j] - m->col_len[j];
    growth[j] = extra[j] > free_slots ? extra[j] - free_slots : 0;
    total += growth[j];
  }
  return total;
}

// Moves the columns apart from the last one down, so that no entry is overwritten before it is
// copied; column 0 keeps its begin.
void spread_columns(SolverModel *m, const int32_t *growth, int64_t total) {
  int64_t end = m->col_begin[m->num_cols] + total;
  for (int32_t j = m->num_cols - 1; j >= 0; --j) {
    const int32_t old_begin = m->col_begin[j];
    const int32_t slots = m->col_begin[j + 1] - old_begin;
    m->col_begin[j + 1] = static_cast<int32_t>(end);
    const int64_t begin = end - slots - growth[j];
    if (begin != old_begin) {
      for (int32_t k = m->col_len[j] - 1; k >= 0; --k) {
        m->a_rows[begin + k] = m->a_rows[old_begin + k];
        m->a_values[begin + k] = m->a_values[old_begin + k];
      }
    }
    end = begin;
  }
}

// The bytes of new room the six sizes ask for, counting the arrays every model has.
uint64_t bytes_to_grow(const SolverModel *m, int cols, int rows, int qc_blocks, int nz, int qc_nz,
                       int nlp_nz) {
  const auto more = [](int64_t wanted, int64_t held) -> uint64_t {
    return wanted > held ? static_cast<uint64_t>(wanted - held) : 0;
  };
  return more(cols, m->col_capacity) * (3 * sizeof(double) + 2 * sizeof(int32_t)) +
         more(rows, m->row_capacity) * (sizeof(double) + sizeof(char)) +
         more(nz, m->nz_storage) * (sizeof(double) + sizeof(int32_t)) +
         more(qc_blocks, m->qc_block_capacity) * 4 * sizeof(int32_t) +
         more(qc_nz, m->qc_nz_capacity) * (sizeof(double) + 3 * sizeof(int32_t)) +
         more(nlp_nz, m->nlp_nz_capacity) * sizeof(int32_t);
}

}  // namespace

bool modify_is_row_type(char type) {
  return type == 'E' || type == 'G' || type == 'L' || type == 'N';
}

int32_t modify_slots_in_use(const SolverModel *model) {
  return model->col_begin && model->num_cols > 0 ? model->col_begin[model->num_cols] : 0;
}

int modify_make_type_array(SolverModel *model) {
  if (model->var_types) return 0;
  const int32_t size = std::max(std::max(model->num_cols, model->col_capacity), 1);
  if (mem_alloc_bytes(&model->var_types, static_cast<uint64_t>(size), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  std::memset(model->var_types, 'C', static_cast<size_t>(size));
  return 0;
}

int modify_reserve_column_space(SolverModel *model, const int *extra) {
  if (!model_is_valid(model) || (!extra && model->num_cols > 0)) return ZKERR_NULL_POINTER;
  if (model->num_cols <= 0) return 0;
  int32_t *growth = nullptr;
  if (mem_alloc_ints(&growth, static_cast<uint64_t>(model->num_cols), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  const int64_t total = column_growth(model, extra, growth);
  int rc = 0;
  if (total > 0) {
    const int64_t needed = modify_slots_in_use(model) + total;
    if (needed >= INT32_MAX) rc = ZKERR_OUT_OF_MEMORY;
    if (rc == 0 && needed > model->nz_storage)
      rc = set_nonzero_room(model, static_cast<int32_t>(needed));
    if (rc == 0) {
      model_release_simplex_work(model);  // entries move under an engine reading them in place
      spread_columns(model, growth, total);
      change_cut_pool_out_of_sync(model, true);
      change_statistics_stale(model);
    }
  }
  std::free(growth);
  return rc;
}

extern "C" ZK_API int ZKaddEmptySpacesAcolumns(SolverModel *model, const int *extra) {
  return zk_boundary([&]() -> int { return modify_reserve_column_space(model, extra); });
}

int model_set_alloc_sizes(SolverModel *model, int num_cols, int num_rows, int num_qc_blocks,
                          int num_nz, int num_qc_nz, int num_nlp_nz) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!mem_fits_machine(
          bytes_to_grow(model, num_cols, num_rows, num_qc_blocks, num_nz, num_qc_nz, num_nlp_nz)))
    return ZKERR_OUT_OF_MEMORY;
  int rc = 0;
  if (rc == 0 && num_cols >= 0) rc = set_column_room(model, num_cols);
  if (rc == 0 && num_rows >= 0) rc = set_row_room(model, num_rows);
  if (rc == 0 && num_nz >= 0) rc = set_nonzero_room(model, num_nz);
  if (rc == 0 && num_qc_blocks >= 0) rc = set_block_room(model, num_qc_blocks);
  if (rc == 0 && num_qc_nz >= 0) rc = set_term_room(model, num_qc_nz);
  if (rc == 0 && num_nlp_nz >= 0) rc = set_nonlinear_room(model, num_nlp_nz);
  return rc;
}

extern "C" ZK_API int ZKsetProbAllocSizes(SolverModel *model, int num_cols, int num_rows,
                                          int num_qc_blocks, int num_nz, int num_qc_nz,
                                          int num_nlp_nz) {
  return zk_boundary([&]() -> int {
    return model_set_alloc_sizes(model, num_cols, num_rows, num_qc_blocks, num_nz, num_qc_nz,
                                 num_nlp_nz);
  });
}
