// Names of a model handed back (all at once or one at a time) and the look-up of a variable,
// constraint or cone index by name.
//
// Each kind of name has a lookup table in the model, built on the first look-up and kept until
// the names or the model's hash memory are freed. A name given twice keeps the index of its
// first occurrence and the build goes on, so that every other name stays findable; empty names
// are not entered.
#include <cstring>

#include "core/error_path.h"
#include "core/hashtabl.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/query_model.h"
#include "model/solver_model.h"
#include "zunka.h"

namespace {

// One kind of names as the getters see it.
struct NameKind {
  const char *text;
  const int32_t *offsets;
  int32_t count;
};

NameKind variable_names(const SolverModel *model) {
  return {model->varname_text, model->varname_offsets, model->num_cols};
}

NameKind constraint_names(const SolverModel *model) {
  return {model->conname_text, model->conname_offsets, model->num_rows};
}

NameKind cone_names(const SolverModel *model) {
  return {model->conename_text, model->conename_offsets, model->num_cones};
}

bool has_names(const NameKind &kind) {
  return kind.text && kind.offsets;
}

const char *name_at(const NameKind &kind, int32_t i) {
  return kind.text + kind.offsets[i];
}

// The common checks and copy of the single-name getters.
int get_one_name(const SolverModel *model, NameKind (*kind_of)(const SolverModel *), int32_t i,
                 char *name) {
  if (!name) return ZKERR_NULL_POINTER;
  name[0] = '\0';
  if (!model_is_valid(model) || model->query_state < 0) return ZKERR_INFO_NOT_AVAILABLE;
  NameKind kind = kind_of(model);
  if (!has_names(kind)) return ZKERR_INFO_NOT_AVAILABLE;
  if (i < 0 || i >= kind.count) return ZKERR_INDEX_OUT_OF_RANGE;
  std::strcpy(name, name_at(kind, i));
  return 0;
}

// Fills `table` with every non-empty name of `kind`, its index as value. Returns 0 or 2001; on
// 2001 the table is released again, so that the next look-up builds it anew.
int build_name_table(NameHashTable *table, int32_t *built, const NameKind &kind) {
  hashtabl_init(table);
  char **names = nullptr;
  char *text = nullptr;
  int rc = hashtabl_create(table, &names, &text, static_cast<uint32_t>(kind.count));
  for (int32_t i = 0; rc == 0 && i < kind.count; ++i) {
    const char *name = name_at(kind, i);
    if (name[0] != '\0' && hashtabl_insert(table, name, i, &names, &text) == kHashNoMemory)
      rc = ZKERR_OUT_OF_MEMORY;
  }
  if (rc != 0) {
    model_release_name_table(table, built);
    return ZKERR_OUT_OF_MEMORY;
  }
  *built = 1;
  return 0;
}

// A fixed-format file keeps its names as their 8 columns, blanks included ("X01     "); callers
// write the name as it reads ("X01"). A name shorter than the field that is not found as given
// is looked up once more padded to the field: the stored names stay as the file has them.
constexpr size_t kFixedNameWidth = 8;

bool find_padded(NameHashTable *table, const char *name, int32_t *value) {
  const size_t length = std::strlen(name);
  if (length == 0 || length >= kFixedNameWidth) return false;
  char padded[kFixedNameWidth + 1];
  std::memcpy(padded, name, length);
  std::memset(padded + length, ' ', kFixedNameWidth - length);
  padded[kFixedNameWidth] = '\0';
  return hashtabl_find(table, padded, value) >= 0;
}

// The common steps of the index look-ups; `not_found` is the code for an unknown name.
int find_index(SolverModel *model, NameKind (*kind_of)(const SolverModel *), NameHashTable *table,
               int32_t *built, const char *name, int *index, int not_found) {
  if (!model_is_valid(model) || !name || !index) return ZKERR_NULL_POINTER;
  *index = -1;
  NameKind kind = kind_of(model);
  if (!has_names(kind) || model->query_state < 0) return ZKERR_INFO_NOT_AVAILABLE;
  if (!*built) {
    ZK_CALL(build_name_table(table, built, kind));
  }
  int32_t value = -1;
  if (hashtabl_find(table, name, &value) < 0 && !find_padded(table, name, &value)) return not_found;
  *index = value;
  return 0;
}

void copy_single(char *out, const char *text) {
  if (out) std::strcpy(out, text ? text : "");
}

// Copies the whole text of one kind of names and points the name array into the copy.
int copy_name_text(const NameKind &kind, char **names, char *text) {
  if (!text) return 0;
  if (!has_names(kind)) return ZKERR_INFO_NOT_AVAILABLE;
  if (kind.count <= 0) return 0;
  const char *last = name_at(kind, kind.count - 1);
  std::memcpy(text, kind.text, kind.offsets[kind.count - 1] + std::strlen(last) + 1);
  if (names)
    for (int32_t i = 0; i < kind.count; ++i) names[i] = text + kind.offsets[i];
  return 0;
}

}  // namespace

