// The passes that scan the cut pool against a point and list the cuts that deserve a change of
// state, and the removal of coefficients on fixed columns.
//
// Folding a fixed column into a cut (its coefficient times the bound moved into the
// right-hand side) edits the pool for good, so it is sound only with bounds that hold in the
// whole tree: at the root. Below the root the passes read a column fixed by the node at its
// bound for the violation but leave the cut as it is, so that it stays valid at every other node.
#include <algorithm>
#include <cmath>
#include <vector>

#include "core/sparse_matrix.h"
#include "model/cut_pool.h"
#include "model/cut_pool_internal.h"
#include "model/model_free.h"
#include "model/solution_records.h"
#include "model/solver_model.h"

namespace {

// A violation above this lists an inactive cut whatever its length.
constexpr double kLongCutViolation = 0.0055625;
// Slacks beyond this always count, whatever the caller's tolerance.
constexpr double kClearSlack = 1e-4;
// A basic active cut of one type with at most this violation counts as slack.
constexpr double kTypeSlackLimit = 1e-7;
// The implied-bound family, exempt from the slack pass's minimum length.
constexpr uint8_t kImpliedBoundType = 23;

enum class Fold {
  kNone,     // sum every coefficient at the point
  kAtBound,  // a fixed column counts at its bound; the cut is not changed
  kIntoCut,  // a fixed column's term moves into the right-hand side for good
};

struct Measure {
  double activity = 0;
  double largest = 0;  // largest |a| over the terms summed
};

// Moves the terms of cut k's fixed columns into its right-hand side for good (the zeroed
// coefficients stay as entries until the pool is compacted).
void fold_fixed_columns(SolverModel *model, CutPool *pool, int k, const double *lower,
                        const double *upper) {
  SparseMatrix *rows = pool->rows;
  double rhs = pool->rhs[k];
  bool folded = false;
  for (int p = rows->start[k]; p < rows->start[k + 1]; ++p) {
    const double a = rows->value[p];
    const int j = rows->index[p];
    if (a == 0.0 || lower[j] != upper[j]) continue;
    rhs -= a * lower[j];
    rows->value[p] = 0.0;
    folded = true;
  }
  pool->rhs[k] = rhs;
  if (folded) model->cut_pool_in_sync = 0;
}

// The measure m of a cut's entries before `from` continued over its entries from `from` to `end`
// at x. The sums run in the entries' order, in locals the compiler can keep in registers.
Measure measure_entries(const SparseMatrix *rows, int from, int end, const double *x, Measure m) {
  const double *value = rows->value;
  const int *index = rows->index;
  double activity = m.activity, largest = m.largest;
  for (int p = from; p < end; ++p) {
    const double a = value[p];
    if (a == 0.0) continue;
    activity += a * x[index[p]];
    // As std::max, written out: through its references the two sums went to the stack.
    if (largest < std::fabs(a)) largest = std::fabs(a);
  }
  return {activity, largest};
}

// Cut k's activity at x.
Measure measure_cut(const SparseMatrix *rows, int k, const double *x) {
  return measure_entries(rows, rows->start[k], rows->start[k + 1], x, Measure{0, 0});
}

// Cut k1's activity at x1 and cut k2's at x2, summed side by side: each sum is one chain of
// additions whose every step waits for the one before, and the two chains fill each other's waits.
// Each cut's sums run in its entries' order as in measure_cut, so the measures are the same.
void measure_two_cuts(const SparseMatrix *rows, int k1, const double *x1, int k2, const double *x2,
                      Measure *m1, Measure *m2) {
  const double *value = rows->value;
  const int *index = rows->index;
  const int first1 = rows->start[k1], first2 = rows->start[k2];
  const int length1 = rows->start[k1 + 1] - first1, length2 = rows->start[k2 + 1] - first2;
  const int common = std::min(length1, length2);
  double activity1 = 0, largest1 = 0, activity2 = 0, largest2 = 0;
  for (int t = 0; t < common; ++t) {
    const double a1 = value[first1 + t], a2 = value[first2 + t];
    if (a1 != 0.0) {
      activity1 += a1 * x1[index[first1 + t]];
      if (largest1 < std::fabs(a1)) largest1 = std::fabs(a1);
    }
    if (a2 != 0.0) {
      activity2 += a2 * x2[index[first2 + t]];
      if (largest2 < std::fabs(a2)) largest2 = std::fabs(a2);
    }
  }
  *m1 = measure_entries(rows, first1 + common, first1 + length1, x1, Measure{activity1, largest1});
  *m2 = measure_entries(rows, first2 + common, first2 + length2, x2, Measure{activity2, largest2});
}

// The point a pass measures the cuts at, with the node's bounds. Below the root it also holds x
// with each column the node fixes at its bound, made once per pass, so that the measure of a
// cut reads one array per entry instead of three.
struct ScanPoint {
  ScanPoint(const SolverModel *model, const double *x, const double *lower, const double *upper,
            int node_depth)
      : x(x), lower(lower), upper(upper) {
    if (node_depth == 0) return;
    at_bounds.assign(x, x + model->num_cols);
    for (int j = 0; j < model->num_cols; ++j)
      if (lower[j] == upper[j]) at_bounds[j] = lower[j];
  }
  // The point a cut measured under `fold` reads (a folded cut has no entry left on a fixed
  // column: x serves).
  const double *of(Fold fold) const { return fold == Fold::kAtBound ? at_bounds.data() : x; }
  const double *x, *lower, *upper;
  std::vector<double> at_bounds;
};

Measure sum_cut(SolverModel *model, CutPool *pool, int k, const ScanPoint &point, Fold fold) {
  if (fold == Fold::kIntoCut) fold_fixed_columns(model, pool, k, point.lower, point.upper);
  return measure_cut(pool->rows, k, point.of(fold));
}

Fold fold_for(const CutPool *pool, int k, int node_depth) {
  if (pool->flags[k] & kCutFlagPinned) return Fold::kNone;
  return node_depth == 0 ? Fold::kIntoCut : Fold::kAtBound;
}

double violation(const CutPool *pool, int k, const Measure &m, double normaliser) {
  const double excess =
      pool->sense[k] == 'L' ? m.activity - pool->rhs[k] : pool->rhs[k] - m.activity;
  return excess / normaliser;
}

double violation_d1(const CutPool *pool, int k, const Measure &m) {
  return violation(pool, k, m, std::max(1.0, m.largest));
}

double violation_d2(const CutPool *pool, int k, const Measure &m) {
  return violation(pool, k, m, std::max({1.0, std::fabs(pool->rhs[k]), m.largest}));
}

double plain_violation(const CutPool *pool, int k, const double *x) {
  return violation_d2(pool, k, measure_cut(pool->rows, k, x));
}

bool has_basis(const SolverModel *model) {
  return model->lp_solution && model->lp_solution->basis_status != kSolStatusNone;
}

// Whether the model has a basis in which cut k's row is basic (true) or binding (false).
bool row_is_basic(const SolverModel *model, int k) {
  const LpSolution *sol = model->lp_solution;
  const int r = model->num_rows + k;
  return r < sol->row_capacity && sol->row_basis[r] >= 0;
}

bool basic_in_basis(const SolverModel *model, int k) {
  return has_basis(model) && row_is_basic(model, k);
}

bool binding_in_basis(const SolverModel *model, int k) {
  return has_basis(model) && !row_is_basic(model, k);
}

bool out_of_passes(const CutPool *pool, int k) {
  return (pool->flags[k] & (kCutFlagExcluded | kCutFlagPinned)) != 0;
}

int length_of(const CutPool *pool, int k) {
  return pool->rows->start[k + 1] - pool->rows->start[k];
}

// Writes the count and answers whether any was found.
int finish(int found, int *count) {
  *count = found;
  return found > 0 ? 1 : 0;
}

bool has_cuts(const SolverModel *model) {
  return model->cut_pool && model->cut_pool->count > 0;
}

}  // namespace

