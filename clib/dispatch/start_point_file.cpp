// ZKreadVarStartPoint: the start point of a model's variables read from a start-point file,
// together with an optional starting basis.
//
// Start-point file: plain text read in lines of at most 254 characters. Leading blanks are
// skipped; a line whose first other character is '!' or '*' is a comment. A data line holds up
// to four blank-separated fields: name, value, a field that is not used, and a basis status
// token (ZK_BASTYPE_BAS, ZK_BASTYPE_ATLO, ZK_BASTYPE_ATUP, ZK_BASTYPE_FNUL, ZK_BASTYPE_SBAS,
// matched exactly; another token is logged and read as ZK_BASTYPE_ATLO). Lines with fewer than
// two fields are skipped. While fewer than n values have been stored a data line names a
// variable, whose start value it gives (text that is no number gives 0); after that every data
// line names a constraint, whose value is not used. A line with an unknown name is logged and
// skipped.
//
// Every column and row must have a status once one line carries one; the basis is then
// loaded through load_install_basis.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>

#include "core/error_path.h"
#include "core/str_tok.h"
#include "dispatch/basis_install.h"
#include "model/handle_check.h"
#include "model/log_callbacks.h"
#include "model/model_free.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "zunka.h"

namespace {

constexpr const char *kBlanks = " \t\r\n\v\f";
constexpr int kLineBufferSize = 255;  // 254 characters and the NUL
constexpr int kMaxFields = 4;
// A status table entry no line has given.
constexpr int32_t kNoStatus = std::numeric_limits<int32_t>::min();

void log_line(SolverModel *model, const std::string &text) {
  model_forward_log_line(model, text.c_str());
}

// The leading decimal number of `text`, or 0 when it starts with none.
double leading_number(const char *text) {
  const char *begin = text[0] == '+' ? text + 1 : text;
  double value = 0.0;
  auto result = std::from_chars(begin, begin + std::strlen(begin), value);
  return result.ec == std::errc() ? value : 0.0;
}

// The status a token names, or 1 when it names none.
int32_t status_of_token(const char *token) {
  static const struct {
    const char *name;
    int32_t status;
  } kTokens[] = {{"ZK_BASTYPE_BAS", ZK_BASTYPE_BAS},
                 {"ZK_BASTYPE_ATLO", ZK_BASTYPE_ATLO},
                 {"ZK_BASTYPE_ATUP", ZK_BASTYPE_ATUP},
                 {"ZK_BASTYPE_FNUL", ZK_BASTYPE_FNUL},
                 {"ZK_BASTYPE_SBAS", ZK_BASTYPE_SBAS}};
  for (const auto &t : kTokens)
    if (std::strcmp(token, t.name) == 0) return t.status;
  return 1;
}

// What the reading of a file gathers.
struct StartPointRead {
  int32_t line_number = 0;
  int32_t stored = 0;           // variable values stored so far
  int last_lookup = 0;          // result of the last name look-up
  int32_t *statuses = nullptr;  // n + basis rows entries, made on the first status
  int32_t num_statuses = 0;
};

int ensure_status_table(SolverModel *model, StartPointRead *r) {
  if (r->statuses) return 0;
  r->num_statuses = model->num_cols + basis_row_count(model);
  if (mem_alloc_ints(&r->statuses, r->num_statuses, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  std::fill(r->statuses, r->statuses + r->num_statuses, kNoStatus);
  return 0;
}

int32_t read_status(SolverModel *model, const StartPointRead &r, const char *token,
                    bool variable_line) {
  int32_t status = status_of_token(token);
  if (status <= 0) return status;
  log_line(model, std::string(variable_line ? "\nUnknown column basis status "
                                            : "\nUnknown row basis status ") +
                      token + " at line " + std::to_string(r.line_number));
  return ZK_BASTYPE_ATLO;
}

// Splits a line into at most kMaxFields fields; returns their number (0 for a comment).
int split_fields(char *line, char *fields[kMaxFields]) {
  char *p = line + std::strspn(line, kBlanks);
  if (*p == '!' || *p == '*') return 0;
  char *rest = nullptr;
  int count = 0;
  for (char *f = str_tok(p, kBlanks, &rest); f && count < kMaxFields;
       f = str_tok(nullptr, kBlanks, &rest))
    fields[count++] = f;
  return count;
}

// Takes one line. Returns 0 or 2001.
int take_line(SolverModel *model, StartPointRead *r, char *line) {
  char *fields[kMaxFields];
  const int count = split_fields(line, fields);
  if (count < 2) return 0;
  const bool variable_line = r->stored < model->num_cols;
  int index = -1;
  r->last_lookup = variable_line ? query_variable_index(model, fields[0], &index)
                                 : query_constraint_index(model, fields[0], &index);
  if (r->last_lookup != 0) {
    log_line(model, std::string("\nSkipping unknown token ") + fields[0]);
    return 0;
  }
  if (variable_line) {
    model->start_point[index] = leading_number(fields[1]);
    ++r->stored;
  }
  if (count < kMaxFields) return 0;
  if (ensure_status_table(model, r) != 0) return ZKERR_OUT_OF_MEMORY;
  r->statuses[variable_line ? index : model->num_cols + index] =
      read_status(model, *r, fields[3], variable_line);
  return 0;
}

int read_start_point_lines(SolverModel *model, std::FILE *file, StartPointRead *r) {
  char line[kLineBufferSize];
  while (std::fgets(line, sizeof line, file)) {
    ++r->line_number;
    ZK_CALL(take_line(model, r, line));
  }
  return 0;
}

// Loads the basis the lines gave; a column or row without status makes it incomplete (2044).
int install_read_basis(SolverModel *model, const StartPointRead &r) {
  const bool complete =
      std::find(r.statuses, r.statuses + r.num_statuses, kNoStatus) == r.statuses + r.num_statuses;
  int rc = complete ? load_install_basis(model, r.statuses, r.statuses + model->num_cols)
                    : ZKERR_BAD_BASIS;
  if (rc != 0) log_line(model, "\nFailed loading the given basis in file.");
  return rc;
}

}  // namespace

extern "C" ZK_API int ZKreadVarStartPoint(SolverModel *model, const char *file_name) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !file_name) return ZKERR_NULL_POINTER;
    log_line(model, std::string("\n\nReading initial solution from file ") + file_name);
    // The file is opened before the values are reset, so that a missing file loses none.
    std::FILE *file = std::fopen(file_name, "r");
    if (!file) {
      log_line(model, std::string("\nFailed to open ") + file_name);
      return ZKERR_CANNOT_OPEN_FILE;
    }
    if (ensure_start_point(model) != 0) {
      std::fclose(file);
      return ZKERR_OUT_OF_MEMORY;
    }
    std::fill(model->start_point, model->start_point + model->num_cols, 0.0);
    StartPointRead r;
    int rc = read_start_point_lines(model, file, &r);
    model_free_varhash(model);
    std::fclose(file);
    if (rc == 0) rc = r.statuses ? install_read_basis(model, r) : r.last_lookup;
    std::free(r.statuses);
    return rc;
  });
}
