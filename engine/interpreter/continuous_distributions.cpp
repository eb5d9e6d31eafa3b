// The normal, Student t, chi-square and F distributions, the log-gamma function and @RAND's
// generator (see distributions.h). The t, chi-square and F functions use the exact finite
// series for integer degrees of freedom (Handbook of Mathematical Functions 26.7.3-4, 26.6.4-5
// and 26.6.8; the chi-square integral of ACM algorithm 299) and interpolate between integers.
#include <cmath>
#include <cstdint>

#include "engine/interpreter/distribution_support.h"
#include "engine/interpreter/distributions.h"

using distribution::normalCdf;
using distribution::single;
using distribution::singleSqrt;

namespace {

constexpr double kTwoOverPi = 0.6366197723675813;
// Beyond these degrees of freedom the t and chi-square distributions are taken as normal.
constexpr double kNormalDegrees = 2.14748e8;
constexpr double kTNormalInteger = 99999.0;
constexpr double kWeightCut = 1e-8;
constexpr double kLnSqrtPi = 0.5723649263381958;
constexpr double kInvSqrtPi = 0.564189612865448;
// Half the chi-square argument above which the series is summed in logarithms.
constexpr double kChiLogSeries = 20.0;

// f(trunc nu + 1) * frac(nu) + f(trunc nu) * (1 - frac(nu)), a corner left out when its weight is
// 1e-8 or less.
template <class F>
double interpolateDegrees(double nu, F f) {
  const double n = std::trunc(nu);
  const double w = nu - n;
  double result = 0.0;
  if (w > kWeightCut) result += w * f(n + 1.0);
  if (1.0 - w > kWeightCut) result += (1.0 - w) * f(n);
  return result;
}

// P(T <= x) for n (integer) degrees of freedom.
double tInteger(double x, double n) {
  if (n > kTNormalInteger) return normalCdf(x);
  const double t = std::fabs(x) / singleSqrt(n);
  const double c = 1.0 / (1.0 + t * t);
  double tail;
  if (std::fmod(n, 2.0) == 0.0) {
    double term = t * std::sqrt(c);
    double sum = term;
    for (double i = 2.0; i <= n - 2.0; i += 2.0) {
      term *= c * (i - 1.0) / i;
      sum += term;
    }
    tail = 1.0 - sum;
  } else {
    tail = 1.0 - kTwoOverPi * std::atan(t);
    if (n > 1.0) {
      double term = c * t * kTwoOverPi;
      double sum = term;
      for (double i = 3.0; i <= n - 2.0; i += 2.0) {
        term *= c * (i - 1.0) / i;
        sum += term;
      }
      tail -= sum;
    }
  }
  tail = std::fmax(tail, 0.0);
  return x >= 0.0 ? 1.0 - tail / 2.0 : tail / 2.0;
}

// P(X <= x) for chi-square with n (integer) degrees of freedom.
double chiInteger(double n, double x) {
  if (x <= 0.0) return 0.0;
  const double spread = 5.0 * std::sqrt(2.0 * n);
  if (x <= n - spread) return 0.0;
  if (x >= n + spread) return 1.0;
  const double a = x / 2.0;
  const bool even = std::fmod(n, 2.0) == 0.0;
  const double y = std::exp(-a);
  double tail = even ? y : 2.0 * normalCdf(-std::sqrt(x));
  if (n > 2.0) {
    const double last = (n - 1.0) / 2.0;
    double z = even ? 1.0 : 0.5;
    if (a > kChiLogSeries) {
      double e = even ? 0.0 : kLnSqrtPi;
      const double c = std::log(a);
      for (; z <= last; z += 1.0) {
        e += std::log(z);
        tail += std::exp(c * z - a - e);
      }
    } else {
      double e = even ? 1.0 : kInvSqrtPi / std::sqrt(a);
      double c = 0.0;
      for (; z <= last; z += 1.0) {
        e *= a / z;
        c += e;
      }
      tail += c * y;
    }
  }
  return 1.0 - tail;
}

// 1 + r1 w + r1 (r1 + 2) / (2 * 4) w^2 + ... up to the power (last - 2) / 2, for the series
// 26.6.4 and 26.6.5: r1 is the other degrees of freedom, last the even ones.
double evenFSeries(double other, double even_nu, double w) {
  double term = 1.0;
  double sum = 1.0;
  for (double i = 2.0; i <= even_nu - 2.0; i += 2.0) {
    term *= (other + i - 2.0) / i * w;
    sum += term;
  }
  return sum;
}

// P(F <= x) for integer degrees of freedom n1, n2.
double fInteger(double n1, double n2, double x) {
  const double z = n1 * x / n2;
  const double c = 1.0 / (1.0 + z);  // cos^2 of the angle of 26.6.8
  const double s = 1.0 - c;          // its sin^2
  if (std::fmod(n1, 2.0) == 0.0) {
    return 1.0 - std::pow(c, n2 / 2.0) * evenFSeries(n2, n1, s);
  }
  if (std::fmod(n2, 2.0) == 0.0) {
    return std::pow(s, n1 / 2.0) * evenFSeries(n1, n2, c);
  }
  // Both odd: Q = 1 - A(t | n2) + beta(n1, n2).
  const double theta = std::atan(std::sqrt(z));
  const double sin_t = std::sqrt(s);
  const double cos_t = std::sqrt(c);
  double a = 0.6366197466850281 * theta;
  double coef = 0.6366197466850281;  // (2/sqrt(pi)) Gamma((n2 + 1)/2) / Gamma(n2/2) for n2 = 1
  if (n2 > 1.0) {
    double term = cos_t;
    double sum = term;
    for (double i = 3.0; i <= n2 - 2.0; i += 2.0) {
      term *= c * (i - 1.0) / i;
      sum += term;
    }
    a += 0.6366197466850281 * sin_t * sum;
    for (double i = 1.0; i < n2; i += 2.0) coef *= (i + 1.0) / i;
  }
  double beta = 0.0;
  if (n1 > 1.0) {
    double term = 1.0;
    double sum = 1.0;
    for (double i = 3.0; i <= n1 - 2.0; i += 2.0) {
      term *= (n2 + i - 2.0) / i * s;
      sum += term;
    }
    beta = coef * sin_t * std::pow(cos_t, n2) * sum;
  }
  return a - beta;
}

// The integer routine at the corners around (nu1, nu2), interpolated over the unit square.
double fCorners(double nu1, double nu2, double x) {
  const double n1 = std::trunc(nu1);
  const double n2 = std::trunc(nu2);
  const double f1 = single(nu1 - n1);
  const double f2 = single(nu2 - n2);
  const double s = f1 + f2;
  if (s > 0.99999999) {
    const double p10 = fInteger(n1 + 1.0, n2, x);
    const double p01 = fInteger(n1, n2 + 1.0, x);
    if (s <= 1.00000001) return (f1 * p10 + f2 * p01) / s;
    const double p11 = fInteger(n1 + 1.0, n2 + 1.0, x);
    return p11 * (s - 1.0) + (f1 * p10 + f2 * p01) * (2.0 - s) / s;
  }
  double w10 = f1 > kWeightCut ? f1 : 0.0;
  double w01 = f2 > kWeightCut ? f2 : 0.0;
  double result = (1.0 - w10 - w01) * fInteger(n1, n2, x);
  if (w10 > 0.0) result += w10 * fInteger(n1 + 1.0, n2, x);
  if (w01 > 0.0) result += w01 * fInteger(n1, n2 + 1.0, x);
  return result;
}

}  // namespace

