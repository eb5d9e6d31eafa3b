// The fix-and-solve heuristic's fixing steps (see fixing_steps.h).
#include "mip/heuristics/fixing_steps.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/fixing_rows.h"
#include "mip/propagation/probe_closure.h"
#include "mipdata/bb_tighten.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"

namespace {

// Fixes integer columns of a branch-and-bound node by setting both of their bounds to one value,
// with each step choosing candidates by different evidence: relaxation values in packing and
// similar rows, votes of covering rows, variable-bound links, scores or reduced costs. Several
// steps collect candidates into a record array owned by the caller, sort it by decreasing key, and
// walk it until a share of the integer columns or the caller's limit is reached. Columns go by two
// numbers: the column index j, used by x, scores and the matrix, and the position p, used by the
// integer bounds; bnb_int_index maps j to p and int_col_list maps back. The column marks are
// shared between steps, so a step that sets marks clears them again before it fixes anything.
constexpr double kNearZeroValue = 1e-9;  // an oriented value this close to 0 counts as 0

// Takes a position, not a column index. The walking loops repeat this test on every candidate
// because propagating an earlier fixing may already have fixed it.
bool is_fixed(const BbIpData &ip, int p) {
  return ip.int_lower[p] == ip.int_upper[p];
}

// Looks at the current bounds, so a general integer column whose bounds have shrunk to 0 and 1
// passes as well.
bool free_binary(const BbIpData &ip, int p) {
  return ip.int_lower[p] == 0 && ip.int_upper[p] == 1;
}

bool saved_binary(const int *saved_lb, const int *saved_ub, int p) {
  return saved_lb[p] == 0 && saved_ub[p] == 1;
}

// Gives the value of the column or of its complement, so that 1 means "on" for either sign of the
// coefficient. With x = 0.2 and sa = -1 the result is 0.8. A zero sa takes the complement branch.
double oriented(double x, double sa) {
  return sa > 0 ? x : 1 - x;
}

// Fixes position p at its upper bound (at_upper) or at its lower bound.
void fix_at(MipBnbContext *ctx, int p, bool at_upper) {
  const int v = at_upper ? ctx->ipdata.int_upper[p] : ctx->ipdata.int_lower[p];
  bandb_set_int_bounds(ctx, p, v, v);
}

// Undoes a fixing of position p that conflicted: its saved bounds back and, for a saved-binary
// column now free, what its fixing at `value` implied in its rows.
void undo_fixing(MipBnbContext *ctx, int p, int value, const int *saved_lb, const int *saved_ub) {
  // From here on the bounds no longer show where p was fixed, which is why the caller has to pass
  // `value` in.
  bandb_set_int_bounds(ctx, p, saved_lb[p], saved_ub[p]);
  if (saved_binary(saved_lb, saved_ub, p))
    bnbheu_undo_row_implications(ctx, ctx->ipdata.int_col_list[p], value, saved_lb, saved_ub);
}

// Fixes p at a side and propagates: the number of columns fixed (1 plus the propagated ones),
// or -1 after a conflict that was undone.
int fix_and_propagate(MipBnbContext *ctx, int p, bool at_upper, const int *saved_lb,
                      const int *saved_ub) {
  fix_at(ctx, p, at_upper);
  // Must be read between the fixing and a possible undo: both bounds now equal the chosen side,
  // and the undo replaces them with the saved ones.
  const int value = ctx->ipdata.int_lower[p];
  const int n = bnbheu_propagate_fixing(ctx, ctx->ipdata.int_col_list[p], saved_lb, saved_ub);
  // A success returns at least 1, even when nothing was propagated, so -1 cannot be mistaken for a
  // count.
  if (n >= 0) return 1 + n;
  undo_fixing(ctx, p, value, saved_lb, saved_ub);
  return -1;
}

// The sort is stable, so records with equal keys stay in the order they were collected and the
// choice among ties is repeatable.
void sort_desc(FixingPair *first, int n) {
  std::stable_sort(first, first + n,
                   [](const FixingPair &a, const FixingPair &b) { return a.key > b.key; });
}

void sort_desc(FixingCandidate *first, int n) {
  std::stable_sort(first, first + n, [](const FixingCandidate &a, const FixingCandidate &b) {
    return a.key > b.key;
  });
}

// Columns at or past num_cols have no entry in obj_coef, and the array itself may be null; both
// cases count as cost 0.
double model_cost(const MipBnbContext *ctx, int j) {
  const SolverModel *m = ctx->model;
  return j < m->num_cols && m->obj_coef ? m->obj_coef[j] : 0;
}

// Callers compare the result with lp.row_count to learn whether the problem consists of packing
// rows alone, so one row with sign 0 is enough to make that comparison fail.
int packing_row_count(const MipBnbContext *ctx, bool equality_only) {
  int n = 0;
  bnbheu_for_each_listed_row(ctx, false, [&](int r) {
    if (bnbheu_packing_sign(ctx->lpdata, r) != 0 &&
        (!equality_only || ctx->lpdata.row_sense[r] == kSenseEqual))
      ++n;
  });
  return n;
}

// Counts stored entries, including continuous and already fixed columns. The callers' "more than
// 2" tests therefore concern the size of the row as stored, not its free part.
int row_length(const SparseMatrix *rm, int r) {
  return rm->start[r + 1] - rm->start[r];
}

// The zero-side fix cost of a member: the cost of moving it off that side.
float zero_side_cost(const MipBnbContext *ctx, int j, double sa) {
  const BnbReducedCostData &rc = ctx->rcdata;
  // The estimate arrays can be shorter than the column count; a column beyond them gets cost 0.
  if (j >= static_cast<int>(rc.rc_up_cost.size())) return 0;
  // With sa > 0 the zero side is x = 0 and the column leaves it upwards; with sa < 0 the zero side
  // is x = 1 and it leaves downwards.
  return sa > 0 ? rc.rc_up_cost[j] : -rc.rc_down_cost[j];
}

// The member records of the packing or forcing step: the near-zero ones first, costliest to move
// first when the estimates are ready; the rest by decreasing key. Returns the front's size.
int order_member_records(const MipBnbContext *ctx, FixingPair *records, int n) {
  // The key is 1 minus the oriented value, so a key near 1 means an oriented value near 0. The
  // constant keeps the tolerance positive even if zero_tol is 0, since the comparison is strict.
  auto near_zero = [&](const FixingPair &r) {
    return std::fabs(r.key - 1) < std::max(ctx->settings.zero_tol, kNearZeroValue);
  };
  const int front =
      static_cast<int>(std::stable_partition(records, records + n, near_zero) - records);
  // This overwrites the keys of the front group with costs. Afterwards they no longer hold 1 -
  // oriented value, so callers must recompute that from x and key2. Without valid estimates the
  // keys stay as collected.
  if (ctx->rcdata.rc_data_valid)
    for (int k = 0; k < front; ++k)
      records[k].key = zero_side_cost(ctx, records[k].index, records[k].key2);
  sort_desc(records, front);
  sort_desc(records + front, n - front);
  return front;
}

// Collects the member records (column, key = 1 - oriented value, key2 = s a) of the rows `rows`
// calls for; only members not yet taken, each marked taken.
template <class Rows>
int collect_members(MipBnbContext *ctx, const double *x, FixingPair *records, bool first_only,
                    Rows rows) {
  const SparseMatrix *rm = ctx->lpdata.row_matrix;
  std::vector<int> &taken = bnbheu_column_marks(ctx);
  int n = 0;
  // The caller supplies the row loop and calls back with a row and its sign s, so one collector
  // serves both the packing and the forcing step.
  rows([&](int r, int s) {
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      const int p = bnb_int_index(ctx, j);
      // A column is recorded for the first row that reaches it, and that row's sign decides its
      // orientation; later rows with the opposite sign do not change it.
      if (p < 0 || taken[j]) continue;
      // In first_only mode a row contributes at most one record: its first integer member that is
      // untaken, not fixed and has a coefficient of 1 or -1. The return below ends this row only,
      // not the collection.
      if (first_only && (is_fixed(ctx->ipdata, p) || std::fabs(rm->value[e]) != 1)) continue;
      const double sa = s * rm->value[e];
      taken[j] = 1;
      // For x = 0.9 and sa = -1 the oriented value is 0.1, so the record holds key 0.9 and key2
      // -1.
      records[n++] = FixingPair{j, static_cast<float>(1 - oriented(x[j], sa)),
                                static_cast<float>(sa > 0 ? 1 : -1)};
      if (first_only) return;
    }
  });
  // Clearing through the records costs n steps instead of a sweep over all columns, and leaves the
  // shared marks at zero for the next step.
  for (int k = 0; k < n; ++k) taken[records[k].index] = 0;
  return n;
}

}  // namespace

