// The fix-and-solve heuristic's budget, release steps and exclusion cut (see fixing_budget.h).
#include "mip/heuristics/fixing_budget.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/heuristics/fixing_rows.h"
#include "mip/heuristics/heuristic_budget.h"
#include "mip/heuristics/heuristic_family.h"
#include "mip/nodes/tree_bounds.h"
#include "mip/propagation/probe_closure.h"
#include "mipdata/bb_tighten.h"

namespace {

// Calls visit(row, sign) for each set-packing row of the structure list.
template <class Visit>
void for_each_packing_row(const MipBnbContext *ctx, Visit visit) {
  // Every visitor walks the row matrix's entries, so without that matrix no row is visited at all.
  if (!ctx->lpdata.row_matrix) return;
  bnbheu_for_each_listed_row(ctx, false, [&](int r) {
    const int s = bnbheu_packing_sign(ctx->lpdata, r);
    if (s != 0) visit(r, s);
  });
}

bool is_fixed(const BbIpData &ip, int p) {
  return ip.int_lower[p] == ip.int_upper[p];
}

// A column whose saved bounds were already equal is not counted, since the heuristic did not fix
// it and has nothing to give back.
bool fixed_by_heuristic(const BbIpData &ip, int p, const int *saved_lb, const int *saved_ub) {
  return is_fixed(ip, p) && saved_lb[p] != saved_ub[p];
}

bool saved_binary(const int *saved_lb, const int *saved_ub, int p) {
  return saved_lb[p] == 0 && saved_ub[p] == 1;
}

// A negative coefficient stands for the complement: at 0 with sa = -1 the complement is 1, so the
// member uses up the row. A value other than 0 and 1 lies on neither side.
bool on_one_side(int value, double sa) {
  return (value == 1 && sa > 0) || (value == 0 && sa < 0);
}

bool on_zero_side(int value, double sa) {
  return (value == 0 && sa > 0) || (value == 1 && sa < 0);
}

// A column beyond the end of the class array reads as class 0, which matches none of the class
// tests here.
int column_class(const BbLpData &lp, int j) {
  return j < static_cast<int>(lp.col_class.size()) ? lp.col_class[j] : 0;
}

// Gives integer position p its saved bounds back and, for a saved-binary column fixed at
// `value` before, takes back what that fixing implied in its rows. Returns the columns freed.
int release_column(MipBnbContext *ctx, int p, const int *saved_lb, const int *saved_ub) {
  // The value must be read before the bounds are reset, because the undo below needs to know which
  // side the column was fixed on. The undo also requires the column to be free again, hence the
  // order of these steps.
  const int value = ctx->ipdata.int_lower[p];
  bandb_set_int_bounds(ctx, p, saved_lb[p], saved_ub[p]);
  int freed = 1;
  if (saved_binary(saved_lb, saved_ub, p))
    freed +=
        bnbheu_undo_row_implications(ctx, ctx->ipdata.int_col_list[p], value, saved_lb, saved_ub);
  return freed;
}

// Sets integer position p to [lo, up] in the branch-and-bound data and in the model.
void set_bounds_everywhere(MipBnbContext *ctx, int p, int lo, int up) {
  BbIpData &ip = ctx->ipdata;
  // Equal bounds in the integer data end the call before the row data or the model is touched.
  if (ip.int_lower[p] == lo && ip.int_upper[p] == up) return;
  bandb_set_int_bounds(ctx, p, lo, up);
  int j = ip.int_col_list[p];
  // The integer data marks an infinite bound by an integer limit; it has to become the model's
  // stored infinity here, or the model would get a huge finite bound.
  const double l = lo <= kIntLowerInfinite ? -kStoredInfinity : lo;
  const double u = up >= kIntUpperInfinite ? kStoredInfinity : up;
  bandb_modify_lower_bounds(ctx, 1, &j, &l);
  bandb_modify_upper_bounds(ctx, 1, &j, &u);
}

// With saved bounds [0, 5], the ranges [0, 0] and [5, 5] pass, while [3, 3] and a merely narrowed
// [0, 3] do not.
bool at_saved_bound(int lo, int up, int saved_lo, int saved_up) {
  return lo == saved_up || up == saved_lo;
}

bool differs_from_saved(const BbIpData &ip, int p, const int *saved_lb, const int *saved_ub) {
  return ip.int_lower[p] != saved_lb[p] || ip.int_upper[p] != saved_ub[p];
}

void sort_descending(FixingCandidate *first, int n) {
  std::stable_sort(first, first + n, [](const FixingCandidate &a, const FixingCandidate &b) {
    return a.key > b.key;
  });
}

}  // namespace

