// Propagation of a probed column (see probe_propagation.h).
#include "mip/propagation/probe_propagation.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mip/context/bnb_context.h"
#include "mip/propagation/probe_dual_rule.h"
#include "mipdata/bblpdata_activity.h"
#include "model/solver_model.h"

namespace {

// Spreads the bounds of one integer column to the columns that share a graph edge or a row with
// it. A fixed column first walks the conflict graph, an unfixed one is rounded to its multiples;
// after an optional dual rule, one pass over the column's rows hands each row to the handler of
// its class. Integer moves go to the context's arrays and continuous ones to the caller's
// tentative arrays, with the row sums told of each. A negative code stops the pass at once, and
// moves made before it stay in the arrays. Columns tightened through a row do not have their own
// rows visited here.
constexpr int kWalkEnabled = 0x80;
constexpr int kDualRuleEnabled = 0x20;
constexpr double kUnitLimit = 1.5;
constexpr double kSideLimit = 1e8;  // a row side whose sum reaches it is not used
constexpr double kTinyCoef = 1e-8;
// Implied bounds below this size fit an int, so the casts after rounding cannot overflow.
constexpr double kLargestIntBound = 2e9;
// Negative, so that callers can tell it from a count of moves, which is 0 or more.
constexpr int kInfeasible = -1;

// State of one propagation call. It keeps a reference to the input, which must outlive it, and
// gathers the moves in count while the handlers return 0 or a negative code.
struct Propagator {
  MipBnbContext *ctx;
  const ColumnPropagationInput &in;
  double e;   // integrality tolerance
  double ef;  // tolerance of the continuous bounds
  int count = 0;

  BbLpData &lp() const { return ctx->lpdata; }
  BbIpData &ip() const { return ctx->ipdata; }
  int cls(int r) const {
    return lp().row_class.empty() ? 0 : static_cast<unsigned char>(lp().row_class[r]);
  }
  bool model_fixed(int k) const { return ctx->model->lower[k] == ctx->model->upper[k]; }

  // The row sums are built with the tentative continuous bounds when the caller has them, so a
  // recomputation must use the same ones and not the node's.
  const double *sum_lower() const {
    return in.tentative_lower ? in.tentative_lower : ctx->node.col_lower.data();
  }
  const double *sum_upper() const {
    return in.tentative_upper ? in.tentative_upper : ctx->node.col_upper.data();
  }

  void refresh(int r) const {
    if (!(lp().row_flags[r] & kRowStale)) return;
    const BbIpData &d = ip();
    bblpdata_recompute_row(&lp(), ctx->node.row_rhs.data(), sum_lower(), sum_upper(),
                           d.int_map.empty() ? nullptr : d.int_map.data(), d.int_lower.data(),
                           d.int_upper.data(), r, nullptr);
  }

  // The row sums are told the old and the new bound, so the call has to come before the array is
  // overwritten; the other bound updates here keep the same order.
  void set_int_lower(int k, int q, int v) const {
    bblpdata_int_lower_changed(&lp(), k, ip().int_lower[q], v);
    ip().int_lower[q] = v;
  }
  void set_int_upper(int k, int q, int v) const {
    bblpdata_int_upper_changed(&lp(), k, ip().int_upper[q], v);
    ip().int_upper[q] = v;
  }

  // Fixes binary column k at v in the integer arrays; false when its bounds exclude v.
  bool fix_binary(int k, int v) {
    const int q = bnb_int_index(ctx, k);
    // Both bounds are checked before either is written, so a refusal leaves the column as it was.
    if (ip().int_lower[q] > v || ip().int_upper[q] < v) return false;
    if (ip().int_lower[q] != v) set_int_lower(k, q, v);
    if (ip().int_upper[q] != v) set_int_upper(k, q, v);
    return true;
  }

