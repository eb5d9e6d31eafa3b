// Branching priorities of a model's variables, given as an array or read from a priority file.
//
// Priority file: plain text, one entry per line (lines are read in pieces of at most 254
// characters). A line holds a variable name (any run of non-blank characters) and a decimal
// integer priority, separated and surrounded by blanks; a line that does not hold both is
// ignored, and a later line for the same variable overwrites an earlier one.
#include <algorithm>
#include <charconv>
#include <cstdio>

#include "core/alloc.h"
#include "core/error_path.h"
#include "core/str_tok.h"
#include "model/handle_check.h"
#include "model/load_parts.h"
#include "model/model_free.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

constexpr const char *kBlanks = " \t\r\n\v\f";
constexpr int kLineBufferSize = 255;  // 254 characters and the NUL

// The priority array, made zero-filled (for every column the model has room for) when absent.
int ensure_priorities(SolverModel *model) {
  if (model->var_priorities) return 0;
  const int32_t room = std::max(model->col_capacity, model->num_cols);
  return mem_calloc_ints(&model->var_priorities, room, __FILE__, __LINE__);
}

// A decimal integer at the start of `text` (an optional sign, then digits); false when there
// is none or it does not fit an int.
bool leading_int(const char *text, int *value) {
  const char *begin = text[0] == '+' ? text + 1 : text;
  const char *end = begin;
  while (*end) ++end;
  return std::from_chars(begin, end, *value).ec == std::errc();
}

// Reads the lines of `file` into the priorities. Returns 0, or the code of the first failed
// name look-up (which ends the reading).
int read_priority_lines(SolverModel *model, std::FILE *file) {
  char line[kLineBufferSize];
  while (std::fgets(line, sizeof line, file)) {
    char *rest = nullptr;
    const char *name = str_tok(line, kBlanks, &rest);
    const char *number = name ? str_tok(nullptr, kBlanks, &rest) : nullptr;
    int priority = 0;
    if (!number || !leading_int(number, &priority)) continue;
    int col = -1;
    ZK_CALL(query_variable_index(model, name, &col));
    if (priority > 0) model->var_priorities[col] = priority;
  }
  return 0;
}

}  // namespace

int load_var_priorities(SolverModel *model, int *priorities) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (!priorities) {
    mem_free_and_null(&model->var_priorities);
    return 0;
  }
  // Every value is checked before the first is stored, so that a refused array changes nothing.
  if (std::any_of(priorities, priorities + model->num_cols, [](int p) { return p < 0; }))
    return ZKERR_INDEX_OUT_OF_RANGE;
  if (ensure_priorities(model) != 0) return ZKERR_OUT_OF_MEMORY;
  std::copy(priorities, priorities + model->num_cols, model->var_priorities);
  return 0;
}

extern "C" ZK_API int ZKloadVarPriorities(SolverModel *model, int *priorities) {
  return zk_boundary([&]() -> int { return load_var_priorities(model, priorities); });
}

extern "C" ZK_API int ZKreadVarPriorities(SolverModel *model, const char *file_name) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !file_name) return ZKERR_NULL_POINTER;
    // The file is opened before the priorities are reset, so that a missing file loses none.
    std::FILE *file = std::fopen(file_name, "r");
    if (!file) return ZKERR_CANNOT_OPEN_FILE;
    if (ensure_priorities(model) != 0) {
      std::fclose(file);
      return ZKERR_OUT_OF_MEMORY;
    }
    std::fill(model->var_priorities, model->var_priorities + model->num_cols, 0);
    int rc = read_priority_lines(model, file);
    model_free_varhash(model);
    std::fclose(file);
    return rc;
  });
}