// The result is turned from hundredths into seconds and raised to 0.1 when smaller, so 5
// hundredths also give 0.1.
void bnbheu_time_factor(MipBnbContext *ctx, double *budget) {
  HeuristicBudgetInput in = bnbheu_budget_input(ctx);
  // Only the search's own level decides here: any sub-MIP takes the plain small-model factor.
  in.heuristic_submip = ctx->settings.is_submip;
  *budget = std::max(bnbheu_budget_hundredths(in) / 100, 0.1);
}

// Works in two passes: the first picks at most one member per row and marks the row's columns as
// taken, the second releases the picked members from the smallest key upwards.
int bnbheu_release_packing_rows(MipBnbContext *ctx, const double *x, FixingCandidate *records,
                                int *row_member, const int *saved_lb, const int *saved_ub) {
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  // The mark array is shared with the exclusion cut, so it has to be all zero again when this
  // function is done with it.
  std::vector<int> &taken = bnbheu_column_marks(ctx);
  int candidates = 0, total_members = 0;
  // A member of a row already taken counts for no other row.
  auto counts = [&](int j) { return taken[j] == 0; };
  for_each_packing_row(ctx, [&](int r, int s) {
    int d = -1;
    float key = 1.0f;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      const int p = bnb_int_index(ctx, j);
      if (p < 0) continue;
      // This counts members free in the saved bounds, also in rows that yield no candidate; the
      // total sets the release limit below.
      if (counts(j) && saved_lb[p] != saved_ub[p]) ++total_members;
      const double sa = s * rm->value[e];
      if (!counts(j) || !fixed_by_heuristic(ip, p, saved_lb, saved_ub) ||
          !on_one_side(ip.int_lower[p], sa))
        continue;
      // The key is the relaxation value of the oriented member: fixed at 1 with x = 0.3 it is 0.3,
      // fixed at 0 with a negative coefficient and x = 0.8 it is 0.2. A small key means that the
      // relaxation disagrees with the fixing.
      const float v = static_cast<float>(sa > 0 ? x[j] : 1 - x[j]);
      // The comparison is strict, so a member whose key is 1 is not picked, and among equal keys
      // the first one in the row stays.
      if (v < key) d = j, key = v;
    }
    if (d < 0) return;
    row_member[r] = d;
    records[candidates++] = FixingCandidate{r, key};
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e)
      taken[lmatrix_plain_index(rm->index[e])] = 1;
  });
  // Rows without a candidate marked nothing, so clearing the candidates' rows removes every mark.
  for (int t = 0; t < candidates; ++t) {
    const int r = records[t].index;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e)
      taken[lmatrix_plain_index(rm->index[e])] = 0;
  }
  sort_descending(records, candidates);
  int released = 0, rows_handled = 0;
  // The records are in descending order, so walking from the end takes the lowest keys first.
  for (int t = candidates - 1; t >= 0; --t) {
    const int d = row_member[records[t].index];
    if (records[t].key >= 0.9f && released > 9 && rows_handled > 1) break;
    ++rows_handled;
    const int p = bnb_int_index(ctx, d);
    // An earlier release may already have freed this column while undoing its implications.
    if (p < 0 || !is_fixed(ip, p)) continue;
    released += release_column(ctx, p, saved_lb, saved_ub);
    // With 2000 members the quarter stops the loop after more than 500 releases; with 20000 the
    // second limit does so after more than 2000. With fewer than four members the first release
    // ends it.
    if (released > total_members / 4 || released > std::max(1000, total_members / 10)) break;
  }
  return released;
}

