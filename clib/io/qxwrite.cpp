// ZKwriteTARPOFile: a model's linear and quadratic objective and constraints, bounds and integer
// declarations written as a model text of the modelling language:
//
//   model:
//   [OBJ] min=                       (max= for a maximization)
//      +3 * X                        one line per column with a non-zero cost
//   +4                               the objective constant, when it is not zero
//      +0.5 * (                      the quadratic block, when there is one: each term once,
//      +6 * X *Y                     an off-diagonal term at twice its stored value
//     ) ;
//   [CAP]   +1 * X                   per row with entries or quadratic terms: its label, the
//      +1 * Y                        entries in column order, the quadratic block, and the
//      < 100;                        relation with the right-hand side
//   @FREE (       X);                bounds: free columns, and other bounds than [0, inf) with
//   @BND  (-1e+20,       Y,5);       infinite ones written as -1e20 and 1e20
//   @GIN (       Z);  @BIN (       W);
//   end
//
// Numbers are the shortest texts that read back as the same double. Names are written whole; a
// kind of names (rows, columns) of which one is no identifier of the
// language (a letter, then letters, digits and "_") or two would be one (the language does not
// tell case apart) is written under "R%07d" or "C%07d" as a whole.
#include <charconv>
#include <cstdio>
#include <string>
#include <unordered_set>

#include "core/error_path.h"
#include "io/mpswrite_int.h"
#include "model/handle_check.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "platform/atomic_file.h"
#include "zunka.h"

namespace {

constexpr size_t kIdentifierChars = 64;

std::string number(double value) {
  char text[40];
  auto [end, ec] = std::to_chars(text, text + sizeof text - 1, value);
  (void)ec;  // the buffer holds every shortest double text
  *end = '\0';
  return text;
}

std::string signed_number(double value) {
  std::string text = number(value);
  return text[0] == '-' ? text : "+" + text;
}

bool is_identifier(const std::string &name) {
  if (name.empty() || name.size() > kIdentifierChars) return false;
  auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (!letter(name[0])) return false;
  for (char c : name)
    if (!letter(c) && !(c >= '0' && c <= '9') && c != '_') return false;
  return true;
}

// The names of one kind as written: the model's own, or all default names.
void identifiers_or_default(std::vector<std::string> *names, char prefix) {
  std::unordered_set<std::string> seen;
  bool own = true;
  for (const std::string &name : *names) {
    std::string folded = name;
    for (char &c : folded)
      if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    own = own && is_identifier(name) && seen.insert(folded).second;
  }
  if (own) return;
  for (size_t i = 0; i < names->size(); ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%07d", prefix, static_cast<int>(i));
    (*names)[i] = text;
  }
}

char relation_of(char type) {
  return type == 'L' ? '<' : type == 'E' ? '=' : type == 'G' ? '>' : 0;
}

// The quadratic terms of `row` (-1: the objective) as "0.5 * ( ... )", each off-diagonal term
// once at twice its stored value.
void write_quadratic_block(const MpsWriteModel &m, int row, std::string *out) {
  bool any = false;
  for (size_t k = 0; k < m.quadratic_rows.size(); ++k) {
    if (m.quadratic_rows[k] != row) continue;
    if (!any) *out += "   +0.5 * (\n";
    any = true;
    const std::string &a = m.col_names[static_cast<size_t>(m.quadratic_cols1[k])];
    const std::string &b = m.col_names[static_cast<size_t>(m.quadratic_cols2[k])];
    double value = m.quadratic_values[k] * (a != b ? 2.0 : 1.0);
    *out += "   " + signed_number(value) + " * " + a + " *" + b + "\n";
  }
  if (any) *out += "  ) ";
}

bool has_quadratic(const MpsWriteModel &m, int row) {
  for (int r : m.quadratic_rows)
    if (r == row) return true;
  return false;
}

std::string padded(const std::string &name) {
  return name.size() >= 8 ? name : std::string(8 - name.size(), ' ') + name;
}

std::string model_text(const MpsWriteModel &m, double infinity) {
  std::string out = "model:\n";
  out += m.sense == 1 ? "[OBJ] min=\n" : "[OBJ] max=\n";
  for (int j = 0; j < m.num_cols; ++j)
    if (m.costs[j] != 0.0) out += "   " + signed_number(m.costs[j]) + " * " + m.col_names[j] + "\n";
  if (m.objective_constant != 0.0) out += signed_number(m.objective_constant) + "\n";
  write_quadratic_block(m, -1, &out);
  out += ";\n";
  std::vector<std::vector<int>> row_entries(static_cast<size_t>(m.num_rows));
  std::vector<int> col_of(m.row_indices.size());
  for (int j = 0; j < m.num_cols; ++j)
    for (int k = m.col_begins[j]; k < m.col_begins[j] + m.col_lengths[j]; ++k) {
      row_entries[static_cast<size_t>(m.row_indices[k])].push_back(k);
      col_of[static_cast<size_t>(k)] = j;
    }
  for (int i = 0; i < m.num_rows; ++i) {
    const auto &entries = row_entries[static_cast<size_t>(i)];
    if (entries.empty() && !has_quadratic(m, i)) continue;
    out += "[" + m.row_names[i] + "]";
    for (int k : entries)
      out += "   " + signed_number(m.values[k]) + " * " + m.col_names[col_of[k]] + "\n";
    write_quadratic_block(m, i, &out);
    out += std::string("   ") + relation_of(m.row_types[i]) + " " + number(m.rhs[i]) + ";\n";
  }
  for (int j = 0; j < m.num_cols; ++j) {
    const std::string name = padded(m.col_names[j]);
    if (m.lower[j] <= -infinity && m.upper[j] >= infinity) {
      out += "@FREE (" + name + ");\n";
    } else if (m.lower[j] != 0.0 || m.upper[j] != infinity) {
      double lower = m.lower[j] < -1e20 ? -1e20 : m.lower[j];
      double upper = m.upper[j] > 1e20 ? 1e20 : m.upper[j];
      out += "@BND  (" + number(lower) + "," + name + "," + number(upper) + ");\n";
    }
  }
  for (int j = 0; j < m.num_cols; ++j) {
    const char type = m.col_types[j];
    if (type != 'I' && type != 'B') continue;
    const bool general = type == 'I' && !(m.lower[j] == 0.0 && m.upper[j] == 1.0);
    out += std::string(general ? "@GIN (" : "@BIN (") + padded(m.col_names[j]) + ");\n";
  }
  out += "\nend\n";
  return out;
}

int write_tarpo(SolverModel *model, const char *path) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  MpsWriteModel m;
  ZK_CALL(mpswrite_take_model(model, false, &m));
  if (!path) return 0;
  if (m.sense != 1 && m.sense != -1) return ZKERR_BAD_OBJECTIVE_SENSE;
  for (char type : m.row_types)
    if (!relation_of(type)) return ZKERR_BAD_CONSTRAINT_TYPE;
  identifiers_or_default(&m.row_names, 'R');
  identifiers_or_default(&m.col_names, 'C');
  const std::string text = model_text(m, model->env ? model->env->infinity : kSolverInfinity);
  return platform::replaceFile(path, text) ? 0 : ZKERR_CANNOT_OPEN_FILE;
}

}  // namespace

extern "C" ZK_API int ZKwriteTARPOFile(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int { return write_tarpo(model, path); });
}
