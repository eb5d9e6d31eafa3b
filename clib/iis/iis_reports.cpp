// The reports of the last irreducible infeasible or unbounded set. The IIS report of a linear
// model is a commented row-oriented text model: the rows of the set with a dummy objective, then
// advice on the bounds; a MIP, quadratic or cone model is written whole as an MPS file whose rows
// outside the set are free. The IUS report writes every row over the columns of the set.
//
// A report is composed in full before its file is opened, so that a refused report leaves an
// existing file of the same name as it was.
#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "dispatch/version_info.h"
#include "iis/iis_work.h"
#include "io/mpiwrite.h"
#include "io/mpswrite.h"
#include "io/mpswrite_int.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/solution_records.h"
#include "model/solver_env.h"
#include "platform/atomic_file.h"
#include "zunka.h"

namespace {

constexpr double kReportInfinity = 1e30;

// A number in fixed notation with `digits` decimals, independent of the C locale.
std::string fixed_text(double value, int digits, bool sign) {
  char text[400];
  auto [end, ec] = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, digits);
  (void)ec;  // the buffer holds every finite double at up to 16 decimals
  std::string out(text, end);
  if (sign && value >= 0 && out[0] != '-') out.insert(out.begin(), '+');
  return out;
}

// A bound of the unanalysed-bounds section: 16 decimals without the trailing zeros, the point
// kept ("2.5", "3.").
std::string trimmed_number(double value) {
  std::string out = fixed_text(value, 16, false);
  out.erase(out.find_last_not_of('0') + 1);
  return out;
}

std::string padded(const std::string &text, size_t width) {
  return text.size() >= width ? text : std::string(width - text.size(), ' ') + text;
}

