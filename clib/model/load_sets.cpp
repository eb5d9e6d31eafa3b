// ZKloadSETSData and ZKloadSemiContData: the special ordered sets and cardinality sets of a
// model, and its semicontinuous variables. Each is loaded once; a second load is refused (the
// modifiers change them afterwards).
//
// Set types are the byte values 1, 2 and 3 (special ordered sets of those types, needing 1, 2
// and 1 members at least) and 4 (a cardinality set, any number of members, with a cardinality
// bound of 0 or more). A semicontinuous variable keeps its activation lower bound aside; its
// ordinary bounds become 0 and the given upper bound, set through the bound modifiers so that
// the stored basis and the simplex work follow. Everything is checked before the first change.
#include <cmath>
#include <cstring>

#include "core/error_path.h"
#include "core/work_array.h"
#include "model/handle_check.h"
#include "model/load_parts.h"
#include "model/model_stats.h"
#include "model/modify.h"
#include "model/set_rules.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/structure_change.h"
#include "zunka.h"

namespace {

struct SetInput {
  int32_t sets;
  const char *types;
  const int *card;
  const int *begins;
  const int *cols;
};

int check_set_kind(const SetInput &in, int32_t i) {
  char type = in.types[i];
  if (type == kSetCardinality) {
    if (!in.card) return ZKERR_NULL_POINTER;
    if (in.card[i] < 0) return ZKERR_INPUT_OUT_OF_RANGE;
  }
  return set_check_kind(type, static_cast<int64_t>(in.begins[i + 1]) - in.begins[i]);
}

// Checks set i's kind and members; `mark[col]` holds the number (from 1) of the last set that
// listed the column.
int check_set(const SolverModel *model, const SetInput &in, int32_t i, int32_t *mark) {
  ZK_CALL(check_set_kind(in, i));
  for (int32_t k = in.begins[i]; k < in.begins[i + 1]; ++k) {
    int32_t col = in.cols[k];
    if (col < 0 || col >= model->num_cols || mark[col] == i + 1)
      return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    mark[col] = i + 1;
  }
  return 0;
}

struct SetStorage {
  WorkArray<char> types;
  WorkArray<int32_t> card;
  WorkArray<int32_t> begin;
  WorkArray<int32_t> len;
  WorkArray<int32_t> cols;
  int32_t total = 0;
  bool has_card = false;

  int allocate(int32_t sets) {
    uint64_t count = static_cast<uint64_t>(sets);
    if (types.allocate(count) != 0 || begin.allocate(count + 1) != 0 || len.allocate(count) != 0 ||
        cols.allocate(static_cast<uint64_t>(total)) != 0 || (has_card && card.allocate(count) != 0))
      return ZKERR_OUT_OF_MEMORY;
    return 0;
  }
  void fill(const SetInput &in) {
    int32_t at = 0;
    for (int32_t i = 0; i < in.sets; ++i) {
      int32_t members = in.begins[i + 1] - in.begins[i];
      types[i] = in.types[i];
      if (has_card) card[i] = in.card[i];
      begin[i] = at;
      len[i] = members;
      if (members > 0)
        std::memcpy(cols.get() + at, in.cols + in.begins[i], sizeof(int32_t) * members);
      at += members;
    }
    begin[in.sets] = at;
  }
};

void install_sets(SolverModel *model, SetStorage *s, int32_t sets) {
  mem_free_and_null(&model->set_types);
  mem_free_and_null(&model->set_card);
  mem_free_and_null(&model->set_begin);
  mem_free_and_null(&model->set_len);
  mem_free_and_null(&model->set_cols);
  model->set_types = s->types.release();
  model->set_card = s->card.release();
  model->set_begin = s->begin.release();
  model->set_len = s->len.release();
  model->set_cols = s->cols.release();
  model->num_sets = model->set_capacity = sets;
  model->set_nz = model->set_nz_capacity = s->total;
  model->sets_rewritten = 0;
}

int load_sets(SolverModel *model, const SetInput &in) {
  ZK_CALL(structure_check_first_begin(in.begins));
  WorkArray<int32_t> mark;
  if (mark.allocate(static_cast<uint64_t>(model->col_capacity)) != 0) return ZKERR_OUT_OF_MEMORY;
  SetStorage storage;
  for (int32_t i = 0; i < in.sets; ++i) {
    ZK_CALL(check_set(model, in, i, mark.get()));
    storage.total += in.begins[i + 1] - in.begins[i];
    storage.has_card |= in.types[i] == kSetCardinality;
  }
  if (storage.allocate(in.sets) != 0) return ZKERR_OUT_OF_MEMORY;
  storage.fill(in);
  install_sets(model, &storage, in.sets);
  return structure_changed_tail(model, model_report_sos_counts);
}

struct SemiContInput {
  int32_t count;
  const int *cols;
  const double *lower;
  const double *upper;
};

// Checks the columns (each once, inside the model) and the values (no NaN, which the bound
// changes would refuse after the variables were stored), filling `index` as the model keeps it.
int check_semicont(const SolverModel *model, const SemiContInput &in, int32_t *index) {
  for (int32_t i = 0; i < in.count; ++i) {
    int32_t col = in.cols[i];
    if (col < 0 || col >= model->num_cols) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    if (index[col] != 0) return ZKERR_INDEX_DUPLICATE;
    // A negative activation or upper bound would let the column take values below 0, which no
    // file and no change of the variables accepts.
    if (!(in.lower[i] >= 0.0) || !(in.upper[i] >= 0.0)) return ZKERR_INPUT_OUT_OF_RANGE;
    index[col] = i + 1;
  }
  return 0;
}

// The ordinary bounds of the variables: the given upper bounds, and 0 for a lower bound that is
// not 0 already. The bound modifiers accept semicontinuous columns while sc_loading is set.
// `lowered` and `zeros` have room for every variable.
int set_semicont_bounds(SolverModel *model, const SemiContInput &in, int32_t *lowered,
                        const double *zeros) {
  int32_t num_lowered = 0;
  for (int32_t i = 0; i < in.count; ++i)
    if (model->lower[in.cols[i]] != 0.0) lowered[num_lowered++] = in.cols[i];
  int32_t was_loading = model->sc_loading;
  model->sc_loading = 1;
  int rc = modify_upper_bounds(model, in.count, in.cols, in.upper);
  int lower_rc = modify_lower_bounds(model, num_lowered, lowered, zeros);
  model->sc_loading = was_loading;
  return rc != 0 ? rc : lower_rc;
}

// The variables' arrays as the model keeps them, and the work of the bound changes, all made
// before the first change.
struct SemiContStorage {
  WorkArray<int32_t> index;  // col_capacity entries
  WorkArray<int32_t> cols;
  WorkArray<double> lower;
  WorkArray<int32_t> lowered;
  WorkArray<double> zeros;

