// The numeric kernels of both expression evaluators (numeric_operations.h).
#include "engine/interpreter/numeric_operations.h"

#include <algorithm>
#include <cmath>

#include "engine/interpreter/distributions.h"
#include "engine/interpreter/inverse_distributions.h"

namespace {

constexpr double kTiny = 1e-30;
constexpr double kFloorLimit = 2147483640.0;

NumericOutcome ok(double v) {
  return {v};
}
NumericOutcome domainError(double e) {
  return {0.0, true, e};
}

// A statistical routine's result with its domain rule: below 0 (strict) or at or below -1e-30.
// A statistical routine's result with its domain rule: below 0 (strict) or at or below -1e-30.
NumericOutcome statistical(double r, bool strict, bool hypergeometric) {
  const bool outside = strict ? r < 0 : r <= -kTiny;
  if (!outside) return ok(r);
  return domainError(hypergeometric ? -std::fabs(r) - 1 : r - 1);
}

}  // namespace

NumericOutcome power(double b, double p, double big_log) {
  if (std::fabs(b) <= kTiny) {
    if (std::fabs(p) <= kTiny) return domainError(-std::fabs(b - 1) - std::fabs(p - 1));
    return ok(b);
  }
  double sign = 1.0;
  double m = b;
  if (b < 0) {
    m = -b;
    const double r = std::fabs(std::fmod(p, 2.0));
    if (r == 1.0) {
      sign = -1.0;
    } else if (r != 0.0) {
      return domainError(-std::fabs(1 - m) - std::fabs(1 - p));
    }
  }
  if (std::fabs(p) > 1) {
    const double g = m >= 1 ? m : 1 / m;
    const double h = std::fabs(p) / big_log;
    if (!((g / 4 + 1) * h <= 1 || std::log(g) * h <= 1)) {
      if (m <= 1) return ok(0.0);
      return domainError(-2 * std::fabs(p - 1));
    }
  }
  return ok(sign * std::pow(m, p));
}

bool isUnaryFunction(int32_t code) {
  switch (code) {
    case 51:
    case 52:
    case 53:
    case 54:
    case 55:
    case 56:
    case 70:
    case 71:
    case 72:
    case 77:
    case 81:
    case 107:
    case 108:
    case 111:
    case 112:
    case 113:
    case 114:
    case 120:
    case 121:
    case 122:
    case 123:
    case 124:
    case 125:
      return true;
    default:
      return false;
  }
}

bool isFixedArityFunction(int32_t code) {
  return (code >= 57 && code <= 69) || code == 73 || code == 74 || code == 110 ||
         (code >= 115 && code <= 118) || code == 126;
}

int32_t functionArity(int32_t code) {
  switch (code) {
    case 59:
    case 60:
      return 1;
    case 61:
    case 66:
    case 69:
    case 115:
    case 118:
      return 3;
    case 73:
    case 116:
      return 4;
    default:
      return 2;
  }
}

NumericOutcome applyUnary(const TPOTYPE *tpo, int32_t code, double x, double *accumulator) {
  const double big_log = tpo->LNBIG;
  switch (code) {
    case 51:
      return ok(std::fabs(x));
    case 52:
      return ok(std::sin(x));
    case 53:
      return ok(std::cos(x));
    case 54:
      return ok(std::tan(x));
    case 55:
      if (x < kTiny) return domainError(x - 1);
      return ok(std::log(x));
    case 56:
      if (x <= -big_log) return ok(1 / tpo->BIGNUM);
      if (x >= big_log) return ok(tpo->BIGNUM);
      return ok(std::exp(x));
    case 70: {
      double r = 0.0;
      double error = 0.0;
      FLOGGAM(&x, &r, &error);
      if (error != 0.0) return domainError(-std::fabs(error) - 1);
      return ok(r);
    }
    case 71:
      *accumulator += x;
      return ok(x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0));
    case 72:
      return ok(std::fabs(x) <= kFloorLimit ? std::trunc(x) : x);
    case 77: {
      double r = 0.0;
      RANDGEN(&x, &r);
      return ok(r);
    }
    case 81:
      if (x < 0) return domainError(x - 1);
      return ok(std::sqrt(x));
    case 107:
      if (x < 0) return domainError(x - 0.5);
      if (x > 1) return domainError(0.5 - x);
      return ok(FNORMSINV(&x));
    case 108:
      if (x < kTiny) return domainError(x - 1);
      return ok(std::log10(x));
    case 111:
      return ok(std::atan(x));
    case 112:
      return ok(std::asin(x));
    case 113:
      return ok(std::acos(x));
    case 114:
      return ok(FNORMDENS(&x));
    case 120:
      return ok(std::sinh(x));
    case 121:
      return ok(std::cosh(x));
    case 122:
      return ok(std::tanh(x));
    case 123:
      return ok(std::asinh(x));
    case 124:
      if (x <= 1) return domainError(x - 1.1);
      return ok(std::acosh(x));
    default:
      if (x <= -1 || x >= 1) return domainError(-std::fabs(x));
      return ok(std::atanh(x));
  }
}

