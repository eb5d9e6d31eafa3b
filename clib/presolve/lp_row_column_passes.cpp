// The row and column passes of the LP presolve and the single-row and single-column reductions
// they share with the bound and dual passes.
#include <algorithm>
#include <cmath>
#include <vector>

#include "presolve/lp_nonlinear_rows.h"
#include "presolve/lp_pass_support.h"
#include "presolve/lp_passes.h"
#include "presolve/presolve_matrix.h"

using namespace lp_pass;

namespace {

// Keeps the live entries of one vector of a copy in increasing index order, free slots last.
template <typename Live>
void sort_vector(SparseMatrix *m, int k, Live live) {
  // A slot with value 0.0 counts as free and is dropped here. Entries of dead rows or columns are
  // not dropped but moved behind the live ones, so the vector never needs more than its slots from
  // start[k] to start[k + 1].
  std::vector<std::pair<int32_t, double>> kept;
  const int begin = m->start[k], end = m->start[k + 1];
  for (int p = begin; p < end; ++p)
    if (m->value[p] != 0.0) kept.emplace_back(m->index[p], m->value[p]);
  // Live entries come first, by index within each group. With live 5, dead 2 and live 3 the order
  // becomes 3, 5, 2.
  std::stable_sort(kept.begin(), kept.end(), [&](const auto &a, const auto &b) {
    const bool la = live(a.first), lb = live(b.first);
    return la != lb ? la : a.first < b.first;
  });
  int p = begin;
  for (const auto &[index, value] : kept) m->index[p] = index, m->value[p++] = value;
  for (; p < end; ++p) m->index[p] = 0, m->value[p] = 0.0;
}

// Sets the entry of `key` in vector k to v (the first slot holding it).
bool set_entry(SparseMatrix *m, int k, int key, double v) {
  // A new value of 0.0 turns the slot into a free one, which is how callers delete an entry. A key
  // without a nonzero slot is not inserted: the result is false and the vector stays as it was.
  for (int p = m->start[k]; p < m->start[k + 1]; ++p)
    if (m->index[p] == key && m->value[p] != 0.0) {
      m->value[p] = v;
      return true;
    }
  return false;
}

// Puts (key, v) into the first slot of vector k that holds `old_key` and re-sorts the vector.
template <typename Live>
void replace_entry(SparseMatrix *m, int k, int old_key, int key, double v, Live live) {
  // Reusing the slot of an entry that is going away lets a fill-in enter without growing the
  // vector. The old entry must still be nonzero at this point; if it is not found, nothing is
  // written and the vector is only re-sorted.
  for (int p = m->start[k]; p < m->start[k + 1]; ++p)
    if (m->index[p] == old_key && m->value[p] != 0.0) {
      m->index[p] = key;
      m->value[p] = v;
      break;
    }
  sort_vector(m, k, live);
}

// Returns 0.0 when the row has no entry of column j, so callers can use zero as a test for
// absence.
double coefficient_in_row(const LpPresolveContext *ctx, int i, int j) {
  double a = 0.0;
  for_row(ctx, i, [&](int k, double v) {
    if (k == j) a = v;
  });
  return a;
}

// Fixes the one column of the singleton equation row i and deletes the row. Returns 1, -1 when
// the value lies outside the column's bounds by more than feastol, or 3.
int fix_singleton_equation(LpPresolveContext *ctx, PresolveCounters *counters, int i, int *column) {
  const Tolerances t = tolerances(ctx);
  int c = -1;
  double a = 0.0;
  for_row(ctx, i, [&](int k, double v) { c = k, a = v; });
  if (c < 0) return kPassNoChange;
  if (column) *column = c;
  const double l = ctx->lower[c], u = ctx->upper[c];
  // The row reads a * x = rhs: 2x = 6 gives x = 3.
  double x = ctx->rhs[i] / a;
  if (x < l - t.feastol || x > u + t.feastol) return kPassInfeasible;
  // A value that misses a bound by no more than feastol was accepted above; clamping stops that
  // small violation from being carried into the other rows.
  x = std::min(std::max(x, l), u);
  // Both bounds move to x before the removal, while the old l and u are handed to the removal
  // separately, since the context no longer holds them by then.
  set_lower(ctx, c, x);
  set_upper(ctx, c, x);
  if (!geneli_remove_column_at_value(ctx, ctx->stack, c, counters, i, i, l, u, 0, -1))
    return kPassNoMemory;
  if (!geneli_record_row_removal(i, ctx, ctx->stack, counters, 1)) return kPassNoMemory;
  return kPassChanged;
}

// Removes a column whose bounds (nearly) meet at its lower bound, first closing the gap so that
// the row sums stay exact.
int remove_fixed(LpPresolveContext *ctx, PresolveCounters *counters, int j) {
  const double l = ctx->lower[j], u = ctx->upper[j];
  // The caller has checked that the gap is negligible. The old upper bound u was read before this
  // line and still goes to the removal call.
  set_upper(ctx, j, l);
  return geneli_remove_column_at_value(ctx, ctx->stack, j, counters, -1, -1, l, u, 0, -1)
             ? kPassChanged
             : kPassNoMemory;
}

// The basis rule of an elimination through a two-column equation: the kept column e takes the
// eliminated column f's nonbasic position when e is basic and the row nonbasic.
void pass_position(LpPresolveContext *ctx, int row, int f, int e, double product) {
  // The elimination takes away one row. If the row and f are both nonbasic, no basic entry leaves
  // with them, so e has to become nonbasic for the number of basic entries to go on matching the
  // number of rows. In the other cases e keeps its status.
  if (!ctx->col_basis || ctx->col_basis[f] >= 0 || ctx->col_basis[e] < 0 ||
      ctx->row_basis[row] >= 0)
    return;
  // `product` has the sign of the two coefficients multiplied. If positive, one column falls as
  // the other rises, so the codes -1 and -2 swap: in f + 2e = 4, f at -1 puts e at -2. If
  // negative, both move together and e takes f's code unchanged.
  const int s = ctx->col_basis[f];
  if (s == -1)
    ctx->col_basis[e] = product > 0 ? -2 : -1;
  else if (s == -2)
    ctx->col_basis[e] = product < 0 ? -2 : -1;
}

// The implied free column singleton j of equation row r: its cost moves onto the row's other
// columns and the objective constant, the row and the column go. Returns 2 or 3.
int eliminate_free_singleton(LpPresolveContext *ctx, PresolveCounters *counters, int r, int j,
                             double a) {
  // Solving the row for j and inserting it in the objective gives the new costs. With 2j + 4k = 10
  // and cost 3 on j, j = 5 - 2k, so the cost of k falls by 6 and the constant grows by 15.
  const double c = ctx->costs[j];
  for_row(ctx, r, [&](int k, double v) {
    if (k != j) ctx->costs[k] -= v * c / a;
  });
  // The record has to be pushed while row r and column j are still live, because it takes in only
  // live entries. The cost of j was left alone in the loop above, so the record gets its true
  // value.
  if (!geneli_record_elimination(ctx, ctx->stack, r, j, -1)) return kPassNoMemory;
  ctx->lp.obj_constant += c * ctx->rhs[r] / a;
  ctx->lp.obj_flags |= kRowStale;
  if (!geneli_record_row_removal(r, ctx, ctx->stack, counters, 1)) return kPassNoMemory;
  ctx->col_status[j] = -1;
  --counters->cols;
  return kPassRepeat;
}

// The empty column j at the bound its cost prefers (no row sums to keep). `inf` is the threshold
// of an infinite bound; `tight` selects the choices of the single-column reductions. Returns
// false when the cost drives the column to an infinite bound.
bool settle_empty_column(LpPresolveContext *ctx, int j, double inf, bool tight) {
  const Tolerances t = tolerances(ctx);
  // These are references, so the assignments below write the context's bounds directly instead of
  // going through set_lower and set_upper.
  double &l = ctx->lower[j], &u = ctx->upper[j];
  const double c = ctx->costs[j];
  const bool significant = std::fabs(c) >= t.ztol;
  // With the objective sense multiplied in, a positive d means the column wants to be small and a
  // negative d that it wants to be large, for minimisation and maximisation alike.
  const double d = ctx->lp.obj_sense * c;
  if (d > 0) {
    // An infinite bound on the preferred side means an unbounded objective only if the cost
    // reaches ztol. A smaller cost is treated as noise and the column gets a finite value instead.
    if (l > -inf) {
      u = l;
    } else if (significant) {
      return false;
    } else {
      l = tight ? std::min(0.0, u) : (u < inf ? u : 0.0);
      u = l;
    }
  } else if (c == 0) {
    // The two modes can differ at zero cost. For bounds [-3, 2] the tight mode takes 0, the value
    // nearest zero, while the other takes the bound of smaller magnitude, 2. A free column gets 0
    // in both.
    double v;
    if (tight)
      v = std::min(std::max(0.0, l), u);
    else if (l <= -inf && u >= inf)
      v = 0.0;
    else if (l <= -inf)
      v = u;
    else if (u >= inf)
      v = l;
    else
      v = std::fabs(l) < std::fabs(u) ? l : u;
    l = u = v;
  } else {
    if (u < inf) {
      l = u;
    } else if (significant) {
      return false;
    } else {
      u = tight ? std::max(0.0, l) : (l > -inf ? l : 0.0);
      l = u;
    }
  }
  return true;
}

// Row decisions of the row pass.
enum class RowDecision { kKeep, kDelete, kInfeasible };

// Decides from the row's stored sums whether it is redundant, impossible or to be kept. The
// residuals are the right-hand side minus the smallest (smin) and the largest (smax) activity,
// taken over finite contributions only. Nothing is changed here; settle_row sees to it that the
// sums are fit to act on.
RowDecision decide_row(const LpPresolveContext *ctx, int i, double margin) {
  const Tolerances t = tolerances(ctx);
  const BbLpData &lp = ctx->lp;
  const int sense = lp.row_sense[i];
  if (sense == kSenseFree) return RowDecision::kDelete;
  const double tol = t.feastol;
  // A row without columns reads 0 against its right-hand side: 0 = 5 or 0 <= -5 is infeasible, 0
  // <= 5 can go.
  if (column_terms(ctx, i) == 0) {
    const double b = ctx->rhs[i];
    const bool bad = (sense == kSenseEqual && std::fabs(b) > tol) ||
                     (sense == kSenseLess && b < -tol) || (sense == kSenseGreater && b > tol);
    return bad ? RowDecision::kInfeasible : RowDecision::kDelete;
  }
  // When g or e equals f, every term contributes a finite amount to that sum. The term count of an
  // inequality includes its slack, so there f - 1 on the slack's open side means that all real
  // columns are finite.
  const int g = lp.min_finite[i], e = lp.max_finite[i], f = lp.term_count[i];
  const double smin = lp.min_residual[i], smax = lp.max_residual[i];
  // Smallest and largest activity coincide, so the row's value is fixed whatever its columns do.
  const bool meet = std::fabs(smin - smax) < t.ctol;
  if (sense == kSenseEqual) {
    if (g != f || e != f) return RowDecision::kKeep;
    // An equation needs smallest activity <= rhs <= largest activity, that is smin >= 0 >= smax
    // within tolerance. The first test catches column bounds that cross, where the smallest
    // activity exceeds the largest.
    if (smin < smax - tol || smin < -tol || smax > tol) return RowDecision::kInfeasible;
    // Once the infeasible cases are gone, an equation with a fixed activity holds by itself. If a
    // basis is carried and the row is nonbasic in it, the row stays, because deleting it would
    // leave one basic entry too many.
    if (meet && (!ctx->row_basis || ctx->row_basis[i] >= 0)) return RowDecision::kDelete;
    return RowDecision::kKeep;
  }
  if (sense == kSenseLess) {
    // For x + y <= 10 with both columns in [6, 9] the smallest activity is 12 and smin = -2, so
    // the row is infeasible. With both in [0, 4] the largest activity is 8 and smax = 2, so the
    // row can never be violated and is deleted below.
    if ((g == f && smin < -tol) || (smin < smax - tol && g == f && e == f - 1))
      return RowDecision::kInfeasible;
    if (e == f - 1 && (smax > -margin || (g == f && meet))) return RowDecision::kDelete;
    return RowDecision::kKeep;
  }
  // The mirror image of the case above: for >= the largest activity decides infeasibility and the
  // smallest decides redundancy.
  if ((e == f && smax > tol) || (smin < smax - tol && e == f && g == f - 1))
    return RowDecision::kInfeasible;
  if (g == f - 1 && (smin < margin || (e == f && meet))) return RowDecision::kDelete;
  return RowDecision::kKeep;
}

// The row's decision from exact sums: recomputed when stale or when the current sums already
// point to an action.
RowDecision settle_row(LpPresolveContext *ctx, int i) {
  const double tol = tolerances(ctx).feastol;
  // Running sums collect rounding errors, so they serve only to rule out action cheaply. The
  // smaller margin asks for a clearer case before the row is summed afresh, and a deletion or an
  // infeasible verdict then rests on the new sums with the full tolerance.
  if (!(ctx->lp.row_flags[i] & kRowStale) && decide_row(ctx, i, tol / 10) == RowDecision::kKeep)
    return RowDecision::kKeep;
  recompute_row(ctx, i);
  return decide_row(ctx, i, tol);
}

// Both kinds of change, as the passes count them.
int change_result(bool rows, bool columns) {
  // Gives 0 for no change, 1 for one kind of change and 2 for both.
  return (rows ? 1 : 0) + (columns ? 1 : 0);
}

// Visits each live row once, trying the cheapest reductions first: redundancy, the singleton
// equation, the two-column equation, then the group of column singletons. A step that deletes the
// row moves on to the next one, and a fatal code ends the pass at once, leaving the earlier
// reductions and their records in place.
int row_pass(LpPresolveContext *ctx, PresolveCounters *counters, int first_round, int final,
             int doubleton, int *doubleton_acted) {
  BbLpData &lp = ctx->lp;
  bool rows = false, columns = false;
  std::vector<int32_t> candidates;
  for (int i = 0; i < lp.row_count; ++i) {
    if (row_dead(ctx, i)) continue;
    // A row that has just become linear has different entries, so its sums are rebuilt before
    // row_excluded and settle_row look at it.
    if (genpre_linearise_row(ctx, i)) {
      recompute_row(ctx, i);
      rows = true;
    }
    if (row_excluded(ctx, i)) continue;
    const RowDecision d = settle_row(ctx, i);
    if (d == RowDecision::kInfeasible) return kPassInfeasible;
    if (d == RowDecision::kDelete) {
      if (!geneli_record_row_removal(i, ctx, ctx->stack, counters, 1)) return kPassNoMemory;
      rows = true;
      continue;
    }
    const int f = column_terms(ctx, i);
    if (f == 1 && lp.row_sense[i] == kSenseEqual) {
      if (final) continue;
      const int rc = fix_singleton_equation(ctx, counters, i, nullptr);
      if (fatal(rc)) return rc;
      rows = columns = true;
      continue;
    }
    // The first round and the final pass stop here, doing only redundant rows and, outside the
    // final pass, singleton equations. Rows with fewer than two columns have nothing to pair up.
    if (first_round || final || f < 2) continue;
    // geneli_doubleton_equation also refuses rows that are not equations or that look numerically
    // poor. It then reports no change and the row goes on to the singleton group below.
    if (f == 2 && doubleton && (ctx->level & kPassElimination)) {
      const int rc = geneli_doubleton_equation(ctx, counters, ctx->stack, i);
      if (fatal(rc)) return rc;
      if (rc == kPassRepeat) {
        *doubleton_acted = 1;
        rows = columns = true;
        continue;
      }
    }
    candidates.clear();
    const Tolerances t = tolerances(ctx);
    // Candidates are columns that appear in this row alone, are not yet fixed and have no
    // quadratic terms. Comparing costs needs at least two of them.
    for_row(ctx, i, [&](int k, double) {
      if (ctx->col_status[k] == 1 && std::fabs(ctx->lower[k] - ctx->upper[k]) > t.ztol &&
          !is_quadratic(ctx, k))
        candidates.push_back(k);
    });
    if (candidates.size() < 2) continue;
    const int rc = geneli_singleton_column_group(
        ctx, ctx->stack, counters, static_cast<int>(candidates.size()), candidates.data());
    if (fatal(rc)) return rc;
    if (rc > 0) columns = true;
  }
  return change_result(rows, columns);
}

// The column singleton j of the column pass and the single-column reductions: an implied free
// column goes with its row, otherwise a two-column equation may eliminate it. Returns the
// result of what acted, kPassNoChange when nothing did.
int singleton_column(LpPresolveContext *ctx, PresolveCounters *counters, int j, bool basis_rule) {
  const Tolerances t = tolerances(ctx);
  int r = -1;
  double a = 0.0;
  for_column(ctx, j, [&](int i, double v) {
    if (r < 0) r = i, a = v;
  });
  if (r < 0) return kPassNoChange;
  BbLpData &lp = ctx->lp;
  // In an excluded row the column is not eliminated; the equation is only relaxed to an
  // inequality. That is exact when the cost drives the column towards an infinite bound, because
  // it then presses the row until it is tight. Minimising with cost -1, coefficient 2 and no upper
  // bound turns = into <=.
  if (row_excluded(ctx, r)) {
    const double d = lp.obj_sense * ctx->costs[j];
    if (lp.row_sense[r] != kSenseEqual || std::fabs(ctx->costs[j]) <= t.aij_zerotol)
      return kPassNoChange;
    if (d < 0 && ctx->upper[j] >= kInf)
      lp.row_sense[r] = a > 0 ? kSenseLess : kSenseGreater;
    else if (d > 0 && ctx->lower[j] <= -kInf)
      lp.row_sense[r] = a > 0 ? kSenseGreater : kSenseLess;
    else
      return kPassNoChange;
    // An inequality counts its slack as a term, and the row has just gained one.
    ++lp.term_count[r];
    return kPassChanged;
  }
  if (std::fabs(a) <= t.ztol) return kPassNoChange;
  // free_bounds works from the row's sums, so stale ones are brought up to date first.
  refresh_row(ctx, r);
  // A substitution through the row needs an equation: through an inequality the column's cost
  // would move onto the other columns without the row's slack, which changes the optimum.
  if (lp.row_sense[r] != kSenseEqual) return kPassNoChange;
  const FreeTest free = free_bounds(ctx, r, j, a);
  // Dropping a nonbasic column with a nonbasic row would remove a row but no basic entry and so
  // spoil the carried basis. The two-column elimination below remains possible, as pass_position
  // can make the partner nonbasic.
  const bool both_nonbasic = ctx->col_basis && ctx->col_basis[j] < 0 && ctx->row_basis[r] < 0;
  if (free.lower && free.upper && !(basis_rule && both_nonbasic))
    return eliminate_free_singleton(ctx, counters, r, j, a);
  if (column_terms(ctx, r) == 2) return geneli_doubleton_equation(ctx, counters, ctx->stack, r);
  return kPassNoChange;
}

// Goes over the live columns once: crossed bounds, empty columns, column singletons, then columns
// whose bounds meet. Negative results name the column: with n = 10 and j = 3, crossed bounds give
// -1 - 3 = -4 and an unbounded cost gives -1 - 10 - 3 = -14.
int column_pass(LpPresolveContext *ctx, PresolveCounters *counters, int first_round) {
  const Tolerances t = tolerances(ctx);
  const int n = ctx->lp.col_count;
  bool rows = false, columns = false;
  for (int j = 0; j < n; ++j) {
    if (!live_column(ctx, j)) continue;
    const double l = ctx->lower[j], u = ctx->upper[j];
    if (l - t.feastol > u) return -1 - j;
    // The bounds cross by no more than feastol, which counts as rounding; both move to the
    // midpoint so that the later steps see lower <= upper.
    if (l > u) {
      const double v = (l + u) / 2;
      set_lower(ctx, j, v);
      set_upper(ctx, j, v);
    }
    // A column with quadratic terms is left out even if it is in no row, since its linear cost
    // alone does not tell its best value.
    if (ctx->col_status[j] == 0 && !is_quadratic(ctx, j)) {
      // Settling overwrites both bounds, so the originals are kept for the removal call.
      const double old_l = ctx->lower[j], old_u = ctx->upper[j];
      if (!settle_empty_column(ctx, j, kInf, false)) return -1 - n - j;
      if (std::fabs(ctx->lower[j] - ctx->upper[j]) < t.ztol) {
        if (!geneli_remove_column_at_value(ctx, ctx->stack, j, counters, -1, -1, old_l, old_u, 0,
                                           -1))
          return kPassNoMemory;
        columns = true;
      }
      continue;
    }
    if (ctx->col_status[j] == 1 && !first_round && ctx->lower[j] != ctx->upper[j] &&
        !is_quadratic(ctx, j)) {
      const int rc = singleton_column(ctx, counters, j, true);
      if (fatal(rc)) return rc;
      if (rc == kPassChanged) rows = true;
      if (rc == kPassRepeat) rows = columns = true;
    }
    // The singleton step may have removed the column, hence the second test for liveness. A basic
    // column stays, because removing it without a row would leave the basis one basic entry short.
    if (!live_column(ctx, j) || std::fabs(ctx->lower[j] - ctx->upper[j]) >= t.ztol ||
        is_basic(ctx, j))
      continue;
    // Closing even a tiny gap moves a row by coefficient times width: a gap of 1e-10 under a
    // coefficient of 1e6 shifts it by 1e-4. If any row would move by more than feastol, the column
    // is kept. Gaps up to ztol / 1000 are not checked.
    const double width = ctx->upper[j] - ctx->lower[j];
    bool objects = false;
    if (ctx->lower[j] < ctx->upper[j] - t.ztol / 1000)
      for_column(ctx, j,
                 [&](int, double a) { objects = objects || std::fabs(a * width) > t.feastol; });
    if (objects) continue;
    if (remove_fixed(ctx, counters, j) == kPassNoMemory) return kPassNoMemory;
    columns = true;
  }
  return change_result(rows, columns);
}

}  // namespace

