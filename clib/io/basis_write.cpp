// Writers of the two text forms of a basis.
//
// MPS basis model (the basis matrix as a fixed-column MPS model, every row an equation):
//   "NAME           %8s"        the model title, or NO_TITLE
//   "ROWS", " N  %8s"           the objective name, or OBJ
//   " E  %8s"                   per constraint: its name, or R%07d (the row index)
//   "COLUMNS"                   per basic column (name, or C%07d):
//     "    %8s"                   a column with cost 0 and no entries
//     "    %8s  %8s  %12s"        its cost on the objective row, when not 0
//     "    %8s  %8s  %12s   %8s  %12s"  its entries, two to a line ("    %8s  %8s  %12s" for a
//                                 last single one)
//                               per basic row i: its artificial A%07d (i) with 1 in row i
//   "RHS"                       empty
//   "BOUNDS", " FR BND1      %s" every basic column and every artificial is free
//   "ENDATA"
//
// Typed basis text: one line per column, then one per row: two blanks, the name left-aligned
// in w = 5 + max(8, longest variable or constraint name) characters, four blanks and the status
// token right-aligned in 22 characters: "ZK_BASTYPE_BAS " (basic, one trailing blank),
// ZK_BASTYPE_ATLO (-1), ZK_BASTYPE_ATUP (-2), ZK_BASTYPE_FNUL (-3), ZK_BASTYPE_SBAS (-4).
// A column without name reads "  C%-7d" (column number from 1), a row "R%-7d" (row index + 2).
//
// Numbers (%12s above) are written as the MPS writer's fixed format writes them: the shortest
// exact text when it fits in 12 columns, else the most digits that fit; never by the C locale.
#include "io/basis_write.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/error_path.h"
#include "io/mpswrite.h"
#include "model/handle_check.h"
#include "model/nlp_code.h"
#include "model/query_model.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "platform/atomic_file.h"
#include "zunka.h"

