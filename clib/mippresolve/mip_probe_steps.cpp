// The start of a probe side, its propagation steps and its objective step.
#include "mippresolve/mip_probe_steps.h"

#include <cmath>
#include <cstdlib>

#include "core/sparse_matrix.h"
#include "mipdata/bbipdata.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/conflict_graph.h"

namespace {

// The double one step below 1e-5: a settled row keeps at least this much room.
constexpr double kSettledRoom = 9.999999999999999e-6;

// A null result means there are no integer columns; mipprobe_refresh_row then passes null for the
// integer bound arrays as well.
const int *int_map(const MipPresolveContext *ctx) {
  return ctx->ip->int_map.empty() ? nullptr : ctx->ip->int_map.data();
}

bool live(const MipPresolveContext *ctx, int k) {
  return ctx->col_status[k] >= 0;
}

// The cast keeps class codes above 127 positive where plain char is signed, so they compare
// correctly with the int cases below.
int row_class(const BbLpData &lp, int r) {
  return static_cast<unsigned char>(lp.row_class[r]);
}

bool skipped_row(const BbLpData &lp, int r) {
  return (lp.row_flags[r] & (kRowIgnored | kRowNonlinear)) != 0;
}

// Appends k to the column queue when it is not in it yet.
void list_column(MipProbeWork *w, int k) {
  // A mark is the column's list position plus one, with 0 for not listed. The third column listed
  // sits in slot 2 and gets mark 3, so seed_column can find and swap an entry without a search.
  if (w->col_marks[k] != 0) return;
  w->col_list[w->col_count++] = k;
  w->col_marks[k] = w->col_count;
}

// The sums of a row in one record.
struct Sums {
  // A residual is the right side less an activity, smin at the row's minimum activity and smax at
  // its maximum. Infinite contributions are left out of it and show only as a lower count, so a
  // residual means something only when its count is complete: nmin == t and nmax == t - 1 for a
  // less-or-equal row, the reverse for a greater-or-equal row, both t for an equality.
  int t, nmin, nmax;
  double smin, smax;
};

Sums sums_of(const BbLpData &lp, int r) {
  return {lp.term_count[r], lp.min_finite[r], lp.max_finite[r], lp.min_residual[r],
          lp.max_residual[r]};
}

// ---- The start of a side ------------------------------------------------------------------

// The graph seeds of a binary j: the literals its side's literal conflicts with. False on a
// contradiction (one column asked at both values).
bool graph_seeds(MipPresolveContext *ctx, int j, int side, MipProbeWork *w) {
  const ConflictGraph *g = ctx->graph;
  const int n = g->n;
  int first = -1;
  const int *next = nullptr, *target = nullptr;
  // Literal j stands for the column at 1 and j + n for the column at 0, so the up side reads the
  // neighbours of j and the down side those of j + n.
  bnbgraph_adjacency(g, side == kProbeUpSide ? j : j + n, &first, &next, &target);
  for (int slot = first; slot >= 0; slot = next[slot]) {
    const int u = target[slot];
    const int v = u < n ? u : u - n;
    if (v == j || v >= ctx->lp->col_count || !live(ctx, v) || mipprobe_int_index(ctx, v) < 0 ||
        ctx->lower[v] != 0 || ctx->upper[v] != 1)
      continue;
    // A plain code asks for the lower bound and a complemented one for the upper. A conflict with
    // v at 1 leaves v at 0, hence v; a conflict with v at 0 gives ~v. Using ~ rather than a minus
    // sign keeps column 0 distinguishable.
    const int code = u < n ? v : ~v;
    const int mark = w->col_marks[v];
    if (mark != 0) {
      if (w->col_list[mark - 1] != code) return false;
      continue;
    }
    w->col_list[w->col_count++] = code;
    w->col_marks[v] = w->col_count;
  }
  return true;
}

void clear_queue(MipProbeWork *w) {
  // Only marks of queued columns are reset, so the cost follows the queue length. Seeds may be
  // stored complemented and must be decoded before they index the marks.
  for (int p = 0; p < w->col_count; ++p) {
    const int code = w->col_list[p];
    w->col_marks[code < 0 ? ~code : code] = 0;
  }
  w->col_count = 0;
}

// Row r's sums with j's bound replaced by c on the side, and j's contributions under its new
// bounds.
struct Prospect {
  Sums s;
  double kmin, kmax;  // j's contributions to the minimum and maximum activity
  double dmin, dmax;  // the growths of the two residuals
};

// Works out the row's sums as if j's bound had already moved, without touching the context. With t
// = 2 on the up side, lo = 0 and c = 1, delta is 2 * (0 - 1) = -2: the minimum activity rises by 2
// and smin falls by 2.
Prospect prospect(const BbLpData &lp, int r, double t, int side, int lo, int hi, int c) {
  Prospect p{sums_of(lp, r), 0, 0, 0, 0};
  const bool lo_finite = lo > kIntLowerInfinite, hi_finite = hi < kIntUpperInfinite;
  const int old = side == kProbeUpSide ? lo : hi;
  const bool old_finite = side == kProbeUpSide ? lo_finite : hi_finite;
  // An infinite old bound was never in the residual, so it counts as 0 here and the whole t * c is
  // charged; dcount then adds the contribution that has become finite.
  const double delta = t * ((old_finite ? old : 0) - static_cast<double>(c));
  const int dcount = 1 - (old_finite ? 1 : 0);
  // The up side moves j's lower bound: the minimum side for t > 0, the maximum side for t < 0.
  const bool min_side = (side == kProbeUpSide) == (t > 0);
  if (min_side) {
    p.s.nmin += dcount;
    p.s.smin += delta;
    p.dmin = delta;
  } else {
    p.s.nmax += dcount;
    p.s.smax += delta;
    p.dmax = delta;
  }
  // The bound that the side sets is finite by definition; the opposite one keeps its old state,
  // and 1e30 of the right sign replaces an infinite contribution.
  const bool new_lo_finite = side == kProbeUpSide || lo_finite;
  const bool new_hi_finite = side == kProbeDownSide || hi_finite;
  const double new_lo = side == kProbeUpSide ? c : lo, new_hi = side == kProbeDownSide ? c : hi;
  const double at_lo = new_lo_finite ? t * new_lo : (t > 0 ? -1e30 : 1e30);
  const double at_hi = new_hi_finite ? t * new_hi : (t > 0 ? 1e30 : -1e30);
  p.kmin = t > 0 ? at_lo : at_hi;
  p.kmax = t > 0 ? at_hi : at_lo;
  return p;
}

// The redundancy bits of a two-valued j's inequality row: the row holds whatever its other
// columns do when j sits at lo (bit kRowRedundantAtLower) or at hi (kRowRedundantAtUpper).
uint16_t redundancy_bits(const BbLpData &lp, int r, double t, int lo, int hi, double coef_tol) {
  // Takes j's own contribution out of the residual and tests the row with j at the end where it
  // uses the row least. For x + 3j <= 4 with x in [0, 4] and j in [0, 1], the maximum residual is
  // 4 - 7 = -3; adding 3 back gives 0, so the row is redundant at j = 0. The caller must have
  // refreshed the row and checked that both bounds are finite and one apart.
  const int sense = lp.row_sense[r];
  const int T = lp.term_count[r];
  if (sense == kSenseLess) {
    const double at = t > 0 ? t * hi : t * lo;  // j's maximal contribution
    const double rest = lp.max_residual[r] + at;
    // True unless the maximum side has T - 1 finite contributions; with an infinite one missing,
    // the residual proves nothing.
    if (T != lp.max_finite[r] - 1 + 2) return 0;
    if (t > 0) return rest - t * lo > -coef_tol ? kRowRedundantAtLower : 0;
    return rest - t * hi > -coef_tol ? kRowRedundantAtUpper : 0;
  }
  if (sense == kSenseGreater) {
    const double at = t > 0 ? t * lo : t * hi;  // j's minimal contribution
    const double rest = lp.min_residual[r] + at;
    if (T != lp.min_finite[r] - 1 + 2) return 0;
    if (t < 0) return rest - t * lo < coef_tol ? kRowRedundantAtLower : 0;
    return rest - t * hi < coef_tol ? kRowRedundantAtUpper : 0;
  }
  return 0;
}

// The row's mode for the side's bound value c: 2 the new bound may force the other columns
// (their seeds are tested one by one), 3 the row is settled, 1 or 0 otherwise.
int row_mode(const BbLpData &lp, int r, double t, int c, const double *rhs, double coef_tol) {
  const int cls = row_class(lp, r), sense = lp.row_sense[r];
  // Classes 15 and 22 are read with the coefficient's sign reversed. `toward` then says that j
  // moves to the value at which its signed term is larger.
  const int m_sense = sense == kSenseGreater ? -1 : 1;
  const bool toward = (t * (cls == 15 || cls == 22 ? -1 : 1) > 0 && c == 1) ||
                      (t * (cls == 15 || cls == 22 ? -1 : 1) < 0 && c == 0);
  switch (cls) {
    case 3:
    case 15:
      return toward ? 2 : 1;
    case 4:
    // With j at the value that satisfies the row by itself, nothing is left to ask of the other
    // columns.
    case 22:
      return toward ? 3 : 0;
    case 6:
      if (sense == kSenseEqual || std::fabs(t) <= 1.5) return 0;
      return ((t * m_sense > 0 && c == 1) || (t * m_sense < 0 && c == 0)) ? 2 : 3;
    case 7:
    case 19:
    case 20:
    case 27: {
      // These rows switch the other columns through j. In x - 5j <= 0 the right side is 0: j = 0
      // forces x down (2), and j = 1 settles the row (3). In x + 5j <= 5 the right side equals t
      // and the two values swap roles. Classes 20 and 27 do not get the settled verdict from their
      // class alone.
      const bool at_zero = std::fabs(rhs[r]) < coef_tol, at_t = std::fabs(rhs[r] - t) < coef_tol;
      const bool weak = cls == 20 || cls == 27;
      if (c == 0) {
        if (t * m_sense < 0 && at_zero) return 2;
        if (t * m_sense > 0 && at_t) return weak ? 0 : 3;
      } else if (c == 1) {
        if (t * m_sense > 0 && at_t) return 2;
        if (t * m_sense < 0 && at_zero) return weak ? 0 : 3;
      }
      return 0;
    }
    default:
      return 0;
  }
}

// -1 the prospective sums cannot hold, 1 the row is settled, 0 neither.
int settle(const Sums &s, int sense, const MipPresolveTolerances &tol) {
  // Contradiction is tested before settlement, and incomplete counts give 0. A less-or-equal row
  // with t = 3, nmin = 3 and smin = -2 returns -1, since even its least activity passes the right
  // side by 2. Once smax reaches zero within the tolerance on a complete maximum side, no choice
  // of the columns can break the row.
  const double ft = tol.feas_tol, zt = tol.zero_tol;
  if (sense == kSenseEqual) {
    if (s.nmin != s.t || s.nmax != s.t) return 0;
    if (s.smin < s.smax - ft || s.smax > ft || s.smin < -ft) return -1;
    return std::fabs(s.smin - s.smax) < zt ? 1 : 0;
  }
  if (sense == kSenseLess) {
    if (s.nmin == s.t && (s.smin < -ft || (s.nmax == s.t - 1 && s.smin < s.smax - ft))) return -1;
    if (s.nmax == s.t - 1 && (s.smax > -zt || (s.nmin == s.t && std::fabs(s.smin - s.smax) < zt)))
      return 1;
    return 0;
  }
  if (sense == kSenseGreater) {
    if (s.nmax == s.t && (s.smax > ft || (s.nmin == s.t - 1 && s.smin < s.smax - ft))) return -1;
    if (s.nmin == s.t - 1 && (s.smin < zt || (s.nmax == s.t && std::fabs(s.smin - s.smax) < zt)))
      return 1;
  }
  return 0;
}

// Moves column q into the seed zone with `code`, keeping the listed entries behind it.
void seed_column(MipProbeWork *w, int q, int code, int *e) {
  // The seeds fill slots 0 to *e - 1 of the queue and plain listed columns follow. With list 5, 8,
  // 2 and *e = 1, seeding 9 moves 8 to slot 3 (mark 4) and puts 9 in slot 1 (mark 2). A column
  // already in the seed zone keeps its first code.
  const int mark = w->col_marks[q];
  if (mark != 0 && mark - 1 < *e) return;  // already a seed
  if (mark == 0) {
    if (w->col_count > *e) {
      const int moved = w->col_list[*e];
      w->col_list[w->col_count] = moved;
      w->col_marks[moved < 0 ? ~moved : moved] = w->col_count + 1;
    }
    ++w->col_count;
  } else if (mark - 1 != *e) {
    // A column that is listed but not yet a seed trades places with the entry at the zone's end,
    // and both marks have to follow the swap.
    const int other = w->col_list[*e];
    w->col_list[mark - 1] = other;
    w->col_marks[other < 0 ? ~other : other] = mark;
  }
  w->col_list[*e] = code;
  w->col_marks[q] = *e + 1;
  ++*e;
}

// The seeds of a row that the side may make forcing: every column whose move from the bound that
// least uses the row to its other bound would take more room than the prospective sums leave is
// forced to that bound. The test reads the row's own sums, so it holds whatever the row class
// says. Returns the number of seeds made.
int forced_seeds(MipPresolveContext *ctx, int r, int j, const Sums &s, int long_row,
                 MipProbeWork *w, int *e, double feas_tol) {
  const BbLpData &lp = *ctx->lp;
  const int sense = lp.row_sense[r];
  // The spare room is readable only on a complete side. An equality can qualify on both sides, and
  // the at-most test then goes first for each column.
  const bool less_side = (sense == kSenseLess || sense == kSenseEqual) && s.nmin == s.t;
  const bool greater_side = (sense == kSenseGreater || sense == kSenseEqual) && s.nmax == s.t;
  if (!less_side && !greater_side) return 0;
  const SparseMatrix *rm = lp.row_matrix;
  int made = 0;
  for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
    const int q = lmatrix_plain_index(rm->index[p]);
    const double a = rm->value[p];
    if (q == j || a == 0 || !live(ctx, q) || ctx->lower[q] == ctx->upper[q]) continue;
    // In a long row, more than 49 entries for the present caller, only columns with at most three
    // rows become seeds.
    if (long_row && ctx->col_status[q] > 3) continue;
    if (ctx->lower[q] <= -kActivityInfinity || ctx->upper[q] >= kActivityInfinity) continue;
    // Take 3x + 2y + 5j <= 6 with binaries and j at 1: smin is 1, crossing x would cost 3 and
    // crossing y 2, so both are forced to 0. On the at-least side the spare room is -smax.
    const double room = std::fabs(a) * (ctx->upper[q] - ctx->lower[q]);
    // An at-most side keeps q where it adds least; an at-least side where it adds most.
    if (less_side && room > s.smin + feas_tol) {
      seed_column(w, q, a > 0 ? q : ~q, e);
      // This also counts a column that was a seed before, so a nonzero result tells that the row
      // forces something even when the queue did not grow.
      ++made;
    } else if (greater_side && room > -s.smax + feas_tol) {
      seed_column(w, q, a > 0 ? ~q : q, e);
      ++made;
    }
  }
  return made;
}

