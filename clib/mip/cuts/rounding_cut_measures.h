// The row that the rounding cut former and its rounding steps share, and the three measures they
// all use: the scaled violation of a cut, rounding up with a tolerance, and the tolerance that
// decides whether the fraction a divisor leaves is usable.
//
// A row is n parallel entries. Entry index v < ncols is a structural column, v >= ncols the slack
// of row v - ncols, and ~v (always negative) marks an entry that is currently complemented
// (replaced by its distance to the upper end of its range). Every rounding step reads the row as
// sum a_j y_j >= beta in shifted variables y_j in [0, u_j]; a cut comes back over the same entries
// with a status: 0 no cut, -1 sum c_j y_j >= rhs, +1 sum c_j y_j <= rhs. Nothing here allocates.
#ifndef MIP_ROUNDING_CUT_MEASURES_H
#define MIP_ROUNDING_CUT_MEASURES_H

#include <cmath>
#include <cstdint>
#include <vector>

struct MipBnbContext;
struct SeparationWorkspace;

// Widths, products and quotients at or beyond this count as infinite in the rounding.
constexpr double kRoundingHuge = 1e8;
constexpr double kRoundingInfinity = 1e30;
// A right-hand side or quotient within this of 0 gives no usable cut.
constexpr double kRoundingSmallRhs = 1e-4;
// The largest tolerance any rounding step uses.
constexpr double kRoundingMaxTol = 0.0009;

// The row as the rounding steps see it; every array belongs to the caller. `a` and `idx` change
// while a step complements entries and are restored by the step that complemented them.
struct RoundingRow {
  MipBnbContext *ctx = nullptr;
  SeparationWorkspace *ws = nullptr;  // null: no current bounds or variable-bound links
  int32_t n = 0;
  int32_t *idx = nullptr;         // entry indices, ~v while complemented
  double *a = nullptr;            // coefficients in the current form
  const double *u = nullptr;      // ranges of the shifted variables (>= 1e30 unbounded)
  const double *x = nullptr;      // current point, by column
  const double *slack = nullptr;  // row slacks, by row (only the magnitude is read); may be null
  const double *lower = nullptr;  // the bounds the row was shifted by, by column
  int32_t ncols = 0;
  // The context's integer index map and column flag words, and its zero tolerance, read once
  // by rounding_row: the steps test every entry many times per row.
  const int *int_map = nullptr;
  int32_t int_map_size = 0;
  const int *col_flags = nullptr;
  int32_t col_flags_size = 0;
  double zero_tol = 0;
};

// The row over the context's columns; ncols is the column count of its BbLpData.
RoundingRow rounding_row(MipBnbContext *ctx, SeparationWorkspace *ws, int32_t n, int32_t *idx,
                         double *a, const double *u, const double *x, const double *slack,
                         const double *lower);

