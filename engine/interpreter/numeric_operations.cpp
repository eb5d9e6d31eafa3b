// The numeric kernels of both expression evaluators (numeric_operations.h).
#include "engine/interpreter/numeric_operations.h"

#include <algorithm>
#include <cmath>

#include "engine/interpreter/distributions.h"
#include "engine/interpreter/inverse_distributions.h"
#include "engine/language/op_codes.h"

namespace {

// Numbers this close to zero are treated as zero by the divisor checks, the logarithm checks and
// the power rule.
constexpr double kTiny = 1e-30;
constexpr double kFloorLimit = 2147483640.0;

NumericOutcome ok(double v) {
  return {v};
}
NumericOutcome domainError(double e) {
  // Evaluators have to test the domain flag and not the error value, because the error can be 0,
  // as it is in noRoutine.
  return {0.0, true, e};
}
// An @function of the operation table without its case in the routine of its group has no value
// (the operation table's test finds it).
NumericOutcome noRoutine() {
  return domainError(0.0);
}

// A statistical routine's result with its domain rule: below 0 (strict) or at or below -1e-30.
NumericOutcome statistical(double r, bool strict, bool hypergeometric) {
  // The statistical routines signal bad arguments by a negative result: a load of -1 makes
  // FERLLOSS return -10, which becomes the error -11 here. The non-strict rule lets a result
  // between -1e-30 and 0 through as a value. A result that is not a number passes under both
  // rules.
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
    // A negative base needs a whole exponent, whose parity decides the sign. fmod keeps the sign
    // of p, hence the fabs: p = -3 gives -1, then 1, so it is odd. Fractions are refused: -8 to
    // the power 0.5 has the error -|1 - 8| - |1 - 0.5| = -7.5.
    const double r = std::fabs(std::fmod(p, 2.0));
    if (r == 1.0) {
      sign = -1.0;
    } else if (r != 0.0) {
      return domainError(-std::fabs(1 - m) - std::fabs(1 - p));
    }
  }
  // With |p| at most 1 the result lies between 1/m and m, so it needs no guard.
  if (std::fabs(p) > 1) {
    const double g = m >= 1 ? m : 1 / m;
    const double h = std::fabs(p) / big_log;
    // The condition wanted is ln(g) * |p| <= big_log. Since ln(g) stays below g / 4 + 1, the first
    // test settles moderate cases without a logarithm: g = 2 is judged by 1.5 instead of 0.693.
    // The logarithm is taken only when that coarse bound fails.
    if (!((g / 4 + 1) * h <= 1 || std::log(g) * h <= 1)) {
      if (m <= 1) return ok(0.0);
      return domainError(-2 * std::fabs(p - 1));
    }
  }
  return ok(sign * std::pow(m, p));
}

// @PSN and @PSL, of one number, are worked out with the other statistical functions, whose
// auxiliary output they share.
bool isUnaryFunction(int32_t code) {
  return isOpKind(code, OpKind::kFunction) && functionArity(code) == 1 && code != kOpPsn &&
         code != kOpPsl;
}

bool isFixedArityFunction(int32_t code) {
  // Defined as the complement of the unary group, so that a function code belongs to exactly one
  // of the two routines.
  return isOpKind(code, OpKind::kFunction) && !isUnaryFunction(code);
}

int32_t functionArity(int32_t code) {
  return opArity(code);
}

NumericOutcome applyUnary(const TPOTYPE *tpo, int32_t code, double x, double *accumulator) {
  const double big_log = tpo->LNBIG;
  switch (code) {
    case kOpAbs:
      return ok(std::fabs(x));
    case kOpSin:
      return ok(std::sin(x));
    case kOpCos:
      return ok(std::cos(x));
    case kOpTan:
      return ok(std::tan(x));
    case kOpLog:
      // Subtracting 1 keeps the error well below zero even at the edge: x = 0 gives -1 and x = -2
      // gives -3.
      if (x < kTiny) return domainError(x - 1);
      return ok(std::log(x));
    case kOpExp:
      // Both ends are clamped to BIGNUM or its reciprocal, so an extreme exponent gives a value
      // and not a domain error.
      if (x <= -big_log) return ok(1 / tpo->BIGNUM);
      if (x >= big_log) return ok(tpo->BIGNUM);
      return ok(std::exp(x));
    case kOpLgm: {
      double r = 0.0;
      double error = 0.0;
      FLOGGAM(&x, &r, &error);
      if (error != 0.0) return domainError(-std::fabs(error) - 1);
      return ok(r);
    }
    // The accumulator receives the argument itself, while the sign is the result.
    case kOpSign:
      *accumulator += x;
      return ok(x > 0 ? 1.0 : (x < 0 ? -1.0 : 0.0));
    case kOpFloor:
      // Rounds toward zero, so -2.5 gives -2. Beyond the limit x is returned unchanged.
      return ok(std::fabs(x) <= kFloorLimit ? std::trunc(x) : x);
    case kOpRand: {
      double r = 0.0;
      RANDGEN(&x, &r);
      return ok(r);
    }
    case kOpSqrt:
      if (x < 0) return domainError(x - 1);
      return ok(std::sqrt(x));
    case kOpNormSInv:
      // FNORMSINV has no status and would answer -8 or 8 outside [0, 1], so the range must be
      // tested here. A p of 1.2 gives the error 0.5 - 1.2 = -0.7.
      if (x < 0) return domainError(x - 0.5);
      if (x > 1) return domainError(0.5 - x);
      return ok(FNORMSINV(&x));
    case kOpLog10:
      if (x < kTiny) return domainError(x - 1);
      return ok(std::log10(x));
    case kOpAtan:
      return ok(std::atan(x));
    case kOpAsin:
      return ok(std::asin(x));
    case kOpAcos:
      return ok(std::acos(x));
    case kOpNormSDens:
      return ok(FNORMDENS(&x));
    case kOpSinh:
      return ok(std::sinh(x));
    case kOpCosh:
      return ok(std::cosh(x));
    case kOpTanh:
      return ok(std::tanh(x));
    case kOpAsinh:
      return ok(std::asinh(x));
    case kOpAcosh:
      if (x <= 1) return domainError(x - 1.1);
      return ok(std::acosh(x));
    case kOpAtanh:
      // The function is infinite at -1 and 1, so both ends are refused along with everything
      // beyond them.
      if (x <= -1 || x >= 1) return domainError(-std::fabs(x));
      return ok(std::atanh(x));
    default:
      return noRoutine();
  }
}

