// What the distribution routines share: the normal distribution function and density in the
// form every routine uses, and the single-precision steps that define the published values.
#ifndef ENGINE_INTERPRETER_DISTRIBUTION_SUPPORT_H
#define ENGINE_INTERPRETER_DISTRIBUTION_SUPPORT_H

#include <cmath>

namespace distribution {

inline constexpr double kSqrt2Pi = 2.5066282749176025;
inline constexpr double kInvSqrt2Pi = 0.3989422803;

// The normal density at z, as the rational approximation below uses it.
inline double normalDensity(double z) {
  return kInvSqrt2Pi * std::exp(-z * z / 2.0);
}

// The standard normal distribution function by the polynomial approximation 26.2.17 of the
// Handbook of Mathematical Functions (absolute error below 7.5e-8). Beyond 8 the argument is
// clipped, so the function is flat there.
inline double normalCdf(double x) {
  const double z = std::fmin(std::fabs(x), 8.0);
  const double t = 1.0 / (1.0 + 0.2316419 * z);
  const double poly =
      t *
      (0.31938153 + t * (-0.356563782 + t * (1.781477937 + t * (-1.821255978 + 1.330274429 * t))));
  const double q = std::fmax(1.0 - normalDensity(z) * poly, 0.5);
  return x >= 0.0 ? q : 1.0 - q;
}

// A square root kept in single precision, as the published values were computed.
inline double singleSqrt(double x) {
  return static_cast<double>(static_cast<float>(std::sqrt(x)));
}

inline double single(double x) {
  return static_cast<double>(static_cast<float>(x));
}

}  // namespace distribution

#endif