// Whether the row's prospective sums make it worth listing its columns.
bool gives_columns(const BbLpData &lp, int r, const Prospect &p, const MipProbeWork &w) {
  const int sense = lp.row_sense[r];
  const Sums &s = p.s;
  // The reserve is the room left after any single column crosses its range. If smin was 5 and the
  // widest column needs 3, the reserve is 2; a move of j that takes 2.5 leaves 2.5, less than that
  // column needs, so it may now be tightened and the row's columns are worth listing.
  const bool less = s.nmin == s.t && (s.smin <= p.kmin || -p.dmin > w.min_reserve[r]);
  const bool greater = s.nmax == s.t && (s.smax >= p.kmax || p.dmax > w.max_reserve[r]);
  if (sense == kSenseLess) return less;
  if (sense == kSenseGreater) return greater;
  return less || greater;
}

// Lists the live columns of row r other than j.
void list_row_columns(MipPresolveContext *ctx, int r, int j, MipProbeWork *w) {
  const SparseMatrix *rm = ctx->lp->row_matrix;
  for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
    const int q = lmatrix_plain_index(rm->index[p]);
    if (q != j && rm->value[p] != 0 && live(ctx, q)) list_column(w, q);
  }
}

// Position of column j in row r (1-based), the row mark of a row whose columns were taken.
int position_in_row(const BbLpData &lp, int r, int j) {
  // Adding one more to this position, as the caller does, gives a mark of at least 2, which cannot
  // be confused with the 1 of a queued row or the -2 of a settled one.
  const SparseMatrix *rm = lp.row_matrix;
  for (int p = rm->start[r]; p < rm->start[r + 1]; ++p)
    if (lmatrix_plain_index(rm->index[p]) == j) return p - rm->start[r] + 1;
  return 1;
}

