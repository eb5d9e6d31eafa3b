// The read-only row tests of the MIP presolve.
#include "mippresolve/mip_row_tests.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numeric>

#include "core/sparse_matrix.h"

namespace {

// Beyond this a coefficient is too large for the divisor and multiple tests.
constexpr double kLargeCoef = 1e8;
// Relative integrality tolerance of the decimal common divisor.
constexpr double kDecimalGcdTol = 1e-7;

// Takes magnitudes only; the slack is t above a whole number but t / 2 below it. With t = 0.01,
// 2.005 and 2.996 pass, while 2.99 truncates to 2 and fails.
bool whole_within(double v, double t) {
  return v <= std::trunc(v + t / 2) + t;
}

}  // namespace

// Scales both values by ten until both are whole, takes the integer divisor and scales it back.
// For 0.5 and 0.75 the scale reaches 100, gcd(50, 75) is 25 and the result is 0.25.
double mippresl_decimal_gcd(double a, double b, double c) {
  double big = std::max(std::fabs(a), std::fabs(b)), small = std::min(std::fabs(a), std::fabs(b));
  if (std::fabs(big - small) < std::min(1e-10, c)) return big;
  if (small == 0) return 0;
  // Fixed from the unscaled smaller value, so the tolerance does not grow as the values are
  // multiplied.
  const double t = c * small;
  double scale = 1;
  for (int test = 0; test < 5; ++test) {
    if (big > kLargeCoef) return 0;
    if (whole_within(small, t) && whole_within(big, t)) {
      // Adding t before truncating lifts a value accepted from just below a whole number, so it
      // does not lose one.
      const auto whole = [t](double v) { return static_cast<int64_t>(std::trunc(v + t)); };
      return static_cast<double>(std::gcd(whole(big), whole(small))) / scale;
    }
    big *= 10;
    small *= 10;
    scale *= 10;
  }
  return 0;
}

namespace {

// a rounded to a whole number toward zero after moving it by e away from zero.
double rounded_coef(double a, double e) {
  // With e = 0.001, 2.9995 gives 3 and -2.9995 gives -3, but 2.99 gives 2.
  return a >= -e ? std::trunc(a + e) : std::trunc(a - e);
}

// A column beyond the end of int_map counts as continuous unless its implied-integer mark is set.
bool integral_type(const BbIpData *ip, const uint8_t *implied_int, int k) {
  const bool integer = ip && k < static_cast<int>(ip->int_map.size()) && ip->int_map[k] >= 0;
  return integer || (implied_int && implied_int[k]);
}

bool is_integer(const BbIpData *ip, int k) {
  return ip && k < static_cast<int>(ip->int_map.size()) && ip->int_map[k] >= 0;
}

// What the two divisor routines share: which entries they read and how they scale them.
struct GcdScan {
  const double *lower = nullptr;  // with upper: fixed columns are skipped
  const double *upper = nullptr;
  int skipped = -1;
  double divisor = 1.0;
};

// The result stays 1 until an integral-type column shows a coefficient that is not whole. A large
// coefficient is recorded apart, so that each caller can decide what it does to the outcome.
struct GcdOutcome {
  int result = 1;
  int scanned = 0;
  int integral = 0;
  bool large = false;
};

// Folds the entries into two running divisors. It adds to *continuous_count and leaves *rg alone
// when no entry qualifies, so callers set the outputs beforehand.
GcdOutcome scan_row_divisors(const BbLpData *lp, const BbIpData *ip, const int32_t *col_status,
                             int *g, double *rg, int i, double t, double e, int *continuous_count,
                             const uint8_t *implied_int, const GcdScan &scan) {
  GcdOutcome out;
  const SparseMatrix *rw = lp->row_matrix;
  int64_t whole_gcd = 1;
  for (int p = rw->start[i]; p < rw->start[i + 1]; ++p) {
    const int k = rw->index[p];
    if (col_status[k] < 0 || rw->value[p] == 0.0 || k == scan.skipped) continue;
    if (scan.lower && scan.lower[k] == scan.upper[k]) continue;
    const double a = scan.divisor == 1.0 ? rw->value[p] : rw->value[p] / scan.divisor;
    const double r = rounded_coef(a, e);
    const double magnitude = std::fabs(r);
    // Once set, the flag makes later entries contribute 0 as well, and gcd(x, 0) = x leaves the
    // running divisor unchanged.
    if (std::fabs(a) > kLargeCoef) out.large = true;
    // A large coefficient only marks the divisors meaningless; it must not reach the int gcd.
    const int64_t whole = out.large ? 0 : static_cast<int64_t>(magnitude);
    // The first entry seeds both divisors; folding it into the initial 1 would hold the integer
    // divisor at 1.
    if (out.scanned++ == 0) {
      whole_gcd = whole;
      *rg = std::fabs(a);
    } else {
      whole_gcd = std::gcd(whole_gcd, whole);
      // A 0.0 means no decimal divisor was found and is kept for the rest of the row.
      if (*rg != 0.0) *rg = mippresl_decimal_gcd(*rg, std::fabs(a), kDecimalGcdTol);
    }
    if (integral_type(ip, implied_int, k)) {
      ++out.integral;
      if (std::fabs(a - r) > (magnitude + 1) * t) out.result = -1;
    } else {
      ++*continuous_count;
    }
  }
  *g = static_cast<int>(std::min<int64_t>(whole_gcd, 2147483647));
  return out;
}

}  // namespace

