// ZKwriteZUNKAFile: a model's linear and integer part written in the library's own text format,
// which lpread_ztx.cpp describes and reads. The file:
//
//   MINIMIZE | MAXIMIZE
//      <number> <column>          every column in order, zero costs included, so that the
//                                 columns read back in the same order
//      <number>                   the objective constant, when it is not zero
//   (blank line) SUBJECT TO
//   <row>)   <number> <column>    per row its label and first entry, its other entries one per
//      <number> <column>          line, then the relation (<, =, >) and the right-hand side;
//      < <number>                 a row without entries gets its label on a line of its own
//   (blank line) END
//   FREE <column> | SLB <column> <number> and SUB <column> <number>   bounds other than [0, inf)
//   INT <column> | GIN <column>   integer columns with bounds [0, 1] (binary) and the others
//
// Numbers are the shortest texts that read back as the same double, with a sign ("+1.",
// "-2.5", "+1e-20"). Names are written whole; a kind of names (rows, columns) of which one cannot
// be read back as itself (see ztx_name_is_legal) is written under default names "R%07d" and
// "C%07d" as a whole.
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <unordered_set>

#include "core/error_path.h"
#include "io/lpread.h"
#include "io/lpwrite.h"
#include "io/mpswrite_int.h"
#include "model/handle_check.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "platform/atomic_file.h"
#include "zunka.h"

namespace {

// Whether `name` reads back as itself from a .ztx text. A column name begins with the reader's
// name-start set without the point (a point begins a value); a row name is a label, taken up to
// the ")" it ends with. Neither holds a blank, a control character, the comment mark "!" or ")",
// and a column name none of the reader's name delimiters.
bool ztx_name_is_legal(const std::string &name, bool column) {
  if (name.empty() || name.size() > static_cast<size_t>(kTextNameChars)) return false;
  for (char k : name)
    if (k <= ' ' || k > '~' || k == '!' || k == ')') return false;
  if (!column) return true;
  const char c = name[0];
  const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
  if (!letter && std::strchr("\"#$%&(:,;?@_'`{}~", c) == nullptr) return false;
  return name.find_first_of("+-<>=") == std::string::npos;
}

// The names of one kind as written: the model's own when all are legal and distinct, else the
// default names.
void legal_or_default(std::vector<std::string> *names, bool column) {
  std::unordered_set<std::string> seen;
  bool own = true;
  for (const std::string &name : *names)
    own = own && ztx_name_is_legal(name, column) && seen.insert(name).second;
  if (own) return;
  for (size_t i = 0; i < names->size(); ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%c%07d", column ? 'C' : 'R', static_cast<int>(i));
    (*names)[i] = text;
  }
}

char relation_of(char type) {
  return type == 'L' ? '<' : type == 'E' ? '=' : type == 'G' ? '>' : 0;
}

}  // namespace

std::string lpwrite_number(double value) {
  char text[40];
  text[0] = value < 0 ? '-' : '+';
  auto [end, ec] = std::to_chars(text + 1, text + sizeof text - 2, value < 0 ? -value : value);
  (void)ec;  // the buffer holds every shortest double text
  *end = '\0';
  std::string out(text);
  if (out.find_first_of(".en") == std::string::npos) out += '.';
  return out;
}

namespace {

int lpwrite_ztx(SolverModel *model, const char *path) {
  MpsWriteModel m;
  ZK_CALL(mpswrite_take_model(model, false, &m));
  if (m.sense != 1 && m.sense != -1) return ZKERR_BAD_OBJECTIVE_SENSE;
  for (char type : m.row_types)
    if (!relation_of(type)) return ZKERR_BAD_CONSTRAINT_TYPE;
  legal_or_default(&m.row_names, false);
  legal_or_default(&m.col_names, true);
  const double infinity = model->env ? model->env->infinity : kSolverInfinity;

  // Row-wise entries, in ascending column order within each row.
  std::vector<std::vector<int>> row_entries(static_cast<size_t>(m.num_rows));
  for (int j = 0; j < m.num_cols; ++j)
    for (int k = m.col_begins[j]; k < m.col_begins[j] + m.col_lengths[j]; ++k)
      row_entries[static_cast<size_t>(m.row_indices[k])].push_back(k);

  std::string out = m.sense == 1 ? "MINIMIZE\n" : "MAXIMIZE\n";
  for (int j = 0; j < m.num_cols; ++j)
    out += "   " + lpwrite_number(m.costs[j]) + " " + m.col_names[j] + "\n";
  if (m.objective_constant != 0.0) out += "   " + lpwrite_number(m.objective_constant) + "\n";
  out += "\nSUBJECT TO\n";
  std::vector<int> col_of(m.row_indices.size());
  for (int j = 0; j < m.num_cols; ++j)
    for (int k = m.col_begins[j]; k < m.col_begins[j] + m.col_lengths[j]; ++k) col_of[k] = j;
  for (int i = 0; i < m.num_rows; ++i) {
    const auto &entries = row_entries[static_cast<size_t>(i)];
    out += m.row_names[i] + ")";
    if (entries.empty()) out += "\n";
    for (int k : entries)
      out += "   " + lpwrite_number(m.values[k]) + " " + m.col_names[col_of[k]] + "\n";
    out +=
        std::string("   ") + relation_of(m.row_types[i]) + " " + lpwrite_number(m.rhs[i]) + " \n";
  }
  out += "\nEND\n";
  char line[400];
  for (int j = 0; j < m.num_cols; ++j) {
    const char *name = m.col_names[j].c_str();
    if (m.lower[j] <= -infinity && m.upper[j] >= infinity) {
      std::snprintf(line, sizeof line, "FREE %8s\n", name);
      out += line;
      continue;
    }
    if (m.lower[j] != 0.0) {
      double lower = m.lower[j] <= -infinity ? -1e30 : m.lower[j];
      std::snprintf(line, sizeof line, "SLB   %8s %s\n", name, lpwrite_number(lower).c_str());
      out += line;
    }
    if (m.upper[j] < 1e30) {
      std::snprintf(line, sizeof line, "SUB   %s %s\n", name, lpwrite_number(m.upper[j]).c_str());
      out += line;
    }
  }
  for (int j = 0; j < m.num_cols; ++j) {
    const char type = m.col_types[j];
    if (type != 'I' && type != 'B') continue;
    // INT reads back as a binary with bounds [0, 1]; GIN as an integer column keeping the bounds
    // written above. So a binary fixed at 0 or 1 is written GIN: as INT its fixing would be lost.
    const bool binary_bounds = m.lower[j] == 0.0 && m.upper[j] == 1.0;
    std::snprintf(line, sizeof line, "%s  %8s\n", binary_bounds ? "INT" : "GIN",
                  m.col_names[j].c_str());
    out += line;
  }

  return platform::replaceFile(path, out) ? 0 : ZKERR_CANNOT_OPEN_FILE;
}

}  // namespace

int lpwrite_model_file(SolverModel *model, const char *path) {
  if (!model_is_valid(model) || !path) return ZKERR_NULL_POINTER;
  if (model->status == kModelStatusNoData) return ZKERR_MODEL_NOT_LOADED;
  return lpwrite_ztx(model, path);
}

extern "C" ZK_API int ZKwriteZUNKAFile(SolverModel *model, const char *path) {
  return zk_boundary([&]() -> int { return lpwrite_model_file(model, path); });
}