void FNORMCDF(const double *x, double *result, double *aux) {
  *result = normalCdf(*x);
  *aux = *x;
}

void FLOGGAM(const double *x, double *result, double *error) {
  const double v = std::fmin(*x, 1e31);
  if (v <= 8e-8) {
    *result = 16.635549545288086;
    *error = 1.00000008 - v;
    return;
  }
  // Shift the argument to 7 or more, where the Stirling series is accurate.
  double y = v;
  double correction = 0.0;
  if (v < 7.0) {
    double product = 1.0;
    for (; y < 7.0; y += 1.0) product *= y;
    correction = -std::log(product);
  }
  const double z = 1.0 / (y * y);
  *result = (y - 0.5) * std::log(y) + 0.918938533204673 - y + correction +
            (0.083333333333333 +
             z * (-0.002777777777778 + z * (0.000793650793651 - 0.000595238095238 * z))) /
                y;
  *error = 0.0;
}

void FTDIST(const double *x, const double *nu, double *result, double *aux) {
  if (*nu < 1.0) {
    *result = *nu - 1.0;
    *aux = 1.0 - *nu;
    return;
  }
  if (*nu >= kNormalDegrees) {
    *result = normalCdf(*x);
  } else {
    *result = interpolateDegrees(*nu, [x](double n) { return tInteger(*x, n); });
  }
  *aux = std::fabs(*x) > 3.0 ? *x : 0.0;
}