// Passes the column on as a view of its whole slot range in the column copy, free slots included.
// The view points into the matrix itself, so nothing is copied. The bounds must already be at the
// fixed value, with the earlier ones given as old_lower and old_upper.
int geneli_remove_column_at_value(LpPresolveContext *ctx, PresolveStack *stack, int j,
                                  PresolveCounters *counters, int row_lower, int row_upper,
                                  double old_lower, double old_upper, int single_row, int row_x) {
  const SparseMatrix *cw = ctx->lp.col_matrix;
  const int s = cw->start[j];
  const SparseVectorView column{cw->start[j + 1] - s, cw->index + s, cw->value + s};
  return geneli_remove_column_from_vector(ctx, stack, j, column, counters, row_lower, row_upper,
                                          old_lower, old_upper, single_row, row_x);
}

// Collects the vectors of an elimination from the working copy: equation row p, eliminated column
// j and, unless m is -1, partner column m, the columns without their entry in p. It must run
// before p, j or the partner's data change. Returns 0 when the record could not be pushed.
int geneli_record_elimination(LpPresolveContext *ctx, PresolveStack *stack, int p, int j, int m) {
  std::vector<int32_t> row_cols, j_rows, m_rows;
  std::vector<double> row_coefs, j_coefs, m_coefs;
  for_row(ctx, p, [&](int k, double v) { row_cols.push_back(k), row_coefs.push_back(v); });
  auto other_rows = [&](int col, std::vector<int32_t> &rows, std::vector<double> &coefs) {
    for_column(ctx, col, [&](int i, double v) {
      if (i != p) rows.push_back(i), coefs.push_back(v);
    });
  };
  other_rows(j, j_rows, j_coefs);
  if (m >= 0) other_rows(m, m_rows, m_coefs);
  auto view = [](const std::vector<int32_t> &index, const std::vector<double> &value) {
    return SparseVectorView{static_cast<int32_t>(index.size()), index.data(), value.data()};
  };
  return geneli_record_elimination_vectors(ctx, stack, p, j, m, view(row_cols, row_coefs),
                                           view(j_rows, j_coefs), view(m_rows, m_coefs));
}