int cutpool_find_violated_cuts(SolverModel *model, const double *x, const double *lower,
                               const double *upper, int node_depth, int *list, int *count, int max,
                               double tolerance, int length_limit) {
  int found = 0;
  if (!has_cuts(model)) return finish(0, count);
  CutPool *pool = model->cut_pool;
  const ScanPoint point(model, x, lower, upper, node_depth);
  auto listed = [&](int k, const Measure &m) {
    const double v = violation_d1(pool, k, m);
    const bool short_enough = length_limit < 0 || length_of(pool, k) < length_limit;
    return (v > tolerance && short_enough) || v > std::max(tolerance, kLongCutViolation);
  };
  auto measured = [&](int k) {
    return pool->status[k] == 0 && (pool->flags[k] & kCutFlagExcluded) == 0;
  };
  for (int k = 0; k < pool->count && found < max; ++k) {
    if (!measured(k)) continue;
    // A cut folded for good is changed before it is measured; any other is measured beside the
    // next such cut measured.
    const Fold fold = fold_for(pool, k, node_depth);
    int next = k + 1;
    while (next < pool->count && !measured(next)) ++next;
    const Fold next_fold = next < pool->count ? fold_for(pool, next, node_depth) : Fold::kIntoCut;
    if (fold == Fold::kIntoCut || next_fold == Fold::kIntoCut) {
      if (listed(k, sum_cut(model, pool, k, point, fold))) list[found++] = k;
      continue;
    }
    Measure first, second;
    measure_two_cuts(pool->rows, k, point.of(fold), next, point.of(next_fold), &first, &second);
    if (listed(k, first)) list[found++] = k;
    if (found < max && listed(next, second)) list[found++] = next;
    k = next;
  }
  return finish(found, count);
}