// The tests read the residuals as right-hand side minus activity bound. For a less row with
// right-hand side 10 and activity from 2 to 8, smin is 8 and smax is 2, so the row is redundant; a
// least activity of 11 makes smin -1 and the row infeasible.
int mippresl_row_redundancy_test(const BbLpData *lp, int i, double t, double r) {
  const int sense = lp->row_sense[i];
  if (sense == kSenseFree || (lp->row_flags[i] & (kRowIgnored | kRowStale | kRowNonlinear)))
    return 0;
  const int n = lp->term_count[i], cmin = lp->min_finite[i], cmax = lp->max_finite[i];
  const double smin = lp->min_residual[i], smax = lp->max_residual[i];
  // Redundancy is held to a tighter tolerance than infeasibility: t = 1e-6 gives eps = 1e-8.
  const double range = std::fabs(smin - smax), eps = std::min(1e-8, t / 10);
  const bool crossed = smax - t > smin;
  if (sense == kSenseEqual) {
    if (cmin != n || cmax != n) return 0;
    if (crossed || smin < -t || smax > t) return -1;
    return n == 0 && range < r ? 1 : 0;
  }
  if (sense == kSenseLess) {
    // In a less row the maximum side counts as finite at n - 1, not n; the greater case below
    // mirrors this on its minimum side.
    const bool minfin = cmin == n, maxfin = cmax == n - 1;
    if (minfin && ((maxfin && crossed) || smin < -t)) return -1;
    if (!maxfin) return 0;
    return (minfin && range < r) || smax > -eps ? 1 : 0;
  }
  const bool maxfin = cmax == n, minfin = cmin == n - 1;
  if (maxfin && ((minfin && crossed) || smax > t)) return -1;
  if (!minfin) return 0;
  return (maxfin && range < r) || smin < eps ? 1 : 0;
}

int mippresl_row_gcd(const BbLpData *lp, const BbIpData *ip, const int32_t *col_status, int *g,
                     double *rg, int i, double t, double e, int *continuous_count,
                     const uint8_t *implied_int) {
  *g = 1;
  *rg = 1.0;
  *continuous_count = 0;
  if (lp->row_flags[i] & kRowNonlinear) return 0;
  const GcdOutcome out = scan_row_divisors(lp, ip, col_status, g, rg, i, t, e, continuous_count,
                                           implied_int, GcdScan{});
  // With a continuous column present the divisors stay as computed, and the large flag is not
  // consulted.
  if (out.scanned == 0 || out.integral < out.scanned) return out.result == -1 ? -1 : 0;
  if (!out.large) return out.result;
  *g = 1;
  *rg = 0.0;
  return 0;
}

int mippresl_row_gcd_scaled(const BbLpData *lp, const BbIpData *ip, const int32_t *col_status,
                            int *g, double *rg, double d, int i, double t, double e,
                            int *continuous_count, const uint8_t *implied_int, const double *lower,
                            const double *upper, int s) {
  *g = 1;
  *rg = 1.0;
  *continuous_count = 0;
  if (lp->row_flags[i] & kRowNonlinear) return 0;
  // The divisor d must not be zero, since each coefficient is divided by it.
  const GcdScan scan{lower, upper, s, d};
  const GcdOutcome out =
      scan_row_divisors(lp, ip, col_status, g, rg, i, t, e, continuous_count, implied_int, scan);
  if (out.scanned == 0 || out.integral < out.scanned) return out.result == -1 ? -1 : 0;
  if (out.large) {
    *g = 0;
    *rg = 0.0;
  }
  return out.result;
}

// The first scan finds c and checks the column types; the second tests the quotients. Coefficients
// 0.5 and 1.5 give c = 0.5, quotients 1 and 3, and the answer 1.
int mippresl_row_coef_multiples(const BbLpData *lp, const BbIpData *ip, const int32_t *col_status,
                                double *smallest, int i, int s, double t, double e) {
  if (lp->row_flags[i] & kRowNonlinear) return 0;
  const SparseMatrix *rw = lp->row_matrix;
  const int begin = rw->start[i], end = rw->start[i + 1];
  auto live = [&](int p) { return col_status[rw->index[p]] >= 0 && rw->index[p] != s; };
  int counted = 0, integers = 0;
  // Starting at 1 caps c, so a row of 2 and 4 is measured against 1, not 2.
  double c = 1.0;
  for (int p = begin; p < end; ++p) {
    if (!live(p) || std::fabs(rw->value[p]) <= t) continue;
    const double a = std::fabs(rw->value[p]);
    if (a > kLargeCoef) {
      *smallest = 1.0;
      return 0;
    }
    ++counted;
    if (is_integer(ip, rw->index[p])) ++integers;
    c = std::min(c, a);
  }
  if (counted == 0 || integers < counted) {
    *smallest = 1.0;
    return 0;
  }
  *smallest = c;
  int equal = 0;
  for (int p = begin; p < end; ++p) {
    // Entries of at most t, passed over in the first scan, are tested here too; a zero passes with
    // quotient 0.
    if (!live(p)) continue;
    const double a = std::fabs(rw->value[p]), q = a / c, whole = std::trunc(e + q);
    if (q > kLargeCoef || std::fabs(q - whole) > (std::fabs(whole) + 1) * t) return 0;
    if (std::fabs(a - c) < t) ++equal;
  }
  return equal == counted ? 2 : 1;
}

// The negligible test comes first, so a value below both lower thresholds gives 2. With t = 1e-6,
// N = 100 and f = 0.001, an h of 5e-8 gives 2 and 1e-4 gives 0.
int mippresl_fill_coef_test(double h, double N, double t, double f, double F, int n) {
  const double size = std::fabs(h);
  if (t * std::min(std::sqrt(t) * N, 1.0) > size) return 2;
  if (size < f * std::min(N, 1.0)) return 0;
  if (size >= std::max(N, 10.0) * F && (n > 3 || size > kLargeCoef)) return 0;
  return 1;
}
