// ZKmodifyLowerBounds and ZKmodifyUpperBounds: new bounds for listed columns, written into the
// model, the presolve link of a reduced model, the instruction lists' variable table, an
// external solver's task and the simplex work, with the nonbasic statuses of the stored basis
// moved to the bounds that still exist. The two exports are mirror images and share every step
// here, told apart by the side they change.
//
// Model bounds are stored clipped to plus or minus 1e30; the instruction lists' variable table
// receives the values as given. Every entry is checked before the first change, and a call
// whose values all equal the current bounds changes nothing at all, so resetting bounds to
// their values invalidates nothing.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/error_path.h"
#include "model/change_protocol.h"
#include "model/handle_check.h"
#include "model/model_stats.h"
#include "model/nlp_code.h"
#include "model/presolve_link.h"
#include "model/solution_records.h"
#include "model/solver_model.h"
#include "model/solver_work.h"
#include "zunka.h"

namespace {

enum class Side { kLower, kUpper };

// A code that stands for "no solution status known": the simplex work fits it to the bounds.
constexpr int32_t kNoBasisCode = -100;

struct BoundCall {
  SolverModel *model;
  int count;
  const int *cols;
  const double *values;
  Side side;

  double *bounds() const { return side == Side::kLower ? model->lower : model->upper; }
  double clipped(double value) const {
    return side == Side::kLower ? std::max(value, -kSolverInfinity)
                                : std::min(value, kSolverInfinity);
  }
  // The bound column j keeps: clipped, and within [0, 1] for a binary column, as the types
  // loaders keep it (a search's working copy narrows bounds as it needs).
  double stored(int32_t j, double value) const;
};

bool is_semicontinuous(const SolverModel *model, int32_t j) {
  return model->semicont_index && model->semicont_index[j] > 0 && !model->sc_loading;
}

// Whether `value` as column j's bound leaves neither 0 nor 1 to a binary column. The types
// loader refuses such a column, so a model holding one would save but not load again; a search
// working on the model narrows bounds as it needs.
bool excludes_binary_values(const BoundCall &c, int32_t j, double value) {
  const SolverModel *model = c.model;
  if (!model->var_types || model->var_types[j] != 'B' || model_is_working_copy(model)) return false;
  return c.side == Side::kLower ? value > 1.0 : value < 0.0;
}

double BoundCall::stored(int32_t j, double value) const {
  value = clipped(value);
  if (!model->var_types || model->var_types[j] != 'B' || model_is_working_copy(model)) return value;
  return side == Side::kLower ? std::max(value, 0.0) : std::min(value, 1.0);
}

// Checks every entry; *changes receives the number of values that differ from the current
// bound. A NaN bound is refused: it would make every later comparison with it meaningless.
int check_entries(const BoundCall &c, int *changes) {
  *changes = 0;
  const double *bounds = c.bounds();
  for (int k = 0; k < c.count; ++k) {
    const int j = c.cols[k];
    if (j < 0 || j >= c.model->num_cols) return ZKERR_INDEX_OUT_OF_RANGE;
    if (is_semicontinuous(c.model, j) || std::isnan(c.values[k]) ||
        excludes_binary_values(c, j, c.values[k]))
      return ZKERR_INPUT_OUT_OF_RANGE;
    if (c.values[k] != bounds[j]) ++*changes;
  }
  return 0;
}

void write_through_presolve_link(const BoundCall &c) {
  const PresolveLink *link = c.model->presolve_link;
  double *target = link ? (c.side == Side::kLower ? link->lower : link->upper) : nullptr;
  if (!target || !link->col_map) return;
  for (int k = 0; k < c.count; ++k)
    if (c.cols[k] < link->num_cols) target[link->col_map[c.cols[k]]] = c.clipped(c.values[k]);
}

// The nonbasic status of column j in the continuous solution after its bound on `side` moves
// from the current value to `value`, or `code` unchanged.
int32_t moved_status(const BoundCall &c, int32_t j, double value, int32_t code) {
  const double lower = c.model->lower[j], upper = c.model->upper[j];
  if (lower == upper) return c.side == Side::kLower ? -2 : -1;
  if (c.side == Side::kLower) {
    if (code == -1 && value <= -kSolverInfinity) return upper >= kSolverInfinity ? -3 : -2;
    if (code == -3 && value > -kSolverInfinity) return -1;
  } else {
    if (code == -2 && value >= kSolverInfinity) return lower <= -kSolverInfinity ? -3 : -1;
    if (code == -3 && value < kSolverInfinity) return -2;
  }
  return code;
}

// A bound that changed, with the value it had.
struct ChangedBound {
  int32_t col;
  double old_value;
};

// The continuous solution's statuses follow the new bounds, then the bounds are stored. Returns
// the bounds that changed, for the simplex work (listed only when the model holds one; the list
// is sized before the first change, so running out of memory changes nothing).
std::vector<ChangedBound> store_bounds(const BoundCall &c) {
  SolverModel *model = c.model;
  std::vector<ChangedBound> changed;
  if (model->simplex_work) changed.reserve(c.count);
  change_mark_data(model);
  LpSolution *sol = model->lp_solution;
  const bool moves_basis = sol && sol->col_basis && sol->basis_status != kSolStatusNone;
  NlpVarTable *vars = change_mirrors_instruction_lists(model) ? &model->nlp_code->vars : nullptr;
  double *table = vars ? (c.side == Side::kLower ? vars->lower : vars->upper) : nullptr;
  double *bounds = c.bounds();
  for (int k = 0; k < c.count; ++k) {
    const int32_t j = c.cols[k];
    const double value = c.values[k];
    if (value == bounds[j]) continue;
    if (moves_basis && j < sol->cols_held && sol->col_basis[j] < 0)
      sol->col_basis[j] = moved_status(c, j, value, sol->col_basis[j]);
    if (model->simplex_work) changed.push_back({j, bounds[j]});
    bounds[j] = c.stored(j, value);
    if (table && j < vars->count) table[j] = value;
  }
  return changed;
}

int32_t solution_code(const SolverModel *model, int32_t j) {
  const LpSolution *sol = model->lp_solution;
  if (!sol || !sol->col_basis || j >= sol->cols_held) return kNoBasisCode;
  return sol->col_basis[j];
}

// Patches the simplex work; false when the work can no longer hold a changed column.
bool patch_simplex_work(const BoundCall &c, const std::vector<ChangedBound> &changed) {
  SolverModel *model = c.model;
  if (!model->simplex_work) return true;
  bool work_usable = true;
  for (const ChangedBound &b : changed) {
    const int32_t code = solution_code(model, b.col);
    if (c.side == Side::kLower)
      work_patch_lower(model, b.col, b.old_value, code);
    else
      work_usable = work_patch_upper(model, b.col, b.old_value, code) && work_usable;
  }
  return work_usable;
}

// Returns 0 or the error that left the model unchanged; the external solver routine's result
// goes to *task_rc.
int modify_bounds(const BoundCall &c, int *task_rc) {
  *task_rc = 0;
  if (!c.model || !c.bounds()) return ZKERR_NULL_POINTER;
  if (c.count <= 0) return 0;
  if (!c.cols || !c.values) return ZKERR_NULL_POINTER;
  int changes = 0;
  int rc = check_entries(c, &changes);
  if (rc != 0 || changes == 0) return rc;
  write_through_presolve_link(c);
  const std::vector<ChangedBound> changed = store_bounds(c);
  if (c.side == Side::kLower) change_reset_mip_status(c.model);
  change_drop_derived_models(c.model);
  const bool lower = c.side == Side::kLower;
  *task_rc = change_inform_task(
      c.model, lower ? &ExternalSolverTable::modify_lower : &ExternalSolverTable::modify_upper,
      c.count, c.cols, c.values);
  if (!patch_simplex_work(c, changed)) change_release_solver_memory(c.model);
  if (!lower) change_reset_mip_status(c.model);
  return 0;
}

int bounds_export(const BoundCall &c) {
  int task_rc = 0;
  const int rc = modify_bounds(c, &task_rc);
  return rc != 0 ? rc : task_rc;
}

}  // namespace

int modify_column_bounds(SolverModel *model, bool lower, int count, const int *cols,
                         const double *values, int *task_rc) {
  return modify_bounds({model, count, cols, values, lower ? Side::kLower : Side::kUpper}, task_rc);
}

int modify_lower_bounds(SolverModel *model, int count, const int *cols, const double *values) {
  return bounds_export({model, count, cols, values, Side::kLower});
}

int modify_upper_bounds(SolverModel *model, int count, const int *cols, const double *values) {
  return bounds_export({model, count, cols, values, Side::kUpper});
}

extern "C" ZK_API int ZKmodifyLowerBounds(SolverModel *model, int count, const int *cols,
                                          const double *values) {
  return zk_boundary([&]() -> int { return modify_lower_bounds(model, count, cols, values); });
}

extern "C" ZK_API int ZKmodifyUpperBounds(SolverModel *model, int count, const int *cols,
                                          const double *values) {
  return zk_boundary([&]() -> int { return modify_upper_bounds(model, count, cols, values); });
}
