// Row checks on the cached activity data: the verdict of one row, the scaled second test of a
// doubtful violation, and the removal of slack set-packing rows.
#include "mip/propagation/row_checks.h"

#include <algorithm>
#include <cmath>

#include "core/sparse_matrix.h"
#include "mipdata/bblpdata_activity.h"
#include "mipdata/row_classes.h"
#include "model/modify.h"
#include "zunka.h"

namespace {

// The cached activity data of a row and the finiteness tests they answer.
struct RowData {
  int sense, nt, nmin, nmax;
  double dmin, dmax;
  bool min_finite() const { return nmin == nt; }
  bool max_finite() const { return nmax == nt; }
  // Every column finite on the side that the row's slack leaves open.
  bool columns_finite() const { return sense == kSenseLess ? nt == nmax + 1 : nt == nmin + 1; }
};

RowData row_data(const BbLpData *lp, int r) {
  return {lp->row_sense[r],  lp->term_count[r],   lp->min_finite[r],
          lp->max_finite[r], lp->min_residual[r], lp->max_residual[r]};
}

bool is_violated(const RowData &d, bool tight, double tol) {
  switch (d.sense) {
    case kSenseEqual:
      return d.min_finite() && d.max_finite() &&
             (d.dmin < d.dmax - tol || d.dmin < -tol || d.dmax > tol);
    case kSenseLess:
      return (d.min_finite() &&
              (d.dmin < -tol ||
               (d.columns_finite() && d.dmin < d.dmax - tol * (std::fabs(d.dmin) + 1)))) ||
             (tight && d.columns_finite() && d.dmax > tol);
    case kSenseGreater:
      return (d.max_finite() &&
              (d.dmax > tol ||
               (d.columns_finite() && d.dmin < d.dmax - tol * (std::fabs(d.dmax) + 1)))) ||
             (tight && d.columns_finite() && d.dmin < -tol);
    default:
      return false;
  }
}

bool is_redundant(const RowData &d, double zero_tol, double z) {
  if (d.sense == kSenseEqual || !d.columns_finite()) return false;
  const bool equal_sides = std::fabs(d.dmin - d.dmax) < zero_tol;
  if (d.sense == kSenseLess) return d.dmax > -z || (d.min_finite() && equal_sides);
  return d.dmin < z || (d.max_finite() && equal_sides);
}

// Cached data that look violated (or, when inactive rows are wanted, inactive) are recomputed
// before they are believed, unless the row's sums are exact by class or by integral
// coefficients.
bool is_doubtful(const BbLpData *lp, int r, const RowData &d, double a, bool want_inactive) {
  const int cls = static_cast<unsigned char>(lp->row_class[r]);
  if (bandb_row_class_is_exact(cls) || (lp->row_flags[r] & kRowIntegralCoefs)) return false;
  switch (d.sense) {
    case kSenseEqual:
      return d.min_finite() && d.max_finite() && (d.dmin < d.dmax - a || d.dmin < -a || d.dmax > a);
    case kSenseLess:
      return (d.min_finite() && (d.dmin < -a || (d.columns_finite() && d.dmin < d.dmax - a))) ||
             (want_inactive && d.columns_finite() && d.dmax > a);
    case kSenseGreater:
      return (d.max_finite() && (d.dmax > a || (d.columns_finite() && d.dmin < d.dmax - a))) ||
             (want_inactive && d.columns_finite() && d.dmin < -a);
    default:
      return false;
  }
}

void recompute(const BbRowCheckContext *ctx, BbLpData *lp, int r, const double *lower,
               const double *upper) {
  const BbIpData *ip = ctx->ip;
  const bool ints = ip && !ip->int_map.empty();
  bblpdata_recompute_row(lp, ctx->rhs, lower, upper, ints ? ip->int_map.data() : nullptr,
                         ints ? ip->int_lower.data() : nullptr,
                         ints ? ip->int_upper.data() : nullptr, r, nullptr);
}

// Removes a slack set-packing row: the record, the working model and the links follow.
void remove_row(BbRowCheckContext *ctx, BbLpData *lp, int r, int excluded) {
  lp->row_sense[r] = kSenseFree;
  bblpdata_rows_changed(lp);
  lp->row_class[r] = static_cast<char>(kRowSkipped);
  lp->row_flags[r] |= kRowIgnored;
  if (ctx->model) {
    char type = 'N';
    modify_constraint_types(ctx->model, 1, &r, &type);
  }
  for (int j = 0; j < ctx->link_count; ++j) {
    int &link = ctx->set_row_link[j];
    if (link == r + 1) link = excluded + 1;
    if (link == -(r + 1)) link = -(excluded + 1);
  }
}

enum class Verdict { kFine, kRemoved, kExactViolation, kViolation };

Verdict check_row(BbRowCheckContext *ctx, BbLpData *lp, int r, double a, double zero_tol,
                  int *inactive, const double *lower, const double *upper, int excluded,
                  bool drop) {
  if (inactive) inactive[r] = 0;
  const int flags = lp->row_flags[r];
  if (lp->row_sense[r] == kSenseFree || (flags & kRowIgnored) ||
      static_cast<unsigned char>(lp->row_class[r]) == kRowSkipped) {
    lp->row_class[r] = static_cast<char>(kRowSkipped);
    if (inactive) inactive[r] = 1;
    return Verdict::kFine;
  }
  if (flags & kRowNonlinear) return Verdict::kFine;
  if ((flags & kRowStale) || is_doubtful(lp, r, row_data(lp, r), a, inactive != nullptr))
    recompute(ctx, lp, r, lower, upper);
  const RowData d = row_data(lp, r);
  const bool tight = flags & kRowTight;
  if (is_violated(d, tight, a)) {
    const int cls = static_cast<unsigned char>(lp->row_class[r]);
    if (bandb_row_class_is_exact(cls)) return Verdict::kExactViolation;
    const double scale = lp->row_scale.empty() ? 0 : lp->row_scale[r];
    const double magnitude = std::max(std::fabs(ctx->rhs[r]), scale);
    if (d.sense == kSenseGreater && magnitude < 100) return Verdict::kViolation;
    const double k = std::min(1e-4, (std::sqrt(magnitude) + 1) * a);
    if (is_violated(d, tight, k)) return Verdict::kViolation;
  }
  if (!is_redundant(d, zero_tol, std::min(1e-7, a / 100))) return Verdict::kFine;
  if (inactive) inactive[r] = 1;
  const int cls = static_cast<unsigned char>(lp->row_class[r]);
  const bool slack_packing =
      (cls == kRowSetPacking && d.dmax > 0.1) || (cls == kRowSetPackingReversed && d.dmin < -0.1);
  if (!drop || r == excluded || !slack_packing) return Verdict::kFine;
  remove_row(ctx, lp, r, excluded);
  return Verdict::kRemoved;
}

// Folds one row's verdict into the running result; true when the check must stop.
bool fold(Verdict v, int r, int *result) {
  switch (v) {
    case Verdict::kExactViolation:
      *result = -1;
      return true;
    case Verdict::kViolation:
      *result = ~r;
      return true;
    case Verdict::kRemoved:
      *result += 1;
      return false;
    default:
      return false;
  }
}

}  // namespace

