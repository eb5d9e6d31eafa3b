// The loaders of a model's linear data, variable types and names, and the column sort.
//
// ZKloadLPData validates as it copies, so a refusal found late (a row index out of range in the
// last column) has already replaced arrays; every refusal therefore ends by clearing the model
// with its parameters kept, so that it is empty and loadable again. Duplicate entries of one row
// in one column are summed into the first of them while the column is compacted, with a
// per-row marker array that makes this one pass per column.
#include "model/load_linear.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/alloc.h"
#include "core/error_path.h"
#include "model/cut_pool.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/model_stats.h"
#include "model/modify_names.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "zunka.h"

namespace {

// The linear arguments of ZKloadLPData, as one record for the steps below.
struct LpArgs {
  int32_t m;
  int32_t n;
  int32_t nnz;
  const double *costs;
  const double *rhs;
  const char *types;
  const int32_t *begins;
  const int32_t *lengths;
  const double *values;
  const int32_t *rows;
  const double *lower;
  const double *upper;
};

bool is_row_type(char type) {
  return type == 'E' || type == 'G' || type == 'L' || type == 'N';
}

int check_arrays_given(const LpArgs &a) {
  if ((a.n != 0 && !a.costs) || (a.m != 0 && (!a.rhs || !a.types)) ||
      (a.nnz != 0 && (!a.rows || !a.values)) || !a.begins)
    return ZKERR_NULL_POINTER;
  return 0;
}

// Negative sizes cannot describe a model; they are refused before anything is sized by them.
int check_sizes(const LpArgs &a) {
  if (a.m < 0 || a.n < 0) return ZKERR_INDEX_OUT_OF_RANGE;
  if (a.nnz < 0 || a.begins[a.n] < a.nnz) return ZKERR_BAD_TOTAL_NONZEROS;
  return 0;
}

// Frees the array held in `*field` and stores a new one of `count` elements.
template <typename T>
int replace_array(T **field, uint64_t count, MemInit init) {
  mem_free_and_null(field);
  return mem_new_block(reinterpret_cast<void **>(field), count, sizeof(T), init);
}

// Takes the handed-over block `*given` as `*field` (freeing what that held), resized to `count`
// elements of which those from `used` on are zero, as in a block replace_array zeroes.
template <typename T>
int take_array(T **field, T **given, uint64_t count, uint64_t used) {
  mem_free_and_null(field);
  void *block = std::exchange(*given, nullptr);
  int rc = mem_resize_block(&block, count, sizeof(T));
  *field = static_cast<T *>(block);
  if (rc != 0) return ZKERR_OUT_OF_MEMORY;
  std::fill(*field + used, *field + count, T{});
  return 0;
}

int check_row_types(const char *types, int32_t m) {
  for (int32_t i = 0; i < m; ++i)
    if (!is_row_type(types[i])) return ZKERR_BAD_CONSTRAINT_TYPE;
  return 0;
}

int copy_row_data(SolverModel *model, const LpArgs &a) {
  if (replace_array(&model->obj_coef, model->col_capacity, MemInit::kZeroed) != 0 ||
      replace_array(&model->rhs, static_cast<uint64_t>(a.m) + 1, MemInit::kZeroed) != 0 ||
      replace_array(&model->con_types, static_cast<uint64_t>(a.m) + 1, MemInit::kZeroed) != 0)
    return ZKERR_OUT_OF_MEMORY;
  if (a.n > 0) std::memcpy(model->obj_coef, a.costs, sizeof(double) * a.n);
  if (a.m > 0) {
    std::memcpy(model->rhs, a.rhs, sizeof(double) * a.m);
    std::memcpy(model->con_types, a.types, a.m);
  }
  return check_row_types(model->con_types, a.m);
}

int take_row_data(SolverModel *model, const LpArgs &a, const LpVectorHandover &given) {
  const uint64_t m = static_cast<uint64_t>(a.m);
  if (take_array(&model->obj_coef, given.costs, model->col_capacity, a.n) != 0 ||
      take_array(&model->rhs, given.rhs, m + 1, m) != 0 ||
      take_array(&model->con_types, given.types, m + 1, m) != 0)
    return ZKERR_OUT_OF_MEMORY;
  return check_row_types(model->con_types, a.m);
}

int copy_matrix_slots(SolverModel *model, const LpArgs &a) {
  uint64_t slots = static_cast<uint64_t>(a.begins[a.n]);
  if (replace_array(&model->col_begin, static_cast<uint64_t>(model->col_capacity) + 1,
                    MemInit::kZeroed) != 0 ||
      replace_array(&model->a_rows, slots + 1, MemInit::kZeroed) != 0 ||
      replace_array(&model->a_values, slots + 1, MemInit::kZeroed) != 0 ||
      replace_array(&model->col_len, model->col_capacity, MemInit::kZeroed) != 0)
    return ZKERR_OUT_OF_MEMORY;
  std::memcpy(model->col_begin, a.begins, sizeof(int32_t) * (static_cast<size_t>(a.n) + 1));
  // Without entries (nnz 0) the arrays may be absent; the slots then stay zero.
  if (slots > 0 && a.rows && a.values) {
    std::memcpy(model->a_rows, a.rows, sizeof(int32_t) * slots);
    std::memcpy(model->a_values, a.values, sizeof(double) * slots);
  }
  return 0;
}

// Takes a handed-over matrix as the model's own, sized as copy_matrix_slots sizes it, and points
// `a` at it.
int take_matrix_slots(SolverModel *model, LpArgs *a, LpMatrixHandover matrix) {
  const uint64_t columns = static_cast<uint64_t>(model->col_capacity);
  const uint64_t slots = static_cast<uint64_t>((*matrix.begins)[a->n]);
  const bool lengths_given = *matrix.lengths != nullptr;
  mem_free_and_null(&model->col_begin);
  mem_free_and_null(&model->col_len);
  mem_free_and_null(&model->a_rows);
  mem_free_and_null(&model->a_values);
  model->col_begin = std::exchange(*matrix.begins, nullptr);
  model->col_len = std::exchange(*matrix.lengths, nullptr);
  model->a_rows = std::exchange(*matrix.rows, nullptr);
  model->a_values = std::exchange(*matrix.values, nullptr);
  if (mem_realloc_ints(&model->col_begin, columns + 1, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->col_len, columns, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->a_rows, slots + 1, __FILE__, __LINE__) != 0 ||
      mem_realloc_doubles(&model->a_values, slots + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  // A model without columns still holds room for one (col_capacity is at least 1).
  if (a->n == 0) {
    model->col_begin[1] = 0;
    model->col_len[0] = 0;
  }
  model->a_rows[slots] = 0;
  model->a_values[slots] = 0.0;
  a->begins = model->col_begin;
  a->lengths = lengths_given ? model->col_len : nullptr;
  a->rows = model->a_rows;
  a->values = model->a_values;
  return 0;
}

int set_column_lengths(SolverModel *model, const LpArgs &a) {
  // A negative first begin would address slots before the arrays. A decreasing begin leaves a
  // column negative room, which the length checks refuse, so every column lies in the slots.
  if (a.begins[0] < 0) return ZKERR_BAD_COLUMN_BEGINS;
  int64_t sum = 0;
  for (int32_t j = 0; j < a.n; ++j) {
    int64_t room = static_cast<int64_t>(a.begins[j + 1]) - a.begins[j];
    int64_t length = room;
    if (a.lengths) {
      length = a.lengths[j];
      if (length < 0 || length > room) return ZKERR_BAD_COLUMN_LENGTHS;
    } else if (length < 0) {
      return ZKERR_BAD_COLUMN_BEGINS;
    }
    model->col_len[j] = static_cast<int32_t>(length);
    sum += length;
  }
  if (sum != a.nnz) return ZKERR_BAD_TOTAL_NONZEROS;
  return 0;
}

// Compacts column j in place: the first entry of each row keeps its place in row order of
// appearance and later entries of the same row are added into it. `marker[r]` holds the
// compacted position of row r plus 1 while the column is walked and is 0 again afterwards.
int merge_column(SolverModel *model, int32_t j, int32_t *marker) {
  int32_t begin = model->col_begin[j];
  int32_t end = begin + model->col_len[j];
  int32_t next = begin;
  int rc = 0;
  for (int32_t k = begin; k < end; ++k) {
    int32_t row = model->a_rows[k];
    if (row < 0 || row >= model->num_rows) {
      rc = ZKERR_INDEX_OUT_OF_RANGE;
      end = k;
      break;
    }
    if (marker[row] == 0) {
      model->a_rows[next] = row;
      model->a_values[next] = model->a_values[k];
      marker[row] = ++next - begin;
    } else {
      model->a_values[begin + marker[row] - 1] += model->a_values[k];
    }
  }
  for (int32_t k = begin; k < next; ++k) marker[model->a_rows[k]] = 0;
  model->num_nz -= model->col_len[j] - (next - begin);
  model->col_len[j] = next - begin;
  return rc;
}

int merge_duplicates(SolverModel *model) {
  int32_t *marker = nullptr;
  if (mem_calloc_ints(&marker, static_cast<uint64_t>(model->num_rows) + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int rc = 0;
  for (int32_t j = 0; j < model->num_cols && rc == 0; ++j) rc = merge_column(model, j, marker);
  std::free(marker);
  return rc;
}

// Brings the first n bounds, as given, within the model's infinity; a bound array not given
// holds the default bounds (0 and infinity) afterwards.
void settle_bounds(SolverModel *model, int32_t n, bool lower_given, bool upper_given) {
  for (int32_t j = 0; j < n; ++j) {
    model->lower[j] = lower_given ? std::max(model->lower[j], -kSolverInfinity) : 0.0;
    model->upper[j] = upper_given ? std::min(model->upper[j], kSolverInfinity) : kSolverInfinity;
  }
}

int copy_bounds(SolverModel *model, const LpArgs &a) {
  if (replace_array(&model->lower, model->col_capacity, MemInit::kZeroed) != 0 ||
      replace_array(&model->upper, model->col_capacity, MemInit::kZeroed) != 0)
    return ZKERR_OUT_OF_MEMORY;
  if (a.n > 0 && a.lower) std::memcpy(model->lower, a.lower, sizeof(double) * a.n);
  if (a.n > 0 && a.upper) std::memcpy(model->upper, a.upper, sizeof(double) * a.n);
  settle_bounds(model, a.n, a.lower != nullptr, a.upper != nullptr);
  return 0;
}

int take_bounds(SolverModel *model, const LpArgs &a, const LpVectorHandover &given) {
  const bool lower_given = *given.lower != nullptr;
  const bool upper_given = *given.upper != nullptr;
  if (take_array(&model->lower, given.lower, model->col_capacity, a.n) != 0 ||
      take_array(&model->upper, given.upper, model->col_capacity, a.n) != 0)
    return ZKERR_OUT_OF_MEMORY;
  settle_bounds(model, a.n, lower_given, upper_given);
  return 0;
}

// What a loader hands over instead of having it copied.
struct LpHandover {
  LpVectorHandover vectors;
  LpMatrixHandover matrix;
};

// The steps of ZKloadLPData; with `handover` the arrays are taken instead of copied.
int load_lp_steps(SolverModel *model, int32_t sense, double constant, LpArgs a,
                  const LpHandover *handover = nullptr) {
  int rc = check_arrays_given(a);
  if (rc == 0) rc = check_sizes(a);
  if (rc != 0) return rc;
  model->num_rows = a.m;
  model->num_cols = a.n;
  model->num_nz = a.nnz;
  model->row_capacity = a.m;
  model->col_capacity = std::max(a.n, 1);
  model->cols_sorted = 0;
  model->nz_storage = a.begins[a.n];
  if (sense != 1 && sense != -1) return ZKERR_BAD_OBJECTIVE_SENSE;
  model->obj_sense = sense;
  model->obj_const = constant;
  rc = handover ? take_row_data(model, a, handover->vectors) : copy_row_data(model, a);
  if (rc != 0) return rc;
  rc = handover ? take_matrix_slots(model, &a, handover->matrix) : copy_matrix_slots(model, a);
  if (rc != 0 || (rc = set_column_lengths(model, a)) != 0 || (rc = merge_duplicates(model)) != 0)
    return rc;
  rc = handover ? take_bounds(model, a, handover->vectors) : copy_bounds(model, a);
  if (rc != 0) return rc;
  model->status = kModelStatusLoaded;
  // The row lookup block and the statistics describe the data just replaced.
  model_free_rowwise_data(model);
  if (model->model_stats) model->model_stats->complete = 0;
  // A file reader that hands its matrix over loads more after it and reports the sizes once its
  // whole model is in.
  return handover ? 0 : model_report_sizes(model);
}

// Makes var_types hold max(n, col_capacity) letters, keeping what it held.
int size_type_array(SolverModel *model) {
  int32_t count = std::max(model->num_cols, model->col_capacity);
  if (count <= 0) return 0;
  return mem_realloc_bytes(&model->var_types, count, __FILE__, __LINE__);
}

// The code a column's type letter is refused with, or 0.
int check_type_letter(const SolverModel *model, int32_t j, char type) {
  if (type == 'C' || type == 'I') return 0;
  if (type != 'B') return ZKERR_BAD_VARIABLE_TYPE;
  if (model->lower && model->upper && (model->upper[j] < 0.0 || model->lower[j] > 1.0))
    return ZKERR_INPUT_OUT_OF_RANGE;
  return 0;
}

void clip_binary_bounds(SolverModel *model, const char *types) {
  if (!model->lower || !model->upper) return;
  for (int32_t j = 0; j < model->num_cols; ++j)
    if (types[j] == 'B') clip_binary_column(model, j);
}

// The integer solution belongs to the old types; a MIP search that works on the model keeps
// its own.
void drop_integer_solution(SolverModel *model) {
  if (model->mip_active) return;
  model_free_mipsolution(&model->mip_solution);
}

int install_types(SolverModel *model, const char *types) {
  for (int32_t j = 0; j < model->num_cols; ++j) {
    ZK_CALL(check_type_letter(model, j, types[j]));
  }
  if (size_type_array(model) != 0) return ZKERR_OUT_OF_MEMORY;
  clip_binary_bounds(model, types);
  if (model->num_cols > 0) std::memcpy(model->var_types, types, model->num_cols);
  return 0;
}

// Replaces *field by a copy of `text`. Returns 0 or 2001 (the old text then stays).
int replace_text(char **field, const char *text) {
  size_t size = std::strlen(text) + 1;
  char *copy = nullptr;
  if (mem_alloc_bytes(&copy, size, __FILE__, __LINE__) != 0) return ZKERR_OUT_OF_MEMORY;
  std::memcpy(copy, text, size);
  std::free(*field);
  *field = copy;
  return 0;
}

// Stores `count` names one after another in a new block of max(capacity, total) (+1 when
// `extra_byte`) bytes, with `offset_count` zero-filled offsets.
int store_names(NameStore store, char *const *names, int32_t count, int32_t offset_count,
                bool extra_byte) {
  int64_t total = 0;
  for (int32_t i = 0; i < count; ++i) total += static_cast<int64_t>(std::strlen(names[i])) + 1;
  int64_t block = store.capacity ? std::max<int64_t>(*store.capacity, total) : total;
  mem_free_and_null(store.text);
  mem_free_and_null(store.offsets);
  if (mem_calloc_bytes(store.text, block + (extra_byte ? 1 : 0), __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(store.offsets, offset_count, __FILE__, __LINE__) != 0) {
    mem_free_and_null(store.text);
    return ZKERR_OUT_OF_MEMORY;
  }
  int64_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    size_t size = std::strlen(names[i]) + 1;
    std::memcpy(*store.text + at, names[i], size);
    (*store.offsets)[i] = static_cast<int32_t>(at);
    at += static_cast<int64_t>(size);
  }
  if (store.capacity) *store.capacity = static_cast<int32_t>(block);
  return 0;
}

// Whether the `count` names lie one after another from the start of `text`, each with its NUL;
// their bytes then go to `*total`.
bool names_follow_one_another(const char *text, char *const *names, int32_t count, int64_t *total) {
  int64_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    if (names[i] != text + at) return false;
    at += static_cast<int64_t>(std::strlen(names[i])) + 1;
  }
  *total = at;
  return true;
}

// store_names with the text block `*given`, in which the names lie one after another, taken
// instead of copied (resized in place to the room store_names gives it). A refusal before the
// block is taken leaves it with the loader.
int take_names(NameStore store, char **given, int64_t total, int32_t count, int32_t offset_count,
               bool extra_byte) {
  int64_t block = store.capacity ? std::max<int64_t>(*store.capacity, total) : total;
  mem_free_and_null(store.text);
  mem_free_and_null(store.offsets);
  if (mem_calloc_ints(store.offsets, offset_count, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  *store.text = std::exchange(*given, nullptr);
  const int64_t size = block + (extra_byte ? 1 : 0);
  if (mem_realloc_bytes(store.text, static_cast<uint64_t>(size), __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  std::fill(*store.text + total, *store.text + size, '\0');
  int64_t at = 0;
  for (int32_t i = 0; i < count; ++i) {
    (*store.offsets)[i] = static_cast<int32_t>(at);
    at += static_cast<int64_t>(std::strlen(*store.text + at)) + 1;
  }
  if (store.capacity) *store.capacity = static_cast<int32_t>(block);
  return 0;
}

// store_names, or take_names when `given` is a block that holds the names one after another.
int store_or_take_names(NameStore store, char **given, char *const *names, int32_t count,
                        int32_t offset_count, bool extra_byte) {
  int64_t total = 0;
  if (given && *given && names_follow_one_another(*given, names, count, &total))
    return take_names(store, given, total, count, offset_count, extra_byte);
  return store_names(store, names, count, offset_count, extra_byte);
}

int load_single_names(SolverModel *model, const char *const texts[5]) {
  char **fields[5] = {&model->title, &model->obj_name, &model->rhs_name, &model->range_name,
                      &model->bound_name};
  for (int k = 0; k < 5; ++k)
    if (texts[k] && replace_text(fields[k], texts[k]) != 0) return ZKERR_OUT_OF_MEMORY;
  return 0;
}

}  // namespace

void clip_binary_column(SolverModel *model, int j) {
  model->upper[j] = std::min(1.0, model->upper[j]);
  model->lower[j] = std::max(0.0, model->lower[j]);
}

int load_sort_columns(SolverModel *model) {
  int32_t m = model->num_rows;
  int32_t n = model->num_cols;
  if (m == 0 || n == 0) return 0;
  // Entries move within their columns; the simplex engine may read them in place.
  model_release_simplex_work(model);
  uint64_t slots = static_cast<uint64_t>(model->nz_storage) + 1;
  int32_t *row_start = nullptr;
  int32_t *entry_col = nullptr;
  double *entry_value = nullptr;
  if (mem_calloc_ints(&row_start, 2 * static_cast<uint64_t>(m) + 1, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&entry_col, slots, __FILE__, __LINE__) != 0 ||
      mem_calloc_doubles(&entry_value, slots, __FILE__, __LINE__) != 0) {
    std::free(row_start);
    std::free(entry_col);
    return ZKERR_OUT_OF_MEMORY;
  }
  int32_t *row_fill = row_start + m;  // entries placed so far in each row
  for (int32_t j = 0; j < n; ++j)
    for (int32_t k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k)
      ++row_fill[model->a_rows[k]];
  for (int32_t i = 1; i < m; ++i) row_start[i] = row_start[i - 1] + row_fill[i - 1];
  std::fill(row_fill, row_fill + m, 0);
  for (int32_t j = 0; j < n; ++j)
    for (int32_t k = model->col_begin[j]; k < model->col_begin[j] + model->col_len[j]; ++k) {
      int32_t at = row_start[model->a_rows[k]] + row_fill[model->a_rows[k]]++;
      entry_col[at] = j;
      entry_value[at] = model->a_values[k];
    }
  std::fill(model->col_len, model->col_len + n, 0);
  for (int32_t i = 0; i < m; ++i)
    for (int32_t at = row_start[i]; at < row_start[i] + row_fill[i]; ++at) {
      int32_t j = entry_col[at];
      int32_t slot = model->col_begin[j] + model->col_len[j]++;
      model->a_rows[slot] = i;
      model->a_values[slot] = entry_value[at];
    }
  if (model->cut_pool) model->cut_pool_in_sync = 0;
  std::free(row_start);
  std::free(entry_col);
  std::free(entry_value);
  model->cols_sorted = 1;
  return 0;
}

int load_lp_data(SolverModel *model, int m, int n, int sense, double constant, const double *costs,
                 const double *rhs, const char *types, int nnz, const int *begins,
                 const int *lengths, const double *values, const int *rows, const double *lower,
                 const double *upper) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (model->num_rows > 0 || model->num_cols > 0) return ZKERR_MODEL_ALREADY_LOADED;
  LpArgs args = {m, n, nnz, costs, rhs, types, begins, lengths, values, rows, lower, upper};
  int rc = load_lp_steps(model, sense, constant, args);
  if (rc != 0) model_clear(model, 1);
  return rc;
}

extern "C" ZK_API int ZKloadLPData(SolverModel *model, int m, int n, int sense, double constant,
                                   const double *costs, const double *rhs, const char *types,
                                   int nnz, const int *begins, const int *lengths,
                                   const double *values, const int *rows, const double *lower,
                                   const double *upper) {
  return zk_boundary([&]() -> int {
    return load_lp_data(model, m, n, sense, constant, costs, rhs, types, nnz, begins, lengths,
                        values, rows, lower, upper);
  });
}

int load_lp_handing_over(SolverModel *model, int m, int n, int sense, double constant, int nnz,
                         LpVectorHandover vectors, LpMatrixHandover matrix) {
  LpArgs args = {m,
                 n,
                 nnz,
                 *vectors.costs,
                 *vectors.rhs,
                 *vectors.types,
                 *matrix.begins,
                 *matrix.lengths,
                 *matrix.values,
                 *matrix.rows,
                 *vectors.lower,
                 *vectors.upper};
  // A refusal before an array is taken leaves it with the loader, which frees it then.
  const LpHandover handover = {vectors, matrix};
  int rc = load_lp_steps(model, sense, constant, args, &handover);
  if (rc != 0) model_clear(model, 1);
  return rc;
}

int load_var_types(SolverModel *model, const char *types) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!types) {
    mem_free_and_null(&model->var_types);
    drop_integer_solution(model);
    return model_report_int_counts(model);
  }
  int rc = install_types(model, types);
  drop_integer_solution(model);
  if (rc != 0) {
    mem_free_and_null(&model->var_types);
    return rc;
  }
  if (model->model_stats) model->model_stats->complete = 0;
  return model_report_int_counts(model);
}

extern "C" ZK_API int ZKloadVarType(SolverModel *model, const char *types) {
  return zk_boundary([&]() -> int { return load_var_types(model, types); });
}

namespace {

int load_names(SolverModel *model, const char *const singles[5], char **row_names, char **col_names,
               char **cone_names, const NameTextHandover &given) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  const bool rows = row_names && model->num_rows != 0;
  const bool cols = col_names && model->num_cols != 0;
  const bool cones = cone_names && model->num_cones > 0;
  if (rows) ZK_CALL(names_check(row_names, model->num_rows));
  if (cols) ZK_CALL(names_check(col_names, model->num_cols));
  if (cones) ZK_CALL(names_check(cone_names, model->num_cones));
  ZK_CALL(load_single_names(model, singles));
  // A lookup table built from the names replaced would answer for the old names.
  if (rows) {
    model_free_conhash(model);
    NameStore store = {&model->conname_text, &model->conname_offsets, &model->conname_capacity};
    ZK_CALL(store_or_take_names(store, given.row_text, row_names, model->num_rows,
                                model->num_rows + 1, true));
  }
  if (cols) {
    model_free_varhash(model);
    NameStore store = {&model->varname_text, &model->varname_offsets, &model->varname_capacity};
    ZK_CALL(store_or_take_names(store, given.col_text, col_names, model->num_cols, model->num_cols,
                                false));
  }
  if (cones) {
    model_free_conehash(model);
    NameStore store = {&model->conename_text, &model->conename_offsets, nullptr};
    ZK_CALL(store_names(store, cone_names, model->num_cones, model->num_cones + 1, true));
  }
  return 0;
}

}  // namespace

int load_name_data(SolverModel *model, const char *title, const char *obj_name,
                   const char *rhs_name, const char *range_name, const char *bound_name,
                   char **row_names, char **col_names, char **cone_names) {
  const char *const singles[5] = {title, obj_name, rhs_name, range_name, bound_name};
  return load_names(model, singles, row_names, col_names, cone_names, NameTextHandover{});
}

int load_name_data_handing_over(SolverModel *model, const char *const singles[5], char **row_names,
                                char **col_names, char **cone_names, NameTextHandover texts) {
  return load_names(model, singles, row_names, col_names, cone_names, texts);
}

extern "C" ZK_API int ZKloadNameData(SolverModel *model, const char *title, const char *obj_name,
                                     const char *rhs_name, const char *range_name,
                                     const char *bound_name, char **row_names, char **col_names,
                                     char **cone_names) {
  return zk_boundary([&]() -> int {
    return load_name_data(model, title, obj_name, rhs_name, range_name, bound_name, row_names,
                          col_names, cone_names);
  });
}