// ---- Queueing ------------------------------------------------------------------------------

bool settled_for_queue(const BbLpData &lp, int r) {
  // Reads the current sums, so the row must be refreshed first. It asks for real spare room, not
  // just a residual within tolerance of zero as settle does, unless both activities already
  // coincide. Equality rows are not reported as settled here.
  const Sums s = sums_of(lp, r);
  const int sense = lp.row_sense[r];
  if (sense == kSenseLess)
    return s.nmax == s.t - 1 &&
           (s.smax > kSettledRoom || (s.nmin == s.t && std::fabs(s.smin - s.smax) < 1e-10));
  if (sense == kSenseGreater)
    return s.nmin == s.t - 1 &&
           ((s.nmax == s.t && std::fabs(s.smin - s.smax) < 1e-10) || s.smin < -kSettledRoom);
  return false;
}

// The priority of row r for column k whose bound moved (0: not queued).
int queue_priority(MipPresolveContext *ctx, int r, int k, double a, const MipProbeWork &w) {
  const BbLpData &lp = *ctx->lp;
  const double lo = ctx->lower[k], up = ctx->upper[k];
  // Whether k is binary is judged by its bounds outside the probe, because on the side it may
  // already be fixed.
  const bool binary =
      mipprobe_int_index(ctx, k) >= 0 && w.lower_work[k] == 0 && w.upper_work[k] == 1;
  // With the sense multiplied in, a positive value means that raising k uses up the row.
  const double sa = lp.row_sense[r] * a;
  switch (row_class(lp, r)) {
    case 7:
    case 19:
    case 20:
    case 27:
      // A column that is not binary matters to a switch row once its lower bound is above zero,
      // since it may then force the switch.
      if (!binary) return lo > 0 ? 1 : 0;
      return ((lo == 1 && sa > 0) || (up == 0 && sa < 0)) ? 2 : 0;
    case 6:
      // A move that uses the row can force other columns and gets an ordinary priority; a large
      // coefficient moving the other way frees the row, and 3 queues it past the limits.
      if ((sa > 0 && lo == 1) || (sa < 0 && lo == 0)) return 1;
      return std::fabs(a) > 1.5 ? 3 : 0;
    case 4:
    case 22: {
      const double m = row_class(lp, r) == 4 ? 1 : -1;
      mipprobe_refresh_row(ctx, r);
      if (lp.min_residual[r] != lp.max_residual[r])
        return ((a * m > 0 && lo == 1) || (a * m < 0 && up == 0)) ? 3 : 0;
      return 1;
    }
    case 3:
    case 15: {
      const double m = row_class(lp, r) == 3 ? 1 : -1;
      return ((lo == 1 && a * m > 0) || (up == 0 && a * m < 0)) ? 1 : 0;
    }
    default:
      return 1;
  }
}

