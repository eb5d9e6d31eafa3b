// The incomplete beta function ratio by Majumder and Bhattacharjee's series: it sums the tail
// whose argument lies below the mean (swapping the shapes and taking the complement
// otherwise), with factors that switch from the finite to the infinite part of the series
// after int(q + (1 - x)·(a + b)) terms.
#include "sampling/distr_incomplete_beta.h"

#include <cmath>

#include "core/error_path.h"
#include "sampling/distr_family.h"

namespace {

constexpr double kAccuracy = 1e-15;
// The series needs about 1/(1 - x) terms when x sits just below the mean of a distribution with
// one tiny shape; ten million keeps a call below a tenth of a second.
constexpr int kMaxTerms = 10000000;

}  // namespace

double distr_log_beta(double a, double b) {
  return distr_log_gamma(a) + distr_log_gamma(b) - distr_log_gamma(a + b);
}

int distr_incomplete_beta(double x, double a, double b, double log_beta, double *value,
                          int *terms) {
  if (terms) *terms = 0;
  if (x == 0 || x == 1) {
    *value = x;
    return 0;
  }
  double s = a + b;
  double cx = 1 - x;
  const bool swapped = a < s * x;
  const double xx = swapped ? cx : x;
  if (swapped) cx = x;
  const double pp = swapped ? b : a;
  const double qq = swapped ? a : b;
  double term = 1.0;
  double ai = 1.0;
  double sum = 1.0;
  double ns = std::trunc(qq + cx * s);
  double rx = ns == 0 ? xx : xx / cx;
  double temp = qq - ai;
  int n = 0;
  bool settled = false;
  while (n < kMaxTerms) {
    ++n;
    term = term * temp * rx / (pp + ai);
    sum += term;
    const double t = std::fabs(term);
    settled = t <= kAccuracy && t <= kAccuracy * sum;
    if (settled) break;
    ai += 1;
    ns -= 1;
    if (ns >= 0) {
      temp = qq - ai;
      if (ns == 0) rx = xx;
    } else {
      temp = s;
      s += 1;
    }
  }
  if (terms) *terms = n;
  double result = sum * std::exp(pp * std::log(xx) + (qq - 1) * std::log(cx) - log_beta) / pp;
  if (swapped) result = 1 - result;
  *value = result;
  return settled ? 0 : ZKERR_DIST_ROOT_ITERATION_LIMIT;
}

extern "C" ZK_API int ZKI_calcRegIncompleteBetaFunction(double x, double a, double b,
                                                        double *value) {
  return zk_boundary([&] {
    if (!value) return ZKERR_NULL_POINTER;
    if (!(a > 0 && b > 0)) return ZKERR_DIST_BAD_PARAMETERS;
    if (!(x >= 0 && x <= 1)) return ZKERR_DIST_BAD_VALUE;
    return distr_incomplete_beta(x, a, b, distr_log_beta(a, b), value);
  });
}
