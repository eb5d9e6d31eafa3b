// The MPS writer's copy of a model: the data taken through the model's queries, and the names
// the file will carry.
//
// Names. Rows, columns and cones are written under the model's own names when it has names of
// that kind and the cut pool's rows are not appended to its rows (while they are, the rows no
// longer match the names). An empty name is written as its default name: "R%07d" for row i,
// "C%07d" for column j, "CONE%04d" for cone k (indices from 0). A file must also read back as the
// same model, so a kind falls back to default names as a whole when one of its names cannot be
// written in the file's layout (fixed: more than 8 characters; free: more than fit twice on a
// line, a blank, tab or other control character inside (fixed: a control character), or a leading
// '$' or '!', which starts a comment) or when two of its names would read back as one (the fixed
// reader pads names to 8 characters and the free reader drops trailing blanks, so names are
// compared without trailing blanks). A row named like the objective would likewise take the
// objective's entries, so the rows fall back too. The vector names fall back to "RHS1" and "BND1",
// the objective's name to "OBJ", a title too long for its line to "NO_TITLE".
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <unordered_set>

#include "core/error_path.h"
#include "io/mpsread.h"
#include "io/mpswrite_int.h"
#include "model/query_model.h"
#include "model/solver_model.h"

namespace {

constexpr size_t kFixedNameWidth = 8;
// The longest free lines carry two names and a number ("    <column>  <row>  <value>", the bound
// and quadratic lines alike; a number text has at most 24 characters): longer names would give
// lines that the reader refuses.
constexpr size_t kFreeNumberChars = 24;
constexpr size_t kFreeNameWidth = (kMpsNameBytes - 1 - 8 - kFreeNumberChars) / 2;
// The title follows "NAME" and eleven blanks on its line.
constexpr size_t kTitleWidth = kMpsNameBytes - 1 - 15;
const char kDefaultObjective[] = "OBJ";

std::string_view without_trailing_blanks(const char *name) {
  std::string_view text(name ? name : "");
  size_t end = text.find_last_not_of(' ');
  return end == std::string_view::npos ? std::string_view() : text.substr(0, end + 1);
}

// Whether a non-empty name can be written in the layout and read back as itself. A control
// character (a carriage return, say) could end the line or be dropped by the reader; free
// names also end at a blank.
bool is_writable(std::string_view name, bool fixed) {
  if (name.empty()) return false;
  const unsigned char lowest_kept = fixed ? ' ' : '!';
  for (char c : name)
    if (static_cast<unsigned char>(c) < lowest_kept) return false;
  if (fixed) return name.size() <= kFixedNameWidth;
  return name.size() <= kFreeNameWidth && name[0] != '$' && name[0] != '!';
}

std::string default_name(const char *prefix, int digits, int32_t index) {
  char text[32];
  std::snprintf(text, sizeof text, "%s%0*d", prefix, digits, index);
  return text;
}

// Chooses the written names of one kind: `names` holds the model's names (null: none).
// `taken` is a name the kind may not use (the objective's, for rows), or empty.
std::vector<std::string> choose_names(const std::vector<const char *> &names, int32_t count,
                                      bool fixed, const char *prefix, int digits,
                                      std::string_view taken) {
  std::vector<std::string> out;
  out.reserve(static_cast<size_t>(count));
  bool own = !names.empty();
  std::unordered_set<std::string_view> seen;
  for (int32_t i = 0; own && i < count; ++i) {
    std::string_view name = without_trailing_blanks(names[static_cast<size_t>(i)]);
    if (names[static_cast<size_t>(i)][0] == '\0') {
      out.push_back(default_name(prefix, digits, i));
    } else if (is_writable(name, fixed) && name != taken) {
      out.emplace_back(name);
    } else {
      own = false;
    }
  }
  if (own) {
    for (const std::string &name : out) own = own && seen.insert(name).second;
  }
  if (own) return out;
  out.clear();
  for (int32_t i = 0; i < count; ++i) out.push_back(default_name(prefix, digits, i));
  return out;
}

// A single name of the model, or empty when it has none or it cannot be written.
std::string writable_single(const char *name, bool fixed) {
  std::string_view text = without_trailing_blanks(name);
  return is_writable(text, fixed) ? std::string(text) : std::string();
}

int take_linear_data(SolverModel *model, MpsWriteModel *out) {
  int n = 0, m = 0, cones = 0, nz = 0;
  ZK_CALL(query_dimensions(model, &n, &m, &cones, &nz, nullptr, nullptr, nullptr, nullptr, nullptr,
                           nullptr, nullptr));
  out->num_cols = n;
  out->num_rows = m;
  out->num_nonzeros = nz;
  size_t un = static_cast<size_t>(n);
  out->costs.resize(un);
  out->rhs.resize(static_cast<size_t>(m));
  out->row_types.resize(static_cast<size_t>(m));
  out->col_begins.resize(un + 1);
  out->col_lengths.resize(un);
  out->row_indices.resize(static_cast<size_t>(nz));
  out->values.resize(static_cast<size_t>(nz));
  out->lower.resize(un);
  out->upper.resize(un);
  out->col_types.resize(un);
  int rc = query_lp_data(model, &out->sense, &out->objective_constant, out->costs.data(),
                         out->rhs.data(), out->row_types.data(), out->col_begins.data(),
                         out->col_lengths.data(), out->values.data(), out->row_indices.data(),
                         out->lower.data(), out->upper.data());
  if (rc == 0 && n > 0) rc = query_var_types(model, out->col_types.data());
  return rc;
}

// The model's row or column names (empty when it has none of the kind).
int take_names(SolverModel *model, bool rows, int32_t count, std::vector<char> *text,
               std::vector<const char *> *names) {
  int varname_len = 0, conname_len = 0;
  int rc = query_dimensions(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                            nullptr, &varname_len, &conname_len, nullptr);
  int length = rows ? conname_len : varname_len;
  if (rc != 0 || length <= 0 || count <= 0) return rc;
  text->resize(static_cast<size_t>(length));
  std::vector<char *> pointers(static_cast<size_t>(count));
  rc = rows ? query_name_data(model, nullptr, nullptr, nullptr, nullptr, nullptr, pointers.data(),
                              text->data(), nullptr, nullptr)
            : query_name_data(model, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                              pointers.data(), text->data());
  if (rc == 0) names->assign(pointers.begin(), pointers.end());
  return rc;
}

size_t length_of(const char *text) {
  return text ? std::strlen(text) : 0;
}

// The title and the objective and vector names of the model.
int take_single_names(SolverModel *model, bool fixed, MpsWriteModel *out) {
  size_t size =
      1 + std::max({length_of(model->title), length_of(model->obj_name), length_of(model->rhs_name),
                    length_of(model->range_name), length_of(model->bound_name)});
  std::vector<char> title(size), objective(size), rhs(size), range(size), bound(size);
  ZK_CALL(query_name_data(model, title.data(), objective.data(), rhs.data(), range.data(),
                          bound.data(), nullptr, nullptr, nullptr, nullptr));
  out->title = title[0] && std::strlen(title.data()) <= kTitleWidth ? title.data() : "NO_TITLE";
  out->objective_name = writable_single(objective.data(), fixed);
  out->rhs_name = writable_single(rhs.data(), fixed);
  out->bound_name = writable_single(bound.data(), fixed);
  return 0;
}

int take_sets(SolverModel *model, MpsWriteModel *out) {
  out->sets_rewritten = model->sets_rewritten != 0;
  int num_sets = 0, members = 0;
  int rc = query_sets_data(model, &num_sets, &members, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (rc != 0 || num_sets == 0) return rc;
  size_t sets = static_cast<size_t>(num_sets);
  out->set_types.resize(sets);
  out->set_begins.resize(sets + 1);
  out->set_cols.resize(static_cast<size_t>(members));
  std::vector<int> counts(sets);
  rc = query_sets_data(model, &num_sets, &members, out->set_types.data(), nullptr, counts.data(),
                       out->set_begins.data(), out->set_cols.data());
  out->set_begins[sets] = members;
  return rc;
}

int take_semicontinuous(SolverModel *model, MpsWriteModel *out) {
  // While rows and binaries express the semicontinuous variables, their bounds are ordinary ones.
  if (model->sc_loading) return 0;
  int count = 0;
  int rc = query_semicont_data(model, &count, nullptr, nullptr, nullptr);
  if (rc != 0 || count == 0) return rc;
  out->semicont_cols.resize(static_cast<size_t>(count));
  out->semicont_lower.resize(static_cast<size_t>(count));
  return query_semicont_data(model, &count, out->semicont_cols.data(), out->semicont_lower.data(),
                             nullptr);
}

int take_quadratic(SolverModel *model, MpsWriteModel *out) {
  int qc_nz = 0;
  int rc = query_dimensions(model, nullptr, nullptr, nullptr, nullptr, &qc_nz, nullptr, nullptr,
                            nullptr, nullptr, nullptr, nullptr);
  if (rc != 0 || qc_nz == 0) return rc;
  size_t count = static_cast<size_t>(qc_nz);
  out->quadratic_rows.resize(count);
  out->quadratic_cols1.resize(count);
  out->quadratic_cols2.resize(count);
  out->quadratic_values.resize(count);
  return query_qc_data(model, out->quadratic_rows.data(), out->quadratic_cols1.data(),
                       out->quadratic_cols2.data(), out->quadratic_values.data());
}

// The cones and the names of the model's cones (empty when it has none).
int take_cones(SolverModel *model, std::vector<std::string> *names, MpsWriteModel *out) {
  int cones = 0, cone_nz = 0, name_length = 0;
  int rc = query_dimensions(model, nullptr, nullptr, &cones, nullptr, nullptr, &cone_nz, nullptr,
                            nullptr, nullptr, nullptr, &name_length);
  if (rc != 0 || cones == 0) return rc;
  out->cone_types.resize(static_cast<size_t>(cones));
  out->cone_begins.assign(1, 0);
  out->cone_cols.resize(static_cast<size_t>(cone_nz));
  for (int k = 0; k < cones && rc == 0; ++k) {
    int count = 0;
    rc = query_cone_data(model, k, &out->cone_types[static_cast<size_t>(k)], &count,
                         out->cone_cols.data() + out->cone_begins.back());
    out->cone_begins.push_back(out->cone_begins.back() + count);
  }
  if (rc != 0 || name_length <= 0) return rc;
  std::vector<char> name(static_cast<size_t>(name_length) + 1);
  for (int k = 0; k < cones && rc == 0; ++k) {
    rc = query_cone_name(model, k, name.data());
    names->emplace_back(name.data());
  }
  return rc;
}

std::vector<const char *> pointers_to(const std::vector<std::string> &names) {
  std::vector<const char *> out;
  for (const std::string &name : names) out.push_back(name.c_str());
  return out;
}

}  // namespace

int mpswrite_take_model(SolverModel *model, bool fixed, MpsWriteModel *out) {
  int rc = take_linear_data(model, out);
  if (rc == 0) rc = take_single_names(model, fixed, out);
  if (rc != 0) return rc;
  // While the cut pool's rows are appended, every kind is written under default names.
  bool own_names = !model->cuts_appended;
  std::vector<char> row_text, col_text;
  std::vector<const char *> row_names, col_names;
  if (own_names) rc = take_names(model, true, out->num_rows, &row_text, &row_names);
  if (rc == 0 && own_names) rc = take_names(model, false, out->num_cols, &col_text, &col_names);
  if (rc != 0) return rc;
  std::string_view objective =
      out->objective_name.empty() ? std::string_view(kDefaultObjective) : out->objective_name;
  out->row_names = choose_names(row_names, out->num_rows, fixed, "R", 7, objective);
  out->col_names = choose_names(col_names, out->num_cols, fixed, "C", 7, {});
  std::vector<std::string> cone_names;
  rc = take_sets(model, out);
  if (rc == 0) rc = take_semicontinuous(model, out);
  if (rc == 0) rc = take_quadratic(model, out);
  if (rc == 0) rc = take_cones(model, &cone_names, out);
  if (rc != 0) return rc;
  if (!own_names) cone_names.clear();
  out->cone_names = choose_names(
      pointers_to(cone_names), static_cast<int32_t>(out->cone_types.size()), fixed, "CONE", 4, {});
  return 0;
}