void FCHISQ(const double *nu, const double *x, double *result, double *aux) {
  if (*nu < 1.0) {
    *result = *nu - 1.0;
    *aux = 1.0 - *nu;
    return;
  }
  *aux = *x - *nu;
  if (*nu >= kNormalDegrees) {
    *result = normalCdf((*x - *nu) / std::sqrt(2.0 * *nu));
    return;
  }
  *result = interpolateDegrees(*nu, [x](double n) { return chiInteger(n, *x); });
}

void FFDIST(const double *nu1, const double *nu2, const double *x, double *result, double *aux) {
  double v = *nu1 >= 1.0 ? 0.0 : *nu1 - 1.0;
  if (*nu2 < 1.0) v += *nu2 - 1.0;
  if (v < 0.0) {
    *result = v;
    *aux = 0.0;
    return;
  }
  *aux = (*nu1 + *nu2) * (*x - 1.0);
  double unused = 0.0;
  if (*x <= 0.0) {
    *result = 0.0;
  } else if (*nu1 > 9999999.0 || *nu2 > 9999999.0) {
    *result = *x > 1.0 ? 1.0 : 0.0;
  } else if (*nu1 >= 500.0 && *nu2 >= 500.0) {
    *result = normalCdf((*x - 1.0) / std::sqrt(2.0 / *nu1 + 2.0 / *nu2));
  } else if (*nu2 >= 750.0 * *nu1) {
    const double chi = *nu1 * *x;
    FCHISQ(nu1, &chi, result, &unused);
  } else if (*nu1 >= 750.0 * *nu2) {
    const double chi = *nu2 / *x;
    FCHISQ(nu2, &chi, result, &unused);
    *result = 1.0 - *result;
  } else {
    *result = fCorners(*nu1, *nu2, *x);
  }
}

void RANDGEN(double *seed, double *result) {
  constexpr int64_t kModulus = 2147483647;  // 2^31 - 1
  *seed = std::fabs(*seed) - std::trunc(std::fabs(*seed));
  const double scaled = std::trunc(*seed * 2147483648.0);
  int64_t c = scaled < 1.0 || scaled > 2147483646.0 ? 1 : static_cast<int64_t>(scaled);
  // Each product modulo 2^31 - 1 by the quotient-remainder decomposition, so that no
  // intermediate leaves 32 bits.
  const auto step = [](int64_t value, int64_t factor, int64_t quotient, int64_t remainder) {
    int64_t next = factor * (value % quotient) - remainder * (value / quotient);
    return next < 0 ? next + kModulus : next;
  };
  c = step(c, 21309, 100778, 5245);
  c = step(c, 34865, 61594, 8837);
  *result = static_cast<double>(c) / 2147483648.0;
}