bool bandb_row_class_is_exact(int row_class) {
  switch (row_class) {
    case kRowUnitBinary:
    case kRowSetPacking:
    case kRowSetCovering:
    case kRowOddBinaryForcing:
    case kRowSetPackingReversed:
    case kRowSetCoveringReversed:
    case kRowOddBinary:
    case kRowOddBinaryForcingReversed:
    case kRowUnitInteger:
      return true;
    default:
      return false;
  }
}

int bandb_check_all_rows(BbRowCheckContext *ctx, BbLpData *lp, double feas_tol, double zero_tol,
                         int *inactive, const double *lower, const double *upper, int excluded,
                         int drop) {
  int result = 0;
  for (int r = 0; r < lp->row_count; ++r) {
    const Verdict v =
        check_row(ctx, lp, r, feas_tol, zero_tol, inactive, lower, upper, excluded, drop != 0);
    if (fold(v, r, &result)) return result;
  }
  return result;
}

int bandb_check_column_rows(BbRowCheckContext *ctx, int column, BbLpData *lp, double feas_tol,
                            double zero_tol, int *inactive, const double *lower,
                            const double *upper, int excluded, int drop) {
  int result = 0;
  const BbColumnEntries col = bblpdata_column_entries(lp, column);
  for (int k = 0; k < col.count; ++k) {
    const int r = lmatrix_plain_index(col.rows[k]);
    const Verdict v =
        check_row(ctx, lp, r, feas_tol, zero_tol, inactive, lower, upper, excluded, drop != 0);
    if (fold(v, r, &result)) return result;
  }
  return result;
}