  int allocate(int32_t count) {
    uint64_t n = static_cast<uint64_t>(count);
    if (cols.allocate(n) != 0 || lower.allocate(n) != 0 || lowered.allocate(n) != 0 ||
        zeros.allocate(n) != 0)
      return ZKERR_OUT_OF_MEMORY;
    return 0;
  }
};

int load_semicont(SolverModel *model, const SemiContInput &in) {
  SemiContStorage s;
  if (s.index.allocate(static_cast<uint64_t>(model->col_capacity)) != 0) return ZKERR_OUT_OF_MEMORY;
  ZK_CALL(check_semicont(model, in, s.index.get()));
  if (s.allocate(in.count) != 0) return ZKERR_OUT_OF_MEMORY;
  std::memcpy(s.cols.get(), in.cols, sizeof(int32_t) * in.count);
  std::memcpy(s.lower.get(), in.lower, sizeof(double) * in.count);
  mem_free_and_null(&model->semicont_cols);
  mem_free_and_null(&model->semicont_lower);
  mem_free_and_null(&model->semicont_index);
  model->semicont_cols = s.cols.release();
  model->semicont_lower = s.lower.release();
  model->semicont_index = s.index.release();
  model->num_semicont = model->semicont_capacity = in.count;
  model->sc_loading = 0;
  ZK_CALL(set_semicont_bounds(model, in, s.lowered.get(), s.zeros.get()));
  return structure_changed_tail(model, model_report_semicont_count);
}

}  // namespace

int load_sets_data(SolverModel *model, int sets, const char *types, const int *card,
                   const int *begins, const int *cols) {
  if (sets == 0) return 0;
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (model->num_sets > 0) return ZKERR_MODEL_ALREADY_LOADED;
  if (!types || !begins || !cols) return ZKERR_NULL_POINTER;
  if (sets < 0) return ZKERR_BAD_COLUMN_LENGTHS;
  return load_sets(model, {sets, types, card, begins, cols});
}

extern "C" ZK_API int ZKloadSETSData(SolverModel *model, int sets, const char *types,
                                     const int *card, const int *begins, const int *cols) {
  return zk_boundary(
      [&]() -> int { return load_sets_data(model, sets, types, card, begins, cols); });
}

int load_semicont_data(SolverModel *model, int count, const int *cols, const double *lower,
                       const double *upper) {
  if (count == 0) return 0;
  if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
  if (model->num_semicont > 0) return ZKERR_MODEL_ALREADY_LOADED;
  if (!cols || !lower || !upper) return ZKERR_NULL_POINTER;
  if (count < 0) return ZKERR_BAD_COLUMN_LENGTHS;
  return load_semicont(model, {count, cols, lower, upper});
}

extern "C" ZK_API int ZKloadSemiContData(SolverModel *model, int count, const int *cols,
                                         const double *lower, const double *upper) {
  return zk_boundary([&]() -> int { return load_semicont_data(model, count, cols, lower, upper); });
}
