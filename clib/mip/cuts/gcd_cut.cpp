// The common-divisor cut: the divisor search and the rounded cut.
#include "mip/cuts/gcd_cut.h"

#include <cmath>

#include "mip/context/cut_arith.h"
#include "mip/cuts/rounding_cut_measures.h"

namespace {

// Entry marks.
constexpr int kMarkPlain = 0;
constexpr int kMarkFractional = 2;  // an integer entry with a kept fractional coefficient
constexpr int kMarkUnit = 3;        // an integer entry whose coefficient is +-1

constexpr double kIntegralTol = 1e-10;
// Coefficients at or beyond this give no cut.
constexpr double kHugeCoef = 1e8;
// A negative fractional coefficient of an entry this near its lower end is dropped.
constexpr double kNearLower = 0.01;
// The usable fractions of the divided right-hand side lie strictly between these.
constexpr double kFractionLow = 0.001;
constexpr double kFractionHigh = 0.9999;
// A single divisor of the whole row must stay below this unless two integer entries share it.
constexpr double kLoneDivisorLimit = 1000;

// The smallest integer not below w - (|w| + 1) 1e-6; w itself from 1e8 up.
double ceil_tol(double w) {
  if (!(std::fabs(w) < kHugeCoef)) return w;
  return std::ceil(w - (std::fabs(w) + 1) * 1e-6);
}

bool is_integral(double v) {
  return std::fabs(v - std::round(v)) <= kIntegralTol;
}

// The row read as sum a_k y_k >= beta.
struct GcdRow {
  RoundingRow row;
  double beta;
  double *cut;
  int *marks;
};

// What the scan finds: K integral integer coefficients with their divisor h, whether a
// fractional one is kept (F), the integer entries left nonzero (I).
struct GcdScan {
  int integral = 0;
  long long h = 0;
  bool fractional = false;
  int nonzero_int = 0;
};

// Copies the row to the cut, drops negative fractional terms that may go, marks the kept ones.
// False when an integer coefficient is too large.
bool scan_row(GcdRow *g, GcdScan *s) {
  const RoundingRow &row = g->row;
  for (int k = 0; k < row.n; ++k) {
    const double a = row.a[k];
    g->cut[k] = a;
    g->marks[k] = kMarkPlain;
    if (a == 0 || !rounding_is_integer_like(row, k)) continue;
    if (!(std::fabs(a) < kHugeCoef)) return false;
    if (is_integral(a)) {
      ++s->integral;
      s->h = divbandb_gcd(static_cast<int>(s->h), static_cast<int>(std::round(std::fabs(a))));
    } else if (a < 0 && (rounding_plain_value(row, k) < kNearLower || std::fabs(a) < 1)) {
      g->cut[k] = 0;
    } else {
      g->marks[k] = kMarkFractional;
      s->fractional = true;
    }
  }
  for (int k = 0; k < row.n; ++k)
    s->nonzero_int += g->cut[k] != 0 && rounding_is_integer_like(row, k);
  return true;
}

// The cut over the divisor g with the fraction f0 of the rounded-up quotient: continuous entries
// at their rounding coefficient, integer entries as `integer_coef` gives them.
template <class IntegerCoef>
void write_cut(GcdRow *g, double f0, IntegerCoef integer_coef) {
  const RoundingRow &row = g->row;
  for (int k = 0; k < row.n; ++k) {
    const double a = g->cut[k];
    if (rounding_is_integer_like(row, k))
      g->cut[k] = integer_coef(k, a);
    else
      g->cut[k] = a > 0 ? a / (1 - f0) : 0;
  }
}

// The divisor u of the integral coefficients other than +-1, with the unit and fractional
// entries rounded up to its multiples. True when it gave the cut.
bool partial_divisor_cut(GcdRow *g, double *cut_rhs) {
  const RoundingRow &row = g->row;
  long long u = 0;
  for (int k = 0; k < row.n; ++k) {
    const double c = g->cut[k];
    if (c == 0 || !rounding_is_integer_like(row, k) || g->marks[k] != kMarkPlain) continue;
    if (std::fabs(std::fabs(c) - 1) <= kIntegralTol) {
      g->marks[k] = kMarkUnit;
    } else if (std::fabs(c) < kHugeCoef) {
      u = divbandb_gcd(static_cast<int>(u), static_cast<int>(std::round(std::fabs(c))));
    }
  }
  if (u <= 1) return false;
  const double ud = static_cast<double>(u);
  const double w = g->beta / ud, C = ceil_tol(w), f0 = C - w;
  if (!(f0 > kFractionLow && f0 < kFractionHigh)) return false;
  write_cut(g, f0, [&](int k, double a) {
    if (g->marks[k] == kMarkPlain) return a;
    const double up = ceil_tol(a / ud) * ud;
    return a <= 0 ? up : std::fmin(up, a / (1 - f0));
  });
  *cut_rhs = ud * C;
  return true;
}

// Every odd integer coefficient raised by one; a raised entry that is neither at its lower end
// nor able to keep the raised value leaves the row (a positive one at its upper end).
void make_even(GcdRow *g) {
  const RoundingRow &row = g->row;
  for (int k = 0; k < row.n; ++k) {
    const double a = g->cut[k];
    if (a == 0 || !rounding_is_integer_like(row, k)) continue;
    const double even = std::fmod(std::fabs(a), 2.0) == 0 ? a : a + 1;
    if (!(std::fabs(even - a) >= kFractionLow * std::fabs(a))) continue;
    const double v = rounding_plain_value(row, k), r = row.u[k];
    if (v < kFractionLow) {
      g->cut[k] = even;
    } else if (r >= kHugeCoef || r < v + kFractionLow) {
      g->cut[k] = a > 0 ? even : 0;
    } else {
      g->cut[k] = 0;
      if (a > 0) g->beta -= a * r;
    }
  }
}

// The divisor of the whole row (0: none).
long long whole_row_divisor(GcdRow *g, const GcdScan &s) {
  if (s.h <= 0) return 0;
  if (s.nonzero_int < 2 || s.h > 1) {
    const bool usable = !s.fractional && (s.nonzero_int > 1 || s.h < kLoneDivisorLimit);
    return usable ? s.h : 0;
  }
  if (s.fractional) return 0;
  if (ceil_tol(g->beta) - g->beta > kFractionLow) return 1;
  make_even(g);
  return 2;
}

bool whole_row_cut(GcdRow *g, const GcdScan &s, double *cut_rhs) {
  const long long divisor = whole_row_divisor(g, s);
  if (divisor <= 0) return false;
  const double d = static_cast<double>(divisor);
  const double w = g->beta / d, C = ceil_tol(w), f0 = C - w;
  if (f0 <= kFractionLow || f0 >= kFractionHigh) return false;
  write_cut(g, f0, [](int, double a) { return a; });
  *cut_rhs = d * C;
  return true;
}

void negate(double *v, int n) {
  for (int k = 0; k < n; ++k) v[k] = -v[k];
}

}  // namespace

void divbandb_gcd_cut(MipBnbContext *ctx, int count, double *coefs, double rhs, int direction,
                      const double *ranges, double *cut, double *cut_rhs, const int *cols,
                      int *sense, const double *x, const double *slacks, const double *lower,
                      int *marks, int room) {
  *sense = 0;
  if (count < 1 || room < count) return;
  const bool less = direction >= 0;
  if (less) negate(coefs, count);
  GcdRow g{
      rounding_row(ctx, nullptr, count, const_cast<int *>(cols), coefs, ranges, x, slacks, lower),
      less ? -rhs : rhs, cut, marks};
  GcdScan s;
  bool made = false;
  if (scan_row(&g, &s)) {
    const bool partial = (s.h == 1 || s.fractional) && s.nonzero_int > 0 && s.integral > 0;
    made = (partial && partial_divisor_cut(&g, cut_rhs)) || whole_row_cut(&g, s, cut_rhs);
  }
  if (less) negate(coefs, count);
  if (!made) return;
  *sense = -1;
  if (less) {
    negate(cut, count);
    *cut_rhs = -*cut_rhs;
    *sense = 1;
  }
}