// Appends up to 11 columns of row r to the column queue.
void list_some_columns(MipPresolveContext *ctx, int r, int j, MipProbeWork *w) {
  // The limit of 11 applies to newly listed columns; those already queued or with more than 99
  // rows are passed over without counting.
  const SparseMatrix *rm = ctx->lp->row_matrix;
  int listed = 0;
  for (int p = rm->start[r]; p < rm->start[r + 1] && listed < 11; ++p) {
    const int q = lmatrix_plain_index(rm->index[p]);
    if (q == j || rm->value[p] == 0 || ctx->col_status[q] < 0 || ctx->col_status[q] > 99 ||
        w->col_marks[q] != 0)
      continue;
    list_column(w, q);
    ++listed;
  }
}

void queue_row(MipProbeWork *w, int r) {
  // The caller must have checked the mark, because nothing here stops a row from being entered
  // twice.
  w->row_list[w->row_count++] = r;
  w->row_marks[r] = 1;
}

// ---- Feasibility of a row ---------------------------------------------------------------

bool row_fails(const BbLpData &lp, int r, double c) {
  // The contradiction tests of settle, applied to the row's current sums with a tolerance chosen
  // by the caller.
  const Sums s = sums_of(lp, r);
  switch (lp.row_sense[r]) {
    case kSenseEqual:
      return s.nmin == s.t && s.nmax == s.t && (s.smin < s.smax - c || s.smin < -c || s.smax > c);
    case kSenseLess:
      return s.nmin == s.t && (s.smin < -c || (s.nmax == s.t - 1 && s.smin < s.smax - c));
    case kSenseGreater:
      return s.nmax == s.t && (s.smax > c || (s.nmin == s.t - 1 && s.smin < s.smax - c));
    default:
      return false;
  }
}

