// ZKcopyModel: a second, independent model in the same environment holding the same model (the
// concurrent route solves such copies, so copies stand with the routes). The
// copy is rebuilt through the library's own load exports rather than by copying memory, so it
// is a freshly loaded model with its own arrays, capacities and status.
//
// A model loaded as instruction lists is rebuilt from its lists and then given what the lists do
// not follow: the rows added since its loading, columns added to a model without nonlinear data,
// the changed coefficients, right-hand sides, costs, constant and column types. When the lists
// still hold rows or columns the model has lost since (its deletions of rows, and of columns of a
// model without nonlinear data), a model whose lists are all linear is copied from its data as a
// model loaded as arrays (its linear data are the whole model); one with nonlinear rows is refused.
//
// What it receives: the five parameter blocks; the linear data, types and start point (or the
// instruction lists of a model loaded as such); the nonlinear structure, quadratic terms and
// cones; sets and semicontinuous variables; every name; and the log, progress, evaluation,
// gradient, Hessian and user-function routines with their data. What it does not: the time
// limit (the environment's default, as for any new model), the settings kept in the model record
// itself, the MIP and global callbacks, solutions and bases, the range vector (the ranges
// themselves live in the matrix as slack columns), priorities, block structure, analysis
// results, cuts, stochastic data and the source file's name.
#include "dispatch/model_copy.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>
#include <vector>

#include "barlink/barrier_params.h"
#include "core/alloc.h"
#include "core/error_path.h"
#include "core/param_blocks.h"
#include "core/param_index.h"
#include "model/add_rows_cols.h"
#include "model/handle_check.h"
#include "model/load_linear.h"
#include "model/load_parts.h"
#include "model/modify.h"
#include "model/nlp_code.h"
#include "model/param_access.h"
#include "model/query_model.h"
#include "model/solver_env.h"
#include "model/solver_model.h"
#include "model/start_point.h"
#include "nlp/code_loader.h"
#include "nlp/nlp_params.h"
#include "simplex/simplex_params.h"
#include "zunka.h"