  int walk_implications(int j);
  int apply_multiple_rule(int j);
  int packing_row(int r, int j, double a, int lj);
  int switch_row(int r, int j, double a, int lj, int uj);
  int knapsack_row(int r, int j);
  int general_row(int r, int j);
  int int_row_bound(int k, double a, int r);
  int continuous_row_bound(int k, double a, int r);
  int rows_of(int j);
};

// The implications of fixed binary column j through the graph, transitively (work is the queue).
int Propagator::walk_implications(int j) {
  const ConflictGraph *g = in.graph;
  if (!g || !(ctx->settings.prelevel_tree & kWalkEnabled) || !in.work) return 0;
  const int n = lp().col_count;
  int head = 0, tail = 0, fixed = 0;
  in.work[tail++] = j;
  while (head < tail) {
    const int c = in.work[head++];
    const int q = bnb_int_index(ctx, c);
    // Literal c stands for column c at 1 and literal n + c for column c at 0. The column must
    // already be fixed, since any lower bound other than 1 is read as 0.
    const int lit = ip().int_lower[q] == 1 ? c : n + c;
    int first = -1;
    const int *next = nullptr, *target = nullptr;
    bnbgraph_adjacency(g, lit, &first, &next, &target);
    for (int s = first; s >= 0; s = next[s]) {
      // The neighbour literal is forbidden: its column takes the other value.
      const int t = target[s], k = t < n ? t : t - n, v = t < n ? 0 : 1;
      const int qk = bnb_int_index(ctx, k);
      if (qk < 0) continue;
      // A column already at the wanted value is not queued again, which ends the walk on cycles
      // and lets each column enter the queue at most once.
      if (ip().int_lower[qk] == ip().int_upper[qk]) {
        if (ip().int_lower[qk] != v) return kInfeasible;
        continue;
      }
      if (!fix_binary(k, v)) return kInfeasible;
      ++fixed;
      if (tail < n) in.work[tail++] = k;
    }
  }
  return fixed;
}

int Propagator::apply_multiple_rule(int j) {
  const MultipleRules *rules = in.rules;
  const int q = bnb_int_index(ctx, j);
  if (!rules || rules->mult_coef.empty() || rules->mult_coef[j] <= 0) return 0;
  int lo = ip().int_lower[q], up = ip().int_upper[q];
  if (lo == up) return 0;
  // An infinite bound is passed as null, so its local copy keeps the stored marker and no move is
  // seen for it below.
  bandb_round_column_to_multiple(ctx, j, rules->mult_coef[j], rules->mult_div[j],
                                 lo > kIntLowerInfinite ? &lo : nullptr,
                                 up < kIntUpperInfinite ? &up : nullptr);
  int changed = 0;
  // Each new bound is clamped to the opposite one, so the pair never crosses. The upper bound is
  // clamped to the lower bound as just updated.
  if (lo > ip().int_lower[q]) set_int_lower(j, q, std::min(lo, ip().int_upper[q])), ++changed;
  if (up < ip().int_upper[q]) set_int_upper(j, q, std::max(up, ip().int_lower[q])), ++changed;
  return changed;
}

// A set-packing row (classes 3, 6, 15) that j's value makes binding: the other literals are 0.
int Propagator::packing_row(int r, int j, double a, int lj) {
  const int s = lp().row_sense[r], c = cls(r);
  // Multiplying by o turns the row into its "at most" reading, so a positive o * a means the
  // column's literal is active at 1 and a negative one that it is active at 0.
  const double o = s == kSenseGreater || c == kRowSetPackingReversed ? -1 : 1;
  // In a row of this class two columns with coefficients of about 1 may be active together: with a
  // = 1, a partner of coefficient 1 is skipped but one of coefficient 2 is forced.
  const bool unit = c == kRowOddBinaryForcing && std::fabs(a) < kUnitLimit;
  if (!((lj == 1 && a * o > 0) || (lj == 0 && a * o < 0))) return 0;
  const SparseMatrix *rows = lp().row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    const int q = bnb_int_index(ctx, k);
    const double ak = rows->value[e];
    if (k == j || q < 0) continue;
    const bool unit_partner = unit && std::fabs(ak) <= kUnitLimit;
    if (unit_partner) continue;
    if (ip().int_lower[q] == ip().int_upper[q]) {
      const bool active =
          (ip().int_upper[q] == 0 && o * ak < 0) || (ip().int_lower[q] == 1 && o * ak > 0);
      // A second active literal contradicts the row, except when the working model itself holds
      // that partner fixed.
      if (!model_fixed(k) && active) return kInfeasible;
      continue;
    }
    // The inactive value of an unfixed binary: its upper bound 1 when the literal is active at 0,
    // otherwise its lower bound 0.
    const int t = o * ak < 0 ? ip().int_upper[q] : ip().int_lower[q];
    set_int_lower(k, q, t), set_int_upper(k, q, t);
    // Walking at once may fix partners further along the row; the loop then meets them as fixed
    // and checks them for a contradiction.
    const int walked = walk_implications(k);
    if (walked < 0) return walked;
    // Each forced partner counts 2, though only one of its bounds moved, so the total tells that
    // something moved rather than how many columns did.
    count += 2 + walked;
  }
  return 0;
}