// Works on unit binary rows in two stages: equality rows first fix members already at oriented
// value 1, cheapest first among ties, then every such row fixes members by score. Nothing is
// propagated here, so the saved bounds are not needed. The result is 1 if a free binary was met,
// even if none was fixed.
int bnbheu_fix_in_full_rows(MipBnbContext *ctx, const double *x, const double *scores, double gap,
                            int *fixed_count, const int *saved_lb, const int *saved_ub,
                            int no_cost_fixing, int limit, FixingPair *records, int *unsettled) {
  (void)saved_lb;
  (void)saved_ub;
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const SparseMatrix *rm = lp.row_matrix;
  if (!rm) return 0;
  const SolverModel *m = ctx->model;
  int met = 0;
  bool stop = false;
  bnbheu_for_each_listed_row(ctx, true, [&](int r) {
    // The row visitor has no early exit, so `stop` turns the remaining visits into no-ops.
    if (stop || static_cast<unsigned char>(lp.row_class[r]) != kRowUnitBinary) return;
    double d = ctx->node.row_rhs[r];
    int f = 0, pos = 0;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      if (m->lower[j] == m->upper[j]) {
        // Moves columns fixed in the model to the right side. Afterwards d is what the free
        // entries must add up to, f is their number and pos the number of positive ones.
        d -= rm->value[e] * m->lower[j];
      } else {
        ++f;
        if (rm->value[e] > 0) ++pos;
      }
    }
    const int sense = lp.row_sense[r];
    // For an equality, f - pos counts the negative entries, so f - pos + d is the right side once
    // those are complemented. For x1 + x2 - x3 = 0 this is 3 - 2 + 0 = 1, giving c = 1; a result
    // of 0 or less gives -1.
    const int c = sense == kSenseEqual ? (f - pos + d > 0 ? 1 : -1) : (sense < 0 ? -1 : 1);
    if (sense == kSenseEqual && !no_cost_fixing) {
      int n = 0;
      for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
        const int j = lmatrix_plain_index(rm->index[e]);
        const int p = bnb_int_index(ctx, j);
        if (p < 0 || !free_binary(ip, p)) continue;
        met = 1;
        // A complemented member is stored as ~j, which is negative for every column including 0,
        // where -j would lose the mark.
        const bool complemented = c * rm->value[e] < 0;
        records[n++] =
            FixingPair{complemented ? ~j : j, static_cast<float>(complemented ? 1 - x[j] : x[j]),
                       static_cast<float>(model_cost(ctx, j) * lp.obj_sign)};
      }
      if (n >= 2) {
        // Members with the largest oriented value come first; among equal values the lower cost in
        // the direction of the objective wins.
        std::stable_sort(records, records + n, [](const FixingPair &a, const FixingPair &b) {
          return a.key != b.key ? a.key > b.key : a.key2 < b.key2;
        });
        // Caps the fixings in one row at about a quarter of its right side. With d = 8 two members
        // are fixed, and a third with key 1 leaves the row unsettled; with d = 1 one is fixed;
        // with d at 0 or below the first candidate already stops the loop.
        const double quarter = d / 4;
        int count = 0;
        bool settled = true;
        for (int k = 0; k < n && records[k].key == 1.0f; ++k) {
          if (*fixed_count + count >= limit || quarter <= count) {
            settled = false;
            break;
          }
          const int j = records[k].index < 0 ? ~records[k].index : records[k].index;
          // A plain member at oriented value 1 goes to its upper bound, a complemented one to its
          // lower bound.
          fix_at(ctx, bnb_int_index(ctx, j), records[k].index >= 0);
          ++count;
        }
        // The fixings already made stay and are counted; the flag tells the caller that members at
        // value 1 were left over, and no further row is handled.
        if (!settled) {
          *fixed_count += count;
          *unsettled = 1;
          stop = true;
          return;
        }
        *fixed_count += count;
      }
    }
    for (int e = rm->start[r]; e < rm->start[r + 1] && *fixed_count < limit; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      const int p = bnb_int_index(ctx, j);
      if (p < 0 || !free_binary(ip, p)) continue;
      met = 1;
      // Needs a score clearly above the gap and a relaxation value of exactly 0 or 1. With gap 3 a
      // score of 7 qualifies and one of 6 does not.
      if (std::fabs(scores[j]) <= 2 * gap || (x[j] != 0 && x[j] != 1)) continue;
      fix_at(ctx, p, x[j] == 1);
      ++*fixed_count;
    }
  });
  return met;
}

