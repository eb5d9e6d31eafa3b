// ZKmodifySemiContVars and ZKdeleteSemiContVars: semicontinuous variables added to a model that
// has some or given new bounds, and semicontinuous variables removed.
//
// semicont_index[j] is the 1-based position of column j in semicont_cols, 0 for an ordinary
// column. A semicontinuous variable keeps its activation lower bound in semicont_lower; its
// ordinary bounds are 0 and its upper bound, set through the bound modifiers (which accept the
// columns while sc_loading is set) so that the stored basis and the simplex work follow.
// A removed variable becomes an ordinary column with the bounds it has (0 and its upper bound).
#include <cmath>

#include "core/error_path.h"
#include "core/work_array.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/model_stats.h"
#include "model/modify.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/structure_change.h"
#include "zunka.h"

namespace {

struct SemiContChange {
  int32_t count;
  const int *cols;
  const double *lower;
  const double *upper;
};

// Every entry before any change: a column inside 0..n-1 (2049), an activation bound and an
// upper bound of 0 or more (2047). Returns the number of columns not yet
// semicontinuous in *fresh (a column listed twice counts twice).
int check_change(const SolverModel *model, const SemiContChange &c, int32_t *fresh) {
  *fresh = 0;
  for (int32_t i = 0; i < c.count; ++i) {
    int32_t col = c.cols[i];
    if (col < 0 || col >= model->num_cols) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    if (!(c.lower[i] >= 0.0) || !(c.upper[i] >= 0.0)) return ZKERR_INPUT_OUT_OF_RANGE;
    if (model->semicont_index[col] == 0) ++*fresh;
  }
  return 0;
}

void update_list(SolverModel *model, const SemiContChange &c) {
  for (int32_t i = 0; i < c.count; ++i) {
    int32_t col = c.cols[i];
    int32_t at = model->semicont_index[col] - 1;
    if (at < 0) {
      at = model->num_semicont++;
      model->semicont_cols[at] = col;
      model->semicont_index[col] = at + 1;
    }
    model->semicont_lower[at] = c.lower[i];
  }
  model->semicont_capacity = model->num_semicont;
}

// The ordinary bounds: the given upper bounds, then 0 for each listed column whose lower bound
// is not 0. Returns the first error of the bound changes.
int set_bounds(SolverModel *model, const SemiContChange &c) {
  int32_t was_loading = model->sc_loading;
  model->sc_loading = 1;
  int rc = modify_upper_bounds(model, c.count, c.cols, c.upper);
  const double zero = 0.0;
  for (int32_t i = 0; i < c.count; ++i) {
    if (model->lower[c.cols[i]] == 0.0) continue;
    int lower_rc = modify_lower_bounds(model, 1, c.cols + i, &zero);
    if (rc == 0) rc = lower_rc;
  }
  model->sc_loading = was_loading;
  return rc;
}

int modify_semicont(SolverModel *model, const SemiContChange &c) {
  int32_t fresh = 0;
  ZK_CALL(check_change(model, c, &fresh));
  uint64_t room = static_cast<uint64_t>(model->num_semicont) + fresh;
  if (mem_realloc_ints(&model->semicont_cols, room, __FILE__, __LINE__) != 0 ||
      mem_realloc_doubles(&model->semicont_lower, room, __FILE__, __LINE__) != 0)
    return ZKERR_OUT_OF_MEMORY;
  update_list(model, c);
  int rc = set_bounds(model, c);
  structure_changed_in_place(model);
  int report_rc = model_report_semicont_count(model);
  return rc != 0 ? rc : report_rc;
}

void free_semicont(SolverModel *model) {
  mem_free_and_null(&model->semicont_lower);
  mem_free_and_null(&model->semicont_cols);
  mem_free_and_null(&model->semicont_index);
  model->num_semicont = model->semicont_capacity = 0;
}

// Closes up the kept variables (`removed[i]` non-zero for a removed one) in their order.
void remove_marked(SolverModel *model, const int32_t *removed) {
  int32_t kept = 0;
  for (int32_t i = 0; i < model->num_semicont; ++i) {
    int32_t col = model->semicont_cols[i];
    model->semicont_index[col] = 0;
    if (removed[i]) continue;
    model->semicont_cols[kept] = col;
    model->semicont_lower[kept] = model->semicont_lower[i];
    model->semicont_index[col] = ++kept;
  }
  model->num_semicont = model->semicont_capacity = kept;
  if (kept == 0) free_semicont(model);
  model->status = kModelStatusLoaded;
  change_drop_mip_result(model);
  change_drop_derived_models(model);
}

int delete_semicont(SolverModel *model, int count, const int *positions) {
  WorkArray<int32_t> removed;
  if (removed.allocate(static_cast<uint64_t>(model->num_semicont) + 1) != 0)
    return ZKERR_OUT_OF_MEMORY;
  int32_t marked = 0;
  for (int k = 0; k < count; ++k) {
    int32_t at = positions[k];
    if (at < 0 || at >= model->num_semicont || removed[at]) continue;
    removed[at] = 1;
    ++marked;
  }
  if (marked > 0) remove_marked(model, removed.get());
  return model_report_semicont_count(model);
}

}  // namespace

extern "C" ZK_API int ZKmodifySemiContVars(SolverModel *model, int count, const int *cols,
                                           const double *lower, const double *upper) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (count == 0) return 0;
    if (!cols || !lower || !upper) return ZKERR_NULL_POINTER;
    if (model->num_semicont == 0 || !model->semicont_index) return ZKERR_COLUMN_INDEX_OUT_OF_RANGE;
    if (count < 0) return ZKERR_BAD_COLUMN_LENGTHS;
    return modify_semicont(model, {count, cols, lower, upper});
  });
}

extern "C" ZK_API int ZKdeleteSemiContVars(SolverModel *model, int count, const int *positions) {
  return zk_boundary([&]() -> int {
    if (!model_is_valid(model)) return ZKERR_NULL_POINTER;
    if (count > 0 && !positions) return ZKERR_NULL_POINTER;
    return delete_semicont(model, count, positions);
  });
}
