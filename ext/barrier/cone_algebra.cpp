// Second-order cone algebra for the interior-point iterations (see cone_algebra.h).
#include "ext/barrier/cone_algebra.h"

#include <cmath>

namespace barrier {
namespace {

double tail_dot(const double *a, const double *b, int q) {
  double sum = 0.0;
  for (int i = 1; i < q; ++i) sum += a[i] * b[i];
  return sum;
}

// x0^2 - |x_bar|^2 formed as a product, which keeps its accuracy near the boundary.
double cone_det(const double *x, int q) {
  const double tail = std::sqrt(tail_dot(x, x, q));
  return (x[0] - tail) * (x[0] + tail);
}

}  // namespace

void jordan_product(const double *a, const double *b, int q, double *out) {
  out[0] = a[0] * b[0] + tail_dot(a, b, q);
  for (int i = 1; i < q; ++i) out[i] = a[0] * b[i] + b[0] * a[i];
}

void arrow_solve(const double *lambda, const double *r, int q, double *out) {
  const double l0 = lambda[0];
  out[0] = (l0 * r[0] - tail_dot(lambda, r, q)) / cone_det(lambda, q);
  for (int i = 1; i < q; ++i) out[i] = (r[i] - out[0] * lambda[i]) / l0;
}

double cone_step(const double *x, const double *dx, int q) {
  // f(alpha) = det(x + alpha dx) = a alpha^2 + 2 b alpha + c with c > 0; the step ends at the
  // first positive root of f.
  const double a = dx[0] * dx[0] - tail_dot(dx, dx, q);
  const double b = x[0] * dx[0] - tail_dot(x, dx, q);
  const double c = cone_det(x, q);
  if (q == 1) return dx[0] < 0.0 ? -x[0] / dx[0] : HUGE_VAL;
  const double disc = b * b - a * c;
  if (a < 0.0 || (b < 0.0 && disc >= 0.0)) return c / (-b + std::sqrt(std::fmax(disc, 0.0)));
  return HUGE_VAL;
}

bool NtScaling::compute(const double *x, const double *s, int q) {
  const double det_x = cone_det(x, q), det_s = cone_det(s, q);
  if (!(x[0] > 0.0 && s[0] > 0.0 && det_x > 0.0 && det_s > 0.0)) return false;
  const double nx = std::sqrt(det_x), ns = std::sqrt(det_s);
  double xs = 0.0;
  for (int i = 0; i < q; ++i) xs += (x[i] / nx) * (s[i] / ns);
  const double gamma = std::sqrt(0.5 * (1.0 + xs));
  eta_ = std::sqrt(ns / nx);
  w_.resize(q);
  w_[0] = (s[0] / ns + x[0] / nx) / (2.0 * gamma);
  for (int i = 1; i < q; ++i) w_[i] = (s[i] / ns - x[i] / nx) / (2.0 * gamma);
  lambda_.resize(q);
  apply_w(x, lambda_.data());
  return std::isfinite(eta_) && std::isfinite(w_[0]);
}

// out = factor * Wbar u for sign +1, factor * J Wbar J u for sign -1.
void NtScaling::apply_bar(const double *u, double sign, double factor, double *out) const {
  const int q = static_cast<int>(w_.size());
  const double wu = tail_dot(w_.data(), u, q);
  const double u0 = u[0];
  out[0] = factor * (w_[0] * u0 + sign * wu);
  const double coef = u0 + sign * wu / (1.0 + w_[0]);
  for (int i = 1; i < q; ++i) out[i] = factor * (u[i] + sign * coef * w_[i]);
}

void NtScaling::apply_w(const double *u, double *out) const {
  apply_bar(u, 1.0, eta_, out);
}

void NtScaling::apply_w_inv(const double *u, double *out) const {
  apply_bar(u, -1.0, 1.0 / eta_, out);
}

}  // namespace barrier