int bnbheu_release_by_score(MipBnbContext *ctx, const double *scores, const int *saved_lb,
                            const int *saved_ub, double smax, double gap, int by_basis,
                            const int *statuses, int *order, FixingCandidate *records) {
  const BbIpData &ip = ctx->ipdata;
  const BbLpData &lp = ctx->lpdata;
  const int fixed_count = bnbheu_count_fixed(ctx, saved_lb, saved_ub);
  if (fixed_count == 1) return 0;
  int front = 0;
  // The front group comes first and keys fall within each group, so both loops below run from the
  // end to meet the smallest scores outside the front group first.
  bnbheu_order_candidates(lp.col_count, ip.int_map.data(), scores, nullptr, order, records,
                          by_basis, statuses, &front);
  auto by_heuristic = [&](int p) {
    return saved_lb ? fixed_by_heuristic(ip, p, saved_lb, saved_ub) : is_fixed(ip, p);
  };
  // Without saved bounds the column's present bounds stand for them: releasing frees nothing.
  const int *lo_saved = saved_lb ? saved_lb : ip.int_lower.data();
  const int *up_saved = saved_ub ? saved_ub : ip.int_upper.data();
  auto raised = [&](int p) { return ip.int_lower[p] > lo_saved[p]; };
  auto lowered = [&](int p) { return ip.int_upper[p] < up_saved[p]; };
  auto lower_sided = [&](int c) { return c == 3 || c == 17; };
  auto upper_sided = [&](int c) { return c == 4 || c == 18; };
  int released = 0;
  if (smax != 0) {
    for (int t = ip.int_col_count - 1; t >= 0; --t) {
      const int p = order[t];
      const int j = ip.int_col_list[p];
      const double score = std::fabs(scores[j]);
      if (released > 10 && score >= gap) break;
      if (!by_heuristic(p)) continue;
      const int c = column_class(lp, j);
      // A class 3 or 17 column whose lower bound was raised skips both early returns and is
      // released at once.
      if (!(lower_sided(c) && raised(p))) {
        if (fixed_count < 3 * released && score >= gap) return released;
        if (upper_sided(c) && !lowered(p)) return released;
      }
      released += release_column(ctx, p, lo_saved, up_saved);
      // With 5000 columns fixed, scores above 1e-8 stop the loop after more than 500 releases,
      // while scores of practically zero may go on until more than half are free. With two fixed
      // columns one release is enough.
      if ((std::min(fixed_count, 1000) < 2 * released && score > 1e-8) ||
          fixed_count < 2 * released || fixed_count == 2)
        break;
    }
    return released;
  }
  // When all scores are zero the front group is left alone. If it is not chosen by basis it then
  // holds every integer column, and nothing is released.
  for (int t = ip.int_col_count - 1; t >= front; --t) {
    const int p = order[t];
    const int c = column_class(lp, ip.int_col_list[p]);
    if (!by_heuristic(p)) continue;
    if (lower_sided(c) && !raised(p)) continue;
    if (upper_sided(c) && !lowered(p)) continue;
    released += release_column(ctx, p, lo_saved, up_saved);
    if (released > std::min(ip.int_col_count / 10, 1000) || 2 * released > fixed_count) break;
  }
  return released;
}

// Marks first sort the columns by their part in the packing rows: 1 for a one-side member, -1 for
// a member whose 0 is implied. The cut is then built from the changed columns not marked -1.
void bnbheu_build_fixing_exclusion_cut(MipBnbContext *ctx, double *rhs, const int *lb,
                                       const int *ub, const int *saved_lb, const int *saved_ub,
                                       int *count, double *coef, int *columns) {
  const BbLpData &lp = ctx->lpdata;
  const SparseMatrix *rm = lp.row_matrix;
  std::vector<int> &mark = bnbheu_column_marks(ctx);
  auto by_heuristic = [&](int p) { return lb[p] == ub[p] && saved_lb[p] != saved_ub[p]; };
  for_each_packing_row(ctx, [&](int r, int s) {
    int ones = 0;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      const int p = bnb_int_index(ctx, j);
      if (p >= 0 && by_heuristic(p) && on_one_side(lb[p], s * rm->value[e])) mark[j] = 1, ++ones;
    }
    // Members at 0 are dropped for a single one-side member alone; with none or several, the row's
    // columns all keep their place.
    if (ones != 1) return;
    for (int e = rm->start[r]; e < rm->start[r + 1]; ++e) {
      const int j = lmatrix_plain_index(rm->index[e]);
      const int p = bnb_int_index(ctx, j);
      // A column marked 1 by this or another row is not dropped, as other columns may have been
      // left out on its account. A later row can still turn a -1 into 1.
      if (p >= 0 && mark[j] == 0 && by_heuristic(p) && on_zero_side(lb[p], s * rm->value[e]))
        mark[j] = -1;
    }
  });
  int n = 0;
  bool possible = true;
  // For x fixed at 1 and y at 0, both saved-binary, the cut is -x + y >= 0: the fixed point gives
  // -1 and violates it, while changing either value gives 0 and meets it.
  double sum = 1;
  for (int j = 0; j < lp.col_count && possible; ++j) {
    const int p = bnb_int_index(ctx, j);
    if (p < 0 || mark[j] < 0 || (lb[p] == saved_lb[p] && ub[p] == saved_ub[p])) continue;
    if (lb[p] != saved_ub[p] && ub[p] != saved_lb[p]) {
      possible = false;
    } else if (lb[p] == saved_ub[p]) {
      columns[n] = j, coef[n++] = -1;
      sum -= saved_ub[p];
    } else {
      columns[n] = j, coef[n++] = 1;
      sum += saved_lb[p];
    }
  }
  // The marks are cleared after the loop that reads them, and also when that loop ended early.
  std::fill(mark.begin(), mark.begin() + lp.col_count, 0);
  *rhs = sum;
  *count = possible ? n : 0;
}