// Each elimination record copies the partner's column, so repeated eliminations against one long
// column would make the stack grow out of proportion. Up to 32 entries are always allowed, longer
// columns only within the remaining budget: with 100 left, a partner of 40 rows passes and its
// record leaves 60.
bool geneli_partner_affordable(const PresolveStack *stack, int length) {
  constexpr int kShortPartner = 32;
  return length <= kShortPartner || length <= stack->partner_budget;
}

// Pushes one elimination record: the variable-length vectors first, then fixed fields with the
// kind last, so a reader coming from the top of the stack learns the kind and the counts before it
// needs them. Costs, bounds and right-hand side are stored as they stand now, so callers change
// them only afterwards.
int geneli_record_elimination_vectors(const LpPresolveContext *ctx, PresolveStack *stack, int p,
                                      int j, int m, const SparseVectorView &row,
                                      const SparseVectorView &column,
                                      const SparseVectorView &partner) {
  // Only live entries are recorded: a removed column's value is in the rhs already, and a
  // deleted row or the equation row itself has no dual for the replay to read.
  auto row_entry = [&](int e) { return row.value[e] != 0.0 && ctx->col_status[row.index[e]] >= 0; };
  auto other_row = [&](const SparseVectorView &v, int e) {
    return v.value[e] != 0.0 && v.index[e] != p && !row_dead(ctx, v.index[e]);
  };
  auto live_count = [](const SparseVectorView &v, auto keep) {
    int count = 0;
    for (int e = 0; e < v.count; ++e)
      if (keep(e)) ++count;
    return count;
  };
  const int a = live_count(row, row_entry);
  // n and c are each one more than the number of entries written, as the entry in row p is counted
  // but not stored again.
  const int n = live_count(column, [&](int e) { return other_row(column, e); }) + 1;
  const int c = m >= 0 ? live_count(partner, [&](int e) { return other_row(partner, e); }) + 1 : 0;
  // With 3 live columns in the row, j in 1 other row and the partner in 2, a = 3, n = 2 and c = 3.
  // That makes 3 + 2 + 5 + 3 = 13 integers: 3 + 1 + 2 entries, the count c and six closing fields.
  // The doubles also come to 13.
  const int ni = a + n + 5 + (m >= 0 ? c : 0), nd = a + n + 3 + (m >= 0 ? c + 2 : 0);
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(stack, ni, nd, &ints, &doubles)) return 0;
  // Charged only once the push has succeeded. Short partners are charged too, so the budget may
  // drop below zero.
  stack->partner_budget -= c;
  // Writes with the same predicates that did the counting; if the two differed, the record would
  // overrun or underfill its room.
  auto put = [&](const SparseVectorView &v, auto keep) {
    for (int e = 0; e < v.count; ++e)
      if (keep(e)) *ints++ = v.index[e], *doubles++ = v.value[e];
  };
  put(row, row_entry);
  put(column, [&](int e) { return other_row(column, e); });
  if (m >= 0) {
    put(partner, [&](int e) { return other_row(partner, e); });
    *ints++ = c;
    *doubles++ = ctx->costs[m], *doubles++ = ctx->upper[m], *doubles++ = ctx->lower[m];
  }
  ints[0] = a, ints[1] = n, ints[2] = j, ints[3] = m, ints[4] = p, ints[5] = kRecElimination;
  doubles[0] = ctx->costs[j], doubles[1] = ctx->rhs[p], doubles[2] = ctx->upper[j];
  doubles[3] = ctx->lower[j];
  return 1;
}

