// Read-only questions the MIP presolve asks about one row before it changes anything: can the
// row be violated at all, what divides its coefficients, are they whole multiples of the
// smallest one, and is a coefficient a substitution would write worth keeping. They read the
// working copy in the activity convention of mipdata/bb_records.h and write nothing but their
// outputs. Entries of removed columns (negative status) and zero entries are skipped throughout.
#ifndef PRESOLVE_MIP_ROW_TESTS_H
#define PRESOLVE_MIP_ROW_TESTS_H

#include <cstdint>

#include "mipdata/bb_records.h"

// Row i against its activity bounds: -1 when no point within the column bounds satisfies it
// by t, 1 when every point does (an inequality; an empty equation with rhs within t; or an
// activity range below r), 0 otherwise and for free, deleted, stale and excluded rows.
int mippresl_row_redundancy_test(const BbLpData *lp, int i, double t, double r);

// The common divisors of row i: *g of its coefficients rounded to whole numbers (by the slack e
// away from zero), *rg the decimal common divisor of the coefficients themselves (0.0 when none
// is found). Columns with an integer index or a nonzero implied-integer mark (marks may be null)
// are integral-type, the others are counted in *continuous_count. Returns 1 when every column
// is integral-type with whole coefficients (within (|r| + 1) t), -1 when some integral-type
// column has a coefficient that is not whole, 0 otherwise; a coefficient above 1e8 in a row of
// integral-type columns makes the divisors meaningless: g = 1, rg = 0.0 and the result 0.
int mippresl_row_gcd(const BbLpData *lp, const BbIpData *ip, const int32_t *col_status, int *g,
                     double *rg, int i, double t, double e, int *continuous_count,
                     const uint8_t *implied_int);

// The same over the coefficients divided by d, skipping column s and the fixed columns
// (lower == upper); a coefficient above 1e8 in a row of integral-type columns gives g = 0,
// rg = 0.0 and keeps the result.
int mippresl_row_gcd_scaled(const BbLpData *lp, const BbIpData *ip, const int32_t *col_status,
                            int *g, double *rg, double d, int i, double t, double e,
                            int *continuous_count, const uint8_t *implied_int, const double *lower,
                            const double *upper, int s);

// Whether every coefficient of row i (column s left out, -1 none) is a whole multiple of
// c = min(1, smallest |a| above t), all columns being integer: 2 when every coefficient equals c
// in magnitude, 1 when each is a whole multiple, 0 otherwise (a continuous column, no entry, a
// coefficient above 1e8 or a multiple that is not whole). *smallest receives c, or 1.0 when the
// answer is 0 before the second scan; an excluded row (kRowNonlinear) gives 0 and leaves it.
int mippresl_row_coef_multiples(const BbLpData *lp, const BbIpData *ip, const int32_t *col_status,
                                double *smallest, int i, int s, double t, double e);

// The largest common divisor of |a| and |b| that is a whole number over a power of ten up to
// 10^4 (both values whole within the relative tolerance c at that scale); the larger value when
// the two are equal within min(1e-10, c); 0 when none is found, a value is 0 or the larger value
// passes 1e8 at the scale tried. The MIP cut arithmetic above this layer asks the same.
double mippresl_decimal_gcd(double a, double b, double c);

// A coefficient h that a substitution would write into a row whose largest coefficient is N and
// which has n terms: 2 when it is negligible (below t min(sqrt(t) N, 1)), 0 when it is too small
// to keep (below f min(N, 1)) or too large (at least max(N, 10) F, in a row of more than three
// terms or above 1e8), 1 when it is acceptable.
int mippresl_fill_coef_test(double h, double N, double t, double f, double F, int n);

#endif