// Moves members of packing rows whose oriented value is close to 0 to that zero side and
// propagates each one. Only the front group from order_member_records is walked; an empty front
// ends the step as done, while an empty collection reports nothing to do.
FixingStepResult bnbheu_fix_packing_members(MipBnbContext *ctx, const double *x,
                                            FixingPair *records, int *count, const int *saved_lb,
                                            const int *saved_ub, int limit) {
  const BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix) return kFixingNothingToDo;
  const SparseMatrix *rm = lp.row_matrix;
  const int n = collect_members(ctx, x, records, false, [&](auto add) {
    bnbheu_for_each_listed_row(ctx, false, [&](int r) {
      const int s = bnbheu_packing_sign(lp, r);
      if (s != 0 && row_length(rm, r) > 2 && lp.row_sense[r] >= -1) add(r, s);
    });
  });
  if (n == 0) return kFixingNothingToDo;
  const int front = order_member_records(ctx, records, n);
  if (front == 0) return kFixingDone;
  const int ni = ctx->ipdata.int_col_count;
  const bool all_packing = packing_row_count(ctx, false) == lp.row_count;
  for (int k = 0; k < front; ++k) {
    const int j = records[k].index;
    // Recomputed from x because the record's key may now hold a cost. g is 1 when the member sits
    // exactly at its zero side.
    const double g = 1 - oriented(x[j], records[k].key2);
    if (g < 0.99 && (*count > ni / 4 || (all_packing && *count > ni / 10))) return kFixingStop;
    if (g < 0.5) return kFixingDone;
    const int p = bnb_int_index(ctx, j);
    if (is_fixed(ctx->ipdata, p)) continue;
    // The zero side of a member with negative orientation is its upper bound, hence the test key2
    // < 0.
    const int added = fix_and_propagate(ctx, p, records[k].key2 < 0, saved_lb, saved_ub);
    if (added < 0) return kFixingDone;
    *count += added;
    // These limits are checked after the fixing, so the member that crosses one stays fixed. With
    // 100 integer columns the step ends once more than 50 are counted. When cost estimates are in
    // use, a cost below 1e-5 also ends it, since later members cost no more.
    if (records[k].key < 1e-5f || (*count > ni / 3 && ni < 2000 && g < 0.99) || ni < 2 * *count ||
        g < 0.9 || (all_packing && *count > ni / 10 && g < 0.99) || *count >= limit)
      return kFixingDone;
  }
  return kFixingDone;
}

// Unlike the packing step, this takes one member per forcing row and walks the whole list, not
// just the near-zero front.
FixingStepResult bnbheu_fix_knapsack_members(MipBnbContext *ctx, const double *x,
                                             FixingPair *records, int *count, const int *saved_lb,
                                             const int *saved_ub, int limit) {
  const BbLpData &lp = ctx->lpdata;
  if (!lp.row_matrix) return kFixingNothingToDo;
  const SparseMatrix *rm = lp.row_matrix;
  const int n = collect_members(ctx, x, records, true, [&](auto add) {
    bnbheu_for_each_listed_row(ctx, false, [&](int r) {
      const int s = bnbheu_forcing_sign(lp, r);
      if (s != 0 && row_length(rm, r) > 2) add(r, s);
    });
  });
  if (n == 0) return kFixingNothingToDo;
  order_member_records(ctx, records, n);
  const int ni = ctx->ipdata.int_col_count;
  for (int k = 0; k < n; ++k) {
    const int j = records[k].index;
    const double g = 1 - oriented(x[j], records[k].key2);
    if (*count > ni / 4 && g < 0.9) return kFixingStop;
    // Behind the front the records run by decreasing key, which equals g there up to float
    // rounding, so once g falls below 0.8 the later ones offer nothing better.
    if (g < 0.8) return kFixingDone;
    const int p = bnb_int_index(ctx, j);
    if (is_fixed(ctx->ipdata, p)) continue;
    const int added = fix_and_propagate(ctx, p, records[k].key2 < 0, saved_lb, saved_ub);
    if (added < 0) return kFixingDone;
    *count += added;
    if (ni < 2 * *count || g < 0.5 || *count >= limit) return kFixingDone;
  }
  return kFixingDone;
}