// Solves the equation h * f + g * e = rhs for column f and puts the result everywhere f appears:
// into the bounds of e, the objective and f's second row, if it has one. Every test that declines
// the reduction comes before the record is pushed, so kPassNoChange means that nothing was
// touched.
int geneli_doubleton_equation(LpPresolveContext *ctx, PresolveCounters *counters,
                              PresolveStack *stack, int p) {
  BbLpData &lp = ctx->lp;
  if (lp.row_sense[p] != kSenseEqual || row_excluded(ctx, p) || row_dead(ctx, p) ||
      lp.term_count[p] != 2)
    return kPassNoChange;
  const Tolerances t = tolerances(ctx);
  int cols[2] = {-1, -1};
  double coefs[2] = {0, 0};
  int count = 0;
  for_row(ctx, p, [&](int k, double v) {
    if (count < 2) cols[count] = k, coefs[count] = v;
    ++count;
  });
  if (count != 2) return kPassNoChange;
  // A column found only in this row is preferred as f, because no other row then needs rewriting;
  // next comes one with exactly two rows. A quadratic column cannot be f, as the substitution
  // would have to reach its quadratic terms as well.
  int fi = -1;
  for (int want = 1; want <= 2 && fi < 0; ++want)
    for (int q = 0; q < 2 && fi < 0; ++q)
      if (!is_quadratic(ctx, cols[q]) && ctx->col_status[cols[q]] == want) fi = q;
  if (fi < 0) return kPassNoChange;
  const int f = cols[fi], e = cols[1 - fi];
  if (!geneli_partner_affordable(stack, ctx->col_status[e])) return kPassNoChange;
  const double h = coefs[fi], g = coefs[1 - fi];
  // Keeps the multiplier g / h moderate and avoids dividing by a vanishing g. With h = 1, g = 6
  // still passes and g = 7 does not.
  if (std::fabs(g) > 5 * std::fabs(h) + 1 || std::fabs(g) <= 1e-8) return kPassNoChange;

  // The bounds the row gives e through f's bounds.
  const double rhs = ctx->rhs[p];
  const double lf = ctx->lower[f], uf = ctx->upper[f], le = ctx->lower[e], ue = ctx->upper[e];
  bool has_t = false, has_b = false;
  double tv = 0, bv = 0;
  // Records a value as the upper bound bv or the lower bound tv of e. In 2f + 4e = 10 with f in
  // [0, 3], h / g is positive, so f's lower bound gives e <= 2.5 and its upper bound gives e >= 1.
  auto give = [&](double v, bool as_upper) {
    if (as_upper)
      has_b = true, bv = v;
    else
      has_t = true, tv = v;
  };
  if (lf > -kInf) give((rhs - h * lf) / g, h / g > 0);
  if (uf < kInf) give((rhs - h * uf) / g, !(h / g > 0));
  // Contradictory bounds are not reported as infeasible here; the equation is simply left in
  // place.
  if (has_t && has_b && bv < tv - t.ztol) return kPassNoChange;
  if ((has_t && tv - t.ztol > ue) || (has_b && bv < le - t.ztol)) return kPassNoChange;

  // f's second row B, where e's coefficient becomes D.
  int b_row = -1;
  double big_e = 0.0;
  if (ctx->col_status[f] == 2)
    for_column(ctx, f, [&](int i, double v) {
      if (i != p) b_row = i, big_e = v;
    });
  double c_b = 0.0, d = 0.0;
  if (b_row >= 0) {
    if (row_excluded(ctx, b_row)) return kPassNoChange;
    c_b = coefficient_in_row(ctx, b_row, e);
    // Putting f into row B changes e's coefficient: with h = 2, g = 4, f's coefficient 3 and c_b =
    // 5 in B, d = 5 - 4 * 3 / 2 = -1. A result below ztol counts as full cancellation and becomes
    // an exact zero.
    d = c_b - g * big_e / h;
    if (std::fabs(d) < t.ztol) d = 0.0;
    double big_m = 0.0;
    for_row(ctx, b_row, [&](int k, double v) {
      if (ctx->col_status[k] > 0) big_m = std::max(big_m, std::fabs(v));
    });
    const double k_abs = std::fabs(d);
    // The new coefficient has to be either negligible beside the row's largest entry or clearly
    // away from zero and not excessive. Values in between may be mere cancellation error, and
    // using them as real coefficients would harm the row's scaling.
    const bool ok =
        k_abs < t.ztol * std::min(std::sqrt(t.ztol) * big_m, 1.0) ||
        (k_abs >= 1000 * t.ztol * std::min(big_m, 1.0) &&
         (k_abs < 100 * std::max(big_m, 10.0) || (column_terms(ctx, b_row) <= 3 && k_abs <= 1e8)));
    if (!ok) return kPassNoChange;
    // Trading f's bounds for very wide finite bounds on e is declined: a range above 1e6 always,
    // one above 1000 when it also compares badly with the old bounds. Likewise an infinite bound
    // of e is not replaced by a finite one beyond 1000 in magnitude.
    const double new_l = has_t ? std::max(tv, le) : le, new_u = has_b ? std::min(bv, ue) : ue;
    if (new_l > -kInf && new_u < kInf) {
      const double o = has_b ? std::min(bv, ue) : ue, q = has_t ? std::max(tv, le) : le;
      if (o - q > 1000 && (std::max(le, 10 * lf) > q || o > std::min(10 * uf, ue) || o - q > 1e6))
        return kPassNoChange;
    }
    if (le <= -kInf && has_t && tv < -1000) return kPassNoChange;
    if (ue >= kInf && has_b && bv > 1000) return kPassNoChange;
  }
  if ((has_t && tv > le && tv <= -1e8) || (has_b && bv < ue && bv >= 1e8)) return kPassNoChange;

  // Pushed first, because the record needs e's old bounds, both old costs and the live entries of
  // row p, all of which change below.
  if (!geneli_record_elimination(ctx, stack, p, f, e)) return kPassNoMemory;
  pass_position(ctx, p, f, e, g * h);
  if (has_t && tv > le) set_lower(ctx, e, tv);
  if (has_b && bv < ue) set_upper(ctx, e, bv);
  const double cf = ctx->costs[f];
  // From f = (rhs - g * e) / h, the cost of f becomes a change in e's cost and a constant.
  ctx->costs[e] += g * (-cf / h);
  lp.obj_constant += cf * rhs / h;
  lp.obj_flags |= kRowStale;
  if (!geneli_record_row_removal(p, ctx, stack, counters, 1)) return kPassNoMemory;
  ctx->col_status[f] = -1;
  --counters->cols;

  if (b_row >= 0) {
    // The constant part rhs / h of f moves to B's right-hand side; with rhs = 10, coefficient 3
    // and h = 2 it drops by 15. Both residuals are measured from the right-hand side and shift
    // equally.
    const double shift = rhs * big_e / h;
    ctx->rhs[b_row] -= shift;
    lp.min_residual[b_row] -= shift;
    lp.max_residual[b_row] -= shift;
    auto fin_l = [&](int k) { return ctx->lower[k] > -kSoftInf ? 1 : 0; };
    auto fin_u = [&](int k) { return ctx->upper[k] < kSoftInf ? 1 : 0; };
    // Residuals are rhs minus activity, so adding bounds takes a term out of the activity and
    // removing them puts one in. The old terms of f and e leave, then e enters with coefficient d.
    // The bounds of e are the new ones, already applied by set_lower and set_upper.
    mippresl_activity_add_bounds(&lp, b_row, big_e, lf, uf, fin_l(f), fin_u(f));
    mippresl_activity_add_bounds(&lp, b_row, c_b, ctx->lower[e], ctx->upper[e], fin_l(e), fin_u(e));
    mippresl_activity_remove_bounds(&lp, b_row, d, ctx->lower[e], ctx->upper[e], fin_l(e),
                                    fin_u(e));
    --counters->nnz;  // f's entry in B
    auto row_live = [&](int k) { return live_column(ctx, k); };
    auto col_live = [&](int i) { return !row_dead(ctx, i); };
    set_entry(lp.col_matrix, f, b_row, 0.0);
    // Here e is new in B. It takes f's slot in the row copy and, in its own column, the slot of
    // the deleted row p, so neither vector has to grow.
    if (c_b == 0.0 && d != 0.0) {
      replace_entry(lp.row_matrix, b_row, f, e, d, row_live);
      replace_entry(lp.col_matrix, e, p, b_row, d, col_live);
      ++ctx->col_status[e];
      ++counters->nnz;
    } else {
      // No new slot is needed: f's entry is cleared and e's is overwritten. If d is zero the entry
      // vanishes, and the counts below follow.
      set_entry(lp.row_matrix, b_row, f, 0.0);
      set_entry(lp.row_matrix, b_row, e, d);
      set_entry(lp.col_matrix, e, b_row, d);
      if (c_b != 0.0 && d == 0.0) {
        --ctx->col_status[e];
        --counters->nnz;
      }
    }
    // B has new coefficients and sums, so it is queued for another look.
    change_queue_push(&ctx->changed_rows, b_row);
  }
  // The elimination is already on the stack at this point; the new bounds of e may still cross.
  if (ctx->lower[e] - ctx->upper[e] > t.feastol) return kPassInfeasible;
  return kPassRepeat;
}

