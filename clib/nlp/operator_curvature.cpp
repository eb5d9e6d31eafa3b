// Second and third partials of an operator by differences (see operator_curvature.h).
#include "nlp/operator_curvature.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {

// A step of 1e-4 of the operand's size keeps both the truncation (h^2) and the rounding of a
// second difference (eps / h^2) near 1e-8 of the partials.
constexpr double kRelativeStep = 1e-4;
// One-sided slopes that differ by more than this share of the larger one (or of 1) meet a kink:
// a smooth partial's slopes differ by about h times its own second derivative.
constexpr double kKinkShare = 1e-2;

using Point = std::array<double, kMaxCurvatureOperands>;

double step_of(double x) {
  return kRelativeStep * std::max(1.0, std::fabs(x));
}

// The slope of a partial from its values at x - h, x, x + h; across a kink the flatter side.
double slope(double down, double at, double up, double h) {
  const double forward = (up - at) / h, backward = (at - down) / h;
  const double larger = std::max({1.0, std::fabs(forward), std::fabs(backward)});
  if (std::fabs(forward - backward) <= kKinkShare * larger) return 0.5 * (forward + backward);
  return std::fabs(forward) < std::fabs(backward) ? forward : backward;
}

// x moved by s_b h_b along b and s_c h_c along c (c = -1: along b only).
Point moved_point(int32_t n, const double *x, const double *h, int32_t b, double sb, int32_t c,
                  double sc) {
  Point moved{};
  std::copy(x, x + n, moved.begin());
  moved[b] += sb * h[b];
  if (c >= 0) moved[c] += sc * h[c];
  return moved;
}

bool partials_moved(int32_t n, const double *x, const double *h, int32_t b, double sb, int32_t c,
                    double sc, OperatorPartials partials, void *data, double *out) {
  return partials(moved_point(n, x, h, b, sb, c, sc).data(), out, data);
}

bool value_moved(int32_t n, const double *x, const double *h, int32_t b, double sb, int32_t c,
                 double sc, OperatorValue value, void *data, double *out) {
  return value(moved_point(n, x, h, b, sb, c, sc).data(), out, data);
}

// Third partials from second differences of the partials, averaged over the orders of their
// indices so that the result is symmetric.
bool third_partials(int32_t n, const double *x, const double *g, const double *h,
                    const std::array<Point, kMaxCurvatureOperands> &up,
                    const std::array<Point, kMaxCurvatureOperands> &down, OperatorPartials partials,
                    void *data, double *third) {
  std::array<double, kMaxCurvatureOperands * kMaxCurvatureOperands * kMaxCurvatureOperands> raw{};
  auto at = [n](int32_t a, int32_t b, int32_t c) { return (a * n + b) * n + c; };
  for (int32_t b = 0; b < n; ++b) {
    for (int32_t a = 0; a < n; ++a)
      raw[at(a, b, b)] = (up[b][a] - 2 * g[a] + down[b][a]) / (h[b] * h[b]);
    for (int32_t c = b + 1; c < n; ++c) {
      Point pp{}, pm{}, mp{}, mm{};
      if (!partials_moved(n, x, h, b, 1, c, 1, partials, data, pp.data()) ||
          !partials_moved(n, x, h, b, 1, c, -1, partials, data, pm.data()) ||
          !partials_moved(n, x, h, b, -1, c, 1, partials, data, mp.data()) ||
          !partials_moved(n, x, h, b, -1, c, -1, partials, data, mm.data()))
        return false;
      for (int32_t a = 0; a < n; ++a)
        raw[at(a, b, c)] = raw[at(a, c, b)] = (pp[a] - pm[a] - mp[a] + mm[a]) / (4 * h[b] * h[c]);
    }
  }
  for (int32_t a = 0; a < n; ++a)
    for (int32_t b = 0; b < n; ++b)
      for (int32_t c = 0; c < n; ++c)
        third[at(a, b, c)] = (raw[at(a, b, c)] + raw[at(b, a, c)] + raw[at(c, b, a)]) / 3;
  return true;
}

}  // namespace

bool curvature_from_partials(int32_t n, const double *x, const double *g, bool third,
                             OperatorPartials partials, void *data, double *hessian,
                             double *third_out) {
  if (n < 1 || n > kMaxCurvatureOperands) return false;
  Point h{};
  std::array<Point, kMaxCurvatureOperands> up{}, down{};
  for (int32_t b = 0; b < n; ++b) {
    h[b] = step_of(x[b]);
    if (!partials_moved(n, x, h.data(), b, 1, -1, 0, partials, data, up[b].data()) ||
        !partials_moved(n, x, h.data(), b, -1, -1, 0, partials, data, down[b].data()))
      return false;
  }
  std::array<double, kMaxCurvatureOperands * kMaxCurvatureOperands> d{};
  for (int32_t a = 0; a < n; ++a)
    for (int32_t b = 0; b < n; ++b) d[a * n + b] = slope(down[b][a], g[a], up[b][a], h[b]);
  if (third && !third_partials(n, x, g, h.data(), up, down, partials, data, third_out))
    return false;
  for (int32_t a = 0; a < n; ++a)
    for (int32_t b = 0; b < n; ++b) hessian[a * n + b] = 0.5 * (d[a * n + b] + d[b * n + a]);
  return true;
}

bool curvature_from_values(int32_t n, const double *x, double f0, OperatorValue value, void *data,
                           double *hessian) {
  if (n < 1 || n > kMaxCurvatureOperands) return false;
  Point h{}, up{}, down{};
  for (int32_t b = 0; b < n; ++b) {
    h[b] = step_of(x[b]);
    if (!value_moved(n, x, h.data(), b, 1, -1, 0, value, data, &up[b]) ||
        !value_moved(n, x, h.data(), b, -1, -1, 0, value, data, &down[b]))
      return false;
  }
  std::array<double, kMaxCurvatureOperands * kMaxCurvatureOperands> out{};
  for (int32_t b = 0; b < n; ++b) {
    out[b * n + b] = (up[b] - 2 * f0 + down[b]) / (h[b] * h[b]);
    for (int32_t c = b + 1; c < n; ++c) {
      double pp = 0, pm = 0, mp = 0, mm = 0;
      if (!value_moved(n, x, h.data(), b, 1, c, 1, value, data, &pp) ||
          !value_moved(n, x, h.data(), b, 1, c, -1, value, data, &pm) ||
          !value_moved(n, x, h.data(), b, -1, c, 1, value, data, &mp) ||
          !value_moved(n, x, h.data(), b, -1, c, -1, value, data, &mm))
        return false;
      out[b * n + c] = out[c * n + b] = (pp - pm - mp + mm) / (4 * h[b] * h[c]);
    }
  }
  std::copy(out.begin(), out.begin() + n * n, hessian);
  return true;
}