// Takes one record per packing row, keyed by its strongest member, and handles rows in descending
// order of that value. A free leader is fixed at its oriented 1; if the leader is already fixed,
// the row's other free integer members go to their zero sides.
FixingStepResult bnbheu_fix_packing_leaders(MipBnbContext *ctx, const double *x,
                                            FixingCandidate *records, int *count,
                                            const int *saved_lb, const int *saved_ub, int limit,
                                            int marked) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  if (!lp.row_matrix) return kFixingNothingToDo;
  const SparseMatrix *rm = lp.row_matrix;
  const int ni = ip.int_col_count;
  const int rows = packing_row_count(ctx, false);
  const bool all_packing = rows == lp.row_count;
  // Restricts the step to equality rows when packing rows are under 90% of all rows and marked
  // columns under 90% of the integer ones. With 50 packing rows of 100 and 10 marked of 100
  // columns, both tests hold.
  const bool equality_only = !all_packing && 10 * rows < 9 * lp.row_count && 10 * marked < 9 * ni;
  // The leader of row r: its integer member of the largest oriented value, first on ties.
  auto leader = [&](int r, int s, double *value, double *sa) {
    int best = -1;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      if (bnb_int_index(ctx, j) < 0) continue;
      const double v = oriented(x[j], s * rm->value[e]);
      if (best < 0 || v > *value) best = j, *value = v, *sa = s * rm->value[e];
    }
    return best;
  };
  int n = 0;
  float top = -1;
  bnbheu_for_each_listed_row(ctx, false, [&](int r) {
    const int s = bnbheu_packing_sign(lp, r);
    if (s == 0 || row_length(rm, r) <= 2 || lp.row_sense[r] < -1) return;
    if (equality_only && lp.row_sense[r] != kSenseEqual) return;
    double v = 0, sa = 0;
    if (leader(r, s, &v, &sa) < 0) return;
    records[n++] = FixingCandidate{r, static_cast<float>(v)};
    top = std::max(top, static_cast<float>(v));
  });
  // Rows are sorted by leader value, so if the best is below 0.5 no row could pass the test in the
  // loop.
  if (n == 0 || top < 0.5f) return kFixingNothingToDo;
  sort_desc(records, n);
  for (int k = 0; k < n; ++k) {
    const int r = records[k].index, s = bnbheu_packing_sign(lp, r);
    double v = 0, sa = 0;
    // The record stores only the row and the value, so the leader is searched again. x has not
    // changed since, so the same column comes back, and it exists because rows without one were
    // not recorded.
    const int d = leader(r, s, &v, &sa);
    v = records[k].key;
    if (v < 0.9 && (*count > ni / 4 || (all_packing && *count > ni / 10))) return kFixingStop;
    if (v < 0.5) return kFixingDone;
    const int pd = bnb_int_index(ctx, d);
    if (is_fixed(ip, pd)) {
      for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
        const int j = lmatrix_plain_index(rm->index[e]);
        const int p = bnb_int_index(ctx, j);
        if (j == d || p < 0 || is_fixed(ip, p)) continue;
        const int added = fix_and_propagate(ctx, p, s * rm->value[e] < 0, saved_lb, saved_ub);
        *count += added < 0 ? -1 : added;
      }
    } else {
      const int added = fix_and_propagate(ctx, pd, sa > 0, saved_lb, saved_ub);
      if (added < 0) return kFixingDone;
      *count += added;
    }
    const int c = *count;
    // The step goes on only while all of these hold. With 900 integer columns, 350 fixed ones
    // exceed a third, so the leader value must be at least 0.8; at 451 or more the step ends
    // whatever the value.
    if (!((ni >= 3 * c || ni > 1999 || v >= 0.8) && ni >= 2 * c && v >= 0.6 &&
          (!all_packing || c <= ni / 10 || v >= 0.9) && c < limit))
      return kFixingDone;
  }
  return kFixingDone;
}

namespace {

// The orientation of a covering row (class 4: +1, class 22: -1), 0 for any other row.
int covering_sign(const BbLpData &lp, int r) {
  const auto cls = static_cast<unsigned char>(lp.row_class[r]);
  if (cls == kRowSetCovering) return 1;
  return cls == kRowSetCoveringReversed ? -1 : 0;
}

// Tests the model's bounds, not the node's integer bounds, so a column fixed during the heuristic
// still counts as free here.
bool model_free(const MipBnbContext *ctx, int j) {
  return ctx->model->lower[j] < ctx->model->upper[j];
}

// Row states of the vote step.
constexpr int kRowNotCounted = 0, kRowCounted = 1, kRowSettled = 2;

// Calls visit(b, y, a) for each variable-upper-bound link y <= a x_b of a free binary b whose
// bounded column y has lower bound 0.
template <class Visit>
void for_each_free_link(const MipBnbContext *ctx, Visit visit) {
  // Entry y holds the linked binary's column index plus one: a code of 5 means column 4, and codes
  // below 1 or above col_count are skipped. Several y can share one binary, so the visitor may
  // receive the same b repeatedly and has to filter repeats itself.
  const std::vector<int> &links = ctx->cuts.var_bounds.vub_link_store;
  const BbIpData &ip = ctx->ipdata;
  const int n = std::min(static_cast<int>(links.size()), ctx->lpdata.col_count);
  for (int y = 0; y < n; ++y) {
    const int code = links[y];
    if (code < 1 || code > ctx->lpdata.col_count) continue;
    const int b = code - 1, pb = bnb_int_index(ctx, b);
    if (pb < 0 || !free_binary(ip, pb)) continue;
    const int py = bnb_int_index(ctx, y);
    // Continuous columns take their bounds from the node arrays, integer ones from the integer
    // bounds, which carry the fixings made so far.
    const double lo = py < 0 ? ctx->node.col_lower[y] : ip.int_lower[py];
    if (lo != 0) continue;
    visit(b, y, py < 0 ? ctx->node.col_upper[y] : static_cast<double>(ip.int_upper[py]));
  }
}

// Fixes the recorded binaries (index ~b: at 1, b: at 0 or at their relaxation value) in
// descending key order up to `limit`. Returns the number fixed.
int fix_recorded_binaries(MipBnbContext *ctx, FixingCandidate *records, int n, int limit,
                          const double *x) {
  sort_desc(records, n);
  int fixed = 0;
  for (int k = 0; k < n && fixed < limit; ++k) {
    const int j = records[k].index, p = bnb_int_index(ctx, j);
    // Records that are skipped here or by the next test do not use up the limit.
    if (!free_binary(ctx->ipdata, p)) continue;
    if (x && x[j] != 0 && x[j] != 1) continue;
    // The side follows from x alone: 1 only where x is exactly 1. A null x sends every recorded
    // binary to 0.
    fix_at(ctx, p, x && x[j] == 1);
    ++fixed;
  }
  return fixed;
}

}  // namespace