// The array a holds the arguments in the order of the @function; several routines below take them
// in another order. Where aux goes to the accumulator, it is added before the result is judged, so
// it is collected even when the outcome is a domain error.
NumericOutcome applyFixedArity(int32_t code, const double *a, double *accumulator) {
  double r = 0.0;
  double aux = 0.0;
  switch (code) {
    case kOpFpa:
    case kOpFpl: {
      const double rate = a[0];
      const double periods = a[1];
      if (rate < 0 || periods < 0) {
        return domainError(-std::fabs(periods - 0.1) - std::fabs(rate - 0.1));
      }
      const double discount = std::pow(1 + rate, -periods);
      if (code == kOpFpl) return ok(discount);
      // A rate of 0 would divide 0 by 0, so the limit, the number of periods, is returned. With
      // rate 0.1 and 2 periods the discount is 0.8264 and the result 0.1736 / 0.1 = 1.736.
      return ok(rate == 0.0 ? periods : (1 - discount) / rate);
    }
    case kOpPsn:
      // Here the argument, not aux, goes to the accumulator.
      FNORMCDF(&a[0], &r, &aux);
      *accumulator += a[0];
      return ok(r);
    case kOpPsl:
      FNORMCDF(&a[0], &r, &aux);
      // The normal linear loss: the density at a[0] less a[0] times the upper tail. At 0 it is
      // 0.3989. The accumulator is left alone.
      return ok(0.3989422803 * std::exp(-a[0] * a[0] / 2) - a[0] * (1 - r));
    case kOpPbn:
      FBINOM(&a[1], &a[0], &a[2], &r, &aux);
      *accumulator += aux;
      return statistical(r, true, false);
    case kOpPel:
    case kOpPeb:
      (code == kOpPel ? FERLLOSS : FERLBUSY)(&a[0], &a[1], &r, &aux);
      *accumulator += aux;
      return statistical(r, false, false);
    case kOpPps:
    case kOpPpl: {
      double distribution = 0.0, d1 = 0.0, d2 = 0.0, loss = 0.0;
      FPOISSON(&a[0], &a[1], &distribution, &d1, &d2, &loss, &aux);
      *accumulator += aux;
      return statistical(code == kOpPps ? distribution : loss, false, false);
    }
    case kOpPfs:
      // FFINSRC takes servers, sources and load, so a[] is load, servers, sources.
      FFINSRC(&a[1], &a[2], &a[0], &r, &aux);
      *accumulator += aux;
      return statistical(r, true, false);
    case kOpPtd:
      FTDIST(&a[1], &a[0], &r, &aux);
      *accumulator += aux;
      return statistical(r, false, false);
    case kOpPcx:
      FCHISQ(&a[0], &a[1], &r, &aux);
      *accumulator += aux;
      return statistical(r, false, false);
    case kOpPfd:
      FFDIST(&a[0], &a[1], &a[2], &r, &aux);
      *accumulator += aux;
      return statistical(r, true, false);
    case kOpPhg:
      FHYPGEO(&a[0], &a[1], &a[2], &a[3], &r, &aux);
      *accumulator += aux;
      return statistical(r, false, true);
    case kOpWrap: {
      const double count = a[1];
      if (count < kTiny) return domainError(count - 1);
      // Brings a[0] into the range from 1 up to, but not including, count + 1. fmod keeps the sign
      // of its first operand, so low values need one more count: with count 12, 13 gives 1, while
      // 0 gives -1 + 1 = 0 and then 12.
      double w = std::fmod(a[0] - 1, count) + 1;
      if (w < 1) w += count;
      return ok(w);
    }
    case kOpAtan2:
      if (a[0] == 0.0 && a[1] == 0.0) {
        return domainError(-std::fabs(a[1] - 1) - std::fabs(a[0] - 1));
      }
      // a[0] is the x coordinate and a[1] the y coordinate, the reverse of the order std::atan2
      // takes.
      return ok(std::atan2(a[1], a[0]));
    case kOpNormInv: {
      const double p = a[0];
      const double sigma = a[2];
      if (p < 0) return domainError(-std::fabs(p - 0.5));
      if (p > 1) return domainError(-std::fabs(0.5 - p));
      if (sigma < 0) return domainError(sigma - 1);
      int32_t status = 0;
      r = FNORMINV(&a[0], &a[1], &a[2], &status);
      // After the range checks only a p that is not a number can still set the status, since it
      // fails every comparison above.
      if (status != 0) {
        return domainError(-std::fabs(p - 0.5) - std::fabs(sigma - 1) - std::fabs(0.5 - p));
      }
      return ok(r);
    }
    case kOpTriaInv: {
      const double p = a[0], lo = a[1], mode = a[2], hi = a[3];
      // Each term added is negative, so violations cannot cancel out and a nonzero sum means a bad
      // argument. With p = 1.2, lo = 5, mode = 3 and hi = 4 the sum is -0.7 - 1 - 2 = -3.7.
      double error = 0.0;
      if (p < 0) error += p - 0.5;
      if (p > 1) error += 0.5 - p;
      if (lo > hi) error += hi - lo;
      if (mode < lo) error += mode - lo;
      if (mode > hi) error += hi - mode;
      if (error != 0.0) return domainError(error);
      return ok(FTRIAINV(&a[0], &a[1], &a[2], &a[3]));
    }
    case kOpExpoInv: {
      int32_t status = 0;
      // Only the lower bounds are tested here; a probability above 1 is caught by the status of
      // FEXPOINV.
      if (a[0] >= 0 && a[1] >= 0) r = FEXPOINV(&a[0], &a[1], &status);
      if (a[0] < 0 || a[1] < 0 || status != 0) {
        return domainError(std::min(a[0], 0.0) + std::min(a[1], 0.0));
      }
      return ok(r);
    }
    case kOpUnifInv: {
      const double p = a[0];
      double error = a[2] < a[1] ? a[2] - a[1] : 0.0;
      if (p > 1) error += 0.5 - p;
      if (p < 0) error += p - 0.5;
      if (error != 0.0) return domainError(error);
      int32_t status = 0;
      // The status can be ignored because the checks above already cover the domain that FUNIFINV
      // tests.
      return ok(FUNIFINV(&a[0], &a[1], &a[2], &status));
    }
    case kOpLogB: {
      const double x = a[0];
      const double base = a[1];
      // Base 1 is excluded because its logarithm, the divisor, is 0.
      if (x > 0 && base > 0 && base != 1) return ok(std::log(x) / std::log(base));
      double error = std::min(x, 0.0) + std::min(base, 0.0);
      if (base == 1) error -= std::fabs(base - 2);
      return domainError(error);
    }
    default:
      return noRoutine();
  }
}