// Applies the reductions open to a single column, chosen by the number of rows it is in: an empty
// column is settled, a column in several rows is fixed by a singleton equation, and a column
// singleton is eliminated through its equation. If it is still live and its bounds meet, it is
// removed at the end.
int geneli_column_reductions(int j, LpPresolveContext *ctx, PresolveStack *stack,
                             PresolveCounters *counters) {
  const Tolerances t = tolerances(ctx);
  BbLpData &lp = ctx->lp;
  if (!live_column(ctx, j)) return kPassNoChange;
  if (ctx->upper[j] < ctx->lower[j] - t.feastol) return kPassInfeasible;
  int result = kPassNoChange;
  const int state = ctx->col_status[j];
  if (state == 0 && !is_quadratic(ctx, j)) {
    if (!settle_empty_column(ctx, j, kSoftInf, true)) return kPassUnbounded;
  } else if (state >= 2) {
    // Looks for the first equation in which j is the only column left; that row determines its
    // value.
    int row = -1;
    for_column(ctx, j, [&](int i, double) {
      if (row < 0 && lp.row_sense[i] == kSenseEqual && !row_excluded(ctx, i) &&
          column_terms(ctx, i) == 1)
        row = i;
    });
    if (row >= 0) return fix_singleton_equation(ctx, counters, row, nullptr);
  } else if (state == 1 && ctx->lower[j] != ctx->upper[j] && !is_quadratic(ctx, j)) {
    int r = -1;
    double a = 0.0;
    for_column(ctx, j, [&](int i, double v) {
      if (r < 0) r = i, a = v;
    });
    if (r >= 0 && !row_excluded(ctx, r) && std::fabs(a) > t.ztol &&
        lp.row_sense[r] == kSenseEqual) {
      refresh_row(ctx, r);
      const FreeTest free = free_bounds(ctx, r, j, a);
      if (free.lower && free.upper) return eliminate_free_singleton(ctx, counters, r, j, a);
      // Unlike geneli_doubleton_equation, this path handles only a singleton j and requires a
      // partner without quadratic terms, so no second row has to be rewritten.
      int partner = -1, others = 0;
      double coef = 0.0;
      for_row(ctx, r, [&](int k, double v) {
        if (k != j) partner = k, coef = v, ++others;
      });
      if (column_terms(ctx, r) == 2 && others == 1 && !is_quadratic(ctx, partner) &&
          geneli_partner_affordable(stack, ctx->col_status[partner])) {
        const double rhs = ctx->rhs[r], lj = ctx->lower[j], uj = ctx->upper[j];
        const double lm = ctx->lower[partner], um = ctx->upper[partner];
        double new_l = lm, new_u = um;
        // If a and coef have the same sign, the partner falls as j rises, and j's lower bound
        // limits the partner from above. In j - m = 0 with j in [2, 5] the signs differ, so m gets
        // the bounds [2, 5] directly.
        const bool decreasing = a / coef > 0;
        auto take = [&](double v, bool from_lower) {
          if (from_lower == decreasing)
            new_u = std::min(new_u, v);
          else
            new_l = std::max(new_l, v);
        };
        if (lj > -kInf) take((rhs - a * lj) / coef, true);
        if (uj < kInf) take((rhs - a * uj) / coef, false);
        // A new bound of magnitude 1e8 or more would be numerically useless, so the column is left
        // alone. Nothing has been changed up to here.
        if ((new_l > lm && new_l <= -1e8) || (new_u < um && new_u >= 1e8)) return kPassNoChange;
        if (!geneli_record_elimination(ctx, stack, r, j, partner)) return kPassNoMemory;
        const double cj = ctx->costs[j];
        ctx->costs[partner] += -cj * coef / a;
        lp.obj_constant += cj * rhs / a;
        lp.obj_flags |= kRowStale;
        pass_position(ctx, r, j, partner, a * coef);
        if (!geneli_record_row_removal(r, ctx, stack, counters, 1)) return kPassNoMemory;
        ctx->col_status[j] = -1;
        --counters->cols;
        // Applied only after the record was pushed, since it has to hold the partner's old bounds.
        set_lower(ctx, partner, new_l);
        set_upper(ctx, partner, new_u);
        if (new_l - new_u > t.feastol) return kPassInfeasible;
        if (std::fabs(new_u - new_l) < t.ztol && !is_basic(ctx, partner) &&
            live_column(ctx, partner) && remove_fixed(ctx, counters, partner) == kPassNoMemory)
          return kPassNoMemory;
        return kPassRepeat;
      }
    }
  }
  if (live_column(ctx, j) && std::fabs(ctx->lower[j] - ctx->upper[j]) < t.ztol &&
      !is_basic(ctx, j)) {
    if (remove_fixed(ctx, counters, j) == kPassNoMemory) return kPassNoMemory;
    result = kPassRepeat;
  }
  return result;
}