// A row of classes 7, 19, 27 that binary j switches off: every other column is 0.
int Propagator::switch_row(int r, int j, double a, int lj, int uj) {
  const int s = lp().row_sense[r];
  if (!in.tentative_lower || ctx->model->lower[j] != 0 || ctx->model->upper[j] != 1) return 0;
  // In x - 10 y <= 0, y has a * s < 0, so y at 0 switches the row off and x must be 0.
  if (!((a * s > 0 && lj == 1) || (a * s < 0 && uj == 0))) return 0;
  const SparseMatrix *rows = lp().row_matrix;
  const double ft = ctx->settings.feas_tol;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    if (k == j) continue;
    const int q = bnb_int_index(ctx, k);
    if (q >= 0) {
      if (ip().int_lower[q] != 0) return kInfeasible;
      if (ip().int_upper[q] != 0) set_int_upper(k, q, 0), ++count;
      continue;
    }
    double &lo = in.tentative_lower[k], &up = in.tentative_upper[k];
    // The upper bound drops to 0 only when the lower bound is exactly 0. A lower bound above the
    // tolerance is a contradiction; one between 0 and the tolerance, or a negative one, leaves the
    // column as it is.
    if (lo == 0 && lo != up) {
      bblpdata_upper_bound_changed(&lp(), k, up, 0);
      up = 0, ++count;
    } else if (lo > ft) {
      return kInfeasible;
    }
  }
  return 0;
}

// A binary knapsack row (classes 2, 23): each binary whose move the row's room does not allow.
int Propagator::knapsack_row(int r, int j) {
  const SparseMatrix *rows = lp().row_matrix;
  const int s = lp().row_sense[r];
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    const int q = bnb_int_index(ctx, k);
    const double ak = rows->value[e];
    if (k == j || q < 0 || std::fabs(ak) <= kTinyCoef) continue;
    if (ip().int_lower[q] == ip().int_upper[q]) continue;
    // Fixing an earlier column of this row may have made its sums stale, so they are checked again
    // for each column.
    refresh(r);
    const double h = lp().min_residual[r];
    if (s >= 0 && std::fabs(h) < kSideLimit) {
      // d is the largest value the row leaves a column with ak > 0, and the smallest for ak < 0: a
      // room of 3 gives 3 / 5 = 0.6 for ak = 5 and (-5 + 3) / -5 = 0.4 for ak = -5.
      const double d = ak > 0 ? h / ak : (ak + h) / ak;
      if (ak > 0 && d < 1 - e) {
        if (d < -e) return kInfeasible;
        set_int_upper(k, q, 0), ++count;
      } else if (ak < 0 && d > e) {
        if (d > 1 + e) return kInfeasible;
        set_int_lower(k, q, 1), ++count;
      }
    }
    // An equality row goes through both halves, and the first may just have fixed the column.
    if (ip().int_lower[q] == ip().int_upper[q]) continue;
    refresh(r);
    const double lo = lp().max_residual[r];
    if (s <= 0 && std::fabs(lo) < kSideLimit) {
      // Mirror of the case above: with lo = -3, ak = 5 gives a smallest value of (5 - 3) / 5 = 0.4
      // and ak = -5 a largest value of 0.6.
      const double d = ak > 0 ? (ak + lo) / ak : lo / ak;
      if (ak > 0 && d > e) {
        if (d > 1 + e) return kInfeasible;
        set_int_lower(k, q, 1), ++count;
      } else if (ak < 0 && d < 1 - e) {
        if (d < -e) return kInfeasible;
        set_int_upper(k, q, 0), ++count;
      }
    }
  }
  return 0;
}