bool integral(double v) {
  return v == std::floor(v);
}

}  // namespace

// ---- Bound changes -------------------------------------------------------------------------

int mipprobe_int_index(const MipPresolveContext *ctx, int k) {
  const BbIpData &ip = *ctx->ip;
  // The map may be shorter than the column count; a column beyond its end counts as continuous.
  return k < static_cast<int>(ip.int_map.size()) ? ip.int_map[k] : -1;
}

void mipprobe_set_lower(MipPresolveContext *ctx, int k, double value) {
  const int q = mipprobe_int_index(ctx, k);
  if (q < 0) {
    // The row sums are updated from the old and new values, so this call has to come before the
    // store; afterwards the old bound would be lost.
    bblpdata_lower_bound_changed(ctx->lp, k, ctx->lower[k], value);
    ctx->lower[k] = value;
    return;
  }
  BbIpData &ip = *ctx->ip;
  const int v = bbipdata_int_lower_of(value);
  bblpdata_int_lower_changed(ctx->lp, k, ip.int_lower[q], v);
  // The int copy and the double bound of an integer column must change together, since row
  // recomputation is handed both.
  ip.int_lower[q] = v;
  ctx->lower[k] = value;
}

void mipprobe_set_upper(MipPresolveContext *ctx, int k, double value) {
  const int q = mipprobe_int_index(ctx, k);
  if (q < 0) {
    bblpdata_upper_bound_changed(ctx->lp, k, ctx->upper[k], value);
    ctx->upper[k] = value;
    return;
  }
  BbIpData &ip = *ctx->ip;
  const int v = bbipdata_int_upper_of(value);
  bblpdata_int_upper_changed(ctx->lp, k, ip.int_upper[q], v);
  ip.int_upper[q] = v;
  ctx->upper[k] = value;
}

void mipprobe_refresh_row(MipPresolveContext *ctx, int r) {
  BbLpData *lp = ctx->lp;
  if ((lp->row_flags[r] & kRowStale) == 0) return;
  const BbIpData &ip = *ctx->ip;
  bblpdata_recompute_row(lp, ctx->rhs, ctx->lower, ctx->upper, int_map(ctx),
                         int_map(ctx) ? ip.int_lower.data() : nullptr,
                         int_map(ctx) ? ip.int_upper.data() : nullptr, r, ctx->col_status);
}

// ---- The start of a side ------------------------------------------------------------------