// The variable of entry k (its index with the complement mark removed).
inline int32_t rounding_entry_var(const RoundingRow &row, int32_t k) {
  return row.idx[k] < 0 ? ~row.idx[k] : row.idx[k];
}
inline bool rounding_is_complemented(const RoundingRow &row, int32_t k) {
  return row.idx[k] < 0;
}
inline bool rounding_is_column(const RoundingRow &row, int32_t k) {
  return rounding_entry_var(row, k) < row.ncols;
}
// The shifted value of entry k in its uncomplemented sense: x - l for a column, |slack| for a
// row slack (0 without slacks).
inline double rounding_plain_value(const RoundingRow &row, int32_t k) {
  const int32_t v = rounding_entry_var(row, k);
  if (v < row.ncols) return row.x[v] - row.lower[v];
  return row.slack ? std::fabs(row.slack[v - row.ncols]) : 0.0;
}
// The shifted value in the entry's current sense (u_k less the plain value while complemented).
inline double rounding_shifted_value(const RoundingRow &row, int32_t k) {
  const double d = rounding_plain_value(row, k);
  return rounding_is_complemented(row, k) ? row.u[k] - d : d;
}
// Column flag of BbLpData: the column takes integral values although it is not integer.
constexpr int kRoundingColIntegerLike = 0x8;
// Doubles of this magnitude and beyond are whole numbers.
constexpr double kRoundingAllWhole = 4503599627370496.0;  // 2^52
// Whether w is a whole number to the zero tolerance (the nearest one from a conversion: the
// steps ask this of entries many times per row). These per-entry tests are forced inline: left
// to itself the compiler calls them out of line from the larger steps, and the call costs about
// as much as the test.
[[gnu::always_inline]] inline bool cut_is_whole(double w, double tol) {
  if (!(std::fabs(w) < kRoundingAllWhole)) return true;
  const double nearest = static_cast<double>(static_cast<int64_t>(w + (w < 0 ? -0.5 : 0.5)));
  return std::fabs(w - nearest) <= tol;
}
[[gnu::always_inline]] inline bool rounding_is_whole(const RoundingRow &row, double w) {
  return cut_is_whole(w, row.zero_tol);
}
// Whether an integral-valued continuous column (flag 0x8) over [lower, upper] stays integral
// when measured from either bound: both bounds whole (an infinite one counts as whole). A
// propagated bound such as 12.5 is valid and kept for such a column, and a step that reads the
// column as an integer measured from that bound (a cover's 0/1 entry, a reduced coefficient, a
// rounded bound) then cuts off its whole values.
inline bool cut_integral_valued_usable(const std::vector<int> &col_flags, int j, double lower,
                                       double upper, double tol) {
  return j >= 0 && j < static_cast<int>(col_flags.size()) &&
         (col_flags[j] & kRoundingColIntegerLike) && cut_is_whole(lower, tol) &&
         cut_is_whole(upper, tol);
}
// Integer-like: the integer index map of the context names the variable (a column or a row),
// or the column's flag word has bit 0x8 (integral values although not integer); and the entry
// stays integral in both of its forms, measured from a whole lower bound over a whole range.
// An integer column's bounds are whole throughout the search, but not those of an integral-valued
// continuous column (a propagated bound such as 12.5 is valid and kept) nor the width of an
// integral slack. Complemented from such a bound, or shifted by it, the entry carries a fraction
// of its own, and rounding it as an integer cut off points of the row (0 >= 1 on a feasible row).
[[gnu::always_inline]] inline bool rounding_is_integer_like(const RoundingRow &row, int32_t k) {
  const int32_t v = rounding_entry_var(row, k);
  if (v < row.int_map_size && row.int_map[v] >= 0)
    return v < row.ncols || rounding_is_whole(row, row.u[k]);
  if (!(v < row.ncols && v < row.col_flags_size && (row.col_flags[v] & kRoundingColIntegerLike)))
    return false;
  return rounding_is_whole(row, row.u[k]) && rounding_is_whole(row, row.lower[v]);
}
// Complements entry k, or takes its complement back: the right-hand side gains u_k (-a_k), the
// coefficient changes sign and the index its mark.
void rounding_flip_entry(RoundingRow *row, int32_t k, double *beta);
// The context's tolerances: zero_tol and the bound rounding tolerance (rhs_tol).
inline double rounding_zero_tol(const RoundingRow &row) {
  return row.zero_tol;
}
double rounding_rhs_tol(const RoundingRow &row);

// The scaled violation (positive: violated) at the point of the cut c >= rhs (sense -1) or
// c <= rhs (sense +1) over the row's entries in their current form: the plain violation divided
// by the largest |c_j| of an entry whose variable can move so as to reduce it, when that exceeds
// 1e-6.
double divbandb_rounding_violation(const RoundingRow &row, int32_t sense, const double *c,
                                   double rhs);

// With r = |b| / c and m = max(1, r) a: min(m, 0.0009) when strict is nonzero or b / c >= 1e6,
// else min(m / 100, 0.0009).
double divbandb_rounding_tolerance(int32_t strict, double a, double b, double c);

// Rounding up with tolerance t: the ceiling of q, except that a q less than t above an integer
// gives that integer; q itself when |q| >= 1e8.
double rounding_ceil(double q, double t);
// T2(delta) = min(0.0009, max(1, h / delta) eps): how far above an integer a quotient may lie
// and still round down.
double rounding_t2(double delta, double h, double eps);
// The rounding of one coefficient quotient with the tolerance tau: up, except within tau above
// an integer; a negative quotient rounds up from its magnitude less tau.
[[gnu::always_inline]] inline double rounding_coefficient(double q, double tau) {
  if (!(std::fabs(q) < kRoundingHuge) || q == 0) return q;
  if (q < 0) return -std::trunc(std::fabs(q) + tau);
  const double whole = std::trunc(q);
  return q <= tau + whole ? whole : whole + 1;
}

#endif