NumericOutcome applyFixedArity(int32_t code, const double *a, double *accumulator) {
  double r = 0.0;
  double aux = 0.0;
  switch (code) {
    case 57:
    case 58: {
      const double rate = a[0];
      const double periods = a[1];
      if (rate < 0 || periods < 0) {
        return domainError(-std::fabs(periods - 0.1) - std::fabs(rate - 0.1));
      }
      const double discount = std::pow(1 + rate, -periods);
      if (code == 58) return ok(discount);
      return ok(rate == 0.0 ? periods : (1 - discount) / rate);
    }
    case 59:
      FNORMCDF(&a[0], &r, &aux);
      *accumulator += a[0];
      return ok(r);
    case 60:
      FNORMCDF(&a[0], &r, &aux);
      return ok(0.3989422803 * std::exp(-a[0] * a[0] / 2) - a[0] * (1 - r));
    case 61:
      FBINOM(&a[1], &a[0], &a[2], &r, &aux);
      *accumulator += aux;
      return statistical(r, true, false);
    case 62:
    case 63:
      (code == 62 ? FERLLOSS : FERLBUSY)(&a[0], &a[1], &r, &aux);
      *accumulator += aux;
      return statistical(r, false, false);
    case 64:
    case 65: {
      double distribution = 0.0, d1 = 0.0, d2 = 0.0, loss = 0.0;
      FPOISSON(&a[0], &a[1], &distribution, &d1, &d2, &loss, &aux);
      *accumulator += aux;
      return statistical(code == 64 ? distribution : loss, false, false);
    }
    case 66:
      FFINSRC(&a[1], &a[2], &a[0], &r, &aux);
      *accumulator += aux;
      return statistical(r, true, false);
    case 67:
      FTDIST(&a[1], &a[0], &r, &aux);
      *accumulator += aux;
      return statistical(r, false, false);
    case 68:
      FCHISQ(&a[0], &a[1], &r, &aux);
      *accumulator += aux;
      return statistical(r, false, false);
    case 69:
      FFDIST(&a[0], &a[1], &a[2], &r, &aux);
      *accumulator += aux;
      return statistical(r, true, false);
    case 73:
      FHYPGEO(&a[0], &a[1], &a[2], &a[3], &r, &aux);
      *accumulator += aux;
      return statistical(r, false, true);
    case 74: {
      const double count = a[1];
      if (count < kTiny) return domainError(count - 1);
      double w = std::fmod(a[0] - 1, count) + 1;
      if (w < 1) w += count;
      return ok(w);
    }
    case 110:
      if (a[0] == 0.0 && a[1] == 0.0) {
        return domainError(-std::fabs(a[1] - 1) - std::fabs(a[0] - 1));
      }
      return ok(std::atan2(a[1], a[0]));
    case 115: {
      const double p = a[0];
      const double sigma = a[2];
      if (p < 0) return domainError(-std::fabs(p - 0.5));
      if (p > 1) return domainError(-std::fabs(0.5 - p));
      if (sigma < 0) return domainError(sigma - 1);
      int32_t status = 0;
      r = FNORMINV(&a[0], &a[1], &a[2], &status);
      if (status != 0) {
        return domainError(-std::fabs(p - 0.5) - std::fabs(sigma - 1) - std::fabs(0.5 - p));
      }
      return ok(r);
    }
    case 116: {
      const double p = a[0], lo = a[1], mode = a[2], hi = a[3];
      double error = 0.0;
      if (p < 0) error += p - 0.5;
      if (p > 1) error += 0.5 - p;
      if (lo > hi) error += hi - lo;
      if (mode < lo) error += mode - lo;
      if (mode > hi) error += hi - mode;
      if (error != 0.0) return domainError(error);
      return ok(FTRIAINV(&a[0], &a[1], &a[2], &a[3]));
    }
    case 117: {
      int32_t status = 0;
      if (a[0] >= 0 && a[1] >= 0) r = FEXPOINV(&a[0], &a[1], &status);
      if (a[0] < 0 || a[1] < 0 || status != 0) {
        return domainError(std::min(a[0], 0.0) + std::min(a[1], 0.0));
      }
      return ok(r);
    }
    case 118: {
      const double p = a[0];
      double error = a[2] < a[1] ? a[2] - a[1] : 0.0;
      if (p > 1) error += 0.5 - p;
      if (p < 0) error += p - 0.5;
      if (error != 0.0) return domainError(error);
      int32_t status = 0;
      return ok(FUNIFINV(&a[0], &a[1], &a[2], &status));
    }
    default: {
      const double x = a[0];
      const double base = a[1];
      if (x > 0 && base > 0 && base != 1) return ok(std::log(x) / std::log(base));
      double error = std::min(x, 0.0) + std::min(base, 0.0);
      if (base == 1) error -= std::fabs(base - 2);
      return domainError(error);
    }
  }
}

NumericOutcome applyArithmetic(const TPOTYPE *tpo, int32_t code, double b, double a) {
  switch (code) {
    case 21:
      return ok(-a);
    case 22:
      return ok(a == 0.0 ? 1.0 : 0.0);
    case 31:
      return ok(b + a);
    case 32:
      return ok(b - a);
    case 33:
      return ok(b * a);
    case 83:
      return ok(a * a);
    case 34:
      if (std::fabs(a) < kTiny) return domainError(-std::fabs(1 - a));
      return ok(b / a);
    case 84:
      if (std::fabs(a) < kTiny) return domainError(-std::fabs(a - 1));
      return ok(std::fmod(b, a));
    case 44:
      return ok(std::max(b, a));
    case 45:
      return ok(std::min(b, a));
    default:
      return power(b, a, tpo->LNBIG);
  }
}

bool comparisonHolds(int32_t code, double b, double a) {
  switch (code) {
    case 36:
      return b == a;
    case 37:
      return b != a;
    case 38:
      return b <= a;
    case 39:
      return b >= a;
    case 40:
      return b < a;
    case 41:
      return b > a;
    case 42:
      return b != 0.0 && a != 0.0;
    default:
      return b != 0.0 || a != 0.0;
  }
}