int mipprobe_start_side(MipPresolveContext *ctx, uint16_t *row_probe_bits, int j, int partner,
                        int side, int lo, int hi, int c, MipProbeWork *w,
                        const MipPresolveTolerances &tol, int exhaustive, int *seed_end,
                        int *graph_seeds_out) {
  // Scans j's rows under the prospective bound, fills the queue with seeds first and listed
  // columns behind, and moves the bound only at the end. Returns -1 for a conflict contradiction,
  // 0 when no reason to propagate was found, in which case j keeps its bounds, and otherwise a
  // positive count of reasons.
  BbLpData &lp = *ctx->lp;
  if (lo == 0 && hi == 1 && ctx->graph && j < ctx->graph->n) {
    if (!graph_seeds(ctx, j, side, w)) {
      // Nothing but the queue has been changed yet, so emptying it undoes the attempt.
      clear_queue(w);
      *seed_end = *graph_seeds_out = 0;
      return -1;
    }
    *graph_seeds_out = w->col_count;
  } else if (side == kProbeUpSide) {
    *graph_seeds_out = 0;
  }
  // Entries queued up to here form the seed zone. The partner joins it on the down side, coded for
  // its lower bound; on the up side it is merely listed, with no value asked.
  int e = w->col_count;
  if (partner >= 0 && w->col_marks[partner] == 0 && live(ctx, partner)) {
    if (side == kProbeDownSide)
      seed_column(w, partner, partner, &e);
    else
      list_column(w, partner);
  }
  int n = e > 0 ? 1 : 0;
  int blocking = 0, up_rows = 0, down_rows = 0, last_up = -1, last_down = -1;
  const BbColumnEntries col = bblpdata_column_entries(&lp, j);
  for (int p = 0; p < col.count; ++p) {
    const int r = lmatrix_plain_index(col.rows[p]);
    const double t = col.values[p];
    if (lp.row_flags[r] & kRowIgnored) continue;
    if (lp.row_flags[r] & kRowNonlinear) {
      if (t != 0) ++blocking;
      continue;
    }
    // The prospect below is built on the stored sums, so they must be current, and j's bound must
    // still be the old one.
    mipprobe_refresh_row(ctx, r);
    if (t == 0) continue;
    const int sense = lp.row_sense[r];
    if (sense == kSenseEqual) {
      ++blocking;
    } else if (sense * t > 0) {
      ++up_rows;
      last_up = r;
    } else {
      ++down_rows;
      last_down = r;
    }
    const Prospect pr = prospect(lp, r, t, side, lo, hi, c);
    // The bits describe both values of j, so recording them on the up side alone is enough.
    if (side == kProbeUpSide && lo > kIntLowerInfinite && hi < kIntUpperInfinite && hi - lo == 1 &&
        (sense == kSenseLess || sense == kSenseGreater))
      row_probe_bits[r] |= redundancy_bits(lp, r, t, lo, hi, tol.zero_tol);
    const int h = row_mode(lp, r, t, c, ctx->rhs, tol.zero_tol);
    const int settled = settle(pr.s, sense, tol);
    if (settled < 0) {
      // The new bound leaves the row no point: the side must be propagated to be judged.
      n = n > 0 ? n : 1;
      break;
    }
    const bool is_settled = settled > 0 || h == 3;
    // Mark -2 keeps mipprobe_queue_rows from queueing the row, which accepts only marks 0 and -1.
    if (is_settled) w->row_marks[r] = -2;
    const int T = lp.term_count[r];
    if (h == 2 && T < 100) {
      const int entries = lp.row_matrix->start[r + 1] - lp.row_matrix->start[r];
      // The row mode is just a hint from the class; the seeds come from the sums, and a row that
      // yields none is left unmarked for later queueing.
      if (forced_seeds(ctx, r, j, pr.s, entries > 49, w, &e, tol.feas_tol) > 0) {
        w->row_marks[r] = position_in_row(lp, r, j) + 1;
        ++n;
      }
      continue;
    }
    // Only mode 0 rows get past this point, with at most 49 terms, or 99 in an exhaustive probe.
    if (is_settled || (h != 0 && h != 2) || T > (exhaustive ? 99 : 49)) continue;
    // Unchanged sums cannot tell the other columns anything new.
    if (pr.dmin == 0 && pr.dmax == 0 && pr.s.nmin == lp.min_finite[r] &&
        pr.s.nmax == lp.max_finite[r])
      continue;
    if (!gives_columns(lp, r, pr, *w)) continue;
    list_row_columns(ctx, r, j, w);
    w->row_marks[r] = position_in_row(lp, r, j) + 1;
    ++n;
  }
  if (blocking == 0 && n == 0) {
    // Nothing needs propagation, but mipprobe_objective_step may still draw a conclusion from j's
    // cost. These conditions match its own, so the side is started for it.
    const double cost = ctx->costs[j] * lp.obj_sign;
    if (up_rows == 1 && down_rows >= 1 && cost < -tol.zero_tol && lp.term_count[last_up] == 3 &&
        side == kProbeDownSide)
      n = 1;
    else if (down_rows == 1 && up_rows >= 1 && cost > tol.zero_tol &&
             lp.term_count[last_down] == 3 && side == kProbeUpSide)
      n = 1;
  }
  *seed_end = e;
  if (n == 0) return 0;
  if (side == kProbeDownSide)
    mipprobe_set_upper(ctx, j, c);
  else
    mipprobe_set_lower(ctx, j, c);
  return n;
}

// ---- Propagation ---------------------------------------------------------------------------

void mipprobe_queue_rows(MipPresolveContext *ctx, int k, int j, int limit, int base,
                         MipProbeWork *w) {
  BbLpData &lp = *ctx->lp;
  // Rows of 100 or more entries get this tighter limit on listed columns.
  const int n = limit < 100 ? limit : 100;
  const BbColumnEntries col = bblpdata_column_entries(&lp, k);
  const int cls = std::abs(lp.col_class[k]);
  for (int p = 0; p < col.count; ++p) {
    const int r = lmatrix_plain_index(col.rows[p]);
    const double a = col.values[p];
    // A row marked otherwise is already queued, had its columns taken, or is settled.
    if (a == 0 || (lp.row_flags[r] & kRowIgnored) ||
        (w->row_marks[r] != 0 && w->row_marks[r] != -1))
      continue;
    mipprobe_refresh_row(ctx, r);
    int priority = 0;
    if (settled_for_queue(lp, r)) {
      // Updated sums that carry the inexact flag must pass bblpdata_row_sums_exact before the row
      // may count as settled.
      priority = ((lp.row_flags[r] & kRowInexact) == 0 || bblpdata_row_sums_exact(lp, r)) ? 3 : 0;
    }
    if (priority == 0) {
      if ((cls == 4 && ctx->lower[k] == w->upper_work[k]) ||
          (cls == 3 && ctx->upper[k] == w->lower_work[k]))
        continue;
      // A nonlinear row can be queued as settled, but its class and coefficients are not used for
      // an ordinary priority.
      if (lp.row_flags[r] & kRowNonlinear) continue;
      priority = queue_priority(ctx, r, k, a, *w);
    }
    if (priority == 0) continue;
    const int c = lp.row_matrix->start[r + 1] - lp.row_matrix->start[r];
    const int d = w->col_count - base;
    // With more than 99 integer columns, rows of more than 3 entries stop once the row queue
    // reaches this cap: 20 listed columns give 100, 50 give 150. Priority 3 ignores the cap and
    // the length limits, and lists no columns.
    const int rows_cap = 3 * w->col_count > 100 ? 3 * w->col_count : 100;
    const bool open = ((c < 100 && d < limit) || (c >= 100 && d < n && c < 500)) &&
                      !(ctx->ip->int_col_count > 99 && w->row_count >= rows_cap && c > 3);
    if (priority == 3) {
      queue_row(w, r);
    } else if (open) {
      queue_row(w, r);
      list_some_columns(ctx, r, j, w);
    }
  }
}