// Reduces the equations among the given rows that have one or two columns left. Columns that leave
// by being fixed or reduced go to `fixed`, and surviving partners go to `worklist` for the caller,
// with `listed` keeping a partner from entering twice. The counts are appended to, not reset, and
// the arrays must have enough room.
int geneli_process_touched_rows(LpPresolveContext *ctx, PresolveStack *stack,
                                PresolveCounters *counters, int row_count, const int32_t *rows,
                                int *fixed_count, int32_t *fixed, uint8_t *listed, int *work_count,
                                int32_t *worklist) {
  BbLpData &lp = ctx->lp;
  int result = kPassNoChange;
  for (int q = 0; q < row_count; ++q) {
    const int i = rows[q];
    if (row_dead(ctx, i) || row_excluded(ctx, i) || lp.row_sense[i] != kSenseEqual) continue;
    const int terms = column_terms(ctx, i);
    if (terms == 1) {
      int column = -1;
      const int rc = fix_singleton_equation(ctx, counters, i, &column);
      if (fatal(rc)) return rc;
      if (rc == kPassChanged) {
        fixed[(*fixed_count)++] = column;
        result = kPassChanged;
      }
      continue;
    }
    if (terms != 2) continue;
    bool singleton = false;
    int partner = -1;
    // The first non-quadratic singleton is the column geneli_doubleton_equation will choose to
    // eliminate, so `partner` is the one it keeps. If both columns are singletons, the second
    // becomes the partner.
    for_row(ctx, i, [&](int k, double) {
      if (!singleton && ctx->col_status[k] == 1 && !is_quadratic(ctx, k))
        singleton = true;
      else if (ctx->col_status[k] > 0)
        partner = k;
    });
    if (!singleton || partner < 0) continue;
    const int rc = geneli_doubleton_equation(ctx, counters, stack, i);
    if (fatal(rc)) return rc;
    if (rc != kPassRepeat) continue;
    result = kPassChanged;
    // The elimination may have tightened the partner's bounds or cost it a row, so it is tried at
    // once and its liveness is tested again afterwards.
    if (live_column(ctx, partner)) {
      const int r2 = geneli_column_reductions(partner, ctx, stack, counters);
      if (fatal(r2)) return r2;
    }
    if (live_column(ctx, partner)) {
      if (ctx->col_status[partner] > 0 && !listed[partner]) {
        listed[partner] = 1;
        worklist[(*work_count)++] = partner;
      }
    } else {
      fixed[(*fixed_count)++] = partner;
    }
  }
  return result;
}

