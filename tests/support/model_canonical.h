// A model as text, through the public queries only: its data as sorted lines keyed by names
// (trailing blanks dropped, as the fixed reader pads names), so that two models that differ only
// in the order of their rows, columns, cones or sets give the same text. Used where a model must
// come back from a file as itself; free of the test framework, so the fuzz targets use it too.
#ifndef TESTS_SUPPORT_MODEL_CANONICAL_H
#define TESTS_SUPPORT_MODEL_CANONICAL_H

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

#include "zunka.h"

namespace canonicaltest {

// Reads a model in bulk through the query calls and writes each datum as one line of text, with
// names standing where the model has indices. The sizes come first, because every buffer is
// allocated from them; then the names, which all later lines use; then the data kind by kind.
// Sorting the lines at the end removes the model's own order. A refused data query ends the work
// with its code instead of a partial text, while a name that can't be read just stays empty.
inline std::string trimmed(const char *name) {
  std::string s(name ? name : "");
  // A name of blanks only has no last non-blank and becomes the empty string; "ab  " gives end =
  // 1, so two characters are kept.
  size_t end = s.find_last_not_of(' ');
  return end == std::string::npos ? std::string() : s.substr(0, end + 1);
}

// A bound as text: every bound at or beyond the library's infinity (1e30) means no bound.
inline std::string bound_text(double bound) {
  // 1e30 and 5e30 both give "inf", while 1e20 is still printed as a number.
  if (bound >= 1e30) return "inf";
  if (bound <= -1e30) return "-inf";
  char text[32];
  // 17 significant digits tell any two different finite doubles apart, so rounding can't hide a
  // changed value.
  std::snprintf(text, sizeof text, "%.17g", bound);
  return text;
}

// The model's text, or "query failed: <code>" when a query refuses.
inline std::string model_canonical(SolverModel *model) {
  int n = 0, m = 0, cones = 0, nz = 0, qc_nz = 0, cone_nz = 0, col_len = 0, row_len = 0,
      cone_len = 0;
  int rc = ZKgetDimensions(model, &n, &m, &cones, &nz, &qc_nz, &cone_nz, nullptr, nullptr, &col_len,
                           &row_len, &cone_len);
  auto failed = [](int code) { return "query failed: " + std::to_string(code); };
  if (rc != 0) return failed(rc);
  const size_t cols = static_cast<size_t>(n), rows = static_cast<size_t>(m);
  int sense = 0;
  double constant = 0;
  std::vector<double> costs(cols), rhs(rows), values(static_cast<size_t>(nz)), lower(cols),
      upper(cols);
  std::vector<int> begins(cols + 1), lengths(cols), entry_rows(static_cast<size_t>(nz));
  // The preset 'C' is what the column lines show when the type query reports that no types are
  // available.
  std::vector<char> row_types(rows + 1), col_types(cols + 1, 'C');
  rc = ZKgetLPData(model, &sense, &constant, costs.data(), rhs.data(), row_types.data(),
                   begins.data(), lengths.data(), values.data(), entry_rows.data(), lower.data(),
                   upper.data());
  if (rc != 0) return failed(rc);
  if (n > 0 && (rc = ZKgetVarType(model, col_types.data())) != 0 && rc != ZKERR_INFO_NOT_AVAILABLE)
    return failed(rc);
  std::vector<std::string> row_names(rows), col_names(cols);
  // One buffer serves row, column and cone names, hence the largest of the three lengths.
  std::vector<char> name(static_cast<size_t>(std::max({col_len, row_len, cone_len})) + 64);
  for (int i = 0; i < m; ++i) {
    // Emptied before each query, so that the previous name can't show through.
    name[0] = '\0';
    if (ZKgetConstraintNamei(model, i, name.data()) == 0) row_names[i] = trimmed(name.data());
  }
  for (int j = 0; j < n; ++j) {
    name[0] = '\0';
    if (ZKgetVariableNamej(model, j, name.data()) == 0) col_names[j] = trimmed(name.data());
  }

  std::vector<std::string> lines;
  char text[512];
  // Copies whatever `text` holds at the call, so each snprintf must come before its add().
  auto add = [&lines, &text]() { lines.emplace_back(text); };
  std::snprintf(text, sizeof text, "sense %d constant %.17g", sense, constant);
  add();
  for (int i = 0; i < m; ++i) {
    std::snprintf(text, sizeof text, "row %s %c %.17g", row_names[i].c_str(), row_types[i], rhs[i]);
    add();
  }
  for (int j = 0; j < n; ++j) {
    const char *col = col_names[j].c_str();
    std::snprintf(text, sizeof text, "col %s %c %.17g [%s, %s]", col, col_types[j], costs[j],
                  bound_text(lower[j]).c_str(), bound_text(upper[j]).c_str());
    add();
    // The end comes from the column's length, not from the next column's begin, so free slots
    // between columns are never read.
    for (int k = begins[j]; k < begins[j] + lengths[j]; ++k) {
      std::snprintf(text, sizeof text, "entry %s %s %.17g", col,
                    row_names[static_cast<size_t>(entry_rows[k])].c_str(), values[k]);
      add();
    }
  }
  std::vector<int> q_rows(static_cast<size_t>(qc_nz)), q_cols1(q_rows.size()),
      q_cols2(q_rows.size());
  std::vector<double> q_values(q_rows.size());
  if (qc_nz > 0 && (rc = ZKgetQCData(model, q_rows.data(), q_cols1.data(), q_cols2.data(),
                                     q_values.data())) != 0)
    return failed(rc);
  for (int k = 0; k < qc_nz; ++k) {
    std::string a = col_names[q_cols1[k]], b = col_names[q_cols2[k]];
    // A product has no order: the pair (x2, x1) is written as "x1 x2", the same as (x1, x2).
    if (b < a) std::swap(a, b);
    std::snprintf(text, sizeof text, "quad %s %s %s %.17g",
                  q_rows[k] < 0 ? "(objective)" : row_names[q_rows[k]].c_str(), a.c_str(),
                  b.c_str(), q_values[k]);
    add();
  }
  // Room for the members of all cones together, so any single cone fits.
  std::vector<int> members(static_cast<size_t>(cone_nz) + 1);
  for (int k = 0; k < cones; ++k) {
    char type = 0;
    int count = 0;
    if ((rc = ZKgetConeDatai(model, k, &type, &count, members.data())) != 0) return failed(rc);
    name[0] = '\0';
    ZKgetConeNamei(model, k, name.data());
    std::string line = "cone " + trimmed(name.data()) + " " + type;
    // Members keep their stored order, so the same columns in another order give a different line.
    for (int i = 0; i < count; ++i) line += " " + col_names[members[i]];
    lines.push_back(line);
  }
  int sets = 0, set_nz = 0;
  // The first call gets only the two counts; the second fills arrays sized from them.
  if ((rc = ZKgetSETSData(model, &sets, &set_nz, nullptr, nullptr, nullptr, nullptr, nullptr)) != 0)
    return failed(rc);
  std::vector<char> set_types(static_cast<size_t>(sets) + 1);
  std::vector<int> counts(set_types.size()), set_begins(set_types.size()),
      set_members(static_cast<size_t>(set_nz) + 1);
  if (sets > 0 && (rc = ZKgetSETSData(model, &sets, &set_nz, set_types.data(), nullptr,
                                      counts.data(), set_begins.data(), set_members.data())) != 0)
    return failed(rc);
  for (int s = 0; s < sets; ++s) {
    // to_string takes the char as an integer, so the type appears as its numeric code: '1' would
    // print as 49.
    std::string line = "set " + std::to_string(set_types[s]);
    for (int i = 0; i < counts[s]; ++i) line += " " + col_names[set_members[set_begins[s] + i]];
    lines.push_back(line);
  }
  int semicont = 0;
  if ((rc = ZKgetSemiContData(model, &semicont, nullptr, nullptr, nullptr)) != 0) return failed(rc);
  std::vector<int> sc_cols(static_cast<size_t>(semicont) + 1);
  std::vector<double> sc_lower(sc_cols.size()), sc_upper(sc_cols.size());
  if (semicont > 0 && (rc = ZKgetSemiContData(model, &semicont, sc_cols.data(), sc_lower.data(),
                                              sc_upper.data())) != 0)
    return failed(rc);
  for (int k = 0; k < semicont; ++k) {
    std::snprintf(text, sizeof text, "semicont %s %s %s", col_names[sc_cols[k]].c_str(),
                  bound_text(sc_lower[k]).c_str(), bound_text(sc_upper[k]).c_str());
    add();
  }
  // Equal lines are kept, so a duplicated entry still shows as two.
  std::sort(lines.begin(), lines.end());
  std::string out;
  for (const std::string &line : lines) out += line + "\n";
  return out;
}

}  // namespace canonicaltest

#endif