int mipprobe_check_column_rows(MipPresolveContext *ctx, const double *row_max_coef,
                               const MipPresolveTolerances &tol, int k) {
  BbLpData &lp = *ctx->lp;
  const double bt = tol.feas_tol;
  // Ten times the feasibility tolerance, but no more than 1e-4 unless the tolerance itself is
  // larger: 1e-6 gives 1e-5, and 1e-3 stays 1e-3.
  const double tau = std::max(bt, std::min(10 * bt, 1e-4));
  const BbColumnEntries col = bblpdata_column_entries(&lp, k);
  for (int p = 0; p < col.count; ++p) {
    const int r = lmatrix_plain_index(col.rows[p]);
    if (col.values[p] == 0 || skipped_row(lp, r)) continue;
    // The tolerance grows with the row's scale. With right side 99, largest coefficient 16 and tau
    // 1e-5 it is (99 + 1) * 1e-5 = 1e-3.
    const double c = (std::max(std::fabs(ctx->rhs[r]), std::sqrt(row_max_coef[r])) + 1) * tau;
    // Must be read before the refresh, as it tells whether the sums tested below were just
    // recomputed.
    const bool stale = (lp.row_flags[r] & kRowStale) != 0;
    mipprobe_refresh_row(ctx, r);
    if (!row_fails(lp, r, c)) continue;
    // The offset keeps row 0 apart from success: row 0 returns -1 and row 4 returns -5.
    if (stale || bblpdata_row_sums_exact(lp, r)) return -1 - r;
    // Incrementally updated sums can drift, so a failure seen on them is confirmed on recomputed
    // ones before the side is given up.
    bblpdata_mark_stale(&lp, r);
    mipprobe_refresh_row(ctx, r);
    if (row_fails(lp, r, c)) return -1 - r;
  }
  return 0;
}

int mipprobe_propagate_conflicts(MipPresolveContext *ctx, const double *row_max_coef, int k,
                                 MipProbeWork *w, const MipPresolveTolerances &tol) {
  const ConflictGraph *g = ctx->graph;
  // Applies only to a column that was binary before the probe and is now fixed on the side;
  // anything else yields 0.
  if (!g || k >= g->n || mipprobe_int_index(ctx, k) < 0 || !live(ctx, k) || w->lower_work[k] != 0 ||
      w->upper_work[k] != 1 || ctx->lower[k] != ctx->upper[k])
    return 0;
  const int n = g->n;
  int first = -1;
  const int *next = nullptr, *target = nullptr;
  // Follows the literal k has taken. A neighbour u < n means v cannot be 1 and goes to 0; u >= n
  // sends it to 1.
  bnbgraph_adjacency(g, ctx->lower[k] == 1 ? k : k + n, &first, &next, &target);
  int fixed = 0;
  for (int slot = first; slot >= 0; slot = next[slot]) {
    const int u = target[slot];
    const int v = u >= n ? u - n : u;
    const bool to_one = u >= n;
    if (v >= ctx->lp->col_count || !live(ctx, v)) continue;
    if (ctx->lower[v] == ctx->upper[v]) {
      // The neighbour already sits at the forbidden value. Fixings made earlier in this loop stay
      // in place, so the caller has to restore the side.
      if ((to_one && ctx->lower[v] == 0) || (!to_one && ctx->lower[v] == 1)) return -1;
      continue;
    }
    if (ctx->lower[v] != 0 || ctx->upper[v] != 1 || mipprobe_int_index(ctx, v) < 0) continue;
    ++fixed;
    if (to_one)
      mipprobe_set_lower(ctx, v, 1);
    else
      mipprobe_set_upper(ctx, v, 0);
    // The new fixings are listed but their own conflicts are not followed here.
    list_column(w, v);
    if (mipprobe_check_column_rows(ctx, row_max_coef, tol, v) < 0) return -1;
  }
  return fixed;
}

// ---- The objective step --------------------------------------------------------------------

namespace {

// A new lower bound nv (> the current) of column k on the side, or infeasibility beyond its
// upper bound; lists k and queues its rows. 1 in both cases.
int raise_lower(MipPresolveContext *ctx, int k, double nv, int j, int side, int base, int limit,
                MipProbeWork *w, int *infeasible) {
  if (nv > ctx->upper[k]) {
    infeasible[side] = 1;
    return 1;
  }
  // The bound goes first because mipprobe_queue_rows reads it to set priorities, and k is listed
  // before the call so that it counts against the column limit.
  mipprobe_set_lower(ctx, k, nv);
  list_column(w, k);
  mipprobe_queue_rows(ctx, k, j, limit, base, w);
  return 1;
}

int lower_upper(MipPresolveContext *ctx, int k, double nv, int j, int side, int base, int limit,
                MipProbeWork *w, int *infeasible) {
  // An exact comparison: callers with a continuous column clamp the value first, so that a tiny
  // overshoot is not taken for infeasibility.
  if (nv < ctx->lower[k]) {
    infeasible[side] = 1;
    return 1;
  }
  mipprobe_set_upper(ctx, k, nv);
  list_column(w, k);
  mipprobe_queue_rows(ctx, k, j, limit, base, w);
  return 1;
}

}  // namespace

