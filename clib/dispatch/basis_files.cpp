// Reading and writing a model's basis as a file.
//
// Binary basis file (format 1):
//   offset 0      4 x n bytes   column statuses, 32-bit signed little-endian, column 0 first
//   offset 4 x n  4 x m bytes   row statuses, the same encoding, row 0 first
// No header and no trailer: the writer produces exactly 4 x (n + m) bytes and the reader takes
// the first 4 x (n + m) bytes and ignores the rest, so a file only means something to a model
// of the same dimensions. (m counts the cut rows while a MIP search has them appended.)
//
// Formats 2 and 3 are the MPS basis model and the typed basis text (io/basis_write.h). A
// negative format first brings the basis held in the simplex work into the continuous solution.
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "core/error_path.h"
#include "io/basis_write.h"
#include "dispatch/basis_install.h"
#include "model/handle_check.h"
#include "model/query_solution.h"
#include "model/solver_model.h"
#include "platform/atomic_file.h"
#include "simplex/simplex_work.h"
#include "zunka.h"

namespace {

// Status arrays of a model's size. Their data are contiguous blocks of int32_t, the on-disk
// form on the little-endian machines the library runs on.
struct StatusArrays {
  std::vector<int32_t> cols;
  std::vector<int32_t> rows;
};

// Makes the arrays; false when out of memory.
bool make_arrays(StatusArrays *a, const SolverModel *model) {
  try {
    a->cols.assign(model->num_cols, 0);
    a->rows.assign(basis_row_count(model), 0);
  } catch (...) {
    return false;
  }
  return true;
}

// Reads `count` values; false when the file holds fewer.
bool read_values(std::FILE *file, std::vector<int32_t> *values) {
  return std::fread(values->data(), sizeof(int32_t), values->size(), file) == values->size();
}

bool write_values(std::FILE *file, const std::vector<int32_t> &values) {
  return std::fwrite(values.data(), sizeof(int32_t), values.size(), file) == values.size();
}

int read_binary_basis(const char *file_name, StatusArrays *a) {
  std::FILE *file = std::fopen(file_name, "rb");
  if (!file) return ZKERR_CANNOT_OPEN_FILE;
  bool complete = read_values(file, &a->cols) && read_values(file, &a->rows);
  std::fclose(file);
  return complete ? 0 : ZKERR_INTERNAL_ERROR;
}

int write_binary_basis(const char *file_name, const StatusArrays &a) {
  platform::AtomicFile file(file_name);
  if (!file.file()) return ZKERR_CANNOT_OPEN_FILE;
  bool complete = write_values(file.file(), a.cols) && write_values(file.file(), a.rows);
  return complete && file.commit() ? 0 : ZKERR_INTERNAL_ERROR;
}

// Whether the work's solution may be stored into the continuous solution (both fit the model).
bool work_solution_storable(const SolverModel *model) {
  const SimplexWork *w = model->simplex_work;
  const LpSolution *sol = model->lp_solution;
  return w && sol && w->num_cols == model->num_cols && w->num_rows == model->num_rows &&
         sol->cols_held >= w->num_cols && sol->rows_held >= w->num_rows;
}

// The statuses of the work's current basis, fetched after storing them into the continuous
// solution; queries are allowed for the fetch, as the writer is not answering a callback.
int fetch_from_work(SolverModel *model, StatusArrays *a) {
  if (work_solution_storable(model)) putsolution(model);
  const int32_t saved_state = model->query_state;
  model->query_state = 0;
  int rc = query_basis(model, a->cols.data(), a->rows.data());
  model->query_state = saved_state;
  return rc;
}

int write_in_format(SolverModel *model, const char *file_name, int format, const StatusArrays &a) {
  switch (format < 0 ? -format : format) {
    case 1:
      return write_binary_basis(file_name, a);
    case 2:
      return mpswrite_basis_model(model, file_name);
    case 3:
      return mpswrite_basis_text(model, file_name);
    default:
      return ZKERR_PARAMETER_OUT_OF_RANGE;
  }
}

}  // namespace

extern "C" ZK_API int ZKreadBasis(SolverModel *model, const char *file_name, int format) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (format != 1 && format != -1) return ZKERR_PARAMETER_OUT_OF_RANGE;
    if (!file_name) return ZKERR_NULL_POINTER;
    StatusArrays a;
    if (!make_arrays(&a, model)) return ZKERR_OUT_OF_MEMORY;
    ZK_CALL(read_binary_basis(file_name, &a));
    return load_install_basis(model, a.cols.data(), a.rows.data());
  });
}

extern "C" ZK_API int ZKwriteBasis(SolverModel *model, const char *file_name, int format) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !file_name) return ZKERR_NULL_POINTER;
    // Checked before any magnitude is taken: negating INT_MIN overflows.
    if (format < -3 || format > 3 || format == 0) return ZKERR_PARAMETER_OUT_OF_RANGE;
    StatusArrays a;
    if (!make_arrays(&a, model)) return ZKERR_OUT_OF_MEMORY;
    int rc = query_basis(model, a.cols.data(), a.rows.data());
    if (format < 0) {
      // Without a work record there is no current basis to write.
      if (!model->simplex_work) return rc;
      rc = fetch_from_work(model, &a);
    }
    if (rc != 0) return rc;
    return write_in_format(model, file_name, format, a);
  });
}