// The bounds row r implies for a column with coefficient a and bounds [l, u] (finite flags):
// an upper bound (*has_upper) and a lower bound (*has_lower), each from one side of the row.
struct RowImplied {
  // upper_from_min marks an upper bound taken from min_residual; continuous_row_bound snaps only
  // such a bound onto the lower bound.
  bool has_upper = false, has_lower = false, upper_from_min = false;
  double upper = 0, lower = 0;
};

// The residual already contains the column's own term, so that term is added back before dividing.
// In 2x + 3y <= 12 with x >= 1 and y >= 2 the residual is 12 - 8 = 4, and x <= (2 * 1 + 4) / 2 =
// 3. A bound exists only if all other terms are finite: either all n are, or n - 1 are and the
// infinite one is the column's own, which the residual then leaves out.
RowImplied implied_by_row(const BbLpData &lp, int r, double a, double l, double u, bool l_finite,
                          bool u_finite) {
  RowImplied out;
  const int s = lp.row_sense[r], n = lp.term_count[r];
  const double h = lp.min_residual[r], lo = lp.max_residual[r];
  if (s >= 0 && std::fabs(h) < kSideLimit) {
    const int cnt = lp.min_finite[r];
    if (a > 0) {
      if (l_finite && cnt == n)
        out.has_upper = true, out.upper = (a * l + h) / a;
      else if (!l_finite && cnt == n - 1)
        out.has_upper = true, out.upper = h / a;
      out.upper_from_min = out.has_upper;
    } else {
      // For a < 0 the smallest term is a * u. In -2x + y <= 3 with x <= 5 and y >= 4 the residual
      // is 9, the rest 9 - 10 = -1, and x >= 0.5.
      const double rest = u_finite ? h + a * u : h;
      if ((u_finite ? cnt - 1 : cnt) == n - 1) out.has_lower = true, out.lower = rest / a;
    }
  }
  // An equality row passes both blocks: with a > 0 the first gives the upper bound and this one
  // the lower, with a < 0 the other way round.
  if (s <= 0 && std::fabs(lo) < kSideLimit) {
    const int cnt = lp.max_finite[r];
    if (a < 0) {
      double v = 0;
      bool found = false;
      if (l_finite && cnt == n)
        found = true, v = (a * l + lo) / a;
      else if (!l_finite && cnt == n - 1)
        found = true, v = lo / a;
      if (found && (!out.has_upper || v < out.upper))
        out.has_upper = true, out.upper = v, out.upper_from_min = false;
    } else {
      const double rest = u_finite ? lo + a * u : lo;
      const double v = rest / a;
      if ((u_finite ? cnt - 1 : cnt) == n - 1 && (!out.has_lower || v > out.lower))
        out.has_lower = true, out.lower = v;
    }
  }
  return out;
}

