// ZKreadMPIFile: an instruction-list (MPI) file parsed and loaded into an empty model through the
// instruction-list loader, then named. A read either loads the whole model or leaves it empty,
// with the rejected line kept for ZKgetFileError.
#include <cstdio>
#include <string>
#include <vector>

#include "core/error_path.h"
#include "dispatch/mpi_read.h"
#include "io/mpiread.h"
#include "io/mpsread.h"
#include "model/error_messages.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/log_callbacks.h"
#include "model/solver_model.h"
#include "model/stoc_data.h"
#include "model/stoc_names.h"
#include "model/string_table.h"
#include "nlp/code_loader.h"
#include "zunka.h"

namespace {

// The pointers lead into the strings' own buffers, so they hold only while the vector and its
// strings stay alive and unchanged. The parameter is non-const because the loaders called here are
// given char pointers that are not const.
std::vector<char *> pointers_to(std::vector<std::string> &texts) {
  std::vector<char *> pointers;
  pointers.reserve(texts.size());
  for (std::string &text : texts) pointers.push_back(text.data());
  return pointers;
}

// Each list runs from its begin to the next one's, the last to the end of its part.
std::vector<int> lengths_of(const std::vector<int32_t> &begins, int32_t end) {
  // Begins 0, 4, 9 with end 12 give lengths 4, 5, 3; no begins give an empty result.
  std::vector<int> lengths(begins.size());
  for (size_t k = 0; k < begins.size(); ++k)
    lengths[k] = (k + 1 < begins.size() ? begins[k + 1] : end) - begins[k];
  return lengths;
}

// Strings go in before the code. The per-variable records are then split into the parallel arrays
// the loader reads, one entry per column. What was loaded before a failure is not undone here;
// read_into clears the model.
int load_code(SolverModel *model, MpiFile &file) {
  if (!file.strings.empty()) {
    std::vector<char *> texts = pointers_to(file.strings);
    ZK_CALL(string_table_load(model, static_cast<int>(texts.size()), texts.data()));
    // The loader takes strings only once their values are built.
    ZK_CALL(string_table_build(model));
  }
  const size_t n = file.variables.size();
  std::vector<double> lower(n), upper(n), start(n);
  std::string types(n, 'C');
  for (size_t j = 0; j < n; ++j) {
    lower[j] = file.variables[j].lower;
    upper[j] = file.variables[j].upper;
    start[j] = file.variables[j].start;
    types[j] = file.variables[j].type;
  }
  // Objectives and constraints index the same code array, so each part needs its own end: the last
  // objective stops at objectives_end, not at the end of the code.
  std::vector<int> objective_lengths = lengths_of(file.objective_begins, file.objectives_end);
  std::vector<int> constraint_lengths = lengths_of(file.constraint_begins, file.constraints_end);
  return loadnlp_load_code(
      model, {static_cast<int>(file.constraint_begins.size()),
              static_cast<int>(file.objective_begins.size()), static_cast<int>(n),
              static_cast<int>(file.numbers.size()), file.objective_senses.data(),
              file.constraint_types.data(), types.data(), file.code.data(),
              static_cast<int>(file.code.size()), nullptr, file.numbers.data(), start.data(),
              file.objective_begins.data(), objective_lengths.data(), file.constraint_begins.data(),
              constraint_lengths.data(), lower.data(), upper.data()});
}

// The file's names, and "AUXC%04d" / "AUXR%04d" for columns and rows the load added.
int load_names(SolverModel *model, MpiFile &file) {
  // Runs after load_code, because the loops below compare the file's counts with the row and
  // column counts of the loaded model.
  std::vector<std::string> columns, rows;
  for (const MpiVariable &v : file.variables) columns.push_back(v.name);
  rows = file.constraint_names;
  char name[32];
  // Numbering goes on from the file's own zero-based count: 3 variables in the file and 5 columns
  // in the model give AUXC0003 and AUXC0004.
  for (int32_t j = static_cast<int32_t>(columns.size()); j < model->num_cols; ++j) {
    std::snprintf(name, sizeof name, "AUXC%04d", static_cast<int>(j));
    columns.emplace_back(name);
  }
  for (int32_t i = static_cast<int32_t>(rows.size()); i < model->num_rows; ++i) {
    std::snprintf(name, sizeof name, "AUXR%04d", static_cast<int>(i));
    rows.emplace_back(name);
  }
  // The pointers are taken only now that both lists are complete; a later emplace_back could move
  // the strings and leave the pointers dangling.
  std::vector<char *> column_names = pointers_to(columns);
  std::vector<char *> row_names = pointers_to(rows);
  return load_name_data(model, file.title.c_str(), file.objective_name.c_str(), "RHS", "RANGES",
                        "BOUNDS", row_names.data(), column_names.data(), nullptr);
}

// The stochastic parameters' names in index order, or no stochastic data at all.
int hand_over_stoc_names(SolverModel *model, const MpiFile &file) {
  if (file.stoc_params.empty()) {
    ZKfreeStocMemory(model);
    return ZKERR_NO_ERROR;
  }
  std::string text;
  std::vector<int32_t> offsets;
  // The names are packed into one buffer, each ended by a zero byte. The offset is recorded before
  // its name is appended: "A" and "BC" give offsets 0 and 2 and a size of 5.
  for (const std::string &name : file.stoc_params) {
    offsets.push_back(static_cast<int32_t>(text.size()));
    text.append(name).push_back('\0');
  }
  return spex_set_stoc_par_names(model, text.data(), static_cast<int64_t>(text.size()),
                                 offsets.data(), static_cast<int32_t>(offsets.size()));
}

// A parse error is reported with the line and text kept in the file record; for other codes the
// message is looked up by the code.
void log_failure(SolverModel *model, int rc, const MpiFile &file) {
  char text[512];
  if (rc == ZKERR_MPI_FILE_ERROR) {
    std::snprintf(text, sizeof text, "\n\nError in line %d: %s\n",
                  static_cast<int>(file.error_line), file.error_text.c_str());
  } else {
    model_error_message(model->env, rc, text);
  }
  model_forward_log_line(model, text);
}

// Each step runs only while rc is still zero, so the first failure decides the code returned and
// skips the later steps.
int read_into(SolverModel *model, const char *path) {
  MpiFile file;
  int rc = mpiread_parse(path, &file);
  if (rc == ZKERR_NO_ERROR) rc = load_code(model, file);
  if (rc == ZKERR_NO_ERROR) rc = load_names(model, file);
  if (rc == ZKERR_NO_ERROR) rc = hand_over_stoc_names(model, file);
  if (rc == ZKERR_NO_ERROR) {
    char text[80];
    std::snprintf(text, sizeof text, "Processed %d instructions in MPI format.\n",
                  static_cast<int>(file.code.size()));
    model_forward_log_line(model, text);
    mpsread_note_source(model, path);
    return rc;
  }
  // Whatever a failed read had loaded goes again; the parameters and routines stay.
  model_clear(model, 1);
  // A path that could not be opened is not noted as the model's source. Only a parse error carries
  // a line number and text to store for later queries.
  if (rc != ZKERR_CANNOT_OPEN_FILE) mpsread_note_source(model, path);
  if (rc == ZKERR_MPI_FILE_ERROR)
    mpsread_set_file_error(model, file.error_line, file.error_text.c_str());
  log_failure(model, rc, file);
  return rc;
}

}  // namespace

int mpiread_load_model(SolverModel *model, const char *path) {
  if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
  // This refusal comes before the stored file error is cleared, so a call on a loaded model leaves
  // the earlier error as it was.
  if (model->num_rows > 0 || model->num_cols > 0) return ZKERR_MODEL_ALREADY_LOADED;
  mpsread_clear_file_error(model);
  return read_into(model, path);
}

extern "C" ZK_API int ZKreadMPIFile(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int { return mpiread_load_model(model, path); });
}