int query_name_data(SolverModel *model, char *title, char *obj_name, char *rhs_name,
                    char *range_name, char *bound_name, char **row_names, char *row_text,
                    char **col_names, char *col_text) {
  ZK_CALL(query_model_readable(model));
  copy_single(title, model->title);
  copy_single(obj_name, model->obj_name);
  copy_single(rhs_name, model->rhs_name);
  copy_single(range_name, model->range_name);
  copy_single(bound_name, model->bound_name);
  ZK_CALL(copy_name_text(constraint_names(model), row_names, row_text));
  return copy_name_text(variable_names(model), col_names, col_text);
}

extern "C" ZK_API int ZKgetNameData(SolverModel *model, char *title, char *obj_name, char *rhs_name,
                                    char *range_name, char *bound_name, char **row_names,
                                    char *row_text, char **col_names, char *col_text) {
  return zk_boundary([&]() -> int {
    return query_name_data(model, title, obj_name, rhs_name, range_name, bound_name, row_names,
                           row_text, col_names, col_text);
  });
}

int query_variable_name(SolverModel *model, int col, char *name) {
  return get_one_name(model, variable_names, col, name);
}

extern "C" ZK_API int ZKgetVariableNamej(SolverModel *model, int col, char *name) {
  return zk_boundary([&]() -> int { return query_variable_name(model, col, name); });
}

int query_constraint_name(SolverModel *model, int row, char *name) {
  return get_one_name(model, constraint_names, row, name);
}

extern "C" ZK_API int ZKgetConstraintNamei(SolverModel *model, int row, char *name) {
  return zk_boundary([&]() -> int { return query_constraint_name(model, row, name); });
}

int query_cone_name(SolverModel *model, int cone, char *name) {
  return get_one_name(model, cone_names, cone, name);
}

extern "C" ZK_API int ZKgetConeNamei(SolverModel *model, int cone, char *name) {
  return zk_boundary([&]() -> int { return query_cone_name(model, cone, name); });
}

int query_variable_index(SolverModel *model, const char *name, int *index) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  return find_index(model, variable_names, &model->var_hash, &model->var_hash_built, name, index,
                    ZKERR_COLUMN_TOKEN_NOT_FOUND);
}

extern "C" ZK_API int ZKgetVariableIndex(SolverModel *model, const char *name, int *index) {
  return zk_boundary([&]() -> int { return query_variable_index(model, name, index); });
}

int query_constraint_index(SolverModel *model, const char *name, int *index) {
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  return find_index(model, constraint_names, &model->con_hash, &model->con_hash_built, name, index,
                    ZKERR_ROW_TOKEN_NOT_FOUND);
}

extern "C" ZK_API int ZKgetConstraintIndex(SolverModel *model, const char *name, int *index) {
  return zk_boundary([&]() -> int { return query_constraint_index(model, name, index); });
}

extern "C" ZK_API int ZKgetConeIndex(SolverModel *model, const char *name, int *index) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return find_index(model, cone_names, &model->cone_hash, &model->cone_hash_built, name, index,
                      ZKERR_INDEX_OUT_OF_RANGE);
  });
}
