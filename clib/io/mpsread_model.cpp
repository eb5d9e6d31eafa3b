// ZKreadMPSFile and ZKreadMPSFileFR: an MPS file read into an empty solver model. The file is
// read into an MpsModel first (mpsread.cpp); only a complete read is handed to the model, through
// its own load calls, so that a model whose read fails stays empty and can be read into again.
// The matrix, the row and column vectors and the name text are handed over rather than copied,
// so that the peak of a read holds them once.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/path_split.h"
#include "io/mpsread.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/log_callbacks.h"
#include "model/model_stats.h"
#include "model/param_access.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

int log_to_model(void *model, const char *text, void *) {
  model_forward_log_line(model, text);
  return 0;
}

// Keeps the model's log routine away while the load calls run: their statistics reports would
// repeat the reports that close the read.
class QuietLog {
 public:
  explicit QuietLog(SolverModel *model) : model_(model), routine_(model->log_cb) {
    model->log_cb = nullptr;
  }
  ~QuietLog() { model_->log_cb = routine_; }
  QuietLog(const QuietLog &) = delete;
  QuietLog &operator=(const QuietLog &) = delete;

 private:
  SolverModel *model_;
  ModelLogFn routine_;
};

// Copies `from` into `to` of `size` bytes, cut to fit.
void copy_cut(char *to, size_t size, const char *from) {
  size_t length = strnlen(from, size - 1);
  std::memcpy(to, from, length);
  to[length] = '\0';
}

const char *name_or_null(const char *name) {
  return name[0] ? name : nullptr;
}

bool has_integer_columns(const MpsModel &staged) {
  for (int j = 0; j < staged.num_cols; ++j)
    if (staged.col_types[j] != 'C') return true;
  return false;
}

// The model's range vector: the values as read, one per row, taken over.
void take_ranges(SolverModel *model, MpsModel *staged) {
  std::free(model->ranges);
  model->ranges = std::exchange(staged->ranges, nullptr);
}

// The semicontinuous columns with their lower values and their upper bounds (the model's, which
// hold the file's once the linear data is loaded).
int load_semicontinuous(SolverModel *model, const MpsModel &staged) {
  if (staged.num_semicont == 0) return ZKERR_NO_ERROR;
  double *upper = nullptr;
  int rc =
      mem_alloc_doubles(&upper, static_cast<uint64_t>(staged.num_semicont), __FILE__, __LINE__);
  if (rc != ZKERR_NO_ERROR) return rc;
  for (int32_t k = 0; k < staged.num_semicont; ++k)
    upper[k] = model->upper[staged.semicont_cols[k]];
  rc = load_semicont_data(model, staged.num_semicont, staged.semicont_cols, staged.semicont_lower,
                          upper);
  std::free(upper);
  return rc;
}

// The names, their text taken over where the names lie in the reader's blocks in order (a
// model with range slacks has their names in a block of their own: its column names are
// copied).
int load_names(SolverModel *model, MpsModel *staged) {
  const MpsModel &s = *staged;
  const char *const singles[5] = {name_or_null(s.title), name_or_null(s.objective_name),
                                  name_or_null(s.rhs_name), name_or_null(s.range_name),
                                  name_or_null(s.bound_name)};
  NameTextHandover texts;
  texts.row_text = &staged->row_name_text;
  texts.col_text = &staged->col_name_text;
  return load_name_data_handing_over(model, singles, s.row_names, s.col_names, s.cone_names, texts);
}

// Hands a complete read to the model through its load calls (the matrix through the loader
// that takes it over).
int load_staged(SolverModel *model, MpsModel *staged) {
  int num_ranged = 0;
  int rc = mpsmodel_ranges_to_slacks(staged, &num_ranged);
  if (rc != ZKERR_NO_ERROR) return rc;
  QuietLog quiet(model);
  const MpsModel &s = *staged;
  // The matrix, the bulk of a read, and the vectors move to the model instead of being copied.
  const LpVectorHandover vectors = {&staged->costs, &staged->rhs, &staged->row_types,
                                    &staged->lower, &staged->upper};
  const LpMatrixHandover matrix = {&staged->col_begins, &staged->col_lengths, &staged->row_indices,
                                   &staged->values};
  rc = load_lp_handing_over(model, s.num_rows, s.num_cols, s.sense, s.objective_constant,
                            s.num_nonzeros, vectors, matrix);
  if (rc == ZKERR_NO_ERROR && has_integer_columns(s)) rc = load_var_types(model, s.col_types);
  // Cones before the names, which include the cones'.
  if (rc == ZKERR_NO_ERROR && s.num_cones > 0)
    rc = load_cone_data(model, s.num_cones, s.cone_types, s.cone_begins, s.cone_cols);
  if (rc == ZKERR_NO_ERROR) rc = load_names(model, staged);
  if (rc == ZKERR_NO_ERROR && s.num_sets > 0)
    rc = load_sets_data(model, s.num_sets, s.set_types, nullptr, s.set_begins, s.set_cols);
  if (rc == ZKERR_NO_ERROR) rc = load_semicontinuous(model, s);
  // Quadratic terms last: with cones loaded the model refuses them (2030).
  if (rc == ZKERR_NO_ERROR && s.num_quadratic > 0)
    rc = load_qc_data(model, s.num_quadratic, s.quadratic_rows, s.quadratic_cols1,
                      s.quadratic_cols2, s.quadratic_values);
  if (rc == ZKERR_NO_ERROR) take_ranges(model, staged);
  if (rc == ZKERR_NO_ERROR && model->model_stats) model->model_stats->rows_range = num_ranged;
  return rc;
}