namespace {

// Pointers to the `count` names of one kind, or an empty list when the model has none.
std::vector<char *> name_pointers(char *text, const int32_t *offsets, int32_t count) {
  std::vector<char *> names;
  if (!text || !offsets || count <= 0) return names;
  names.reserve(count);
  for (int32_t i = 0; i < count; ++i) names.push_back(text + offsets[i]);
  return names;
}

char **or_null(std::vector<char *> &names) {
  return names.empty() ? nullptr : names.data();
}

// The entries of the first `rows` rows, column by column: what the source holds beyond them
// follows each column's own entries (rows lent from a cut pool).
struct LeadingEntries {
  std::vector<int> lengths;
  int count = 0;
};

LeadingEntries leading_entries(const SolverModel *source, int rows) {
  LeadingEntries e;
  e.lengths.assign(source->col_len, source->col_len + source->num_cols);
  if (rows >= source->num_rows) {
    e.count = source->num_nz;
    return e;
  }
  for (int j = 0; j < source->num_cols; ++j) {
    const int32_t *r = source->a_rows + source->col_begin[j];
    int k = 0;
    while (k < e.lengths[j] && r[k] < rows) ++k;
    e.lengths[j] = k;
    e.count += k;
  }
  return e;
}

int copy_linear_data(SolverModel *source, SolverModel *copy, int rows) {
  const LeadingEntries e = leading_entries(source, rows);
  int rc = load_lp_data(copy, rows, source->num_cols, source->obj_sense, source->obj_const,
                        source->obj_coef, source->rhs, source->con_types, e.count,
                        source->col_begin, e.lengths.data(), source->a_values, source->a_rows,
                        source->lower, source->upper);
  if (rc == 0) rc = load_var_types(copy, source->var_types);
  if (rc == 0) rc = load_start_point(copy, source->start_point);
  return rc;
}

// The quadratic terms as the source's query hands them out, block after block.
int copy_quadratic_terms(SolverModel *source, SolverModel *copy) {
  const int32_t count = source->qc_nz;
  if (count <= 0 || !source->qc_term_row) return 0;
  std::vector<int> rows(count), cols1(count), cols2(count);
  std::vector<double> values(count);
  ZK_CALL(query_qc_data(source, rows.data(), cols1.data(), cols2.data(), values.data()));
  return load_qc_data(copy, count, rows.data(), cols1.data(), cols2.data(), values.data());
}

// The cones with their members packed one after another (a changed cone may leave free slots
// in the source's storage).
int copy_cones(SolverModel *source, SolverModel *copy) {
  const int32_t cones = source->num_cones;
  if (cones <= 0 || !source->cone_begin) return 0;
  std::vector<int> begins(cones + 1, 0), cols;
  for (int32_t i = 0; i < cones; ++i) {
    const int32_t first = source->cone_begin[i];
    cols.insert(cols.end(), source->cone_cols + first,
                source->cone_cols + first + source->cone_len[i]);
    begins[i + 1] = static_cast<int>(cols.size());
  }
  return load_cone_data(copy, cones, source->cone_types, begins.data(), cols.data());
}

// The instruction lists, rebuilt by the instruction-list loader: the code of the first objective
// row followed by the whole constraint code, the constraint begins moved up by the objective's
// length.
int copy_instruction_lists(SolverModel *source, SolverModel *copy) {
  const NlpCode &c = *source->nlp_code;
  const InstructionList &obj = *c.lists[0];
  const InstructionList &con = *c.lists[1];
  const int num_objs = obj.num_rows > 0 ? 1 : 0;
  int obj_begin = 0, obj_len = num_objs ? obj.row_len[0] : 0;
  std::vector<int> code(static_cast<size_t>(obj_len) + con.code_len);
  std::vector<int> con_begin(static_cast<size_t>(con.num_rows) + 1);
  if (obj_len > 0) std::memcpy(code.data(), obj.code + obj.row_begin[0], sizeof(int) * obj_len);
  if (con.code_len > 0) std::memcpy(code.data() + obj_len, con.code, sizeof(int) * con.code_len);
  for (int32_t i = 0; i <= con.num_rows; ++i) con_begin[i] = con.row_begin[i] + obj_len;
  int sense = num_objs && obj.row_type[0] == 'G' ? -1 : 1;
  ZK_CALL(model_set_int_param(copy, ZK_IPARAM_INSTRUCT_LOADTYPE, 1));
  return loadnlp_load_code(
      copy,
      {con.num_rows, num_objs, c.vars.count, c.numbers.count, &sense, con.row_type, c.vars.types,
       code.data(), static_cast<int>(code.size()), c.vars.index_map, c.numbers.values, c.vars.start,
       &obj_begin, &obj_len, con_begin.data(), con.row_len, c.vars.lower, c.vars.upper});
}

// The nonlinear structure: which matrix entries and objective columns are nonlinear. Their
// coefficients came with the linear data, so no values are passed.
int copy_nonlinear_structure(SolverModel *source, SolverModel *copy) {
  const bool has_columns = source->nlp_col_begin && source->nlp_nz > 0;
  if (!has_columns && source->nlp_obj_nz <= 0) return 0;
  const int32_t n = source->num_cols;
  std::vector<int> begins(static_cast<size_t>(n) + 1, 0), counts(n, 0);
  // Never empty, so that the loader gets an array also when only the objective is nonlinear.
  std::vector<int> rows(std::max<int32_t>(source->nlp_nz, 1)), obj_cols(source->nlp_obj_nz);
  int obj_count = 0;
  ZK_CALL(query_nlp_data(source, begins.data(), counts.data(), nullptr, rows.data(), &obj_count,
                         obj_cols.data(), nullptr, nullptr));
  return load_nlp_data(copy, begins.data(), counts.data(), nullptr, rows.data(), obj_count,
                       obj_cols.data(), nullptr);
}

// ---- What the lists do not follow -----------------------------------------------------------

// The source's entries of column j in rows below `rows`, as (row, value) pairs in its order.
std::vector<std::pair<int, double>> column_entries(const SolverModel *m, int j, int rows) {
  std::vector<std::pair<int, double>> entries;
  for (int e = m->col_begin[j]; e < m->col_begin[j] + m->col_len[j]; ++e)
    if (m->a_rows[e] < rows) entries.emplace_back(m->a_rows[e], m->a_values[e]);
  return entries;
}

// The source's columns from the copy's column count on, with their entries in the copy's rows (the
// names of the rows and columns come with the copy's names).
int take_added_columns(const SolverModel *source, SolverModel *copy) {
  const int first = copy->num_cols, count = source->num_cols - first;
  if (count <= 0) return 0;
  std::vector<int> begins{0}, rows;
  std::vector<double> values;
  for (int j = first; j < source->num_cols; ++j) {
    for (const auto &[i, value] : column_entries(source, j, copy->num_rows)) {
      rows.push_back(i);
      values.push_back(value);
    }
    begins.push_back(static_cast<int>(rows.size()));
  }
  const NewColumns columns{count,
                           source->var_types ? source->var_types + first : nullptr,
                           nullptr,
                           begins.data(),
                           nullptr,
                           values.data(),
                           rows.data(),
                           source->obj_coef + first,
                           source->lower + first,
                           source->upper + first};
  int task_rc = 0;
  ZK_CALL(modify_check_columns(copy, columns));
  return modify_append_columns(copy, columns, &task_rc);
}

// The source's rows from the copy's row count up to `rows`, over all columns.
int take_added_rows(const SolverModel *source, SolverModel *copy, int rows) {
  const int first = copy->num_rows, count = rows - first;
  if (count <= 0) return 0;
  std::vector<std::vector<std::pair<int, double>>> entries(count);
  for (int j = 0; j < source->num_cols; ++j)
    for (const auto &[i, value] : column_entries(source, j, rows))
      if (i >= first) entries[i - first].emplace_back(j, value);
  std::vector<int> begins{0}, cols;
  std::vector<double> values;
  for (const auto &row : entries) {
    for (const auto &[j, value] : row) {
      cols.push_back(j);
      values.push_back(value);
    }
    begins.push_back(static_cast<int>(cols.size()));
  }
  return modify_add_rows(copy, count, source->con_types + first, nullptr, begins.data(),
                         values.data(), cols.data(), source->rhs + first);
}

// Each column's entries as the source holds them in the copy's rows: the entries the copy holds
// beyond them go, the others take the source's values (added where the copy lacks them).
int take_entries(const SolverModel *source, SolverModel *copy) {
  const int rows = copy->num_rows;
  std::vector<char> wanted(rows, 0);  // the rows of the column in hand, cleared after it
  for (int j = 0; j < source->num_cols; ++j) {
    const auto want = column_entries(source, j, rows);
    const auto have = column_entries(copy, j, rows);
    if (want == have) continue;
    std::vector<int> want_rows, drop_rows;
    std::vector<double> want_values;
    for (const auto &[i, value] : want) {
      wanted[i] = 1;
      want_rows.push_back(i);
      want_values.push_back(value);
    }
    for (const auto &entry : have)
      if (!wanted[entry.first]) drop_rows.push_back(entry.first);
    for (const int i : want_rows) wanted[i] = 0;
    ZK_CALL(modify_delete_entries(copy, j, static_cast<int>(drop_rows.size()), drop_rows.data()));
    ZK_CALL(modify_column(copy, j, static_cast<int>(want_rows.size()), want_rows.data(),
                          want_values.data()));
  }
  return 0;
}

// The costs, constant, bounds, right-hand sides and row and column types as the source holds them
// now (the lists keep the ones they were loaded with, and a search working on the source changes
// its bounds and types without them). Written in place: the copy holds no solution or solver
// memory yet, and its bounds are the source's whatever the rewriting marks of a search allow.
int take_values(const SolverModel *source, SolverModel *copy) {
  const int n = source->num_cols, m = copy->num_rows;
  if (source->var_types) ZK_CALL(load_var_types(copy, source->var_types));
  std::copy(source->obj_coef, source->obj_coef + n, copy->obj_coef);
  std::copy(source->lower, source->lower + n, copy->lower);
  std::copy(source->upper, source->upper + n, copy->upper);
  std::copy(source->rhs, source->rhs + m, copy->rhs);
  std::copy(source->con_types, source->con_types + m, copy->con_types);
  copy->obj_const = source->obj_const;
  return 0;
}

// The source's edits since its lists were loaded, into the copy rebuilt from them. *whole is false
// (and the copy left as it is) when the lists hold rows or columns the source no longer has.
int take_edits_since_loading(SolverModel *source, SolverModel *copy, int rows, bool *whole) {
  *whole = copy->num_rows <= rows && copy->num_cols <= source->num_cols;
  if (!*whole) return 0;
  ZK_CALL(take_added_columns(source, copy));
  ZK_CALL(take_added_rows(source, copy, rows));
  ZK_CALL(take_entries(source, copy));
  return take_values(source, copy);
}

bool copies_from_lists(const SolverModel *source) {
  return source->instr_loaded && source->nlp_code;
}

int copy_data(SolverModel *source, SolverModel *copy, int rows, bool from_lists, bool *whole) {
  int rc = 0;
  *whole = true;
  if (from_lists) {
    rc = copy_instruction_lists(source, copy);
    if (rc == 0) rc = take_edits_since_loading(source, copy, rows, whole);
  } else {
    rc = copy_linear_data(source, copy, rows);
    if (rc == 0) rc = copy_nonlinear_structure(source, copy);
    if (rc == 0) rc = copy_quadratic_terms(source, copy);
    if (rc == 0) rc = copy_cones(source, copy);
  }
  if (rc == 0) rc = model_copy_sets_and_semicontinuous(source, copy, nullptr);
  // The loaders derive the convexity setting from the data; the copy keeps the source's.
  copy->lp_params->nlp_convex = source->lp_params->nlp_convex;
  return rc;
}

int copy_names(SolverModel *source, SolverModel *copy, int row_count) {
  std::vector<char *> rows =
      name_pointers(source->conname_text, source->conname_offsets, row_count);
  std::vector<char *> cols =
      name_pointers(source->varname_text, source->varname_offsets, source->num_cols);
  int rc =
      load_name_data(copy, source->title, source->obj_name, source->rhs_name, source->range_name,
                     source->bound_name, or_null(rows), or_null(cols), nullptr);
  if (rc == 0) rc = model_copy_cone_and_stage_names(source, copy);
  return rc;
}

// Bytes of a name text up to the NUL of its last name.
int64_t name_text_size(const char *text, const int32_t *offsets, int32_t count) {
  if (!text || !offsets || count <= 0) return 0;
  return offsets[count - 1] + static_cast<int64_t>(std::strlen(text + offsets[count - 1])) + 1;
}

int copy_stage_names(const SolverModel *source, SolverModel *copy) {
  const int32_t count = source->num_stage_names;
  const int64_t size = name_text_size(source->stagename_text, source->stagename_offsets, count);
  if (size == 0) return 0;
  if (mem_alloc_bytes(&copy->stagename_text, size + 1, __FILE__, __LINE__) != 0 ||
      mem_calloc_ints(&copy->stagename_offsets, count + 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  std::memcpy(copy->stagename_text, source->stagename_text, size);
  copy->stagename_text[size] = '\0';
  std::memcpy(copy->stagename_offsets, source->stagename_offsets, sizeof(int32_t) * count);
  copy->num_stage_names = count;
  return 0;
}

// The code build_copy answers for instruction lists that hold rows or columns the source has lost
// since their loading: no code of the library's, never handed out.
constexpr int kListsHoldLostParts = -1;

// The copy of the source's first `rows` rows, rebuilt from its instruction lists or from its
// data; null with *error set on a failure.
SolverModel *build_copy(SolverModel *source, int rows, bool from_lists, int *error) {
  SolverModel *copy = model_create(source->env, error);
  if (!copy) return nullptr;
  model_copy_parameter_blocks(source, copy);
  int rc = 0;
  try {
    bool whole = true;
    rc = copy_data(source, copy, rows, from_lists, &whole);
    if (rc == 0 && !whole) rc = kListsHoldLostParts;
    if (rc == 0) rc = copy_names(source, copy, rows);
    if (rc == 0) rc = model_copy_callbacks(source, copy);
  } catch (...) {
    rc = zk_exception_code();
  }
  if (rc != 0) {
    *error = rc;
    model_copy_discard(&copy);
  }
  return copy;
}

// The member columns of sets and semicontinuous variables as the target numbers them.
void renumber_columns(std::vector<int> *cols, const int32_t *col_new) {
  if (col_new)
    for (int &col : *cols) col = col_new[col];
}

}  // namespace

int model_copy_sets_and_semicontinuous(SolverModel *source, SolverModel *target,
                                       const int32_t *col_new) {
  int sets = 0, members = 0, count = 0;
  int rc = query_sets_data(source, &sets, &members, nullptr, nullptr, nullptr, nullptr, nullptr);
  if (rc == 0 && sets > 0) {
    std::vector<char> types(sets);
    std::vector<int> limits(sets), counts(sets), begins(static_cast<size_t>(sets) + 1),
        cols(members);
    rc = query_sets_data(source, &sets, &members, types.data(), limits.data(), counts.data(),
                         begins.data(), cols.data());
    begins[sets] = members;
    renumber_columns(&cols, col_new);
    if (rc == 0)
      rc = load_sets_data(target, sets, types.data(), limits.data(), begins.data(), cols.data());
  }
  if (rc == 0) rc = query_semicont_data(source, &count, nullptr, nullptr, nullptr);
  if (rc != 0 || count <= 0) return rc;
  std::vector<int> cols(count);
  std::vector<double> lower(count), upper(count);
  rc = query_semicont_data(source, &count, cols.data(), lower.data(), upper.data());
  renumber_columns(&cols, col_new);
  return rc != 0 ? rc : load_semicont_data(target, count, cols.data(), lower.data(), upper.data());
}

void model_copy_parameter_blocks(const SolverModel *source, SolverModel *target) {
  *target->lp_params = *source->lp_params;
  *target->nlp_params = *source->nlp_params;
  const ParamIndex &index = *source->env->params;
  param_block_assign(index, ParamHolder::kSimplex, target->simplex_params, source->simplex_params);
  param_block_assign(index, ParamHolder::kBarrier, target->barrier_params, source->barrier_params);
  param_block_assign(index, ParamHolder::kMip, target->mip_params, source->mip_params);
  param_block_assign(index, ParamHolder::kGop, target->gop_params, source->gop_params);
  param_block_assign(index, ParamHolder::kIis, target->iis_params, source->iis_params);
  // The marks of the solves running on the source go with its settings.
  model_copy_solve_marks(*source, target);
}

int model_copy_callbacks(const SolverModel *source, SolverModel *target) {
  target->log_cb = source->log_cb;
  target->user_log_cb = source->user_log_cb;
  target->log_cb_data = source->log_cb_data;
  target->progress_cb = source->progress_cb;
  target->aux_progress_cb = source->aux_progress_cb;
  target->progress_cb_data = source->progress_cb_data;
  // The evaluation routine goes with its data, so that the copy evaluates its rows as the
  // source does (the adaptor of a function routine calls it with this data).
  target->funcalc_cb = source->funcalc_cb;
  target->funcalc_cb_data = source->funcalc_cb_data;
  target->user_funcalc_cb = source->user_funcalc_cb;
  target->gradcalc_cb = source->gradcalc_cb;
  target->gradcalc_fp_cb = source->gradcalc_fp_cb;
  target->gradcalc_cb_data = source->gradcalc_cb_data;
  target->hessdc_cb = source->hessdc_cb;
  target->hessdc_cb_data = source->hessdc_cb_data;
  target->usercalc_cb = source->usercalc_cb;
  target->usercalc_cb_data = source->usercalc_cb_data;
  // The rows the gradient routines serve (without the list they would serve every row).
  if (!source->gradcalc_rows || source->gradcalc_rows_len <= 0) return 0;
  if (mem_alloc_bytes(&target->gradcalc_rows, source->gradcalc_rows_len, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  std::memcpy(target->gradcalc_rows, source->gradcalc_rows, source->gradcalc_rows_len);
  target->gradcalc_rows_len = source->gradcalc_rows_len;
  return 0;
}

int model_copy_cone_and_stage_names(const SolverModel *source, SolverModel *target) {
  std::vector<char *> cones =
      name_pointers(source->conename_text, source->conename_offsets, source->num_cones);
  int rc = 0;
  if (!cones.empty())
    rc = load_name_data(target, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
                        cones.data());
  if (rc == 0) rc = copy_stage_names(source, target);
  return rc;
}

void model_copy_discard(SolverModel **model) {
  model_delete(model);
}

SolverModel *model_copy_whole(SolverModel *source, int *error) {
  return model_copy_leading_rows(source, source ? source->num_rows : 0, error);
}

SolverModel *model_copy_leading_rows(SolverModel *source, int rows, int *error) {
  if (!error) return nullptr;
  *error = 0;
  if (!model_is_valid(source) || !source->env) {
    *error = ZKERR_NULL_POINTER;
    return nullptr;
  }
  if (rows < 0 || rows > source->num_rows) {
    *error = ZKERR_INDEX_OUT_OF_RANGE;
    return nullptr;
  }
  SolverModel *copy = build_copy(source, rows, copies_from_lists(source), error);
  if (copy || *error != kListsHoldLostParts) return copy;
  if (model_has_nonlinear_code(source)) {
    *error = ZKERR_NOT_SUPPORTED;
    return nullptr;
  }
  return build_copy(source, rows, false, error);
}

extern "C" ZK_API SolverModel *ZKcopyModel(SolverModel *source, int *error) {
  return zk_boundary(error, [&]() -> SolverModel * { return model_copy_whole(source, error); });
}