int Propagator::int_row_bound(int k, double a, int r) {
  const int q = bnb_int_index(ctx, k);
  const int l = ip().int_lower[q], u = ip().int_upper[q];
  const bool lf = l > kIntLowerInfinite, uf = u < kIntUpperInfinite;
  const RowImplied b = implied_by_row(lp(), r, a, l, u, lf, uf);
  if (b.has_upper && std::fabs(b.upper) < kLargestIntBound && (!uf || b.upper < u - e)) {
    if (lf && b.upper < l - e) return kInfeasible;
    const double f = std::floor(b.upper);
    // Rounds down, but a value within e below the next integer counts as that integer: with e =
    // 1e-5, 3.999995 gives 4 and 3.7 gives 3.
    const int nu = static_cast<int>(b.upper + e > f + 1 ? f + 1 : f);
    if (nu < u) {
      if (nu < l) return kInfeasible;
      set_int_upper(k, q, nu), ++count;
    }
  }
  // The column's own term cancels in the implied bounds, so b still holds after the upper bound
  // moved; only the current bounds have to be read again.
  const int l2 = ip().int_lower[q], u2 = ip().int_upper[q];
  if (b.has_lower && std::fabs(b.lower) < kLargestIntBound && (!lf || b.lower > l2 + e)) {
    if (u2 < kIntUpperInfinite && b.lower > u2 + e) return kInfeasible;
    const double f = std::floor(b.lower);
    // Rounds up, but a value within e above an integer stays there: with e = 1e-5, 2.000004 gives
    // 2 and 2.3 gives 3.
    const int nl = static_cast<int>(b.lower - e > f ? f + 1 : f);
    if (nl > l2) {
      if (nl > u2) return kInfeasible;
      set_int_lower(k, q, nl), ++count;
    }
  }
  return 0;
}

int Propagator::continuous_row_bound(int k, double a, int r) {
  if (!in.tentative_lower) return 0;
  double &p = in.tentative_lower[k], &o = in.tentative_upper[k];
  if (p == o) return 0;
  const BbColumnEntries col = bblpdata_column_entries(&lp(), k);
  // With a limit above 0, columns that have that many entries or more keep their bounds; 0 or less
  // sets no limit.
  if (in.length_limit > 0 && col.count >= in.length_limit) return 0;
  const RowImplied b =
      implied_by_row(lp(), r, a, p, o, p > -kActivityInfinity, o < kActivityInfinity);
  const double ft = ctx->settings.feas_tol, zt = ctx->settings.zero_tol;
  if (b.has_upper) {
    double v = b.upper;
    // An upper bound at the lower bound within the tolerance becomes exactly the lower bound.
    if (b.upper_from_min && v >= p - ef && (v < p || std::fabs(v - p) < zt)) v = p;
    // Moves of ef or less are dropped, so rows cannot keep shaving tiny amounts off a bound.
    if (v < o - ef) {
      if (v < p - ft) return kInfeasible;
      bblpdata_upper_bound_changed(&lp(), k, o, v);
      o = v, ++count;
    }
  }
  if (b.has_lower && b.lower > p + ef) {
    // o refers to the upper bound as possibly lowered just above, so a clash between the two sides
    // of one row shows here.
    if (b.lower > o + ft) return kInfeasible;
    bblpdata_lower_bound_changed(&lp(), k, p, b.lower);
    p = b.lower, ++count;
  }
  return 0;
}

// A general row: every unfixed column gets the single-row bounds, the row recomputed first when
// its sums are stale.
int Propagator::general_row(int r, int j) {
  const SparseMatrix *rows = lp().row_matrix;
  for (int e = rows->start[r]; e < rows->start[r + 1]; ++e) {
    const int k = lmatrix_plain_index(rows->index[e]);
    const double ak = rows->value[e];
    // The implied bounds divide by the coefficient, so a near-zero one would give huge, unreliable
    // values.
    if (k == j || std::fabs(ak) <= kTinyCoef) continue;
    const int q = bnb_int_index(ctx, k);
    if (q >= 0 && ip().int_lower[q] == ip().int_upper[q]) continue;
    refresh(r);
    const int rc = q >= 0 ? int_row_bound(k, ak, r) : continuous_row_bound(k, ak, r);
    if (rc < 0) return rc;
  }
  return 0;
}