// Lets open covering rows vote on the side of their columns, then fixes columns by vote, value and
// cost until enough rows are covered. `votes` needs room for two counts per column and `row_state`
// for one entry per row. The result is the number of rows settled, while *count grows by the
// columns fixed.
int bnbheu_fix_by_row_votes(MipBnbContext *ctx, const double *x, FixingCandidate *records,
                            int *count, int *votes, int *row_state) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const SparseMatrix *rm = lp.row_matrix;
  if (!rm) return 0;
  const int nc = lp.col_count;
  int *up = votes, *down = votes + nc;
  std::fill(votes, votes + 2 * nc, 0);
  std::fill(row_state, row_state + lp.row_count, kRowNotCounted);
  int covering = 0;
  bnbheu_for_each_listed_row(ctx, false, [&](int r) {
    const int s = covering_sign(lp, r);
    if (s == 0) return;
    ++covering;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      const int p = bnb_int_index(ctx, j);
      if (p < 0 || !model_free(ctx, j) || !is_fixed(ip, p)) continue;
      const double sa = s * rm->value[e];
      // A fixed member already covers this row, so the row casts no votes and stays uncounted,
      // although it is included in `covering`.
      if ((ip.int_lower[p] == 1 && sa > 0) || (ip.int_lower[p] == 0 && sa < 0)) return;
    }
    row_state[r] = kRowCounted;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      if (model_free(ctx, j)) ++(s * rm->value[e] > 0 ? up : down)[j];
    }
  });
  int n = 0;
  for (int j = 0; j < nc; ++j) {
    if (up[j] == 0 && down[j] == 0) continue;
    // u is how far the relaxation already agrees with the majority side; a column with almost no
    // agreement is dropped.
    const double u = down[j] > up[j] ? 1 - x[j] : x[j];
    if (u <= 1e-6) continue;
    const double w = u / std::max(1.0, std::fabs(model_cost(ctx, j)));
    // With 4 votes up, 1 down, x = 0.9 and cost 2, u is 0.9, w is 0.45 and the key 4 * 0.2025 =
    // 0.81, doubled to 1.62 because u reaches 0.9.
    double key = std::max(up[j], down[j]) * w * w;
    if (u >= 0.9) key *= 2;
    records[n++] = FixingCandidate{j, static_cast<float>(key)};
  }
  sort_desc(records, n);
  // With 40 covering rows among 90 rows the target is min(20, 30) = 20 settled rows.
  const int enough = std::min(covering / 2, lp.row_count / 3);
  int settled = 0;
  for (int k = 0; k < n && settled < enough; ++k) {
    const int j = records[k].index, p = bnb_int_index(ctx, j);
    if (p < 0 || is_fixed(ip, p)) continue;
    const BbColumnEntries col = bblpdata_column_entries(&ctx->lpdata, j);
    // The votes are counted anew over rows that are still open, since earlier fixings may have
    // settled some rows behind the original votes. l counts rows covered by the upper side, mm
    // those covered by the lower side.
    int l = 0, mm = 0;
    for (int t = 0; t < col.count; ++t) {
      const int r = lmatrix_plain_index(col.rows[t]);
      if (r >= lp.row_count || row_state[r] != kRowCounted) continue;
      if (covering_sign(lp, r) * col.values[t] > 0)
        ++l;
      else
        ++mm;
    }
    const double u = l < mm ? 1 - x[j] : x[j];
    const int most = std::max(l, mm);
    // The column must cover more than two open rows, or exactly two with u of at least 0.9.
    if (most <= 2 && (most <= 1 || u < 0.9)) continue;
    if (u <= 0.5 && model_cost(ctx, j) != 0) continue;
    const bool at_upper = l >= mm;
    fix_at(ctx, p, at_upper);
    const int implied = bnbheu_propagate_fixing(ctx, j, nullptr, nullptr);
    // A conflict ends the loop before j is added to *count; this step undoes nothing.
    if (implied < 0) break;
    *count += 1 + implied;
    for (int t = 0; t < col.count; ++t) {
      const int r = lmatrix_plain_index(col.rows[t]);
      if (r >= lp.row_count || row_state[r] != kRowCounted) continue;
      // Only rows that j itself covers on its chosen side become settled. Rows covered by
      // propagated columns keep their state and still count in later tallies.
      if ((covering_sign(lp, r) * col.values[t] > 0) == at_upper) {
        row_state[r] = kRowSettled;
        ++settled;
      }
    }
  }
  return settled;
}

// Collects each free binary that has a variable-bound link and either sits at 1 in the relaxation
// or has a nonzero score, then fixes them by decreasing |score| at their relaxation value.
// Binaries with fractional values are recorded but passed over when fixing.
int bnbheu_fix_linked_pairs(MipBnbContext *ctx, FixingCandidate *records, const double *x,
                            const double *scores, int limit) {
  int n = 0;
  std::vector<int> &seen = bnbheu_column_marks(ctx);
  for_each_free_link(ctx, [&](int b, int, double) {
    if (seen[b]) return;
    const float key = static_cast<float>(std::fabs(scores[b]));
    if (x[b] != 1 && key <= 1e-6f) return;
    seen[b] = 1;
    records[n++] = FixingCandidate{b, key};
  });
  for (int k = 0; k < n; ++k) seen[records[k].index] = 0;
  return fix_recorded_binaries(ctx, records, n, limit, x);
}