// Ratios within 1e-10 of each other count as equal and are ordered by column number: 1.5 and 1.5 +
// 1e-12 put the lower column first.
int geneli_compare_ratio(const RatioKey &a, const RatioKey &b) {
  if (std::fabs(a.ratio - b.ratio) > 1e-10) return a.ratio < b.ratio ? -1 : 1;
  return (a.column > b.column) - (a.column < b.column);
}

// Tells whether each bound of j really restricts it. A bound does not bind if it is infinite or if
// some row implies one at least as tight. For x in [0, 10] with x + y = 6 and y in [0, 6], the row
// implies 0 <= x <= 6, so neither binds. An implied value that was not found is reported as
// infinite.
int geneli_column_bound_status(LpPresolveContext *ctx, int j, int *lower_binding,
                               int *upper_binding, double *implied_lower, double *implied_upper) {
  const double l = ctx->lower[j], u = ctx->upper[j];
  double best_u = u, best_l = l;
  bool found_u = false, found_l = false;
  for_column(ctx, j, [&](int i, double a) {
    if (row_excluded(ctx, i) || std::fabs(a) <= 1e-8) return;
    refresh_row(ctx, i);
    const RowImplied im = row_implied(ctx, i, j, a);
    // From 1e16 on, neighbouring doubles are 2 apart, so sums containing so large a term cannot
    // yield a reliable implied bound.
    if (im.has_upper && im.upper <= best_u && (l <= -kSoftInf || std::fabs(a * l) < 1e16))
      best_u = im.upper, found_u = true;
    if (im.has_lower && im.lower >= best_l && (u >= kSoftInf || std::fabs(a * u) < 1e16))
      best_l = im.lower, found_l = true;
  });
  *lower_binding = !(l <= -kSoftInf || found_l);
  *upper_binding = !(u >= kSoftInf || found_u);
  *implied_lower = found_l ? best_l : -kInf;
  *implied_upper = found_u ? best_u : kInf;
  return found_u ? 1 : 0;
}

namespace {

// Merges singleton column j into k (x_k <- x_k + r x_j), both in `row` (record kind 8).
bool merge_parallel(LpPresolveContext *ctx, PresolveCounters *counters, int row, int j, double aj,
                    int k, double ak) {
  // The caller has checked that the costs are in the same ratio r, so x_k + r * x_j can stand for
  // both and k's cost stays as it is.
  const double r = aj / ak;
  const double lj = ctx->lower[j], uj = ctx->upper[j], lk = ctx->lower[k], uk = ctx->upper[k];
  int32_t *ints;
  double *doubles;
  if (!presolve_push_record(ctx->stack, 3, 6, &ints, &doubles)) return false;
  ints[0] = j, ints[1] = k, ints[2] = kRecParallelColumn;
  doubles[0] = ctx->costs[j], doubles[1] = lj, doubles[2] = uj;
  doubles[3] = lk, doubles[4] = uk, doubles[5] = r;
  auto fin_l = [](double v) { return v > -kSoftInf; };
  auto fin_u = [](double v) { return v < kSoftInf; };
  // The merged range is the sum of both ranges, with j's ends swapped for negative r. For k in [1,
  // 4] and j in [0, 3], r = 2 gives [1, 10] and r = -1 gives [-2, 4]. One infinite end makes the
  // merged end infinite.
  const double jl = r > 0 ? lj : uj, ju = r > 0 ? uj : lj;
  const bool jl_fin = r > 0 ? fin_l(lj) : fin_u(uj), ju_fin = r > 0 ? fin_u(uj) : fin_l(lj);
  const double new_l = fin_l(lk) && jl_fin ? lk + r * jl : -kInf;
  const double new_u = fin_u(uk) && ju_fin ? uk + r * ju : kInf;
  BbLpData &lp = ctx->lp;
  mippresl_activity_add_bounds(&lp, row, aj, lj, uj, fin_l(lj), fin_u(uj));
  mippresl_activity_add_bounds(&lp, row, ak, lk, uk, fin_l(lk), fin_u(uk));
  mippresl_activity_remove_bounds(&lp, row, ak, new_l, new_u, fin_l(new_l), fin_u(new_u));
  ctx->lower[k] = new_l;
  ctx->upper[k] = new_u;
  const bool large = (fin_l(lj) && std::fabs(lj) > 1e11) || (fin_u(uj) && std::fabs(uj) > 1e11) ||
                     (fin_l(lk) && std::fabs(lk) > 1e11) || (fin_u(uk) && std::fabs(uk) > 1e11);
  // Updating the sums with terms this large loses the small digits, so the row is marked for a
  // fresh summation.
  if (large) bblpdata_mark_stale(&lp, row);
  --counters->cols;
  counters->nnz -= ctx->col_status[j];
  ctx->col_status[j] = -1;
  lp.obj_flags |= kRowStale;
  if (ctx->col_basis && ctx->col_basis[j] >= 0) ctx->col_basis[k] = ctx->col_basis[j];
  return true;
}

// Fixes the dominated column f at its lower (or upper) bound.
int fix_dominated(LpPresolveContext *ctx, PresolveCounters *counters, int c, int f, bool at_lower) {
  // A basic f hands its status to c before it goes, so the number of basic entries does not
  // change.
  if (ctx->col_basis && ctx->col_basis[f] >= 0) ctx->col_basis[c] = ctx->col_basis[f];
  const double l = ctx->lower[f], u = ctx->upper[f];
  if (at_lower)
    set_upper(ctx, f, l);
  else
    set_lower(ctx, f, u);
  return geneli_remove_column_at_value(ctx, ctx->stack, f, counters, -1, -1, l, u, 0, -1)
             ? kPassChanged
             : kPassNoMemory;
}

}  // namespace