// The classes whose rows get full single-row bounds. A class that neither this list nor the tests
// in rows_of name is passed over.
bool is_general_class(int c) {
  switch (c) {
    case kRowOneBinaryMixed:
    case kRowMixed:
    case kRowVariableBound:
    case kRowIntegerContinuous:
    case kRowOneBinaryTight:
    case kRowInteger:
    case kRowIntegerManyContinuous:
      return true;
    default:
      return false;
  }
}

int Propagator::rows_of(int j) {
  const int q = bnb_int_index(ctx, j);
  const BbColumnEntries col = bblpdata_column_entries(&lp(), j);
  for (int t = 0; t < col.count; ++t) {
    const int r = lmatrix_plain_index(col.rows[t]);
    const int s = lp().row_sense[r], c = cls(r);
    const double a = col.values[t];
    if (s == kSenseFree || r >= lp().row_count) continue;
    const int lj = ip().int_lower[q], uj = ip().int_upper[q];
    int rc = 0;
    if (c == kRowSetPacking || c == kRowOddBinaryForcing || c == kRowSetPackingReversed) {
      rc = packing_row(r, j, a, lj);
    } else if (c == kRowBinarySwitch || c == kRowBinarySwitchTight || c == kRowBinarySwitchWeak) {
      rc = switch_row(r, j, a, lj, uj);
    } else if (c == kRowBinaryKnapsack || c == kRowOddBinary) {
      // Only a move that uses up the row's room can force other columns: j at 1 with a * s > 0 or
      // j at 0 with a * s < 0. An equality row is tried either way.
      if (s == kSenseEqual || (a * s > 0 && lj == 1) || (a * s < 0 && uj == 0))
        rc = knapsack_row(r, j);
    } else if (is_general_class(c)) {
      refresh(r);
      // Moves are measured against the working model's bounds. In 3j + ... <= 10, raising j's
      // lower bound from 0 to 1 takes 3 from the room and may tighten others, while lowering its
      // upper bound leaves the room as it was, so the row is skipped.
      const bool raised = lj > ctx->model->lower[j], lowered = uj < ctx->model->upper[j];
      if (s == kSenseEqual || (a * s > 0 && raised) || (a * s < 0 && lowered))
        rc = general_row(r, j);
    }
    if (rc < 0) return rc;
  }
  return 0;
}

}  // namespace

// Returns the count of moves, or a negative code on a contradiction. A column that the working
// model holds fixed, one that is not integer, or a problem without a row matrix gives 0 with
// nothing touched.
int bandb_propagate_column(int j, MipBnbContext *ctx, const ColumnPropagationInput &in) {
  if (ctx->model->lower[j] == ctx->model->upper[j]) return 0;
  const int q = bnb_int_index(ctx, j);
  if (q < 0 || !ctx->lpdata.row_matrix) return 0;
  Propagator p{ctx, in, std::max(1e-5, ctx->settings.inttol),
               std::max(1e-5, ctx->settings.feas_tol)};
  const BbIpData &ip = ctx->ipdata;
  // The walk needs a fixed column to pick its literal, while rounding to multiples is of use only
  // while the bounds are still apart.
  if (ip.int_lower[q] == ip.int_upper[q]) {
    const int walked = p.walk_implications(j);
    if (walked < 0) return walked;
    p.count = walked;
  } else {
    p.count = p.apply_multiple_rule(j);
  }
  // A crossing the dual rule finds is not passed on: the trial goes on from the rows alone.
  if (in.dual_moves && (ctx->settings.prelevel_tree & kDualRuleEnabled) &&
      bandb_dual_single_row_bound(j, in.side, ctx, in.tentative_lower, in.tentative_upper) ==
          kDualRuleMoved)
    ++p.count, ++*in.dual_moves;
  // The rows come last so that they see the bounds and row sums left by the walk, the rounding and
  // the dual rule.
  const int rc = p.rows_of(j);
  return rc < 0 ? rc : p.count;
}
