// Implied bounds of one column from the maintained activity sums, and their exact re-derivation.
#include "mip/propagation/column_implied_bounds.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"

namespace {

constexpr double kFirstBoundLimit = 1e8;  // the first bound found on a side stays inside this
constexpr double kUpperSentinel = 2147483645;
constexpr double kLowerSentinel = -2147483646;

// One source's sums: n terms besides the column when every one is finite, the finite counts of
// the minimum and maximum sides and their residuals (sh the minimum side's, sl the maximum's).
struct SourceSums {
  // The initialisers below are positional, and the order changes midway: the counts list the
  // minimum side first, the residuals the maximum side first. A residual is the source's limit
  // minus its finite terms, so a term is taken out by adding it back.
  int n = 0, min_count = 0, max_count = 0;
  double sl = 0, sh = 0;
};

// A value is meaningful only while its valid flag is set; otherwise it stays 0 and must not be
// read as a bound of 0.
struct Candidates {
  double upper = 0, lower = 0;
  bool upper_valid = false, lower_valid = false;
};

// A right-hand side given in the query takes precedence over the node's own.
const double *rhs_of(const MipBnbContext *ctx, const ColumnBoundQuery &q) {
  return q.rhs ? q.rhs : ctx->node.row_rhs.data();
}

// An empty map becomes an explicit null, since data() of an empty vector need not return null.
const int *int_map_of(const MipBnbContext *ctx) {
  return ctx->ipdata.int_map.empty() ? nullptr : ctx->ipdata.int_map.data();
}

bool minimising(const MipBnbContext *ctx) {
  return ctx->lpdata.obj_sign > 0;
}

// Adds the cutoff side, and with an objective grid the best-bound side, to objective sums.
void add_objective_limits(const MipBnbContext *ctx, double cutoff, SourceSums *s) {
  const BbLpData &ld = ctx->lpdata;
  const bool grid = ctx->bounds.obj_grid > 0;
  const double best = ctx->bounds.best_bound;
  // The limit counts as one more finite term, so a side that gets none stays one short of n and is
  // invalid. Minimising with cutoff 100 and constant 10 adds 90 to the minimum side. When
  // maximising, the cutoff limits the maximum side instead and the best bound enters negated.
  if (minimising(ctx)) {
    s->sh += cutoff - ld.obj_constant, s->min_count += 1;
    if (grid) s->sl += best - ld.obj_constant, s->max_count += 1;
  } else {
    s->sl += cutoff - ld.obj_constant, s->max_count += 1;
    if (grid) s->sh += -best - ld.obj_constant, s->min_count += 1;
  }
}

SourceSums objective_sums(MipBnbContext *ctx, const ColumnBoundQuery &q) {
  BbLpData &ld = ctx->lpdata;
  // Must precede the copy below, which would otherwise take outdated sums.
  if (ld.obj_flags & kRowStale)
    bblpdata_objective_bounds(&ld, q.lower, q.upper, int_map_of(ctx), ctx->ipdata.int_lower.data(),
                              ctx->ipdata.int_upper.data(), nullptr);
  // n is the full term count, not one less as for a row: the column leaves the count and the
  // cutoff or best-bound limit joins it.
  SourceSums s{ld.obj_term_count, ld.obj_min_finite, ld.obj_max_finite, ld.obj_max_residual,
               ld.obj_min_residual};
  add_objective_limits(ctx, q.cutoff, &s);
  return s;
}

SourceSums row_sums(const BbLpData &ld, int r) {
  return {ld.term_count[r] - 1, ld.min_finite[r], ld.max_finite[r], ld.max_residual[r],
          ld.min_residual[r]};
}

// Takes the column's own finite terms out of the sums.
void remove_own_terms(double a, const ColumnBoundQuery &q, SourceSums *s) {
  // An infinite bound was never counted as finite, so there is nothing to remove for it. The sums
  // must have been built with the same bounds as q.lo and q.up, or a remainder of the column's own
  // term stays in the residual.
  if (q.lo_finite) {
    if (a <= 0)
      s->max_count -= 1, s->sl += a * q.lo;
    else
      s->min_count -= 1, s->sh += a * q.lo;
  }
  if (q.up_finite) {
    if (a >= 0)
      s->max_count -= 1, s->sl += a * q.up;
    else
      s->min_count -= 1, s->sh += a * q.up;
  }
}

// A side is divided out only when its finite count makes it valid (no reader looks at an
// invalid side): on rows where a side is seldom valid the division was most of the cost of a
// column's walk over its rows.
Candidates candidates_of(double a, const SourceSums &s) {
  Candidates k;
  const bool positive = a > 0;
  // One infinite term among the other columns leaves the count below n, and the side then implies
  // nothing. Example: 2x + 3y <= 12 with x >= 0 and y >= 1 has a minimum residual of 12 - 3 = 9,
  // so x <= 4.5. With a negative coefficient the division swaps the sides.
  k.upper_valid = (positive ? s.min_count : s.max_count) == s.n;
  k.lower_valid = (positive ? s.max_count : s.min_count) == s.n;
  if (k.upper_valid) k.upper = (positive ? s.sh : s.sl) / a;
  if (k.lower_valid) k.lower = (positive ? s.sl : s.sh) / a;
  return k;
}

// A tiny coefficient counts only when its product with the bound is noticeable: a = 1e-7 passes
// with v = 100 (1e-5) but not with v = 5 (5e-7).
bool significant(double a, double v) {
  return v == 0 || std::fabs(a) >= 1e-6 || std::fabs(a * v) >= 1e-6;
}

bool is_pack_class(int cls) {
  return cls == kRowSetPacking || cls == kRowSetPackingReversed;
}

int class_of(const BbLpData &ld, int r) {
  return static_cast<unsigned char>(ld.row_class[r]);
}

void accept(double a, const Candidates &k, int source, int cls, ColumnImpliedBounds *out) {
  const double U = k.upper, L = k.lower;
  // The first candidate is measured against kFirstBoundLimit, not against the column's own bound,
  // so a found bound may be weaker than q.up. Later ones must be strictly better, so on a tie the
  // earlier source stays recorded.
  if (k.upper_valid && U < kUpperSentinel &&
      U < (out->found_upper ? out->implied_upper : kFirstBoundLimit) && significant(a, U)) {
    out->implied_upper = U, out->found_upper = 1, out->upper_row = source;
    // The flag is only ever set here: it stays 1 even when a row of another class later gives the
    // better bound.
    if (is_pack_class(cls)) out->pack_flag = 1;
  }
  if (k.lower_valid && L > kLowerSentinel &&
      L > (out->found_lower ? out->implied_lower : -kFirstBoundLimit) && significant(a, L)) {
    out->implied_lower = L, out->found_lower = 1, out->lower_row = source;
    if (is_pack_class(cls)) out->pack_flag = 1;
  }
}

// The coefficient test also keeps the division in candidates_of away from zero and near-zero
// divisors.
bool row_takes_part(const BbLpData &ld, int r, double a) {
  return std::fabs(a) > 1e-8 && ld.row_sense[r] >= -1 &&
         !(ld.row_flags[r] & (kRowNonlinear | kRowIgnored));
}

void refresh_row(MipBnbContext *ctx, const ColumnBoundQuery &q, int r) {
  BbLpData &ld = ctx->lpdata;
  // Rows are recomputed lazily: a row marked stale, for instance by judge_source, costs nothing
  // until its sums are next needed.
  if (!(ld.row_flags[r] & kRowStale)) return;
  const int *map = int_map_of(ctx);
  const int *il = ctx->ipdata.int_lower.data(), *iu = ctx->ipdata.int_upper.data();
  if (q.rhs)
    bblpdata_recompute_row(&ld, q.rhs, q.lower, q.upper, map, il, iu, r, nullptr);
  else
    bblpdata_recompute_row_model(ctx->model, &ld, q.lower, q.upper, nullptr, map, il, iu, r);
}

// ---- re-derivation ----

int row_length(const BbLpData &ld, int r) {
  if (ld.row_matrix) return ld.row_matrix->start[r + 1] - ld.row_matrix->start[r];
  return ld.term_count[r];
}

// Returned by reference so that judge_source can clear a mark in place.
int &flags_of(BbLpData &ld, int source) {
  return source == kImpliedByObjective ? ld.obj_flags : ld.row_flags[source];
}

int terms_of(const BbLpData &ld, int source) {
  return source == kImpliedByObjective ? ld.obj_term_count : ld.term_count[source];
}

// Whether a source is never re-derived: long rows that carry no inexact mark while the two
// candidates are consistent, rows of exact classes, integral knapsacks, and the objective row
// unless it has no step and is marked inexact or gave crossing candidates.
bool never_rederived(const MipBnbContext *ctx, int source, const ColumnImpliedBounds &b) {
  const BbLpData &ld = ctx->lpdata;
  // A side without a found bound holds the column's own bound, so this also catches a derived
  // bound that crosses the opposite original one.
  const bool crossed = b.implied_upper < b.implied_lower;
  if (source == kImpliedByObjective)
    return !(ctx->bounds.obj_step == 0 && ((ld.obj_flags & kRowInexact) || crossed));
  const int flags = ld.row_flags[source];
  return (!(flags & kRowInexact) && row_length(ld, source) > 49 && !crossed) ||
         bblpdata_row_sums_exact(ld, source);
}

// The column's coefficient in a source: its first non-zero entry in that row.
double coefficient_in(const MipBnbContext *ctx, const ColumnBoundQuery &q, int source) {
  // A result of 0 means the column has no usable entry in the source; the callers then leave the
  // bounds as they are.
  if (source == kImpliedByObjective) return q.cost;
  const BbColumnEntries col = bblpdata_column_entries(&ctx->lpdata, q.column);
  for (int k = 0; k < col.count; ++k)
    if (lmatrix_plain_index(col.rows[k]) == source && col.values[k] != 0) return col.values[k];
  return 0;
}

// A side's residual that one of the column's large finite terms may have cancelled.
bool cancels(double residual, double term, double z) {
  const double t = std::fabs(term);
  // Example with z = 1e-10: a term of 1e9 gives a threshold of 0.1, so if only 0.05 remains after
  // taking the term out, that remainder may be mostly rounding error.
  return t > 1e8 && std::fabs(residual + term) < t * z;
}

bool cancellation_risk(const MipBnbContext *ctx, const ColumnBoundQuery &q, int source, double a,
                       double z) {
  const BbLpData &ld = ctx->lpdata;
  bool max_side, min_side;
  double sl, sh;
  if (source == kImpliedByObjective) {
    // For the objective only the side limited by the cutoff is examined, not the one limited by
    // the best bound.
    max_side = !minimising(ctx), min_side = minimising(ctx);
    sl = ld.obj_max_residual, sh = ld.obj_min_residual;
  } else {
    max_side = ld.row_sense[source] <= 0, min_side = ld.row_sense[source] >= 0;
    sl = ld.max_residual[source], sh = ld.min_residual[source];
  }
  // The maximum side holds the column at its upper bound when a > 0 and at its lower bound when a
  // < 0; the minimum side is the reverse.
  const bool up_in_max = a > 0 ? q.up_finite : q.lo_finite;
  const double max_term = a > 0 ? a * q.up : a * q.lo;
  const bool lo_in_min = a > 0 ? q.lo_finite : q.up_finite;
  const double min_term = a > 0 ? a * q.lo : a * q.up;
  return (max_side && up_in_max && cancels(sl, max_term, z)) ||
         (min_side && lo_in_min && cancels(sh, min_term, z));
}

bool rederive_wanted(const MipBnbContext *ctx, const ColumnBoundQuery &q, int source, double a,
                     const ColumnImpliedBounds &b, double z) {
  const BbLpData &ld = ctx->lpdata;
  const int terms = terms_of(ld, source);
  const bool inexact =
      ((source == kImpliedByObjective ? ld.obj_flags : ld.row_flags[source]) & kRowInexact) != 0;
  const bool fired = cancellation_risk(ctx, q, source, a, z);
  // The incremental values are kept only if all three tests hold. Bounds crossing by more than z
  // are rederived at any length, bounds that nearly meet below 1000 terms, and inexact or
  // cancelled sums below 100 terms: an inexact row of 60 terms is recomputed, one of 100 is not
  // for that reason alone.
  const bool keep = b.implied_lower <= b.implied_upper + z &&
                    (std::fabs(b.implied_lower - b.implied_upper) > z || terms >= 1000) &&
                    ((!fired && !inexact) || terms >= 100);
  return !keep;
}

// The source's candidates from sums computed exactly without the column.
Candidates exact_candidates(const MipBnbContext *ctx, const ColumnBoundQuery &q, int source,
                            double a) {
  const BbLpData &ld = ctx->lpdata;
  const int *map = int_map_of(ctx);
  const int *il = ctx->ipdata.int_lower.data(), *iu = ctx->ipdata.int_upper.data();
  SourceSums s;
  if (source == kImpliedByObjective) {
    const BbActivity act = bblpdata_sparse_objective_bounds_without(&ld, q.lower, q.upper, map, il,
                                                                    iu, nullptr, q.column);
    // The extra term matches the limit added on the next line; without it a side with a limit
    // would count one too many and never be valid. Rows below need no such term.
    s = {act.terms + 1, act.min_finite, act.max_finite, act.max_residual, act.min_residual};
    add_objective_limits(ctx, q.cutoff, &s);
  } else {
    double coef = 0;
    const BbActivity act = bblpdata_row_bounds_without(&ld, rhs_of(ctx, q), q.lower, q.upper, map,
                                                       il, iu, source, nullptr, q.column, &coef);
    s = {act.terms, act.min_finite, act.max_finite, act.max_residual, act.min_residual};
  }
  return candidates_of(a, s);
}

// The rules of one confirmed candidate against the incremental value: exact to 1e-14 clears the
// source's inexact mark, off by more than 1e-9 marks it stale.
void judge_source(MipBnbContext *ctx, int source, double exact, double incremental) {
  BbLpData &ld = ctx->lpdata;
  const double diff = std::fabs(exact - incremental);
  // Differences from 1e-14 up to 1e-9 change no mark: the sums are neither confirmed as exact nor
  // bad enough to recompute.
  if (diff < 1e-14) flags_of(ld, source) &= ~kRowInexact;
  if (diff <= 1e-9) return;
  if (source == kImpliedByObjective)
    ld.obj_flags |= kRowStale;
  else
    bblpdata_mark_stale(&ld, source);
}

void drop_lower(const ColumnBoundQuery &q, ColumnImpliedBounds *b) {
  // The row index is left as it was, so readers must check found_lower before using lower_row.
  b->found_lower = 0, b->implied_lower = q.lo;
}

void drop_upper(const ColumnBoundQuery &q, ColumnImpliedBounds *b) {
  b->found_upper = 0, b->implied_upper = q.up;
}

void confirm_lower(MipBnbContext *ctx, const ColumnBoundQuery &q, int source, const Candidates &k,
                   ColumnImpliedBounds *b) {
  if (!k.lower_valid) return drop_lower(q, b);
  judge_source(ctx, source, k.lower, b->implied_lower);
  // A slightly weaker exact value is still kept if it improves on the column's bound. With q.lo =
  // 0 and an incremental 3, an exact 2.9 is taken, while an exact -1 drops the bound back to 0.
  if (k.lower >= b->implied_lower || k.lower > q.lo)
    b->implied_lower = k.lower;
  else
    drop_lower(q, b);
}

void confirm_upper(MipBnbContext *ctx, const ColumnBoundQuery &q, int source, const Candidates &k,
                   ColumnImpliedBounds *b) {
  if (!k.upper_valid) return drop_upper(q, b);
  judge_source(ctx, source, k.upper, b->implied_upper);
  // The source is stored too, because rederive_lower may bring an upper bound from a row other
  // than the recorded one.
  if (k.upper <= b->implied_upper || k.upper < q.up)
    b->implied_upper = k.upper, b->upper_row = source;
  else
    drop_upper(q, b);
}

// The lower side; returns true when the upper side was settled with it.
bool rederive_lower(MipBnbContext *ctx, const ColumnBoundQuery &q, double z,
                    ColumnImpliedBounds *b) {
  const int src = b->lower_row;
  // Only a bound that improves on the column's own is worth the exact pass. Each early return
  // gives false, so the upper side still gets its own check.
  if (!b->found_lower || src == kImpliedByNone || !(b->implied_lower > q.lo)) return false;
  if (never_rederived(ctx, src, *b)) return false;
  const double a = coefficient_in(ctx, q, src);
  if (a == 0 || !rederive_wanted(ctx, q, src, a, *b, z)) return false;
  // Read before the confirm calls, which can change found_upper and upper_row.
  const bool same = b->found_upper && b->upper_row == src;
  const Candidates k = exact_candidates(ctx, q, src, a);
  confirm_lower(ctx, q, src, k, b);
  // One exact pass yields both sides, so the upper one is reused when it has the same source or
  // beats the current upper bound.
  if (same || (b->found_upper && k.upper_valid && k.upper < b->implied_upper)) {
    confirm_upper(ctx, q, src, k, b);
  }
  return same;
}

void rederive_upper(MipBnbContext *ctx, const ColumnBoundQuery &q, double z,
                    ColumnImpliedBounds *b) {
  const int src = b->upper_row;
  if (!b->found_upper || src == kImpliedByNone || !(b->implied_upper < q.up)) return;
  if (never_rederived(ctx, src, *b)) return;
  const double a = coefficient_in(ctx, q, src);
  if (a == 0 || !rederive_wanted(ctx, q, src, a, *b, z)) return;
  const Candidates k = exact_candidates(ctx, q, src, a);
  confirm_upper(ctx, q, src, k, b);
  // The same pass may also tighten the lower side, but only one already found, and it can only
  // rise.
  if (k.lower_valid && b->found_lower) b->implied_lower = std::max(b->implied_lower, k.lower);
}

}  // namespace