// The model's name of a row or column without the blanks that pad it; empty when it has none.
std::string model_name(SolverModel *model, bool row, int index) {
  char name[1024] = "";
  const int rc =
      row ? query_constraint_name(model, index, name) : query_variable_name(model, index, name);
  if (rc != 0) return "";
  std::string text = name;
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

std::string numbered(char prefix, int index) {
  char text[32];
  std::snprintf(text, sizeof text, "%c%07d", prefix, index);
  return text;
}

// The row's label: its name with blanks as "_" and ")", or "R%07d)" on a line of its own.
std::string row_label(SolverModel *model, int row, bool clean) {
  std::string name = model_name(model, true, row);
  if (name.empty()) return numbered('R', row) + ")\n";
  for (char &c : name)
    if (c == ' ') c = '_';
  return (clean ? iisius_clean_name(name) : name) + ")";
}

char relation_of(char type) {
  return type == 'L' ? '<' : type == 'E' ? '=' : type == 'G' ? '>' : 0;
}

// Per row, its entries (column, value) in ascending column order.
std::vector<std::vector<std::pair<int, double>>> row_copy(const MpsWriteModel &m) {
  std::vector<std::vector<std::pair<int, double>>> rows(static_cast<size_t>(m.num_rows));
  for (int j = 0; j < m.num_cols; ++j)
    for (int k = m.col_begins[j]; k < m.col_begins[j] + m.col_lengths[j]; ++k)
      rows[static_cast<size_t>(m.row_indices[k])].emplace_back(j, m.values[k]);
  return rows;
}

std::string relation_line(char type, double rhs) {
  return std::string("   ") + relation_of(type) + " " + fixed_text(rhs, 6, false) + "\n";
}

int write_text(const std::string &path, const std::string &text) {
  return platform::replaceFile(path, text) ? 0 : ZKERR_CANNOT_OPEN_FILE;
}

int param(SolverModel *model, int id) {
  int value = 0;
  model_get_int_param(model, id, &value);
  return value;
}

std::string header(SolverModel *model, const IisResult &iis) {
  char version[256] = "", build[256] = "";
  version_info_get(version, build);
  std::string build_text;
  for (const char *c = build; *c; ++c) {
    build_text += *c;
    if (*c == '\n') build_text += "!  ";
  }
  const std::string dashes(66, '-');
  std::string out = "\n\n! " + dashes + "\n! " + " IIS Report by\n! " + " ZUNKA API v. " + version +
                    " (Built " + build_text + ")\n! " + dashes + "\n\n";
  char line[128];
  const struct {
    const char *label;
    int value;
  } items[] = {{"Filter algorithm     ", param(model, ZK_IPARAM_IIS_METHOD)},
               {"Infeasibility norm   ", param(model, ZK_IPARAM_IIS_INFEAS_NORM)},
               {"Analysis level       ", iis.search_level},
               {"Sensitivity filter   ", param(model, ZK_IPARAM_IIS_USE_SFILTER)},
               {nullptr, 0},
               {"Necessary rows       ", iis.num_iis_rows},
               {"Necessary cols       ", iis.num_iis_bnds},
               {"Sufficient rows      ", iis.num_suf_rows},
               {"Sufficient cols      ", iis.num_suf_bnds}};
  for (const auto &item : items) {
    if (!item.label) {
      out += "\n\n";
      continue;
    }
    std::snprintf(line, sizeof line, "! %s: %d\n", item.label, item.value);
    out += line;
  }
  return out + "\n\n";
}

std::string bound_line(const char *kind, const std::string &name, double value) {
  return std::string(kind) + padded(name, 8) + " " + fixed_text(value, 6, false) + "\n";
}

// The bound sections of a report whose bounds were analysed: the bounds of the set, the advice
// to free the opposite bounds, and the columns with no bound in the set.
std::string analysed_bounds(const MpsWriteModel &m, const IisResult &iis,
                            const std::vector<std::string> &names) {
  std::string out;
  for (int j = 0; j < iis.num_iis_bnds; ++j) {
    if (j == 0 && iis.num_suf_bnds > 0) out += "! The sufficient variable bounds in the IIS:\n";
    if (j == iis.num_suf_bnds) out += "! The necessary variable bounds in the IIS:\n";
    const int c = iis.bnd_cols[j], t = iis.bnd_types[j];
    out += t < 0 ? bound_line("SLB  ", names[c], m.lower[c])
                 : bound_line(t > 0 ? "SUB  " : "!!!  ", names[c], m.upper[c]);
  }
  out +=
      "\n\n! Variables whose lower or upper bounds are part of\n! the IIS should have the opposite "
      "bounds set to infinity.\n\n";
  std::vector<char> in_set(static_cast<size_t>(m.num_cols), 0);
  for (int j = 0; j < iis.num_iis_bnds; ++j) {
    const int c = iis.bnd_cols[j], t = iis.bnd_types[j];
    in_set[static_cast<size_t>(c)] = 1;
    out += t < 0   ? bound_line("SUB  ", names[c], kReportInfinity)
           : t > 0 ? bound_line("SLB  ", names[c], -kReportInfinity)
                   : bound_line("!!!  ", names[c], m.upper[c]);
  }
  out +=
      "\n\n! Variables whose lower and upper bounds are not \n! part of the IIS should be set as "
      "free variables..\n\n";
  for (int c = 0; c < m.num_cols; ++c)
    if (!in_set[static_cast<size_t>(c)]) out += "FREE " + padded(names[c], 8) + "\n";
  return out;
}

// The bound section of a report whose bounds were not analysed: every column's own bounds and
// integrality.
std::string unanalysed_bounds(const MpsWriteModel &m, const std::vector<std::string> &names,
                              double infinity) {
  std::string out =
      "\n\n! Variable bounds were not included in the analysis,\n! hence they remain "
      "unchanged.\n\n";
  for (int c = 0; c < m.num_cols; ++c) {
    const double lo = m.lower[c], up = m.upper[c];
    if (lo <= -infinity && up >= infinity) {
      out += "FREE " + padded(names[c], 8) + "\n";
      continue;
    }
    if (lo != 0.0)
      out += "SLB   " + padded(names[c], 8) + " " +
             trimmed_number(lo <= -infinity ? -kReportInfinity : lo) + "\n";
    if (up < kReportInfinity) out += "SUB   " + names[c] + " " + trimmed_number(up) + "\n";
  }
  for (int c = 0; c < m.num_cols; ++c) {
    const char type = m.col_types[c];
    if (type != 'I' && type != 'B') continue;
    const bool binary = type == 'B' || (m.lower[c] == 0.0 && m.upper[c] == 1.0);
    out += (binary ? "INT  " : "GIN  ") + padded(names[c], 8) + "\n";
  }
  return out;
}

int iis_text_report(SolverModel *model, const IisResult &iis, const char *path) {
  MpsWriteModel m;
  if (int rc = mpswrite_take_model(model, false, &m); rc != 0) return rc;
  if (m.sense != 1 && m.sense != -1) return ZKERR_BAD_OBJECTIVE_SENSE;
  std::vector<std::string> names(static_cast<size_t>(m.num_cols));
  for (int c = 0; c < m.num_cols; ++c) {
    std::string name = model_name(model, false, c);
    names[c] = iisius_clean_name(name.empty() ? numbered('C', c) : name);
  }
  const auto rows = row_copy(m);
  std::string out = header(model, iis);
  out += m.sense == 1 ? "MINIMIZE  0 DUMMY\n" : "MAXIMIZE  0 DUMMY\n";
  out += "\nSUBJECT TO\n";
  for (int k = 0; k < iis.num_iis_rows; ++k) {
    const int r = iis.rows[k];
    if (k == 0 && iis.num_suf_rows > 0) out += "! The sufficient rows in the IIS:\n";
    if (k == iis.num_suf_rows) out += "! The necessary rows in the IIS:\n";
    if (!relation_of(m.row_types[r])) return ZKERR_BAD_CONSTRAINT_TYPE;
    out += row_label(model, r, true);
    for (const auto &[c, value] : rows[static_cast<size_t>(r)])
      out += "   " + fixed_text(value, 6, true) + " " + names[c] + "\n";
    out += relation_line(m.row_types[r], m.rhs[r]);
  }
  out += "\nEND\n";
  const double infinity = model->env ? model->env->infinity : kReportInfinity;
  out += iis.search_level & (2 | 8) ? analysed_bounds(m, iis, names)
                                    : unanalysed_bounds(m, names, infinity);
  return write_text(path, out);
}

// The path with its extension replaced by `extension` (".mps"), or the extension appended when
// the file name has none; a point in a folder's name is not an extension.
std::string with_extension(const std::string &path, const char *extension) {
  const size_t slash = path.find_last_of("/\\");
  const size_t dot = path.find_last_of('.');
  const bool has_dot = dot != std::string::npos && (slash == std::string::npos || dot > slash);
  return (has_dot ? path.substr(0, dot) : path) + extension;
}

// The whole model as a model file (MPS, or MPI for a model of instruction lists) in which only
// the rows of the set keep their types: the writers are handed the types to write, and the model
// is only read.
int iis_model_report(SolverModel *model, const IisResult &iis, const char *path, bool mpi) {
  const int m = model->num_rows;
  std::vector<char> types(static_cast<size_t>(m) + 1, 'N');
  for (int k = 0; k < iis.num_iis_rows; ++k) types[iis.rows[k]] = model->con_types[iis.rows[k]];
  types[m] = '\0';
  if (mpi)
    return mpiwrite_model_file_with_row_types(model, with_extension(path, ".mpi").c_str(),
                                              types.data());
  return mpswrite_model_file_with_row_types(model, with_extension(path, ".mps").c_str(), 0,
                                            types.data());
}

}  // namespace