int bnbheu_fix_by_row_signs(MipBnbContext *ctx, FixingCandidate *records, const double *x,
                            const double *scores, int limit) {
  const BbLpData &lp = ctx->lpdata;
  const BbIpData &ip = ctx->ipdata;
  const int ni = ip.int_col_count;
  // Runs only if there are fewer integer columns than rows and fewer than five times the column
  // count; 300 integer columns with 200 rows return 0 at once.
  if (!(ni < std::min(5 * lp.col_count, lp.row_count))) return 0;
  int n = 0;
  for (int p = 0; p < ni; ++p) {
    const int j = ip.int_col_list[p];
    if (!free_binary(ip, p) || (x[j] != 0 && x[j] != 1)) continue;
    const bool one = x[j] == 1;
    int low = 0, high = 0;
    const BbColumnEntries col = bblpdata_column_entries(&ctx->lpdata, j);
    for (int t = 0; t < col.count; ++t) {
      const int r = lmatrix_plain_index(col.rows[t]);
      if (r >= lp.row_count) continue;
      const auto cls = static_cast<unsigned char>(lp.row_class[r]);
      const int sign = lp.row_sense[r];
      const double t_a = sign * col.values[t];
      if (cls == kRowBinarySwitch || cls == kRowBinarySwitchTight || cls == kRowBinarySwitchWeak) {
        ++((one && t_a < 0) || (!one && t_a > 0) ? low : high);
      } else if (cls == kRowVariableBound && sign != 0) {
        // Only two shapes of variable-bound row count: a right side equal to the column's own
        // positive coefficient, and a zero right side with a negative coefficient. Other shapes
        // leave both tallies unchanged.
        const double srhs = sign * ctx->node.row_rhs[r];
        if (srhs == t_a && srhs > 0)
          ++(one ? high : low);
        else if (srhs == 0 && t_a < 0)
          ++(one ? low : high);
      }
    }
    // Keeps a column only if its counted rows all point the same way: tallies of 3 and 0 pass, 2
    // and 1 do not, and neither do 0 and 0.
    if ((low == 0) == (high == 0)) continue;
    const float key = static_cast<float>(std::fabs(scores[j]));
    if (key > 1e-6f) records[n++] = FixingCandidate{j, key};
  }
  return fix_recorded_binaries(ctx, records, n, limit, x);
}

int bnbheu_fix_pairs_by_ratio(MipBnbContext *ctx, FixingCandidate *records, const double *x,
                              int limit) {
  int n = 0;
  std::vector<int> &seen = bnbheu_column_marks(ctx);
  for_each_free_link(ctx, [&](int b, int y, double a) {
    // Accepts a link whose y uses less than a tenth of its bound; a > 0 also protects the division
    // below. With a = 10 and x[y] = 0.5 the key is 0.95. The first link that passes sets the key
    // for b.
    if (seen[b] || !(a > 0) || !(x[y] < 0.1 * a)) return;
    seen[b] = 1;
    records[n++] = FixingCandidate{b, static_cast<float>(std::fabs((a - x[y]) / a))};
  });
  for (int k = 0; k < n; ++k) seen[records[k].index] = 0;
  // The null x fixes every recorded binary at 0, whatever its own relaxation value is.
  return fix_recorded_binaries(ctx, records, n, limit, nullptr);
}

namespace {

// The cost rule shared by the cost-order and cost-scan steps: the side a column's score points
// to, and whether the reference points let the column be fixed there.
struct CostRule {
  const MipBnbContext *ctx;
  const double *x, *interior, *incumbent;
  const int *statuses;
  double o;

  // A negative score points to the upper bound and a positive one to the lower. A zero score falls
  // back on the status array, or on the lower bound if there is none.
  bool upper_side(double t, int j) const {
    return t < 0 || (t == 0 && statuses && statuses[j] == -2);
  }
  // Each reference point is optional, and a null one is not tested. x must lie within o of those
  // given, and a hundred times closer to one of its bounds: with o = 1e-4, within 1e-6.
  bool allows(int j, int p) const {
    const BbIpData &ip = ctx->ipdata;
    if (incumbent && std::fabs(incumbent[j] - x[j]) > o) return false;
    if (interior && std::fabs(interior[j] - x[j]) > o) return false;
    return std::fabs(x[j] - ip.int_lower[p]) <= o / 100 ||
           std::fabs(x[j] - ip.int_upper[p]) <= o / 100;
  }
};

}  // namespace

int bnbheu_fix_by_cost_order(MipBnbContext *ctx, const double *scores, const int *saved_lb,
                             const int *saved_ub, const int *statuses, int by_basis,
                             int no_cost_fixing, int *force, const double *x,
                             const double *incumbent, int limit, int *cost_fixed, int *order,
                             FixingCandidate *records) {
  (void)no_cost_fixing;
  const BbIpData &ip = ctx->ipdata;
  const int ni = ip.int_col_count;
  int front = 0;
  bnbheu_order_candidates(ctx->lpdata.col_count, ip.int_map.data(), scores, nullptr, order, records,
                          by_basis, statuses, &front);
  // No candidate lies behind the front group, so nothing is fixed and the group's size is
  // returned.
  if (front >= ni) return front;
  const double feas = ctx->settings.feas_tol;
  const CostRule rule{ctx, x, nullptr, incumbent, statuses, std::max(feas, 1e-4)};
  int e = bnbheu_count_fixed(ctx, nullptr, nullptr);
  int last = 0;
  for (int k = front; k < ni; ++k) {
    const int p = order[k], j = ip.int_col_list[p];
    if (is_fixed(ip, p) || !rule.allows(j, p)) continue;
    const double t = scores[j];
    fix_at(ctx, p, rule.upper_side(t, j));
    last = bnbheu_propagate_fixing(ctx, j, saved_lb, saved_ub);
    // Encodes the count of fixed columns in a negative result; the extra 1 keeps it negative when
    // e is 0. With e = 12 the caller gets -13.
    if (last < 0) return -(e + 1);
    *cost_fixed += last;
    e += 1 + last;
    const double at = std::fabs(t);
    // Later columns have weaker scores, so the walk ends once enough is fixed and the score is
    // small. With 400 integer columns that means 81 fixed with |t| below feas, or 267 with |t|
    // below 0.01.
    if ((ni < 5 * e && (ni < 1000 || ni < 3 * e) && at < feas) || (2 * ni < 3 * e && at < 0.01) ||
        e >= limit) {
      if (t > 1000 * feas) *force = 1;
      break;
    }
  }
  // This is the propagation count of the last fixing alone. *cost_fixed gathers those counts over
  // the walk, without the directly fixed columns.
  return last;
}