namespace {

// "%*s": `text` right-aligned in `width` characters.
std::string right(const std::string &text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// "%-*s": `text` left-aligned in `width` characters.
std::string left(const std::string &text, size_t width) {
  return text.size() >= width ? text : text + std::string(width - text.size(), ' ');
}

// A number right-aligned in 12 columns with as many digits as fit there (the MPS writer's fixed
// form), so that the basis matrix keeps the model's coefficients.
std::string number12(double value) {
  char buffer[kMpsNumberBytes];
  return right(mpswrite_format_fixed_number(value, buffer), 12);
}

// `prefix` followed by the index `value`, zero-padded to seven digits ("%07d") or left-aligned
// in seven characters ("%-7d").
std::string numbered(const char *prefix, int32_t value, bool zero_padded) {
  std::string digits = std::to_string(value);
  if (!zero_padded) return prefix + left(digits, 7);
  if (digits.size() < 7) digits.insert(0, 7 - digits.size(), '0');
  return prefix + digits;
}

// The stored name, or NULL when the model has none for this index (no names of the kind, or an
// empty one).
const char *stored_name(const char *text, const int32_t *offsets, int32_t i) {
  if (!text || !offsets) return nullptr;
  const char *name = text + offsets[i];
  return name[0] != '\0' ? name : nullptr;
}

const char *variable_name(const SolverModel *model, int32_t j) {
  return stored_name(model->varname_text, model->varname_offsets, j);
}

const char *constraint_name(const SolverModel *model, int32_t i) {
  return stored_name(model->conname_text, model->conname_offsets, i);
}

std::string name_or(const char *name, const char *fallback) {
  return name && name[0] != '\0' ? std::string(name) : std::string(fallback);
}

// A text file that remembers whether every write succeeded. It replaces the old file only when
// closed after a complete write; a file dropped without close() leaves the old one.
class TextOut {
 public:
  explicit TextOut(const char *file_name) : file_(file_name) {}

  bool is_open() const { return file_.file() != nullptr; }
  void line(const std::string &text) {
    std::FILE *file = file_.file();
    if (file && (std::fputs(text.c_str(), file) < 0 || std::fputc('\n', file) == EOF))
      failed_ = true;
  }
  // Closes the file; 0 when everything reached it, else 2002.
  int close() {
    if (failed_ || !file_.commit()) failed_ = true;
    return failed_ ? ZKERR_CANNOT_OPEN_FILE : 0;
  }

 private:
  platform::AtomicFile file_;
  bool failed_ = false;
};

// ---- MPS basis model ----------------------------------------------------------------------

std::string mps_row_name(const SolverModel *model, int32_t i) {
  const char *name = constraint_name(model, i);
  return name ? std::string(name) : numbered("R", i, true);
}

std::string mps_col_name(const SolverModel *model, int32_t j) {
  const char *name = variable_name(model, j);
  return name ? std::string(name) : numbered("C", j, true);
}

bool has_basis(const SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  return sol && sol->basis_status != kSolStatusNone && sol->col_basis &&
         (model->num_rows == 0 || sol->row_basis);
}

// The ROWS section; false when a row has a type the basis matrix cannot show.
bool write_mps_rows(TextOut *out, const SolverModel *model, const std::string &obj) {
  out->line("ROWS");
  out->line(" N  " + right(obj, 8));
  for (int32_t i = 0; i < model->num_rows; ++i) {
    char type = model->con_types ? model->con_types[i] : 'N';
    if (std::strchr("EGLR", type) == nullptr || type == '\0') return false;
    out->line(" E  " + right(mps_row_name(model, i), 8));
  }
  return true;
}

void write_mps_column(TextOut *out, const SolverModel *model, int32_t j, const std::string &obj) {
  const std::string name = right(mps_col_name(model, j), 8);
  const double cost = model->obj_coef ? model->obj_coef[j] : 0.0;
  const int32_t begin = model->col_begin[j], count = model->col_len[j];
  if (cost == 0.0 && count == 0) out->line("    " + name);
  if (cost != 0.0) out->line("    " + name + "  " + right(obj, 8) + "  " + number12(cost));
  auto entry = [&](int32_t k) {
    return right(mps_row_name(model, model->a_rows[k]), 8) + "  " + number12(model->a_values[k]);
  };
  int32_t k = begin;
  for (; k + 1 < begin + count; k += 2)
    out->line("    " + name + "  " + entry(k) + "   " + entry(k + 1));
  if (k < begin + count) out->line("    " + name + "  " + entry(k));
}

void write_mps_columns(TextOut *out, const SolverModel *model, const std::string &obj) {
  const LpSolution *sol = model->lp_solution;
  out->line("COLUMNS");
  for (int32_t j = 0; j < model->num_cols; ++j)
    if (sol->col_basis[j] >= 0) write_mps_column(out, model, j, obj);
  for (int32_t i = 0; i < model->num_rows; ++i)
    if (sol->row_basis[i] >= 0)
      out->line("    " + right(numbered("A", i, true), 8) + "  " +
                right(mps_row_name(model, i), 8) + "  " + number12(1.0));
}

void write_mps_bounds(TextOut *out, const SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  out->line("RHS");
  out->line("BOUNDS");
  for (int32_t j = 0; j < model->num_cols; ++j)
    if (sol->col_basis[j] >= 0) out->line(" FR BND1      " + mps_col_name(model, j));
  for (int32_t i = 0; i < model->num_rows; ++i)
    if (sol->row_basis[i] >= 0) out->line(" FR BND1      " + numbered("A", i, true));
  out->line("ENDATA");
}

// ---- Typed basis text ---------------------------------------------------------------------

size_t name_width(const SolverModel *model) {
  size_t longest = 8;
  for (int32_t j = 0; j < model->num_cols; ++j)
    if (const char *name = variable_name(model, j)) longest = std::max(longest, std::strlen(name));
  for (int32_t i = 0; i < model->num_rows; ++i)
    if (const char *name = constraint_name(model, i))
      longest = std::max(longest, std::strlen(name));
  return 5 + longest;
}

// The checks of the typed text: a purely linear model with data and a continuous solution.
int typed_text_allowed(const SolverModel *model) {
  if (!model->lp_solution) return ZKERR_INFO_NOT_AVAILABLE;
  int32_t continuous = 0, binary = 0, general = 0;
  if (query_data_readable(model) != 0 ||
      query_count_var_types(model, &continuous, &binary, &general) != 0)
    return ZKERR_INTERNAL_ERROR;
  const bool linear = model->qc_nz == 0 && model->num_cones == 0 && model->nlp_nz == 0 &&
                      model->nlp_obj_nz == 0 && !model_has_nonlinear_code(model);
  return linear ? 0 : ZKERR_INTERNAL_ERROR;
}

void write_typed_line(TextOut *out, const std::string &name, size_t width, int32_t status) {
  out->line("  " + left(name, width) + "    " + right(basis_status_token(status), 22));
}

void write_typed_lines(TextOut *out, const SolverModel *model) {
  const LpSolution *sol = model->lp_solution;
  const size_t width = name_width(model);
  for (int32_t j = 0; j < model->num_cols; ++j) {
    const char *name = variable_name(model, j);
    write_typed_line(out, name ? std::string(name) : "  " + numbered("C", j + 1, false), width,
                     sol->col_basis ? sol->col_basis[j] : -1);
  }
  for (int32_t i = 0; i < model->num_rows; ++i) {
    const char *name = constraint_name(model, i);
    write_typed_line(out, name ? std::string(name) : numbered("R", i + 2, false), width,
                     sol->row_basis ? sol->row_basis[i] : -1);
  }
}

}  // namespace

int mpswrite_basis_model(SolverModel *model, const char *file_name) {
  TextOut out(file_name);
  if (!out.is_open()) return ZKERR_CANNOT_OPEN_FILE;
  const std::string obj = name_or(model->obj_name, "OBJ");
  out.line("NAME           " + right(name_or(model->title, "NO_TITLE"), 8));
  if (!write_mps_rows(&out, model, obj) || !has_basis(model)) {
    out.close();
    return ZKERR_INCONSISTENT_MODEL;
  }
  write_mps_columns(&out, model, obj);
  write_mps_bounds(&out, model);
  return out.close();
}

int mpswrite_basis_text(SolverModel *model, const char *file_name) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  ZK_CALL(typed_text_allowed(model));
  TextOut out(file_name);
  if (!out.is_open()) return ZKERR_CANNOT_OPEN_FILE;
  write_typed_lines(&out, model);
  return out.close();
}

const char *basis_status_token(int32_t status) {
  switch (status) {
    case -1:
      return "ZK_BASTYPE_ATLO";
    case -2:
      return "ZK_BASTYPE_ATUP";
    case -3:
      return "ZK_BASTYPE_FNUL";
    case -4:
      return "ZK_BASTYPE_SBAS";
    default:
      return status >= 0 ? "ZK_BASTYPE_BAS " : "";
  }
}