// Scans the listed entries and keeps the tightest bound per side with its source. These values
// come from incremental sums; bandb_column_bound_from_row can check them afterwards with the same
// query.
void bandb_column_implied_bounds(MipBnbContext *ctx, const ColumnBoundQuery &q, int start, int end,
                                 const int *rows, const double *coefs, ColumnImpliedBounds *out) {
  *out = ColumnImpliedBounds{};
  out->implied_lower = q.lo, out->implied_upper = q.up;
  const BbLpData &ld = ctx->lpdata;
  for (int i = start; i < end; ++i) {
    // Testing i first avoids reading before the array, so a negative start brings in the
    // objective, as does a row entry of -1.
    if (i < 0 || rows[i] == -1) {
      SourceSums s = objective_sums(ctx, q);
      remove_own_terms(q.cost, q, &s);
      if (q.cost != 0) accept(q.cost, candidates_of(q.cost, s), kImpliedByObjective, 0, out);
      continue;
    }
    const int r = lmatrix_plain_index(rows[i]);
    const double a = coefs[i];
    if (!row_takes_part(ld, r, a)) continue;
    // Has to come before row_sums, which copies the sums; ld refers to the same data, so the
    // refreshed values are seen.
    refresh_row(ctx, q, r);
    SourceSums s = row_sums(ld, r);
    remove_own_terms(a, q, &s);
    accept(a, candidates_of(a, s), r, class_of(ld, r), out);
  }
}

// Expects out as filled by bandb_column_implied_bounds and corrects it in place. The lower side
// goes first; the upper is handled separately unless both came from one source and were settled
// together.
void bandb_column_bound_from_row(MipBnbContext *ctx, const ColumnBoundQuery &q,
                                 ColumnImpliedBounds *out) {
  const double z = std::max(1e-10, ctx->settings.zero_tol);
  if (!rederive_lower(ctx, q, z, out)) rederive_upper(ctx, q, z, out);
}

// This and the two accessors below read the same entry list, so index k below this length pairs a
// row with its value.
int bandb_column_length(const MipBnbContext *ctx, int j) {
  return bblpdata_column_entries(&ctx->lpdata, j).count;
}

const double *bandb_column_values(const MipBnbContext *ctx, int j) {
  return bblpdata_column_entries(&ctx->lpdata, j).values;
}

const int *bandb_column_rows(const MipBnbContext *ctx, int j) {
  return bblpdata_column_entries(&ctx->lpdata, j).rows;
}