int bnbheu_fix_by_cost_scan(MipBnbContext *ctx, const double *scores, const int *saved_lb,
                            const int *saved_ub, const int *statuses, const double *x,
                            const double *interior, const double *incumbent, int limit,
                            int *cost_fixed) {
  const BbIpData &ip = ctx->ipdata;
  const CostRule rule{ctx,       x,        interior,
                      incumbent, statuses, std::max(ctx->settings.feas_tol, 1e-4)};
  int e = bnbheu_count_fixed(ctx, nullptr, nullptr);
  int last = 0;
  // Visits columns in position order without sorting, so the limit may be used up before a later
  // column with a larger score is seen. Scores within 1e-9 of zero are passed over, and a conflict
  // returns the same negative encoding as the cost-order step.
  for (int p = 0; p < ip.int_col_count && e < limit; ++p) {
    const int j = ip.int_col_list[p];
    const double t = scores[j];
    if (is_fixed(ip, p) || std::fabs(t) <= 1e-9 || !rule.allows(j, p)) continue;
    fix_at(ctx, p, rule.upper_side(t, j));
    last = bnbheu_propagate_fixing(ctx, j, saved_lb, saved_ub);
    if (last < 0) return -(e + 1);
    *cost_fixed += last;
    e += 1 + last;
  }
  return last;
}

namespace {

bool lower_sided(int cls) {
  return cls == 3 || cls == 17;
}

bool upper_sided(int cls) {
  return cls == 4 || cls == 18;
}

// A column past the end of col_class gets class 0, which is neither lower- nor upper-sided.
int column_class(const BbLpData &lp, int j) {
  return j < static_cast<int>(lp.col_class.size()) ? lp.col_class[j] : 0;
}

// The reduced-cost dive's state.
struct RcDive {
  MipBnbContext *ctx;
  const ReducedCostDive &in;
  int ni, nr, e = 0;
  int *cost_fixed;

  bool agrees(int j) const {
    const double o = std::max(ctx->settings.feas_tol, 1e-4);
    const double x = in.x[j];
    return (!in.interior || std::fabs(x - in.interior[j]) <= o) &&
           (!in.incumbent || std::fabs(x - in.incumbent[j]) <= o);
  }
  // True when more than a tenth of the integer columns are fixed and the one-sided ones make up
  // between a quarter and a half of them. With ni = 100, e = 11 and one_sided = 30 all three tests
  // hold.
  bool crowd() const { return ni < 10 * e && ni < 4 * in.one_sided && ni > 2 * in.one_sided; }
  // The score must exceed h with a margin. For h = 10, tol_gap = 0.1 and f = 0.99 the damped score
  // must pass 11: a score of 12 gives 11.88 and passes, 11 gives 10.89 and fails. With h = 0 any
  // nonzero score passes.
  bool cost_test(double t, double h, double f) const {
    const double a = std::fabs(t);
    return a > h && (f * a > std::max(1.0, h) * in.tol_gap + h || h == 0);
  }
  // Sets position p to [lo, up] and propagates; false on a conflict (the fixings stay).
  bool fix(int p, int lo, int up) {
    bandb_set_int_bounds(ctx, p, lo, up);
    const int n =
        bnbheu_propagate_fixing(ctx, ctx->ipdata.int_col_list[p], in.saved_lb, in.saved_ub);
    if (n < 0) return false;
    // e counts the column and everything propagated from it, while *cost_fixed counts the
    // propagated ones alone.
    e += 1 + n;
    *cost_fixed += n;
    return true;
  }
  bool pass_over(double g) const {
    // The added 1 keeps the relative gap below from dividing by zero.
    const double target = std::fabs(in.target) + 1;
    return e > in.fix_target || ni < in.level * e || (ni / 4 < in.strong_count && ni < 1000) ||
           (in.gap > 50 * g && ni < 2 * in.level * e) ||
           (in.gap / target < 1e-4 && ni < 10 * e && ctx->incumbent.usecutoffobj) ||
           (ni < 2 * e && ni < 2 * in.one_sided) ||
           (ni < 3 * e && ni < 3 * in.one_sided && !in.dive && ni < 50 * nr) ||
           (ni <= 2 * e && in.cut_round > 0) || e >= in.limit;
  }
  // One pass at gap g; false when it ended on a conflict.
  bool pass(double g, bool first_pass) {
    const BbIpData &ip = ctx->ipdata;
    const BbLpData &lp = ctx->lpdata;
    const double f = first_pass && in.target_from_cutoff ? 0.9995 : 0.99;
    for (int k = 0; k < ni; ++k) {
      const int p = in.order[k], j = ip.int_col_list[p];
      const double t = in.scores[j];
      if (is_fixed(ip, p) || t == 0) continue;
      const int lo = ip.int_lower[p], up = ip.int_upper[p];
      // Cuts x to its whole part, so the later comparison with a bound is exact: 2.7 gives 2 and
      // matches a bound of 2, and the agreement test looks only at the reference points.
      const double v = std::trunc(in.x[j]);
      const int cls = column_class(lp, j);
      const bool side_up = t < 0;
      const int side = side_up ? up : lo;
      bool ok = true;
      if (!lower_sided(cls) && !upper_sided(cls)) {
        if (cost_test(t, g, f) && v == side && agrees(j)) ok = fix(p, side, side);
      } else if (!in.target_from_cutoff) {
        ok = one_sided_without_cost(p, j, cls, v, lo, up);
      } else {
        const bool own = lower_sided(cls) ? v == lo : v == up;
        // A one-sided column resting on its own side is tested against the shrinking gap g; any
        // other one must beat the full initial gap.
        bool test = own ? cost_test(t, g, f) : cost_test(t, in.gap, f);
        if (crowd() && (!side_up || ctx->branch.special_rows_pack_first != 1)) test = false;
        if (test && v == side && agrees(j)) ok = fix(p, side, side);
      }
      if (!ok) return false;
      // Checked after every column that was examined, whether or not it was fixed. Leaving here
      // still counts as a pass without conflict.
      if (pass_over(g)) break;
    }
    return true;
  }
  bool one_sided_without_cost(int p, int j, int cls, double v, int lo, int up) {
    const bool full_row = ctx->branch.special_rows_pack_first == 1;
    if (!agrees(j)) return true;
    if (lower_sided(cls)) {
      if (lo > kIntLowerInfinite && v == lo) return crowd() ? true : fix(p, lo, lo);
      if (crowd() && !full_row) return true;
      // Away from its lower bound the column is fixed at the whole part of x, raised to the bound
      // if needed, which may be an inner value: x = 3.7 with bounds 1 and 9 fixes it at 3. The
      // test against up avoids crossed bounds.
      const int w = static_cast<int>(std::max(v, static_cast<double>(lo)));
      return w <= up ? fix(p, w, w) : true;
    }
    // Also accepts a column that rounds to its upper bound: x = 4.6 with up = 5 gives near = 5.
    const int near = std::min(static_cast<int>(std::trunc(in.x[j] + 0.5)), up);
    if (up < kIntUpperInfinite && (v == up || near == up) && (!crowd() || full_row))
      return fix(p, up, up);
    return true;
  }
  // The closing visit of one-sided columns, smallest |score| first.
  void bound_visit(int front) {
    const BbIpData &ip = ctx->ipdata;
    const BbLpData &lp = ctx->lpdata;
    // Counted afresh, since bounds may have changed outside fix(), for example through the
    // tightening between passes.
    e = bnbheu_count_fixed(ctx, nullptr, nullptr);
    for (int k = ni - 1; k >= front; --k) {
      const int p = in.order[k], j = ip.int_col_list[p];
      if (is_fixed(ip, p)) continue;
      const int cls = column_class(lp, j);
      const int lo = ip.int_lower[p], up = ip.int_upper[p];
      const double v = std::trunc(in.x[j]);
      // Set only if x already rests on the column's own bound. The stopping test at the end
      // applies to these fixings alone, so a fixing at a truncated or rounded value never ends the
      // visit.
      bool at_v = false, ok = true;
      if (lower_sided(cls)) {
        if (lo > kIntLowerInfinite && v == lo) {
          at_v = true;
          ok = fix(p, lo, lo);
        } else {
          const int w = static_cast<int>(std::max(v, static_cast<double>(lo)));
          if (w <= up) ok = fix(p, w, w);
        }
      } else if (upper_sided(cls)) {
        if (up < kIntUpperInfinite && v == up) {
          at_v = true;
          ok = fix(p, up, up);
        } else if (std::min(static_cast<int>(std::trunc(in.x[j] + 0.5)), up) == up) {
          ok = fix(p, up, up);
        } else {
          continue;
        }
      } else {
        continue;
      }
      if (!ok) return;
      if (at_v && ((e > ni / 5 && ni / 2 < in.one_sided && ni < nr) || e > in.fix_target ||
                   (2 * e > ni && ni < 2 * in.one_sided) || e >= in.limit))
        return;
    }
  }
};

}  // namespace