int cutpool_cut_is_loose(SolverModel *model, const double *x, int i, int include_inactive,
                         double tolerance_a, double tolerance_b) {
  CutPool *pool = model->cut_pool;
  if (!has_cuts(model) || !cutpool_holds(pool, i)) return 0;
  if ((pool->status[i] <= 0 && !include_inactive) || out_of_passes(pool, i) ||
      pool->sense[i] == 'E' || binding_in_basis(model, i))
    return 0;
  const double v = plain_violation(pool, i, x);
  if (v < -std::min(tolerance_a, kClearSlack)) return 1;
  return v <= -tolerance_b && basic_in_basis(model, i) ? 1 : 0;
}

int cutpool_find_slack_cuts(SolverModel *model, const double *x, const double *lower,
                            const double *upper, int node_depth, CutSlack *pairs, int *count,
                            int max, double tolerance, int min_length) {
  int found = 0;
  if (!has_cuts(model)) return finish(0, count);
  CutPool *pool = model->cut_pool;
  const ScanPoint point(model, x, lower, upper, node_depth);
  for (int k = 0; k < pool->count && found < max; ++k) {
    if (pool->status[k] <= 0) continue;
    const bool clique = (pool->flags[k] & kCutFlagClique) != 0;
    const bool exempt = clique || pool->type_code[k] == kImpliedBoundType;
    if ((length_of(pool, k) < min_length && !exempt) || out_of_passes(pool, k) ||
        pool->sense[k] == 'E' || binding_in_basis(model, k))
      continue;
    const Measure m = sum_cut(model, pool, k, point, fold_for(pool, k, node_depth));
    const double v = violation_d2(pool, k, m);
    if (v < -std::min(tolerance, kClearSlack) ||
        ((v < -tolerance || clique) && basic_in_basis(model, k)))
      pairs[found++] = {k, std::fabs(v)};
  }
  return finish(found, count);
}

