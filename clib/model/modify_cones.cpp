// ZKaddCones and ZKmodifyCone: cones appended to a model, and the members of one cone replaced.
//
// Cone k owns the slots cone_begin[k] .. cone_begin[k+1] - 1 of cone_cols, its members being the
// first cone_len[k] of them; the rest of the range, and the slots after the last cone up to
// cone_nz_capacity, are free room. A replacement that fits the cone's range moves nothing;
// a longer one moves the later cones up, once, after growing the storage with spare room when
// the free room at the end is short.
//
// col_cone_mark[j] is 1 exactly while column j is a member of a cone. Both exports check the
// new members against the marks as they set them, so that a column listed twice is found like
// one that another cone holds, and clear what they set when they refuse.
#include <algorithm>
#include <cstring>

#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/model_free.h"
#include "model/modify_names.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/structure_change.h"
#include "zunka.h"

namespace {

// Spare member slots added whenever the member storage grows.
constexpr int32_t kConeSpareSlots = 1000;

struct ConeInput {
  int32_t count;
  const char *types;
  char *const *names;
  const int *begins;
  const int *cols;
};

int min_members(char type) {
  return type == 'Q' ? 1 : 2;
}

// Marks `count` members, each inside 0..n-1 and in no cone yet (2049). On a refusal the marks
// set here are cleared again.
int mark_members(SolverModel *model, const int *cols, int64_t count) {
  for (int64_t k = 0; k < count; ++k) {
    int32_t col = cols[k];
    if (col < 0 || col >= model->num_cols || model->col_cone_mark[col] != 0) {
      for (int64_t q = 0; q < k; ++q) model->col_cone_mark[cols[q]] = 0;
      return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    }
    model->col_cone_mark[col] = 1;
  }
  return 0;
}

void set_marks(SolverModel *model, const int *cols, int64_t count, char value) {
  for (int64_t k = 0; k < count; ++k) model->col_cone_mark[cols[k]] = value;
}

// Checks the new cones in order, marking their members. On a refusal every mark is as before.
int check_new_cones(SolverModel *model, const ConeInput &in) {
  if (in.begins[0] < 0) return ZKERR_BAD_COLUMN_BEGINS;
  for (int32_t i = 0; i < in.count; ++i) {
    int rc = 0;
    char type = in.types[i];
    int64_t members = static_cast<int64_t>(in.begins[i + 1]) - in.begins[i];
    if (type != 'Q' && type != 'R')
      rc = ZKERR_BAD_CONSTRAINT_TYPE;
    else if (members < min_members(type))
      rc = ZKERR_BAD_COLUMN_LENGTHS;
    else
      rc = mark_members(model, in.cols + in.begins[i], members);
    if (rc != 0) {
      set_marks(model, in.cols + in.begins[0], in.begins[i] - in.begins[0], 0);
      return rc;
    }
  }
  return 0;
}

int grow_cone_arrays(SolverModel *model, int32_t count, int64_t members) {
  uint64_t cones = static_cast<uint64_t>(model->num_cones) + count;
  uint64_t slots = static_cast<uint64_t>(model->cone_nz_capacity) + members;
  if (mem_realloc_bytes(&model->cone_types, cones, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->cone_begin, cones + 1, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->cone_len, cones, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->cone_cols, slots > 0 ? slots : 1, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  if (model->num_cones == 0) model->cone_begin[0] = 0;
  return 0;
}

// The end of the name of cone k in the name text (0 before the first cone).
int64_t name_end(const SolverModel *model, int32_t k) {
  if (k <= 0) return 0;
  const char *name = model->conename_text + model->conename_offsets[k - 1];
  return model->conename_offsets[k - 1] + static_cast<int64_t>(std::strlen(name)) + 1;
}

// Names of the new cones: the given ones, or empty names; existing cones without names get
// empty names first. The lookup table would miss the new names, so it goes.
int append_cone_names(SolverModel *model, const ConeInput &in) {
  int32_t old = model->num_cones;
  bool had_names = model->conename_offsets && model->conename_text;
  int64_t old_end = had_names ? name_end(model, old) : old;
  int64_t added = 0;
  for (int32_t i = 0; i < in.count; ++i)
    added += (in.names ? static_cast<int64_t>(std::strlen(in.names[i])) : 0) + 1;
  uint64_t cones = static_cast<uint64_t>(old) + in.count;
  if (mem_realloc_ints(&model->conename_offsets, cones + 1, __FILE__, __LINE__) != 0 ||
      mem_realloc_bytes(&model->conename_text, static_cast<uint64_t>(old_end + added) + 1, __FILE__,
                        __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  if (!had_names) {
    for (int32_t k = 0; k < old; ++k) {
      model->conename_offsets[k] = k;
      model->conename_text[k] = '\0';
    }
  }
  int64_t at = old_end;
  for (int32_t i = 0; i < in.count; ++i) {
    const char *name = in.names ? in.names[i] : "";
    size_t size = std::strlen(name) + 1;
    std::memcpy(model->conename_text + at, name, size);
    model->conename_offsets[old + i] = static_cast<int32_t>(at);
    at += static_cast<int64_t>(size);
  }
  model->conename_offsets[old + in.count] = static_cast<int32_t>(at);
  mem_free_and_null(&model->conename_ptrs);
  model_free_conehash(model);
  return 0;
}

void append_cones(SolverModel *model, const ConeInput &in, int64_t members) {
  int32_t at = model->cone_begin[model->num_cones];
  for (int32_t i = 0; i < in.count; ++i) {
    int32_t k = model->num_cones + i;
    int32_t len = in.begins[i + 1] - in.begins[i];
    model->cone_types[k] = in.types[i];
    model->cone_begin[k] = at;
    model->cone_len[k] = len;
    std::memcpy(model->cone_cols + at, in.cols + in.begins[i], sizeof(int32_t) * len);
    at += len;
  }
  model->num_cones += in.count;
  model->cone_begin[model->num_cones] = at;
  model->cone_nz += static_cast<int32_t>(members);
  model->cone_nz_capacity += static_cast<int32_t>(members);
}

int add_cones(SolverModel *model, const ConeInput &in) {
  bool made_marks = !model->col_cone_mark;
  if (made_marks &&
      mem_calloc_bytes(&model->col_cone_mark, model->col_capacity, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int rc = check_new_cones(model, in);
  int64_t members = static_cast<int64_t>(in.begins[in.count]) - in.begins[0];
  if (rc == 0) rc = grow_cone_arrays(model, in.count, members);
  if (rc == 0 && (in.names || model->conename_offsets)) rc = append_cone_names(model, in);
  if (rc != 0) {
    if (rc == ZKERR_OUT_OF_MEMORY) set_marks(model, in.cols + in.begins[0], members, 0);
    if (made_marks) mem_free_and_null(&model->col_cone_mark);
    return rc;
  }
  append_cones(model, in, members);
  model->status = kModelStatusLoaded;
  return structure_grown(model);
}

// Room for a cone of `count` members at `index`, the slot array grown by the need and spare
// slots when short.
int widen_cone(SolverModel *model, int32_t index, int32_t count) {
  const int64_t grown = static_cast<int64_t>(model->cone_nz_capacity) + count + kConeSpareSlots;
  return structure_widen_range(
      {&model->cone_cols, &model->cone_nz_capacity, model->cone_begin, model->num_cones}, index,
      count, grown);
}

int modify_cone(SolverModel *model, char type, int32_t index, int32_t count, const int *cols) {
  if (index < 0 || index >= model->num_cones) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
  if (type != 'Q' && type != 'R') return ZKERR_BAD_CONSTRAINT_TYPE;
  // A rotated cone keeps its first two members whatever type the call names.
  if (count < std::max(min_members(type), min_members(model->cone_types[index])))
    return ZKERR_BAD_COLUMN_LENGTHS;
  const int *old_members = model->cone_cols + model->cone_begin[index];
  int32_t old_count = model->cone_len[index];
  set_marks(model, old_members, old_count, 0);
  int rc = mark_members(model, cols, count);
  if (rc == 0 && (rc = widen_cone(model, index, count)) != 0) set_marks(model, cols, count, 0);
  if (rc != 0) {
    set_marks(model, model->cone_cols + model->cone_begin[index], old_count, 1);
    return rc;
  }
  model->cone_nz += count - old_count;
  model->cone_len[index] = count;
  std::memcpy(model->cone_cols + model->cone_begin[index], cols, sizeof(int32_t) * count);
  change_mark_data_keep_basis(model);
  change_reset_mip_status(model);
  change_drop_derived_models(model);
  change_statistics_stale(model);
  model_free_conehash(model);
  return 0;
}

}  // namespace

extern "C" ZK_API int ZKaddCones(SolverModel *model, int count, const char *types,
                                 char *const *names, const int *begins, const int *cols) {
  return zk_boundary([&]() -> int {
    if (count == 0) return 0;
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (model->nlp_nz + model->nlp_obj_nz + model->qc_nz != 0) return ZKERR_MODEL_ALREADY_LOADED;
    if (!types || !begins || !cols) return ZKERR_NULL_POINTER;
    if (count < 0) return ZKERR_BAD_COLUMN_LENGTHS;
    ZK_CALL(names_check(names, count));
    return add_cones(model, {count, types, names, begins, cols});
  });
}

extern "C" ZK_API int ZKmodifyCone(SolverModel *model, char type, int index, int count,
                                   const int *cols) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model) || !cols) return ZKERR_NULL_POINTER;
    return modify_cone(model, type, index, count, cols);
  });
}