std::string iisius_clean_name(const std::string &name) {
  std::string out = name;
  for (char &c : out)
    if (c != '\0' && std::strchr("#+-.[]", c)) c = '_';
  if (!out.empty() && out[0] >= '0' && out[0] <= '9') out.insert(out.begin(), 'V');
  return out;
}

int iis_write_report(SolverModel *model, const char *path) {
  const IisResult *iis = model->iis_result;
  if (!iis || iis->busy) return ZKERR_INFO_NOT_AVAILABLE;
  if (iis->num_iis_rows < 1 && iis->num_iis_bnds < 1) return ZKERR_INFO_NOT_AVAILABLE;
  if (!iis->is_lp) return iis_model_report(model, *iis, path, iis->is_nlp);
  return iis_text_report(model, *iis, path);
}

int ius_write_report(SolverModel *model, const char *path) {
  const IusResult *ius = model->ius_result;
  if (!ius || ius->busy) return ZKERR_INFO_NOT_AVAILABLE;
  MpsWriteModel m;
  if (int rc = mpswrite_take_model(model, false, &m); rc != 0) return rc;
  if (m.sense != 1 && m.sense != -1) return ZKERR_BAD_OBJECTIVE_SENSE;
  // 1 sufficient, 2 necessary, 0 outside the set.
  std::vector<int> mark(static_cast<size_t>(m.num_cols), 0);
  for (int k = 0; k < ius->num_ius_cols; ++k) mark[ius->cols[k]] = k < ius->num_suf_cols ? 1 : 2;
  std::vector<std::string> names(static_cast<size_t>(m.num_cols));
  for (int c = 0; c < m.num_cols; ++c) names[c] = model_name(model, false, c);
  auto name_of = [&names](int c, bool objective) {
    if (!names[c].empty()) return names[c];
    return numbered('C', c) + (objective ? "\n" : "");
  };
  auto comment = [&mark](int c) {
    return mark[c] == 1 ? "  ! sufficient column." : "  ! necessary column.";
  };
  std::string out = m.sense == 1 ? "MINIMIZE\n" : "MAXIMIZE\n";
  for (int c = 0; c < m.num_cols; ++c)
    if (mark[c])
      out += "   " + fixed_text(m.costs[c], 6, true) + " " + name_of(c, true) + " " + comment(c) +
             "\n";
  out += "\nSUBJECT TO\n";
  const auto rows = row_copy(m);
  for (int r = 0; r < m.num_rows; ++r) {
    if (!relation_of(m.row_types[r])) return ZKERR_BAD_CONSTRAINT_TYPE;
    out += row_label(model, r, false);
    for (const auto &[c, value] : rows[static_cast<size_t>(r)])
      if (mark[c])
        out +=
            "   " + fixed_text(value, 6, true) + " " + name_of(c, false) + " " + comment(c) + "\n";
    out += relation_line(m.row_types[r], m.rhs[r]);
  }
  out += "\nEND\n";
  const double infinity = model->env ? model->env->infinity : kReportInfinity;
  for (int c = 0; c < m.num_cols; ++c) {
    if (!mark[c]) continue;
    const double lo = m.lower[c], up = m.upper[c];
    const std::string name = name_of(c, false);
    if (lo <= -infinity && up >= infinity) {
      out += "FREE " + padded(name, 8) + "\n";
      continue;
    }
    if (lo > -infinity && lo != 0.0) out += bound_line("SLB  ", name, lo);
    if (lo <= -infinity) out += bound_line("SLB  ", name, -kReportInfinity);
    if (up <= kReportInfinity && up < infinity) out += bound_line("SUB  ", name, up);
  }
  return write_text(path, out);
}