int cutpool_find_slack_counted_cuts(SolverModel *model, int *list, int *count, int max,
                                    int min_length, const double *x, double tolerance) {
  int found = 0;
  if (!has_cuts(model)) return finish(0, count);
  CutPool *pool = model->cut_pool;
  for (int k = 0; k < pool->count && found < max; ++k) {
    if (pool->status[k] != 0 || length_of(pool, k) < min_length ||
        !(pool->flags[k] & kCutFlagCounted) || out_of_passes(pool, k) || pool->sense[k] == 'E')
      continue;
    if (plain_violation(pool, k, x) < -tolerance) list[found++] = k;
  }
  return finish(found, count);
}

int cutpool_find_weak_cuts(SolverModel *model, int first, int *list, int *count, int max,
                           int min_length, int long_length, int age_limit, const double *x,
                           double tolerance) {
  int found = 0;
  const int f = std::max(first, 0);
  if (!has_cuts(model) || model->cut_pool->count < f) return finish(0, count);
  CutPool *pool = model->cut_pool;
  for (int k = 0; k < pool->count && found < max; ++k) {
    if (k < f && age_limit <= 0) continue;
    if (length_of(pool, k) < min_length || out_of_passes(pool, k) || pool->sense[k] == 'E')
      continue;
    const bool active = pool->status[k] != 0;
    if (active && !basic_in_basis(model, k)) continue;
    bool take;
    if (k < f) {
      if (pool->age[k] <= age_limit) continue;
      take = active || plain_violation(pool, k, x) <= -tolerance;
    } else {
      take = (active && length_of(pool, k) > long_length) ||
             plain_violation(pool, k, x) < -tolerance;
    }
    if (take) list[found++] = k;
  }
  return finish(found, count);
}

int cutpool_find_cuts_of_type(SolverModel *model, int *list, int *count, int max, int mode,
                              const double *x, double tolerance, uint8_t type_code) {
  int found = 0;
  if (!has_cuts(model)) return finish(0, count);
  CutPool *pool = model->cut_pool;
  for (int k = 0; k < pool->count && found < max; ++k) {
    if (pool->type_code[k] != type_code) continue;
    const bool active = pool->status[k] != 0;
    if (active && mode <= 1 && !basic_in_basis(model, k)) continue;
    if (out_of_passes(pool, k) || pool->sense[k] == 'E') continue;
    if (!active && mode != 0) {
      list[found++] = k;
      continue;
    }
    const double v = plain_violation(pool, k, x);
    if (v <= -tolerance || (active && basic_in_basis(model, k) && v <= kTypeSlackLimit))
      list[found++] = k;
  }
  return finish(found, count);
}

int cutpool_remove_fixed_columns(SolverModel *model, int last_n, const double *lower,
                                 const double *upper, const int *col_status, int keep_cut) {
  CutPool *pool = model->cut_pool;
  if (!has_cuts(model) || !cutpool_is_editable(model)) return 0;
  SparseMatrix *rows = pool->rows;
  const int first = std::max(pool->count - last_n, 0);
  const int entries_before = rows->start[pool->count];
  int at = rows->start[first];
  bool removed = false;
  for (int k = first; k < pool->count; ++k) {
    const int begin = rows->start[k], end = rows->start[k + 1];
    rows->start[k] = at;
    for (int p = begin; p < end; ++p) {
      const double a = rows->value[p];
      const int j = rows->index[p];
      const bool keep_all = k == keep_cut;
      // A fixed column that is basic stays in an active cut.
      const bool fixed =
          j >= 0 && lower[j] == upper[j] && !(col_status[j] >= 0 && pool->status[k] != 0);
      if (!keep_all && a == 0.0) {
        removed = true;
        continue;
      }
      if (!keep_all && fixed) {
        pool->rhs[k] -= a * lower[j];
        removed = true;
        continue;
      }
      rows->index[at] = j;
      rows->value[at] = a;
      ++at;
    }
  }
  rows->start[pool->count] = at;
  if (at != entries_before) {
    model->cut_pool_in_sync = 0;
    model_free_solver_memory(model);
  }
  return removed ? 1 : 0;
}