// Compares column singletons that all sit in the same row, in three steps: compact and rate each
// by cost per unit of coefficient, merge those of equal rating, then fix columns that another one
// dominates. The caller must pass candidates of a single row, because `row` and the coefficients
// are read from the columns themselves.
int geneli_singleton_column_group(LpPresolveContext *ctx, PresolveStack *,
                                  PresolveCounters *counters, int count, int32_t *candidates) {
  const Tolerances t = tolerances(ctx);
  BbLpData &lp = ctx->lp;
  std::vector<RatioKey> keys;
  int row = -1;
  for (int q = 0; q < count; ++q) {
    const int j = candidates[q];
    if (ctx->col_status[j] != 1) continue;
    if (ctx->lower[j] - t.feastol > ctx->upper[j]) return kPassInfeasible;
    // Compact the column so that its first entry is its coefficient in the row.
    SparseMatrix *cw = lp.col_matrix;
    int pos = cw->start[j];
    for (int p = cw->start[j]; p < cw->start[j + 1]; ++p) {
      if (cw->value[p] == 0.0 || row_dead(ctx, cw->index[p])) continue;
      cw->index[pos] = cw->index[p];
      cw->value[pos++] = cw->value[p];
    }
    for (int p = pos; p < cw->start[j + 1]; ++p) cw->index[p] = 0, cw->value[p] = 0.0;
    row = cw->index[cw->start[j]];
    keys.push_back({j, lp.obj_sense * ctx->costs[j] / cw->value[cw->start[j]]});
  }
  // Each candidate's coefficient in the row leads its compacted column.
  auto coef = [&](int j) { return lp.col_matrix->value[lp.col_matrix->start[j]]; };
  // Sorting brings columns of equal ratio next to each other, so the merge loop needs to look only
  // at the next live one.
  std::sort(keys.begin(), keys.end(),
            [](const RatioKey &a, const RatioKey &b) { return geneli_compare_ratio(a, b) < 0; });
  const int m = static_cast<int>(keys.size());
  int result = kPassNoChange;
  for (int q = 0; q < m; ++q) {
    const int j = keys[q].column;
    if (!live_column(ctx, j)) continue;
    for (int s = q + 1; s < m; ++s) {
      const int k = keys[s].column;
      if (!live_column(ctx, k)) continue;
      const double r = coef(j) / coef(k);
      // Costs 2 and 4 with coefficients 1 and 2 give r = 0.5 and 2 - 4 * 0.5 = 0, so j merges into
      // k. After a merge j is gone, and k may itself merge further on.
      if (std::fabs((ctx->costs[j] - ctx->costs[k] * r) * lp.obj_sense) > t.ztol) break;
      if (!merge_parallel(ctx, counters, row, j, coef(j), k, coef(k))) return kPassNoMemory;
      result = kPassChanged;
      break;
    }
  }
  for (int q = 0; q < m; ++q) {
    const int c = keys[q].column;
    if (!live_column(ctx, c)) continue;
    int lb = 0, ub = 0;
    double il = 0, iu = 0;
    geneli_column_bound_status(ctx, c, &lb, &ub, &il, &iu);
    // A column whose bounds both bind cannot take over the movement of another, so it dominates
    // none.
    if (lb && ub) continue;
    for (int s = 0; s < m; ++s) {
      if (s == q || s == q - 1 || !live_column(ctx, c)) continue;
      const int f = keys[s].column;
      if (!live_column(ctx, f)) continue;
      const double tr = coef(c) / coef(f);
      // Raising c by one and changing f by -tr leaves the row unchanged, and u is what that costs.
      // With equal coefficients and costs 1 for c and 3 for f, u = -2: using c instead of f always
      // pays, provided c has no binding upper bound.
      const double u = (ctx->costs[c] - ctx->costs[f] * tr) * lp.obj_sense;
      bool at_lower;
      if (u < -t.ztol && !ub) {
        // As c rises, f moves by -tr and so ends at its lower bound for positive tr. If that bound
        // is infinite, the exchange can go on for ever and the objective is unbounded.
        at_lower = tr > 0;
        if ((at_lower ? ctx->lower[f] <= -kInf : ctx->upper[f] >= kInf)) return kPassUnbounded;
        // This bound did not bind, so c is freed on that side before f is fixed.
        set_upper(ctx, c, kInf);
      } else if (u > t.ztol && !lb) {
        // The opposite exchange: c falls and f moves by +tr, so the roles of its bounds are
        // reversed.
        at_lower = tr < 0;
        if ((at_lower ? ctx->lower[f] <= -kInf : ctx->upper[f] >= kInf)) return kPassUnbounded;
        set_lower(ctx, c, -kInf);
      } else {
        continue;
      }
      // c has a changed bound, so its status is computed anew before the next column is compared
      // with it.
      geneli_column_bound_status(ctx, c, &lb, &ub, &il, &iu);
      if (fix_dominated(ctx, counters, c, f, at_lower) == kPassNoMemory) return kPassNoMemory;
      result = kPassChanged;
    }
  }
  return result;
}

int genpre_row_pass(LpPresolveContext *ctx, PresolveCounters *counters, int first_round, int final,
                    int doubleton, int *doubleton_acted) {
  *doubleton_acted = 0;
  // row_pass only ever sets the doubleton flag, so it relies on the reset above. The pass
  // allocates vectors, which can throw, and therefore runs inside guarded.
  return guarded(
      [&] { return row_pass(ctx, counters, first_round, final, doubleton, doubleton_acted); });
}

int genpre_column_pass(LpPresolveContext *ctx, PresolveCounters *counters, int first_round) {
  return guarded([&] { return column_pass(ctx, counters, first_round); });
}
