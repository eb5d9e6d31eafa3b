// ZKaddSETS and ZKmodifySET: sets appended to a model, and the members of one set replaced.
//
// Set k owns the slots set_begin[k] .. set_begin[k+1] - 1 of set_cols, its members being the
// first set_len[k] of them; the rest of the range, and the slots after the last set up to
// set_nz_capacity, are free room. A replacement that fits the set's range moves nothing; a
// longer one moves the later sets up, once, after growing the storage by a tenth plus spare
// room when the free room at the end is short.
//
// Members are checked with the marks of the second third of the model's set_work scratch (all 0
// between calls), so each check costs the members only; every mark set is cleared before the
// export returns. A column may belong to several sets, but only once to each.
#include <cstring>

#include "core/error_path.h"
#include "model/handle_check.h"
#include "model/model_stats.h"
#include "model/set_rules.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/structure_change.h"
#include "zunka.h"

namespace {

constexpr int32_t kSetSpareSlots = 1000;

struct SetInput {
  int32_t count;
  const char *types;
  const int *card;
  const int *begins;
  const int *cols;
};

int32_t *member_marks(SolverModel *model) {
  return model->set_work + model->num_cols;
}

void clear_marks(SolverModel *model, const int *cols, int64_t count) {
  int32_t *marks = member_marks(model);
  for (int64_t k = 0; k < count; ++k)
    if (cols[k] >= 0 && cols[k] < model->num_cols) marks[cols[k]] = 0;
}

// Checks `count` members against the range and against repeats (marked with `number`); returns
// `repeat_code` for a repeat. The marks stay for the caller to clear.
int check_members(SolverModel *model, const int *cols, int64_t count, int32_t number,
                  int repeat_code) {
  int32_t *marks = member_marks(model);
  for (int64_t k = 0; k < count; ++k) {
    int32_t col = cols[k];
    if (col < 0 || col >= model->num_cols) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    if (marks[col] == number) return repeat_code;
    marks[col] = number;
  }
  return 0;
}

int check_new_set(SolverModel *model, const SetInput &in, int32_t i) {
  char type = in.types[i];
  if (type == kSetCardinality && !in.card) return ZKERR_NULL_POINTER;
  int64_t members = static_cast<int64_t>(in.begins[i + 1]) - in.begins[i];
  int rc = set_check_kind(type, members);
  if (rc == 0 && type == kSetCardinality && in.card[i] < 0) rc = ZKERR_INPUT_OUT_OF_RANGE;
  if (rc != 0) return rc;
  rc =
      check_members(model, in.cols + in.begins[i], members, i + 1, ZKERR_COLUMN_INDEX_OUT_OF_RANGE);
  clear_marks(model, in.cols + in.begins[i], members);
  return rc;
}

int check_new_sets(SolverModel *model, const SetInput &in) {
  if (in.begins[0] < 0) return ZKERR_BAD_COLUMN_BEGINS;
  if (set_work_ready(model) != 0) return ZKERR_OUT_OF_MEMORY;
  for (int32_t i = 0; i < in.count; ++i) {
    ZK_CALL(check_new_set(model, in, i));
  }
  return 0;
}

int grow_set_arrays(SolverModel *model, const SetInput &in, int64_t members) {
  uint64_t old = static_cast<uint64_t>(model->num_sets);
  uint64_t sets = old + in.count;
  uint64_t slots = static_cast<uint64_t>(model->set_nz_capacity) + members;
  bool make_card = !model->set_card && in.card;
  if (mem_realloc_bytes(&model->set_types, sets, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->set_begin, sets + 1, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->set_len, sets, __FILE__, __LINE__) != 0 ||
      mem_realloc_ints(&model->set_cols, slots > 0 ? slots : 1, __FILE__, __LINE__) != 0 ||
      ((model->set_card || in.card) &&
       mem_realloc_ints(&model->set_card, sets, __FILE__, __LINE__) != 0))
    return ZKERR_OUT_OF_MEMORY;
  if (make_card) std::memset(model->set_card, 0, sizeof(int32_t) * old);
  if (old == 0) model->set_begin[0] = 0;
  return 0;
}

void append_sets(SolverModel *model, const SetInput &in, int64_t members) {
  int32_t at = model->set_begin[model->num_sets];
  for (int32_t i = 0; i < in.count; ++i) {
    int32_t k = model->num_sets + i;
    int32_t len = in.begins[i + 1] - in.begins[i];
    model->set_types[k] = in.types[i];
    if (model->set_card) model->set_card[k] = in.card ? in.card[i] : 0;
    model->set_begin[k] = at;
    model->set_len[k] = len;
    if (len > 0) std::memcpy(model->set_cols + at, in.cols + in.begins[i], sizeof(int32_t) * len);
    at += len;
  }
  model->num_sets += in.count;
  model->set_capacity = model->num_sets;
  model->set_begin[model->num_sets] = at;
  model->set_nz += static_cast<int32_t>(members);
  model->set_nz_capacity += static_cast<int32_t>(members);
}

int add_sets(SolverModel *model, const SetInput &in) {
  ZK_CALL(check_new_sets(model, in));
  int64_t members = static_cast<int64_t>(in.begins[in.count]) - in.begins[0];
  ZK_CALL(grow_set_arrays(model, in, members));
  append_sets(model, in, members);
  model->status = kModelStatusLoaded;
  structure_grown(model);
  return model_report_sos_counts(model);
}

// Room for a set of `count` members at `index`, the slot array grown by the need, a tenth and
// spare slots when short.
int widen_set(SolverModel *model, int32_t index, int32_t count) {
  const int64_t old = model->set_nz_capacity;
  const int64_t grown = old + count + old / 10 + kSetSpareSlots;
  return structure_widen_range(
      {&model->set_cols, &model->set_nz_capacity, model->set_begin, model->num_sets}, index, count,
      grown);
}

int modify_set(SolverModel *model, char type, int32_t index, int32_t count, const int *cols) {
  if (index < 0 || index >= model->num_sets) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
  ZK_CALL(set_check_kind(type, count));
  if (count > 0 && !cols) return ZKERR_NULL_POINTER;
  if (set_work_ready(model) != 0) return ZKERR_OUT_OF_MEMORY;
  int rc = check_members(model, cols, count, 1, ZKERR_INDEX_DUPLICATE);
  clear_marks(model, cols, count);
  if (rc != 0 || (rc = widen_set(model, index, count)) != 0) return rc;
  model->set_nz += count - model->set_len[index];
  model->set_len[index] = count;
  if (count > 0)
    std::memcpy(model->set_cols + model->set_begin[index], cols, sizeof(int32_t) * count);
  structure_changed_in_place(model);
  return model_report_sos_counts(model);
}

}  // namespace

extern "C" ZK_API int ZKaddSETS(SolverModel *model, int count, const char *types, const int *card,
                                const int *begins, const int *cols) {
  return zk_boundary([&]() -> int {
    if (count == 0) return 0;
    if (!model_is_valid(model) || !types || !begins || !cols) return ZKERR_NULL_POINTER;
    if (count < 0) return ZKERR_BAD_COLUMN_LENGTHS;
    return add_sets(model, {count, types, card, begins, cols});
  });
}

extern "C" ZK_API int ZKmodifySET(SolverModel *model, char type, int index, int count,
                                  const int *cols) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    return modify_set(model, type, index, count, cols);
  });
}