// The unary operations use only a, the right operand; b is ignored.
NumericOutcome applyArithmetic(const TPOTYPE *tpo, int32_t code, double b, double a) {
  switch (code) {
    case kOpNegate:
      return ok(-a);
    case kOpNot:
      return ok(a == 0.0 ? 1.0 : 0.0);
    case kOpAdd:
      return ok(b + a);
    case kOpSub:
      return ok(b - a);
    case kOpMul:
      return ok(b * a);
    case kOpSqr:
      return ok(a * a);
    case kOpDiv:
      if (std::fabs(a) < kTiny) return domainError(-std::fabs(1 - a));
      return ok(b / a);
    case kOpMod:
      if (std::fabs(a) < kTiny) return domainError(-std::fabs(a - 1));
      // The result takes the sign of b: -7 and 3 give -1.
      return ok(std::fmod(b, a));
    case kOpMax:
      return ok(std::max(b, a));
    case kOpMin:
      return ok(std::min(b, a));
    default:
      // Every code not listed above is computed as a power, so callers must pass only arithmetic
      // codes.
      return power(b, a, tpo->LNBIG);
  }
}

bool comparisonHolds(int32_t code, double b, double a) {
  switch (code) {
    case kOpCmpEq:
      // Comparisons are exact; a tolerance, if wanted, is up to the caller.
      return b == a;
    case kOpCmpNe:
      return b != a;
    case kOpCmpLe:
      return b <= a;
    case kOpCmpGe:
      return b >= a;
    case kOpCmpLt:
      return b < a;
    case kOpCmpGt:
      return b > a;
    case kOpAnd:
      return b != 0.0 && a != 0.0;
    // Any code not listed is treated as OR.
    default:
      return b != 0.0 || a != 0.0;
  }
}
