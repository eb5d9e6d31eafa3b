// Reductions over int or double arrays named by a type text.
#include "core/array_stats.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

// Each reduction hands its starting bound and a step function to one shared loop, which resolves
// the type text once before looping and passes elements on as doubles.
enum class ElementType { kInt, kDouble, kNone };

ElementType element_type(const char *type) {
  if (!type) return ElementType::kNone;
  if (std::strcmp(type, "int") == 0) return ElementType::kInt;
  if (std::strcmp(type, "double") == 0) return ElementType::kDouble;
  return ElementType::kNone;
}

// Folds `step(best, element)` over the elements, starting from `start`.
template <typename Step>
double fold(const void *values, int n, const char *type, double start, Step step) {
  double best = start;
  // A null array, a count below 1 or an unmatched type text all become kNone, so neither loop runs
  // and `start` comes back unchanged.
  ElementType kind = n > 0 && values ? element_type(type) : ElementType::kNone;
  if (kind == ElementType::kInt) {
    const auto *a = static_cast<const int32_t *>(values);
    // Every int32_t converts to double exactly, so arr_max_abs can take the magnitude of
    // -2147483648 without overflow.
    for (int i = 0; i < n; ++i) best = step(best, static_cast<double>(a[i]));
  } else if (kind == ElementType::kDouble) {
    const auto *a = static_cast<const double *>(values);
    for (int i = 0; i < n; ++i) best = step(best, a[i]);
  }
  return best;
}

}  // namespace

double arr_max(const void *values, int n, const char *type) {
  return fold(values, n, type, kArrayStatLow,
              [](double best, double x) { return x > best ? x : best; });
}

double arr_min(const void *values, int n, const char *type) {
  return fold(values, n, type, kArrayStatHigh,
              [](double best, double x) { return x < best ? x : best; });
}

double arr_max_abs(const void *values, int n, const char *type, int skip_zeros) {
  return fold(values, n, type, kArrayStatLow, [skip_zeros](double best, double x) {
    // This matters when all elements are zero: {0, 0} gives -1e50 instead of 0, while {0, -7}
    // gives 7 either way.
    if (skip_zeros && x == 0.0) return best;
    return std::fabs(x) > best ? std::fabs(x) : best;
  });
}