int read_into(SolverModel *model, const char *path, int format, int objective_row,
              int keep_n_rows) {
  MpsReadOptions options;
  options.format = format;
  options.objective_row = objective_row;
  options.keep_n_rows = keep_n_rows;
  options.infinity = model->env ? model->env->infinity : kSolverInfinity;
  int rc = model_get_int_param(model, ZK_IPARAM_LP_PRINTLEVEL, &options.print_level);
  if (rc != ZKERR_NO_ERROR) return rc;
  options.log = log_to_model;
  options.log_handle = model;

  MpsModel staged;
  mpsmodel_init(&staged);
  rc = mpsread_read_file(path, &options, &staged);
  if (rc == ZKERR_NO_ERROR) rc = load_staged(model, &staged);
  if (rc == ZKERR_NO_ERROR)
    rc = model_set_int_param(model, ZK_IPARAM_NLP_LINEARITY,
                             1);  // a read adds no nonlinear terms
  if (rc == ZKERR_NO_ERROR) rc = mpsread_report_statistics(model);
  if (rc != ZKERR_NO_ERROR) {
    // Whatever a failed read had loaded goes again; the parameters and routines stay.
    if (model->num_rows > 0 || model->num_cols > 0) model_clear(model, 1);
    if (staged.error_line > 0 || staged.error_text[0])
      mpsread_set_file_error(model, staged.error_line, staged.error_text);
  }
  mpsmodel_free(&staged);
  return rc;
}

}  // namespace

void mpsread_set_file_error(SolverModel *model, int line, const char *text) {
  std::free(model->file_error_text);
  model->file_error_text = nullptr;
  model->file_error_line = line;
  size_t length = std::strlen(text);
  if (mem_alloc_bytes(&model->file_error_text, length + 1, __FILE__, __LINE__) == ZKERR_NO_ERROR)
    std::memcpy(model->file_error_text, text, length + 1);
}

void mpsread_clear_file_error(SolverModel *model) {
  std::free(model->file_error_text);
  model->file_error_text = nullptr;
  model->file_error_line = 0;
}

int mpsread_report_statistics(SolverModel *model) {
  model_report_sizes(model);
  return mpsread_report_counts(model);
}

int mpsread_report_counts(SolverModel *model) {
  model_report_int_counts(model);
  model_report_quadratic_counts(model);
  model_report_sos_counts(model);
  int rc = model_report_semicont_count(model);
  if (rc == ZKERR_NO_ERROR && model->model_stats && !model_is_working_copy(model))
    model->model_stats->complete = 1;
  return rc;
}

void mpsread_note_source(SolverModel *model, const char *path) {
  char folder[kPathPartSize];
  char file[kPathPartSize];
  path_split(path, folder, file);
  copy_cut(model->source_folder, kSourcePathSize, folder);
  copy_cut(model->source_file, kSourcePathSize, file);
}

int mpsread_load_model(SolverModel *model, const char *path, int format, int objective_row,
                       int keep_n_rows) {
  if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
  if (model->num_rows > 0 || model->num_cols > 0) return ZKERR_MODEL_ALREADY_LOADED;
  mpsread_clear_file_error(model);
  int rc = read_into(model, path, format, objective_row, keep_n_rows);
  mpsread_note_source(model, path);
  return rc;
}

extern "C" ZK_API int ZKreadMPSFileFR(SolverModel *model, const char *path, int format,
                                      int objective_row, int keep_n_rows) {
  return zk_boundary(
      [&]() -> int { return mpsread_load_model(model, path, format, objective_row, keep_n_rows); });
}

extern "C" ZK_API int ZKreadMPSFile(SolverModel *model, const char *path, int format) {
  return zk_boundary([&]() -> int { return mpsread_load_model(model, path, format, 0, 0); });
}
