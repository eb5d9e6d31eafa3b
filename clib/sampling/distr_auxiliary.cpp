// The auxiliary exports of the distribution family: ln Γ and ln B by the family's own Stirling
// evaluation (so a caller gets the very values the members use), the factorial, the integer
// test and a one-line log writer for callers.
#include "sampling/distr_auxiliary.h"

#include <climits>
#include <cmath>
#include <cstdio>

#include "core/error_path.h"
#include "sampling/distr_family.h"

namespace {

// 12! is the largest factorial an int holds.
constexpr int kLargestIntFactorial = 12;
constexpr int kLargestSummedFactorial = 1000000;

}  // namespace

double distr_log_factorial(int n) {
  // Past a million terms the sum would take seconds (up to a minute for INT_MAX); the Stirling
  // value is then as close as the sum's own rounding.
  if (n > kLargestSummedFactorial) return distr_log_gamma(n + 1.0);
  double sum = 0.0;
  for (int i = 2; i <= n; ++i) sum += std::log(static_cast<double>(i));
  return sum;
}

extern "C" ZK_API int ZKI_calcLogGama(double x, double *result) {
  return zk_boundary([&] {
    if (!result) return ZKERR_NULL_POINTER;
    *result = distr_log_gamma(x);
    return 0;
  });
}

extern "C" ZK_API int ZKI_calcLogBetaFunction(double a, double b, double *result) {
  return zk_boundary([&] {
    if (!result) return ZKERR_NULL_POINTER;
    *result = distr_log_gamma(a) + distr_log_gamma(b) - distr_log_gamma(a + b);
    return 0;
  });
}

extern "C" ZK_API int ZKI_getFactorial(int n) {
  return zk_boundary([&] {
    if (n > kLargestIntFactorial) return INT_MAX;
    int product = 1;
    for (int i = 2; i <= n; ++i) product *= i;
    return product;
  });
}

extern "C" ZK_API int ZKI_isNumberInteger(double x) {
  return zk_boundary([&] {
    const double down = std::floor(x);
    if (down == x) return 1;
    return std::fabs(x - std::floor(x + 0.5)) < 1e-14 * x ? 1 : 0;
  });
}

extern "C" ZK_API void ZKI_writeToLogFile(const char *text) {
  zk_boundary([&] {
    if (!text) return;
    std::FILE *file = std::fopen("LogFile.csv", "a");
    if (!file) return;
    std::fprintf(file, "%s\n", text);
    std::fclose(file);
  });
}