// Uses optimality: if j's cost favours a move back and a single row can prevent it, that row must
// do so, or the solution could be improved. With two columns in the row, this bounds the other
// column k. Returns 1 when it changed a bound or found the side infeasible, else 0.
int mipprobe_objective_step(MipPresolveContext *ctx, const MipPresolveTolerances &tol, int j,
                            int side, int base, int limit, MipProbeWork *w, int *infeasible) {
  const BbLpData &lp = *ctx->lp;
  if (lp.col_flags[j] & kColNonlinear) return 0;
  const BbColumnEntries col = bblpdata_column_entries(&lp, j);
  if (col.count == 0) return 0;
  int up_rows = 0, down_rows = 0, up_row = -1, down_row = -1;
  for (int p = 0; p < col.count; ++p) {
    const int r = lmatrix_plain_index(col.rows[p]);
    const double a = col.values[p];
    if (lp.row_flags[r] & kRowIgnored) continue;
    // An equality or nonlinear row may hold j in place by itself, which breaks the argument.
    if (a != 0 && ((lp.row_flags[r] & kRowNonlinear) || lp.row_sense[r] == kSenseEqual)) return 0;
    if (a == 0 || lp.row_sense[r] == kSenseFree) continue;
    if (lp.row_sense[r] * a > 0) {
      ++up_rows;
      up_row = r;
    } else {
      ++down_rows;
      down_row = r;
    }
  }
  // Signed so that a negative value means raising j improves the objective.
  const double wcost = ctx->costs[j] * lp.obj_sign;
  int r = -1;
  double u = 0;
  if (up_rows == 1 && down_rows >= 1 && wcost < -tol.zero_tol && side == kProbeDownSide &&
      ctx->upper[j] < w->upper_work[j] - 0.5) {
    r = up_row;
    // The next value of j in the improving direction, which the half-unit test above shows to lie
    // within j's range outside the probe.
    u = ctx->upper[j] + 1;
  } else if (down_rows == 1 && up_rows >= 1 && wcost > tol.zero_tol && side == kProbeUpSide &&
             ctx->lower[j] - 0.5 > w->lower_work[j]) {
    r = down_row;
    u = ctx->lower[j] - 1;
  }
  // Three terms here are two live columns and the right side.
  if (r < 0 || lp.term_count[r] != 3) return 0;
  const double m = lp.row_sense[r];
  double aj = 0, ak = 0;
  int k = -1;
  const SparseMatrix *rm = lp.row_matrix;
  for (int p = rm->start[r]; p < rm->start[r + 1]; ++p) {
    const int q = lmatrix_plain_index(rm->index[p]);
    const double a = rm->value[p];
    if (a == 0 || !live(ctx, q)) continue;
    if (q == j) {
      aj = m * a;
    } else {
      if (k >= 0) return 0;
      k = q;
      ak = m * a;
    }
  }
  if (k < 0 || aj == 0 || (lp.col_flags[k] & kColNonlinear)) return 0;
  // The value of k at which the row is exactly tight with j at u; beyond it the row blocks j. For
  // j + 2k <= 7 and u = 4, v = (7 - 4) / 2 = 1.5, so an integer k must be at least 2.
  const double v = (m * ctx->rhs[r] - u * aj) / ak;
  const double eps = std::max(1e-4, tol.rounding_slack);
  const bool is_int = mipprobe_int_index(ctx, k) >= 0;
  const double lo = ctx->lower[k], up = ctx->upper[k];
  if (ak > 0) {
    // k must end above v.
    if (std::fabs(v - lo) < tol.zero_tol) {
      if (!is_int || lo >= up) return 0;
      return raise_lower(ctx, k, lo + 1, j, side, base, limit, w, infeasible);
    }
    if (v <= lo + 1e-5) return 0;
    if (!is_int) {
      if (v <= -1000) return 0;
      // Past the upper bound by more than a relative tolerance the side is infeasible; a smaller
      // excess is clamped to the bound.
      if (v > up + (std::fabs(up) + 1) * tol.feas_tol) {
        infeasible[side] = 1;
        return 1;
      }
      return raise_lower(ctx, k, std::min(v, up), j, side, base, limit, w, infeasible);
    }
    const double f = std::floor(v);
    // An integer k must lie strictly above v: 2 and 2.3 both give 3. When v is within eps above an
    // integer, as 2.00005 is with eps 1e-4, the weaker bound 2 is used, since the excess may be
    // rounding.
    const double nv = (integral(v) || f < v - eps) ? f + 1 : f;
    return raise_lower(ctx, k, nv, j, side, base, limit, w, infeasible);
  }
  // k must end below v.
  if (std::fabs(v - up) < tol.zero_tol) {
    if (!is_int) return 0;
    if (up <= lo) {
      infeasible[side] = 1;
      return 1;
    }
    return lower_upper(ctx, k, up - 1, j, side, base, limit, w, infeasible);
  }
  if (v >= up - 1e-5) return 0;
  if (!is_int) {
    if (v >= 1000) return 0;
    if (v < lo - (std::fabs(lo) + 1) * tol.feas_tol) {
      infeasible[side] = 1;
      return 1;
    }
    return lower_upper(ctx, k, std::max(v, lo), j, side, base, limit, w, infeasible);
  }
  const double f = std::floor(v);
  // The mirror image: 5 and 4.7 both give 4, while 4.99995 with eps 1e-4 gives the weaker bound 5.
  const double nv = integral(v) ? v - 1 : (f + 1 < v + eps ? f + 1 : f);
  return lower_upper(ctx, k, nv, j, side, base, limit, w, infeasible);
}