// Runs passes over the candidates with a shrinking gap g, tightening bounds between them, and
// closes with bound_visit if few enough columns are fixed. *no_solution and *fixed_out are written
// only when the tightening reports a contradiction.
void bnbheu_fix_by_reduced_cost(MipBnbContext *ctx, const ReducedCostDive &in, int *no_solution,
                                int *fixed_out, int *cost_fixed) {
  const BbIpData &ip = ctx->ipdata;
  const int ni = ip.int_col_count;
  if (ni == 0) return;
  RcDive d{ctx, in, ni, ctx->lpdata.row_count, 0, cost_fixed};
  d.e = bnbheu_count_fixed(ctx, nullptr, nullptr);
  // The candidate order: the front group (basic columns, or columns of no score) first.
  int front = 0;
  const int by_basis = in.by_basis && in.statuses ? 1 : 0;
  bnbheu_order_candidates(ctx->lpdata.col_count, ip.int_map.data(), in.scores, nullptr, in.order,
                          in.records, by_basis, in.statuses, &front);
  const int fix_target = in.fix_target > 0 ? in.fix_target : ctx->lpdata.col_count;
  const int cap = std::min(2 * ctx->lpdata.col_count / 3, fix_target);
  const int nc = ctx->lpdata.col_count, u = in.one_sided;
  if (in.smax != 0) {
    double g = in.gap;
    const double gmin = std::min(in.gap / 100, in.gap_offset + 1e-5);
    // The objective may not pass the target (bounds in the model's sense).
    const double s = ctx->lpdata.obj_sign;
    const BbObjectiveLimits objective{1, -1e30 * s, in.target * s};
    for (int round = 0;; ++round) {
      // A zero gap is let through here so that it gets one round; the later test on g == 0 ends
      // it.
      if ((g > 0 && g <= gmin) || ni <= in.level * d.e) break;
      const int before = d.e;
      d.e = bnbheu_count_fixed(ctx, nullptr, nullptr);
      if (round > 0 && in.target_from_cutoff && d.e > 0 && !ctx->settings.is_submip && !in.dive &&
          !in.use_relaxation && g < 1e-6 * (std::fabs(in.target) + 1))
        break;
      d.pass(g, round == 0);
      // Tightening is repeated only when the pass has fixed something new; the first round always
      // gets it while the limit is not reached.
      if ((round == 0 || d.e > before) && d.e < in.limit) {
        int fixed = 0;
        if (bnbheu_tighten_int_data(ctx, objective, &fixed) < 0) {
          *no_solution = 1;
          *fixed_out = d.e;
          return;
        }
        d.e += fixed;
        *cost_fixed += fixed;
      }
      if (g == 0) break;
      // The gap shrinks gently after progress and sharply without it. From g = 9 the next value is
      // 3 after a fixing, 0.9 if more than 10 columns were fixed before the round, and 0.09
      // otherwise.
      g = d.e > before ? g / 3 : before > 10 ? g / 10 : g / 100;
      if ((ni < 2 * d.e && (g < 1 || 10 * u < nc)) || (ni < 10 * d.e && d.e > 100 && g < 0.01) ||
          d.e >= in.limit)
        break;
    }
    const int e = d.e;
    const bool crowded = (2 * e > nc && 2 * u > nc) || (ni < 3 * e && ni < 3 * u && !in.dive);
    // The closing visit needs e below both caps and, if anything is fixed at all, more than 1000
    // integer columns. A crowded model with more than 50 fixings is also turned away unless its
    // integer columns number at least 50 times its rows.
    if (!(e < cap && e < in.limit && (e == 0 || ni > 1000)) ||
        (crowded && ni < 50 * d.nr && e > 50))
      return;
  }
  // Also reached directly when smax is 0; then no gap round has run and this visit does all the
  // fixing.
  d.bound_visit(front);
}

int bnbheu_no_fixing() {
  return 0;
}