int bnbheu_relax_for_exclusion_cut(MipBnbContext *ctx, const int *saved_lb, const int *saved_ub,
                                   int *copy_lb, int *copy_ub) {
  BbIpData &ip = ctx->ipdata;
  const int ni = ip.int_col_count;
  // The entry bounds are copied before anything changes; the comparison and the restore below both
  // depend on them.
  std::copy(ip.int_lower.begin(), ip.int_lower.begin() + ni, copy_lb);
  std::copy(ip.int_upper.begin(), ip.int_upper.begin() + ni, copy_ub);
  int at_bound = 0;
  for (int p = 0; p < ni; ++p) {
    if (!differs_from_saved(ip, p, saved_lb, saved_ub)) continue;
    if (at_saved_bound(ip.int_lower[p], ip.int_upper[p], saved_lb[p], saved_ub[p]))
      ++at_bound;
    else
      set_bounds_everywhere(ctx, p, saved_lb[p], saved_ub[p]);
  }
  const BbObjectiveLimits no_objective{0, -1e30, 1e30};
  // Passes repeat until one changes nothing, as a bound moved in one pass can tighten others in
  // the next. Crossing bounds end the attempt.
  for (;;) {
    int fixed = 0;
    const int r = bnbheu_tighten_int_data(ctx, no_objective, &fixed);
    if (r < 0) return 0;
    if (r == 0) break;
  }
  if (at_bound == 0) return 0;
  // Each entry bound must be reached again or surpassed: for an entry range [4, 4], a derived [3,
  // 5] fails and gives 0.
  for (int p = 0; p < ni; ++p)
    if (ip.int_lower[p] < copy_lb[p] || ip.int_upper[p] > copy_ub[p]) return 0;
  for (int p = 0; p < ni; ++p) {
    set_bounds_everywhere(ctx, p, copy_lb[p], copy_ub[p]);
    if (differs_from_saved(ip, p, saved_lb, saved_ub) &&
        !at_saved_bound(ip.int_lower[p], ip.int_upper[p], saved_lb[p], saved_ub[p]))
      set_bounds_everywhere(ctx, p, saved_lb[p], saved_ub[p]);
  }
  return 1;
}

bool bnbheu_exclusion_gap_open(const MipBnbContext *ctx) {
  double bound = ctx->bounds.best_bound;
  if (ctx->settings.is_submip) bound = std::max(bound, ctx->bounds.parent_bound);
  const double tol = std::max(ctx->settings.relopttol, 1e-6);
  // The margin is relative: with a bound of 99 and a tolerance of 1e-4 the gap is open when the
  // incumbent lies above 99.01.
  return ctx->incumbent.incumbent_obj > bound + (std::fabs(bound) + 1) * tol;
}

int bnbheu_add_exclusion_cut(MipBnbContext *ctx, int max_cuts, double rhs, int count,
                             const int *columns, const double *coef, int *cuts_added, int counted) {
  if (count <= 0) return 0;
  const BbIpData &ip = ctx->ipdata;
  const int p = bnb_int_index(ctx, columns[0]);
  // The bounds are kept from before the offer, so that a real bound change can be told from an
  // offer that moved nothing.
  const int lo = p >= 0 ? ip.int_lower[p] : 0, up = p >= 0 ? ip.int_upper[p] : 0;
  const bool at_root = ctx->cuts.cut_node_depth == 0;
  std::vector<double> residual;
  // A one-column cut at the root is the case that can become a bound change; it gets a copy of the
  // node's right-hand sides, and every other offer gets a null pointer.
  if (at_root && count == 1) residual.assign(ctx->node.row_rhs.begin(), ctx->node.row_rhs.end());
  MipCutOffer cut = heuristic_cut(-1, rhs, count, columns, coef, "HEU", max_cuts,
                                  ctx->settings.zero_tol, cuts_added);
  cut.row_residual = residual.empty() ? nullptr : residual.data();
  cut.counted = counted;
  const int r = heuristic_add_cut(ctx, cut);
  if (r == 1) return 1;
  // Result 2 is passed on only when the column's bounds really differ from those kept above;
  // otherwise the caller gets 0.
  if (r == 2 && p >= 0 && (ip.int_lower[p] != lo || ip.int_upper[p] != up)) return 2;
  return r < 0 ? -1 : 0;
}
