// The inverse distribution functions (see inverse_distributions.h): each entry is a thin layer
// over a core routine that checks the arguments and returns the status.
#include "engine/interpreter/inverse_distributions.h"

#include <cmath>

#include "engine/interpreter/distribution_support.h"

namespace {

struct Inverse {
  double value;
  int32_t status;
};

Inverse failed(double penalty) {
  return {penalty, kInverseDomainError};
}

Inverse normalQuantile(double p, double mean, double deviation) {
  const double d = p > 0.5 ? 1.0 - p : p;
  const double d2 = d * d;
  double z = 8.0;
  if (d > 1e-18) {
    const double y = std::sqrt(-std::log(d2));
    const double num =
        -0.322232431088 +
        y * (-1.0 + y * (-0.342242088547 + y * (-0.0204231210245 + y * -0.0000453642210148)));
    const double den =
        0.099348462606 +
        y * (0.588581570495 + y * (0.531103462366 + y * (0.10353775285 + y * 0.0038560700634)));
    z = y + num / den;
  }
  if (p < 0.5) z = -z;
  return {z * deviation + mean, std::isnan(d2) ? kInverseDomainError : 0};
}

// The penalty terms of a probability outside [0, 1], added to *e; true when there was one.
bool probabilityPenalty(double p, double *e) {
  if (p < 0.0) *e += p;
  if (p > 1.0) *e += 1.0 - p;
  return p < 0.0 || p > 1.0;
}

Inverse triangularQuantile(double p, double a, double c, double b) {
  // Every term of the penalty is negative: the distance of the mode below a counts as c - a.
  double e = 0.0;
  if (c < a) e += c - a;
  if (c > b) e += b - c;
  const bool bad_p = probabilityPenalty(p, &e);
  if (bad_p || c < a || c > b) return failed(b == a ? b : e);
  if (b == a) return {a, 0};
  if (p > (c - a) / (b - a)) return {b - std::sqrt((b - c) * (b - a) * (1.0 - p)), 0};
  return {a + std::sqrt((c - a) * (b - a) * p), 0};
}

Inverse exponentialQuantile(double p, double mean) {
  double e = mean < 0.0 ? mean : 0.0;
  if (probabilityPenalty(p, &e) || mean < 0.0) return failed(e);
  const double d = 1.0 - p == 0.0 ? 1e-11 : 1.0 - p;
  return {-mean * std::log(d), 0};
}

Inverse uniformQuantile(double p, double a, double b) {
  double e = b < a ? b - a : 0.0;
  if (probabilityPenalty(p, &e) || b < a) return failed(e);
  return {a + (b - a) * p, 0};
}

}  // namespace

double FNORMSINV(const double *p) {
  return normalQuantile(*p, 0.0, 1.0).value;
}

double FNORMINV(const double *p, const double *mean, const double *deviation, int32_t *status) {
  const Inverse r = normalQuantile(*p, *mean, *deviation);
  *status = r.status;
  return r.value;
}

double FTRIAINV(const double *p, const double *a, const double *c, const double *b) {
  return triangularQuantile(*p, *a, *c, *b).value;
}

double FEXPOINV(const double *p, const double *mean, int32_t *status) {
  const Inverse r = exponentialQuantile(*p, *mean);
  *status = r.status;
  return r.value;
}

double FUNIFINV(const double *p, const double *a, const double *b, int32_t *status) {
  const Inverse r = uniformQuantile(*p, *a, *b);
  *status = r.status;
  return r.value;
}

double FNORMDENS(const double *x) {
  return distribution::normalDensity(std::fmin(std::fabs(*x), 8.0));
}
